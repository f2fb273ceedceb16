// PLOT3D grid files: probing by exact size and reading blocks, against files
// that gfortran and cgns_to_plot3d write at run time, and against damaged files.

#include "core/preferences.h"
#include "grid/gridfiletype.h"
#include "grid/gridio.h"
#include "grid/gridmanager.h"
#include "grid/gridprecision.h"
#include "grid/memorymanager.h"
#include "grid/pointblock.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <cstring>
#include <cgnslib.h>
#include <memory>

namespace {
// Messages may come from the reader threads of concurrentFirstAccess, so the list is touched only
// under this mutex.
QMutex s_qLogMutex;
QStringList s_qLog;
// Runs on through the whole program without being reset; tests compare its value before and after
// a step.
std::atomic<int> s_nLoadMessages{0};

// Stands in for Qt's message output during the tests. Loads are counted by a phrase in the logged
// text, so rewording that message would stop the count.
void CollectMessages(QtMsgType, const QMessageLogContext&, const QString& sText)
{
    if (sText.contains("Trying to load grid from"))
        ++s_nLoadMessages;
    QMutexLocker qLock(&s_qLogMutex);
    s_qLog << sText;
}

// Whether a message containing the text was logged since the last call.
bool Logged(const QString& sText)
{
    QMutexLocker qLock(&s_qLogMutex);
    bool bFound = false;
    for (const QString& s : qAsConst(s_qLog))
        bFound = bFound || s.contains(sText);
    // The log is emptied whether or not the text was found. One event can therefore be asked about
    // once, and a call whose result is ignored serves to drop older messages.
    s_qLog.clear();
    return bFound;
}

// The coordinates both generators write: block b (1-based), point (i, j, k).
DVector3D Expected(qint64 b, qint64 i, qint64 j, qint64 k, bool b3D)
{
    // The digits of x name the point: block 1, point (2, 3, 1) gives 1132, with y = -566 and z =
    // 283. The sizes used here keep the digits apart, and halves and quarters of such small
    // numbers are exact in a float, so single-precision files can be compared without a tolerance.
    const double x = double(i + 10 * j + 100 * k + 1000 * b);
    return DVector3D(x, -x / 2, b3D ? x / 4 : 0.0);
}

IVector3D ExpectedDimensions(qint64 b, bool b3D)
{
    // Block 1 is 5 x 3 x 2 and block 2 is 6 x 4 x 3. The three sizes differ within a block and
    // between blocks, so swapped axes or a wrong block show up.
    return IVector3D(4 + b, 2 + b, b3D ? 1 + b : 1);
}

qint32 CodeOf(bool b3D, bool bBlank, bool bDouble, bool bFramed, bool bMulti)
{
    // The base stands for dimension and blanking, and the three sums that follow are independent:
    // 4 for floats, 2 for no record markers, 1 for a single block. A 3-D multi-block file of
    // unframed floats is 2 + 4 + 2 = 8.
    const qint32 nBase = b3D ? (bBlank ? 26 : 2) : (bBlank ? 34 : 14);
    return nBase + (bDouble ? 0 : 4) + (bFramed ? 0 : 2) + (bMulti ? 0 : 1);
}

// The storage has to match the file's precision: a single grid on a file of doubles is refused
// with "Invalid grid precision", as loadFailures shows.
std::unique_ptr<CGrid> MakeStorage(bool bDouble)
{
    if (bDouble)
        return std::unique_ptr<CGrid>(new CGridDoublePrecision);
    return std::unique_ptr<CGrid>(new CGridSinglePrecision);
}

// Loads every block of a probed file and compares every point.
void CheckBlocks(const QString& sFile, qint32 nCode, qint64 nBlocks)
{
    // Dimension and precision are both taken from the code, so a wrong code makes the point
    // comparison fail as well.
    const bool b3D = Is3DGridType(nCode);
    const QVector<IVector3D> qDims = ReadGridDimensions(sFile);
    QCOMPARE(qDims.size(), int(nBlocks));
    for (qint64 b = 0; b < nBlocks; ++b) {
        const IVector3D n = ExpectedDimensions(b + 1, b3D);
        QCOMPARE(qDims.at(int(b)), n);
        auto pGrid = MakeStorage(IsDoublePrecisionGridType(nCode));
        // Blocks count from 0 here and from 1 in Expected, hence b + 1 there. No load is asked
        // for: the first Point below brings the block in.
        pGrid->SetSource(sFile, b, n, IVector3D(1, 1, 1), true);
        for (qint64 k = 1; k <= n.k; ++k)
            for (qint64 j = 1; j <= n.j; ++j)
                for (qint64 i = 1; i <= n.i; ++i)
                    QCOMPARE(pGrid->Point(i, j, k), Expected(b + 1, i, j, k, b3D));
        // The status is still NotLoaded after good reads; it is a failed load that leaves its mark
        // here, TaskFailed.
        QCOMPARE(pGrid->GetLoadStatus(), qint32(NotLoaded));
    }
}

void WriteBytes(const QString& sFile, const QByteArray& qBytes)
{
    QFile qFile(sFile);
    // Tests rewrite files under the same name, at times with less content, so the old bytes must
    // go.
    QVERIFY(qFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(qFile.write(qBytes), qint64(qBytes.size()));
}

// Little-endian plain binary 3-D grid of doubles, built field by field.
struct SPlainGrid
{
    QByteArray q;
    SPlainGrid& Int(qint32 n)
    {
        q.append(reinterpret_cast<const char*>(&n), 4);
        return *this;
    }
    SPlainGrid& Reals(qint64 nCount, double d = 0.5)
    {
        for (qint64 m = 0; m < nCount; ++m)
            q.append(reinterpret_cast<const char*>(&d), 8);
        return *this;
    }
};

bool WriteCGNS(const QString& sFile, int nZones)
{
    int nFile = 0, nBase = 0, nZone = 0, nCoord = 0;
    if (cg_open(QFile::encodeName(sFile).constData(), CG_MODE_WRITE, &nFile) != CG_OK)
        return false;
    // The two threes are the cell dimension and the physical dimension of the base.
    cg_base_write(nFile, "Base", 3, 3, &nBase);
    for (int b = 1; b <= nZones; ++b) {
        const IVector3D n = ExpectedDimensions(b, true);
        // A structured zone lists vertices, then cells, then boundary vertices per direction.
        // Cells are one fewer than vertices: 5 x 3 x 2 vertices give 4 x 2 x 1 cells.
        cgsize_t nSize[9] = {cgsize_t(n.i), cgsize_t(n.j), cgsize_t(n.k), cgsize_t(n.i - 1), cgsize_t(n.j - 1),
                             cgsize_t(n.k - 1), 0, 0, 0};
        cg_zone_write(nFile, nBase, QByteArray("Zone").append(QByteArray::number(b)).constData(), nSize,
                      CGNS_ENUMV(Structured), &nZone);
        QVector<double> x, y, z;
        // i runs fastest, the order in which CGNS expects the values of a structured zone.
        for (qint64 k = 1; k <= n.k; ++k)
            for (qint64 j = 1; j <= n.j; ++j)
                for (qint64 i = 1; i <= n.i; ++i) {
                    const DVector3D p = Expected(b, i, j, k, true);
                    x << p.x;
                    y << p.y;
                    z << p.z;
                }
        cg_coord_write(nFile, nBase, nZone, CGNS_ENUMV(RealDouble), "CoordinateX", x.constData(), &nCoord);
        cg_coord_write(nFile, nBase, nZone, CGNS_ENUMV(RealDouble), "CoordinateY", y.constData(), &nCoord);
        cg_coord_write(nFile, nBase, nZone, CGNS_ENUMV(RealDouble), "CoordinateZ", z.constData(), &nCoord);
    }
    return cg_close(nFile) == CG_OK;
}
}

// Runs generated grid files through the same steps: GetGridFileType probes the file and leaves its
// layout with CGridManager, then blocks are read on first access and compared with the values
// written. The layout, type and dimension caches are shared by the whole process and keyed by
// file, so tests use different file names, or rewrite a file on purpose to see what a stale cache
// does.
class TestPlot3DGrid : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_qDir;
    // Set once in initTestCase. Without the tool the tests that depend on it are skipped, not
    // failed.
    bool m_bFortran = false;
    bool m_bCGNSTools = false;

    QString Path(const QString& s) const { return m_qDir.filePath(s); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        // Installed before any grid is read, since the load counter and Logged depend on it.
        qInstallMessageHandler(CollectMessages);
        CPreferences::Instance().SetInt("Data.DebugLevel", 2, 0);
        m_bCGNSTools = !QStandardPaths::findExecutable("cgns_to_plot3d").isEmpty();
        const QString sCompiler = QStandardPaths::findExecutable("gfortran");
        m_bFortran = !sCompiler.isEmpty();
        if (!m_bFortran)
            return;
        const QString sSource = TestEnv::DataPath("plot3d/writegrids.f90");
        // One source is compiled four times, and the compiler options alone change marker width,
        // byte order and integer width.
        const QList<QPair<QString, QStringList>> qFlavours = {
            {"native", {}},
            {"marker8", {"-frecord-marker=8"}},
            {"bigendian", {"-fconvert=big-endian"}},
            {"integer8", {"-fdefault-integer-8"}},
        };
        for (const auto& qFlavour : qFlavours) {
            // The file names are the same for all flavours, so each program runs in its own
            // folder, where it leaves its files.
            const QString sDir = Path(qFlavour.first);
            QVERIFY(QDir().mkpath(sDir));
            QProcess qCompile;
            qCompile.setWorkingDirectory(sDir);
            qCompile.start(sCompiler, QStringList(qFlavour.second) << "-o" << "writegrids" << sSource);
            QVERIFY(qCompile.waitForFinished(60000));
            QVERIFY2(qCompile.exitCode() == 0, qCompile.readAllStandardError().constData());
            QProcess qRun;
            qRun.setWorkingDirectory(sDir);
            qRun.start(sDir + "/writegrids", QStringList());
            QVERIFY(qRun.waitForFinished(60000));
            QCOMPARE(qRun.exitCode(), 0);
        }
    }

    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    // Every binary variant gfortran writes, under every integer width,
    // record-marker width and byte order it can be told to use.
    void fortranFiles_data()
    {
        QTest::addColumn<QString>("sFlavour");
        QTest::addColumn<QString>("sName");
        QTest::addColumn<qint32>("nCode");
        QTest::addColumn<int>("nIntegerSize");
        QTest::addColumn<int>("nMarkerSize");
        QTest::addColumn<bool>("bSwap");
        QTest::addColumn<bool>("bAmbiguous");
        for (const QString& sFlavour : QStringList{"native", "marker8", "bigendian", "integer8"}) {
            for (bool b3D : {true, false})
                for (bool bBlank : {false, true})
                    for (bool bDouble : {true, false})
                        for (bool bFramed : {true, false})
                            for (bool bMulti : {true, false}) {
                                const QString sName = QString("v_%1_%2_%3_%4_%5.x")
                                                          .arg(b3D ? 3 : 2)
                                                          .arg(bBlank ? 'b' : 'n')
                                                          .arg(bDouble ? 'd' : 'f')
                                                          .arg(bFramed ? 'r' : 'p')
                                                          .arg(bMulti ? 'm' : 's');
                                // Unframed files have no markers, whatever the flavour. Wide
                                // integers do not widen the markers: the integer8 files still have
                                // 4 bytes there.
                                const int nMarker = !bFramed ? 0 : (sFlavour == "marker8" ? 8 : 4);
                                // With 8-byte integers a 2-D float point with
                                // blanking takes 16 bytes like a 2-D double
                                // point without: the lower code wins.
                                const bool bAmbiguous = sFlavour == "integer8" && !b3D && bBlank && !bDouble;
                                // For a framed multi-block file of this kind the variant's own
                                // code would be 34 + 4 = 38, but 14 is expected.
                                const qint32 nCode = bAmbiguous ? CodeOf(b3D, false, true, bFramed, bMulti)
                                                                : CodeOf(b3D, bBlank, bDouble, bFramed, bMulti);
                                QTest::addRow("%s/%s", qPrintable(sFlavour), qPrintable(sName))
                                    << sFlavour << sName << nCode << (sFlavour == "integer8" ? 8 : 4) << nMarker
                                    << (sFlavour == "bigendian") << bAmbiguous;
                            }
        }
    }

    void fortranFiles()
    {
        if (!m_bFortran)
            QSKIP("gfortran is not installed");
        QFETCH(QString, sFlavour);
        QFETCH(QString, sName);
        QFETCH(qint32, nCode);
        QFETCH(int, nIntegerSize);
        QFETCH(int, nMarkerSize);
        QFETCH(bool, bSwap);
        QFETCH(bool, bAmbiguous);
        const QString sFile = Path(sFlavour + "/" + sName);
        // The probe has to come first: it is what gives the manager the layout that getFileFormat
        // returns next.
        QCOMPARE(GetGridFileType(sFile, true, true), nCode);
        const SPlot3DFileFormat s = CGridManager::Instance()->getFileFormat(sFile);
        QVERIFY(s.m_bValid);
        QCOMPARE(int(s.m_nIntegerSize), nIntegerSize);
        QCOMPARE(int(s.m_nRecordMarkerSize), nMarkerSize);
        QCOMPARE(s.m_bSwap, bSwap);
        QCOMPARE(int(s.m_nRealSize), IsDoublePrecisionGridType(nCode) ? 8 : 4);
        // Taken as doubles, the values of an ambiguous file are not the ones written, so there is
        // nothing to compare.
        if (bAmbiguous)
            return;
        // The generator writes two blocks into its multi-block files.
        CheckBlocks(sFile, nCode, IsMultiBlockGridType(nCode) ? 2 : 1);
    }

    // The caches emptied between learning a file's code and reading its
    // layout: the layout is probed again, not assumed native.
    void droppedLayoutIsProbedAgain()
    {
        if (!m_bFortran)
            QSKIP("gfortran is not installed");
        const QString sFile = Path("bigendian/v_3_n_d_r_m.x");
        CGridManager::Instance()->clearFileCaches();
        // Puts back the code without the layout. 2 is the code of this very variant: 3-D, no
        // blanking, double, framed, multi-block.
        CGridManager::Instance()->setCachedFileType(sFile, 2);
        // Asking for the format does not start a probe by itself, so the layout is missing at this
        // point.
        QVERIFY(!CGridManager::Instance()->getFileFormat(sFile).m_bValid);
        CheckBlocks(sFile, 2, 2);
        // The big-endian file could be compared only because reading it found the byte order
        // again, and that finding is now cached.
        QVERIFY(CGridManager::Instance()->getFileFormat(sFile).m_bSwap);
    }

    void cgnsToPlot3D_data()
    {
        QTest::addColumn<QStringList>("qOptions");
        QTest::addColumn<int>("nZones");
        QTest::addColumn<qint32>("nCode");
        // By CodeOf, the tool writes unframed floats unless told otherwise, which is 8. The option
        // -u frames the records and takes 2 away, -d writes doubles and takes 4 away, -s writes a
        // single block and adds 1: with -u and -d together 8 - 2 - 4 = 2.
        QTest::newRow("plain") << QStringList() << 2 << 8;
        QTest::newRow("-u") << QStringList{"-u"} << 2 << 6;
        QTest::newRow("-d") << QStringList{"-d"} << 2 << 4;
        QTest::newRow("-u -d") << QStringList{"-u", "-d"} << 2 << 2;
        QTest::newRow("-s") << QStringList{"-s"} << 1 << 9;
        QTest::newRow("-s -u") << QStringList{"-s", "-u"} << 1 << 7;
        QTest::newRow("-s -d") << QStringList{"-s", "-d"} << 1 << 5;
    }

    void cgnsToPlot3D()
    {
        if (!m_bCGNSTools)
            QSKIP("cgns_to_plot3d is not installed");
        QFETCH(QStringList, qOptions);
        QFETCH(int, nZones);
        QFETCH(qint32, nCode);
        // Rows get file names of their own, so neither a file nor a cached finding of one row can
        // serve another.
        const QString sTag = QString::number(qHash(qOptions.join(' '))) + "_" + QString::number(nZones);
        const QString sCGNS = Path("zones" + sTag + ".cgns");
        const QString sGrid = Path("converted" + sTag + ".x");
        QVERIFY(WriteCGNS(sCGNS, nZones));
        QProcess qRun;
        qRun.start("cgns_to_plot3d", QStringList(qOptions) << sCGNS << sGrid);
        QVERIFY(qRun.waitForFinished(60000));
        QCOMPARE(qRun.exitCode(), 0);
        QCOMPARE(GetGridFileType(sGrid, true, true), nCode);
        CheckBlocks(sGrid, nCode, nZones);
    }

    // Two threads that read one unloaded block at once read the file once,
    // and neither ever sees a block that is only partly read: the second
    // thread starts a little later in each round, so that it also arrives
    // while the first is in the middle of reading.
    void concurrentFirstAccess()
    {
        const QString sFile = Path("threads.x");
        // A million points make a file of 24,000,012 bytes, large enough that reading takes time
        // in which the second thread can arrive.
        const qint64 n = 100;
        const qint64 P = n * n * n;
        SPlainGrid g;
        g.Int(qint32(n)).Int(qint32(n)).Int(qint32(n));
        g.q.reserve(int(12 + 24 * P));
        for (int a = 0; a < 3; ++a)
            for (qint64 m = 0; m < P; ++m) {
                // At point m the coordinates are m, m + 1 and m + 2, so the readers can work out
                // the right answer from the index alone.
                const double d = double(m) + a;
                g.q.append(reinterpret_cast<const char*>(&d), 8);
            }
        WriteBytes(sFile, g.q);
        QCOMPARE(GetGridFileType(sFile, true, true), 5);
        for (int nRound = 0; nRound < 24; ++nRound) {
            // A new grid each round starts unloaded, so every round has a first access of its own.
            CGridDoublePrecision qGrid;
            qGrid.SetSource(sFile, 0, IVector3D(n, n, n), IVector3D(1, 1, 1), true);
            const int nBefore = s_nLoadMessages.load();
            std::atomic<int> nReady{0};
            std::atomic<int> nWrong{0};
            auto Reader = [&](int t) {
                ++nReady;
                // Both threads spin until the other is running, so thread creation does not decide
                // who comes first.
                while (nReady.load() < 2) {
                }
                // The delay grows from 0 to 250 * 23 = 5750 microseconds over the rounds.
                if (t == 1)
                    QThread::usleep(ulong(250 * nRound));
                for (int r = 0; r < 2000; ++r) {
                    // The last seven points are read in turn. They lie at the end of the
                    // coordinate arrays, where a block still being filled would most likely show
                    // unset values.
                    const double d = double(P - 1 - (r % 7));
                    if (qGrid.PointByIndex(P - 1 - (r % 7)) != DVector3D(d, d + 1, d + 2))
                        ++nWrong;
                }
            };
            std::unique_ptr<QThread> q0(QThread::create(Reader, 0));
            std::unique_ptr<QThread> q1(QThread::create(Reader, 1));
            q0->start();
            q1->start();
            // Both threads are waited for before the counters are read, because they use the grid
            // and the counters by reference.
            QVERIFY(q0->wait(30000));
            QVERIFY(q1->wait(30000));
            // The difference must be exactly 1: no load would mean wrong points, two would mean
            // that both threads read the file.
            QCOMPARE(s_nLoadMessages.load() - nBefore, 1);
            QCOMPARE(nWrong.load(), 0);
        }
    }

    // Storage grids within a memory limit: reading a third block unloads the
    // block used longest ago, and that block reads back intact.
    void memoryLimitOnBlocks()
    {
        const QString sFile = Path("limit.x");
        const qint64 P = 1000;
        SPlainGrid g;
        g.Int(3);
        for (int b = 0; b < 3; ++b)
            g.Int(10).Int(10).Int(10);
        for (int b = 0; b < 3; ++b)
            for (int a = 0; a < 3; ++a)
                for (qint64 m = 0; m < P; ++m) {
                    // Block, point and axis can be told from the value: the last point of block 2
                    // is 2000 + 999 = 2999, with 2999.25 and 2999.5 for y and z.
                    const double d = 1000.0 * b + double(m) + 0.25 * a;
                    g.q.append(reinterpret_cast<const char*>(&d), 8);
                }
        WriteBytes(sFile, g.q);
        QCOMPARE(GetGridFileType(sFile, true, true), 4);
        CMemoryManager::Instance()->ClearMemory();
        // Memory already in use is measured and added to the limit, so what is left is room for
        // exactly two blocks of 24 * 1000 bytes.
        const qint64 nBase = CMemoryManager::Instance()->GetUsage().k;
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", nBase + 2 * 24 * P, 0);
        CGridDoublePrecision qBlocks[3];
        for (int b = 0; b < 3; ++b)
            qBlocks[b].SetSource(sFile, b, IVector3D(10, 10, 10), IVector3D(1, 1, 1), true);
        auto Touch = [&](int b) {
            // The block is held while its point is read and released afterwards; the checks below
            // need it to be free for unloading again.
            CMemoryManager::Instance()->AcquireItem(qBlocks[b].GetMemoryId());
            const DVector3D p = qBlocks[b].PointByIndex(P - 1);
            CMemoryManager::Instance()->ReleaseItem(qBlocks[b].GetMemoryId());
            return p;
        };
        Touch(0);
        Touch(1);
        // The third block does not fit beside the other two. Block 0 was touched first, so it is
        // the one to go and block 1 stays.
        QCOMPARE(Touch(2), DVector3D(2999, 2999.25, 2999.5));
        QCOMPARE(qBlocks[0].GetLoadedSize(), qint64(0));
        QCOMPARE(qBlocks[1].GetLoadedSize(), 24 * P);
        QCOMPARE(CMemoryManager::Instance()->GetUsage().k - nBase, 2 * 24 * P);
        // Reading block 0 again needs room in turn. Blocks 1 and 2 are loaded, and 1 was used
        // longer ago, so it goes this time.
        QCOMPARE(Touch(0), DVector3D(999, 999.25, 999.5));
        QCOMPARE(qBlocks[1].GetLoadedSize(), qint64(0));
        QCOMPARE(CMemoryManager::Instance()->GetUsage().k - nBase, 2 * 24 * P);
        // The preference is shared by the whole program, so the tight limit is lifted before later
        // tests load their grids.
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", 0, 0);
    }

    // Layout limits and sizes that match no layout: one file each.
    void probeLimits_data()
    {
        QTest::addColumn<QByteArray>("qBytes");
        QTest::addColumn<qint32>("nCode");
        // One point per block gives 4 + 120000 + 240000 bytes, which fits the header exactly.
        QTest::newRow("10000 blocks accepted")
            << [] {
                   SPlainGrid g;
                   g.Int(10000);
                   for (int b = 0; b < 10000; ++b)
                       g.Int(1).Int(1).Int(1);
                   return g.Reals(3 * 10000).q;
               }()
            << 4;
        // This file's size fits its header just as well, so the block limit alone can refuse it.
        QTest::newRow("10001 blocks refused")
            << [] {
                   SPlainGrid g;
                   g.Int(10001);
                   for (int b = 0; b < 10001; ++b)
                       g.Int(1).Int(1).Int(1);
                   return g.Reals(3 * 10001).q;
               }()
            << 0;
        // Four bytes are all that a header announcing no blocks would need, so the size does not
        // rule it out.
        QTest::newRow("0 blocks refused") << SPlainGrid().Int(0).q << 0;
        // The pair of rows brackets the limit for one direction; both files have the size their
        // header asks for.
        QTest::newRow("32000 points accepted") << SPlainGrid().Int(32000).Int(1).Int(1).Reals(3 * 32000).q << 5;
        QTest::newRow("32001 points refused") << SPlainGrid().Int(32001).Int(1).Int(1).Reals(3 * 32001).q << 0;
        // With a zero among the dimensions there are no points, and the 12 bytes of header would
        // already be the complete file.
        QTest::newRow("dimension 0 refused") << SPlainGrid().Int(2).Int(0).Int(1).Reals(0).q << 0;
        // The header and 24 reals take 12 + 192 = 204 bytes; a file of 205 must match no layout.
        QTest::newRow("one byte too long")
            << SPlainGrid().Int(2).Int(2).Int(2).Reals(24).q.append('\0') << 0;
        QTest::newRow("one value short") << SPlainGrid().Int(2).Int(2).Int(2).Reals(23).q << 0;
        // The product of three such dimensions is near 2 to the power 93, beyond a 64-bit integer,
        // so it must not be trusted as a size.
        QTest::newRow("absurd block count")
            << SPlainGrid().Int(0x7fffffff).Int(0x7fffffff).Int(0x7fffffff).Int(0x7fffffff).q << 0;
        // The two minus signs cancel: -5 * -5 * 4 is 100, so a look at the product alone would not
        // notice them.
        QTest::newRow("negative dimensions") << SPlainGrid().Int(-5).Int(-5).Int(4).Reals(100).q << 0;
        QTest::newRow("empty file") << QByteArray() << 0;
        // One block of 2 x 1 x 1 needs six numbers, which the text has; the next row has seven and
        // is refused.
        QTest::newRow("ascii multi-block") << QByteArray("1\n2 1 1\n0.0 1.0 2.0 3.0 4.0 5.0\n") << 10;
        QTest::newRow("ascii with trailing number") << QByteArray("1\n2 1 1\n0 1 2 3 4 5 6\n") << 0;
    }

    void probeLimits()
    {
        QFETCH(QByteArray, qBytes);
        QFETCH(qint32, nCode);
        const QString sFile = Path(QString("limits_%1.x").arg(QTest::currentDataTag()).replace(' ', '_'));
        WriteBytes(sFile, qBytes);
        QCOMPARE(GetGridFileType(sFile, true, false), nCode);
        // A refused file must not hand out the dimensions that its header claims.
        if (nCode == 0)
            QVERIFY(ReadGridDimensions(sFile).isEmpty());
    }

    // In a two-block framed file the second block's x values start at
    // 56 + 24 P0; reading block 2 proves the offset.
    void secondBlockOffset()
    {
        const QString sFile = Path("twoblock.x");
        QByteArray q;
        auto Int = [&q](qint32 n) { q.append(reinterpret_cast<const char*>(&n), 4); };
        auto Real = [&q](double d) { q.append(reinterpret_cast<const char*>(&d), 8); };
        Int(4); Int(2); Int(4);
        // Block 1 has two points and block 2 has one, listed in a record of six integers.
        Int(24); Int(2); Int(1); Int(1); Int(1); Int(1); Int(1); Int(24);
        // Filled with -1, so that a read landing in the first block cannot give 7, 8, 9 by chance.
        Int(48); for (int m = 0; m < 6; ++m) Real(-1); Int(48);
        // The records so far take 12 + 32 + 56 = 100 bytes. The next one opens with a 4-byte
        // marker, so its x values start at 104, which is 56 + 24 * 2.
        QCOMPARE(q.size(), 56 + 24 * 2 - 4);
        Int(24); Real(7); Real(8); Real(9); Int(24);
        WriteBytes(sFile, q);
        QCOMPARE(GetGridFileType(sFile, true, true), 2);
        CGridDoublePrecision qGrid;
        // Index 1 is the second block, since blocks count from 0 here.
        qGrid.SetSource(sFile, 1, IVector3D(1, 1, 1), IVector3D(1, 1, 1), true);
        QCOMPARE(qGrid.Point(1, 1, 1), DVector3D(7, 8, 9));
    }

    // A framed file of many blocks of mixed sizes, read out of order: each
    // block from its own offset. The file rewritten with other sizes (its
    // list of sizes read again) gives the new blocks; a block of absurd
    // size fails the blocks after it, not those before.
    void blocksOfAManyBlockFile()
    {
        const QString sFile = Path("many.x");
        // Shifting changes both the shapes and the values, so data from before a rewrite cannot
        // pass. nAbsurd counts blocks from 1, so 0 leaves them all sound.
        const auto fnWrite = [&](int nBlocks, int nShift, int nAbsurd) {
            QByteArray q;
            const auto fnRecord = [&q](const QByteArray& qBody) {
                const qint32 n = qBody.size();
                q.append(reinterpret_cast<const char*>(&n), 4).append(qBody).append(
                    reinterpret_cast<const char*>(&n), 4);
            };
            const auto fnInts = [](std::initializer_list<qint32> q) {
                QByteArray qBytes;
                for (qint32 n : q)
                    qBytes.append(reinterpret_cast<const char*>(&n), 4);
                return qBytes;
            };
            fnRecord(fnInts({nBlocks}));
            QByteArray qDims;
            for (int b = 1; b <= nBlocks; ++b) {
                // The absurd size goes into the list alone; the points below are written with the
                // normal shape. Normal shapes repeat after 12 blocks: block 1 unshifted is 2 x 2 x
                // 2, block 2 is 3 x 3 x 2.
                const IVector3D n = b == nAbsurd ? IVector3D(MaxGridDimension + 1, 1, 1)
                                                 : IVector3D(1 + (b + nShift) % 4, 1 + (b + nShift) % 3, 2);
                qDims += fnInts({qint32(n.i), qint32(n.j), qint32(n.k)});
            }
            fnRecord(qDims);
            for (int b = 1; b <= nBlocks; ++b) {
                const IVector3D n(1 + (b + nShift) % 4, 1 + (b + nShift) % 3, 2);
                QByteArray qPoints;
                for (int c = 0; c < 3; ++c)
                    for (qint64 k = 1; k <= n.k; ++k)
                        for (qint64 j = 1; j <= n.j; ++j)
                            for (qint64 i = 1; i <= n.i; ++i) {
                                const double d = Expected(b, i, j, k, true)[c] + nShift;
                                qPoints.append(reinterpret_cast<const char*>(&d), 8);
                            }
                fnRecord(qPoints);
            }
            WriteBytes(sFile, q);
            // Drops the cached list of sizes so that the next load takes it from the new header.
            // The file's type stays cached.
            CGridManager::Instance()->setCachedFileDimensions(sFile, {});
        };
        // A new grid is made for each check, so the block really is loaded from its own offset.
        // The first and the last point together prove where it begins and ends.
        const auto fnCheck = [&](int b, int nShift) {
            const IVector3D n(1 + (b + nShift) % 4, 1 + (b + nShift) % 3, 2);
            CGridDoublePrecision qGrid;
            qGrid.SetSource(sFile, b - 1, n, IVector3D(1, 1, 1), true);
            return qGrid.Point(1, 1, 1) == Expected(b, 1, 1, 1, true) + DVector3D(nShift, nShift, nShift) &&
                   qGrid.Point(n.i, n.j, n.k) == Expected(b, n.i, n.j, n.k, true) + DVector3D(nShift, nShift, nShift);
        };
        const int nBlocks = 300;
        fnWrite(nBlocks, 0, 0);
        QCOMPARE(GetGridFileType(sFile, true, true), 2);
        // Starts with the last block, whose offset depends on the sizes of all others, then jumps
        // back and forth, with neighbours such as 151 and 150 in falling order.
        for (int b : {nBlocks, 1, 2, 151, 150, nBlocks - 1, 77})
            QVERIFY2(fnCheck(b, 0), qPrintable(QString("block %1").arg(b)));
        fnWrite(nBlocks, 1, 0);
        for (int b : {nBlocks, 1, 151})
            QVERIFY2(fnCheck(b, 1), qPrintable(QString("rewritten, block %1").arg(b)));
        fnWrite(nBlocks, 0, 100);
        // Older messages are dropped, so the failure looked for below must come from these two
        // loads.
        Logged(QString());
        // The offset of block 99 depends on the 98 blocks before it. That of block 101 includes
        // the size of block 100, which is the absurd one.
        QVERIFY(fnCheck(99, 0));
        QVERIFY(!fnCheck(101, 0));
        QVERIFY(Logged("Failed to read from file"));
    }

    // Loads that must fail cleanly, each with its message and status.
    // A small block read from a file whose every coordinate a float holds
    // keeps its points packed, and every reader sees the doubles of the
    // file: points, ranges, both precisions' arrays, a write, an unload and
    // the read again. Blocks a float does not hold, or too large to pack,
    // keep three arrays and read the same.
    void smallBlocksReadAsTheirFile_data()
    {
        QTest::addColumn<bool>("bDouble");
        QTest::addColumn<int>("ni");
        QTest::addColumn<int>("nj");
        QTest::addColumn<int>("nk");
        QTest::addColumn<double>("dOdd");
        QTest::addColumn<bool>("bPacked");
        // Negative zero equals zero in a comparison and differs only in its sign bit, so it shows
        // whether packing keeps the bits.
        QTest::newRow("doubles a float holds") << true << 5 << 4 << 3 << -0.0 << true;
        // A single coordinate that a float cannot hold is enough to keep the whole block unpacked.
        QTest::newRow("one double no float holds") << true << 5 << 4 << 3 << 0.1 << false;
        // 8 * 8 * 5 is 320 points, while the 256 points of the last row are still packed. Its odd
        // value is one a float holds, so the size alone decides.
        QTest::newRow("too many points") << true << 8 << 8 << 5 << 0.5 << false;
        // 0.1 is rounded when the file is written, so what the file holds is a float and packs.
        QTest::newRow("floats") << false << 5 << 4 << 3 << 0.1 << true;
        QTest::newRow("one layer") << true << 16 << 16 << 1 << 1048576.5 << true;
    }
    void smallBlocksReadAsTheirFile()
    {
        QFETCH(bool, bDouble);
        QFETCH(int, ni);
        QFETCH(int, nj);
        QFETCH(int, nk);
        QFETCH(double, dOdd);
        const IVector3D nDims(ni, nj, nk);
        QFETCH(bool, bPacked);
        const qint64 P = nDims.i * nDims.j * nDims.k;
        // Coordinate a of point m as the file holds it (the odd value at the
        // middle point's y).
        const auto fnValue = [&](int a, qint64 m) {
            // The regular values are quarters plus multiples of 1024 and fit a float exactly, so
            // the odd value alone decides whether a block can be packed by value.
            const double d = a == 1 && m == P / 2 ? dOdd : double(m % 7) * 0.25 - double(a) * 3 + double(m) * 1024;
            // In a file of floats the rounded value is the true one, and the readers have to
            // return it widened to a double.
            return bDouble ? d : double(float(d));
        };
        const QString sFile = Path(QString("packed%1.x").arg(QTest::currentDataTag()).remove(' '));
        SPlainGrid g;
        g.Int(qint32(nDims.i)).Int(qint32(nDims.j)).Int(qint32(nDims.k));
        for (int a = 0; a < 3; ++a)
            for (qint64 m = 0; m < P; ++m) {
                const double d = fnValue(a, m);
                const float f = float(d);
                g.q.append(bDouble ? reinterpret_cast<const char*>(&d) : reinterpret_cast<const char*>(&f),
                           bDouble ? 8 : 4);
            }
        WriteBytes(sFile, g.q);
        QCOMPARE(GetGridFileType(sFile, true, true), bDouble ? 5 : 9);
        std::unique_ptr<CGrid> pGrid = MakeStorage(bDouble);
        pGrid->SetSource(sFile, 0, nDims, IVector3D(1, 1, 1), true);
        // Compares bits, because == would take -0.0 for 0.0.
        const auto fnSameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        const auto fnReadsAsFile = [&]() {
            for (qint64 m = 0; m < P; ++m) {
                const DVector3D d = pGrid->PointByIndex(m);
                if (!fnSameBits(d.x, fnValue(0, m)) || !fnSameBits(d.y, fnValue(1, m)) || !fnSameBits(d.z, fnValue(2, m)))
                    return false;
            }
            return true;
        };
        // The cast follows the same flag that MakeStorage chose the class by. An empty list means
        // that the block is not packed.
        const auto fnPacked = [&]() {
            return bDouble ? static_cast<CGridDoublePrecision*>(pGrid.get())->PackedPoints()
                           : static_cast<CGridSinglePrecision*>(pGrid.get())->PackedPoints();
        };
        // This first read loads the block, so whether it is packed can be asked only afterwards.
        QVERIFY(fnReadsAsFile());
        QCOMPARE(!fnPacked().isEmpty(), bPacked);
        // The size counts three full coordinates per point whether packed or not: 60 points of
        // doubles are 1440 bytes.
        QCOMPARE(pGrid->GetLoadedSize(), P * (bDouble ? 24 : 12));
        // A row and a plane read at once, as the point reads give them.
        QVector<DVector3D> qPlane(int(nDims.i * nDims.j));
        // Takes the last layer, with i as the first direction and j as the second. In a 5 x 4 x 3
        // block it begins at index 2 * 5 * 4 = 40.
        pGrid->GetPointsInPlane(IVector3D(1, 1, nDims.k), 0, nDims.i, 1, nDims.j, qPlane.data());
        for (qint64 m = 0; m < nDims.i * nDims.j; ++m)
            QCOMPARE(qPlane[int(m)], pGrid->PointByIndex((nDims.k - 1) * nDims.i * nDims.j + m));
        pGrid->ComputeValueRanges();
        for (int a = 0; a < 3; ++a) {
            // The expected range is found by plain search. In the row with one layer the odd value
            // 1048576.5 is the largest y, since the regular ones stay near 255 * 1024 = 261120, so
            // the maximum lies in the middle of the block.
            double dMin = fnValue(a, 0), dMax = dMin;
            qint64 nMin = 0, nMax = 0;
            for (qint64 m = 1; m < P; ++m) {
                const double d = fnValue(a, m);
                if (d < dMin) {
                    dMin = d;
                    nMin = m;
                }
                if (d > dMax) {
                    dMax = d;
                    nMax = m;
                }
            }
            QCOMPARE(pGrid->GetValueRange(a, false), SValueRange(dMin, dMax));
            QCOMPARE(pGrid->GetMinLocation(a), pGrid->GetIJKOfIndex(nMin));
            QCOMPARE(pGrid->GetMaxLocation(a), pGrid->GetIJKOfIndex(nMax));
        }
        // Asking for plain arrays must work for packed blocks too; a second request has to return
        // the same pointer, since callers may still hold the first.
        const double* pX = pGrid->GetCoordinateArray(0);
        const float* pfY = pGrid->GetFloatCoordinateArray(1);
        QVERIFY(pX && pfY);
        QCOMPARE(pGrid->GetCoordinateArray(0), pX);
        for (qint64 m = 0; m < P; ++m) {
            QVERIFY(fnSameBits(pX[m], fnValue(0, m)));
            QCOMPARE(pfY[m], float(fnValue(1, m)));
        }
        // A write reaches the readers and the native arrays lent before; a
        // list of the packed points taken before keeps what it held.
        const QVector<DVector3D> qBefore = fnPacked();
        // No float holds these values exactly, so a packed block of doubles cannot stay packed
        // after the write.
        const DVector3D dWritten(0.1, 0.2, 0.3);
        pGrid->SetPoint(1, dWritten);
        const DVector3D dRead = pGrid->PointByIndex(1);
        // A single grid rounds what is written, so its answer is the float nearest to each value,
        // widened again.
        QCOMPARE(dRead, bDouble ? dWritten : DVector3D(double(0.1f), double(0.2f), double(0.3f)));
        QVERIFY(fnPacked().isEmpty());
        // The array lent earlier must still be the grid's own and show the new value. This is
        // asked of double grids, where that array has the native precision.
        if (bDouble)
            QVERIFY(fnSameBits(pGrid->GetCoordinateArray(0)[1], 0.1) && pGrid->GetCoordinateArray(0) == pX);
        // The old list still has x = 1024 + 0.25 for point 1, not the 0.1 written since.
        if (bPacked)
            QVERIFY(fnSameBits(PointBlock::PointAt(qBefore, 1).x, fnValue(0, 1)));
        // Given back and read again: the file's points, packed as at first.
        pGrid->Unload();
        QCOMPARE(pGrid->GetLoadedSize(), qint64(0));
        QVERIFY(fnPacked().isEmpty());
        QVERIFY(fnReadsAsFile());
        QCOMPARE(!fnPacked().isEmpty(), bPacked);
    }

    void loadFailures()
    {
        const QString sFile = Path("fail.x");
        // Six points of three doubles match the header, so the file is probed as a good one before
        // the failures begin.
        WriteBytes(sFile, SPlainGrid().Int(2).Int(3).Int(1).Reals(18).q);
        QCOMPARE(GetGridFileType(sFile, true, true), 5);
        Logged(QString());
        CGridIO qIO;
        {
            CGridSinglePrecision qGrid;
            qGrid.SetSource(sFile, 0, IVector3D(2, 3, 1), IVector3D(1, 1, 1), true);
            QCOMPARE(qIO.ReadPlot3DBlock(&qGrid), TaskFailed);
            QVERIFY(Logged("Invalid grid precision"));
        }
        {
            CGridDoublePrecision qGrid;
            // The index counts from 0 while the message counts from 1, so index 1 in a file of one
            // block reads "2 of 1".
            qGrid.SetSource(sFile, 1, IVector3D(2, 3, 1), IVector3D(1, 1, 1), true);
            QCOMPARE(qIO.ReadPlot3DBlock(&qGrid), TaskFailed);
            QVERIFY(Logged("Invalid File Index: 2 of 1)"));
        }
        {
            CGridDoublePrecision qGrid;
            // 3 x 2 x 1 has as many points as 2 x 3 x 1, so a check of sizes in bytes would not
            // tell them apart.
            qGrid.SetSource(sFile, 0, IVector3D(3, 2, 1), IVector3D(1, 1, 1), true);
            QCOMPARE(qIO.ReadPlot3DBlock(&qGrid), TaskFailed);
            QVERIFY(Logged(QString("Grid Dimensions dont match %1 3 2 1").arg(sFile)));
            // The grid takes over the file's dimensions although the load fails.
            QCOMPARE(qGrid.GetDimensions(), IVector3D(2, 3, 1));
        }
        // The file is cut short after it was probed: the cached layout no
        // longer fits, so nothing is allocated and the item fails for good.
        {
            CGridDoublePrecision qGrid;
            qGrid.SetSource(sFile, 0, IVector3D(2, 3, 1), IVector3D(1, 1, 1), true);
            WriteBytes(sFile, SPlainGrid().Int(2).Int(3).Int(1).Reals(10).q);
            QCOMPARE(qGrid.Point(1, 1, 1), DVector3D());
            QCOMPARE(qGrid.GetLoadStatus(), qint32(TaskFailed));
            QCOMPARE(qGrid.GetLoadedSize(), qint64(0));
            QVERIFY(Logged("Failed to read from file"));
            const int nBefore = s_nLoadMessages.load();
            // After a failure no second attempt is made: another read returns the default point
            // without logging a load.
            QCOMPARE(qGrid.Point(2, 1, 1), DVector3D());
            QCOMPARE(s_nLoadMessages.load(), nBefore);
        }
        // A header rewritten with absurd dimensions behind a cached type.
        {
            WriteBytes(sFile, SPlainGrid().Int(0x7fffffff).Int(0x7fffffff).Int(0x7fffffff).Reals(1).q);
            CGridDoublePrecision qGrid;
            // The grid asks for the same absurd dimensions as the header, so the load is not
            // turned away for a mismatch between the two.
            qGrid.SetSource(sFile, 0, IVector3D(0x7fffffff, 0x7fffffff, 0x7fffffff), IVector3D(1, 1, 1), true);
            // Without this the list cached from the good header would be used and the new one not
            // looked at.
            CGridManager::Instance()->setCachedFileDimensions(sFile, {});
            QCOMPARE(qIO.ReadPlot3DBlock(&qGrid), TaskFailed);
            QCOMPARE(qGrid.GetLoadedSize(), qint64(0));
        }
        // A vanished file that is not cached: code 0, so a double grid meets
        // a precision mismatch and a single grid an empty block list.
        {
            const QString sGone = Path("gone.x");
            CGridDoublePrecision qDouble;
            qDouble.SetSource(sGone, 0, IVector3D(2, 2, 2), IVector3D(1, 1, 1), true);
            QCOMPARE(qIO.ReadPlot3DBlock(&qDouble), TaskFailed);
            QVERIFY(Logged("Invalid grid precision"));
            CGridSinglePrecision qSingle;
            qSingle.SetSource(sGone, 0, IVector3D(2, 2, 2), IVector3D(1, 1, 1), true);
            QCOMPARE(qIO.ReadPlot3DBlock(&qSingle), TaskFailed);
            QVERIFY(Logged("Invalid File Index: 1 of 0)"));
        }
        // ASCII grids are recognised but not loadable.
        {
            const QString sText = Path("text.x");
            WriteBytes(sText, "1\n2 1 1\n0 1 2 3 4 5\n");
            QCOMPARE(GetGridFileType(sText, true, true), 10);
            QCOMPARE(ReadGridDimensions(sText), QVector<IVector3D>{IVector3D(2, 1, 1)});
            CGridDoublePrecision qGrid;
            qGrid.SetSource(sText, 0, IVector3D(2, 1, 1), IVector3D(1, 1, 1), true);
            QCOMPARE(qIO.ReadPlot3DBlock(&qGrid), TaskFailed);
        }
    }

    void unstructuredKinds()
    {
        const QString sVertices = Path("vertices.inp");
        QByteArray q = "1 0.0 0.0 0.0";
        // Every line is 64 bytes with its newline, and 100 equal lines give the 100 points
        // expected below.
        q = q.leftJustified(63, ' ') + '\n';
        WriteBytes(sVertices, q.repeated(100));
        QCOMPARE(GetGridFileType(sVertices, true, true), 44);
        QCOMPARE(ReadGridDimensions(sVertices), QVector<IVector3D>{IVector3D(100, 1, 1)});
        const QString sLayout = Path("series.fvlayout");
        WriteBytes(sLayout, "FIELDVIEW LAYOUT 1\nresult.cgns\n");
        // A layout file gets the same code as a CGNS file, but it yields no grid dimensions.
        QCOMPARE(GetGridFileType(sLayout, false, true), 45);
        QVERIFY(ReadGridDimensions(sLayout).isEmpty());
        // CGNS files in either storage are told by the library; bytes that
        // carry its marks in no place it reads them are no CGNS file.
        for (const int nStorage : {CG_FILE_HDF5, CG_FILE_ADF}) {
            const QString sCgns = Path(QString("kind%1.cgns").arg(nStorage));
            // The storage type is a setting of the whole CGNS library and holds for files created
            // from now on.
            QCOMPARE(cg_set_file_type(nStorage), CG_OK);
            const bool bWritten = WriteCGNS(sCgns, 1);
            // Put back before the result is checked, because a failing QVERIFY would leave the
            // function with the setting still in force.
            cg_set_file_type(CG_FILE_NONE);
            QVERIFY(bWritten);
            QCOMPARE(GetGridFileType(sCgns, true, true), 45);
            QFile qFile(sCgns);
            QVERIFY(qFile.open(QIODevice::ReadOnly));
            const QByteArray qBytes = qFile.readAll();
            const QString sBehind = Path(QString("behind%1.cgns").arg(nStorage));
            // All bytes of the good file are kept but moved by 512, so a plain search for its
            // marks would find them, and the probe must still answer 0.
            WriteBytes(sBehind, QByteArray(512, '\0') + qBytes);
            QCOMPARE(GetGridFileType(sBehind, true, true), 0);
        }
    }
};

int main(int argc, char** argv)
{
    // No test in this class opens a window, so an application object without a GUI is enough.
    QCoreApplication qApplication(argc, argv);
    TestPlot3DGrid qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_plot3dgrid.moc"
