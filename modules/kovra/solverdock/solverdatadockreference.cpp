// The Reference Values page of the solver-settings dock: the reference
// point (typed or picked in a 3-D view), the moments and Reynolds lengths,
// the dynamic-pressure and turbulence velocities, the force-summation
// pressure and the reference area. Every value may stay unset (999999).
#include "core/geometry.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "ui_solverreferencevaluespage.h"

#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// A vector typed as up to three numbers split at the separator; missing
// components are 0, an empty text is not set. False for more than three
// parts, an empty part or a part that is no finite number.
bool ParseReferenceVector(const QString& sText, QChar cSeparator, DVector3D& dVector)
{
    if (sText.isEmpty()) {
        dVector = DVector3D(KovraNotSet, KovraNotSet, KovraNotSet);
        return true;
    }
    const QStringList qParts = sText.trimmed().split(cSeparator);
    if (qParts.size() > 3)
        return false;
    double aValues[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < qParts.size(); ++i) {
        bool bOk = false;
        aValues[i] = qParts[i].toDouble(&bOk);
        if (!bOk || !std::isfinite(aValues[i]))
            return false;
    }
    dVector = DVector3D(aValues[0], aValues[1], aValues[2]);
    return true;
}

} // namespace

void CSolverDataDock::RefreshReferenceValuesPage(const CSolver& qSolver)
{
    Ui::CSolverReferenceValuesPage& u = *m_pReferenceValuesUi;
    auto fVectorText = [&](const char* szKey) {
        const DVector3D d = qSolver.ReadVector(szKey);
        return d.x == KovraNotSet ? QString() : QString("%1, %2, %3").arg(NumberText(d.x), NumberText(d.y), NumberText(d.z));
    };
    u.m_pRefPointE->setText(fVectorText("Reference.RefPoint"));
    u.m_pReynoldsLengthE->setText(SettingText(qSolver.ReadDouble("Reference.ReynoldsLength")));
    u.m_pMomentsLengthE->setText(fVectorText("Reference.MomentsLength"));
    u.m_pDynamicPressureVelocityE->setText(fVectorText("Reference.DynamicPressureVelocity"));
    u.m_pTurbVelocityE->setText(SettingText(qSolver.ReadDouble("Reference.TurbVelocity")));
    u.m_pForceSummationPressureE->setText(SettingText(qSolver.ReadDouble("Reference.ForceSummationPressure")));
    u.m_pReferenceAreaE->setText(SettingText(qSolver.ReadDouble("Reference.RefArea")));
}

void CSolverDataDock::StoreReferenceVector(QLineEdit* pEdit, const QString& sKey)
{
    if (m_bRefreshing || !pEdit->isModified())
        return;
    // Blanks first, then commas: "1 2 3", "1,2,3" and "1, 2, 3" all read.
    DVector3D dVector;
    const QString sText = pEdit->text();
    if (!ParseReferenceVector(sText, ' ', dVector) && !ParseReferenceVector(sText, ',', dVector))
        return;
    if (EditSolver([&](CSolver& qSolver) { qSolver.WriteVector(sKey, dVector); }))
        pEdit->setModified(false);
}

void CSolverDataDock::on_m_pRefPointE_editingFinished()
{
    StoreReferenceVector(m_pReferenceValuesUi->m_pRefPointE, "Reference.RefPoint");
}

void CSolverDataDock::on_m_pMomentsLengthE_editingFinished()
{
    StoreReferenceVector(m_pReferenceValuesUi->m_pMomentsLengthE, "Reference.MomentsLength");
}

void CSolverDataDock::on_m_pDynamicPressureVelocityE_editingFinished()
{
    StoreReferenceVector(m_pReferenceValuesUi->m_pDynamicPressureVelocityE, "Reference.DynamicPressureVelocity");
}

void CSolverDataDock::on_m_pReynoldsLengthE_editingFinished()
{
    StoreEditedNumber(m_pReferenceValuesUi->m_pReynoldsLengthE, "Reference.ReynoldsLength");
}

void CSolverDataDock::on_m_pTurbVelocityE_editingFinished()
{
    StoreEditedNumber(m_pReferenceValuesUi->m_pTurbVelocityE, "Reference.TurbVelocity");
}

void CSolverDataDock::on_m_pForceSummationPressureE_editingFinished()
{
    StoreEditedNumber(m_pReferenceValuesUi->m_pForceSummationPressureE, "Reference.ForceSummationPressure");
}

void CSolverDataDock::on_m_pReferenceAreaE_editingFinished()
{
    StoreEditedNumber(m_pReferenceValuesUi->m_pReferenceAreaE, "Reference.RefArea");
}

void CSolverDataDock::on_m_pRefPointB_clicked()
{
    emit SignalMouseClickReceiver(this);
}

void CSolverDataDock::ReceiveMouseClick(const DVector3D& dPoint)
{
    // The picked point is stored as it is, without an undoable action.
    m_bRefreshing = true;
    if (CKovraSimulation* pSimulation = FindSimulation()) {
        m_pReferenceValuesUi->m_pRefPointE->setText(
            QString("%1 %2 %3").arg(NumberText(dPoint.x), NumberText(dPoint.y), NumberText(dPoint.z)));
        pSimulation->GetSolver().WriteVector("Reference.RefPoint", dPoint);
    }
    m_bRefreshing = false;
    emit SignalMouseClickReceiver(nullptr);
}
