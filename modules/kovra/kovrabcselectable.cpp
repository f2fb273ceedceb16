/*
 * Keeps a boundary condition's family in two places, the member and the unify type, which the
 * constructor and SetBCType set together. The item data nests the face's bytes as one array ahead
 * of the condition id, so encoding and matching must keep the same order. Clones are built through
 * the registering constructor.
 */
#include "modules/kovra/kovrabcselectable.h"

#include "render/selectable/selectablemanager.h"

#include <QDataStream>

CKovraBCSelectable::CKovraBCSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nFace,
                                       int nBCType, qint64 nBCIndex, bool bRegister)
    : CFaceSelectable(nMask, nSimulationId, nViewId, nItemId, nFace, false)
    , m_nBCType(nBCType)
    , m_nBCIndex(nBCIndex)
{
    SetUnifyType(nBCType);
    // Walls are drawn shaded from the start.
    if (nBCType == 0)
        SetDisplayType(2, false);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

void CKovraBCSelectable::SetBCType(int nBCType)
{
    m_nBCType = nBCType;
    SetUnifyType(nBCType);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

QByteArray CKovraBCSelectable::EncodeItemData() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << CFaceSelectable::EncodeItemData() << m_nBCIndex;
    return qData;
}

bool CKovraBCSelectable::MatchesItemData(const QByteArray& qData) const
{
    QDataStream s(qData);
    QByteArray qFace;
    s >> qFace;
    if (s.status() != QDataStream::Ok || !CFaceSelectable::MatchesItemData(qFace))
        return false;
    qint64 nIndex = -1;
    // A short read leaves 0 in the index, so without the status test data lacking an id would
    // match condition 0.
    s >> nIndex;
    return s.status() == QDataStream::Ok && nIndex == m_nBCIndex;
}

ISelectable* CKovraBCSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CKovraBCSelectable(m_nMask, m_nSimulationId, nViewId, nItemId, int(GetFaceCode()), m_nBCType,
                                          m_nBCIndex, true);
    // The constructor takes no index range, so both corners have to be carried over here.
    pClone->SetRangeMinIJK(GetRangeMinIJK());
    pClone->SetRangeMaxIJK(GetRangeMaxIJK());
    FinishClone(pClone);
    return pClone;
}
