#pragma once
// The review of the force-overlap suggestions of a Kovra simulation: starts
// the simulation's search (angle and distance tolerances, optionally a subset
// of the zones), lists the suggestions as pairs of zone names under a filter,
// shows the chosen ones selected in every view and turns them into forcings.
// Row i stands for suggestion i only while the row and suggestion counts
// agree; otherwise showing and creating do nothing until the next refresh of
// the same view and simulation drops the suggestions whose zones have gone.

#include "mainwindow/dockwidget.h"

#include <QVector>

class CKovraSimulation;

namespace Ui {
class CPossibleForceOverlapDock;
}

class CPossibleForceOverlapDock : public CDockWidget
{
    Q_OBJECT
public:
    explicit CPossibleForceOverlapDock(QWidget* pParent = nullptr);
    ~CPossibleForceOverlapDock() override;

    // Clears the selection first (hiding the suggestions shown), then
    // forgets the view and simulation and hides the dock.
    void CloseDock() override;
    // A new pair starts over (empty list and filter, every zone in the
    // subset, the subset box off); the same pair prunes and refreshes; a
    // simulation that is missing or not a Kovra one closes the dock.
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;

    qint64 GetSimulationId() const { return m_nSimulationId; }
    qint64 GetViewId() const { return m_nViewId; }
    bool IsZoneSubsetOn() const { return m_bZoneSubset; }
    const QVector<qint64>& GetZoneSubset() const { return m_qZoneSubset; }

public slots:
    void SlotRefreshData();
    void on_m_pCloseB_clicked();
    void on_m_pCreateB_clicked();
    void on_m_pSearchB_clicked();
    void on_m_pForcingList_itemSelectionChanged();
    void on_m_pFilterE_textChanged(const QString& sFilter);
    void on_m_pZonesSubSetCB_clicked(bool bChecked);

protected:
    // The main window's active simulation and view, which the zone subset
    // is chosen in.
    virtual qint64 GetActiveSimulationId() const;
    virtual qint64 GetActiveViewId() const;

private:
    CKovraSimulation* FindKovraSimulation() const;
    void RebuildList();
    bool MatchesFilter(int nRow) const;

    Ui::CPossibleForceOverlapDock* m_pUi = nullptr;
    qint64 m_nSimulationId = -1;
    qint64 m_nViewId = -1;
    bool m_bZoneSubset = false;
    QVector<qint64> m_qZoneSubset;
    bool m_bRefreshing = false;
};
