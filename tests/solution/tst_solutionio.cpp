// Tests of the PLOT3D solution file codes and of the size and offset
// arithmetic that recognises a file by its exact size.
#include "solution/solutionio.h"

#include <QtTest>

Q_DECLARE_METATYPE(QVector<SSolutionBlockSize>)

namespace {

SSolutionBlockSize Block(qint64 i, qint64 j, qint64 k, qint64 nVariables = 0)
{
  SSolutionBlockSize qBlock;
  qBlock.m_nI = i;
  qBlock.m_nJ = j;
  qBlock.m_nK = k;
  qBlock.m_nVariables = nVariables;
  return qBlock;
}

QString Describe(const QVector<SSolutionSizeMatch>& qMatches)
{
  QStringList qParts;
  for (const SSolutionSizeMatch& qMatch : qMatches)
    qParts << QString("%1/I%2/M%3").arg(qMatch.m_nCode).arg(qMatch.m_nIntegerWidth).arg(qMatch.m_nMarkerWidth);
  return qParts.join(' ');
}

} // namespace

class TestSolutionIO : public QObject
{
  Q_OBJECT

private slots:
  void codePredicates();
  void workedExamples();
  void lowestCodeWins();
  void limits_data();
  void limits();
  void offsetsRefuseWhatTheFileDoesNotHold();
  void offsetsOfManyBlocks();
};

void TestSolutionIO::codePredicates()
{
  // Each code is 48 + 32 (2-D) + 16 (4-byte reals) + 4 kind + 2 (plain) + (single-block).
  for (int nCode = 40; nCode <= 120; ++nCode)
  {
    const bool bSolution = nCode >= 48 && nCode <= 111;
    const int n = nCode - 48;
    const int nKind = (n / 4) % 4;
    const QByteArray qRow = QByteArray::number(nCode);
    QVERIFY2(IsThreeDimensionalSolutionType(nCode) == (bSolution && n / 32 == 0), qRow);
    QVERIFY2(IsDoublePrecisionSolutionType(nCode) == (bSolution && (n / 16) % 2 == 0), qRow);
    QVERIFY2(IsQFileType(nCode) == (bSolution && nKind == 0), qRow);
    QVERIFY2(IsFunctionFileType(nCode) == (bSolution && nKind == 1), qRow);
    QVERIFY2(IsBlankedGridSolutionType(nCode) == (bSolution && nKind == 2), qRow);
    QVERIFY2(IsUnblankedGridSolutionType(nCode) == (bSolution && nKind == 3), qRow);
    QVERIFY2(HasRecordMarkersSolutionType(nCode) == (bSolution && (n / 2) % 2 == 0), qRow);
    QVERIFY2(IsMultiBlockSolutionType(nCode) == (bSolution && n % 2 == 0), qRow);
  }
  QCOMPARE(SolutionHeaderIntegerCount(52), 4);
  QCOMPARE(SolutionHeaderIntegerCount(84), 3);
  QCOMPARE(SolutionHeaderIntegerCount(92), 2);
  QCOMPARE(SolutionHeaderIntegerCount(47), 0);
}

void TestSolutionIO::workedExamples()
{
  // One 3-D Q block of 10 x 20 x 30 points, 8-byte reals, 4-byte integers.
  const QVector<SSolutionBlockSize> qOne{Block(10, 20, 30)};
  QCOMPARE(Describe(MatchSolutionFileSizes(240044, qOne)), QString("51/I4/M0"));
  QCOMPARE(Describe(MatchSolutionFileSizes(240068, qOne)), QString("49/I4/M4"));
  for (qint64 nSize : {240043, 240045, 240067, 240069})
    QVERIFY2(MatchSolutionFileSizes(nSize, qOne).isEmpty(), qPrintable(QString::number(nSize)));

  // Two such blocks, code 48 with 4-byte integers and markers.
  const QVector<SSolutionBlockSize> qTwo{Block(10, 20, 30), Block(10, 20, 30)};
  const QVector<SSolutionSizeMatch> qMatches = MatchSolutionFileSizes(480140, qTwo);
  QCOMPARE(Describe(qMatches), QString("48/I4/M4"));
  QCOMPARE(SolutionValueOffset(qMatches[0], qTwo, 1, 2), qint64(336136));
  QCOMPARE(QFileHeaderOffset(qMatches[0], qTwo, 1), qint64(240096));
  QVERIFY(MatchSolutionFileSizes(480139, qTwo).isEmpty());
  QVERIFY(MatchSolutionFileSizes(480141, qTwo).isEmpty());

  // The dimension record's markers hold n x h x I.
  QCOMPARE(SolutionDimensionRecordLength(48, 2, 4), qint64(24));
  QCOMPARE(SolutionDimensionRecordLength(52, 3, 8), qint64(96));
  QCOMPARE(SolutionDimensionRecordLength(49, 2, 4), qint64(-1));
}

void TestSolutionIO::lowestCodeWins()
{
  // One 2-D block of 7 x 9 points whose file is 8 + 16 + 16 P bytes fits
  // five codes: 93 (8-byte reals, unblanked grid, framed single-block, 2I +
  // 4M = 24), 94 (its plain multi-block twin with 8-byte integers, I + 2I =
  // 24), 99 (Q file of 4-byte reals, plain single-block, 2I + 4R = 24), 103
  // (function file of four variables, 3I = 24) and 106 (blanked grid of
  // 4-byte reals with 8-byte integers, plain multi-block, I + 2I = 24). They
  // come in increasing order, so the probe's answer is 93.
  const QVector<SSolutionBlockSize> qBlocks{Block(7, 9, 1, 4)};
  const qint64 nSize = 8 + 16 + 16 * 63;
  QCOMPARE(Describe(MatchSolutionFileSizes(nSize, qBlocks)), QString("93/I4/M4 94/I8/M0 99/I4/M0 103/I8/M0 106/I8/M0"));

  // Within a framed code, marker width 4 is tried before 8, and within it
  // integer width 4 before 8: a single 3-D function block (four header
  // integers) costs 4I + 4M around its values, so 8-byte integers in 4-byte
  // markers and 4-byte integers in 8-byte markers tie at 48 bytes.
  const QVector<SSolutionBlockSize> qFunction{Block(5, 5, 1, 2)};
  QCOMPARE(PredictSolutionFileSize(69, qFunction, 4, 8), qint64(48 + 200));
  QCOMPARE(Describe(MatchSolutionFileSize(69, 248, qFunction)), QString("69/I8/M4 69/I4/M8"));
}

void TestSolutionIO::limits_data()
{
  QTest::addColumn<int>("nCode");
  QTest::addColumn<QVector<SSolutionBlockSize>>("qBlocks");
  QTest::addColumn<int>("nIntegerWidth");
  QTest::addColumn<int>("nMarkerWidth");
  QTest::addColumn<bool>("bAccepted");

  const SSolutionBlockSize qUnit = Block(1, 1, 1, 1);
  QTest::newRow("no block") << 48 << QVector<SSolutionBlockSize>() << 4 << 4 << false;
  QTest::newRow("10,000 blocks") << 48 << QVector<SSolutionBlockSize>(10000, qUnit) << 4 << 4 << true;
  QTest::newRow("10,001 blocks") << 48 << QVector<SSolutionBlockSize>(10001, qUnit) << 4 << 4 << false;
  QTest::newRow("two blocks in a single-block code") << 49 << QVector<SSolutionBlockSize>(2, qUnit) << 4 << 4 << false;
  QTest::newRow("dimension 0") << 51 << QVector<SSolutionBlockSize>{Block(10, 0, 3)} << 4 << 0 << false;
  QTest::newRow("negative dimension") << 51 << QVector<SSolutionBlockSize>{Block(-10, 2, 3)} << 4 << 0 << false;
  QTest::newRow("dimension 32,001") << 51 << QVector<SSolutionBlockSize>{Block(1, 1, 32001)} << 4 << 0 << false;
  QTest::newRow("32,000 in every direction") << 51 << QVector<SSolutionBlockSize>{Block(32000, 32000, 32000)} << 4 << 0 << true;
  QTest::newRow("2-D block with k of 2") << 83 << QVector<SSolutionBlockSize>{Block(10, 10, 2)} << 4 << 0 << false;
  QTest::newRow("function file, 0 variables") << 55 << QVector<SSolutionBlockSize>{Block(2, 2, 2, 0)} << 4 << 0 << false;
  QTest::newRow("function file, 101 variables") << 55 << QVector<SSolutionBlockSize>{Block(2, 2, 2, 101)} << 4 << 0 << false;
  QTest::newRow("function file, 100 variables") << 55 << QVector<SSolutionBlockSize>{Block(2, 2, 2, 100)} << 4 << 0 << true;
  QTest::newRow("function file, second block without variables")
      << 54 << QVector<SSolutionBlockSize>{Block(2, 2, 2, 3), Block(2, 2, 2, 0)} << 4 << 0 << false;
  QTest::newRow("Q file ignores the variable count") << 51 << QVector<SSolutionBlockSize>{Block(2, 2, 2, 0)} << 4 << 0 << true;
  QTest::newRow("integer width 2") << 51 << QVector<SSolutionBlockSize>{Block(2, 2, 2)} << 2 << 0 << false;
  QTest::newRow("framed code without markers") << 49 << QVector<SSolutionBlockSize>{Block(2, 2, 2)} << 4 << 0 << false;
  QTest::newRow("plain code ignores the marker width") << 51 << QVector<SSolutionBlockSize>{Block(2, 2, 2)} << 8 << 8 << true;
  QTest::newRow("grid code 47") << 47 << QVector<SSolutionBlockSize>{Block(2, 2, 2)} << 4 << 4 << false;
  QTest::newRow("code 112") << 112 << QVector<SSolutionBlockSize>{Block(2, 2, 2)} << 4 << 4 << false;
  // 10,000 blocks of 32,000^3 points with 100 variables: each block is
  // valid, the file size (about 2.6e20 bytes) does not fit 63 bits.
  QTest::newRow("size overflows")
      << 52 << QVector<SSolutionBlockSize>(10000, Block(32000, 32000, 32000, 100)) << 8 << 8 << false;
}

void TestSolutionIO::limits()
{
  QFETCH(int, nCode);
  QFETCH(QVector<SSolutionBlockSize>, qBlocks);
  QFETCH(int, nIntegerWidth);
  QFETCH(int, nMarkerWidth);
  QFETCH(bool, bAccepted);

  const qint64 nSize = PredictSolutionFileSize(nCode, qBlocks, nIntegerWidth, nMarkerWidth);
  QCOMPARE(nSize > 0, bAccepted);
  if (!bAccepted)
  {
    QCOMPARE(nSize, qint64(-1));
    QVERIFY(MatchSolutionFileSize(nCode, 1000, qBlocks).isEmpty());
    const SSolutionSizeMatch qLayout{nCode, nIntegerWidth, nMarkerWidth};
    QCOMPARE(SolutionValueOffset(qLayout, qBlocks, qBlocks.size() - 1, 0), qint64(-1));
    return;
  }
  // An accepted layout is found again from the size it predicts.
  const QVector<SSolutionSizeMatch> qMatches = MatchSolutionFileSize(nCode, nSize, qBlocks);
  QVERIFY(!qMatches.isEmpty());
  bool bFound = false;
  for (const SSolutionSizeMatch& qMatch : qMatches)
    bFound = bFound || qMatch.m_nIntegerWidth == nIntegerWidth;
  QVERIFY2(bFound, qPrintable(Describe(qMatches)));
}

void TestSolutionIO::offsetsRefuseWhatTheFileDoesNotHold()
{
  const QVector<SSolutionBlockSize> q3D{Block(4, 3, 2, 2), Block(2, 2, 2, 5)};
  const QVector<SSolutionBlockSize> q2D{Block(4, 3, 1, 2)};
  // Q files: five variables in 3-D, four in 2-D.
  QVERIFY(SolutionValueOffset({48, 4, 4}, q3D, 1, 4) > 0);
  QCOMPARE(SolutionValueOffset({48, 4, 4}, q3D, 1, 5), qint64(-1));
  QCOMPARE(SolutionValueOffset({83, 4, 0}, q2D, 0, 4), qint64(-1));
  // Function files: each block's own count.
  QCOMPARE(SolutionValueOffset({52, 4, 4}, q3D, 0, 2), qint64(-1));
  QVERIFY(SolutionValueOffset({52, 4, 4}, q3D, 1, 4) > 0);
  // Grid layouts: the blanking column only with blanking; no third
  // coordinate in 2-D.
  QVERIFY(SolutionValueOffset({56, 4, 4}, q3D, 0, 3) > 0);
  QCOMPARE(SolutionValueOffset({60, 4, 4}, q3D, 0, 3), qint64(-1));
  QCOMPARE(SolutionValueOffset({90, 4, 0}, q2D, 0, 2), qint64(-1));
  // Block and variable indexes, the layout's widths.
  QCOMPARE(SolutionValueOffset({48, 4, 4}, q3D, 2, 0), qint64(-1));
  QCOMPARE(SolutionValueOffset({48, 4, 4}, q3D, -1, 0), qint64(-1));
  QCOMPARE(SolutionValueOffset({48, 4, 4}, q3D, 0, -1), qint64(-1));
  QCOMPARE(SolutionValueOffset({48, 4, 0}, q3D, 0, 0), qint64(-1));
  QCOMPARE(SolutionValueOffset({50, 4, 4}, q3D, 0, 0), qint64(-1));
  // Q headers exist in Q files only.
  QCOMPARE(QFileHeaderOffset({52, 4, 4}, q3D, 0), qint64(-1));
  QCOMPARE(QFileHeaderOffset({48, 4, 4}, q3D, 2), qint64(-1));
}

// Files of many blocks of mixed sizes (code 48: 3-D Q file of 8-byte reals,
// framed, 4-byte integers and markers): each block's header follows the
// last one's records, its values its header, and the last block ends where
// the predicted size does; lists that change, many lists read in turn, and
// a list that turns invalid.
void TestSolutionIO::offsetsOfManyBlocks()
{
  const SSolutionSizeMatch qLayout{48, 4, 4};
  const auto fnBlocks = [](int nBlocks, int nShift) {
    QVector<SSolutionBlockSize> q;
    for (int b = 0; b < nBlocks; ++b)
      q << Block(1 + (b + nShift) % 5, 1 + (b + nShift) % 3, 2);
    return q;
  };
  const auto fnCheck = [&](const QVector<SSolutionBlockSize>& q) {
    const qint64 M = 4, R = 8;
    for (int b = 0; b + 1 < q.size(); ++b)
    {
      const qint64 P = q[b].m_nI * q[b].m_nJ * q[b].m_nK;
      const qint64 nHeader = QFileHeaderOffset(qLayout, q, b);
      if (QFileHeaderOffset(qLayout, q, b + 1) != nHeader + 4 * R + 2 * M + 5 * P * R + 2 * M)
        return QString("header of block %1").arg(b + 1);
      for (int v = 0; v < 5; ++v)
        if (SolutionValueOffset(qLayout, q, b, v) != nHeader + 4 * R + 2 * M + v * P * R)
          return QString("block %1, variable %2").arg(b).arg(v);
    }
    const SSolutionBlockSize& qLast = q.last();
    const qint64 nEnd = SolutionValueOffset(qLayout, q, q.size() - 1, 4) +
                        qLast.m_nI * qLast.m_nJ * qLast.m_nK * R + M;
    return nEnd == PredictSolutionFileSize(48, q, 4, 4) ? QString() : QString("end");
  };
  const QVector<SSolutionBlockSize> qMany = fnBlocks(300, 0);
  QCOMPARE(fnCheck(qMany), QString());
  // The same sizes in other places.
  QCOMPARE(fnCheck(fnBlocks(300, 1)), QString());
  // More lists than are kept, read in turn, then the first again.
  QVector<QVector<SSolutionBlockSize>> qLists;
  for (int n = 0; n < 10; ++n)
    qLists << fnBlocks(100 + n, n);
  for (int nRound = 0; nRound < 2; ++nRound)
    for (const QVector<SSolutionBlockSize>& q : qAsConst(qLists))
      QCOMPARE(fnCheck(q), QString());
  QCOMPARE(fnCheck(qMany), QString());
  // A block of no points: no offset of the list is given, before it or after.
  QVector<SSolutionBlockSize> qInvalid = qMany;
  qInvalid[150].m_nJ = 0;
  for (int b : {0, 149, 150, 299})
    QCOMPARE(SolutionValueOffset(qLayout, qInvalid, b, 0), qint64(-1));
  QCOMPARE(fnCheck(qMany), QString());
}

QTEST_APPLESS_MAIN(TestSolutionIO)
#include "tst_solutionio.moc"

