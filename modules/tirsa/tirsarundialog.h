#pragma once
// The run dialog of a Tirsa simulation (see CUnsRunDialog). A remote grid
// path typed into the table is not kept, and locally a working directory
// that names a file passes Start (laying out the run refuses it later).

#include "simulation/unstructured/unsrundialog.h"

class CTirsaRunDialog : public CUnsRunDialog
{
    Q_OBJECT
public:
    explicit CTirsaRunDialog(QWidget* pParent = nullptr);

    // Binds the dialog to the simulation and sets every widget from its run
    // settings, writing nothing; rejects the dialog when no Tirsa
    // simulation has the id.
    void LoadSimulation(qint64 nSimulationId) { BindSimulation(nSimulationId); }

protected:
    CUnsSimulation* AsOwnSimulation(ISimulation* pSimulation) const override;
    QString SolverPathCaption() const override;
};
