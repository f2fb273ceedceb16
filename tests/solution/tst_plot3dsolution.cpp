// PLOT3D solution files: probing, header reading and loading one variable of
// one block, against files that gfortran and cgns_to_plot3d write at run time
// (every value read is compared with the value its writer put there), and
// against damaged files, which must fail with a status and never yield values.

#include "grid/gridmanager.h"
#include "grid/memorymanager.h"
#include "solution/solutionio.h"
#include "solution/solutionmanager.h"
#include "solution/solutionprecision.h"
#include "support/solutionfixture.h"
#include "support/testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cgnslib.h>
#include <memory>
#include <sys/stat.h>

// Lets the block dimensions travel through QVariant, which the QTest data columns and QFETCH are
// built on.
Q_DECLARE_METATYPE(IVector3D)

namespace {

// Guards s_qLog, because Qt calls a message handler on whichever thread logs.
QMutex s_qLogMutex;
QStringList s_qLog;

// Once installed it takes the place of normal output: messages are kept as bare text, whatever
// their severity, and printed nowhere.
void CollectMessages(QtMsgType, const QMessageLogContext&, const QString& sText)
{
  QMutexLocker qLock(&s_qLogMutex);
  s_qLog << sText;
}

// The messages logged since the last call.
QStringList TakeLog()
{
  // Copying and clearing happen under one lock; a message arriving between two separate locks
  // would be lost.
  QMutexLocker qLock(&s_qLogMutex);
  QStringList qLog = s_qLog;
  s_qLog.clear();
  return qLog;
}

// What the generators write: value p (from 0) of variable v of block b (from 0).
double Expected(qint64 b, qint64 v, qint64 p)
{
  // Block 1, variable 2, point 11 gives 2000 + 200 + 11 = 2211. The generated files have fewer
  // than 100 points per block and fewer than 10 variables, so no two values in one coincide and a
  // wrong offset shows. These whole numbers are exact in single precision too, which allows
  // comparing with ==.
  return 1000.0 * double(b + 1) + 100.0 * double(v) + double(p);
}

// The storage has to match the precision of the file: loaderFailures shows that single storage on
// a double file is refused.
std::unique_ptr<CSolution> MakeStorage(bool bDouble)
{
  if (bDouble)
    return std::unique_ptr<CSolution>(new CSolutionDoublePrecision);
  return std::unique_ptr<CSolution>(new CSolutionSinglePrecision);
}

// Needed wherever a path is reused with other contents, as rejectedHeaders does with bad.bin;
// facts cached for the earlier file would otherwise answer for the new one.
void ForgetFiles()
{
  CSolutionManager::Instance()->ClearFileCaches();
  CGridManager::Instance()->clearFileCaches();
}


// Little-endian plain binary bytes, built field by field.
struct SBytes
{
  QByteArray q;
  // Copies the integer as it lies in memory, so the bytes are little-endian on a little-endian
  // machine. Returning the object lets calls be chained in file order.
  SBytes& Int(qint32 n)
  {
    q.append(reinterpret_cast<const char*>(&n), 4);
    return *this;
  }
  // Appends nCount doubles rising by one from dFirst, which is how Expected runs along the points
  // of one variable. A count of zero or less appends nothing.
  SBytes& Reals(qint64 nCount, double dFirst)
  {
    for (qint64 m = 0; m < nCount; ++m)
    {
      const double d = dFirst + double(m);
      q.append(reinterpret_cast<const char*>(&d), 8);
    }
    return *this;
  }
};

// A solution file from the CGNS converter: per zone, each Q variable's value
// at point p (from 0) of zone z (from 0).
double CGNSValue(int z, int v, qint64 p)
{
  // Zone 1, variable 2, point 3 gives 0.25 + 10000 + 2000 + 3 = 12003.25, which single precision
  // also holds exactly.
  return 0.25 + 10000.0 * z + 1000.0 * v + double(p);
}

// The zones differ in shape and in size, 24 and 30 points, so mixing them up cannot go unnoticed.
IVector3D CGNSZoneSize(int z)
{
  return z == 0 ? IVector3D(4, 3, 2) : IVector3D(2, 5, 3);
}

// Zone 1, axis 2, point 3 gives 1.5 + 200 + 1000 = 1201.5.
double CGNSCoordinate(int z, int a, qint64 p)
{
  return 0.5 * double(p) + 100.0 * a + 1000.0 * z;
}

// Writes a base with nZones structured zones, each with three coordinates and five flow variables.
// bOk keeps the first failure and stops the loops, but a file once opened is still closed.
bool WriteCGNS(const QString& sFile, int nZones)
{
  int nFile = 0, nBase = 0;
  if (cg_open(QFile::encodeName(sFile).constData(), CG_MODE_WRITE, &nFile) != CG_OK)
    return false;
  bool bOk = cg_base_write(nFile, "Base", 3, 3, &nBase) == CG_OK;
  const char* pNames[5] = {"Density", "MomentumX", "MomentumY", "MomentumZ", "EnergyStagnationDensity"};
  const char* pAxes[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
  for (int z = 0; z < nZones && bOk; ++z)
  {
    const IVector3D n = CGNSZoneSize(z);
    // A structured zone is described by its vertex counts, then its cell counts, one less in each
    // direction, then three zeros. Zone 0 gives 4, 3, 2, 3, 2, 1, 0, 0, 0.
    cgsize_t qSize[9] = {cgsize_t(n.i), cgsize_t(n.j), cgsize_t(n.k), cgsize_t(n.i - 1), cgsize_t(n.j - 1),
                         cgsize_t(n.k - 1), 0, 0, 0};
    int nZone = 0, nSolution = 0, nIndex = 0;
    // The names are Zone1, Zone2 and so on; the single character allows at most nine zones.
    bOk = cg_zone_write(nFile, nBase, QByteArray("Zone").append(char('1' + z)).constData(), qSize,
                        CGNS_ENUMV(Structured), &nZone) == CG_OK;
    const qint64 nPoints = n.i * n.j * n.k;
    // One buffer serves the coordinates and the variables in turn; each is handed to the library
    // before it is filled again.
    std::vector<double> qValues(static_cast<size_t>(nPoints));
    for (int a = 0; a < 3 && bOk; ++a)
    {
      for (qint64 p = 0; p < nPoints; ++p)
        qValues[size_t(p)] = CGNSCoordinate(z, a, p);
      bOk = cg_coord_write(nFile, nBase, nZone, CGNS_ENUMV(RealDouble), pAxes[a], qValues.data(), &nIndex) == CG_OK;
    }
    // The values are placed at the vertices, so each variable has as many as there are points.
    bOk = bOk && cg_sol_write(nFile, nBase, nZone, "Flow", CGNS_ENUMV(Vertex), &nSolution) == CG_OK;
    for (int v = 0; v < 5 && bOk; ++v)
    {
      for (qint64 p = 0; p < nPoints; ++p)
        qValues[size_t(p)] = CGNSValue(z, v, p);
      bOk = cg_field_write(nFile, nBase, nZone, nSolution, CGNS_ENUMV(RealDouble), pNames[v], qValues.data(),
                           &nIndex) == CG_OK;
    }
  }
  // The close comes first in the condition so that it also runs after a failure; it can fail by
  // itself, when data still has to reach the disk.
  return cg_close(nFile) == CG_OK && bOk;
}

// Whether one of the messages contains the text (the debug log quotes them).
bool Logged(const QStringList& qLog, const QString& sText)
{
  for (const QString& s : qLog)
  {
    if (s.contains(sText))
      return true;
  }
  return false;
}

} // namespace

// initTestCase fills one temporary folder that all tests read from, and init empties caches and
// log before every test and every row. A test that damages a file works on a copy or on a file of
// its own, so the generated ones stay whole whatever order the tests run in.
class TestPlot3DSolution : public QObject
{
  Q_OBJECT

private slots:
  void initTestCase();
  void init();
  void cleanupTestCase();

  void writtenFiles_data();
  void writtenFiles();
  void converterFiles_data();
  void converterFiles();
  void oneVariableLoadsOnFirstAccess();
  void acceptedLimits_data();
  void acceptedLimits();
  void rejectedHeaders_data();
  void rejectedHeaders();
  void loaderFailures_data();
  void loaderFailures();
  void fileChangedAfterProbe();
  void fileCutAfterFactsKept();
  void notRegularFiles();
  void largeBlockBoxesReadInSlices();

private:
  QString Path(const QString& sName) const { return m_qDir.filePath(sName); }
  void WriteFile(const QString& sName, const QByteArray& qBytes);

  QTemporaryDir m_qDir;
  // Stays null until initTestCase has got as far as installing the collector. Handing null back to
  // Qt restores its default handler, so cleanup also works after a failed setup.
  QtMessageHandler m_pPreviousHandler = nullptr;
};

void TestPlot3DSolution::initTestCase()
{
  QVERIFY(m_qDir.isValid());
  // Three builds of each generator: 4-byte markers little-endian, 8-byte
  // markers, and big-endian.
  const QStringList qSources{TestEnv::DataPath("solution/write_solution_files.f90"),
                             TestEnv::DataPath("solution/write_solution_variants.f90")};
  // Each pair is a file name suffix and the compiler options behind it. The program gets the
  // suffix as its argument, and writtenFiles_data appends the same three to the names it expects.
  const QList<QPair<QString, QStringList>> qBuilds{{"", {}},
                                                   {"_m8", {"-frecord-marker=8"}},
                                                   {"_be", {"-fconvert=big-endian"}}};
  // Counts across both sources, gen0 to gen5, so no build overwrites another.
  int nProgram = 0;
  for (const QString& sSource : qSources)
  {
    for (const auto& qBuild : qBuilds)
    {
      const QString sProgram = Path(QString("gen%1").arg(nProgram++));
      QString sError;
      QVERIFY2(TestEnv::RunTool(m_qDir.path(), "gfortran", qBuild.second + QStringList{"-o", sProgram, sSource}, &sError),
               qPrintable(sError));
      QVERIFY2(TestEnv::RunTool(m_qDir.path(), sProgram, {qBuild.first}, &sError), qPrintable(sError));
    }
  }

  // The converter's grid and Q files from CGNS files written here.
  QVERIFY(WriteCGNS(Path("flow.cgns"), 2));
  // A file with a single zone, for the conversion that writes one block.
  QVERIFY(WriteCGNS(Path("zone.cgns"), 1));
  // Each pair is the base name of the outputs and the converter's arguments. The table in
  // converterFiles_data must agree with them: -u goes with framed records, -d with doubles and -s
  // with one block.
  const QList<QPair<QString, QStringList>> qConversions{
    {"c50", {"-d", "flow.cgns"}}, {"c48", {"-u", "-d", "flow.cgns"}}, {"c64", {"-u", "flow.cgns"}},
    {"c67", {"-s", "zone.cgns"}}};
  for (const auto& qConversion : qConversions)
  {
    QString sError;
    QVERIFY2(TestEnv::RunTool(m_qDir.path(), "cgns_to_plot3d",
                 qConversion.second + QStringList{qConversion.first + ".xyz", qConversion.first + ".q"}, &sError),
             qPrintable(sError));
  }
  // Installed last, so that messages logged during the setup still reach the console.
  m_pPreviousHandler = qInstallMessageHandler(CollectMessages);
}

void TestPlot3DSolution::cleanupTestCase()
{
  qInstallMessageHandler(m_pPreviousHandler);
}

void TestPlot3DSolution::init()
{
  // The caches go first and the log after them, so anything logged while clearing is dropped as
  // well.
  ForgetFiles();
  TakeLog();
}

// The file is complete on disk when this returns, because qFile closes as it goes out of scope;
// the callers probe it right away. A failing check marks the test as failed but returns only from
// here, not from the caller.
void TestPlot3DSolution::WriteFile(const QString& sName, const QByteArray& qBytes)
{
  QFile qFile(Path(sName));
  QVERIFY(qFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(qFile.write(qBytes), qint64(qBytes.size()));
}

// Thirteen files in three builds make 39 rows. The codes, dimensions and variable counts have to
// follow the two generator sources.
void TestPlot3DSolution::writtenFiles_data()
{
  QTest::addColumn<QString>("sFile");
  QTest::addColumn<int>("nCode");
  QTest::addColumn<QVector<IVector3D>>("qDimensions");
  QTest::addColumn<qint64>("nVariables");
  // Variables per block the file holds (function files: each block's own).
  QTest::addColumn<QVector<qint64>>("qBlockVariables");

  // The blocks have 24 and 12 points, so the second starts at an offset that depends on the first
  // block's own size.
  const QVector<IVector3D> qTwo{IVector3D(3, 4, 2), IVector3D(2, 2, 3)};
  const QVector<IVector3D> qOne{IVector3D(5, 3, 2)};
  const QVector<IVector3D> qFlat{IVector3D(3, 4, 1), IVector3D(2, 5, 1)};
  for (const QString& sSuffix : {QString(), QString("_m8"), QString("_be")})
  {
    auto Row = [&](const QString& sName, int nCode, const QVector<IVector3D>& qDims, qint64 nVariables,
                   const QVector<qint64>& qBlockVariables) {
      const QString sFile = sName + sSuffix + ".bin";
      QTest::newRow(qPrintable(sFile)) << sFile << nCode << qDims << nVariables << qBlockVariables;
    };
    Row("q48", 48, qTwo, 5, {5, 5});
    Row("q49", 49, qOne, 5, {5});
    Row("q50", 50, qTwo, 5, {5, 5});
    Row("q51", 51, qOne, 5, {5});
    // The blocks hold three and two variables; the count reported for the whole file is 3, while
    // the checks for each block use its own.
    Row("f52", 52, qTwo, 3, {3, 2});
    Row("f54", 54, qTwo, 3, {3, 2});
    Row("g56", 56, qTwo, 4, {4, 4});
    Row("g62", 62, qTwo, 3, {3, 3});
    Row("q64", 64, qTwo, 5, {5, 5});
    Row("g72", 72, qTwo, 4, {4, 4});
    Row("g88", 88, qFlat, 4, {4, 4});
    // Its size also fits code 92; the record markers tell them apart.
    Row("q97", 97, {IVector3D(6, 7, 1)}, 4, {4});
    Row("f101", 101, {IVector3D(4, 3, 1)}, 5, {5});
  }
}

void TestPlot3DSolution::writtenFiles()
{
  QFETCH(QString, sFile);
  QFETCH(int, nCode);
  QFETCH(QVector<IVector3D>, qDimensions);
  QFETCH(qint64, nVariables);
  QFETCH(QVector<qint64>, qBlockVariables);
  const QString sPath = Path(sFile);
  // Byte order and marker size are read off the file name, so the suffixes must keep these
  // spellings.
  const bool bBigEndian = sFile.contains("_be");
  const int nMarker = sFile.contains("_m8") ? 8 : 4;

  // The detection has to come first: it is what stores the facts that GetCachedFileFacts returns
  // below.
  QCOMPARE(DetectSolutionFileType(sPath), nCode);
  // The probe's facts are the solution manager's record alone.
  SSolutionFileFacts sFacts;
  QVERIFY(CSolutionManager::Instance()->GetCachedFileFacts(sPath, sFacts));
  QCOMPARE(sFacts.m_nCode, nCode);
  QVERIFY(!CGridManager::Instance()->hasCachedFileFormat(sPath));
  const SPlot3DFileFormat sFormat = sFacts.m_sFormat;
  QVERIFY(sFormat.m_bValid);
  // Swapping is expected exactly for the big-endian build, which takes a little-endian machine to
  // run on.
  QCOMPARE(sFormat.m_bSwap, bBigEndian);
  // Plain binary files have no record markers, so they report size 0 in the _m8 build too.
  QCOMPARE(int(sFormat.m_nRecordMarkerSize), HasRecordMarkersSolutionType(nCode) ? nMarker : 0);
  QCOMPARE(ReadSolutionBlockDimensions(sPath), qDimensions);
  QCOMPARE(ReadSolutionVariableCount(sPath), nVariables);

  const bool bDouble = IsDoublePrecisionSolutionType(nCode);
  const bool b3D = IsThreeDimensionalSolutionType(nCode);
  const bool bGrid = IsBlankedGridSolutionType(nCode) || IsUnblankedGridSolutionType(nCode);
  for (int b = 0; b < qDimensions.size(); ++b)
  {
    // Filled with -1 so that the zeros expected from a file without a Q header must have been
    // written by the call.
    double dHeader[4] = {-1, -1, -1, -1};
    QCOMPARE(ReadQFileHeader(sPath, b, dHeader), IsQFileType(nCode));
    if (IsQFileType(nCode))
    {
      // For block 1 the four numbers are 1.5, 1.5, 1e6 and 3.5; the first and last differ between
      // blocks, so reading another block's header is noticed.
      QCOMPARE(dHeader[0], b + 0.5);
      QCOMPARE(dHeader[1], 1.5);
      QCOMPARE(dHeader[2], 1.0e6);
      QCOMPARE(dHeader[3], b + 2.5);
    }
    else
      QCOMPARE(dHeader[0], 0.0);
    if (b == 0)
    {
      // The block count is the first index out of range. The call must fail and also wipe the
      // header, which for a Q file still holds 1.5 here.
      QVERIFY(!ReadQFileHeader(sPath, qDimensions.size(), dHeader));
      QCOMPARE(dHeader[1], 0.0);
    }

    const IVector3D n = qDimensions.at(b);
    const qint64 nPoints = n.i * n.j * n.k;
    // A grid file is read as four variables, three coordinates and the blanking, even when it
    // stores fewer.
    const qint64 nBlockVariables = bGrid ? 4 : qBlockVariables.at(b);
    for (qint64 v = 0; v < nBlockVariables; ++v)
    {
      // Nothing is read yet; the first GetScalarAtIndex further down loads the variable. The boxes
      // are read through storages of their own and leave this one untouched.
      auto pSolution = MakeStorage(bDouble);
      pSolution->SetSource(sPath, b, v, n, IVector3D(1, 1, 1));
      // Boxes read alone: each face, the last point, the whole block.
      // A grid file's variables are read only with the whole block.
      const IVector3D o(1, 1, 1);
      // Corners count from 1 and are both included. With the six faces added below, each variable
      // is read through eight boxes.
      QVector<QPair<IVector3D, IVector3D>> qBoxes{{o, n}, {IVector3D(n.i, n.j, n.k), n}};
      for (int a = 0; a < 3; ++a)
        for (const bool bHigh : {false, true})
        {
          IVector3D nLow = o, nHigh = n;
          // The references pick the component of axis a in both corners. Setting both to the same
          // index makes the box one plane thick: the high j face of a 3 x 4 x 2 block runs from
          // (1, 4, 1) to (3, 4, 2).
          qint64& nAt = a == 0 ? nLow.i : (a == 1 ? nLow.j : nLow.k);
          qint64& nTo = a == 0 ? nHigh.i : (a == 1 ? nHigh.j : nHigh.k);
          nAt = nTo = bHigh ? (a == 0 ? n.i : (a == 1 ? n.j : n.k)) : 1;
          qBoxes << qMakePair(nLow, nHigh);
        }
      for (const auto& qBox : qBoxes)
      {
        // A new storage for each box, so that no earlier read can have left data to answer from.
        auto pBox = MakeStorage(bDouble);
        pBox->SetSource(sPath, b, v, n, IVector3D(1, 1, 1));
        std::vector<double> qDoubles;
        std::vector<float> qFloats;
        // The casts hold only because MakeStorage was given the same bDouble; the two choices must
        // stay in step.
        const bool bRead = bDouble ? static_cast<CSolutionStorage<double>*>(pBox.get())->ReadBox(qBox.first, qBox.second, qDoubles)
                                   : static_cast<CSolutionStorage<float>*>(pBox.get())->ReadBox(qBox.first, qBox.second, qFloats);
        QCOMPARE(bRead, !bGrid);
        // A box goes into the caller's vector alone: refused or read, it leaves the storage
        // unloaded and its status unchanged.
        QCOMPARE(pBox->GetLoadedSize(), qint64(0));
        QCOMPARE(pBox->GetLoadStatus(), qint32(NotLoaded));
        if (!bRead)
          continue;
        // The box is packed without gaps, i fastest and k slowest, so one running index follows
        // the three loops.
        size_t m = 0;
        for (qint64 k = qBox.first.k; k <= qBox.second.k; ++k)
          for (qint64 j = qBox.first.j; j <= qBox.second.j; ++j)
            for (qint64 i = qBox.first.i; i <= qBox.second.i; ++i, ++m)
            {
              const double dRead = bDouble ? qDoubles.at(m) : double(qFloats.at(m));
              // Turns the indices from 1 into the point number from 0. In a 3 x 4 x 2 block (2, 3,
              // 2) is ((1 * 4) + 2) * 3 + 1 = 19.
              const double dExpected = Expected(b, v, ((k - 1) * n.j + (j - 1)) * n.i + (i - 1));
              if (dRead != dExpected)
                QFAIL(qPrintable(QString("block %1 variable %2 box at (%3, %4, %5): %6, expected %7")
                                   .arg(b).arg(v).arg(i).arg(j).arg(k).arg(dRead).arg(dExpected)));
            }
        QCOMPARE(qint64(m), (qBox.second.i - qBox.first.i + 1) * (qBox.second.j - qBox.first.j + 1) *
                              (qBox.second.k - qBox.first.k + 1));
      }
      for (qint64 p = 0; p < nPoints; ++p)
      {
        // Holds for data and stored coordinates; the blanking is handled next, and the third
        // coordinate of a flat grid, which has none in the file, reads as 0.
        double dExpected = Expected(b, v, p);
        if (bGrid && v == 3)
        {
          // The blanking: 1 for any non-zero flag, 1 everywhere without one.
          const qint64 nFlag = sFile.startsWith("g72") ? p % 3 - 1 : 1;
          // The g72 flags repeat -1, 0, 1 along the points, so only p = 1, 4, 7 and so on give 0;
          // -1 counts as non-zero.
          dExpected = IsBlankedGridSolutionType(nCode) && nFlag == 0 ? 0.0 : 1.0;
        }
        else if (bGrid && !b3D && v == 2)
          dExpected = 0.0;
        // The first call loads the whole variable and the later ones read it from memory.
        const double dValue = pSolution->GetScalarAtIndex(p);
        if (dValue != dExpected)
          QFAIL(qPrintable(QString("block %1 variable %2 point %3: %4, expected %5")
                             .arg(b).arg(v).arg(p).arg(dValue).arg(dExpected)));
      }
      // NotLoaded is also the status after a load that worked; it is the loaded size that tells
      // the data is there. For 24 points it is 192 bytes in double and 96 in single precision.
      QCOMPARE(pSolution->GetLoadStatus(), qint32(NotLoaded));
      QCOMPARE(pSolution->GetLoadedSize(), nPoints * (bDouble ? 8 : 4));
    }
    if (bGrid)
    {
      // Integer-coded storage holds the blanking as codes 0 and 1.
      std::unique_ptr<CSolution> pCodes(bDouble ? static_cast<CSolution*>(new CSolutionByteDoublePrecision)
                                                : new CSolutionByteSinglePrecision);
      // Variable 3 is the blanking, the fourth of a grid file's variables.
      pCodes->SetSource(sPath, b, 3, n, IVector3D(1, 1, 1));
      for (qint64 p = 0; p < nPoints; ++p)
      {
        const bool bZero = IsBlankedGridSolutionType(nCode) && sFile.startsWith("g72") && p % 3 == 1;
        QCOMPARE(pCodes->GetScalarAtIndex(p), bZero ? 0.0 : 1.0);
      }
    }
    // One past the last variable is refused with its message.
    auto pBeyond = MakeStorage(bDouble);
    // Indices count from 0, so nBlockVariables itself is the first that does not exist.
    pBeyond->SetSource(sPath, b, nBlockVariables, n, IVector3D(1, 1, 1));
    QCOMPARE(pBeyond->GetScalarAtIndex(0), 0.0);
    QCOMPARE(pBeyond->GetLoadStatus(), qint32(TaskFailed));
    QCOMPARE(pBeyond->GetLoadedSize(), qint64(0));
    // For an unblanked grid the message counts only the three stored coordinates, although index 3
    // can be read as blanking. Index 4 is thus reported as "5 of 3".
    const qint64 nReported = IsUnblankedGridSolutionType(nCode) ? 3 : nBlockVariables;
    QVERIFY(Logged(TakeLog(), QString("Invalid Solution Index: %1 of %2").arg(nBlockVariables + 1).arg(nReported)));
  }
  QVERIFY(TakeLog().isEmpty());
}

void TestPlot3DSolution::converterFiles_data()
{
  QTest::addColumn<QString>("sName");
  QTest::addColumn<int>("nQCode");
  QTest::addColumn<int>("nGridCode");
  QTest::addColumn<int>("nZones");
  // The converter writes its grid files without blanking.
  QTest::newRow("plain binary, double") << "c50" << 50 << 62 << 2;
  QTest::newRow("framed, double") << "c48" << 48 << 60 << 2;
  QTest::newRow("framed, single") << "c64" << 64 << 76 << 2;
  QTest::newRow("plain binary, single, one block") << "c67" << 67 << 79 << 1;
}

void TestPlot3DSolution::converterFiles()
{
  QFETCH(QString, sName);
  QFETCH(int, nQCode);
  QFETCH(int, nGridCode);
  QFETCH(int, nZones);
  const bool bDouble = IsDoublePrecisionSolutionType(nQCode);
  const QString sQ = Path(sName + ".q");
  const QString sGrid = Path(sName + ".xyz");
  // Codes are checked before any value is read, so a converter run with other options shows up
  // here and not as wrong numbers.
  QCOMPARE(DetectSolutionFileType(sQ), nQCode);
  QCOMPARE(DetectSolutionFileType(sGrid), nGridCode);
  QCOMPARE(ReadSolutionBlockDimensions(sQ).size(), nZones);
  QCOMPARE(ReadSolutionBlockDimensions(sGrid).size(), nZones);

  for (int z = 0; z < nZones; ++z)
  {
    const IVector3D n = CGNSZoneSize(z);
    QCOMPARE(ReadSolutionBlockDimensions(sQ).at(z), n);
    const qint64 nPoints = n.i * n.j * n.k;
    for (int v = 0; v < 5; ++v)
    {
      auto pSolution = MakeStorage(bDouble);
      pSolution->SetSource(sQ, z, v, n, IVector3D(1, 1, 1));
      for (qint64 k = 1; k <= n.k; ++k)
        for (qint64 j = 1; j <= n.j; ++j)
          for (qint64 i = 1; i <= n.i; ++i)
          {
            // The same order as in WriteCGNS: i runs fastest, then j, then k, with p from 0.
            const qint64 p = ((k - 1) * n.j + (j - 1)) * n.i + (i - 1);
            const double dExpected = CGNSValue(z, v, p);
            // A single-precision file holds the value rounded to float, so the expectation is
            // rounded the same way before it is widened for the comparison.
            QCOMPARE(pSolution->GetScalarAt(i, j, k), bDouble ? dExpected : double(float(dExpected)));
          }
    }
    // The converter's grid file, read as values: coordinates and blanking.
    for (int v = 0; v < 4; ++v)
    {
      auto pSolution = MakeStorage(bDouble);
      pSolution->SetSource(sGrid, z, v, n, IVector3D(1, 1, 1));
      for (qint64 p = 0; p < nPoints; ++p)
      {
        const double dExpected = v == 3 ? 1.0 : CGNSCoordinate(z, v, p);
        QCOMPARE(pSolution->GetScalarAtIndex(p), bDouble ? dExpected : double(float(dExpected)));
      }
    }
  }
  QVERIFY(TakeLog().isEmpty());
}

void TestPlot3DSolution::oneVariableLoadsOnFirstAccess()
{
  const QString sPath = Path("q48.bin");
  // Block 1 of q48.bin, with 12 points, hence the 12 * 8 bytes throughout.
  const IVector3D n(2, 2, 3);
  CSolutionDoublePrecision qFirst, qSecond;
  qFirst.SetSource(sPath, 1, 2, n, IVector3D(1, 1, 1));
  qSecond.SetSource(sPath, 1, 3, n, IVector3D(1, 1, 1));
  // The memory manager is one instance for the whole program, so the load is measured as a
  // difference and not as a total.
  const qint64 nBefore = CMemoryManager::Instance()->GetUsage().k;
  QCOMPARE(qFirst.GetLoadedSize(), qint64(0));
  // The size the data will need is known from the dimensions alone, before anything is read.
  QCOMPARE(qFirst.GetDataSize(), qint64(12 * 8));

  // (2, 2, 3) is the last point: ((2 * 2) + 1) * 2 + 1 = 11, with the value 2211.
  QCOMPARE(qFirst.GetScalarAt(2, 2, 3), Expected(1, 2, 11));
  QCOMPARE(qFirst.GetLoadedSize(), qint64(12 * 8));
  // Reading variable 2 must not bring in variable 3 of the same block.
  QCOMPARE(qSecond.GetLoadedSize(), qint64(0));
  QCOMPARE(CMemoryManager::Instance()->GetUsage().k - nBefore, qint64(12 * 8));

  // Unloaded by the memory manager, it is read again on the next access.
  CMemoryManager::Instance()->ClearMemory();
  QCOMPARE(qFirst.GetLoadedSize(), qint64(0));
  QCOMPARE(qFirst.GetScalarAt(1, 1, 1), Expected(1, 2, 0));
  QCOMPARE(qFirst.GetLoadedSize(), qint64(12 * 8));
}

// Each row sits exactly on a limit. rejectedHeaders_data has the counterparts one step further:
// 10001 blocks, 32001 points and 101 variables.
void TestPlot3DSolution::acceptedLimits_data()
{
  QTest::addColumn<qint32>("nBlocks");
  QTest::addColumn<IVector3D>("nBlock");
  QTest::addColumn<qint32>("nVariables");
  QTest::newRow("10000 blocks") << qint32(10000) << IVector3D(1, 1, 1) << qint32(1);
  QTest::newRow("32000 points along i") << qint32(1) << IVector3D(32000, 1, 1) << qint32(1);
  QTest::newRow("32000 points along k") << qint32(2) << IVector3D(1, 1, 32000) << qint32(1);
  QTest::newRow("100 variables") << qint32(2) << IVector3D(2, 1, 1) << qint32(100);
}

void TestPlot3DSolution::acceptedLimits()
{
  // Plain binary 3-D multi-block function file (code 54); value p of
  // variable v of block b is Expected(b, v, p).
  QFETCH(qint32, nBlocks);
  QFETCH(IVector3D, nBlock);
  QFETCH(qint32, nVariables);
  SBytes q;
  // The header is the block count, then for each block its three dimensions and its variable
  // count. All headers come before the first value.
  q.Int(nBlocks);
  for (qint32 b = 0; b < nBlocks; ++b)
    q.Int(qint32(nBlock.i)).Int(qint32(nBlock.j)).Int(qint32(nBlock.k)).Int(nVariables);
  const qint64 nPoints = nBlock.i * nBlock.j * nBlock.k;
  // Block after block, and within a block one whole variable after the other.
  for (qint32 b = 0; b < nBlocks; ++b)
    for (qint32 v = 0; v < nVariables; ++v)
      q.Reals(nPoints, Expected(b, v, 0));
  WriteFile("limits.fun", q.q);
  const QString sPath = Path("limits.fun");
  QCOMPARE(DetectSolutionFileType(sPath), 54);
  QCOMPARE(ReadSolutionBlockDimensions(sPath).size(), int(nBlocks));
  QCOMPARE(ReadSolutionVariableCount(sPath), qint64(nVariables));
  CSolutionDoublePrecision qLast;
  // The last variable of the last block ends the file, so finding its last value means that
  // everything before it was measured correctly. With 10000 blocks the value is 1000 * 10000 =
  // 1e7.
  qLast.SetSource(sPath, nBlocks - 1, nVariables - 1, nBlock, IVector3D(1, 1, 1));
  QCOMPARE(qLast.GetScalarAtIndex(nPoints - 1), Expected(nBlocks - 1, nVariables - 1, nPoints - 1));
}

void TestPlot3DSolution::rejectedHeaders_data()
{
  QTest::addColumn<QByteArray>("qBytes");

  // Plain binary 3-D function file of doubles, multi-block (code 54).
  auto Function = [](qint32 nBlocks, qint32 i, qint32 j, qint32 k, qint32 nVariables) {
    // Builds a file whose header may claim anything while the file itself stays small.
    SBytes q;
    q.Int(nBlocks);
    // At least one block header is written even for a count of 0, and at most three, so the
    // 10001-block file does not carry that many.
    for (qint32 b = 0; b < qMax(nBlocks, 1) && b < 3; ++b)
      q.Int(i).Int(j).Int(k).Int(nVariables);
    // Negative counts are clamped to 0 before multiplying, and the block count to 3, in step with
    // the headers written.
    const qint64 nValues = qint64(qMax(i, 0)) * qMax(j, 0) * qMax(k, 0) * qMax(nVariables, 0) * qMax(qMin(nBlocks, 3), 0);
    return q.Reals(qMin<qint64>(nValues, 100000), 1.0).q;
  };
  // 2 * 3 * 4 points with 2 variables are 48 doubles, so the file has 4 + 16 + 384 = 404 bytes.
  // The next two rows have 403 and 405: the size must match the header exactly, in both
  // directions.
  const QByteArray qGood = Function(1, 2, 3, 4, 2);
  QTest::newRow("one byte short") << qGood.left(qGood.size() - 1);
  QTest::newRow("one byte over") << qGood + QByteArray(1, '\0');
  // Twenty bytes are the block count and one block header, with no values behind them.
  QTest::newRow("header only") << qGood.left(20);
  QTest::newRow("empty") << QByteArray();
  // The size agrees with the header here, so only the range check on the variable count can refuse
  // the file.
  QTest::newRow("no variables") << Function(1, 2, 3, 4, 0);
  QTest::newRow("101 variables") << Function(1, 2, 3, 4, 101);
  QTest::newRow("negative variables") << Function(1, 2, 3, 4, -1);
  QTest::newRow("no blocks") << Function(0, 2, 3, 4, 2);
  QTest::newRow("10001 blocks") << Function(10001, 1, 1, 1, 1);
  QTest::newRow("zero dimension") << Function(1, 0, 3, 4, 2);
  QTest::newRow("32001 points") << Function(1, 32001, 1, 1, 1);
  // Dimensions whose product would ask for terabytes, in a tiny file.
  QTest::newRow("huge block") << Function(1, 32000, 32000, 32000, 100);
}

void TestPlot3DSolution::rejectedHeaders()
{
  QFETCH(QByteArray, qBytes);
  WriteFile("bad.bin", qBytes);
  const QString sPath = Path("bad.bin");
  QCOMPARE(DetectSolutionFileType(sPath), 0);
  QVERIFY(ReadSolutionBlockDimensions(sPath).isEmpty());
  QCOMPARE(ReadSolutionVariableCount(sPath), qint64(0));
  // Ones, so that the zero checked below must come from the failing call.
  double dHeader[4] = {1, 1, 1, 1};
  QVERIFY(!ReadQFileHeader(sPath, 0, dHeader));
  QCOMPARE(dHeader[3], 0.0);

  CSolutionDoublePrecision qSolution;
  // These are the dimensions that qGood claims, so in the rows cut from it the refusal comes from
  // the file and not from a mismatch with the request.
  qSolution.SetSource(sPath, 0, 0, IVector3D(2, 3, 4), IVector3D(1, 1, 1));
  QCOMPARE(qSolution.GetScalarAtIndex(0), 0.0);
  QCOMPARE(qSolution.GetLoadStatus(), qint32(TaskFailed));
  QCOMPARE(qSolution.GetLoadedSize(), qint64(0));
  // A failure is not cached: the next request looks at the file again.
  SSolutionFileFacts sFacts;
  QVERIFY(!CSolutionManager::Instance()->GetCachedFileFacts(sPath, sFacts));
}

void TestPlot3DSolution::loaderFailures_data()
{
  QTest::addColumn<QString>("sFile");
  QTest::addColumn<bool>("bDouble");
  QTest::addColumn<qint64>("nBlock");
  QTest::addColumn<qint64>("nVariable");
  QTest::addColumn<IVector3D>("nDimensions");
  QTest::addColumn<QString>("sMessage");

  const IVector3D n(3, 4, 2);
  // An empty message means the log text is not checked for this row.
  QTest::newRow("missing file") << "none.bin" << true << qint64(0) << qint64(0) << n << QString();
  QTest::newRow("single storage, double file") << "q48.bin" << false << qint64(0) << qint64(0) << n
                                               << "Invalid solution precision";
  // Messages count from 1 while the arguments count from 0: block 2 is reported as 3, and block -1
  // as 0.
  QTest::newRow("block past the end") << "q48.bin" << true << qint64(2) << qint64(0) << n
                                      << "Invalid File Index: 3 of 2";
  QTest::newRow("negative block") << "q48.bin" << true << qint64(-1) << qint64(0) << n
                                  << "Invalid File Index: 0 of 2";
  QTest::newRow("negative variable") << "q48.bin" << true << qint64(0) << qint64(-1) << n
                                     << "Invalid Solution Index: 0 of 5";
  // 4 x 3 x 2 has the same 24 points as the file's 3 x 4 x 2, so comparing totals would let it
  // pass with the points in the wrong places.
  QTest::newRow("dimensions differ") << "q48.bin" << true << qint64(0) << qint64(0) << IVector3D(4, 3, 2)
                                     << "Warning: Solution Dimensions dont match";
  QTest::newRow("2-D block as 3-D") << "q97.bin" << false << qint64(0) << qint64(0) << IVector3D(6, 7, 2)
                                    << "Warning: Solution Dimensions dont match";
}

void TestPlot3DSolution::loaderFailures()
{
  QFETCH(QString, sFile);
  QFETCH(bool, bDouble);
  QFETCH(qint64, nBlock);
  QFETCH(qint64, nVariable);
  QFETCH(IVector3D, nDimensions);
  QFETCH(QString, sMessage);
  auto pSolution = MakeStorage(bDouble);
  pSolution->SetSource(Path(sFile), nBlock, nVariable, nDimensions, IVector3D(1, 1, 1));
  QCOMPARE(pSolution->GetScalarAt(1, 1, 1), 0.0);
  // The vector access has to fail as quietly as the scalar one, with zeros.
  QCOMPARE(pSolution->GetVectorValueAtIndex(0), DVector3D(0, 0, 0));
  QCOMPARE(pSolution->GetLoadStatus(), qint32(TaskFailed));
  QCOMPARE(pSolution->GetLoadedSize(), qint64(0));
  // The dimensions stay those passed to SetSource, even where the file disagrees.
  QCOMPARE(pSolution->GetDimensions(), nDimensions);
  const QStringList qLog = TakeLog();
  if (!sMessage.isEmpty())
    QVERIFY2(Logged(qLog, sMessage), qPrintable(qLog.join('|')));

  // A failed solution is not read again, even once the problem is gone.
  QCOMPARE(pSolution->GetScalarAt(1, 1, 1), 0.0);
  QVector<IVector3D> qPoints;
  // The range includes the 0 that failed accesses return, so finding no point shows that these
  // substitute zeros are not searched as data.
  QCOMPARE(pSolution->FindPointsInRange(SValueRange(-1e300, 1e300), qPoints), qint64(0));
  QVERIFY(qPoints.isEmpty());
}

void TestPlot3DSolution::fileChangedAfterProbe()
{
  // Probed and cached whole, then cut short on disk before the load.
  QVERIFY(QFile::copy(Path("q50.bin"), Path("cut.bin")));
  const QString sPath = Path("cut.bin");
  // These two calls leave the facts of the whole file in the cache; the load below then meets a
  // file that no longer fits them.
  QCOMPARE(DetectSolutionFileType(sPath), 50);
  QCOMPARE(ReadSolutionBlockDimensions(sPath).size(), 2);
  // Eight bytes are one double: exactly the last value of the last variable in the last block.
  QVERIFY(QFile::resize(sPath, QFileInfo(sPath).size() - 8));

  CSolutionDoublePrecision qSolution;
  // Asks for the variable that lost its end. It has to fail as a whole, with nothing kept of the
  // eleven values still there.
  qSolution.SetSource(sPath, 1, 4, IVector3D(2, 2, 3), IVector3D(1, 1, 1));
  QCOMPARE(qSolution.GetScalarAtIndex(11), 0.0);
  QCOMPARE(qSolution.GetLoadStatus(), qint32(TaskFailed));
  QCOMPARE(qSolution.GetLoadedSize(), qint64(0));
}

void TestPlot3DSolution::fileCutAfterFactsKept()
{
  // Facts kept from the file as it was serve a load and a header read with
  // the caches emptied; cut short since, the file they have open is probed
  // anew and refused.
  const QString sPath = Path("kept.bin");
  QVERIFY(QFile::copy(Path("q50.bin"), sPath));
  QTest::qWait(120); // settled: what the probe finds outlives the caches
  QCOMPARE(DetectSolutionFileType(sPath), 50);
  // The first pass reads the whole file, the second the same path after the cut.
  for (bool bCut : {false, true})
  {
    if (bCut)
      QVERIFY(QFile::resize(sPath, QFileInfo(sPath).size() - 8));
    // Emptied here and again before the header read, so that neither call can lean on what the
    // other has just cached.
    ForgetFiles();
    CSolutionDoublePrecision qSolution;
    qSolution.SetSource(sPath, 1, 4, IVector3D(2, 2, 3), IVector3D(1, 1, 1));
    // From the whole file this is 2000 + 400 + 11 = 2411.
    QCOMPARE(qSolution.GetScalarAtIndex(11), bCut ? 0.0 : Expected(1, 4, 11));
    QCOMPARE(qSolution.GetLoadStatus(), qint32(bCut ? TaskFailed : NotLoaded));
    QCOMPARE(qSolution.GetLoadedSize(), bCut ? qint64(0) : qint64(12 * 8));
    ForgetFiles();
    double dHeader[4] = {-1, -1, -1, -1};
    QCOMPARE(ReadQFileHeader(sPath, 1, dHeader), !bCut);
    QCOMPARE(dHeader[0], bCut ? 0.0 : 1.5);
  }
}

// The boxes of a block large enough that a face across the rows reads as
// much as the whole variable, a read shared by plane ranges: every value in
// its place, the first and last planes included.
void TestPlot3DSolution::largeBlockBoxesReadInSlices()
{
  // 744960 points, or 5959680 bytes of doubles for each variable.
  const IVector3D n(96, 80, 97);
  // Each index has decimal places of its own, as i stays below 1000, j below 100 and k below 100.
  // Variable 1 at (5, 2, 3) is 10302005, so a wrong value tells where it came from.
  const auto fValue = [](int, int v, qint64 i, qint64 j, qint64 k) {
    return double(v) * 1e7 + double(i) + 1000.0 * double(j) + 1e5 * double(k);
  };
  const QString sPath = Path("large.f");
  QVERIFY(SolutionFixture::WriteFunctionFile(sPath, {n}, 2, fValue));
  const IVector3D o(1, 1, 1);
  const QVector<QPair<IVector3D, IVector3D>> qBoxes{
      {o, IVector3D(1, n.j, n.k)},                                   // i = 1
      {IVector3D(n.i, 1, 1), n},                                     // i = last
      {IVector3D(5, 2, 3), IVector3D(7, n.j - 1, n.k - 2)},          // a few columns, inner planes
      {o, IVector3D(n.i, 1, n.k)},                                   // j = 1, row by row
      {IVector3D(1, 1, n.k), n}};                                    // k = last, one plane
  // Variable 1 starts behind the whole of variable 0, so both the start of the data and an offset
  // into it are covered.
  for (const qint64 v : {0, 1})
    for (const auto& qBox : qBoxes)
    {
      CSolutionDoublePrecision qStorage;
      qStorage.SetSource(sPath, 0, v, n, o);
      std::vector<double> qValues;
      QVERIFY(qStorage.ReadBox(qBox.first, qBox.second, qValues));
      QCOMPARE(qStorage.GetLoadedSize(), qint64(0));
      // Follows the packed box as in writtenFiles. The size is tested before the element is read,
      // so a short vector ends in a message and not in a read past its end.
      size_t m = 0;
      for (qint64 k = qBox.first.k; k <= qBox.second.k; ++k)
        for (qint64 j = qBox.first.j; j <= qBox.second.j; ++j)
          for (qint64 i = qBox.first.i; i <= qBox.second.i; ++i, ++m)
            if (m >= qValues.size() || qValues[m] != fValue(0, int(v), i, j, k))
              QFAIL(qPrintable(QString("variable %1 at (%2, %3, %4): %5, expected %6")
                                 .arg(v).arg(i).arg(j).arg(k)
                                 .arg(m < qValues.size() ? qValues[m] : -1.0)
                                 .arg(fValue(0, int(v), i, j, k))));
      // The loops would not notice surplus values at the end; this does.
      QCOMPARE(qint64(m), qint64(qValues.size()));
    }
  // A file cut short fails the read.
  QFile qFile(sPath);
  // Takes away half of one variable, so variable 1 has lost its upper planes while variable 0 is
  // still complete.
  QVERIFY(qFile.resize(qFile.size() - 8 * n.i * n.j * n.k / 2));
  // Without this the facts cached from the whole file would still be at hand.
  ForgetFiles();
  CSolutionDoublePrecision qCut;
  qCut.SetSource(sPath, 0, 1, n, o);
  std::vector<double> qValues;
  // The i = 1 face reaches through all planes and so needs the part that is gone.
  QVERIFY(!qCut.ReadBox(o, IVector3D(1, n.j, n.k), qValues));
  // Drops what the refused read logged, so the checks below see only messages of their own.
  TakeLog();
#if !defined(__SANITIZE_ADDRESS__) && !(defined(__has_feature) && __has_feature(address_sanitizer))
  // A box that no memory holds (half of a block of 2^50 points, as a
  // header may claim) is refused with the file named, nothing thrown and
  // nothing kept; a box whose count overflows likewise.
  const IVector3D nHuge(qint64(1) << 20, qint64(1) << 20, qint64(1) << 10);
  // The product is 2^93, beyond 64 bits. For nHuge the count itself fits: half the block is 2^49
  // floats, or 2^51 bytes, and it is the allocation that must be refused.
  const IVector3D nAbsurd(qint64(1) << 31, qint64(1) << 31, qint64(1) << 31);
  for (const IVector3D& d : {nHuge, nAbsurd})
  {
    CSolutionSinglePrecision qHuge;
    qHuge.SetSource(sPath, 0, 0, d, o);
    std::vector<float> qFloats;
    QVERIFY(!qHuge.ReadBox(o, IVector3D(d.i, d.j, d.k / 2), qFloats));
    // The capacity counts too: an empty vector could still be holding on to memory.
    QVERIFY(qFloats.empty() && qFloats.capacity() == 0);
    const QStringList qLog = TakeLog();
    QVERIFY2(Logged(qLog, "Not enough memory") && Logged(qLog, sPath), qPrintable(qLog.join('\n')));
  }
#endif
}

void TestPlot3DSolution::notRegularFiles()
{
  // A pipe nobody writes to must not hold up a probe or a load; nor is a
  // folder a solution file.
  const QString sPipe = Path("pipe.q");
  // Opening a pipe for reading normally waits until something opens it for writing, which never
  // happens here; code that just opened the path would hang the test.
  QCOMPARE(mkfifo(QFile::encodeName(sPipe).constData(), 0600), 0);
  // A folder can be opened for reading on POSIX systems, so a successful open does not prove that
  // the path is a file.
  for (const QString& sPath : {sPipe, m_qDir.path()})
  {
    QCOMPARE(DetectSolutionFileType(sPath), 0);
    QVERIFY(ReadSolutionBlockDimensions(sPath).isEmpty());
    // Asks for one given code instead of trying to find it, which must be refused just the same.
    QVERIFY(!ProbeSolutionFileType(sPath, 51));
    CSolutionDoublePrecision qSolution;
    qSolution.SetSource(sPath, 0, 0, IVector3D(5, 3, 2), IVector3D(1, 1, 1));
    QCOMPARE(qSolution.GetScalarAtIndex(0), 0.0);
    QCOMPARE(qSolution.GetLoadStatus(), qint32(TaskFailed));
  }
}

// Written out in place of the Qt Test macro so that the external tools can be looked for before
// any test starts.
int main(int argc, char** argv)
{
  // Has to exist before the tests run: they wait with qWait, which processes events.
  QCoreApplication qApplication(argc, argv);
  // initTestCase would fail without these programs. Leaving with SkipExitCode lets the caller tell
  // a machine that lacks them from a real failure.
  for (const char* pTool : {"gfortran", "cgns_to_plot3d"})
  {
    if (QStandardPaths::findExecutable(pTool).isEmpty())
    {
      fprintf(stderr, "%s is not installed\n", pTool);
      return TestEnv::SkipExitCode;
    }
  }
  TestPlot3DSolution qTest;
  return QTest::qExec(&qTest, argc, argv);
}
#include "tst_plot3dsolution.moc"
