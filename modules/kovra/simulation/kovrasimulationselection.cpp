// What a Kovra simulation does with the selection of a view: the tests that
// enable the commands, a forcing between two picked zone parts, envelopes
// over the selected zones, clones of selected surfaces, and the lists the
// shell asks for.
#include "modules/kovra/simulation/kovrasimulation.h"

#include "mainwindow/widgetmanager.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/zones/kovraenvelopeselectable.h"
#include "modules/kovra/zones/zone.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/surfaceselectable.h"

namespace {

// Kinds of the Kovra simulation's selectables.
constexpr qint64 s_nKovraGridSurface = 1;
// Each kind is a single bit, so kinds can be joined with | into one mask. The numbers must equal
// what GetMask returns, because the tests below compare against it directly.
constexpr qint64 s_nKovraCoordinateSurface = 2;
constexpr qint64 s_nKovraIsoSurface = 4;
constexpr qint64 s_nKovraEnvelope = 8;
constexpr qint64 s_nKovraCondition = 16;
constexpr qint64 s_nKovraPhantom = 32;
constexpr qint64 s_nKovraBlockFace = 64;
constexpr qint64 s_nKovraZone = 128;
constexpr qint64 s_nKovraBody = 256;
constexpr qint64 s_nKovraFormation = 512;
constexpr qint64 s_nKovraForcing = 1024;
constexpr qint64 s_nKovraIntegrator = 2048;
constexpr qint64 s_nKovraVertex = 4096;
constexpr qint64 s_nKovraExtremePoint = 8192;
// Bit 19, while the kinds above fill bits 0 to 13 without a gap.
constexpr qint64 s_nKovraStreamline = 524288;

// Kinds any simulation shows: derived selectables, grid surfaces, vertices.
constexpr qint64 s_nKovraViewKinds = s_nKovraGridSurface | s_nKovraIsoSurface | s_nKovraCoordinateSurface |
                                     s_nKovraExtremePoint | s_nKovraStreamline | s_nKovraVertex;

// A mask of -1 has every bit set; callers pass it when they want the selection whatever its kinds.
// The simulation's id goes along, so the request is for this simulation's selectables.
QList<ISelectable*> KovraSelected(const ISimulation* pSimulation, qint64 nViewId, qint64 nMask)
{
    return CSelectableManager::Instance()->GetSelectedSelectables(nViewId, pSimulation->GetId(), nMask);
}

// Opens the dock of a selectable and makes it the view's only selection.
void KovraOpenAndSelect(const ISimulation* pSimulation, qint64 nViewId, ISelectable* pSelectable)
{
    pSelectable->NotifyDoubleClicked();
    // Selecting comes last, so the selection stands whatever the double click did to it.
    CSelectableManager::Instance()->SelectSingle(nViewId, pSimulation->GetId(), pSelectable);
}

// One side of a forcing before the forcing exists. Ranges count from 1 and include their end, so
// (1, 1, 1) up to the zone's dimensions is the whole zone. Faces run from 0 to 5: 2 * axis is the
// low end of an axis and 2 * axis + 1 its high end.
struct SKovraPickedSide
{
    qint64 nZoneId = -1;
    qint64 nFace = 4;
    IVector3D nMin{1, 1, 1};
    IVector3D nMax{1, 1, 1};
};

// The zone patch a picked selectable stands for; false for a selectable that
// is no zone part or for a grid surface inside its zone.
bool KovraForcingSide(const ISimulation* pSimulation, const ISelectable* pSelectable, SKovraPickedSide& sSide)
{
    const qint64 nKind = pSelectable->GetMask();
    if (nKind != s_nKovraCondition && nKind != s_nKovraBlockFace && nKind != s_nKovraZone &&
        nKind != s_nKovraGridSurface)
        return false;
    const CItem* pZone = pSimulation->FindItem(pSelectable->GetItemId(), -1);
    if (!pZone || pZone->GetType() != 0)
        return false;
    const IVector3D nDimensions = pZone->GetDimensions();
    // From here on sSide may be partly filled even when the result is false, so a caller must drop
    // it then.
    sSide.nZoneId = pZone->GetId();
    if (nKind == s_nKovraZone) {
        // A picked zone names no face; it gets 4, the default of the struct, together with the
        // full range.
        sSide.nFace = 4;
        sSide.nMin = IVector3D(1, 1, 1);
        sSide.nMax = nDimensions;
        return true;
    }
    const auto* pSurface = dynamic_cast<const CSurfaceSelectable*>(pSelectable);
    if (!pSurface)
        return false;
    if (nKind == s_nKovraBlockFace) {
        sSide.nFace = pSurface->GetFace();
        // The range spans the zone in all three directions; nFace alone tells which side is meant.
        sSide.nMin = IVector3D(1, 1, 1);
        sSide.nMax = nDimensions;
        return sSide.nFace >= 0 && sSide.nFace <= 5;
    }
    // Conditions and grid surfaces keep their own range, which may be a patch smaller than the
    // face.
    sSide.nMin = pSurface->GetRangeMinIJK();
    sSide.nMax = pSurface->GetRangeMaxIJK();
    if (nKind == s_nKovraCondition) {
        sSide.nFace = pSurface->GetFace();
        return sSide.nFace >= 0 && sSide.nFace <= 5;
    }
    // A grid surface has no face of its own, so the face follows from where it lies. In a zone of
    // 65 x 33 x 17, direction 1 at index 1 gives face 2 and at index 33 face 3, while index 20
    // lies inside and is refused.
    const int nAxis = pSurface->GetDirection();
    if (nAxis < 0 || nAxis > 2)
        return false;
    const qint64 nIndex = pSurface->GetConstantIndex(nAxis);
    // Tested before the high end, so in a direction of a single layer, where 1 is also the last
    // index, the low face wins.
    if (nIndex == 1)
        sSide.nFace = 2 * nAxis;
    else if (nIndex == nDimensions[nAxis])
        sSide.nFace = 2 * nAxis + 1;
    else
        return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Selection tests

void CKovraSimulation::UpdateSelection(qint64 nViewId)
{
    const QList<ISelectable*> qSelected = KovraSelected(this, nViewId, -1);
    if (qSelected.isEmpty() || !IsSelectionCompatible(nViewId))
        return;
    // The whole selection goes out in one signal, not one signal per selectable.
    emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(qSelected.toVector());
}

// True when all selected selectables share one kind and the mode admits that kind. An empty
// selection is false.
bool CKovraSimulation::IsSelectionSameKind(qint64 nViewId) const
{
    const QList<ISelectable*> qSelected = KovraSelected(this, nViewId, -1);
    if (qSelected.isEmpty())
        return false;
    const qint64 nKind = qSelected.first()->GetMask();
    for (const ISelectable* p : qSelected)
        if (p->GetMask() != nKind)
            return false;
    // Block faces are refused in every mode, even when nothing else is selected.
    if (nKind == s_nKovraBlockFace)
        return false;
    if (m_nMode == 0)
        return true;
    // These are the six kinds joined in s_nKovraViewKinds; a kind added there has to be added here
    // too, or the two tests drift apart.
    for (qint64 nViewKind : {s_nKovraGridSurface, s_nKovraIsoSurface, s_nKovraCoordinateSurface,
                             s_nKovraExtremePoint, s_nKovraStreamline, s_nKovraVertex})
        if (nKind == nViewKind)
            return true;
    return false;
}

// One fitting selectable is enough and others beside it do no harm, unlike in IsSelectionSameKind.
// Outside mode 0 only the view kinds count, so a selected zone (128) passes in mode 0 and fails in
// any other.
bool CKovraSimulation::IsSurfaceSelection(qint64 nViewId) const
{
    qint64 nMask = s_nKovraViewKinds;
    if (m_nMode == 0)
        nMask |= s_nKovraZone | s_nKovraBody | s_nKovraFormation | s_nKovraPhantom | s_nKovraCondition |
                 s_nKovraIntegrator | s_nKovraEnvelope;
    // All bits of the selectable must lie inside nMask. A mask of 0 would pass that comparison,
    // hence the second test.
    for (const ISelectable* p : KovraSelected(this, nViewId, nMask))
        if ((p->GetMask() & nMask) == p->GetMask() && p->GetMask() != 0)
            return true;
    return false;
}

bool CKovraSimulation::IsBlockSelection(qint64 nViewId) const
{
    if (m_nMode != 0)
        return false;
    const qint64 nMask = s_nKovraZone | s_nKovraBody | s_nKovraFormation | s_nKovraPhantom | s_nKovraVertex;
    for (const ISelectable* p : KovraSelected(this, nViewId, nMask))
        if ((p->GetMask() & nMask) == p->GetMask() && p->GetMask() != 0)
            return true;
    return false;
}

// The kind is compared again for equality, so a selectable carrying further bits beside the
// condition bit is left out.
QVector<qint64> CKovraSimulation::GetBoundarySelectableIds(qint64 nViewId)
{
    QVector<qint64> qIds;
    for (const ISelectable* p :
         CSelectableManager::Instance()->GetSelectablesByMask(nViewId, m_nId, s_nKovraCondition, false))
        if (p->GetMask() == s_nKovraCondition && p->GetUnifyType() == 0)
            qIds.append(p->GetId());
    return qIds;
}

// Surfaces, envelopes, conditions and block faces are left out, and the mode plays no part.
QList<ISelectable*> CKovraSimulation::GetSelectedItemSelectables(qint64 nViewId) const
{
    return KovraSelected(this, nViewId,
                         s_nKovraZone | s_nKovraBody | s_nKovraFormation | s_nKovraPhantom | s_nKovraForcing |
                             s_nKovraIntegrator | s_nKovraVertex);
}

// ---------------------------------------------------------------------------
// Items from the selection

qint64 CKovraSimulation::CreateForcingFromSelection(qint64 nViewId)
{
    const QList<ISelectable*> qSelected = KovraSelected(this, nViewId, -1);
    if (qSelected.size() != 2)
        return -1;
    // Both sides are checked before anything is made.
    SKovraPickedSide aSides[2];
    // The order of the selection decides which pick becomes side 0 and which side 1. If either
    // fails, no item has been created yet and nothing needs undoing.
    for (int n = 0; n < 2; ++n)
        if (!KovraForcingSide(this, qSelected[n], aSides[n]))
            return -1;
    const qint64 nId = CreateItem(CForcing::ItemKind, 0, false, -1, -1, 0);
    auto* pForcing = dynamic_cast<CForcing*>(FindItem(nId, -1));
    if (!pForcing)
        return -1;
    for (int n = 0; n < 2; ++n)
        pForcing->SetZone(n, aSides[n].nZoneId, aSides[n].nFace, aSides[n].nMin, aSides[n].nMax);
    // Both sides are set by now. A view that yields no main selectable only skips the opening; the
    // new id is still returned.
    pForcing->CreateMainSelectable(-1);
    if (ISelectable* pMain = pForcing->GetMainSelectable(nViewId))
        KovraOpenAndSelect(this, nViewId, pMain);
    return nId;
}

void CKovraSimulation::AddEnvelopesToSelectedZones(qint64 nViewId)
{
    const QList<ISelectable*> qZones = KovraSelected(this, nViewId, s_nKovraZone);
    CSelectableManager* pManager = CSelectableManager::Instance();
    // A zone reached through several selected selectables gets one envelope, not one for each.
    QVector<qint64> qDone;
    for (const ISelectable* pSelected : qZones) {
        auto* pZone = dynamic_cast<CZone*>(FindItem(pSelected->GetItemId(), -1));
        if (!pZone || qDone.contains(pZone->GetId()))
            continue;
        qDone.append(pZone->GetId());
        // The returned index is what finds the new envelope among those the zone already shows in
        // this view.
        const qint64 nEnvelope = pZone->AddEnvelope(IVector3D(1, 1, 1), pZone->GetDimensions(), true);
        for (ISelectable* p : pManager->GetSelectablesOfItem(nViewId, m_nId, pZone->GetId(), s_nKovraEnvelope)) {
            auto* pEnvelope = dynamic_cast<CKovraEnvelopeSelectable*>(p);
            if (!pEnvelope || pEnvelope->GetEnvelopeIndex() != nEnvelope)
                continue;
            pEnvelope->SetDisplayType(1, false);
            // With several zones selected, opening each envelope would replace the selection again
            // and again, so the selection is left as it is.
            if (qZones.size() == 1)
                KovraOpenAndSelect(this, nViewId, pEnvelope);
            break;
        }
    }
    UpdateViews();
}

namespace {

void KovraDuplicateSelected(ISimulation* pSimulation, qint64 nViewId, qint64 nKind)
{
    const QList<ISelectable*> qSelected = KovraSelected(pSimulation, nViewId, nKind);
    if (qSelected.isEmpty())
        return;
    ISelectable* pLast = nullptr;
    // The list was fetched before the loop, so the clones made here are not cloned in turn.
    for (const ISelectable* p : qSelected)
        pLast = p->Clone(nViewId, p->GetItemId());
    // Only a single clone is opened and selected; after several, the selection is not changed
    // here.
    if (qSelected.size() == 1 && pLast)
        KovraOpenAndSelect(pSimulation, nViewId, pLast);
    CWidgetManager::Instance()->RedrawViewers(nViewId, false, true);
}

} // namespace

void CKovraSimulation::DuplicateSelectedSurfaces(qint64 nViewId)
{
    KovraDuplicateSelected(this, nViewId, s_nKovraGridSurface);
}

void CKovraSimulation::DuplicateSelectedCoordinateSurfaces(qint64 nViewId)
{
    KovraDuplicateSelected(this, nViewId, s_nKovraCoordinateSurface);
}

// ---------------------------------------------------------------------------
// Zones and the global log

void CKovraSimulation::ClearZoneCropPieces()
{
    // Type 0 is the item type of zones; the cast guards the call into CZone.
    for (CItem* pItem : GetItems(0))
        if (auto* pZone = dynamic_cast<CZone*>(pItem))
            pZone->ClearCropPieces();
}

