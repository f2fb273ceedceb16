#pragma once
// Simulation kinds that make extreme points on request (the extreme-point
// dock's "Add Point") implement this beside ISimulation.

#include <QtGlobal>

class IExtremePointCreator
{
public:
    virtual ~IExtremePointCreator() = default;
    // A new extreme point in the view; its selectable id. With bOpen its dock
    // takes it up and it is selected alone.
    virtual qint64 CreateExtremePoint(qint64 nViewId, bool bOpen) = 0;
};
