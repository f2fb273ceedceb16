// The cell-corner case table: its size, rows checked by hand, and over all
// 256 cases the edges each case cuts and the surface its triangles form.

#include "docks/cornercasetable.h"

#include <QMap>
#include <QSet>
#include <QtTest>

#include <algorithm>

namespace {

QVector<qint64> CaseList(int nCase)
{
    qint64 nCount = 0;
    const qint64* p = CCornerCaseTable::Instance()->GetCaseTriangles(nCase, nCount);
    return QVector<qint64>(p, p + nCount);
}

// An edge as an unordered corner pair.
QPair<qint64, qint64> Unordered(qint64 a, qint64 b)
{
    return qMakePair(std::min(a, b), std::max(a, b));
}

// The cell faces an edge lies on: face 2 d + s holds the corners whose
// offset along direction d is s.
QSet<int> FacesOf(const QPair<qint64, qint64>& e)
{
    QSet<int> q;
    for (int d = 0; d < 3; ++d) {
        const qint64 sa = (e.first >> d) & 1;
        if (sa == ((e.second >> d) & 1))
            q.insert(2 * d + int(sa));
    }
    return q;
}

} // namespace

class TestCornerCaseTable : public QObject
{
    Q_OBJECT

private slots:
    void lengths()
    {
        QMap<qint64, int> qCasesByLength;
        qint64 nTotal = 0;
        const CCornerCaseTable* t = CCornerCaseTable::Instance();
        QCOMPARE(t->m_qCaseEdgeLists.size(), 256);
        for (int m = 0; m < 256; ++m) {
            const qint64 n = t->m_qCaseEdgeCounts[m];
            QCOMPARE(n, qint64(t->m_qCaseEdgeLists[m].size()));
            ++qCasesByLength[n];
            nTotal += n;
        }
        QCOMPARE(qCasesByLength, (QMap<qint64, int>{{0, 2}, {6, 16}, {12, 62}, {18, 112}, {24, 64}}));
        QCOMPARE(nTotal, qint64(4392));
        qint64 nCount = -1;
        QVERIFY(!t->GetCaseTriangles(256, nCount));
        QCOMPARE(nCount, qint64(0));
    }

    void rows_data()
    {
        QTest::addColumn<int>("nCase");
        QTest::addColumn<QVector<qint64>>("qList");
        QTest::newRow("0") << 0 << QVector<qint64>{};
        QTest::newRow("255") << 255 << QVector<qint64>{};
        QTest::newRow("1") << 1 << QVector<qint64>{0, 1, 0, 4, 0, 2};
        QTest::newRow("254") << 254 << QVector<qint64>{0, 1, 0, 4, 0, 2};
        QTest::newRow("2") << 2 << QVector<qint64>{1, 0, 1, 5, 1, 3};
        QTest::newRow("3") << 3 << QVector<qint64>{0, 4, 1, 5, 0, 2, 0, 2, 1, 5, 1, 3};
        for (int m : {7, 248})
            QTest::addRow("%d", m) << m << QVector<qint64>{3, 2, 3, 1, 2, 6, 3, 1, 1, 5, 2, 6, 2, 6, 0, 4, 1, 5};
        QTest::newRow("105") << 105
                             << QVector<qint64>{0, 1, 0, 4, 0, 2, 5, 1, 5, 4, 5, 7, 3, 1, 3, 2, 3, 7, 6, 2, 6, 4, 6, 7};
        for (int m : {127, 128})
            QTest::addRow("%d", m) << m << QVector<qint64>{7, 6, 7, 3, 7, 5};
        QTest::newRow("142") << 142
                             << QVector<qint64>{7, 6, 7, 5, 6, 2, 7, 5, 6, 2, 5, 1, 5, 1, 6, 2, 2, 0, 5, 1, 2, 0, 1, 0};
        QTest::newRow("15") << 15 << QVector<qint64>{0, 4, 1, 5, 3, 7, 0, 4, 2, 6, 3, 7};
        QTest::newRow("240") << 240 << QVector<qint64>{4, 0, 5, 1, 7, 3, 4, 0, 6, 2, 7, 3};
    }
    void rows()
    {
        QFETCH(int, nCase);
        QFETCH(QVector<qint64>, qList);
        QCOMPARE(CaseList(nCase), qList);
    }

    // Every listed edge joins an inside and an outside corner, every such
    // edge of the cell is listed, and the triangles close up inside the
    // cell: a segment between two cut points that is not on a cell face is
    // a side of exactly two triangles, one on a face of exactly one.
    void everyCaseCutsItsEdges()
    {
        for (int m = 0; m < 256; ++m) {
            const QVector<qint64> q = CaseList(m);
            QVERIFY(q.size() % 6 == 0);
            QSet<QPair<qint64, qint64>> qListed;
            for (int n = 0; n < q.size(); n += 2) {
                const qint64 a = q[n], b = q[n + 1];
                QVERIFY2(a >= 0 && a < 8 && b >= 0 && b < 8, qPrintable(QString("case %1").arg(m)));
                const bool bEdge = (a ^ b) == 1 || (a ^ b) == 2 || (a ^ b) == 4;
                QVERIFY2(bEdge, qPrintable(QString("case %1: (%2, %3) is no cell edge").arg(m).arg(a).arg(b)));
                QVERIFY2(bool(m & (1 << a)) != bool(m & (1 << b)),
                         qPrintable(QString("case %1: (%2, %3) is not cut").arg(m).arg(a).arg(b)));
                qListed.insert(Unordered(a, b));
            }
            for (qint64 a = 0; a < 8; ++a)
                for (qint64 d : {1, 2, 4}) {
                    const qint64 b = a ^ d;
                    if (a < b && bool(m & (1 << a)) != bool(m & (1 << b)))
                        QVERIFY2(qListed.contains(Unordered(a, b)),
                                 qPrintable(QString("case %1: (%2, %3) missing").arg(m).arg(a).arg(b)));
                }

            QMap<QPair<QPair<qint64, qint64>, QPair<qint64, qint64>>, int> qSides;
            for (int t = 0; t < q.size(); t += 6) {
                const QPair<qint64, qint64> e[3] = {Unordered(q[t], q[t + 1]), Unordered(q[t + 2], q[t + 3]),
                                                    Unordered(q[t + 4], q[t + 5])};
                QVERIFY(e[0] != e[1] && e[1] != e[2] && e[0] != e[2]);
                for (int s = 0; s < 3; ++s) {
                    const QPair<qint64, qint64> u = std::min(e[s], e[(s + 1) % 3]);
                    const QPair<qint64, qint64> v = std::max(e[s], e[(s + 1) % 3]);
                    ++qSides[qMakePair(u, v)];
                }
            }
            for (auto it = qSides.cbegin(); it != qSides.cend(); ++it) {
                const bool bOnFace = FacesOf(it.key().first).intersects(FacesOf(it.key().second));
                QVERIFY2(it.value() == (bOnFace ? 1 : 2), qPrintable(QString("case %1").arg(m)));
            }
        }
    }

    // A case and its complement share their list, except the cases of four
    // inside corners, which are built apart (15 and 240 list their pairs in
    // opposite orders). Building again gives the same table.
    void complementsAndRebuild()
    {
        for (int m = 0; m < 256; ++m)
            if (__builtin_popcount(unsigned(m)) != 4)
                QCOMPARE(CaseList(255 - m), CaseList(m));
        CCornerCaseTable qTable;
        const QVector<QVector<qint64>> qBefore = qTable.m_qCaseEdgeLists;
        qTable.Build();
        QCOMPARE(qTable.m_qCaseEdgeLists, qBefore);
        QCOMPARE(qTable.m_qCaseEdgeLists, CCornerCaseTable::Instance()->m_qCaseEdgeLists);
        for (int m = 0; m < 256; ++m)
            QCOMPARE(qTable.m_qCaseEdgeData[m], qTable.m_qCaseEdgeLists[m].constData());
    }
};

QTEST_APPLESS_MAIN(TestCornerCaseTable)
#include "tst_cornercasetable.moc"
