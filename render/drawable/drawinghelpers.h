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
class CSurfaceRawModel;
class CSurfaceShaderProgram;
class QOpenGLFunctions_2_1;

// Fixed-function and 2.1 entry points of the current context; null when no
// context is current or it offers no 2.1 compatibility functions.
QOpenGLFunctions_2_1* LegacyGl();

// The program of the drawable's render pass; null means: draw nothing.
CSurfaceShaderProgram* GetDrawProgram(const IDrawable& qDrawable);

// Constant colour without lighting; (bSelected, bHighlighted) from the kind.
void SetupFlat(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable, bool bSelected, bool bHighlighted);
// Selected or preview-highlighted drawables are drawn opaque.
void SetupHighlightAwareAlpha(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
// u_colorMap from the effective range (a range of no width widened a little);
// uploads the table into the bound 1-D texture when the drawable colours by
// its scalar variable.
void SetupColormap(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
void SetupThresholdMatrix(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
void SetupModelAndNormalMatrices(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
void SetupPointSize();
// The point size, the line width and the vector glyph uniforms of the drawable.
void SetupPointsLinesAndVectors(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);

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

// The transform's matrix M becomes m x M; its copies and identity flag follow.
void PreMultiply(STransform& t, const DMatrix4x4& m);

// Per-vertex attribute sender of a display list being compiled. Values go
// out directly (not through the program's cache): the list must record
// every one of them. An attribute keeps its current value from vertex to
// vertex inside a list, so only changes are recorded.
class SAttributeListWriter
{
public:
    explicit SAttributeListWriter(QOpenGLFunctions_2_1* pGl) : m_pGl(pGl) {}
    // The a_value attribute.
    void Value(float f);
    void Vec3(int nAttr, const DVector3D& d);
    void Float(int nAttr, float f);

private:
    QOpenGLFunctions_2_1* m_pGl;
    float m_fLast[7][3] = {};
    bool m_bSent[7] = {false, false, false, false, false, false, false};
};

// Calls a compiled display list (-1: none) of the drawable. The list leaves
// its last value in the current attribute, so the cache of the drawable's
// program no longer holds afterwards.
void CallDisplayList(int nList, const IDrawable& qDrawable);

// Widens the box (pMin, pMax, three doubles each) by the point mapped
// through the matrix in single precision, with the perspective divide when
// the matrix's last row is not (0, 0, 0, 1).
void ExtendBoxByMappedPoint(double* pMin, double* pMax, const QMatrix4x4& qMatrix, const DVector3D& dPoint);

// What a display list of vertices is compiled from. A per-vertex array is
// sent only when it covers every position; otherwise the fixed value is
// sent once before the primitives (the fixed outline flag only when it is
// not negative).
struct SVertexListSource
{
    const QVector<DVector3D>* pPositions = nullptr;
    const QVector<float>* pValues = nullptr;
    const QVector<DVector3D>* pNormals = nullptr;
    const QVector<DVector3D>* pThreshold = nullptr;
    const QVector<float>* pOutlineFlags = nullptr;
    DVector3D dNormal{0.0, 0.0, 1.0};
    float fOutline = 0.0f;
};

// Compiles a new display list of primitives of the GL mode over the vertices
// the indices name, in order (every position when pIndices is null). A group
// of nGroup indices (2 for lines, 3 for triangles) of which one lies outside
// the positions is passed over. The vertices go through the drawable's
// EmitVertex. Returns the list id; -1 without a GL context.
int CompileVertexList(CDrawable& qDrawable, unsigned int eMode, const QVector<quint32>* pIndices, int nGroup,
                      const SVertexListSource& s);

// Uploads the positions into a model, with the normals and outline flags
// where they cover every position, and sets its vertex count and whether it
// holds geometry. Returns the vertex count.
qint64 UploadVertexArrays(CSurfaceRawModel& qModel, const QVector<DVector3D>& qPositions,
                          const QVector<DVector3D>& qNormals, const QVector<float>& qOutlineFlags);
