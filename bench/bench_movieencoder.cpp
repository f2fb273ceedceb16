// Movie encoding: 300 full-HD frames of varied content per format through
// CMovieEncoder, beside the ffmpeg program fed the same RGB bytes on its
// standard input ("-f rawvideo -pix_fmt rgb24") with the same codec and
// settings; then the RGB-to-YUV conversion of one frame alone with the
// encoder's bicubic scaler beside a plain point scaler.
// Run: build/bench/bench_movieencoder
#include "postprocessing/movieencoder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

// One RGB frame takes 1920 * 1080 * 3 = 6,220,800 bytes. Keeping 30 distinct frames needs about
// 187 MB, where all 300 would need about 1.87 GB. Each distinct frame is used ten times per movie.
constexpr int MovieWidth = 1920;
constexpr int MovieHeight = 1080;
constexpr int MovieFrames = 300;
constexpr int DistinctFrames = 30;

QTemporaryDir& BenchDir()
{
    static QTemporaryDir s_qDir;
    return s_qDir;
}

// Thirty frames of moving bands, rings and noise, cycled through the movie.
const std::vector<std::vector<unsigned char>>& BenchFrames()
{
    static std::vector<std::vector<unsigned char>> s_qFrames;
    if (!s_qFrames.empty())
        return s_qFrames;
    // The fixed seed gives the same bytes in every run, so results can be compared. The state
    // carries on from pixel to pixel and frame to frame, wrapping at 32 bits.
    quint32 nSeed = 12345;
    for (int f = 0; f < DistinctFrames; ++f) {
        std::vector<unsigned char> v(size_t(MovieWidth) * MovieHeight * 3);
        for (int y = 0; y < MovieHeight; ++y)
            for (int x = 0; x < MovieWidth; ++x) {
                unsigned char* p = &v[(size_t(y) * MovieWidth + x) * 3];
                const double r = std::hypot(x - 960.0 - 20.0 * f, y - 540.0);
                nSeed = nSeed * 1664525u + 1013904223u;
                // Each channel stays within a byte. Red wraps at 256 and shifts by 8 per frame,
                // green swings between 0 and 255, and blue is 0 or 160 plus noise of 0 to 63, at
                // most 223. The ring centre moves from x = 960 in frame 0 to 1540 in frame 29.
                p[0] = uchar((x + 8 * f) & 0xff);
                p[1] = uchar(127.5 + 127.5 * std::sin(r / 25.0 - f * 0.3));
                p[2] = uchar(((y / 40 + f) % 2) * 160 + ((nSeed >> 24) & 0x3f));
            }
        s_qFrames.push_back(std::move(v));
    }
    return s_qFrames;
}

// The position is the format number passed to CMovieEncoder, so the order must follow its formats.
// Otherwise the two programs would be compared with different codecs.
const char* const s_aBenchEncoders[CMovieEncoder::FormatCount] = {"libx264", "mpeg4", "wmv2", "msmpeg4", "qtrle"};

void BM_MovieEncoder(benchmark::State& state)
{
    const int nFormat = int(state.range(0));
    const auto& qFrames = BenchFrames();
    // This instance only supplies the extension and the codec label. The movies are written by a
    // new encoder in each iteration.
    CMovieEncoder qNames;
    const QString sFile = BenchDir().filePath(QString("ours%1.%2").arg(nFormat).arg(qNames.GetContainerExtension(nFormat)));
    for (auto _ : state) {
        CMovieEncoder e;
        e.Open(sFile, nFormat, MovieWidth, MovieHeight, 8000000, 1.0);
        if (!e.IsReady()) {
            state.SkipWithError("encoder not ready");
            return;
        }
        for (int f = 0; f < MovieFrames; ++f)
            e.AddFrame(qFrames[f % DistinctFrames].data());
        // Finishing is part of the measured time, as the ffmpeg run is also timed until its
        // process has ended.
        if (!e.Finish())
            state.SkipWithError("finish failed");
    }
    state.SetLabel(qNames.GetCodecName(nFormat).toStdString());
    state.counters["fps"] = benchmark::Counter(double(MovieFrames) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_FfmpegProgram(benchmark::State& state)
{
    const int nFormat = int(state.range(0));
    const auto& qFrames = BenchFrames();
    CMovieEncoder qNames;
    const QString sFile =
        BenchDir().filePath(QString("ffmpeg%1.%2").arg(nFormat).arg(qNames.GetContainerExtension(nFormat)));
    // ffmpeg applies options to the file that follows them, so those before "-i" describe the raw
    // input, which has no header to give its size or pixel format. Those added later belong to the
    // output, and the file name must therefore come last.
    QStringList qArguments{"-y", "-v", "error", "-f", "rawvideo", "-pix_fmt", "rgb24", "-s",
                           QString("%1x%2").arg(MovieWidth).arg(MovieHeight), "-r", "24", "-i", "-",
                           "-c:v", s_aBenchEncoders[nFormat]};
    if (nFormat == 0)
        qArguments << "-tune" << "zerolatency";
    // Format 4 keeps RGB and gets no bit rate. The others get 4:2:0 YUV at 8 Mbit/s, the same
    // figure as the 8000000 given to CMovieEncoder.
    if (nFormat == 4)
        qArguments << "-pix_fmt" << "rgb24" << "-g" << "0";
    else
        qArguments << "-pix_fmt" << "yuv420p" << "-b:v" << "8M" << "-g" << "250" << "-bf" << "0";
    if (nFormat == 2 || nFormat == 3)
        qArguments << "-f" << "asf";
    qArguments << sFile;
    for (auto _ : state) {
        QProcess q;
        q.start("ffmpeg", qArguments);
        if (!q.waitForStarted()) {
            state.SkipWithError("ffmpeg did not start");
            return;
        }
        for (int f = 0; f < MovieFrames; ++f) {
            const auto& v = qFrames[f % DistinctFrames];
            q.write(reinterpret_cast<const char*>(v.data()), qint64(v.size()));
            // QProcess buffers what is written, so draining it after each frame keeps no more than
            // one frame of about 6.2 MB waiting instead of the whole movie.
            while (q.bytesToWrite() > 0)
                q.waitForBytesWritten(-1);
        }
        // Closing the channel signals the end of the input. Without it ffmpeg would go on waiting
        // for frames and the wait below, which has no time limit, would not return.
        q.closeWriteChannel();
        q.waitForFinished(-1);
        if (q.exitCode() != 0)
            state.SkipWithError("ffmpeg failed");
    }
    state.SetLabel(s_aBenchEncoders[nFormat]);
    state.counters["fps"] = benchmark::Counter(double(MovieFrames) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_RgbToYuv(benchmark::State& state)
{
    // Source and target have the same size, so the flag affects only how the conversion samples,
    // chiefly in the chroma planes, which have half the width and height.
    const int nFlags = state.range(0) == 0 ? SWS_BICUBIC : SWS_POINT;
    SwsContext* pScaler = sws_getContext(MovieWidth, MovieHeight, AV_PIX_FMT_RGB24, MovieWidth, MovieHeight,
                                         AV_PIX_FMT_YUV420P, nFlags, nullptr, nullptr, nullptr);
    uint8_t* aTarget[4] = {};
    int aTargetStride[4] = {};
    av_image_alloc(aTarget, aTargetStride, MovieWidth, MovieHeight, AV_PIX_FMT_YUV420P, 32);
    const auto& qFrames = BenchFrames();
    int f = 0;
    for (auto _ : state) {
        uint8_t* aSource[4] = {};
        int aSourceStride[4] = {};
        // This only sets pointers and strides into the existing frame, without copying pixels.
        // Alignment 1 matches its tightly packed rows of 5760 bytes.
        av_image_fill_arrays(aSource, aSourceStride, qFrames[f++ % DistinctFrames].data(), AV_PIX_FMT_RGB24,
                             MovieWidth, MovieHeight, 1);
        sws_scale(pScaler, aSource, aSourceStride, 0, MovieHeight, aTarget, aTargetStride);
        benchmark::DoNotOptimize(aTarget[0][0]);
    }
    // av_image_alloc puts all planes in one buffer, so freeing the first pointer releases them
    // all.
    av_freep(&aTarget[0]);
    sws_freeContext(pScaler);
    state.SetLabel(state.range(0) == 0 ? "bicubic" : "point");
}

} // namespace

// Wall-clock time is needed for the fps rates, since ffmpeg encodes in another process whose CPU
// time isn't counted here. For example, 300 frames in 5 s give 60 fps.
BENCHMARK(BM_MovieEncoder)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FfmpegProgram)->DenseRange(0, 4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RgbToYuv)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication qApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
