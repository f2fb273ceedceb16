#pragma once
// The dock on the left of the analysis window that lists every analysis
// item under a group node of its chart kind ("Table" before "Plot"). A
// double click activates an item, a click selects it, a right click opens its
// menu, and items dragged out carry the analysis-item payload. The dock
// follows the analysis-item manager's signals and holds ids only.

#include "mainwindow/mimedatasupplier.h"

#include <QDockWidget>
#include <QList>

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class CAnalysisDataDock;
}

class CAnalysisDataDock : public QDockWidget, public IMimeDataSupplier
{
    Q_OBJECT
public:
    explicit CAnalysisDataDock(QWidget* pParent = nullptr);
    ~CAnalysisDataDock() override;

    // Tag -2, then the ids of the dragged nodes (-1 for a group node).
    QMimeData* CreateMimeData(qint64 nTreeId, const QList<QTreeWidgetItem*>& qNodes) override;

    // The node of an item; null when it has none.
    QTreeWidgetItem* FindItemNode(qint64 nItemId) const;
    QTreeWidget* GetTree() const;

public slots:
    void SlotAnalyzeItemCreated(qlonglong nItemId);
    void SlotAnalyzeItemDeleted(qlonglong nItemId);
    void SlotAnalyzeItemSelected(qlonglong nItemId);
    void SlotAnalyzeItemNameChanged(qlonglong nItemId);
    // Rebuilds an item's node at the end of its group.
    void SlotAnalyzeItemRunChanged(qlonglong nItemId);
    void SlotCustomContextMenuRequested(const QPoint& qPosition);
    void on_m_pExplorerTree_itemActivated(QTreeWidgetItem* pNode, int nColumn);
    void on_m_pExplorerTree_itemSelectionChanged();

private:
    Ui::CAnalysisDataDock* m_pUi = nullptr;
    bool m_bUpdating = false;
    QList<qint64> m_ItemIds;
    QList<QTreeWidgetItem*> m_ItemNodes;
    QList<qint64> m_GroupKeys;
    QList<QTreeWidgetItem*> m_GroupNodes;
};
