#pragma once
// The dock in which the user edits one analysis item, the active item. The
// tab of the item's kind ("Table" or "Plot") holds the item's own property
// rows; the tab "Data" holds the table of the item's data sources (colour,
// visibility, name, Add Data and Remove Data) and, for the current data
// source, the rows of its data filter followed by its own rows. Every row is
// one property editor. The dock writes what an editor reports into the
// row's "Value" and tells the owner (item, filter or data source) through its
// pack hook; the owners announce the change through their managers, and the
// rows follow those announcements only.

#include "mainwindow/dockwidget.h"

#include <QStringList>
#include <QStyledItemDelegate>
#include <QVector>

#include <functional>

class CCustomDataWidget;
class CDataFilter;
class CDataProperty;
class CDataPropertyPack;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class CAnalyzeItemPropertyDock;
}

// Rows of a fixed height; property rows (role 14 = 1 in column 0) are framed
// in light grey.
class CDelegate : public QStyledItemDelegate
{
public:
    CDelegate(QAbstractItemView* pView, int nRowHeight);
    void paint(QPainter* pPainter, const QStyleOptionViewItem& qOption, const QModelIndex& qIndex) const override;
    QSize sizeHint(const QStyleOptionViewItem& qOption, const QModelIndex& qIndex) const override;

    static constexpr int RowKindRole = 14;

private:
    QAbstractItemView* m_pView;
    int m_nRowHeight;
};

class CAnalyzeItemPropertyDock : public CDockWidget
{
    Q_OBJECT
public:
    // Which pack a row belongs to: the x of an editor's identifier.
    enum PropertyKind_e { ItemProperty = 0, FilterProperty = 1, SourceProperty = 2 };

    explicit CAnalyzeItemPropertyDock(QWidget* pParent = nullptr);
    ~CAnalyzeItemPropertyDock() override;

    // Gives up any pending pick, forgets the item and hides.
    void CloseDock() override;
    bool IsItemDock() const override { return false; }

    qint64 GetItemId() const { return m_nItemId; }
    qint64 GetDataSourceIndex() const { return m_nDataSourceIndex; }
    // A copy of the kind's row names, in row order.
    QStringList GetPropertyNames(int nKind) const;
    // The tree row and the editor of a named row of a kind; null when absent.
    QTreeWidgetItem* FindPropertyRow(int nKind, const QString& sName) const;
    CCustomDataWidget* FindPropertyEditor(int nKind, const QString& sName) const;

public slots:
    void SlotFontChanged(QPoint qId, QFont qFont);
    void SlotColorChanged(QPoint qId, QColor qColor);
    void SlotTextChanged(QPoint qId, QString sText);
    void SlotIntChanged(QPoint qId, qlonglong nValue);
    void SlotDoubleChanged(QPoint qId, double dValue);
    void SlotQPointFChanged(QPoint qId, QPointF qValue);
    void SlotCheckboxChanged(QPoint qId, bool bChecked);
    void SlotButtonPressed(QPoint qId);
    // Rebuilds the table and both trees for the active item.
    virtual void SlotRefreshAll();
    void SlotAnalyzeItemActivated(qlonglong nItemId);
    void SlotAnalyzeItemDeleted(qlonglong nItemId);
    void SlotAnalyzeItemDataSourceCountChanged(qlonglong nItemId);
    void SlotAnalyzeItemPropertyParameterChanged(qlonglong nItemId, QString sName, QString sKey);
    void SlotDataSourcePropertyParameterChanged(qlonglong nItemId, qlonglong nIndex, QString sName, QString sKey);
    void SlotFilterPropertyParameterChanged(qlonglong nFilterId, QString sName, QString sKey);
    void on_m_pRemoveDataB_clicked();
    void on_m_pAddDataB_clicked();
    void on_m_pCloseB_clicked();
    void on_m_pDataSourceTable_itemSelectionChanged();
    void on_m_pDataSourceTable_itemChanged(QTableWidgetItem* pCell);
    void on_m_pDataSourceTable_itemClicked(QTableWidgetItem* pCell);
    void on_CAnalyzeItemPropertyDock_featuresChanged(QDockWidget::DockWidgetFeatures eFeatures);
    void on_CAnalyzeItemPropertyDock_visibilityChanged(bool bVisible);

private:
    void ConnectEditor(CCustomDataWidget* pEditor);
    void RefreshItemTree();
    void RefreshDataTree();
    void RefreshDataSourceTable();
    // The rows of a pack's properties, grouped by category, into the tree.
    void AddPackRows(QTreeWidget* pTree, const CDataPropertyPack& qPack, int nKind);
    void SaveCollapsedCategories(QTreeWidget* pTree);
    void RestoreExpandedCategories(QTreeWidget* pTree);
    CDataPropertyPack* GetPropertyPack(int nKind);
    qint64 GetCurrentFilterId() const;
    // The pack and row name behind an editor's identifier; null when either
    // is missing.
    CDataPropertyPack* PackOfEditor(const QPoint& qId, QString& sName);
    // Calls the pack's hook when the write into "Value" changed it.
    void Announce(CDataPropertyPack* pPack, const QString& sName);
    // The edit of one editor: fWrite writes the row's "Value" (false: the
    // value is refused), then the owner is told when it changed. Ignored
    // while the dock refreshes itself unless bAlways.
    void WriteEditorValue(const QPoint& qId, bool bAlways, const std::function<bool(CDataProperty&)>& fWrite);
    // The same for a value that is always taken.
    void SetEditorValue(const QPoint& qId, bool bAlways, const std::function<void(CDataProperty&)>& fWrite);
    // Stores a row's "Value" as its text form, kept even when it equals
    // some default: the row's owner reads it with its own default, which
    // need not be the dock's (a ticked box dropped as "the default true"
    // read back as false). Whole numbers and reals keep 999999, the
    // "unset" mark both sides share.
    static void StoreRowValue(CDataProperty& qRow, const QString& sText);
    // Refreshes (or, for "IsVisible", shows or hides) a row from a copy of
    // its property.
    void RefreshRow(QTreeWidgetItem* pRow, QTreeWidget* pTree, const CDataPropertyPack& qPack, const QString& sName,
                    const QString& sKey, bool bGuardEditor);
    // The filter of data source nRow of the active item; null when either is missing.
    CDataFilter* FilterOfRow(int nRow) const;
    void SelectDataSourceRow(int nRow);
    // The filter kinds that make a filter over the view's simulation.
    void AddFilterOfKind(int nType, qint64 nSimulationId, qint64 nViewId);

    Ui::CAnalyzeItemPropertyDock* m_pUi = nullptr;
    bool m_bUpdating = false;
    qint64 m_nItemId = -1;
    qint64 m_nDataSourceIndex = -1;
    QStringList m_SourcePropertyNames;
    QVector<QTreeWidgetItem*> m_SourcePropertyRows;
    QStringList m_FilterPropertyNames;
    QVector<QTreeWidgetItem*> m_FilterPropertyRows;
    QStringList m_ItemPropertyNames;
    QVector<QTreeWidgetItem*> m_ItemPropertyRows;
    QStringList m_CollapsedCategories;
};
