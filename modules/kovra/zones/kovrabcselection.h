#pragma once
// What the boundary-condition dock reads and writes over its chosen
// conditions, free of widgets. A condition is named by (zone item id,
// condition id), both kept in 32 bits; the condition id is the %1 of the
// zone's "BC.%1" keys.
//
// Common values: the value every chosen condition holds, walked in the
// order they were chosen. Each getter has its own answers for no
// simulation, nothing chosen, a zone or condition that is gone, and
// conditions that differ (see the getters). The component fraction follows
// a rule of its own: conditions without a fraction before the first one
// with a fraction are passed over, a missing fraction after it counts as a
// difference.
//
// Writes reach every zone of each chosen zone's extended link group that
// still holds the condition id (LinkedTargets); a zone that lost the
// condition never gets a half-made one back through an edit.

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <limits>

class CZone;
class ISimulation;

namespace KovraBCSelection {

using BCPair = QPair<int, int>;
using BCList = QVector<BCPair>;

// The family value that stands for "no common family".
constexpr int NoCommonFamily = 10;
// The marker of differing doubles.
constexpr double MultipleValue = std::numeric_limits<double>::lowest();

// The zone of the pair, null when it is gone or is no zone.
CZone* FindZone(const ISimulation* pSimulation, const BCPair& qPair);
// The same, but only while the zone still holds the condition.
CZone* FindBCZone(const ISimulation* pSimulation, const BCPair& qPair);
// The zones an edit of the chosen conditions writes, each with the
// condition id to write: every zone of each pair's extended link group
// (linked only) that holds the condition.
QList<QPair<CZone*, qint64>> LinkedTargets(const ISimulation* pSimulation, const BCList& qChosen);

// 0..8 when all agree; NoCommonFamily otherwise.
int GetCommonBCType(const ISimulation* pSimulation, const BCList& qChosen);
// The common sub-type; -1 otherwise.
int GetCommonBCSubType(const ISimulation* pSimulation, const BCList& qChosen);
// 0 or 1; 1 for nothing chosen, -1 otherwise.
int GetCommonIsForce(const ISimulation* pSimulation, const BCList& qChosen);
int GetCommonIsEntity(const ISimulation* pSimulation, const BCList& qChosen);
// The common value; 0 without a simulation, 2 for nothing chosen, -1 otherwise.
int GetCommonIsDistance(const ISimulation* pSimulation, const BCList& qChosen);
// The position of the common value in the wall-function values (-1 when it
// is not there); 0 (the default) for nothing chosen, -1 otherwise.
int GetCommonWallFunctionIndex(const ISimulation* pSimulation, const BCList& qChosen);
// The common normal axis (Imin and Imax agree); -1 otherwise.
int GetCommonFaceDirection(const ISimulation* pSimulation, const BCList& qChosen);
// 0 or 1; 2 when they differ, -1 otherwise.
int GetCommonUseComponents(const ISimulation* pSimulation, const BCList& qChosen);
// The common parameter; MultipleValue when they differ, 999999 otherwise.
double GetCommonParameter(const ISimulation* pSimulation, const BCList& qChosen, const QString& sName);
// The common fraction of a component; 0 without a simulation or for a zone
// that is gone; the default fraction (22 for "O2", 1e-5 for the others)
// when no chosen condition has one.
double GetCommonComponentFraction(const ISimulation* pSimulation, const BCList& qChosen, qint64 nComponent);

// The wall-function value stored for a choice index: the value list's
// entry, 2 for an index outside it.
int WallFunctionValueAt(int nIndex);
// A parameter's field text: empty when not set, "-Multiple-", or 6 digits.
QString ParameterText(double dValue);
// The surface-priority choice: 4 ("Default") when not set, else the value
// truncated; -1 (no choice) when they differ or the value is outside 0..4.
int SurfacePriorityIndex(double dValue);
// The in-face directions of a face: M = (normal + 1) mod 3, N = (normal + 2)
// mod 3, with the normal axis face / 2 (any stored face gives axes 0..2).
int FaceNormalAxis(qint64 nFace);
int FaceMAxis(qint64 nFace);
int FaceNAxis(qint64 nFace);

} // namespace KovraBCSelection
