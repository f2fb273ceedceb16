#pragma once
// The view-state record of the simulations with blocks and derived
// selectables (PLOT3D, Tirsa, Grusk): how one view shows its blocks and
// derived selectables, as the simulation file, undo and the older binary
// display files keep it. A big-endian data stream of four or five groups,
// each led by its count (64-bit):
//   blocks             item key, item view state (byte arrays)
//   coordinate planes  normal (three doubles of single-precision values),
//                      value, range (two doubles), drawable states
//   iso-surfaces       32-bit key count, the subject items' keys, drawable states
//   extreme points     drawable states
//   streamline sets    drawable states (PLOT3D only; older records and the
//                      unstructured solvers' records end before this group)
// The Kovra simulation keeps the streamlines right after the planes, always:
// blocks, planes, streamlines, iso-surfaces, extreme points.
// Reading checks every count and length against what is left of the input
// before anything is allocated, and reads the whole record before the
// simulation applies any of it.

#include "core/geometry.h"

#include <QByteArray>
#include <QJsonObject>
#include <QPointF>
#include <QString>
#include <QVector>

struct SViewStateRecord
{
    struct SBlock
    {
        QByteArray qKey;
        QByteArray qViewState;
    };
    struct SPlane
    {
        DVector3D dNormal;
        double dValue = 0.0;
        QPointF qRange;
        QByteArray qDrawableStates;
    };
    struct SIsoSurface
    {
        QVector<QByteArray> qItemKeys;
        QByteArray qDrawableStates;
    };

    QVector<SBlock> qBlocks;
    QVector<SPlane> qPlanes;
    QVector<SIsoSurface> qIsoSurfaces;
    QVector<QByteArray> qExtremePoints;
    // Whether the record carries the streamline group at all.
    bool bHasStreamlines = false;
    QVector<QByteArray> qStreamlines;
    // The Kovra layout: the streamline group follows the planes and is
    // always written and read.
    bool bStreamlinesAfterPlanes = false;

    // The record's bytes; a null array, with a diagnostic line, when they
    // would pass what one byte array holds (MaxBytes): a view of some
    // hundred thousand blocks. WriteFailures counts those. The blocks'
    // copies (some hundred megabytes for a case of many zones) take the
    // rounds of simulation nSimulationId's progress scope, if it has one.
    QByteArray Write(qint64 nSimulationId = -1) const;
    static int WriteFailures();
    // The most bytes a record, an undo snapshot or a simulation file's frame
    // may take: the byte array's limit, less room for what holds them.
    // Tests lower it.
    static qint64 MaxBytes();
    static void SetMaxBytes(qint64 nBytes);
    // False for a record that is cut short, damaged or carries more than its
    // bytes can hold; the record is then left empty. The layout is the one
    // bStreamlinesAfterPlanes names, which reading keeps. The blocks are
    // read taking the rounds of nSimulationId's progress scope, as Write.
    bool Read(const QByteArray& qBytes, qint64 nSimulationId = -1);
};

// One element of the block group of a display object ("meshBlocks", or the
// older "blocks"), as read: the block's name, else the key that older files
// carry as Base64 ("identification"), and its display state as an object or,
// in older files, as Base64 of the view-state bytes (a missing "disp" gives
// empty bytes). Text that is no Base64 gives nothing.
struct SDisplayBlockEntry
{
    bool bHasName = false;
    QString sName;
    QByteArray qKey;
    bool bDispObject = false;
    QJsonObject qDisp;
    bool bDispBytes = false;
    QByteArray qDispBytes;

    static QVector<SDisplayBlockEntry> ReadGroup(const QJsonObject& qDisplay);
};
