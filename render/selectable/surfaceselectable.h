#pragma once
// A constant-index surface of a structured block (CSurfaceSelectable) and a
// whole face of one (CFaceSelectable). The surface is described by its
// constant direction (0 I, 1 J, 2 K), its constant value (the component along
// that direction is the constant index) and its 1-based node range.

#include "core/geometry.h"
#include "render/selectable/selectable.h"

class CSurfaceSelectable : public CSelectable
{
    Q_OBJECT
public:
    CSurfaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nDirection,
                       qint64 nIndex, const IVector3D& nMin, const IVector3D& nMax, bool bRegister);

    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;

    void SetConstantDirection(int nDirection);
    int GetConstantDirection() const { return m_nDirection; }
    void SetConstantValue(const IVector3D& nValue);
    IVector3D GetConstantValue() const { return m_nValue; }
    void SetRangeMinIJK(const IVector3D& nMin);
    IVector3D GetRangeMinIJK() const { return m_nMin; }
    void SetRangeMaxIJK(const IVector3D& nMax);
    IVector3D GetRangeMaxIJK() const { return m_nMax; }
    // Face 0..5: direction face / 2, index 1 for an even face and the block's
    // node count in that direction for an odd one.
    void SetFace(int nFace);
    // The stored face, else the face of direction and index; -1 for none.
    int GetFace() const;

protected:
    // The owner block's node counts.
    IVector3D GetItemDimensions() const;

    int m_nDirection = 0;
    IVector3D m_nValue;
    IVector3D m_nMin;
    IVector3D m_nMax;
    int m_nFace = -1;
};

class CFaceSelectable : public CSurfaceSelectable
{
    Q_OBJECT
public:
    CFaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nFace, bool bRegister);

    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
};
