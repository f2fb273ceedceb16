#pragma once
// Pick primitives: points, segments and triangles in world coordinates, each
// with the id of the drawable that made it and index triples of its choice.

#include "core/geometry.h"

class CGLItem
{
public:
    CGLItem(qint64 nDrawableId, int nKind, bool bHidden)
        : m_nDrawableId(nDrawableId), m_nKind(nKind), m_bHidden(bHidden) {}
    virtual ~CGLItem();
    // Positive when wholly on the greater side of the plane coordinate[axis]
    // = value, negative when wholly on the smaller side, 0 otherwise.
    virtual double GetSplitSide(const qint64& nAxis, const double& dValue) const = 0;
    virtual bool HitTest(const DMatrix4x4& dToScreen, const double* pPickPoint, const double& dTolerance) const = 0;
    virtual bool IsInRectangle(const DMatrix4x4& dToScreen, const double* pMin, const double* pMax) const = 0;

    qint64 m_nDrawableId;
    int m_nKind; // 1 point, 2 line, 4 triangle
    bool m_bHidden;
};

class CGLPoint : public CGLItem
{
public:
    CGLPoint(qint64 nDrawableId, const DVector3D& dPosition, const IVector3D& nIndex, double dValue, bool bHidden)
        : CGLItem(nDrawableId, 1, bHidden), m_dPosition(dPosition), m_nIndex(nIndex), m_dValue(dValue) {}
    double GetSplitSide(const qint64& nAxis, const double& dValue) const override;
    bool HitTest(const DMatrix4x4& dToScreen, const double* pPickPoint, const double& dTolerance) const override;
    bool IsInRectangle(const DMatrix4x4& dToScreen, const double* pMin, const double* pMax) const override;

    DVector3D m_dPosition;
    IVector3D m_nIndex;
    double m_dValue;
};

class CGLLine : public CGLItem
{
public:
    CGLLine(qint64 nDrawableId, const DVector3D* pPositions, const IVector3D* pIndices, bool bHidden);
    double GetSplitSide(const qint64& nAxis, const double& dValue) const override;
    bool HitTest(const DMatrix4x4& dToScreen, const double* pPickPoint, const double& dTolerance) const override;
    bool IsInRectangle(const DMatrix4x4& dToScreen, const double* pMin, const double* pMax) const override;

    DVector3D m_dPositions[2];
    IVector3D m_nIndices[2];
};

class CGLTriangle : public CGLItem
{
public:
    CGLTriangle(qint64 nDrawableId, const DVector3D* pPositions, const IVector3D* pIndices, bool bHidden);
    double GetSplitSide(const qint64& nAxis, const double& dValue) const override;
    bool HitTest(const DMatrix4x4& dToScreen, const double* pPickPoint, const double& dTolerance) const override;
    bool IsInRectangle(const DMatrix4x4& dToScreen, const double* pMin, const double* pMax) const override;

    DVector3D m_dPositions[3];
    IVector3D m_nIndices[3];
};
