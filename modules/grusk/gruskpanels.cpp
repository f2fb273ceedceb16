#include "modules/grusk/gruskpanels.h"

namespace {

// No Grusk docks and no run dialog yet: nothing to show, and a run is
// never started.
class CDefaultGruskPanels : public IGruskPanels
{
public:
    SGruskDocks CreateDocks() override { return SGruskDocks(); }
    QDialog* NewRunDialog(qint64) override { return nullptr; }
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
