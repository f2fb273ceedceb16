#pragma once
// The shell's table: mouse, hover, key and drop events as signals carrying
// an owner-chosen id, drag and drop through the owner's hooks, and copying
// of the selected range as tab-separated text.

#include <QTableWidget>

class IMimeDataHandler;
class IMimeDataSupplier;
class QTableView;

// Fixes the table's height to its frame, header and rows, with room for at
// least nMinimumRows rows (rows of the default height where it has fewer).
void FitTableHeightToRows(QTableView* pTable, int nMinimumRows);

class CTableWidget : public QTableWidget
{
    Q_OBJECT
public:
    explicit CTableWidget(QWidget* pParent = nullptr);

    // Gives every cell of the row (creating missing items) the background.
    void SetRowBackground(int nRow, const QColor& qColor);
    // Puts the single selected range on the clipboard: cells joined by tabs,
    // rows by line breaks; nothing with no or several ranges.
    void CopySelection();

    qint64 m_nId = -1;
    IMimeDataSupplier* m_pMimeSupplier = nullptr; // not owned
    IMimeDataHandler* m_pMimeHandler = nullptr;   // not owned

signals:
    void SignalMousePress(Qt::MouseButton eButton, qlonglong nId);
    void SignalMouseRelease(Qt::MouseButton eButton, qlonglong nId);
    void SignalItemsMoved(QList<QTableWidgetItem*> qItems, qlonglong nId);
    void SignalDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nId);
    void SignalItemHover(QTableWidgetItem* pItem, qlonglong nId);
    void SignalEnterPressed();
    void SignalClicked();
    void SignalDoubleClicked();

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;
    QMimeData* mimeData(const QList<QTableWidgetItem*> qItems) const override;
};
