#include "simulation/simulationmanager.h"

#include "core/preferences.h"
#include "mainwindow/itempanel.h"
#include "remote/process.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"

#include <QApplication>

#include <algorithm>

namespace {

// The solver process of a simulation: a CProcess that carries the
// simulation id and reports to the manager's process slots.
SProcessHooks DefaultHooks()
{
    SProcessHooks sHooks;
    sHooks.fCreate = [](qint64 nSimulationId) {
        auto* pProcess = new CProcess;
        pProcess->SetId(nSimulationId);
        CSimulationManager* pManager = CSimulationManager::Instance();
        QObject::connect(pProcess, &CProcess::SignalStateChanged, pManager,
                         &CSimulationManager::SlotProcessStateChanged);
        QObject::connect(pProcess, &CProcess::SignalReadyReadStandardError, pManager,
                         &CSimulationManager::SlotProcessReadyReadStandardError);
        QObject::connect(pProcess, &CProcess::SignalReadyReadStandardOutput, pManager,
                         &CSimulationManager::SlotProcessReadyReadStandardOutput);
        return pProcess;
    };
    sHooks.fIsRunning = [](const CProcess* pProcess) { return pProcess->GetState() != QProcess::NotRunning; };
    sHooks.fKill = [](CProcess* pProcess) { pProcess->Kill(); };
    sHooks.fRelease = [](CProcess* pProcess) {
        QObject::disconnect(pProcess, nullptr, CSimulationManager::Instance(), nullptr);
        pProcess->deleteLater();
    };
    return sHooks;
}

SProcessHooks& Hooks()
{
    static SProcessHooks s_sHooks = DefaultHooks();
    return s_sHooks;
}

} // namespace

CSimulationManager* CSimulationManager::Instance()
{
    // The selectable manager is built first so that it outlives this one,
    // whose destructor still unregisters selectables.
    CSelectableManager::Instance();
    static CSimulationManager s_qManager;
    return &s_qManager;
}

CSimulationManager::~CSimulationManager()
{
    while (!m_qViewIds.isEmpty())
        RemoveViewer(m_qViewIds.last());
    // Simulations registered but never shown in a view.
    qDeleteAll(m_qSimulations);
}

void CSimulationManager::SetProcessHooks(const SProcessHooks& sHooks)
{
    Hooks() = sHooks.fCreate ? sHooks : DefaultHooks();
}

qint64 CSimulationManager::AddSimulation(ISimulation* pSimulation, qint64 nViewId)
{
    const qint64 nId = m_qSimulationIds.isEmpty() ? 1 : m_qSimulationIds.last() + 1;
    pSimulation->SetId(nId);
    m_qSimulationIds.append(nId);
    m_qSimulations.append(pSimulation);
    m_qProcesses.append(Hooks().fCreate ? Hooks().fCreate(nId) : nullptr);
    {
        QMutexLocker qLock(&m_qOutputMutex);
        m_qOutputLines.append(QStringList());
    }
    m_qViewCounts.append(0);
    AddSimulationToViewer(nId, nViewId, -1);
    return nId;
}

ISimulation* CSimulationManager::GetSimulation(qint64 nSimulationId) const
{
    const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
    return nIndex < 0 ? nullptr : m_qSimulations[nIndex];
}

void CSimulationManager::AddSimulationToViewer(qint64 nSimulationId, qint64 nViewId, qint64 nSourceViewId)
{
    const int nSimulation = m_qSimulationIds.indexOf(nSimulationId);
    if (nSimulation < 0)
        return;
    int nView = m_qViewIds.indexOf(nViewId);
    if (nView < 0) {
        m_qViewIds.append(nViewId);
        m_qActiveSimulationIds.append(-1);
        m_qViewSimulationIds.append(QVector<qint64>());
        m_qItemPanels.append(QVector<CItemPanel*>());
        m_qItemPanelDeleted.append(QVector<bool>());
        nView = m_qViewIds.size() - 1;
    }
    if (m_qViewSimulationIds[nView].contains(nSimulationId))
        return;
    m_qViewSimulationIds[nView].append(nSimulationId);

    // Panels are widgets: a process without a widget application (a tool,
    // a test) keeps simulations without them.
    CItemPanel* pPanel = nullptr;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        pPanel = new CItemPanel;
        pPanel->SetViewId(nViewId);
        pPanel->SetSimulationId(nSimulationId);
        pPanel->Refresh();
        ConnectPanel(pPanel);
        CPreferences::Instance().ApplyFontIncToWidget(pPanel, false);
    }
    m_qItemPanels[nView].append(pPanel);
    m_qItemPanelDeleted[nView].append(pPanel == nullptr);

    ++m_qViewCounts[nSimulation];
    m_qSimulations[nSimulation]->UpdateViewItems(nViewId, nSourceViewId);
}

void CSimulationManager::CopySimulationToViewer(qint64 nSimulationId, qint64 nSourceViewId, qint64 nTargetViewId)
{
    if (IsSimulationInViewer(nSourceViewId, nSimulationId))
        AddSimulationToViewer(nSimulationId, nTargetViewId, nSourceViewId);
}

void CSimulationManager::ConnectPanel(CItemPanel* pPanel)
{
    connect(pPanel, &CItemPanel::SignalDeleted, this, &CSimulationManager::SlotItemPanelDeleted);
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    connect(pSelectables, &CSelectableManager::SignalSelectableCreated, pPanel, &CItemPanel::SlotSelectableCreated);
    connect(pSelectables, &CSelectableManager::SignalSelectableMaskChanged, pPanel,
            &CItemPanel::SlotSelectableCreated);
}

void CSimulationManager::DisconnectPanel(CItemPanel* pPanel)
{
    disconnect(pPanel, &CItemPanel::SignalDeleted, this, &CSimulationManager::SlotItemPanelDeleted);
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    disconnect(pSelectables, &CSelectableManager::SignalSelectableCreated, pPanel,
               &CItemPanel::SlotSelectableCreated);
    disconnect(pSelectables, &CSelectableManager::SignalSelectableMaskChanged, pPanel,
               &CItemPanel::SlotSelectableCreated);
}

void CSimulationManager::RemoveSimulationFromViewer(qint64 nSimulationId, qint64 nViewId)
{
    const int nView = m_qViewIds.indexOf(nViewId);
    if (nView < 0)
        return;
    const int nPosition = m_qViewSimulationIds[nView].indexOf(nSimulationId);
    if (nPosition < 0)
        return;
    const int nSimulation = m_qSimulationIds.indexOf(nSimulationId);
    bool bLast = false;
    if (nSimulation >= 0) {
        bLast = --m_qViewCounts[nSimulation] == 0;
        if (bLast && !m_bDiscarding) {
            ISimulation* pSimulation = m_qSimulations[nSimulation];
            if (pSimulation->IsSaveOnClose() && !pSimulation->GetFileName().isEmpty())
                if (IModuleInterface* pModule = CModuleInterface::FindModuleById(
                        CModuleInterface::GetModuleList(), pSimulation->GetModuleId()))
                    pModule->SaveSimulation(pSimulation->GetFileName(), nSimulationId);
            pSimulation->SaveDisplayFile(nViewId);
        }
    }

    CItemPanel* pPanel = m_qItemPanels[nView].takeAt(nPosition);
    const bool bPanelDeleted = m_qItemPanelDeleted[nView].takeAt(nPosition);
    if (m_qActiveSimulationIds[nView] == nSimulationId)
        m_qActiveSimulationIds[nView] = -1;
    if (!bPanelDeleted) {
        DisconnectPanel(pPanel);
        // At process exit the widgets may already be gone with the application.
        if (QCoreApplication::instance())
            delete pPanel;
    }
    m_qViewSimulationIds[nView].remove(nPosition);

    if (nSimulation < 0)
        return;
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    const QVector<qint64> qIds = pSelectables->GetIdList(pSelectables->GetSelectablesByMask(nViewId, nSimulationId, -1));
    for (qint64 nId : qIds)
        if (ISelectable* p = pSelectables->GetSelectable(nViewId, nSimulationId, nId))
            pSelectables->UnregisterSelectable(p, true);

    if (bLast) {
        // Variables of the simulation leave with it once the variable
        // registry exists (solution layer).
        ISimulation* pSimulation = m_qSimulations[nSimulation];
        CProcess* pProcess = m_qProcesses[nSimulation];
        m_qSimulationIds.remove(nSimulation);
        m_qSimulations.remove(nSimulation);
        m_qProcesses.remove(nSimulation);
        {
            QMutexLocker qLock(&m_qOutputMutex);
            m_qOutputLines.remove(nSimulation);
        }
        m_qViewCounts.remove(nSimulation);
        delete pSimulation;
        if (pProcess) {
            if (Hooks().fIsRunning && Hooks().fKill && Hooks().fIsRunning(pProcess))
                Hooks().fKill(pProcess);
            if (Hooks().fRelease)
                Hooks().fRelease(pProcess);
        }
    }
}

void CSimulationManager::DiscardSimulation(qint64 nSimulationId)
{
    if (m_qSimulationIds.indexOf(nSimulationId) < 0)
        return;
    m_bDiscarding = true;
    const QVector<qint64> qViews = GetViewerIdsOfSimulation(nSimulationId);
    for (qint64 nView : qViews)
        RemoveSimulationFromViewer(nSimulationId, nView);
    m_bDiscarding = false;
    // Registered but in no view.
    const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
    if (nIndex >= 0) {
        ISimulation* pSimulation = m_qSimulations[nIndex];
        CProcess* pProcess = m_qProcesses[nIndex];
        m_qSimulationIds.remove(nIndex);
        m_qSimulations.remove(nIndex);
        m_qProcesses.remove(nIndex);
        {
            QMutexLocker qLock(&m_qOutputMutex);
            m_qOutputLines.remove(nIndex);
        }
        m_qViewCounts.remove(nIndex);
        delete pSimulation;
        if (pProcess && Hooks().fRelease)
            Hooks().fRelease(pProcess);
    }
}

void CSimulationManager::RemoveViewer(qint64 nViewId)
{
    if (m_qViewIds.indexOf(nViewId) < 0)
        return;
    const QVector<qint64> qSimulations = m_qViewSimulationIds[m_qViewIds.indexOf(nViewId)];
    for (qint64 nId : qSimulations)
        RemoveSimulationFromViewer(nId, nViewId);
    const int nView = m_qViewIds.indexOf(nViewId);
    m_qViewIds.remove(nView);
    m_qActiveSimulationIds.remove(nView);
    m_qViewSimulationIds.remove(nView);
    m_qItemPanels.remove(nView);
    m_qItemPanelDeleted.remove(nView);
}

bool CSimulationManager::IsSimulationInViewer(qint64 nViewId, qint64 nSimulationId) const
{
    const int nView = m_qViewIds.indexOf(nViewId);
    return nView >= 0 && m_qViewSimulationIds[nView].contains(nSimulationId);
}

const QVector<qint64>& CSimulationManager::GetSimulationIdsInViewer(qint64 nViewId) const
{
    const int nView = m_qViewIds.indexOf(nViewId);
    return nView < 0 ? m_qEmpty : m_qViewSimulationIds[nView];
}

QVector<qint64> CSimulationManager::GetViewerIdsOfSimulation(qint64 nSimulationId) const
{
    QVector<qint64> qIds;
    for (int i = 0; i < m_qViewIds.size(); ++i)
        if (m_qViewSimulationIds[i].contains(nSimulationId))
            qIds.append(m_qViewIds[i]);
    std::sort(qIds.begin(), qIds.end());
    return qIds;
}

qint64 CSimulationManager::GetViewCount(qint64 nSimulationId) const
{
    const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
    return nIndex < 0 ? 0 : m_qViewCounts[nIndex];
}

qint64 CSimulationManager::GetActiveSimulationId(qint64 nViewId) const
{
    const int nView = m_qViewIds.indexOf(nViewId);
    return nView < 0 ? -1 : m_qActiveSimulationIds[nView];
}

void CSimulationManager::SetActiveSimulationId(qint64 nViewId, qint64 nSimulationId)
{
    const int nView = m_qViewIds.indexOf(nViewId);
    if (nView < 0 || m_qActiveSimulationIds[nView] == nSimulationId)
        return;
    if (nSimulationId != -1 && !m_qViewSimulationIds[nView].contains(nSimulationId))
        return;
    m_qActiveSimulationIds[nView] = nSimulationId;
}

CItemPanel* CSimulationManager::GetItemPanel(qint64 nViewId, qint64 nSimulationId) const
{
    const int nView = m_qViewIds.indexOf(nViewId);
    if (nView < 0)
        return nullptr;
    const int nPosition = m_qViewSimulationIds[nView].indexOf(nSimulationId);
    if (nPosition < 0 || m_qItemPanelDeleted[nView][nPosition])
        return nullptr;
    return m_qItemPanels[nView][nPosition];
}

CProcess* CSimulationManager::GetProcess(qint64 nSimulationId) const
{
    const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
    return nIndex < 0 ? nullptr : m_qProcesses[nIndex];
}

bool CSimulationManager::IsProcessRunning(qint64 nSimulationId) const
{
    CProcess* pProcess = GetProcess(nSimulationId);
    return pProcess && Hooks().fIsRunning && Hooks().fIsRunning(pProcess);
}

void CSimulationManager::KillProcess(qint64 nSimulationId)
{
    CProcess* pProcess = GetProcess(nSimulationId);
    if (pProcess && Hooks().fKill)
        Hooks().fKill(pProcess);
}

void CSimulationManager::SlotItemPanelDeleted(qint64 nViewId, qint64 nSimulationId)
{
    const int nView = m_qViewIds.indexOf(nViewId);
    if (nView < 0)
        return;
    const int nPosition = m_qViewSimulationIds[nView].indexOf(nSimulationId);
    if (nPosition < 0 || m_qItemPanelDeleted[nView][nPosition])
        return;
    DisconnectPanel(m_qItemPanels[nView][nPosition]);
    m_qItemPanelDeleted[nView][nPosition] = true;
}

void CSimulationManager::SlotSimulationNameChanged(qint64 nSimulationId)
{
    emit SignalSimulationNameChanged(nSimulationId);
}

void CSimulationManager::SlotSimulationTransientChanged(qint64 nSimulationId)
{
    emit SignalSimulationTransientChanged(nSimulationId);
}

void CSimulationManager::SlotProcessStateChanged(qint64 nSimulationId, QProcess::ProcessState eState)
{
    emit SignalSimulationProcessStateChanged(nSimulationId, eState);
}

void CSimulationManager::SlotProcessReadyReadStandardError(qint64 nSimulationId)
{
    emit SignalSimulationProcessReadyReadStandardError(nSimulationId);
    emit SignalSimulationProcessDataChanged(nSimulationId);
}

void CSimulationManager::SlotProcessReadyReadStandardOutput(qint64 nSimulationId)
{
    emit SignalSimulationProcessReadyReadStandardOutput(nSimulationId);
    emit SignalSimulationProcessDataChanged(nSimulationId);
}
