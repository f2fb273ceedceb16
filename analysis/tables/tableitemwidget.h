#pragma once
// The widget of a table item: a sortable grid with one block of rows per data
// source of the item, one row per sample of the source's filter. Column 0
// holds a dot in the source's colour, columns 1 to n the values of the
// source's chosen columns. Rows of samples that do not remain are hidden; the
// table's row selection and the filters' sample selection follow each other.
//
// The row cache keeps, per data source and sample, the cells of the sample's
// row (the table owns them). Rows move when the table sorts, so the row of a
// sample is always asked of its first cell. When the column count falls, the
// table deletes the cells of the removed columns and the cache is cut to the
// table's width, so no cached pointer outlives its cell.

#include "analysis/analyzeitemwidget.h"

#include <QItemSelectionModel>
#include <QTableWidgetItem>

class CTableItem;
class CTableWidget;

namespace Ui {
class CTableItemWidget;
}

// A cell that sorts by its number (the user role), not by its text.
class CNumberTableWidgetItem : public QTableWidgetItem
{
public:
    CNumberTableWidgetItem() : QTableWidgetItem(0) {}
    bool operator<(const QTableWidgetItem& o) const override;
};

class CTableItemWidget : public CAnalyzeItemWidget
{
    Q_OBJECT
public:
    using RowCells = QVector<QTableWidgetItem*>;
    using SourceRows = QVector<RowCells>;

    CTableItemWidget(qint64 nItemId, QWidget* pParent = nullptr);
    ~CTableItemWidget() override;

    void Rebuild() override;
    void OnDataSourceAdded(qint64 nIndex) override;
    void OnDataSourceRemoved(qint64 nIndex) override;
    void OnDataSourceChanged(qint64 nIndex) override;
    void OnSampleCountChanged(qint64 nIndex, qint64 nCount) override;
    void OnSampleDataChanged(qint64 nIndex) override;
    void OnSampleSelectionChanged(qint64 nIndex, qint64 nSample, qint64 nSenderId) override;
    void OnSamplesSelected(qint64 nIndex, QVector<qint64> qSamples, qint64 nSenderId) override;
    void OnSampleVisibleChanged(qint64 nIndex, qint64 nSample) override;
    void OnSamplesVisibleChanged(qint64 nIndex, QVector<qint64> qSamples) override;

    // Rebuilds the rows of one data source below the rows there are.
    void RefreshTable(qint64 nIndex);
    // Column count and headers from the item.
    void UpdateColumns();
    void RemoveSourceRows(qint64 nIndex);
    // Selects the rows of the listed samples that the filter holds selected,
    // merged into runs of rows; an echo of this item's own selection is ignored.
    void SelectSamples(qint64 nIndex, const QVector<qint64>& qSamples, qint64 nSenderId,
                       QItemSelectionModel::SelectionFlags eMode);
    // Each source keeps only its selected samples, and nothing stays selected.
    void ShowOnlySelected();
    // Whether some source's filter has a sample both selected and remaining.
    bool HasSelectedRemainingSample() const;

    CTableWidget* GetTable() const;
    const QVector<SourceRows>& GetRowCache() const { return m_qRows; }

    // The text of a value: whole numbers as QString::number gives them,
    // others in the format character and digits; 999999 is "-".
    static QString FormatNumber(double dValue, char cFormat, int nDigits);
    // The format character of a "Format" value: 1 'f', 2 'E', others 'G'.
    static char FormatCharacter(qint64 nFormat);

public slots:
    void SlotCustomContextMenuRequested(const QPoint& qPos);
    void SlotAnalyzeItemPropertyParameterChanged(qlonglong nItemId, QString sName, QString sKey);
    void SlotDataSourcePropertyParameterChanged(qlonglong nItemId, qlonglong nIndex, QString sName, QString sKey);
    void SlotDoubleClicked();
    // Hands the table's selection to the filters.
    void SlotTableSelectionChanged();

private:
    CTableItem* Item() const;
    bool AutoScroll() const;
    // Updates off on the widget and the table (and back on, in reverse).
    void SuspendUpdates();
    void ResumeUpdates();
    // Selects the rows, merged into runs, with the mode; scrolls to the
    // topmost when asked.
    void ApplyRowSelection(QVector<int> qRows, QItemSelectionModel::SelectionFlags eMode, bool bScroll);
    // The cached cells of every row cut to the table's width.
    void TrimCacheToColumns();

    Ui::CTableItemWidget* m_pUi = nullptr;
    bool m_bUpdating = false;
    QVector<SourceRows> m_qRows;
};
