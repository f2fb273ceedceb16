// How zones become the zone dock's chosen zones (double-clicks, the active
// simulation, deleted items), closing the dock, items dropped on its lists
// and the context menu of the excluded-bodies table.
#include "core/item.h"
#include "core/userprompt.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "mainwindow/treewidget.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zonedatadock.h"
#include "render/selectable/selectable.h"
#include "ui_zonedatadock.h"

#include <QAction>
#include <QCursor>

// ---------------------------------------------------------------------------
// Picks, deleted items, closing

void CZoneDataDock::SlotSelectableDoubleClicked(ISelectable* pSelectable)
{
    if (pSelectable && pSelectable->GetMask() == CKovraModule::Zones)
        SlotSelectableDoubleClicked(QVector<ISelectable*>{pSelectable});
}

void CZoneDataDock::SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables)
{
    CItemDataDock::SlotSelectableDoubleClicked(qSelectables);
    // Focus only for a pick the frame took: these zones are now shown.
    QVector<qint64> qIds;
    for (const ISelectable* pSelectable : qSelectables)
        qIds << (pSelectable ? pSelectable->GetItemId() : -1);
    if (!qSelectables.isEmpty() && qSelectables.first() && !isHidden() &&
        qSelectables.first()->GetSimulationId() == GetSimulationId() && qIds == GetItemIds())
        m_pUi->m_pNameE->setFocus(Qt::OtherFocusReason);
}

void CZoneDataDock::OnSelectableDeleted(ISelectable* pSelectable)
{
    if (pSelectable->GetSimulationId() != GetSimulationId())
        return;
    const qint64 nItemId = pSelectable->GetItemId();
    if (m_cutByBodiesIds.contains(nItemId))
        RefreshCutByBodiesTable();
    if (m_priorityIds.contains(nItemId))
        RefreshInterpolationPriorityTable();
    if (m_surfaceCutIds.contains(nItemId))
        RefreshSurfaceCutTree();
}

void CZoneDataDock::CloseDock()
{
    m_cutByBodiesItems.clear();
    m_cutByBodiesIds.clear();
    CItemDataDock::CloseDock();
}

// ---------------------------------------------------------------------------
// Drops and the context menu

void CZoneDataDock::DropMimeData(qint64 nKind, const QMimeData* pMime)
{
    // One defensive reader for every payload: the item panel's (-1) or a
    // dock list's (0); anything cut short or uneven is refused whole.
    SItemPanelDrag sDrag;
    if (!ReadItemListDrag(pMime, sDrag))
        return;
    if (sDrag.m_nTag != ItemPanelDragSource && !(sDrag.m_nTag == DockListDragSource && nKind == SurfaceCutKind))
        return;
    if (sDrag.m_nSimulationId != GetSimulationId() || sDrag.m_qItemIds.isEmpty())
        return;
    CKovraSimulation* pSimulation = FindKovraSimulation();
    if (!pSimulation)
        return;

    auto fnWholeItem = [](qint64 nMask) {
        return nMask == CKovraModule::Zones || nMask == CKovraModule::Bodies || nMask == CKovraModule::Formations;
    };
    // The dropped items of accepted masks that the simulation has.
    auto fnAccepted = [&](const std::function<bool(qint64)>& fnMask) {
        QVector<qint64> qIds;
        for (int i = 0; i < sDrag.m_qItemIds.size(); ++i)
            if (fnMask(sDrag.m_qMasks.at(i)) && pSimulation->FindItem(sDrag.m_qItemIds.at(i), -1))
                qIds << sDrag.m_qItemIds.at(i);
        return qIds;
    };

    switch (nKind) {
    case CutByBodiesKind: {
        const QVector<qint64> qIds = fnAccepted([](qint64 nMask) { return nMask == CKovraModule::Bodies; });
        EditSimulation([&](CKovraSimulation&) {
            for (qint64 nId : qIds)
                SetExclusiveBody(nId, 2);
        });
        RefreshCutByBodiesTable();
        break;
    }
    case PriorityKind: {
        const QVector<qint64> qIds = fnAccepted(fnWholeItem);
        EditSimulation([&](CKovraSimulation&) {
            for (qint64 nId : qIds)
                SetInterpolationPriority(nId, 1);
        });
        RefreshInterpolationPriorityTable();
        break;
    }
    case SurfaceCutKind: {
        // The group under the drop position: a group row, or the group of
        // an item row. The target is only compared until it is known to be
        // one of the tree's current rows.
        QTreeWidgetItem* pTarget = m_pUi->m_pSurfaceCutTree->m_pLastDropTarget;
        int nGroup = m_surfaceCutGroups.indexOf(pTarget);
        if (nGroup < 0 && m_surfaceCutItems.contains(pTarget))
            nGroup = m_surfaceCutGroups.indexOf(pTarget->parent());
        if (nGroup < 0)
            return;
        const QVector<qint64> qIds = fnAccepted(fnWholeItem);
        EditSimulation([&](CKovraSimulation&) {
            for (qint64 nId : qIds)
                SetSurfaceCut(nId, nGroup);
        });
        RefreshSurfaceCutTree();
        break;
    }
    default:
        break;
    }
}

void CZoneDataDock::SlotMouseRelease(Qt::MouseButton eButton, qlonglong)
{
    if (eButton != Qt::RightButton || GetItemIds().size() != 1)
        return;
    QAction* pSelect = m_pUi->actionSelect_Items;
    QAction* pModify = m_pUi->actionModify_Exclusive_Items;
    pSelect->setEnabled(!m_pUi->m_pCutByBodiesTable->selectedItems().isEmpty());
    UserPrompt()->RunActionMenu({pSelect, pModify}, QCursor::pos());
}
