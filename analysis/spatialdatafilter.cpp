/*
 * Ties a sampling filter to its simulation and to the point cloud that shows its samples. Signals
 * of the simulation manager and changes of the shared rows end either in RebuildSamples, when the
 * set of samples changes, or in ApplyFilters, when only their visibility does. The derived kind
 * then calls RefreshDisplayPoints after its filtering pass, which fetches the positions through
 * GetDisplayPoints. The cloud is held by id and looked up again at each use, so its removal
 * elsewhere leaves no dangling pointer here.
 */
#include "analysis/spatialdatafilter.h"

#include "analysis/sampletime.h"
#include "analysis/variablekey.h"
#include "core/nametables.h"
#include "render/selectable/pointcloudselectable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QDataStream>
#include <QPoint>

#include <climits>

// The manager's signals concern whichever simulation changed, so the slots compare the ids they
// carry with the filter's own. They do so when a signal arrives, which lets a derived constructor
// set view and simulation after this one has run.
CSpatialDataFilter::CSpatialDataFilter(int nType, qint64 nSimulationId, bool bRegister)
    : CDataFilter(nType, nSimulationId, bRegister)
{
    CSimulationManager* pSimulations = CSimulationManager::Instance();
    connect(pSimulations, &CSimulationManager::SignalSimulationTimeChanged, this,
            &CSpatialDataFilter::SlotSimulationTimeChanged);
    connect(pSimulations, &CSimulationManager::SignalSimulationNameChanged, this,
            &CSpatialDataFilter::SlotSimulationNameChanged);
    connect(pSimulations, &CSimulationManager::SignalSimulationTransientChanged, this,
            &CSpatialDataFilter::SlotSimulationLevelsChanged);
}

CSpatialDataFilter::~CSpatialDataFilter()
{
    // The kind's part is gone: its slots must not hear of the cloud's removal.
    disconnect(CSelectableManager::Instance(), nullptr, this, nullptr);
    // The lookup gives null when the cloud was already removed elsewhere, and then there is
    // nothing to unregister.
    if (ISelectable* pCloud = FindDisplayCloud())
        CSelectableManager::Instance()->UnregisterSelectable(pCloud, true);
    m_nDisplaySelectableId = -1;
}

bool CSpatialDataFilter::CanToggleVisible() const
{
    return true;
}

ISimulation* CSpatialDataFilter::Simulation() const
{
    return CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
}

QByteArray CSpatialDataFilter::GetColumnKey(qint64 nColumnId) const
{
    return VariableKey::Encode(nColumnId);
}

qint64 CSpatialDataFilter::FindColumnByKey(const QByteArray& qKey) const
{
    return VariableKey::Decode(qKey);
}

void CSpatialDataFilter::AddTimeRows()
{
    const ISimulation* pSimulation = Simulation();
    // A closed simulation counts as having one time level.
    SampleTime::AddRows(*this, pSimulation ? pSimulation->GetTimeCount() : 1);
}

QVector<double> CSpatialDataFilter::SampleTimeLevels() const
{
    return SampleTime::Levels(*this, m_nViewId, m_nSimulationId);
}

bool CSpatialDataFilter::ApplySharedProperty(const QString& sName)
{
    if (sName == QLatin1String("IgnoreHoles")) {
        // The samples themselves stay as they are; a filtering pass decides anew which of them are
        // visible.
        ApplyFilters(-1, true);
    } else if (sName == QLatin1String("IsVisible")) {
        UpdateDisplayVisibility();
    } else if (sName == QLatin1String("Color")) {
        // Without a cloud the colour needs no handling: CreateDisplayPoints reads the row when it
        // makes one.
        if (ISelectable* pCloud = FindDisplayCloud()) {
            pCloud->SetWireframeColor(DisplayColor(), false);
            SelectableServices().RedrawViewers(pCloud->GetViewId());
        }
    } else if (SampleTime::ApplyRowChange(*this, sName)) {
        // The time rows change how many samples there are, so filtering the old ones again would
        // not be enough.
        RebuildSamples();
    } else {
        return false;
    }
    return true;
}

bool CSpatialDataFilter::HasTimeColumns() const
{
    return SampleTime::HasColumns(m_nSimulationId);
}

double CSpatialDataFilter::TimeColumnValue(qint64 nColumnId, double dTime) const
{
    return SampleTime::ColumnValue(m_nSimulationId, nColumnId, dTime);
}

QList<qint64> CSpatialDataFilter::VariableColumnIds() const
{
    return CVariableManager::Instance()->GetVariableIds(m_nSimulationId, false);
}

QString CSpatialDataFilter::SampleColumnName(qint64 nColumnId, qint64 nFirstSpecial) const
{
    // With nFirstSpecial -5, the ids -5 down to -10 pass the middle test, so -7 gets its shared
    // name.
    if (nColumnId == FilterTypeColumn || (nColumnId <= nFirstSpecial && nColumnId >= -10) || nColumnId == -18)
        return SpecialColumnName(nColumnId);
    const CVariableManager* pVariables = CVariableManager::Instance();
    // IndexOf is asked before GetVariable because a column may outlive its variable.
    return nColumnId >= 0 && pVariables->IndexOf(nColumnId) >= 0 ? pVariables->GetVariable(nColumnId)->GetName()
                                                                  : QString();
}

QIcon CSpatialDataFilter::SampleColumnIcon(qint64 nColumnId, int nLocation) const
{
    const QString sPath = SpecialColumnIconPath(nColumnId);
    if (!sPath.isEmpty())
        return QIcon(sPath);
    if (nColumnId < 0)
        return GetDataLocationIcon(nLocation);
    const CVariableManager* pVariables = CVariableManager::Instance();
    return GetDataLocationIcon(
        pVariables->IndexOf(nColumnId) >= 0 ? int(pVariables->GetVariable(nColumnId)->GetLocation()) : 1);
}

void CSpatialDataFilter::WriteBaseState(QDataStream& s) const
{
    // The keys follow without a count. ReadBaseState takes their number from the range list that
    // the base's bytes restore, so both must go through the list in the same order.
    s << CDataFilter::SaveState();
    for (qint64 nColumnId : m_qRangeColumnIds)
        s << GetColumnKey(nColumnId);
}

bool CSpatialDataFilter::ReadBaseState(QDataStream& s, double dVersion)
{
    QByteArray qBase;
    s >> qBase;
    if (s.status() != QDataStream::Ok || !CDataFilter::RestoreState(qBase, dVersion))
        return false;
    // Variable ids are given anew in every run: each range column is found
    // again by its key, and a range whose column is gone is dropped.
    QVector<qint64> qFound;
    for (int i = 0; i < m_qRangeColumnIds.size(); ++i) {
        QByteArray qKey;
        s >> qKey;
        // A key that finds nothing is still noted, as -1, to keep qFound in step with the range
        // columns.
        qFound.append(FindColumnByKey(qKey));
    }
    // Running backwards keeps the indices still to be visited valid after a removal. With three
    // ranges whose middle column is gone, 2 is renamed, 1 removed and 0 renamed. Columns and
    // ranges are parallel lists and must lose the same entry.
    for (int i = m_qRangeColumnIds.size() - 1; i >= 0; --i) {
        if (qFound[i] == -1) {
            m_qRangeColumnIds.remove(i);
            m_qRanges.remove(i);
        } else {
            m_qRangeColumnIds[i] = qFound[i];
        }
    }
    return true;
}

void CSpatialDataFilter::SlotSimulationTimeChanged(qlonglong nViewId, qlonglong nSimulationId)
{
    // A filter over a fixed range of time indices does not depend on the view's time and keeps its
    // samples.
    if (nViewId == m_nViewId && nSimulationId == m_nSimulationId && GetPropertyBool("BindToCurrentTime", true))
        RebuildSamples();
}

void CSpatialDataFilter::SlotSimulationLevelsChanged(qlonglong nSimulationId)
{
    // FollowTimeCount stands before the test of the binding so that the rows follow the new levels
    // even while the filter is bound to the current time; only the rebuild is then left out.
    if (nSimulationId == m_nSimulationId && SampleTime::FollowTimeCount(*this, m_nSimulationId) &&
        !GetPropertyBool("BindToCurrentTime", true))
        RebuildSamples();
}

void CSpatialDataFilter::SlotSimulationNameChanged(qlonglong nSimulationId)
{
    if (nSimulationId != m_nSimulationId)
        return;
    // When the simulation is already closed, the last name stays in the row.
    if (const ISimulation* pSimulation = Simulation())
        SetPropertyString("SimulationName", pSimulation->GetName());
}

QColor CSpatialDataFilter::DisplayColor() const
{
    return GetProperty("Color").GetColor("Value", QColor(Qt::black));
}

ISelectable* CSpatialDataFilter::FindDisplayCloud() const
{
    return m_nDisplaySelectableId == -1
               ? nullptr
               : CSelectableManager::Instance()->GetSelectable(-1, -1, m_nDisplaySelectableId);
}

void CSpatialDataFilter::CreateDisplayPoints()
{
    // The test is on the id, not on the cloud: the id outlives a removal by another part, and that
    // keeps the cloud from being made again.
    if (m_nDisplaySelectableId != -1)
        return;
    auto* pCloud =
        new CPointCloudSelectable(0, m_nSimulationId, m_nViewId, m_nItemId, GetDisplayPoints(), true);
    pCloud->SetWireframeColor(DisplayColor(), false);
    pCloud->SetVisible(true, false);
    m_nDisplaySelectableId = pCloud->GetId();
    SelectableServices().RedrawViewers(pCloud->GetViewId());
}

void CSpatialDataFilter::UpdateDisplayVisibility()
{
    const bool bVisible = GetPropertyBool("IsVisible", true);
    // Hiding a filter that has no cloud yet does not create one.
    if (bVisible && m_nDisplaySelectableId == -1)
        CreateDisplayPoints();
    if (ISelectable* pCloud = FindDisplayCloud()) {
        pCloud->SetVisible(bVisible, false);
        SelectableServices().RedrawViewers(pCloud->GetViewId());
    }
}

void CSpatialDataFilter::RefreshDisplayPoints()
{
    if (!GetPropertyBool("IsVisible", true))
        return;
    if (m_nDisplaySelectableId == -1) {
        CreateDisplayPoints();
        return;
    }
    // SetPoints belongs to the cloud's own type, hence the cast; a cloud that is gone gives null
    // here and is skipped.
    if (auto* pCloud = dynamic_cast<CPointCloudSelectable*>(FindDisplayCloud())) {
        pCloud->SetPoints(GetDisplayPoints());
        SelectableServices().RedrawViewers(pCloud->GetViewId());
    }
}
