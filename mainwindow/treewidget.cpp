#include "mainwindow/treewidget.h"

#include "mainwindow/mimedatasupplier.h"

#include <QHeaderView>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMouseEvent>

QSize CItemDelegate::sizeHint(const QStyleOptionViewItem& qOption, const QModelIndex& qIndex) const
{
    QSize qSize = QItemDelegate::sizeHint(qOption, qIndex);
    if (m_nRowHeight != -1)
        qSize.setHeight(m_nRowHeight);
    return qSize;
}

CTreeWidget::CTreeWidget(QWidget* pParent)
    : QTreeWidget(pParent)
{
    setMouseTracking(true);
    setItemDelegate(&m_qDelegate);
}

QRegion CTreeWidget::visualRegionForSelection(const QItemSelection& qSelection) const
{
    // The base finds each range's first and last rows among the rows shown,
    // searching from the last one it found, and through all of them for a
    // row not shown (the children of a collapsed row): a select all in a
    // tree of 30,000 zones, one range of children per zone, spent 1.2 s
    // there, growing with the square of the rows.
    constexpr int ManyRanges = 64;
    if (qSelection.size() > ManyRanges)
        return QRegion(viewport()->rect());
    return QTreeWidget::visualRegionForSelection(qSelection);
}

void CTreeWidget::SettleLayout()
{
    executeDelayedItemsLayout();
    // (The header's length is read after its posted layout and resize.)
    header()->length();
}

void CTreeWidget::MoveItem(QTreeWidgetItem* pItem, QTreeWidgetItem* pNewParent)
{
    if (!pItem || pItem->parent() == pNewParent)
        return;
    if (QTreeWidgetItem* pParent = pItem->parent())
        pParent->removeChild(pItem);
    else if (const int nLast = topLevelItemCount() - 1; nLast >= 0 && topLevelItem(nLast) == pItem)
        takeTopLevelItem(nLast); // a row just made, without a search of the top level
    else
        takeTopLevelItem(indexOfTopLevelItem(pItem));
    if (pNewParent)
        pNewParent->addChild(pItem);
    else
        addTopLevelItem(pItem);
}

void CTreeWidget::mousePressEvent(QMouseEvent* pEvent)
{
    QTreeWidget::mousePressEvent(pEvent);
    emit SignalMousePress(pEvent->button(), m_nId);
}

void CTreeWidget::mouseReleaseEvent(QMouseEvent* pEvent)
{
    QTreeWidget::mouseReleaseEvent(pEvent);
    emit SignalMouseRelease(pEvent->button(), m_nId);
}

void CTreeWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    QTreeWidget::mouseMoveEvent(pEvent);
    emit SignalItemHover(itemAt(pEvent->pos()), m_nId);
}

void CTreeWidget::keyReleaseEvent(QKeyEvent* pEvent)
{
    if (state() == QAbstractItemView::EditingState)
        return;
    const QList<QTreeWidgetItem*> qSelected = selectedItems();
    const int nKey = pEvent->key();
    if ((nKey == Qt::Key_Backspace || nKey == Qt::Key_Delete) && !qSelected.isEmpty())
        emit SignalDeleteItem(qSelected, m_nId);
    else if (nKey == Qt::Key_Return)
        emit SignalEnterPressed();
}

void CTreeWidget::dropEvent(QDropEvent* pEvent)
{
    QTreeWidgetItem* pTarget = itemAt(pEvent->pos());
    const QList<QTreeWidgetItem*> qSelected = selectedItems();
    if (m_pDropCheck && !m_pDropCheck->CanDrop(qSelected, pTarget))
        return;
    m_pLastDropTarget = pTarget;
    if (m_pMimeHandler) {
        m_pMimeHandler->DropMimeData(m_nId, pEvent->mimeData());
        return;
    }
    QTreeWidget::dropEvent(pEvent);
    emit SignalItemsMoved(qSelected, m_nId);
}

QMimeData* CTreeWidget::mimeData(const QList<QTreeWidgetItem*> qItems) const
{
    if (m_pMimeSupplier)
        return m_pMimeSupplier->CreateMimeData(m_nId, qItems);
    return QTreeWidget::mimeData(qItems);
}
