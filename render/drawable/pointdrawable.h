#pragma once
// CPointDrawable: one marker point drawn on top of the scene (depth testing
// off while it draws): the vertex of a vertex item, the minimum or maximum of
// an extreme-point search, a fan point being edited, a sampled point. Its
// owner places it with SetPosition and sets its size; size -1 means the
// preference "Display.PointSize".

#include "render/drawable/drawable.h"

#include <memory>

class CSurfaceRawModel;
class CSurfaceShaderProgram;

class CPointDrawable : public CDrawable
{
public:
    CPointDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    ~CPointDrawable() override;

    bool NeedsUpdate() override { return false; }
    void UpdateGeometry() override {}
    void Draw(bool bPass) override;
    void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) override;
    virtual void SetShaderUniforms(CSurfaceShaderProgram* pProgram);
    void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                     double& dValue, QString& sText) override;

    // Places the point: its bounds become the point widened by DBL_EPSILON
    // and its pick tree holds that one point.
    void SetPosition(const DVector3D& dPosition);
    const DVector3D& GetPosition() const { return m_dPosition; }
    void SetPointSize(double dSize) { m_dPointSize = dSize; }
    double GetPointSize() const { return m_dPointSize; }
    // The size in pixels a draw uses, before the render scale.
    double GetEffectivePointSize() const;

    // The buffer-path model, read by the tests.
    const CSurfaceRawModel& GetRawModel() const { return *m_pRawModel; }
    bool IsDirty() const { return m_bDirty; }

private:
    void FillRawModel();

    std::unique_ptr<CSurfaceRawModel> m_pRawModel;
    bool m_bDirty = true;
    DVector3D m_dPosition;
    double m_dPointSize = -1.0;
};
