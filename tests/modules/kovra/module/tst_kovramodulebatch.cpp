// The Kovra module's batch commands, run as a script would run them: the
// built program as a child process, its exit code, standard output and
// standard error (where the batch prompt writes the messages a window would
// show). In the test process: the flow conditions of command 4 seen at the
// close, the cameras of saves without a view, and letters as command number.
#include "core/geometry.h"
#include "core/item.h"
#include "docks/issuesdialog.h"
#include "grid/gridblockaccess.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "simulation/simulationfile.h"
#include "simulation/gridissues.h"
#include "simulation/simulationformat.h"
#include "simulation/simulationmanager.h"
#include "support/gridfixture.h"
#include "support/scriptedgridissues.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

QString OrvikPath()
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("../app/orvik");
}

QByteArray ReadBytes(const QString& sPath)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray();
}

bool WriteBytes(const QString& sPath, const QByteArray& qBytes)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

SSimulationFrame ReadFileFrame(const QString& sPath)
{
    SSimulationFrame sFrame;
    QString sError;
    if (!SimulationFormat::ReadFrame(ReadBytes(sPath), sFrame, sError))
        qWarning("%s: %s", qPrintable(sPath), qPrintable(sError));
    return sFrame;
}

struct SRun
{
    int nExitCode = -1;
    QByteArray qOut;
    // Standard error: the program's messages, one a line, and nothing else;
    // at the default debug level no diagnostic line reaches it.
    QStringList qErrLines;
};

// A module whose close of a batch command keeps what the simulations hold.
class CClosingKovraModule : public CKovraModule
{
public:
    void CloseBatchSimulations() override
    {
        for (qint64 nId : CSimulationManager::Instance()->GetSimulationIds())
            if (CKovraSimulation* p = FindKovraSimulation(nId))
                m_qSolvers << p->GetSolver().Serialize();
        CKovraModule::CloseBatchSimulations();
    }
    QVector<QByteArray> m_qSolvers;
};

// Runs a batch command through the entry that main uses, with the module
// list holding only this module.
int RunInProcess(CKovraModule& qModule, const QStringList& qArgs)
{
    QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    const QVector<IModuleInterface*> qRegistered = qModules;
    qModules = {&qModule};
    QList<QByteArray> qBytes;
    qBytes << QByteArray("orvik");
    for (const QString& s : qArgs)
        qBytes << s.toUtf8();
    QVector<char*> qArgv;
    for (QByteArray& q : qBytes)
        qArgv << q.data();
    qArgv << nullptr;
    const int nResult = CModuleInterface::RunBatch(qApp, qArgv.size() - 1, qArgv.data());
    qModules = qRegistered;
    return nResult;
}

} // namespace

class TestKovraModuleBatch : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QProcessEnvironment m_qEnvironment;
    std::unique_ptr<CKovraModule> m_pModule;

    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }

    SRun Run(const QStringList& qArgs) const
    {
        SRun sRun;
        QProcess qOrvik;
        qOrvik.setProcessEnvironment(m_qEnvironment);
        qOrvik.setWorkingDirectory(m_qDir.path());
        qOrvik.start(OrvikPath(), QStringList{"Kovra"} + qArgs);
        if (!qOrvik.waitForFinished(60000)) {
            qOrvik.kill();
            qOrvik.waitForFinished();
            qWarning("orvik did not finish: %s", qPrintable(qArgs.join(' ')));
            return sRun;
        }
        sRun.nExitCode = qOrvik.exitStatus() == QProcess::NormalExit ? qOrvik.exitCode() : -2;
        sRun.qOut = qOrvik.readAllStandardOutput();
        sRun.qErrLines = QString::fromUtf8(qOrvik.readAllStandardError()).split('\n', Qt::SkipEmptyParts);
        return sRun;
    }

    // A simulation file of zones over blocks of grid files, each zone with
    // its grid transform: (grid file, block, dimensions, transform).
    struct SZone
    {
        QString sGrid;
        qint64 nBlock;
        IVector3D nDims;
        DMatrix4x4 dTransform;
    };
    QString SaveZones(const QString& sName, const QVector<SZone>& qZones)
    {
        auto* pSimulation = new CKovraSimulation;
        const qint64 nId = Manager()->AddSimulation(pSimulation, 1);
        for (const SZone& z : qZones) {
            CItem* pZone = pSimulation->FindItem(pSimulation->CreateZoneFromGrid(Path(z.sGrid), z.nBlock, z.nDims), -1);
            if (!pZone)
                return QString();
            pZone->SetGridTransform(z.dTransform);
        }
        const bool bSaved = m_pModule->SaveSimulation(Path(sName), nId);
        Manager()->DiscardSimulation(nId);
        return bSaved ? Path(sName) : QString();
    }

    // The python hash script's argument for a zone.
    QString HashArgument(const SZone& z) const
    {
        QStringList qValues;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                qValues << QString::number(z.dTransform.m[r][c], 'g', 17);
        return QString("%1|%2|%3").arg(Path(z.sGrid)).arg(z.nBlock).arg(qValues.join(','));
    }

    static DMatrix4x4 Moved(double dX, double dY, double dZ)
    {
        DMatrix4x4 d;
        d.m[0][3] = dX;
        d.m[1][3] = dY;
        d.m[2][3] = dZ;
        return d;
    }

private slots:
    void initTestCase()
    {
        if (!QFileInfo(OrvikPath()).isExecutable())
            QFAIL(qPrintable("orvik not built at " + OrvikPath()));
        QVERIFY(m_qDir.isValid());
        InstallGridServices();
        m_pModule = std::make_unique<CKovraModule>();
        m_qEnvironment = QProcessEnvironment::systemEnvironment();
        m_qEnvironment.insert("QT_QPA_PLATFORM", "offscreen");
        // Qt's debug output as a user's run has it.
        m_qEnvironment.remove("QT_LOGGING_RULES");
        m_qEnvironment.insert("XDG_CONFIG_HOME", Path("config"));
        const QString sRuntime = Path("runtime");
        QVERIFY(QDir().mkpath(sRuntime));
        QFile::setPermissions(sRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_qEnvironment.insert("XDG_RUNTIME_DIR", sRuntime);
        QVERIFY(GridFixture::WritePlot3D(Path("two.x"), {IVector3D(3, 2, 2), IVector3D(2, 3, 2)}));
        QVERIFY(GridFixture::WritePlot3D(Path("one.x"), {IVector3D(4, 2, 2)}));
    }

    void cleanup()
    {
        for (qint64 nId : Manager()->GetSimulationIds())
            Manager()->DiscardSimulation(nId);
    }

    void cleanupTestCase() { m_pModule.reset(); }

    // Exit codes of commands that need no file, and of conditions that do
    // not hold.
    void exitCodes_data()
    {
        QTest::addColumn<QStringList>("qArgs");
        QTest::addColumn<int>("nExitCode");
        QTest::newRow("command 7") << QStringList{"7"} << 0;
        QTest::newRow("command 6 with arguments") << QStringList{"6", "a", "b"} << 0;
        QTest::newRow("command 10") << QStringList{"10", "a", "b"} << 1;
        QTest::newRow("command -1") << QStringList{"-1", "a", "b"} << 1;
        QTest::newRow("command 4, five arguments in all") << QStringList{"4", "a.orvik", "1"} << 1;
        QTest::newRow("command 4 without height") << QStringList{"4", "a.orvik", "1", "2", "3"} << 1;
        QTest::newRow("command 5 with three") << QStringList{"5", "dir"} << 1;
        QTest::newRow("command 9 with three") << QStringList{"9", "out.orvik"} << 1;
        QTest::newRow("command 3 without file") << QStringList{"3"} << 1;
    }
    void exitCodes()
    {
        QFETCH(QStringList, qArgs);
        QFETCH(int, nExitCode);
        const SRun sRun = Run(qArgs);
        QCOMPARE(sRun.nExitCode, nExitCode);
        QVERIFY(sRun.qOut.isEmpty());
        QVERIFY2(sRun.qErrLines.isEmpty(), qPrintable(sRun.qErrLines.join('\n')));
    }

    // Command 5 opens the main window with an analysis of the folder, named
    // as given, active in the view, and runs until the window's loop ends;
    // a folder without a log is reported and ends with 1 at once. Command 1
    // of a file that is not there ends with 1 without a loop.
    void commandsWithAWindow()
    {
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        const QString sFolder = Path("run5");
        QVERIFY(QDir().mkpath(sFolder));
        QVERIFY(QFile::copy(TestEnv::DataPath("kovra/results_case.log"), sFolder + "/global.log"));
        QString sSeen;
        CKovraModule qModule;
        // The analysis runs events of its own before the window's loop: the
        // loop is ended by a timer that keeps asking until it runs.
        QTimer qEnd;
        QObject::connect(&qEnd, &QTimer::timeout, [&]() {
            const qint64 nId = Manager()->GetActiveSimulationId(qModule.GetActiveViewerId());
            if (auto* p = dynamic_cast<CKovraSimulation*>(Manager()->GetSimulation(nId)))
                sSeen = QString("%1 mode %2").arg(p->GetName()).arg(p->GetMode());
            QCoreApplication::exit(3);
        });
        qEnd.start(20);
        QCOMPARE(RunInProcess(qModule, {"Kovra", "5", sFolder, "wing case"}), 3);
        qEnd.stop();
        QCOMPARE(sSeen, QString("wing case mode 2"));

        QTimer qGuard;
        qGuard.setSingleShot(true);
        QObject::connect(&qGuard, &QTimer::timeout, []() { qApp->exit(99); });
        qGuard.start(10000);
        // A module's window parts belong to one main window: a new run, a
        // new module, as in a new process.
        CKovraModule qSecond;
        QCOMPARE(RunInProcess(qSecond, {"Kovra", "5", Path("nowhere"), "x"}), 1);
        QVERIFY(qPrompt.m_qMessages.last().startsWith("C:Analyze Error:"));
        CKovraModule qThird;
        QCOMPARE(RunInProcess(qThird, {"Kovra", "1", Path("missing.orvik")}), 1);
        QVERIFY(qGuard.isActive());
    }

    // Command 3 writes an empty simulation with the default camera; a place
    // that cannot take it is reported on standard error, and the exit code
    // says so. Command 8 of a file that is not there the same.
    void createAndFailures()
    {
        const SRun sCreated = Run({"3", Path("empty.orvik")});
        QCOMPARE(sCreated.nExitCode, 0);
        QVERIFY(sCreated.qOut.isEmpty());
        QVERIFY2(sCreated.qErrLines.isEmpty(), qPrintable(sCreated.qErrLines.join('\n')));
        const SSimulationFrame sFrame = ReadFileFrame(Path("empty.orvik"));
        QCOMPARE(sFrame.sModuleName, QString("Kovra"));
        QCOMPARE(sFrame.qCameraBlock, SimulationFormat::WriteCameraBlock(SimulationFormat::DefaultCamera()));
        QVERIFY(sFrame.dRotationPoint == DVector3D());

        const SRun sFolder = Run({"3", m_qDir.path()});
        QCOMPARE(sFolder.nExitCode, 1);
        QCOMPARE(sFolder.qErrLines.size(), 1);
        QVERIFY2(sFolder.qErrLines[0].startsWith("Save Simulation: The simulation could not be saved to " + m_qDir.path()),
                 qPrintable(sFolder.qErrLines[0]));

        const SRun sMissing = Run({"8", Path("missing.orvik")});
        QCOMPARE(sMissing.nExitCode, 1);
        QVERIFY(sMissing.qOut.isEmpty());
        QCOMPARE(sMissing.qErrLines.size(), 1);
        QVERIFY(sMissing.qErrLines[0].startsWith("Open Simulation: Failed to open the selected file"));

        QVERIFY(WriteBytes(Path("tirsa.orvik"), [] {
            QByteArray q;
            QDataStream s(&q, QIODevice::WriteOnly);
            s << QString("Tirsa") << 1.0;
            return q;
        }()));
        const SRun sForeign = Run({"2", Path("tirsa.orvik"), "0"});
        QCOMPARE(sForeign.nExitCode, 1);
        QCOMPARE(sForeign.qErrLines, QStringList{QString("Open Simulation: The selected file %1 is not a valid Kovra "
                                                          "simulation").arg(Path("tirsa.orvik"))});
        QVERIFY(!QFile::exists(Path("input_solver")));
    }

    // Every batch line names its file as "Title: text": an empty file and
    // random bytes as a foreign one; both zone grids of a case gone, each
    // with its path; a group the user cannot give.
    void batchLinesNameTheFile_data()
    {
        QTest::addColumn<QByteArray>("qBytes");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("random") << QByteArray::fromHex("9f3c0011ffee7a00c3");
    }
    void batchLinesNameTheFile()
    {
        QFETCH(QByteArray, qBytes);
        const QString sFile = Path(QString("odd-%1.orvik").arg(QTest::currentDataTag()));
        QVERIFY(WriteBytes(sFile, qBytes));
        const SRun sRun = Run({"2", sFile, "0"});
        QCOMPARE(sRun.nExitCode, 1);
        QCOMPARE(sRun.qErrLines,
                 QStringList{QString("Open Simulation: The selected file %1 is not a valid Kovra simulation").arg(sFile)});
    }
    void batchNamesEveryMissingGrid()
    {
        QVERIFY(QDir().mkpath(Path("both")));
        QVERIFY(GridFixture::WritePlot3D(Path("both/za.x"), {IVector3D(3, 2, 2)}));
        QVERIFY(GridFixture::WritePlot3D(Path("both/zb.x"), {IVector3D(2, 2, 2)}));
        const QString sFile = SaveZones("both/c1.orvik", {{"both/za.x", 0, IVector3D(3, 2, 2), DMatrix4x4()},
                                                          {"both/zb.x", 0, IVector3D(2, 2, 2), DMatrix4x4()}});
        QVERIFY(!sFile.isEmpty());
        QVERIFY(QFile::remove(Path("both/za.x")) && QFile::remove(Path("both/zb.x")));
        const SRun sRun = Run({"2", sFile, "0"});
        const QStringList qLines = sRun.qErrLines.filter(QRegularExpression("^Grid Not Found: "));
        QVERIFY2(!qLines.isEmpty(), qPrintable(sRun.qErrLines.join('\n')));
        QVERIFY2(qLines.first().contains(Path("both/za.x")) && qLines.first().contains(Path("both/zb.x")),
                 qPrintable(qLines.first()));

        // A group the user does not belong to: the save says so, as a line.
        const SRun sGroup = Run({"3", Path("grouped.orvik"), "orvik-no-such-group"});
        const QStringList qGroup = sGroup.qErrLines.filter("Group Ownership: ");
        QCOMPARE(qGroup.size(), 1);
        QVERIFY2(qGroup.first().startsWith(QString("Group Ownership: The group of '%1' was left unchanged: ")
                                               .arg(Path("grouped.orvik"))),
                 qPrintable(qGroup.first()));
    }

    // Command 2 writes the split input file beside the simulation file;
    // part 1 the geometry part alone.
    void inputFile()
    {
        QVERIFY(QDir().mkpath(Path("case")));
        const QString sFile = SaveZones("case/wing.orvik", {{"one.x", 0, IVector3D(4, 2, 2), DMatrix4x4()}});
        QVERIFY(!sFile.isEmpty());
        const SRun sWhole = Run({"2", sFile, "0"});
        QCOMPARE(sWhole.nExitCode, 0);
        QVERIFY2(sWhole.qErrLines.isEmpty(), qPrintable(sWhole.qErrLines.join('\n')));
        QVERIFY(sWhole.qOut.isEmpty());
        QVERIFY(ReadBytes(Path("case/input_solver")).startsWith("#"));
        QVERIFY(ReadBytes(Path("case/input_geometry")).contains("Geometry Section"));
        QVERIFY(!QFile::exists(Path("case/input")));

        QVERIFY(QFile::remove(Path("case/input_solver")));
        QVERIFY(QFile::remove(Path("case/input_geometry")));
        const SRun sGeometry = Run({"2", sFile, "1"});
        QCOMPARE(sGeometry.nExitCode, 0);
        QVERIFY(QFile::exists(Path("case/input_geometry")));
        QVERIFY(!QFile::exists(Path("case/input_solver")));
    }

    // A case whose grid file has gone: the window would show the grid
    // issues dialog; command 2 writes its title and its text as one line.
    void missingGridIsTold()
    {
        QVERIFY(QDir().mkpath(Path("lost")));
        QVERIFY(GridFixture::WritePlot3D(Path("lost/gone.x"), {IVector3D(3, 2, 2)}));
        const QString sFile = SaveZones("lost/lost.orvik", {{"lost/gone.x", 0, IVector3D(3, 2, 2), DMatrix4x4()}});
        QVERIFY(!sFile.isEmpty());
        QVERIFY(QFile::remove(Path("lost/gone.x")));

        // The window's text, from the dialog as the window opens it.
        QString sWindowText;
        {
            // The dialog the start-up installs.
            SetGridIssuesResolver(&CIssuesDialog::ResolveIssues);
            CScriptedPrompt qPrompt;
            qPrompt.m_qDialogRunners << [&sWindowText](QDialog& qDialog) {
                sWindowText = qDialog.windowTitle() + ": " + qDialog.findChild<QLabel*>("m_pHeadlineT")->text() + " "
                    + qDialog.findChild<QLabel*>("m_pMissingGridsT")->text();
                return int(QDialog::Rejected);
            };
            const qint64 nId = m_pModule->OpenSimulationFile(sFile, -1, 1, QString());
            for (qint64 n : Manager()->GetSimulationIds())
                Manager()->DiscardSimulation(n);
            Q_UNUSED(nId);
            SetGridIssuesResolver(GridIssuesResolver());
        }
        QVERIFY2(sWindowText.startsWith("Grid Not Found: ") && sWindowText.contains(Path("lost/gone.x")),
                 qPrintable(sWindowText));

        const SRun sRun = Run({"2", sFile, "0"});
        QVERIFY2(sRun.qErrLines.contains(sWindowText), qPrintable(sRun.qErrLines.join('\n')));
        QVERIFY(sRun.qErrLines.filter("not shown in batch mode").isEmpty());
    }

    // Command 4 leaves the file's bytes as they were; seen at the close, it
    // changed only the flow conditions it was given.
    void flowConditions_data()
    {
        QTest::addColumn<QStringList>("qValues"); // alpha, beta, mach, height
        QTest::addColumn<QStringList>("qSet");    // key=value pairs it sets
        QTest::newRow("alpha") << QStringList{"2.5", "999999", "999999", "999999"} << QStringList{"Flow.Alpha=2.5"};
        QTest::newRow("height") << QStringList{"999999", "999999", "999999", "1200"}
                                << QStringList{"Flow.Height=1200", "Flow.UseISA"};
        QTest::newRow("all, one no number") << QStringList{"-1.5", "abc", "0.85", "0"}
                                            << QStringList{"Flow.Alpha=-1.5", "Flow.Beta=0", "Flow.Mach=0.85",
                                                           "Flow.Height=0", "Flow.UseISA"};
    }
    void flowConditions()
    {
        QFETCH(QStringList, qValues);
        QFETCH(QStringList, qSet);
        CScriptedGridIssues qIssues;
        const QString sFile = SaveZones("flow.orvik", {{"one.x", 0, IVector3D(4, 2, 2), DMatrix4x4()}});
        QVERIFY(!sFile.isEmpty());
        const QByteArray qBytes = ReadBytes(sFile);

        const SRun sRun = Run(QStringList{"4", sFile} + qValues);
        QCOMPARE(sRun.nExitCode, 0);
        QVERIFY(sRun.qOut.isEmpty());
        QVERIFY2(sRun.qErrLines.isEmpty(), qPrintable(sRun.qErrLines.join('\n')));
        QCOMPARE(ReadBytes(sFile), qBytes);

        // The expected settings: the file's, with the given ones set.
        const qint64 nOpened = m_pModule->OpenSimulationFile(sFile, 1, 1, QString());
        CKovraSimulation* pOpened = CKovraModule::FindKovraSimulation(nOpened);
        QVERIFY(pOpened);
        CSolver qExpected = pOpened->GetSolver();
        Manager()->DiscardSimulation(nOpened);
        // Each key with the default the settings pack gives it.
        const QMap<QString, double> qDefaults{
            {"Flow.Alpha", 0.0}, {"Flow.Beta", 0.0}, {"Flow.Mach", 0.4}, {"Flow.Height", 0.0}};
        for (const QString& sSet : qSet) {
            const QStringList q = sSet.split('=');
            if (q.size() == 2)
                qExpected.SetDouble(q[0], q[1].toDouble(), qDefaults.value(q[0]));
            else
                qExpected.SetBool(q[0], true, false);
        }

        CScriptedPrompt qPrompt;
        CClosingKovraModule qModule;
        QCOMPARE(RunInProcess(qModule, QStringList{"Kovra", "4", sFile} + qValues), 0);
        QCOMPARE(qModule.m_qSolvers.size(), 1);
        QCOMPARE(qModule.m_qSolvers[0], qExpected.Serialize());
        QVERIFY(Manager()->GetSimulationIds().isEmpty());
        QCOMPARE(ReadBytes(sFile), qBytes);
    }

    // Command 8 prints the 16 digest bytes of the zone keys, no line end:
    // the MD5 that the python script computes from the documented layout,
    // the same for the zones in another order, another for one changed
    // transform.
    void zoneHash()
    {
        const QVector<SZone> qZones{{"two.x", 1, IVector3D(2, 3, 2), Moved(10, -1.5, 1e-7)},
                                    {"one.x", 0, IVector3D(4, 2, 2), DMatrix4x4()},
                                    {"two.x", 0, IVector3D(3, 2, 2), Moved(0.1, 0, 2.0 / 3.0)}};
        const QVector<SZone> qReversed{qZones[2], qZones[1], qZones[0]};
        QVector<SZone> qChanged = qZones;
        qChanged[1].dTransform = Moved(0, 0, 1);
        const QString sFirst = SaveZones("hash1.orvik", qZones);
        const QString sSecond = SaveZones("hash2.orvik", qReversed);
        const QString sThird = SaveZones("hash3.orvik", qChanged);
        QVERIFY(!sFirst.isEmpty() && !sSecond.isEmpty() && !sThird.isEmpty());

        QProcess qPython;
        QStringList qArgs{TestEnv::DataPath("kovra/zone_grid_hash.py")};
        for (const SZone& z : qZones)
            qArgs << HashArgument(z);
        qPython.start("python3", qArgs);
        QVERIFY(qPython.waitForFinished(30000));
        QCOMPARE(qPython.exitCode(), 0);
        const QByteArray qExpected = QByteArray::fromHex(qPython.readAllStandardOutput().trimmed());
        QCOMPARE(qExpected.size(), 16);

        const SRun sFirstRun = Run({"8", sFirst});
        QCOMPARE(sFirstRun.nExitCode, 0);
        QVERIFY2(sFirstRun.qErrLines.isEmpty(), qPrintable(sFirstRun.qErrLines.join('\n')));
        QCOMPARE(sFirstRun.qOut.toHex(), qExpected.toHex());
        QCOMPARE(Run({"8", sSecond}).qOut.toHex(), qExpected.toHex());
        const QByteArray qThird = Run({"8", sThird}).qOut;
        QCOMPARE(qThird.size(), 16);
        QVERIFY(qThird != qExpected);
    }

    // Command 9 joins the listed files with their matrices, skips entries
    // whose matrix line is not 16 numbers separated by single blanks (15
    // numbers, a decimal comma, two blanks, a missing last line) and one
    // whose file cannot be read, and keeps every item id distinct.
    void join()
    {
        const QString sA = SaveZones("a.orvik", {{"one.x", 0, IVector3D(4, 2, 2), DMatrix4x4()},
                                                 {"two.x", 0, IVector3D(3, 2, 2), DMatrix4x4()}});
        const QString sB = SaveZones("b.orvik", {{"two.x", 1, IVector3D(2, 3, 2), Moved(0, 1, 0)}});
        QVERIFY(!sA.isEmpty() && !sB.isEmpty());
        const QString sIdentity = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
        const QString sMove = "1 0 0 10 0 1 0 0 0 0 1 -2.5 0 0 0 1";
        const QStringList qList{sA, sIdentity,
                                sB, sMove,
                                sA, "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0",
                                sB, "1 0 0 0,5 0 1 0 0 0 0 1 0 0 0 0 1",
                                sA, "1 0 0 0  0 1 0 0 0 0 1 0 0 0 0 1",
                                Path("missing.orvik"), sIdentity,
                                sB};
        QVERIFY(WriteBytes(Path("list.txt"), qList.join('\n').toUtf8()));

        const SRun sRun = Run({"9", Path("joined.orvik"), Path("list.txt")});
        QCOMPARE(sRun.nExitCode, 0);
        const QString sInvalid = "Invalid matrix for simulation %1. Skipping file\n";
        QCOMPARE(QString::fromUtf8(sRun.qOut),
                 sInvalid.arg(sA) + sInvalid.arg(sB) + sInvalid.arg(sA) + sInvalid.arg(sB) +
                     "Orvik finished joining simulations\n");
        QCOMPARE(sRun.qErrLines.size(), 1);
        QVERIFY(sRun.qErrLines[0].startsWith("Import Simulation Items: Failed to open the selected file"));

        CScriptedGridIssues qIssues;
        const qint64 nJoined = m_pModule->OpenSimulationFile(Path("joined.orvik"), 1, 1, QString());
        ISimulation* pJoined = Manager()->GetSimulation(nJoined);
        QVERIFY(pJoined);
        const QVector<CItem*> qZones = pJoined->GetItems(0);
        QCOMPARE(qZones.size(), 3);
        QSet<qint64> qIds;
        for (const CItem* p : pJoined->GetItems(-1))
            qIds.insert(p->GetId());
        QCOMPARE(qIds.size(), pJoined->GetItemCount());
        QVERIFY(qZones[0]->GetGridTransform().IsIdentity());
        QVERIFY(qZones[1]->GetGridTransform().IsIdentity());
        DMatrix4x4 dMoved = Moved(10, 0, -2.5) * Moved(0, 1, 0);
        QCOMPARE(qZones[2]->GetGridTransform(), dMoved);

        const SRun sNoList = Run({"9", Path("none.orvik"), Path("nolist.txt")});
        QCOMPARE(sNoList.nExitCode, 1);
        QCOMPARE(QString::fromUtf8(sNoList.qOut), "Failed to open file " + Path("nolist.txt") + "\n");
        QVERIFY(!QFile::exists(Path("none.orvik")));
    }

    // Without a view a save writes the camera the simulation was opened
    // with, one it never had gives way to the default camera.
    void camerasOfSavesWithoutAView()
    {
        CScriptedPrompt qPrompt;
        SCameraBlock sCamera;
        sCamera.qView.translate(1, 2, 3);
        sCamera.qProjection.ortho(-2, 2, -1, 1, 0.5, 50);
        sCamera.qViewport = QRect(QPoint(3, 4), QPoint(640, 480));
        sCamera.qCenter = QPointF(0.5, -0.25);
        sCamera.qSize = QSizeF(4, 2);
        const QByteArray qCamera = SimulationFormat::WriteCameraBlock(sCamera);

        auto* pSimulation = new CKovraSimulation;
        const qint64 nId = Manager()->AddSimulation(pSimulation, 1);
        pSimulation->SetViewerState(SimulationFormat::WriteViewerState(qCamera, DVector3D(7, 8, 9)));
        QVERIFY(m_pModule->SaveSimulation(Path("stored.orvik"), nId));
        Manager()->DiscardSimulation(nId);
        SSimulationFrame sFrame = ReadFileFrame(Path("stored.orvik"));
        QCOMPARE(sFrame.qCameraBlock, qCamera);
        QVERIFY(sFrame.dRotationPoint == DVector3D(7, 8, 9));

        const qint64 nOpened = m_pModule->OpenSimulationFile(Path("stored.orvik"), -1, 1, QString());
        QVERIFY(nOpened > 0);
        QVERIFY(m_pModule->SaveSimulation(Path("again.orvik"), nOpened));
        sFrame = ReadFileFrame(Path("again.orvik"));
        QCOMPARE(sFrame.qCameraBlock, qCamera);
        QVERIFY(sFrame.dRotationPoint == DVector3D(7, 8, 9));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    // A group given on the command line wins over the one the file was
    // saved with: the file's settings are read first.
    void commandLineGroupOutlivesTheFile()
    {
        CScriptedPrompt qPrompt;
        auto* pSimulation = new CKovraSimulation;
        const qint64 nId = Manager()->AddSimulation(pSimulation, -1);
        pSimulation->SetOSGroup("filegroup");
        QVERIFY(CSimulationFile::Save(Path("grouped.orvik"), "Kovra", pSimulation, -1));
        Manager()->DiscardSimulation(nId);

        const qint64 nOpened = m_pModule->OpenSimulationFile(Path("grouped.orvik"), -1, 1, "linegroup");
        CKovraSimulation* pOpened = CKovraModule::FindKovraSimulation(nOpened);
        QVERIFY(pOpened);
        QCOMPARE(pOpened->GetOSGroup(), QString("linegroup"));
        const qint64 nPlain = m_pModule->OpenSimulationFile(Path("grouped.orvik"), -1, 1, QString());
        QCOMPARE(CKovraModule::FindKovraSimulation(nPlain)->GetOSGroup(), QString("filegroup"));
    }

    // Letters as command number run command 0: a main window opens the file
    // and gives the simulation the name; the event loop's result comes back.
    void lettersRunCommandZero()
    {
        CScriptedPrompt qPrompt;
        CScriptedGridIssues qIssues;
        const QString sFile = SaveZones("named.orvik", {{"one.x", 0, IVector3D(4, 2, 2), DMatrix4x4()}});
        QVERIFY(!sFile.isEmpty());
        QStringList qNames;
        bool bWindow = false;
        QTimer::singleShot(0, [&] {
            bWindow = CWidgetManager::Instance()->GetWidget(1) != nullptr;
            for (qint64 nId : Manager()->GetSimulationIds())
                qNames << Manager()->GetSimulation(nId)->GetName();
            QCoreApplication::exit(42);
        });
        CKovraModule qModule;
        QCOMPARE(RunInProcess(qModule, {"Kovra", "open", sFile, "Named case"}), 42);
        QVERIFY(bWindow);
        QCOMPARE(qNames, QStringList{"Named case"});
    }
};

int main(int argc, char** argv)
{
    QApplication qApplication(argc, argv);
    QTemporaryDir qConfig;
    qputenv("XDG_CONFIG_HOME", qConfig.path().toUtf8());
    TestKovraModuleBatch qTest;
    return QTest::qExec(&qTest, argc, argv);
}
#include "tst_kovramodulebatch.moc"
