#pragma once
// The dialog that sets up one run of an unstructured solver's simulation:
// parallel method, process and thread counts, performance balance, local
// or remote run with its computers, working directory and solver, and the
// remote grid file of each block (chosen on the remote computer or uploaded
// into the working directory's "grids" folder). Every change is written
// into the simulation's own pack at once, outside the undo history, and
// stays when the dialog is cancelled. Start checks the settings (over one
// SSH connection for a remote run), asks whether to continue from saved
// results when there are any, records the answer in the simulation and
// accepts; the module starts the solver afterwards.
//
// Each solver's dialog derives from this one: it names the dialog, says
// which simulations it takes and sets the few rules in which the solvers
// differ.

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QVector>

namespace Ui {
class CUnsRunDialog;
}

class CBotanConnection;
class CUnsSimulation;
class ISimulation;
class QLineEdit;
class QPushButton;

class CUnsRunDialog : public QDialog
{
    Q_OBJECT
public:
    ~CUnsRunDialog() override;

    qint64 GetSimulationId() const { return m_nSimulationId; }

    // The line edit of a grid-table cell: column 0 the local grid, column 1
    // the remote one; null outside the table.
    QLineEdit* GridEdit(int nRow, int nColumn) const;
    // The icon button of a grid-table cell; null outside the table.
    QPushButton* GridButton(int nRow, int nColumn) const;

    // Where the solvers' dialogs part ways.
    struct SRules
    {
        // Loading stores the process and thread counts as their spin boxes
        // show them (the stored values brought into the boxes' ranges);
        // otherwise loading writes nothing.
        bool bStoreLoadedCounts = false;
        // A remote grid path typed into the table is stored when its edit
        // is finished; otherwise only the cell buttons store one.
        bool bStoreTypedRemoteGrid = false;
        // A local working directory passes Start when the path exists at
        // all, a file included; otherwise it must be a directory.
        bool bLocalWorkingDirectoryMayBeFile = false;
        // The grid table fits its columns to their contents; otherwise its
        // rows.
        bool bFitGridColumns = false;
    };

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

protected:
    // The form takes sObjectName as the dialog's object name.
    CUnsRunDialog(const QString& sObjectName, const SRules& sRules, QWidget* pParent);

    // Binds the dialog to the simulation and sets every widget from its run
    // settings; rejects the dialog when no simulation of this solver has the
    // id.
    void BindSimulation(qint64 nSimulationId);

    // The simulation when it belongs to this dialog's solver, else null.
    virtual CUnsSimulation* AsOwnSimulation(ISimulation* pSimulation) const = 0;
    // The caption of the solver-path choosers.
    virtual QString SolverPathCaption() const = 0;

private:
    CUnsSimulation* FindSimulation() const;
    // Server button and grid table follow the server row; the process
    // count follows both rows; the thread count the parallel method.
    void ApplyServerVisibility();
    void ApplyMethodVisibility();
    void SetRemoteTotal(qint64 nTotal);
    void FillGridTable();
    void StoreTypedRemoteGrid(qint64 nBlockId, int nRow);
    // The first chosen computer still in the preferences; false after the
    // "Remote Server" message when there is none (only for a remote run
    // when bOnlyWhenRemote is set).
    bool FindRemoteServer(qint64& nServerId, bool bOnlyWhenRemote);
    // A directory or a file from the remote computer or from this machine,
    // as the server row says; empty when refused or cancelled.
    QString ChoosePath(bool bDirectory, const QString& sCaption, const QString& sStart);
    void BrowseRemoteGrid(CUnsSimulation* pSimulation, int nRow, qint64 nServerId);
    // Uploads the block's grid into the working directory's "grids" folder
    // with progress and Cancel; one upload per remote target at a time.
    void UploadGrid(CUnsSimulation* pSimulation, int nRow, qint64 nServerId);
    static QSet<QString>& RunningUploads();
    // The checks of Start; false after the first failure's message. The
    // save folder's entries come back for the continue question.
    bool CheckRemoteRun(CUnsSimulation* pSimulation, QStringList& qSaveEntries);
    bool CheckLocalRun(QStringList& qSaveEntries);
    // 1 continue, 0 restart, -1 when the menu was closed without a choice.
    int AskContinue(const CUnsSimulation* pSimulation, const QStringList& qSaveEntries);

    Ui::CUnsRunDialog* m_pUi = nullptr;
    const SRules m_sRules;
    qint64 m_nSimulationId = -1;
    // Set while BindSimulation fills the widgets: their change slots then
    // write nothing.
    bool m_bLoading = false;
    // The connections of the uploads that run (one may start inside
    // another's waits), for Cancel.
    QVector<CBotanConnection*> m_qUploadConnections;
    bool m_bUploadCancelled = false; // Cancel was pressed while an upload ran
    bool m_bStarting = false;        // Start's checks run
};
