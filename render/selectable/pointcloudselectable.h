#pragma once
// A free set of points shown in one view, for example the sample points of
// an analysis data filter. The points live in the selectable's one
// CPointCloudDrawable; the selectable has no list columns and no texts of
// its own, and its owner may replace the points at any time.

#include "render/selectable/selectable.h"

class CPointCloudDrawable;

class CPointCloudSelectable : public CSelectable
{
public:
    CPointCloudSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                          const QVector<DVector3D>& qPoints, bool bRegisterNow);
    ~CPointCloudSelectable() override;

    QString GetStatusbarString() const override { return QString(); }
    QString GetColumnText(int) const override { return QString(); }
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;

    // Hands the points to the drawable, which redraws on the next frame
    // even when the list is the one it already holds.
    void SetPoints(const QVector<DVector3D>& qPoints);
    CPointCloudDrawable* GetPointCloudDrawable() const { return m_pDrawable; }

private:
    CPointCloudDrawable* m_pDrawable = nullptr;
};
