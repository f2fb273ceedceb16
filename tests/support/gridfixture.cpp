/*
 * Fills grids from a point function, either in a storage block or in a byte buffer that is written
 * to disk in one go. Both paths call the function with indices from 1 and run i fastest, then j,
 * then k, so a file and a block built from the same function can be compared point by point.
 */
#include "support/gridfixture.h"

#include "grid/gridprecision.h"

#include <QFile>

namespace GridFixture {
DVector3D DefaultPoint(int b, qint64 i, qint64 j, qint64 k)
{
    // Indices from 1 to 10 cannot collide: block 0, point (2, 3, 1) gives x = 1132, y = -566, z =
    // 283.
    const double x = double(i + 10 * j + 100 * k + 1000 * (b + 1));
    return DVector3D(x, -x / 2, x / 4);
}

IGrid* MakeStorage(const IVector3D& n, const PointFunction& fPoint, int nBlock, bool bDouble)
{
    IGrid* pGrid = bDouble ? static_cast<IGrid*>(new CGridDoublePrecision) : new CGridSinglePrecision;
    pGrid->SetSource(QString(), nBlock, n, IVector3D(1, 1, 1), true);
    pGrid->AllocatePoints(n.i * n.j * n.k);
    qint64 m = 0;
    for (qint64 k = 1; k <= n.k; ++k)
        for (qint64 j = 1; j <= n.j; ++j)
            for (qint64 i = 1; i <= n.i; ++i)
                pGrid->SetPoint(m++, fPoint(nBlock, i, j, k));
    return pGrid;
}

namespace {
template <typename T>
void Put(QByteArray& q, T v)
{
    q.append(reinterpret_cast<const char*>(&v), sizeof v);
}
}

bool WritePlot3D(const QString& sFileName, const QVector<IVector3D>& qDimensions, const PointFunction& fPoint,
                 bool bDouble)
{
    QByteArray q;
    const qint32 n = qDimensions.size();
    // Each record stands between two copies of its byte length, here 4 for the single block count.
    Put<qint32>(q, 4);
    Put<qint32>(q, n);
    Put<qint32>(q, 4);
    Put<qint32>(q, 12 * n);
    for (const IVector3D& d : qDimensions) {
        Put<qint32>(q, qint32(d.i));
        Put<qint32>(q, qint32(d.j));
        Put<qint32>(q, qint32(d.k));
    }
    Put<qint32>(q, 12 * n);
    for (int b = 0; b < n; ++b) {
        const IVector3D d = qDimensions.at(b);
        // A 2 x 3 x 4 block of doubles gives 3 * 24 * 8 = 576 bytes.
        const qint32 L = qint32(3 * d.i * d.j * d.k * (bDouble ? 8 : 4));
        Put<qint32>(q, L);
        // All x come first, then all y, then all z, so fPoint runs three times per point and must
        // repeat its result.
        for (int a = 0; a < 3; ++a) {
            for (qint64 k = 1; k <= d.k; ++k)
                for (qint64 j = 1; j <= d.j; ++j)
                    for (qint64 i = 1; i <= d.i; ++i) {
                        const DVector3D p = fPoint(b, i, j, k);
                        const double c = a == 0 ? p.x : (a == 1 ? p.y : p.z);
                        if (bDouble)
                            Put<double>(q, c);
                        else
                            Put<float>(q, float(c));
                    }
        }
        Put<qint32>(q, L);
    }
    QFile qFile(sFileName);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(q) == q.size();
}
}
