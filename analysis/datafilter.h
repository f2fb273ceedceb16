#pragma once
// The base of the data filters, which turn part of a simulation's results
// into a table: rows called samples, columns named by 64-bit ids, one double
// per sample and column. Column ids 0 and above are variable ids; the special
// ids are -2/-3/-4 I/J/K, -5/-6/-7 X/Y/Z, -8 time index, -9 time step,
// -10 physical time, -16 a selectable, -18 arc length and 999999 the filter
// type. A value of 999999 means "missing".
//
// Each sample has a selected and a visible flag. Visibility comes from the
// filtering pass: the list of included samples (empty: all; holding -1:
// none), then each range filter on a column (both ends kept, missing values
// dropped). A hidden sample is never selected. The data-filter manager gives
// every filter its id, relays its signals and deletes it.

#include "core/dataproperty.h"
#include "mainwindow/mouseclickreceiver.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointF>
#include <QStringList>
#include <QVector>

class CDataSource;
class ISelectable;

class CDataFilter : public QObject, public CDataPropertyPack, public IMouseClickReceiver
{
    Q_OBJECT
    Q_INTERFACES(IMouseClickReceiver)
public:
    static constexpr qint64 MissingValue = 999999;
    static constexpr qint64 FilterTypeColumn = 999999;
    static constexpr qint64 SelectableColumn = -16;

    // Kinds pass their type code; with bRegister the filter registers itself
    // with the data-filter manager, which gives it its id.
    CDataFilter(int nType, qint64 nSimulationId, bool bRegister);
    ~CDataFilter() override;

    // Virtual operations, in this order.
    // Adds the common property rows; kinds add theirs after these.
    virtual void CreateProperties();
    // The state bytes: the base part here; a kind writes the base part as
    // one byte array followed by its own fields.
    virtual QByteArray SaveState() const;
    // False when the bytes are not a state (the property page cannot be read
    // or a list runs past the data).
    virtual bool RestoreState(const QByteArray& qState, double dVersion);
    // The identity key: qint64 type code, then qint64 key number.
    virtual QByteArray SaveToByteArray() const;
    virtual bool MatchesKey(const QByteArray& qKey) const;
    // Whether the data sources drawing from the filter may show and hide it
    // in the 3-D view and give it their colour.
    virtual bool CanToggleVisible() const;
    virtual int GetTagCount() const;
    // Entry nIndex of the tag list, 0 when out of range.
    virtual qint64 GetTag(int nIndex) const;
    // Runs the filtering pass (FilterPass); nReportCount -1 reports every
    // changed sample, else only those below it.
    virtual void ApplyFilters(qint64 nReportCount, bool bNotify) = 0;
    virtual QList<qint64> GetColumnIds() const = 0;
    virtual QList<qint64> GetPlottableColumnIds() const;
    virtual QList<qint64> GetTextColumnIds() const;
    // Every column but the filter type and the selectable column.
    virtual bool IsPlottableColumn(qint64 nColumnId) const;
    virtual QString GetColumnName(qint64 nColumnId) const = 0;
    virtual QStringList GetColumnNames() const;
    virtual QIcon GetColumnIcon(qint64 nColumnId) const = 0;
    virtual QList<QIcon> GetColumnIcons() const;
    // 999999 when missing.
    virtual double GetValue(int nSample, qint64 nColumnId) const = 0;
    // Samples first .. last; with bVisibleOnly the hidden ones are left out.
    virtual QVector<double> GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples, bool bVisibleOnly) const = 0;
    virtual QVector<double> GetValues(qint64 nColumnId, bool bVisibleOnly) const;
    // Minimum and maximum, missing values and DBL_MAX ignored; (0, 1) when
    // no value is left.
    virtual QPair<double, double> GetValueRange(qint64 nColumnId, bool bVisibleOnly) const;
    virtual QString GetValueText(int nSample, qint64 nColumnId) const;
    virtual QStringList GetValueTextsInRange(qint64 nColumnId, QPair<int, int> qSamples, bool bVisibleOnly) const;
    virtual QStringList GetValueTexts(qint64 nColumnId, bool bVisibleOnly) const;
    // Bytes that find the same column again after a restore, and back.
    virtual QByteArray GetColumnKey(qint64 nColumnId) const = 0;
    virtual qint64 FindColumnByKey(const QByteArray& qKey) const = 0;
    // "ExcludedSamples" includes every sample again; "RangeFiltering" edits
    // the range filters in their dialog.
    void TriggerPropertyAction(const QString& sName) override;
    // "Color" and "Name" go to the data sources that draw from the filter;
    // every change is announced by SignalPropertyParameterChanged.
    void SetPropertyParameter(const QString& sName, const QString& sKey) override;
    // The point picked for the property waiting for one.
    void ReceiveMouseClick(const DVector3D& dPoint) override;

    // The row "Name", else "<type name>: <simulation name>" while the
    // simulation is open, else empty.
    QString GetName() const;
    void AddUse();
    // The release that takes the count from 1 to 0 removes and deletes the filter.
    void ReleaseUse();
    // Makes exactly the listed samples selected.
    void SelectSamples(const QVector<qint64>& qSamples, qint64 nSenderId);
    // One sample, or every sample for -1.
    void SetSampleSelected(qint64 nSample, bool bSelected, qint64 nSenderId);
    // Ascending indices of the samples both selected and visible.
    QVector<qint64> GetSelectedSamples() const;
    void SetIncludedSamples(const QVector<qint64>& qSamples, bool bAppend);
    // dMin above dMax removes the column's range.
    void SetRangeFilter(qint64 nColumnId, double dMin, double dMax);
    // Replaces every range (x minimum, y maximum); entries whose minimum
    // lies above their maximum are dropped.
    void SetRangeFilters(const QVector<qint64>& qColumnIds, const QVector<QPointF>& qRanges);
    // (1, 0) for a column without range.
    QPair<double, double> GetRangeFilter(qint64 nColumnId) const;
    // The columns that carry a range, and their ranges (x minimum, y maximum)
    // in the same order.
    const QVector<qint64>& GetRangeFilterIds() const { return m_qRangeColumnIds; }
    QVector<QPointF> GetRangeFilterRanges() const;
    // The data sources of the registered analysis items that draw from the filter.
    QList<CDataSource*> GetUsingDataSources() const;

    qint64 GetId() const { return m_nId; }
    void SetId(qint64 nId) { m_nId = nId; }
    qint64 GetKeyNumber() const { return m_nKey; }
    int GetType() const { return m_nType; }
    qint64 GetViewId() const { return m_nViewId; }
    qint64 GetSimulationId() const { return m_nSimulationId; }
    qint64 GetItemId() const { return m_nItemId; }
    qint64 GetSaveIndex() const { return m_nSaveIndex; }
    void SetSaveIndex(qint64 nIndex) { m_nSaveIndex = nIndex; }
    qint64 GetUseCount() const { return m_nUseCount; }
    qint64 GetSampleCount() const { return m_nSampleCount; }
    bool IsSampleSelected(qint64 nSample) const { return FlagAt(m_qSelected, nSample); }
    bool IsSampleVisible(qint64 nSample) const { return FlagAt(m_qVisible, nSample); }
    const QVector<bool>& GetSelectedFlags() const { return m_qSelected; }
    const QVector<bool>& GetVisibleFlags() const { return m_qVisible; }
    const QVector<qint64>& GetIncludedSamples() const { return m_qIncludedSamples; }
    const QVector<qint64>& GetRangeColumnIds() const { return m_qRangeColumnIds; }
    const QVector<QPair<double, double>>& GetRanges() const { return m_qRanges; }
    QString GetPickProperty() const { return m_sPickProperty; }
    qint64 GetPickComponent() const { return m_nPickComponent; }

    // Two range ends count as equal within 1e-12, absolute when either is 0,
    // relative otherwise.
    static bool RangeEndsEqual(double a, double b);
    // The display name of a filter type code; "-" outside the known codes.
    static QString TypeName(int nType);
    // The names shared by every kind for the special columns (filter type,
    // I/J/K, X/Y/Z, time index, time step, physical time, arc length); empty
    // for other ids.
    static QString SpecialColumnName(qint64 nColumnId);
    // The icons of the filter-type and time columns; empty for others.
    static QString SpecialColumnIconPath(qint64 nColumnId);

signals:
    // Declared and relayed; no filter of the program emits it.
    void SignalSampleCountChanged(qint64 nFilterId, qint64 nCount);
    void SignalSampleSelectionChanged(qint64 nFilterId, qint64 nSample, qint64 nSenderId);
    void SignalSampleSelected(qint64 nFilterId, QVector<qint64> qSamples, qint64 nSenderId);
    // Declared and relayed; no filter of the program emits it.
    void SignalSampleVisibleChanged(qint64 nFilterId, qint64 nSample);
    // The samples whose visible flag changed in a filtering pass.
    void SignalSampleVisibleChanged(qint64 nFilterId, QVector<qint64> qSamples);
    void SignalSampleDataChanged(qint64 nFilterId);
    void SignalPropertyParameterChanged(qint64 nFilterId, QString sName, QString sKey);
    // Asks the main window for the next picked point (null: no longer).
    void SignalMouseClickReceiver(IMouseClickReceiver* pReceiver);

public slots:
    // Removes the filter when the main selectable of its item goes.
    void SlotSelectableDeleted(ISelectable* pSelectable);

protected:
    // The filtering pass that every kind's ApplyFilters runs. A kind that
    // drops samples of its own (blanked cells, say) does so in ExcludeSamples.
    void FilterPass(qint64 nReportCount, bool bNotify);
    // The kind's own exclusion step of the pass, on the list of remaining
    // sample indices; the base excludes nothing.
    virtual void ExcludeSamples(QVector<qint64>& qRemaining) const;
    // Ends a resampling: the new count, both flag vectors sized to it (new
    // entries clear), "TotalSamples", the pass without per-sample reports,
    // then SignalSampleDataChanged.
    void FinishResample(qint64 nSampleCount);
    // Waits for the next picked point for a property row: nComponent -1 the
    // whole point, 0/1/2 its x/y/z.
    void RequestPick(const QString& sProperty, qint64 nComponent);

    qint64 m_nId = -1;
    qint64 m_nKey;
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId;
    qint64 m_nItemId = -1;
    qint64 m_nSaveIndex = -1;
    int m_nType;
    qint64 m_nUseCount = 0;
    qint64 m_nSampleCount = 0;
    QVector<bool> m_qSelected;
    QVector<bool> m_qVisible;
    QVector<qint64> m_qTags;
    QVector<qint64> m_qIncludedSamples;
    QVector<qint64> m_qRangeColumnIds;
    QVector<QPair<double, double>> m_qRanges;
    QString m_sPickProperty;
    qint64 m_nPickComponent = -1;

private:
    static bool FlagAt(const QVector<bool>& qFlags, qint64 nIndex)
    {
        return nIndex >= 0 && nIndex < qFlags.size() && qFlags[int(nIndex)];
    }
    qint64 CountSelectedVisible() const;
    // Sets "SelectedSamples" and runs the change hook when it moved.
    void SetSelectedSamplesProperty(qint64 nCount);
};
