#pragma once
// The coordinate-surface and point-cloud drawable family.
//
// CPointCloudDrawable: a list of free points, drawn as GL points or as small
// lit spheres that keep their size on screen. The points are given to it
// (the point-cloud selectable, the seed marker of a streamline selectable,
// the analysis data filters), not derived from grids, and they travel with
// the drawable's display state. The cloud does not depend on the time.

#include "render/drawable/drawable.h"

#include <memory>

class CSurfaceRawModel;

class CPointCloudDrawable : public CDrawable
{
public:
    CPointCloudDrawable(const QVector<DVector3D>& qPoints, qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    ~CPointCloudDrawable() override;

    bool NeedsUpdate() override;
    void UpdateGeometry() override;
    QByteArray SaveToByteArray() const override;
    QJsonObject WriteDisplayState() const override;
    void AppendDisplaySignature(QByteArray& q) const override;
    bool ReadDisplayState(const QJsonObject& qState, double dVersion) override;
    bool LoadFromByteArray(const QByteArray& qData, double dVersion) override;
    void Draw(bool bPass) override;
    void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) override;
    // Flat point state on the render pass's program.
    virtual void SetShaderUniforms();
    void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                     double& dValue, QString& sText) override;
    // Takes the list unless it is the one held; invalidates in any case.
    virtual void SetPoints(const QVector<DVector3D>& qPoints);
    // Keeps the points whose flag at the same index is set; a missing flag
    // counts as unset.
    virtual void SetSelectedPoints(const QVector<DVector3D>& qPoints, const QVector<bool>& qFlags);
    virtual const QVector<DVector3D>& GetPoints() const { return m_qPoints; }

    // The GL point size in pixels before the render scale: the own size
    // when above 0, else the preference "Display.PointSize".
    double GetEffectivePointSize() const;
    // The sphere radius in scene units for the program's projection: it
    // keeps a sphere's size on screen whatever the zoom.
    double GetSphereRadius(const QMatrix4x4& qProjection) const;

    // Plain settings that the owner writes directly.
    double m_dPointSize = -1.0;
    bool m_bSphereMode = false;
    double m_dSphereRadiusScale = 1.0;

private:
    void BuildGeometry();
    void BuildPointList();
    bool UsesDisplayLists() const;
    void ReadFinished();

    std::unique_ptr<CSurfaceRawModel> m_pRawModel;
    QVector<DVector3D> m_qPoints;
    QVector<float> m_qOutlineFlags;
};
