// Structured storage solutions: residency and sizes, reads outside the block,
// integer-coded values, ranges and searches in storage order, converted
// copies, and loads from several threads at once.

#include "core/preferences.h"
#include "grid/memorymanager.h"
#include "solution/solutioncgns.h"
#include "solution/solutionio.h"
#include "solution/solutionmanager.h"
#include "solution/solutionprecision.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>
#include <thread>
#include <vector>

Q_DECLARE_METATYPE(IVector3D)

namespace {

// A single-block 3-D function file of one variable, plain binary, whose
// value at point p is p + dBase.
QByteArray FunctionFile(const IVector3D& n, bool bDouble, double dBase)
{
  QByteArray q;
  for (qint32 v : {qint32(n.i), qint32(n.j), qint32(n.k), qint32(1)})
    q.append(reinterpret_cast<const char*>(&v), 4);
  for (qint64 p = 0; p < n.i * n.j * n.k; ++p)
  {
    if (bDouble)
    {
      const double d = double(p) + dBase;
      q.append(reinterpret_cast<const char*>(&d), 8);
    }
    else
    {
      const float f = float(double(p) + dBase);
      q.append(reinterpret_cast<const char*>(&f), 4);
    }
  }
  return q;
}

} // namespace

class TestSolutionStorage : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void sizesAndResidency();
  void readsOutsideTheBlock_data();
  void readsOutsideTheBlock();
  void integerCodedValues();
  void constantIntegers_data();
  void constantIntegers();
  void rangesAndSearches();
  void convertedCopies();
  void concurrentFirstReads();
  void memoryLimit();

private:
  QString WriteFile(const QString& sName, const QByteArray& qBytes);

  QTemporaryDir m_qDir;
  QString m_sDouble;
  QString m_sSingle;
};

QString TestSolutionStorage::WriteFile(const QString& sName, const QByteArray& qBytes)
{
  const QString sPath = m_qDir.filePath(sName);
  QFile qFile(sPath);
  if (!qFile.open(QIODevice::WriteOnly) || qFile.write(qBytes) != qBytes.size())
    return QString();
  return sPath;
}

void TestSolutionStorage::initTestCase()
{
  QVERIFY(m_qDir.isValid());
  m_sDouble = WriteFile("double.fun", FunctionFile(IVector3D(4, 3, 2), true, 0.0));
  m_sSingle = WriteFile("single.fun", FunctionFile(IVector3D(4, 3, 2), false, 0.0));
  QCOMPARE(DetectSolutionFileType(m_sDouble), 55);
  QCOMPARE(DetectSolutionFileType(m_sSingle), 71);
}

void TestSolutionStorage::sizesAndResidency()
{
  CSolutionDoublePrecision qDouble;
  CSolutionSinglePrecision qSingle;
  qDouble.SetSource(m_sDouble, 0, 0, IVector3D(4, 3, 2), IVector3D(1, 1, 1));
  qSingle.SetSource(m_sSingle, 0, 0, IVector3D(4, 3, 2), IVector3D(1, 1, 1));
  QCOMPARE(qDouble.GetPrecisionCode(), 1);
  QCOMPARE(qSingle.GetPrecisionCode(), 0);
  QCOMPARE(qDouble.GetDataSize(), qint64(192));
  QCOMPARE(qSingle.GetDataSize(), qint64(96));
  QCOMPARE(qDouble.GetLoadedSize(), qint64(0));
  QCOMPARE(qDouble.GetScalarAt(4, 3, 2), 23.0);
  QCOMPARE(qSingle.GetVectorValueAt(2, 1, 1), DVector3D(1, 1, 1));
  QCOMPARE(qDouble.GetLoadedSize(), qint64(192));
  QCOMPARE(qDouble.GetDataSize(), qint64(192));
  QCOMPARE(qSingle.GetLoadedSize(), qint64(96));

  // Unloaded, then read again on the next access.
  qDouble.Unload();
  QCOMPARE(qDouble.GetLoadedSize(), qint64(0));
  QVERIFY(!qDouble.GetDoubleValues());
  QCOMPARE(qDouble.GetScalarAtIndex(5), 5.0);
  QCOMPARE(qDouble.GetLoadedSize(), qint64(192));

  // An empty block loads nothing and reads 0.
  CSolutionDoublePrecision qEmpty;
  qEmpty.SetSource(m_sDouble, 0, 0, IVector3D(0, 3, 2), IVector3D(1, 1, 1));
  QCOMPARE(qEmpty.GetScalarAtIndex(0), 0.0);
  QCOMPARE(qEmpty.GetLoadStatus(), qint32(NotLoaded));
}

void TestSolutionStorage::readsOutsideTheBlock_data()
{
  QTest::addColumn<QString>("sForm");
  QTest::addColumn<IVector3D>("nAddress");  // (n, 0, 0) for a linear index
  QTest::addColumn<double>("dExpected");

  // (4, 3, 2) block whose value is its linear index.
  QTest::newRow("linear, last") << "linear" << IVector3D(23, 0, 0) << 23.0;
  QTest::newRow("linear, one past the end: last row") << "linear" << IVector3D(24, 0, 0) << 20.0;
  QTest::newRow("linear, far past the end") << "linear" << IVector3D(1000001, 0, 0) << 21.0;
  QTest::newRow("linear, -1: first point") << "linear" << IVector3D(-1, 0, 0) << 0.0;
  QTest::newRow("ijk inside") << "ijk" << IVector3D(2, 2, 2) << 17.0;
  // A coordinate past its row is clamped into the row, never carried into
  // the next row or plane.
  QTest::newRow("i past its row") << "ijk" << IVector3D(5, 1, 1) << 3.0;
  QTest::newRow("j past its plane") << "ijk" << IVector3D(1, 4, 1) << 8.0;
  QTest::newRow("i below 1") << "ijk" << IVector3D(0, 2, 1) << 4.0;
  QTest::newRow("all past the end") << "ijk" << IVector3D(5, 3, 2) << 23.0;
  QTest::newRow("k past the end") << "ijk" << IVector3D(4, 3, 3) << 23.0;
  QTest::newRow("far outside") << "ijk" << IVector3D(-100, 100, -100) << 8.0;
}

void TestSolutionStorage::readsOutsideTheBlock()
{
  QFETCH(QString, sForm);
  QFETCH(IVector3D, nAddress);
  QFETCH(double, dExpected);
  CSolutionDoublePrecision qDouble;
  CSolutionSinglePrecision qSingle;
  qDouble.SetSource(m_sDouble, 0, 0, IVector3D(4, 3, 2), IVector3D(1, 1, 1));
  qSingle.SetSource(m_sSingle, 0, 0, IVector3D(4, 3, 2), IVector3D(1, 1, 1));
  for (CSolution* p : {static_cast<CSolution*>(&qDouble), static_cast<CSolution*>(&qSingle)})
  {
    if (sForm == "linear")
    {
      QCOMPARE(p->GetScalarAtIndex(nAddress.i), dExpected);
      QCOMPARE(p->GetVectorValueAtIndex(nAddress.i), DVector3D(dExpected, dExpected, dExpected));
    }
    else
    {
      const qint64 nIJK[3] = {nAddress.i, nAddress.j, nAddress.k};
      QCOMPARE(p->GetScalarAt(nAddress.i, nAddress.j, nAddress.k), dExpected);
      QCOMPARE(p->GetScalarAtIJK(nAddress), dExpected);
      QCOMPARE(p->getScalar(nIJK), dExpected);
      DVector3D dVector;
      p->GetVector(nIJK, dVector);
      QCOMPARE(dVector, DVector3D(dExpected, dExpected, dExpected));
    }
  }
}

void TestSolutionStorage::integerCodedValues()
{
  const qint64 nIJK[3] = {1, 1, 1};
  const qint64 nNext[3] = {2, 1, 1};

  CSolutionByteSinglePrecision qSingle;
  qSingle.SetSource("none", 0, 0, IVector3D(2, 1, 1), IVector3D(1, 1, 1));
  QVERIFY(qSingle.AllocateValues(2));
  const quint32 nAll = 0xffffffffu;
  const float fOne = 1.0f;
  std::memcpy(qSingle.GetFloatValues(), &nAll, 4);
  std::memcpy(qSingle.GetFloatValues() + 1, &fOne, 4);
  QCOMPARE(qSingle.getScalar(nIJK), 4294967295.0);
  QCOMPARE(qSingle.getByteScalar(nIJK), quint32(4294967295u));
  QCOMPARE(qSingle.getScalar(nNext), 1065353216.0);
  QCOMPARE(qSingle.GetScalarAtIndex(1), 1065353216.0);
  // Ranges see the decoded codes.
  QCOMPARE(qSingle.GetValueRange(0, true), SValueRange(1065353216.0, 4294967295.0));
  // Integers handed in become codes that read back as themselves.
  const qint32 nFlags[2] = {0, 1};
  qSingle.SetValuesFromIntegers(nFlags, 2);
  QCOMPARE(qSingle.getScalar(nNext), 1.0);
  QCOMPARE(qSingle.getByteScalar(nNext), quint32(1));

  CSolutionByteDoublePrecision qDouble;
  qDouble.SetSource("none", 0, 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1));
  QVERIFY(qDouble.AllocateValues(1));
  const quint64 nTop = quint64(1) << 63;
  std::memcpy(qDouble.GetDoubleValues(), &nTop, 8);
  QCOMPARE(qDouble.getScalar(nIJK), 9223372036854775808.0);
  QCOMPARE(qDouble.getByteScalar(nIJK), quint32(0));

  // The real kinds take the integers as reals.
  CSolutionSinglePrecision qReal;
  qReal.SetSource("none", 0, 0, IVector3D(2, 1, 1), IVector3D(1, 1, 1));
  QVERIFY(qReal.AllocateValues(2));
  qReal.SetValuesFromIntegers(nFlags, 5);  // a count past the array is cut short
  QCOMPARE(qReal.getScalar(nNext), 1.0);
}

void TestSolutionStorage::constantIntegers_data()
{
  QTest::addColumn<int>("nKind");
  QTest::addColumn<qint32>("nValue");
  QTest::addColumn<double>("dRead");
  // Integer-coded cells hold the integer's unsigned word.
  QTest::newRow("codes-single") << 0 << qint32(1) << 1.0;
  QTest::newRow("codes-double") << 1 << qint32(-1) << 4294967295.0;
  QTest::newRow("reals-single") << 2 << qint32(1) << 1.0;
  QTest::newRow("reals-double") << 3 << qint32(-2) << -2.0;
  QTest::newRow("cgns") << 4 << qint32(1) << 1.0;
}

void TestSolutionStorage::constantIntegers()
{
  // A constant variable (the blanking of a grid without blanking) fills the
  // allocated values as SetValuesFromIntegers would from an array of the
  // value, and a count past them, however large, is cut short without an
  // array of that count being made.
  QFETCH(int, nKind);
  QFETCH(qint32, nValue);
  QFETCH(double, dRead);
  const qint64 nHuge = qint64(1) << 62;
  if (nKind == 4)
  {
    CSolutionCGNS q;
    QVERIFY(q.AllocateValues(3));
    q.SetValuesToInteger(nValue, nHuge);
    for (int n = 0; n < 3; ++n)
      QCOMPARE(q.GetDoubleValues()[n], dRead);
    return;
  }
  std::unique_ptr<CSolution> p;
  switch (nKind)
  {
  case 0: p.reset(new CSolutionByteSinglePrecision); break;
  case 1: p.reset(new CSolutionByteDoublePrecision); break;
  case 2: p.reset(new CSolutionSinglePrecision); break;
  default: p.reset(new CSolutionDoublePrecision); break;
  }
  p->SetSource("none", 0, 0, IVector3D(3, 1, 1), IVector3D(1, 1, 1));
  QVERIFY(p->AllocateValues(3));
  p->SetValuesToInteger(nValue, nHuge);
  for (int n = 0; n < 3; ++n)
    QCOMPARE(p->GetScalarAtIndex(n), dRead);
  // The same as from an array of the value.
  const qint32 nValues[3] = {nValue, nValue, nValue};
  p->SetValuesToInteger(7, 3);
  p->SetValuesFromIntegers(nValues, 3);
  QCOMPARE(p->GetScalarAtIndex(2), dRead);
}

void TestSolutionStorage::rangesAndSearches()
{
  // Doubles are compared in single precision: 1.00000001 ties with 1.0,
  // and the first of equal values wins.
  CSolutionDoublePrecision q;
  q.SetSource("none", 0, 0, IVector3D(3, 1, 1), IVector3D(1, 1, 1));
  QVERIFY(q.AllocateValues(3));
  q.GetDoubleValues()[0] = 1.0;
  q.GetDoubleValues()[1] = 1.00000001;
  q.GetDoubleValues()[2] = 1.0;
  QCOMPARE(q.GetValueRange(1, true), SValueRange(1.0, 1.0));
  QCOMPARE(q.GetMinValueIJK(0), IVector3D(1, 1, 1));
  QCOMPARE(q.GetMaxValueIJK(2), IVector3D(1, 1, 1));

  // The search lists matches in storage order, i fastest.
  CSolutionDoublePrecision qFile;
  qFile.SetSource(m_sDouble, 0, 0, IVector3D(4, 3, 2), IVector3D(1, 1, 1));
  QVector<IVector3D> qPoints(5, IVector3D(-1, -1, -1));
  QCOMPARE(qFile.FindPointsInRanges({{1, 1}, {12, 13}, {12, 12}}, qPoints), qint64(3));
  QCOMPARE(qPoints.at(0), IVector3D(2, 1, 1));
  QCOMPARE(qPoints.at(1), IVector3D(1, 1, 2));
  QCOMPARE(qPoints.at(2), IVector3D(2, 1, 2));
  QCOMPARE(qPoints.at(3), IVector3D(-1, -1, -1));
  QCOMPARE(qFile.GetValueRange(0, true), SValueRange(0.0, 23.0));
  QCOMPARE(qFile.GetMaxValueIJK(0), IVector3D(4, 3, 2));
}

void TestSolutionStorage::convertedCopies()
{
  CSolutionDoublePrecision qDouble;
  qDouble.SetSource(m_sDouble, 0, 0, IVector3D(4, 3, 2), IVector3D(1, 1, 1));
  // Nothing resident: no copy, and asking does not load.
  QVERIFY(!qDouble.GetFloatValues());
  QCOMPARE(qDouble.GetLoadedSize(), qint64(0));
  QCOMPARE(qDouble.GetScalarAtIndex(0), 0.0);
  const float* pFloats = qDouble.GetFloatValues();
  QVERIFY(pFloats);
  QCOMPARE(pFloats[23], 23.0f);
  QCOMPARE(qDouble.GetFloatValues(), pFloats);  // made once
  QCOMPARE(qDouble.GetLoadedSize(), qint64(192));  // copies are not counted
  qDouble.FreeConvertedValues();
  QVERIFY(qDouble.GetDoubleValues());

  CSolutionSinglePrecision qSingle;
  qSingle.SetSource(m_sSingle, 0, 0, IVector3D(4, 3, 2), IVector3D(1, 1, 1));
  QCOMPARE(qSingle.GetScalarAtIndex(7), 7.0);
  QVERIFY(qSingle.GetDoubleValues());
  QCOMPARE(qSingle.GetDoubleValues()[7], 7.0);
}

void TestSolutionStorage::concurrentFirstReads()
{
  // Several threads touch an unloaded solution at once: one reads the file,
  // the others wait and find it resident; none sees a half-read block.
  const IVector3D n(64, 64, 32);
  const QString sFile = WriteFile("large.fun", FunctionFile(n, true, 0.5));
  QVERIFY(!sFile.isEmpty());
  const qint64 nPoints = n.i * n.j * n.k;
  for (int nRound = 0; nRound < 5; ++nRound)
  {
    CSolutionDoublePrecision q;
    q.SetSource(sFile, 0, 0, n, IVector3D(1, 1, 1));
    std::vector<std::thread> qThreads;
    std::vector<int> qWrong(4, 0);
    for (int t = 0; t < 4; ++t)
    {
      qThreads.emplace_back([&q, &qWrong, t, nPoints]() {
        for (qint64 p = nPoints - 1 - t; p >= 0; p -= 97)
        {
          if (q.GetScalarAtIndex(p) != double(p) + 0.5)
            ++qWrong[size_t(t)];
        }
      });
    }
    for (std::thread& qThread : qThreads)
      qThread.join();
    for (int t = 0; t < 4; ++t)
      QCOMPARE(qWrong[size_t(t)], 0);
  }
}

void TestSolutionStorage::memoryLimit()
{
  // Room for one 192-byte block: reading the second unloads the first,
  // which reads its file again when touched.
  CPreferences::Instance().SetInt("Data.MemoryLimitByte", 300, 0);
  CSolutionDoublePrecision qFirst, qSecond;
  qFirst.SetSource(m_sDouble, 0, 0, IVector3D(4, 3, 2), IVector3D(1, 1, 1));
  qSecond.SetSource(m_sDouble, 0, 0, IVector3D(4, 3, 2), IVector3D(1, 1, 1));
  QCOMPARE(qFirst.GetScalarAtIndex(3), 3.0);
  QCOMPARE(qSecond.GetScalarAtIndex(4), 4.0);
  QCOMPARE(qFirst.GetLoadedSize(), qint64(0));
  QCOMPARE(qSecond.GetLoadedSize(), qint64(192));
  QCOMPARE(qFirst.GetScalarAtIndex(23), 23.0);
  QCOMPARE(qSecond.GetLoadedSize(), qint64(0));
  CPreferences::Instance().SetInt("Data.MemoryLimitByte", 0, 0);
}

QTEST_GUILESS_MAIN(TestSolutionStorage)
#include "tst_solutionstorage.moc"
