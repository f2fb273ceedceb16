#pragma once
// The view-state record and display block entries of a PLOT3D simulation are
// the ones every simulation with blocks and derived selectables shares.

#include "simulation/viewstaterecord.h"

using SPlot3DViewRecord = SViewStateRecord;
using SPlot3DBlockEntry = SDisplayBlockEntry;
