// The time dock's record button: the play range, frame by frame in steps of
// the frame skip, rendered and encoded into a movie.
#include "postprocessing/timedock.h"

#include "core/userprompt.h"
#include "mainwindow/widgetmanager.h"
#include "postprocessing/movieencoder.h"
#include "postprocessing/movierecording.h"
#include "render/viewer/screenshotdialog.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QApplication>
#include <QImage>

#include <cmath>
#include <memory>
#include <new>

namespace {

// Frames for a range of q skips: ceil(q), one more when q is whole, at
// least 2; absurd counts stop at 2^62 (the user cancels long before).
qint64 RecordingFrameCount(double q)
{
    const double dLimit = 4611686018427387904.0;
    if (!(q < dLimit))
        return qint64(dLimit);
    double dCount = std::ceil(q);
    if (dCount == q)
        dCount += 1.0;
    return std::max<qint64>(2, qint64(dCount));
}

} // namespace

void CTimeDock::RecordMovie()
{
    QWidget* pWindow = CWidgetManager::Instance()->GetWidget(1);
    ISimulation* pSimulation = Simulation();
    if (!pWindow || !pSimulation)
        return;
    const qint64 nViewId = m_nViewId;
    const qint64 nSimulationId = m_nSimulationId;
    const qint64 nUnit = m_nUnit;
    const double dSkip = m_dSkip;
    const double a = LowerTriple()[nUnit];
    const double b = UpperTriple()[nUnit];
    if (!(b > a) || !(dSkip > 0.0))
        return;
    const qint64 nFrames = RecordingFrameCount((b - a) / dSkip);

    CScreenshotDialog qDialog;
    MovieRecording::PrepareDialog(qDialog, pWindow);
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    auto fnRender = [&]() { return MovieRecording::Render(qDialog); };
    // The dock still shows the pair it started with, and its simulation is
    // open: anything else ends the recording with what it wrote.
    auto fnStillBound = [&]() {
        return m_nViewId == nViewId && m_nSimulationId == nSimulationId && Simulation() != nullptr;
    };

    // The view shows the recorded pictures until the recording ends, then
    // its own again; the redraw of each time step goes into its picture.
    auto pHold = std::make_unique<MovieRecording::CHeldPictures>(nViewId);
    auto fnEnd = [&]() {
        pHold.reset();
        ViewerServices().RedrawViewers(nViewId, false, false);
    };
    SetCurrentValue(a, nUnit);
    QCoreApplication::processEvents();

    QString sError;
    QImage qImage = fnStillBound() ? fnRender() : QImage();
    if (qImage.isNull() || qImage.width() <= 1 || qImage.height() <= 1)
        sError = MovieRecording::CaptureError;
    const int W = qImage.width() & ~1;
    const int H = qImage.height() & ~1;
    CMovieEncoder qEncoder;
    std::unique_ptr<unsigned char[]> pBuffer;
    if (sError.isEmpty()) {
        qEncoder.Open(qDialog.m_sFileName, int(qDialog.m_nFilterIndex), W, H, qDialog.m_nBitRate,
                      qDialog.m_dPlaybackSpeed);
        if (!qEncoder.IsReady())
            sError = MovieRecording::EncoderError;
    }
    if (sError.isEmpty()) {
        pBuffer.reset(new (std::nothrow) unsigned char[size_t(W) * size_t(H) * 3]);
        if (!pBuffer)
            sError = MovieRecording::MemoryError;
    }
    if (!sError.isEmpty()) {
        fnEnd();
        UserPrompt()->Warning("Recording", sError);
        return;
    }

    auto pProgress = std::make_unique<MovieRecording::CProgress>("Recording movie frames", nFrames, this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();

    if (!CMovieEncoder::CopyImage(qImage, W, H, pBuffer.get()) || !qEncoder.AddFrame(pBuffer.get())) {
        sError = MovieRecording::OtherError;
    } else {
        pProgress->SetFrame(1);
    }
    for (qint64 k = 2; sError.isEmpty() && k <= nFrames; ++k) {
        QCoreApplication::processEvents();
        if (pProgress->WasCanceled() || !fnStillBound())
            break;
        pProgress->SetLabel(QString("Create Frame: %1 / %2").arg(k).arg(nFrames));
        QCoreApplication::processEvents();
        if (!fnStillBound())
            break;
        SetCurrentValue(std::min(a + double(k - 1) * dSkip, b), nUnit);
        QCoreApplication::processEvents();
        if (!fnStillBound())
            break;
        qImage = fnRender();
        if (!CMovieEncoder::CopyImage(qImage, W, H, pBuffer.get()))
            continue;
        if (!qEncoder.AddFrame(pBuffer.get())) {
            sError = MovieRecording::OtherError;
            break;
        }
        pProgress->SetFrame(k);
    }
    if (!qEncoder.Finish() && sError.isEmpty())
        sError = MovieRecording::OtherError;
    fnEnd();
    pProgress->Finish();
    pProgress.reset();
    pBuffer.reset();
    QApplication::restoreOverrideCursor();
    if (!sError.isEmpty())
        UserPrompt()->Warning("Recording", sError);
}
