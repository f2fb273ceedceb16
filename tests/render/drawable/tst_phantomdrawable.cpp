// Phantom and region drawables without a GL context: the lattice index
// lists, the shapes in closed form at every detail level, the setters, the
// fan's extrusion, the region box with unbounded sides, picks, bounds,
// placement by the item's transform and bad input.
#include "core/preferences.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/glitem.h"
#include "render/drawable/phantomdrawable.h"
#include "support/itemworld.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>

// Lets DVector3D be a test data column: RegionUnboundedAndSwappedSides fetches its two corners
// from columns of this type.
Q_DECLARE_METATYPE(DVector3D)

namespace {

// A shape whose built state the test can mark, and whose pick stream it records.
template <typename T>
class CProbe : public T
{
public:
    using T::T;
    // Puts the drawable into the state in which NeedsUpdate answers false. UpdateGeometry alone
    // does not get there, so a test of what makes a drawable out of date starts from this call.
    // The members are reached through this-> because the base depends on T and a plain name would
    // not be looked up there.
    void MarkBuilt()
    {
        this->m_bGeometryBuilt = true;
        this->StoreTimeCode(-1.0);
    }
    // Records the position as it is passed in, without applying t, then hands the call on so that
    // the pick tree is filled as it would be without the probe. The mode is the GL primitive
    // number: 0 points, 1 lines, 3 line strip, 4 triangles.
    void AddPickVertex(const DVector3D& p, const IVector3D& n, int nMode, const STransform& t, bool b) override
    {
        m_qModes << nMode;
        m_qPicked << p;
        T::AddPickVertex(p, n, nMode, t, b);
    }
    void AddPickPoint(const DVector3D& p, const IVector3D& n, const STransform& t, bool b, double d) override
    {
        // Pick points come without a primitive mode; -1 marks them because no GL primitive has
        // that number.
        m_qModes << -1;
        m_qPicked << p;
        m_qValues << d;
        T::AddPickPoint(p, n, t, b, d);
    }
    // The recorded vertices of one primitive mode (-1 pick points with a value).
    QVector<DVector3D> Picked(int nMode) const
    {
        // The order of recording is kept, as the tests compare whole sequences and not just sets
        // of points.
        QVector<DVector3D> q;
        for (int i = 0; i < m_qModes.size(); ++i)
            if (m_qModes[i] == nMode)
                q << m_qPicked[i];
        return q;
    }
    // Records pile up over repeated builds, so a test that builds the same drawable twice clears
    // them in between to see the second build alone.
    void ClearPicks()
    {
        m_qModes.clear();
        m_qPicked.clear();
        m_qValues.clear();
    }
    // Runs parallel to m_qPicked: entry i is the mode of point i, so both must grow and be cleared
    // together.
    QVector<int> m_qModes;
    QVector<DVector3D> m_qPicked;
    // Grows by one for a pick point and not for a pick vertex, so its indices do not match those
    // of m_qPicked.
    QVector<double> m_qValues;
};

// Sets the detail level that the shapes read when they build. A shape already built keeps its old
// grid until it is invalidated and built again.
void SetDetail(qint64 n)
{
    CPreferences::Instance().SetInt("Kovra.PhantomDetail", n, 0);
}

// Infinities fail here as well as NaN.
bool Finite(const DVector3D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Adds the node's own items first and then descends into the three children; a null child ends the
// recursion, so leaves and an absent tree need no check by the caller.
void CollectItems(const CGLItemTree* p, QVector<CGLItem*>& q)
{
    if (!p)
        return;
    q += p->GetItems();
    for (int c : {CGLItemTree::ChildBelow, CGLItemTree::ChildSpanning, CGLItemTree::ChildAbove})
        CollectItems(p->GetChild(c), q);
}

QVector<CGLItem*> PickItems(IDrawable& d)
{
    QVector<CGLItem*> q;
    CollectItems(d.GetPickTree(), q);
    return q;
}

// Every position held by the pick tree is a number.
bool PickTreeFinite(IDrawable& d)
{
    // The cast finds out which kind of item this is and so how many positions to look at: one, two
    // or the corners of a triangle. An item of another kind is passed over.
    for (CGLItem* p : PickItems(d)) {
        if (auto* pt = dynamic_cast<CGLPoint*>(p)) {
            if (!Finite(pt->m_dPosition))
                return false;
        } else if (auto* l = dynamic_cast<CGLLine*>(p)) {
            if (!Finite(l->m_dPositions[0]) || !Finite(l->m_dPositions[1]))
                return false;
        } else if (auto* t = dynamic_cast<CGLTriangle*>(p)) {
            for (const DVector3D& v : t->m_dPositions)
                if (!Finite(v))
                    return false;
        }
    }
    return true;
}

// One NaN among the six numbers makes the sum NaN, so a single test covers them all. Bounds that
// no point has set, DBL_MAX and -DBL_MAX, add up to infinity and still pass.
bool BoundsFinite(const IDrawable& d)
{
    const DVector3D& a = d.GetBoundsMin();
    const DVector3D& b = d.GetBoundsMax();
    return !std::isnan(a.x + a.y + a.z + b.x + b.y + b.z);
}

// Looks at what the last build left, so call it after UpdateGeometry. A failing QVERIFY returns
// from this helper and not from the test that called it: the test is marked as failed but goes on
// with its next shape.
void CheckNoNaN(CPhantomDrawable& d)
{
    for (int s = 0; s < d.GetSurfaceCount(); ++s) {
        for (const DVector3D& p : d.GetSurfaceVertices(s))
            QVERIFY(Finite(p));
        for (const DVector3D& p : d.GetSurfaceNormals(s))
            QVERIFY(Finite(p));
    }
    QVERIFY(BoundsFinite(d));
    QVERIFY(PickTreeFinite(d));
}

// Half the length of the cross product, so the winding does not matter, and a triangle with two
// equal corners, as at the poles of an ellipsoid, adds 0.
double TriangleArea(const DVector3D& a, const DVector3D& b, const DVector3D& c)
{
    return 0.5 * (b - a).Cross(c - a).Length();
}

// Closed-form area of the spheroid with semi-axis a along its axis and
// equatorial radius b.
double SpheroidArea(double a, double b)
{
    // The sphere needs its own branch: with a == b the eccentricity e is 0 and both formulas below
    // would divide 0 by 0.
    if (a == b)
        return 4.0 * M_PI * a * a;
    // Stretched along the axis. For a = 0.5 and b = 0.25, e = sqrt(0.75) = 0.866, asin(e) = 1.047
    // and the area is 0.3927 * (1 + 2.309 * 1.047) = 1.342.
    if (a > b) {
        const double e = std::sqrt(1.0 - b * b / (a * a));
        return 2.0 * M_PI * b * b * (1.0 + a / (b * e) * std::asin(e));
    }
    // Flattened along the axis, a < b. For a = 0.25 and b = 0.5, e is again 0.866, atanh(e) =
    // 1.317 and the area is 1.5708 * (1 + 0.2887 * 1.317) = 2.168.
    const double e = std::sqrt(1.0 - a * a / (b * b));
    return 2.0 * M_PI * b * b * (1.0 + (1.0 - e * e) / e * std::atanh(e));
}

// Gives a braced list a type, so that it can be streamed into a data row or stand as an argument
// of QCOMPARE, where the macro would split a bare list at its commas.
QVector<quint32> U(std::initializer_list<quint32> q)
{
    return QVector<quint32>(q);
}

} // namespace

// The tests build their drawables on the stack and drive them through UpdateGeometry without
// drawing a frame. As a build without a draw leaves NeedsUpdate true, tests that need an
// up-to-date drawable wrap it in CProbe and mark it.
class TestPhantomDrawable : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs this before each test function and each data row. Some tests leave a higher
    // detail level behind, while counts such as 18 or 37 in others hold for level 0 alone.
    void init()
    {
        SetDetail(0);
        CPreferences::Instance().SetBool("Basic.UseDisplayLists", true, true);
    }

    // Point (i, j) of a grid of v rows by w has the index i * w + j. The strip first snakes
    // through the rows and then walks back along the columns, going over some edges twice: for 3 x
    // 2 it takes 10 steps over 7 edges.
    void LatticeIndexExamples_data()
    {
        QTest::addColumn<qint64>("v");
        QTest::addColumn<qint64>("w");
        QTest::addColumn<QVector<quint32>>("qStrip");
        QTest::addColumn<QVector<quint32>>("qOutline");
        QTest::addColumn<QVector<quint32>>("qTriangles");
        QTest::newRow("3 x 2") << qint64(3) << qint64(2) << U({0, 1, 3, 2, 4, 5, 3, 1, 0, 2, 4})
                               << U({0, 1, 3, 5, 4, 2, 0}) << U({1, 3, 0, 2, 3, 0, 3, 5, 2, 4, 5, 2});
        // With an even number of rows the snake ends in column 0 (at 6), so the way back starts
        // along that column; in the 3 x 2 row it ends in the last column (at 5) and starts there.
        QTest::newRow("4 x 2") << qint64(4) << qint64(2) << U({0, 1, 3, 2, 4, 5, 7, 6, 4, 2, 0, 1, 3, 5, 7})
                               << U({0, 1, 3, 5, 7, 6, 4, 2, 0}) << QVector<quint32>();
        QTest::newRow("3 x 3") << qint64(3) << qint64(3)
                               << U({0, 1, 2, 5, 4, 3, 6, 7, 8, 5, 2, 1, 4, 7, 6, 3, 0})
                               << U({0, 1, 2, 5, 8, 7, 6, 3, 0}) << QVector<quint32>();
        // A single row has no area, so the border loop runs to the end and returns over the same
        // points, just as the strip does.
        QTest::newRow("1 x 3, forward and back") << qint64(1) << qint64(3) << U({0, 1, 2, 1, 0})
                                                 << U({0, 1, 2, 1, 0}) << QVector<quint32>();
        QTest::newRow("empty") << qint64(0) << qint64(2) << QVector<quint32>() << QVector<quint32>()
                               << QVector<quint32>();
    }
    void LatticeIndexExamples()
    {
        QFETCH(qint64, v);
        QFETCH(qint64, w);
        QFETCH(QVector<quint32>, qStrip);
        QFETCH(QVector<quint32>, qOutline);
        QFETCH(QVector<quint32>, qTriangles);
        QVector<quint32> t, e, o;
        // The lists are filled in this order: triangles, strip, outline.
        BuildLatticeIndices(v, w, &t, &e, &o);
        QCOMPARE(e, qStrip);
        QCOMPARE(o, qOutline);
        // An empty expected triangle list means that the row does not state one, except for the
        // grid without points, where the list really must be empty. LatticeIndexProperties checks
        // the lengths for the other sizes.
        if (!qTriangles.isEmpty() || v < 1)
            QCOMPARE(t, qTriangles);
    }

    // Over a range of sizes the strip walks every grid edge as a
    // consecutive pair and nothing else, and the lengths follow the counts.
    void LatticeIndexProperties()
    {
        // Starting at 1 takes in the grids without cells. For 1 x 1 the lengths below come to 1, 1
        // and 0.
        for (qint64 v = 1; v <= 7; ++v) {
            for (qint64 w = 1; w <= 7; ++w) {
                QVector<quint32> t, e, o;
                BuildLatticeIndices(v, w, &t, &e, &o);
                const QString sCase = QString("%1 x %2").arg(v).arg(w);
                // Checked against the 3 x 2 example: 2 * 3 * 2 - 1 = 11 strip entries, 6 + 4 - 3 =
                // 7 for the closed border and 6 * 2 * 1 = 12 triangle corners.
                QVERIFY2(e.size() == 2 * v * w - 1, qPrintable(sCase));
                QVERIFY2(o.size() == 2 * v + 2 * w - 3, qPrintable(sCase));
                QVERIFY2(t.size() == 6 * (v - 1) * (w - 1), qPrintable(sCase));
                QSet<QPair<quint32, quint32>> qWalked;
                for (int k = 0; k + 1 < e.size(); ++k) {
                    // The smaller index goes first, so an edge walked in both directions counts
                    // once in the set.
                    const quint32 a = std::min(e[k], e[k + 1]);
                    const quint32 b = std::max(e[k], e[k + 1]);
                    // A difference of 1 is not enough for a row edge: with w = 2 the points 1 and
                    // 2 follow each other but lie in different rows.
                    const bool bRow = b == a + 1 && a / quint32(w) == b / quint32(w);
                    const bool bColumn = b == a + quint32(w);
                    QVERIFY2(bRow || bColumn, qPrintable(sCase + QString(" step %1").arg(k)));
                    qWalked.insert(qMakePair(a, b));
                }
                // There are v * (w - 1) edges along the rows and w * (v - 1) along the columns. As
                // the loop has let nothing but grid edges through, the right number of distinct
                // ones means that none is left out.
                QCOMPARE(qWalked.size(), int(v * (w - 1) + w * (v - 1)));
                if (v > 1 || w > 1) {
                    QCOMPARE(o.first(), 0u);
                    QCOMPARE(o.last(), 0u);
                }
            }
        }
    }

    // The counts grow linearly with the level d: 18 * (d + 1) around a cylinder, 36 * (d + 1) both
    // ways on an ellipsoid and 36 * (d + 1) + 1 around an ellipse. The ellipse's odd count puts
    // one point exactly at the far end of its axis.
    void ShapeCountsPerDetailLevel_data()
    {
        QTest::addColumn<qint64>("nDetail");
        QTest::addColumn<qint64>("nCylinder");
        QTest::addColumn<qint64>("nEllipsoid");
        QTest::addColumn<qint64>("nEllipse");
        QTest::newRow("low") << qint64(0) << qint64(18) << qint64(36) << qint64(37);
        QTest::newRow("medium") << qint64(1) << qint64(36) << qint64(72) << qint64(73);
        QTest::newRow("high") << qint64(2) << qint64(54) << qint64(108) << qint64(109);
        QTest::newRow("very high") << qint64(3) << qint64(72) << qint64(144) << qint64(145);
        // Settings written by hand or by another version: the nearest level.
        QTest::newRow("below the range") << qint64(-4) << qint64(18) << qint64(36) << qint64(37);
        QTest::newRow("above the range") << qint64(1000000000) << qint64(72) << qint64(144) << qint64(145);
    }
    void ShapeCountsPerDetailLevel()
    {
        QFETCH(qint64, nDetail);
        QFETCH(qint64, nCylinder);
        QFETCH(qint64, nEllipsoid);
        QFETCH(qint64, nEllipse);
        SetDetail(nDetail);
        CCylinderDrawable c(1, 10, 5);
        CEllipsoidDrawable e(1, 10, 5);
        CEllipseDrawable l(1, 10, 5);
        // The grid size is asked for before any build, so it has to follow from the detail level
        // and not from lists already filled.
        QCOMPARE(c.GetGridSize(0), qMakePair(nCylinder, qint64(2)));
        QCOMPARE(c.GetGridSize(3), qMakePair(nCylinder, qint64(2)));
        QCOMPARE(e.GetGridSize(0), qMakePair(nEllipsoid, nEllipsoid));
        QCOMPARE(l.GetGridSize(2), qMakePair(nEllipse, qint64(2)));
        c.UpdateGeometry();
        QCOMPARE(c.GetSurfaceVertices(0).size(), int(2 * nCylinder));
        // The strip length 2 * v * w - 1 with w = 2; at the low level, 4 * 18 - 1 = 71.
        QCOMPARE(c.GetSurfaceWireIndices(0).size(), int(4 * nCylinder - 1));
        // The first and the last point of a ring coincide.
        QCOMPARE(c.GetSurfaceVertices(0).first(), DVector3D(0, 0.5, 0));
        // The last angle is 2 * pi, whose sine in doubles is about -2.4e-16 and not 0, so the
        // points agree within a tolerance and not exactly.
        QVERIFY((c.GetSurfaceVertices(0)[int(2 * nCylinder - 2)] - DVector3D(0, 0.5, 0)).Length() < 1e-15);
    }

    void EllipsoidPointsLieOnTheSpheroid()
    {
        for (qint64 d = 0; d <= 3; ++d) {
            SetDetail(d);
            // One spheroid stretched along the axis, one flattened and a sphere.
            for (const QPair<double, double>& ab : {qMakePair(0.5, 0.25), qMakePair(1.5, 2.0), qMakePair(3.0, 3.0)}) {
                const double A = ab.first;
                const double B = ab.second;
                CEllipsoidDrawable e(1, 10, 5, A, B);
                e.UpdateGeometry();
                const QVector<DVector3D>& q = e.GetSurfaceVertices(0);
                QCOMPARE(q.size(), int((36 * d + 36) * (36 * d + 36)));
                for (const DVector3D& p : q) {
                    // The centre lies at (A, 0, 0) and not at the origin, so that the shape begins
                    // at x = 0. The left side of the spheroid equation must then come to 1 at each
                    // grid point.
                    const double f = (p.x - A) * (p.x - A) / (A * A) + (p.y * p.y + p.z * p.z) / (B * B);
                    QVERIFY2(std::fabs(f - 1.0) <= 1e-12, qPrintable(QString::number(f - 1.0)));
                }
                // The poles collapse to points at x = 0 and x = 2A.
                QCOMPARE(q.first(), DVector3D(0, 0, 0));
                QCOMPARE(q.last().x, 2 * A);
                // QCOMPARE compares doubles relative to the smaller magnitude, so against 0.0
                // nothing but an exact zero passes. The pole has to be collapsed exactly; a
                // computed sin(pi) would leave about 1e-16.
                QCOMPARE(q.last().y, 0.0);
            }
        }
    }

    // The shaded ellipsoid's triangles approach the closed-form area of the
    // spheroid as the detail rises.
    void EllipsoidAreaConverges()
    {
        for (const QPair<double, double>& ab : {qMakePair(0.5, 0.25), qMakePair(0.25, 0.5)}) {
            const double dExact = SpheroidArea(ab.first, ab.second);
            double dLastError = DBL_MAX;
            for (qint64 d = 0; d <= 3; ++d) {
                SetDetail(d);
                CEllipsoidDrawable e(1, 10, 5, ab.first, ab.second);
                e.SetDisplayType(2);
                e.UpdateGeometry();
                const QVector<DVector3D>& p = e.GetSurfaceVertices(0);
                const QVector<quint32>& t = e.GetSurfaceTriangleIndices(0);
                double dArea = 0.0;
                for (int k = 0; k + 2 < t.size(); k += 3)
                    dArea += TriangleArea(p[int(t[k])], p[int(t[k + 1])], p[int(t[k + 2])]);
                const double dError = (dExact - dArea) / dExact;
                qInfo("A %g, B %g, detail %lld: area %.9f of %.9f, relative shortfall %.3e", ab.first, ab.second, d,
                      dArea, dExact, dError);
                // Flat triangles between points of a convex surface have less area than the
                // surface. A negative error would mean points outside the spheroid or cells
                // covered twice.
                QVERIFY(dError > 0.0);
                QVERIFY(dError < dLastError);
                dLastError = dError;
            }
            QVERIFY(dLastError < 5e-4);
        }
    }

    void CylinderRingsAndCones()
    {
        // The radii come in the order start inner, start outer, end inner, end outer, followed by
        // the span. All four differ here, so a mixed-up pair would show in the table below.
        CCylinderDrawable c(1, 10, 5, 0.25, 1.0, 0.5, 2.0, 3.0);
        c.UpdateGeometry();
        const qint64 v = 18;
        // Surface, ring, x, radius.
        const struct
        {
            int s;
            int j;
            double x;
            double r;
        } qRings[] = {{0, 1, 0, 1.0}, {0, 2, 3, 2.0}, {1, 1, 0, 0.25}, {1, 2, 3, 0.5},
                      {2, 1, 0, 0.25}, {2, 2, 0, 1.0}, {3, 1, 3, 0.5}, {3, 2, 3, 2.0}};
        // Surface 0 is the outer side, 1 the inner side, 2 the disc at the start and 3 the disc at
        // the end. The two rings of a surface alternate in its list: point i of ring j, both
        // counted from 1, is at (i - 1) * 2 + j - 1.
        for (const auto& ring : qRings) {
            for (qint64 i = 1; i <= v; ++i) {
                const DVector3D& p = c.GetSurfaceVertices(ring.s)[int((i - 1) * 2 + ring.j - 1)];
                const double dTheta = double(i - 1) / double(v - 1) * 2.0 * M_PI;
                QCOMPARE(p.x, ring.x);
                QVERIFY(std::fabs(p.y - ring.r * std::cos(dTheta)) < 1e-15);
                QVERIFY(std::fabs(p.z - ring.r * std::sin(dTheta)) < 1e-15);
            }
        }
        // Shown surfaces: the default cylinder hides its inner side; equal
        // radii leave an end open.
        CCylinderDrawable d(1, 10, 5);
        // Index 4 is past the last of the four surfaces and must answer false.
        QCOMPARE(QVector<bool>({d.IsSurfaceShown(0), d.IsSurfaceShown(1), d.IsSurfaceShown(2), d.IsSurfaceShown(3),
                                d.IsSurfaceShown(4)}),
                 QVector<bool>({true, false, true, true, false}));
        d.SetR1(0.5, 0.5);
        QVERIFY(d.IsSurfaceShown(2));
        QVERIFY(!d.IsSurfaceShown(3));
        // The start's inner radius is still 0: a hole at one end is enough for the inner side to
        // be shown.
        d.SetEndInnerRadius(0.1);
        QVERIFY(d.IsSurfaceShown(1));
        // A surface the buffers leave out is still picked: the line strips of
        // all four surfaces.
        CProbe<CCylinderDrawable> p(1, 10, 5);
        p.UpdateGeometry();
        // Four strips of 71 points each, 284 in all, though surface 1 is not shown.
        QCOMPARE(p.Picked(3).size(), 4 * (2 * 18 * 2 - 1));
    }

    void EllipseRimAndSpan()
    {
        CEllipseDrawable l(1, 10, 5, 2.0, 1.0, -0.5);
        l.UpdateGeometry();
        QCOMPARE(l.GetSurfaceCount(), qint64(3));
        const QVector<DVector3D>& qSide = l.GetSurfaceVertices(0);
        QCOMPARE(qSide.size(), 74);
        // Point 19 is the far end of the axis, point 1 and 37 the near end.
        QCOMPARE(qSide[2 * 18], DVector3D(4.0, 0.0, 0.0));
        // The even entries are the rim at z = 0 and the odd ones its extruded copy, so point k,
        // counted from 1, is at 2 * (k - 1). The ellipse spans x = 0 to 2A = 4 around the centre
        // (2, 0).
        QCOMPARE(qSide[0], DVector3D(0.0, 0.0, 0.0));
        QCOMPARE(qSide[2 * 36], DVector3D(0.0, 0.0, 0.0));
        for (int i = 0; i < 37; ++i) {
            const DVector3D& p = qSide[2 * i];
            QVERIFY(std::fabs((p.x - 2.0) * (p.x - 2.0) / 4.0 + p.y * p.y - 1.0) < 1e-12);
            // The rim runs over the upper half first: the first 18 points have y >= 0, and from
            // the far end on the rest have y <= 0.
            QVERIFY(i < 18 ? p.y >= 0.0 : p.y <= 0.0);
            // The side's second column and the caps are extruded toward -z.
            QCOMPARE(qSide[2 * i + 1], DVector3D(p.x, p.y, -0.5));
            // In the caps the even entries all repeat the centre and the odd ones follow the rim,
            // which makes a fan of triangles out of the same v x 2 grid.
            QCOMPARE(l.GetSurfaceVertices(1)[2 * i], DVector3D(2.0, 0.0, 0.0));
            QCOMPARE(l.GetSurfaceVertices(2)[2 * i], DVector3D(2.0, 0.0, -0.5));
            QCOMPARE(l.GetSurfaceVertices(2)[2 * i + 1], DVector3D(p.x, p.y, -0.5));
        }
        // The span is negative, yet the bounds stay in order: the minimum takes the extruded side.
        QCOMPARE(l.GetBoundsMin().z, -0.5);
        QCOMPARE(l.GetBoundsMax().z, 0.0);
    }

    // Radius pairs within 1e-12 of the stored ones change nothing.
    void CylinderRadiusPairs_data()
    {
        QTest::addColumn<double>("dStoredInner");
        QTest::addColumn<double>("dInner");
        QTest::addColumn<double>("dOuter");
        QTest::addColumn<bool>("bRebuild");
        QTest::addColumn<double>("dInnerAfter");
        QTest::newRow("0.5 + 1e-13") << 0.5 << 0.5 << 0.5 + 1e-13 << false << 0.5;
        // The tolerance is an absolute 1e-12. A relative comparison would take 1e-13 as different
        // from 0 and rebuild; here the stored 0 stays.
        QTest::newRow("1e-13 next to 0") << 0.0 << 1e-13 << 0.5 << false << 0.0;
        QTest::newRow("2e-12 next to 0") << 0.0 << 2e-12 << 0.5 << true << 2e-12;
        QTest::newRow("a new outer radius") << 0.0 << 0.0 << 0.75 << true << 0.0;
        QTest::newRow("not a number") << 0.0 << std::nan("") << 0.5 << false << 0.0;
    }
    void CylinderRadiusPairs()
    {
        QFETCH(double, dStoredInner);
        QFETCH(double, dInner);
        QFETCH(double, dOuter);
        QFETCH(bool, bRebuild);
        QFETCH(double, dInnerAfter);
        // Runs the row on either end of the cylinder, whose two ends start out alike; the last
        // check makes sure that the end not set keeps its inner radius.
        for (bool bEnd : {false, true}) {
            CProbe<CCylinderDrawable> c(1, 10, 5, dStoredInner, 0.5, dStoredInner, 0.5, 1.0);
            c.MarkBuilt();
            if (bEnd)
                c.SetR1(dInner, dOuter);
            else
                c.SetR0(dInner, dOuter);
            QCOMPARE(c.NeedsUpdate(), bRebuild);
            QCOMPARE(bEnd ? c.GetEndInnerRadius() : c.GetStartInnerRadius(), dInnerAfter);
            QCOMPARE(bEnd ? c.GetStartInnerRadius() : c.GetEndInnerRadius(), dStoredInner);
        }
    }

    // A setter given the stored value rebuilds nothing; a new value does,
    // and a value that is not a number is not taken.
    void SettersRebuildOnlyOnChange()
    {
        CProbe<CCylinderDrawable> c(1, 10, 5);
        CProbe<CEllipsoidDrawable> e(1, 10, 5);
        CProbe<CEllipseDrawable> l(1, 10, 5);
        CProbe<CFanDrawable> f(1, 10, 5);
        CProbe<CRegionDrawable> r(1, 10, 5, DVector3D(0, 0, 0), DVector3D(1, 1, 1));
        // Each setter adds an offset that turns the argument 0.0 into the value its drawable was
        // built with, such as 0.5 for an outer radius or 1.0 for a span. The loop below can then
        // pass the same three numbers to them all.
        const QVector<std::function<void(double)>> qSetters = {
            [&](double d) { c.SetStartInnerRadius(d); }, [&](double d) { c.SetStartOuterRadius(d + 0.5); },
            [&](double d) { c.SetEndInnerRadius(d); },   [&](double d) { c.SetEndOuterRadius(d + 0.5); },
            [&](double d) { c.SetSpan(d + 1.0); },       [&](double d) { c.SetR0(d, 0.5); },
            [&](double d) { c.SetR1(d, 0.5); },          [&](double d) { e.SetSemiAxisA(d + 0.5); },
            [&](double d) { e.SetSemiAxisB(d + 0.25); }, [&](double d) { l.SetSemiAxisA(d + 0.5); },
            [&](double d) { l.SetSemiAxisB(d + 0.25); }, [&](double d) { l.SetSpan(d + 1.0); },
            [&](double d) { f.SetSpan(d + 1.0); },
            [&](double d) { f.SetPoints({DVector3D(d, 0, 0), DVector3D(0, 1, 0), DVector3D(1, 0, 0)}); },
            [&](double d) { r.SetStartEnd(DVector3D(d, 0, 0), DVector3D(1, 1, 1)); },
        };
        // Parallel to qSetters: entry k is the drawable that setter k changes. A new setter needs
        // its owner at the same position, and one put in before the last also moves the index 14
        // used in the loop.
        const QVector<CDrawable*> qOwners = {&c, &c, &c, &c, &c, &c, &c, &e, &e, &l, &l, &l, &f, &f, &r};
        auto MarkAll = [&]() {
            c.MarkBuilt();
            e.MarkBuilt();
            l.MarkBuilt();
            f.MarkBuilt();
            r.MarkBuilt();
        };
        for (int k = 0; k < qSetters.size(); ++k) {
            MarkAll();
            qSetters[k](0.0);
            QVERIFY2(!qOwners[k]->NeedsUpdate(), qPrintable(QString("setter %1, same value").arg(k)));
            qSetters[k](std::numeric_limits<double>::infinity());
            // Index 14 is the region's setter, which is left out here: the region takes a
            // coordinate that is not a number as an open side instead of refusing it.
            QVERIFY2(!qOwners[k]->NeedsUpdate() || k == 14,
                     qPrintable(QString("setter %1, infinity").arg(k)));
            // The region may be out of date after the infinity, so all are marked again before the
            // new value is tried.
            MarkAll();
            qSetters[k](0.125);
            QVERIFY2(qOwners[k]->NeedsUpdate(), qPrintable(QString("setter %1, new value").arg(k)));
            // Puts the starting value back. Several setters share one object: with 0.125 left as
            // the start's inner radius, the later SetR0(0.0, 0.5) would count as a change and fail
            // its same-value check.
            qSetters[k](0.0);
        }
        // The same list object, or an equal one, changes nothing.
        f.MarkBuilt();
        const QVector<DVector3D> qSame = f.GetPoints();
        f.SetPoints(qSame);
        // A separately allocated list with equal points, so the comparison has to look at the
        // contents.
        f.SetPoints(QVector<DVector3D>(qSame.begin(), qSame.end()));
        QVERIFY(!f.NeedsUpdate());
    }

    void FanExtrusion()
    {
        CFanDrawable f(1, 10, 5);
        f.UpdateGeometry();
        // Two caps and one side for each of the three points.
        QCOMPARE(f.GetSurfaceCount(), qint64(5));
        // The direction agrees with (p2 - p0) x (p1 - p0): (1, 0, 0) x (0, 1, 0) = (0, 0, 1).
        QCOMPARE(f.GetNormal(), DVector3D(0, 0, 1));
        // The top cap lies at z = 1 over the triangle.
        QCOMPARE(f.GetSurfaceVertices(1), (QVector<DVector3D>{DVector3D(0, 0, 1), DVector3D(0, 0, 1),
                                                               DVector3D(0, 0, 1), DVector3D(0, 1, 1),
                                                               DVector3D(0, 0, 1), DVector3D(1, 0, 1)}));
        // Side 4 closes the polygon from the last point back to the first.
        QCOMPARE(f.GetSurfaceVertices(4), (QVector<DVector3D>{DVector3D(1, 0, 0), DVector3D(1, 0, 1),
                                                               DVector3D(0, 0, 0), DVector3D(0, 0, 1)}));
        // Swapping the second and third points flips the extrusion.
        f.SetPoints({DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(0, 1, 0)});
        QCOMPARE(f.GetNormal(), DVector3D(0, 0, -1));
        f.SetSpan(-2.0);
        f.UpdateGeometry();
        // Span -2 along the normal (0, 0, -1) moves the cap by +2 in z, so two reversals of sign
        // cancel.
        QCOMPARE(f.GetSurfaceVertices(1)[1], DVector3D(0, 0, 2));
        // Only the first three points set the plane.
        f.SetPoints({DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(0, 1, 0), DVector3D(0.5, 0.5, 3)});
        QCOMPARE(f.GetNormal(), DVector3D(0, 0, -1));
        f.UpdateGeometry();
        // Entry 7 is the rim entry of the fourth point, 2 * 3 + 1. The point keeps its z = 3 and
        // is not moved into the plane of the first three.
        QCOMPARE(f.GetSurfaceVertices(0)[7], DVector3D(0.5, 0.5, 3));

        // Two points: normal (1, 0, 0) from the start, kept by SetPoints.
        CFanDrawable g(1, 10, 5, {DVector3D(0, 0, 0), DVector3D(0, 1, 0)}, 1.0);
        QCOMPARE(g.GetSurfaceCount(), qint64(4));
        QCOMPARE(g.GetNormal(), DVector3D(1, 0, 0));
        f.SetPoints({DVector3D(0, 0, 0), DVector3D(0, 2, 0)});
        QCOMPARE(f.GetSurfaceCount(), qint64(4));
        // Two points set no plane, so f keeps the normal of its earlier list, while g, constructed
        // from two points, has (1, 0, 0).
        QCOMPARE(f.GetNormal(), DVector3D(0, 0, -1));
    }

    void FanListSizes()
    {
        for (int n = 1; n <= 6; ++n) {
            QVector<DVector3D> q;
            for (int k = 0; k < n; ++k)
                q << DVector3D(std::cos(k * 2 * M_PI / n), std::sin(k * 2 * M_PI / n), 0);
            CFanDrawable f(1, 10, 5, q, 1.0);
            f.SetDisplayType(2);
            f.UpdateGeometry();
            QCOMPARE(f.GetSurfaceCount(), qint64(n + 2));
            for (int s = 0; s < n + 2; ++s) {
                // Surfaces 0 and 1 are the caps with n points along the rim, the others are sides
                // two points long. All are m x 2 grids, so the index lengths follow from m: a
                // single point still gives caps with 3 wire entries but no triangles.
                const int m = s < 2 ? n : 2;
                QCOMPARE(f.GetSurfaceTriangleIndices(s).size(), 6 * (m - 1));
                QCOMPARE(f.GetSurfaceWireIndices(s).size(), 4 * m - 1);
                QCOMPARE(f.GetSurfaceOutlineIndices(s).size(), 2 * m + 1);
            }
            CheckNoNaN(f);
        }
    }

    void FanBadInput()
    {
        // No points: two surfaces without points, nothing picked or bounded.
        CFanDrawable e(1, 10, 5, {}, 1.0);
        e.SetDisplayType(3);
        e.UpdateGeometry();
        QCOMPARE(e.GetSurfaceCount(), qint64(2));
        QVERIFY(e.GetSurfaceVertices(0).isEmpty() && e.GetSurfaceVertices(1).isEmpty());
        QVERIFY(e.GetSurfaceWireIndices(0).isEmpty() && e.GetSurfaceTriangleIndices(1).isEmpty());
        // The tree exists even when nothing has been put into it.
        QCOMPARE(e.GetPickTree()->GetCount(), qint64(0));
        QCOMPARE(e.GetBoundsMin().x, DBL_MAX);
        // A box with recognisable numbers: a drawable without points has to leave the caller's box
        // as it was.
        double dMin[3] = {1, 2, 3};
        double dMax[3] = {4, 5, 6};
        e.ExtendBounds(dMin, dMax, QMatrix4x4());
        QCOMPARE(dMin[0], 1.0);
        QCOMPARE(dMax[2], 6.0);

        // One point, two points, collinear points (a zero normal), and a
        // list with a point that is not a number (refused).
        const QVector<QVector<DVector3D>> qLists = {
            {DVector3D(1, 2, 3)},
            {DVector3D(0, 0, 0), DVector3D(0, 1, 0)},
            {DVector3D(0, 0, 0), DVector3D(1, 1, 1), DVector3D(2, 2, 2), DVector3D(0, 1, 0)},
        };
        for (const QVector<DVector3D>& q : qLists) {
            for (int nType : {0, 1, 2, 3, 5}) {
                CFanDrawable f(1, 10, 5, q, 2.0);
                f.SetDisplayType(nType);
                f.UpdateGeometry();
                QCOMPARE(f.GetSurfaceCount(), qint64(q.size() + 2));
                CheckNoNaN(f);
            }
        }
        CFanDrawable c(1, 10, 5, qLists[2], 2.0);
        // The first three points lie on one line, so their cross product is 0; the fourth, off the
        // line, does not count.
        QCOMPARE(c.GetNormal(), DVector3D(0, 0, 0));
        CFanDrawable n(1, 10, 5);
        n.SetPoints({DVector3D(0, 0, 0), DVector3D(std::nan(""), 1, 0), DVector3D(1, 0, 0)});
        // The refused list has three points as well, so the size alone would not tell it from the
        // default one; the next check looks at the very point that held the NaN.
        QCOMPARE(n.GetPoints().size(), 3);
        QVERIFY(Finite(n.GetPoints()[1]));
    }

    // Shapes without extent have cells whose cross products are 0, and dividing such a normal by
    // its length would give NaN. This runs through several display types, as what is built depends
    // on the type.
    void ZeroSizesMakeNoNaN()
    {
        for (int nType : {0, 1, 2, 3, 5}) {
            CCylinderDrawable c(1, 10, 5, 0, 0, 0, 0, 0);
            CEllipsoidDrawable e(1, 10, 5, 0, 0);
            CEllipsoidDrawable a(1, 10, 5, 0, 1);
            CEllipseDrawable l(1, 10, 5, 0, 0, 0);
            CEllipseDrawable m(1, 10, 5, 0, 2, 1);
            for (CPhantomDrawable* p : QVector<CPhantomDrawable*>{&c, &e, &a, &l, &m}) {
                p->SetDisplayType(nType);
                p->UpdateGeometry();
                CheckNoNaN(*p);
            }
            // A semi-axis of 0 is the limit shape: a disc of radius B at x = 0.
            for (const DVector3D& p : a.GetSurfaceVertices(0)) {
                QCOMPARE(p.x, 0.0);
                QVERIFY(p.y * p.y + p.z * p.z <= 1.0 + 1e-12);
            }
        }
        // Values that are not numbers are not taken by the constructors either.
        CEllipsoidDrawable n(1, 10, 5, std::nan(""), std::numeric_limits<double>::infinity());
        // Refused values leave the defaults 0.5 and 0.25 in place.
        QCOMPARE(n.GetSemiAxisA(), 0.5);
        QCOMPARE(n.GetSemiAxisB(), 0.25);
    }

    // With outlines on, the pick points are the border loop's points from
    // its last index back, and the bounds under a view use only them.
    void PicksAndBoundsFollowTheOutline()
    {
        CProbe<CEllipsoidDrawable> e(1, 10, 5, 1.0, 0.5);
        e.SetDisplayType(0);
        e.UpdateGeometry();
        const QVector<DVector3D>& p = e.GetSurfaceVertices(0);
        const QVector<quint32>& o = e.GetSurfaceOutlineIndices(0);
        QVector<DVector3D> qExpected;
        for (int k = o.size() - 1; k >= 0; --k)
            qExpected << p[int(o[k])];
        QCOMPARE(e.Picked(0), qExpected);
        QVector<DVector3D> qStrip;
        for (quint32 v : o)
            qStrip << p[int(v)];
        // The same border as a line strip runs forward, unlike the pick points above.
        QCOMPARE(e.Picked(3), qStrip);
        QVERIFY(e.Picked(4).isEmpty());
        // The border of the grid is the meridian at theta = 0: z stays 0.
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        // An inverted box, so that the first point that counts sets both the minimum and the
        // maximum.
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        e.ExtendBounds(dMin, dMax, QMatrix4x4());
        QVERIFY(std::fabs(dMin[2]) < 1e-6 && std::fabs(dMax[2]) < 1e-6);
        QVERIFY(std::fabs(dMax[1] - 0.5) < 1e-3);
        // In wireframe every grid point is picked and bounds the view.
        e.ClearPicks();
        e.SetDisplayType(3);
        e.UpdateGeometry();
        QCOMPARE(e.Picked(0), p);
        QCOMPARE(e.Picked(4).size(), e.GetSurfaceTriangleIndices(0).size());
        // The box is not reset and still has the flat extent of the outline, so reaching z = -0.5
        // shows that the points off the border now count too.
        e.ExtendBounds(dMin, dMax, QMatrix4x4());
        QVERIFY(std::fabs(dMin[2] + 0.5) < 1e-3);
        // A pick reports where it hit and no value.
        SPickHit qHit;
        qHit.m_dPosition = DVector3D(1, 2, 3);
        qHit.m_dValue = 4.0;
        DVector3D dPosition;
        IVector3D nSecond(7, 7, 7);
        QString sVariable = "x";
        QString sText = "y";
        double dValue = 0.0;
        e.GetPickInfo(qHit, dPosition, nSecond, sVariable, dValue, sText);
        QCOMPARE(dPosition, DVector3D(1, 2, 3));
        // DBL_MAX stands for no value here; the 4.0 carried by the hit must not come through.
        QCOMPARE(dValue, DBL_MAX);
        QVERIFY(sVariable.isEmpty() && sText.isEmpty());
        QCOMPARE(nSecond, IVector3D(0, 0, 0));
    }

    void ShadedNormals()
    {
        CCylinderDrawable c(1, 10, 5, 0.0, 1.0, 0.0, 1.0, 2.0);
        c.UpdateGeometry();
        // The default display type is not shaded, and the normals are then a constant filler
        // instead of being computed from the cells.
        for (const DVector3D& n : c.GetSurfaceNormals(0))
            QCOMPARE(n, DVector3D(0, 0, 1));
        c.SetDisplayType(2);
        c.UpdateGeometry();
        // The side's normals point radially (either way), the end discs' along x.
        const QVector<DVector3D>& p = c.GetSurfaceVertices(0);
        const QVector<DVector3D>& n = c.GetSurfaceNormals(0);
        for (int k = 0; k < p.size(); ++k) {
            QVERIFY(std::fabs(n[k].x) < 1e-12);
            // The radius is 1, so the product is the cosine between the normal and the radius. The
            // tolerance allows for flat cells: 18 points make 17 steps of 21.2 degrees, and a
            // cell's normal is half a step, 10.6 degrees, off the radius at its edge, which gives
            // 0.983.
            QVERIFY(std::fabs(std::fabs(n[k].y * p[k].y + n[k].z * p[k].z) - 1.0) < 0.02);
        }
        for (const DVector3D& d : c.GetSurfaceNormals(2))
            QVERIFY(std::fabs(std::fabs(d.x) - 1.0) < 1e-12);
        // The inner side of a plain cylinder is a line on the axis: its
        // degenerate cells give the zero normal, not NaN.
        for (const DVector3D& d : c.GetSurfaceNormals(1))
            QVERIFY(Finite(d));
    }

    void RegionBox()
    {
        CProbe<CRegionDrawable> r(1, 10, 5, DVector3D(0, 0, 0), DVector3D(1, 2, 3));
        // Only the edges in the base's default display type.
        QCOMPARE(r.GetDisplayType(), 0);
        QVERIFY(r.IsDrawOutlines() && !r.IsDrawShaded() && !r.IsDrawWireframe());
        r.UpdateGeometry();
        const QVector<DVector3D>& p = r.GetBoxVertices();
        // Each of the six faces has its own four corners, so that the faces can have different
        // normals.
        QCOMPARE(p.size(), 24);
        QCOMPARE(p.mid(0, 4), (QVector<DVector3D>{DVector3D(0, 0, 0), DVector3D(0, 0, 3), DVector3D(0, 2, 0),
                                                   DVector3D(0, 2, 3)}));
        QCOMPARE(r.GetBoxEdgeIndices().size(), 48);
        // In a face the corners are stored with the last coordinate changing fastest, so going
        // round it takes 0, 1, 3, 2; a step from 1 to 2 would cut across the diagonal.
        QCOMPARE(r.GetBoxEdgeIndices().mid(0, 8), U({0, 1, 1, 3, 3, 2, 2, 0}));
        QCOMPARE(r.GetBoxTriangleIndices().size(), 36);
        QCOMPARE(r.GetBoxTriangleIndices().mid(0, 12), U({1, 0, 2, 3, 1, 2, 5, 4, 6, 7, 5, 6}));
        for (int k = 0; k < 24; ++k) {
            DVector3D n;
            // Entries 0 to 7 are the two x faces, 8 to 15 the y faces and 16 to 23 the z faces.
            // Opposite faces share the normal along the positive axis, so it does not always point
            // outward.
            n[k / 8] = 1.0;
            QCOMPARE(r.GetBoxNormals()[k], n);
            QCOMPARE(r.GetBoxBorderFlags()[k], 1.0f);
        }
        QCOMPARE(r.GetBoundsMin(), DVector3D(0, 0, 0));
        QCOMPARE(r.GetBoundsMax(), DVector3D(1, 2, 3));
        // Corners as pick points without a value, edges as lines, no faces.
        QCOMPARE(r.Picked(-1).size(), 24);
        for (double d : r.m_qValues)
            QCOMPARE(d, 999999.0);
        // 24 segments of two ends: four per face, so an edge shared by two faces is there twice.
        QCOMPARE(r.Picked(1).size(), 48);
        QVERIFY(r.Picked(4).isEmpty());
        // A pick reports its place, no value and no text.
        SPickHit qHit;
        qHit.m_dPosition = DVector3D(1, 1, 1);
        DVector3D dPosition;
        IVector3D nSecond(7, 7, 7);
        QString sVariable = "kept";
        QString sText = "x";
        double dValue = 0.0;
        r.GetPickInfo(qHit, dPosition, nSecond, sVariable, dValue, sText);
        QCOMPARE(dPosition, DVector3D(1, 1, 1));
        QCOMPARE(dValue, DBL_MAX);
        QVERIFY(sText.isEmpty());
        QCOMPARE(sVariable, QString("kept"));
        // Unlike the phantom shapes, which clear them, the region leaves the variable name and the
        // second index as the caller had them.
        QCOMPARE(nSecond, IVector3D(7, 7, 7));
    }

    void RegionUnboundedAndSwappedSides_data()
    {
        QTest::addColumn<DVector3D>("dStart");
        QTest::addColumn<DVector3D>("dEnd");
        QTest::addColumn<double>("dFace0");
        QTest::addColumn<double>("dFace1");
        QTest::addColumn<double>("dBoundsMinX");
        QTest::addColumn<double>("dBoundsMaxX");
        // The number that marks a side as open. Inside this function the name hides the helper U
        // for index lists.
        const double U = 999999.0;
        // An open side is drawn at 1000 or -1000 but left out of the bounds, so with x from 5
        // upward both the minimum and the maximum are 5.
        QTest::newRow("open upper x") << DVector3D(5, 0, 0) << DVector3D(U, 1, 1) << 5.0 << 1000.0 << 5.0 << 5.0;
        QTest::newRow("open lower x") << DVector3D(U, 0, 0) << DVector3D(2, 1, 1) << -1000.0 << 2.0 << 2.0 << 2.0;
        QTest::newRow("swapped x") << DVector3D(3, 0, 0) << DVector3D(1, 1, 1) << 1.0 << 3.0 << 1.0 << 3.0;
        QTest::newRow("not a number is open")
            << DVector3D(std::nan(""), 0, 0) << DVector3D(2, 1, 1) << -1000.0 << 2.0 << 2.0 << 2.0;
        // No side gives a coordinate, so the bounds keep their inverted starting values.
        QTest::newRow("all open") << DVector3D(U, U, U) << DVector3D(U, U, U) << -1000.0 << 1000.0 << DBL_MAX
                                  << -DBL_MAX;
    }
    void RegionUnboundedAndSwappedSides()
    {
        QFETCH(DVector3D, dStart);
        QFETCH(DVector3D, dEnd);
        QFETCH(double, dFace0);
        QFETCH(double, dFace1);
        QFETCH(double, dBoundsMinX);
        QFETCH(double, dBoundsMaxX);
        CRegionDrawable r(1, 10, 5, dStart, dEnd);
        r.SetDisplayType(3);
        r.UpdateGeometry();
        for (int k = 0; k < 4; ++k) {
            QCOMPARE(r.GetBoxVertices()[k].x, dFace0);
            QCOMPARE(r.GetBoxVertices()[4 + k].x, dFace1);
        }
        QCOMPARE(r.GetBoundsMin().x, dBoundsMinX);
        QCOMPARE(r.GetBoundsMax().x, dBoundsMaxX);
        QVERIFY(BoundsFinite(r) || dBoundsMinX == DBL_MAX);
        QVERIFY(PickTreeFinite(r));
        // Far sides never bound the view.
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        r.ExtendBounds(dMin, dMax, QMatrix4x4());
        // With all sides open the box keeps its inverted start, which passes this check as well.
        for (int a = 0; a < 3; ++a)
            QVERIFY(dMin[a] > -1000.0 && dMax[a] < 1000.0);
        // Every one of the 24 points is picked, the far ones too.
        QCOMPARE(r.GetPickTree()->GetCount(), qint64(24 + 24 + 12));
    }

    void RegionFiniteFarCoordinateLeftOutOfTheView()
    {
        CRegionDrawable r(1, 10, 5, DVector3D(-1000, 0, 0), DVector3D(4, 1, 1));
        r.UpdateGeometry();
        QCOMPARE(r.GetBoundsMin().x, -1000.0);
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        r.ExtendBounds(dMin, dMax, QMatrix4x4());
        // The side at -1000 was given as a number, so the drawable's own bounds keep it, but in
        // the view's box a coordinate that far out is skipped. That leaves x = 4 for both ends.
        QCOMPARE(dMin[0], 4.0);
        QCOMPARE(dMax[0], 4.0);
    }

    // The item's transform places the shape; without the item (or its
    // simulation) the shape stays at its local coordinates.
    void PlacedByTheItemTransform()
    {
        CItemWorld w;
        DMatrix4x4 m;
        m.Translate(DVector3D(10, 20, 30));
        const qint64 nItem = w.AddItem(m);
        CProbe<CCylinderDrawable> c(w.m_nSimulationId, CItemWorld::View, nItem);
        c.UpdateGeometry();
        // Rings of 17 distinct points reach x' = 0.5 on y only.
        QCOMPARE(c.GetBoundsMin().x, 10.0);
        QCOMPARE(c.GetBoundsMax().x, 11.0);
        // The first ring point lies exactly at the top, hence the strict comparison. With 17 steps
        // no point falls exactly at the bottom: the nearest gives y = 20 - 0.4915, and the next
        // line therefore allows 0.01.
        QCOMPARE(c.GetBoundsMax().y, 20.5);
        QVERIFY(std::fabs(c.GetBoundsMin().y - 19.5) < 0.01 && std::fabs(c.GetBoundsMax().z - 30.5) < 0.01);
        QCOMPARE(c.GetModelMatrix()(0, 3), 10.0f);
        // Picks are filed in scene coordinates; the lists stay local.
        QCOMPARE(c.GetSurfaceVertices(0).first(), DVector3D(0, 0.5, 0));
        QVector<CGLItem*> q = PickItems(c);
        QVERIFY(!q.isEmpty());
        // In local coordinates x would run from 0 to 1, so values from 10 to 11 show that the
        // transform has been applied to the picks.
        for (CGLItem* p : q)
            if (auto* pt = dynamic_cast<CGLPoint*>(p))
                QVERIFY(pt->m_dPosition.x >= 10.0 && pt->m_dPosition.x <= 11.0);
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        c.ExtendBounds(dMin, dMax, QMatrix4x4());
        // QMatrix4x4 holds floats, so what passes through it is compared with a wider tolerance
        // than the double bounds above.
        QVERIFY(std::fabs(dMin[0] - 10.0) < 1e-5 && std::fabs(dMax[0] - 11.0) < 1e-5);

        // An id for which the world has no item: the cylinder is still built, untransformed.
        CCylinderDrawable d(w.m_nSimulationId, CItemWorld::View, nItem + 100);
        d.UpdateGeometry();
        QCOMPARE(d.GetBoundsMin().x, 0.0);
        QCOMPARE(d.GetBoundsMax().y, 0.5);
        CCylinderDrawable e(w.m_nSimulationId + 100, CItemWorld::View, nItem);
        QVERIFY(e.GetGridTransform().m_bIdentity);
        // The region draws in world coordinates whatever its item says.
        CRegionDrawable r(w.m_nSimulationId, CItemWorld::View, nItem, DVector3D(0, 0, 0), DVector3D(1, 1, 1));
        QVERIFY(r.GetGridTransform().m_bIdentity);
    }

    void NewDrawablesShowWireframeAndBuildOnce()
    {
        CProbe<CEllipseDrawable> l(1, 10, 5);
        QCOMPARE(l.GetDisplayType(), 1);
        QVERIFY(l.IsDrawWireframe() && !l.IsDrawOutlines());
        // The first frame builds, also on a steady simulation.
        QVERIFY(l.NeedsUpdate());
        l.UpdateGeometry();
        // A build without a draw stays out of date.
        QVERIFY(l.NeedsUpdate());
        // The detail preference is read at the next build, not by itself.
        l.MarkBuilt();
        SetDetail(2);
        QVERIFY(!l.NeedsUpdate());
        // Marks the drawable as out of date by hand, since the changed preference has not done so;
        // the build that follows then reads level 2 and makes 109 points around the rim.
        l.Invalidate();
        l.UpdateGeometry();
        QCOMPARE(l.GetSurfaceVertices(0).size(), 2 * 109);
    }
};

// The guiless main creates no GUI application, so the test needs no display; what needs a GL
// context has no place here.
QTEST_GUILESS_MAIN(TestPhantomDrawable)

#include "tst_phantomdrawable.moc"
