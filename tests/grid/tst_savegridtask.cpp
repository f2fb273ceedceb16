// The grid writer and the task manager. The files are judged by an
// independent reader: plot3d_to_cgns converts them, cgnscheck checks the
// result and the CGNS library reads the coordinates back.

#include "core/preferences.h"
#include "core/taskmanager.h"
#include "grid/gridprecision.h"
#include "grid/savegridtask.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cgnslib.h>
#include <memory>

namespace {
class CCreator : public CTaskCreator
{
public:
    // Stores the status in the creator instead of acting on it; the tests take their result from
    // what Run returns.
    void TaskFinished(qlonglong, TaskStatus_e eStatus) override { m_eStatus = eStatus; }
    TaskStatus_e m_eStatus = NotLoaded;
};

// Saves through a task the way the grid export does.
TaskStatus_e Save(const QString& sFile, qint32 nType, const QVector<IGrid*>& qGrids,
                  const QVector<IVector3D>& qFirst = {}, const QVector<IVector3D>& qLast = {}, bool bAbort = false)
{
    // The task is given a pointer to this local, so it has to be off the manager's list before
    // Save returns.
    CCreator qCreator;
    CSaveGridTask* pTask = new CSaveGridTask(&qCreator, sFile, nType, qGrids, qFirst, qLast);
    // The abort is requested before Run starts, so the outcome does not depend on timing.
    if (bAbort)
        pTask->Abort();
    // Run is called directly and its status is copied first, because pTask is not touched again
    // after RemoveTask.
    const TaskStatus_e eStatus = pTask->Run();
    CTaskManager::Instance()->RemoveTask(pTask);
    return eStatus;
}

// Builds a resident block whose points are stored with i running fastest, then j, then k. Each
// coordinate mixes two indices, so swapped axes or a wrong loop order change the values. With
// offset 0, point (1, 1, 1) is (1.5, 9.75, 101). With the whole-number offsets used here the
// coordinates are small multiples of 0.25, which a float holds exactly.
template <typename TGrid>
std::unique_ptr<TGrid> MakeGrid(const IVector3D& n, double dOffset)
{
    std::unique_ptr<TGrid> p(new TGrid);
    p->SetDimensions(n);
    p->AllocatePoints(n.i * n.j * n.k);
    qint64 m = 0;
    for (qint64 k = 1; k <= n.k; ++k)
        for (qint64 j = 1; j <= n.j; ++j)
            for (qint64 i = 1; i <= n.i; ++i)
                p->SetPoint(m++, DVector3D(dOffset + i + 0.5 * j, 10.0 * j - 0.25 * k, 100.0 * k + i));
    return p;
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray ReadAll(const QString& sFile)
{
    QFile qFile(sFile);
    if (!qFile.open(QIODevice::ReadOnly))
        return QByteArray();
    return qFile.readAll();
}

// nFirst and nCount count 4-byte integers, not bytes: Ints(q, 14, 1) copies bytes 56 to 59. Values
// are taken in host byte order, and the caller must keep the range inside q. Copying with memcpy
// avoids any demand on the alignment of the bytes.
QVector<qint32> Ints(const QByteArray& q, int nFirst, int nCount)
{
    QVector<qint32> qValues(nCount);
    memcpy(qValues.data(), q.constData() + 4 * nFirst, size_t(4 * nCount));
    return qValues;
}

// Runs a tool to its end and succeeds only on a normal exit with code 0. If the tool does not
// start or is still running after 60 seconds, the result is false and *pOutput keeps its old
// content.
bool RunTool(const QString& sTool, const QStringList& qArguments, QByteArray* pOutput = nullptr)
{
    QProcess qRun;
    // Error text joins the normal output, so a failing check can show both.
    qRun.setProcessChannelMode(QProcess::MergedChannels);
    qRun.start(sTool, qArguments);
    if (!qRun.waitForFinished(60000))
        return false;
    if (pOutput)
        *pOutput = qRun.readAll();
    return qRun.exitStatus() == QProcess::NormalExit && qRun.exitCode() == 0;
}
}

class TestSaveGridTask : public QObject
{
    Q_OBJECT

private:
    // One folder serves all tests in the class and is deleted with the object, so each test needs
    // file names of its own.
    QTemporaryDir m_qDir;
    QString Path(const QString& s) const { return m_qDir.filePath(s); }

private slots:
    void initTestCase() { QVERIFY(m_qDir.isValid()); }

    // Whole blocks of both precisions and a box of a block, in every
    // variant, read back through plot3d_to_cgns and the CGNS library.
    void independentReader_data()
    {
        QTest::addColumn<qint32>("nType");
        QTest::addColumn<QStringList>("qOptions");
        // The -u option goes with the framed types and -d with the double ones; the tool has to be
        // told both.
        QTest::newRow("framed double") << 2 << QStringList{"-u", "-d"};
        QTest::newRow("framed single") << 6 << QStringList{"-u"};
        QTest::newRow("plain double") << 4 << QStringList{"-d"};
        QTest::newRow("plain single") << 8 << QStringList();
    }

    void independentReader()
    {
        // Skipped before anything is written. The cgnslist tool is optional and is looked up
        // separately further down.
        if (QStandardPaths::findExecutable("plot3d_to_cgns").isEmpty()
            || QStandardPaths::findExecutable("cgnscheck").isEmpty())
            QSKIP("the CGNS conversion tools are not installed");
        QFETCH(qint32, nType);
        QFETCH(QStringList, qOptions);
        // The offsets 0, 50 and 200 keep the x ranges of the blocks apart, so blocks written in
        // the wrong order are noticed.
        auto pDouble = MakeGrid<CGridDoublePrecision>(IVector3D(4, 3, 2), 0.0);
        auto pSingle = MakeGrid<CGridSinglePrecision>(IVector3D(3, 5, 4), 50.0);
        auto pBoxed = MakeGrid<CGridDoublePrecision>(IVector3D(6, 5, 4), 200.0);
        const QVector<IGrid*> qGrids = {pDouble.get(), pSingle.get(), pBoxed.get()};
        // Boxes are inclusive and 1-based. The third runs from (2, 2, 2) to (5, 3, 4), which is 4
        // x 2 x 3 points out of 6 x 5 x 4.
        const QVector<IVector3D> qFirst = {IVector3D(1, 1, 1), IVector3D(1, 1, 1), IVector3D(2, 2, 2)};
        const QVector<IVector3D> qLast = {pDouble->GetMaxIJK(), pSingle->GetMaxIJK(), IVector3D(5, 3, 4)};
        const QString sGrid = Path(QString("export%1.x").arg(nType));
        const QString sCGNS = Path(QString("export%1.cgns").arg(nType));
        QCOMPARE(Save(sGrid, nType, qGrids, qFirst, qLast), TaskSucceeded);

        const QByteArray qBytes = ReadAll(sGrid);
        if (nType == 2) {
            // 4, 3, 4, then 36, the three boxes' dimensions and 36 again.
            QCOMPARE(Ints(qBytes, 0, 4), (QVector<qint32>{4, 3, 4, 36}));
            QCOMPARE(Ints(qBytes, 4, 10), (QVector<qint32>{4, 3, 2, 3, 5, 4, 4, 2, 3, 36}));
            // The marker opening the first block's record: 4 x 3 x 2 = 24 points with three 8-byte
            // coordinates each, 576 bytes.
            QCOMPARE(Ints(qBytes, 14, 1), QVector<qint32>{24 * 24});
        }
        QByteArray qOutput;
        QVERIFY2(RunTool("plot3d_to_cgns", QStringList(qOptions) << sGrid << sCGNS, &qOutput), qOutput.constData());
        QVERIFY2(RunTool("cgnscheck", {sCGNS}, &qOutput), qOutput.constData());
        if (!QStandardPaths::findExecutable("cgnslist").isEmpty()) {
            QVERIFY2(RunTool("cgnslist", {sCGNS}, &qOutput), qOutput.constData());
            QVERIFY(!qOutput.isEmpty());
        }

        int nFile = 0, nZones = 0;
        QCOMPARE(cg_open(QFile::encodeName(sCGNS).constData(), CG_MODE_READ, &nFile), CG_OK);
        QCOMPARE(cg_nzones(nFile, 1, &nZones), CG_OK);
        QCOMPARE(nZones, 3);
        const bool bDoubleFile = nType == 2 || nType == 4;
        for (int z = 0; z < 3; ++z) {
            char sName[64];
            // For a structured 3D zone the library fills three triples: vertices, cells and
            // boundary vertices. Only the vertex counts in the first three are used here.
            cgsize_t nSize[9];
            // CGNS numbers bases and zones from 1, hence z + 1. Zones are expected in the order of
            // qGrids.
            QCOMPARE(cg_zone_read(nFile, 1, z + 1, sName, nSize), CG_OK);
            const IVector3D nBox = qLast[z] - qFirst[z] + IVector3D(1, 1, 1);
            QCOMPARE(IVector3D(nSize[0], nSize[1], nSize[2]), nBox);
            const qint64 P = nBox.i * nBox.j * nBox.k;
            cgsize_t nMin[3] = {1, 1, 1};
            cgsize_t nMax[3] = {nSize[0], nSize[1], nSize[2]};
            const char* sAxes[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
            for (int a = 0; a < 3; ++a) {
                QVector<double> qValues(static_cast<int>(P));
                // Asking for RealDouble makes the library convert stored singles, so one buffer
                // type serves all four variants.
                QCOMPARE(cg_coord_read(nFile, 1, z + 1, sAxes[a], CGNS_ENUMV(RealDouble), nMin, nMax, qValues.data()),
                         CG_OK);
                qint64 m = 0;
                // The indices run over the original block while m counts positions in the zone, so
                // m = 0 of the third zone is point (2, 2, 2) of its block.
                for (qint64 k = qFirst[z].k; k <= qLast[z].k; ++k)
                    for (qint64 j = qFirst[z].j; j <= qLast[z].j; ++j)
                        for (qint64 i = qFirst[z].i; i <= qLast[z].i; ++i, ++m) {
                            const DVector3D p = qGrids[z]->Point(i, j, k);
                            const double c = a == 0 ? p.x : (a == 1 ? p.y : p.z);
                            // A single-precision file can only return the value after rounding to
                            // float, so the expected value takes the same path.
                            QCOMPARE(qValues[int(m)], bDoubleFile ? c : double(float(c)));
                        }
            }
        }
        cg_close(nFile);
    }

    void fileSizes()
    {
        auto pGrid = MakeGrid<CGridDoublePrecision>(IVector3D(2, 3, 4), 0.0);
        QCOMPARE(Save(Path("one.x"), 5, {pGrid.get()}), TaskSucceeded);
        // Type 5 has no markers: 4 bytes for the block count, 12 for the dimensions and 24 points
        // x 24 bytes = 576, together 592.
        QCOMPARE(ReadAll(Path("one.x")).size(), 592);
        QCOMPARE(Save(Path("empty_plain.x"), 5, {}), TaskSucceeded);
        QCOMPARE(Ints(ReadAll(Path("empty_plain.x")), 0, 1), QVector<qint32>{0});
        QCOMPARE(Save(Path("empty_framed.x"), 2, {}), TaskSucceeded);
        const QByteArray q = ReadAll(Path("empty_framed.x"));
        QCOMPARE(q.size(), 20);
        // The count record is 4, 0, 4. The dimensions record is still written with no content,
        // leaving its two zero markers.
        QCOMPARE(Ints(q, 0, 5), (QVector<qint32>{4, 0, 4, 0, 0}));
        // A single-precision block in a double file is widened value by value.
        auto pSingle = MakeGrid<CGridSinglePrecision>(IVector3D(2, 2, 1), 0.0);
        QCOMPARE(Save(Path("widened.x"), 2, {pSingle.get()}), TaskSucceeded);
        const QByteArray qWide = ReadAll(Path("widened.x"));
        // Integers 0 to 7 are the count record 4, 1, 4 and the dimensions record 12, 2, 2, 1, 12.
        // Index 8 is therefore the block's marker, 96 bytes for 4 points.
        QCOMPARE(Ints(qWide, 8, 1), QVector<qint32>{24 * 4});
        double dFirst;
        // Byte 36 follows those nine integers and is where the first x value starts.
        memcpy(&dFirst, qWide.constData() + 36, 8);
        QCOMPARE(dFirst, double(pSingle->GetFloatCoordinateArray(0)[0]));
        QVERIFY(pSingle->GetFloatCoordinateArray(0));
    }

    // A block that is not resident is read from its file before it is written.
    void blockLoadedFirst()
    {
        auto pSource = MakeGrid<CGridDoublePrecision>(IVector3D(3, 2, 2), 7.0);
        const QString sSource = Path("source.x");
        QCOMPARE(Save(sSource, 5, {pSource.get()}), TaskSucceeded);
        CGridDoublePrecision qLazy;
        qLazy.SetSource(sSource, 0, IVector3D(3, 2, 2), IVector3D(1, 1, 1), true);
        // Confirms that SetSource alone loads nothing; otherwise the save below would not exercise
        // the loading.
        QCOMPARE(qLazy.GetLoadedSize(), qint64(0));
        QCOMPARE(Save(Path("copy.x"), 5, {&qLazy}), TaskSucceeded);
        // Both files are plain double with the same dimensions, so they must agree byte for byte.
        QCOMPARE(ReadAll(Path("copy.x")), ReadAll(sSource));
    }

    // Refused saves leave the previous file as it was.
    void refusedSaves()
    {
        // A folder of its own lets the last check list the directory and find exactly one file.
        QVERIFY(QDir(m_qDir.path()).mkpath("refused"));
        const QString sFile = Path("refused/keep.x");
        {
            // The inner scope closes the file, so its text is on disk before the first save.
            QFile qFile(sFile);
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            qFile.write("previous export");
        }
        auto pGrid = MakeGrid<CGridDoublePrecision>(IVector3D(3, 3, 3), 0.0);
        // Last below first.
        QCOMPARE(Save(sFile, 2, {pGrid.get()}, {IVector3D(3, 1, 1)}, {IVector3D(2, 3, 3)}), TaskFailed);
        // A box reaching outside its block.
        QCOMPARE(Save(sFile, 2, {pGrid.get()}, {IVector3D(1, 1, 1)}, {IVector3D(4, 3, 3)}), TaskFailed);
        // A record longer than a 4-byte marker can state; the block is not
        // resident and is never read.
        CGridDoublePrecision qHuge;
        // Only dimensions are set, no points allocated. 10^8 points x 24 bytes is 2.4e9, above the
        // signed 32-bit limit of 2147483647.
        qHuge.SetDimensions(IVector3D(1000, 1000, 100));
        QCOMPARE(Save(sFile, 2, {&qHuge}), TaskFailed);
        QCOMPARE(qHuge.GetLoadedSize(), qint64(0));
        // A block whose points cannot be read.
        CGridDoublePrecision qMissing;
        qMissing.SetSource(Path("missing.x"), 0, IVector3D(2, 2, 2), IVector3D(1, 1, 1), true);
        // The good block comes first, so the failure concerns a later block and must still leave
        // the old file untouched.
        QCOMPARE(Save(sFile, 2, {pGrid.get(), &qMissing}), TaskFailed);
        // An abort before the first block.
        QCOMPARE(Save(sFile, 2, {pGrid.get()}, {}, {}, true), TaskAborted);
        // One comparison covers all five refusals above, since any of them replacing the file
        // would change its text.
        QCOMPARE(ReadAll(sFile), QByteArray("previous export"));
        // A folder that does not exist: no file appears.
        const QString sNowhere = Path("no/such/folder/grid.x");
        QCOMPARE(Save(sNowhere, 2, {pGrid.get()}), TaskFailed);
        QVERIFY(!QFile::exists(sNowhere));
        // No temporary file is left behind either.
        QCOMPARE(QDir(Path("refused")).entryList(QDir::Files), (QStringList{"keep.x"}));
    }

    void taskManager()
    {
        CCreator qCreator;
        CTaskManager* pManager = CTaskManager::Instance();
        // The manager is shared by the whole program, so counts are compared with this starting
        // value and not with zero.
        const int nBefore = pManager->GetTaskCount();
        // Constructing a task is enough to list it with the manager; neither task is ever run
        // here.
        CSaveGridTask* pFirst = new CSaveGridTask(&qCreator, Path("a.x"), 2, {}, {}, {});
        CSaveGridTask* pSecond = new CSaveGridTask(&qCreator, Path("b.x"), 2, {}, {}, {});
        // Ids are handed out consecutively, so no other task may be created between these two.
        QCOMPARE(pSecond->GetId(), pFirst->GetId() + 1);
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QCOMPARE(pFirst->GetCreator(), static_cast<CTaskCreator*>(&qCreator));
        QCOMPARE(pManager->GetTaskCount(), nBefore + 2);
        pManager->RemoveTask(pFirst);
        QCOMPARE(pManager->GetTaskCount(), nBefore + 1);
        pManager->RemoveTask(pFirst); // no longer listed: nothing happens
        QCOMPARE(pManager->GetTaskCount(), nBefore + 1);
        pManager->RemoveTask(pSecond);
        QCOMPARE(pManager->GetTaskCount(), nBefore);
    }
};

// Supplies a main without a GUI application, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestSaveGridTask)
#include "tst_savegridtask.moc"
