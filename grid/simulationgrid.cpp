/*
 * Keeps which grids stand for an item at which times, and answers which grid, or blend of two, to
 * use at a given time. CSimulationGrid finds the item's CItemGrid, which finds the CInnerGrid for
 * a pair of keys, which holds levels sorted by time. Selections come back the same way as vectors
 * of two grid ids and the weight of the first. A level that is replaced or taken out by
 * removeGrids has its grid released through the manager, and inner grids and items left empty by a
 * removal go too.
 */
#include "grid/simulationgrid.h"

#include "core/debuglog.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"

#include <limits>

namespace {
QString TimeText(double dTime)
{
    return QString::number(dTime, 'g', 6);
}

// CItemGrid::selectGrids knows this value by its x of -1, so -1 cannot serve as a grid id.
const DVector3D NoSelection(-1.0, -1.0, -1.0);

// One field of every record, in their order.
template <typename TList, typename TRecords, typename TField>
TList Fields(const TRecords& qRecords, TField pField)
{
    TList q;
    for (const auto& sRecord : qRecords)
        q << sRecord.*pField;
    return q;
}

// One grid with no blend: both ids are the same and the weight is 1. Ids travel as doubles, which
// hold whole numbers exactly up to 2^53.
DVector3D Alone(qint64 nGridId)
{
    return DVector3D(double(nGridId), double(nGridId), 1.0);
}
}

// ---------------------------------------------------------------- inner grid

void CInnerGrid::releaseGrid(qint64 nGridId) const
{
    (m_pManager ? m_pManager : CGridManager::Instance())->releaseGrid(nGridId);
}

// Both searches ask "not after" rather than "at or before" at their low end:
// the same for real times, but a time that compares with nothing (NaN) stops
// there at once instead of reaching a bisection it cannot narrow.
int CInnerGrid::insertPosition(double t) const
{
    // Gives the place that keeps the times ascending. With times 1, 2, 4 a t of 3 narrows to the
    // pair 2 and 4 and returns 2; a t of 2 returns 2 as well, behind its equal, while a t of 1
    // returns 0, before its equal.
    int lo = 0;
    int hi = m_qLevels.size() - 1;
    for (;;) {
        if (lo > hi)
            return lo;
        if (!(t > timeAt(lo)))
            return lo;
        if (t >= timeAt(hi))
            return hi + 1;
        // Without this stop mid would equal lo for two neighbours and the loop would not end.
        if (hi == lo + 1)
            return hi;
        const int mid = (lo + hi) / 2;
        if (timeAt(mid) >= t)
            hi = mid;
        else
            lo = mid;
    }
}

// Finds the level at t, or else the first one after it; outside the range it gives the nearer end,
// and -1 if the range is empty. With times 1, 2, 4 a t of 3 gives 2 and a t of 2 gives 1. The
// caller compares times to tell a hit from a neighbour.
int CInnerGrid::search(double t, int lo, int hi) const
{
    for (;;) {
        if (lo > hi)
            return -1;
        if (!(t > timeAt(lo)))
            return lo;
        if (t >= timeAt(hi))
            return hi;
        if (hi == lo + 1)
            return hi;
        const int mid = (lo + hi) / 2;
        if (timeAt(mid) > t)
            hi = mid;
        else
            lo = mid;
    }
}

void CInnerGrid::addGrid(const qint64& nSubId, const qint64& nGridId, const double& dTime)
{
    const int nPos = insertPosition(dTime);
    // The first level in a block of its size (a vector's growth takes the
    // next power of two of bytes).
    if (m_qLevels.isEmpty())
        m_qLevels.reserve(1);
    m_qLevels.insert(nPos, SLevel{nGridId, nSubId, dTime});
    // An equal time can sit on either side, as insertPosition returns a place before or after it.
    // The new grid takes over and the old one is released.
    int nDuplicate = -1;
    if (nPos + 1 < m_qLevels.size() && timeAt(nPos + 1) == dTime)
        nDuplicate = nPos + 1;
    else if (nPos > 0 && timeAt(nPos - 1) == dTime)
        nDuplicate = nPos - 1;
    if (nDuplicate >= 0) {
        const qint64 nOld = gridIdAt(nDuplicate);
        m_qLevels.remove(nDuplicate);
        releaseGrid(nOld);
    }
}

DVector3D CInnerGrid::selectGrid(const qint64& nSubId, bool bExact, const double& dTime, double& dFoundTime) const
{
    const int n = m_qLevels.size();
    if (n == 0)
        return NoSelection;
    auto Matching = [&](int nLevel) {
        return (nSubId == -1 || nSubId == m_qLevels.at(nLevel).m_nSubId) ? Alone(gridIdAt(nLevel)) : NoSelection;
    };
    if (n == 1 || dTime == -1.0) {
        dFoundTime = timeAt(0);
        return Matching(0);
    }
    if (bExact) {
        // A level at -1 serves when no level has the time asked for. A level found with another
        // sub id ends the search with no selection.
        for (double c : {dTime, -1.0}) {
            const int f = search(c, 0, n - 1);
            if (f >= 0 && timeAt(f) == c) {
                dFoundTime = c;
                return Matching(f);
            }
        }
        return NoSelection;
    }
    // A level at -1 is no time to blend from, so it is left out; with two or more levels here at
    // least one remains.
    const int lo = timeAt(0) == -1.0 ? 1 : 0;
    const int hi = n - 1;
    const int f = search(dTime, lo, hi);
    if (f == lo) {
        dFoundTime = timeAt(f);
        return Alone(gridIdAt(f));
    }
    if (f == hi && dTime >= timeAt(hi)) {
        dFoundTime = timeAt(hi);
        return Alone(gridIdAt(hi));
    }
    const double t0 = timeAt(f - 1);
    const double t1 = timeAt(f);
    if (t0 == t1) {
        dFoundTime = t0;
        return Alone(gridIdAt(f - 1));
    }
    dFoundTime = dTime;
    // Weight of the earlier grid: between times 2 and 4 a dTime of 2.5 gives 1 - 0.5 / 2 = 0.75,
    // so the later grid counts for 0.25.
    const double w = 1.0 - (dTime - t0) / (t1 - t0);
    // Rounding can also bring a time just after t0 to weight 1.
    if (w == 1.0)
        return Alone(gridIdAt(f - 1));
    // A time at a level (the search finds the first level not before it)
    // is that level's grid, not a blend that gives it all the weight: a
    // blend lends its first grid's coordinate arrays to whoever draws it.
    if (w == 0.0)
        return Alone(gridIdAt(f));
    return DVector3D(double(gridIdAt(f - 1)), double(gridIdAt(f)), w);
}

void CInnerGrid::removeGrids(const qint64& nSubId)
{
    // Backwards, so that a removal does not shift the levels still to be looked at.
    for (int n = m_qLevels.size() - 1; n >= 0; --n) {
        if (nSubId != -1 && m_qLevels.at(n).m_nSubId != nSubId)
            continue;
        releaseGrid(gridIdAt(n));
        m_qLevels.remove(n);
    }
}

void CInnerGrid::updateTimes(const QStringList& qFileNames, const QList<qint64>& qTimeCodes)
{
    CGridManager* pManager = m_pManager ? m_pManager : CGridManager::Instance();
    QList<qint64> qKeptIds, qKeptSubs;
    QList<double> qKeptTimes;
    for (int n = m_qLevels.size() - 1; n >= 0; --n) {
        const qint64 nGridId = gridIdAt(n);
        IGrid* pGrid = pManager->getFlippedGrid(nGridId);
        if (!pGrid)
            continue;
        const QString sName = pGrid->GetFileName();
        pGrid->Dispose();
        const int nAt = qFileNames.indexOf(sName);
        // A name that is not listed, or has no time code, loses its level: with two names and one
        // code the second name's grids are released.
        if (nAt >= 0 && nAt < qTimeCodes.size()) {
            qKeptIds << nGridId;
            qKeptSubs << m_qLevels.at(n).m_nSubId;
            qKeptTimes << double(qTimeCodes.at(nAt));
        } else {
            pManager->releaseGrid(nGridId);
        }
    }
    // Added again one by one, since the new times can change the order. The levels were gathered
    // last first, and of two that get the same time the one added later stays, so the earlier
    // level wins and the other grid is released.
    m_qLevels.clear();
    for (int n = 0; n < qKeptIds.size(); ++n)
        addGrid(qKeptSubs.at(n), qKeptIds.at(n), qKeptTimes.at(n));
}

QStringList CInnerGrid::getFileNames() const
{
    CGridManager* pManager = m_pManager ? m_pManager : CGridManager::Instance();
    QStringList qNames;
    for (const SLevel& sLevel : m_qLevels)
        qNames << pManager->getGridFileName(sLevel.m_nGridId);
    return qNames;
}

QList<qint64> CInnerGrid::gridIds() const
{
    return Fields<QList<qint64>>(m_qLevels, &SLevel::m_nGridId);
}

QList<qint64> CInnerGrid::subIds() const
{
    return Fields<QList<qint64>>(m_qLevels, &SLevel::m_nSubId);
}

QList<double> CInnerGrid::times() const
{
    return Fields<QList<double>>(m_qLevels, &SLevel::m_dTime);
}

// ----------------------------------------------------------------- item grid

qint64 CItemGrid::findInnerId(const IVector3D& nFirstKey, const IVector3D& nSecondKey)
{
    for (const SInner& sInner : qAsConst(m_qInners)) {
        if (sInner.m_nDimensionKey == nFirstKey && sInner.m_nOriginKey == nSecondKey)
            return sInner.m_nInnerId;
    }
    // Ids grow along the list, so last plus one is free: with 1 and 3 left after 2 was removed the
    // next is 4. If the last inner grid goes, its id is given out again.
    const qint64 nId = m_qInners.isEmpty() ? 1 : m_qInners.last().m_nInnerId + 1;
    // The first inner grid in a block of its size (as the first level).
    if (m_qInners.isEmpty())
        m_qInners.reserve(1);
    m_qInners.append(SInner{nFirstKey, nSecondKey, nId, CInnerGrid(m_pManager)});
    return nId;
}

void CItemGrid::addKeyedGrid(const qint64& nSubId, const IVector3D& nFirstKey, const IVector3D& nSecondKey,
                             const qint64& nGridId, const double& dTime)
{
    addGrid(nSubId, findInnerId(nFirstKey, nSecondKey), nGridId, dTime);
}

void CItemGrid::addGrid(const qint64& nSubId, const qint64& nInnerId, const qint64& nGridId, const double& dTime)
{
    int nAt = -1;
    for (int n = 0; n < m_qInners.size() && nAt < 0; ++n)
        if (m_qInners.at(n).m_nInnerId == nInnerId)
            nAt = n;
    if (nAt < 0) {
        LogError(QString("CItemGrid::addGrid: innerId %1 NOT FOUND in list of %2, subId=%3 gridId=%4 time=%5")
                     .arg(nInnerId)
                     .arg(m_qInners.size())
                     .arg(nSubId)
                     .arg(nGridId)
                     .arg(TimeText(dTime)));
        return;
    }
    // Every block registers its grids here: the line is made only when it prints.
    if (IsTracing())
        LogTrace(QString("CItemGrid::addGrid: innerId %1 found at index %2, subId=%3 gridId=%4 time=%5")
                     .arg(nInnerId)
                     .arg(nAt)
                     .arg(nSubId)
                     .arg(nGridId)
                     .arg(TimeText(dTime)));
    m_qInners[nAt].m_qGrid.addGrid(nSubId, nGridId, dTime);
}

SGridSelection CItemGrid::selectGrids(const qint64& nSubId, bool bExact, const double& dTime) const
{
    SGridSelection qList;
    for (const SInner& sInner : m_qInners) {
        double dFound = -1.0;
        const DVector3D d = sInner.m_qGrid.selectGrid(nSubId, bExact, dTime, dFound);
        if (d.x == -1.0)
            continue;
        // Selections with a time go to the front, those from a level at -1 to the back. Inner
        // grids A at time 5, B at -1 and C at time 5 come out as C, A, B.
        if (dFound == -1.0)
            qList.append(d);
        else
            qList.prepend(d);
    }
    return qList;
}

void CItemGrid::removeInner(int nIndex)
{
    m_qInners.remove(nIndex);
}

void CItemGrid::removeGrids(const qint64& nSubId)
{
    for (int n = m_qInners.size() - 1; n >= 0; --n) {
        m_qInners[n].m_qGrid.removeGrids(nSubId);
        // An inner grid without levels is not kept, so an innerCount of 0 tells the owner that the
        // item is empty.
        if (m_qInners.at(n).m_qGrid.levelCount() == 0)
            removeInner(n);
    }
}

void CItemGrid::updateTimes(const QStringList& qFileNames, const QList<qint64>& qTimeCodes)
{
    for (int n = m_qInners.size() - 1; n >= 0; --n) {
        m_qInners[n].m_qGrid.updateTimes(qFileNames, qTimeCodes);
        if (m_qInners.at(n).m_qGrid.levelCount() == 0)
            removeInner(n);
    }
}

QStringList CItemGrid::getFileNames() const
{
    QStringList qNames;
    for (const SInner& sInner : m_qInners)
        qNames << sInner.m_qGrid.getFileNames();
    return qNames;
}

QList<qint64> CItemGrid::innerIds() const
{
    return Fields<QList<qint64>>(m_qInners, &SInner::m_nInnerId);
}

QVector<CInnerGrid> CItemGrid::innerGrids() const
{
    return Fields<QVector<CInnerGrid>>(m_qInners, &SInner::m_qGrid);
}

// ----------------------------------------------------------- simulation grid

namespace {
// Marks an empty place in m_qItemIds, so it must not be used as an item id.
constexpr qint64 VacantId = std::numeric_limits<qint64>::min();
}

int CSimulationGrid::itemIndex(qint64 nItemId) const
{
    // A walk over a case's zones asks for them in the order they were
    // added, each several times: the place found last and the one after it
    // are tried first (read in order), where the table's look-up reads two
    // places far apart in memory for each zone. Each item is in one place.
    thread_local const CSimulationGrid* t_pLast = nullptr;
    thread_local int t_nLast = -1;
    // The remembered place is a hint only. It is compared with the list before use, so one left
    // over from before a removal or a closeUp falls through to the table.
    if (t_pLast == this && nItemId != VacantId && t_nLast >= 0) {
        for (int n : {t_nLast, t_nLast + 1})
            if (n < m_qItemIds.size() && m_qItemIds.at(n) == nItemId) {
                t_nLast = n;
                return n;
            }
    }
    const int nAt = m_qItemPositions.value(nItemId, -1);
    t_pLast = this;
    t_nLast = nAt;
    return nAt;
}

void CSimulationGrid::vacate(int nAt)
{
    // Erased in place: a table that shrinks as it empties rehashes all that
    // stays each time.
    const auto it = m_qItemPositions.find(m_qItemIds.at(nAt));
    if (it != m_qItemPositions.end())
        m_qItemPositions.erase(it);
    if (nAt < m_qItemIds.size() - 1) {
        // The place stays so that the other positions in the table remain right. The empty
        // CItemGrid put there drops the old records, and a walk over all places finds nothing in
        // it.
        m_qItemIds[nAt] = VacantId;
        m_qItemGrids[nAt] = CItemGrid(m_pManager);
        ++m_nVacant;
        return;
    }
    // The last place goes, and the empty places before it: items removed
    // last first (a restore, a closed case) never close the lists up.
    m_qItemIds.removeLast();
    m_qItemGrids.removeLast();
    // Keeps the last place filled. With A, B, C, removing B leaves an empty middle; removing C
    // then drops both and m_nVacant is back at 0.
    while (!m_qItemIds.isEmpty() && m_qItemIds.last() == VacantId) {
        m_qItemIds.removeLast();
        m_qItemGrids.removeLast();
        --m_nVacant;
    }
}

void CSimulationGrid::closeUp()
{
    if (m_nVacant == 0)
        return;
    // In place: the records kept move down, none is copied.
    m_qItemPositions.clear();
    int nKept = 0;
    for (int n = 0; n < m_qItemIds.size(); ++n) {
        if (m_qItemIds.at(n) == VacantId)
            continue;
        if (nKept != n) {
            m_qItemIds[nKept] = m_qItemIds.at(n);
            // The empty record swapped up to n lies beyond the kept ones and goes in the erase
            // below.
            m_qItemGrids.swapItemsAt(nKept, n);
        }
        m_qItemPositions.insert(m_qItemIds.at(nKept), nKept);
        ++nKept;
    }
    m_qItemIds.erase(m_qItemIds.begin() + nKept, m_qItemIds.end());
    m_qItemGrids.erase(m_qItemGrids.begin() + nKept, m_qItemGrids.end());
    m_nVacant = 0;
}

QList<qint64> CSimulationGrid::itemIds() const
{
    // The order is that of itemGrids, so the n-th id goes with the n-th grid.
    if (m_nVacant == 0)
        return m_qItemIds;
    QList<qint64> qIds;
    qIds.reserve(m_qItemIds.size() - m_nVacant);
    for (qint64 nId : m_qItemIds)
        if (nId != VacantId)
            qIds << nId;
    return qIds;
}

QList<CItemGrid> CSimulationGrid::itemGrids() const
{
    if (m_nVacant == 0)
        return m_qItemGrids;
    QList<CItemGrid> qGrids;
    qGrids.reserve(m_qItemIds.size() - m_nVacant);
    for (int n = 0; n < m_qItemIds.size(); ++n)
        if (m_qItemIds.at(n) != VacantId)
            qGrids << m_qItemGrids.at(n);
    return qGrids;
}

const CItemGrid* CSimulationGrid::itemGrid(qint64 nItemId) const
{
    const int nAt = itemIndex(nItemId);
    // Points into the stored list, so do not keep it across an add or a removal.
    return nAt < 0 ? nullptr : &m_qItemGrids.at(nAt);
}

void CSimulationGrid::addGrid(const qint64& nItemId, const qint64& nSubId, const IVector3D& nFirstKey,
                              const IVector3D& nSecondKey, const qint64& nGridId, const double& dTime)
{
    int nAt = itemIndex(nItemId);
    if (nAt < 0) {
        m_qItemIds << nItemId;
        m_qItemGrids << CItemGrid(m_pManager);
        nAt = m_qItemIds.size() - 1;
        m_qItemPositions.insert(nItemId, nAt);
    }
    m_qItemGrids[nAt].addKeyedGrid(nSubId, nFirstKey, nSecondKey, nGridId, dTime);
}

SGridSelection CSimulationGrid::selectGrids(const qint64& nItemId, const qint64& nSubId, bool bExact,
                                            const double& dTime) const
{
    if (nItemId == -1) {
        SGridSelection qList;
        for (const CItemGrid& qItem : m_qItemGrids)
            qList << qItem.selectGrids(nSubId, bExact, dTime);
        return qList;
    }
    const int nAt = itemIndex(nItemId);
    return nAt < 0 ? SGridSelection() : m_qItemGrids.at(nAt).selectGrids(nSubId, bExact, dTime);
}

void CSimulationGrid::removeGrids(const qint64& nItemId, const qint64& nSubId)
{
    const auto fnRemoveAt = [this, nSubId](int n) {
        // A removal at the end takes the empty places before it too.
        if (n >= m_qItemIds.size() || m_qItemIds.at(n) == VacantId)
            return;
        m_qItemGrids[n].removeGrids(nSubId);
        if (m_qItemGrids.at(n).innerCount() == 0)
            vacate(n);
    };
    if (nItemId != -1) {
        const int nAt = itemIndex(nItemId);
        if (nAt >= 0)
            fnRemoveAt(nAt);
    } else {
        // From the end, so that places emptied there drop off at once and n does not meet a moved
        // item.
        for (int n = m_qItemIds.size() - 1; n >= 0; --n)
            fnRemoveAt(n);
    }
    // Closing up walks over all places, so for a single item it waits until more than half are
    // empty: with 10 places it happens at 6, not at 5.
    if (nItemId == -1 || 2 * m_nVacant > m_qItemIds.size())
        closeUp();
}

void CSimulationGrid::updateTimes(const QStringList& qFileNames, const QList<qint64>& qTimeCodes)
{
    // Goes through empty places too, which have nothing to update.
    for (int n = 0; n < m_qItemGrids.size(); ++n)
        m_qItemGrids[n].updateTimes(qFileNames, qTimeCodes);
}

QStringList CSimulationGrid::getFileNames(const qint64& nItemId) const
{
    const int nAt = itemIndex(nItemId);
    return nAt < 0 ? QStringList() : m_qItemGrids.at(nAt).getFileNames();
}
