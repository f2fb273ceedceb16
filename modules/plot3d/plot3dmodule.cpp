/*
 * Carries out the program's requests on PLOT3D cases: create, open, restore, reload, save and
 * export, plus the actions that start them. Requests that name a simulation id go through
 * FindPlot3DSimulation, and its null result turns them into a refusal or no operation. Initialise
 * builds the actions and the tables indexed by item type bit, which the GUI methods read later.
 * Slots act on the active simulation and usually wrap their work in startAction and endAction. New
 * cases are registered with the simulation manager before their data are read, so a failed restore
 * has to discard them there.
 */
#include "modules/plot3d/plot3dmodule.h"

#include "core/userprompt.h"
#include "core/waitcursor.h"
#include "docks/listdialog.h"
#include "mainwindow/widgetmanager.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/datafileplace.h"
#include "simulation/reloadranges.h"
#include "simulation/gridexport.h"
#include "simulation/modulecategories.h"
#include "simulation/simulationfile.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMetaObject>
#include <QToolBar>

#include <algorithm>
#include <functional>

namespace {

// The slot is called by its name through the meta-object system, because widget 1 is known here
// only as a QWidget. A renamed slot would still compile and fail only at run time. Without a
// widget 1 nothing happens.
void RefreshMainWindow()
{
    if (QWidget* pWindow = CWidgetManager::Instance()->GetWidget(1))
        QMetaObject::invokeMethod(pWindow, "SlotActiveSimulationChanged");
}

} // namespace

// The id 1 and the name end up in stored data: RestoreSimulation compares the id with the first
// number of a record, and SaveSimulation and OpenSimulation hand the name to CSimulationFile.
// Changing either affects cases already written.
CPlot3DModule::CPlot3DModule()
    : CModuleInterface(1, "PLOT3D")
{
}

CPlot3DModule::~CPlot3DModule() = default;

// Gives null both for an id the manager does not know and for a simulation of another module. The
// callers rely on this instead of checking the id themselves, so -1 for "no active simulation" may
// be passed in.
CPlot3DSimulation* CPlot3DModule::FindPlot3DSimulation(qint64 nSimulationId)
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation || pSimulation->GetModuleId() != CPlot3DSimulation::ModuleId)
        return nullptr;
    return dynamic_cast<CPlot3DSimulation*>(pSimulation);
}

void CPlot3DModule::Initialise()
{
    // The surface action doubles as the mark that this method has run. A second pass would create
    // and connect new actions and append again to the import, export and icon lists.
    if (m_pSurfaceAction)
        return;
    m_pSurfaceAction = CreateAction(":/Icons/surface_new.png", tr("Surface"), tr("Create surface"));
    m_pCoordinateSurfaceAction =
        CreateAction(":/Icons/coordinatesurface_new.png", tr("Coordinate Surface"), tr("Create coordinate surface"));
    m_pISOSurfaceAction = CreateAction(":/Icons/multiphase_new.png", tr("ISO Surface"), tr("Create ISO surface"));
    m_pExtremePointAction = CreateAction(":/Icons/extreme_new.png", tr("Extreme Point"), tr("Create extreme point"));
    m_pStreamlineAction = CreateAction(":/Icons/Streamlines_new.png", tr("Streamline"), tr("Create streamline"));
    m_pModifyAction = CreateAction(":/Icons/edit.png", tr("Modify"), QString());
    m_pUnifyAction = CreateAction(":/Icons/unify.png", tr("Unify item data"), QString());
    m_pSurfacesToggle = CreateAction(":/Icons/surface.ico", tr("Surfaces"), QString());
    m_pCoordinateSurfacesToggle = CreateAction(":/Icons/coordinatesurface.png", tr("Coordinate Surfaces"), QString());
    m_pISOSurfacesToggle = CreateAction(":/Icons/multiphase.png", tr("ISO Surfaces"), QString());
    m_pFacesToggle = CreateAction(":/Icons/Face.ico", tr("Faces"), QString());
    m_pBlocksToggle = CreateAction(":/Icons/zone.ico", tr("Blocks"), QString());
    m_pExtremePointsToggle = CreateAction(":/Icons/extreme.png", tr("Extreme Point"), QString());
    m_pStreamlinesToggle = CreateAction(":/Icons/Streamlines.png", tr("Streamlines"), QString());
    m_pImportPlot3DAction = CreateAction(QString(), tr("Plot3D..."), QString());
    m_pImportDisplayAction = CreateAction(QString(), tr("Analyze Display..."), QString());
    m_pImportFieldViewAction = CreateAction(QString(), tr("FieldView Restart..."), QString());
    m_pExportPlot3DAction = CreateAction(QString(), tr("Plot3D..."), QString());
    m_qImportActions << m_pImportPlot3DAction << m_pImportDisplayAction << m_pImportFieldViewAction;
    m_qExportActions << m_pExportPlot3DAction;

    // The toggles are missing from this table because no slot here handles them; GetToggleMask
    // reads their checked state when asked.
    const QList<QPair<QAction*, void (CPlot3DModule::*)()>> qConnections{
        {m_pSurfaceAction, &CPlot3DModule::SlotCreateSurface},
        {m_pCoordinateSurfaceAction, &CPlot3DModule::SlotCreateCoordinateSurface},
        {m_pISOSurfaceAction, &CPlot3DModule::SlotCreateISOSurface},
        {m_pExtremePointAction, &CPlot3DModule::SlotCreateExtremePoint},
        {m_pStreamlineAction, &CPlot3DModule::SlotCreateStreamline},
        {m_pModifyAction, &CPlot3DModule::SlotModify},
        {m_pUnifyAction, &CPlot3DModule::SlotUnifyData},
        {m_pImportPlot3DAction, &CPlot3DModule::SlotImportPlot3D},
        {m_pImportDisplayAction, &CPlot3DModule::SlotImportAnalyzeDisp},
        {m_pImportFieldViewAction, &CPlot3DModule::SlotImportFieldViewRestart},
        {m_pExportPlot3DAction, &CPlot3DModule::SlotExportPlot3D}};
    for (const auto& q : qConnections)
        connect(q.first, &QAction::triggered, this, q.second);

    const QList<QAction*> qCreate{m_pSurfaceAction, m_pCoordinateSurfaceAction, m_pISOSurfaceAction,
                                  m_pExtremePointAction, m_pStreamlineAction};
    QMenu* pCreateMenu = CreateMenu(tr("Create"));
    pCreateMenu->addActions(qCreate);
    QMenu* pToolsMenu = CreateMenu(tr("Tools"));
    pToolsMenu->addAction(m_pUnifyAction);
    QToolBar* pToolBar = CreateToolBar(tr("Create Toolbar"), Qt::TopToolBarArea, tr("Create"));
    pToolBar->addActions(qCreate);

    // The position in this list is the bit number of the item type, and the texts below must
    // follow the same order. Blocks, for example, stand at index 4 and have mask 1 << 4 = 16;
    // streamlines at index 6 have mask 64. A new type belongs at the end, or the existing masks
    // shift.
    m_qToggleActions = {m_pSurfacesToggle,   m_pCoordinateSurfacesToggle, m_pISOSurfacesToggle, m_pFacesToggle,
                        m_pBlocksToggle,     m_pExtremePointsToggle,      m_pStreamlinesToggle};
    m_qItemTypeTexts = QStringList{tr("Surfaces"), tr("Coordinate Surfaces"), tr("ISO Surfaces"), tr("Faces"),
                                   tr("Blocks"),   tr("Extreme Points"),      tr("Streamlines")};
    // Everything starts out shown. The icons are collected in the same pass so that their index
    // agrees with the toggles and the texts.
    for (QAction* p : m_qToggleActions) {
        p->setCheckable(true);
        p->setChecked(true);
        m_qItemTypeIcons << p->icon();
    }
}

QAction* CPlot3DModule::GetAction(const QString& sText) const
{
    return ModuleCategories::FindActionByText(m_qActions, sText);
}

// With no active simulation the FieldView import stays reachable, since SlotImportFieldViewRestart
// can make a simulation of its own; the other import slots need an existing one. The pointer test
// covers a call made before Initialise.
void CPlot3DModule::HideGui()
{
    CModuleInterface::HideGui();
    if (GetActiveSimulationId() == -1 && m_pImportFieldViewAction)
        m_pImportFieldViewAction->setVisible(true);
}

// A simulation of another module, or none, hides this module's GUI, so this can be called on each
// change of the active simulation.
void CPlot3DModule::UpdateGui(qint64 nSimulationId)
{
    if (!FindPlot3DSimulation(nSimulationId)) {
        HideGui();
        return;
    }
    ShowGui(m_qToggleActions, GetSimulationActions(nSimulationId));
}

bool CPlot3DModule::IsEditableSimulation(qint64 nSimulationId) const
{
    return FindPlot3DSimulation(nSimulationId) != nullptr;
}

bool CPlot3DModule::CanSaveSimulation(qint64 nSimulationId) const
{
    return FindPlot3DSimulation(nSimulationId) != nullptr;
}

// Returns false without touching the path when the id is not a PLOT3D simulation. The active
// viewer id goes along to the writer.
bool CPlot3DModule::SaveSimulation(const QString& sFilePath, qint64 nSimulationId)
{
    CPlot3DSimulation* pSimulation = FindPlot3DSimulation(nSimulationId);
    if (!pSimulation)
        return false;
    return CSimulationFile::Save(sFilePath, GetName(), pSimulation, GetActiveViewerId());
}

// The lambda is a factory: it supplies the empty simulation of the right class, and
// CSimulationFile decides when to call it.
qint64 CPlot3DModule::OpenSimulation(const QString& sFilePath, qint64 nViewId)
{
    return CSimulationFile::Open(sFilePath, GetName(), [] { return new CPlot3DSimulation(); }, nViewId);
}

// The result directory is ignored; the user names the files in the dialog. The case is registered
// first because the later steps need its id and its views.
qint64 CPlot3DModule::CreateAnalysisSimulation(const QString&, qint64 nViewId)
{
    auto* pSimulation = new CPlot3DSimulation();
    // A view id of -1 stands for the active viewer, here as in the restore from data files.
    const qint64 nView = nViewId == -1 ? GetActiveViewerId() : nViewId;
    CSimulationManager* pManager = CSimulationManager::Instance();
    const qint64 nId = pManager->AddSimulation(pSimulation, nView);
    {
        // The empty case is drawn with the next frame: behind the dialog,
        // or within the frame of the data read.
        CWaitCursor qCursor;
        // The inner block ends the wait cursor before the dialog opens. Without it the user would
        // face a dialog under a busy cursor.
        pSimulation->UpdateViewsLater();
    }
    // The display file dialog comes once for each view that shows the case, and only after data
    // were read. Zooming follows last, when there is something to fit.
    if (pSimulation->ReadDataWithDialog()) {
        pSimulation->UpdateViews();
        for (qint64 nShown : pManager->GetViewerIdsOfSimulation(nId))
            pSimulation->LoadDisplayFileDialog(nShown);
        CWidgetManager::Instance()->ZoomToFitSimulation(nId);
    }
    // The id is returned even when the dialog was cancelled: the empty case stays registered and
    // can be filled later by an import.
    return nId;
}

// Tries two sources in turn: the simulation file named in the record, then the data files named in
// it. Returns -1 when the record belongs to another module, is damaged, or leads to nothing
// readable. A view id of -1 is resolved here only for the second source; the first passes it on to
// OpenSimulation.
qint64 CPlot3DModule::RestoreSimulation(const QByteArray& qIdentity, qint64 nViewId)
{
    if (qIdentity.isEmpty())
        return -1;
    // The record begins with the module id as a 64-bit number, followed by the path of the
    // simulation file. CanRestoreSimulation decodes the same two fields, so a change of layout or
    // byte order must be made in both.
    QDataStream qStream(qIdentity);
    qStream.setByteOrder(QDataStream::BigEndian);
    qint64 nModule = -1;
    qStream >> nModule;
    if (nModule != GetId())
        return -1;
    QString sPath;
    qStream >> sPath;
    // Catches a record that ends within the path. An empty path that was read completely passes:
    // it marks a case never saved as a simulation file.
    if (qStream.status() != QDataStream::Ok)
        return -1;
    CSimulationManager* pManager = CSimulationManager::Instance();
    // Moved with the restart file, the simulation file is found beside it.
    if (!sPath.isEmpty())
        sPath = DataFilePlace::Locate(sPath, DataFilePlace::RestartFolders());
    if (!sPath.isEmpty() && QFileInfo(sPath).isFile()) {
        // Once the file exists its result is final. If opening fails, that id is returned as it is
        // and the data files are not tried.
        const qint64 nOpened = OpenSimulation(sPath, nViewId);
        // Reopened from its file the case reads no function files; the
        // restart shows what was on screen, with them.
        CPlot3DSimulation* pOpened = FindPlot3DSimulation(nOpened);
        // FindPlot3DSimulation gives null after a failed open, hence the first test. A failed
        // reload is reported, yet the opened case is kept, unlike the data-file branch below,
        // which discards it.
        if (pOpened && pOpened->TakeFunctionFilesOfIdentity(qIdentity)) {
            CWaitCursor qCursor;
            if (!pOpened->ReloadData()) {
                qCursor.Restore();
                UserPrompt()->Critical(tr("Read Data"), pOpened->GetReadError());
            }
            pOpened->UpdateViews();
        }
        return nOpened;
    }

    // A case never saved as a simulation file, or whose file is gone, comes
    // back from the data files its record names (found where they moved,
    // DataFilePlace).
    auto* pSimulation = new CPlot3DSimulation();
    // Until AddSimulation the new object belongs to this method, so each early return has to
    // delete it. Afterwards it may only be removed through the manager.
    if (!pSimulation->TakeDataFilesOfIdentity(qIdentity)) {
        delete pSimulation;
        return -1;
    }
    // Must come before the grid file test below, which looks at the path as it stands after moved
    // files have been located.
    pSimulation->LocateMovedDataFiles();
    DataFilePlace::TakeMoves();
    // A saved case found neither as a file nor by its data: the import names
    // the simulation file it looked for.
    if (!sPath.isEmpty() && !QFileInfo(pSimulation->GetGridFile()).isFile()) {
        delete pSimulation;
        return -1;
    }
    // The wait cursor starts only now, after the cheap checks, and covers the reading of the data.
    const qint64 nId = pManager->AddSimulation(pSimulation, nViewId == -1 ? GetActiveViewerId() : nViewId);
    CWaitCursor qCursor;
    if (!pSimulation->ReloadData()) {
        // The text is copied out first, because pSimulation must not be used once the manager has
        // discarded it.
        const QString sError = pSimulation->GetReadError();
        pManager->DiscardSimulation(nId);
        qCursor.Restore();
        UserPrompt()->Critical(tr("Restore Simulation"),
                               tr("The PLOT3D case could not be read again from its data files: %1").arg(sError));
        return -1;
    }
    pSimulation->UpdateViews();
    return nId;
}

// Follows the decisions of RestoreSimulation without opening or registering anything. True means
// that a starting file was found, not that the restore will succeed: the Q and function files are
// not checked, and no data are read.
bool CPlot3DModule::CanRestoreSimulation(const QByteArray& qIdentity) const
{
    QDataStream qStream(qIdentity);
    qStream.setByteOrder(QDataStream::BigEndian);
    qint64 nModule = -1;
    QString sPath;
    qStream >> nModule >> sPath;
    if (qStream.status() != QDataStream::Ok || nModule != GetId())
        return false;
    if (!sPath.isEmpty() && QFileInfo(DataFilePlace::Locate(sPath, DataFilePlace::RestartFolders())).isFile())
        return true;
    // The probe lives on the stack and is never given to the manager. The order of the && matters:
    // the grid file name is meaningful only after the record has been taken over.
    CPlot3DSimulation qProbe;
    return qProbe.TakeDataFilesOfIdentity(qIdentity) &&
           QFileInfo(DataFilePlace::Locate(qProbe.GetGridFile(), DataFilePlace::SearchFolders(&qProbe))).isFile();
}

// The order of steps is essential: ranges are captured while the old data still exist, kept file
// data are forgotten, then the read runs, and only afterwards are the ranges adapted to the new
// data. Returns whether the read itself worked; analysis plots that could not be restored give a
// warning but still count as success.
bool CPlot3DModule::ReloadSimulationData(qint64 nSimulationId)
{
    CPlot3DSimulation* pSimulation = FindPlot3DSimulation(nSimulationId);
    if (!pSimulation)
        return false;
    CWaitCursor qCursor;
    // The read keeps the analysis filters and items (saved before it and
    // made again after it); colour ranges that were the data's become the
    // new data's.
    const QVector<SReloadRange> qRanges = ReloadRanges::Capture(nSimulationId);
    // Files kept registered by name are read anew: the solver may have
    // written them again since.
    CSolutionManager::Instance()->ForgetReadData(nSimulationId);
    const bool bRead = pSimulation->ReloadData();
    // These steps apply to new data only. After a failed read they are skipped, while the views
    // are still updated below and the error is shown.
    if (bRead) {
        pSimulation->RefreshChangedVariables();
        ReloadRanges::Follow(nSimulationId, qRanges);
        ReloadRanges::KeepDropped(nSimulationId, qRanges, pSimulation->DroppedColourings());
    }
    // With more than one time in the data the main window is told to refresh itself as for a
    // change of active simulation; a case with a single time does without it.
    if (bRead && pSimulation->GetTimeCount() > 1)
        RefreshMainWindow();
    pSimulation->UpdateViews();
    // The cursor is restored before a message box can appear, since the box waits for the user.
    qCursor.Restore();
    if (!bRead)
        UserPrompt()->Critical(tr("Read Data"), pSimulation->GetReadError());
    if (bRead && !pSimulation->IsAnalysisRestored())
        UserPrompt()->Warning(tr("Analysis Data"),
                              tr("The analysis plots and tables could not all be restored after the data were read "
                                 "again; those that could not are unchanged."));
    return bRead;
}

// Works out the enabled states from the selection in the given view. It returns early when the
// simulation is not PLOT3D or the actions do not exist yet, so the pointers below are valid.
void CPlot3DModule::UpdateActionStates(qint64 nViewId, qint64 nSimulationId)
{
    const CPlot3DSimulation* pSimulation = FindPlot3DSimulation(nSimulationId);
    if (!pSimulation || !m_pSurfaceAction) {
        HideGui();
        return;
    }
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    const QList<ISelectable*> qSelected = pSelectables->GetSelectedSelectables(nViewId, nSimulationId, -1);
    const QVector<qint64> qMasks = pSelectables->GetMaskList(qSelected);
    // Surfaces can be made from blocks (16) or faces (8), the two kinds that
    // CreateSurfacesFromSelection reads. The mask list must have a single entry: {16} enables the
    // action, {16, 8} does not.
    m_pSurfaceAction->setEnabled(qMasks.size() == 1 && (qMasks[0] == 16 || qMasks[0] == 8));
    // These four are available whatever is selected, even with an empty selection.
    for (QAction* p : {m_pCoordinateSurfaceAction, m_pISOSurfaceAction, m_pExtremePointAction, m_pStreamlineAction})
        p->setEnabled(true);
    m_pModifyAction->setEnabled(pSimulation->IsSelectionCompatible(nViewId));
    // Needs exactly one selected item, and it must be a block. The isEmpty test keeps the index
    // from reaching into an empty list.
    m_pUnifyAction->setEnabled(qSelected.size() == 1 && (qMasks.isEmpty() ? 0 : qMasks[0]) == 16);
    m_pImportPlot3DAction->setEnabled(true);
}

void CPlot3DModule::FillContextMenu(QMenu* pMenu, qint64 nSimulationId)
{
    if (!pMenu || !m_pSurfaceAction || !CSimulationManager::Instance()->GetSimulation(nSimulationId))
        return;
    pMenu->addAction(m_pModifyAction);
    pMenu->addSeparator();
    // Relies on the state last set by UpdateActionStates, which therefore has to run before the
    // menu is filled. The unify entry is left out when disabled, while the other entries are added
    // regardless of their state.
    if (m_pUnifyAction->isEnabled()) {
        pMenu->addAction(m_pUnifyAction);
        pMenu->addSeparator();
    }
    pMenu->addActions({m_pSurfaceAction, m_pCoordinateSurfaceAction, m_pISOSurfaceAction, m_pExtremePointAction,
                       m_pStreamlineAction});
    pMenu->addSeparator();
}

// The same actions as m_qToggleActions but in another order, so an index here is no bit number:
// Faces come second here, yet have index 3 and mask 8 there.
QVector<QAction*> CPlot3DModule::GetSimulationActions(qint64 nSimulationId)
{
    if (!FindPlot3DSimulation(nSimulationId) || m_qToggleActions.isEmpty())
        return {};
    return {m_pSurfacesToggle,     m_pFacesToggle,         m_pBlocksToggle,      m_pCoordinateSurfacesToggle,
            m_pISOSurfacesToggle, m_pExtremePointsToggle, m_pStreamlinesToggle};
}

// Item type masks, blocks first. Faces (8) are the one type of the toggle list that is left out.
QVector<qint64> CPlot3DModule::GetCreatableItemTypes(qint64 nSimulationId) const
{
    if (!FindPlot3DSimulation(nSimulationId))
        return {};
    return {16, 1, 2, 4, 32, 64};
}

// The mask is turned into a list index: 32 is bit 5, which gives "Extreme Points". GetItemTypeIcon
// works the same way on the icons.
QString CPlot3DModule::GetItemTypeText(qint64 nItemType) const
{
    return ModuleCategories::EntryAt(m_qItemTypeTexts, BitIndex(nItemType));
}

// The argument is not a mask here: 0 gives "Block" and any other value gives "Unknown", the block
// mask 16 included. The texts are not translated.
QString CPlot3DModule::GetItemTypeName(qint64 nItemType) const
{
    return nItemType == 0 ? QStringLiteral("Block") : QStringLiteral("Unknown");
}

QIcon CPlot3DModule::GetItemTypeIcon(qint64 nItemType) const
{
    return ModuleCategories::EntryAt(m_qItemTypeIcons, BitIndex(nItemType));
}

// GetSimulationActions is declared non-const in the interface, hence the cast; this implementation
// changes no member.
qint64 CPlot3DModule::GetToggleMask(qint64 nSimulationId) const
{
    return ModuleCategories::CheckedToggleMask(
        m_qToggleActions, const_cast<CPlot3DModule*>(this)->GetSimulationActions(nSimulationId));
}

// The creators of the derived selectables run inside one undoable action of
// the simulation, on the active view's selection.
void CPlot3DModule::RunOnActiveSimulation(const std::function<void(CPlot3DSimulation*, qint64)>& fnCommand)
{
    // The return for a missing simulation comes before startAction, so no action is left open.
    CPlot3DSimulation* pSimulation = FindPlot3DSimulation(GetActiveSimulationId());
    if (!pSimulation)
        return;
    pSimulation->startAction();
    fnCommand(pSimulation, GetActiveViewerId());
    pSimulation->endAction(false);
}

void CPlot3DModule::SlotCreateSurface()
{
    RunOnActiveSimulation([](CPlot3DSimulation* p, qint64 nView) { p->CreateSurfacesFromSelection(nView); });
}

void CPlot3DModule::SlotCreateCoordinateSurface()
{
    // The true asks for the new item to be selected; the id returned by the creator is not needed
    // here. The three slots below do the same.
    RunOnActiveSimulation([](CPlot3DSimulation* p, qint64 nView) { p->CreateCoordinateSurface(nView, true); });
}

void CPlot3DModule::SlotCreateISOSurface()
{
    RunOnActiveSimulation([](CPlot3DSimulation* p, qint64 nView) { p->CreateIsoSurface(nView, true); });
}

void CPlot3DModule::SlotCreateExtremePoint()
{
    RunOnActiveSimulation([](CPlot3DSimulation* p, qint64 nView) { p->CreateExtremePoint(nView, true); });
}

void CPlot3DModule::SlotCreateStreamline()
{
    RunOnActiveSimulation([](CPlot3DSimulation* p, qint64 nView) { p->CreateStreamline(nView, true); });
}

void CPlot3DModule::SlotModify()
{
    CPlot3DSimulation* pSimulation = FindPlot3DSimulation(GetActiveSimulationId());
    if (!pSimulation)
        return;
    const qint64 nViewId = GetActiveViewerId();
    // Does nothing for an incompatible selection, such as one with a face in it; the test is
    // therefore repeated before the message, which must not appear for a selection that was never
    // passed on.
    pSimulation->UpdateSelection(nViewId);
    // No dock edits a PLOT3D block: the command says so rather than do nothing.
    if (pSimulation->IsSelectionCompatible(nViewId) && pSimulation->IsBlockSelection(nViewId) &&
        !pSimulation->IsSurfaceSelection(nViewId))
        CWidgetManager::Instance()->ShowStatusMessage(
            tr("PLOT3D blocks have no settings of their own to modify: the Display menu sets how they are drawn."));
}

void CPlot3DModule::SlotUnifyData()
{
    if (FindPlot3DSimulation(GetActiveSimulationId()))
        UnifySelectedItemData(GetActiveSimulationId());
}

// Reads into the active simulation and creates none. The action is closed whether or not the user
// completes the dialog.
void CPlot3DModule::SlotImportPlot3D()
{
    CPlot3DSimulation* pSimulation = FindPlot3DSimulation(GetActiveSimulationId());
    if (!pSimulation)
        return;
    pSimulation->startAction();
    pSimulation->ReadDataWithDialog();
    pSimulation->endAction(false);
}

// Searches the simulation's folder and its subfolders for display files, lets the user pick one
// and applies it to the active view. An unset folder ends in the same message as a folder without
// such files.
void CPlot3DModule::SlotImportAnalyzeDisp()
{
    CPlot3DSimulation* pSimulation = FindPlot3DSimulation(GetActiveSimulationId());
    if (!pSimulation)
        return;
    const QString sDirectory = pSimulation->GetString("Directory", QString());
    QStringList qPaths;
    if (!sDirectory.isEmpty()) {
        QDirIterator qIterator(sDirectory, {"*.disp"}, QDir::Files, QDirIterator::Subdirectories);
        while (qIterator.hasNext())
            qPaths << qIterator.next();
    }
    if (qPaths.isEmpty()) {
        UserPrompt()->Information(tr("Import Analyze Display"),
                                  tr("No display files were found in the folder of this simulation."));
        return;
    }
    // Sorts by full path in descending order, and must precede the making of the names so that
    // both lists share their row numbers. The comparison is by character: within one folder
    // run_9.disp comes before run_10.disp.
    std::sort(qPaths.begin(), qPaths.end(), std::greater<QString>());
    QStringList qNames;
    for (const QString& s : qPaths)
        qNames << QFileInfo(s).fileName();
    CListDialog qDialog;
    qDialog.setWindowTitle(tr("Import Analyze Display"));
    qDialog.SetHeaderLabel(tr("Available Display Files"));
    qDialog.SetSelectionMode(QAbstractItemView::SingleSelection);
    qDialog.AddCheckBox(tr("Read Data (Refresh)"), false);
    qDialog.SetItems(qPaths, qNames, QString());
    qDialog.SetSelectedRows({0});
    if (qDialog.Run() != QDialog::Accepted || qDialog.m_qSelectedRowList.isEmpty())
        return;
    // The row chosen in the dialog indexes the sorted paths. The value call yields an empty string
    // for a row out of range instead of failing.
    const QString sFile = qPaths.value(int(qDialog.m_qSelectedRowList.first()));
    pSimulation->startAction();
    pSimulation->LoadDisplayFile(sFile, GetActiveViewerId());
    pSimulation->endAction(false);
    // The optional reload starts after endAction, so it lies outside the action that loads the
    // display file. ReloadSimulationData shows its own error messages.
    if (qDialog.IsCheckBoxChecked())
        ReloadSimulationData(pSimulation->GetId());
}

// Unlike SlotImportPlot3D this also works without an active PLOT3D simulation: it then registers
// an empty one and reads into that. The reading uses the same dialog in both cases.
void CPlot3DModule::SlotImportFieldViewRestart()
{
    const qint64 nView = GetActiveViewerId();
    CPlot3DSimulation* pSimulation = FindPlot3DSimulation(GetActiveSimulationId());
    if (!pSimulation) {
        pSimulation = new CPlot3DSimulation();
        CSimulationManager* pManager = CSimulationManager::Instance();
        const qint64 nId = pManager->AddSimulation(pSimulation, nView);
        // The new case must be the active one before the main window is told to refresh, as the
        // slot called there reacts to the active simulation.
        pManager->SetActiveSimulationId(nView, nId);
        RefreshMainWindow();
    }
    pSimulation->startAction();
    pSimulation->ReadDataWithDialog();
    pSimulation->endAction(false);
}

void CPlot3DModule::SlotExportPlot3D()
{
    CPlot3DSimulation* pSimulation = FindPlot3DSimulation(GetActiveSimulationId());
    if (!pSimulation)
        return;
    if (pSimulation->GetBlockItems().isEmpty()) {
        UserPrompt()->Information(tr("Export Plot3D"), tr("The simulation has no blocks to write."));
        return;
    }
    // A file was chosen but does not hold the grids: the user is told why.
    QString sFileName;
    // ExportGridFile fills in the file name. If it fails and the name is still empty, no file was
    // chosen, and the method ends without a message.
    if (!pSimulation->ExportGridFile(GetActiveViewerId(), sFileName, true) && !sFileName.isEmpty())
        GridExport::ReportExportFailure(sFileName, pSimulation->GetLastError());
}
