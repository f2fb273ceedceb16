#include "modules/grusk/gruskpanels.h"

#include "modules/grusk/gruskbcdatadock.h"
#include "modules/grusk/gruskrundialog.h"
#include "modules/grusk/gruskunsblockdatadock.h"

namespace {

// The block and boundary-condition docks and the run dialog; there is no
// solver dock yet.
class CDefaultGruskPanels : public IGruskPanels
{
public:
    SGruskDocks CreateDocks() override
    {
        SGruskDocks sDocks;
        sDocks.pBlockDock = new CGruskUnsBlockDataDock;
        sDocks.pBCDock = new CGruskBCDataDock;
        return sDocks;
    }
    QDialog* NewRunDialog(qint64 nSimulationId) override
    {
        auto* pDialog = new CGruskRunDialog;
        pDialog->SetSimulationId(nSimulationId);
        if (pDialog->GetSimulationId() == -1) {
            delete pDialog;
            return nullptr;
        }
        return pDialog;
    }
    void ShowSimulation(QDockWidget*, qint64) override {}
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
    s_pGruskPanels = pPanels;
}
