/*
 * Reads, edits and writes the entries of a settings pack group, along with the scopes that say
 * where each parameter applies. Callers address an entry by its index, which is turned into an id
 * through the group's key list on each call; the id then forms the pack keys. Parameter k belongs
 * to the integers 3k to 3k + 2 of the flat scope list, so code that changes one list has to change
 * the other with it. No state is kept here: everything lives in the pack passed in.
 */
#include "simulation/unstructured/outputscopes.h"

#include "core/datapack.h"
#include "core/inputtext.h"

#include <QTextStream>

namespace OutputScopes {

namespace {

bool PlaceMatches(qint64 a, qint64 b)
{
    // The wildcard works from both sides, so a stored scope may cover many places and a query may
    // ask for many.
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
    // Outside the group the id is -1, and the lookup then falls back to the default name.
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
    // The integer division ignores an incomplete triple at the end: 4 parameters with 8 integers
    // give 2 usable pairs.
    const int nCount = qMin(qParameters.size(), qFlat.size() / 3);
    for (int k = 0; k < nCount; ++k)
        if (Matches(IVector3D(qFlat[3 * k], qFlat[3 * k + 1], qFlat[3 * k + 2]), nScope))
            qFound << qParameters[k];
    return qFound;
}

QStringList GetEntryParameterList(const CDataPack& qPack, const QString& sGroup, int nIndex)
{
    const qint64 nId = GetEntryId(qPack, sGroup, nIndex);
    return nId < 0 ? QStringList()
                   : qPack.GetStringList(QString("%1.%2.ParameterList").arg(sGroup).arg(nId), QStringList());
}

QVector<IVector3D> GetEntryScopeInfoList(const CDataPack& qPack, const QString& sGroup, int nIndex)
{
    const qint64 nId = GetEntryId(qPack, sGroup, nIndex);
    return nId < 0 ? QVector<IVector3D>()
                   : qPack.GetIVector3DList(QString("%1.%2.ScopeInfoList").arg(sGroup).arg(nId), QVector<IVector3D>());
}

int AddEntry(CDataPack& qPack, const QString& sGroup, const QString& sPlaceholderKey)
{
    const int nCount = GetEntryCount(qPack, sGroup);
    // In an empty group the index is -1, so GetEntryId gives -1 and the new id is 0. With the ids
    // 0 and 2 the new one is 3; the gap at 1 is not filled.
    const qint64 nId = GetEntryId(qPack, sGroup, nCount - 1) + 1;
    qPack.SetString(QString("%1.%2.%3").arg(sGroup).arg(nId).arg(sPlaceholderKey), QStringLiteral("Junk"), QString());
    // The old count is the new entry's index, which relies on the pack listing the new id last.
    return nCount;
}

namespace {

// An empty key means that the index is outside the group. Callers that store must test for it, or
// they would write under a key that belongs to no entry.
QString EntryKey(const CDataPack& qPack, const QString& sGroup, int nIndex, const char* szKey)
{
    const qint64 nId = GetEntryId(qPack, sGroup, nIndex);
    return nId < 0 ? QString() : QString("%1.%2.%3").arg(sGroup).arg(nId).arg(QLatin1String(szKey));
}

} // namespace

void SetEntryParameterList(CDataPack& qPack, const QString& sGroup, int nIndex, const QStringList& qParameters)
{
    const QString sKey = EntryKey(qPack, sGroup, nIndex, "ParameterList");
    if (!sKey.isEmpty())
        qPack.SetStringList(sKey, qParameters, QStringList());
}

void SetEntryScopeInfoList(CDataPack& qPack, const QString& sGroup, int nIndex, const QVector<IVector3D>& qScopes)
{
    const QString sKey = EntryKey(qPack, sGroup, nIndex, "ScopeInfoList");
    if (!sKey.isEmpty())
        qPack.SetIVector3DList(sKey, qScopes, QVector<IVector3D>());
}

bool RemoveEntryScope(CDataPack& qPack, const QString& sGroup, int nIndex, const IVector3D& nScope)
{
    const QString sParameterKey = EntryKey(qPack, sGroup, nIndex, "ParameterList");
    const QString sScopeKey = EntryKey(qPack, sGroup, nIndex, "ScopeInfoList");
    // Both keys come from the same index, so testing one covers the other.
    if (sParameterKey.isEmpty())
        return false;
    QStringList qParameters = qPack.GetStringList(sParameterKey, QStringList());
    QVector<qint64> qFlat = qPack.GetIntVector(sScopeKey, QVector<qint64>());
    // With 3 parameters and 7 integers nEqual is 2: the third parameter and the seventh integer
    // are cut off, and this alone counts as a change.
    const int nEqual = qMin(qParameters.size(), qFlat.size() / 3);
    bool bChanged = qParameters.size() != nEqual || qFlat.size() != 3 * nEqual;
    qParameters = qParameters.mid(0, nEqual);
    qFlat.resize(3 * nEqual);
    // Going backwards, a removal shifts only pairs that were already checked, so k and 3 * k stay
    // right for the rest.
    for (int k = nEqual - 1; k >= 0; --k) {
        if (!Matches(IVector3D(qFlat[3 * k], qFlat[3 * k + 1], qFlat[3 * k + 2]), nScope))
            continue;
        qParameters.removeAt(k);
        qFlat.remove(3 * k, 3);
        bChanged = true;
    }
    // The lists are written back together, so the stored pair has matching lengths again.
    if (bChanged) {
        qPack.SetStringList(sParameterKey, qParameters, QStringList());
        qPack.SetIntVector(sScopeKey, qFlat, QVector<qint64>());
    }
    return bChanged;
}

void RemoveItemScopes(CDataPack& qPack, const QStringList& qGroups, qint64 nItemId)
{
    for (const QString& sGroup : qGroups) {
        // The count can be taken once, because RemoveEntryScope shortens an entry's lists but does
        // not remove the entry.
        const int nCount = GetEntryCount(qPack, sGroup);
        for (int n = 0; n < nCount; ++n) {
            RemoveEntryScope(qPack, sGroup, n, IVector3D(0, nItemId, AnyPlace));
            RemoveEntryScope(qPack, sGroup, n, IVector3D(1, nItemId, AnyPlace));
        }
    }
}

void SetDefaultEntryParameters(CDataPack& qPack, const QString& sGroup, int nIndex,
                               const QVector<QPair<QString, int>>& qDefaults,
                               const QVector<QStringList>& qKnownKeywords)
{
    QStringList qParameters;
    QVector<IVector3D> qScopes;
    for (const QPair<QString, int>& qDefault : qDefaults) {
        const int nCategory = qDefault.second;
        // The range test has to come first, as the category indexes the keyword lists. An unknown
        // keyword is skipped together with its scope, which keeps the two lists parallel.
        if (nCategory < 0 || nCategory >= qKnownKeywords.size() || !qKnownKeywords[nCategory].contains(qDefault.first))
            continue;
        qParameters << qDefault.first;
        qScopes << IVector3D(nCategory, AnyPlace, AnyPlace);
    }
    // Both lists are replaced, not extended, and they are stored even when no default was kept.
    SetEntryParameterList(qPack, sGroup, nIndex, qParameters);
    SetEntryScopeInfoList(qPack, sGroup, nIndex, qScopes);
}

bool WriteScopedEntryLines(const CDataPack& qPack, const QString& sGroup, const QString& sOption,
                           const IVector3D& nScope, QTextStream& qStream)
{
    bool bWritten = false;
    const int nCount = GetEntryCount(qPack, sGroup);
    for (int n = 0; n < nCount; ++n) {
        const QStringList qParameters = GetEntryParameters(qPack, sGroup, n, nScope);
        // An entry with nothing in this scope gets no line at all, not an option with a bare name.
        // An entry "surf" with p and T under the option "output" gives "-output surf p T" after
        // the tab.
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

bool FindUnsafeEntryText(const CDataPack& qPack, const QString& sGroup, const QString& sKind, QString& sWhere)
{
    sWhere.clear();
    const int nCount = GetEntryCount(qPack, sGroup);
    for (int n = 0; n < nCount; ++n) {
        const qint64 nId = GetEntryId(qPack, sGroup, n);
        const QString sName = GetEntryName(qPack, sGroup, n);
        // The name is tested before the parameters, so the message further down can quote it
        // without carrying a line break itself.
        if (HasLineBreak(sName)) {
            sWhere = QString("the name of %1 %2").arg(sKind).arg(nId);
            return true;
        }
        // The stored list is read whole, not by scope, so parameters that have no scope triple are
        // tested as well.
        const QStringList qParameters =
            qPack.GetStringList(QString("%1.%2.ParameterList").arg(sGroup).arg(nId), QStringList());
        for (const QString& sParameter : qParameters) {
            if (HasLineBreak(sParameter)) {
                sWhere = QString("a parameter of %1 \"%2\"").arg(sKind, sName);
                return true;
            }
        }
    }
    return false;
}

} // namespace OutputScopes
