#include "analysis/analysisdialogs.h"

#include "core/debuglog.h"

namespace {

// Until the column and range-filter dialogs are part of the program, a
// question is answered as if the user had cancelled it: nothing changes.
class CDefaultAnalysisDialogs : public IAnalysisDialogs
{
public:
    bool SelectColumns(const QString& sTitle, qint64 nFilterId, bool, qint64, QVector<qint64>&) override
    {
        LogError(QString("%1: no column dialog for data filter %2; nothing chosen").arg(sTitle).arg(nFilterId));
        return false;
    }
    bool EditRangeFilters(qint64 nFilterId, QVector<qint64>&, QVector<QPointF>&) override
    {
        LogError(QString("No range-filter dialog for data filter %1; ranges unchanged").arg(nFilterId));
        return false;
    }
};

CDefaultAnalysisDialogs g_qDefaultAnalysisDialogs;
IAnalysisDialogs* g_pAnalysisDialogs = nullptr;

} // namespace

IAnalysisDialogs* AnalysisDialogs()
{
    return g_pAnalysisDialogs ? g_pAnalysisDialogs : &g_qDefaultAnalysisDialogs;
}

void SetAnalysisDialogs(IAnalysisDialogs* pDialogs)
{
    g_pAnalysisDialogs = pDialogs;
}
