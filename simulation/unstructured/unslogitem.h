#pragma once
// One solver log file of an unstructured simulation (item kind 1, selectable
// mask 32): its name ("LogName") and path ("FileName") are saved with the
// simulation; the table read from the file lives in memory only, so a
// restored item shows no rows until it is loaded again. Its main selectable
// offers the tabular data filter alone.

#include "core/item.h"
#include "simulation/logtable.h"

class CUnsLogItem : public CItem
{
public:
    static constexpr qint64 ItemKind = 1;
    static constexpr qint64 LogMask = 32;
    // The analysis filter that reads tables.
    static constexpr qint64 TabularDataFilter = 6;

    CUnsLogItem();
    ~CUnsLogItem() override;

    bool IsLogItem() const override { return true; }
    QString GetLogFileName() const override;
    QStringList GetLogHeaders() const override { return m_sTable.m_qColumnNames; }
    qint64 GetLogRowCount() const override { return m_sTable.m_qRowTexts.size(); }
    QVector<QStringList> GetLogRows() const override { return m_sTable.m_qRowTexts; }
    QVector<QVector<double>> GetLogValues() const override { return m_sTable.m_qRowValues; }
    // False for a column outside the table.
    bool IsLogColumnValid(int nColumn) const override { return m_sTable.IsColumnValid(nColumn); }
    void CreateMainSelectable(qint64 nViewId) override;

    // Reads "FileName" into the table; false, with the table as it was, when
    // the file is missing, unreadable or holds no log table.
    bool ReadLogFile() override;

private:
    SLogFileData m_sTable;
};
