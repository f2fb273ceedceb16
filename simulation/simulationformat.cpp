/*
 * Encodes simulation data into bytes and decodes it again in layers: the file frame, then the base
 * block and the camera block, which the frame carries as plain byte arrays. ReadFrame does not
 * look inside those arrays, so a caller hands them on to ReadBaseBlock or one of the camera
 * readers. The readers fill a local value and assign it to the caller's object at the end, so an
 * early failure leaves that object as it was. QDataStream keeps its first error status, which lets
 * one check cover several reads in a row.
 */
#include "simulation/simulationformat.h"

#include "core/datapack.h"
#include "core/streambytes.h"
#include "simulation/loadprogress.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>

namespace {

QString TrFormat(const char* szText)
{
    return QCoreApplication::translate("SimulationFormat", szText);
}

bool IsOk(const QDataStream& s)
{
    return s.status() == QDataStream::Ok;
}

} // namespace

namespace SimulationFormat {

void Prepare(QDataStream& s)
{
    // The stream version fixes how Qt encodes its own types, so a writer and a reader that set
    // different versions would not agree on the bytes. This is why each QDataStream here passes
    // through Prepare before its first value.
    s.setVersion(QDataStream::Qt_5_15);
    s.setByteOrder(QDataStream::BigEndian);
    s.setFloatingPointPrecision(QDataStream::DoublePrecision);
}

void WriteFrame(QDataStream& s, const SSimulationFrame& sFrame)
{
    Prepare(s);
    s << sFrame.sModuleName << sFrame.dDataVersion << sFrame.dDisplayVersion << sFrame.qSimulationBlock
      << sFrame.qDisplayBlock << sFrame.qCameraBlock << sFrame.dRotationPoint;
}

bool ReadFrame(QIODevice* pDevice, SSimulationFrame& sFrame, QString& sError, bool bCameraOptional)
{
    QDataStream s(pDevice);
    Prepare(s);
    SSimulationFrame sRead;
    s >> sRead.sModuleName;
    // An empty string reads without a stream error, so it is refused by a test of its own.
    if (!IsOk(s) || sRead.sModuleName.isEmpty()) {
        sError = TrFormat("The file does not begin with a module name.");
        return false;
    }
    s >> sRead.dDataVersion >> sRead.dDisplayVersion;
    s >> sRead.qSimulationBlock;
    if (!IsOk(s)) {
        sError = TrFormat("The simulation data is incomplete or damaged.");
        return false;
    }
    s >> sRead.qDisplayBlock;
    // Asked before the camera block is read: once a read has run past the end, the status is no
    // longer Ok and a short file could not be told from a damaged one.
    if (bCameraOptional && IsOk(s) && s.atEnd()) {
        sFrame = sRead;
        return true;
    }
    s >> sRead.qCameraBlock;
    if (bCameraOptional && IsOk(s) && s.atEnd()) {
        sFrame = sRead;
        return true;
    }
    s >> sRead.dRotationPoint;
    if (!IsOk(s)) {
        sError = TrFormat("The display and camera data are incomplete or damaged.");
        return false;
    }
    if (!s.atEnd()) {
        sError = TrFormat("Unexpected data follows the end of the simulation.");
        return false;
    }
    sFrame = sRead;
    return true;
}

bool ReadFrame(const QByteArray& qBytes, SSimulationFrame& sFrame, QString& sError, bool bCameraOptional)
{
    // QBuffer wants a pointer to a non-const array. The copy shares the bytes of qBytes, as the
    // buffer is opened for reading.
    QByteArray qCopy(qBytes);
    QBuffer qBuffer(&qCopy);
    qBuffer.open(QIODevice::ReadOnly);
    return ReadFrame(&qBuffer, sFrame, sError, bCameraOptional);
}

bool ReadModuleName(QIODevice* pDevice, QString& sName)
{
    QDataStream s(pDevice);
    Prepare(s);
    QString sRead;
    s >> sRead;
    if (!IsOk(s) || sRead.isEmpty())
        return false;
    sName = sRead;
    return true;
}

QByteArray WriteBaseBlock(const SBaseBlock& sBlock, qint64 nSimulationId)
{
    // As a prepared stream writes them, into an array sized once: the block
    // of a case of many zones is written for every undo step, and a stream
    // grew it record by record. The records' copies take the rounds of the
    // simulation's progress scope.
    return CStreamBytes::Write([&sBlock, nSimulationId](CStreamBytes& w) {
        w.Put(sBlock.qPack);
        // The cast fixes the count at 8 bytes, the width that ReadBaseBlock and BaseBlockItemCount
        // read back.
        w.Put(qint64(sBlock.qItems.size()));
        for (const SItemRecord& r : sBlock.qItems) {
            CLoadProgress::Step(nSimulationId, 0.9, 0.9, 0, 1);
            w.Put(r.nId);
            w.Put(r.nInnerId);
            w.Put(r.nType);
            w.Put(r.nSubType);
            w.Put(r.qData);
        }
    });
}

qint64 BaseBlockItemCount(const QByteArray& qBytes)
{
    CStreamBytesReader s(qBytes);
    QByteArray qPack;
    s.GetView(qPack);
    qint64 nCount = -1;
    s.Get(nCount);
    return s.Ok() ? nCount : -1;
}

bool ReadBaseBlock(const QByteArray& qBytes, SBaseBlock& sBlock, QString& sError, bool bShare)
{
    // Read in place, as a prepared stream reads the block.
    CStreamBytesReader s(qBytes);
    const auto fnBytes = [&s, bShare](QByteArray& q) { bShare ? s.GetView(q) : s.Get(q); };
    SBaseBlock sRead;
    fnBytes(sRead.qPack);
    if (!s.Ok()) {
        sError = TrFormat("The simulation settings are incomplete.");
        return false;
    }
    {
        // The pack must read back cleanly before anything is replaced.
        CDataPack qCheck;
        QByteArray qPack(sRead.qPack);
        if (!qCheck.Deserialize(qPack, 1.0)) {
            sError = TrFormat("The simulation settings are damaged.");
            return false;
        }
    }
    qint64 nCount = -1;
    s.Get(nCount);
    if (!s.Ok() || nCount < 0) {
        sError = TrFormat("The item count is missing or invalid.");
        return false;
    }
    // Each record takes at least 36 bytes, so a count larger than the bytes
    // left can be refused before reading.
    if (nCount > s.Left() / 36) {
        // The 36 bytes are four 8-byte integers and the 4-byte length of an empty array. With 100
        // bytes left, 100 / 36 gives 2, so a count of 3 is refused here. The check also bounds the
        // count before the cast to int and the reserve below.
        sError = TrFormat("The item count %1 does not fit the data.").arg(nCount);
        return false;
    }
    sRead.qItems.reserve(int(nCount));
    for (qint64 i = 0; i < nCount; ++i) {
        SItemRecord r;
        s.Get(r.nId);
        s.Get(r.nInnerId);
        s.Get(r.nType);
        s.Get(r.nSubType);
        fnBytes(r.qData);
        if (!s.Ok()) {
            sError = TrFormat("Item %1 of %2 is incomplete.").arg(i + 1).arg(nCount);
            return false;
        }
        sRead.qItems.append(r);
    }
    if (s.Left() != 0) {
        sError = TrFormat("Unexpected data follows the last item.");
        return false;
    }
    sBlock = sRead;
    return true;
}

QByteArray WriteCameraBlock(const SCameraBlock& sCamera)
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    Prepare(s);
    s << sCamera.qView << sCamera.qProjection << sCamera.qViewport << sCamera.qCenter << sCamera.qSize;
    return qBytes;
}

bool ReadCameraBlock(const QByteArray& qBytes, SCameraBlock& sCamera)
{
    QDataStream s(qBytes);
    Prepare(s);
    SCameraBlock sRead;
    s >> sRead.qView >> sRead.qProjection >> sRead.qViewport >> sRead.qCenter >> sRead.qSize;
    if (!IsOk(s) || !s.atEnd())
        return false;
    sCamera = sRead;
    return true;
}

bool ReadPartialCameraBlock(const QByteArray& qBytes, SCameraBlock& sCamera)
{
    QDataStream s(qBytes);
    Prepare(s);
    SCameraBlock sRead;
    // Each field is read into a copy and kept only when it read completely.
    auto Take = [&s](auto& qField) {
        // The stream may overwrite its target even when the read fails, so the default in qField
        // is replaced after the status check.
        auto qValue = qField;
        s >> qValue;
        if (!IsOk(s))
            return false;
        qField = qValue;
        return true;
    };
    // The && chain stops at the first field that fails. A block that ends inside the viewport
    // keeps the view and projection from the file and leaves viewport, centre and size at their
    // defaults.
    const bool bWhole = Take(sRead.qView) && Take(sRead.qProjection) && Take(sRead.qViewport) &&
                        Take(sRead.qCenter) && Take(sRead.qSize);
    if (bWhole && !s.atEnd()) {
        sCamera = SCameraBlock();
        return false;
    }
    sCamera = sRead;
    return true;
}

SCameraBlock DefaultCamera()
{
    return SCameraBlock();
}

QByteArray WriteViewerState(const QByteArray& qCameraBlock, const DVector3D& dRotationPoint)
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    Prepare(s);
    // The camera block goes in as a nested array with its length in front, so the rotation point
    // can be found behind a camera block of another size, even an empty one.
    s << qCameraBlock << dRotationPoint;
    return qBytes;
}

bool ReadViewerState(const QByteArray& qBytes, QByteArray& qCameraBlock, DVector3D& dRotationPoint)
{
    QDataStream s(qBytes);
    Prepare(s);
    QByteArray qCamera;
    DVector3D dPoint;
    s >> qCamera >> dPoint;
    if (!IsOk(s))
        return false;
    qCameraBlock = qCamera;
    dRotationPoint = dPoint;
    return true;
}

} // namespace SimulationFormat
