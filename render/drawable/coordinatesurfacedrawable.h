#pragma once
// CCoordinateSurfaceDrawable: the planar cut of a coordinate surface's
// subject zones, as its owner's plane intersector keeps it. Every cut point
// lies on a grid edge between two nodes A and B with the weight w of A, so
// any variable f is shown there as f(A) w + f(B) (1 - w). The cut is drawn
// as nodes, outline loops, wireframe, shaded triangles, contour lines of the
// colour variable or vector glyphs of the vector variable.
//
// The intersector belongs to the owning selectable; the drawable only reads
// it and recomputes its pending entries inside UpdateGeometry. The passes
// fill the arrays; Draw compiles the display lists or uploads the buffers of
// the shown mode and sets the built-state flags. Vectors are drawn from a
// display list on both drawing paths.

#include "render/drawable/drawable.h"

#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class CPlaneIntersector;
struct SVertexListSource;
class CSolutionRef;
class CSurfaceRawModel;
class CSurfaceShaderProgram;

class CCoordinateSurfaceDrawable : public CDrawable
{
public:
    CCoordinateSurfaceDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    ~CCoordinateSurfaceDrawable() override;

    void SetPlaneIntersector(CPlaneIntersector* pIntersector) { m_pIntersector = pIntersector; }
    CPlaneIntersector* GetPlaneIntersector() const { return m_pIntersector; }

    bool IsComputationPending() const override;
    bool NeedsUpdate() override;
    void UpdateGeometry() override;
    void Draw(bool bPass) override;
    void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) override;
    void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                     double& dValue, QString& sText) override;
    virtual void SetShaderUniforms(CSurfaceShaderProgram* pProgram);

    // The passes. Each fills arrays, bounds, extremes and the pick tree and
    // sets no built-state flag.
    void BuildSurfaceGeometry();
    void BuildVectorGeometry();
    // One value per visited point: every cut point, or with bSampled the
    // vector sample points.
    void BuildColorValues(bool bSampled);
    void BuildThresholdValues(bool bSampled);
    void BuildVectorValues(bool bSampled);
    void BuildContourLines();

    // The arrays of the geometry built last, read by the tests.
    const QVector<DVector3D>& GetPositions() const { return m_qPositions; }
    const QVector<DVector3D>& GetNormals() const { return m_qNormals; }
    const QVector<DVector3D>& GetGlyphIds() const { return m_qGlyphIds; }
    const QVector<DVector3D>& GetThresholdValues() const { return m_qThreshold; }
    const QVector<DVector3D>& GetVectors() const { return m_qVectors; }
    const QVector<float>& GetOutlineFlags() const { return m_qOutlineFlags; }
    const QVector<float>& GetColorValues() const { return m_qValues; }
    const QVector<quint32>& GetSegmentIndices() const { return m_qSegmentIndices; }
    const QVector<quint32>& GetTriangleIndices() const { return m_qTriangleIndices; }
    const CSurfaceRawModel& GetSurfaceModel() const { return *m_pSurfaceModel; }
    const CSurfaceRawModel& GetContourModel() const { return *m_pContourModel; }
    // The contour levels of the current count and colormap range.
    QVector<double> GetContourLevels() const;

    // Most cut points one drawable shows: its index lists are 32-bit and
    // its arrays are sized from the cut.
    static constexpr qint64 MaxPointCount = qint64(1) << 26;

private:
    enum ListSlot_e { ListNodes = 0, ListEdges, ListFaces, ListVectors, ListContours };

    bool IsDisplayListPath() const;
    bool IsSurfaceMode() const;
    // The buffer path lacks the model of an enabled surface or contour mode.
    bool IsModelMissing() const;
    // Entries whose selectable id is not -1, with the total of their points
    // (or vector samples) when it stays within MaxPointCount; else none.
    bool CountPoints(bool bSampled, qint64& nTotal) const;
    // Whether an entry of the intersector is a zone with cut points.
    bool IsShownEntry(int nEntry) const;
    // The zone (item id) of an entry of the intersector, -1 when none.
    qint64 ZoneOfEntry(int nEntry) const;
    // Per entry of the intersector: the zone's solution of the variable, an
    // empty reference where there is none.
    std::vector<CSolutionRef> ZoneSolutions(qint64 nVariableId) const;
    // The blanking solutions of the surface, vector, colour and threshold
    // passes: none unless holes are shown.
    std::vector<CSolutionRef> HoleSolutions() const;
    // Whether every entry has a solution of the variable.
    bool EveryZoneHasSolution(qint64 nVariableId) const;
    // Colormap upper bound: the value shown where a zone has no solution.
    double FallbackValue() const;
    // The start of a value pass: the extremes reset when asked; false when
    // there is no cut to visit.
    bool BeginValuePass(bool bSampled, bool bResetExtremes, qint64& nTotal);
    // The points visited by a value pass, as (entry, point) pairs in order.
    void VisitPoints(bool bSampled, const std::function<void(int, int)>& fnVisit) const;
    void FinishBounds();
    // The start of every geometry pass: the transform copy and an empty box.
    void ResetGeometryPass();
    // ... and of the surface and vector passes: false, with vertices, indices
    // and pick items emptied, when there is no cut to build.
    bool BeginGeometryPass(bool bSampled, qint64& nTotal);
    // Vertex v shows cut point k of entry e: its place, pick id and hole
    // flag; one that is not a hole widens the bounds.
    void SetCutVertex(int v, int e, int k, const std::vector<CSolutionRef>& qHoles, QVector<IVector3D>& qPickIds,
                      QVector<char>& qHidden);
    // The bounds through the transform and every vertex as a pick point.
    void FinishVertexPicks(const QVector<IVector3D>& qPickIds, const QVector<char>& qHidden);

    void UploadSurface();
    void UploadColorValues();
    void UploadThresholdValues();
    void UploadContours();
    // The arrays the node, edge, face and contour lists are compiled from.
    SVertexListSource ListSource(bool bThreshold);
    bool CanCompileLists() const;
    void BuildNodeList();
    void BuildEdgeList();
    void BuildFaceList();
    void BuildVectorList();
    void BuildContourList();
    void DrawListRoute(CSurfaceShaderProgram* pProgram, bool bPass);
    void DrawBufferRoute(CSurfaceShaderProgram* pProgram, bool bPass);
    void SetPointOrLineState(CSurfaceShaderProgram* pProgram);
    void SetFaceState(CSurfaceShaderProgram* pProgram);

    CPlaneIntersector* m_pIntersector = nullptr;
    std::unique_ptr<CSurfaceRawModel> m_pSurfaceModel;
    std::unique_ptr<CSurfaceRawModel> m_pContourModel;
    // Never drawn from: vectors take the display-list route on both paths.
    std::unique_ptr<CSurfaceRawModel> m_pVectorModel;
    QVector<DVector3D> m_qPositions;
    QVector<DVector3D> m_qNormals;
    QVector<DVector3D> m_qGlyphIds;
    QVector<DVector3D> m_qThreshold;
    QVector<DVector3D> m_qVectors;
    QVector<float> m_qOutlineFlags;
    QVector<float> m_qValues;
    QVector<quint32> m_qSegmentIndices;
    QVector<quint32> m_qTriangleIndices;
    STransform m_transform;
};
