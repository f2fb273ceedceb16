#include "simulation/blockstore.h"

#include "core/item.h"
#include "core/itemservices.h"
#include "core/streambytes.h"
#include "grid/blockgridaccess.h"
#include "simulation/simulation.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace {

double BlockKeyFloor(double d)
{
    return std::floor(d / 1e-9) * 1e-9;
}

// The grid file's path relative to the case file's folder.
QString RelativeGridPath(const QString& sSimulationFile, const QString& sAbsolute)
{
    // The zones of a case mostly name one grid file: the last answer on
    // this thread is kept. Only for an absolute case file, whose directory
    // does not follow the working directory.
    struct SLast
    {
        QString sSimulationFile;
        QString sAbsolute;
        QString sRelative;
    };
    thread_local SLast t_sLast;
    const bool bKeep = sSimulationFile.startsWith(QLatin1Char('/'));
    if (bKeep && t_sLast.sSimulationFile == sSimulationFile && t_sLast.sAbsolute == sAbsolute)
        return t_sLast.sRelative;
    const QString sRelative = QFileInfo(sSimulationFile).absoluteDir().relativeFilePath(sAbsolute);
    if (bKeep)
        t_sLast = {sSimulationFile, sAbsolute, sRelative};
    return sRelative;
}

} // namespace

namespace BlockStore {

QByteArray Serialize(const CItem& qItem)
{
    // Through the item seam, so that reading and writing this form needs no
    // simulation manager of its own.
    const ISimulation* pSimulation = ItemServices().GetSimulation(qItem.GetSimulationId());
    const QString sSimulationFile = pSimulation ? pSimulation->GetFileName() : QString();
    const QString sAbsolute = qItem.GetString("Grid.AbsoluteFileName", QString());
    QString sRelative;
    if (sSimulationFile.isEmpty())
        // Without a simulation file there is nothing to be relative to; an
        // item that only knows its stored name keeps it.
        sRelative = sAbsolute.isEmpty() ? qItem.GetString("Grid.RelativeFileName", QString()) : sAbsolute;
    else if (!sAbsolute.isEmpty())
        sRelative = RelativeGridPath(sSimulationFile, sAbsolute);
    else
        sRelative = qItem.GetString("Grid.RelativeFileName", QString());
    // Written as a data stream writes them, into an array sized once (a
    // snapshot of a case of many zones writes one for each), the item's
    // bytes in place.
    return CStreamBytes::Write([&](CStreamBytes& w) {
        qItem.PutItemSerialized(w);
        w.Put(sRelative);
    });
}

bool Deserialize(CItem& qItem, QByteArray& qData, double dVersion)
{
    QDataStream s(qData);
    QByteArray qBytes;
    s >> qBytes;
    if (s.status() != QDataStream::Ok || !qItem.CItem::Deserialize(qBytes, dVersion))
        return false;
    QString sRelative;
    s >> sRelative;
    if (s.status() != QDataStream::Ok)
        return false;
    // An undo's snapshot (a negative version) holds the pack whole, and the
    // trailing path is what its writing derived from it: put in the pack,
    // it would add a name the item did not hold, and the case restored
    // would differ from the one the snapshot was taken of.
    if (dVersion >= 0.0)
        qItem.SetString("Grid.RelativeFileName", sRelative, QString());
    return true;
}

bool CopyLinkedData(CItem& qItem, const CItem* pOther)
{
    if (!pOther)
        return false;
    qItem.SetPack("1D", pOther->GetPack("1D"));
    qItem.SetText(0, pOther->GetText(0));
    return true;
}

QByteArray GetLinkKey(const CItem& qItem)
{
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    s << qItem.GetPack("1D").Serialize() << qItem.GetText(0);
    return qKey;
}

QVector<IVector3D> SampleNodes(const IVector3D& n)
{
    QVector<IVector3D> qNodes;
    if (n.i < 1 || n.j < 1 || n.k < 1)
        return qNodes;
    if (n.k > 1)
        qNodes.append(IVector3D(1, 1, 2));
    else if (n.j > 1)
        qNodes.append(IVector3D(1, 2, 1));
    qNodes.append(IVector3D(n.i, 1, 1));
    qNodes.append(IVector3D(1, n.j, 1));
    qNodes.append(IVector3D(1, 1, n.k));
    qNodes.append(n);
    const qint64 si = (n.i + 3) / 4;
    const qint64 sj = (n.j + 3) / 4;
    const qint64 sk = (n.k + 3) / 4;
    for (qint64 i = 1; i <= n.i; i += si)
        for (qint64 j = 1; j <= n.j; j += sj)
            for (qint64 k = 1; k <= n.k; k += sk)
                qNodes.append(IVector3D(i, j, k));
    return qNodes;
}

QByteArray ShapeKey(const IVector3D& nItemDimensions, const SBlockGrid& sGrid)
{
    const IVector3D n = sGrid.nDimensions;
    auto Point = [&](const IVector3D& p) {
        return sGrid.Point((p.i - 1) + n.i * ((p.j - 1) + n.j * (p.k - 1)));
    };
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    s << nItemDimensions.i << nItemDimensions.j << nItemDimensions.k;
    const QVector<IVector3D> qSamples = SampleNodes(n);
    QVector<double> qValues;
    if (!qSamples.isEmpty() && sGrid.HasCoordinates()) {
        const DVector3D p0 = Point(qSamples.first());
        for (const IVector3D& q : qSamples) {
            const DVector3D p = Point(q);
            const double dx = p.x - p0.x, dy = p.y - p0.y, dz = p.z - p0.z;
            qValues.append(BlockKeyFloor(dx * dx + dy * dy + dz * dz));
        }
    }
    s << qint32(qValues.size());
    for (double d : qValues)
        s << d;
    return qKey;
}

IVector3D FitIndices(const IVector3D& nStored, const IVector3D& nOld, const IVector3D& nNow)
{
    IVector3D n;
    for (int k = 0; k < 3; ++k)
        n[k] = nStored[k] == nOld[k] ? nNow[k] : qMin(nStored[k], nNow[k]);
    return n;
}

QByteArray GeometryKey(const QByteArray& qShapeKey, const SBlockGrid& sGrid)
{
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    s << qShapeKey;
    for (int n = 0; n < 4; ++n) {
        const DVector3D p = n < sGrid.qReferencePoints.size() ? sGrid.qReferencePoints[n] : DVector3D();
        s << BlockKeyFloor(p.x) << BlockKeyFloor(p.y) << BlockKeyFloor(p.z);
    }
    return qKey;
}

} // namespace BlockStore
