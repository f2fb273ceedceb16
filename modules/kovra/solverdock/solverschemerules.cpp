/*
 * Works out which widgets of the solver pages are enabled or shown for the current settings, and
 * translates between combo indexes and stored option values. The decisions sit in one table whose
 * rows join a set of handlers, a condition and the widgets it governs. A caller takes a snapshot
 * of the settings with ReadSolverSchemeValues and passes it to VisitSolverSchemeRules, which
 * reports every widget of the matching rows through a callback. Nothing here touches a widget or
 * changes a setting, so a new value must be stored before the snapshot is taken. The remaining
 * functions supply labels, lists of advanced widgets and the multigrid depth that a set of zones
 * allows.
 */
#include "modules/kovra/solverdock/solverschemerules.h"

#include "modules/kovra/simulation/solver.h"

#include <QtAlgorithms>

namespace {

using SchemeCondition = bool (*)(const SSolverSchemeValues&);

// One condition and every widget that follows it. A widget may stand in several rows, so changing
// its behaviour means looking for its name in the whole table.
struct SSchemeRuleRow
{
    // A set of bits, one for each handler that must re-evaluate the row. It has to include the
    // handler of every setting the condition reads that can change on its own; otherwise the
    // widgets keep a stale state after that setting changes.
    int nHandlers;
    SolverSchemeEffect_e eEffect;
    // A plain function pointer, so only a lambda without captures fits. This holds each condition
    // to the snapshot it is given.
    SchemeCondition fnCondition;
    // Widget names as text. The compiler does not check them, so renaming a widget in a form
    // requires the same change here.
    QStringList qWidgets;
};

// Models 1 and 2 share these rows; the rows meant for model 2 alone test the number themselves.
bool IsPhaseModel(const SSolverSchemeValues& s)
{
    return s.nPhysicalModel == 1 || s.nPhysicalModel == 2;
}

// The other turbulence conditions build on this one, so with an equation set other than 2 they are
// false whatever turbulence settings are still stored.
bool IsTurbulent(const SSolverSchemeValues& s)
{
    return s.nEquationSet == 2;
}

// Needs all three at once: equation set 2, turbulence model 2 and hybrid model 4. A change to any
// one of them can flip the answer, which is why the rows using it list the handlers of all three.
bool HasFkMethod(const SSolverSchemeValues& s)
{
    return IsTurbulent(s) && s.nTurbModel == 2 && s.nHybridModel == 4;
}

// Both the hybrid model and the shield must be something other than 0. A shield left in the
// settings therefore has no effect once the hybrid model goes back to 0.
bool HasGISWallDistance(const SSolverSchemeValues& s)
{
    return IsTurbulent(s) && s.nHybridModel != 0 && s.nGISShield != 0;
}

// The rule table. Rows that name the same widget either belong to different
// handlers (the turbulence model and the equation set each set the
// gradient-estimation rows their own way) or set different effects (a
// chemistry row is enabled by one rule and shown by another).
const QVector<SSchemeRuleRow>& SchemeRuleRows()
{
    using S = const SSolverSchemeValues&;
    // For rows whose condition depends on the equation set and perhaps the turbulence model as
    // well: a change of either has to visit them.
    const int nTurbulenceRows = EquationSetRule | TurbModelRule;
    // Built once, on the first call, and shared afterwards. Rows are visited from top to bottom,
    // so when a combined handler mask matches two rows with the same widget and effect, the later
    // one has the last word. The LHS and RHS widgets show this: for equation set 1 the
    // EquationSetRule row reports them on and the TurbModelRule row reports them off. Reordering
    // rows can thus change the outcome.
    static const QVector<SSchemeRuleRow> s_qRows = {
        // The physical model.
        {PhysicalModelRule, EnableEffect, [](S s) { return s.nPhysicalModel != 4; }, {"m_pLowMachPreconditioningCB"}},
        {PhysicalModelRule | MethodRule, EnableEffect, [](S s) { return s.nPhysicalModel == 4 && s.nMethod != 0; },
         {"m_pSORNEQT", "m_pSORNEQE"}},
        {PhysicalModelRule, EnableEffect, &IsPhaseModel,
         {"m_pSolveGasCB", "m_pGasFractionT", "m_pGasFractionE", "m_pSolveVaporCB", "m_pVaporFractionT",
          "m_pVaporFractionE", "m_pFractionWarningT"}},
        {PhysicalModelRule, EnableEffect, &IsPhaseModel,
         {"m_pCavitationHeadlineT", "m_pCavitationDestructionT", "m_pCavitationDestructionCB",
          "m_pCavitationDestructionValueT", "m_pCavitationDestructionValueE", "m_pCavitationProductionT",
          "m_pCavitationProductionCB", "m_pCavitationProductionValueT", "m_pCavitationProductionValueE",
          "m_pGravitationT", "m_pGravitationSchemeT", "m_pGravitationSchemeCB", "m_pGravitationTimeSplitT",
          "m_pGravitationTimeSplitCB", "m_pGravitationVectorT", "m_pGravitationVectorE"}},
        {PhysicalModelRule, EnableEffect, [](S s) { return s.nPhysicalModel == 2; },
         {"m_pGEOSModelT", "m_pGasModelT",    "m_pGasModelCB",    "m_pGasCpT",       "m_pGasCpE",
          "m_pGasGammaT",  "m_pGasGammaE",    "m_pGasAT",         "m_pGasAE",        "m_pGasBT",
          "m_pGasBE",      "m_pGasCT",        "m_pGasCE",         "m_pVaporModelT",  "m_pVaporModelCB",
          "m_pVaporCpT",   "m_pVaporCpE",     "m_pVaporGammaT",   "m_pVaporGammaE",  "m_pVaporAT",
          "m_pVaporAE",    "m_pVaporBT",      "m_pVaporBE",       "m_pVaporCT",      "m_pVaporCE",
          "m_pLiquidModelT", "m_pLiquidModelCB", "m_pLiquidCpT",  "m_pLiquidCpE",    "m_pLiquidGammaT",
          "m_pLiquidGammaE", "m_pLiquidAT",   "m_pLiquidAE",      "m_pLiquidBT",     "m_pLiquidBE",
          "m_pLiquidCT",   "m_pLiquidCE"}},
        {PhysicalModelRule, EnableEffect, [](S s) { return IsPhaseModel(s) && s.bSolveGas; },
         {"m_pGasFractionCutoffT", "m_pGasFractionCutoffMin", "m_pGasFractionCutoffMax"}},
        {PhysicalModelRule, EnableEffect, [](S s) { return IsPhaseModel(s) && s.bSolveVapor; },
         {"m_pVaporFractionCutoffT", "m_pVaporFractionCutoffMin", "m_pVaporFractionCutoffMax"}},
        {PhysicalModelRule, EnableEffect, &IsPhaseModel,
         {"m_pGravitationReferencePointT", "m_pGravitationReferencePointE", "m_pGravitationReferencePointB"}},
        {PhysicalModelRule, EnableEffect, [](S s) { return s.nPhysicalModel == 4; },
         {"m_pMCGPresetT",
          "m_pMCGPresetCB",
          "m_pDisableChemicalKineticsCB",
          "m_pFastEQDBPathT",
          "m_pFastEQDBPathE",
          "m_pFastEQDBPathB",
          "m_pDominantComponentT",
          "m_pDominantComponentE",
          "m_pSetDefaultFractionB",
          "m_pComponentsTable",
          "m_pMassDiffusionT",
          "m_pMassDiffusionCB",
          "m_pTurbSchmidtT",
          "m_pTurbSchmidtE",
          "m_pCanteraDBFileT",
          "m_pCanteraDBFileE",
          "m_pCanteraDBFileB",
          "m_pChemicalKineticsT",
          "m_pChemicalKineticsCB",
          "m_pThermalRelaxationT",
          "m_pThermalRelaxationCB",
          "m_pThermodynamicalPropertiesT",
          "m_pThermodynamicalPropertiesCB",
          "m_pTransportModelT",
          "m_pTransportModelCB",
          "m_pChemicalEquillibriumT",
          "m_pChemicalEquillibriumCB",
          "m_pNeqModelLimiterT",
          "m_pNeqModelLimiterCB",
          "m_pNeqModelSchemeT",
          "m_pNeqModelSchemeCB",
          "m_pNeqSubIterT",
          "m_pNeqSubIterE",
          "m_pTabulateCB",
          "m_pTabulatePressureT",
          "m_pTabulatePMinT",
          "m_pTabulatePMinE",
          "m_pTabulatePMaxT",
          "m_pTabulatePMaxE",
          "m_pTabulateTemperatureT",
          "m_pTabulateTMinE",
          "m_pTabulateTMaxE",
          "m_pTabulationResolutionT",
          "m_pTabulationResolutionE"}},
        {PhysicalModelRule, EnableEffect, [](S s) { return s.nPhysicalModel == 4 && s.nThermalRelaxation == 1; },
         {"m_pVibrationalTemperatureT", "m_pVibrationalTemperatureE"}},
        {PhysicalModelRule, EnableEffect, [](S s) { return s.nPhysicalModel == 4 && s.nMCGPreset == 0; },
         {"m_pReactionsFileT", "m_pReactionsFileE", "m_pReactionsFileB", "m_pRemoveComponentB", "m_pAddComponentB"}},
        {PhysicalModelRule, EnableEffect,
         [](S s) { return s.nPhysicalModel == 4 && (s.nMassDiffusion == 0 || s.nMassDiffusion == 1); },
         {"m_pMassDiffusionValueT", "m_pMassDiffusionValueE"}},
        {PhysicalModelRule, EnableEffect, [](S s) { return s.nPhysicalModel == 4 && s.nTransportModel == 1; },
         {"m_pViscousModelT", "m_pViscousModelCB"}},
        {PhysicalModelRule, ShowEffect, [](S s) { return s.nChemicalKinetics == 1; },
         {"m_pReactionsFileT", "m_pReactionsFileE", "m_pReactionsFileB", "m_pMCGPresetT", "m_pMCGPresetCB",
          "m_pDisableChemicalKineticsCB", "m_pChemicalEquillibriumT", "m_pChemicalEquillibriumCB",
          "m_pNeqModelLimiterT", "m_pNeqModelLimiterCB"}},
        {PhysicalModelRule, ShowEffect, [](S s) { return s.nChemicalKinetics == 0; },
         {"m_pFastEQDBPathT", "m_pFastEQDBPathE", "m_pFastEQDBPathB", "m_pTabulateCB"}},
        {PhysicalModelRule, ShowEffect, [](S s) { return s.nChemicalKinetics == 0 && s.bCreateFastEQ; },
         {"m_pTabulatePressureT", "m_pTabulatePMinT", "m_pTabulatePMinE", "m_pTabulatePMaxT", "m_pTabulatePMaxE",
          "m_pTabulateTemperatureT", "m_pTabulateTMinE", "m_pTabulateTMaxE", "m_pTabulationResolutionT",
          "m_pTabulationResolutionE"}},

        // The equation set, and the turbulence model (its rows read the
        // equation set too).
        {nTurbulenceRows, EnableEffect, &IsTurbulent, {"m_pTurbGradientEstimationT"}},
        {EquationSetRule, EnableEffect, [](S s) { return s.nEquationSet != 0; },
         {"m_pTurbLHST", "m_pTurbLHSCB", "m_pTurbRHST", "m_pTurbRHSCB"}},
        {TurbModelRule, EnableEffect, &IsTurbulent, {"m_pTurbLHST", "m_pTurbLHSCB", "m_pTurbRHST", "m_pTurbRHSCB"}},
        {EquationSetRule | MethodRule, EnableEffect, [](S s) { return s.nMethod != 0 && IsTurbulent(s); },
         {"m_pSORTurbT", "m_pSORTurbE"}},
        {EquationSetRule, EnableEffect, &IsTurbulent,
         {"m_pTurbModelT", "m_pTurbModelCB", "m_pHybridModelT", "m_pHybridModelCB", "m_pExactWallDistance"}},
        {nTurbulenceRows, EnableEffect, &IsTurbulent,
         {"m_pTurbIntensityT", "m_pTurbIntensityE", "m_pTurbOrderT", "m_pTurbOrderCB", "m_pTurbSchemeT",
          "m_pTurbSchemeCB"}},
        {nTurbulenceRows | HybridModelRule, EnableEffect, &HasFkMethod, {"m_pFkMethodT", "m_pFkMethodCB"}},
        {nTurbulenceRows | HybridModelRule | FkMethodRule, EnableEffect,
         [](S s) { return HasFkMethod(s) && s.nFkMethod == 0; }, {"m_pFkValueT", "m_pFkValueE"}},
        {nTurbulenceRows | HybridModelRule, EnableEffect,
         [](S s) { return IsTurbulent(s) && (s.nTurbModel == 0 || s.nTurbModel == 2) && s.nHybridModel == 0; },
         {"m_pCompressCorrectionCB"}},
        {nTurbulenceRows, EnableEffect, [](S s) { return IsTurbulent(s) && s.nTurbModel == 3; },
         {"m_pMixLayerCorrectionCB"}},
        {nTurbulenceRows | TurbOrderRule, EnableEffect, [](S s) { return IsTurbulent(s) && s.nTurbOrder != 0; },
         {"m_pTurbLimiterT", "m_pTurbLimiterCB"}},
        {nTurbulenceRows | TurbSchemeRule, EnableEffect, [](S s) { return IsTurbulent(s) && s.nTurbScheme == 4; },
         {"m_pTurbSubIterT", "m_pTurbSubIterE"}},
        {nTurbulenceRows, EnableEffect, [](S s) { return IsTurbulent(s) && s.nTurbModel != 3; },
         {"m_pTurbViscousityT", "m_pTurbViscousityE"}},
        {nTurbulenceRows | HybridModelRule, EnableEffect, [](S s) { return IsTurbulent(s) && s.nHybridModel != 0; },
         {"m_pSGSLengthT", "m_pSGSLengthCB", "m_pGISShieldT", "m_pGISShieldCB"}},
        {nTurbulenceRows | HybridModelRule | GISShieldRule, EnableEffect, &HasGISWallDistance,
         {"m_pGISWallDistanceCB"}},
        {nTurbulenceRows | HybridModelRule | GISShieldRule | GISWallDistanceRule, EnableEffect,
         [](S s) { return HasGISWallDistance(s) && s.bGISWallDistance; }, {"m_pGISWallDistanceE"}},
        {nTurbulenceRows, EnableEffect, [](S s) { return IsTurbulent(s) && s.nTurbModel == 4; },
         {"m_pRealizeRSMT", "m_pRealizeRSMCB"}},

        // The time marching.
        {TimeMarchingRule, EnableEffect, [](S s) { return s.nTimeMarching == 1; },
         {"m_pTemporalOrderT", "m_pTemporalOrderCB"}},
        {TimeMarchingRule, EnableEffect, [](S s) { return s.nTimeMarching != 0; },
         {"m_pStepsT", "m_pStepsE", "m_pTimeStepT", "m_pTimeStepE"}},
        {TimeMarchingRule, EnableEffect, [](S s) { return s.nTimeMarching != 2; },
         {"m_pIterationsT", "m_pIterationsE", "m_pCFL"}},

        // The method and its scheme.
        {MethodRule | NumericalSchemeRule, EnableEffect, [](S s) { return s.nMethod != 0 && s.nImplicitScheme == 4; },
         {"m_pSubIterT", "m_pSubIterE"}},
        {MethodRule, EnableEffect, [](S s) { return s.nMethod != 0; }, {"m_pSORT", "m_pSORMFT", "m_pSORMFE"}},

        // The other choices of the page.
        {SpatialOrderRule, EnableEffect,
         [](S s) { return s.nSpatialOrder == 4 || s.nSpatialOrder == 5 || s.nSpatialOrder == 6; },
         {"m_pSpatialOrderSubTypeT", "m_pSpatialOrderSubTypeCB", "m_pSpatialOrderEpsilonT", "m_pSpatialOrderEpsilonE"}},
        {ConvectionFluxRule, ShowEffect, [](S s) { return s.nConvectionFlux == 3; }, {"m_pFluxDeltaT", "m_pFluxDeltaE"}},
        {ConvectionJacobianRule, ShowEffect, [](S s) { return s.nConvectionJacobian == 4; },
         {"m_pJacobianDeltaT", "m_pJacobianDeltaE"}},
        {BlendFunctionRule, EnableEffect, [](S s) { return s.nBlendFunction != 0; },
         {"m_pHybridCentralOrderT", "m_pHybridCentralOrderCB", "m_pHybridSigma0T", "m_pHybridSigma0E"}},
        {AxisymmetricRule, EnableEffect, [](S s) { return s.bAxisymmetric; },
         {"m_pUniformDT", "m_pAxisymmetricAngleT", "m_pAxisymmetricAngleE"}},
    };
    return s_qRows;
}

} // namespace

// An index outside the list, such as the -1 of a combo without a selection, gives the first value,
// and an empty list gives 0. For {2, 5, 7}, index 1 gives 5, while -1 and 3 both give 2. The
// result is thus a listed option whenever there is one.
qint64 SolverOptionValue(const QVector<int>& qValues, int nIndex)
{
    return nIndex >= 0 && nIndex < qValues.size() ? qValues.at(nIndex) : qValues.value(0);
}

// The reverse of SolverOptionValue; the first match wins if a value is listed twice. For {2, 5,
// 7}, the value 7 gives 2 and the value 4 gives -1. Callers must handle -1 before using the result
// as a selection. The comparison is made in 64 bits, so a large stored number cannot match by
// being cut short.
int SolverOptionIndex(const QVector<int>& qValues, qint64 nValue)
{
    for (int i = 0; i < qValues.size(); ++i)
        if (qValues.at(i) == nValue)
            return i;
    return -1;
}

// Differs from the two-argument form only for an index outside the list: the caller's fallback is
// returned, not the first value. This suits a caller that must tell "no selection" from a real
// choice, as long as the fallback is not itself a listed value.
qint64 SolverOptionValue(const QVector<int>& qValues, int nIndex, qint64 nFallback)
{
    return nIndex >= 0 && nIndex < qValues.size() ? qValues.at(nIndex) : nFallback;
}

// Drops the last entry, whatever it is, so it may only be given lists that keep their default at
// the end: {0, 1, 2, 9} becomes {0, 1, 2}. The indexes of the remaining entries do not move. An
// empty list stays empty, as the length of -1 is raised to 0.
QVector<int> SolverOptionsWithoutDefault(const QVector<int>& qValues)
{
    return qValues.mid(0, qMax(0, qValues.size() - 1));
}

// Copies every setting that the conditions test, so that one visit judges all its rows by the same
// state. A field added to the structure for a new condition must be read here too, or the
// condition will not see the stored setting. The snapshot does not follow later edits; take a new
// one after each store.
SSolverSchemeValues ReadSolverSchemeValues(const CSolver& qSolver)
{
    SSolverSchemeValues s;
    s.nPhysicalModel = qSolver.ReadInt("Numerical.PhysicalModel");
    s.nEquationSet = qSolver.ReadInt("Numerical.EquationSet");
    s.nTimeMarching = qSolver.ReadInt("Numerical.TimeMarching");
    s.nMethod = qSolver.ReadInt("Numerical.Method");
    s.nImplicitScheme = qSolver.ReadInt("Numerical.ImplicitNumericalScheme");
    s.nSpatialOrder = qSolver.ReadInt("Numerical.SpatialOrder");
    s.nConvectionFlux = qSolver.ReadInt("Numerical.ConvectionFlux");
    // The Jacobian of the numerical page; the turbulence page stores its own under
    // "Turb.ConvectionJacobian", which no rule reads.
    s.nConvectionJacobian = qSolver.ReadInt("Numerical.ConvectionJacobian");
    // Despite the word Hybrid in its key, this is independent of "Turb.HybridModel" read below. It
    // controls the hybrid central order and sigma widgets.
    s.nBlendFunction = qSolver.ReadInt("Numerical.HybridBlendFunction");
    s.bAxisymmetric = qSolver.ReadBool("Numerical.AxisymmetricMode");
    s.nMassDiffusion = qSolver.ReadInt("Mulv.MassDiffusion");
    s.nChemicalKinetics = qSolver.ReadInt("Mulv.ChemicalKinetics");
    s.nThermalRelaxation = qSolver.ReadInt("Mulv.ThermalRelaxation");
    s.nMCGPreset = qSolver.ReadInt("Mulv.MCGPreset");
    s.nTransportModel = qSolver.ReadInt("Mulv.TransportModel");
    // Counts only while the chemical kinetics are 0: the rows that show the tabulation widgets
    // test both.
    s.bCreateFastEQ = qSolver.ReadBool("Mulv.CreateFastEQ");
    s.bSolveGas = qSolver.ReadBool("Flow.SolveGas");
    s.bSolveVapor = qSolver.ReadBool("Flow.SolveVapor");
    s.nTurbModel = qSolver.ReadInt("Turb.TurbModel");
    s.nHybridModel = qSolver.ReadInt("Turb.HybridModel");
    s.nFkMethod = qSolver.ReadInt("Turb.FkMethod");
    s.nGISShield = qSolver.ReadInt("Turb.GISShield");
    s.bGISWallDistance = qSolver.ReadBool("Turb.GISWallDistanceShield");
    s.nTurbOrder = qSolver.ReadInt("Turb.TurbOrder");
    s.nTurbScheme = qSolver.ReadInt("Turb.TurbScheme");
    return s;
}

// Reports the state of every widget that the given handlers govern. For TurbSchemeRule alone, with
// equation set 2 and scheme 4, a single row matches and fnApply is called twice, with true for
// "m_pTurbSubIterT" and "m_pTurbSubIterE". With scheme 3 the same two calls carry false.
void VisitSolverSchemeRules(int nHandlers, const SSolverSchemeValues& sValues,
                            const std::function<void(const QString&, SolverSchemeEffect_e, bool)>& fnApply)
{
    for (const SSchemeRuleRow& sRow : SchemeRuleRows()) {
        // One shared bit is enough, so several handlers can be combined in a single call and a row
        // that lists more than one of them is still visited once. A mask of 0 visits nothing.
        if (!(sRow.nHandlers & nHandlers))
            continue;
        const bool bOn = sRow.fnCondition(sValues);
        // False is reported as well as true, so fnApply has to act on both; acting on true alone
        // would leave widgets on after their condition has ended. The effect is passed along
        // because a widget can be enabled by one row and shown by another, and the two states must
        // be kept apart.
        for (const QString& sWidget : sRow.qWidgets)
            fnApply(sWidget, sRow.eEffect, bOn);
    }
}

// Time marching 0 counts in iterations, any other value in steps. The line break puts the unit on
// a second line of the label.
QString SolverSaveEveryText(qint64 nTimeMarching)
{
    return QStringLiteral("Save Every\n%1").arg(nTimeMarching != 0 ? "[step]" : "[iteration]");
}

// Makes the same split at 0 as SolverSaveEveryText; the two must change together, or the labels
// would name different units for one time marching.
QString SolverWriteEveryAmountText(qint64 nTimeMarching)
{
    return nTimeMarching != 0 ? QStringLiteral("# Steps") : QStringLiteral("# Iterations");
}

// The spatial-order and SOR names in this list also occur in the rule table, so two things bear on
// those widgets: whether the advanced ones are wanted and what their rule says. Code that uses
// this list has to respect both. As in the table, the names are plain text and must match the
// widgets letter by letter.
QStringList SolverNumericalAdvancedWidgets()
{
    return {"m_pSpatialOrderSubTypeT", "m_pSpatialOrderSubTypeCB", "m_pSpatialOrderEpsilonT", "m_pSpatialOrderEpsilonE",
            "m_pLimiterParemterT",     "m_pLimiterParameterE",     "m_pDeltaQFactorT",        "m_pDeltaQMassT",
            "m_pDeltaQMassE",          "m_pDeltaQMomT",            "m_pDeltaQMomE",           "m_pDeltaQEnergyT",
            "m_pDeltaQEnergyE",        "m_pDeltaQTurbT",           "m_pDeltaQTurbE",          "m_pDeltaQPhiT",
            "m_pDeltaQPhiE",           "m_pSORT",                  "m_pSORMFT",               "m_pSORMFE",
            "m_pSORTurbT",             "m_pSORTurbE",              "m_pSORNEQT",              "m_pSORNEQE"};
}

// All five names also have an enabling row in the rule table, so they still follow the turbulence
// model, the order or the hybrid model when they are in view.
QStringList SolverTurbulenceAdvancedWidgets()
{
    return {"m_pCompressCorrectionCB", "m_pRealizeRSMT", "m_pRealizeRSMCB", "m_pTurbLimiterT", "m_pTurbLimiterCB"};
}

// Returns the number of multigrid levels that all zones can take, from 1 up to nMaximum. A zone of
// 33 x 25 x 1 points has 32 and 24 intervals, which halve evenly 5 and 3 times, so it allows 4
// levels. A second zone of 17 x 17 x 17 allows 5, and the smaller number, 4, holds for both. With
// nMaximum 3 the result is 3.
int DeepestMultigridLevel(const QVector<IVector3D>& qDimensions, int nMaximum)
{
    // The level of a zone is one more than the number of times every
    // limiting n - 1 halves evenly; n - 1 >= 2 is never 0, so the count of
    // trailing zero bits ends below 63.
    int nLevel = -1;
    for (const IVector3D& nDimensions : qDimensions) {
        // -1 means that no direction has set a limit yet. Starting from 0 would not do, because
        // the minimum taken below would then stay at 0.
        int nZoneLevel = -1;
        for (qint64 n : {nDimensions.i, nDimensions.j, nDimensions.k}) {
            // A direction of one or two points sets no limit. If it did, two points would mean one
            // interval, no halving and a single level for the whole zone, and a flat zone could
            // never be coarsened in its other directions.
            if (n <= 2)
                continue;
            // The trailing zero bits of a number say how often 2 divides it: 24 is 11000 in
            // binary, so 3 times. For 34 points the 33 intervals are odd, which gives 0 halvings
            // and level 1.
            const int nHalvings = qCountTrailingZeroBits(quint64(n - 1));
            nZoneLevel = nZoneLevel < 0 ? nHalvings + 1 : qMin(nZoneLevel, nHalvings + 1);
        }
        // A zone without a limiting direction is passed over and does not pull the result down.
        if (nZoneLevel > 0)
            nLevel = nLevel < 0 ? nZoneLevel : qMin(nLevel, nZoneLevel);
    }
    // Covers an empty list and zones that are all too thin to set a limit: with nothing to
    // coarsen, the finest level alone remains, whatever nMaximum is.
    if (nLevel < 0)
        return 1;
    // A maximum of 0 or less is treated as 1, which keeps the bounds in order and the result at 1
    // or more.
    return qBound(1, nLevel, qMax(1, nMaximum));
}
