// The registry, the records and the file caches: what the solution storage
// and the memory manager need of the manager. The requests, which build views
// and reach the variables, simulations and grids, are in solutionrequests.cpp.
#include "solution/solutionmanager.h"

#include "grid/memorymanager.h"
#include "solution/solution.h"

#include <QMutexLocker>
#include <QSet>

CSolutionManager::CSolutionManager() : QObject(nullptr)
{
  // Built first, so that it is still there when this manager's destructor
  // deletes the solutions.
  CMemoryManager::Instance();
}

// Dropping the records' references deletes the solutions that nobody holds. One that is still in
// use stays registered with a reference count of 0 and is not deleted here.
CSolutionManager::~CSolutionManager()
{
  for (qint64 nSimulation : QList<qint64>(m_qSimulationIds))
    RemoveItemSolutions(nSimulation, -1, -1);
}

CSolutionManager* CSolutionManager::Instance()
{
  static CSolutionManager s_qManager;
  return &s_qManager;
}

// ------------------------------------------------------------- registry

qint64 CSolutionManager::RegisterSolution(ISolution* pSolution)
{
  QMutexLocker qLock(&m_qRegistryMutex);
  // Ids count up and are not handed out twice, so an id left in a record cannot come to mean
  // another solution.
  const qint64 nId = m_nNextSolutionId++;
  pSolution->SetId(nId);
  m_qSolutions.insert(nId, pSolution);
  // The 1 stands for the entry the records hold for this solution. From here on the manager owns
  // the pointer and deletes it once both counts are 0.
  m_qSolutionReferences.insert(nId, 1);
  return nId;
}

ISolution* CSolutionManager::GetSolutionById(qint64 nSolutionId)
{
  // The lock is held from the lookup until the use is acquired. Otherwise a hand-back on another
  // thread could delete the solution between the two steps.
  QMutexLocker qLock(&m_qRegistryMutex);
  ISolution* pSolution = m_qSolutions.value(nSolutionId, nullptr);
  if (!pSolution)
    return nullptr;
  if (!pSolution->IsSolutionCreated())
    pSolution->CreateSolution();
  ISolution* pStorage = pSolution->GetStorageSolution();
  // The use is counted on the registered solution's memory item, although the caller receives the
  // storage. ReleaseSolution gives the use back on the same item, so the two must stay paired.
  CMemoryManager::Instance()->AcquireItem(pSolution->GetMemoryId());
  return pStorage;
}

// Drops one reference and deletes the solution when neither a reference nor a use is left. An
// unknown id is ignored, so releasing an id that is already gone does no harm.
void CSolutionManager::ReleaseSolutionById(qint64 nSolutionId)
{
  ISolution* pDelete = nullptr;
  {
    QMutexLocker qLock(&m_qRegistryMutex);
    auto it = m_qSolutions.find(nSolutionId);
    if (it == m_qSolutions.end())
      return;
    const qint64 nReferences = m_qSolutionReferences.value(nSolutionId, 0) - 1;
    m_qSolutionReferences.insert(nSolutionId, nReferences);
    if (nReferences > 0)
      return;
    // Still in use: the entry stays with 0 references and the last hand-back deletes it. With 1
    // reference and 2 uses, this call leaves 0 and 2; the first ReleaseSolution makes it 0 and 1,
    // the second 0 and 0, and that one deletes.
    if (it.value() && CMemoryManager::Instance()->GetItemUseCount(it.value()->GetMemoryId()) > 0)
      return;
    pDelete = it.value();
    m_qSolutions.erase(it);
    m_qSolutionReferences.remove(nSolutionId);
  }
  // Deleted after the lock is given back: the registry mutex is not recursive, so a destructor
  // that came back to this manager would block on it.
  delete pDelete;
}

void CSolutionManager::ReleaseSolutionIds(const QList<qint64>& qIds)
{
  for (qint64 nId : qIds)
    ReleaseSolutionById(nId);
}

// The counterpart of GetSolutionById: gives back one use and deletes the solution if the records
// have let go of it as well. The solution is found by its id, so a storage must carry the id of
// the solution registered for it.
void CSolutionManager::ReleaseSolution(ISolution* pSolution)
{
  if (!pSolution)
    return;
  ISolution* pDelete = nullptr;
  {
    QMutexLocker qLock(&m_qRegistryMutex);
    const qint64 nId = pSolution->GetId();
    auto it = m_qSolutions.find(nId);
    if (it == m_qSolutions.end() || !it.value())
      return;
    ISolution* pRegistered = it.value();
    // Only the registered solution or its storage is handed back here.
    if (pRegistered != pSolution && pRegistered->GetStorageSolution() != pSolution)
      return;
    CMemoryManager* pMemory = CMemoryManager::Instance();
    pMemory->ReleaseItem(pRegistered->GetMemoryId());
    // Either count above 0 keeps the solution. While the records list it, it survives its last
    // hand-back and can answer the next request.
    if (pMemory->GetItemUseCount(pRegistered->GetMemoryId()) > 0 || m_qSolutionReferences.value(nId, 0) > 0)
      return;
    pDelete = pRegistered;
    m_qSolutions.erase(it);
    m_qSolutionReferences.remove(nId);
  }
  delete pDelete;
}

int CSolutionManager::GetRegisteredCount()
{
  QMutexLocker qLock(&m_qRegistryMutex);
  return m_qSolutions.size();
}

bool CSolutionManager::IsRegistered(qint64 nSolutionId)
{
  QMutexLocker qLock(&m_qRegistryMutex);
  return m_qSolutions.contains(nSolutionId);
}

const CSimulationSolution* CSolutionManager::GetSimulationRecord(qint64 nSimulationId) const
{
  const int n = m_qSimulationIds.indexOf(nSimulationId);
  return n < 0 ? nullptr : &m_qSimulationSolutions[n];
}

// The id list and the record list run in parallel, so the position in one is the position in the
// other. The pointer is for immediate use: adding a simulation can move the records.
CSimulationSolution* CSolutionManager::FindRecord(qint64 nSimulationId)
{
  const int n = m_qSimulationIds.indexOf(nSimulationId);
  return n < 0 ? nullptr : &m_qSimulationSolutions[n];
}

// --------------------------------------------------------- registration

void CSolutionManager::AddToRecords(qint64 nSimulationId, qint64 nItemId, qint64 nVariableId,
                                    const IVector3D& nDimensions, const IVector3D& nOrigin, qint64 nSolutionId,
                                    double dTime)
{
  CSimulationSolution* pRecord = FindRecord(nSimulationId);
  if (!pRecord)
  {
    // Both lists grow together; FindRecord relies on equal positions.
    m_qSimulationIds.append(nSimulationId);
    m_qSimulationSolutions.append(CSimulationSolution());
    pRecord = &m_qSimulationSolutions.last();
  }
  // Returns the id that the new solution pushed out of the record, or -1 for none. That id loses
  // the reference the record held, or it would never be deleted.
  const qint64 nReplaced = pRecord->AddItemSolution(nItemId, nVariableId, nDimensions, nOrigin, nSolutionId, dTime);
  if (nReplaced != -1)
    ReleaseSolutionById(nReplaced);
}

// --------------------------------------------------------------- removal

void CSolutionManager::RemoveItemSolutions(qint64 nSimulationId, qint64 nItemId, qint64 nVariableId)
{
  CSimulationSolution* pRecord = FindRecord(nSimulationId);
  if (!pRecord)
    return;
  ReleaseSolutionIds(pRecord->RemoveItemSolutions(nItemId, nVariableId));
}

// Gives each stored solution the time code found at its file's position in qFileNames and releases
// those whose file is not listed. With files a, b and codes 10, 20, a solution over b moves to
// time 20 and one over c is released.
void CSolutionManager::UpdateSolutionTimes(qint64 nSimulationId, const QStringList& qFileNames,
                                           const QList<qint64>& qTimeCodes)
{
  CSimulationSolution* pRecord = FindRecord(nSimulationId);
  if (!pRecord)
    return;
  for (CItemSolution& qItem : pRecord->m_qItemSolutions)
  {
    // The loops run from the end because entries are removed at the current position, which leaves
    // the positions still to be visited unchanged.
    for (int v = qItem.m_qVariableIds.size() - 1; v >= 0; --v)
    {
      for (int n = qItem.m_qInnerSolutions[v].size() - 1; n >= 0; --n)
      {
        CInnerSolution& qInner = qItem.m_qInnerSolutions[v][n];
        QList<QPair<qint64, double>> qKept;
        for (int e = qInner.m_qSolutionIds.size() - 1; e >= 0; --e)
        {
          const qint64 nId = qInner.m_qSolutionIds[e];
          QString sFileName;
          if (ISolution* p = GetSolutionById(nId))
          {
            sFileName = p->GetFileName();
            // The use goes back before the release below, so that the release finds the solution
            // unused and can delete it. The record's reference keeps it alive until then.
            p->Dispose();
          }
          const int nFile = qFileNames.indexOf(sFileName);
          if (nFile >= 0 && !sFileName.isEmpty() && nFile < qTimeCodes.size())
            qKept.append(qMakePair(nId, double(qTimeCodes[nFile])));
          else
            ReleaseSolutionById(nId);
        }
        // Clears only the list; the kept ids still have their references and are entered again
        // with their new times.
        qInner.Clear();
        for (const auto& k : qKept)
        {
          const qint64 nReplaced = qInner.AddTime(k.first, k.second);
          if (nReplaced != -1)
            ReleaseSolutionById(nReplaced);
        }
        if (qInner.m_qSolutionIds.isEmpty())
        {
          // The four lists are parallel and must lose the same position, as must the five lists of
          // the variable below.
          qItem.m_qInnerSolutions[v].removeAt(n);
          qItem.m_qInnerIds[v].removeAt(n);
          qItem.m_qDimensionKeys[v].removeAt(n);
          qItem.m_qOriginKeys[v].removeAt(n);
        }
      }
      if (qItem.m_qInnerSolutions[v].isEmpty())
      {
        qItem.m_qVariableIds.removeAt(v);
        qItem.m_qDimensionKeys.removeAt(v);
        qItem.m_qOriginKeys.removeAt(v);
        qItem.m_qInnerIds.removeAt(v);
        qItem.m_qInnerSolutions.removeAt(v);
      }
    }
  }
}

QStringList CSolutionManager::GetItemFileNames(qint64 nSimulationId, qint64 nItemId)
{
  QStringList qNames;
  CSimulationSolution* pRecord = FindRecord(nSimulationId);
  if (!pRecord)
    return qNames;
  // By the record's table: the case's files are asked item by item (a case
  // of many zones searched its list for each).
  const int nItem = pRecord->ItemPosition(nItemId);
  if (nItem < 0)
    return qNames;
  const CItemSolution& qItem = pRecord->m_qItemSolutions[nItem];
  QSet<QString> qSeen;
  // Names come out in the order first met, going from the last variable and box to the first; the
  // set keeps a file shared by several solutions from being listed twice.
  for (int v = qItem.m_qVariableIds.size() - 1; v >= 0; --v)
    for (int n = qItem.m_qInnerSolutions[v].size() - 1; n >= 0; --n)
      for (qint64 nId : qItem.m_qInnerSolutions[v][n].m_qSolutionIds)
      {
        QString sName;
        {
          QMutexLocker qLock(&m_qRegistryMutex);
          ISolution* p = m_qSolutions.value(nId, nullptr);
          if (p)
          {
            // A registered file solution knows its file before it is read:
            // asking for the names opens no file.
            if (!p->IsSolutionCreated())
              sName = p->GetFileName();
            // Without a name so far the solution has to be created, and its storage is asked
            // instead.
            if (sName.isEmpty())
            {
              if (!p->IsSolutionCreated())
                p->CreateSolution();
              sName = p->GetStorageSolution()->GetFileName();
            }
          }
        }
        if (!qSeen.contains(sName))
        {
          qSeen.insert(sName);
          qNames.append(sName);
        }
      }
  return qNames;
}

// ------------------------------------------------------------ file caches

void CSolutionManager::ClearFileCaches()
{
  QMutexLocker qLock(&m_qCacheMutex);
  m_qSolutionFiles.clear();
}

bool CSolutionManager::GetCachedFileFacts(const QString& sFileName, SSolutionFileFacts& sFacts)
{
  QMutexLocker qLock(&m_qCacheMutex);
  const auto it = m_qSolutionFiles.constFind(sFileName);
  if (it == m_qSolutionFiles.constEnd())
    return false;
  // The caller gets its own copy, which stays valid when another thread empties the cache.
  sFacts = it.value();
  return true;
}

void CSolutionManager::SetCachedFileFacts(const QString& sFileName, const SSolutionFileFacts& sFacts)
{
  // Code 0 means that no layout fitted. Leaving it out lets the file be probed again later.
  if (sFacts.m_nCode == 0)
    return;
  QMutexLocker qLock(&m_qCacheMutex);
  m_qSolutionFiles.insert(sFileName, sFacts);
}

