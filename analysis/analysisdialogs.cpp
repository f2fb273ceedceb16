#include "analysis/analysisdialogs.h"

#include "core/debuglog.h"
#include "core/userprompt.h"
#include "docks/rangefilterdialog.h"

namespace {

// The program's dialogs, run through the prompt layer. Until the column
// dialog is part of the program, choosing columns is answered as if the user
// had cancelled it: nothing changes.
class CDefaultAnalysisDialogs : public IAnalysisDialogs
{
public:
    bool SelectColumns(const QString& sTitle, qint64 nFilterId, bool, qint64, QVector<qint64>&) override
    {
        LogError(QString("%1: no column dialog for data filter %2; nothing chosen").arg(sTitle).arg(nFilterId));
        return false;
    }
    bool EditRangeFilters(qint64 nFilterId, QVector<qint64>& qColumnIds, QVector<QPointF>& qRanges) override
    {
        CRangeFilterDialog qDialog;
        qDialog.SetDataFilter(int(nFilterId));
        if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
            return false;
        qColumnIds = qDialog.GetParameterIds();
        qRanges = qDialog.GetRanges();
        return true;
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
