// The polygon pack drawable without drawing: corners, normals, closed edge
// pairs and offset triangles of its polygons, what damaged lists build
// (corners outside a polygon, short triples, missing triangulations and
// labels, polygons of fewer than three corners, nothing at all), and the
// labels that picking its points, edges and shaded faces gives.
#include "render/drawable/glitem.h"
#include "render/drawable/polygonpackdrawable.h"
#include "render/viewer/glitemtree.h"
#include "support/surfaceworld.h"

#include <QtTest>

#include <cfloat>
#include <cmath>

// Qt can only carry the nested vectors below in test data columns if their innermost type is a
// declared meta type.
Q_DECLARE_METATYPE(DVector3D)

namespace {

// One inner list per polygon. In Polygons it holds the corners; in Pieces it holds triples of
// corner numbers that count from 0 within that polygon, not within the whole pack.
typedef QVector<QVector<DVector3D>> Polygons;
typedef QVector<QVector<qint64>> Pieces;

// The unit square in the plane z = 0 and a triangle beside it, tilted.
const QVector<DVector3D> Square{DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(1, 1, 0), DVector3D(0, 1, 0)};
const QVector<DVector3D> Tilted{DVector3D(3, 0, 0), DVector3D(4, 0, 0), DVector3D(3, 0, 1)};

// The first pick primitive of the kind (1 point, 2 line, 4 triangle) in the
// square of half width 0.01 around (x, y), seen from above.
const CGLItem* PickAt(const CPolygonPackDrawable& d, double x, double y, qint64 nKind)
{
    // The identity matrix makes world x and y the screen coordinates, so the rectangle is given
    // directly in world units. The result is null when nothing of the kind lies in it. The
    // const_cast is there because GetPickTree is called on a const drawable.
    const double lo[2] = {x - 0.01, y - 0.01};
    const double hi[2] = {x + 0.01, y + 0.01};
    return const_cast<CPolygonPackDrawable&>(d).GetPickTree()->PickFirst(DMatrix4x4(), lo, hi, nKind, true);
}

// Plays the part of the viewer: it turns a picked item into a hit and asks the drawable for its
// text. The index of the first vertex serves as payload, and its i is the number of the polygon. A
// null item fails all three casts and gives "no hit".
QString LabelOf(CPolygonPackDrawable& d, const CGLItem* p)
{
    SPickHit h;
    if (const auto* pt = dynamic_cast<const CGLPoint*>(p))
        h.m_nPayload = pt->m_nIndex;
    else if (const auto* pl = dynamic_cast<const CGLLine*>(p))
        h.m_nPayload = pl->m_nIndices[0];
    else if (const auto* pr = dynamic_cast<const CGLTriangle*>(p))
        h.m_nPayload = pr->m_nIndices[0];
    else
        return QString("no hit");
    DVector3D dPosition;
    IVector3D nIndex;
    QString sVariable, sText;
    double dValue = 5.0;
    d.GetPickInfo(h, dPosition, nIndex, sVariable, dValue, sText);
    return sText;
}

} // namespace

class TestPolygonPackDrawable : public QObject
{
    Q_OBJECT

private slots:
    void SquareAndOffsetTriangle()
    {
        // Declared before the drawable, so the world is destroyed after it.
        CSurfaceWorld w;
        CPolygonPackDrawable d(Polygons{Square, Tilted}, Pieces{{0, 1, 2, 0, 2, 3}, {0, 1, 2}}, {"A", "B"},
                               CSurfaceWorld::Simulation, CSurfaceWorld::View, -1);
        QCOMPARE(d.GetPolygonCount(), qint64(2));
        QVERIFY(d.NeedsUpdate());
        d.UpdateGeometry();
        QCOMPARE(d.GetPositions(), Square + Tilted);
        // Each polygon's outline is closed by a pair from its last corner back to its first (3,
        // 0). The triangle's corners follow the square's four, so its numbers start at 4.
        QCOMPARE(d.GetEdgeIndices(), QVector<quint32>({0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 4}));
        // The triangle's own triple {0, 1, 2} is shifted by the same 4 and becomes 4, 5, 6.
        QCOMPARE(d.GetTriangleIndices(), QVector<quint32>({0, 1, 2, 0, 2, 3, 4, 5, 6}));
        // (B - A) x (C - A): +z for the square, -y for the triangle.
        QCOMPARE(d.GetNormals(), QVector<DVector3D>({DVector3D(0, 0, 1), DVector3D(0, 0, 1), DVector3D(0, 0, 1),
                                                     DVector3D(0, 0, 1), DVector3D(0, -1, 0), DVector3D(0, -1, 0),
                                                     DVector3D(0, -1, 0)}));
        QCOMPARE(d.GetBoundsMin(), DVector3D(0, 0, 0));
        QCOMPARE(d.GetBoundsMax(), DVector3D(4, 1, 1));
        QCOMPARE(d.GetPolygons(), Polygons({Square, Tilted}));
        QCOMPARE(d.GetLabels(), QStringList({"A", "B"}));
    }

    void DamagedLists_data()
    {
        QTest::addColumn<Polygons>("qPolygons");
        QTest::addColumn<Pieces>("qPieces");
        QTest::addColumn<QVector<quint32>>("qEdges");
        QTest::addColumn<QVector<quint32>>("qTriangles");
        QTest::addColumn<QVector<DVector3D>>("qNormals");
        const DVector3D z(0, 0, 1);
        // Read in threes, the list is (0, 1, 4), (-1, 2, 3), (0, 2, 3) and a rest of two. A square
        // has corners 0 to 3, so the first two triples are dropped whole, the third survives and
        // the rest is ignored.
        QTest::newRow("corner numbers outside the polygon, a short triple")
            << Polygons{Square} << Pieces{{0, 1, 4, -1, 2, 3, 0, 2, 3, 0, 1}}
            << QVector<quint32>{0, 1, 1, 2, 2, 3, 3, 0} << QVector<quint32>{0, 2, 3} << QVector<DVector3D>(4, z);
        // The square has no triangulation and so no faces, but it keeps its edges, shifted by 3,
        // and its normal, which therefore does not depend on the triples.
        QTest::newRow("fewer triangulations than polygons")
            << Polygons{Tilted, Square} << Pieces{{0, 1, 2}}
            << QVector<quint32>{0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 6, 6, 3} << QVector<quint32>{0, 1, 2}
            << (QVector<DVector3D>(3, DVector3D(0, -1, 0)) + QVector<DVector3D>(4, z));
        // Polygons too small for a cross product get the normal (0, 0, 1). Two corners give an
        // edge there and back, one corner gives an edge onto itself, and the triple (0, 1, 1)
        // stays because its numbers are in range.
        QTest::newRow("two corners, one corner, none")
            << Polygons{{DVector3D(0, 0, 0), DVector3D(1, 1, 1)}, {DVector3D(2, 2, 2)}, {}} << Pieces{{0, 1, 1}, {}, {}}
            << QVector<quint32>{0, 1, 1, 0, 2, 2} << QVector<quint32>{0, 1, 1} << QVector<DVector3D>(3, z);
        // Here there are enough corners, but the cross product is zero. The normal stays the zero
        // vector and does not fall back to (0, 0, 1).
        QTest::newRow("three corners in a line") << Polygons{{DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(2, 0, 0)}}
                                                 << Pieces{{0, 1, 2}} << QVector<quint32>{0, 1, 1, 2, 2, 0}
                                                 << QVector<quint32>{0, 1, 2} << QVector<DVector3D>(3, DVector3D());
        // A triangulation without a polygon to belong to is ignored.
        QTest::newRow("no polygons") << Polygons() << Pieces{{0, 1, 2}} << QVector<quint32>() << QVector<quint32>()
                                     << QVector<DVector3D>();
    }
    void DamagedLists()
    {
        QFETCH(Polygons, qPolygons);
        QFETCH(Pieces, qPieces);
        QFETCH(QVector<quint32>, qEdges);
        QFETCH(QVector<quint32>, qTriangles);
        QFETCH(QVector<DVector3D>, qNormals);
        CSurfaceWorld w;
        CPolygonPackDrawable d(qPolygons, qPieces, QStringList(), CSurfaceWorld::Simulation, CSurfaceWorld::View, -1);
        // Shading makes the rebuild put the faces into the pick tree too, so the damaged triples
        // pass through that step as well.
        d.SetDrawShaded(true);
        d.UpdateGeometry();
        QCOMPARE(d.GetEdgeIndices(), qEdges);
        QCOMPARE(d.GetTriangleIndices(), qTriangles);
        QCOMPARE(d.GetNormals(), qNormals);
        QCOMPARE(d.GetPositions().size(), qNormals.size());
        // The rule that matters to anyone using these lists: no edge or triangle index may reach
        // past the positions, whatever the input was.
        for (quint32 n : qEdges + qTriangles)
            QVERIFY(n < quint32(d.GetPositions().size()));
    }

    // Polygon 0 the square, polygon 1 a triangle lying flat at x 3..4,
    // polygon 2 one further out without a label.
    void PickedPartsNameTheirPolygon()
    {
        CSurfaceWorld w;
        const QVector<DVector3D> qFlat{DVector3D(3, 0, 0), DVector3D(4, 0, 0), DVector3D(3, 1, 0)};
        const QVector<DVector3D> qFar{DVector3D(10, 0, 0), DVector3D(11, 0, 0), DVector3D(10, 1, 0)};
        CPolygonPackDrawable d(Polygons{Square, qFlat, qFar}, Pieces{{0, 1, 2, 0, 2, 3}, {0, 1, 2}},
                               {"square", "triangle"}, CSurfaceWorld::Simulation, CSurfaceWorld::View, -1);
        d.UpdateGeometry();
        // The three picks use a corner, the middle of an edge and the square's lower edge. Each
        // spot belongs to one polygon only, so the label is unambiguous.
        QCOMPARE(LabelOf(d, PickAt(d, 4, 0, 1)), QString("triangle"));
        QCOMPARE(LabelOf(d, PickAt(d, 3.5, 0, 2)), QString("triangle"));
        QCOMPARE(LabelOf(d, PickAt(d, 0.5, 0, 2)), QString("square"));
        // Faces are pickable only when built while shaded.
        QVERIFY(!PickAt(d, 3.2, 0.2, 4));

        d.SetDrawShaded(true);
        // The faces enter the pick tree during a rebuild, so the geometry is marked stale and
        // built again after shading is switched on.
        d.Invalidate();
        d.UpdateGeometry();
        QCOMPARE(LabelOf(d, PickAt(d, 3.2, 0.2, 4)), QString("triangle"));
        // The centre lies on the diagonal shared by the square's two triangles. Whichever is hit,
        // both carry the number of the same polygon.
        QCOMPARE(LabelOf(d, PickAt(d, 0.5, 0.5, 4)), QString("square"));

        // An id past the labels (the third polygon has none) gives an empty
        // text; position and value are still answered.
        SPickHit h;
        h.m_dPosition = DVector3D(1, 2, 3);
        // 2 is a real polygon without a label; -1 and 99 lie outside on either side. For all three
        // the index output must keep its 8s, as GetPickInfo does not write it here.
        for (qint64 nId : {qint64(2), qint64(-1), qint64(99)}) {
            h.m_nPayload = IVector3D(nId, 0, 0);
            DVector3D dPosition;
            IVector3D nIndex(8, 8, 8);
            QString sVariable = "v", sText = "t";
            double dValue = 5.0;
            d.GetPickInfo(h, dPosition, nIndex, sVariable, dValue, sText);
            QVERIFY(sText.isEmpty() && sVariable.isEmpty());
            QCOMPARE(dValue, 0.0);
            QCOMPARE(dPosition, DVector3D(1, 2, 3));
            QCOMPARE(nIndex, IVector3D(8, 8, 8));
        }
    }

    void TimeChangeRebuilds()
    {
        CSurfaceWorld w;
        CPolygonPackDrawable d(Polygons{Square}, Pieces{{0, 1, 2}}, {"A"}, CSurfaceWorld::Simulation,
                               CSurfaceWorld::View, -1);
        d.UpdateGeometry();
        QCOMPARE(d.GetTimeCode(), -1.0);
        w.m_dTime = 2.5;
        // Nothing in the drawable has changed; the world's time, 2.5, merely differs from the time
        // code of the last build, and that alone asks for a rebuild.
        QVERIFY(d.NeedsUpdate());
        d.UpdateGeometry();
        QCOMPARE(d.GetTimeCode(), 2.5);
        // NaN compares unequal to every number, so a time that is not a number must count as
        // changed and not pass as up to date.
        w.m_dTime = std::nan("");
        QVERIFY(d.NeedsUpdate());
    }
};

QTEST_MAIN(TestPolygonPackDrawable)
#include "tst_polygonpackdrawable.moc"
