// Built-in colour tables, their texture images and the colormap record.
#include "core/nametables.h"
#include "render/colormap/colormap.h"
#include "render/colormap/colormaptables.h"

#include <QColor>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QStringList>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

// Channels are stored as 64-bit integers. QColor is invalid when a component lies outside 0 to
// 255, so a bad entry shows up in isValid() instead of being wrapped.
QColor Entry(int nTable, int nEntry)
{
    return QColor(int(ColormapRedChannels()[nTable][nEntry]), int(ColormapGreenChannels()[nTable][nEntry]),
                  int(ColormapBlueChannels()[nTable][nEntry]));
}

// Texels are packed as three bytes, red, green, blue; texel 1023 occupies bytes 3069 to 3071. The
// quint8 casts matter because char may be signed, which would turn 255 into -1.
QColor Texel(int nTable, int j)
{
    const QByteArray& q = ColormapTextureImages()[nTable];
    return QColor(quint8(q[3 * j]), quint8(q[3 * j + 1]), quint8(q[3 * j + 2]));
}

// Debian's interpreter carries python3-matplotlib; a user's own python3 may not.
QString MatplotlibPython()
{
    for (const QString& s : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess q;
        q.start(s, {"-c", "import matplotlib"});
        // An interpreter that cannot start, takes over 30 seconds or fails the import is passed
        // over for the next. An empty result tells the caller to skip.
        if (q.waitForFinished(30000) && q.exitStatus() == QProcess::NormalExit && q.exitCode() == 0)
            return s;
    }
    return QString();
}

} // namespace

// Checks the tables from three sides: raw entries, the 1024-texel images made from them, and
// colour lookup through SColormap. Tables are addressed by their position in the name list, so
// reordering the names would shift the expectations throughout.
class TestColorTables : public QObject
{
    Q_OBJECT

private slots:
    // Constructs one record before the other slots run, because they and their data functions
    // index the shared names and tables directly.
    void initTestCase() { SColormap qFirst; Q_UNUSED(qFirst); }

    void StoresAreBuiltOnceInNameOrder()
    {
        // Entry counts by table index. RGB LINEAR has 101 because it joins five corner colours by
        // four segments of 25 steps: 4 * 25 + 1.
        const QVector<qint64> qExpected = {67, 81, 64, 64, 64, 255, 256, 255, 20, 3, 3, 3, 3, 255, 255, 255, 255, 101};
        QCOMPARE(GetColormapNames().size(), 18);
        QCOMPARE(GetColormapNames().first(), QString("NASA1"));
        QCOMPARE(GetColormapNames().at(13), QString("Magma"));
        QCOMPARE(GetColormapNames().last(), QString("RGB LINEAR"));
        QCOMPARE(ColormapEntryCounts(), qExpected);
        const QByteArray qBefore = ColormapTextureImages()[5];
        // The pointer outlives the temporary record it came from, so the texture bytes must belong
        // to the shared store. It is compared later but not dereferenced.
        const uchar* pBefore = SColormap().GetTextureData();
        // A second fill must change nothing: appending would raise the sizes above 18, and
        // rebuilding the images could move the data that pBefore points to.
        FillColormapTables();
        SColormap qSecond;
        QCOMPARE(ColormapRedChannels().size(), 18);
        QCOMPARE(ColormapGreenChannels().size(), 18);
        QCOMPARE(ColormapBlueChannels().size(), 18);
        QCOMPARE(ColormapTextureImages().size(), 18);
        QCOMPARE(ColormapTextureImages()[5], qBefore);
        QCOMPARE(qSecond.GetTextureData(), pBefore);
        for (int i = 0; i < 18; ++i) {
            QCOMPARE(qint64(ColormapRedChannels()[i].size()), qExpected[i]);
            QCOMPARE(ColormapGreenChannels()[i].size(), ColormapRedChannels()[i].size());
            QCOMPARE(ColormapBlueChannels()[i].size(), ColormapRedChannels()[i].size());
            // 1024 texels of 3 bytes, whatever the number of entries in the table.
            QCOMPARE(ColormapTextureImages()[i].size(), 3072);
            for (int k = 0; k < ColormapRedChannels()[i].size(); ++k) {
                const QColor q = Entry(i, k);
                QVERIFY2(q.isValid(), qPrintable(QString("table %1 entry %2").arg(i).arg(k)));
            }
        }
    }

    void Rows_data()
    {
        QTest::addColumn<int>("nTable");
        QTest::addColumn<int>("nEntry");
        QTest::addColumn<QColor>("qColor");
        // Table index, entry index, then the expected red, green and blue.
        struct SRow { int t, e, r, g, b; };
        // Samples chosen at ends, corners and ramp neighbours. In table 17 the ramps count in tens
        // from their zero end while the corners are full: entry 24 has green 24 * 10 = 240, entry
        // 25 has 255, and entry 49 has blue 10 just before it reaches 0 at entry 50.
        const SRow rows[] = {
            {0, 0, 0, 1, 255}, {0, 20, 0, 255, 251}, {0, 32, 255, 247, 0}, {0, 56, 255, 0, 0}, {0, 66, 255, 127, 255},
            {0, 31, 252, 255, 0}, {0, 24, 0, 255, 4},
            {1, 0, 0, 0, 25}, {1, 9, 0, 1, 255}, {1, 75, 255, 127, 255}, {1, 80, 255, 255, 255},
            {2, 0, 255, 0, 0}, {2, 1, 255, 23, 0}, {2, 16, 127, 255, 0}, {2, 32, 0, 255, 255}, {2, 48, 127, 0, 255},
            {2, 63, 255, 0, 23},
            {3, 0, 0, 0, 135}, {3, 8, 0, 7, 255}, {3, 24, 7, 255, 247}, {3, 32, 135, 255, 119}, {3, 40, 255, 247, 0},
            {3, 56, 247, 0, 0}, {3, 63, 135, 0, 0},
            {4, 0, 10, 0, 0}, {4, 7, 85, 0, 0}, {4, 23, 255, 0, 0}, {4, 24, 255, 10, 0}, {4, 47, 255, 255, 0},
            {4, 48, 255, 255, 15}, {4, 63, 255, 255, 255},
            {5, 0, 45, 0, 36}, {5, 32, 23, 69, 143}, {5, 64, 27, 115, 135}, {5, 96, 40, 152, 113}, {5, 128, 72, 183, 77},
            {5, 160, 177, 200, 80}, {5, 192, 254, 180, 134}, {5, 224, 255, 201, 201}, {5, 254, 255, 255, 255},
            {6, 0, 7, 7, 254}, {6, 32, 88, 88, 217}, {6, 64, 116, 116, 201}, {6, 96, 140, 140, 190},
            {6, 128, 163, 163, 179}, {6, 160, 186, 186, 164}, {6, 192, 209, 209, 144}, {6, 224, 232, 232, 112},
            {6, 255, 254, 254, 13},
            {7, 0, 0, 0, 40}, {7, 32, 0, 66, 122}, {7, 64, 0, 114, 173}, {7, 96, 0, 160, 222}, {7, 128, 20, 197, 255},
            {7, 160, 85, 242, 255}, {7, 192, 143, 255, 255}, {7, 224, 197, 255, 255}, {7, 254, 255, 255, 255},
            {8, 0, 0, 0, 0}, {8, 1, 255, 255, 255}, {8, 18, 0, 0, 0}, {8, 19, 255, 255, 255},
            {9, 1, 125, 0, 0}, {10, 1, 0, 125, 0}, {11, 1, 0, 0, 125}, {11, 2, 0, 0, 255}, {12, 1, 128, 128, 128},
            {13, 0, 0, 0, 3}, {13, 127, 181, 54, 121}, {13, 254, 251, 250, 189},
            {14, 0, 0, 0, 3}, {14, 127, 186, 54, 85}, {14, 254, 250, 253, 160},
            {15, 0, 12, 7, 134}, {15, 127, 202, 70, 120}, {15, 254, 240, 246, 35},
            {16, 0, 68, 1, 84}, {16, 127, 32, 143, 140}, {16, 254, 250, 230, 34},
            {17, 0, 0, 0, 255}, {17, 24, 0, 240, 255}, {17, 25, 0, 255, 255}, {17, 49, 0, 255, 10},
            {17, 50, 0, 255, 0}, {17, 74, 240, 255, 0}, {17, 75, 255, 255, 0}, {17, 76, 255, 240, 0},
            {17, 100, 255, 0, 0}};
        for (const SRow& r : rows)
            QTest::addRow("%s[%d]", qPrintable(GetColormapNames()[r.t]), r.e) << r.t << r.e << QColor(r.r, r.g, r.b);
    }

    void Rows()
    {
        QFETCH(int, nTable);
        QFETCH(int, nEntry);
        QFETCH(QColor, qColor);
        QCOMPARE(Entry(nTable, nEntry), qColor);
    }

    // Covers the entries between the sampled rows of tables 5, 6 and 7, where a mistyped number
    // would otherwise go unnoticed.
    void TabulatedTablesKeepTheirShape()
    {
        const auto& r = ColormapRedChannels();
        const auto& g = ColormapGreenChannels();
        const auto& b = ColormapBlueChannels();
        // RAINBOW
        QCOMPARE(r[5][6], qint64(75));
        QCOMPARE(*std::min_element(r[5].begin(), r[5].end()), qint64(23));
        QCOMPARE(r[5][31], qint64(23));
        for (int i = 0; i < 255; ++i) {
            // Comparing two conditions pins the exact set: red is 255 from entry 194 on and
            // nowhere before it. The same form is used for the other saturation checks.
            QCOMPARE(r[5][i] == 255, i >= 194);
            if (i <= 10)
                QCOMPARE(g[5][i], qint64(0));
            if (i >= 219)
                QCOMPARE(g[5][i], b[5][i]);
            QCOMPARE(g[5][i] == 255, i == 254);
        }
        QVERIFY(g[5][11] > 0);
        // The end iterator is exclusive, so this covers entries 0 to 199; later entries climb on
        // to 255.
        QCOMPARE(*std::max_element(g[5].begin(), g[5].begin() + 200), qint64(200));
        QCOMPARE(*std::max_element(b[5].begin(), b[5].begin() + 100), qint64(143));
        QCOMPARE(b[5][32], qint64(143));
        QCOMPARE(*std::min_element(b[5].begin() + 100, b[5].begin() + 180), qint64(70));
        // BTY: red equals green, red rises, blue falls.
        for (int i = 0; i < 256; ++i) {
            QCOMPARE(r[6][i], g[6][i]);
            if (i > 0) {
                QVERIFY(r[6][i] >= r[6][i - 1]);
                QVERIFY(b[6][i] <= b[6][i - 1]);
            }
        }
        // BTC: nothing falls; saturation points.
        for (int i = 0; i < 255; ++i) {
            if (i > 0) {
                QVERIFY(r[7][i] >= r[7][i - 1]);
                QVERIFY(g[7][i] >= g[7][i - 1]);
                QVERIFY(b[7][i] >= b[7][i - 1]);
            }
            // Red stays at 0 through entry 111 and is full at entry 254 alone, while blue
            // saturates at 120 and green at 169.
            QCOMPARE(r[7][i] == 0, i <= 111);
            QCOMPARE(r[7][i] == 255, i == 254);
            QCOMPARE(g[7][i] == 255, i >= 169);
            QCOMPARE(b[7][i] == 255, i >= 120);
        }
    }

    // Texel j sits at entry position j * (n - 1) / 1023, and the interpolated value is truncated.
    // For GRAY, with entries 0, 128 and 255, texel 511 is at 0.999, giving 127.87 and so 127;
    // rounding would give 128.
    void TextureTexels_data()
    {
        QTest::addColumn<int>("nTable");
        QTest::addColumn<int>("nTexel");
        QTest::addColumn<QColor>("qColor");
        QTest::newRow("GRAY 0") << 12 << 0 << QColor(0, 0, 0);
        QTest::newRow("GRAY 511") << 12 << 511 << QColor(127, 127, 127);
        QTest::newRow("GRAY 512") << 12 << 512 << QColor(128, 128, 128);
        QTest::newRow("GRAY 1023") << 12 << 1023 << QColor(255, 255, 255);
        QTest::newRow("RED 511") << 9 << 511 << QColor(124, 0, 0);
        QTest::newRow("RED 512") << 9 << 512 << QColor(125, 0, 0);
        QTest::newRow("RED 1023") << 9 << 1023 << QColor(255, 0, 0);
        QTest::newRow("JET 0") << 3 << 0 << QColor(0, 0, 135);
        QTest::newRow("JET 1023") << 3 << 1023 << QColor(135, 0, 0);
        // Position 19 / 1023 = 0.0186 on the ramp from 0 to 255 gives 4.7, stored as 4.
        QTest::newRow("ZEBRA 1") << 8 << 1 << QColor(4, 4, 4);
        QTest::newRow("ZEBRA 54") << 8 << 54 << QColor(254, 254, 254);
        QTest::newRow("RGB LINEAR 511") << 17 << 511 << QColor(0, 255, 0);
        QTest::newRow("RGB LINEAR 512") << 17 << 512 << QColor(0, 255, 0);
        // Position 50.147 lies between entries 50 and 51, whose red goes from 0 to 10, so 1.47
        // becomes 1. Texel 512, at 50.049, still truncates to 0.
        QTest::newRow("RGB LINEAR 513") << 17 << 513 << QColor(1, 255, 0);
        QTest::newRow("Viridis 1023 is its last entry") << 16 << 1023 << QColor(250, 230, 34);
    }

    void TextureTexels()
    {
        QFETCH(int, nTable);
        QFETCH(int, nTexel);
        QFETCH(QColor, qColor);
        QCOMPARE(Texel(nTable, nTexel), qColor);
    }

    // Interpolation turns the alternating black and white entries into ramps. Picking the nearest
    // entry instead would give flat stripes and fail the strictly rising check.
    void ZebraRampsNeverStripes()
    {
        // The first peak is at texel 54, below pure white; only the last texel is white.
        for (int j = 0; j < 54; ++j)
            QVERIFY(Texel(8, j).red() < Texel(8, j + 1).red());
        QVERIFY(Texel(8, 55).red() < 254);
        // White needs a texel exactly on an odd entry, so j * 19 must be a multiple of 1023. The
        // two share no factor, which leaves just j = 0, a black entry, and j = 1023; truncation
        // keeps the other peaks at 254 or less.
        for (int j = 0; j < 1023; ++j)
            QVERIFY2(Texel(8, j).red() < 255, qPrintable(QString::number(j)));
        for (int i = 0; i < 18; ++i) {
            // The end texels must reproduce the end entries exactly, without blending.
            QCOMPARE(Texel(i, 0), Entry(i, 0));
            QCOMPARE(Texel(i, 1023), Entry(i, int(ColormapEntryCounts()[i] - 1)));
        }
    }

    void PerceptualTablesMatchMatplotlib()
    {
        const QString sPython = MatplotlibPython();
        if (sPython.isEmpty())
            QSKIP("python3 with matplotlib (python3-matplotlib) is not installed");
        QProcess q;
        // Prints the colours in the order of tables 13 to 16, truncating with int(v * 255) as the
        // stored values do. Matplotlib has 256 colours per map but the tables hold 255, so its
        // last one is left out.
        q.start(sPython, {"-c",
                          "from matplotlib import cm\n"
                          "for n in ('magma', 'inferno', 'plasma', 'viridis'):\n"
                          "    c = cm.get_cmap(n).colors\n"
                          "    assert len(c) == 256\n"
                          "    for k in range(255):\n"
                          "        print(' '.join(str(int(v * 255)) for v in c[k][:3]))\n"});
        QVERIFY(q.waitForFinished(60000));
        // A script that breaks after the import check succeeded fails the test; it does not skip
        // it.
        QCOMPARE(q.exitCode(), 0);
        const QStringList qLines = QString::fromLatin1(q.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // Has to hold before the loop indexes the lines. SkipEmptyParts drops the empty piece
        // after the final newline, leaving 1020.
        QCOMPARE(qLines.size(), 4 * 255);
        for (int m = 0; m < 4; ++m) {
            for (int k = 0; k < 255; ++k) {
                const QStringList qParts = qLines[m * 255 + k].split(' ');
                QCOMPARE(qParts.size(), 3);
                const QColor qExpected(qParts[0].toInt(), qParts[1].toInt(), qParts[2].toInt());
                QVERIFY2(Entry(13 + m, k) == qExpected,
                         qPrintable(QString("table %1 entry %2: %3 vs %4")
                                        .arg(13 + m).arg(k).arg(Entry(13 + m, k).name(), qExpected.name())));
            }
        }
    }

    void NewRecord()
    {
        SColormap q;
        QCOMPARE(q.m_nIndex, 17);
        QCOMPARE(q.m_dMin, 0.0);
        QCOMPARE(q.m_dMax, 1.0);
        // Compared with == because QCOMPARE on doubles is fuzzy and would accept 1.0 +
        // DBL_EPSILON, the range that SetRange(0, 1) produces. A new record holds exactly 1.0, and
        // the lookup tests depend on that difference.
        QVERIFY(q.m_dRange == 1.0);
        // The local limits start inverted, which marks them as empty: the first value merged by
        // minimum and maximum would replace both.
        QVERIFY(q.m_dLocalMin == DBL_MAX);
        QVERIFY(q.m_dLocalMax == -DBL_MAX);
        QVERIFY(!q.m_bBindToLocal);
        QCOMPARE(q.GetEffectiveRange(), qMakePair(0.0, 1.0));
        // Binding to a local range that is still empty falls back to 0 .. 1; once real limits are
        // set below, they take over.
        q.m_bBindToLocal = true;
        QCOMPARE(q.GetEffectiveRange(), qMakePair(0.0, 1.0));
        q.m_dLocalMin = 2.0;
        q.m_dLocalMax = 5.0;
        QCOMPARE(q.GetEffectiveRange(), qMakePair(2.0, 5.0));
        // Equal limits leave a range of DBL_EPSILON instead of zero, so a lookup does not divide
        // by zero. The local limits are untouched, as the copy below confirms.
        q.SetRange(5, 5);
        QVERIFY(q.m_dRange == DBL_EPSILON);
        SColormap qCopy;
        qCopy = q;
        QCOMPARE(qCopy.m_nIndex, q.m_nIndex);
        QVERIFY(qCopy.m_dRange == q.m_dRange && qCopy.m_dLocalMin == 2.0 && qCopy.m_dLocalMax == 5.0);
        QVERIFY(qCopy.m_bBindToLocal && qCopy.m_dMin == 5 && qCopy.m_dMax == 5);
    }

    // Lookup runs backwards: the minimum picks the high end of the table. With t limited to 0 ..
    // 1, the position is (1 - t) * (n - 2), so the last entry is not reached. GRAY has n = 3, so 0
    // gives entry 1 (128) and 0.25 gives 0.75 * 128 = 96.
    void LookupOnNewRecord_data()
    {
        QTest::addColumn<int>("nTable");
        QTest::addColumn<double>("dValue");
        QTest::addColumn<QColor>("qColor");
        const double dNaN = std::numeric_limits<double>::quiet_NaN();
        const double dInf = std::numeric_limits<double>::infinity();
        QTest::newRow("GRAY -1") << 12 << -1.0 << QColor(128, 128, 128);
        QTest::newRow("GRAY 0") << 12 << 0.0 << QColor(128, 128, 128);
        QTest::newRow("GRAY 0.25") << 12 << 0.25 << QColor(96, 96, 96);
        QTest::newRow("GRAY 0.5") << 12 << 0.5 << QColor(64, 64, 64);
        QTest::newRow("GRAY 0.75") << 12 << 0.75 << QColor(32, 32, 32);
        QTest::newRow("GRAY 1") << 12 << 1.0 << QColor(0, 0, 0);
        QTest::newRow("GRAY 2") << 12 << 2.0 << QColor(0, 0, 0);
        // NaN ends up at the same end as values above the maximum, and must not produce an index
        // outside the table.
        QTest::newRow("GRAY NaN") << 12 << dNaN << QColor(0, 0, 0);
        QTest::newRow("GRAY +inf") << 12 << dInf << QColor(0, 0, 0);
        QTest::newRow("GRAY -inf") << 12 << -dInf << QColor(128, 128, 128);
        QTest::newRow("RED 0") << 9 << 0.0 << QColor(125, 0, 0);
        QTest::newRow("JET 0") << 3 << 0.0 << QColor(151, 0, 0);
        // Position 0.75 * 62 = 46.5, halfway between reds 151 and 135, which gives 143.
        QTest::newRow("JET 0.25") << 3 << 0.25 << QColor(255, 143, 0);
        QTest::newRow("JET 0.5") << 3 << 0.5 << QColor(119, 255, 135);
        QTest::newRow("JET 0.75") << 3 << 0.75 << QColor(0, 127, 255);
        QTest::newRow("JET 1") << 3 << 1.0 << QColor(0, 0, 135);
        QTest::newRow("RGB LINEAR 0") << 17 << 0.0 << QColor(255, 10, 0);
        QTest::newRow("RGB LINEAR 0.5") << 17 << 0.5 << QColor(0, 255, 5);
        QTest::newRow("RGB LINEAR 1") << 17 << 1.0 << QColor(0, 0, 255);
        // Position 0.75 * 18 = 13.5 lies halfway between white and black, and 127.5 truncates to
        // 127. At 0.5 the position is 9, exactly on a white entry.
        QTest::newRow("ZEBRA 0.25") << 8 << 0.25 << QColor(127, 127, 127);
        QTest::newRow("ZEBRA 0.5") << 8 << 0.5 << QColor(255, 255, 255);
    }

    void LookupOnNewRecord()
    {
        QFETCH(int, nTable);
        QFETCH(double, dValue);
        QFETCH(QColor, qColor);
        SColormap q;
        q.m_nIndex = nTable;
        const QColor qGot = q.GetColor(dValue);
        QCOMPARE(qGot, qColor);
        QCOMPARE(qGot.alpha(), 255);
    }

    void LookupAfterSetRange()
    {
        SColormap q;
        q.m_nIndex = 12;
        // With a range of DBL_EPSILON the lookup becomes a step: 3.0 and anything below it give t
        // = 0, while 3.0000001 gives a huge t that is limited to 1.
        q.SetRange(3, 3);
        QCOMPARE(q.GetColor(3.0), QColor(128, 128, 128));
        QCOMPARE(q.GetColor(-7.0), QColor(128, 128, 128));
        QCOMPARE(q.GetColor(3.0000001), QColor(0, 0, 0));
        // Range 1 + DBL_EPSILON: t falls just below the value.
        q.SetRange(0, 1);
        q.m_nIndex = 6;
        // The position lands a hair above 0, so blue, falling from 254, becomes 253.99 and
        // truncates to 253. For the same reason JET at 0.5 has blue 134 here but 135 on a new
        // record.
        QCOMPARE(q.GetColor(1.0), QColor(7, 7, 253));
        q.m_nIndex = 3;
        QCOMPARE(q.GetColor(0.5), QColor(119, 255, 134));
        // min above max turns the direction around.
        q.SetRange(1, 0);
        q.m_nIndex = 12;
        // 1.0 is now the minimum end and gives 128, while 0.0 is the maximum end and gives black.
        QCOMPARE(q.GetColor(1.0), QColor(128, 128, 128));
        QCOMPARE(q.GetColor(0.0), QColor(0, 0, 0));
    }

    void StrayIndexReadsNoOutsideTable()
    {
        SColormap q;
        // One below the first index, one past the last, and a very large one. The texture falls
        // back to that of a new record, which is table 17; for the colour, just its validity is
        // required.
        for (int n : {-1, 18, 1 << 30}) {
            q.m_nIndex = n;
            QVERIFY(q.GetColor(0.5).isValid());
            QCOMPARE(q.GetTextureData(), SColormap().GetTextureData());
        }
    }

    void PreviewPixmap()
    {
        SColormap q;
        const QImage qImage = q.CreatePixmap(10).toImage();
        QCOMPARE(qImage.size(), QSize(2, 10));
        // Pixel centres sit half a pixel inside the gradient: the top row is
        // near the last entry (red), the bottom row past the first (blue).
        for (int x = 0; x < 2; ++x) {
            const QColor qTop(qImage.pixel(x, 0));
            QCOMPARE(qTop.red(), 255);
            QCOMPARE(qTop.blue(), 0);
            // Green is merely bounded: the top row lies near the last entry, not on it, so a
            // little of the ramp towards yellow remains.
            QVERIFY(qTop.green() < 64);
            QCOMPARE(QColor(qImage.pixel(x, 9)), QColor(0, 0, 255));
        }
        q.m_nIndex = 12;
        // The preview has high entries at the top, so GRAY must darken downwards and end in black.
        const QImage qGray = q.CreatePixmap(3).toImage();
        QVERIFY(QColor(qGray.pixel(0, 0)).red() > QColor(qGray.pixel(0, 1)).red());
        QCOMPARE(QColor(qGray.pixel(0, 2)), QColor(0, 0, 0));
        // Zero and negative heights give a null pixmap.
        QVERIFY(q.CreatePixmap(0).isNull());
        QVERIFY(q.CreatePixmap(-5).isNull());
    }
};

// Supplies the application object that QPixmap needs. The moc include after it is required because
// a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestColorTables)
#include "tst_colortables.moc"
