#pragma once
// Drawing steps shared by every drawable kind: the program of a render pass,
// the standard uniform set-ups, the sphere mesh and sphere drawer, and the
// transform pre-multiplication used by geometry builds. All run on the GUI
// thread with the view's context current and the pass's program bound.

#include "core/geometry.h"

#include <QMatrix4x4>
#include <QVector>

#include <functional>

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
// u_colorMap from the effective range; uploads the table into the bound 1-D
// texture when the drawable colours by its scalar variable. A range of no
// width (a constant field on its own range) is widened a little, so the
// shader never divides by zero.
void SetupColormap(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
void SetupThresholdMatrix(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
void SetupModelAndNormalMatrices(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
// u_modelMatrix, and the normal matrix that goes with it: the program's base
// normal matrix for the identity, else that of view x model.
void SetupModelMatrix(CSurfaceShaderProgram* pProgram, const QMatrix4x4& qModel);
void SetupPointSize();
// The drawable's selection and preview highlight (checked with its
// simulation) into the program, whole faces highlighted, and alpha 1 while
// highlighted, else the drawable's; the two states out.
void SetupHighlight(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable, bool& bSelected, bool& bPreview);
// Draws the drawable's mirrored copy in the preview colour, the mirror
// acting after the grid transform; the drawable's model matrix after it.
void DrawMirroredCopy(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable,
                      const std::function<void()>& fnDraw);
// glLineWidth of the drawable's line thickness times the render scale.
void SetupLineWidth(const CDrawable& qDrawable);
// u_vecPlane, u_vecHeadScale (2^(head scale - 2)), u_vecBodyScale
// (2^(body scale - 21)) and u_vecSkip of the drawable's glyph settings.
void SetupVectorUniforms(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
// Calls a compiled list (-1: none). The list leaves its last value in the
// current value attribute, so the program's cache of it is dropped.
void CallDisplayList(const IDrawable& qDrawable, int nList);
// Positions, and normals and outline flags when they cover every position,
// into the model; sets its vertex count and has-data flag; the count.
qint64 UploadVertexLists(CSurfaceRawModel& qModel, const QVector<DVector3D>& qPositions,
                         const QVector<DVector3D>& qNormals, const QVector<float>& qOutlineFlags);

// Per-vertex attributes of a display list being compiled. Values go out
// directly, not through the program's cache: the list must record the first
// value of each attribute, and after it only the changes.
class CListAttributeWriter
{
public:
    explicit CListAttributeWriter(QOpenGLFunctions_2_1* pGl) : m_pGl(pGl) {}
    void Float(int nAttribute, float f);
    void Vec3(int nAttribute, const DVector3D& d);
    void Value(float f);

private:
    QOpenGLFunctions_2_1* m_pGl;
    float m_fLast[7][3] = {};
    bool m_bSent[7] = {false, false, false, false, false, false, false};
};
// The preference that chooses display lists (true) or raw-model buffers.
bool UseDisplayLists();
// Whether n entries of that many bytes each fit one list.
bool FitsInList(qint64 n, qint64 nBytesEach);
// Widens the box by the point mapped through m, divided by w when w is not
// 1; a point or result that is not finite is left out.
void ExtendMappedBounds(const QMatrix4x4& m, const DVector3D& p, double* pMin, double* pMax);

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

// Index lists of a lattice of nr rows and nc columns whose point (r, c) is
// stored at r x nc + c (any list pointer may be null; an empty lattice gives
// empty lists):
// - two triangles per cell, (r, c + 1) (r + 1, c + 1) (r, c) and
//   (r + 1, c) (r + 1, c + 1) (r, c), cell after cell with c fastest;
// - one line strip, 2 nr nc - 1 indices, along every row (a serpentine over
//   the rows) and then every column (a serpentine starting at the column
//   where the rows ended);
// - the closed loop around the border, 2 nr + 2 nc - 3 indices: row 0, the
//   last column, the last row backwards, column 0 upwards; a single row is
//   walked forwards and back.
void BuildLatticeIndices(qint64 nr, qint64 nc, QVector<quint32>* pTriangles, QVector<quint32>* pStrip,
                         QVector<quint32>* pOutline);
