// Small searches and geometry the result, log and force-file readers share.
#include "modules/kovra/simulation/kovrasimulation.h"

#include "core/geometryhelpers.h"

qint64 FindFirstWithPrefix(const QString& sPrefix, const QStringList& qSorted, qint64 nLow, qint64 nHigh)
{
    nLow = qMax<qint64>(nLow, 0);
    nHigh = qMin<qint64>(nHigh, qint64(qSorted.size()) - 1);
    // Every round either ends or narrows [nLow, nHigh] strictly.
    for (;;) {
        if (nLow > nHigh)
            return nHigh + 1;
        const QString& sLow = qSorted.at(int(nLow));
        if (sLow.startsWith(sPrefix, Qt::CaseSensitive))
            return nLow;
        if (nLow == nHigh - 1)
            return nHigh;
        if (QString::compare(sPrefix, sLow, Qt::CaseSensitive) < 0)
            return nLow;
        const QString& sHigh = qSorted.at(int(nHigh));
        if (!sHigh.startsWith(sPrefix, Qt::CaseSensitive) && QString::compare(sPrefix, sHigh, Qt::CaseSensitive) > 0)
            return nHigh + 1;
        const qint64 nMiddle = (nLow + nHigh) / 2;
        const QString& sMiddle = qSorted.at(int(nMiddle));
        if (sMiddle.startsWith(sPrefix, Qt::CaseSensitive) || QString::compare(sPrefix, sMiddle, Qt::CaseSensitive) <= 0)
            nHigh = nMiddle;
        else
            nLow = nMiddle;
    }
}

QVector<qint64> TriangulatePolygon(const QVector<DVector3D>& qPolygon)
{
    return SplitPolygonRecursive(ProjectPolygonToPlane2D(qPolygon), QVector<qint64>());
}
