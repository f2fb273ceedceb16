#pragma once
// The time rows that the filters which sample a simulation at one or several
// of its time levels share: "BindToCurrentTime" (follow the view's current
// time) and the 1-based range "TimeIndexMin" to "TimeIndexMax", each of the
// two keeping the other on its side of its value.

#include <QString>
#include <QVector>

class CDataPropertyPack;

namespace SampleTime {

// The category "Sample Time" and its three rows over nTimeCount levels; the
// rows are data only (not shown) when there is at most one level, and the
// index rows stay hidden while the current time is followed.
void AddRows(CDataPropertyPack& qPage, qint64 nTimeCount);
// The physical times the rows ask for: the view's current time of the
// simulation, or those of "TimeIndexMin" to "TimeIndexMax". Indices outside
// the simulation's stored levels are clamped into them; a start above the
// end, or a simulation that is not open, gives no time.
QVector<double> Levels(const CDataPropertyPack& qPage, qint64 nViewId, qint64 nSimulationId);
// The reaction of the page to a new value of one of the time rows: the index
// rows shown or hidden with the binding, the partner's range moved with an
// index (its change hook runs with "Range" when it moved). False, with
// nothing done, for any other row; the caller then samples again on true.
bool ApplyRowChange(CDataPropertyPack& qPage, const QString& sName);
// The index rows over the levels the simulation has now, after steps were
// added (or the levels read again): the rows' ranges end at the last level,
// and an End Index that stood at the last level of before stands at the
// last one now, so that samples over all steps take the new ones. True when
// a row changed (the caller then samples again, unless the current time is
// followed); false for a closed simulation or an unchanged count.
bool FollowTimeCount(CDataPropertyPack& qPage, qint64 nSimulationId);
// Whether the simulation is open and has more than one time level, so that
// the time columns are offered.
bool HasColumns(qint64 nSimulationId);
// The time index, time step or physical time as the user sees it (columns -8,
// -9, -10) of a time of the simulation; missing (999999) for the first two
// while it is closed.
double ColumnValue(qint64 nSimulationId, qint64 nColumnId, double dTime);

} // namespace SampleTime
