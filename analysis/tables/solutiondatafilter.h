#pragma once
// The filter that samples a simulation's solution in one view at a row of
// points: evenly spaced on a segment between two picked or typed points
// ("Type" 0, values taken on the surface the filter was made over), or along
// the cut of a boundary surface by the plane of a coordinate surface ("Type"
// 1, optionally resampled by arc length). The points repeat for every sample
// time (the view's current time, or a range of time levels).
//
// Columns: X, Y, Z, R (arc length), the time columns of a transient
// simulation, every variable of the simulation but X, Y, Z and R, and the
// filter type. Column -2 is not listed but answers the sample's index within
// its time. Ids of -100 and below name columns by name in the state bytes.

#include "analysis/spatialdatafilter.h"
#include "analysis/tables/solutionsampling.h"

class CLineDrawable;
class CPointCloudDrawable;
class CPointDrawable;
class CSolutionRef;

class CSolutionDataFilter : public CSpatialDataFilter
{
    Q_OBJECT
public:
    // The form a restore makes before RestoreState: no source surface.
    CSolutionDataFilter(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister);
    // Over the selectable, which becomes the source surface.
    CSolutionDataFilter(qint64 nSelectableId, bool bRegister);
    ~CSolutionDataFilter() override;

    void CreateProperties() override;
    // The base state, then the key of every range column.
    QByteArray SaveState() const override;
    bool RestoreState(const QByteArray& qState, double dVersion) override;
    void ApplyFilters(qint64 nReportCount, bool bNotify) override;
    QList<qint64> GetColumnIds() const override;
    QString GetColumnName(qint64 nColumnId) const override;
    QIcon GetColumnIcon(qint64 nColumnId) const override;
    double GetValue(int nSample, qint64 nColumnId) const override;
    QVector<double> GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples, bool bVisibleOnly) const override;
    QByteArray GetColumnKey(qint64 nColumnId) const override;
    qint64 FindColumnByKey(const QByteArray& qKey) const override;
    // "Point1" and "Point2" wait for a picked point (a second press stops).
    void TriggerPropertyAction(const QString& sName) override;
    void SetPropertyParameter(const QString& sName, const QString& sKey) override;
    // A point inside the source surface's box (grown by 1 %) becomes the
    // line end that waits for it; others are ignored and picking goes on.
    void ReceiveMouseClick(const DVector3D& dPoint) override;
    void RebuildSamples() override;
    QVector<DVector3D> GetDisplayPoints() const override;

    void SampleLine();
    void SampleIntersection(bool bResample);
    // The choice lists of boundary and coordinate surfaces.
    void PopulateBCList();
    void PopulateCoordSurfList();

    const SSampleSurface& GetSurface() const { return m_Surface; }
    const SLineTies& GetTies() const { return m_Ties; }
    const QVector<SIntersectionPoint>& GetIntersectionPoints() const { return m_IntersectionPoints; }
    const QVector<DVector3D>& GetSamplePoints() const { return m_SamplePoints; }
    qint64 GetSamplesPerTime() const { return m_nSamplesPerTime; }
    qint64 GetPickingPoint() const { return m_nPickingPoint; }

    // What the filter draws in its view besides the sample cloud: the
    // segment between the line ends (green) and the two ends (red) while
    // "Type" is 0, and a yellow marker on the first selected sample. Null
    // until first shown.
    CLineDrawable* GetLineDrawable() const { return m_pLineDrawable; }
    CPointCloudDrawable* GetEndPointDrawable() const { return m_pEndPointDrawable; }
    CPointDrawable* GetSelectedSampleDrawable() const { return m_pSelectedSampleDrawable; }

public slots:
    // Moves the marker to the first selected sample, or hides it.
    void SlotSampleSelected(qint64 nFilterId, QVector<qint64> qSamples, qint64 nSenderId);

private:
    void Construct(qint64 nViewId, qint64 nItemId);
    void UpdatePropertyVisibility();
    void CancelPick();
    void ClearSamples();
    // New samples: the per-time points repeated for every time level.
    void FinishSamples(const QVector<DVector3D>& qPoints);
    double GetSampleTime(qint64 nSample) const;
    const QVector<double>& GetArcLengths() const;
    // The surface of the source selectable's first drawable that has points.
    void CollectSourceSurface();
    // A solution variable at sample s through the solution of its time.
    double SolutionValue(qint64 nSample, qint64 nColumnId, const CSolutionRef& qSolution,
                         const CSolutionRef& qBCSolution) const;
    double CoordinateSurfaceValue(qint64 nPoint, qint64 nColumnId) const;
    QStringList VariableNames() const;
    // The line and its ends follow "Type", the line ends and "IsVisible";
    // made on first need while "IsVisible" is on.
    void UpdateLineDrawables();
    // Shows or hides every drawable with "IsVisible".
    void UpdateDrawableVisibility();
    void ShowSelectedSample();
    bool LineDrawablesWanted() const;
    void DestroyDrawables();

    bool m_bBusy = false;
    bool m_bIntersecting = false;
    QVector<qint64> m_SampleIndices;
    QVector<DVector3D> m_SamplePoints;
    bool m_bCoordinateSurfaceSource = false;
    SSampleSurface m_Surface;
    SLineTies m_Ties;
    QStringList m_ColumnNames;
    qint64 m_nSamplesPerTime = 0;
    qint64 m_nSourceSelectableId = -1;
    DVector3D m_Point1;
    DVector3D m_Point2;
    bool m_bPoint1Set = false;
    bool m_bPoint2Set = false;
    qint64 m_nSampleCountSetting = 0;
    qint64 m_nIntersectionPointCount = 0;
    qint64 m_nPickingPoint = -1;
    qint64 m_nBCSelectableId = -1;
    qint64 m_nCoordSurfSelectableId = -1;
    QVector<qint64> m_BCSelectableIds;
    QVector<qint64> m_CoordSurfSelectableIds;
    QVector<SIntersectionPoint> m_IntersectionPoints;
    CLineDrawable* m_pLineDrawable = nullptr;
    CPointCloudDrawable* m_pEndPointDrawable = nullptr;
    CPointDrawable* m_pSelectedSampleDrawable = nullptr;
};
