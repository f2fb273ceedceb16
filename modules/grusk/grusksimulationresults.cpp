// The Grusk side of result loading: the name of results and the module's
// hooks, which reach the shared loading of the unstructured simulations.
#include "modules/grusk/gruskmodule.h"
#include "modules/grusk/grusksimulation.h"

QString CGruskSimulation::GetResultsNameSuffix() const
{
    return QStringLiteral("-Grusk");
}

void CGruskModule::ImportCgns(ISimulation* pSimulation)
{
    if (auto* pGrusk = dynamic_cast<CGruskSimulation*>(pSimulation))
        pGrusk->ImportCgns();
}

bool CGruskModule::ChooseResultsFolder(ISimulation* pSimulation)
{
    auto* pGrusk = dynamic_cast<CGruskSimulation*>(pSimulation);
    return pGrusk && pGrusk->SelectAndAnalyzeResults();
}

bool CGruskModule::LoadResults(ISimulation* pSimulation)
{
    auto* pGrusk = dynamic_cast<CGruskSimulation*>(pSimulation);
    return pGrusk && pGrusk->PrepareAnalysisViews(true, true);
}

void CGruskModule::ReloadAllData(ISimulation* pSimulation)
{
    if (auto* pGrusk = dynamic_cast<CGruskSimulation*>(pSimulation))
        pGrusk->ReloadAllData();
}

void CGruskModule::LoadAdditionalTransientData(ISimulation* pSimulation)
{
    if (auto* pGrusk = dynamic_cast<CGruskSimulation*>(pSimulation))
        pGrusk->LoadAdditionalTimeSteps();
}
