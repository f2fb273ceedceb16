#pragma once
// CPolygonPackDrawable: a set of planar polygons in space, each with its own
// triangulation and a text label, for example the patches a solver's force
// file lists. It shows the polygons' corners as points, their closed
// outlines as lines and their faces shaded in the shade colour; it is never
// coloured by a variable. Picking a corner, an outline or (while shaded) a
// face of a polygon gives that polygon's label.
//
// The lists are parallel: entry p of each belongs to polygon p. A
// triangulation holds three corner numbers of the polygon's own list per
// triangle; a triangle that names a corner the polygon does not have is left
// out, as are the entries of an incomplete last triple. A polygon without a
// triangulation shows no face, one without a label an empty text. A polygon
// of fewer than three corners has the normal (0, 0, 1) and shows as its
// corners and outline only.

#include "render/drawable/drawable.h"

#include <QStringList>
#include <QVector>

#include <memory>

class CSurfaceRawModel;

class CPolygonPackDrawable : public CDrawable
{
public:
    CPolygonPackDrawable(const QVector<QVector<DVector3D>>& qPolygons, const QVector<QVector<qint64>>& qTriangulations,
                         const QStringList& qLabels, qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    ~CPolygonPackDrawable() override;

    bool NeedsUpdate() override;
    void UpdateGeometry() override;
    void Draw(bool bPass) override;
    void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) override;
    void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                     double& dValue, QString& sText) override;

    virtual QVector<QVector<DVector3D>> GetPolygons() const { return m_qPolygons; }
    virtual QStringList GetLabels() const { return m_qLabels; }
    virtual QVector<QVector<qint64>> GetTriangulations() const { return m_qTriangulations; }
    virtual qint64 GetPolygonCount() const { return m_qPolygons.size(); }
    // Fills the corner, normal, edge and triangle lists and the pick tree.
    virtual void BuildGeometry();
    // Hands the lists to the raw model and marks the geometry built.
    virtual void UploadGeometry();

    // What the last build made: every polygon's corners in order, one
    // normal per corner, edge pairs and triangle triples of corner numbers.
    const QVector<DVector3D>& GetPositions() const { return m_qPositions; }
    const QVector<DVector3D>& GetNormals() const { return m_qNormals; }
    const QVector<quint32>& GetEdgeIndices() const { return m_qEdgeIndices; }
    const QVector<quint32>& GetTriangleIndices() const { return m_qTriangleIndices; }
    CSurfaceRawModel* GetRawModel() const { return m_pRawModel.get(); }

private:
    void ClearGeometry();

    std::unique_ptr<CSurfaceRawModel> m_pRawModel;
    QVector<DVector3D> m_qPositions;
    QVector<DVector3D> m_qNormals;
    QVector<float> m_qOutlineFlags;
    QVector<quint32> m_qEdgeIndices;
    QVector<quint32> m_qTriangleIndices;
    QVector<QVector<DVector3D>> m_qPolygons;
    QVector<QVector<qint64>> m_qTriangulations;
    QStringList m_qLabels;
};
