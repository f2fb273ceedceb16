#pragma once
// The dock of one Tirsa grid block: its grid scale, a single factor by which
// the solver scales the block in all three directions. It opens on a
// double-click of a block, stores a new scale as one undo step, and keeps
// for every simulation the block it last showed.

#include "mainwindow/dockrecords.h"
#include "mainwindow/dockwidget.h"

#include <QVector>

class ISelectable;
class Ui_CTirsaUnsBlockDataDock;

class CTirsaUnsBlockDataDock : public CDockWidget
{
    Q_OBJECT
public:
    explicit CTirsaUnsBlockDataDock(QWidget* pParent = nullptr);
    ~CTirsaUnsBlockDataDock() override;

    // Forgets every recorded block and hides the dock.
    void CloseDock() override;
    // Shows the block recorded for the simulation; closes for a simulation
    // that is not a Tirsa simulation.
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;

    qint64 GetSimulationId() const { return m_nSimulationId; }
    qint64 GetBlockId() const { return m_nBlockId; }
    // Fills the label, the edit and the title from the shown block; without
    // one the label and the edit are disabled.
    void Refresh();

public slots:
    void SlotSelectableDoubleClicked(ISelectable* pSelectable);
    void SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables);
    void SlotSelectableDeleted(ISelectable* pSelectable) override;
    // A batch of a simulation the dock keeps nothing of passes at once.
    void SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables) override;
    void SlotRefreshAll() override;
    void on_m_pCloseB_clicked();
    void on_m_pScaleE_editingFinished();

private:
    // A selectable of a block (mask 1) in an open Tirsa simulation.
    static bool IsTirsaBlock(const ISelectable* pSelectable);

    Ui_CTirsaUnsBlockDataDock* m_pUi;
    CDockRecords m_qRecords;
    qint64 m_nSimulationId = -1;
    qint64 m_nBlockId = -1;
    bool m_bUpdating = false;
};
