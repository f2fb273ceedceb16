// PLOT3D solution files written by gfortran (framed records with 4- and
// 8-byte markers, stream files without) are recognised by their exact size,
// and the computed offsets land on the values the writer put there.
#include "solution/solutionio.h"

#include "support/testenv.h"

#include <QtTest>

#include <cstring>

// Test data columns hold their values in QVariant, so the block list needs a declared metatype
// before addColumn and QFETCH can carry it.
Q_DECLARE_METATYPE(QVector<SSolutionBlockSize>)

namespace {

// The variable count matters to function files; the Q and grid rows below leave it at 0.
SSolutionBlockSize Block(qint64 i, qint64 j, qint64 k, qint64 nVariables = 0)
{
  SSolutionBlockSize qBlock;
  qBlock.m_nI = i;
  qBlock.m_nJ = j;
  qBlock.m_nK = k;
  qBlock.m_nVariables = nVariables;
  return qBlock;
}

// The value the writer stored at point p (from 0) of variable v of block b (from 0).
double Expected(int b, int v, qint64 p)
{
  // Variable 2 of block 1 at point 5 is 2000 + 200 + 5 = 2205. The values used here are small
  // whole numbers, which 4-byte reals hold exactly too, so one expectation serves both precisions.
  return 1000.0 * (b + 1) + 100.0 * v + double(p);
}

} // namespace

class TestSolutionIOFiles : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void recognisedAndAddressed_data();
  void recognisedAndAddressed();

private:
  // Returns false when the file does not open, the seek fails or fewer than nBytes arrive; pData
  // must have room for nBytes.
  bool ReadAt(const QString& sFile, qint64 nOffset, void* pData, int nBytes);
  // Gives -1 when the read fails, a value that none of the expectations uses.
  double ReadReal(const QString& sFile, qint64 nOffset, int nWidth);

  // Holds the compiled writers and the files they produce for all the rows, and is deleted with
  // the test object.
  QTemporaryDir m_qDir;
};

// The marker width is a compiler option, not a run-time choice, so the same source is built and
// run once for each width.
void TestSolutionIOFiles::initTestCase()
{
  QVERIFY(m_qDir.isValid());
  const QString sSource = TestEnv::DataPath("solution/write_solution_files.f90");
  for (int nMarker : {4, 8})
  {
    const QString sProgram = m_qDir.filePath(QString("write%1").arg(nMarker));
    QProcess qCompile;
    qCompile.setWorkingDirectory(m_qDir.path());
    qCompile.start("gfortran", {QString("-frecord-marker=%1").arg(nMarker), "-o", sProgram, sSource});
    QVERIFY(qCompile.waitForFinished(60000));
    QVERIFY2(qCompile.exitCode() == 0, qCompile.readAllStandardError().constData());
    QProcess qRun;
    // The writer runs in the temporary directory, where recognisedAndAddressed then looks for its
    // .bin files.
    qRun.setWorkingDirectory(m_qDir.path());
    // The suffix keeps the two runs apart: q48.bin has 4-byte markers, q48_m8.bin 8-byte ones.
    qRun.start(sProgram, {nMarker == 4 ? QString() : QString("_m8")});
    QVERIFY(qRun.waitForFinished(60000));
    QCOMPARE(qRun.exitCode(), 0);
  }
}

void TestSolutionIOFiles::recognisedAndAddressed_data()
{
  QTest::addColumn<QString>("sFile");
  QTest::addColumn<QVector<SSolutionBlockSize>>("qBlocks");
  QTest::addColumn<int>("nCode");
  QTest::addColumn<int>("nMarkerWidth");

  // The two blocks differ in size, 24 and 12 points, so an offset computed from the wrong block
  // misses its value.
  const QVector<SSolutionBlockSize> qTwo{Block(3, 4, 2), Block(2, 2, 3)};
  const QVector<SSolutionBlockSize> qOne{Block(5, 3, 2)};
  const QVector<SSolutionBlockSize> qFunction{Block(3, 4, 2, 3), Block(2, 2, 3, 2)};
  const QVector<SSolutionBlockSize> qFlat{Block(3, 4, 1), Block(2, 5, 1)};
  const QVector<SSolutionBlockSize> qFlatQ{Block(6, 7, 1)};
  for (int nMarker : {4, 8})
  {
    const QString sSuffix = nMarker == 4 ? QString() : QString("_m8");
    const QByteArray qTag = nMarker == 4 ? QByteArray() : QByteArray(", 8-byte markers");
    QTest::newRow("multi-block Q file" + qTag) << "q48" + sSuffix << qTwo << 48 << nMarker;
    QTest::newRow("single-block Q file" + qTag) << "q49" + sSuffix << qOne << 49 << nMarker;
    QTest::newRow("multi-block function file" + qTag) << "f52" + sSuffix << qFunction << 52 << nMarker;
    QTest::newRow("multi-block grid with blanking" + qTag) << "g56" + sSuffix << qTwo << 56 << nMarker;
    QTest::newRow("2-D grid with blanking" + qTag) << "g88" + sSuffix << qFlat << 88 << nMarker;
    QTest::newRow("2-D single-precision Q file" + qTag) << "q97" + sSuffix << qFlatQ << 97 << nMarker;
  }
  // Plain files have no markers, so one row each is enough and the expected marker width is 0.
  QTest::newRow("plain multi-block Q file") << "q50" << qTwo << 50 << 0;
  QTest::newRow("plain single-block Q file") << "q51" << qOne << 51 << 0;
}

void TestSolutionIOFiles::recognisedAndAddressed()
{
  QFETCH(QString, sFile);
  QFETCH(QVector<SSolutionBlockSize>, qBlocks);
  QFETCH(int, nCode);
  QFETCH(int, nMarkerWidth);
  const QString sPath = m_qDir.filePath(sFile + ".bin");
  const qint64 nSize = QFileInfo(sPath).size();
  QVERIFY(nSize > 0);

  // Recognised by size: the file's own code, 4-byte integers, its markers.
  const QVector<SSolutionSizeMatch> qMatches = MatchSolutionFileSize(nCode, nSize, qBlocks);
  QVERIFY(!qMatches.isEmpty());
  // Several layouts can share a size; the first match has to be the one with 4-byte integers and
  // the writer's markers.
  const SSolutionSizeMatch qLayout = qMatches.first();
  QCOMPARE(qLayout.m_nIntegerWidth, 4);
  QCOMPARE(qLayout.m_nMarkerWidth, nMarkerWidth);
  QCOMPARE(PredictSolutionFileSize(nCode, qBlocks, 4, nMarkerWidth), nSize);
  QVERIFY(MatchSolutionFileSize(nCode, nSize + 1, qBlocks).isEmpty());

  // The dimension record's leading marker holds its length.
  if (nMarkerWidth > 0)
  {
    // A multi-block file starts with a record holding the 4-byte block count, framed by two
    // markers, so the dimension record begins at byte 12 with 4-byte markers and 20 with 8-byte
    // ones.
    const qint64 nMarkerAt = IsMultiBlockSolutionType(nCode) ? 2 * nMarkerWidth + 4 : 0;
    // A 4-byte marker fills half of this variable; starting from zero leaves the other half clear,
    // which gives the right number on a little-endian machine.
    qint64 nMarker = 0;
    QVERIFY(ReadAt(sPath, nMarkerAt, &nMarker, nMarkerWidth));
    QCOMPARE(nMarker, SolutionDimensionRecordLength(nCode, qBlocks.size(), 4));
  }

  const int nReal = IsDoublePrecisionSolutionType(nCode) ? 8 : 4;
  const int d = IsThreeDimensionalSolutionType(nCode) ? 3 : 2;
  for (int b = 0; b < qBlocks.size(); ++b)
  {
    const qint64 nPoints = qBlocks[b].m_nI * qBlocks[b].m_nJ * qBlocks[b].m_nK;
    // A grid has one column for each coordinate. The integer blanking column is left out here and
    // checked further down.
    int nVariables = d;
    if (IsQFileType(nCode))
      nVariables = d == 3 ? 5 : 4;
    else if (IsFunctionFileType(nCode))
      nVariables = int(qBlocks[b].m_nVariables);
    for (int v = 0; v < nVariables; ++v)
    {
      const qint64 nOffset = SolutionValueOffset(qLayout, qBlocks, b, v);
      QVERIFY(nOffset > 0);
      QCOMPARE(ReadReal(sPath, nOffset, nReal), Expected(b, v, 0));
      // The last point lies P - 1 reals after the first: 23 x 8 = 184 bytes on for 24 points in
      // double precision.
      QCOMPARE(ReadReal(sPath, nOffset + (nPoints - 1) * nReal, nReal), Expected(b, v, nPoints - 1));
    }
    // Blanking has index 3 in 2-D grids as well, so the first index past a blanked grid is 4
    // whatever its dimension.
    const int nBeyond = IsBlankedGridSolutionType(nCode) ? 4 : nVariables;
    QCOMPARE(SolutionValueOffset(qLayout, qBlocks, b, nBeyond), qint64(-1));

    if (IsBlankedGridSolutionType(nCode))
    {
      // Blanking values are 4-byte integers whatever the width of the reals. In a block of 24
      // points the first block's run from 7 to 30.
      const qint64 nOffset = SolutionValueOffset(qLayout, qBlocks, b, 3);
      qint32 nFirst = 0;
      qint32 nLast = 0;
      QVERIFY(ReadAt(sPath, nOffset, &nFirst, 4));
      QVERIFY(ReadAt(sPath, nOffset + (nPoints - 1) * 4, &nLast, 4));
      QCOMPARE(nFirst, 7 * (b + 1));
      QCOMPARE(qint64(nLast), 7 * (b + 1) + nPoints - 1);
    }
    if (IsQFileType(nCode))
    {
      const qint64 nOffset = QFileHeaderOffset(qLayout, qBlocks, b);
      // The first and fourth of the header's four reals are checked: 0.5 and 2.5 for block 0, 1.5
      // and 3.5 for block 1.
      QCOMPARE(ReadReal(sPath, nOffset, nReal), b + 0.5);
      QCOMPARE(ReadReal(sPath, nOffset + 3 * nReal, nReal), b + 2.5);
    }
  }
}

bool TestSolutionIOFiles::ReadAt(const QString& sFile, qint64 nOffset, void* pData, int nBytes)
{
  QFile qFile(sFile);
  return qFile.open(QIODevice::ReadOnly) && qFile.seek(nOffset) &&
         qFile.read(static_cast<char*>(pData), nBytes) == nBytes;
}

double TestSolutionIOFiles::ReadReal(const QString& sFile, qint64 nOffset, int nWidth)
{
  if (nWidth == 8)
  {
    double dValue = -1;
    return ReadAt(sFile, nOffset, &dValue, 8) ? dValue : -1;
  }
  float fValue = -1;
  return ReadAt(sFile, nOffset, &fValue, 4) ? double(fValue) : -1;
}

// A main of its own lets the program leave with the skip code before any test runs when there is
// no compiler to write the files.
int main(int argc, char** argv)
{
  QCoreApplication qApplication(argc, argv);
  if (QStandardPaths::findExecutable("gfortran").isEmpty())
  {
    fprintf(stderr, "gfortran is not installed\n");
    return TestEnv::SkipExitCode;
  }
  TestSolutionIOFiles qTest;
  return QTest::qExec(&qTest, argc, argv);
}

#include "tst_solutioniofiles.moc"
