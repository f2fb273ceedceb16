/*
 * Cuts the range between two points into equal slabs and gives the force, moment, area and
 * centroid of the surfaces in each slab. The requested points may hold BoxBound, which
 * UpdateSegmentRange replaces by the subjects' extent; the other steps use the resolved points.
 * RefreshSubject caches slab records per subject and time, SumRows adds them into sample rows, and
 * ValueOf turns a row into a column value. A change that moves slabs or the pivot must invalidate
 * the cache before CalculateAll. A point cloud shows the slab boundaries and follows the same
 * range.
 */
#include "analysis/integration/forcedistributiondatafilter.h"

#include "analysis/analysiskinds.h"
#include "analysis/planeintersector.h"
#include "core/nametables.h"
#include "render/selectable/pointcloudselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"

#include <QColor>
#include <QDataStream>
#include <QPointF>
#include <QTimer>
#include <QtNumeric>

#include <cfloat>
#include <cmath>

namespace {

struct SForceDistributionFilterKind
{
    SForceDistributionFilterKind()
    {
        // Type code 4, the same as in the constructor. The view arrives first but is passed
        // second; both are qint64, so the compiler would not notice a swap.
        AnalysisKinds::SetRestoredFilterFactory(4, [](qint64 nViewId, qint64 nSimulationId, qint64) {
            return new CForceDistributionDataFilter(nSimulationId, nViewId, true);
        });
    }
};
const SForceDistributionFilterKind g_qForceDistributionFilterKind;

// Part of the row names as well as labels: "Segment" + "X" + "Start" is the property that
// DistributionBoundRow recognises.
const char* const g_szDistributionAxes[] = {"X", "Y", "Z"};

bool IsFiniteDistributionPoint(const DVector3D& d)
{
    return std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z);
}

// The force and moment groups: 3..14 and 23..34, four ids per group.
bool IsDistributionVectorColumn(qint64 nColumnId)
{
    return (nColumnId >= 3 && nColumnId <= 14) || (nColumnId >= 23 && nColumnId <= 34);
}

bool IsDistributionColumn(qint64 nColumnId)
{
    // Left out are ids without values here, such as the filter type column, which has a name only;
    // GetValuesInRange answers those with an empty list.
    return nColumnId == 1 || nColumnId == -12 || (nColumnId <= -5 && nColumnId >= -10) ||
           IsDistributionVectorColumn(nColumnId);
}

// The axis (0, 1, 2) of a bound row and whether it is a start; false for
// any other row.
bool DistributionBoundRow(const QString& sName, int& nAxis, bool& bStart)
{
    // "SegmentZEnd" gives axis 2 and bStart false. For any other name the two outputs stay
    // untouched.
    for (int a = 0; a < 3; ++a) {
        for (bool b : {true, false}) {
            if (sName == QString("Segment%1%2").arg(g_szDistributionAxes[a], b ? "Start" : "End")) {
                nAxis = a;
                bStart = b;
                return true;
            }
        }
    }
    return false;
}

void AddDistributionRecord(SForceIntegrationData& sTarget, const SForceIntegrationData& sSource)
{
    sTarget.area += sSource.area;
    sTarget.areaVector += sSource.areaVector;
    sTarget.reservedVector += sSource.reservedVector;
    sTarget.pressureForce += sSource.pressureForce;
    sTarget.pressureMoment += sSource.pressureMoment;
    sTarget.viscousForce += sSource.viscousForce;
    sTarget.viscousMoment += sSource.viscousMoment;
    // Weighted by area; SumRows divides by the total later. Areas 1 and 3 with centroids at x = 0
    // and x = 4 add up to 12, and 12 / 4 gives 3. The time is not added, as the target row carries
    // its own.
    sTarget.centroid += sSource.centroid * sSource.area;
}

} // namespace

CForceDistributionDataFilter::CForceDistributionDataFilter(qint64 nSimulationId, qint64 nViewId, bool bRegister)
    : CIntegrationDataFilter(4, nSimulationId, nViewId, bRegister,
                             {true,
                              tr("Select force coordinates"),
                              {"Pressure", "U", "V", "W", "Temperature", "Factor"},
                              {"Pressure Coordinate", "U Coordinate", "V Coordinate", "W Coordinate",
                               "Temperature Coordinate", "Factor Coordinate"}})
{
    // The rows must exist before the range filter and the connection below; the call also does the
    // first calculation.
    CForceDistributionDataFilter::CreateProperties();
    // Slabs the surfaces do not reach have no area and are left out.
    SetRangeFilter(-12, 1e-20, DBL_MAX);
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableBoundsBuilt, this,
            &CForceDistributionDataFilter::SlotSubjectBoundsBuilt);
}

CForceDistributionDataFilter::~CForceDistributionDataFilter()
{
    // The slots must not hear of the cloud's removal while the filter goes.
    disconnect(CSelectableManager::Instance(), nullptr, this, nullptr);
    // The cloud belongs to this filter and would otherwise stay in the view after it.
    if (ISelectable* pCloud = FindBoundaryCloud())
        CSelectableManager::Instance()->UnregisterSelectable(pCloud, true);
    m_nBoundarySelectableId = -1;
    qDeleteAll(m_qBoundaryIntersectors);
    m_qBoundaryIntersectors.clear();
}

void CForceDistributionDataFilter::CreateProperties()
{
    AddSourceRows();
    const QString sSource("Sample Source");
    const QString sPick(":/Icons/pick.png");
    SetProperty(CDataProperty(sSource, "EvaluateIndividually", "Evaluate Individually", 7, "0"));
    SetProperty(CDataProperty(sSource, "DistributionDirection", "Distribution Direction",
                              QStringList{"X", "Y", "Z", "Custom"}, "1"));
    for (const char* szAxis : g_szDistributionAxes) {
        SetProperty(CDataProperty(sSource, QString("Segment%1Start").arg(szAxis), QString("%1 Start").arg(szAxis),
                                  "Minimum", sPick, QString(), false, 2));
        SetProperty(CDataProperty(sSource, QString("Segment%1End").arg(szAxis), QString("%1 End").arg(szAxis),
                                  "Maximum", sPick, QString(), false, 2));
    }
    SetProperty(CDataProperty(sSource, "SegmentStart", "Segment Start", "0, 0, 0", sPick, QString(), false, 3));
    SetProperty(CDataProperty(sSource, "SegmentEnd", "Segment End", "1, 0, 0", sPick, QString(), false, 3));
    SetProperty(CDataProperty(sSource, "SegmentCount", "Segment Count",
                              QPoint(int(MinSegmentCount), int(MaxSegmentCount)), QString(), "5", false));
    const QString sOptions("Sample Options");
    SetProperty(CDataProperty(sOptions, "PivotPoint", "Pivot Point", "0, 0, 0", sPick, QString(), false, 3));
    SetProperty(CDataProperty(sOptions, "ProjectDirection", "Project Direction", false, "1, 0, 0", QString(), 3));
    SetProperty(CDataProperty(sOptions, "StaticPressure", "Static Pressure", false, "0", QString(), 2));
    AddCoordinateRows();
    SetProperty(CDataProperty("Sample Data", "NormalizeByArea", "Normalize By Area", 7, "0"));
    AddTimeRows();
    // The direction row starts at "1", the Y axis, so only the Y bound rows stay visible, just as
    // ShowBoundRows(1) would leave them.
    for (const char* szRow : {"EvaluateIndividually", "SegmentXStart", "SegmentXEnd", "SegmentZStart", "SegmentZEnd",
                              "SegmentStart", "SegmentEnd"})
        GetProperty(szRow).SetBool("IsVisible", false, true);
    CalculateAll();
    UpdateBoundarySelectable();
}

bool CForceDistributionDataFilter::CanToggleVisible() const
{
    return true;
}

qint64 CForceDistributionDataFilter::GetSegmentCount() const
{
    // Limits the count on every read, so slabs, rows and planes agree even while the row holds a
    // number outside the range.
    return qBound(MinSegmentCount, GetPropertyInt("SegmentCount", 1), MaxSegmentCount);
}

void CForceDistributionDataFilter::ClampSegmentCountRow()
{
    const qint64 nCount = GetSegmentCount();
    // Writes the limited count back, so that the row shows the number really used; called when the
    // row was edited or restored.
    if (GetPropertyInt("SegmentCount", 1) != nCount)
        GetProperty("SegmentCount").SetString("Value", QString::number(nCount), QString());
}

int CForceDistributionDataFilter::GetDirectionIndex() const
{
    // 0, 1 and 2 are the axes X, Y and Z; 3 is the custom direction between two points.
    return int(qBound<qint64>(0, GetPropertyInt("DistributionDirection", 1), 3));
}

qint64 CForceDistributionDataFilter::GetRowsPerTime() const
{
    const qint64 n = GetSegmentCount();
    // With 5 slabs and 2 subjects this is 10 rows when evaluated individually, and 5 when the
    // subjects are added together.
    return GetPropertyBool("EvaluateIndividually", false) ? n * m_qSelectableIds.size() : n;
}

DVector3D CForceDistributionDataFilter::GetDistributionDirection() const
{
    // A valid range has two different points, so there is a length to normalize; without one, X
    // stands in.
    return m_bSegmentRangeValid ? (m_dResolvedEnd - m_dResolvedStart).Normalized() : DVector3D(1, 0, 0);
}

QPointF CForceDistributionDataFilter::GetPlaneOffsetRange() const
{
    if (!m_bSegmentRangeValid)
        return QPointF(0, 1);
    const DVector3D d = GetDistributionDirection();
    const double a = d.Dot(m_dResolvedStart);
    const double b = d.Dot(m_dResolvedEnd);
    // Offsets are the negated positions along the direction, so the bounds change places to keep
    // the smaller first. Points at x = 0 and x = 10 with direction (1, 0, 0) give -10 to 0.
    return QPointF(-qMax(a, b), -qMin(a, b));
}

DVector3D CForceDistributionDataFilter::GetProjectDirection() const
{
    const DVector3D d = GetPropertyDVector3D("ProjectDirection", DVector3D(1, 0, 0));
    return IsFiniteDistributionPoint(d) ? d.Normalized() : DVector3D(1, 0, 0);
}

void CForceDistributionDataFilter::UpdateSegmentRange()
{
    // Without subjects there is no range at all. The requested points are copied and stay
    // unchanged, so a later box can be resolved from them again.
    m_bSegmentRangeValid = !m_qSelectableIds.isEmpty();
    m_dResolvedStart = m_dSegmentStart;
    m_dResolvedEnd = m_dSegmentEnd;
    const CSelectableManager* pSelectables = CSelectableManager::Instance();
    bool bHaveMin = false, bHaveMax = false;
    DVector3D dMin, dMax;
    for (int c = 0; c < 3; ++c) {
        // With direction Y and both bound rows empty, the points (0, BoxBound, 0) become (0,
        // lowest y, 0) and (0, highest y, 0). The extent is asked for once, and only if some
        // coordinate needs it.
        if (m_dResolvedStart[c] == BoxBound) {
            if (!bHaveMin) {
                dMin = pSelectables->GetExtentMin(m_qSelectableIds);
                bHaveMin = true;
            }
            m_dResolvedStart[c] = dMin[c];
            // An extent still at the largest double in either sign holds no real bounds, so the
            // range waits until they are built.
            if (dMin[c] == DBL_MAX || dMin[c] == -DBL_MAX)
                m_bSegmentRangeValid = false;
        }
    }
    for (int c = 0; c < 3; ++c) {
        if (m_dResolvedEnd[c] == BoxBound) {
            if (!bHaveMax) {
                dMax = pSelectables->GetExtentMax(m_qSelectableIds);
                bHaveMax = true;
            }
            m_dResolvedEnd[c] = dMax[c];
            if (dMax[c] == DBL_MAX || dMax[c] == -DBL_MAX)
                m_bSegmentRangeValid = false;
        }
    }
    // Equal points, as from a subject that is flat along the axis, give no direction and no slabs.
    if (!IsFiniteDistributionPoint(m_dResolvedStart) || !IsFiniteDistributionPoint(m_dResolvedEnd) || m_dResolvedStart == m_dResolvedEnd)
        m_bSegmentRangeValid = false;
}

bool CForceDistributionDataFilter::UsesSubjectBox() const
{
    // Fixed points do not depend on the subjects' extent, so the slot below can ignore new bounds
    // for them.
    for (int c = 0; c < 3; ++c)
        if (m_dSegmentStart[c] == BoxBound || m_dSegmentEnd[c] == BoxBound)
            return true;
    return false;
}

void CForceDistributionDataFilter::SlotSubjectBoundsBuilt(ISelectable* pSelectable)
{
    // Many subjects may report in one go; the pending flag folds their signals into a single
    // check.
    if (m_bBoxCheckPending || !pSelectable || !UsesSubjectBox() || !m_qSelectableIds.contains(pSelectable->GetId()))
        return;
    m_bBoxCheckPending = true;
    // Runs from the event loop, after the current signal is done. With this as the context object,
    // the call is dropped if the filter is deleted first.
    QTimer::singleShot(0, this, &CForceDistributionDataFilter::ResolveMovedBox);
}

void CForceDistributionDataFilter::ResolveMovedBox()
{
    // Cleared before anything can return, or later bounds signals would be ignored for good.
    m_bBoxCheckPending = false;
    if (!Simulation())
        return;
    const bool bValid = m_bSegmentRangeValid;
    const DVector3D dStart = m_dResolvedStart;
    const DVector3D dEnd = m_dResolvedEnd;
    UpdateSegmentRange();
    // Nothing to do when the range resolves to the same points, or was and stays invalid; the
    // points of an invalid range do not count.
    if (m_bSegmentRangeValid == bValid && (!bValid || (m_dResolvedStart == dStart && m_dResolvedEnd == dEnd)))
        return;
    // The slabs moved: what the subjects held belongs to the old ones.
    m_qCache.Invalidate(-1);
    CalculateAll();
    UpdateBoundarySelectable();
}

void CForceDistributionDataFilter::PrepareCalculation()
{
    // Resolves the range that RefreshSubject, SumRows and CountSamples then rely on.
    UpdateSegmentRange();
}

void CForceDistributionDataFilter::RefreshSubject(int nSubject, ISelectable* pSelectable)
{
    // A subject that is not in the view keeps what it held.
    if (!m_bSegmentRangeValid || !pSelectable)
        return;
    const qint64 n = GetSegmentCount();
    const DVector3D dDirection = GetDistributionDirection();
    const QPointF qRange = GetPlaneOffsetRange();
    const DVector3D dPivot = GetPropertyDVector3D("PivotPoint", DVector3D());
    // Everything the integration depends on is fixed before the refresh, so all times of a subject
    // share the same slabs and pivot.
    m_qCache.Refresh(nSubject, m_qPhysicalTimes, [&](double dTime) {
        // n slabs lie between n + 1 planes, so 5 segments ask for 6.
        QVector<SForceIntegrationData> qRecords = pSelectable->integrateForce(
            dDirection, qRange, n + 1, dPivot, GetCoordinateVariable(0), GetCoordinateVariable(1),
            GetCoordinateVariable(2), GetCoordinateVariable(3), GetCoordinateVariable(4), GetCoordinateVariable(5),
            dTime);
        // Cuts records beyond the slab count. A shorter answer is allowed, as SumRows fills the
        // gap with empty records.
        if (qRecords.size() > n)
            qRecords.resize(int(n));
        return qRecords;
    });
}

void CForceDistributionDataFilter::FinishCalculation()
{
    SumRows();
}

void CForceDistributionDataFilter::SumRows()
{
    // Cleared first, so an invalid range leaves no old rows behind, in line with the count of 0
    // from CountSamples.
    m_qSegmentRows.clear();
    if (m_qPhysicalTimes.isEmpty() || !m_bSegmentRangeValid)
        return;
    const int n = int(GetSegmentCount());
    const bool bIndividually = GetPropertyBool("EvaluateIndividually", false);
    const int nRows = int(GetRowsPerTime());
    const SForceIntegrationData sNone;
    for (int k = 0; k < m_qPhysicalTimes.size(); ++k) {
        SForceIntegrationData sEmpty;
        sEmpty.time = m_qPhysicalTimes[k];
        // The rows get their time here, so a slab that no subject reaches still knows it.
        QVector<SForceIntegrationData> qBlock(nRows, sEmpty);
        for (int j = 0; j < m_qSelectableIds.size(); ++j) {
            const QVector<SForceIntegrationData>* pHeld = m_qCache.Find(j, k);
            for (int s = 0; s < n; ++s) {
                // A subject with nothing cached for this time, or with too few slabs, adds an
                // empty record.
                const SForceIntegrationData& sSource = pHeld && s < pHeld->size() ? pHeld->at(s) : sNone;
                // Evaluated individually, the rows run subject by subject: with 5 slabs, slab 2 of
                // subject 1 is row 7. Otherwise the subjects add into the slab's single row.
                AddDistributionRecord(qBlock[bIndividually ? j * n + s : s], sSource);
            }
        }
        for (SForceIntegrationData& r : qBlock)
            if (r.area != 0.0)
                r.centroid = r.centroid * (1.0 / r.area);
        m_qSegmentRows.append(qBlock);
    }
}

qint64 CForceDistributionDataFilter::CountSamples() const
{
    // One block of rows per time: 3 times with 5 rows give 15 samples. Must match the blocks that
    // SumRows builds.
    return m_bSegmentRangeValid ? qint64(m_qPhysicalTimes.size()) * GetRowsPerTime() : 0;
}

SForceIntegrationData CForceDistributionDataFilter::GetRow(qint64 nSample) const
{
    return RowAt(nSample, GetRowsPerTime());
}

SForceIntegrationData CForceDistributionDataFilter::RowAt(qint64 nSample, qint64 nRows) const
{
    // The row count comes from the caller, so a run over many samples does not read the properties
    // for each. Outside the stored rows the answer is an empty record.
    if (nRows <= 0 || nSample < 0)
        return SForceIntegrationData();
    // With 5 rows per time, sample 7 is row 2 of the second time.
    const qint64 nBlock = nSample / nRows;
    const qint64 nRow = nSample % nRows;
    if (nBlock >= m_qSegmentRows.size() || nRow >= m_qSegmentRows[int(nBlock)].size())
        return SForceIntegrationData();
    return m_qSegmentRows[int(nBlock)][int(nRow)];
}

QList<qint64> CForceDistributionDataFilter::GetColumnIds() const
{
    QList<qint64> qIds;
    if (HasTimeColumns())
        qIds << -8 << -9 << -10;
    // Lists one id per vector group, the one projected on the project direction. The other ids of
    // a group, such as the length at 4, are not listed, though ValueOf answers them.
    qIds << 1 << -5 << -6 << -7 << 3 << 7 << 11 << 23 << 27 << 31 << -12;
    return qIds;
}

QString CForceDistributionDataFilter::GetColumnName(qint64 nColumnId) const
{
    if (nColumnId == 1)
        return QStringLiteral("Segment Index");
    if (nColumnId == -12)
        return QStringLiteral("Area");
    if (IsDistributionVectorColumn(nColumnId)) {
        static const char* const s_szParts[] = {"Total", "Pressure", "Viscous"};
        const bool bMoment = nColumnId >= 23;
        // Groups are four ids wide: 3 gives "Force [Total]", and 27 gives (27 - 23) / 4 = 1, so
        // "Moment [Pressure]".
        return QString("%1 [%2]").arg(bMoment ? "Moment" : "Force", s_szParts[(nColumnId - (bMoment ? 23 : 3)) / 4]);
    }
    if (nColumnId == FilterTypeColumn || (nColumnId <= -5 && nColumnId >= -10))
        return SpecialColumnName(nColumnId);
    return QString();
}

QIcon CForceDistributionDataFilter::GetColumnIcon(qint64 nColumnId) const
{
    const QString sPath = SpecialColumnIconPath(nColumnId);
    return sPath.isEmpty() ? GetDataLocationIcon(1) : QIcon(sPath);
}

CForceDistributionDataFilter::SReading CForceDistributionDataFilter::Read() const
{
    // Gathers the settings once, so that one range of values is computed from a single state
    // without repeated property look-ups.
    SReading s;
    s.m_dStaticPressure = GetPropertyDouble("StaticPressure", 0.0);
    s.m_dProjection = GetProjectDirection();
    s.m_bNormalize = GetPropertyBool("NormalizeByArea", false);
    s.m_nSegments = GetSegmentCount();
    s.m_nRows = GetRowsPerTime();
    return s;
}

double CForceDistributionDataFilter::ValueOf(qint64 nSample, qint64 nColumnId, const SReading& sReading) const
{
    if (nColumnId == -1 || nSample < 0 || nSample >= m_nSampleCount || sReading.m_nRows <= 0)
        return double(MissingValue);
    const SForceIntegrationData sRow = RowAt(nSample, sReading.m_nRows);
    if (!Simulation())
        return double(MissingValue);
    // The modulo uses slabs, not rows: evaluated individually with 5 slabs, row 7 is segment 2 of
    // the second subject.
    if (nColumnId == 1)
        return double(nSample % sReading.m_nSegments);
    if (nColumnId <= -8 && nColumnId >= -10)
        return TimeColumnValue(nColumnId, sRow.time);
    // -5, -6 and -7 give the indices 0, 1 and 2 of the centroid.
    if (nColumnId <= -5 && nColumnId >= -7)
        return sRow.centroid[int(-5 - nColumnId)];
    if (nColumnId == -12)
        return sRow.area;
    if (!IsDistributionVectorColumn(nColumnId))
        return double(MissingValue);
    const bool bMoment = nColumnId >= 23;
    // The offset holds both choices: divided by 4 it gives the part, and its parity gives
    // projection or length. Column 8 has offset 5, so part 1 (pressure) and the length.
    const qint64 nOffset = nColumnId - (bMoment ? 23 : 3);
    const int nPart = int(nOffset / 4);
    const double p = sReading.m_dStaticPressure;
    DVector3D dVector;
    // Static pressure is added here, not in the integration, so changing it needs no new
    // integration. reservedVector does for the moment what areaVector does for the force.
    if (nPart < 2)
        dVector = bMoment ? sRow.pressureMoment + sRow.reservedVector * p : sRow.pressureForce + sRow.areaVector * p;
    // Part 0 has pressure and viscous together, part 1 pressure alone, part 2 viscous alone.
    if (nPart != 1)
        dVector = dVector + (bMoment ? sRow.viscousMoment : sRow.viscousForce);
    // The projection keeps a sign, the length does not.
    double dValue = nOffset % 2 == 0 ? dVector.Dot(sReading.m_dProjection) : dVector.Length();
    // Rows without area stay as they are, which avoids a division by zero.
    if (sReading.m_bNormalize && sRow.area > 0.0)
        dValue /= sRow.area;
    return dValue;
}

double CForceDistributionDataFilter::GetValue(int nSample, qint64 nColumnId) const
{
    return ValueOf(nSample, nColumnId, Read());
}

QVector<double> CForceDistributionDataFilter::GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples,
                                                               bool bVisibleOnly) const
{
    // Read once for the whole range; GetValue reads the settings anew for each sample.
    const SReading sReading = Read();
    if (nColumnId == -1 || sReading.m_nRows <= 0 || !IsDistributionColumn(nColumnId))
        return QVector<double>();
    return CollectValues(qSamples, bVisibleOnly,
                         [&](int nSample) { return ValueOf(nSample, nColumnId, sReading); });
}

QByteArray CForceDistributionDataFilter::SaveState() const
{
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    WriteIntegrationState(s);
    // The requested points are written, not the resolved ones, so a BoxBound coordinate stays
    // bound to the box after loading. RestoreState reads the six numbers in this order.
    s << m_dSegmentStart.x << m_dSegmentStart.y << m_dSegmentStart.z << m_dSegmentEnd.x << m_dSegmentEnd.y
      << m_dSegmentEnd.z;
    return qState;
}

bool CForceDistributionDataFilter::RestoreState(const QByteArray& qState, double dVersion)
{
    QDataStream s(qState);
    QVector<qint64> qCoordinates, qRangeColumns, qSubjects;
    if (!ReadIntegrationState(s, dVersion, qCoordinates, qRangeColumns, qSubjects))
        return false;
    DVector3D dStart, dEnd;
    s >> dStart.x >> dStart.y >> dStart.z >> dEnd.x >> dEnd.y >> dEnd.z;
    // Checked before the points and the lists read above are applied, so a record that ends too
    // early does not replace them.
    if (s.status() != QDataStream::Ok)
        return false;
    ApplyIntegrationState(qCoordinates, qRangeColumns, qSubjects);
    m_dSegmentStart = dStart;
    m_dSegmentEnd = dEnd;
    // The limit must hold before the calculation, which takes its slab count from this row.
    ClampSegmentCountRow();
    for (CPlaneIntersector* p : m_qBoundaryIntersectors)
        p->SetItems(m_qSelectableIds);
    CalculateAll();
    UpdateBoundarySelectable();
    return true;
}

void CForceDistributionDataFilter::SetSelectables(const QVector<qint64>& qIds)
{
    const QVector<qint64> qOld = m_qSelectableIds;
    CIntegrationDataFilter::SetSelectables(qIds);
    // Compared after the base has taken the list, so what counts is the list really held; an
    // unchanged one costs no new cut.
    if (m_qSelectableIds == qOld)
        return;
    for (CPlaneIntersector* p : m_qBoundaryIntersectors)
        p->SetItems(m_qSelectableIds);
    UpdateBoundarySelectable();
}

void CForceDistributionDataFilter::TriggerPropertyAction(const QString& sName)
{
    int nAxis = 0;
    bool bStart = false;
    if (sName == QLatin1String("SegmentStart") || sName == QLatin1String("SegmentEnd") ||
        sName == QLatin1String("PivotPoint"))
        RequestPick(sName, -1);
    else if (DistributionBoundRow(sName, nAxis, bStart))
        RequestPick(sName, nAxis);
    else
        CIntegrationDataFilter::TriggerPropertyAction(sName);
}

bool CForceDistributionDataFilter::TakeRequestedPoints(const DVector3D& dStart, const DVector3D& dEnd)
{
    // False means that nothing moved; SetPropertyParameter then returns without calling the base.
    if (dStart == m_dSegmentStart && dEnd == m_dSegmentEnd)
        return false;
    m_dSegmentStart = dStart;
    m_dSegmentEnd = dEnd;
    // Cached records belong to the old slabs. The order matters: store the points, drop the cache,
    // calculate, then redraw the boundaries from the new range.
    m_qCache.Invalidate(-1);
    CalculateAll();
    UpdateBoundarySelectable();
    return true;
}

void CForceDistributionDataFilter::ShowBoundRows(int nDirection)
{
    for (int a = 0; a < 3; ++a) {
        // At most one axis pair is shown; direction 3 hides all three and shows the two point rows
        // instead.
        SetPropertyVisible(QString("Segment%1Start").arg(g_szDistributionAxes[a]), a == nDirection);
        SetPropertyVisible(QString("Segment%1End").arg(g_szDistributionAxes[a]), a == nDirection);
    }
    SetPropertyVisible("SegmentStart", nDirection == 3);
    SetPropertyVisible("SegmentEnd", nDirection == 3);
}

void CForceDistributionDataFilter::SetPropertyParameter(const QString& sName, const QString& sKey)
{
    // Only a changed value matters here. Other keys go straight to the base, while values are
    // handled first and then passed on.
    if (sKey != QLatin1String("Value")) {
        CIntegrationDataFilter::SetPropertyParameter(sName, sKey);
        return;
    }
    int nAxis = 0;
    bool bStart = false;
    if (sName == QLatin1String("Color")) {
        // Repaints the cloud; the calculated values do not depend on the colour.
        UpdateBoundarySelectable();
    } else if (sName == QLatin1String("IsVisible")) {
        UpdateBoundaryVisibility();
    } else if (sName == QLatin1String("StaticPressure") || sName == QLatin1String("ProjectDirection") ||
               sName == QLatin1String("NormalizeByArea")) {
        // The values moved: the range filters judge them again.
        ApplyFilters(-1, true);
        emit SignalSampleDataChanged(m_nId);
    } else if (sName == QLatin1String("SegmentStart") || sName == QLatin1String("SegmentEnd")) {
        // The point rows belong to a custom direction; while an axis is
        // chosen the requested points follow the axis rows alone.
        if (GetDirectionIndex() == 3) {
            const bool bIsStart = sName == QLatin1String("SegmentStart");
            const DVector3D dCurrent = bIsStart ? m_dSegmentStart : m_dSegmentEnd;
            // An emptied row goes back to the default point, (0, 0, 0) or (1, 0, 0); text that
            // gives no finite point keeps the current one.
            DVector3D dNew = bIsStart ? DVector3D() : DVector3D(1, 0, 0);
            if (!GetPropertyString(sName, QString()).trimmed().isEmpty()) {
                dNew = GetPropertyDVector3D(sName, dCurrent);
                if (!IsFiniteDistributionPoint(dNew))
                    dNew = dCurrent;
            }
            if (!TakeRequestedPoints(bIsStart ? dNew : m_dSegmentStart, bIsStart ? m_dSegmentEnd : dNew))
                return;
        }
    } else if (DistributionBoundRow(sName, nAxis, bStart)) {
        // Only the rows of the chosen axis are shown and move the points.
        if (nAxis == GetDirectionIndex()) {
            DVector3D dStart = m_dSegmentStart;
            DVector3D dEnd = m_dSegmentEnd;
            DVector3D& dPoint = bStart ? dStart : dEnd;
            if (GetPropertyString(sName, QString()).trimmed().isEmpty()) {
                // An empty bound row means the edge of the subjects' box.
                dPoint[nAxis] = BoxBound;
            } else {
                // NaN marks text that is not a number; the finite test then leaves the held
                // coordinate in place.
                const double d = GetPropertyDouble(sName, qQNaN());
                if (std::isfinite(d))
                    dPoint[nAxis] = d;
            }
            if (!TakeRequestedPoints(dStart, dEnd))
                return;
        }
    } else if (sName == QLatin1String("DistributionDirection")) {
        const int v = GetDirectionIndex();
        ShowBoundRows(v);
        DVector3D dStart, dEnd(1, 0, 0);
        if (v <= 2) {
            const QString sAxis = g_szDistributionAxes[v];
            const QString sStartRow = QString("Segment%1Start").arg(sAxis);
            const QString sEndRow = QString("Segment%1End").arg(sAxis);
            // Unlike an edit of a single row, unreadable text cannot fall back on the held point,
            // which belongs to the previous direction, so fixed numbers are used.
            const auto fBound = [this](const QString& sRow, double dUnreadable) {
                if (GetPropertyString(sRow, QString()).trimmed().isEmpty())
                    return BoxBound;
                const double d = GetPropertyDouble(sRow, qQNaN());
                return std::isfinite(d) ? d : dUnreadable;
            };
            dStart = DVector3D();
            dEnd = DVector3D();
            // The other two coordinates stay 0, which keeps the direction on the axis. Z with an
            // empty start and an end of 5 gives (0, 0, BoxBound) and (0, 0, 5).
            dStart[v] = fBound(sStartRow, 0.0);
            dEnd[v] = fBound(sEndRow, 1.0);
        } else {
            const auto fPoint = [this](const QString& sRow, const DVector3D& dDefault) {
                const DVector3D d = GetPropertyDVector3D(sRow, dDefault);
                return IsFiniteDistributionPoint(d) ? d : dDefault;
            };
            dStart = fPoint("SegmentStart", DVector3D());
            dEnd = fPoint("SegmentEnd", DVector3D(1, 0, 0));
        }
        if (!TakeRequestedPoints(dStart, dEnd))
            return;
    } else if (sName == QLatin1String("EvaluateIndividually")) {
        // The cache stays valid, as it holds each subject separately; only the way SumRows lays
        // out the rows changes.
        CalculateAll();
    } else if (sName == QLatin1String("PivotPoint")) {
        // Moments were integrated about the old pivot, so the cache goes. The slabs stay where
        // they are and the boundary cloud needs no update.
        m_qCache.Invalidate(-1);
        CalculateAll();
    } else if (sName == QLatin1String("SegmentCount")) {
        ClampSegmentCountRow();
        // Another count means other slabs for the same range, so no cached record fits any more.
        m_qCache.Invalidate(-1);
        CalculateAll();
        UpdateBoundarySelectable();
    }
    CIntegrationDataFilter::SetPropertyParameter(sName, sKey);
}

QVector<QVector<DVector3D>> CForceDistributionDataFilter::BuildBoundaryLines()
{
    QVector<QVector<DVector3D>> qLines;
    if (!m_bSegmentRangeValid)
        return qLines;
    const qint64 n = GetSegmentCount();
    const DVector3D d = GetDistributionDirection();
    // The boundaries are cut at the first time only, or at -1 when there are no times.
    const double dTime = m_qPhysicalTimes.isEmpty() ? -1.0 : m_qPhysicalTimes.first();
    for (qint64 i = 0; i <= n; ++i) {
        // n slabs have n + 1 boundaries: from x = 0 to x = 10 with 5 slabs they lie at 0, 2, 4, 6,
        // 8 and 10.
        const DVector3D p = m_dResolvedStart + (m_dResolvedEnd - m_dResolvedStart) * (double(i) / double(n));
        // Intersectors are kept between calls and added only when the count grows; the loop at the
        // end deletes the surplus after it shrinks.
        if (i >= m_qBoundaryIntersectors.size())
            m_qBoundaryIntersectors.append(new CPlaneIntersector(m_nSimulationId, m_nViewId, -1));
        CPlaneIntersector* pIntersector = m_qBoundaryIntersectors[int(i)];
        pIntersector->SetTime(dTime);
        // The plane is given by its position along the direction, without the negation used in
        // GetPlaneOffsetRange.
        pIntersector->SetPlane(d, p.Dot(d));
        pIntersector->SetItems(m_qSelectableIds);
        pIntersector->CalculateAll();
        // Takes no more curves than there are subjects, even if the intersector holds more.
        const int nCurves = qMin(pIntersector->m_Points.size(), m_qSelectableIds.size());
        for (int c = 0; c < nCurves; ++c)
            qLines.append(pIntersector->m_Points[c]);
    }
    while (m_qBoundaryIntersectors.size() > n + 1)
        delete m_qBoundaryIntersectors.takeLast();
    return qLines;
}

QVector<DVector3D> CForceDistributionDataFilter::BoundaryPoints()
{
    // The cloud takes one list of points: the curves go in as their points.
    QVector<DVector3D> qPoints;
    for (const QVector<DVector3D>& qLine : BuildBoundaryLines())
        qPoints += qLine;
    return qPoints;
}

ISelectable* CForceDistributionDataFilter::FindBoundaryCloud() const
{
    // The cloud is kept by id and looked up on each use, so callers have to expect null.
    return m_nBoundarySelectableId == -1
               ? nullptr
               : CSelectableManager::Instance()->GetSelectable(-1, -1, m_nBoundarySelectableId);
}

void CForceDistributionDataFilter::CreateBoundarySelectable()
{
    // One cloud per filter; with an id set, callers change the existing cloud instead.
    if (m_nBoundarySelectableId != -1)
        return;
    auto* pCloud = new CPointCloudSelectable(0, m_nSimulationId, m_nViewId, -1, BoundaryPoints(), true);
    pCloud->SetWireframeColor(GetProperty("Color").GetColor("Value", QColor(Qt::black)), false);
    pCloud->SetVisible(true, false);
    m_nBoundarySelectableId = pCloud->GetId();
    SelectableServices().RedrawViewers(m_nViewId);
}

void CForceDistributionDataFilter::UpdateBoundaryVisibility()
{
    const bool bVisible = GetPropertyBool("IsVisible", true);
    if (m_nBoundarySelectableId == -1) {
        // While the filter is hidden no cloud is made, so the first cut happens when it is shown.
        if (!bVisible)
            return;
        CreateBoundarySelectable();
        return;
    }
    auto* pCloud = dynamic_cast<CPointCloudSelectable*>(FindBoundaryCloud());
    if (!pCloud)
        return;
    // The boundaries may have moved while they were hidden.
    if (bVisible)
        pCloud->SetPoints(BoundaryPoints());
    pCloud->SetVisible(bVisible, false);
    SelectableServices().RedrawViewers(m_nViewId);
}

void CForceDistributionDataFilter::UpdateBoundarySelectable()
{
    // A hidden boundary is not cut again; UpdateBoundaryVisibility fetches new points when it is
    // shown.
    if (!GetPropertyBool("IsVisible", true))
        return;
    if (m_nBoundarySelectableId == -1) {
        CreateBoundarySelectable();
        return;
    }
    auto* pCloud = dynamic_cast<CPointCloudSelectable*>(FindBoundaryCloud());
    if (!pCloud)
        return;
    pCloud->SetPoints(BoundaryPoints());
    pCloud->SetWireframeColor(GetProperty("Color").GetColor("Value", QColor(Qt::black)), false);
    SelectableServices().RedrawViewers(m_nViewId);
}
