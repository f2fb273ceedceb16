#pragma once
// The filter over the table of a solver log item: one sample per row of the
// table, one column per column of the table (numbered from 0), plus "Line #"
// (-17, the row number from 1) and the filter type. It keeps only the ids
// that lead to its item and reads the table anew on every access, so rows
// the item no longer has read as missing. Range filters find their columns
// again by name after a restore, so they follow a column that moved.

#include "analysis/datafilter.h"

class CItem;

class CTabularDataFilter : public CDataFilter
{
    Q_OBJECT
public:
    static constexpr qint64 LineColumn = -17;

    // Over the item of the selectable; registers itself.
    explicit CTabularDataFilter(qint64 nSelectableId);
    // The form a restore makes before RestoreState; registers itself.
    CTabularDataFilter(qint64 nViewId, qint64 nSimulationId, qint64 nItemId);
    ~CTabularDataFilter() override;

    void CreateProperties() override;
    // The base state, then the key of every range column.
    QByteArray SaveState() const override;
    bool RestoreState(const QByteArray& qState, double dVersion) override;
    void ApplyFilters(qint64 nReportCount, bool bNotify) override;
    QList<qint64> GetColumnIds() const override;
    // Table columns whose cells all read as numbers.
    bool IsPlottableColumn(qint64 nColumnId) const override;
    QString GetColumnName(qint64 nColumnId) const override;
    QIcon GetColumnIcon(qint64 nColumnId) const override;
    double GetValue(int nSample, qint64 nColumnId) const override;
    QVector<double> GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples, bool bVisibleOnly) const override;
    QString GetValueText(int nSample, qint64 nColumnId) const override;
    QStringList GetValueTextsInRange(qint64 nColumnId, QPair<int, int> qSamples, bool bVisibleOnly) const override;
    // qint64 column id, then the column's name (empty for the others).
    QByteArray GetColumnKey(qint64 nColumnId) const override;
    // A table column by its name in the current table, -1 when gone; other
    // ids as stored.
    qint64 FindColumnByKey(const QByteArray& qKey) const override;

    // New samples from the item's rows.
    void ReloadSamples();

private:
    void Construct();
    // The log item, null when it or its simulation is gone.
    const CItem* Item() const;
    // The value of a table cell: 999999 outside the rows or the row.
    static double CellValue(const QVector<QVector<double>>& qRows, qint64 nRow, qint64 nColumn);
    static QString CellText(const QVector<QStringList>& qRows, qint64 nRow, qint64 nColumn);
};
