#pragma once
// The modal dialogs that filters and analysis items open, reached through one
// small injectable layer so that tests and batch mode answer them instead of
// blocking. Code calls AnalysisDialogs(); the default shows the program's
// dialogs where they exist and otherwise answers as a cancelled dialog.

#include <QIcon>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QVector>

class IAnalysisDialogs
{
public:
    virtual ~IAnalysisDialogs() = default;
    // The column dialog of a data filter, titled sTitle, for a data source of
    // item nItemId (whose column roles, column-list count and column-count
    // range the dialog shows). bPlottableOnly offers only the filter's
    // plottable columns. qColumns holds the proposed columns on entry and the
    // first chosen column list after acceptance; false when cancelled.
    virtual bool SelectColumns(const QString& sTitle, qint64 nFilterId, bool bPlottableOnly, qint64 nItemId,
                               QVector<qint64>& qColumns) = 0;
    // The range-filter dialog of a data filter. On acceptance, the column ids
    // and their ranges (x minimum, y maximum; minimum above maximum: no
    // range); false when cancelled.
    virtual bool EditRangeFilters(qint64 nFilterId, QVector<qint64>& qColumnIds, QVector<QPointF>& qRanges) = 0;
    // The chooser of selectables of one simulation in one view whose base
    // mask lies within one of qMasks, titled sTitle with sHeadline above the
    // list; qIds holds the ticked ids on entry and the chosen ones after
    // acceptance; false when cancelled.
    virtual bool ChooseSelectables(const QString& sTitle, const QString& sHeadline, qint64 nSimulationId,
                                   qint64 nViewId, const QVector<qint64>& qMasks, QVector<qint64>& qIds) = 0;
    // A check list of texts, every row ticked at first, titled sTitle with
    // sLabel above the list and the window icon sIcon. After acceptance
    // qChosen holds the indexes of the ticked rows in list order; false when
    // cancelled.
    virtual bool ChooseListEntries(const QString& sTitle, const QString& sLabel, const QString& sIcon,
                                   const QStringList& qTexts, QVector<qint64>& qChosen) = 0;
    // The chooser of the given selectables of one simulation in one view,
    // titled sTitle with sHeadline above the list; qIds holds the ids ticked
    // at first on entry (none for a new choice) and the ticked ids after
    // acceptance; false when cancelled.
    virtual bool ChooseCandidates(const QString& sTitle, const QString& sHeadline, qint64 nSimulationId,
                                  qint64 nViewId, const QVector<qint64>& qCandidates, QVector<qint64>& qIds) = 0;
    // The column dialog over a list of variables (ids with their names and
    // icons) rather than a filter's columns, titled sTitle: between nMinCount
    // and nMaxCount picks, each in the role of its position. qChosen holds
    // the present picks on entry and the chosen ones after acceptance (empty
    // when none); false when cancelled. The base answers as cancelled.
    virtual bool ChooseVariables(const QString& sTitle, const QVector<qint64>& qIds, const QStringList& qNames,
                                 const QList<QIcon>& qIcons, const QStringList& qRoleNames, int nMinCount,
                                 int nMaxCount, QVector<qint64>& qChosen);
};

// The dialogs in force. Never null.
IAnalysisDialogs* AnalysisDialogs();
// Installs a dialog layer (not owned); null restores the default.
void SetAnalysisDialogs(IAnalysisDialogs* pDialogs);
