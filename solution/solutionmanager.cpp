#include "solution/solutionmanager.h"

#include "core/item.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "grid/memorymanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/solution.h"
#include "solution/solutioncgns.h"
#include "solution/solutionviews.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "solution/variableservices.h"

#include <QMutexLocker>

CSolutionManager::CSolutionManager() : QObject(nullptr)
{
  // Built first, so that it is still there when this manager's destructor
  // deletes the solutions.
  CMemoryManager::Instance();
}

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
  const qint64 nId = m_nNextSolutionId++;
  pSolution->SetId(nId);
  m_qSolutions.insert(nId, pSolution);
  m_qSolutionReferences.insert(nId, 1);
  return nId;
}

ISolution* CSolutionManager::GetSolutionById(qint64 nSolutionId)
{
  QMutexLocker qLock(&m_qRegistryMutex);
  ISolution* pSolution = m_qSolutions.value(nSolutionId, nullptr);
  if (!pSolution)
    return nullptr;
  if (!pSolution->IsSolutionCreated())
    pSolution->CreateSolution();
  ISolution* pStorage = pSolution->GetStorageSolution();
  CMemoryManager::Instance()->AcquireItem(pSolution->GetMemoryId());
  return pStorage;
}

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
    if (it.value() && CMemoryManager::Instance()->GetItemUseCount(it.value()->GetMemoryId()) > 0)
      return;
    pDelete = it.value();
    m_qSolutions.erase(it);
    m_qSolutionReferences.remove(nSolutionId);
  }
  delete pDelete;
}

void CSolutionManager::ReleaseSolutionIds(const QList<qint64>& qIds)
{
  for (qint64 nId : qIds)
    ReleaseSolutionById(nId);
}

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
    m_qSimulationIds.append(nSimulationId);
    m_qSimulationSolutions.append(CSimulationSolution());
    pRecord = &m_qSimulationSolutions.last();
  }
  const qint64 nReplaced = pRecord->AddItemSolution(nItemId, nVariableId, nDimensions, nOrigin, nSolutionId, dTime);
  if (nReplaced != -1)
    ReleaseSolutionById(nReplaced);
}

namespace {

// A scalar file variable that may take solutions.
IVariable* FileVariable(qint64 nVariableId)
{
  IVariable* pVariable = nVariableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nVariableId);
  if (!pVariable || !pVariable->IsFileVariable() || pVariable->GetValueType() != 0)
    return nullptr;
  return pVariable;
}

} // namespace

void CSolutionManager::AddStructuredSolution(qint64 nSimulationId, qint64 nItemId, qint64 nVariableId,
                                             const QString& sFileName, qint64 nBlockIndex, qint64 nVariableIndex,
                                             double dTime, const IVector3D& nDimensions, const IVector3D& nOrigin,
                                             bool bIntegerCoded)
{
  if (!FileVariable(nVariableId))
    return;
  ClearFileCaches();
  auto* pMask = new CSolutionMask;
  pMask->SetIntegerCoded(bIntegerCoded);
  pMask->SetSource(sFileName, nBlockIndex, nVariableIndex, nDimensions, nOrigin);
  const qint64 nId = RegisterSolution(pMask);
  AddToRecords(nSimulationId, nItemId, nVariableId, nDimensions, nOrigin, nId, dTime);
}

void CSolutionManager::AddUnstructuredSolution(qint64 nSimulationId, qint64 nItemId, qint64 nVariableId,
                                               const QStringList& qFileNames, const QString& sFileName,
                                               qint64 nFileIndex, qint64 nVariableIndex, double dTime,
                                               const IVector3D& nDimensions, const IVector3D& nOrigin)
{
  IVariable* pVariable = FileVariable(nVariableId);
  if (!pVariable)
    return;
  ClearFileCaches();
  auto* pSolution = new CSolutionCGNS;
  pSolution->SetSource(qFileNames, sFileName, nFileIndex, nVariableIndex);
  pSolution->SetFieldName(pVariable->GetName());
  const qint64 nId = RegisterSolution(pSolution);
  AddToRecords(nSimulationId, nItemId, nVariableId, nDimensions, nOrigin, nId, dTime);
}

// -------------------------------------------------------------- requests

ISolution* CSolutionManager::GetSolution(qint64 nVariableId, qint64 nSimulationId, qint64 nItemId,
                                         const IVector3D& nMinIJK, const IVector3D& nMaxIJK, double dTime)
{
  IVariable* pVariable = nVariableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nVariableId);
  if (!pVariable)
    return nullptr;
  if (pVariable->IsFileVariable() && pVariable->GetOwner() != nSimulationId)
    return nullptr;
  if (!CSimulationManager::Instance()->GetSimulation(nSimulationId))
    return nullptr;
  if (pVariable->IsGridVariable())
  {
    IGrid* pGrid = CGridManager::Instance()->getGrid(nSimulationId, nItemId, -1, dTime);
    return pGrid ? new CSolutionGrid(pGrid) : nullptr;
  }
  if (pVariable->IsFileVariable())
    return GetFileSolution(nVariableId, nSimulationId, nItemId, nMinIJK, nMaxIJK, dTime);
  return GetDerivedSolution(nVariableId, nSimulationId, nItemId, nMinIJK, nMaxIJK, dTime);
}

void CSolutionManager::ChooseByBox(QList<DVector3D>& qCandidates, const IVector3D& nMinIJK, const IVector3D& nMaxIJK)
{
  int nBest = -1;
  qint64 nBestCost = 2147483647;
  for (int n = 0; n < qCandidates.size(); ++n)
  {
    const qint64 a = qint64(qCandidates[n].x);
    const qint64 b = qint64(qCandidates[n].y);
    ISolution* pFirst = nullptr;
    ISolution* pSecond = nullptr;
    {
      QMutexLocker qLock(&m_qRegistryMutex);
      pFirst = m_qSolutions.value(a, nullptr);
      pSecond = a != b ? m_qSolutions.value(b, nullptr) : nullptr;
    }
    auto* pStructured = dynamic_cast<CSolution*>(pFirst);
    if (!pStructured)
      continue;
    pStructured->CreateSolution();
    qint64 nCost = pStructured->GetDataSize() - pStructured->GetLoadedSize();
    auto* pSecondStructured = dynamic_cast<CSolution*>(pSecond);
    if (pSecondStructured)
    {
      pSecondStructured->CreateSolution();
      nCost += pSecondStructured->GetDataSize() - pSecondStructured->GetLoadedSize();
    }
    if (nCost <= nBestCost && pStructured->ContainsIJK(nMinIJK.i, nMinIJK.j, nMinIJK.k) &&
        pStructured->ContainsIJK(nMaxIJK.i, nMaxIJK.j, nMaxIJK.k))
    {
      nBest = n;
      nBestCost = nCost;
    }
  }
  if (nBest >= 0)
    qCandidates = QList<DVector3D>{qCandidates[nBest]};
}

ISolution* CSolutionManager::GetFileSolution(qint64 nVariableId, qint64 nSimulationId, qint64 nItemId,
                                             const IVector3D& nMinIJK, const IVector3D& nMaxIJK, double dTime)
{
  CSimulationSolution* pRecord = FindRecord(nSimulationId);
  if (!pRecord)
    return nullptr;
  QList<DVector3D> qCandidates = pRecord->CollectTimeSolutions(nItemId, nVariableId, dTime);
  ChooseByBox(qCandidates, nMinIJK, nMaxIJK);
  if (qCandidates.isEmpty())
    return nullptr;

  if (qCandidates.size() == 1)
  {
    const DVector3D d = qCandidates.first();
    const qint64 a = qint64(d.x), b = qint64(d.y);
    ISolution* s = GetSolutionById(a);
    if (!s || a == b)
      return s;
    ISolution* t = GetSolutionById(b);
    if (!t)
      return s;
    auto* su = dynamic_cast<CUnstructredSolution*>(s);
    auto* tu = dynamic_cast<CUnstructredSolution*>(t);
    if (su && tu)
      return new CInterpUnstructredSolution(su, tu, d.z);
    auto* ss = dynamic_cast<CSolution*>(s);
    auto* ts = dynamic_cast<CSolution*>(t);
    if (ss && ts)
      return new CInterpSolution(ss, ts, d.z);
    s->Dispose();
    t->Dispose();
    return nullptr;
  }

  QVector<CSolution*> qParts;
  bool bComplete = true;
  for (const DVector3D& d : qCandidates)
  {
    const qint64 a = qint64(d.x), b = qint64(d.y);
    ISolution* s = GetSolutionById(a);
    if (!s)
    {
      bComplete = false;
      break;
    }
    auto* ss = dynamic_cast<CSolution*>(s);
    if (!ss)
    {
      s->Dispose();
      bComplete = false;
      break;
    }
    if (a != b)
    {
      ISolution* t = GetSolutionById(b);
      auto* ts = dynamic_cast<CSolution*>(t);
      if (ts)
        ss = new CInterpSolution(ss, ts, d.z);
      else if (t)
        t->Dispose();
    }
    qParts.append(ss);
  }
  if (!bComplete)
  {
    for (CSolution* p : qParts)
      p->Dispose();
    return nullptr;
  }
  return new CSolutionPack(qParts);
}

ISolution* CSolutionManager::GetDerivedSolution(qint64 nVariableId, qint64 nSimulationId, qint64 nItemId,
                                                const IVector3D& nMinIJK, const IVector3D& nMaxIJK, double dTime)
{
  if (m_qVariablesInProgress.contains(nVariableId))
    return nullptr;
  IVariable* pVariable = CVariableManager::Instance()->GetVariable(nVariableId);
  m_qVariablesInProgress.append(nVariableId);
  CSimulationManager* pSimulations = CSimulationManager::Instance();

  QVector<CSolution*> qSources;
  bool bComplete = true;
  for (const SVariableDependency& d : pVariable->GetDependencies())
  {
    IVariable* pDependency = d.first == -1 ? nullptr : CVariableManager::Instance()->GetVariable(qint64(d.first));
    if (!pDependency)
    {
      bComplete = false;
      break;
    }
    const double dDependencyTime = d.second == -1.0 ? dTime : d.second;
    qint64 nSimulation = nSimulationId;
    qint64 nItem = nItemId;
    const qint64 nOwner = pDependency->GetOwner();
    if (nOwner != -1 && nOwner != nSimulationId)
    {
      ISimulation* pRequested = pSimulations->GetSimulation(nSimulationId);
      CItem* pItem = pRequested ? pRequested->FindItem(nItemId, -1) : nullptr;
      const qint64 nType = pItem ? pItem->GetType() : 0;
      const QByteArray qGroup = pItem ? pItem->GetLinkGroup() : QByteArray();
      ISimulation* pOwner = pSimulations->GetSimulation(nOwner);
      const QVector<qint64> qLinked = VariableServices().LinkedItemIds(pOwner, nType, qGroup);
      if (!pOwner || qLinked.isEmpty())
      {
        bComplete = false;
        break;
      }
      nSimulation = nOwner;
      nItem = qLinked.first();
    }
    ISolution* pSolution =
        GetSolution(pDependency->GetId(), nSimulation, nItem, nMinIJK, nMaxIJK, dDependencyTime);
    auto* pStructured = dynamic_cast<CSolution*>(pSolution);
    if (!pStructured)
    {
      if (pSolution)
        pSolution->Dispose();
      bComplete = false;
      break;
    }
    qSources.append(pStructured);
  }
  m_qVariablesInProgress.removeOne(nVariableId);
  if (!bComplete)
  {
    for (CSolution* p : qSources)
      p->Dispose();
    return nullptr;
  }
  return new CSolutionVariable(qSources, nVariableId);
}

// --------------------------------------------------------------- removal

void CSolutionManager::RemoveItemSolutions(qint64 nSimulationId, qint64 nItemId, qint64 nVariableId)
{
  CSimulationSolution* pRecord = FindRecord(nSimulationId);
  if (!pRecord)
    return;
  ReleaseSolutionIds(pRecord->RemoveItemSolutions(nItemId, nVariableId));
}

void CSolutionManager::UpdateSolutionTimes(qint64 nSimulationId, const QStringList& qFileNames,
                                           const QList<qint64>& qTimeCodes)
{
  CSimulationSolution* pRecord = FindRecord(nSimulationId);
  if (!pRecord)
    return;
  for (CItemSolution& qItem : pRecord->m_qItemSolutions)
  {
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
            p->Dispose();
          }
          const int nFile = qFileNames.indexOf(sFileName);
          if (nFile >= 0 && !sFileName.isEmpty() && nFile < qTimeCodes.size())
            qKept.append(qMakePair(nId, double(qTimeCodes[nFile])));
          else
            ReleaseSolutionById(nId);
        }
        qInner.Clear();
        for (const auto& k : qKept)
        {
          const qint64 nReplaced = qInner.AddTime(k.first, k.second);
          if (nReplaced != -1)
            ReleaseSolutionById(nReplaced);
        }
        if (qInner.m_qSolutionIds.isEmpty())
        {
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
  const int nItem = pRecord->m_qItemIds.indexOf(nItemId);
  if (nItem < 0)
    return qNames;
  const CItemSolution& qItem = pRecord->m_qItemSolutions[nItem];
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
            if (!p->IsSolutionCreated())
              p->CreateSolution();
            sName = p->GetStorageSolution()->GetFileName();
          }
        }
        if (!qNames.contains(sName))
          qNames.append(sName);
      }
  return qNames;
}

bool CSolutionManager::HasSolution(qint64 nVariableId, qint64 nSimulationId)
{
  IVariable* pVariable = nVariableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nVariableId);
  if (!pVariable)
    return false;
  if (pVariable->IsGridVariable())
    return true;
  if (!pVariable->IsFileVariable())
    return false;
  const CSimulationSolution* pRecord = FindRecord(nSimulationId);
  if (!pRecord)
    return false;
  for (const CItemSolution& qItem : pRecord->m_qItemSolutions)
  {
    const int v = qItem.m_qVariableIds.indexOf(nVariableId);
    if (v < 0)
      continue;
    for (const CInnerSolution& qInner : qItem.m_qInnerSolutions[v])
      if (!qInner.m_qSolutionIds.isEmpty())
        return true;
  }
  return false;
}

// ------------------------------------------------------------ file caches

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
