// The Numerical Scheme page of the solver-settings dock: the physical
// model, equation set, time marching, method and scheme, spatial order,
// limiter, fluxes and hybrid blending, with the rules by which each choice
// enables, shows or refills widgets here and on other pages; and the
// solver parameters (sub-iterations, MAPS deltas, over-relaxation,
// multigrid, gradient estimation, axisymmetric settings, ΔQ factors and
// excluded time-step directions).
//
// Each handler applies only its own rows of the rule table
// (solverschemerules.h) to the settings as they are stored after its edit;
// a widget that several handlers set shows what the last of them decided.
#include "core/item.h"
#include "docks/lineedit.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "modules/kovra/solverdock/solverschemerules.h"
#include "ui_solvernumericalschemepage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <cfloat>

namespace {

// The key of the scheme that the method uses, and its table.
const char* NumericalSchemeKey(qint64 nMethod)
{
    // Any method other than 0 counts as implicit. The two methods keep their schemes under
    // separate keys, so a switch from one to the other and back finds the earlier scheme still
    // stored.
    return nMethod != 0 ? "Numerical.ImplicitNumericalScheme" : "Numerical.ExplicitNumericalScheme";
}

// Has to branch on the method exactly as NumericalSchemeKey does. An index of the scheme combo
// means something only in the list the combo was filled from, and the value found there goes under
// the key of the same method.
const QVector<int>& NumericalSchemeValues(qint64 nMethod)
{
    return nMethod != 0 ? GetKovraImplicitSchemeValues() : GetKovraExplicitSchemeValues();
}

// The index of a combo that stores its index, 0 outside its items.
int NumericalComboIndex(const QComboBox* pCombo, qint64 nIndex)
{
    // The range is tested on the 64-bit value before the cast, so a huge stored number cannot wrap
    // into a valid index. With three items, 2 stays 2, while 3 and -1 both give 0.
    return nIndex >= 0 && nIndex < pCombo->count() ? int(nIndex) : 0;
}

// Applies rule outcomes to the dock's widgets by object name; widgets of
// pages not built are skipped. A rule never enables a page of a simulation
// that is open for analysis, whose pages all stay disabled.
void ApplyNumericalRuleOutcomes(QWidget* pDock, int nHandlers, const SSolverSchemeValues& sValues,
                                const QVector<QWidget*>& qPages, bool bEditable)
{
    // The callback runs per rule outcome of the handlers named in nHandlers and gets a widget
    // name, the kind of effect and whether it is on. The rules themselves know nothing of widgets.
    VisitSolverSchemeRules(nHandlers, sValues, [&](const QString& sName, SolverSchemeEffect_e eEffect, bool bOn) {
        // The search goes through the whole dock, since a rule may name a widget of another page.
        QWidget* pWidget = pDock->findChild<QWidget*>(sName);
        if (!pWidget)
            return;
        // Visibility ignores bEditable; only enabling is held back, and only for the pages
        // themselves. A child widget may be marked enabled inside a disabled page, but Qt still
        // treats it as disabled as long as its page is.
        if (eEffect == ShowEffect)
            pWidget->setVisible(bOn);
        else
            pWidget->setEnabled(bOn && (bEditable || !qPages.contains(pWidget)));
    });
}

} // namespace

// ---------------------------------------------------------------------------
// Set-up, refresh and the shared pieces of the page handlers

void CSolverDataDock::SetUpNumericalSchemePage()
{
    // Each combo gets its entries from a value list, and the handlers turn the combo index back
    // into a value through that same list. A list changed here must change in SelectOption's calls
    // and in the handler too, or the index maps to another value.
    Ui::CSolverNumericalSchemePage& u = *m_pNumericalSchemeUi;
    // The same 0 to 2 range is checked again when the handlers store these factors.
    for (CLineEdit* pEdit : {u.m_pSORMFE, u.m_pSORTurbE, u.m_pSORNEQE})
        pEdit->SetRange(0.0, 2.0);
    // With a single model there is nothing to choose, so label and combo are hidden. The combo is
    // still filled, because RefreshPhysicalModel selects in it and passes on its index.
    const bool bModels = GetKovraPhysicalModelValues().size() > 1;
    u.m_pPhysicalModelT->setVisible(bModels);
    u.m_pPhysicalModelCB->setVisible(bModels);
    FillOptionCombo(u.m_pPhysicalModelCB, GetKovraPhysicalModelValues(), GetKovraPhysicalModelTexts());
    FillOptionCombo(u.m_pEquationSetCB, GetKovraEquationSetValues(), GetKovraEquationSetTexts());
    FillOptionCombo(u.m_pTimeMarchingCB, GetKovraTimeMarchingValues(), GetKovraTimeMarchingTexts());
    FillOptionCombo(u.m_pTemporalOrderCB, GetKovraTemporalOrderValues(), GetKovraTemporalOrderTexts());
    // The default entry is left out here, so refresh and handler must also look up this combo in
    // the shortened list.
    FillOptionCombo(u.m_pSpatialOrderCB, SolverOptionsWithoutDefault(GetKovraSpatialOrderValues()),
                    GetKovraSpatialOrderTexts());
    FillOptionCombo(u.m_pSpatialOrderSubTypeCB, SolverOptionsWithoutDefault(GetKovraSpatialOrderSubTypeValues()),
                    GetKovraSpatialOrderSubTypeTexts());
    // The numerical scheme combo is not filled in this function: its entries depend on the method,
    // and the method handler fills it.
    FillOptionCombo(u.m_pMethodCB, GetKovraMethodValues(), GetKovraMethodTexts());
    FillOptionCombo(u.m_pLimiterCB, GetKovraLimiterValues(), GetKovraLimiterNames());
    FillOptionCombo(u.m_pConvectionFluxCB, GetKovraConvectionFluxValues(), GetKovraConvectionFluxTexts());
    FillOptionCombo(u.m_pConvectionJacobianCB, GetKovraConvectionJacobianValues(), GetKovraConvectionJacobianTexts());
    FillOptionCombo(u.m_pHybridBlendFunctionCB, SolverOptionsWithoutDefault(GetKovraHybridBlendFunctionValues()),
                    GetKovraHybridBlendFunctionTexts());
}

void CSolverDataDock::SelectOption(QComboBox* pCombo, const QVector<int>& qValues, qint64 nValue)
{
    // A value without an entry gives a negative index, which becomes 0, so the combo then shows
    // its first entry.
    pCombo->setCurrentIndex(qMax(0, SolverOptionIndex(qValues, nValue)));
}

// Selects the stored model and then runs the handler by hand. The signal alone would not do: Qt
// sends none when the index stays the same, and the handler returns at once while m_bRefreshing is
// set.
void CSolverDataDock::RefreshPhysicalModel(const CSolver& qSolver)
{
    QComboBox* pModel = m_pNumericalSchemeUi->m_pPhysicalModelCB;
    SelectOption(pModel, GetKovraPhysicalModelValues(), qSolver.ReadInt("Numerical.PhysicalModel"));
    // For a listed model the handler finds the stored value equal to the shown one, writes nothing
    // and goes on to apply the rules.
    CallUnguarded([&] { on_m_pPhysicalModelCB_currentIndexChanged(pModel->currentIndex()); });
}

void CSolverDataDock::RefreshNumericalSchemePage(const CSolver& qSolver)
{
    // The order below matters: a choice is selected first, its handler then applies the rules, and
    // direct setEnabled calls come after the handlers whose result they settle. Handlers that
    // return on m_bRefreshing go through CallUnguarded; those that do not are called directly.
    Ui::CSolverNumericalSchemePage& u = *m_pNumericalSchemeUi;
    // The choices, each followed by its handler where that decides what
    // else the page shows.
    SelectOption(u.m_pEquationSetCB, GetKovraEquationSetValues(), qSolver.ReadInt("Numerical.EquationSet"));
    CallUnguarded([&] { on_m_pEquationSetCB_currentIndexChanged(u.m_pEquationSetCB->currentIndex()); });
    u.m_pZubroCB->setChecked(qSolver.ReadInt("Numerical.IsRunningZubro") != 0);
    SelectOption(u.m_pTimeMarchingCB, GetKovraTimeMarchingValues(), qSolver.ReadInt("Numerical.TimeMarching"));
    // Besides applying its rules, this handler sets the step or iteration wording on the widgets
    // of other pages.
    CallUnguarded([&] { on_m_pTimeMarchingCB_currentIndexChanged(u.m_pTimeMarchingCB->currentIndex()); });
    SelectOption(u.m_pTemporalOrderCB, GetKovraTemporalOrderValues(), qSolver.ReadInt("Numerical.TemporalOrder"));
    // Only time marching value 1 enables the temporal order. This is set after the time marching
    // handler has run, so that handler's rules cannot override it.
    const bool bDualTime = qSolver.ReadInt("Numerical.TimeMarching") == 1;
    u.m_pTemporalOrderT->setEnabled(bDualTime);
    u.m_pTemporalOrderCB->setEnabled(bDualTime);
    SelectOption(u.m_pMethodCB, GetKovraMethodValues(), qSolver.ReadInt("Numerical.Method"));
    // This call also fills the scheme combo and selects the stored scheme, which is why no
    // SelectOption for that combo appears in this function.
    CallUnguarded([&] { on_m_pMethodCB_currentIndexChanged(u.m_pMethodCB->currentIndex()); });
    SelectOption(u.m_pSpatialOrderCB, SolverOptionsWithoutDefault(GetKovraSpatialOrderValues()),
                 qSolver.ReadInt("Numerical.SpatialOrder"));
    CallUnguarded([&] { on_m_pSpatialOrderCB_currentIndexChanged(u.m_pSpatialOrderCB->currentIndex()); });
    SelectOption(u.m_pSpatialOrderSubTypeCB, SolverOptionsWithoutDefault(GetKovraSpatialOrderSubTypeValues()),
                 qSolver.ReadInt("Numerical.SpatialOrderSubType"));
    // Needs no CallUnguarded, since the handler does not test m_bRefreshing. It compares before
    // storing, so a value that is already stored causes no edit.
    on_m_pSpatialOrderSubTypeCB_currentIndexChanged(u.m_pSpatialOrderSubTypeCB->currentIndex());
    u.m_pSpatialOrderEpsilonE->setText(SettingText(qSolver.ReadDouble("Numerical.SpatialOrderEpsilon")));

    // The sub-iterations belong to the implicit "DDADII" scheme.
    u.m_pSubIterE->setValue(int(qBound<qint64>(0, qSolver.ReadInt("Numerical.SubIterAmount"), 99)));
    // Both settings are needed, because the implicit scheme stays stored while an explicit method
    // is chosen. Method 1 with implicit scheme 4 enables the field; method 0 with the same 4 still
    // stored leaves it disabled.
    const bool bSubIterations =
        qSolver.ReadInt("Numerical.Method") != 0 && qSolver.ReadInt("Numerical.ImplicitNumericalScheme") == 4;
    u.m_pSubIterT->setEnabled(bSubIterations);
    u.m_pSubIterE->setEnabled(bSubIterations);

    SelectOption(u.m_pLimiterCB, GetKovraLimiterValues(), qSolver.ReadInt("Numerical.Limiter"));
    u.m_pLimiterParameterE->setText(SettingText(qSolver.ReadDouble("Numerical.LimiterParameter")));
    SelectOption(u.m_pConvectionFluxCB, GetKovraConvectionFluxValues(), qSolver.ReadInt("Numerical.ConvectionFlux"));
    // Called directly because this handler updates the delta row whether or not the dock is
    // refreshing; the guard only decides whether it also stores the choice.
    on_m_pConvectionFluxCB_currentIndexChanged(u.m_pConvectionFluxCB->currentIndex());
    u.m_pFluxDeltaE->setText(SettingText(qSolver.ReadDouble("Numerical.ConvectionFluxDelta")));
    SelectOption(u.m_pConvectionJacobianCB, GetKovraConvectionJacobianValues(),
                 qSolver.ReadInt("Numerical.ConvectionJacobian"));
    on_m_pConvectionJacobianCB_currentIndexChanged(u.m_pConvectionJacobianCB->currentIndex());
    u.m_pJacobianDeltaE->setText(SettingText(qSolver.ReadDouble("Numerical.ConvectionJacobianDelta")));
    u.m_pSORMFE->setText(SettingText(qSolver.ReadDouble("Numerical.MFSOR")));
    u.m_pSORTurbE->setText(SettingText(qSolver.ReadDouble("Numerical.TurbSOR")));
    u.m_pSORNEQE->setText(SettingText(qSolver.ReadDouble("Numerical.NEQSOR")));

    SelectOption(u.m_pHybridBlendFunctionCB, SolverOptionsWithoutDefault(GetKovraHybridBlendFunctionValues()),
                 qSolver.ReadInt("Numerical.HybridBlendFunction"));
    // The handler has no guard test of its own, so this call applies the blend rules during a
    // refresh as well.
    on_m_pHybridBlendFunctionCB_currentIndexChanged(u.m_pHybridBlendFunctionCB->currentIndex());
    u.m_pHybridCentralOrderCB->setCurrentIndex(
        NumericalComboIndex(u.m_pHybridCentralOrderCB, qSolver.ReadInt("Numerical.HybridCentralOrder")));
    // A value that is not set shows as an empty field, and the handler of this field stores an
    // empty text as not set again. Other values show at most ten significant digits:
    // 0.123456789012 appears as 0.123456789.
    const double dSigma0 = qSolver.ReadDouble("Numerical.HybridSigma0");
    u.m_pHybridSigma0E->setText(dSigma0 == KovraNotSet ? QString() : QString::number(dSigma0, 'g', 10));

    // Multigrid and gradient estimation. The spin boxes show a stored value
    // outside their range at the nearest end.
    const struct {
        QSpinBox* pSpin;
        const char* szKey;
    } aSpins[] = {{u.m_pMultigridLevelE, "Numerical.MultigridLevel"},
                  {u.m_pMultigridInitIterationsE, "Numerical.MultigridInitIterations"},
                  {u.m_pMultigridDefectIterationsE, "Numerical.MultigridDefectIterations"},
                  {u.m_pMultigridFineToCoarseE, "Numerical.MultigridFineToCoarseIterations"},
                  {u.m_pMultigridCoarseToFineE, "Numerical.MultigridCoarseToFineIterations"},
                  {u.m_pMultigridCoarsestIterationsE, "Numerical.MultigridCoarsestIterations"}};
    // The bounds are applied in 64 bits before the cast to int, so a stored number too large for
    // int ends at the maximum instead of wrapping. In a box from 0 to 50, a stored 80 would show
    // as 50.
    for (const auto& s : aSpins)
        s.pSpin->setValue(int(qBound<qint64>(s.pSpin->minimum(), qSolver.ReadInt(s.szKey), s.pSpin->maximum())));
    u.m_pMultigridDampingCB->setChecked(qSolver.ReadBool("Numerical.MultigridDamp"));
    // These two combos store their plain index, so no value list is involved; an index beyond the
    // items selects the first one.
    u.m_pTurbLHSCB->setCurrentIndex(NumericalComboIndex(u.m_pTurbLHSCB, qSolver.ReadInt("Turb.TurbLHS")));
    u.m_pTurbRHSCB->setCurrentIndex(NumericalComboIndex(u.m_pTurbRHSCB, qSolver.ReadInt("Turb.TurbRHS")));

    // Axisymmetric mode, low Mach preconditioning, ΔQ and the directions.
    const bool bAxisymmetric = qSolver.ReadBool("Numerical.AxisymmetricMode");
    u.m_pAxisymmetricModeCB->setChecked(bAxisymmetric);
    u.m_pAxisymmetricAngleE->setText(SettingText(qSolver.ReadDouble("Numerical.AxisymmetricAngleDeg")));
    u.m_pUniformDT->setChecked(qSolver.ReadBool("Numerical.UniformDT"));
    // The angle and the uniform time step count only in axisymmetric mode. Their stored values are
    // shown even when the mode is off; the fields are merely disabled.
    for (QWidget* pWidget : std::initializer_list<QWidget*>{u.m_pUniformDT, u.m_pAxisymmetricAngleT, u.m_pAxisymmetricAngleE})
        pWidget->setEnabled(bAxisymmetric);
    u.m_pLowMachPreconditioningCB->setChecked(qSolver.ReadBool("Numerical.LowMachPreconditioning"));
    // A ΔQ factor always shows its number, "1" when not set.
    u.m_pDeltaQMassE->setText(NumberText(qSolver.ReadDouble("Numerical.DeltaQMass")));
    u.m_pDeltaQMomE->setText(NumberText(qSolver.ReadDouble("Numerical.DeltaQMom")));
    u.m_pDeltaQEnergyE->setText(NumberText(qSolver.ReadDouble("Numerical.DeltaQEnergy")));
    u.m_pDeltaQTurbE->setText(NumberText(qSolver.ReadDouble("Numerical.DeltaQTurb")));
    u.m_pDeltaQPhiE->setText(NumberText(qSolver.ReadDouble("Numerical.DeltaQPhi")));
    QCheckBox* aDirections[] = {u.m_pExcludedTimeStepDirectionICB, u.m_pExcludedTimeStepDirectionJCB,
                                u.m_pExcludedTimeStepDirectionKCB};
    // The keys end in 0, 1 and 2 for the I, J and K boxes, the same numbers that the three click
    // handlers pass to StoreExcludedDirection.
    for (int i = 0; i < 3; ++i)
        aDirections[i]->setChecked(qSolver.ReadBool(QString("Numerical.ExcludedTimeStepCalculation%1").arg(i)));
}

void CSolverDataDock::ApplySchemeRules(int nHandlers)
{
    // The simulation is looked up and its settings are read anew on each call, so a handler has to
    // store its edit before calling this, or the rules would judge the old value.
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    // Only mode 0 lets a rule enable a page.
    ApplyNumericalRuleOutcomes(this, nHandlers, ReadSolverSchemeValues(pSimulation->GetSolver()), m_qPages,
                               pSimulation->GetMode() == 0);
}

void CSolverDataDock::CallUnguarded(const std::function<void()>& fnCall)
{
    // The earlier state is put back rather than set to true, so the function also works when no
    // refresh is running and in nested calls. While fnCall runs, signals it causes reach their
    // handlers as if the user had made the change; a callee that refills widgets must therefore
    // raise the guard itself.
    const bool bGuard = m_bRefreshing;
    m_bRefreshing = false;
    fnCall();
    m_bRefreshing = bGuard;
}

bool CSolverDataDock::StoreSchemeInt(const QString& sKey, qint64 nValue, bool bCompareFirst)
{
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return false;
    // An unchanged value counts as success without an edit. Callers rely on this: during a refresh
    // the shown value is normally the stored one, and their rules must run all the same.
    if (bCompareFirst && pSimulation->GetSolver().ReadInt(sKey) == nValue)
        return true;
    // Without bCompareFirst even an equal value goes through EditSolver. The result tells the
    // caller whether the edit was made, and most callers skip their rules if it was not.
    return EditSolver([&](CSolver& qSolver) { qSolver.WriteInt(sKey, nValue); });
}

bool CSolverDataDock::StoreSchemeBool(const QString& sKey, bool bValue, bool bCompareFirst)
{
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return false;
    // Works as in StoreSchemeInt: an equal value returns true, so that rules depending on the
    // setting are still applied.
    if (bCompareFirst && pSimulation->GetSolver().ReadBool(sKey) == bValue)
        return true;
    return EditSolver([&](CSolver& qSolver) { qSolver.WriteBool(sKey, bValue); });
}

void CSolverDataDock::StoreSchemeNumber(QLineEdit* pEdit, const QString& sKey, double dEmpty, double dMinimum,
                                        double dMaximum, bool bCompareFirst)
{
    // From here a text takes one of three ways: an empty one stores dEmpty, a number within the
    // limits is stored, and anything else returns with the setting and the field's modified flag
    // untouched.
    double dValue = KovraNotSet;
    const EditedText_e eText = ReadEditedNumber(pEdit, dValue);
    if (eText != EmptyEdit && eText != NumberEdit)
        return;
    // The limits apply to typed numbers only, not to dEmpty. With limits 0 and 2, a typed 2 is
    // stored and 2.5 is refused, but the number that stands for "not set" passes although it lies
    // far above 2.
    if (eText == EmptyEdit)
        dValue = dEmpty;
    else if (dValue != KovraNotSet && (dValue < dMinimum || dValue > dMaximum))
        return;
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    // The comparison is exact, so the smallest difference from the stored number counts as an
    // edit.
    if (!bCompareFirst || pSimulation->GetSolver().ReadDouble(sKey) != dValue)
        EditSolver([&](CSolver& qSolver) { qSolver.WriteDouble(sKey, dValue); });
    // Reached also when the number equals the stored one; the field then counts as handled, just
    // as after an edit.
    pEdit->setModified(false);
}

// ---------------------------------------------------------------------------
// The choices

void CSolverDataDock::on_m_pPhysicalModelCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    // The rules run when the value is stored, including when it was stored before, which is what
    // RefreshPhysicalModel needs.
    if (StoreSchemeInt("Numerical.PhysicalModel", SolverOptionValue(GetKovraPhysicalModelValues(), nIndex), true))
        ApplySchemeRules(PhysicalModelRule);
}

void CSolverDataDock::on_m_pZubroCB_clicked(bool bChecked)
{
    if (m_bRefreshing)
        return;
    // This flag is kept as the integer 1 or 0, unlike the other check boxes of the page, which
    // store a bool; the refresh reads it back as an integer too.
    StoreSchemeInt("Numerical.IsRunningZubro", bChecked ? 1 : 0, true);
}

void CSolverDataDock::on_m_pEquationSetCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    if (StoreSchemeInt("Numerical.EquationSet", SolverOptionValue(GetKovraEquationSetValues(), nIndex), true))
        ApplySchemeRules(EquationSetRule);
}

void CSolverDataDock::on_m_pTimeMarchingCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    const qint64 nMarching = SolverOptionValue(GetKovraTimeMarchingValues(), nIndex);
    // If the edit is not made, the rules and the wording stay as they were, in step with the
    // stored value.
    if (!StoreSchemeInt("Numerical.TimeMarching", nMarching, true))
        return;
    ApplySchemeRules(TimeMarchingRule);
    // Saving and writing count steps of a time-accurate run, iterations of
    // a steady one.
    if (auto* pSaveEvery = qobject_cast<QLabel*>(FindFormWidget("m_pSaveEveryT")))
        pSaveEvery->setText(SolverSaveEveryText(nMarching));
    if (auto* pAmount = qobject_cast<QLabel*>(FindFormWidget("m_pOutputWriteEveryAmountT")))
        pAmount->setText(SolverWriteEveryAmountText(nMarching));
    // Only the text of the third entry changes. The count test covers a combo that is not filled
    // yet, and the selected index stays as it is, so no index handler runs.
    if (auto* pWriteEvery = qobject_cast<QComboBox*>(FindFormWidget("m_pOutputWriteEveryCB")))
        if (pWriteEvery->count() > 2)
            pWriteEvery->setItemText(2, SolverWriteEveryAmountText(nMarching));
}

void CSolverDataDock::on_m_pTemporalOrderCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    StoreSchemeInt("Numerical.TemporalOrder", SolverOptionValue(GetKovraTemporalOrderValues(), nIndex), true);
}

void CSolverDataDock::on_m_pMethodCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    const qint64 nMethod = SolverOptionValue(GetKovraMethodValues(), nIndex);
    // Without a stored method the scheme combo must not be refilled: its handler reads the method
    // from the settings and would look up an index of one list in the other.
    if (!StoreSchemeInt("Numerical.Method", nMethod, true))
        return;
    // The scheme combo is refilled for the method under the guard, so that
    // its handler writes nothing; the stored scheme is selected, not stored.
    const bool bGuard = m_bRefreshing;
    // The guard has to be raised here even during a refresh, because CallUnguarded has just
    // lowered it. Otherwise filling the combo would send index changes, and the scheme handler
    // would overwrite the stored scheme with whatever entry came first.
    m_bRefreshing = true;
    QComboBox* pScheme = m_pNumericalSchemeUi->m_pNumericalSchemeCB;
    // The list chosen here must be the one NumericalSchemeValues returns for the same method.
    if (nMethod != 0)
        FillOptionCombo(pScheme, GetKovraImplicitSchemeValues(), GetKovraImplicitSchemeNames());
    else
        FillOptionCombo(pScheme, GetKovraExplicitSchemeValues(), GetKovraExplicitSchemeNames());
    // FindSimulation is not tested again because StoreSchemeInt returns true only if there is a
    // simulation. Going from method 0 to 1 reads the implicit key, so the scheme last used with
    // the implicit method reappears.
    SelectOption(pScheme, NumericalSchemeValues(nMethod), FindSimulation()->GetSolver().ReadInt(NumericalSchemeKey(nMethod)));
    // Restored before the rules are applied, so that they run under the caller's guard state.
    m_bRefreshing = bGuard;
    ApplySchemeRules(MethodRule);
}

void CSolverDataDock::on_m_pNumericalSchemeCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    // The method comes from the settings, not from the method combo, and selects both key and
    // value list, so the two always match. The scheme of the other method is left alone.
    const qint64 nMethod = pSimulation->GetSolver().ReadInt("Numerical.Method");
    StoreSchemeInt(NumericalSchemeKey(nMethod), SolverOptionValue(NumericalSchemeValues(nMethod), nIndex), false);
    // Applied whatever the store returned: the rules read the stored settings, so after a refused
    // edit they still match what is stored.
    ApplySchemeRules(NumericalSchemeRule);
}

void CSolverDataDock::on_m_pSpatialOrderCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    // The index belongs to the list without the default entry; looked up in the full list, it
    // could give a neighbouring value.
    const qint64 nOrder = SolverOptionValue(SolverOptionsWithoutDefault(GetKovraSpatialOrderValues()), nIndex);
    if (StoreSchemeInt("Numerical.SpatialOrder", nOrder, true))
        ApplySchemeRules(SpatialOrderRule);
}

void CSolverDataDock::on_m_pSpatialOrderSubTypeCB_currentIndexChanged(int nIndex)
{
    // There is no guard test, so the call from the refresh gets this far; the comparison avoids an
    // edit when the shown value is already stored.
    StoreSchemeInt("Numerical.SpatialOrderSubType",
                   SolverOptionValue(SolverOptionsWithoutDefault(GetKovraSpatialOrderSubTypeValues()), nIndex), true);
}

void CSolverDataDock::on_m_pSpatialOrderEpsilonE_editingFinished()
{
    // With these limits any finite number is accepted, and an empty text stores "not set".
    StoreSchemeNumber(m_pNumericalSchemeUi->m_pSpatialOrderEpsilonE, "Numerical.SpatialOrderEpsilon", KovraNotSet,
                      -DBL_MAX, DBL_MAX, false);
}

void CSolverDataDock::on_m_pLimiterCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    StoreSchemeInt("Numerical.Limiter", SolverOptionValue(GetKovraLimiterValues(), nIndex), true);
}

void CSolverDataDock::on_m_pLimiterParameterE_editingFinished()
{
    if (m_bRefreshing)
        return;
    StoreSchemeNumber(m_pNumericalSchemeUi->m_pLimiterParameterE, "Numerical.LimiterParameter", KovraNotSet, -DBL_MAX,
                      DBL_MAX, false);
}

void CSolverDataDock::on_m_pConvectionFluxCB_currentIndexChanged(int nIndex)
{
    // The delta row follows the choice also while the dock refreshes.
    SSolverSchemeValues sChoice;
    // Only the flux is filled in, taken from the combo and not from the settings, because the row
    // must follow the choice before it is stored and also when it is not stored at all.
    sChoice.nConvectionFlux = SolverOptionValue(GetKovraConvectionFluxValues(), nIndex);
    ApplyNumericalRuleOutcomes(this, ConvectionFluxRule, sChoice, m_qPages, true);
    // During a refresh the choice came from the settings, so there is nothing to store.
    if (!m_bRefreshing)
        StoreSchemeInt("Numerical.ConvectionFlux", sChoice.nConvectionFlux, false);
}

void CSolverDataDock::on_m_pConvectionJacobianCB_currentIndexChanged(int nIndex)
{
    SSolverSchemeValues sChoice;
    // Works like the flux handler: the rule sees just this one choice, first for the widgets, and
    // the settings are written afterwards only outside a refresh.
    sChoice.nConvectionJacobian = SolverOptionValue(GetKovraConvectionJacobianValues(), nIndex);
    ApplyNumericalRuleOutcomes(this, ConvectionJacobianRule, sChoice, m_qPages, true);
    if (!m_bRefreshing)
        StoreSchemeInt("Numerical.ConvectionJacobian", sChoice.nConvectionJacobian, false);
}

void CSolverDataDock::on_m_pHybridBlendFunctionCB_currentIndexChanged(int nIndex)
{
    const qint64 nBlend = SolverOptionValue(SolverOptionsWithoutDefault(GetKovraHybridBlendFunctionValues()), nIndex);
    // The comparison keeps the refresh, which calls this handler directly, from making an edit for
    // a value already stored, while the rules still run.
    if (StoreSchemeInt("Numerical.HybridBlendFunction", nBlend, true))
        ApplySchemeRules(BlendFunctionRule);
}

void CSolverDataDock::on_m_pHybridCentralOrderCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    StoreSchemeInt("Numerical.HybridCentralOrder", SolverOptionValue(GetKovraHybridCentralOrderValues(), nIndex), false);
}

void CSolverDataDock::on_m_pHybridSigma0E_editingFinished()
{
    if (m_bRefreshing)
        return;
    // Compares first, so leaving the field with the stored number in it makes no edit.
    StoreSchemeNumber(m_pNumericalSchemeUi->m_pHybridSigma0E, "Numerical.HybridSigma0", KovraNotSet, -DBL_MAX, DBL_MAX,
                      true);
}

void CSolverDataDock::on_m_pLowMachPreconditioningCB_clicked(bool bChecked)
{
    StoreSchemeBool("Numerical.LowMachPreconditioning", bChecked, false);
}

void CSolverDataDock::on_m_pAxisymmetricModeCB_clicked(bool bChecked)
{
    // The rules read the stored mode, so they are applied only once the new state has been
    // written.
    if (StoreSchemeBool("Numerical.AxisymmetricMode", bChecked, false))
        ApplySchemeRules(AxisymmetricRule);
}

// ---------------------------------------------------------------------------
// The solver parameters

void CSolverDataDock::on_m_pSubIterE_valueChanged(int nValue)
{
    StoreSchemeInt("Numerical.SubIterAmount", nValue, true);
}

// The MAPS deltas: not negative; 999999 and the empty text are not set.
void CSolverDataDock::on_m_pFluxDeltaE_editingFinished()
{
    if (m_bRefreshing)
        return;
    // The lower limit itself is allowed: 0 is stored, -0.1 is refused and leaves the old delta in
    // place.
    StoreSchemeNumber(m_pNumericalSchemeUi->m_pFluxDeltaE, "Numerical.ConvectionFluxDelta", KovraNotSet, 0.0, DBL_MAX,
                      false);
}

void CSolverDataDock::on_m_pJacobianDeltaE_editingFinished()
{
    if (m_bRefreshing)
        return;
    StoreSchemeNumber(m_pNumericalSchemeUi->m_pJacobianDeltaE, "Numerical.ConvectionJacobianDelta", KovraNotSet, 0.0,
                      DBL_MAX, false);
}

// Over-relaxation factors lie within 0 to 2.
void CSolverDataDock::on_m_pSORMFE_editingFinished()
{
    if (m_bRefreshing)
        return;
    // Both ends are allowed, so 0 and 2 are stored while 2.1 is ignored. An empty text stores "not
    // set", not 0.
    StoreSchemeNumber(m_pNumericalSchemeUi->m_pSORMFE, "Numerical.MFSOR", KovraNotSet, 0.0, 2.0, false);
}

void CSolverDataDock::on_m_pSORTurbE_editingFinished()
{
    if (m_bRefreshing)
        return;
    StoreSchemeNumber(m_pNumericalSchemeUi->m_pSORTurbE, "Numerical.TurbSOR", KovraNotSet, 0.0, 2.0, false);
}

void CSolverDataDock::on_m_pSORNEQE_editingFinished()
{
    if (m_bRefreshing)
        return;
    StoreSchemeNumber(m_pNumericalSchemeUi->m_pSORNEQE, "Numerical.NEQSOR", KovraNotSet, 0.0, 2.0, false);
}

void CSolverDataDock::on_m_pMultigridLevelE_valueChanged(int nValue)
{
    // The comparison matters for the button below, which can reach this line twice for one click:
    // once through the spin box signal and once by its direct call.
    StoreSchemeInt("Numerical.MultigridLevel", nValue, true);
}

void CSolverDataDock::on_m_pMultigridLevelMaxB_clicked()
{
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    // Collects the dimensions of every zone, since the level has to suit the whole grid and not
    // just one zone.
    QVector<IVector3D> qDimensions;
    for (const CItem* pZone : pSimulation->GetItems(0))
        qDimensions << pZone->GetDimensions();
    QSpinBox* pLevel = m_pNumericalSchemeUi->m_pMultigridLevelE;
    // The spin box maximum is passed as the upper limit, so the result fits the box. Qt sends
    // valueChanged only if the number changes: if 50 is shown for a stored 80 and 50 is the
    // result, no signal comes, and the direct call below writes the 50.
    pLevel->setValue(DeepestMultigridLevel(qDimensions, pLevel->maximum()));
    // Stored also when the spin box already showed it.
    on_m_pMultigridLevelE_valueChanged(pLevel->value());
}

void CSolverDataDock::on_m_pMultigridInitIterationsE_valueChanged(int nValue)
{
    // Setting the spin box in a refresh sends this signal too. The guard keeps a value that was
    // only moved into the box's range for display from replacing the stored one.
    if (!m_bRefreshing)
        StoreSchemeInt("Numerical.MultigridInitIterations", nValue, true);
}

void CSolverDataDock::on_m_pMultigridDefectIterationsE_valueChanged(int nValue)
{
    if (!m_bRefreshing)
        StoreSchemeInt("Numerical.MultigridDefectIterations", nValue, true);
}

void CSolverDataDock::on_m_pMultigridFineToCoarseE_valueChanged(int nValue)
{
    if (!m_bRefreshing)
        StoreSchemeInt("Numerical.MultigridFineToCoarseIterations", nValue, true);
}

void CSolverDataDock::on_m_pMultigridCoarseToFineE_valueChanged(int nValue)
{
    if (!m_bRefreshing)
        StoreSchemeInt("Numerical.MultigridCoarseToFineIterations", nValue, true);
}

void CSolverDataDock::on_m_pMultigridCoarsestIterationsE_valueChanged(int nValue)
{
    // No guard test here; an unchanged value is stopped by the comparison alone.
    StoreSchemeInt("Numerical.MultigridCoarsestIterations", nValue, true);
}

void CSolverDataDock::on_m_pMultigridDampingCB_clicked(bool bChecked)
{
    // Qt sends clicked for a user's click and not for setChecked, so the refresh does not come
    // through here.
    if (!m_bRefreshing)
        StoreSchemeBool("Numerical.MultigridDamp", bChecked, true);
}

void CSolverDataDock::on_m_pTurbLHSCB_currentIndexChanged(int nIndex)
{
    // A combo without a selection reports -1, which is stored as 0, the same entry the refresh
    // would select.
    StoreSchemeInt("Turb.TurbLHS", NumericalComboIndex(m_pNumericalSchemeUi->m_pTurbLHSCB, nIndex), false);
}

void CSolverDataDock::on_m_pTurbRHSCB_currentIndexChanged(int nIndex)
{
    StoreSchemeInt("Turb.TurbRHS", NumericalComboIndex(m_pNumericalSchemeUi->m_pTurbRHSCB, nIndex), true);
}

void CSolverDataDock::on_m_pAxisymmetricAngleE_editingFinished()
{
    // Negative angles are accepted as well, as is any finite number; an empty text stores "not
    // set".
    StoreSchemeNumber(m_pNumericalSchemeUi->m_pAxisymmetricAngleE, "Numerical.AxisymmetricAngleDeg", KovraNotSet,
                      -DBL_MAX, DBL_MAX, false);
}

void CSolverDataDock::on_m_pUniformDT_clicked(bool bChecked)
{
    StoreSchemeBool("Numerical.UniformDT", bChecked, false);
}

// ΔQ factors: not negative, 0 included; an empty text is the default 1.
void CSolverDataDock::on_m_pDeltaQMassE_editingFinished()
{
    // Unlike the other number fields, an empty text stores a real number, 1, and not the "not set"
    // value. A typed 0 passes because only numbers below the minimum are refused; -0.5 leaves the
    // stored factor as it was.
    if (!m_bRefreshing)
        StoreSchemeNumber(m_pNumericalSchemeUi->m_pDeltaQMassE, "Numerical.DeltaQMass", 1.0, 0.0, DBL_MAX, false);
}

void CSolverDataDock::on_m_pDeltaQMomE_editingFinished()
{
    if (!m_bRefreshing)
        StoreSchemeNumber(m_pNumericalSchemeUi->m_pDeltaQMomE, "Numerical.DeltaQMom", 1.0, 0.0, DBL_MAX, false);
}

void CSolverDataDock::on_m_pDeltaQEnergyE_editingFinished()
{
    if (!m_bRefreshing)
        StoreSchemeNumber(m_pNumericalSchemeUi->m_pDeltaQEnergyE, "Numerical.DeltaQEnergy", 1.0, 0.0, DBL_MAX, false);
}

void CSolverDataDock::on_m_pDeltaQTurbE_editingFinished()
{
    if (!m_bRefreshing)
        StoreSchemeNumber(m_pNumericalSchemeUi->m_pDeltaQTurbE, "Numerical.DeltaQTurb", 1.0, 0.0, DBL_MAX, false);
}

void CSolverDataDock::on_m_pDeltaQPhiE_editingFinished()
{
    // The same limits and default as for the other four factors; a change to one should be made in
    // all five handlers.
    if (!m_bRefreshing)
        StoreSchemeNumber(m_pNumericalSchemeUi->m_pDeltaQPhiE, "Numerical.DeltaQPhi", 1.0, 0.0, DBL_MAX, false);
}

void CSolverDataDock::StoreExcludedDirection(int nDirection, bool bChecked)
{
    // Builds the key from the direction number, for example
    // "Numerical.ExcludedTimeStepCalculation2" for K. The refresh builds its keys in the same way,
    // so both places must change together.
    StoreSchemeBool(QString("Numerical.ExcludedTimeStepCalculation%1").arg(nDirection), bChecked, true);
}

void CSolverDataDock::on_m_pExcludedTimeStepDirectionICB_clicked(bool bChecked)
{
    // The numbers 0, 1 and 2 passed by these three handlers follow the order of the check box
    // array in the refresh; swapping them would show a direction in the wrong box.
    StoreExcludedDirection(0, bChecked);
}

void CSolverDataDock::on_m_pExcludedTimeStepDirectionJCB_clicked(bool bChecked)
{
    StoreExcludedDirection(1, bChecked);
}

void CSolverDataDock::on_m_pExcludedTimeStepDirectionKCB_clicked(bool bChecked)
{
    StoreExcludedDirection(2, bChecked);
}
