#pragma once
// The grid manager's records of registered grids: one CSimulationGrid per
// simulation, one CItemGrid per item of it, one CInnerGrid per block region
// (a pair of keys) of the item, which lists the region's grid ids by time.
// The records hold ids only; they call their manager to release a grid id
// and to read a grid's file name.
//
// A selection triple is (first grid id, second grid id, weight of the first)
// with the ids stored as doubles: (g, g, 1) selects g alone, (a, b, w) a blend,
// (-1, -1, -1) nothing. Time -1 is steady; sub id -1 in a request is any.

#include "core/geometry.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVector>

class CGridManager;

typedef QVector<DVector3D> SGridSelection;

class CInnerGrid
{
public:
    explicit CInnerGrid(CGridManager* pManager = nullptr) : m_pManager(pManager) {}

    // Inserts a level by time; a level already at that time is replaced and
    // its grid id released.
    void addGrid(const qint64& nSubId, const qint64& nGridId, const double& dTime);
    // The level(s) for the time; dFoundTime receives the time found.
    DVector3D selectGrid(const qint64& nSubId, bool bExact, const double& dTime, double& dFoundTime) const;
    void removeGrids(const qint64& nSubId);
    void updateTimes(const QStringList& qFileNames, const QList<qint64>& qTimeCodes);
    QStringList getFileNames() const;

    int levelCount() const { return m_qLevels.size(); }
    qint64 gridIdAt(int nLevel) const { return m_qLevels.at(nLevel).m_nGridId; }
    // The levels' grid ids, sub ids and times in time order.
    QList<qint64> gridIds() const;
    QList<qint64> subIds() const;
    QList<double> times() const;

private:
    int insertPosition(double dTime) const;
    int search(double dTime, int nLo, int nHi) const;
    double timeAt(int nLevel) const { return m_qLevels.at(nLevel).m_dTime; }
    void releaseGrid(qint64 nGridId) const;

    // One record a level, in one block: every zone's grid has one level,
    // which three lists held in three blocks.
    struct SLevel
    {
        qint64 m_nGridId;
        qint64 m_nSubId;
        double m_dTime;
    };
    CGridManager* m_pManager = nullptr;
    QVector<SLevel> m_qLevels;
};

class CItemGrid
{
public:
    explicit CItemGrid(CGridManager* pManager = nullptr) : m_pManager(pManager) {}

    // The inner id of the key pair; a new pair gets a new inner grid with
    // the last inner id + 1.
    qint64 findInnerId(const IVector3D& nFirstKey, const IVector3D& nSecondKey);
    void addKeyedGrid(const qint64& nSubId, const IVector3D& nFirstKey, const IVector3D& nSecondKey,
                      const qint64& nGridId, const double& dTime);
    void addGrid(const qint64& nSubId, const qint64& nInnerId, const qint64& nGridId, const double& dTime);
    // Time-dependent inner grids first (in reverse order), then steady ones.
    SGridSelection selectGrids(const qint64& nSubId, bool bExact, const double& dTime) const;
    void removeGrids(const qint64& nSubId);
    void updateTimes(const QStringList& qFileNames, const QList<qint64>& qTimeCodes);
    QStringList getFileNames() const;

    int innerCount() const { return m_qInners.size(); }
    const CInnerGrid& innerAt(int nIndex) const { return m_qInners.at(nIndex).m_qGrid; }
    QList<qint64> innerIds() const;
    QVector<CInnerGrid> innerGrids() const;

private:
    void removeInner(int nIndex);

    // A block region's keys, inner id and levels in one record, the records
    // in one block: every zone's grid has one inner grid, which four lists
    // held in four blocks.
    struct SInner
    {
        IVector3D m_nDimensionKey;
        IVector3D m_nOriginKey;
        qint64 m_nInnerId = 0;
        CInnerGrid m_qGrid;
    };
    CGridManager* m_pManager = nullptr;
    QVector<SInner> m_qInners;
};

class CSimulationGrid
{
public:
    explicit CSimulationGrid(CGridManager* pManager = nullptr) : m_pManager(pManager) {}
    virtual ~CSimulationGrid() {}

    void addGrid(const qint64& nItemId, const qint64& nSubId, const IVector3D& nFirstKey,
                 const IVector3D& nSecondKey, const qint64& nGridId, const double& dTime);
    // Item id -1: every item's selection in record order.
    SGridSelection selectGrids(const qint64& nItemId, const qint64& nSubId, bool bExact, const double& dTime) const;
    // Item id -1: every item, last first. Items left empty are removed.
    void removeGrids(const qint64& nItemId, const qint64& nSubId);
    void updateTimes(const QStringList& qFileNames, const QList<qint64>& qTimeCodes);
    QStringList getFileNames(const qint64& nItemId) const;

    // The records in order, without the places of removed items: copies
    // (shared with the lists while no place is empty), so that readers on
    // other threads never see the lists change under a const call.
    QList<qint64> itemIds() const;
    QList<CItemGrid> itemGrids() const;
    // The record of an item, null when it has no grids.
    const CItemGrid* itemGrid(qint64 nItemId) const;

private:
    // The position of an item in m_qItemIds, -1 when it has no grids. A
    // simulation of many zones asks once per zone and frame, so the
    // positions are kept in a table.
    int itemIndex(qint64 nItemId) const;
    // A removed item leaves its place empty (VacantId) and its position out
    // of the table; the places close up, and the table is rebuilt, once half
    // of them are empty or every item's grids are removed: removing N of
    // many items costs O(N), where a table rebuilt per removal cost items
    // squared. Only removal closes up: const calls change nothing.
    void vacate(int nAt);
    void closeUp();

    CGridManager* m_pManager = nullptr;
    QList<qint64> m_qItemIds;
    QList<CItemGrid> m_qItemGrids;
    QHash<qint64, int> m_qItemPositions;
    int m_nVacant = 0;
};
