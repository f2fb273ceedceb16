/*
 * Turns the two sides of a forcing into index boxes and keeps twelve surface drawables, six a
 * side, in step with them. The constructor stores both sides, builds the drawables from GetSideBox
 * and registers last. After that a setter stores its value and calls UpdateSide, which computes
 * the box again and hands it to the six drawables. Zone dimensions are looked up in the simulation
 * whenever a box is computed and are not cached, so a zone that changes size needs another
 * UpdateSide. Sides index the member arrays directly, which is why IsForcingSide guards the
 * methods that take one.
 */
#include "modules/kovra/phantoms/kovraforcingselectable.h"

#include "core/item.h"
#include "render/drawable/surface.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"

#include <QColor>

#include <algorithm>

namespace {

bool IsForcingSide(int nSide)
{
    return nSide == 0 || nSide == 1;
}

} // namespace

CKovraForcingSelectable::CKovraForcingSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                                 qint64 nZoneId0, int nFace0, const IVector3D& nIJKMin0,
                                                 const IVector3D& nIJKMax0, qint64 nZoneId1, int nFace1,
                                                 const IVector3D& nIJKMin1, const IVector3D& nIJKMax1, qint64 nLogi,
                                                 bool bRegister)
    : CItemSelectable(nMask, nSimulationId, nViewId, nItemId, false)
    , m_nLogi(nLogi)
{
    SetColumnCount(2);
    m_nZoneIds[0] = nZoneId0;
    m_nZoneIds[1] = nZoneId1;
    m_nFaces[0] = nFace0;
    m_nFaces[1] = nFace1;
    m_nIJKMins[0] = nIJKMin0;
    m_nIJKMins[1] = nIJKMin1;
    m_nIJKMaxs[0] = nIJKMax0;
    m_nIJKMaxs[1] = nIJKMax1;
    // Ids, faces and corners must be stored before this loop, because GetSideBox reads them. Slot
    // 2 * d + nEnd puts the low end of direction d before its high end: d = 2 with nEnd = 1 is
    // slot 5.
    for (int nSide = 0; nSide < 2; ++nSide) {
        IVector3D nLo, nHi;
        GetSideBox(nSide, nLo, nHi);
        for (int d = 0; d < 3; ++d)
            for (int nEnd = 0; nEnd < 2; ++nEnd) {
                auto* pDrawable = new CSurfaceDrawable(nSimulationId, nViewId, m_nZoneIds[nSide], d,
                                                       nEnd == 0 ? nLo : nHi, nLo, nHi);
                m_pDrawables[nSide][2 * d + nEnd] = pDrawable;
                AddDrawable(pDrawable);
            }
    }
    // Registration waits until the twelve drawables are in place, so the manager receives a
    // complete object.
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

// An id of -1 or a zone that is not found gives 0, 0, 0, which ComputeSideBox turns into an empty
// range along the face's axis.
IVector3D CKovraForcingSelectable::GetZoneDimensions(qint64 nZoneId) const
{
    const CItem* pZone =
        nZoneId == -1 ? nullptr : CSimulationManager::Instance()->FindItem(OwnSimulationId(), nZoneId);
    return pZone ? pZone->GetDimensions() : IVector3D(0, 0, 0);
}

void CKovraForcingSelectable::ComputeSideBox(const IVector3D& nDimensions, int nFace, const IVector3D& nIJKMin,
                                             const IVector3D& nIJKMax, qint64 nLogi, IVector3D& nLo,
                                             IVector3D& nHi)
{
    nLo = nIJKMin;
    nHi = nIJKMax;
    if (nFace < 0 || nFace > 5) {
        nLo = IVector3D(1, 1, 1);
        nHi = IVector3D(0, 0, 0);
        return;
    }
    // Faces pair up by axis, the odd one at the high end. With 10 points along the axis and Logi
    // 2, face 5 gives 8..10, three planes that bound two cell layers, and face 4 gives 1..3.
    const int a = nFace / 2;
    const qint64 n = nDimensions[a];
    // Logi counts layers; a negative or absurd one from a file stays inside the zone.
    const qint64 nLayers = std::min(std::max<qint64>(nLogi, 0), std::max<qint64>(n, 0));
    // The limits 1 and n hold a large Logi inside the zone: n = 10 with Logi 50 gives 1..10 from
    // either end. Without a zone n is 0 and both branches give 1..0, which is empty.
    if (nFace % 2 == 1) {
        nLo[a] = std::max<qint64>(n - nLayers, 1);
        nHi[a] = n;
    } else {
        nLo[a] = 1;
        nHi[a] = std::min<qint64>(nLayers + 1, n);
    }
}

void CKovraForcingSelectable::GetSideBox(int nSide, IVector3D& nLo, IVector3D& nHi) const
{
    if (!IsForcingSide(nSide)) {
        nLo = IVector3D(1, 1, 1);
        nHi = IVector3D(0, 0, 0);
        return;
    }
    ComputeSideBox(GetZoneDimensions(m_nZoneIds[nSide]), m_nFaces[nSide], m_nIJKMins[nSide], m_nIJKMaxs[nSide],
                   m_nLogi, nLo, nHi);
}

void CKovraForcingSelectable::UpdateSide(int nSide)
{
    if (!IsForcingSide(nSide))
        return;
    IVector3D nLo, nHi;
    GetSideBox(nSide, nLo, nHi);
    for (int d = 0; d < 3; ++d)
        for (int nEnd = 0; nEnd < 2; ++nEnd)
            m_pDrawables[nSide][2 * d + nEnd]->SetSurface(m_nZoneIds[nSide], nEnd == 0 ? nLo : nHi, nLo, nHi);
}

// Because a zone shown on either side is refused, this cannot swap the sides: with zones 7 and 9
// shown, SetZoneId(0, 9) does nothing. SetSide has no such check.
void CKovraForcingSelectable::SetZoneId(int nSide, qint64 nZoneId)
{
    if (!IsForcingSide(nSide) || nZoneId == m_nZoneIds[0] || nZoneId == m_nZoneIds[1])
        return;
    m_nZoneIds[nSide] = nZoneId;
    m_nIJKMins[nSide] = IVector3D(1, 1, 1);
    m_nIJKMaxs[nSide] = GetZoneDimensions(nZoneId);
    m_nFaces[nSide] = 4;
    UpdateSide(nSide);
}

void CKovraForcingSelectable::SetSide(int nSide, qint64 nZoneId, int nFace, const IVector3D& nIJKMin,
                                      const IVector3D& nIJKMax)
{
    // The four values are compared and stored together, so a change of several costs one rebuild
    // and no box is drawn from a mix of old and new values.
    if (!IsForcingSide(nSide) || (m_nZoneIds[nSide] == nZoneId && m_nFaces[nSide] == nFace &&
                                  m_nIJKMins[nSide] == nIJKMin && m_nIJKMaxs[nSide] == nIJKMax))
        return;
    m_nZoneIds[nSide] = nZoneId;
    m_nFaces[nSide] = nFace;
    m_nIJKMins[nSide] = nIJKMin;
    m_nIJKMaxs[nSide] = nIJKMax;
    UpdateSide(nSide);
}

void CKovraForcingSelectable::SetFace(int nSide, int nFace)
{
    if (!IsForcingSide(nSide) || m_nFaces[nSide] == nFace)
        return;
    m_nFaces[nSide] = nFace;
    UpdateSide(nSide);
}

void CKovraForcingSelectable::SetIJKMin(int nSide, const IVector3D& nIJK)
{
    if (!IsForcingSide(nSide) || m_nIJKMins[nSide] == nIJK)
        return;
    m_nIJKMins[nSide] = nIJK;
    UpdateSide(nSide);
}

void CKovraForcingSelectable::SetIJKMax(int nSide, const IVector3D& nIJK)
{
    if (!IsForcingSide(nSide) || m_nIJKMaxs[nSide] == nIJK)
        return;
    m_nIJKMaxs[nSide] = nIJK;
    UpdateSide(nSide);
}

// The value is kept as given and limited only in ComputeSideBox, so GetLogi can return more layers
// than are drawn.
void CKovraForcingSelectable::SetLogi(qint64 nLogi)
{
    if (nLogi == m_nLogi)
        return;
    m_nLogi = nLogi;
    UpdateSide(0);
    UpdateSide(1);
}

void CKovraForcingSelectable::SetSideColor(int nSide, const QColor& qColor)
{
    if (!IsForcingSide(nSide))
        return;
    for (CSurfaceDrawable* pDrawable : m_pDrawables[nSide]) {
        pDrawable->SetShadeColor(qColor);
        pDrawable->SetWireframeColor(qColor);
    }
}

void CKovraForcingSelectable::SetSideDisplayType(int nSide, int nDisplayType)
{
    if (!IsForcingSide(nSide))
        return;
    for (CSurfaceDrawable* pDrawable : m_pDrawables[nSide])
        pDrawable->SetDisplayType(nDisplayType);
}

qint64 CKovraForcingSelectable::GetZoneId(int nSide) const
{
    return IsForcingSide(nSide) ? m_nZoneIds[nSide] : -1;
}

int CKovraForcingSelectable::GetFace(int nSide) const
{
    return IsForcingSide(nSide) ? m_nFaces[nSide] : 4;
}

IVector3D CKovraForcingSelectable::GetIJKMin(int nSide) const
{
    return IsForcingSide(nSide) ? m_nIJKMins[nSide] : IVector3D(1, 1, 1);
}

IVector3D CKovraForcingSelectable::GetIJKMax(int nSide) const
{
    return IsForcingSide(nSide) ? m_nIJKMaxs[nSide] : IVector3D(1, 1, 1);
}

QList<CSurfaceDrawable*> CKovraForcingSelectable::GetSideDrawables(int nSide) const
{
    QList<CSurfaceDrawable*> qDrawables;
    if (IsForcingSide(nSide))
        for (CSurfaceDrawable* pDrawable : m_pDrawables[nSide])
            qDrawables << pDrawable;
    return qDrawables;
}

QString CKovraForcingSelectable::GetStatusbarString() const
{
    // The two-argument arg fills both places in one pass, so a zone text that itself contains %2
    // is left alone.
    return QString("Force Overlap Between [%1] and [%2]").arg(GetColumnText(0), GetColumnText(1));
}

QString CKovraForcingSelectable::GetColumnText(int nColumn) const
{
    if (!IsForcingSide(nColumn))
        return QString(" ");
    const qint64 nZoneId = m_nZoneIds[nColumn];
    const CItem* pZone =
        nZoneId == -1 ? nullptr : CSimulationManager::Instance()->FindItem(OwnSimulationId(), nZoneId);
    return pZone ? pZone->GetDisplayText() : QString("-");
}

// The copy gets the stored corners, not the drawn box, and computes its boxes itself. It registers
// in its constructor, so FinishClone works on an object the manager already has.
ISelectable* CKovraForcingSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CKovraForcingSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, m_nZoneIds[0], m_nFaces[0],
                                               m_nIJKMins[0], m_nIJKMaxs[0], m_nZoneIds[1], m_nFaces[1],
                                               m_nIJKMins[1], m_nIJKMaxs[1], m_nLogi, true);
    FinishClone(pClone);
    return pClone;
}
