// Pick primitives built from GL-style vertex streams, and the pick tree.
#include "render/drawable/glitem.h"
#include "render/viewer/glitemtree.h"
#include "support/testdrawable.h"

#include <QtTest>

namespace {

// Every primitive of a tree, depth first, as text: kind and x of each vertex.
void Collect(const CGLItemTree* p, QStringList& q)
{
    // GetChild returns null where a tree has no such part, so this test ends the recursion and
    // lets the caller pass children in unchecked.
    if (!p)
        return;
    for (const CGLItem* i : p->GetItems()) {
        // Gives "2h:1-2" for a hidden line from x = 1 to x = 2 and "1:1" for a visible point at x
        // = 1. The cast that succeeds below decides how many x values follow the colon.
        QString s = QString::number(i->m_nKind) + (i->m_bHidden ? "h:" : ":");
        if (auto* pt = dynamic_cast<const CGLPoint*>(i))
            s += QString::number(pt->m_dPosition.x);
        else if (auto* l = dynamic_cast<const CGLLine*>(i))
            s += QString("%1-%2").arg(l->m_dPositions[0].x).arg(l->m_dPositions[1].x);
        else if (auto* t = dynamic_cast<const CGLTriangle*>(i))
            s += QString("%1-%2-%3").arg(t->m_dPositions[0].x).arg(t->m_dPositions[1].x).arg(t->m_dPositions[2].x);
        q << s;
    }
    // The expected lists in Streams_data are compared element by element, so this order (own items
    // first, then below, spanning, above) is part of what they state. Changing it would reorder
    // the texts of a tree that has split.
    Collect(p->GetChild(CGLItemTree::ChildBelow), q);
    Collect(p->GetChild(CGLItemTree::ChildSpanning), q);
    Collect(p->GetChild(CGLItemTree::ChildAbove), q);
}

// Every item of a tree in its search order: own items, below, spanning, above.
QVector<CGLItem*> AllItems(const CGLItemTree* p)
{
    QVector<CGLItem*> q;
    if (!p)
        return q;
    q = p->GetItems();
    for (int c : {CGLItemTree::ChildBelow, CGLItemTree::ChildSpanning, CGLItemTree::ChildAbove})
        q += AllItems(p->GetChild(c));
    return q;
}

// Feeds one vertex per entry of qModes into a fresh drawable and returns its pick tree as text.
// The entry is the GL primitive mode of that vertex, so a list with mixed numbers stands for a
// mode change in mid-stream. Vertex 1 is passed as hidden, and a primitive that uses it is
// expected to come out hidden as a whole.
QStringList Stream(const QVector<int>& qModes, bool bReset = false)
{
    CTestDrawable d(1, 10, 5);
    const STransform t;
    for (int i = 0; i < qModes.size(); ++i) {
        // Comes before the fifth vertex is added: with six strip vertices, the segment from x = 4
        // to x = 5 must then be missing and the strip starts again at 5.
        if (bReset && i == 4)
            d.ResetPickAccumulator();
        d.AddPickVertex(DVector3D(i + 1, 0, 0), IVector3D(i, 0, 0), qModes[i], t, i == 1);
    }
    QStringList q;
    Collect(d.GetPickTree(), q);
    return q;
}

} // namespace

class TestPickPrimitives : public QObject
{
    Q_OBJECT

private slots:
    void Streams_data()
    {
        QTest::addColumn<QVector<int>>("qModes");
        QTest::addColumn<bool>("bReset");
        QTest::addColumn<QStringList>("qExpected");
        // Vertex i sits at x = i + 1; vertex 1 is hidden.
        QTest::newRow("points") << QVector<int>{0, 0} << false << QStringList{"1:1", "1h:2"};
        // Mode 1 takes the vertices in separate pairs, so nothing joins x = 2 to x = 3. Only the
        // first pair holds the hidden vertex.
        QTest::newRow("four lines vertices") << QVector<int>(4, 1) << false << QStringList{"2h:1-2", "2:3-4"};
        // The third vertex waits for a partner that never comes and leaves no primitive behind.
        QTest::newRow("three lines vertices") << QVector<int>(3, 1) << false << QStringList{"2h:1-2"};
        // In mode 3 each vertex after the first makes a line with the one before it. The hidden
        // vertex at x = 2 belongs to two of these lines, so both carry the "h".
        QTest::newRow("line strip") << QVector<int>(4, 3) << false << QStringList{"2h:1-2", "2h:2-3", "2:3-4"};
        QTest::newRow("line strip, reset") << QVector<int>(6, 3) << true
                                           << QStringList{"2h:1-2", "2h:2-3", "2:3-4", "2:5-6"};
        // The single mode 1 vertex at x = 5 ends the strip and is too few for a line of its own.
        // The strip after it starts empty, so neither 4-5 nor 5-6 appears and the next line is
        // 6-7.
        QTest::newRow("line strip, mode change") << QVector<int>{3, 3, 3, 3, 1, 3, 3} << false
                                                 << QStringList{"2h:1-2", "2h:2-3", "2:3-4", "2:6-7"};
        // From the third vertex on, each one makes a triangle with the two before it, the newest
        // listed first: vertex x = 4 gives 4-2-3. The last triangle, 5-3-4, no longer touches the
        // hidden vertex and is visible.
        QTest::newRow("triangle strip") << QVector<int>(5, 5) << false
                                        << QStringList{"4h:3-1-2", "4h:4-2-3", "4:5-3-4"};
        // Seven vertices make two whole triangles; the seventh is left over and adds nothing.
        QTest::newRow("triangles") << QVector<int>(7, 4) << false << QStringList{"4h:1-2-3", "4:4-5-6"};
        // Modes 2 and 6, the loop and the fan, are accepted but make no pick primitives at all.
        QTest::newRow("line loop") << QVector<int>(4, 2) << false << QStringList{};
        QTest::newRow("triangle fan") << QVector<int>(4, 6) << false << QStringList{};
    }

    void Streams()
    {
        QFETCH(QVector<int>, qModes);
        QFETCH(bool, bReset);
        QFETCH(QStringList, qExpected);
        QCOMPARE(Stream(qModes, bReset), qExpected);
    }

    void TransformAndValues()
    {
        CTestDrawable d(1, 10, 5);
        STransform t;
        // The matrix moves z by 10, so the vertex (1, 2, 3) must be stored as (1, 2, 13): pick
        // primitives hold transformed positions.
        t.m_dMatrix.Translate(DVector3D(0, 0, 10));
        t.Refresh();
        d.AddPickVertex(DVector3D(1, 2, 3), IVector3D(4, 5, 6), 0, t, false);
        d.AddPickPoint(DVector3D(1, 2, 3), IVector3D(7, 8, 9), t, true, 2.5);
        const QVector<CGLItem*> q = AllItems(d.GetPickTree());
        QCOMPARE(q.size(), 2);
        // The two points are told apart by their place in the search order alone, so the one added
        // first is expected first.
        auto* a = dynamic_cast<CGLPoint*>(q[0]);
        auto* b = dynamic_cast<CGLPoint*>(q[1]);
        QVERIFY(a && b);
        QCOMPARE(a->m_dPosition, DVector3D(1, 2, 13));
        // A vertex from the stream brings no value of its own and gets 999999; AddPickPoint stores
        // the value it is given, here 2.5.
        QCOMPARE(a->m_dValue, 999999.0);
        QCOMPARE(a->m_nIndex, IVector3D(4, 5, 6));
        QCOMPARE(a->m_nDrawableId, d.GetId());
        QCOMPARE(b->m_dValue, 2.5);
        QVERIFY(b->m_bHidden);
    }

    void SplitSides()
    {
        // GetSplitSide(axis, value) answers 1 when the whole primitive lies above the value, -1
        // when it lies below, and 0 when it crosses or merely touches it. The arrays named "On"
        // have a vertex exactly on the plane they are tested with, which has to count as 0.
        const DVector3D p2[2] = {DVector3D(1, 0, 0), DVector3D(3, 0, 0)};
        const DVector3D pOn[2] = {DVector3D(2, 0, 0), DVector3D(3, 0, 0)};
        const DVector3D p3[3] = {DVector3D(-1, 0, 0), DVector3D(-3, 5, 0), DVector3D(-2, 0, 0)};
        const DVector3D p3On[3] = {DVector3D(1, 0, 0), DVector3D(2, 0, 0), DVector3D(3, 0, 0)};
        const IVector3D n[3];
        QCOMPARE(CGLLine(1, p2, n, false).GetSplitSide(0, 0.0), 1.0);
        QCOMPARE(CGLLine(1, p2, n, false).GetSplitSide(0, 2.0), 0.0);
        QCOMPARE(CGLLine(1, pOn, n, false).GetSplitSide(0, 2.0), 0.0);
        // All three x values (-1, -3, -2) are below 0, hence -1. On the y axis the same triangle
        // reaches from 0 to 5 and so straddles 1.
        QCOMPARE(CGLTriangle(1, p3, n, false).GetSplitSide(0, 0.0), -1.0);
        QCOMPARE(CGLTriangle(1, p3, n, false).GetSplitSide(1, 1.0), 0.0);
        QCOMPARE(CGLTriangle(1, p3On, n, false).GetSplitSide(0, 3.0), 0.0);
        QCOMPARE(CGLPoint(1, DVector3D(0, 2, 0), IVector3D(), 0, false).GetSplitSide(1, 2.0), 0.0);
        QCOMPARE(CGLPoint(1, DVector3D(0, 2, 0), IVector3D(), 0, false).GetSplitSide(1, 3.0), -1.0);
    }

    void TreeSplitAxis_data()
    {
        QTest::addColumn<QVector<double>>("qMax");
        QTest::addColumn<QVector<bool>>("qEnabled");
        QTest::addColumn<int>("nAxis");
        QTest::newRow("x longest") << QVector<double>{4, 2, 2} << QVector<bool>{true, true, true} << 0;
        QTest::newRow("y longest") << QVector<double>{2, 4, 2} << QVector<bool>{true, true, true} << 1;
        QTest::newRow("z longest") << QVector<double>{2, 3, 4} << QVector<bool>{true, true, true} << 2;
        // With equal lengths the lower axis wins, so a later axis has to be strictly longer to
        // replace it.
        QTest::newRow("tie keeps x") << QVector<double>{4, 4, 4} << QVector<bool>{true, true, true} << 0;
        // A disabled axis is passed over however long it is: x measures 9, but the choice is
        // between y = 1 and z = 2.
        QTest::newRow("x disabled") << QVector<double>{9, 1, 2} << QVector<bool>{false, true, true} << 2;
        QTest::newRow("x disabled, y over z") << QVector<double>{9, 3, 2} << QVector<bool>{false, true, true} << 1;
        QTest::newRow("only x") << QVector<double>{1, 9, 9} << QVector<bool>{true, false, false} << 0;
    }

    void TreeSplitAxis()
    {
        QFETCH(QVector<double>, qMax);
        QFETCH(QVector<bool>, qEnabled);
        QFETCH(int, nAxis);
        CGLItemTree t;
        for (int i = 0; i < 3; ++i)
            t.SetSplitEnabled(i, qEnabled[i]);
        const double dMin[3] = {0, 0, 0};
        t.SetBounds(dMin, qMax.constData());
        QCOMPARE(t.GetSplitAxis(), nAxis);
        // The bounds start at 0, so the middle of the chosen axis is half its maximum: for {9, 3,
        // 2} with x disabled, axis 1 splits at 1.5.
        QCOMPARE(t.GetSplitValue(), qMax[nAxis] / 2);
    }

    void ScreenTests()
    {
        DMatrix4x4 m; // identity: world x, y are screen x, y
        const double pick[2] = {1.0, 1.0};
        // The point is 0.5 away on each axis, about 0.71 in a straight line, yet a tolerance of
        // 0.5 hits. The tolerance thus applies to each axis by itself, with the limit included.
        QVERIFY(CGLPoint(1, DVector3D(1.5, 1.5, 0), IVector3D(), 0, false).HitTest(m, pick, 0.5));
        QVERIFY(!CGLPoint(1, DVector3D(1.5, 1.5, 0), IVector3D(), 0, false).HitTest(m, pick, 0.49));
        const double r0[2] = {0, 0}, r1[2] = {2, 2};
        // The point (2, 0) sits on a corner of the rectangle, so the borders count as inside.
        QVERIFY(CGLPoint(1, DVector3D(2, 0, 0), IVector3D(), 0, false).IsInRectangle(m, r0, r1));
        const IVector3D n[3];
        const DVector3D pLine[2] = {DVector3D(-5, 1.2, 0), DVector3D(5, 1.2, 0)};
        // The line passes 0.2 from the pick position, yet 0.05 hits and 0.03 misses. This fits a
        // tolerance compared with the squared distance, 0.04, unlike the one for points.
        QVERIFY(CGLLine(1, pLine, n, false).HitTest(m, pick, 0.05));
        QVERIFY(!CGLLine(1, pLine, n, false).HitTest(m, pick, 0.03));
        // Both ends, at x = -5 and x = 5, are outside the rectangle; the line counts because it
        // crosses it.
        QVERIFY(CGLLine(1, pLine, n, false).IsInRectangle(m, r0, r1));
        const DVector3D pTri[3] = {DVector3D(0, 0, 0), DVector3D(4, 0, 0), DVector3D(0, 4, 0)};
        // The pick position is inside the triangle, so no tolerance is needed. The position (5, 5)
        // further down lies beyond its slanted side, where x + y = 4.
        QVERIFY(CGLTriangle(1, pTri, n, false).HitTest(m, pick, 0.0));
        const double far[2] = {5, 5};
        QVERIFY(!CGLTriangle(1, pTri, n, false).HitTest(m, far, 0.1));
        QVERIFY(CGLTriangle(1, pTri, n, false).IsInRectangle(m, r0, r1));
    }
};

QTEST_GUILESS_MAIN(TestPickPrimitives)
#include "tst_pickprimitives.moc"
