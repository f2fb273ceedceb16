/*
 * Answers the framework's dialog requests by running dialogs through UserPrompt(), either here or
 * by way of AnalysisServices. AnalysisDialogs() hands out the installed layer or, when none is
 * set, one static default object. In that default, an accepted request overwrites the caller's
 * lists, and a cancelled one leaves them as they were on entry.
 */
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
        // The proposed columns are copied into the dialog here; qColumns itself is not written
        // until the dialog has been accepted.
        qDialog.SetAnalyzeItem(nItemId, QList<qint64>(qColumns.begin(), qColumns.end()));
        // The dialog of an item that is gone is rejected before it shows.
        if (!CAnalyzeItemManager::Instance()->GetItem(nItemId))
            return false;
        if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
            return false;
        // Only the first column list is returned. When the dialog has no list, value(0) yields an
        // empty one, so an accepted dialog can still leave qColumns empty.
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
        // Both lists are output only: what they hold on entry is not passed to the dialog, and
        // they are replaced together.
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
    bool ChooseVariables(const QString& sTitle, const QVector<qint64>& qIds, const QStringList& qNames,
                         const QList<QIcon>& qIcons, const QStringList& qRoleNames, int nMinCount, int nMaxCount,
                         QVector<qint64>& qChosen) override
    {
        // The same dialog as in SelectColumns, but filled from the caller's lists instead of a
        // filter and an item, so no item has to exist for it.
        CDataSourceDialog qDialog;
        qDialog.SetTitle(sTitle);
        qDialog.SetSources(QList<qint64>(qIds.begin(), qIds.end()), qNames, qIcons, qRoleNames, nMinCount,
                           nMaxCount, QList<qint64>(qChosen.begin(), qChosen.end()));
        if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
            return false;
        const QList<qint64> qPicked = qDialog.GetSelections().value(0);
        qChosen = QVector<qint64>(qPicked.begin(), qPicked.end());
        return true;
    }
};

CDefaultAnalysisDialogs g_qDefaultAnalysisDialogs;
// Null means that the default is in force. The pointer is not owned, so an installed layer must
// stay alive until another one, or null, is set.
IAnalysisDialogs* g_pAnalysisDialogs = nullptr;

} // namespace

// The one request with a body: a layer that does not override it still compiles, and its callers
// see a cancel with the picks untouched.
bool IAnalysisDialogs::ChooseVariables(const QString&, const QVector<qint64>&, const QStringList&,
                                       const QList<QIcon>&, const QStringList&, int, int, QVector<qint64>&)
{
    return false;
}

IAnalysisDialogs* AnalysisDialogs()
{
    // Decided anew at each call, so a newly installed layer serves the next caller, while a
    // pointer kept from an earlier call still leads to the old layer.
    return g_pAnalysisDialogs ? g_pAnalysisDialogs : &g_qDefaultAnalysisDialogs;
}

// The replaced layer is not returned; a caller that wants to put it back must read
// AnalysisDialogs() beforehand.
void SetAnalysisDialogs(IAnalysisDialogs* pDialogs)
{
    g_pAnalysisDialogs = pDialogs;
}
