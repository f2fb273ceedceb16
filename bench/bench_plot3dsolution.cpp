// Loading every variable of a ~1 GB multi-block PLOT3D Q file (framed
// records, 8-byte reals) through the storage solutions, beside a plain
// read() of the same file into one fresh buffer.
//
// The file is written once into $ORVIK_BENCH_DIR (default: the temporary
// folder) and removed at exit; it stays in the page cache, so both figures
// measure memory and copying, not the disk.

#include "grid/gridmanager.h"
#include "grid/largearray.h"
#include "solution/solutionio.h"
#include "solution/solutionmanager.h"
#include "solution/solutionprecision.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

const IVector3D s_nBlock(256, 256, 102);
constexpr int s_nBlocks = 4;

QString BenchFile()
{
  const QString sDir = qEnvironmentVariableIsSet("ORVIK_BENCH_DIR") ? qEnvironmentVariable("ORVIK_BENCH_DIR")
                                                                     : QDir::tempPath();
  return QDir(sDir).filePath("orvik_bench_solution.q");
}

void Record(FILE* pFile, const void* pData, qint32 nBytes)
{
  std::fwrite(&nBytes, 4, 1, pFile);
  std::fwrite(pData, 1, size_t(nBytes), pFile);
  std::fwrite(&nBytes, 4, 1, pFile);
}

// Framed multi-block Q file (code 48); value p of variable v of block b is
// b + v / 8 + p.
bool WriteBenchFile(const QString& sFile)
{
  FILE* pFile = std::fopen(QFile::encodeName(sFile).constData(), "wb");
  if (!pFile)
    return false;
  const qint32 nCount = s_nBlocks;
  Record(pFile, &nCount, 4);
  std::vector<qint32> qDims;
  for (int b = 0; b < s_nBlocks; ++b)
    qDims.insert(qDims.end(), {qint32(s_nBlock.i), qint32(s_nBlock.j), qint32(s_nBlock.k)});
  Record(pFile, qDims.data(), qint32(qDims.size() * 4));
  const qint64 nPoints = s_nBlock.i * s_nBlock.j * s_nBlock.k;
  std::vector<double> qValues(static_cast<size_t>(nPoints));
  for (int b = 0; b < s_nBlocks; ++b)
  {
    const double qHeader[4] = {0.5, 1.0, 1e6, double(b)};
    Record(pFile, qHeader, 32);
    // One record of 5 x P doubles, which exceeds 2 GiB for no block here.
    const qint32 nBytes = qint32(5 * nPoints * 8);
    std::fwrite(&nBytes, 4, 1, pFile);
    for (int v = 0; v < 5; ++v)
    {
      for (qint64 p = 0; p < nPoints; ++p)
        qValues[size_t(p)] = b + v / 8.0 + double(p);
      std::fwrite(qValues.data(), 8, size_t(nPoints), pFile);
    }
    std::fwrite(&nBytes, 4, 1, pFile);
  }
  std::fflush(pFile);
  fdatasync(fileno(pFile));
  return std::fclose(pFile) == 0;
}

// Reads the file once so that neither benchmark pays for the first pass.
void WarmUp(const QString& sFile)
{
  FILE* pFile = std::fopen(QFile::encodeName(sFile).constData(), "rb");
  if (!pFile)
    return;
  std::vector<char> qBuffer(size_t(1) << 24);
  while (std::fread(qBuffer.data(), 1, qBuffer.size(), pFile) == qBuffer.size())
  {
  }
  std::fclose(pFile);
}

struct SBenchFile
{
  SBenchFile() : m_sFile(BenchFile())
  {
    m_bReady = WriteBenchFile(m_sFile);
    if (m_bReady)
      WarmUp(m_sFile);
  }
  ~SBenchFile() { QFile::remove(m_sFile); }
  QString m_sFile;
  bool m_bReady = false;
};

SBenchFile& File()
{
  static SBenchFile s_qFile;
  return s_qFile;
}

void BM_ReadAllQVariables(benchmark::State& qState)
{
  if (!File().m_bReady)
  {
    qState.SkipWithError("cannot write the benchmark file");
    return;
  }
  const QString sFile = File().m_sFile;
  qint64 nBytes = 0;
  for (auto _ : qState)
  {
    CSolutionManager::Instance()->ClearFileCaches();
    CGridManager::Instance()->clearFileCaches();
    std::vector<std::unique_ptr<CSolutionDoublePrecision>> qSolutions;
    for (int b = 0; b < s_nBlocks; ++b)
    {
      for (int v = 0; v < 5; ++v)
      {
        qSolutions.emplace_back(new CSolutionDoublePrecision);
        qSolutions.back()->SetSource(sFile, b, v, s_nBlock, IVector3D(1, 1, 1));
        const double d = qSolutions.back()->GetScalarAtIndex(1);
        if (d != b + v / 8.0 + 1.0)
          qState.SkipWithError("wrong value read");
        nBytes += qSolutions.back()->GetLoadedSize();
      }
    }
    benchmark::DoNotOptimize(qSolutions.data());
  }
  qState.SetBytesProcessed(nBytes);
}

void BM_PlainRead(benchmark::State& qState)
{
  if (!File().m_bReady)
  {
    qState.SkipWithError("cannot write the benchmark file");
    return;
  }
  const QByteArray qName = QFile::encodeName(File().m_sFile);
  qint64 nBytes = 0;
  for (auto _ : qState)
  {
    const int nFd = ::open(qName.constData(), O_RDONLY);
    const qint64 nSize = lseek(nFd, 0, SEEK_END);
    char* p = static_cast<char*>(AllocateLargeArray(nSize));
    qint64 nDone = 0;
    while (nDone < nSize)
    {
      const ssize_t n = pread(nFd, p + nDone, size_t(qMin<qint64>(nSize - nDone, qint64(1) << 30)), nDone);
      if (n <= 0)
        break;
      nDone += n;
    }
    ::close(nFd);
    benchmark::DoNotOptimize(p);
    FreeLargeArray(p, nSize);
    nBytes += nDone;
  }
  qState.SetBytesProcessed(nBytes);
}

} // namespace

BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadAllQVariables)->Unit(benchmark::kMillisecond)->Iterations(5);

BENCHMARK_MAIN();
