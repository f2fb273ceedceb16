#include "simulation/unstructured/unslogitem.h"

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

bool CUnsLogItem::ReadLogFile()
{
    SLogFileData sData(GetLogFileName());
    if (!sData.m_bValid)
        return false;
    m_sTable = std::move(sData);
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
