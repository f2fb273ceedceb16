/*
 * Integrates pressure and viscous forces and moments over chosen surfaces and shows them as drag,
 * side and lift components. Creating the filter adds its rows and runs the base's CalculateAll,
 * which calls RefreshSubject for each subject to fill the record cache. Reading goes the other
 * way: GetValue and GetValuesInRange take the reference values from the properties, and ValueOf
 * finds the cached record and projects it. A new pivot therefore needs a new integration, while a
 * new direction, pressure or normaliser just has the stored records read differently.
 */
#include "analysis/integration/forceintegrationdatafilter.h"

#include "analysis/analysiskinds.h"
#include "core/nametables.h"

#include <QPointF>

namespace {

// Its constructor registers the factory for type code 5 as a side effect of static initialisation,
// so no other code has to call it. The factory receives the view before the simulation while the
// filter's constructor takes them the other way round; both are qint64, so a swap would compile
// unnoticed.
struct SForceIntegrationFilterKind
{
    SForceIntegrationFilterKind()
    {
        AnalysisKinds::SetRestoredFilterFactory(5, [](qint64 nViewId, qint64 nSimulationId, qint64) {
            return new CForceIntegrationDataFilter(nSimulationId, nViewId, true);
        });
    }
};
const SForceIntegrationFilterKind g_qForceIntegrationFilterKind;

// The force and moment columns: three directions each of total, pressure and
// viscous forces (3..13) and moments (23..33).
const qint64 g_nForceIntegrationColumns[] = {3, 4, 5, 7, 8, 9, 11, 12, 13, 23, 24, 25, 27, 28, 29, 31, 32, 33};

// The ids run in groups of three with a gap after each, so a plain range test would not do: 5 and
// 7 are columns, 6 is not.
bool IsForceIntegrationColumn(qint64 nColumnId)
{
    for (qint64 n : g_nForceIntegrationColumns)
        if (n == nColumnId)
            return true;
    return false;
}

} // namespace

CForceIntegrationDataFilter::CForceIntegrationDataFilter(qint64 nSimulationId, qint64 nViewId, bool bRegister)
    : CIntegrationDataFilter(5, nSimulationId, nViewId, bRegister,
                             {true,
                              tr("Select force coordinates"),
                              {"Pressure", "U", "V", "W", "Temperature", "Factor"},
                              {"Pressure Coordinate", "U Coordinate", "V Coordinate", "W Coordinate",
                               "Temperature Coordinate", "Factor Coordinate"}})
{
    // The qualified name states that this class's version runs: during construction a virtual call
    // cannot reach a further derived class.
    CForceIntegrationDataFilter::CreateProperties();
}

CForceIntegrationDataFilter::~CForceIntegrationDataFilter() = default;

void CForceIntegrationDataFilter::CreateProperties()
{
    // The order of these calls is the order in which the rows are set, and the calculation has to
    // come last because it reads the pivot and the time rows.
    AddSourceRows();
    const QString sOptions("Sample Options");
    SetProperty(CDataProperty(sOptions, "PivotPoint", "Pivot Point", "0, 0, 0", ":/Icons/pick.png", QString(), false,
                              3));
    SetProperty(CDataProperty(sOptions, "ProjectDirection0", "Drag Direction", false, "1, 0, 0", QString(), 3));
    SetProperty(CDataProperty(sOptions, "ProjectDirection1", "Side Direction", false, "0, 1, 0", QString(), 3));
    SetProperty(CDataProperty(sOptions, "ProjectDirection2", "Lift Direction", false, "0, 0, 1", QString(), 3));
    SetProperty(CDataProperty(sOptions, "StaticPressure", "Static Pressure", false, "0", QString(), 2));
    const QString sReference("Reference Values");
    SetProperty(CDataProperty(sReference, "DynamicPressure", "Dynamic Pressure", false, "1", QString(), 2));
    SetProperty(CDataProperty(sReference, "RefArea", "Reference Area", false, "1", QString(), 2));
    AddCoordinateRows();
    AddTimeRows();
    CalculateAll();
}

void CForceIntegrationDataFilter::RefreshSubject(int nSubject, ISelectable* pSelectable)
{
    // Records hold moments about this pivot, but the cache matches them by time alone. Whoever
    // changes the pivot must invalidate the cache first, as SetPropertyParameter does.
    const DVector3D dPivot = GetPropertyDVector3D("PivotPoint", DVector3D());
    // The function runs just for times without a valid cached record. It may capture by reference
    // because Refresh calls it before returning.
    m_qCache.Refresh(nSubject, m_qPhysicalTimes, [&](double dTime) {
        // A zero direction with two boundaries: one record of the whole surface.
        SForceIntegrationData sRecord;
        if (pSelectable) {
            const QVector<SForceIntegrationData> q = pSelectable->integrateForce(
                DVector3D(), QPointF(0, 0), 2, dPivot, GetCoordinateVariable(0), GetCoordinateVariable(1),
                GetCoordinateVariable(2), GetCoordinateVariable(3), GetCoordinateVariable(4),
                GetCoordinateVariable(5), dTime);
            // An empty result, like a null surface, leaves the default record in place, so the row
            // still has one record per time.
            if (!q.isEmpty())
                sRecord = q.first();
        }
        // The time is set even when nothing was integrated, because the time columns are computed
        // from the record's time.
        sRecord.time = dTime;
        return sRecord;
    });
}

QList<qint64> CForceIntegrationDataFilter::GetColumnIds() const
{
    QList<qint64> qIds{SelectableColumn, -12};
    for (qint64 n : g_nForceIntegrationColumns)
        qIds.append(n);
    // Time columns are listed while there are several levels to tell apart; their names and values
    // are still answered when they are not listed.
    if (HasTimeColumns())
        qIds << -8 << -9 << -10;
    return qIds;
}

QString CForceIntegrationDataFilter::GetColumnName(qint64 nColumnId) const
{
    if (nColumnId == SelectableColumn)
        return QStringLiteral("Subject");
    if (nColumnId == -12)
        return QStringLiteral("Area");
    if (IsForceIntegrationColumn(nColumnId)) {
        static const char* const s_szForces[] = {"Drag", "Side", "Lift"};
        static const char* const s_szMoments[] = {"Roll", "Pitch", "Yaw"};
        static const char* const s_szParts[] = {"Total", "Pressure", "Viscous"};
        // Example: column 28 is a moment with offset 28 - 23 = 5, so k = 5 % 4 = 1 and the part is
        // 5 / 4 = 1, giving "Pitch Moment [Pressure]". The remainder never reaches 3 because
        // IsForceIntegrationColumn has ruled out the gap ids.
        const bool bMoment = nColumnId >= 23;
        const qint64 nOffset = nColumnId - (bMoment ? 23 : 3);
        const int k = int(nOffset % 4);
        return QString("%1 %2 [%3]")
            .arg(bMoment ? s_szMoments[k] : s_szForces[k], bMoment ? "Moment" : "Force", s_szParts[nOffset / 4]);
    }
    if (nColumnId == FilterTypeColumn || (nColumnId <= -8 && nColumnId >= -10))
        return SpecialColumnName(nColumnId);
    return QString();
}

QIcon CForceIntegrationDataFilter::GetColumnIcon(qint64 nColumnId) const
{
    // Columns without a special icon path get the icon of data location 1.
    const QString sPath = SpecialColumnIconPath(nColumnId);
    return sPath.isEmpty() ? GetDataLocationIcon(1) : QIcon(sPath);
}

DVector3D CForceIntegrationDataFilter::GetProjectDirection(int k) const
{
    DVector3D dAxis;
    // Clamping keeps the fallback axis inside the vector for any k, while the row name below uses
    // k as given.
    dAxis[qBound(0, k, 2)] = 1.0;
    return GetPropertyDVector3D(QString("ProjectDirection%1").arg(k), dAxis).Normalized();
}

CForceIntegrationDataFilter::SProjection CForceIntegrationDataFilter::ReadProjection() const
{
    SProjection s;
    s.m_dStaticPressure = GetPropertyDouble("StaticPressure", 0.0);
    const double dNormaliser = GetPropertyDouble("DynamicPressure", 1.0) * GetPropertyDouble("RefArea", 1.0);
    // A zero reference value would make each projected value a division by zero; with 1 the
    // unscaled force or moment is shown instead.
    s.m_dNormaliser = dNormaliser == 0.0 ? 1.0 : dNormaliser;
    for (int k = 0; k < 3; ++k)
        s.m_dDirections[k] = GetProjectDirection(k);
    return s;
}

// The projection is handed in so that a range of samples can share one reading of the properties.
// The checks run from cheap to specific: the sample must exist, then the subject id needs no
// simulation, and the remaining columns do.
double CForceIntegrationDataFilter::ValueOf(int nSample, qint64 nColumnId, const SProjection& sProjection) const
{
    int nSubject = 0;
    int nTime = 0;
    if (nColumnId == -1 || !LocateSample(nSample, nSubject, nTime))
        return double(MissingValue);
    if (nColumnId == SelectableColumn)
        return double(m_qSelectableIds[nSubject]);
    if (!Simulation())
        return double(MissingValue);
    // A sample without a cached record is read as a default record, not as a missing value.
    const SForceIntegrationData* pFound = m_qCache.Find(nSubject, nTime);
    const SForceIntegrationData sRecord = pFound ? *pFound : SForceIntegrationData();
    if (nColumnId == -12)
        return sRecord.area;
    if (nColumnId <= -8 && nColumnId >= -10)
        return TimeColumnValue(nColumnId, sRecord.time);
    if (!IsForceIntegrationColumn(nColumnId))
        return double(MissingValue);
    const bool bMoment = nColumnId >= 23;
    const qint64 nOffset = nColumnId - (bMoment ? 23 : 3);
    // Forces and moments share this layout of parts in steps of four and directions within a step.
    // Column 12 has offset 9, so part 2 (viscous) and direction 1 (side).
    const int nPart = int(nOffset / 4);
    const DVector3D& dDirection = sProjection.m_dDirections[nOffset % 4];
    const double p = sProjection.m_dStaticPressure;
    DVector3D dVector;
    // Part 0 (total) passes both conditions and sums pressure and viscous shares; part 1 takes the
    // first alone and part 2 the second alone. The static pressure acts through the area vector,
    // or the area moment for moments, so it never enters a viscous column.
    if (nPart < 2)
        dVector = bMoment ? sRecord.reservedVector * p + sRecord.pressureMoment
                          : sRecord.areaVector * p + sRecord.pressureForce;
    if (nPart != 1)
        dVector = dVector + (bMoment ? sRecord.viscousMoment : sRecord.viscousForce);
    // With area vector (2,0,0), p = 10, pressure force (5,0,0), viscous force (1,0,0), drag
    // direction (1,0,0) and D = 2, the total is (20 + 5 + 1) / 2 = 13, the pressure part 12.5 and
    // the viscous part 0.5.
    return dVector.Dot(dDirection) / sProjection.m_dNormaliser;
}

double CForceIntegrationDataFilter::GetValue(int nSample, qint64 nColumnId) const
{
    // Reads all projection properties for one value; for many samples GetValuesInRange does this
    // once.
    return ValueOf(nSample, nColumnId, ReadProjection());
}

QVector<double> CForceIntegrationDataFilter::GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples,
                                                              bool bVisibleOnly) const
{
    // An unknown column gives an empty list here, whereas ValueOf would give one missing value per
    // sample.
    if (nColumnId == -1 ||
        !(nColumnId == SelectableColumn || nColumnId == -12 || (nColumnId <= -8 && nColumnId >= -10) ||
          IsForceIntegrationColumn(nColumnId)))
        return QVector<double>();
    const SProjection sProjection = ReadProjection();
    return CollectValues(qSamples, bVisibleOnly,
                         [&](int nSample) { return ValueOf(nSample, nColumnId, sProjection); });
}

void CForceIntegrationDataFilter::TriggerPropertyAction(const QString& sName)
{
    if (sName == QLatin1String("PivotPoint"))
        RequestPick(sName, -1);
    else
        CIntegrationDataFilter::TriggerPropertyAction(sName);
}

void CForceIntegrationDataFilter::SetPropertyParameter(const QString& sName, const QString& sKey)
{
    if (sKey == QLatin1String("Value")) {
        if (sName == QLatin1String("PivotPoint")) {
            // Without this the next calculation would find records for the same times and reuse
            // them with moments about the old pivot.
            m_qCache.Invalidate(-1);
            CalculateAll();
        } else if (sName == QLatin1String("StaticPressure") || sName == QLatin1String("DynamicPressure") ||
                   sName == QLatin1String("RefArea") || sName.startsWith(QLatin1String("ProjectDirection"))) {
            // The values moved: the range filters judge them again.
            ApplyFilters(-1, true);
            emit SignalSampleDataChanged(m_nId);
        }
    }
    // The base runs for each property, including those handled above, since it also reacts to the
    // time rows.
    CIntegrationDataFilter::SetPropertyParameter(sName, sKey);
}
