/*
 * Holds a box of grid indices and keeps the selectable manager informed of its corners. Each
 * setter stores the new corner, invalidates the selectable and then notifies the manager. Clones
 * take corners and envelope id through the constructor, which registers them.
 */
#include "modules/kovra/kovraenvelopeselectable.h"

#include "render/selectable/selectablemanager.h"

CKovraEnvelopeSelectable::CKovraEnvelopeSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId,
                                                   qint64 nItemId, const IVector3D& nIJKMin, const IVector3D& nIJKMax,
                                                   qint64 nEnvelopeIndex, bool bRegister)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
    , m_nIJKMin(nIJKMin)
    , m_nIJKMax(nIJKMax)
    , m_nEnvelopeIndex(nEnvelopeIndex)
{
    SetUnifyType(0);
    SetColumnCount(2);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

void CKovraEnvelopeSelectable::SetIJKMin(const IVector3D& nIJK)
{
    // An unchanged corner ends here, so repeated syncing costs no invalidation or manager update.
    if (nIJK == m_nIJKMin)
        return;
    // The corner is stored before the two calls so that whatever they trigger sees the new value.
    m_nIJKMin = nIJK;
    Invalidate();
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CKovraEnvelopeSelectable::SetIJKMax(const IVector3D& nIJK)
{
    if (nIJK == m_nIJKMax)
        return;
    m_nIJKMax = nIJK;
    Invalidate();
    CSelectableManager::Instance()->UpdateSelectable(this);
}

ISelectable* CKovraEnvelopeSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CKovraEnvelopeSelectable(m_nMask, m_nSimulationId, nViewId, nItemId, m_nIJKMin, m_nIJKMax,
                                                m_nEnvelopeIndex, true);
    FinishClone(pClone);
    return pClone;
}
