/*
 * Keeps, for each item, variable and IJK box, the solution ids ordered by time, and turns a
 * requested time into the ids and weight to show. A registration passes from the simulation to the
 * item's slot, then to the variable and box, and ends in a sorted insert; a lookup takes the same
 * path and ends in a bisection. Lists that describe the same entries run in parallel and must
 * change together. Ids pushed out by a replacement or removal are handed back to the caller, since
 * nothing here releases them.
 */
#include "solution/simulationsolution.h"

// ----------------------------------------------------------- CInnerSolution

qint64 CInnerSolution::AddTime(qint64 nSolutionId, double dTime)
{
    // The bisection needs m_qTimes ascending. An empty list gives hi = -1 and so position 0.
    int lo = 0;
    int hi = m_qTimes.size() - 1;
    int d = 0;
    for (;;) {
        if (hi < lo) {
            d = lo;
            break;
        }
        // "Not after" rather than "at or before": the same for real times,
        // but a time that is not a number stops here instead of in a
        // bisection it cannot narrow.
        if (!(dTime > m_qTimes[lo])) {
            d = lo;
            break;
        }
        if (dTime >= m_qTimes[hi]) {
            d = hi + 1;
            break;
        }
        if (hi == lo + 1) {
            d = hi;
            break;
        }
        const int mid = (lo + hi) / 2;
        if (dTime <= m_qTimes[mid])
            hi = mid;
        else
            lo = mid;
    }
    m_qSolutionIds.insert(d, nSolutionId);
    m_qTimes.insert(d, dTime);
    // The new entry is already in, so an older one of equal time is a direct neighbour. Adding 2
    // to {1, 2, 3} gives d = 2 and {1, 2, 2, 3}, and the entry at d - 1 goes; adding 1 gives d =
    // 0, and the one at d + 1 goes. Registering an id again at its own time returns that same id.
    int nReplaced = -1;
    if (d > 0 && m_qTimes[d - 1] == dTime)
        nReplaced = d - 1;
    else if (d + 1 < m_qTimes.size() && m_qTimes[d + 1] == dTime)
        nReplaced = d + 1;
    if (nReplaced < 0)
        return -1;
    const qint64 nOld = m_qSolutionIds.takeAt(nReplaced);
    m_qTimes.removeAt(nReplaced);
    return nOld;
}

DVector3D CInnerSolution::Locate(double t, double& dChosenTime) const
{
    const int n = m_qSolutionIds.size();
    if (n == 0) {
        dChosenTime = -1.0;
        return DVector3D(-1, -1, -1);
    }
    auto Alone = [&](int e) {
        dChosenTime = m_qTimes[e];
        return DVector3D(double(m_qSolutionIds[e]), double(m_qSolutionIds[e]), 1.0);
    };
    // Time -1 asks for steady: the first entry is the steady one if the box has it, else the
    // earliest time.
    if (n == 1 || t == -1.0)
        return Alone(0);
    // A steady entry is left out of a timed search, so that it is never blended with a timed one.
    // At least two entries exist here, so lo stays within the list.
    int lo = m_qTimes[0] == -1.0 ? 1 : 0;
    int hi = n - 1;
    const int nFirst = lo, nLast = hi;
    int e = lo;
    for (;;) {
        if (!(t > m_qTimes[lo])) { // as in AddTime
            e = lo;
            break;
        }
        if (t >= m_qTimes[hi] || hi == lo + 1) {
            e = hi;
            break;
        }
        const int mid = (lo + hi) / 2;
        if (t < m_qTimes[mid])
            hi = mid;
        else
            lo = mid;
    }
    // At nFirst there is no earlier timed entry to blend with: for times {-1, 10, 20} and t = 5, e
    // is 1 and the solution at 10 is taken alone.
    if (e == nFirst || (e == nLast && t >= m_qTimes[e]) || t == m_qTimes[e])
        return Alone(e);
    if (t == m_qTimes[e - 1])
        return Alone(e - 1);
    const double t0 = m_qTimes[e - 1];
    const double t1 = m_qTimes[e];
    // The weight belongs to the earlier solution: t = 12 between 10 and 20 gives 0.8, so 0.8 of
    // the first and 0.2 of the second.
    const double w = 1.0 - (t - t0) / (t1 - t0);
    dChosenTime = t;
    // Rounding can bring the weight to exactly 1 or 0 although t differs from both times; the pair
    // then collapses to one solution, while the chosen time stays t.
    if (w == 1.0)
        return DVector3D(double(m_qSolutionIds[e - 1]), double(m_qSolutionIds[e - 1]), 1.0);
    if (w == 0.0)
        return DVector3D(double(m_qSolutionIds[e]), double(m_qSolutionIds[e]), 1.0);
    return DVector3D(double(m_qSolutionIds[e - 1]), double(m_qSolutionIds[e]), w);
}

QList<qint64> CInnerSolution::Clear()
{
    QList<qint64> qIds;
    qIds.swap(m_qSolutionIds);
    m_qTimes.clear();
    return qIds;
}

// ------------------------------------------------------------ CItemSolution

int CItemSolution::AddVariable(qint64 nVariableId)
{
    int n = m_qVariableIds.indexOf(nVariableId);
    if (n >= 0)
        return n;
    // The five lists share one index per variable, so each gets an entry here and loses it in
    // RemoveVariable.
    m_qVariableIds.append(nVariableId);
    m_qDimensionKeys.append(QVector<IVector3D>());
    m_qOriginKeys.append(QVector<IVector3D>());
    m_qInnerIds.append(QVector<qint64>());
    m_qInnerSolutions.append(QVector<CInnerSolution>());
    return m_qVariableIds.size() - 1;
}

int CItemSolution::FindOrAddInnerId(int nVariable, const IVector3D& nDimensions, const IVector3D& nOrigin)
{
    const QVector<IVector3D>& qDimensions = m_qDimensionKeys[nVariable];
    const QVector<IVector3D>& qOrigins = m_qOriginKeys[nVariable];
    for (int n = 0; n < qDimensions.size(); ++n)
        if (qDimensions[n] == nDimensions && qOrigins[n] == nOrigin)
            return n;
    // Inner ids count from 1, but the return value is the index: the third box of a variable has
    // id 3 and index 2.
    const qint64 nInnerId = m_qInnerIds[nVariable].isEmpty() ? 1 : m_qInnerIds[nVariable].last() + 1;
    m_qDimensionKeys[nVariable].append(nDimensions);
    m_qOriginKeys[nVariable].append(nOrigin);
    m_qInnerIds[nVariable].append(nInnerId);
    m_qInnerSolutions[nVariable].append(CInnerSolution());
    return m_qInnerIds[nVariable].size() - 1;
}

QList<qint64> CItemSolution::RemoveVariable(qint64 nVariableId)
{
    QList<qint64> qIds;
    // Walked backwards, so that a removal does not shift the entries still to be visited.
    for (int v = m_qVariableIds.size() - 1; v >= 0; --v) {
        if (nVariableId != -1 && m_qVariableIds[v] != nVariableId)
            continue;
        // The ids are collected before the boxes are dropped; afterwards the caller could no
        // longer learn which ones to release.
        for (CInnerSolution& qInner : m_qInnerSolutions[v])
            qIds += qInner.Clear();
        m_qVariableIds.removeAt(v);
        m_qDimensionKeys.removeAt(v);
        m_qOriginKeys.removeAt(v);
        m_qInnerIds.removeAt(v);
        m_qInnerSolutions.removeAt(v);
    }
    return qIds;
}

// ------------------------------------------------------ CSimulationSolution

qint64 CSimulationSolution::AddItemSolution(qint64 nItemId, qint64 nVariableId, const IVector3D& nDimensions,
                                            const IVector3D& nOrigin, qint64 nSolutionId, double dTime)
{
    // Found by its position too: an open of 10,000 blocks registers five
    // variables of each, and a search of the list each time took 0.2 s.
    int nItem = ItemPosition(nItemId);
    if (nItem < 0) {
        m_qItemIds.append(nItemId);
        m_qItemSolutions.append(CItemSolution());
        nItem = m_qItemIds.size() - 1;
        // ItemPosition has just brought the table up to date, so this one entry keeps it complete.
        m_qItemPositions.insert(nItemId, nItem);
    }
    CItemSolution& qItem = m_qItemSolutions[nItem];
    const int nVariable = qItem.AddVariable(nVariableId);
    const int nInner = qItem.FindOrAddInnerId(nVariable, nDimensions, nOrigin);
    const qint64 nReplaced = qItem.m_qInnerSolutions[nVariable][nInner].AddTime(nSolutionId, dTime);
    // Lists each variable once across all items. An id stays here even when its last item is gone,
    // until everything is removed with -1 for both.
    if (!m_qVariableIds.contains(nVariableId))
        m_qVariableIds.append(nVariableId);
    return nReplaced;
}

int CSimulationSolution::ItemPosition(qint64 nItemId) const
{
    // Rebuilds the table after the slots have moved. This writes mutable members in a const
    // method, so calls must not overlap.
    if (!m_bPositionsKept) {
        m_qItemPositions.clear();
        m_qItemPositions.reserve(m_qItemIds.size());
        for (int n = 0; n < m_qItemIds.size(); ++n)
            if (m_qItemIds[n] != VacantItem)
                m_qItemPositions.insert(m_qItemIds[n], n);
        m_bPositionsKept = true;
    }
    return m_qItemPositions.value(nItemId, -1);
}

QList<DVector3D> CSimulationSolution::CollectTimeSolutions(qint64 nItemId, qint64 nVariableId, double dTime) const
{
    QList<DVector3D> qList;
    // One item: only its position is visited.
    const int nOnly = nItemId == -1 ? -1 : ItemPosition(nItemId);
    if (nItemId != -1 && nOnly < 0)
        return qList;
    const int nBegin = nOnly < 0 ? 0 : nOnly;
    const int nEnd = nOnly < 0 ? m_qItemIds.size() : nOnly + 1;
    for (int nItem = nBegin; nItem < nEnd; ++nItem) {
        const CItemSolution& qItem = m_qItemSolutions[nItem];
        // Vacant slots hold no variables and drop out here.
        const int nVariable = qItem.m_qVariableIds.indexOf(nVariableId);
        if (nVariable < 0)
            continue;
        for (const CInnerSolution& qInner : qItem.m_qInnerSolutions[nVariable]) {
            double dChosen = -1.0;
            const DVector3D d = qInner.Locate(dTime, dChosen);
            if (d.x == -1.0)
                continue;
            // Boxes met in the order timed A, steady S, timed B give the list B, A, S.
            if (dChosen != -1.0)
                qList.prepend(d);
            else
                qList.append(d);
        }
    }
    return qList;
}

void CSimulationSolution::RemoveEmptyItems(bool bVacantOnly)
{
    QList<qint64> qKeptIds;
    QList<CItemSolution> qKept;
    for (int n = 0; n < m_qItemIds.size(); ++n)
        if (bVacantOnly ? m_qItemIds[n] != VacantItem : !m_qItemSolutions[n].m_qVariableIds.isEmpty()) {
            qKeptIds.append(m_qItemIds[n]);
            qKept.append(m_qItemSolutions[n]);
        }
    // With nothing taken out the positions still hold, and the table is kept.
    if (qKeptIds.size() != m_qItemIds.size()) {
        m_qItemIds = qKeptIds;
        m_qItemSolutions = qKept;
        m_bPositionsKept = false;
        m_qItemPositions.clear();
    }
    // Right for both modes: a vacant slot has no variables, so either condition drops it.
    m_nVacant = 0;
}

QList<qint64> CSimulationSolution::RemoveItemSolutions(qint64 nItemId, qint64 nVariableId)
{
    QList<qint64> qIds;
    if (nItemId != -1) {
        // One item, found by the table. An item left without variables
        // leaves its slot vacant, and the lists lose their vacant slots once
        // they are half of them: removed from the list one by one, as a
        // case's zones go, the items of a case of 100,000 zones took 3.4 s.
        const int nItem = ItemPosition(nItemId);
        if (nItem < 0)
            return qIds;
        qIds += m_qItemSolutions[nItem].RemoveVariable(nVariableId);
        if (m_qItemSolutions[nItem].m_qVariableIds.isEmpty()) {
            // Only this entry goes from the table. The slot itself stays, so the positions of all
            // other items remain valid.
            m_qItemPositions.remove(nItemId);
            m_qItemIds[nItem] = VacantItem;
            m_qItemSolutions[nItem] = CItemSolution();
            // Compacts when strictly more than half are vacant: of 4 slots, the second vacancy (4
            // > 4) does nothing and the third (6 > 4) compacts.
            if (2 * ++m_nVacant > m_qItemIds.size())
                RemoveEmptyItems(true);
        }
        return qIds;
    }
    // Every item: the items left without variables (the vacant slots among
    // them) go in one pass.
    for (int nItem = m_qItemIds.size() - 1; nItem >= 0; --nItem)
        qIds += m_qItemSolutions[nItem].RemoveVariable(nVariableId);
    RemoveEmptyItems(false);
    // Removing every variable of every item is the one case that also forgets the list of variable
    // ids.
    if (nVariableId == -1) {
        m_qItemIds.clear();
        m_qItemSolutions.clear();
        m_qVariableIds.clear();
        m_bPositionsKept = false;
    }
    if (!m_bPositionsKept)
        m_qItemPositions.clear();
    return qIds;
}
