// The movie encoder, judged by ffprobe and ffmpeg: codec, container, size,
// frame count, frame rate and decoded colours of the five formats; the
// container fallback; file names outside Latin-1; truthful results when
// the container, the folder or a write refuses; and the recordings' writer
// that encodes on a worker thread.
#include "postprocessing/movieencoder.h"
#include "postprocessing/movierecording.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <vector>

namespace {

// The defaults stand for a failed probe: ProbeMovie returns them untouched when ffprobe fails, so
// a test that compares a frame count or a rate then fails on 0 or an empty string even without
// looking at m_bOk.
struct SProbe
{
    bool m_bOk = false;
    QString m_sCodec;
    QString m_sContainer;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nFrames = 0;
    QString m_sRate;
};

// Has ffprobe decode the first video stream and count its frames, so the number comes from the
// pictures themselves and not from a count the container header may claim.
SProbe ProbeMovie(const QString& sPath)
{
    SProbe s;
    QProcess q;
    q.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                        "stream=codec_name,width,height,r_frame_rate,nb_read_frames:format=format_name", "-of",
                        "json", sPath});
    // waitForFinished is also false when the program could not be started, so a missing tool, a
    // timeout of 60 seconds and an unreadable movie end in the same empty result.
    if (!q.waitForFinished(60000) || q.exitCode() != 0)
        return s;
    const QJsonObject o = QJsonDocument::fromJson(q.readAllStandardOutput()).object();
    const QJsonObject st = o["streams"].toArray().at(0).toObject();
    s.m_sCodec = st["codec_name"].toString();
    s.m_nWidth = st["width"].toInt();
    s.m_nHeight = st["height"].toInt();
    // ffprobe writes this count as a JSON string, unlike width and height; toInt directly on the
    // JSON value would give 0.
    s.m_nFrames = st["nb_read_frames"].toString().toInt();
    s.m_sRate = st["r_frame_rate"].toString();
    s.m_sContainer = o["format"].toObject()["format_name"].toString();
    // Missing keys and an empty stream list turn into empty values on the way here, so the codec
    // name is what tells a real video stream from none.
    s.m_bOk = !s.m_sCodec.isEmpty();
    return s;
}

// The decoded frames as RGB bytes.
QByteArray DecodeMovie(const QString& sPath)
{
    QProcess q;
    // Raw rgb24 output has no headers and no row padding: frame f starts at byte f * width *
    // height * 3, which the callers rely on when they index it.
    q.start("ffmpeg", {"-v", "error", "-i", sPath, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    if (!q.waitForFinished(60000) || q.exitCode() != 0)
        return QByteArray();
    return q.readAllStandardOutput();
}

// Builds one picture in the layout that AddFrame is given in these tests: rows without padding,
// three bytes per pixel in the order red, green, blue. The cast comes first so that the product is
// computed in size_t and not in int.
std::vector<unsigned char> SolidFrame(int w, int h, QColor c)
{
    std::vector<unsigned char> v(size_t(w) * h * 3);
    for (size_t i = 0; i < v.size(); i += 3) {
        v[i] = uchar(c.red());
        v[i + 1] = uchar(c.green());
        v[i + 2] = uchar(c.blue());
    }
    return v;
}

// Writes one solid frame per colour and reports true only if the opening, each frame and the
// closing succeeded. A false return leaves the encoder to its destructor without a Finish.
bool EncodeSolid(const QString& sPath, int nFormat, int w, int h, const QList<QColor>& qColors, double dSpeed = 1.0)
{
    CMovieEncoder e;
    e.Open(sPath, nFormat, w, h, 8000000, dSpeed);
    if (!e.IsReady())
        return false;
    for (const QColor& c : qColors) {
        // The frame takes its size from the encoder and not from w and h, because an odd size is
        // rounded: asked for 641 x 481, the encoder works at 640 x 480, and a buffer of the asked
        // width would shear the picture.
        const auto v = SolidFrame(e.GetWidth(), e.GetHeight(), c);
        if (!e.AddFrame(v.data()))
            return false;
    }
    return e.Finish();
}

// Counts this process's open descriptors through Linux's /proc. Listing the folder needs a
// descriptor of its own, which is part of each count alike, so only differences between two calls
// mean something. QDir::System brings in pipes and sockets, whose links point to no regular file.
int OpenDescriptors()
{
    return QDir("/proc/self/fd").entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size();
}

} // namespace

// The test functions share one temporary folder, which goes away with the object. Each therefore
// needs file names of its own, and the checks for leftovers can see what an earlier function left
// behind.
class TestMovieEncoder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QString Path(const QString& s) const { return m_qDir.filePath(s); }

private slots:
    // A skip in initTestCase skips all the test functions, so a machine without the tool reports a
    // skip and not a row of failures.
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        if (QStandardPaths::findExecutable("ffprobe").isEmpty())
            QSKIP("ffprobe is not installed");
    }

    // The position in these lists is the format number that Open takes, 0 to 4, so reordering a
    // list would change what the numbers in the other tests mean. Index 5 lies just past the end
    // and gives an empty name.
    void formatTable()
    {
        CMovieEncoder e;
        QCOMPARE(CMovieEncoder::GetFileFilters(),
                 QStringList({"H264 movie (*.mp4)", "MPEG4 movie (*.mp4)", "WMV2 movie (*.wmv)",
                              "MSMPEG4 movie (*.wmv)", "QTRLE movie (*.mov)"}));
        QCOMPARE(CMovieEncoder::GetFileExtensions(), QStringList({"mp4", "mp4", "wmv", "wmv", "mov"}));
        QCOMPARE(e.GetCodecName(3), QString("msmpeg4"));
        QCOMPARE(e.GetContainerExtension(4), QString("mov"));
        QCOMPARE(e.GetCodecName(5), QString());
        QVERIFY(!e.IsReady());
    }

    // sContainer is a prefix, since ffprobe names the MP4 and MOV family by one comma-separated
    // list. The tolerance is per colour channel: 12 for the lossy codecs, 0 for QTRLE, which is
    // lossless.
    void formats_data()
    {
        QTest::addColumn<int>("nFormat");
        QTest::addColumn<QString>("sFile");
        QTest::addColumn<QSize>("qAsked");
        QTest::addColumn<QString>("sCodec");
        QTest::addColumn<QString>("sContainer");
        QTest::addColumn<QSize>("qWritten");
        QTest::addColumn<int>("nTolerance");
        QTest::newRow("H264") << 0 << "a.mp4" << QSize(64, 48) << "h264" << "mov,mp4" << QSize(64, 48) << 12;
        QTest::newRow("MPEG4") << 1 << "b.mp4" << QSize(64, 48) << "mpeg4" << "mov,mp4" << QSize(64, 48) << 12;
        QTest::newRow("WMV2, odd size rounded") << 2 << "c.wmv" << QSize(641, 481) << "wmv2" << "asf"
                                                << QSize(640, 480) << 12;
        QTest::newRow("MSMPEG4") << 3 << "d.wmv" << QSize(64, 48) << "msmpeg4v3" << "asf" << QSize(64, 48) << 12;
        QTest::newRow("QTRLE, exact") << 4 << "e.mov" << QSize(64, 48) << "qtrle" << "mov,mp4" << QSize(64, 48) << 0;
    }

    void formats()
    {
        QFETCH(int, nFormat);
        QFETCH(QString, sFile);
        QFETCH(QSize, qAsked);
        QFETCH(QString, sCodec);
        QFETCH(QString, sContainer);
        QFETCH(QSize, qWritten);
        QFETCH(int, nTolerance);
        // The two reds in a row count as two frames: an encoder that dropped a repeated picture
        // would give 6 and not 7.
        const QList<QColor> qColors{Qt::red, Qt::green, Qt::blue, Qt::white, Qt::red, Qt::red, Qt::green};
        QVERIFY(EncodeSolid(Path(sFile), nFormat, qAsked.width(), qAsked.height(), qColors));
        const SProbe s = ProbeMovie(Path(sFile));
        QVERIFY(s.m_bOk);
        QCOMPARE(s.m_sCodec, sCodec);
        QVERIFY2(s.m_sContainer.startsWith(sContainer), qPrintable(s.m_sContainer));
        QCOMPARE(QSize(s.m_nWidth, s.m_nHeight), qWritten);
        QCOMPARE(s.m_nFrames, qColors.size());
        // 24 frames per second is the rate at speed 1.0, the default of EncodeSolid.
        QCOMPARE(s.m_sRate, QString("24/1"));
        const QByteArray qRgb = DecodeMovie(Path(sFile));
        const int nFrameBytes = qWritten.width() * qWritten.height() * 3;
        // Has to pass before the loop, which reads through a raw pointer and would run past the
        // end of a shorter result.
        QCOMPARE(qRgb.size(), nFrameBytes * qColors.size());
        for (int f = 0; f < qColors.size(); ++f) {
            // The middle pixel, and for the exact codec every pixel.
            const int nFrom = nTolerance == 0 ? 0 : (qWritten.height() / 2 * qWritten.width() + qWritten.width() / 2) * 3;
            const int nTo = nTolerance == 0 ? nFrameBytes : nFrom + 3;
            for (int i = nFrom; i < nTo; i += 3) {
                const uchar* p = reinterpret_cast<const uchar*>(qRgb.constData()) + f * nFrameBytes + i;
                const QColor c = qColors[f];
                QVERIFY2(qAbs(p[0] - c.red()) <= nTolerance && qAbs(p[1] - c.green()) <= nTolerance &&
                             qAbs(p[2] - c.blue()) <= nTolerance,
                         qPrintable(QString("frame %1: %2 %3 %4").arg(f).arg(p[0]).arg(p[1]).arg(p[2])));
            }
        }
    }

    // The speed scales the rate of 24: 2.0 gives 48, 1.3 gives 31.2 and is written as 31, and 0.01
    // gives 0.24, which is lifted to 1 because a rate of 0 would be no movie. The frame count
    // stays 3 in each row: speed changes the timing and not the pictures.
    void playbackSpeed_data()
    {
        QTest::addColumn<double>("dSpeed");
        QTest::addColumn<QString>("sRate");
        QTest::newRow("0.01 rounds up to 1") << 0.01 << "1/1";
        QTest::newRow("2") << 2.0 << "48/1";
        QTest::newRow("1.3") << 1.3 << "31/1";
    }

    void playbackSpeed()
    {
        QFETCH(double, dSpeed);
        QFETCH(QString, sRate);
        const QString sFile = Path(QString("speed%1.mov").arg(dSpeed));
        QVERIFY(EncodeSolid(sFile, 4, 32, 32, {Qt::red, Qt::blue, Qt::green}, dSpeed));
        const SProbe s = ProbeMovie(sFile);
        QCOMPARE(s.m_sRate, sRate);
        QCOMPARE(s.m_nFrames, 3);
    }

    // The extension xyz names no container, so the encoder has to fall back on the format's
    // default. That works for mp4 and mov, which are also names of FFmpeg containers; the one for
    // .wmv files is named asf.
    void containerFallback_data()
    {
        QTest::addColumn<int>("nFormat");
        QTest::addColumn<bool>("bReady");
        QTest::newRow("H264 in the mp4 default") << 0 << true;
        QTest::newRow("MPEG4 in the mp4 default") << 1 << true;
        QTest::newRow("WMV2: no container named wmv") << 2 << false;
        QTest::newRow("MSMPEG4: no container named wmv") << 3 << false;
        QTest::newRow("QTRLE in the mov default") << 4 << true;
    }

    void containerFallback()
    {
        QFETCH(int, nFormat);
        QFETCH(bool, bReady);
        const QString sFile = Path(QString("fallback%1.xyz").arg(nFormat));
        CMovieEncoder e;
        e.Open(sFile, nFormat, 32, 32, 1000000, 1.0);
        QCOMPARE(e.IsReady(), bReady);
        if (!bReady) {
            // An encoder that is not ready must refuse a frame and not touch it. The temporary
            // vector lives until the end of the full expression, so the pointer is valid during
            // the call.
            QVERIFY(!e.AddFrame(SolidFrame(32, 32, Qt::red).data()));
            return;
        }
        QVERIFY(e.AddFrame(SolidFrame(32, 32, Qt::red).data()));
        QVERIFY(e.Finish());
        QCOMPARE(ProbeMovie(sFile).m_nFrames, 1);
    }

    // Covers a name that Latin-1 can hold and two that it cannot, with spaces and a folder outside
    // ASCII among them.
    void namesInTheFileSystemEncoding()
    {
        QVERIFY(QDir(m_qDir.path()).mkpath("Läufe"));
        for (const QString& sName : {QString("Läufe/Ström 1.mp4"), QString("Фильм.mp4"), QString("映画 2.mov")}) {
            const int nFormat = sName.endsWith(".mov") ? 4 : 0;
            QVERIFY2(EncodeSolid(Path(sName), nFormat, 32, 32, {Qt::red, Qt::green}), qPrintable(sName));
            const QFileInfo qFileInfo(Path(sName));
            // Compares the name as the folder lists it, so a file written under differently
            // encoded bytes is noticed here by name, before ffprobe is asked for the frames.
            QVERIFY2(QDir(qFileInfo.absolutePath()).entryList(QDir::Files).contains(qFileInfo.fileName()), qPrintable(sName));
            QCOMPARE(ProbeMovie(Path(sName)).m_nFrames, 2);
        }
        // Nothing but the movies is left in the folders (no temporary files,
        // no Latin-1 look-alikes).
        QCOMPARE(QDir(Path("Läufe")).entryList(QDir::Files | QDir::Hidden), QStringList{"Ström 1.mp4"});
    }

    void refusalsLeaveNoFile()
    {
        // A folder that does not exist: not ready, nothing created.
        {
            CMovieEncoder e;
            e.Open(Path("missing/m.mp4"), 0, 32, 32, 1000000, 1.0);
            QVERIFY(!e.IsReady());
            QVERIFY(!e.AddFrame(SolidFrame(32, 32, Qt::red).data()));
            QVERIFY(!e.Finish());
        }
        QVERIFY(!QFileInfo::exists(Path("missing")));
        // The MP4 container refuses WMV2 at its header: not ready, and an
        // earlier movie of that name is kept.
        QFile qOld(Path("kept.mp4"));
        // The earlier movie is written and closed first, so its bytes are on disk before the
        // encoder gets the same name. Reading them back below shows that a refused start neither
        // truncated nor replaced the file.
        QVERIFY(qOld.open(QIODevice::WriteOnly));
        qOld.write("earlier movie");
        qOld.close();
        {
            CMovieEncoder e;
            e.Open(Path("kept.mp4"), 2, 32, 32, 1000000, 1.0);
            QVERIFY(!e.IsReady());
            QVERIFY(!e.AddFrame(SolidFrame(32, 32, Qt::red).data()));
        }
        QVERIFY(qOld.open(QIODevice::ReadOnly));
        QCOMPARE(qOld.readAll(), QByteArray("earlier movie"));
        qOld.close();
        // Absurd sizes and format indexes.
        for (QSize q : {QSize(0, 32), QSize(1, 1), QSize(-4, 8), QSize(100000, 2)}) {
            CMovieEncoder e;
            e.Open(Path("size.mp4"), 0, q.width(), q.height(), 1000000, 1.0);
            QVERIFY(!e.IsReady());
        }
        CMovieEncoder e;
        e.Open(Path("format.mp4"), 7, 32, 32, 1000000, 1.0);
        QVERIFY(!e.IsReady());
        // Names with a leading dot are listed only with QDir::Hidden. The pattern .*part has no
        // test name in it, so it also finds partial files from the other functions run so far in
        // this folder.
        QCOMPARE(QDir(m_qDir.path()).entryList({"size*", "format*", ".*part"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // Calls in the wrong order must return false and change nothing: before Open, with a null
    // frame, and after Finish. The one frame found by the probe shows that neither the null frame
    // nor the late one was written.
    void misuse()
    {
        const auto v = SolidFrame(32, 32, Qt::blue);
        CMovieEncoder e;
        QVERIFY(!e.AddFrame(v.data()));
        QVERIFY(!e.Finish());
        e.Open(Path("twice.mov"), 4, 32, 32, 1000000, 1.0);
        QVERIFY(e.IsReady());
        QVERIFY(!e.AddFrame(nullptr));
        QVERIFY(e.AddFrame(v.data()));
        QVERIFY(e.Finish());
        QVERIFY(!e.Finish());
        QVERIFY(!e.AddFrame(v.data()));
        QCOMPARE(ProbeMovie(Path("twice.mov")).m_nFrames, 1);

        // Destroyed without Finish: the file is closed and, having no
        // trailer, not passed off as a movie.
        const int nDescriptors = OpenDescriptors();
        {
            // The block runs the destructor before the counts are compared. The check inside it
            // proves that the encoder holds a file open at that point, without which an equal
            // count afterwards would prove nothing.
            CMovieEncoder f;
            f.Open(Path("unfinished.mp4"), 0, 32, 32, 1000000, 1.0);
            QVERIFY(f.IsReady());
            QVERIFY(f.AddFrame(v.data()));
            QVERIFY(OpenDescriptors() > nDescriptors);
        }
        QCOMPARE(OpenDescriptors(), nDescriptors);
        QCOMPARE(QDir(m_qDir.path()).entryList({"*unfinished*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    void failedWriteIsReported()
    {
        // A file-size limit makes the writes fail part way (EFBIG once the
        // signal is ignored); the limit is lifted again afterwards.
        bool bRefused = false;
        // The start values are the ones that fail the checks below, so an encoder that never got
        // ready cannot pass by accident.
        bool bFinished = true;
        {
            // The limit lives in this block only, so it is lifted before the folder is examined.
            // It is declared before the encoder and thus still holds while the encoder is
            // destroyed.
            CFileSizeLimit qLimit(200000);
            QVERIFY(qLimit.IsSet());
            CMovieEncoder e;
            e.Open(Path("limited.mov"), 4, 320, 240, 1000000, 1.0);
            if (e.IsReady()) {
                std::vector<unsigned char> v(320 * 240 * 3);
                quint32 nSeed = 1;
                for (int f = 0; f < 60 && !bRefused; ++f) {
                    // Run-length coding shrinks flat pictures to almost nothing, so noise is
                    // needed to reach the limit: one frame is 230,400 bytes, already more than
                    // 200,000. The generator wraps at 32 bits, which is defined for unsigned
                    // numbers, and the fixed seed makes each run the same.
                    for (unsigned char& c : v)
                        c = uchar((nSeed = nSeed * 1664525u + 1013904223u) >> 24);
                    bRefused = !e.AddFrame(v.data());
                }
                // Once a frame was refused, Finish has to report failure too, and the listing
                // below must show neither the movie nor a partial file.
                bFinished = e.Finish();
            }
        }
        QVERIFY(bRefused);
        QVERIFY(!bFinished);
        QCOMPARE(QDir(m_qDir.path()).entryList({"*limited*"}, QDir::Files | QDir::Hidden), QStringList());
    }

    // The recordings' writer encodes on its worker thread: the frames in
    // the order given, each the top-left W x H of its image as RGB, images
    // that do not fit turned away; a failed write ends in a refused frame or
    // a failed finish, and no file.
    void frameWriterOnItsThread()
    {
        const QList<QColor> qColors{Qt::red, Qt::green, Qt::blue, Qt::white, Qt::black, Qt::yellow, Qt::cyan};
        {
            CMovieEncoder e;
            e.Open(Path("writer.mov"), 4, 32, 32, 1000000, 1.0);
            QVERIFY(e.IsReady());
            // The encoder and the buffer are declared before the writer, so they are destroyed
            // after it and outlive its worker thread. The buffer holds one RGB frame of the
            // writer's size.
            std::vector<unsigned char> qBuffer(32 * 32 * 3);
            MovieRecording::CFrameWriter w(e, 32, 32, qBuffer.data());
            QVERIFY(!w.Fits(QImage()));
            QVERIFY(!w.Fits(QImage(32, 31, QImage::Format_ARGB32_Premultiplied)));
            for (int i = 0; i < qColors.size(); ++i) {
                // Larger images give their top-left corner.
                QImage q(32 + i % 3, 32 + i % 2, QImage::Format_ARGB32_Premultiplied);
                q.fill(Qt::magenta);
                for (int y = 0; y < 32; ++y)
                    for (int x = 0; x < 32; ++x)
                        q.setPixel(x, y, qColors[i].rgb());
                QVERIFY(w.Fits(q));
                QVERIFY(w.Add(q));
            }
            // The writer finishes before the encoder: frames may still be waiting for the worker,
            // and they must be in the encoder before the movie is closed. A frame given afterwards
            // is refused.
            QVERIFY(w.Finish());
            QVERIFY(!w.Add(QImage(32, 32, QImage::Format_RGB32)));
            QVERIFY(e.Finish());
        }
        const QByteArray qFrames = DecodeMovie(Path("writer.mov"));
        // Guards the raw comparison below, which reads 3072 bytes per frame. QTRLE is exact, so
        // whole frames can be compared byte by byte, and the distinct colours also prove the
        // order.
        QCOMPARE(qFrames.size(), qColors.size() * 32 * 32 * 3);
        for (int i = 0; i < qColors.size(); ++i) {
            const auto v = SolidFrame(32, 32, qColors[i]);
            QVERIFY2(std::equal(v.begin(), v.end(), reinterpret_cast<const uchar*>(qFrames.constData()) + i * v.size()),
                     qPrintable(QString::number(i)));
        }

        bool bRefused = false;
        bool bFinished = true;
        {
            CFileSizeLimit qLimit(200000);
            QVERIFY(qLimit.IsSet());
            CMovieEncoder e;
            e.Open(Path("writerlimited.mov"), 4, 320, 240, 1000000, 1.0);
            QVERIFY(e.IsReady());
            std::vector<unsigned char> qBuffer(320 * 240 * 3);
            MovieRecording::CFrameWriter w(e, 320, 240, qBuffer.data());
            quint32 nSeed = 1;
            for (int f = 0; f < 60 && !bRefused; ++f) {
                QImage q(320, 240, QImage::Format_RGB32);
                for (int y = 0; y < 240; ++y)
                    for (int x = 0; x < 320; ++x)
                        q.setPixel(x, y, (nSeed = nSeed * 1664525u + 1013904223u) >> 8);
                bRefused = !w.Add(q);
            }
            // Only the combined result is checked, since the worker may meet the failed write
            // after the last Add has returned. If the writer reports failure, the encoder's Finish
            // is not called at all and its destructor has to clear the file away.
            bFinished = w.Finish() && e.Finish();
        }
        QVERIFY(!bFinished);
        QCOMPARE(QDir(m_qDir.path()).entryList({"*writerlimited*"}, QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_MAIN(TestMovieEncoder)
#include "tst_movieencoder.moc"
