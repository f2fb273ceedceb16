// The time dock's record button: the play range, frame by frame in steps of
// the frame skip, rendered and encoded into a movie.
#include "postprocessing/timedock.h"

#include "core/userprompt.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/widgetmanager.h"
#include "postprocessing/movieencoder.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/screenshotdialog.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QProgressDialog>

#include <cmath>
#include <limits>
#include <memory>
#include <new>

namespace {

const char* const s_sRecordCaptureError = "Could not capture the view for recording.";
const char* const s_sRecordEncoderError = "Could not initialize the video encoder for the chosen format.";
const char* const s_sRecordMemoryError = "Could not allocate memory for the recording buffer.\nTry a smaller image size.";
const char* const s_sRecordOtherError = "An unexpected error occurred while recording the movie.";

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

// The sizes the screenshot dialog offers: the main window's and the active
// view's (the window's when it has no view).
QSize RecordingViewSize(QWidget* pWindow)
{
    if (auto* pMain = qobject_cast<CMainWindow*>(pWindow))
        if (COglViewer* pViewer = pMain->FindViewerByKey(pMain->GetActiveViewerKey()))
            return pViewer->size();
    return pWindow->size();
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
    qDialog.m_qFilters = CMovieEncoder::GetFileFilters();
    qDialog.m_qExtensions = CMovieEncoder::GetFileExtensions();
    qDialog.SetImageSize(pWindow->size(), RecordingViewSize(pWindow));
    qDialog.SetMovieMode(true);
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    const SViewerServices& sServices = ViewerServices();
    auto fnRender = [&]() {
        return sServices.RenderScreenshot(qDialog.m_nImageWidth, qDialog.m_nImageHeight, int(qDialog.m_nBackground),
                                          qDialog.m_bDrawAxes, qDialog.m_bDrawAnnotations, qDialog.m_bDrawScaling,
                                          qDialog.m_bActiveViewOnly);
    };
    // The dock still shows the pair it started with, and its simulation is
    // open: anything else ends the recording with what it wrote.
    auto fnStillBound = [&]() {
        return m_nViewId == nViewId && m_nSimulationId == nSimulationId && Simulation() != nullptr;
    };

    SetCurrentValue(a, nUnit);
    QCoreApplication::processEvents();

    QString sError;
    QImage qImage = fnStillBound() ? fnRender() : QImage();
    if (qImage.isNull() || qImage.width() <= 1 || qImage.height() <= 1)
        sError = s_sRecordCaptureError;
    const int W = qImage.width() & ~1;
    const int H = qImage.height() & ~1;
    CMovieEncoder qEncoder;
    std::unique_ptr<unsigned char[]> pBuffer;
    if (sError.isEmpty()) {
        qEncoder.Open(qDialog.m_sFileName, int(qDialog.m_nFilterIndex), W, H, qDialog.m_nBitRate,
                      qDialog.m_dPlaybackSpeed);
        if (!qEncoder.IsReady())
            sError = s_sRecordEncoderError;
    }
    if (sError.isEmpty()) {
        pBuffer.reset(new (std::nothrow) unsigned char[size_t(W) * size_t(H) * 3]);
        if (!pBuffer)
            sError = s_sRecordMemoryError;
    }
    if (!sError.isEmpty()) {
        UserPrompt()->Warning("Recording", sError);
        return;
    }

    // The progress bar counts in int: long recordings show thousandths.
    const bool bScaled = nFrames > std::numeric_limits<int>::max();
    auto fnProgress = [&](qint64 k) { return bScaled ? int(double(k) / double(nFrames) * 1000.0) : int(k); };
    QPointer<QProgressDialog> pProgress =
        new QProgressDialog("Recording movie frames", "Cancel", 0, bScaled ? 1000 : int(nFrames), this);
    pProgress->setWindowTitle("Recording");
    pProgress->setWindowModality(Qt::WindowModal);
    pProgress->setMinimumDuration(0);
    pProgress->setAutoReset(false);
    pProgress->setAutoClose(false);
    pProgress->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();

    if (!CMovieEncoder::CopyImage(qImage, W, H, pBuffer.get()) || !qEncoder.AddFrame(pBuffer.get())) {
        sError = s_sRecordOtherError;
    } else if (pProgress) {
        pProgress->setValue(fnProgress(1));
    }
    for (qint64 k = 2; sError.isEmpty() && k <= nFrames; ++k) {
        QCoreApplication::processEvents();
        if (!pProgress || pProgress->wasCanceled() || !fnStillBound())
            break;
        pProgress->setLabelText(QString("Create Frame: %1 / %2").arg(k).arg(nFrames));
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
            sError = s_sRecordOtherError;
            break;
        }
        if (pProgress)
            pProgress->setValue(fnProgress(k));
    }
    if (!qEncoder.Finish() && sError.isEmpty())
        sError = s_sRecordOtherError;
    if (pProgress) {
        pProgress->setValue(pProgress->maximum());
        pProgress->close();
        delete pProgress;
    }
    pBuffer.reset();
    QApplication::restoreOverrideCursor();
    if (!sError.isEmpty())
        UserPrompt()->Warning("Recording", sError);
}
