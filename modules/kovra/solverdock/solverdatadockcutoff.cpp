// The Cutoff page of the solver-settings dock: a lower and an upper bound
// for each cutoff variable, stored together as one pair "Cutoff.%1"
// (minimum, maximum); 999999 on either side means no bound there.
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "ui_solvercutoffpage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointF>

namespace {

// The rows of the page by cutoff variable (its index in the cutoff tables).
const char* const s_aCutoffRowNames[] = {"Pressure", "Temperature", "Density", "GasFraction", "VaporFraction",
                                         "MassFraction"};
// The position of a name is the variable's number in the keys and the handlers, so reordering the
// array would attach fields to other stored pairs. The count follows from the array, here 6,
// giving valid indexes 0 to 5.
constexpr int s_nCutoffRows = int(sizeof(s_aCutoffRowNames) / sizeof(s_aCutoffRowNames[0]));

// Builds the object name the form must use: variable 3 with "Min" gives "m_pGasFractionCutoffMin".
// The index is not checked here, so callers must stay within the name array.
QString CutoffWidgetName(int nVariable, const char* szPart)
{
    return QString("m_p%1Cutoff%2").arg(QLatin1String(s_aCutoffRowNames[nVariable]), QLatin1String(szPart));
}

QString CutoffKey(int nVariable)
{
    return QString("Cutoff.%1").arg(nVariable);
}

} // namespace

void CSolverDataDock::SetUpCutoffPage()
{
    // Rows whose variable is not in the table are hidden, label and both fields together.
    const QVector<int>& qVariables = GetKovraCutoffVariableValues();
    for (int nVariable = 0; nVariable < s_nCutoffRows; ++nVariable)
        SetWidgetsVisible({CutoffWidgetName(nVariable, "T"), CutoffWidgetName(nVariable, "Min"),
                           CutoffWidgetName(nVariable, "Max")},
                          qVariables.contains(nVariable));
    // With an empty table the loop has hidden every row, so the page itself goes.
    if (qVariables.isEmpty())
        RemovePage(GetPage(CutoffPage));
}

void CSolverDataDock::RefreshCutoffPage(const CSolver& qSolver)
{
    for (int nVariable : {0, 1, 2, 5, 3, 4}) {
        auto* pMin = findChild<QLineEdit*>(CutoffWidgetName(nVariable, "Min"));
        auto* pMax = findChild<QLineEdit*>(CutoffWidgetName(nVariable, "Max"));
        if (!pMin || !pMax || !GetKovraCutoffVariableValues().contains(nVariable))
            continue;
        // Setting the text also clears a line edit's modified flag, so refreshed fields do not
        // count as user edits.
        const QPointF qBounds = qSolver.ReadPair(CutoffKey(nVariable));
        pMin->setText(SettingText(qBounds.x()));
        pMax->setText(SettingText(qBounds.y()));
    }
}

// Both fields of a row end here, because the pair is written as a whole and storing one bound
// needs the other.
void CSolverDataDock::UpdateCutoff(int nVariable)
{
    if (m_bRefreshing)
        return;
    auto* pMin = findChild<QLineEdit*>(CutoffWidgetName(nVariable, "Min"));
    auto* pMax = findChild<QLineEdit*>(CutoffWidgetName(nVariable, "Max"));
    if (!pMin || !pMax)
        return;
    double dMin = KovraNotSet;
    double dMax = KovraNotSet;
    const EditedText_e eMin = ReadEditedNumber(pMin, dMin);
    const EditedText_e eMax = ReadEditedNumber(pMax, dMax);
    // One unreadable field blocks the whole pair, even if the other holds a good number.
    if (eMin == InvalidEdit || eMax == InvalidEdit || (eMin == UnchangedEdit && eMax == UnchangedEdit))
        return;
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    // A bound the user has not touched keeps the value it stands for, with
    // all its digits.
    const QString sKey = CutoffKey(nVariable);
    // With (0.5, 300) stored and only the maximum changed to 200, the minimum comes from here and
    // (0.5, 200) is written.
    const QPointF qStored = pSimulation->GetSolver().ReadPair(sKey);
    if (eMin == UnchangedEdit)
        dMin = qStored.x();
    if (eMax == UnchangedEdit)
        dMax = qStored.y();
    // Equal bounds pass, and an unset side is not compared. A refused pair leaves both modified
    // flags as they are.
    if (dMin != KovraNotSet && dMax != KovraNotSet && dMax < dMin)
        return;
    EditSolver([&](CSolver& qSolver) { qSolver.WritePair(sKey, QPointF(dMin, dMax)); });
    // Later calls then treat both texts as untouched and take their bounds from the stored pair.
    pMin->setModified(false);
    pMax->setModified(false);
}

// The argument is the index in s_aCutoffRowNames; it must match the variable in the handler's
// name.
void CSolverDataDock::on_m_pPressureCutoffMin_editingFinished() { UpdateCutoff(0); }
void CSolverDataDock::on_m_pPressureCutoffMax_editingFinished() { UpdateCutoff(0); }
void CSolverDataDock::on_m_pTemperatureCutoffMin_editingFinished() { UpdateCutoff(1); }
void CSolverDataDock::on_m_pTemperatureCutoffMax_editingFinished() { UpdateCutoff(1); }
void CSolverDataDock::on_m_pDensityCutoffMin_editingFinished() { UpdateCutoff(2); }
void CSolverDataDock::on_m_pDensityCutoffMax_editingFinished() { UpdateCutoff(2); }
void CSolverDataDock::on_m_pGasFractionCutoffMin_editingFinished() { UpdateCutoff(3); }
void CSolverDataDock::on_m_pGasFractionCutoffMax_editingFinished() { UpdateCutoff(3); }
void CSolverDataDock::on_m_pVaporFractionCutoffMin_editingFinished() { UpdateCutoff(4); }
void CSolverDataDock::on_m_pVaporFractionCutoffMax_editingFinished() { UpdateCutoff(4); }
void CSolverDataDock::on_m_pMassFractionCutoffMin_editingFinished() { UpdateCutoff(5); }
void CSolverDataDock::on_m_pMassFractionCutoffMax_editingFinished() { UpdateCutoff(5); }
