#pragma once
// The common part of the docks that edit items picked in a 3-D view
// (forcings, formations, integrators, phantoms, log items, zones).
//
// Ids only: the dock keeps the shown simulation id and the shown item ids and
// looks the simulation and the items up again at every use, so a deleted
// simulation or item leaves nothing dangling.
//
// Memory of picks: for every simulation in which items were double-clicked
// the dock keeps their ids, in pick order. A pick replaces the entry of its
// simulation; switching the active simulation (SetItem) shows the entry kept
// for it, or nothing; closing forgets the entry of the shown simulation only;
// deleting the last kept item of an entry drops the entry.
//
// Refreshing guard: while the dock fills its own widgets m_bRefreshing is set
// (CRefreshGuard), and the dock's change slots return at once, so filling the
// widgets never writes back into the model.

#include "mainwindow/dockwidget.h"

#include <QVector>

class CItem;
class ISelectable;
class ISimulation;
class QLineEdit;

class CItemDataDock : public CDockWidget
{
    Q_OBJECT
public:
    // nModuleId: the module whose simulations the dock edits; nMask: the
    // selectable mask of the items it shows.
    CItemDataDock(qint64 nModuleId, qint64 nMask, QWidget* pParent = nullptr);
    ~CItemDataDock() override;

    // Forgets the picks of the shown simulation, shows nothing and hides.
    void CloseDock() override;
    // Shows the picks kept for that simulation (the view is not used) and
    // refreshes; a simulation that is missing or of another kind makes the
    // dock read-only and closes it.
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;

    qint64 GetModuleId() const { return m_nModuleId; }
    qint64 GetSelectableMask() const { return m_nMask; }
    qint64 GetSimulationId() const { return m_nSimulationId; }
    const QVector<qint64>& GetItemIds() const { return m_nItemIdList; }
    // The ids kept for a simulation; empty when it has no entry.
    QVector<qint64> GetKeptItemIds(qint64 nSimulationId) const;
    bool HasKeptItems(qint64 nSimulationId) const { return m_nSimulationIdList.contains(nSimulationId); }
    int GetKeptSimulationCount() const { return m_nSimulationIdList.size(); }
    bool IsRefreshing() const { return m_bRefreshing; }

    // The shown simulation; null when there is none or it has gone.
    ISimulation* FindSimulation() const;
    // The only shown item: null unless exactly one id is shown and found.
    CItem* FindSingleItem() const;
    // The shown items that still exist, in shown order.
    QVector<CItem*> FindItems() const;
    // The main window's active view; without one (batch work, tests) the
    // first view that shows the shown simulation; -1 when none does.
    qint64 FindActiveViewId() const;

public slots:
    // Calls the list form with one selectable.
    void SlotSelectableDoubleClicked(ISelectable* pSelectable);
    // Takes selectables of one simulation of the dock's kind that all are
    // the dock's items; anything else leaves the dock unchanged.
    void SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables);
    // Runs the hook for any deleted selectable of the dock's kind of
    // simulation, then forgets a deleted item of the dock's mask.
    void SlotSelectableDeleted(ISelectable* pSelectable) override;
    // The same for each, a run of another kind of simulation passed at once.
    void SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables) override;
    // Refills the dock while it is visible.
    void SlotRefreshAll() override;

protected:
    // Sets m_bRefreshing for its lifetime and restores the previous state,
    // so that nested fills keep the flag until the outermost one ends.
    class CRefreshGuard
    {
    public:
        explicit CRefreshGuard(CItemDataDock* pDock) : m_pDock(pDock), m_bPrevious(pDock->m_bRefreshing)
        {
            m_pDock->m_bRefreshing = true;
        }
        ~CRefreshGuard() { m_pDock->m_bRefreshing = m_bPrevious; }
        CRefreshGuard(const CRefreshGuard&) = delete;
        CRefreshGuard& operator=(const CRefreshGuard&) = delete;

    private:
        CItemDataDock* m_pDock;
        bool m_bPrevious;
    };

    // Fills the widgets from the shown simulation and items.
    virtual void RefreshAll() = 0;
    // Whether the dock edits this simulation; by default, that of its module.
    virtual bool IsDockSimulation(const ISimulation* pSimulation) const;
    // Whether a selectable shows one of the dock's items; by default, its mask.
    virtual bool IsDockSelectable(const ISelectable* pSelectable) const;
    // Whether a double-clicked list is taken (all checked already to be the
    // dock's items of one simulation); docks showing one item refuse more.
    virtual bool AcceptsPick(const QVector<ISelectable*>& qSelectables) const;
    // The field that takes the keyboard focus when the dock shows a pick;
    // none by default.
    virtual QWidget* GetPickFocusWidget() const { return nullptr; }
    // A deleted selectable of a simulation of the dock's kind, whatever its
    // mask, before the kept picks forget it (shown zones, subject rows ...).
    virtual void OnSelectableDeleted(ISelectable*) {}
    // Whether OnSelectableDeleted can act on a deleted selectable of the
    // simulation: a batch of deletions it cannot act on skips the hook.
    virtual bool FollowsDeletionsOf(qint64 /*nSimulationId*/) const { return true; }

private:
    // A deleted selectable of a simulation of the dock's kind.
    void DockSelectableDeleted(ISelectable* pSelectable, qint64 nSimulationId);

protected:
    // Keeps the ids as the picks of that simulation and shows them: the other
    // docks are asked to close, the dock refreshes when the shown simulation
    // or ids change, it is shown and its pick focus field takes the focus.
    void ShowPickedItems(qint64 nSimulationId, const QVector<qint64>& qItemIds);
    // Forgets one item of a simulation's picks (the first occurrence); the
    // shown list follows and the dock refreshes when it is the shown
    // simulation. Answers whether the item was kept.
    bool ForgetPickedItem(qint64 nSimulationId, qint64 nItemId);

    // Line edits store a value only when the user changed its text: the
    // dock shows stored values through ShowEditText, and an edit's finishing
    // slot asks IsEditTextChanged before it writes, so focus passing through
    // a field never rounds or rewrites what is stored.
    void ShowEditText(QLineEdit* pEdit, const QString& sText);
    bool IsEditTextChanged(const QLineEdit* pEdit) const;

    bool m_bRefreshing = false;

private:
    QVector<QPair<const QLineEdit*, QString>> m_qShownEditTexts;
    qint64 m_nModuleId;
    qint64 m_nMask;
    QVector<qint64> m_nSimulationIdList;
    QVector<QVector<qint64>> m_nItemIdLists;
    qint64 m_nSimulationId = -1;
    QVector<qint64> m_nItemIdList;
};
