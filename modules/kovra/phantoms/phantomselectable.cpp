/*
 * Builds the selectable of each phantom shape. The five classes follow one pattern: the
 * constructor creates the drawable from plain shape values, attaches it and registers the
 * selectable, and Clone reads those values back from the drawable and runs the same constructor
 * for another view and item id. Shape values are not kept in the selectable, so a clone shows what
 * the drawable holds at that moment.
 */
#include "modules/kovra/phantoms/phantomselectable.h"

#include "render/drawable/phantomdrawable.h"
#include "render/selectable/selectablemanager.h"

// The drawable is attached before the selectable is registered, so the manager is never handed one
// without its shape. The typed pointer is kept beside the drawable list so that Clone can read the
// radii without a cast.
CCylinderSelectable::CCylinderSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                         double dStartInner, double dStartOuter, double dEndInner, double dEndOuter,
                                         double dSpan)
    : CItemSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    m_pShape = new CCylinderDrawable(nSimulationId, nViewId, nItemId, dStartInner, dStartOuter, dEndInner, dEndOuter,
                                     dSpan);
    AddDrawable(m_pShape);
    CSelectableManager::Instance()->RegisterSelectable(this);
}

ISelectable* CCylinderSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    // The constructor already registers the clone, so registering it here would do so twice. Four
    // radii of the same type follow one another, inner before outer and start before end; a
    // swapped pair would still compile.
    auto* pClone = new CCylinderSelectable(
        GetMask(), OwnSimulationId(), nViewId, nItemId, m_pShape->GetStartInnerRadius(), m_pShape->GetStartOuterRadius(),
        m_pShape->GetEndInnerRadius(), m_pShape->GetEndOuterRadius(), m_pShape->GetSpan());
    FinishClone(pClone);
    return pClone;
}

CEllipsoidSelectable::CEllipsoidSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                           double dA, double dB)
    : CItemSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    m_pShape = new CEllipsoidDrawable(nSimulationId, nViewId, nItemId, dA, dB);
    AddDrawable(m_pShape);
    CSelectableManager::Instance()->RegisterSelectable(this);
}

ISelectable* CEllipsoidSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CEllipsoidSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, m_pShape->GetSemiAxisA(),
                                            m_pShape->GetSemiAxisB());
    FinishClone(pClone);
    return pClone;
}

CEllipseSelectable::CEllipseSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, double dA,
                                       double dB, double dSpan)
    : CItemSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    m_pShape = new CEllipseDrawable(nSimulationId, nViewId, nItemId, dA, dB, dSpan);
    AddDrawable(m_pShape);
    CSelectableManager::Instance()->RegisterSelectable(this);
}

ISelectable* CEllipseSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    // Mask and simulation id are carried over, while view and item id come from the caller. The
    // span goes on exactly as the drawable reports it, sign included.
    auto* pClone = new CEllipseSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, m_pShape->GetSemiAxisA(),
                                          m_pShape->GetSemiAxisB(), m_pShape->GetSpan());
    FinishClone(pClone);
    return pClone;
}

CFanSelectable::CFanSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                               const QVector<DVector3D>& qPoints, double dSpan)
    : CItemSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    m_pShape = new CFanDrawable(nSimulationId, nViewId, nItemId, qPoints, dSpan);
    AddDrawable(m_pShape);
    CSelectableManager::Instance()->RegisterSelectable(this);
}

ISelectable* CFanSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    // The whole outline is handed on with its order unchanged and no check of the point count.
    auto* pClone =
        new CFanSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, m_pShape->GetPoints(), m_pShape->GetSpan());
    FinishClone(pClone);
    return pClone;
}

CRegionSelectable::CRegionSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                     const DVector3D& dStart, const DVector3D& dEnd)
    : CItemSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    m_pShape = new CRegionDrawable(nSimulationId, nViewId, nItemId, dStart, dEnd);
    AddDrawable(m_pShape);
    CSelectableManager::Instance()->RegisterSelectable(this);
}

ISelectable* CRegionSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    // The corners are passed as start and end without sorting, so a start beyond the end stays
    // that way in the clone.
    auto* pClone = new CRegionSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, m_pShape->GetStart(),
                                         m_pShape->GetEnd());
    FinishClone(pClone);
    return pClone;
}
