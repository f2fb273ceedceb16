/*
 * Samples solutions along a straight line between two typed or picked points, or along the curve
 * where a boundary surface meets a coordinate surface. SampleLine and SampleIntersection build the
 * positions of one pass along the line; FinishSamples repeats them for each time level, runs the
 * filters and signals the change. Values are not stored: GetValuesInRange fetches the solution for
 * a sample's time, and SolutionValue interpolates it from the line's ties to the source surface or
 * between the two nodes of a curve point. Samples are numbered time by time, so a sample's
 * remainder by m_nSamplesPerTime is its place on the line. While m_bBusy is set, the filter is
 * writing its own rows and must not react to them.
 */
#include "analysis/tables/solutiondatafilter.h"

#include "analysis/analysiskinds.h"
#include "analysis/datafiltermanager.h"
#include "analysis/planeintersector.h"
#include "analysis/tables/samplesourcerows.h"
#include "core/debuglog.h"
#include "core/item.h"
#include "core/nametables.h"
#include "core/userprompt.h"
#include "render/drawable/coordinatesurface.h"
#include "render/drawable/coordinatesurfacedrawable.h"
#include "render/drawable/unsbcdrawable.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/dataref.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/solution.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QDataStream>
#include <QPoint>
#include <QRegularExpression>

#include <climits>
#include <cmath>
#include <memory>

namespace {

// Also serves as a signal: SolutionValue compares what CoordinateSurfaceValue returns with exactly
// this number, so both must use the same constant.
constexpr double g_dSolutionMissing = 999999.0;
// The most samples one line asks for: the row allows 10000; a stored page
// with more is held to this.
constexpr qint64 g_nMostLineSamples = 100000;
constexpr int g_nNearestPoints = 4;

// Its constructor enters the two factories for filter type 7, one for a filter restored from
// stored state and one for a filter over a selectable. It runs during static initialisation, whose
// order between source files is not fixed, so the setters must not depend on objects of other
// files being ready.
struct SSolutionFilterKinds
{
    SSolutionFilterKinds()
    {
        AnalysisKinds::SetRestoredFilterFactory(7, [](qint64 nViewId, qint64 nSimulationId, qint64 nItemId) {
            return new CSolutionDataFilter(nSimulationId, nViewId, nItemId, true);
        });
        AnalysisKinds::SetSelectableFilterFactory(
            7, [](qint64 nSelectableId) { return new CSolutionDataFilter(nSelectableId, true); });
    }
};
// Exists for the effect of its constructor; nothing reads it.
const SSolutionFilterKinds g_qSolutionFilterKinds;

// SetPropertyParameter uses this to let a pick go on while such a row changes. FinishSamples, for
// one, writes "TotalSamples" itself.
bool IsSampleCounterRow(const QString& sName)
{
    static const QStringList s_qCounters{"TotalSamples",    "RemainingSamples", "ExcludedSamples",
                                         "FilteredSamples", "SelectedSamples",  "RangeFiltering"};
    return s_qCounters.contains(sName);
}

// Three finite numbers separated by commas or blanks.
bool ParseLineEnd(const QString& sText, DVector3D& dPoint)
{
    // A run of separators counts as one, so "1.5, 2  -3" gives three parts, and "1,2" is refused
    // for having two.
    const QStringList qParts = sText.trimmed().split(QRegularExpression("[,\\s]+"), Qt::SkipEmptyParts);
    if (qParts.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i) {
        bool bRead = false;
        const double d = qParts[i].toDouble(&bRead);
        if (!bRead || !std::isfinite(d))
            return false;
        dPoint[i] = d;
    }
    return true;
}

// The selectable and its children, their drawables in order.
QList<IDrawable*> SourceDrawables(const ISelectable* pSelectable)
{
    // A null selectable gives an empty list, so callers can pass the result of a lookup without
    // testing it.
    QList<IDrawable*> qDrawables;
    if (!pSelectable)
        return qDrawables;
    qDrawables += pSelectable->GetDrawables(false);
    for (const ISelectable* pChild : pSelectable->GetChildren())
        if (pChild)
            qDrawables += pChild->GetDrawables(false);
    return qDrawables;
}

// The selectable's own drawables come before those of its children, so its own boundary drawable
// wins.
CUnsBCDrawable* FirstBoundaryDrawable(const ISelectable* pSelectable)
{
    for (IDrawable* p : SourceDrawables(pSelectable))
        if (auto* pBC = dynamic_cast<CUnsBCDrawable*>(p))
            return pBC;
    return nullptr;
}

QVector<qint64> BoundaryTriangleIndices(const CUnsBCDrawable* pBC)
{
    QVector<qint64> qIndices;
    const QVector<quint32>& q = pBC->GetTriangleIndices();
    qIndices.reserve(q.size());
    for (quint32 n : q)
        qIndices.append(qint64(n));
    return qIndices;
}

// The value of a solution at a node; false without a solution or for a node
// the solution does not hold.
bool SolutionNodeValue(const CSolutionRef& qSolution, qint64 nNode, double& dValue)
{
    if (!qSolution || nNode < 0)
        return false;
    dValue = qSolution.Get()->GetScalarAtIndex(nNode);
    return true;
}

} // namespace

// The base is told not to register. The filter is handed to the manager only after Construct has
// set its view, item and rows, so the manager does not receive a half-built filter.
CSolutionDataFilter::CSolutionDataFilter(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister)
    : CSpatialDataFilter(7, nSimulationId, false)
{
    Construct(nViewId, nItemId);
    if (bRegister)
        CDataFilterManager::Instance()->Register(this);
}

CSolutionDataFilter::CSolutionDataFilter(qint64 nSelectableId, bool bRegister) : CSpatialDataFilter(7, -1, false)
{
    const ISelectable* pSelectable = CSelectableManager::Instance()->GetSelectable(-1, -1, nSelectableId);
    if (pSelectable) {
        // Must be set before Construct, because CreateProperties reads the simulation for the
        // source rows, the time rows and the variable names. The base was given -1.
        m_nSimulationId = pSelectable->GetSimulationId();
        m_nSourceSelectableId = nSelectableId;
        Construct(pSelectable->GetViewId(), pSelectable->GetItemId());
    } else {
        // An unknown selectable still gives a usable object, with its rows in place but no view,
        // item or simulation.
        Construct(-1, -1);
    }
    if (bRegister)
        CDataFilterManager::Instance()->Register(this);
}

CSolutionDataFilter::~CSolutionDataFilter()
{
    // Tells the listeners that there is no receiver any more; otherwise a pick still running would
    // leave them with a pointer to a destroyed filter.
    if (m_nPickingPoint != -1)
        emit SignalMouseClickReceiver(nullptr);
    DestroyDrawables();
}

void CSolutionDataFilter::Construct(qint64 nViewId, qint64 nItemId)
{
    m_nViewId = nViewId;
    m_nItemId = nItemId;
    // NaN stands for an end point not given yet, but SampleLine goes by m_bPoint1Set and
    // m_bPoint2Set rather than by the coordinates.
    const double dUnset = std::nan("");
    m_Point1 = m_Point2 = DVector3D(dUnset, dUnset, dUnset);
    // Named with its class because this runs inside the constructors, where a virtual call would
    // not reach a further derived class anyway.
    CSolutionDataFilter::CreateProperties();
    connect(this, &CDataFilter::SignalSampleSelected, this, &CSolutionDataFilter::SlotSampleSelected);
}

QStringList CSolutionDataFilter::VariableNames() const
{
    QStringList qNames;
    const CVariableManager* pVariables = CVariableManager::Instance();
    for (qint64 nId : VariableColumnIds())
        qNames.append(pVariables->IndexOf(nId) >= 0 ? pVariables->GetVariable(nId)->GetName() : QString());
    return qNames;
}

void CSolutionDataFilter::CreateProperties()
{
    // Comes first because it registers the "Sample Source" category that the following rows are
    // put in.
    const QString sItemName = AddSampleSourceRows(*this, m_nSimulationId, m_nItemId);
    const QString sSource("Sample Source");
    SetProperty(CDataProperty(sSource, "DataPosition", "Data Position", QStringList{"Nodes", "Cell Center"}, "0"));
    SetProperty(CDataProperty(sSource, "Type", "Sample Type",
                              QStringList{"Line (2 Points)", "BC/Coord Surface Intersection"}, "0"));
    SetProperty(CDataProperty(sSource, "Point1", "Point 1", QString(), ":/Icons/pick.png", QString(), false, 3));
    SetProperty(CDataProperty(sSource, "Point2", "Point 2", QString(), ":/Icons/pick.png", QString(), false, 3));
    SetProperty(CDataProperty(sSource, "NumSamples", "Sample Count", QPoint(2, 10000), QString(), "5", false));
    SetProperty(CDataProperty(sSource, "BCSelection", "BC Surface", QStringList{"(No BC surfaces)"}, "0"));
    SetProperty(CDataProperty(sSource, "CoordSurfSelection", "Coord Surface",
                              QStringList{"(No coordinate surfaces)"}, "0"));
    AddTimeRows();
    SetPropertyString("DisplayName", QString("%1 [Solution]").arg(sItemName));
    // The position in this list is what a column id of -100 and below stands for: -100 is X, -102
    // is Z and -103 the first variable name. Variables called X, Y or Z are skipped so that each
    // of these names has one position.
    m_ColumnNames = QStringList{"X", "Y", "Z"};
    for (const QString& sName : VariableNames())
        if (sName != QLatin1String("X") && sName != QLatin1String("Y") && sName != QLatin1String("Z"))
            m_ColumnNames.append(sName);
    m_nSampleCountSetting = GetPropertyInt("NumSamples", 100);
    UpdatePropertyVisibility();
}

// Type 0 shows the line's end points and type 1 the two surface choices, while the sample count
// serves both. With a type other than these, all five rows are hidden.
void CSolutionDataFilter::UpdatePropertyVisibility()
{
    const qint64 nType = GetPropertyInt("Type", 0);
    SetPropertyVisible("Point1", nType == 0);
    SetPropertyVisible("Point2", nType == 0);
    SetPropertyVisible("NumSamples", nType == 0 || nType == 1);
    SetPropertyVisible("BCSelection", nType == 1);
    SetPropertyVisible("CoordSurfSelection", nType == 1);
}

QByteArray CSolutionDataFilter::SaveState() const
{
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    // Sampled positions, ties and selectable ids are left out of the bytes; RestoreState empties
    // the first two and looks for the surfaces among those present.
    WriteBaseState(s);
    return qState;
}

bool CSolutionDataFilter::RestoreState(const QByteArray& qState, double dVersion)
{
    QDataStream s(qState);
    if (!ReadBaseState(s, dVersion))
        return false;
    // The stored samples have no surface to stand on: their values read as
    // missing until the line ends are picked or typed again.
    m_SamplePoints.clear();
    m_SampleIndices.clear();
    m_Surface = SSampleSurface();
    m_Ties = SLineTies();
    m_IntersectionPoints.clear();
    m_ArcLengths.clear();
    if (GetPropertyInt("Type", 0) == 1) {
        PopulateBCList();
        PopulateCoordSurfList();
        m_nBCSelectableId = m_BCSelectableIds.value(int(GetPropertyInt("BCSelection", 0)), -1);
        m_nCoordSurfSelectableId = m_CoordSurfSelectableIds.value(int(GetPropertyInt("CoordSurfSelection", 0)), -1);
    }
    UpdatePropertyVisibility();
    // Comes after the lists are emptied, so that the cloud and the line are refreshed from the
    // cleared samples and not from the ones held before.
    ApplyFilters(-1, true);
    return true;
}

void CSolutionDataFilter::ApplyFilters(qint64 nReportCount, bool bNotify)
{
    // The filter's own row writes must not start a pass in the middle of an update.
    if (m_bBusy)
        return;
    // The pass settles which samples are visible, and the cloud refreshed next shows just those.
    FilterPass(nReportCount, bNotify);
    RefreshDisplayPoints();
    UpdateLineDrawables();
    ShowSelectedSample();
}

QList<qint64> CSolutionDataFilter::GetColumnIds() const
{
    QList<qint64> qIds{-5, -6, -7, -18};
    if (HasTimeColumns())
        qIds << -8 << -9 << -10;
    const CVariableManager* pVariables = CVariableManager::Instance();
    // Positions and arc length already have the columns -5 to -7 and -18, so variables bearing
    // these names are not offered a second time. The test of IndexOf stands first because the name
    // of a variable that is gone cannot be asked for; its id stays in the list.
    static const QStringList s_qLeftOut{"X", "Y", "Z", "R", "R (arc length)"};
    for (qint64 nId : VariableColumnIds())
        if (pVariables->IndexOf(nId) < 0 || !s_qLeftOut.contains(pVariables->GetVariable(nId)->GetName()))
            qIds.append(nId);
    qIds.append(FilterTypeColumn);
    return qIds;
}

QString CSolutionDataFilter::GetColumnName(qint64 nColumnId) const
{
    // This id lies outside the range from -5 downwards that SampleColumnName answers, so it is
    // named here.
    if (nColumnId == -2)
        return SpecialColumnName(-2);
    return SampleColumnName(nColumnId, -5);
}

QIcon CSolutionDataFilter::GetColumnIcon(qint64 nColumnId) const
{
    // The row counts its choices from 0 while data locations start at 1: "Nodes" gives 1 and "Cell
    // Center" gives 2.
    return SampleColumnIcon(nColumnId, GetPropertyInt("DataPosition", 0) != 0 ? 2 : 1);
}

double CSolutionDataFilter::GetSampleTime(qint64 nSample) const
{
    if (m_nSamplesPerTime <= 0 || nSample < 0)
        return -1.0;
    // With 5 samples per time, sample 12 belongs to time level 2. Without samples, or beyond the
    // last level, the answer is -1.
    const qint64 nTime = nSample / m_nSamplesPerTime;
    return nTime < m_TimeLevels.size() ? m_TimeLevels[int(nTime)] : -1.0;
}

const QVector<double>& CSolutionDataFilter::GetArcLengths() const
{
    const int n = m_SamplePoints.size();
    // The number of entries is the only sign that the cache is current. Code that moves points
    // without changing their count must clear m_ArcLengths, as the sampling methods do.
    if (!m_ArcLengths.isEmpty() && m_ArcLengths.size() == n)
        return m_ArcLengths;
    m_ArcLengths.clear();
    m_ArcLengths.reserve(n);
    for (int i = 0; i < n; ++i) {
        // The length starts again at 0 for each time level, since the step from the end of one
        // pass to the start of the next is no part of the line. Points at distances 0, 1 and 3
        // over two times give 0, 1, 3, 0, 1, 3.
        const bool bStart = i == 0 || (m_nSamplesPerTime > 0 && i % m_nSamplesPerTime == 0);
        m_ArcLengths.append(bStart ? 0.0 : m_ArcLengths[i - 1] + (m_SamplePoints[i] - m_SamplePoints[i - 1]).Length());
    }
    return m_ArcLengths;
}

double CSolutionDataFilter::CoordinateSurfaceValue(qint64 nPoint, qint64 nColumnId) const
{
    const auto* pSurface = dynamic_cast<CCoordinateSurfaceSelectable*>(
        CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSourceSelectableId));
    const CPlaneIntersector* pCut = pSurface ? pSurface->GetPlaneIntersector() : nullptr;
    if (!pCut || nPoint < 0)
        return g_dSolutionMissing;
    // nPoint counts through the parts of the cut one after another, in the order in which
    // CollectSourceSurface joined them. With parts of 10 and 20 points, point 12 becomes point 2
    // of part 1.
    qint64 nLocal = nPoint;
    for (int k = 0; k < pCut->m_Points.size(); ++k) {
        if (nLocal < pCut->m_Points[k].size())
            return pCut->GetValueAt(nColumnId, k, nLocal);
        nLocal -= pCut->m_Points[k].size();
    }
    return g_dSolutionMissing;
}

double CSolutionDataFilter::SolutionValue(qint64 nSample, qint64 nColumnId, const CSolutionRef& qSolution,
                                          const CSolutionRef& qBCSolution) const
{
    // Ties and curve points are kept for one pass along the line and serve all time levels, so the
    // sample is first brought back to its place in that pass.
    const qint64 m = m_nSamplesPerTime > 0 ? nSample % m_nSamplesPerTime : nSample;
    // Curve points take precedence over the ties, which belong to a straight line; SampleLine
    // empties this list for that reason.
    if (!m_IntersectionPoints.isEmpty() && m < m_IntersectionPoints.size()) {
        const SIntersectionPoint& r = m_IntersectionPoints[int(m)];
        double a = 0, b = 0;
        if (!SolutionNodeValue(qBCSolution, r.nNodeA, a))
            return g_dSolutionMissing;
        // A curve point lying on a single node takes that node's value as it is, with no second
        // lookup.
        if (r.nNodeA == r.nNodeB)
            return a;
        if (!SolutionNodeValue(qBCSolution, r.nNodeB, b))
            return g_dSolutionMissing;
        // Linear along the edge from node A to node B: values 10 and 20 with dT 0.25 give 12.5.
        return (1.0 - r.dT) * a + r.dT * b;
    }
    // Stands before the test of qSolution because a coordinate surface supplies the values from
    // its own cut and needs no solution here.
    if (m_bCoordinateSurfaceSource)
        return SolutionSampling::TiedValue(m_Surface, m_Ties, m, [&](qint64 nPoint, double& dValue) {
            dValue = CoordinateSurfaceValue(nPoint, nColumnId);
            return dValue != g_dSolutionMissing;
        });
    if (!qSolution)
        return g_dSolutionMissing;
    return SolutionSampling::TiedValue(m_Surface, m_Ties, m, [&](qint64 nPoint, double& dValue) {
        // Ties refer to points of the collected surface, while solutions are read by node, so the
        // point is translated first. A point without an entry becomes -1, which SolutionNodeValue
        // refuses.
        const qint64 nNode = nPoint >= 0 && nPoint < m_Surface.qNodeIds.size() ? m_Surface.qNodeIds[int(nPoint)] : -1;
        return SolutionNodeValue(qSolution, nNode, dValue);
    });
}

double CSolutionDataFilter::GetValue(int nSample, qint64 nColumnId) const
{
    // Answered without looking at the sample, so this column has a value even for a number out of
    // range.
    if (nColumnId == FilterTypeColumn)
        return m_nType;
    const QVector<double> q = GetValuesInRange(nColumnId, qMakePair(nSample, nSample), false);
    // The range comes back empty for a sample number outside the list, and that reads as missing.
    return q.isEmpty() ? g_dSolutionMissing : q.first();
}

QVector<double> CSolutionDataFilter::GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples,
                                                      bool bVisibleOnly) const
{
    QVector<double> qValues;
    // The range is cut to the samples present, and hidden ones are skipped when bVisibleOnly is
    // set. The result can therefore be shorter than the range asked for, and its positions need
    // not match the sample numbers.
    const qint64 nLast = qMin<qint64>(qSamples.second, m_nSampleCount - 1);
    const ISimulation* pSimulation = Simulation();
    // Nodes of an intersection belong to the boundary surface, so their solution is asked for
    // under that surface's item; the filter's own item stands in when the surface is gone.
    qint64 nBCItem = m_nItemId;
    if (const ISelectable* pBC = CSelectableManager::Instance()->GetSelectable(-1, -1, m_nBCSelectableId))
        nBCItem = pBC->GetItemId();
    // The solutions of the time level in hand; samples go time by time.
    double dSolutionTime = std::nan("");
    auto qSolution = std::make_unique<CSolutionRef>();
    auto qBCSolution = std::make_unique<CSolutionRef>();
    for (qint64 s = qMax(0, qSamples.first); s <= nLast; ++s) {
        if (bVisibleOnly && !IsSampleVisible(s))
            continue;
        double dValue = g_dSolutionMissing;
        if (nColumnId == FilterTypeColumn) {
            dValue = m_nType;
        } else if (nColumnId == -8 || nColumnId == -9 || nColumnId == -10) {
            if (pSimulation)
                dValue = TimeColumnValue(nColumnId, GetSampleTime(s));
        } else if (nColumnId <= -5 && nColumnId >= -7) {
            // Turns the column into a component: -5 gives 0 (x), -6 gives 1 and -7 gives 2 (z).
            dValue = s < m_SamplePoints.size() ? m_SamplePoints[int(s)][int(-5 - nColumnId)] : 0.0;
        } else if (nColumnId == -18) {
            const QVector<double>& qArc = GetArcLengths();
            dValue = s < qArc.size() ? qArc[int(s)] : 0.0;
        } else if (nColumnId == -2) {
            dValue = s < m_SampleIndices.size() ? double(m_SampleIndices[int(s)]) : -1.0;
        } else if (nColumnId >= 1) {
            const double t = GetSampleTime(s);
            // Samples of one time level follow each other, so each solution is fetched once per
            // level and not once per sample.
            if (!(t == dSolutionTime)) {
                dSolutionTime = t;
                const SSelectableServices& sServices = SelectableServices();
                qSolution = std::make_unique<CSolutionRef>(
                    sServices.GetSolution(nColumnId, m_nSimulationId, m_nItemId, t));
                qBCSolution = std::make_unique<CSolutionRef>(
                    m_IntersectionPoints.isEmpty() ? nullptr
                                                   : sServices.GetSolution(nColumnId, m_nSimulationId, nBCItem, t));
            }
            dValue = SolutionValue(s, nColumnId, *qSolution, *qBCSolution);
        }
        qValues.append(dValue);
    }
    return qValues;
}

QByteArray CSolutionDataFilter::GetColumnKey(qint64 nColumnId) const
{
    // Ids above -100 are the common columns and variables, whose keys the base class makes.
    if (nColumnId > -100)
        return CSpatialDataFilter::GetColumnKey(nColumnId);
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    // Reverses the numbering of m_ColumnNames: -103 gives position 3. The name is stored along
    // with the id because the position can differ in another run.
    const qint64 nAt = -nColumnId - 100;
    s << nColumnId << (nAt < m_ColumnNames.size() ? m_ColumnNames[int(nAt)] : QString());
    return qKey;
}

qint64 CSolutionDataFilter::FindColumnByKey(const QByteArray& qKey) const
{
    QDataStream s(qKey);
    qint64 nColumnId = -1;
    // Both kinds of key begin with the id, which tells them apart. The base class then receives
    // the whole key, not the rest of this stream.
    s >> nColumnId;
    if (s.status() != QDataStream::Ok)
        return -1;
    if (nColumnId > -100)
        return CSpatialDataFilter::FindColumnByKey(qKey);
    QString sName;
    s >> sName;
    const int nAt = s.status() == QDataStream::Ok ? m_ColumnNames.indexOf(sName) : -1;
    // The new id comes from where the name stands now: a column stored as -103 whose name is at
    // position 5 in this run becomes -105.
    return nAt >= 0 ? -qint64(nAt) - 100 : -1;
}

// Ends a pick whether it was given up or has succeeded; ReceiveMouseClick calls it too. The state
// is cleared before the signal, so a listener that calls back finds no pick running.
void CSolutionDataFilter::CancelPick()
{
    m_nPickingPoint = -1;
    m_sPickProperty.clear();
    emit SignalMouseClickReceiver(nullptr);
}

void CSolutionDataFilter::TriggerPropertyAction(const QString& sName)
{
    const qint64 nPoint = sName == QLatin1String("Point1") ? 0 : (sName == QLatin1String("Point2") ? 1 : -1);
    if (nPoint == -1) {
        CSpatialDataFilter::TriggerPropertyAction(sName);
        return;
    }
    // A second press on the same row ends its pick, whereas a press on the other point's row moves
    // the pick there.
    if (m_nPickingPoint == nPoint) {
        CancelPick();
        return;
    }
    m_nPickingPoint = nPoint;
    RequestPick(sName, -1);
}

void CSolutionDataFilter::ReceiveMouseClick(const DVector3D& dPoint)
{
    if (m_nPickingPoint == -1)
        return;
    if (const ISelectable* pSource = CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSourceSelectableId)) {
        // A click outside the source's enlarged bounds is ignored and the pick stays on, so the
        // user can try again. Without a source, a click at any position is taken.
        if (!SolutionSampling::InGrownBox(pSource->GetBoundsMin(), pSource->GetBoundsMax(), dPoint))
            return;
    }
    const QString sText = QString("%1, %2, %3")
                              .arg(dPoint.x, 0, 'f', 5)
                              .arg(dPoint.y, 0, 'f', 5)
                              .arg(dPoint.z, 0, 'f', 5);
    const QString sRow = m_nPickingPoint == 0 ? QStringLiteral("Point1") : QStringLiteral("Point2");
    // Storing the text must not count as typing it: SetPropertyParameter would parse the rounded
    // text and sample the line from that.
    m_bBusy = true;
    SetPropertyString(sRow, sText);
    m_bBusy = false;
    if (m_nPickingPoint == 0) {
        // The point is kept unrounded while the row shows five decimals: 0.1234567 is displayed as
        // 0.12346 but sampled as it is.
        m_Point1 = dPoint;
        m_bPoint1Set = true;
    } else {
        m_Point2 = dPoint;
        m_bPoint2Set = true;
    }
    // The pick ends before the sampling, whose own row writes then meet no pick in progress.
    CancelPick();
    SampleLine();
}

// Reacts to a changed row and passes the change on to the base class at the end. The branches read
// the new value back from the row, so it must already be stored when this is called.
void CSolutionDataFilter::SetPropertyParameter(const QString& sName, const QString& sKey)
{
    if (m_bBusy) {
        CDataFilter::SetPropertyParameter(sName, sKey);
        return;
    }
    // Changing another row gives up a pick in progress, except for the counters, which filtering
    // itself updates.
    if (m_nPickingPoint != -1 && sName != m_sPickProperty && !IsSampleCounterRow(sName))
        CancelPick();
    if (sKey == QLatin1String("Value")) {
        if (sName == QLatin1String("Type")) {
            // The lists come before the rebuild because filling them sets the two surface ids that
            // SampleIntersection looks up.
            if (GetPropertyInt("Type", 0) == 1) {
                PopulateBCList();
                PopulateCoordSurfList();
            }
            UpdatePropertyVisibility();
            RebuildSamples();
            UpdateLineDrawables();
            ShowSelectedSample();
        } else if (sName == QLatin1String("Point1") || sName == QLatin1String("Point2")) {
            DVector3D dPoint;
            // Text that is not a point is left in the row, while the previous end point and its
            // samples remain in use.
            if (ParseLineEnd(GetPropertyString(sName, QString()), dPoint)) {
                if (sName == QLatin1String("Point1")) {
                    m_Point1 = dPoint;
                    m_bPoint1Set = true;
                } else {
                    m_Point2 = dPoint;
                    m_bPoint2Set = true;
                }
                SampleLine();
            }
        } else if (sName == QLatin1String("NumSamples")) {
            m_nSampleCountSetting = GetPropertyInt("NumSamples", 100);
            // The curve keeps its course and is divided anew into the count just entered.
            if (GetPropertyInt("Type", 0) == 1)
                SampleIntersection(true);
            else
                SampleLine();
        } else if (sName == QLatin1String("BCSelection") || sName == QLatin1String("CoordSurfSelection")) {
            const bool bBC = sName == QLatin1String("BCSelection");
            const qint64 nAt = GetPropertyInt(sName, 0);
            const QVector<qint64>& qIds = bBC ? m_BCSelectableIds : m_CoordSurfSelectableIds;
            (bBC ? m_nBCSelectableId : m_nCoordSurfSelectableId) =
                nAt >= 0 && nAt < qIds.size() ? qIds[int(nAt)] : -1;
            // Another surface means another curve, so the count goes back to the curve's own
            // number of points.
            SampleIntersection(false);
        } else if (ApplySharedProperty(sName) && sName == QLatin1String("IsVisible")) {
            // The shared reaction covers the point cloud; the drawables this class adds for the
            // line have to follow separately.
            UpdateDrawableVisibility();
        }
    }
    CDataFilter::SetPropertyParameter(sName, sKey);
}

void CSolutionDataFilter::RebuildSamples()
{
    m_ArcLengths.clear();
    const qint64 nType = GetPropertyInt("Type", 0);
    if (nType == 0)
        SampleLine();
    else if (nType == 1)
        SampleIntersection(false);
}

QVector<DVector3D> CSolutionDataFilter::GetDisplayPoints() const
{
    QVector<DVector3D> qPoints;
    for (int i = 0; i < m_SamplePoints.size(); ++i)
        if (IsSampleVisible(i))
            qPoints.append(m_SamplePoints[i]);
    return qPoints;
}

// Empties the samples together with all that is derived from them, since lists of different length
// would be read with the same index. It neither filters nor signals; the end points and the time
// levels stay.
void CSolutionDataFilter::ClearSamples()
{
    m_ArcLengths.clear();
    m_SamplePoints.clear();
    m_SampleIndices.clear();
    m_Surface = SSampleSurface();
    m_Ties = SLineTies();
    m_IntersectionPoints.clear();
    m_nSamplesPerTime = 0;
    m_nSampleCount = 0;
    m_qSelected.clear();
    m_qVisible.clear();
}

void CSolutionDataFilter::FinishSamples(const QVector<DVector3D>& qPoints)
{
    m_TimeLevels = SampleTimeLevels();
    const int nPerTime = qPoints.size();
    // Multiplied in 64 bits because the lists are indexed by int: 100000 points at 30000 times
    // would be 3000000000, above INT_MAX, and then no samples are made at all.
    const qint64 nTotal = qint64(nPerTime) * m_TimeLevels.size();
    m_SamplePoints.clear();
    m_SampleIndices.clear();
    m_ArcLengths.clear();
    if (nTotal <= INT_MAX) {
        m_SamplePoints.reserve(int(nTotal));
        m_SampleIndices.reserve(int(nTotal));
        // The same positions are repeated for each level. With 5 points and 3 levels there are 15
        // samples, and sample 12 is point 2 of level 2.
        for (int t = 0; t < m_TimeLevels.size(); ++t) {
            m_SamplePoints += qPoints;
            for (int i = 0; i < nPerTime; ++i)
                m_SampleIndices.append(i);
        }
    }
    m_nSamplesPerTime = nPerTime;
    m_nSampleCount = m_SamplePoints.size();
    // Selection and visibility are sized afresh with every sample visible, before the pass below
    // starts to exclude some.
    m_qSelected = QVector<bool>(int(m_nSampleCount), false);
    m_qVisible = QVector<bool>(int(m_nSampleCount), true);
    m_qIncludedSamples.clear();
    SetPropertyInt("TotalSamples", m_nSampleCount);
    ApplyFilters(-1, true);
    // Sent last, so that listeners reading the samples find them complete and filtered.
    emit SignalSampleDataChanged(m_nId);
}

void CSolutionDataFilter::CollectSourceSurface()
{
    m_Surface = SSampleSurface();
    m_bCoordinateSurfaceSource = false;
    const ISelectable* pSource = CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSourceSelectableId);
    // The first drawable that yields points supplies the surface, and the rest are not looked at.
    for (IDrawable* pDrawable : SourceDrawables(pSource)) {
        SSampleSurface s;
        if (auto* pCloud = dynamic_cast<CPointCloudDrawable*>(pDrawable)) {
            pCloud->UpdateGeometry();
            // A point cloud has no triangles, so the line can be tied to its points only.
            s.qPoints = pCloud->GetPoints();
        } else if (auto* pBC = dynamic_cast<CUnsBCDrawable*>(pDrawable)) {
            pBC->UpdateGeometry();
            s.qPoints = pBC->GetCornerPositions();
            s.qNodeIds = pBC->GetCornerNodeIds();
            const QVector<qint64> qIndices = BoundaryTriangleIndices(pBC);
            // Three indices make one triangle; one or two left over at the end are ignored. The -1
            // says that the triangle belongs to no part of a cut.
            for (int t = 0; t + 2 < qIndices.size(); t += 3)
                s.qTriangles.append(SSurfaceTriangle{qIndices[t], qIndices[t + 1], qIndices[t + 2], -1});
        } else if (auto* pCut = dynamic_cast<CCoordinateSurfaceDrawable*>(pDrawable)) {
            pCut->UpdateGeometry();
            m_bCoordinateSurfaceSource = true;
            const auto* pSurface = dynamic_cast<const CCoordinateSurfaceSelectable*>(pSource);
            if (CPlaneIntersector* pIntersector = pSurface ? pSurface->GetPlaneIntersector() : nullptr) {
                for (int k = 0; k < pIntersector->m_Points.size(); ++k) {
                    // The parts are joined into one list, so each part's triangle indices are
                    // shifted by the points already there. After a first part of 10 points,
                    // triangle 0, 1, 2 of the second becomes 10, 11, 12. CoordinateSurfaceValue
                    // undoes this shift and relies on the same order.
                    const qint64 o = s.qPoints.size();
                    s.qPoints += pIntersector->m_Points[k];
                    for (const IVector3D& t : pIntersector->m_Triangles.value(k))
                        s.qTriangles.append(SSurfaceTriangle{t.i + o, t.j + o, t.k + o, k});
                }
            }
        } else {
            continue;
        }
        if (s.qPoints.isEmpty())
            continue;
        // Without exactly one node id per point, the point's own position serves as its node id,
        // which keeps the two lists equally long.
        if (s.qNodeIds.size() != s.qPoints.size()) {
            s.qNodeIds.resize(s.qPoints.size());
            for (int i = 0; i < s.qNodeIds.size(); ++i)
                s.qNodeIds[i] = i;
        }
        m_Surface = s;
        return;
    }
}

void CSolutionDataFilter::SampleLine()
{
    m_ArcLengths.clear();
    // One end point alone makes no line, so samples left from before are dropped until the other
    // is given.
    if (!m_bPoint1Set || !m_bPoint2Set) {
        ClearSamples();
        return;
    }
    m_nSampleCountSetting = qBound<qint64>(0, GetPropertyInt("NumSamples", 100), g_nMostLineSamples);
    // Left filled, the list would make SolutionValue read the values of an earlier intersection.
    m_IntersectionPoints.clear();
    CollectSourceSurface();
    const QVector<DVector3D> qPoints = SolutionSampling::LinePoints(m_Point1, m_Point2, m_nSampleCountSetting);
    // Needs the surface collected just above. The ties are worked out once per position, not per
    // time level, before FinishSamples repeats the positions.
    m_Ties = SolutionSampling::TieLinePoints(m_Surface, qPoints, g_nNearestPoints);
    FinishSamples(qPoints);
}

void CSolutionDataFilter::SampleIntersection(bool bResample)
{
    // A call that arrives while another is running is dropped, as its ClearSamples would empty the
    // lists under the outer one. Every way out below has to reset the flag, or no later
    // intersection would be sampled.
    if (m_bIntersecting)
        return;
    m_bIntersecting = true;
    ClearSamples();
    m_bCoordinateSurfaceSource = false;
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    const auto* pCoord =
        dynamic_cast<CCoordinateSurfaceSelectable*>(pSelectables->GetSelectable(-1, -1, m_nCoordSurfSelectableId));
    const CPlaneIntersector* pCut = pCoord ? pCoord->GetPlaneIntersector() : nullptr;
    CUnsBCDrawable* pBC = m_nBCSelectableId == -1
                              ? nullptr
                              : FirstBoundaryDrawable(pSelectables->GetSelectable(-1, -1, m_nBCSelectableId));
    if (pBC)
        pBC->UpdateGeometry();
    // A missing surface is an ordinary state while the user is still choosing, so it ends quietly
    // with an empty list.
    if (!pCut || !pBC || pBC->GetCornerPositions().isEmpty() || pBC->GetTriangleIndices().isEmpty()) {
        FilterPass(-1, false);
        m_bIntersecting = false;
        return;
    }
    const QVector<DVector3D>& qPoints = pBC->GetCornerPositions();
    const QVector<qint64>& qNodeIds = pBC->GetCornerNodeIds();
    const QVector<SIntersectionSegment> qSegments = SolutionSampling::CutTriangles(
        qPoints, qNodeIds, BoundaryTriangleIndices(pBC), pCut->GetNormal(), pCut->GetValue());
    // Here both surfaces exist but do not meet, which the user is told; the change is signalled
    // because the old samples are gone.
    if (qSegments.isEmpty()) {
        FilterPass(-1, false);
        UserPrompt()->Warning(tr("No Intersection"),
                              tr("No intersection found between the selected BC surface and coordinate surface."));
        emit SignalSampleDataChanged(m_nId);
        m_bIntersecting = false;
        return;
    }
    QVector<SIntersectionPoint> qLine = SolutionSampling::ChainSegments(qSegments);
    const int Y = qLine.size();
    // The row's upper limit follows the number of points on the curve. It is at least 2, so a
    // curve of one point gives the range 2 to 2 and not an inverted one.
    GetProperty("NumSamples").SetPoint("Range", QPoint(2, qMax(2, Y)), QPoint(999999, 999999));
    if (!bResample) {
        // Without the flag, writing the count would call this method's other mode through
        // SetPropertyParameter.
        m_bBusy = true;
        SetPropertyString("NumSamples", QString::number(Y));
        m_bBusy = false;
        m_nSampleCountSetting = Y;
        m_nIntersectionPointCount = Y;
    } else {
        m_nSampleCountSetting = qBound<qint64>(2, GetPropertyInt("NumSamples", Y), g_nMostLineSamples);
        // A curve that already has the wanted count is used as it is, and one of fewer than two
        // points cannot be divided. The count is then taken from the result and not from the
        // request.
        if (m_nSampleCountSetting != Y && Y > 1) {
            qLine = SolutionSampling::ResamplePolyline(qLine, m_nSampleCountSetting);
            m_nSampleCountSetting = qLine.size();
        }
    }
    m_IntersectionPoints = qLine;
    m_Surface.qPoints = qPoints;
    m_Surface.qNodeIds = qNodeIds;
    QVector<DVector3D> qLinePoints;
    qLinePoints.reserve(qLine.size());
    for (const SIntersectionPoint& p : qLine)
        qLinePoints.append(p.dPoint);
    // The flag is still set here, so a listener reacting to the new samples cannot start a second
    // intersection before this one is finished.
    FinishSamples(qLinePoints);
    m_bIntersecting = false;
}

namespace {

// The selectables of a kind in the view of the source (every view when that
// has none), with the debug note of the fallback.
QList<ISelectable*> SolutionListCandidates(qint64 nViewId, qint64 nSimulationId, qint64 nMask, const char* szWhat)
{
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    QList<ISelectable*> qFound = pSelectables->GetSelectablesByMask(nViewId, nSimulationId, nMask);
    if (qFound.isEmpty()) {
        qFound = pSelectables->GetSelectablesByMask(-1, nSimulationId, nMask);
        // The note is written only when the wider search found something; an empty result in all
        // views is left to the caller.
        if (!qFound.isEmpty())
            LogTrace(QString("%1 in view %2 for sim %3 - falling back to all views (%4 found)")
                         .arg(QLatin1String(szWhat))
                         .arg(nViewId)
                         .arg(nSimulationId)
                         .arg(qFound.size()));
    }
    return qFound;
}

} // namespace

void CSolutionDataFilter::PopulateBCList()
{
    const ISelectable* pSource = CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSourceSelectableId);
    // The source's present view counts before the one the filter was made with, which serves when
    // the source is gone.
    const qint64 nView = pSource ? pSource->GetViewId() : m_nViewId;
    m_BCSelectableIds.clear();
    QStringList qTexts;
    for (const ISelectable* p :
         SolutionListCandidates(nView, m_nSimulationId, 2, "CSolutionDataFilter::PopulateBCList: no BCs")) {
        const QString sText = p->GetColumnText(0);
        qTexts << (sText.isEmpty() ? QString("BC %1").arg(p->GetId()) : sText);
        // Texts and ids are appended together, because the row stores a position that must mean
        // the same entry in both.
        m_BCSelectableIds.append(p->GetId());
    }
    if (qTexts.isEmpty())
        qTexts << QStringLiteral("(No BC surfaces)");
    // Keeps the reset to "0" from sampling at once; the callers do that when both lists are
    // filled.
    m_bBusy = true;
    CDataProperty& qRow = GetProperty("BCSelection");
    qRow.SetStringList("PossibleValues", qTexts, QStringList());
    SetPropertyString("BCSelection", "0");
    m_bBusy = false;
    // The first surface becomes the choice, matching the "0" in the row, or -1 when only the
    // placeholder is shown.
    m_nBCSelectableId = m_BCSelectableIds.value(0, -1);
}

void CSolutionDataFilter::PopulateCoordSurfList()
{
    const ISelectable* pSource = CSelectableManager::Instance()->GetSelectable(-1, -1, m_nSourceSelectableId);
    const qint64 nView = pSource ? pSource->GetViewId() : m_nViewId;
    m_CoordSurfSelectableIds.clear();
    QStringList qTexts;
    for (const ISelectable* p : SolutionListCandidates(
             nView, m_nSimulationId, 4, "CSolutionDataFilter::PopulateCoordSurfList: no coord surfaces")) {
        // Skipped before either list grows, so that texts and ids stay in step.
        if (!dynamic_cast<const CCoordinateSurfaceSelectable*>(p))
            continue;
        QString s0 = p->GetColumnText(0);
        QString s1 = p->GetColumnText(1);
        // No entry of the list may contain a comma from the columns' texts: "1,5" is shown as
        // "1;5".
        qTexts << s0.replace(',', ';') + "  " + s1.replace(',', ';');
        m_CoordSurfSelectableIds.append(p->GetId());
    }
    if (qTexts.isEmpty())
        qTexts << QStringLiteral("(No coordinate surfaces)");
    m_bBusy = true;
    GetProperty("CoordSurfSelection").SetStringList("PossibleValues", qTexts, QStringList());
    SetPropertyString("CoordSurfSelection", "0");
    m_bBusy = false;
    // Set directly because the row was written under m_bBusy, where SetPropertyParameter does not
    // translate the position into an id.
    m_nCoordSurfSelectableId = m_CoordSurfSelectableIds.value(0, -1);
}
