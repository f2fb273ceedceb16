#pragma once
// Constant-colour line drawables. CLineDrawable draws one straight segment
// (the 3-D view's measuring line, a sampling line) from a raw model;
// CCurveDrawable draws a closed loop through a list of points in immediate
// mode (the preview of a seed shape). Both draw in untransformed
// coordinates with the caller's line width, stipple and depth state, and
// give picks no value. Their owners create them, hide them as needed and
// set their colour and thickness.

#include "render/drawable/drawable.h"

#include <QVector>

#include <memory>

class CSurfaceRawModel;

// What the line and the curve share: their points, the bounds of those
// points under a matrix, and pick information without a value.
class CPointListDrawable : public CDrawable
{
public:
    CPointListDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId) : CDrawable(2, nSimulationId, nViewId, nItemId) {}

    const QVector<DVector3D>& GetPoints() const { return m_qPoints; }
    void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) override;
    void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                     double& dValue, QString& sText) override;

protected:
    // The constant-colour set-up of the pass's program; false without one.
    bool SetupDraw();

    QVector<DVector3D> m_qPoints;
};

class CLineDrawable : public CPointListDrawable
{
public:
    CLineDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    ~CLineDrawable() override;

    // Index 0 the start, 1 the end; any other index changes nothing.
    void SetPoint(int nIndex, const DVector3D& dPoint);

    bool NeedsUpdate() override;
    void UpdateGeometry() override;
    void Draw(bool bPass) override;

private:
    std::unique_ptr<CSurfaceRawModel> m_pModel;
    QVector<float> m_qOutlineValues;
};

class CCurveDrawable : public CPointListDrawable
{
public:
    CCurveDrawable(const QVector<DVector3D>& qPoints, qint64 nSimulationId, qint64 nViewId, qint64 nItemId);

    void SetPoints(const QVector<DVector3D>& qPoints);

    bool NeedsUpdate() override { return false; }
    void UpdateGeometry() override {}
    void Draw(bool bPass) override;
};
