/*
 * Keeps the register of open simulations and of the views that show them, and carries a simulation
 * from AddSimulation to its closing. The state lives in parallel lists, one group indexed by
 * simulation and one by view, so an entry must be added to or removed from a whole group together.
 * A simulation closes when RemoveSimulationFromViewer takes it out of its last view, unless it is
 * held; DiscardSimulation closes it without saving. A close with questions asks first through
 * PromptSaveDisplayFiles, saves, removes the simulation, and then runs CopyPendingDisplayFiles.
 * Solver output, record matching and each view's time, mirror and transforms are kept here too.
 */
#include "simulation/simulationmanager.h"

#include "core/itemservices.h"
#include "core/packrelease.h"
#include "core/savefile.h"
#include "core/userprompt.h"
#include "mainwindow/itempanel.h"
#include "remote/process.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/displaystatefile.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "solution/variablemanager.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTimer>

#include <cmath>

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
    // Disconnected first, because deleteLater leaves the process alive until the event loop gets
    // to it, and its signals must not reach the manager in the meantime.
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

CSimulationManager::CSimulationManager()
{
    SItemServices& s = ItemServices();
    s.m_fnGetSimulation = [this](qint64 nSimulationId) { return GetSimulation(nSimulationId); };
    s.m_fnFindItem = [this](qint64 nSimulationId, qint64 nItemId) { return FindItem(nSimulationId, nItemId); };
    s.m_fnItemIds = [this](qint64 nSimulationId, qint64 nType) {
        const ISimulation* pSimulation = GetSimulation(nSimulationId);
        return pSimulation ? pSimulation->GetItemIds(nType) : QVector<qint64>();
    };
    s.m_fnViewerIds = [this](qint64 nSimulationId) { return GetViewerIdsOfSimulation(nSimulationId); };
}

CSimulationManager::~CSimulationManager()
{
    // At process exit the variable registry may be gone already; it deletes
    // its variables itself.
    m_bShuttingDown = true;
    while (!m_qViewIds.isEmpty())
        RemoveViewer(m_qViewIds.last());
    // Simulations closed whose items the event loop had not deleted yet,
    // and those registered but never shown in a view.
    qDeleteAll(std::exchange(m_qClosed, {}));
    qDeleteAll(m_qSimulations);
    m_qSimulations.clear();
    m_qSimulationIds.clear();
    // These functions capture this, so they must not outlive the manager. They are cleared last,
    // after the simulations that may still look something up while they are deleted.
    SItemServices& s = ItemServices();
    s.m_fnGetSimulation = nullptr;
    s.m_fnFindItem = nullptr;
    s.m_fnItemIds = nullptr;
    s.m_fnViewerIds = nullptr;
}

void CSimulationManager::SetProcessHooks(const SProcessHooks& sHooks)
{
    // A set without fCreate brings the defaults back, so the hooks in use have an fCreate. The
    // other three may be empty in a set handed in, which is why the callers test them before the
    // call.
    Hooks() = sHooks.fCreate ? sHooks : DefaultHooks();
}

qint64 CSimulationManager::AddSimulation(ISimulation* pSimulation, qint64 nViewId)
{
    // Ids rise along the list, so the last one is the highest. With 1, 2 and 3 open the next id is
    // 4; if a closed simulation 5 is still being deleted, it is 6. An id can come back once its
    // simulation is fully gone: after 3 is closed and deleted, the next one is 3 again.
    qint64 nId = m_qSimulationIds.isEmpty() ? 1 : m_qSimulationIds.last() + 1;
    // Not the id of a closed simulation whose items are still being deleted:
    // their grid records and rows are filed under it.
    for (const ISimulation* pClosed : qAsConst(m_qClosed))
        nId = std::max(nId, pClosed->GetId() + 1);
    pSimulation->SetId(nId);
    // Five lists share one index per simulation: ids, simulations, processes, output lines and
    // view counts. Code that adds or removes a simulation must change all five, or later lookups
    // pair an id with another simulation's data.
    m_qSimulationIds.append(nId);
    m_qSimulations.append(pSimulation);
    // The solver process is made when first asked for: most simulations
    // (results read for viewing) never run one.
    m_qProcesses.append(nullptr);
    {
        // The output lines are read and changed under this mutex, here and in the methods below.
        QMutexLocker qLock(&m_qOutputMutex);
        m_qOutputLines.append(QStringList());
    }
    // The count starts at 0 and AddSimulationToViewer raises it. With view -1 it stays 0: the
    // simulation is registered but shown nowhere, and no removal from a view will close it.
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
    // -1 is no view (batch mode has none): the simulation is shown nowhere.
    if (nSimulation < 0 || nViewId == -1)
        return;
    int nView = m_qViewIds.indexOf(nViewId);
    if (nView < 0) {
        // A view is entered when it gets its first simulation. Six lists share the view's index,
        // and RemoveViewer takes the entry out of all six. No simulation is active until
        // SetActiveSimulationId names one.
        m_qViewIds.append(nViewId);
        m_qActiveSimulationIds.append(-1);
        m_qViewSimulationIds.append(QVector<qint64>());
        m_qItemPanels.append(QVector<CItemPanel*>());
        m_qItemPanelDeleted.append(QVector<bool>());
        m_qViewStates.append(QVector<SViewState>());
        nView = m_qViewIds.size() - 1;
    }
    // A second entry for the same view would raise the view count again, and removing the
    // simulation once would then not bring it back to 0.
    if (m_qViewSimulationIds[nView].contains(nSimulationId))
        return;
    // Inside a view, four lists share the simulation's position: ids, view states, panels and the
    // flags that mark a panel as deleted.
    m_qViewSimulationIds[nView].append(nSimulationId);
    m_qViewStates[nView].append(SViewState());

    // Panels are widgets: a process without a widget application (a tool,
    // a test) keeps simulations without them.
    CItemPanel* pPanel = nullptr;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        pPanel = new CItemPanel;
        pPanel->SetViewId(nViewId);
        pPanel->SetSimulationId(nSimulationId);
        pPanel->Initialise();
        ConnectPanel(pPanel);
    }
    m_qItemPanels[nView].append(pPanel);
    // A missing panel is filed as already deleted, so GetItemPanel and the removal code leave the
    // null pointer alone.
    m_qItemPanelDeleted[nView].append(pPanel == nullptr);

    ++m_qViewCounts[nSimulation];
    // Comes last, when the lists and the count are complete and lookups for this view already find
    // the simulation. The source view is -1 for a plain add and a real view when
    // CopySimulationToViewer asks.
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
    // (The manager tells a panel of its selectables made directly:
    // SSelectableServices::PanelSelectableCreated.)
    connect(pSelectables, &CSelectableManager::SignalSelectableMaskChanged, pPanel,
            &CItemPanel::SlotSelectableCreated);
}

// Undoes what ConnectPanel connects; a connection added there has to be dropped here as well.
void CSimulationManager::DisconnectPanel(CItemPanel* pPanel)
{
    disconnect(pPanel, &CItemPanel::SignalDeleted, this, &CSimulationManager::SlotItemPanelDeleted);
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    disconnect(pSelectables, &CSelectableManager::SignalSelectableMaskChanged, pPanel,
               &CItemPanel::SlotSelectableCreated);
}

// Takes a simulation out of one view. If that was its last view and it is not held, the simulation
// is closed: saved, its display file written, its selectables and variables removed, and then the
// object and its process let go. An unknown view, or one that does not show the simulation,
// changes nothing.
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
    const bool bHeld = m_qHeldSimulationIds.contains(nSimulationId);
    if (nSimulation >= 0) {
        // The count falls even for a held or discarded simulation. One shown in views 2 and 5 goes
        // from 2 to 1 on the first removal, which saves nothing, and from 1 to 0 on the second,
        // which closes it.
        bLast = --m_qViewCounts[nSimulation] == 0;
        if (bLast && !m_bDiscarding && !bHeld) {
            ISimulation* pSimulation = m_qSimulations[nSimulation];
            // Saving comes before the lists are changed, so lookups by view still find the
            // simulation. A save to its own file makes an earlier display file out of date, so the
            // note of that file is dropped and the file is written again below.
            if (WillSaveToOwnFile(pSimulation))
                m_qJustWrittenDisplayFiles.remove(nSimulationId);
            SaveToOwnFile(nSimulationId);
            // SaveDisplayFiles may have written this file moments ago for the same view; if its
            // note still fits, the second write is left out.
            if (!TakeDisplayFileWritten(pSimulation, nViewId))
                WriteDisplayFile(pSimulation, nViewId);
        }
    }

    // The view's lists are whole again before the panel goes: deleting it
    // changes the window's current tab, whose handler reads them.
    CItemPanel* pPanel = m_qItemPanels[nView].takeAt(nPosition);
    const bool bPanelDeleted = m_qItemPanelDeleted[nView].takeAt(nPosition);
    m_qViewSimulationIds[nView].remove(nPosition);
    m_qViewStates[nView].remove(nPosition);
    if (m_qActiveSimulationIds[nView] == nSimulationId)
        m_qActiveSimulationIds[nView] = -1;
    // A panel that went away by itself is marked as deleted, and its pointer must not be used any
    // more.
    if (!bPanelDeleted) {
        DisconnectPanel(pPanel);
        // At process exit the widgets may already be gone with the application.
        if (QCoreApplication::instance())
            delete pPanel;
    }

    if (nSimulation < 0)
        return;
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    // The selectables let go of here and by the simulation's items are
    // deleted by the event loop in bounded slices (a case of tens of
    // thousands of zones held the window for seconds in one pass of
    // deferred deletions), their drawables withdrawn at once.
    const CSelectableManager::CBulkDeletion qBulk;
    if (bLast && !bHeld) {
        // No other view shows the simulation: its items' selectables leave
        // every list in one pass, the items last first, each told of once.
        const QList<ISelectable*> qListed = pSelectables->GetSelectablesByMask(nViewId, nSimulationId, -1);
        QVector<qint64> qItemIds;
        QSet<qint64> qSeen;
        // An item may own several selectables, so qSeen lets its id in once. Selectables listed
        // for items 4, 4 and 7 give the ids 7 and 4, the last item first.
        for (int i = qListed.size() - 1; i >= 0; --i) {
            const qint64 nItemId = qListed[i]->GetItemId();
            if (!qSeen.contains(nItemId)) {
                qSeen.insert(nItemId);
                qItemIds.append(nItemId);
            }
        }
        pSelectables->UnregisterSelectablesOfItems(nSimulationId, qItemIds);
    }
    // Those of no item (or of another view's list) one by one.
    const QVector<qint64> qIds = pSelectables->GetIdList(pSelectables->GetSelectablesByMask(nViewId, nSimulationId, -1));
    // Last first: each leaves the end of the manager's lists.
    for (int i = qIds.size() - 1; i >= 0; --i)
        if (ISelectable* p = pSelectables->GetSelectable(nViewId, nSimulationId, qIds[i]))
            pSelectables->UnregisterSelectable(p, true);

    // A held simulation stops short of this: it stays registered with a view count of 0 until
    // ReleaseHeldSimulations decides about it.
    if (bLast && !bHeld) {
        RemoveVariablesOf(nSimulationId);
        // Both pointers are taken out before the lists shrink, because the index means another
        // simulation afterwards. The lists let go before the object is deleted, so GetSimulation
        // already answers null while its items are being destroyed.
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
        DeleteClosed(pSimulation);
        if (pProcess) {
            // A running solver is stopped before its process object is released, since releasing
            // it cuts the connection to the manager.
            if (Hooks().fIsRunning && Hooks().fKill && Hooks().fIsRunning(pProcess))
                Hooks().fKill(pProcess);
            if (Hooks().fRelease)
                Hooks().fRelease(pProcess);
        }
    }
}

void CSimulationManager::DeleteClosed(ISimulation* pSimulation)
{
    // A case of many zones: the window answers while the event loop deletes
    // its items (a close of 100,000 zones held it for 0.6 s of its 1.3 s).
    if (!m_bShuttingDown && !m_bDiscarding &&
        pSimulation->LeaveItemsToSlices([this, pSimulation] {
            // The simulation waits in m_qClosed until its last item is gone, and AddSimulation
            // avoids its id for that time. Removing it from the list decides who deletes it: the
            // destructor empties the list before it deletes, so a callback that came later would
            // find nothing and not delete twice.
            if (m_qClosed.removeOne(pSimulation))
                delete pSimulation;
        })) {
        m_qClosed.append(pSimulation);
        return;
    }
    delete pSimulation;
}

void CSimulationManager::RemoveVariablesOf(qint64 nSimulationId)
{
    if (!m_bShuttingDown)
        CVariableManager::Instance()->RemoveSimulationVariables(nSimulationId);
}

// Closes a simulation without saving it and without writing its display file. The m_bDiscarding
// flag tells RemoveSimulationFromViewer to skip both and DeleteClosed to delete at once.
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
    // A held simulation also arrives here, since leaving its last view did not take it off the
    // lists.
    if (nIndex >= 0) {
        RemoveVariablesOf(nSimulationId);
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
        {
            // The items' values are freed by a worker.
            const CPackRelease qRelease;
            delete pSimulation;
        }
        if (pProcess && Hooks().fRelease)
            Hooks().fRelease(pProcess);
    }
}

void CSimulationManager::RemoveViewer(qint64 nViewId)
{
    if (m_qViewIds.indexOf(nViewId) < 0)
        return;
    // A copy, because each removal shortens the view's own list while this loop walks through it.
    const QVector<qint64> qSimulations = m_qViewSimulationIds[m_qViewIds.indexOf(nViewId)];
    for (qint64 nId : qSimulations)
        RemoveSimulationFromViewer(nId, nViewId);
    // Looked up again, since the removals run panel and simulation code that this method has no
    // control over.
    const int nView = m_qViewIds.indexOf(nViewId);
    m_qViewIds.remove(nView);
    m_qActiveSimulationIds.remove(nView);
    m_qViewSimulationIds.remove(nView);
    m_qItemPanels.remove(nView);
    m_qItemPanelDeleted.remove(nView);
    m_qViewStates.remove(nView);
}

bool CSimulationManager::IsSimulationInViewer(qint64 nViewId, qint64 nSimulationId) const
{
    const int nView = m_qViewIds.indexOf(nViewId);
    return nView >= 0 && m_qViewSimulationIds[nView].contains(nSimulationId);
}

CItem* CSimulationManager::FindItem(qint64 nSimulationId, qint64 nItemId) const
{
    const ISimulation* pSimulation = GetSimulation(nSimulationId);
    return pSimulation ? pSimulation->FindItem(nItemId, -1) : nullptr;
}

// Returns a reference to the live list, or to a shared empty one for an unknown view. A caller
// that adds or removes simulations while it walks the list must copy it first, as RemoveViewer
// does.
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

QVector<qint64> CSimulationManager::GetViewerIds() const
{
    QVector<qint64> qIds = m_qViewIds;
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

// The value -1 clears the active simulation. Any other id must be shown in the view, so the active
// id cannot name a simulation whose panel and view state do not exist there.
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
    if (nIndex < 0)
        return nullptr;
    // A reference into the list, so the process made below is stored there and the next call
    // returns the same one. IsProcessRunning and KillProcess come through here as well, so they
    // too make the process on first use.
    CProcess*& pProcess = m_qProcesses[nIndex];
    if (!pProcess && Hooks().fCreate)
        pProcess = Hooks().fCreate(nSimulationId);
    return pProcess;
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

// Marks the panel and keeps its place in the list. Taking it out here would shift the panels
// against the simulation ids of the view; RemoveSimulationFromViewer removes both later.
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

// Finds the simulation by the process object that sent the signal and not by the id in the signal.
// A process that is no longer listed gives -1, so its late output is dropped. It must be called
// from a slot that a signal has started; otherwise sender() is null and the answer is also -1.
int CSimulationManager::SenderProcessIndex() const
{
    QObject* pSender = sender();
    if (!pSender)
        return -1;
    for (int i = 0; i < m_qProcesses.size(); ++i)
        if (m_qProcesses[i] == pSender)
            return i;
    return -1;
}

// The caller must hold m_qOutputMutex. A chunk made of a, CR, LF, b, LF, LF, c gives four lines:
// a, b, an empty one and c. A chunk that ends in a line feed adds no empty line after it, because
// nStart then equals the size and the loop ends.
void CSimulationManager::TakeOutput(int nIndex, const QByteArray& qBytes)
{
    // Each chunk is split on its own: a line feed ends a line, a carriage
    // return before it is dropped, and a last piece without one still
    // counts as a line.
    const QString sText = QString::fromLocal8Bit(qBytes);
    QStringList qLines;
    int nStart = 0;
    while (nStart < sText.size()) {
        int nEnd = sText.indexOf('\n', nStart);
        const bool bFeed = nEnd >= 0;
        if (!bFeed)
            nEnd = sText.size();
        QString sLine = sText.mid(nStart, nEnd - nStart);
        if (bFeed && sLine.endsWith('\r'))
            sLine.chop(1);
        qLines.append(sLine);
        nStart = nEnd + 1;
    }
    m_qOutputLines[nIndex].append(qLines);
}

void CSimulationManager::SlotProcessStateChanged(qint64, QProcess::ProcessState eState)
{
    const int nIndex = SenderProcessIndex();
    if (nIndex >= 0)
        emit SignalSimulationProcessStateChanged(m_qSimulationIds[nIndex], eState);
}

void CSimulationManager::SlotProcessReadyReadStandardError(qint64)
{
    const int nIndex = SenderProcessIndex();
    if (nIndex < 0)
        return;
    // The id is read before anything is emitted: a receiver may close the simulation, and the
    // index would then belong to another one or to none.
    const qint64 nSimulationId = m_qSimulationIds[nIndex];
    {
        QMutexLocker qLock(&m_qOutputMutex);
        TakeOutput(nIndex, m_qProcesses[nIndex]->ReadStandardError());
    }
    // Emitted after the lock is released, since a receiver may well fetch the new lines through
    // GetProcessOutput, which takes the same lock.
    emit SignalSimulationProcessReadyReadStandardError(nSimulationId);
    emit SignalSimulationProcessDataChanged(nSimulationId);
}

void CSimulationManager::SlotProcessReadyReadStandardOutput(qint64)
{
    const int nIndex = SenderProcessIndex();
    if (nIndex < 0)
        return;
    const qint64 nSimulationId = m_qSimulationIds[nIndex];
    {
        QMutexLocker qLock(&m_qOutputMutex);
        TakeOutput(nIndex, m_qProcesses[nIndex]->ReadStandardOutput());
    }
    emit SignalSimulationProcessReadyReadStandardOutput(nSimulationId);
    emit SignalSimulationProcessDataChanged(nSimulationId);
}

// True means that the close may go on: the id is unknown, the simulation has no warning, or the
// user accepted the warning.
bool CSimulationManager::ConfirmClose(qint64 nSimulationId)
{
    ISimulation* pSimulation = GetSimulation(nSimulationId);
    if (!pSimulation)
        return true;
    const QString sWarning = pSimulation->GetCloseWarning();
    return sWarning.isEmpty() || UserPrompt()->Question(tr("Close Simulation"), sWarning);
}

bool CSimulationManager::WillSaveToOwnFile(const ISimulation* pSimulation)
{
    return pSimulation && pSimulation->IsSaveOnClose() && !pSimulation->GetFileName().isEmpty();
}

// False means that a save was tried and failed. A simulation that is not to be saved on close, has
// no file name or belongs to no known module counts as done and gives true.
bool CSimulationManager::SaveToOwnFile(qint64 nSimulationId)
{
    ISimulation* pSimulation = GetSimulation(nSimulationId);
    if (!WillSaveToOwnFile(pSimulation))
        return true;
    IModuleInterface* pModule =
        CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId());
    if (!pModule)
        return true;
    return pModule->SaveSimulation(pSimulation->GetFileName(), nSimulationId);
}

// Saves all the simulations or stops the close at the first failure. If 2 fails out of 1, 2 and 3,
// then 1 is written and 3 is not, and all three keep their save-on-close flag, so the next attempt
// saves 1 again along with the others.
bool CSimulationManager::SaveBeforeClose(const QVector<qint64>& qSimulationIds)
{
    // A save may change what the display file holds: the closing removal
    // writes that file again.
    for (qint64 nId : qSimulationIds)
        if (WillSaveToOwnFile(GetSimulation(nId)))
            m_qJustWrittenDisplayFiles.remove(nId);
    for (qint64 nId : qSimulationIds)
        if (!SaveToOwnFile(nId))
            return false;
    // Only now that nothing can stop the close: a simulation saved moments
    // ago needs no second write when it leaves its last view.
    for (qint64 nId : qSimulationIds)
        if (ISimulation* pSimulation = GetSimulation(nId))
            pSimulation->SetSaveOnClose(false);
    return true;
}

QStringList CSimulationManager::GetProcessOutput(qint64 nSimulationId) const
{
    QMutexLocker qLock(&m_qOutputMutex);
    const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
    return nIndex < 0 ? QStringList() : m_qOutputLines[nIndex];
}

bool CSimulationManager::AppendOutputLine(qint64 nSimulationId, const QString& sLine)
{
    {
        QMutexLocker qLock(&m_qOutputMutex);
        const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
        if (nIndex < 0)
            return false;
        m_qOutputLines[nIndex].append(sLine);
    }
    emit SignalSimulationProcessDataChanged(nSimulationId);
    return true;
}

bool CSimulationManager::ClearProcessOutput(qint64 nSimulationId)
{
    {
        QMutexLocker qLock(&m_qOutputMutex);
        const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
        if (nIndex < 0)
            return false;
        m_qOutputLines[nIndex].clear();
        // What the process has buffered is read and thrown away, so output from before the clear
        // does not turn up afterwards. The list is used directly and not GetProcess, which would
        // make a process just to empty it.
        if (CProcess* pProcess = m_qProcesses[nIndex]) {
            pProcess->ReadStandardOutput();
            pProcess->ReadStandardError();
        }
    }
    emit SignalSimulationProcessDataChanged(nSimulationId);
    return true;
}

// Asks in three steps and returns the first answer: a simulation that is reading its own file,
// then the table of a CRecordBinding, then any simulation that accepts the identity.
qint64 CSimulationManager::FindSimulationByIdentity(const QByteArray& qIdentity) const
{
    // A simulation reading one of its own files (one a module reopens for a
    // restart's record) takes the records stored there before any binding.
    for (int i = 0; i < m_qSimulations.size(); ++i)
        if (m_qSimulations[i]->IsReadingOwnFile() && m_qSimulations[i]->MatchesIdentity(qIdentity))
            return m_qSimulationIds[i];
    // A table that knows the identity has the last word. If the simulation it names has been
    // closed, the answer is -1 and the search below is not tried, so the record cannot slip to
    // another simulation.
    qint64 nBound = -1;
    if (FindRecordBinding(qIdentity, nBound))
        return nBound;
    for (int i = 0; i < m_qSimulations.size(); ++i)
        if (m_qSimulations[i]->AcceptsStoredIdentity(qIdentity))
            return m_qSimulationIds[i];
    return -1;
}

// Returns one simulation id per record, -1 where none fits, and gives a simulation to at most one
// record. Take records for files a and b, with simulation 4 open from b and 5 without a file: the
// first pass binds the second record to 4, and the second pass gives the first record to 5 if its
// data match, so the result is 5, 4.
QVector<qint64> CSimulationManager::MatchRecords(const QVector<QByteArray>& qRecords) const
{
    QVector<qint64> qBound(qRecords.size(), -1);
    QVector<bool> qTaken(m_qSimulations.size(), false);
    // By the simulation file first: a copy open beside its original leaves
    // the original's records to the original.
    for (int r = 0; r < qRecords.size(); ++r) {
        // A record in a module's form begins with the module id and the file name, big-endian. If
        // these two cannot be read, the record is compared as a whole through MatchesIdentity.
        QDataStream qStream(qRecords[r]);
        qStream.setByteOrder(QDataStream::BigEndian);
        qint64 nModule = -1;
        QString sFile;
        qStream >> nModule >> sFile;
        // A record of no module's form names what accepts it.
        const bool bForm = qStream.status() == QDataStream::Ok;
        if (bForm && sFile.isEmpty())
            continue;
        for (int i = 0; i < m_qSimulations.size(); ++i)
            if (!qTaken[i] && (bForm ? m_qSimulations[i]->GetModuleId() == nModule &&
                                           m_qSimulations[i]->GetFileName() == sFile
                                     : m_qSimulations[i]->MatchesIdentity(qRecords[r]))) {
                qBound[r] = m_qSimulationIds[i];
                qTaken[i] = true;
                break;
            }
    }
    // The second pass takes what is left, including records that name no file, and compares their
    // data with the simulations that are still free.
    for (int r = 0; r < qRecords.size(); ++r) {
        if (qBound[r] != -1 || qRecords[r].isEmpty())
            continue;
        for (int i = 0; i < m_qSimulations.size(); ++i)
            if (!qTaken[i] && m_qSimulations[i]->MatchesRecordData(qRecords[r])) {
                qBound[r] = m_qSimulationIds[i];
                qTaken[i] = true;
                break;
            }
    }
    return qBound;
}

// While this object lives, identities are resolved by its table. The manager has one such table
// and the destructor empties it, so two of these objects must not overlap: the end of the inner
// one would also end the outer one's binding.
CSimulationManager::CRecordBinding::CRecordBinding(const QVector<QByteArray>& qRecords,
                                                   const QVector<qint64>& qSimulationIds)
{
    CSimulationManager* p = Instance();
    p->m_bBindingRecords = true;
    p->m_qBoundRecords = qRecords;
    p->m_qBoundSimulationIds = qSimulationIds;
    // Brings the ids to the length of the records, since the lookups use one index for both. Ids
    // added here are 0, which names no simulation because ids start at 1.
    p->m_qBoundSimulationIds.resize(qRecords.size());
}

CSimulationManager::CRecordBinding::~CRecordBinding()
{
    CSimulationManager* p = Instance();
    p->m_bBindingRecords = false;
    p->m_qBoundRecords.clear();
    p->m_qBoundSimulationIds.clear();
}

// Records may hold equal bytes, so n picks among them, counted from 0. The && lowers n just on a
// match: for the records X, Y, X and n = 1, the first X brings n to 0, Y is passed over and the
// second X is the one. A simulation closed since then gives -1.
qint64 CSimulationManager::BoundSimulation(const QByteArray& qIdentity, int n) const
{
    for (int r = 0; r < m_qBoundRecords.size(); ++r)
        if (m_qBoundRecords[r] == qIdentity && n-- == 0)
            return m_qSimulationIds.contains(m_qBoundSimulationIds[r]) ? m_qBoundSimulationIds[r] : -1;
    return -1;
}

// Counts equal records in the same way as BoundSimulation, so the same n reaches the same entry in
// both. An n beyond the last equal record changes nothing.
void CSimulationManager::BindRecord(const QByteArray& qIdentity, int n, qint64 nSimulationId)
{
    for (int r = 0; r < m_qBoundRecords.size(); ++r)
        if (m_qBoundRecords[r] == qIdentity && n-- == 0) {
            m_qBoundSimulationIds[r] = nSimulationId;
            return;
        }
}

// The return value tells whether the table knows the identity, and nSimulationId tells which open
// simulation it stands for. True together with -1 is possible: the record is known, but its
// simulation is closed.
bool CSimulationManager::FindRecordBinding(const QByteArray& qIdentity, qint64& nSimulationId) const
{
    if (!m_bBindingRecords || qIdentity.isEmpty() || !m_qBoundRecords.contains(qIdentity))
        return false;
    // The first record of these bytes bound to a simulation still open.
    nSimulationId = -1;
    for (int r = 0; r < m_qBoundRecords.size(); ++r)
        if (m_qBoundRecords[r] == qIdentity && m_qSimulationIds.contains(m_qBoundSimulationIds[r])) {
            nSimulationId = m_qBoundSimulationIds[r];
            break;
        }
    return true;
}

// Replaces the held list and does not add to it. A held simulation can leave its last view without
// being saved, closed or deleted.
void CSimulationManager::HoldSimulations(const QVector<qint64>& qSimulationIds)
{
    m_qHeldSimulationIds = qSimulationIds;
}

void CSimulationManager::ReleaseHeldSimulations()
{
    const QVector<qint64> qHeld = m_qHeldSimulationIds;
    // Emptied before the loop, so the hold is over by the time simulations are discarded. Those
    // shown in a view again by now stay open; the ones with no view are closed without saving.
    m_qHeldSimulationIds.clear();
    for (qint64 nId : qHeld) {
        const int n = m_qSimulationIds.indexOf(nId);
        if (n >= 0 && m_qViewCounts[n] == 0)
            DiscardSimulation(nId);
    }
}

bool CSimulationManager::PromptSaveDisplayFiles(qint64 nSimulationId)
{
    return PromptSaveDisplayFiles(nSimulationId == -1 ? m_qSimulationIds : QVector<qint64>{nSimulationId});
}

// Asks for each simulation whether its display file should also be kept under a chosen name, and
// writes nothing yet: the file comes into being during the close, and CopyPendingDisplayFiles
// copies it afterwards. False means that the user cancelled a question or the file dialog, and the
// close should stop.
bool CSimulationManager::PromptSaveDisplayFiles(const QVector<qint64>& qSimulationIds)
{
    // Choices and file names left from a close that was cancelled must not act on this one.
    m_qPendingDisplayCopies.clear();
    m_qWrittenDisplayFiles.clear();
    const QVector<qint64> qIds = qSimulationIds;
    for (qint64 nId : qIds) {
        ISimulation* pSimulation = GetSimulation(nId);
        if (!pSimulation)
            continue;
        const int nChoice = UserPrompt()->Choose(
            tr("Close Simulation"),
            tr("Would you like to save %1 display file with a different name?").arg(pSimulation->GetPromptName()),
            {tr("Save As..."), tr("Close")});
        if (nChoice < 0)
            return false;
        if (nChoice == 0) {
            const QString sPath = AskDisplayFileName(pSimulation);
            if (sPath.isEmpty())
                return false;
            // The prompt name is stored with the target because the simulation is gone by the time
            // the copy is made and its messages are shown.
            m_qPendingDisplayCopies.insert(nId, SPendingDisplayCopy{pSimulation->GetString("Directory", QString()),
                                                                    sPath, pSimulation->GetPromptName()});
        }
    }
    return true;
}

// Asks until the user gives a usable name or cancels, which returns an empty string. A refused
// name brings the dialog up again with the same proposal.
QString CSimulationManager::AskDisplayFileName(const ISimulation* pSimulation) const
{
    // A display-file name in the folder the display files go to: never the
    // grid file that "Directory" may name.
    const QString sFolder = CDisplayStateFile::DisplayFolder(pSimulation->GetString("Directory", QString()));
    const QString sName =
        CDisplayStateFile::CurrentTime().toString("yyyy-MM-dd~hh-mm-ss") + QStringLiteral("~display.disp");
    const QString sProposed = sFolder.isEmpty() ? sName : QDir(sFolder).filePath(sName);
    const QString sTitle = tr("Save Display File");
    for (;;) {
        QString sPath = UserPrompt()->GetSaveFileName(sTitle, sProposed, tr("Display Files (*.disp)"));
        if (sPath.isEmpty())
            return QString();
        bool bSuffixAdded = false;
        // A name such as view1 becomes view1.disp, while view.1 already has the suffix 1 and stays
        // as typed. The suffix is added before the checks below, so they test the name that will
        // really be written.
        if (QFileInfo(sPath).suffix().isEmpty()) {
            sPath += QStringLiteral(".disp");
            bSuffixAdded = true;
        }
        // Whatever the dialog let through: a file an open case reads or is
        // kept in is never replaced by a display file.
        if (const ISimulation* pOwner = FindOwnerOfFile(sPath)) {
            UserPrompt()->Warning(sTitle, tr("%1 is a file of %2: a display file cannot be saved over it. Choose "
                                             "another name.")
                                              .arg(QDir::toNativeSeparators(sPath), pOwner->GetPromptName()));
            continue;
        }
        // The dialog asked about the name typed, not the one with ".disp".
        if (bSuffixAdded && QFileInfo::exists(sPath) &&
            !UserPrompt()->Question(sTitle, tr("%1 already exists.\nDo you want to replace it?")
                                                .arg(QDir::toNativeSeparators(sPath))))
            continue;
        return sPath;
    }
}

ISimulation* CSimulationManager::FindOwnerOfFile(const QString& sPath) const
{
    // Two spellings of one file must give one key. The canonical path resolves links and relative
    // parts but is empty for a file that does not exist; such a path is made absolute and cleaned
    // instead.
    const auto fnKey = [](const QString& sFile) {
        const QFileInfo qFileInfo(sFile);
        const QString sCanonical = qFileInfo.canonicalFilePath();
        return sCanonical.isEmpty() ? QDir::cleanPath(qFileInfo.absoluteFilePath()) : sCanonical;
    };
    if (sPath.isEmpty())
        return nullptr;
    const QString sKey = fnKey(sPath);
    for (ISimulation* pSimulation : m_qSimulations)
        for (const QString& sFile : pSimulation->GetOwnFiles())
            if (fnKey(sFile) == sKey)
                return pSimulation;
    return nullptr;
}

// SaveDisplayFile reports through two names kept in the simulation, so both are emptied first or
// an old result would count as the new one. A written name means success and a failed name means
// failure. If neither is set, there was nothing to write, and that also counts as success.
bool CSimulationManager::WriteDisplayFile(ISimulation* pSimulation, qint64 nViewId)
{
    pSimulation->SetWrittenDisplayFileName(QString());
    pSimulation->SetDisplayFileFailure(QString(), QString());
    pSimulation->SaveDisplayFile(nViewId);
    const QString sWritten = pSimulation->GetWrittenDisplayFileName();
    if (!sWritten.isEmpty())
        m_qWrittenDisplayFiles.insert(pSimulation->GetId(), sWritten);
    return sWritten.isEmpty() ? pSimulation->GetFailedDisplayFileName().isEmpty() : true;
}

// Views are searched in the order in which they were first used. If view 7 was used before view 3
// and both show the simulation, the answer is 7, although GetViewerIds lists 3 first.
qint64 CSimulationManager::FirstViewOf(qint64 nSimulationId) const
{
    for (int nView = 0; nView < m_qViewIds.size(); ++nView)
        if (m_qViewSimulationIds[nView].contains(nSimulationId))
            return m_qViewIds[nView];
    return -1;
}

bool CSimulationManager::SaveAllDisplayFiles()
{
    QVector<qint64> qIds;
    for (int nView = 0; nView < m_qViewIds.size(); ++nView)
        for (qint64 nId : m_qViewSimulationIds[nView])
            if (!qIds.contains(nId))
                qIds.append(nId);
    return SaveDisplayFiles(qIds);
}

// Writes the display files ahead of a close, while the user can still react to a failure. False
// means that the user cancelled after one. Simulations shown in no view are passed over, as there
// is no view whose display could be written.
bool CSimulationManager::SaveDisplayFiles(const QVector<qint64>& qSimulationIds)
{
    for (qint64 nId : qSimulationIds) {
        ISimulation* pSimulation = GetSimulation(nId);
        const qint64 nViewId = FirstViewOf(nId);
        if (!pSimulation || nViewId == -1)
            continue;
        m_qJustWrittenDisplayFiles.remove(nId);
        if (WriteDisplayFile(pSimulation, nViewId))
            NoteDisplayFileWritten(pSimulation, nViewId);
        else if (!ReportDisplayFileFailure(pSimulation, nViewId))
            return false;
    }
    return true;
}

void CSimulationManager::NoteDisplayFileWritten(ISimulation* pSimulation, qint64 nViewId)
{
    const QString sPath = pSimulation->GetWrittenDisplayFileName();
    if (sPath.isEmpty())
        return;
    // The note is meant for the close that follows at once. The zero timer clears the map when
    // control returns to the event loop, so a close started later, after the display may have
    // changed, writes the file again. One timer serves all notes made until then.
    if (m_qJustWrittenDisplayFiles.isEmpty())
        QTimer::singleShot(0, this, [this]() { m_qJustWrittenDisplayFiles.clear(); });
    m_qJustWrittenDisplayFiles.insert(pSimulation->GetId(),
                                      {nViewId, pSimulation->GetString("Directory", QString()), sPath});
}

bool CSimulationManager::TakeDisplayFileWritten(ISimulation* pSimulation, qint64 nViewId)
{
    const auto it = m_qJustWrittenDisplayFiles.constFind(pSimulation->GetId());
    if (it == m_qJustWrittenDisplayFiles.constEnd())
        return false;
    // Copied before the erase, which ends the iterator. The note is used up even if it turns out
    // not to fit, and the caller then writes a new file.
    const SWrittenDisplayFile s = it.value();
    m_qJustWrittenDisplayFiles.erase(it);
    // The simulation still names the file, and the file is still there.
    if (s.nViewId != nViewId || s.sDirectory != pSimulation->GetString("Directory", QString()) ||
        pSimulation->GetWrittenDisplayFileName() != s.sPath || !QFileInfo(s.sPath).isFile())
        return false;
    // Entered again because PromptSaveDisplayFiles may have emptied this map after the file was
    // written, and CopyPendingDisplayFiles takes its source from here.
    m_qWrittenDisplayFiles.insert(pSimulation->GetId(), s.sPath);
    return true;
}

// Repeats the question until the file is saved elsewhere or the user goes on without it, both of
// which return true, or cancels, which returns false and stops the close.
bool CSimulationManager::ReportDisplayFileFailure(ISimulation* pSimulation, qint64 nViewId)
{
    const QString sTitle = tr("Display File Not Saved");
    QString sFile = pSimulation->GetFailedDisplayFileName();
    QString sReason = pSimulation->GetDisplayFileFailure();
    for (;;) {
        const int nChoice = UserPrompt()->Choose(
            sTitle,
            tr("The display file of %1 could not be written to %2: %3.\nSave it in another place, or close "
               "without it?")
                .arg(pSimulation->GetPromptName(), QDir::toNativeSeparators(sFile), sReason),
            {tr("Save As..."), tr("Close")});
        if (nChoice < 0)
            return false;
        if (nChoice == 1) {
            // Told once: a copy chosen before has nothing to copy and says
            // no more.
            m_qPendingDisplayCopies.remove(pSimulation->GetId());
            return true;
        }
        const QString sPath = AskDisplayFileName(pSimulation);
        if (sPath.isEmpty())
            return false;
        QString sError;
        if (SaveWholeFile(sPath, CDisplayStateFile::AutomaticDocument(pSimulation, nViewId), &sError) ==
            FileSave_e::Saved) {
            // The file saved by hand now counts as the one the simulation wrote, so a copy chosen
            // earlier has a source.
            m_qWrittenDisplayFiles.insert(pSimulation->GetId(), sPath);
            return true;
        }
        // The next round names the place that failed last and its reason, not the first one.
        sFile = sPath;
        sReason = sError;
    }
}

void CSimulationManager::CopyPendingDisplayFiles()
{
    // Only the file the simulation itself wrote while closing: the newest
    // file of its folder may belong to another simulation.
    const QString sTitle = tr("Save Display File");
    for (auto it = m_qPendingDisplayCopies.cbegin(); it != m_qPendingDisplayCopies.cend(); ++it) {
        const QString sSource = m_qWrittenDisplayFiles.value(it.key());
        if (sSource.isEmpty()) {
            UserPrompt()->Warning(sTitle, tr("%1 wrote no display file while closing, so none was saved as %2.")
                                              .arg(it.value().sName, it.value().sTarget));
            continue;
        }
        QFile qSource(sSource);
        bool bDone = qSource.open(QIODevice::ReadOnly);
        if (bDone) {
            const QByteArray qBytes = qSource.readAll();
            // The error is checked after the read because readAll returns what it got even when it
            // fails, and a part of the file must not be saved as the whole.
            bDone = qSource.error() == QFileDevice::NoError &&
                    SaveWholeFile(it.value().sTarget, qBytes) == FileSave_e::Saved;
        }
        if (!bDone) {
            UserPrompt()->Warning(sTitle, tr("The display file of %1 could not be saved as %2.")
                                              .arg(it.value().sName, it.value().sTarget));
        }
    }
    m_qPendingDisplayCopies.clear();
    m_qWrittenDisplayFiles.clear();
}

// The pointer leads into the view's list and holds until a simulation is added to or removed from
// that view, so it should not be kept across calls that may do so.
CSimulationManager::SViewState* CSimulationManager::FindViewState(qint64 nViewId, qint64 nSimulationId)
{
    const int nView = m_qViewIds.indexOf(nViewId);
    if (nView < 0)
        return nullptr;
    const int nPosition = m_qViewSimulationIds[nView].indexOf(nSimulationId);
    return nPosition < 0 ? nullptr : &m_qViewStates[nView][nPosition];
}

const CSimulationManager::SViewState* CSimulationManager::FindViewState(qint64 nViewId, qint64 nSimulationId) const
{
    return const_cast<CSimulationManager*>(this)->FindViewState(nViewId, nSimulationId);
}

// The value -1.0 stands for no time: the view does not show the simulation, or it is not shown as
// transient. With bIgnoreTransient the stored time is returned in the second case too.
double CSimulationManager::GetTime(qint64 nViewId, qint64 nSimulationId, bool bIgnoreTransient) const
{
    const SViewState* pState = FindViewState(nViewId, nSimulationId);
    if (!pState || (!bIgnoreTransient && !pState->bTransient))
        return -1.0;
    return pState->dTime;
}

void CSimulationManager::SetTime(qint64 nViewId, qint64 nSimulationId, double dTime)
{
    SViewState* pState = FindViewState(nViewId, nSimulationId);
    if (!pState || pState->dTime == dTime)
        return;
    // Stored before the signal, so a receiver that calls GetTime already gets the new value.
    pState->dTime = dTime;
    const bool bCursor = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
    if (bCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Lets the wait cursor appear before the slow update. The events handled here may close
        // the simulation or the view, so pState is not used after this point and the simulation is
        // looked up again below.
        QCoreApplication::processEvents();
    }
    emit SignalSimulationTimeChanged(nViewId, nSimulationId);
    if (ISimulation* pSimulation = GetSimulation(nSimulationId))
        pSimulation->UpdateViews();
    // Qt keeps override cursors on a stack, so the one set above needs exactly one restore.
    if (bCursor)
        QApplication::restoreOverrideCursor();
}

bool CSimulationManager::IsTransient(qint64 nViewId, qint64 nSimulationId) const
{
    const SViewState* pState = FindViewState(nViewId, nSimulationId);
    return pState && pState->bTransient;
}

void CSimulationManager::SetTransient(qint64 nViewId, qint64 nSimulationId, bool bTransient)
{
    SViewState* pState = FindViewState(nViewId, nSimulationId);
    if (!pState || pState->bTransient == bTransient)
        return;
    pState->bTransient = bTransient;
    // The time signal is sent although dTime stays the same, because GetTime now changes between
    // -1.0 and the stored time.
    emit SignalSimulationTimeChanged(nViewId, nSimulationId);
    if (ISimulation* pSimulation = GetSimulation(nSimulationId))
        pSimulation->UpdateViews();
}

SMirrorState CSimulationManager::GetMirror(qint64 nViewId, qint64 nSimulationId) const
{
    const SViewState* pState = FindViewState(nViewId, nSimulationId);
    return pState ? pState->sMirror : SMirrorState();
}

namespace {

// The reflection about the plane coordinate nAxis = dOffset: p(a) -> 2o - p(a).
DMatrix4x4 Reflection(int nAxis, double dOffset)
{
    // Starts from the identity and changes one row. For a plane at 3 the row becomes -1 with a
    // shift of 6, so a point at 5 goes to -5 + 6 = 1, as far from the plane on the other side.
    DMatrix4x4 dMatrix;
    dMatrix.m[nAxis][nAxis] = -1.0;
    dMatrix.m[nAxis][3] = 2.0 * dOffset;
    return dMatrix;
}

// Narrows the matrices by way of STransform, whose UpdateDerived fills the single-precision
// matrix. The double matrix must be set before that call.
QVector<QMatrix4x4> ToSingle(const QVector<DMatrix4x4>& qList)
{
    QVector<QMatrix4x4> q;
    q.reserve(qList.size());
    STransform sTransform;
    for (const DMatrix4x4& d : qList) {
        sTransform.m_dMatrix = d;
        sTransform.UpdateDerived();
        q.append(sTransform.m_qMatrixF);
    }
    return q;
}

} // namespace

void CSimulationManager::SetMirror(qint64 nViewId, qint64 nSimulationId, const SMirrorState& sMirror)
{
    SViewState* pState = FindViewState(nViewId, nSimulationId);
    if (!pState)
        return;
    pState->sMirror = sMirror;
    // Mirror and extension share one list of transforms, so setting one clears the other and the
    // stored state keeps describing what is shown.
    pState->dExtension = DVector3D();
    QVector<DMatrix4x4> qList{DMatrix4x4()};
    const bool bAxes[3] = {sMirror.mirrorX, sMirror.mirrorY, sMirror.mirrorZ};
    const double dOffsets[3] = {sMirror.offsetX, sMirror.offsetY, sMirror.offsetZ};
    for (int a = 0; a < 3; ++a) {
        if (!bAxes[a])
            continue;
        const DMatrix4x4 dReflection = Reflection(a, dOffsets[a]);
        // The length is fixed before the loop, as the loop itself makes the list longer. Each
        // mirrored axis doubles the list: with x and z on it grows from the identity to 2 entries
        // and then to 4, namely identity, x, z, and both together. All three axes give 8.
        const int n = qList.size();
        for (int i = 0; i < n; ++i)
            qList.append(qList[i] * dReflection);
    }
    SetInstanceTransforms(nViewId, nSimulationId, ToSingle(qList));
}

DVector3D CSimulationManager::GetDisplayExtension(qint64 nViewId, qint64 nSimulationId) const
{
    const SViewState* pState = FindViewState(nViewId, nSimulationId);
    return pState ? pState->dExtension : DVector3D();
}

// Reads the vector as three numbers: x is the kind (1 for a reflection, 2 for rotated copies), y
// the axis index, and z the plane's position or the number of copies. Any other kind leaves the
// identity alone in the list, which shows the simulation once.
void CSimulationManager::SetDisplayExtension(qint64 nViewId, qint64 nSimulationId, const DVector3D& dExtension)
{
    SViewState* pState = FindViewState(nViewId, nSimulationId);
    if (!pState || pState->dExtension == dExtension)
        return;
    pState->dExtension = dExtension;
    pState->sMirror = SMirrorState();
    QVector<DMatrix4x4> qList{DMatrix4x4()};
    // An axis index outside 0 to 2 adds nothing. The extension also comes
    // from display-state files: a rotation count is bounded, so a damaged
    // value cannot ask for millions of copies of the simulation.
    const double dAxisIndex = dExtension.y;
    // Written so that a y that is not a number fails both comparisons and adds nothing. A fraction
    // is cut off, so 1.5 means axis 1.
    if (dAxisIndex >= 0.0 && dAxisIndex < 3.0) {
        const int nAxis = int(dAxisIndex);
        if (dExtension.x == 1.0 && std::isfinite(dExtension.z)) {
            qList.append(Reflection(nAxis, dExtension.z));
        } else if (dExtension.x == 2.0 && dExtension.z >= 2.0) {
            // The limit is applied while the value is still a double, because converting one too
            // large for an int is undefined. A count of 4.7 becomes 4.
            const int nCount = int(std::min(dExtension.z, double(MaxRotationCount)));
            DVector3D dAxis;
            (nAxis == 0 ? dAxis.x : nAxis == 1 ? dAxis.y : dAxis.z) = 1.0;
            DMatrix4x4 dFull;
            // The loop starts at 1 because the identity already is the first copy. The turn adds
            // up in dFull: a count of 4 appends turns of 90, 180 and 270 degrees.
            for (int i = 1; i < nCount; ++i) {
                dFull.Rotate(dAxis, 2.0 * M_PI / nCount);
                qList.append(dFull);
            }
        }
    }
    SetInstanceTransforms(nViewId, nSimulationId, ToSingle(qList));
}

QVector<QMatrix4x4> CSimulationManager::GetInstanceTransforms(qint64 nViewId, qint64 nSimulationId) const
{
    const SViewState* pState = FindViewState(nViewId, nSimulationId);
    return pState ? pState->qTransforms : QVector<QMatrix4x4>();
}

// SetMirror and SetDisplayExtension both end here. The views are updated after the list is stored,
// even when the list is the same one as before. The mirror and extension values are left as they
// are, so a direct call changes just the transforms.
void CSimulationManager::SetInstanceTransforms(qint64 nViewId, qint64 nSimulationId,
                                               const QVector<QMatrix4x4>& qTransforms)
{
    SViewState* pState = FindViewState(nViewId, nSimulationId);
    if (!pState)
        return;
    if (!pState->qTransforms.isSharedWith(qTransforms))
        pState->qTransforms = qTransforms;
    if (ISimulation* pSimulation = GetSimulation(nSimulationId))
        pSimulation->UpdateViews();
}
