#pragma once
// Drawables of the Kovra phantom shapes and region boxes.
//
// CPhantomDrawable is the base of the analytic shapes (cylinder or cone,
// ellipsoid, extruded ellipse, extruded fan polygon): a shape only tells how
// many surfaces it has, the grid size of each and where grid point (i, j) of
// a surface lies in its local frame; the base tessellates every surface into
// points, normals, a wire strip, two triangles per cell and the border loop,
// files the pick primitives, and draws through display lists or one raw
// model per surface. The item's grid transform places the local frame.
//
// CRegionDrawable shows an axis-aligned box given by two corners whose
// coordinates may be unbounded (999999): such sides are drawn at +-1000 and
// take no part in the bounds. It draws in world coordinates.
//
// Setters store a changed value and invalidate; the next frame rebuilds
// (UpdateGeometry) and the draw after it compiles or uploads.

#include "render/drawable/drawable.h"

#include <QPair>
#include <QVector>

#include <memory>
#include <vector>

class CSurfaceRawModel;
class CSurfaceShaderProgram;

class CPhantomDrawable : public CDrawable
{
public:
    ~CPhantomDrawable() override;

    bool NeedsUpdate() override;
    void UpdateGeometry() override;
    void Draw(bool bPass) override;
    void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) override;
    void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                     double& dValue, QString& sText) override;

    virtual void BuildGeometry();
    virtual void UploadBuffers();
    virtual void BuildPointList();
    virtual void BuildOutlineList();
    virtual void BuildWireList();
    virtual void BuildTriangleList();
    // Resizes every per-surface list to the count and invalidates.
    virtual void SetSurfaceCount(qint64 nCount);
    // (rows, columns) of the surface's grid.
    virtual QPair<qint64, qint64> GetGridSize(qint64 nSurface) const;
    virtual qint64 GetSegmentCount(qint64 nSurface) const = 0;
    virtual qint64 GetRingCount(qint64 nSurface) const = 0;
    // Whether the buffer path draws the surface.
    virtual bool IsSurfaceShown(qint64 nSurface) const = 0;
    // Point (i, j) of the surface in the local frame, i and j 1-based.
    virtual void ComputePoint(DVector3D& dPoint, qint64 i, qint64 j, qint64 nSurface) const = 0;
    DVector3D GetPoint(qint64 i, qint64 j, qint64 nSurface) const;

    // The owner item's grid transform; the identity without simulation or item.
    STransform GetGridTransform() const override;

    void SetShaderUniforms();

    // The detail level of the preferences (0 low to 3 very high); a stored
    // value outside that range counts as the nearest level.
    static qint64 DetailLevel();

    qint64 GetSurfaceCount() const { return m_nSurfaceCount; }
    const QVector<DVector3D>& GetSurfaceVertices(int nSurface) const { return m_qVertices[nSurface]; }
    const QVector<DVector3D>& GetSurfaceNormals(int nSurface) const { return m_qNormals[nSurface]; }
    const QVector<float>& GetSurfaceBorderFlags(int nSurface) const { return m_qBorderFlags[nSurface]; }
    const QVector<quint32>& GetSurfaceWireIndices(int nSurface) const { return m_qWireIndices[nSurface]; }
    const QVector<quint32>& GetSurfaceTriangleIndices(int nSurface) const { return m_qTriangleIndices[nSurface]; }
    const QVector<quint32>& GetSurfaceOutlineIndices(int nSurface) const { return m_qOutlineIndices[nSurface]; }
    CSurfaceRawModel* GetSurfaceModel(int nSurface) const { return m_qModels[size_t(nSurface)].get(); }

protected:
    CPhantomDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, qint64 nSurfaceCount);

    qint64 m_nSurfaceCount = 0;
    std::vector<std::unique_ptr<CSurfaceRawModel>> m_qModels;
    QVector<QVector<DVector3D>> m_qVertices;
    QVector<QVector<DVector3D>> m_qNormals;
    QVector<QVector<float>> m_qBorderFlags;
    QVector<QVector<quint32>> m_qWireIndices;
    QVector<QVector<quint32>> m_qTriangleIndices;
    QVector<QVector<quint32>> m_qOutlineIndices;

private:
    enum ListSlot_e { ListPoints = 0, ListOutline = 1, ListLines = 2, ListTriangles = 3 };
    // Points, border flags, normals and index lists of one surface.
    void BuildSurface(qint64 nSurface);
    void DrawLists(CSurfaceShaderProgram* pProgram, bool bPass);
    void DrawModels(CSurfaceShaderProgram* pProgram, bool bPass);
    void CallList(int nSlot);
    bool m_bSelectedState = false;
    bool m_bPreviewState = false;
    // The path the built state belongs to: -1 none, 0 buffers, 1 display lists.
    int m_nBuiltPath = -1;
};

// Surfaces: 0 outer side, 1 inner side, 2 annulus at x = 0, 3 annulus at x = span.
class CCylinderDrawable : public CPhantomDrawable
{
public:
    CCylinderDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    CCylinderDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, double dStartInner, double dStartOuter,
                      double dEndInner, double dEndOuter, double dSpan);

    qint64 GetSegmentCount(qint64 nSurface) const override;
    qint64 GetRingCount(qint64 nSurface) const override;
    bool IsSurfaceShown(qint64 nSurface) const override;
    void ComputePoint(DVector3D& dPoint, qint64 i, qint64 j, qint64 nSurface) const override;

    // (inner, outer) at x = 0 and at x = span; values within a relative 1e-12
    // (absolute next to 0) of the stored ones change nothing.
    void SetR0(double dInner, double dOuter);
    void SetR1(double dInner, double dOuter);
    void SetStartInnerRadius(double d);
    void SetStartOuterRadius(double d);
    void SetEndInnerRadius(double d);
    void SetEndOuterRadius(double d);
    void SetSpan(double d);

    double GetStartInnerRadius() const { return m_dStartInner; }
    double GetStartOuterRadius() const { return m_dStartOuter; }
    double GetEndInnerRadius() const { return m_dEndInner; }
    double GetEndOuterRadius() const { return m_dEndOuter; }
    double GetSpan() const { return m_dSpan; }

private:
    double m_dStartInner = 0.0;
    double m_dStartOuter = 0.5;
    double m_dEndInner = 0.0;
    double m_dEndOuter = 0.5;
    double m_dSpan = 1.0;
};

// One closed surface from x = 0 to x = 2A, round with radius B about local x.
class CEllipsoidDrawable : public CPhantomDrawable
{
public:
    CEllipsoidDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    CEllipsoidDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, double dA, double dB);

    qint64 GetSegmentCount(qint64 nSurface) const override;
    qint64 GetRingCount(qint64 nSurface) const override;
    bool IsSurfaceShown(qint64 nSurface) const override;
    void ComputePoint(DVector3D& dPoint, qint64 i, qint64 j, qint64 nSurface) const override;

    void SetSemiAxisA(double d);
    void SetSemiAxisB(double d);
    double GetSemiAxisA() const { return m_dA; }
    double GetSemiAxisB() const { return m_dB; }

private:
    double m_dA = 0.5;
    double m_dB = 0.25;
};

// An ellipse in the local x-y plane from x = 0 to x = 2A, extruded along
// local z by the signed span. Surfaces: 0 side, 1 cap at z = 0, 2 cap at z = span.
class CEllipseDrawable : public CPhantomDrawable
{
public:
    CEllipseDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    CEllipseDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, double dA, double dB, double dSpan);

    qint64 GetSegmentCount(qint64 nSurface) const override;
    qint64 GetRingCount(qint64 nSurface) const override;
    bool IsSurfaceShown(qint64 nSurface) const override;
    void ComputePoint(DVector3D& dPoint, qint64 i, qint64 j, qint64 nSurface) const override;

    void SetSemiAxisA(double d);
    void SetSemiAxisB(double d);
    void SetSpan(double d);
    double GetSemiAxisA() const { return m_dA; }
    double GetSemiAxisB() const { return m_dB; }
    double GetSpan() const { return m_dSpan; }

private:
    double m_dA = 0.5;
    double m_dB = 0.25;
    double m_dSpan = 1.0;
};

// A polygon extruded by the signed span along the unit normal of the plane of
// its first three points. Surfaces: 0 base cap, 1 top cap, 2 + k the side
// from point k to point k + 1 (the last one closing the polygon).
class CFanDrawable : public CPhantomDrawable
{
public:
    CFanDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    CFanDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, const QVector<DVector3D>& qPoints,
                 double dSpan);

    qint64 GetSegmentCount(qint64 nSurface) const override;
    qint64 GetRingCount(qint64 nSurface) const override;
    bool IsSurfaceShown(qint64 nSurface) const override;
    void ComputePoint(DVector3D& dPoint, qint64 i, qint64 j, qint64 nSurface) const override;

    void SetSpan(double d);
    // With two points or fewer the extrusion direction stays as it was.
    void SetPoints(const QVector<DVector3D>& qPoints);
    const QVector<DVector3D>& GetPoints() const { return m_qPoints; }
    double GetSpan() const { return m_dSpan; }
    const DVector3D& GetNormal() const { return m_dNormal; }

private:
    void ComputeNormal();

    QVector<DVector3D> m_qPoints;
    double m_dSpan = 1.0;
    DVector3D m_dNormal{0, 0, 1};
};

class CRegionDrawable : public CDrawable
{
public:
    // The coordinate that marks an unbounded side, and where such a side is drawn.
    static constexpr double Unbounded = 999999.0;
    static constexpr double FarSide = 1000.0;

    CRegionDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, const DVector3D& dStart,
                    const DVector3D& dEnd);
    ~CRegionDrawable() override;

    bool NeedsUpdate() override;
    void UpdateGeometry() override;
    void Draw(bool bPass) override;
    void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) override;
    void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                     double& dValue, QString& sText) override;

    virtual void BuildGeometry();
    virtual void UploadBuffers();
    virtual void BuildPointList();
    virtual void BuildLineList();
    virtual void BuildTriangleList();

    void SetStartEnd(const DVector3D& dStart, const DVector3D& dEnd);
    void SetShaderUniforms();

    const DVector3D& GetStart() const { return m_dStart; }
    const DVector3D& GetEnd() const { return m_dEnd; }
    const QVector<DVector3D>& GetBoxVertices() const { return m_qVertices; }
    const QVector<DVector3D>& GetBoxNormals() const { return m_qNormals; }
    const QVector<float>& GetBoxBorderFlags() const { return m_qBorderFlags; }
    const QVector<quint32>& GetBoxEdgeIndices() const { return m_qEdgeIndices; }
    const QVector<quint32>& GetBoxTriangleIndices() const { return m_qTriangleIndices; }
    CSurfaceRawModel* GetBoxModel() const { return m_pModel.get(); }

private:
    enum ListSlot_e { ListPoints = 0, ListLines = 1, ListTriangles = 2 };
    void CallList(int nSlot);

    DVector3D m_dStart;
    DVector3D m_dEnd;
    std::unique_ptr<CSurfaceRawModel> m_pModel;
    QVector<DVector3D> m_qVertices;
    QVector<DVector3D> m_qNormals;
    QVector<float> m_qBorderFlags;
    QVector<quint32> m_qEdgeIndices;
    QVector<quint32> m_qTriangleIndices;
    int m_nBuiltPath = -1;
};
