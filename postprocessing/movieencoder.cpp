/*
 * Encodes raw RGB frames with FFmpeg and muxes the packets into a temporary file that is renamed
 * at the end. Open builds the chain in a fixed order: codec, container, stream, temporary file,
 * header, then the frames and the packet. AddFrame fills the frame the codec accepts, directly or
 * through the scaler, and passes finished packets to WritePacket. Finish drains the codec before
 * the trailer, then Release frees the codec side and CloseOutput the container. An error part-way
 * leaves its objects in the members, where the next Open or the destructor frees them.
 */
#include "postprocessing/movieencoder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLoggingCategory>
#include <QRandomGenerator>

#include <cmath>
#include <cstdio>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// The per-frame report of the encoder; off unless enabled by the logging
// rules ("orvik.movie.debug=true").
Q_LOGGING_CATEGORY(lcMovieFrames, "orvik.movie", QtInfoMsg)

struct SMovieFormat
{
    char m_sCodec[16];
    AVCodecID m_eCodecId;
    char m_sContainer[8];
    // True when the codec takes RGB24 as it is; false sends each frame through the conversion to
    // YUV420P.
    bool m_bPackedRgb;
};

// The row index is the format number that callers pass, and Open tests for number 2 by value, so
// reordering the rows changes behaviour there.
const SMovieFormat s_aMovieFormats[CMovieEncoder::FormatCount] = {
    {"h264", AV_CODEC_ID_H264, "mp4", false},
    {"mpeg4", AV_CODEC_ID_MPEG4, "mp4", false},
    {"wmv2", AV_CODEC_ID_WMV2, "wmv", false},
    {"msmpeg4", AV_CODEC_ID_MSMPEG4V3, "wmv", false},
    {"qtrle", AV_CODEC_ID_QTRLE, "mov", true},
};

const char* const s_sMovieDashLine = "------------------------------------";

// Frames per second for a playback speed: the whole part of 24 x speed,
// at least 1 (and at most 240, for absurd speeds).
int MovieFrameRate(double dSpeed)
{
    const double dRate = 24.0 * dSpeed;
    // Written as a negation so that a NaN speed also ends at 1. Speed 1.5 gives 36, 0.1 gives 2
    // (from 2.4), and 0.01 gives 1 (from 0.24).
    if (!(dRate >= 1.0))
        return 1;
    return dRate >= 240.0 ? 240 : int(dRate);
}

} // namespace

CMovieEncoder::CMovieEncoder()
{
    // FFmpeg's own log (the codec statistics, the container layout) stays
    // quiet below errors.
    av_log_set_level(AV_LOG_ERROR);
}

CMovieEncoder::~CMovieEncoder()
{
    // A recording that never reached Finish loses its temporary file here, and the target name
    // stays untouched.
    Release();
    CloseOutput(false);
}

QString CMovieEncoder::GetCodecName(int nFormat) const
{
    return nFormat >= 0 && nFormat < FormatCount ? QString::fromLatin1(s_aMovieFormats[nFormat].m_sCodec) : QString();
}

QString CMovieEncoder::GetContainerExtension(int nFormat) const
{
    return nFormat >= 0 && nFormat < FormatCount ? QString::fromLatin1(s_aMovieFormats[nFormat].m_sContainer)
                                                 : QString();
}

// The first row gives "H264 movie (*.mp4)". Extensions repeat between rows, so a format can't be
// found from its extension alone, only from its position in the list.
QStringList CMovieEncoder::GetFileFilters()
{
    QStringList q;
    for (const SMovieFormat& s : s_aMovieFormats)
        q << QString("%1 movie (*.%2)").arg(QString::fromLatin1(s.m_sCodec).toUpper(), QString::fromLatin1(s.m_sContainer));
    return q;
}

QStringList CMovieEncoder::GetFileExtensions()
{
    QStringList q;
    for (const SMovieFormat& s : s_aMovieFormats)
        q << QString::fromLatin1(s.m_sContainer);
    return q;
}

bool CMovieEncoder::CopyImage(const QImage& qImage, int nWidth, int nHeight, unsigned char* pBuffer)
{
    if (!pBuffer || nWidth <= 0 || nHeight <= 0 || qImage.isNull() || qImage.width() < nWidth ||
        qImage.height() < nHeight)
        return false;
    const QImage qRgb = qImage.format() == QImage::Format_RGB888 ? qImage : qImage.convertToFormat(QImage::Format_RGB888);
    // The conversion returns a null image when it can't get memory, hence the second test.
    if (qRgb.isNull() || qRgb.width() < nWidth || qRgb.height() < nHeight)
        return false;
    // QImage pads its scan lines to 4 bytes while the buffer is packed, so rows are copied one by
    // one: 5 pixels take 15 bytes here but 16 in the image.
    const size_t nRowBytes = size_t(nWidth) * 3;
    for (int nRow = 0; nRow < nHeight; ++nRow)
        memcpy(pBuffer + size_t(nRow) * nRowBytes, qRgb.constScanLine(nRow), nRowBytes);
    return true;
}

// May run on a half-built or already released encoder: the FFmpeg calls accept null, and those
// given the pointer's address also reset it. The scaler is passed by value and so is reset by
// hand.
void CMovieEncoder::Release()
{
    avcodec_free_context(&m_pCodecContext);
    av_frame_free(&m_pRgbFrame);
    av_frame_free(&m_pConvertedFrame);
    // Only an alias of one of the two frames freed above, so it is cleared and not freed.
    m_pFrame = nullptr;
    sws_freeContext(m_pScaler);
    m_pScaler = nullptr;
    av_packet_free(&m_pPacket);
}

bool CMovieEncoder::CloseOutput(bool bComplete)
{
    if (!m_pFormatContext)
        return false;
    bool bClosed = true;
    // Closing flushes what is still buffered, so a full disk may show up only here. That is why
    // the result counts towards success and the rename waits for it.
    if (m_bOutputOpen)
        bClosed = avio_closep(&m_pFormatContext->pb) >= 0;
    m_bOutputOpen = false;
    avformat_free_context(m_pFormatContext);
    m_pFormatContext = nullptr;
    m_pStream = nullptr;
    // No temporary name means that no file was opened, either because the container needs none or
    // because Open stopped earlier. There is nothing to rename or remove then.
    if (m_sPartFileName.isEmpty())
        return bComplete && bClosed;
    const QByteArray qPart = QFile::encodeName(m_sPartFileName);
    m_sPartFileName.clear();
    if (bComplete && bClosed && std::rename(qPart.constData(), QFile::encodeName(m_sFileName).constData()) == 0)
        return true;
    std::remove(qPart.constData());
    if (bComplete)
        std::fprintf(stderr, "Could not write '%s'\n", QFile::encodeName(m_sFileName).constData());
    return false;
}

// Returns 0 on success and 1 on failure, with the reason in m_nCodecStatus: 1 no encoder found, 2
// no context, 3 the codec refused to open. A context left by a failure stays until Release.
int CMovieEncoder::OpenCodec(int nFormat, bool bGlobalHeader)
{
    m_nFormat = nFormat;
    m_nNotReady = 1;
    m_pCodec = avcodec_find_encoder(s_aMovieFormats[nFormat].m_eCodecId);
    if (!m_pCodec) {
        std::fprintf(stderr, "Failed to find encoder\n");
        m_nCodecStatus = 1;
        return 1;
    }
    m_pCodecContext = avcodec_alloc_context3(m_pCodec);
    if (!m_pCodecContext) {
        std::printf("Failed to allocate the codec context\n");
        m_nCodecStatus = 2;
        return 1;
    }
    AVCodecContext* c = m_pCodecContext;
    c->width = m_nWidth;
    c->height = m_nHeight;
    c->bit_rate = m_nBitRate;
    const int nRate = MovieFrameRate(m_dPlaybackSpeed);
    // One tick is one frame, so the frame counter can serve directly as the time stamp: at 24
    // frames per second, frame 48 lies at 2 seconds.
    c->time_base = AVRational{1, nRate};
    c->framerate = AVRational{nRate, 1};
    c->max_b_frames = c->has_b_frames != 0 ? 4 : 0;
    if (s_aMovieFormats[nFormat].m_bPackedRgb) {
        c->pix_fmt = AV_PIX_FMT_RGB24;
        // Zero asks for key frames only.
        c->gop_size = 0;
    } else {
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->gop_size = 10 * c->keyint_min;
    }
    // Containers with this wish, such as MP4, store the codec's setup data once in their header.
    // The flag works only if set before the codec is opened.
    if (bGlobalHeader)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Asks for packets without look-ahead delay. It is an option private to the encoder and the
    // result is ignored, so an H.264 encoder that lacks it still opens.
    if (m_pCodec->id == AV_CODEC_ID_H264)
        av_opt_set(c->priv_data, "tune", "zerolatency", 0);
    if (avcodec_open2(c, nullptr, nullptr) < 0) {
        std::printf("Failed to open codec\n");
        m_nCodecStatus = 3;
        return 1;
    }
    m_nCodecStatus = 0;
    m_nNotReady = 0;
    return 0;
}

void CMovieEncoder::Open(const QString& sFileName, int nFormat, int nWidth, int nHeight, qint64 nBitRate,
                         double dPlaybackSpeed)
{
    // Whatever an earlier recording left is released (its file unfinished).
    Release();
    CloseOutput(false);
    // Pessimistic values first: every early return below leaves the encoder not ready, and only
    // the last line of this method changes that.
    m_nCodecStatus = 3;
    m_nNotReady = 1;
    m_nFrameStatus = 1;
    m_nFrameCounter = 0;
    m_pCodec = nullptr;
    m_sFileName = sFileName;
    if (nFormat < 0 || nFormat >= FormatCount) {
        std::fprintf(stderr, "Unknown movie format %d\n", nFormat);
        return;
    }
    m_nFormat = nFormat;
    // Format 2 gets even sides: 641 x 481 becomes 640 x 480. AddFrame reads rows of the reduced
    // width, so callers have to size their images by GetWidth and GetHeight after Open.
    if (nFormat == 2) {
        nWidth -= nWidth % 2;
        nHeight -= nHeight % 2;
    }
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_nBitRate = nBitRate;
    m_dPlaybackSpeed = dPlaybackSpeed;
    // Tested after the rounding, so a side of 1 that became 0 is rejected too.
    if (nWidth < 2 || nHeight < 2 || nWidth > 16384 || nHeight > 16384) {
        std::fprintf(stderr, "Invalid movie frame size %d x %d\n", nWidth, nHeight);
        return;
    }

    // The container first: whether it wants global headers decides how the
    // codec is opened.
    const QByteArray qName = QFile::encodeName(sFileName);
    // The extension in the file name wins over the table; the format's own container is used only
    // when FFmpeg doesn't recognise the name.
    const AVOutputFormat* pFormat = av_guess_format(nullptr, qName.constData(), nullptr);
    if (!pFormat)
        pFormat = av_guess_format(s_aMovieFormats[nFormat].m_sContainer, nullptr, nullptr);
    if (!pFormat || pFormat->video_codec == AV_CODEC_ID_NONE) {
        std::fprintf(stderr, "Could not find a container for '%s'\n", qName.constData());
        return;
    }
    if (OpenCodec(nFormat, (pFormat->flags & AVFMT_GLOBALHEADER) != 0) != 0) {
        m_nNotReady = 1;
        return;
    }
    // OpenCodec has just reported ready, but the container and the frames are still to come.
    m_nNotReady = 1;

    m_pFormatContext = avformat_alloc_context();
    if (!m_pFormatContext) {
        std::fprintf(stderr, "Output format context error\n");
        return;
    }
    m_pFormatContext->oformat = pFormat;
    // Has to come from FFmpeg's allocator, because avformat_free_context frees it with the
    // container.
    m_pFormatContext->url = av_strdup(qName.constData());
    m_pStream = avformat_new_stream(m_pFormatContext, nullptr);
    if (!m_pStream || !m_pFormatContext->url) {
        std::fprintf(stderr, "Could not alloc stream\n");
        return;
    }
    // Has to follow the opening of the codec, which fills in the setup data copied here.
    if (avcodec_parameters_from_context(m_pStream->codecpar, m_pCodecContext) < 0) {
        std::fprintf(stderr, "Could not copy the stream parameters\n");
        return;
    }
    // Only a wish: writing the header may replace it with a finer time base, which is why
    // WritePacket rescales.
    m_pStream->time_base = m_pCodecContext->time_base;
    m_pStream->avg_frame_rate = m_pCodecContext->framerate;
    m_pStream->r_frame_rate = m_pCodecContext->framerate;
    av_dump_format(m_pFormatContext, 0, qName.constData(), 1);

    if (!(pFormat->flags & AVFMT_NOFILE)) {
        // A fresh name beside the target, so that the folder's rights and
        // file system are the target's and the final rename is atomic.
        const QFileInfo qTarget(sFileName);
        QString sPart;
        // For film.mp4 this yields a name like .film.mp4.0a3f19c2.part, drawn again while such a
        // file exists.
        do {
            sPart = qTarget.absoluteDir().filePath(
                QString(".%1.%2.part").arg(qTarget.fileName()).arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0')));
        } while (QFileInfo::exists(sPart));
        if (avio_open(&m_pFormatContext->pb, QFile::encodeName(sPart).constData(), AVIO_FLAG_WRITE) < 0) {
            std::fprintf(stderr, "Could not open '%s'\n", qName.constData());
            return;
        }
        m_bOutputOpen = true;
        // Set only once the file is open, so CloseOutput never removes a file that this encoder
        // didn't create.
        m_sPartFileName = sPart;
    }
    if (avformat_write_header(m_pFormatContext, nullptr) < 0) {
        std::fprintf(stderr, "Could not write the header of '%s'\n", qName.constData());
        CloseOutput(false);
        return;
    }

    m_pRgbFrame = av_frame_alloc();
    if (!m_pRgbFrame)
        std::printf("Failed to allocate RGB24 video frame\n");
    m_pConvertedFrame = av_frame_alloc();
    if (!m_pConvertedFrame)
        std::printf("Failed to allocate YUV video frame\n");
    if (!m_pRgbFrame || !m_pConvertedFrame) {
        m_nFrameStatus = 1;
        return;
    }
    // The frame handed to the codec. AddFrame compares it with m_pRgbFrame to choose between a
    // plain copy and a conversion.
    m_pFrame = s_aMovieFormats[nFormat].m_bPackedRgb ? m_pRgbFrame : m_pConvertedFrame;
    m_pRgbFrame->format = AV_PIX_FMT_RGB24;
    m_pRgbFrame->width = m_pCodecContext->width;
    m_pRgbFrame->height = m_pCodecContext->height;
    m_pConvertedFrame->format = m_pCodecContext->pix_fmt;
    m_pConvertedFrame->width = m_pCodecContext->width;
    m_pConvertedFrame->height = m_pCodecContext->height;
    // Format and size have to be set before this call, which derives the buffer from them. Frame
    // status 1 means a missing frame or packet, 2 missing frame data, and 3 a frame that AddFrame
    // couldn't make writable.
    if (av_frame_get_buffer(m_pRgbFrame, 32) < 0) {
        std::printf("Failed to allocate the RGB24 video frame data\n");
        m_nFrameStatus = 2;
        return;
    }
    if (av_frame_get_buffer(m_pConvertedFrame, 32) < 0) {
        std::printf("Failed to allocate the YUV video frame data\n");
        m_nFrameStatus = 2;
        return;
    }
    m_pPacket = av_packet_alloc();
    if (!m_pPacket) {
        std::printf("Failed to allocate the packet\n");
        m_nFrameStatus = 1;
        return;
    }
    m_nFrameStatus = 0;
    m_nNotReady = 0;
}

int CMovieEncoder::ConvertFrame(const unsigned char* pRgb, AVFrame* pTarget)
{
    // Created for the first frame and kept for the rest, as the sizes and formats stay the same
    // until Release.
    if (!m_pScaler) {
        m_pScaler = sws_getContext(m_nWidth, m_nHeight, AV_PIX_FMT_RGB24, pTarget->width, pTarget->height,
                                   AVPixelFormat(pTarget->format), SWS_BICUBIC, nullptr, nullptr, nullptr);
        if (!m_pScaler)
            return 1;
    }
    uint8_t* aSource[4] = {};
    int aStride[4] = {};
    // Copies nothing: it points the source planes into pRgb. Alignment 1 means rows of exactly
    // width x 3 bytes.
    if (av_image_fill_arrays(aSource, aStride, pRgb, AV_PIX_FMT_RGB24, m_nWidth, m_nHeight, 1) < 0)
        return 1;
    sws_scale(m_pScaler, aSource, aStride, 0, m_nHeight, pTarget->data, pTarget->linesize);
    return 0;
}

bool CMovieEncoder::WritePacket()
{
    // One frame in codec ticks, so it has to be set before the rescaling, which converts it along
    // with the time stamps. From 1/24 to a stream base of 1/12288, the duration 1 becomes 512.
    m_pPacket->duration = 1;
    av_packet_rescale_ts(m_pPacket, m_pCodecContext->time_base, m_pStream->time_base);
    m_pPacket->stream_index = m_pStream->index;
    // Takes over the packet's data and leaves the packet blank, so the same packet can receive the
    // next output.
    if (av_interleaved_write_frame(m_pFormatContext, m_pPacket) < 0) {
        std::fprintf(stderr, "Error while writing video frame\n");
        return false;
    }
    return true;
}

bool CMovieEncoder::AddFrame(const unsigned char* pRgb)
{
    if (!pRgb || !m_pFormatContext || !IsReady())
        return false;
    if (!m_bOutputOpen && !(m_pFormatContext->oformat->flags & AVFMT_NOFILE)) {
        std::printf("no output file\n");
        return false;
    }
    // The codec may still hold the previous frame's buffers: both frames
    // are made writable (a fresh buffer if so) before they are filled.
    if (m_pFrame == m_pRgbFrame) {
        if (av_frame_make_writable(m_pRgbFrame) < 0) {
            std::printf("Failed to make RGB24 frame writable\n");
            m_nFrameStatus = 3;
            return false;
        }
        // The frame's rows may be padded for alignment, so linesize and not the width gives the
        // step in the target.
        for (int nRow = 0; nRow < m_nHeight; ++nRow)
            memcpy(m_pRgbFrame->data[0] + qint64(nRow) * m_pRgbFrame->linesize[0], pRgb + qint64(nRow) * m_nWidth * 3,
                   size_t(m_nWidth) * 3);
    } else {
        if (av_frame_make_writable(m_pConvertedFrame) < 0) {
            std::printf("Failed to make YUV frame writable\n");
            m_nFrameStatus = 3;
            return false;
        }
        if (ConvertFrame(pRgb, m_pConvertedFrame) != 0) {
            std::printf("Error converting RGB frame to YUV frame\n");
            return false;
        }
    }
    // The first frame gets time stamp 0, while the messages below count it as 1. A frame that the
    // codec then refuses has been counted too.
    m_pFrame->pts = m_nFrameCounter++;
    qCDebug(lcMovieFrames, "frame->pts %lld (frame->pict_type %d) stream index", (long long)m_pFrame->pts,
            int(m_pFrame->pict_type));
    if (avcodec_send_frame(m_pCodecContext, m_pFrame) < 0) {
        std::fprintf(stderr, "Error sending frame %d to the codec\n", m_nFrameCounter);
        return false;
    }
    // Every packet the codec has ready is written now; "try again" means it
    // holds the frame back for later.
    for (;;) {
        const int nCode = avcodec_receive_packet(m_pCodecContext, m_pPacket);
        if (nCode == AVERROR(EAGAIN)) {
            qCDebug(lcMovieFrames, "Write frame %3d held back", m_nFrameCounter);
            return true;
        }
        if (nCode < 0) {
            std::fprintf(stderr, "Write frame %3d failed, code: %d\n", m_nFrameCounter, nCode);
            return false;
        }
        qCDebug(lcMovieFrames, "Write frame %3d (size=%5d)", m_nFrameCounter, m_pPacket->size);
        if (!WritePacket())
            return false;
        qCDebug(lcMovieFrames, "%s", s_sMovieDashLine);
    }
}

bool CMovieEncoder::Finish()
{
    if (!m_pFormatContext || !m_pCodecContext)
        return false;
    if (!m_bOutputOpen && !(m_pFormatContext->oformat->flags & AVFMT_NOFILE)) {
        std::printf("no output file\n");
        return false;
    }
    bool bTrailer = false;
    // A null frame tells the codec that no more input follows, and it then hands out what it held
    // back until it reports the end. The packet is null when Open failed before allocating it.
    if (m_pPacket && avcodec_send_frame(m_pCodecContext, nullptr) >= 0) {
        for (;;) {
            const int nCode = avcodec_receive_packet(m_pCodecContext, m_pPacket);
            if (nCode == AVERROR_EOF) {
                qCDebug(lcMovieFrames, "Write frame complete");
                qCDebug(lcMovieFrames, "Writing trailer");
                // Reached only after the last packet was written; any error before leaves bTrailer
                // false, and the temporary file is dropped.
                bTrailer = av_write_trailer(m_pFormatContext) >= 0;
                if (!bTrailer)
                    std::fprintf(stderr, "Error writing the trailer\n");
                break;
            }
            if (nCode < 0) {
                std::printf("Error encoding frame\n");
                break;
            }
            qCDebug(lcMovieFrames, "Final write frame %3d (size=%5d)", m_nFrameCounter, m_pPacket->size);
            if (!WritePacket())
                break;
        }
    }
    // The I/O context remembers a failed write that no call returned. It has to be read before
    // CloseOutput frees it.
    const bool bComplete = bTrailer && (!m_bOutputOpen || m_pFormatContext->pb->error >= 0);
    Release();
    // Makes AddFrame refuse further images until the next Open.
    m_nNotReady = 1;
    return CloseOutput(bComplete);
}
