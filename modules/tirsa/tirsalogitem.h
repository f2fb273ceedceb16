#pragma once
// One solver log file of a Tirsa simulation: the unstructured solvers' log
// item as it stands.

#include "simulation/unstructured/unslogitem.h"

class CTirsaLogItem : public CUnsLogItem
{
};
