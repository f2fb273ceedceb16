#pragma once
// Screen-space tests of picking: points, segments and triangles mapped to
// the screen against a pick point with a tolerance, or against a rectangle.
// Tolerances are compared with squared distances.

#include "core/geometry.h"

// Maps p by m (row-major, column vector, w = 1) with the perspective division.
void MapToScreen(const DMatrix4x4& m, const DVector3D& p, double* pOut);

bool PickPointHit(const double* p, const double* pPick, double dTolerance);
bool PickPointInRectangle(const double* p, const double* pMin, const double* pMax);
bool PickSegmentHit(const double* a, const double* b, const double* pPick, double dTolerance);
bool PickSegmentInRectangle(const double* a, const double* b, const double* pMin, const double* pMax);
bool PickTriangleHit(const double* a, const double* b, const double* c, const double* pPick, double dTolerance);
bool PickTriangleInRectangle(const double* a, const double* b, const double* c, const double* pMin,
                             const double* pMax);

// The box [dBoxMin, dBoxMax] projected through m against the screen
// rectangle [pMin, pMax]: 0 the bounding rectangle of the eight projected
// corners misses it, 2 lies wholly inside it, else 1 when one of the six
// projected faces overlaps it and 0 when none does.
int PickTestBoxInRectangle(const DMatrix4x4& m, const double* pMin, const double* pMax, const DVector3D& dBoxMin,
                           const DVector3D& dBoxMax);
