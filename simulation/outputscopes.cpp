/*
 * Resolves entries of a settings group by position and turns them into option lines for one scope.
 * A position becomes an id through the pack's key list, and the entry's other values are then read
 * under that id. Nothing is cached, so a position holds only as long as the group's keys stay
 * unchanged. The writer visits every position, filters the parameters by scope and skips entries
 * left with none.
 */
#include "simulation/outputscopes.h"

#include "core/datapack.h"

#include <QTextStream>

namespace OutputScopes {

namespace {

bool PlaceMatches(qint64 a, qint64 b)
{
    // The wildcard makes this unlike an equality: 5 matches 999999 and 999999 matches 7, yet 5
    // does not match 7.
    return a == b || a == AnyPlace || b == AnyPlace;
}

} // namespace

bool Matches(const IVector3D& nFirst, const IVector3D& nSecond)
{
    return PlaceMatches(nFirst.i, nSecond.i) && PlaceMatches(nFirst.j, nSecond.j) &&
           PlaceMatches(nFirst.k, nSecond.k);
}

int GetEntryCount(const CDataPack& qPack, const QString& sGroup)
{
    return qPack.GetPackKeyIds(sGroup).size();
}

qint64 GetEntryId(const CDataPack& qPack, const QString& sGroup, int nIndex)
{
    const QVector<qint64> qIds = qPack.GetPackKeyIds(sGroup);
    return nIndex >= 0 && nIndex < qIds.size() ? qIds[nIndex] : -1;
}

QString GetEntryName(const CDataPack& qPack, const QString& sGroup, int nIndex)
{
    return qPack.GetString(QString("%1.%2.Name").arg(sGroup).arg(GetEntryId(qPack, sGroup, nIndex)), "NONAME");
}

QStringList GetEntryParameters(const CDataPack& qPack, const QString& sGroup, int nIndex, const IVector3D& nScope)
{
    QStringList qFound;
    const qint64 nId = GetEntryId(qPack, sGroup, nIndex);
    if (nId == -1)
        return qFound;
    const QString sEntry = QString("%1.%2.").arg(sGroup).arg(nId);
    const QStringList qParameters = qPack.GetStringList(sEntry + "ParameterList", QStringList());
    const QVector<qint64> qFlat = qPack.GetIntVector(sEntry + "ScopeInfoList", QVector<qint64>());
    // The integer division drops an incomplete triple: 4 parameters with 8 integers give min(4, 2)
    // = 2, so the last two parameters are not returned.
    const int nCount = qMin(qParameters.size(), qFlat.size() / 3);
    for (int k = 0; k < nCount; ++k)
        if (Matches(IVector3D(qFlat[3 * k], qFlat[3 * k + 1], qFlat[3 * k + 2]), nScope))
            qFound << qParameters[k];
    return qFound;
}

bool WriteScopedEntryLines(const CDataPack& qPack, const QString& sGroup, const QString& sOption,
                           const IVector3D& nScope, QTextStream& qStream)
{
    bool bWritten = false;
    const int nCount = GetEntryCount(qPack, sGroup);
    for (int n = 0; n < nCount; ++n) {
        const QStringList qParameters = GetEntryParameters(qPack, sGroup, n, nScope);
        if (qParameters.isEmpty())
            continue;
        qStream << "\t-" << sOption << ' ' << GetEntryName(qPack, sGroup, n);
        for (const QString& s : qParameters)
            qStream << ' ' << s;
        qStream << '\n';
        bWritten = true;
    }
    return bWritten;
}

} // namespace OutputScopes
