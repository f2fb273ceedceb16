/*
 * Samples one structured block at index triples and works out each sample's columns from the grid
 * and solutions of its time level. A changed row arrives in SetPropertyParameter, which shows the
 * rows that fit the mode and calls RebuildSamples; that writes the lists of indices, times and
 * selection flags and ends in FinishResample, which runs ApplyFilters. One sample number indexes
 * all these lists, so they must change together. Positions and variable values are fetched when
 * asked for, while arc lengths are cached until the next rebuild.
 */
#include "analysis/coordinatelinedatafilter.h"

#include "analysis/analysiskinds.h"
#include "core/item.h"
#include "grid/grid.h"
#include "render/selectable/dataref.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QDataStream>
#include <QHash>

#include <climits>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const char* const g_szGridLineAxes[3] = {"I", "J", "K"};

// Builds a row name from a pattern and an axis: "%1Value" with axis 1 gives "JValue". The axis
// must be 0, 1 or 2, since it indexes the letter table directly.
QString GridLineRow(const char* szPattern, int nAxis)
{
    return QString(szPattern).arg(g_szGridLineAxes[nAxis]);
}

// A stored range end as a whole index; values that are no number count as 1.
qint64 GridLineIndexOf(double d)
{
    if (std::isnan(d))
        return 1;
    // Bounded before the cast because converting a double outside the range of qint64 is
    // undefined. A bound of 1e15 is still exact in a double. The fraction is cut towards zero, so
    // 2.9 gives 2.
    return qint64(std::trunc(qBound(-1e15, d, 1e15)));
}

// A sample of the previous list, found again by its indices and time.
struct SGridLineSampleKey
{
    IVector3D m_nIndices;
    double m_dTime;
    // The time must match exactly. A level whose time differs even slightly makes another key, and
    // the selection of its samples is not carried over by RebuildSamples.
    bool operator==(const SGridLineSampleKey& o) const { return m_nIndices == o.m_nIndices && m_dTime == o.m_dTime; }
};

// Hashes the same four values that operator== compares, as QHash needs for equal keys to meet.
// They are nested in pairs so that Qt's own overloads for pairs, reached through the leading ::,
// can combine them.
uint qHash(const SGridLineSampleKey& k, uint nSeed = 0)
{
    return ::qHash(qMakePair(qMakePair(k.m_nIndices.i, k.m_nIndices.j), qMakePair(k.m_nIndices.k, k.m_dTime)), nSeed);
}

// The value of a structured solution at a node within its index range.
bool GridLineValueAt(const CSolutionRef& qSolution, const IVector3D& n, double& dValue)
{
    if (!qSolution || !qSolution.IsStructured())
        return false;
    const IVector3D nMax = qSolution.GetMaxIJK();
    // Indices count from 1 up to and including the block's size. On failure dValue is left alone,
    // so a caller sets beforehand the value it wants for a sample without data.
    if (n.i < 1 || n.j < 1 || n.k < 1 || n.i > nMax.i || n.j > nMax.j || n.k > nMax.k)
        return false;
    dValue = qSolution.Value(n);
    return true;
}

// Grids or solutions fetched once per time level for a whole column.
using GridLineGrids = std::vector<std::unique_ptr<CGridRef>>;
using GridLineSolutions = std::vector<CSolutionRef>;

// Registers this class under type code 0 with two factories, one for a saved record's three ids
// and one for a selectable's id. Both build filters that register themselves with the manager.
struct SGridLineKinds
{
    SGridLineKinds()
    {
        AnalysisKinds::SetRestoredFilterFactory(0, [](qint64 nViewId, qint64 nSimulationId, qint64 nItemId) {
            return new CCoordinateLineDataFilter(nViewId, nSimulationId, nItemId, true);
        });
        AnalysisKinds::SetSelectableFilterFactory(
            0, [](qint64 nSelectableId) { return new CCoordinateLineDataFilter(nSelectableId, true); });
    }
};
// Exists only for its constructor, which runs during static initialisation and so puts the
// factories in place without an explicit call.
const SGridLineKinds g_qGridLineKinds;

} // namespace

CCoordinateLineDataFilter::CCoordinateLineDataFilter(qint64 nViewId, qint64 nSimulationId, qint64 nItemId,
                                                     bool bRegister)
    : CSpatialDataFilter(0, nSimulationId, bRegister)
{
    Construct(nViewId, nSimulationId, nItemId);
}

// The base starts with simulation -1 because the selectable is looked up only in the body;
// Construct then sets the real ids. When no selectable is found, all three ids stay -1.
CCoordinateLineDataFilter::CCoordinateLineDataFilter(qint64 nSelectableId, bool bRegister)
    : CSpatialDataFilter(0, -1, bRegister)
{
    const ISelectable* pSelectable = CSelectableManager::Instance()->GetSelectable(-1, -1, nSelectableId);
    if (pSelectable)
        Construct(pSelectable->GetViewId(), pSelectable->GetSimulationId(), pSelectable->GetItemId());
    else
        Construct(-1, -1, -1);
    // Must follow Construct: the placement sets rows that CreateProperties has to add first.
    if (pSelectable && pSelectable->GetBaseMask() == 1)
        PlaceOnSurface(nSelectableId);
}

CCoordinateLineDataFilter::~CCoordinateLineDataFilter() = default;

// The ids are stored before the rows are made, since CreateProperties uses them to find the item
// whose dimensions limit the index rows and then takes the first samples.
void CCoordinateLineDataFilter::Construct(qint64 nViewId, qint64 nSimulationId, qint64 nItemId)
{
    m_nViewId = nViewId;
    m_nSimulationId = nSimulationId;
    m_nItemId = nItemId;
    CreateProperties();
}

void CCoordinateLineDataFilter::PlaceOnSurface(qint64 nSelectableId)
{
    auto* pSurface =
        dynamic_cast<CSurfaceSelectable*>(CSelectableManager::Instance()->GetSelectable(-1, -1, nSelectableId));
    if (!pSurface)
        return;
    // Each row set below can react by resampling. The flag makes RebuildSamples and ApplyFilters
    // return at once, so no list is built from a half-placed line.
    m_bSuspendUpdate = true;
    SetPropertyInt("DataPosition", pSurface->IsDisplayOnNodes() ? 0 : 1);
    // Bounded to 0 .. 2 because it is used as an axis index from here on.
    const int c = qBound(0, pSurface->GetConstantDirection(), 2);
    const IVector3D nMin = pSurface->GetRangeMinIJK();
    const IVector3D nMax = pSurface->GetRangeMaxIJK();
    // The two directions that lie in the surface: a constant direction of 1 gives h = 2 and t = 0.
    const int h = (c + 1) % 3;
    const int t = (c + 2) % 3;
    const int nLine = nMax[h] - nMin[h] > nMax[t] - nMin[t] ? h : t;
    const int nOther = nLine == h ? t : h;
    SetPropertyInt("LineDirection", nLine);
    SetPropertyInt("RangeDirection", c);
    SetPropertyInt(GridLineRow("%1Value", c), pSurface->GetIndex(c));
    SetPropertyInt(GridLineRow("%1Value", nLine), nMin[nLine]);
    SetPropertyInt(GridLineRow("%1Value", nOther), (nMin[nOther] + nMax[nOther]) / 2);
    // Both in-surface directions get their full range, not just the line's own, so a later change
    // of line direction or mode finds the extent of the surface already set.
    for (int d : {h, t}) {
        const QPointF qRange{double(nMin[d]), double(nMax[d])};
        SetPropertyPointF(GridLineRow("%1RangeSpin", d), qRange);
        SetPropertyPointF(GridLineRow("%1RangeSlider", d), qRange);
    }
    // Has to be cleared first, or the single rebuild that follows would return without sampling.
    m_bSuspendUpdate = false;
    RebuildSamples();
}

void CCoordinateLineDataFilter::CreateProperties()
{
    const ISimulation* pSimulation = Simulation();
    const CItem* pItem = pSimulation ? pSimulation->FindItem(m_nItemId, -1) : nullptr;
    // Without an item the block counts as one node in each direction, so every index row still
    // gets a valid range of 1 .. 1.
    const IVector3D n = pItem ? pItem->GetDimensions() : IVector3D(1, 1, 1);

    const QString sCategory("Sample Source");
    RegisterCategory(sCategory, ":/Icons/surface.png");
    SetProperty(CDataProperty(sCategory, "SimulationName", "Simulation", true, "Not Set",
                              pSimulation ? pSimulation->GetName() : QString(), 0));
    SetProperty(
        CDataProperty(sCategory, "ItemName", "Item", true, "Not Set", pItem ? pItem->GetDisplayText() : QString(), 0));
    SetProperty(CDataProperty(sCategory, "DataPosition", "Data Position", QStringList{"Nodes", "Cell Center"}, "0"));
    SetProperty(CDataProperty(sCategory, "SampleOn", "Sample On", QStringList{"Point", "Line"}, "1"));
    SetProperty(CDataProperty(sCategory, "LineDirection", "Line Direction", QStringList{"I", "J", "K"}, "0"));
    SetProperty(CDataProperty(sCategory, "RangeDirection", "Constant Direction", QStringList{"I", "J", "K"}, "0"));
    QStringList qHidden{"SampleOn", "RangeDirection", "IValue"};
    for (int d = 0; d < 3; ++d) {
        // The dimensions are 64-bit but QPoint holds ints, hence the upper bound. The lower bound
        // keeps the range in order for a direction of size 0.
        const int nSize = int(qBound<qint64>(1, n[d], INT_MAX));
        SetProperty(CDataProperty(sCategory, GridLineRow("%1Value", d), GridLineRow("%1 Value", d), QPoint(1, nSize),
                                  QString(), "1", true));
    }
    for (int d = 0; d < 3; ++d) {
        const int nSize = int(qBound<qint64>(1, n[d], INT_MAX));
        const QPointF qRange(1, nSize);
        SetProperty(CDataProperty(sCategory, GridLineRow("%1RangeSpin", d),
                                  QString("%1 [%2]").arg(g_szGridLineAxes[d]).arg(nSize), qRange, qRange, true, true));
        SetProperty(CDataProperty(sCategory, GridLineRow("%1RangeSlider", d), " ", qRange, qRange, true, false));
        SetProperty(CDataProperty(sCategory, GridLineRow("%1SkipValue", d), GridLineRow("%1 Skip", d),
                                  QPoint(1, nSize), QString(), "1", false));
        if (d > 0)
            qHidden << GridLineRow("%1RangeSpin", d) << GridLineRow("%1RangeSlider", d)
                    << GridLineRow("%1SkipValue", d);
    }
    SetProperty(CDataProperty(sCategory, "IgnoreHoles", "Ignore Holes", 7, "1"));
    for (const QString& sName : qHidden)
        GetProperty(sName).SetBool("IsVisible", false, true);
    AddTimeRows();
    // Comes last because sampling reads the mode, value, range and step rows made above.
    RebuildSamples();
}

// Reacts to a changed row in three steps: show the rows that the mode uses, resample if the row
// affects the samples, then let the base code tell the listeners. Keys other than "Value" go
// straight to the last step.
void CCoordinateLineDataFilter::SetPropertyParameter(const QString& sName, const QString& sKey)
{
    if (sKey == QLatin1String("Value")) {
        // The fallback 999999 is no valid mode or direction, so an unreadable row selects nothing.
        const qint64 s = GetPropertyInt("SampleOn", 999999);
        const qint64 nLine = GetPropertyInt("LineDirection", 999999);
        const qint64 c = GetPropertyInt("RangeDirection", 999999);
        SetPropertyVisible("LineDirection", s == 1);
        SetPropertyVisible("RangeDirection", s == 2);
        for (int d = 0; d < 3; ++d) {
            SetPropertyVisible(GridLineRow("%1Value", d), s == 0 || (s == 1 && d != nLine) || (s == 2 && d == c));
            const bool bRange = (s == 1 && d == nLine) || (s == 2 && d != c);
            SetPropertyVisible(GridLineRow("%1RangeSpin", d), bRange);
            SetPropertyVisible(GridLineRow("%1RangeSlider", d), bRange);
            SetPropertyVisible(GridLineRow("%1SkipValue", d), bRange);
        }
        int nPairAxis = -1;
        bool bSpin = false;
        for (int d = 0; d < 3 && nPairAxis < 0; ++d) {
            if (sName == GridLineRow("%1RangeSpin", d)) {
                nPairAxis = d;
                bSpin = true;
            } else if (sName == GridLineRow("%1RangeSlider", d)) {
                nPairAxis = d;
            }
        }
        if (sName == QLatin1String("SampleOn") || sName == QLatin1String("DataPosition")) {
            RebuildSamples();
        } else if (sName == QLatin1String("LineDirection") || sName == QLatin1String("RangeDirection")) {
            // A single point does not use either direction, so changing one leaves the samples as
            // they are.
            if (s != 0)
                RebuildSamples();
        } else if (sName == QLatin1String("IValue") || sName == QLatin1String("JValue") ||
                   sName == QLatin1String("KValue")) {
            if (s != 2)
                RebuildSamples();
        } else if (nPairAxis >= 0) {
            // The spin boxes and the bare slider show one range. A partner
            // that moves resamples in its own reaction, so a change of
            // either resamples once.
            const QPointF qUnset(999999, 999999);
            const QString sPartner = GridLineRow(bSpin ? "%1RangeSlider" : "%1RangeSpin", nPairAxis);
            const QPointF qBefore = GetProperty(sPartner).GetPointF("Value", qUnset);
            SetPropertyPointF(sPartner, GetProperty(sName).GetPointF("Value", qUnset));
            // Say the spin row becomes (2, 8). Setting the slider to (2, 8) enters this method
            // again for the slider; there the spin row already holds that range, so that inner
            // call resamples. Back here the slider has moved, and no second rebuild is made.
            if (GetProperty(sPartner).GetPointF("Value", qUnset) == qBefore)
                RebuildSamples();
        } else if (sName.contains(QLatin1String("SkipValue"))) {
            RebuildSamples();
        } else {
            ApplySharedProperty(sName);
        }
    }
    // Called after the rebuild, so listeners of SignalPropertyParameterChanged already find the
    // new samples.
    CDataFilter::SetPropertyParameter(sName, sKey);
}

bool CCoordinateLineDataFilter::SampleBox(const IVector3D& nDimensions, IVector3D& nFirst, IVector3D& nLast) const
{
    auto Value = [this](int d) { return GetPropertyInt(GridLineRow("%1Value", d), 999999); };
    auto Range = [this](int d, IVector3D& nLo, IVector3D& nHi) {
        // Reads only the slider row. That is enough because SetPropertyParameter copies every
        // change of the spin row to it.
        const QPointF q = GetProperty(GridLineRow("%1RangeSlider", d)).GetPointF("Value", QPointF(999999, 999999));
        nLo[d] = GridLineIndexOf(q.x());
        nHi[d] = GridLineIndexOf(q.y());
    };
    const qint64 s = GetPropertyInt("SampleOn", 999999);
    if (s == 0) {
        for (int d = 0; d < 3; ++d)
            nFirst[d] = nLast[d] = Value(d);
    } else if (s == 1 || s == 2) {
        const qint64 nAxis = GetPropertyInt(s == 1 ? "LineDirection" : "RangeDirection", 999999);
        if (nAxis < 0 || nAxis > 2)
            return false;
        for (int d = 0; d < 3; ++d) {
            // True for the axis of a line and for the two axes other than the constant one of a
            // patch; these take a range, and the rest are fixed at their value row.
            if ((d == nAxis) == (s == 1))
                Range(d, nFirst, nLast);
            else
                nFirst[d] = nLast[d] = Value(d);
        }
    } else {
        return false;
    }
    for (int d = 0; d < 3; ++d) {
        if (nDimensions[d] < 1)
            return false;
        // Indices from a stored page that the editors would not allow stay
        // inside the block; a reversed range keeps its last index.
        nLast[d] = qBound<qint64>(1, nLast[d], nDimensions[d]);
        // The last index is bounded first, so that the first can then be held at or below it. In a
        // block of size 20, a stored range of 0 .. 99 becomes 1 .. 20, and a reversed 30 .. 5
        // becomes 5 .. 5.
        nFirst[d] = qBound<qint64>(1, qMin(nFirst[d], nLast[d]), nDimensions[d]);
    }
    return true;
}

// Builds the sample list anew from the rows and carries the selection over to samples that are
// still present. All reading is done into local lists, which replace the members together at the
// end.
void CCoordinateLineDataFilter::RebuildSamples()
{
    if (m_bSuspendUpdate)
        return;
    // GetArcLengths judges its cache by size alone, so a new list of the same length would
    // otherwise be served the old lengths.
    m_ArcLengths.clear();
    const ISimulation* pSimulation = Simulation();
    const CItem* pItem = pSimulation ? pSimulation->FindItem(m_nItemId, -1) : nullptr;
    // Without the item the earlier samples stay, and no change is announced.
    if (!pItem)
        return;
    IVector3D nFirst, nLast;
    const bool bBox = SampleBox(pItem->GetDimensions(), nFirst, nLast);
    IVector3D nStep;
    // The lower bound is needed for the loops below to end, since a step of 0 would never advance.
    for (int d = 0; d < 3; ++d)
        nStep[d] = qMax<qint64>(1, GetPropertyInt(GridLineRow("%1SkipValue", d), 1));
    const QVector<double> qLevels = SampleTimeLevels();

    // Counted in double so that the product cannot overflow before it is checked. Indices 1 .. 10
    // with step 3 give (10 - 1) / 3 + 1 = 4 samples (1, 4, 7, 10), and three time levels make that
    // 12. No box gives 0.
    double dTotal = bBox ? double(qLevels.size()) : 0.0;
    for (int d = 0; d < 3; ++d)
        dTotal *= double((nLast[d] - nFirst[d]) / nStep[d] + 1);
    // A list beyond what one vector can index is not sampled.
    const int nTotal = dTotal < double(INT_MAX) ? int(dTotal) : 0;

    QHash<SGridLineSampleKey, int> qOldSamples;
    // The table is built only if there is a selection to keep. Rows go in from last to first
    // because insert replaces an equal key, which leaves the first row of a duplicate, the same
    // one that FindSample returns.
    if (m_qSelected.contains(true))
        for (int r = m_SampleIndices.size() - 1; r >= 0; --r)
            qOldSamples.insert(SGridLineSampleKey{m_SampleIndices[r], m_SampleTimes.value(r)}, r);

    QVector<IVector3D> qIndices;
    QVector<double> qTimes;
    QVector<bool> qSelected;
    qIndices.reserve(nTotal);
    qTimes.reserve(nTotal);
    qSelected.reserve(nTotal);
    // Time is the outermost loop, so the samples of one level lie next to each other.
    // GetArcLengths restarts its sum at each change of level, and the column loops look a level up
    // only when the time changes.
    if (nTotal > 0) {
        for (double dTime : qLevels)
            for (qint64 i = nFirst.i; i <= nLast.i; i += nStep.i)
                for (qint64 j = nFirst.j; j <= nLast.j; j += nStep.j)
                    for (qint64 k = nFirst.k; k <= nLast.k; k += nStep.k) {
                        const IVector3D n(i, j, k);
                        qIndices.append(n);
                        qTimes.append(dTime);
                        // A sample that the old list did not hold starts out unselected.
                        const int nOld = qOldSamples.value(SGridLineSampleKey{n, dTime}, -1);
                        qSelected.append(nOld >= 0 && m_qSelected.value(nOld));
                    }
    }
    m_TimeLevels = qLevels;
    m_SampleIndices = qIndices;
    m_SampleTimes = qTimes;
    m_qSelected = qSelected;
    // The included samples are row numbers of the old list and would point at other nodes in the
    // new one.
    if (!qIndices.isEmpty())
        m_qIncludedSamples.clear();
    // Comes last because it runs ApplyFilters, which reads the lists just stored.
    FinishResample(qIndices.size());
}

int CCoordinateLineDataFilter::FindSample(const IVector3D& nIndices, double dTime) const
{
    for (int r = 0; r < m_SampleIndices.size(); ++r)
        if (m_SampleIndices[r] == nIndices && m_SampleTimes.value(r) == dTime)
            return r;
    return -1;
}

int CCoordinateLineDataFilter::LevelOf(double dTime) const
{
    // An exact comparison is enough, as RebuildSamples copies the sample times from this same
    // list.
    return m_TimeLevels.indexOf(dTime);
}

void CCoordinateLineDataFilter::ApplyFilters(qint64 nReportCount, bool bNotify)
{
    if (m_bSuspendUpdate)
        return;
    FilterPass(nReportCount, bNotify);
    // Without samples the cloud keeps the points it last showed.
    if (m_nSampleCount > 0)
        RefreshDisplayPoints();
}

// Keeps a sample if the hole variable is exactly 1 there or cannot be read, and drops it for any
// other value. Hole values of 1, 0, 1 keep the first and third samples. The order of the list is
// preserved.
void CCoordinateLineDataFilter::ExcludeSamples(QVector<qint64>& qRemaining) const
{
    if (!GetPropertyBool("IgnoreHoles", true))
        return;
    const SSelectableServices& s = SelectableServices();
    const int nLocation = GetPropertyInt("DataPosition", 0) == 0 ? 1 : 2;
    const qint64 nHole = s.FindHoleVariable(m_nSimulationId, nLocation);
    if (nHole == -1)
        return;
    GridLineSolutions qSolutions;
    // One solution per time level, in the order of m_TimeLevels, so the result of LevelOf can be
    // used as an index into this list.
    for (double dTime : m_TimeLevels)
        qSolutions.emplace_back(s.GetSolution(nHole, m_nSimulationId, m_nItemId, dTime));
    QVector<qint64> qKept;
    qKept.reserve(qRemaining.size());
    int nLevel = -1;
    double dLevelTime = 0.0;
    for (qint64 r : qRemaining) {
        const double dTime = m_SampleTimes.value(int(r));
        if (nLevel < 0 || dTime != dLevelTime) {
            nLevel = LevelOf(dTime);
            dLevelTime = dTime;
        }
        // GridLineValueAt does not touch this when it fails, which is how a sample without a hole
        // value is kept.
        double dValue = 1.0;
        if (nLevel >= 0 && GridLineValueAt(qSolutions[size_t(nLevel)], m_SampleIndices.value(int(r)), dValue) &&
            dValue != 1.0)
            continue;
        qKept.append(r);
    }
    qRemaining = qKept;
}

QList<qint64> CCoordinateLineDataFilter::GetColumnIds() const
{
    QList<qint64> qIds;
    if (HasTimeColumns())
        qIds << -8 << -9 << -10;
    qIds << -5 << -6 << -7 << -2 << -3 << -4 << -18;
    qIds << VariableColumnIds();
    qIds << FilterTypeColumn;
    return qIds;
}

QString CCoordinateLineDataFilter::GetColumnName(qint64 nColumnId) const
{
    return SampleColumnName(nColumnId, -2);
}

QIcon CCoordinateLineDataFilter::GetColumnIcon(qint64 nColumnId) const
{
    return SampleColumnIcon(nColumnId, GetPropertyInt("DataPosition", 0) == 1 ? 2 : 1);
}

// Leaves dPosition unchanged when it returns false, so callers must test the result before using
// the position.
bool CCoordinateLineDataFilter::SamplePosition(IGrid* pGrid, const IVector3D& n, DVector3D& dPosition) const
{
    if (!pGrid || !pGrid->IsValidIJK(n.i, n.j, n.k))
        return false;
    dPosition = GetPropertyInt("DataPosition", 0) == 1 ? pGrid->CellCenterAt(n) : pGrid->PointAt(n);
    return true;
}

// Looks up a single sample and fetches its grid or solution on every call. Whole columns should go
// through GetValuesInRange, which fetches once per time level.
double CCoordinateLineDataFilter::GetValue(int nSample, qint64 nColumnId) const
{
    if (nColumnId == FilterTypeColumn)
        return 0.0;
    if (nColumnId == -1)
        return NoValue;
    const bool bInRange = nSample >= 0 && nSample < m_SampleIndices.size();
    const IVector3D n = bInRange ? m_SampleIndices[nSample] : IVector3D(-1, -1, -1);
    // Ids -2, -3 and -4 map to components 0, 1 and 2: for indices (4, 7, 2), column -3 gives 7. A
    // sample number outside the list gives -1.
    if (nColumnId <= -2 && nColumnId >= -4)
        return double(n[int(-2 - nColumnId)]);
    if (nColumnId == -18) {
        const QVector<double>& qArc = GetArcLengths();
        return nSample >= 0 && nSample < qArc.size() ? qArc[nSample] : 0.0;
    }
    const double dTime = bInRange ? m_SampleTimes.value(nSample, -1.0) : -1.0;
    if (!Simulation())
        return NoValue;
    const SSelectableServices& s = SelectableServices();
    if (nColumnId <= -8 && nColumnId >= -10)
        return TimeColumnValue(nColumnId, dTime);
    if (nColumnId <= -5 && nColumnId >= -7) {
        CGridRef qGrid(s.GetGridPack(m_nSimulationId, m_nItemId, dTime));
        DVector3D p;
        return SamplePosition(qGrid.Get(), n, p) ? p[int(-5 - nColumnId)] : NoValue;
    }
    // The filter type column was answered at the top, so an id from 0 up is a variable here.
    if (nColumnId >= 0) {
        const CSolutionRef qSolution(s.GetSolution(nColumnId, m_nSimulationId, m_nItemId, dTime));
        double dValue = NoValue;
        return GridLineValueAt(qSolution, n, dValue) ? dValue : NoValue;
    }
    return NoValue;
}

QVector<double> CCoordinateLineDataFilter::GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples,
                                                            bool bVisibleOnly) const
{
    QVector<double> qValues;
    if (nColumnId == -1 || !Simulation())
        return qValues;
    const int nFirst = qMax(0, qSamples.first);
    // An empty list makes this -1, so the loop does not run and the result is empty.
    const int nLast = qMin(qSamples.second, m_SampleIndices.size() - 1);
    const SSelectableServices& s = SelectableServices();
    const bool bPosition = nColumnId <= -5 && nColumnId >= -7;
    const bool bVariable = nColumnId >= 0 && nColumnId != FilterTypeColumn;
    GridLineGrids qGrids;
    GridLineSolutions qSolutions;
    for (double dTime : m_TimeLevels) {
        if (bPosition)
            qGrids.push_back(std::make_unique<CGridRef>(s.GetGridPack(m_nSimulationId, m_nItemId, dTime)));
        else if (bVariable)
            qSolutions.emplace_back(s.GetSolution(nColumnId, m_nSimulationId, m_nItemId, dTime));
    }
    // Fetched once for the whole column, which spares the checks of GetValue for each sample.
    const QVector<double>* pArc = nColumnId == -18 ? &GetArcLengths() : nullptr;
    int nLevel = -1;
    double dLevelTime = 0.0;
    for (int r = nFirst; r <= nLast; ++r) {
        if (bVisibleOnly && !IsSampleVisible(r))
            continue;
        if (!bPosition && !bVariable) {
            qValues.append(pArc ? pArc->value(r, 0.0) : GetValue(r, nColumnId));
            continue;
        }
        const double dTime = m_SampleTimes[r];
        if (nLevel < 0 || dTime != dLevelTime) {
            nLevel = LevelOf(dTime);
            dLevelTime = dTime;
        }
        double dValue = NoValue;
        if (nLevel >= 0 && bPosition) {
            DVector3D p;
            if (SamplePosition(qGrids[size_t(nLevel)]->Get(), m_SampleIndices[r], p))
                dValue = p[int(-5 - nColumnId)];
        } else if (nLevel >= 0 && !GridLineValueAt(qSolutions[size_t(nLevel)], m_SampleIndices[r], dValue)) {
            dValue = NoValue;
        }
        // A sample without data still adds NoValue. With bVisibleOnly off, each value therefore
        // stays at its sample's place in the range, which FilterPass needs to look values up by
        // sample number.
        qValues.append(dValue);
    }
    return qValues;
}

// Fills the cache on the first call after a rebuild. The sum follows the row order, so in a patch
// it also counts the jump from the end of one run of k to the start of the next.
const QVector<double>& CCoordinateLineDataFilter::GetArcLengths() const
{
    const int nCount = m_SampleIndices.size();
    if (nCount > 0 && m_ArcLengths.size() == nCount)
        return m_ArcLengths;
    m_ArcLengths.clear();
    if (nCount == 0)
        return m_ArcLengths;
    const SSelectableServices& s = SelectableServices();
    GridLineGrids qGrids;
    for (double dTime : m_TimeLevels)
        qGrids.push_back(std::make_unique<CGridRef>(s.GetGridPack(m_nSimulationId, m_nItemId, dTime)));
    m_ArcLengths.reserve(nCount);
    int nPreviousLevel = -1;
    DVector3D dPrevious;
    for (int r = 0; r < nCount; ++r) {
        int nLevel = LevelOf(m_SampleTimes[r]);
        if (nLevel < 0)
            nLevel = 0;
        DVector3D p;
        // A sample without a position takes a default vector instead of being skipped, because the
        // list must hold one length per sample to count as a valid cache.
        if (nLevel >= int(qGrids.size()) || !SamplePosition(qGrids[size_t(nLevel)]->Get(), m_SampleIndices[r], p))
            p = DVector3D();
        // Points (0, 0, 0), (3, 4, 0) and (3, 4, 2) of one level give 0, 5 and 7. The first sample
        // of the next level is 0 again.
        if (r == 0 || nLevel != nPreviousLevel)
            m_ArcLengths.append(0.0);
        else
            m_ArcLengths.append(m_ArcLengths.last() + (p - dPrevious).Length());
        nPreviousLevel = nLevel;
        dPrevious = p;
    }
    return m_ArcLengths;
}

QVector<DVector3D> CCoordinateLineDataFilter::GetDisplayPoints() const
{
    QVector<DVector3D> qPoints;
    const SSelectableServices& s = SelectableServices();
    // Each grid is fetched once per level and indexed by LevelOf, not fetched anew for each
    // sample.
    GridLineGrids qGrids;
    for (double dTime : m_TimeLevels)
        qGrids.push_back(std::make_unique<CGridRef>(s.GetGridPack(m_nSimulationId, m_nItemId, dTime)));
    for (int r = 0; r < m_SampleIndices.size(); ++r) {
        if (!IsSampleVisible(r))
            continue;
        const int nLevel = LevelOf(m_SampleTimes[r]);
        DVector3D p;
        // A sample without a position is not drawn (rather than far away).
        if (nLevel >= 0 && SamplePosition(qGrids[size_t(nLevel)]->Get(), m_SampleIndices[r], p))
            qPoints.append(p);
    }
    return qPoints;
}

QByteArray CCoordinateLineDataFilter::SaveState() const
{
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    WriteBaseState(s);
    return qState;
}

bool CCoordinateLineDataFilter::RestoreState(const QByteArray& qState, double dVersion)
{
    QDataStream s(qState);
    if (!ReadBaseState(s, dVersion))
        return false;
    // The stored flags count positions in the stored rows' samples, not in
    // the samples this filter held before: sample anew, then put them back.
    const QVector<bool> qStored = m_qSelected;
    // Emptied so that RebuildSamples does not match the stored flags against the index list from
    // before the restore.
    m_qSelected.clear();
    RebuildSamples();
    // Flags are put back only if the new list has the stored length, since otherwise they would
    // mark other samples.
    if (qStored.size() == m_qSelected.size() && qStored.contains(true)) {
        m_qSelected = qStored;
        // Run again so that hidden samples lose their flag and the count of selected samples is
        // brought up to date.
        ApplyFilters(0, true);
    }
    return true;
}
