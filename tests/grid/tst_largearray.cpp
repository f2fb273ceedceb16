// Large arrays and the reads that fill them: bytes land where they belong
// across read pieces and threads, a file that ends early is refused, an
// array holds no more memory than its data, and blocks of several megabytes
// in gfortran-written grid and Q files (both byte orders, single and double,
// Fortran records and plain streams) load exactly as written.

#include "grid/gridfiletype.h"
#include "grid/gridmanager.h"
#include "grid/gridprecision.h"
#include "grid/largearray.h"
#include "solution/solutionio.h"
#include "solution/solutionmanager.h"
#include "solution/solutionprecision.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Both blocks of every generated file: the first large enough that its
// arrays are mappings read by several threads, the second small.
const IVector3D s_nLarge(131, 97, 89);
const IVector3D s_nSmall(7, 5, 3);

// The value gfortran writes for array a (coordinates 0 to 2, Q variables 3
// to 7) of block b (from 1) at point n (from 0): an integer, exact in
// single precision.
double Expected(qint64 a, qint64 b, qint64 n)
{
    return double((n * 7 + a * 13 + b * 101) % 1000003);
}

const char* const s_szWriter = R"(
program gen
  implicit none
  integer :: ni(2), nj(2), nk(2)
  ni = (/131, 7/); nj = (/97, 5/); nk = (/89, 3/)
  call grid4('g4.x', ni, nj, nk)
  call grid8('g8.x', ni, nj, nk)
  call q4('q4.q', ni, nj, nk)
  call q8('q8.q', ni, nj, nk)
contains
  ! Array a of block b, as the test computes it.
  subroutine fill(v, n, a, b)
    integer :: n, a, b, i
    real(8) :: v(n)
    do i = 1, n
      v(i) = real(mod(int(i - 1, 8) * 7 + a * 13 + b * 101, 1000003_8), 8)
    end do
  end subroutine
  ! Single precision, Fortran records.
  subroutine grid4(name, ni, nj, nk)
    character(*) :: name
    integer :: ni(2), nj(2), nk(2), b, a, n
    real(8), allocatable :: v(:)
    real(4), allocatable :: w(:)
    open(10, file=name, form='unformatted', access='sequential')
    write(10) 2
    write(10) (ni(b), nj(b), nk(b), b = 1, 2)
    do b = 1, 2
      n = ni(b) * nj(b) * nk(b)
      allocate(v(n), w(3 * n))
      do a = 0, 2
        call fill(v, n, a, b)
        w(a * n + 1 : a * n + n) = real(v, 4)
      end do
      write(10) w
      deallocate(v, w)
    end do
    close(10)
  end subroutine
  ! Double precision, a plain stream without records.
  subroutine grid8(name, ni, nj, nk)
    character(*) :: name
    integer :: ni(2), nj(2), nk(2), b, a, n
    real(8), allocatable :: v(:)
    open(11, file=name, form='unformatted', access='stream')
    write(11) 2
    write(11) (ni(b), nj(b), nk(b), b = 1, 2)
    do b = 1, 2
      n = ni(b) * nj(b) * nk(b)
      allocate(v(n))
      do a = 0, 2
        call fill(v, n, a, b)
        write(11) v
      end do
      deallocate(v)
    end do
    close(11)
  end subroutine
  ! Single precision Q file, Fortran records.
  subroutine q4(name, ni, nj, nk)
    character(*) :: name
    integer :: ni(2), nj(2), nk(2), b, a, n
    real(8), allocatable :: v(:)
    real(4), allocatable :: w(:)
    open(12, file=name, form='unformatted', access='sequential')
    write(12) 2
    write(12) (ni(b), nj(b), nk(b), b = 1, 2)
    do b = 1, 2
      n = ni(b) * nj(b) * nk(b)
      allocate(v(n), w(5 * n))
      write(12) 0.5, 2.0, 1.0e6, real(b)
      do a = 3, 7
        call fill(v, n, a, b)
        w((a - 3) * n + 1 : (a - 3) * n + n) = real(v, 4)
      end do
      write(12) w
      deallocate(v, w)
    end do
    close(12)
  end subroutine
  ! Double precision Q file, a plain stream.
  subroutine q8(name, ni, nj, nk)
    character(*) :: name
    integer :: ni(2), nj(2), nk(2), b, a, n
    real(8), allocatable :: v(:)
    open(13, file=name, form='unformatted', access='stream')
    write(13) 2
    write(13) (ni(b), nj(b), nk(b), b = 1, 2)
    do b = 1, 2
      n = ni(b) * nj(b) * nk(b)
      allocate(v(n))
      write(13) 0.5d0, 2.0d0, 1.0d6, real(b, 8)
      do a = 3, 7
        call fill(v, n, a, b)
        write(13) v
      end do
      deallocate(v)
    end do
    close(13)
  end subroutine
end program
)";

// Resident bytes of the mapping that holds p, from /proc/self/smaps; -1
// when no mapping holds it.
qint64 ResidentBytesOfMapping(const void* p)
{
    QFile qFile("/proc/self/smaps");
    if (!qFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const quintptr a = quintptr(p);
    bool bInside = false;
    for (const QByteArray& qLine : qFile.readAll().split('\n')) {
        // A mapping's first line begins with its range: "low-high perms ...".
        const QByteArray qFirst = qLine.left(qLine.indexOf(' '));
        const int nDash = qFirst.indexOf('-');
        bool bLow = false, bHigh = false;
        const quintptr nLow = nDash > 0 ? qFirst.left(nDash).toULongLong(&bLow, 16) : 0;
        const quintptr nHigh = nDash > 0 ? qFirst.mid(nDash + 1).toULongLong(&bHigh, 16) : 0;
        if (bLow && bHigh) {
            bInside = a >= nLow && a < nHigh;
            continue;
        }
        if (bInside && qLine.startsWith("Rss:"))
            return qLine.mid(4).trimmed().split(' ').first().toLongLong() * 1024;
    }
    return -1;
}

} // namespace

class TestLargeArray : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_qDir;
    bool m_bFortran = false;
    QString Path(const QString& s) const { return m_qDir.filePath(s); }

    // A file of nBytes whose byte n is n * 31 + n / 4099 (mod 256).
    QString PatternFile(qint64 nBytes)
    {
        const QString sFile = Path(QString("pattern%1").arg(nBytes));
        QFile qFile(sFile);
        if (qFile.exists())
            return sFile;
        if (!qFile.open(QIODevice::WriteOnly))
            return QString();
        QByteArray q(int(nBytes), Qt::Uninitialized);
        for (qint64 n = 0; n < nBytes; ++n)
            q[int(n)] = char((n * 31 + n / 4099) & 0xff);
        qFile.write(q);
        return sFile;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        m_bFortran = !QStandardPaths::findExecutable("gfortran").isEmpty();
        if (!m_bFortran)
            return;
        for (const QString& sOrder : {QString("little"), QString("big")}) {
            const QString sDir = Path(sOrder);
            QVERIFY(QDir().mkpath(sDir));
            QFile qSource(QDir(sDir).filePath("gen.f90"));
            QVERIFY(qSource.open(QIODevice::WriteOnly));
            qSource.write(s_szWriter);
            qSource.close();
            QString sError;
            const QStringList qFlags = sOrder == "big" ? QStringList{"-fconvert=big-endian"} : QStringList();
            QVERIFY2(TestEnv::RunTool(sDir, "gfortran", qFlags + QStringList{"-O1", "-o", "gen", "gen.f90"}, &sError),
                     qPrintable(sError));
            QVERIFY2(TestEnv::RunTool(sDir, QDir(sDir).filePath("gen"), {}, &sError), qPrintable(sError));
        }
    }

    void init()
    {
        CGridManager::Instance()->clearFileCaches();
        CSolutionManager::Instance()->ClearFileCaches();
    }

    // Reads of every size class: below the mapping size, a mapping read by
    // one thread, and one shared by several; at offsets that are not page
    // aligned, into destinations that are not either.
    void readsLandWhereTheyBelong_data()
    {
        QTest::addColumn<qint64>("nOffset");
        QTest::addColumn<qint64>("nBytes");
        QTest::addColumn<qint64>("nDestination");
        QTest::newRow("small") << qint64(3) << qint64(100000) << qint64(0);
        QTest::newRow("one piece short of a page") << qint64(4095) << qint64((1 << 20) - 1) << qint64(0);
        QTest::newRow("mapping, odd length") << qint64(1) << qint64((5 << 20) + 7) << qint64(0);
        QTest::newRow("shared, unaligned destination") << qint64(12345) << qint64((9 << 20) + 3) << qint64(5);
        QTest::newRow("nothing") << qint64(10) << qint64(0) << qint64(0);
    }

    void readsLandWhereTheyBelong()
    {
        QFETCH(qint64, nOffset);
        QFETCH(qint64, nBytes);
        QFETCH(qint64, nDestination);
        const qint64 nFile = qint64(10) << 20;
        const QString sFile = PatternFile(nFile);
        QVERIFY(!sFile.isEmpty());
        const int nFd = ::open(QFile::encodeName(sFile).constData(), O_RDONLY);
        QVERIFY(nFd >= 0);
        const qint64 nAllocated = nBytes + nDestination + 1;
        char* p = AllocateLargeArrayOf<char>(nAllocated);
        QVERIFY(p);
        QVERIFY(ReadIntoLargeArray(nFd, nOffset, p + nDestination, nBytes));
        ::close(nFd);
        qint64 nWrong = 0;
        for (qint64 n = 0; n < nBytes; ++n) {
            const qint64 f = nOffset + n;
            nWrong += p[nDestination + n] != char((f * 31 + f / 4099) & 0xff);
        }
        QCOMPARE(nWrong, qint64(0));
        // Nothing around the destination was written.
        for (qint64 n = 0; n < nDestination; ++n)
            QCOMPARE(int(p[n]), 0);
        QCOMPARE(int(p[nDestination + nBytes]), 0);
        FreeLargeArrayOf(p, nAllocated);
    }

    // Loads running side by side share the few reader helpers: a slice no
    // helper has begun is read by its caller, and every read still lands
    // whole where it belongs.
    void readsSideBySideShareTheHelpers()
    {
        const qint64 nFile = qint64(10) << 20;
        const QString sFile = PatternFile(nFile);
        QVERIFY(!sFile.isEmpty());
        const int nFd = ::open(QFile::encodeName(sFile).constData(), O_RDONLY);
        QVERIFY(nFd >= 0);
        constexpr int Readers = 6;
        const qint64 nBytes = nFile - 12345;
        std::vector<char*> qArrays(Readers, nullptr);
        std::vector<int> qRead(Readers, 0);
        std::vector<std::thread> qThreads;
        for (int t = 0; t < Readers; ++t) {
            qArrays[size_t(t)] = AllocateLargeArrayOf<char>(nBytes);
            QVERIFY(qArrays[size_t(t)]);
        }
        for (int t = 0; t < Readers; ++t)
            qThreads.emplace_back([&, t] {
                for (int r = 0; r < 3; ++r)
                    qRead[size_t(t)] += ReadIntoLargeArray(nFd, t, qArrays[size_t(t)], nBytes - t) ? 1 : 0;
            });
        for (std::thread& t : qThreads)
            t.join();
        ::close(nFd);
        for (int t = 0; t < Readers; ++t) {
            QCOMPARE(qRead[size_t(t)], 3);
            const char* p = qArrays[size_t(t)];
            qint64 nWrong = 0;
            for (qint64 n = 0; n < nBytes - t; ++n) {
                const qint64 f = t + n;
                nWrong += p[n] != char((f * 31 + f / 4099) & 0xff);
            }
            QCOMPARE(nWrong, qint64(0));
            FreeLargeArrayOf(qArrays[size_t(t)], nBytes);
        }
    }

    void readsPastTheEndAreRefused()
    {
        const qint64 nFile = qint64(10) << 20;
        const QString sFile = PatternFile(nFile);
        const int nFd = ::open(QFile::encodeName(sFile).constData(), O_RDONLY);
        QVERIFY(nFd >= 0);
        const qint64 nBytes = nFile;
        char* p = AllocateLargeArrayOf<char>(nBytes);
        QVERIFY(p);
        // One byte too many, for one thread and for several.
        QVERIFY(!ReadIntoLargeArray(nFd, 1, p, nBytes));
        QVERIFY(!ReadIntoLargeArray(nFd, nFile - 1000, p, 1001));
        QVERIFY(ReadIntoLargeArray(nFd, 0, p, nBytes));
        QVERIFY(!ReadIntoLargeArray(-1, 0, p, 10));
        QVERIFY(!ReadIntoLargeArray(nFd, -1, p, 10));
        QVERIFY(!ReadIntoLargeArray(nFd, 0, nullptr, 10));
        ::close(nFd);
        FreeLargeArrayOf(p, nBytes);
    }

    // A 120^3 single-precision array once filled holds its data rounded to
    // a page, not to the next 2 MiB.
    void filledArrayHoldsItsDataOnly()
    {
        const qint64 nCount = qint64(120) * 120 * 120;
        const qint64 nBytes = nCount * 4;
        const QString sFile = PatternFile(qint64(10) << 20);
        const int nFd = ::open(QFile::encodeName(sFile).constData(), O_RDONLY);
        QVERIFY(nFd >= 0);
        float* p = AllocateLargeArrayOf<float>(nCount);
        QVERIFY(p);
        // The kernel may join the mapping to a neighbour: only what the
        // read adds counts.
        const qint64 nBefore = ResidentBytesOfMapping(p);
        QVERIFY(nBefore >= 0);
        QVERIFY(ReadIntoLargeArray(nFd, 0, p, nBytes));
        ::close(nFd);
        const qint64 nResident = ResidentBytesOfMapping(p) - nBefore;
        QVERIFY2(nResident >= nBytes - 4096 && nResident <= (nBytes + 4095) / 4096 * 4096,
                 qPrintable(QString("%1 resident for %2 bytes").arg(nResident).arg(nBytes)));
        FreeLargeArrayOf(p, nCount);
    }

    // A growable list keeps its values while it grows from the heap into a
    // mapping, from mapping to mapping (pages moved, not copied), through a
    // copy and a shortening; the room it reports is there to be written.
    void growableListKeepsItsValues()
    {
        CLargeVector<quint32> q;
        const qint64 nSteps[] = {1000, 300000, 2000000, 9000000};
        qint64 nWritten = 0;
        for (const qint64 nTo : nSteps) {
            while (nWritten < nTo) {
                const qint64 nMore = qMin<qint64>(4099, nTo - nWritten);
                quint32* p = q.grow(nMore);
                QVERIFY(p);
                for (qint64 n = 0; n < nMore; ++n)
                    p[n] = quint32(nWritten + n) * 2654435761u;
                nWritten += nMore;
            }
            QCOMPARE(q.size(), nTo);
            QVERIFY(q.capacity() >= nTo);
            for (qint64 n = 0; n < nTo; n += 997)
                QCOMPARE(q[n], quint32(n) * 2654435761u);
            QCOMPARE(q[nTo - 1], quint32(nTo - 1) * 2654435761u);
        }
        // Growing a large list far past its room in one step.
        QVERIFY(q.reserve(q.capacity() * 3 + 12345));
        q.data()[q.capacity() - 1] = 7u;
        const CLargeVector<quint32> qCopy = q;
        QCOMPARE(qCopy.size(), q.size());
        QVERIFY(std::memcmp(qCopy.constData(), q.constData(), size_t(q.size()) * sizeof(quint32)) == 0);
        q.truncate(5);
        QCOMPARE(q.size(), qint64(5));
        QCOMPARE(q[4], quint32(4) * 2654435761u);
        q.clear();
        QCOMPARE(q.capacity(), qint64(0));
        QVERIFY(q.constData() == nullptr);
    }

    void blocksEqualTheFiles_data()
    {
        QTest::addColumn<QString>("sOrder");
        QTest::newRow("little-endian") << "little";
        QTest::newRow("big-endian") << "big";
    }

    void blocksEqualTheFiles()
    {
        if (!m_bFortran)
            QSKIP("gfortran is not installed");
        QFETCH(QString, sOrder);
        const QDir qDir(Path(sOrder));
        const QVector<IVector3D> qDims{s_nLarge, s_nSmall};
        for (const bool bDouble : {false, true}) {
            const QString sGrid = qDir.filePath(bDouble ? "g8.x" : "g4.x");
            QCOMPARE(ReadGridDimensions(sGrid), qDims);
            const QString sQ = qDir.filePath(bDouble ? "q8.q" : "q4.q");
            QCOMPARE(DetectSolutionFileType(sQ), bDouble ? 50 : 64);
            QCOMPARE(ReadSolutionBlockDimensions(sQ), qDims);
            for (int b = 0; b < 2; ++b) {
                const IVector3D n = qDims[b];
                const qint64 P = n.i * n.j * n.k;
                std::unique_ptr<CGrid> pGrid(bDouble ? static_cast<CGrid*>(new CGridDoublePrecision)
                                                     : static_cast<CGrid*>(new CGridSinglePrecision));
                pGrid->SetSource(sGrid, b, n, IVector3D(1, 1, 1), true);
                QCOMPARE(pGrid->PointByIndex(P - 1).z, Expected(2, b + 1, P - 1));
                qint64 nWrong = 0;
                for (int a = 0; a < 3; ++a) {
                    const float* pf = bDouble ? nullptr : pGrid->GetFloatCoordinateArray(a);
                    const double* pd = bDouble ? pGrid->GetCoordinateArray(a) : nullptr;
                    QVERIFY(pf || pd);
                    for (qint64 m = 0; m < P; ++m)
                        nWrong += (pd ? pd[m] : double(pf[m])) != Expected(a, b + 1, m);
                }
                QCOMPARE(nWrong, qint64(0));
                for (int v = 0; v < 5; ++v) {
                    std::unique_ptr<CSolution> pSolution(bDouble ? static_cast<CSolution*>(new CSolutionDoublePrecision)
                                                                 : static_cast<CSolution*>(new CSolutionSinglePrecision));
                    pSolution->SetSource(sQ, b, v, n, IVector3D(1, 1, 1));
                    QCOMPARE(pSolution->GetScalarAtIndex(0), Expected(3 + v, b + 1, 0));
                    const float* pf = bDouble ? nullptr : pSolution->GetFloatValues();
                    const double* pd = bDouble ? pSolution->GetDoubleValues() : nullptr;
                    QVERIFY(pf || pd);
                    for (qint64 m = 0; m < P; ++m)
                        nWrong += (pd ? pd[m] : double(pf[m])) != Expected(3 + v, b + 1, m);
                }
                QCOMPARE(nWrong, qint64(0));
            }
        }
    }

    // The solution readers keep what the first probe of a file found: a
    // layout that a grid probe of the same name left in the grid manager's
    // cache afterwards does not change how its values are read.
    void solutionLayoutIsTheProbesOwn()
    {
        if (!m_bFortran)
            QSKIP("gfortran is not installed");
        const QString sQ = QDir(Path("big")).filePath("q4.q");
        QCOMPARE(DetectSolutionFileType(sQ), 64);
        SSolutionFileFacts sFacts;
        QVERIFY(CSolutionManager::Instance()->GetCachedFileFacts(sQ, sFacts));
        QVERIFY(sFacts.m_sFormat.m_bSwap);
        SPlot3DFileFormat sNative = sFacts.m_sFormat;
        sNative.m_bSwap = false;
        CGridManager::Instance()->setCachedFileFormat(sQ, sNative);
        CSolutionSinglePrecision qSolution;
        qSolution.SetSource(sQ, 1, 4, s_nSmall, IVector3D(1, 1, 1));
        const qint64 P = s_nSmall.i * s_nSmall.j * s_nSmall.k;
        for (qint64 m = 0; m < P; ++m)
            QCOMPARE(qSolution.GetScalarAtIndex(m), Expected(7, 2, m));
        double dHeader[4];
        QVERIFY(ReadQFileHeader(sQ, 1, dHeader));
        QCOMPARE(dHeader[3], 2.0);
    }

    // Heap-sized arrays are zero-filled whatever memory they reuse: blocks
    // just freed (still resident) and blocks whose pages the heap has given
    // back, at odd lengths whose first and last pages are shared with the
    // heap's own records. It runs last: under AddressSanitizer the blocks it
    // frees can sit beside the mapping whose resident bytes
    // filledArrayHoldsItsDataOnly counts.
    void recycledArraysComeBackZero_data()
    {
        QTest::addColumn<bool>("bGivenBack");
        QTest::newRow("resident") << false;
        QTest::newRow("given back") << true;
    }

    void recycledArraysComeBackZero()
    {
        QFETCH(bool, bGivenBack);
        const std::vector<qint64> qSizes{(1 << 20) + 13, 100003, (3 << 20) + 4095, 65536, 65535};
        for (int nRound = 0; nRound < 3; ++nRound) {
            std::vector<char*> qArrays;
            for (qint64 n : qSizes) {
                char* p = AllocateLargeArrayOf<char>(n);
                QVERIFY(p);
                qint64 nWrong = 0;
                for (qint64 m = 0; m < n; ++m)
                    nWrong += p[m] != 0;
                QCOMPARE(nWrong, qint64(0));
                std::memset(p, 0xab, size_t(n));
                qArrays.push_back(p);
            }
            for (size_t a = 0; a < qArrays.size(); ++a)
                FreeLargeArrayOf(qArrays[a], qSizes[a]);
            if (bGivenBack)
                malloc_trim(0);
        }
    }
};

QTEST_GUILESS_MAIN(TestLargeArray)
#include "tst_largearray.moc"
