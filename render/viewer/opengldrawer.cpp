#include "render/viewer/opengldrawer.h"

#include "core/geometryhelpers.h"
#include "core/preferences.h"
#include "core/threadpool.h"
#include "core/userprompt.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/linedrawable.h"
#include "render/drawable/multiline.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/colormaptexture.h"
#include "render/viewer/drawbatches.h"
#include "render/viewer/opengldrawerrounds.h"
#include "render/viewer/shadermanager.h"
#include "render/viewer/silhouetteshaderprogram.h"
#include "render/viewer/viewerservices.h"

#include <QCursor>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLTexture>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>
#ifdef __GLIBC__
#include <malloc.h>
#include <memory>
#include <vector>
#endif

#ifndef GL_SHADING_LANGUAGE_VERSION
#define GL_SHADING_LANGUAGE_VERSION 0x8B8C
#endif
#ifndef GL_POINT_SMOOTH
#define GL_POINT_SMOOTH 0x0B10
#endif
#ifndef GL_LINE_STIPPLE
#define GL_LINE_STIPPLE 0x0B24
#endif

namespace {

// The recordings holding the views' pictures (COpenGLDrawer::HoldPictures):
// how many, the views they record, and the views whose picture or redraw was
// held, to redraw when the last one ends.
struct SHeldPictures
{
    int m_nHolds = 0;
    QVector<qint64> m_qViews;
    QVector<QPointer<COpenGLDrawer>> m_qDrawers;
};

SHeldPictures& HeldPictures()
{
    static SHeldPictures s;
    return s;
}

qint64 Now()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QString GlString(QOpenGLFunctions* pGl, GLenum eName)
{
    const GLubyte* p = pGl->glGetString(eName);
    return p ? QString::asprintf("%s", reinterpret_cast<const char*>(p)) : QString();
}

QColor ViewBackgroundColor(int nIndex)
{
    return CPreferences::Instance().GetViewBackgroundColor(nIndex);
}

// The model point an affine matrix maps to the view point, in double
// (false when its 3 x 3 part is singular).
bool ViewToModel(const QMatrix4x4& q, const DVector3D& dView, double* pModel)
{
    DMatrix4x4 dInverse;
    if (!InvertAffineMatrix(InDouble(q), dInverse))
        return false;
    const DVector3D d = dInverse.Map(dView);
    pModel[0] = d.x;
    pModel[1] = d.y;
    pModel[2] = d.z;
    return true;
}

// Rows of the upper 3 x 3 of a matrix.
DVector3D Row(const QMatrix4x4& q, int nRow)
{
    return DVector3D(q(nRow, 0), q(nRow, 1), q(nRow, 2));
}

QVector3D ToQ(const DVector3D& d)
{
    return QVector3D(float(d.x), float(d.y), float(d.z));
}

qint64 RoundAway(double d)
{
    return qint64(std::round(d));
}

// How long the view draws nothing before it hands back what it freed.
constexpr int IdleReturnMs = 500;
// The time a frame for the screen spends on builds before it leaves the
// rest to the next frame.
int g_nFrameBuildSliceMs = COpenGLDrawer::FrameBuildMilliseconds;
// The drawables from which a view's frames build in slices: a view of a few
// blocks builds whole in its first frame (one frame less to wait for).
constexpr int FrameBuildSliceFromDrawables = 256;
// The time a round of builds between frames or of a fit's builds and bounds
// (FitAllInRounds) takes: two rounds may run between two of the loop's
// turns to its timers and input.
constexpr int FitRoundMs = 30;
// A fit's round shortens by what the loop spent on other work since the
// last one, beyond this (down to FitRoundLeastMs): the rounds after an
// import's box closed also paint and compose the window, and a whole round
// beside that held the window for over a tenth of a second.
// At most FitShortRounds in a row shorten: a loop kept busy by other work
// (rows, other views' rounds) lets the fit take a whole round then.
constexpr int FitTurnMs = 60;
constexpr int FitRoundLeastMs = 5;
constexpr int FitShortRounds = 3;
// Those rounds follow one another by a timer, not by posted events: a chain
// of posted events is handed over without the loop's timers between them.
// A timer of no interval (TurnTimer) fires once the loop has handled the
// window system's events and its other timers: one of 1 ms left the thread
// idle for a millisecond and more each round (about ten of the 0.25 s from
// an 8,000-zone import's end to its whole frame). A round that only waits
// (for a frame drawn in rounds, or for its own slice run from a loop inside
// that slice's builds) looks again after RoundWaitMs: with no interval the
// thread would spin meanwhile.
constexpr int RoundWaitMs = 1;
// The frame slots a software rasterizer may keep (it makes more only while
// all are queued, which a view's frames do not reach).
constexpr int DriverFrameSlots = 16;
// After a frame that showed a new time step, the idle hand-back keeps the
// freed heap for about the pause of a hand stepping through a series: the
// next step's frame takes the same memory again (the driver's binned
// triangles among it), and faulting tens of megabytes back in page by page
// took 20 to 45 ms of that frame on a software driver.
constexpr int HeapHoldAfterStepMs = 3000;
// The view whose new time step holds the hand-back (one for the process,
// whose heap it is) and until when, on HeapClockMs().
const COpenGLDrawer* g_pHeapHeldBy = nullptr;
qint64 g_nHeapHeldUntilMs = 0;

qint64 HeapClockMs()
{
    static QElapsedTimer s_qClock;
    if (!s_qClock.isValid())
        s_qClock.start();
    return s_qClock.elapsed();
}

void TrimHeap()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

struct COpenGLDrawer::SKeptFrame
{
    bool m_bValid = false;
    QVector<qint64> m_qSimulations;
    // The registry's list of each simulation as read (shared with it while
    // the registry does not change it).
    std::vector<QVector<IDrawable*>> m_qLists;
    quint64 m_nTouches = 0;
    quint64 m_nHighlightEpoch = 0;
    std::vector<int> m_qSwitches;
    std::vector<bool> m_qHasInstances;
    QVector<int> m_qTypeOrder;
    bool m_bDisplayLists = false;
    bool m_bOutlineMode = false;
    bool m_bLegacy = false;
    PassDrawables m_qPasses[2];
    std::vector<std::vector<IDrawable*>> m_qGroups[2];
    // Whether every drawable of the lists answers by its stamp, and whether
    // the last walk for stale geometry found none, at which count of state
    // changes and at which times of the simulations.
    bool m_bByStamp = false;
    bool m_bNoneStale = false;
    quint64 m_nNoneStaleAt = 0;
    std::vector<double> m_qTimes;
    // Whether every drawable of the passes draws within its grown box
    // (DrawsWithinGrownBox), at which count of state changes: walked a
    // slice at a time between frames once a frame that a damage may redraw
    // is shown, so that the first damage does not walk them all. The walk
    // goes on from its place (pass, simulation, drawable) and starts again
    // when the passes are made anew or a state changes.
    enum Skips_e { SkipsUnknown, SkipsWalking, SkipsKnown };
    Skips_e m_eSkips = SkipsUnknown;
    bool m_bSkips = true;
    quint64 m_nSkipsAt = 0;
    size_t m_nSkipsPlace[3] = {0, 0, 0};
    void ForgetSkips() { m_eSkips = SkipsUnknown; }
};

COpenGLDrawer::COpenGLDrawer(QWidget* pParent) : QOpenGLWidget(pParent)
{
    qRegisterMetaType<CameraOperator_e>("CameraOperator_e");
    qRegisterMetaType<SCameraOperator>("SCameraOperator");
    qRegisterMetaType<OglMouseMode_e>("OglMouseMode_e");
    // An alpha channel, so that a screenshot can keep a transparent background.
    // The drawables compile with the OpenGL 2.1 functions: a context that
    // reports less (Qt's default request is 2.0) would draw nothing.
    QSurfaceFormat qFormat = format();
    qFormat.setAlphaBufferSize(8);
    if (qFormat.renderableType() != QSurfaceFormat::OpenGLES && qFormat.version() < qMakePair(2, 1))
        qFormat.setVersion(2, 1);
    setFormat(qFormat);
    // What a paint leaves in the frame buffer stays there until the next
    // paint draws over it: a frame drawn in rounds keeps the last one shown.
    setUpdateBehavior(QOpenGLWidget::PartialUpdate);
    m_pRedrawTimer = new QTimer(this);
    m_pIdleTimer = new QTimer(this);
    m_pIdleTimer->setSingleShot(true);
    m_pIdleTimer->setInterval(IdleReturnMs);
    connect(m_pIdleTimer, &QTimer::timeout, this, &COpenGLDrawer::ReturnFreedMemory);
    // The measuring line belongs to no view or simulation: the frame draws
    // it itself, after the surface pass.
    m_pMeasureLine = new CLineDrawable(-1, -1, -1);
    m_pMeasureLine->SetWireframeColor(Qt::black);
    m_pMeasureLine->SetLineThickness(double(float(CPreferences::Instance().GetDouble("Display.LineThickness", 2.0))));
    m_pMeasureLine->SetVisible(false);
    m_qDisplayTypeOrder = {5, 6, 0, 1, 4, 3, 2};
    RebuildProjection();
    m_qNormalMatrix = m_qViewMatrix.normalMatrix();
    setMouseTracking(true);
    connect(m_pRedrawTimer, &QTimer::timeout, this, &COpenGLDrawer::SlotTimerUpdate);
    m_pFitRoundTimer = TurnTimer();
    connect(m_pFitRoundTimer, &QTimer::timeout, this, &COpenGLDrawer::FitRound);
    m_pBuildRoundTimer = TurnTimer();
    connect(m_pBuildRoundTimer, &QTimer::timeout, this, &COpenGLDrawer::BuildBetweenFrames);
    m_pFrameAfterRoundsTimer = TurnTimer();
    connect(m_pFrameAfterRoundsTimer, &QTimer::timeout, this, [this]() {
        QMutexLocker qFrameLock(&m_qFrameMutex);
        update();
    });
    m_pRedrawTimer->start(100);
    m_nRedrawKind = 0;
    // A batch of deletions asks for what one does.
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableDeletedAlone, this,
            &COpenGLDrawer::SlotSelectableDeleted);
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectablesDeleted, this,
            [this](qint64, const QVector<ISelectable*>& qSelectables) {
                for (ISelectable* p : qSelectables) {
                    SlotSelectableDeleted(p);
                    if (m_qHoverCandidates.isEmpty())
                        break;
                }
            });
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableCreated, this,
            &COpenGLDrawer::SlotSelectableCreated);
    // A selectable changed in place may bound otherwise.
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable, this,
            [this](ISelectable*) { m_bFitSceneChanged = true; });
    if (!DrawableServices().m_fnRenderScale)
        DrawableServices().m_fnRenderScale = &GetRenderScale;
}

COpenGLDrawer::~COpenGLDrawer()
{
    // Hidden first: tearing the context down flushes window events, and an
    // expose then must not paint a view that is half gone.
    hide();
    const bool bHeldHeap = g_pHeapHeldBy == this;
    if (bHeldHeap)
        g_pHeapHeldBy = nullptr;
    m_pRedrawTimer->stop();
    m_pRedrawTimer->deleteLater();
    if (context())
        SetDrawingOrigin(context(), DVector3D(0.0, 0.0, 0.0));
    if (context() && isValid()) {
        makeCurrent();
        // With its fence, which lives in the share group beyond this context.
        DropRoundsFrame();
        m_pSpareRoundsTarget.reset();
        if (m_pBatches)
            m_pBatches->Clear();
        delete m_pMeasureLine;
        delete m_pMaskTarget;
        delete m_pDefaultTexture;
        if (m_nColormapTexture) {
            const GLuint nTexture = m_nColormapTexture;
            glDeleteTextures(1, &nTexture);
        }
        doneCurrent();
    } else {
        m_pRoundsFrame.reset();
        m_pSpareRoundsTarget.reset();
        delete m_pMeasureLine;
    }
    // The heap it held after a step goes back with the view.
    if (bHeldHeap)
        TrimHeap();
}

void COpenGLDrawer::Redraw(bool bImmediate)
{
    m_nRedrawKind = 2;
    // The recorded view draws what changed into the next recorded picture.
    if (HeldPictures().m_qViews.contains(m_nViewId) && KeepHeld())
        return;
    if (bImmediate)
        repaint();
    else
        update();
}

QString COpenGLDrawer::GetSystemInfo()
{
    makeCurrent();
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (!pContext)
        return QString();
    QOpenGLFunctions* pGl = pContext->functions();
    return QString("System Info:\nOpenGL Vendor: %1\nOpenGL Renderer: %2\nOpenGL Version: %3\n"
                   "OpenGL Shader Version: %4\nExtensions: %5")
        .arg(GlString(pGl, GL_VENDOR), GlString(pGl, GL_RENDERER), GlString(pGl, GL_VERSION),
             GlString(pGl, GL_SHADING_LANGUAGE_VERSION), GlString(pGl, GL_EXTENSIONS));
}

QTimer* COpenGLDrawer::TurnTimer()
{
    auto* pTimer = new QTimer(this);
    pTimer->setSingleShot(true);
    pTimer->setInterval(0);
    return pTimer;
}

void COpenGLDrawer::Fatal(const QString& sMessage, const QString& sConsole)
{
    UserPrompt()->Critical("Error!", sMessage);
    std::fputs(sConsole.toLocal8Bit().constData(), stdout);
    std::puts(GetSystemInfo().toLocal8Bit().constData());
    std::fflush(nullptr);
    // A view that cannot draw is a failure of the run: never exit with 0.
    ExitProcess(1);
}

void COpenGLDrawer::initializeGL()
{
    initializeOpenGLFunctions();
    // (A context made again, as when the view changes windows, takes the
    // origin; one that goes lets go of it.)
    SetDrawingOrigin(context(), m_dOrigin);
    QOpenGLContext* pContext = context();
    connect(pContext, &QOpenGLContext::aboutToBeDestroyed, this,
            [pContext]() { SetDrawingOrigin(pContext, DVector3D(0.0, 0.0, 0.0)); }, Qt::UniqueConnection);
    m_pShown.reset();
    glClearColor(0, 0, 0, 0);
    m_pDefaultTexture = new QOpenGLTexture(QOpenGLTexture::Target2D);
    m_pDefaultTexture->create();
    m_pDefaultTexture->setMinificationFilter(QOpenGLTexture::Nearest);
    m_pDefaultTexture->setMagnificationFilter(QOpenGLTexture::Linear);
    m_pDefaultTexture->setWrapMode(QOpenGLTexture::ClampToEdge);
    // The drawables upload their colour table into the 1-D texture bound on
    // unit 0 when they draw; without a texture object of its own the upload
    // would go into the default one, which has no mipmaps and samples black.
    m_nColormapTexture = CreateColormapTexture();

    MakeCurrentOnce();
    const QString sVersion = GlString(this, GL_VERSION);
    const QString sShading = GlString(this, GL_SHADING_LANGUAGE_VERSION);
    if (sVersion.isEmpty()) {
        Fatal("Invalid OpenGL Version", QString("Invalid OpenGL Version %1\n").arg(sVersion));
        return;
    }
    if (sShading.isEmpty()) {
        Fatal("Invalid OpenGL Shader Version", QString("Invalid GLSL Version: %1\n").arg(sShading));
        return;
    }
    if (!CShaderManager::Instance()->LinkAll()) {
        Fatal("Failed to link shaders", "Failed to link shaders\n");
        return;
    }
    CShaderManager::Instance()->ApplyColorPreferences();
    const CPreferences& qPrefs = CPreferences::Instance();
    if (QOpenGLFunctions_2_1* pLegacy = LegacyGl()) {
        pLegacy->glShadeModel(GL_FLAT);
        pLegacy->glEdgeFlag(GL_FALSE);
        pLegacy->glPointSize(float(qPrefs.m_nPointSize));
    }
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_POINT_SMOOTH);
    glLineWidth(qPrefs.m_fLineThickness);
}

QBrush COpenGLDrawer::BackgroundBrush() const
{
    return CPreferences::Instance().GetBackgroundBrush();
}

void COpenGLDrawer::paintEvent(QPaintEvent* pEvent)
{
    m_bRepaintAskedOnDeletion = false;
    m_bScreenFrame = true;
    QOpenGLWidget::paintEvent(pEvent);
    m_bScreenFrame = false;
}

void COpenGLDrawer::paintGL()
{
    // A grab shows the fitted view (and draws over what the screen shows).
    if (!m_bScreenFrame) {
        SettleFit();
        m_pShown.reset();
    }
    // A highlight change alone redraws the rectangle it covers, at once.
    QRect qDamage;
    // (Damage is found in single precision: a view drawn from its origin
    // draws whole frames.)
    const bool bDamage = m_bScreenFrame && !DrawsFromOrigin() && FindDamage(qDamage);
    if (bDamage)
        m_bAnswerClick = false;
    else if (PaintInRounds())
        return;
    QMutexLocker qLock(&m_qFrameMutex);
    QPainter qPainter(this);
    qPainter.setPen(Qt::NoPen);
    qPainter.setCompositionMode(QPainter::CompositionMode_Source);
    qPainter.setBrush(m_bOffscreen ? m_qOffscreenBrush : BackgroundBrush());
    // (The painter's clip, its rectangle in widget pixels, holds for the
    // overlays too.)
    if (bDamage)
        qPainter.setClipRect(QRect(qDamage.x(), int(height()) - qDamage.y() - qDamage.height(), qDamage.width(),
                                   qDamage.height()));
    qPainter.drawRect(rect());
    // While the fit's geometry is built, the screen shows the background:
    // the scene at the camera before the fit would jump at its end. So it
    // does while the rounds after the fit build what is left: a frame at
    // once there walked and sorted every drawable to draw the few its build
    // slice made (the rounds start again from a paint that finds them
    // stopped, as when the view's updates were suspended).
    if (m_bFitPending || (m_bScreenFrame && m_bFrameAfterRounds)) {
        if (!m_bFitPending)
            QueueBuildRounds();
        m_pShown.reset();
        m_bShowsBackground = m_bScreenFrame;
        return;
    }
    m_bShowsBackground = false;
    qPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const bool bInteracting = IsInteracting();
    const CDrawable::CHighlightScope qHighlights(CSelectableManager::Instance()->GetViewSelectables(m_nViewId).size());
    const CFramePreferencesScope qPreferences;
    // A frame for the screen of a view of many drawables builds geometry and
    // compiles lists for a slice of time (a view of thousands of zones after
    // an import held the loop for seconds in one frame); what it leaves is built by the next frames,
    // asked for at once, with the event loop's round between them.
    std::unique_ptr<CFrameBuildSlice> pSlice;
    if (m_bScreenFrame
        && CDrawableManager::Instance()->GetDrawables(m_nViewId, -1).size() >= FrameBuildSliceFromDrawables)
        pSlice.reset(new CFrameBuildSlice(g_nFrameBuildSliceMs));

    qPainter.beginNativePainting();
    m_bDamageFrame = bDamage;
    m_qDamage = qDamage;
    bool bDrawn = RenderFrame();
    m_bDamageFrame = false;
    if (!bDrawn) {
        // More than the highlights changed: the whole frame.
        qPainter.endNativePainting();
        qPainter.setClipping(false);
        qPainter.setPen(Qt::NoPen);
        qPainter.setCompositionMode(QPainter::CompositionMode_Source);
        qPainter.setBrush(BackgroundBrush());
        qPainter.drawRect(rect());
        qPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        qPainter.beginNativePainting();
        RenderFrame();
    } else if (bDamage) {
        ++m_nDamageFrames;
    }
    qPainter.endNativePainting();
    const bool bBuildsLeft = pSlice && pSlice->Deferred();
    pSlice.reset();
    FinishFrame(qPainter, bInteracting, bBuildsLeft);
    if (m_bScreenFrame) {
        m_bLastFrameInPart = bDamage && bDrawn;
        NoteShownFrame(!bBuildsLeft);
    }
}

void COpenGLDrawer::FinishFrame(QPainter& qPainter, bool bInteracting, bool bBuildsLeft)
{
    // What the frame left to build is built between frames.
    m_bBuildsLeft = bBuildsLeft;
    if (m_bBuildsLeft)
        QueueBuildRounds();
    glDisable(GL_DEPTH_TEST);
    qPainter.setPen(Qt::SolidLine);
    DrawOverlays(qPainter, bInteracting);
    // What the frame's drawables put off (a large list compiled after its
    // first frame was shown) is done once the frame is on screen.
    if (!m_bLateBuildQueued && CDrawableManager::Instance()->HasLateBuilds(m_nViewId)) {
        m_bLateBuildQueued = true;
        QTimer::singleShot(0, this, &COpenGLDrawer::BuildLateLists);
    }
    if (m_bScreenFrame)
        NoteShownTimes();
    m_pIdleTimer->start();
    QueuePickIndex();
}

void COpenGLDrawer::DropBuildRoundList()
{
    // Not clear(): the list shares the manager's, and clear() of a shared
    // QVector copies it whole first, into fresh pages (60 ms of the last
    // round of a 100,000-zone import).
    m_qBuildRoundList = QVector<IDrawable*>();
}

void COpenGLDrawer::QueueBuildRounds()
{
    if (m_bBuildRoundQueued)
        return;
    m_bBuildRoundQueued = true;
    DropBuildRoundList();
    m_nBuildRoundCursor = 0;
    m_bBatchesPlanned = false;
    m_pPlanRounds.reset();
    m_pBuildRoundTimer->start(0);
}

void COpenGLDrawer::NoteShownTimes()
{
    // A frame of the same simulations in which one that was transient in
    // the last frame of the view shows another time: a time step shown (a
    // case opened, its time first set, or a view given other simulations,
    // is not one). A time of -1 is the answer for a simulation not
    // transient in the view.
    const QVector<qint64> qSimulations = ViewerServices().SimulationIdsInViewer(m_nViewId);
    std::vector<double> qTimes(size_t(qSimulations.size()));
    for (int n = 0; n < qSimulations.size(); ++n)
        qTimes[size_t(n)] = FrameTime(m_nViewId, qSimulations[n]);
    bool bStepped = false;
    if (qSimulations == m_qShownSimulations && qTimes.size() == m_qShownTimes.size())
        for (size_t n = 0; n < qTimes.size() && !bStepped; ++n)
            bStepped = std::memcmp(&qTimes[n], &m_qShownTimes[n], sizeof(double)) != 0 && qTimes[n] != -1.0
                && m_qShownTimes[n] != -1.0;
    m_qShownSimulations = qSimulations;
    m_qShownTimes = std::move(qTimes);
    // Under a memory limit the heap is handed back as before: the limit
    // asks for memory to be given back, not kept for speed.
    if (bStepped && CPreferences::Instance().GetInt(QStringLiteral("Data.MemoryLimitByte"), 0) <= 0) {
        g_pHeapHeldBy = this;
        g_nHeapHeldUntilMs = HeapClockMs() + HeapHoldAfterStepMs;
    }
}

void COpenGLDrawer::ReturnFreedMemory()
{
    // Lists still to compile restart the wait when they are done.
    if (m_bLateBuildQueued)
        return;
    // A fit or rounds between frames still to run wait on their own: they
    // take the freed heap again, and their frame is drawn once they end
    // (the hand-back, 5 ms, and the driver's slots emptied, fell within
    // the user's wait after an 8,000-zone import). Its end starts the wait
    // again; so does this.
    if (m_bFitPending || m_bBuildRoundQueued) {
        m_pIdleTimer->start();
        return;
    }
    // So does a view whose updates are held while a long load fills it
    // (an import of many zones): the heap handed back now would be taken
    // again at once, a fresh page at a time, and the driver's slots
    // emptied for frames that follow.
    if (!updatesEnabled()) {
        m_pIdleTimer->start();
        return;
    }
    // While a view that just showed a new time step is on screen, its
    // next step's frame will take the same memory again: what the driver
    // keeps of its frames and the freed heap are handed back once the hold
    // is over and the view idle, or when the view goes. (Emptied frame
    // slots free their binned work at the heap's top, which the allocator
    // gives back by itself.)
    // A memory limit set meanwhile ends the hold.
    if (g_pHeapHeldBy && g_pHeapHeldBy->isVisible()
        && CPreferences::Instance().GetInt(QStringLiteral("Data.MemoryLimitByte"), 0) <= 0) {
        const qint64 nLeft = g_nHeapHeldUntilMs - HeapClockMs();
        if (nLeft > 0) {
            // No context is left current, as after a hand-back.
            if (isValid() && QOpenGLContext::currentContext())
                doneCurrent();
            if (!m_bHeapHoldWaiting) {
                m_bHeapHoldWaiting = true;
                QTimer::singleShot(int(nLeft), this, [this]() {
                    m_bHeapHoldWaiting = false;
                    if (!m_pIdleTimer->isActive())
                        m_pIdleTimer->start();
                });
            }
            return;
        }
    }
    g_pHeapHeldBy = nullptr;
    if (m_pSpareRoundsTarget && isValid()) {
        QMutexLocker qLock(&m_qFrameMutex);
        makeCurrent();
        m_pSpareRoundsTarget.reset();
        doneCurrent();
    }
    RetireDriverFrames();
    // A shaded block frees tens of megabytes of scratch lists and buffers
    // (and the driver its copies and binned work) below the heap's top, where
    // the allocator keeps them for the process; a few milliseconds give them
    // back.
    TrimHeap();
}

void COpenGLDrawer::RetireDriverFrames()
{
    // A software rasterizer keeps the binned triangles of each frame it
    // queued in a slot of its own until it takes that slot for new work:
    // after a large frame, a hundred bytes per drawn vertex stay held while
    // the view is idle. An empty submission per slot, drawn with every write
    // masked, lets it take (and empty) each of them in turn.
    if (!isValid())
        return;
    QMutexLocker qLock(&m_qFrameMutex);
    makeCurrent();
    QOpenGLFunctions_2_1* pLegacy = LegacyGl();
    if (!pLegacy) {
        doneCurrent();
        return;
    }
    GLint nProgram = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &nProgram);
    GLboolean bColorMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, bColorMask);
    GLboolean bDepthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &bDepthMask);
    pLegacy->glUseProgram(0);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    for (int i = 0; i < DriverFrameSlots; ++i) {
        pLegacy->glBegin(GL_POINTS);
        pLegacy->glVertex3f(0.0f, 0.0f, 0.0f);
        pLegacy->glEnd();
        glFlush();
    }
    glColorMask(bColorMask[0], bColorMask[1], bColorMask[2], bColorMask[3]);
    glDepthMask(bDepthMask);
    pLegacy->glUseProgram(GLuint(nProgram));
    doneCurrent();
}

void COpenGLDrawer::BuildLateLists()
{
    m_bLateBuildQueued = false;
    if (!isValid())
        return;
    QMutexLocker qLock(&m_qFrameMutex);
    const QVector<IDrawable*> qLate = CDrawableManager::Instance()->TakeLateBuilds(m_nViewId);
    if (qLate.isEmpty())
        return;
    // A slice at a time, so that input between the slices is not held up
    // by a view of many large surfaces; the rest waits for the next turn.
    QElapsedTimer qSlice;
    qSlice.start();
    makeCurrent();
    int n = 0;
    while (n < qLate.size() && (n == 0 || qSlice.elapsed() < 50))
        qLate[n++]->BuildLateLists();
    doneCurrent();
    if (n < qLate.size()) {
        for (int i = n; i < qLate.size(); ++i)
            CDrawableManager::Instance()->RequestLateBuild(qLate[i]);
        m_bLateBuildQueued = true;
        QTimer::singleShot(0, this, &COpenGLDrawer::BuildLateLists);
        return;
    }
    // The buffers the first frames drew from are let go of: handed back
    // once the view stays idle.
    m_pIdleTimer->start();
    QueuePickIndex();
}

namespace {

// How many drawables at the front of a view's list now were looked at by
// the build rounds, which looked at the first nSeen of the list then. A
// view's list loses drawables where they stand and gains them at its end,
// so those kept of the first nSeen lead the list now, in their order; the
// count stops at the first drawable that is not one of them, so no drawable
// of the list now is passed over, whatever changed.
int SeenLead(const QVector<IDrawable*>& qThen, int nSeen, const QVector<IDrawable*>& qNow)
{
    int i = 0;
    int j = 0;
    for (; j < qNow.size(); ++i, ++j) {
        while (i < nSeen && qThen[i] != qNow[j])
            ++i;
        if (i == nSeen)
            break;
    }
    return j;
}

// The builds of a fit's round that may run on pool threads
// (IDrawable::PooledBuildItem), gathered by item: a zone's surfaces are
// built one after the other on one thread (they share the zone's grid
// look-up and block of points), the zones on the pool's free threads and on
// this one while it waits. About four fifths of the fit's time after an
// import is those builds.
class CPooledFitBuilds
{
public:
    void Add(qint64 nItem, IDrawable* pDrawable)
    {
        if (nItem != m_nLastItem || m_nLastRun < 0) {
            const auto it = m_qRunOf.emplace(nItem, int(m_qRunSizes.size())).first;
            if (it->second == int(m_qRunSizes.size()))
                m_qRunSizes.push_back(0);
            m_nLastItem = nItem;
            m_nLastRun = it->second;
        }
        m_qAdded.emplace_back(m_nLastRun, pDrawable);
        ++m_qRunSizes[size_t(m_nLastRun)];
    }
    size_t Size() const { return m_qAdded.size(); }

    // Builds what was added and extends pMin and pMax by its bounds under
    // each of the views, as the walk over them in the order added extends
    // them (a minimum keeps the first of equal values: the items' bounds
    // are taken in the order they came in); then, on this thread, tells
    // their owners' bounds built and calls fnAfter for each drawable in the
    // order added. Empties the list.
    void Run(double* pMin, double* pMax, const QList<QMatrix4x4>& qViews, const std::function<void(IDrawable*)>& fnAfter)
    {
        if (m_qAdded.empty())
            return;
        const int nRuns = int(m_qRunSizes.size());
        std::vector<int> qStart(size_t(nRuns) + 1, 0);
        for (int r = 0; r < nRuns; ++r)
            qStart[size_t(r) + 1] = qStart[size_t(r)] + m_qRunSizes[size_t(r)];
        std::vector<IDrawable*> qFlat(m_qAdded.size());
        {
            std::vector<int> qNext(qStart.begin(), qStart.end() - 1);
            for (const auto& a : m_qAdded)
                qFlat[size_t(qNext[size_t(a.first)]++)] = a.second;
        }
        struct SRun
        {
            double m_dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
            double m_dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
            std::vector<ISelectable*> m_qTold;
        };
        std::vector<SRun> qRuns(static_cast<size_t>(nRuns));
        // What this thread's frame scope read, for the builds elsewhere.
        const CFramePreferencesScope::SReads sReads = CFramePreferencesScope::Reads();
        const int nBlocks = (nRuns + RunsPerBlock - 1) / RunsPerBlock;
        const auto fnBlock = [&](int b) {
            const CFramePreferencesScope qScope(sReads);
            const CGeometryWatch::CQuietScope qQuiet;
            const IDrawable::CTouchesAddedLater qTouches;
            for (int r = b * RunsPerBlock; r < std::min(nRuns, (b + 1) * RunsPerBlock); ++r) {
                SRun& o = qRuns[size_t(r)];
                const CKeptBoundsBuilt qKept(o.m_qTold);
                for (int i = qStart[size_t(r)]; i < qStart[size_t(r) + 1]; ++i) {
                    IDrawable* d = qFlat[size_t(i)];
                    d->UpdateGeometry();
                    for (const QMatrix4x4& t : qViews)
                        d->ExtendBounds(o.m_dMin, o.m_dMax, t);
                }
            }
        };
        // (A traced build writes the log: on this thread alone.)
        if (sReads.m_bTracing || nBlocks == 1) {
            for (int b = 0; b < nBlocks; ++b)
                fnBlock(b);
        } else {
            RunBlocksOnFreeThreads(nBlocks, fnBlock);
        }
        for (const SRun& o : qRuns)
            for (int i = 0; i < 3; ++i) {
                pMin[i] = std::min(pMin[i], o.m_dMin[i]);
                pMax[i] = std::max(pMax[i], o.m_dMax[i]);
            }
        for (const SRun& o : qRuns)
            for (ISelectable* p : o.m_qTold)
                DrawableServices().BoundsBuilt(p);
        for (const auto& a : m_qAdded)
            fnAfter(a.second);
        m_qAdded.clear();
        m_qRunSizes.clear();
        m_qRunOf.clear();
        m_nLastItem = -1;
        m_nLastRun = -1;
    }

    // The drawables gathered before they are built: a few hundred zones.
    static constexpr size_t Batch = 8192;

private:
    // Items a pool thread takes at a time.
    static constexpr int RunsPerBlock = 4;
    std::vector<std::pair<int, IDrawable*>> m_qAdded;
    std::vector<int> m_qRunSizes;
    std::unordered_map<qint64, int> m_qRunOf;
    qint64 m_nLastItem = -1;
    int m_nLastRun = -1;
};

} // namespace

bool COpenGLDrawer::HasStaleGeometry() const
{
    for (qint64 nSimulationId : ViewerServices().SimulationIdsInViewer(m_nViewId))
        for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(m_nViewId, nSimulationId))
            if (p->IsComputationPending() || (p->IsVisible() && p->NeedsUpdate()))
                return true;
    return false;
}

int COpenGLDrawer::SetFrameBuildSlice(int nMilliseconds)
{
    const int nBefore = g_nFrameBuildSliceMs;
    g_nFrameBuildSliceMs = std::max(1, nMilliseconds);
    return nBefore;
}

void COpenGLDrawer::FitAllInRounds()
{
    // A fit asked for again while one is built is the same fit, made after
    // the same builds.
    if (m_bFitPending)
        return;
    if (!isValid() || CDrawableManager::Instance()->GetDrawables(m_nViewId, -1).size() < FrameBuildSliceFromDrawables
        || !HasStaleGeometry()) {
        FitAll();
        return;
    }
    m_bFitPending = true;
    m_bShowsBackground = false;
    StartFitBounds();
    m_bFitSceneChanged = false;
    m_nFitRestarts = 0;
    m_nFitShortRounds = 0;
    m_pFitWatch = std::make_unique<CGeometryWatch>(m_nViewId);
    m_qSinceFitRound.start();
    if (!m_bFitRoundQueued) {
        m_bFitRoundQueued = true;
        m_pFitRoundTimer->start(0);
    }
    update();
}

void COpenGLDrawer::FitRound()
{
    m_bFitRoundQueued = false;
    const int nElsewhere = m_qSinceFitRound.isValid() ? int(m_qSinceFitRound.elapsed()) : 0;
    int nRound = qBound(FitRoundLeastMs, FitTurnMs - nElsewhere, FitRoundMs);
    if (nRound < FitRoundMs && ++m_nFitShortRounds > FitShortRounds)
        nRound = FitRoundMs;
    if (nRound == FitRoundMs)
        m_nFitShortRounds = 0;
    // A round run from a loop inside the slice's builds queued the next.
    if (m_bFitPending && (m_bFitSlicing || !FitSlice(nRound)) && !m_bFitRoundQueued) {
        m_qSinceFitRound.start();
        m_bFitRoundQueued = true;
        m_pFitRoundTimer->start(m_bFitSlicing ? RoundWaitMs : 0);
    }
}

void COpenGLDrawer::FinishPendingFit()
{
    // What the rounds left, at once.
    while (m_bFitPending && !m_bFitSlicing && !FitSlice(-1)) {
    }
}

bool COpenGLDrawer::SFitScene::operator==(const SFitScene& o) const
{
    if (m_qView != o.m_qView || m_qSimulations != o.m_qSimulations || m_qTransforms != o.m_qTransforms
        || m_qTimes.size() != o.m_qTimes.size())
        return false;
    for (int i = 0; i < m_qTimes.size(); ++i)
        if (!(m_qTimes[i] == o.m_qTimes[i] || (std::isnan(m_qTimes[i]) && std::isnan(o.m_qTimes[i]))))
            return false;
    return true;
}

COpenGLDrawer::SFitScene COpenGLDrawer::CurrentFitScene() const
{
    SFitScene s;
    s.m_qView = m_qViewMatrix;
    s.m_qSimulations = ViewerServices().SimulationIdsInViewer(m_nViewId);
    for (qint64 nSimulationId : qAsConst(s.m_qSimulations)) {
        s.m_qTransforms << ViewerServices().InstanceTransforms(m_nViewId, nSimulationId);
        s.m_qTimes << FrameTime(m_nViewId, nSimulationId);
    }
    return s;
}

bool COpenGLDrawer::FitTookChangedDrawable(const QVector<qint64>& qSimulations)
{
    std::vector<CGeometryWatch::SChange> qChanges;
    if (!m_pFitWatch || !m_pFitWatch->Take(qChanges))
        return true;
    // Any change of a simulation before the one at hand, and a change of a
    // drawable the bounds took, whichever simulation it was taken in.
    for (const CGeometryWatch::SChange& c : qChanges) {
        const int nSimulation = qSimulations.indexOf(c.m_nSimulationId);
        if ((nSimulation >= 0 && nSimulation < m_nFitSimulation) || m_qFitCounted.Contains(c.m_pDrawable, c.m_nDrawableId))
            return true;
    }
    return false;
}

void COpenGLDrawer::SCountedDrawables::Reserve(size_t n)
{
    size_t nSlots = std::max<size_t>(1024, m_qSlots.size());
    while (4 * (n + 1) > 3 * nSlots)
        nSlots *= 2;
    if (nSlots == m_qSlots.size())
        return;
    PointerHash::TZeroedArray<SSlot> qOld(nSlots);
    qOld.swap(m_qSlots);
    m_nCount = 0;
    for (const SSlot& e : qOld)
        if (e.m_pDrawable)
            InsertPair(e.m_pDrawable, e.m_nId);
}

bool COpenGLDrawer::SCountedDrawables::Insert(const IDrawable* p, qint64 nId)
{
    if (nId >= 0 && nId < (PageCount << PageBits)) {
        const size_t nPage = size_t(nId >> PageBits);
        if (nPage >= m_qPages.size())
            m_qPages.resize(nPage + 1);
        PointerHash::TZeroedArray<const IDrawable*>& qPage = m_qPages[nPage];
        if (qPage.empty())
            PointerHash::TZeroedArray<const IDrawable*>(size_t(1) << PageBits).swap(qPage);
        const IDrawable*& pFirst = qPage[size_t(nId) & ((size_t(1) << PageBits) - 1)];
        if (!pFirst) {
            pFirst = p;
            return true;
        }
        if (pFirst == p)
            return false;
    }
    return InsertPair(p, nId);
}

bool COpenGLDrawer::SCountedDrawables::InsertPair(const IDrawable* p, qint64 nId)
{
    if (4 * (m_nCount + 1) > 3 * m_qSlots.size())
        Reserve(m_nCount + 1);
    const size_t nMask = m_qSlots.size() - 1;
    size_t i = (reinterpret_cast<quintptr>(p) >> 4) * 0x9E3779B97F4A7C15ull & nMask;
    for (;; i = (i + 1) & nMask) {
        SSlot& e = m_qSlots[i];
        if (!e.m_pDrawable) {
            e = {p, nId};
            ++m_nCount;
            return true;
        }
        if (e.m_pDrawable == p && e.m_nId == nId)
            return false;
    }
}

bool COpenGLDrawer::SCountedDrawables::Contains(const IDrawable* p, qint64 nId) const
{
    if (nId >= 0 && nId < (PageCount << PageBits)) {
        const size_t nPage = size_t(nId >> PageBits);
        if (nPage >= m_qPages.size() || m_qPages[nPage].empty())
            return false;
        const IDrawable* pFirst = m_qPages[nPage][size_t(nId) & ((size_t(1) << PageBits) - 1)];
        // The table holds only the later drawables under an id taken.
        if (!pFirst || pFirst == p)
            return pFirst == p;
    }
    return ContainsPair(p, nId);
}

bool COpenGLDrawer::SCountedDrawables::ContainsPair(const IDrawable* p, qint64 nId) const
{
    if (m_qSlots.empty())
        return false;
    const size_t nMask = m_qSlots.size() - 1;
    for (size_t i = (reinterpret_cast<quintptr>(p) >> 4) * 0x9E3779B97F4A7C15ull & nMask;; i = (i + 1) & nMask) {
        const SSlot& e = m_qSlots[i];
        if (!e.m_pDrawable)
            return false;
        if (e.m_pDrawable == p && e.m_nId == nId)
            return true;
    }
}

void COpenGLDrawer::SCountedDrawables::Clear()
{
    m_qPages = std::vector<PointerHash::TZeroedArray<const IDrawable*>>();
    m_qSlots = PointerHash::TZeroedArray<SSlot>();
    m_nCount = 0;
}

void COpenGLDrawer::StartFitBounds()
{
    m_qFitCounted.Clear();
    m_nFitSimulation = 0;
    m_nFitCursor = 0;
    std::fill(m_dFitMin, m_dFitMin + 3, DBL_MAX);
    std::fill(m_dFitMax, m_dFitMax + 3, -DBL_MAX);
}

bool COpenGLDrawer::FitSlice(int nMilliseconds)
{
    m_bFitSlicing = true;
    const auto qSlicing = qScopeGuard([this] { m_bFitSlicing = false; });
    if (!isValid()) {
        m_bFitPending = false;
        m_pFitWatch.reset();
        FitScene(false);
        update();
        return true;
    }
    QElapsedTimer qSlice;
    qSlice.start();
    const auto fnInSlice = [&] { return nMilliseconds < 0 || qSlice.elapsed() < nMilliseconds; };
    QMutexLocker qLock(&m_qFrameMutex);
    const CFramePreferencesScope qPreferences;
    // What the bounds so far were taken from may have changed since the last
    // round (selectables made or deleted, the geometry, visibility or
    // display modes of a drawable they took, the view's direction, its
    // simulations, their instances or times):
    // they are taken again from the start, and at once after two such
    // starts. A redraw that changes none of it changes no bound, nor does
    // a change of a drawable not taken yet (taken as it is then) or a
    // build (which gives the bounds taken before it).
    SFitScene sScene = CurrentFitScene();
    // The watch is read every round: what changed before a drawable was
    // counted is taken with it.
    const bool bTaken = m_nFitSimulation > 0 || m_nFitCursor > 0;
    const bool bTookChanged = FitTookChangedDrawable(sScene.m_qSimulations);
    if (bTaken && (m_bFitSceneChanged || !(sScene == m_sFitScene) || bTookChanged)) {
        if (++m_nFitRestarts > 2)
            nMilliseconds = -1;
        StartFitBounds();
    }
    m_bFitSceneChanged = false;
    const QVector<qint64> qSimulations = sScene.m_qSimulations;
    // The bounds GetSceneBounds takes after FitScene's builds, a
    // simulation's selectables fetched afresh each round: a minimum and a
    // maximum do not depend on the order they were taken in. Geometry still
    // to be built gives its bounds from its data where it can, and is left
    // to the frames; the rest is built first, as FitScene builds it, and so
    // is geometry whose build reads no more than its bounds would (small
    // lattices: the frames then have it built).
    bool bFirst = true;
    bool bCurrent = false;
    // What this round's own builds and bounds change is told to no watch;
    // what other threads change meanwhile is (read the next round).
    std::optional<CGeometryWatch::CQuietScope> qQuiet(std::in_place);
    // A selectable's drawables, gathered into one list the round keeps (a
    // list made for each of a large case's selectables was a tenth of the
    // walk): a build may run the loop, which may change the selectable.
    std::vector<IDrawable*> qOwn;
    CPooledFitBuilds qPooled;
    const auto fnAfterPooled = [&](IDrawable* d) {
        if (d->BuildsForBounds()) {
            if (!bCurrent) {
                makeCurrent();
                bCurrent = true;
            }
            d->BuildListsBeforeDraw();
        }
    };
    while (m_nFitSimulation < qSimulations.size()) {
        const qint64 nSimulationId = qSimulations[m_nFitSimulation];
        QList<QMatrix4x4> qTransforms;
        for (const QMatrix4x4& t : ViewerServices().InstanceTransforms(m_nViewId, nSimulationId))
            qTransforms << m_qViewMatrix * t;
        const QList<ISelectable*> qSelectables =
            CSelectableManager::Instance()->GetSelectablesByMask(m_nViewId, nSimulationId, -1);
        int n = m_nFitCursor;
        while (n < qSelectables.size() && (bFirst || (n & 63) != 0 || fnInSlice())) {
            bFirst = false;
            if (n + PrefetchAhead < qSelectables.size())
                PrefetchObject(qSelectables[n + PrefetchAhead]);
            qOwn.clear();
            qSelectables[n]->VisitVisibleDrawables(false, [&qOwn](IDrawable* d) {
                PrefetchObject(d);
                qOwn.push_back(d);
            });
            for (IDrawable* d : qOwn) {
                if (!d->IsVisible() || !m_qFitCounted.Insert(d, d->GetId()))
                    continue;
                const bool bStale = d->IsComputationPending() || d->NeedsUpdate();
                // Built with its bounds taken on the pool (below).
                if (bStale) {
                    const qint64 nPooledItem = d->PooledBuildItem();
                    if (nPooledItem != -1) {
                        qPooled.Add(nPooledItem, d);
                        continue;
                    }
                }
                // Anything else after the builds gathered before it (a build
                // here may run the loop, which may delete what they hold).
                qPooled.Run(m_dFitMin, m_dFitMax, qTransforms, fnAfterPooled);
                if (bStale) {
                    if (!d->BuildsForBounds() && d->ExtendBoundsUnbuilt(m_dFitMin, m_dFitMax, qTransforms))
                        continue;
                    if (!bCurrent) {
                        makeCurrent();
                        bCurrent = true;
                    }
                    d->UpdateGeometry();
                    // A small lattice is settled here, as the rounds between
                    // frames settle it after their build (its own lists, if
                    // it draws from any, compiled): those rounds then find
                    // it built, not stale, and build it no second time.
                    if (d->BuildsForBounds())
                        d->BuildListsBeforeDraw();
                }
                for (const QMatrix4x4& t : qAsConst(qTransforms))
                    d->ExtendBounds(m_dFitMin, m_dFitMax, t);
            }
            ++n;
            if (qPooled.Size() >= CPooledFitBuilds::Batch)
                qPooled.Run(m_dFitMin, m_dFitMax, qTransforms, fnAfterPooled);
        }
        qPooled.Run(m_dFitMin, m_dFitMax, qTransforms, fnAfterPooled);
        m_nFitCursor = n;
        if (n < qSelectables.size())
            break;
        ++m_nFitSimulation;
        m_nFitCursor = 0;
    }
    qQuiet.reset();
    if (bCurrent)
        doneCurrent();
    // A camera set meanwhile (from an event loop run inside a build)
    // replaced the fit.
    if (!m_bFitPending)
        return true;
    // What this round's own builds changed is no change of the scene.
    m_bFitSceneChanged = false;
    m_sFitScene = std::move(sScene);
    if (m_nFitSimulation < qSimulations.size())
        return false;
    qLock.unlock();
    m_bFitPending = false;
    m_pFitWatch.reset();
    m_qFitCounted.Clear();
    // What the fit left to build is built by the rounds between frames at
    // the fitted camera, and the screen's next frame drawn once they end.
    // (A frame drawn in rounds that its paint has not ended yet goes: the
    // rounds would wait on it.)
    DropRoundsFrame();
    m_bFrameAfterRounds = true;
    m_bBuildsLeft = true;
    QueueBuildRounds();
    // A screen that shows the background already needs no frame for the
    // camera (a composition of the window under a software driver).
    const bool bQuiet = m_bShowsBackground && !m_bQuietCamera;
    m_bQuietCamera = m_bQuietCamera || bQuiet;
    FitToBounds(DVector3D(m_dFitMin[0], m_dFitMin[1], m_dFitMin[2]),
                DVector3D(m_dFitMax[0], m_dFitMax[1], m_dFitMax[2]), false);
    if (bQuiet)
        m_bQuietCamera = false;
    else
        update();
    return true;
}

bool COpenGLDrawer::event(QEvent* pEvent)
{
    // Input acts on the fitted view.
    switch (pEvent->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::ContextMenu:
        SettleFit();
        DrawBuiltSoFar();
        break;
    default:
        break;
    }
    return QOpenGLWidget::event(pEvent);
}

void COpenGLDrawer::DrawBuiltSoFar()
{
    // Input and camera operations show the view as it is built so far; the
    // rounds go on building the rest.
    if (m_bFrameAfterRounds) {
        m_bFrameAfterRounds = false;
        update();
    }
}

void COpenGLDrawer::BuildBetweenFrames()
{
    // What a frame's build slice left is built here a slice at a time, with
    // the loop's round between the slices, without drawing: a frame of a
    // view of a hundred thousand surfaces costs more than a slice by itself.
    // The view's drawables are fetched afresh each round (none kept that may
    // have gone); where the list changed since the last round, the rounds go
    // on after those of it they have looked at, so none is passed over or
    // built twice. The frame after the last round draws them all.
    m_bBuildRoundQueued = false;
    // A fit being built goes first, and a view whose updates are suspended
    // (an import's rounds of events) builds nothing between them: the fit's
    // end and the updates enabled again ask for a frame, which starts these
    // rounds again.
    if (!isValid() || m_bFitPending || !updatesEnabled())
        return;
    // A frame drawn in rounds goes first: these rounds go on after it.
    if (m_pRoundsFrame) {
        m_bBuildRoundQueued = true;
        m_pBuildRoundTimer->start(RoundWaitMs);
        return;
    }
    QMutexLocker qLock(&m_qFrameMutex);
    const QVector<IDrawable*> qDrawables = CDrawableManager::Instance()->GetDrawables(m_nViewId, -1);
    int nFrom = m_nBuildRoundCursor;
    if (nFrom > 0 && !qDrawables.isSharedWith(m_qBuildRoundList)) {
        nFrom = SeenLead(m_qBuildRoundList, nFrom, qDrawables);
        // A scene that changes while the fit's builds are made is drawn as
        // it is built, frame by frame, as before a fit: waiting for rounds
        // that a changing scene starts again could show the background for
        // as long as it changes.
        DrawBuiltSoFar();
    }
    QElapsedTimer qSlice;
    qSlice.start();
    makeCurrent();
    int n = nFrom;
    bool bMore = true;
    {
        const CFramePreferencesScope qPreferences;
        // Groups that may serve the next frame: anything changed since the
        // last round (but this view's own rounds) makes that frame sort its
        // own. (The scene is read as a frame reads it, the context current.)
        if (m_pPlanRounds && m_pPlanRounds->m_bKeep && !m_pPlanRounds->m_sScene.Same(CurrentRoundsScene()))
            m_pPlanRounds->m_bKeep = false;
        // The clock is read after a drawable that built something and
        // otherwise every 64th: read for each of a view's 56,000 drawables
        // with nothing to build, it was a tenth of the walk.
        bool bLook = false;
        // The place after the last drawable this round built or compiled
        // lists for (a build may run an event loop): those after it that
        // are visible and not pending were found built, with nothing run
        // since but these asks.
        int nBuiltUpTo = nFrom;
        while (n < qDrawables.size()
               && (n == nFrom || !(bLook || ((n - nFrom) & 63) == 0) || qSlice.elapsed() < FitRoundMs)) {
            if (n + PrefetchAhead < qDrawables.size())
                PrefetchObject(qDrawables[n + PrefetchAhead]);
            IDrawable* p = qDrawables[n++];
            bLook = false;
            if (!p->IsVisible() || p->IsComputationPending())
                continue;
            if (p->NeedsUpdate()) {
                p->UpdateGeometry();
                bLook = true;
            }
            bLook = p->BuildListsBeforeDraw() || bLook;
            if (bLook)
                nBuiltUpTo = n;
        }
        // Then the batches of the next frame's runs: planned once the
        // geometry is built, then compiled a slice a round. A round whose
        // builds spent its time leaves them to the next round: their first
        // chunk, planned or compiled whatever the time, held the window a
        // round's length more.
        if (n >= qDrawables.size() && (n == nFrom || qSlice.elapsed() < FitRoundMs)) {
            const CDrawable::CHighlightScope qHighlights;
            const int nLeft = std::max<int>(1, FitRoundMs - int(qSlice.elapsed()));
            if (!m_bBatchesPlanned) {
                const CFrameBuildSlice qBatchSlice(nLeft);
                const SBatchPlanRounds* pBefore = m_pPlanRounds.get();
                // (A walk that ended in this round, from its place.)
                m_bBatchesPlanned = n > nFrom ? PlanBatchesBetweenFrames(qSlice, FitRoundMs, qDrawables, nBuiltUpTo)
                                              : PlanBatchesBetweenFrames(qSlice, FitRoundMs);
                // A plan started again: the scene changed (as above).
                if (pBefore && m_pPlanRounds && m_pPlanRounds.get() != pBefore)
                    DrawBuiltSoFar();
            } else if (m_pBatches && m_pBatches->HasPending()) {
                m_pBatches->CompilePending(m_nViewId, nLeft);
            }
        }
        bMore = n < qDrawables.size() || !m_bBatchesPlanned || (m_pBatches && m_pBatches->HasPending());
        if (!bMore) {
            KeepBetweenFramesPlan();
        } else if (m_pPlanRounds && m_pPlanRounds->m_bKeep) {
            // What this round did is no change to the kept groups; a
            // drawable let go of meanwhile is (an event loop run inside a
            // build).
            const quint64 nUnregistered = m_pPlanRounds->m_sScene.m_nUnregistered;
            m_pPlanRounds->m_sScene = CurrentRoundsScene();
            m_pPlanRounds->m_sScene.m_nUnregistered = nUnregistered;
        }
    }
    doneCurrent();
    if (bMore) {
        m_qBuildRoundList = qDrawables;
        m_nBuildRoundCursor = n;
        m_bBuildRoundQueued = true;
        m_pBuildRoundTimer->start(0);
        return;
    }
    DropBuildRoundList();
    m_nBuildRoundCursor = 0;
    m_bFrameAfterRounds = false;
    // The frame is asked for after a turn of the loop: input that came
    // during the last round is handled before the frame, not after it (the
    // last round and the frame of an 8,000-zone import held it 75 ms).
    m_pFrameAfterRoundsTimer->start(0);
}

void COpenGLDrawer::MakeCurrentOnce()
{
    // Making the widget current again re-binds its surface, which resets the
    // viewport on some drivers: only when another context is current.
    if (QOpenGLContext::currentContext() != context())
        makeCurrent();
}

bool COpenGLDrawer::RenderFrame()
{
    MakeCurrentOnce();
    // The painter's native mode does not promise the viewport: set it.
    glViewport(0, 0, GLsizei(RoundAway(width() * devicePixelRatioF())), GLsizei(RoundAway(height() * devicePixelRatioF())));
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    // The depth is cleared whole: no draw outside the rectangle of a redraw
    // of the damage reads it, and the software driver clears a part of a
    // buffer by drawing (a shader of its own made for the first one).
    glClear(GL_DEPTH_BUFFER_BIT);
    // A redraw of the damage alone: every draw within its rectangle. A
    // fragment there does not depend on what is drawn elsewhere, and every
    // primitive that may reach it is drawn, in the whole frame's order and
    // state.
    if (m_bDamageFrame) {
        glScissor(m_qDamage.x(), m_qDamage.y(), m_qDamage.width(), m_qDamage.height());
        glEnable(GL_SCISSOR_TEST);
    }
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    const int nKind = m_nRedrawKind;
    m_nRedrawKind = 0;
    m_qBuildsLeft.clear();
    const QVector<qint64> qSimulations = ViewerServices().SimulationIdsInViewer(m_nViewId);
    const size_t nSims = size_t(qSimulations.size());
    if (!m_pKeptFrame)
        m_pKeptFrame.reset(new SKeptFrame);
    SKeptFrame& k = *m_pKeptFrame;
    bool bWalked = false;
    if (nKind != 1 || m_bBuildsLeft) {
        std::vector<double> qTimes;
        if (!KeptFrameNoneStale(qSimulations, qTimes)) {
            bWalked = true;
            ++m_nStaleWalks;
            k.m_bNoneStale = UpdateStaleGeometry();
            k.m_nNoneStaleAt = IDrawable::StateTouches();
            k.m_qTimes = qTimes;
        }
    }
    if (m_pBatches)
        m_pBatches->BeginFrame();
    // The last frame's passes and groups serve again when nothing they were
    // made from changed (a steady frame of a view of a hundred thousand
    // zones walked every drawable twice for the same groups).
    std::vector<int> qSwitches;
    std::vector<bool> qHasInstances;
    KeptFrameSwitches(qSimulations, qSwitches, qHasInstances);
    const bool bOutlineMode = CPreferences::Instance().m_bHighlightSelectOutline;
    const quint64 nHighlightEpoch = HighlightEpoch();
    bool bKept = k.m_bValid && m_qBuildsLeft.size() == 0 && k.m_qSimulations == qSimulations
        && k.m_nTouches == IDrawable::StateTouches() && k.m_qSwitches == qSwitches
        && k.m_qHasInstances == qHasInstances && k.m_qTypeOrder == m_qDisplayTypeOrder
        && k.m_bDisplayLists == UseDisplayLists() && k.m_bOutlineMode == bOutlineMode
        && k.m_bLegacy == (LegacyGl() != nullptr) && ListsStillRegistered(k.m_qLists, qSimulations);
    // A selection or preview change of a few selectables sorts their
    // drawables again, not the view's.
    if (bKept && k.m_nHighlightEpoch != nHighlightEpoch)
        bKept = UpdateKeptHighlights(k, nHighlightEpoch);
    if (m_bDamageFrame && (!bKept || bWalked || m_qBuildsLeft.size() != 0)) {
        glDisable(GL_SCISSOR_TEST);
        return false;
    }
    if (!bKept) {
        // Each drawable is asked its pass and visibility once: a walk per
        // pass asked every one of a large view twice.
        ++m_nGroupSorts;
        k.m_bValid = false;
        k.ForgetSkips();
        k.m_qLists.assign(nSims, QVector<IDrawable*>());
        for (size_t nSim = 0; nSim < nSims; ++nSim)
            k.m_qLists[nSim] = CDrawableManager::Instance()->GetDrawables(m_nViewId, qSimulations[int(nSim)]);
        bool bByStamp = false;
        CollectPasses(qSimulations, false, k.m_qPasses[0], &k.m_qPasses[1], &bByStamp);
        k.m_bByStamp = bByStamp;
        // Read after the walk: what changes from here on (the groups' settled
        // drawables among it) makes the next frame walk again.
        k.m_qSimulations = qSimulations;
        k.m_nTouches = IDrawable::StateTouches();
        k.m_nHighlightEpoch = HighlightEpoch();
        k.m_qSwitches = qSwitches;
        k.m_qHasInstances = qHasInstances;
        k.m_qTypeOrder = m_qDisplayTypeOrder;
        k.m_bDisplayLists = UseDisplayLists();
        k.m_bOutlineMode = bOutlineMode;
        k.m_bLegacy = LegacyGl() != nullptr;
        k.m_bValid = m_qBuildsLeft.size() == 0 && bByStamp;
    }
    DrawPass(2, true, qSimulations, k.m_qPasses[0], 0, bKept);
    DrawPass(1, false, qSimulations, k.m_qPasses[1], 1, bKept);
    if (m_pBatches && CDrawBatches::IsEnabled())
        m_pBatches->EndFrame();
    DrawHighlightOutline();
    if (m_bDamageFrame)
        glDisable(GL_SCISSOR_TEST);
    return true;
}

void COpenGLDrawer::CollectPasses(const QVector<qint64>& qSimulations, bool bBetweenFrames, PassDrawables& qSurfacePass,
                                  PassDrawables* pLinePass, bool* pGroupsByStamp) const
{
    bool bByStamp = true;
    qSurfacePass.assign(size_t(qSimulations.size()), std::vector<IDrawable*>());
    if (pLinePass)
        pLinePass->assign(size_t(qSimulations.size()), std::vector<IDrawable*>());
    for (int nSim = 0; nSim < qSimulations.size(); ++nSim)
        for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(m_nViewId, qSimulations[nSim])) {
            // (A drawable of this view's lists that names another view or
            // simulation would read that one's time and switches.)
            if (pGroupsByStamp)
                bByStamp = bByStamp && p->GroupsByStamp() && p->GetViewId() == m_nViewId
                    && p->GetSimulationId() == qSimulations[nSim];
            const int nPass = p->GetRenderPass();
            if (!(nPass == 2 || (nPass == 1 && pLinePass)) || !p->IsVisible())
                continue;
            if (bBetweenFrames ? p->IsComputationPending() || p->NeedsUpdate()
                               : m_qBuildsLeft.size() != 0 && m_qBuildsLeft.contains(p))
                continue;
            (nPass == 2 ? qSurfacePass : *pLinePass)[size_t(nSim)].push_back(p);
        }
    if (pGroupsByStamp)
        *pGroupsByStamp = bByStamp;
}

bool COpenGLDrawer::UpdateStaleGeometry()
{
    bool bNone = true;
    for (qint64 nSimulationId : ViewerServices().SimulationIdsInViewer(m_nViewId)) {
        const QVector<IDrawable*> qDrawables = CDrawableManager::Instance()->GetDrawables(m_nViewId, nSimulationId);
        for (int i = 0; i < qDrawables.size(); ++i) {
            IDrawable* p = qDrawables[i];
            if (p->IsComputationPending()) {
                bNone = false;
                p->UpdateGeometry();
            } else if (p->IsVisible() && p->NeedsUpdate()) {
                bNone = false;
                if (FrameBuildAllowed()) {
                    p->UpdateGeometry();
                } else {
                    // Once the slice is spent, the rest of the list is
                    // mostly left: room for it at once.
                    if (m_qBuildsLeft.size() == 0)
                        m_qBuildsLeft.reserve(qDrawables.size() - i);
                    m_qBuildsLeft.insert(p);
                }
            }
        }
    }
    return bNone;
}

bool COpenGLDrawer::IsCulled(const IDrawable* pDrawable, const QMatrix4x4& qModelView) const
{
    const DVector3D& dMin = pDrawable->GetBoundsMin();
    const DVector3D& dMax = pDrawable->GetBoundsMax();
    if (!(dMin.x <= dMax.x && dMin.y <= dMax.y))
        return false;
    if (DrawsFromOrigin()) {
        // The box relative to the origin through the model-view sent, in
        // double, against the rectangle about the view's centre.
        const DVector3D a = dMin - m_dOrigin, b = dMax - m_dOrigin;
        double dXMin = DBL_MAX, dXMax = -DBL_MAX, dYMin = DBL_MAX, dYMax = -DBL_MAX;
        for (int i = 0; i < 8; ++i) {
            const double x = (i & 1) ? b.x : a.x, y = (i & 2) ? b.y : a.y, z = (i & 4) ? b.z : a.z;
            const double dx = double(qModelView(0, 0)) * x + double(qModelView(0, 1)) * y
                + double(qModelView(0, 2)) * z + double(qModelView(0, 3));
            const double dy = double(qModelView(1, 0)) * x + double(qModelView(1, 1)) * y
                + double(qModelView(1, 2)) * z + double(qModelView(1, 3));
            dXMin = std::min(dXMin, dx);
            dXMax = std::max(dXMax, dx);
            dYMin = std::min(dYMin, dy);
            dYMax = std::max(dYMax, dy);
        }
        const double w = (m_dRight - m_dLeft) / 2.0, h = (m_dTop - m_dBottom) / 2.0;
        return -w > dXMax || dXMin > w || -h > dYMax || dYMin > h;
    }
    float fXMin = 1e30f, fXMax = -1e30f, fYMin = 1e30f, fYMax = -1e30f;
    for (int i = 0; i < 8; ++i) {
        const float x = float((i & 1) ? dMax.x : dMin.x);
        const float y = float((i & 2) ? dMax.y : dMin.y);
        const float z = float((i & 4) ? dMax.z : dMin.z);
        const float fx = qModelView(0, 0) * x + qModelView(0, 1) * y + qModelView(0, 2) * z + qModelView(0, 3);
        const float fy = qModelView(1, 0) * x + qModelView(1, 1) * y + qModelView(1, 2) * z + qModelView(1, 3);
        fXMin = std::min(fXMin, fx);
        fXMax = std::max(fXMax, fx);
        fYMin = std::min(fYMin, fy);
        fYMax = std::max(fYMax, fy);
    }
    return m_dLeft > fXMax || fXMin > m_dRight || m_dBottom > fYMax || fYMin > m_dTop;
}

void COpenGLDrawer::BindPassTextures()
{
    glActiveTexture(GL_TEXTURE0);
    if (m_pDefaultTexture)
        m_pDefaultTexture->bind();
    glBindTexture(GL_TEXTURE_1D, m_nColormapTexture);
}

void COpenGLDrawer::DrawPass(int nProgramKind, bool bDrawMeasureLine, const QVector<qint64>& qSimulations,
                             const PassDrawables& qDrawables, int nKept, bool bKept)
{
    MakeCurrentOnce();
    CSurfaceShaderProgram* pProgram = CShaderManager::Instance()->GetProgram(nProgramKind);
    if (!pProgram || !pProgram->bind())
        return;
    pProgram->SetProjectionMatrix(SentProjection());
    const bool bOutlineMode = CPreferences::Instance().m_bHighlightSelectOutline;
    pProgram->SetOutlineSelectMode(bOutlineMode ? 1.0f : 0.0f);

    QVector<SInstanceMatrices> qMatrices;
    for (qint64 nSimulationId : qSimulations) {
        SInstanceMatrices s;
        for (const QMatrix4x4& t : ViewerServices().InstanceTransforms(m_nViewId, nSimulationId)) {
            const QMatrix4x4 mv = SentModelView(m_qViewMatrix, t);
            s.m_qModelView << mv;
            s.m_qNormal << mv.normalMatrix();
        }
        qMatrices << s;
    }

    BindPassTextures();
    const double s = GetRenderScale();
    glEnable(GL_DEPTH_TEST);

    // One walk over the drawables sorts them into the groups drawn in turn:
    // for each simulation, the opaque then the translucent ones of each
    // display type of the order (those highlighted in their base type wait
    // for the highlight sub-passes, unless outlines show the selection),
    // then the selected and the previewed ones, each group in the registry's
    // order. A walk per group asked every drawable again for each of them.
    // A drawable of a type of the order is drawn at least once (in its
    // type's group or in a highlight sub-pass) when its simulation has an
    // instance; one that would draw nothing there is settled and left out
    // (SettleEmptyDraw): an import of zones whose grids are missing makes
    // a hundred thousand of them, and each was asked its highlight and
    // bounds, then drawn for nothing.
    const int nTypes = m_qDisplayTypeOrder.size();
    const int nGroups = 2 * nTypes + 2;
    const bool bLegacy = LegacyGl() != nullptr;
    std::vector<bool> qHasInstances(size_t(qSimulations.size()));
    for (int nSim = 0; nSim < qSimulations.size(); ++nSim)
        qHasInstances[size_t(nSim)] = !qMatrices[nSim].m_qModelView.isEmpty();
    std::vector<std::vector<IDrawable*>>& qGroups = m_pKeptFrame->m_qGroups[nKept];
    if (!bKept)
        SortIntoGroups(qDrawables, qHasInstances, bOutlineMode, qGroups);

    std::vector<CDrawBatches::SRun> qRuns;
    const int nSubPasses = bOutlineMode ? 1 : 3;
    for (int nSub = 0; nSub < nSubPasses; ++nSub) {
        if (nSub == 1)
            glDisable(GL_DEPTH_TEST);
        const bool bFlag = nSub != 0;
        const int nSweeps = nSub == 0 ? 2 : 1;
        for (int nSweep = 0; nSweep < nSweeps; ++nSweep) {
            const int nTypesOfSub = nSub == 0 ? nTypes : 1;
            for (int t = 0; t < nTypesOfSub; ++t) {
                const int nGroup = nSub == 0 ? nSweep * nTypes + t : 2 * nTypes + nSub - 1;
                for (int nSim = 0; nSim < qSimulations.size(); ++nSim) {
                    const qint64 nSimulationId = qSimulations[nSim];
                    float fWidth = float(s);
                    if (nSub != 0 && DrawableServices().PreviewHighlightEnabled(nSimulationId) == 1)
                        fWidth = float(2.0 * s);
                    glLineWidth(fWidth);
                    const std::vector<IDrawable*>& qCollected = qGroups[size_t(nSim) * size_t(nGroups) + size_t(nGroup)];
                    if (qCollected.empty())
                        continue;
                    const SInstanceMatrices& m = qMatrices[nSim];
                    // Runs of like small drawables are drawn from one list
                    // each (the same picture), those of the highlight
                    // sub-passes too.
                    qRuns.clear();
                    if (bLegacy && !m.m_qModelView.isEmpty() && CDrawBatches::IsEnabled()) {
                        if (!m_pBatches)
                            m_pBatches.reset(new CDrawBatches);
                        m_pBatches->Plan(m_nViewId, qCollected, qRuns, m_qBuildsLeft.size() == 0, bFlag);
                    } else {
                        qRuns.push_back(CDrawBatches::SRun{0, qCollected.size(), 0});
                    }
                    for (int j = 0; j < m.m_qModelView.size(); ++j) {
                        pProgram->SetViewMatrix(m.m_qModelView[j]);
                        pProgram->SetNormalMatrix(m.m_qNormal[j], true);
                        // A redraw of the damage draws what may reach it.
                        // (The highlight sub-passes draw all of theirs: the
                        // state one leaves, depth test among it, is the next one's.)
                        const bool bSkips = m_bDamageFrame && m_bDamageSkips && nSub == 0;
                        const QMatrix4x4 qProjected =
                            bSkips ? m_qProjectionMatrix * m.m_qModelView[j] : QMatrix4x4();
                        for (const CDrawBatches::SRun& r : qRuns) {
                            if (r.m_nList != 0) {
                                // (Members of one key draw alike: the first
                                // tells whether they make points.)
                                if (bSkips && r.m_pBox && !r.m_pBox->m_bAll
                                    && !MeetsDamage(r.m_pBox->m_dMin, r.m_pBox->m_dMax, r.m_pBox->m_dLineThickness,
                                                    qCollected[r.m_nFirst]->DrawsPoints(), qProjected))
                                    continue;
                                CDrawBatches::DrawBatch(r, qCollected, pProgram);
                                continue;
                            }
                            for (size_t k = r.m_nFirst; k < r.m_nFirst + r.m_nCount; ++k) {
                                IDrawable* p = qCollected[k];
                                if (!IsCulled(p, m.m_qModelView[j])
                                    && (!bSkips || DrawableMeetsDamage(p, qProjected))) {
                                    p->Draw(bFlag);
                                    CDrawBatches::NoteDrawn(1);
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    if (bDrawMeasureLine && m_pMeasureLine->IsVisible())
        DrawMeasureLine(pProgram, SentModelView(m_qViewMatrix, QMatrix4x4()), s);
    pProgram->release();
}

void COpenGLDrawer::DrawMeasureLine(CSurfaceShaderProgram* pProgram, const QMatrix4x4& qView, double dScale)
{
    // The line is in model coordinates of no instance.
    pProgram->SetViewMatrix(qView);
    pProgram->SetNormalMatrix(m_qNormalMatrix, true);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(float(m_pMeasureLine->GetLineThickness() * dScale));
    QOpenGLFunctions_2_1* pLegacy = LegacyGl();
    if (pLegacy) {
        pLegacy->glLineStipple(5, 0xAAAA);
        glEnable(GL_LINE_STIPPLE);
    }
    m_pMeasureLine->Draw(false);
    if (pLegacy)
        glDisable(GL_LINE_STIPPLE);
    glEnable(GL_DEPTH_TEST);
}

namespace {

// The groups of a simulation's pass (SortIntoGroups) that p goes into, in
// rising order, each given to fnGroup; none when it settles as drawing
// nothing (bSettle).
template <class F>
void ForEachGroupOf(IDrawable* p, const QVector<int>& qTypeOrder, bool bSettle, bool bOutlineMode, F&& fnGroup)
{
    const int nTypes = qTypeOrder.size();
    const int nType = p->GetDisplayType();
    if (bSettle && qTypeOrder.contains(nType) && p->SettleEmptyDraw())
        return;
    bool bPreview = false;
    bool bSelected = false;
    if (!bOutlineMode) {
        bPreview = p->IsPreviewHighlighted(true);
        bSelected = !bPreview && p->IsSelectionHighlighted(true);
    }
    if (bOutlineMode || !(bSelected || bPreview) || nType != p->GetBaseDisplayType()) {
        const int nSweep = p->GetAlpha() == 1.0 ? 0 : 1;
        for (int t = 0; t < nTypes; ++t)
            if (qTypeOrder[t] == nType)
                fnGroup(nSweep * nTypes + t);
    }
    if (bSelected)
        fnGroup(2 * nTypes);
    else if (bPreview)
        fnGroup(2 * nTypes + 1);
}

// Adds the drawables of p and of its children, attached or not, at any
// depth (ISelectable::GetDrawables(true)) to qSet; false when they are more
// than nMost, or p's children are of a kind not walked here.
bool AddDrawablesBelow(const ISelectable* p, CDrawableSet& qSet, size_t nMost, int nDepth = 0)
{
    const auto* s = dynamic_cast<const CSelectable*>(p);
    if (!s || nDepth > 64)
        return false;
    for (const IDrawable* d : s->GetOwnDrawables())
        qSet.Add(d);
    if (qSet.Size() > nMost)
        return false;
    for (const ISelectable* c : s->GetChildren())
        if (!AddDrawablesBelow(c, qSet, nMost, nDepth + 1))
            return false;
    for (const ISelectable* c : s->GetAttachedChildren())
        if (!AddDrawablesBelow(c, qSet, nMost, nDepth + 1))
            return false;
    return true;
}

// The drawables below the selectables whose highlight changed since the
// epoch, sealed; false when the changes are not known or reach beyond a
// share of the view's drawables (then sorting or drawing them all again is
// as quick).
bool DrawablesOfHighlightChanges(quint64 nSince, size_t nDrawables, CDrawableSet& qChanged)
{
    std::vector<const ISelectable*> qSelectables;
    if (!HighlightChangesSince(nSince, qSelectables))
        return false;
    const size_t nMost = nDrawables / 4 + 64;
    for (const ISelectable* p : qSelectables)
        if (!AddDrawablesBelow(p, qChanged, nMost))
            return false;
    qChanged.Seal();
    return true;
}

} // namespace

void COpenGLDrawer::SortIntoGroups(const PassDrawables& qDrawables, const std::vector<bool>& qHasInstances,
                                   bool bOutlineMode, std::vector<std::vector<IDrawable*>>& qGroups) const
{
    const int nTypes = m_qDisplayTypeOrder.size();
    const int nGroups = 2 * nTypes + 2;
    const bool bLegacy = LegacyGl() != nullptr;
    qGroups.assign(qDrawables.size() * size_t(nGroups), std::vector<IDrawable*>());
    for (size_t nSim = 0; nSim < qDrawables.size(); ++nSim) {
        std::vector<IDrawable*>* pGroups = &qGroups[nSim * size_t(nGroups)];
        const bool bSettle = bLegacy && qHasInstances[nSim];
        for (IDrawable* p : qDrawables[nSim])
            ForEachGroupOf(p, m_qDisplayTypeOrder, bSettle, bOutlineMode,
                           [&](int nGroup) { pGroups[nGroup].push_back(p); });
    }
}

bool COpenGLDrawer::KeptGroupsAsSorted(const SKeptFrame& k) const
{
    for (int nKept = 0; nKept < 2; ++nKept) {
        std::vector<std::vector<IDrawable*>> qAll;
        SortIntoGroups(k.m_qPasses[nKept], k.m_qHasInstances, k.m_bOutlineMode, qAll);
        if (qAll != k.m_qGroups[nKept])
            return false;
    }
    return true;
}

size_t COpenGLDrawer::PlanChunkEnd(const std::vector<IDrawable*>& qGroup, size_t nAt, size_t nChunk)
{
    size_t nEnd = std::min(qGroup.size(), nAt + nChunk);
    while (nEnd < qGroup.size()
           && qGroup[nEnd]->GetId() / CDrawBatches::MembersPerBatch
               == qGroup[nEnd - 1]->GetId() / CDrawBatches::MembersPerBatch)
        ++nEnd;
    return nEnd;
}

void COpenGLDrawer::RegroupChanged(const std::vector<IDrawable*>& qPass, bool bHasInstances, bool bOutlineMode,
                                   const CDrawableSet& qChanged, std::vector<IDrawable*>* pGroups,
                                   std::vector<qint64>& qBlocks) const
{
    // A group holds its drawables in the pass's order. The changed ones
    // leave the groups they were in and join those they go into now, at
    // their place in that order; only the groups they leave or join are
    // made again.
    const size_t nGroups = size_t(2 * m_qDisplayTypeOrder.size() + 2);
    const bool bSettle = LegacyGl() != nullptr && bHasInstances;
    std::vector<char> qTouched(nGroups, 0);
    for (size_t g = 0; g < nGroups; ++g)
        for (const IDrawable* p : pGroups[g])
            if (qChanged.Contains(p)) {
                qTouched[g] = 1;
                break;
            }
    // The changed drawables' places in the pass and the groups each goes
    // into now.
    std::vector<size_t> qAt;
    std::vector<std::vector<size_t>> qJoins(nGroups);
    for (size_t i = 0; i < qPass.size(); ++i) {
        if (!qChanged.Contains(qPass[i]))
            continue;
        qAt.push_back(i);
        qBlocks.push_back(qPass[i]->GetId() / CDrawBatches::MembersPerBatch);
        ForEachGroupOf(qPass[i], m_qDisplayTypeOrder, bSettle, bOutlineMode, [&](int nGroup) {
            qJoins[size_t(nGroup)].push_back(i);
            qTouched[size_t(nGroup)] = 1;
        });
    }
    if (qAt.empty())
        return;
    std::vector<IDrawable*> qNew;
    for (size_t g = 0; g < nGroups; ++g) {
        if (!qTouched[g])
            continue;
        std::vector<IDrawable*>& qGroup = pGroups[g];
        const std::vector<size_t>& qJoin = qJoins[g];
        if (qJoin.empty()) {
            // Only leaving: the others keep their order (the group of a
            // selected zone's faces holds most of the view).
            qGroup.erase(std::remove_if(qGroup.begin(), qGroup.end(),
                                        [&](const IDrawable* p) { return qChanged.Contains(p); }),
                         qGroup.end());
            continue;
        }
        const std::vector<IDrawable*>& qOld = qGroup;
        qNew.clear();
        qNew.reserve(qOld.size() + qJoin.size());
        size_t nOld = 0, nAt = 0, nJoin = 0;
        for (size_t i = 0; i < qPass.size() && (nOld < qOld.size() || nJoin < qJoin.size()); ++i) {
            if (nAt == qAt.size()) {
                // Past the last changed one (every join among them) the
                // group is as it was.
                qNew.insert(qNew.end(), qOld.begin() + std::ptrdiff_t(nOld), qOld.end());
                break;
            }
            const bool bWas = nOld < qOld.size() && qOld[nOld] == qPass[i];
            if (bWas)
                ++nOld;
            if (nAt < qAt.size() && qAt[nAt] == i) {
                ++nAt;
                if (nJoin < qJoin.size() && qJoin[nJoin] == i) {
                    ++nJoin;
                    qNew.push_back(qPass[i]);
                }
            } else if (bWas) {
                qNew.push_back(qPass[i]);
            }
        }
        qGroup.swap(qNew);
    }
}

bool COpenGLDrawer::UpdateKeptHighlights(SKeptFrame& k, quint64 nEpoch)
{
    size_t nDrawables = 0;
    for (const PassDrawables& q : k.m_qPasses)
        for (const std::vector<IDrawable*>& v : q)
            nDrawables += v.size();
    CDrawableSet qChanged;
    if (!DrawablesOfHighlightChanges(k.m_nHighlightEpoch, nDrawables, qChanged))
        return false;
    const bool bOutlineMode = k.m_bOutlineMode;
    const size_t nGroups = size_t(2 * m_qDisplayTypeOrder.size() + 2);
    std::vector<qint64> qBlocks;
    for (int nKept = 0; nKept < 2; ++nKept)
        for (size_t nSim = 0; nSim < k.m_qPasses[nKept].size(); ++nSim)
            RegroupChanged(k.m_qPasses[nKept][nSim], k.m_qHasInstances[nSim], bOutlineMode, qChanged,
                           &k.m_qGroups[nKept][nSim * nGroups], qBlocks);
    Q_ASSERT(KeptGroupsAsSorted(k));
    if (m_pBatches)
        m_pBatches->CarryHighlights(k.m_nHighlightEpoch, nEpoch, qChanged, std::move(qBlocks));
    k.m_nHighlightEpoch = nEpoch;
    // (As after a whole sort: a drawable settled as drawing nothing.)
    k.m_nTouches = IDrawable::StateTouches();
    ++m_nHighlightRegroups;
    return true;
}


namespace {
int g_nDamageFrom = COpenGLDrawer::DamageFromDrawables;
} // namespace

void COpenGLDrawer::SetDamageFrom(int nFromDrawables)
{
    g_nDamageFrom = std::max(1, nFromDrawables);
}

void COpenGLDrawer::NoteShownFrame(bool bWhole)
{
    if (!bWhole || m_bOffscreen || (m_pBatches && m_pBatches->HasPending()) || !m_pKeptFrame
        || !m_pKeptFrame->m_bValid || m_pKeptFrame->m_nTouches != IDrawable::StateTouches()
        || m_pKeptFrame->m_nHighlightEpoch != HighlightEpoch()
        || CDrawableManager::Instance()->GetDrawables(m_nViewId, -1).size() < g_nDamageFrom) {
        m_pShown.reset();
        return;
    }
    if (!m_pShown)
        m_pShown.reset(new SShownFrame);
    m_pShown->m_sScene = CurrentRoundsScene();
    if (!StillOverlays(*m_pShown)) {
        m_pShown.reset();
        return;
    }
    if (!m_bSkipsRoundQueued && !WalkSkips(*m_pKeptFrame, 0)) {
        m_bSkipsRoundQueued = true;
        QTimer::singleShot(0, this, &COpenGLDrawer::SkipsRound);
    }
}

bool COpenGLDrawer::WalkSkips(SKeptFrame& k, int nMilliseconds)
{
    const quint64 nTouches = IDrawable::StateTouches();
    if (k.m_eSkips == SKeptFrame::SkipsKnown && k.m_nSkipsAt == nTouches)
        return true;
    if (k.m_eSkips != SKeptFrame::SkipsWalking || k.m_nSkipsAt != nTouches) {
        k.m_eSkips = SKeptFrame::SkipsWalking;
        k.m_bSkips = true;
        k.m_nSkipsAt = nTouches;
        std::fill(std::begin(k.m_nSkipsPlace), std::end(k.m_nSkipsPlace), size_t(0));
    }
    if (nMilliseconds <= 0)
        return false;
    QElapsedTimer qSlice;
    qSlice.start();
    size_t& nPass = k.m_nSkipsPlace[0];
    size_t& nSim = k.m_nSkipsPlace[1];
    size_t& i = k.m_nSkipsPlace[2];
    // The clock is read every few thousand drawables, counted over all the
    // lists (a view of many simulations has many short ones).
    size_t nLooked = 0;
    for (; nPass < 2 && k.m_bSkips; ++nPass, nSim = 0)
        for (; nSim < k.m_qPasses[nPass].size() && k.m_bSkips; ++nSim, i = 0) {
            const std::vector<IDrawable*>& v = k.m_qPasses[nPass][nSim];
            for (; i < v.size(); ++i) {
                if ((++nLooked & 4095) == 0 && qSlice.elapsed() >= nMilliseconds)
                    return false;
                if (i + 16 < v.size())
                    __builtin_prefetch(v[i + 16]);
                if (!v[i]->DrawsWithinGrownBox()) {
                    k.m_bSkips = false;
                    break;
                }
            }
        }
    k.m_eSkips = SKeptFrame::SkipsKnown;
    return true;
}

void COpenGLDrawer::NoteAllWithinGrownBoxes(qint64 nSimulation, const QVector<IDrawable*>& qList, quint64 nTouches)
{
    // Every drawable of the one simulation's list draws within its grown box
    // (the pick index's walk asked each): so do the kept frame's passes, made
    // from that list at that state, and the damage's walk of them is done.
    if (!m_pKeptFrame)
        return;
    SKeptFrame& k = *m_pKeptFrame;
    if (!k.m_bValid || k.m_nTouches != nTouches || IDrawable::StateTouches() != nTouches
        || k.m_qSimulations.size() != 1 || k.m_qSimulations.first() != nSimulation || k.m_qLists.size() != 1
        || !(k.m_qLists[0].isSharedWith(qList) || k.m_qLists[0] == qList))
        return;
    k.m_eSkips = SKeptFrame::SkipsKnown;
    k.m_bSkips = true;
    k.m_nSkipsAt = nTouches;
}

void COpenGLDrawer::SkipsRound()
{
    m_bSkipsRoundQueued = false;
    // Only while the frame shown may be redrawn in part: not once a state
    // changed since (an import's rounds change them all the time; the next
    // frame shown asks again).
    if (!m_pShown || !m_pKeptFrame || !m_pKeptFrame->m_bValid || m_bOffscreen
        || m_pKeptFrame->m_nTouches != IDrawable::StateTouches())
        return;
    // The pick index's walk, which the pointer's first move over the view
    // asks, goes first; while a pool thread orders it, the loop walks this.
    if (PickIndexUnderWay()) {
        m_bSkipsRoundQueued = true;
        QTimer::singleShot(SkipsRoundMs, this, &COpenGLDrawer::SkipsRound);
        return;
    }
    if (!WalkSkips(*m_pKeptFrame, SkipsRoundMs)) {
        m_bSkipsRoundQueued = true;
        QTimer::singleShot(0, this, &COpenGLDrawer::SkipsRound);
    }
}

double COpenGLDrawer::DamageGrowth(double dLineThickness, bool bPoints) const
{
    // Lines and points reach half their width beyond the box (twice the
    // widest a draw sets, and a preview's doubled lines); smoothed points
    // and the rasterizer's rounding a pixel or two more. What draws no
    // points reaches by its lines alone (a view of many small zones drew
    // twice the runs for the point size of nodes none showed).
    const double dWidest = std::max({dLineThickness, bPoints ? double(PointSizePreference()) : 0.0, 2.0});
    return dWidest * GetRenderScale() + 3.0;
}

namespace {

// Widens [x0, x1] x [y0, y1] to the corners of a box as m projects them
// (orthographic: w is 1), in pixels of a view of W x H, grown by g.
void ExtendByProjectedBox(const DVector3D& dMin, const DVector3D& dMax, const QMatrix4x4& m, double W, double H,
                          double g, double& x0, double& x1, double& y0, double& y1)
{
    for (int i = 0; i < 8; ++i) {
        const double x = (i & 1) ? dMax.x : dMin.x;
        const double y = (i & 2) ? dMax.y : dMin.y;
        const double z = (i & 4) ? dMax.z : dMin.z;
        const double nx = double(m(0, 0)) * x + double(m(0, 1)) * y + double(m(0, 2)) * z + double(m(0, 3));
        const double ny = double(m(1, 0)) * x + double(m(1, 1)) * y + double(m(1, 2)) * z + double(m(1, 3));
        x0 = std::min(x0, (nx + 1.0) * 0.5 * W - g);
        x1 = std::max(x1, (nx + 1.0) * 0.5 * W + g);
        y0 = std::min(y0, (ny + 1.0) * 0.5 * H - g);
        y1 = std::max(y1, (ny + 1.0) * 0.5 * H + g);
    }
}

} // namespace

bool COpenGLDrawer::MeetsDamage(const DVector3D& dMin, const DVector3D& dMax, double dLineThickness, bool bPoints,
                                const QMatrix4x4& m) const
{
    double x0 = DBL_MAX, x1 = -DBL_MAX, y0 = DBL_MAX, y1 = -DBL_MAX;
    ExtendByProjectedBox(dMin, dMax, m, double(m_sDamagePixels.width()), double(m_sDamagePixels.height()),
                         DamageGrowth(dLineThickness, bPoints), x0, x1, y0, y1);
    const QRect& r = m_qDamage;
    return x1 > double(r.x()) && x0 < double(r.x() + r.width()) && y1 > double(r.y()) && y0 < double(r.y() + r.height());
}

namespace {

// Whether a drawable has a box and draws only within it grown by the
// frame's growth: not what may reach beyond it (arrows, spheres, points of
// their own size, a mirrored copy).
bool DrawsWithinItsBox(const IDrawable* p)
{
    const DVector3D& dMin = p->GetBoundsMin();
    const DVector3D& dMax = p->GetBoundsMax();
    if (!(dMin.x <= dMax.x && dMin.y <= dMax.y && dMin.z <= dMax.z) || !p->DrawsWithinGrownBox()
        || p->IsVectorShown())
        return false;
    const auto* d = dynamic_cast<const CDrawable*>(p);
    return d && !d->IsMirrored();
}

} // namespace

bool COpenGLDrawer::DrawableMeetsDamage(const IDrawable* p, const QMatrix4x4& m) const
{
    // What may draw anywhere meets every rectangle.
    return !DrawsWithinItsBox(p)
        || MeetsDamage(p->GetBoundsMin(), p->GetBoundsMax(), p->GetLineThickness(), p->DrawsPoints(), m);
}

bool COpenGLDrawer::FindDamage(QRect& qDamage)
{
    if (!m_pShown || !m_pKeptFrame || !m_pKeptFrame->m_bValid || m_pRoundsFrame || m_bOffscreen || m_bFitPending
        || m_bBuildsLeft || !isValid() || devicePixelRatioF() != 1.0 || (m_pBatches && m_pBatches->HasPending())
        || m_bLateBuildQueued || CDrawableManager::Instance()->HasLateBuilds(m_nViewId))
        return false;
    SShownFrame& r = *m_pShown;
    SKeptFrame& k = *m_pKeptFrame;
    const quint64 nShownEpoch = r.m_sScene.m_nHighlightEpoch;
    if (HighlightEpoch() == nShownEpoch || k.m_nHighlightEpoch != nShownEpoch
        || k.m_nTouches != IDrawable::StateTouches()
        || CDrawableManager::Instance()->GetDrawables(m_nViewId, -1).size() < g_nDamageFrom)
        return false;
    SRoundsScene sNow = CurrentRoundsScene();
    if (sNow.m_bOutlineMode || sNow.m_bMeasureLine || !sNow.m_bDisplayLists || !sNow.m_bLegacy)
        return false;
    sNow.m_nHighlightEpoch = nShownEpoch;
    SShownFrame sOverlays;
    if (!sNow.Same(r.m_sScene) || !StillOverlays(sOverlays) || !(sOverlays.m_sOverlays == r.m_sOverlays))
        return false;
    // The walk for stale geometry is skipped as the frame skips it.
    if (!k.m_bNoneStale || !k.m_bByStamp || k.m_nNoneStaleAt != IDrawable::StateTouches()
        || k.m_qTimes.size() != sNow.m_qTimes.size()
        || (!k.m_qTimes.empty() && std::memcmp(k.m_qTimes.data(), sNow.m_qTimes.data(), k.m_qTimes.size() * sizeof(double)) != 0))
        return false;
    // An animation changes its drawables' picture every frame, unseen by
    // the state counter.
    if (!CMultiLineDrawable::GetAnimatedDrawables().isEmpty())
        return false;
    size_t nDrawables = 0;
    for (const PassDrawables& q : k.m_qPasses)
        for (const std::vector<IDrawable*>& v : q)
            nDrawables += v.size();
    WalkSkips(k, std::numeric_limits<int>::max());
    const bool bSkips = k.m_bSkips;
    CDrawableSet qChanged;
    if (!DrawablesOfHighlightChanges(nShownEpoch, nDrawables, qChanged))
        return false;
    // The union of the changed drawables' boxes as every instance projects
    // them, grown by what their lines and points reach beyond.
    const QSize qPixels = sNow.m_qPixels;
    if (qPixels.isEmpty())
        return false;
    const double W = qPixels.width(), H = qPixels.height();
    double x0 = DBL_MAX, x1 = -DBL_MAX, y0 = DBL_MAX, y1 = -DBL_MAX;
    for (const IDrawable* p : qChanged.Drawables()) {
        if (p->GetViewId() != m_nViewId)
            continue;
        const int nSim = sNow.m_qSimulations.indexOf(p->GetSimulationId());
        if (nSim < 0)
            continue;
        if (!DrawsWithinItsBox(p))
            return false;
        const DVector3D& dMin = p->GetBoundsMin();
        const DVector3D& dMax = p->GetBoundsMax();
        const double g = DamageGrowth(p->GetLineThickness(), p->DrawsPoints());
        for (const QMatrix4x4& t : sNow.m_qTransforms[nSim])
            ExtendByProjectedBox(dMin, dMax, m_qProjectionMatrix * (m_qViewMatrix * t), W, H, g, x0, x1, y0, y1);
    }
    if (!(x0 <= x1 && y0 <= y1))
        return false;
    const int nX0 = int(std::max(0.0, std::floor(x0))), nY0 = int(std::max(0.0, std::floor(y0)));
    const int nX1 = int(std::min(W, std::ceil(x1))), nY1 = int(std::min(H, std::ceil(y1)));
    if (nX1 <= nX0 || nY1 <= nY0 || 4.0 * double(nX1 - nX0) * double(nY1 - nY0) > W * H)
        return false;
    qDamage = QRect(nX0, nY0, nX1 - nX0, nY1 - nY0);
    m_sDamagePixels = qPixels;
    m_bDamageSkips = bSkips;
    return true;
}


namespace {

// Lets go of a list's room past its end, when that is more than an eighth of it.
void TrimPlanList(std::vector<IDrawable*>& q)
{
    if (q.capacity() - q.size() > q.size() / 8 + 16)
        q.shrink_to_fit();
}

} // namespace

bool COpenGLDrawer::PlanBatchesBetweenFrames(const QElapsedTimer& qRound, int nMilliseconds,
                                             const QVector<IDrawable*>& qWalked, int nWalkedFrom)
{
    return PlanBatchesBetweenFrames(qRound, nMilliseconds, nullptr, false, qWalked, nWalkedFrom);
}

bool COpenGLDrawer::PlanBatchesBetweenFrames(const QElapsedTimer& qRound, int nMilliseconds,
                                             std::unique_ptr<SBatchPlanRounds>* pFrame, bool bLeaveStale,
                                             const QVector<IDrawable*>& qWalked, int nWalkedFrom)
{
    // The runs the next frame's surface pass will draw, grouped as it
    // groups them (DrawPass), their batches compiled for the slice. The
    // groups are collected a chunk at a time in the registry's order and
    // planned a chunk at a time, cut only between two drawables of other id
    // blocks (no run spans them), so the runs are those of one walk.
    if (!pFrame && (!CDrawBatches::IsEnabled() || !LegacyGl())) {
        m_pPlanRounds.reset();
        return true;
    }
    std::unique_ptr<SBatchPlanRounds>& pRounds = pFrame ? *pFrame : m_pPlanRounds;
    if (!m_pBatches)
        m_pBatches.reset(new CDrawBatches);
    const QVector<qint64> qSimulations = ViewerServices().SimulationIdsInViewer(m_nViewId);
    const bool bOutlineMode = CPreferences::Instance().m_bHighlightSelectOutline;
    const quint64 nUnregistered = CDrawableManager::Instance()->GetUnregisterCount(m_nViewId);
    SBatchPlanRounds* pPlan = pRounds.get();
    bool bSame = pPlan && pPlan->m_qSimulations == qSimulations && pPlan->m_nUnregistered == nUnregistered
        && pPlan->m_qTypeOrder == m_qDisplayTypeOrder && pPlan->m_bOutlineMode == bOutlineMode;
    for (int nSim = 0; bSame && nSim < qSimulations.size(); ++nSim)
        bSame = CDrawableManager::Instance()->GetDrawables(m_nViewId, qSimulations[nSim]).isSharedWith(
            pPlan->m_qLists[size_t(nSim)]);
    const size_t nTypes = size_t(m_qDisplayTypeOrder.size());
    const size_t nGroups = 2 * nTypes + 2;
    if (!bSame) {
        if (!pFrame)
            m_pBatches->BeginFrame();
        pRounds.reset(new SBatchPlanRounds);
        pPlan = pRounds.get();
        pPlan->m_bForFrame = pFrame != nullptr;
        pPlan->m_bLeaveStale = bLeaveStale;
        pPlan->m_qSimulations = qSimulations;
        pPlan->m_nUnregistered = nUnregistered;
        pPlan->m_qTypeOrder = m_qDisplayTypeOrder;
        pPlan->m_bOutlineMode = bOutlineMode;
        for (qint64 nSimulationId : qSimulations) {
            pPlan->m_qLists.push_back(CDrawableManager::Instance()->GetDrawables(m_nViewId, nSimulationId));
            pPlan->m_qHasInstances.push_back(!ViewerServices().InstanceTransforms(m_nViewId, nSimulationId).isEmpty());
        }
        pPlan->m_qGroups.assign(size_t(qSimulations.size()) * nGroups, std::vector<IDrawable*>());
        // Between frames, the groups may serve the next frame, at once or
        // in rounds (a frame in rounds of a view of 100,000 zones sorted
        // them all again, and walked them all for builds, after these
        // rounds had just done both).
        pPlan->m_bKeep = !pFrame;
        if (pPlan->m_bKeep)
            pPlan->m_sScene = CurrentRoundsScene();
        if (pFrame || pPlan->m_bKeep) {
            pPlan->m_qLineGroups.assign(size_t(qSimulations.size()) * nGroups, std::vector<IDrawable*>());
            for (PassDrawables& q : pPlan->m_qPasses)
                q.assign(size_t(qSimulations.size()), std::vector<IDrawable*>());
        }
    }
    SBatchPlanRounds& r = *pPlan;
    bool bFirst = true;
    const auto fnTimeLeft = [&] {
        const bool b = bFirst || qRound.elapsed() < nMilliseconds;
        bFirst = false;
        return b;
    };
    // Collecting, as CollectPasses between frames, and sorting as
    // SortIntoGroups does: the surface pass's drawables go into their groups
    // as they are collected, while each one's object is at hand (sorted
    // after its chunk, each was read from memory again), the line pass's
    // once its chunk is collected.
    PassDrawables qChunk(1), qLineChunk(1);
    std::vector<std::vector<IDrawable*>> qChunkGroups;
    const bool bLegacy = LegacyGl() != nullptr;
    while (r.m_nSim < r.m_qLists.size() && fnTimeLeft()) {
        const QVector<IDrawable*>& qList = r.m_qLists[r.m_nSim];
        const int nEnd = std::min(qList.size(), r.m_nAt + PlanChunk);
        qChunk[0].clear();
        qLineChunk[0].clear();
        const qint64 nSimulationId = r.m_qSimulations[int(r.m_nSim)];
        const bool bSettle = bLegacy && r.m_qHasInstances[r.m_nSim];
        std::vector<IDrawable*>* pGroups = &r.m_qGroups[r.m_nSim * nGroups];
        for (int i = r.m_nAt; i < nEnd; ++i) {
            if (i + PrefetchAhead < nEnd)
                PrefetchObject(qList[i + PrefetchAhead]);
            IDrawable* p = qList[i];
            const bool bBothPasses = r.m_bForFrame || r.m_bKeep;
            if (bBothPasses)
                r.m_bByStamp = r.m_bByStamp && p->GroupsByStamp() && p->GetViewId() == m_nViewId
                    && p->GetSimulationId() == nSimulationId;
            const int nPass = p->GetRenderPass();
            // Each asked once (they only read the drawable's state).
            const bool bPending = p->IsComputationPending();
            const bool bVisible = p->IsVisible();
            // (Asked only of a visible drawable not pending: one the walk
            // found built at the same place of its list is so still.)
            int nStale = -1;
            const auto fnStale = [&] {
                if (nStale < 0)
                    nStale = i >= nWalkedFrom && i < qWalked.size() && qWalked[i] == p ? 0 : p->NeedsUpdate() ? 1 : 0;
                return nStale != 0;
            };
            // Between frames, a drawable still to build (which the next
            // frame builds first and then draws) leaves the groups to that
            // frame.
            if (r.m_bKeep && (bPending || (bVisible && fnStale())))
                r.m_bKeep = false;
            // A frame's walk leaves out what the frame left to build, as
            // CollectPasses does: what is stale still after its builds.
            if ((nPass == 2 || (nPass == 1 && bBothPasses)) && bVisible
                && (r.m_bForFrame ? !r.m_bLeaveStale || bPending || !fnStale() : !bPending && !fnStale())) {
                if (nPass == 2) {
                    qChunk[0].push_back(p);
                    ForEachGroupOf(p, m_qDisplayTypeOrder, bSettle, bOutlineMode,
                                   [&](int nGroup) { pGroups[nGroup].push_back(p); });
                } else {
                    qLineChunk[0].push_back(p);
                }
            }
        }
        if (!r.m_bForFrame && !r.m_bKeep && !r.m_qLineGroups.empty()) {
            // Kept no more: only the batches' groups go on.
            r.m_qLineGroups = std::vector<std::vector<IDrawable*>>();
            for (PassDrawables& q : r.m_qPasses)
                q = PassDrawables();
        }
        const bool bBothPasses = r.m_bForFrame || r.m_bKeep;
        if (bBothPasses)
            for (int nPass = 0; nPass < 2; ++nPass) {
                std::vector<IDrawable*>& qPass = r.m_qPasses[nPass][r.m_nSim];
                const std::vector<IDrawable*>& qFrom = (nPass == 0 ? qChunk : qLineChunk)[0];
                qPass.insert(qPass.end(), qFrom.begin(), qFrom.end());
            }
        if (bBothPasses) {
            SortIntoGroups(qLineChunk, std::vector<bool>{r.m_qHasInstances[r.m_nSim]}, bOutlineMode, qChunkGroups);
            for (size_t g = 0; g < nGroups; ++g) {
                std::vector<IDrawable*>& qGroup = r.m_qLineGroups[r.m_nSim * nGroups + g];
                qGroup.insert(qGroup.end(), qChunkGroups[g].begin(), qChunkGroups[g].end());
            }
        }
        r.m_nAt = nEnd;
        if (r.m_nAt >= qList.size()) {
            // The simulation's groups and passes are whole: the room their
            // growth left past their ends goes (kept with the frame, it was
            // a third of their bytes, 150 B and more a zone).
            for (size_t g = 0; g < nGroups; ++g) {
                TrimPlanList(pGroups[g]);
                if (!r.m_qLineGroups.empty())
                    TrimPlanList(r.m_qLineGroups[r.m_nSim * nGroups + g]);
            }
            for (PassDrawables& q : r.m_qPasses)
                if (r.m_nSim < q.size())
                    TrimPlanList(q[r.m_nSim]);
            ++r.m_nSim;
            r.m_nAt = 0;
        }
    }
    // A frame's rounds plan as they draw.
    if (r.m_bForFrame)
        return r.m_nSim >= r.m_qLists.size();
    // Planning the groups of simulations drawn.
    std::vector<IDrawable*> qPart;
    std::vector<CDrawBatches::SRun> qRuns;
    const size_t nAllGroups = r.m_qGroups.size();
    // The batches to compile are gathered and compiled a few dozen at a
    // time on the pool's free threads, and at the end of each group (a
    // drawable is in one group of a sub-pass).
    m_pBatches->SetGathering(true);
    while (r.m_nSim >= r.m_qLists.size() && r.m_nGroup < nAllGroups) {
        const size_t nSim = r.m_nGroup / nGroups;
        if (!r.m_qHasInstances[nSim] || r.m_nGroupAt >= r.m_qGroups[r.m_nGroup].size()) {
            ++r.m_nGroup;
            r.m_nGroupAt = 0;
            continue;
        }
        if (!fnTimeLeft())
            break;
        const std::vector<IDrawable*>& qGroup = r.m_qGroups[r.m_nGroup];
        const size_t nEnd = r.m_nGroupAt == 0 && qGroup.size() <= size_t(PlanChunk)
            ? qGroup.size() : PlanChunkEnd(qGroup, r.m_nGroupAt, size_t(PlanChunk));
        // (The selected and the previewed groups last: the highlight sub-passes.)
        const bool bHighlightPass = r.m_nGroup % nGroups >= 2 * nTypes;
        if (r.m_nGroupAt == 0 && nEnd == qGroup.size()) {
            m_pBatches->Plan(m_nViewId, qGroup, qRuns, true, bHighlightPass);
        } else {
            qPart.assign(qGroup.begin() + std::ptrdiff_t(r.m_nGroupAt), qGroup.begin() + std::ptrdiff_t(nEnd));
            m_pBatches->Plan(m_nViewId, qPart, qRuns, true, bHighlightPass);
        }
        r.m_nGroupAt = nEnd;
        if (nEnd == qGroup.size() || m_pBatches->GatheredCount() >= GatheredBatches)
            m_pBatches->CompileGathered();
    }
    m_pBatches->CompileGathered();
    m_pBatches->SetGathering(false);
    if (r.m_nSim < r.m_qLists.size() || r.m_nGroup < nAllGroups)
        return false;
    // Groups that may serve the next frame stay until the rounds end.
    if (!r.m_bKeep)
        m_pPlanRounds.reset();
    return true;
}

void COpenGLDrawer::KeepBetweenFramesPlan()
{
    std::unique_ptr<SBatchPlanRounds> pPlan = std::move(m_pPlanRounds);
    if (!pPlan || !pPlan->m_bKeep || !pPlan->m_bByStamp || pPlan->m_nSim < pPlan->m_qLists.size()
        || pPlan->m_nGroup < pPlan->m_qGroups.size())
        return;
    SBatchPlanRounds& r = *pPlan;
    // What they were made from, as the frame checks its kept frame against
    // it (the rounds checked the rest of the scene between them).
    const QVector<qint64> qSimulations = ViewerServices().SimulationIdsInViewer(m_nViewId);
    const size_t nSims = size_t(qSimulations.size());
    std::vector<int> qSwitches;
    std::vector<bool> qHasInstances;
    KeptFrameSwitches(qSimulations, qSwitches, qHasInstances);
    const size_t nGroups = size_t(2 * m_qDisplayTypeOrder.size() + 2);
    if (r.m_qSimulations != qSimulations || r.m_qLists.size() != nSims || r.m_qHasInstances != qHasInstances
        || r.m_qTypeOrder != m_qDisplayTypeOrder || r.m_bOutlineMode != CPreferences::Instance().m_bHighlightSelectOutline
        || r.m_nUnregistered != CDrawableManager::Instance()->GetUnregisterCount(m_nViewId)
        || r.m_sScene.m_qSwitches != qSwitches || r.m_sScene.m_nHighlightEpoch != HighlightEpoch()
        || r.m_sScene.m_bDisplayLists != UseDisplayLists() || r.m_sScene.m_bLegacy != (LegacyGl() != nullptr)
        || r.m_qGroups.size() != nSims * nGroups || r.m_qLineGroups.size() != nSims * nGroups
        || r.m_qPasses[0].size() != nSims || r.m_qPasses[1].size() != nSims
        || !ListsStillRegistered(r.m_qLists, qSimulations))
        return;
    if (!m_pKeptFrame)
        m_pKeptFrame.reset(new SKeptFrame);
    SKeptFrame& k = *m_pKeptFrame;
    k.m_bValid = false;
    k.m_bNoneStale = false;
    k.m_qSimulations = qSimulations;
    k.m_qLists = r.m_qLists;
    k.m_qSwitches = qSwitches;
    k.m_qHasInstances = qHasInstances;
    k.m_qTypeOrder = m_qDisplayTypeOrder;
    k.m_bDisplayLists = UseDisplayLists();
    k.m_bOutlineMode = r.m_bOutlineMode;
    k.m_bLegacy = LegacyGl() != nullptr;
    k.ForgetSkips();
    k.m_qPasses[0] = std::move(r.m_qPasses[0]);
    k.m_qPasses[1] = std::move(r.m_qPasses[1]);
    k.m_qGroups[0] = std::move(r.m_qGroups);
    k.m_qGroups[1] = std::move(r.m_qLineGroups);
    k.m_bByStamp = true;
    k.m_nHighlightEpoch = HighlightEpoch();
    // As a frame's walk: what changes from here on makes the frame sort
    // them again.
    k.m_nTouches = IDrawable::StateTouches();
    // The collection met nothing to build, and what the rounds did since
    // (the batches' members settled and their lists compiled) makes nothing
    // of surfaces stale: the frame needs no walk either while nothing
    // changes (as after a frame whose walk found none).
    k.m_bNoneStale = true;
    k.m_nNoneStaleAt = k.m_nTouches;
    k.m_qTimes.assign(nSims, 0.0);
    for (size_t nSim = 0; nSim < nSims; ++nSim)
        k.m_qTimes[nSim] = FrameTime(m_nViewId, qSimulations[int(nSim)]);
    Q_ASSERT(KeptGroupsAsSorted(k));
    k.m_bValid = true;
}

void COpenGLDrawer::KeepRoundsFrame(SRoundsFrame& f)
{
    const SRoundsScene& s = f.m_sScene;
    SBatchPlanRounds* pPlan = f.m_pPlan.get();
    // Only a frame that built all it met (its groups hold the stale too, as
    // a frame at once's without builds left), all of whose drawables answer
    // by their stamps. As a frame at once, it keeps the count of state
    // changes its groups were done at: what its draws changed (a first
    // draw) makes the next frame sort again.
    if (f.m_bDeferred || !f.m_bCollected || !pPlan || !pPlan->m_bForFrame || pPlan->m_bLeaveStale
        || !pPlan->m_bByStamp || pPlan->m_nSim < pPlan->m_qLists.size())
        return;
    const size_t nSims = size_t(s.m_qSimulations.size());
    if (s.m_nTouches != IDrawable::StateTouches() || f.m_nCollectEpoch != HighlightEpoch()
        || s.m_nHighlightEpoch != f.m_nCollectEpoch || pPlan->m_qSimulations != s.m_qSimulations
        || pPlan->m_qLists.size() != nSims || s.m_qLists.size() != nSims || pPlan->m_qHasInstances.size() != nSims
        || s.m_qSwitches.size() != nSims || size_t(s.m_qTransforms.size()) != nSims
        || pPlan->m_qTypeOrder != m_qDisplayTypeOrder || s.m_qTypeOrder != m_qDisplayTypeOrder
        || pPlan->m_bOutlineMode != s.m_bOutlineMode
        || s.m_bOutlineMode != CPreferences::Instance().m_bHighlightSelectOutline
        || s.m_bDisplayLists != UseDisplayLists() || s.m_bLegacy != (LegacyGl() != nullptr)
        || pPlan->m_nUnregistered != CDrawableManager::Instance()->GetUnregisterCount(m_nViewId)
        || s.m_qSimulations != ViewerServices().SimulationIdsInViewer(m_nViewId))
        return;
    const size_t nGroups = size_t(2 * m_qDisplayTypeOrder.size() + 2);
    if (pPlan->m_qGroups.size() != nSims * nGroups || pPlan->m_qLineGroups.size() != nSims * nGroups
        || pPlan->m_qPasses[0].size() != nSims || pPlan->m_qPasses[1].size() != nSims)
        return;
    const SDrawableServices& sServices = DrawableServices();
    std::vector<int> qSwitches(nSims);
    for (size_t nSim = 0; nSim < nSims; ++nSim) {
        const qint64 nSimulationId = s.m_qSimulations[int(nSim)];
        qSwitches[nSim] = (sServices.SelectHighlightEnabled(nSimulationId) + 1) * 4
            + sServices.PreviewHighlightEnabled(nSimulationId) + 1;
        if (!pPlan->m_qLists[nSim].isSharedWith(s.m_qLists[nSim])
            || !CDrawableManager::Instance()->GetDrawables(m_nViewId, nSimulationId).isSharedWith(s.m_qLists[nSim])
            || pPlan->m_qHasInstances[nSim] != !s.m_qTransforms[int(nSim)].isEmpty()
            || pPlan->m_qHasInstances[nSim]
                != !ViewerServices().InstanceTransforms(m_nViewId, nSimulationId).isEmpty())
            return;
    }
    if (qSwitches != s.m_qSwitches)
        return;
    if (!m_pKeptFrame)
        m_pKeptFrame.reset(new SKeptFrame);
    SKeptFrame& k = *m_pKeptFrame;
    k.m_bValid = false;
    k.m_bNoneStale = false;
    k.m_qSimulations = s.m_qSimulations;
    k.m_qLists = s.m_qLists;
    k.m_qSwitches = qSwitches;
    k.m_qHasInstances = pPlan->m_qHasInstances;
    k.m_qTypeOrder = m_qDisplayTypeOrder;
    k.m_bDisplayLists = s.m_bDisplayLists;
    k.m_bOutlineMode = s.m_bOutlineMode;
    k.m_bLegacy = s.m_bLegacy;
    k.ForgetSkips();
    k.m_qPasses[0] = std::move(pPlan->m_qPasses[0]);
    k.m_qPasses[1] = std::move(pPlan->m_qPasses[1]);
    k.m_qGroups[0] = std::move(pPlan->m_qGroups);
    k.m_qGroups[1] = std::move(pPlan->m_qLineGroups);
    // The frame drawn from them needs them no more.
    f.m_pPlan.reset();
    k.m_bByStamp = true;
    k.m_nHighlightEpoch = f.m_nCollectEpoch;
    k.m_nTouches = f.m_nCollectTouches;
    // A walk of this frame that found nothing to build holds for the next
    // frame at once while nothing changed since (a click's frame walked
    // every drawable of a large view again for nothing).
    if (f.m_bStaleWalked && !f.m_bStaleMet && f.m_nStaleWalkedTouches == IDrawable::StateTouches()) {
        k.m_bNoneStale = true;
        k.m_nNoneStaleAt = f.m_nStaleWalkedTouches;
        k.m_qTimes = s.m_qTimes;
    }
    // (Groups the next frame may take: nothing changed since they were done.)
    Q_ASSERT(k.m_nTouches != IDrawable::StateTouches() || KeptGroupsAsSorted(k));
    k.m_bValid = true;
}

bool COpenGLDrawer::KeptFrameNoneStale(const QVector<qint64>& qSimulations, std::vector<double>& qTimes) const
{
    // A walk that found nothing to build holds for the next frame while the
    // lists, every drawable's state, the simulations' times and the drawing
    // path stay (a view of surfaces alone, whose answers follow their
    // stamps).
    const size_t nSims = size_t(qSimulations.size());
    qTimes.assign(nSims, 0.0);
    for (size_t nSim = 0; nSim < nSims; ++nSim)
        qTimes[nSim] = FrameTime(m_nViewId, qSimulations[int(nSim)]);
    if (!m_pKeptFrame)
        return false;
    const SKeptFrame& k = *m_pKeptFrame;
    if (!k.m_bNoneStale || !k.m_bByStamp || !UseDisplayLists() || k.m_nNoneStaleAt != IDrawable::StateTouches()
        || k.m_qTimes.size() != nSims
        || (nSims > 0 && std::memcmp(k.m_qTimes.data(), qTimes.data(), nSims * sizeof(double)) != 0)
        || k.m_qSimulations != qSimulations)
        return false;
    return ListsStillRegistered(k.m_qLists, qSimulations);
}

bool COpenGLDrawer::ListsStillRegistered(const std::vector<QVector<IDrawable*>>& qLists,
                                         const QVector<qint64>& qSimulations) const
{
    // Shared with the registry's own lists: no drawable came or went since.
    if (qLists.size() != size_t(qSimulations.size()))
        return false;
    for (size_t nSim = 0; nSim < qLists.size(); ++nSim)
        if (!CDrawableManager::Instance()->GetDrawables(m_nViewId, qSimulations[int(nSim)]).isSharedWith(qLists[nSim]))
            return false;
    return true;
}

void COpenGLDrawer::KeptFrameSwitches(const QVector<qint64>& qSimulations, std::vector<int>& qSwitches,
                                      std::vector<bool>& qHasInstances) const
{
    const size_t nSims = size_t(qSimulations.size());
    qSwitches.assign(nSims, 0);
    qHasInstances.assign(nSims, false);
    const SDrawableServices& sServices = DrawableServices();
    for (size_t nSim = 0; nSim < nSims; ++nSim) {
        qSwitches[nSim] = (sServices.SelectHighlightEnabled(qSimulations[int(nSim)]) + 1) * 4
            + sServices.PreviewHighlightEnabled(qSimulations[int(nSim)]) + 1;
        qHasInstances[nSim] = !ViewerServices().InstanceTransforms(m_nViewId, qSimulations[int(nSim)]).isEmpty();
    }
}

bool COpenGLDrawer::PlanFromKeptFrame(SRoundsFrame& f)
{
    if (!m_pKeptFrame || f.m_bDeferred || f.m_pPlan)
        return false;
    SKeptFrame& k = *m_pKeptFrame;
    const QVector<qint64> qSimulations = ViewerServices().SimulationIdsInViewer(m_nViewId);
    const size_t nSims = size_t(qSimulations.size());
    // RenderFrame's conditions for its kept frame.
    std::vector<int> qSwitches;
    std::vector<bool> qHasInstances;
    KeptFrameSwitches(qSimulations, qSwitches, qHasInstances);
    const bool bOutlineMode = CPreferences::Instance().m_bHighlightSelectOutline;
    bool bKept = k.m_bValid && k.m_bByStamp && k.m_qSimulations == qSimulations && k.m_qLists.size() == nSims
        && k.m_nTouches == IDrawable::StateTouches() && k.m_qSwitches == qSwitches
        && k.m_qHasInstances == qHasInstances && k.m_qTypeOrder == m_qDisplayTypeOrder
        && k.m_bDisplayLists == UseDisplayLists() && k.m_bOutlineMode == bOutlineMode
        && k.m_bLegacy == (LegacyGl() != nullptr) && k.m_qPasses[0].size() == nSims && k.m_qPasses[1].size() == nSims
        && ListsStillRegistered(k.m_qLists, qSimulations);
    if (!bKept)
        return false;
    const quint64 nEpoch = HighlightEpoch();
    if (k.m_nHighlightEpoch != nEpoch && !UpdateKeptHighlights(k, nEpoch)) {
        // The frame sorts them all, and keeps them once shown.
        k.m_bValid = false;
        return false;
    }
    f.m_pPlan.reset(new SBatchPlanRounds);
    SBatchPlanRounds& r = *f.m_pPlan;
    r.m_bForFrame = true;
    r.m_bLeaveStale = false;
    r.m_qSimulations = qSimulations;
    r.m_qLists = k.m_qLists;
    r.m_nUnregistered = CDrawableManager::Instance()->GetUnregisterCount(m_nViewId);
    r.m_qTypeOrder = m_qDisplayTypeOrder;
    r.m_bOutlineMode = bOutlineMode;
    r.m_qHasInstances = qHasInstances;
    // Lent to the frame (a copy beside the kept ones held 700,000
    // drawables' groups twice at the peak of a 100,000-zone view): the
    // frame keeps them again once shown (KeepRoundsFrame); meanwhile no
    // frame takes the kept one, and one that does not end sorts its own.
    // (Its walk that found nothing to build still holds.)
    r.m_qGroups = std::move(k.m_qGroups[0]);
    r.m_qLineGroups = std::move(k.m_qGroups[1]);
    r.m_qPasses[0] = std::move(k.m_qPasses[0]);
    r.m_qPasses[1] = std::move(k.m_qPasses[1]);
    k.m_bValid = false;
    k.ForgetSkips();
    r.m_bByStamp = true;
    r.m_nSim = nSims;
    return true;
}

void COpenGLDrawer::DrawHighlightOutline()
{
    if (!CPreferences::Instance().m_bHighlightSelectOutline)
        return;
    MakeCurrentOnce();
    CSurfaceShaderProgram* pSurface = CShaderManager::Instance()->GetProgram(2);
    auto* pSilhouette = dynamic_cast<CSilhouetteShaderProgram*>(
        static_cast<CShaderProgram*>(CShaderManager::Instance()->GetProgram(3)));
    if (!pSurface || !pSilhouette)
        return;
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    if (w <= 0 || h <= 0)
        return;
    // The widget's frame buffer, read before a new mask target is made:
    // making one leaves it bound.
    GLint nSaved = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nSaved);
    if (m_pMaskTarget && m_pMaskTarget->size() != QSize(w, h)) {
        delete m_pMaskTarget;
        m_pMaskTarget = nullptr;
    }
    if (!m_pMaskTarget)
        m_pMaskTarget = new QOpenGLFramebufferObject(w, h, QOpenGLFramebufferObject::NoAttachment);
    if (!m_pMaskTarget->bind())
        return;
    glViewport(0, 0, w, h);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    bool bDrawn = false;
    if (pSurface->bind()) {
        pSurface->SetProjectionMatrix(SentProjection());
        pSurface->SetOutlineSelectMode(0.0f);
        pSurface->SetMaskMode(1.0f);
        BindPassTextures();
        for (int nSweep = 0; nSweep < 2; ++nSweep) {
            pSurface->SetMaskColor(nSweep == 0 ? QColor::fromRgbF(1, 0, 0, 1) : QColor::fromRgbF(0, 1, 0, 1));
            for (qint64 nSimulationId : ViewerServices().SimulationIdsInViewer(m_nViewId)) {
                QVector<IDrawable*> qCollected;
                for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(m_nViewId, nSimulationId)) {
                    if (p->GetRenderPass() != 2 || !p->IsVisible())
                        continue;
                    const bool bPreview = p->IsPreviewHighlighted(true);
                    if (nSweep == 0 ? (p->IsSelectionHighlighted(true) && !bPreview) : bPreview)
                        qCollected << p;
                }
                if (qCollected.isEmpty())
                    continue;
                for (const QMatrix4x4& t : ViewerServices().InstanceTransforms(m_nViewId, nSimulationId)) {
                    const QMatrix4x4 mv = SentModelView(m_qViewMatrix, t);
                    pSurface->SetViewMatrix(mv);
                    pSurface->SetNormalMatrix(mv.normalMatrix(), true);
                    for (IDrawable* p : qCollected) {
                        p->Draw(false);
                        bDrawn = true;
                    }
                }
            }
        }
        pSurface->SetMaskMode(0.0f);
        pSurface->release();
    }
    m_pMaskTarget->release();
    glBindFramebuffer(GL_FRAMEBUFFER, nSaved ? GLuint(nSaved) : context()->defaultFramebufferObject());
    glViewport(0, 0, w, h);
    if (!bDrawn)
        return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    if (!pSilhouette->bind())
        return;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_pMaskTarget->texture());
    const CPreferences& qPrefs = CPreferences::Instance();
    auto Set = [&](qint64 nLocation, auto value) {
        if (nLocation != -1)
            pSilhouette->setUniformValue(int(nLocation), value);
    };
    Set(pSilhouette->GetMaskTextureLocation(), 0);
    Set(pSilhouette->GetTexelSizeLocation(), QVector2D(1.0f / float(w), 1.0f / float(h)));
    Set(pSilhouette->GetThicknessLocation(), float(3.0 * GetRenderScale()));
    Set(pSilhouette->GetHighlightColorLocation(), qPrefs.m_qHighlightColor);
    Set(pSilhouette->GetSelectColorLocation(), qPrefs.m_qSelectColor);
    static const GLfloat positions[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    static const GLfloat texCoords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, positions);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, texCoords);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glDisableVertexAttribArray(1);
    glBindTexture(GL_TEXTURE_2D, 0);
    pSilhouette->release();
}

int COpenGLDrawer::GetTimerInterval() const
{
    return m_pRedrawTimer->interval();
}

bool COpenGLDrawer::IsKeepingRoundsGroups() const
{
    return m_pPlanRounds && m_pPlanRounds->m_bKeep;
}

size_t COpenGLDrawer::GetBatchCount() const
{
    return m_pBatches ? m_pBatches->Count() : 0;
}

size_t COpenGLDrawer::GetHighlightBatchCount() const
{
    return m_pBatches ? m_pBatches->HighlightCount() : 0;
}

QSize COpenGLDrawer::GetMaskTargetSize() const
{
    return m_pMaskTarget ? m_pMaskTarget->size() : QSize();
}

void COpenGLDrawer::HoldPictures(bool bHold, qint64 nViewId)
{
    SHeldPictures& s = HeldPictures();
    if (bHold) {
        ++s.m_nHolds;
        s.m_qViews << nViewId;
        return;
    }
    if (s.m_nHolds == 0)
        return;
    --s.m_nHolds;
    s.m_qViews.removeOne(nViewId);
    if (s.m_nHolds > 0)
        return;
    s.m_qViews.clear();
    const QVector<QPointer<COpenGLDrawer>> qDrawers = std::move(s.m_qDrawers);
    s.m_qDrawers.clear();
    for (const QPointer<COpenGLDrawer>& p : qDrawers)
        if (p)
            p->Redraw(false);
}

bool COpenGLDrawer::KeepHeld()
{
    SHeldPictures& s = HeldPictures();
    if (s.m_nHolds == 0)
        return false;
    if (!s.m_qDrawers.contains(this))
        s.m_qDrawers << this;
    return true;
}

QImage COpenGLDrawer::RenderImage(int nBackground, bool bAxes, bool bAnnotations, bool bScaling, double dScale,
                                  const QSize& qSize)
{
    SettleFit();
    makeCurrent();
    m_qOffscreenBrush = BackgroundBrush();
    if (nBackground == 1)
        m_qOffscreenBrush = QBrush(ViewBackgroundColor(3));
    else if (nBackground == 2)
        m_qOffscreenBrush = QBrush(QColor(0, 0, 0, 0));
    m_bOffscreenAxes = bAxes;
    m_bOffscreenAnnotations = bAnnotations;
    m_bOffscreenScaling = bScaling;
    const int nRatio = int(devicePixelRatio());
    const QSize qOldSize = size();
    const QSize qLogical = qSize.isValid() && !qSize.isEmpty()
                             ? qSize
                             : QSize(int(RoundAway(width() * dScale)), int(RoundAway(height() * dScale)));
    const QSize qPixels = qLogical * nRatio;
    const SCameraState qCamera = GetCameraOperator();
    const qint64 nOldWidth = m_nViewWidth, nOldHeight = m_nViewHeight;
    SetRenderScale(dScale);
    const float fPointSize = float(CPreferences::Instance().m_nPointSize);
    if (QOpenGLFunctions_2_1* pLegacy = LegacyGl())
        pLegacy->glPointSize(fPointSize * float(dScale));
    m_bOffscreen = true;
    resize(qLogical);
    // A held picture at the view's own size is what the view shows until
    // the holds end: setting the camera asks for no frame.
    m_bQuietCamera = qLogical == qOldSize && KeepHeld();
    SetCameraState(qCamera, -1);
    m_nViewWidth = qLogical.width();
    m_nViewHeight = qLogical.height();

    QImage qImage(qPixels, QImage::Format_ARGB32_Premultiplied);
    qImage.setDevicePixelRatio(nRatio);
    QColor qFill = ViewBackgroundColor(0);
    if (nBackground == 1)
        qFill = ViewBackgroundColor(3);
    else if (nBackground == 2)
        qFill = QColor(0, 0, 0, 0);
    qImage.fill(qFill);
    {
        const QImage qFrame = grabFramebuffer();
        QPainter qPainter(&qImage);
        qPainter.setCompositionMode(QPainter::CompositionMode_Source);
        qPainter.drawImage(QRect(QPoint(0, 0), qLogical), qFrame);
    }

    m_bOffscreen = false;
    m_nViewWidth = nOldWidth;
    m_nViewHeight = nOldHeight;
    SetRenderScale(1.0);
    resize(qOldSize);
    SetCameraState(qCamera, -1);
    m_bQuietCamera = false;
    makeCurrent();
    if (QOpenGLFunctions_2_1* pLegacy = LegacyGl())
        pLegacy->glPointSize(fPointSize);
    glViewport(0, 0, GLsizei(RoundAway(width() * devicePixelRatioF())), GLsizei(RoundAway(height() * devicePixelRatioF())));
    qImage.setDevicePixelRatio(1.0);
    return qImage;
}

QRectF COpenGLDrawer::PixelRectToView(const QRect& qRect) const
{
    SettleFit();
    const double W = double(m_nViewWidth), H = double(m_nViewHeight);
    const double x1 = qRect.left(), y1 = qRect.top(), x2 = qRect.right(), y2 = qRect.bottom();
    const double dLeft = m_dLeft + x1 * (m_dRight - m_dLeft) / W;
    const double dRight = m_dLeft + (x2 + 1) * (m_dRight - m_dLeft) / W;
    const double dTop = m_dTop - y1 * (m_dTop - m_dBottom) / H;
    const double dBottom = m_dTop - (y2 + 1) * (m_dTop - m_dBottom) / H;
    return QRectF(QPointF(dLeft, dTop), QPointF(dRight, dBottom));
}

// Camera -----------------------------------------------------------------

QMatrix4x4 COpenGLDrawer::SentProjection() const
{
    if (!DrawsFromOrigin())
        return m_qProjectionMatrix;
    // P * T(centre): the rectangle about the view's centre.
    const double w = (m_dRight - m_dLeft) / 2.0, h = (m_dTop - m_dBottom) / 2.0;
    QMatrix4x4 q;
    q.ortho(float(-w), float(w), float(-h), float(h), float(m_dNear), float(m_dFar));
    return q;
}

QMatrix4x4 COpenGLDrawer::SentModelView(const QMatrix4x4& qView, const QMatrix4x4& t) const
{
    if (!DrawsFromOrigin())
        return qView * t;
    // T(-centre) * view * t * T(origin) in double: the translation is then
    // where the origin lies from the view's centre, small for a scene near
    // its origin, and only it is rounded to float.
    const DVector3D dCentre((m_dLeft + m_dRight) / 2.0, (m_dBottom + m_dTop) / 2.0, 0.0);
    return TranslatedInDouble(-dCentre, InDouble(qView) * InDouble(t), m_dOrigin);
}

DVector3D COpenGLDrawer::OriginForBox(const DVector3D& dMin, const DVector3D& dMax) const
{
    if (!(dMin.x <= dMax.x && dMin.y <= dMax.y && dMin.z <= dMax.z) || !std::isfinite(dMin.x)
        || !std::isfinite(dMin.y) || !std::isfinite(dMin.z) || !std::isfinite(dMax.x) || !std::isfinite(dMax.y)
        || !std::isfinite(dMax.z))
        return m_dOrigin;
    // The box's centre in model coordinates (the view matrix undone).
    double w[3];
    if (!ViewToModel(m_qViewMatrix, (dMin + dMax) * 0.5, w))
        return m_dOrigin;
    const double dSize = std::max({dMax.x - dMin.x, dMax.y - dMin.y, dMax.z - dMin.z, 1e-300});
    const double dFar = std::max({std::abs(w[0]), std::abs(w[1]), std::abs(w[2])});
    // Near (0, 0, 0) for its size, floats are exact enough (a point's
    // rounding under a thousandth of the scene): the origin stays zero.
    if (dFar <= FarFromOriginSizes * dSize)
        return DVector3D(0.0, 0.0, 0.0);
    const double o[3] = {m_dOrigin.x, m_dOrigin.y, m_dOrigin.z};
    if (DrawsFromOrigin()
        && std::max({std::abs(w[0] - o[0]), std::abs(w[1] - o[1]), std::abs(w[2] - o[2])}) <= 16.0 * dSize)
        return m_dOrigin;
    // The centre rounded to a power of two at least the scene's size.
    const double dStep = std::exp2(std::ceil(std::log2(dSize)));
    return DVector3D(std::round(w[0] / dStep) * dStep, std::round(w[1] / dStep) * dStep,
                     std::round(w[2] / dStep) * dStep);
}

void COpenGLDrawer::SetOrigin(const DVector3D& dOrigin)
{
    if (dOrigin == m_dOrigin)
        return;
    // (The lists go with the context current; one made current here is
    // let go of again.)
    const bool bCurrent = context() && isValid() && QOpenGLContext::currentContext() != context();
    if (bCurrent)
        makeCurrent();
    m_dOrigin = dOrigin;
    if (context())
        SetDrawingOrigin(context(), m_dOrigin);
    // What was compiled or uploaded relative to the old origin is built
    // again, as after a change of geometry.
    if (m_pBatches)
        m_pBatches->Clear();
    m_pPlanRounds.reset();
    for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(m_nViewId, -1)) {
        p->DeleteDisplayLists();
        p->InvalidateGeometry();
    }
    m_bBuildsLeft = true;
    if (bCurrent)
        doneCurrent();
    update();
}

void COpenGLDrawer::RebuildProjection()
{
    m_qProjectionMatrix.setToIdentity();
    m_qProjectionMatrix.ortho(float(m_dLeft), float(m_dRight), float(m_dBottom), float(m_dTop), float(m_dNear),
                              float(m_dFar));
}

void COpenGLDrawer::CameraChanged()
{
    if (m_nRedrawKind != 2)
        m_nRedrawKind = 1;
    if (!m_bQuietCamera)
        update();
}

SCameraState COpenGLDrawer::GetCameraOperator() const
{
    SettleFit();
    SCameraState s;
    s.m_qProjectionMatrix = m_qProjectionMatrix;
    s.m_qViewMatrix = m_qViewMatrix;
    s.m_dCenterX = (m_dLeft + m_dRight) / 2.0;
    s.m_dCenterY = (m_dTop + m_dBottom) / 2.0;
    s.m_dWidth = m_dRight - m_dLeft;
    s.m_dHeight = m_dTop - m_dBottom;
    s.m_qRect = QRect(0, 0, width(), height());
    return s;
}

void COpenGLDrawer::SetCameraOperator(const SCameraState& qState, qint64 nFitKind)
{
    // A camera set from outside shows the view as it is built so far.
    DrawBuiltSoFar();
    SetCameraState(qState, nFitKind);
}

void COpenGLDrawer::SetCameraState(const SCameraState& qState, qint64 nFitKind)
{
    // The camera set replaces a fit being built.
    m_bFitPending = false;
    m_pFitWatch.reset();
    m_qFitCounted.Clear();
    if (width() == 0 || height() == 0) {
        m_PendingCamera = qState;
        m_nPendingFitKind = nFitKind;
        m_bPendingCamera = true;
        return;
    }
    const double a = double(width()) / double(height());
    double dWidth, dHeight;
    if (nFitKind == 1) {
        dWidth = qState.m_dWidth;
        dHeight = dWidth / a;
    } else {
        dHeight = qState.m_dHeight;
        dWidth = a * dHeight;
        const double dSaved = double(qState.m_qRect.width()) / double(qState.m_qRect.height());
        if (nFitKind != 2 && a > dSaved) {
            dWidth = qState.m_dWidth;
            dHeight = dWidth / a;
        }
    }
    m_dLeft = qState.m_dCenterX - dWidth / 2.0;
    m_dRight = qState.m_dCenterX + dWidth / 2.0;
    m_dBottom = qState.m_dCenterY - dHeight / 2.0;
    m_dTop = qState.m_dCenterY + dHeight / 2.0;
    RebuildProjection();
    SetViewMatrix(qState.m_qViewMatrix);
}

void COpenGLDrawer::ZoomStep(qint64 nStep, double dX, double dY)
{
    const double u = double(CPreferences::Instance().m_nZoomSensitivity) * 0.001 * double(nStep);
    const double W = m_dRight - m_dLeft, H = m_dTop - m_dBottom;
    const double fx = dX == 999999.0 ? 0.5 : (dX - m_dLeft) / W;
    const double fy = dY == 999999.0 ? 0.5 : (dY - m_dBottom) / H;
    m_dLeft += 2.0 * fx * u * W;
    m_dRight -= 2.0 * (1.0 - fx) * u * W;
    m_dBottom += 2.0 * fy * u * H;
    m_dTop -= 2.0 * (1.0 - fy) * u * H;
    RebuildProjection();
    CameraChanged();
}

void COpenGLDrawer::Pan(double dX, double dY)
{
    m_dLeft -= dX;
    m_dRight -= dX;
    m_dTop += dY;
    m_dBottom += dY;
    RebuildProjection();
    CameraChanged();
}

void COpenGLDrawer::RotateAbout(const DVector3D& dPoint, const DVector3D& dAxis, const double& dAngle)
{
    QMatrix4x4 q = m_qViewMatrix;
    q.translate(ToQ(dPoint));
    q.rotate(float(dAngle), ToQ(dAxis));
    q.translate(-ToQ(dPoint));
    if (DrawsFromOrigin()) {
        // Far from (0, 0, 0) the matrix's translation in float would move
        // the scene by the float's step at the point: formed in double
        // (V * T(p) * R * T(-p) = [V R, V p + t - V R p]), its x and y move
        // the view's rectangle and only its depth stays in the matrix.
        const double p[3] = {dPoint.x, dPoint.y, dPoint.z};
        double t[3];
        for (int r = 0; r < 3; ++r) {
            t[r] = double(m_qViewMatrix(r, 3));
            for (int c = 0; c < 3; ++c)
                t[r] += (double(m_qViewMatrix(r, c)) - double(q(r, c))) * p[c];
        }
        const double dx = t[0] - double(m_qViewMatrix(0, 3)), dy = t[1] - double(m_qViewMatrix(1, 3));
        q(0, 3) = m_qViewMatrix(0, 3);
        q(1, 3) = m_qViewMatrix(1, 3);
        q(2, 3) = float(t[2]);
        m_dLeft -= dx;
        m_dRight -= dx;
        m_dBottom -= dy;
        m_dTop -= dy;
        RebuildProjection();
    }
    m_qViewMatrix = q;
    m_qNormalMatrix = m_qViewMatrix.normalMatrix();
    CameraChanged();
}

void COpenGLDrawer::RotateAboutViewAxis(const double& dAngle, const DVector3D& dPoint, int nRow)
{
    RotateAbout(dPoint, Row(m_qViewMatrix, nRow), dAngle);
}

void COpenGLDrawer::RotateAroundScreen(int nRow, double dAngle)
{
    RotateAbout(m_dRotationPoint, Row(m_qViewMatrix, nRow), dAngle);
}

void COpenGLDrawer::SetViewMatrix(const QMatrix4x4& qMatrix)
{
    m_qViewMatrix = qMatrix;
    m_qNormalMatrix = m_qViewMatrix.normalMatrix();
    CameraChanged();
}

void COpenGLDrawer::TurnViewMatrix(const QMatrix4x4& qMatrix)
{
    // The new matrix turns the scene about the origin; the view rectangle
    // follows the point under its centre, at the depth of the scene's
    // middle, so that data away from the origin stays in view.
    DVector3D dMin, dMax;
    GetSceneBounds(dMin, dMax, false);
    const double dDepth = dMin.z <= dMax.z ? (dMin.z + dMax.z) / 2.0 : 0.0;
    const double cx = (m_dLeft + m_dRight) / 2.0, cy = (m_dTop + m_dBottom) / 2.0;
    double w[3];
    if (DrawsFromOrigin() && ViewToModel(m_qViewMatrix, DVector3D(cx, cy, dDepth), w)) {
        // In double far from (0, 0, 0), where the float inverse and map
        // would move the scene by the float's step; the point keeps its
        // depth too (the matrix's depth translation set), so that the
        // scene, turned far from the origin, stays between the near and far
        // planes.
        double c[3];
        for (int r = 0; r < 3; ++r)
            c[r] = double(qMatrix(r, 0)) * w[0] + double(qMatrix(r, 1)) * w[1] + double(qMatrix(r, 2)) * w[2]
                + double(qMatrix(r, 3));
        const double dx = c[0] - cx, dy = c[1] - cy;
        m_dLeft += dx;
        m_dRight += dx;
        m_dBottom += dy;
        m_dTop += dy;
        RebuildProjection();
        QMatrix4x4 q = qMatrix;
        q(2, 3) = float(double(qMatrix(2, 3)) + dDepth - c[2]);
        SetViewMatrix(q);
        return;
    }
    bool bInvertible = false;
    const QMatrix4x4 qInverse = m_qViewMatrix.inverted(&bInvertible);
    if (bInvertible) {
        const QVector3D qWorld = qInverse.map(QVector3D(float(cx), float(cy), float(dDepth)));
        const QVector3D qCentre = qMatrix.map(qWorld);
        const double dx = double(qCentre.x()) - cx, dy = double(qCentre.y()) - cy;
        m_dLeft += dx;
        m_dRight += dx;
        m_dBottom += dy;
        m_dTop += dy;
        RebuildProjection();
    }
    SetViewMatrix(qMatrix);
}

void COpenGLDrawer::FitBox(const DVector3D& dMin, const DVector3D& dMax)
{
    if (dMin.x == DBL_MAX && dMin.y == DBL_MAX && dMin.z == DBL_MAX)
        return;
    const double W = m_dRight - m_dLeft, H = m_dTop - m_dBottom;
    const double cx = (dMin.x + dMax.x) / 2.0, cy = (dMin.y + dMax.y) / 2.0;
    const double fx = (dMax.x - dMin.x) / W, fy = (dMax.y - dMin.y) / H;
    if (!(W > 0.0 && H > 0.0) || !(fx >= 0.0 && fy >= 0.0))
        return;
    // A face seen edge-on has no extent across the view: the other side
    // sets the scale. A point keeps the scale and is centred.
    const double f = std::max(fx, fy) > 0.0 ? std::max(fx, fy) : 1.0;
    const double dHalfWidth = W * 0.5 * f, dHalfHeight = H * 0.5 * f;
    m_dLeft = cx - dHalfWidth;
    m_dRight = cx + dHalfWidth;
    m_dBottom = cy - dHalfHeight;
    m_dTop = cy + dHalfHeight;
    RebuildProjection();
    CameraChanged();
}

void COpenGLDrawer::ZoomToRect(const QRect& qRect)
{
    emit SignalMode(m_eMouseMode);
    UpdateCursor();
    if (std::abs(qRect.width()) < 4 || std::abs(qRect.height()) < 4)
        return;
    // A box drawn leftwards or upwards covers the same pixels as the one
    // drawn the other way: turn it round before it becomes view coordinates.
    const QRectF v = PixelRectToView(qRect.normalized()).normalized();
    const double a = double(m_nViewWidth) / double(m_nViewHeight);
    double dHalfWidth, dHalfHeight;
    if (v.width() / v.height() > a) {
        dHalfWidth = v.width() / 2.0;
        dHalfHeight = v.width() / a / 2.0;
    } else {
        dHalfWidth = a * v.height() / 2.0;
        dHalfHeight = v.height() / 2.0;
    }
    const QPointF c = v.center();
    m_dLeft = c.x() - dHalfWidth;
    m_dRight = c.x() + dHalfWidth;
    m_dBottom = c.y() - dHalfHeight;
    m_dTop = c.y() + dHalfHeight;
    RebuildProjection();
    update();
}

void COpenGLDrawer::SetRotationPoint(const DVector3D& dPoint)
{
    m_dRotationPoint = dPoint;
    m_LastOperator.m_dPoint = dPoint;
    m_nMarkerTime = Now();
    update();
}

void COpenGLDrawer::resizeGL(int w, int h)
{
    if (w == 0 || h == 0)
        return;
    m_bRoundsShownLost = true;
    m_pShown.reset();
    // The fit is made at the size it was asked at, and then follows the
    // resize as a fitted camera does.
    SettleFit();
    if (QOpenGLContext::currentContext() && QOpenGLContext::currentContext() == context())
        glViewport(0, 0, GLsizei(RoundAway(w * devicePixelRatioF())), GLsizei(RoundAway(h * devicePixelRatioF())));
    if (m_bPendingCamera) {
        m_nViewWidth = w;
        m_nViewHeight = h;
        SetCameraState(m_PendingCamera, m_nPendingFitKind);
        m_bPendingCamera = false;
        return;
    }
    double sx, sy;
    if (m_nViewHeight == -1) {
        const double dMax = double(std::max(w, h));
        sx = w / dMax;
        sy = h / dMax;
    } else {
        sx = double(w) / double(m_nViewWidth);
        sy = double(h) / double(m_nViewHeight);
    }
    m_nViewWidth = w;
    m_nViewHeight = h;
    const double cx = (m_dLeft + m_dRight) / 2.0, cy = (m_dTop + m_dBottom) / 2.0;
    const double dHalfWidth = (m_dRight - m_dLeft) * sx / 2.0, dHalfHeight = (m_dTop - m_dBottom) * sy / 2.0;
    m_dLeft = cx - dHalfWidth;
    m_dRight = cx + dHalfWidth;
    m_dBottom = cy - dHalfHeight;
    m_dTop = cy + dHalfHeight;
    RebuildProjection();
    update();
}

void COpenGLDrawer::SlotCameraChange(CameraOperator_e eKind, SCameraOperator qOperator)
{
    if (eKind != CameraFitAll) {
        SettleFit();
        DrawBuiltSoFar();
    }
    const double dSensitivity = CPreferences::Instance().m_dMouseSensitivity;
    const double dPanX = qOperator.m_dX * dSensitivity * (m_dRight - m_dLeft) * 0.1;
    const double dPanY = qOperator.m_dY * dSensitivity * (m_dTop - m_dBottom) * 0.1;
    const QVector3D qAxis = ToQ(Row(m_qViewMatrix, 1)) * float(qOperator.m_dX)
        + ToQ(Row(m_qViewMatrix, 0)) * float(qOperator.m_dY);
    switch (eKind) {
    case CameraSetViewMatrix:
        TurnViewMatrix(qOperator.m_qViewMatrix);
        break;
    case CameraPan:
        Pan(dPanX, dPanY);
        break;
    case CameraRotateAboutAxis:
        RotateAbout(qOperator.m_dPoint, DVector3D(qAxis.x(), qAxis.y(), qAxis.z()), qOperator.m_dAngle);
        break;
    case CameraRotateAboutViewAxis:
        RotateAboutViewAxis(qOperator.m_dAngle, qOperator.m_dPoint, qOperator.m_nAxis);
        break;
    case CameraZoom:
        ZoomStep(qint64(std::trunc(qOperator.m_dZoomStep)), qOperator.m_dZoomX, qOperator.m_dZoomY);
        break;
    case CameraFitAll:
        FitAllInRounds();
        break;
    case CameraFitSelection:
        FitSelection();
        break;
    case CameraZoomToRect:
        ZoomToRect(qOperator.m_qRect);
        break;
    case CameraRotateAroundScreen:
        RotateAroundScreen(qOperator.m_nAxis2, qOperator.m_dAngle2);
        break;
    }
}

void COpenGLDrawer::SlotMode(OglMouseMode_e eMode)
{
    m_eMouseMode = eMode;
    UpdateCursor();
}

void COpenGLDrawer::SlotTimerUpdate()
{
    if (m_bHover) {
        const QPoint qPos = mapFromGlobal(QCursor::pos());
        m_bHover = QRect(0, 0, width(), height()).contains(qPos);
        if (!m_bHover) {
            ViewerServices().ClearPreview(m_nViewId);
            ViewerServices().RedrawViewers(m_nViewId, false, false);
        }
    }
    const qint64 nSinceWheel = Now() - m_nLastWheelTime;
    if (m_nLastWheelTime > 0 && nSinceWheel >= 200 && nSinceWheel < 350)
        update();
    if (!m_bLeftButton && !m_bMiddleButton && !m_bRightButton && m_qHeldKeys.isEmpty()) {
        if (m_pRedrawTimer->interval() != 100)
            m_pRedrawTimer->setInterval(100);
        return;
    }
    m_pRedrawTimer->setInterval(10);
    if (m_eMouseMode == MouseModeZoomBox)
        return;
    const double dKeyboard = CPreferences::Instance().m_dKeyboardSensitivity;
    if (IsActionActive(3)) { // Panning
        Pan(m_dPanVelocity[0], m_dPanVelocity[1]);
        emit SignalCameraChange(CameraPan, m_LastOperator);
        return;
    }
    if (IsActionActive(20) || IsActionActive(21) || IsActionActive(22) || IsActionActive(23)) {
        const double dStepX = (m_dRight - m_dLeft) * 0.2 * dKeyboard * 0.1;
        const double dStepY = (m_dTop - m_dBottom) * 0.2 * dKeyboard * 0.1;
        const double x = IsActionActive(20) ? dStepX : (IsActionActive(21) ? -dStepX : 0.0);
        const double y = IsActionActive(22) ? dStepY : (IsActionActive(23) ? -dStepY : 0.0);
        Pan(x, y);
        SCameraOperator op;
        op.m_dX = x;
        op.m_dY = y;
        emit SignalCameraChange(CameraPan, op);
        return;
    }
    if (IsActionActive(4)) { // Rotate
        RotateAbout(m_dRotationPoint, m_dRotationAxis, m_dRotationSpeed);
        emit SignalCameraChange(CameraRotateAboutAxis, m_LastOperator);
        return;
    }
    if (IsActionActive(24) || IsActionActive(25) || IsActionActive(26) || IsActionActive(27)) {
        const double a = IsActionActive(24) ? 0.2 : (IsActionActive(25) ? -0.2 : 0.0);
        const double b = IsActionActive(26) ? 0.2 : (IsActionActive(27) ? -0.2 : 0.0);
        // Columns of the view matrix, not the rows that the drag rotation uses.
        const DVector3D dAxis(a * m_qViewMatrix(0, 1) + b * m_qViewMatrix(0, 0),
                              a * m_qViewMatrix(1, 1) + b * m_qViewMatrix(1, 0),
                              a * m_qViewMatrix(2, 1) + b * m_qViewMatrix(2, 0));
        const double dAngle = (a * a + b * b) * dKeyboard * 100.0;
        RotateAbout(m_dRotationPoint, dAxis, dAngle);
        SCameraOperator op;
        op.m_dX = a;
        op.m_dY = b;
        op.m_dAngle = dAngle;
        op.m_dPoint = DVector3D(0, 0, 0);
        emit SignalCameraChange(CameraRotateAboutAxis, op);
    }
    if (IsActionActive(16)) { // Rotate Around Screen
        RotateAroundScreen(2, m_dScreenRotationSpeed);
        emit SignalCameraChange(CameraRotateAroundScreen, m_LastOperator);
        return;
    }
    if (IsActionActive(1)) { // Zoom In
        ZoomStep(1, 999999.0, 999999.0);
        m_LastOperator.m_dZoomStep = 1.0;
        emit SignalCameraChange(CameraZoom, m_LastOperator);
    }
    if (IsActionActive(2)) { // Zoom Out
        ZoomStep(-1, 999999.0, 999999.0);
        m_LastOperator.m_dZoomStep = -1.0;
        emit SignalCameraChange(CameraZoom, m_LastOperator);
    }
}

void COpenGLDrawer::SlotSelectableDeleted(ISelectable* pSelectable)
{
    m_bFitSceneChanged = true;
    m_bSimulationsChanged = true;
    if (!m_bRepaintAskedOnDeletion || !isVisible()) {
        m_bRepaintAskedOnDeletion = isVisible();
        update();
    }
    const int i = m_qHoverCandidates.indexOf(pSelectable);
    if (i < 0)
        return;
    m_qHoverCandidates.remove(i);
    if (i == m_nHoverIndex)
        --m_nHoverIndex;
}

void COpenGLDrawer::SlotSelectableCreated(ISelectable* pSelectable)
{
    m_bFitSceneChanged = true;
    m_bSimulationsChanged = true;
    // New drawables have no geometry yet: the next frame builds it, even
    // when a camera change asks for that frame.
    if (pSelectable && pSelectable->GetViewId() == m_nViewId)
        m_nRedrawKind = 2;
    update();
}
