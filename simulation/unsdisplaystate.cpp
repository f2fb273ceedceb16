// How a Tirsa or Grusk simulation keeps what each view shows: the view-state
// record of the simulation file and of undo, the display object of ".disp"
// files, and those files.
#include "simulation/unssimulation.h"

#include "analysis/planeintersector.h"
#include "core/item.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "simulation/derivedselectablestate.h"
#include "simulation/displaystatefile.h"
#include "simulation/unsblock.h"
#include "simulation/viewstaterecord.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Hands a block its view state when it differs from the current one.
void UnsSetViewState(CItem* pItem, const QByteArray& qState, qint64 nViewId, double dVersion)
{
    // Byte-equal states stop here, so restoring an unchanged view does not touch the item.
    if (pItem->GetViewState(nViewId) == qState)
        return;
    // Only CUnsBlock takes the version, and its argument order differs: state first, then view.
    if (auto* pBlock = dynamic_cast<CUnsBlock*>(pItem))
        pBlock->SetViewState(qState, nViewId, dVersion);
    else
        pItem->SetViewState(nViewId, qState);
}

// The masks of the simulation's module, with its own creators (not
// selected) for the selectables a state needs beyond those the view has.
SDerivedSelectableMasks UnsDerivedMasks(CUnsSimulation* pSimulation)
{
    SDerivedSelectableMasks s = SDerivedSelectableMasks::ForModule(pSimulation->GetModuleId());
    // The lambda keeps the raw simulation pointer, so the masks must not outlive the simulation.
    s.fnCreate = [pSimulation](DerivedSelectableKind_e eKind, qint64 nViewId) -> qint64 {
        switch (eKind) {
        case DerivedCoordinateSurface:
            return pSimulation->CreateCoordinateSurface(nViewId, false);
        case DerivedStreamline:
            return pSimulation->CreateStreamline(nViewId, false);
        case DerivedIsoSurface:
            return pSimulation->CreateISOSurface(nViewId, false);
        case DerivedExtremePoint:
            return pSimulation->CreateExtremePoint(nViewId, false);
        }
        // Reached for a kind without a creator above; -1 stands for no selectable.
        return -1;
    };
    return s;
}

// A plane value clamped into a stored range, the maximum first (so a range
// whose minimum lies above its maximum gives the minimum). A range that was
// never set, (0, 0), keeps the value: clamping would move every plane to 0.
double ClampUnsPlaneValue(double dValue, const QPointF& qRange)
{
    if (qRange.x() == 0.0 && qRange.y() == 0.0)
        return dValue;
    // With the range (2, 5), 7 becomes 5 and 1 becomes 2. With the inverted range (5, 2), 4 first
    // becomes 2 and then 5.
    return qMax(qMin(dValue, qRange.y()), qRange.x());
}

} // namespace

// ---------------------------------------------------------------- record

QByteArray CUnsSimulation::SaveViewState(qint64 nViewId)
{
    // View -1 gets the simulation's display state in place of a per-view record.
    if (nViewId == -1)
        return GetDisplayState();
    const SDerivedSelectableMasks sMasks = SDerivedSelectableMasks::ForModule(m_nModuleId);
    // The entries of a kind carry no selectable id. RestoreViewState addresses them by their
    // position in the list, so each selectable must add exactly one entry.
    const auto fnOfKind = [&](DerivedSelectableKind_e eKind) {
        return CDerivedSelectableState::SelectablesOfKind(nViewId, m_nId, sMasks, eKind);
    };
    SViewStateRecord r;
    // Blocks are stored under their key, not their id, because the restore looks them up by key.
    for (const CItem* pItem : GetItems(0))
        r.qBlocks.append({pItem->GetKey(), pItem->GetViewState(nViewId)});
    for (ISelectable* p : fnOfKind(DerivedCoordinateSurface)) {
        SViewStateRecord::SPlane sPlane;
        const auto* pSurface = qobject_cast<CCoordinateSurfaceSelectable*>(p);
        // Without an intersector the entry is still appended, with the plane fields left at their
        // defaults, so the positions of later planes do not shift.
        if (const CPlaneIntersector* pIntersector = pSurface ? pSurface->GetPlaneIntersector() : nullptr) {
            sPlane.dNormal = pIntersector->GetNormal();
            sPlane.dValue = pIntersector->GetValue();
            sPlane.qRange = pIntersector->GetStoredRange();
        }
        sPlane.qDrawableStates = p->SaveDrawableStates();
        r.qPlanes.append(sPlane);
    }
    for (ISelectable* p : fnOfKind(DerivedIsoSurface)) {
        SViewStateRecord::SIsoSurface sIso;
        // Subject ids are turned into keys here and back into ids by the restore. An id that finds
        // no item is left out.
        if (const auto* pIso = qobject_cast<CISOSurfaceSelectable*>(p))
            for (qint64 nItemId : pIso->GetSubjectItemIds())
                if (const CItem* pItem = FindItem(nItemId, -1))
                    sIso.qItemKeys.append(pItem->GetKey());
        sIso.qDrawableStates = p->SaveDrawableStates();
        r.qIsoSurfaces.append(sIso);
    }
    for (ISelectable* p : fnOfKind(DerivedExtremePoint))
        r.qExtremePoints.append(p->SaveDrawableStates());
    return r.Write();
}

bool CUnsSimulation::RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion)
{
    // An empty state counts as success and leaves the view as it is.
    if (qState.isEmpty())
        return true;
    // The whole record is read, every count checked against the bytes left,
    // before anything is applied.
    SViewStateRecord r;
    if (!r.Read(qState))
        return false;
    // An entry whose key finds no item is passed over, and the other blocks are still restored.
    for (const SViewStateRecord::SBlock& b : r.qBlocks)
        if (CItem* pItem = FindItem(FindItemIdByKey(b.qKey), -1))
            UnsSetViewState(pItem, b.qViewState, nViewId, dVersion);

    // Unlike saving, restoring needs the creators, since the record may hold more entries than the
    // view has selectables.
    const SDerivedSelectableMasks sMasks = UnsDerivedMasks(this);
    const auto fnAll = [](int) { return true; };
    // A false result ends the restore here, so isosurfaces and extreme points are then not
    // reached.
    if (!CDerivedSelectableState::ReadEntries(
            this, nViewId, sMasks, DerivedCoordinateSurface, r.qPlanes.size(), true, fnAll,
            [&](ISelectable* p, int n) {
                const SViewStateRecord::SPlane& s = r.qPlanes[n];
                auto* pSurface = qobject_cast<CCoordinateSurfaceSelectable*>(p);
                if (CPlaneIntersector* pIntersector = pSurface ? pSurface->GetPlaneIntersector() : nullptr) {
                    // The normal goes in first with the value the plane has now; the stored value
                    // follows, paired with the normal the intersector then reports.
                    pIntersector->SetPlane(s.dNormal, pIntersector->GetValue());
                    pIntersector->SetPlane(pIntersector->GetNormal(), s.dValue);
                    pIntersector->SetStoredRange(s.qRange);
                    // The value is read back from the intersector and pulled into the stored
                    // range. With the range (0, 10), a stored 12 that the intersector kept ends as
                    // 10.
                    pIntersector->SetPlane(pIntersector->GetNormal(),
                                           ClampUnsPlaneValue(pIntersector->GetValue(), s.qRange));
                }
                p->LoadDrawableStates(s.qDrawableStates, dVersion);
            }))
        return false;

    // Keys are resolved before any isosurface is touched, so the filter and the apply step below
    // share one result. Each record entry gets a list, even an empty one, which keeps index n the
    // same in qIsoItems and r.qIsoSurfaces.
    QVector<QVector<qint64>> qIsoItems;
    for (const SViewStateRecord::SIsoSurface& s : r.qIsoSurfaces) {
        QVector<qint64> qIds;
        for (const QByteArray& qKey : s.qItemKeys) {
            const qint64 nId = FindItemIdByKey(qKey);
            // A key without an item gives -1 and is dropped; the surface keeps its remaining
            // subjects.
            if (nId != -1)
                qIds.append(nId);
        }
        qIsoItems.append(qIds);
    }
    // The filter turns down an isosurface that has no subject left. If entry 0 resolves to two
    // items and entry 1 to none, only entry 0 is accepted.
    if (!CDerivedSelectableState::ReadEntries(
            this, nViewId, sMasks, DerivedIsoSurface, r.qIsoSurfaces.size(), true,
            [&](int n) { return !qIsoItems[n].isEmpty(); },
            [&](ISelectable* p, int n) {
                // The subjects are set before the drawable states are loaded, so the states meet
                // the surface's restored items.
                if (auto* pIso = qobject_cast<CISOSurfaceSelectable*>(p))
                    pIso->UpdateSubjects(qIsoItems[n]);
                p->LoadDrawableStates(r.qIsoSurfaces[n].qDrawableStates, dVersion);
            }))
        return false;

    // The result is not looked at: unlike planes and isosurfaces, extreme points do not decide
    // what the restore returns.
    CDerivedSelectableState::ReadEntries(this, nViewId, sMasks, DerivedExtremePoint, r.qExtremePoints.size(), false,
                                         fnAll, [&](ISelectable* p, int n) {
                                             auto* pPoint = qobject_cast<CExtremePointSelectable*>(p);
                                             if (!pPoint)
                                                 return;
                                             pPoint->LoadDrawableStates(r.qExtremePoints[n], dVersion);
                                             // Must follow the load and come before the refresh,
                                             // so that the point is computed with its restored
                                             // states and then redrawn from the new result.
                                             pPoint->ComputeAll();
                                             pPoint->RefreshDrawable();
                                         });
    return true;
}

// ---------------------------------------------------------------- display object

QJsonObject CUnsSimulation::BuildDisplayJson(qint64 nViewId)
{
    // Blocks are written under their display name, without a key; ApplyDisplayJson therefore
    // searches by name first.
    QJsonObject qDisplay;
    QJsonArray qBlocks;
    for (const CItem* pItem : GetItems(0)) {
        QJsonObject o;
        o.insert(QLatin1String("blockName"), pItem->GetText(0));
        o.insert(QLatin1String("disp"), pItem->WriteDisplayState(nViewId));
        qBlocks.append(o);
    }
    qDisplay.insert(QLatin1String("meshBlocks"), qBlocks);
    // The derived selectables go into the same object beside "meshBlocks". Plain module masks are
    // enough, as writing creates nothing.
    CDerivedSelectableState::WriteGroups(this, nViewId, SDerivedSelectableMasks::ForModule(m_nModuleId), qDisplay);
    return qDisplay;
}

bool CUnsSimulation::ApplyDisplayJson(const QJsonObject& qDisplay, qint64 nViewId, double dVersion)
{
    // Fetched once and reused for the name search of each entry.
    const QVector<CItem*> qItems = GetItems(-1);
    for (const SDisplayBlockEntry& e : SDisplayBlockEntry::ReadGroup(qDisplay)) {
        CItem* pItem = nullptr;
        if (e.bHasName)
            for (CItem* p : qItems)
                if (p->GetText(0) == e.sName) {
                    // Where several items share a name, the first in item order is taken.
                    pItem = p;
                    break;
                }
        // The key is the fallback for an entry that has no name or whose name matches no item.
        if (!pItem && !e.qKey.isEmpty())
            pItem = FindItem(FindItemIdByKey(e.qKey), -1);
        // An entry for an unknown block is skipped without failing the load.
        if (!pItem)
            continue;
        // An entry holds its state either as a JSON object or as view-state bytes. One with
        // neither leaves its item unchanged.
        if (e.bDispObject) {
            if (auto* pBlock = dynamic_cast<CUnsBlock*>(pItem))
                pBlock->ReadDisplayState(e.qDisp, nViewId, dVersion);
            else
                pItem->ReadDisplayState(e.qDisp, nViewId);
        } else if (e.bDispBytes) {
            UnsSetViewState(pItem, e.qDispBytes, nViewId, dVersion);
        }
    }
    // Only the derived groups decide the result; blocks skipped above do not make it false.
    return CDerivedSelectableState::ReadGroups(this, nViewId, UnsDerivedMasks(this), qDisplay, dVersion);
}

// ---------------------------------------------------------------- files

bool CUnsSimulation::SaveDisplayFile(qint64 nViewId)
{
    // An empty result from the write means failure; the caller learns only whether it worked.
    return !CDisplayStateFile::WriteAutomaticFile(this, nViewId).isEmpty();
}

bool CUnsSimulation::LoadDisplayFile(const QString& sFileName, qint64 nViewId)
{
    // The version passed on is that of the loaded document, so its states are read by the file's
    // version.
    return CDisplayStateFile::LoadFile(this, sFileName, nViewId, [this, nViewId](const SDisplayDocument& s) {
        return ApplyDisplayJson(s.qDisplay, nViewId, s.dVersion);
    });
}

bool CUnsSimulation::LoadDisplayFileDialog(qint64 nViewId)
{
    // Shares the apply step with LoadDisplayFile; only the way the file is chosen differs.
    return CDisplayStateFile::LoadFileDialog(this, nViewId, [this, nViewId](const SDisplayDocument& s) {
        return ApplyDisplayJson(s.qDisplay, nViewId, s.dVersion);
    });
}
