/*
 * Runs the shared cycle of the surface-integration filters: it keeps the list of subjects and
 * coordinate variables, collects the sample times, has the derived kind refresh its records and
 * then resets the samples. User choices, restored state and signals from the selectables and
 * simulations all end in CalculateAll. Before that call they invalidate whatever cached records no
 * longer hold, because the cache itself compares nothing but times. The subject list and the rows
 * of the kind's cache run in parallel, so both must be changed together through AddSelectable and
 * RemoveSelectable.
 */
#include "analysis/integration/integrationdatafilter.h"

#include "analysis/analysisdialogs.h"
#include "analysis/analysisstream.h"
#include "analysis/sampletime.h"
#include "analysis/variablekey.h"
#include "core/nametables.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QDataStream>
#include <QPointer>

namespace {

// Every byte array in the state is at least its 4-byte length.
constexpr quint64 g_nSmallestIntegrationKey = 4;

// An unset id (-1) or one the manager no longer lists gives an empty name, so the lookup by id is
// made just for known variables.
QString IntegrationVariableName(qint64 nVariableId)
{
    const CVariableManager* pVariables = CVariableManager::Instance();
    return nVariableId >= 0 && pVariables->IndexOf(nVariableId) >= 0 ? pVariables->GetVariable(nVariableId)->GetName()
                                                                      : QString();
}

// Uses the same test as the name lookup and falls back to the icon of location 1.
QIcon IntegrationVariableIcon(qint64 nVariableId)
{
    const CVariableManager* pVariables = CVariableManager::Instance();
    return GetDataLocationIcon(nVariableId >= 0 && pVariables->IndexOf(nVariableId) >= 0
                                   ? int(pVariables->GetVariable(nVariableId)->GetLocation())
                                   : 1);
}

} // namespace

// Connects the signals but calculates nothing: SubjectCache and RefreshSubject are pure virtual
// here, and the kind's own cache does not exist until its constructor runs.
CIntegrationDataFilter::CIntegrationDataFilter(int nType, qint64 nSimulationId, qint64 nViewId, bool bRegister,
                                               const SIntegrationKind& sKind)
    : CDataFilter(nType, nSimulationId, bRegister)
    , m_sKind(sKind)
{
    m_nViewId = nViewId;
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    connect(pSelectables, &CSelectableManager::SignalSelectableDeleted, this,
            &CIntegrationDataFilter::SlotSelectableDeleted);
    connect(pSelectables, &CSelectableManager::SignalUpdateSelectable, this,
            &CIntegrationDataFilter::SlotSelectableUpdated);
    CSimulationManager* pSimulations = CSimulationManager::Instance();
    connect(pSimulations, &CSimulationManager::SignalSimulationTimeChanged, this,
            &CIntegrationDataFilter::SlotSimulationTimeChanged);
    connect(pSimulations, &CSimulationManager::SignalSimulationNameChanged, this,
            &CIntegrationDataFilter::SlotSimulationNameChanged);
    connect(pSimulations, &CSimulationManager::SignalSimulationTransientChanged, this,
            &CIntegrationDataFilter::SlotSimulationLevelsChanged);
}

CIntegrationDataFilter::~CIntegrationDataFilter() = default;

ISimulation* CIntegrationDataFilter::Simulation() const
{
    // The simulation is looked up anew on each call instead of being kept as a pointer, so callers
    // have to expect null once it is closed.
    return CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
}

qint64 CIntegrationDataFilter::CountSamples() const
{
    // One factor is widened first so that the product is formed in 64 bits. Three subjects at four
    // times give 12 samples.
    return qint64(m_qSelectableIds.size()) * m_qPhysicalTimes.size();
}

void CIntegrationDataFilter::AddSourceRows()
{
    const ISimulation* pSimulation = Simulation();
    const QString sSource("Sample Source");
    RegisterCategory(sSource, QString());
    SetProperty(CDataProperty(sSource, "SimulationName", "Simulation", true, "Not Set",
                              pSimulation ? pSimulation->GetName() : QString(), 0));
    SetProperty(CDataProperty(sSource, "EvaluatedItems", "Evaluated Items", "Not Set", QString(),
                              QString::number(m_qSelectableIds.size()), true, 0));
}

void CIntegrationDataFilter::AddCoordinateRows()
{
    const QString sData("Sample Data");
    RegisterCategory(sData, QString());
    SetProperty(CDataProperty(sData, "SelectData", "Select Data", 6, QString()));
    // Each row is named after its role, which is how ShowCoordinateNames finds it again. A missing
    // caption becomes an empty string through value(i).
    for (int i = 0; i < m_sKind.m_qRoles.size(); ++i)
        SetProperty(CDataProperty(sData, m_sKind.m_qRoles[i], m_sKind.m_qCaptions.value(i), true, "Not Set",
                                  IntegrationVariableName(GetCoordinateVariable(i)), 0));
}

bool CIntegrationDataFilter::CanEvaluate(const ISelectable* pSelectable) const
{
    return m_sKind.m_bForce ? pSelectable->CanIntegrateForce() : pSelectable->CanIntegrateScalar();
}

void CIntegrationDataFilter::AddTimeRows()
{
    const ISimulation* pSimulation = Simulation();
    // Without a simulation, or with one that reports no time levels, the rows are built for a
    // single level.
    SampleTime::AddRows(*this, pSimulation ? qMax(1, pSimulation->GetTimeCount()) : 1);
}

bool CIntegrationDataFilter::HasTimeColumns() const
{
    return SampleTime::HasColumns(m_nSimulationId);
}

double CIntegrationDataFilter::TimeColumnValue(qint64 nColumnId, double dTime) const
{
    return SampleTime::ColumnValue(m_nSimulationId, nColumnId, dTime);
}

// The outputs are written just on success, and the test for no subjects also keeps the division
// below from dividing by zero.
bool CIntegrationDataFilter::LocateSample(qint64 nSample, int& nSubject, int& nTime) const
{
    const qint64 nSubjects = m_qSelectableIds.size();
    if (nSubjects == 0 || nSample < 0 || nSample >= m_nSampleCount)
        return false;
    // Subjects vary fastest. With three subjects, sample 7 is subject 7 % 3 = 1 at time 7 / 3 = 2.
    nSubject = int(nSample % nSubjects);
    nTime = int(nSample / nSubjects);
    return true;
}

qint64 CIntegrationDataFilter::GetCoordinateVariable(int nRole) const
{
    // Roles past the end of a short list count as unset, so a kind may ask for all its roles
    // whatever was chosen.
    return nRole >= 0 && nRole < m_qCoordinateVariableIds.size() ? m_qCoordinateVariableIds[nRole] : -1;
}

void CIntegrationDataFilter::AddSelectable(qint64 nSelectableId)
{
    // A duplicate would add a second cache row for the same surface, and removal by id would then
    // take just the first.
    if (m_qSelectableIds.contains(nSelectableId))
        return;
    m_qSelectableIds.append(nSelectableId);
    // The new row is appended like the id, so both have the same index. It starts without records,
    // and the next calculation integrates it.
    SubjectCache().AddRow();
}

void CIntegrationDataFilter::RemoveSelectable(qint64 nSelectableId)
{
    const int nAt = m_qSelectableIds.indexOf(nSelectableId);
    if (nAt < 0)
        return;
    m_qSelectableIds.remove(nAt);
    // Removing the row at the same index keeps the records of the later subjects with their ids.
    // The samples stay as they were until CalculateAll runs.
    SubjectCache().RemoveRow(nAt);
}

void CIntegrationDataFilter::SetSelectables(const QVector<qint64>& qIds)
{
    bool bSame = qIds.size() == m_qSelectableIds.size();
    for (int i = 0; bSame && i < qIds.size(); ++i)
        bSame = m_qSelectableIds.contains(qIds[i]);
    if (bSame)
        return;
    // Newcomers join before the old ones go, and kept subjects retain their cache rows. From 1, 2,
    // 3 to the choice 3, 4 the list becomes 1, 2, 3, 4 and then 3, 4, so 4 alone has to be
    // integrated.
    for (qint64 nId : qIds)
        AddSelectable(nId);
    // The loop runs over a copy because RemoveSelectable changes the member list.
    const QVector<qint64> qOld = m_qSelectableIds;
    for (qint64 nId : qOld)
        if (!qIds.contains(nId))
            RemoveSelectable(nId);
    CalculateAll();
}

void CIntegrationDataFilter::SetCoordinateVariables(const QVector<qint64>& qIds)
{
    // The list is cut to the number of roles before the comparison, so surplus ids alone do not
    // cause a new integration.
    const QVector<qint64> qRoles = qIds.mid(0, m_sKind.m_qRoles.size());
    if (qRoles == m_qCoordinateVariableIds)
        return;
    m_qCoordinateVariableIds = qRoles;
    ShowCoordinateNames();
    // Records were integrated with the old variables and would be reused for equal times, so they
    // are dropped before calculating.
    SubjectCache().Invalidate(-1);
    CalculateAll();
}

void CIntegrationDataFilter::ShowCoordinateNames()
{
    for (int i = 0; i < m_sKind.m_qRoles.size(); ++i)
        SetPropertyString(m_sKind.m_qRoles[i], IntegrationVariableName(GetCoordinateVariable(i)));
}

// Does all recalculation, in a fixed order: times, records, sample count, then the sample arrays.
// Valid records are reused, so calling it without an invalidation costs little integration.
void CIntegrationDataFilter::CalculateAll()
{
    // A closed simulation leaves the previous times, records and samples untouched.
    if (!Simulation())
        return;
    m_qPhysicalTimes = SampleTime::Levels(*this, m_nViewId, m_nSimulationId);
    PrepareCalculation();
    const CSelectableManager* pSelectables = CSelectableManager::Instance();
    // A subject the view does not know is passed on as null; the kind must still bring its row up
    // to the times, or the row would not match the sample numbering.
    for (int k = 0; k < m_qSelectableIds.size(); ++k)
        RefreshSubject(k, pSelectables->GetSelectable(m_nViewId, m_nSimulationId, m_qSelectableIds[k]));
    FinishCalculation();
    // Counting waits for FinishCalculation, since a kind may override CountSamples with a number
    // that depends on its finished records.
    const qint64 nCount = CountSamples();
    // A sample number may now stand for another subject or time, so the old selection and
    // inclusions are not carried over.
    m_qSelected = QVector<bool>(int(nCount), false);
    m_qVisible.resize(int(nCount));
    m_qIncludedSamples.clear();
    SetPropertyString("EvaluatedItems", QString::number(m_qSelectableIds.size()));
    FinishResample(nCount);
}

void CIntegrationDataFilter::ApplyFilters(qint64 nReportCount, bool bNotify)
{
    FilterPass(nReportCount, bNotify);
}

QByteArray CIntegrationDataFilter::GetColumnKey(qint64 nColumnId) const
{
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    // FindColumnByKey reads exactly this layout, a single qint64, so the two have to change
    // together.
    s << nColumnId;
    return qKey;
}

qint64 CIntegrationDataFilter::FindColumnByKey(const QByteArray& qKey) const
{
    QDataStream s(qKey);
    qint64 nColumnId = -1;
    s >> nColumnId;
    // Bytes that are too short leave the stream in an error state and count as no column.
    return s.status() == QDataStream::Ok ? nColumnId : -1;
}

QByteArray CIntegrationDataFilter::EncodeVariable(qint64 nVariableId)
{
    return VariableKey::Encode(nVariableId);
}

QVector<qint64> CIntegrationDataFilter::FindForceVariables(qint64 nSimulationId)
{
    // Each entry lists alternative names in order of preference, and the entries stand in role
    // order. "P,P[Q]" tries P at location 2, P at location 1, then P[Q] at 2 and at 1.
    static const char* const s_aRoles[6] = {"P,P[Q]", "U", "V", "W", "T,T[Q]", "nf"};
    const CVariableManager* pVariables = CVariableManager::Instance();
    QVector<qint64> qIds;
    for (const char* szRole : s_aRoles) {
        const QString sRole = QLatin1String(szRole);
        const bool bCellsOnly = sRole == QLatin1String("nf");
        qint64 nFound = -1;
        for (const QString& sName : sRole.split(',', Qt::SkipEmptyParts)) {
            nFound = pVariables->FindVariableId(nSimulationId, sName, 2);
            if (nFound == -1 && !bCellsOnly)
                nFound = pVariables->FindVariableId(nSimulationId, sName, 1);
            if (nFound != -1)
                break;
        }
        // A role that was not found is appended as -1 instead of being skipped; otherwise the
        // later ids would slide into the wrong roles.
        qIds.append(nFound);
    }
    return qIds;
}

qint64 CIntegrationDataFilter::DecodeVariable(const QByteArray& qKey)
{
    return VariableKey::Decode(qKey);
}

void CIntegrationDataFilter::WriteIntegrationState(QDataStream& s) const
{
    // The order and the integer widths written here are the format that ReadIntegrationState
    // expects. The count is stored as a qint64 whatever the container's size type is.
    s << CDataFilter::SaveState() << qint64(m_qCoordinateVariableIds.size());
    for (qint64 nId : m_qCoordinateVariableIds)
        s << EncodeVariable(nId);
    s << m_qRangeColumnIds << CSelectableManager::Instance()->EncodeSelectables(m_qSelectableIds);
}

bool CIntegrationDataFilter::ReadIntegrationState(QDataStream& s, double dVersion, QVector<qint64>& qCoordinates,
                                                  QVector<qint64>& qRangeColumns, QVector<qint64>& qSubjects)
{
    QByteArray qBase;
    s >> qBase;
    // The base part is restored first because the check of the range columns below compares with
    // the ranges it brings back. A failure further down leaves that base part restored.
    if (s.status() != QDataStream::Ok || !CDataFilter::RestoreState(qBase, dVersion))
        return false;
    qint64 nCount = -1;
    s >> nCount;
    // The count comes from the bytes, so it is checked against the roles and against what the
    // stream can still hold before the loop trusts it. Three variables need at least 3 x 4 = 12
    // more bytes.
    if (s.status() != QDataStream::Ok || nCount < 0 || nCount > m_sKind.m_qRoles.size() ||
        !AnalysisStream::CanHold(s, quint64(nCount), g_nSmallestIntegrationKey))
        return false;
    QVector<QByteArray> qKeys;
    for (qint64 i = 0; i < nCount; ++i) {
        QByteArray qKey;
        s >> qKey;
        qKeys.append(qKey);
    }
    QByteArray qSubjectBytes;
    // The status is tested once after the loop: a failed read makes the stream's later reads fail
    // too, and the loop is already bounded by the number of roles.
    if (s.status() != QDataStream::Ok || !AnalysisStream::ReadVector(s, qRangeColumns))
        return false;
    // The list repeats the base part's range columns; one that does not fit
    // the ranges read there (a range dropped as out of order) is not taken.
    if (qRangeColumns.size() != m_qRanges.size())
        qRangeColumns = m_qRangeColumnIds;
    s >> qSubjectBytes;
    if (s.status() != QDataStream::Ok)
        return false;
    // Keys are turned into ids after the last read has succeeded. A key without a matching
    // variable still fills its place, so the roles keep their positions.
    qCoordinates.clear();
    for (const QByteArray& qKey : qKeys)
        qCoordinates.append(DecodeVariable(qKey));
    qSubjects = CSelectableManager::Instance()->DecodeSelectables(qSubjectBytes, m_nViewId, m_nSimulationId);
    return true;
}

// Puts the parts in place without calculating, so the caller must run CalculateAll afterwards.
// Subjects already in the filter stay, and the read ones are added to them.
void CIntegrationDataFilter::ApplyIntegrationState(const QVector<qint64>& qCoordinates,
                                                   const QVector<qint64>& qRangeColumns,
                                                   const QVector<qint64>& qSubjects)
{
    m_qCoordinateVariableIds = qCoordinates;
    m_qRangeColumnIds = qRangeColumns;
    // The page came back with the names of the last run; a variable that is
    // gone now shows no name.
    ShowCoordinateNames();
    // Any rows already present hold records made with the earlier variables; rows added below
    // start empty.
    SubjectCache().Invalidate(-1);
    for (qint64 nId : qSubjects)
        AddSelectable(nId);
}

QByteArray CIntegrationDataFilter::SaveState() const
{
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    WriteIntegrationState(s);
    return qState;
}

bool CIntegrationDataFilter::RestoreState(const QByteArray& qState, double dVersion)
{
    QDataStream s(qState);
    QVector<qint64> qCoordinates, qRangeColumns, qSubjects;
    // On failure the subjects and coordinate variables stay as they were, because they are first
    // read into locals.
    if (!ReadIntegrationState(s, dVersion, qCoordinates, qRangeColumns, qSubjects))
        return false;
    ApplyIntegrationState(qCoordinates, qRangeColumns, qSubjects);
    CalculateAll();
    return true;
}

void CIntegrationDataFilter::TriggerPropertyAction(const QString& sName)
{
    if (sName == QLatin1String("EvaluatedItems"))
        ChooseSubjects();
    else if (sName == QLatin1String("SelectData"))
        ChooseCoordinates();
    else
        CDataFilter::TriggerPropertyAction(sName);
}

void CIntegrationDataFilter::ChooseSubjects()
{
    QVector<qint64> qCandidates;
    // Offers surfaces of this simulation that the kind is able to integrate, so scalar and force
    // filters can show different candidates for the same view.
    for (const ISelectable* p : CSelectableManager::Instance()->GetSelectables(m_nViewId, m_nSimulationId))
        if (p->GetSimulationId() == m_nSimulationId && CanEvaluate(p))
            qCandidates.append(p->GetId());
    QVector<qint64> qChosen = m_qSelectableIds;
    // The dialog runs an event loop in which the filter may go.
    const QPointer<CIntegrationDataFilter> pAlive(this);
    if (!AnalysisDialogs()->ChooseCandidates(tr("Evaluated Items"), tr("Selected examined items"), m_nSimulationId,
                                             m_nViewId, qCandidates, qChosen) ||
        !pAlive)
        return;
    SetSelectables(qChosen);
}

void CIntegrationDataFilter::ChooseCoordinates()
{
    const QList<qint64> qList = CVariableManager::Instance()->GetVariableIds(m_nSimulationId, false);
    const QVector<qint64> qIds(qList.begin(), qList.end());
    QStringList qNames;
    QList<QIcon> qIcons;
    for (qint64 nId : qIds) {
        qNames << IntegrationVariableName(nId);
        qIcons << IntegrationVariableIcon(nId);
    }
    QVector<qint64> qChosen = m_qCoordinateVariableIds;
    // The pointer turns null if the filter is destroyed while the dialog is open, and the test
    // after the dialog then returns before any member is touched.
    const QPointer<CIntegrationDataFilter> pAlive(this);
    if (!AnalysisDialogs()->ChooseVariables(m_sKind.m_sDialogTitle, qIds, qNames, qIcons, m_sKind.m_qRoles, 1,
                                            m_sKind.m_qRoles.size(), qChosen) ||
        !pAlive)
        return;
    SetCoordinateVariables(qChosen);
}

void CIntegrationDataFilter::SetPropertyParameter(const QString& sName, const QString& sKey)
{
    // ApplyRowChange decides whether the changed row affects the sample times. Cached records need
    // no invalidation here, as those for times still wanted remain correct.
    if (sKey == QLatin1String("Value") && SampleTime::ApplyRowChange(*this, sName))
        CalculateAll();
    CDataFilter::SetPropertyParameter(sName, sKey);
}

void CIntegrationDataFilter::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!pSelectable || pSelectable->GetSimulationId() != m_nSimulationId || pSelectable->GetViewId() != m_nViewId ||
        !m_qSelectableIds.contains(pSelectable->GetId()))
        return;
    // The subject leaves with its cache row; the other rows stay valid, so the calculation mostly
    // just renumbers the samples.
    RemoveSelectable(pSelectable->GetId());
    CalculateAll();
}

void CIntegrationDataFilter::SlotSelectableUpdated(ISelectable* pSelectable)
{
    if (!pSelectable || pSelectable->GetSimulationId() != m_nSimulationId || pSelectable->GetViewId() != m_nViewId)
        return;
    const int nAt = m_qSelectableIds.indexOf(pSelectable->GetId());
    // This return also protects the other rows: passing -1 on to Invalidate would drop the records
    // of every subject.
    if (nAt < 0)
        return;
    SubjectCache().Invalidate(nAt);
    CalculateAll();
}

void CIntegrationDataFilter::SlotSimulationTimeChanged(qlonglong nViewId, qlonglong nSimulationId)
{
    // Filters that sample a fixed range of levels do not depend on the view's current time and
    // skip the calculation.
    if (nViewId == m_nViewId && nSimulationId == m_nSimulationId && GetPropertyBool("BindToCurrentTime", true))
        CalculateAll();
}

void CIntegrationDataFilter::SlotSimulationLevelsChanged(qlonglong nSimulationId)
{
    // The order of the tests matters: FollowTimeCount adjusts the time rows even for a filter
    // bound to the current time, which then needs no calculation here.
    if (nSimulationId == m_nSimulationId && SampleTime::FollowTimeCount(*this, m_nSimulationId) &&
        !GetPropertyBool("BindToCurrentTime", true))
        CalculateAll();
}

void CIntegrationDataFilter::SlotSimulationNameChanged(qlonglong nSimulationId)
{
    if (nSimulationId != m_nSimulationId)
        return;
    // The name is shown in a row and enters no record, so updating the text is enough.
    if (const ISimulation* pSimulation = Simulation())
        SetPropertyString("SimulationName", pSimulation->GetName());
}
