// The streamline dock's record button: the animation of the bound streamline,
// or of every streamline animating in its view, driven frame by frame with
// the timer stopped, rendered and encoded into a movie. The streamlines get
// their animated flag and type back afterwards and go on from the recorded
// phase.
#include "postprocessing/streamlinedatadock.h"

#include "core/userprompt.h"
#include "mainwindow/widgetmanager.h"
#include "postprocessing/movieencoder.h"
#include "postprocessing/movierecording.h"
#include "render/drawable/multiline.h"
#include "render/viewer/screenshotdialog.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulationmanager.h"
#include "ui_streamlinedatadock.h"

#include <QApplication>
#include <QImage>
#include <QTimer>

#include <memory>
#include <new>
#include <numeric>

namespace {

// Beyond this many frames a seamless loop stops counting: the user cancels
// long before.
constexpr qint64 SeamlessFrameLimit = qint64(1) << 62;

// A recorded drawable that still exists and whose simulation is still open;
// one closed during the recording is left alone.
bool RecordedDrawableLive(CMultiLineDrawable* p)
{
    return p && CSimulationManager::Instance()->GetSimulation(p->GetSimulationId());
}

} // namespace

qint64 CStreamlineDataDock::SeamlessFrameCount(const QVector<CMultiLineDrawable*>& qDrawables, qint64 nSkip)
{
    qint64 nCycle = 1;
    for (CMultiLineDrawable* p : qDrawables) {
        if (!p)
            continue;
        const qint64 nPeriod = p->GetAnimationPhase().m_nPeriod;
        const qint64 nFactor = nPeriod / std::gcd(nCycle, nPeriod);
        if (nCycle > SeamlessFrameLimit / nFactor)
            return SeamlessFrameLimit;
        nCycle *= nFactor;
    }
    // |skip| without overflow for the smallest 64-bit value.
    const quint64 nAbsSkip = nSkip < 0 ? quint64(0) - quint64(nSkip) : quint64(nSkip);
    const qint64 nCommon = nAbsSkip == 0 ? nCycle : qint64(std::gcd(nAbsSkip, quint64(nCycle)));
    return std::max<qint64>(2, nCycle / nCommon);
}

void CStreamlineDataDock::RestoreRecordingState()
{
    for (const SRecordingState& s : m_qRecordingStates) {
        CMultiLineDrawable* p = s.m_pDrawable.data();
        if (!RecordedDrawableLive(p))
            continue;
        p->SetAnimated(s.m_bAnimated);
        p->m_nAnimationType = s.m_nAnimationType;
        InvalidateLines(p);
    }
    m_qRecordingStates.clear();
    if (m_bRecordingTimerWasActive)
        m_pAnimTimer->start(AnimIntervalMs);
    m_bRecordingTimerWasActive = false;
    m_pUi->m_pAnimRecordB->setEnabled(true);
}

void CStreamlineDataDock::on_m_pAnimRecordB_clicked()
{
    QWidget* pWindow = CWidgetManager::Instance()->GetWidget(1);
    if (!GetBoundDrawable() || !pWindow || !m_qRecordingStates.isEmpty())
        return;
    const qint64 nSkip = m_pUi->m_pAnimRecSkipSB->value();
    const qint64 nFramesWanted = m_pUi->m_pAnimRecFramesSB->value();
    const bool bLoop = m_pUi->m_pAnimRecLoopCB->isChecked();
    m_bRecordingTimerWasActive = m_pAnimTimer->isActive();
    m_pAnimTimer->stop();
    m_pUi->m_pAnimRecordB->setEnabled(false);

    CScreenshotDialog qDialog;
    MovieRecording::PrepareDialog(qDialog, pWindow);
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted) {
        RestoreRecordingState();
        return;
    }

    // The streamlines may have changed while the dialog was open.
    QVector<CMultiLineDrawable*> qChosen;
    if (IsAnimScopeAll())
        for (CMultiLineDrawable* p : CMultiLineDrawable::GetAnimatedDrawables())
            if (p && p->GetViewId() == m_nViewId)
                qChosen.append(p);
    if (qChosen.isEmpty() && IsAnimScopeAll() &&
        !UserPrompt()->Question("Record Scope",
                                "No streamlines are currently animating in this view.\n\nRecord this streamline only?")) {
        RestoreRecordingState();
        return;
    }
    if (qChosen.isEmpty()) {
        CMultiLineDrawable* pBound = GetBoundDrawable();
        if (!pBound) {
            RestoreRecordingState();
            return;
        }
        qChosen.append(pBound);
    }
    const qint64 nFrames = bLoop ? SeamlessFrameCount(qChosen, nSkip) : nFramesWanted;

    // From here every way out restores the state once.
    for (CMultiLineDrawable* p : qChosen) {
        m_qRecordingStates.append(SRecordingState{p, p->IsAnimated(), p->m_nAnimationType});
        p->SetAnimated(true);
        if (p->m_nAnimationType == 0) {
            p->m_nAnimationType = 1;
            InvalidateLines(p);
        }
    }
    const QString sError = RecordFrames(qDialog, nFrames, nSkip);
    RestoreRecordingState();
    if (!sError.isEmpty())
        UserPrompt()->Warning("Recording", sError);
}

QString CStreamlineDataDock::RecordFrames(CScreenshotDialog& qDialog, qint64 nFrames, qint64 nSkip)
{
    auto fnAllAlive = [this]() {
        for (const SRecordingState& s : m_qRecordingStates)
            if (!RecordedDrawableLive(s.m_pDrawable))
                return false;
        return true;
    };
    for (const SRecordingState& s : m_qRecordingStates) {
        s.m_pDrawable->m_nAnimationTick = 0;
        InvalidateLines(s.m_pDrawable);
    }
    const qint64 nViewId = m_nViewId;
    // The view shows the recorded pictures until the recording ends, then
    // its own again; the redraw here goes into the first picture.
    auto pHold = std::make_unique<MovieRecording::CHeldPictures>(nViewId);
    auto fnEnd = [&](const char* szError) {
        pHold.reset();
        ViewerServices().RedrawViewers(nViewId, false, false);
        return szError ? QString(szError) : QString();
    };
    ViewerServices().RedrawViewers(nViewId, true, true);
    QCoreApplication::processEvents();
    if (!fnAllAlive())
        return fnEnd(nullptr);

    QImage qImage = MovieRecording::Render(qDialog);
    if (qImage.isNull() || qImage.width() < 2 || qImage.height() < 2)
        return fnEnd(MovieRecording::CaptureError);
    const int W = qImage.width() & ~1;
    const int H = qImage.height() & ~1;
    CMovieEncoder qEncoder;
    qEncoder.Open(qDialog.m_sFileName, int(qDialog.m_nFilterIndex), W, H, qDialog.m_nBitRate,
                  qDialog.m_dPlaybackSpeed);
    if (!qEncoder.IsReady())
        return fnEnd(MovieRecording::EncoderError);
    std::unique_ptr<unsigned char[]> pBuffer(new (std::nothrow) unsigned char[size_t(W) * size_t(H) * 3]());
    if (!pBuffer)
        return fnEnd(MovieRecording::MemoryError);

    QString sError;
    auto pProgress = std::make_unique<MovieRecording::CProgress>("Recording streamline animation frames", nFrames,
                                                                 this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();

    // Each frame is converted and encoded while the next one renders.
    MovieRecording::CFrameWriter qWriter(qEncoder, W, H, pBuffer.get());
    if (!qWriter.Fits(qImage) || !qWriter.Add(std::move(qImage)))
        sError = MovieRecording::OtherError;
    else
        pProgress->SetFrame(1);
    for (qint64 k = 2; sError.isEmpty() && k <= nFrames; ++k) {
        pProgress->SetLabel(QString("Create Frame: %1 / %2").arg(k).arg(nFrames));
        QCoreApplication::processEvents();
        if (pProgress->WasCanceled() || !fnAllAlive())
            break;
        for (const SRecordingState& s : m_qRecordingStates)
            s.m_pDrawable->m_nAnimationTick += nSkip;
        // One frame rendered each, for the movie; the docks hear of it
        // first, and the view is drawn again once the recording ends.
        CWidgetManager::Instance()->RefreshDockWidgets();
        if (!fnAllAlive())
            break;
        qImage = MovieRecording::Render(qDialog);
        if (!qWriter.Fits(qImage)) {
            // A frame that could not be grabbed cuts the movie short: say so.
            sError = MovieRecording::CaptureError;
            break;
        }
        if (!qWriter.Add(std::move(qImage))) {
            sError = MovieRecording::OtherError;
            break;
        }
        pProgress->SetFrame(k);
    }
    if (!qWriter.Finish() && sError.isEmpty())
        sError = MovieRecording::OtherError;
    if (!qEncoder.Finish() && sError.isEmpty())
        sError = MovieRecording::OtherError;
    fnEnd(nullptr);
    pProgress->Finish();
    QApplication::restoreOverrideCursor();
    return sError;
}
