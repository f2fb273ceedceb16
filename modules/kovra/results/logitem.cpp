#include "modules/kovra/results/logitem.h"

#include "modules/kovra/results/kovralog.h"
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

bool CLogItem::ReadLogFile()
{
    // A failed read leaves the table as it was.
    QStringList qLines;
    return ReadLogLines(GetLogFileName(), qLines) && ReadKovraLogTable(qLines, m_sTable);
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
