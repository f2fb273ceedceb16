#include "analysis/analysisdialogs.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/datasourcedialog.h"
#include "analysis/analysisservices.h"
#include "core/userprompt.h"
#include "docks/rangefilterdialog.h"

namespace {

// The program's dialogs, run through the prompt layer.
class CDefaultAnalysisDialogs : public IAnalysisDialogs
{
public:
    bool SelectColumns(const QString& sTitle, qint64 nFilterId, bool bPlottableOnly, qint64 nItemId,
                       QVector<qint64>& qColumns) override
    {
        CDataSourceDialog qDialog;
        qDialog.SelectFilter(nFilterId, bPlottableOnly);
        qDialog.SetTitle(sTitle);
        qDialog.SetAnalyzeItem(nItemId, QList<qint64>(qColumns.begin(), qColumns.end()));
        // The dialog of an item that is gone is rejected before it shows.
        if (!CAnalyzeItemManager::Instance()->GetItem(nItemId))
            return false;
        if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
            return false;
        const QList<qint64> qChosen = qDialog.GetSelections().value(0);
        qColumns = QVector<qint64>(qChosen.begin(), qChosen.end());
        return true;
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
    bool ChooseSelectables(const QString& sTitle, const QString& sHeadline, qint64 nSimulationId, qint64 nViewId,
                           const QVector<qint64>& qMasks, QVector<qint64>& qIds) override
    {
        return AnalysisServices::ChooseSelectables(sTitle, sHeadline, nSimulationId, nViewId, qMasks, qIds);
    }
    bool ChooseListEntries(const QString& sTitle, const QString& sLabel, const QString& sIcon,
                           const QStringList& qTexts, QVector<qint64>& qChosen) override
    {
        return AnalysisServices::ChooseListEntries(sTitle, sLabel, sIcon, qTexts, qChosen);
    }
    bool ChooseCandidates(const QString& sTitle, const QString& sHeadline, qint64 nSimulationId, qint64 nViewId,
                          const QVector<qint64>& qCandidates, QVector<qint64>& qIds) override
    {
        return AnalysisServices::ChooseCandidateSelectables(sTitle, sHeadline, nSimulationId, nViewId, qCandidates,
                                                            qIds);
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
