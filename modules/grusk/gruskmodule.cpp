/*
 * Connects the application's generic module calls to the Grusk simulation, its docks and its run
 * dialog. Calls that act on a simulation cast it to CGruskSimulation first; for null or another
 * kind the cast fails and nothing is forwarded. Docks and dialog come through GruskPanels(), and
 * CreateDocks has to run before ShowSolverDock can show anything, since it stores the solver dock.
 */
#include "modules/grusk/gruskmodule.h"

#include "core/userprompt.h"
#include "modules/grusk/gruskkeywords.h"
#include "modules/grusk/gruskpanels.h"
#include "modules/grusk/grusksimulation.h"

#include <QAction>
#include <QDialog>
#include <QDockWidget>

#include <memory>

CGruskModule::CGruskModule()
    : CUnstructuredModule(ModuleId, "Grusk")
{
}

CGruskModule::~CGruskModule() = default;

ISimulation* CGruskModule::NewSimulation()
{
    return new CGruskSimulation;
}

void CGruskModule::SetSimulationMode(ISimulation* pSimulation, qint64 nMode)
{
    if (auto* pGrusk = dynamic_cast<CGruskSimulation*>(pSimulation))
        pGrusk->SetMode(nMode);
}

qint64 CGruskModule::GetSimulationMode(const ISimulation* pSimulation) const
{
    const auto* pGrusk = dynamic_cast<const CGruskSimulation*>(pSimulation);
    // -1 is neither EditMode (0) nor AnalysisMode (2), so it cannot be mistaken for either.
    return pGrusk ? pGrusk->GetMode() : -1;
}

void CGruskModule::PrepareSolverTables()
{
    LoadGruskHelpFile();
}

void CGruskModule::CreateDocks()
{
    const SGruskDocks sDocks = GruskPanels()->CreateDocks();
    // A layer may leave out a dock, so null entries stay off the module's list.
    for (QDockWidget* pDock : {sDocks.pBlockDock, sDocks.pBCDock, sDocks.pSolverDock})
        if (pDock)
            m_qDocks << pDock;
    // This may be null as well, which ShowSolverDock checks.
    m_pSolverDock = sDocks.pSolverDock;
}

bool CGruskModule::ShowRunDialog(qint64 nSimulationId)
{
    // The layer hands over ownership, and the unique_ptr deletes the dialog on return, whether it
    // was accepted or not.
    const std::unique_ptr<QDialog> pDialog(GruskPanels()->NewRunDialog(nSimulationId));
    // Only a dialog the user accepted starts a run; one that could not be
    // shown counts as cancelled.
    return pDialog && UserPrompt()->RunDialog(*pDialog) == QDialog::Accepted;
}

void CGruskModule::ShowSolverDock(qint64 nSimulationId)
{
    if (!m_pSolverDock)
        return;
    m_pSolverDock->show();
    GruskPanels()->ShowSimulation(m_pSolverDock, nSimulationId);
}

void CGruskModule::CreateCoordinateSurfaceItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect)
{
    if (auto* pGrusk = dynamic_cast<CGruskSimulation*>(pSimulation))
        pGrusk->CreateCoordinateSurface(nViewId, bSelect);
}

void CGruskModule::CreateIsoSurfaceItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect)
{
    if (auto* pGrusk = dynamic_cast<CGruskSimulation*>(pSimulation))
        pGrusk->CreateISOSurface(nViewId, bSelect);
}

void CGruskModule::CreateExtremePointItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect)
{
    if (auto* pGrusk = dynamic_cast<CGruskSimulation*>(pSimulation))
        pGrusk->CreateExtremePoint(nViewId, bSelect);
}

void CGruskModule::CreateStreamlineItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect)
{
    if (auto* pGrusk = dynamic_cast<CGruskSimulation*>(pSimulation))
        pGrusk->CreateStreamline(nViewId, bSelect);
}

void CGruskModule::ImportStarCD(ISimulation* pSimulation)
{
    if (auto* pGrusk = dynamic_cast<CGruskSimulation*>(pSimulation))
        pGrusk->ImportStarCD();
}

void CGruskModule::ExportInputFile(ISimulation* pSimulation, const QString& sPath)
{
    // ExportInputFile takes its path by non-const reference, so it works on a copy and the
    // caller's path stays as given.
    QString sTarget = sPath;
    if (auto* pGrusk = dynamic_cast<CGruskSimulation*>(pSimulation))
        pGrusk->ExportInputFile(sTarget, true);
}

bool CGruskModule::StartRun(ISimulation* pSimulation)
{
    auto* pGrusk = dynamic_cast<CGruskSimulation*>(pSimulation);
    // Also true when a run is already going on, as BuildRunCommand then returns true without
    // starting another.
    return pGrusk && pGrusk->BuildRunCommand();
}

void CGruskModule::UpdateExtraGui(ISimulation* pSimulation)
{
    if (m_pCreateCoordinateSurfaceAction)
        m_pCreateCoordinateSurfaceAction->setVisible(GetSimulationMode(pSimulation) != EditMode);
}
