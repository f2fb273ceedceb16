#pragma once
// The base of the analysis items: the charts and tables of the analysis side.
// An item is a property page with an ordered list of data sources, each of
// which draws columns from one data filter and holds one use of it. It keeps
// up to two widgets that show it (0 in a viewer pane, 1 in the analysis
// window) and passes the filters' sample signals on to them. The
// analysis-item manager gives it its id, connects it and deletes it.
//
// Type codes: 0 table, 1 flux, 2 force integration, 3 force-distribution
// table, 4 scatter plot, 5 force-distribution chart, 6 time history, 7 work
// table, 8 none (the base).

#include "core/datasource.h"

#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVector>

class CAnalyzeItemWidget;
class QMimeData;

class CAnalyzeItem : public QObject, public CDataPropertyPack
{
    Q_OBJECT
public:
    static constexpr int WidgetCount = 2;

    // Registers nothing: each concrete constructor sets its rows
    // (CreateProperties) and then registers the item.
    explicit CAnalyzeItem(int nType = 8);
    // Disposes of the widgets and releases one use of the filter of every
    // data source.
    ~CAnalyzeItem() override;

    // Virtual operations, in this order.
    // The row "Name" (hidden); subclasses call it first and add their rows.
    virtual void CreateProperties();
    virtual QByteArray SaveState() const;
    // Replaces the data sources wholesale with the stored ones whose filter
    // is registered; false, with nothing changed, when the page cannot be read.
    virtual bool RestoreState(const QByteArray& qState, double dVersion);
    // The identity key: qint64 type code, then qint64 key number.
    virtual QByteArray SaveToByteArray() const;
    virtual bool MatchesKey(const QByteArray& qKey) const;
    // The work table that mirrors this item; a work table answers the item
    // it mirrors. -1 when none.
    virtual qint64 GetLinkedItemId() const;
    // The widget of place nIndex, made on first request; null in the base.
    virtual CAnalyzeItemWidget* GetWidget(int nIndex);
    // A pop-up menu with "Delete".
    virtual void ShowContextMenu();
    // Fills widget nIndex once (its Rebuild).
    virtual void EnsureWidgetLoaded(int nIndex);
    // Makes data filters over the selectables and a data source for each;
    // nFilterType 9 allows a plane cut across several selectables.
    virtual void AddDataFromSelectables(const QVector<qint64>& qSelectableIds, int nFilterType);
    virtual void SetSupportedDataFilterTypeList(const QVector<qint64>& qTypes);
    virtual QVector<qint64> GetSupportedDataFilterTypeList() const;
    virtual QStringList GetColumnRoleNames() const;
    virtual int GetColumnSetCount() const;
    virtual QStringList GetColumnSetNames() const;
    // Columns one data source needs: (minimum, maximum), -1 no maximum.
    virtual QPair<int, int> GetColumnCountRange() const;
    virtual bool IsSingleDataSource() const;
    virtual bool IsChart() const;
    virtual bool IsLinkedWorkTable() const;
    virtual bool UsesPlottableColumnsOnly() const;
    // Follows the data sources of another item (filters added and dropped).
    virtual void SyncDataSourcesWithItem(qint64 nItemId);
    // Copies column list 0 from another item's data source nIndex (-1: all).
    virtual void SyncDataSourceColumnsWithItem(qint64 nItemId, qint64 nIndex);
    virtual int GetDataSourceCount() const;
    // The index of the appended data source; -1 when the item refuses it.
    virtual int AddDataSource(const CDataSource& qSource);
    virtual void RemoveDataSource(int nIndex);
    // Lets go of every data source and releases their filters, without the
    // change signals of RemoveDataSource: for an item on its way out.
    void ReleaseDataSources();
    // After every addition and removal.
    virtual void OnDataSourcesChanged() = 0;
    // Adds the rows of a data source ("SelectData", "UnifyData"); false
    // refuses the data source.
    virtual bool CreateDataSourceProperties(CDataSource& qSource);
    // The data source in place; null for an index out of range.
    virtual CDataSource* GetDataSource(int nIndex);
    virtual void SetDataSource(int nIndex, const CDataSource& qSource);
    virtual void SetDataSourceFilterId(int nIndex, qint64 nFilterId);
    // -1 for an index out of range.
    virtual qint64 GetDataSourceFilterId(int nIndex) const;
    // The index of that very object among the data sources, -1 when absent.
    virtual int IndexOfDataSource(const CDataSource* pSource) const;
    // A property row of the item changed: announced by SignalItemPropertyParameterChanged.
    void SetPropertyParameter(const QString& sName, const QString& sKey) override;
    // A property row of one of the data sources changed. Items that set
    // m_bOwnSourceRowsOnly ignore the rows of a data source not (yet) theirs,
    // such as the colour given to a source while it is being added.
    virtual void SetDataSourcePropertyParameter(CDataSource* pSource, const QString& sName, const QString& sKey);
    // An action row of data source nIndex was pressed: "SelectData" and
    // "UnifyData" go to SelectData and UnifyData; an index out of range and
    // other names do nothing.
    virtual void TriggerDataSourceAction(int nIndex, const QString& sName);
    virtual bool CanDropMimeData(const QMimeData* pMime);
    virtual void DropMimeData(const QMimeData* pMime);
    // The selectables of an item-panel drag that this item can draw from.
    virtual QVector<qint64> DecodeMimeData(const QMimeData* pMime);
    // The export text of the data sources the user picks (all of a single
    // one): per source a header "# name | filter : columns" and one
    // tab-separated row per remaining sample, "-" where a column is short.
    // Empty when there is nothing to export or the choice is cancelled.
    virtual QString ExportData();

    qint64 GetId() const { return m_nId; }
    // Also makes the item the owner of its data sources.
    void SetId(qint64 nId);
    int GetType() const { return m_nType; }
    qint64 GetKeyNumber() const { return m_nKey; }
    QString GetName() const { return m_sName; }
    void SetName(const QString& sName);
    // The name, else "<kind>: <description> [<n> Items]".
    QString GetTitle() const;
    bool HasDataSourceOnFilter(qint64 nFilterId) const;
    // Highest index first.
    QVector<qint64> FindDataSourcesOnFilter(qint64 nFilterId) const;
    void NotifyDataSourceDataIdChanged(qint64 nIndex);
    // The colour stop of the data source added at position nIndex: 0, 1,
    // 0.5, 0.25, 0.75, 0.125, 0.875, 0.375, 0.625, then again.
    static double ColorStop(int nIndex);

signals:
    void SignalItemActivated(qint64 nItemId);
    void SignalItemSelected(qint64 nItemId);
    void SignalItemDataSourceCountChanged(qint64 nItemId);
    void SignalDataSourceDataIdChanged(qint64 nItemId, qint64 nIndex);
    void SignalItemPropertyParameterChanged(qint64 nItemId, QString sName, QString sKey);
    void SignalDataSourcePropertyParameterChanged(qint64 nItemId, qint64 nIndex, QString sName, QString sKey);

public slots:
    // Drops the data sources on the filter; a single-source item whose every
    // data source was on it deletes itself instead.
    void SlotDataFilterDeleted(qint64 nFilterId);
    void SlotSampleCountChanged(qint64 nFilterId, qint64 nCount);
    void SlotSampleDataChanged(qint64 nFilterId);
    void SlotSampleSelectionChanged(qint64 nFilterId, qint64 nSample, qint64 nSenderId);
    void SlotSampleSelected(qint64 nFilterId, QVector<qint64> qSamples, qint64 nSenderId);
    void SlotSampleVisibleChanged(qint64 nFilterId, qint64 nSample);
    void SlotSampleVisibleChanged(qint64 nFilterId, QVector<qint64> qSamples);

protected:
    // Calls f on widget 0, then widget 1, those that exist.
    template <typename F> void ForEachWidget(F f)
    {
        for (CAnalyzeItemWidget* p : m_pWidgets)
            if (p)
                f(p);
    }
    // The column dialog over a new filter; the chosen first column list, or
    // empty when cancelled.
    QVector<qint64> AskForColumns(qint64 nFilterId, const QVector<qint64>& qProposed);
    // The data-source actions, for an index in range; nothing in the base.
    virtual void SelectData(int nIndex);
    virtual void UnifyData(int nIndex);

    qint64 m_nId = -1;
    qint64 m_nKey;
    QString m_sName;
    int m_nType;
    QVector<CDataSource> m_qDataSources;
    CAnalyzeItemWidget* m_pWidgets[WidgetCount] = {nullptr, nullptr};
    bool m_bWidgetLoaded[WidgetCount] = {false, false};
    bool m_bOwnSourceRowsOnly = false;

private:
    // Appends the data source as the item's own, takes a use of its filter
    // and tells the widgets; the new index.
    int AppendDataSource(CDataSource qSource);
    // One plane-cut filter over the selectables and its data source; false
    // when the column choice was cancelled, which ends the whole drop. The
    // list is emptied when no plane-cut filter can be made.
    bool AddPlaneCutData(QVector<qint64>& qPlaneIds);
};
