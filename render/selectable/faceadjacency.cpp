#include "render/selectable/faceadjacency.h"

#include "grid/grid.h"
#include "render/selectable/dataref.h"
#include "render/selectable/selectableservices.h"
#include "render/selectable/surfaceselectable.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

// Wider than the grids' own box tolerance (1e-9), so that boxes the edge test
// takes as touching always share a cell.
constexpr double s_dAdjacencyMargin = 2e-9;
// An edge box over more cells than this counts as lying everywhere.
constexpr qint64 s_nAdjacencyCellLimit = 512;
// Cell coordinates beyond this are not formed (they would lose integers).
constexpr double s_dAdjacencyCoordinateLimit = 1e15;

struct SAdjacencyCell
{
    qint64 x = 0, y = 0, z = 0;
    bool operator==(const SAdjacencyCell& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct SAdjacencyCellHash
{
    size_t operator()(const SAdjacencyCell& c) const
    {
        quint64 h = quint64(c.x) * 0x9E3779B97F4A7C15ULL;
        h ^= quint64(c.y) + 0x7F4A7C159E3779B9ULL + (h << 6) + (h >> 2);
        h ^= quint64(c.z) + 0x94D049BB133111EBULL + (h << 6) + (h >> 2);
        return size_t(h);
    }
};

struct SAdjacencyRange
{
    SAdjacencyCell lo, hi;
};

// The four edges of one face as the grid gives them; bKnown false when the
// face or its grid is missing, and then the face shares no edge.
struct SAdjacencyFace
{
    CFaceSelectable* pFace = nullptr;
    bool bKnown = false;
    DVector3D dMin[4];
    DVector3D dMax[4];
};

bool AdjacencyGrowable(ISelectable* p, CFaceSelectable*& pFace)
{
    pFace = dynamic_cast<CFaceSelectable*>(p);
    return pFace != nullptr;
}

// The cells a box covers, widened by the margin; false when they cannot be
// counted (a box that is inverted, not finite, far out or too large).
bool AdjacencyCells(const DVector3D& dMin, const DVector3D& dMax, const DVector3D& dOrigin, double dCell,
                    SAdjacencyRange& r)
{
    qint64 nCount = 1;
    qint64* aLo[3] = {&r.lo.x, &r.lo.y, &r.lo.z};
    qint64* aHi[3] = {&r.hi.x, &r.hi.y, &r.hi.z};
    for (int a = 0; a < 3; ++a) {
        const double l = (dMin[a] - s_dAdjacencyMargin - dOrigin[a]) / dCell;
        const double h = (dMax[a] + s_dAdjacencyMargin - dOrigin[a]) / dCell;
        if (!std::isfinite(l) || !std::isfinite(h) || l > h || std::fabs(l) > s_dAdjacencyCoordinateLimit ||
            std::fabs(h) > s_dAdjacencyCoordinateLimit)
            return false;
        *aLo[a] = qint64(std::floor(l));
        *aHi[a] = qint64(std::floor(h));
        nCount *= *aHi[a] - *aLo[a] + 1;
        if (nCount > s_nAdjacencyCellLimit)
            return false;
    }
    return true;
}

template <typename F> void ForEachAdjacencyCell(const SAdjacencyRange& r, F&& f)
{
    for (qint64 x = r.lo.x; x <= r.hi.x; ++x)
        for (qint64 y = r.lo.y; y <= r.hi.y; ++y)
            for (qint64 z = r.lo.z; z <= r.hi.z; ++z)
                f(SAdjacencyCell{x, y, z});
}

} // namespace

QList<ISelectable*> GrowAdjacentFacesPairwise(const QList<ISelectable*>& qSeeds, const QList<ISelectable*>& qFaces)
{
    QList<ISelectable*> qGrown = qSeeds;
    QSet<ISelectable*> qIn(qSeeds.begin(), qSeeds.end());
    for (int i = 0; i < qGrown.size(); ++i) {
        CFaceSelectable* pFrom = nullptr;
        if (!AdjacencyGrowable(qGrown[i], pFrom))
            continue;
        for (ISelectable* p : qFaces) {
            CFaceSelectable* pFace = nullptr;
            if (AdjacencyGrowable(p, pFace) && pFace->IsVisible(false) && !qIn.contains(p) &&
                pFrom->SharesEdgeWith(pFace)) {
                qGrown.append(p);
                qIn.insert(p);
            }
        }
    }
    return qGrown;
}

QList<ISelectable*> GrowAdjacentFaces(const QList<ISelectable*>& qSeeds, const QList<ISelectable*>& qFaces)
{
    const SSelectableServices& s = SelectableServices();
    if (qSeeds.isEmpty() || !s.m_fnMatchFaceEdges)
        return GrowAdjacentFacesPairwise(qSeeds, qFaces);
    const qint64 nViewId = qSeeds.first()->GetViewId();
    const qint64 nSimulationId = qSeeds.first()->GetSimulationId();
    for (const QList<ISelectable*>* pList : {&qSeeds, &qFaces})
        for (const ISelectable* p : *pList)
            if (p->GetViewId() != nViewId || p->GetSimulationId() != nSimulationId)
                return GrowAdjacentFacesPairwise(qSeeds, qFaces);

    // The edges of every face that can take part, at the time of the view,
    // one grid fetch per item: the visible faces of the list, in their
    // order, then the seeds. A hidden face never joins, so the grids of
    // hidden blocks are not read.
    std::vector<SAdjacencyFace> vFaces;
    QHash<ISelectable*, int> qFaceIndex;
    QHash<qint64, std::vector<int>> qByItem;
    for (const QList<ISelectable*>* pList : {&qFaces, &qSeeds})
        for (ISelectable* p : *pList) {
            CFaceSelectable* pFace = nullptr;
            if (!AdjacencyGrowable(p, pFace) || qFaceIndex.contains(p))
                continue;
            if (pList == &qFaces && !p->IsVisible(false))
                continue;
            qFaceIndex.insert(p, int(vFaces.size()));
            qByItem[p->GetItemId()].push_back(int(vFaces.size()));
            SAdjacencyFace f;
            f.pFace = pFace;
            vFaces.push_back(f);
        }
    const int nListed = qFaces.size();
    const double dTime = s.GetTime(nViewId, nSimulationId);
    for (auto it = qByItem.constBegin(); it != qByItem.constEnd(); ++it) {
        CGridRef qGrid(s.GetGridPack(nSimulationId, it.key(), dTime));
        if (!qGrid)
            continue;
        for (int n : it.value()) {
            SAdjacencyFace& f = vFaces[size_t(n)];
            const qint64 nCode = f.pFace->GetFaceCode();
            if (nCode < 0 || nCode > 5)
                continue;
            for (int e = 0; e < 4; ++e) {
                f.dMin[e] = qGrid->GetFaceEdgeMin(int(nCode), e);
                f.dMax[e] = qGrid->GetFaceEdgeMax(int(nCode), e);
            }
            f.bKnown = true;
        }
    }

    // Only visible faces of the list can join; they go into the index by
    // their position in the list. The cell is the mean edge size.
    std::vector<bool> vCandidate(size_t(nListed), false);
    DVector3D dLow(0.0, 0.0, 0.0);
    bool bLow = false;
    double dSum = 0.0;
    qint64 nSummed = 0;
    QSet<ISelectable*> qSeen;
    for (int j = 0; j < nListed; ++j) {
        // A face listed twice is looked at in its first place only: it is
        // in the list after that.
        ISelectable* p = qFaces[j];
        const int n = qFaceIndex.value(p, -1);
        if (n < 0 || qSeen.contains(p))
            continue;
        qSeen.insert(p);
        if (!vFaces[size_t(n)].bKnown || !p->IsVisible(false))
            continue;
        vCandidate[size_t(j)] = true;
        const SAdjacencyFace& f = vFaces[size_t(n)];
        for (int e = 0; e < 4; ++e) {
            const DVector3D d = f.dMax[e] - f.dMin[e];
            const double dSize = std::max({d.x, d.y, d.z});
            if (std::isfinite(dSize) && dSize >= 0.0) {
                dSum += dSize;
                ++nSummed;
                for (int a = 0; a < 3; ++a)
                    dLow[a] = bLow ? std::min(dLow[a], f.dMin[e][a]) : f.dMin[e][a];
                bLow = true;
            }
        }
    }
    double dCell = nSummed > 0 ? dSum / double(nSummed) : 1.0;
    if (!(dCell > 0.0) || !std::isfinite(dCell))
        dCell = 1.0;
    // Cell walls off the lowest corner by an odd fraction of a cell: grids
    // often place points at whole multiples of the edge size, and a wall
    // through them would put each edge into the cells on both sides.
    const DVector3D dOrigin = dLow - DVector3D(0.371, 0.377, 0.383) * dCell;

    std::unordered_map<SAdjacencyCell, std::vector<int>, SAdjacencyCellHash> qCells;
    std::vector<int> vEverywhere;
    for (int j = 0; j < nListed; ++j) {
        if (!vCandidate[size_t(j)])
            continue;
        const SAdjacencyFace& f = vFaces[size_t(qFaceIndex.value(qFaces[j]))];
        bool bEverywhere = false;
        SAdjacencyRange r[4];
        for (int e = 0; e < 4 && !bEverywhere; ++e)
            bEverywhere = !AdjacencyCells(f.dMin[e], f.dMax[e], dOrigin, dCell, r[e]);
        if (bEverywhere) {
            vEverywhere.push_back(j);
            continue;
        }
        for (int e = 0; e < 4; ++e)
            ForEachAdjacencyCell(r[e], [&](const SAdjacencyCell& c) {
                std::vector<int>& v = qCells[c];
                if (v.empty() || v.back() != j)
                    v.push_back(j);
            });
    }

    // The walk: each face of the list takes its candidates in list order.
    QList<ISelectable*> qGrown = qSeeds;
    QSet<ISelectable*> qIn(qSeeds.begin(), qSeeds.end());
    std::vector<int> vStamp(size_t(nListed), -1);
    std::vector<int> vNear;
    for (int i = 0; i < qGrown.size(); ++i) {
        const int nFrom = qFaceIndex.value(qGrown[i], -1);
        if (nFrom < 0 || !vFaces[size_t(nFrom)].bKnown)
            continue;
        const SAdjacencyFace& f = vFaces[size_t(nFrom)];
        vNear.clear();
        bool bAll = false;
        for (int e = 0; e < 4 && !bAll; ++e) {
            SAdjacencyRange r;
            if (!AdjacencyCells(f.dMin[e], f.dMax[e], dOrigin, dCell, r)) {
                bAll = true;
                break;
            }
            ForEachAdjacencyCell(r, [&](const SAdjacencyCell& c) {
                const auto it = qCells.find(c);
                if (it == qCells.end())
                    return;
                for (int j : it->second)
                    if (vStamp[size_t(j)] != i) {
                        vStamp[size_t(j)] = i;
                        vNear.push_back(j);
                    }
            });
        }
        if (bAll) {
            vNear.clear();
            for (int j = 0; j < nListed; ++j)
                if (vCandidate[size_t(j)])
                    vNear.push_back(j);
        } else {
            for (int j : vEverywhere)
                if (vStamp[size_t(j)] != i) {
                    vStamp[size_t(j)] = i;
                    vNear.push_back(j);
                }
            std::sort(vNear.begin(), vNear.end());
        }
        for (int j : vNear) {
            ISelectable* p = qFaces[j];
            if (!qIn.contains(p) && f.pFace->SharesEdgeWith(vFaces[size_t(qFaceIndex.value(p))].pFace)) {
                qGrown.append(p);
                qIn.insert(p);
            }
        }
    }
    return qGrown;
}
