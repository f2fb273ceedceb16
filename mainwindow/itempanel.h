#pragma once
// The item tree of one simulation in one view. So far only what the
// simulation manager needs: its view and simulation, refresh, the deletion
// signal and the selectable slot.

#include <QWidget>

class ISelectable;

class CItemPanel : public QWidget
{
    Q_OBJECT
public:
    explicit CItemPanel(QWidget* pParent = nullptr);
    ~CItemPanel() override;

    void SetViewId(qint64 nViewId) { m_nViewId = nViewId; }
    qint64 GetViewId() const { return m_nViewId; }
    void SetSimulationId(qint64 nSimulationId) { m_nSimulationId = nSimulationId; }
    qint64 GetSimulationId() const { return m_nSimulationId; }
    void Refresh() {}

signals:
    void SignalDeleted(qint64 nViewId, qint64 nSimulationId);

public slots:
    void SlotSelectableCreated(ISelectable*) {}

private:
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
};
