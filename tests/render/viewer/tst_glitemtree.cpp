// The pick tree: where items are filed and how rectangle picks answer.
// The projection is the identity or a rotation, so screen x, y are world x, y.
#include "render/drawable/glitem.h"
#include "render/viewer/glitemtree.h"
#include "render/viewer/picktests.h"

#include <QtTest>

#include <cmath>
#include <functional>

namespace {

CGLPoint* Point(double x, double y, double z, bool bHole = false)
{
    return new CGLPoint(1, DVector3D(x, y, z), IVector3D(), 0.0, bHole);
}

CGLLine* Line(const DVector3D& a, const DVector3D& b, bool bHole = false)
{
    const DVector3D p[2] = {a, b};
    const IVector3D n[2];
    return new CGLLine(1, p, n, bHole);
}

CGLTriangle* Triangle(const DVector3D& a, const DVector3D& b, const DVector3D& c, bool bHole = false)
{
    const DVector3D p[3] = {a, b, c};
    const IVector3D n[3];
    return new CGLTriangle(1, p, n, bHole);
}

// The node that holds the item, found by walking the tree.
const CGLItemTree* HolderOf(const CGLItemTree* p, const CGLItem* pItem, QString& sPath)
{
    if (!p)
        return nullptr;
    if (p->GetItems().contains(const_cast<CGLItem*>(pItem)))
        return p;
    const char* names[3] = {"b", "a", "s"};
    for (int c : {CGLItemTree::ChildBelow, CGLItemTree::ChildSpanning, CGLItemTree::ChildAbove}) {
        const int nLength = sPath.size();
        sPath += names[c];
        if (const CGLItemTree* h = HolderOf(p->GetChild(c), pItem, sPath))
            return h;
        sPath.truncate(nLength);
    }
    return nullptr;
}

// Root box x 0..4, y and z 0..1: the root splits x at 2, its spanning
// child y at 0.5, and that one's spanning child z at 0.5.
void Bound(CGLItemTree& t)
{
    t.SetBounds(DVector3D(0, 0, 0), DVector3D(4, 1, 1));
}

// A turn about x, so that picks meet the heights of a wavy surface too.
DMatrix4x4 TurnedAboutX(double dAngle)
{
    DMatrix4x4 m;
    const double c = std::cos(dAngle), s = std::sin(dAngle);
    m.m[1][1] = c;
    m.m[1][2] = -s;
    m.m[2][1] = s;
    m.m[2][2] = c;
    return m;
}

// The same primitive: kind, hole flag, drawable, corners, payloads, value.
bool Same(const CGLItem* a, const CGLItem* b)
{
    if (!a || !b)
        return a == b;
    if (a->m_nKind != b->m_nKind || a->m_bHidden != b->m_bHidden || a->m_nDrawableId != b->m_nDrawableId)
        return false;
    auto Corner = [](const DVector3D& p, const IVector3D& k) {
        return QVector<double>{p.x, p.y, p.z, double(k.i), double(k.j), double(k.k)};
    };
    if (auto* p = dynamic_cast<const CGLPoint*>(a)) {
        auto* q = dynamic_cast<const CGLPoint*>(b);
        return q && p->m_dValue == q->m_dValue
               && Corner(p->m_dPosition, p->m_nIndex) == Corner(q->m_dPosition, q->m_nIndex);
    }
    if (auto* p = dynamic_cast<const CGLLine*>(a)) {
        auto* q = dynamic_cast<const CGLLine*>(b);
        for (int c = 0; c < 2; ++c)
            if (!q || Corner(p->m_dPositions[c], p->m_nIndices[c]) != Corner(q->m_dPositions[c], q->m_nIndices[c]))
                return false;
        return true;
    }
    auto* p = dynamic_cast<const CGLTriangle*>(a);
    auto* q = dynamic_cast<const CGLTriangle*>(b);
    for (int c = 0; c < 3; ++c)
        if (!p || !q || Corner(p->m_dPositions[c], p->m_nIndices[c]) != Corner(q->m_dPositions[c], q->m_nIndices[c]))
            return false;
    return true;
}

// The same nodes hold the same items, in the same order.
void Walk(const CGLItemTree* a, const CGLItemTree* b)
{
    QCOMPARE(bool(a), bool(b));
    if (!a)
        return;
    QCOMPARE(a->GetItems().size(), b->GetItems().size());
    for (int i = 0; i < a->GetItems().size(); ++i)
        QVERIFY(Same(a->GetItems()[i], b->GetItems()[i]));
    QCOMPARE(a->IsAllHoles(), b->IsAllHoles());
    QCOMPARE(a->GetKindMask(), b->GetKindMask());
    for (int c = 0; c < 3; ++c)
        Walk(a->GetChild(c), b->GetChild(c));
}

} // namespace

class TestGLItemTree : public QObject
{
    Q_OBJECT

private slots:
    void Filing_data()
    {
        QTest::addColumn<int>("nCase");
        QTest::addColumn<QString>("sPath");
        QTest::addColumn<qint64>("nDepth");
        // A point on every split plane runs down the whole spanning chain.
        QTest::newRow("point on all planes") << 0 << "sss" << qint64(0);
        // Touching the plane with one vertex is spanning; the rest of the
        // triangle then lies above y = 0.5 and goes on below in z.
        QTest::newRow("triangle touching the plane") << 1 << "sa" << qint64(1);
        // A segment along x that crosses x = 2 spans, then is filed by y and z.
        QTest::newRow("segment crossing the plane") << 2 << "sbb" << qint64(2);
        // A segment straddling all three planes rests in the third spanning node.
        QTest::newRow("segment straddling every plane") << 3 << "sss" << qint64(0);
    }

    void Filing()
    {
        QFETCH(int, nCase);
        QFETCH(QString, sPath);
        QFETCH(qint64, nDepth);
        CGLItemTree t;
        Bound(t);
        CGLItem* p = nullptr;
        switch (nCase) {
        case 0: p = Point(2, 0.5, 0.5); break;
        case 1: p = Triangle(DVector3D(2, 0.6, 0.2), DVector3D(3, 0.7, 0.2), DVector3D(3.5, 0.9, 0.3)); break;
        case 2: p = Line(DVector3D(1, 0.1, 0.1), DVector3D(3, 0.1, 0.1)); break;
        default: p = Line(DVector3D(1, 0.1, 0.1), DVector3D(3, 0.9, 0.9)); break;
        }
        t.Insert(p);
        QString sActual;
        const CGLItemTree* h = HolderOf(&t, p, sActual);
        QVERIFY(h);
        // Items rest only where no further split happens: at the end of the
        // spanning chain or at depth 10.
        QVERIFY(sActual.startsWith(sPath));
        QVERIFY(h->GetDepth() >= nDepth);
        QCOMPARE(t.GetItems().size(), 0);
        QCOMPARE(t.GetKindMask(), qint64(p->m_nKind));
        QVERIFY(!t.IsAllHoles());
    }

    void SpanningChildSplitsOnTheOtherAxes()
    {
        CGLItemTree t;
        Bound(t);
        t.Insert(Line(DVector3D(1, 0.1, 0.1), DVector3D(3, 0.1, 0.1)));
        const CGLItemTree* s = t.GetChild(CGLItemTree::ChildSpanning);
        QVERIFY(s);
        QCOMPARE(s->GetDepth(), qint64(0));
        QCOMPARE(s->GetSplitAxis(), 1);
        QCOMPARE(s->GetSplitValue(), 0.5);
        const CGLItemTree* s2 = s->GetChild(CGLItemTree::ChildBelow);
        QVERIFY(s2);
        QCOMPARE(s2->GetDepth(), qint64(1));
        QCOMPARE(s2->GetSplitAxis(), 2); // x is used up on this branch
    }

    void DepthLimitKeepsEverythingInOneList()
    {
        CGLItemTree t;
        Bound(t);
        for (int i = 0; i < 50; ++i)
            t.Insert(Point(3.1, 0.3, 0.3));
        QString sPath;
        const CGLItemTree* h = HolderOf(&t, t.FirstMatching(-1, true), sPath);
        QVERIFY(h);
        QCOMPARE(h->GetDepth(), qint64(10));
        QCOMPARE(h->GetItems().size(), 50);
        QCOMPARE(sPath.count('s'), 0);
        QCOMPARE(sPath.size(), 10);
    }

    void ZeroBoxGoesDownTheSpanningChain()
    {
        CGLItemTree t;
        t.SetBounds(DVector3D(1, 1, 1), DVector3D(1, 1, 1));
        QCOMPARE(t.GetSplitAxis(), 0);
        for (int i = 0; i < 3; ++i)
            t.Insert(Point(1, 1, 1));
        const CGLItemTree* p = &t;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(!p->GetChild(CGLItemTree::ChildBelow) && !p->GetChild(CGLItemTree::ChildAbove));
            p = p->GetChild(CGLItemTree::ChildSpanning);
            QVERIFY(p);
        }
        QCOMPARE(p->GetItems().size(), 3);
    }

    void PickFirstFollowsTheFixedOrder()
    {
        CGLItemTree t;
        Bound(t);
        CGLItem* pAbove = Point(3, 0.2, 0.2);
        CGLItem* pBelow = Point(1, 0.2, 0.2);
        t.Insert(pAbove);
        t.Insert(pBelow);
        const DMatrix4x4 m;
        const double lo[2] = {0.5, 0.1}, hi[2] = {3.5, 0.3};
        // Not the first inserted, not the nearest: the below child comes first.
        QCOMPARE(t.PickFirst(m, lo, hi, -1, false), pBelow);
        const double lo2[2] = {2.5, 0.1};
        QCOMPARE(t.PickFirst(m, lo2, hi, -1, false), pAbove);
        const double lo3[2] = {3.6, 0.1}, hi3[2] = {3.9, 0.3};
        QCOMPARE(t.PickFirst(m, lo3, hi3, -1, false), static_cast<CGLItem*>(nullptr));
        QVERIFY(!t.HitsAny(m, lo3, hi3, -1, false));
    }

    void KindMask()
    {
        CGLItemTree t;
        Bound(t);
        CGLItem* pTriangle = Triangle(DVector3D(0.5, 0.1, 0.5), DVector3D(3.5, 0.1, 0.5), DVector3D(2, 0.9, 0.5));
        CGLItem* pLine = Line(DVector3D(0.5, 0.4, 0.1), DVector3D(3.5, 0.4, 0.1));
        CGLItem* pPoint = Point(3, 0.45, 0.2);
        t.Insert(pTriangle);
        t.Insert(pLine);
        t.Insert(pPoint);
        const DMatrix4x4 m;
        const double lo[2] = {2.9, 0.35}, hi[2] = {3.1, 0.5};
        QCOMPARE(t.PickFirst(m, lo, hi, 1, false), pPoint);
        QCOMPARE(t.PickFirst(m, lo, hi, 2, false), pLine);
        QCOMPARE(t.PickFirst(m, lo, hi, 4, false), pTriangle);
        QCOMPARE(t.PickFirst(m, lo, hi, 1 | 2, false), pLine); // spanning before above
        QCOMPARE(t.PickFirst(m, lo, hi, 8, false), static_cast<CGLItem*>(nullptr));
    }

    void Holes()
    {
        CGLItemTree t;
        Bound(t);
        CGLItem* pHole = Point(1, 0.5, 0.5, true);
        t.Insert(pHole);
        t.Insert(Point(3, 0.5, 0.5, true));
        QVERIFY(t.IsAllHoles());
        const DMatrix4x4 m;
        const double lo[2] = {-10, -10}, hi[2] = {10, 10};
        QCOMPARE(t.PickFirst(m, lo, hi, -1, false), static_cast<CGLItem*>(nullptr));
        QVERIFY(!t.HitsAny(m, lo, hi, -1, false));
        QCOMPARE(t.PickFirst(m, lo, hi, -1, true), pHole);

        // A region wholly inside the rectangle whose points are holes but
        // that also holds a non-hole segment: it "hits" for points, yet no
        // point can be picked from it.
        CGLItemTree u;
        Bound(u);
        u.Insert(Point(1, 0.5, 0.5, true));
        u.Insert(Line(DVector3D(0.5, 0.2, 0.2), DVector3D(1.5, 0.2, 0.2)));
        QVERIFY(u.HitsAny(m, lo, hi, 1, false));
        QCOMPARE(u.PickFirst(m, lo, hi, 1, false), static_cast<CGLItem*>(nullptr));
    }

    void ClearEmptiesTheTree()
    {
        CGLItemTree t;
        Bound(t);
        t.Insert(Point(1, 0.5, 0.5));
        t.Clear();
        const DMatrix4x4 m;
        const double lo[2] = {-10, -10}, hi[2] = {10, 10};
        QCOMPARE(t.PickFirst(m, lo, hi, -1, true), static_cast<CGLItem*>(nullptr));
        QVERIFY(!t.HitsAny(m, lo, hi, -1, true));
        QCOMPARE(t.GetCount(), qint64(0));
        QCOMPARE(t.GetKindMask(), qint64(0));
        QVERIFY(t.IsAllHoles());
        QCOMPARE(t.GetSplitValue(), 2.0);
        t.Insert(Point(1, 0.5, 0.5));
        QVERIFY(t.HitsAny(m, lo, hi, -1, false));
    }

    // A wavy lattice with holes filed twice, once as inserted items and once
    // as compact primitives naming shared vertices: every rectangle pick,
    // kind mask and hole choice finds the same primitive, with the same
    // drawable id, corners, payloads, value and hole flag, and the trees
    // hold the same items in the same nodes. Cleared, the compact tree
    // starts again from vertex 0.
    void CompactPrimitivesPickLikeItems()
    {
        const int n = 12;
        QVector<DVector3D> qPos;
        QVector<IVector3D> qPay;
        QVector<char> qHole;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                qPos << DVector3D(i / double(n), j / double(n), 0.2 * std::sin(5.0 * i / n) * std::cos(4.0 * j / n));
                qPay << IVector3D(i + 1, j + 1, 0);
                qHole << char((i * 7 + j * 3) % 11 == 0);
            }
        auto V = [n](int i, int j) { return quint32(j * n + i); };
        CGLItemTree tItems, tCompact;
        for (CGLItemTree* t : {&tItems, &tCompact})
            t->SetBounds(DVector3D(0, 0, -0.2), DVector3D(1, 1, 0.2));
        tCompact.SetDrawableId(7);
        QCOMPARE(tCompact.AddVertices(qPos.mid(0, 5), qPay.mid(0, 5), qHole.mid(0, 5)), 0u);
        QCOMPARE(tCompact.AddVertices(qPos.mid(5), qPay.mid(5), qHole.mid(5)), 5u);
        auto AddPoint = [&](quint32 v, double dValue) {
            tItems.Insert(new CGLPoint(7, qPos[int(v)], qPay[int(v)], dValue, qHole[int(v)] != 0));
            tCompact.InsertPoint(v, dValue);
        };
        auto AddLine = [&](quint32 a, quint32 b) {
            const DVector3D p[2] = {qPos[int(a)], qPos[int(b)]};
            const IVector3D k[2] = {qPay[int(a)], qPay[int(b)]};
            tItems.Insert(new CGLLine(7, p, k, qHole[int(a)] || qHole[int(b)]));
            tCompact.InsertLine(a, b);
        };
        auto AddTriangle = [&](quint32 a, quint32 b, quint32 c) {
            const DVector3D p[3] = {qPos[int(a)], qPos[int(b)], qPos[int(c)]};
            const IVector3D k[3] = {qPay[int(a)], qPay[int(b)], qPay[int(c)]};
            tItems.Insert(new CGLTriangle(7, p, k, qHole[int(a)] || qHole[int(b)] || qHole[int(c)]));
            tCompact.InsertTriangle(a, b, c);
        };
        // Default values first, then points with values of their own.
        for (int v = 0; v < qPos.size(); ++v)
            AddPoint(quint32(v), v % 3 == 0 ? 999999.0 : 0.5 * v);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i + 1 < n; ++i)
                AddLine(V(i, j), V(i + 1, j));
        for (int j = 0; j + 1 < n; ++j)
            for (int i = 0; i + 1 < n; ++i) {
                AddTriangle(V(i, j), V(i + 1, j), V(i + 1, j + 1));
                AddTriangle(V(i, j), V(i + 1, j + 1), V(i, j + 1));
            }
        QCOMPARE(tCompact.GetCount(), tItems.GetCount());

        Walk(&tItems, &tCompact);

        // Rotated about x, so that the picks meet the wavy heights too.
        const double c = std::cos(0.6);
        const DMatrix4x4 m = TurnedAboutX(0.6);
        int nHits = 0;
        for (double dSide : {0.004, 0.03, 0.2})
            for (int y = -2; y < 24; ++y)
                for (int x = -2; x < 24; ++x) {
                    const double lo[2] = {x / 20.0 + 0.013, y / 20.0 * c - 0.1 + 0.007};
                    const double hi[2] = {lo[0] + dSide, lo[1] + dSide};
                    for (qint64 nMask : {qint64(-1), qint64(1), qint64(2), qint64(4), qint64(6)})
                        for (bool bHoles : {false, true}) {
                            const CGLItem* a = tItems.PickFirst(m, lo, hi, nMask, bHoles);
                            const CGLItem* b = tCompact.PickFirst(m, lo, hi, nMask, bHoles);
                            QVERIFY2(Same(a, b), qPrintable(QString("%1 %2 %3 %4").arg(x).arg(y).arg(dSide).arg(nMask)));
                            QCOMPARE(tCompact.HitsAny(m, lo, hi, nMask, bHoles), tItems.HitsAny(m, lo, hi, nMask, bHoles));
                            // The same object for the same primitive.
                            QCOMPARE(tCompact.PickFirst(m, lo, hi, nMask, bHoles), b);
                            nHits += a != nullptr;
                        }
                }
        QVERIFY(nHits > 1000);
        QVERIFY(Same(tItems.FirstMatching(4, false), tCompact.FirstMatching(4, false)));

        tCompact.Clear();
        QCOMPARE(tCompact.GetCount(), qint64(0));
        QCOMPARE(tCompact.AddVertex(DVector3D(0.5, 0.5, 0), IVector3D(1, 2, 3), false), 0u);
        tCompact.InsertPoint(0, 4.0);
        const double lo[2] = {-10, -10}, hi[2] = {10, 10};
        auto* pPoint = dynamic_cast<const CGLPoint*>(tCompact.PickFirst(m, lo, hi, 1, false));
        QVERIFY(pPoint);
        QCOMPARE(pPoint->m_dValue, 4.0);
        QCOMPARE(pPoint->m_nIndex.j, qint64(2));
        // A payload beyond 32 bits keeps every payload whole.
        QCOMPARE(tCompact.AddVertex(DVector3D(0.5, 0.5, 0), IVector3D(qint64(1) << 40, -5, 6), true), 1u);
        tCompact.InsertPoint(1);
        tCompact.Squeeze();
        QCOMPARE(dynamic_cast<const CGLPoint*>(tCompact.PickFirst(m, lo, hi, 1, false)), pPoint);
        auto* pWide = dynamic_cast<const CGLPoint*>(tCompact.PickFirst(m, lo, hi, 1, true));
        QCOMPARE(pWide, pPoint);
        QVector<CGLItem*> qAll;
        std::function<void(const CGLItemTree*)> Gather = [&](const CGLItemTree* t) {
            if (!t)
                return;
            qAll += t->GetItems();
            for (int c = 0; c < 3; ++c)
                Gather(t->GetChild(c));
        };
        Gather(&tCompact);
        QCOMPARE(qAll.size(), 2);
        QVERIFY(qAll.contains(const_cast<CGLPoint*>(pPoint)));
        for (CGLItem* p : qAll)
            if (p != pPoint) {
                auto* q = dynamic_cast<CGLPoint*>(p);
                QVERIFY(q && q->m_bHidden);
                QCOMPARE(q->m_nIndex.i, qint64(1) << 40);
                QCOMPARE(q->m_nIndex.j, qint64(-5));
                QCOMPARE(q->m_dValue, 999999.0);
            }
    }

    // A lattice large enough to be filed partly on the pool's threads, kept
    // as its rule (vertices, a run of points, the lattice's triangles), some
    // vertices hidden: the same nodes hold the same primitives as items
    // inserted one by one, and picks find the same ones.
    void LatticeRuleFilesLikeItems()
    {
        const qint64 nr = 230, nc = 260;
        QVector<DVector3D> qPos;
        QVector<char> qHole;
        for (qint64 a = 0; a < nr; ++a)
            for (qint64 b = 0; b < nc; ++b) {
                const double x = double(b) / double(nc), y = double(a) / double(nr);
                qPos << DVector3D(x, y, 0.2 * std::sin(5.0 * x) * std::cos(4.0 * y));
                qHole << char((a * 7 + b * 3) % 1013 == 0);
            }
        CGLItemTree tItems, tLattice;
        for (CGLItemTree* t : {&tItems, &tLattice})
            t->SetBounds(DVector3D(0, 0, -0.2), DVector3D(1, 1, 0.2));
        tLattice.SetDrawableId(7);
        QCOMPARE(tLattice.AddLatticeVertices(qPos, nc, qHole), 0u);
        tLattice.InsertPoints(0, quint32(qPos.size()));
        tLattice.InsertLatticeTriangles(0, nr, nc);
        auto Payload = [nc](quint32 v) { return IVector3D(v / nc + 1, v % nc + 1, 0); };
        for (int v = 0; v < qPos.size(); ++v)
            tItems.Insert(new CGLPoint(7, qPos[v], Payload(quint32(v)), 999999.0, qHole[v] != 0));
        auto AddTriangle = [&](quint32 a, quint32 b, quint32 c) {
            const DVector3D p[3] = {qPos[int(a)], qPos[int(b)], qPos[int(c)]};
            const IVector3D k[3] = {Payload(a), Payload(b), Payload(c)};
            tItems.Insert(new CGLTriangle(7, p, k, qHole[int(a)] || qHole[int(b)] || qHole[int(c)]));
        };
        for (qint64 a = 0; a + 1 < nr; ++a)
            for (qint64 b = 0; b + 1 < nc; ++b) {
                const quint32 p = quint32(a * nc + b), s = p + quint32(nc);
                AddTriangle(p + 1, s + 1, p);
                AddTriangle(s, s + 1, p);
            }
        QCOMPARE(tLattice.GetCount(), tItems.GetCount());
        tLattice.Build();
        Walk(&tItems, &tLattice);
        const double c = std::cos(0.6);
        const DMatrix4x4 m = TurnedAboutX(0.6);
        int nHits = 0;
        for (double dSide : {0.002, 0.05})
            for (int y = -1; y < 22; ++y)
                for (int x = -1; x < 22; ++x) {
                    const double lo[2] = {x / 20.0 + 0.011, y / 20.0 * c - 0.1 + 0.003};
                    const double hi[2] = {lo[0] + dSide, lo[1] + dSide};
                    for (qint64 nMask : {qint64(1), qint64(4)}) {
                        const CGLItem* a = tItems.PickFirst(m, lo, hi, nMask, false);
                        QVERIFY(Same(a, tLattice.PickFirst(m, lo, hi, nMask, false)));
                        nHits += a != nullptr;
                    }
                }
        QVERIFY(nHits > 300);
    }

    void BoxInRectangle_data()
    {
        QTest::addColumn<bool>("bRotated");
        QTest::addColumn<QVector<double>>("qRect");
        QTest::addColumn<int>("nAnswer");
        QTest::newRow("miss") << false << QVector<double>{2, 2, 3, 3} << 0;
        QTest::newRow("inside") << false << QVector<double>{-1, -1, 2, 2} << 2;
        QTest::newRow("crosses") << false << QVector<double>{0.5, 0.5, 2, 2} << 1;
        QTest::newRow("within the box") << false << QVector<double>{0.4, 0.4, 0.6, 0.6} << 1;
        // The unit box turned 45 degrees is a diamond: its bounding square
        // reaches this corner rectangle, no face does.
        QTest::newRow("corner of a diamond") << true << QVector<double>{-0.7, 0.05, -0.6, 0.1} << 0;
        QTest::newRow("edge of a diamond") << true << QVector<double>{-0.1, 0.6, 0.1, 0.8} << 1;
    }

    void BoxInRectangle()
    {
        QFETCH(bool, bRotated);
        QFETCH(QVector<double>, qRect);
        QFETCH(int, nAnswer);
        DMatrix4x4 m;
        if (bRotated) {
            const double c = std::sqrt(0.5);
            m.m[0][0] = c;
            m.m[0][1] = -c;
            m.m[1][0] = c;
            m.m[1][1] = c;
        }
        QCOMPARE(PickTestBoxInRectangle(m, DVector3D(qRect[0], qRect[1], 0), DVector3D(qRect[2], qRect[3], 0),
                                        DVector3D(0, 0, 0), DVector3D(1, 1, 1)),
                 nAnswer);
    }
};

QTEST_APPLESS_MAIN(TestGLItemTree)
#include "tst_glitemtree.moc"
