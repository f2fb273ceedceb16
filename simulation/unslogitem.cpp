/*
 * Keeps a log file as a table in memory, which ReadLogFile replaces as a whole from the item's
 * "FileName" setting. The main selectable of each view is limited to the filter that reads such
 * tables.
 */
#include "simulation/unslogitem.h"

#include "simulation/logtable.h"
#include "render/selectable/selectable.h"

CUnsLogItem::CUnsLogItem()
{
    SetType(ItemKind);
    SetSelectableMask(LogMask);
}

CUnsLogItem::~CUnsLogItem() = default;

QString CUnsLogItem::GetLogFileName() const
{
    return GetString("FileName", QString());
}

bool CUnsLogItem::IsLogColumnValid(int nColumn) const
{
    // The range is tested first, so a column such as -1 gives false instead of an invalid access.
    return nColumn >= 0 && nColumn < m_qColumnValid.size() && m_qColumnValid[nColumn];
}

bool CUnsLogItem::ReadLogFile()
{
    const SLogFileData sData(GetLogFileName());
    // A failed read leaves the previous table in place.
    if (!sData.m_bValid)
        return false;
    m_qColumnNames = sData.m_qColumnNames;
    m_qColumnValid = sData.m_qColumnValid;
    m_qRowTexts = sData.m_qRowTexts;
    m_qRowValues = sData.m_qRowValues;
    return true;
}

void CUnsLogItem::CreateMainSelectable(qint64 nViewId)
{
    // For view -1 the base calls this again for every view.
    CItem::CreateMainSelectable(nViewId);
    // Only the tabular data filter reads a log.
    if (nViewId != -1)
        if (ISelectable* pMain = GetMainSelectable(nViewId))
            pMain->SetAnalyzeDataFilterList({TabularDataFilter});
}
