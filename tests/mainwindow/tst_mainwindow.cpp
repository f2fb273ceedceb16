// The main window frame: its form on a first start, the actions, menus and
// tool buttons, tool-bar toggles, the context menu, the window state kept in
// the settings store, themes and the relay between docks.
#include "core/preferences.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/tabwidget.h"
#include "mainwindow/terminaldockwidget.h"
#include "mainwindow/widgetmanager.h"
#include "postprocessing/timedock.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "analysis/analysiswindow.h"
#include "analysis/analyzeitempropertydock.h"
#include "analysis/analyzeitemviewer.h"
#include "support/shownmenutext.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"
#include "support/testanalysis.h"
#include "support/testmodule.h"
#include "support/testsimulation.h"

#include <QActionGroup>
#include <QFile>
#include <QMenuBar>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

// Matches the raw action text, not the shown form that Texts() gives, and skips entries without a
// submenu. The first match wins; with no match the result is null, so a title has to match exactly
// before a caller can use the result.
QMenu* SubMenu(const QList<QAction*>& qActions, const QString& sTitle)
{
    for (QAction* p : qActions)
        if (p->menu() && p->text() == sTitle)
            return p->menu();
    return nullptr;
}

// Entries of a menu bar are actions carrying menus, just like submenu entries, so the same lookup
// serves both levels.
QMenu* TopMenu(QMainWindow* pWindow, const QString& sTitle)
{
    return SubMenu(pWindow->menuBar()->actions(), sTitle);
}

// Entry texts as the menu shows them, "-" for a separator.
QStringList Texts(const QMenu* pMenu)
{
    // actions() also returns entries that are currently invisible, so the list describes what the
    // menu holds rather than what a user sees at that moment.
    QStringList q;
    for (QAction* p : pMenu->actions())
        q << (p->isSeparator() ? QString("-") : ShownMenuText(p->text()));
    return q;
}

// Counts the item-dock slot calls a dock receives.
class CCountingDock : public CDockWidget, public ISelectableChangeFollower
{
    Q_OBJECT
public:
    // The answer of IsItemDock() is fixed per instance, so two docks of this one class can differ
    // in nothing but that flag. A difference in their counts then comes from how the window treats
    // item docks.
    CCountingDock(bool bItemDock, QWidget* pParent) : CDockWidget(pParent), m_bItemDock(bItemDock) {}
    bool IsItemDock() const override { return m_bItemDock; }
    bool m_bItemDock;
    int m_nDeleted = 0;
    int m_nChanged = 0;
public slots:
    // The argument is ignored in both slots because docksRelayAndFollowSelectables() sends null;
    // dereferencing it here would crash the test.
    void SlotSelectableDeleted(ISelectable*) { ++m_nDeleted; }
    void SlotSelectableChanged(ISelectable*) override { ++m_nChanged; }
};

// Opens a new QSettings on each call under the same two names that the tests pass to
// CPreferences::Save(). Changes made through the temporary are written at the latest when it is
// destroyed, at the end of the calling statement.
QSettings Store()
{
    return QSettings(QSettings::UserScope, "Tamrel", "Orvik");
}

} // namespace

// Qt Test runs the private slots in order of declaration: initTestCase() once, init() before each
// test and each data row. A function ending in _data fills the table for the test of the same
// name. Windows are built per test, but the module list, the preferences and the simulation
// manager are shared by the whole process, so tests put back what they change there.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // An invalid temporary directory has no usable path, so stop before pointing the
        // configuration at it.
        QVERIFY(m_qConfig.isValid());
        // On Unix-like systems QSettings keeps user-scope files below XDG_CONFIG_HOME. This has to
        // happen before init() runs, since init() clears the store and would otherwise wipe the
        // real one of whoever runs the tests.
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        // Modules in an order other than their ids; PLOT3D only analyses.
        auto& qModules = CModuleInterface::GetModuleList();
        // The list ends up with ids 3, 0, 1. The two flags decide which button lists a module:
        // Kovra (true, false) appears under New, PLOT3D (false, true) under Analyze and Grusk
        // (true, true) under both, as newAndAnalyzeButtonsListModulesInIdOrder() checks.
        m_pGrusk = new CTestModule(3, "Grusk", true, true);
        m_pKovra = new CTestModule(0, "Kovra", true, false);
        qModules << m_pGrusk << m_pKovra << new CTestModule(1, "PLOT3D", false, true);
    }

    // Gives each test and each data row a first start. The singleton is reset to defaults before
    // it is saved; otherwise a theme or a recent file left in memory by an earlier test would go
    // straight back into the emptied store.
    void init()
    {
        Store().clear();
        CPreferences::Instance() = CPreferences();
        CPreferences::Instance().Save("Tamrel", "Orvik");
    }

    void firstStartShowsTheEmptyFrame()
    {
        CMainWindow qWindow;
        qWindow.ShowRestored();
        // With nothing stored there is no rectangle to restore, so this is the built-in starting
        // size.
        QCOMPARE(qWindow.size(), QSize(1093, 659));
        QVERIFY(!qWindow.isMaximized());
        QCOMPARE(qWindow.windowTitle(), QString("Orvik 2026.1.0-37"));
        // The window makes itself known to the widget manager under number 1; the analysis window
        // takes number 2.
        QCOMPARE(CWidgetManager::Instance()->GetWidget(1), &qWindow);
        QCOMPARE(qWindow.iconSize(), QSize(24, 24));

        auto* pItems = qWindow.findChild<QDockWidget*>("m_pSimulationItemPanel");
        QVERIFY(pItems && pItems->isVisible());
        QCOMPARE(qWindow.dockWidgetArea(pItems), Qt::LeftDockWidgetArea);
        auto* pTabs = qWindow.findChild<CTabWidget*>("m_pSimulationTabList");
        QVERIFY(pTabs);
        // With no simulation loaded, one placeholder tab stands in for the list, and it must not
        // offer a close button.
        QCOMPARE(pTabs->count(), 1);
        QCOMPARE(pTabs->tabText(0), QString("No Simulation"));
        QVERIFY(!pTabs->tabsClosable());
        QVERIFY(qWindow.findChild<QWidget*>("m_pEmptyItemPanel"));
        QVERIFY(!qWindow.findChild<QWidget*>("m_pEmptyItemPanel")->isEnabled());
        // QMainWindow::statusBar() creates a bar when none is set. Comparing it with the named
        // child proves that the form's own bar is installed, not a spare one.
        QVERIFY(qWindow.statusBar() == qWindow.findChild<QStatusBar*>("m_pStatusBar"));

        // Every dock starts hidden; the terminal is the one at the bottom.
        CTerminalDockWidget* pTerminal = qWindow.GetTerminalDock();
        QVERIFY(qWindow.GetDockWidgets().contains(pTerminal));
        for (CDockWidget* pDock : qWindow.GetDockWidgets()) {
            QVERIFY(pDock->isHidden());
            // Comparing two booleans tests both directions at once: the terminal must be at the
            // bottom, and any other dock must not be.
            QCOMPARE(qWindow.dockWidgetArea(pDock) == Qt::BottomDockWidgetArea, pDock == pTerminal);
        }
        QVERIFY(pTerminal->isHidden());
        QCOMPARE(qWindow.dockWidgetArea(pTerminal), Qt::BottomDockWidgetArea);
        // QMainWindow::saveState() and restoreState() recognise docks by object name, so renaming
        // this one would detach it from a layout saved under the old name.
        QCOMPARE(pTerminal->objectName(), QString("CTerminalDockWidget"));
        auto* pTime = qWindow.findChild<CTimeDock*>();
        QVERIFY(pTime && pTime->isHidden());
        QVERIFY(qWindow.GetDockWidgets().contains(pTime));
        QCOMPARE(qWindow.dockWidgetArea(pTime), Qt::RightDockWidgetArea);
    }

    // The window is never shown here: menus and their entries must be complete once the
    // constructor returns.
    void menusInOrder()
    {
        CMainWindow qWindow;
        QStringList qBar;
        for (QAction* p : qWindow.menuBar()->actions())
            qBar << p->text();
        QCOMPARE(qBar, QStringList({"File", "Edit", "View", "Selection", "Display", "Help"}));

        QCOMPARE(Texts(TopMenu(&qWindow, "File")),
                 QStringList({"New Simulation...", "Save", "Save As...", "Open...", "Recent Files", "Analyze...", "-",
                              "Import", "Export", "-", "Preferences...", "-", "Exit"}));
        QCOMPARE(Texts(TopMenu(&qWindow, "Edit")), QStringList({"Undo", "Redo", "Duplicate", "Delete", "-", "Transform"}));
        QCOMPARE(Texts(TopMenu(&qWindow, "View")),
                 QStringList({"Zoom", "Align", "-", "Toolbars", "-", "Terminal Output...", "Default View"}));
        QCOMPARE(Texts(TopMenu(&qWindow, "Help")), QStringList({"What is new", "About"}));
        QMenu* pDisplay = TopMenu(&qWindow, "Display");
        // Pins the first twelve entries and the last one. What lies between them may change
        // without failing this test.
        QCOMPARE(Texts(pDisplay).mid(0, 12),
                 QStringList({"Show", "Hide", "-", "Outline", "Wireframe", "Shaded", "Shaded & Wireframe", "Contour",
                              "Nodes", "Vector", "-", "Grid On Nodes"}));
        QCOMPARE(Texts(pDisplay).last(), QString("Display Extension"));

        QMenu* pFile = TopMenu(&qWindow, "File");
        QMenu* pRecent = SubMenu(pFile->actions(), "Recent Files");
        // Ten slots for file names plus two fixed entries. The slots exist from the start and stay
        // invisible until a file fills them; openSimulationFile() sees slot 0 appear after one
        // successful open while slot 1 stays hidden.
        QCOMPARE(pRecent->actions().size(), 12);
        for (int i = 0; i < 10; ++i)
            QVERIFY(!pRecent->actions()[i]->isVisible());
        QVERIFY(!pRecent->isEnabled());
        QCOMPARE(Texts(SubMenu(SubMenu(pFile->actions(), "Export")->actions(), "Restart")),
                 QStringList({"Simulation", "Complete"}));
        QCOMPARE(Texts(SubMenu(pFile->actions(), "Import")),
                 QStringList({"Restart"}));
        // The action exists and can be found by name even though it is not offered to the user.
        QVERIFY(!qWindow.GetAction("Mirror...")->isVisible());
    }

    void shortcuts_data()
    {
        // The name is the key given to GetAction(), which need not be the text on screen:
        // "Camera.Save.3" is such a key.
        QTest::addColumn<QString>("sName");
        QTest::addColumn<QStringList>("qKeys");
        QTest::newRow("redo has two") << "Redo" << QStringList({"Ctrl+Y", "Ctrl+Shift+Z"});
        QTest::newRow("undo") << "Undo" << QStringList({"Ctrl+Z"});
        QTest::newRow("zoom in") << "Zoom In" << QStringList({"Ctrl++"});
        QTest::newRow("exit") << "Exit" << QStringList({"Ctrl+Q"});
        QTest::newRow("screenshot") << "Screenshot" << QStringList({"Ctrl+P"});
        QTest::newRow("reset view") << "Reset View" << QStringList({"Alt+R"});
        QTest::newRow("save camera 3") << "Camera.Save.3" << QStringList({"Ctrl+3"});
        QTest::newRow("load camera 4") << "Camera.Load.4" << QStringList({"Alt+4"});
        // An empty list is a real expectation: the row fails if the action ever gains a shortcut.
        QTest::newRow("display has none") << "Shaded" << QStringList();
    }

    void shortcuts()
    {
        QFETCH(QString, sName);
        QFETCH(QStringList, qKeys);
        CMainWindow qWindow;
        QAction* pAction = qWindow.GetAction(sName);
        QVERIFY(pAction);
        QStringList qHave;
        // toString() yields the portable form by default, so the expected strings hold on any
        // platform and in any language. The lists are compared in order, which for Redo makes
        // Ctrl+Y the first, and thereby primary, shortcut.
        for (const QKeySequence& q : pAction->shortcuts())
            qHave << q.toString();
        QCOMPARE(qHave, qKeys);
    }

    void initialStates()
    {
        CMainWindow qWindow;
        // All four cameras can be saved at once, but none can be loaded yet, as nothing has been
        // saved.
        for (int i = 1; i <= 4; ++i) {
            QVERIFY(qWindow.GetAction(QString("Camera.Save.%1").arg(i))->isEnabled());
            QVERIFY(!qWindow.GetAction(QString("Camera.Load.%1").arg(i))->isEnabled());
        }
        for (const char* sz : {"Zoom Box", "Apply to children", "Analyze Window", "Toggle Masks", "Unify",
                               "Mirror About X-Axis"}) {
            // The name is passed as the failure message, since the line alone would not tell which
            // action of the loop failed.
            QVERIFY2(qWindow.GetAction(sz)->isCheckable(), sz);
            QVERIFY2(!qWindow.GetAction(sz)->isChecked(), sz);
        }
        // The demotion choices exclude each other.
        QAction* pNone = qWindow.GetAction("Demotion.None");
        QAction* pWire = qWindow.GetAction("Demotion.Wireframe");
        QVERIFY(pNone->isChecked());
        // Triggering one choice has to uncheck the other without any further call, which is what
        // an exclusive group does.
        pWire->trigger();
        QVERIFY(pWire->isChecked());
        QVERIFY(!pNone->isChecked());
        // The key carries a prefix but the visible text does not. The prefix keeps this action
        // apart from the display action that is also called Wireframe.
        QCOMPARE(pWire->text(), QString("Wireframe"));
    }

    void newAndAnalyzeButtonsListModulesInIdOrder()
    {
        CMainWindow qWindow;
        QStringList qNew, qAnalyze;
        for (QAction* p : qWindow.GetNewButton()->actions())
            qNew << p->text();
        for (QAction* p : qWindow.GetAnalyzeButton()->actions())
            qAnalyze << p->text();
        // From the registered order 3, 0, 1 the New list becomes 0, 3 and the Analyze list 1, 3.
        // Without sorting, Grusk would come first in both.
        QCOMPARE(qNew, QStringList({"Kovra", "Grusk"}));
        QCOMPARE(qAnalyze, QStringList({"PLOT3D", "Grusk"}));
        // InstantPopup opens the list on a plain click, so the button needs no default action.
        QCOMPARE(qWindow.GetNewButton()->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(qWindow.GetNewButton()->text(), QString("New Simulation..."));
        // The File submenus hold the very same actions.
        QMenu* pFile = TopMenu(&qWindow, "File");
        // These lists hold pointers, so equality means shared QAction objects, not merely equal
        // texts. Enabling or renaming one changes the button and the menu together.
        QCOMPARE(SubMenu(pFile->actions(), "New Simulation...")->actions(), qWindow.GetNewButton()->actions());
        QCOMPARE(SubMenu(pFile->actions(), "Analyze...")->actions(), qWindow.GetAnalyzeButton()->actions());
    }

    void toolbarToggleFollowsTheToolBar()
    {
        CMainWindow qWindow;
        qWindow.show();
        QToolBar* pBar = qWindow.CreateToolBar("Mask Toolbar", Qt::TopToolBarArea, "Mask");
        // The object name is the title without its space.
        QCOMPARE(pBar->objectName(), QString("MaskToolbar"));
        QCOMPARE(qWindow.toolBarArea(pBar), Qt::TopToolBarArea);
        QMenu* pToolbars = SubMenu(TopMenu(&qWindow, "View")->actions(), "Toolbars");
        QCOMPARE(pToolbars->actions().size(), 9); // the window's eight, then this one
        // A new bar's toggle is appended, so the last entry belongs to the bar just created.
        QAction* pToggle = pToolbars->actions().last();
        QVERIFY(pToggle->isChecked());
        // The link is tested both ways: the entry hides the bar, then showing and hiding the bar
        // directly moves the check mark.
        pToggle->trigger();
        QVERIFY(pBar->isHidden());
        pBar->show();
        QVERIFY(pToggle->isChecked());
        pBar->hide();
        QVERIFY(!pToggle->isChecked());
    }

    void contextMenu()
    {
        CMainWindow qWindow;
        // Opens the context menu and returns its entry texts. SlotPopupMenu() has to block while
        // the menu is open, so a timer started beforehand looks for the menu from inside the
        // nested event loop, reads it and closes it, which lets the call return. If no menu is
        // caught in that time, the result is an empty list.
        auto fEntries = [&] {
            QStringList q;
            QTimer qPoll;
            QObject::connect(&qPoll, &QTimer::timeout, [&q, &qPoll] {
                for (QWidget* pTop : QApplication::topLevelWidgets()) {
                    auto* pMenu = qobject_cast<QMenu*>(pTop);
                    // Requiring no parent keeps menus that belong to the window or another object
                    // from being mistaken for the popup.
                    if (pMenu && pMenu->isVisible() && !pMenu->parent()) {
                        q = Texts(pMenu);
                        qPoll.stop();
                        pMenu->close();
                        return;
                    }
                }
            });
            qPoll.start(10);
            qWindow.SlotPopupMenu();
            return q;
        };
        const QStringList qOwn{"Display", "-", "Align", "-", "Transform", "-", "Show / Hide Legend"};
        QCOMPARE(fEntries(), qOwn);

        // A simulation whose module adds an entry gets it first.
        m_pKovra->m_sContextEntry = "Kovra entry";
        CSimulationManager* pManager = CSimulationManager::Instance();
        // Viewer 1 is this window: after activation in viewer 1 the window itself reports the id
        // as active.
        const qint64 nId = pManager->AddSimulation(new CTestSimulation, 1);
        pManager->SetActiveSimulationId(1, nId);
        QCOMPARE(qWindow.GetActiveSimulationId(), nId);
        // The module's entry brings its own separator, and the window's usual entries follow
        // unchanged.
        QCOMPARE(fEntries(), QStringList({"Kovra entry", "-"}) + qOwn);
        // Cleared while the simulation is still active, so the next check shows that a module
        // without an entry leaves no stray separator behind. It also resets the module shared with
        // the other tests.
        m_pKovra->m_sContextEntry.clear();
        QCOMPARE(fEntries(), qOwn);
        // The manager outlives the window, so a simulation left here would still be present in the
        // following tests.
        pManager->RemoveSimulationFromViewer(nId, 1);
    }

    void toolButtonTakesTheLastChoice()
    {
        CMainWindow qWindow;
        QToolButton qButton;
        // QToolButton::setDefaultAction() overwrites the button's tips with those of the action.
        // Setting distinct tips first lets the test see that the slot preserves them.
        qButton.setToolTip("Display type");
        qButton.setStatusTip("Choose a display type");
        QAction* pShaded = qWindow.GetAction("Shaded");
        QAction* pOutline = qWindow.GetAction("Outline");
        qButton.addAction(pOutline);
        qButton.addAction(pShaded);
        connect(&qButton, &QToolButton::triggered, &qWindow, &CMainWindow::SlotToolButtonClicked);
        // Stands for picking Shaded from the button's menu.
        emit qButton.triggered(pShaded);
        QCOMPARE(qButton.defaultAction(), pShaded);
        // QIcon has no equality operator; equal cache keys mean the same icon content.
        QCOMPARE(qButton.icon().cacheKey(), pShaded->icon().cacheKey());
        QCOMPARE(qButton.toolTip(), QString("Display type"));
        QCOMPARE(qButton.statusTip(), QString("Choose a display type"));
        // A click repeats it.
        QSignalSpy qSpy(pShaded, &QAction::triggered);
        qButton.click();
        QCOMPARE(qSpy.count(), 1);
    }

    // Each block destroys its window before the next is built, so whatever the next one restores
    // must have come through the settings store.
    void windowStateRoundTrip()
    {
        {
            CMainWindow qWindow;
            qWindow.ShowRestored();
            qWindow.setGeometry(50, 60, 800, 500);
            qWindow.GetTerminalDock()->show();
            // Leaves through the Exit action rather than close(), which shows that this way out
            // saves the state too.
            qWindow.GetAction("Exit")->trigger();
            QVERIFY(!qWindow.isVisible());
        }
        // Just the size is compared, because a window manager may shift the position.
        QCOMPARE(Store().value("mainwindowwindowedrect").toRect().size(), QSize(800, 500));
        QVERIFY(!Store().value("mainwindowgeometry").toByteArray().isEmpty());
        {
            CMainWindow qWindow;
            qWindow.ShowRestored();
            QCOMPARE(qWindow.size(), QSize(800, 500));
            // The terminal keeps the visibility it was closed with.
            QVERIFY(qWindow.GetTerminalDock()->isVisible());
            // Closing maximised must not store the screen-sized rectangle. The stored size stays
            // 800 x 500, and the third window opens maximised yet returns to that size on
            // showNormal().
            qWindow.showMaximized();
            qWindow.close();
        }
        // Closed maximised: the normal rectangle is kept.
        QCOMPARE(Store().value("mainwindowwindowedrect").toRect().size(), QSize(800, 500));
        {
            CMainWindow qWindow;
            qWindow.ShowRestored();
            QVERIFY(qWindow.isMaximized());
            qWindow.showNormal();
            QCOMPARE(qWindow.size(), QSize(800, 500));
        }
    }

    void themes_data()
    {
        QTest::addColumn<int>("nTheme");
        QTest::addColumn<QString>("sResource");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("dark") << 1 << QString(":/qss/dark.qss");
        QTest::newRow("combinear") << 2 << QString(":/qss/combinear.qss");
        QTest::newRow("medize") << 3 << QString(":/qss/medize.qss");
    }

    // The theme is saved before the window is built, so the constructor has to pick it up without
    // a call to ApplyTheme().
    void themes()
    {
        QFETCH(int, nTheme);
        QFETCH(QString, sResource);
        CPreferences::Instance().SetInt("GUI.Theme", nTheme, 0);
        CPreferences::Instance().Save("Tamrel", "Orvik");
        CMainWindow qWindow;
        QString sExpected;
        // The row without a resource skips the file, so the expected sheet stays empty.
        if (!sResource.isEmpty()) {
            QFile qFile(sResource);
            QVERIFY(qFile.open(QIODevice::ReadOnly));
            sExpected = QString::fromUtf8(qFile.readAll());
            QVERIFY(!sExpected.isEmpty());
        }
        QCOMPARE(qWindow.styleSheet(), sExpected);
        // styleSheet() returns a widget's own sheet, not one inherited from a parent, so the
        // terminal and the analysis window must each have been given it.
        QCOMPARE(qWindow.GetTerminalDock()->styleSheet(), sExpected);
        QCOMPARE(qWindow.GetAnalysisWindow()->styleSheet(), sExpected);

        // A theme outside the list leaves the sheet in place.
        CPreferences::Instance().SetInt("GUI.Theme", 9, 0);
        // The value 9 lies outside the listed 0 to 3. The sheet must stay as it was, neither
        // cleared nor replaced.
        qWindow.ApplyTheme();
        QCOMPARE(qWindow.styleSheet(), sExpected);
    }

    void docksRelayAndFollowSelectables()
    {
        // Held by pointer so that the window can be destroyed in mid-test, before the last update
        // is sent.
        auto pWindow = std::make_unique<CMainWindow>();
        CMainWindow& qWindow = *pWindow;
        qWindow.show();
        // Taken before registering, so the check does not depend on how many docks the window
        // brings along.
        const int nBuiltIn = qWindow.GetDockWidgets().size();
        auto* pItemDock = new CCountingDock(true, &qWindow);
        auto* pPlainDock = new CCountingDock(false, &qWindow);
        qWindow.RegisterDockWidget(pItemDock);
        // Registered twice on purpose. The total still grows by two for the two docks, and the
        // later counts of 1 instead of 2 show that the signals were not connected a second time.
        qWindow.RegisterDockWidget(pItemDock);
        qWindow.RegisterDockWidget(pPlainDock);
        QCOMPARE(qWindow.GetDockWidgets().size(), nBuiltIn + 2);
        // Registering is what hides a dock and places it on the right; the test does neither
        // itself.
        QVERIFY(pItemDock->isHidden());
        QCOMPARE(qWindow.dockWidgetArea(pItemDock), Qt::RightDockWidgetArea);

        emit CSelectableManager::Instance()->SignalSelectableDeletedAlone(nullptr);
        QCOMPARE(pItemDock->m_nDeleted, 1);
        QCOMPARE(pPlainDock->m_nDeleted, 0);
        // Changes reach an item dock with a change slot of its own, once.
        CSelectableManager::Instance()->UpdateSelectable(nullptr);
        QCOMPARE(pItemDock->m_nChanged, 1);
        QCOMPARE(pPlainDock->m_nChanged, 0);

        // One item dock at a time; the terminal stays.
        pItemDock->show();
        pPlainDock->show();
        qWindow.GetTerminalDock()->show();
        // The argument names the dock to spare. The plain dock is closed although it is no item
        // dock, while the terminal is exempt.
        emit pItemDock->SignalCloseExcept(pItemDock);
        QVERIFY(pItemDock->isVisible());
        QVERIFY(pPlainDock->isHidden());
        QVERIFY(qWindow.GetTerminalDock()->isVisible());
        // A window gone hears of no more changes.
        pWindow.reset();
        CSelectableManager::Instance()->UpdateSelectable(nullptr);
    }

    void terminalRunShowsTheActiveSimulation()
    {
        CMainWindow qWindow;
        qWindow.show();
        CTerminalDockWidget* pTerminal = qWindow.GetTerminalDock();
        // With no simulation active, the action leaves the terminal hidden.
        qWindow.GetAction("Terminal Output...")->trigger();
        QVERIFY(pTerminal->isHidden());

        CSimulationManager* pManager = CSimulationManager::Instance();
        const qint64 nId = pManager->AddSimulation(new CTestSimulation, 1);
        pManager->SetActiveSimulationId(1, nId);
        // The request goes through the widget manager, yet it must reach this window's terminal,
        // show it and bind it to the active simulation.
        CWidgetManager::Instance()->TerminalRun();
        QVERIFY(pTerminal->isVisible());
        QCOMPARE(pTerminal->GetSimulationId(), nId);
        pManager->RemoveSimulationFromViewer(nId, 1);
    }

    void openSimulationFile()
    {
        CScriptedPrompt qPrompt;
        CMainWindow qWindow;
        QTemporaryDir qDir;
        // Writes the start of a simulation file as QDataStream lays it out: a four-byte big-endian
        // length, the name in UTF-16, then a double. "Kovra" gives length 10, ten bytes of text
        // and eight for the number, 22 bytes in all. The file is closed, and so flushed, when the
        // lambda returns.
        auto fWrite = [&](const QString& sName, const QString& sModule) {
            const QString sPath = qDir.filePath(sName);
            QFile qFile(sPath);
            qFile.open(QIODevice::WriteOnly);
            QDataStream qStream(&qFile);
            qStream << sModule << 1.0;
            return sPath;
        };
        // PLOT3D is left unable to open files, which makes it the case of a module that exists but
        // is refused.
        m_pKovra->m_bOpens = true;
        m_pGrusk->m_bOpens = true;
        const QString sKovra = fWrite("wing.orvik", "Kovra");
        const QString sLower = fWrite("lower.orvik", "kovra");
        const QString sPlot3D = fWrite("result.orvik", "PLOT3D");

        // No module of that name, one that does not open files, and files
        // that name no module at all (empty, random bytes, a first length
        // beyond any name or beyond the file): nothing opens, and one
        // message names the file and the reason.
        const auto fRaw = [&](const QString& sName, const QByteArray& qBytes) {
            const QString sPath = qDir.filePath(sName);
            QFile qFile(sPath);
            qFile.open(QIODevice::WriteOnly);
            qFile.write(qBytes);
            return sPath;
        };
        // The buffer starts uninitialised, but the loop sets every byte, and by formula, so each
        // run sees the same data. It begins 13, 151, 38, 176, which read as a length is 228009648,
        // far beyond the 4096 bytes present.
        QByteArray qRandom(4096, Qt::Uninitialized);
        for (int i = 0; i < qRandom.size(); ++i)
            qRandom[i] = char((i * 7919 + 13) % 251);
        const QString sNoName = "is not a readable simulation file: it does not begin with the name of a module.";
        // "kovra" is refused although Kovra exists, so names are matched by case. The huge file
        // claims 2147483632 bytes of name and holds 64; the beyond file claims 10 and holds one.
        // Both must be refused on the length, before a name is read.
        const QVector<QPair<QString, QString>> qRefused{
            {sLower, "was written by the module \"kovra\", which this program does not have; it was not opened."},
            {sPlot3D, "was written by the module \"PLOT3D\", which this program does not have; it was not opened."},
            {fRaw("empty.orvik", QByteArray()), "is not a simulation file: the file is empty."},
            {fRaw("random.orvik", qRandom), sNoName},
            {fRaw("huge.orvik", QByteArray::fromHex("7ffffff0") + QByteArray(64, 'x')), sNoName},
            {fRaw("beyond.orvik", QByteArray::fromHex("0000000a00")), sNoName},
        };
        for (const auto& q : qRefused) {
            // Emptied for each file, so comparing the whole list proves exactly one message per
            // refusal.
            qPrompt.m_qMessages.clear();
            qWindow.SlotOpenSimulation(q.first);
            QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Open Simulation:" + q.first + " " + q.second});
        }
        qPrompt.m_qMessages.clear();
        // After all the refusals no module was asked to open anything, no simulation is active and
        // no file was remembered.
        QVERIFY(m_pKovra->m_qOpened.isEmpty());
        QCOMPARE(qWindow.GetActiveSimulationId(), qint64(-1));
        QVERIFY(CPreferences::Instance().GetStringList("IO.RecentFiles", {}).isEmpty());

        qWindow.SlotOpenSimulation(sKovra);
        QCOMPARE(m_pKovra->m_qOpened, QStringList{sKovra});
        // Grusk can open files too and was registered first, so its empty list shows that the
        // module is chosen by the name in the file, not by being the first one able.
        QVERIFY(m_pGrusk->m_qOpened.isEmpty());
        const qint64 nId = qWindow.GetActiveSimulationId();
        QVERIFY(nId != -1);
        QCOMPARE(CPreferences::Instance().GetStringList("IO.RecentFiles", {}), QStringList{sKovra});
        QMenu* pRecent = SubMenu(TopMenu(&qWindow, "File")->actions(), "Recent Files");
        QVERIFY(pRecent->isEnabled());
        QVERIFY(pRecent->actions()[0]->isVisible());
        QCOMPARE(pRecent->actions()[0]->text(), sKovra);
        QVERIFY(!pRecent->actions()[1]->isVisible());
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        // A file that cannot be opened says so once.
        qWindow.SlotOpenSimulation(qDir.filePath("missing.orvik"));
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        // Compares only the beginning: the text after the path is the reason for the failure,
        // which can differ between systems.
        QVERIFY2(qPrompt.m_qMessages[0].startsWith("C:Open Simulation:Failed to open the selected file\n" +
                                                   qDir.filePath("missing.orvik") + "\n"),
                 qPrintable(qPrompt.m_qMessages[0]));

        // Clearing has to empty the stored list as well as disable the menu, or the entries would
        // return with the next window.
        qWindow.GetAction("Clear Menu")->trigger();
        QVERIFY(!pRecent->isEnabled());
        QVERIFY(CPreferences::Instance().GetStringList("IO.RecentFiles", {}).isEmpty());
        // The modules are shared by all tests, so their switches and records go back to the
        // initial state.
        m_pKovra->m_bOpens = false;
        m_pGrusk->m_bOpens = false;
        m_pKovra->m_qOpened.clear();
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nId, 1);
    }

    void analysisWindowAndPanes()
    {
        CMainWindow qWindow;
        qWindow.show();
        CAnalysisWindow* pAnalysis = qWindow.GetAnalysisWindow();
        // Having no parent makes it a separate top-level window instead of a part of the main one.
        QVERIFY(pAnalysis && pAnalysis->isHidden() && !pAnalysis->parent());
        QCOMPARE(pAnalysis->windowTitle(), QString("Analyze Window"));
        QCOMPARE(CWidgetManager::Instance()->GetWidget(2), pAnalysis);
        CAnalyzeItemPropertyDock* pDock = qWindow.GetItemPropertyDock();
        QVERIFY(qWindow.GetDockWidgets().contains(pDock) && pDock->isHidden());
        QCOMPARE(qWindow.dockWidgetArea(pDock), Qt::RightDockWidgetArea);

        // The action shows the window; closing the window only hides it
        // and unchecks the action.
        QAction* pAction = qWindow.GetAction("Analyze Window");
        pAction->trigger();
        QVERIFY(pAction->isChecked() && pAnalysis->isVisible());
        // close() returns false because the window refuses the close event and hides itself
        // instead, so the same object can be shown again later.
        QVERIFY(!pAnalysis->close());
        QVERIFY(!pAction->isChecked() && pAnalysis->isHidden());

        // An item is shown in one pane at most; an active pane turns the
        // window's property dock to its item.
        // Two views of the work-table kind, which start without an item.
        auto* pItem = new CTestAnalyzeItem(4);
        // Splitting viewer 1 creates viewer 2, and splitting viewer 2 creates viewer 3; the
        // lookups below rely on these keys.
        qWindow.SlotViewerSplit(1, Qt::Horizontal, ViewSplitPlotter, 7);
        qWindow.SlotViewerSplit(2, Qt::Horizontal, ViewSplitPlotter, 7);
        CAnalyzeItemViewer* pFirst = qWindow.FindAnalyzeViewerByKey(2);
        CAnalyzeItemViewer* pSecond = qWindow.FindAnalyzeViewerByKey(3);
        QVERIFY(pFirst && pSecond && pFirst->GetItemId() == -1);
        // Giving the item to both panes sets up the conflict. The report that viewer 3 has loaded
        // it makes the window take it away from viewer 2, whose id falls back to -1.
        pFirst->SetItem(pItem->GetId(), true, true);
        pSecond->SetItem(pItem->GetId(), true, true);
        qWindow.SlotAnalyzeItemLoaded(3, pItem->GetId());
        QCOMPARE(pFirst->GetItemId(), qint64(-1));
        QCOMPARE(pSecond->GetItemId(), pItem->GetId());
        // A widget has one parent at a time, so the item's view must really have moved into the
        // second pane.
        QVERIFY(pSecond->isAncestorOf(pItem->GetWidget(0)));
        // Activating the pane both fills the property dock and brings it up; it was hidden at the
        // start of the test.
        qWindow.SlotViewerActivated(3, false);
        QCOMPARE(pDock->GetItemId(), pItem->GetId());
        QVERIFY(pDock->isVisible());
        TestAnalysis::ClearRegistries();
        TestAnalysis::FlushDeletes();
    }

    // The message is sent through the widget manager and must land in the bar of the window
    // registered there, even though that window is not shown.
    void statusMessageStays()
    {
        CMainWindow qWindow;
        CWidgetManager::Instance()->ShowStatusMessage("Loading grid");
        QCOMPARE(qWindow.statusBar()->currentMessage(), QString("Loading grid"));
    }

private:
    // Removed from disk when the test object is destroyed, so the settings directory lasts through
    // all the tests.
    QTemporaryDir m_qConfig;
    // Kept besides the module list so that tests can switch what these two modules offer and read
    // what they were asked to open.
    CTestModule* m_pKovra = nullptr;
    CTestModule* m_pGrusk = nullptr;
};

// The moc output is included after this function because the Q_OBJECT classes are defined in this
// source file; CCountingDock sits in an unnamed namespace, so its generated code could not be
// compiled anywhere else.
int main(int argc, char** argv)
{
    return RunStartupTest<TestMainWindow>(argc, argv);
}
#include "tst_mainwindow.moc"
