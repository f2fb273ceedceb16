#pragma once
// What the shared block-view code (simulation/blockview.h) needs of a Kovra
// simulation: its masks, its derived-selectable creators and the versioned
// state readers of zones, forcings and phantoms.
#include "simulation/blockview.h"

class CKovraSimulation;

SBlockViewKinds KovraViewKinds(CKovraSimulation* pSimulation);
