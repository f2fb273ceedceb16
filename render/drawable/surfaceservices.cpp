/*
 * Answers what the surface drawables ask about items, grids and transforms, and keeps grids for
 * reuse within a scope. Apart from ItemTransformRecord, a question goes to its installed function
 * first and to the simulation or grid manager where none is set. Kept grids sit in two places per
 * thread: Keep fills them, Find serves them while the record count is unchanged, and the end of
 * the outermost CDisplayGridScope gives them back through ReleaseGrids. The count has to be read
 * before the look-up it goes with.
 */
#include "render/drawable/surfaceservices.h"

#include "core/item.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <cstring>

ISurfaceField::~ISurfaceField() = default;

// Works for any field through one ScalarAt call per index. From (1, 2, 1) with step (0, 1, 0) and
// count 3 it reads (1, 2, 1), (1, 3, 1) and (1, 4, 1); a count of 0 writes nothing.
void ISurfaceField::ScalarsAlong(const IVector3D& nStart, const IVector3D& nStep, qint64 nCount, double* pOut)
{
    for (qint64 n = 0; n < nCount; ++n)
        pOut[n] = ScalarAt(nStart.i + n * nStep.i, nStart.j + n * nStep.j, nStart.k + n * nStep.k);
}

// One set for the whole process, made at the first call. Callers get the set itself, so a function
// installed through the reference serves every later question.
SSurfaceServices& SurfaceServices()
{
    static SSurfaceServices s_qServices;
    return s_qServices;
}

namespace {

// The display grids kept while a CDisplayGridScope lives on this thread: two,
// so that a surface of another zone between those of one keeps the zone's.
struct SKeptDisplayGrid
{
    qint64 m_nSimulationId = 0;
    qint64 m_nItemId = 0;
    double m_dTime = 0.0;
    bool m_bOnNodes = false;
    // Tells a filled place from a free one; the other fields mean nothing while it is false.
    bool m_bKept = false;
    bool m_bCellGrid = false;
    IGrid* m_pGrid = nullptr;
    // The record count read before the look-up. Find takes a different count now as a sign that
    // the grid may be out of date.
    quint64 m_nChanges = 0;
    QList<IGrid*> m_qHeld;
};
constexpr int KeptDisplayGrids = 2;
thread_local int t_nDisplayGridScopes = 0;
// Each thread has its own places and scope count, so none of this needs a lock, and a grid kept on
// one thread is not found from another.
thread_local SKeptDisplayGrid t_sKeptGrids[KeptDisplayGrids];
thread_local int t_nNextKept = 0;

void GiveBack(SKeptDisplayGrid& k)
{
    // Cleared before the grids go back: a hand-back that looks up grids
    // finds none kept.
    const QList<IGrid*> qHeld = std::move(k.m_qHeld);
    k = SKeptDisplayGrid();
    SurfaceServices().ReleaseGrids(qHeld);
}

} // namespace

CDisplayGridScope::CDisplayGridScope()
{
    ++t_nDisplayGridScopes;
}

CDisplayGridScope::~CDisplayGridScope()
{
    // The count falls first: a look-up made while the grids go back keeps
    // nothing.
    if (--t_nDisplayGridScopes == 0)
        for (SKeptDisplayGrid& k : t_sKeptGrids)
            GiveBack(k);
}

quint64 CDisplayGridScope::Changes()
{
    return CGridManager::recordChanges();
}

bool CDisplayGridScope::Active()
{
    return t_nDisplayGridScopes > 0;
}

// A hit also points t_nNextKept at the other place: found at place 0, it becomes (0 + 1) % 2 = 1,
// so the grid just used outlives the next Keep.
bool CDisplayGridScope::Find(qint64 nSimulationId, qint64 nItemId, bool bOnNodes, double dTime, IGrid*& pGrid,
                             bool& bCellGrid)
{
    if (t_nDisplayGridScopes == 0)
        return false;
    const quint64 nChanges = CGridManager::recordChanges();
    for (SKeptDisplayGrid& k : t_sKeptGrids) {
        // The times are compared bit by bit, so a NaN time matches itself, while 0.0 and -0.0
        // count as different.
        if (!k.m_bKept || k.m_nSimulationId != nSimulationId || k.m_nItemId != nItemId || k.m_bOnNodes != bOnNodes
            || std::memcmp(&k.m_dTime, &dTime, sizeof dTime) != 0)
            continue;
        if (k.m_nChanges != nChanges) {
            GiveBack(k);
            return false;
        }
        pGrid = k.m_pGrid;
        bCellGrid = k.m_bCellGrid;
        // The other place goes first.
        t_nNextKept = int(&k - t_sKeptGrids + 1) % KeptDisplayGrids;
        return true;
    }
    return false;
}

// Takes over qHeld in every case: without a scope the grids go back at once, otherwise when their
// place is emptied.
void CDisplayGridScope::Keep(qint64 nSimulationId, qint64 nItemId, bool bOnNodes, double dTime, IGrid* pGrid,
                             bool bCellGrid, QList<IGrid*> qHeld, quint64 nChanges)
{
    if (t_nDisplayGridScopes == 0) {
        SurfaceServices().ReleaseGrids(qHeld);
        return;
    }
    // A free place first (one given back as stale), else the oldest.
    int n = t_nNextKept;
    for (int i = 0; i < KeptDisplayGrids; ++i)
        if (!t_sKeptGrids[i].m_bKept) {
            n = i;
            break;
        }
    t_nNextKept = (n + 1) % KeptDisplayGrids;
    SKeptDisplayGrid& k = t_sKeptGrids[n];
    // Whatever the place still held is given back before it is overwritten, or those grids would
    // never be returned.
    GiveBack(k);
    k.m_nSimulationId = nSimulationId;
    k.m_nItemId = nItemId;
    k.m_dTime = dTime;
    k.m_bOnNodes = bOnNodes;
    k.m_bCellGrid = bCellGrid;
    k.m_pGrid = pGrid;
    k.m_nChanges = nChanges;
    k.m_qHeld = std::move(qHeld);
    k.m_bKept = true;
}

bool SSurfaceServices::ItemDimensions(qint64 nSimulationId, qint64 nItemId, IVector3D& nDimensions) const
{
    // Zeroed before anything is asked, so a missing item leaves (0, 0, 0) and not the caller's old
    // numbers.
    nDimensions = IVector3D(0, 0, 0);
    if (m_fnItemDimensions)
        return m_fnItemDimensions(nSimulationId, nItemId, nDimensions);
    CItem* pItem = CSimulationManager::Instance()->FindItem(nSimulationId, nItemId);
    if (!pItem)
        return false;
    nDimensions = pItem->GetDimensions();
    return true;
}

double SSurfaceServices::CellPointTolerance(qint64 nSimulationId, qint64 nItemId) const
{
    if (m_fnCellPointTolerance)
        return m_fnCellPointTolerance(nSimulationId, nItemId);
    CItem* pItem = CSimulationManager::Instance()->FindItem(nSimulationId, nItemId);
    return pItem ? pItem->GetCellPointTolerance() : 0.0;
}

QList<IGrid*> SSurfaceServices::GetGrids(qint64 nSimulationId, qint64 nItemId, int nSubId, double dTime) const
{
    if (m_fnGetGrids)
        return m_fnGetGrids(nSimulationId, nItemId, nSubId, dTime);
    QList<IGrid*> qGrids;
    if (IGrid* pGrid = CGridManager::Instance()->getGrid(nSimulationId, nItemId, nSubId, dTime))
        qGrids << pGrid;
    return qGrids;
}

void SSurfaceServices::ReleaseGrids(const QList<IGrid*>& qGrids) const
{
    if (qGrids.isEmpty())
        return;
    // The order matters: an installed release function takes the grids first, and only grids that
    // came from the manager reach Dispose.
    if (m_fnReleaseGrids) {
        m_fnReleaseGrids(qGrids);
        return;
    }
    if (m_fnGetGrids)
        return; // grids of an installed source are not the manager's
    for (IGrid* p : qGrids)
        p->Dispose();
}

STransform SSurfaceServices::ItemTransform(qint64 nSimulationId, qint64 nItemId, double dTime) const
{
    if (m_fnItemTransform)
        return m_fnItemTransform(nSimulationId, nItemId, dTime);
    return CGridManager::Instance()->getItemTransform(nSimulationId, nItemId, dTime);
}

std::shared_ptr<const STransform> SSurfaceServices::ItemTransformRecord(qint64 nSimulationId, qint64 nItemId,
                                                                        double dTime) const
{
    return CGridManager::Instance()->getItemTransformRecord(nSimulationId, nItemId, dTime);
}

QVector<double> SSurfaceServices::GridLevels(qint64 nSimulationId, qint64 nItemId, double dTime) const
{
    if (m_fnGridLevels)
        return m_fnGridLevels(nSimulationId, nItemId, dTime);
    if (m_fnGetGrids || nItemId == -1)
        return {};
    // The node grid's levels, a separator, the cell grid's: the display grid
    // is one of the two. The last answer of this thread serves again under
    // the same records (each build of a zone's surfaces asks it).
    thread_local quint64 t_nChanges = 0;
    thread_local qint64 t_nSimulationId = 0, t_nItemId = 0;
    thread_local double t_dTime = 0.0;
    thread_local QVector<double> t_qLevels;
    // Read before the levels, so that a record change during the reading leaves an older count in
    // the cache and the next call asks again.
    const quint64 nChanges = CGridManager::recordChanges();
    if (t_nChanges == nChanges && t_nSimulationId == nSimulationId && t_nItemId == nItemId
        && std::memcmp(&t_dTime, &dTime, sizeof dTime) == 0)
        return t_qLevels;
    // Both selections first, so that the list is made once at its size.
    const SGridSelection qLists[2] = {CGridManager::Instance()->getGridLevels(nSimulationId, nItemId, 0, dTime),
                                      CGridManager::Instance()->getGridLevels(nSimulationId, nItemId, 1, dTime)};
    QVector<double> qLevels;
    // Three numbers per level and one -1 after each list: a node level (1, 1, 1) and no cell
    // levels give 1, 1, 1, -1, -1, which is 3 * (1 + 0) + 2 = 5 numbers.
    qLevels.reserve(3 * (qLists[0].size() + qLists[1].size()) + 2);
    for (const SGridSelection& qList : qLists) {
        for (const DVector3D& d : qList)
            qLevels << d.x << d.y << d.z;
        qLevels << -1.0;
    }
    t_nChanges = nChanges;
    t_nSimulationId = nSimulationId;
    t_nItemId = nItemId;
    t_dTime = dTime;
    t_qLevels = qLevels;
    return qLevels;
}

bool SSurfaceServices::ItemDisplayText(qint64 nSimulationId, qint64 nItemId, QString& sText) const
{
    if (m_fnItemDisplayText)
        return m_fnItemDisplayText(nSimulationId, nItemId, sText);
    CItem* pItem = CSimulationManager::Instance()->FindItem(nSimulationId, nItemId);
    if (!pItem)
        return false;
    sText = pItem->GetDisplayText();
    return true;
}
