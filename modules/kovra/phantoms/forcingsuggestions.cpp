// The force-overlap suggestions of a Kovra simulation: forcings proposed by
// the overlap search, kept apart from the items until the user accepts them.
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"

namespace {

// The number of index points of a side's patch.
qint64 SuggestedSidePointCount(const CItem* pForcing, int nSide)
{
    // Index limits are inclusive, hence the 1 added per direction: a window of 1..5 by 1..3 by
    // 1..1 holds 5 * 3 * 1 = 15 points, and a flat direction counts as one layer instead of
    // zeroing the product.
    const IVector3D nSize = GetForcingZoneIJKMax(pForcing, nSide) - GetForcingZoneIJKMin(pForcing, nSide);
    return (nSize.i + 1) * (nSize.j + 1) * (nSize.k + 1);
}

} // namespace

void CKovraSimulation::SearchPossibleForceOverlaps(const QVector<qint64>&, double, double)
{
}

void CKovraSimulation::CreateSuggestedForcings(const QVector<qint64>& qPositions, int nSideRule,
                                               qint64 nOverlapMethod)
{
    if (qPositions.isEmpty())
        return;
    // The positions refer to this copy. Accepted entries leave the member list only after the
    // loop, so taking one does not shift the others.
    const QVector<CItem*> qSuggestions = m_vForceOverlapSuggestions;
    QVector<CItem*> qTaken;
    for (qint64 nPosition : qPositions) {
        // A bad position ends the loop; suggestions taken before it stay accepted.
        if (nPosition < 0 || nPosition >= qSuggestions.size() || !qSuggestions[int(nPosition)])
            break;
        CItem* pItem = qSuggestions[int(nPosition)];
        if (qTaken.contains(pItem))
            continue;
        qTaken << pItem;
        auto* pForcing = dynamic_cast<CForcing*>(pItem);
        if (pForcing)
            pForcing->SetSuggest(false);
        // Read before InsertItem gives the item its new id: the selectables are still found under
        // the old one, and the zones must drop it below.
        const qint64 nOldId = pItem->GetId();
        const qint64 nNewId = NewItemId();
        for (ISelectable* pSelectable :
             CSelectableManager::Instance()->GetSelectablesOfItem(-1, m_nId, pItem->GetId(), CForcing::ForcingMask)) {
            pSelectable->SetItemId(nNewId);
            pSelectable->SetSelected(false);
        }
        InsertItem(pItem, -1, nNewId, 0);
        // The zones list the forcing under its new id.
        if (pForcing)
            for (int nSide = 0; nSide < 2; ++nSide)
                if (CItem* pZone = pForcing->GetZone(nSide)) {
                    pZone->RemoveDependedItemId(nOldId);
                    pZone->AddDependedItemId(nNewId);
                }
        if (pForcing) {
            const qint64 nPoints0 = SuggestedSidePointCount(pForcing, 0);
            const qint64 nPoints1 = SuggestedSidePointCount(pForcing, 1);
            // Rule 0 puts the side with more points on side 0, rule 1 the one with fewer. With 15
            // and 40 points, rule 0 swaps and rule 1 does not; equal counts never swap.
            if ((nPoints0 < nPoints1 && nSideRule == 0) || (nPoints0 > nPoints1 && nSideRule == 1))
                pForcing->SwapZones();
        }
        pItem->SetInt("OverlapMethod", nOverlapMethod, CForcing::DefaultOverlapMethod);
    }
    for (CItem* pItem : qTaken)
        m_vForceOverlapSuggestions.removeOne(pItem);
}

void CKovraSimulation::PurgeOverlapSuggestions()
{
    // Runs backwards so that a removal does not shift the entries still to be checked. An item
    // whose zone id is unset or no longer found is deleted together with its entry.
    for (int n = m_vForceOverlapSuggestions.size() - 1; n >= 0; --n) {
        CItem* pItem = m_vForceOverlapSuggestions[n];
        bool bKeep = pItem != nullptr;
        for (int nSide = 0; bKeep && nSide < 2; ++nSide) {
            const qint64 nZoneId = pItem->GetInt(QString("Zone.%1.Id").arg(nSide), -1);
            bKeep = nZoneId != -1 && FindItem(nZoneId, -1);
        }
        if (!bKeep) {
            m_vForceOverlapSuggestions.remove(n);
            delete pItem;
        }
    }
}
