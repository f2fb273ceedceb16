// The display import of the Kovra module: one of the display files of the
// active simulation's folder read into the active view, optionally followed
// by a reload of an analysis simulation's data.
#include "modules/kovra/kovramodule.h"

#include "simulation/displaystatefile.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

void CKovraModule::SlotImportAnalyzeDisp()
{
    ImportAnalyzeDisplay();
}
