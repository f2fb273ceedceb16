#pragma once
// What the movie recordings of the time dock and of the streamline dock
// share: the warnings they show, the screenshot dialog set up for a movie,
// the frame rendering through the viewer seam, the views held while they
// record, the encoding of the frames on a worker thread, and the progress
// dialog that counts frames in 64 bits.

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class CMovieEncoder;
class CScreenshotDialog;
class QProgressDialog;
class QWidget;

namespace MovieRecording {

extern const char* const CaptureError;
extern const char* const EncoderError;
extern const char* const MemoryError;
extern const char* const OtherError;

// The size of the main window's active view; the window's own when it has
// none.
QSize ActiveViewSize(QWidget* pWindow);
// The dialog in movie mode with the encoder's formats and the two sizes of
// the window.
void PrepareDialog(CScreenshotDialog& qDialog, QWidget* pWindow);
// One image with the dialog's size, target and drawing options; null when
// nothing could be rendered.
QImage Render(const CScreenshotDialog& qDialog);

// For its lifetime the pictures rendered at a view's own size stay in the
// view and ask for no frame of their own, and redraws of the recorded view
// wait for the next picture (COpenGLDrawer::HoldPictures): each recorded
// frame costs one render. The views are redrawn when it ends.
class CHeldPictures
{
public:
    explicit CHeldPictures(qint64 nViewId);
    ~CHeldPictures();
    CHeldPictures(const CHeldPictures&) = delete;
    CHeldPictures& operator=(const CHeldPictures&) = delete;

private:
    qint64 m_nViewId;
};

// Hands the recorded images to an open encoder on a worker thread, so that
// each frame's conversion to 24-bit RGB and its encoding overlap the render
// of the next. The encoder and the buffer of W x H x 3 bytes belong to the
// worker from construction to Finish; the caller then finishes the encoder.
// At most two images wait at a time.
class CFrameWriter
{
public:
    CFrameWriter(CMovieEncoder& qEncoder, int nWidth, int nHeight, unsigned char* pBuffer);
    ~CFrameWriter();
    CFrameWriter(const CFrameWriter&) = delete;
    CFrameWriter& operator=(const CFrameWriter&) = delete;

    // Whether an image can make a frame: not null, at least W x H.
    bool Fits(const QImage& qImage) const;
    // Queues a fitting image (waits while two are queued); false once an
    // earlier frame failed to convert or encode, or after Finish.
    bool Add(QImage qImage);
    // Waits until every queued frame is encoded and stops the worker; true
    // when all of them were.
    bool Finish();

private:
    void Run();

    CMovieEncoder& m_qEncoder;
    const int m_nWidth;
    const int m_nHeight;
    unsigned char* const m_pBuffer;
    std::mutex m_qMutex;
    std::condition_variable m_qChanged;
    std::deque<QImage> m_qQueue;
    bool m_bStopping = false;
    bool m_bFailed = false;
    std::thread m_qThread;
};

// A window-modal progress dialog titled "Recording" over nFrames frames.
// Counts beyond the range of a progress bar are shown in thousandths. The
// dialog is closed and deleted with this object.
class CProgress
{
public:
    CProgress(const QString& sLabel, qint64 nFrames, QWidget* pParent);
    ~CProgress();
    CProgress(const CProgress&) = delete;
    CProgress& operator=(const CProgress&) = delete;

    void SetFrame(qint64 nFrame);
    void SetLabel(const QString& sText);
    // True after Cancel, or when the dialog is gone.
    bool WasCanceled() const;
    void Finish();

private:
    QPointer<QProgressDialog> m_pDialog;
    qint64 m_nFrames = 0;
    bool m_bScaled = false;
};

} // namespace MovieRecording
