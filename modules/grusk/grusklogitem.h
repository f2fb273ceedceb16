#pragma once
// One solver log file of a Grusk simulation: the unstructured solvers' log
// item as it stands.

#include "simulation/unstructured/unslogitem.h"

class CGruskLogItem : public CUnsLogItem
{
};
