/*
 * Shows a table of choices in a dialog and returns the rows the user picked. Callers set it up
 * first, then call Run, and read m_qSelectedRowList only after it was accepted, since OK is what
 * fills that list. Run goes through a replaceable hook, so the same code works without a user at
 * the screen. The two grid functions at the end use the dialog to choose zones from a grid file.
 */
#include "docks/listdialog.h"

#include "core/preferences.h"
#include "core/modaldialog.h"
#include "core/userprompt.h"
#include "grid/gridfiletype.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelection>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>

namespace {

// One hook serves the whole process; the local static is built on first use, so the order of
// static initialisation does not matter.
CListDialog::RunHook& ListDialogRunHook()
{
    static CListDialog::RunHook s_fHook;
    return s_fHook;
}

} // namespace

// An empty function brings back the normal modal run.
void CListDialog::SetRunHook(const RunHook& fHook)
{
    ListDialogRunHook() = fHook;
}

// A hook replaces the user's click as well: unless it triggers OK or fills m_qSelectedRowList
// itself, callers find no rows even when it answers Accepted.
int CListDialog::Run()
{
    return ListDialogRunHook() ? ListDialogRunHook()(*this) : RunModalDialog(*this);
}

CListDialog::CListDialog(QWidget* pParent)
    : QDialog(pParent)
{
    setObjectName("CListDialog");
    resize(334, 337);
    setWindowTitle(tr("Dialog"));
    m_pLayout = new QGridLayout(this);
    m_pLayout->setObjectName("gridLayout");
    m_pFilterE = new QLineEdit(this);
    m_pFilterE->setObjectName("m_pFilterE");
    m_pFilterE->setPlaceholderText(tr("Filter"));
    m_pFilterE->setClearButtonEnabled(true);
    m_pTable = new QTableWidget(this);
    m_pTable->setObjectName("m_pTable");
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTable->horizontalHeader()->setStretchLastSection(true);
    m_pOKB = new QPushButton(tr("OK"), this);
    m_pOKB->setObjectName("m_pOKB");
    m_pOKB->setFixedWidth(93);
    m_pCancelB = new QPushButton(tr("Cancel"), this);
    m_pCancelB->setObjectName("m_pCancelB");
    m_pCancelB->setFixedWidth(93);
    m_pLayout->addWidget(m_pFilterE, 0, 0, 1, 3);
    m_pLayout->addWidget(m_pTable, 1, 0, 1, 3);
    m_pLayout->addItem(new QSpacerItem(109, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 0, 1, 1);
    m_pLayout->addWidget(m_pOKB, 2, 1, 1, 1);
    m_pLayout->addWidget(m_pCancelB, 2, 2, 1, 1);
    // Connects the on_<object name>_<signal> slots by name, so it must follow the creation and
    // naming of the children. Renaming an object or its slot breaks the link without a compile
    // error.
    QMetaObject::connectSlotsByName(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    m_pTable->verticalHeader()->hide();
    m_pTable->setColumnCount(1);
    m_pTable->horizontalHeader()->show();
    m_pFilterE->hide();
}

void CListDialog::SetSelectionMode(int nMode)
{
    m_pTable->setSelectionMode(QAbstractItemView::SelectionMode(nMode));
}

void CListDialog::SetColumnCount(int nCount)
{
    m_pTable->setColumnCount(nCount);
}

void CListDialog::SetHeaderLabel(const QString& sLabel)
{
    m_pTable->setHorizontalHeaderLabels({sLabel});
}

// Labels beyond the current column count are ignored, so SetColumnCount comes first.
void CListDialog::SetHeaderLabels(const QStringList& qLabels)
{
    m_pTable->setHorizontalHeaderLabels(qLabels);
}

void CListDialog::SetCancelText(const QString& sText)
{
    m_pCancelB->setText(sText);
}

void CListDialog::SetFilterVisible(bool bVisible, Qt::CaseSensitivity eCase)
{
    m_pFilterE->setVisible(bVisible);
    m_eCaseSensitivity = eCase;
}

// With bNoDisplayRow the texts move down by one: qTexts[0] is in row 1, and a selected row r
// stands for text r - 1. The row count is set for the whole table, so a shorter column filled
// later cuts off the rows of the earlier ones.
void CListDialog::SetColumnTexts(const QStringList& qTexts, int nColumn, bool bNoDisplayRow)
{
    const int nFirst = bNoDisplayRow ? 1 : 0;
    m_pTable->setRowCount(qTexts.size() + nFirst);
    auto Put = [&](int nRow, const QString& sText) {
        auto* pItem = new QTableWidgetItem(sText);
        CPreferences::Instance().ApplyFontIncToTableItem(pItem, false);
        m_pTable->setItem(nRow, nColumn, pItem);
    };
    if (bNoDisplayRow)
        Put(0, tr("No Display"));
    for (int r = 0; r < qTexts.size(); ++r)
        Put(r + nFirst, qTexts[r]);
}

// Changes the caller's lists so that they still match the rows: with tool tips a, b, c and current
// c, both lists become c, a, b, and a selected row indexes them directly. An unknown current entry
// is put in front, with its file name as the text.
void CListDialog::SetItems(QStringList& qToolTips, QStringList& qTexts, const QString& sCurrent)
{
    if (!sCurrent.isEmpty()) {
        const int k = qToolTips.indexOf(sCurrent);
        if (k > 0) {
            qToolTips.move(k, 0);
            if (k < qTexts.size())
                qTexts.move(k, 0);
        } else if (k < 0) {
            qToolTips.prepend(sCurrent);
            qTexts.prepend(QFileInfo(sCurrent).fileName());
        }
    }
    QVector<QTableWidgetItem*> qItems;
    for (int r = 0; r < qTexts.size(); ++r) {
        auto* pItem = new QTableWidgetItem(qTexts[r]);
        pItem->setToolTip(r < qToolTips.size() ? qToolTips[r] : QString());
        CPreferences::Instance().ApplyFontIncToTableItem(pItem, false);
        // The current entry was brought to the front above, so row 0 is the one to emphasise.
        if (r == 0 && !sCurrent.isEmpty()) {
            QFont qFont = pItem->font();
            qFont.setWeight(75);
            pItem->setFont(qFont);
        }
        qItems << pItem;
    }
    SetColumnItems(qItems, 0);
}

// The table takes ownership of the cells, so the caller must neither delete them nor put them in
// another table.
void CListDialog::SetColumnItems(const QVector<QTableWidgetItem*>& qItems, int nColumn)
{
    m_pTable->setRowCount(qItems.size());
    for (int r = 0; r < qItems.size(); ++r)
        m_pTable->setItem(r, nColumn, qItems[r]);
}

// Needs the rows and columns to be in place, because rows outside the table are skipped. Rows 2,
// 3, 4, 7 give two ranges, 2 to 4 and 7 alone.
void CListDialog::SetSelectedRows(const QVector<qint64>& qRows)
{
    m_pTable->clearSelection();
    if (qRows.isEmpty())
        return;
    // A run of rows that follow each other in the list is one range: the
    // selection model merges each range with all those before it, and a
    // range per row made selecting the 10,000 blocks of a grid file take
    // 0.45 s before its dialog showed. The ranges keep the list's order.
    QItemSelection qSelection;
    const int nLastColumn = std::max(0, m_pTable->columnCount() - 1);
    int nFirst = -1, nLast = -1;
    const auto fnAddRun = [&]() {
        if (nFirst >= 0)
            qSelection.select(m_pTable->model()->index(nFirst, 0), m_pTable->model()->index(nLast, nLastColumn));
    };
    for (qint64 nRow : qRows) {
        if (nRow < 0 || nRow >= m_pTable->rowCount())
            continue;
        if (nFirst >= 0 && nRow == nLast + 1) {
            nLast = int(nRow);
        } else {
            fnAddRun();
            nFirst = nLast = int(nRow);
        }
        // NoUpdate moves only the current cell, which ends on the last valid row, and leaves the
        // selection alone.
        m_pTable->setCurrentCell(int(nRow), 0, QItemSelectionModel::NoUpdate);
    }
    // The last run is still open when the loop ends; with no valid row nFirst is still -1 and
    // nothing is added.
    fnAddRun();
    m_pTable->selectionModel()->select(qSelection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void CListDialog::AddCheckBox(const QString& sCaption, bool bChecked)
{
    m_pCheckBox = new QCheckBox(sCaption, this);
    m_pCheckBox->setChecked(bChecked);
    CPreferences::Instance().ApplyFontIncToWidget(m_pCheckBox, false);
    // The check box takes the spacer's cell. removeItem hands the spacer back without deleting it,
    // hence the delete.
    if (QLayoutItem* pSpacer = m_pLayout->itemAtPosition(2, 0)) {
        m_pLayout->removeItem(pSpacer);
        delete pSpacer;
    }
    m_pLayout->addWidget(m_pCheckBox, 2, 0, 1, 1);
}

bool CListDialog::IsCheckBoxChecked() const
{
    return m_pCheckBox && m_pCheckBox->isChecked();
}

void CListDialog::on_m_pOKB_clicked()
{
    m_qSelectedRowList.clear();
    // There is one entry per selected cell, so a row with three filled columns appears three times
    // and is kept once. Rows hidden by the filter may still be selected, and are left out.
    for (QTableWidgetItem* pItem : m_pTable->selectedItems()) {
        if (m_pTable->isRowHidden(pItem->row()))
            continue;
        if (!m_qSelectedRowList.contains(pItem->row()))
            m_qSelectedRowList << pItem->row();
    }
    accept();
}

void CListDialog::on_m_pCancelB_clicked()
{
    reject();
}

// A row stays visible when at least one of its cells contains the text; an empty cell never
// matches. Hiding does not deselect.
void CListDialog::on_m_pFilterE_textChanged(const QString& sFilter)
{
    if (m_pTable->columnCount() == 0)
        return;
    for (int r = 0; r < m_pTable->rowCount(); ++r) {
        bool bShow = sFilter.isEmpty();
        for (int c = 0; c < m_pTable->columnCount() && !bShow; ++c) {
            const QTableWidgetItem* pItem = m_pTable->item(r, c);
            bShow = pItem && pItem->text().contains(sFilter, m_eCaseSensitivity);
        }
        m_pTable->setRowHidden(r, !bShow);
    }
}

// Counts the directions with more than one point: 65 x 33 x 1 gives 2, and 1 x 1 x 1 gives 0.
int GetDimensionality(const IVector3D& n)
{
    return (n.i != 1 ? 1 : 0) + (n.j != 1 ? 1 : 0) + (n.k != 1 ? 1 : 0);
}

// Answers the zero-based position of a grid in the file, or -1 when none fits or the user cancels.
// A wanted size of 0, 0, 0 accepts every grid, and a single match is returned without asking.
qint64 SelectZoneGrid(const QString& sFile, const IVector3D& nWanted)
{
    const QVector<IVector3D> qDims = ReadGridDimensions(sFile);
    QStringList qTexts;
    QVector<qint64> qIndexes;
    for (int i = 0; i < qDims.size(); ++i) {
        const IVector3D& n = qDims[i];
        if (!(nWanted == IVector3D(0, 0, 0)) && !(n == nWanted))
            continue;
        qTexts << QString("%1 . %2 x %3 x %4").arg(i + 1).arg(n.i).arg(n.j).arg(n.k);
        // Rows hold only the matches, so their file positions are kept beside them: if the first
        // and fourth grids match, row 1 leads to index 3.
        qIndexes << i;
    }
    if (qIndexes.isEmpty())
        return -1;
    if (qIndexes.size() == 1)
        return qIndexes.first();
    CListDialog qDialog;
    qDialog.setWindowTitle(QObject::tr("Select Zone Grid"));
    qDialog.SetHeaderLabel(QObject::tr("Select Grid From File"));
    qDialog.SetColumnTexts(qTexts, 0, false);
    qDialog.SetSelectionMode(QAbstractItemView::SingleSelection);
    if (qDialog.Run() != QDialog::Accepted || qDialog.m_qSelectedRowList.size() != 1)
        return -1;
    return qIndexes.value(int(qDialog.m_qSelectedRowList.first()), -1);
}

QVector<qint64> SelectGridFromFile(const QString& sFile)
{
    if (sFile.isEmpty())
        return {};
    const QVector<IVector3D> qDims = ReadGridDimensions(sFile);
    if (qDims.isEmpty()) {
        UserPrompt()->Critical(QObject::tr("Grid File Error"), QObject::tr("The selected file is not valid grid file"));
        return {};
    }
    CListDialog qDialog;
    qDialog.setWindowTitle(QObject::tr("Import Grids"));
    qDialog.SetHeaderLabel(QObject::tr("Select grids to import"));
    qDialog.setWindowIcon(QIcon(":/Icons/Import.png"));
    QStringList qTexts;
    QVector<qint64> qAll;
    for (int i = 0; i < qDims.size(); ++i) {
        qTexts << QString("%1.\t%2 x %3 x %4").arg(i + 1).arg(qDims[i].i).arg(qDims[i].j).arg(qDims[i].k);
        qAll << i;
    }
    // Every grid is listed, so a row number is also the grid's index in the file and needs no
    // mapping.
    qDialog.SetColumnTexts(qTexts, 0, false);
    qDialog.SetSelectionMode(QAbstractItemView::ExtendedSelection);
    qDialog.SetSelectedRows(qAll);
    if (qDialog.Run() != QDialog::Accepted || qDialog.m_qSelectedRowList.isEmpty())
        return {};
    const QVector<qint64> qRows = qDialog.m_qSelectedRowList;
    // The first chosen grid sets the dimensionality; one 65 x 33 x 17 grid among 65 x 33 x 1 grids
    // refuses the whole choice. Grids left unselected are not compared.
    const int nFirst = GetDimensionality(qDims.value(int(qRows.first())));
    for (qint64 nRow : qRows)
        if (GetDimensionality(qDims.value(int(nRow))) != nFirst) {
            UserPrompt()->Critical(QObject::tr("Dimensionality Mismatch"),
                                   QObject::tr("The dimensionality of the grids in the selected file is inconsistent."));
            return {};
        }
    return qRows;
}
