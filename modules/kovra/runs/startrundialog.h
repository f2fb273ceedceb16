#pragma once
// The "Start Run" dialog: the run settings of one Kovra simulation (solver,
// run folder, boards, cores, how zones are cropped) confirmed before the
// solver starts, and the choice between continuing from restart files and
// starting again. Start stores them in the simulation and accepts.

#include <QDialog>

namespace Ui {
class CStartRunDialog;
}

class CStartRunDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CStartRunDialog(QWidget* pParent = nullptr);
    ~CStartRunDialog() override;

    // Loads the run settings of the simulation; an unknown id rejects.
    void SetSimulationId(qint64 nSimulationId);
    // Runs the dialog modally through the prompt layer: QDialog::Accepted,
    // QDialog::Rejected, or -1 when no dialog can be shown.
    int Run();

private slots:
    void on_m_pCancelB_clicked();
    void on_m_pStartB_clicked();
    void on_m_pSolverPathB_clicked();
    void on_m_pCropMethodCB_currentIndexChanged(int nIndex);
    void on_m_pWorkingDirectoryB_clicked();

private:
    Ui::CStartRunDialog* m_pUi;
    qint64 m_nSimulationId = -1;
};
