// What the Grusk simulation adds to the shared selection and display state
// of the unstructured solvers, over its own blocks: deleting three blocks,
// the BC name check, the plane clamping of view-state records, undo of a
// plane move, the first of two equally named blocks, and the automatic
// display file as python3's json module reads it.
#include "modules/grusk/grusksimulation.h"
#include "support/scriptedprompt.h"
#include "support/unsviewworld.h"

#include <QDataStream>
#include <QDir>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace UnsViewWorld;

namespace {

// A record holding one coordinate surface with the plane and range.
QByteArray GruskPlaneRecord(double dValue, const QPointF& qRange)
{
    // The fields have to stand in the order and width RestoreViewState reads. The qint64 casts
    // matter: a bare 0 would be streamed as a 4-byte int and shift everything behind it. The three
    // doubles 0, 0, 1 are the plane's normal, followed by its value and its range.
    QByteArray q;
    QDataStream s(&q, QIODevice::WriteOnly);
    s << qint64(0) << qint64(1) << 0.0 << 0.0 << 1.0 << dValue << qRange << QByteArray(8, 0) << qint64(0) << qint64(0);
    return q;
}

} // namespace

class TestGruskSimulationView : public QObject
{
    Q_OBJECT

    CGruskSimulation* m_pSimulation = nullptr;
    QJsonObject m_qCamera;

private slots:
    // Hands out the address of m_qCamera, a member, so it stays valid for the whole run.
    void initTestCase() { InstallViews(&m_qCamera); }
    void cleanupTestCase()
    {
        CDisplayStateFile::SetViewHooks(SDisplayViewHooks());
        // The clock and the hooks are static state. automaticFile sets its own clock and leaves it
        // in place, so it is reset only here.
        CDisplayStateFile::SetClock({});
    }

    // QtTest calls init before each test function and each data row, so every row of planeClamping
    // gets a simulation of its own.
    void init() { m_pSimulation = NewScene<CGruskSimulation>(); }

    void cleanup()
    {
        // Reads the id through m_pSimulation, so a test must not discard the simulation itself.
        CSimulationManager::Instance()->DiscardSimulation(m_pSimulation->GetId());
        FlushDeletes();
    }

    // Three selected blocks ask once with their count; an ISO surface alone
    // goes unasked.
    void deletingBlocks()
    {
        CScriptedPrompt qPrompt;
        // NewScene already holds two blocks; this one makes the three that are counted below.
        const qint64 nThird = m_pSimulation->CreateItem(0, 0, true, -1, -1, 0);
        m_pSimulation->FindItem(nThird, -1)->SetText(0, "fin");
        const qint64 nIso = m_pSimulation->CreateISOSurface(ViewA, false);
        Selectables()->SetSelection(ViewA, m_pSimulation->GetId(), OfMask(m_pSimulation, 1));
        // First the refusal: the question is recorded, but all three blocks must stay.
        qPrompt.m_bAnswerYes = false;
        m_pSimulation->DeleteSelectedItems(ViewA);
        QCOMPARE(m_pSimulation->GetItems(0).size(), 3);
        qPrompt.m_bAnswerYes = true;
        // No new SetSelection is needed, because a refused deletion leaves the selection as it
        // was. The same question with the same count therefore comes twice.
        m_pSimulation->DeleteSelectedItems(ViewA);
        FlushDeletes();
        const QString sQuestion = "Q:Delete Items:Would you like to delete the selected items from the simulation? "
                                  "[3 items selected]";
        QCOMPARE(qPrompt.m_qMessages, (QStringList{sQuestion, sQuestion}));
        QVERIFY(m_pSimulation->GetItems(0).isEmpty());
        // The ISO surface was not in the first selection, which is why the question counted 3
        // items and not 4. Selected alone it goes without a prompt, so the message count stays at
        // 2.
        Selectables()->SetSelection(ViewA, m_pSimulation->GetId(), {Find<ISelectable>(m_pSimulation, nIso)});
        m_pSimulation->DeleteSelectedItems(ViewA);
        FlushDeletes();
        QVERIFY(OfMask(m_pSimulation, 8).isEmpty());
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
    }

    void bcNames()
    {
        CScriptedPrompt qPrompt;
        // One name on each side of the limit: 32 characters pass, 33 fail. Different letters show
        // which of the two the message lists.
        const QString s32(32, 'a'), s33(33, 'b');
        QVERIFY(CGruskSimulation::CheckBCNames({s32, "wall"}));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        QVERIFY(!CGruskSimulation::CheckBCNames({s32, s33}));
        // Only the name that is too long is listed, with its own length; the valid one beside it
        // is left out.
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"C:Invalid BC Names:The following BC names exceed 32 characters and are not valid:\n\n"
                             + QString::fromUtf8("\u2022 \"") + s33 + "\" (33 characters)\n"
                             "\nPlease rename these boundary conditions in Pointwise or your mesh generation tool to "
                             "be 32 characters or less, then re-import the grid."});
    }

    void planeClamping_data()
    {
        QTest::addColumn<double>("dValue");
        QTest::addColumn<QPointF>("qRange");
        QTest::addColumn<double>("dExpected");
        QTest::newRow("above the range") << 7.0 << QPointF(2, 5) << 5.0;
        QTest::newRow("inside") << 3.0 << QPointF(2, 5) << 3.0;
        // With minimum 5 and maximum 2 the minimum wins: min(3, 2) = 2, then max(5, 2) = 5.
        // Clamping in the other order would end at 2.
        QTest::newRow("minimum above maximum") << 3.0 << QPointF(5, 2) << 5.0;
        // A range of 0 to 0 counts as no range; clamping to it would turn 3 into 0.
        QTest::newRow("range never set") << 3.0 << QPointF(0, 0) << 3.0;
    }

    void planeClamping()
    {
        QFETCH(double, dValue);
        QFETCH(QPointF, qRange);
        QFETCH(double, dExpected);
        QVERIFY(m_pSimulation->RestoreViewState(GruskPlaneRecord(dValue, qRange), ViewA, 1.0));
        // Only the value is clamped. The range comes back as it was in the record, even when its
        // ends are reversed.
        QCOMPARE(Planes(m_pSimulation), (QVector<QVector<double>>{{0, 0, 1, dExpected, qRange.x(), qRange.y()}}));
    }

    // Undo of a plane move brings the plane back through the view state;
    // a block entry naming two "wing" items goes to the first.
    void undoAndNames()
    {
        // Both 0.5 and the later 1.5 lie inside the range 0 to 2, so clamping cannot account for
        // the value found after the undo.
        auto* pSurface = Cut(m_pSimulation, ViewA, DVector3D(1, 0, 0), 0.5, QPointF(0, 2));
        m_pSimulation->startAction();
        pSurface->GetPlaneIntersector()->SetPlane(DVector3D(1, 0, 0), 1.5);
        m_pSimulation->endAction(false);
        QVERIFY(m_pSimulation->Undo());
        FlushDeletes();
        // Reads the planes from the simulation and not through pSurface, which is not used again
        // after the undo.
        QCOMPARE(Planes(m_pSimulation), (QVector<QVector<double>>{{1, 0, 0, 0.5, 0, 2}}));

        Block(m_pSimulation, 1)->SetText(0, "wing");
        ISelectable* pFirst = BCSelectable(m_pSimulation, 0, 1);
        pFirst->SetShadeColor(QColor(200, 0, 0), false);
        // Taken while the first block's BC is red. Both blocks are then turned blue, so red can
        // come back only from this entry, and a blue second block shows that it was passed over.
        const QJsonObject qDisp = Block(m_pSimulation, 0)->WriteDisplayState(ViewA);
        pFirst->SetShadeColor(Qt::blue, false);
        BCSelectable(m_pSimulation, 1, 1)->SetShadeColor(Qt::blue, false);
        QVERIFY(m_pSimulation->ApplyDisplayJson(
            {{"meshBlocks", QJsonArray{QJsonObject{{"blockName", "wing"}, {"disp", qDisp}}}}}, ViewA, 1.0));
        QCOMPARE(BCSelectable(m_pSimulation, 0, 1)->GetShadeColor(), QColor(200, 0, 0));
        QCOMPARE(BCSelectable(m_pSimulation, 1, 1)->GetShadeColor(), QColor(Qt::blue));
    }

    // Every object of the automatic file has its keys in ascending order, the
    // mirror only inside the overrides, the comment and version 1.
    void automaticFile()
    {
        QTemporaryDir qDir;
        m_pSimulation->SetString("Directory", qDir.path(), QString());
        // The file name is built from the clock, so a fixed time lets the test name the path in
        // advance. The hour 9 appears there as 09.
        CDisplayStateFile::SetClock([] { return QDateTime(QDate(2025, 3, 14), QTime(9, 30, 5)); });
        SMirrorState sMirror;
        // Without a mirror set, the check that no mirror key stands outside the overrides would
        // prove nothing.
        sMirror.mirrorX = true;
        CSimulationManager::Instance()->SetMirror(ViewA, m_pSimulation->GetId(), sMirror);
        Cut(m_pSimulation, ViewA, DVector3D(0, 1, 0), 0.5, QPointF(0, 1));
        m_pSimulation->CreateStreamline(ViewA, false);
        QVERIFY(m_pSimulation->SaveDisplayFile(ViewA));
        const QString sPath = qDir.filePath("2025-03-14~09:30:05~analyze.disp");
        // Python's json keeps keys in the order of the file, so comparing list(o) with sorted(o)
        // tests the written order. QJsonObject sorts its keys itself and would hide a wrong one.
        const QString sCheck = "import json, sys\n"
                               "def check(o):\n"
                               "    if isinstance(o, dict):\n"
                               "        assert list(o) == sorted(o), list(o)\n"
                               "        [check(v) for v in o.values()]\n"
                               "    elif isinstance(o, list):\n"
                               "        [check(v) for v in o]\n"
                               "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
                               "check(d)\n"
                               "assert d['version'] == 1\n"
                               "assert d['userCustomSettings_comment'].startswith('Edit userCustomSettings above')\n"
                               "assert not [k for k in list(d) + list(d['viewportDisp']) if k.startswith('mirror')]\n"
                               "assert 'mirror.X' in d['userCustomSettings']\n";
        QProcess qPython;
        // With -c the next argument becomes sys.argv[1], here the path. The arguments go as a list
        // without a shell, so the script needs no quoting.
        qPython.start("python3", {"-c", sCheck, sPath});
        // Also false when python3 cannot be started, so the test needs it on the path.
        QVERIFY(qPython.waitForFinished(20000));
        // A failed assert ends Python with exit code 1 and a traceback on standard error, which
        // becomes the failure message.
        QVERIFY2(qPython.exitCode() == 0, qPython.readAllStandardError().constData());
        // Checked on the raw bytes, since the four-blank indent is lost once the JSON is parsed.
        QVERIFY(ReadAll(sPath).startsWith("{\n    \"userCustomSettings\": {"));
    }
};

QTEST_MAIN(TestGruskSimulationView)
#include "tst_grusksimulationview.moc"
