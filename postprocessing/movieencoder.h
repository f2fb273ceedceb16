#pragma once
// Turns a sequence of equally sized RGB images into a movie file through the
// FFmpeg libraries. One encoder lives on the caller's stack for one
// recording: Open, IsReady, AddFrame per image, Finish. The movie is written
// beside the chosen file under a temporary name and takes the chosen name
// only when its trailer was written, so a failed recording never replaces an
// earlier file. Diagnostics go to the standard streams; the callers tell the
// user.

#include <QString>
#include <QStringList>

class QImage;
struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

class CMovieEncoder
{
public:
    static constexpr int FormatCount = 5;

    CMovieEncoder();
    ~CMovieEncoder();
    CMovieEncoder(const CMovieEncoder&) = delete;
    CMovieEncoder& operator=(const CMovieEncoder&) = delete;

    // The codec short name and the default container short name (also the
    // file extension offered) of a format 0 to 4; empty out of range.
    QString GetCodecName(int nFormat) const;
    QString GetContainerExtension(int nFormat) const;
    // The file-type filters "%1 movie (*.%2)" of the five formats in table
    // order, and the parallel extensions.
    static QStringList GetFileFilters();
    static QStringList GetFileExtensions();
    // Copies the first nHeight rows of nWidth pixels of a rendered image, as
    // 24-bit RGB, into a buffer of nWidth x nHeight x 3 bytes; false (and
    // the buffer untouched) for a null image or one smaller than that.
    static bool CopyImage(const QImage& qImage, int nWidth, int nHeight, unsigned char* pBuffer);

    // Sets up the codec, the container and its header. nBitRate is in bits
    // per second; the frame rate is 24 x dPlaybackSpeed, at least 1. Ask
    // IsReady afterwards.
    void Open(const QString& sFileName, int nFormat, int nWidth, int nHeight, qint64 nBitRate, double dPlaybackSpeed);
    bool IsReady() const { return m_nNotReady == 0; }
    // Encodes one image of width x height pixels of 3 bytes (red, green,
    // blue), rows top to bottom without padding. True when the frame was
    // written or the codec holds it back; false when encoding or writing it
    // failed (the caller stops sending frames).
    bool AddFrame(const unsigned char* pRgb);
    // Drains the codec, writes the trailer and gives the file its name. False
    // when nothing is open or no complete file could be written.
    bool Finish();

    int GetWidth() const { return m_nWidth; }
    int GetHeight() const { return m_nHeight; }
    // Frames handed to the codec so far.
    int GetFrameCount() const { return m_nFrameCounter; }
    int GetCodecStatus() const { return m_nCodecStatus; }
    int GetFrameStatus() const { return m_nFrameStatus; }

private:
    void Release();
    // Closes and frees the container; without a trailer the temporary file
    // is removed. True when the complete file took its name.
    bool CloseOutput(bool bComplete);
    int OpenCodec(int nFormat, bool bGlobalHeader);
    int ConvertFrame(const unsigned char* pRgb, AVFrame* pTarget);
    bool WritePacket();

    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrameCounter = 0;
    double m_dPlaybackSpeed = 1.0;
    qint64 m_nBitRate = 0;
    AVCodecContext* m_pCodecContext = nullptr;
    AVFormatContext* m_pFormatContext = nullptr;
    AVStream* m_pStream = nullptr; // owned by the container
    AVFrame* m_pRgbFrame = nullptr;
    AVFrame* m_pConvertedFrame = nullptr;
    AVFrame* m_pFrame = nullptr; // one of the two
    const AVCodec* m_pCodec = nullptr;
    SwsContext* m_pScaler = nullptr;
    AVPacket* m_pPacket = nullptr;
    bool m_bOutputOpen = false;
    int m_nCodecStatus = 3;
    int m_nNotReady = 1;
    int m_nFrameStatus = 1;
    int m_nFormat = 0;
    // The chosen name and the temporary file written until Finish.
    QString m_sFileName;
    QString m_sPartFileName;
};
