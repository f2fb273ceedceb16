// The boundary-condition selectable of a Tirsa block: its texts, drawable,
// capabilities and clone, and its plane cut on a CGNS grid written by the
// CGNS library (compared with the cut of the patch's faces on the grid), on
// a STAR-CD grid and without a grid.
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "grid/planecut.h"
#include "grid/unstructuredgrid.h"
#include "modules/tirsa/tirsabcselectable.h"
#include "modules/tirsa/tirsasimulation.h"
#include "render/drawable/unsbcdrawable.h"
#include "render/selectable/dataref.h"
#include "render/selectable/selectableservices.h"
#include "solution/solutionmanager.h"
#include "support/cgnsfixture.h"
#include "support/unsviewworld.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cgnslib.h>

using namespace UnsViewWorld;

namespace {

// The outputs of one plane cut, seeded with a marker so that untouched
// outputs show.
struct STirsaCut
{
    // The five seeded lists hold exactly one element each, which separates two outcomes a test
    // must not confuse: a call that returns early leaves the element in place, and a call that
    // runs but finds nothing removes it. The triangles and chains start empty and so cannot show
    // this.
    QVector<DVector3D> qPoints{DVector3D(9, 9, 9)};
    QVector<IVector3D> qA{IVector3D(9, 9, 9)}, qB{IVector3D(9, 9, 9)}, qTriangles;
    QVector<double> qWeights{9};
    QVector<QVector<qint64>> qChains;
    QVector<qint64> qLines{9};

    // planeCutOnCgns passes the same -1.0 to GetGridPack for its direct cut. Keep the two equal,
    // or the comparison may take its grid from another pack.
    void Run(ISelectable* p, const double dPlane[4])
    {
        p->CalculatePlaneIntersection(dPlane, qPoints, qA, qB, qWeights, -1.0, qTriangles, qChains, qLines);
    }
    // The weight is compared by value, so the 9 here must stay the same as the one in the member's
    // initialiser.
    bool Untouched() const { return qPoints.size() == 1 && qWeights == QVector<double>{9} && qLines.size() == 1; }
    // Stricter than having no result: a call that returns without writing fails here, because the
    // seeds are still in the lists.
    bool Empty() const { return qPoints.isEmpty() && qA.isEmpty() && qB.isEmpty() && qWeights.isEmpty() && qLines.isEmpty(); }
};

// Builds a section of four-node faces and derives its last element number from the connectivity.
// Eight node numbers starting at element 3 give 3 + 8 / 4 - 1 = 4, so elements 3 and 4. The list
// length must be a multiple of four, since the integer division drops a remainder.
CgnsFixture::SSection TirsaQuads(const QString& sName, qint64 nStart, const QVector<qint64>& qConnectivity)
{
    CgnsFixture::SSection s;
    s.m_sName = sName;
    s.m_nType = CGNS_ENUMV(QUAD_4);
    s.m_qConnectivity = qConnectivity;
    s.m_nStart = nStart;
    s.m_nEnd = nStart + qConnectivity.size() / 4 - 1;
    return s;
}

} // namespace

// Each test, and each data row of texts(), gets its own simulation from init(). The temporary
// folder is shared by all of them and goes away with the test object, so files written there need
// distinct names.
class TestTirsaBCSelectable : public QObject
{
    Q_OBJECT

    CTirsaSimulation* m_pSimulation = nullptr;
    QTemporaryDir m_qDir;

private slots:
    void initTestCase()
    {
        // The returned pointers are dropped: the calls matter only for reaching both managers
        // before the first simulation is made.
        CGridManager::Instance();
        CSolutionManager::Instance();
    }

    void init() { m_pSimulation = NewScene<CTirsaSimulation>(); }

    void cleanup()
    {
        // Qt Test calls cleanup() after a failed test too, so a check that returns early still has
        // its simulation discarded. The id has to be read before the discard.
        CSimulationManager::Instance()->DiscardSimulation(m_pSimulation->GetId());
        FlushDeletes();
    }

    void texts_data()
    {
        QTest::addColumn<int>("nType");
        QTest::addColumn<QString>("sName");
        QTest::addColumn<QString>("sStatus");
        QTest::addColumn<QString>("sTypeText");
        QTest::newRow("wall") << 0 << "wall" << "Face wall [Wall]" << "Wall";
        QTest::newRow("farfield") << 1 << "far" << "Face far [Farfield]" << "Farfield";
        QTest::newRow("symmetry") << 2 << "s" << "Face s [Symmetry]" << "Symmetry";
        QTest::newRow("2D") << 3 << "flat" << "Face flat [2D]" << "2D";
        // The types with a text are 0 to 3, so 4 is the first value past them. The status text
        // keeps its brackets even when nothing stands between them.
        QTest::newRow("no type") << 4 << "x" << "Face x []" << "";
        QTest::newRow("outside the table") << 17 << "x" << "Face x []" << "";
        QTest::newRow("negative") << -1 << "x" << "Face x []" << "";
        // Guards against filling the text with chained arg() calls: once "a%2b" is in place, the
        // next call would also replace the %2 inside the name and give "Face aWallb [Wall]".
        QTest::newRow("name holding %2") << 0 << "a%2b" << "Face a%2b [Wall]" << "Wall";
    }

    // Name and type in both columns and the status text, read at once after
    // a change; other columns and a missing block give nothing.
    void texts()
    {
        QFETCH(int, nType);
        QFETCH(QString, sName);
        QFETCH(QString, sStatus);
        QFETCH(QString, sTypeText);
        CUnsBlock* pBlock = Block(m_pSimulation, 0);
        pBlock->SetString("BC.1.Name", sName, QString());
        pBlock->SetInt("BC.1.BCType", nType, -100);
        ISelectable* pBC = BCSelectable(m_pSimulation, 0, 1);
        QCOMPARE(pBC->GetStatusbarString(), sStatus);
        QCOMPARE(pBC->GetColumnText(0), sName);
        QCOMPARE(pBC->GetColumnText(1), sTypeText);
        QCOMPARE(pBC->GetColumnText(2), QString());
        QCOMPARE(pBC->GetColumnText(-1), QString());
        // Built directly with a block id the simulation does not have, so the lookup of the block
        // fails. The texts must then be empty, without even the word "Face" or the brackets.
        CTirsaBCSelectable qOrphan(2, m_pSimulation->GetId(), ViewA, 4711, 1, false);
        QCOMPARE(qOrphan.GetStatusbarString(), QString());
        QCOMPARE(qOrphan.GetColumnText(0), QString());
        QCOMPARE(qOrphan.GetColumnText(1), QString());
    }

    // One wireframe drawable named after the BC, the capabilities, and a
    // clone in another view with index, mask and drawable states.
    void drawableAndClone()
    {
        auto* pBC = dynamic_cast<CTirsaBCSelectable*>(BCSelectable(m_pSimulation, 1, 2));
        QVERIFY(pBC);
        QCOMPARE(pBC->GetMask(), qint64(2));
        QVERIFY(pBC->IsMainSelectable());
        QVERIFY(pBC->CanCalculatePlaneIntersection());
        QCOMPARE(pBC->GetAnalyzeDataFilterList(), QVector<qint64>{7});
        QCOMPARE(pBC->GetOwnDrawables().size(), 1);
        auto* pDrawable = dynamic_cast<CUnsBCDrawable*>(pBC->GetOwnDrawables().first());
        QVERIFY(pDrawable);
        QCOMPARE(pDrawable->GetName(), QString("far"));
        // The starting display type is 1. It is set to 2 below, so the 2 found on the clone must
        // have been copied and cannot be the default.
        QCOMPARE(pDrawable->GetDisplayType(), 1);
        QCOMPARE(pBC->GetParent(), BlockSelectable(m_pSimulation, 1));

        pBC->SetShadeColor(QColor(10, 200, 30), false);
        pBC->SetDisplayType(2, false);
        auto* pClone = dynamic_cast<CTirsaBCSelectable*>(pBC->Clone(ViewB, pBC->GetItemId()));
        QVERIFY(pClone);
        QCOMPARE(pClone->GetBCIndex(), qint64(2));
        QCOMPARE(pClone->GetMask(), qint64(2));
        QCOMPARE(pClone->GetViewId(), ViewB);
        QCOMPARE(pClone->GetShadeColor(), QColor(10, 200, 30));
        QCOMPARE(pClone->GetOwnDrawables().first()->GetDisplayType(), 2);
        // Compares all drawable states together, after the single checks above have named the ones
        // most likely to be missed.
        QCOMPARE(DrawableLooks(pClone), DrawableLooks(pBC));
        QVERIFY(Selectables()->GetSelectable(ViewB, m_pSimulation->GetId(), pClone->GetId()));
        // The clone was found registered under ViewB, so it is taken out again here instead of
        // being left to cleanup().
        Selectables()->UnregisterSelectable(pClone, true);
    }

    // The cut of BC 2 is the cut of the grid's second patch; a BC beyond the
    // patches and a block without a grid leave the outputs as they were.
    void planeCutOnCgns()
    {
        const QString sPath = m_qDir.filePath("two.cgns");
        CgnsFixture::SZone sZone = CgnsFixture::HexBlock(3, 2, 2);
        // Three by two by two vertices make 12 nodes and two hexahedra, which take element numbers
        // 1 and 2. The face sections therefore start at 3 and 5, and the boundary ranges 3 to 4
        // and 5 to 6 must follow them. Bottom uses nodes 1 to 6, Top nodes 7 to 12.
        sZone.m_qSections << TirsaQuads("Bottom", 3, {1, 4, 5, 2, 2, 5, 6, 3})
                          << TirsaQuads("Top", 5, {7, 8, 11, 10, 8, 9, 12, 11});
        sZone.m_qBocos << CgnsFixture::SBoco{"bottom", 3, 4} << CgnsFixture::SBoco{"top", 5, 6};
        CgnsFixture::SBase sBase;
        sBase.m_qZones << sZone;
        QString sError;
        QVERIFY2(CgnsFixture::Write(sPath, {sBase}, &sError), qPrintable(sError));
        CUnsBlock* pBlock = Block(m_pSimulation, 0);
        ISelectable* pBC = BCSelectable(m_pSimulation, 0, 2);
        const double dPlane[4] = {1, 0, 0, -0.5};

        // Has to run before the file name is set below, while the block still has no grid.
        STirsaCut sNoGrid;
        sNoGrid.Run(pBC, dPlane);
        QVERIFY(sNoGrid.Untouched());

        pBlock->SetString("Grid.AbsoluteFileName", sPath, QString());
        pBlock->LoadGrid();
        QCOMPARE(pBlock->GetGridIssue(), qint64(-1));
        STirsaCut sCut;
        sCut.Run(pBC, dPlane);
        QVERIFY(!sCut.qPoints.isEmpty());
        {
            // The reference lives only inside these braces, so it is released before AddBC changes
            // the block.
            CGridRef qGrid(SelectableServices().GetGridPack(m_pSimulation->GetId(), pBlock->GetId(), -1.0));
            auto* pGrid = dynamic_cast<CUnstructuredGrid*>(qGrid->GetStorageGrid());
            QVERIFY(pGrid);
            QCOMPARE(pGrid->GetPatchFaces(true).size(), 2);
            SPlaneCutResult sDirect;
            // BC indices start at 1 and patches at 0, so BC 2 is compared with patch 1. The return
            // value says how many entries count; the result's lists may be longer, hence the cut
            // to nCount before comparing.
            const qint64 nCount = pGrid->IntersectFacesWithPlane(dPlane, pGrid->GetPatchFaces(true)[1], sDirect, qGrid.Get());
            QCOMPARE(sCut.qPoints, sDirect.m_qPoints.mid(0, int(nCount)));
            QCOMPARE(sCut.qWeights, sDirect.m_qWeights.mid(0, int(nCount)));
        }
        // This becomes BC 3, while the grid has only two patches.
        pBlock->AddBC("extra", 0, true);
        STirsaCut sBeyond;
        sBeyond.Run(BCSelectable(m_pSimulation, 0, 3), dPlane);
        QVERIFY(sBeyond.Untouched());
    }

    // A STAR-CD grid's face cut produces nothing: the outputs are emptied.
    void planeCutOnStarCD()
    {
        const QString sVertices = m_qDir.filePath("box.vrt");
        QByteArray qVertices;
        const double dCorners[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (int k = 0; k < 4; ++k)
            qVertices += QString::asprintf("%15d%16.6f%16.6f%16.6e\n", k + 1, dCorners[k][0], dCorners[k][1],
                                           dCorners[k][2])
                             .toLatin1();
        QVERIFY(WriteAll(sVertices, qVertices));
        // The boundary file shares the base name of the vertex file, and only the latter is named
        // to the block. Its single face uses the vertices 1 to 4 written above.
        QVERIFY(WriteAll(m_qDir.filePath("box.bnd"), "1 1 2 3 4 1 wall\n"));
        CUnsBlock* pBlock = Block(m_pSimulation, 1);
        pBlock->SetString("Grid.AbsoluteFileName", sVertices, QString());
        pBlock->LoadGrid();
        QCOMPARE(pBlock->GetGridIssue(), qint64(-1));
        // Taken as x - 0.5 = 0, the plane runs through the middle of the unit square, so an empty
        // result does not come from missing the face.
        const double dPlane[4] = {1, 0, 0, -0.5};
        STirsaCut sCut;
        sCut.Run(BCSelectable(m_pSimulation, 1, 1), dPlane);
        QVERIFY(sCut.Empty());
    }
};

// The class with Q_OBJECT is declared in this source file, so the generated moc code has to be
// included after it.
QTEST_MAIN(TestTirsaBCSelectable)
#include "tst_tirsabcselectable.moc"
