#pragma once
// The per-zone force files of a Kovra run: "<zone>.force" (binary records
// in the machine's byte order) and "<zone>.force.fmt" (text). Both give
// polygons, each with a label. Counts come from the file and are trusted
// only as far as the data lasts: nothing is allocated from a count.

#include "core/geometry.h"

#include <QStringList>
#include <QVector>

class QIODevice;

struct SKovraForcePolygons
{
    QVector<QVector<DVector3D>> qPolygons;
    QStringList qLabels; // one per polygon
};

// Binary records: face (int32, 0-5), I, J, K (int32), N (int32), S and Sq
// (doubles), then N polygons of a point count (int32) and that many
// x, y, z doubles. A polygon with a count below 1 or cut short ends its
// record; a header cut short or a face outside 0-5 ends the file. What was
// read completely before is kept.
void ReadKovraBinaryForceFile(QIODevice& qDevice, SKovraForcePolygons& sResult);

// Text form: "#" lines set the label, "[x, y, z]" lines add points, any
// other line ends the polygon. Lines are taken up to 64 KiB; the rest of a
// longer line is passed over.
void ReadKovraTextForceFile(QIODevice& qDevice, SKovraForcePolygons& sResult);

// The display pieces of a polygon: triangles as vertex positions, three per
// triangle. Empty for a polygon with a coordinate that is not finite, and
// for one of more than 4096 points, which is not split for display.
QVector<qint64> SplitKovraForcePolygon(const QVector<DVector3D>& qPolygon);
