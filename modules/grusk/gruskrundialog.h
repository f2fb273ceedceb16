#pragma once
// The run dialog of a Grusk simulation (see CUnsRunDialog). Loading stores
// the counts as the spin boxes show them, a remote grid path typed into the
// table is kept, and a local working directory must be a directory.

#include "simulation/unstructured/unsrundialog.h"

class CGruskRunDialog : public CUnsRunDialog
{
    Q_OBJECT
public:
    explicit CGruskRunDialog(QWidget* pParent = nullptr);

    // Binds the dialog to the simulation and fills it from its settings;
    // rejects the dialog when there is no such Grusk simulation.
    void SetSimulationId(qint64 nSimulationId) { BindSimulation(nSimulationId); }

protected:
    CUnsSimulation* AsOwnSimulation(ISimulation* pSimulation) const override;
    QString SolverPathCaption() const override;
};
