// The Execution page of the solver-settings dock: detection and chimera
// tolerances, default boundary detection, wall function and the limit on
// the threads that load data.
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "ui_solverexecutionpage.h"

#include <QComboBox>
#include <QSpinBox>

void CSolverDataDock::SetUpExecutionPage()
{
    FillOptionCombo(m_pExecutionUi->m_pBCDetectCB, GetKovraBCDetectValues(), GetKovraBCDetectTexts());
    // The wall function "Default" can be stored (from a file) but not chosen.
    QVector<int> qWallValues = GetKovraWallFunctionValues();
    qWallValues.removeAll(2);
    FillOptionCombo(m_pExecutionUi->m_pWallFunctionCB, qWallValues, GetKovraWallFunctionTexts());
}

void CSolverDataDock::RefreshExecutionPage(const CSolver& qSolver)
{
    m_pExecutionUi->m_pToleranceE->setText(SettingText(qSolver.ReadDouble("Exec.DetectTolerance")));
    m_pExecutionUi->m_pChimeraToleranceE->setText(SettingText(qSolver.ReadDouble("Exec.ChimeraTolerance")));
    // A value the table does not hold shows no item; the combos' handlers
    // run on a changed selection and store what they read back, the stored
    // value.
    const qint64 nBCDetect = qSolver.ReadInt("Exec.BCDetect");
    m_pExecutionUi->m_pBCDetectCB->setCurrentIndex(GetKovraBCDetectValues().indexOf(int(nBCDetect)));
    const qint64 nWallFunction = qSolver.ReadInt("Exec.WallFunction");
    const QStringList& qWallTexts = GetKovraWallFunctionTexts();
    if (nWallFunction >= 0 && nWallFunction < qWallTexts.size()) {
        const int nItem = m_pExecutionUi->m_pWallFunctionCB->findText(qWallTexts.at(int(nWallFunction)),
                                                                       Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (nItem >= 0)
            m_pExecutionUi->m_pWallFunctionCB->setCurrentIndex(nItem);
    }
    // Clamped to the spin box's range for showing only: the guarded handler
    // does not write it back.
    m_pExecutionUi->m_pLoadThreadsE->setValue(int(qBound<qint64>(0, qSolver.ReadInt("Exec.ThreadLimit"), 10000)));
}

void CSolverDataDock::on_m_pToleranceE_editingFinished()
{
    StoreEditedNumber(m_pExecutionUi->m_pToleranceE, "Exec.DetectTolerance");
}

void CSolverDataDock::on_m_pChimeraToleranceE_editingFinished()
{
    StoreEditedNumber(m_pExecutionUi->m_pChimeraToleranceE, "Exec.ChimeraTolerance");
}

void CSolverDataDock::on_m_pBCDetectCB_currentIndexChanged(int nIndex)
{
    // An index outside the table keeps the stored value.
    EditSolver([&](CSolver& qSolver) {
        const qint64 nStored = qSolver.ReadInt("Exec.BCDetect");
        qSolver.WriteInt("Exec.BCDetect", OptionValueAt(GetKovraBCDetectValues(), nIndex, nStored));
    });
}

void CSolverDataDock::on_m_pWallFunctionCB_currentIndexChanged(int nIndex)
{
    // The item's text names the value; a text the table does not hold is 0.
    const QString sText = nIndex >= 0 ? m_pExecutionUi->m_pWallFunctionCB->itemText(nIndex) : QString();
    const qint64 nValue = qMax(0, GetKovraWallFunctionTexts().indexOf(sText));
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation || pSimulation->GetSolver().ReadInt("Exec.WallFunction") == nValue)
        return;
    EditSolver([&](CSolver& qSolver) { qSolver.WriteInt("Exec.WallFunction", nValue); });
}

void CSolverDataDock::on_m_pLoadThreadsE_valueChanged(int nValue)
{
    if (m_bRefreshing)
        return;
    EditSolver([&](CSolver& qSolver) { qSolver.WriteInt("Exec.ThreadLimit", nValue); });
}
