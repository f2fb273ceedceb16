// The simulation file commands of the main window: new, open, save and save
// as through the modules, the recent-files list, the simulation tabs and
// every way of closing a simulation.
#include "core/preferences.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/tabwidget.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testmodule.h"
#include "support/testsimulation.h"

#include <QCloseEvent>
#include <QFile>
#include <QMenu>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

class CWarningSimulation : public CTestSimulation
{
public:
    QString GetCloseWarning() override { return m_sWarning; }
    bool SaveDisplayFile(qint64 nViewId) override
    {
        return !m_bWritesDisplayFile || !CDisplayStateFile::WriteAutomaticFile(this, nViewId).isEmpty();
    }
    QString m_sWarning;
    bool m_bWritesDisplayFile = false;
};

// Creates, opens and saves test simulations; a save writes the module name
// as the file's first value, or fails when told to.
class CFileModule : public CTestModule
{
public:
    using CTestModule::CTestModule;

    qint64 CreateSimulation() override
    {
        auto* pSimulation = new CWarningSimulation;
        pSimulation->SetModuleId(GetId());
        pSimulation->SetName(QString("%1 %2").arg(GetName()).arg(++m_nCreated));
        return CSimulationManager::Instance()->AddSimulation(pSimulation, 1);
    }
    bool IsEditableSimulation(qint64) const override { return true; }
    bool CanSaveSimulation(qint64) const override { return true; }
    bool SaveSimulation(const QString& sPath, qint64 nSimulationId) override
    {
        m_qSaved << sPath;
        if (m_bSaveFails)
            return false;
        QFile qFile(sPath);
        if (!qFile.open(QIODevice::WriteOnly))
            return false;
        QDataStream qStream(&qFile);
        qStream << GetName();
        CSimulationManager::Instance()->GetSimulation(nSimulationId)->SetFileName(sPath);
        return true;
    }

    int m_nCreated = 0;
    bool m_bSaveFails = false;
    QStringList m_qSaved;
};

QString WriteFile(const QString& sPath, const QByteArray& qBytes)
{
    QFile qFile(sPath);
    qFile.open(QIODevice::WriteOnly);
    qFile.write(qBytes);
    return sPath;
}

QByteArray ModuleFile(const QString& sModule)
{
    QByteArray q;
    QDataStream s(&q, QIODevice::WriteOnly);
    s << sModule << 1.0;
    return q;
}

QStringList RecentFiles()
{
    return CPreferences::Instance().GetStringList("IO.RecentFiles", QStringList());
}

} // namespace

class TestSimulationCommands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        auto& qModules = CModuleInterface::GetModuleList();
        m_pKovra = new CFileModule(0, "Kovra", true, false);
        m_pPlot3D = new CFileModule(1, "PLOT3D", false, true);
        m_pGrusk = new CFileModule(3, "Grusk", true, false);
        m_pKovra->m_bOpens = m_pGrusk->m_bOpens = true;
        qModules << m_pGrusk << m_pKovra << m_pPlot3D;
    }

    void init()
    {
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        CPreferences::Instance() = CPreferences();
        CPreferences::Instance().Save("Tamrel", "Orvik");
        m_pKovra->m_bSaveFails = m_pGrusk->m_bSaveFails = false;
        m_pKovra->m_qOpened.clear();
    }

    void cleanup()
    {
        CSimulationManager::Instance()->RemoveViewer(1);
    }

    void recentFilesKeepTenNewestFirstAcrossRestarts()
    {
        CScriptedPrompt qPrompt;
        QTemporaryDir qDir;
        QStringList qPaths;
        for (int i = 0; i < 11; ++i)
            qPaths << WriteFile(qDir.filePath(QString("case%1.orvik").arg(i)), ModuleFile("Kovra"));
        {
            CMainWindow qWindow;
            for (const QString& s : qPaths)
                qWindow.SlotOpenSimulation(s);
            qWindow.SlotOpenSimulation(qPaths[5]); // again: moves to the top, once
        }
        QStringList qExpected{qPaths[5], qPaths[10], qPaths[9], qPaths[8], qPaths[7],
                              qPaths[6], qPaths[4], qPaths[3], qPaths[2], qPaths[1]};
        // A fresh start reads the list back from the settings store.
        CPreferences::Instance() = CPreferences();
        CPreferences::Instance().Restore("Tamrel", "Orvik");
        QCOMPARE(RecentFiles(), qExpected);
        CMainWindow qWindow;
        QMenu* pRecent = qWindow.GetAction("Clear Menu")->associatedWidgets().value(0)
                             ? qobject_cast<QMenu*>(qWindow.GetAction("Clear Menu")->associatedWidgets().value(0))
                             : nullptr;
        QVERIFY(pRecent);
        QCOMPARE(pRecent->actions()[0]->text(), qPaths[5]);
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    void openRefusesWhatItCannotUse()
    {
        CScriptedPrompt qPrompt;
        QTemporaryDir qDir;
        CMainWindow qWindow;
        // Empty, foreign, a claimed name length far beyond the file, an odd
        // length: no module and nothing recorded; one message each names
        // the file and says why.
        QByteArray qHuge;
        {
            QDataStream s(&qHuge, QIODevice::WriteOnly);
            s << quint32(0x7FFFFFF0) << quint16(0x4B);
        }
        const QString sBad = qDir.filePath("bad.orvik");
        const QString sNoName = "C:Open Simulation:" + sBad +
                                " is not a readable simulation file: it does not begin with the name of a module.";
        const QStringList qExpected{"C:Open Simulation:" + sBad + " is not a simulation file: the file is empty.",
                                    sNoName, sNoName, sNoName};
        for (const QByteArray& q : {QByteArray(), QByteArray("PNG\r\n\x1a\n"), qHuge, QByteArray("\0\0\0\3abc", 7)})
            qWindow.SlotOpenSimulation(WriteFile(sBad, q));
        QVERIFY(m_pKovra->m_qOpened.isEmpty());
        QCOMPARE(qPrompt.m_qMessages, qExpected);
        qPrompt.m_qMessages.clear();
        QVERIFY(RecentFiles().isEmpty());
        QCOMPARE(qWindow.GetActiveSimulationId(), qint64(-1));
        // A module that declines: nothing recorded either.
        m_pKovra->m_bOpenFails = true;
        qWindow.SlotOpenSimulation(WriteFile(qDir.filePath("wing.orvik"), ModuleFile("Kovra")));
        m_pKovra->m_bOpenFails = false;
        QVERIFY(RecentFiles().isEmpty());
        // The Open dialog cancelled.
        qWindow.SlotOpenSimulation();
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY(qPrompt.m_qMessages[0].startsWith("O:Open Simulation:"));
    }

    void newSimulationsBecomeTabs()
    {
        CMainWindow qWindow;
        auto* pTabs = qWindow.findChild<CTabWidget*>("m_pSimulationTabList");
        QList<QAction*> qNew = qWindow.GetNewButton()->actions();
        QCOMPARE(qNew.size(), 2); // Kovra, Grusk in id order
        qNew[1]->trigger();
        qNew[0]->trigger();
        const qint64 nGrusk = CSimulationManager::Instance()->GetSimulationIdsInViewer(1).value(0);
        const qint64 nKovra = qWindow.GetActiveSimulationId();
        QVERIFY(nKovra != nGrusk && nKovra != -1);
        QCOMPARE(pTabs->count(), 2);
        QCOMPARE(pTabs->tabText(0), QString("Grusk 1"));
        QCOMPARE(pTabs->tabText(1), QString("Kovra 1"));
        QCOMPARE(pTabs->tabToolTip(0), QString("Grusk 1")); // the name when no tool tip is set
        QCOMPARE(pTabs->currentIndex(), 1);
        QVERIFY(pTabs->tabsClosable());
        QCOMPARE(pTabs->m_pTabBar->m_qSimulationIds, (QVector<qint64>{nGrusk, nKovra}));
        QVERIFY(qWindow.GetAction("Save")->isEnabled());

        // Choosing a tab activates its simulation.
        pTabs->setCurrentIndex(0);
        QCOMPARE(qWindow.GetActiveSimulationId(), nGrusk);
        // Renaming retitles the tab.
        CSimulationManager::Instance()->GetSimulation(nGrusk)->SetName("Wing");
        QCOMPARE(pTabs->tabText(0), QString("Wing"));
    }

    // A simulation discarded while its panel is the current tab (a module
    // that gives up on a case, the sweep putting the window back): the
    // panel's tab goes, the tab Qt makes current becomes the active
    // simulation, and the last one leaves the empty tab.
    void discardingTheCurrentTabsSimulation()
    {
        CMainWindow qWindow;
        auto* pTabs = qWindow.findChild<CTabWidget*>("m_pSimulationTabList");
        QAction* pNew = qWindow.GetNewButton()->actions()[0];
        for (int i = 0; i < 3; ++i)
            pNew->trigger();
        CSimulationManager* pManager = CSimulationManager::Instance();
        const QVector<qint64> qIds = pManager->GetSimulationIdsInViewer(1);
        QCOMPARE(qIds.size(), 3);
        QCOMPARE(qWindow.GetActiveSimulationId(), qIds[2]);
        QCOMPARE(pTabs->currentIndex(), 2);

        pManager->DiscardSimulation(qIds[2]);
        QCoreApplication::processEvents();
        QCOMPARE(pTabs->m_pTabBar->m_qSimulationIds, (QVector<qint64>{qIds[0], qIds[1]}));
        QCOMPARE(pTabs->count(), 2);
        QCOMPARE(qWindow.GetActiveSimulationId(), qIds[1]);
        QCOMPARE(pTabs->tabText(pTabs->currentIndex()), pManager->GetSimulation(qIds[1])->GetName());

        // The first tab current, discarded: the other one takes over.
        pTabs->setCurrentIndex(0);
        QCOMPARE(qWindow.GetActiveSimulationId(), qIds[0]);
        pManager->DiscardSimulation(qIds[0]);
        QCoreApplication::processEvents();
        QCOMPARE(pTabs->m_pTabBar->m_qSimulationIds, QVector<qint64>{qIds[1]});
        QCOMPARE(qWindow.GetActiveSimulationId(), qIds[1]);

        pManager->DiscardSimulation(qIds[1]);
        QCoreApplication::processEvents();
        QCOMPARE(qWindow.GetActiveSimulationId(), qint64(-1));
        QCOMPARE(pTabs->count(), 1);
        QCOMPARE(pTabs->tabText(0), QString("No Simulation"));
        QVERIFY(!pTabs->tabsClosable());
    }

    void saveAndSaveAs()
    {
        CScriptedPrompt qPrompt;
        QTemporaryDir qDir;
        CMainWindow qWindow;
        qWindow.GetNewButton()->actions()[0]->trigger();
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(qWindow.GetActiveSimulationId());

        // Save asks when there is no file yet; the suffix test is case-sensitive.
        qPrompt.m_qFiles = QStringList{qDir.filePath("wing.ORVIK")};
        qWindow.SlotSaveSimulation();
        const QString sSaved = qDir.filePath("wing.ORVIK.orvik");
        QCOMPARE(m_pKovra->m_qSaved.last(), sSaved);
        QCOMPARE(RecentFiles(), QStringList{sSaved});
        // Then it saves to that file without asking.
        qPrompt.m_qMessages.clear();
        qWindow.SlotSaveSimulation();
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        // A stored name without the suffix gets it.
        pSimulation->SetFileName(qDir.filePath("tail"));
        qWindow.SlotSaveSimulation();
        QCOMPARE(m_pKovra->m_qSaved.last(), qDir.filePath("tail.orvik"));

        // Save As always asks; cancelling saves nothing.
        const int nSaves = m_pKovra->m_qSaved.size();
        qWindow.SlotSaveAsSimulation();
        QCOMPARE(m_pKovra->m_qSaved.size(), nSaves);
        // A failed save is not recorded as done.
        m_pKovra->m_bSaveFails = true;
        qPrompt.m_qFiles = QStringList{qDir.filePath("other.orvik")};
        qWindow.SlotSaveAsSimulation();
        QCOMPARE(m_pKovra->m_qSaved.last(), qDir.filePath("other.orvik"));
        QVERIFY(!RecentFiles().contains(qDir.filePath("other.orvik")));

        // The saved file opens again through its module.
        qWindow.SlotOpenSimulation(sSaved);
        QCOMPARE(m_pKovra->m_qOpened, QStringList{sSaved});
    }

    void closingATab()
    {
        CScriptedPrompt qPrompt;
        QTemporaryDir qDir;
        CMainWindow qWindow;
        auto* pTabs = qWindow.findChild<CTabWidget*>("m_pSimulationTabList");
        QAction* pNew = qWindow.GetNewButton()->actions()[0];
        pNew->trigger();
        pNew->trigger();
        CSimulationManager* pManager = CSimulationManager::Instance();
        const qint64 nFirst = pManager->GetSimulationIdsInViewer(1).value(0);
        const qint64 nSecond = pManager->GetSimulationIdsInViewer(1).value(1);
        auto* pFirst = static_cast<CWarningSimulation*>(pManager->GetSimulation(nFirst));

        // The simulation's own warning comes first; No keeps it.
        pFirst->m_sWarning = "Simulation 'Kovra 1' data is not saved. Continue?";
        emit pTabs->tabCloseRequested(0);
        QCOMPARE(qPrompt.m_qMessages, QStringList{"Q:Close Simulation:" + pFirst->m_sWarning});
        QVERIFY(pManager->GetSimulation(nFirst));
        // Yes, then Cancel at the display-file question: still open.
        qPrompt.m_bAnswerYes = true;
        emit pTabs->tabCloseRequested(0);
        QVERIFY(qPrompt.m_qMessages.last().startsWith(
            QString("B:Close Simulation:Would you like to save '%1' display file with a different name?")
                .arg(pFirst->GetName())));
        QVERIFY(pManager->GetSimulation(nFirst));
        // "Save As..." with a cancelled file dialog: still open.
        qPrompt.m_qChoices = {0};
        emit pTabs->tabCloseRequested(0);
        QVERIFY(pManager->GetSimulation(nFirst));
        // A save on close that fails keeps it too.
        pFirst->SetSaveOnClose(true);
        pFirst->SetFileName(qDir.filePath("kept.orvik"));
        m_pKovra->m_bSaveFails = true;
        qPrompt.m_qChoices = {1};
        emit pTabs->tabCloseRequested(0);
        QVERIFY(pManager->GetSimulation(nFirst));
        m_pKovra->m_bSaveFails = false;

        // "Save As..." copies the display file the simulation wrote as it
        // closed, not another file of its folder.
        pFirst->SetString("Directory", qDir.path(), QString());
        pFirst->m_bWritesDisplayFile = true;
        WriteFile(qDir.filePath("run.disp"), "display");
        qPrompt.m_qChoices = {0};
        qPrompt.m_qFiles = QStringList{qDir.filePath("chosen.disp")};
        emit pTabs->tabCloseRequested(0);
        QVERIFY(!pManager->GetSimulation(nFirst));
        QFile qChosen(qDir.filePath("chosen.disp"));
        QVERIFY(qChosen.open(QIODevice::ReadOnly));
        QVERIFY(qChosen.readAll().contains("\"viewportDisp\""));
        // The file was written once on this close (after the failed try),
        // not again when the simulation left the view.
        QCOMPARE(m_pKovra->m_qSaved.count(qDir.filePath("kept.orvik")), 2);
        QCOMPARE(pTabs->count(), 1);
        QCOMPARE(qWindow.GetActiveSimulationId(), nSecond);

        // Closing the last tab leaves no active simulation and the empty tab.
        qPrompt.m_qChoices = {1};
        emit pTabs->tabCloseRequested(0);
        QCOMPARE(qWindow.GetActiveSimulationId(), qint64(-1));
        QCOMPARE(pTabs->count(), 1);
        QCOMPARE(pTabs->tabText(0), QString("No Simulation"));
        QVERIFY(!pTabs->tabsClosable());
    }

    void closingTheWindowAsksFirst()
    {
        CScriptedPrompt qPrompt;
        QTemporaryDir qDir;
        CMainWindow qWindow;
        qWindow.show();
        qWindow.GetNewButton()->actions()[0]->trigger();
        auto* pSimulation = static_cast<CWarningSimulation*>(
            CSimulationManager::Instance()->GetSimulation(qWindow.GetActiveSimulationId()));
        pSimulation->m_sWarning = "Closing simulation 'Kovra 1' will terminate its run. Continue?";
        QVERIFY(!qWindow.close());
        QVERIFY(qWindow.isVisible());
        QVERIFY(!QSettings(QSettings::UserScope, "Tamrel", "Orvik").contains("mainwindowgeometry"));

        // Past the questions, a failed save on close still keeps the window.
        qPrompt.m_bAnswerYes = true;
        qPrompt.m_qChoices = {1, 1};
        pSimulation->SetSaveOnClose(true);
        pSimulation->SetFileName(qDir.filePath("case.orvik"));
        m_pKovra->m_bSaveFails = true;
        QVERIFY(!qWindow.close());
        m_pKovra->m_bSaveFails = false;
        QVERIFY(qWindow.close());
        QVERIFY(QFile::exists(qDir.filePath("case.orvik")));
        QVERIFY(QSettings(QSettings::UserScope, "Tamrel", "Orvik").contains("mainwindowgeometry"));
    }

private:
    QTemporaryDir m_qConfig;
    CFileModule* m_pKovra = nullptr;
    CFileModule* m_pPlot3D = nullptr;
    CFileModule* m_pGrusk = nullptr;
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestSimulationCommands>(argc, argv);
}
#include "tst_simulationcommands.moc"
