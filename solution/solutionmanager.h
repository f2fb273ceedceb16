#pragma once
// The process-wide registry of solutions. For now it holds what the solution
// file readers need: the per-file caches of file type code, block dimensions
// and variable count, keyed by the file name exactly as passed in, and the
// hand-back of solutions given out to their users.
//
// Solutions load on whatever thread first reads them, so each cache access
// takes the cache lock briefly.

#include "core/geometry.h"
#include "solution/solutionio.h"

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QVector>

class ISolution;

class CSolutionManager : public QObject
{
  Q_OBJECT
public:
  CSolutionManager();
  ~CSolutionManager() override;

  static CSolutionManager* Instance();

  // Takes back a solution handed out to a user: gives back the use its
  // storage holds in the memory manager.
  void ReleaseSolution(ISolution* pSolution);

  // Empties the type, dimension and variable-count caches.
  void ClearFileCaches();

  qint32 GetCachedFileType(const QString& sFileName);
  void SetCachedFileType(const QString& sFileName, qint32 nType);
  QVector<IVector3D> GetCachedFileDimensions(const QString& sFileName);
  void SetCachedFileDimensions(const QString& sFileName, const QVector<IVector3D>& qDimensions);
  qint64 GetCachedVariableCount(const QString& sFileName);
  void SetCachedVariableCount(const QString& sFileName, qint64 nCount);
  // Every block of a file as its header describes it (with function files'
  // own variable counts), so that a load need not read the header again.
  QVector<SSolutionBlockSize> GetCachedFileBlocks(const QString& sFileName);
  void SetCachedFileBlocks(const QString& sFileName, const QVector<SSolutionBlockSize>& qBlocks);

private:
  QMap<QString, qint32> m_qSolutionFileTypes;
  QMap<QString, QVector<IVector3D>> m_qSolutionFileDimensions;
  QMap<QString, qint64> m_qSolutionVariableCounts;
  QMap<QString, QVector<SSolutionBlockSize>> m_qSolutionFileBlocks;
  QMutex m_qCacheMutex;
};
