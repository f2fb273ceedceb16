#pragma once
// The shell's tree: reports mouse, hover, key and drop events as signals
// carrying an owner-chosen id, and hands drag and drop over to its owner.

#include <QItemDelegate>
#include <QTreeWidget>

class IMimeDataHandler;
class IMimeDataSupplier;

// Draws as its base; a row height other than -1 replaces the height hint.
class CItemDelegate : public QItemDelegate
{
public:
    using QItemDelegate::QItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& qOption, const QModelIndex& qIndex) const override;

    int m_nRowHeight = -1;
};

// Decides whether dragged items may be dropped on a target; the base refuses.
class ITreeDropCheck
{
public:
    virtual ~ITreeDropCheck() = default;
    virtual bool CanDrop(const QList<QTreeWidgetItem*>&, QTreeWidgetItem*) const { return false; }
};

class CTreeWidget : public QTreeWidget
{
    Q_OBJECT
public:
    explicit CTreeWidget(QWidget* pParent = nullptr);

    // Re-parents the item (null: top level) when its parent differs.
    void MoveItem(QTreeWidgetItem* pItem, QTreeWidgetItem* pNewParent);
    // The model index of an item's column, and the item of an index.
    QModelIndex IndexOfItem(const QTreeWidgetItem* pItem, int nColumn = 0) const
    {
        return indexFromItem(pItem, nColumn);
    }
    QTreeWidgetItem* ItemOfIndex(const QModelIndex& qIndex) const { return itemFromIndex(qIndex); }
    // The layout of the rows put in or taken out, and the header's sections
    // after it, done now rather than by the event loop's next turns (each of
    // which repainted the tree, and the header's own posted resize, run by
    // its paint, asked for one more repaint): their repaints go together.
    void SettleLayout();

    qint64 m_nId = -1;
    ITreeDropCheck* m_pDropCheck = nullptr;      // not owned
    IMimeDataSupplier* m_pMimeSupplier = nullptr; // not owned
    IMimeDataHandler* m_pMimeHandler = nullptr;   // not owned
    QTreeWidgetItem* m_pLastDropTarget = nullptr;
    CItemDelegate m_qDelegate;

signals:
    void SignalMousePress(Qt::MouseButton eButton, qlonglong nId);
    void SignalMouseRelease(Qt::MouseButton eButton, qlonglong nId);
    void SignalItemsMoved(QList<QTreeWidgetItem*> qItems, qlonglong nId);
    void SignalDeleteItem(QList<QTreeWidgetItem*> qItems, qlonglong nId);
    void SignalItemHover(QTreeWidgetItem* pItem, qlonglong nId);
    void SignalEnterPressed();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*> qItems) const override;
    // What a selection change repaints: the whole viewport for a selection
    // of many ranges (a select all, a hierarchy's rows, one range per
    // parent), each range's rows otherwise.
    QRegion visualRegionForSelection(const QItemSelection& qSelection) const override;
};
