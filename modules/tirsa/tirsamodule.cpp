/*
 * Connects the shared unstructured module to CTirsaSimulation. Most hooks receive a simulation
 * through its general interface, cast it and forward the call; a null pointer or a simulation of
 * another kind makes them do nothing, or answer false or -1. The run dialog comes from a
 * replaceable maker shared by the whole program, and ShowRunDialog owns what that maker returns.
 * CreateDocks has to run before ShowSolverDock can show anything, because it sets the solver dock
 * pointer.
 */
#include "modules/tirsa/tirsamodule.h"

#include "core/userprompt.h"
#include "modules/tirsa/tirsabcdatadock.h"
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsarundialog.h"
#include "modules/tirsa/tirsasimulation.h"
#include "modules/tirsa/tirsasolverdatadock.h"
#include "modules/tirsa/tirsaunsblockdatadock.h"

#include <QDialog>
#include <QDockWidget>

#include <memory>

namespace {

CTirsaModule::RunDialogFactory& TirsaRunDialogFactory()
{
    // Created on the first call, so it does not depend on the order in which static objects of
    // different source files are built. The reference lets SetRunDialogFactory assign to the same
    // object that ShowRunDialog reads.
    static CTirsaModule::RunDialogFactory s_fnFactory;
    return s_fnFactory;
}

// The run dialog loaded with the simulation; none when no simulation has
// the id.
QDialog* NewTirsaRunDialog(qint64 nSimulationId)
{
    auto* pDialog = new CTirsaRunDialog;
    pDialog->LoadSimulation(nSimulationId);
    // LoadSimulation returns nothing, so an id still at -1 is the sign that no simulation was
    // bound. The dialog has no parent that would delete it, hence the delete here.
    if (pDialog->GetSimulationId() == -1) {
        delete pDialog;
        return nullptr;
    }
    return pDialog;
}

// The cast gives null both for a null argument and for a simulation of another type, so callers
// need just one test.
CTirsaSimulation* AsTirsaSimulation(ISimulation* pSimulation)
{
    return dynamic_cast<CTirsaSimulation*>(pSimulation);
}

} // namespace

CTirsaModule::CTirsaModule()
    : CUnstructuredModule(ModuleId, "Tirsa")
{
}

CTirsaModule::~CTirsaModule() = default;

void CTirsaModule::SetRunDialogFactory(const RunDialogFactory& fnFactory)
{
    TirsaRunDialogFactory() = fnFactory;
}

ISimulation* CTirsaModule::NewSimulation()
{
    return new CTirsaSimulation;
}

void CTirsaModule::SetSimulationMode(ISimulation* pSimulation, qint64 nMode)
{
    if (CTirsaSimulation* pTirsa = AsTirsaSimulation(pSimulation))
        pTirsa->SetMode(nMode);
}

qint64 CTirsaModule::GetSimulationMode(const ISimulation* pSimulation) const
{
    // Casts by itself because AsTirsaSimulation takes a non-const pointer. The -1 differs from
    // both EditMode (0) and AnalysisMode (2).
    const auto* pTirsa = dynamic_cast<const CTirsaSimulation*>(pSimulation);
    return pTirsa ? pTirsa->GetMode() : -1;
}

void CTirsaModule::PrepareSolverTables()
{
    LoadTirsaHelpText();
}

void CTirsaModule::CreateDocks()
{
    m_qDocks << new CTirsaUnsBlockDataDock;
    m_qDocks << new CTirsaBCDataDock;
    // Kept in a member as well as in the list, so that ShowSolverDock can reach this dock
    // directly.
    m_pSolverDock = new CTirsaSolverDataDock;
    m_qDocks << m_pSolverDock;
}

bool CTirsaModule::ShowRunDialog(qint64 nSimulationId)
{
    const RunDialogFactory& fnFactory = TirsaRunDialogFactory();
    // The default maker is used only when no function is installed; an installed one that returns
    // null is not followed by the default. The unique_ptr deletes the dialog however the function
    // ends.
    const std::unique_ptr<QDialog> pDialog(fnFactory ? fnFactory(nSimulationId) : NewTirsaRunDialog(nSimulationId));
    // Only a dialog the user accepted starts a run; one that could not be
    // made counts as cancelled.
    return pDialog && UserPrompt()->RunDialog(*pDialog) == QDialog::Accepted;
}

void CTirsaModule::ShowSolverDock(qint64 nSimulationId)
{
    auto* pDock = qobject_cast<CTirsaSolverDataDock*>(m_pSolverDock);
    // The pointer is null until CreateDocks has run, and the cast passes that null on.
    if (!pDock)
        return;
    pDock->show();
    pDock->SetSimulation(nSimulationId);
}

void CTirsaModule::CreateCoordinateSurfaceItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect)
{
    if (CTirsaSimulation* pTirsa = AsTirsaSimulation(pSimulation))
        pTirsa->CreateCoordinateSurface(nViewId, bSelect);
}

void CTirsaModule::CreateIsoSurfaceItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect)
{
    if (CTirsaSimulation* pTirsa = AsTirsaSimulation(pSimulation))
        pTirsa->CreateISOSurface(nViewId, bSelect);
}

void CTirsaModule::CreateExtremePointItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect)
{
    if (CTirsaSimulation* pTirsa = AsTirsaSimulation(pSimulation))
        pTirsa->CreateExtremePoint(nViewId, bSelect);
}

void CTirsaModule::CreateStreamlineItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect)
{
    if (CTirsaSimulation* pTirsa = AsTirsaSimulation(pSimulation))
        pTirsa->CreateStreamline(nViewId, bSelect);
}

void CTirsaModule::ImportStarCD(ISimulation* pSimulation)
{
    if (CTirsaSimulation* pTirsa = AsTirsaSimulation(pSimulation))
        pTirsa->ImportStarCD();
}

void CTirsaModule::ExportInputFile(ISimulation* pSimulation, const QString& sPath)
{
    // The simulation's method takes the path by reference and may hand back one the user chose.
    // The copy takes that change, so the caller of this hook does not learn the chosen path.
    QString sTarget = sPath;
    if (CTirsaSimulation* pTirsa = AsTirsaSimulation(pSimulation))
        pTirsa->ExportInputFile(sTarget, true);
}

bool CTirsaModule::StartRun(ISimulation* pSimulation)
{
    CTirsaSimulation* pTirsa = AsTirsaSimulation(pSimulation);
    // Also true when the simulation was already running: BuildRunCommand then returns early and
    // starts no second process.
    return pTirsa && pTirsa->BuildRunCommand();
}

bool CTirsaModule::LoadResults(ISimulation* pSimulation)
{
    CTirsaSimulation* pTirsa = AsTirsaSimulation(pSimulation);
    return pTirsa && pTirsa->SetUpAnalysisViews(true, true);
}

void CTirsaModule::ImportCgns(ISimulation* pSimulation)
{
    if (CTirsaSimulation* pTirsa = AsTirsaSimulation(pSimulation))
        pTirsa->ImportCgns();
}

bool CTirsaModule::ChooseResultsFolder(ISimulation* pSimulation)
{
    CTirsaSimulation* pTirsa = AsTirsaSimulation(pSimulation);
    return pTirsa && pTirsa->SelectAndAnalyzeResults();
}

void CTirsaModule::ReloadAllData(ISimulation* pSimulation)
{
    if (CTirsaSimulation* pTirsa = AsTirsaSimulation(pSimulation))
        pTirsa->ReloadAllData();
}

void CTirsaModule::LoadAdditionalTransientData(ISimulation* pSimulation)
{
    if (CTirsaSimulation* pTirsa = AsTirsaSimulation(pSimulation))
        pTirsa->LoadAdditionalTimeSteps();
}
