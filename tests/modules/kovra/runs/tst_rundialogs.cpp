// Starting and sweeping Kovra runs: the start-run dialog's checks, the
// continue/restart choice and the run keys it stores; the sweep's case
// folders, each reopened to read its value, with the simulation left as it
// was; and the module's run commands end to end with the stand-in solver.
#include "mainwindow/mainwindow.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/runs/startrundialog.h"
#include "modules/kovra/runs/sweepsimulationdialog.h"
#include "remote/process.h"
#include "simulation/simulationmanager.h"
#include "support/kovrastandin.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

template<typename T>
T* Child(const QDialog& qDialog, const char* szName)
{
    T* p = qDialog.findChild<T*>(szName);
    if (!p)
        qWarning("no widget %s", szName);
    return p;
}

// "absent" or the stored value of a run key.
QString RunKey(const CKovraSimulation& qSimulation, const QString& sKey)
{
    if (sKey == "Run.SolverPath" || sKey == "Run.WorkingDirectory") {
        const QString s = qSimulation.GetString(sKey, "<absent>");
        return s == "<absent>" ? "absent" : s;
    }
    const qint64 n = qSimulation.GetInt(sKey, -77);
    return n == -77 ? "absent" : QString::number(n);
}

QStringList ReadLines(const QString& sPath)
{
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(qFile.readAll()).split('\n', Qt::SkipEmptyParts);
}

// A dialog runner for the scripted prompt: presses one button of the
// dialog and answers with the dialog's result.
std::function<int(QDialog&)> PressButton(const char* szButton)
{
    return [szButton](QDialog& qDialog) {
        QPushButton* pButton = qDialog.findChild<QPushButton*>(szButton);
        if (!pButton)
            return -1;
        pButton->click();
        return qDialog.result();
    };
}

QByteArray ReadBytes(const QString& sPath)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray("<unreadable>");
}

// A runner for the instruction dialog: checks each row's box, types its
// field's text (no field: the row's own default), and presses OK.
struct SInstructionRow
{
    const char* szCheck;
    const char* szField;
    const char* szText;
};
std::function<int(QDialog&)> Instructions(const QList<SInstructionRow>& qRows)
{
    return [qRows](QDialog& qDialog) {
        for (const SInstructionRow& sRow : qRows) {
            Child<QCheckBox>(qDialog, sRow.szCheck)->setChecked(true);
            if (*sRow.szField)
                Child<QLineEdit>(qDialog, sRow.szField)->setText(sRow.szText);
        }
        Child<QPushButton>(qDialog, "m_pOKB")->click();
        return qDialog.result();
    };
}

// A prompt whose pop-up menu stays open until the run has ended.
class CMenuWaitPrompt : public CScriptedPrompt
{
public:
    explicit CMenuWaitPrompt(std::function<bool()> fWait) : m_fWait(std::move(fWait)) {}
    int ChooseFromMenu(const QStringList& qEntries, const QPoint& qGlobalPosition) override
    {
        const int nChoice = CScriptedPrompt::ChooseFromMenu(qEntries, qGlobalPosition);
        m_bEnded = m_fWait();
        return nChoice;
    }
    bool m_bEnded = false;

private:
    std::function<bool()> m_fWait;
};

} // namespace

class TestRunDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<CMainWindow> m_pWindow;
    QTemporaryDir m_qDir;
    QString m_sSolver;
    CKovraSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;

    CSimulationManager* Manager() const { return CSimulationManager::Instance(); }
    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
    CKovraModule* Module() const
    {
        return dynamic_cast<CKovraModule*>(CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), 0));
    }

    bool WaitForEnd() const
    {
        QElapsedTimer qTimer;
        qTimer.start();
        while (m_pSimulation->IsRunning() && qTimer.elapsed() < 20000)
            QTest::qWait(20);
        return !m_pSimulation->IsRunning();
    }

    // Starts the stand-in solver in the simulation's folder, running for at
    // most the given seconds.
    void StartStandin(const char* szSeconds)
    {
        m_pSimulation->SetString("Run.SolverPath", m_sSolver, QString());
        qputenv("KOVRA_STANDIN_SECONDS", szSeconds);
        QVERIFY(m_pSimulation->BuildRunCommand());
        QTRY_VERIFY_WITH_TIMEOUT(m_pSimulation->IsRunning(), 10000);
    }

    // A fresh start-run dialog on the test simulation with its fields set.
    void Fill(CStartRunDialog& qDialog, const QString& sSolver, const QString& sDirectory)
    {
        qDialog.SetSimulationId(m_nSimulation);
        Child<QLineEdit>(qDialog, "m_pSolverPathE")->setText(sSolver);
        Child<QLineEdit>(qDialog, "m_pWorkingDirectoryE")->setText(sDirectory);
    }
    void PressStart(CStartRunDialog& qDialog) { Child<QPushButton>(qDialog, "m_pStartB")->click(); }

    // Sweeps through the module's own parameter list.
    void Sweep(CScriptedPrompt& qPrompt, int nParameter, const QString& sMinimum, const QString& sMaximum,
               int nValues, const QString& sBase)
    {
        qPrompt.m_qFolders << sBase;
        qPrompt.m_qDialogRunners << [=](QDialog& qDialog) {
            Child<QComboBox>(qDialog, "m_pParameterCB")->setCurrentIndex(nParameter);
            Child<QLineEdit>(qDialog, "m_pMinimumE")->setText(sMinimum);
            Child<QLineEdit>(qDialog, "m_pMaximumE")->setText(sMaximum);
            Child<QSpinBox>(qDialog, "m_pValuesE")->setValue(nValues);
            Child<QPushButton>(qDialog, "m_pCreateB_2")->click();
            return qDialog.result();
        };
        Module()->SlotSweepSimulation();
    }

    // The solver value of a case file, read back by opening it.
    QString CaseValue(const QString& sFile, const QString& sKey)
    {
        const qint64 nOpened = Module()->OpenSimulation(sFile, m_pWindow->GetActiveViewerId());
        CKovraSimulation* pOpened = CKovraModule::FindKovraSimulation(nOpened);
        if (!pOpened)
            return "unreadable";
        QString sValue;
        if (sKey == "Flow.UseISA") {
            const bool b = pOpened->GetSolver().GetBool(sKey, false);
            sValue = !b && pOpened->GetSolver().GetBool(sKey, true) ? "absent" : (b ? "true" : "false");
        } else if (sKey == "Flow.Entry") {
            const qint64 n = pOpened->GetSolver().GetInt(sKey, -77);
            sValue = n == -77 ? "absent" : QString::number(n);
        } else {
            const double d = pOpened->GetSolver().GetDouble(sKey, -77.0);
            sValue = d == -77.0 ? "absent" : QString::number(d);
        }
        Manager()->DiscardSimulation(nOpened);
        Manager()->SetActiveSimulationId(m_pWindow->GetActiveViewerId(), m_nSimulation);
        m_pWindow->SlotActiveSimulationChanged();
        return sValue;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        m_sSolver = Path("kovra");
        QVERIFY(InstallKovraStandin(m_sSolver, Path("record")));
        m_pWindow = std::make_unique<CMainWindow>();
        QVERIFY(Module());
    }

    void init()
    {
        QVERIFY(QDir().mkpath(Path("case")));
        m_pSimulation = new CKovraSimulation;
        m_nSimulation = Manager()->AddSimulation(m_pSimulation, m_pWindow->GetActiveViewerId());
        m_pSimulation->SetFileName(Path("case/simulation.orvik"));
        Manager()->SetActiveSimulationId(m_pWindow->GetActiveViewerId(), m_nSimulation);
        m_pWindow->SlotActiveSimulationChanged();
    }

    void cleanup()
    {
        if (m_pSimulation->IsRunning())
            m_pSimulation->KillRun();
        WaitForEnd();
        Manager()->DiscardSimulation(m_nSimulation);
        // The processes of the simulations discarded go by deferred deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QDir(Path("case")).removeRecursively();
        QDir(Path("sweep")).removeRecursively();
        QFile::remove(Path("record"));
        qunsetenv("KOVRA_STANDIN_SECONDS");
    }

    // The checks of Start, one row each: what is typed, what the user is
    // told, whether the dialog ends accepted, and the working-directory key.
    void startChecks_data()
    {
        QTest::addColumn<QString>("sSolver");
        QTest::addColumn<QString>("sDirectory");
        QTest::addColumn<QString>("sFileName");
        QTest::addColumn<QString>("sMessage");
        QTest::addColumn<bool>("bAccepted");
        QTest::addColumn<QString>("sStoredDirectory");
        const QString sCase = Path("case/simulation.orvik");
        QTest::newRow("empty solver") << "" << "" << sCase << "C:Invalid Solver:Please select the desired solver to run"
                                      << false << "absent";
        QTest::newRow("missing solver") << Path("nowhere/kovra") << "" << sCase
                                        << "C:Invalid Solver:Please select the desired solver to run" << false
                                        << "absent";
        QTest::newRow("folder as solver") << Path("case") << "" << sCase << "" << true << "absent";
        QTest::newRow("file folder") << m_sSolver << "" << sCase << "" << true << "absent";
        QTest::newRow("missing folder, file folder") << m_sSolver << Path("gone") << sCase << "" << true << Path("gone");
        QTest::newRow("no folder at all") << m_sSolver << Path("gone") << Path("gone/simulation.orvik")
                                          << "C:Invalid Directory:Please set the working directory" << false
                                          << "earlier";
    }
    void startChecks()
    {
        QFETCH(QString, sSolver);
        QFETCH(QString, sDirectory);
        QFETCH(QString, sFileName);
        QFETCH(QString, sMessage);
        QFETCH(bool, bAccepted);
        QFETCH(QString, sStoredDirectory);
        CScriptedPrompt qPrompt;
        m_pSimulation->SetFileName(sFileName);
        if (sStoredDirectory == "earlier")
            m_pSimulation->SetString("Run.WorkingDirectory", "earlier", QString());
        m_pSimulation->SetInt("Run.BoardCount", 4, 1);
        const int nUndo = m_pSimulation->GetUndoCount();
        CStartRunDialog qDialog;
        Fill(qDialog, sSolver, sDirectory);
        Child<QSpinBox>(qDialog, "m_pBoardCountE")->setValue(2);
        PressStart(qDialog);
        QCOMPARE(qPrompt.m_qMessages.join('\n'), sMessage);
        QCOMPARE(qDialog.result() == QDialog::Accepted, bAccepted);
        QCOMPARE(RunKey(*m_pSimulation, "Run.WorkingDirectory"), sStoredDirectory);
        // A refused start stores no other setting; none adds an undo step.
        QCOMPARE(RunKey(*m_pSimulation, "Run.BoardCount"), QString(bAccepted ? "2" : "4"));
        QCOMPARE(RunKey(*m_pSimulation, "Run.SolverPath"), bAccepted ? sSolver : QString("absent"));
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo);
    }

    // Restart data decides whether the user is asked; the answer sets the
    // continue flag, and closing the menu keeps the dialog open.
    void continueOrRestart_data()
    {
        QTest::addColumn<QString>("sRestartFile");
        QTest::addColumn<int>("nChoice");
        QTest::addColumn<bool>("bAsked");
        QTest::addColumn<bool>("bAccepted");
        QTest::addColumn<bool>("bContinue");
        QTest::newRow("no restart folder") << "" << -1 << false << true << false;
        QTest::newRow("restart folder without data") << "restart/notes.txt" << -1 << false << true << false;
        QTest::newRow("continue") << "restart/flow.load" << 0 << true << true << true;
        QTest::newRow("restart") << "restart/flow.load" << 1 << true << true << false;
        QTest::newRow("menu closed") << "restart/flow.load" << -1 << true << false << true;
    }
    void continueOrRestart()
    {
        QFETCH(QString, sRestartFile);
        QFETCH(int, nChoice);
        QFETCH(bool, bAsked);
        QFETCH(bool, bAccepted);
        QFETCH(bool, bContinue);
        if (!sRestartFile.isEmpty()) {
            QVERIFY(QDir().mkpath(Path("case/restart")));
            QFile qFile(Path("case/" + sRestartFile));
            QVERIFY(qFile.open(QIODevice::WriteOnly));
        }
        // The flag of an earlier run, which only a finished Start replaces.
        m_pSimulation->SetContinueRun(true);
        CScriptedPrompt qPrompt;
        if (nChoice >= 0)
            qPrompt.m_qMenuChoices << nChoice;
        CStartRunDialog qDialog;
        Fill(qDialog, m_sSolver, Path("case"));
        Child<QComboBox>(qDialog, "m_pCropMethodCB")->setCurrentIndex(2);
        PressStart(qDialog);
        QCOMPARE(qPrompt.m_qMessages.join('\n'),
                 bAsked ? QString("M:Continue Simulation|Restart Simulation") : QString());
        QCOMPARE(qDialog.result() == QDialog::Accepted, bAccepted);
        QCOMPARE(m_pSimulation->IsContinueRun(), bContinue);
        // The folder is stored before the question, the rest only after it.
        QCOMPARE(RunKey(*m_pSimulation, "Run.WorkingDirectory"), Path("case"));
        QCOMPARE(RunKey(*m_pSimulation, "Run.CropMethod"), QString(bAccepted ? "2" : "absent"));
    }

    // What the form shows of stored settings, and what Start stores back:
    // defaults as absent keys, clamped counts, the maximum kept when the
    // method is not "By Size", the size rows following the method.
    void storedSettings()
    {
        CScriptedPrompt qPrompt;
        m_pSimulation->SetString("Run.SolverPath", m_sSolver, QString());
        m_pSimulation->SetInt("Run.BoardCount", 5000, 1);
        m_pSimulation->SetInt("Run.CorePerBoardCount", 0, 1);
        m_pSimulation->SetInt("Run.CropMethod", 1, 0);
        m_pSimulation->SetInt("Run.CropMaximumPoints", 250000, 0);
        {
            CStartRunDialog qDialog;
            qDialog.SetSimulationId(m_nSimulation);
            qDialog.show();
            QCOMPARE(Child<QLineEdit>(qDialog, "m_pSolverPathE")->text(), m_sSolver);
            QCOMPARE(Child<QSpinBox>(qDialog, "m_pBoardCountE")->value(), 1000);
            QCOMPARE(Child<QSpinBox>(qDialog, "m_pCoresPerBoardE")->value(), 1);
            QCOMPARE(Child<QSpinBox>(qDialog, "m_pCropSizeE")->value(), 250000);
            QVERIFY(Child<QSpinBox>(qDialog, "m_pCropSizeE")->isVisible());
            QVERIFY(Child<QLineEdit>(qDialog, "m_pSimPointsE")->isVisible());
            QCOMPARE(Child<QLineEdit>(qDialog, "m_pSimPointsE")->text(), QString("0"));
            auto* pMethod = Child<QComboBox>(qDialog, "m_pCropMethodCB");
            pMethod->setCurrentIndex(2);
            QVERIFY(!Child<QSpinBox>(qDialog, "m_pCropSizeE")->isVisible());
            QVERIFY(!Child<QLineEdit>(qDialog, "m_pSimPointsE")->isVisible());
            Child<QSpinBox>(qDialog, "m_pCropSizeE")->setValue(7);
            PressStart(qDialog);
            QCOMPARE(qDialog.result(), int(QDialog::Accepted));
        }
        QCOMPARE(RunKey(*m_pSimulation, "Run.BoardCount"), QString("1000"));
        QCOMPARE(RunKey(*m_pSimulation, "Run.CorePerBoardCount"), QString("absent"));
        QCOMPARE(RunKey(*m_pSimulation, "Run.CropMethod"), QString("2"));
        QCOMPARE(RunKey(*m_pSimulation, "Run.CropMaximumPoints"), QString("250000"));

        // One board, one core, no cropping and no limit leave no keys.
        CStartRunDialog qDialog;
        qDialog.SetSimulationId(m_nSimulation);
        qDialog.show();
        QVERIFY(!Child<QSpinBox>(qDialog, "m_pCropSizeE")->isVisible());
        Child<QSpinBox>(qDialog, "m_pBoardCountE")->setValue(1);
        Child<QComboBox>(qDialog, "m_pCropMethodCB")->setCurrentIndex(1);
        QVERIFY(Child<QSpinBox>(qDialog, "m_pCropSizeE")->isVisible());
        Child<QSpinBox>(qDialog, "m_pCropSizeE")->setValue(0);
        QCOMPARE(Child<QSpinBox>(qDialog, "m_pCropSizeE")->text(), QString("Unlimited"));
        Child<QComboBox>(qDialog, "m_pCropMethodCB")->setCurrentIndex(0);
        PressStart(qDialog);
        for (const char* sz : {"Run.BoardCount", "Run.CorePerBoardCount", "Run.CropMethod", "Run.WorkingDirectory"})
            QCOMPARE(RunKey(*m_pSimulation, sz), QString("absent"));
        QCOMPARE(RunKey(*m_pSimulation, "Run.CropMaximumPoints"), QString("250000"));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    // A simulation that is gone rejects, when loading and at Start.
    void closedSimulation()
    {
        CScriptedPrompt qPrompt;
        CStartRunDialog qDialog;
        qDialog.SetSimulationId(987654);
        QCOMPARE(qDialog.result(), int(QDialog::Rejected));
        CStartRunDialog qOpen;
        Fill(qOpen, m_sSolver, QString());
        const qint64 nGone = m_nSimulation;
        m_pSimulation = new CKovraSimulation;
        m_nSimulation = Manager()->AddSimulation(m_pSimulation, m_pWindow->GetActiveViewerId());
        Manager()->DiscardSimulation(nGone);
        PressStart(qOpen);
        QCOMPARE(qOpen.result(), int(QDialog::Rejected));
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        CSweepSimulationDialog qSweep(nGone);
        qSweep.SetParameters({"Alpha"}, {"Flow.Alpha"}, {0.0}, {2}, {-1});
        Child<QLineEdit>(qSweep, "m_pMinimumE")->setText("0");
        Child<QLineEdit>(qSweep, "m_pMaximumE")->setText("1");
        qPrompt.m_qFolders << Path("sweep");
        Child<QPushButton>(qSweep, "m_pCreateB_2")->click();
        QVERIFY(qSweep.result() != QDialog::Accepted);
        QVERIFY(!QFileInfo::exists(Path("sweep/case1")));
    }

    // Alpha 0 to 10 in three values: case1..case3, each reopened; the
    // simulation's settings, file, saved state and undo steps are unchanged.
    void sweepAlpha()
    {
        CScriptedPrompt qPrompt;
        QVERIFY(QDir().mkpath(Path("sweep")));
        m_pSimulation->GetSolver().SetDouble("Flow.Alpha", 2.5, 0.0);
        m_pSimulation->SetSavedState(QByteArray("saved"));
        const QByteArray qState = m_pSimulation->Serialize();
        const int nUndo = m_pSimulation->GetUndoCount();
        for (int nRound = 0; nRound < 2; ++nRound) // the second overwrites the first
            Sweep(qPrompt, 1, "0", "10", 3, Path("sweep"));
        QCOMPARE(qPrompt.m_qMessages.filter(QRegularExpression("^[CW]:")), QStringList());
        QCOMPARE(m_pSimulation->Serialize(), qState);
        QCOMPARE(m_pSimulation->GetFileName(), Path("case/simulation.orvik"));
        QCOMPARE(m_pSimulation->GetSavedState(), QByteArray("saved"));
        QCOMPARE(m_pSimulation->GetUndoCount(), nUndo);
        QCOMPARE(QDir(Path("sweep")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList({"case1", "case2", "case3"}));
        const QStringList qValues{"absent", "5", "10"};
        for (int i = 0; i < 3; ++i) {
            const QString sCase = Path(QString("sweep/case%1").arg(i + 1));
            QCOMPARE(QDir(sCase).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                     QStringList({"backup", "input_file", "restart", "simulation.orvik"}));
            QCOMPARE(CaseValue(sCase + "/simulation.orvik", "Flow.Alpha"), qValues[i]);
        }
    }

    // A Mach sweep enters by Mach number, a height sweep turns the standard
    // atmosphere on; both go back afterwards.
    void sweepModes()
    {
        CScriptedPrompt qPrompt;
        QVERIFY(QDir().mkpath(Path("sweep")));
        m_pSimulation->GetSolver().SetInt("Flow.Entry", 2, 0);
        Sweep(qPrompt, 0, "0.5", "0.9", 2, Path("sweep"));
        for (const char* sz : {"sweep/case1/simulation.orvik", "sweep/case2/simulation.orvik"})
            QCOMPARE(CaseValue(Path(sz), "Flow.Entry"), QString("absent")); // 0 is the default
        QCOMPARE(CaseValue(Path("sweep/case2/simulation.orvik"), "Flow.Mach"), QString("0.9"));
        QCOMPARE(m_pSimulation->GetSolver().GetInt("Flow.Entry", 0), qint64(2));

        Sweep(qPrompt, 3, "0", "1000", 2, Path("sweep"));
        QCOMPARE(CaseValue(Path("sweep/case1/simulation.orvik"), "Flow.UseISA"), QString("true"));
        QCOMPARE(CaseValue(Path("sweep/case2/simulation.orvik"), "Flow.Height"), QString("1000"));
        QCOMPARE(m_pSimulation->GetSolver().GetBool("Flow.UseISA", false), false);
    }

    // Refused input writes nothing and keeps the dialog open; a folder that
    // cannot be made is reported per case; a stored run folder takes every
    // case's run files.
    void sweepRefusals_data()
    {
        QTest::addColumn<QString>("sMinimum");
        QTest::addColumn<QString>("sMaximum");
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("empty minimum") << "" << "1" << "C:Invalid Value:Invalid minimum value";
        QTest::newRow("nan minimum") << "nan" << "1" << "C:Invalid Value:Invalid minimum value";
        QTest::newRow("inf maximum") << "0" << "inf" << "C:Invalid Value:Invalid maximum value";
        QTest::newRow("text maximum") << "0" << "ten" << "C:Invalid Value:Invalid maximum value";
        QTest::newRow("equal") << "1" << "1" << "C:Invalid Range:Please enter a valid range";
        QTest::newRow("reversed") << "2" << "1" << "C:Invalid Range:Please enter a valid range";
        QTest::newRow("folder cancelled") << "0" << "1" << "D:Select Base Directory:";
    }
    void sweepRefusals()
    {
        QFETCH(QString, sMinimum);
        QFETCH(QString, sMaximum);
        QFETCH(QString, sMessage);
        CScriptedPrompt qPrompt;
        CSweepSimulationDialog qDialog(m_nSimulation);
        qDialog.SetParameters({"Alpha"}, {"Flow.Alpha"}, {0.0}, {2}, {-1});
        Child<QLineEdit>(qDialog, "m_pMinimumE")->setText(sMinimum);
        Child<QLineEdit>(qDialog, "m_pMaximumE")->setText(sMaximum);
        Child<QPushButton>(qDialog, "m_pCreateB_2")->click();
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY2(qPrompt.m_qMessages[0].startsWith(sMessage), qPrompt.m_qMessages[0].toUtf8());
        QVERIFY(qDialog.result() != QDialog::Accepted);
        QCOMPARE(Child<QLineEdit>(qDialog, "m_pMinimumE")->text(), sMinimum);
        QCOMPARE(Child<QLineEdit>(qDialog, "m_pMaximumE")->text(), sMaximum);
    }

    void sweepFolders()
    {
        CScriptedPrompt qPrompt;
        const QByteArray qState = m_pSimulation->Serialize();
        // A base folder inside a file: no case folder can be made.
        QFile qBlocker(Path("case/blocker"));
        QVERIFY(qBlocker.open(QIODevice::WriteOnly));
        qBlocker.close();
        Sweep(qPrompt, 2, "0", "1", 2, Path("case/blocker"));
        QCOMPARE(qPrompt.m_qMessages.filter("W:").size(), 2);
        QVERIFY(qPrompt.m_qMessages.filter("W:")[1].startsWith("W:Create Directory:Failed to create directory "));
        QCOMPARE(m_pSimulation->Serialize(), qState);

        // A stored run folder that exists takes every case's run files.
        QVERIFY(QDir().mkpath(Path("case/run")));
        m_pSimulation->SetString("Run.WorkingDirectory", Path("case/run"), QString());
        QVERIFY(QDir().mkpath(Path("sweep")));
        Sweep(qPrompt, 2, "0", "1", 2, Path("sweep"));
        QCOMPARE(QDir(Path("sweep/case2")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"simulation.orvik"}));
        QCOMPARE(QDir(Path("case/run")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList({"backup", "input_file", "restart"}));
    }

    // The module's start command end to end: refused for a simulation
    // never saved; after the dialog the stand-in solver runs in the run
    // folder, loading the restart data only when the user continues.
    void startCommand()
    {
        CScriptedPrompt qPrompt;
        m_pSimulation->SetFileName(QString());
        Module()->SlotStartRun();
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList({"C:Simulation Not Saved:Please save the simulation before starting a run"}));
        QVERIFY(!m_pSimulation->IsRunning());

        m_pSimulation->SetFileName(Path("case/simulation.orvik"));
        m_pSimulation->SetString("Run.SolverPath", m_sSolver, QString());
        QVERIFY(QDir().mkpath(Path("case/restart")));
        QFile qLoad(Path("case/restart/a.load"));
        QVERIFY(qLoad.open(QIODevice::WriteOnly));
        qLoad.close();
        qPrompt.m_qMessages.clear();
        qPrompt.m_qMenuChoices << 0;
        qPrompt.m_qDialogRunners << PressButton("m_pStartB");
        Module()->SlotStartRun();
        QVERIFY(WaitForEnd());
        QTRY_VERIFY_WITH_TIMEOUT(ReadLines(Path("record")).size() == 9, 10000);
        QCOMPARE(ReadLines(Path("record")), QStringList({QFileInfo(Path("case")).canonicalFilePath(), "-f",
                                                         "input_file", "-sim", "load", "./restart/", "-parallel",
                                                         "1", "1"}));

        // Cancel starts nothing.
        QFile::remove(Path("record"));
        qPrompt.m_qDialogRunners << PressButton("m_pCancelB");
        Module()->SlotStartRun();
        QTest::qWait(200);
        QVERIFY(!QFile::exists(Path("record")));
    }

    // While the stand-in solver runs: a second start shows nothing; each
    // instruction set from the dialog replaces the one before in
    // "kovra.ins" of the run folder; "Stop Run (save restart)" writes "stop"
    // alone, and the solver ends after saving its restart data.
    void instructAndStop()
    {
        CScriptedPrompt qPrompt;
        Module()->SlotInstructRun(QStringList{"cfl 2"});
        Module()->SlotInstructRun();
        QVERIFY(!QFile::exists(Path("case/kovra.ins")));
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        StartStandin("30");
        Module()->SlotStartRun();
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        qPrompt.m_qDialogRunners << Instructions({{"m_pCFLCB", "m_pCFLE", "2"}, {"m_pIterationsCB", "", ""}});
        Module()->SlotInstructRun();
        QCOMPARE(ReadBytes(Path("case/kovra.ins")), QByteArray("cfl 2\niters 1\n"));
        qPrompt.m_qDialogRunners << Instructions({{"m_pTimeStepCB", "m_pTimeStepE", "0.01"}, {"m_pP3DCB", "", ""}});
        Module()->SlotInstructRun();
        QCOMPARE(ReadBytes(Path("case/kovra.ins")), QByteArray("dt 0.01\np3d\n"));
        // A cancelled dialog and a closed menu change nothing.
        qPrompt.m_qDialogRunners << PressButton("m_pCancelB");
        Module()->SlotInstructRun();
        Module()->SlotStopRun();
        QCOMPARE(ReadBytes(Path("case/kovra.ins")), QByteArray("dt 0.01\np3d\n"));
        QVERIFY(m_pSimulation->IsRunning());

        qPrompt.m_qMenuChoices << 1;
        Module()->SlotStopRun();
        QCOMPARE(ReadBytes(Path("case/kovra.ins")), QByteArray("stop\n"));
        QVERIFY(WaitForEnd());
        QVERIFY(QFile::exists(Path("case/restart/standin.restart")));
        QTRY_VERIFY_WITH_TIMEOUT(Manager()->GetProcessOutput(m_nSimulation).contains("kovra stand-in stopped"), 5000);
        QCOMPARE(qPrompt.m_qMessages.filter("M:"),
                 QStringList({"M:Kill Run (without saving data)|Stop Run (save restart)",
                             "M:Kill Run (without saving data)|Stop Run (save restart)"}));
        QCOMPARE(qPrompt.m_qMessages.filter(QRegularExpression("^[CWI]:")), QStringList());
    }

    // Killing ends a run without restart data.
    void killRun()
    {
        CScriptedPrompt qPrompt;
        StartStandin("30");
        qPrompt.m_qMenuChoices << 0;
        Module()->SlotStopRun();
        QVERIFY(WaitForEnd());
        QVERIFY(!QFile::exists(Path("case/kovra.ins")));
        QVERIFY(!QFile::exists(Path("case/restart/standin.restart")));
    }

    // The run ends on its own while the stop menu is open: neither choice
    // does anything afterwards.
    void runEndsWhileTheMenuIsOpen_data()
    {
        QTest::addColumn<int>("nChoice");
        QTest::newRow("kill") << 0;
        QTest::newRow("stop") << 1;
    }
    void runEndsWhileTheMenuIsOpen()
    {
        QFETCH(int, nChoice);
        CMenuWaitPrompt qPrompt([this] { return WaitForEnd(); });
        qPrompt.m_qMenuChoices << nChoice;
        StartStandin("1");
        Module()->SlotStopRun();
        QVERIFY(qPrompt.m_bEnded);
        QVERIFY(!QFile::exists(Path("case/kovra.ins")));
        QCOMPARE(qPrompt.m_qMessages, QStringList{"M:Kill Run (without saving data)|Stop Run (save restart)"});
        QVERIFY(!m_pSimulation->IsRunning());
    }

    // An instruction file that cannot be written is reported with its path.
    void instructionFileNotWritable()
    {
        CScriptedPrompt qPrompt;
        QVERIFY(QDir().mkpath(Path("case/kovra.ins")));
        StartStandin("30");
        const QString sFile = m_pSimulation->GetProcess()->GetWorkingDirectory() + "/kovra.ins";
        Module()->SlotInstructRun(QStringList{"cfl 3"});
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"C:Error:Failed to open instruction file for writing (" + sFile + ")"});
        QVERIFY(QFileInfo(Path("case/kovra.ins")).isDir());
        QVERIFY(m_pSimulation->IsRunning());
    }

    // The sweep dialog is handed the four flow parameters in their order;
    // a Beta sweep leaves the atmosphere switch and the entry as they are.
    void sweepParameters()
    {
        CScriptedPrompt qPrompt;
        QStringList qOffered;
        qPrompt.m_qDialogRunners << [&qOffered](QDialog& qDialog) {
            QComboBox* pBox = Child<QComboBox>(qDialog, "m_pParameterCB");
            for (int n = 0; pBox && n < pBox->count(); ++n)
                qOffered << pBox->itemText(n);
            Child<QPushButton>(qDialog, "m_pCancelB_2")->click();
            return qDialog.result();
        };
        Module()->SlotSweepSimulation();
        QCOMPARE(qOffered, QStringList({"Mach", "Alpha", "Beta", "Height"}));

        QVERIFY(QDir().mkpath(Path("sweep")));
        m_pSimulation->GetSolver().SetInt("Flow.Entry", 2, 0);
        m_pSimulation->GetSolver().SetBool("Flow.UseISA", true, false);
        Sweep(qPrompt, 2, "1", "3", 2, Path("sweep"));
        QCOMPARE(CaseValue(Path("sweep/case2/simulation.orvik"), "Flow.Beta"), QString("3"));
        QCOMPARE(CaseValue(Path("sweep/case2/simulation.orvik"), "Flow.Entry"), QString("2"));
        QCOMPARE(CaseValue(Path("sweep/case2/simulation.orvik"), "Flow.UseISA"), QString("true"));
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestRunDialogs>(argc, argv);
}
#include "tst_rundialogs.moc"
