/*
 * Shows a box of grid indices as six face drawables and keeps them in line with two stored
 * corners. A corner setter swaps the box record for one with the new value, pushes the changed
 * direction's limits to all six faces, and then tells the selectable manager. The record may be
 * shared with other selectables, so a change never writes into it. The texts and the clone take
 * their corners from that record.
 */
#include "modules/kovra/zones/kovraenvelopeselectable.h"

#include "core/recentrecords.h"
#include "render/drawable/surface.h"
#include "render/selectable/itemselectable.h"
#include "render/selectable/selectablemanager.h"

#include <QStringBuilder>

#include <memory>

namespace {

bool IsEnvelopeAxis(int nAxis)
{
    return nAxis >= 0 && nAxis <= 2;
}

QString EnvelopeCornerText(const IVector3D& n, const char* szSeparator)
{
    const QLatin1String sSeparator(szSeparator);
    return QString::number(n.i) % sSeparator % QString::number(n.j) % sSeparator % QString::number(n.k);
}

} // namespace

CKovraEnvelopeSelectable::CKovraEnvelopeSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId,
                                                   qint64 nItemId, const IVector3D& nIJKMin, const IVector3D& nIJKMax,
                                                   qint64 nEnvelopeIndex, bool bRegister)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
    , m_pBox(BoxRecord(nIJKMin, nIJKMax, nEnvelopeIndex))
{
    // Every envelope starts with the same keys.
    static std::unique_ptr<const CDataPack> s_pFirstKeys;
    // One key pack serves every envelope, so nothing that depends on the constructor's arguments
    // may be set in the lambda.
    TakeSharedKeys(IsEmpty() && !IsStringMode() ? &s_pFirstKeys : nullptr, [this] {
        SetUnifyType(0);
        SetColumnCount(2);
    });
    CSurfaceDrawable* pFaces[6];
    for (int d = 0; d < 3; ++d) {
        pFaces[2 * d] = new CSurfaceDrawable(nSimulationId, nViewId, nItemId, d, nIJKMin, nIJKMin, nIJKMax);
        pFaces[2 * d + 1] = new CSurfaceDrawable(nSimulationId, nViewId, nItemId, d, nIJKMax, nIJKMin, nIJKMax);
    }
    // The lower faces first, then the upper ones (GetFaceDrawable).
    m_qDrawables.reserve(6);
    for (int nEnd = 0; nEnd < 2; ++nEnd)
        for (int d = 0; d < 3; ++d)
            AddDrawable(pFaces[2 * d + nEnd]);
    // Registration comes last, so that the manager gets a selectable that already has its six
    // faces.
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

QExplicitlySharedDataPointer<const CKovraEnvelopeSelectable::SBox>
CKovraEnvelopeSelectable::BoxRecord(const IVector3D& nIJKMin, const IVector3D& nIJKMax, qint64 nEnvelopeIndex)
{
    QExplicitlySharedDataPointer<SBox> p = RecentRecord<SBox, 8>(
        [&](const SBox& r) {
            return r.m_nIJKMin == nIJKMin && r.m_nIJKMax == nIJKMax && r.m_nEnvelopeIndex == nEnvelopeIndex;
        },
        [&] {
            auto* pNew = new SBox;
            pNew->m_nIJKMin = nIJKMin;
            pNew->m_nIJKMax = nIJKMax;
            pNew->m_nEnvelopeIndex = nEnvelopeIndex;
            return pNew;
        });
    return QExplicitlySharedDataPointer<const SBox>(p.data());
}

void CKovraEnvelopeSelectable::SetBox(const IVector3D& nIJKMin, const IVector3D& nIJKMax)
{
    // A caller may pass a corner of the present record by reference. That works because BoxRecord
    // has finished reading it before the assignment lets the old record go.
    if (!(m_pBox->m_nIJKMin == nIJKMin) || !(m_pBox->m_nIJKMax == nIJKMax))
        m_pBox = BoxRecord(nIJKMin, nIJKMax, m_pBox->m_nEnvelopeIndex);
}

// The constructor adds faces 0, 2, 4, 1, 3, 5 in that order, so face 3 is at 3 * 1 + 1 = 4. The
// cast relies on those six coming first among the own drawables.
CSurfaceDrawable* CKovraEnvelopeSelectable::GetFaceDrawable(int nFace) const
{
    // Face 2 d + e is own drawable 3 e + d.
    return nFace >= 0 && nFace < 6 ? static_cast<CSurfaceDrawable*>(GetOwnDrawables().at(3 * (nFace % 2) + nFace / 2))
                                   : nullptr;
}

void CKovraEnvelopeSelectable::ApplyAxis(int nAxis)
{
    const qint64 nLower = m_pBox->m_nIJKMin[nAxis];
    const qint64 nUpper = m_pBox->m_nIJKMax[nAxis];
    for (int nFace = 0; nFace < 6; ++nFace) {
        CSurfaceDrawable* pFace = GetFaceDrawable(nFace);
        // A drawable refuses a lower limit above its upper one: when the
        // box moves past its old upper limit, the lower one is taken again
        // once the upper one has moved.
        pFace->SetRangeMin(nAxis, nLower);
        // Moving 1..5 to 8..12, lower corner first: 8 is refused while the upper limit is 5. On
        // the later call with 12 the first SetRangeMin is refused again, 12 is taken, and the
        // second SetRangeMin gets 8 through.
        pFace->SetRangeMax(nAxis, nUpper);
        pFace->SetRangeMin(nAxis, nLower);
    }
    // Only the two faces across the direction change their plane: direction 1 moves faces 2 and 3.
    GetFaceDrawable(2 * nAxis)->SetPlaneIndex(nAxis, nLower);
    GetFaceDrawable(2 * nAxis + 1)->SetPlaneIndex(nAxis, nUpper);
}

void CKovraEnvelopeSelectable::SetIJKMinComponent(int nAxis, qint64 nValue)
{
    if (!IsEnvelopeAxis(nAxis) || m_pBox->m_nIJKMin[nAxis] == nValue)
        return;
    IVector3D nMin = m_pBox->m_nIJKMin;
    nMin[nAxis] = nValue;
    // ApplyAxis reads the limits from m_pBox, so the record has to be replaced before it runs.
    SetBox(nMin, m_pBox->m_nIJKMax);
    ApplyAxis(nAxis);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CKovraEnvelopeSelectable::SetIJKMaxComponent(int nAxis, qint64 nValue)
{
    if (!IsEnvelopeAxis(nAxis) || m_pBox->m_nIJKMax[nAxis] == nValue)
        return;
    IVector3D nMax = m_pBox->m_nIJKMax;
    nMax[nAxis] = nValue;
    SetBox(m_pBox->m_nIJKMin, nMax);
    ApplyAxis(nAxis);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CKovraEnvelopeSelectable::SetIJKMin(const IVector3D& nIJK)
{
    if (nIJK == m_pBox->m_nIJKMin)
        return;
    for (int a = 0; a < 3; ++a)
        SetIJKMinComponent(a, nIJK[a]);
}

void CKovraEnvelopeSelectable::SetIJKMax(const IVector3D& nIJK)
{
    if (nIJK == m_pBox->m_nIJKMax)
        return;
    for (int a = 0; a < 3; ++a)
        SetIJKMaxComponent(a, nIJK[a]);
}

qint64 CKovraEnvelopeSelectable::GetItemOrder() const
{
    // Envelope 3 of zone 12 gets 30012, which sorts by envelope first and by zone second while
    // zone ids stay below 10000.
    return GetInt(QStringLiteral("ItemOrder"), m_pBox->m_nEnvelopeIndex * 10000 + OwnItemId());
}

QString CKovraEnvelopeSelectable::GetStatusbarString() const
{
    // The three texts go into one arg call, so a %2 inside the zone label is left as it stands
    // instead of being replaced.
    return QString("Envelope (%2) - (%3) [%1]")
        .arg(FormatItemLabel(OwnSimulationId(), OwnItemId()), EnvelopeCornerText(m_pBox->m_nIJKMin, " , "),
             EnvelopeCornerText(m_pBox->m_nIJKMax, " , "));
}

QString CKovraEnvelopeSelectable::GetColumnText(int nColumn) const
{
    if (nColumn == 0)
        return FormatItemDescription(OwnSimulationId(), OwnItemId(), 0, GetColumnCount());
    if (nColumn == 1)
        return QLatin1Char('(') % EnvelopeCornerText(m_pBox->m_nIJKMin, ",") % QLatin1String(")-(") %
               EnvelopeCornerText(m_pBox->m_nIJKMax, ",") % QLatin1Char(')');
    return QString(" ");
}

ISelectable* CKovraEnvelopeSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CKovraEnvelopeSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, m_pBox->m_nIJKMin,
                                                m_pBox->m_nIJKMax, m_pBox->m_nEnvelopeIndex, true);
    // The constructor was passed true, so the clone is already registered when FinishClone runs.
    FinishClone(pClone);
    return pClone;
}
