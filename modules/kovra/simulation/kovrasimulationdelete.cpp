// The main window's delete, duplicate and select-adjacent commands on a view
// of a Kovra simulation: whole items after the user's consent (with the
// contents of formations and bodies when asked), else the selected boundary
// conditions, envelopes and other selectables; copies of items or of zone
// parts; and the block faces joined to the selected ones.
#include "modules/kovra/simulation/kovrasimulation.h"

#include "core/userprompt.h"
#include "core/waitcursor.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/zones/kovrabcselectable.h"
#include "modules/kovra/zones/kovraenvelopeselectable.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/phantoms/formation.h"
#include "modules/kovra/phantoms/integrator.h"
#include "modules/kovra/phantoms/phantom.h"
#include "modules/kovra/zones/zone.h"
#include "render/selectable/faceadjacency.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/blockview.h"
#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QPair>
#include <QSet>

#include <algorithm>

namespace {

// Kinds of the selectables these commands act on that have no class of
// their own here.
constexpr qint64 s_nCommandBody = 256;
constexpr qint64 s_nCommandVertex = 4096;

// Items go kind by kind: what refers to others first, the zones last.
constexpr qint64 s_aRemovalOrder[] = {CForcing::ForcingMask, CIntegrator::IntegratorMask, s_nCommandVertex,
                                      CFormation::FormationMask, s_nCommandBody, CPhantom::PhantomMask,
                                      CZone::ZoneMask};

QString KovraCommandText(const char* szText)
{
    return QCoreApplication::translate("CKovraSimulation", szText);
}

// A zone part picked in a view: the zone's id and the index of the
// condition or envelope.
using SKovraPart = QPair<qint64, qint64>;

// The (zone, envelope) pairs of the view's selected envelopes, each once.
QVector<SKovraPart> SelectedEnvelopeParts(const ISimulation* pSimulation, qint64 nViewId)
{
    QVector<SKovraPart> qParts;
    QSet<SKovraPart> qSeen;
    for (ISelectable* p : CSelectableManager::Instance()->GetSelectedSelectables(nViewId, pSimulation->GetId(),
                                                                               CZone::EnvelopeMask))
        if (const auto* pEnvelope = dynamic_cast<CKovraEnvelopeSelectable*>(p)) {
            const SKovraPart qPart(p->GetItemId(), pEnvelope->GetEnvelopeIndex());
            if (!qSeen.contains(qPart)) {
                qSeen.insert(qPart);
                qParts.append(qPart);
            }
        }
    return qParts;
}

// The (zone, condition) pairs of the view's selected conditions, each once;
// with bLinked a condition stands for the one of the same index on every
// zone of its zone's link group.
QVector<SKovraPart> SelectedConditionParts(const ISimulation* pSimulation, qint64 nViewId, bool bLinked)
{
    // Each part once, in the order first met (a search of the list for each
    // made a delete of many conditions take minutes).
    QVector<SKovraPart> qParts;
    QSet<SKovraPart> qSeen;
    for (ISelectable* p : CSelectableManager::Instance()->GetSelectedSelectables(nViewId, pSimulation->GetId(),
                                                                               CZone::BCMask)) {
        const auto* pCondition = dynamic_cast<CKovraBCSelectable*>(p);
        if (!pCondition)
            continue;
        QVector<qint64> qZoneIds{p->GetItemId()};
        if (bLinked) {
            qZoneIds.clear();
            for (const CItem* pItem : pSimulation->GetItemLinkGroupEx(p->GetItemId(), true))
                qZoneIds.append(pItem->GetId());
        }
        for (qint64 nZoneId : qZoneIds) {
            const SKovraPart qPart(nZoneId, pCondition->GetBCIndex());
            if (!qSeen.contains(qPart)) {
                qSeen.insert(qPart);
                qParts.append(qPart);
            }
        }
    }
    return qParts;
}

// The view's selected selectables of whole items.
QList<ISelectable*> SelectedItemSelectables(const CKovraSimulation* pSimulation, qint64 nViewId)
{
    return CSelectableManager::Instance()->FilterByMask(
        pSimulation->GetSelectedItemSelectables(nViewId),
        CZone::ZoneMask | s_nCommandBody | CFormation::FormationMask | CPhantom::PhantomMask | CForcing::ForcingMask |
            CIntegrator::IntegratorMask | s_nCommandVertex);
}

CZone* KovraCommandZone(const ISimulation* pSimulation, qint64 nId)
{
    return dynamic_cast<CZone*>(pSimulation->FindItem(nId, -1));
}

} // namespace

// ---------------------------------------------------------------------------
// Delete

void CKovraSimulation::DeleteSelectedItems(qint64 nViewId)
{
    if (nViewId == -1) {
        QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId);
        std::sort(qViews.begin(), qViews.end());
        for (qint64 nView : qViews)
            if (nView != -1)
                DeleteSelectedItems(nView);
        return;
    }
    CSelectableManager* pManager = CSelectableManager::Instance();
    const QList<ISelectable*> qSelected = SelectedItemSelectables(this, nViewId);
    if (qSelected.isEmpty()) {
        CWaitCursor qCursor;
        // The rows of the conditions and envelopes leave the item panels in
        // bulk: one by one, each shifted the rows after it, and a delete of
        // many conditions took minutes.
        const CItemPanel::CDeferScope qDeferRows(m_nId);
        CWidgetManager* pWidgets = CWidgetManager::Instance();
        pWidgets->SuspendViewerUpdates(nViewId, true);
        DeleteSelectedBCs(nViewId);
        DeleteSelectedEnvelopes(nViewId);
        CBlockView::RemoveSelectedSelectables(this, nViewId);
        pWidgets->SuspendViewerUpdates(nViewId, false);
        pWidgets->RedrawViewers(nViewId, false, true);
        return;
    }
    // The collection is kept by selectable id, taken before the first
    // question: the questions and the cursor run event loops, and a
    // selectable that went meanwhile is skipped.
    QVector<qint64> qCollected = pManager->GetIdList(qSelected);
    if (!UserPrompt()->Question(
            KovraCommandText("Delete Items"),
            KovraCommandText("Would you like to delete the selected items from the simulation? [%1 items selected]")
                .arg(qSelected.size())))
        return;
    CWaitCursor qCursor;

    QSet<qint64> qCollectedSet(qCollected.begin(), qCollected.end());
    auto Collected = [&](int n) { return pManager->GetSelectable(nViewId, m_nId, qCollected.at(n)); };
    auto AnyOfKind = [&](qint64 nKind) {
        for (int n = 0; n < qCollected.size(); ++n)
            if (const ISelectable* p = Collected(n))
                if (p->GetMask() == nKind)
                    return true;
        return false;
    };
    // Appends the children of the collected selectables of a kind, among
    // the first nCount, that are not collected yet.
    auto TakeChildren = [&](qint64 nKind, int nCount) {
        for (int n = 0; n < nCount; ++n) {
            const ISelectable* p = Collected(n);
            if (!p || p->GetMask() != nKind)
                continue;
            for (const ISelectable* pChild : p->GetChildren())
                if (pChild && !qCollectedSet.contains(pChild->GetId())) {
                    qCollected.append(pChild->GetId());
                    qCollectedSet.insert(pChild->GetId());
                }
        }
    };
    if (AnyOfKind(CFormation::FormationMask)) {
        const int nCount = qCollected.size();
        if (UserPrompt()->Question(KovraCommandText("Delete Items"),
                                   KovraCommandText("Would you like to also delete the bodies and phantoms inside "
                                                    "the formations?")))
            TakeChildren(CFormation::FormationMask, nCount);
    }
    if (AnyOfKind(s_nCommandBody)) {
        const int nCount = qCollected.size();
        if (UserPrompt()->Question(KovraCommandText("Delete Items"),
                                   KovraCommandText("Would you like to also delete the zones inside the bodies?")))
            TakeChildren(s_nCommandBody, nCount);
    }

    QVector<QPair<qint64, qint64>> qItems; // (item id, kind)
    for (int n = 0; n < qCollected.size(); ++n)
        if (const ISelectable* p = Collected(n))
            qItems.append(qMakePair(p->GetItemId(), p->GetMask()));
    // The items of a kind go together: one by one, each walked all the
    // items left, and a delete of many zones took minutes.
    for (qint64 nKind : s_aRemovalOrder) {
        QVector<qint64> qIds;
        for (const QPair<qint64, qint64>& qItem : qItems)
            if (qItem.second == nKind)
                qIds.append(qItem.first);
        RemoveItemKeys(ItemKeysOfIds(qIds));
    }
    UpdateViews();
}

void CKovraSimulation::DeleteSelectedBCs(qint64 nViewId)
{
    for (const SKovraPart& qPart : SelectedConditionParts(this, nViewId, true))
        if (CZone* pZone = KovraCommandZone(this, qPart.first))
            pZone->DeleteBC(qPart.second);
}

void CKovraSimulation::DeleteSelectedEnvelopes(qint64 nViewId)
{
    for (const SKovraPart& qPart : SelectedEnvelopeParts(this, nViewId))
        if (CZone* pZone = KovraCommandZone(this, qPart.first))
            pZone->DeleteEnvelope(qPart.second);
}

// ---------------------------------------------------------------------------
// Duplicate

void CKovraSimulation::DuplicateSelectedItems(qint64 nViewId)
{
    const QVector<qint64> qIds = GetSelectedTopLevelItemIds(SelectedItemSelectables(this, nViewId));
    if (!qIds.isEmpty()) {
        for (qint64 nId : qIds)
            DuplicateItem(nId, false);
        return;
    }
    DuplicateSelectedSurfaces(nViewId);
    DuplicateSelectedBCs(nViewId);
    DuplicateSelectedEnvelopes(nViewId);
    DuplicateSelectedCoordinateSurfaces(nViewId);
}

void CKovraSimulation::DuplicateSelectedBCs(qint64 nViewId)
{
    const QVector<SKovraPart> qParts = SelectedConditionParts(this, nViewId, false);
    if (qParts.isEmpty())
        return;
    for (const SKovraPart& qPart : qParts)
        if (CZone* pZone = KovraCommandZone(this, qPart.first))
            pZone->DuplicateBC(qPart.second);
    UpdateViews();
}

void CKovraSimulation::DuplicateSelectedEnvelopes(qint64 nViewId)
{
    const QVector<SKovraPart> qParts = SelectedEnvelopeParts(this, nViewId);
    if (qParts.isEmpty())
        return;
    for (const SKovraPart& qPart : qParts)
        if (CZone* pZone = KovraCommandZone(this, qPart.first))
            pZone->DuplicateEnvelope(qPart.second);
    UpdateViews();
}

// ---------------------------------------------------------------------------
// Select adjacent

void CKovraSimulation::SelectAdjacentFaces(qint64 nViewId)
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    const QList<ISelectable*> qSelected =
        pManager->FilterByMask(pManager->GetSelectedSelectables(nViewId, m_nId, CZone::FaceMask), CZone::FaceMask);
    if (qSelected.isEmpty())
        return;
    const QList<ISelectable*> qFaces = pManager->GetSelectablesByMask(nViewId, m_nId, CZone::FaceMask, false);
    pManager->SetSelection(nViewId, m_nId, GrowAdjacentFaces(qSelected, qFaces));
}
