// A view's frame for the screen drawn over several event rounds into the
// view's own image (COpenGLDrawer::PaintInRounds and what it calls).
#include "render/viewer/opengldrawerrounds.h"

#include "core/preferences.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/linedrawable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/drawbatches.h"
#include "render/viewer/shadermanager.h"
#include "render/viewer/viewerservices.h"

#include <QElapsedTimer>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLPaintDevice>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <cstring>

#ifndef GL_LINE_STIPPLE
#define GL_LINE_STIPPLE 0x0B24
#endif

namespace {

// A frame of a view of fewer drawables is drawn at once: a view of a few
// thousand zones draws within a tenth of a second.
int g_nRoundsFrom = COpenGLDrawer::RoundsFromDrawables;
// The time a round takes, and the drawables of a group a round draws
// between two looks at the clock (at least; a chunk ends between id blocks).
int g_nRoundMs = COpenGLDrawer::RoundMilliseconds;
int g_nRoundChunk = COpenGLDrawer::RoundChunkDrawables;
// The time a frame spends on builds in all (as a frame at once does) before
// it leaves the rest to the rounds between frames.
constexpr qint64 BuildSliceNs = 50 * 1000000LL;
// The rounds' timer (its last rounds look whether the driver is done with
// the frame, each look waiting for nothing: with no interval they would
// spin the thread beside the driver's).
constexpr int RoundsTimerMs = 1;
// The times a frame starts again before the next paint draws it at once (as
// the fit after an import does).
constexpr int RoundsRestarts = 2;
// Set when the driver could not make or copy a view's image: frames are
// then drawn at once, as before.
bool g_bRoundsFailed = false;

// Whether the context tells when the draws sent to it are carried out.
bool HasDrawnFence(QOpenGLContext* pContext)
{
    return pContext && !pContext->isOpenGLES()
        && (pContext->format().version() >= qMakePair(3, 2) || pContext->hasExtension("GL_ARB_sync"));
}

// Lets go of a frame's fence (its context current).
void ForgetDrawnFence(QOpenGLContext* pContext, GLsync& pFence)
{
    if (pFence && pContext && QOpenGLContext::currentContext() == pContext)
        pContext->extraFunctions()->glDeleteSync(pFence);
    pFence = nullptr;
}

// The samples of the frame buffer the widget draws into (its context
// current), which the widget's format does not tell: it keeps the samples
// asked for to that frame buffer and reports none.
int ScreenSamples(QOpenGLContext* pContext, GLuint nScreen)
{
    QOpenGLExtraFunctions* f = pContext->extraFunctions();
    GLint nBound = 0;
    f->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &nBound);
    f->glBindFramebuffer(GL_FRAMEBUFFER, nScreen);
    GLint nSamples = 0;
    f->glGetIntegerv(GL_SAMPLES, &nSamples);
    f->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(nBound));
    return std::max(0, int(nSamples));
}

} // namespace

void COpenGLDrawer::SetRoundsFrames(int nFromDrawables, int nRoundMilliseconds, int nChunk)
{
    g_nRoundsFrom = nFromDrawables;
    g_nRoundMs = nRoundMilliseconds;
    g_nRoundChunk = std::max(1, nChunk);
}

int COpenGLDrawer::SetRoundsFromDrawables(int nFromDrawables)
{
    const int nBefore = g_nRoundsFrom;
    g_nRoundsFrom = nFromDrawables;
    return nBefore;
}

bool COpenGLDrawer::SRoundsScene::Same(const SRoundsScene& o) const
{
    if (m_qSimulations != o.m_qSimulations || m_qLists.size() != o.m_qLists.size() || m_nTouches != o.m_nTouches
        || m_nHighlightEpoch != o.m_nHighlightEpoch
        || m_nUnregistered != o.m_nUnregistered || m_qTimes.size() != o.m_qTimes.size() || m_qSwitches != o.m_qSwitches
        || m_qTransforms != o.m_qTransforms || m_qTypeOrder != o.m_qTypeOrder || m_bOutlineMode != o.m_bOutlineMode
        || m_bDisplayLists != o.m_bDisplayLists || m_bLegacy != o.m_bLegacy || m_bMeasureLine != o.m_bMeasureLine
        || m_qProjection != o.m_qProjection || m_qView != o.m_qView || m_qPixels != o.m_qPixels
        || m_dScale != o.m_dScale || m_qBackground != o.m_qBackground)
        return false;
    for (size_t i = 0; i < m_qLists.size(); ++i)
        if (!m_qLists[i].isSharedWith(o.m_qLists[i]))
            return false;
    return m_qTimes.empty() || std::memcmp(m_qTimes.data(), o.m_qTimes.data(), m_qTimes.size() * sizeof(double)) == 0;
}

COpenGLDrawer::SRoundsScene COpenGLDrawer::CurrentRoundsScene() const
{
    SRoundsScene s;
    s.m_qSimulations = ViewerServices().SimulationIdsInViewer(m_nViewId);
    const SDrawableServices& sServices = DrawableServices();
    for (qint64 nSimulationId : qAsConst(s.m_qSimulations)) {
        s.m_qLists.push_back(CDrawableManager::Instance()->GetDrawables(m_nViewId, nSimulationId));
        s.m_qTimes.push_back(FrameTime(m_nViewId, nSimulationId));
        s.m_qSwitches.push_back((sServices.SelectHighlightEnabled(nSimulationId) + 1) * 4
                                + sServices.PreviewHighlightEnabled(nSimulationId) + 1);
        s.m_qTransforms << ViewerServices().InstanceTransforms(m_nViewId, nSimulationId);
    }
    s.m_nTouches = IDrawable::StateTouches();
    s.m_nHighlightEpoch = HighlightEpoch();
    s.m_nUnregistered = CDrawableManager::Instance()->GetUnregisterCount(m_nViewId);
    s.m_qTypeOrder = m_qDisplayTypeOrder;
    s.m_bOutlineMode = CPreferences::Instance().m_bHighlightSelectOutline;
    s.m_bDisplayLists = UseDisplayLists();
    s.m_bLegacy = LegacyGl() != nullptr;
    s.m_bMeasureLine = m_pMeasureLine->IsVisible();
    s.m_qProjection = m_qProjectionMatrix;
    s.m_qView = m_qViewMatrix;
    s.m_qPixels = QSize(int(std::round(width() * devicePixelRatioF())), int(std::round(height() * devicePixelRatioF())));
    s.m_dScale = GetRenderScale();
    s.m_qBackground = BackgroundBrush();
    return s;
}

bool COpenGLDrawer::PaintInRounds()
{
    // Only a frame for the screen of a view of very many drawables whose
    // camera is not being moved and that does not answer a click; the others draw at once (and end a frame
    // in rounds: what they draw is newer).
    // A paint from an event loop run inside a round (a build's) keeps what
    // the screen shows; the round goes on.
    if (m_pRoundsFrame) {
        if (!m_qFrameMutex.tryLock())
            return true;
        m_qFrameMutex.unlock();
    }
    const bool bWanted = m_bScreenFrame && !m_bOffscreen && !m_bFitPending && !m_bFrameAfterRounds && isValid() && updatesEnabled()
        && !g_bRoundsFailed && !IsInteracting() && !m_bLeftButton && !m_bMiddleButton && !m_bRightButton
        && m_qHeldKeys.isEmpty() && !m_bAnswerClick
        && CDrawableManager::Instance()->GetDrawables(m_nViewId, -1).size() >= g_nRoundsFrom;
    if (m_bScreenFrame)
        m_bAnswerClick = false;
    // The image is shown by a blit, which some drivers lack.
    if (bWanted && !QOpenGLFramebufferObject::hasOpenGLFramebufferBlit())
        g_bRoundsFailed = true;
    if (!bWanted || g_bRoundsFailed) {
        DropRoundsFrame();
        return false;
    }

    // A frame that kept starting again is drawn at once.
    if (m_pRoundsFrame && m_pRoundsFrame->m_bAtOnce) {
        DropRoundsFrame();
        return false;
    }
    if (m_bRoundsShownLost) {
        // Nothing to keep showing: the background until the image is done.
        m_bRoundsShownLost = false;
        m_pShown.reset();
        QPainter qPainter(this);
        qPainter.setPen(Qt::NoPen);
        qPainter.setCompositionMode(QPainter::CompositionMode_Source);
        qPainter.setBrush(BackgroundBrush());
        qPainter.drawRect(rect());
    }
    if (m_pRoundsFrame && m_pRoundsFrame->m_sScene.Same(CurrentRoundsScene())) {
        // Shown once complete; until then the screen keeps what it shows.
        if (m_pRoundsFrame->m_ePhase == SRoundsFrame::Done)
            ShowRoundsFrame();
        return true;
    }
    StartRoundsFrame();
    if (m_pRoundsFrame->m_bAtOnce) {
        DropRoundsFrame();
        return false;
    }
    return true;
}

void COpenGLDrawer::StartRoundsFrame()
{
    if (m_pRoundsFrame && m_pRoundsFrame->m_nRestarts >= RoundsRestarts) {
        m_pRoundsFrame->m_bAtOnce = true;
        return;
    }
    const int nRestarts = m_pRoundsFrame ? m_pRoundsFrame->m_nRestarts + 1 : 0;
    // The image of a frame started before is drawn over again.
    std::unique_ptr<QOpenGLFramebufferObject> pTarget;
    if (m_pRoundsFrame)
        pTarget = std::move(m_pRoundsFrame->m_pTarget);
    if (!pTarget)
        pTarget = std::move(m_pSpareRoundsTarget);
    if (m_pRoundsFrame)
        m_nRedrawKind = std::max(m_nRedrawKind, m_pRoundsFrame->m_nRedrawKind);
    if (m_pRoundsFrame)
        ForgetDrawnFence(context(), m_pRoundsFrame->m_pDrawn);
    m_pRoundsFrame.reset(new SRoundsFrame);
    SRoundsFrame& f = *m_pRoundsFrame;
    f.m_pTarget = std::move(pTarget);
    f.m_nRestarts = nRestarts;
    f.m_sScene = CurrentRoundsScene();
    // As a frame at once: a camera change alone builds nothing, unless the
    // last frame left builds; nor does a frame after a walk that found
    // nothing to build (the kept frame's, or the rounds' between frames),
    // nothing changed since. That walk counts as this frame's.
    const int nKind = m_nRedrawKind;
    f.m_nRedrawKind = nKind;
    m_nRedrawKind = 0;
    f.m_ePhase = SRoundsFrame::Collect;
    if (nKind != 1 || m_bBuildsLeft) {
        std::vector<double> qTimes;
        if (KeptFrameNoneStale(f.m_sScene.m_qSimulations, qTimes)) {
            f.m_bStaleWalked = true;
            f.m_nStaleWalkedTouches = IDrawable::StateTouches();
        } else {
            f.m_ePhase = SRoundsFrame::Stale;
        }
    }
    QueueRoundsFrameRound();
}

void COpenGLDrawer::QueueRoundsFrameRound()
{
    if (m_bRoundsQueued)
        return;
    m_bRoundsQueued = true;
    QTimer::singleShot(RoundsTimerMs, this, &COpenGLDrawer::RoundsFrameRound);
}

void COpenGLDrawer::DropRoundsFrame()
{
    if (!m_pRoundsFrame)
        return;
    // The next frame builds what this one was to build.
    m_nRedrawKind = std::max(m_nRedrawKind, m_pRoundsFrame->m_nRedrawKind);
    if ((m_pRoundsFrame->m_pTarget || m_pRoundsFrame->m_pDrawn) && isValid()) {
        MakeCurrentOnce();
        ForgetDrawnFence(context(), m_pRoundsFrame->m_pDrawn);
        m_pRoundsFrame.reset();
    } else {
        m_pRoundsFrame.reset();
    }
}

void COpenGLDrawer::RoundsFrameRound()
{
    m_bRoundsQueued = false;
    if (!m_pRoundsFrame || m_pRoundsFrame->m_ePhase == SRoundsFrame::Done || m_pRoundsFrame->m_bAtOnce)
        return;
    // A view that cannot draw now (hidden, its updates suspended, a fit
    // being made or the builds it left) starts again with its next paint.
    if (!isValid() || !isVisible() || !updatesEnabled() || m_bFitPending || m_bFrameAfterRounds) {
        DropRoundsFrame();
        return;
    }
    QMutexLocker qLock(&m_qFrameMutex);
    QElapsedTimer qRound;
    qRound.start();
    makeCurrent();
    {
        const CDrawable::CHighlightScope qHighlights(
            CSelectableManager::Instance()->GetViewSelectables(m_nViewId).size());
        const CFramePreferencesScope qPreferences;
        // What changed since the last round (anything the frame is drawn
        // from) starts the frame again.
        if (!m_pRoundsFrame->m_sScene.Same(CurrentRoundsScene()))
            StartRoundsFrame();
        SRoundsFrame& f = *m_pRoundsFrame;
        // A phase done goes on to the next one while the round lasts; the
        // round's first phase runs whatever the time.
        bool bFresh = true;
        bool bStop = f.m_bAtOnce;
        const auto fnMayGo = [&](SRoundsFrame::Phase_e e) {
            if (bStop || f.m_ePhase != e || !(bFresh || qRound.elapsed() < g_nRoundMs))
                return false;
            bFresh = false;
            return true;
        };
        if (fnMayGo(SRoundsFrame::Stale)) {
            if (RoundsStaleSlice(qRound, g_nRoundMs))
                f.m_ePhase = SRoundsFrame::Collect;
            else
                bStop = true;
        }
        if (fnMayGo(SRoundsFrame::Collect)) {
            const bool bKept = PlanFromKeptFrame(f);
            // (A sort begun: this frame's own.)
            if (!bKept && !f.m_pPlan)
                ++m_nGroupSorts;
            if (bKept || PlanBatchesBetweenFrames(qRound, g_nRoundMs, &f.m_pPlan, f.m_bDeferred)) {
                f.m_ePhase = SRoundsFrame::Draw;
                f.m_bCollected = true;
                f.m_nCollectTouches = IDrawable::StateTouches();
                f.m_nCollectEpoch = HighlightEpoch();
            } else {
                bStop = true;
            }
        }
        if (fnMayGo(SRoundsFrame::Draw) && RoundsDrawSlice(qRound, g_nRoundMs)) {
            f.m_ePhase = SRoundsFrame::Done;
            if (HasDrawnFence(context())) {
                QOpenGLExtraFunctions* pGl = context()->extraFunctions();
                f.m_pDrawn = pGl->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
                if (f.m_pDrawn) {
                    pGl->glFlush();
                    f.m_ePhase = SRoundsFrame::Drain;
                }
            }
        }
        // The rounds after the last draw look whether the driver is done
        // with them (a look that waits for nothing).
        if (f.m_ePhase == SRoundsFrame::Drain && !bStop && bFresh) {
            bFresh = false;
            const GLenum eWait = context()->extraFunctions()->glClientWaitSync(f.m_pDrawn, 0, 0);
            if (eWait != GL_TIMEOUT_EXPIRED) {
                ForgetDrawnFence(context(), f.m_pDrawn);
                f.m_ePhase = SRoundsFrame::Done;
            }
        }
        // What the round's own builds and sorting changed is no change; a
        // drawable let go of meanwhile (an event loop a build ran) starts
        // the frame again next round.
        const quint64 nUnregistered = f.m_sScene.m_nUnregistered;
        f.m_sScene = CurrentRoundsScene();
        f.m_sScene.m_nUnregistered = nUnregistered;
    }
    doneCurrent();
    if (m_pRoundsFrame->m_ePhase == SRoundsFrame::Done || m_pRoundsFrame->m_bAtOnce)
        update();
    else
        QueueRoundsFrameRound();
}

bool COpenGLDrawer::RoundsStaleSlice(const QElapsedTimer& qRound, int nMilliseconds)
{
    // UpdateStaleGeometry's walk a slice a round, with the build time of a
    // frame's slice in all: what it leaves is built between frames.
    SRoundsFrame& f = *m_pRoundsFrame;
    const qint64 nLeftNs = BuildSliceNs - f.m_nBuildNs;
    const CFrameBuildSlice qSlice(int(std::max<qint64>(1, nLeftNs / 1000000)));
    QElapsedTimer qBuild;
    bool bFirst = true;
    // A build may run an event loop that lets drawables go: the round then
    // ends, and the next one starts the frame again (no pointer of the
    // scene's lists is used after it).
    const auto fnBuild = [&](IDrawable* p) {
        qBuild.start();
        p->UpdateGeometry();
        f.m_nBuildNs += qBuild.nsecsElapsed();
        return CDrawableManager::Instance()->GetUnregisterCount(m_nViewId) == f.m_sScene.m_nUnregistered;
    };
    const std::vector<QVector<IDrawable*>>& qLists = f.m_sScene.m_qLists;
    if (f.m_nStaleSim == 0 && f.m_nStaleAt == 0)
        ++m_nStaleWalks;
    while (size_t(f.m_nStaleSim) < qLists.size()) {
        const QVector<IDrawable*>& qList = qLists[size_t(f.m_nStaleSim)];
        while (f.m_nStaleAt < qList.size()) {
            if (!bFirst && (f.m_nStaleAt & 255) == 0 && qRound.elapsed() >= nMilliseconds) {
                f.m_bDeferred = f.m_bDeferred || qSlice.Deferred();
                return false;
            }
            bFirst = false;
            IDrawable* p = qList[f.m_nStaleAt++];
            if (p->IsComputationPending()) {
                f.m_bStaleMet = true;
                if (!fnBuild(p))
                    return false;
            } else if (p->IsVisible() && p->NeedsUpdate()) {
                f.m_bStaleMet = true;
                if (f.m_nBuildNs < BuildSliceNs && FrameBuildAllowed()) {
                    if (!fnBuild(p))
                        return false;
                } else {
                    f.m_bDeferred = true;
                }
            }
        }
        ++f.m_nStaleSim;
        f.m_nStaleAt = 0;
    }
    f.m_bDeferred = f.m_bDeferred || qSlice.Deferred();
    f.m_bStaleWalked = true;
    f.m_nStaleWalkedTouches = IDrawable::StateTouches();
    return true;
}

bool COpenGLDrawer::RoundsDrawSlice(const QElapsedTimer& qRound, int nMilliseconds)
{
    SRoundsFrame& f = *m_pRoundsFrame;
    const SRoundsScene& sScene = f.m_sScene;
    const SBatchPlanRounds& sPlan = *f.m_pPlan;
    const int nTypes = m_qDisplayTypeOrder.size();
    const int nGroups = 2 * nTypes + 2;
    const int nSims = sScene.m_qSimulations.size();
    const bool bLegacy = LegacyGl() != nullptr;
    const double dScale = GetRenderScale();
    if (!f.m_bStarted) {
        // DrawPass's order: for each pass, the opaque then the translucent
        // groups of each display type, then the selected and the previewed
        // ones, each simulation in turn; the measuring line after the
        // surface pass.
        const int nSubPasses = sScene.m_bOutlineMode ? 1 : 3;
        for (int nPass = 0; nPass < 2; ++nPass) {
            const std::vector<std::vector<IDrawable*>>& qGroups = nPass == 0 ? sPlan.m_qGroups : sPlan.m_qLineGroups;
            for (int nSub = 0; nSub < nSubPasses; ++nSub)
                for (int nSweep = 0; nSweep < (nSub == 0 ? 2 : 1); ++nSweep)
                    for (int t = 0; t < (nSub == 0 ? nTypes : 1); ++t) {
                        const int nGroup = nSub == 0 ? nSweep * nTypes + t : 2 * nTypes + nSub - 1;
                        for (int nSim = 0; nSim < nSims; ++nSim)
                            if (!qGroups[size_t(nSim * nGroups + nGroup)].empty()
                                && !sScene.m_qTransforms[nSim].isEmpty())
                                f.m_qSteps.push_back(SRoundsFrame::SStep{nPass, nSub, nGroup, nSim});
                    }
            if (nPass == 0 && sScene.m_bMeasureLine)
                f.m_qSteps.push_back(SRoundsFrame::SStep{0, -1, -1, -1});
        }
        if (!m_pBatches)
            m_pBatches.reset(new CDrawBatches);
    }
    const int w = sScene.m_qPixels.width(), h = sScene.m_qPixels.height();
    if (!f.m_pTarget || f.m_pTarget->size() != sScene.m_qPixels) {
        // The image has the samples of the frame buffer it is copied into:
        // with fewer, the copy went through the driver's drawing, whose
        // routine a software driver made within the first copy (over a
        // tenth of a second).
        QOpenGLFramebufferObjectFormat qFormat;
        qFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        qFormat.setSamples(ScreenSamples(context(), defaultFramebufferObject()));
        f.m_pTarget.reset(new QOpenGLFramebufferObject(sScene.m_qPixels, qFormat));
        // The first copy to the screen would make the driver's copy routine
        // (a tenth of a second with a software driver): made ahead, in a
        // round of its own, while the frame draws.
        if (m_pRoundsCopyWarmed != context())
            QTimer::singleShot(0, this, &COpenGLDrawer::WarmRoundsCopy);
    }
    if (!f.m_pTarget->isValid() || !f.m_pTarget->bind()) {
        // No image to draw into: the view draws at once from now on.
        g_bRoundsFailed = true;
        f.m_pTarget.reset();
        return true;
    }
    QOpenGLPaintDevice qDevice(sScene.m_qPixels);
    qDevice.setDevicePixelRatio(devicePixelRatioF());
    QPainter qPainter(&qDevice);
    if (!f.m_bStarted) {
        // The background as paintGL paints it.
        qPainter.setPen(Qt::NoPen);
        qPainter.setCompositionMode(QPainter::CompositionMode_Source);
        qPainter.setBrush(sScene.m_qBackground);
        qPainter.drawRect(QRect(0, 0, width(), height()));
        qPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    qPainter.beginNativePainting();
    f.m_pTarget->bind();
    // RenderFrame's state, set again each round.
    glViewport(0, 0, w, h);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    if (!f.m_bStarted) {
        // (No BeginFrame: the frame leaves no batch to compile, and the
        // rounds between frames it paused keep theirs.)
        glClear(GL_DEPTH_BUFFER_BIT);
        f.m_bStarted = true;
    }
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);

    CSurfaceShaderProgram* pProgram = nullptr;
    int nBoundPass = -1;
    bool bFirst = true;
    std::vector<IDrawable*> qPart;
    std::vector<CDrawBatches::SRun> qRuns;
    bool bOut = false;
    while (f.m_nStep < f.m_qSteps.size() && !bOut) {
        const SRoundsFrame::SStep sStep = f.m_qSteps[f.m_nStep];
        if (sStep.m_nPass != nBoundPass) {
            if (pProgram)
                pProgram->release();
            nBoundPass = sStep.m_nPass;
            pProgram = CShaderManager::Instance()->GetProgram(sStep.m_nPass == 0 ? 2 : 1);
            if (!pProgram || !pProgram->bind()) {
                // DrawPass draws nothing of a pass whose program fails.
                pProgram = nullptr;
                while (f.m_nStep < f.m_qSteps.size() && f.m_qSteps[f.m_nStep].m_nPass == nBoundPass)
                    ++f.m_nStep;
                f.m_nInstance = 0;
                f.m_nAt = 0;
                continue;
            }
            pProgram->SetProjectionMatrix(DrawsFromOrigin() ? SentProjection() : sScene.m_qProjection);
            pProgram->SetOutlineSelectMode(sScene.m_bOutlineMode ? 1.0f : 0.0f);
            BindPassTextures();
        }
        if (sStep.m_nGroup < 0) {
            DrawMeasureLine(pProgram, SentModelView(sScene.m_qView, QMatrix4x4()), dScale);
            ++f.m_nStep;
            continue;
        }
        if (sStep.m_nSub == 0)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        const qint64 nSimulationId = sScene.m_qSimulations[sStep.m_nSim];
        float fWidth = float(dScale);
        if (sStep.m_nSub != 0 && DrawableServices().PreviewHighlightEnabled(nSimulationId) == 1)
            fWidth = float(2.0 * dScale);
        glLineWidth(fWidth);
        const std::vector<IDrawable*>& qGroup =
            (sStep.m_nPass == 0 ? sPlan.m_qGroups : sPlan.m_qLineGroups)[size_t(sStep.m_nSim * nGroups + sStep.m_nGroup)];
        const QList<QMatrix4x4>& qTransforms = sScene.m_qTransforms[sStep.m_nSim];
        const bool bBatches = bLegacy && CDrawBatches::IsEnabled();
        const bool bFlag = sStep.m_nSub != 0;
        while (f.m_nInstance < qTransforms.size() && !bOut) {
            const QMatrix4x4 qModelView = SentModelView(sScene.m_qView, qTransforms[f.m_nInstance]);
            pProgram->SetViewMatrix(qModelView);
            pProgram->SetNormalMatrix(qModelView.normalMatrix(), true);
            while (f.m_nAt < qGroup.size()) {
                if (!bFirst && qRound.elapsed() >= nMilliseconds) {
                    bOut = true;
                    break;
                }
                bFirst = false;
                const size_t nEnd = PlanChunkEnd(qGroup, f.m_nAt, size_t(g_nRoundChunk));
                qPart.assign(qGroup.begin() + std::ptrdiff_t(f.m_nAt), qGroup.begin() + std::ptrdiff_t(nEnd));
                qRuns.clear();
                if (bBatches)
                    m_pBatches->Plan(m_nViewId, qPart, qRuns, !f.m_bDeferred, bFlag);
                else
                    qRuns.push_back(CDrawBatches::SRun{0, qPart.size(), 0});
                for (const CDrawBatches::SRun& r : qRuns) {
                    if (r.m_nList != 0) {
                        CDrawBatches::DrawBatch(r, qPart, pProgram);
                        continue;
                    }
                    for (size_t k = r.m_nFirst; k < r.m_nFirst + r.m_nCount; ++k)
                        if (!IsCulled(qPart[k], qModelView))
                            qPart[k]->Draw(bFlag);
                }
                f.m_nAt = nEnd;
            }
            if (bOut)
                break;
            f.m_nAt = 0;
            ++f.m_nInstance;
        }
        if (bOut)
            break;
        f.m_nInstance = 0;
        ++f.m_nStep;
    }
    if (pProgram)
        pProgram->release();
    const bool bDone = f.m_nStep >= f.m_qSteps.size();
    if (bDone) {
        if (m_pBatches && CDrawBatches::IsEnabled())
            m_pBatches->EndFrame();
        // The line width DrawPass left, which the outline's mask draws with.
        if (nSims > 0)
            glLineWidth(float(dScale));
        DrawHighlightOutline();
    }
    // The round's draws go to the rasterizer now, not all with the last.
    glFlush();
    qPainter.endNativePainting();
    qPainter.end();
    f.m_pTarget->release();
    return bDone;
}

void COpenGLDrawer::ShowRoundsFrame()
{
    QMutexLocker qLock(&m_qFrameMutex);
    std::unique_ptr<SRoundsFrame> pFrame = std::move(m_pRoundsFrame);
    const bool bDeferred = pFrame->m_bDeferred;
    const bool bInteracting = IsInteracting();
    const CDrawable::CHighlightScope qHighlights(CSelectableManager::Instance()->GetViewSelectables(m_nViewId).size());
    const CFramePreferencesScope qPreferences;
    if (!pFrame->m_pTarget) {
        // Drawn at once instead.
        pFrame.reset();
        qLock.unlock();
        update();
        return;
    }
    QPainter qPainter(this);
    qPainter.setPen(Qt::NoPen);
    qPainter.setBrush(BackgroundBrush());
    qPainter.beginNativePainting();
    {
        // The image as drawn, its samples and depth with it.
        const QSize q = pFrame->m_pTarget->size();
        QOpenGLExtraFunctions* f = context()->extraFunctions();
        while (glGetError() != GL_NO_ERROR) {
        }
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, pFrame->m_pTarget->handle());
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, defaultFramebufferObject());
        f->glBlitFramebuffer(0, 0, q.width(), q.height(), 0, 0, q.width(), q.height(), GL_COLOR_BUFFER_BIT, GL_NEAREST);
        bool bCopied = glGetError() == GL_NO_ERROR;
        if (bCopied) {
            f->glBlitFramebuffer(0, 0, q.width(), q.height(), 0, 0, q.width(), q.height(),
                                 GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
            bCopied = glGetError() == GL_NO_ERROR;
        }
        // A copy the driver refused (samples or formats unlike the
        // widget's) shows nothing sound: the view draws at once from now on.
        if (!bCopied) {
            while (glGetError() != GL_NO_ERROR) {
            }
            g_bRoundsFailed = true;
            f->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
            qPainter.endNativePainting();
            qPainter.end();
            pFrame.reset();
            qLock.unlock();
            update();
            return;
        }
        f->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        m_pRoundsCopyWarmed = context();
    }
    KeepRoundsFrame(*pFrame);
    m_pSpareRoundsTarget = std::move(pFrame->m_pTarget);
    pFrame.reset();
    qPainter.endNativePainting();
    // As after a frame at once (a frame in rounds is one for the screen).
    FinishFrame(qPainter, bInteracting, bDeferred);
    m_bLastFrameInPart = false;
    NoteShownFrame(!bDeferred);
}

void COpenGLDrawer::WarmRoundsCopy()
{
    if (m_pRoundsCopyWarmed == context() || g_bRoundsFailed || !isValid() || !isVisible())
        return;
    // Not inside a round or a frame (an event loop a build runs): later.
    if (!m_qFrameMutex.tryLock()) {
        QTimer::singleShot(RoundsTimerMs, this, &COpenGLDrawer::WarmRoundsCopy);
        return;
    }
    m_pRoundsCopyWarmed = context();
    makeCurrent();
    {
        // The formats and samples of the frame's image and of the widget's
        // frame buffer, which are made alike; both of the frame's copies.
        QOpenGLFramebufferObjectFormat qFormat;
        qFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        qFormat.setSamples(ScreenSamples(context(), defaultFramebufferObject()));
        const QSize qSize(4, 4);
        QOpenGLFramebufferObject qFrom(qSize, qFormat), qTo(qSize, qFormat);
        if (qFrom.isValid() && qTo.isValid()) {
            QOpenGLExtraFunctions* f = context()->extraFunctions();
            while (glGetError() != GL_NO_ERROR) {
            }
            f->glBindFramebuffer(GL_READ_FRAMEBUFFER, qFrom.handle());
            f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, qTo.handle());
            f->glBlitFramebuffer(0, 0, qSize.width(), qSize.height(), 0, 0, qSize.width(), qSize.height(),
                                 GL_COLOR_BUFFER_BIT, GL_NEAREST);
            f->glBlitFramebuffer(0, 0, qSize.width(), qSize.height(), 0, 0, qSize.width(), qSize.height(),
                                 GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
            // (A copy refused here is found again by the frame's own.)
            while (glGetError() != GL_NO_ERROR) {
            }
            f->glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
            glFlush();
        }
    }
    doneCurrent();
    m_qFrameMutex.unlock();
}
