// Structured surface drawables without a GL context: the lattice, the
// setters, the vertex and index lists of every display mode, values and
// ranges, holes, picks and bad input. Contour segments are checked against
// matplotlib's contour run on the same values.
#include "core/preferences.h"
#include "core/threadpool.h"
#include "grid/gridmanager.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/glitem.h"
#include "render/drawable/surface.h"
#include "support/gridfixture.h"
#include "support/surfaceworld.h"

#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <cfloat>
#include <cmath>
#include <limits>
#include <thread>

namespace {

class CTestSurface : public CSurfaceDrawable
{
public:
    using CSurfaceDrawable::CSurfaceDrawable;
    using CSurfaceDrawable::HoldsRareLists;
    void MarkBuilt() { m_bGeometryBuilt = m_bValuesBuilt = m_bThresholdBuilt = m_bVectorsBuilt = m_bColormapBuilt = true; }
    bool NoneBuilt() const
    {
        return !m_bGeometryBuilt && !m_bValuesBuilt && !m_bThresholdBuilt && !m_bVectorsBuilt && !m_bColormapBuilt;
    }
    bool GeometryBuilt() const { return m_bGeometryBuilt; }
    bool AllBuilt() const
    {
        return m_bGeometryBuilt && m_bValuesBuilt && m_bThresholdBuilt && m_bVectorsBuilt && m_bColormapBuilt;
    }
    void SetColormapLimits(double dMin, double dMax)
    {
        EditColormap([&](SColormap& c) {
            c.m_dMin = dMin;
            c.m_dMax = dMax;
            c.m_bBindToLocal = false;
        });
    }
};

QVector<quint32> U(std::initializer_list<quint32> q)
{
    return QVector<quint32>(q);
}

// Children of a pick tree node: below and above the split, and, where the
// tree keeps them apart, the primitives spanning it.
template <typename T>
constexpr auto ChildCount(int) -> decltype(T::ChildSpanning, int())
{
    return 3;
}
template <typename T>
constexpr int ChildCount(...)
{
    return 2;
}

void CollectItems(const CGLItemTree* p, QVector<CGLItem*>& q)
{
    if (!p)
        return;
    q += p->GetItems();
    for (int c = 0; c < ChildCount<CGLItemTree>(0); ++c)
        CollectItems(p->GetChild(c), q);
}

QVector<CGLPoint*> PickPoints(CSurface& s)
{
    QVector<CGLItem*> q;
    CollectItems(s.GetPickTree(), q);
    QVector<CGLPoint*> r;
    for (CGLItem* p : q)
        if (auto* pt = dynamic_cast<CGLPoint*>(p))
            r << pt;
    return r;
}

int CountKind(CSurface& s, int nKind)
{
    QVector<CGLItem*> q;
    CollectItems(s.GetPickTree(), q);
    if (q.size() != s.GetPickTree()->GetCount())
        return -1;
    int n = 0;
    for (CGLItem* p : q)
        n += p->m_nKind == nKind;
    return n;
}

// The split axis of a tree of those bounds.
int CGLItemTreeAxis(const DVector3D& dMin, const DVector3D& dMax)
{
    CGLItemTree q;
    q.SetBounds(dMin, dMax);
    return q.GetSplitAxis();
}

void SetDisplayLists(bool b)
{
    CPreferences::Instance().SetBool("Basic.UseDisplayLists", b, true);
}

} // namespace

class TestSurface : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetDisplayLists(true); }

    void LatticeMapsToZoneIndexes_data()
    {
        QTest::addColumn<int>("nDirection");
        QTest::addColumn<IVector3D>("nPlane");
        QTest::addColumn<IVector3D>("nMin");
        QTest::addColumn<IVector3D>("nMax");
        QTest::addColumn<qint64>("nRows");
        QTest::addColumn<qint64>("nColumns");
        QTest::addColumn<qint64>("nDepth");
        QTest::addColumn<IVector3D>("nAt23"); // zone index of (a, b) = (2, 3)
        QTest::newRow("K face 5 of 10x20x30") << 2 << IVector3D(1, 1, 30) << IVector3D(1, 1, 1)
                                             << IVector3D(10, 20, 30) << qint64(10) << qint64(20) << qint64(30)
                                             << IVector3D(2, 3, 30);
        QTest::newRow("I plane: a runs along J, b along K")
            << 0 << IVector3D(7, 1, 1) << IVector3D(1, 1, 1) << IVector3D(10, 20, 30) << qint64(20) << qint64(30)
            << qint64(10) << IVector3D(7, 2, 3);
        QTest::newRow("J plane: a runs along K, b along I")
            << 1 << IVector3D(1, 4, 1) << IVector3D(1, 1, 1) << IVector3D(10, 20, 30) << qint64(30) << qint64(10)
            << qint64(20) << IVector3D(3, 4, 2);
        QTest::newRow("K plane with ranges") << 2 << IVector3D(0, 0, 5) << IVector3D(3, 4, 2) << IVector3D(8, 9, 6)
                                             << qint64(6) << qint64(6) << qint64(5) << IVector3D(4, 6, 5);
        QTest::newRow("maximum below minimum: empty") << 2 << IVector3D(0, 0, 1) << IVector3D(5, 1, 1)
                                                      << IVector3D(4, 3, 1) << qint64(0) << qint64(3) << qint64(1)
                                                      << IVector3D(6, 3, 1);
    }
    void LatticeMapsToZoneIndexes()
    {
        QFETCH(int, nDirection);
        QFETCH(IVector3D, nPlane);
        QFETCH(IVector3D, nMin);
        QFETCH(IVector3D, nMax);
        CSurfaceWorld w;
        CSurfaceDrawable s(1, 10, 5, nDirection, nPlane, nMin, nMax);
        QTEST(s.GetRowPointCount(), "nRows");
        QTEST(s.GetColumnPointCount(), "nColumns");
        QTEST(s.GetDepthPointCount(), "nDepth");
        QFETCH(qint64, nRows);
        QFETCH(qint64, nColumns);
        QCOMPARE(s.GetSurfaceSize(), quint64(nRows) | (quint64(nColumns) << 32));
        QTEST(s.SurfaceIJK(2, 3), "nAt23");
        qint64 n[3];
        s.GetSurfaceIJK(n, 2, 3);
        QFETCH(IVector3D, nAt23);
        QCOMPARE(IVector3D(n[0], n[1], n[2]), nAt23);
        QVERIFY(s.GetAllowedDisplayTypes().contains(4) && s.GetAllowedDisplayTypes().contains(6));
    }

    void ConstructorsReadTheZone()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(4, 3, 2));
        CSurfaceDrawable s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        QCOMPARE(s.GetDirection(), 2);
        QCOMPARE(s.GetRangeMax(), IVector3D(4, 3, 2));
        QCOMPARE(s.GetRowPointCount(), qint64(4));
        QCOMPARE(s.GetColumnPointCount(), qint64(3));
        // A missing item: an empty lattice that builds and bounds nothing.
        CSurfaceDrawable e(1, 10, 99);
        e.SetPlaneIndex(2, 1);
        QCOMPARE(e.GetRangeMax(), IVector3D(0, 0, 0));
        QCOMPARE(e.GetRowPointCount(), qint64(0));
        e.SetDisplayType(2);
        e.UpdateGeometry();
        QVERIFY(e.GetPositions().isEmpty());
        QVERIFY(e.GetEdgeIndices().isEmpty());
        e.SetRangeMax(0, 1);
        QCOMPARE(e.GetRangeMax(), IVector3D(0, 0, 0));
    }

    void ManagersAnswerWhenNothingIsInstalled()
    {
        SurfaceServices() = SSurfaceServices();
        CSurfaceDrawable s(41, 10, 5); // no such simulation
        QCOMPARE(s.GetRangeMax(), IVector3D(0, 0, 0));
        s.SetDisplayType(2);
        s.UpdateGeometry();
        QVERIFY(s.GetPositions().isEmpty());
        QVERIFY(s.GetGridTransform().m_bIdentity);
    }

    void RangeAndPlaneSetters()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(10, 20, 30));
        CTestSurface s(1, 10, 5);
        // A surface of the same zone and ranges keeps its own through every
        // change of the other's.
        CSurfaceDrawable t(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.MarkBuilt();
        s.SetRangeMin(0, 0);  // below 1
        s.SetRangeMin(0, 11); // above the maximum
        s.SetRangeMin(0, 1);  // unchanged
        QCOMPARE(s.GetRangeMin(), IVector3D(1, 1, 1));
        QVERIFY(s.AllBuilt());
        s.SetRangeMin(0, 3);
        QCOMPARE(s.GetRangeMin().i, qint64(3));
        QVERIFY(s.NoneBuilt());

        // Along the constant axis: stored, no rebuild.
        s.MarkBuilt();
        s.SetRangeMax(2, 12);
        QCOMPARE(s.GetRangeMax().k, qint64(12));
        QVERIFY(s.AllBuilt());
        s.SetRangeMax(1, 21); // above the zone
        QCOMPARE(s.GetRangeMax().j, qint64(20));
        QVERIFY(s.AllBuilt());
        s.SetPlaneIndex(0, 4); // in-plane axis: stored, no rebuild
        QCOMPARE(s.GetPlaneIndex().i, qint64(4));
        QVERIFY(s.AllBuilt());
        s.SetPlaneIndex(2, 7);
        QVERIFY(s.NoneBuilt());

        // Lowering a maximum below the minimum of its axis leaves that axis.
        s.SetRangeMaxIJK(IVector3D(2, 15, 9));
        QCOMPARE(s.GetRangeMax(), IVector3D(10, 15, 9));

        s.MarkBuilt();
        s.SetDirection(2);
        QVERIFY(s.AllBuilt());
        s.SetDirection(7);
        QCOMPARE(s.GetDirection(), 2);
        s.SetDirection(0);
        QVERIFY(s.NoneBuilt());

        s.MarkBuilt();
        s.SetSurface(6, IVector3D(1, 1, 1), IVector3D(1, 1, 1), IVector3D(2, 2, 2));
        QCOMPARE(s.GetItemId(), qint64(6));
        QVERIFY(s.NoneBuilt());
        QCOMPARE(t.GetPlaneIndex(), IVector3D(0, 0, 0));
        QCOMPARE(t.GetRangeMin(), IVector3D(1, 1, 1));
        QCOMPARE(t.GetRangeMax(), IVector3D(10, 20, 30));
        QCOMPARE(s.GetPlaneIndex(), IVector3D(1, 1, 1));
        QCOMPARE(s.GetRangeMax(), IVector3D(2, 2, 2));

        // A surface's own range given back to it, its record held by it
        // alone (the recent records the setters keep are other ranges by
        // then): each axis reads the value it was given.
        s.SetSurface(5, IVector3D(0, 0, 0), IVector3D(2, 3, 4), IVector3D(7, 8, 9));
        for (int i = 0; i < 30; ++i)
            t.SetSurface(5, IVector3D(0, 0, 0), IVector3D(1, 1, 1), IVector3D(10, 20, 10 + i));
        s.SetRangeMaxIJK(s.GetRangeMin());
        QCOMPARE(s.GetRangeMax(), IVector3D(2, 3, 4));
        s.SetRangeMaxIJK(IVector3D(7, 8, 9));
        for (int i = 0; i < 30; ++i)
            t.SetSurface(5, IVector3D(0, 0, 0), IVector3D(1, 1, 1), IVector3D(10, 20, 10 + i));
        s.SetRangeMinIJK(s.GetRangeMax());
        QCOMPARE(s.GetRangeMin(), IVector3D(7, 8, 9));
    }

    void IndexListsOfSmallLattices_data()
    {
        QTest::addColumn<int>("nRows");
        QTest::addColumn<int>("nColumns");
        QTest::addColumn<QVector<quint32>>("qEdges");
        QTest::addColumn<QVector<quint32>>("qOutline");
        QTest::addColumn<QVector<quint32>>("qTrianglesStart");
        QTest::newRow("3 x 4") << 3 << 4
                               << U({0, 1, 2, 3, 7, 6, 5, 4, 8, 9, 10, 11, 7, 3, 2, 6, 10, 9, 5, 1, 0, 4, 8})
                               << U({0, 1, 2, 3, 7, 11, 10, 9, 8, 4, 0}) << U({1, 5, 0, 4, 5, 0});
        QTest::newRow("2 x 3: rows end at column 0")
            << 2 << 3 << U({0, 1, 2, 5, 4, 3, 0, 1, 4, 5, 2}) << U({0, 1, 2, 5, 4, 3, 0})
            << U({1, 4, 0, 3, 4, 0, 2, 5, 1, 4, 5, 1});
        QTest::newRow("1 x 4: along the row and back") << 1 << 4 << U({0, 1, 2, 3, 2, 1, 0})
                                                       << U({0, 1, 2, 3, 2, 1, 0}) << U({});
        QTest::newRow("3 x 1") << 3 << 1 << U({0, 1, 2, 1, 0}) << U({0, 1, 2, 1, 0}) << U({});
        QTest::newRow("1 x 1") << 1 << 1 << U({0}) << U({0}) << U({});
    }
    void IndexListsOfSmallLattices()
    {
        QFETCH(int, nRows);
        QFETCH(int, nColumns);
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(nRows, nColumns, 1));
        CSurfaceDrawable s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.SetDisplayType(2);
        s.UpdateGeometry();
        const int n = nRows * nColumns;
        QCOMPARE(s.GetPositions().size(), n);
        QTEST(s.GetEdgeIndices(), "qEdges");
        QTEST(s.GetOutlineIndices(), "qOutline");
        QCOMPARE(s.GetEdgeIndices().size(), 2 * n - 1);
        QCOMPARE(s.GetOutlineIndices().size(), 2 * nRows + 2 * nColumns - 3);
        QCOMPARE(s.GetTriangleIndices().size(), 6 * (nRows - 1) * (nColumns - 1));
        QFETCH(QVector<quint32>, qTrianglesStart);
        QCOMPARE(s.GetTriangleIndices().mid(0, qTrianglesStart.size()), qTrianglesStart);
        // Every lattice line segment is walked exactly once.
        QSet<QPair<quint32, quint32>> qSegments;
        const QVector<quint32>& e = s.GetEdgeIndices();
        for (int i = 1; i < e.size(); ++i)
            qSegments.insert(qMakePair(qMin(e[i - 1], e[i]), qMax(e[i - 1], e[i])));
        QCOMPARE(qSegments.size(), nRows * (nColumns - 1) + nColumns * (nRows - 1));
        // Surface vertices keep no lattice list: the index says the position.
        QVERIFY(s.GetLatticeCoordinates().isEmpty());
        for (int v = 0; v < n; ++v) {
            const qint64 a = v / nColumns + 1;
            const qint64 b = v % nColumns + 1;
            QCOMPARE(s.GetPositions()[v], DVector3D(double(a - 1), double(b - 1), 0));
            const bool bBorder = a == 1 || a == nRows || b == 1 || b == nColumns;
            QCOMPARE(s.GetOutlineFlags()[v], bBorder ? 1.0f : 0.0f);
        }
        // Shaded picks: one point per vertex and the triangles.
        QCOMPARE(CountKind(s, 1), n);
        QCOMPARE(CountKind(s, 4), 2 * (nRows - 1) * (nColumns - 1));
        // Flat in z = 0 (or a single line): every normal is +z.
        for (const DVector3D& d : s.GetNormals())
            QCOMPARE(d, DVector3D(0, 0, 1));
        QCOMPARE(s.GetBoundsMin(), DVector3D(0, 0, 0));
        QCOMPARE(s.GetBoundsMax(), DVector3D(nRows - 1, nColumns - 1, 0));
    }

    void NormalsOfATiltedSurface()
    {
        CSurfaceWorld w;
        // z = x: normal (-1, 0, 1) / sqrt(2) everywhere; a fold along the
        // last row (degenerate cells) keeps the normal of its neighbour.
        w.AddZone(5, IVector3D(3, 3, 1), [](qint64 i, qint64 j, qint64) {
            return DVector3D(double(i), double(j), double(i));
        });
        CSurfaceDrawable s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.SetDisplayType(2);
        s.UpdateGeometry();
        const double r = 1.0 / std::sqrt(2.0);
        for (const DVector3D& d : s.GetNormals()) {
            QVERIFY(std::fabs(d.x + r) < 1e-12);
            QVERIFY(std::fabs(d.y) < 1e-12);
            QVERIFY(std::fabs(d.z - r) < 1e-12);
        }
        // Mesh lines need no normals: every one is +z.
        CSurfaceDrawable m(1, 10, 5);
        m.SetPlaneIndex(2, 1);
        m.SetDisplayType(1);
        m.UpdateGeometry();
        for (const DVector3D& d : m.GetNormals())
            QCOMPARE(d, DVector3D(0, 0, 1));
        QCOMPARE(CountKind(m, 2), m.GetEdgeIndices().size() - 1);
        // Surfaces of one lattice shape share their lists until one writes
        // them: the mesh turned shaded gets the tilted normals, and a second
        // mesh of that shape built after it keeps +z.
        CSurfaceDrawable m2(1, 10, 5);
        m2.SetPlaneIndex(2, 1);
        m2.SetDisplayType(1);
        m.SetDisplayType(2);
        m.InvalidateGeometry();
        m.UpdateGeometry();
        m2.UpdateGeometry();
        QCOMPARE(m.GetNormals().size(), 9);
        for (const DVector3D& d : m.GetNormals())
            QVERIFY(std::fabs(d.x + r) < 1e-12 && std::fabs(d.z - r) < 1e-12);
        QCOMPARE(m.GetNormals().constData(), s.GetNormals().constData());
        QCOMPARE(m2.GetNormals().size(), 9);
        for (const DVector3D& d : m2.GetNormals())
            QCOMPARE(d, DVector3D(0, 0, 1));
        QCOMPARE(m2.GetEdgeIndices(), m.GetEdgeIndices());
        QCOMPARE(m2.GetTriangleIndices().size(), 24);
        // Shaded faces alike share their normals; one built again tilted
        // leaves the other's as they were. Plane K = 1 is flat, K = 2 is
        // z = 10 + x.
        w.AddZone(6, IVector3D(3, 3, 2), [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i), double(j), k == 1 ? 0.0 : 10.0 + double(i));
        });
        CSurfaceDrawable f(1, 10, 6), g(1, 10, 6);
        for (CSurfaceDrawable* p : {&f, &g}) {
            p->SetPlaneIndex(2, 1);
            p->SetDisplayType(2);
            p->UpdateGeometry();
        }
        const DVector3D* pFlat = f.GetNormals().constData();
        QCOMPARE(g.GetNormals().constData(), pFlat);
        g.SetPlaneIndex(2, 2);
        g.UpdateGeometry();
        QCOMPARE(g.GetPositions()[3], DVector3D(2, 1, 12));
        QCOMPARE(g.GetNormals().size(), 9);
        for (const DVector3D& d : g.GetNormals())
            QVERIFY(std::fabs(d.x + r) < 1e-12 && std::fabs(d.z - r) < 1e-12);
        QCOMPARE(f.GetNormals().constData(), pFlat);
        QCOMPARE(f.GetNormals().size(), 9);
        for (const DVector3D& d : f.GetNormals())
            QCOMPARE(d, DVector3D(0, 0, 1));
    }

    void OutlineBuildsOnlyTheBorder()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 4, 1));
        CSurfaceDrawable s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        QCOMPARE(s.GetDisplayType(), 0);
        s.UpdateGeometry();
        QCOMPARE(s.GetPositions().size(), 12);
        // The interior is placed (a small lattice), so that the shaded face
        // shares the positions; it is neither picked nor bounded.
        QCOMPARE(s.GetPositions()[5], DVector3D(1, 1, 0));
        QCOMPARE(s.GetPositions()[6], DVector3D(1, 2, 0));
        QCOMPARE(s.GetPositions()[11], DVector3D(2, 3, 0));
        {
            CSurfaceDrawable qShaded(1, 10, 5);
            qShaded.SetPlaneIndex(2, 1);
            qShaded.SetDisplayType(2);
            qShaded.UpdateGeometry();
            QCOMPARE(qShaded.PositionStorage(), s.PositionStorage());
        }
        // Picks: the 11 outline vertices and 10 strip segments.
        QCOMPARE(CountKind(s, 1), 11);
        QCOMPARE(CountKind(s, 2), 10);
        for (CGLPoint* p : PickPoints(s))
            QVERIFY(p->m_nIndex.i == 1 || p->m_nIndex.i == 3 || p->m_nIndex.j == 1 || p->m_nIndex.j == 4);
        // A build not drawn yet is made again when the drawing flags change
        // without an invalidation (ApplyDisplayType, as a display state
        // read does): shaded first, then the outline's picks.
        CSurfaceDrawable t(1, 10, 5);
        t.SetPlaneIndex(2, 1);
        t.SetDisplayType(2);
        t.UpdateGeometry();
        t.ApplyDisplayType(0);
        t.UpdateGeometry();
        QCOMPARE(CountKind(t, 1), 11);
        QCOMPARE(CountKind(t, 2), 10);
        QCOMPARE(CountKind(t, 4), 0);
    }

    // The pick primitives are filed on the tree's first use, from the last
    // geometry build only: a build that was never picked leaves nothing, and
    // one that was is replaced, not added to. A large lattice files them on
    // a pool thread (or the caller that cannot wait); what a small build
    // left to file goes when the next build starts. A face drawn and picked
    // as an outline or shaded from display lists makes nothing of what
    // contours, arrows, buffers and a large lattice's filing use.
    void PicksFollowTheLastGeometryBuild_data()
    {
        QTest::addColumn<int>("nRows");
        QTest::addColumn<int>("nColumns");
        QTest::addColumn<bool>("bWait");
        QTest::addColumn<bool>("bDisplayLists");
        QTest::newRow("3 x 4") << 3 << 4 << false << true;
        QTest::newRow("3 x 4, buffers") << 3 << 4 << false << false;
        QTest::newRow("128 x 128, filed by the picker") << 128 << 128 << false << true;
        QTest::newRow("128 x 128, filed on the pool") << 128 << 128 << true << true;
    }
    void PicksFollowTheLastGeometryBuild()
    {
        QFETCH(int, nRows);
        QFETCH(int, nColumns);
        QFETCH(bool, bWait);
        QFETCH(bool, bDisplayLists);
        SetDisplayLists(bDisplayLists);
        const bool bLarge = qint64(nRows) * nColumns >= CSurface::PickThreadVertices;
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(nRows, nColumns, 1));
        CTestSurface s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        // Picks left to file seen when the build first reads its grid.
        int nUnfiledInBuild = -1;
        const auto fGetGrids = SurfaceServices().m_fnGetGrids;
        SurfaceServices().m_fnGetGrids = [&](qint64 nSim, qint64 nItem, int nSub, double dTime) {
            if (nUnfiledInBuild < 0)
                nUnfiledInBuild = int(s.HasUnfiledPicks());
            return fGetGrids(nSim, nItem, nSub, dTime);
        };
        const auto fPicked = [&](int nKind) {
            if (bWait)
                GlobalThreadPool()->waitForDone();
            return CountKind(s, nKind);
        };
        // A small corner first, left to file, then the whole face.
        s.SetRangeMaxIJK(IVector3D(2, 3, 1));
        s.SetDisplayType(2);
        s.UpdateGeometry();
        QVERIFY(s.HasUnfiledPicks());
        nUnfiledInBuild = -1;
        s.SetRangeMaxIJK(IVector3D(nRows, nColumns, 1));
        s.UpdateGeometry();
        SurfaceServices().m_fnGetGrids = fGetGrids;
        QCOMPARE(nUnfiledInBuild, 0);
        s.SetDisplayType(0);
        s.UpdateGeometry();
        const int nOutline = 2 * nRows + 2 * nColumns - 3;
        QCOMPARE(fPicked(1), nOutline);
        QCOMPARE(fPicked(2), nOutline - 1);
        QCOMPARE(fPicked(4), 0);
        s.SetDisplayType(2);
        s.UpdateGeometry();
        const int nTriangles = 2 * (nRows - 1) * (nColumns - 1);
        QCOMPARE(fPicked(1), nRows * nColumns);
        QCOMPARE(fPicked(2), 0);
        QCOMPARE(fPicked(4), nTriangles);
        QCOMPARE(s.GetPickTree()->GetCount(), qint64(nRows * nColumns + nTriangles));
        // A build makes no buffer model: the upload of its first draw does.
        QCOMPARE(s.HoldsRareLists(), bLarge);
    }

    // Picks still to be filed are those of the last geometry build as it was
    // made: a values-only build after it keeps them, and a change of the
    // drawing flags not yet built again files them as the build drew.
    void PendingPicksKeepTheirBuildsFlags()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 4, 1));
        w.SetScalar(7, [](qint64 i, qint64 j, qint64) { return double(10 * i + j); });
        for (const bool bValuesBetween : {false, true}) {
            CSurfaceDrawable s(1, 10, 5);
            s.SetPlaneIndex(2, 1);
            s.SetDisplayType(2);
            s.UpdateGeometry();
            if (bValuesBetween) {
                s.SetScalarVariableId(7);
                s.InvalidateScalarRange();
                s.UpdateGeometry();
                QCOMPARE(s.GetValues()[5], 22.0f);
            }
            QVERIFY(s.HasUnfiledPicks());
            QCOMPARE(s.PendingPickKinds(), 1 | 4);
            s.SetDisplayType(0);
            QCOMPARE(s.PendingPickKinds(), 1 | 4);
            QCOMPARE(CountKind(s, 1), 12);
            QCOMPARE(CountKind(s, 2), 0);
            QCOMPARE(CountKind(s, 4), 12);
            QVERIFY(!s.HasUnfiledPicks());
            // The outline build of the new type files its border alone.
            s.UpdateGeometry();
            QVERIFY(s.HasUnfiledPicks());
            QCOMPARE(CountKind(s, 1), 11);
            QCOMPARE(CountKind(s, 2), 10);
            QCOMPARE(CountKind(s, 4), 0);
        }
    }

    // The pick tree is made when a pick first asks for it, spanning the
    // bounds of the last build: not those of an earlier build nor the
    // cleared ones of a build under way; a build that finds no grid leaves
    // it empty. It splits as a tree given those bounds does.
    void PickTreeSpansTheLastBuildsBounds()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 4, 2), 1.0, DVector3D(10, 20, 30));
        const auto fSplitsAsBounds = [](CSurfaceDrawable& s) {
            CGLItemTree qReference;
            qReference.SetBounds(s.GetBoundsMin(), s.GetBoundsMax());
            const CGLItemTree* p = s.GetPickTree();
            return p->GetSplitAxis() == qReference.GetSplitAxis() && p->GetSplitValue() == qReference.GetSplitValue();
        };
        for (const bool bPickedBetween : {false, true}) {
            CSurfaceDrawable s(1, 10, 5);
            s.SetPlaneIndex(2, 1);
            s.SetDisplayType(2);
            s.UpdateGeometry();
            if (bPickedBetween)
                QVERIFY(fSplitsAsBounds(s));
            const int nFirstAxis = CGLItemTreeAxis(s.GetBoundsMin(), s.GetBoundsMax());
            // Two rows of four: the longest side turns from J to I.
            s.SetRangeMax(1, 2);
            s.UpdateGeometry();
            QVERIFY(CGLItemTreeAxis(s.GetBoundsMin(), s.GetBoundsMax()) != nFirstAxis);
            QVERIFY(fSplitsAsBounds(s));
            QCOMPARE(CountKind(s, 4), 4);
        }
        CSurfaceDrawable qNoGrid(1, 10, 6);
        qNoGrid.SetDisplayType(2);
        qNoGrid.UpdateGeometry();
        QCOMPARE(qNoGrid.GetPickTree()->GetCount(), qint64(0));
    }

    // A surface whose grid is missing keeps no lists through what a frame
    // and a fit ask of it (a case of many such zones made one set of lists
    // for each of their surfaces); one with its grid has them.
    void SurfaceWithoutGridMakesNoLists()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 4, 2));
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        for (const qint64 nItem : {qint64(5), qint64(6)}) {
            CSurfaceDrawable s(1, 10, nItem);
            s.SetPlaneIndex(2, 1);
            s.SetDisplayType(2);
            s.UpdateGeometry();
            s.ExtendBounds(dMin, dMax, QMatrix4x4());
            s.BuildListsBeforeDraw();
            QCOMPARE(s.HoldsLists(), nItem == 5);
            QCOMPARE(s.GetPositions().isEmpty(), nItem != 5);
        }
        QCOMPARE(dMax[0], 2.0);
    }

    void HolesHideAndCarryTheirValue()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 3, 1));
        // Kind 1 (values on nodes): the corner (3, 3) is a hole, (2, 2) is
        // exactly 1 and stays.
        w.SetBlanking(40, 1, [](qint64 i, qint64 j, qint64) { return (i == 3 && j == 3) ? 0.0 : 1.0; });
        CSurfaceDrawable s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.SetDisplayType(2);
        s.UpdateGeometry();
        QCOMPARE(s.GetThresholdTriples()[8].z, 0.0);
        QCOMPARE(s.GetThresholdTriples()[4].z, 1.0);
        QCOMPARE(s.GetBoundsMax(), DVector3D(2, 2, 0)); // the hole widens nothing...
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        s.ExtendBounds(dMin, dMax, QMatrix4x4());
        QCOMPARE(dMax[0], 2.0); // ...nor the fit, though (3, 2) and (2, 3) are at x or y = 2
        QCOMPARE(dMax[1], 2.0);
        int nHidden = 0;
        for (CGLPoint* p : PickPoints(s)) {
            QCOMPARE(p->m_bHidden, p->m_nIndex == IVector3D(3, 3, 0));
            nHidden += p->m_bHidden;
        }
        QCOMPARE(nHidden, 1);

        // Without showHoles the hole counts and the channel stays off.
        CSurfaceDrawable t(1, 10, 5);
        t.SetPlaneIndex(2, 1);
        t.SetDisplayType(2);
        t.SetShowHoles(false);
        t.UpdateGeometry();
        QCOMPARE(t.GetBoundsMax(), DVector3D(2, 2, 0));
        for (CGLPoint* p : PickPoints(t))
            QVERIFY(!p->m_bHidden);
    }

    // The kinds told before the picks are filed are those the filed tree's
    // root holds (a rectangle holding the whole box is answered from them),
    // in every display type and for lattices without triangles or lines; a
    // tree with hidden vertices, or one filed, tells none.
    void PendingPickKindsAreTheFiledRoots()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 4, 1));
        w.AddBoxZone(6, IVector3D(1, 4, 1));
        w.AddBoxZone(7, IVector3D(1, 1, 1));
        for (const qint64 nZone : {5, 6, 7})
            for (int nType = 0; nType <= 6; ++nType) {
                const QByteArray qCase = QByteArray::number(nZone) + " type " + QByteArray::number(nType);
                CSurfaceDrawable s(1, 10, nZone);
                s.SetPlaneIndex(2, 1);
                s.SetDisplayType(nType);
                s.UpdateGeometry();
                QVERIFY2(s.HasUnfiledPicks(), qCase.constData());
                const int nKinds = s.PendingPickKinds();
                QVERIFY2(nKinds >= 0, qCase.constData());
                const CGLItemTree* p = s.GetPickTree();
                QVERIFY2(p->GetKindMask() == nKinds, qCase.constData());
                QVERIFY2(nKinds == 0 || !p->IsAllHoles(), qCase.constData());
                QCOMPARE(s.PendingPickKinds(), -1);
            }
        CSurfaceWorld h;
        h.AddBoxZone(5, IVector3D(3, 3, 1));
        h.SetBlanking(40, 1, [](qint64 i, qint64 j, qint64) { return (i == 3 && j == 3) ? 0.0 : 1.0; });
        CSurfaceDrawable s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.SetDisplayType(2);
        s.UpdateGeometry();
        QVERIFY(s.HasUnfiledPicks());
        QCOMPARE(s.PendingPickKinds(), -1);
    }

    void ShowingHolesWithoutBlankingFitsEveryPoint()
    {
        // No blanking variable: no hole channel, one threshold triple whose
        // values (the colormap's upper bound, here 0) mark no hole.
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 3, 1));
        CSurfaceDrawable s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.SetDisplayType(2);
        s.SetColormapRange(-1.0, 0.0);
        s.UpdateGeometry();
        QCOMPARE(s.GetThresholdTriples().size(), 1);
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        s.ExtendBounds(dMin, dMax, QMatrix4x4());
        QCOMPARE(dMin[0], 0.0);
        QCOMPARE(dMin[1], 0.0);
        QCOMPARE(dMax[0], 2.0);
        QCOMPARE(dMax[1], 2.0);
    }

    void ValuesAndTheirRange()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 4, 1));
        w.SetScalar(7, [](qint64 i, qint64 j, qint64) { return double(10 * i + j); });
        w.SetBlanking(40, 1, [](qint64 i, qint64 j, qint64) { return (i == 3 && j == 4) ? 0.0 : 1.0; });
        CSurfaceDrawable s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.SetDisplayType(2);
        s.SetScalarVariableId(7);
        s.SetColormapBindToLocal(true);
        s.UpdateGeometry();
        QCOMPARE(s.GetValues().size(), 12);
        QCOMPARE(s.GetValues()[5], 22.0f);
        double d = 0;
        QCOMPARE(s.GetMinValue(d), DVector3D(0, 0, 0));
        QCOMPARE(d, 11.0);
        // The largest value, 34, sits on the hole and takes no part.
        QCOMPARE(s.GetMaxValue(d), DVector3D(2, 2, 0));
        QCOMPARE(d, 33.0);
        QCOMPARE(s.GetColormap().m_dLocalMin, 11.0);
        QCOMPARE(s.GetColormap().m_dMin, 11.0); // bound to local
        QCOMPARE(s.GetColormap().m_dMax, 33.0);

        // A constant field: both ends equal it, at the first lattice point.
        w.SetScalar(8, [](qint64, qint64, qint64) { return 4.5; });
        CSurfaceDrawable c(1, 10, 5);
        c.SetPlaneIndex(2, 1);
        c.SetDisplayType(2);
        c.SetScalarVariableId(8);
        c.UpdateGeometry();
        QCOMPARE(c.GetMinValue(d), DVector3D(0, 0, 0));
        QCOMPARE(d, 4.5);
        QCOMPARE(c.GetMaxValue(d), DVector3D(0, 0, 0));
        QCOMPARE(d, 4.5);

        // No solution: every value is the colormap's upper bound.
        CTestSurface n(1, 10, 5);
        n.SetPlaneIndex(2, 1);
        n.SetDisplayType(2);
        n.SetScalarVariableId(9);
        n.SetColormapLimits(-1, 6);
        QCOMPARE(n.GetSurfaceValue(1, 1, nullptr), 6.0);
        n.UpdateGeometry();
        for (float f : n.GetValues())
            QCOMPARE(f, 6.0f);
        QCOMPARE(n.GetSurfaceVector(1, 1, nullptr), DVector3D(DBL_MAX, DBL_MAX, DBL_MAX));
    }

    // The values a range asked for (the scalar command builds them, then
    // sets the colormap from their range) are what the next frame's build
    // uploads: read once; anything that makes them stale reads them again.
    void ValuesBuiltForTheRangeAreNotReadAgain()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 4, 1));
        int nReads = 0;
        double dOffset = 0;
        w.SetScalar(7, [&](qint64 i, qint64 j, qint64) {
            ++nReads;
            return double(10 * i + j) + dOffset;
        });
        w.SetScalar(8, [&](qint64, qint64, qint64) { return 1.0; });
        CSurfaceDrawable s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.SetDisplayType(2);
        s.SetScalarVariableId(7);
        QCOMPARE(s.GetScalarRange(), qMakePair(11.0, 34.0));
        QCOMPARE(nReads, 12);
        SColormap sColormap;
        sColormap.SetRange(qMakePair(11.0, 34.0));
        s.SetColormap(sColormap);
        s.UpdateGeometry();
        QCOMPARE(nReads, 12);
        QCOMPARE(s.GetValues()[5], 22.0f);

        // Stale values are read again: a time step's (values only), another
        // scalar and back, another display type.
        dOffset = 100;
        s.InvalidateScalarRange();
        s.UpdateGeometry();
        QCOMPARE(nReads, 24);
        QCOMPARE(s.GetValues()[5], 122.0f);
        s.SetScalarVariableId(8);
        s.UpdateGeometry();
        s.SetScalarVariableId(7);
        s.UpdateGeometry();
        QCOMPARE(nReads, 36);
        s.SetDisplayType(0);
        s.UpdateGeometry();
        QVERIFY(nReads > 36);
        const int nOutline = nReads;
        s.SetDisplayType(2);
        s.UpdateGeometry();
        QCOMPARE(nReads, nOutline + 12);
        QCOMPARE(s.GetValues()[5], 122.0f);
        // New geometry reads its values again.
        s.InvalidateGeometry();
        s.UpdateGeometry();
        QCOMPARE(nReads, nOutline + 24);
    }

    void CellGridAndCellPoints()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 3, 2));
        // Values on cells without a cell grid: cell points of the node grid.
        CSurfaceDrawable s(1, 10, 5, 2, IVector3D(1, 1, 1), IVector3D(1, 1, 1), IVector3D(2, 2, 2));
        s.SetDisplayType(2);
        s.SetDisplayOnNodes(false);
        // The geometry and value builds of one update share its look-ups:
        // the cell grid (none) and the node grid, once each.
        s.UpdateGeometry();
        QCOMPARE(w.m_nGridRequests, 2);
        QVERIFY(!s.IsCellGridInUse());
        QCOMPARE(s.GetPositions().size(), 4);
        QCOMPARE(s.GetPositions()[0], DVector3D(0.5, 0.5, 0.5));
        // With a cell grid: one row and column fewer, its nodes.
        w.m_qCellGrids[5] = CSurfaceWorld::MakeGrid(IVector3D(2, 2, 1), [](qint64 i, qint64 j, qint64) {
            return DVector3D(double(i) - 0.5, double(j) - 0.5, 0.5);
        });
        CSurfaceDrawable c(1, 10, 5, 2, IVector3D(1, 1, 1), IVector3D(1, 1, 1), IVector3D(3, 3, 2));
        c.SetDisplayType(2);
        c.SetDisplayOnNodes(false);
        c.UpdateGeometry();
        QCOMPARE(w.m_nGridRequests, 3);
        QVERIFY(c.IsCellGridInUse());
        QCOMPARE(c.GetPositions().size(), 4);
        QCOMPARE(c.GetPositions()[3], DVector3D(1.5, 1.5, 0.5));
        QCOMPARE(w.m_nGridReleases, w.m_nGridRequests - 1); // every grid handed out came back (one found none)
    }

    void VectorLists_data()
    {
        QTest::addColumn<bool>("bLists");
        QTest::addColumn<int>("nVertices");
        QTest::newRow("buffers: five vertices a point") << false << 20;
        QTest::newRow("display lists: one entry a point") << true << 4;
    }
    void VectorLists()
    {
        QFETCH(bool, bLists);
        QFETCH(int, nVertices);
        SetDisplayLists(bLists);
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(2, 2, 1));
        w.SetVector(3, [](qint64 i, qint64 j, qint64) {
            // One point has no usable vector: it must become an arrow of no length.
            if (i == 2 && j == 2)
                return DVector3D(DBL_MAX, std::numeric_limits<double>::quiet_NaN(), 1.0);
            return DVector3D(double(i), double(j), 0.5);
        });
        CSurfaceDrawable s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.SetVectorVariableId(3);
        QCOMPARE(s.GetDisplayType(), 6);
        QCOMPARE(s.GetRenderPass(), 1);
        QVERIFY(s.NeedsUpdate());
        s.UpdateGeometry();
        QCOMPARE(s.GetPositions().size(), nVertices);
        QCOMPARE(s.GetEdgeIndices().size(), 56);
        QCOMPARE(s.GetEdgeIndices().mid(14, 14), U({5, 6, 6, 7, 6, 8, 6, 9, 7, 8, 8, 9, 9, 7}));
        const int r = nVertices / 4;
        QCOMPARE(s.GetLatticeCoordinates()[r], DVector3D(0, 1, 0)); // point (1, 2), 0-based
        if (r == 5)
            QCOMPARE(s.GetLatticeCoordinates()[5 * 3 + 4], DVector3D(1, 1, 4));
        QCOMPARE(s.GetVectors().size(), nVertices);
        QCOMPARE(s.GetVectors()[r], DVector3D(1, 2, 0.5));
        QCOMPARE(s.GetVectors()[3 * r], DVector3D(0, 0, 0));
        QCOMPARE(CountKind(s, 1), 4);
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        s.ExtendBounds(dMin, dMax, QMatrix4x4());
        QCOMPARE(dMin[0], 0.0);
        QCOMPARE(dMax[0], 1.0); // every point, on both paths
        QCOMPARE(dMax[1], 1.0);

        // A vector variable without values: arrows of no length, never DBL_MAX.
        CSurfaceDrawable e(1, 10, 5);
        e.SetPlaneIndex(2, 1);
        e.SetVectorVariableId(77);
        e.UpdateGeometry();
        QCOMPARE(e.GetVectors().size(), nVertices);
        for (const DVector3D& d : e.GetVectors())
            QCOMPARE(d, DVector3D(0, 0, 0));
    }

    void ContourLevelsAndCases()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(2, 2, 1));
        // Corner values c0 = (1, 1), c1 = (2, 1), c2 = (2, 2), c3 = (1, 2).
        QMap<QPair<qint64, qint64>, double> qValues;
        w.SetScalar(7, [&qValues](qint64 i, qint64 j, qint64) { return qValues.value(qMakePair(i, j)); });
        auto Build = [&](double a, double b, double c, double d, qint64 nCount) {
            qValues[qMakePair(qint64(1), qint64(1))] = a;
            qValues[qMakePair(qint64(2), qint64(1))] = b;
            qValues[qMakePair(qint64(2), qint64(2))] = c;
            qValues[qMakePair(qint64(1), qint64(2))] = d;
            auto p = std::make_unique<CTestSurface>(1, 10, 5);
            p->SetPlaneIndex(2, 1);
            p->SetScalarVariableId(7);
            p->SetDisplayType(4);
            p->SetContourCount(nCount);
            p->SetColormapLimits(0, 1);
            p->UpdateGeometry();
            return p;
        };
        // 16 levels over 0..1: 17 values 0, 0.0625, ... 1 on a ramp along a.
        // Level 0 ties with the low corners, which count as above it: a
        // segment along their edge; level 1 ties with the high corners,
        // which leaves every corner at or below it: no segment.
        auto r = Build(0.0, 1.0, 1.0, 0.0, 16);
        QCOMPARE(r->GetPositions().size(), 2 * 16);
        QSet<float> qLevels;
        for (float f : r->GetValues())
            qLevels.insert(f);
        QCOMPARE(qLevels.size(), 16);
        QVERIFY(qLevels.contains(0.0625f) && qLevels.contains(0.9375f) && qLevels.contains(0.0f));
        QCOMPARE(r->GetContourPayloads().first(), IVector3D(1, 0, 0));
        QCOMPARE(r->GetContourPayloads().last(), IVector3D(16, 0, 0));
        QVERIFY(!r->IsColormapBindToLocal());
        for (int i = 0; i + 1 < r->GetPositions().size(); i += 2) {
            QCOMPARE(r->GetPositions()[i].x, double(r->GetValues()[i])); // x = value on this ramp
            QCOMPARE(r->GetPositions()[i].x, r->GetPositions()[i + 1].x);
        }
        // All four corners exactly on a level: no segment.
        QCOMPARE(Build(0.5, 0.5, 0.5, 0.5, 2)->GetPositions().size(), 0);
        // A saddle: one closed quadrilateral of four segments.
        auto s = Build(0.0, 1.0, 0.0, 1.0, 2); // levels 0, 0.5, 1: 0 and 1 tie with corners
        int nHalf = 0;
        for (float f : s->GetValues())
            nHalf += f == 0.5f;
        QCOMPARE(nHalf, 8);
        // No levels and absurd counts stay harmless.
        QCOMPARE(Build(0.0, 1.0, 1.0, 0.0, 0)->GetPositions().size(), 0);
        QVERIFY(Build(0.0, 1.0, 1.0, 0.0, qint64(1) << 40)->GetPositions().size() <= 2 * 1025);
        // One corner below the level.
        auto o = Build(0.0, 1.0, 1.0, 1.0, 2);
        QCOMPARE(o->GetPositions().size(), 4); // levels 0 (tie at the low corner) and 0.5
        QCOMPARE(CountKind(*o, 2), 2);
    }

    void ContoursAgreeWithMatplotlib()
    {
        const QString sPython = "/usr/bin/python3";
        if (!QFile::exists(sPython))
            QSKIP("Debian's python3 is not installed");
        QProcess qCheck;
        qCheck.start(sPython, {"-c", "import matplotlib"});
        if (!qCheck.waitForFinished(30000) || qCheck.exitCode() != 0)
            QSKIP("python3-matplotlib is not installed");

        // A smooth field with no saddle and no extreme inside: the distance
        // from a point outside the lattice, on a stretched lattice.
        const int ni = 13;
        const int nj = 9;
        auto X = [](qint64 i) { return 0.4 * double(i - 1) + 0.02 * double((i - 1) * (i - 1)); };
        auto Y = [](qint64 j) { return 0.3 * double(j - 1); };
        auto F = [&](qint64 i, qint64 j) { return std::hypot(X(i) + 1.3, Y(j) + 0.7); };
        CSurfaceWorld w;
        w.AddZone(5, IVector3D(ni, nj, 1), [&](qint64 i, qint64 j, qint64) { return DVector3D(X(i), Y(j), 0); });
        w.SetScalar(7, [&](qint64 i, qint64 j, qint64) { return F(i, j); });
        CTestSurface s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.SetScalarVariableId(7);
        s.SetDisplayType(4);
        s.SetContourCount(10);
        s.SetColormapLimits(1.45, 6.35); // no level ties with a grid value
        s.UpdateGeometry();
        QVERIFY(s.GetPositions().size() > 40);

        QTemporaryDir qDir;
        QFile qData(qDir.filePath("field.txt"));
        QVERIFY(qData.open(QIODevice::WriteOnly));
        QTextStream qOut(&qData);
        qOut.setRealNumberPrecision(17);
        for (int i = 1; i <= ni; ++i)
            for (int j = 1; j <= nj; ++j)
                qOut << X(i) << ' ' << Y(j) << ' ' << F(i, j) << '\n';
        qOut.flush();
        qData.close();
        const QString sScript = R"(
import sys, numpy as np, matplotlib
matplotlib.use('Agg')
import matplotlib.pyplot as plt
ni, nj = int(sys.argv[2]), int(sys.argv[3])
d = np.loadtxt(sys.argv[1]).reshape(ni, nj, 3)
levels = [1.45 + k / 10.0 * (6.35 - 1.45) for k in range(11)]
cs = plt.contour(d[:, :, 0], d[:, :, 1], d[:, :, 2], levels=levels)
for k, segs in enumerate(cs.allsegs):
    for line in segs:
        for p, q in zip(line[:-1], line[1:]):
            print('%d %.17g %.17g %.17g %.17g' % (k + 1, p[0], p[1], q[0], q[1]))
)";
        QProcess qRun;
        qRun.start(sPython, {"-c", sScript, qData.fileName(), QString::number(ni), QString::number(nj)});
        QVERIFY(qRun.waitForFinished(60000));
        QCOMPARE(qRun.exitCode(), 0);
        struct SSeg
        {
            int k;
            double p[4];
        };
        QVector<SSeg> qReference;
        for (const QByteArray& l : qRun.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> f = l.simplified().split(' ');
            if (f.size() != 5)
                continue;
            qReference.append(SSeg{f[0].toInt(), {f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble()}});
        }
        const QVector<DVector3D>& p = s.GetPositions();
        QCOMPARE(qReference.size(), p.size() / 2);
        auto Near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
        QVector<bool> qUsed(qReference.size(), false);
        for (int i = 0; i < p.size(); i += 2) {
            const int k = int(s.GetContourPayloads()[i / 2].i);
            bool bFound = false;
            for (int r = 0; r < qReference.size() && !bFound; ++r) {
                const SSeg& g = qReference[r];
                if (qUsed[r] || g.k != k)
                    continue;
                const bool bSame = Near(g.p[0], p[i].x) && Near(g.p[1], p[i].y) && Near(g.p[2], p[i + 1].x)
                    && Near(g.p[3], p[i + 1].y);
                const bool bSwapped = Near(g.p[0], p[i + 1].x) && Near(g.p[1], p[i + 1].y) && Near(g.p[2], p[i].x)
                    && Near(g.p[3], p[i].y);
                if (bSame || bSwapped)
                    qUsed[r] = bFound = true;
            }
            QVERIFY2(bFound, qPrintable(QString("segment %1 of level %2 not in the reference").arg(i / 2).arg(k)));
        }
    }

    void PickInformation()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 3, 4));
        w.SetScalar(7, [](qint64 i, qint64 j, qint64 k) { return double(100 * i + 10 * j + k); });
        w.m_qNames[7] = "Pressure";
        w.SetScalar(8, [](qint64 i, qint64, qint64) { return i == 2 ? -12.0 : 3.0; });
        w.m_qNames[8] = "Owner";
        w.m_qItemIdVariables << 8;
        w.m_qItemTexts[12] = "Wing";
        CSurfaceDrawable s(1, 10, 5, 2, IVector3D(0, 0, 4), IVector3D(1, 1, 1), IVector3D(3, 3, 4));
        SPickHit h;
        h.m_dPosition = DVector3D(1, 2, 3);
        h.m_nPayload = IVector3D(2, 3, 0);
        DVector3D p;
        IVector3D n;
        QString sName, sText;
        double d = 0;
        // Geometric colour: only the point and the index.
        s.GetPickInfo(h, p, n, sName, d, sText);
        QCOMPARE(p, DVector3D(1, 2, 3));
        QCOMPARE(n, IVector3D(2, 3, 4));
        QVERIFY(sName.isEmpty() && sText.isEmpty());
        QCOMPARE(d, DBL_MAX);
        // Scalar colour: name and value, no label.
        s.SetScalarVariableId(7);
        s.GetPickInfo(h, p, n, sName, d, sText);
        QCOMPARE(sName, QString("Pressure"));
        QCOMPARE(d, 234.0);
        QVERIFY(sText.isEmpty());
        // Item ids: the item's text, or None.
        s.SetScalarVariableId(8);
        s.GetPickInfo(h, p, n, sName, d, sText);
        QCOMPARE(sText, QString(": -12 [Wing]"));
        h.m_nPayload = IVector3D(1, 1, 0);
        s.GetPickInfo(h, p, n, sName, d, sText);
        QCOMPARE(sText, QString(": None"));
        // Contours: the hit's own value, no index.
        s.SetScalarVariableId(7);
        s.SetDisplayType(4);
        h.m_dValue = 0.75;
        n = IVector3D(-5, -5, -5);
        s.GetPickInfo(h, p, n, sName, d, sText);
        QCOMPARE(d, 0.75);
        QCOMPARE(n, IVector3D(-5, -5, -5));
    }

    void TimeAndMissingData()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 3, 1));
        CTestSurface s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.SetDisplayType(2);
        s.MarkBuilt();
        QVERIFY(!s.NeedsUpdate());
        w.m_dTime = 2.5;
        QVERIFY(s.NeedsUpdate());
        s.MarkBuilt();
        s.UpdateGeometry(); // a new time invalidates and is taken
        QCOMPARE(s.GetTimeCode(), 2.5);
        QVERIFY(!s.IsGeometryBuilt());
        w.m_dTime = std::numeric_limits<double>::quiet_NaN();
        s.MarkBuilt();
        QVERIFY(s.NeedsUpdate());

        // The zone's grid goes away: lists empty, range unset, no bounds.
        w.m_dTime = -1.0;
        w.m_qGrids.clear();
        CSurfaceDrawable g(1, 10, 5);
        g.SetPlaneIndex(2, 1);
        g.SetDisplayType(2);
        g.SetScalarVariableId(7);
        g.UpdateGeometry();
        QVERIFY(g.GetPositions().isEmpty() && g.GetTriangleIndices().isEmpty() && g.GetEdgeIndices().isEmpty());
        QCOMPARE(g.GetMinMaxValues(), qMakePair(DBL_MAX, -DBL_MAX));
        double dMin[3] = {0, 0, 0};
        double dMax[3] = {0, 0, 0};
        g.ExtendBounds(dMin, dMax, QMatrix4x4());
        QCOMPARE(dMax[0], 0.0);
        g.SetDisplayType(4);
        g.UpdateGeometry();
        QVERIFY(g.GetPositions().isEmpty());
        g.SetVectorVariableId(3);
        g.UpdateGeometry();
        QVERIFY(g.GetPositions().isEmpty());

        // A lattice too large for the lists is refused, not allocated.
        CSurfaceWorld big;
        big.m_qDimensions[6] = IVector3D(100000, 100000, 1);
        big.m_qGrids[6] = CSurfaceWorld::MakeGrid(IVector3D(2, 2, 1), [](qint64, qint64, qint64) { return DVector3D(); });
        CSurfaceDrawable h(1, 10, 6);
        h.SetPlaneIndex(2, 1);
        h.SetDisplayType(2);
        h.UpdateGeometry();
        QVERIFY(h.GetPositions().isEmpty());
    }

    // A small lattice's positions read back bit for bit as the grid gives
    // them, whether a float holds every coordinate (the lists keep them
    // packed) or not, outlined (the border loop picked, its first point
    // again) or shaded; its bounds and picks lie on them, and a rebuild
    // over them places them alike.
    void PositionsReadBackAsBuilt_data()
    {
        QTest::addColumn<double>("dSpacing");
        QTest::addColumn<double>("dOriginX");
        QTest::addColumn<int>("nDisplayType");
        QTest::newRow("round, outlined") << 1.0 << 0.0 << 0;
        QTest::newRow("round far off, shaded") << 1.0 << 1073741824.0 << 2;
        QTest::newRow("tenths, outlined") << 0.1 << 0.0 << 0;
        QTest::newRow("halves far off, shaded") << 1.0 << 10000000.5 << 2;
    }
    void PositionsReadBackAsBuilt()
    {
        QFETCH(double, dSpacing);
        QFETCH(double, dOriginX);
        QFETCH(int, nDisplayType);
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 4, 2), dSpacing, DVector3D(dOriginX, -2.0, 0.5));
        CSurfaceDrawable s(1, 10, 5);
        s.SetPlaneIndex(2, 2);
        s.SetDisplayType(nDisplayType);
        QList<IGrid*> qGrids;
        IGrid* pGrid = s.getDisplayGrid(qGrids);
        QVERIFY(pGrid);
        const auto fnBitForBit = [&](const QVector<DVector3D>& q) {
            if (q.size() != 12)
                return false;
            for (qint64 a = 1; a <= 3; ++a)
                for (qint64 b = 1; b <= 4; ++b) {
                    bool bValid = false;
                    const DVector3D d = s.SurfacePoint(a, b, bValid, pGrid, 0.0);
                    if (!bValid || std::memcmp(&d, &q[int((a - 1) * 4 + (b - 1))], sizeof d) != 0)
                        return false;
                }
            return true;
        };
        for (int nBuild = 0; nBuild < 2; ++nBuild) {
            s.InvalidateGeometry();
            s.UpdateGeometry();
            const QVector<DVector3D> q = s.GetPositions();
            QVERIFY(fnBitForBit(q));
            DVector3D dLow(DBL_MAX, DBL_MAX, DBL_MAX), dHigh(-DBL_MAX, -DBL_MAX, -DBL_MAX);
            for (const DVector3D& d : q) {
                dLow = DVector3D(std::min(dLow.x, d.x), std::min(dLow.y, d.y), std::min(dLow.z, d.z));
                dHigh = DVector3D(std::max(dHigh.x, d.x), std::max(dHigh.y, d.y), std::max(dHigh.z, d.z));
            }
            QCOMPARE(s.GetBoundsMin(), dLow);
            QCOMPARE(s.GetBoundsMax(), dHigh);
            const QVector<CGLPoint*> qPicks = PickPoints(s);
            QCOMPARE(qPicks.size(), nDisplayType == 0 ? 11 : 12);
            for (const CGLPoint* p : qPicks)
                QVERIFY(std::any_of(q.begin(), q.end(), [p](const DVector3D& d) {
                    return std::memcmp(&d, &p->m_dPosition, sizeof d) == 0;
                }));
        }
        SurfaceServices().ReleaseGrids(qGrids);
    }

    // Surfaces built alike share their transform, model matrix, positions
    // and values; a later build of one under another transform or with
    // other values changes neither what the others draw nor what they pick.
    void SurfacesBuiltAlikeKeepTheirOwnState()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 4, 1));
        w.SetScalar(7, [](qint64 i, qint64 j, qint64) { return double(10 * i + j); });
        w.m_transform.m_dMatrix.Translate(DVector3D(10, 0, 0));
        w.m_transform.Refresh();
        const QMatrix4x4 qFirst = w.m_transform.m_qMatrixF;
        CSurfaceDrawable a(1, 10, 5), b(1, 10, 5);
        for (CSurfaceDrawable* p : {&a, &b}) {
            p->SetPlaneIndex(2, 1);
            p->SetDisplayType(2);
            p->UpdateGeometry();
        }
        QCOMPARE(a.GetPositions(), b.GetPositions());
        QCOMPARE(a.PositionStorage(), b.PositionStorage());
        QCOMPARE(a.GetValues(), b.GetValues());
        // (One record of their lists.)
        QVERIFY(a.ListsRecord() && a.ListsRecord() == b.ListsRecord());
        const QVector<float> qPlain = a.GetValues();
        // Their extremes (a plain colour's, at the first vertex) are one record.
        double dMin = 0.0, dMax = 0.0;
        QCOMPARE(&a.GetMinValue(dMin), &b.GetMinValue(dMax));
        const QPair<double, double> qPlainRange = a.GetMinMaxValues();
        const DVector3D dPlainMin = a.GetMinValue(dMin), dPlainMax = a.GetMaxValue(dMax);

        // b moves and takes a scalar; a keeps its picks, matrix and values.
        w.m_transform.m_dMatrix.Translate(DVector3D(100, 0, 0));
        w.m_transform.Refresh();
        b.InvalidateGeometry();
        b.SetScalarVariableId(7);
        b.InvalidateScalarRange();
        b.UpdateGeometry();
        QVERIFY(a.ListsRecord() != b.ListsRecord());
        QCOMPARE(b.GetModelMatrix(), w.m_transform.m_qMatrixF);
        QCOMPARE(a.GetModelMatrix(), qFirst);
        QCOMPARE(a.GetValues(), qPlain);
        QCOMPARE(b.GetValues()[5], 22.0f);
        QCOMPARE(b.GetMinMaxValues(), qMakePair(11.0, 34.0));
        QCOMPARE(a.GetMinMaxValues(), qPlainRange);
        QVERIFY(a.GetMinValue(dMin) == dPlainMin && a.GetMaxValue(dMax) == dPlainMax);
        QCOMPARE(a.GetPositions(), b.GetPositions());
        const QVector<CGLPoint*> qA = PickPoints(a), qB = PickPoints(b);
        QCOMPARE(qA.size(), 12);
        QCOMPARE(qB.size(), 12);
        for (CGLPoint* p : qA)
            QVERIFY(p->m_dPosition.x >= 10.0 && p->m_dPosition.x <= 12.0);
        for (CGLPoint* p : qB)
            QVERIFY(p->m_dPosition.x >= 110.0 && p->m_dPosition.x <= 112.0);
    }

    // The faces of a small zone whose points a float holds keep one list of
    // its points (the zone's block) however they lie, each placing its own
    // positions from it; a face whose ranges change keeps the positions it
    // was built with until it is built again, and another zone's faces, or
    // points a float does not hold, keep lists of their own.
    void FacesOfAZoneKeepOneBlock()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 4, 2), 0.5, DVector3D(1, 2, 3));
        w.AddBoxZone(6, IVector3D(3, 4, 2), 0.1);
        // Planes K = 2, I = 3 and J = 1 of zone 5; K = 1 of zone 6.
        CTestSurface k2(1, 10, 5, 2, IVector3D(0, 0, 2), IVector3D(1, 1, 2), IVector3D(3, 4, 2));
        CTestSurface i3(1, 10, 5, 0, IVector3D(3, 0, 0), IVector3D(3, 1, 1), IVector3D(3, 4, 2));
        CTestSurface j1(1, 10, 5, 1, IVector3D(0, 1, 0), IVector3D(1, 1, 1), IVector3D(3, 1, 2));
        CTestSurface other(1, 10, 6, 2, IVector3D(0, 0, 1), IVector3D(1, 1, 1), IVector3D(3, 4, 1));
        const auto fnPoint = [](const IVector3D& n) {
            return DVector3D(1 + 0.5 * double(n.i - 1), 2 + 0.5 * double(n.j - 1), 3 + 0.5 * double(n.k - 1));
        };
        const auto fnPlaced = [&fnPoint](CTestSurface& s) {
            const QVector<DVector3D> q = s.GetPositions();
            const qint64 nc = s.GetColumnPointCount();
            if (q.size() != s.GetRowPointCount() * nc)
                return false;
            for (int v = 0; v < q.size(); ++v)
                if (q[v] != fnPoint(s.SurfaceIJK(v / nc + 1, v % nc + 1)))
                    return false;
            return true;
        };
        // (Built one after the other, as a view builds like faces of zones.)
        for (CTestSurface* p : {&k2, &other, &i3, &j1}) {
            p->SetDisplayType(2);
            p->UpdateGeometry();
        }
        QCOMPARE(i3.PositionStorage(), k2.PositionStorage());
        QCOMPARE(j1.PositionStorage(), k2.PositionStorage());
        QVERIFY(other.PositionStorage() != k2.PositionStorage());
        // Another zone's face of the same shape shares the shape's lists
        // alone.
        QVERIFY(k2.ShapeRecord() && k2.ShapeRecord() == other.ShapeRecord());
        QVERIFY(k2.ShapeRecord() != i3.ShapeRecord());
        QVERIFY(k2.ListsRecord() != other.ListsRecord());
        for (CTestSurface* p : {&k2, &i3, &j1})
            QVERIFY(fnPlaced(*p));
        QCOMPARE(other.GetPositions()[5], DVector3D(0.1, 0.1, 0.0));
        // Their bounds and picks are those of their own points.
        QCOMPARE(i3.GetBoundsMin(), DVector3D(2.0, 2.0, 3.0));
        QCOMPARE(i3.GetBoundsMax(), DVector3D(2.0, 3.5, 3.5));
        QCOMPARE(PickPoints(i3).size(), 8);
        for (CGLPoint* p : PickPoints(i3))
            QCOMPARE(p->m_dPosition.x, 2.0);

        // k2 moves to K = 1 and loses its first row: it shows what it was
        // built with until its next build, which places the points it has.
        const QVector<DVector3D> qBuilt = k2.GetPositions();
        k2.SetPlaneIndex(2, 1);
        k2.SetRangeMinIJK(IVector3D(2, 1, 1));
        QCOMPARE(k2.GetPositions(), qBuilt);
        k2.UpdateGeometry();
        QCOMPARE(k2.GetPositions().size(), 8);
        QCOMPARE(k2.GetPositions()[0], DVector3D(1.5, 2.0, 3.0));
        QVERIFY(fnPlaced(k2));
        QVERIFY(fnPlaced(i3));
        QVERIFY(fnPlaced(j1));
    }

    // The surfaces over a small block read from its file keep the storage's
    // own packed points as theirs (no copy); when the storage gives its
    // points back they keep what they were built with, and a build after
    // reads the block again.
    void FacesOfAZoneShareTheirGridsPoints()
    {
        QTemporaryDir qDir;
        QVERIFY(qDir.isValid());
        const QString sFile = qDir.filePath("zone.x");
        const IVector3D n(3, 4, 2);
        QVERIFY(GridFixture::WritePlot3D(sFile, {n}));
        CSurfaceWorld w;
        auto pGrid = std::make_shared<CGridDoublePrecision>();
        pGrid->SetSource(sFile, 0, n, IVector3D(1, 1, 1), true);
        w.m_qDimensions[5] = n;
        w.m_qGrids[5] = pGrid;
        CTestSurface k2(1, 10, 5, 2, IVector3D(0, 0, 2), IVector3D(1, 1, 2), IVector3D(3, 4, 2));
        CTestSurface i3(1, 10, 5, 0, IVector3D(3, 0, 0), IVector3D(3, 1, 1), IVector3D(3, 4, 2));
        const auto fnPlaced = [&](CTestSurface& s) {
            const QVector<DVector3D> q = s.GetPositions();
            const qint64 nc = s.GetColumnPointCount();
            if (q.size() != s.GetRowPointCount() * nc)
                return false;
            for (int v = 0; v < q.size(); ++v) {
                const IVector3D ijk = s.SurfaceIJK(v / nc + 1, v % nc + 1);
                if (q[v] != GridFixture::DefaultPoint(0, ijk.i, ijk.j, ijk.k))
                    return false;
            }
            return true;
        };
        for (CTestSurface* p : {&k2, &i3}) {
            p->SetDisplayType(2);
            p->UpdateGeometry();
        }
        const QVector<DVector3D> qPacked = pGrid->PackedPoints();
        QVERIFY(!qPacked.isEmpty());
        for (CTestSurface* p : {&k2, &i3}) {
            QCOMPARE(p->PositionStorage(), static_cast<const void*>(qPacked.constData()));
            QVERIFY(fnPlaced(*p));
        }
        pGrid->Unload();
        QVERIFY(pGrid->PackedPoints().isEmpty());
        QVERIFY(fnPlaced(k2));
        k2.InvalidateGeometry();
        k2.UpdateGeometry();
        QVERIFY(fnPlaced(k2));
        QVERIFY(!pGrid->PackedPoints().isEmpty());
    }

    // Surfaces of one small shape hold one record of index lists and
    // outline flags; a surface that grows past the shared shapes, or whose
    // lines become contours, writes a record of its own, and the others
    // keep theirs as they were.
    void SurfacesOfOneShapeKeepTheirOwnIndexLists()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(40, 40, 1));
        w.SetScalar(7, [](qint64 i, qint64 j, qint64) { return double(i + j); });
        CTestSurface a(1, 10, 5), b(1, 10, 5);
        for (CTestSurface* p : {&a, &b}) {
            p->SetPlaneIndex(2, 1);
            p->SetRangeMaxIJK(IVector3D(3, 4, 1));
            p->SetDisplayType(2);
            p->UpdateGeometry();
        }
        QCOMPARE(a.GetEdgeIndices().constData(), b.GetEdgeIndices().constData());
        QCOMPARE(a.GetOutlineFlags().constData(), b.GetOutlineFlags().constData());
        const QVector<quint32> qEdges = a.GetEdgeIndices(), qTriangles = a.GetTriangleIndices(),
                               qOutline = a.GetOutlineIndices();
        const QVector<float> qFlags = a.GetOutlineFlags();
        QCOMPARE(qFlags.size(), 12);
        QCOMPARE(qTriangles.size(), 36);
        const auto fnKept = [&] {
            QCOMPARE(a.GetEdgeIndices(), qEdges);
            QCOMPARE(a.GetTriangleIndices(), qTriangles);
            QCOMPARE(a.GetOutlineIndices(), qOutline);
            QCOMPARE(a.GetOutlineFlags(), qFlags);
        };

        // 40 x 40 points: more than a shape shared.
        b.SetRangeMaxIJK(IVector3D(40, 40, 1));
        b.UpdateGeometry();
        QCOMPARE(b.GetOutlineFlags().size(), 1600);
        QCOMPARE(b.GetOutlineFlags()[0], 1.0f);
        QCOMPARE(b.GetOutlineFlags()[41], 0.0f);
        QCOMPARE(b.GetTriangleIndices().size(), 6 * 39 * 39);
        QCOMPARE(b.GetEdgeIndices().size(), 2 * 1600 - 1);
        fnKept();

        // Back to the shape, then contour lines: b's lists go, a's stay.
        b.SetRangeMaxIJK(IVector3D(3, 4, 1));
        b.UpdateGeometry();
        QCOMPARE(b.GetTriangleIndices(), qTriangles);
        QCOMPARE(b.GetOutlineFlags(), qFlags);
        b.SetScalarVariableId(7);
        b.SetDisplayType(4);
        b.UpdateGeometry();
        QVERIFY(b.GetTriangleIndices().isEmpty());
        QVERIFY(b.GetOutlineIndices().isEmpty());
        fnKept();
    }

    // A step to another time over the same grid levels and transform keeps
    // the geometry and picks under the build's transform (the points it
    // shows are those built, though the grid now gives others); other
    // levels or another transform build it again. A surface built alike
    // before keeps what it was built from.
    void StepsOverTheSameGridKeepTheGeometry_data()
    {
        QTest::addColumn<bool>("bOtherLevels");
        QTest::addColumn<bool>("bOtherTransform");
        QTest::newRow("same levels and transform") << false << false;
        QTest::newRow("other levels") << true << false;
        QTest::newRow("other transform") << false << true;
    }
    void StepsOverTheSameGridKeepTheGeometry()
    {
        QFETCH(bool, bOtherLevels);
        QFETCH(bool, bOtherTransform);
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 4, 1));
        w.m_transform.m_dMatrix.Translate(DVector3D(10, 0, 0));
        w.m_transform.Refresh();
        QVector<double> qLevels{1.0, 2.0};
        SurfaceServices().m_fnGridLevels = [&qLevels](qint64, qint64, double) { return qLevels; };
        w.m_dTime = 1.0;
        CTestSurface a(1, 10, 5), b(1, 10, 5);
        for (CTestSurface* p : {&a, &b}) {
            p->SetPlaneIndex(2, 1);
            p->SetDisplayType(2);
            p->UpdateGeometry();
            p->MarkBuilt(); // as their draw does
        }
        const QVector<DVector3D> qBuilt = a.GetPositions();

        // The grid moves up by 100; the time steps on.
        w.AddBoxZone(5, IVector3D(3, 4, 1), 1.0, DVector3D(0, 100, 0));
        if (bOtherLevels)
            qLevels = {1.0, 3.0};
        const double dShift = bOtherTransform ? 20.0 : 10.0;
        if (bOtherTransform) {
            w.m_transform = STransform();
            w.m_transform.m_dMatrix.Translate(DVector3D(dShift, 0, 0));
            w.m_transform.Refresh();
        }
        w.m_dTime = 2.0;
        a.UpdateGeometry();
        QCOMPARE(a.GetTimeCode(), 2.0);
        const bool bKept = !bOtherLevels && !bOtherTransform;
        if (bKept)
            QCOMPARE(a.GetPositions(), qBuilt);
        const QVector<CGLPoint*> qA = PickPoints(a);
        QCOMPARE(qA.size(), 12);
        for (CGLPoint* p : qA) {
            QVERIFY(p->m_dPosition.x >= dShift && p->m_dPosition.x <= dShift + 2.0);
            QCOMPARE(p->m_dPosition.y >= 100.0, !bKept);
        }
        // b was built from the first grid under the first transform.
        QCOMPARE(b.GetPositions(), qBuilt);
        const QVector<CGLPoint*> qB = PickPoints(b);
        QCOMPARE(qB.size(), 12);
        for (CGLPoint* p : qB)
            QVERIFY(p->m_dPosition.x >= 10.0 && p->m_dPosition.x <= 12.0 && p->m_dPosition.y <= 3.0);
    }

    // Under the grid manager's grids, faces of one zone built one after the
    // other keep the levels their own build found: a face built after the
    // zone's grid was replaced at that time keeps its geometry over a step
    // to a time that shows the new grid, one built before it does not.
    void ManagerLevelsFollowReplacedGrids()
    {
        QTemporaryDir qDir;
        QVERIFY(qDir.isValid());
        const IVector3D n(3, 4, 2);
        const QString sFile = qDir.filePath("zone5.x");
        QVERIFY(GridFixture::WritePlot3D(sFile, {n}));
        CSurfaceWorld w;
        w.AddBoxZone(5, n);
        SSurfaceServices& s = SurfaceServices();
        s.m_fnGetGrids = nullptr;
        s.m_fnReleaseGrids = nullptr;
        s.m_fnItemTransform = nullptr;
        CGridManager* m = CGridManager::Instance();
        const auto qCleanUp = qScopeGuard([m] { m->removeItemGrids(CSurfaceWorld::Simulation, 5, 0); });
        m->addStructuredGrid(CSurfaceWorld::Simulation, 5, 0, sFile, 0, 1.0, n, IVector3D(1, 1, 1));
        w.m_dTime = 1.0;
        CTestSurface a(1, 10, 5), b(1, 10, 5), c(1, 10, 5);
        for (CTestSurface* p : {&a, &b, &c})
            p->SetPlaneIndex(2, 1);
        const auto Build = [](CTestSurface& t) {
            t.SetDisplayType(2);
            t.UpdateGeometry();
            QCOMPARE(t.GetPositions().size(), 12);
            t.MarkBuilt();
        };
        Build(a);
        Build(b);
        // The grid of that time replaced by another of the same file.
        m->addStructuredGrid(CSurfaceWorld::Simulation, 5, 0, sFile, 0, 1.0, n, IVector3D(1, 1, 1));
        Build(c);
        w.m_dTime = 2.0;
        for (CTestSurface* p : {&a, &b, &c}) {
            p->UpdateGeometry();
            QCOMPARE(p->GetTimeCode(), 2.0);
            QCOMPARE(p->GetPositions().size(), 12);
        }
        QVERIFY(!a.GeometryBuilt());
        QVERIFY(!b.GeometryBuilt());
        QVERIFY(c.GeometryBuilt());
    }

    // Surfaces made alike share the records of their ids and placement: a
    // change of one (another view, item, direction or range) leaves the
    // others where they were.
    void SurfacesMadeAlikeKeepTheirOwnPlacement()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 4, 2));
        w.AddBoxZone(6, IVector3D(3, 4, 2));
        CSurfaceDrawable a(1, 10, 5, 2, IVector3D(0, 0, 1), IVector3D(1, 1, 1), IVector3D(3, 4, 2));
        CSurfaceDrawable b(1, 10, 5, 2, IVector3D(0, 0, 1), IVector3D(1, 1, 1), IVector3D(3, 4, 2));
        b.SetDirection(0);
        b.SetPlaneIndex(0, 3);
        b.SetRangeMax(1, 2);
        b.SetSurface(6, b.GetPlaneIndex(), b.GetRangeMin(), b.GetRangeMax());
        CDrawableManager::Instance()->MoveToView(&b, 11);
        QCOMPARE(a.GetDirection(), 2);
        QCOMPARE(a.GetPlaneIndex(), IVector3D(0, 0, 1));
        QCOMPARE(a.GetRangeMax(), IVector3D(3, 4, 2));
        QCOMPARE(a.GetViewId(), qint64(10));
        QCOMPARE(a.GetItemId(), qint64(5));
        QCOMPARE(a.GetSimulationId(), qint64(1));
        QCOMPARE(b.GetDirection(), 0);
        QCOMPARE(b.GetPlaneIndex(), IVector3D(3, 0, 1));
        QCOMPARE(b.GetRangeMax(), IVector3D(3, 2, 2));
        QCOMPARE(b.GetViewId(), qint64(11));
        QCOMPARE(b.GetItemId(), qint64(6));
        QCOMPARE(b.GetSimulationId(), qint64(1));
        QVERIFY(CDrawableManager::Instance()->GetDrawables(10, 1).contains(&a));
        QVERIFY(!CDrawableManager::Instance()->GetDrawables(10, 1).contains(&b));
        QVERIFY(CDrawableManager::Instance()->GetDrawables(11, 1).contains(&b));
        // b's lattice: J by K over the plane I = 3.
        QCOMPARE(b.GetRowPointCount(), qint64(2));
        QCOMPARE(a.GetRowPointCount(), qint64(3));
    }

    void SurfacesOfAZoneShareOneGridLookUpInAWalk()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(3, 4, 2));
        w.AddBoxZone(6, IVector3D(3, 4, 2), 1.0, DVector3D(10, 0, 0));
        w.AddBoxZone(7, IVector3D(3, 4, 2), 1.0, DVector3D(20, 0, 0));
        const auto fnMake = [](qint64 nItem, qint64 nPlane) {
            auto p = std::make_unique<CSurfaceDrawable>(1, 10, nItem);
            p->SetPlaneIndex(2, nPlane);
            p->SetDisplayType(2);
            return p;
        };
        // Zone 5 between the two kept, then zone 6, then zone 5 again.
        const QList<QPair<qint64, qint64>> qOrder{{5, 1}, {5, 2}, {6, 1}, {5, 2}};
        // Outside a walk every build looks its grid up and gives it back.
        QVector<QVector<DVector3D>> qAlone;
        for (const auto& o : qOrder) {
            auto p = fnMake(o.first, o.second);
            p->UpdateGeometry();
            qAlone << p->GetPositions();
        }
        QCOMPARE(w.m_nGridRequests, 4);
        QCOMPARE(w.m_nGridReleases, 4);
        {
            const CFramePreferencesScope qWalk;
            for (int n = 0; n < qOrder.size(); ++n) {
                auto p = fnMake(qOrder[n].first, qOrder[n].second);
                p->UpdateGeometry();
                QCOMPARE(p->GetPositions(), qAlone[n]);
            }
            // One look-up per zone, held by the walk.
            QCOMPARE(w.m_nGridRequests, 6);
            QCOMPARE(w.m_nGridReleases, 4);
            // The fit's bounds from the data take it too; another time is
            // another look-up.
            auto u = fnMake(5, 1);
            double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
            double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
            QVERIFY(u->ExtendBoundsUnbuilt(dMin, dMax, {QMatrix4x4()}));
            QCOMPARE(dMax[1], 3.0);
            QCOMPARE(w.m_nGridRequests, 6);
            QList<IGrid*> qGrids;
            bool bCell = true;
            QVERIFY(u->DisplayGridAt(2.0, qGrids, bCell) == w.m_qGrids[5].get());
            QVERIFY(qGrids.isEmpty() && !bCell);
            QCOMPARE(w.m_nGridRequests, 7);
            // A change of the grid manager's records looks the grid up again
            // and gives the kept one back.
            CGridManager::Instance()->releaseGrid(-12345);
            const int nReleases = w.m_nGridReleases;
            QVERIFY(u->DisplayGridAt(2.0, qGrids, bCell) == w.m_qGrids[5].get());
            QCOMPARE(w.m_nGridRequests, 8);
            QCOMPARE(w.m_nGridReleases, nReleases + 1);
        }
        // What the walk held is given back when it ends.
        QCOMPARE(w.m_nGridReleases, w.m_nGridRequests);
        // The zone served last is let go of last: zones 5, 6, 5, 7, 5 take
        // three look-ups, 6 given back for 7; an inner walk gives back none.
        {
            const CFramePreferencesScope qWalk;
            const int nBefore = w.m_nGridRequests;
            for (qint64 nItem : {5, 6, 5, 7, 5}) {
                const CFramePreferencesScope qInner;
                fnMake(nItem, 1)->UpdateGeometry();
            }
            QCOMPARE(w.m_nGridRequests, nBefore + 3);
            QCOMPARE(w.m_nGridReleases, nBefore + 1);
        }
        QCOMPARE(w.m_nGridReleases, w.m_nGridRequests);
    }

    void TransformMovesBoundsAndPicks()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(2, 2, 1));
        w.m_transform.m_dMatrix.Translate(DVector3D(10, 0, 0));
        w.m_transform.Refresh();
        CSurfaceDrawable s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.SetDisplayType(2);
        s.UpdateGeometry();
        QCOMPARE(s.GetBoundsMin(), DVector3D(10, 0, 0));
        QCOMPARE(s.GetBoundsMax(), DVector3D(11, 1, 0));
        QCOMPARE(s.GetModelMatrix(), w.m_transform.m_qMatrixF);
        for (CGLPoint* p : PickPoints(s))
            QVERIFY(p->m_dPosition.x >= 10.0);
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        QMatrix4x4 qView;
        qView.scale(2.0f);
        s.ExtendBounds(dMin, dMax, qView);
        QCOMPARE(dMin[0], 20.0);
        QCOMPARE(dMax[0], 22.0);
    }

    // On a curved face each point takes the normal of the cell it starts,
    // the last row and column that of the cell before: bit for bit the
    // normals of the face of that one cell.
    void ShadedNormalsAreThoseOfTheirCells()
    {
        CSurfaceWorld w;
        w.AddZone(5, IVector3D(5, 4, 1), [](qint64 i, qint64 j, qint64) {
            return DVector3D(double(i) + 0.01 * double(j * j), double(j), 0.1 * double(i * i) + 0.37 * double(i * j)
                                                                             + 0.05 * double(j * j * j));
        });
        CSurfaceDrawable s(1, 10, 5);
        s.SetPlaneIndex(2, 1);
        s.SetDisplayType(2);
        s.UpdateGeometry();
        QCOMPARE(s.GetNormals().size(), 20);
        for (qint64 i = 1; i <= 5; ++i)
            for (qint64 j = 1; j <= 4; ++j) {
                const qint64 i0 = std::min<qint64>(i, 4), j0 = std::min<qint64>(j, 3);
                CSurfaceDrawable c(1, 10, 5, 2, IVector3D(0, 0, 1), IVector3D(i0, j0, 1), IVector3D(i0 + 1, j0 + 1, 1));
                c.SetDisplayType(2);
                c.UpdateGeometry();
                QCOMPARE(c.GetNormals().size(), 4);
                QCOMPARE(s.GetNormals()[int((i - 1) * 4 + (j - 1))], c.GetNormals()[0]);
            }
    }

    // A transform the grid manager gives serves the faces of an item and
    // their bounds until its records change: a new item transform moves the
    // bounds of a face built before it, and the next build, of each item.
    void ManagerTransformFollowsItsChanges()
    {
        CSurfaceWorld w;
        w.AddBoxZone(5, IVector3D(2, 2, 1));
        w.AddBoxZone(6, IVector3D(2, 2, 1));
        SurfaceServices().m_fnItemTransform = nullptr;
        CGridManager* m = CGridManager::Instance();
        const auto Shift = [](double x) {
            STransform t;
            t.m_dMatrix.Translate(DVector3D(x, 0, 0));
            t.Refresh();
            return t;
        };
        for (qint64 nItem : {5, 6})
            m->addStructuredGrid(CSurfaceWorld::Simulation, nItem, 0, QString("zone%1.x").arg(nItem), 0, -1.0,
                                 IVector3D(2, 2, 1), IVector3D(1, 1, 1));
        const auto qCleanUp = qScopeGuard([m] {
            for (qint64 nItem : {5, 6})
                m->removeItemGrids(CSurfaceWorld::Simulation, nItem, 0);
        });
        m->setItemTransform(CSurfaceWorld::Simulation, 5, Shift(10));
        m->setItemTransform(CSurfaceWorld::Simulation, 6, Shift(20));
        const auto BoundsX = [](CSurface& s) {
            double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
            double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
            s.ExtendBounds(dMin, dMax, QMatrix4x4());
            return qMakePair(dMin[0], dMax[0]);
        };
        CSurfaceDrawable a(1, 10, 5), b(1, 10, 5), c(1, 10, 6);
        for (CSurfaceDrawable* p : {&a, &b, &c}) {
            p->SetPlaneIndex(2, 1);
            p->SetDisplayType(2);
            p->UpdateGeometry();
        }
        QCOMPARE(BoundsX(a), qMakePair(10.0, 11.0));
        QCOMPARE(BoundsX(c), qMakePair(20.0, 21.0));
        QCOMPARE(BoundsX(b), qMakePair(10.0, 11.0));
        m->setItemTransform(CSurfaceWorld::Simulation, 5, Shift(30));
        QCOMPARE(BoundsX(b), qMakePair(30.0, 31.0));
        QCOMPARE(BoundsX(c), qMakePair(20.0, 21.0));
        QCOMPARE(BoundsX(a), qMakePair(30.0, 31.0));
        a.Invalidate();
        a.UpdateGeometry();
        QCOMPARE(a.GetBoundsMin(), DVector3D(30, 0, 0));
        QCOMPARE(a.GetModelMatrix(), Shift(30).m_qMatrixF);
    }

    // The bounds a fit takes from a surface's data before its build are
    // those the build then gives, bit for bit, under two views (a rotated
    // one and an instance moved from it), at a frame time the surface has
    // not built at; where they need the build (holes, values, points
    // outside the grid) none are given, and the surface is left unbuilt.
    void BoundsWithoutBuildAreThoseOfTheBuild_data()
    {
        QTest::addColumn<int>("nDisplayType");
        QTest::addColumn<bool>("bOnNodes");
        QTest::addColumn<bool>("bCellGrid");
        QTest::addColumn<bool>("bMoved");
        // The kind of the blanking variable (0: none).
        QTest::addColumn<int>("nBlanking");
        QTest::addColumn<qint64>("nPlane");
        QTest::addColumn<bool>("bGrid");
        QTest::addColumn<bool>("bFromData");
        QTest::newRow("shaded") << 2 << true << false << false << 0 << qint64(1) << true << true;
        QTest::newRow("outline of a bulging lattice") << 0 << true << false << false << 0 << qint64(1) << true << true;
        QTest::newRow("mesh, zone moved") << 1 << true << false << true << 0 << qint64(2) << true << true;
        QTest::newRow("nodes") << 5 << true << false << false << 0 << qint64(1) << true << true;
        QTest::newRow("cell points of the node grid") << 0 << false << false << true << 0 << qint64(1) << true << true;
        QTest::newRow("cell grid") << 2 << false << true << false << 0 << qint64(1) << true << true;
        QTest::newRow("blanking of the other kind") << 2 << true << false << false << 2 << qint64(1) << true << true;
        QTest::newRow("no grid") << 2 << true << false << false << 0 << qint64(1) << false << true;
        QTest::newRow("holes") << 0 << true << false << false << 1 << qint64(1) << true << false;
        QTest::newRow("contours") << 4 << true << false << false << 0 << qint64(1) << true << false;
        QTest::newRow("vectors") << 6 << true << false << false << 0 << qint64(1) << true << false;
        QTest::newRow("plane outside the grid") << 2 << true << false << false << 0 << qint64(4) << true << false;
    }

    void BoundsWithoutBuildAreThoseOfTheBuild()
    {
        QFETCH(int, nDisplayType);
        QFETCH(bool, bOnNodes);
        QFETCH(bool, bCellGrid);
        QFETCH(bool, bMoved);
        QFETCH(int, nBlanking);
        QFETCH(qint64, nPlane);
        QFETCH(bool, bGrid);
        QFETCH(bool, bFromData);
        CSurfaceWorld w;
        // The interior bulges past the border in z and x, at coordinates no
        // float holds exactly.
        const auto fnPoint = [](qint64 i, qint64 j, qint64 k) {
            const double dBulge = double((i - 1) * (4 - i) * (j - 1) * (5 - j));
            return DVector3D(0.1 * double(i) + 0.07 * dBulge, 0.3 * double(j), 0.2 * double(k) + 0.11 * dBulge);
        };
        w.AddZone(5, IVector3D(4, 5, 3), fnPoint);
        if (!bGrid)
            w.m_qGrids.clear();
        if (bCellGrid)
            w.m_qCellGrids[5] = CSurfaceWorld::MakeGrid(IVector3D(3, 4, 2), [&](qint64 i, qint64 j, qint64 k) {
                return fnPoint(i, j, k) + DVector3D(0.05, 0.05, 0.05);
            });
        if (bMoved) {
            w.m_transform.m_dMatrix.Translate(DVector3D(10.3, -2.1, 0.7));
            w.m_transform.Refresh();
        }
        w.m_dTime = 1.5;
        w.SetScalar(7, [](qint64 i, qint64 j, qint64) { return double(i + j); });
        w.SetVector(8, [](qint64 i, qint64, qint64) { return DVector3D(double(i), 0, 0); });
        // A hole at the corner farthest out.
        if (nBlanking)
            w.SetBlanking(40, nBlanking, [](qint64 i, qint64 j, qint64) { return (i == 4 && j == 5) ? 0.0 : 1.0; });
        const auto fnMake = [&] {
            auto p = std::make_unique<CTestSurface>(1, 10, 5, 2, IVector3D(1, 1, nPlane), IVector3D(1, 1, 1),
                                                    IVector3D(4, 5, 3));
            p->SetScalarVariableId(7);
            p->SetVectorVariableId(8);
            p->SetDisplayOnNodes(bOnNodes);
            p->SetDisplayType(nDisplayType);
            return p;
        };
        QMatrix4x4 qView;
        qView.rotate(30.0f, 1.0f, 2.0f, 0.5f);
        QMatrix4x4 qInstance = qView;
        qInstance.translate(3.3f, 0.0f, -1.7f);
        const QList<QMatrix4x4> qViews{qView, qInstance};
        const auto fnBuiltBounds = [&](CTestSurface& s, double* pMin, double* pMax) {
            std::fill(pMin, pMin + 3, DBL_MAX);
            std::fill(pMax, pMax + 3, -DBL_MAX);
            for (const QMatrix4x4& q : qViews)
                s.ExtendBounds(pMin, pMax, q);
        };

        const auto u = fnMake();
        double dMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        QCOMPARE(u->ExtendBoundsUnbuilt(dMin, dMax, qViews), bFromData);
        QVERIFY(u->NeedsUpdate() && u->NoneBuilt() && u->GetPositions().isEmpty());
        QCOMPARE(u->GetTimeCode(), -1.0);
        QVERIFY(!u->IsCellGridInUse());

        const auto b = fnMake();
        CGeometryWatch qWatch(10);
        b->UpdateGeometry();
        double dBuiltMin[3], dBuiltMax[3];
        fnBuiltBounds(*b, dBuiltMin, dBuiltMax);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(dMin[i], bFromData ? dBuiltMin[i] : DBL_MAX);
            QCOMPARE(dMax[i], bFromData ? dBuiltMax[i] : -DBL_MAX);
        }
        // The surface asked builds as the other did.
        u->UpdateGeometry();
        fnBuiltBounds(*u, dMin, dMax);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(dMin[i], dBuiltMin[i]);
            QCOMPARE(dMax[i], dBuiltMax[i]);
        }
        // So the builds told the view's watch of no change of the bounds (a
        // fit in rounds that took them would start again); a change does.
        std::vector<CGeometryWatch::SChange> qChanges;
        QVERIFY(qWatch.Take(qChanges));
        QCOMPARE(int(qChanges.size()), 0);
        u->SetVisible(false);
        QVERIFY(qWatch.Take(qChanges));
        QCOMPARE(int(qChanges.size()), 1);
        QCOMPARE(qChanges[0].m_pDrawable, static_cast<const IDrawable*>(u.get()));
        QCOMPARE(qChanges[0].m_nDrawableId, u->GetId());
        // A fit's round keeps its own thread quiet, not the others.
        {
            const CGeometryWatch::CQuietScope qQuiet;
            u->SetVisible(true);
            std::thread([&] { b->SetVisible(false); }).join();
        }
        QVERIFY(qWatch.Take(qChanges));
        QCOMPARE(int(qChanges.size()), 1);
        QCOMPARE(qChanges[0].m_nDrawableId, b->GetId());
    }

    // Rows of a lattice are read together: each point is the one its grid
    // gives there, and one outside the grid (a zone larger than its grid
    // block) stays at the origin. A value's extreme is placed at its point;
    // at a point outside the grid the extreme keeps the point of the last
    // one inside (cell centres lie anywhere). In a plain colour every point
    // has the colormap's upper bound, both extremes at the first point.
    void RowsReadAsTheirPoints_data()
    {
        QTest::addColumn<int>("nDisplayType");
        QTest::addColumn<bool>("bOnNodes");
        // Points of the grid block along j (the zone has 5).
        QTest::addColumn<int>("nGridJ");
        QTest::addColumn<bool>("bPlain");
        QTest::newRow("shaded nodes") << 2 << true << 5 << false;
        QTest::newRow("outline nodes") << 0 << true << 5 << false;
        QTest::newRow("shaded nodes, block short of the zone") << 2 << true << 3 << false;
        QTest::newRow("outline nodes, block short of the zone") << 0 << true << 3 << false;
        QTest::newRow("cell points") << 2 << false << 5 << false;
        QTest::newRow("cell points, block short of the zone") << 0 << false << 3 << false;
        QTest::newRow("plain, shaded nodes, block short of the zone") << 2 << true << 3 << true;
        QTest::newRow("plain, outline nodes") << 0 << true << 5 << true;
        QTest::newRow("plain, cell points") << 2 << false << 5 << true;
        QTest::newRow("plain, cell points, block short of the zone") << 0 << false << 3 << true;
    }

    void RowsReadAsTheirPoints()
    {
        QFETCH(int, nDisplayType);
        QFETCH(bool, bOnNodes);
        QFETCH(int, nGridJ);
        QFETCH(bool, bPlain);
        CSurfaceWorld w;
        const auto fnPoint = [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(0.1 * double(i) + 0.01 * double(j * j), 0.3 * double(j), 0.2 * double(k) - 0.03 * double(i * j));
        };
        w.AddZone(5, IVector3D(4, 5, 3), fnPoint);
        w.m_qGrids[5] = CSurfaceWorld::MakeGrid(IVector3D(4, nGridJ, 3), fnPoint);
        // The largest value lies at the last point, the smallest at the first.
        w.SetScalar(7, [](qint64 i, qint64 j, qint64) { return double(i + 2 * j); });
        CTestSurface s(1, 10, 5, 2, IVector3D(1, 1, 2), IVector3D(1, 1, 1), IVector3D(4, 5, 3));
        s.SetScalarVariableId(bPlain ? -1 : 7);
        s.SetDisplayOnNodes(bOnNodes);
        s.SetDisplayType(nDisplayType);
        s.SetColormapLimits(-2.0, 7.25);
        s.UpdateGeometry();
        const qint64 nr = s.GetRowPointCount();
        const qint64 nc = s.GetColumnPointCount();
        QCOMPARE(nr * nc, qint64(s.GetPositions().size()));
        IGrid* pGrid = w.m_qGrids[5].get();
        DVector3D dMin(DBL_MAX, DBL_MAX, DBL_MAX), dMax(-DBL_MAX, -DBL_MAX, -DBL_MAX);
        double dLow = DBL_MAX, dHigh = -DBL_MAX;
        DVector3D dLowPoint, dHighPoint;
        for (qint64 a = 1; a <= nr; ++a)
            for (qint64 b = 1; b <= nc; ++b) {
                const IVector3D n = s.SurfaceIJK(a, b);
                const bool bInside = n.j <= nGridJ;
                DVector3D p;
                if (!bOnNodes)
                    p = pGrid->CellCenter(n.i, n.j, n.k, 0.0);
                else if (bInside)
                    p = fnPoint(n.i, n.j, n.k);
                QCOMPARE(s.GetPositions()[int((a - 1) * nc + (b - 1))], p);
                if (nDisplayType == 0 && a > 1 && a < nr && b > 1 && b < nc)
                    continue;
                dMin = DVector3D(std::min(dMin.x, p.x), std::min(dMin.y, p.y), std::min(dMin.z, p.z));
                dMax = DVector3D(std::max(dMax.x, p.x), std::max(dMax.y, p.y), std::max(dMax.z, p.z));
                const double x = bPlain ? 7.25 : double(n.i + 2 * n.j);
                QCOMPARE(s.GetValues()[int((a - 1) * nc + (b - 1))], float(x));
                if (x < dLow) {
                    dLow = x;
                    if (bInside || !bOnNodes)
                        dLowPoint = p;
                }
                if (x > dHigh) {
                    dHigh = x;
                    if (bInside || !bOnNodes)
                        dHighPoint = p;
                }
            }
        QCOMPARE(s.GetBoundsMin(), dMin);
        QCOMPARE(s.GetBoundsMax(), dMax);
        double dValue = 0.0;
        QCOMPARE(s.GetMinValue(dValue), dLowPoint);
        QCOMPARE(dValue, dLow);
        QCOMPARE(s.GetMaxValue(dValue), dHighPoint);
        QCOMPARE(dValue, dHigh);
        // The fit's bounds from the data agree, or are left to the build
        // where a point lies outside the grid.
        CTestSurface u(1, 10, 5, 2, IVector3D(1, 1, 2), IVector3D(1, 1, 1), IVector3D(4, 5, 3));
        u.SetScalarVariableId(7);
        u.SetDisplayOnNodes(bOnNodes);
        u.SetDisplayType(nDisplayType);
        double dUnbuiltMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
        double dUnbuiltMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
        const bool bFromData = u.ExtendBoundsUnbuilt(dUnbuiltMin, dUnbuiltMax, {QMatrix4x4()});
        QCOMPARE(bFromData, nGridJ == 5 || !bOnNodes);
        if (bFromData) {
            double dBuiltMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
            double dBuiltMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
            s.ExtendBounds(dBuiltMin, dBuiltMax, QMatrix4x4());
            for (int i = 0; i < 3; ++i) {
                QCOMPARE(dUnbuiltMin[i], dBuiltMin[i]);
                QCOMPARE(dUnbuiltMax[i], dBuiltMax[i]);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestSurface)
#include "tst_surface.moc"
