#pragma once
// Screen-space tests of picking. The tolerance tests compare a pick point
// with points, segments and triangles mapped to the screen (squared
// distances, with the perspective division). The rectangle tests decide
// whether a pick primitive or a pick-tree box meets a rectangle of the view
// plane: points are mapped by the upper three rows of the view transform,
// only x and y are used, and no tolerance applies. A rectangle is given by
// its low and high corners (x and y of each); one whose low corner lies
// above or right of its high corner meets nothing, and so does a shape with
// a coordinate that is not finite.

#include "core/geometry.h"

// Maps p by m (row-major, column vector, w = 1) with the perspective division.
void MapToScreen(const DMatrix4x4& m, const DVector3D& p, double* pOut);

bool PickPointHit(const double* p, const double* pPick, double dTolerance);
bool PickSegmentHit(const double* a, const double* b, const double* pPick, double dTolerance);
bool PickTriangleHit(const double* a, const double* b, const double* c, const double* pPick, double dTolerance);

// Whether P lies in the triangle A, B, C, edges and corners included,
// whichever way it turns; a triangle with two equal corners holds no point.
bool PointInTriangle2D(const DVector3D& dP, const DVector3D& dA, const DVector3D& dB, const DVector3D& dC);
// Whether the segment A-B crosses the line x = dX between dYLow and dYHigh;
// a segment lying on the line does not cross it.
bool SegmentCrossesVerticalLine(const double& dX, const double& dYLow, const double& dYHigh, const DVector3D& dA,
                                const DVector3D& dB);
bool SegmentCrossesHorizontalLine(const double& dY, const double& dXLow, const double& dXHigh, const DVector3D& dA,
                                  const DVector3D& dB);
// The border belongs to the rectangle.
bool PointInRectangle2D(const DVector3D& dLow, const DVector3D& dHigh, const DVector3D& dP);
bool SegmentInRectangle2D(const DVector3D& dLow, const DVector3D& dHigh, const DVector3D& dA, const DVector3D& dB);
bool TriangleInRectangle2D(const DVector3D& dLow, const DVector3D& dHigh, const DVector3D& dA, const DVector3D& dB,
                           const DVector3D& dC);
// A quad A, B, C, D (two triangles A-B-C and C-D-A) against the rectangle.
bool PickTestQuadInRectangle(const DVector3D& dLow, const DVector3D& dHigh, const DVector3D& dA, const DVector3D& dB,
                             const DVector3D& dC, const DVector3D& dD);

// The same tests for model points mapped by the view transform.
bool PickTestPointInRectangle(const DMatrix4x4& m, const DVector3D& dLow, const DVector3D& dHigh,
                              const DVector3D& dP);
bool PickTestSegmentInRectangle(const DMatrix4x4& m, const DVector3D& dLow, const DVector3D& dHigh,
                                const DVector3D& dA, const DVector3D& dB);
bool PickTestTriangleInRectangle(const DMatrix4x4& m, const DVector3D& dLow, const DVector3D& dHigh,
                                 const DVector3D& dA, const DVector3D& dB, const DVector3D& dC);

// The model box [dBoxLow, dBoxHigh] mapped by m against the rectangle: 0 when
// the bounds of its eight mapped corners miss the rectangle (bounds that
// touch it do not miss), 2 when they lie wholly inside it, else 1 when one
// of its six mapped faces meets the rectangle and 0 when none does.
int PickTestBoxInRectangle(const DMatrix4x4& m, const DVector3D& dLow, const DVector3D& dHigh,
                           const DVector3D& dBoxLow, const DVector3D& dBoxHigh);
