// The structured solution base (index space, ranges, point searches,
// sub-blocks, interpolation) over a solution that holds its values in a
// plain vector.

#include "grid/gridprecision.h"
#include "solution/solution.h"

#include <QtTest>

#include <cfloat>
#include <cmath>
#include <functional>

namespace {

// Values in linear-index order; a point outside the block reads 0.
class CVectorSolution : public CSolution
{
public:
  // Appends with i fastest, then j, then k, which is the order GetLinearIndex counts in for a box
  // starting at (1, 1, 1). In a 3 x 2 x 2 block (1, 2, 1) is therefore appended fourth and has
  // index 3. Changing the loop order would make reads by IJK return the values of other points.
  CVectorSolution(const IVector3D& nDimensions, const std::function<double(qint64, qint64, qint64)>& fValue)
  {
    SetSource("values", 0, 0, nDimensions, IVector3D(1, 1, 1));
    for (qint64 k = 1; k <= nDimensions.k; ++k)
      for (qint64 j = 1; j <= nDimensions.j; ++j)
        for (qint64 i = 1; i <= nDimensions.i; ++i)
          m_qValues.append(fValue(i, j, k));
  }
  // A box of one point, so only (1, 1, 1), index 0, reads dValue.
  explicit CVectorSolution(double dValue)
  {
    m_qValues.append(dValue);
    SetSource("value", 0, 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1));
  }

  double GetScalarAtIndex(const qint64& n) override
  {
    // The range check comes before the cast, so a large 64-bit index cannot wrap into a valid int.
    return n >= 0 && n < m_qValues.size() ? m_qValues.at(int(n)) : 0.0;
  }
  void GetVectorAtIndex(const qint64& n, DVector3D& d) override { d = GetVectorValueAtIndex(n); }
  DVector3D GetVectorValueAtIndex(const qint64& n) override
  {
    const double d = GetScalarAtIndex(n);
    // All three components carry the scalar, so a test may ask for any component and expect the
    // same range.
    return DVector3D(d, d, d);
  }
  double GetScalarAt(const qint64& i, const qint64& j, const qint64& k) override
  {
    // The box has to be checked first, because a point outside it can still give an index inside
    // the vector. With 10 points along i, (11, 1, 1) would give index 10, which belongs to (1, 2,
    // 1).
    return ContainsIJK(i, j, k) ? GetScalarAtIndex(GetLinearIndex(i, j, k)) : 0.0;
  }
  double GetScalarAtIJK(const IVector3D& n) override { return GetScalarAt(n.i, n.j, n.k); }
  double getScalar(const qint64* p) override { return GetScalarAt(p[0], p[1], p[2]); }
  void GetVectorAt(const qint64& i, const qint64& j, const qint64& k, DVector3D& d) override
  {
    d = GetVectorValueAt(i, j, k);
  }
  void GetVectorAtIJK(const IVector3D& n, DVector3D& d) override { d = GetVectorValueAtIJK(n); }
  void GetVector(const qint64* p, DVector3D& d) override { d = GetVectorValue(p); }
  DVector3D GetVectorValueAt(const qint64& i, const qint64& j, const qint64& k) override
  {
    const double d = GetScalarAt(i, j, k);
    return DVector3D(d, d, d);
  }
  DVector3D GetVectorValueAtIJK(const IVector3D& n) override { return GetVectorValueAt(n.i, n.j, n.k); }
  DVector3D GetVectorValue(const qint64* p) override { return GetVectorValueAt(p[0], p[1], p[2]); }

private:
  QVector<double> m_qValues;
};

// A block too large to hold its values, every point of which reads 1.
class CUniformSolution : public CVectorSolution
{
public:
  explicit CUniformSolution(const IVector3D& nDimensions) : CVectorSolution(1.0)
  {
    // Replaces the one-point box set by the base constructor, while the vector keeps its single
    // value. GetScalarAtIJK and getScalar also return 1, since both forward to the virtual
    // GetScalarAt; GetScalarAtIndex still reads the vector.
    SetSource("uniform", 0, 0, nDimensions, IVector3D(1, 1, 1));
  }
  double GetScalarAt(const qint64&, const qint64&, const qint64&) override { return 1.0; }
};

// Gives each point of a block up to 10 x 10 x 10 its own value, so a value identifies its point:
// (2, 1, 2) is 212 and (10, 10, 10) is 1110.
double Coded(qint64 i, qint64 j, qint64 k)
{
  return double(i + 10 * j + 100 * k);
}

} // namespace

class TestSolution : public QObject
{
  Q_OBJECT

private slots:
  void indexSpace();
  void byteScalar_data();
  void byteScalar();
  void valueRange();
  void pointsInRanges();
  void subBlocks();
  void interpolation();
};

void TestSolution::indexSpace()
{
  CVectorSolution q(0.0);
  QCOMPARE(q.GetPrecisionCode(), 1);
  QCOMPARE(q.GetId(), qint64(-1));
  // Before a range is computed, each component holds the inverted pair that marks it as empty.
  for (int c = 0; c < 3; ++c)
    QCOMPARE(q.GetValueRange(c, false), SValueRange(DBL_MAX, -DBL_MAX));

  // Only the index arithmetic is tested from here on, so it does not matter that the vector still
  // holds one value.
  q.SetSource("f", 2, 3, IVector3D(10, 5, 3), IVector3D(1, 1, 1));
  QCOMPARE(q.GetMinIJK(), IVector3D(1, 1, 1));
  QCOMPARE(q.GetMaxIJK(), IVector3D(10, 5, 3));
  // One step in k skips a full layer of 10 * 5 points.
  QCOMPARE(q.GetLinearIndex(1, 1, 2), qint64(50));
  QCOMPARE(q.GetStride(0), qint64(1));
  QCOMPARE(q.GetStride(1), qint64(10));
  QCOMPARE(q.GetStride(2), qint64(50));
  QVERIFY(!q.ContainsIJK(11, 1, 1));
  QVERIFY(!q.ContainsIJK(0, 1, 1));
  QVERIFY(q.ContainsIJK(10, 5, 3));
  // Goes through index 6 + 3 * 10 + 2 * 50 = 136 and back.
  QCOMPARE(q.IJKOfIndex(q.GetLinearIndex(7, 4, 3)), IVector3D(7, 4, 3));

  // Another origin moves the box with it.
  q.SetSource("f", 0, 0, IVector3D(4, 3, 2), IVector3D(5, 6, 7));
  // The maximum is origin plus dimension minus one on each axis: 5 + 4 - 1, 6 + 3 - 1 and 7 + 2 -
  // 1 are all 8.
  QCOMPARE(q.GetMaxIJK(), IVector3D(8, 8, 8));
  QCOMPARE(q.GetLinearIndex(5, 6, 7), qint64(0));
  // 23 is the last of the 24 points: 3 + 2 * 4 + 1 * 12.
  QCOMPARE(q.IJKOfIndex(23), IVector3D(8, 8, 8));
}

void TestSolution::byteScalar_data()
{
  QTest::addColumn<double>("dValue");
  QTest::addColumn<quint32>("nExpected");
  // The fraction is cut towards zero, then the low 32 bits are kept. So -1 wraps to 4294967295,
  // -0.5 becomes 0, and 2^32 + 5 leaves 5.
  QTest::newRow("3.9") << 3.9 << quint32(3);
  QTest::newRow("-1") << -1.0 << quint32(4294967295u);
  QTest::newRow("-0.5") << -0.5 << quint32(0);
  QTest::newRow("2^32 + 5") << 4294967301.0 << quint32(5);
  // 2^63 is the first value above the signed 64-bit range. It, larger values and NaN are expected
  // to read 0.
  QTest::newRow("2^63") << 9223372036854775808.0 << quint32(0);
  QTest::newRow("beyond 64 bits") << 1e30 << quint32(0);
  QTest::newRow("not a number") << std::nan("") << quint32(0);
}

void TestSolution::byteScalar()
{
  QFETCH(double, dValue);
  QFETCH(quint32, nExpected);
  CVectorSolution q(dValue);
  const qint64 nIJK[3] = {1, 1, 1};
  QCOMPARE(q.getByteScalar(nIJK), nExpected);
}

void TestSolution::valueRange()
{
  // The minimum 0 occurs at (1, 2, 1) and (2, 1, 1): i is visited outermost,
  // so (1, 2, 1) comes first. The maximum 9 only at (2, 2, 2).
  CVectorSolution q(IVector3D(2, 2, 2), [](qint64 i, qint64 j, qint64 k) {
    if ((i == 1 && j == 2 && k == 1) || (i == 2 && j == 1 && k == 1))
      return 0.0;
    return i == 2 && j == 2 && k == 2 ? 9.0 : 5.0;
  });
  // With false the range is only looked up, so it is still empty; the call with true below has it
  // computed.
  QVERIFY(CSolution::IsEmptyRange(q.GetValueRange(0, false)));
  QCOMPARE(q.GetValueRange(2, true), SValueRange(0.0, 9.0));
  QCOMPARE(q.GetMinValueIJK(1), IVector3D(1, 2, 1));
  QCOMPARE(q.GetMaxValueIJK(0), IVector3D(2, 2, 2));
  // A range set by hand wins over the data: asking with true afterwards does not bring back 0 to
  // 9.
  q.SetValueRange(1, -3.0, 3.0);
  QCOMPARE(q.GetValueRange(1, true), SValueRange(-3.0, 3.0));
  // Nearly the empty marker still counts as empty.
  QVERIFY(CSolution::IsEmptyRange(SValueRange(DBL_MAX * (1 - 1e-14), -DBL_MAX)));
  // An inverted pair is not enough to be empty; both ends must be close to the marker values.
  QVERIFY(!CSolution::IsEmptyRange(SValueRange(DBL_MAX, 0.0)));
}

void TestSolution::pointsInRanges()
{
  CVectorSolution q(IVector3D(3, 2, 2), Coded);
  const IVector3D nUnset(-7, -7, -7);
  // Longer than the number of matches, to show that the list is not shortened and that entries
  // past the returned count stay untouched.
  QVector<IVector3D> qPoints(10, nUnset);
  // Three points match, one of them two ranges; listed i outermost.
  const QVector<SValueRange> qRanges{{212, 212}, {111, 111}, {121, 121}, {110.5, 111.5}};
  QCOMPARE(q.FindPointsInRanges(qRanges, qPoints), qint64(3));
  QCOMPARE(qPoints.size(), 10);
  // 111 lies in both {111, 111} and {110.5, 111.5} but is listed once. The order follows the
  // points and not the ranges: 212 is the first range, yet its point comes last.
  QCOMPARE(qPoints.at(0), IVector3D(1, 1, 1));
  QCOMPARE(qPoints.at(1), IVector3D(1, 2, 1));
  QCOMPARE(qPoints.at(2), IVector3D(2, 1, 2));
  for (int n = 3; n < 10; ++n)
    QCOMPARE(qPoints.at(n), nUnset);

  QVector<IVector3D> qShort;
  // The range covers all 3 * 2 * 2 points, and the empty list grows to hold them.
  QCOMPARE(q.FindPointsInRange(SValueRange(0, 1e9), qShort), qint64(12));
  QCOMPARE(qShort.size(), 12);
  QCOMPARE(qShort.at(1), IVector3D(1, 1, 2));  // k innermost
  QVector<IVector3D> qNone(2, nUnset);
  QCOMPARE(q.FindPointsInRange(SValueRange(1000, 2000), qNone), qint64(0));
  QCOMPARE(qNone, QVector<IVector3D>(2, nUnset));

  // More matches than a point list can hold: none are listed, nothing aborts.
  CUniformSolution qHuge(IVector3D(1000, 1000, 90));
  QVERIFY(!CSolution::PointListFits(qint64(1000) * 1000 * 90));
  QVector<IVector3D> qKept(2, nUnset);
  // All 90 million points match, yet the result is 0 and the caller's list keeps its two entries.
  QCOMPARE(qHuge.FindPointsInRange(SValueRange(0, 2), qKept), qint64(0));
  QCOMPARE(qKept, QVector<IVector3D>(2, nUnset));
}

void TestSolution::subBlocks()
{
  CVectorSolution q(IVector3D(10, 10, 10), Coded);
  // Searching before the sub-blocks are built is allowed and finds nothing.
  QVERIFY(q.FindSubBlocks(555).isEmpty());
  QVERIFY(!q.GetSubBlockMinData());
  q.BuildSubBlocks(IVector3D(5, 5, 5));
  // A step of 5 over 10 points starts sub-blocks at 1, 6 and 11 on each axis, 27 in all, numbered
  // with i fastest. Neighbours share a layer of points, so sub-block 0 ends at 6 where sub-block 1
  // begins. The end is cut at 10, which leaves those starting at 11 empty.
  QCOMPARE(q.GetSubBlockMin(0), IVector3D(1, 1, 1));
  QCOMPARE(q.GetSubBlockMax(0), IVector3D(6, 6, 6));
  QCOMPARE(q.GetSubBlockMin(1), IVector3D(6, 1, 1));
  QCOMPARE(q.GetSubBlockMax(1), IVector3D(10, 6, 6));
  QCOMPARE(q.GetSubBlockMin(2), IVector3D(11, 1, 1));
  QCOMPARE(q.GetSubBlockMin(26), IVector3D(11, 11, 11));
  // 27 is one past the last sub-block and gives an inverted box, minimum above maximum.
  QCOMPARE(q.GetSubBlockMin(27), IVector3D(1, 1, 1));
  QCOMPARE(q.GetSubBlockMax(27), IVector3D(0, 0, 0));
  QCOMPARE(q.GetSubBlockMinData()[1], IVector3D(6, 1, 1));
  // Sub-block 0 holds 111 to 666; the empty third one matches nothing.
  QVERIFY(!q.FindSubBlocks(110).contains(0));
  QVERIFY(q.FindSubBlocks(111).contains(0));
  QVERIFY(q.FindSubBlocks(666).contains(0));
  for (double d : {0.5, 1.0, 111.0, 555.0, 1110.0})
    QVERIFY(!q.FindSubBlocks(d).contains(2));
  // 1110 occurs only at (10, 10, 10), in the middle sub-block on each axis: 1 + 3 + 9 = 13.
  QCOMPARE(q.FindSubBlocks(1110.0), QVector<qint64>{13});
  // Built once: another step changes nothing.
  q.BuildSubBlocks(IVector3D(2, 2, 2));
  QCOMPARE(q.GetSubBlockMax(0), IVector3D(6, 6, 6));

  // Points without a value (999999) are skipped; a box of only those
  // matches nothing.
  CVectorSolution qSkipped(IVector3D(3, 3, 3), [](qint64 i, qint64, qint64) { return i == 3 ? 7.0 : 999999.0; });
  qSkipped.BuildSubBlocks(IVector3D(5, 5, 5));
  // Had 999999 counted towards the range, a search for it would find sub-block 0 as well; the
  // range is just 7 to 7.
  QCOMPARE(qSkipped.FindSubBlocks(7.0), QVector<qint64>{0});
  QVERIFY(qSkipped.FindSubBlocks(999999.0).isEmpty());
  CVectorSolution qNone(IVector3D(2, 2, 2), [](qint64, qint64, qint64) { return 999999.0; });
  qNone.BuildSubBlocks(IVector3D(5, 5, 5));
  QVERIFY(qNone.FindSubBlocks(0.5).isEmpty());
  QVERIFY(qNone.FindSubBlocks(999999.0).isEmpty());
}

void TestSolution::interpolation()
{
  // Points on the x axis at x = 0, 1, 2; values 10, 20, 40.
  CGridDoublePrecision qGrid;
  qGrid.SetSource("grid", 0, IVector3D(3, 1, 1), IVector3D(1, 1, 1), true);
  QVERIFY(qGrid.AllocatePoints(3));
  for (qint64 n = 0; n < 3; ++n)
    qGrid.SetPoint(n, DVector3D(double(n), 0, 0));
  // Grid point n and the value at linear index n belong together. A position on a neighbour has
  // distance 0, where the inverse-distance weight 1 / 0 is unusable, so that case gives a plain
  // value. Otherwise the result is the weighted mean: (4 * 10 + 4/3 * 20) / (16/3) = 12.5, with
  // the point at x = 2 left out because it is no neighbour of (1, 1, 1).
  CVectorSolution q(IVector3D(3, 1, 1), [](qint64 i, qint64, qint64) { return i == 1 ? 10.0 : (i == 2 ? 20.0 : 40.0); });

  // On a neighbour point: the value at the given IJK, not at the point.
  QCOMPARE(q.InterpolateAtPosition(DVector3D(1, 0, 0), IVector3D(1, 1, 1), &qGrid), 10.0);
  // Weights 4 and 4/3 for distances 0.25 and 0.75 around (1, 1, 1).
  QCOMPARE(q.InterpolateAtPosition(DVector3D(0.25, 0, 0), IVector3D(1, 1, 1), &qGrid), 12.5);
  // Around (2, 1, 1) all three points count, at distances 1.5, 0.5, 0.5.
  const double dExpected = (10.0 / 1.5 + 20.0 / 0.5 + 40.0 / 0.5) / (1 / 1.5 + 2 / 0.5);
  // About 27.14.
  QCOMPARE(q.InterpolateAtPosition(DVector3D(1.5, 0, 0), IVector3D(2, 1, 1), &qGrid), dExpected);
}

// The moc include has to follow the class, because Q_OBJECT is used in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSolution)
#include "tst_solution.moc"
