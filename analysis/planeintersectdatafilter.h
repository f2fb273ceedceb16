#pragma once
// The plane-cut data filter (type code 1): cuts chosen items of one
// simulation, as shown in one view, with a plane and turns every cut point
// into a sample, at the view's current time or over a range of time levels.
// One plane intersector per time level does the cutting and keeps the cuts;
// the first one lives as long as the filter and holds the chosen items. The
// columns give each sample's position, its arc length R along all cut points
// of its time level, its time values and every variable of the simulation,
// interpolated at the cut point.
//
// The plane is read from the rows: the unit vector of "NormalX", "NormalY"
// and "NormalZ" and the value "PlaneValue". A normal of length 0 (or not a
// number) names no plane and cuts nothing.

#include "analysis/spatialdatafilter.h"

class CPlaneIntersector;

class CPlaneIntersectDataFilter : public CSpatialDataFilter
{
    Q_OBJECT
public:
    // An empty item list takes the simulation's default selectables of the
    // view; the plane is fitted to the items.
    CPlaneIntersectDataFilter(qint64 nSimulationId, qint64 nViewId, const QVector<qint64>& qItems, bool bRegister);
    ~CPlaneIntersectDataFilter() override;

    void CreateProperties() override;
    QByteArray SaveState() const override;
    bool RestoreState(const QByteArray& qState, double dVersion) override;
    void ApplyFilters(qint64 nReportCount, bool bNotify) override;
    QList<qint64> GetColumnIds() const override;
    QString GetColumnName(qint64 nColumnId) const override;
    QIcon GetColumnIcon(qint64 nColumnId) const override;
    double GetValue(int nSample, qint64 nColumnId) const override;
    QVector<double> GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples, bool bVisibleOnly) const override;
    // "IntersectedItems" opens the chooser of the items to cut.
    void TriggerPropertyAction(const QString& sName) override;
    void SetPropertyParameter(const QString& sName, const QString& sKey) override;

    void RebuildSamples() override;
    QVector<DVector3D> GetDisplayPoints() const override;
    // R runs over all cut points of a time level and restarts with the next.
    const QVector<double>& GetArcLengths() const;

    // The items of the first intersector; empty without one.
    QVector<qint64> GetIntersectedItems() const;
    // bKeepPlane: see UpdatePlaneSlider.
    void SetIntersectedItems(const QVector<qint64>& qItems, bool bKeepPlane = false);
    // Moves the slider's range to the items' extent along the normal and the
    // plane to its middle. With bKeepPlane (a restore, an update of a cut
    // item) a plane that lies in the new range stays where the user put it;
    // one outside it moves to the middle, and the status bar says so.
    void UpdatePlaneSlider(bool bKeepPlane = false);

    const QVector<CPlaneIntersector*>& GetIntersectors() const { return m_Intersectors; }
    const QVector<qint64>& GetSampleTimeIndices() const { return m_SampleTimeIndices; }
    const QVector<qint64>& GetSampleSelectableIndices() const { return m_SampleSelectableIndices; }
    const QVector<qint64>& GetSamplePointIndices() const { return m_SamplePointIndices; }

public slots:
    // Drops a chosen selectable that goes.
    void SlotSelectableDeleted(ISelectable* pSelectable);
    // Resamples when a chosen selectable changed.
    void SlotSelectableUpdated(ISelectable* pSelectable);

protected:
    // Drops the samples whose interpolated hole marker is not exactly 1.
    void ExcludeSamples(QVector<qint64>& qRemaining) const override;

private:
    // The sample's cut point; false when its indices reach outside the cuts.
    bool SamplePoint(int nSample, DVector3D& dPoint) const;
    // The unit normal of the rows; (0, 0, 0) when they give no direction.
    DVector3D PlaneNormal() const;

    QVector<CPlaneIntersector*> m_Intersectors;
    QVector<qint64> m_SampleTimeIndices;
    QVector<qint64> m_SampleSelectableIndices;
    QVector<qint64> m_SamplePointIndices;
};
