// The seed layouts and texts of the streamline dock without widgets: the
// point parser, pasted text, the clipboard line, the seed-count limits and
// the point sets of the segment, tube, rectangle, grid-plane lattice and
// coordinate plane, each from the worked examples of its page.
#include "postprocessing/streamlineseeding.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace StreamlineSeeding;

// Lets DVector3D travel through the QVariant-based test table, which addColumn and QFETCH in
// parsePoint need. It has to stand at global scope and ahead of those uses.
Q_DECLARE_METATYPE(DVector3D)

namespace {

// The tolerance is absolute and applies to each axis by itself, so the accepted region is a box,
// not a ball. A NaN coordinate fails every <= and so never counts as near.
bool Near(const DVector3D& a, const DVector3D& b, double dTolerance = 1e-6)
{
    return std::fabs(a.x - b.x) <= dTolerance && std::fabs(a.y - b.y) <= dTolerance
           && std::fabs(a.z - b.z) <= dTolerance;
}

// Comparisons through this text see only the digits PointText prints: 10/3 appears as 3.33333, so
// a smaller rounding difference does not fail a test. An empty list gives an empty string.
QString Text(const QVector<DVector3D>& q)
{
    QStringList s;
    for (const DVector3D& d : q)
        s << PointText(d);
    return s.join(" ");
}

} // namespace

class TestStreamlineSeeding : public QObject
{
    Q_OBJECT

private slots:
    void parsePoint_data()
    {
        QTest::addColumn<QString>("sText");
        QTest::addColumn<bool>("bCommaFirst");
        QTest::addColumn<bool>("bOk");
        QTest::addColumn<DVector3D>("dPoint");
        // A missing third number becomes z = 0, while the four-number row below is refused rather
        // than cut to three.
        QTest::newRow("two numbers, one blank") << "1 2" << false << true << DVector3D(1, 2, 0);
        QTest::newRow("two blanks fail both ways") << "1  2  3" << false << false << DVector3D();
        QTest::newRow("commas through the retry") << "1,2,3" << false << true << DVector3D(1, 2, 3);
        QTest::newRow("commas with blanks") << "1, 2, 3" << false << true << DVector3D(1, 2, 3);
        QTest::newRow("cell text, comma first") << "1, 2, 3" << true << true << DVector3D(1, 2, 3);
        QTest::newRow("four numbers") << "1 2 3 4" << false << false << DVector3D();
        QTest::newRow("empty") << "" << false << false << DVector3D();
        QTest::newRow("letters") << "1 x 3" << false << false << DVector3D();
        QTest::newRow("not finite") << "1 inf 3" << false << false << DVector3D();
    }
    void parsePoint()
    {
        QFETCH(QString, sText);
        QFETCH(bool, bCommaFirst);
        QFETCH(bool, bOk);
        QFETCH(DVector3D, dPoint);
        // The -7 values are a marker: a failed parse must leave the caller's point untouched, and
        // a parser that zeroed it first would be caught by the last comparison. The dPoint of a
        // failing row is therefore not used.
        DVector3D d(-7, -7, -7);
        QCOMPARE(ParsePoint(sText, bCommaFirst, d), bOk);
        QCOMPARE(d, bOk ? dPoint : DVector3D(-7, -7, -7));
    }

    // Three numbers per line, a tab and the cell ignored, brackets and
    // commas allowed; letters glued to numbers make no number.
    void pastedText()
    {
        // Starts as true so that the check below proves the parser clears the flag when nothing
        // was left out.
        bool bMore = true;
        // Row by row: the tab ends the first point, so 4 5 6 is dropped; brackets and commas go
        // from the second; the empty row, the glued letters and the row of two numbers give
        // nothing; the last row takes its first three numbers, 11 12 13, and leaves out 14.
        const QVector<DVector3D> q =
            ParsePastedPoints("1 2 3\t4 5 6\r\n(7, 8, 9)\n\n1a 2b 3c\n10 20\nx 11 y 12 13 14", 100, &bMore);
        QVERIFY(!bMore);
        QCOMPARE(Text(q), QString("(1, 2, 3) (7, 8, 9) (11, 12, 13)"));

        // Text of megabytes stops at the limit and says that more followed.
        QString sBig;
        // 200000 rows of six characters make 1.2 million characters, of which the parser may
        // return just five points.
        for (int n = 0; n < 200000; ++n)
            sBig += "1 2 3\n";
        QCOMPARE(ParsePastedPoints(sBig, 5, &bMore).size(), 5);
        QVERIFY(bMore);
    }

    // A copy keeps 17 digits, so a paste brings the position back exactly.
    void clipboardLine()
    {
        // One third has no finite decimal form and 1e-300 needs its exponent written out, so a
        // copy at display precision would not survive the round trip.
        const DVector3D d(0.1, -1.0 / 3.0, 1e-300);
        const QString s = SeedClipboardLine(d, IVector3D(4, 5, 6));
        QCOMPARE(s.section('\t', 1), QString("4 5 6"));
        // The line still carries its tab and cell here, and the parser must skip them. With
        // value(0) an empty result compares as a default point instead of reading past the end;
        // the null pointer shows that the flag is optional.
        QCOMPARE(ParsePastedPoints(s, 10, nullptr).value(0), d);
        // The cell (-1, -1, -1) leaves out the tab as well as the indices, so the line holds the
        // position alone.
        QVERIFY(!SeedClipboardLine(d, IVector3D(-1, -1, -1)).contains('\t'));
    }

    // Both limits are inclusive: 62500 still passes and 250000 still only asks; one more moves to
    // the next answer. Counts below zero pass.
    void seedCountLimits()
    {
        QCOMPARE(JudgeSeedCount(-5), SeedCountPass);
        QCOMPARE(JudgeSeedCount(62500), SeedCountPass);
        QCOMPARE(JudgeSeedCount(62501), SeedCountAsk);
        QCOMPARE(JudgeSeedCount(250000), SeedCountAsk);
        QCOMPARE(JudgeSeedCount(250001), SeedCountRefuse);
        QCOMPARE(SaturatedProduct(300, 300), qint64(90000));
        // Half the maximum times three does not fit in a qint64. Stopping at the maximum keeps the
        // product above the refusal limit, where a wrapped value could turn negative and pass.
        QCOMPARE(SaturatedProduct(std::numeric_limits<qint64>::max() / 2, 3), std::numeric_limits<qint64>::max());
        QCOMPARE(SaturatedProduct(-4, 5), qint64(0));
        // The segment count is read as a real number, cut to its whole part and held within
        // qint64, with NaN as 0. ReadCount below takes whole numbers only: blanks around them are
        // fine, but trailing letters make the result 0.
        QCOMPARE(ReadSegmentCount("3.7"), qint64(3));
        QCOMPARE(ReadSegmentCount("1e300"), std::numeric_limits<qint64>::max());
        QCOMPARE(ReadSegmentCount("nan"), qint64(0));
        QCOMPARE(ReadCount(" 12 "), qint64(12));
        QCOMPARE(ReadCount("12x"), qint64(0));
    }

    void segment_data()
    {
        QTest::addColumn<QString>("sCount");
        QTest::addColumn<QString>("sExpected");
        QTest::newRow("five") << "5" << "(-100, 0, 0) (-50, 0, 0) (0, 0, 0) (50, 0, 0) (100, 0, 0)";
        // Every count below two, including unreadable and negative text, still gives both end
        // points. From two up the ends are included, so five seeds over a length of 200 stand 200
        // / 4 = 50 apart.
        for (const char* s : {"", "0", "1", "2", "-3"})
            QTest::newRow(qPrintable(QString("count '%1'").arg(s))) << s << "(-100, 0, 0) (100, 0, 0)";
        QTest::newRow("3.7") << "3.7" << "(-100, 0, 0) (0, 0, 0) (100, 0, 0)";
    }
    void segment()
    {
        QFETCH(QString, sCount);
        QFETCH(QString, sExpected);
        QCOMPARE(Text(SegmentSeeds(DVector3D(-100, 0, 0), DVector3D(100, 0, 0), ReadSegmentCount(sCount))),
                 sExpected);
    }

    // The ring order of the form's tube: the centre, then from a = (0, 0, -1)
    // on towards b = (0, 1, 0).
    void tube()
    {
        const QVector<DVector3D> q5 = TubeSeeds(DVector3D(), DVector3D(1, 0, 0), 1.0, 1, 4);
        const QVector<DVector3D> qExpected{DVector3D(0, 0, 0), DVector3D(0, 0, -1), DVector3D(0, 1, 0),
                                           DVector3D(0, 0, 1), DVector3D(0, -1, 0)};
        QCOMPARE(q5.size(), 5);
        for (int n = 0; n < 5; ++n)
            QVERIFY2(Near(q5[n], qExpected[n]), qPrintable(Text(q5)));

        // Two rings of four around a centre make 1 + 2 * 4 = 9 seeds, inner ring first. The rings
        // lie at radius 0.5 and 1, so index 1 starts the inner one at z = 0.5 and index 5 the
        // outer one at z = 0. The normal of length 2 does not stretch them.
        const QVector<DVector3D> q9 = TubeSeeds(DVector3D(1, 1, 1), DVector3D(2, 0, 0), 1.0, 2, 4);
        QCOMPARE(q9.size(), 9);
        QVERIFY(Near(q9[1], DVector3D(1, 1, 0.5)));
        QVERIFY(Near(q9[5], DVector3D(1, 1, 0)));
        QCOMPARE(TubeSeedCount(2, 4), qint64(9));

        // Without rings, or without points on them, the centre alone remains.
        QCOMPARE(TubeSeeds(DVector3D(), DVector3D(1, 0, 0), 1.0, 0, 4).size(), 1);
        QCOMPARE(TubeSeeds(DVector3D(), DVector3D(1, 0, 0), 1.0, 3, 0).size(), 1);
        // A zero normal has no plane: no preview and no seeds.
        QVERIFY(TubeSeeds(DVector3D(), DVector3D(0, 0, 0), 1.0, 1, 4).isEmpty());
        QVERIFY(TubeOutline(DVector3D(), DVector3D(0, 0, 0), 1.0).isEmpty());
        QCOMPARE(TubeOutline(DVector3D(), DVector3D(0, 1, 0), 2.0).size(), 360);
    }

    void rectangle()
    {
        // Steps start at the lower edge and leave out the upper one: 10 / 2 = 5 gives 0 and 5, not
        // 10. Plane 0 here holds z fixed and plane 2 holds x, the reverse of the axis numbers in
        // CoordinatePlaneSeeds.
        QCOMPARE(Text(RectangleSeeds(0, 0, 10, 0, 10, 3, 2, 2)), QString("(0, 0, 3) (5, 0, 3) (0, 5, 3) (5, 5, 3)"));
        QCOMPARE(Text(RectangleSeeds(2, 0, 10, 0, 10, 3, 1, 2)), QString("(3, 0, 0) (3, 5, 0)"));
        QVERIFY(RectangleSeeds(0, 0, 10, 0, 10, 3, 0, 2).isEmpty());
        // 600 * 600 = 360000 is above the 250000 limit, so the result is empty rather than
        // shortened.
        QVERIFY(RectangleSeeds(0, 0, 10, 0, 10, 3, 600, 600).isEmpty());
        QCOMPARE(Text(RectangleOutline(1, 0, 1, 2, 3, 9)), QString("(1, 9, 2) (1, 9, 3) (0, 9, 3) (0, 9, 2)"));
    }

    void latticeIndices_data()
    {
        QTest::addColumn<qint64>("nLower");
        QTest::addColumn<qint64>("nUpper");
        QTest::addColumn<qint64>("nStep");
        QTest::addColumn<QVector<qint64>>("qExpected");
        QTest::newRow("3 on 10") << qint64(1) << qint64(10) << qint64(3) << QVector<qint64>{1, 4, 7, 10};
        QTest::newRow("4 on 10") << qint64(1) << qint64(10) << qint64(4) << QVector<qint64>{1, 5, 9};
        // After 1 and 6 the next step would be 11, one past the end, and 10 is added to close the
        // row. With step 4 the next would be 13, and 10 stays out. In these rows the end is added
        // just when the step divides the number of indices, here 10 / 5.
        QTest::newRow("5 on 10") << qint64(1) << qint64(10) << qint64(5) << QVector<qint64>{1, 6, 10};
        QTest::newRow("whole count") << qint64(1) << qint64(20) << qint64(20) << QVector<qint64>{1, 20};
        QTest::newRow("1: last once") << qint64(1) << qint64(4) << qint64(1) << QVector<qint64>{1, 2, 3, 4};
        QTest::newRow("limits") << qint64(3) << qint64(8) << qint64(2) << QVector<qint64>{3, 5, 7, 8};
        QTest::newRow("one index") << qint64(6) << qint64(6) << qint64(2) << QVector<qint64>{6};
    }
    void latticeIndices()
    {
        QFETCH(qint64, nLower);
        QFETCH(qint64, nUpper);
        QFETCH(qint64, nStep);
        QFETCH(QVector<qint64>, qExpected);
        QCOMPARE(LatticeIndices(nLower, nUpper, nStep), qExpected);
    }

    void coordinatePlane()
    {
        // Unlike the rectangle, both edges are seeded: three over 0 to 10 stand 10 / 2 = 5 apart.
        // For axis 2 the first count runs along y and the second along x, which varies fastest.
        // Counts below one act as one, at the lower bound.
        const DVector3D lo(0, -1, 0), hi(10, 1, 2);
        QCOMPARE(Text(CoordinatePlaneSeeds(2, 1.0, lo, hi, 3, 3)),
                 QString("(0, -1, 1) (5, -1, 1) (10, -1, 1) (0, 0, 1) (5, 0, 1) (10, 0, 1) (0, 1, 1) (5, 1, 1) "
                         "(10, 1, 1)"));
        QCOMPARE(Text(CoordinatePlaneSeeds(2, 1.0, lo, hi, 1, 4)),
                 QString("(0, -1, 1) (3.33333, -1, 1) (6.66667, -1, 1) (10, -1, 1)"));
        QCOMPARE(Text(CoordinatePlaneSeeds(0, 2.0, lo, hi, 0, -1)), QString("(2, -1, 0)"));
        QVERIFY(CoordinatePlaneSeeds(1, 0.0, lo, hi, 1000, 1000).isEmpty());
    }
};

QTEST_MAIN(TestStreamlineSeeding)
#include "tst_streamlineseeding.moc"
