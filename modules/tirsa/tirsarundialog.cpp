/*
 * Fits the shared run dialog to Tirsa with two rule flags, its own caption and a cast that accepts
 * only Tirsa simulations.
 */
#include "modules/tirsa/tirsarundialog.h"

#include "modules/tirsa/tirsasimulation.h"

namespace {

CUnsRunDialog::SRules TirsaRunRules()
{
    CUnsRunDialog::SRules sRules;
    sRules.bLocalWorkingDirectoryMayBeFile = true;
    sRules.bFitGridColumns = true;
    return sRules;
}

} // namespace

CTirsaRunDialog::CTirsaRunDialog(QWidget* pParent)
    : CUnsRunDialog("CTirsaRunDialog", TirsaRunRules(), pParent)
{
}

CUnsSimulation* CTirsaRunDialog::AsOwnSimulation(ISimulation* pSimulation) const
{
    // Null for another solver's simulation, which makes LoadSimulation reject the dialog.
    return dynamic_cast<CTirsaSimulation*>(pSimulation);
}

QString CTirsaRunDialog::SolverPathCaption() const
{
    return tr("Select Tirsa Solver Path");
}
