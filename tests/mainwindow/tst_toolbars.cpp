// The main window's tool bars and how their controls, with the window's
// actions, follow the active simulation, its selection and the mirror state
// of the active view.
#include "core/preferences.h"
#include "docks/multiplehandleslider.h"
#include "docks/sliderwithvalue.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/mainwindow.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "solution/variable.h"
#include "support/shownmenutext.h"
#include "support/startupmain.h"
#include "support/testmodule.h"
#include "support/testselectable.h"
#include "support/testsimulation.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

namespace {

// A module that records what the window asks of it.
class CRecordingModule : public CTestModule
{
public:
    using CTestModule::CTestModule;
    // Only logs the call and does not forward to the base class. The log keeps the order of calls,
    // so a refresh for simulation 5 in view 1 reads "show 5", "actions 1 5".
    void UpdateGui(qint64 nSimulationId) override { m_qCalls << QString("show %1").arg(nSimulationId); }
    void HideGui() override
    {
        // Logged first, then passed on, so the base class still does its own hiding.
        m_qCalls << "hide";
        CTestModule::HideGui();
    }
    void UpdateActionStates(qint64 nViewId, qint64 nSimulationId) override
    {
        m_qCalls << QString("actions %1 %2").arg(nViewId).arg(nSimulationId);
    }
    // The id is ignored: one flag answers for all simulations, so a test sets the flag before the
    // refresh that asks for it.
    bool IsEditableSimulation(qint64) const override { return m_bEditable; }
    bool CanSaveSimulation(qint64) const override { return m_bSavable; }
    QVector<QAction*> GetToggleActions() const override { return m_qToggles; }

    // The log lives as long as the module, across all tests. init() empties it, and tests that
    // compare the whole list empty it again after building their window, so that calls made during
    // construction do not count.
    QStringList m_qCalls;
    // init() does not reset this flag or the next one. A test that sets them puts them back to
    // false at its end, since later tests use the same module.
    bool m_bEditable = false;
    bool m_bSavable = false;
    // Plain pointers; the module does not own the actions. They are filled in before the first
    // window is built, because the mask tool bar is expected to show them.
    QVector<QAction*> m_qToggles;
};

// A simulation whose selection answers are set by the test.
class CSelectionSimulation : public CTestSimulation
{
public:
    // The three answers ignore their argument and are independent of what is really selected, so
    // edit actions can be tested without any selectable.
    bool IsSelectionSameKind(qint64) const override { return m_bSameKind; }
    bool IsSurfaceSelection(qint64) const override { return m_bSurfaces; }
    bool IsBlockSelection(qint64) const override { return m_bBlocks; }
    bool m_bSameKind = false;
    bool m_bSurfaces = false;
    bool m_bBlocks = false;
};

// Records the items that the refresh hands to a dock.
class CItemDock : public CDockWidget
{
public:
    explicit CItemDock(QWidget* pParent) : CDockWidget(pParent) {}
    void SetItem(qint64 nViewId, qint64 nSimulationId) override
    {
        // Recorded before the base class runs, so the pair is the one the window passed in.
        m_qItems << qMakePair(nViewId, nSimulationId);
        CDockWidget::SetItem(nViewId, nSimulationId);
    }
    // Grows with each refresh. Tests look at last(), which leaves them independent of how many
    // refreshes came earlier.
    QVector<QPair<qint64, qint64>> m_qItems;
};

const qint64 View = 1; // the window's first 3-D view

// The entries of a drop-down button's menu; invisible actions left out.
QStringList MenuTexts(const QToolButton* pButton)
{
    QStringList q;
    // Reads the actions attached to the button itself, in the order they were added, which is the
    // order a drop-down shows them in.
    for (QAction* p : pButton->actions()) {
        // Widget actions are tested first because they may carry no useful text. They are listed
        // by the class of their widget, for example "<CSliderWithValue>", whether visible or not.
        if (auto* pWidget = qobject_cast<QWidgetAction*>(p))
            q << QString("<%1>").arg(pWidget->defaultWidget()->metaObject()->className());
        else if (p->isVisible())
            q << ShownMenuText(p->text());
    }
    return q;
}

// What a tool bar shows, item by item: action texts, "-" for a separator,
// labels as "'text'", other widgets by object name, and drop-down buttons as
// "tool tip [current action]: menu entries".
QStringList Describe(QToolBar* pBar)
{
    QStringList q;
    for (QAction* p : pBar->actions()) {
        // For a plain action Qt makes a QToolButton; for a widget placed with addWidget() it
        // returns that widget. The branches below tell the two apart.
        QWidget* pWidget = pBar->widgetForAction(p);
        if (p->isSeparator()) {
            // Has to be the first branch: a separator also has a widget and an empty text, so a
            // later branch could take it for an unnamed widget.
            q << "-";
        } else if (auto* pButton = qobject_cast<QToolButton*>(pWidget); pButton && p->text().isEmpty()) {
            // A plain action's button is a QToolButton too, but its action has a text. Only an
            // empty text marks a drop-down button that was added as a widget. Without a current
            // action the brackets stay empty, as in "New Simulation... []: Kovra, Grusk".
            const QString sCurrent = pButton->defaultAction() ? ShownMenuText(pButton->defaultAction()->text()) : QString();
            q << QString("%1 [%2]: %3").arg(pButton->toolTip(), sCurrent, MenuTexts(pButton).join(", "));
        } else if (auto* pLabel = qobject_cast<QLabel*>(pWidget)) {
            // The quotes keep leading and trailing blanks visible in the expected lists, and make
            // an empty label show up as two quotes.
            q << "'" + pLabel->text() + "'";
        } else if (pWidget && p->text().isEmpty()) {
            // Check boxes, line edits and sliders have no common text to show, so the object name
            // stands for them.
            q << pWidget->objectName();
        } else if (p->isVisible()) {
            // An invisible action adds nothing at all, not even an empty entry, so the list's
            // length is the number of items shown.
            q << p->text();
        }
    }
    return q;
}

QToolButton* ButtonWithToolTip(QToolBar* pBar, const QString& sToolTip)
{
    // The search is recursive and returns the first match, so a tool tip has to be unique within
    // its tool bar to find a certain button. Null if there is none.
    for (QToolButton* p : pBar->findChildren<QToolButton*>())
        if (p->toolTip() == sToolTip)
            return p;
    return nullptr;
}

QToolBar* Bar(CMainWindow& qWindow, const char* szObjectName)
{
    // Matches the object name, not the window title: "FileToolbar", not "File Toolbar".
    return qWindow.findChild<QToolBar*>(szObjectName);
}

template <typename T>
T* Control(CMainWindow& qWindow, const char* szName)
{
    // Searches the whole window at any depth and needs both the type and the object name to match;
    // otherwise the result is null.
    return qWindow.findChild<T*>(szName);
}

// A simulation shown and active in the window's first view; it leaves the
// view, with its selectables, when the scope ends.
struct SActiveSimulation
{
    // A test that needs special answers sets up its simulation first and passes it in, because the
    // refresh already runs inside this constructor. Without an argument each instance gets a new
    // simulation.
    explicit SActiveSimulation(CMainWindow& qWindow, CSelectionSimulation* pSimulation = new CSelectionSimulation)
        : m_qWindow(qWindow), m_pSimulation(pSimulation)
    {
        // The order matters: adding yields the id, the id is then made active for the view, and
        // only then can the refresh find the simulation.
        m_nId = CSimulationManager::Instance()->AddSimulation(pSimulation, View);
        CSimulationManager::Instance()->SetActiveSimulationId(View, m_nId);
        // Selectables made later with Select() are not covered by this refresh; tests call the
        // slot again after adding them.
        qWindow.SlotActiveSimulationChanged();
    }
    // Does not refresh the window. A test that checks the state after the simulation has gone
    // calls the slot itself.
    ~SActiveSimulation() { CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nId, View); }
    // A selected selectable of the simulation with one drawable.
    CTestDrawable* Select()
    {
        // Tied to the simulation by id and to the view, so it belongs to the selection that the
        // window's refresh reads. The drawable is returned because variables and thresholds are
        // set on it.
        auto* p = new CTestSelectable(1, m_nId, View);
        p->SetSelected(true);
        return p->AddTestDrawable();
    }

    CMainWindow& m_qWindow;
    CSelectionSimulation* m_pSimulation;
    // Stays -1 until the manager hands out an id; -1 is also the id that docks get when no
    // simulation is active.
    qint64 m_nId = -1;
};

} // namespace

// QtTest runs the slots in the order they are declared: initTestCase() once, then init() before
// each test function and again before each data row. A slot ending in _data supplies the rows for
// the slot of the same name. Each test builds its own window, while both modules, the toggle
// action and the configuration directory are shared.
class TestToolBars : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        // On Unix, QSettings finds the user's files through this variable. It has to be set before
        // init() runs, as that clears the stored settings and must reach the temporary directory
        // instead of the user's own configuration.
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        m_qToggle.setText("Zones");
        m_qToggle.setCheckable(true);
        // Id 0 is the one that actionsFollowTheSimulation() gives its simulation to make this its
        // own module.
        m_pKovra = new CRecordingModule(0, "Kovra", true, false);
        m_pKovra->m_qToggles << &m_qToggle;
        m_pGrusk = new CRecordingModule(3, "Grusk", true, true);
        // Grusk goes in first although the menus are expected to list Kovra first, so the expected
        // order cannot come from the order of registration alone. The list must be filled before a
        // window is built, since the file menus are made from it.
        CModuleInterface::GetModuleList() << m_pGrusk << m_pKovra;
    }

    void init()
    {
        // Removes what an earlier test or window stored, such as the axis preference, so each test
        // starts from defaults.
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        // The preferences object is a singleton that keeps its values in memory, so clearing the
        // stored settings alone would not reset it.
        CPreferences::Instance() = CPreferences();
        m_pKovra->m_qCalls.clear();
        m_pGrusk->m_qCalls.clear();
    }

    void eightToolBarsInOrder()
    {
        CMainWindow qWindow;
        // A child widget counts as visible only when its parents are shown too, so the check
        // inside the loop needs the window on screen.
        qWindow.show();
        QStringList qNames, qTitles;
        QList<Qt::ToolBarArea> qAreas;
        // Direct children only, which leaves out any tool bar nested deeper, for instance inside a
        // dock. Qt returns children in the order they were added, so this also checks the order of
        // creation.
        for (QToolBar* p : qWindow.findChildren<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            qNames << p->objectName();
            qTitles << p->windowTitle();
            qAreas << qWindow.toolBarArea(p);
            QVERIFY2(p->isVisible(), qPrintable(p->objectName()));
        }
        QCOMPARE(qNames, QStringList({"FileToolbar", "EditToolbar", "ZoomToolbar", "AlignToolbar", "DisplayToolbar",
                                      "AnalyzeToolbar", "MaskToolbar", "ThresholdToolbar"}));
        QCOMPARE(qTitles.first(), QString("File Toolbar"));
        QCOMPARE(qTitles.last(), QString("Threshold Toolbar"));
        const Qt::ToolBarArea T = Qt::TopToolBarArea, R = Qt::RightToolBarArea;
        // Matches the names above by position: Zoom and Align, third and fourth, sit at the right;
        // the other six at the top.
        QCOMPARE(qAreas, QList<Qt::ToolBarArea>({T, T, R, R, T, T, T, T}));

        QMenu* pToolbars = nullptr;
        for (QAction* p : qWindow.menuBar()->actions())
            if (p->text() == "View")
                for (QAction* q : p->menu()->actions())
                    if (q->text() == "Toolbars")
                        pToolbars = q->menu();
        // Stops here if the menu was not found, as the loop below would use a null pointer.
        QVERIFY(pToolbars);
        QStringList qToggles;
        for (QAction* p : pToolbars->actions()) {
            qToggles << p->text();
            // A toggle reflects its tool bar's visibility, and all eight bars are shown at this
            // point.
            QVERIFY(p->isChecked());
        }
        QCOMPARE(qToggles,
                 QStringList({"File", "Edit", "Zoom", "Align", "Display", "Analyze", "Mask", "Threshold"}));
    }

    void toolBarContents_data()
    {
        QTest::addColumn<QString>("sBar");
        QTest::addColumn<QStringList>("qItems");
        // Both modules can start a simulation, but only Grusk, built with true as its last
        // argument, appears under "Analyze...".
        QTest::newRow("file") << "FileToolbar"
                              << QStringList({"New Simulation... []: Kovra, Grusk", "Save", "Open...",
                                              "Analyze... []: Grusk", "Import...", "Export..."});
        // "Mirror..." is invisible: eight buttons.
        QTest::newRow("edit") << "EditToolbar"
                              << QStringList({"Undo", "Redo", "Duplicate", "Delete", "Translate...", "Rotate...",
                                              "Scale...", "Reset Transform"});
        QTest::newRow("zoom") << "ZoomToolbar"
                              << QStringList({"Zoom In", "Zoom Out", "Zoom To Fit", "Zoom To Selection", "Zoom Box",
                                              "Reset View"});
        QTest::newRow("align") << "AlignToolbar"
                               << QStringList({"X Positive", "X Negative", "Y Positive", "Y Negative", "Z Positive",
                                               "Z Negative", "+90[deg] Rotation", "-90[deg] Rotation",
                                               "Save / Load Camera 1 Position []: Save, Load",
                                               "Save / Load Camera 2 Position []: Save, Load",
                                               "Save / Load Camera 3 Position []: Save, Load",
                                               "Save / Load Camera 4 Position []: Save, Load"});
        // The brackets hold the entry that is current in a new window. Buttons with empty brackets
        // have no current action and only open their menu. The slider is the one entry listed by
        // class name.
        QTest::newRow("display")
            << "DisplayToolbar"
            << QStringList({"Apply to children", "Show / Hide Item [Show]: Show, Hide",
                            "Rotation-Coordinate Axis Visibility [Rot. Axis: Always]: Rot. Axis: Hide, Rot. Axis: "
                            "Always, Rot. Axis: On Rotation",
                            "Set Display Mode [Outline]: Outline, Wireframe, Shaded, Shaded & Wireframe, Contour, "
                            "Nodes, Vector",
                            "Transparency [Transparency]: <CSliderWithValue>",
                            "Show / Hide Item Nodes [Hide Nodes]: Hide Nodes, Show Nodes",
                            "Mirror Display []: Mirror About X-Axis, Mirror About Y-Axis, Mirror About Z-Axis",
                            "' Offset: '", "m_pMirrorOffsetXE", "m_pMirrorOffsetYE", "m_pMirrorOffsetZE",
                            "Demotion []: None, Wireframe, Bounding Box",
                            "Set Color []: Wireframe Color, Line Thickness, Shade Color, Rainbow Color",
                            "Set Grid Display [Grid On Nodes]: Grid On Nodes, Grid On Cell Center"});
        // The list shows texts, and three different actions share the text "Browse". GetAction()
        // tells them apart by name: "Browse.Scalar", "Browse.Vector" and "Browse.Threshold".
        QTest::newRow("analyze") << "AnalyzeToolbar"
                                 << QStringList({"'Scalar: '", "Browse", "m_pScalarFunctionE", "' Vector: '", "Browse",
                                                 "m_pVectorFunctionE",
                                                 "Show / Hide Holes [Show Holes]: Show Holes, Hide Holes",
                                                 "Set Display Method [Geometry]: Geometry, Scalar", "Colormap",
                                                 "Transparency", "Vector Dialog", "Unify", "Analyze Window"});
        // The module's toggles follow the separator.
        QTest::newRow("mask") << "MaskToolbar" << QStringList({"Toggle Masks", "-", "Zones"});
        // The check box comes first and is listed by its object name; the empty label after it
        // gives the pair of quotes.
        QTest::newRow("threshold") << "ThresholdToolbar"
                                   << QStringList({"m_pThresholdCB", "''", "'Threshold: '", "m_pThresholdVariableE",
                                                   "Browse", "'Min '", "m_pMinThresholdE", "m_pThresholdSlider",
                                                   "'Max '", "m_pMaxThresholdE"});
    }

    void toolBarContents()
    {
        QFETCH(QString, sBar);
        QFETCH(QStringList, qItems);
        CMainWindow qWindow;
        QCOMPARE(Describe(Bar(qWindow, qPrintable(sBar))), qItems);
    }

    void buttonTipsAndIcons()
    {
        CMainWindow qWindow;
        QToolBar* pDisplay = Bar(qWindow, "DisplayToolbar");
        QToolButton* pShow = ButtonWithToolTip(pDisplay, "Show / Hide Item");
        QCOMPARE(pShow->statusTip(), QString("Set visibility of selected item(s)"));
        // With MenuButtonPopup a click on the face runs the current action and only the arrow
        // opens the menu. InstantPopup, expected for the mirror and camera buttons, opens the menu
        // on any press.
        QCOMPARE(pShow->popupMode(), QToolButton::MenuButtonPopup);
        QToolButton* pMirror = ButtonWithToolTip(pDisplay, "Mirror Display");
        QCOMPARE(pMirror->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(pMirror->statusTip(), QString("Toggle mirror display about X/Y/Z axis"));
        QToolButton* pDemotion = ButtonWithToolTip(pDisplay, "Demotion");
        QCOMPARE(pDemotion->statusTip(),
                 QString("Set display demotion mode during rotation/pan for faster interaction"));
        QToolButton* pCamera = ButtonWithToolTip(Bar(qWindow, "AlignToolbar"), "Save / Load Camera 3 Position");
        QCOMPARE(pCamera->popupMode(), QToolButton::InstantPopup);
        // In a new window no camera position has been saved yet, so "Load" has to be disabled and
        // "Save" enabled. The comparison expects exactly that: true for "Save", false for the
        // other entry.
        for (QAction* p : pCamera->actions())
            QCOMPARE(p->isEnabled(), p->text() == "Save");
    }

    void rotationAxisButtonFollowsThePreference_data()
    {
        QTest::addColumn<int>("nPreference");
        QTest::addColumn<QString>("sCurrent");
        QTest::newRow("0 hides") << 0 << "Rot. Axis: Hide";
        QTest::newRow("1 always") << 1 << "Rot. Axis: Always";
        QTest::newRow("2 on rotation") << 2 << "Rot. Axis: On Rotation";
        // Values outside 0 to 2 fall back to "Always" at both ends, so a damaged or foreign
        // setting still gives the button a current entry.
        QTest::newRow("unexpected 7 always") << 7 << "Rot. Axis: Always";
        QTest::newRow("negative always") << -1 << "Rot. Axis: Always";
    }

    void rotationAxisButtonFollowsThePreference()
    {
        QFETCH(int, nPreference);
        QFETCH(QString, sCurrent);
        // Set and saved before the window exists, because the button takes its first entry while
        // the window is being built.
        CPreferences::Instance().SetInt("Display.RotationAxisVisibility", nPreference, 1);
        CPreferences::Instance().Save("Tamrel", "Orvik");
        CMainWindow qWindow;
        QToolButton* pAxis =
            ButtonWithToolTip(Bar(qWindow, "DisplayToolbar"), "Rotation-Coordinate Axis Visibility");
        QVERIFY(pAxis);
        QCOMPARE(pAxis->defaultAction()->text(), sCurrent);
        // Keeps the long action text out of the tool bar; the tool tip says what the button is.
        QCOMPARE(pAxis->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }

    void choosingFromAButtonMenuMakesItCurrent()
    {
        CMainWindow qWindow;
        QToolButton* pAxis =
            ButtonWithToolTip(Bar(qWindow, "DisplayToolbar"), "Rotation-Coordinate Axis Visibility");
        QAction* pOnRotation = qWindow.GetAction("Rot. Axis: On Rotation");
        // Counts runs of the action whichever way it is started, from the menu or by the button.
        QSignalSpy qRuns(pOnRotation, &QAction::triggered);
        pOnRotation->trigger(); // as chosen from the button's menu
        QCOMPARE(pAxis->defaultAction(), pOnRotation);
        // QIcon has no comparison operator. Copies of an icon share a cache key, so equal keys
        // mean that the button shows the action's own icon.
        QCOMPARE(pAxis->icon().cacheKey(), pOnRotation->icon().cacheKey());
        // QToolButton::setDefaultAction() overwrites the button's tool tip and status tip with
        // those of the action. The button's own tips must therefore be put back after each change,
        // or ButtonWithToolTip() could no longer find it.
        QCOMPARE(pAxis->toolTip(), QString("Rotation-Coordinate Axis Visibility"));
        QCOMPARE(pAxis->statusTip(), QString("Choose when the rotation-coordinate axis triad is shown in the viewport"));
        pAxis->click();
        // One run from trigger() above and one from the click, which shows that the button now
        // runs the chosen action.
        QCOMPARE(qRuns.count(), 2);
        // The current action changing later (enabled, disabled, renamed)
        // leaves the button's own tips.
        pOnRotation->setEnabled(false);
        pOnRotation->setEnabled(true);
        // A change to the current action makes QToolButton copy the action's properties again,
        // tips included, so restoring them once when the entry is chosen would not be enough.
        QCOMPARE(pAxis->toolTip(), QString("Rotation-Coordinate Axis Visibility"));
        QCOMPARE(pAxis->statusTip(), QString("Choose when the rotation-coordinate axis triad is shown in the viewport"));

        // A menu button keeps its face whatever is chosen.
        QToolButton* pColour = ButtonWithToolTip(Bar(qWindow, "DisplayToolbar"), "Set Color");
        const qint64 nIcon = pColour->icon().cacheKey();
        qWindow.GetAction("Shade Color")->trigger();
        // This kind of button has no current action before or after a choice, so its icon has to
        // stay the one remembered above.
        QVERIFY(!pColour->defaultAction());
        QCOMPARE(pColour->icon().cacheKey(), nIcon);
    }

    void zoomButtonsRepeat()
    {
        CMainWindow qWindow;
        QToolBar* pZoom = Bar(qWindow, "ZoomToolbar");
        for (const char* szName : {"Zoom In", "Zoom Out", "Zoom To Fit"}) {
            // These are plain actions, so the button is the one the tool bar made for them.
            // Repeating is a property of the button and not of the action.
            auto* pButton = qobject_cast<QToolButton*>(pZoom->widgetForAction(qWindow.GetAction(szName)));
            QVERIFY(pButton);
            // "Zoom To Fit" is the counter-check: running it again changes nothing, so it must not
            // repeat.
            const bool bRepeats = QByteArray(szName) != "Zoom To Fit";
            QCOMPARE(pButton->autoRepeat(), bRepeats);
            if (bRepeats) {
                // Both times are in milliseconds. Held for one second, the button repeats at 300,
                // 360 and so on up to 960, which makes 12 repeats.
                QCOMPARE(pButton->autoRepeatDelay(), 300);
                QCOMPARE(pButton->autoRepeatInterval(), 60);
            }
        }
    }

    void controlsStartNeutral()
    {
        CMainWindow qWindow;
        QVERIFY(!qWindow.GetAction("Apply to children")->isChecked());
        // Invisible as an action of its own, while the drop-down button of the same name stays
        // usable.
        QVERIFY(!qWindow.GetAction("Transparency")->isVisible());

        QToolButton* pTransparency = ButtonWithToolTip(Bar(qWindow, "DisplayToolbar"), "Transparency");
        auto* pSliderAction = qobject_cast<QWidgetAction*>(pTransparency->actions().last());
        // With the button as its parent, the slider action is deleted together with the button.
        QVERIFY(pSliderAction && pSliderAction->parent() == pTransparency);
        auto* pAlpha = qobject_cast<CSliderWithValue*>(pSliderAction->defaultWidget());
        QVERIFY(pAlpha);
        QCOMPARE(pAlpha->orientation(), Qt::Horizontal);
        QCOMPARE(pAlpha->minimum(), 0);
        QCOMPARE(pAlpha->maximum(), 100);
        QCOMPARE(pAlpha->value(), 0);
        // Its current action is invisible, yet a click runs it and applies
        // the slider.
        QVERIFY(pTransparency->isEnabled());
        // Both signals are watched because they are separate: the action's run and the button's
        // click must each happen exactly once.
        QSignalSpy qRuns(qWindow.GetAction("Transparency"), &QAction::triggered);
        QSignalSpy qClicks(pTransparency, &QToolButton::clicked);
        pTransparency->click();
        QCOMPARE(qRuns.count(), 1);
        QCOMPARE(qClicks.count(), 1);

        QVERIFY(!Control<QLabel>(qWindow, "m_pMirrorOffsetT")->isEnabled());
        const char* szAxes = "XYZ";
        for (int i = 0; i < 3; ++i) {
            // Builds the object name from the axis letter: i = 1 gives 'Y' and so
            // "m_pMirrorOffsetYE".
            auto* pEdit = Control<QLineEdit>(qWindow, qPrintable(QString("m_pMirrorOffset%1E").arg(szAxes[i])));
            QVERIFY(!pEdit->isEnabled());
            QCOMPARE(pEdit->text(), QString("0"));
            QCOMPARE(pEdit->placeholderText(), QString(szAxes[i]));
            QCOMPARE(pEdit->toolTip(), QString("Mirror %1-Axis Plane Offset").arg(szAxes[i]));
            // validator() returns a pointer to const, so the cast needs const as well.
            QVERIFY(qobject_cast<const QDoubleValidator*>(pEdit->validator()));
        }

        auto* pThreshold = Control<QCheckBox>(qWindow, "m_pThresholdCB");
        // The third state shows a selection in which the threshold is on for some drawables and
        // off for others.
        QVERIFY(pThreshold->isTristate());
        QCOMPARE(pThreshold->checkState(), Qt::Unchecked);
        QVERIFY(pThreshold->text().isEmpty());
        // Read-only because the field shows the name of a variable, which is chosen with the
        // browse action and not typed.
        QVERIFY(Control<QLineEdit>(qWindow, "m_pThresholdVariableE")->isReadOnly());
        auto* pSlider = Control<CRangeSlider>(qWindow, "m_pThresholdSlider");
        QCOMPARE(pSlider->orientation(), Qt::Horizontal);
        QVERIFY(pSlider->m_bFixedRange);
        QVERIFY(!pSlider->IsInverted());
        QCOMPARE(Bar(qWindow, "ThresholdToolbar")->layout()->spacing(), 5);

        // The bind-to-local control lives outside every tool bar.
        auto* pBind = qobject_cast<QWidgetAction*>(qWindow.GetAction("Bind To Local"));
        QVERIFY(pBind);
        auto* pBindBox = qobject_cast<QCheckBox*>(pBind->defaultWidget());
        QVERIFY(pBindBox && pBindBox->isTristate());
        QCOMPARE(pBindBox->checkState(), Qt::Unchecked);
        QCOMPARE(pBindBox->text(), QString("Bind To Local"));
        // No associated widget means that the action has not been added to any tool bar, menu or
        // button.
        QVERIFY(pBind->associatedWidgets().isEmpty());
    }

    void savedStateFindsToolBarsByName()
    {
        // Declared outside the block so that it outlives the first window, which is destroyed
        // before the second is built. The state is thus carried over by the bytes alone.
        QByteArray qState;
        {
            CMainWindow qWindow;
            qWindow.show();
            // The bar is visible by default, so hiding it makes the restored state differ from
            // that of a new window.
            Bar(qWindow, "ThresholdToolbar")->hide();
            qState = qWindow.saveState(0);
        }
        CMainWindow qWindow;
        qWindow.show();
        // Returns false when the version differs from the one given to saveState(), so both calls
        // use 0. Qt matches the bars by object name; renaming one loses its saved place and
        // visibility.
        QVERIFY(qWindow.restoreState(qState, 0));
        QVERIFY(Bar(qWindow, "ThresholdToolbar")->isHidden());
        QVERIFY(Bar(qWindow, "FileToolbar")->isVisible());
    }

    void withoutSimulationEverythingIsOff()
    {
        CMainWindow qWindow;
        auto* pScalar = Control<QLineEdit>(qWindow, "m_pScalarFunctionE");
        auto* pMin = Control<QLineEdit>(qWindow, "m_pMinThresholdE");
        auto* pSlider = Control<CRangeSlider>(qWindow, "m_pThresholdSlider");
        // These lines give the controls values and states that the refresh must undo. A new window
        // might already look empty and would prove nothing.
        pScalar->setText("left over");
        pMin->setText("7");
        Control<QCheckBox>(qWindow, "m_pThresholdCB")->setCheckState(Qt::Checked);
        pSlider->SetRange(-5, 5);
        qWindow.GetAction("Save")->setEnabled(true);
        // Drops what the modules logged while the window was built; the lists at the end expect
        // exactly the calls of one refresh.
        m_pKovra->m_qCalls.clear();
        m_pGrusk->m_qCalls.clear();

        qWindow.SlotActiveSimulationChanged();
        for (const char* szName :
             {"Undo", "Redo", "Restart.Simulation", "Save", "Save As...", "Delete", "Duplicate", "Translate...",
              "Rotate...", "Scale...", "Mirror...", "Reset Transform", "Select All", "Deselect All",
              "Toggle Selection", "Select Adjacent", "Browse.Scalar", "Browse.Vector", "Browse.Threshold",
              "Set Selected Item(s) Range", "Set Global Range", "Colormap Dialog", "Vector Dialog"})
            QVERIFY2(!qWindow.GetAction(szName)->isEnabled(), szName);
        for (const char* szName : {"m_pScalarFunctionE", "m_pVectorFunctionE", "m_pThresholdVariableE",
                                   "m_pMinThresholdE", "m_pMaxThresholdE"})
            QVERIFY2(Control<QLineEdit>(qWindow, szName)->text().isEmpty(), szName);
        QVERIFY(!pScalar->isEnabled());
        QVERIFY(!pMin->isEnabled());
        QVERIFY(!pSlider->isEnabled());
        QCOMPARE(Control<QCheckBox>(qWindow, "m_pThresholdCB")->checkState(), Qt::Unchecked);
        // Without a simulation the slider goes back to the neutral range 0 to 1, away from the -5
        // to 5 set above.
        QCOMPARE(qMakePair(pSlider->GetMinimum(), pSlider->GetMaximum()), qMakePair(0.0, 1.0));
        // Every module hides; none is asked for its action states.
        QCOMPARE(m_pKovra->m_qCalls, QStringList({"hide"}));
        QCOMPARE(m_pGrusk->m_qCalls, QStringList({"hide"}));
    }

    void actionsFollowTheSimulation_data()
    {
        // Decides whether a registered module answers for the simulation: 0 is Kovra, and 4
        // belongs to no module in the list.
        QTest::addColumn<qint64>("nModule");
        QTest::addColumn<bool>("bFlags");  // the module's and the simulation's answers
        QTest::addColumn<bool>("bUndo");
        QTest::addColumn<QStringList>("qEnabled");
        // Needs nothing but an active simulation, whatever the module and the selection answer.
        const QStringList qAlways{"Restart.Simulation", "Select All", "Deselect All", "Toggle Selection",
                                  "Select Adjacent"};
        QTest::newRow("nothing allowed") << qint64(0) << false << false << qAlways;
        // "Redo" is missing from every list: the change made by the test is never undone, so there
        // is nothing to redo.
        QTest::newRow("everything allowed")
            << qint64(0) << true << true
            << qAlways + QStringList({"Undo", "Save", "Save As...", "Delete", "Duplicate", "Translate...", "Rotate...",
                                      "Scale...", "Reset Transform"});
        // Saving is decided by the module, so without one both save actions stay off although the
        // flags are true. The edit actions depend on the simulation's own answers and stay on.
        QTest::newRow("module not registered")
            << qint64(4) << true << false
            << qAlways + QStringList({"Delete", "Duplicate", "Translate...", "Rotate...", "Scale...",
                                      "Reset Transform"});
    }

    void actionsFollowTheSimulation()
    {
        QFETCH(qint64, nModule);
        QFETCH(bool, bFlags);
        QFETCH(bool, bUndo);
        QFETCH(QStringList, qEnabled);
        CMainWindow qWindow;
        auto* pSimulation = new CSelectionSimulation;
        // The module id and all answers have to be in place before SActiveSimulation is built,
        // since its constructor runs the refresh under test.
        pSimulation->SetModuleId(nModule);
        pSimulation->m_bSameKind = pSimulation->m_bSurfaces = pSimulation->m_bBlocks = bFlags;
        m_pKovra->m_bEditable = m_pKovra->m_bSavable = bFlags;
        if (bUndo) {
            // A change made between startAction() and endAction() becomes one undo step, which is
            // what enables "Undo" in this row.
            pSimulation->startAction();
            pSimulation->SetToolTip("changed");
            pSimulation->endAction(false);
        }
        // Cleared here and not later: the calls to be compared are made by the constructor on the
        // next line.
        m_pKovra->m_qCalls.clear();
        m_pGrusk->m_qCalls.clear();
        SActiveSimulation sActive(qWindow, pSimulation);
        // The id is only known once the simulation has been added, so the expected log entries are
        // put together afterwards.
        const QString sId = QString::number(sActive.m_nId);
        // "Mirror..." is invisible, and Qt keeps an invisible action disabled.
        for (const char* szName : {"Undo", "Redo", "Restart.Simulation", "Save", "Save As...", "Delete", "Duplicate",
                                   "Translate...", "Rotate...", "Scale...", "Reset Transform", "Select All",
                                   "Deselect All", "Toggle Selection", "Select Adjacent"})
            QVERIFY2(qWindow.GetAction(szName)->isEnabled() == qEnabled.contains(szName), szName);
        // The simulation's own module shows itself and sets its actions;
        // the others hide.
        if (nModule == 0)
            QCOMPARE(m_pKovra->m_qCalls, QStringList({"show " + sId, "actions 1 " + sId}));
        else
            QCOMPARE(m_pKovra->m_qCalls, QStringList({"hide"}));
        QCOMPARE(m_pGrusk->m_qCalls, QStringList({"hide"}));
        // The module is shared by all tests, so the answers go back to their initial state.
        m_pKovra->m_bEditable = m_pKovra->m_bSavable = false;
    }

    void docksGetTheActiveViewAndSimulation()
    {
        CMainWindow qWindow;
        // The window is the dock's parent and deletes it.
        auto* pDock = new CItemDock(&qWindow);
        qWindow.RegisterDockWidget(pDock);
        qWindow.SlotActiveSimulationChanged();
        // Without a simulation the dock is still told, with the view's id and -1, so it can empty
        // itself.
        QCOMPARE(pDock->m_qItems.last(), qMakePair(View, qint64(-1)));
        SActiveSimulation sActive(qWindow);
        QCOMPARE(pDock->m_qItems.last(), qMakePair(View, sActive.m_nId));
    }

    void variableFieldsFollowTheSelection()
    {
        CMainWindow qWindow;
        auto* pPressure = new IVariable(-1, true);
        pPressure->SetName("Pressure");
        auto* pVelocity = new IVariable(-1, true);
        pVelocity->SetName("Velocity");
        const qint64 nPressure = pPressure->GetId(), nVelocity = pVelocity->GetId();
        auto* pScalar = Control<QLineEdit>(qWindow, "m_pScalarFunctionE");
        auto* pVector = Control<QLineEdit>(qWindow, "m_pVectorFunctionE");
        auto* pThreshold = Control<QLineEdit>(qWindow, "m_pThresholdVariableE");
        {
            // The inner scope takes the simulation and its drawables out of the view before the
            // variables they refer to are deleted.
            SActiveSimulation sActive(qWindow);
            // Nothing selected: the fields are off and empty.
            QVERIFY(!pScalar->isEnabled());
            QVERIFY(!qWindow.GetAction("Browse.Threshold")->isEnabled());

            CTestDrawable* a = sActive.Select();
            CTestDrawable* b = sActive.Select();
            // Three cases in one selection: scalar and threshold agree on both drawables and show
            // a name, while the vector ids differ and leave the field empty.
            a->SetScalarVariableId(nPressure);
            b->SetScalarVariableId(nPressure);
            a->SetVectorVariableId(nVelocity);
            b->SetVectorVariableId(nPressure);
            a->SetThresholdVariableId(nVelocity);
            b->SetThresholdVariableId(nVelocity);
            qWindow.SlotActiveSimulationChanged();
            QVERIFY(pScalar->isEnabled());
            QVERIFY(pVector->isEnabled());
            for (const char* szName : {"Browse.Scalar", "Browse.Vector", "Browse.Threshold", "Colormap Dialog",
                                       "Set Global Range"})
                QVERIFY2(qWindow.GetAction(szName)->isEnabled(), szName);
            QCOMPARE(pScalar->text(), QString("Pressure"));
            QCOMPARE(pVector->text(), QString()); // the two differ
            QCOMPARE(pThreshold->text(), QString("Velocity"));

            // An id that the variable manager does not know empties the field.
            a->SetThresholdVariableId(nVelocity + 1000);
            // Both drawables get the same id, so the field cannot be empty because they differ;
            // only the failed lookup explains it.
            b->SetThresholdVariableId(nVelocity + 1000);
            qWindow.SlotActiveSimulationChanged();
            QCOMPARE(pThreshold->text(), QString());
            // One unknown id affects its own field only; the others keep their names.
            QCOMPARE(pScalar->text(), QString("Pressure"));
        }
        delete pPressure;
        delete pVelocity;
    }

    void thresholdControlsFollowTheSelection_data()
    {
        QTest::addColumn<int>("nFirst");  // threshold of the first selectable: 0 off, 2 on, -1 none selected
        QTest::addColumn<int>("nSecond"); // of the second, -1 for no second selectable
        QTest::addColumn<double>("dLow");
        QTest::addColumn<double>("dHigh");
        QTest::addColumn<double>("dSecondHigh"); // upper bound of the second selectable's range
        QTest::addColumn<int>("nState");
        QTest::addColumn<bool>("bEnabled");
        QTest::addColumn<QString>("sMin");
        QTest::addColumn<QString>("sMax");
        QTest::addColumn<double>("dSliderMin");
        QTest::addColumn<double>("dSliderMax");
        // nState uses the numbers of Qt::CheckState: 0 unchecked, 1 partly checked, 2 checked.
        // Here a single selectable with its threshold on gives 2.
        QTest::newRow("on, plain bounds") << 2 << -1 << 0.5 << 2.0 << 0.0 << 2 << true << "0.5" << "2" << 0.5 << 2.0;
        // The fields round to five significant digits: 1/3 becomes 0.33333, and 123456.789 needs
        // the exponent form 1.2346e+05. The slider columns expect the unrounded numbers.
        QTest::newRow("five significant digits")
            << 2 << -1 << 1.0 / 3.0 << 123456.789 << 0.0 << 2 << true << "0.33333" << "1.2346e+05" << 1.0 / 3.0
            << 123456.789;
        // Both ranges are 0.5 to 2, so only the on/off state differs. One threshold that is on is
        // enough to enable the controls.
        QTest::newRow("on and off: partly") << 2 << 0 << 0.5 << 2.0 << 2.0 << 1 << true << "0.5" << "2" << 0.5 << 2.0;
        // The controls are off but still show the common range.
        QTest::newRow("off: controls off") << 0 << 0 << 0.5 << 2.0 << 2.0 << 0 << false << "0.5" << "2" << 0.5 << 2.0;
        // A lower bound of 1 above an upper bound of 0 stands for a drawable without a range. The
        // texts stay empty and the slider takes 0 to 1, yet the controls are on because the
        // threshold is.
        QTest::newRow("no range anywhere") << 2 << 2 << 1.0 << 0.0 << 0.0 << 2 << true << "" << "" << 0.0 << 1.0;
        // The ranges are 0.5 to 2 and 0.5 to 3. Both fields show "-Multiple-" although the lower
        // bounds agree, and the slider gets the fixed range -2 to 0.
        QTest::newRow("ranges differ")
            << 2 << 2 << 0.5 << 2.0 << 3.0 << 2 << true << "-Multiple-" << "-Multiple-" << -2.0 << 0.0;
        // No selectable is made at all, so the bounds in this row are never used.
        QTest::newRow("nothing selected") << -1 << -1 << 0.5 << 2.0 << 0.0 << 0 << false << "" << "" << 0.0 << 1.0;
    }

    void thresholdControlsFollowTheSelection()
    {
        QFETCH(int, nFirst);
        QFETCH(int, nSecond);
        QFETCH(double, dLow);
        QFETCH(double, dHigh);
        QFETCH(double, dSecondHigh);
        QFETCH(int, nState);
        QFETCH(bool, bEnabled);
        QFETCH(QString, sMin);
        QFETCH(QString, sMax);
        QFETCH(double, dSliderMin);
        QFETCH(double, dSliderMax);
        CMainWindow qWindow;
        auto* pVariable = new IVariable(-1, true);
        pVariable->SetName("Density");
        auto* pBox = Control<QCheckBox>(qWindow, "m_pThresholdCB");
        auto* pMin = Control<QLineEdit>(qWindow, "m_pMinThresholdE");
        auto* pMax = Control<QLineEdit>(qWindow, "m_pMaxThresholdE");
        auto* pSlider = Control<CRangeSlider>(qWindow, "m_pThresholdSlider");
        {
            SActiveSimulation sActive(qWindow);
            const QList<QPair<int, double>> qSelectables{{nFirst, dHigh}, {nSecond, dSecondHigh}};
            for (const auto& qOne : qSelectables) {
                // -1 means that this selectable does not exist, which is not the same as 0, a
                // selected one with its threshold off.
                if (qOne.first < 0)
                    continue;
                CTestDrawable* p = sActive.Select();
                p->SetThresholdVariableId(pVariable->GetId());
                // Only 2 switches the threshold on; 0 leaves a selected drawable with its
                // threshold off.
                p->SetThresholdEnable(qOne.first == 2);
                p->SetThresholdRange(dLow, qOne.second);
            }
            // The refresh runs no command: no slider or box signal, no edit end.
            QSignalSpy qMinMoved(pSlider, &CRangeSlider::MinValueChanged);
            QSignalSpy qMaxMoved(pSlider, &CRangeSlider::MaxValueChanged);
            QSignalSpy qClicked(pBox, &QCheckBox::clicked);
            QSignalSpy qEdited(pMin, &QLineEdit::editingFinished);
            qWindow.SlotActiveSimulationChanged();
            QCOMPARE(int(pBox->checkState()), nState);
            QCOMPARE(pSlider->isEnabled(), bEnabled);
            QCOMPARE(pMin->isEnabled(), bEnabled);
            QCOMPARE(pMax->isEnabled(), bEnabled);
            QCOMPARE(pMin->text(), sMin);
            QCOMPARE(pMax->text(), sMax);
            // Compared with the full values, not with the texts, which shows that the slider is
            // not set from the rounded fields.
            QCOMPARE(pSlider->GetMinimum(), dSliderMin);
            QCOMPARE(pSlider->GetMaximum(), dSliderMax);
            // Handle 0 is the lower one and handle 1 the upper; after a refresh they stand at the
            // two ends of the range.
            QCOMPARE(pSlider->GetValue(0), dSliderMin);
            QCOMPARE(pSlider->GetValue(1), dSliderMax);
            // A refresh may silence the slider while it sets the values, but has to release it, or
            // later moves by the user would go unnoticed.
            QVERIFY(!pSlider->m_bSignalsBlocked);
            QCOMPARE(qMinMoved.count() + qMaxMoved.count() + qClicked.count() + qEdited.count(), 0);
        }
        // Deleted after the scope, once the drawables that use its id have left the view.
        delete pVariable;
    }

    void redrawOfTheActiveViewRefreshes()
    {
        CMainWindow qWindow;
        auto* pVariable = new IVariable(-1, true);
        pVariable->SetName("Mach");
        auto* pScalar = Control<QLineEdit>(qWindow, "m_pScalarFunctionE");
        {
            SActiveSimulation sActive(qWindow);
            // Set after the constructor's refresh, so the field stays empty until another refresh
            // reads the selection.
            sActive.Select()->SetScalarVariableId(pVariable->GetId());
            // Two conditions are tested one at a time: here the view is right but the last
            // argument is false, next the argument is true but the view is another one. Only the
            // third call meets both.
            qWindow.RedrawViewers(View, false, false);
            QCOMPARE(pScalar->text(), QString());
            qWindow.RedrawViewers(View + 100, false, true);
            QCOMPARE(pScalar->text(), QString());
            qWindow.RedrawViewers(View, false, true);
            QCOMPARE(pScalar->text(), QString("Mach"));
        }
        delete pVariable;
    }

    void mirrorWidgetsShowTheViewsMirror()
    {
        CMainWindow qWindow;
        QAction* pX = qWindow.GetAction("Mirror About X-Axis");
        QAction* pY = qWindow.GetAction("Mirror About Y-Axis");
        QAction* pZ = qWindow.GetAction("Mirror About Z-Axis");
        auto* pLabel = Control<QLabel>(qWindow, "m_pMirrorOffsetT");
        auto* pXE = Control<QLineEdit>(qWindow, "m_pMirrorOffsetXE");
        auto* pYE = Control<QLineEdit>(qWindow, "m_pMirrorOffsetYE");
        auto* pZE = Control<QLineEdit>(qWindow, "m_pMirrorOffsetZE");
        {
            SActiveSimulation sActive(qWindow);
            SMirrorState sMirror;
            sMirror.mirrorY = true;
            // Given to an axis that is not mirrored: its field must show 0.1 and yet stay
            // disabled.
            sMirror.offsetX = 0.1;
            // Has no short decimal form, so it shows the rounding to ten significant digits:
            // 0.3333333333.
            sMirror.offsetY = 1.0 / 3.0;
            // Stored for this view and simulation without going through the window's controls, so
            // the widgets learn of it only from the refresh.
            CSimulationManager::Instance()->SetMirror(View, sActive.m_nId, sMirror);
            QSignalSpy qEdited(pYE, &QLineEdit::editingFinished);
            // The text does change, from "0" to "0.3333333333", so a count of 0 means that the
            // refresh sets it with the field's signals blocked.
            QSignalSpy qTexts(pYE, &QLineEdit::textChanged);
            qWindow.SlotActiveSimulationChanged();
            QVERIFY(!pX->isChecked());
            QVERIFY(pY->isChecked());
            QVERIFY(!pZ->isChecked());
            // 75 is QFont::Bold on the weight scale of Qt 5. The bold text marks a mirrored axis
            // in the menu in addition to the check mark.
            QCOMPARE(pY->font().weight(), 75);
            QVERIFY(!pX->font().bold());
            // The label belongs to all three fields and is on as soon as one axis is mirrored,
            // while each field follows its own axis.
            QVERIFY(pLabel->isEnabled());
            QVERIFY(!pXE->isEnabled());
            QVERIFY(pYE->isEnabled());
            QVERIFY(!pZE->isEnabled());
            QCOMPARE(pXE->text(), QString("0.1"));
            QCOMPARE(pYE->text(), QString("0.3333333333"));
            QCOMPARE(pZE->text(), QString("0"));
            QCOMPARE(qEdited.count() + qTexts.count(), 0);
        }
        // A view without a simulation: nothing mirrored, offsets 0.
        qWindow.SlotActiveSimulationChanged();
        // The simulation left the view when the scope ended, so the widgets must not keep its
        // mirror state, the offset of the unmirrored X axis included.
        QVERIFY(!pY->isChecked());
        QVERIFY(!pY->font().bold());
        QVERIFY(!pLabel->isEnabled());
        QVERIFY(!pYE->isEnabled());
        QCOMPARE(pXE->text(), QString("0"));
        QCOMPARE(pYE->text(), QString("0"));
    }

private:
    // Deletes the directory and the settings in it when the test object goes.
    QTemporaryDir m_qConfig;
    // Shared by the tool bars of every window the tests build. It belongs to the test object and
    // so outlives all of them.
    QAction m_qToggle;
    CRecordingModule* m_pKovra = nullptr;
    CRecordingModule* m_pGrusk = nullptr;
};

int main(int argc, char** argv)
{
    // Only the type is passed on; the test object with its QAction member is not created here,
    // before the application has been started.
    return RunStartupTest<TestToolBars>(argc, argv);
}
#include "tst_toolbars.moc"
