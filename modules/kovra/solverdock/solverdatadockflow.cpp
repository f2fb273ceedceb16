// The Flow Condition page of the solver-settings dock: how the free-stream
// velocity is entered (Mach, true or calibrated airspeed, U, V, W) with its
// values, the gas properties, pressure and temperature or a height in the
// standard atmosphere, and the gas and vapor phases. The values of every
// entry mode are kept side by side; nothing is converted here.
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "ui_solverflowconditionpage.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QRadioButton>
#include <QLineEdit>
#include <QSpinBox>

namespace {

constexpr int s_nFlowEntryModes = 4;

struct SFlowEntryField
{
    const char* szLabel;
    const char* szKey;
};

// The label and key of each entry field (1 to 3) by entry mode.
const SFlowEntryField s_aFlowEntryFields[s_nFlowEntryModes][3] = {
    {{"Mach", "Flow.Mach"}, {"Alpha [deg]", "Flow.Alpha"}, {"Beta [deg]", "Flow.Beta"}},
    {{"Velocity [m/sec]", "Flow.Velocity"}, {"Alpha [deg]", "Flow.Alpha"}, {"Beta [deg]", "Flow.Beta"}},
    {{"Velocity [m/sec]", "Flow.Velocity"}, {"Alpha [deg]", "Flow.Alpha"}, {"Beta [deg]", "Flow.Beta"}},
    {{"U [m/sec]", "Flow.UVW0"}, {"V [m/sec]", "Flow.UVW1"}, {"W [m/sec]", "Flow.UVW2"}}};

} // namespace

void CSolverDataDock::SetUpFlowConditionPage()
{
    // Nothing to fill: the entry modes are the form's items.
}

void CSolverDataDock::RefreshFlowEntry(const CSolver& qSolver)
{
    // The combo is set while the guard is up, so that a stored mode without
    // an item (which empties the combo) is never replaced by -1; the handler
    // then stores the mode back unchanged and shows its fields.
    // For a mode outside the table the handler would change no label and
    // store the same value, so it is not called at all.
    const qint64 nEntry = qSolver.ReadInt("Flow.Entry");
    const bool bKnown = nEntry >= 0 && nEntry < s_nFlowEntryModes;
    const bool bGuard = m_bRefreshing;
    m_bRefreshing = true;
    m_pFlowConditionUi->m_pFlowEntryCB->setCurrentIndex(bKnown ? int(nEntry) : -1);
    m_bRefreshing = false;
    if (bKnown)
        on_m_pFlowEntryCB_currentIndexChanged(int(nEntry));
    m_bRefreshing = bGuard;
}

void CSolverDataDock::RefreshFlowConditionPage(const CSolver& qSolver)
{
    Ui::CSolverFlowConditionPage& u = *m_pFlowConditionUi;
    // The gas properties show their defaults as the placeholder "Default".
    for (const auto& p : {std::make_pair(u.m_pGammaE, "Flow.Gamma"), std::make_pair(u.m_pRE, "Flow.R")}) {
        const double dValue = qSolver.ReadDouble(p.second);
        p.first->setText(dValue == CSolver::DefaultDouble(p.second) ? QString() : NumberText(dValue));
    }
    u.m_pPressureE->setText(NumberText(qSolver.ReadDouble("Flow.Pressure")));
    u.m_pTemperatureE->setText(NumberText(qSolver.ReadDouble("Flow.Temperature")));
    u.m_pHeightE->setText(NumberText(qSolver.ReadDouble("Flow.Height")));
    u.m_pAtmosphereE->setValue(int(qBound<qint64>(-100, qSolver.ReadInt("Flow.ISA"), 100)));

    const bool bUseISA = qSolver.ReadBool("Flow.UseISA");
    if (bUseISA)
        on_m_pISACB_clicked(true);
    else
        on_m_pPressureCB_clicked(true);
    u.m_pISACB->setChecked(bUseISA);
    u.m_pPressureCB->setChecked(!bUseISA);

    const bool bGas = qSolver.ReadBool("Flow.SolveGas");
    u.m_pSolveGasCB->setChecked(bGas);
    u.m_pGasFractionT->setEnabled(bGas);
    u.m_pGasFractionE->setEnabled(bGas);
    u.m_pGasFractionE->setValue(qSolver.ReadDouble("Flow.GasFraction"));
    const bool bVapor = qSolver.ReadBool("Flow.SolveVapor");
    u.m_pSolveVaporCB->setChecked(bVapor);
    u.m_pVaporFractionT->setEnabled(bVapor);
    u.m_pVaporFractionE->setEnabled(bVapor);
    u.m_pVaporFractionE->setValue(qSolver.ReadDouble("Flow.VaporFraction"));
    UpdateFractionWarning(qSolver);
}

void CSolverDataDock::ShowFlowEntryFields(const CSolver& qSolver, int nEntry)
{
    if (nEntry < 0 || nEntry >= s_nFlowEntryModes)
        return;
    Ui::CSolverFlowConditionPage& u = *m_pFlowConditionUi;
    QLabel* aLabels[] = {u.m_pFlowEntry1T, u.m_pFlowEntry2T, u.m_pFlowEntry3T};
    QLineEdit* aEdits[] = {u.m_pFlowEntry1E, u.m_pFlowEntry2E, u.m_pFlowEntry3E};
    for (int i = 0; i < 3; ++i) {
        aLabels[i]->setText(tr(s_aFlowEntryFields[nEntry][i].szLabel));
        aEdits[i]->setText(NumberText(qSolver.ReadDouble(s_aFlowEntryFields[nEntry][i].szKey)));
    }
}

void CSolverDataDock::on_m_pFlowEntryCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    if (EditSolver([&](CSolver& qSolver) { qSolver.WriteInt("Flow.Entry", nIndex); }))
        ShowFlowEntryFields(FindSimulation()->GetSolver(), nIndex);
}

void CSolverDataDock::StoreFlowEntryField(int nField, QLineEdit* pEdit)
{
    if (m_bRefreshing)
        return;
    // An empty field stores nothing: every entry key has a value.
    double dValue = 0.0;
    if (ReadEditedNumber(pEdit, dValue) != NumberEdit)
        return;
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const qint64 nEntry = pSimulation->GetSolver().ReadInt("Flow.Entry");
    if (nEntry < 0 || nEntry >= s_nFlowEntryModes)
        return;
    const QString sKey = QString::fromLatin1(s_aFlowEntryFields[nEntry][nField].szKey);
    EditSolver([&](CSolver& qSolver) { qSolver.WriteDouble(sKey, dValue); });
    pEdit->setModified(false);
}

void CSolverDataDock::on_m_pFlowEntry1E_editingFinished()
{
    StoreFlowEntryField(0, m_pFlowConditionUi->m_pFlowEntry1E);
}

void CSolverDataDock::on_m_pFlowEntry2E_editingFinished()
{
    StoreFlowEntryField(1, m_pFlowConditionUi->m_pFlowEntry2E);
}

void CSolverDataDock::on_m_pFlowEntry3E_editingFinished()
{
    StoreFlowEntryField(2, m_pFlowConditionUi->m_pFlowEntry3E);
}

void CSolverDataDock::StoreFlowProperty(QLineEdit* pEdit, const QString& sKey)
{
    if (m_bRefreshing)
        return;
    // An empty, unreadable or negative value resets the key to its default.
    double dValue = 0.0;
    const EditedText_e eText = ReadEditedNumber(pEdit, dValue);
    if (eText == UnchangedEdit)
        return;
    if (eText != NumberEdit || dValue < 0.0)
        dValue = CSolver::DefaultDouble(sKey);
    if (EditSolver([&](CSolver& qSolver) { qSolver.WriteDouble(sKey, dValue); }))
        pEdit->setModified(false);
}

void CSolverDataDock::on_m_pGammaE_editingFinished()
{
    StoreFlowProperty(m_pFlowConditionUi->m_pGammaE, "Flow.Gamma");
}

void CSolverDataDock::on_m_pRE_editingFinished()
{
    StoreFlowProperty(m_pFlowConditionUi->m_pRE, "Flow.R");
}

void CSolverDataDock::StoreFlowState(QLineEdit* pEdit, const QString& sKey)
{
    if (m_bRefreshing)
        return;
    // Pressure and temperature cannot be negative; a height can.
    double dValue = 0.0;
    if (ReadEditedNumber(pEdit, dValue) != NumberEdit)
        return;
    if (dValue < 0.0 && sKey != QLatin1String("Flow.Height"))
        return;
    if (EditSolver([&](CSolver& qSolver) { qSolver.WriteDouble(sKey, dValue); }))
        pEdit->setModified(false);
}

void CSolverDataDock::on_m_pPressureE_editingFinished()
{
    StoreFlowState(m_pFlowConditionUi->m_pPressureE, "Flow.Pressure");
}

void CSolverDataDock::on_m_pTemperatureE_editingFinished()
{
    StoreFlowState(m_pFlowConditionUi->m_pTemperatureE, "Flow.Temperature");
}

void CSolverDataDock::on_m_pHeightE_editingFinished()
{
    StoreFlowState(m_pFlowConditionUi->m_pHeightE, "Flow.Height");
}

void CSolverDataDock::SetFlowStateEnabled(bool bUseISA)
{
    Ui::CSolverFlowConditionPage& u = *m_pFlowConditionUi;
    for (QWidget* p : std::initializer_list<QWidget*>{u.m_pPressureT, u.m_pPressureE, u.m_pTemperatureT, u.m_pTemperatureE})
        p->setEnabled(!bUseISA);
    for (QWidget* p : std::initializer_list<QWidget*>{u.m_pHeightT, u.m_pHeightE, u.m_pAtmosphereT, u.m_pAtmosphereE})
        p->setEnabled(bUseISA);
}

// The radio buttons run also while the dock refreshes: the refresh calls
// them for the enabling of the state rows.
void CSolverDataDock::on_m_pPressureCB_clicked(bool)
{
    if (EditSolver([](CSolver& qSolver) { qSolver.WriteBool("Flow.UseISA", false); }))
        SetFlowStateEnabled(false);
}

void CSolverDataDock::on_m_pISACB_clicked(bool)
{
    if (EditSolver([](CSolver& qSolver) { qSolver.WriteBool("Flow.UseISA", true); }))
        SetFlowStateEnabled(true);
}

void CSolverDataDock::on_m_pAtmosphereE_valueChanged(int nValue)
{
    if (m_bRefreshing)
        return;
    EditSolver([&](CSolver& qSolver) { qSolver.WriteInt("Flow.ISA", nValue); });
}

void CSolverDataDock::UpdateFractionWarning(const CSolver& qSolver)
{
    const double dGas = qSolver.ReadBool("Flow.SolveGas") ? qSolver.ReadDouble("Flow.GasFraction") : 0.0;
    const double dVapor = qSolver.ReadBool("Flow.SolveVapor") ? qSolver.ReadDouble("Flow.VaporFraction") : 0.0;
    m_pFlowConditionUi->m_pFractionWarningT->setVisible(dGas + dVapor > 100.0);
}

void CSolverDataDock::StoreFlowPhase(const QString& sSolveKey, bool bSolved, QWidget* pFractionT, QWidget* pFractionE)
{
    if (!EditSolver([&](CSolver& qSolver) { qSolver.WriteBool(sSolveKey, bSolved); }))
        return;
    pFractionT->setEnabled(bSolved);
    pFractionE->setEnabled(bSolved);
    UpdateFractionWarning(FindSimulation()->GetSolver());
}

void CSolverDataDock::StoreFlowFraction(const QString& sKey, double dValue)
{
    if (m_bRefreshing || !EditSolver([&](CSolver& qSolver) { qSolver.WriteDouble(sKey, dValue); }))
        return;
    UpdateFractionWarning(FindSimulation()->GetSolver());
}

void CSolverDataDock::on_m_pSolveGasCB_clicked(bool bChecked)
{
    StoreFlowPhase("Flow.SolveGas", bChecked, m_pFlowConditionUi->m_pGasFractionT, m_pFlowConditionUi->m_pGasFractionE);
}

void CSolverDataDock::on_m_pGasFractionE_valueChanged(double dValue)
{
    StoreFlowFraction("Flow.GasFraction", dValue);
}

void CSolverDataDock::on_m_pSolveVaporCB_clicked(bool bChecked)
{
    StoreFlowPhase("Flow.SolveVapor", bChecked, m_pFlowConditionUi->m_pVaporFractionT,
                   m_pFlowConditionUi->m_pVaporFractionE);
}

void CSolverDataDock::on_m_pVaporFractionE_valueChanged(double dValue)
{
    StoreFlowFraction("Flow.VaporFraction", dValue);
}
