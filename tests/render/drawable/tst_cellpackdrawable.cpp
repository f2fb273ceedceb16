// The cell pack drawable without drawing: its points, values, extremes and
// threshold channels from a zone (also none, no grid, no solution, cells
// outside the zone, an empty list), its pick tree and pick answers, and its
// bounds under the zone's transform.
#include "render/drawable/cellpackdrawable.h"
#include "render/drawable/glitem.h"
#include "render/viewer/glitemtree.h"
#include "support/surfaceworld.h"

#include <QtTest>

#include <cfloat>
#include <limits>

// Builds small zones in a CSurfaceWorld, hands a CCellPackDrawable a list of cells and compares
// what UpdateGeometry() leaves behind with numbers worked out by hand. The drawable receives ids
// rather than the world itself, so each test sets up its world first and keeps it alive as long as
// the drawable. Scalar and threshold settings come before UpdateGeometry(), and points, values,
// extremes, pick tree and bounds are read after it. Results refer to cells by their place in the
// list passed in, which differs from their place among the drawn ones once a cell is left out.
Q_DECLARE_METATYPE(DVector3D)

namespace {

const qint64 Zone = 5;
// MakeWorld() adds no zone under this id, which is what makes it a zone without grid.
const qint64 NoGridZone = 6;
// Each decimal digit shows one index, so a mixed-up axis is visible in the value: cell (3, 2, 2)
// gives 3 + 20 + 200 = 223.
const qint64 F = 7;     // i + 10 j + 100 k
const qint64 Ties = 9;  // 5 at i = 3, else 1

// A zone of 4 x 4 x 4 nodes one unit apart from the origin: cell (i, j, k)
// has its point at (i - 0.5, j - 0.5, k - 0.5).
void MakeWorld(CSurfaceWorld& w)
{
    w.AddBoxZone(Zone, IVector3D(4, 4, 4));
    w.SetScalar(F, [](qint64 i, qint64 j, qint64 k) { return double(i + 10 * j + 100 * k); });
    w.SetScalar(Ties, [](qint64 i, qint64, qint64) { return i == 3 ? 5.0 : 1.0; });
}

DVector3D CellPoint(qint64 i, qint64 j, qint64 k)
{
    // Nodes count from 1 but lie at 0 to 3, so cell 1 spans 0 to 1 and its middle is 1 - 0.5.
    return DVector3D(i - 0.5, j - 0.5, k - 0.5);
}

// The pick point seen from above at (x, y); null when there is none.
const CGLPoint* PickAt(CCellPackDrawable& d, const DVector3D& p)
{
    // The window is 0.02 wide and ignores z, so cells to be told apart must differ in i or j, as
    // those in the data rows do.
    const double lo[2] = {p.x - 0.01, p.y - 0.01};
    const double hi[2] = {p.x + 0.01, p.y + 0.01};
    return dynamic_cast<const CGLPoint*>(d.GetPickTree()->PickFirst(DMatrix4x4(), lo, hi, 1, true));
}

} // namespace

class TestCellPackDrawable : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this first and then calls PointsValuesAndExtremes() once per row. Values must
    // follow the column order and match the column types exactly, hence qint64(-1) and 0.0f.
    void PointsValuesAndExtremes_data()
    {
        QTest::addColumn<qint64>("nItem");
        QTest::addColumn<QVector<IVector3D>>("qCells");
        QTest::addColumn<qint64>("nScalar");
        QTest::addColumn<QVector<int>>("qDrawn");
        QTest::addColumn<QVector<DVector3D>>("qPositions");
        QTest::addColumn<QVector<float>>("qValues");
        QTest::addColumn<double>("dMin");
        QTest::addColumn<double>("dMax");
        QTest::addColumn<DVector3D>("dMinPoint");
        QTest::addColumn<DVector3D>("dMaxPoint");
        const QVector<IVector3D> qThree{IVector3D(1, 1, 1), IVector3D(2, 3, 1), IVector3D(3, 2, 2)};
        const QVector<DVector3D> qThreePoints{CellPoint(1, 1, 1), CellPoint(2, 3, 1), CellPoint(3, 2, 2)};
        const DVector3D o(0, 0, 0);
        QTest::newRow("cells of the zone, coloured by a variable")
            << Zone << qThree << F << QVector<int>{0, 1, 2} << qThreePoints << QVector<float>{111, 132, 223} << 111.0
            << 223.0 << qThreePoints[0] << qThreePoints[2];
        QTest::newRow("item -1 puts every cell at the origin")
            << qint64(-1) << qThree << F << QVector<int>{0, 1, 2} << QVector<DVector3D>(3, o)
            << QVector<float>(3, 0.0f) << 0.0 << 0.0 << o << o;
        QTest::newRow("no solution: values 0, both extremes at the first cell")
            << Zone << qThree << qint64(-1) << QVector<int>{0, 1, 2} << qThreePoints << QVector<float>(3, 0.0f) << 0.0
            << 0.0 << qThreePoints[0] << qThreePoints[0];
        // Cells (2, 1, 1) and (1, 2, 1) both hold 1; the minimum must stay at the one listed
        // first, even though its i is larger.
        QTest::newRow("the first of two equal minima wins")
            << Zone << QVector<IVector3D>{IVector3D(2, 1, 1), IVector3D(1, 2, 1), IVector3D(3, 1, 1)} << Ties
            << QVector<int>{0, 1, 2} << QVector<DVector3D>{CellPoint(2, 1, 1), CellPoint(1, 2, 1), CellPoint(3, 1, 1)}
            << QVector<float>{1, 1, 5} << 1.0 << 5.0 << CellPoint(2, 1, 1) << CellPoint(3, 1, 1);
        // Only list entry 2 survives, and it keeps that number instead of becoming 0. The two
        // extreme indices are values where i - 1 in 32 bits or j + 1 in 64 bits would overflow.
        QTest::newRow("cells outside the zone are left out")
            << Zone
            << QVector<IVector3D>{IVector3D(0, 1, 1), IVector3D(-1, 2, 2), IVector3D(2, 2, 2), IVector3D(5, 1, 1),
                                  IVector3D(1, 1, 9), IVector3D(-2147483648LL, 1, 1),
                                  IVector3D(1, std::numeric_limits<qint64>::max(), 1)}
            << F << QVector<int>{2} << QVector<DVector3D>{CellPoint(2, 2, 2)} << QVector<float>{222} << 222.0 << 222.0
            << CellPoint(2, 2, 2) << CellPoint(2, 2, 2);
        QTest::newRow("a zone without grid puts every cell at the origin")
            << NoGridZone << qThree << F << QVector<int>{0, 1, 2} << QVector<DVector3D>(3, o)
            << QVector<float>(3, 0.0f) << 0.0 << 0.0 << o << o;
        // With no cell to compare, the extremes keep their inverted start values. The two points
        // only fill the columns and are not checked.
        QTest::newRow("empty list") << Zone << QVector<IVector3D>() << F << QVector<int>() << QVector<DVector3D>()
                                    << QVector<float>() << DBL_MAX << -DBL_MAX << o << o;
    }
    void PointsValuesAndExtremes()
    {
        QFETCH(qint64, nItem);
        QFETCH(QVector<IVector3D>, qCells);
        QFETCH(qint64, nScalar);
        QFETCH(QVector<int>, qDrawn);
        QFETCH(QVector<DVector3D>, qPositions);
        QFETCH(QVector<float>, qValues);
        QFETCH(double, dMin);
        QFETCH(double, dMax);
        QFETCH(DVector3D, dMinPoint);
        QFETCH(DVector3D, dMaxPoint);
        CSurfaceWorld w;
        MakeWorld(w);
        CCellPackDrawable d(qCells, CSurfaceWorld::Simulation, CSurfaceWorld::View, nItem);
        d.SetScalarVariableId(nScalar);
        QVERIFY(d.NeedsUpdate());
        d.UpdateGeometry();
        // The count and the list cover all cells passed in, including those left out of the
        // drawing.
        QCOMPARE(d.GetCellCount(), qint64(qCells.size()));
        QCOMPARE(d.GetCells(), qCells);
        QCOMPARE(d.GetDrawnCells(), qDrawn);
        QCOMPARE(d.GetPositions(), qPositions);
        QCOMPARE(d.GetValues(), qValues);
        double v = 0.0;
        const DVector3D a = d.GetMinValue(v);
        QCOMPARE(v, dMin);
        // DBL_MAX marks an empty pack, for which no position is expected.
        if (dMin != DBL_MAX)
            QCOMPARE(a, dMinPoint);
        const DVector3D b = d.GetMaxValue(v);
        QCOMPARE(v, dMax);
        if (dMax != -DBL_MAX)
            QCOMPARE(b, dMaxPoint);
        // Every grid asked for is given back.
        QCOMPARE(w.m_nGridReleases, nItem == Zone ? w.m_nGridRequests : 0);

        // One pick point per drawn cell, carrying the number of a cell there.
        QCOMPARE(d.GetPickTree()->GetCount(), qint64(qDrawn.size()));
        // Where all cells share the origin, the pick may return any of them. The test therefore
        // looks up the returned number in qDrawn and compares positions, not numbers: in the row
        // with outside cells, number 2 is found at n = 0.
        for (const DVector3D& p : qPositions) {
            const CGLPoint* pPick = PickAt(d, p);
            QVERIFY(pPick);
            QCOMPARE(pPick->m_dPosition, p);
            const int n = qDrawn.indexOf(int(pPick->m_nIndex.i));
            QVERIFY(n >= 0);
            QCOMPARE(qPositions[n], p);
        }
    }

    void ThresholdChannelsAndColormapRange()
    {
        CSurfaceWorld w;
        MakeWorld(w);
        const QVector<IVector3D> qCells{IVector3D(1, 1, 1), IVector3D(3, 3, 3)};
        CCellPackDrawable d(qCells, CSurfaceWorld::Simulation, CSurfaceWorld::View, Zone);
        d.SetScalarVariableId(Ties);
        d.SetColormapBindToLocal(true);
        d.SetThresholdVariableId(F);
        d.UpdateGeometry();
        // A threshold variable alone has no effect: the channels stay 0 until thresholding is
        // enabled below.
        QCOMPARE(d.GetThresholdValues(), QVector<DVector3D>(2, DVector3D(0, 0, 0)));
        QCOMPARE(d.GetColormap().m_dLocalMin, 1.0);
        QCOMPARE(d.GetColormap().m_dLocalMax, 5.0);
        QCOMPARE(d.GetColormapRange(), qMakePair(1.0, 5.0));

        d.SetThresholdEnable(true);
        d.SetThresholdRange(0.0, 200.0);
        d.Invalidate();
        d.UpdateGeometry();
        // Only the x channel is filled, with F at each cell: 111 and 333.
        QCOMPARE(d.GetThresholdValues(), QVector<DVector3D>({DVector3D(111, 0, 0), DVector3D(333, 0, 0)}));
    }

    void PickAnswersAndBounds()
    {
        CSurfaceWorld w;
        MakeWorld(w);
        QMatrix4x4 qShift;
        qShift.translate(10.0f, 0.0f, 0.0f);
        w.m_transform.SetFromFloats(qShift);
        // The outside cell comes first on purpose: the drawn cell has list number 1, so a pick
        // answer that counted only drawn cells would fail.
        const QVector<IVector3D> qCells{IVector3D(9, 9, 9), IVector3D(2, 1, 3)};
        CCellPackDrawable d(qCells, CSurfaceWorld::Simulation, CSurfaceWorld::View, Zone);
        d.UpdateGeometry();

        SPickHit h;
        // Cell (2, 1, 3) lies at (1.5, 0.5, 2.5), and the zone's shift of 10 in x gives 11.5.
        h.m_dPosition = DVector3D(11.5, 0.5, 2.5);
        h.m_nPayload = IVector3D(1, 0, 0);
        DVector3D dPosition;
        // These start values cannot be mistaken for answers, so the checks show which outputs were
        // written. No variable is set, so name and text must be emptied and the value must become
        // DBL_MAX.
        IVector3D nIndex(-7, -7, -7);
        QString sVariable = "x", sText = "y";
        double dValue = 3.0;
        d.GetPickInfo(h, dPosition, nIndex, sVariable, dValue, sText);
        QCOMPARE(nIndex, IVector3D(2, 1, 3));
        QCOMPARE(dPosition, h.m_dPosition);
        QVERIFY(sVariable.isEmpty() && sText.isEmpty());
        QCOMPARE(dValue, DBL_MAX);

        // A number that names no cell writes nothing.
        for (qint64 nId : {qint64(-1), qint64(2)}) {
            h.m_nPayload = IVector3D(nId, 0, 0);
            nIndex = IVector3D(-7, -7, -7);
            sText = "y";
            dValue = 3.0;
            d.GetPickInfo(h, dPosition, nIndex, sVariable, dValue, sText);
            QCOMPARE(nIndex, IVector3D(-7, -7, -7));
            QCOMPARE(sText, QString("y"));
            QCOMPARE(dValue, 3.0);
        }

        // The cell outside the zone takes no part in the bounds.
        QCOMPARE(d.GetBoundsMin(), DVector3D(11.5, 0.5, 2.5));
        QCOMPARE(d.GetBoundsMax(), DVector3D(11.5, 0.5, 2.5));
        // Inverted start values let the first point set both ends. The matrix is the identity, so
        // the shifted bounds must come through unchanged.
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        d.ExtendBounds(dMin, dMax, QMatrix4x4());
        QCOMPARE(dMin[0], 11.5);
        QCOMPARE(dMax[2], 2.5);
    }
};

QTEST_MAIN(TestCellPackDrawable)
#include "tst_cellpackdrawable.moc"
