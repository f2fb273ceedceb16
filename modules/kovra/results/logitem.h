#pragma once
// One log table that the Kovra solver writes during a run (item type 6,
// selectable mask 0x40000). The pack keeps the file's path ("FileName"), the
// log's name ("LogName") and how often the solver writes it ("LogEvery": 0
// every iteration, 1 every step, 2 every cycle). The table read from the
// file, the scope and the logged parameters live in memory only: a restored
// item shows no rows until the log is read again. Its main selectable
// offers the tabular data filter alone.

#include "modules/kovra/simulation/kovraitem.h"
#include "simulation/logtable.h"

class CLogItem : public CKovraItem
{
public:
    static constexpr qint64 ItemKind = 6;
    static constexpr qint64 LogMask = 0x40000;
    // The analysis filter that reads tables.
    static constexpr qint64 TabularDataFilter = 6;

    CLogItem();
    ~CLogItem() override;

    bool IsLogItem() const override { return true; }
    QString GetLogFileName() const override;
    QStringList GetLogHeaders() const override { return m_sTable.m_qColumnNames; }
    qint64 GetLogRowCount() const override { return m_sTable.m_qRowTexts.size(); }
    QVector<QStringList> GetLogRows() const override { return m_sTable.m_qRowTexts; }
    QVector<QVector<double>> GetLogValues() const override { return m_sTable.m_qRowValues; }
    bool IsLogColumnValid(int nColumn) const override { return m_sTable.IsColumnValid(nColumn); }
    // Reads "FileName" into the table; false, with the table as it was, when
    // the file is missing, unreadable or holds no acceptable header.
    bool ReadLogFile() override;
    void CreateMainSelectable(qint64 nViewId) override;

    // The items in the log's scope and the names of the logged parameters,
    // as the solver's global log gives them.
    void SetScopeIds(const QVector<qint64>& qIds) { m_qScopeIdList = qIds; }
    QVector<qint64> GetScopeIds() const { return m_qScopeIdList; }
    void SetParameters(const QStringList& qParameters) { m_qParameterList = qParameters; }
    QStringList GetParameters() const { return m_qParameterList; }

private:
    // Column names, validity, row texts and values of the last good read.
    SLogFileData m_sTable;
    QVector<qint64> m_qScopeIdList;
    QStringList m_qParameterList;
};
