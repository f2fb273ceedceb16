// Feeds arbitrary bytes to the PLOT3D solution probes, the header readers and
// the loader of one variable of one block.

#include "grid/gridmanager.h"
#include "solution/solutionio.h"
#include "solution/solutionmanager.h"
#include "solution/solutionprecision.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <unistd.h>

namespace {
// Drops every Qt message, so that complaints about malformed input do not flood the output of a
// long run.
void Silence(QtMsgType, const QMessageLogContext&, const QString&)
{
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
  // The initialiser of a function-level static runs once per process, so the handler is installed
  // on the first input only.
  static bool s_bReady = [] {
    qInstallMessageHandler(Silence);
    return true;
  }();
  (void)s_bReady;
  // The process id keeps parallel fuzzing processes off each other's file. Within one process
  // every input reuses the name.
  const QString sFile = QString("/tmp/fuzz_plot3dsolution_%1.q").arg(getpid());
  {
    // The inner scope closes the file, which flushes it before the readers below open it by name.
    QFile qFile(sFile);
    if (!qFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    qFile.write(reinterpret_cast<const char*>(pData), qint64(nSize));
  }
  // The name is the same as for the last input, so results remembered for it must go first.
  CSolutionManager::Instance()->ClearFileCaches();
  CGridManager::Instance()->clearFileCaches();
  const int nCode = DetectSolutionFileType(sFile);
  const QVector<IVector3D> qDimensions = ReadSolutionBlockDimensions(sFile);
  const qint64 nVariables = ReadSolutionVariableCount(sFile);
  double dHeader[4];
  // Block 0 is asked for even when no dimensions were read; the four values are not looked at.
  ReadQFileHeader(sFile, 0, dHeader);
  for (int b = 0; b < qDimensions.size() && b < 3; ++b)
  {
    // One variable past the end and one before the start as well.
    for (qint64 v = -1; v <= nVariables && v < 6; ++v)
    {
      std::unique_ptr<CSolution> pSolution;
      if (IsDoublePrecisionSolutionType(nCode))
        pSolution.reset(new CSolutionDoublePrecision);
      else
        pSolution.reset(new CSolutionSinglePrecision);
      pSolution->SetSource(sFile, b, v, qDimensions[b], IVector3D(1, 1, 1));
      // Linear index of the last node: dimensions 2, 3 and 4 give 23.
      const qint64 nLast = qDimensions[b].i * qDimensions[b].j * qDimensions[b].k - 1;
      pSolution->GetScalarAtIndex(nLast);
      pSolution->GetValueRange(0, true);
    }
  }
  QFile::remove(sFile);
  return 0;
}
