/*
 * Connects Kovra simulations to the application window. Initialise builds the actions first, then
 * the menus, tool bars, category lists and docks that use them; UpdateGui and UpdateActionStates
 * later show and enable them for the simulation in view. The simulation's mode drives these
 * choices: 0 is editable, other values mean analysis. Simulations are made new, opened from a
 * file, built from a result directory or restored from identity bytes, with -1 as the failure
 * answer. Categories share one numbering across the table, the toggle actions and the panel's
 * texts and icons.
 */
#include "modules/kovra/module/kovramodule.h"

#include "core/preferences.h"
#include "core/userprompt.h"
#include "core/waitcursor.h"
#include "docks/axisphantomdatadock.h"
#include "docks/cylinderdatadock.h"
#include "docks/logdatadock.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/zones/bcdatadock.h"
#include "modules/kovra/zones/bodydatadock.h"
#include "modules/kovra/zones/envelopedatadock.h"
#include "modules/kovra/phantoms/fandatadock.h"
#include "modules/kovra/phantoms/forcingdatadock.h"
#include "modules/kovra/phantoms/formationdatadock.h"
#include "modules/kovra/phantoms/integratordatadock.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/module/kovrapreferenceswidget.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/phantoms/possibleforceoverlapdock.h"
#include "modules/kovra/phantoms/regiondatadock.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "modules/kovra/zones/vertexdatadock.h"
#include "modules/kovra/zones/zonedatadock.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/datafileplace.h"
#include "simulation/modulecategories.h"
#include "simulation/simulationfile.h"
#include "simulation/simulationmanager.h"

#include <QAction>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace {

// The category table: name, toggle text and icon, in bit order.
struct SKovraCategory
{
    // Shown by the item panel, whereas the toggle action uses szToggleText. The two can differ, as
    // in "Solver Warning Cells" and "Warnings".
    const char* szName;
    const char* szToggleText;
    const char* szIcon;
};

// The row index is the bit number of the category's mask: Zones is row 7 and mask 128, Streamlines
// row 19 and mask 524288. Moving a row therefore means changing the index and mask lists below as
// well.
const SKovraCategory s_aKovraCategories[CKovraModule::CategoryCount] = {
    {"Surfaces", "Surfaces", ":/Icons/surface.ico"},
    {"Coordinate Surfaces", "Coordinate Surfaces", ":/Icons/coordinatesurface.png"},
    {"ISO Surfaces", "ISO Surfaces", ":/Icons/multiphase.png"},
    {"Envelopes", "Envelopes", ":/Icons/envelope.ico"},
    {"Boundary Conditions", "Boundary Conditions", ":/Icons/boundary.ico"},
    {"Phantoms", "Phantoms", ":/Icons/phantom.png"},
    {"Faces", "Faces", ":/Icons/Face.ico"},
    {"Zones", "Zones", ":/Icons/zone.ico"},
    {"Bodies", "Bodies", ":/Icons/body.ico"},
    {"Formations", "Formations", ":/Icons/formation.ico"},
    {"Force Overlap", "Force Overlap", ":/Icons/force.png"},
    {"Integrators", "Integrators", ":/Icons/integrator.png"},
    {"Vertexs", "Vertex", ":/Icons/vertex.png"},
    {"Extreme Points", "Extreme Point", ":/Icons/extreme.png"},
    {"Solver Warning Cells", "Warnings", ":/Icons/warning.png"},
    {"Interpolation Error Cells", "Errors", ":/Icons/cancel.png"},
    {"Used Interpolation Cells", "Interpolation", ":/Icons/interp.jpeg"},
    {"Polygon Overlap", "Polygon Overlap", ":/Icons/overlap.png"},
    {"Log Files", "Log Files", ":/Icons/log.png"},
    {"Streamlines", "Streamline", ":/Icons/Streamlines.png"}};

// The category indexes whose toggles every Kovra simulation shows, then
// those only an analysis simulation adds, in the order the panel lists them.
const int s_aKovraEditToggles[] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 12, 11, 19};
// Together with the edit list this names each of the rows 0 to 19 once, so an analysis simulation
// shows the full set of toggles.
const int s_aKovraAnalysisToggles[] = {14, 15, 16, 17, 18, 1, 2, 13};

// The item-panel categories of every Kovra simulation, then those of an
// analysis simulation only. Faces (64) are never among them.
const qint64 s_aKovraEditCategories[] = {512, 256, 128, 32, 16, 8, 1, 2048, 4096, 1024, 524288};
// These are masks, not row indexes: 8192 is bit 13, Extreme Points, and 262144 is bit 18, Log
// Files. The order is that of the panel, not that of the bits.
const qint64 s_aKovraAnalysisCategories[] = {2, 4, 8192, 262144, 32768, 16384, 65536, 131072};

const char* const s_szKovraExecKey = "Kovra.DefaultKovraExec";
const char* const s_szKovraSplitKey = "KOVRA.IsSplitInputFile";
const char* const s_szKovraPrefixKey = "KOVRA.PrefixTranslationList";

// Lets the preference accessors work on a given pack, such as the one a preferences page is
// editing, or on the application's own preferences when the pointer is null. It returns a
// reference, so a setter changes the chosen pack itself.
CDataPack& KovraPreferencePack(CDataPack* pPreferences)
{
    return pPreferences ? *pPreferences : CPreferences::Instance();
}

const CDataPack& KovraPreferencePack(const CDataPack* pPreferences)
{
    return pPreferences ? *pPreferences : CPreferences::Instance();
}

// Replaces the first matching prefix of the pairs: entry 2k + nFrom is
// looked for, entry 2k + 1 - nFrom put in its place.
QString TranslateKovraPrefix(const QString& sPath, int nFrom)
{
    const QStringList qList = CKovraModule::GetPrefixTranslationList();
    // The first matching pair wins, so a longer prefix has to stand before a shorter one that it
    // begins with. A last entry without a partner is ignored: five entries give two pairs. With
    // the pair "/net/a", "/home/a" and nFrom 0, "/net/a/run" becomes "/home/a/run"; with nFrom 1
    // the change goes the other way.
    for (int k = 0; k + 1 < qList.size(); k += 2) {
        const QString& sFrom = qList.at(k + nFrom);
        if (sPath.startsWith(sFrom, Qt::CaseSensitive))
            return qList.at(k + 1 - nFrom) + sPath.mid(sFrom.size());
    }
    // A path that matches no pair comes back unchanged.
    return sPath;
}

} // namespace

CKovraModule::CKovraModule()
    : QObject(nullptr)
    , CModuleInterface(0, QStringLiteral("Kovra"))
{
}

CKovraModule::~CKovraModule()
{
    // A dock that no window took (batch mode, tests) is the module's own.
    if (m_pLogDock && !m_pLogDock->parent())
        delete m_pLogDock;
}

// Gives null both for an unknown id and for a simulation of another module. The callers rely on
// this to ignore ids that are not Kovra's, so they can be handed whichever simulation is active.
CKovraSimulation* CKovraModule::FindKovraSimulation(qint64 nSimulationId)
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation || pSimulation->GetModuleId() != CKovraSimulation::ModuleId)
        return nullptr;
    return dynamic_cast<CKovraSimulation*>(pSimulation);
}

CKovraSimulation* CKovraModule::NewSimulation() const
{
    return new CKovraSimulation;
}

// ---------------------------------------------------------------------------
// Initialisation

void CKovraModule::Initialise()
{
    // The surface action is the first one CreateActions makes, and it serves as the mark that this
    // has already run. UpdateGui, UpdateActionStates and FillContextMenu test the same pointer
    // before they touch the other actions.
    if (m_pCreateSurfaceAction)
        return;
    LoadKovraPostOptions();
    LoadKovraLogOptions();
    LoadMulvComponents();
    // The actions have to exist before the next three calls: the menus and tool bars take them in,
    // and FillCategories indexes the toggle list that is filled here.
    CreateActions();
    CreateMenus();
    CreateToolBars();
    FillCategories();
    CreateDocks();
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationProcessStateChanged, this,
            &CKovraModule::SlotSimulationProcessStateChanged);
}

void CKovraModule::CreateActions()
{
    using Slot = void (CKovraModule::*)();
    // Makes one action and connects it when a slot is given. The toggles pass a null slot, because
    // their checked state is read when it is needed instead of triggering a command.
    auto fMake = [this](const char* szIcon, const char* szText, const char* szToolTip, Slot pSlot) {
        QAction* pAction = CreateAction(QString::fromLatin1(szIcon), tr(szText), tr(szToolTip));
        if (pSlot)
            connect(pAction, &QAction::triggered, this, pSlot);
        return pAction;
    };
    m_pCreateSurfaceAction =
        fMake(":/Icons/surface_new.png", "Surface", "Create surface", &CKovraModule::SlotCreateSurface);
    m_pCreateCoordinateSurfaceAction = fMake(":/Icons/coordinatesurface_new.png", "Coordinate Surface",
                                             "Create coordinate surface", &CKovraModule::SlotCreateCoordinateSurface);
    m_pCreateStreamlineAction = fMake(":/Icons/Streamlines_new.png", "Streamlines", "Create Streamlines",
                                      &CKovraModule::SlotCreateStreamline);
    m_pCreateISOSurfaceAction =
        fMake(":/Icons/multiphase_new.png", "ISO Surface", "Create ISO surface", &CKovraModule::SlotCreateISOSurface);
    m_pCreateVertexAction = fMake(":/Icons/vertex_new.png", "Vertex", "Create vertex", &CKovraModule::SlotCreateVertex);
    m_pCreateExtremePointAction = fMake(":/Icons/extreme_new.png", "Extreme Point", "Create extreme point",
                                        &CKovraModule::SlotCreateExtremePoint);
    m_pCreateEnvelopeAction =
        fMake(":/Icons/envelope_new.png", "Envelope", "Create envelope", &CKovraModule::SlotCreateEnvelope);
    m_pCreateBodyAction = fMake(":/Icons/body_new.png", "Body", "Create body", &CKovraModule::SlotCreateBody);
    m_pCreateFormationAction =
        fMake(":/Icons/formation_new.png", "Formation", "Create formation", &CKovraModule::SlotCreateFormation);
    m_pCreateIntegratorAction =
        fMake(":/Icons/integrator_new.png", "Integrator", "Create integrator", &CKovraModule::SlotCreateIntegrator);
    m_pCreateForceOverlapAction = fMake(":/Icons/forcing_new.png", "Force Overlap", "Create force overlap",
                                        &CKovraModule::SlotCreateForceOverlap);
    const std::pair<const char*, const char*> aPhantoms[] = {{"Region", ":/Icons/region.png"},
                                                             {"Ellipse", ":/Icons/ellipse.png"},
                                                             {"Ellipsoid", ":/Icons/ellipsoid.png"},
                                                             {"Cylinder", ":/Icons/cylinder.png"},
                                                             {"Fan", ":/Icons/fan.png"}};
    // The pairs hold the text first and the icon second, hence the swapped arguments. All five
    // shapes share one slot that takes no arguments, so the connection itself does not tell it
    // which shape was chosen.
    for (const auto& q : aPhantoms)
        m_qPhantomActions << fMake(q.second, q.first, "", &CKovraModule::SlotCreatePhantom);
    // The order matters beyond the menu: the status tip below is set by position, and index 8 has
    // to remain "Pressure Inlet". As with the phantoms, one slot serves the whole list.
    for (const char* szType : {"Wall", "Farfield", "Symmetry", "Axis", "Intake", "Periodic", "Emesh", "Omesh",
                               "Pressure Inlet", "None"})
        m_qBCActions << fMake("", szType, "", &CKovraModule::SlotCreateBC);
    // Kovra has no pressure-inlet family (no keyword, no input line): the
    // command stays in its place in the menus and says so.
    m_qBCActions.at(8)->setStatusTip(KovraNoPressureInletText());
    m_pModifyAction = fMake(":/Icons/edit.png", "Modify", "", &CKovraModule::SlotModify);
    m_pUnifyAction = fMake(":/Icons/unify.png", "Unify item data", "", &CKovraModule::SlotUnifyData);
    m_pPossibleForceOverlapAction =
        fMake(":/Icons/force.png", "Possible Force Overlap...", "", &CKovraModule::SlotPossibleForceOverlap);
    m_pInterpolationToolAction =
        fMake(":/Icons/interpolation.png", "Solution Interpolation Tool...", "", &CKovraModule::SlotSIT);
    m_pSweepAction =
        fMake(":/Icons/InputFile.png", "Create Sweep Simulations...", "", &CKovraModule::SlotSweepSimulation);
    m_pSolverAction = fMake(":/Icons/solver.png", "Solver...", "", &CKovraModule::SlotSolver);
    m_pStartRunAction = fMake(":/Icons/start.ico", "Start Run...", "", &CKovraModule::SlotStartRun);
    m_pStopRunAction = fMake(":/Icons/stop.ico", "Stop Run", "", &CKovraModule::SlotStopRun);
    m_pInstructRunAction = fMake(":/Icons/cmd.png", "Run Instructions...", "", &CKovraModule::SlotInstructRun);
    // Toggles are appended in table order, so m_qToggleActions[i] belongs to category i.
    // GetSimulationActions and FillCategories both index the list on that basis.
    for (const SKovraCategory& s : s_aKovraCategories) {
        QAction* pToggle = fMake(s.szIcon, s.szToggleText, "", nullptr);
        pToggle->setCheckable(true);
        m_qToggleActions << pToggle;
    }
    m_pImportPlot3DAction = fMake("", "Plot3D...", "", &CKovraModule::SlotImportPlot3D);
    m_pImportSimulationAction = fMake("", "Simulation...", "", &CKovraModule::SlotImportSimulation);
    m_pImportGlobalLogAction = fMake("", "Global.log...", "", &CKovraModule::SlotImportGlobalLog);
    m_pImportAnalyzeDispAction = fMake("", "Analyze Display...", "", &CKovraModule::SlotImportAnalyzeDisp);
    m_pExportPlot3DAction = fMake("", "Plot3D...", "", &CKovraModule::SlotExportPlot3D);
    m_pExportInputFileAction = fMake("", "Input File...", "", &CKovraModule::SlotExportInputFile);
    m_pExportPartialInputFileAction =
        fMake("", "Partial Input File...", "", &CKovraModule::SlotExportPartialInputFile);
    m_pExportSimulationAction = fMake("", "Simulation...", "", &CKovraModule::SlotExportSimulation);
    // These two lists only group actions that exist already. The members stay in use for enabling
    // the commands one by one.
    m_qImportActions << m_pImportPlot3DAction << m_pImportSimulationAction << m_pImportGlobalLogAction
                     << m_pImportAnalyzeDispAction;
    m_qExportActions << m_pExportPlot3DAction << m_pExportInputFileAction << m_pExportPartialInputFileAction
                     << m_pExportSimulationAction;
}

void CKovraModule::CreateMenus()
{
    // The eleven create actions in the order of the menu and the tool bar.
    const QList<QAction*> qCreate{m_pCreateBodyAction,       m_pCreateFormationAction,
                                  m_pCreateEnvelopeAction,   m_pCreateSurfaceAction,
                                  m_pCreateCoordinateSurfaceAction, m_pCreateISOSurfaceAction,
                                  m_pCreateStreamlineAction, m_pCreateForceOverlapAction,
                                  m_pCreateIntegratorAction, m_pCreateVertexAction,
                                  m_pCreateExtremePointAction};
    QMenu* pCreate = CreateMenu(tr("Create"));
    // The submenu is kept in a member because FillContextMenu puts this same menu into the context
    // menu. Its actions, and their enabled states, are thus shared by both places and by the tool
    // bar button.
    m_pBCMenu = pCreate->addMenu(QIcon(":/Icons/boundary.ico"), tr("Boundary Condition"));
    m_pBCMenu->addActions(m_qBCActions.toList());
    QMenu* pPhantom = pCreate->addMenu(QIcon(":/Icons/phantom.png"), tr("Phantom"));
    pPhantom->addActions(m_qPhantomActions.toList());
    pCreate->addActions(qCreate);

    QMenu* pTools = CreateMenu(tr("Tools"));
    pTools->addActions({m_pUnifyAction, m_pPossibleForceOverlapAction, m_pInterpolationToolAction, m_pSweepAction});

    QMenu* pSimulation = CreateMenu(tr("Simulation"));
    pSimulation->addAction(m_pSolverAction);
    pSimulation->addSeparator();
    pSimulation->addActions({m_pStartRunAction, m_pStopRunAction, m_pInstructRunAction});
}

void CKovraModule::CreateToolBars()
{
    // Builds a tool button that opens its menu at once when pressed and has no default command.
    // The menu is a child of the button and is deleted with it, while the actions in it are the
    // shared ones and are not copied.
    auto fPopupButton = [this](const QString& sToolTip, const QString& sStatusTip, const char* szIcon,
                               const QVector<QAction*>& qActions) {
        QToolButton* pButton = CreateToolButton();
        pButton->setToolTip(sToolTip);
        pButton->setStatusTip(sStatusTip);
        pButton->setIcon(QIcon(QString::fromLatin1(szIcon)));
        pButton->setPopupMode(QToolButton::InstantPopup);
        auto* pMenu = new QMenu(pButton);
        pMenu->addActions(qActions.toList());
        pButton->setMenu(pMenu);
        return pButton;
    };
    QToolBar* pCreate = CreateToolBar(tr("Create Toolbar"), Qt::TopToolBarArea, tr("Create"));
    m_pBCButton = fPopupButton(tr("Define Boundary Condition"), tr("Define selected face(s) as boundary condition"),
                               ":/Icons/boundary_new.png", m_qBCActions);
    m_pPhantomButton =
        fPopupButton(tr("Add Phantom"), tr("Add phantom body"), ":/Icons/phantom_new.png", m_qPhantomActions);
    // addWidget returns the action that stands for the button in the tool bar. It is kept because
    // UpdateGui has to show and hide the button through it, while enabling goes through the button
    // itself.
    m_pBCButtonAction = pCreate->addWidget(m_pBCButton);
    m_pPhantomButtonAction = pCreate->addWidget(m_pPhantomButton);
    pCreate->addActions({m_pCreateBodyAction, m_pCreateFormationAction, m_pCreateEnvelopeAction,
                         m_pCreateSurfaceAction, m_pCreateCoordinateSurfaceAction, m_pCreateISOSurfaceAction,
                         m_pCreateStreamlineAction, m_pCreateForceOverlapAction, m_pCreateIntegratorAction,
                         m_pCreateVertexAction, m_pCreateExtremePointAction});

    QToolBar* pRun = CreateToolBar(tr("Run Toolbar"), Qt::TopToolBarArea, tr("Run"));
    // Stop, start and instruct are the same actions as in the Simulation menu, so a change of icon
    // or state made by SetRunActions shows in both.
    pRun->addAction(m_pStopRunAction);
    pRun->addAction(m_pStartRunAction);
    pRun->addSeparator();
    pRun->addAction(m_pInstructRunAction);
}

void CKovraModule::FillCategories()
{
    // Fills the texts and icons in table order, so that the bit number of an item type finds its
    // entry in both lists. The icon is taken from the toggle action, which means the panel and the
    // toggle show the same picture. All categories start switched on.
    for (int i = 0; i < CategoryCount; ++i) {
        m_qToggleActions[i]->setChecked(true);
        m_qItemTypeTexts << tr(s_aKovraCategories[i].szName);
        m_qItemTypeIcons << m_qToggleActions[i]->icon();
    }
}

void CKovraModule::CreateDocks()
{
    // The Kovra docks (boundary conditions, bodies, the phantom shapes,
    // envelopes, fans, forcings, formations, integrators, log items, the
    // force-overlap search, regions, vertices, zones, then the solver
    // settings) join the dock list here, in that order, as each is built.
    // The log dock also shows the logs of Tirsa and Grusk simulations.
    m_qDocks << new CBCDataDock;
    m_qDocks << new CBodyDataDock;
    m_qDocks << new CCylinderDataDock;
    m_qDocks << new CEllipseDataDock;
    m_qDocks << new CEllipsoidDataDock;
    m_qDocks << new CEnvelopeDataDock;
    m_qDocks << new CFanDataDock;
    m_qDocks << new CForcingDataDock;
    m_qDocks << new CFormationDataDock;
    m_qDocks << new CIntegratorDataDock;
    // Kept in a member besides the dock list, since the destructor deletes this dock when it has
    // no parent.
    m_pLogDock = new CLogDataDock;
    m_qDocks << m_pLogDock;
    m_qDocks << new CPossibleForceOverlapDock;
    m_qDocks << new CRegionDataDock;
    m_qDocks << new CVertexDataDock;
    m_qDocks << new CZoneDataDock;
    // SlotSolver needs this dock by its own type to hand it a simulation id, so a pointer is kept
    // next to the list entry.
    m_pSolverDock = new CSolverDataDock;
    m_qDocks << m_pSolverDock;
}

// ---------------------------------------------------------------------------
// Simulations

qint64 CKovraModule::CreateSimulation()
{
    CKovraSimulation* pSimulation = NewSimulation();
    // Mode 0 makes the simulation editable, and it is set before the manager gets the simulation,
    // so the views never meet it without a mode.
    pSimulation->SetMode(0);
    return CSimulationManager::Instance()->AddSimulation(pSimulation, GetActiveViewerId());
}

// False for an id that is not a Kovra simulation. IsAnalysisSimulation answers false for such an
// id too, so neither method is simply the opposite of the other.
bool CKovraModule::IsEditableSimulation(qint64 nSimulationId) const
{
    const CKovraSimulation* pSimulation = FindKovraSimulation(nSimulationId);
    return pSimulation && pSimulation->GetMode() == 0;
}

bool CKovraModule::CanSaveSimulation(qint64 nSimulationId) const
{
    return IsEditableSimulation(nSimulationId);
}

bool CKovraModule::IsAnalysisSimulation(qint64 nSimulationId) const
{
    const CKovraSimulation* pSimulation = FindKovraSimulation(nSimulationId);
    return pSimulation && pSimulation->GetMode() != 0;
}

bool CKovraModule::SaveSimulation(const QString& sFilePath, qint64 nSimulationId)
{
    CKovraSimulation* pSimulation = FindKovraSimulation(nSimulationId);
    // Analysis simulations are refused here as well as in CanSaveSimulation, so a direct call
    // cannot write one.
    if (!pSimulation || pSimulation->GetMode() != 0)
        return false;
    // The group is applied to the file only after the save has succeeded, because the file has to
    // exist by then.
    if (!CSimulationFile::Save(sFilePath, GetName(), pSimulation, GetActiveViewerId()))
        return false;
    // A group read from the file is confirmed by the user before it is used.
    pSimulation->ApplyGroupOwnership(sFilePath, pSimulation->GetOSGroup());
    return true;
}

qint64 CKovraModule::OpenSimulation(const QString& sFilePath, qint64 nViewId)
{
    return OpenSimulationFile(sFilePath, nViewId, 0, QString());
}

qint64 CKovraModule::OpenSimulationFile(const QString& sFilePath, qint64 nViewId, qint64 nBatch,
                                        const QString& sOSGroup)
{
    // Collects how the file is opened: whether the display block is applied, the text for a file
    // that is not Kovra's, and a step to run on the loaded simulation. OpenSimulation comes
    // through here with batch 0 and no group, so an interactive open applies the display and
    // leaves the group as the file has it.
    SSimulationOpenOptions sOptions;
    // Batch opens apply no display block and move no camera.
    sOptions.bApplyDisplay = nBatch != 1;
    sOptions.bCameraOptional = true;
    sOptions.sForeignText = tr("The selected file %1 is not a valid Kovra simulation");
    // A group given here comes from the user (batch mode's command line), so
    // it counts as confirmed, and it stays after the file's own settings
    // (which carry the group the file was saved with) are read.
    if (!sOSGroup.isEmpty())
        sOptions.fLoaded = [sOSGroup](ISimulation* pSimulation) { pSimulation->SetOSGroup(sOSGroup); };
    // The simulation is made by a callback that Open calls, and it comes out with its mode and
    // batch number already set. The callback captures this and nBatch, and the group step above
    // holds its own copy of the string.
    return CSimulationFile::Open(
        sFilePath, GetName(),
        [this, nBatch]() -> ISimulation* {
            CKovraSimulation* pSimulation = NewSimulation();
            pSimulation->SetMode(0);
            pSimulation->SetBatch(nBatch);
            return pSimulation;
        },
        nViewId, sOptions);
}

// Builds an analysis simulation from a result directory. An empty argument asks the user for one,
// and -1 is returned when the dialog is cancelled or the analysis fails. A view id of -1 stands
// for the active viewer.
qint64 CKovraModule::CreateAnalysisSimulation(const QString& sResultDirectory, qint64 nViewId)
{
    QString sDirectory = sResultDirectory;
    if (sDirectory.isEmpty()) {
        QString sRecent = CPreferences::Instance().GetString("IO.RecentDirectory", QString());
        // A remembered directory that no longer exists is dropped, so the dialog does not start
        // from a dead path.
        if (!sRecent.isEmpty() && !QFileInfo(sRecent).isDir())
            sRecent.clear();
        sDirectory = UserPrompt()->GetExistingDirectory(tr("Select KOVRA solution directory"),
                                                        FirstDialogDirectory(sRecent));
        if (sDirectory.isEmpty())
            return -1;
    }

    CKovraSimulation* pSimulation = NewSimulation();
    pSimulation->SetMode(2);
    pSimulation->SetString("Directory", sDirectory, QString());
    // The last part of the path names the simulation: a directory ending in "run5" gives
    // "run5-Kovra". The full path stays visible as the tool tip.
    pSimulation->SetName(QDir(sDirectory).dirName() + QStringLiteral("-Kovra"));
    pSimulation->SetToolTip(sDirectory);
    const qint64 nView = nViewId == -1 ? GetActiveViewerId() : nViewId;
    CSimulationManager* pManager = CSimulationManager::Instance();
    // The simulation joins the manager before it is analysed, because suspending its views,
    // removing it again and zooming to it all work by the id given here.
    const qint64 nId = pManager->AddSimulation(pSimulation, nView);

    CWaitCursor qCursor;
    CWidgetManager* pWidgets = CWidgetManager::Instance();
    // The views are suspended while the analysis fills the simulation. The matching call comes
    // right after the analysis and before its result is tested, so a failure does not leave them
    // suspended.
    pWidgets->SuspendSimulationViews(nId, true);
    const bool bAnalysed = pSimulation->AnalyzeSolution(true);
    pWidgets->SuspendSimulationViews(nId, false);
    if (!bAnalysed) {
        // The analysis has told the user what failed.
        for (qint64 nShown : pManager->GetViewerIdsOfSimulation(nId))
            pManager->RemoveSimulationFromViewer(nId, nShown);
        return -1;
    }
    // Updating comes after the views are released, and the zoom follows it, so that it works on
    // views already brought up to date.
    pSimulation->UpdateViews();
    pWidgets->ZoomToFitSimulation(nId);
    qCursor.Restore();
    // Reached only after a successful analysis, so a cancelled or failed attempt does not replace
    // the remembered directory.
    CPreferences::Instance().SetString("IO.RecentDirectory", sDirectory, QString());
    CPreferences::Instance().Save("Tamrel", "Orvik");
    return nId;
}

qint64 CKovraModule::RestoreSimulation(const QByteArray& qIdentity, qint64 nViewId)
{
    if (qIdentity.isEmpty())
        return -1;
    QDataStream qStream(qIdentity);
    // The identity holds, in this order, the module id, the simulation file, the result directory
    // and the mode, in big-endian byte order. CanRestoreSimulation reads the same layout, so both
    // have to change together with whatever writes it.
    qStream.setByteOrder(QDataStream::BigEndian);
    qint64 nModule = -1;
    qStream >> nModule;
    // The module id is checked before the rest is read, so the bytes of another module are turned
    // away without being taken for paths.
    if (qStream.status() != QDataStream::Ok || nModule != GetId())
        return -1;
    QString sFileName;
    QString sDirectory;
    qint64 nMode = 0;
    qStream >> sFileName >> sDirectory >> nMode;
    if (qStream.status() != QDataStream::Ok)
        return -1;
    // A non-zero mode restores from the result directory, and the solution is analysed anew. The
    // stored number is used only for this choice: CreateAnalysisSimulation sets mode 2 itself.
    if (nMode != 0)
        return CreateAnalysisSimulation(DataFilePlace::Locate(sDirectory, DataFilePlace::RestartFolders()), nViewId);
    // Moved with the restart file, the simulation file is found beside it;
    // one that is gone the restart import names.
    const QString sFile = DataFilePlace::Locate(sFileName, DataFilePlace::RestartFolders());
    if (sFile.isEmpty() || !QFileInfo(sFile).isFile())
        return -1;
    return OpenSimulation(sFile, nViewId);
}

// Tells whether RestoreSimulation would find its file or directory, without opening anything or
// asking the user. Empty bytes need no test of their own: reading past the end sets the stream
// status, and the answer is false.
bool CKovraModule::CanRestoreSimulation(const QByteArray& qIdentity) const
{
    QDataStream qStream(qIdentity);
    qStream.setByteOrder(QDataStream::BigEndian);
    qint64 nModule = -1;
    QString sFileName;
    QString sDirectory;
    qint64 nMode = 0;
    qStream >> nModule >> sFileName >> sDirectory >> nMode;
    if (qStream.status() != QDataStream::Ok || nModule != GetId())
        return false;
    // The stored path is tested for being empty before it is located. The located path must then
    // be a directory for an analysis simulation and a plain file for an editable one.
    if (nMode != 0)
        return !sDirectory.isEmpty() &&
               QFileInfo(DataFilePlace::Locate(sDirectory, DataFilePlace::RestartFolders())).isDir();
    return !sFileName.isEmpty() &&
           QFileInfo(DataFilePlace::Locate(sFileName, DataFilePlace::RestartFolders())).isFile();
}

// ---------------------------------------------------------------------------
// Actions and their states

QAction* CKovraModule::GetAction(const QString& sText) const
{
    return ModuleCategories::FindActionByText(m_qActions, sText);
}

QVector<QAction*> CKovraModule::GetSimulationActions(qint64 nSimulationId)
{
    const CKovraSimulation* pSimulation = FindKovraSimulation(nSimulationId);
    // Before Initialise has run the toggle list is empty, and indexing it would go out of range;
    // the size test turns that into an empty answer.
    if (!pSimulation || m_qToggleActions.size() != CategoryCount)
        return {};
    QVector<QAction*> qActions;
    // The result follows the order of the index lists, which is the order the panel shows. An
    // editable simulation gets 12 toggles, an analysis simulation 20.
    for (int i : s_aKovraEditToggles)
        qActions << m_qToggleActions[i];
    if (pSimulation->GetMode() != 0)
        for (int i : s_aKovraAnalysisToggles)
            qActions << m_qToggleActions[i];
    return qActions;
}

void CKovraModule::UpdateGui(qint64 nSimulationId)
{
    const CKovraSimulation* pSimulation = FindKovraSimulation(nSimulationId);
    // Hides the module's controls when the id belongs to no Kovra simulation, or when the actions
    // have not been made yet.
    if (!pSimulation || !m_pCreateSurfaceAction) {
        HideGui();
        return;
    }
    ShowGui(m_qToggleActions, GetSimulationActions(nSimulationId));
    for (QMenu* pMenu : QVector<QMenu*>(m_qMenus))
        if (pMenu)
            pMenu->update();
    const bool bAnalysis = pSimulation->GetMode() != 0;
    // Visibility follows the mode alone, while UpdateActionStates also weighs the selection. With
    // mode 2 the coordinate surface, ISO surface and extreme point commands appear, and the body,
    // envelope, formation, integrator and force overlap commands disappear.
    for (QAction* p : {m_pCreateCoordinateSurfaceAction, m_pCreateISOSurfaceAction, m_pCreateExtremePointAction})
        p->setVisible(bAnalysis);
    m_pCreateStreamlineAction->setVisible(true);
    for (QAction* p : {m_pCreateBodyAction, m_pCreateEnvelopeAction, m_pCreateFormationAction,
                       m_pCreateIntegratorAction, m_pCreateForceOverlapAction})
        p->setVisible(!bAnalysis);
    // A widget in a tool bar is shown and hidden through its action there.
    m_pBCButtonAction->setVisible(!bAnalysis);
    m_pPhantomButtonAction->setVisible(!bAnalysis);
}

// Covers just the change between running and stopped. UpdateActionStates sets the same three
// actions, but there the stop and instruct commands also require an editable simulation.
void CKovraModule::SetRunActions(bool bRunning)
{
    m_pStartRunAction->setIcon(QIcon(bRunning ? ":/Icons/running.png" : ":/Icons/start.ico"));
    m_pStopRunAction->setEnabled(bRunning);
    m_pInstructRunAction->setEnabled(bRunning);
}

// Enables the commands for the current selection and mode. It has to run again after either
// changes, since nothing here listens for a change, and FillContextMenu relies on the states it
// leaves behind.
void CKovraModule::UpdateActionStates(qint64 nViewId, qint64 nSimulationId)
{
    CKovraSimulation* pSimulation = FindKovraSimulation(nSimulationId);
    if (!pSimulation || !m_pCreateSurfaceAction) {
        HideGui();
        return;
    }
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    const QList<ISelectable*> qSelected = pSelectables->GetSelectedSelectables(nViewId, nSimulationId, -1);
    const QVector<qint64> qMasks = pSelectables->GetMaskList(qSelected);
    // Holds the kind of the selection when all of it is of one kind, and 0 for an empty or mixed
    // one. Two zones give Zones; a zone and a body give two masks and therefore 0, which matches
    // none of the kinds tested below.
    const qint64 nOnlyMask = qMasks.size() == 1 ? qMasks.first() : 0;
    const bool bOneSurfaceKind = nOnlyMask == BoundaryConditions || nOnlyMask == Zones || nOnlyMask == Faces;
    const bool bEditable = pSimulation->GetMode() == 0;
    const bool bAnalysis = !bEditable;

    m_pCreateSurfaceAction->setEnabled(bOneSurfaceKind);
    for (QAction* p : {m_pCreateCoordinateSurfaceAction, m_pCreateISOSurfaceAction, m_pCreateExtremePointAction})
        p->setEnabled(bAnalysis);
    m_pCreateStreamlineAction->setEnabled(true);
    m_pCreateEnvelopeAction->setEnabled(bEditable && nOnlyMask == Zones);
    for (QAction* p : {m_pCreateBodyAction, m_pCreateFormationAction, m_pCreateIntegratorAction})
        p->setEnabled(bEditable);
    // A force overlap joins exactly two items of the same surface kind. Two zones enable the
    // command; one zone, three zones or a zone with a face do not.
    m_pCreateForceOverlapAction->setEnabled(bEditable && bOneSurfaceKind && qSelected.size() == 2);
    for (QAction* p : m_qPhantomActions)
        p->setEnabled(bEditable);
    m_pPhantomButton->setEnabled(bEditable);
    for (QAction* p : m_qBCActions)
        p->setEnabled(bEditable && bOneSurfaceKind);
    m_pBCButton->setEnabled(bEditable && bOneSurfaceKind);
    // The simulation decides whether the selected items can be modified together, so this state
    // does not depend on the mode tested here.
    m_pModifyAction->setEnabled(pSimulation->IsSelectionCompatible(nViewId));
    for (QAction* p : {m_pPossibleForceOverlapAction, m_pInterpolationToolAction, m_pSweepAction})
        p->setEnabled(bEditable);
    // Unifying works from one item only, and it must be a zone, a body or a formation.
    m_pUnifyAction->setEnabled(bEditable && qSelected.size() == 1 &&
                               (nOnlyMask == Zones || nOnlyMask == Bodies || nOnlyMask == Formations));
    m_pSolverAction->setEnabled(true);
    m_pStartRunAction->setEnabled(bEditable);
    const bool bRunning = pSimulation->IsRunning();
    m_pStartRunAction->setIcon(QIcon(bRunning ? ":/Icons/running.png" : ":/Icons/start.ico"));
    m_pStopRunAction->setEnabled(bEditable && bRunning);
    m_pInstructRunAction->setEnabled(bEditable && bRunning);
    // The analysis display import and the Plot3D export are left out of this list, so their states
    // do not change with the mode.
    for (QAction* p : {m_pImportPlot3DAction, m_pImportSimulationAction, m_pImportGlobalLogAction,
                       m_pExportInputFileAction, m_pExportPartialInputFileAction, m_pExportSimulationAction})
        p->setEnabled(bEditable);
}

void CKovraModule::FillContextMenu(QMenu* pMenu, qint64 nSimulationId)
{
    // Any existing simulation passes this test, of whichever module; only an unknown id, a null
    // menu or missing actions leave the menu untouched.
    if (!pMenu || !m_pCreateSurfaceAction || !CSimulationManager::Instance()->GetSimulation(nSimulationId))
        return;
    pMenu->addAction(m_pModifyAction);
    pMenu->addSeparator();
    // Unify and body creation are left out when disabled, together with their separators, so the
    // menu shows no empty sections. The commands further down are added in any state and may
    // appear greyed.
    if (m_pUnifyAction->isEnabled()) {
        pMenu->addAction(m_pUnifyAction);
        pMenu->addSeparator();
    }
    if (m_pCreateBodyAction->isEnabled()) {
        pMenu->addAction(m_pCreateBodyAction);
        pMenu->addSeparator();
    }
    pMenu->addMenu(m_pBCMenu);
    pMenu->addActions({m_pCreateEnvelopeAction, m_pCreateSurfaceAction, m_pCreateCoordinateSurfaceAction,
                       m_pCreateISOSurfaceAction, m_pCreateIntegratorAction, m_pCreateStreamlineAction,
                       m_pCreateVertexAction, m_pCreateExtremePointAction});
    pMenu->addSeparator();
}

void CKovraModule::SlotSimulationProcessStateChanged(qint64 nSimulationId, QProcess::ProcessState eState)
{
    // The run actions describe the active simulation only. A process that starts or ends in
    // another one is ignored here, and its state is picked up by UpdateActionStates once that
    // simulation is the one shown.
    ISimulation* pActive = GetActiveSimulation();
    if (!m_pStartRunAction || !pActive || pActive->GetId() != nSimulationId ||
        pActive->GetModuleId() != CKovraSimulation::ModuleId)
        return;
    // A process that is still starting counts as running, so it can already be stopped.
    SetRunActions(eState != QProcess::NotRunning);
}

// ---------------------------------------------------------------------------
// Item-panel categories

QVector<qint64> CKovraModule::GetCreatableItemTypes(qint64 nSimulationId) const
{
    const CKovraSimulation* pSimulation = FindKovraSimulation(nSimulationId);
    if (!pSimulation)
        return {};
    QVector<qint64> qTypes;
    // The masks are returned in panel order, with the analysis ones after those common to both
    // modes. An id that is not Kovra's gives an empty list.
    for (qint64 n : s_aKovraEditCategories)
        qTypes << n;
    if (pSimulation->GetMode() != 0)
        for (qint64 n : s_aKovraAnalysisCategories)
            qTypes << n;
    return qTypes;
}

QString CKovraModule::GetItemTypeText(qint64 nItemType) const
{
    // The mask is turned into its bit number to find the entry: 128 is bit 7 and leads to "Zones".
    // GetItemTypeIcon uses the same index, so the two lists have to stay parallel.
    return ModuleCategories::EntryAt(m_qItemTypeTexts, BitIndex(nItemType));
}

QIcon CKovraModule::GetItemTypeIcon(qint64 nItemType) const
{
    return ModuleCategories::EntryAt(m_qItemTypeIcons, BitIndex(nItemType));
}

QString CKovraModule::GetItemTypeName(qint64 nItemType) const
{
    // Indexed by the plain item kind, not by a category mask as in GetItemTypeText: 0 is "Zone"
    // and 8 is "Vertex". Numbers outside 0 to 8 give "Unknown". The names are not translated.
    static const char* const s_aNames[] = {"Zone",      "Body",    "Collar", "Phantom",    "Formation",
                                           "Forcing",   "Log",     "Integrator", "Vertex"};
    if (nItemType < 0 || nItemType >= qint64(sizeof(s_aNames) / sizeof(s_aNames[0])))
        return QStringLiteral("Unknown");
    return QString::fromLatin1(s_aNames[nItemType]);
}

qint64 CKovraModule::GetToggleMask(qint64 nSimulationId) const
{
    // Only toggles that belong to this simulation are passed on as the ones to count. The cast is
    // needed because GetSimulationActions is not const, although it changes nothing.
    return ModuleCategories::CheckedToggleMask(
        m_qToggleActions, const_cast<CKovraModule*>(this)->GetSimulationActions(nSimulationId));
}

// ---------------------------------------------------------------------------
// Preferences

QString CKovraModule::GetDefaultKovraExec(const CDataPack* pPreferences)
{
    return KovraPreferencePack(pPreferences).GetString(s_szKovraExecKey, QString());
}

void CKovraModule::SetDefaultKovraExec(const QString& sPath, CDataPack* pPreferences)
{
    KovraPreferencePack(pPreferences).SetString(s_szKovraExecKey, sPath, QString());
}

bool CKovraModule::IsSplitInputFile(const CDataPack* pPreferences)
{
    // Splitting is on until the user turns it off. The setter passes the same default, and the two
    // must agree, or an unset key would be read differently from what was meant.
    return KovraPreferencePack(pPreferences).GetBool(s_szKovraSplitKey, true);
}

void CKovraModule::SetSplitInputFile(bool bSplit, CDataPack* pPreferences)
{
    KovraPreferencePack(pPreferences).SetBool(s_szKovraSplitKey, bSplit, true);
}

QStringList CKovraModule::GetPrefixTranslationList(const CDataPack* pPreferences)
{
    // A flat list of pairs, the remote prefix first and the local one second. The two translation
    // methods below depend on that order.
    return KovraPreferencePack(pPreferences).GetStringList(s_szKovraPrefixKey, QStringList());
}

void CKovraModule::SetPrefixTranslationList(const QStringList& qList, CDataPack* pPreferences)
{
    KovraPreferencePack(pPreferences).SetStringList(s_szKovraPrefixKey, qList, QStringList());
}

QString CKovraModule::TranslateRemoteToLocal(const QString& sPath)
{
    // 0 looks for the even entries, the remote prefixes, and puts the local ones in their place;
    // TranslateLocalToRemote passes 1 for the opposite direction.
    return TranslateKovraPrefix(sPath, 0);
}

QString CKovraModule::TranslateLocalToRemote(const QString& sPath)
{
    return TranslateKovraPrefix(sPath, 1);
}

QWidget* CKovraModule::CreatePreferencesPage(CDataPack* pPreferences)
{
    // The page is created without a parent, so whoever asked for it has to place it in a window or
    // delete it. It is filled from the given pack before it is returned.
    auto* pPage = new CKovraPreferencesWidget(nullptr);
    pPage->LoadPreferences(pPreferences);
    return pPage;
}

bool CKovraModule::ValidatePreferencesPage(QWidget* pPage)
{
    return pPage != nullptr;
}

void CKovraModule::ApplyPreferencesPage(CDataPack* pPreferences, QWidget* pPage)
{
    // A null page or one of another type is ignored, and the pack then stays as it was.
    if (auto* pKovraPage = qobject_cast<CKovraPreferencesWidget*>(pPage))
        pKovraPage->SavePreferences(pPreferences);
}

// ---------------------------------------------------------------------------
// Commands

void CKovraModule::SlotSolver()
{
    // The dock exists only after Initialise has built the docks; before that the command does
    // nothing.
    if (!m_pSolverDock)
        return;
    m_pSolverDock->setVisible(true);
    m_pSolverDock->SetSimulationId(GetActiveSimulationId());
}

// These commands are shown and enabled, and have no work of their own:
// each tells the user so, and where the work is done instead.
void CKovraModule::SlotPossibleForceOverlap()
{
    UserPrompt()->Information(tr("Possible Force Overlap"),
                              tr("Orvik does not search for possible force overlaps, so it has no suggestions to "
                                 "show. Forcings are made from selected faces with Create > Force Overlap."));
}

void CKovraModule::SlotSIT()
{
    UserPrompt()->Information(tr("Solution Interpolation Tool"), tr("Orvik has no tool that interpolates solutions."));
}

void CKovraModule::SlotExportPartialInputFile()
{
    UserPrompt()->Information(tr("Partial Input File"),
                              tr("Orvik writes no partial input file. File > Export > Input File... writes the whole "
                                 "input file."));
}
