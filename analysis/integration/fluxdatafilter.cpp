/*
 * Integrates scalar flux over surfaces and serves the results as columns of samples.
 * RefreshSubject fills m_qCache with one record per subject and time; GetValue finds subject and
 * time for a sample and reads the cached record. The coordinate variables are read by position, so
 * their order in the constructor must match the argument order of integrateFlux. A static object
 * ties type code 3 to this class, so that saved filters can be made again.
 */
#include "analysis/integration/fluxdatafilter.h"

#include "analysis/analysiskinds.h"
#include "core/nametables.h"

namespace {

struct SFluxFilterKind
{
    SFluxFilterKind()
    {
        // The factory receives the view first while the constructor wants the simulation first;
        // both are qint64, so a mix-up would compile.
        AnalysisKinds::SetRestoredFilterFactory(3, [](qint64 nViewId, qint64 nSimulationId, qint64) {
            return new CFluxDataFilter(nSimulationId, nViewId, true);
        });
    }
};
const SFluxFilterKind g_qFluxFilterKind;

bool IsFluxValueColumn(qint64 nColumnId)
{
    return nColumnId <= -11 && nColumnId >= -15;
}

} // namespace

CFluxDataFilter::CFluxDataFilter(qint64 nSimulationId, qint64 nViewId, bool bRegister)
    : CIntegrationDataFilter(3, nSimulationId, nViewId, bRegister,
                             {false, tr("Select flux coordinates"), {"Scalar", "U", "V", "W"},
                              {"Scalar Coordinate", "U Coordinate", "V Coordinate", "W Coordinate"}})
{
    // Called here and not from the base constructor, where m_qCache and the overrides of this
    // class do not exist yet.
    CFluxDataFilter::CreateProperties();
}

CFluxDataFilter::~CFluxDataFilter() = default;

void CFluxDataFilter::CreateProperties()
{
    AddSourceRows();
    AddCoordinateRows();
    AddTimeRows();
    // Needs the rows above, since the integration reads its coordinate variables.
    CalculateAll();
}

void CFluxDataFilter::RefreshSubject(int nSubject, ISelectable* pSelectable)
{
    m_qCache.Refresh(nSubject, m_qPhysicalTimes, [&](double dTime) {
        SFluxIntegrationData sRecord;
        if (pSelectable)
            sRecord = pSelectable->integrateFlux(GetCoordinateVariable(0), GetCoordinateVariable(1),
                                                 GetCoordinateVariable(2), GetCoordinateVariable(3), dTime);
        // Stamped after the integration, whose result replaces the whole record. Without a
        // selectable the record keeps its defaults and just gets its time.
        sRecord.time = dTime;
        return sRecord;
    });
}

QList<qint64> CFluxDataFilter::GetColumnIds() const
{
    QList<qint64> qIds{SelectableColumn, -11, -12, -13, -14, -15};
    if (HasTimeColumns())
        qIds << -8 << -9 << -10;
    return qIds;
}

QString CFluxDataFilter::GetColumnName(qint64 nColumnId) const
{
    switch (nColumnId) {
    case SelectableColumn: return QStringLiteral("Subject");
    case -11: return QStringLiteral("Flux");
    case -12: return QStringLiteral("Area");
    case -13: return QStringLiteral("Int(S * Nx)");
    case -14: return QStringLiteral("Int(S * Ny)");
    case -15: return QStringLiteral("Int(S * Nz)");
    case FilterTypeColumn:
    case -8:
    case -9:
    case -10: return SpecialColumnName(nColumnId);
    default: return QString();
    }
}

QIcon CFluxDataFilter::GetColumnIcon(qint64 nColumnId) const
{
    // Tested first because -12 also lies in the flux range below.
    if (nColumnId == -12)
        return GetDataLocationIcon(1);
    if (IsFluxValueColumn(nColumnId))
        return QIcon(":/Icons/flux.png");
    const QString sPath = SpecialColumnIconPath(nColumnId);
    return sPath.isEmpty() ? QIcon() : QIcon(sPath);
}

double CFluxDataFilter::GetValue(int nSample, qint64 nColumnId) const
{
    int nSubject = 0;
    int nTime = 0;
    if (nColumnId == -1 || !LocateSample(nSample, nSubject, nTime))
        return double(MissingValue);
    // Answered before the simulation is asked for, since the subject's id does not depend on it.
    if (nColumnId == SelectableColumn)
        return double(m_qSelectableIds[nSubject]);
    if (!Simulation())
        return double(MissingValue);
    const SFluxIntegrationData* pFound = m_qCache.Find(nSubject, nTime);
    const SFluxIntegrationData sRecord = pFound ? *pFound : SFluxIntegrationData();
    // Ahead of the validity test, so a record whose integration failed still shows its time.
    if (nColumnId <= -8 && nColumnId >= -10)
        return TimeColumnValue(nColumnId, sRecord.time);
    if (!IsFluxValueColumn(nColumnId) || !sRecord.bValid)
        return double(MissingValue);
    switch (nColumnId) {
    case -11: return sRecord.flux;
    case -12: return sRecord.area;
    // -13, -14 and -15 give the indices 0, 1 and 2, the x, y and z parts.
    default: return sRecord.scalarNormalIntegral[int(-13 - nColumnId)];
    }
}

QVector<double> CFluxDataFilter::GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples,
                                                  bool bVisibleOnly) const
{
    // An unknown column gives an empty list, not a list of missing values.
    if (!(nColumnId == SelectableColumn || IsFluxValueColumn(nColumnId) || (nColumnId <= -8 && nColumnId >= -10)))
        return QVector<double>();
    return CollectValues(qSamples, bVisibleOnly, [&](int nSample) { return GetValue(nSample, nColumnId); });
}
