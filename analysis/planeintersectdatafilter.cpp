/*
 * Cuts a set of selectables with a plane and offers the cut points as the samples of a filter.
 * Changes to the plane or the items lead to RebuildSamples, which keeps an intersector for each
 * sampled time level and flattens their points into three parallel index arrays: time, entry and
 * point. Column reads go back through these arrays to the intersector that holds the point. The
 * plane is read from the property rows, whereas the chosen items are kept in the first
 * intersector, which therefore has to survive each rebuild. UpdatePlaneSlider then fits the slider
 * to the range that the items span along the normal.
 */
#include "analysis/planeintersectdatafilter.h"

#include "analysis/analysisdialogs.h"
#include "analysis/analysiskinds.h"
#include "analysis/analysisservices.h"
#include "analysis/datafiltermanager.h"
#include "analysis/planeintersector.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QDataStream>

#include <cmath>

namespace {

QString PlaneRowNumber(double d)
{
    // Six significant digits: 12.3456789 becomes 12.3457, so a row filled with this text can
    // differ slightly from the double it came from.
    return QString::number(d, 'g', 6);
}

struct SPlaneCutKinds
{
    SPlaneCutKinds()
    {
        // This factory receives the view id before the simulation id, while the constructor takes
        // the simulation first, so the two swap places in the call. The empty item list makes the
        // constructor start from the boundary selectables until a state is restored.
        AnalysisKinds::SetRestoredFilterFactory(1, [](qint64 nViewId, qint64 nSimulationId, qint64) {
            return new CPlaneIntersectDataFilter(nSimulationId, nViewId, QVector<qint64>(), true);
        });
        AnalysisKinds::SetPlaneFilterFactory(
            [](qint64 nSimulationId, qint64 nViewId, const QVector<qint64>& qSelectableIds) {
                return new CPlaneIntersectDataFilter(nSimulationId, nViewId, qSelectableIds, true);
            });
    }
};
const SPlaneCutKinds g_qPlaneCutKinds;

} // namespace

CPlaneIntersectDataFilter::CPlaneIntersectDataFilter(qint64 nSimulationId, qint64 nViewId,
                                                     const QVector<qint64>& qItems, bool bRegister)
    : CSpatialDataFilter(1, nSimulationId, false)
{
    // Set in the body because the base constructor is not given the view. RebuildSamples needs it
    // for every further intersector it creates.
    m_nViewId = nViewId;
    auto* pIntersector = new CPlaneIntersector(nSimulationId, nViewId, -1);
    QVector<qint64> qChosen = qItems;
    // An empty list means the simulation's boundary selectables in this view. Without a simulation
    // the list stays empty.
    if (qChosen.isEmpty())
        if (ISimulation* pSimulation = Simulation())
            qChosen = pSimulation->GetBoundarySelectableIds(nViewId);
    pIntersector->SetItems(qChosen);
    // The fit must precede CreateProperties, which copies the fitted normal, value and range into
    // the rows. From then on the rows decide the plane, and RebuildSamples writes it back to the
    // intersectors.
    pIntersector->FitPlaneToItems();
    m_TimeLevels = {CSimulationManager::Instance()->GetTime(nViewId, nSimulationId, false)};
    m_Intersectors = {pIntersector};
    CreateProperties();
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    // Qt drops both connections when either object is destroyed, so the destructor does not
    // disconnect them.
    connect(pSelectables, &CSelectableManager::SignalSelectableDeleted, this,
            &CPlaneIntersectDataFilter::SlotSelectableDeleted);
    connect(pSelectables, &CSelectableManager::SignalUpdateSelectable, this,
            &CPlaneIntersectDataFilter::SlotSelectableUpdated);
    // Registered at the end, when rows and samples are already built.
    if (bRegister)
        CDataFilterManager::Instance()->Register(this);
}

CPlaneIntersectDataFilter::~CPlaneIntersectDataFilter()
{
    // The list holds owning raw pointers; an intersector is deleted either here or when
    // RebuildSamples trims the list.
    qDeleteAll(m_Intersectors);
    m_Intersectors.clear();
}

void CPlaneIntersectDataFilter::CreateProperties()
{
    const ISimulation* pSimulation = Simulation();
    // With no intersector the rows start from an X normal, value 0 and a range of 0 to 1.
    const CPlaneIntersector* pFirst = m_Intersectors.value(0, nullptr);
    const DVector3D n = pFirst ? pFirst->GetNormal() : DVector3D(1, 0, 0);
    const double dValue = pFirst ? pFirst->GetValue() : 0.0;
    const QPair<double, double> qRange = pFirst ? pFirst->GetPlaneRange(n) : qMakePair(0.0, 1.0);
    const int nItems = pFirst ? pFirst->GetItems().size() : 0;
    // The number is an index into the choices of the PlaneNormalCB row below, so both must keep
    // the same order. A normal of (-1, 0, 0) matches no axis and stays at 3, Custom.
    int nChoice = 3;
    if (n == DVector3D(1, 0, 0))
        nChoice = 0;
    else if (n == DVector3D(0, 1, 0))
        nChoice = 1;
    else if (n == DVector3D(0, 0, 1))
        nChoice = 2;

    const QString sCategory("Sample Source");
    RegisterCategory(sCategory, ":/Icons/coordinatesurface.png");
    SetProperty(CDataProperty(sCategory, "SimulationName", "Simulation", true, "Not Set",
                              pSimulation ? pSimulation->GetName() : QString(), 0));
    SetProperty(CDataProperty(sCategory, "PlaneNormalCB", "Plane Normal",
                              QStringList{"X Plane", "Y Plane", "Z Plane", "Custom"}, QString::number(nChoice)));
    SetProperty(CDataProperty(sCategory, "NormalX", "Normal[X]", false, "1", PlaneRowNumber(n.x), 2));
    SetProperty(CDataProperty(sCategory, "NormalY", "Normal[Y]", false, "0", PlaneRowNumber(n.y), 2));
    SetProperty(CDataProperty(sCategory, "NormalZ", "Normal[Z]", false, "0", PlaneRowNumber(n.z), 2));
    SetProperty(CDataProperty(sCategory, "PlaneValue", "Value", false, "0", PlaneRowNumber(dValue), 2));
    // The slider gets the unrounded value, unlike the text row above it.
    SetProperty(CDataProperty(sCategory, "PlaneValueSlider", QString(), QPointF(qRange.first, qRange.second), dValue,
                              false));
    SetProperty(CDataProperty(sCategory, "IntersectedItems", "Intersected Items", "Not Set", QString(),
                              QString::number(nItems), true, 0));
    SetProperty(CDataProperty(sCategory, "IgnoreHoles", "Ignore Holes", 7, "1"));
    // The components are shown for Custom only; for the axis planes the choice itself sets them.
    for (const char* szName : {"NormalX", "NormalY", "NormalZ"})
        GetProperty(szName).SetBool("IsVisible", nChoice == 3, true);
    AddTimeRows();
    // Sampling reads the plane from the rows, so it can run only after they have been created.
    RebuildSamples();
}

QVector<qint64> CPlaneIntersectDataFilter::GetIntersectedItems() const
{
    // The first intersector speaks for all of them, since RebuildSamples hands its list to the
    // others. The result is a copy, and editing it changes nothing until it goes through
    // SetIntersectedItems.
    return m_Intersectors.isEmpty() ? QVector<qint64>() : m_Intersectors.first()->GetItems();
}

void CPlaneIntersectDataFilter::SetIntersectedItems(const QVector<qint64>& qItems, bool bKeepPlane)
{
    if (m_Intersectors.isEmpty())
        return;
    SetPropertyInt("IntersectedItems", qItems.size());
    // The items must be in the first intersector before RebuildSamples runs, because that is where
    // it reads them. The slider comes last, as its range depends on the new items.
    m_Intersectors.first()->SetItems(qItems);
    RebuildSamples();
    UpdatePlaneSlider(bKeepPlane);
}

void CPlaneIntersectDataFilter::UpdatePlaneSlider(bool bKeepPlane)
{
    // The loop looks for the first intersector that gives a usable range and returns once it has
    // handled that one.
    for (const CPlaneIntersector* pIntersector : qAsConst(m_Intersectors)) {
        const QPair<double, double> q = pIntersector->GetPlaneRange(pIntersector->GetNormal());
        // Negating the comparison also skips a range with a NaN end, which a plain test for first
        // greater than second would let through.
        if (!(q.first <= q.second))
            continue;
        GetProperty("PlaneValueSlider")
            .SetPointF("Range", QPointF(q.first, q.second), QPointF(999999, 999999));
        const double dPlane = GetPropertyDouble("PlaneValue", 0.0);
        // A round-off beyond an end of the range still counts as inside.
        const double dSlack = 1e-9 * qMax(1.0, qMax(std::fabs(q.first), std::fabs(q.second)));
        // For a range of 0 to 200 the slack is 1e-9 * 200 = 2e-7, so 200.0000001 is inside and
        // 200.001 is not. Ranges close to zero still get a slack of 1e-9.
        const bool bInside = std::isfinite(dPlane) && dPlane >= q.first - dSlack && dPlane <= q.second + dSlack;
        if (bKeepPlane && bInside)
            return;
        // A range of 2 to 6 puts the plane at 4. The message appears only if the caller wanted to
        // keep the plane and it really moves; a requested recentring is silent.
        const double dMiddle = (q.first + q.second) * 0.5;
        if (bKeepPlane && dMiddle != dPlane)
            AnalysisServices::ShowStatusMessage(
                QString("%1: the plane value %2 lies outside the cut items' range %3 .. %4; the plane moved to %5.")
                    .arg(GetName().isEmpty() ? QStringLiteral("Plane cut") : GetName(), PlaneRowNumber(dPlane),
                         PlaneRowNumber(q.first), PlaneRowNumber(q.second), PlaneRowNumber(dMiddle)));
        SetPropertyDouble("PlaneValueSlider", dMiddle);
        return;
    }
}

DVector3D CPlaneIntersectDataFilter::PlaneNormal() const
{
    // The rows may hold a vector of any length: (0, 3, 4) comes back as (0, 0.6, 0.8).
    const DVector3D n(GetPropertyDouble("NormalX", 999999), GetPropertyDouble("NormalY", 999999),
                      GetPropertyDouble("NormalZ", 999999));
    if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
        return DVector3D();
    const DVector3D u = n.Normalized();
    // Checked again because normalising can itself give values that are not finite, for instance
    // by overflow.
    return std::isfinite(u.x) && std::isfinite(u.y) && std::isfinite(u.z) ? u : DVector3D();
}

void CPlaneIntersectDataFilter::SetPropertyParameter(const QString& sName, const QString& sKey)
{
    if (sKey == QLatin1String("Value")) {
        bool bNormalChanged = false;
        if (sName == QLatin1String("PlaneNormalCB")) {
            const qint64 nChoice = GetPropertyInt("PlaneNormalCB", 0);
            for (const char* szName : {"NormalX", "NormalY", "NormalZ"})
                SetPropertyVisible(szName, nChoice == 3);
            // Choice 2, for example, writes (0, 0, 1). Custom skips this block: the components
            // keep the values of the previous choice, so switching to it shows the rows without
            // moving the plane.
            if (nChoice >= 0 && nChoice <= 2) {
                SetPropertyDouble("NormalX", nChoice == 0 ? 1.0 : 0.0);
                SetPropertyDouble("NormalY", nChoice == 1 ? 1.0 : 0.0);
                SetPropertyDouble("NormalZ", nChoice == 2 ? 1.0 : 0.0);
                RebuildSamples();
                bNormalChanged = true;
            }
        } else if (sName == QLatin1String("NormalX") || sName == QLatin1String("NormalY") ||
                   sName == QLatin1String("NormalZ")) {
            // Outside Custom a component change does not resample here; the axis branch above does
            // so once, after all three components are set.
            if (GetPropertyInt("PlaneNormalCB", 999999) == 3) {
                RebuildSamples();
                bNormalChanged = true;
            }
        } else if (sName == QLatin1String("PlaneValue")) {
            SetPropertyDouble("PlaneValueSlider", GetPropertyDouble("PlaneValue", 0.0));
            RebuildSamples();
        } else if (sName == QLatin1String("PlaneValueSlider")) {
            // The rebuild for a moved plane sits in the PlaneValue branch; this one only copies
            // the value over.
            SetPropertyDouble("PlaneValue", GetPropertyDouble("PlaneValueSlider", 0.0));
        } else {
            ApplySharedProperty(sName);
        }
        // The range is measured along the normal, so once the plane has turned the old slider
        // limits no longer fit the items.
        if (bNormalChanged)
            UpdatePlaneSlider();
    }
    // The base class gets each call, including those for keys other than Value.
    CDataFilter::SetPropertyParameter(sName, sKey);
}

void CPlaneIntersectDataFilter::TriggerPropertyAction(const QString& sName)
{
    if (sName == QLatin1String("IntersectedItems")) {
        // The dialog is given a copy, so the cut stays as it is when the dialog returns false.
        QVector<qint64> qItems = GetIntersectedItems();
        if (AnalysisDialogs()->ChooseSelectables("Intersecting Items", "Select Items To Intersect", m_nSimulationId,
                                                 m_nViewId, {1}, qItems))
            SetIntersectedItems(qItems);
    }
    CDataFilter::TriggerPropertyAction(sName);
}

void CPlaneIntersectDataFilter::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!pSelectable)
        return;
    QVector<qint64> qItems = GetIntersectedItems();
    const int nAt = qItems.indexOf(pSelectable->GetId());
    // Deleting a selectable that is not part of the cut ends here and costs no resampling.
    if (nAt < 0)
        return;
    // Removing the last id leaves an empty list; the fall back to the boundary selectables belongs
    // to the constructor alone.
    qItems.remove(nAt);
    SetIntersectedItems(qItems);
}

void CPlaneIntersectDataFilter::SlotSelectableUpdated(ISelectable* pSelectable)
{
    if (!pSelectable || !GetIntersectedItems().contains(pSelectable->GetId()))
        return;
    RebuildSamples();
    // Updated geometry can change the range, so the slider is refitted, but the plane stays where
    // it is while it still lies inside.
    UpdatePlaneSlider(true);
}

void CPlaneIntersectDataFilter::RebuildSamples()
{
    // Must be dropped at each rebuild: GetArcLengths judges its cache by size alone and would
    // return old lengths if the new cut had as many samples as the last one.
    m_ArcLengths.clear();
    if (!Simulation())
        return;
    const DVector3D n = PlaneNormal();
    const double dValue = GetPropertyDouble("PlaneValue", 0.0);
    const QVector<qint64> qItems = GetIntersectedItems();
    const QVector<double> qLevels = SampleTimeLevels();
    // The first intersector stays, even without a time level: it holds the
    // chosen items.
    while (m_Intersectors.size() > qMax(1, qLevels.size()))
        delete m_Intersectors.takeLast();
    // Growing from one level to three appends two intersectors. They need no setup here, as the
    // loop below gives each one its items, time and plane.
    while (m_Intersectors.size() < qLevels.size())
        m_Intersectors.append(new CPlaneIntersector(m_nSimulationId, m_nViewId, -1));
    // Entry t belongs to intersector t. With no levels this list is empty although one intersector
    // remains, and nothing is sampled.
    m_TimeLevels = qLevels;
    m_SampleTimeIndices.clear();
    m_SampleSelectableIndices.clear();
    m_SamplePointIndices.clear();
    for (int t = 0; t < qLevels.size(); ++t) {
        CPlaneIntersector* pIntersector = m_Intersectors[t];
        pIntersector->SetItems(qItems);
        pIntersector->SetTime(qLevels[t]);
        pIntersector->SetPlane(n, std::isfinite(dValue) ? dValue : 0.0);
        pIntersector->CalculateAll();
        // Two entries of 2 and 1 points at level 0 give the samples (0,0,0), (0,0,1) and (0,1,0)
        // as time, entry, point. Samples of one level thus stay together, which GetArcLengths and
        // GetValuesInRange rely on.
        for (int e = 0; e < pIntersector->m_Points.size(); ++e)
            for (int p = 0; p < pIntersector->m_Points[e].size(); ++p) {
                m_SampleTimeIndices.append(t);
                m_SampleSelectableIndices.append(e);
                m_SamplePointIndices.append(p);
            }
    }
    const int nCount = m_SampleTimeIndices.size();
    // Selection and inclusion are tied to sample numbers, which mean other points after a rebuild,
    // so both start afresh.
    m_qSelected = QVector<bool>(nCount, false);
    m_qIncludedSamples.clear();
    FinishResample(nCount);
}

void CPlaneIntersectDataFilter::ApplyFilters(qint64 nReportCount, bool bNotify)
{
    FilterPass(nReportCount, bNotify);
    // Display points depend on which samples are visible, so they are refreshed after the filter
    // pass.
    RefreshDisplayPoints();
}

void CPlaneIntersectDataFilter::ExcludeSamples(QVector<qint64>& qRemaining) const
{
    if (!GetPropertyBool("IgnoreHoles", true))
        return;
    const qint64 nHole = SelectableServices().FindHoleVariable(m_nSimulationId, 1);
    if (nHole == -1)
        return;
    // Values are read for all samples, not just the visible ones, so that a sample number can
    // index them directly.
    const QVector<double> qValues = GetValues(nHole, false);
    QVector<qint64> qKept;
    qKept.reserve(qRemaining.size());
    for (qint64 r : qRemaining) {
        // Only a known value other than 1.0 marks a hole. With values 1, 0 and NoValue, samples 0
        // and 2 are kept and sample 1 goes; a sample beyond the end of the values is kept too.
        const bool bHole = r < qValues.size() && qValues[int(r)] != NoValue && qValues[int(r)] != 1.0;
        if (!bHole)
            qKept.append(r);
    }
    qRemaining = qKept;
}

QList<qint64> CPlaneIntersectDataFilter::GetColumnIds() const
{
    // GetValue answers -5, -6 and -7 with the point's coordinates and -18 with the arc length, so
    // the two methods have to agree on these ids.
    QList<qint64> qIds{-5, -6, -7, -18};
    if (HasTimeColumns())
        qIds << -8 << -9 << -10;
    qIds << VariableColumnIds();
    qIds << FilterTypeColumn;
    return qIds;
}

QString CPlaneIntersectDataFilter::GetColumnName(qint64 nColumnId) const
{
    return SampleColumnName(nColumnId, -5);
}

QIcon CPlaneIntersectDataFilter::GetColumnIcon(qint64 nColumnId) const
{
    return SampleColumnIcon(nColumnId, 1);
}

bool CPlaneIntersectDataFilter::SamplePoint(int nSample, DVector3D& dPoint) const
{
    // A sample number out of range gives -1 and then a null intersector, so the method returns
    // false and leaves dPoint untouched.
    const CPlaneIntersector* pIntersector = m_Intersectors.value(int(m_SampleTimeIndices.value(nSample, -1)), nullptr);
    if (!pIntersector)
        return false;
    const qint64 e = m_SampleSelectableIndices.value(nSample, -1);
    const qint64 p = m_SamplePointIndices.value(nSample, -1);
    if (e < 0 || e >= pIntersector->m_Points.size() || p < 0 || p >= pIntersector->m_Points[int(e)].size())
        return false;
    dPoint = pIntersector->m_Points[int(e)][int(p)];
    return true;
}

double CPlaneIntersectDataFilter::GetValue(int nSample, qint64 nColumnId) const
{
    // Answered before the range check, so even an invalid sample number gives 1.0.
    if (nColumnId == FilterTypeColumn)
        return 1.0;
    if (nColumnId == -1 || nSample < 0 || nSample >= m_SampleTimeIndices.size())
        return NoValue;
    const int t = int(m_SampleTimeIndices[nSample]);
    const double dTime = m_TimeLevels.value(t, -1.0);
    if (nColumnId <= -8 && nColumnId >= -10)
        return TimeColumnValue(nColumnId, dTime);
    if (nColumnId >= 0) {
        const CPlaneIntersector* pIntersector = m_Intersectors.value(t, nullptr);
        return pIntersector ? pIntersector->GetValueAt(nColumnId, m_SampleSelectableIndices[nSample],
                                                       m_SamplePointIndices[nSample])
                            : NoValue;
    }
    if (nColumnId == -18)
        return GetArcLengths().value(nSample, 0.0);
    DVector3D p;
    if (nColumnId <= -5 && nColumnId >= -7 && SamplePoint(nSample, p))
        return p[int(-5 - nColumnId)];
    return NoValue;
}

QVector<double> CPlaneIntersectDataFilter::GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples,
                                                            bool bVisibleOnly) const
{
    QVector<double> qValues;
    if (nColumnId == -1 || !Simulation())
        return qValues;
    // Both ends are inclusive and clamped: with 10 samples, (-3, 99) becomes 0 to 9. A reversed
    // range reserves nothing and returns an empty list.
    const int nFirst = qMax(0, qSamples.first);
    const int nLast = qMin(qSamples.second, m_SampleTimeIndices.size() - 1);
    qValues.reserve(qMax(0, nLast - nFirst + 1));
    const bool bVariable = nColumnId >= 0 && nColumnId != FilterTypeColumn;
    // A variable is read in bulk: one solution per entry and time level.
    QVector<QVector<double>> qLevelValues;
    qint64 nLevel = -1;
    for (int s = nFirst; s <= nLast; ++s) {
        // Hidden samples are left out rather than filled in, so with bVisibleOnly a position in
        // the result is not a sample number.
        if (bVisibleOnly && !IsSampleVisible(s))
            continue;
        if (!bVariable) {
            qValues.append(GetValue(s, nColumnId));
            continue;
        }
        const qint64 t = m_SampleTimeIndices[s];
        // Read again only when the level changes. As samples are ordered by level, 1000 samples
        // over two levels take two bulk reads.
        if (t != nLevel) {
            const CPlaneIntersector* pIntersector = m_Intersectors.value(int(t), nullptr);
            qLevelValues = pIntersector ? pIntersector->SampleVariable(nColumnId) : QVector<QVector<double>>();
            nLevel = t;
        }
        const qint64 e = m_SampleSelectableIndices[s];
        const qint64 p = m_SamplePointIndices[s];
        // The bulk result may hold fewer entries or points than the cut; NoValue fills the gap so
        // that the result stays aligned with the samples.
        const bool bHeld = e >= 0 && e < qLevelValues.size() && p >= 0 && p < qLevelValues.at(int(e)).size();
        qValues.append(bHeld ? qLevelValues.at(int(e)).at(int(p)) : NoValue);
    }
    return qValues;
}

const QVector<double>& CPlaneIntersectDataFilter::GetArcLengths() const
{
    const int nCount = m_SampleTimeIndices.size();
    // Computed on first use and kept until the sample count changes or RebuildSamples clears it.
    if (nCount > 0 && m_ArcLengths.size() == nCount)
        return m_ArcLengths;
    m_ArcLengths.clear();
    if (nCount == 0)
        return m_ArcLengths;
    m_ArcLengths.reserve(nCount);
    DVector3D dPrevious;
    for (int s = 0; s < nCount; ++s) {
        DVector3D p;
        if (!SamplePoint(s, p))
            p = DVector3D();
        // The length restarts at 0 for each time level but runs on across entries, counting the
        // gap between them: points at x = 0 and 3 in one entry and 7 in the next give 0, 3 and 7.
        if (s == 0 || m_SampleTimeIndices[s] != m_SampleTimeIndices[s - 1])
            m_ArcLengths.append(0.0);
        else
            m_ArcLengths.append(m_ArcLengths.last() + (p - dPrevious).Length());
        dPrevious = p;
    }
    return m_ArcLengths;
}

QVector<DVector3D> CPlaneIntersectDataFilter::GetDisplayPoints() const
{
    QVector<DVector3D> qPoints;
    for (int s = 0; s < m_SampleTimeIndices.size(); ++s) {
        DVector3D p;
        if (IsSampleVisible(s) && SamplePoint(s, p))
            qPoints.append(p);
    }
    return qPoints;
}

QByteArray CPlaneIntersectDataFilter::SaveState() const
{
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    WriteBaseState(s);
    // Written after the base state, the order in which RestoreState reads. The manager encodes the
    // items, and its DecodeSelectables turns them back into ids for the filter's view and
    // simulation.
    s << CSelectableManager::Instance()->EncodeSelectables(GetIntersectedItems());
    return qState;
}

bool CPlaneIntersectDataFilter::RestoreState(const QByteArray& qState, double dVersion)
{
    QDataStream s(qState);
    // A base state that cannot be read ends the restore before the chosen items are touched.
    if (!ReadBaseState(s, dVersion))
        return false;
    QByteArray qItems;
    s >> qItems;
    // Setting the items samples the restored plane, which stays where it was
    // while it still lies in the items' range.
    SetIntersectedItems(CSelectableManager::Instance()->DecodeSelectables(qItems, m_nViewId, m_nSimulationId), true);
    return true;
}
