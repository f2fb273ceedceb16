#include "analysis/spatialdatafilter.h"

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

CSpatialDataFilter::CSpatialDataFilter(int nType, qint64 nSimulationId, bool bRegister)
    : CDataFilter(nType, nSimulationId, bRegister)
{
    CSimulationManager* pSimulations = CSimulationManager::Instance();
    connect(pSimulations, &CSimulationManager::SignalSimulationTimeChanged, this,
            &CSpatialDataFilter::SlotSimulationTimeChanged);
    connect(pSimulations, &CSimulationManager::SignalSimulationNameChanged, this,
            &CSpatialDataFilter::SlotSimulationNameChanged);
}

CSpatialDataFilter::~CSpatialDataFilter()
{
    // The kind's part is gone: its slots must not hear of the cloud's removal.
    disconnect(CSelectableManager::Instance(), nullptr, this, nullptr);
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
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    const CVariableManager* pVariables = CVariableManager::Instance();
    const IVariable* pVariable =
        nColumnId >= 0 && pVariables->IndexOf(nColumnId) >= 0 ? pVariables->GetVariable(nColumnId) : nullptr;
    s << nColumnId << (pVariable ? pVariable->GetKey() : QByteArray());
    return qKey;
}

qint64 CSpatialDataFilter::FindColumnByKey(const QByteArray& qKey) const
{
    QDataStream s(qKey);
    qint64 nColumnId = -1;
    QByteArray qVariableKey;
    s >> nColumnId >> qVariableKey;
    if (s.status() != QDataStream::Ok)
        return -1;
    return nColumnId >= 0 ? CVariableManager::Instance()->FindVariableIdByKey(qVariableKey) : nColumnId;
}

void CSpatialDataFilter::AddTimeRows()
{
    const ISimulation* pSimulation = Simulation();
    const qint64 nTimes = pSimulation ? pSimulation->GetTimeCount() : 1;
    const QString sCategory("Sample Time");
    RegisterCategory(sCategory, ":/Icons/time.png");
    SetProperty(CDataProperty(sCategory, "BindToCurrentTime", "Current Time Step", 7, "1"));
    const QPoint qRange(1, int(qBound<qint64>(1, nTimes, INT_MAX)));
    SetProperty(CDataProperty(sCategory, "TimeIndexMin", "Start Index", qRange, QString(), "1", false));
    SetProperty(CDataProperty(sCategory, "TimeIndexMax", "End Index", qRange, QString(), QString::number(nTimes),
                              false));
    for (const char* szName : {"BindToCurrentTime", "TimeIndexMin", "TimeIndexMax"})
        GetProperty(szName).SetBool("IsHiddenData", nTimes <= 1, false);
    GetProperty("TimeIndexMin").SetBool("IsVisible", false, true);
    GetProperty("TimeIndexMax").SetBool("IsVisible", false, true);
}

QVector<double> CSpatialDataFilter::SampleTimeLevels() const
{
    QVector<double> qLevels;
    if (GetPropertyBool("BindToCurrentTime", true)) {
        qLevels.append(CSimulationManager::Instance()->GetTime(m_nViewId, m_nSimulationId, false));
        return qLevels;
    }
    const ISimulation* pSimulation = Simulation();
    if (!pSimulation)
        return qLevels;
    qint64 nFirst = GetPropertyInt("TimeIndexMin", 999999);
    qint64 nLast = GetPropertyInt("TimeIndexMax", 999999);
    if (nFirst > nLast)
        return qLevels;
    // Indices from a stored page that the editors would not allow stay
    // within the simulation's levels.
    const qint64 nCount = qMax(1, pSimulation->GetTimeCount());
    nFirst = qBound<qint64>(1, nFirst, nCount);
    nLast = qBound<qint64>(1, nLast, nCount);
    for (qint64 t = nFirst; t <= nLast; ++t)
        qLevels.append(pSimulation->GetPhysicalTimeAt(double(t)));
    return qLevels;
}

bool CSpatialDataFilter::ApplySharedProperty(const QString& sName)
{
    if (sName == QLatin1String("IgnoreHoles")) {
        ApplyFilters(-1, true);
    } else if (sName == QLatin1String("IsVisible")) {
        UpdateDisplayVisibility();
    } else if (sName == QLatin1String("Color")) {
        if (ISelectable* pCloud = FindDisplayCloud()) {
            pCloud->SetWireframeColor(DisplayColor(), false);
            SelectableServices().RedrawViewers(pCloud->GetViewId());
        }
    } else if (sName == QLatin1String("BindToCurrentTime")) {
        const bool bBound = GetPropertyBool("BindToCurrentTime", true);
        SetPropertyVisible("TimeIndexMin", !bBound);
        SetPropertyVisible("TimeIndexMax", !bBound);
        RebuildSamples();
    } else if (sName == QLatin1String("TimeIndexMin") || sName == QLatin1String("TimeIndexMax")) {
        // Each spin box keeps the other on its side of its value.
        const bool bMin = sName == QLatin1String("TimeIndexMin");
        const QString sPartner = bMin ? QStringLiteral("TimeIndexMax") : QStringLiteral("TimeIndexMin");
        const QPoint qUnset(999999, 999999);
        CDataProperty& qPartner = GetProperty(sPartner);
        const QPoint qOld = qPartner.GetPoint("Range", qUnset);
        const int nValue = int(qBound<qint64>(INT_MIN, GetPropertyInt(sName, 999999), INT_MAX));
        qPartner.SetPoint("Range", bMin ? QPoint(nValue, qOld.y()) : QPoint(qOld.x(), nValue), qUnset);
        if (qPartner.IsChanged())
            SetPropertyParameter(sPartner, "Range");
        RebuildSamples();
    } else {
        return false;
    }
    return true;
}

bool CSpatialDataFilter::HasTimeColumns() const
{
    const ISimulation* pSimulation = Simulation();
    return pSimulation && pSimulation->GetTimeCount() > 1;
}

double CSpatialDataFilter::TimeColumnValue(qint64 nColumnId, double dTime) const
{
    if (nColumnId == -10)
        return dTime;
    const ISimulation* pSimulation = Simulation();
    if (!pSimulation)
        return NoValue;
    return nColumnId == -8 ? pSimulation->GetTimeIndexOfPhysicalTime(dTime)
                           : pSimulation->GetTimeStepOfPhysicalTime(dTime);
}

QList<qint64> CSpatialDataFilter::VariableColumnIds() const
{
    return CVariableManager::Instance()->GetVariableIds(m_nSimulationId, false);
}

QString CSpatialDataFilter::SampleColumnName(qint64 nColumnId, qint64 nFirstSpecial) const
{
    if (nColumnId == FilterTypeColumn || (nColumnId <= nFirstSpecial && nColumnId >= -10) || nColumnId == -18)
        return SpecialColumnName(nColumnId);
    const CVariableManager* pVariables = CVariableManager::Instance();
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
        qFound.append(FindColumnByKey(qKey));
    }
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
    if (nViewId == m_nViewId && nSimulationId == m_nSimulationId && GetPropertyBool("BindToCurrentTime", true))
        RebuildSamples();
}

void CSpatialDataFilter::SlotSimulationNameChanged(qlonglong nSimulationId)
{
    if (nSimulationId != m_nSimulationId)
        return;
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
    if (auto* pCloud = dynamic_cast<CPointCloudSelectable*>(FindDisplayCloud())) {
        pCloud->SetPoints(GetDisplayPoints());
        SelectableServices().RedrawViewers(pCloud->GetViewId());
    }
}
