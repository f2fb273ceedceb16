/*
 * Holds one log file as an item: the file name is kept as a string property, and ReadLogFile fills
 * the column and row tables from it.
 */
#include "modules/kovra/logitem.h"

#include "modules/kovra/kovralog.h"
#include "render/selectable/selectable.h"

CLogItem::CLogItem()
{
    SetType(ItemKind);
    SetSelectableMask(LogMask);
}

CLogItem::~CLogItem() = default;

QString CLogItem::GetLogFileName() const
{
    return GetString("FileName", QString());
}

bool CLogItem::IsLogColumnValid(int nColumn) const
{
    // The range test comes first, so an unread log or a column number out of range answers false
    // instead of indexing past the end.
    return nColumn >= 0 && nColumn < m_qColumnValid.size() && m_qColumnValid[nColumn];
}

bool CLogItem::ParseHeader(int nHeader, const QStringList& qLines, QStringList& qNames, LogColumnSpans& qSpans)
{
    return ParseKovraLogHeader(nHeader, qLines, qNames, qSpans);
}

bool CLogItem::ReadLogFile()
{
    QStringList qLines;
    SLogFileData sTable;
    // The lines are read before the table is parsed from them. The members are replaced only after
    // both steps succeed, so a failed reload keeps the previous table.
    if (!ReadLogLines(GetLogFileName(), qLines) || !ReadKovraLogTable(qLines, sTable))
        return false;
    m_qColumnNames = sTable.m_qColumnNames;
    m_qColumnValid = sTable.m_qColumnValid;
    m_qRowTexts = sTable.m_qRowTexts;
    m_qRowValues = sTable.m_qRowValues;
    return true;
}

void CLogItem::CreateMainSelectable(qint64 nViewId)
{
    // For view -1 the base calls this again for every view.
    CItem::CreateMainSelectable(nViewId);
    // Only the tabular data filter reads a log.
    if (nViewId != -1)
        if (ISelectable* pMain = GetMainSelectable(nViewId))
            pMain->SetAnalyzeDataFilterList({TabularDataFilter});
}
