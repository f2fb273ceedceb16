#pragma once
// The force and moment distribution filter (type code 4): the subjects are
// cut into "SegmentCount" slabs along a direction, and per slab and time one
// sample holds the slab's area, area centroid and total, pressure and
// viscous forces and moments. With "EvaluateIndividually" every subject has
// its own block of slabs within a time, else the slabs of all subjects are
// summed (the centroid weighted by area).
//
// The segment runs from a requested start to a requested end point. For an
// axis direction the two points differ only in that axis; a component of
// 999999 stands for the subjects' bounding box (its minimum for the start,
// its maximum for the end). That box is the subjects' extent, shown or
// hidden: hiding a surface hides it from the view, not from the forces, so
// the segments stay where they are. The surfaces number their slabs from the plane
// offsets they are given, (-max, -min) of the two points' projections, so
// slab 0 lies at the end point and the last slab at the start point.
//
// Columns: -8, -9, -10 the time columns while the simulation has several
// levels, 1 "Segment Index", -5..-7 the centroid, -12 "Area", and per group
// of four ids (force 3, 7, 11; moment 23, 27, 31 for total, pressure,
// viscous) the vector's projection on "ProjectDirection" (first and third
// id) or its length (second and fourth). "StaticPressure" p adds p times the
// area vector (or area moment) to the total and pressure groups, and
// "NormalizeByArea" divides forces and moments by a positive slab area; both
// enter only when a value is read.
//
// The slab boundaries show in the view as the points of the subjects' cuts
// with the boundary planes, in one point cloud that follows "Color" and
// "IsVisible".

#include "analysis/integration/integrationdatafilter.h"
#include "render/selectable/selectable.h"

class CPlaneIntersector;

class CForceDistributionDataFilter : public CIntegrationDataFilter
{
    Q_OBJECT
public:
    // Segment counts the row accepts.
    static constexpr qint64 MinSegmentCount = 1;
    static constexpr qint64 MaxSegmentCount = 300;
    // A requested component that stands for the bounding box.
    static constexpr double BoxBound = 999999.0;

    CForceDistributionDataFilter(qint64 nSimulationId, qint64 nViewId, bool bRegister);
    // Removes the boundary point cloud from the view and deletes the
    // boundary intersectors.
    ~CForceDistributionDataFilter() override;

    // Its rows after the base rows, then the first calculation and the
    // boundary display.
    void CreateProperties() override;
    QByteArray SaveState() const override;
    // The shared part, then the two requested points; false for bytes cut
    // short, with nothing of the filter changed.
    bool RestoreState(const QByteArray& qState, double dVersion) override;
    bool CanToggleVisible() const override;
    QList<qint64> GetColumnIds() const override;
    QString GetColumnName(qint64 nColumnId) const override;
    QIcon GetColumnIcon(qint64 nColumnId) const override;
    double GetValue(int nSample, qint64 nColumnId) const override;
    QVector<double> GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples, bool bVisibleOnly) const override;
    // The point rows wait for a point picked in the view (the axis rows for
    // its component); the rest as the base.
    void TriggerPropertyAction(const QString& sName) override;
    void SetPropertyParameter(const QString& sName, const QString& sKey) override;
    // A new subject list also goes to the boundary intersectors, and the
    // boundaries are drawn again.
    void SetSelectables(const QVector<qint64>& qIds) override;

    // "SegmentCount" within MinSegmentCount .. MaxSegmentCount.
    qint64 GetSegmentCount() const;
    // 0 X, 1 Y, 2 Z, 3 custom.
    int GetDirectionIndex() const;
    // The rows of one time: the segment count, times the subjects when they
    // are evaluated individually.
    qint64 GetRowsPerTime() const;
    // The requested points and what they resolved to.
    const DVector3D& GetSegmentStart() const { return m_dSegmentStart; }
    const DVector3D& GetSegmentEnd() const { return m_dSegmentEnd; }
    const DVector3D& GetResolvedStart() const { return m_dResolvedStart; }
    const DVector3D& GetResolvedEnd() const { return m_dResolvedEnd; }
    bool IsSegmentRangeValid() const { return m_bSegmentRangeValid; }
    // The unit vector from the resolved start to the resolved end; (1, 0, 0)
    // while the range is not valid.
    DVector3D GetDistributionDirection() const;
    // (-max, -min) of the two resolved points' projections on the direction;
    // (0, 1) while the range is not valid.
    QPointF GetPlaneOffsetRange() const;
    // "ProjectDirection" as a unit vector; (1, 0, 0) while empty, unreadable
    // or not finite; a zero vector stays zero.
    DVector3D GetProjectDirection() const;
    // The row of a sample; a default record outside the rows.
    SForceIntegrationData GetRow(qint64 nSample) const;

    // Per boundary plane (SegmentCount + 1, from the start to the end), the
    // cut curves of the subjects; none while the range is not valid. Makes,
    // updates and trims the boundary intersectors.
    QVector<QVector<DVector3D>> BuildBoundaryLines();
    int GetBoundaryIntersectorCount() const { return m_qBoundaryIntersectors.size(); }
    const CPlaneIntersector* GetBoundaryIntersector(int n) const { return m_qBoundaryIntersectors.value(n); }
    qint64 GetBoundarySelectableId() const { return m_nBoundarySelectableId; }
    // The boundary point cloud: made once while "IsVisible" is on, shown or
    // hidden with it, and given new points and the colour of "Color".
    void CreateBoundarySelectable();
    void UpdateBoundaryVisibility();
    void UpdateBoundarySelectable();

public slots:
    // A subject's drawable built its bounds: while a requested point
    // stands for the subjects' box, the range is resolved again once the
    // event loop is back (not inside the paint that built them), and a
    // range that moved calculates anew. A filter restored before its
    // surfaces were first drawn so gets its samples.
    void SlotSubjectBoundsBuilt(ISelectable* pSelectable);

protected:
    ISubjectCache& SubjectCache() override { return m_qCache; }
    void PrepareCalculation() override;
    void RefreshSubject(int nSubject, ISelectable* pSelectable) override;
    void FinishCalculation() override;
    qint64 CountSamples() const override;

private:
    // What a value needs besides its row, read once per request.
    struct SReading
    {
        double m_dStaticPressure = 0.0;
        DVector3D m_dProjection;
        bool m_bNormalize = false;
        qint64 m_nSegments = 1;
        qint64 m_nRows = 0;
    };
    SReading Read() const;
    double ValueOf(qint64 nSample, qint64 nColumnId, const SReading& sReading) const;
    SForceIntegrationData RowAt(qint64 nSample, qint64 nRowsPerTime) const;
    // Resolves the requested points against the subjects' bounding box.
    void UpdateSegmentRange();
    // Sums the held records into the rows of every time.
    void SumRows();
    // The boundary cloud, null when there is none or it has gone.
    ISelectable* FindBoundaryCloud() const;
    QVector<DVector3D> BoundaryPoints();
    // Stores new requested points; false when both are the stored ones.
    bool TakeRequestedPoints(const DVector3D& dStart, const DVector3D& dEnd);
    void ShowBoundRows(int nDirection);
    // Puts a stray "SegmentCount" back into the row's range, quietly.
    void ClampSegmentCountRow();
    // Whether a requested component stands for the subjects' box.
    bool UsesSubjectBox() const;
    // The deferred half of SlotSubjectBoundsBuilt.
    void ResolveMovedBox();

    qint64 m_nBoundarySelectableId = -1;
    QVector<CPlaneIntersector*> m_qBoundaryIntersectors;
    TSubjectCache<QVector<SForceIntegrationData>> m_qCache;
    bool m_bBoxCheckPending = false;
    bool m_bSegmentRangeValid = false;
    DVector3D m_dSegmentStart{0.0, BoxBound, 0.0};
    DVector3D m_dSegmentEnd{0.0, BoxBound, 0.0};
    DVector3D m_dResolvedStart;
    DVector3D m_dResolvedEnd;
    QVector<QVector<SForceIntegrationData>> m_qSegmentRows;
};
