#pragma once
// The dialog that sets up one run of a Tirsa simulation: parallel method,
// process and thread counts, performance balance, local or remote run with
// its computers, working directory and solver, and the remote grid file of
// each block (chosen on the remote computer or uploaded into the working
// directory's "grids" folder). Every change is written into the
// simulation's own pack at once, outside the undo history, and stays when
// the dialog is cancelled. Start checks the settings (over one SSH
// connection for a remote run), asks whether to continue from saved results
// when there are any, records the answer in the simulation and accepts; the
// module starts the solver afterwards.

#include <QDialog>
#include <QPoint>

namespace Ui {
class CTirsaRunDialog;
}

class CTirsaSimulation;
class QLineEdit;

class CTirsaRunDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CTirsaRunDialog(QWidget* pParent = nullptr);
    ~CTirsaRunDialog() override;

    // Binds the dialog to the simulation and sets every widget from its run
    // settings, writing nothing; rejects the dialog when no Tirsa
    // simulation has the id.
    void LoadSimulation(qint64 nSimulationId);
    qint64 GetSimulationId() const { return m_nSimulationId; }

    // The line edit of a grid-table cell: column 0 the local grid, column 1
    // the remote one; null outside the table.
    QLineEdit* GridEdit(int nRow, int nColumn) const;

public slots:
    void on_m_pParallelMethodCB_currentIndexChanged(int nIndex);
    void on_m_pProcessCountE_valueChanged(int nValue);
    void on_m_pThreadE_valueChanged(int nValue);
    void on_m_pPerformanceBalanceCB_currentIndexChanged(int nIndex);
    void on_m_pServerCB_currentIndexChanged(int nIndex);
    void on_m_pWorkingDirectoryE_editingFinished();
    void on_m_pSolverPathE_editingFinished();
    void on_m_pServerB_clicked();
    void on_m_pWorkingDirectoryB_clicked();
    void on_m_pSolverPathB_clicked();
    void SlotCustomPushButtonClicked(QPoint qPosition, qlonglong nIndex);
    void on_m_pStartB_clicked();
    void on_m_pCancelB_clicked();

private:
    CTirsaSimulation* FindSimulation() const;
    // Server button and grid table follow the server row; the process
    // count follows both rows; the thread count the parallel method.
    void ApplyServerVisibility();
    void ApplyMethodVisibility();
    void SetRemoteTotal(qint64 nTotal);
    void FillGridTable();
    // The first chosen computer still in the preferences; -1 after the
    // "Remote Server" message when there is none (only for a remote run
    // when bOnlyWhenRemote is set).
    bool FindRemoteServer(qint64& nServerId, bool bOnlyWhenRemote);
    void BrowseRemoteGrid(CTirsaSimulation* pSimulation, int nRow, qint64 nServerId);
    void UploadGrid(CTirsaSimulation* pSimulation, int nRow, qint64 nServerId);
    // The checks of Start; false after the first failure's message. The
    // save folder's entries come back for the continue question.
    bool CheckRemoteRun(CTirsaSimulation* pSimulation, QStringList& qSaveEntries);
    bool CheckLocalRun(QStringList& qSaveEntries);
    // 1 continue, 0 restart, -1 when the menu was closed without a choice.
    int AskContinue(const CTirsaSimulation* pSimulation, const QStringList& qSaveEntries);

    Ui::CTirsaRunDialog* m_pUi = nullptr;
    qint64 m_nSimulationId = -1;
    // Set while LoadSimulation fills the widgets: their change slots then
    // write nothing.
    bool m_bLoading = false;
};
