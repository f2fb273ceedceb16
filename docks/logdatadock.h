#pragma once
// The "Log" dock: one solver log table as a read-only grid, with the log's
// file path and a button that reads the file again. It serves the log items
// of the Kovra, Tirsa and Grusk simulations and keeps, per simulation, the
// log last double-clicked there, which it shows again when that simulation
// becomes active. It holds ids only and reads the log through the item's
// log operations.

#include "mainwindow/dockrecords.h"
#include "mainwindow/dockwidget.h"

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

class CItem;
class QTableView;

namespace Ui {
class CLogDataDock;
}

// The rows of a log table for a table view: the same texts and headers as
// the log, shared with it rather than copied cell by cell, so that logs of
// millions of rows show at once.
class CLogTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit CLogTableModel(QObject* pParent = nullptr);

    void SetTable(const QStringList& qHeaders, const QVector<QStringList>& qRows);
    void Clear();

    int rowCount(const QModelIndex& qParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& qParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& qIndex, int nRole = Qt::DisplayRole) const override;
    QVariant headerData(int nSection, Qt::Orientation eOrientation, int nRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& qIndex) const override;

private:
    QStringList m_qHeaders;
    QVector<QStringList> m_qRows;
};

class CLogDataDock : public CDockWidget
{
    Q_OBJECT
public:
    // Selectable masks of the log items: the Kovra log item's, and the one
    // the Tirsa and Grusk log items share.
    static constexpr qint64 KovraLogMask = 0x40000;
    static constexpr qint64 UnstructuredLogMask = 32;

    explicit CLogDataDock(QWidget* pParent = nullptr);
    ~CLogDataDock() override;

    // Shows the log on record for the simulation, or nothing; closes for a
    // simulation that holds no logs (none, or another module's).
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;
    // Forgets the shown simulation's log and hides the dock.
    void CloseDock() override;

    void ClearTable();
    void UpdateTitle();
    void RefreshTable();
    void Reset();

    qint64 GetSimulationId() const { return m_nSimulationId; }
    qint64 GetItemId() const { return m_nItemId; }

    // Whether a selectable of this mask in a simulation of this module
    // stands for a log: 0x40000 in a Kovra simulation, 32 in a Tirsa or
    // Grusk one (32 is also the Kovra phantoms' mask).
    static bool IsLogMask(qint64 nMask, qint64 nModuleId);
    // Whether the module's simulations have logs the dock shows.
    static bool IsLogModule(qint64 nModuleId);

public slots:
    void SlotSelectableDoubleClicked(ISelectable* pSelectable);
    void SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables);
    void SlotSelectableDeleted(ISelectable* pSelectable) override;
    // A batch passes at once where it can concern nothing the dock shows.
    void SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables) override;

private slots:
    void on_m_pCloseB_clicked();
    void on_m_pRefreshB_clicked();

private:
    // The shown log item, or null.
    CItem* FindShownItem() const;

    Ui::CLogDataDock* m_pUi;
    CLogTableModel* m_pModel;
    CDockRecords m_qRecords;
    qint64 m_nSimulationId = -1;
    qint64 m_nItemId = -1;
};
