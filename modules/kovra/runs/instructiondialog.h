#pragma once
// The "Simulation Instructions" dialog: composes the lines that tell a
// running Kovra solver to change course (constant CFL, turbulence CFL or time
// step, new iteration or step counts, PLOT3D results at the next chance).
// The module's instruct action writes the lines into the run's instruction
// file. The dialog reads nothing from the simulation and always opens empty.

#include <QDialog>
#include <QStringList>

namespace Ui {
class CInstructionDialog;
}

class CInstructionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CInstructionDialog(QWidget* pParent = nullptr);
    ~CInstructionDialog() override;

    // The lines composed by the last OK, in the order cfl, cfl.tu, dt,
    // iters, steps, p3d; read it after the dialog was accepted.
    QStringList GetInstructions() const { return m_qInstructions; }

    // Whether a typed CFL or time step is usable: a finite number of 0 or
    // more in the standard decimal form, blanks around it allowed, no line
    // break.
    static bool IsValidRate(const QString& sText);

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    Ui::CInstructionDialog* m_pUi;
    QStringList m_qInstructions;
};
