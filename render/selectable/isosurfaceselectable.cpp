#include "render/selectable/isosurfaceselectable.h"

#include "core/debuglog.h"
#include "core/item.h"
#include "core/nametables.h"
#include "docks/cornercasetable.h"
#include "grid/gridprecision.h"
#include "grid/planecut.h"
#include "grid/unstructuredgrid.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/isosurface.h"
#include "render/selectable/dataref.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/solution.h"
#include "solution/solutionprecision.h"

#include <QScopeGuard>

#include <cfloat>
#include <cmath>
#include <typeinfo>
#include <vector>

namespace {

// The marker of a value that is not set; like a value that is not a number,
// it makes the cells it belongs to part of no surface.
constexpr double IsoUnsetValue = 999999.0;

bool IsoUsableValue(double d)
{
    return std::isfinite(d) && d != IsoUnsetValue;
}

// ------------------------------------------------- structured lattice access

// Values of the lattice read straight from a storage array of the solution.
template <typename T>
struct SIsoArrayValues
{
    const T* m_pValues;
    IVector3D m_nOrigin;
    qint64 m_nI, m_nIJ;
    qint64 m_nBase = 0;

    void Column(qint64 i, qint64 j) { m_nBase = (j - m_nOrigin.j) * m_nI + (i - m_nOrigin.i) - m_nOrigin.k * m_nIJ; }
    // (i, j, k), (i+1, j, k), (i, j+1, k), (i+1, j+1, k) of the column.
    void Layer(qint64 k, double* v) const
    {
        const T* p = m_pValues + m_nBase + k * m_nIJ;
        v[0] = double(p[0]);
        v[1] = double(p[1]);
        v[2] = double(p[m_nI]);
        v[3] = double(p[m_nI + 1]);
    }
};

// Values of the lattice read through the solution's interface.
struct SIsoSolutionValues
{
    ISolution* m_pSolution;
    IVector3D m_nOrigin;
    qint64 m_nI, m_nIJ;
    qint64 m_nBase = 0;

    void Column(qint64 i, qint64 j) { m_nBase = (j - m_nOrigin.j) * m_nI + (i - m_nOrigin.i) - m_nOrigin.k * m_nIJ; }
    void Layer(qint64 k, double* v) const
    {
        const qint64 n = m_nBase + k * m_nIJ;
        v[0] = m_pSolution->GetScalarAtIndex(n);
        v[1] = m_pSolution->GetScalarAtIndex(n + 1);
        v[2] = m_pSolution->GetScalarAtIndex(n + m_nI);
        v[3] = m_pSolution->GetScalarAtIndex(n + m_nI + 1);
    }
};

// Grid points read straight from the storage's coordinate arrays.
template <typename T>
struct SIsoArrayPoints
{
    const T* m_pX;
    const T* m_pY;
    const T* m_pZ;
    IVector3D m_nOrigin;
    qint64 m_nI, m_nIJ;

    DVector3D Point(qint64 i, qint64 j, qint64 k) const
    {
        const qint64 n = (k - m_nOrigin.k) * m_nIJ + (j - m_nOrigin.j) * m_nI + (i - m_nOrigin.i);
        return DVector3D(double(m_pX[n]), double(m_pY[n]), double(m_pZ[n]));
    }
};

// Grid points, or cell centres, read through the grid's interface.
struct SIsoGridPoints
{
    IGrid* m_pGrid;
    bool m_bCells;
    double m_dTolerance;

    DVector3D Point(qint64 i, qint64 j, qint64 k) const
    {
        return m_bCells ? m_pGrid->CellCenter(i, j, k, m_dTolerance) : m_pGrid->PointAt(IVector3D(i, j, k));
    }
};

// Calls fCell (i, j, k, case, corner values) for every cell of the listed
// bricks, clipped to the lattice box [nMin, nMax], that the table cuts and
// whose corner values are all usable: each column (i, j) of a brick is
// walked along k, the upper four corners of one cell becoming the lower four
// of the next, and the case index is built without a branch.
template <class TValues, class FCell>
void ForEachCutIsoCell(TValues qValues, const IVector3D* pLo, const IVector3D* pHi, const QVector<qint64>& qBricks,
                       const IVector3D& nMin, const IVector3D& nMax, double dIso, const qint64* pCounts, FCell fCell)
{
    for (qint64 b : qBricks) {
        const IVector3D lo(std::max(pLo[b].i, nMin.i), std::max(pLo[b].j, nMin.j), std::max(pLo[b].k, nMin.k));
        const IVector3D hi(std::min(pHi[b].i, nMax.i), std::min(pHi[b].j, nMax.j), std::min(pHi[b].k, nMax.k));
        if (!(lo.i < hi.i && lo.j < hi.j && lo.k < hi.k))
            continue;
        for (qint64 i = lo.i; i < hi.i; ++i) {
            for (qint64 j = lo.j; j < hi.j; ++j) {
                qValues.Column(i, j);
                double v[8];
                qValues.Layer(lo.k, v + 4);
                int nLower = int(dIso > v[4]) | int(dIso > v[5]) << 1 | int(dIso > v[6]) << 2 | int(dIso > v[7]) << 3;
                for (qint64 k = lo.k + 1; k <= hi.k; ++k) {
                    v[0] = v[4];
                    v[1] = v[5];
                    v[2] = v[6];
                    v[3] = v[7];
                    qValues.Layer(k, v + 4);
                    const int nUpper =
                        int(dIso > v[4]) | int(dIso > v[5]) << 1 | int(dIso > v[6]) << 2 | int(dIso > v[7]) << 3;
                    const int nCase = nLower | nUpper << 4;
                    nLower = nUpper;
                    if (pCounts[nCase] == 0)
                        continue;
                    bool bUsable = true;
                    for (double d : v)
                        bUsable = bUsable && IsoUsableValue(d);
                    if (bUsable)
                        fCell(i, j, k, nCase, v);
                }
            }
        }
    }
}

// Appends the triangles of the iso-surface inside the listed bricks: a first
// walk counts the vertices, so that the lists are sized once, a second
// writes them. Only the cells that are cut read their corner points.
template <class TValues, class TPoints>
void WalkIsoBricks(const TValues& qValues, const TPoints& qPoints, const IVector3D* pLo, const IVector3D* pHi,
                   const QVector<qint64>& qBricks, const IVector3D& nMin, const IVector3D& nMax, double dIso,
                   SIsoZoneResult& r)
{
    const CCornerCaseTable* pTable = CCornerCaseTable::Instance();
    const qint64* const* pLists = pTable->m_qCaseEdgeData.constData();
    const qint64* pCounts = pTable->m_qCaseEdgeCounts.constData();
    qint64 nVertices = 0;
    ForEachCutIsoCell(qValues, pLo, pHi, qBricks, nMin, nMax, dIso, pCounts,
                      [&](qint64, qint64, qint64, int nCase, const double*) { nVertices += pCounts[nCase] / 2; });
    if (!r.Reserve(nVertices)) {
        CDebugLog::Instance().Print(QString("ISO surface: no memory for %1 vertices, the zone shows none").arg(nVertices), 0);
        return;
    }
    const qint64 nFirstOut = r.VertexCount();
    DVector3D* pPosition = r.m_qPositions.grow(nVertices);
    IVector3D* pFirst = r.m_qFirstNodes.grow(nVertices);
    IVector3D* pSecond = r.m_qSecondNodes.grow(nVertices);
    double* pWeight = r.m_qWeights.grow(nVertices);
    qint64 nOut = 0;
    ForEachCutIsoCell(qValues, pLo, pHi, qBricks, nMin, nMax, dIso, pCounts,
                      [&](qint64 i, qint64 j, qint64 k, int nCase, const double* v) {
        const qint64 nCount = pCounts[nCase];
        if (nOut + nCount / 2 > nVertices)
            return;
        IVector3D nCorner[8];
        DVector3D dCorner[8];
        for (int c = 0; c < 8; ++c) {
            nCorner[c] = IVector3D(i + (c & 1), j + ((c >> 1) & 1), k - 1 + (c >> 2));
            dCorner[c] = qPoints.Point(nCorner[c].i, nCorner[c].j, nCorner[c].k);
        }
        const qint64* pList = pLists[nCase];
        for (qint64 e = 0; e < nCount; e += 2) {
            const int c0 = int(pList[e]);
            const int c1 = int(pList[e + 1]);
            const double t = (dIso - v[c0]) / (v[c1] - v[c0]);
            const DVector3D& p0 = dCorner[c0];
            const DVector3D& p1 = dCorner[c1];
            pPosition[nOut] =
                DVector3D((1.0 - t) * p0.x + t * p1.x, (1.0 - t) * p0.y + t * p1.y, (1.0 - t) * p0.z + t * p1.z);
            pFirst[nOut] = nCorner[c0];
            pSecond[nOut] = nCorner[c1];
            pWeight[nOut] = 1.0 - t;
            ++nOut;
        }
    });
    // Values read again may differ only for a solution changed meanwhile.
    r.m_qPositions.truncate(nFirstOut + nOut);
    r.m_qFirstNodes.truncate(nFirstOut + nOut);
    r.m_qSecondNodes.truncate(nFirstOut + nOut);
    r.m_qWeights.truncate(nFirstOut + nOut);
}

template <class TValues>
void WalkIsoBricksWithPoints(const TValues& qValues, IGrid* pGrid, bool bCells, double dTolerance,
                             const IVector3D* pLo, const IVector3D* pHi, const QVector<qint64>& qBricks,
                             const IVector3D& nMin, const IVector3D& nMax, double dIso, SIsoZoneResult& r)
{
    // The storage grids' arrays are read directly once the grid is resident
    // and holds every point of its box.
    if (!bCells) {
        const IVector3D o = pGrid->GetOrigin();
        const IVector3D n = pGrid->GetDimensions();
        const qint64 nPoints = n.i * n.j * n.k;
        pGrid->PointAt(o);
        if (typeid(*pGrid) == typeid(CGridDoublePrecision)
            && pGrid->GetLoadedSize() >= nPoints * CGridDoublePrecision::BytesPerPoint) {
            const SIsoArrayPoints<double> qPoints{pGrid->GetCoordinateArray(0), pGrid->GetCoordinateArray(1),
                                                  pGrid->GetCoordinateArray(2), o, n.i, n.i * n.j};
            if (qPoints.m_pX && qPoints.m_pY && qPoints.m_pZ) {
                WalkIsoBricks(qValues, qPoints, pLo, pHi, qBricks, nMin, nMax, dIso, r);
                return;
            }
        }
        if (typeid(*pGrid) == typeid(CGridSinglePrecision)
            && pGrid->GetLoadedSize() >= nPoints * CGridSinglePrecision::BytesPerPoint) {
            const SIsoArrayPoints<float> qPoints{pGrid->GetFloatCoordinateArray(0), pGrid->GetFloatCoordinateArray(1),
                                                 pGrid->GetFloatCoordinateArray(2), o, n.i, n.i * n.j};
            if (qPoints.m_pX && qPoints.m_pY && qPoints.m_pZ) {
                WalkIsoBricks(qValues, qPoints, pLo, pHi, qBricks, nMin, nMax, dIso, r);
                return;
            }
        }
    }
    WalkIsoBricks(qValues, SIsoGridPoints{pGrid, bCells, dTolerance}, pLo, pHi, qBricks, nMin, nMax, dIso, r);
}

// --------------------------------------------------- unstructured polygons

struct SIsoCutPoint
{
    DVector3D m_dPoint;
    qint64 m_nFirst;
    qint64 m_nSecond;
    double m_dWeight;
};

// Orders the points of one cut cell around their centroid and fans them
// from the first into triangles; false when the polygon has no direction.
// The output lists of a cut, written through raw pointers after they were
// sized once.
struct SIsoOutput
{
    DVector3D* m_pPositions;
    IVector3D* m_pFirst;
    IVector3D* m_pSecond;
    double* m_pWeights;
    qint64 m_nCount = 0;
};

bool FanIsoPolygon(const SIsoCutPoint* pPoints, int m, SIsoOutput& r)
{
    DVector3D c;
    for (int l = 0; l < m; ++l)
        c += pPoints[l].m_dPoint;
    c = c * (1.0 / double(m));
    DVector3D n;
    for (int l = 1; l <= m; ++l)
        n += (pPoints[l - 1].m_dPoint - c).Cross(pPoints[l % m].m_dPoint - c);
    const DVector3D d0 = pPoints[0].m_dPoint - c;
    const double dLength = std::sqrt(d0.Dot(d0));
    if (dLength < 1e-30)
        return false;
    const DVector3D u = d0 * (1.0 / dLength);
    const double dNormal = std::sqrt(n.Dot(n));
    const DVector3D nHat = dNormal > 0.0 ? n * (1.0 / dNormal) : DVector3D();
    const DVector3D v = nHat.Cross(u);
    double dAngle[16];
    int nOrder[16];
    for (int l = 0; l < m; ++l) {
        const DVector3D q = pPoints[l].m_dPoint - c;
        dAngle[l] = std::atan2(q.Dot(v), q.Dot(u));
        nOrder[l] = l;
    }
    for (int i = 0; i < m; ++i)
        for (int k = i + 1; k < m; ++k)
            if (dAngle[nOrder[i]] > dAngle[nOrder[k]])
                std::swap(nOrder[i], nOrder[k]);
    for (int t = 1; t + 1 < m; ++t)
        for (int s : {nOrder[0], nOrder[t], nOrder[t + 1]}) {
            const SIsoCutPoint& p = pPoints[s];
            r.m_pPositions[r.m_nCount] = p.m_dPoint;
            r.m_pFirst[r.m_nCount] = IVector3D(p.m_nFirst, 0, 0);
            r.m_pSecond[r.m_nCount] = IVector3D(p.m_nSecond, 0, 0);
            r.m_pWeights[r.m_nCount] = p.m_dWeight;
            ++r.m_nCount;
        }
    return true;
}

} // namespace

// ------------------------------------------------------------ construction

CISOSurfaceSelectable::CISOSurfaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                             bool bRegister)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    SetColumnCount(2);
    SetCanCalculatePlaneIntersection(true);
    SetCanCalculateScalarExtreme(true);
    SetBaseMask(3);
    SetSupportAnnotationColormap(true);
    SetBaseDataDockMask(3);
    m_pDrawable = new CISOSurface(nSimulationId, nViewId, nItemId);
    AddDrawable(m_pDrawable);
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTimeChanged, this,
            &CISOSurfaceSelectable::SlotSimulationTimeChanged);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

CISOSurfaceSelectable::~CISOSurfaceSelectable()
{
    m_qSubjectItemIds.clear();
    m_qZoneIds.clear();
    m_qZoneFlags.clear();
    m_qZoneResults.clear();
}

// ---------------------------------------------------------------- texts

QString CISOSurfaceSelectable::GetStatusbarString() const
{
    return QString("ISO Surface: %1 = %2").arg(GetColumnText(0), GetColumnText(1));
}

QString CISOSurfaceSelectable::GetColumnText(int nColumn) const
{
    switch (nColumn) {
    case 0: {
        const qint64 nId = GetIsoVariableId();
        const QString sName = nId == -1 ? QString() : DrawableServices().VariableName(nId);
        return nId == -1 || !SelectableServices().VariableExists(nId) ? QString("Not Set") : sName;
    }
    case 1:
        return QString::number(GetIsoValue(), 'g', 6);
    default:
        return QString();
    }
}

// ---------------------------------------------------------- iso settings

void CISOSurfaceSelectable::SetIsoVariableId(qint64 nId)
{
    if (nId == GetIsoVariableId())
        return;
    InvalidateZones();
    if (m_pDrawable)
        m_pDrawable->SetISOVariableId(nId);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

qint64 CISOSurfaceSelectable::GetIsoVariableId() const
{
    return m_pDrawable ? m_pDrawable->GetISOVariableId() : -1;
}

void CISOSurfaceSelectable::SetIsoValue(double dValue)
{
    if (dValue == GetIsoValue())
        return;
    InvalidateZones();
    if (m_pDrawable)
        m_pDrawable->SetISOValue(dValue);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

double CISOSurfaceSelectable::GetIsoValue() const
{
    return m_pDrawable ? m_pDrawable->GetISOValue() : 0.0;
}

// --------------------------------------------------------------- subjects

const SIsoZoneResult& CISOSurfaceSelectable::Result(int nZone) const
{
    static const SIsoZoneResult s_qEmpty;
    return nZone >= 0 && nZone < int(m_qZoneResults.size()) ? m_qZoneResults[size_t(nZone)] : s_qEmpty;
}

QVector<qint64> CISOSurfaceSelectable::ZonesOfItem(qint64 nItemId) const
{
    QVector<qint64> qZones;
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    const CItem* pItem = pSimulation ? pSimulation->FindItem(nItemId, -1) : nullptr;
    if (!pItem)
        return qZones;
    const SSelectableServices& s = SelectableServices();
    for (qint64 nCandidate : pItem->GetChildIds(-1, true)) {
        CGridRef qGrid(s.GetGrid(m_nSimulationId, nCandidate, -1, -1.0));
        if (qGrid)
            qZones.append(nCandidate);
    }
    return qZones;
}

void CISOSurfaceSelectable::AddZone(qint64 nZoneId)
{
    if (m_qZoneIds.contains(nZoneId))
        return;
    m_qZoneIds.append(nZoneId);
    m_qZoneFlags.append(0);
    m_qZoneResults.emplace_back();
}

void CISOSurfaceSelectable::RemoveZone(qint64 nZoneId)
{
    const int n = m_qZoneIds.indexOf(nZoneId);
    if (n < 0)
        return;
    m_qZoneIds.remove(n);
    m_qZoneFlags.remove(n);
    m_qZoneResults.erase(m_qZoneResults.begin() + n);
}

void CISOSurfaceSelectable::InvalidateDrawable()
{
    if (m_pDrawable)
        m_pDrawable->Invalidate();
}

void CISOSurfaceSelectable::AddItem(qint64 nItemId)
{
    if (m_qSubjectItemIds.contains(nItemId))
        return;
    m_qSubjectItemIds.append(nItemId);
    const int nBefore = m_qZoneIds.size();
    for (qint64 nZone : ZonesOfItem(nItemId))
        AddZone(nZone);
    if (m_qZoneIds.size() != nBefore)
        InvalidateDrawable();
}

void CISOSurfaceSelectable::RemoveItem(qint64 nItemId)
{
    if (!m_qSubjectItemIds.contains(nItemId))
        return;
    m_qSubjectItemIds.removeAll(nItemId);
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    if (!pSimulation || !pSimulation->FindItem(nItemId, -1))
        return;
    QVector<qint64> qKept;
    for (qint64 nSubject : m_qSubjectItemIds)
        qKept += ZonesOfItem(nSubject);
    for (qint64 nZone : QVector<qint64>(m_qZoneIds))
        if (!qKept.contains(nZone))
            RemoveZone(nZone);
    InvalidateDrawable();
}

void CISOSurfaceSelectable::UpdateSubjects(const QVector<qint64>& qItemIds)
{
    if (!CSimulationManager::Instance()->GetSimulation(m_nSimulationId))
        return;
    QVector<qint64> qCollected;
    for (qint64 nItem : qItemIds)
        for (qint64 nZone : ZonesOfItem(nItem))
            if (!qCollected.contains(nZone))
                qCollected.append(nZone);
    bool bChanged = qCollected.size() != m_qZoneIds.size();
    for (qint64 nZone : QVector<qint64>(m_qZoneIds))
        if (!qCollected.contains(nZone)) {
            RemoveZone(nZone);
            bChanged = true;
        }
    for (qint64 nZone : qCollected)
        AddZone(nZone);
    m_qSubjectItemIds = qItemIds;
    if (bChanged)
        InvalidateDrawable();
}

// ------------------------------------------------------------ computation

void CISOSurfaceSelectable::ComputePendingZones()
{
    for (int n = 0; n < m_qZoneIds.size(); ++n)
        if (m_qZoneFlags[n] == 0)
            ComputeZone(n);
}

qint64 CISOSurfaceSelectable::CountPendingZones() const
{
    return m_qZoneFlags.count(char(0));
}

void CISOSurfaceSelectable::InvalidateZones()
{
    m_qZoneFlags.fill(0);
}

void CISOSurfaceSelectable::SlotSimulationTimeChanged(qint64 nViewId, qint64 nSimulationId)
{
    if (nViewId == m_nViewId && nSimulationId == m_nSimulationId)
        InvalidateZones();
}

void CISOSurfaceSelectable::ComputeZone(int nZone)
{
    if (nZone < 0 || nZone >= m_qZoneIds.size() || m_qZoneIds[nZone] == -1)
        return;
    const qint64 nZoneId = m_qZoneIds[nZone];
    m_qZoneFlags[nZone] = 1;
    SIsoZoneResult& r = m_qZoneResults[size_t(nZone)];
    r.Reset();
    // Storage is kept for the next cut of a zone that has a surface.
    const auto qGiveBack = qScopeGuard([&r]() {
        if (r.VertexCount() == 0)
            r.clear();
    });
    const SSelectableServices& s = SelectableServices();
    const qint64 nVariable = GetIsoVariableId();
    const int nLocation = s.VariableDataLocation(nVariable);
    if (nLocation < 0)
        return;
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    const CItem* pItem = pSimulation ? pSimulation->FindItem(nZoneId, -1) : nullptr;
    const double dTolerance = pItem ? pItem->GetCellPointTolerance() : 0.0;
    const double dTime = s.GetTime(m_nViewId, m_nSimulationId);
    CSolutionRef qSolution(s.GetSolution(nVariable, m_nSimulationId, nZoneId, dTime));
    CGridRef qGrid(s.GetGrid(m_nSimulationId, nZoneId, -1, dTime));
    if (!qSolution.Get() || !qGrid)
        return;
    if (pItem && pItem->GetGridType() == 2)
        ExtractUnstructured(qGrid.Get(), qSolution.Get(), GetIsoValue(), r);
    else
        ExtractStructured(qGrid.Get(), qSolution.Get(), GetIsoValue(), nLocation == 2, dTolerance, r);
}

void CISOSurfaceSelectable::ExtractStructured(IGrid* pGrid, ISolution* pSolution, double dIso, bool bCellCentred,
                                              double dTolerance, SIsoZoneResult& r)
{
    r.Reset();
    CSolution* pBricks = dynamic_cast<CSolution*>(pSolution);
    if (!pGrid || !pBricks)
        return;
    pBricks->BuildSubBlocks(IVector3D(BrickSize, BrickSize, BrickSize));
    const QVector<qint64> qBricks = pBricks->FindSubBlocks(dIso);
    const IVector3D* pLo = pBricks->GetSubBlockMinData();
    const IVector3D* pHi = pBricks->GetSubBlockMaxData();
    if (qBricks.isEmpty() || !pLo || !pHi)
        return;
    const IVector3D nMin = pGrid->GetMinIJK();
    IVector3D nMax = pGrid->GetMaxIJK();
    if (bCellCentred)
        nMax = nMax - IVector3D(1, 1, 1);
    if (!(nMin.i < nMax.i && nMin.j < nMax.j))
        return;

    const IVector3D o = pBricks->GetOrigin();
    const IVector3D n = pBricks->GetDimensions();
    const qint64 nValues = n.i * n.j * n.k;
    // The storage kinds' value arrays are read directly once resident.
    pSolution->GetScalarAtIndex(0);
    if (typeid(*pSolution) == typeid(CSolutionDoublePrecision)
        && pSolution->GetLoadedSize() >= nValues * qint64(sizeof(double))) {
        if (const double* p = pSolution->GetDoubleValues()) {
            WalkIsoBricksWithPoints(SIsoArrayValues<double>{p, o, n.i, n.i * n.j}, pGrid, bCellCentred, dTolerance,
                                    pLo, pHi, qBricks, nMin, nMax, dIso, r);
            return;
        }
    }
    if (typeid(*pSolution) == typeid(CSolutionSinglePrecision)
        && pSolution->GetLoadedSize() >= nValues * qint64(sizeof(float))) {
        if (const float* p = pSolution->GetFloatValues()) {
            WalkIsoBricksWithPoints(SIsoArrayValues<float>{p, o, n.i, n.i * n.j}, pGrid, bCellCentred, dTolerance,
                                    pLo, pHi, qBricks, nMin, nMax, dIso, r);
            return;
        }
    }
    WalkIsoBricksWithPoints(SIsoSolutionValues{pSolution, o, n.i, n.i * n.j}, pGrid, bCellCentred, dTolerance, pLo,
                            pHi, qBricks, nMin, nMax, dIso, r);
}

void CISOSurfaceSelectable::ExtractUnstructured(IGrid* pGrid, ISolution* pSolution, double dIso,
                                                SIsoZoneResult& r)
{
    r.Reset();
    if (!pGrid || !pSolution)
        return;
    auto* pCells = dynamic_cast<CUnstructuredGrid*>(pGrid);
    if (!pCells)
        pCells = dynamic_cast<CUnstructuredGrid*>(pGrid->GetStorageGrid());
    if (!pCells)
        return;
    // A grid read from a file loads on its first point access.
    pCells->GetPointCount();
    pCells->PointByIndex(0);
    const qint64 nNodes = pCells->GetHeldPointCount();
    const qint64 nCellCount = pCells->GetCellCount();
    const SUnstructuredCell* pRecords = pCells->GetCells();
    if (nNodes <= 0 || nCellCount <= 0 || !pRecords)
        return;
    std::vector<double> qValues;
    try {
        qValues.resize(size_t(nNodes));
    } catch (const std::bad_alloc&) {
        CDebugLog::Instance().Print("ISO surface: out of memory for the node values", 0);
        return;
    }
    for (qint64 v = 0; v < nNodes; ++v)
        qValues[size_t(v)] = pSolution->GetScalarAtIndex(v);

    // Node positions straight from the coordinate arrays when the grid holds them.
    const double* pX[3] = {pCells->GetCoordinateArray(0), pCells->GetCoordinateArray(1), pCells->GetCoordinateArray(2)};
    const bool bArrays = pX[0] && pX[1] && pX[2];
    auto Point = [&](qint64 n) {
        return bArrays ? DVector3D(pX[0][n], pX[1][n], pX[2][n]) : pCells->PointByIndex(n);
    };

    // Calls fCell (node count, kind, nodes, values) for every cell that the
    // value crosses: a volume element with the nodes its kind needs, at most
    // eight, all of them held by the grid and with usable values.
    const QVector<QVector<qint64>>& qEdgeTable = GetElementEdgeVertices();
    const auto& qVertexCounts = GetElementVertexCounts();
    auto ForEachCutCell = [&](auto fCell) {
        qint64 nNode[8];
        double dValue[8];
        for (qint64 c = 0; c < nCellCount; ++c) {
            const SUnstructuredCell& sCell = pRecords[c];
            const qint64 nCount = sCell.m_pNodes ? sCell.m_nNodeCount : 0;
            if (nCount < 1 || nCount > 8)
                continue;
            const qint64 nKind = GetElementKindOfType(sCell.m_nElementType);
            if (nKind < 4 || nKind > 7 || nCount < qVertexCounts[size_t(nKind)])
                continue;
            bool bBelow = false, bAbove = false, bUsable = true;
            for (qint64 v = 0; v < nCount && bUsable; ++v) {
                nNode[v] = sCell.m_pNodes[v] + sCell.m_nNodeOffset;
                bUsable = nNode[v] >= 0 && nNode[v] < nNodes;
                if (!bUsable)
                    break;
                dValue[v] = qValues[size_t(nNode[v])];
                bUsable = IsoUsableValue(dValue[v]);
                bBelow = bBelow || dIso > dValue[v];
                bAbove = bAbove || !(dIso > dValue[v]);
            }
            if (bUsable && bBelow && bAbove)
                fCell(qEdgeTable[int(nKind)], nNode, dValue);
        }
    };
    auto CutEdges = [&](const QVector<qint64>& qEdges, const double* dValue, auto fEdge) {
        int m = 0;
        for (int e = 0; e + 1 < qEdges.size(); e += 2) {
            const int a = int(qEdges[e]);
            const int b = int(qEdges[e + 1]);
            if ((dIso > dValue[a]) != (dIso > dValue[b]))
                fEdge(m++, a, b);
        }
        return m;
    };

    // A first walk counts the vertices, so that the lists are sized once.
    qint64 nVertices = 0;
    ForEachCutCell([&](const QVector<qint64>& qEdges, const qint64*, const double* dValue) {
        const int m = CutEdges(qEdges, dValue, [](int, int, int) {});
        if (m >= 3)
            nVertices += 3 * (m - 2);
    });
    if (!r.Reserve(nVertices)) {
        CDebugLog::Instance().Print(QString("ISO surface: no memory for %1 vertices, the zone shows none").arg(nVertices), 0);
        return;
    }
    const qint64 nFirstOut = r.VertexCount();
    SIsoOutput sOut{r.m_qPositions.grow(nVertices), r.m_qFirstNodes.grow(nVertices), r.m_qSecondNodes.grow(nVertices),
                    r.m_qWeights.grow(nVertices), 0};
    SIsoCutPoint qCut[12];
    ForEachCutCell([&](const QVector<qint64>& qEdges, const qint64* nNode, const double* dValue) {
        const int m = CutEdges(qEdges, dValue, [&](int l, int a, int b) {
            const double t = (dIso - dValue[a]) / (dValue[b] - dValue[a]);
            const DVector3D pa = Point(nNode[a]);
            const DVector3D pb = Point(nNode[b]);
            qCut[l] = SIsoCutPoint{pa + (pb - pa) * t, nNode[a], nNode[b], 1.0 - t};
        });
        if (m >= 3 && sOut.m_nCount + 3 * (m - 2) <= nVertices)
            FanIsoPolygon(qCut, m, sOut);
    });
    r.m_qPositions.truncate(nFirstOut + sOut.m_nCount);
    r.m_qFirstNodes.truncate(nFirstOut + sOut.m_nCount);
    r.m_qSecondNodes.truncate(nFirstOut + sOut.m_nCount);
    r.m_qWeights.truncate(nFirstOut + sOut.m_nCount);
}

// ----------------------------------------------------- extremes and clones

SScalarExtreme CISOSurfaceSelectable::CalculateScalarExtreme(qint64 nVariableId)
{
    SScalarExtreme sRecord(m_nId);
    const SSelectableServices& s = SelectableServices();
    const int nLocation = s.VariableDataLocation(nVariableId);
    if (nLocation < 0)
        return sRecord;
    const qint64 nHole = s.FindHoleVariable(m_nSimulationId, nLocation);
    const double dTime = s.GetTime(m_nViewId, m_nSimulationId);
    for (int z = 0; z < m_qZoneIds.size(); ++z) {
        const SIsoZoneResult& r = m_qZoneResults[size_t(z)];
        if (r.VertexCount() == 0)
            continue;
        const qint64 nZoneId = m_qZoneIds[z];
        CGridRef qGrid(s.GetGridPack(m_nSimulationId, nZoneId, dTime));
        CSolutionRef qSolution(s.GetSolution(nVariableId, m_nSimulationId, nZoneId, dTime));
        if (!qGrid || !qSolution)
            continue;
        CSolutionRef qHole(s.GetSolution(nHole, m_nSimulationId, nZoneId, dTime));
        for (qint64 v = 0; v < r.VertexCount(); ++v) {
            const IVector3D& a = r.m_qFirstNodes[v];
            const IVector3D& b = r.m_qSecondNodes[v];
            if (qHole && (qHole.Value(a) != 1.0 || qHole.Value(b) != 1.0))
                continue;
            const double w = r.m_qWeights[v];
            const double dValue = w * qSolution.Value(a) + (1.0 - w) * qSolution.Value(b);
            if (dValue < sRecord.minValue) {
                sRecord.minValue = dValue;
                sRecord.minPoint = r.m_qPositions[v];
                sRecord.minIJK = a;
                sRecord.minSourceId = nZoneId;
            }
            if (dValue > sRecord.maxValue) {
                sRecord.maxValue = dValue;
                sRecord.maxPoint = r.m_qPositions[v];
                sRecord.maxIJK = a;
                sRecord.maxSourceId = nZoneId;
            }
        }
    }
    return sRecord;
}

ISelectable* CISOSurfaceSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CISOSurfaceSelectable(m_nMask, m_nSimulationId, nViewId, nItemId, true);
    pClone->CopyFrom(const_cast<CISOSurfaceSelectable*>(this));
    // The drawable's state (iso settings included) first: the zones copied
    // after it are then the ones it shows, without a new cut.
    pClone->LoadDrawableStates(SaveDrawableStates(), 1.7);
    pClone->m_qSubjectItemIds = m_qSubjectItemIds;
    pClone->m_qZoneIds = m_qZoneIds;
    pClone->m_qZoneFlags = m_qZoneFlags;
    pClone->m_qZoneResults = m_qZoneResults;
    pClone->InvalidateDrawable();
    return pClone;
}
