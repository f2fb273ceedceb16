#pragma once
// The dock of one Grusk block: its grid scaling factor ("Grid.Scale"). It
// comes up on a double-click of a block in a 3-D view, keeps the last block
// of every simulation it was shown for and follows the active simulation.
// Every change is one undo step of the simulation.

#include "mainwindow/dockwidget.h"

#include <QVector>

namespace Ui {
class CGruskUnsBlockDataDock;
}

class CGruskUnsBlock;
class CGruskSimulation;

class CGruskUnsBlockDataDock : public CDockWidget
{
    Q_OBJECT
public:
    explicit CGruskUnsBlockDataDock(QWidget* pParent = nullptr);
    ~CGruskUnsBlockDataDock() override;

    // Forgets every simulation's block and hides the dock.
    void CloseDock() override;
    // Shows the block last taken in that simulation, or nothing; a
    // simulation that is not a Grusk simulation closes the dock.
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;

    qint64 GetSimulationId() const { return m_nSimulationId; }
    qint64 GetItemId() const { return m_nItemId; }

public slots:
    void SlotSelectableDoubleClicked(ISelectable* pSelectable);
    // Takes exactly one block selectable (mask 1) of a Grusk simulation.
    void SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables);
    void SlotSelectableDeleted(ISelectable* pSelectable) override;
    // A batch of a simulation the dock keeps nothing of passes at once.
    void SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables) override;
    void SlotRefreshAll() override;
    void on_m_pCloseB_clicked();
    // Empty text removes the scale; a number above 0 stores it; anything
    // else is ignored.
    void on_m_pScaleE_editingFinished();

private:
    void InitialiseDock();
    void ClearScaleField();
    void SetFieldsEnabled(bool bEnabled);
    void UpdateTitle();
    CGruskSimulation* FindSimulation() const;
    CGruskUnsBlock* FindBlock() const;

    Ui::CGruskUnsBlockDataDock* m_pUi = nullptr;
    QVector<qint64> m_qSimulationIds;
    QVector<qint64> m_qItemIds;
    qint64 m_nSimulationId = -1;
    qint64 m_nItemId = -1;
    bool m_bUpdating = false;
};
