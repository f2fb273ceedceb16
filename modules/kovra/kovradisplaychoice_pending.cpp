// Stand-in until the display-file choice joins: offers nothing.
#include "modules/kovra/kovrasimulation.h"

bool CKovraSimulation::LoadDisplayFileDialog(qint64)
{
    return false;
}
