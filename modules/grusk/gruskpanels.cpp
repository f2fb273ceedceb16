/*
 * Supplies the Grusk docks and run dialog through a replaceable layer. GruskPanels() returns the
 * installed layer or, without one, the built-in object that creates the real widgets;
 * SetGruskPanels switches between them for later calls.
 */
#include "modules/grusk/gruskpanels.h"

#include "modules/grusk/gruskbcdatadock.h"
#include "modules/grusk/gruskrundialog.h"
#include "modules/grusk/grusksolverdatadock.h"
#include "modules/grusk/gruskunsblockdatadock.h"

namespace {

// The block, boundary-condition and solver docks and the run dialog.
class CDefaultGruskPanels : public IGruskPanels
{
public:
    SGruskDocks CreateDocks() override
    {
        SGruskDocks sDocks;
        sDocks.pBlockDock = new CGruskUnsBlockDataDock;
        sDocks.pBCDock = new CGruskBCDataDock;
        sDocks.pSolverDock = new CGruskSolverDataDock;
        return sDocks;
    }
    QDialog* NewRunDialog(qint64 nSimulationId) override
    {
        auto* pDialog = new CGruskRunDialog;
        pDialog->SetSimulationId(nSimulationId);
        // An id of -1 after binding means the dialog has no simulation; it is deleted here because
        // the caller gets only null.
        if (pDialog->GetSimulationId() == -1) {
            delete pDialog;
            return nullptr;
        }
        return pDialog;
    }
    void ShowSimulation(QDockWidget* pSolverDock, qint64 nSimulationId) override
    {
        auto* pDock = qobject_cast<CGruskSolverDataDock*>(pSolverDock);
        if (!pDock)
            return;
        pDock->show();
        pDock->SetSimulation(nSimulationId);
    }
};

CDefaultGruskPanels s_qDefaultGruskPanels;
IGruskPanels* s_pGruskPanels = nullptr;

} // namespace

IGruskPanels* GruskPanels()
{
    return s_pGruskPanels ? s_pGruskPanels : &s_qDefaultGruskPanels;
}

void SetGruskPanels(IGruskPanels* pPanels)
{
    // Only the pointer is kept, so a layer must be replaced before it is destroyed.
    s_pGruskPanels = pPanels;
}
