/*
 * Assembles the whole file in memory, a block count, a dimension record and one value record per
 * block, then writes it out at once.
 */
#include "solutionfixture.h"

#include <QByteArray>
#include <QFile>

#include <cstring>

namespace {
// T fixes the width in the file, so callers spell it out.
template <typename T>
void Put(QByteArray& q, T v)
{
    char c[sizeof(T)];
    std::memcpy(c, &v, sizeof(T));
    q.append(c, int(sizeof(T)));
}
}

namespace SolutionFixture {

bool WriteFunctionFile(const QString& sFileName, const QVector<IVector3D>& qDimensions, int nVariables,
                       const ValueFunction& fValue)
{
    QByteArray q;
    const qint32 n = qDimensions.size();
    Put<qint32>(q, 4);
    Put<qint32>(q, n);
    Put<qint32>(q, 4);
    // Four 4-byte integers per block: 2 blocks give 32, repeated after the record.
    Put<qint32>(q, 16 * n);
    for (const IVector3D& d : qDimensions) {
        Put<qint32>(q, qint32(d.i));
        Put<qint32>(q, qint32(d.j));
        Put<qint32>(q, qint32(d.k));
        Put<qint32>(q, nVariables);
    }
    Put<qint32>(q, 16 * n);
    for (int b = 0; b < n; ++b) {
        const IVector3D d = qDimensions.at(b);
        // Bytes, not values: 2 variables on 3 x 2 x 1 points give 96.
        const qint32 L = qint32(nVariables * d.i * d.j * d.k * 8);
        Put<qint32>(q, L);
        // Variable slowest, i fastest.
        for (int v = 0; v < nVariables; ++v)
            for (qint64 k = 1; k <= d.k; ++k)
                for (qint64 j = 1; j <= d.j; ++j)
                    for (qint64 i = 1; i <= d.i; ++i)
                        Put<double>(q, fValue(b, v, i, j, k));
        Put<qint32>(q, L);
    }
    QFile f(sFileName);
    return f.open(QIODevice::WriteOnly) && f.write(q) == q.size();
}

}
