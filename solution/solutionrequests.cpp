// The solution manager's registrations and requests: the part that builds
// views and reaches the variables, the simulations and the grids.
#include "solution/solutionmanager.h"

#include "core/item.h"
#include "core/itemservices.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "solution/solution.h"
#include "solution/solutioncgns.h"
#include "solution/solutionviews.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "solution/variableservices.h"

#include <QMutexLocker>

namespace {

// A scalar file variable that may take solutions.
IVariable* FileVariable(qint64 nVariableId)
{
  // The id -1 stands for no variable and never reaches the variable manager.
  IVariable* pVariable = nVariableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nVariableId);
  // Grid variables, derived variables and those whose value type is not 0 come back as null, so
  // the two Add methods below return before they touch any cache or record.
  if (!pVariable || !pVariable->IsFileVariable() || pVariable->GetValueType() != 0)
    return nullptr;
  return pVariable;
}

} // namespace

// Gathers variable ids per simulation until TakeChangedVariables collects them. The set holds an
// id once, however many blocks or times of that variable are added. The variable is dereferenced
// at once, so callers test it for null first.
void CSolutionManager::NoteChangedVariable(qint64 nSimulationId, IVariable* pVariable)
{
  // Ranges found before this solution came are no longer the variable's.
  pVariable->ClearOwnRangeCache();
  m_qChangedVariables[nSimulationId].insert(pVariable->GetId());
}

// Drops the storage behind the masks of one simulation but keeps the masks, their ids and the
// records, so a later CreateSolution on a mask can build its storage again. Storage still in use
// stays, because DropStorage refuses it.
void CSolutionManager::ForgetReadData(qint64 nSimulationId)
{
  CSimulationSolution* pRecord = FindRecord(nSimulationId);
  if (!pRecord)
    return;
  ClearFileCaches();
  for (const CItemSolution& qItem : pRecord->m_qItemSolutions)
    for (int v = 0; v < qItem.m_qVariableIds.size() && v < qItem.m_qInnerSolutions.size(); ++v)
    {
      // Gathered over all blocks and times of variable v, so the variable is noted once after its
      // inner loops.
      bool bDropped = false;
      for (const CInnerSolution& qInner : qItem.m_qInnerSolutions[v])
        for (qint64 nId : qInner.m_qSolutionIds)
        {
          // Held from the lookup until the drop has finished, and released before the next id.
          QMutexLocker qLock(&m_qRegistryMutex);
          auto* pMask = dynamic_cast<CSolutionMask*>(m_qSolutions.value(nId, nullptr));
          // DropStorage also answers true for a mask that has no storage, so creation is tested
          // first; otherwise a variable that was never read would count as changed.
          if (pMask && pMask->IsSolutionCreated() && pMask->DropStorage())
            bDropped = true;
        }
      IVariable* pVariable = bDropped ? FileVariable(qItem.m_qVariableIds[v]) : nullptr;
      if (pVariable)
        NoteChangedVariable(nSimulationId, pVariable);
    }
}

// Hands the set over and removes it, so a second call gives an empty set until another change is
// noted.
QSet<qint64> CSolutionManager::TakeChangedVariables(qint64 nSimulationId)
{
  return m_qChangedVariables.take(nSimulationId);
}

// Registers a mask that stands for one variable of one block. The storage class is not chosen here
// but in CSolutionMask::CreateSolution, once the precision of the file is known.
void CSolutionManager::AddStructuredSolution(qint64 nSimulationId, qint64 nItemId, qint64 nVariableId,
                                             const QString& sFileName, qint64 nBlockIndex, qint64 nVariableIndex,
                                             double dTime, const IVector3D& nDimensions, const IVector3D& nOrigin,
                                             bool bIntegerCoded)
{
  IVariable* pVariable = FileVariable(nVariableId);
  if (!pVariable)
    return;
  ClearFileCaches();
  NoteChangedVariable(nSimulationId, pVariable);
  auto* pMask = new CSolutionMask;
  // Has to be set before the mask creates its storage, since the flag selects the integer-word
  // classes there.
  pMask->SetIntegerCoded(bIntegerCoded);
  pMask->SetSource(sFileName, nBlockIndex, nVariableIndex, nDimensions, nOrigin);
  // The records hold only this id; requests turn it back into a solution later.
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
  NoteChangedVariable(nSimulationId, pVariable);
  auto* pSolution = new CSolutionCGNS;
  pSolution->SetSource(qFileNames, sFileName, nFileIndex, nVariableIndex);
  // The name of the variable serves as the field name, so it has to match what the CGNS solution
  // looks for.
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
  // A file variable is served only for the simulation that owns it. GetDerivedSolution therefore
  // switches to the owner before it asks for a dependency from elsewhere.
  if (pVariable->IsFileVariable() && pVariable->GetOwner() != nSimulationId)
    return nullptr;
  if (!ItemServices().GetSimulation(nSimulationId))
    return nullptr;
  if (pVariable->IsGridVariable())
  {
    // The view takes the grid over and disposes of it in its destructor.
    IGrid* pGrid = CGridManager::Instance()->getGrid(nSimulationId, nItemId, -1, dTime);
    return pGrid ? new CSolutionGrid(pGrid) : nullptr;
  }
  if (pVariable->IsFileVariable())
    return GetFileSolution(nVariableId, nSimulationId, nItemId, nMinIJK, nMaxIJK, dTime);
  return GetDerivedSolution(nVariableId, nSimulationId, nItemId, nMinIJK, nMaxIJK, dTime);
}

// Reduces the candidates to the one that contains both corners of the box and has the fewest bytes
// left to load. A block of 8000 bytes that is fully resident costs 0 and beats one of 4000 bytes
// with nothing loaded. When none qualifies the list stays as it was, and GetFileSolution may join
// its entries into a pack.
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
      // Equal ids mean a single stored time, so the second is left null and its bytes are not
      // counted twice.
      pSecond = a != b ? m_qSolutions.value(b, nullptr) : nullptr;
    }
    auto* pStructured = dynamic_cast<CSolution*>(pFirst);
    if (!pStructured)
      continue;
    // Sizes and box come from the storage; a mask without it would answer false to ContainsIJK and
    // never be chosen.
    pStructured->CreateSolution();
    qint64 nCost = pStructured->GetDataSize() - pStructured->GetLoadedSize();
    auto* pSecondStructured = dynamic_cast<CSolution*>(pSecond);
    if (pSecondStructured)
    {
      pSecondStructured->CreateSolution();
      nCost += pSecondStructured->GetDataSize() - pSecondStructured->GetLoadedSize();
    }
    // With equal costs the later candidate wins, because the comparison admits equality.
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
    // x and y are solution ids and z is the weight of the first: (7, 9, 0.25) reads as a quarter
    // of solution 7 plus three quarters of solution 9.
    const qint64 a = qint64(d.x), b = qint64(d.y);
    ISolution* s = GetSolutionById(a);
    if (!s || a == b)
      return s;
    ISolution* t = GetSolutionById(b);
    // Without the second time the first is returned unblended.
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
    // One structured and one vertex solution cannot be blended, and no view has taken them over,
    // so both are released here.
    s->Dispose();
    t->Dispose();
    return nullptr;
  }

  // Two or more candidates remain, each covering some part; all must be structured to form a pack.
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
      // If the second time is absent or not structured, the part keeps its first time unblended.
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
  // Stops circular definitions: if A needs B and B needs A, the inner request for A gives null, so
  // B and then A fail instead of recursing without end.
  if (m_qVariablesInProgress.contains(nVariableId))
    return nullptr;
  IVariable* pVariable = CVariableManager::Instance()->GetVariable(nVariableId);
  m_qVariablesInProgress.append(nVariableId);
  const SItemServices& sSimulations = ItemServices();

  // Structured and unstructured sources; a variable over any vertex
  // solution is evaluated per vertex.
  QVector<ISolution*> qSources;
  bool bUnstructured = false;
  bool bComplete = true;
  for (const SVariableDependency& d : pVariable->GetDependencies())
  {
    IVariable* pDependency = d.first == -1 ? nullptr : CVariableManager::Instance()->GetVariable(qint64(d.first));
    if (!pDependency)
    {
      bComplete = false;
      break;
    }
    // A dependency time of -1 follows the requested time; another value pins the dependency to
    // that time.
    const double dDependencyTime = d.second == -1.0 ? dTime : d.second;
    qint64 nSimulation = nSimulationId;
    qint64 nItem = nItemId;
    const qint64 nOwner = pDependency->GetOwner();
    // An owner of -1 belongs to no simulation and is read where the request was made. For a
    // dependency owned elsewhere, the first item linked by type and link group in the owning
    // simulation takes the place of the requested one.
    if (nOwner != -1 && nOwner != nSimulationId)
    {
      CItem* pItem = sSimulations.FindItem(nSimulationId, nItemId);
      const qint64 nType = pItem ? pItem->GetType() : 0;
      const QByteArray qGroup = pItem ? pItem->GetLinkGroup() : QByteArray();
      ISimulation* pOwner = sSimulations.GetSimulation(nOwner);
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
    if (!pSolution)
    {
      bComplete = false;
      break;
    }
    if (dynamic_cast<CUnstructredSolution*>(pSolution))
      bUnstructured = true;
    else if (!dynamic_cast<CSolution*>(pSolution))
    {
      pSolution->Dispose();
      bComplete = false;
      break;
    }
    qSources.append(pSolution);
  }
  // Failures above leave the loop with break rather than return, so this line is always reached
  // and the variable can be requested again.
  m_qVariablesInProgress.removeOne(nVariableId);
  if (!bComplete)
  {
    for (ISolution* p : qSources)
      p->Dispose();
    return nullptr;
  }
  if (bUnstructured)
    return new CUnsSolutionVariable(qSources, nVariableId);
  QVector<CSolution*> qStructured;
  // The static cast holds because a source that was neither vertex-based nor a CSolution ended the
  // loop, and the vertex case has already returned.
  for (ISolution* p : qSources)
    qStructured.append(static_cast<CSolution*>(p));
  return new CSolutionVariable(qStructured, nVariableId);
}

// Answers from the records alone, without creating or reading a solution. Derived variables give
// false; their dependencies are not examined.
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
    // Variable ids and inner solutions are parallel lists, so the position of the id selects its
    // solutions.
    const int v = qItem.m_qVariableIds.indexOf(nVariableId);
    if (v < 0)
      continue;
    for (const CInnerSolution& qInner : qItem.m_qInnerSolutions[v])
      if (!qInner.m_qSolutionIds.isEmpty())
        return true;
  }
  return false;
}

