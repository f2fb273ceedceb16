// Helpers shared by the movie recordings.
#include "postprocessing/movierecording.h"

#include "mainwindow/mainwindow.h"
#include "mainwindow/widgetmanager.h"
#include "postprocessing/movieencoder.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/screenshotdialog.h"
#include "render/viewer/viewerservices.h"

#include <QImage>
#include <QProgressDialog>

#include <limits>

namespace MovieRecording {

const char* const CaptureError = "Could not capture the view for recording.";
const char* const EncoderError = "Could not initialize the video encoder for the chosen format.";
const char* const MemoryError = "Could not allocate memory for the recording buffer.\nTry a smaller image size.";
const char* const OtherError = "An unexpected error occurred while recording the movie.";

// Falls back to the whole window's size when the window isn't the main window or has no active
// viewer.
QSize ActiveViewSize(QWidget* pWindow)
{
    if (auto* pMain = qobject_cast<CMainWindow*>(pWindow))
        if (COglViewer* pViewer = pMain->FindViewerByKey(pMain->GetActiveViewerKey()))
            return pViewer->GetDrawer()->size();
    return pWindow->size();
}

void PrepareDialog(CScreenshotDialog& qDialog, QWidget* pWindow)
{
    qDialog.m_qFilters = CMovieEncoder::GetFileFilters();
    qDialog.m_qExtensions = CMovieEncoder::GetFileExtensions();
    qDialog.SetImageSize(pWindow->size(), ActiveViewSize(pWindow));
    qDialog.SetMovieMode(true);
}

QImage Render(const CScreenshotDialog& qDialog)
{
    return ViewerServices().RenderScreenshot(qDialog.m_nImageWidth, qDialog.m_nImageHeight,
                                             int(qDialog.m_nBackground), qDialog.m_bDrawAxes,
                                             qDialog.m_bDrawAnnotations, qDialog.m_bDrawScaling,
                                             qDialog.m_bActiveViewOnly);
}

CHeldPictures::CHeldPictures(qint64 nViewId) : m_nViewId(nViewId)
{
    // Constructor and destructor pair the hold with its release, so leaving the recording early,
    // even by an exception, still ends it.
    COpenGLDrawer::HoldPictures(true, nViewId);
}

CHeldPictures::~CHeldPictures()
{
    COpenGLDrawer::HoldPictures(false, m_nViewId);
}

CFrameWriter::CFrameWriter(CMovieEncoder& qEncoder, int nWidth, int nHeight, unsigned char* pBuffer)
    : m_qEncoder(qEncoder), m_nWidth(nWidth), m_nHeight(nHeight), m_pBuffer(pBuffer)
{
    // Started in the body, after the initialisers. From here until Finish returns, the thread uses
    // the encoder and the buffer without the lock, so the caller has to keep both alive and leave
    // them alone.
    m_qThread = std::thread([this]() { Run(); });
}

CFrameWriter::~CFrameWriter()
{
    Finish();
}

bool CFrameWriter::Fits(const QImage& qImage) const
{
    return !qImage.isNull() && qImage.width() >= m_nWidth && qImage.height() >= m_nHeight;
}

bool CFrameWriter::Add(QImage qImage)
{
    std::unique_lock<std::mutex> qLock(m_qMutex);
    // At most two images wait, which bounds the memory when rendering outruns encoding: a third
    // Add blocks until the thread takes one. Failure and stopping also end the wait, or the caller
    // would hang once the thread is gone.
    m_qChanged.wait(qLock, [this]() { return m_qQueue.size() < 2 || m_bFailed || m_bStopping; });
    if (m_bFailed || m_bStopping)
        return false;
    m_qQueue.push_back(std::move(qImage));
    m_qChanged.notify_all();
    // True means queued, not written; a later error shows in the next Add or in Finish.
    return true;
}

bool CFrameWriter::Finish()
{
    {
        std::lock_guard<std::mutex> qLock(m_qMutex);
        m_bStopping = true;
    }
    m_qChanged.notify_all();
    // The thread empties the queue before it ends, so images already accepted are still written.
    // The test lets the destructor call Finish a second time.
    if (m_qThread.joinable())
        m_qThread.join();
    std::lock_guard<std::mutex> qLock(m_qMutex);
    return !m_bFailed;
}

void CFrameWriter::Run()
{
    for (;;) {
        QImage qImage;
        {
            std::unique_lock<std::mutex> qLock(m_qMutex);
            m_qChanged.wait(qLock, [this]() { return !m_qQueue.empty() || m_bStopping; });
            // An empty queue after the wait can only mean stopping.
            if (m_qQueue.empty())
                return;
            qImage = std::move(m_qQueue.front());
            m_qQueue.pop_front();
        }
        // Wakes an Add waiting for room. The lock is already released, so the next image can be
        // queued while this one is encoded.
        m_qChanged.notify_all();
        const bool bWritten = CMovieEncoder::CopyImage(qImage, m_nWidth, m_nHeight, m_pBuffer) &&
                              m_qEncoder.AddFrame(m_pBuffer);
        if (!bWritten) {
            std::lock_guard<std::mutex> qLock(m_qMutex);
            m_bFailed = true;
            // Drops the waiting images, as nothing will take them after this return.
            m_qQueue.clear();
            m_qChanged.notify_all();
            return;
        }
    }
}

CProgress::CProgress(const QString& sLabel, qint64 nFrames, QWidget* pParent)
    : m_nFrames(nFrames), m_bScaled(nFrames > std::numeric_limits<int>::max())
{
    // The dialog counts in int, so longer recordings are shown in thousandths: frame 1.5 billion
    // of 3 billion gives 500.
    m_pDialog = new QProgressDialog(sLabel, "Cancel", 0, m_bScaled ? 1000 : int(nFrames), pParent);
    m_pDialog->setWindowTitle("Recording");
    m_pDialog->setWindowModality(Qt::WindowModal);
    m_pDialog->setMinimumDuration(0);
    // Without these two settings the dialog would reset and hide itself on reaching its maximum,
    // while the movie may still need finishing.
    m_pDialog->setAutoReset(false);
    m_pDialog->setAutoClose(false);
    m_pDialog->show();
}

CProgress::~CProgress()
{
    if (m_pDialog) {
        m_pDialog->close();
        delete m_pDialog;
    }
}

void CProgress::SetFrame(qint64 nFrame)
{
    // For a modal dialog setValue also processes events, which lets a click on Cancel arrive
    // during a recording loop.
    if (m_pDialog)
        m_pDialog->setValue(m_bScaled ? int(double(nFrame) / double(m_nFrames) * 1000.0) : int(nFrame));
}

void CProgress::SetLabel(const QString& sText)
{
    if (m_pDialog)
        m_pDialog->setLabelText(sText);
}

bool CProgress::WasCanceled() const
{
    // A missing dialog counts as cancelled, so a loop that asks here stops.
    return !m_pDialog || m_pDialog->wasCanceled();
}

void CProgress::Finish()
{
    if (m_pDialog)
        m_pDialog->setValue(m_pDialog->maximum());
}

} // namespace MovieRecording
