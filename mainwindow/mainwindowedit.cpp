// The Edit and Selection commands on the active simulation of the active
// view: undo and redo, duplicate, delete and transforms, the selection
// commands, the unify mode and the mask toggles.
#include "mainwindow/mainwindow.h"

#include "core/waitcursor.h"
#include "mainwindow/itempanel.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/oglviewer.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QAction>

// ------------------------------------------------------------ undo, edit

void CMainWindow::StepUndoHistory(bool bUndo)
{
    ISimulation* pSimulation = GetActiveSimulation();
    // Only the count for the requested direction matters: with 3 undo steps and 0 redo steps, a
    // redo stops here and nothing is refreshed.
    if (!pSimulation || (bUndo ? pSimulation->GetUndoCount() : pSimulation->GetRedoCount()) == 0)
        return;
    if (bUndo)
        pSimulation->Undo();
    else
        pSimulation->Redo();
    pSimulation->UpdateViews();
    UpdateUndoRedoActions();
    emit SignalRefreshDockWidgets();
}

void CMainWindow::SlotUndo()
{
    StepUndoHistory(true);
}

void CMainWindow::SlotRedo()
{
    StepUndoHistory(false);
}

void CMainWindow::RunUndoableOnActive(const std::function<void(ISimulation*, qint64)>& fWork, bool bWaitCursor)
{
    // Runs fWork on the active simulation between startAction and endAction. Without an active
    // simulation fWork is skipped, and the caller is not told.
    ISimulation* pSimulation = GetActiveSimulation();
    if (!pSimulation)
        return;
    std::unique_ptr<CWaitCursor> pCursor;
    if (bWaitCursor)
        pCursor = std::make_unique<CWaitCursor>();
    // The events processed for the cursor may have closed the simulation.
    pSimulation = GetActiveSimulation();
    // The second lookup can come back empty. The view id is likewise read only after the cursor's
    // events have run, so it matches the simulation used.
    if (!pSimulation)
        return;
    pSimulation->startAction();
    fWork(pSimulation, GetActiveViewerId());
    pSimulation->endAction(false);
}

void CMainWindow::SlotDuplicate()
{
    RunUndoableOnActive([](ISimulation* pSimulation, qint64 nViewId) { pSimulation->DuplicateSelectedItems(nViewId); },
                        false);
}

void CMainWindow::SlotDelete()
{
    RunUndoableOnActive([](ISimulation* pSimulation, qint64 nViewId) { pSimulation->DeleteSelectedItems(nViewId); },
                        false);
}

void CMainWindow::SlotResetTransform()
{
    ISimulation* pActive = GetActiveSimulation();
    const int nSteps = pActive ? pActive->GetUndoCount() : 0;
    RunUndoableOnActive(
        [this](ISimulation* pSimulation, qint64 nViewId) {
            // The selection is fetched inside the work, after the wait cursor, so it reflects
            // whatever the processed events left selected.
            pSimulation->SetItemsTransform(GetSelectedSelectables(nViewId, pSimulation->GetId()), STransform(), false);
        },
        true);
    // From here on pActive is only compared, not dereferenced, since its simulation may be gone.
    // Example: 3 undo steps before and 3 after mean nothing was reset, 4 mean something was. When
    // the count already stood at MaxUndoCount, an equal count proves nothing, so no message is
    // shown.
    if (ISimulation* pSimulation = GetActiveSimulation()) {
        pSimulation->UpdateViews();
        // A reset that changed nothing is one step fewer on the undo stack.
        if (pSimulation == pActive && pSimulation->IsUndoEnabled() && nSteps < ISimulation::MaxUndoCount &&
            pSimulation->GetUndoCount() == nSteps)
            ShowStatusMessage(tr("The selected items have no transform to reset."));
    }
}


// ------------------------------------------------------------ selection

void CMainWindow::SlotSelectAdjacent()
{
    ISimulation* pSimulation = GetActiveSimulation();
    if (!pSimulation)
        return;
    CWaitCursor qCursor;
    if (!(pSimulation = GetActiveSimulation()))
        return;
    // Growth is detected by comparing the selected items before and after the call; an empty list
    // beforehand picks the other message.
    const QList<ISelectable*> qBefore = GetSelectedSelectables();
    pSimulation->SelectAdjacent(GetActiveViewerId());
    if (GetSelectedSelectables() == qBefore)
        ShowStatusMessage(qBefore.isEmpty() ? tr("No item is selected: select the items to grow from first.")
                                            : tr("No adjacent items to add to the selection."));
}

void CMainWindow::SlotSelectAll()
{
    // The view id is read once so that the selection change and the redraw address the same view.
    const qint64 nViewId = GetActiveViewerId();
    CSelectableManager::Instance()->SelectAll(nViewId, GetActiveSimulationId(nViewId));
    RedrawViewers(nViewId, true, true);
}

void CMainWindow::SlotDeselectAll()
{
    const qint64 nViewId = GetActiveViewerId();
    CSelectableManager::Instance()->DeselectAll(nViewId, GetActiveSimulationId(nViewId));
    RedrawViewers(nViewId, true, true);
}

void CMainWindow::SlotToggleSelection()
{
    const qint64 nViewId = GetActiveViewerId();
    CSelectableManager::Instance()->ToggleSelection(nViewId, GetActiveSimulationId(nViewId));
    RedrawViewers(nViewId, true, true);
}

// ------------------------------------------------------------ unify

void CMainWindow::SlotUnify()
{
    // Both values are dropped before the check state is looked at, so switching the mode off
    // leaves neither a reference nor a pending wait.
    m_nUnifyReferenceId = -1;
    m_bUnifyWaiting = false;
    if (!m_pUnifyAction || !m_pUnifyAction->isChecked())
        return;
    // Exactly one selected item becomes the reference; with none, or with 2 or more, the mode
    // waits for a single one. The reference is kept as an id, not a pointer, so that a later
    // lookup can tell when it is gone.
    const QList<ISelectable*> qSelection = GetSelectedSelectables();
    if (qSelection.size() == 1)
        m_nUnifyReferenceId = qSelection.first()->GetId();
    else
        m_bUnifyWaiting = true;
    if (COglViewer* pViewer = GetActiveViewer())
        pViewer->setFocus();
}

void CMainWindow::SlotSelectionChangedForUnify(qint64 nViewId, qint64 nSimulationId)
{
    if (!m_pUnifyAction || !m_pUnifyAction->isChecked())
        return;
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    // An empty selection leaves the mode as it is: a reference stays set and a wait goes on.
    if (pSelectables->GetSelectedSelectables(nViewId, nSimulationId, -1).isEmpty()
        || !CSimulationManager::Instance()->GetSimulation(nSimulationId))
        return;
    // A reference that is gone leaves the mode waiting for a new single
    // selection.
    if (m_nUnifyReferenceId != -1 && !pSelectables->GetSelectable(-1, -1, m_nUnifyReferenceId)) {
        m_nUnifyReferenceId = -1;
        m_bUnifyWaiting = true;
    }
    // With a reference, any non-empty selection goes on. Without one, exactly one item must be
    // selected while waiting: picking 3 items returns here and the wait continues.
    if (m_nUnifyReferenceId == -1 && !(m_bUnifyWaiting && pSelectables->GetSelectedSelectables(nViewId, nSimulationId, -1).size() == 1))
        return;

    CWaitCursor qCursor;
    // The events processed for the cursor may have changed everything.
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    const QList<ISelectable*> qSelection = pSelectables->GetSelectedSelectables(nViewId, nSimulationId, -1);
    // Looked up again because the item may have gone while events ran. A null pointer leads to the
    // single-item branch, so the next check then insists on exactly one item.
    ISelectable* pReference = m_nUnifyReferenceId == -1 ? nullptr : pSelectables->GetSelectable(-1, -1, m_nUnifyReferenceId);
    if (!pSimulation || qSelection.isEmpty() || (!pReference && qSelection.size() != 1))
        return;
    pSimulation->startAction();
    if (pReference) {
        // The reference may itself be selected and is then left out. The mode stays on afterwards,
        // so the next selection is handled with the same reference.
        for (ISelectable* pTarget : qSelection)
            if (pTarget != pReference)
                pReference->CopyDisplaySettings(pTarget);
    } else {
        // The waiting case works once: the wait ends and the action is unticked, so later
        // selection changes return at the top.
        qSelection.first()->ApplyDisplaySettingsToMask();
        m_bUnifyWaiting = false;
        m_pUnifyAction->setChecked(false);
    }
    pSimulation->endAction(false);
    RedrawViewers(nViewId, false, true);
}

// ------------------------------------------------------------ masks

void CMainWindow::SlotToggleMask()
{
    // The state is passed on to the visible toggles only; hidden ones keep theirs.
    const bool bOn = m_pToggleMasksAction->isChecked();
    for (QAction* pToggle : m_qToggleActions)
        if (pToggle->isVisible())
            pToggle->setChecked(bOn);
    RefreshToggleStates();
}

void CMainWindow::SlotUpdateToggleMask()
{
    if (!m_pToggleMasksAction)
        return;
    // Ticked when every visible toggle is; with none visible (no active
    // simulation) there is nothing switched on.
    bool bAnyVisible = false;
    // Starts true and drops at the first visible toggle that is off: on, off, on gives false. With
    // none visible it stays true, hence the separate bAnyVisible.
    bool bAllOn = true;
    for (const QAction* pToggle : m_qToggleActions) {
        if (!pToggle->isVisible())
            continue;
        bAnyVisible = true;
        bAllOn = bAllOn && pToggle->isChecked();
    }
    m_pToggleMasksAction->setChecked(bAnyVisible && bAllOn);
    RefreshToggleStates();
}

void CMainWindow::RefreshToggleStates()
{
    const ISimulation* pActive = GetActiveSimulation();
    const qint64 nModuleId = pActive ? pActive->GetModuleId() : -1;
    CSimulationManager* pManager = CSimulationManager::Instance();
    // Panels in every viewer are reached, not just in the active one, provided their simulation
    // has the same module id as the active simulation.
    for (const COglViewer* pViewer : m_qViewers) {
        const qint64 nViewId = pViewer->GetViewId();
        for (qint64 nSimulationId : pManager->GetSimulationIdsInViewer(nViewId)) {
            const ISimulation* pSimulation = pManager->GetSimulation(nSimulationId);
            if (pSimulation && pSimulation->GetModuleId() == nModuleId)
                if (CItemPanel* pPanel = pManager->GetItemPanel(nViewId, nSimulationId))
                    pPanel->UpdateToggleStates();
        }
    }
}
