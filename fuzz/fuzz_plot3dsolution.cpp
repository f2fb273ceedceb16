// Feeds arbitrary bytes to the PLOT3D solution probes, the header readers and
// the loader of one variable of one block.

#include "core/debuglog.h"
#include "grid/gridmanager.h"
#include "grid/memorymanager.h"
#include "solution/solutionio.h"
#include "solution/solutionmanager.h"
#include "solution/solutionprecision.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <unistd.h>

namespace {
void Silence(QtMsgType, const QMessageLogContext&, const QString&)
{
}
}

// The preferences pull in the widgets and the credential store, which the
// fuzzer does not link: the memory manager and the debug log are replaced by
// the least that loads an item and drops its messages.
CDebugLog& CDebugLog::Instance()
{
  static CDebugLog s_qLog;
  return s_qLog;
}

void CDebugLog::Print(const QString&, int, bool, bool)
{
}

CMemoryManager::CMemoryManager() : QObject(nullptr)
{
}

CMemoryManager::~CMemoryManager() = default;

CMemoryManager* CMemoryManager::Instance()
{
  static CMemoryManager s_qManager;
  return &s_qManager;
}

void CMemoryManager::RegisterItem(IMemoryItem* pItem)
{
  pItem->SetMemoryId(m_nNextId++);
}

void CMemoryManager::UnregisterItem(IMemoryItem*)
{
}

void CMemoryManager::ReleaseItem(qint64)
{
}

qint32 CMemoryManager::LoadItem(IMemoryItem* pItem)
{
  if (!pItem || pItem->GetLoadStatus() == 3)
    return 3;
  if (pItem->GetDataSize() == 0)
    return 0;
  const qint32 eResult = pItem->Load();
  if (eResult != 0)
    pItem->SetLoadStatus(3);
  return eResult;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
  static bool s_bReady = [] {
    qInstallMessageHandler(Silence);
    return true;
  }();
  (void)s_bReady;
  const QString sFile = QString("/tmp/fuzz_plot3dsolution_%1.q").arg(getpid());
  {
    QFile qFile(sFile);
    if (!qFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return 0;
    qFile.write(reinterpret_cast<const char*>(pData), qint64(nSize));
  }
  CSolutionManager::Instance()->ClearFileCaches();
  CGridManager::Instance()->clearFileCaches();
  const int nCode = DetectSolutionFileType(sFile);
  const QVector<IVector3D> qDimensions = ReadSolutionBlockDimensions(sFile);
  const qint64 nVariables = ReadSolutionVariableCount(sFile);
  double dHeader[4];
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
      const qint64 nLast = qDimensions[b].i * qDimensions[b].j * qDimensions[b].k - 1;
      pSolution->GetScalarAtIndex(nLast);
      pSolution->GetValueRange(0, true);
    }
  }
  QFile::remove(sFile);
  return 0;
}
