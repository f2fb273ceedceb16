#pragma once
// The simulation, view and item an object of a view belongs to (a drawable,
// a selectable): one record, never changed in place, shared by the objects
// made one after another for them (the fourteen selectables and eighteen
// drawables of a zone take one).

#include "core/recentrecords.h"

#include <QSharedData>

struct SOwnerIds : QSharedData
{
    qint64 m_nSimulationId = -1;
    qint64 m_nViewId = -1;
    qint64 m_nItemId = -1;
    // The mask of a selectable whose mask the table of masks has no room
    // for (CSelectable::m_nMaskIndex); 0 for the others, and for drawables.
    // The record takes the allocator's step it took without it.
    qint64 m_nWideMask = 0;

    bool Holds(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, qint64 nWideMask) const
    {
        return m_nSimulationId == nSimulationId && m_nViewId == nViewId && m_nItemId == nItemId &&
               m_nWideMask == nWideMask;
    }
};

// A record of these ids: one this thread made or used lately, or a new one.
inline QExplicitlySharedDataPointer<const SOwnerIds> OwnerIdsRecord(qint64 nSimulationId, qint64 nViewId,
                                                                   qint64 nItemId, qint64 nWideMask = 0)
{
    const QExplicitlySharedDataPointer<SOwnerIds> p = RecentRecord<SOwnerIds, 4>(
        [&](const SOwnerIds& r) { return r.Holds(nSimulationId, nViewId, nItemId, nWideMask); },
        [&] {
            auto* pNew = new SOwnerIds;
            pNew->m_nSimulationId = nSimulationId;
            pNew->m_nViewId = nViewId;
            pNew->m_nItemId = nItemId;
            pNew->m_nWideMask = nWideMask;
            return pNew;
        });
    return QExplicitlySharedDataPointer<const SOwnerIds>(p.data());
}
