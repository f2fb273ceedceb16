/*
 * Turns a list of items into parallel per-entry arrays, one entry for each selectable that can be
 * cut, and fills them by asking each selectable to cut itself. Setting the plane or the time only
 * clears the done flags; CalculateAll then cuts the entries whose flag is clear. The two
 * integrations set the time and call CalculateAll themselves, while GetValueAt, SampleVariable and
 * CalculateScalarExtreme read the arrays as they stand, so the caller must bring the cuts up to
 * date first. Selectables are held by id and looked up at each use, so the code checks for ones
 * that have gone.
 */
#include "analysis/planeintersector.h"

#include "core/geometryhelpers.h"
#include "core/item.h"
#include "render/selectable/dataref.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QSet>
#include <QDataStream>

#include <cfloat>
#include <cmath>

namespace {

const double g_dNoValue = 999999.0;

double Area(const DVector3D& a, const DVector3D& b, const DVector3D& c)
{
    const double pa[3] = {a.x, a.y, a.z};
    const double pb[3] = {b.x, b.y, b.z};
    const double pc[3] = {c.x, c.y, c.z};
    return TriangleArea(pa, pb, pc);
}

// Relative comparison to about 12 digits, measured against the smaller magnitude: 100 and 100 +
// 5e-11 are equal, since 50 <= 100. Values of opposite sign, neither of them 0, never match.
bool FuzzyEqual(double a, double b)
{
    // The relative test has no slack when one side is 0: for 0 and 5e-13 it would ask 0.5 <= 0. An
    // absolute tolerance takes its place here.
    if (a == 0.0 || b == 0.0)
        return std::fabs(a - b) <= 1e-12;
    return std::fabs(a - b) * 1e12 <= qMin(std::fabs(a), std::fabs(b));
}

// The three corners of a triangle, when its indices lie inside the entry.
bool Corners(const IVector3D& t, int nPoints)
{
    // The integration loops index points, nodes and weights with these corners without another
    // check. The test is against the point count alone, so it relies on nodes and weights being as
    // long as the points.
    return t.i >= 0 && t.j >= 0 && t.k >= 0 && t.i < nPoints && t.j < nPoints && t.k < nPoints;
}

} // namespace

// Starts with no entries, at the view's current time for this simulation. An owner id of -1 means
// there is no owner to notify.
CPlaneIntersector::CPlaneIntersector(qint64 nSimulationId, qint64 nViewId, qint64 nOwnerSelectableId)
    : m_nSimulationId(nSimulationId)
    , m_nViewId(nViewId)
    , m_nOwnerSelectableId(nOwnerSelectableId)
    , m_dTime(SelectableServices().GetTime(nViewId, nSimulationId))
{
}

CPlaneIntersector::~CPlaneIntersector() = default;

ISelectable* CPlaneIntersector::FindSelectable(qint64 nId) const
{
    return nId == -1 ? nullptr : CSelectableManager::Instance()->GetSelectable(m_nViewId, m_nSimulationId, nId);
}

ISelectable* CPlaneIntersector::FindOwner() const
{
    return FindSelectable(m_nOwnerSelectableId);
}

// The index found here addresses the same entry in all the parallel arrays; -1 when the selectable
// is not among them.
int CPlaneIntersector::IndexOfEntry(qint64 nId) const
{
    return m_SelectableIds.indexOf(nId);
}

// The normal is stored as given and normalised only where it is used, while the value is measured
// along the unit normal. Scaling the normal therefore leaves the plane where it is, but still
// counts as a change and puts every entry out of date.
void CPlaneIntersector::SetPlane(const DVector3D& dNormal, double dValue)
{
    if (dNormal == m_Normal && dValue == m_dPlaneValue)
        return;
    m_Normal = dNormal;
    m_dPlaneValue = dValue;
    // The flags are cleared before the owner is updated, so that a cut requested during that
    // update is made with the new plane.
    m_Done.fill(false);
    if (ISelectable* pOwner = FindOwner())
        CSelectableManager::Instance()->UpdateSelectable(pOwner);
}

// Unlike SetPlane this does not update the owner. The integrations call it with their own time,
// and that time stays in force for later sampling.
void CPlaneIntersector::SetTime(double dTime)
{
    if (dTime == m_dTime)
        return;
    m_dTime = dTime;
    m_Done.fill(false);
}

// Resolves one id to the ids that are really cut, trying three cases in order: iso-surface,
// selectable that can be cut itself, item with children. The result holds no id twice and is empty
// when nothing can be cut.
QVector<qint64> CPlaneIntersector::GetIntersectableSelectables(qint64 nId) const
{
    QVector<qint64> qResult;
    ISelectable* p = FindSelectable(nId);
    if (!p)
        return qResult;
    // An iso-surface has no cut of its own: it stands for the zones it was
    // made from, and a plane through it cuts their blocks.
    if (const auto* pIso = dynamic_cast<const CISOSurfaceSelectable*>(p)) {
        // Several zones may share one main selectable; the set keeps it from being listed twice
        // while the list keeps the order of the zones.
        QSet<qint64> qAdded;
        for (qint64 nZone : pIso->GetZoneIds()) {
            const CItem* pZone = CSimulationManager::Instance()->FindItem(m_nSimulationId, nZone);
            ISelectable* pMain = pZone ? pZone->GetMainSelectable(m_nViewId) : nullptr;
            if (pMain && pMain->CanCalculatePlaneIntersection() && !qAdded.contains(pMain->GetId())) {
                qAdded.insert(pMain->GetId());
                qResult.append(pMain->GetId());
            }
        }
        return qResult;
    }
    if (p->CanCalculatePlaneIntersection())
        return qResult << nId;
    // Only a main selectable stands for its whole item. Any other one that cannot be cut itself is
    // looked up as item -1 and so does not spread to the item's children.
    const qint64 nItemId = p->IsMainSelectable() ? p->GetItemId() : -1;
    const CItem* pItem = CSimulationManager::Instance()->FindItem(m_nSimulationId, nItemId);
    if (!pItem)
        return qResult;
    for (qint64 nChild : pItem->GetChildIds(-1, true)) {
        const CItem* pChild = CSimulationManager::Instance()->FindItem(m_nSimulationId, nChild);
        ISelectable* pMain = pChild ? pChild->GetMainSelectable(m_nViewId) : nullptr;
        if (pMain && pMain->CanCalculatePlaneIntersection() && !qResult.contains(pMain->GetId()))
            qResult.append(pMain->GetId());
    }
    return qResult;
}

// Every parallel array must grow here by one element, or the entry indices no longer agree. The
// new entry starts out of date and is cut by the next CalculateAll. Known ids and ids without a
// selectable are ignored; neither m_Items nor the owner is touched.
void CPlaneIntersector::AddSelectable(qint64 nSelectableId)
{
    if (IndexOfEntry(nSelectableId) >= 0 || !FindSelectable(nSelectableId))
        return;
    m_SelectableIds.append(nSelectableId);
    m_Done.append(false);
    m_Points.append(QVector<DVector3D>());
    m_LineIndices.append(QVector<qint64>());
    m_NodesA.append(QVector<IVector3D>());
    m_NodesB.append(QVector<IVector3D>());
    m_Weights.append(QVector<double>());
    m_Triangles.append(QVector<IVector3D>());
    m_Chains.append(QVector<QVector<qint64>>());
}

// Removes the same position from every parallel array. Later entries move down by one, so an entry
// index kept from before the call may now mean another selectable.
void CPlaneIntersector::RemoveSelectable(qint64 nSelectableId)
{
    const int n = IndexOfEntry(nSelectableId);
    if (n < 0)
        return;
    m_SelectableIds.removeAt(n);
    m_Done.removeAt(n);
    m_Points.removeAt(n);
    m_LineIndices.removeAt(n);
    m_NodesA.removeAt(n);
    m_NodesB.removeAt(n);
    m_Weights.removeAt(n);
    m_Triangles.removeAt(n);
    m_Chains.removeAt(n);
}

// Applies only the difference between the old and the wanted entries, so those in both keep their
// stored cut. With entries 4 and 7 and wanted 7 and 9, entry 4 goes, 9 is added out of date and 7
// need not be cut again.
void CPlaneIntersector::SetItems(const QVector<qint64>& qItems)
{
    QVector<qint64> qWanted;
    for (qint64 nId : qItems)
        for (qint64 nSelectable : GetIntersectableSelectables(nId))
            if (!qWanted.contains(nSelectable))
                qWanted.append(nSelectable);
    // A copy is needed: RemoveSelectable changes m_SelectableIds while this list is being walked,
    // and the comparison below needs the old state.
    const QVector<qint64> qOld = m_SelectableIds;
    for (qint64 nId : qOld)
        if (!qWanted.contains(nId))
            RemoveSelectable(nId);
    for (qint64 nId : qWanted)
        if (!qOld.contains(nId))
            AddSelectable(nId);
    // Equal sizes do not prove equal sets: going from 4 and 7 to 7 and 9 keeps the size at 2. As
    // ids are unique, the same size with every old id still present means nothing changed.
    bool bChanged = qOld.size() != m_SelectableIds.size();
    for (qint64 nId : qOld)
        bChanged = bChanged || !m_SelectableIds.contains(nId);
    m_Items = qItems;
    if (bChanged)
        if (ISelectable* pOwner = FindOwner())
            pOwner->Invalidate();
}

// An item that leads to nothing cuttable is refused and not remembered, whereas SetItems stores
// its list as given. Selectables already present through another item are skipped by AddSelectable
// and keep their cut.
void CPlaneIntersector::AddItem(qint64 nId)
{
    if (m_Items.contains(nId))
        return;
    const QVector<qint64> qSelectables = GetIntersectableSelectables(nId);
    if (qSelectables.isEmpty())
        return;
    m_Items.append(nId);
    for (qint64 nSelectable : qSelectables)
        AddSelectable(nSelectable);
    if (ISelectable* pOwner = FindOwner()) {
        pOwner->Invalidate();
        CSelectableManager::Instance()->UpdateSelectable(pOwner);
    }
}

void CPlaneIntersector::RemoveItem(qint64 nId)
{
    if (!m_Items.contains(nId))
        return;
    // The entries are worked out again from the remaining items instead of dropping those of this
    // item, because items can overlap. If items 3 and 5 both lead to selectable 8, removing 3 must
    // leave 8 in place.
    QVector<qint64> qRest = m_Items;
    qRest.removeAll(nId);
    SetItems(qRest);
    if (ISelectable* pOwner = FindOwner()) {
        pOwner->Invalidate();
        CSelectableManager::Instance()->UpdateSelectable(pOwner);
    }
}

// Takes an entry index, not an item id. Only the flag changes: the old cut stays readable until
// the entry is calculated again.
void CPlaneIntersector::InvalidateItem(int nIndex)
{
    if (nIndex >= 0 && nIndex < m_Done.size())
        m_Done[nIndex] = false;
}

QPair<double, double> CPlaneIntersector::GetPlaneRange(const DVector3D& dDirection) const
{
    // The unit direction puts the extents on the same scale as the plane value, so a value inside
    // the range can be given to SetPlane.
    const DVector3D u = dDirection.Normalized();
    bool bAny = false;
    QPair<double, double> qRange(1.0, 0.0);
    for (qint64 nId : m_SelectableIds) {
        ISelectable* p = FindSelectable(nId);
        if (!p)
            continue;
        const QPair<double, double> q = p->GetExtentAlongDirection(u, m_dTime);
        if (q.first > q.second)
            continue;
        // The first extent replaces the starting (1, 0) instead of being merged with it. Merging
        // (2, 5) would give (1, 5); replacing it and then merging (4, 9) gives the correct (2, 9).
        if (!bAny) {
            qRange = q;
            bAny = true;
        } else {
            qRange.first = qMin(qRange.first, q.first);
            qRange.second = qMax(qRange.second, q.second);
        }
    }
    return qRange;
}

// Puts the plane across the longest side of the items' bounding box, halfway along the entries'
// extent. The box comes from m_Items but the range from the entries, so both must be filled before
// the call.
void CPlaneIntersector::FitPlaneToItems()
{
    if (m_Items.isEmpty())
        return;
    const DVector3D lo = CSelectableManager::Instance()->GetBoundsMin(m_Items);
    const DVector3D hi = CSelectableManager::Instance()->GetBoundsMax(m_Items);
    if (lo.x > hi.x)
        return;
    const DVector3D d = hi - lo;
    // Strict comparisons let the earlier axis win a tie: sides of 2, 5 and 5 choose y.
    int nAxis = d.y > d.x ? 1 : 0;
    if (d.z > (nAxis == 1 ? d.y : d.x))
        nAxis = 2;
    const DVector3D dAxis(nAxis == 0 ? 1.0 : 0.0, nAxis == 1 ? 1.0 : 0.0, nAxis == 2 ? 1.0 : 0.0);
    // The axis is set first with the old value, so it takes effect even when no entry has an
    // extent. With a range of 0 to 5 the second call then moves the value to 2.5. The owner can be
    // updated twice.
    SetPlane(dAxis, m_dPlaneValue);
    const QPair<double, double> r = GetPlaneRange(dAxis);
    if (r.first <= r.second)
        SetPlane(m_Normal, (r.first + r.second) * 0.5);
}

// Cuts one entry whatever its flag says; the test for out-of-date entries is in CalculateAll.
void CPlaneIntersector::CalculateItem(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_SelectableIds.size())
        return;
    // The entry counts as done even when the checks below end the work. A zero normal or a missing
    // selectable thus leaves an entry without points or triangles that is not tried again until
    // something invalidates it.
    m_Done[nIndex] = true;
    m_Points[nIndex].clear();
    m_NodesA[nIndex].clear();
    m_NodesB[nIndex].clear();
    m_Weights[nIndex].clear();
    m_Triangles[nIndex].clear();
    m_Chains[nIndex].clear();
    const DVector3D n = m_Normal.Normalized();
    // Coefficients of n.x * x + n.y * y + n.z * z - value = 0. A normal of (0, 0, 2) with value 3
    // becomes (0, 0, 1, -3), the plane z = 3.
    const double dPlane[4] = {n.x, n.y, n.z, -m_dPlaneValue};
    // A zero normal names no plane: it cuts nothing (rather than every node
    // lying "on" it when the value is 0).
    if (n.Dot(n) == 0.0)
        return;
    ISelectable* p = FindSelectable(m_SelectableIds[nIndex]);
    if (p && p->CanCalculatePlaneIntersection())
        p->CalculatePlaneIntersection(dPlane, m_Points[nIndex], m_NodesA[nIndex], m_NodesB[nIndex],
                                      m_Weights[nIndex], m_dTime, m_Triangles[nIndex], m_Chains[nIndex],
                                      m_LineIndices[nIndex]);
}

void CPlaneIntersector::CalculateAll()
{
    const int nCount = m_SelectableIds.size();
    for (int n = 0; n < nCount; ++n)
        if (!m_Done[n])
            CalculateItem(n);
}

qint64 CPlaneIntersector::GetPendingCount() const
{
    return m_Done.count(false);
}

// Counts the stored points, including those of entries that are out of date.
qint64 CPlaneIntersector::GetTotalPointCount() const
{
    qint64 nTotal = 0;
    for (const QVector<DVector3D>& q : m_Points)
        nTotal += q.size();
    return nTotal;
}

double CPlaneIntersector::GetValueAt(qint64 nVariableId, qint64 nEntry, qint64 nPoint) const
{
    const SSelectableServices& s = SelectableServices();
    if (!s.VariableExists(nVariableId) || nEntry < 0 || nEntry >= m_SelectableIds.size())
        return g_dNoValue;
    const ISelectable* p = FindSelectable(m_SelectableIds[int(nEntry)]);
    if (!p || p->GetItemId() == -1)
        return g_dNoValue;
    CSolutionRef qSolution(s.GetSolution(nVariableId, m_nSimulationId, p->GetItemId(), m_dTime));
    const int e = int(nEntry);
    if (!qSolution || nPoint < 0 || nPoint >= m_Points[e].size())
        return g_dNoValue;
    const int j = int(nPoint);
    const double w = m_Weights[e][j];
    // With w = 0.25 and node values 8 at A and 4 at B the result is 2 + 3 = 5.
    return w * qSolution.Value(m_NodesA[e][j]) + (1.0 - w) * qSolution.Value(m_NodesB[e][j]);
}

// Gives one list per entry, in entry order. An entry without a selectable, item or solution still
// adds an empty list, so that the outer index stays the entry index; an unknown variable gives no
// lists at all.
QVector<QVector<double>> CPlaneIntersector::SampleVariable(qint64 nVariableId) const
{
    QVector<QVector<double>> qResult;
    const SSelectableServices& s = SelectableServices();
    if (!s.VariableExists(nVariableId))
        return qResult;
    for (int e = 0; e < m_SelectableIds.size(); ++e) {
        QVector<double> qValues;
        const ISelectable* p = FindSelectable(m_SelectableIds[e]);
        if (p && p->GetItemId() != -1) {
            CSolutionRef qSolution(s.GetSolution(nVariableId, m_nSimulationId, p->GetItemId(), m_dTime));
            if (qSolution) {
                qValues.reserve(m_Points[e].size());
                for (int j = 0; j < m_Points[e].size(); ++j) {
                    const double w = m_Weights[e][j];
                    qValues.append(w * qSolution.Value(m_NodesA[e][j]) + (1.0 - w) * qSolution.Value(m_NodesB[e][j]));
                }
            }
        }
        qResult.append(qValues);
    }
    return qResult;
}

QByteArray CPlaneIntersector::SaveState() const
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    // MatchesState reads the six numbers back in this order, so both must change together. Items
    // and time are not part of the state.
    s << m_Normal.x << m_Normal.y << m_Normal.z << m_dPlaneValue << m_PlaneRange.x() << m_PlaneRange.y();
    return qBytes;
}

// Only compares and restores nothing. Bytes too short for six doubles give false. The plane must
// match exactly, while the range may differ by rounding.
bool CPlaneIntersector::MatchesState(const QByteArray& qBytes) const
{
    QDataStream s(qBytes);
    double d[6] = {0, 0, 0, 0, 0, 0};
    for (double& x : d)
        s >> x;
    if (s.status() != QDataStream::Ok)
        return false;
    return d[0] == m_Normal.x && d[1] == m_Normal.y && d[2] == m_Normal.z && d[3] == m_dPlaneValue
        && FuzzyEqual(d[4], m_PlaneRange.x()) && FuzzyEqual(d[5], m_PlaneRange.y());
}

// Sums over the cut triangles, each with one mean scalar and one mean velocity taken from its
// three corners. With scalar 2, velocity (3, 0, 0), unit normal (1, 0, 0) and area 0.5 a triangle
// adds 3 to the flux. An unknown simulation or variable returns the record as constructed.
SFluxIntegrationData CPlaneIntersector::integrateFlux(qint64 nScalarId, qint64 nUId, qint64 nVId, qint64 nWId,
                                                      double dTime)
{
    SetTime(dTime);
    CalculateAll();
    SFluxIntegrationData sRecord;
    const SSelectableServices& s = SelectableServices();
    const int nLocation = s.VariableDataLocation(nScalarId);
    if (!CSimulationManager::Instance()->GetSimulation(m_nSimulationId) || nLocation < 0)
        return sRecord;
    // The hole marker is looked up for the scalar's own data location, since both are read with
    // the same node indices.
    const qint64 nHoleId = s.FindHoleVariable(m_nSimulationId, nLocation);
    const qint64 nComponents[3] = {nUId, nVId, nWId};
    const DVector3D n = m_Normal.Normalized();
    for (int e = 0; e < m_SelectableIds.size(); ++e) {
        const ISelectable* p = FindSelectable(m_SelectableIds[e]);
        if (!p) {
            // A subject that has gone leaves no integral to report.
            SFluxIntegrationData sFailed;
            sFailed.bValid = false;
            return sFailed;
        }
        const CItem* pItem = CSimulationManager::Instance()->FindItem(m_nSimulationId, p->GetItemId());
        // Such an entry, like one without the scalar, adds nothing but does not spoil the sum;
        // only a missing selectable does.
        if (!pItem || pItem->GetGridType() == 0 || !p->IsMainSelectable())
            continue;
        const qint64 nItemId = p->GetItemId();
        CSolutionRef qScalar(s.GetSolution(nScalarId, m_nSimulationId, nItemId, m_dTime));
        if (!qScalar)
            continue;
        // A velocity component that does not exist becomes an empty reference and counts as 0
        // below.
        CSolutionRef qComponent[3] = {
            CSolutionRef(s.VariableExists(nComponents[0]) ? s.GetSolution(nComponents[0], m_nSimulationId, nItemId, m_dTime) : nullptr),
            CSolutionRef(s.VariableExists(nComponents[1]) ? s.GetSolution(nComponents[1], m_nSimulationId, nItemId, m_dTime) : nullptr),
            CSolutionRef(s.VariableExists(nComponents[2]) ? s.GetSolution(nComponents[2], m_nSimulationId, nItemId, m_dTime) : nullptr)};
        CSolutionRef qHole(s.GetSolution(nHoleId, m_nSimulationId, nItemId, m_dTime));
        const QVector<DVector3D>& qPoints = m_Points[e];
        const QVector<IVector3D>& qA = m_NodesA[e];
        const QVector<IVector3D>& qB = m_NodesB[e];
        const QVector<double>& qW = m_Weights[e];
        auto Corner = [&](const CSolutionRef& q, qint64 c) {
            const double w = qW[int(c)];
            return w * q.Value(qA[int(c)]) + (1.0 - w) * q.Value(qB[int(c)]);
        };
        for (const IVector3D& t : m_Triangles[e]) {
            if (!Corners(t, qPoints.size()))
                continue;
            const qint64 c[3] = {t.i, t.j, t.k};
            bool bHole = false;
            if (qHole)
                for (qint64 x : c)
                    bHole = bHole || qHole.Value(qA[int(x)]) != 1.0 || qHole.Value(qB[int(x)]) != 1.0;
            if (bHole)
                continue;
            const double dS = (Corner(qScalar, c[0]) + Corner(qScalar, c[1]) + Corner(qScalar, c[2])) / 3.0;
            double dV[3] = {0.0, 0.0, 0.0};
            for (int a = 0; a < 3; ++a)
                if (qComponent[a])
                    dV[a] = (Corner(qComponent[a], c[0]) + Corner(qComponent[a], c[1]) + Corner(qComponent[a], c[2]))
                        * (1.0 / 3.0);
            const double dA = Area(qPoints[int(c[0])], qPoints[int(c[1])], qPoints[int(c[2])]);
            sRecord.area += dA;
            sRecord.scalarNormalIntegral += n * (dS * dA);
            sRecord.flux += (n.x * dV[0] + n.y * dV[1] + n.z * dV[2]) * dS * dA;
        }
    }
    return sRecord;
}

// Splits the cut into slabs along the direction and sums area, pressure force and moment in each.
// Of the variables only the pressure and the optional factor enter here; the unnamed parameters
// take no part in the result.
QVector<SForceIntegrationData> CPlaneIntersector::integrateForce(const DVector3D& dDirection, QPointF qSegmentRange,
                                                                 qint64 nBoundaryCount, const DVector3D& dPivot,
                                                                 qint64 nPressureId, qint64, qint64, qint64, qint64,
                                                                 qint64 nFactorId, double dTime)
{
    SetTime(dTime);
    CalculateAll();
    QVector<SForceIntegrationData> qSlabs;
    // An absurd slab count is refused rather than allocated.
    if (nBoundaryCount < 2 || nBoundaryCount - 1 > MaxForceSegmentCount)
        return qSlabs;
    const int nSlabs = int(nBoundaryCount - 1);
    const int nBoundaries = nSlabs + 1;
    qSlabs.resize(nSlabs);
    // Set before the early return below, so that even slabs left without any force name their
    // owner.
    for (SForceIntegrationData& sSlab : qSlabs)
        sSlab.selectableId = m_nOwnerSelectableId;
    if (!CSimulationManager::Instance()->GetSimulation(m_nSimulationId))
        return qSlabs;
    QVector<double> qBounds(nBoundaries);
    const double dStart = qSegmentRange.x();
    const double dEnd = qSegmentRange.y();
    // Evenly spaced slab boundaries, both ends included: a range of 0 to 10 with 5 boundaries
    // gives 0, 2.5, 5, 7.5 and 10 for 4 slabs.
    for (int k = 0; k < nBoundaries; ++k)
        qBounds[k] = dStart + (double(k) / double(nBoundaries - 1)) * (dEnd - dStart);
    const SSelectableServices& s = SelectableServices();
    const qint64 nHoleId = s.FindHoleVariable(m_nSimulationId, 1);
    const DVector3D n = m_Normal.Normalized();
    const bool bZeroDirection = dDirection.Dot(dDirection) == 0.0;
    QVector<double> qShares(nSlabs);
    QVector<DVector3D> qShareMoments(nSlabs);
    for (int e = 0; e < m_SelectableIds.size(); ++e) {
        const ISelectable* p = FindSelectable(m_SelectableIds[e]);
        if (!p)
            return QVector<SForceIntegrationData>();
        const CItem* pItem = CSimulationManager::Instance()->FindItem(m_nSimulationId, p->GetItemId());
        if (!pItem || pItem->GetGridType() == 0 || !p->IsMainSelectable() || m_Points[e].isEmpty())
            continue;
        const qint64 nItemId = p->GetItemId();
        CSolutionRef qPressure(s.GetSolution(nPressureId, m_nSimulationId, nItemId, m_dTime));
        if (!qPressure)
            continue;
        CSolutionRef qHole(s.GetSolution(nHoleId, m_nSimulationId, nItemId, m_dTime));
        CSolutionRef qFactor(s.GetSolution(nFactorId, m_nSimulationId, nItemId, m_dTime));
        const QVector<DVector3D>& qPoints = m_Points[e];
        const QVector<IVector3D>& qA = m_NodesA[e];
        const QVector<IVector3D>& qB = m_NodesB[e];
        const QVector<double>& qW = m_Weights[e];
        auto Corner = [&](const CSolutionRef& q, qint64 c) {
            const double w = qW[int(c)];
            return w * q.Value(qA[int(c)]) + (1.0 - w) * q.Value(qB[int(c)]);
        };
        for (const IVector3D& t : m_Triangles[e]) {
            if (!Corners(t, qPoints.size()))
                continue;
            const qint64 c[3] = {t.i, t.j, t.k};
            const DVector3D pa = qPoints[int(c[0])];
            const DVector3D pb = qPoints[int(c[1])];
            const DVector3D pc = qPoints[int(c[2])];
            const DVector3D g = (pa + pb + pc) / 3;
            const DVector3D r = g - dPivot;
            bool bHole = false;
            if (qHole)
                for (qint64 x : c)
                    bHole = bHole || qHole.Value(qA[int(x)]) != 1.0 || qHole.Value(qB[int(x)]) != 1.0;
            if (bHole)
                continue;
            const double dP = (Corner(qPressure, c[0]) + Corner(qPressure, c[1]) + Corner(qPressure, c[2])) / 3.0;
            // Without a factor solution the force is left unscaled.
            const double dQ =
                qFactor ? (Corner(qFactor, c[0]) + Corner(qFactor, c[1]) + Corner(qFactor, c[2])) / 3.0 : 1.0;
            const double dA = Area(pa, pb, pc);
            // A triangle without area has no force, and its area is the divisor when the slab
            // shares are formed.
            if (dA <= 0.0)
                continue;
            const DVector3D Fa = n * (dA * dQ);
            // Pressure pushes against the normal: pressure 2 on area 0.5 with factor 1 and normal
            // (1, 0, 0) gives (-1, 0, 0).
            const DVector3D Fp = n * (-dP * dA * dQ);
            const DVector3D M = r.Cross(Fp);
            // The moment of the area vector, which the force filters scale
            // by the static pressure.
            const DVector3D Ma = r.Cross(Fa);
            qShares.fill(0.0);
            // Each slab takes the part of the triangle between its planes,
            // at that part's own centroid and lever arm.
            if (bZeroDirection) {
                // A zero direction cannot order the slabs, so the whole triangle goes to the first
                // one. Moments left in the other slabs do no harm, because their zero share skips
                // them below.
                qShares[0] = dA;
                qShareMoments[0] = g * dA;
            } else {
                qShareMoments.fill(DVector3D());
                DistributeTriangleMoments(nBoundaries, dDirection, qBounds.constData(), qShares.data(),
                                          qShareMoments.data(), pa, pb, pc);
            }
            for (int k = 0; k < nSlabs; ++k) {
                const double a = qShares[k];
                // An untouched slab must be skipped before the division by its share.
                if (a == 0.0)
                    continue;
                // The force is uniform over the triangle, so a slab with 1 of 4 area units takes a
                // quarter of it.
                const double f = a / dA;
                // First moment divided by area gives the centroid of the part inside this slab.
                const DVector3D gK = qShareMoments[k] * (1.0 / a);
                const DVector3D dOffset = gK - g;
                SForceIntegrationData& sSlab = qSlabs[k];
                sSlab.area += a;
                sSlab.areaVector += Fa * f;
                sSlab.reservedVector += (Ma + dOffset.Cross(Fa)) * f;
                sSlab.pressureForce += Fp * f;
                // M uses the lever arm of the whole triangle's centroid. Adding the offset's cross
                // product moves the arm to the part's centroid, because (r + offset) x F = r x F +
                // offset x F.
                sSlab.pressureMoment += (M + dOffset.Cross(Fp)) * f;
                sSlab.centroid += gK * a;
            }
        }
    }
    // Until here the centroid is an area-weighted sum. Slabs without area are left alone to avoid
    // dividing by 0.
    for (SForceIntegrationData& sSlab : qSlabs)
        if (sSlab.area > 0.0)
            sSlab.centroid = sSlab.centroid * (1.0 / sSlab.area);
    return qSlabs;
}

// Searches the triangle corners of the stored cuts at the current m_dTime, without setting the
// time or calculating anything. Entries whose selectable, grid or solution is missing are skipped
// and do not fail the search.
SScalarExtreme CPlaneIntersector::CalculateScalarExtreme(qint64 nVariableId)
{
    SScalarExtreme sRecord(m_nOwnerSelectableId);
    const SSelectableServices& s = SelectableServices();
    const int nLocation = s.VariableDataLocation(nVariableId);
    if (nLocation < 0)
        return sRecord;
    const qint64 nHoleId = s.FindHoleVariable(m_nSimulationId, nLocation);
    for (int e = 0; e < m_SelectableIds.size(); ++e) {
        const ISelectable* p = FindSelectable(m_SelectableIds[e]);
        if (!p || p->GetItemId() == -1)
            continue;
        const qint64 nItemId = p->GetItemId();
        CGridRef qGrid(s.GetGridPack(m_nSimulationId, nItemId, m_dTime));
        if (!qGrid)
            continue;
        CSolutionRef qSolution(s.GetSolution(nVariableId, m_nSimulationId, nItemId, m_dTime));
        if (!qSolution)
            continue;
        CSolutionRef qHole(s.GetSolution(nHoleId, m_nSimulationId, nItemId, m_dTime));
        const QVector<DVector3D>& qPoints = m_Points[e];
        for (const IVector3D& t : m_Triangles[e]) {
            if (!Corners(t, qPoints.size()))
                continue;
            for (qint64 c : {t.i, t.j, t.k}) {
                const IVector3D& a = m_NodesA[e][int(c)];
                const IVector3D& b = m_NodesB[e][int(c)];
                // Only the corner beside a hole is left out here, while the integrations drop the
                // whole triangle.
                if (qHole && (qHole.Value(a) != 1.0 || qHole.Value(b) != 1.0))
                    continue;
                const double w = m_Weights[e][int(c)];
                const double x = w * qSolution.Value(a) + (1.0 - w) * qSolution.Value(b);
                // Strict comparisons keep the first of equal values, so a corner shared by several
                // triangles is recorded once. A NaN fails both tests and is never taken.
                if (x < sRecord.minValue) {
                    sRecord.minValue = x;
                    sRecord.minPoint = qPoints[int(c)];
                    // The reported grid index is that of node A even when the weight favours B;
                    // the point is the exact position on the cut.
                    sRecord.minIJK = a;
                    sRecord.minSourceId = m_SelectableIds[e];
                }
                if (x > sRecord.maxValue) {
                    sRecord.maxValue = x;
                    sRecord.maxPoint = qPoints[int(c)];
                    sRecord.maxIJK = a;
                    sRecord.maxSourceId = m_SelectableIds[e];
                }
            }
        }
    }
    return sRecord;
}
