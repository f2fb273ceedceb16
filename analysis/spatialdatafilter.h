#pragma once
// What the data filters that sample a simulation in space share: the grid-line
// filter (along the index lines of one block) and the plane-cut filter
// (where a plane meets chosen items). Both sample one simulation as shown in
// one view, at the view's current time or over a range of time levels; both
// offer the simulation's variables as columns under keys that outlive the
// run of the program; both drop samples in holes of the grid; and both show
// their visible samples as a point cloud in their view.
//
// A kind builds its samples in RebuildSamples and gives their positions in
// GetDisplayPoints; the time rows, the variable columns, the column keys, the
// range filters' keys in the state bytes and the point cloud are kept here.

#include "analysis/datafilter.h"

#include <QColor>

class ISimulation;

class CSpatialDataFilter : public CDataFilter
{
    Q_OBJECT
public:
    // Missing values and the marker of a missing position component.
    static constexpr double NoValue = 999999.0;

    CSpatialDataFilter(int nType, qint64 nSimulationId, bool bRegister);
    // Removes the point cloud from the view.
    ~CSpatialDataFilter() override;

    // The data sources may show and hide the filter's point cloud.
    bool CanToggleVisible() const override;
    // qint64 column id, then the variable's key (empty for other columns).
    QByteArray GetColumnKey(qint64 nColumnId) const override;
    // A negative id as stored; a variable's id found again by its key, -1
    // when no variable of this run has it (or the bytes are no key).
    qint64 FindColumnByKey(const QByteArray& qKey) const override;

    // Rebuilds the sample list from the properties.
    virtual void RebuildSamples() = 0;
    // The positions of the visible samples, in sample order.
    virtual QVector<DVector3D> GetDisplayPoints() const = 0;

    // The point cloud: made once, while none is known; shown or hidden with
    // the row "IsVisible"; given the visible samples after every filtering
    // pass while "IsVisible" is on. A cloud that another part removed is left
    // alone.
    void CreateDisplayPoints();
    void UpdateDisplayVisibility();
    void RefreshDisplayPoints();
    qint64 GetDisplaySelectableId() const { return m_nDisplaySelectableId; }
    const QVector<double>& GetTimeLevels() const { return m_TimeLevels; }

public slots:
    // Resamples when the view's time of the filter's simulation moved and
    // the filter follows the current time.
    void SlotSimulationTimeChanged(qlonglong nViewId, qlonglong nSimulationId);
    // The simulation's time levels changed: the sample-time rows follow.
    void SlotSimulationLevelsChanged(qlonglong nSimulationId);
    // Shows the simulation's new name in "SimulationName".
    void SlotSimulationNameChanged(qlonglong nSimulationId);

protected:
    // The open simulation of the filter, null when it is closed.
    ISimulation* Simulation() const;
    // The category "Sample Time" and its rows "BindToCurrentTime",
    // "TimeIndexMin" and "TimeIndexMax" over the simulation's time levels;
    // left off the page when the simulation has a single time.
    void AddTimeRows();
    // The time levels the rows ask for: the view's current time, or the
    // physical times of "TimeIndexMin" to "TimeIndexMax". Stored indices
    // outside the simulation's levels are clamped into them; a start above
    // the end gives no level.
    QVector<double> SampleTimeLevels() const;
    // The reactions to the rows both kinds have ("IgnoreHoles", "IsVisible",
    // "Color", "BindToCurrentTime", "TimeIndexMin", "TimeIndexMax"); false
    // for other names.
    bool ApplySharedProperty(const QString& sName);
    // Whether the simulation is open and has more than one time level.
    bool HasTimeColumns() const;
    // The time index, time step or physical time (columns -8, -9, -10) of a
    // time; NoValue for the first two while the simulation is closed.
    double TimeColumnValue(qint64 nColumnId, double dTime) const;
    // The simulation's variables in the variable manager's order.
    QList<qint64> VariableColumnIds() const;
    // The name of a column: the special ids from nFirstSpecial down to -10,
    // -18 and the filter type by their shared names, a variable by its name;
    // empty for any other id and for a variable that is gone.
    QString SampleColumnName(qint64 nColumnId, qint64 nFirstSpecial) const;
    // The icon of a column: the time and filter-type columns their own, the
    // other special columns that of data location nLocation, a variable that
    // of its own location (nodes when it is gone).
    QIcon SampleColumnIcon(qint64 nColumnId, int nLocation) const;
    // The state bytes of both kinds begin with the base's bytes and the key
    // of every range-filter column.
    void WriteBaseState(QDataStream& s) const;
    // Reads those back; a range on a column whose key finds no column any
    // more is dropped. False when the base's part cannot be read.
    bool ReadBaseState(QDataStream& s, double dVersion);

    // The physical times that are sampled, in sampling order.
    QVector<double> m_TimeLevels;
    // The arc length of every sample; empty until asked for.
    mutable QVector<double> m_ArcLengths;
    qint64 m_nDisplaySelectableId = -1;

private:
    QColor DisplayColor() const;
    // The point cloud while it is registered; null otherwise.
    class ISelectable* FindDisplayCloud() const;
};
