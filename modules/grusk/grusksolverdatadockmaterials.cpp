// The "Materials" page of the Grusk solver dock: the material count, the
// blocks each material takes, the decomposition-kinetics components, the
// property tables, permeabilities and porosity of the current material, and
// the heat-transfer properties of a heat-transfer case.

#include "modules/grusk/grusksolverdatadock.h"

#include "core/item.h"
#include "core/numbertext.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "modules/grusk/grusksimulation.h"
#include "ui_grusksolverdatadock.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Moves material settings between the widgets and the solver's keyed store, where each material or
// component is found by position in the interface but saved under its id. Refresh methods raise
// m_bRefreshing while they fill widgets, and the slots that tables and combo boxes fire test that
// flag, so a refill is not taken for an edit. Edits build a key from the current material's id and
// store through the inherited helpers, or call the solver directly between startAction and
// endAction. Adding or removing rows is followed by a refresh, since rows must keep matching
// solver indices.
QTableWidgetItem* NewGruskMaterialItem(const QString& sText)
{
    auto* pItem = new QTableWidgetItem(sText);
    CPreferences::Instance().ApplyFontIncToTableItem(pItem, false);
    return pItem;
}

} // namespace

// Gives the block table and the assignment dialog the same label for a block. An id that finds no
// item still gets a readable one: 12 becomes "Block 12".
QString CGruskSolverDataDock::BlockName(qint64 nBlockId) const
{
    const CGruskSimulation* pSimulation = FindSimulation();
    const CItem* pItem = pSimulation ? pSimulation->FindItem(nBlockId, -1) : nullptr;
    return pItem ? pItem->GetDisplayText() : QString("Block %1").arg(nBlockId);
}

// Turns the current index into a key built on the material's id, so values stay with their
// material when indices shift. If index 1 has id 4, "PermV" gives "Material.4.PermV". An empty
// result means there is no simulation or no such material, and callers that build longer keys or
// store text test for it.
QString CGruskSolverDataDock::MaterialKey(const char* szName) const
{
    const CGruskSimulation* pSimulation = FindSimulation();
    const qint64 nId = pSimulation ? pSimulation->GetSolver().GetMaterialId(int(m_nCurrentMaterialIndex)) : -1;
    return nId < 0 ? QString() : QString("Material.%1.%2").arg(nId).arg(szName);
}

// ---------------------------------------------------------------------------
// Count and current material.

void CGruskSolverDataDock::on_m_pMaterialCountE_editingFinished()
{
    if (m_bRefreshing)
        return;
    CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    bool bOk = false;
    qint64 nCount = m_pUi->m_pMaterialCountE->text().trimmed().toLongLong(&bOk);
    // Unreadable text counts as 0, which the clamp below raises to 1. With a limit of 3, "abc" and
    // "-2" both give 1 and "7" gives 3.
    if (!bOk)
        nCount = 0;
    nCount = qMin(qMax<qint64>(nCount, 1), m_nMaterialCountLimit);
    // The clamped number is written back before the comparison, so the field shows the real count
    // even when nothing has to change.
    m_pUi->m_pMaterialCountE->setText(QString::number(nCount));
    CGruskSolver& qSolver = pSimulation->GetSolver();
    // Leaving here keeps an unchanged count from opening an action that would hold no edit.
    if (nCount == qSolver.GetMaterialCount())
        return;
    pSimulation->startAction();
    // Both loops ask the solver for its count on every pass, and at most one of them runs. The
    // default name counts from 1 by position while the key uses the id, so the material at index 1
    // is named "Material 2" whatever its id.
    while (qSolver.GetMaterialCount() < nCount) {
        const int nIndex = qSolver.AddMaterial();
        qSolver.SetString(QString("Material.%1.Name").arg(qSolver.GetMaterialId(nIndex)),
                          QString("Material %1").arg(nIndex + 1), QString());
    }
    // Materials go from the end, so the ones that remain keep their indices and their rows. The
    // last id is looked up again for each removal.
    while (qSolver.GetMaterialCount() > nCount)
        qSolver.RemovePack(QString("Material.%1").arg(qSolver.GetMaterialId(qSolver.GetMaterialCount() - 1)));
    pSimulation->endAction(false);
    FillMaterialList(qSolver);
    refreshMaterialBlocksTable();
    refreshCurrentMaterialData();
}

void CGruskSolverDataDock::on_m_pCurrentMaterialCB_currentIndexChanged(int nIndex)
{
    // A combo box reports -1 when it has no current entry, and that must not become the material
    // index.
    if (m_bRefreshing || nIndex < 0)
        return;
    // The index is set before the refresh because the refresh and MaterialKey both read it.
    m_nCurrentMaterialIndex = nIndex;
    refreshCurrentMaterialData();
}

// ---------------------------------------------------------------------------
// Blocks of the materials.

void CGruskSolverDataDock::refreshMaterialBlocksTable()
{
    CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    // Setting items makes the table emit cellChanged, which would store each name again. The
    // rollback restores the earlier value instead of false, so a refresh called inside another one
    // leaves the outer guard up.
    const QScopedValueRollback<bool> qRefreshing(m_bRefreshing, true);
    const CGruskSolver& qSolver = pSimulation->GetSolver();
    QTableWidget* pTable = m_pUi->m_pMaterialBlocksTable;
    const int nCount = qSolver.GetMaterialCount();
    pTable->setRowCount(nCount);
    for (int i = 0; i < nCount; ++i) {
        QStringList qNames;
        for (qint64 nBlock : qSolver.GetMaterialBlockList(i))
            qNames << BlockName(nBlock);
        pTable->setItem(i, 0, NewGruskMaterialItem(qSolver.GetMaterialName(i)));
        QTableWidgetItem* pBlocks = NewGruskMaterialItem(qNames.join(", "));
        // The blocks cell is read-only so that a double click opens the assignment dialog instead
        // of a text editor.
        pBlocks->setFlags(pBlocks->flags() & ~Qt::ItemIsEditable);
        pTable->setItem(i, 1, pBlocks);
    }
    FitTableHeightToRows(pTable, 0);
}

void CGruskSolverDataDock::on_m_pMaterialBlocksTable_cellChanged(int nRow, int nColumn)
{
    // Only names in column 0 are edited in place; the block lists are stored by the dialog.
    if (m_bRefreshing || nColumn != 0)
        return;
    CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const qint64 nId = pSimulation->GetSolver().GetMaterialId(nRow);
    const QTableWidgetItem* pItem = m_pUi->m_pMaterialBlocksTable->item(nRow, 0);
    if (nId < 0 || !pItem)
        return;
    // The text is copied first, so the combo box update after storing does not depend on the item
    // still existing.
    const QString sName = pItem->text();
    StoreString(QString("Material.%1.Name").arg(nId), sName);
    // The flag is known to be down here, since the slot returns early when it is up, so clearing
    // it afterwards ends no other refresh.
    m_bRefreshing = true;
    m_pUi->m_pCurrentMaterialCB->setItemText(nRow, sName);
    m_bRefreshing = false;
}

void CGruskSolverDataDock::on_m_pMaterialBlocksTable_cellDoubleClicked(int nRow, int nColumn)
{
    CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation || nColumn != 1)
        return;
    const CGruskSolver& qSolver = pSimulation->GetSolver();
    // The id is remembered as well as the row, because it is what identifies the material once the
    // dialog closes.
    const qint64 nMaterialId = qSolver.GetMaterialId(nRow);
    if (nMaterialId < 0)
        return;
    // Collects the blocks held by the other materials, so the dialog can keep a block from being
    // given to two of them.
    QSet<qint64> qOthers;
    for (int i = 0; i < qSolver.GetMaterialCount(); ++i)
        if (i != nRow)
            for (qint64 nBlock : qSolver.GetMaterialBlockList(i))
                qOthers.insert(nBlock);
    const QVector<qint64> qOwn = qSolver.GetMaterialBlockList(nRow);

    // The dialog lives on the stack and owns its check boxes, so the pointers in qBoxes stay valid
    // until this slot returns.
    QDialog qDialog(this);
    qDialog.setObjectName("GruskAssignBlocksDialog");
    qDialog.setWindowTitle(tr("Assign Blocks to %1").arg(qSolver.GetMaterialName(nRow)));
    auto* pLayout = new QVBoxLayout(&qDialog);
    QList<QCheckBox*> qBoxes;
    for (qint64 nBlock : pSimulation->GetItemIds(0)) {
        auto* pBox = new QCheckBox(BlockName(nBlock), &qDialog);
        // The id travels with the box because the label is only display text and cannot be turned
        // back into an id.
        pBox->setProperty("blockId", nBlock);
        pBox->setChecked(qOwn.contains(nBlock));
        if (qOthers.contains(nBlock)) {
            pBox->setEnabled(false);
            pBox->setToolTip(tr("Already assigned to another material"));
        }
        pLayout->addWidget(pBox);
        qBoxes << pBox;
    }
    auto* pButtons = new QHBoxLayout;
    auto* pOK = new QPushButton(tr("OK"), &qDialog);
    auto* pCancel = new QPushButton(tr("Cancel"), &qDialog);
    pButtons->addWidget(pOK);
    pButtons->addWidget(pCancel);
    pLayout->addLayout(pButtons);
    connect(pOK, &QPushButton::clicked, &qDialog, &QDialog::accept);
    connect(pCancel, &QPushButton::clicked, &qDialog, &QDialog::reject);
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;

    // The material may have gone while the dialog was open.
    pSimulation = FindSimulation();
    // Comparing ids also catches a row that now belongs to a different material. The simulation is
    // looked up again for the same reason, and qSolver from before the dialog must not be used
    // past this point.
    if (!pSimulation || pSimulation->GetSolver().GetMaterialId(nRow) != nMaterialId)
        return;
    QVector<qint64> qChosen;
    for (const QCheckBox* pBox : qBoxes)
        if (pBox->isChecked() && pBox->isEnabled())
            qChosen << pBox->property("blockId").toLongLong();
    // The new list replaces the old one as a whole, so unticking a block is enough to release it.
    ChangePack([&](CDataPack& qPack) {
        qPack.SetIntVector(QString("Material.%1.BlockList").arg(nMaterialId), qChosen, QVector<qint64>());
    });
    refreshMaterialBlocksTable();
}

// ---------------------------------------------------------------------------
// The current material's data.

void CGruskSolverDataDock::refreshCurrentMaterialData()
{
    CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    // The nested refreshAblationFileList raises the same flag and puts it back to true, so the
    // guard lasts to the end of this method.
    const QScopedValueRollback<bool> qRefreshing(m_bRefreshing, true);
    const CGruskSolver& qSolver = pSimulation->GetSolver();
    if (qSolver.GetMaterialId(int(m_nCurrentMaterialIndex)) >= 0) {
        Ui::CGruskSolverDataDock& qUi = *m_pUi;
        qUi.m_pVirginTableE->setText(qSolver.GetString(MaterialKey("VirginTable"), QString()));
        qUi.m_pCharTableE->setText(qSolver.GetString(MaterialKey("CharTable"), QString()));
        qUi.m_pGasTableE->setText(qSolver.GetString(MaterialKey("GasTable"), QString()));
        qUi.m_pBTableE->setText(qSolver.GetString(MaterialKey("BTable"), QString()));
        // NotSet is passed as the default so that an absent value can be told from a stored 0.
        qUi.m_pPermVE->setText(OptionalNumberText(qSolver.GetDouble(MaterialKey("PermV"), NotSet)));
        qUi.m_pPermCE->setText(OptionalNumberText(qSolver.GetDouble(MaterialKey("PermC"), NotSet)));
        qUi.m_pPorosityE->setText(OptionalNumberText(qSolver.GetDouble(MaterialKey("Porosity"), NotSet)));
        refreshAblationFileList();
    }
}

void CGruskSolverDataDock::StoreMaterialText(QLineEdit* pEdit, const char* szName)
{
    // The key is empty when no material is current, and then nothing is stored.
    const QString sKey = MaterialKey(szName);
    if (!sKey.isEmpty())
        StoreEditedText(pEdit, sKey);
}

void CGruskSolverDataDock::StoreMaterialNumber(QLineEdit* pEdit, const char* szName)
{
    StoreOptionalNumber(pEdit, MaterialKey(szName));
}

void CGruskSolverDataDock::BrowseMaterialTable(QLineEdit* pEdit, const QString& sCaption)
{
    // A cancelled dialog returns an empty path, which leaves the field and the stored path as they
    // were.
    const QString sPath = UserPrompt()->GetOpenFileName(sCaption, FirstDialogDirectory(QString()), QString());
    if (sPath.isEmpty())
        return;
    pEdit->setText(sPath);
    // QLineEdit::setText clears the modified flag and emits no editingFinished. Setting the flag
    // after the text and emitting the signal by hand sends a browsed path through the same slot as
    // a typed one.
    pEdit->setModified(true);
    emit pEdit->editingFinished();
}

void CGruskSolverDataDock::on_m_pVirginTableE_editingFinished() { StoreMaterialText(m_pUi->m_pVirginTableE, "VirginTable"); }
void CGruskSolverDataDock::on_m_pCharTableE_editingFinished() { StoreMaterialText(m_pUi->m_pCharTableE, "CharTable"); }
void CGruskSolverDataDock::on_m_pGasTableE_editingFinished() { StoreMaterialText(m_pUi->m_pGasTableE, "GasTable"); }
void CGruskSolverDataDock::on_m_pBTableE_editingFinished() { StoreMaterialText(m_pUi->m_pBTableE, "BTable"); }
void CGruskSolverDataDock::on_m_pVirginTableB_clicked()
{
    BrowseMaterialTable(m_pUi->m_pVirginTableE, tr("Select Virgin Table Path"));
}
void CGruskSolverDataDock::on_m_pCharTableB_clicked()
{
    BrowseMaterialTable(m_pUi->m_pCharTableE, tr("Select Char Table Path"));
}
void CGruskSolverDataDock::on_m_pGasTableB_clicked()
{
    BrowseMaterialTable(m_pUi->m_pGasTableE, tr("Select Gas Table Path"));
}
void CGruskSolverDataDock::on_m_pBTableB_clicked() { BrowseMaterialTable(m_pUi->m_pBTableE, tr("Select BTable Path")); }
// textEdited fires for the user's typing but not for setText, so filling these fields in a refresh
// stores nothing and the slots need no guard.
void CGruskSolverDataDock::on_m_pPermVE_textEdited() { StoreMaterialNumber(m_pUi->m_pPermVE, "PermV"); }
void CGruskSolverDataDock::on_m_pPermCE_textEdited() { StoreMaterialNumber(m_pUi->m_pPermCE, "PermC"); }
void CGruskSolverDataDock::on_m_pPorosityE_textEdited() { StoreMaterialNumber(m_pUi->m_pPorosityE, "Porosity"); }

void CGruskSolverDataDock::on_m_pKappaE_textEdited()
{
    // These keys carry no material id, so the heat-transfer values belong to the simulation as a
    // whole and do not change with the current material.
    StoreHeatTransfer(m_pUi->m_pKappaE, "HeatTransfer.Kappa");
}
void CGruskSolverDataDock::on_m_pRcpE_textEdited() { StoreHeatTransfer(m_pUi->m_pRcpE, "HeatTransfer.Rcp"); }
void CGruskSolverDataDock::on_m_pVolSourceE_textEdited()
{
    StoreHeatTransfer(m_pUi->m_pVolSourceE, "HeatTransfer.VolSource");
}

// ---------------------------------------------------------------------------
// Decomposition-kinetics components.

void CGruskSolverDataDock::refreshAblationFileList()
{
    CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const QScopedValueRollback<bool> qRefreshing(m_bRefreshing, true);
    const CGruskSolver& qSolver = pSimulation->GetSolver();
    const int nMaterial = int(m_nCurrentMaterialIndex);
    CTableWidget* pTable = m_pUi->m_pAblationFilesTable;
    const int nCount = qSolver.GetMaterialAblationComponentCount(nMaterial);
    pTable->setRowCount(nCount);
    for (int nRow = 0; nRow < nCount; ++nRow) {
        // Each row is one string list with a cell per column. For material id 3 and component id 7
        // the key is "Material.3.AblationComponent.7.ParameterList".
        const QStringList qCells = qSolver.GetStringList(
            QString("%1.%2.ParameterList")
                .arg(MaterialKey("AblationComponent"))
                .arg(qSolver.GetAblationComponentId(nMaterial, nRow)),
            QStringList());
        for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn)
            pTable->setItem(nRow, nColumn, NewGruskMaterialItem(qCells.value(nColumn)));
    }
    if (nCount > 0)
        pTable->setCurrentCell(0, 0);
    FitTableHeightToRows(pTable, 2);
}

void CGruskSolverDataDock::on_m_pAddAblationFilesB_clicked()
{
    CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation || pSimulation->GetSolver().GetMaterialId(int(m_nCurrentMaterialIndex)) < 0)
        return;
    pSimulation->startAction();
    const int nRow = pSimulation->GetSolver().AddAblationComponent(int(m_nCurrentMaterialIndex));
    pSimulation->endAction(false);
    // The refresh has to come before the selection: it creates the new row, and it also moves the
    // current cell back to the first one.
    refreshAblationFileList();
    if (nRow >= 0)
        m_pUi->m_pAblationFilesTable->setCurrentCell(nRow, 0);
}

void CGruskSolverDataDock::on_m_pRemoveAblationFilesB_clicked()
{
    CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    CTableWidget* pTable = m_pUi->m_pAblationFilesTable;
    // A table can keep a current row while nothing is selected, so the selection is tested first
    // and a component is not removed by surprise.
    const int nRow = pTable->selectedItems().isEmpty() ? -1 : pTable->currentRow();
    if (nRow < 0) {
        UserPrompt()->Information(tr("Remove Ablation File"), tr("No data row was chosen to be removed."));
        return;
    }
    CGruskSolver& qSolver = pSimulation->GetSolver();
    const int nMaterial = int(m_nCurrentMaterialIndex);
    const qint64 nComponent = qSolver.GetAblationComponentId(nMaterial, nRow);
    const QString sGroup = MaterialKey("AblationComponent");
    // Both parts of the key must be valid before a pack is removed, and the action is opened only
    // then.
    if (nComponent >= 0 && !sGroup.isEmpty()) {
        pSimulation->startAction();
        qSolver.RemovePack(QString("%1.%2").arg(sGroup).arg(nComponent));
        pSimulation->endAction(false);
    }
    refreshAblationFileList();
}

void CGruskSolverDataDock::on_m_pAblationFilesTable_itemChanged(QTableWidgetItem* pItem)
{
    // Filling the table also emits itemChanged, and the flag keeps those signals from storing
    // half-filled rows.
    if (m_bRefreshing || !pItem)
        return;
    CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    CTableWidget* pTable = m_pUi->m_pAblationFilesTable;
    const int nRow = pTable->row(pItem);
    const qint64 nComponent = pSimulation->GetSolver().GetAblationComponentId(int(m_nCurrentMaterialIndex), nRow);
    if (nRow < 0 || nComponent < 0)
        return;
    // The whole row is stored again for one changed cell. A missing cell adds an empty string, so
    // later values keep their column: with four columns and only the third filled, the list is two
    // blanks, the value and a blank.
    QStringList qCells;
    for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn) {
        const QTableWidgetItem* pCell = pTable->item(nRow, nColumn);
        qCells << (pCell ? pCell->text() : QString());
    }
    const QString sKey = QString("%1.%2.ParameterList").arg(MaterialKey("AblationComponent")).arg(nComponent);
    ChangePack([&](CDataPack& qPack) { qPack.SetStringList(sKey, qCells, QStringList()); });
}

void CGruskSolverDataDock::DeleteOtherTableItems(const QList<QTableWidgetItem*>& qItems, qint64 nTableId)
{
    // Requests for tables with another id are ignored here.
    if (nTableId != ComponentsTable)
        return;
    // Each emptied cell stores its row through the cell-change slot.
    for (QTableWidgetItem* pItem : qItems)
        if (pItem && pItem->tableWidget() == m_pUi->m_pAblationFilesTable)
            pItem->setText(QString());
}
