#pragma once
// Drawing steps shared by every drawable kind: the program of a render pass,
// the standard uniform set-ups, the sphere mesh and sphere drawer, and the
// transform pre-multiplication used by geometry builds. All run on the GUI
// thread with the view's context current and the pass's program bound.

#include "core/geometry.h"

#include <QMatrix4x4>
#include <QVector>

class CDrawable;
class IDrawable;
class CSurfaceShaderProgram;
class QOpenGLFunctions_2_1;
class QString;
struct SPickHit;

// Fixed-function and 2.1 entry points of the current context; null when no
// context is current or it offers no 2.1 compatibility functions.
QOpenGLFunctions_2_1* LegacyGl();

// The program of the drawable's render pass; null means: draw nothing.
CSurfaceShaderProgram* GetDrawProgram(const IDrawable& qDrawable);

// Constant colour without lighting; (bSelected, bHighlighted) from the kind.
void SetupFlat(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable, bool bSelected, bool bHighlighted);
// Selected or preview-highlighted drawables are drawn opaque.
void SetupHighlightAwareAlpha(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
// u_colorMap from the effective range; uploads the table into the bound 1-D
// texture when the drawable colours by its scalar variable.
void SetupColormap(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
void SetupThresholdMatrix(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
void SetupModelAndNormalMatrices(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
void SetupPointSize();

// Unit sphere: interleaved position and normal floats, three ints per triangle.
struct SSphereMesh
{
    QVector<float> m_qVertices;
    QVector<int> m_qIndices;
    int m_nVertexCount = 0;
};

const SSphereMesh& GetSphereMesh(bool bFine);
// Spheres of one radius at the centres; pValues, when given, holds one value
// per centre for the colour map.
void DrawSpheres(const QVector<DVector3D>& qCentres, double dRadius, const float* pValues, bool bFine);
// Spheres drawn through one display-list call each up to this many.
constexpr int SphereDisplayListLimit = 4096;

// The radius of a sphere that keeps its size on screen: 0.015 / |P00| times
// the scale, P00 the first element of the projection matrix (0.015 times the
// scale when |P00| is at most 1e-12).
double ScreenSphereRadius(const QMatrix4x4& qProjection, double dScale);

// The pick answer of a drawable whose primitives carry no value: the hit's
// position, index (0, 0, 0), no names and no value (DBL_MAX).
void GetPositionPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                         double& dValue, QString& sText);

// Widens the box (three minima, three maxima) by the point mapped through m
// in single precision.
void ExtendBoxByMappedPoint(double* pMin, double* pMax, const QMatrix4x4& m, const DVector3D& p);

// The transform's matrix M becomes m x M; its copies and identity flag follow.
void PreMultiply(STransform& t, const DMatrix4x4& m);
