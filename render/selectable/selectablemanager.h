#pragma once
// The process-wide registry of the selectables, listed per view and
// simulation. It tells the rest of the program about them through signals.

#include <QList>
#include <QObject>
#include <QVector>

class ISelectable;

class CSelectableManager : public QObject
{
    Q_OBJECT
public:
    static CSelectableManager* Instance();

    // Files the selectable under its view and emits SignalSelectableCreated.
    void RegisterSelectable(ISelectable* pSelectable);
    // Takes the selectable out of every list and emits SignalSelectableDeleted;
    // with bDelete it is marked unregistered and deleted by the event loop.
    void UnregisterSelectable(ISelectable* pSelectable, bool bDelete);
    bool IsRegistered(ISelectable* pSelectable) const;
    void UpdateSelectable(ISelectable* pSelectable);

    // -1 as view or simulation id means any.
    ISelectable* GetSelectable(qint64 nViewId, qint64 nSimulationId, qint64 nSelectableId) const;
    QList<ISelectable*> GetViewSelectables(qint64 nViewId) const;
    QList<ISelectable*> GetSelectables(qint64 nViewId, qint64 nSimulationId) const;
    // Those whose type mask is non-zero and lies within nMask (-1: every mask),
    // in ascending selectable id order.
    QList<ISelectable*> GetSelectablesByMask(qint64 nViewId, qint64 nSimulationId, qint64 nMask) const;
    // View -1 concatenates the answers of every known view.
    QList<ISelectable*> GetSelectablesOfItem(qint64 nViewId, qint64 nSimulationId, qint64 nItemId, qint64 nMask) const;
    QVector<qint64> GetIdList(const QList<ISelectable*>& qSelectables) const;

    ISelectable* GetCurrentSelectable() const { return m_pCurrent; }
    void SetCurrentSelectable(ISelectable* pSelectable) { m_pCurrent = pSelectable; }

signals:
    void SignalSelectableCreated(ISelectable* pSelectable);
    void SignalSelectableMaskChanged(ISelectable* pSelectable);
    void SignalSelectableDeleted(ISelectable* pSelectable);
    void SignalUpdateSelectable(ISelectable* pSelectable);

private:
    CSelectableManager() = default;
    int ViewIndex(qint64 nViewId) const;

    QVector<qint64> m_qViewIds;
    QVector<QList<ISelectable*>> m_qViewSelectables; // registration order
    ISelectable* m_pCurrent = nullptr;
};
