#pragma once
// The base of every property dock. It knows the dock area it wants, can be
// told which view and simulation it shows, takes part in "one item dock at a
// time" (SignalCloseExcept, SlotCloseExcept) and can ask for the next point
// picked in a 3-D view (SignalMouseClickReceiver).

#include "mainwindow/mouseclickreceiver.h"

#include <QDockWidget>
#include <QVector>

#include <functional>

class ISelectable;

// A dock that follows the selectables it shows: the main window tells every
// item dock of this kind of each changed selectable (the selectable
// manager's SignalUpdateSelectable). Docks without one are not told.
class ISelectableChangeFollower
{
public:
    virtual ~ISelectableChangeFollower() = default;
    virtual void SlotSelectableChanged(ISelectable* pSelectable) = 0;
};

class CDockWidget : public QDockWidget, public IMouseClickReceiver
{
    Q_OBJECT
    Q_INTERFACES(IMouseClickReceiver)
public:
    explicit CDockWidget(QWidget* pParent = nullptr);
    ~CDockWidget() override;

    virtual void SetDockArea(int nArea) { m_nDockArea = nArea; }
    virtual int GetDockArea() const { return m_nDockArea; }
    virtual void SetCloseAllOnClose(bool bClose) { m_bCloseAllOnClose = bClose; }
    virtual bool IsCloseAllOnClose() const { return m_bCloseAllOnClose; }
    // Hides the dock.
    virtual void CloseDock();
    // Item docks hear of deleted, double-clicked and changed selectables.
    virtual bool IsItemDock() const { return true; }
    // Either id -1 closes the dock.
    virtual void SetItem(qint64 nViewId, qint64 nSimulationId);
    virtual void SetEditable(bool bEditable) { m_bEditable = bEditable; }
    virtual bool IsEditable() const { return m_bEditable; }
    void ReceiveMouseClick(const DVector3D&) override {}

signals:
    void SignalCloseExcept(QWidget* pWidget);
    void SignalMouseClickReceiver(IMouseClickReceiver* pReceiver);

public slots:
    void SlotCloseExcept(QWidget* pWidget);
    void SlotSelectableDoubleClicked(ISelectable*) {}
    void SlotSelectableDoubleClicked(QVector<ISelectable*>) {}
    void Check(QVector<ISelectable*>) {}
    // A deleted selectable, told while the selectable manager still lists
    // it. The base dock holds no selectable, so it has nothing to let go
    // of and does nothing, by design; a dock that holds some declares this
    // slot again and overrides it (the main window calls it directly on
    // its item docks; others may connect it by name).
    virtual void SlotSelectableDeleted(ISelectable*) {}
    // Selectables of one simulation deleted together, in order, told while
    // still listed: by default SlotSelectableDeleted for each that is still
    // listed when its turn comes. A dock overrides it to let a batch that
    // cannot concern it pass at once.
    virtual void SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables);
    virtual void SlotRefreshAll() {}

protected:
    // fnEach(p) for each of the batch's selectables that is still listed
    // when its turn comes (one let go of meanwhile is skipped unread).
    static void ForEachListed(const QVector<ISelectable*>& qSelectables, const std::function<void(ISelectable*)>& fnEach);

private:
    int m_nDockArea = Qt::RightDockWidgetArea;
    bool m_bCloseAllOnClose = false;
    bool m_bEditable = true;
};
