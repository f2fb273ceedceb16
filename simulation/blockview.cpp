/*
 * Works on what a view shows of a simulation: it deletes the selection, makes new surfaces,
 * extreme points and streamlines, and saves, compares and restores the view as a binary record or
 * a JSON object. The kinds argument carries the masks, flags and callbacks by which one code
 * serves different block types. Saving and comparing both build the derived part through the same
 * helper, so an unchanged view gives equal bytes. Restoring applies blocks first and then the
 * derived groups, because those refer to items. Items are stored by key and looked up again, not
 * by id.
 */
#include "simulation/blockview.h"
#include "simulation/loadprogress.h"

#include "analysis/planeintersector.h"
#include "core/item.h"
#include "core/streambytes.h"
#include "core/userprompt.h"
#include "core/waitcursor.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/widgetmanager.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/surfaceselectable.h"
#include "render/selectable/streamlineselectable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "simulation/viewstaterecord.h"

#include <QHash>
#include <QSet>
#include <QCoreApplication>
#include <QJsonArray>

#include <cstring>

namespace {

// The context string is the key under which translations are looked up, so it has to stay equal to
// the one in the translation files even though this is a free function.
QString TrBlockView(const char* szText)
{
    return QCoreApplication::translate("CBlockView", szText);
}

// A mask of -1 has every bit set; the callers here pass it to get the selection whatever its kind.
QList<ISelectable*> BlockViewSelected(const ISimulation* pSimulation, qint64 nViewId, qint64 nMask)
{
    return CSelectableManager::Instance()->GetSelectedSelectables(nViewId, pSimulation->GetId(), nMask);
}

// Opens the editor of a new selectable and makes it the view's selection.
void BlockViewShowNew(const ISimulation* pSimulation, qint64 nViewId, ISelectable* pSelectable)
{
    pSelectable->NotifyDoubleClicked();
    CSelectableManager::Instance()->SelectSingle(nViewId, pSimulation->GetId(), pSelectable);
}

} // namespace

// ---------------------------------------------------------------- delete

void CBlockView::DeleteSelected(ISimulation* pSimulation, qint64 nViewId, const SBlockViewKinds& sKinds)
{
    // Selected blocks decide which of two paths runs. With at least one block the user is asked
    // and whole items leave the simulation; without one, only the selected drawn objects go,
    // without a question.
    const QList<ISelectable*> qBlocks = BlockViewSelected(pSimulation, nViewId, sKinds.nBlockMask);
    CWidgetManager* pWidgets = CWidgetManager::Instance();
    if (qBlocks.isEmpty()) {
        if (!BlockViewSelected(pSimulation, nViewId, -1).isEmpty()) {
            CWaitCursor qCursor;
            // Updates stay suspended while the objects go one by one, so nothing may return
            // between this call and the one that resumes them. The redraw after the branch then
            // shows the result once.
            pWidgets->SuspendViewerUpdates(nViewId, true);
            RemoveSelectedSelectables(pSimulation, nViewId);
            pWidgets->SuspendViewerUpdates(nViewId, false);
        }
        pWidgets->RedrawViewers(nViewId, false, true);
        return;
    }
    if (!UserPrompt()->Question(
            TrBlockView("Delete Items"),
            TrBlockView("Would you like to delete the selected items from the simulation? [%1 items selected]")
                .arg(qBlocks.size())))
        return;
    // The question ran an event loop of its own: the selection is read again.
    QVector<qint64> qItemIds;
    // Several selected selectables can belong to one item. The set drops the repeats while the
    // vector keeps selection order: item ids 4, 7, 4 give 4, 7.
    QSet<qint64> qSeen;
    for (const ISelectable* p : BlockViewSelected(pSimulation, nViewId, sKinds.nBlockMask))
        if (!qSeen.contains(p->GetItemId())) {
            qSeen.insert(p->GetItemId());
            qItemIds.append(p->GetItemId());
        }
    CWaitCursor qCursor;
    // Together: one by one, each walked all the items left.
    pSimulation->RemoveItemKeys(pSimulation->ItemKeysOfIds(qItemIds));
    pSimulation->UpdateViews();
}

// Makes the surface of one face of an item and hands back the pointer, without selecting it or
// redrawing; SelectNew does that for a whole batch. A nMin.i of -1 means no range was given, and
// nMax is then ignored.
ISelectable* CBlockView::NewFaceSurface(const ISimulation* pSimulation, qint64 nViewId, qint64 nMask,
                                        qint64 nItemId, int nFace, const IVector3D& nMin, const IVector3D& nMax)
{
    auto* pSurface = new CSurfaceSelectable(nMask, pSimulation->GetId(), nViewId, nItemId, nFace, true);
    if (nMin.i != -1) {
        pSurface->SetRangeMinIJK(nMin);
        pSurface->SetRangeMaxIJK(nMax);
    }
    // The surface is attached to the item's main selectable in this same view. An item that is
    // gone, or has no main selectable in the view, leaves it without a parent.
    if (const CItem* pItem = pSimulation->FindItem(nItemId, -1))
        if (ISelectable* pMain = pItem->GetMainSelectable(nViewId))
            pSurface->SetParent(pMain, true);
    pSurface->SetDisplayType(1, false);
    return pSurface;
}

// Selects all the surfaces just made as one selection, then opens the editor through the last of
// them. The selection is set first, so it already holds the whole batch when the editor opens. An
// empty list leaves the present selection as it is and only redraws.
void CBlockView::SelectNew(const ISimulation* pSimulation, qint64 nViewId, const QList<ISelectable*>& qMade)
{
    if (!qMade.isEmpty()) {
        CSelectableManager::Instance()->SetSelection(nViewId, pSimulation->GetId(), qMade);
        qMade.last()->NotifyDoubleClicked();
    }
    CWidgetManager::Instance()->RedrawViewers(nViewId, false, true);
}

// Takes the ids of the selection before removing anything and looks each one up again in the loop.
// An object that went together with an earlier one is then skipped instead of being reached
// through a stale pointer.
void CBlockView::RemoveSelectedSelectables(ISimulation* pSimulation, qint64 nViewId)
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    const QVector<qint64> qIds = pManager->GetIdList(BlockViewSelected(pSimulation, nViewId, -1));
    // Their rows leave the item panels in bulk.
    const CItemPanel::CDeferScope qDeferRows(pSimulation->GetId());
    for (qint64 nId : qIds)
        if (ISelectable* p = pManager->GetSelectable(nViewId, pSimulation->GetId(), nId))
            pManager->UnregisterSelectable(p, true);
}

// ---------------------------------------------------------------- creators

qint64 CBlockView::CreateCoordinateSurface(ISimulation* pSimulation, qint64 nViewId, bool bSelect,
                                           const SBlockViewKinds& sKinds)
{
    // Builds the surface, collects what it shall cut from the selection, falls back to the blocks
    // if that yields nothing, and fits the plane to the result. Without bSelect it stops after
    // construction: no subjects, no fitting and no view update, just the id.
    const qint64 nSimulationId = pSimulation->GetId();
    auto* pSurface =
        new CCoordinateSurfaceSelectable(sKinds.sDerived.nCoordinateSurfaceMask, nSimulationId, nViewId, -1, true);
    const qint64 nId = pSurface->GetId();
    if (!bSelect)
        return nId;
    CSelectableManager* pManager = CSelectableManager::Instance();
    CPlaneIntersector* pIntersector = pSurface->GetPlaneIntersector();
    // The vector keeps the order in which subjects were found and the set keeps each id single,
    // since a block can be selected itself and also lie beneath a selected surface.
    QVector<qint64> qSubjects;
    QSet<qint64> qAdded;
    const auto fnAdd = [&qSubjects, &qAdded](const QVector<qint64>& qIds) {
        for (qint64 n : qIds)
            if (!qAdded.contains(n)) {
                qAdded.insert(n);
                qSubjects.append(n);
            }
    };
    // An iso-surface or another coordinate surface has no cut of its own:
    // the new surface cuts the blocks beneath it (those the iso-surface was
    // made from, the subjects of the other cut).
    for (const ISelectable* p : BlockViewSelected(pSimulation, nViewId, -1)) {
        // The new surface is already in existence while the selection is walked, so it is kept
        // from becoming its own subject.
        if (p == pSurface || !p->IsPlaneIntersectionAvailable())
            continue;
        // This test has to come before the general branch, which would add the other surface
        // itself. Of its subjects, those that are coordinate surfaces are left out: a cut through
        // block 5 and surface 9 contributes only 5.
        if (const auto* pCut = dynamic_cast<const CCoordinateSurfaceSelectable*>(p)) {
            for (qint64 nItem : pCut->GetPlaneIntersector() ? pCut->GetPlaneIntersector()->GetItems()
                                                            : QVector<qint64>()) {
                const ISelectable* pItem = pManager->GetSelectable(nViewId, nSimulationId, nItem);
                if (pItem && !dynamic_cast<const CCoordinateSurfaceSelectable*>(pItem))
                    fnAdd({nItem});
            }
        } else if (dynamic_cast<const CISOSurfaceSelectable*>(p)) {
            fnAdd(pIntersector ? pIntersector->GetIntersectableSelectables(p->GetId()) : QVector<qint64>());
        } else {
            fnAdd({p->GetId()});
        }
    }
    if (pIntersector)
        pIntersector->SetItems(qSubjects);
    // Without a selection that can be cut, every block.
    if (!pIntersector || pIntersector->GetIntersectedIds().isEmpty()) {
        // Reached also when subjects were found but the intersector reports nothing to cut with
        // them, so the list is emptied before the blocks are put in.
        qSubjects.clear();
        for (qint64 nItemId : pSimulation->GetItemIds(sKinds.nCutFallbackItemType)) {
            // One selectable stands for each item, the first that matches the block mask; items
            // without one in this view add nothing.
            const QList<ISelectable*> qList =
                pManager->GetSelectablesOfItem(nViewId, nSimulationId, nItemId, sKinds.nBlockMask);
            if (!qList.isEmpty())
                qSubjects.append(qList.first()->GetId());
        }
    }
    // The items are set again because the fallback may have replaced them, and before the fit,
    // which works from them.
    if (pIntersector) {
        pIntersector->SetItems(qSubjects);
        pIntersector->FitPlaneToItems();
    }
    BlockViewShowNew(pSimulation, nViewId, pSurface);
    pSimulation->UpdateViews();
    return nId;
}

// Makes an iso-surface and returns its id. Only with bSelect does it get subjects here, and it
// gets them before its editor opens; otherwise it is left without subjects and no frame is asked
// for.
qint64 CBlockView::CreateIsoSurface(ISimulation* pSimulation, qint64 nViewId, bool bSelect,
                                    const SBlockViewKinds& sKinds)
{
    auto* pSurface =
        new CISOSurfaceSelectable(sKinds.sDerived.nIsoSurfaceMask, pSimulation->GetId(), nViewId, -1, true);
    const qint64 nId = pSurface->GetId();
    if (bSelect) {
        pSurface->UpdateSubjects(pSimulation->GetItemIds(0));
        BlockViewShowNew(pSimulation, nViewId, pSurface);
        // A new surface has no variable yet and draws nothing: the frame
        // that shows it is left to the event loop, which runs it while the
        // variable is chosen, or as one with the surface's first picture.
        pSimulation->UpdateViewsLater();
    }
    return nId;
}

// Makes an extreme point over the selected subjects. Unlike the two surface creators it reads the
// selection even without bSelect, and updates the views in both cases.
qint64 CBlockView::CreateExtremePoint(ISimulation* pSimulation, qint64 nViewId, bool bSelect,
                                      const SBlockViewKinds& sKinds)
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    QVector<qint64> qSubjects = pManager->GetIdList(BlockViewSelected(pSimulation, nViewId, sKinds.nExtremeSubjectMask));
    // With nothing suitable selected, all the view's block selectables become subjects, but only
    // for a point that is to be shown at once. Without bSelect the point starts with an empty
    // list.
    if (qSubjects.isEmpty() && bSelect)
        qSubjects = pManager->GetIdList(
            pManager->GetSelectablesByMask(nViewId, pSimulation->GetId(), sKinds.nBlockMask, false));
    auto* pPoint =
        new CExtremePointSelectable(sKinds.sDerived.nExtremePointMask, pSimulation->GetId(), nViewId, -1, true);
    const qint64 nId = pPoint->GetId();
    pPoint->SetSubjects(qSubjects);
    if (bSelect)
        BlockViewShowNew(pSimulation, nViewId, pPoint);
    pSimulation->UpdateViews();
    return nId;
}

// Makes a streamline object and returns its id. The selection is not consulted, and the views are
// updated with or without bSelect.
qint64 CBlockView::CreateStreamline(ISimulation* pSimulation, qint64 nViewId, bool bSelect,
                                    const SBlockViewKinds& sKinds)
{
    auto* pStreamline =
        new CStreamlineSelectable(sKinds.sDerived.nStreamlineMask, pSimulation->GetId(), nViewId, -1, true);
    const qint64 nId = pStreamline->GetId();
    // Depends on the kind alone, not on bSelect, and comes before the editor opens so that the
    // build is already requested by then.
    if (sKinds.sDerived.bStartLocatorBuild)
        pStreamline->StartLocatorBuild();
    if (bSelect)
        BlockViewShowNew(pSimulation, nViewId, pStreamline);
    pSimulation->UpdateViews();
    return nId;
}

// ---------------------------------------------------------------- record

double CBlockView::ClampPlaneValue(double dValue, const QPointF& qRange, bool bClampReversedRange)
{
    // x is the lower end and y the upper: with the range (0, 10) a value of 12 becomes 10 and -3
    // becomes 0. For a reversed range with the flag set, the inner minimum is below x, so the
    // result is x: (10, 0) gives 10 for 4 as for 12. Equal ends leave the value as it is, and so
    // does a reversed range without the flag.
    if (qRange.x() < qRange.y() || (bClampReversedRange && qRange.x() > qRange.y()))
        return qMax(qMin(dValue, qRange.y()), qRange.x());
    return dValue;
}

namespace {

// The record's derived groups (planes, ISO surfaces, extreme points and the
// streamlines the kinds take), no blocks.
SViewStateRecord DerivedViewRecord(const ISimulation* pSimulation, qint64 nViewId, const SBlockViewKinds& sKinds)
{
    const auto fnOfKind = [&](DerivedSelectableKind_e eKind) {
        return CDerivedSelectableState::SelectablesOfKind(nViewId, pSimulation->GetId(), sKinds.sDerived, eKind);
    };
    SViewStateRecord r;
    for (ISelectable* p : fnOfKind(DerivedCoordinateSurface)) {
        SViewStateRecord::SPlane sPlane;
        const auto* pSurface = dynamic_cast<CCoordinateSurfaceSelectable*>(p);
        // A surface without an intersector still adds an entry with default plane values, so the
        // record keeps one entry per surface.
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
        // Subjects go in as item keys, which the restore resolves to the ids of that moment. Items
        // no longer found are left out.
        if (const auto* pIso = dynamic_cast<CISOSurfaceSelectable*>(p))
            for (qint64 nItemId : pIso->GetSubjectItemIds())
                if (const CItem* pItem = pSimulation->FindItem(nItemId, -1))
                    sIso.qItemKeys.append(pItem->GetKey());
        sIso.qDrawableStates = p->SaveDrawableStates();
        r.qIsoSurfaces.append(sIso);
    }
    for (ISelectable* p : fnOfKind(DerivedExtremePoint))
        r.qExtremePoints.append(p->SaveDrawableStates());
    r.bStreamlinesAfterPlanes = sKinds.bStreamlinesAfterPlanes;
    // Either flag puts the streamlines in the record; bStreamlinesAfterPlanes alone says where
    // they stand. A kind with neither flag writes none.
    r.bHasStreamlines = sKinds.bStreamlinesInRecord || sKinds.bStreamlinesAfterPlanes;
    if (r.bHasStreamlines)
        for (ISelectable* p : fnOfKind(DerivedStreamline))
            r.qStreamlines.append(p->SaveDrawableStates());
    return r;
}

// The same bytes, a null array and an empty one told apart (as the record
// writes them).
bool SameViewBytes(const QByteArray& a, const QByteArray& b)
{
    // The sizes are compared before the bytes, which keeps memcmp within both arrays.
    return a.isNull() == b.isNull() && a.size() == b.size()
           && std::memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

// Gathers key and view state of each block, adds the derived groups and writes the record. The
// order of fnBlocks becomes part of the bytes, and IsViewStateEqual relies on getting the same
// order.
QByteArray CBlockView::SaveViewState(const ISimulation* pSimulation, qint64 nViewId, const SBlockViewKinds& sKinds)
{
    // The blocks first, as the record holds them.
    const QVector<CItem*> qBlocks = sKinds.fnBlocks();
    QVector<SViewStateRecord::SBlock> qRecordBlocks;
    qRecordBlocks.reserve(qBlocks.size());
    for (const CItem* pItem : qBlocks) {
        // (An open keeps what it applied as the shown state: Cancel
        // meanwhile is honoured once it is written.)
        CLoadProgress::Step(pSimulation->GetId(), 0.9, 1.0, qRecordBlocks.size(), qBlocks.size());
        qRecordBlocks.append({pItem->GetKey(), pItem->GetViewState(nViewId)});
    }
    SViewStateRecord r = DerivedViewRecord(pSimulation, nViewId, sKinds);
    r.qBlocks = std::move(qRecordBlocks);
    return r.Write(pSimulation->GetId());
}

// Tells whether saving now would give the same bytes, without building the whole record. The cheap
// tests come first: the block count, then block by block, and the derived groups only if all
// blocks match.
bool CBlockView::IsViewStateEqual(const ISimulation* pSimulation, const QByteArray& qState, qint64 nViewId,
                                  const SBlockViewKinds& sKinds)
{
    // The record's blocks lead it: each is compared in place with what the
    // block holds now, up to the first that differs.
    CStreamBytesReader r(qState);
    const QVector<CItem*> qBlocks = sKinds.fnBlocks();
    // The record begins with its block count. A count that cannot be read, or that differs from
    // the present number of blocks, settles the answer before any view state is built.
    qint64 nCount = -1;
    r.Get(nCount);
    if (!r.Ok() || nCount != qBlocks.size())
        return false;
    for (const CItem* pItem : qBlocks) {
        // (A restore compares before it applies: an undo's box takes its rounds.)
        CLoadProgress::Step(pSimulation->GetId(), 0.6, 0.6, 0, 1);
        QByteArray qKey;
        QByteArray qView;
        r.GetView(qKey);
        r.GetView(qView);
        if (!r.Ok() || !SameViewBytes(qKey, pItem->GetKey()) || !SameViewBytes(qView, pItem->GetViewState(nViewId)))
            return false;
    }
    // The rest as the record without blocks writes it, after its count.
    const QByteArray qRest = DerivedViewRecord(pSimulation, nViewId, sKinds).Write();
    // The size of the qint64 block count. The record built without blocks starts with a count of
    // its own, while the reader has already passed the one in qState, so it is skipped on one side
    // only: a rest of 208 bytes is compared with exactly 200 bytes left.
    constexpr int CountBytes = 8;
    // The first test keeps the subtraction from going below zero. Requiring equal lengths also
    // makes a state with extra bytes at its end unequal.
    return qRest.size() >= CountBytes && r.Left() == qRest.size() - CountBytes
           && std::memcmp(r.Here(), qRest.constData() + CountBytes, size_t(r.Left())) == 0;
}

// Applies a saved record in a fixed order: blocks, planes, streamlines if they follow the planes,
// iso-surfaces, extreme points, then streamlines stored last. An empty state counts as success and
// changes nothing. False after the reading step can leave the view partly restored, since what was
// applied is not undone.
bool CBlockView::RestoreViewState(ISimulation* pSimulation, const QByteArray& qState, qint64 nViewId,
                                  double dVersion, const SBlockViewKinds& sKinds)
{
    if (qState.isEmpty())
        return true;
    // The whole record is read, every count checked against the bytes left,
    // before anything is applied.
    SViewStateRecord r;
    // Must be set before reading, because it tells where the streamline group stands; it has to be
    // the value the record was written with.
    r.bStreamlinesAfterPlanes = sKinds.bStreamlinesAfterPlanes;
    if (!r.Read(qState, pSimulation->GetId()))
        return false;
    for (int n = 0; n < r.qBlocks.size(); ++n) {
        // A cancelled open stops (and discards the simulation).
        if (!CLoadProgress::Step(pSimulation->GetId(), 0.6, 0.8, n, r.qBlocks.size()))
            return false;
        const SViewStateRecord::SBlock& b = r.qBlocks[n];
        // A block whose key is no longer found is passed over and does not fail the restore. One
        // that already shows the stored state is left alone, which spares it the work of applying
        // it.
        if (CItem* pItem = pSimulation->FindItem(pSimulation->FindItemIdByKey(b.qKey), -1))
            if (pItem->GetViewState(nViewId) != b.qViewState)
                sKinds.fnSetViewState(pItem, b.qViewState, nViewId, dVersion);
    }

    const SDerivedSelectableMasks& sMasks = sKinds.sDerived;
    // The filter for groups in which each stored entry is taken; only the iso-surfaces need a real
    // one.
    const auto fnAll = [](int) { return true; };
    if (!CDerivedSelectableState::ReadEntries(
            pSimulation, nViewId, sMasks, DerivedCoordinateSurface, r.qPlanes.size(), true, fnAll,
            [&](ISelectable* p, int n) {
                const SViewStateRecord::SPlane& s = r.qPlanes[n];
                auto* pSurface = dynamic_cast<CCoordinateSurfaceSelectable*>(p);
                if (CPlaneIntersector* pIntersector = pSurface ? pSurface->GetPlaneIntersector() : nullptr) {
                    // The normal is set first with the present value, then the value with the
                    // normal read back, so each call changes one part and keeps what the
                    // intersector made of the other.
                    pIntersector->SetPlane(s.dNormal, pIntersector->GetValue());
                    pIntersector->SetPlane(pIntersector->GetNormal(), s.dValue);
                    pIntersector->SetStoredRange(s.qRange);
                    // The value is read back and limited to the saved range: a saved value of 12
                    // with the range (0, 10) ends at 10. The drawable states are loaded only after
                    // the plane is final.
                    pIntersector->SetPlane(pIntersector->GetNormal(),
                                           ClampPlaneValue(pIntersector->GetValue(), s.qRange,
                                                           sKinds.bClampReversedRange));
                }
                p->LoadDrawableStates(s.qDrawableStates, dVersion);
            }))
        return false;
    if (sKinds.bStreamlinesAfterPlanes
        && !CDerivedSelectableState::ReadEntries(
            pSimulation, nViewId, sMasks, DerivedStreamline, r.qStreamlines.size(), true, fnAll,
            [&](ISelectable* p, int n) { p->LoadDrawableStates(r.qStreamlines[n], dVersion); }))
        return false;

    // An ISO surface whose subjects all went uses up no surface; one saved
    // without subjects (the user removed the last) is one as it was saved.
    QVector<QVector<qint64>> qIsoItems;
    // Resolves the keys before any surface is touched, as the filter below needs to know which
    // were found. Each surface adds a list, even an empty one, so index n means the same surface
    // in qIsoItems and in the record.
    for (const SViewStateRecord::SIsoSurface& s : r.qIsoSurfaces) {
        QVector<qint64> qIds;
        for (const QByteArray& qKey : s.qItemKeys) {
            const qint64 nId = pSimulation->FindItemIdByKey(qKey);
            // -1 is the answer for a key without an item: of the keys A and B with B gone, only
            // the id of A remains.
            if (nId != -1)
                qIds.append(nId);
        }
        qIsoItems.append(qIds);
    }
    // The filter runs on the stored index: no stored keys passes, keys A and B with A found
    // passes, keys A and B both gone is skipped. Subjects are set before the drawable states are
    // loaded.
    if (!CDerivedSelectableState::ReadEntries(
            pSimulation, nViewId, sMasks, DerivedIsoSurface, r.qIsoSurfaces.size(), true,
            [&](int n) { return r.qIsoSurfaces[n].qItemKeys.isEmpty() || !qIsoItems[n].isEmpty(); },
            [&](ISelectable* p, int n) {
                if (auto* pIso = dynamic_cast<CISOSurfaceSelectable*>(p))
                    pIso->UpdateSubjects(qIsoItems[n]);
                p->LoadDrawableStates(r.qIsoSurfaces[n].qDrawableStates, dVersion);
            }))
        return false;

    // The result is not used here, nor for the streamlines below, so neither group can turn the
    // restore into a failure.
    CDerivedSelectableState::ReadEntries(pSimulation, nViewId, sMasks, DerivedExtremePoint, r.qExtremePoints.size(),
                                         false, fnAll, [&](ISelectable* p, int n) {
                                             auto* pPoint = dynamic_cast<CExtremePointSelectable*>(p);
                                             if (!pPoint)
                                                 return;
                                             pPoint->LoadDrawableStates(r.qExtremePoints[n], dVersion);
                                             // Computed after the states are loaded, so that it
                                             // works with the restored settings, and before the
                                             // refresh, which shows the outcome.
                                             pPoint->ComputeAll();
                                             pPoint->RefreshDrawable();
                                         });
    // Needs the group to be in the record and the kind to take it. The last condition keeps
    // streamlines already applied after the planes from being applied a second time.
    if (r.bHasStreamlines && sKinds.bStreamlinesInRecord && !sKinds.bStreamlinesAfterPlanes)
        CDerivedSelectableState::ReadEntries(
            pSimulation, nViewId, sMasks, DerivedStreamline, r.qStreamlines.size(), false, fnAll,
            [&](ISelectable* p, int n) { p->LoadDrawableStates(r.qStreamlines[n], dVersion); });
    return true;
}

// ---------------------------------------------------------------- display object

QJsonObject CBlockView::BuildDisplayJson(const ISimulation* pSimulation, qint64 nViewId, const SBlockViewKinds& sKinds)
{
    // Blocks are written under their names, which ApplyDisplayJson uses to find them again; the
    // derived groups are added to the same object.
    QJsonObject qDisplay;
    QJsonArray qBlocks;
    for (const CItem* pItem : sKinds.fnBlocks()) {
        QJsonObject o;
        o.insert(QLatin1String("blockName"), pItem->GetText(0));
        o.insert(QLatin1String("disp"), pItem->WriteDisplayState(nViewId));
        qBlocks.append(o);
    }
    qDisplay.insert(QLatin1String("meshBlocks"), qBlocks);
    CDerivedSelectableState::WriteGroups(pSimulation, nViewId, sKinds.sDerived, qDisplay);
    return qDisplay;
}

// Applies a display object: the block entries first, then the derived groups. An entry that
// matches no item is skipped, and the result reports the derived groups only.
bool CBlockView::ApplyDisplayJson(ISimulation* pSimulation, const QJsonObject& qDisplay, qint64 nViewId,
                                  double dVersion, const SBlockViewKinds& sKinds)
{
    // The first item of each name, once (a display of many blocks names each).
    const QVector<CItem*> qItems = pSimulation->GetItems(-1);
    QHash<QString, CItem*> qByName;
    // The name table is built at the first entry that has a name, so a display that identifies its
    // blocks by key alone never pays for it.
    bool bNamed = false;
    for (const SDisplayBlockEntry& e : SDisplayBlockEntry::ReadGroup(qDisplay)) {
        CItem* pItem = nullptr;
        if (e.bHasName) {
            if (!bNamed) {
                bNamed = true;
                // Last first: the first item of a name is the one kept.
                for (int n = qItems.size() - 1; n >= 0; --n)
                    qByName.insert(qItems[n]->GetText(0), qItems[n]);
            }
            pItem = qByName.value(e.sName, nullptr);
        }
        // The key is tried when an entry has no name and also when its name matches nothing, as
        // after a block was renamed.
        if (!pItem && !e.qKey.isEmpty())
            pItem = pSimulation->FindItem(pSimulation->FindItemIdByKey(e.qKey), -1);
        if (!pItem)
            continue;
        // The object form wins when an entry has both. It is applied without a comparison, while
        // the byte form is applied only if it differs from what the item shows now.
        if (e.bDispObject)
            sKinds.fnReadDisplayState(pItem, e.qDisp, nViewId, dVersion);
        else if (e.bDispBytes && pItem->GetViewState(nViewId) != e.qDispBytes)
            sKinds.fnSetViewState(pItem, e.qDispBytes, nViewId, dVersion);
    }
    return CDerivedSelectableState::ReadGroups(pSimulation, nViewId, sKinds.sDerived, qDisplay, dVersion);
}
