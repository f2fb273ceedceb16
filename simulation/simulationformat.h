#pragma once
// The binary layout of simulation files (".orvik") and of the simulation base
// block inside them, with strict readers: every reader checks the stream
// status and refuses truncated or damaged input instead of going on with
// default values. Counts read from a file never size an allocation; lists
// grow only as records are actually read.
//
// The layout (Qt data stream version 19, big-endian, doubles):
//   QString module name, double data version, double display version,
//   QByteArray simulation block, QByteArray display block,
//   QByteArray camera block, DVector3D rotation point; nothing follows.
// The base block: QByteArray pack, qint64 item count, then per item
//   qint64 item id, qint64 inner id, qint64 type, qint64 sub type,
//   QByteArray item data.

#include "core/geometry.h"

#include <QByteArray>
#include <QMatrix4x4>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSizeF>
#include <QString>
#include <QVector>

class QDataStream;
class QIODevice;

struct SSimulationFrame
{
    QString sModuleName;
    double dDataVersion = 1.0;
    double dDisplayVersion = 1.0;
    QByteArray qSimulationBlock;
    QByteArray qDisplayBlock;
    QByteArray qCameraBlock;
    DVector3D dRotationPoint;
};

struct SItemRecord
{
    qint64 nId = -1;
    qint64 nInnerId = 0;
    qint64 nType = -1;
    qint64 nSubType = -1;
    QByteArray qData;
};

struct SBaseBlock
{
    QByteArray qPack;
    QVector<SItemRecord> qItems;
};

// The camera of a view as stored in the camera block.
struct SCameraBlock
{
    QMatrix4x4 qView;
    QMatrix4x4 qProjection;
    QRect qViewport{QPoint(0, 0), QPoint(0, 0)}; // left, top, right, bottom all 0
    QPointF qCenter{0.0, 0.0};
    QSizeF qSize{1.0, 1.0};
};

namespace SimulationFormat {

// Stream settings of every block: version 19, big-endian, double precision.
void Prepare(QDataStream& s);

void WriteFrame(QDataStream& s, const SSimulationFrame& sFrame);
// False when the stream ends early, a value is damaged or bytes follow the
// rotation point; sError then says what is wrong. With bCameraOptional a
// file may also end right after its display block or its camera block: the
// camera block then reads as empty and the rotation point as (0, 0, 0).
bool ReadFrame(QIODevice* pDevice, SSimulationFrame& sFrame, QString& sError, bool bCameraOptional = false);
bool ReadFrame(const QByteArray& qBytes, SSimulationFrame& sFrame, QString& sError, bool bCameraOptional = false);
// Reads the module name alone (the first value of a file).
bool ReadModuleName(QIODevice* pDevice, QString& sName);

QByteArray WriteBaseBlock(const SBaseBlock& sBlock, qint64 nSimulationId = -1);
// Refuses a block that is cut short, has trailing bytes, a negative item count
// or a pack that does not read back cleanly.
// With bShare the pack's and the records' bytes are views of qBytes, not
// copies: for a caller that uses them only while qBytes lives and keeps none
// of them (the block of a case of many zones is a hundred megabytes).
bool ReadBaseBlock(const QByteArray& qBytes, SBaseBlock& sBlock, QString& sError, bool bShare = false);
// The item count a block holds, read past its pack without reading either
// (-1 when the block is cut short there): a block of another count is
// another block.
qint64 BaseBlockItemCount(const QByteArray& qBytes);

// The camera block: view matrix, projection matrix (rows of doubles), viewport
// (four qint32 left, top, right, bottom), centre and size (two doubles each).
QByteArray WriteCameraBlock(const SCameraBlock& sCamera);
bool ReadCameraBlock(const QByteArray& qBytes, SCameraBlock& sCamera);
// A camera block that may stop early: the fields it holds completely, in
// order, are taken and the rest keep their defaults. False (and the default
// camera) only for trailing bytes after the last field.
bool ReadPartialCameraBlock(const QByteArray& qBytes, SCameraBlock& sCamera);
// The camera block with identity matrices, rectangle (0, 0, 0, 0), centre
// (0, 0) and size (1, 1).
SCameraBlock DefaultCamera();

// The viewer state: the camera block as a QByteArray, then the rotation point.
QByteArray WriteViewerState(const QByteArray& qCameraBlock, const DVector3D& dRotationPoint);
bool ReadViewerState(const QByteArray& qBytes, QByteArray& qCameraBlock, DVector3D& dRotationPoint);

} // namespace SimulationFormat
