/*
 * Follows scalar values at picked points of a source surface through the time steps of a
 * simulation and offers them as table columns and as chart curves. One sample is one time step.
 * CollectSourceNodes flattens the source's geometry into a node list, BuildProbe ties a point to
 * nodes of that list, and SampleValue reads the solution through the probe at a given time, so a
 * curve is computed on request and not stored. Points and probes are parallel lists. Times and
 * source nodes have to be read before probes are built, and ResetSamples has to follow a change of
 * the time list, because it sets the sample count. User actions, restored states and simulation
 * signals all lead through these same steps.
 */
#include "analysis/tables/timehistorydatafilter.h"

#include <QSet>

#include "analysis/analysiskinds.h"
#include "analysis/datafiltermanager.h"
#include "analysis/planeintersector.h"
#include "analysis/tables/solutionsampling.h"
#include "grid/grid.h"
#include "render/drawable/coordinatesurface.h"
#include "render/drawable/coordinatesurfacedrawable.h"
#include "render/drawable/surface.h"
#include "render/drawable/unsbcdrawable.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/dataref.h"
#include "render/selectable/pointcloudselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/solution.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QDataStream>

#include <cfloat>
#include <climits>

namespace {

// The marker travels in the same doubles as real values, so whoever reads a column or a curve has
// to compare with it before using the number. GetTimeValue returns it too, for an index outside
// the time list.
constexpr double g_dHistoryMissing = 999999.0;

// Ties filter kind 8, the number both constructors pass to CDataFilter, to a factory that can make
// an empty filter while a stored state is read. The work is done by the constructor of the one
// static object below, at program start.
struct STimeHistoryKinds
{
    STimeHistoryKinds()
    {
        // The factory gets view then simulation, while the constructor takes simulation then view.
        // The type of the second argument alone separates this constructor from the one for a
        // source: a bool there would select the other one and take the simulation id for a
        // selectable.
        AnalysisKinds::SetRestoredFilterFactory(8, [](qint64 nViewId, qint64 nSimulationId, qint64) {
            return new CTimeHistoryDataFilter(nSimulationId, nViewId);
        });
    }
};
const STimeHistoryKinds g_qTimeHistoryKinds;

// The curve id of point p and scalar slot s, and back.
qint64 HistoryCurveId(qint64 p, qint64 s)
{
    // Point 2 with slot 1 gives -(10000 + 2000 + 1) = -12001. The slot has to stay below 1000 or
    // it would run into the next point; AddScalar allows two slots, 0 and 1. Curve ids are -10000
    // or lower, which is how GetColumnName and GetValue tell them from other columns.
    return -(10000 + 1000 * p + s);
}

void HistoryDecodeCurve(qint64 nId, qint64& p, qint64& s)
{
    // Undoes HistoryCurveId: -12001 gives 2001 / 1000 = 2 for the point and 2001 - 2000 = 1 for
    // the slot. The result is meaningful for ids of -10000 and below, so callers test the range
    // first.
    p = (-nId - 10000) / 1000;
    s = -nId - 10000 - 1000 * p;
}

// An empty name stands for "no such variable": callers use it to skip an entry or to fall back to
// a generic label. The index test comes first, so GetVariable is reached only for an id the
// manager lists.
QString HistoryVariableName(qint64 nId)
{
    const CVariableManager* pVariables = CVariableManager::Instance();
    return nId != -1 && pVariables->IndexOf(nId) >= 0 ? pVariables->GetVariable(nId)->GetName() : QString();
}

} // namespace

// Builds a filter on an existing source. The base starts with simulation -1; the real ids come
// from the source and must be set before the times are read and the rows created, since both use
// them. An unknown source leaves the time list empty, hence zero samples. Registration comes last,
// when the filter is complete, and only on request.
CTimeHistoryDataFilter::CTimeHistoryDataFilter(qint64 nSourceSelectableId, bool bRegister)
    : CDataFilter(8, -1, false)
    , m_nSourceSelectableId(nSourceSelectableId)
{
    const ISelectable* pSource = CSelectableManager::Instance()->GetSelectable(-1, -1, nSourceSelectableId);
    if (pSource) {
        m_nViewId = pSource->GetViewId();
        m_nSimulationId = pSource->GetSimulationId();
        m_nItemId = pSource->GetItemId();
        ReadPhysicalTimes();
    }
    CTimeHistoryDataFilter::CreateProperties();
    ConnectManagers();
    if (pSource)
        CollectSourceNodes(CSimulationManager::Instance()->GetTime(m_nViewId, m_nSimulationId, false));
    ResetSamples();
    if (bRegister)
        CDataFilterManager::Instance()->Register(this);
}

// Builds the empty filter that RestoreState fills later: it has no source, no times and no samples
// yet. Unlike the other constructor it registers without being asked.
CTimeHistoryDataFilter::CTimeHistoryDataFilter(qint64 nSimulationId, qint64 nViewId)
    : CDataFilter(8, nSimulationId, false)
{
    m_nViewId = nViewId;
    // The rows are there before the stored page is read over them, so that
    // the page keeps them.
    CTimeHistoryDataFilter::CreateProperties();
    ConnectManagers();
    CDataFilterManager::Instance()->Register(this);
}

CTimeHistoryDataFilter::~CTimeHistoryDataFilter()
{
    // Cut first, so that unregistering the marker below cannot call back into a filter that is
    // being destroyed.
    disconnect(CSelectableManager::Instance(), nullptr, this, nullptr);
    // A pick still waiting for its click is called off by announcing a null receiver, as
    // ReceiveMouseClick does after a finished pick.
    if (m_bPicking)
        emit SignalMouseClickReceiver(nullptr);
    if (m_nMarkerSelectableId != -1)
        if (ISelectable* pMarker = CSelectableManager::Instance()->GetSelectable(-1, -1, m_nMarkerSelectableId)) {
            // Its drawable stays with the drawable manager until the
            // deferred deletion: hidden now, the view drawn again at once
            // shows the probes gone.
            pMarker->SetVisible(false, false);
            CSelectableManager::Instance()->UnregisterSelectable(pMarker, true);
            SelectableServices().RedrawViewers(m_nViewId);
        }
}

// Called once by each constructor; a second call would double the connections and run each slot
// twice. Qt drops them when the filter is destroyed.
void CTimeHistoryDataFilter::ConnectManagers()
{
    CSimulationManager* pSimulations = CSimulationManager::Instance();
    connect(pSimulations, &CSimulationManager::SignalSimulationTimeChanged, this,
            &CTimeHistoryDataFilter::SlotSimulationTimeChanged);
    connect(pSimulations, &CSimulationManager::SignalSimulationNameChanged, this,
            &CTimeHistoryDataFilter::SlotSimulationNameChanged);
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableDeleted, this,
            &CTimeHistoryDataFilter::SlotSelectableDeleted);
}

// The simulation counts its times from 1, the list from 0: entry 0 holds GetPhysicalTimeAt(1). A
// simulation that is not found leaves the list empty. Callers follow up with ResetSamples, because
// the sample count is taken from this list.
void CTimeHistoryDataFilter::ReadPhysicalTimes()
{
    m_qPhysicalTimes.clear();
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    if (!pSimulation)
        return;
    for (int i = 1; i <= pSimulation->GetTimeCount(); ++i)
        m_qPhysicalTimes.append(pSimulation->GetPhysicalTimeAt(i));
}

QString CTimeHistoryDataFilter::TimeInfoText() const
{
    return m_qPhysicalTimes.isEmpty() ? QStringLiteral("No transient data")
                                      : QString("%1 time steps").arg(m_qPhysicalTimes.size());
}

// Joins column 0, the type text and column 1 with " - " and leaves out an empty type or column 1:
// "A", "Wall" and an empty column 1 give "A - Wall". The texts go into one arg call, which
// replaces all places in a single pass, so a "%1" inside a name stays as it is.
QString CTimeHistoryDataFilter::SourceName(const ISelectable* pSource, qint64 nSimulationId)
{
    if (!pSource)
        return QString();
    const QString c0 = pSource->GetColumnText(0);
    const QString c1 = pSource->GetColumnText(1);
    const QString t = SourceTypeText(pSource, nSimulationId);
    if (!t.isEmpty() && !c1.isEmpty())
        return QString("%1 - %2 - %3").arg(c0, t, c1);
    if (!t.isEmpty())
        return QString("%1 - %2").arg(c0, t);
    if (!c1.isEmpty())
        return QString("%1 - %2").arg(c0, c1);
    return c0;
}

// The wording belongs to the simulation's module, which translates the source's base mask. Without
// source, simulation or module the text is empty and SourceName leaves the part out.
QString CTimeHistoryDataFilter::SourceTypeText(const ISelectable* pSource, qint64 nSimulationId)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSource || !pSimulation)
        return QString();
    const IModuleInterface* pModule =
        CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId());
    return pModule ? pModule->GetItemTypeText(pSource->GetBaseMask()) : QString();
}

// The order of this list defines the indexes of the row "SelectedScalar": CreateProperties fills
// the choices from it and SetPropertyParameter turns an index back into an id with it. Both have
// to skip the same unnamed variables, or the indexes would shift.
QList<qint64> CTimeHistoryDataFilter::ScalarVariableIds() const
{
    QList<qint64> qIds;
    const CVariableManager* pVariables = CVariableManager::Instance();
    for (qint64 nId : pVariables->GetVariableIds(m_nSimulationId, false))
        if (!HistoryVariableName(nId).isEmpty())
            qIds.append(nId);
    return qIds;
}

// Creates the rows from the ids and times known at this moment, so it runs after they are set. In
// a filter made for a restore the source is still unknown and the source name is empty.
void CTimeHistoryDataFilter::CreateProperties()
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    const QString sSourceName =
        SourceName(CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSourceSelectableId), m_nSimulationId);
    const QString sData("Data Source");
    RegisterCategory(sData, ":/Icons/surface.png");
    SetProperty(CDataProperty(sData, "SimulationName", "Simulation", true, "Not Set",
                              pSimulation ? pSimulation->GetName() : QString(), 0));
    SetProperty(CDataProperty(sData, "SurfaceName", "Surface", true, "Not Set", sSourceName, 0));
    SetProperty(CDataProperty(sData, "TimeInfo", "Time Data", true, QString(), TimeInfoText(), 0));
    const QString sPlot("Plot Settings");
    RegisterCategory(sPlot, ":/Icons/scatter.png");
    // The position of a choice is its stored value: 0 is several points with one scalar, 1 is one
    // point with several scalars. The code tests these numbers and SaveState writes them, so
    // reordering the texts would change the meaning of saved states.
    SetProperty(CDataProperty(
        sPlot, "PlotMode", "Plot Mode",
        QStringList{"Multiple Surface Points - One Scalar", "One Surface Point - Multiple Scalars"}, "0"));
    // The prompt takes index 0, so the first variable has index 1. SetPropertyParameter subtracts
    // this one again and ignores 0.
    QStringList qScalars{"-- Select Scalar --"};
    for (qint64 nId : ScalarVariableIds())
        qScalars << HistoryVariableName(nId);
    SetProperty(CDataProperty(sPlot, "SelectedScalar", "Scalar Variable", qScalars, "0"));
    // The positions 0, 1 and 2 are the values GetTimeValue and GetTimeVariableName test, so the
    // order of the texts has to match theirs.
    SetProperty(CDataProperty(sPlot, "TimeVariable", "Time Variable",
                              QStringList{"Time Index", "Time Step", "Physical Time"}, "2"));
    const QString sPoints("Points");
    RegisterCategory(sPoints, ":/Icons/pick.png");
    SetProperty(CDataProperty(sPoints, "AddPoint", "Add Point", 6, ":/Icons/pick.png"));
    SetProperty(CDataProperty(sPoints, "ClearPoints", "Clear All Points", 6, ":/Icons/Delete.png"));
    SetProperty(CDataProperty(sPoints, "PointCount", "Point Count", true, "0", "0", 0));
    SetPropertyString("DisplayName", QString("%1 [Time History]").arg(sSourceName));
}

// Refills the node list from the first drawable of a known kind and ends there. Positions and node
// ids are parallel lists, and a probe's stencil holds positions in them. What a node id means
// depends on the kind: a solution index for boundary walls, the plain list position for structured
// surfaces and point clouds. The time matters only for the grid of a structured surface.
void CTimeHistoryDataFilter::CollectSourceNodes(double dTime)
{
    m_qSourcePoints.clear();
    m_qSourceNodeIds.clear();
    m_bCoordinateSurface = m_bStructuredSurface = false;
    const ISelectable* pSource = CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSourceSelectableId);
    if (!pSource)
        return;
    for (IDrawable* pDrawable : pSource->GetDrawables(false)) {
        // A coordinate surface leaves the lists empty: its probes refer to the points of the plane
        // cut, which BuildProbe and SampleValue fetch from the selectable.
        if (dynamic_cast<CCoordinateSurfaceDrawable*>(pDrawable)) {
            m_bCoordinateSurface = true;
            return;
        }
        if (auto* pBC = dynamic_cast<CUnsBCDrawable*>(pDrawable)) {
            // The geometry is brought up to date before the corners are read, since this also runs
            // after a time change. The two corner lists belong together; one node id may occur at
            // several corners.
            pBC->UpdateGeometry();
            m_qSourcePoints = pBC->GetCornerPositions();
            m_qSourceNodeIds = pBC->GetCornerNodeIds();
            return;
        }
        if (auto* pSurface = dynamic_cast<CSurfaceDrawable*>(pDrawable)) {
            m_bStructuredSurface = true;
            m_nMinIJK = pSurface->GetRangeMin();
            m_nMaxIJK = pSurface->GetRangeMax();
            // The direction is held to 0 to 2 because it is used as a component index here and in
            // StructuredNode.
            m_nFixedDirection = qBound(0, pSurface->GetDirection(), 2);
            m_nFixedIndex = pSurface->GetPlaneIndex()[m_nFixedDirection];
            const CGridRef qGrid(SelectableServices().GetGrid(m_nSimulationId, m_nItemId, -1, dTime));
            pSurface->UpdateGeometry();
            // The two free directions follow the fixed one cyclically: fixed 1 gives d1 = 2 and d2
            // = 0. StructuredNode repeats this rule and has to agree with it.
            const int d1 = (m_nFixedDirection + 1) % 3;
            const int d2 = (m_nFixedDirection + 2) % 3;
            const qint64 n1 = qMax<qint64>(0, m_nMaxIJK[d1] - m_nMinIJK[d1] + 1);
            const qint64 n2 = qMax<qint64>(0, m_nMaxIJK[d2] - m_nMinIJK[d2] + 1);
            // List positions are ints from here on, so a larger surface is not collected and its
            // lists stay empty.
            if (n1 * n2 > INT_MAX)
                return;
            // The index along d1 runs fastest. On a surface whose points are all valid, the point
            // (a, b) gets the list position (a - 1) + (b - 1) * n1, the layout StructuredNode
            // unfolds.
            for (qint64 b = 1; b <= n2; ++b) {
                for (qint64 a = 1; a <= n1; ++a) {
                    bool bValid = false;
                    const DVector3D dPoint = pSurface->SurfacePoint(a, b, bValid, qGrid.Get(), 0.0);
                    if (bValid)
                        m_qSourcePoints.append(dPoint);
                }
            }
            for (int i = 0; i < m_qSourcePoints.size(); ++i)
                m_qSourceNodeIds.append(i);
            return;
        }
        if (auto* pCloud = dynamic_cast<CPointCloudDrawable*>(pDrawable)) {
            pCloud->UpdateGeometry();
            m_qSourcePoints = pCloud->GetPoints();
            for (int i = 0; i < m_qSourcePoints.size(); ++i)
                m_qSourceNodeIds.append(i);
            return;
        }
    }
}

// Ties a position to the source once, so that later times need only a lookup. Wall, structured
// surface and point cloud give a stencil of nearby nodes with weights; a coordinate surface gives
// the nearest point of its cut, kept as piece and index with the two nodes it lies between. The
// node list has to be current when this runs. Without a cut the probe is returned as constructed.
STimeHistoryProbe CTimeHistoryDataFilter::BuildProbe(const DVector3D& dPoint) const
{
    STimeHistoryProbe sProbe;
    if (!m_bCoordinateSurface) {
        // An unstructured wall lists its corners face by face: a node
        // shared by four faces would fill the stencil alone. Each node is
        // weighed once, at its first corner.
        QVector<DVector3D> qPoints;
        // Holds for each entry of qPoints its position in the full corner list, so that the
        // stencil can be translated back below.
        QVector<int> qCorners;
        if (!m_bStructuredSurface && m_qSourceNodeIds.size() == m_qSourcePoints.size()) {
            QSet<qint64> qSeen;
            for (int i = 0; i < m_qSourcePoints.size(); ++i)
                if (!qSeen.contains(m_qSourceNodeIds[i])) {
                    qSeen.insert(m_qSourceNodeIds[i]);
                    qPoints.append(m_qSourcePoints[i]);
                    qCorners.append(i);
                }
        }
        // Without a reduced list the search runs on the full one, and its indexes are already list
        // positions.
        const bool bOnce = !qCorners.isEmpty();
        bool bExact = false;
        for (const SNodeWeight& s :
             SolutionSampling::NearestWeights(bOnce ? qPoints : m_qSourcePoints, dPoint, StencilSize, bExact)) {
            // Corners with the node ids 7, 8, 7, 9 reduce to the positions 0, 1, 3; a hit at
            // reduced index 2 is therefore stored as corner 3. SampleValue and
            // UpdatePointPositions index the full lists with it.
            sProbe.qNodes.append(bOnce ? qCorners.value(int(s.nIndex), -1) : s.nIndex);
            sProbe.qWeights.append(s.dWeight);
        }
        // Exact means one node with the full weight; SampleValue then returns that node's value
        // without summing.
        sProbe.bExact = sProbe.qNodes.size() == 1 && sProbe.qWeights.first() == 1.0;
        return sProbe;
    }
    const auto* pSurface = dynamic_cast<CCoordinateSurfaceSelectable*>(
        CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSourceSelectableId));
    const CPlaneIntersector* pCut = pSurface ? pSurface->GetPlaneIntersector() : nullptr;
    if (!pCut || pCut->m_Points.isEmpty())
        return sProbe;
    // Tries each point of each piece and compares squared distances, which order like the
    // distances and need no root. With the strict comparison the first of several equally near
    // points is kept.
    double dBest = DBL_MAX;
    for (int k = 0; k < pCut->m_Points.size(); ++k) {
        for (int i = 0; i < pCut->m_Points[k].size(); ++i) {
            const DVector3D d = pCut->m_Points[k][i] - dPoint;
            if (d.Dot(d) < dBest) {
                dBest = d.Dot(d);
                sProbe.nPiece = k;
                sProbe.nPointIndex = i;
            }
        }
    }
    const int k = int(sProbe.nPiece);
    const int i = int(sProbe.nPointIndex);
    // value(k) gives an empty list for a piece an array lacks, so the size tests cover a missing
    // piece and a short one alike. The nodes and the weight are taken together or not at all.
    if (k >= 0 && i >= 0 && i < pCut->m_NodesA.value(k).size() && i < pCut->m_NodesB.value(k).size() &&
        i < pCut->m_Weights.value(k).size()) {
        sProbe.nNode1 = pCut->m_NodesA[k][i];
        sProbe.nNode2 = pCut->m_NodesB[k][i];
        sProbe.dWeight1 = pCut->m_Weights[k][i];
        sProbe.bExact = true;
    }
    return sProbe;
}

// Unfolds a list position into grid indexes. With fixed direction 2 at index 5 and a range from
// (1,1,5) to (4,3,5), E is 4 and n = 6 gives i = 1 + 6 % 4 = 3 and j = 1 + 6 / 4 = 2, so (3,2,5).
// E is at least 1, which keeps an empty range from dividing by zero.
IVector3D CTimeHistoryDataFilter::StructuredNode(qint64 n) const
{
    const int d1 = (m_nFixedDirection + 1) % 3;
    const int d2 = (m_nFixedDirection + 2) % 3;
    const qint64 E = qMax<qint64>(1, m_nMaxIJK[d1] - m_nMinIJK[d1] + 1);
    IVector3D nIJK;
    nIJK[m_nFixedDirection] = m_nFixedIndex;
    nIJK[d1] = m_nMinIJK[d1] + n % E;
    nIJK[d2] = m_nMinIJK[d2] + n / E;
    return nIJK;
}

// Evaluates one probe for one variable at one time, asking for the solution of that time on each
// call. An unknown probe, a variable id of 0 or less, or a solution that cannot be had gives the
// missing marker. The three branches follow the kind CollectSourceNodes found.
double CTimeHistoryDataFilter::SampleValue(qint64 nProbe, qint64 nVariableId, double dTime) const
{
    if (nProbe < 0 || nProbe >= m_qProbes.size() || nVariableId <= 0)
        return g_dHistoryMissing;
    const STimeHistoryProbe& sProbe = m_qProbes[int(nProbe)];
    const SSelectableServices& sServices = SelectableServices();
    if (m_bCoordinateSurface) {
        const auto* pSurface = dynamic_cast<CCoordinateSurfaceSelectable*>(
            CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSourceSelectableId));
        const CPlaneIntersector* pCut = pSurface ? pSurface->GetPlaneIntersector() : nullptr;
        if (!pCut || sProbe.nPiece < 0 || sProbe.nPointIndex < 0 || sProbe.nPiece >= pCut->m_Points.size() ||
            sProbe.nPiece >= pCut->m_SelectableIds.size())
            return g_dHistoryMissing;
        // Each piece of the cut names the selectable it was cut from, and the solution is fetched
        // for that selectable's item. The filter's own item id plays no part here.
        const ISelectable* pBlock = CSelectableManager::Instance()->GetSelectable(
            m_nViewId, m_nSimulationId, pCut->m_SelectableIds[int(sProbe.nPiece)]);
        if (!pBlock || pBlock->GetItemId() < 0)
            return g_dHistoryMissing;
        const CSolutionRef qSolution(sServices.GetSolution(nVariableId, m_nSimulationId, pBlock->GetItemId(), dTime));
        if (!qSolution)
            return g_dHistoryMissing;
        // For an unstructured solution the node index is carried in the i component alone.
        const auto fnAt = [&](const IVector3D& n) {
            return qSolution.IsStructured() ? qSolution.Value(n) : qSolution.Get()->GetScalarAtIndex(n.i);
        };
        // Linear between the two nodes, with dWeight1 belonging to the first: weight 0.25 with the
        // values 10 and 20 gives 2.5 + 15 = 17.5.
        return sProbe.dWeight1 * fnAt(sProbe.nNode1) + (1.0 - sProbe.dWeight1) * fnAt(sProbe.nNode2);
    }
    if (sProbe.qNodes.isEmpty())
        return g_dHistoryMissing;
    const CSolutionRef qSolution(sServices.GetSolution(nVariableId, m_nSimulationId, m_nItemId, dTime));
    if (!qSolution)
        return g_dHistoryMissing;
    if (m_bStructuredSurface) {
        if (!qSolution.IsStructured())
            return g_dHistoryMissing;
        const IVector3D nMax = qSolution.GetMaxIJK();
        double dSum = 0.0;
        for (int j = 0; j < sProbe.qNodes.size(); ++j) {
            // A node the solution does not hold (a surface with invalid
            // nodes lists fewer of them than it has) reads as missing.
            const IVector3D n = StructuredNode(sProbe.qNodes[j]);
            if (sProbe.qNodes[j] >= m_qSourcePoints.size() || n.i < 1 || n.j < 1 || n.k < 1 || n.i > nMax.i ||
                n.j > nMax.j || n.k > nMax.k)
                return g_dHistoryMissing;
            if (sProbe.bExact)
                return qSolution.Value(n);
            dSum += qSolution.Value(n) * sProbe.qWeights.value(j, 0.0);
        }
        return dSum;
    }
    // Translates a position in the node list into the solution's node id, -1 for a position
    // outside the list.
    const auto fnNode = [&](qint64 nAt) { return nAt >= 0 && nAt < m_qSourceNodeIds.size() ? m_qSourceNodeIds[int(nAt)] : -1; };
    if (sProbe.bExact && fnNode(sProbe.qNodes.first()) >= 0)
        return qSolution.Get()->GetScalarAtIndex(fnNode(sProbe.qNodes.first()));
    double dSum = 0.0;
    for (int j = 0; j < sProbe.qNodes.size(); ++j) {
        const qint64 nNode = fnNode(sProbe.qNodes[j]);
        if (nNode >= 0)
            dSum += qSolution.Get()->GetScalarAtIndex(nNode) * sProbe.qWeights.value(j, 0.0);
    }
    return dSum;
}

// Gives the time of a sample, counted from 0, in the chosen unit: index, step or physical time. If
// the simulation is gone, the stored physical time is returned whatever the unit.
double CTimeHistoryDataFilter::GetTimeValue(qint64 nTimeIndex) const
{
    if (nTimeIndex < 0 || nTimeIndex >= m_qPhysicalTimes.size())
        return g_dHistoryMissing;
    const double x = m_qPhysicalTimes[int(nTimeIndex)];
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    if (!pSimulation)
        return x;
    if (m_eTimeVariable == 0)
        return pSimulation->GetTimeIndexOfPhysicalTime(x);
    if (m_eTimeVariable == 1)
        return pSimulation->GetTimeStepOfPhysicalTime(x);
    return pSimulation->GetPhysicalTime(pSimulation->GetTimeStepOfPhysicalTime(x));
}

QString CTimeHistoryDataFilter::GetTimeVariableName() const
{
    return m_eTimeVariable == 0 ? QStringLiteral("Time Index")
                                : (m_eTimeVariable == 1 ? QStringLiteral("Time Step") : QStringLiteral("Physical Time"));
}

// Time comes first and the filter type last, with the curves between. In mode 1 they are the
// scalar slots of point 0 (-10000, -10001), otherwise slot 0 of each point (-10000, -11000 and so
// on). Mode 1 lists its scalars even before a point is picked; GetValue then answers with the
// missing marker.
QList<qint64> CTimeHistoryDataFilter::GetColumnIds() const
{
    QList<qint64> qIds{TimeColumn};
    if (m_ePlotMode == 1)
        for (int s = 0; s < m_qScalarIds.size(); ++s)
            qIds.append(HistoryCurveId(0, s));
    else
        for (int p = 0; p < m_qPoints.size(); ++p)
            qIds.append(HistoryCurveId(p, 0));
    qIds.append(FilterTypeColumn);
    return qIds;
}

QString CTimeHistoryDataFilter::GetColumnName(qint64 nColumnId) const
{
    if (nColumnId == FilterTypeColumn)
        return QStringLiteral("Filter Type");
    if (nColumnId == TimeColumn)
        return QStringLiteral("Time");
    if (nColumnId == -101)
        return QStringLiteral("Point Index");
    if (nColumnId == -102)
        return QStringLiteral("Series Index");
    // Ids above -10000 that are not one of the fixed columns are variable ids; the rest are curve
    // ids and get decoded.
    if (nColumnId > -10000)
        return HistoryVariableName(nColumnId);
    qint64 p = 0;
    qint64 s = 0;
    HistoryDecodeCurve(nColumnId, p, s);
    if (m_ePlotMode == 1) {
        if (s >= m_qScalarIds.size())
            return QString("Data Point %1").arg(p + 1);
        const QString sName = HistoryVariableName(m_qScalarIds[int(s)]);
        return QString("%1 Point %2").arg(sName.isEmpty() ? QString("Scalar %1").arg(s) : sName).arg(p + 1);
    }
    const QString sName = HistoryVariableName(m_nSelectedScalarId);
    return QString("%1 Point %2").arg(sName.isEmpty() ? QStringLiteral("Value") : sName).arg(p + 1);
}

QIcon CTimeHistoryDataFilter::GetColumnIcon(qint64 nColumnId) const
{
    if (nColumnId == FilterTypeColumn)
        return QIcon(":/Icons/Filter.png");
    return QIcon(nColumnId == TimeColumn ? ":/Icons/time.png" : ":/Icons/nodes.png");
}

// The filter type is answered before the sample is checked, so it is valid for any sample number.
// The other columns need a sample within the time list.
double CTimeHistoryDataFilter::GetValue(int nSample, qint64 nColumnId) const
{
    if (nColumnId == FilterTypeColumn)
        return m_nType;
    if (nSample < 0 || nSample >= m_nSampleCount || m_qPhysicalTimes.isEmpty())
        return g_dHistoryMissing;
    if (nColumnId == TimeColumn)
        return GetTimeValue(nSample);
    if (nColumnId == -101 || nColumnId == -102)
        return 0.0;
    if (nColumnId <= -10000 && nSample < m_qPhysicalTimes.size()) {
        const double t = m_qPhysicalTimes[nSample];
        if (t < 0)
            return g_dHistoryMissing;
        qint64 p = 0;
        qint64 s = 0;
        HistoryDecodeCurve(nColumnId, p, s);
        // In mode 1 the slot picks the scalar, in mode 0 the selected scalar serves all points. A
        // slot without a scalar yields -1, which fails the test below and reads as missing.
        const qint64 nScalar = m_ePlotMode == 1 ? m_qScalarIds.value(int(s), -1) : m_nSelectedScalarId;
        if (nScalar > 0 && p < m_qPoints.size())
            return SampleValue(p, nScalar, t);
    }
    return g_dHistoryMissing;
}

// Both ends of the range count and are clipped to the samples: (-2, 9) with 5 samples reads 0 to
// 4, and a reversed range gives an empty list. With bVisibleOnly hidden samples are left out, so a
// position in the result is then no sample number.
QVector<double> CTimeHistoryDataFilter::GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples,
                                                         bool bVisibleOnly) const
{
    QVector<double> qValues;
    const qint64 nLast = qMin<qint64>(qSamples.second, m_nSampleCount - 1);
    for (qint64 i = qMax(0, qSamples.first); i <= nLast; ++i)
        if (!bVisibleOnly || IsSampleVisible(i))
            qValues.append(GetValue(int(i), nColumnId));
    return qValues;
}

// Without a point there is nothing to draw, even if scalars are chosen already. GetSeriesData
// relies on this count as the upper bound of its index.
qint64 CTimeHistoryDataFilter::GetSeriesCount() const
{
    if (m_qPoints.isEmpty())
        return 0;
    return m_ePlotMode == 1 ? m_qScalarIds.size() : m_qPoints.size();
}

QString CTimeHistoryDataFilter::GetSeriesName(qint64 nIndex) const
{
    if (m_ePlotMode == 1) {
        if (nIndex < 0 || nIndex >= m_qScalarIds.size())
            return QString();
        const QString sName = HistoryVariableName(m_qScalarIds[int(nIndex)]);
        return sName.isEmpty() ? QString("Scalar %1").arg(nIndex) : sName;
    }
    if (nIndex < 0 || nIndex >= m_qPoints.size())
        return QString();
    const DVector3D& d = m_qPoints[int(nIndex)];
    return QString("Point %1 (%2, %3, %4)")
        .arg(nIndex + 1)
        .arg(d.x, 0, 'f', 3)
        .arg(d.y, 0, 'f', 3)
        .arg(d.z, 0, 'f', 3);
}

QColor CTimeHistoryDataFilter::GetSeriesColor(qint64 nIndex)
{
    static const QColor s_qPalette[10] = {QColor("#0072BD"), QColor("#D95319"), QColor("#EDB120"), QColor("#7E2F8E"),
                                          QColor("#77AC30"), QColor("#4DBEEE"), QColor("#A2142F"), QColor("#008080"),
                                          QColor("#FF7F50"), QColor("#6495ED")};
    // The palette repeats after ten curves: index 12 gets the colour of index 2.
    return nIndex < 0 ? QColor(Qt::blue) : s_qPalette[nIndex % 10];
}

// Fills two lists of equal length, one entry per time step and regardless of which samples are
// visible. Gaps carry the missing marker instead of being left out, so x and y stay paired. A
// wrong index leaves both lists empty.
void CTimeHistoryDataFilter::GetSeriesData(qint64 nIndex, QVector<double>& qX, QVector<double>& qY) const
{
    qX.clear();
    qY.clear();
    if (nIndex < 0 || nIndex >= GetSeriesCount() || m_qPoints.isEmpty())
        return;
    qint64 nScalar = m_nSelectedScalarId;
    // With no scalar selected the simulation's first variable is used; if it has none, the id
    // stays -1 and y holds only missing markers.
    if (nScalar < 1)
        nScalar = CVariableManager::Instance()->GetVariableIds(m_nSimulationId, false).value(0, -1);
    qint64 nPoint = nIndex;
    if (m_ePlotMode == 1) {
        nPoint = 0;
        nScalar = m_qScalarIds.value(int(nIndex), nScalar);
    }
    for (int i = 0; i < m_qPhysicalTimes.size(); ++i) {
        qX.append(GetTimeValue(i));
        qY.append(nPoint < m_qPoints.size() && nScalar > 0 ? SampleValue(nPoint, nScalar, m_qPhysicalTimes[i])
                                                            : g_dHistoryMissing);
    }
}

// Makes one sample per time step, all visible and none selected, then runs the filter pass over
// them. Earlier selection and visibility are lost, so this belongs only where the samples or their
// values change. The flags are sized before the pass, which works on them.
void CTimeHistoryDataFilter::ResetSamples()
{
    m_nSampleCount = m_qPhysicalTimes.size();
    m_qVisible = QVector<bool>(int(m_nSampleCount), true);
    m_qSelected = QVector<bool>(int(m_nSampleCount), false);
    m_qIncludedSamples.clear();
    SetPropertyInt("TotalSamples", m_nSampleCount);
    ApplyFilters(-1, true);
}

void CTimeHistoryDataFilter::ApplyFilters(qint64 nReportCount, bool bNotify)
{
    FilterPass(nReportCount, bNotify);
}

bool CTimeHistoryDataFilter::CanToggleVisible() const
{
    return true;
}

void CTimeHistoryDataFilter::SetPointCountRow()
{
    SetPropertyString("PointCount", QString::number(m_qPoints.size()));
}

// The mode has to be 0 or 1: it is taken as given here, while SetPropertyParameter and
// RestoreState bound theirs.
void CTimeHistoryDataFilter::SetPlotMode(int nMode)
{
    if (nMode == m_ePlotMode)
        return;
    m_ePlotMode = nMode;
    SetPropertyInt("PlotMode", nMode);
    ResetSamples();
    emit SignalSampleDataChanged(m_nId);
}

// Changes only how times are expressed, not the number of samples or the curve values, so the
// samples are not reset and the selection survives.
void CTimeHistoryDataFilter::SetTimeVariable(int nVariable)
{
    if (nVariable == m_eTimeVariable)
        return;
    m_eTimeVariable = nVariable;
    SetPropertyInt("TimeVariable", nVariable);
    emit SignalSampleDataChanged(m_nId);
}

// Takes a variable id, not the list index held by the row; SetPropertyParameter translates the
// index before it sets the same field.
void CTimeHistoryDataFilter::SetSelectedScalar(qint64 nVariableId)
{
    m_nSelectedScalarId = nVariableId;
    ResetSamples();
    emit SignalSampleDataChanged(m_nId);
}

// Two scalars at most, one for each value axis of the chart. A duplicate or a third one is dropped
// without a signal.
void CTimeHistoryDataFilter::AddScalar(qint64 nVariableId)
{
    if (m_qScalarIds.contains(nVariableId) || m_qScalarIds.size() >= 2)
        return;
    m_qScalarIds.append(nVariableId);
    ResetSamples();
    emit SignalSampleDataChanged(m_nId);
}

// Slots are positions in the list, so removing the first scalar moves the second to slot 0 and its
// curve id changes from -10001 to -10000.
void CTimeHistoryDataFilter::RemoveScalar(qint64 nVariableId)
{
    if (!m_qScalarIds.contains(nVariableId))
        return;
    m_qScalarIds.removeAll(nVariableId);
    ResetSamples();
    emit SignalSampleDataChanged(m_nId);
}

// The point and its probe are appended together, because the same index addresses both lists. The
// samples are reset before the signal goes out, so listeners find the new state.
void CTimeHistoryDataFilter::AddPoint(const DVector3D& dPoint)
{
    m_qPoints.append(dPoint);
    m_qProbes.append(BuildProbe(dPoint));
    SetPointCountRow();
    ResetSamples();
    UpdatePointMarker();
    emit SignalSampleDataChanged(m_nId);
}

// Later points move up by one, and with them their curve ids, names and colours. The probe has to
// go with its point or the remaining curves would read at the wrong places.
void CTimeHistoryDataFilter::RemovePoint(qint64 nIndex)
{
    if (nIndex < 0 || nIndex >= m_qPoints.size())
        return;
    m_qPoints.remove(int(nIndex));
    if (nIndex < m_qProbes.size())
        m_qProbes.remove(int(nIndex));
    SetPointCountRow();
    ResetSamples();
    UpdatePointMarker();
    emit SignalSampleDataChanged(m_nId);
}

void CTimeHistoryDataFilter::ClearPoints()
{
    m_qPoints.clear();
    m_qProbes.clear();
    SetPropertyString("PointCount", QString());
    ResetSamples();
    UpdatePointMarker();
    emit SignalSampleDataChanged(m_nId);
}

// Shows all points as one red point cloud, made on first use. The filter keeps its id rather than
// a pointer, so a marker deleted elsewhere is simply not found and a new one is made. An empty
// point list empties the marker but keeps it. While the filter is hidden nothing is touched.
void CTimeHistoryDataFilter::UpdatePointMarker()
{
    if (!GetPropertyBool("IsVisible", true))
        return;
    auto* pMarker = dynamic_cast<CPointCloudSelectable*>(
        m_nMarkerSelectableId == -1 ? nullptr
                                    : CSelectableManager::Instance()->GetSelectable(-1, -1, m_nMarkerSelectableId));
    if (!pMarker) {
        pMarker = new CPointCloudSelectable(0, m_nSimulationId, m_nViewId, m_nItemId, m_qPoints, true);
        pMarker->SetShadeColor(QColor(Qt::red), false);
        pMarker->SetWireframeColor(QColor(Qt::red), false);
        pMarker->SetDisplayType(5, false);
        pMarker->SetVisible(true, false);
        // Only a changed list is handed on, which spares the marker an update when the points have
        // not moved.
        m_nMarkerSelectableId = pMarker->GetId();
    } else if (pMarker->GetPointCloudDrawable()->GetPoints() != m_qPoints) {
        pMarker->SetPoints(m_qPoints);
    }
    SelectableServices().RedrawViewers(m_nViewId);
}

// Moves the points along with the source by evaluating the unchanged probes on the present
// geometry. Two nodes at (0,0,0) and (2,0,0) with weights of 0.5 put the point at (1,0,0). The
// result is the probe's position, which may differ a little from where the user clicked.
void CTimeHistoryDataFilter::UpdatePointPositions()
{
    if (m_qPoints.isEmpty())
        return;
    const int nCount = qMin(m_qPoints.size(), m_qProbes.size());
    if (m_bCoordinateSurface) {
        const auto* pSurface = dynamic_cast<CCoordinateSurfaceSelectable*>(
            CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSourceSelectableId));
        const CPlaneIntersector* pCut = pSurface ? pSurface->GetPlaneIntersector() : nullptr;
        for (int i = 0; pCut && i < nCount; ++i) {
            const STimeHistoryProbe& sProbe = m_qProbes[i];
            if (sProbe.nPiece >= 0 && sProbe.nPiece < pCut->m_Points.size() && sProbe.nPointIndex >= 0 &&
                sProbe.nPointIndex < pCut->m_Points[int(sProbe.nPiece)].size())
                m_qPoints[i] = pCut->m_Points[int(sProbe.nPiece)][int(sProbe.nPointIndex)];
        }
    } else {
        // The node list was collected again at the new time; the stencils
        // point into it.
        for (int i = 0; i < nCount; ++i) {
            const STimeHistoryProbe& sProbe = m_qProbes[i];
            DVector3D dSum(0, 0, 0);
            bool bAny = false;
            for (int j = 0; j < sProbe.qNodes.size(); ++j) {
                const qint64 n = sProbe.qNodes[j];
                if (n < 0 || n >= m_qSourcePoints.size())
                    continue;
                dSum = dSum + m_qSourcePoints[int(n)] * sProbe.qWeights.value(j, 0.0);
                bAny = true;
            }
            // A probe with no node inside the present list leaves its point where it was, instead
            // of moving it to the origin.
            if (bAny)
                m_qPoints[i] = dSum;
        }
    }
    UpdatePointMarker();
}

void CTimeHistoryDataFilter::TriggerPropertyAction(const QString& sName)
{
    if (sName == QLatin1String("AddPoint")) {
        // Adding a point takes two steps: this arms the pick, and the click arrives later in
        // ReceiveMouseClick, which ignores clicks while the flag is off.
        m_bPicking = true;
        RequestPick(sName, -1);
    } else if (sName == QLatin1String("ClearPoints")) {
        ClearPoints();
    } else {
        CDataFilter::TriggerPropertyAction(sName);
    }
}

// One pick adds one point. A click outside the source's grown box is ignored and the pick stays
// open for another try. In mode 1 with a point already set, the click adds nothing but still ends
// the pick.
void CTimeHistoryDataFilter::ReceiveMouseClick(const DVector3D& dPoint)
{
    if (!m_bPicking)
        return;
    if (!(m_ePlotMode == 1 && !m_qPoints.isEmpty())) {
        if (const ISelectable* pSource = CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSourceSelectableId)) {
            if (!SolutionSampling::InGrownBox(pSource->GetBoundsMin(), pSource->GetBoundsMax(), dPoint))
                return;
        }
        AddPoint(dPoint);
    }
    m_bPicking = false;
    m_sPickProperty.clear();
    emit SignalMouseClickReceiver(nullptr);
}

// Carries an edited row into the fields. The new value is read from the row itself, so it must be
// stored there before this is called. The base handles the call in each case, also for rows and
// keys not known here.
void CTimeHistoryDataFilter::SetPropertyParameter(const QString& sName, const QString& sKey)
{
    if (sKey == QLatin1String("Value")) {
        if (sName == QLatin1String("PlotMode")) {
            m_ePlotMode = int(qBound<qint64>(0, GetPropertyInt("PlotMode", 0), 1));
            ResetSamples();
            emit SignalSampleDataChanged(m_nId);
        } else if (sName == QLatin1String("TimeVariable")) {
            m_eTimeVariable = int(qBound<qint64>(0, GetPropertyInt("TimeVariable", 2), 2));
            emit SignalSampleDataChanged(m_nId);
        } else if (sName == QLatin1String("SelectedScalar")) {
            const qint64 k = GetPropertyInt("SelectedScalar", 0);
            const QList<qint64> qIds = ScalarVariableIds();
            // Index 0 is the prompt and changes nothing; index 3 selects qIds[2].
            if (k >= 1 && k <= qIds.size()) {
                m_nSelectedScalarId = qIds[int(k) - 1];
                ResetSamples();
                emit SignalSampleDataChanged(m_nId);
            }
        }
    }
    CDataFilter::SetPropertyParameter(sName, sKey);
}

// Stores the id together with the variable's name, so that FindColumnByKey can find the variable
// under another id. Curve and fixed columns normally have no such name and are then found by id
// alone.
QByteArray CTimeHistoryDataFilter::GetColumnKey(qint64 nColumnId) const
{
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    s << nColumnId << HistoryVariableName(nColumnId);
    return qKey;
}

// The name decides first, and the first variable carrying it wins. The stored id is the answer
// only if the name is empty or not found; unreadable bytes give -1.
qint64 CTimeHistoryDataFilter::FindColumnByKey(const QByteArray& qKey) const
{
    QDataStream s(qKey);
    qint64 nId = -1;
    QString sName;
    s >> nId >> sName;
    if (s.status() != QDataStream::Ok)
        return -1;
    if (!sName.isEmpty())
        for (qint64 n : CVariableManager::Instance()->GetVariableIds(m_nSimulationId, false))
            if (HistoryVariableName(n) == sName)
                return n;
    return nId;
}

// The order of the fields is the format: RestoreState reads them one by one in the same sequence,
// so new fields can only go at the end. Probes are not saved, since they depend on the node list
// and are rebuilt from the points.
QByteArray CTimeHistoryDataFilter::SaveState() const
{
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    s << CDataFilter::SaveState() << qint64(m_qPoints.size());
    for (const DVector3D& d : m_qPoints)
        s << d.x << d.y << d.z;
    s << qint64(m_ePlotMode) << m_nSelectedScalarId << GetColumnKey(m_nSelectedScalarId)
      << qint64(m_qScalarIds.size());
    for (qint64 n : m_qScalarIds)
        s << n << GetColumnKey(n);
    // The source last, so that the states of earlier versions, which end
    // before it, read as they did.
    s << qint64(m_eTimeVariable) << CSelectableManager::Instance()->EncodeSelectables({m_nSourceSelectableId});
    return qState;
}

// The base part is restored first. A false return afterwards leaves the fields of this class as
// they were, because they are assigned only after the last check.
bool CTimeHistoryDataFilter::RestoreState(const QByteArray& qState, double dVersion)
{
    QDataStream s(qState);
    QByteArray qBase;
    s >> qBase;
    if (s.status() != QDataStream::Ok || !CDataFilter::RestoreState(qBase, dVersion))
        return false;
    // Everything is read before anything is taken over; a count is held to
    // what the bytes can carry (24 bytes a point, 12 a scalar).
    qint64 nPoints = 0;
    s >> nPoints;
    if (s.status() != QDataStream::Ok || nPoints < 0 || nPoints > s.device()->bytesAvailable() / 24)
        return false;
    QVector<DVector3D> qPoints;
    for (qint64 i = 0; i < nPoints; ++i) {
        DVector3D d;
        s >> d.x >> d.y >> d.z;
        qPoints.append(d);
    }
    qint64 nMode = 0;
    qint64 nScalar = -1;
    QByteArray qScalarKey;
    qint64 nScalars = 0;
    s >> nMode >> nScalar >> qScalarKey >> nScalars;
    if (s.status() != QDataStream::Ok || nScalars < 0 || nScalars > s.device()->bytesAvailable() / 12)
        return false;
    QVector<qint64> qScalarIds;
    for (qint64 i = 0; i < nScalars; ++i) {
        qint64 nId = -1;
        QByteArray qKey;
        s >> nId >> qKey;
        // The stored id is read only to move the stream on; the key decides which variable is
        // meant. A scalar that cannot be identified is left out and the next one takes its slot.
        const qint64 nFound = FindColumnByKey(qKey);
        if (nFound != -1)
            qScalarIds.append(nFound);
    }
    if (s.status() != QDataStream::Ok)
        return false;
    // The time variable and the source are optional. A state that ends before them, or breaks off
    // inside the time variable, is still accepted and gets physical time, value 2.
    qint64 nTimeVariable = 2;
    if (!s.atEnd())
        s >> nTimeVariable;
    const bool bTimeVariable = s.status() == QDataStream::Ok;
    QByteArray qSource;
    if (bTimeVariable && !s.atEnd())
        s >> qSource;
    // A filter made for the restore has no source yet: it takes the stored
    // one, found again among the selectables of its view. The times and the
    // source's nodes are read again, so that the stencils are built on them.
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    // A filter that already has a living source keeps it; the stored one is used only where none
    // is found.
    if (!pSelectables->GetSelectable(-1, -1, m_nSourceSelectableId) && !qSource.isEmpty())
        if (const ISelectable* pFound = pSelectables->GetSelectable(
                m_nViewId, m_nSimulationId,
                pSelectables->DecodeSelectables(qSource, m_nViewId, m_nSimulationId).value(0, -1))) {
            m_nSourceSelectableId = pFound->GetId();
            m_nItemId = pFound->GetItemId();
        }
    // The node list has to be filled before the loop below, because BuildProbe searches it.
    if (pSelectables->GetSelectable(-1, -1, m_nSourceSelectableId)) {
        ReadPhysicalTimes();
        SetPropertyString("TimeInfo", TimeInfoText());
        CollectSourceNodes(CSimulationManager::Instance()->GetTime(m_nViewId, m_nSimulationId, false));
    }
    m_qPoints.clear();
    m_qProbes.clear();
    for (const DVector3D& d : qPoints) {
        m_qPoints.append(d);
        m_qProbes.append(BuildProbe(d));
    }
    m_ePlotMode = int(qBound<qint64>(0, nMode, 1));
    m_nSelectedScalarId = FindColumnByKey(qScalarKey);
    // Holds a stored list to the two scalars AddScalar allows.
    m_qScalarIds = qScalarIds.mid(0, 2);
    m_eTimeVariable = bTimeVariable ? int(qBound<qint64>(0, nTimeVariable, 2)) : 2;
    SetPointCountRow();
    SetPropertyInt("PlotMode", m_ePlotMode);
    SetPropertyInt("TimeVariable", m_eTimeVariable);
    ResetSamples();
    if (!m_qPoints.isEmpty())
        UpdatePointMarker();
    return true;
}

// The filter goes with its source. Nothing may be added after the call, as the object no longer
// exists by then.
void CTimeHistoryDataFilter::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (pSelectable && m_nSourceSelectableId != -1 && pSelectable->GetId() == m_nSourceSelectableId)
        CDataFilterManager::Instance()->RemoveFilter(m_nId); // deletes this filter
}

// The time list is read again for a change in any view of this simulation, the nodes only for the
// filter's own view. The order matters: nodes first, then the points placed on them, then the
// samples for the new time count. Probes are kept, so a point goes on following the same nodes;
// this relies on the source listing its nodes in the same order at each time.
void CTimeHistoryDataFilter::SlotSimulationTimeChanged(qlonglong nViewId, qlonglong nSimulationId)
{
    if (nSimulationId != m_nSimulationId || !CSimulationManager::Instance()->GetSimulation(m_nSimulationId))
        return;
    ReadPhysicalTimes();
    SetPropertyString("TimeInfo", TimeInfoText());
    if (nViewId == m_nViewId && !m_bCoordinateSurface && m_nSourceSelectableId != -1)
        CollectSourceNodes(CSimulationManager::Instance()->GetTime(m_nViewId, m_nSimulationId, false));
    UpdatePointPositions();
    ResetSamples();
}

void CTimeHistoryDataFilter::SlotSimulationNameChanged(qlonglong nSimulationId)
{
    if (nSimulationId != m_nSimulationId)
        return;
    if (const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId))
        SetPropertyString("SimulationName", pSimulation->GetName());
}
