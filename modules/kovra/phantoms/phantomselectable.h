#pragma once
// The selectables of the phantom shapes, one per phantom and view: an item
// selectable that owns the drawable of its shape. The phantom creates it as
// its main selectable and hands later shape changes straight to the drawable.
// A clone for another view takes the shape from the drawable.

#include "render/selectable/itemselectable.h"

#include <QVector>

class CCylinderDrawable;
class CEllipseDrawable;
class CEllipsoidDrawable;
class CFanDrawable;
class CRegionDrawable;

class CCylinderSelectable : public CItemSelectable
{
public:
    CCylinderSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, double dStartInner,
                        double dStartOuter, double dEndInner, double dEndOuter, double dSpan);
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
    CCylinderDrawable* GetShapeDrawable() const { return m_pShape; }

private:
    CCylinderDrawable* m_pShape = nullptr; // owned through the drawable list
};

class CEllipsoidSelectable : public CItemSelectable
{
public:
    CEllipsoidSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, double dA, double dB);
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
    CEllipsoidDrawable* GetShapeDrawable() const { return m_pShape; }

private:
    CEllipsoidDrawable* m_pShape = nullptr;
};

class CEllipseSelectable : public CItemSelectable
{
public:
    CEllipseSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, double dA, double dB,
                       double dSpan);
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
    CEllipseDrawable* GetShapeDrawable() const { return m_pShape; }

private:
    CEllipseDrawable* m_pShape = nullptr;
};

class CFanSelectable : public CItemSelectable
{
public:
    CFanSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                   const QVector<DVector3D>& qPoints, double dSpan);
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
    CFanDrawable* GetShapeDrawable() const { return m_pShape; }

private:
    CFanDrawable* m_pShape = nullptr;
};

class CRegionSelectable : public CItemSelectable
{
public:
    CRegionSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, const DVector3D& dStart,
                      const DVector3D& dEnd);
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
    CRegionDrawable* GetShapeDrawable() const { return m_pShape; }

private:
    CRegionDrawable* m_pShape = nullptr;
};
