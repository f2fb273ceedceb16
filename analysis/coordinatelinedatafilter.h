#pragma once
// The grid-line data filter (type code 0): samples one structured block of a
// simulation, as shown in one view, at index triples (i, j, k): a single
// point, a line along one index direction, or a patch around a constant
// direction, with a step in each direction, at the view's current time or
// over a range of time levels. Its columns give each sample's time values,
// position (node or cell centre), indices, arc length R along the samples
// of a time level and the value of every variable of the simulation.
//
// Rows run by time level, then i, then j, with k fastest. Stored indices and
// steps that the editors would never allow are made safe: indices are
// clamped into the block and a step below 1 counts as 1.

#include "analysis/spatialdatafilter.h"

#include "core/geometry.h"

class IGrid;

class CCoordinateLineDataFilter : public CSpatialDataFilter
{
    Q_OBJECT
public:
    // The filter of a saved record, before its state is restored.
    CCoordinateLineDataFilter(qint64 nViewId, qint64 nSimulationId, qint64 nItemId, bool bRegister);
    // A filter over the block of a surface selectable, its line placed along
    // the longer side of the surface (only for surfaces of base mask 1).
    CCoordinateLineDataFilter(qint64 nSelectableId, bool bRegister);
    ~CCoordinateLineDataFilter() override;

    void CreateProperties() override;
    QByteArray SaveState() const override;
    bool RestoreState(const QByteArray& qState, double dVersion) override;
    void ApplyFilters(qint64 nReportCount, bool bNotify) override;
    QList<qint64> GetColumnIds() const override;
    QString GetColumnName(qint64 nColumnId) const override;
    QIcon GetColumnIcon(qint64 nColumnId) const override;
    double GetValue(int nSample, qint64 nColumnId) const override;
    QVector<double> GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples, bool bVisibleOnly) const override;
    void SetPropertyParameter(const QString& sName, const QString& sKey) override;

    void RebuildSamples() override;
    QVector<DVector3D> GetDisplayPoints() const override;
    // R restarts at 0 with every time level.
    const QVector<double>& GetArcLengths() const;
    // The first sample with exactly these indices and time; -1 when none.
    int FindSample(const IVector3D& nIndices, double dTime) const;

    const QVector<IVector3D>& GetSampleIndices() const { return m_SampleIndices; }
    const QVector<double>& GetSampleTimes() const { return m_SampleTimes; }

protected:
    // Drops the samples whose node (or cell) the hole variable marks.
    void ExcludeSamples(QVector<qint64>& qRemaining) const override;

private:
    void Construct(qint64 nViewId, qint64 nSimulationId, qint64 nItemId);
    void PlaceOnSurface(qint64 nSelectableId);
    // The first and last index of each direction that the rows ask for,
    // clamped into the block; false when they name no box.
    bool SampleBox(const IVector3D& nDimensions, IVector3D& nFirst, IVector3D& nLast) const;
    // The level of a sample's time in m_TimeLevels; -1 when none.
    int LevelOf(double dTime) const;
    // The sample's position in the grid of its level; false without one.
    bool SamplePosition(IGrid* pGrid, const IVector3D& nIndices, DVector3D& dPosition) const;

    bool m_bSuspendUpdate = false;
    QVector<IVector3D> m_SampleIndices;
    QVector<double> m_SampleTimes;
};
