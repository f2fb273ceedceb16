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
    COpenGLDrawer::HoldPictures(true, nViewId);
}

CHeldPictures::~CHeldPictures()
{
    COpenGLDrawer::HoldPictures(false, m_nViewId);
}

CProgress::CProgress(const QString& sLabel, qint64 nFrames, QWidget* pParent)
    : m_nFrames(nFrames), m_bScaled(nFrames > std::numeric_limits<int>::max())
{
    m_pDialog = new QProgressDialog(sLabel, "Cancel", 0, m_bScaled ? 1000 : int(nFrames), pParent);
    m_pDialog->setWindowTitle("Recording");
    m_pDialog->setWindowModality(Qt::WindowModal);
    m_pDialog->setMinimumDuration(0);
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
    return !m_pDialog || m_pDialog->wasCanceled();
}

void CProgress::Finish()
{
    if (m_pDialog)
        m_pDialog->setValue(m_pDialog->maximum());
}

} // namespace MovieRecording
