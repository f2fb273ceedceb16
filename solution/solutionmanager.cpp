#include "solution/solutionmanager.h"

#include "grid/memorymanager.h"
#include "solution/solution.h"

#include <QMutexLocker>

CSolutionManager::CSolutionManager() : QObject(nullptr)
{
}

CSolutionManager::~CSolutionManager() = default;

CSolutionManager* CSolutionManager::Instance()
{
  static CSolutionManager s_qManager;
  return &s_qManager;
}

void CSolutionManager::ReleaseSolution(ISolution* pSolution)
{
  if (!pSolution)
    return;
  ISolution* pStorage = pSolution->GetStorageSolution();
  if (pStorage)
    CMemoryManager::Instance()->ReleaseItem(pStorage->GetMemoryId());
}

void CSolutionManager::ClearFileCaches()
{
  QMutexLocker qLock(&m_qCacheMutex);
  m_qSolutionFileTypes.clear();
  m_qSolutionFileDimensions.clear();
  m_qSolutionVariableCounts.clear();
  m_qSolutionFileBlocks.clear();
}

qint32 CSolutionManager::GetCachedFileType(const QString& sFileName)
{
  QMutexLocker qLock(&m_qCacheMutex);
  return m_qSolutionFileTypes.value(sFileName, 0);
}

void CSolutionManager::SetCachedFileType(const QString& sFileName, qint32 nType)
{
  QMutexLocker qLock(&m_qCacheMutex);
  m_qSolutionFileTypes.insert(sFileName, nType);
}

QVector<IVector3D> CSolutionManager::GetCachedFileDimensions(const QString& sFileName)
{
  QMutexLocker qLock(&m_qCacheMutex);
  return m_qSolutionFileDimensions.value(sFileName);
}

void CSolutionManager::SetCachedFileDimensions(const QString& sFileName, const QVector<IVector3D>& qDimensions)
{
  QMutexLocker qLock(&m_qCacheMutex);
  m_qSolutionFileDimensions.insert(sFileName, qDimensions);
}

qint64 CSolutionManager::GetCachedVariableCount(const QString& sFileName)
{
  QMutexLocker qLock(&m_qCacheMutex);
  return m_qSolutionVariableCounts.value(sFileName, 0);
}

void CSolutionManager::SetCachedVariableCount(const QString& sFileName, qint64 nCount)
{
  QMutexLocker qLock(&m_qCacheMutex);
  m_qSolutionVariableCounts.insert(sFileName, nCount);
}

QVector<SSolutionBlockSize> CSolutionManager::GetCachedFileBlocks(const QString& sFileName)
{
  QMutexLocker qLock(&m_qCacheMutex);
  return m_qSolutionFileBlocks.value(sFileName);
}

void CSolutionManager::SetCachedFileBlocks(const QString& sFileName, const QVector<SSolutionBlockSize>& qBlocks)
{
  QMutexLocker qLock(&m_qCacheMutex);
  m_qSolutionFileBlocks.insert(sFileName, qBlocks);
}
