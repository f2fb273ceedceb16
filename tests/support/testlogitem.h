#pragma once
// A log item of an unstructured solver's simulation for tests (selectable
// mask 32): reads "FileName" in the separator-and-header layout, as the
// Tirsa and Grusk log items do.
#include "core/item.h"
#include "simulation/logtable.h"

class CTestLogItem : public CItem
{
public:
    CTestLogItem()
    {
        SetType(1);
        SetSelectableMask(32);
    }
    bool IsLogItem() const override { return true; }
    QString GetLogFileName() const override { return GetString("FileName", QString()); }
    QStringList GetLogHeaders() const override { return m_sTable.m_qColumnNames; }
    qint64 GetLogRowCount() const override { return m_sTable.m_qRowTexts.size(); }
    QVector<QStringList> GetLogRows() const override { return m_sTable.m_qRowTexts; }
    QVector<QVector<double>> GetLogValues() const override { return m_sTable.m_qRowValues; }
    bool IsLogColumnValid(int nColumn) const override { return m_sTable.IsColumnValid(nColumn); }
    bool ReadLogFile() override
    {
        const SLogFileData sRead(GetLogFileName());
        if (!sRead.m_bValid)
            return false;
        m_sTable = sRead;
        return true;
    }

    SLogFileData m_sTable;
};
