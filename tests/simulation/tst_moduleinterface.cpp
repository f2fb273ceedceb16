// The module interface's common base and the module registry: bit indexes,
// look-ups by id and name, tool bars that follow their actions, hiding the
// GUI and batch mode's refusal of an unknown module.
#include "mainwindow/widgetmanager.h"
#include "simulation/moduleinterface.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QTemporaryFile>
#include <QToolBar>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {

// Exercises CModuleInterface through a stub module whose overrides count calls or return fixed
// values, so what the tests see comes from the base class. The registry test fills the shared
// module list itself, looks modules up, runs batch mode through the list and must empty it again,
// because the list outlives the test. The other tests keep their modules out of that list. They
// check single values or the widgets a module creates, including actions that die with their
// window before the module does.
class CTestModule : public QObject, public CModuleInterface
{
public:
    CTestModule(int nId, const QString& sName) : CModuleInterface(nId, sName) {}
    ~CTestModule() override { ++s_nDeleted; }
    void Initialise() override { ++m_nInitialised; }
    void UpdateGui(qint64) override {}
    void UpdateActionStates(qint64, qint64) override {}
    void FillContextMenu(QMenu*, qint64) override {}
    QVector<QAction*> GetToggleActions() const override { return {}; }
    QVector<QAction*> GetSimulationActions(qint64) override { return {}; }
    QVector<qint64> GetCreatableItemTypes(qint64) const override { return {}; }
    QString GetItemTypeText(qint64) const override { return QString(); }
    QString GetItemTypeName(qint64) const override { return QString(); }
    QIcon GetItemTypeIcon(qint64) const override { return QIcon(); }
    qint64 GetToggleMask(qint64) const override { return 0; }
    // Adding nArgc shows both that this override ran and how many arguments reached it.
    int RunBatchMode(QApplication*, int nArgc, char**) override { return 40 + nArgc; }

    using CModuleInterface::CreateAction;
    using CModuleInterface::CreateMenu;
    using CModuleInterface::CreateToolBar;

    int m_nInitialised = 0;
    // Static, so that the count can still be read when the modules themselves are gone.
    static int s_nDeleted;
};
int CTestModule::s_nDeleted = 0;

} // namespace

class TestModuleInterface : public QObject
{
    Q_OBJECT
private slots:
    void bitIndex_data()
    {
        QTest::addColumn<qint64>("nValue");
        QTest::addColumn<qint64>("nIndex");
        QTest::newRow("1") << qint64(1) << qint64(0);
        QTest::newRow("4") << qint64(4) << qint64(2);
        QTest::newRow("2^40") << (qint64(1) << 40) << qint64(40);
        QTest::newRow("2^62") << (qint64(1) << 62) << qint64(62);
        // From here on the values are not a single positive bit: 0 has none set, and 6 is 4 + 2.
        QTest::newRow("0") << qint64(0) << qint64(-1);
        QTest::newRow("-8") << qint64(-8) << qint64(-1);
        QTest::newRow("6") << qint64(6) << qint64(-1);
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << qint64(-1);
        // Just the top bit is set here, but the value is negative and must give -1, so 62 is the
        // highest index.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << qint64(-1);
    }
    void bitIndex()
    {
        QFETCH(qint64, nValue);
        QFETCH(qint64, nIndex);
        CTestModule qModule(0, "Kovra");
        QCOMPARE(qModule.BitIndex(nValue), nIndex);
    }

    void registryFindsModulesByIdAndName()
    {
        QVector<IModuleInterface*>& qList = CModuleInterface::GetModuleList();
        QVERIFY(qList.isEmpty());
        // The bitIndex rows have already destroyed modules, so the count restarts for the final
        // check on 4.
        CTestModule::s_nDeleted = 0;
        auto* pKovra = new CTestModule(0, "Kovra");
        auto* pPlot3d = new CTestModule(1, "PLOT3D");
        auto* pTirsa = new CTestModule(2, "Tirsa");
        auto* pGrusk = new CTestModule(3, "Grusk");
        qList << pKovra << pPlot3d << pTirsa << pGrusk;
        CModuleInterface::RegisterModules(qList); // a filled registry stays
        QCOMPARE(qList.size(), 4);
        CModuleInterface::InitialiseModules(qList);
        QCOMPARE(pGrusk->m_nInitialised, 1);

        QCOMPARE(CModuleInterface::FindModuleById(qList, 3), pGrusk);
        QVERIFY(!CModuleInterface::FindModuleById(qList, 4));
        QVERIFY(!CModuleInterface::FindModuleById(qList, 5));
        QCOMPARE(CModuleInterface::FindModuleByName(qList, "Kovra"), pKovra);
        QVERIFY(!CModuleInterface::FindModuleByName(qList, "kovra"));
        QVERIFY(!pKovra->GetActiveSimulation());
        QCOMPARE(pKovra->GetActiveViewerId(), qint64(-1));

        // Batch mode hands the arguments to the named module.
        char szProgram[] = "orvik", szTirsa[] = "Tirsa", szOther[] = "Nimbus", szArgument[] = "x";
        char* pArgs[] = {szProgram, szTirsa, szArgument};
        // The second argument names the module. Tirsa receives the full count of 3 and answers 40
        // + 3 = 43.
        QCOMPARE(CModuleInterface::RunBatch(nullptr, 3, pArgs), 43);
        // InitialiseModules made this 1; the batch run initialises the module once more.
        QCOMPARE(pTirsa->m_nInitialised, 2);

        // ... and refuses a name that no module has, on standard error.
        QTemporaryFile qErr;
        QVERIFY(qErr.open());
        // Text still buffered has to leave before the descriptor is redirected, or it would end up
        // in the temporary file.
        std::fflush(stderr);
        // The duplicate keeps the real standard error reachable, so that the redirection can be
        // undone.
        const int nSaved = dup(fileno(stderr));
        dup2(qErr.handle(), fileno(stderr));
        char* pUnknown[] = {szProgram, szOther};
        const int nResult = CModuleInterface::RunBatch(nullptr, 2, pUnknown);
        // Flushed while the redirection is in force; later the message would go to the real
        // standard error and the file would lack it.
        std::fflush(stderr);
        dup2(nSaved, fileno(stderr));
        ::close(nSaved);
        QCOMPARE(nResult, 1);
        // The redirected descriptor shares its file position with qErr, so reading has to go back
        // over what was written.
        qErr.seek(0);
        QCOMPARE(qErr.readAll(), QByteArray("Failed to locate the given module\n"));

        // qDeleteAll leaves the dead pointers in the list, hence the clear that follows.
        qDeleteAll(qList);
        qList.clear();
        QCOMPARE(CTestModule::s_nDeleted, 4);
    }

    void toolBarsFollowTheirActionsAndHide()
    {
        QMainWindow qWindow;
        CTestModule qModule(2, "Tirsa");
        QToolBar* pToolBar = qModule.CreateToolBar("Run Toolbar", 4, "Run");
        qWindow.addToolBar(pToolBar);
        qWindow.show();
        // A child widget counts as visible just while its window is shown, so the checks below
        // need the window up.
        QVERIFY(QTest::qWaitForWindowExposed(&qWindow));
        QCOMPARE(pToolBar->objectName(), QString("RunToolbar"));
        QCOMPARE(pToolBar->windowTitle(), QString("Run Toolbar"));
        // value(0) gives null on an empty list, which the next check reports instead of crashing.
        QAction* pShow = qModule.GetExtraActions().value(0);
        QVERIFY(pShow && pShow->isCheckable() && pShow->isChecked());
        QCOMPARE(pShow->toolTip(), QString("Run"));
        QCOMPARE(qModule.GetToolBarAreas(), QVector<int>{4});

        // The link works both ways: hiding the bar unchecks the action, and toggling the action
        // shows or hides the bar.
        pToolBar->hide();
        QVERIFY(!pShow->isChecked());
        pShow->setChecked(true);
        QVERIFY(pToolBar->isVisible());
        pShow->setChecked(false);
        QVERIFY(!pToolBar->isVisible());
        // The bar is shown again so that HideGui has something to hide.
        pShow->setChecked(true);

        QAction* pAction = qModule.CreateAction(QString(), "Start", QString());
        QCOMPARE(pAction->toolTip(), QString("Start"));
        QCOMPARE(qModule.CreateAction(QString(), "Stop", "Stop the run")->toolTip(), QString("Stop the run"));
        QMenu* pMenu = qModule.CreateMenu("Tirsa");
        QCOMPARE(qModule.GetMenus(), QVector<QMenu*>{pMenu});

        qModule.HideGui();
        QVERIFY(!pToolBar->isVisible());
        QVERIFY(!pShow->isVisible());
        QVERIFY(!pAction->isVisible());
        QVERIFY(!pMenu->menuAction()->isVisible());
        // The module's menus and tool bars belong to whoever placed them.
        delete pMenu;
    }

    void actionsDeletedByTheirWindowAreNotTouchedAgain()
    {
        auto* pWindow = new QMainWindow;
        // Actions created from now on get the window registered under 1 as their parent, and so
        // are deleted with it.
        CWidgetManager::Instance()->RegisterWidget(1, pWindow);
        auto* pModule = new CTestModule(0, "Kovra");
        QAction* pAction = pModule->CreateAction(QString(), "Start", QString());
        QCOMPARE(pAction->parent(), pWindow);
        // A QPointer turns null when its object dies, which lets the last check see the deletion.
        QPointer<QAction> pSurvivor = pModule->CreateAction(QString(), "Stop", QString());
        // Without a parent this action outlives the window, and the module is left to delete it.
        pSurvivor->setParent(nullptr);
        delete pWindow; // takes "Start" with it
        // Clears the entry, which would otherwise keep pointing at the deleted window.
        CWidgetManager::Instance()->RegisterWidget(1, nullptr);
        delete pModule;
        // No event loop runs here, so deletions put off with deleteLater have to be delivered by
        // hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(pSurvivor.isNull());
    }
};

QTEST_MAIN(TestModuleInterface)
#include "tst_moduleinterface.moc"
