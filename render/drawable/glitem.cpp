/*
 * Gives the pick primitives their geometric tests: on which side of an axis plane one lies,
 * whether a pick point on screen hits it, and whether it falls into a screen rectangle. The line
 * and triangle constructors copy their corners, so such a primitive keeps no pointer to the
 * caller's arrays. Hit tests map the corners to the screen first, while rectangle tests hand the
 * world positions and the matrix on to the PickTest helpers.
 */
#include "render/drawable/glitem.h"

#include "render/viewer/picktests.h"

namespace {

DVector3D GLItemRectangleCorner(const double* p)
{
    return DVector3D(p[0], p[1], 0.0);
}

} // namespace

CGLItem::~CGLItem() = default;

double CGLPoint::GetSplitSide(const qint64& nAxis, const double& dValue) const
{
    return m_dPosition[int(nAxis)] - dValue;
}

bool CGLPoint::HitTest(const DMatrix4x4& dToScreen, const double* pPickPoint, const double& dTolerance) const
{
    double p[3];
    MapToScreen(dToScreen, m_dPosition, p);
    return PickPointHit(p, pPickPoint, dTolerance);
}

bool CGLPoint::IsInRectangle(const DMatrix4x4& dToScreen, const double* pMin, const double* pMax) const
{
    return PickTestPointInRectangle(dToScreen, GLItemRectangleCorner(pMin), GLItemRectangleCorner(pMax), m_dPosition);
}

CGLLine::CGLLine(qint64 nDrawableId, const DVector3D* pPositions, const IVector3D* pIndices, bool bHidden)
    : CGLItem(nDrawableId, 2, bHidden)
{
    for (int i = 0; i < 2; ++i) {
        m_dPositions[i] = pPositions[i];
        m_nIndices[i] = pIndices[i];
    }
}

double CGLLine::GetSplitSide(const qint64& nAxis, const double& dValue) const
{
    const double d0 = m_dPositions[0][int(nAxis)] - dValue;
    const double d1 = m_dPositions[1][int(nAxis)] - dValue;
    // The product is positive when both ends lie strictly on the same side, and either difference
    // then has the right sign. With ends at 3 and 5, value 2 gives 1 * 3 and returns 1; value 4
    // gives -1 * 1 and returns 0, as does an end exactly on the plane.
    return d0 * d1 > 0 ? d0 : 0.0;
}

bool CGLLine::HitTest(const DMatrix4x4& dToScreen, const double* pPickPoint, const double& dTolerance) const
{
    double a[3], b[3];
    MapToScreen(dToScreen, m_dPositions[0], a);
    MapToScreen(dToScreen, m_dPositions[1], b);
    return PickSegmentHit(a, b, pPickPoint, dTolerance);
}

bool CGLLine::IsInRectangle(const DMatrix4x4& dToScreen, const double* pMin, const double* pMax) const
{
    return PickTestSegmentInRectangle(dToScreen, GLItemRectangleCorner(pMin), GLItemRectangleCorner(pMax), m_dPositions[0],
                                      m_dPositions[1]);
}

CGLTriangle::CGLTriangle(qint64 nDrawableId, const DVector3D* pPositions, const IVector3D* pIndices, bool bHidden)
    : CGLItem(nDrawableId, 4, bHidden)
{
    for (int i = 0; i < 3; ++i) {
        m_dPositions[i] = pPositions[i];
        m_nIndices[i] = pIndices[i];
    }
}

double CGLTriangle::GetSplitSide(const qint64& nAxis, const double& dValue) const
{
    const double d0 = m_dPositions[0][int(nAxis)] - dValue;
    const double d1 = m_dPositions[1][int(nAxis)] - dValue;
    const double d2 = m_dPositions[2][int(nAxis)] - dValue;
    // Signs are compared one by one, since a product of three would also be positive for two
    // corners below the plane and one above.
    if ((d0 > 0 && d1 > 0 && d2 > 0) || (d0 < 0 && d1 < 0 && d2 < 0))
        return d0;
    return 0.0;
}

bool CGLTriangle::HitTest(const DMatrix4x4& dToScreen, const double* pPickPoint, const double& dTolerance) const
{
    double a[3], b[3], c[3];
    MapToScreen(dToScreen, m_dPositions[0], a);
    MapToScreen(dToScreen, m_dPositions[1], b);
    MapToScreen(dToScreen, m_dPositions[2], c);
    return PickTriangleHit(a, b, c, pPickPoint, dTolerance);
}

bool CGLTriangle::IsInRectangle(const DMatrix4x4& dToScreen, const double* pMin, const double* pMax) const
{
    return PickTestTriangleInRectangle(dToScreen, GLItemRectangleCorner(pMin), GLItemRectangleCorner(pMax), m_dPositions[0],
                                       m_dPositions[1], m_dPositions[2]);
}
