/*
 * Adapts the shared run dialog to Grusk by setting two storage rules and accepting Grusk
 * simulations alone.
 */
#include "modules/grusk/gruskrundialog.h"

#include "modules/grusk/grusksimulation.h"

namespace {

CUnsRunDialog::SRules GruskRunRules()
{
    CUnsRunDialog::SRules sRules;
    sRules.bStoreLoadedCounts = true;
    sRules.bStoreTypedRemoteGrid = true;
    return sRules;
}

} // namespace

CGruskRunDialog::CGruskRunDialog(QWidget* pParent)
    : CUnsRunDialog("CGruskRunDialog", GruskRunRules(), pParent)
{
}

CUnsSimulation* CGruskRunDialog::AsOwnSimulation(ISimulation* pSimulation) const
{
    // Null for another kind of simulation, even when that simulation is open.
    return dynamic_cast<CGruskSimulation*>(pSimulation);
}

QString CGruskRunDialog::SolverPathCaption() const
{
    return tr("Select Grusk Solver Path");
}
