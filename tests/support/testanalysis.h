/*
 * Gives tests of the analysis framework kinds whose data they set and whose calls they can read
 * back. The filter serves columns from a map, the item hands out widgets that log notifications as
 * text, and the scripted dialogs take queued answers and log the questions. CTestAnalysisKinds
 * swaps factories for these classes into the global kind tables and puts the former ones back when
 * it ends. The helpers at the end empty the global registries, so that one test's items and
 * filters do not reach the next.
 */
#pragma once
// A data filter kind, an analysis item kind and an item widget for tests of
// the analysis framework, the dialog layer answered from a script, and the
// registration of the test kinds in the framework's kind tables.
#include "analysis/analysisdialogs.h"
#include "analysis/analysiskinds.h"
#include "analysis/analysisstream.h"
#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemwidget.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QList>
#include <QMap>
#include <QStringList>

// A filter whose samples are columns of values the test sets. Its own state
// bytes hold the columns after the base part.
class CTestDataFilter : public CDataFilter
{
public:
    explicit CTestDataFilter(int nType = 7, qint64 nSimulationId = -1, qint64 nViewId = -1, qint64 nItemId = -1,
                             bool bRegister = true)
        : CDataFilter(nType, nSimulationId, bRegister)
    {
        m_nViewId = nViewId;
        m_nItemId = nItemId;
    }

    // New samples: each column's values, all of one length.
    void SetColumns(const QMap<qint64, QVector<double>>& qColumns)
    {
        // The columns are stored before the resample is announced, so whatever reads values during
        // that call gets the new ones. The sample count comes from the column with the lowest id,
        // hence the need for equal lengths; an empty map means 0 samples.
        m_qColumns = qColumns;
        FinishResample(qColumns.isEmpty() ? 0 : qColumns.first().size());
    }
    // Samples dropped by the kind's own step of the filtering pass.
    void SetKindExcluded(const QVector<qint64>& qSamples)
    {
        m_qKindExcluded = qSamples;
        ApplyFilters(-1, true);
    }
    void AskForPick(const QString& sProperty, qint64 nComponent) { RequestPick(sProperty, nComponent); }

    QByteArray SaveState() const override
    {
        QByteArray q;
        QDataStream s(&q, QIODevice::WriteOnly);
        // The base state goes in as one byte array, which carries its own length, so RestoreState
        // can split it off without knowing its layout. The column count and the pairs of id and
        // values follow. Samples set by SetKindExcluded are not part of the state.
        s << CDataFilter::SaveState() << qint64(m_qColumns.size());
        for (auto it = m_qColumns.begin(); it != m_qColumns.end(); ++it)
            s << it.key() << it.value();
        return q;
    }
    bool RestoreState(const QByteArray& qState, double dVersion) override
    {
        // Counts attempts, so a restore that fails on bad data is counted too.
        ++m_nRestores;
        QDataStream s(qState);
        QByteArray qBase;
        qint64 nColumns = 0;
        s >> qBase >> nColumns;
        // The stream status is tested first, so a truncated state never reaches the base class.
        // The 12 is the least a column can take: 8 bytes for its id and 4 for the length of an
        // empty vector, so a count of 3 needs at least 36 more bytes. This stops a damaged count
        // before the loop starts.
        if (s.status() != QDataStream::Ok || !CDataFilter::RestoreState(qBase, dVersion) || nColumns < 0 ||
            !AnalysisStream::CanHold(s, quint64(nColumns), 12))
            return false;
        // Columns are collected in a local map, so a read that fails halfway leaves m_qColumns
        // unchanged.
        QMap<qint64, QVector<double>> qColumns;
        for (qint64 i = 0; i < nColumns; ++i) {
            qint64 nId = 0;
            QVector<double> qValues;
            s >> nId;
            if (!AnalysisStream::ReadVector(s, qValues))
                return false;
            qColumns.insert(nId, qValues);
        }
        m_qColumns = qColumns;
        ApplyFilters(-1, true);
        return true;
    }
    bool CanToggleVisible() const override { return m_bCanToggleVisible; }
    void ApplyFilters(qint64 nReportCount, bool bNotify) override { FilterPass(nReportCount, bNotify); }
    QList<qint64> GetColumnIds() const override
    {
        // The two special columns come first, then the test's columns by ascending id. A test may
        // supply values for SelectableColumn itself; the loop skips that id so that it is not
        // listed twice.
        QList<qint64> q{FilterTypeColumn, SelectableColumn};
        for (qint64 n : m_qColumns.keys())
            if (n != SelectableColumn)
                q.append(n);
        return q;
    }
    QString GetColumnName(qint64 nColumnId) const override
    {
        const QString s = SpecialColumnName(nColumnId);
        // Column 3 is named "Var3"; a negative id without a special name gets an empty string.
        return s.isEmpty() && nColumnId >= 0 ? QString("Var%1").arg(nColumnId) : s;
    }
    QIcon GetColumnIcon(qint64) const override { return QIcon(); }
    double GetValue(int nSample, qint64 nColumnId) const override
    {
        // The filter type is the same for every sample, so this column answers even for a sample
        // number out of range. In other columns an unknown id or sample gives MissingValue.
        if (nColumnId == FilterTypeColumn)
            return m_nType;
        const QVector<double> q = m_qColumns.value(nColumnId);
        return nSample >= 0 && nSample < q.size() ? q[nSample] : double(MissingValue);
    }
    QVector<double> GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples, bool bVisibleOnly) const override
    {
        QVector<double> q;
        // Both ends of the range are included and cut to the samples there are: (-2, 1) on five
        // samples reads samples 0 and 1. A column with no value for a sample still adds
        // MissingValue, so results for different columns over the same range line up.
        for (int i = qMax(0, qSamples.first); i <= qSamples.second && i < m_nSampleCount; ++i)
            if (!bVisibleOnly || IsSampleVisible(i))
                q.append(GetValue(i, nColumnId));
        return q;
    }
    QByteArray GetColumnKey(qint64 nColumnId) const override
    {
        QByteArray q;
        QDataStream s(&q, QIODevice::WriteOnly);
        s << nColumnId;
        return q;
    }
    qint64 FindColumnByKey(const QByteArray& qKey) const override
    {
        QDataStream s(qKey);
        qint64 n = -1;
        s >> n;
        // A failed read sets n to 0, which is a valid column id, so the status decides: an empty
        // key gives -1. Whether the filter has such a column is not checked.
        return s.status() == QDataStream::Ok ? n : -1;
    }

    bool m_bCanToggleVisible = true;
    int m_nRestores = 0;

protected:
    void ExcludeSamples(QVector<qint64>& qRemaining) const override
    {
        // Works on the list of samples still in the pass, so numbers that were already dropped or
        // never existed have no effect.
        for (qint64 n : m_qKindExcluded)
            qRemaining.removeAll(n);
    }

private:
    QMap<qint64, QVector<double>> m_qColumns;
    QVector<qint64> m_qKindExcluded;
};

// A widget that writes down every notification its item sends.
class CTestAnalyzeItemWidget : public CAnalyzeItemWidget
{
public:
    // Created without a parent widget.
    explicit CTestAnalyzeItemWidget(qint64 nItemId) : CAnalyzeItemWidget(nItemId, nullptr) {}
    void Rebuild() override { m_qCalls << "rebuild"; }
    void OnDataSourceAdded(qint64 i) override { m_qCalls << QString("added %1").arg(i); }
    void OnDataSourceRemoved(qint64 i) override { m_qCalls << QString("removed %1").arg(i); }
    void OnDataSourceChanged(qint64 i) override { m_qCalls << QString("changed %1").arg(i); }
    void OnSampleCountChanged(qint64 i, qint64 n) override { m_qCalls << QString("count %1 %2").arg(i).arg(n); }
    void OnSampleDataChanged(qint64 i) override { m_qCalls << QString("data %1").arg(i); }
    void OnSampleSelectionChanged(qint64 i, qint64 n, qint64 nSender) override
    {
        m_qCalls << QString("selection %1 %2 %3").arg(i).arg(n).arg(nSender);
    }
    void OnSamplesSelected(qint64 i, QVector<qint64> q, qint64 nSender) override
    {
        // An empty sample list leaves its place blank, so source 1 with no samples and sender 5 is
        // logged as "selected 1  5", with two spaces. Expected texts must match this exactly.
        m_qCalls << QString("selected %1 %2 %3").arg(i).arg(Join(q)).arg(nSender);
    }
    void OnSampleVisibleChanged(qint64 i, qint64 n) override { m_qCalls << QString("visible %1 %2").arg(i).arg(n); }
    void OnSamplesVisibleChanged(qint64 i, QVector<qint64> q) override
    {
        m_qCalls << QString("visibles %1 %2").arg(i).arg(Join(q));
    }
    static QString Join(const QVector<qint64>& q)
    {
        QStringList qParts;
        for (qint64 n : q)
            qParts << QString::number(n);
        return qParts.join(',');
    }
    // Grows over the widget's life in order of arrival; a test that looks at one step clears it
    // first.
    QStringList m_qCalls;
};

// An item of any type code that draws from the filter kinds it is given and
// shows itself in test widgets.
class CTestAnalyzeItem : public CAnalyzeItem
{
public:
    explicit CTestAnalyzeItem(int nType = 4, const QVector<qint64>& qSupported = {0, 7}, bool bRegister = true)
        : CAnalyzeItem(nType)
    {
        SetSupportedDataFilterTypeList(qSupported);
        CreateProperties();
        // Registration comes last, so the manager is given an item whose supported filters and
        // properties are already set.
        if (bRegister)
            CAnalyzeItemManager::Instance()->Register(this);
    }
    void OnDataSourcesChanged() override { ++m_nChanges; }
    CAnalyzeItemWidget* GetWidget(int nIndex) override
    {
        if (nIndex < 0 || nIndex >= WidgetCount)
            return nullptr;
        // Widgets are made on first request and kept, so repeated calls return the same object and
        // its log goes on. Asking for one therefore changes the item's state: an index not yet
        // requested has no widget to log anything.
        if (!m_pWidgets[nIndex])
            m_pWidgets[nIndex] = new CTestAnalyzeItemWidget(m_nId);
        return m_pWidgets[nIndex];
    }
    // The cast holds because GetWidget creates no other class; an index out of range gives null
    // here too.
    CTestAnalyzeItemWidget* TestWidget(int nIndex) { return static_cast<CTestAnalyzeItemWidget*>(GetWidget(nIndex)); }
    void TriggerDataSourceAction(int nIndex, const QString& sName) override
    {
        m_qActions << QString("%1/%2").arg(nIndex).arg(sName);
    }
    bool IsSingleDataSource() const override { return m_bSingleDataSource; }
    QPair<int, int> GetColumnCountRange() const override { return m_qColumnCountRange; }

    bool m_bSingleDataSource = false;
    QPair<int, int> m_qColumnCountRange{2, -1};
    int m_nChanges = 0;
    QStringList m_qActions;
};

// The dialog layer answered from a script: each column question takes the
// next answer (cancel when none is left), and every question is logged.
class CScriptedAnalysisDialogs : public IAnalysisDialogs
{
public:
    // Construction alone puts the script in place of the dialog layer. The destructor sets null
    // and not the former layer, so script objects should not overlap in time.
    CScriptedAnalysisDialogs() { SetAnalysisDialogs(this); }
    ~CScriptedAnalysisDialogs() override { SetAnalysisDialogs(nullptr); }

    bool SelectColumns(const QString& sTitle, qint64 nFilterId, bool bPlottableOnly, qint64 nItemId,
                       QVector<qint64>& qColumns) override
    {
        // The question is logged before an answer is looked for, so cancelled ones appear too,
        // with the columns as they were passed in. Flags print as 1 or 0: "Pick|3|1|-1|4,5" asks
        // filter 3 for plottable columns, with 4 and 5 preset.
        m_qAsked << QString("%1|%2|%3|%4|%5")
                        .arg(sTitle)
                        .arg(nFilterId)
                        .arg(bPlottableOnly)
                        .arg(nItemId)
                        .arg(CTestAnalyzeItemWidget::Join(qColumns));
        if (m_qColumnAnswers.isEmpty())
            return false;
        // A queued empty list is still an answer: the call returns true with no columns, unlike an
        // empty queue, which returns false and leaves qColumns alone.
        qColumns = m_qColumnAnswers.takeFirst();
        return true;
    }
    bool EditRangeFilters(qint64 nFilterId, QVector<qint64>& qColumnIds, QVector<QPointF>& qRanges) override
    {
        m_qAsked << QString("ranges|%1|%2").arg(nFilterId).arg(CTestAnalyzeItemWidget::Join(qColumnIds));
        if (m_qRangeAnswers.isEmpty())
            return false;
        // The ids are read with first() because takeFirst() removes the whole pair. Taking the
        // ranges first would join them to the ids of the next answer.
        qColumnIds = m_qRangeAnswers.first().first;
        qRanges = m_qRangeAnswers.takeFirst().second;
        return true;
    }

    bool ChooseSelectables(const QString& sTitle, const QString& sHeadline, qint64 nSimulationId, qint64 nViewId,
                           const QVector<qint64>& qMasks, QVector<qint64>& qIds) override
    {
        m_qAsked << QString("%1|%2|%3|%4|%5|%6")
                        .arg(sTitle, sHeadline)
                        .arg(nSimulationId)
                        .arg(nViewId)
                        .arg(CTestAnalyzeItemWidget::Join(qMasks))
                        .arg(CTestAnalyzeItemWidget::Join(qIds));
        if (m_qSelectableAnswers.isEmpty())
            return false;
        qIds = m_qSelectableAnswers.takeFirst();
        return true;
    }

    bool ChooseListEntries(const QString& sTitle, const QString& sLabel, const QString& sIcon,
                           const QStringList& qTexts, QVector<qint64>& qChosen) override
    {
        m_qAsked << QString("list|%1|%2|%3|%4").arg(sTitle, sLabel, sIcon, qTexts.join(','));
        if (m_qListAnswers.isEmpty())
            return false;
        qChosen = m_qListAnswers.takeFirst();
        return true;
    }
    bool ChooseCandidates(const QString& sTitle, const QString& sHeadline, qint64 nSimulationId, qint64 nViewId,
                          const QVector<qint64>& qCandidates, QVector<qint64>& qIds) override
    {
        m_qAsked << QString("candidates|%1|%2|%3|%4|%5")
                        .arg(sTitle, sHeadline)
                        .arg(nSimulationId)
                        .arg(nViewId)
                        .arg(CTestAnalyzeItemWidget::Join(qCandidates));
        // Kept apart from the question's text and added on cancel as well, so entry n belongs to
        // the n-th ChooseCandidates call.
        m_qCandidatesTicked << qIds;
        if (m_qCandidateAnswers.isEmpty())
            return false;
        qIds = m_qCandidateAnswers.takeFirst();
        return true;
    }
    bool ChooseVariables(const QString& sTitle, const QVector<qint64>& qIds, const QStringList& qNames,
                         const QList<QIcon>& qIcons, const QStringList& qRoleNames, int nMinCount, int nMaxCount,
                         QVector<qint64>& qChosen) override
    {
        // Icons are logged by number, the limits as min..max and the preset choice last. Ids 1 and
        // 2 named p and u, roles X and Y, two icons, limits 1 and 2 and id 1 preset give
        // "variables|Pick|1,2|p,u|X,Y|2|1..2|1".
        m_qAsked << QString("variables|%1|%2|%3|%4|%5|%6..%7|%8")
                        .arg(sTitle, CTestAnalyzeItemWidget::Join(qIds), qNames.join(','), qRoleNames.join(','))
                        .arg(qIcons.size())
                        .arg(nMinCount)
                        .arg(nMaxCount)
                        .arg(CTestAnalyzeItemWidget::Join(qChosen));
        if (m_qVariableAnswers.isEmpty())
            return false;
        qChosen = m_qVariableAnswers.takeFirst();
        return true;
    }

    QList<QVector<qint64>> m_qColumnAnswers;
    QList<QPair<QVector<qint64>, QVector<QPointF>>> m_qRangeAnswers;
    QList<QVector<qint64>> m_qSelectableAnswers;
    QList<QVector<qint64>> m_qListAnswers;      // answers for ChooseListEntries; empty: cancel
    QList<QVector<qint64>> m_qCandidateAnswers; // answers for ChooseCandidates; empty: cancel
    QList<QVector<qint64>> m_qCandidatesTicked; // the ids ticked at first, per ChooseCandidates
    QList<QVector<qint64>> m_qVariableAnswers;  // answers for ChooseVariables; empty: cancel
    // One log for the questions of all methods, in the order they were asked.
    QStringList m_qAsked;
};

// The test kinds in the framework's tables for the life of the object: saved
// filters of codes 0 (a grid line, which needs its item) and 7 (which needs
// simulation and view) come back as test filters, dropped selectables of
// kinds 0 and 7 make test filters over the selectable, and items of codes 0
// to 6 are test items.
class CTestAnalysisKinds
{
public:
    CTestAnalysisKinds()
    {
        // Setting a factory returns the one it replaces. Code 0 is handled before 7, so position 0
        // of both lists holds the former factory of code 0 and position 1 that of code 7; the
        // destructor relies on this order.
        for (int nType : {0, 7}) {
            // The factory is called with the view before the simulation, while the filter's
            // constructor takes the simulation first, so the two are swapped here.
            m_qRestored << AnalysisKinds::SetRestoredFilterFactory(nType, [nType](qint64 nView, qint64 nSim, qint64 nItem) {
                return new CTestDataFilter(nType, nSim, nView, nItem);
            });
            // Captures the object because the direction is looked up when a filter is made, so a
            // test can fill m_qLineDirections after construction.
            m_qSelectable << AnalysisKinds::SetSelectableFilterFactory(nType, [this, nType](qint64 nSelectableId) {
                auto* p = new CTestDataFilter(nType, -1, -1, -1);
                // The direction travels as the text of a number in a property, "0" when the test
                // set none for this selectable.
                p->SetProperty(CDataProperty("Hidden", "LineDirection", "LineDirection", 0,
                                             QString::number(m_qLineDirections.value(nSelectableId, 0))));
                m_qFilterSelectables << nSelectableId;
                return p;
            });
        }
        for (int nType = 0; nType <= 6; ++nType)
            m_qItems << AnalysisKinds::SetItemFactory(nType, [nType](qint64) { return new CTestAnalyzeItem(nType); });
    }
    ~CTestAnalysisKinds()
    {
        // Puts back the factories that were found at construction. Nested objects must therefore
        // end in reverse order, or a factory of a destroyed object would return to the table.
        AnalysisKinds::SetRestoredFilterFactory(0, m_qRestored.value(0));
        AnalysisKinds::SetRestoredFilterFactory(7, m_qRestored.value(1));
        AnalysisKinds::SetSelectableFilterFactory(0, m_qSelectable.value(0));
        AnalysisKinds::SetSelectableFilterFactory(7, m_qSelectable.value(1));
        for (int nType = 0; nType <= 6; ++nType)
            AnalysisKinds::SetItemFactory(nType, m_qItems.value(nType));
    }

    // The "LineDirection" of the filters made over each selectable (0 when absent).
    QMap<qint64, int> m_qLineDirections;
    // The selectables the filters were made over, in order.
    QVector<qint64> m_qFilterSelectables;

private:
    QList<AnalysisKinds::RestoredFilterFactory> m_qRestored;
    QList<AnalysisKinds::SelectableFilterFactory> m_qSelectable;
    QList<AnalysisKinds::ItemFactory> m_qItems;
};

namespace TestAnalysis {

inline CDataFilterManager* Filters()
{
    return CDataFilterManager::Instance();
}

inline CAnalyzeItemManager* Items()
{
    return CAnalyzeItemManager::Instance();
}

// Runs the deletions the event loop would run.
inline void FlushDeletes()
{
    // Objects given to deleteLater() stay alive until their event is delivered, which a test that
    // runs no event loop has to do itself. The null receiver covers all objects of the thread.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Deletes every analysis item and removes every data filter.
inline void ClearRegistries()
{
    // Items go before filters, and their pending deletions are run in between, so that no item
    // waiting for deletion is still around when the filters are removed.
    Items()->DeleteAllItems();
    FlushDeletes();
    for (CDataFilter* p : Filters()->GetFilters())
        Filters()->RemoveFilter(p->GetId());
}

// A data source of the item on the filter (none when null), drawing the columns.
inline CDataSource SourceOn(const CAnalyzeItem* pItem, const CDataFilter* pFilter, const QVector<qint64>& qColumns)
{
    // The item must not be null. The source is returned by value and is not yet added to the item;
    // that is left to the test.
    CDataSource q(pItem->GetId(), pFilter ? pFilter->GetId() : -1);
    q.SetVariableIds(qColumns, 0);
    return q;
}

} // namespace TestAnalysis
