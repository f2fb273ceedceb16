// The display import of the Kovra module: one of the display files of the
// active simulation's folder read into the active view, optionally followed
// by a reload of an analysis simulation's data.
#include "modules/kovra/module/kovramodule.h"

void CKovraModule::SlotImportAnalyzeDisp()
{
    ImportAnalyzeDisplay();
}
