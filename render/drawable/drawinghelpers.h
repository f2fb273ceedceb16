#pragma once
// Drawing steps shared by every drawable kind: the program of a render pass,
// the standard uniform set-ups, the sphere mesh and sphere drawer, and the
// transform pre-multiplication used by geometry builds. All run on the GUI
// thread with the view's context current and the pass's program bound.

#include "core/debuglog.h"
#include "core/geometry.h"
#include "render/drawable/surfaceservices.h"

#include <QMatrix4x4>
#include <QVector>

#include <functional>
#include <vector>

class CDrawable;
class IDrawable;
class CSurfaceRawModel;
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
// u_colorMap from the effective range (a range of no width widened a little);
// uploads the table into the bound 1-D texture when the drawable colours by
// its scalar variable.
void SetupColormap(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
void SetupThresholdMatrix(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
void SetupModelAndNormalMatrices(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
// u_modelMatrix, and the normal matrix that goes with it: the program's base
// normal matrix for the identity, else that of view x model.
void SetupModelMatrix(CSurfaceShaderProgram* pProgram, const QMatrix4x4& qModel);
void SetupPointSize();
// The point size, the line width and the vector glyph uniforms of the drawable.
void SetupPointsLinesAndVectors(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable);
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
// The preference that chooses display lists (true) or raw-model buffers.
bool UseDisplayLists();
// The preference "Display.PointSize".
qint64 PointSizePreference();
// SurfaceServices().Time of the view and simulation; kept for the last pair
// asked while a CFramePreferencesScope lives (the view's time does not change
// while a frame is drawn, and its drawables ask it each).
double FrameTime(qint64 nViewId, qint64 nSimulationId);
// A frame drawn for the screen from the event loop builds stale geometry
// and compiles lists for a slice of time only (CFrameBuildSlice): what is
// left draws nothing that frame and waits for the next, so that input is
// handled between the slices of a view of many surfaces. Outside a slice
// (a grab, a pick, an export) every build is done at once.
class CFrameBuildSlice
{
public:
    explicit CFrameBuildSlice(int nMilliseconds);
    ~CFrameBuildSlice();
    CFrameBuildSlice(const CFrameBuildSlice&) = delete;
    CFrameBuildSlice& operator=(const CFrameBuildSlice&) = delete;
    // Whether a build put off was left for a later frame.
    bool Deferred() const;
};
// Whether the build of the caller may run now: true outside a slice, and
// within one while its time lasts; false notes that the frame left work.
bool FrameBuildAllowed();
// The same for the compile of nLists small lists (a few thousand vertices at
// most each): a slice lets a frame compile this many beside its time
// (FrameSmallLists a frame), so that a change to a few small surfaces of a
// large view (a zone selected, a batch split) is drawn by the frame it asks
// for, however long the frame's walk over the view took.
bool FrameBuildAllowed(int nLists);
constexpr int FrameSmallLists = 4096;
// While one lives on this thread, UseDisplayLists and PointSizePreference
// answer what they read first: the preferences do not change while a frame
// is drawn, and a frame of many drawables asked each several times.
class CFramePreferencesScope
{
public:
    CFramePreferencesScope();
    ~CFramePreferencesScope();
    CFramePreferencesScope(const CFramePreferencesScope&) = delete;
    CFramePreferencesScope& operator=(const CFramePreferencesScope&) = delete;

    // What the outermost scope of a thread answers: the preferences, the
    // tracing flag and FrameTime's kept answer.
    struct SReads
    {
        int m_nDisplayLists = -1;
        qint64 m_nPointSize = -1;
        bool m_bTracing = false;
        bool m_bTimeKept = false;
        qint64 m_nTimeView = -1;
        qint64 m_nTimeSimulation = -1;
        double m_dTime = 0.0;
    };
    // This thread's reads, the preferences and the tracing flag read now
    // where its scope has not read them yet (within a scope).
    static SReads Reads();
    // The outermost scope of this thread answers what another thread's
    // scope read (Reads): builds that thread hands to this one read no
    // preferences here. Nested, it is a scope as above.
    explicit CFramePreferencesScope(const SReads& sReads);

private:
    // IsTracing too: the grid look-ups of a frame's builds ask it each.
    CTracingScope m_qTracing;
    // The display grids of a zone's surfaces, looked up once.
    CDisplayGridScope m_qGrids;
};
// Whether n entries of that many bytes each fit one list.
bool FitsInList(qint64 n, qint64 nBytesEach);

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

// A point mapped through the matrix as the bounds take it: x, y and z into
// c, the w returned. In single precision near (0, 0, 0), in double from
// BoundsInDoubleFrom on, where a float's step outgrows small cells (a view
// fitted to such a scene draws it relative to an origin near it).
constexpr double BoundsInDoubleFrom = 64.0;
inline double MapForBounds(const QMatrix4x4& M, const DVector3D& p, double* c)
{
    if (std::abs(p.x) < BoundsInDoubleFrom && std::abs(p.y) < BoundsInDoubleFrom
        && std::abs(p.z) < BoundsInDoubleFrom) {
        const QVector4D q = M * QVector4D(float(p.x), float(p.y), float(p.z), 1.0f);
        c[0] = double(q.x());
        c[1] = double(q.y());
        c[2] = double(q.z());
        return double(q.w());
    }
    // Column-major.
    const float* m = M.constData();
    for (int r = 0; r < 3; ++r)
        c[r] = double(m[r]) * p.x + double(m[4 + r]) * p.y + double(m[8 + r]) * p.z + double(m[12 + r]);
    return double(m[3]) * p.x + double(m[7]) * p.y + double(m[11]) * p.z + double(m[15]);
}

// Widens the box (pMin, pMax, three doubles each) by the point mapped
// through the matrix (MapForBounds), with the perspective divide when
// the matrix's last row is not (0, 0, 0, 1). A point or mapped point that is
// not finite is left out.
void ExtendBoxByMappedPoint(double* pMin, double* pMax, const QMatrix4x4& qMatrix, const DVector3D& dPoint);

// What a display list of vertices is compiled from. A per-vertex array is
// sent only when it covers every position; otherwise the fixed value is
// sent once before the primitives (the fixed outline flag only when it is
// not negative).
struct SVertexListSource
{
    const QVector<DVector3D>* pPositions = nullptr;
    // Instead of pPositions: nFloatPositions positions as the arrays hold
    // them, single-precision triples less the drawing origin (positions
    // kept packed go in without a step through doubles).
    const float* pFloatPositions = nullptr;
    int nFloatPositions = 0;
    const QVector<float>* pValues = nullptr;
    const QVector<DVector3D>* pNormals = nullptr;
    const QVector<DVector3D>* pThreshold = nullptr;
    const QVector<float>* pOutlineFlags = nullptr;
    DVector3D dNormal{0.0, 0.0, 1.0};
    float fOutline = 0.0f;
};

// What the lists of a run of drawables drawn together would hold, recorded
// to be drawn from buffers (CListBatchScope): the vertices of every draw,
// and in order the vertex layouts, the values a list sets once and the
// draws. The vertices of one layout follow one another in m_qVertices, and
// a draw's indices count from its layout's first vertex.
struct SListRecording
{
    struct SLayout
    {
        // The layout's first vertex, in floats from the start.
        size_t m_nFirstFloat = 0;
        int m_nFloats = 0;
        // Per attribute: its offset in a vertex (-1: no array) and its
        // components.
        int m_nOffset[7];
        int m_nComponents[7];
    };
    enum EStep : quint8 { StepLayout, StepConstant, StepDraw };
    struct SStep
    {
        EStep m_eKind = StepDraw;
        // A constant: its attribute and components.
        quint8 m_nAttr = 0;
        quint8 m_nComponents = 0;
        // A draw: its mode.
        quint32 m_eMode = 0;
        // A layout: its index; a draw: its first index in m_qIndices.
        size_t m_nFirst = 0;
        // A draw: its count of indices.
        size_t m_nCount = 0;
        float m_f[3] = {0.0f, 0.0f, 0.0f};
    };
    std::vector<float> m_qVertices;
    std::vector<quint32> m_qIndices;
    std::vector<SLayout> m_qLayouts;
    std::vector<SStep> m_qSteps;
    // Set while the recording is made on another thread than the view's:
    // the display lists its members let go of (LetGoOfList), for the view's
    // thread to delete.
    std::vector<unsigned int>* m_pListsLetGo = nullptr;
    void Clear();
    // The vertices of the current layout so far.
    size_t LayoutVertices() const;
    // Appends to m_qIndices the indices in the current layout of the
    // vertices drawn (pData: nVertices vertices of the layout's floats;
    // pIndices: nCount indices below nVertices, or null for the first
    // nCount vertices in order): for each, a vertex of the same bits
    // already there, else one added.
    void AddDrawnVertices(const float* pData, qint64 nVertices, const quint32* pIndices, qint64 nCount);
    // Starts a layout; its vertices follow those recorded.
    void AddLayout(const SLayout& sLayout);

private:
    template <int N>
    void AddDrawn(const float* pData, int nFloats, qint64 nVertices, const quint32* pIndices, qint64 nCount);
    // Room in the slot table for nMore vertices more of the current layout.
    void ReserveSlots(size_t nMore);
    // The current layout's vertices by the hash of their bits (open
    // addressing, ~0u empty; a power of two of slots, at most half of them
    // used).
    std::vector<quint32> m_qSlots;
    size_t m_nSlotsUsed = 0;
    // The shift that leaves of a hash the bits of a slot's index.
    int m_nSlotShift = 64;
    // Per index of the draw being recorded: its vertex in the layout
    // (~0u: not yet met).
    std::vector<quint32> m_qMap;
};

// Interleaved single-precision vertex data compiled into a display list by
// one array draw: the driver copies the arrays into the list at compile
// time, so a list of millions of vertices costs a handful of GL calls.
// Attributes are declared first (AddAttribute, SetConstant), then the
// vertices sized and filled; attribute 0 (a_position) is always present.
// While one lives on this thread, what CListArrays compiles is recorded
// into the outermost scope's recording (one draw of a run of drawables
// drawn together): Begin makes no list and answers 0, touches no GL state,
// and the values set once are recorded only where they change; Draw
// records the vertices and the draw; End ends nothing. Without a recording
// nothing is recorded.
class CListBatchScope
{
public:
    // pKeptGl: what LegacyGl answers through the recording when it is made
    // on another thread than the view's, whose context is current there
    // (the functions are only passed on: a recording calls none of them).
    explicit CListBatchScope(SListRecording* pRecording = nullptr, QOpenGLFunctions_2_1* pKeptGl = nullptr);
    ~CListBatchScope();
    CListBatchScope(const CListBatchScope&) = delete;
    CListBatchScope& operator=(const CListBatchScope&) = delete;

private:
    SListRecording* m_pOuter;
};

// Deletes display list nList of the current context; while a recording
// made on another thread is open (SListRecording::m_pListsLetGo), notes it
// there instead.
void LetGoOfList(int nList);
// Whether a CListBatchScope lives on this thread.
bool ListBatchOpen();

class CListArrays
{
public:
    CListArrays();
    ~CListArrays();
    CListArrays(const CListArrays&) = delete;
    CListArrays& operator=(const CListArrays&) = delete;
    // A per-vertex attribute of 1 to 3 floats; returns its offset in a vertex.
    int AddAttribute(int nAttr, int nComponents);
    // A value sent once inside the list before the draw.
    void SetConstant(int nAttr, int nComponents, float x, float y = 0.0f, float z = 0.0f);
    // Sizes the data; false when it cannot be held (the caller draws nothing).
    bool Resize(qint64 nVertices);
    qint64 VertexCount() const { return m_nVertices; }
    int FloatsPerVertex() const { return m_nFloats; }
    float* Vertex(qint64 v) { return m_qData.data() + v * m_nFloats; }
    int Offset(int nAttr) const { return m_nOffset[nAttr]; }
    // What positions written through Vertex() are taken relative to.
    const DVector3D& Origin() const { return m_dOrigin; }
    // Positions (a_position, attribute 0) go relative to the drawing origin
    // of the context current when the arrays were made.
    void Put(qint64 v, int nAttr, const DVector3D& d)
    {
        float* p = Vertex(v) + m_nOffset[nAttr];
        if (nAttr == 0) {
            p[0] = float(d.x - m_dOrigin.x);
            p[1] = float(d.y - m_dOrigin.y);
            p[2] = float(d.z - m_dOrigin.z);
            return;
        }
        p[0] = float(d.x);
        p[1] = float(d.y);
        p[2] = float(d.z);
    }
    void Put(qint64 v, int nAttr, float f) { Vertex(v)[m_nOffset[nAttr]] = f; }
    // A new list drawing the mode over the indices (nCount of them), or over
    // every vertex in order when pIndices is null. -1 without a context.
    int Compile(unsigned int eMode, const quint32* pIndices, qint64 nCount) const;
    // The same in steps, for a list drawn in pieces from data refilled
    // between the draws (the driver copies each draw's vertices at once):
    // Begin (the new list's id, -1 without a context), Draw as often as
    // needed, End.
    int Begin() const;
    void Draw(unsigned int eMode, const quint32* pIndices, qint64 nCount) const;
    void End() const;

private:
    // A draw inside a CListBatchScope: into its recording.
    void Record(unsigned int eMode, const quint32* pIndices, qint64 nCount) const;
    std::vector<float> m_qData;
    DVector3D m_dOrigin;
    qint64 m_nVertices = 0;
    int m_nFloats = 0;
    int m_nOffset[7];
    int m_nComponents[7];
    float m_fConstant[7][3];
    int m_nConstantComponents[7];
};

// Whether the n floats from p are one value, bit for bit.
bool AllSameBits(const float* p, qint64 n);

// Compiles a new display list of primitives of the GL mode over the vertices
// the indices name, in order (every position when pIndices is null). A group
// of nGroup indices (2 for lines, 3 for triangles) of which one lies outside
// the positions is passed over. The vertices are drawn from arrays
// (CListArrays). Returns the list id; -1 without a GL context.
int CompileVertexList(CDrawable& qDrawable, unsigned int eMode, const QVector<quint32>* pIndices, int nGroup,
                      const SVertexListSource& s);

// Uploads three doubles per vertex into the model's attribute as floats,
// what the programs read: half the buffer, and no conversion by the driver.
// Positions (AttrPosition) go relative to the drawing origin.
void SetFloatVec3Attribute(CSurfaceRawModel& qModel, int nAttr, const DVector3D* pData, qint64 nVertices);
// Writes the vertices' three doubles as floats to pOut; returns the end.
float* ToFloatTriples(const DVector3D* pData, qint64 nVertices, float* pOut);
// The same for positions, less the origin (DrawingOrigin for the upload).
float* ToFloatPositions(const DVector3D* pData, qint64 nVertices, float* pOut, const DVector3D& dOrigin);
// One vertex of it, inline for the upload loops.
inline void ToFloatTriple(const DVector3D& d, float* pOut)
{
    pOut[0] = float(d.x);
    pOut[1] = float(d.y);
    pOut[2] = float(d.z);
}
inline void ToFloatPosition(const DVector3D& d, const DVector3D& dOrigin, float* pOut)
{
    pOut[0] = float(d.x - dOrigin.x);
    pOut[1] = float(d.y - dOrigin.y);
    pOut[2] = float(d.z - dOrigin.z);
}

// Asks the memory for the first bytes of an object that a walk reads a few
// steps later: a walk over a large view's drawables otherwise waits on the
// memory of each one in turn (their objects lie apart on the heap). Never
// faults, whatever the address.
inline void PrefetchObject(const void* p)
{
#if defined(__GNUC__) || defined(__clang__)
    const char* c = static_cast<const char*>(p);
    __builtin_prefetch(c);
    __builtin_prefetch(c + 64);
    __builtin_prefetch(c + 128);
    __builtin_prefetch(c + 192);
    __builtin_prefetch(c + 256);
#else
    (void)p;
#endif
}
// How far ahead a walk asks for its drawables.
constexpr int PrefetchAhead = 8;

// Uploads the positions into a model, with the normals and outline flags
// where they cover every position, and sets its vertex count and whether it
// holds geometry. Returns the vertex count.
qint64 UploadVertexArrays(CSurfaceRawModel& qModel, const QVector<DVector3D>& qPositions,
                          const QVector<DVector3D>& qNormals, const QVector<float>& qOutlineFlags);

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

// The triangles of BuildLatticeIndices as one triangle strip: per row of
// cells the points (r + 1, c), (r, c) for c = 0 .. nc - 1, the rows joined
// by two repeated indices (triangles of no area). The same triangles with
// the same diagonals, (r, c) to (r + 1, c + 1). Empty below 2 x 2.
void BuildLatticeStrip(qint64 nr, qint64 nc, std::vector<quint32>& qStrip);
// The same strip written to pStrip, which has room for LatticeStripLength.
qint64 LatticeStripLength(qint64 nr, qint64 nc);
void FillLatticeStrip(qint64 nr, qint64 nc, quint32* pStrip);
