// Starting a Kovra run with the stand-in solver of tests/solvers through the
// real process: the run folder gets "restart", "backup" and its single input
// file, the solver its argument list in that folder; a continued run keeps
// the earlier output, a restarted one clears it; refusals start nothing.
#include "core/inputtext.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "remote/process.h"
#include "simulation/simulationmanager.h"
#include "support/kovrastandin.h"
#include "support/scriptedprompt.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened gives an empty list, just as an empty file does, so a caller that
// polls for a line count goes on waiting until the record is there. Empty lines are dropped: the
// counts of 9 and 6 below cover lines with text, and an empty argument would not show.
QStringList ReadLines(const QString& sPath)
{
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(qFile.readAll()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

class TestKovraRun : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    // Handed to the manager in init() and discarded there by its id in cleanup(), so no case
    // deletes it, and the pointer is of use only between those two calls.
    CKovraSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;
    QString m_sSolver;

    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }
    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    QString RunFolder() const { return Path("run"); }
    QString Record() const { return Path("record"); }

    // Polls every 20 ms for at most 20 s. QTest::qWait() keeps the event loop turning while it
    // waits, which a plain sleep would not. The answer is the state after the loop, not the timer,
    // so a run that ends right at the limit still counts as ended.
    bool WaitForEnd() const
    {
        QElapsedTimer qTimer;
        qTimer.start();
        while (m_pSimulation->IsRunning() && qTimer.elapsed() < 20000)
            QTest::qWait(20);
        return !m_pSimulation->IsRunning();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        m_sSolver = Path("kovra");
        QVERIFY(InstallKovraStandin(m_sSolver, Record()));
    }

    void init()
    {
        QVERIFY(QDir().mkpath(RunFolder()));
        m_pSimulation = new CKovraSimulation;
        m_nSimulation = Manager()->AddSimulation(m_pSimulation, 1);
        // A name is enough to pass as saved; the case "never saved" clears it again to get its
        // refusal.
        m_pSimulation->SetFileName(Path("case.orvik"));
        m_pSimulation->SetString("Run.WorkingDirectory", RunFolder(), QString());
        m_pSimulation->SetString("Run.SolverPath", m_sSolver, QString());
        // Switched on for each case, so that a single "input_file" in the run folder shows that a
        // run does not follow this preference.
        CKovraModule::SetSplitInputFile(true);
    }

    void cleanup()
    {
        // Killing comes before waiting: the 30 seconds asked for by secondStartWhileRunning() are
        // longer than the 20 s that WaitForEnd() allows.
        if (m_pSimulation->IsRunning())
            m_pSimulation->KillRun();
        WaitForEnd();
        Manager()->DiscardSimulation(m_nSimulation);
        // A record left behind would defeat the checks of later cases that no record exists.
        QFile::remove(Record());
        QDir(RunFolder()).removeRecursively();
        // The environment belongs to the whole test process and is inherited by the solvers it
        // starts, so a value left set would slow down the later cases.
        qunsetenv("KOVRA_STANDIN_SECONDS");
    }

    // Continuing on two boards of eight cores, then restarting with the
    // defaults of one board and one core.
    void continueAndRestart()
    {
        CScriptedPrompt qPrompt;
        m_pSimulation->SetInt("Run.BoardCount", 2, 1);
        m_pSimulation->SetInt("Run.CorePerBoardCount", 8, 1);
        m_pSimulation->SetContinueRun(true);
        // Marks the output before the run: the line must still come first after a continued run
        // and be gone after a restarted one.
        Manager()->AppendOutputLine(m_nSimulation, "earlier run");
        QVERIFY(m_pSimulation->BuildRunCommand());
        QVERIFY(WaitForEnd());
        // Nine lines are the folder and eight arguments. Waiting for the exact count keeps a
        // half-written record out of the comparison that follows.
        QTRY_VERIFY_WITH_TIMEOUT(ReadLines(Record()).size() == 9, 10000);
        // The folder is compared in canonical form because the temporary folder may be reached
        // through a symbolic link; the process object further down is held to the plain absolute
        // path instead.
        QCOMPARE(ReadLines(Record()), QStringList({QFileInfo(RunFolder()).canonicalFilePath(), "-f", "input_file", "-sim",
                                                   "load", "./restart/", "-parallel", "2", "8"}));
        QCOMPARE(QDir(RunFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"backup", "input_file", "restart"}));
        QVERIFY(ReadLines(RunFolder() + "/input_file").contains("#            Solver Section                #"));
        QCOMPARE(m_pSimulation->GetProcess()->GetWorkingDirectory(), QFileInfo(RunFolder()).absoluteFilePath());
        // Two lines are the marker and at least one from the solver, so the check of the first
        // line shows that new output was added behind the old.
        QTRY_VERIFY_WITH_TIMEOUT(Manager()->GetProcessOutput(m_nSimulation).size() >= 2, 10000);
        QCOMPARE(Manager()->GetProcessOutput(m_nSimulation).first(), QString("earlier run"));

        QFile::remove(Record());
        m_pSimulation->SetInt("Run.BoardCount", 1, 1);
        m_pSimulation->SetInt("Run.CorePerBoardCount", 1, 1);
        m_pSimulation->SetContinueRun(false);
        QVERIFY(m_pSimulation->BuildRunCommand());
        QVERIFY(WaitForEnd());
        // Six lines are the folder and five arguments: "-sim load ./restart/" is gone, while
        // "-parallel 1 1" is written even for the defaults.
        QTRY_VERIFY_WITH_TIMEOUT(ReadLines(Record()).size() == 6, 10000);
        QCOMPARE(ReadLines(Record()).mid(1), QStringList({"-f", "input_file", "-parallel", "1", "1"}));
        // Waits for output of the new run first; on an empty list the check that the marker is
        // gone would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(!Manager()->GetProcessOutput(m_nSimulation).isEmpty(), 10000);
        QVERIFY(!Manager()->GetProcessOutput(m_nSimulation).contains("earlier run"));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    // A start while the solver runs answers true and starts nothing.
    void secondStartWhileRunning()
    {
        qputenv("KOVRA_STANDIN_SECONDS", "30");
        QVERIFY(m_pSimulation->BuildRunCommand());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(Record()), 10000);
        QVERIFY(m_pSimulation->IsRunning());
        // Both traces of the first start are removed, so either one would show up again if the
        // second call prepared or started a run.
        QFile::remove(Record());
        QFile::remove(RunFolder() + "/input_file");
        QVERIFY(m_pSimulation->BuildRunCommand());
        QTest::qWait(300);
        QVERIFY(!QFile::exists(Record()));
        QVERIFY(!QFile::exists(RunFolder() + "/input_file"));
    }

    // Refusals: nothing is prepared and nothing starts.
    void refusals_data()
    {
        QTest::addColumn<QString>("sCase");
        QTest::addColumn<QStringList>("qMessages");
        QTest::newRow("never saved") << "unsaved" << QStringList();
        QTest::newRow("no solver path") << "empty path" << QStringList();
        QTest::newRow("nothing at the path") << "missing" << QStringList();
        // Together with the next row this fixes the order of the checks: a blank brings its
        // message only when something exists at the path.
        QTest::newRow("blank in a path with nothing there") << "missing with blank" << QStringList();
        QTest::newRow("blank in an existing path")
            << "blank" << QStringList{"C:Invalid Path:The entered KOVRA solver path should not contain any spaces"};
        QTest::newRow("refused input file")
            << "refused" << QStringList{"C:Input Error:Please enter the MCG reactions file"};
    }

    void refusals()
    {
        QFETCH(QString, sCase);
        QFETCH(QStringList, qMessages);
        CScriptedPrompt qPrompt;
        QString sSolver = m_sSolver;
        if (sCase == "unsaved")
            m_pSimulation->SetFileName(QString());
        else if (sCase == "empty path")
            sSolver.clear();
        else if (sCase == "missing")
            sSolver = Path("nothing");
        else if (sCase == "missing with blank")
            sSolver = Path("no thing");
        if (sCase == "blank") {
            sSolver = Path("my kovra");
            QVERIFY(QFile::copy(m_sSolver, sSolver));
        }
        if (sCase == "refused") {
            // Physical model 4 with preset 0 and no reactions file makes the chemistry section
            // refuse, so this refusal comes from writing the input file and not from the solver
            // path.
            m_pSimulation->GetSolver().WriteInt("Numerical.PhysicalModel", 4);
            m_pSimulation->GetSolver().WriteInt("Mulv.MCGPreset", 0);
        }
        m_pSimulation->SetString("Run.SolverPath", sSolver, QString());
        QVERIFY(!m_pSimulation->BuildRunCommand());
        QCOMPARE(qPrompt.m_qMessages, qMessages);
        QVERIFY(!m_pSimulation->IsRunning());
        QVERIFY(!QFile::exists(RunFolder() + "/input_file"));
        // Gives a solver started by mistake time to leave its record before the check.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(Record()));
        QFile::remove(Path("my kovra"));
    }

    // Folders that are there are kept with what they hold; the input file
    // is overwritten and stays one file with the split preference on. With
    // the process flag a relative run folder becomes the process's absolute
    // working folder; without it (a sweep case) the process keeps its own.
    void prepareRunFolders()
    {
        CScriptedPrompt qPrompt;
        QVERIFY(QDir().mkpath(RunFolder() + "/restart"));
        QVERIFY(QDir().mkpath(RunFolder() + "/backup"));
        for (const QString& sFile : {RunFolder() + "/restart/a.load", RunFolder() + "/input_file"}) {
            QFile qFile(sFile);
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            qFile.write("old\n");
        }
        // The current folder is shared by the whole process. A failing QVERIFY or QCOMPARE returns
        // at once, so the results are kept in variables and checked only after the folder has been
        // set back.
        const QString sCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_qDir.path()));
        m_pSimulation->SetString("Run.WorkingDirectory", "run", QString());
        CProcess* pProcess = m_pSimulation->GetProcess();
        QVERIFY(pProcess);
        pProcess->SetWorkingDirectory(Path("elsewhere"));

        // The call without the flag comes first, since the one with it replaces the "elsewhere"
        // that the first must leave alone.
        const bool bSweep = m_pSimulation->PrepareRunFolders(false);
        const QString sAfterSweep = pProcess->GetWorkingDirectory();
        const bool bRun = m_pSimulation->PrepareRunFolders(true);
        QDir::setCurrent(sCurrent);
        QVERIFY(bSweep);
        QCOMPARE(sAfterSweep, Path("elsewhere"));
        QVERIFY(bRun);
        QCOMPARE(pProcess->GetWorkingDirectory(), QFileInfo(RunFolder()).absoluteFilePath());
        QCOMPARE(QDir(RunFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"backup", "input_file", "restart"}));
        QCOMPARE(ReadLines(RunFolder() + "/restart/a.load"), QStringList{"old"});
        QCOMPARE(ReadLines(RunFolder() + "/input_file").first(),
                 QString("#\t ORVIK Version %1").arg(ReleaseVersionText));
        QVERIFY(ReadLines(RunFolder() + "/input_file").contains("#           Geometry Section               #"));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    // A run folder where "restart" or "backup" cannot be made: false, no
    // message, no input file, the process's folder unchanged.
    void runFolderThatHoldsNoFolder_data()
    {
        QTest::addColumn<QString>("sBlocked");
        QTest::newRow("restart") << "restart";
        QTest::newRow("backup") << "backup";
    }
    void runFolderThatHoldsNoFolder()
    {
        QFETCH(QString, sBlocked);
        CScriptedPrompt qPrompt;
        // A plain file that bears the folder's name keeps a folder from being made there.
        QFile qBlocker(RunFolder() + "/" + sBlocked);
        QVERIFY(qBlocker.open(QIODevice::WriteOnly));
        qBlocker.close();
        m_pSimulation->GetProcess()->SetWorkingDirectory(Path("elsewhere"));
        QVERIFY(!m_pSimulation->PrepareRunFolders(true));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        QVERIFY(!QFile::exists(RunFolder() + "/input_file"));
        QCOMPARE(m_pSimulation->GetProcess()->GetWorkingDirectory(), Path("elsewhere"));
    }

    // Without a process of its own (not held by the manager) nothing starts.
    void withoutProcess()
    {
        // File name and solver path are both set, so neither of those two refusals can be the
        // reason for the false answer.
        CKovraSimulation qLoose;
        qLoose.SetFileName(Path("case.orvik"));
        qLoose.SetString("Run.SolverPath", m_sSolver, QString());
        QVERIFY(!qLoose.BuildRunCommand());
    }
};

QTEST_MAIN(TestKovraRun)
#include "tst_kovrarun.moc"
