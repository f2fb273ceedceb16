// Grid views over storage blocks filled in memory: flipped index mapping,
// transforms, time blends, packs, their point arrays and grid lists, and a
// mask over files that no storage reads.

#include "grid/gridfiletype.h"
#include "grid/gridio.h"
#include "grid/gridmanager.h"
#include "grid/gridprecision.h"
#include "grid/gridviews.h"
#include "grid/unstructuredgrid.h"
#include "support/cgnsfixture.h"
#include "support/gridfixture.h"

#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

using GridFixture::DefaultPoint;
using GridFixture::MakeStorage;

class TestGridViews : public QObject
{
    Q_OBJECT

private slots:
    void flippedViewMapsIndices()
    {
        std::unique_ptr<IGrid> pStorage(MakeStorage(IVector3D(10, 5, 3)));
        CFlippedGrid qFlipped(pStorage.get());
        QCOMPARE(qFlipped.GetStorageGrid(), pStorage.get()); // nothing flipped: passes through
        QCOMPARE(qFlipped.GetCoordinateArray(0), pStorage->GetCoordinateArray(0));

        qFlipped.ToggleFlip(0);
        QVERIFY(qFlipped.IsFlipped());
        QCOMPARE(qFlipped.GetStorageGrid(), static_cast<IGrid*>(&qFlipped));
        QCOMPARE(qFlipped.Point(1, 2, 3), DefaultPoint(0, 10, 2, 3));
        QCOMPARE(qFlipped.PointByIndex(0), DefaultPoint(0, 10, 1, 1));
        DVector3D d;
        qFlipped.GetCoordinateByIndex(1, d);
        QCOMPARE(d, DefaultPoint(0, 9, 1, 1));

        qFlipped.ToggleFlip(2);
        QCOMPARE(qFlipped.PointAt(IVector3D(1, 1, 1)), DefaultPoint(0, 10, 1, 3));
        qFlipped.ToggleFlip(0);
        qFlipped.ToggleFlip(2);
        QVERIFY(!qFlipped.IsFlipped());
        QCOMPARE(qFlipped.Point(1, 2, 3), DefaultPoint(0, 1, 2, 3));
    }

    // The flipped view's own arrays hold its flipped points; asking for the
    // other precision releases the arrays already built.
    void flippedViewArrays()
    {
        std::unique_ptr<IGrid> pStorage(MakeStorage(IVector3D(4, 3, 2)));
        CFlippedGrid qFlipped(pStorage.get());
        qFlipped.ToggleFlip(1);
        double* pX = qFlipped.GetCoordinateArray(0);
        QVERIFY(pX && pX != pStorage->GetCoordinateArray(0));
        double* pZ = qFlipped.GetCoordinateArray(2);
        for (qint64 n = 0; n < 24; ++n) {
            QCOMPARE(pX[n], qFlipped.PointByIndex(n).x);
            QCOMPARE(pZ[n], qFlipped.PointByIndex(n).z);
        }
        QCOMPARE(qFlipped.GetCoordinateArray(0), pX); // reused
        float* pF = qFlipped.GetFloatCoordinateArray(1);
        QVERIFY(pF);
        QCOMPARE(double(pF[5]), qFlipped.PointByIndex(5).y);
        // Doubles were released: asking again builds new ones.
        double* pX2 = qFlipped.GetCoordinateArray(0);
        QVERIFY(pX2);
        QCOMPARE(pX2[7], qFlipped.PointByIndex(7).x);
        qFlipped.FreeArrays();
    }

    void transformViewAppliesMatrix()
    {
        std::unique_ptr<IGrid> pStorage(MakeStorage(IVector3D(3, 2, 2)));
        CTransformGrid qIdentity(pStorage.get(), STransform());
        QVERIFY(qIdentity.IsIdentity());
        QCOMPARE(qIdentity.GetStorageGrid(), pStorage.get());
        QCOMPARE(qIdentity.GetCoordinateArray(1), pStorage->GetCoordinateArray(1));

        STransform qShift;
        qShift.m_dMatrix.Translate(DVector3D(0, 0, 5));
        qShift.Refresh();
        CTransformGrid qView(pStorage.get(), qShift);
        QVERIFY(!qView.IsIdentity());
        QCOMPARE(qView.GetStorageGrid(), static_cast<IGrid*>(&qView));
        for (qint64 n = 0; n < 12; ++n) {
            const DVector3D s = pStorage->PointByIndex(n);
            QCOMPARE(qView.PointByIndex(n), DVector3D(s.x, s.y, s.z + 5));
        }
        DVector3D d;
        qView.GetPoint(2, 1, 2, d);
        QCOMPARE(d, DefaultPoint(0, 2, 1, 2) + DVector3D(0, 0, 5));
        double* pZ = qView.GetCoordinateArray(2);
        QVERIFY(pZ && pZ != pStorage->GetCoordinateArray(2));
        QCOMPARE(pZ[11], pStorage->PointByIndex(11).z + 5);

        // Back to the identity: the points are the source's again.
        qView.FreeArrays();
        qView.SetTransform(STransform());
        QVERIFY(qView.IsIdentity());
        QCOMPARE(qView.PointByIndex(3), pStorage->PointByIndex(3));
        // Untransformed views share one record; a shift given to one of them
        // leaves the other's (and the next identity's) alone.
        QCOMPARE(&qView.GetTransform(), &qIdentity.GetTransform());
        qView.SetTransform(qShift);
        QVERIFY(!qView.GetTransform().m_bIdentity);
        QCOMPARE(qView.PointByIndex(4).z, pStorage->PointByIndex(4).z + 5);
        // A transform given again empties the ranges found under the one
        // before; they are found again from the points as they are now.
        const SValueRange dZ = pStorage->GetValueRange(2, true);
        QCOMPARE(qView.GetValueRange(2, true), SValueRange(dZ.first + 5, dZ.second + 5));
        qView.SetTransform(STransform());
        QVERIFY(CGrid::IsEmptyRange(qView.GetValueRange(2, false)));
        QCOMPARE(qView.GetValueRange(2, true), dZ);
        qView.SetTransform(qShift);
        QVERIFY(qIdentity.GetTransform().m_bIdentity);
        QCOMPARE(qIdentity.PointByIndex(4), pStorage->PointByIndex(4));
        CTransformGrid qLater(pStorage.get(), STransform());
        QVERIFY(qLater.IsIdentity());
        QCOMPARE(qLater.PointByIndex(5), pStorage->PointByIndex(5));

        // Views given the same matrix share its record (refreshed from the
        // matrix, whatever copies the given one held); another matrix gets
        // its own, and the views before keep theirs.
        STransform qStale = qShift;
        qStale.m_qMatrixF = QMatrix4x4();
        std::fill(std::begin(qStale.m_dGL), std::end(qStale.m_dGL), 0.0);
        CTransformGrid qAlike(pStorage.get(), qStale);
        QCOMPARE(&qAlike.GetTransform(), &qView.GetTransform());
        QCOMPARE(qAlike.GetTransform().m_qMatrixF, qShift.m_qMatrixF);
        QVERIFY(std::equal(std::begin(qShift.m_dGL), std::end(qShift.m_dGL), qAlike.GetTransform().m_dGL));
        STransform qScale;
        qScale.m_dMatrix.Scale(2.0);
        CTransformGrid qScaled(pStorage.get(), qScale);
        QVERIFY(&qScaled.GetTransform() != &qView.GetTransform());
        QCOMPARE(qScaled.PointByIndex(7), pStorage->PointByIndex(7) * 2.0);
        QCOMPARE(qAlike.PointByIndex(7).z, pStorage->PointByIndex(7).z + 5);
        qAlike.SetTransform(qScale);
        QCOMPARE(&qAlike.GetTransform(), &qScaled.GetTransform());
        QCOMPARE(qView.PointByIndex(7).z, pStorage->PointByIndex(7).z + 5);
    }

    void interpolationBlendsAndMergesLists()
    {
        IGrid* pA = MakeStorage(IVector3D(3, 3, 2), DefaultPoint);
        IGrid* pB = MakeStorage(IVector3D(3, 3, 2), [](int, qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i), double(j * 4), double(-k));
        });
        // Two chains over the storage blocks, as the manager builds them; the
        // views do not own the storage, so the test keeps them alive.
        CFlippedGrid qFA(pA), qFB(pB);
        CTransformGrid qTA(&qFA, STransform()), qTB(&qFB, STransform());
        std::unique_ptr<CInterpGrid> pView(new CInterpGrid(nullptr, nullptr, 0.25));
        QCOMPARE(pView->PointAt(IVector3D(1, 1, 1)), DVector3D());

        // Build a view whose parts are not disposed (Dispose of a plain
        // storage grid is a no-op for the manager, which does not know it).
        CInterpGrid* pBlend = new CInterpGrid(&qTA, &qTB, 0.25);
        const DVector3D a = DefaultPoint(0, 2, 3, 1);
        const DVector3D b(2.0, 12.0, -1.0);
        QCOMPARE(pBlend->Point(2, 3, 1), a * 0.25 + b * 0.75);
        QCOMPARE(pBlend->GetDimensions(), IVector3D(3, 3, 2));
        const QList<IGrid*> qList = pBlend->GetGridList();
        QCOMPARE(qList.size(), 2);
        QCOMPARE(qList.at(0), pA);
        QCOMPARE(qList.at(1), pB);
        pBlend->Dispose(); // deletes the view only
        QCOMPARE(pA->PointAt(IVector3D(2, 3, 1)), a);
        delete pA;
        delete pB;
    }

    void packRoutesPointsAndSpansEntries()
    {
        IGrid* pA = MakeStorage(IVector3D(10, 5, 3), DefaultPoint, 0, false);
        IGrid* pB = MakeStorage(IVector3D(4, 8, 3), DefaultPoint, 1, true);
        CFlippedGrid qFA(pA), qFB(pB);
        CGridPack* pPack = new CGridPack(QList<IGrid*>() << &qFA << &qFB);
        QCOMPARE(pPack->GetOrigin(), IVector3D(1, 1, 1));
        QCOMPARE(pPack->GetDimensions(), IVector3D(10, 8, 3));
        QCOMPARE(pPack->IsDoublePrecision(), 1);
        QCOMPARE(pPack->PointAt(IVector3D(8, 7, 1)), DVector3D()); // in neither block
        QCOMPARE(pPack->PointAt(IVector3D(2, 2, 2)), DefaultPoint(0, 2, 2, 2)); // first entry wins
        QCOMPARE(pPack->Point(3, 7, 3), DefaultPoint(1, 3, 7, 3));
        QVERIFY(pPack->IsValidIJK(3, 7, 3));
        QVERIFY(!pPack->IsValidIJK(8, 7, 1));
        QCOMPARE(pPack->GetGridList(), QList<IGrid*>() << pA << pB);
        pPack->Dispose();

        CGridPack* pEmpty = new CGridPack(QList<IGrid*>());
        QCOMPARE(pEmpty->GetOrigin(), IVector3D(2147483647, 2147483647, 2147483647));
        QCOMPARE(pEmpty->GetDimensions(), IVector3D(0, 0, 0));
        QCOMPARE(pEmpty->IsDoublePrecision(), 0);
        QVERIFY(pEmpty->IsGridCreated());
        pEmpty->Dispose();
        delete pA;
        delete pB;
    }

    // A mask over a file that is missing, or of no kind a storage class reads,
    // gets no storage and answers with defaults.
    void maskWithoutStorage()
    {
        QTemporaryDir qDir;
        const QString sJunk = qDir.filePath("junk.x");
        QFile qFile(sJunk);
        QVERIFY(qFile.open(QIODevice::WriteOnly));
        qFile.write("not a grid file at all");
        qFile.close();
        for (const QString& sFile : {qDir.filePath("missing.x"), sJunk}) {
            CGridMask qMask;
            qMask.SetSource(sFile, 0, IVector3D(2, 2, 2), IVector3D(1, 1, 1), true);
            QVERIFY(!qMask.IsGridCreated());
            qMask.CreateGrid();
            // A structured mask always gets storage; its points cannot be read.
            QVERIFY(qMask.IsGridCreated());
            QCOMPARE(qMask.PointAt(IVector3D(1, 1, 1)), DVector3D());
        }
        CGridMask qUnstructured;
        qUnstructured.SetSource(qDir.filePath("missing.cgns"), 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1), false);
        qUnstructured.CreateGrid();
        QVERIFY(qUnstructured.IsGridCreated());
        QVERIFY(!qUnstructured.GetOwnedStorage());
        QCOMPARE(qUnstructured.GetPointCount(), qint64(0));
        QVERIFY(qUnstructured.GetGridList().isEmpty());
        QCOMPARE(qUnstructured.GetMemoryId(), qint64(-1));
        QCOMPARE(qUnstructured.GetStorageGrid(), static_cast<IGrid*>(&qUnstructured));
        qUnstructured.CreateGrid(); // does nothing
        QVERIFY(!qUnstructured.GetOwnedStorage());
    }

    // The storage class follows the file's precision.
    void maskCreatesStorageOfFilePrecision()
    {
        QTemporaryDir qDir;
        for (bool bDouble : {true, false}) {
            const QString sFile = qDir.filePath(bDouble ? "d.x" : "f.x");
            QVERIFY(GridFixture::WritePlot3D(sFile, {IVector3D(3, 2, 2)}, DefaultPoint, bDouble));
            CGridMask qMask;
            qMask.SetSource(sFile, 0, IVector3D(3, 2, 2), IVector3D(1, 1, 1), true);
            qMask.SetGridId(7);
            qMask.CreateGrid();
            QVERIFY(qMask.GetOwnedStorage());
            QCOMPARE(qMask.IsDoublePrecision(), bDouble ? 1 : 0);
            QCOMPARE(qMask.GetOwnedStorage()->IsDoublePrecision(), bDouble ? 1 : 0);
            QCOMPARE(qMask.GetOwnedStorage()->GetGridId(), qint64(7));
            QCOMPARE(qMask.GetMemoryId(), qMask.GetOwnedStorage()->GetMemoryId());
            QCOMPARE(qMask.PointAt(IVector3D(3, 2, 2)), DefaultPoint(0, 3, 2, 2));
        }
    }

    // A mask tells a file changed since its storage was made, whether its
    // type was probed then or known by name before.
    void maskNoticesChangedFile()
    {
        QTemporaryDir qDir;
        const QString sFile = qDir.filePath("g.x");
        for (bool bKnown : {false, true}) {
            QVERIFY(GridFixture::WritePlot3D(sFile, {IVector3D(3, 2, 2)}));
            CGridManager::Instance()->clearFileCaches();
            if (bKnown)
                QVERIFY(GetGridFileType(sFile, true, false) != 0);
            CGridMask qMask;
            qMask.SetSource(sFile, 0, IVector3D(3, 2, 2), IVector3D(1, 1, 1), true);
            QVERIFY(!qMask.IsFileChanged()); // no storage yet
            qMask.CreateGrid();
            QVERIFY(qMask.GetOwnedStorage());
            QVERIFY(!qMask.IsFileChanged());
            // The same size, a later time.
            struct stat qStat;
            QVERIFY(::stat(QFile::encodeName(sFile).constData(), &qStat) == 0);
            timespec qTimes[2] = {qStat.st_atim, qStat.st_mtim};
            qTimes[1].tv_sec += 10;
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(sFile).constData(), qTimes, 0) == 0);
            QVERIFY(qMask.IsFileChanged());
            qTimes[1] = qStat.st_mtim;
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(sFile).constData(), qTimes, 0) == 0);
            QVERIFY(!qMask.IsFileChanged());
            // Another size.
            QVERIFY(GridFixture::WritePlot3D(sFile, {IVector3D(2, 2, 2)}));
            QVERIFY(qMask.IsFileChanged());
        }
    }

    // Unstructured blocks: a CGNS file gets CGNS storage in single precision
    // flags, which loads through the memory manager on first access; the
    // load dispatch refuses other kinds.
    void maskOverUnstructuredFiles()
    {
        QTemporaryDir qDir;
        const QString sFile = qDir.filePath("hex.cgns");
        CgnsFixture::SBase qBase;
        qBase.m_qZones << CgnsFixture::HexBlock(3, 2, 2);
        QString sError;
        QVERIFY2(CgnsFixture::Write(sFile, {qBase}, &sError), qPrintable(sError));
        CGridMask qMask;
        qMask.SetSource(sFile, 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1), false);
        qMask.CreateGrid();
        QVERIFY(dynamic_cast<CGridCGNS*>(qMask.GetOwnedStorage()));
        QCOMPARE(qMask.IsDoublePrecision(), 0);
        QCOMPARE(qMask.GetPointCount(), qint64(12));
        QCOMPARE(qMask.PointByIndex(1), DVector3D(1, 0, 0));

        CGridIO qIO;
        CGridCGNS qGone;
        qGone.SetSource(qDir.filePath("gone.cgns"), 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1), false);
        QCOMPARE(qIO.LoadUnstructuredGrid(&qGone), TaskFailed);
        std::unique_ptr<IGrid> pStructured(MakeStorage(IVector3D(2, 2, 2)));
        pStructured->SetSource(sFile, 0, IVector3D(2, 2, 2), IVector3D(1, 1, 1), false);
        QCOMPARE(qIO.LoadUnstructuredGrid(pStructured.get()), TaskWrongKind);
        QSet<QString> qNames{"kept"};
        qIO.LoadGridInfo(qDir.filePath("gone.inp"), qNames);
        QCOMPARE(qNames, QSet<QString>{"kept"});
    }
};

QTEST_MAIN(TestGridViews)
#include "tst_gridviews.moc"
