/*
 * Extends the table widget with signals for mouse and key events, copying as text, and drag and
 * drop passed to outside objects. Most signals carry m_nId, so one receiver can serve several
 * tables. The mouse handlers run the base class first, so receivers see the selection and current
 * cell already updated.
 */
#include "mainwindow/tablewidget.h"

#include "mainwindow/mimedatasupplier.h"

#include <QClipboard>
#include <QHeaderView>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

CTableWidget::CTableWidget(QWidget* pParent)
    : QTableWidget(pParent)
{
    // Without tracking, move events arrive only while a button is held, and SignalItemHover would
    // not follow a free pointer.
    setMouseTracking(true);
}

void CTableWidget::SetRowBackground(int nRow, const QColor& qColor)
{
    if (nRow < 0 || nRow >= rowCount() || columnCount() < 1)
        return;
    for (int c = 0; c < columnCount(); ++c) {
        // Cells without an item cannot hold a colour, so an empty item is created for them; the
        // table owns it.
        if (!item(nRow, c))
            setItem(nRow, c, new QTableWidgetItem);
        item(nRow, c)->setBackground(qColor);
    }
}

void CTableWidget::CopySelection()
{
    const QList<QTableWidgetSelectionRange> qRanges = selectedRanges();
    // With no selection or several separate ranges the clipboard keeps its content, as only one
    // rectangle maps onto rows and columns of text.
    if (qRanges.size() != 1)
        return;
    const QTableWidgetSelectionRange& qRange = qRanges.first();
    QStringList qRows;
    for (int r = qRange.topRow(); r <= qRange.bottomRow(); ++r) {
        QStringList qCells;
        for (int c = qRange.leftColumn(); c <= qRange.rightColumn(); ++c) {
            const QTableWidgetItem* pItem = item(r, c);
            QString s = pItem && pItem->isSelected() ? pItem->text() : QStringLiteral(" ");
            // A line break inside a cell would read as a new row when pasted.
            qCells << s.replace('\n', ' ');
        }
        qRows << qCells.join('\t');
    }
    QGuiApplication::clipboard()->setText(qRows.join('\n'));
}

void CTableWidget::mousePressEvent(QMouseEvent* pEvent)
{
    QTableWidget::mousePressEvent(pEvent);
    emit SignalMousePress(pEvent->button(), m_nId);
    emit SignalClicked();
}

void CTableWidget::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QTableWidget::mouseReleaseEvent(pEvent);
    emit SignalMouseRelease(pEvent->button(), m_nId);
}

void CTableWidget::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    QTableWidget::mouseDoubleClickEvent(pEvent);
    emit SignalDoubleClicked();
}

void CTableWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    QTableWidget::mouseMoveEvent(pEvent);
    // The item is null when the pointer is over a cell without one or outside the cells, so
    // receivers have to allow for that.
    emit SignalItemHover(itemAt(pEvent->pos()), m_nId);
}

void CTableWidget::keyPressEvent(QKeyEvent* pEvent)
{
    if (pEvent->matches(QKeySequence::Copy)) {
        CopySelection();
        return;
    }
    QTableWidget::keyPressEvent(pEvent);
}

void CTableWidget::keyReleaseEvent(QKeyEvent* pEvent)
{
    // While a cell is being edited, Delete, Backspace and Return belong to the editor and must not
    // delete items or count as a confirmation.
    if (state() == QAbstractItemView::EditingState)
        return;
    const QList<QTableWidgetItem*> qSelected = selectedItems();
    const int nKey = pEvent->key();
    if ((nKey == Qt::Key_Backspace || nKey == Qt::Key_Delete) && !qSelected.isEmpty())
        emit SignalDeleteItem(qSelected, m_nId);
    else if (nKey == Qt::Key_Return)
        emit SignalEnterPressed();
}

void CTableWidget::dropEvent(QDropEvent* pEvent)
{
    // The base class is not called, so the table never inserts dropped data itself; without a
    // handler a drop changes nothing.
    if (m_pMimeHandler)
        m_pMimeHandler->DropMimeData(m_nId, pEvent->mimeData());
}

QMimeData* CTableWidget::mimeData(const QList<QTableWidgetItem*> qItems) const
{
    if (m_pMimeSupplier)
        return m_pMimeSupplier->FillMimeData(m_nId, qItems);
    return QTableWidget::mimeData(qItems);
}

// Fixes the height for the rows present now, so it has to be called again when rows change. With a
// frame of 1, a header of 25, three rows of 30 and a minimum of 5 at a default of 30, the height
// is 2 + 25 + 90 + 60 = 177.
void FitTableHeightToRows(QTableView* pTable, int nMinimumRows)
{
    if (!pTable)
        return;
    int nHeight = 2 * pTable->frameWidth();
    // isHidden() is true only for a header hidden explicitly, so the sum is also right before the
    // table is first shown.
    if (!pTable->horizontalHeader()->isHidden())
        nHeight += pTable->horizontalHeader()->height();
    const int nRows = pTable->model() ? pTable->model()->rowCount() : 0;
    for (int i = 0; i < nRows; ++i)
        nHeight += pTable->rowHeight(i);
    if (nRows < nMinimumRows)
        nHeight += (nMinimumRows - nRows) * pTable->verticalHeader()->defaultSectionSize();
    pTable->setMinimumHeight(nHeight);
    pTable->setMaximumHeight(nHeight);
}
