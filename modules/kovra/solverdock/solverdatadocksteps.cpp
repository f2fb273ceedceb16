// The Steps & Iterations page of the solver-settings dock: how long the
// solver runs (steps and time step, iterations), how it saves (interval,
// overwrite, cyclic backups), the folders of the wall-distance and chimera
// data, and the stop on the drop of the Navier-Stokes residual.
//
// Which of the step and iteration fields apply follows the time marching of
// the Numerical Scheme page; the refresh enables the steps and time-step
// fields only for "Dual Time".
#include "core/inputtext.h"
#include "core/userprompt.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "ui_solverstepsiterationspage.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// The time marching that has physical time steps with a time step of their own.
constexpr qint64 s_nStepsPageDualTime = 1;

// A stored count shown in a spin box of the page, which cannot show more.
int StepsSpinValue(qint64 nValue)
{
    return int(qBound<qint64>(0, nValue, 9999999));
}

} // namespace

void CSolverDataDock::RefreshStepsIterationsPage(const CSolver& qSolver)
{
    Ui::CSolverStepsIterationsPage& u = *m_pStepsIterationsUi;
    const bool bDualTime = qSolver.ReadInt("Numerical.TimeMarching") == s_nStepsPageDualTime;
    u.m_pStepsE->setValue(StepsSpinValue(qSolver.ReadInt("Steps.Steps")));
    u.m_pStepsE->setEnabled(bDualTime);
    u.m_pIterationsE->setValue(StepsSpinValue(qSolver.ReadInt("Steps.Iterations")));
    u.m_pTimeStepE->setText(NumberText(qSolver.ReadDouble("Steps.TimeStep")));
    u.m_pTimeStepE->setEnabled(bDualTime);
    u.m_pSaveEveryE->setValue(StepsSpinValue(qSolver.ReadInt("Steps.SaveEvery")));
    u.m_pOverwriteSaveCB->setChecked(qSolver.ReadBool("Steps.SaveOverwrite"));
    u.m_pBackupAmountE->setValue(StepsSpinValue(qSolver.ReadInt("Steps.BackupAmount")));
    u.m_pWallDistanceSaveE->setText(qSolver.ReadText("Chimera.WallDistanceSave"));
    u.m_pWallDistanceLoadE->setText(qSolver.ReadText("Chimera.WallDistanceLoad"));
    u.m_pChimeraSaveE->setText(qSolver.ReadText("Chimera.ChimeraSave"));
    u.m_pChimeraLoadE->setText(qSolver.ReadText("Chimera.ChimeraLoad"));
    // The switch stores the value it is given back unchanged and sets the
    // magnitude box's enabled state.
    const bool bUseResidualDrop = qSolver.ReadBool("Steps.UseNSResDrop");
    u.m_pNSResDropT->setChecked(bUseResidualDrop);
    on_m_pNSResDropT_clicked(bUseResidualDrop);
    u.m_pNSResDropT->setChecked(bUseResidualDrop);
    u.m_pNSResDropE->setValue(qSolver.ReadDouble("Steps.NSResDrop"));
}

void CSolverDataDock::StoreGuardedSetting(const std::function<void(CSolver&)>& fnEdit)
{
    if (!m_bRefreshing)
        EditSolver(fnEdit);
}

void CSolverDataDock::on_m_pStepsE_valueChanged(int nValue)
{
    StoreGuardedSetting([&](CSolver& qSolver) { qSolver.WriteInt("Steps.Steps", nValue); });
}

void CSolverDataDock::on_m_pIterationsE_valueChanged(int nValue)
{
    StoreGuardedSetting([&](CSolver& qSolver) { qSolver.WriteInt("Steps.Iterations", nValue); });
}

void CSolverDataDock::on_m_pSaveEveryE_valueChanged(int nValue)
{
    StoreGuardedSetting([&](CSolver& qSolver) { qSolver.WriteInt("Steps.SaveEvery", nValue); });
}

void CSolverDataDock::on_m_pBackupAmountE_valueChanged(int nValue)
{
    StoreGuardedSetting([&](CSolver& qSolver) { qSolver.WriteInt("Steps.BackupAmount", nValue); });
}

void CSolverDataDock::on_m_pNSResDropE_valueChanged(double dValue)
{
    StoreGuardedSetting([&](CSolver& qSolver) { qSolver.WriteDouble("Steps.NSResDrop", dValue); });
}

void CSolverDataDock::on_m_pTimeStepE_editingFinished()
{
    if (m_bRefreshing)
        return;
    // A time step is a number of 0 or more; an empty field is no time step.
    QLineEdit* pEdit = m_pStepsIterationsUi->m_pTimeStepE;
    double dValue = 0.0;
    if (ReadEditedNumber(pEdit, dValue) != NumberEdit || dValue < 0.0)
        return;
    if (EditSolver([&](CSolver& qSolver) { qSolver.WriteDouble("Steps.TimeStep", dValue); }))
        pEdit->setModified(false);
}

void CSolverDataDock::on_m_pOverwriteSaveCB_clicked(bool bChecked)
{
    EditSolver([&](CSolver& qSolver) { qSolver.WriteBool("Steps.SaveOverwrite", bChecked); });
}

void CSolverDataDock::StoreFolderText(QLineEdit* pEdit, const QString& sKey)
{
    if (m_bRefreshing)
        return;
    // The folder goes into the solver's input file on a line of its own.
    const QString sText = pEdit->text();
    if (HasLineBreak(sText))
        return;
    EditSolver([&](CSolver& qSolver) { qSolver.WriteText(sKey, sText); });
}

void CSolverDataDock::ChooseFolder(QLineEdit* pEdit, const QString& sKey)
{
    const QString sFolder = UserPrompt()->GetExistingDirectory(QString(), FirstDialogDirectory(QString()));
    if (sFolder.isEmpty())
        return;
    pEdit->setText(sFolder);
    StoreFolderText(pEdit, sKey);
}

void CSolverDataDock::on_m_pWallDistanceSaveE_editingFinished()
{
    StoreFolderText(m_pStepsIterationsUi->m_pWallDistanceSaveE, "Chimera.WallDistanceSave");
}

void CSolverDataDock::on_m_pWallDistanceLoadE_editingFinished()
{
    StoreFolderText(m_pStepsIterationsUi->m_pWallDistanceLoadE, "Chimera.WallDistanceLoad");
}

void CSolverDataDock::on_m_pChimeraSaveE_editingFinished()
{
    StoreFolderText(m_pStepsIterationsUi->m_pChimeraSaveE, "Chimera.ChimeraSave");
}

void CSolverDataDock::on_m_pChimeraLoadE_editingFinished()
{
    StoreFolderText(m_pStepsIterationsUi->m_pChimeraLoadE, "Chimera.ChimeraLoad");
}

void CSolverDataDock::on_m_pWallDistanceSaveB_clicked()
{
    ChooseFolder(m_pStepsIterationsUi->m_pWallDistanceSaveE, "Chimera.WallDistanceSave");
}

void CSolverDataDock::on_m_pWallDistanceLoadB_clicked()
{
    ChooseFolder(m_pStepsIterationsUi->m_pWallDistanceLoadE, "Chimera.WallDistanceLoad");
}

void CSolverDataDock::on_m_pChimeraSaveB_clicked()
{
    ChooseFolder(m_pStepsIterationsUi->m_pChimeraSaveE, "Chimera.ChimeraSave");
}

void CSolverDataDock::on_m_pChimeraLoadB_clicked()
{
    ChooseFolder(m_pStepsIterationsUi->m_pChimeraLoadE, "Chimera.ChimeraLoad");
}

void CSolverDataDock::on_m_pNSResDropT_clicked(bool bChecked)
{
    // Also run by the refresh, with the stored value: that records no step.
    if (!EditSolver([&](CSolver& qSolver) { qSolver.WriteBool("Steps.UseNSResDrop", bChecked); }))
        return;
    m_pStepsIterationsUi->m_pNSResDropE->setEnabled(bChecked);
}
