#pragma once
// The solution manager's records: one CSimulationSolution per simulation,
// one CItemSolution per item, and per variable of an item one CInnerSolution
// per IJK box (dimensions, origin), which lists the box's solution ids by
// ascending time (at most one per time; -1 is steady and sorts as -1).
// The records hold ids only; what they drop is returned to the manager,
// which releases it.
//
// A selection triple is (first solution id, second solution id, weight of the
// first), the ids stored as doubles: (s, s, 1) selects s alone, (a, b, w) the
// blend a x w + b x (1 - w), (-1, -1, -1) nothing.

#include "core/geometry.h"

#include <QHash>
#include <QList>
#include <QVector>

#include <limits>

class CInnerSolution
{
public:
    virtual ~CInnerSolution() {}

    // Inserts the id at its time; returns the id it replaced at exactly the
    // same time, or -1.
    qint64 AddTime(qint64 nSolutionId, double dTime);
    // The selection for a time and the time chosen. A time equal to a stored
    // time selects that solution alone; a time between two stored times the
    // blend of the two; a time outside them the nearest end.
    DVector3D Locate(double dTime, double& dChosenTime) const;
    // Empties the lists and returns the ids they held.
    QList<qint64> Clear();

    QList<qint64> m_qSolutionIds;
    QList<double> m_qTimes;
};

class CItemSolution
{
public:
    virtual ~CItemSolution() {}

    // Index of the variable, appended when new.
    int AddVariable(qint64 nVariableId);
    // Index of the variable's inner solution of the box, appended when new
    // with the last inner id + 1.
    int FindOrAddInnerId(int nVariable, const IVector3D& nDimensions, const IVector3D& nOrigin);
    // Removes the variable (-1: all, last first); returns their ids.
    QList<qint64> RemoveVariable(qint64 nVariableId);

    // Per variable, per box (vectors: their elements are held in place,
    // not each in a node of its own).
    QList<qint64> m_qVariableIds;
    QVector<QVector<IVector3D>> m_qDimensionKeys;
    QVector<QVector<IVector3D>> m_qOriginKeys;
    QVector<QVector<qint64>> m_qInnerIds;
    QVector<QVector<CInnerSolution>> m_qInnerSolutions;
};

class CSimulationSolution
{
public:
    virtual ~CSimulationSolution() {}

    // Records the solution; returns the id it replaced, or -1.
    qint64 AddItemSolution(qint64 nItemId, qint64 nVariableId, const IVector3D& nDimensions,
                           const IVector3D& nOrigin, qint64 nSolutionId, double dTime);
    // One selection per inner solution of the variable (item -1: of every
    // item); timed selections first in reverse order, steady ones after.
    QList<DVector3D> CollectTimeSolutions(qint64 nItemId, qint64 nVariableId, double dTime) const;
    // Item -1: every item. Items left without variables are removed; the
    // other items and variables are kept. Returns the ids dropped.
    QList<qint64> RemoveItemSolutions(qint64 nItemId, qint64 nVariableId);
    // The position of the item in m_qItemIds, -1 when it has none. A case of
    // many blocks asks once per block, face and variable, and the search of
    // the list took most of a colouring: P[Q] on 10,000 blocks spent 1.6 s
    // in it. The table is made by the first request or registration after
    // a removal (and kept by registrations from then on), so that removing
    // items one by one rebuilds nothing; requests belong to the GUI thread,
    // as registrations and removals do.
    int ItemPosition(qint64 nItemId) const;

    QList<qint64> m_qVariableIds;
    // VacantItem marks the slot of an item removed, with no solutions.
    QList<qint64> m_qItemIds;
    QList<CItemSolution> m_qItemSolutions;
    static constexpr qint64 VacantItem = std::numeric_limits<qint64>::min();

private:
    // The vacant slots (bVacantOnly), or every item without variables, the
    // vacant slots among them, taken out of the lists in one pass.
    void RemoveEmptyItems(bool bVacantOnly);

    int m_nVacant = 0;
    mutable QHash<qint64, int> m_qItemPositions;
    mutable bool m_bPositionsKept = false;
};
