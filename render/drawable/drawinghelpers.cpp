/*
 * Sets the uniforms and GL state that drawables need before a draw, and turns vertex data into
 * OpenGL 2.1 display lists, batch recordings, vertex buffers or sphere meshes. Vertex data for a
 * list is laid out interleaved in CListArrays and then passes through Begin, Draw and End. With no
 * batch open these compile a display list; inside a CListBatchScope they append steps and
 * deduplicated vertices to an SListRecording instead. Frame-wide answers such as preferences, time
 * and the build budget live in thread-local variables, opened and closed by scope objects.
 * Positions are sent relative to the drawing origin, so the model matrices set here must allow for
 * it.
 */
#include "render/drawable/drawinghelpers.h"

#include "core/preferences.h"
#include "render/colormap/colormaptables.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/surfaceservices.h"
#include "render/viewer/colormaptexture.h"
#include "render/viewer/glitemtree.h"
#include "render/viewer/rawmodel.h"
#include "render/viewer/shadermanager.h"
#include "postprocessing/surfaceshaderprogram.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QSet>
#include <QVector4D>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cstring>
#include <cmath>
#include <limits>
#include <typeinfo>
#include <vector>

namespace {
// While a batch is recorded (the outermost CListBatchScope given a
// recording), LegacyGl answers what it found as the recording began: the
// view's context stays current through the recording, which makes no
// context current, and each member's list asked for the current context
// several times (about 430,000 asks at 8,000 zones). The depth of the scope
// that keeps it, 0 while none does.
thread_local int g_nKeptGlScope = 0;
// May be null during a recording: LegacyGl then answers null until the scope that keeps it closes,
// without looking for a context again.
thread_local QOpenGLFunctions_2_1* g_pKeptGl = nullptr;
} // namespace

QOpenGLFunctions_2_1* LegacyGl()
{
    if (g_nKeptGlScope != 0)
        return g_pKeptGl;
    // Cached per context: kinds call this for every vertex they compile.
    static QOpenGLContext* s_pContext = nullptr;
    static QOpenGLFunctions_2_1* s_pFunctions = nullptr;
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    // Also covers the start and the time after the cached context is gone: both pointers are then
    // null, so having no current context matches and gives null.
    if (pContext == s_pContext)
        return s_pFunctions;
    if (!pContext || pContext->isOpenGLES())
        return nullptr;
    auto* pGl = pContext->versionFunctions<QOpenGLFunctions_2_1>();
    if (pGl && !pGl->initializeOpenGLFunctions())
        pGl = nullptr;
    static QSet<QOpenGLContext*> s_qWatched;
    s_pContext = pContext;
    s_pFunctions = pGl;
    // The cache holds one context, so switching back and forth between two comes through here each
    // time. The set keeps it to one connection per context.
    if (!s_qWatched.contains(pContext)) {
        s_qWatched.insert(pContext);
        // A later context may be created at the address of a destroyed one. Without this reset it
        // would match s_pContext and be handed the functions of the old one.
        QObject::connect(pContext, &QOpenGLContext::aboutToBeDestroyed, [pContext]() {
            s_qWatched.remove(pContext);
            if (s_pContext == pContext) {
                s_pContext = nullptr;
                s_pFunctions = nullptr;
            }
        });
    }
    return pGl;
}

// Null both when the drawable's render pass has no program and when its program is not a
// CSurfaceShaderProgram, so callers must test the result.
CSurfaceShaderProgram* GetDrawProgram(const IDrawable& qDrawable)
{
    CShaderProgram* p = CShaderManager::Instance()->GetProgram(qDrawable.GetRenderPass()).Get();
    if (!p)
        return nullptr;
    // The cast of the program asked for last on this thread, kept: the
    // builds and draws of a view ask for the same one for every drawable.
    // The same object of the same kind casts alike (a program at the address
    // of one gone is taken only when of that kind too).
    thread_local const CShaderProgram* t_pLast = nullptr;
    thread_local const std::type_info* t_pKind = nullptr;
    thread_local CSurfaceShaderProgram* t_pCast = nullptr;
    // Asks for the dynamic type, so p must be tested for null first, as above.
    const std::type_info* pKind = &typeid(*p);
    if (p != t_pLast || pKind != t_pKind) {
        t_pCast = dynamic_cast<CSurfaceShaderProgram*>(p);
        t_pLast = p;
        t_pKind = pKind;
    }
    return t_pCast;
}

// Prepares a draw in plain colour: identity model matrix, no colormap, no threshold and no light.
// Unlike SetupHighlightAwareAlpha and SetupHighlight, it keeps the drawable's own alpha even when
// selected or highlighted.
void SetupFlat(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable, bool bSelected, bool bHighlighted)
{
    pProgram->SetModelMatrix(QMatrix4x4());
    pProgram->RestoreNormalMatrix();
    pProgram->SetSelected(bSelected);
    pProgram->SetHighlighted(bHighlighted);
    pProgram->SetAlphaValue(float(qDrawable.GetAlpha()));
    // The outline flag is a vertex attribute, not a uniform. Set here as a current value, it holds
    // for vertices drawn without an array for it, until something sets it again.
    if (QOpenGLFunctions_2_1* pGl = LegacyGl())
        pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
    pProgram->SetColorMap(QVector3D(0, 0, 0));
    pProgram->ClearThresholdMatrix();
    pProgram->SetEnableLight(0.0f);
}

// A selected or previewed drawable is drawn opaque: with an alpha of 0.3 it gets 1.0 while either
// flag holds and 0.3 again afterwards.
void SetupHighlightAwareAlpha(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable)
{
    const bool s = qDrawable.IsSelectionHighlighted(false);
    const bool p = qDrawable.IsPreviewHighlighted(false);
    pProgram->SetSelected(s);
    pProgram->SetHighlighted(p);
    pProgram->SetAlphaValue((s || p) ? 1.0f : float(qDrawable.GetAlpha()));
}

// Packs the colormap state in one vector: x tells whether to colour by scalar, y and z are the
// ends of the range. The table is uploaded only when scalar colouring is on.
void SetupColormap(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable)
{
    const SColormap qColormap = qDrawable.GetColormap();
    const QPair<double, double> qRange = qColormap.GetEffectiveRange();
    const bool bUse = qDrawable.IsScalarColored();
    // A range of no width (a constant field shown on its own range) is
    // widened a little so the shader never divides by zero.
    float fMin = float(qRange.first);
    float fMax = float(qRange.second);
    // Compared as floats, since two different doubles can become one float: 1e9 and 1e9 + 1 both
    // give 1e9, and the end moves up by 1000. A range of 0 to 0 becomes 0 to 1e-6. Both
    // comparisons are negated so that a NaN end also gets here, a reversed range is left as it is,
    // and a start that isn't finite is not widened.
    if (bUse && !(fMax > fMin) && !(fMax < fMin) && std::isfinite(fMin))
        fMax = fMin + std::max(std::fabs(fMin) * 1e-6f, 1e-6f);
    pProgram->SetColorMap(QVector3D(bUse ? 1.0f : 0.0f, fMin, fMax));
    if (!bUse)
        return;
    UploadColormapTable(qColormap.GetTextureData(), ColormapTextureWidth);
}

// Fills column 0 of the matrix with the filter: row 0 turns it on, rows 1 and 2 hold the low and
// high ends. A range of 2 to 5 gives the column 1, 2, 5.
void SetupThresholdMatrix(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable)
{
    // The drawable's threshold filter has one entry; channel 2 (holes) is
    // never enabled here.
    QMatrix3x3 qMatrix;
    // A new QMatrix3x3 is the identity, whose 1 at (0, 0) would turn the filter on with the range
    // 0 to 0.
    qMatrix.fill(0.0f);
    if (qDrawable.IsThresholdEnable()) {
        const QPair<double, double> qRange = qDrawable.GetThresholdRange();
        // With no solution for the threshold variable on this item at this time there are no
        // values to compare, so the matrix stays zero and the filter off.
        if (DrawableServices().HasSolution(qDrawable.GetThresholdVariableId(), qDrawable.GetSimulationId(),
                                           qDrawable.GetItemId(), qDrawable.GetTimeCode())) {
            qMatrix(0, 0) = 1.0f;
            qMatrix(1, 0) = float(qRange.first);
            qMatrix(2, 0) = float(qRange.second);
        }
    }
    pProgram->SetThresholdMatrix(qMatrix);
}

void SetupModelAndNormalMatrices(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable)
{
    SetupModelMatrix(pProgram, qDrawable.GetModelMatrix());
}

// Sets the model matrix together with the normal matrix that belongs to it. Callers that change
// the model matrix in the middle of a draw, as DrawMirroredCopy does, come through here so that
// the two keep in step.
void SetupModelMatrix(CSurfaceShaderProgram* pProgram, const QMatrix4x4& qModel)
{
    // (Of positions sent relative to the drawing origin.)
    if (AnyDrawingOrigin())
        pProgram->SetModelMatrix(ModelMatrixFromOrigin(qModel, DrawingOrigin()));
    else
        pProgram->SetModelMatrix(qModel);
    // The normal matrix is worked out from qModel itself and not from the origin-adjusted matrix:
    // normals don't take part in a translation. For an identity model the program's base normal
    // matrix is reused, which saves inverting a matrix for each such drawable.
    if (qModel.isIdentity())
        pProgram->SetNormalMatrix(pProgram->GetBaseNormalMatrix(), false);
    else
        pProgram->SetNormalMatrix((pProgram->GetViewMatrix() * qModel).normalMatrix(), false);
}

// The preference is multiplied by the render scale, so points keep their proportion to the picture
// when it is rendered larger: the default 8 at a scale of 2 gives 16 pixels.
void SetupPointSize()
{
    const double dSize = double(PointSizePreference()) * DrawableServices().RenderScale();
    if (QOpenGLFunctions_2_1* pGl = LegacyGl())
        pGl->glPointSize(float(dSize));
}

void SetupPointsLinesAndVectors(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable)
{
    SetupPointSize();
    SetupLineWidth(qDrawable);
    SetupVectorUniforms(pProgram, qDrawable);
}

// Writes both flags back for the caller, whatever they held before. It asks the drawable with true
// where SetupHighlightAwareAlpha asks with false, so the two may answer differently for the same
// drawable. Outline-only highlighting is turned off, so a caller wanting it must set it after this
// call.
void SetupHighlight(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable, bool& bSelected, bool& bPreview)
{
    bSelected = qDrawable.IsSelectionHighlighted(true);
    bPreview = qDrawable.IsPreviewHighlighted(true);
    pProgram->SetSelected(bSelected);
    pProgram->SetHighlighted(bPreview);
    pProgram->SetHighlightOutlineOnly(false);
    pProgram->SetAlphaValue((bSelected || bPreview) ? 1.0f : float(qDrawable.GetAlpha()));
}

// Draws the geometry once more through the mirror. The mirror is multiplied in front of the grid
// transform, so a point goes through the grid transform first and is then mirrored. fnDraw should
// only draw: a model matrix it sets itself would replace the mirrored one.
void DrawMirroredCopy(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable,
                      const std::function<void()>& fnDraw)
{
    STransform qMirror = qDrawable.GetGridTransform();
    PreMultiply(qMirror, qDrawable.GetMirrorTransform().m_dMatrix);
    SetupModelMatrix(pProgram, qMirror.m_qMatrixF);
    pProgram->SetPreview(true);
    fnDraw();
    // The state is put back for what is drawn next: the preview flag goes to false whatever it was
    // before the call, and the drawable's own model matrix is set again.
    pProgram->SetPreview(false);
    SetupModelMatrix(pProgram, qDrawable.GetModelMatrix());
}

void SetupLineWidth(const CDrawable& qDrawable)
{
    if (QOpenGLFunctions_2_1* pGl = LegacyGl())
        pGl->glLineWidth(float(qDrawable.GetLineThickness() * DrawableServices().RenderScale()));
}

// Must follow the choice of program, as it asks that program which uniforms it has.
void SetupVectorUniforms(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable)
{
    // A program without the glyph uniforms (the surfaces') takes none of
    // them: nothing to work out for every drawable of a frame.
    using P = CSurfaceShaderProgram;
    // A location of -1 means the linked program has no such uniform. One that is present is enough
    // to set all four.
    if (pProgram->GetLocation(P::UVecPlane) == -1 && pProgram->GetLocation(P::UVecHeadScale) == -1
        && pProgram->GetLocation(P::UVecBodyScale) == -1 && pProgram->GetLocation(P::UVecSkip) == -1)
        return;
    pProgram->SetVecPlane(float(qDrawable.GetVectorPlane()));
    // Both scales are exponents of two, so a step of 1 doubles or halves the size. The head has
    // factor 1 at a setting of 2 and factor 2 at 3; the body has factor 1 at 21 and 0.5 at 20.
    pProgram->SetVecHeadScale(float(std::pow(2.0, qDrawable.GetVectorHeadScale() - 2.0)));
    pProgram->SetVecBodyScale(float(std::pow(2.0, qDrawable.GetVectorBodyScale() - 21.0)));
    pProgram->SetVecSkip(float(qDrawable.GetVectorSkip()));
}

// Whether n items of nBytesEach bytes stay below INT_MAX with 4096 bytes to spare. It divides the
// limit instead of multiplying n, which could overflow. For 12 bytes an item the most is
// 178956629. Zero items fit; a negative count or an item size below 1 doesn't.
bool FitsInList(qint64 n, qint64 nBytesEach)
{
    return n >= 0 && nBytesEach > 0 && n <= (qint64(INT_MAX) - 4096) / nBytesEach;
}

namespace {

// What the outermost CFramePreferencesScope of this thread read (-1: not yet).
thread_local int g_nFramePreferenceScopes = 0;
// Three states: -1 not read, 0 off, 1 on.
thread_local int g_nFrameDisplayLists = -1;
thread_local qint64 g_nFramePointSize = -1;
// FrameTime's last answer and its view and simulation, while kept.
thread_local qint64 g_nFrameTimeView = -1;
thread_local qint64 g_nFrameTimeSimulation = -1;
thread_local bool g_bFrameTimeKept = false;
// Means something only while g_bFrameTimeKept is true and the view and simulation above match the
// ones asked for.
thread_local double g_dFrameTime = 0.0;

// The CFrameBuildSlice of this thread: its clock, length and whether a
// build was put off.
thread_local QElapsedTimer* g_pFrameBuildClock = nullptr;
thread_local qint64 g_nFrameBuildMs = 0;
thread_local bool g_bFrameBuildDeferred = false;
// Lists that may still be built in this slice without asking the clock; FrameBuildAllowed(int)
// counts it down.
thread_local int g_nFrameSmallListsLeft = 0;

} // namespace

// The outermost scope forgets what an earlier one read, so a changed preference takes effect with
// the next frame. An inner scope only raises the depth and goes on with the outer one's answers.
CFramePreferencesScope::CFramePreferencesScope()
{
    if (g_nFramePreferenceScopes++ == 0) {
        g_nFrameDisplayLists = -1;
        g_nFramePointSize = -1;
        g_bFrameTimeKept = false;
    }
}

// Starts from answers read elsewhere. The kept values are thread-local, so work on another thread
// would otherwise ask for all of them again. When a scope is already open on this thread, its
// answers stay and those of sReads are passed over, except for the tracing flag.
CFramePreferencesScope::CFramePreferencesScope(const SReads& sReads) : m_qTracing(sReads.m_bTracing)
{
    if (g_nFramePreferenceScopes++ == 0) {
        g_nFrameDisplayLists = sReads.m_nDisplayLists;
        g_nFramePointSize = sReads.m_nPointSize;
        g_bFrameTimeKept = sReads.m_bTimeKept;
        g_nFrameTimeView = sReads.m_nTimeView;
        g_nFrameTimeSimulation = sReads.m_nTimeSimulation;
        g_dFrameTime = sReads.m_dTime;
    }
}

// Collects the answers for the constructor above. The two preferences are asked for through their
// functions, which reads them now if no one has yet; the time is passed on as it stands, with the
// flag that tells whether it counts.
CFramePreferencesScope::SReads CFramePreferencesScope::Reads()
{
    SReads s;
    s.m_nDisplayLists = UseDisplayLists() ? 1 : 0;
    s.m_nPointSize = PointSizePreference();
    s.m_bTracing = IsTracing();
    s.m_bTimeKept = g_bFrameTimeKept;
    s.m_nTimeView = g_nFrameTimeView;
    s.m_nTimeSimulation = g_nFrameTimeSimulation;
    s.m_dTime = g_dFrameTime;
    return s;
}

CFramePreferencesScope::~CFramePreferencesScope()
{
    // The kept values need no clearing: at depth 0 UseDisplayLists, PointSizePreference and
    // FrameTime ask the source directly, and the next outermost scope sets them anew.
    --g_nFramePreferenceScopes;
}

// Limits the time spent on builds on this thread while the object lives. The state is held once
// per thread and nothing is saved for an outer slice, so slices are not to be nested.
CFrameBuildSlice::CFrameBuildSlice(int nMilliseconds)
{
    // The clock starts at the frame's first build: the walk over a large
    // view's drawables alone may take longer than the slice, and each frame
    // builds at least one thing.
    g_pFrameBuildClock = new QElapsedTimer;
    g_nFrameBuildMs = nMilliseconds;
    g_bFrameBuildDeferred = false;
    g_nFrameSmallListsLeft = FrameSmallLists;
}

CFrameBuildSlice::~CFrameBuildSlice()
{
    delete g_pFrameBuildClock;
    // Null is what tells both forms of FrameBuildAllowed that no slice is open, so that builds
    // outside a frame go ahead without limit.
    g_pFrameBuildClock = nullptr;
}

bool CFrameBuildSlice::Deferred() const
{
    return g_bFrameBuildDeferred;
}

// Tells whether one more build may start. With a slice of 10 ms, the first ask starts the clock
// and passes, an ask at 6 ms passes, and one at 12 ms is refused. After a refusal the rest are
// refused too, until a new slice is made. A build under way is not cut short, so the last one may
// run over.
bool FrameBuildAllowed()
{
    if (!g_pFrameBuildClock)
        return true;
    // A new QElapsedTimer is invalid until started, which marks the first ask. That one passes
    // without a look at the limit, so even a slice of 0 ms makes progress.
    if (!g_pFrameBuildClock->isValid())
        g_pFrameBuildClock->start();
    else if (g_bFrameBuildDeferred || g_pFrameBuildClock->elapsed() >= g_nFrameBuildMs) {
        g_bFrameBuildDeferred = true;
        return false;
    }
    return true;
}

// Lets small builds through on an allowance of their own, even after the clock has refused others.
// With 5 lists left, an ask for 3 passes and leaves 2; an ask for 4 then goes to the clock and
// takes nothing off; an ask for 2 still passes. A count of 0 or less goes to the clock as well.
bool FrameBuildAllowed(int nLists)
{
    if (!g_pFrameBuildClock)
        return true;
    if (nLists > 0 && nLists <= g_nFrameSmallListsLeft) {
        g_nFrameSmallListsLeft -= nLists;
        return true;
    }
    return FrameBuildAllowed();
}

// Keeps the time of one view and simulation within a frame scope. Asking for another pair replaces
// it, so going back and forth between two pairs asks the service on each call.
double FrameTime(qint64 nViewId, qint64 nSimulationId)
{
    if (g_nFramePreferenceScopes == 0)
        return SurfaceServices().Time(nViewId, nSimulationId);
    if (!g_bFrameTimeKept || g_nFrameTimeView != nViewId || g_nFrameTimeSimulation != nSimulationId) {
        g_dFrameTime = SurfaceServices().Time(nViewId, nSimulationId);
        g_nFrameTimeView = nViewId;
        g_nFrameTimeSimulation = nSimulationId;
        g_bFrameTimeKept = true;
    }
    return g_dFrameTime;
}

// On by default. Within a frame scope the preference is looked up at most once, so a change made
// in the middle of a frame doesn't mix the two ways of drawing.
bool UseDisplayLists()
{
    if (g_nFramePreferenceScopes == 0)
        return CPreferences::Instance().GetBool(QStringLiteral("Basic.UseDisplayLists"), true);
    if (g_nFrameDisplayLists < 0)
        g_nFrameDisplayLists = CPreferences::Instance().GetBool(QStringLiteral("Basic.UseDisplayLists"), true) ? 1 : 0;
    return g_nFrameDisplayLists != 0;
}

// Defaults to 8. As a negative number marks a value not yet read, a negative preference would be
// looked up again on each call, with the same result.
qint64 PointSizePreference()
{
    if (g_nFramePreferenceScopes == 0)
        return CPreferences::Instance().GetInt(QStringLiteral("Display.PointSize"), 8);
    if (g_nFramePointSize < 0)
        g_nFramePointSize = CPreferences::Instance().GetInt(QStringLiteral("Display.PointSize"), 8);
    return g_nFramePointSize;
}

namespace {

SSphereMesh& SphereMesh(bool bFine)
{
    static SSphereMesh s_qFine;
    static SSphereMesh s_qCoarse;
    return bFine ? s_qFine : s_qCoarse;
}

// Display list of the fine sphere at 0 and of the coarse one at 1. Zero means not compiled yet, as
// glGenLists gives no list that number.
GLuint g_nSphereLists[2] = {0, 0};
// Kept between calls of DrawSpheres so that the storage of one draw serves the next.
std::vector<float> g_qScratchVertices;
std::vector<unsigned int> g_qScratchIndices;
std::vector<float> g_qScratchValues;

} // namespace

// Builds a sphere of radius 1 about the origin at the first call and returns the same mesh from
// then on; a vertex count other than 0 marks it as built. The fine mesh has 25 * 17 = 425 vertices
// and 2304 indices, the coarse one 13 * 7 = 91 and 432.
const SSphereMesh& GetSphereMesh(bool bFine)
{
    SSphereMesh& m = SphereMesh(bFine);
    if (m.m_nVertexCount)
        return m;
    const int nSlices = bFine ? 24 : 12;
    const int nStacks = bFine ? 16 : 6;
    // One column more than there are slices, so that the last column repeats the first and closes
    // the sphere, and one row more than there are stacks. The index formula below relies on this
    // row length of nSlices + 1.
    m.m_nVertexCount = (nSlices + 1) * (nStacks + 1);
    m.m_qVertices.reserve(m.m_nVertexCount * 6);
    m.m_qIndices.reserve(nSlices * nStacks * 6);
    for (int r = 0; r <= nStacks; ++r) {
        // Runs from -pi/2 to pi/2, pole to pole along y. Each pole is a whole row of vertices at
        // one point.
        const double dPhi = (double(r) / double(nStacks) - 0.5) * M_PI;
        for (int s = 0; s <= nSlices; ++s) {
            const double dTheta = s * 2.0 * M_PI / nSlices;
            const float p[3] = {float(std::cos(dPhi) * std::cos(dTheta)), float(std::sin(dPhi)),
                                float(std::cos(dPhi) * std::sin(dTheta))};
            // Written twice: once as position and once as normal, which are the same on a unit
            // sphere. A vertex thus takes 6 floats, the stride DrawSpheres counts on.
            for (int k = 0; k < 2; ++k)
                m.m_qVertices << p[0] << p[1] << p[2];
        }
    }
    for (int r = 0; r < nStacks; ++r) {
        for (int s = 0; s < nSlices; ++s) {
            const int a = r * (nSlices + 1) + s;
            const int b = a + nSlices + 1;
            // Two triangles for each cell, with a in one row and b straight above it in the next.
            // The first cell of the coarse mesh has a = 0 and b = 13, giving 0 13 14 and 0 14 1.
            m.m_qIndices << a << b << b + 1 << a << b + 1 << a + 1;
        }
    }
    return m;
}

// Draws one sphere for each centre, all of the same radius. pValues may be null; otherwise it
// needs a value for each centre. Up to SphereDisplayListLimit spheres are drawn by calling one
// shared list with a model matrix each; more than that, or when there is no program to set the
// matrix on, are worked out on the CPU and drawn in batches.
void DrawSpheres(const QVector<DVector3D>& qCentres, double dRadius, const float* pValues, bool bFine)
{
    const int n = qCentres.size();
    if (n == 0)
        return;
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl)
        return;
    const SSphereMesh& m = GetSphereMesh(bFine);
    CSurfaceShaderProgram* pProgram = CShaderManager::Instance()->GetProgram(2);
    if (n <= SphereDisplayListLimit && pProgram) {
        GLuint& nList = g_nSphereLists[bFine ? 0 : 1];
        // Compiled at the first draw of this fineness and reused. It holds the unit sphere only;
        // radius and centre come from the model matrix, so one list serves all sizes.
        if (nList == 0) {
            nList = pGl->glGenLists(1);
            pGl->glNewList(nList, GL_COMPILE);
            pGl->glBegin(GL_TRIANGLES);
            for (int i : m.m_qIndices) {
                const float* v = m.m_qVertices.constData() + 6 * i;
                // The normal comes first because glVertex3f emits the vertex with the attributes
                // current at that moment.
                pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, v[3], v[4], v[5]);
                pGl->glVertex3f(v[0], v[1], v[2]);
            }
            pGl->glEnd();
            pGl->glEndList();
        }
        // The model matrix set takes positions relative to the drawing
        // origin: so do the centres.
        const QMatrix4x4 qSaved = pProgram->GetModelMatrix();
        const float fSavedValue = pProgram->GetValueAttribute();
        const DVector3D dOrigin = DrawingOrigin();
        for (int i = 0; i < n; ++i) {
            // Starts again from the saved matrix for each sphere, or the moves would add up. The
            // unit sphere is scaled first, then moved to its centre, then taken through the saved
            // matrix.
            QMatrix4x4 qModel = qSaved;
            const DVector3D c = qCentres[i] - dOrigin;
            qModel.translate(float(c.x), float(c.y), float(c.z));
            qModel.scale(float(dRadius));
            pProgram->SetModelMatrix(qModel);
            if (pValues)
                pProgram->SetValueAttribute(pValues[i]);
            pGl->glCallList(nList);
        }
        pProgram->SetModelMatrix(qSaved);
        // Sent again only if a sphere changed it. A saved NaN is unequal even to itself and so is
        // put back as well.
        if (pValues && pProgram->GetValueAttribute() != fSavedValue)
            pProgram->SetValueAttribute(fSavedValue);
        return;
    }

    const int nVertices = m.m_nVertexCount;
    const int nIndices = m.m_qIndices.size();
    // The pointers below are addresses in client memory. With a buffer bound, GL would take them
    // as offsets into that buffer.
    pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Takes at most SphereDisplayListLimit spheres a round, which bounds the scratch arrays: twice
    // the limit and one more makes three draws, the last of a single sphere.
    for (int nFirst = 0; nFirst < n; nFirst += SphereDisplayListLimit) {
        const int k = std::min(SphereDisplayListLimit, n - nFirst);
        g_qScratchVertices.resize(size_t(nVertices) * k * 6);
        g_qScratchIndices.resize(size_t(k) * nIndices);
        if (pValues)
            g_qScratchValues.resize(size_t(nVertices) * k);
        float* pV = g_qScratchVertices.data();
        unsigned int* pI = g_qScratchIndices.data();
        const DVector3D& dOrigin = DrawingOrigin();
        for (int s = 0; s < k; ++s) {
            const DVector3D c = qCentres[nFirst + s] - dOrigin;
            const float* pMesh = m.m_qVertices.constData();
            for (int v = 0; v < nVertices; ++v, pMesh += 6, pV += 6) {
                // Radius and centre are applied in double and rounded to float once, after the
                // origin has been taken off the centre. The normals are copied unchanged: a move
                // and an even scaling don't turn them.
                pV[0] = float(pMesh[0] * dRadius + c.x);
                pV[1] = float(pMesh[1] * dRadius + c.y);
                pV[2] = float(pMesh[2] * dRadius + c.z);
                pV[3] = pMesh[3];
                pV[4] = pMesh[4];
                pV[5] = pMesh[5];
                if (pValues)
                    g_qScratchValues[size_t(s) * nVertices + v] = pValues[nFirst + s];
            }
            // Each sphere has its own copy of the vertices, so its indices move up by the vertices
            // before it: for the third fine sphere by 2 * 425 = 850.
            for (int i : m.m_qIndices)
                *pI++ = unsigned(i + s * nVertices);
        }
        pGl->glEnableVertexAttribArray(0);
        pGl->glEnableVertexAttribArray(1);
        // Set again for each batch, as the resizes above may have moved the arrays. The stride of
        // 24 bytes is 6 floats, with the normal 3 floats in.
        pGl->glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, g_qScratchVertices.data());
        pGl->glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, g_qScratchVertices.data() + 3);
        if (pValues) {
            pGl->glEnableVertexAttribArray(2);
            pGl->glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, 4, g_qScratchValues.data());
        }
        pGl->glDrawElements(GL_TRIANGLES, k * nIndices, GL_UNSIGNED_INT, g_qScratchIndices.data());
    }
    // Left enabled, the arrays would make later draws read the scratch memory.
    pGl->glDisableVertexAttribArray(0);
    pGl->glDisableVertexAttribArray(1);
    if (pValues)
        pGl->glDisableVertexAttribArray(2);
}

// Puts m in front, so it acts after what t already does. The derived values and the identity flag
// must follow the matrix, since callers such as DrawMirroredCopy read m_qMatrixF straight
// afterwards.
void PreMultiply(STransform& t, const DMatrix4x4& m)
{
    t.m_dMatrix = m * t.m_dMatrix;
    t.UpdateDerived();
    t.m_bIdentity = t.m_dMatrix.IsIdentity();
}

// A radius that looks the same on screen at any zoom: dividing by the horizontal scale of the
// projection cancels it. A scale of 0.5 gives 0.03, which projects to 0.015 again. A scale of
// practically zero is taken as 1, which avoids the division, and the sign is dropped, so a
// mirrored projection gives no negative radius.
double ScreenSphereRadius(const QMatrix4x4& qProjection, double dScale)
{
    const double q = std::fabs(double(qProjection(0, 0)));
    return (q <= 1e-12 ? 0.015 : 0.015 / q) * dScale;
}

void SAttributeListWriter::Value(float f)
{
    Float(CSurfaceShaderProgram::AttrValue, f);
}

// Sends the attribute only when it differs from the last one sent; GL keeps current values from
// vertex to vertex. This holds as long as nothing else sets the attribute in between. It is not
// for attribute 0, which emits a vertex when set between glBegin and glEnd: a skipped one would be
// lost. NaN equals nothing and is sent each time.
void SAttributeListWriter::Vec3(int nAttr, const DVector3D& d)
{
    const float f[3] = {float(d.x), float(d.y), float(d.z)};
    if (m_bSent[nAttr] && f[0] == m_fLast[nAttr][0] && f[1] == m_fLast[nAttr][1] && f[2] == m_fLast[nAttr][2])
        return;
    m_pGl->glVertexAttrib3f(GLuint(nAttr), f[0], f[1], f[2]);
    std::copy(f, f + 3, m_fLast[nAttr]);
    m_bSent[nAttr] = true;
}

// Shares m_fLast and m_bSent with Vec3 but fills the first component only, so a given attribute
// should go through one of the two and not both.
void SAttributeListWriter::Float(int nAttr, float f)
{
    if (m_bSent[nAttr] && f == m_fLast[nAttr][0])
        return;
    m_pGl->glVertexAttrib1f(GLuint(nAttr), f);
    m_fLast[nAttr][0] = f;
    m_bSent[nAttr] = true;
}

// Does nothing for -1, which stands for no list.
void CallDisplayList(int nList, const IDrawable& qDrawable)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (nList == -1 || !pGl)
        return;
    pGl->glCallList(GLuint(nList));
    // A list can set the value attribute itself, and that stays current after the call, so the
    // value the program knew of no longer holds. NaN is set in its place, as it compares unequal
    // to any value asked for later.
    if (CSurfaceShaderProgram* pProgram = GetDrawProgram(qDrawable))
        pProgram->SetValueAttribute(std::numeric_limits<float>::quiet_NaN());
}

// Grows the box by the mapped point, or leaves it untouched when the point or its image isn't
// finite. The coordinates are all checked before the first is written, so a bad one can't leave
// the box half grown.
void ExtendBoxByMappedPoint(double* pMin, double* pMax, const QMatrix4x4& qMatrix, const DVector3D& dPoint)
{
    if (!std::isfinite(dPoint.x) || !std::isfinite(dPoint.y) || !std::isfinite(dPoint.z))
        return;
    double c[3];
    const double w = MapForBounds(qMatrix, dPoint, c);
    // Only a matrix with a projective last row needs the division by w. A w of zero gives infinity
    // or NaN, which the check below turns away.
    if (qMatrix.row(3) != QVector4D(0, 0, 0, 1))
        for (double& d : c)
            d /= w;
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(c[i]))
            return;
    }
    for (int i = 0; i < 3; ++i) {
        pMin[i] = std::min(pMin[i], c[i]);
        pMax[i] = std::max(pMax[i], c[i]);
    }
}

// The answer for a pick that carries nothing but a position. Each output is written, so nothing of
// an earlier pick stays in the caller's variables.
void GetPositionPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                         double& dValue, QString& sText)
{
    dPosition = qHit.m_dPosition;
    nIndex = IVector3D(0, 0, 0);
    sVariable.clear();
    sText.clear();
    dValue = DBL_MAX;
}

namespace {
// The data of the last arrays let go of on this thread, kept for the next:
// a view's batches compile a list for each of thousands of small faces, each
// of which took a block of its own. Only a small block is kept.
constexpr size_t KeptArrayFloats = size_t(1) << 14;
// Up to 16384 floats, or 64 KiB. It is handed over by swapping, so of two CListArrays alive at
// once on a thread, the second can't get the block the first holds.
thread_local std::vector<float> t_qKeptArrayData;
} // namespace

// Takes the drawing origin as it is now and keeps it, so that positions written later are all
// relative to the same point. Position is added first and so lies at offset 0 of each vertex.
CListArrays::CListArrays() : m_dOrigin(DrawingOrigin())
{
    m_qData.swap(t_qKeptArrayData);
    // Empties the block taken over but keeps its storage, which is the point of the swap.
    m_qData.clear();
    for (int a = 0; a < 7; ++a) {
        m_nOffset[a] = -1;
        m_nComponents[a] = 0;
        m_nConstantComponents[a] = 0;
    }
    AddAttribute(CSurfaceShaderProgram::AttrPosition, 3);
}

CListArrays::~CListArrays()
{
    // Gives the storage back only if it is small enough to keep and larger than what is kept
    // already.
    if (m_qData.capacity() <= KeptArrayFloats && m_qData.capacity() > t_qKeptArrayData.capacity())
        m_qData.swap(t_qKeptArrayData);
}

// Gives the attribute a place in the interleaved vertex and returns its offset in floats.
// Position, then a normal of 3, then a value of 1 lie at 0, 3 and 6 and make 7 floats a vertex. An
// attribute added twice keeps its first place and size. Once Resize has made vertices the layout
// is fixed and the answer is -1, since the data is already spaced by m_nFloats.
int CListArrays::AddAttribute(int nAttr, int nComponents)
{
    if (nAttr < 0 || nAttr >= 7 || nComponents < 1 || nComponents > 3 || m_nVertices > 0)
        return -1;
    if (m_nOffset[nAttr] != -1)
        return m_nOffset[nAttr];
    m_nOffset[nAttr] = m_nFloats;
    m_nComponents[nAttr] = nComponents;
    m_nConstantComponents[nAttr] = 0;
    m_nFloats += nComponents;
    return m_nOffset[nAttr];
}

// One value for all vertices of the list, in place of an array. An attribute that has an array is
// left alone, and AddAttribute drops a constant set before, so the array wins in either order.
void CListArrays::SetConstant(int nAttr, int nComponents, float x, float y, float z)
{
    if (nAttr < 0 || nAttr >= 7 || nComponents < 1 || nComponents > 3 || m_nOffset[nAttr] != -1)
        return;
    m_nConstantComponents[nAttr] = nComponents;
    m_fConstant[nAttr][0] = x;
    m_fConstant[nAttr][1] = y;
    m_fConstant[nAttr][2] = z;
}

// Call it after the attributes are added and before vertices are written. The vertices start out
// as zeros. When the data would not fit, it returns false and leaves the arrays as they were; with
// 7 floats a vertex the most is 76695698 vertices.
bool CListArrays::Resize(qint64 nVertices)
{
    if (nVertices < 0 || nVertices > qint64(INT_MAX) || !FitsInList(nVertices, qint64(m_nFloats) * 4))
        return false;
    m_nVertices = nVertices;
    m_qData.assign(size_t(nVertices) * size_t(m_nFloats), 0.0f);
    return true;
}

namespace {
thread_local int g_nListBatchScopes = 0;
// Null while no batch is open and also in a batch opened without a recording, whose draws are then
// dropped.
thread_local SListRecording* g_pListRecording = nullptr;
// The values the batch being recorded last set for each attribute that
// lists set once (components 0: none yet): a value set again to what it is
// changes nothing and is left out, so that the draws of the batch's
// members follow one another.
thread_local int g_nBatchConstantComponents[7] = {0, 0, 0, 0, 0, 0, 0};
thread_local float g_fBatchConstant[7][3];
} // namespace

// Empties the recording for reuse. Storage up to the limits below stays, so that batches of
// ordinary size don't allocate each time.
void SListRecording::Clear()
{
    // What a large batch grew is let go of, not kept for the view's life:
    // a later compile of a few members would fill its whole slot table.
    constexpr size_t KeptFloats = size_t(1) << 20;
    constexpr size_t KeptSlots = size_t(1) << 16;
    if (m_qVertices.capacity() > KeptFloats)
        std::vector<float>().swap(m_qVertices);
    if (m_qIndices.capacity() > KeptFloats)
        std::vector<quint32>().swap(m_qIndices);
    if (m_qSlots.size() > KeptSlots) {
        std::vector<quint32>().swap(m_qSlots);
        m_nSlotsUsed = 0;
    }
    if (m_qMap.capacity() > KeptFloats)
        std::vector<quint32>().swap(m_qMap);
    // The slots are not emptied here. m_nSlotsUsed still counts the old entries, and by that
    // AddLayout knows it has to reset them.
    m_qVertices.clear();
    m_qIndices.clear();
    m_qLayouts.clear();
    m_qSteps.clear();
}

// Counts the vertices of the last layout only. Each layout's vertices lie in one run that starts
// at m_nFirstFloat, and recorded indices count from the start of that run.
size_t SListRecording::LayoutVertices() const
{
    if (m_qLayouts.empty())
        return 0;
    const SLayout& l = m_qLayouts.back();
    return (m_qVertices.size() - l.m_nFirstFloat) / size_t(l.m_nFloats);
}

namespace {
// Goes through memcpy because reading a float through an integer pointer is undefined. Comparing
// bits keeps 0.0 and -0.0 apart and lets a NaN match the same NaN, which a comparison of floats
// would not.
quint32 FloatBits(const float* p)
{
    quint32 w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// A hash of a vertex's bits (N floats, or n when N is 0): the products of
// its words by odd constants, summed, whose top bits pick the slot. The
// products do not wait on one another.
template <int N>
quint64 VertexHash(const float* p, int n)
{
    // Up to eight floats have a factor each, so the same numbers in another order generally hash
    // differently. Two vertices with the same hash cost a further probe and no more, as AddDrawn
    // compares the bits.
    static constexpr quint64 Odd[8] = {0x9e3779b97f4a7c15ull, 0xc2b2ae3d27d4eb4full, 0x165667b19e3779f9ull,
                                       0xd6e8feb86659fd93ull, 0xff51afd7ed558ccdull, 0xc4ceb9fe1a85ec53ull,
                                       0x87c37b91114253d5ull, 0x4cf5ad432745937full};
    const int nFloats = N > 0 ? N : n;
    quint64 h = 0;
    for (int k = 0; k < nFloats; ++k)
        h += (quint64(FloatBits(p + k)) ^ (quint64(k >> 3) << 32)) * Odd[k & 7];
    return h;
}

// Whether two vertices have the same bits, without a branch per float.
template <int N>
bool SameBits(const float* a, const float* b, int n)
{
    const int nFloats = N > 0 ? N : n;
    quint32 d = 0;
    for (int k = 0; k < nFloats; ++k)
        d |= FloatBits(a + k) ^ FloatBits(b + k);
    return d == 0;
}
} // namespace

// Begins a run of vertices with a new format, and adds a step so that a replay knows where the
// format changes.
void SListRecording::AddLayout(const SLayout& sLayout)
{
    SStep sStep;
    sStep.m_eKind = StepLayout;
    sStep.m_nFirst = m_qLayouts.size();
    m_qLayouts.push_back(sLayout);
    m_qLayouts.back().m_nFirstFloat = m_qVertices.size();
    m_qSteps.push_back(sStep);
    // Vertex numbers start again at 0 in the new layout, so entries left from the old one would
    // point at the wrong vertices. A table with nothing in it needs no filling.
    if (m_nSlotsUsed != 0)
        std::fill(m_qSlots.begin(), m_qSlots.end(), ~0u);
    m_nSlotsUsed = 0;
}

// Makes room for nMore vertices in an open-addressing table whose size is a power of two. It stays
// at most half full, so a search soon meets an empty slot and ends. For 1000 vertices in an empty
// table, 1024 slots are too few and it takes 2048, with a shift of 53 that leaves the top 11 bits
// of the hash. A layout must have been added.
void SListRecording::ReserveSlots(size_t nMore)
{
    if (2 * (m_nSlotsUsed + nMore) <= m_qSlots.size())
        return;
    // Grown, the layout's vertices put again.
    size_t nSlots = std::max<size_t>(1024, m_qSlots.size());
    while (2 * (m_nSlotsUsed + nMore) > nSlots)
        nSlots *= 2;
    m_qSlots.assign(nSlots, ~0u);
    m_nSlotShift = 64;
    for (size_t n = nSlots; n > 1; n /= 2)
        --m_nSlotShift;
    const SLayout& l = m_qLayouts.back();
    const int nFloats = l.m_nFloats;
    const int nShift = m_nSlotShift;
    const size_t nVertices = LayoutVertices();
    for (size_t v = 0; v < nVertices; ++v) {
        const float* p = m_qVertices.data() + l.m_nFirstFloat + v * size_t(nFloats);
        size_t h = size_t(VertexHash<0>(p, nFloats) >> nShift);
        // The vertices put back are known to differ from one another, so the first empty slot will
        // do without comparing.
        while (m_qSlots[h] != ~0u)
            h = (h + 1) & (nSlots - 1);
        m_qSlots[h] = quint32(v);
    }
    m_nSlotsUsed = nVertices;
}

// Appends the drawn vertices to the current layout, those with the same bits once, and their
// numbers to m_qIndices. Six vertices drawn as two triangles of a quad become four vertices and
// the indices 0 1 2 0 2 3 when the layout was empty. Each index must be below nVertices, which
// Record checks, and pData must not point into m_qVertices, which is resized here.
template <int N>
void SListRecording::AddDrawn(const float* pData, int nFloats, qint64 nVertices, const quint32* pIndices,
                              qint64 nCount)
{
    const size_t nF = size_t(N > 0 ? N : nFloats);
    const size_t nFirstFloat = m_qLayouts.back().m_nFirstFloat;
    // At most a vertex added for each vertex drawn; each is put first where
    // it would go, after the layout's vertices, and kept there when no
    // vertex of its bits is found.
    const size_t nMost = size_t(pIndices ? std::min(nCount, nVertices) : nCount);
    ReserveSlots(nMost);
    size_t nNext = LayoutVertices();
    // Grown to the most that can be needed before pBase is taken: a later resize could move the
    // data from under the pointer. What isn't used is cut off at the end.
    m_qVertices.resize(nFirstFloat + (nNext + nMost) * nF);
    float* pBase = m_qVertices.data() + nFirstFloat;
    quint32* pSlots = m_qSlots.data();
    const size_t nMask = m_qSlots.size() - 1;
    const int nShift = m_nSlotShift;
    const auto fnAdd = [&](const float* pVertex) {
        float* pPut = pBase + nNext * nF;
        std::memcpy(pPut, pVertex, nF * sizeof(float));
        // Probes from the hashed slot onwards. When a slot holds a vertex with the same bits, its
        // number is returned and nNext stays, so the copy just put is overwritten by the next one.
        for (size_t h = size_t(VertexHash<N>(pVertex, nFloats) >> nShift);; h = (h + 1) & nMask) {
            // An empty slot compares the vertex put with itself.
            const quint32 nSlot = pSlots[h];
            const bool bEmpty = nSlot == ~0u;
            const quint32 v = bEmpty ? quint32(nNext) : nSlot;
            if (SameBits<N>(pBase + size_t(v) * nF, pVertex, nFloats)) {
                pSlots[h] = v;
                nNext += bEmpty ? 1 : 0;
                return v;
            }
        }
    };
    std::vector<quint32>& qIndices = m_qIndices;
    const size_t nAt = qIndices.size();
    qIndices.resize(nAt + size_t(nCount));
    quint32* pOut = qIndices.data() + nAt;
    const size_t nBefore = nNext;
    if (pIndices) {
        // A vertex drawn again within the draw is looked for no more.
        m_qMap.assign(size_t(nVertices), ~0u);
        quint32* pMap = m_qMap.data();
        for (qint64 k = 0; k < nCount; ++k) {
            quint32& n = pMap[pIndices[k]];
            if (n == ~0u)
                n = fnAdd(pData + size_t(pIndices[k]) * nF);
            pOut[k] = n;
        }
    } else {
        for (qint64 k = 0; k < nCount; ++k)
            pOut[k] = fnAdd(pData + size_t(k) * nF);
    }
    m_nSlotsUsed += nNext - nBefore;
    m_qVertices.resize(nFirstFloat + nNext * nF);
}

// Picks a version with the vertex size fixed at compile time for common formats, such as 6 for
// position and normal and 7 with a value added; other sizes take the general version, which reads
// nFloats as it runs.
void SListRecording::AddDrawnVertices(const float* pData, qint64 nVertices, const quint32* pIndices, qint64 nCount)
{
    if (nCount <= 0 || m_qLayouts.empty())
        return;
    const int nFloats = m_qLayouts.back().m_nFloats;
    switch (nFloats) {
    case 3:
        AddDrawn<3>(pData, nFloats, nVertices, pIndices, nCount);
        break;
    case 4:
        AddDrawn<4>(pData, nFloats, nVertices, pIndices, nCount);
        break;
    case 6:
        AddDrawn<6>(pData, nFloats, nVertices, pIndices, nCount);
        break;
    case 7:
        AddDrawn<7>(pData, nFloats, nVertices, pIndices, nCount);
        break;
    default:
        AddDrawn<0>(pData, nFloats, nVertices, pIndices, nCount);
        break;
    }
}

// Opens a batch, within which CListArrays records instead of compiling. Without a recording of its
// own, a scope goes on with the outer one's. Scopes nest and must close in reverse order on the
// same thread.
CListBatchScope::CListBatchScope(SListRecording* pRecording, QOpenGLFunctions_2_1* pKeptGl)
    : m_pOuter(g_pListRecording)
{
    // A new batch knows nothing of the attribute values current when it is replayed, so the first
    // constant of each attribute must be recorded.
    if (g_nListBatchScopes++ == 0)
        for (int& n : g_nBatchConstantComponents)
            n = 0;
    if (pRecording) {
        g_pListRecording = pRecording;
        if (g_nKeptGlScope == 0) {
            // Asked for while g_nKeptGlScope is still 0, so LegacyGl really looks it up. Were the
            // depth set first, it would answer with the null pointer kept so far.
            g_pKeptGl = pKeptGl ? pKeptGl : LegacyGl();
            g_nKeptGlScope = g_nListBatchScopes;
        }
    }
}

CListBatchScope::~CListBatchScope()
{
    // Compared before the depth goes down. If the outer scope had no recording and the second had
    // one, the kept depth is 2: closing the second drops the functions, and closing the outer one
    // finds nothing to drop.
    if (g_nKeptGlScope == g_nListBatchScopes) {
        g_nKeptGlScope = 0;
        g_pKeptGl = nullptr;
    }
    --g_nListBatchScopes;
    g_pListRecording = m_pOuter;
}

bool ListBatchOpen()
{
    return g_nListBatchScopes > 0;
}

// Deletes a list, or only notes its number when the open recording collects them in m_pListsLetGo,
// in which case no GL call is made here.
void LetGoOfList(int nList)
{
    if (nList == -1)
        return;
    if (g_pListRecording && g_pListRecording->m_pListsLetGo) {
        g_pListRecording->m_pListsLetGo->push_back(unsigned(nList));
        return;
    }
    if (QOpenGLFunctions_2_1* pGl = LegacyGl())
        pGl->glDeleteLists(GLuint(nList), 1);
}

// Starts a list and returns its number, or -1 without GL. In a batch it returns 0: no list is
// made, and only changed constants are recorded. Unless the answer is -1, follow it with the draws
// and then End, keeping the data in place until then.
int CListArrays::Begin() const
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl)
        return -1;
    const bool bBatch = g_nListBatchScopes > 0;
    if (bBatch) {
        // Recorded: what the list would set once, where it changes. An
        // attribute drawn from an array leaves no value known after its
        // draws: a value of its own later is set again.
        SListRecording* pRecording = g_pListRecording;
        for (int a = 0; a < 7; ++a) {
            // Runs for attributes with arrays even without a recording to write to, so that a
            // later constant is not taken for unchanged.
            if (m_nOffset[a] != -1)
                g_nBatchConstantComponents[a] = 0;
            const int c = m_nConstantComponents[a];
            if (c == 0 || !pRecording)
                continue;
            const float* f = m_fConstant[a];
            float* g = g_fBatchConstant[a];
            // Compared bit for bit in place (three floats at most; each
            // member's list asks for each of its constants).
            bool bSame = g_nBatchConstantComponents[a] == c;
            for (int k = 0; k < c && bSame; ++k)
                bSame = FloatBits(g + k) == FloatBits(f + k);
            if (bSame)
                continue;
            g_nBatchConstantComponents[a] = c;
            for (int k = 0; k < c; ++k)
                std::memcpy(g + k, f + k, sizeof(float));
            SListRecording::SStep sStep;
            sStep.m_eKind = SListRecording::StepConstant;
            sStep.m_nAttr = quint8(a);
            sStep.m_nComponents = quint8(c);
            std::memcpy(sStep.m_f, f, sizeof(float) * size_t(c));
            pRecording->m_qSteps.push_back(sStep);
        }
        return 0;
    }
    // Client-side arrays: no buffer may be bound while the pointers are set
    // and the draws are recorded.
    pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    pGl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // The pointers are set before the list is opened, as these calls take effect at once and are
    // not stored in a list. The draws compiled later read the arrays there and then, so the list
    // holds its own copy of the vertices.
    const GLsizei nStride = GLsizei(m_nFloats * sizeof(float));
    if (m_nVertices > 0)
        for (int a = 0; a < 7; ++a)
            if (m_nOffset[a] != -1) {
                pGl->glVertexAttribPointer(GLuint(a), m_nComponents[a], GL_FLOAT, GL_FALSE, nStride,
                                           m_qData.data() + m_nOffset[a]);
                pGl->glEnableVertexAttribArray(GLuint(a));
            }
    const int nList = int(pGl->glGenLists(1));
    pGl->glNewList(GLuint(nList), GL_COMPILE);
    // Compiled into the list, so the constants are set again at each call of it. They stay current
    // after the call, which CallDisplayList allows for.
    for (int a = 0; a < 7; ++a) {
        const float* f = m_fConstant[a];
        switch (m_nConstantComponents[a]) {
        case 1:
            pGl->glVertexAttrib1f(GLuint(a), f[0]);
            break;
        case 2:
            pGl->glVertexAttrib2f(GLuint(a), f[0], f[1]);
            break;
        case 3:
            pGl->glVertexAttrib3f(GLuint(a), f[0], f[1], f[2]);
            break;
        default:
            break;
        }
    }
    return nList;
}

// Adds one draw to the open recording. A draw with an index outside the vertices is dropped whole,
// since its vertices could not be read.
void CListArrays::Record(unsigned int eMode, const quint32* pIndices, qint64 nCount) const
{
    SListRecording* pRecording = g_pListRecording;
    if (!pRecording)
        return;
    // The vertices an array draw reads: the first nCount. No index may lie
    // outside the vertices.
    const qint64 nVertices = std::min(nCount, m_nVertices);
    if (pIndices && std::any_of(pIndices, pIndices + nCount, [&](quint32 i) { return qint64(i) >= m_nVertices; }))
        return;
    std::vector<SListRecording::SLayout>& qLayouts = pRecording->m_qLayouts;
    // Members that share a format go on in the same layout, so vertices are shared between them
    // too. Any difference in size, offset or components begins a new one.
    const auto fnSame = [&](const SListRecording::SLayout& l) {
        return l.m_nFloats == m_nFloats && std::equal(l.m_nOffset, l.m_nOffset + 7, m_nOffset)
            && std::equal(l.m_nComponents, l.m_nComponents + 7, m_nComponents);
    };
    if (qLayouts.empty() || !fnSame(qLayouts.back())) {
        SListRecording::SLayout l;
        l.m_nFloats = m_nFloats;
        std::copy(m_nOffset, m_nOffset + 7, l.m_nOffset);
        std::copy(m_nComponents, m_nComponents + 7, l.m_nComponents);
        pRecording->AddLayout(l);
    }
    // Only the vertices drawn, each of the same bits once, as the driver
    // keeps a list's.
    SListRecording::SStep sStep;
    sStep.m_eKind = SListRecording::StepDraw;
    sStep.m_eMode = eMode;
    // Taken before the vertices are added, as this is where their indices will begin. Draws
    // without indices get some as well, so each draw step is an indexed one.
    sStep.m_nFirst = pRecording->m_qIndices.size();
    sStep.m_nCount = size_t(pIndices ? nCount : nVertices);
    if (pIndices)
        pRecording->AddDrawnVertices(m_qData.data(), m_nVertices, pIndices, nCount);
    else
        pRecording->AddDrawnVertices(m_qData.data(), m_nVertices, nullptr, nVertices);
    pRecording->m_qSteps.push_back(sStep);
}

// Draws into the open list or the recording; call it between Begin and End. Without indices,
// nCount limits the vertices and 0 means all: of 10 vertices, 0 draws 10, 4 draws 4 and 25 draws
// 10. With indices, nCount must be above 0 and the indices must lie inside the vertices.
void CListArrays::Draw(unsigned int eMode, const quint32* pIndices, qint64 nCount) const
{
    if (m_nVertices <= 0 || (pIndices && nCount <= 0))
        return;
    const qint64 nDrawn = pIndices ? nCount : nCount > 0 ? std::min(nCount, m_nVertices) : m_nVertices;
    if (g_nListBatchScopes > 0) {
        Record(eMode, pIndices, nDrawn);
        return;
    }
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl)
        return;
    if (pIndices)
        pGl->glDrawElements(GLenum(eMode), GLsizei(nCount), GL_UNSIGNED_INT, pIndices);
    else
        pGl->glDrawArrays(GLenum(eMode), 0, GLsizei(nDrawn));
}

// Closes the list and then disables the arrays that Begin enabled, so that later draws don't read
// this object's memory. A batch has neither to undo.
void CListArrays::End() const
{
    if (g_nListBatchScopes > 0)
        return;
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl)
        return;
    pGl->glEndList();
    if (m_nVertices > 0)
        for (int a = 0; a < 7; ++a)
            if (m_nOffset[a] != -1)
                pGl->glDisableVertexAttribArray(GLuint(a));
}

// A whole list in one call. nCount counts indices only; without indices all vertices are drawn.
// With nothing to draw there is still a valid list with just the constants, so -1 means that GL
// was missing and not that the list is empty.
int CListArrays::Compile(unsigned int eMode, const quint32* pIndices, qint64 nCount) const
{
    const int nList = Begin();
    if (nList == -1)
        return -1;
    if (!pIndices || nCount > 0)
        Draw(eMode, pIndices, pIndices ? nCount : 0);
    End();
    return nList;
}

// True for no values or a single one. Compares bits, so equal NaNs count as alike.
bool AllSameBits(const float* p, qint64 n)
{
    for (qint64 i = 1; i < n; ++i)
        if (std::memcmp(&p[i], &p[0], sizeof(float)) != 0)
            return false;
    return true;
}

// Builds the vertices from separate arrays and compiles them. pPositions is used before
// pFloatPositions when both are given. An optional array with fewer entries than there are
// positions counts as absent. Returns -1 without GL or positions.
int CompileVertexList(CDrawable&, unsigned int eMode, const QVector<quint32>* pIndices, int nGroup,
                      const SVertexListSource& s)
{
    if (!LegacyGl() || (!s.pPositions && !s.pFloatPositions))
        return -1;
    const float* pFloatPositions = s.pPositions ? nullptr : s.pFloatPositions;
    const DVector3D* pPositions = s.pPositions ? s.pPositions->constData() : nullptr;
    const int n = s.pPositions ? s.pPositions->size() : std::max(s.nFloatPositions, 0);
    const QVector<float>* pListed = s.pValues && s.pValues->size() >= n ? s.pValues : nullptr;
    int nOneValueAt = 0;
    // Values alike at every vertex drawn (a plain colour) are sent once:
    // each vertex reads the same value, and the list holds a float less a
    // vertex.
    bool bOneValue = pListed && n > 0;
    // Only vertices an index refers to count. With the values 5, 5, 9 and the indices 0 1 0, the 9
    // is never drawn and 5 can be sent once.
    if (bOneValue && pIndices) {
        const float* pV = pListed->constData();
        const float* pFirst = nullptr;
        for (quint32 i : *pIndices)
            if (i < quint32(n)) {
                if (!pFirst)
                    pFirst = &pV[i];
                else if (std::memcmp(&pV[i], pFirst, sizeof(float)) != 0) {
                    bOneValue = false;
                    break;
                }
            }
        // With no index inside the positions there is no value to take, so the values stay an
        // array.
        bOneValue = bOneValue && pFirst;
        if (bOneValue)
            nOneValueAt = int(pFirst - pV);
    } else if (bOneValue) {
        bOneValue = AllSameBits(pListed->constData(), n);
    }
    const QVector<float>* pValues = bOneValue ? nullptr : pListed;
    const QVector<DVector3D>* pNormals = s.pNormals && s.pNormals->size() >= n ? s.pNormals : nullptr;
    const QVector<DVector3D>* pThreshold = s.pThreshold && s.pThreshold->size() >= n ? s.pThreshold : nullptr;
    const QVector<float>* pFlags = s.pOutlineFlags && s.pOutlineFlags->size() >= n ? s.pOutlineFlags : nullptr;
    CListArrays qArrays;
    if (pNormals)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrNormal, 3);
    else
        qArrays.SetConstant(CSurfaceShaderProgram::AttrNormal, 3, float(s.dNormal.x), float(s.dNormal.y),
                            float(s.dNormal.z));
    if (pValues)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrValue, 1);
    else if (bOneValue)
        qArrays.SetConstant(CSurfaceShaderProgram::AttrValue, 1, pListed->at(nOneValueAt));
    // A negative fOutline leaves the attribute out of the list, which then draws with whatever
    // value is current.
    if (pFlags)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrIsOutline, 1);
    else if (s.fOutline >= 0.0f)
        qArrays.SetConstant(CSurfaceShaderProgram::AttrIsOutline, 1, s.fOutline);
    if (pThreshold)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrThreshold, 3);
    // Too many vertices for a list: the result is an empty but valid list with the constants, not
    // -1.
    if (!qArrays.Resize(n))
        return qArrays.Compile(eMode, nullptr, 0);
    const int nFloats = qArrays.FloatsPerVertex();
    float* pOut = qArrays.Vertex(0);
    // An offset is -1 for an attribute without an array, so each is used below only where its
    // array was found.
    const int oN = qArrays.Offset(CSurfaceShaderProgram::AttrNormal);
    const int oV = qArrays.Offset(CSurfaceShaderProgram::AttrValue);
    const int oF = qArrays.Offset(CSurfaceShaderProgram::AttrIsOutline);
    const int oT = qArrays.Offset(CSurfaceShaderProgram::AttrThreshold);
    const DVector3D dOrigin = qArrays.Origin();
    for (int v = 0; v < n; ++v, pOut += nFloats) {
        // Float positions are copied as they come, so they must already be relative to the drawing
        // origin. Double ones have the origin taken off here, before they are rounded.
        if (pFloatPositions)
            std::memcpy(pOut, pFloatPositions + size_t(v) * 3, 3 * sizeof(float));
        else
            ToFloatPosition(pPositions[v], dOrigin, pOut);
        if (pNormals) {
            const DVector3D& d = (*pNormals)[v];
            pOut[oN] = float(d.x);
            pOut[oN + 1] = float(d.y);
            pOut[oN + 2] = float(d.z);
        }
        if (pValues)
            pOut[oV] = (*pValues)[v];
        if (pFlags)
            pOut[oF] = (*pFlags)[v];
        if (pThreshold) {
            const DVector3D& d = (*pThreshold)[v];
            pOut[oT] = float(d.x);
            pOut[oT + 1] = float(d.y);
            pOut[oT + 2] = float(d.z);
        }
    }
    if (!pIndices)
        return qArrays.Compile(eMode, nullptr, 0);
    // Groups with an index outside the positions are passed over; the list
    // is copied only when there is one.
    const int g = std::max(nGroup, 1);
    const QVector<quint32>& q = *pIndices;
    // A last group that isn't complete is left out: 7 indices in groups of 3 leave 6.
    const int nWhole = q.size() - q.size() % g;
    bool bAllInside = true;
    for (int i = 0; i < nWhole && bAllInside; ++i)
        bAllInside = q[i] < quint32(n);
    if (bAllInside)
        return qArrays.Compile(eMode, q.constData(), nWhole);
    std::vector<quint32> qKept;
    qKept.reserve(size_t(nWhole));
    // Drops whole groups, so that the rest keep their grouping. With 4 positions and groups of 3,
    // the indices 0 1 2 2 3 9 leave 0 1 2.
    for (int i = 0; i + g <= q.size(); i += g) {
        bool bInside = true;
        for (int k = 0; k < g; ++k)
            bInside = bInside && q[i + k] < quint32(n);
        if (bInside)
            qKept.insert(qKept.end(), q.constData() + i, q.constData() + i + g);
    }
    return qArrays.Compile(eMode, qKept.data(), qint64(qKept.size()));
}

// Fills a buffer of three floats, 12 bytes, for each vertex. Positions are made relative to the
// drawing origin; normals and other vectors are directions or plain values and are only rounded.
// With no vertices or too many, the attribute is left as it was.
void SetFloatVec3Attribute(CSurfaceRawModel& qModel, int nAttr, const DVector3D* pData, qint64 nVertices)
{
    if (nVertices <= 0 || !FitsInList(nVertices, 12))
        return;
    // Converted straight into the buffer: no scratch copy of the floats.
    if (nAttr == CSurfaceShaderProgram::AttrPosition) {
        const DVector3D dOrigin = DrawingOrigin();
        qModel.FillVertexAttribute(nAttr, 3, 12, nVertices, GL_FLOAT, [&](void* p) {
            ToFloatPositions(pData, nVertices, static_cast<float*>(p), dOrigin);
        });
        return;
    }
    qModel.FillVertexAttribute(nAttr, 3, 12, nVertices, GL_FLOAT,
                               [&](void* p) { ToFloatTriples(pData, nVertices, static_cast<float*>(p)); });
}

// Returns the place after the last float written, so a further array can follow on. pOut needs
// room for 3 * nVertices floats.
float* ToFloatTriples(const DVector3D* pData, qint64 nVertices, float* pOut)
{
    for (qint64 v = 0; v < nVertices; ++v, pOut += 3)
        ToFloatTriple(pData[v], pOut);
    return pOut;
}

float* ToFloatPositions(const DVector3D* pData, qint64 nVertices, float* pOut, const DVector3D& dOrigin)
{
    for (qint64 v = 0; v < nVertices; ++v, pOut += 3)
        ToFloatPosition(pData[v], dOrigin, pOut);
    return pOut;
}

// Puts positions, normals and outline flags in the model's buffers and returns the number of
// vertices. Normals or flags that don't cover all positions are left out, as reading them to the
// end would overrun them. Empty positions mark the model as having no geometry.
qint64 UploadVertexArrays(CSurfaceRawModel& qModel, const QVector<DVector3D>& qPositions,
                          const QVector<DVector3D>& qNormals, const QVector<float>& qOutlineFlags)
{
    const qint64 n = qPositions.size();
    qModel.m_bHasGeometry = n > 0;
    qModel.m_nVertexCount = n;
    if (n == 0)
        return 0;
    SetFloatVec3Attribute(qModel, CSurfaceShaderProgram::AttrPosition, qPositions.constData(), n);
    if (qNormals.size() >= n)
        SetFloatVec3Attribute(qModel, CSurfaceShaderProgram::AttrNormal, qNormals.constData(), n);
    if (qOutlineFlags.size() >= n)
        qModel.SetVertexAttribute(CSurfaceShaderProgram::AttrIsOutline, 1, 4, n, qOutlineFlags.constData(), GL_FLOAT);
    return n;
}

// Indices for a grid of nr rows and nc columns, where row r and column c meet at vertex r * nc +
// c. Each output may be null; one that is given is emptied first and stays empty when the grid has
// no vertices.
void BuildLatticeIndices(qint64 nr, qint64 nc, QVector<quint32>* pTriangles, QVector<quint32>* pStrip,
                         QVector<quint32>* pOutline)
{
    const bool bEmpty = nr < 1 || nc < 1;
    if (pTriangles) {
        pTriangles->clear();
        if (!bEmpty) {
            pTriangles->resize(int(6 * (nr - 1) * (nc - 1)));
            quint32* pT = pTriangles->data();
            for (qint64 c = 0; c + 1 < nr; ++c) {
                for (qint64 d = 0; d + 1 < nc; ++d) {
                    // The corners of one cell: p and q in this row, s and w below them. In a grid
                    // of 2 by 3 the first cell has 0, 1, 3 and 4 and gives the triangles 1 4 0 and
                    // 3 4 0.
                    const quint32 p = quint32(c * nc + d);
                    const quint32 q = p + 1;
                    const quint32 s = p + quint32(nc);
                    const quint32 w = s + 1;
                    *pT++ = q;
                    *pT++ = w;
                    *pT++ = p;
                    *pT++ = s;
                    *pT++ = w;
                    *pT++ = p;
                }
            }
        }
    }
    if (pStrip) {
        pStrip->clear();
        if (!bEmpty) {
            // All grid lines as one unbroken line: the rows back and forth, up the column where
            // they end, then the other columns down and up. That is nr * nc, nr - 1 and (nc - 1) *
            // nr indices. A grid of 2 by 3 gives 0 1 2 5 4 3, then 0, then 1 4 5 2, which makes
            // 11.
            pStrip->resize(int(2 * nr * nc - 1));
            quint32* pE = pStrip->data();
            for (qint64 r = 0; r < nr; ++r)
                for (qint64 d = 0; d < nc; ++d)
                    *pE++ = quint32(r * nc + ((r % 2 == 0) ? d : nc - 1 - d));
            // Even rows run to the right and odd ones to the left, so the last row ends on the
            // right if its number is even and on the left if it is odd.
            const qint64 nEndColumn = ((nr - 1) % 2 == 0) ? nc - 1 : 0;
            for (qint64 a = nr - 2; a >= 0; --a)
                *pE++ = quint32(a * nc + nEndColumn);
            const qint64 nStep = (nEndColumn == nc - 1) ? -1 : 1;
            // The climb ended in row 0, so the next column starts downwards and they alternate
            // from there.
            bool bDown = true;
            for (qint64 c = nEndColumn + nStep; c >= 0 && c < nc; c += nStep, bDown = !bDown)
                for (qint64 a = 0; a < nr; ++a)
                    *pE++ = quint32((bDown ? a : nr - 1 - a) * nc + c);
        }
    }
    if (pOutline) {
        pOutline->clear();
        if (!bEmpty) {
            // Round the edge and back to vertex 0, so it closes when drawn as a line strip: 0 1 2
            // 5 4 3 0 for 2 by 3. A single row goes out and back over itself, 0 1 2 1 0 for three
            // columns.
            pOutline->reserve(int(2 * nr + 2 * nc - 3));
            for (qint64 b = 0; b < nc; ++b)
                pOutline->append(quint32(b));
            for (qint64 a = 1; a < nr; ++a)
                pOutline->append(quint32(a * nc + nc - 1));
            const qint64 nLastRow = nr >= 2 ? nr - 1 : 0;
            for (qint64 b = nc - 2; b >= 0; --b)
                pOutline->append(quint32(nLastRow * nc + b));
            for (qint64 a = nr - 2; a >= 0; --a)
                pOutline->append(quint32(a * nc));
        }
    }
}

// The number of indices FillLatticeStrip writes: 2 * nc for each pair of rows and 2 more at each
// join. A grid of 3 by 2 takes 2 * 2 * 2 + 2 = 10. Without a cell to draw it is 0.
qint64 LatticeStripLength(qint64 nr, qint64 nc)
{
    return (nr < 2 || nc < 2) ? 0 : (nr - 1) * 2 * nc + 2 * (nr - 2);
}

// One triangle strip over the whole grid; pStrip needs room for LatticeStripLength indices. For 3
// by 2 it writes 2 0 3 1, the join 1 4, then 4 2 5 3.
void FillLatticeStrip(qint64 nr, qint64 nc, quint32* pStrip)
{
    if (nr < 2 || nc < 2)
        return;
    for (qint64 r = 0; r + 1 < nr; ++r) {
        // Repeats the first vertex of this pair of rows, as the line after the loop repeats the
        // last of the pair before. The triangles across the join then have two equal corners and
        // no area. Two indices are added at each join, an even number, so the winding of the
        // following triangles doesn't flip.
        if (r > 0)
            *pStrip++ = quint32((r + 1) * nc);
        for (qint64 c = 0; c < nc; ++c) {
            *pStrip++ = quint32((r + 1) * nc + c);
            *pStrip++ = quint32(r * nc + c);
        }
        if (r + 2 < nr)
            *pStrip++ = quint32(r * nc + nc - 1);
    }
}

void BuildLatticeStrip(qint64 nr, qint64 nc, std::vector<quint32>& qStrip)
{
    // The two functions must agree on the length: the fill writes through a bare pointer and
    // checks nothing. For a grid without cells the strip ends up empty and the fill writes
    // nothing.
    qStrip.resize(size_t(LatticeStripLength(nr, nc)));
    FillLatticeStrip(nr, nc, qStrip.data());
}
