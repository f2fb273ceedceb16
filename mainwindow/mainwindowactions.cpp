// The main window's actions, the New and Analyze tool buttons, the menus,
// the tool-bar toggles and the context menu.
#include "mainwindow/mainwindow.h"

#include "render/selectable/selectablemanager.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// Builds the window's actions from one table and hangs them on menus, tool buttons, tool-bar
// toggles and the context menu. Each table row becomes a parentless action that is filed under its
// name, and later code fetches it with GetAction, so a name must match its row exactly or the
// lookup gives null. The same action objects are shared by the places that show them, which keeps
// their enabled, checked and visible states in step. The steps depend on each other:
// CreateActions, then CreateSimulationButtons, then CreateMenus, which needs both, and then
// CreateToolBar, which needs the "Toolbars" menu. The last methods let a tool button take over a
// chosen action while it keeps its own tips.
struct SActionRow
{
    // Must be unique in the table: a second row of the same name would replace the first in the
    // lookup, and the first action could no longer be found by name.
    const char* szName;  // the action's name in the window's table
    const char* szIcon;
    const char* szText;
    // One sequence at most; an empty string means no shortcut. An action with several shortcuts
    // gets them after the table has been read, as Redo does.
    const char* szShortcut;
    const char* szSlot;  // SLOT() of the window
};

} // namespace

namespace {
// Where a current-action button keeps its own tips.
const char* const s_szButtonToolTip = "orvikButtonToolTip";
const char* const s_szButtonStatusTip = "orvikButtonStatusTip";
} // namespace

// The action has no parent, so m_qActions is what keeps it for deletion; an action made with a
// plain new would miss that teardown. It is not placed in a menu or on a button here, which is
// left to the caller. An empty icon path gives an action without an icon.
QAction* CMainWindow::CreateAction(const QString& sIconPath, const QString& sText, const QList<QKeySequence>& qShortcuts)
{
    auto* pAction = new QAction(QIcon(sIconPath), sText, nullptr);
    if (!qShortcuts.isEmpty())
        pAction->setShortcuts(qShortcuts);
    m_qActions.append(pAction);
    return pAction;
}

// Wraps the sequence in a list of one. Even an empty sequence makes a list that is not empty, so
// callers without a shortcut pass an empty list to the other overload instead.
QAction* CMainWindow::CreateAction(const QString& sIconPath, const QString& sText, const QKeySequence& qShortcut)
{
    return CreateAction(sIconPath, sText, QList<QKeySequence>{qShortcut});
}

// The list type is spelled out so that the call picks the list overload. The action is not entered
// in m_qNamedActions, so GetAction does not find it unless the caller adds it.
QAction* CMainWindow::CreateAction(const QString& sText)
{
    return CreateAction(QString(), sText, QList<QKeySequence>());
}

// The button is made without a parent and recorded in m_qWidgets, the list that CloseAll deletes
// from. The caller still has to put it on a tool bar.
QToolButton* CMainWindow::NewToolButton()
{
    auto* pButton = new QToolButton;
    m_qWidgets.append(pButton);
    return pButton;
}

// Runs once, before anything that calls GetAction. It appends to the recent-file and camera lists
// without clearing them, so a second run would double their entries and break the match between a
// camera number and its index.
void CMainWindow::CreateActions()
{
    // Name, icon, text, shortcut, slot. Names equal the texts except where a
    // text repeats.
    static const SActionRow s_qRows[] = {
        // File.
        {"Save", ":/Icons/save.png", "Save", "Ctrl+S", SLOT(SlotSaveSimulation())},
        {"Save As...", "", "Save As...", "", SLOT(SlotSaveAsSimulation())},
        {"Open...", ":/Icons/Browse.png", "Open...", "Ctrl+O", SLOT(SlotOpenSimulation())},
        {"Clear Menu", "", "Clear Menu", "", SLOT(SlotClearRecentFiles())},
        {"Import...", ":/Icons/Import.png", "Import...", "", SLOT(SlotImport())},
        {"Export...", ":/Icons/Export.png", "Export...", "", SLOT(SlotExport())},
        {"Preferences...", ":/Icons/preferences.png", "Preferences...", "", SLOT(SlotPreferences())},
        {"Exit", ":/Icons/Exit.png", "Exit", "Ctrl+Q", SLOT(SlotExit())},
        {"Restart.Simulation (Data and Display)", "", "Simulation (Data and Display)", "", SLOT(SlotImportSimulationRestart())},
        {"Restart.Simulation (Display only)", "", "Simulation (Display only)", "", SLOT(SlotImportSimulationRestart())},
        {"Restart.Complete (Data and Display)", "", "Complete (Data and Display)", "", SLOT(SlotImportCompleteRestart())},
        {"Restart.Complete (Display only)", "", "Complete (Display only)", "", SLOT(SlotImportCompleteRestart())},
        {"Restart.Simulation", "", "Simulation", "", SLOT(SlotExportSimulationRestart())},
        {"Restart.Complete", "", "Complete", "", SLOT(SlotExportCompleteRestart())},
        {"Screenshot", ":/Icons/camera.png", "Screenshot", "Ctrl+P", SLOT(SlotExportScreenshot())},
        {"Display State", "", "Display State", "", SLOT(SlotExportDisplayState())},
        // Edit and View.
        {"Undo", ":/Icons/undo.png", "Undo", "Ctrl+Z", SLOT(SlotUndo())},
        {"Redo", ":/Icons/redo.png", "Redo", "", SLOT(SlotRedo())},
        {"Duplicate", ":/Icons/copy.png", "Duplicate", "", SLOT(SlotDuplicate())},
        {"Delete", ":/Icons/Delete.png", "Delete", "", SLOT(SlotDelete())},
        {"Translate...", ":/Icons/translate.png", "Translate...", "", SLOT(SlotTranslate())},
        {"Rotate...", ":/Icons/rotate.png", "Rotate...", "", SLOT(SlotRotate())},
        {"Scale...", ":/Icons/scale.png", "Scale...", "", SLOT(SlotScale())},
        {"Mirror...", ":/Icons/mirror.png", "Mirror...", "", SLOT(SlotMirror())},
        {"Reset Transform", ":/Icons/home.png", "Reset Transform", "", SLOT(SlotResetTransform())},
        {"Zoom In", ":/Icons/zoom_in.png", "Zoom In", "Ctrl++", SLOT(SlotZoomIn())},
        {"Zoom Out", ":/Icons/zoom_out.png", "Zoom Out", "Ctrl+-", SLOT(SlotZoomOut())},
        {"Zoom To Fit", ":/Icons/zoom_extent.png", "Zoom To Fit", "Alt+Z", SLOT(SlotZoomToFit())},
        {"Zoom To Selection", ":/Icons/zoom_selection.png", "Zoom To Selection", "", SLOT(SlotZoomToSelection())},
        {"Zoom Box", ":/Icons/zoom_area.png", "Zoom Box", "", SLOT(SlotZoomBox(bool))},
        {"Reset View", ":/Icons/reset_view.png", "Reset View", "Alt+R", SLOT(SlotResetView())},
        {"Terminal Output...", ":/Icons/monitor.png", "Terminal Output...", "", SLOT(SlotTerminalRun())},
        {"X Positive", ":/Icons/x+.ico", "X Positive", "", SLOT(SlotAlignXPositive())},
        {"X Negative", ":/Icons/x-.ico", "X Negative", "", SLOT(SlotAlignXNegative())},
        {"Y Positive", ":/Icons/y+.ico", "Y Positive", "", SLOT(SlotAlignYPositive())},
        {"Y Negative", ":/Icons/y-.ico", "Y Negative", "", SLOT(SlotAlignYNegative())},
        {"Z Positive", ":/Icons/z+.ico", "Z Positive", "", SLOT(SlotAlignZPositive())},
        {"Z Negative", ":/Icons/z-.ico", "Z Negative", "", SLOT(SlotAlignZNegative())},
        {"+90[deg] Rotation", ":/Icons/plus_90.png", "+90[deg] Rotation", "", SLOT(SlotRotatePlus90Deg())},
        {"-90[deg] Rotation", ":/Icons/minus_90.png", "-90[deg] Rotation", "", SLOT(SlotRotateMinus90Deg())},
        {"Default View", "", "Default View", "", SLOT(SlotDefaultView())},
        // Selection.
        {"Select All", ":/Icons/select-all.png", "Select All", "Ctrl+A", SLOT(SlotSelectAll())},
        {"Deselect All", "", "Deselect All", "", SLOT(SlotDeselectAll())},
        {"Toggle Selection", "", "Toggle Selection", "Ctrl+T", SLOT(SlotToggleSelection())},
        {"Select Adjacent", ":/Icons/expand.ico", "Select Adjacent", "", SLOT(SlotSelectAdjacent())},
        {"Angle Limit...", ":/Icons/angle.png", "Angle Limit...", "", SLOT(SlotAngleLimit())},
        {"Apply to children", ":/Icons/compare.png", "Apply to children", "", nullptr},
        {"Toggle Masks", ":/Icons/mask.png", "Toggle Masks", "", SLOT(SlotToggleMask())},
        // Display.
        {"Show", ":/Icons/visible.png", "Show", "", SLOT(SlotShow())},
        {"Hide", ":/Icons/novisible.ico", "Hide", "", SLOT(SlotHide())},
        {"Outline", ":/Icons/display-outline.png", "Outline", "", SLOT(SlotOutlineDisplay())},
        {"Wireframe", ":/Icons/display-wire.ico", "Wireframe", "", SLOT(SlotWireframeDisplay())},
        {"Shaded", ":/Icons/display-shade.ico", "Shaded", "", SLOT(SlotShadedDisplay())},
        // "&&": a single '&' would be taken for a mnemonic and not drawn.
        {"Shaded & Wireframe", ":/Icons/display-shadewire.ico", "Shaded && Wireframe", "", SLOT(SlotShadedWireframeDisplay())},
        {"Contour", ":/Icons/contour.png", "Contour", "", SLOT(SlotContourDisplay())},
        {"Nodes", ":/Icons/vertex.png", "Nodes", "", SLOT(SlotNodeDisplay())},
        {"Vector", ":/Icons/vector.png", "Vector", "", SLOT(SlotVectorDisplay())},
        {"Grid On Nodes", ":/Icons/nodes.png", "Grid On Nodes", "", SLOT(SlotGridOnNode())},
        {"Grid On Cell Center", ":/Icons/cellcenter.png", "Grid On Cell Center", "", SLOT(SlotGridOnCellCenter())},
        {"Show Nodes", ":/Icons/linepoints.png", "Show Nodes", "", SLOT(SlotShowNodes())},
        {"Hide Nodes", ":/Icons/line.png", "Hide Nodes", "", SLOT(SlotHideNodes())},
        {"Wireframe Color", "", "Wireframe Color", "", SLOT(SlotWireframeColor())},
        {"Line Thickness", "", "Line Thickness", "", SLOT(SlotLineThickness())},
        {"Shade Color", "", "Shade Color", "", SLOT(SlotShadedColor())},
        {"Rainbow Color", "", "Rainbow Color", "", SLOT(SlotRainbowColor())},
        {"Show Holes", ":/Icons/holes_show.png", "Show Holes", "", SLOT(SlotShowHoles())},
        {"Hide Holes", ":/Icons/holes_hide.png", "Hide Holes", "", SLOT(SlotHideHoles())},
        {"Geometry", ":/Icons/geometry.png", "Geometry", "", SLOT(SlotGeometryColor())},
        {"Scalar", ":/Icons/scalar.png", "Scalar", "", SLOT(SlotScalarColor())},
        {"Display Extension", ":/Icons/monitor.png", "Display Extension", "", SLOT(SlotDisplayExtension())},
        {"Mirror About X-Axis", "", "Mirror About X-Axis", "", SLOT(SlotMirrorDisplayX())},
        {"Mirror About Y-Axis", "", "Mirror About Y-Axis", "", SLOT(SlotMirrorDisplayY())},
        {"Mirror About Z-Axis", "", "Mirror About Z-Axis", "", SLOT(SlotMirrorDisplayZ())},
        {"Set Selected Item(s) Range", "", "Set Selected Item(s) Range", "", SLOT(SlotLocalRange())},
        {"Set Global Range", "", "Set Global Range", "", SLOT(SlotGlobalRange())},
        {"Colormap Dialog", ":/Icons/colormap.ico", "Colormap Dialog", "", SLOT(SlotColormapDialog())},
        {"Vector Dialog", ":/Icons/vector.png", "Vector Dialog", "", SLOT(SlotVectorDialog())},
        {"Unify", ":/Icons/unify.png", "Unify", "", SLOT(SlotUnify())},
        // Tool bars and the context menu only.
        {"Rot. Axis: Hide", ":/Icons/axes_hide.svg", "Rot. Axis: Hide", "", SLOT(SlotRotationAxisHide())},
        {"Rot. Axis: Always", ":/Icons/axes_always.svg", "Rot. Axis: Always", "", SLOT(SlotRotationAxisAlways())},
        {"Rot. Axis: On Rotation", ":/Icons/axes_on_rotation.svg", "Rot. Axis: On Rotation", "", SLOT(SlotRotationAxisOnRotation())},
        {"Transparency", "", "Transparency", "", SLOT(SlotTransparency())},
        {"Demotion.None", ":/Icons/display-shade.ico", "None", "", SLOT(SlotDemotionNone())},
        {"Demotion.Wireframe", ":/Icons/display-wire.ico", "Wireframe", "", SLOT(SlotDemotionWireframe())},
        {"Demotion.Bounding Box", "", "Bounding Box", "", SLOT(SlotDemotionBoundingBox())},
        {"Browse.Scalar", ":/Icons/change.png", "Browse", "", SLOT(SlotBrowseScalar())},
        {"Browse.Vector", ":/Icons/change.png", "Browse", "", SLOT(SlotBrowseVector())},
        {"Browse.Threshold", ":/Icons/change.png", "Browse", "", SLOT(SlotBrowseThreshold())},
        {"Show / Hide Legend", ":/Icons/colormap.ico", "Show / Hide Legend", "", SLOT(SlotToggleColormapLegend())},
        {"Colormap", ":/Icons/colormap.ico", "Colormap", "", SLOT(SlotColormap())},
        {"Transparency.Global", ":/Icons/transparent.png", "Transparency", "", SLOT(SlotGlobalTransparency())},
        {"Analyze Window", ":/Icons/analyzewindow.png", "Analyze Window", "", SLOT(SlotShowAnalyzeWindow(bool))},
        {"What is new", "", "What is new", "", SLOT(SlotWhatsNew())},
        {"About", ":/Icons/Info.png", "About", "", SLOT(SlotAbout())},
    };

    // The connections wait until the whole table is read, because choosing the signal compares
    // each action with member pointers that are only set after the loop.
    QVector<QPair<QAction*, const char*>> qSlots;
    for (const SActionRow& sRow : s_qRows) {
        const QString sShortcut = QString::fromLatin1(sRow.szShortcut);
        // The empty case is split off so that an action without a shortcut gets an empty list
        // rather than a list holding one empty sequence.
        QAction* pAction = sShortcut.isEmpty()
                               ? CreateAction(QString::fromLatin1(sRow.szIcon), QString::fromLatin1(sRow.szText),
                                              QList<QKeySequence>())
                               : CreateAction(QString::fromLatin1(sRow.szIcon), QString::fromLatin1(sRow.szText),
                                              QKeySequence(sShortcut));
        // Filed by name and not by text, since texts repeat: "Transparency" and
        // "Transparency.Global" both show "Transparency", and the three "Browse" actions differ
        // only in their names.
        m_qNamedActions.insert(QString::fromLatin1(sRow.szName), pAction);
        // A row with a null slot gets no connection. "Apply to children" is such a row: its
        // checked state is the information, and triggering it runs nothing by itself.
        if (sRow.szSlot)
            qSlots.append({pAction, sRow.szSlot});
    }

    // From here on the fetched pointers are used without a null test, so renaming a row in the
    // table means changing the matching GetAction call too.
    m_pUndoAction = GetAction("Undo");
    m_pRedoAction = GetAction("Redo");
    // Two shortcuts do not fit in a table row. The first in the list is the one that menus show
    // beside the text.
    m_pRedoAction->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
    m_pMirrorAction = GetAction("Mirror...");
    // Visibility belongs to the action, so this also hides the "Mirror..." entry in the Transform
    // menu until the action is made visible again.
    m_pMirrorAction->setVisible(false);
    m_pZoomBoxAction = GetAction("Zoom Box");
    m_pZoomBoxAction->setCheckable(true);
    m_pZoomBoxAction->setToolTip(QString::fromUtf8("Zoom Box \u2014 drag a rectangle to zoom to it"));
    m_pApplyToChildrenAction = GetAction("Apply to children");
    m_pApplyToChildrenAction->setCheckable(true);
    m_pToggleMasksAction = GetAction("Toggle Masks");
    m_pToggleMasksAction->setCheckable(true);
    m_pUnifyAction = GetAction("Unify");
    m_pUnifyAction->setCheckable(true);
    // These are checkable, yet they stay on the signal without an argument below because their
    // slots take none.
    for (const char* szName : {"Mirror About X-Axis", "Mirror About Y-Axis", "Mirror About Z-Axis"})
        GetAction(szName)->setCheckable(true);
    m_pAnalyzeWindowAction = GetAction("Analyze Window");
    m_pAnalyzeWindowAction->setCheckable(true);
    m_pAnalyzeWindowAction->setToolTip("Show / Hide Analyze Window");
    m_pShowLegendAction = GetAction("Show / Hide Legend");

    // The two checkable commands hand their new state to their slots.
    for (const auto& qPair : qSlots) {
        // With the string form of connect, a signal may not carry fewer arguments than its slot.
        // SlotZoomBox(bool) and SlotShowAnalyzeWindow(bool) therefore need triggered(bool). A new
        // row whose slot takes a bool must be added to this test; otherwise the connection fails
        // with no more than a warning at run time.
        const bool bChecked = qPair.first == m_pZoomBoxAction || qPair.first == m_pAnalyzeWindowAction;
        connect(qPair.first, bChecked ? SIGNAL(triggered(bool)) : SIGNAL(triggered()), this, qPair.second);
    }

    // A fixed pool of ten entries, hidden until they have a file to show; "None" is only a
    // placeholder text. They must exist before CreateMenus, which puts them in the "Recent Files"
    // menu in this order.
    for (int i = 0; i < 10; ++i) {
        QAction* pAction = CreateAction("None");
        pAction->setVisible(false);
        connect(pAction, &QAction::triggered, this, &CMainWindow::SlotOpenRecentFiles);
        m_qRecentFileActions.append(pAction);
    }

    // Camera number i sits at index i - 1 of the save, load and state lists, which grow together.
    // For i = 1 the shortcuts are Ctrl+1 and Alt+1, the names are Camera.Save.1 and Camera.Load.1,
    // and the index is 0.
    for (int i = 1; i <= 4; ++i) {
        QAction* pSave = CreateAction(QString(), "Save", QKeySequence(QString("Ctrl+%1").arg(i)));
        QAction* pLoad = CreateAction(QString(), "Load", QKeySequence(QString("Alt+%1").arg(i)));
        // There is no stored camera to go back to at first, so loading starts disabled for each of
        // the four numbers.
        pLoad->setEnabled(false);
        m_qSaveCameraActions.append(pSave);
        m_qLoadCameraActions.append(pLoad);
        m_qSavedCameras.append(SCameraState());
        // The text "Save" is also that of the file command. The longer name keeps these entries
        // from replacing that one in the table.
        m_qNamedActions.insert(QString("Camera.Save.%1").arg(i), pSave);
        m_qNamedActions.insert(QString("Camera.Load.%1").arg(i), pLoad);
        connect(pSave, &QAction::triggered, this, &CMainWindow::SlotSaveCamera);
        connect(pLoad, &QAction::triggered, this, &CMainWindow::SlotLoadCamera);
    }

    // The window is the parent of the group but not of the actions in it, which stay in
    // m_qActions. Being exclusive, the group unchecks the previous mode when another is checked.
    m_pDemotionGroup = new QActionGroup(this);
    m_pDemotionGroup->setExclusive(true);
    for (const char* szName : {"Demotion.None", "Demotion.Wireframe", "Demotion.Bounding Box"}) {
        QAction* pAction = GetAction(szName);
        pAction->setCheckable(true);
        m_pDemotionGroup->addAction(pAction);
    }
    // Done after the three have joined the group, so that one mode is checked from the start.
    // setChecked emits toggled and not triggered, so SlotDemotionNone does not run here.
    GetAction("Demotion.None")->setChecked(true);
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged, this,
            &CMainWindow::SlotSelectionChangedForUnify);
    // The analysis window joins here once it is built.
}

// Fills two buttons from the registered modules. The New button takes those that can create a
// simulation and the Analyze button those that can create an analysis simulation, so a module may
// appear on both, on one or on neither. On each button it has an action of its own, because the
// two lead to different slots.
void CMainWindow::CreateSimulationButtons()
{
    const QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    auto fFill = [&](QToolButton* pButton, bool bAnalysis) {
        // Going by id and not by list position gives the entries a fixed order, whatever order the
        // modules were registered in. Gaps are skipped, and a module with an id above 5 gets no
        // entry.
        for (qint64 nId = 0; nId <= 5; ++nId) {
            IModuleInterface* pModule = CModuleInterface::FindModuleById(qModules, nId);
            if (!pModule || !(bAnalysis ? pModule->CanCreateAnalysisSimulation() : pModule->CanCreateSimulation()))
                continue;
            // The module's name becomes the text of the action. The action carries no module id
            // and is not in the named table.
            QAction* pAction = CreateAction(pModule->GetName());
            pButton->addAction(pAction);
            if (bAnalysis)
                connect(pAction, &QAction::triggered, this, &CMainWindow::SlotAnalyzeSimulation);
            else
                connect(pAction, &QAction::triggered, this, &CMainWindow::SlotNewSimulation);
        }
    };

    m_pNewButton = NewToolButton();
    fFill(m_pNewButton, false);
    m_pNewButton->setText("New Simulation...");
    m_pNewButton->setToolTip("New Simulation...");
    m_pNewButton->setIcon(QIcon(":/Icons/New.png"));
    // The button has no command of its own: one click opens the list of the actions added to it.
    m_pNewButton->setPopupMode(QToolButton::InstantPopup);

    m_pAnalyzeButton = NewToolButton();
    fFill(m_pAnalyzeButton, true);
    m_pAnalyzeButton->setText("Analyze...");
    m_pAnalyzeButton->setToolTip("Analyze...");
    m_pAnalyzeButton->setIcon(QIcon(":/Icons/analyze.png"));
    m_pAnalyzeButton->setPopupMode(QToolButton::InstantPopup);
}

// Needs the named actions, the recent-file pool and both simulation buttons to exist already. It
// also sets the menu members that other methods use, such as m_pToolbarsMenu for CreateToolBar and
// the display, align and transform menus for SlotPopupMenu.
void CMainWindow::CreateMenus()
{
    QMenuBar* pBar = menuBar();

    QMenu* pFile = pBar->addMenu("File");
    QMenu* pNew = pFile->addMenu(m_pNewButton->icon(), m_pNewButton->text());
    // The menu shows the button's own action objects, so a choice in either place runs the same
    // slot. The list is read once: an action added to the button afterwards does not appear here.
    pNew->addActions(m_pNewButton->actions());
    pFile->addAction(GetAction("Save"));
    pFile->addAction(GetAction("Save As..."));
    pFile->addAction(GetAction("Open..."));
    m_pRecentFilesMenu = pFile->addMenu("Recent Files");
    for (QAction* pAction : m_qRecentFileActions)
        m_pRecentFilesMenu->addAction(pAction);
    m_pRecentFilesMenu->addSeparator();
    m_pRecentFilesMenu->addAction(GetAction("Clear Menu"));
    QMenu* pAnalyze = pFile->addMenu(m_pAnalyzeButton->icon(), m_pAnalyzeButton->text());
    pAnalyze->addActions(m_pAnalyzeButton->actions());
    pFile->addSeparator();
    m_pImportMenu = pFile->addMenu(QIcon(":/Icons/Import.png"), "Import");
    QMenu* pImportRestart = m_pImportMenu->addMenu("Restart");
    // Both simulation entries lead to one slot and both complete entries to another, and neither
    // slot gets an argument that says which of its two entries was chosen.
    for (const char* szName : {"Restart.Simulation (Data and Display)", "Restart.Simulation (Display only)",
                               "Restart.Complete (Data and Display)", "Restart.Complete (Display only)"})
        pImportRestart->addAction(GetAction(szName));
    m_pExportMenu = pFile->addMenu(QIcon(":/Icons/Export.png"), "Export");
    QMenu* pExportRestart = m_pExportMenu->addMenu("Restart");
    pExportRestart->addAction(GetAction("Restart.Simulation"));
    pExportRestart->addAction(GetAction("Restart.Complete"));
    m_pExportMenu->addAction(GetAction("Screenshot"));
    m_pExportMenu->addAction(GetAction("Display State"));
    pFile->addSeparator();
    pFile->addAction(GetAction("Preferences..."));
    pFile->addSeparator();
    pFile->addAction(GetAction("Exit"));

    QMenu* pEdit = pBar->addMenu("Edit");
    for (const char* szName : {"Undo", "Redo", "Duplicate", "Delete"})
        pEdit->addAction(GetAction(szName));
    pEdit->addSeparator();
    m_pTransformMenu = pEdit->addMenu("Transform");
    for (const char* szName : {"Translate...", "Rotate...", "Scale...", "Mirror...", "Reset Transform"})
        m_pTransformMenu->addAction(GetAction(szName));

    QMenu* pView = pBar->addMenu("View");
    QMenu* pZoom = pView->addMenu("Zoom");
    for (const char* szName : {"Zoom In", "Zoom Out", "Zoom To Fit", "Zoom To Selection", "Reset View"})
        pZoom->addAction(GetAction(szName));
    m_pAlignMenu = pView->addMenu("Align");
    for (const char* szName : {"X Positive", "X Negative", "Y Positive", "Y Negative", "Z Positive", "Z Negative",
                               "+90[deg] Rotation", "-90[deg] Rotation"})
        m_pAlignMenu->addAction(GetAction(szName));
    pView->addSeparator();
    // Left empty here; each call of CreateToolBar adds one show/hide entry.
    m_pToolbarsMenu = pView->addMenu("Toolbars");
    pView->addSeparator();
    pView->addAction(GetAction("Terminal Output..."));
    pView->addAction(GetAction("Default View"));

    QMenu* pSelection = pBar->addMenu("Selection");
    m_pMaskMenu = pSelection->addMenu(QIcon(":/Icons/mask.png"), "Mask");
    m_pMaskMenu->addAction(m_pToggleMasksAction);
    // Divides the master toggle from entries added below it later. While nothing follows, the menu
    // does not draw it, as QMenu by default hides a separator at its end.
    m_pMaskMenu->addSeparator();
    pSelection->addSeparator();
    for (const char* szName : {"Select All", "Toggle Selection", "Deselect All"})
        pSelection->addAction(GetAction(szName));
    pSelection->addSeparator();
    pSelection->addAction(GetAction("Angle Limit..."));
    pSelection->addAction(GetAction("Select Adjacent"));

    m_pDisplayMenu = pBar->addMenu("Display");
    // Adds one group and closes it with a separator. The names are table names, not texts: "Shaded
    // & Wireframe" is looked up with a single '&' although its text has two.
    auto fAdd = [this](std::initializer_list<const char*> qNames) {
        for (const char* szName : qNames)
            m_pDisplayMenu->addAction(GetAction(szName));
        m_pDisplayMenu->addSeparator();
    };
    fAdd({"Show", "Hide"});
    fAdd({"Outline", "Wireframe", "Shaded", "Shaded & Wireframe", "Contour", "Nodes", "Vector"});
    fAdd({"Grid On Nodes", "Grid On Cell Center"});
    fAdd({"Hide Nodes", "Show Nodes"});
    // The mirror entries form a submenu, which fAdd cannot make, so this group and its separator
    // are written out by hand.
    m_pMirrorMenu = m_pDisplayMenu->addMenu(QIcon(":/Icons/mirror.png"), "Mirror");
    for (const char* szName : {"Mirror About X-Axis", "Mirror About Y-Axis", "Mirror About Z-Axis"})
        m_pMirrorMenu->addAction(GetAction(szName));
    m_pDisplayMenu->addSeparator();
    fAdd({"Wireframe Color", "Line Thickness", "Shade Color", "Rainbow Color"});
    fAdd({"Show Holes", "Hide Holes"});
    fAdd({"Geometry", "Scalar"});
    fAdd({"Set Selected Item(s) Range", "Set Global Range", "Colormap Dialog", "Vector Dialog", "Unify"});
    // Added directly and not through fAdd, so that the menu does not end in a separator.
    m_pDisplayMenu->addAction(GetAction("Display Extension"));
}

// Call it after CreateMenus, since the toggle goes into m_pToolbarsMenu. The bar belongs to the
// window, while its toggle is in m_qActions like the other actions.
QToolBar* CMainWindow::CreateToolBar(const QString& sTitle, Qt::ToolBarArea eArea, const QString& sText)
{
    QToolBar* pToolBar = addToolBar(sTitle);
    // QMainWindow recognises a tool bar by its object name when it saves and restores its state. A
    // title "Display Settings" gives "DisplaySettings", so changing a title loses the saved place
    // of the bar, and two titles that differ only in spaces would clash.
    pToolBar->setObjectName(QString(sTitle).remove(' '));
    // The call with the title alone made the bar in the top area; this one moves it to the area
    // asked for.
    addToolBar(eArea, pToolBar);
    QAction* pAction = CreateAction(sText);
    pAction->setCheckable(true);
    // The two connections keep the check mark and the bar in step, whether the user uses the menu
    // entry or the bar is hidden another way. They do not chase each other, because setChecked
    // emits nothing when the state stays the same.
    connect(pAction, &QAction::toggled, pToolBar, &QToolBar::setVisible);
    connect(pToolBar, &QToolBar::visibilityChanged, pAction, &QAction::setChecked);
    // Comes after the connections so that the change from unchecked to checked also shows the bar.
    pAction->setChecked(true);
    m_pToolbarsMenu->addAction(pAction);
    return pToolBar;
}

// Builds a fresh menu for each call: first what the active simulation's module offers, then the
// shared parts. With no active simulation, or no module for it, only the shared parts are shown.
void CMainWindow::SlotPopupMenu()
{
    QMenu qMenu;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(GetActiveSimulationId());
    if (pSimulation) {
        IModuleInterface* pModule =
            CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId());
        if (pModule)
            pModule->FillContextMenu(&qMenu, pSimulation->GetId());
    }
    // Only when the module added something, so that the menu does not begin with a separator.
    if (!qMenu.isEmpty())
        qMenu.addSeparator();
    // These are the same submenu objects as in the menu bar. addMenu does not take ownership of
    // them, so they outlive this local menu.
    qMenu.addMenu(m_pDisplayMenu);
    qMenu.addSeparator();
    qMenu.addMenu(m_pAlignMenu);
    qMenu.addSeparator();
    qMenu.addMenu(m_pTransformMenu);
    qMenu.addSeparator();
    qMenu.addAction(m_pShowLegendAction);
    // Blocks until the menu closes, which is why the menu can live on the stack.
    qMenu.exec(QCursor::pos());
}

// Makes the action the button's current one but keeps the button's own tips. The first call must
// come after the button has been given those tips, since only that call records them. Does nothing
// when either pointer is null.
void CMainWindow::SlotInitializeToolButton(QToolButton* pButton, QAction* pAction)
{
    if (!pButton || !pAction)
        return;
    // The button keeps the tips the tool bar gave it: the current action
    // would put its own there now and whenever it changes later.
    if (!pButton->property(s_szButtonToolTip).isValid()) {
        // Stored even when the tip is empty: an empty string is still a valid property value, so
        // the button counts as initialised from then on.
        pButton->setProperty(s_szButtonToolTip, pButton->toolTip());
        pButton->setProperty(s_szButtonStatusTip, pButton->statusTip());
    }
    // Copies the action's text, icon and tips to the button and adds the action to it if it was
    // not there. The tips therefore have to be saved before this line and put back after it.
    pButton->setDefaultAction(pAction);
    // One connection per action is enough, however many buttons show it or however often it is
    // chosen, as the slot looks up the buttons itself.
    connect(pAction, &QAction::changed, this, &CMainWindow::SlotRestoreButtonTips, Qt::UniqueConnection);
    RestoreButtonTips(pButton);
}

// Leaves the icon to the current action and takes the tips from the stored properties. It changes
// the button only and not the action, so it does not set off another changed signal.
void CMainWindow::RestoreButtonTips(QToolButton* pButton)
{
    if (!pButton->defaultAction())
        return;
    pButton->setIcon(pButton->defaultAction()->icon());
    pButton->setToolTip(pButton->property(s_szButtonToolTip).toString());
    pButton->setStatusTip(pButton->property(s_szButtonStatusTip).toString());
}

void CMainWindow::SlotRestoreButtonTips()
{
    // Null when the slot is called directly instead of through a signal, and then there is nothing
    // to restore.
    auto* pAction = qobject_cast<QAction*>(sender());
    if (!pAction)
        return;
    // An action may also sit in menus and on tool bars, and it stays attached to a button after
    // another action has become current there. Only a button that shows this action now and has
    // stored tips is touched; other buttons keep the tips of their action.
    for (QWidget* pWidget : pAction->associatedWidgets())
        if (auto* pButton = qobject_cast<QToolButton*>(pWidget))
            if (pButton->defaultAction() == pAction && pButton->property(s_szButtonToolTip).isValid())
                RestoreButtonTips(pButton);
}

// For a signal of a tool button that hands over the chosen action, which then becomes the button's
// current one. If the sender is not a tool button the cast gives null and the call has no effect.
void CMainWindow::SlotToolButtonClicked(QAction* pAction)
{
    SlotInitializeToolButton(qobject_cast<QToolButton*>(sender()), pAction);
}
