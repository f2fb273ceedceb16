/*
 * Builds the menus, toolbars, toggles and docks shared by the unstructured solver modules and
 * answers questions about a simulation's item types. Initialise creates the actions once and must
 * run before the methods that use them. Most queries and GUI updates first pass the simulation id
 * through FindModuleSimulation, so an id that is unknown or belongs to another module gives an
 * empty answer or hides the GUI. Item types are tied to toggles, texts and icons by bit position,
 * so these three lists must keep one order. Commands that create or import items run through
 * RunInAction, which brackets the change on the active simulation.
 */
#include "simulation/modulecategories.h"
#include "simulation/unstructured/unstructuredmodule.h"

#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

// Has no QObject parent, so Qt's parent ownership does not delete the module. No action exists yet
// after construction; Initialise creates them.
CUnstructuredModule::CUnstructuredModule(int nId, const QString& sName)
    : QObject(nullptr)
    , CModuleInterface(nId, sName)
{
}

CUnstructuredModule::~CUnstructuredModule()
{
    // The toggle list holds plain pointers, so clearing it deletes no action.
    m_qToggleActions.clear();
    m_qItemTypeTexts.clear();
    m_qItemTypeIcons.clear();
}

// Returns null both for an id the manager does not know and for a simulation of another module.
// Callers use this one null test for both cases.
ISimulation* CUnstructuredModule::FindModuleSimulation(qint64 nSimulationId) const
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    return pSimulation && pSimulation->GetModuleId() == GetId() ? pSimulation : nullptr;
}

void CUnstructuredModule::Initialise()
{
    // The first action created doubles as the mark that setup has run, so a repeated call adds no
    // second set of menus, toolbars or connections.
    if (m_pCreateCoordinateSurfaceAction)
        return;
    PrepareSolverTables();

    m_pCreateCoordinateSurfaceAction =
        CreateAction(":/Icons/coordinatesurface_new.png", tr("Coordinate Surface"), tr("Create coordinate surface"));
    m_pCreateISOSurfaceAction = CreateAction(":/Icons/multiphase_new.png", tr("ISO Surface"), tr("Create ISO surface"));
    m_pCreateExtremePointAction =
        CreateAction(":/Icons/extreme_new.png", tr("Extreme Point"), tr("Create extreme point"));
    m_pCreateStreamlineAction =
        CreateAction(":/Icons/Streamlines_new.png", tr("Streamlines"), tr("Create Streamlines"));
    m_pModifyAction = CreateAction(":/Icons/edit.png", tr("Modify"), QString());
    m_pSolverAction = CreateAction(":/Icons/solver.png", tr("Solver..."), QString());
    m_pStartRunAction = CreateAction(":/Icons/start.ico", tr("Start Run..."), QString());
    m_pStopRunAction = CreateAction(":/Icons/stop.ico", tr("Stop Run"), QString());
    m_pCoordinateSurfacesToggle = CreateAction(":/Icons/coordinatesurface.png", tr("Coordinate Surfaces"), QString());
    m_pISOSurfacesToggle = CreateAction(":/Icons/multiphase.png", tr("ISO Surfaces"), QString());
    m_pBlocksToggle = CreateAction(":/Icons/zone.ico", tr("Blocks"), QString());
    m_pExtremePointToggle = CreateAction(":/Icons/extreme.png", tr("Extreme Point"), QString());
    m_pBoundaryConditionsToggle = CreateAction(":/Icons/boundary.ico", tr("Boundary Conditions"), QString());
    m_pStreamlinesToggle = CreateAction(":/Icons/Streamlines.png", tr("Streamlines"), QString());
    m_pLogFilesToggle = CreateAction(":/Icons/log.png", tr("Log Files"), QString());
    m_pImportStarCDAction = CreateAction(QString(), tr("STAR CD..."), QString());
    m_pImportCgnsAction = CreateAction(QString(), tr("CGNS..."), QString());
    m_pImportDisplayAction = CreateAction(QString(), tr("Analyze Display..."), QString());
    m_pExportInputFileAction = CreateAction(QString(), tr("Input File..."), QString());

    // In bit order: blocks, boundary conditions, coordinate surfaces,
    // iso-surfaces, extreme points, log files, streamlines.
    const QVector<QAction*> qToggles{m_pBlocksToggle,       m_pBoundaryConditionsToggle, m_pCoordinateSurfacesToggle,
                                     m_pISOSurfacesToggle,  m_pExtremePointToggle,       m_pLogFilesToggle,
                                     m_pStreamlinesToggle};
    // Must come before the setChecked calls further down, because an action that is not checkable
    // never reports itself as checked.
    for (QAction* p : qToggles)
        p->setCheckable(true);
    m_qImportActions << m_pImportStarCDAction << m_pImportCgnsAction << m_pImportDisplayAction;
    m_qExportActions << m_pExportInputFileAction;

    // Pairs each command with its slot. The toggles are absent because their checked state is read
    // on demand, in GetToggleMask.
    const QList<QPair<QAction*, void (CUnstructuredModule::*)()>> qConnections{
        {m_pCreateCoordinateSurfaceAction, &CUnstructuredModule::SlotCreateCoordinateSurface},
        {m_pCreateISOSurfaceAction, &CUnstructuredModule::SlotCreateISOSurface},
        {m_pCreateExtremePointAction, &CUnstructuredModule::SlotCreateExtremePoint},
        {m_pCreateStreamlineAction, &CUnstructuredModule::SlotCreateStreamline},
        {m_pModifyAction, &CUnstructuredModule::SlotModify},
        {m_pSolverAction, &CUnstructuredModule::SlotSolver},
        {m_pStartRunAction, &CUnstructuredModule::SlotStartRun},
        {m_pStopRunAction, &CUnstructuredModule::SlotStopRun},
        {m_pImportStarCDAction, &CUnstructuredModule::SlotImportStarCD},
        {m_pImportCgnsAction, &CUnstructuredModule::SlotImportCgns},
        {m_pImportDisplayAction, &CUnstructuredModule::SlotImportAnalyzeDisp},
        {m_pExportInputFileAction, &CUnstructuredModule::SlotExportInputFile}};
    for (const auto& q : qConnections)
        connect(q.first, &QAction::triggered, this, q.second);
    CreateExtraActions();

    // The same action objects go into the menu and the toolbar, so a changed icon or enabled state
    // shows in both places at once.
    const QList<QAction*> qCreate{m_pCreateCoordinateSurfaceAction, m_pCreateISOSurfaceAction,
                                  m_pCreateExtremePointAction, m_pCreateStreamlineAction};
    CreateMenu(tr("Create"))->addActions(qCreate);
    QMenu* pSimulationMenu = CreateMenu(tr("Simulation"));
    pSimulationMenu->addAction(m_pSolverAction);
    pSimulationMenu->addSeparator();
    pSimulationMenu->addAction(m_pStartRunAction);
    pSimulationMenu->addAction(m_pStopRunAction);

    CreateToolBar(tr("Create Toolbar"), Qt::TopToolBarArea, tr("Create"))->addActions(qCreate);
    QToolBar* pRunToolBar = CreateToolBar(tr("Run Toolbar"), Qt::TopToolBarArea, tr("Run"));
    pRunToolBar->addAction(m_pStopRunAction);
    pRunToolBar->addAction(m_pStartRunAction);

    // The texts and icons must follow the order of qToggles, since GetItemTypeText and
    // GetItemTypeIcon look both up by the same bit index. Index 2, for example, is the coordinate
    // surfaces toggle, the text "Coordinate Surfaces" and that toggle's icon. A new type needs its
    // entry at the same position in the toggles and the texts; the icons follow from the loop
    // below.
    m_qToggleActions = qToggles;
    m_qItemTypeTexts = QStringList{tr("Unstructured Blocks"), tr("Boundary Conditions"), tr("Coordinate Surfaces"),
                                   tr("ISO Surfaces"),        tr("Extreme Points"),      tr("Log Files"),
                                   tr("Streamlines")};
    for (QAction* p : m_qToggleActions) {
        p->setChecked(true);
        m_qItemTypeIcons << p->icon();
    }

    CreateDocks();
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged, this,
            &CUnstructuredModule::SlotSimulationProcessStateChanged);
}

// Hides the module's GUI when the simulation is not one of its own. Otherwise the common toggles
// are shown first and UpdateExtraGui runs after them.
void CUnstructuredModule::UpdateGui(qint64 nSimulationId)
{
    ISimulation* pSimulation = FindModuleSimulation(nSimulationId);
    if (!pSimulation) {
        HideGui();
        return;
    }
    ShowGui(m_qToggleActions, GetSimulationActions(nSimulationId));
    UpdateExtraGui(pSimulation);
}

bool CUnstructuredModule::IsEditableSimulation(qint64 nSimulationId) const
{
    return FindModuleSimulation(nSimulationId) != nullptr;
}

bool CUnstructuredModule::CanSaveSimulation(qint64 nSimulationId) const
{
    return FindModuleSimulation(nSimulationId) != nullptr;
}

// Every mode other than the edit mode counts as analysis. A simulation of another module gives
// false, so false alone does not prove edit mode.
bool CUnstructuredModule::IsAnalysisSimulation(qint64 nSimulationId) const
{
    const ISimulation* pSimulation = FindModuleSimulation(nSimulationId);
    return pSimulation && GetSimulationMode(pSimulation) != GetEditModeValue();
}

// Dereferences the actions directly, so Initialise must have run.
void CUnstructuredModule::UpdateActionStates(qint64 nViewId, qint64 nSimulationId)
{
    ISimulation* pSimulation = FindModuleSimulation(nSimulationId);
    if (!pSimulation) {
        HideGui();
        return;
    }
    // Modify depends on the view as well as the simulation: it is enabled only while the selection
    // is compatible with this view.
    m_pModifyAction->setEnabled(pSimulation->IsSelectionCompatible(nViewId));
    for (QAction* p : {m_pImportStarCDAction, m_pExportInputFileAction, m_pSolverAction, m_pStartRunAction})
        p->setEnabled(true);
    SetRunIcons(pSimulation->IsRunning());
}

// Start Run only changes its icon and keeps its enabled state, while Stop Run can be clicked only
// during a run.
void CUnstructuredModule::SetRunIcons(bool bRunning)
{
    m_pStartRunAction->setIcon(QIcon(bRunning ? ":/Icons/running.png" : ":/Icons/start.ico"));
    m_pStopRunAction->setEnabled(bRunning);
}

// Asks the manager directly, so here the simulation only has to exist; its module is not compared.
void CUnstructuredModule::FillContextMenu(QMenu* pMenu, qint64 nSimulationId)
{
    if (!pMenu || !CSimulationManager::Instance()->GetSimulation(nSimulationId))
        return;
    pMenu->addAction(m_pModifyAction);
    pMenu->addSeparator();
    pMenu->addAction(m_pCreateCoordinateSurfaceAction);
    pMenu->addSeparator();
}

QVector<QAction*> CUnstructuredModule::GetSimulationActions(qint64 nSimulationId)
{
    return GetOfferedToggles(nSimulationId);
}

// This order differs from the bit order of m_qToggleActions, so a position in this list must not
// serve as a bit index. Boundary conditions come first here but second there, after the blocks.
QVector<QAction*> CUnstructuredModule::GetOfferedToggles(qint64 nSimulationId) const
{
    if (!FindModuleSimulation(nSimulationId))
        return {};
    return {m_pBoundaryConditionsToggle, m_pBlocksToggle,       m_pCoordinateSurfacesToggle, m_pISOSurfacesToggle,
            m_pExtremePointToggle,       m_pStreamlinesToggle,  m_pLogFilesToggle};
}

// Returns type bits, not list indexes. Streamlines come before log files here, the reverse of the
// toggle list, so the two lists cannot be matched by position.
QVector<qint64> CUnstructuredModule::GetCreatableItemTypes(qint64 nSimulationId) const
{
    if (!FindModuleSimulation(nSimulationId))
        return {};
    return {GetBlocksTypeBit(),     GetBoundaryConditionsTypeBit(), GetCoordinateSurfacesTypeBit(),
            GetIsoSurfacesTypeBit(), GetExtremePointsTypeBit(),     GetStreamlinesTypeBit(),
            GetLogFilesTypeBit()};
}

// Turns the type bit into an index first: the bit at index 5 gives "Log Files".
QString CUnstructuredModule::GetItemTypeText(qint64 nItemType) const
{
    return ModuleCategories::EntryAt(m_qItemTypeTexts, BitIndex(nItemType));
}

QIcon CUnstructuredModule::GetItemTypeIcon(qint64 nItemType) const
{
    return ModuleCategories::EntryAt(m_qItemTypeIcons, BitIndex(nItemType));
}

// Compares with item types rather than the category bits used by GetItemTypeText. The names are
// not passed through tr(), so they stay the same in every interface language. Types other than
// block and log give "Unknown".
QString CUnstructuredModule::GetItemTypeName(qint64 nItemType) const
{
    if (nItemType == GetBlockItemType())
        return "Block";
    if (nItemType == GetLogItemType())
        return "Log";
    return "Unknown";
}

// Passes two lists: m_qToggleActions in bit order, and the toggles offered for this simulation.
// The second is empty for a simulation of another module.
qint64 CUnstructuredModule::GetToggleMask(qint64 nSimulationId) const
{
    return ModuleCategories::CheckedToggleMask(m_qToggleActions, GetOfferedToggles(nSimulationId));
}

// ---------------------------------------------------------------------------
// Item actions

void CUnstructuredModule::RunInAction(const std::function<void(ISimulation*)>& fHook)
{
    ISimulation* pSimulation = GetActiveSimulation();
    if (!pSimulation)
        return;
    pSimulation->startAction();
    fHook(pSimulation);
    pSimulation->endAction(false);
}

void CUnstructuredModule::SlotCreateCoordinateSurface()
{
    // The view is read before the action starts, so the item goes to the view active at the click.
    // The other create slots do the same.
    const qint64 nView = GetActiveViewerId();
    RunInAction([&](ISimulation* p) { CreateCoordinateSurfaceItem(p, nView, true); });
}

void CUnstructuredModule::SlotCreateISOSurface()
{
    const qint64 nView = GetActiveViewerId();
    RunInAction([&](ISimulation* p) { CreateIsoSurfaceItem(p, nView, true); });
}

void CUnstructuredModule::SlotCreateExtremePoint()
{
    const qint64 nView = GetActiveViewerId();
    RunInAction([&](ISimulation* p) { CreateExtremePointItem(p, nView, true); });
}

void CUnstructuredModule::SlotCreateStreamline()
{
    const qint64 nView = GetActiveViewerId();
    RunInAction([&](ISimulation* p) { CreateStreamlineItem(p, nView, true); });
}

void CUnstructuredModule::SlotImportStarCD()
{
    RunInAction([&](ISimulation* p) { ImportStarCD(p); });
}

void CUnstructuredModule::SlotImportCgns()
{
    RunInAction([&](ISimulation* p) { ImportCgns(p); });
}

// Unlike the create and import slots, this calls the simulation without the startAction and
// endAction bracket. Without an active simulation it does nothing.
void CUnstructuredModule::SlotModify()
{
    if (ISimulation* pSimulation = GetActiveSimulation())
        pSimulation->UpdateSelection(GetActiveViewerId());
}

// Hands on the active id unchecked; whether a simulation is active is not tested here.
void CUnstructuredModule::SlotSolver()
{
    ShowSolverDock(GetActiveSimulationId());
}
