#pragma once
// The dialog that sets up one run of a Grusk simulation: parallel method,
// process and thread counts, performance balance, local or remote run with
// its servers, working directory and solver, and the remote grid files of
// the blocks (chosen on the remote computer or uploaded into the working
// directory's "grids" folder). Every edit is written into the simulation's
// settings at once and stays when the dialog is cancelled. Start checks the
// settings (over one SSH connection for a remote run), asks whether to
// continue from saved results when there are any, records the answer in the
// simulation and accepts; it never starts the solver itself.

#include <QDialog>
#include <QPoint>

namespace Ui {
class CGruskRunDialog;
}

class CGruskSimulation;
class QLineEdit;

class CGruskRunDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CGruskRunDialog(QWidget* pParent = nullptr);
    ~CGruskRunDialog() override;

    // Binds the dialog to the simulation and fills it from its settings;
    // rejects the dialog when there is no such simulation.
    void SetSimulationId(qint64 nSimulationId);
    qint64 GetSimulationId() const { return m_nSimulationId; }

    // The local-path (column 0) or remote-path (column 1) edit of a block's
    // row in the grid table; null outside the table.
    QLineEdit* GridEdit(int nRow, int nColumn) const;

public slots:
    void SlotCustomPushButtonClicked(QPoint qPosition, qlonglong nIndex);
    void on_m_pParallelMethodCB_currentIndexChanged(int nIndex);
    void on_m_pProcessCountE_valueChanged(int nValue);
    void on_m_pThreadE_valueChanged(int nValue);
    void on_m_pServerCB_currentIndexChanged(int nIndex);
    void on_m_pServerB_clicked();
    void on_m_pWorkingDirectoryE_editingFinished();
    void on_m_pWorkingDirectoryB_clicked();
    void on_m_pSolverPathE_editingFinished();
    void on_m_pSolverPathB_clicked();
    void on_m_pStartB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pPerformanceBalanceCB_currentIndexChanged(int nIndex);

private:
    CGruskSimulation* FindSimulation() const;
    void ApplyVisibilityRules();
    void SetRemoteTotal(qint64 nTotal);
    void FillGridTable();
    // False (after the message) when a remote chooser or grid button has no
    // server to work on; nServerId is then -1.
    bool CheckRemoteServer(qint64& nServerId, bool bOnlyWhenRemote);
    void UploadGrid(CGruskSimulation* pSimulation, int nRow, qint64 nServerId);
    void Critical(const QString& sTitle, const QString& sText);
    // The checks of Start; false after the first failure's message.
    bool CheckRemoteRun(CGruskSimulation* pSimulation, QStringList& qSaveEntries);
    bool CheckLocalRun(QStringList& qSaveEntries);
    // -1 when the continue/restart menu was dismissed, else whether to
    // continue.
    int AskContinue(const CGruskSimulation* pSimulation, const QStringList& qSaveEntries);

    Ui::CGruskRunDialog* m_pUi = nullptr;
    qint64 m_nSimulationId = -1;
};
