// Display-state files of a Kovra simulation: the automatic file of a view as
// python3's json module reads it, none without a folder or in batch mode;
// reading both document forms, the mirror reset, files that cannot be read;
// the choice of a file; and the module's display import with its reload.
#include "analysis/planeintersector.h"
#include "docks/listdialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/module/kovramodule.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/displaystatefile.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"

#include <QCheckBox>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <tuple>

namespace {

constexpr qint64 DispViewA = CKovraZoneWorld::FirstView;

const QDateTime& FixedTime()
{
    static const QDateTime s_qTime(QDate(2025, 3, 14), QTime(9, 30, 5));
    return s_qTime;
}

bool WriteBytes(const QString& sPath, const QByteArray& qBytes)
{
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

QByteArray JsonBytes(const QJsonObject& o)
{
    return QJsonDocument(o).toJson();
}

// The older binary form: version, view-state bytes, camera bytes.
QByteArray LegacyBytes(double dVersion, const QByteArray& qState, const QByteArray& qCamera)
{
    QByteArray q;
    QDataStream s(&q, QIODevice::WriteOnly);
    s << dVersion << qState << qCamera;
    return q;
}

// A display object with n coordinate surfaces cut at 0.1, 0.2 ...
QJsonObject Cuts(int nCount)
{
    QJsonArray a;
    for (int n = 0; n < nCount; ++n)
        a << QJsonObject{{"planeNormal", QJsonArray{0, 0, 1}}, {"planeValue", 0.1 * (n + 1)}};
    return QJsonObject{{"coordinateSurfaces", a}};
}

class CDispTestWindow : public CMainWindow
{
public:
    qint64 GetActiveViewerId() const override { return DispViewA; }
    qint64 GetActiveSimulationId() const override { return m_nSimulation; }
    qint64 m_nSimulation = -1;
};

class CReloadRecordingModule : public CKovraModule
{
public:
    bool ReloadSimulationData(qint64 nSimulationId) override
    {
        m_qReloads << nSimulationId;
        return true;
    }
    QVector<qint64> m_qReloads;
};

// A Kovra simulation in view A with two zones, a phantom, a forcing, a
// vertex and a body, whose "Directory" is a folder of its own.
struct SDispScene
{
    SDispScene()
    {
        // The zones stand over a grid file, as every zone of a case does: a
        // simulation restored from its bytes (an undo) settles the grid
        // issues of its items.
        const QString sGrid = w.File("zones.xyz");
        GridFixture::WritePlot3D(sGrid, {IVector3D(3, 3, 3), IVector3D(3, 3, 3)});
        int nBlock = 0;
        for (const char* szName : {"Zone A", "Zone B"})
            w.AddZone(IVector3D(3, 3, 3), sGrid, nBlock++)->SetText(0, szName);
        for (auto k : {std::make_pair(1, "Body"), std::make_pair(8, "Vertex"), std::make_pair(5, "Forcing"),
                       std::make_pair(3, "Phantom")})
            w.AddItem(k.first)->SetText(0, k.second);
        Simulation()->SetString("Directory", qDir.path(), QString());
    }
    CKovraSimulation* Simulation() const { return w.m_pSimulation; }
    QString Path(const QString& sName) const { return qDir.filePath(sName); }
    int Cuts() const
    {
        return CSelectableManager::Instance()->GetSelectablesByMask(DispViewA, w.m_nSimulation, 2).size();
    }
    QVector<double> CutValues() const
    {
        QVector<double> q;
        for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesByMask(DispViewA, w.m_nSimulation, 2))
            q << dynamic_cast<CCoordinateSurfaceSelectable*>(p)->GetPlaneIntersector()->GetValue();
        return q;
    }
    QTemporaryDir qDir;
    CKovraZoneWorld w{false};
};

} // namespace

class TestKovraDisplayFiles : public QObject
{
    Q_OBJECT

    QJsonObject m_qCameraRead;
    QByteArray m_qLegacyCameraRead;

private slots:
    void initTestCase()
    {
        SDisplayViewHooks sViews;
        sViews.fnHasView = [](qint64 nView) { return nView == DispViewA; };
        sViews.fnWriteViewState = [](qint64) { return QJsonObject{{"rotationPoint", QJsonArray{1, 2, 3}}}; };
        sViews.fnReadViewState = [this](qint64, const QJsonObject& q) { m_qCameraRead = q; };
        sViews.fnRestoreLegacyViewState = [this](qint64, const QByteArray& q) { m_qLegacyCameraRead = q; };
        CDisplayStateFile::SetViewHooks(sViews);
        CDisplayStateFile::SetClock([] { return FixedTime(); });
    }
    void cleanupTestCase()
    {
        CDisplayStateFile::SetViewHooks(SDisplayViewHooks());
        CDisplayStateFile::SetClock({});
    }
    void cleanup()
    {
        CListDialog::SetRunHook({});
        m_qCameraRead = QJsonObject();
        m_qLegacyCameraRead.clear();
    }

    // The automatic file of a view: its name from the folder and the time,
    // exactly the five root keys, indented, version 1, the five groups, the
    // display-keeping items by name in kind order and the view's camera.
    void automaticFile()
    {
        SDispScene s;
        s.Simulation()->CreateCoordinateSurface(DispViewA, false);
        QVERIFY(s.Simulation()->SaveDisplayFile(DispViewA));
        const QString sPath = s.Path("2025-03-14~09:30:05~analyze.disp");
        QVERIFY(QFile::exists(sPath));
        const QString sCheck =
            "import json, sys\n"
            "d = json.load(open(sys.argv[1], encoding='utf-8'))\n"
            "assert sorted(d) == ['userCustomSettings', 'userCustomSettings_comment', 'version', 'viewer',"
            " 'viewportDisp'], list(d)\n"
            "assert d['version'] == 1\n"
            "assert d['userCustomSettings_comment'] == 'Edit userCustomSettings above to customize display. Do not "
            "modify data below manually.'\n"
            "assert d['viewer'] == {'rotationPoint': [1, 2, 3]}\n"
            "v = d['viewportDisp']\n"
            "assert sorted(v) == ['coordinateSurfaces', 'extremePoints', 'isoSurfaces', 'meshBlocks', 'streamlines'],"
            " list(v)\n"
            "names = [b['blockName'] for b in v['meshBlocks']]\n"
            "assert names == ['Zone A', 'Zone B', 'Phantom', 'Forcing', 'Vertex'], names\n"
            "assert len(v['coordinateSurfaces']) == 1\n"
            "assert open(sys.argv[1]).read().startswith('{\\n    \"')\n";
        QProcess qPython;
        qPython.start("python3", {"-c", sCheck, sPath});
        QVERIFY(qPython.waitForFinished(20000));
        QVERIFY2(qPython.exitCode() == 0, qPython.readAllStandardError().constData());
    }

    // No file without a folder (not even at the file-system root), in batch
    // mode, or for a view that is not there.
    void noAutomaticFile()
    {
        SDispScene s;
        const QString sName = "2025-03-14~09:30:05~analyze.disp";
        s.Simulation()->SetBatch(1);
        QVERIFY(!s.Simulation()->SaveDisplayFile(DispViewA));
        s.Simulation()->SetBatch(0);
        QVERIFY(!s.Simulation()->SaveDisplayFile(7));
        QVERIFY(QDir(s.qDir.path()).entryList(QDir::Files).isEmpty());
        s.Simulation()->SetString("Directory", QString(), QString());
        QVERIFY(!s.Simulation()->SaveDisplayFile(DispViewA));
        QVERIFY(!QFile::exists(QDir::rootPath() + sName));
        QVERIFY(!QFile::exists(QDir::current().filePath(sName)));
    }

    // "disp" in place of "viewportDisp" loads the same; a file without
    // "userCustomSettings" resets the mirror, one with them sets it; the
    // camera is read and the file becomes the simulation's display file.
    void jsonForms()
    {
        SDispScene s;
        CScriptedPrompt qPrompt;
        SMirrorState sMirror;
        sMirror.mirrorY = true;
        sMirror.offsetY = 2.0;
        CSimulationManager::Instance()->SetMirror(DispViewA, s.w.m_nSimulation, sMirror);

        const QString sNew = s.Path("new.disp");
        QVERIFY(WriteBytes(sNew, JsonBytes({{"version", 1}, {"viewer", QJsonObject{{"tag", "new"}}},
                                            {"viewportDisp", Cuts(2)}})));
        QVERIFY(s.Simulation()->LoadDisplayFile(sNew, DispViewA));
        QCOMPARE(s.CutValues(), QVector<double>({0.1, 0.2}));
        QCOMPARE(m_qCameraRead.value("tag").toString(), QString("new"));
        QCOMPARE(s.Simulation()->GetDisplayFileName(), sNew);
        const SMirrorState sReset = CSimulationManager::Instance()->GetMirror(DispViewA, s.w.m_nSimulation);
        QVERIFY(!sReset.mirrorX && !sReset.mirrorY && !sReset.mirrorZ);
        QCOMPARE(sReset.offsetY, 0.0);

        const QString sOld = s.Path("old.disp");
        QVERIFY(WriteBytes(sOld, JsonBytes({{"disp", Cuts(3)}, {"userCustomSettings", QJsonObject{{"mirror.Z", true}}}})));
        QVERIFY(s.Simulation()->LoadDisplayFile(sOld, DispViewA));
        QCOMPARE(s.CutValues(), QVector<double>({0.1, 0.2, 0.1 * 3}));
        QVERIFY(CSimulationManager::Instance()->GetMirror(DispViewA, s.w.m_nSimulation).mirrorZ);
        QCOMPARE(s.Simulation()->GetDisplayFileName(), sOld);
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    // The older binary form restores its view-state bytes and the view's
    // camera bytes.
    void legacyForm()
    {
        SDispScene s;
        CScriptedPrompt qPrompt;
        s.Simulation()->CreateCoordinateSurface(DispViewA, false);
        s.Simulation()->CreateCoordinateSurface(DispViewA, false);
        const QByteArray qState = s.Simulation()->SaveViewState(DispViewA);
        s.Simulation()->CreateCoordinateSurface(DispViewA, false);
        const QString sPath = s.Path("legacy.disp");
        QVERIFY(WriteBytes(sPath, LegacyBytes(1.0, qState, "camera")));
        QVERIFY(s.Simulation()->LoadDisplayFile(sPath, DispViewA));
        QCOMPARE(s.Cuts(), 2);
        QCOMPARE(m_qLegacyCameraRead, QByteArray("camera"));
        QCOMPARE(s.Simulation()->GetDisplayFileName(), sPath);
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    // Files that cannot be read give the warning of their kind and false;
    // the view keeps what it shows and the display file name stays.
    void unreadableFiles()
    {
        SDispScene s;
        s.Simulation()->CreateCoordinateSurface(DispViewA, false);
        QByteArray qHugeState;
        {
            QDataStream d(&qHugeState, QIODevice::WriteOnly);
            d << (qint64(1) << 62);
        }
        const QString sOpen = "W:Display File:Could not open display file:\n";
        const QString sFormat = "W:Display File:Invalid display file format:\n";
        const QString sFailed = "W:Display File:Failed to load display data from:\n";
        // Keys with raw NUL bytes, which Qt's parser compares only up to the
        // NUL: it would take them for one key.
        static const char s_szNulKeys[] = "{\"version\": 1, \"a\0x\": [1], \"a\0y\": [2]}";
        const QVector<std::tuple<const char*, QByteArray, QString>> qCases{
            {"broken JSON", "{ \"viewportDisp\": ", sFormat},
            {"JSON with a repeated key", "{\"version\": 1, \"version\": 2}", sFormat},
            {"JSON with raw NUL bytes in keys", QByteArray(s_szNulKeys, int(sizeof s_szNulKeys) - 1), sFormat},
            {"a JSON array", "[1, 2]", sFailed},
            {"nothing", "", sFailed},
            {"legacy cut short", LegacyBytes(1.0, "abc", "camera").left(12), sFailed},
            {"legacy count 2^62", LegacyBytes(1.0, qHugeState, "camera"), sFailed},
        };
        for (const auto& c : qCases) {
            CScriptedPrompt qPrompt;
            const QString sPath = s.Path("bad.disp");
            QVERIFY(WriteBytes(sPath, std::get<1>(c)));
            QVERIFY2(!s.Simulation()->LoadDisplayFile(sPath, DispViewA), std::get<0>(c));
            QCOMPARE(qPrompt.m_qMessages, QStringList({std::get<2>(c) + sPath}));
            QCOMPARE(s.Cuts(), 1);
            QVERIFY(s.Simulation()->GetDisplayFileName().isEmpty());
        }
        CScriptedPrompt qPrompt;
        QVERIFY(!s.Simulation()->LoadDisplayFile(s.Path("missing.disp"), DispViewA));
        QCOMPARE(qPrompt.m_qMessages, QStringList({sOpen + s.Path("missing.disp")}));
    }

    // The choice lists the files of the folder and its subfolders, newest
    // name first, with the current display file on top and emphasised even
    // where it lies elsewhere; "Skip" loads nothing; a chosen row loads.
    void choice()
    {
        SDispScene s;
        CScriptedPrompt qPrompt;
        QTemporaryDir qElsewhere;
        const QString sCurrent = qElsewhere.filePath("current.disp");
        const QStringList qFiles{s.Path("2025-01-01~10:00:00~analyze.disp"), s.Path("2025-01-02~10:00:00~analyze.disp"),
                                 s.Path("run2/2025-01-03~10:00:00~analyze.disp"), sCurrent};
        for (int n = 0; n < qFiles.size(); ++n)
            QVERIFY(WriteBytes(qFiles[n], JsonBytes({{"version", 1}, {"viewportDisp", Cuts(n + 1)}})));
        QVERIFY(s.Simulation()->LoadDisplayFile(sCurrent, DispViewA));
        QCOMPARE(s.Cuts(), 4);

        QStringList qRows, qTips;
        QString sTitle, sCancel;
        bool bFirstBold = false;
        int nAnswer = QDialog::Rejected;
        QVector<qint64> qChosen;
        CListDialog::SetRunHook([&](CListDialog& q) {
            sTitle = q.windowTitle();
            for (int r = 0; r < q.GetTable()->rowCount(); ++r) {
                qRows << q.GetTable()->item(r, 0)->text();
                qTips << q.GetTable()->item(r, 0)->toolTip();
            }
            bFirstBold = q.GetTable()->item(0, 0)->font().bold();
            for (QPushButton* p : q.findChildren<QPushButton*>())
                if (p->text() == "Skip")
                    sCancel = p->text();
            q.m_qSelectedRowList = qChosen;
            return nAnswer;
        });
        QVERIFY(!s.Simulation()->LoadDisplayFileDialog(DispViewA));
        QCOMPARE(sTitle, QString("Select Display File"));
        QCOMPARE(sCancel, QString("Skip"));
        QCOMPARE(qRows, (QStringList{"current.disp", "2025-01-03~10:00:00~analyze.disp",
                                     "2025-01-02~10:00:00~analyze.disp", "2025-01-01~10:00:00~analyze.disp"}));
        QCOMPARE(qTips, (QStringList{sCurrent, qFiles[2], qFiles[1], qFiles[0]}));
        QVERIFY(bFirstBold);
        QCOMPARE(s.Cuts(), 4);
        QCOMPARE(s.Simulation()->GetDisplayFileName(), sCurrent);

        nAnswer = QDialog::Accepted;
        qChosen = {1};
        QVERIFY(s.Simulation()->LoadDisplayFileDialog(DispViewA));
        QCOMPARE(s.Cuts(), 3);
        QCOMPARE(s.Simulation()->GetDisplayFileName(), qFiles[2]);
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        // Without a folder there is nothing to choose from.
        qRows.clear();
        s.Simulation()->SetString("Directory", QString(), QString());
        QVERIFY(!s.Simulation()->LoadDisplayFileDialog(DispViewA));
        QVERIFY(qRows.isEmpty());
    }

    // The module's display import: its own dialog with the refresh check
    // box; the file chosen loads into the active view as one undo step, and
    // the refresh asks the module to reload the simulation's data.
    void displayImport()
    {
        SDispScene s;
        CScriptedPrompt qPrompt;
        CDispTestWindow qWindow;
        qWindow.m_nSimulation = s.w.m_nSimulation;
        CWidgetManager::Instance()->RegisterWidget(&qWindow, 1);
        CReloadRecordingModule qModule;
        const QStringList qFiles{s.Path("2025-01-01~10:00:00~analyze.disp"), s.Path("sub/2025-01-02~10:00:00~analyze.disp")};
        for (int n = 0; n < qFiles.size(); ++n)
            QVERIFY(WriteBytes(qFiles[n], JsonBytes({{"version", 1}, {"viewportDisp", Cuts(n + 1)}})));

        QStringList qShown;
        bool bRefresh = false;
        int nAnswer = QDialog::Accepted;
        CListDialog::SetRunHook([&](CListDialog& q) {
            qShown << q.windowTitle();
            auto* pBox = q.findChild<QCheckBox*>();
            if (pBox) {
                qShown << pBox->text() + (pBox->isChecked() ? ":on" : ":off");
                pBox->setChecked(bRefresh);
            }
            for (int r = 0; r < q.GetTable()->rowCount(); ++r)
                qShown << q.GetTable()->item(r, 0)->text();
            q.m_qSelectedRowList = {1};
            return nAnswer;
        });
        qModule.SlotImportAnalyzeDisp();
        QCOMPARE(qShown, (QStringList{"Import Analyze Display", "Read Data (Refresh):off",
                                      "2025-01-02~10:00:00~analyze.disp", "2025-01-01~10:00:00~analyze.disp"}));
        QCOMPARE(s.Cuts(), 1);
        QCOMPARE(s.Simulation()->GetDisplayFileName(), qFiles[0]);
        QVERIFY(qModule.m_qReloads.isEmpty());
        QVERIFY(s.Simulation()->Undo());
        QCOMPARE(s.Cuts(), 0);

        // With the refresh: the current file leads the list, the other row loads.
        qShown.clear();
        bRefresh = true;
        qModule.SlotImportAnalyzeDisp();
        QCOMPARE(qShown.mid(2), (QStringList{"2025-01-01~10:00:00~analyze.disp", "2025-01-02~10:00:00~analyze.disp"}));
        QCOMPARE(s.Cuts(), 2);
        QCOMPARE(qModule.m_qReloads, QVector<qint64>({s.w.m_nSimulation}));

        // Cancelled: nothing loads, nothing reloads.
        nAnswer = QDialog::Rejected;
        qModule.SlotImportAnalyzeDisp();
        QCOMPARE(qModule.m_qReloads.size(), 1);
        QCOMPARE(s.Simulation()->GetDisplayFileName(), qFiles[1]);

        // Without a folder no list is shown: the user is told why.
        qShown.clear();
        s.Simulation()->SetString("Directory", QString(), QString());
        qModule.SlotImportAnalyzeDisp();
        QVERIFY(qShown.isEmpty());
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"I:Import Analyze Display:No display files were found in the folder of this simulation."});
        CWidgetManager::Instance()->CloseAll(false);
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestKovraDisplayFiles>(argc, argv);
}
#include "tst_kovradisplayfiles.moc"
