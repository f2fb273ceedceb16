// The pick tree: where items are filed and how rectangle picks answer.
// The projection is the identity or a rotation, so screen x, y are world x, y.
#include "render/drawable/glitem.h"
#include "render/viewer/glitemtree.h"
#include "render/viewer/picktests.h"

#include <QtTest>

#include <cmath>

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
