#include "render/selectable/selectable.h"

#include "render/selectable/selectablemanager.h"

#include <QDataStream>

namespace {
// Serial selectable ids, process-wide, never reused. GUI thread only.
qint64 g_nNextSelectableId = 0;
}

CSelectable::CSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister)
    : m_nSimulationId(nSimulationId)
    , m_nViewId(nViewId)
    , m_nItemId(nItemId)
    , m_nId(g_nNextSelectableId++)
    , m_nMask(nMask)
{
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

CSelectable::~CSelectable()
{
    if (m_bRegistered)
        CSelectableManager::Instance()->UnregisterSelectable(this, false);
    if (m_pParent) {
        ISelectable* pParent = m_pParent;
        m_pParent = nullptr;
        pParent->RemoveChild(this);
    }
    while (!m_qChildren.isEmpty())
        m_qChildren.takeLast()->SetParent(nullptr, false);
    while (!m_qAttachedChildren.isEmpty())
        m_qAttachedChildren.takeLast()->SetParent(nullptr, true);
}

void CSelectable::SetParent(ISelectable* pParent, bool bAttached)
{
    if (pParent == this || pParent == m_pParent)
        return;
    m_bAttached = bAttached;
    ISelectable* pOld = m_pParent;
    // Cleared before RemoveChild, which calls back SetParent(nullptr, false).
    m_pParent = nullptr;
    if (pOld)
        pOld->RemoveChild(this);
    m_pParent = pParent;
    if (pParent)
        pParent->AddChild(this, bAttached);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CSelectable::AddChild(ISelectable* pChild, bool bAttached)
{
    if (!pChild || pChild == this)
        return;
    QList<ISelectable*>& qList = bAttached ? m_qAttachedChildren : m_qChildren;
    if (qList.contains(pChild))
        return;
    qList.append(pChild);
    pChild->SetParent(this, bAttached);
}

void CSelectable::RemoveChild(ISelectable* pChild)
{
    if (m_qChildren.removeOne(pChild))
        pChild->SetParent(nullptr, false);
    if (m_qAttachedChildren.removeOne(pChild))
        pChild->SetParent(nullptr, false);
}

bool CSelectable::IsMainSelectable() const
{
    return GetBool("IsMainSelectable", false);
}

void CSelectable::SetMainSelectable(bool bMain)
{
    SetBool("IsMainSelectable", bMain, false);
}

qint64 CSelectable::GetColumnCount() const
{
    return GetInt("ColumnCount", 1);
}

void CSelectable::SetColumnCount(qint64 nCount)
{
    SetInt("ColumnCount", nCount, 1);
}

void CSelectable::SetMask(qint64 nMask)
{
    if (nMask == m_nMask)
        return;
    m_nMask = nMask;
    emit CSelectableManager::Instance()->SignalSelectableMaskChanged(this);
}

void CSelectable::Invalidate()
{
    // The drawables this selectable owns rebuild their geometry on the next
    // paint; a selectable without drawables has nothing to mark.
}

ISelectable* CSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CSelectable(m_nMask, m_nSimulationId, nViewId, nItemId, false);
    FinishClone(pClone);
    return pClone;
}

void CSelectable::FinishClone(CSelectable* pClone) const
{
    pClone->CDataPack::CopyFrom(*this);
    pClone->m_nDisplayType = m_nDisplayType;
    CSelectableManager::Instance()->RegisterSelectable(pClone);
}

void CSelectable::SetDisplayType(int nType, int)
{
    m_nDisplayType = nType;
}

QByteArray CSelectable::SaveDrawableStates() const
{
    // A count of drawables, then their states; this selectable has none yet.
    QByteArray qStates;
    QDataStream s(&qStates, QIODevice::WriteOnly);
    s << qint64(0);
    return qStates;
}

bool CSelectable::LoadDrawableStates(const QByteArray& qStates, double)
{
    QDataStream s(qStates);
    qint64 nCount = -1;
    s >> nCount;
    return s.status() == QDataStream::Ok && nCount == 0;
}

void CSelectable::SetCanCalculatePlaneIntersection(bool bCan)
{
    SetBool("CanCalculatePlaneIntersection", bCan, false);
}

void CSelectable::SetCanCalculateISOSurface(bool bCan)
{
    SetBool("CanCalculateISOSurface", bCan, false);
}

void CSelectable::SetCanCalculateScalarExtreme(bool bCan)
{
    SetBool("CanCalculateScalarExtreme", bCan, false);
}

QJsonArray CSelectable::WriteDrawableStates(const ISelectable*)
{
    return QJsonArray();
}

bool CSelectable::ReadDrawableStates(ISelectable*, const QJsonArray& qStates, double)
{
    return qStates.isEmpty();
}
