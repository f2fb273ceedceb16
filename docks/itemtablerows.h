#pragma once
// Rows of a dock's one-column table of items: one row per listed item that
// still exists, with the item's display text and its module's type icon,
// and the lookups from the rows back to the item ids.

#include <QList>
#include <QVector>

class CTableWidget;
class ISimulation;
class QTableWidgetItem;

// Rebuilds the table from the ids (items that are gone are left out);
// qCells and qShownIds receive the rows made and their item ids, in order.
// Without a simulation the table gets no rows.
void FillItemTableRows(CTableWidget* pTable, ISimulation* pSimulation, const QVector<qint64>& qIds,
                       QList<QTableWidgetItem*>& qCells, QVector<qint64>& qShownIds);
// The view the main window reports as active; without one (batch work, no
// window yet) the first view that shows the simulation.
qint64 ActiveViewOfSimulation(qint64 nSimulationId);
// The item ids of the given rows (each once, rows not in qCells skipped).
QVector<qint64> ItemIdsOfRows(const QList<QTableWidgetItem*>& qRows, const QList<QTableWidgetItem*>& qCells,
                              const QVector<qint64>& qShownIds);
