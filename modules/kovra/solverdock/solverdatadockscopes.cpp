// What the Output and Log pages of the solver-settings dock share: their
// tables of named list entries (outputs, log files), items dragged out of
// the item panel and dropped on the output-scope or the log-parameter table,
// the scope cells of both tables, the rows of selected table items and the
// chooser of help-text entries.
#include "core/inputtext.h"
#include "core/item.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/listdialog.h"
#include "mainwindow/tablewidget.h"
#include "mainwindow/itempaneldrag.h"
#include "modules/kovra/zones/kovraenvelopeselectable.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/moduleinterface.h"

#include <QAbstractItemView>
#include <QIcon>
#include <QTableWidgetItem>

#include <algorithm>
#include <functional>

// Sorts each dragged entry into either a whole-item scope or an index range on an item, then hands
// the result to the table it was dropped on: 8 is the log-parameter table, 6 the output-scope
// table. An entry that fits neither kind is skipped on its own, and the rest of the drop still
// counts.
void CSolverDataDock::DropMimeData(qint64 nTableId, const QMimeData* pMime)
{
    if (nTableId != 6 && nTableId != 8)
        return;
    // The reader refuses anything but one whole payload of the item panel:
    // another source tag, lists cut short or of different lengths.
    SItemPanelDrag sDrag;
    // The simulation must match because the item ids are looked up in this dock's simulation
    // below; the same number could name a different item in another one.
    if (!ReadItemPanelDrag(pMime, sDrag) || sDrag.m_nSimulationId != m_nSimulationId)
        return;
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation || sDrag.m_qItemIds.isEmpty())
        return;

    // The three range lists run in parallel: entry k of each describes the same range. They are
    // appended to together, after the last check that can skip an entry, so their lengths stay
    // equal.
    QVector<qint64> qItemIds;
    QVector<qint64> qRangeItemIds;
    QVector<IVector3D> qLowerCorners;
    QVector<IVector3D> qUpperCorners;
    for (int i = 0; i < sDrag.m_qItemIds.size(); ++i) {
        const qint64 nItemId = sDrag.m_qItemIds.at(i);
        const qint64 nMask = sDrag.m_qMasks.at(i);
        // Ids that name no item of the simulation are not scopes.
        if (!pSimulation->FindItem(nItemId, -1))
            continue;
        // The mask is compared as a whole value, not bit by bit, so an entry counts as a whole
        // item only when its mask is exactly one of these three kinds.
        const bool bWholeItem = nMask == CKovraModule::Zones || nMask == CKovraModule::Bodies ||
                                nMask == CKovraModule::Formations;
        // Log parameters take whole items and integrators but no index ranges. The unconditional
        // continue keeps surfaces, boundary conditions and envelopes away from the range code
        // below.
        if (nTableId == 8) {
            if (bWholeItem || nMask == CKovraModule::Integrators)
                qItemIds << nItemId;
            continue;
        }
        if (bWholeItem) {
            qItemIds << nItemId;
            continue;
        }
        if (nMask != CKovraModule::Surfaces && nMask != CKovraModule::BoundaryConditions &&
            nMask != CKovraModule::Envelopes)
            continue;
        // The item id alone does not say which part of the item was dragged, so the selectable is
        // looked up for its corners. A null pointer or a selectable of another class fails the
        // casts below, and the entry is skipped.
        ISelectable* pSelectable =
            CSelectableManager::Instance()->GetSelectable(sDrag.m_nViewId, sDrag.m_nSimulationId,
                                                          sDrag.m_qSelectableIds.at(i));
        IVector3D nLower;
        IVector3D nUpper;
        if (nMask == CKovraModule::Envelopes) {
            const auto* pEnvelope = dynamic_cast<const CKovraEnvelopeSelectable*>(pSelectable);
            if (!pEnvelope)
                continue;
            nLower = pEnvelope->GetIJKMin();
            nUpper = pEnvelope->GetIJKMax();
        } else {
            const auto* pSurface = dynamic_cast<const CSurfaceSelectable*>(pSelectable);
            if (!pSurface)
                continue;
            // The surface's own index in its constant direction, in both corners.
            const int nDirection = pSurface->GetDirection();
            // Makes the range flat in the constant direction. With direction 2, position index 17
            // and a range of 33 by 25 points starting at 1, the corners become (1, 1, 17) and (33,
            // 25, 17), whatever the range held in that direction.
            const qint64 nIndex = pSurface->GetPositionIJK()[nDirection];
            nLower = pSurface->GetRangeMinIJK();
            nUpper = pSurface->GetRangeMaxIJK();
            nLower[nDirection] = nIndex;
            nUpper[nDirection] = nIndex;
        }
        qRangeItemIds << nItemId;
        qLowerCorners << nLower;
        qUpperCorners << nUpper;
    }
    // Reached even when every entry was skipped, so the receiving method can be handed empty
    // lists.
    if (nTableId == 8)
        AddLogParameters(qItemIds);
    else
        AddOutputScopes(qItemIds, qRangeItemIds, qLowerCorners, qUpperCorners);
}

// Reduces table items to their distinct rows in ascending order; several selected cells of one row
// count once. Items in rows 4, 1 and 4 give {1, 4}. Null items, and items in no table, whose row()
// is -1, are left out.
QVector<int> CSolverDataDock::TableRows(const QList<QTableWidgetItem*>& qItems)
{
    QVector<int> qRows;
    for (const QTableWidgetItem* pItem : qItems) {
        const int nRow = pItem ? pItem->row() : -1;
        if (nRow >= 0 && !qRows.contains(nRow))
            qRows << nRow;
    }
    std::sort(qRows.begin(), qRows.end());
    return qRows;
}

// Translates table rows to positions in the underlying list, where qShown holds the position that
// each row displays. The result is descending, so a caller can remove entries one after another
// without shifting those still to come. With qShown {0, 2, 5}, rows {0, 2, 7} give {5, 0}; row 7
// does not exist and is dropped.
QVector<int> CSolverDataDock::PositionsOfRows(const QVector<int>& qShown, const QVector<int>& qRows)
{
    QVector<int> qPositions;
    for (int nRow : qRows)
        if (nRow >= 0 && nRow < qShown.size() && !qPositions.contains(qShown.at(nRow)))
            qPositions << qShown.at(nRow);
    std::sort(qPositions.begin(), qPositions.end(), std::greater<int>());
    return qPositions;
}

// The cell belongs to no table yet: the caller owns it until it is put into one.
QTableWidgetItem* CSolverDataDock::NewGlobalScopeCell(const QString& sText)
{
    auto* pCell = new QTableWidgetItem(QIcon(QStringLiteral(":/Icons/global.png")), sText);
    CPreferences::Instance().ApplyFontIncToTableItem(pCell, false);
    return pCell;
}

// Falls back to the global cell for the id -1 and also for an id that names no item of the
// simulation. A cell with the global text therefore does not prove that the stored id is -1.
QTableWidgetItem* CSolverDataDock::NewScopeCell(const ISimulation& qSimulation, const IModuleInterface& qModule,
                                                qint64 nScopeId, const QString& sGlobal)
{
    const CItem* pItem = nScopeId == -1 ? nullptr : qSimulation.FindItem(nScopeId, -1);
    if (!pItem)
        return NewGlobalScopeCell(sGlobal);
    auto* pCell = new QTableWidgetItem(qModule.GetItemTypeIcon(pItem->GetSelectableMask()), pItem->GetDisplayText());
    CPreferences::Instance().ApplyFontIncToTableItem(pCell, false);
    return pCell;
}

bool CSolverDataDock::ChooseHelpEntries(const QString& sIcon, const QString& sTitle, const QStringList& qNames,
                                        const QStringList& qDescriptions, QVector<int>& qRows)
{
    // Cleared before the dialog opens, so a cancelled choice leaves the list empty and not with
    // the caller's earlier rows.
    qRows.clear();
    CListDialog qDialog(this);
    qDialog.setWindowIcon(QIcon(sIcon));
    qDialog.setWindowTitle(sTitle);
    qDialog.SetColumnCount(2);
    qDialog.SetHeaderLabels({tr("Parameter"), tr("Description")});
    qDialog.SetColumnTexts(qNames, 0, false);
    // One description per name, so that the rows stay those of the names.
    QStringList qRowDescriptions = qDescriptions.mid(0, qNames.size());
    while (qRowDescriptions.size() < qNames.size())
        qRowDescriptions << QString();
    qDialog.SetColumnTexts(qRowDescriptions, 1, false);
    qDialog.SetFilterVisible(true, Qt::CaseInsensitive);
    qDialog.SetSelectionMode(QAbstractItemView::ExtendedSelection);
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return false;
    // The bounds are checked on the 64-bit row before it is narrowed to int. Accepting with
    // nothing selected still returns true, with qRows empty.
    for (qint64 nRow : qDialog.m_qSelectedRowList)
        if (nRow >= 0 && nRow < qNames.size() && !qRows.contains(int(nRow)))
            qRows << int(nRow);
    return true;
}

// ---------------------------------------------------------------------------
// The name tables of outputs and log files

int CSolverDataDock::CurrentListRow(const CTableWidget* pTable, const QString& sGroup) const
{
    const CKovraSimulation* pSimulation = FindSimulation();
    const int nRow = pTable->currentRow();
    // The row must also exist in the stored list, because callers use it as an index there. No
    // simulation, no current cell (-1 in Qt) and a row past the stored entries all give -1.
    return pSimulation && nRow >= 0 && nRow < pSimulation->GetSolver().GetPackKeyIds(sGroup).size() ? nRow : -1;
}

// Rebuilds the table from the stored entries, one row per id in the order of GetPackKeyIds, which
// is what lets other methods turn a row back into an id. Without a simulation the rows stay as
// they are and fnShowCurrent is not called.
void CSolverDataDock::RefreshNameTable(CTableWidget* pTable, const QString& sGroup, const QString& sDefaultName,
                                       void (CSolverDataDock::*fnShowCurrent)())
{
    // The earlier state is kept because this can run inside a refresh that has already raised the
    // guard; it must be raised again on return.
    const bool bWasRefreshing = m_bRefreshing;
    m_bRefreshing = true;
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation) {
        m_bRefreshing = bWasRefreshing;
        return;
    }
    const CSolver& qSolver = pSimulation->GetSolver();
    const QVector<qint64> qIds = qSolver.GetPackKeyIds(sGroup);
    pTable->setRowCount(qIds.size());
    for (int i = 0; i < qIds.size(); ++i) {
        auto* pItem = new QTableWidgetItem(qSolver.GetString(QString("%1.%2.Name").arg(sGroup).arg(qIds.at(i)), sDefaultName));
        CPreferences::Instance().ApplyFontIncToTableItem(pItem, false);
        // The table takes ownership of the new item and deletes the one that stood in this cell,
        // so earlier rows need no clearing.
        pTable->setItem(i, 0, pItem);
    }
    if (!qIds.isEmpty())
        pTable->setCurrentCell(0, 0);
    // Lowered even when the caller had raised it, so that fnShowCurrent and the handlers it sets
    // off run unguarded for the row that is now current.
    m_bRefreshing = false;
    (this->*fnShowCurrent)();
    m_bRefreshing = bWasRefreshing;
}

void CSolverDataDock::RenameListEntry(QTableWidgetItem* pItem, const QString& sGroup, const QString& sDefaultName)
{
    const CKovraSimulation* pSimulation = FindSimulation();
    // Filling the table changes items too; without the guard check, a refresh could be taken for a
    // rename by the user.
    if (m_bRefreshing || !pSimulation || !pItem)
        return;
    const CSolver& qSolver = pSimulation->GetSolver();
    const QVector<qint64> qIds = qSolver.GetPackKeyIds(sGroup);
    const int nRow = pItem->row();
    if (nRow < 0 || nRow >= qIds.size())
        return;
    // The key is built from the entry's id, not its row: if row 0 holds id 7, the key ends in
    // ".7.Name".
    const QString sKey = QString("%1.%2.Name").arg(sGroup).arg(qIds.at(nRow));
    const QString sOld = qSolver.GetString(sKey, sDefaultName);
    const QString sNew = pItem->text();
    // The name stands on a line of the solver's input file: an empty name,
    // or one that would break that line, is refused and the old one shown.
    if (sNew.isEmpty() || HasLineBreak(sNew)) {
        // setText makes the table emit itemChanged again; the guard stops that from being handled
        // as another rename. It is known to be false here, so it can simply be lowered afterwards.
        m_bRefreshing = true;
        pItem->setText(sOld);
        m_bRefreshing = false;
        return;
    }
    if (sNew != sOld)
        EditSolver([&](CSolver& q) { q.SetString(sKey, sNew, QString()); });
}

// fnAdd adds the entry inside the edit and returns the row of the new one, or a negative number
// for none. If the edit fails, neither the table nor its current row is touched.
void CSolverDataDock::AddListEntry(CTableWidget* pTable, const std::function<int(CSolver&)>& fnAdd,
                                   void (CSolverDataDock::*fnRefresh)())
{
    int nNew = -1;
    if (!EditSolver([&](CSolver& q) { nNew = fnAdd(q); }))
        return;
    (this->*fnRefresh)();
    // Selected after the refresh, because the row does not exist in the table before it and a
    // refresh may make another row current.
    if (nNew >= 0)
        pTable->setCurrentCell(nNew, 0);
}

void CSolverDataDock::RemoveListEntries(CSolver& qSolver, const QString& sGroup, const QVector<int>& qRows)
{
    // By ids read first: the rows stay those the user saw. The others keep
    // their ids.
    const QVector<qint64> qIds = qSolver.GetPackKeyIds(sGroup);
    // With ids {3, 5, 8}, rows {0, 2} remove 3 and 8 in whatever order they come; looking up the
    // ids afresh after the first removal would shift row 2 past the end.
    for (int nRow : qRows)
        if (nRow >= 0 && nRow < qIds.size())
            qSolver.RemovePack(QString("%1.%2").arg(sGroup).arg(qIds.at(nRow)));
}
