/*
 * Turns item ids into table rows and selected rows back into ids. The filler writes two parallel
 * lists, cells and ids, and the reverse lookup needs that same pair unchanged. A separate helper
 * picks the view to work in.
 */
#include "docks/itemtablerows.h"

#include "core/item.h"
#include "mainwindow/tablewidget.h"
#include "simulation/moduleinterface.h"
#include "mainwindow/widgetmanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

void FillItemTableRows(CTableWidget* pTable, ISimulation* pSimulation, const QVector<qint64>& qIds,
                       QList<QTableWidgetItem*>& qCells, QVector<qint64>& qShownIds)
{
    // The table deletes its old cells when they are replaced, so the caller's earlier pointers
    // must go first.
    qCells.clear();
    qShownIds.clear();
    if (!pSimulation) {
        pTable->setRowCount(0);
        return;
    }
    // With sorting on, setItem could move the new row at once and the next one would land in the
    // wrong place.
    pTable->setSortingEnabled(false);
    pTable->setRowCount(qIds.size());
    IModuleInterface* pModule =
        CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId());
    for (qint64 nId : qIds) {
        const CItem* pItem = pSimulation->FindItem(nId, -1);
        if (!pItem)
            continue;
        auto* pCell = new QTableWidgetItem(pItem->GetDisplayText());
        if (pModule)
            pCell->setIcon(pModule->GetItemTypeIcon(pItem->GetSelectableMask()));
        pCell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        // The row is the count of cells made so far, so ids 4, 7, 9 with 7 gone fill rows 0 and 1.
        pTable->setItem(qCells.size(), 0, pCell);
        qShownIds.append(nId);
        qCells.append(pCell);
    }
    pTable->setSortingEnabled(true);
    pTable->setRowCount(qCells.size());
}

QVector<qint64> ItemIdsOfRows(const QList<QTableWidgetItem*>& qRows, const QList<QTableWidgetItem*>& qCells,
                              const QVector<qint64>& qShownIds)
{
    QVector<qint64> qIds;
    for (QTableWidgetItem* pCell : qRows) {
        // Cells are matched by pointer, since sorting changes row numbers but not the cells.
        const int nIndex = qCells.indexOf(pCell);
        if (nIndex >= 0 && !qIds.contains(qShownIds.at(nIndex)))
            qIds.append(qShownIds.at(nIndex));
    }
    return qIds;
}

qint64 ActiveViewOfSimulation(qint64 nSimulationId)
{
    // An active view wins even when it shows another simulation.
    const qint64 nActive = CWidgetManager::Instance()->GetActiveViewerId();
    if (nActive != -1 || nSimulationId == -1)
        return nActive;
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(nSimulationId))
        if (nView != -1)
            return nView;
    return -1;
}
