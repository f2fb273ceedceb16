// The display state of a Tirsa simulation: the view-state record round trip
// into a fresh simulation with the same items and its refusal of damaged
// records, the automatic display file and its reading back (python3's json
// module reads what is written), the older forms of display files written by
// hand, the overrides, the pairing of entries with the view's selectables
// and the choice of a display file.
#include "docks/listdialog.h"
#include "modules/tirsa/tirsasimulation.h"
#include "support/scriptedprompt.h"
#include "support/unsviewworld.h"

#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace UnsViewWorld;

namespace {

// A fixed time makes the name of the automatic file predictable; displayFileRoundTrip spells that
// name out, so both must change together.
const QDateTime s_qTirsaClock(QDate(2026, 3, 14), QTime(9, 30, 5));

// The legend's record holds its drawable's own id, which differs between
// any two drawables: left out of the comparison.
QJsonValue WithoutLegends(const QJsonValue& v)
{
    // Works on copies and recurses through objects and arrays, so a legend is dropped at whatever
    // depth it sits. The argument itself stays as it was.
    if (v.isObject()) {
        QJsonObject o = v.toObject();
        // Removed before the loop, so the iterators are taken from the object in its final shape.
        // Where the key is absent this does nothing.
        o.remove("annotationColormap");
        for (auto it = o.begin(); it != o.end(); ++it)
            *it = WithoutLegends(*it);
        return o;
    }
    if (v.isArray()) {
        QJsonArray a = v.toArray();
        for (int i = 0; i < a.size(); ++i)
            a[i] = WithoutLegends(a[i]);
        return a;
    }
    // Numbers, strings, booleans and null hold nothing nested and end the recursion.
    return v;
}

// QJsonObject keeps its keys sorted, so equal contents give equal bytes whatever order they were
// inserted in, and a failed comparison prints readable text.
QByteArray TirsaJson(const QJsonObject& o)
{
    return QJsonDocument(WithoutLegends(o).toObject()).toJson(QJsonDocument::Compact);
}

} // namespace

// Every test starts with an undecorated simulation in m_pSimulation. Tests that need a second one
// to load into make it in ViewB and discard it themselves, since cleanup() knows only the first.
class TestTirsaDisplayState : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    CTirsaSimulation* m_pSimulation = nullptr;
    // InstallViews gets the address of this object, and a load that reaches the camera shows up
    // here. It is not reset between tests, so a test that expects no change clears it first.
    QJsonObject m_qCamera;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    // The scene's derived selectables: two cuts, an ISO surface over "tail",
    // an extreme point, a streamline, and a coloured wall.
    void Decorate(CTirsaSimulation* p)
    {
        // The two cuts differ in normal, value and range, so entries swapped or mixed up on
        // restoring would show in Planes().
        Cut(p, ViewA, DVector3D(1, 0, 0), 0.25, QPointF(0, 2));
        Cut(p, ViewA, DVector3D(0, 0, 1), 1.5, QPointF(1, 3))->SetShadeColor(QColor(10, 200, 30), false);
        Find<CISOSurfaceSelectable>(p, p->CreateISOSurface(ViewA, false))->UpdateSubjects({Block(p, 1)->GetId()});
        p->CreateExtremePoint(ViewA, false);
        p->CreateStreamline(ViewA, false);
        // viewStateRoundTrip looks for exactly this colour in the restored simulation.
        BCSelectable(p, 0, 1)->SetShadeColor(QColor(200, 0, 0), false);
    }

    // What a view shows, comparable across simulations.
    QString Look(const CTirsaSimulation* p, qint64 nView = ViewA)
    {
        // Masks 4, 8, 16 and 64 pick the cuts, ISO surfaces, extreme points and streamlines. Only
        // the number of streamlines goes in. The temporary QDebug writes into s and is destroyed
        // at the end of the statement, so the string is complete when it is returned.
        QString s;
        QDebug(&s) << Planes(p, nView) << IsoSubjects(p, nView) << DrawableStates(p, 4, nView)
                   << DrawableStates(p, 8, nView) << DrawableStates(p, 16, nView)
                   << OfMask(p, 64, nView).size() << Block(p, 0)->GetViewState(nView).toHex()
                   << CSimulationManager::Instance()->GetMirror(nView, p->GetId()).mirrorX;
        return s;
    }

    // Gives the path, or an empty string when the write failed; the caller's check on
    // LoadDisplayFile then fails instead of reading an older file.
    QString WriteDocument(const QString& sName, const QJsonObject& o)
    {
        const QString sPath = Path(sName);
        return WriteAll(sPath, QJsonDocument(o).toJson()) ? sPath : QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        InstallViews(&m_qCamera);
        CDisplayStateFile::SetClock([] { return s_qTirsaClock; });
    }

    // Hooks and clock are set through static functions and would outlive this object, while
    // InstallViews was given a pointer to its m_qCamera. Both are put back before the object goes.
    void cleanupTestCase()
    {
        CDisplayStateFile::SetViewHooks(SDisplayViewHooks());
        CDisplayStateFile::SetClock({});
    }

    void init()
    {
        m_pSimulation = NewScene<CTirsaSimulation>();
        // The automatic file is written to this folder and the choice of files searches it, so the
        // tests stay inside the temporary folder.
        m_pSimulation->SetString("Directory", m_qDir.path(), QString());
        // The mirror is held by the simulation manager per view and simulation id, so it is set to
        // its default here rather than assumed to be so.
        CSimulationManager::Instance()->SetMirror(ViewA, m_pSimulation->GetId(), SMirrorState());
    }

    void cleanup()
    {
        // The hook of choosingAFile captures local variables by reference. It is dropped here, and
        // not at the end of that test, so that it also goes when a check there returns early.
        CListDialog::SetRunHook(CListDialog::RunHook());
        CSimulationManager::Instance()->DiscardSimulation(m_pSimulation->GetId());
        FlushDeletes();
        // The folder is shared by all tests, and a leftover file would be offered by the dialog in
        // choosingAFile or break the check for an empty folder. Only the top level is swept;
        // entryList returns bare names, hence Path().
        for (const QString& s : QDir(m_qDir.path()).entryList({"*.disp"}, QDir::Files))
            QFile::remove(Path(s));
    }

    // Saved, then restored into a fresh simulation with the same items: the
    // same planes, ranges, ISO subjects and drawable states; streamlines are
    // not part of the record. A record cut short or with absurd counts is
    // refused whole.
    void viewStateRoundTrip()
    {
        Decorate(m_pSimulation);
        const QByteArray qState = m_pSimulation->SaveViewState(ViewA);
        // View -1 yields the simulation's own display state.
        QCOMPARE(m_pSimulation->SaveViewState(-1), m_pSimulation->GetDisplayState());
        // An empty record counts as success, which is why the truncation loop below starts at one
        // byte and not at zero.
        QVERIFY(m_pSimulation->RestoreViewState(QByteArray(), ViewA, 1.0));

        auto* pFresh = NewScene<CTirsaSimulation>(ViewB);
        const QString sBefore = Look(pFresh, ViewB);
        // Tries lengths 1, 4, 7 and so on, a third of the possible cuts. The bound keeps the
        // complete record out, as that one must be accepted.
        for (int n = 1; n < qState.size(); n += 3)
            QVERIFY2(!pFresh->RestoreViewState(qState.left(n), ViewB, 1.0), qPrintable(QString::number(n)));
        QByteArray qHuge = qState;
        // In a big-endian record, the default of QDataStream, the first byte is the highest of the
        // leading number, so 0x7f makes that number huge without turning it negative.
        qHuge[0] = char(0x7f);
        QVERIFY(!pFresh->RestoreViewState(qHuge, ViewB, 1.0));
        FlushDeletes();
        // The return value alone would not show a record that was applied in part before being
        // refused; the unchanged look does. All the refused attempts ran on the same simulation,
        // so any trace of them would remain.
        QCOMPARE(Look(pFresh, ViewB), sBefore);

        QVERIFY(pFresh->RestoreViewState(qState, ViewB, 1.0));
        FlushDeletes();
        QCOMPARE(Planes(pFresh, ViewB), Planes(m_pSimulation));
        // Decorate chose the subject by block id, but the check is by name, which means the same
        // in both simulations.
        QCOMPARE(IsoSubjects(pFresh, ViewB), QVector<QStringList>{{"tail"}});
        QCOMPARE(DrawableStates(pFresh, 4, ViewB), DrawableStates(m_pSimulation, 4));
        QCOMPARE(OfMask(pFresh, 16, ViewB).size(), 1);
        QCOMPARE(OfMask(pFresh, 64, ViewB).size(), 0);
        QCOMPARE(BCSelectable(pFresh, 0, 1, ViewB)->GetShadeColor(), QColor(200, 0, 0));
        // cleanup() discards only m_pSimulation.
        CSimulationManager::Instance()->DiscardSimulation(pFresh->GetId());
    }

    // The automatic file: its name from the clock, its keys, read back into a
    // fresh simulation with the same display object. Without a directory
    // nothing is written.
    void displayFileRoundTrip()
    {
        Decorate(m_pSimulation);
        SMirrorState sMirror;
        // Set away from the default, so that finding it in the file and in ViewB proves that it
        // was carried over.
        sMirror.mirrorY = true;
        CSimulationManager::Instance()->SetMirror(ViewA, m_pSimulation->GetId(), sMirror);
        QVERIFY(m_pSimulation->SaveDisplayFile(ViewA));
        const QString sPath = m_qDir.path() + "/2026-03-14~09:30:05~analyze.disp";
        QVERIFY(QFileInfo::exists(sPath));
        // Saving the automatic file does not make it the current display file; loading one does,
        // as checked further down.
        QVERIFY(m_pSimulation->GetDisplayFileName().isEmpty());
        QProcess qPython;
        qPython.start("python3", {"-m", "json.tool", sPath});
        // Allows 20 seconds. Without python3 on the path the wait returns false and the test fails
        // here.
        QVERIFY(qPython.waitForFinished(20000));
        QCOMPARE(qPython.exitCode(), 0);
        const QJsonObject o = QJsonDocument::fromJson(ReadAll(sPath)).object();
        // keys() returns the names sorted, so this list has to be in alphabetical order, not in
        // the order of writing.
        QCOMPARE(o.keys(), (QStringList{"userCustomSettings", "userCustomSettings_comment", "version", "viewer",
                                        "viewportDisp"}));
        QCOMPARE(o.value("version").toDouble(), 1.0);
        QCOMPARE(o.value("userCustomSettings").toObject().value("mirror.Y"), QJsonValue(true));

        auto* pFresh = NewScene<CTirsaSimulation>(ViewB);
        QVERIFY(pFresh->LoadDisplayFile(sPath, ViewB));
        FlushDeletes();
        // Compares the whole display object across views, so a property that is written but not
        // read back fails here even if no single check names it.
        QCOMPARE(TirsaJson(pFresh->BuildDisplayJson(ViewB)), TirsaJson(m_pSimulation->BuildDisplayJson(ViewA)));
        QCOMPARE(pFresh->GetDisplayFileName(), sPath);
        QVERIFY(CSimulationManager::Instance()->GetMirror(ViewB, pFresh->GetId()).mirrorY);
        QCOMPARE(m_qCamera, (QJsonObject{{"rotationPoint", QJsonArray{1, 2, 3}}}));
        CSimulationManager::Instance()->DiscardSimulation(pFresh->GetId());

        // The clock still gives the same name, so the first file must go before the checks that
        // nothing is written.
        QVERIFY(QFile::remove(sPath));
        m_pSimulation->SetString("Directory", QString(), QString());
        QVERIFY(!m_pSimulation->SaveDisplayFile(ViewA));
        // The path is the directory, a slash and the name. With an empty directory that would
        // point into the root folder, so this is where a stray file would land.
        QVERIFY(!QFileInfo::exists(QDir::rootPath() + "2026-03-14~09:30:05~analyze.disp"));
        QVERIFY(QDir(m_qDir.path()).entryList({"*.disp"}, QDir::Files).isEmpty());
    }

    void olderForms_data()
    {
        QTest::addColumn<QString>("sForm");
        QTest::newRow("blocks") << "blocks";
        QTest::newRow("identification") << "identification";
        QTest::newRow("Base64 disp") << "disp64";
        QTest::newRow("plane keys") << "plane";
        QTest::newRow("Base64 streamline") << "streamline64";
        QTest::newRow("item identifications") << "itemIdentifications";
        QTest::newRow("legacy binary") << "binary";
    }

    // Files written by hand in each older form the reader accepts.
    void olderForms()
    {
        QFETCH(QString, sForm);
        CScriptedPrompt qPrompt;
        CUnsBlock* pWing = Block(m_pSimulation, 0);
        ISelectable* pWall = BCSelectable(m_pSimulation, 0, 1);
        const QColor qRed(200, 0, 0);
        // The state is captured while the wall is red, then the wall is turned blue. Only a load
        // that really applies the entry can bring the red back.
        pWall->SetShadeColor(qRed, false);
        const QJsonObject qWingDisp = pWing->WriteDisplayState(ViewA);
        const QByteArray qWingState = pWing->GetViewState(ViewA);
        pWall->SetShadeColor(Qt::blue, false);
        const QString sKey64 = QString::fromLatin1(pWing->GetKey().toBase64());
        QJsonObject qDisplay;
        // Stays empty for the JSON forms. That decides below whether the JSON document or these
        // bytes are written.
        QByteArray qBytes;
        // This form differs in the group's name, "blocks" in place of "meshBlocks". The
        // identification form next to it uses the block name "gone", which fits no block, so its
        // entry can only be matched through the key.
        if (sForm == "blocks")
            qDisplay = {{"blocks", QJsonArray{QJsonObject{{"blockName", "wing"}, {"disp", qWingDisp}}}}};
        else if (sForm == "identification")
            qDisplay = {{"meshBlocks", QJsonArray{QJsonObject{{"blockName", "gone"}, {"identification", sKey64},
                                                              {"disp", qWingDisp}}}}};
        else if (sForm == "disp64")
            qDisplay = {{"meshBlocks", QJsonArray{QJsonObject{
                                           {"blockName", "wing"}, {"disp", QString::fromLatin1(qWingState.toBase64())}}}}};
        else if (sForm == "plane")
            qDisplay = {{"coordinateSurfaces",
                         QJsonArray{QJsonObject{{"planeNormal", QJsonArray{0, 1, 0}}, {"planeRange", QJsonArray{2, 5}},
                                                {"planeValue", 7}}}}};
        else if (sForm == "streamline64") {
            // A model outside the view's selectables, used only to produce drawable states with a
            // known colour. The entry is a bare string, not an object, and the load must create a
            // streamline from it.
            CStreamlineSelectable qModel(64, m_pSimulation->GetId(), ViewA, -1, false);
            qModel.SetShadeColor(qRed, false);
            qDisplay = {{"streamlines", QJsonArray{QString::fromLatin1(qModel.SaveDrawableStates().toBase64())}}};
        } else if (sForm == "itemIdentifications")
            qDisplay = {{"isoSurfaces", QJsonArray{QJsonObject{
                                            {"itemIdentifications",
                                             QJsonArray{QString::fromLatin1(Block(m_pSimulation, 1)->GetKey().toBase64())}},
                                            {"drawables", QJsonArray()}}}}};
        else {
            // The state is saved with a red wall and one cut, then both are undone: the wall turns
            // blue and the cut is removed. The load must recreate the cut as well as the colour.
            pWall->SetShadeColor(qRed, false);
            Cut(m_pSimulation, ViewA, DVector3D(0, 1, 0), 4, QPointF(2, 5));
            const QByteArray qState = m_pSimulation->SaveViewState(ViewA);
            pWall->SetShadeColor(Qt::blue, false);
            Selectables()->UnregisterSelectable(OfMask(m_pSimulation, 4).first(), true);
            QDataStream s(&qBytes, QIODevice::WriteOnly);
            // The binary form is a double, the view-state record and a camera record, each byte
            // array preceded by its length. The camera bytes here are just a word, and the load
            // must still succeed.
            s << 1.0 << qState << QByteArray("camera");
        }
        const QString sPath = Path("older.disp");
        // The JSON forms are wrapped in "disp", while the files written now use "viewportDisp".
        QVERIFY(WriteAll(sPath, qBytes.isEmpty() ? QJsonDocument(QJsonObject{{"disp", qDisplay}}).toJson() : qBytes));
        QVERIFY(m_pSimulation->LoadDisplayFile(sPath, ViewA));
        FlushDeletes();
        // Reading an older form must not warn the user.
        QCOMPARE(qPrompt.m_qMessages, QStringList());
        // The first three forms all carry the state of the block "wing" and so share one check.
        if (sForm == "blocks" || sForm == "identification" || sForm == "disp64")
            QCOMPARE(BCSelectable(m_pSimulation, 0, 1)->GetShadeColor(), qRed);
        else if (sForm == "plane")
            QCOMPARE(Planes(m_pSimulation), (QVector<QVector<double>>{{0, 1, 0, 7, 2, 5}}));
        else if (sForm == "streamline64")
            QCOMPARE(OfMask(m_pSimulation, 64).first()->GetShadeColor(), qRed);
        else if (sForm == "itemIdentifications")
            QCOMPARE(IsoSubjects(m_pSimulation), QVector<QStringList>{{"tail"}});
        else {
            QCOMPARE(BCSelectable(m_pSimulation, 0, 1)->GetShadeColor(), qRed);
            QCOMPARE(Planes(m_pSimulation), (QVector<QVector<double>>{{0, 1, 0, 4, 2, 5}}));
        }
    }

    // Overrides move a plane and set the mirror; a file without them resets
    // the mirror; fewer entries delete the surplus and reuse the earliest; an
    // ISO entry that names no item takes no place; a group the file lacks
    // leaves its kind alone, an empty one deletes it; keys of the wrong type
    // are skipped.
    void applyingFiles()
    {
        CScriptedPrompt qPrompt;
        // Kept as a pointer because the test must show that this very object is reused, not
        // replaced by an equal one.
        auto* pFirst = Cut(m_pSimulation, ViewA, DVector3D(1, 0, 0), 0.5, QPointF(0, 2));
        Cut(m_pSimulation, ViewA, DVector3D(1, 0, 0), 1.5, QPointF(0, 2));
        const qint64 nIsoA = m_pSimulation->CreateISOSurface(ViewA, false);
        m_pSimulation->CreateISOSurface(ViewA, false);
        m_pSimulation->CreateExtremePoint(ViewA, false);
        // The empty "selectable" changes nothing on the cut. The entry still claims one, so of the
        // two cuts the first is kept and the second deleted.
        const QJsonObject qOne{{"selectable", QJsonObject()}};
        // Two entries meet two ISO surfaces, but the one naming "nobody" is passed over. The
        // "wing" entry therefore takes the first surface, nIsoA, and the second is deleted.
        QJsonObject qDisplay{{"coordinateSurfaces", QJsonArray{qOne}},
                             {"isoSurfaces", QJsonArray{QJsonObject{{"itemNames", QJsonArray{"nobody"}}},
                                                        QJsonObject{{"itemNames", QJsonArray{"wing"}}}}}};
        // The 0 in the key is the position of the plane, whose value goes from 0.5 to 1.25. The
        // unknown key must be reported without stopping the other two.
        QJsonObject qFile{{"viewportDisp", qDisplay},
                          {"userCustomSettings", QJsonObject{{"coordinateSurface.0.planeValue", 1.25},
                                                             {"mirror.X", true}, {"bogus.key", 1}}}};
        QVERIFY(m_pSimulation->LoadDisplayFile(WriteDocument("a.disp", qFile), ViewA));
        FlushDeletes();
        QCOMPARE(OfMask(m_pSimulation, 4), QList<ISelectable*>{pFirst});
        // A plane is listed as three normal components, the value and the two range limits, so
        // index 3 is the value.
        QCOMPARE(Planes(m_pSimulation).first().at(3), 1.25);
        QCOMPARE(OfMask(m_pSimulation, 8).size(), 1);
        QCOMPARE(OfMask(m_pSimulation, 8).first()->GetId(), nIsoA);
        QCOMPARE(IsoSubjects(m_pSimulation), QVector<QStringList>{{"wing"}});
        QCOMPARE(OfMask(m_pSimulation, 16).size(), 1); // no "extremePoints" group
        QVERIFY(CSimulationManager::Instance()->GetMirror(ViewA, m_pSimulation->GetId()).mirrorX);
        // One message in all: the entry naming "nobody" is skipped silently.
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY(qPrompt.m_qMessages.first().startsWith("W:Display Override Errors:"));

        // Present but empty, or of the wrong type: no overrides reset the mirror.
        QJsonObject qOther{{"disp", QJsonObject{{"extremePoints", QJsonArray()}, {"coordinateSurfaces", 5},
                                                {"meshBlocks", "x"}, {"isoSurfaces", QJsonArray{3, "y"}},
                                                {"streamlines", QJsonArray{QJsonObject{{"seeds", "z"}}, 7}}}}};
        QVERIFY(m_pSimulation->LoadDisplayFile(WriteDocument("b.disp", qOther), ViewA));
        FlushDeletes();
        QCOMPARE(OfMask(m_pSimulation, 16).size(), 0);
        // "coordinateSurfaces" is a number, not an array, and so counts as a missing group: the
        // cut stays.
        QCOMPARE(OfMask(m_pSimulation, 4).size(), 1);
        // Here the group is an array, but neither 3 nor "y" is a usable entry. It acts like an
        // empty group and the surface is deleted.
        QCOMPARE(OfMask(m_pSimulation, 8).size(), 0);
        // The object creates a streamline although its "seeds" is a string; the 7 beside it is
        // skipped.
        QCOMPARE(OfMask(m_pSimulation, 64).size(), 1);
        QVERIFY(!CSimulationManager::Instance()->GetMirror(ViewA, m_pSimulation->GetId()).mirrorX);
        QCOMPARE(m_pSimulation->GetDisplayFileName(), Path("b.disp"));
    }

    // A file that does not read changes neither the camera, the mirror nor
    // the display file name.
    void failingFiles()
    {
        CScriptedPrompt qPrompt;
        SMirrorState sMirror;
        // Mirror and file name are given values other than their defaults, so a reset would be
        // noticed just as a change would. The camera is cleared because an earlier test may have
        // filled it.
        sMirror.mirrorZ = true;
        CSimulationManager::Instance()->SetMirror(ViewA, m_pSimulation->GetId(), sMirror);
        m_pSimulation->SetDisplayFileName("kept");
        m_qCamera = QJsonObject();
        QByteArray qCut;
        {
            QDataStream s(&qCut, QIODevice::WriteOnly);
            // The cut record is stored with its own correct length, so the outer fields read well
            // and the failure has to come from the record inside.
            s << 1.0 << m_pSimulation->SaveViewState(ViewA).left(9) << QByteArray("camera");
        }
        QVERIFY(WriteAll(Path("cut.disp"), qCut));
        // Valid JSON after leading blanks, but an array where an object is required.
        QVERIFY(WriteAll(Path("array.disp"), "  [1, 2]"));
        QVERIFY(!m_pSimulation->LoadDisplayFile(Path("cut.disp"), ViewA));
        QVERIFY(!m_pSimulation->LoadDisplayFile(Path("array.disp"), ViewA));
        QVERIFY(!m_pSimulation->LoadDisplayFile(Path("missing.disp"), ViewA));
        // A file that opens but does not read and a file that cannot be opened have different
        // messages. Each failed load adds exactly one.
        QCOMPARE(qPrompt.m_qMessages, (QStringList{"W:Display File:Failed to load display data from:\n" + Path("cut.disp"),
                                                   "W:Display File:Failed to load display data from:\n" + Path("array.disp"),
                                                   "W:Display File:Could not open display file:\n" + Path("missing.disp")}));
        QVERIFY(CSimulationManager::Instance()->GetMirror(ViewA, m_pSimulation->GetId()).mirrorZ);
        QCOMPARE(m_pSimulation->GetDisplayFileName(), QString("kept"));
        QVERIFY(m_qCamera.isEmpty());
    }

    // Newest first within a folder, the current file on top even from
    // elsewhere; Skip loads nothing.
    void choosingAFile()
    {
        // There is neither a display file in the folder nor a current one, so there is nothing to
        // choose from.
        QVERIFY(!m_pSimulation->LoadDisplayFileDialog(ViewA));
        const QByteArray qEmpty = QJsonDocument(QJsonObject{{"viewportDisp", QJsonObject()}}).toJson();
        QVERIFY(QDir(m_qDir.path()).mkpath("sub"));
        for (const char* sz : {"2026-01-01~00:00:00~analyze.disp", "2026-02-01~00:00:00~analyze.disp",
                               "sub/2025-01-01~00:00:00~analyze.disp"})
            QVERIFY(WriteAll(Path(sz), qEmpty));
        // Lies outside the simulation's directory, so the search cannot find this file; it can
        // appear only because it is the current one.
        QTemporaryDir qElsewhere;
        const QString sCurrent = qElsewhere.filePath("mine.disp");
        QVERIFY(WriteAll(sCurrent, qEmpty));
        m_pSimulation->SetDisplayFileName(sCurrent);
        QStringList qShown;
        bool bSkip = true;
        // Stands in for the user: it notes the title and first column, then picks row 1, counted
        // from zero. The row is set even when the answer is Rejected, so the first run also shows
        // that a selection is ignored on Skip.
        CListDialog::SetRunHook([&](CListDialog& q) {
            qShown << q.windowTitle();
            for (int r = 0; r < q.GetTable()->rowCount(); ++r)
                qShown << q.GetTable()->item(r, 0)->text();
            q.m_qSelectedRowList = {1};
            return int(bSkip ? QDialog::Rejected : QDialog::Accepted);
        });
        QVERIFY(!m_pSimulation->LoadDisplayFileDialog(ViewA));
        // The file in "sub" comes before the newer ones at the top level, which shows that the
        // order by age holds within a folder and not across folders.
        QCOMPARE(qShown, (QStringList{"Select Display File", "mine.disp", "2025-01-01~00:00:00~analyze.disp",
                                      "2026-02-01~00:00:00~analyze.disp", "2026-01-01~00:00:00~analyze.disp"}));
        QCOMPARE(m_pSimulation->GetDisplayFileName(), sCurrent);
        bSkip = false;
        QVERIFY(m_pSimulation->LoadDisplayFileDialog(ViewA));
        // Row 1 of the list above, below the current file in row 0.
        QCOMPARE(m_pSimulation->GetDisplayFileName(), Path("sub/2025-01-01~00:00:00~analyze.disp"));
        // cleanup() removes files at the top level only, so the subfolder has to go here.
        QVERIFY(QDir(Path("sub")).removeRecursively());
    }
};

// The dialog and its table are widgets and need the application object that this main() creates
// before the tests run.
QTEST_MAIN(TestTirsaDisplayState)
#include "tst_tirsadisplaystate.moc"
