// Opening, importing and exiting in the main window as a user does: at the
// default debug level nothing reaches standard error, and the tracing of the
// grid registrations shows once "Data.DebugLevel" is raised; on exit each
// question names its simulation, also when two simulations share a name.
#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "support/actionsweep.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"

#include <QAction>
#include <QDir>
#include <QMutex>
#include <QtTest>

#include <memory>

namespace {

QMutex s_qLinesMutex;
QStringList s_qLines;

// Every line Qt would write to standard error. The offscreen platform's own
// notes on what it cannot do are the test platform's, not the program's.
void CollectLine(QtMsgType, const QMessageLogContext&, const QString& sText)
{
    if (sText.startsWith(QLatin1String("This plugin does not support")))
        return;
    QMutexLocker qLock(&s_qLinesMutex);
    s_qLines << sText;
}

QStringList TakeLines()
{
    QMutexLocker qLock(&s_qLinesMutex);
    const QStringList q = s_qLines;
    s_qLines.clear();
    return q;
}

bool SaveAs(ActionSweep::CSweepWindow& qSweep, const QString& sFile)
{
    if (!QDir().mkpath(QFileInfo(sFile).path()))
        return false;
    QAction* pSaveAs = qSweep.Command("File > Save As...");
    if (!pSaveAs)
        return false;
    qSweep.Prompt().m_qFiles << sFile;
    pSaveAs->trigger();
    return QFileInfo::exists(sFile);
}

// A new Kovra simulation with both blocks of the PLOT3D sample as zones,
// saved as sFile.
bool NewSavedKovra(ActionSweep::CSweepWindow& qSweep, const QString& sFile)
{
    return ActionSweep::NewKovraWithSample(qSweep) && SaveAs(qSweep, sFile);
}

bool Open(ActionSweep::CSweepWindow& qSweep, const QString& sFile)
{
    QAction* pOpen = qSweep.Command("File > Open...");
    if (!pOpen)
        return false;
    const int nBefore = CSimulationManager::Instance()->GetSimulationIds().size();
    qSweep.Prompt().m_qFiles << sFile;
    pOpen->trigger();
    return CSimulationManager::Instance()->GetSimulationIds().size() == nBefore + 1;
}

} // namespace

class TestOpenImportExit : public QObject
{
    Q_OBJECT

    // One main window for the test: the modules' window parts belong to
    // one window in a process.
    std::unique_ptr<ActionSweep::CSweepWindow> m_pSweep;

private slots:
    void initTestCase()
    {
        m_pSweep = std::make_unique<ActionSweep::CSweepWindow>();
        QVERIFY(m_pSweep->Shown());
    }
    void cleanupTestCase() { m_pSweep.reset(); }
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        CPreferences::Instance().SetInt("Data.DebugLevel", 0, 0);
    }

    // Two simulations of the same name, from files of the same name in two
    // folders, both changed since: on exit the unsaved-data question and the
    // display-file question of each name its file. Cancelling the last
    // question keeps the window open.
    void exitQuestionsNameTheirSimulation()
    {
        ActionSweep::CSweepWindow& qSweep = *m_pSweep;
        CMainWindow& qWindow = qSweep.Window();
        CScriptedPrompt& qPrompt = qSweep.Prompt();
        const QString sFirst = qSweep.Folder() + "/first/wing.orvik";
        const QString sSecond = qSweep.Folder() + "/second/wing.orvik";
        QVERIFY(NewSavedKovra(qSweep, sFirst));
        const qint64 nMoved = qWindow.GetActiveSimulationId();
        QVERIFY(SaveAs(qSweep, sSecond));
        QVERIFY(Open(qSweep, sFirst));
        const qint64 nOpened = qWindow.GetActiveSimulationId();
        CSimulationManager* pManager = CSimulationManager::Instance();
        QCOMPARE(pManager->GetSimulationIds(), QVector<qint64>({nMoved, nOpened}));
        QCOMPARE(pManager->GetSimulation(nMoved)->GetName(), pManager->GetSimulation(nOpened)->GetName());
        for (qint64 nId : {nMoved, nOpened}) {
            qSweep.Activate(nId);
            ActionSweep::Select(qWindow, 0, 0);
            QAction* pBody = qSweep.Command("Create > Body");
            QVERIFY(pBody);
            pBody->trigger();
        }

        qPrompt.m_qMessages.clear();
        qPrompt.m_bAnswerYes = true;
        qPrompt.m_qChoices = {1};
        QAction* pExit = qSweep.Command("File > Exit");
        QVERIFY(pExit);
        pExit->trigger();
        QCoreApplication::processEvents();
        const QString sName = pManager->GetSimulation(nMoved)->GetName();
        QStringList qExpected;
        for (const QString& sFile : {sSecond, sFirst})
            qExpected << QString("Q:Close Simulation:Simulation '%1' (%2) data is not saved. Continue?")
                             .arg(sName, QDir::toNativeSeparators(sFile));
        for (const QString& sFile : {sSecond, sFirst})
            qExpected << QString("B:Close Simulation:Would you like to save '%1' (%2) display file with a different "
                                 "name?:Save As...|Close")
                             .arg(sName, QDir::toNativeSeparators(sFile));
        QCOMPARE(qPrompt.m_qMessages, qExpected);
        QVERIFY(qWindow.isVisible());
        qPrompt.m_bAnswerYes = false;
        qPrompt.m_qMessages.clear();
    }

    // Each step of the user's round, at the default level and at level 2:
    // the PLOT3D import into a Kovra simulation, its save, its opening
    // again, the CGNS import into a Tirsa simulation.
    void standardErrorFollowsTheDebugLevel_data()
    {
        QTest::addColumn<int>("nLevel");
        QTest::newRow("default level") << 0;
        QTest::newRow("level raised") << 2;
    }
    void standardErrorFollowsTheDebugLevel()
    {
        QFETCH(int, nLevel);
        ActionSweep::CSweepWindow& qSweep = *m_pSweep;
        CPreferences::Instance().SetInt("Data.DebugLevel", nLevel, 0);
        const QString sFolder = qSweep.Folder() + QString("/level%1").arg(nLevel);
        CScriptedPrompt& qPrompt = qSweep.Prompt();
        TakeLines();
        qInstallMessageHandler(CollectLine);

        QVERIFY2(NewSavedKovra(qSweep, sFolder + "/case/wing.orvik"), qPrintable(qPrompt.m_qMessages.join('\n')));
        const QStringList qImport = TakeLines();
        QVERIFY2(Open(qSweep, sFolder + "/case/wing.orvik"), qPrintable(qPrompt.m_qMessages.join('\n')));
        const QStringList qOpen = TakeLines();
        QVERIFY2(ActionSweep::NewUnstructuredWithCgns(qSweep, "Tirsa", sFolder + "/unstructured/grid.cgns") != -1,
                 qPrintable(qPrompt.m_qMessages.join('\n')));
        const QStringList qCgns = TakeLines();
        qInstallMessageHandler(nullptr);
        QCOMPARE(qPrompt.m_qMessages.filter(QRegularExpression("^[WC]:")), QStringList());

        if (nLevel == 0) {
            QCOMPARE(qImport, QStringList());
            QCOMPARE(qOpen, QStringList());
            QCOMPARE(qCgns, QStringList());
        } else {
            // One registration line per block, the sample's two and the CGNS zone.
            QCOMPARE(qImport.filter("CItemGrid::addGrid: innerId").size(), 2);
            QCOMPARE(qOpen.filter("CItemGrid::addGrid: innerId").size(), 2);
            QCOMPARE(qCgns.filter("CItemGrid::addGrid: innerId").size(), 1);
        }
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestOpenImportExit>(argc, argv);
}
#include "tst_openimportexit.moc"
