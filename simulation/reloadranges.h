#pragma once
// Colour ranges across a reload of a simulation's data. A range that was the
// data's (the union of the own ranges of the drawables that share it, or the
// variable's whole range) is taken again from the data read anew; a range
// the user set to anything else stays as it is.

#include <QPair>
#include <QVector>
#include <QtGlobal>

struct SReloadRange
{
    qint64 m_nViewId = -1;
    qint64 m_nVariableId = -1;
    QPair<double, double> m_qRange;
    // True: the variable's whole range; false: the drawables' own ranges.
    bool m_bWhole = false;
};

namespace ReloadRanges {

// The ranges of the simulation's drawables in its views that follow the data.
QVector<SReloadRange> Capture(qint64 nSimulationId);
// After the reload (the views restored, the variables' caches cleared): the
// drawables of a captured view, variable and range take the new data's range.
void Follow(qint64 nSimulationId, const QVector<SReloadRange>& qRanges);

} // namespace ReloadRanges
