#pragma once
// The process-wide registry of solutions. Loaders register one solution per
// (simulation, item, variable, IJK box, time): a mask over a block of a
// PLOT3D solution file, or a CGNS field. Consumers ask GetSolution for a
// variable of an item over an IJK region at a time and receive the stored
// solution, a blend of the two stored times around the time, a pack of the
// item's blocks, a grid-coordinate solution or a variable evaluated from
// other variables' solutions; they hand it back with Dispose.
//
// A registered solution lives until the records no longer refer to it and
// nobody holds it: its reference count (1 while the records list it) and the
// use count of its memory item must both be 0.
//
// It also keeps what the solution file probes found, one record per file
// (SSolutionFileFacts: code, layout, blocks), keyed by the file name
// exactly as passed in; every registration empties it.
//
// Registration, requests and removal belong to the GUI thread. Hand-backs
// may come from any thread, and solutions load on whatever thread first
// reads them, so the registry and the caches take short locks of their own.
//
// The registry, records and caches (solutionmanager.cpp) need nothing above
// the solutions and the memory manager; registration and requests
// (solutionrequests.cpp) reach the variables, simulations and grids.

#include "core/geometry.h"
#include "solution/simulationsolution.h"
#include "solution/solutionio.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

class ISolution;
class IVariable;

class CSolutionManager : public QObject
{
  Q_OBJECT
public:
  CSolutionManager();
  ~CSolutionManager() override;

  static CSolutionManager* Instance();

  void AddStructuredSolution(qint64 nSimulationId, qint64 nItemId, qint64 nVariableId, const QString& sFileName,
                             qint64 nBlockIndex, qint64 nVariableIndex, double dTime, const IVector3D& nDimensions,
                             const IVector3D& nOrigin, bool bIntegerCoded);
  void AddUnstructuredSolution(qint64 nSimulationId, qint64 nItemId, qint64 nVariableId,
                               const QStringList& qFileNames, const QString& sFileName, qint64 nFileIndex,
                               qint64 nVariableIndex, double dTime, const IVector3D& nDimensions,
                               const IVector3D& nOrigin);
  // The caller owns the result and hands it back with Dispose; null when
  // nothing answers the request.
  ISolution* GetSolution(qint64 nVariableId, qint64 nSimulationId, qint64 nItemId, const IVector3D& nMinIJK,
                         const IVector3D& nMaxIJK, double dTime);
  // Item -1: every item; variable -1: every variable.
  void RemoveItemSolutions(qint64 nSimulationId, qint64 nItemId, qint64 nVariableId);
  QStringList GetItemFileNames(qint64 nSimulationId, qint64 nItemId);
  void UpdateSolutionTimes(qint64 nSimulationId, const QStringList& qFileNames, const QList<qint64>& qTimeCodes);
  bool HasSolution(qint64 nVariableId, qint64 nSimulationId);
  // The variables of the simulation that received solutions since the last
  // call (a load or reload registered them): what was cached about their
  // values (ranges, drawables) is out of date. Each registration already
  // forgets the variable's own ranges; the caller refreshes the rest.
  QSet<qint64> TakeChangedVariables(qint64 nSimulationId);
  // The simulation's files were written again under the same names: the
  // solutions kept registered over them drop what they read (the next
  // request reads the file anew) and their variables count as changed.
  // Solutions in use at the moment keep their data.
  void ForgetReadData(qint64 nSimulationId);
  // Takes back a solution handed out by the manager (ISolution::Dispose).
  void ReleaseSolution(ISolution* pSolution);

  // Bookkeeping, for the loaders' callers and the tests.
  int GetRegisteredCount();
  bool IsRegistered(qint64 nSolutionId);
  const CSimulationSolution* GetSimulationRecord(qint64 nSimulationId) const;

  // Empties the file records.
  void ClearFileCaches();

  // The record of a probed file; false (and facts untouched) when none.
  bool GetCachedFileFacts(const QString& sFileName, SSolutionFileFacts& sFacts);
  // Stores a record with a non-zero code; replaces any earlier one.
  void SetCachedFileFacts(const QString& sFileName, const SSolutionFileFacts& sFacts);

private:
  void NoteChangedVariable(qint64 nSimulationId, IVariable* pVariable);
  qint64 RegisterSolution(ISolution* pSolution);
  // The registered solution's storage with one use acquired; null when
  // the id is not registered.
  ISolution* GetSolutionById(qint64 nSolutionId);
  void ReleaseSolutionById(qint64 nSolutionId);
  void ReleaseSolutionIds(const QList<qint64>& qIds);
  CSimulationSolution* FindRecord(qint64 nSimulationId);
  void AddToRecords(qint64 nSimulationId, qint64 nItemId, qint64 nVariableId, const IVector3D& nDimensions,
                    const IVector3D& nOrigin, qint64 nSolutionId, double dTime);
  ISolution* GetFileSolution(qint64 nVariableId, qint64 nSimulationId, qint64 nItemId, const IVector3D& nMinIJK,
                             const IVector3D& nMaxIJK, double dTime);
  ISolution* GetDerivedSolution(qint64 nVariableId, qint64 nSimulationId, qint64 nItemId,
                                const IVector3D& nMinIJK, const IVector3D& nMaxIJK, double dTime);
  void ChooseByBox(QList<DVector3D>& qCandidates, const IVector3D& nMinIJK, const IVector3D& nMaxIJK);

  QMap<QString, SSolutionFileFacts> m_qSolutionFiles;
  QList<qint64> m_qSimulationIds;
  QList<CSimulationSolution> m_qSimulationSolutions;
  qint64 m_nNextSolutionId = 1;
  QMap<qint64, ISolution*> m_qSolutions;
  QMap<qint64, qint64> m_qSolutionReferences;
  // Variables whose solutions are being gathered: a dependency cycle ends
  // the request instead of recursing.
  QList<qint64> m_qVariablesInProgress;
  // Per simulation, the variables registered since TakeChangedVariables.
  QHash<qint64, QSet<qint64>> m_qChangedVariables;
  QMutex m_qRegistryMutex;
  QMutex m_qCacheMutex;
};
