// The Turbulence Model page of the solver-settings dock: the RANS model and
// the hybrid RANS/LES models offered for it, the f_K parameter of PANS, the
// corrections, the turbulence equations' Jacobian, SGS length and
// grid-induced-separation shield, RSM realizability, order, limiter, scheme
// and sub-iterations, turbulence intensity and viscosity, and the exact wall
// distance. Every rule of the page applies only to the "Turbulent"
// equation set (solverschemerules.h).
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "modules/kovra/solverdock/solverschemerules.h"
#include "ui_solverturbulencemodelpage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <cfloat>

// Fills the combos whose choices do not depend on other settings. A combo hands its handler only
// an index, so the value list used here must be the one that the refresh and the handler use for
// the same combo.
void CSolverDataDock::SetUpTurbulenceModelPage()
{
    Ui::CSolverTurbulenceModelPage& u = *m_pTurbulenceModelUi;
    FillOptionCombo(u.m_pTurbModelCB, GetKovraTurbModelValues(), GetKovraTurbModelTexts());
    // The model handler offers the hybrid models of the chosen model.
    u.m_pHybridModelCB->clear();
    // The shortened list has to be used in all three places. If the combo kept the last entry, its
    // index would lie outside the handler's list, and SolverOptionValue would answer with the
    // first value instead.
    FillOptionCombo(u.m_pFkMethodCB, SolverOptionsWithoutDefault(GetKovraFkMethodValues()), GetKovraFkMethodTexts());
    FillOptionCombo(u.m_pTurbConvectionJacobianCB, GetKovraTurbConvectionJacobianValues(),
                    GetKovraTurbConvectionJacobianTexts());
    FillOptionCombo(u.m_pSGSLengthCB, SolverOptionsWithoutDefault(GetKovraSGSLengthValues()), GetKovraSGSLengthTexts());
    FillOptionCombo(u.m_pGISShieldCB, SolverOptionsWithoutDefault(GetKovraGISShieldValues()), GetKovraGISShieldTexts());
    FillOptionCombo(u.m_pTurbOrderCB, GetKovraTurbOrderValues(), GetKovraTurbOrderTexts());
    FillOptionCombo(u.m_pRealizeRSMCB, GetKovraRealizeRSMValues(), GetKovraRealizeRSMNames());
    FillOptionCombo(u.m_pTurbLimiterCB, GetKovraTurbLimiterValues(), GetKovraTurbLimiterNames());
    FillOptionCombo(u.m_pTurbSchemeCB, GetKovraTurbSchemeValues(), GetKovraTurbSchemeTexts());
}

// Handlers are also called by name after a selection, because a combo emits nothing when its index
// does not change, while the widgets that depend on it still have to be brought up to date.
// Running a handler twice does no harm, since the second run finds its value already stored.
void CSolverDataDock::RefreshTurbulenceModelPage(const CSolver& qSolver)
{
    // Runs with the guard lowered: a combo whose selection changes runs its
    // handler, which finds its value stored; a stored value the combo does
    // not list shows the first item, which its handler then stores.
    Ui::CSolverTurbulenceModelPage& u = *m_pTurbulenceModelUi;
    // The model comes first: its handler fills the hybrid combo and selects the stored hybrid
    // model, which is why no selection of that combo appears here.
    SelectOption(u.m_pTurbModelCB, GetKovraTurbModelValues(), qSolver.ReadInt("Turb.TurbModel"));
    on_m_pTurbModelCB_currentIndexChanged(u.m_pTurbModelCB->currentIndex());
    const QVector<int> qFkMethods = SolverOptionsWithoutDefault(GetKovraFkMethodValues());
    SelectOption(u.m_pFkMethodCB, qFkMethods, qSolver.ReadInt("Turb.FkMethod"));
    on_m_pFkMethodCB_currentIndexChanged(u.m_pFkMethodCB->currentIndex());
    const double dFkValue = qSolver.ReadDouble("Turb.FkValue");
    // An unset value shows as an empty field. Ten significant digits are shown, so 0.123456789012
    // appears as 0.123456789.
    u.m_pFkValueE->setText(dFkValue == KovraNotSet ? QString() : QString::number(dFkValue, 'g', 10));
    // setChecked does not emit clicked, so showing these two corrections stores nothing.
    u.m_pCompressCorrectionCB->setChecked(qSolver.ReadBool("Turb.CompressCorrection"));
    u.m_pMixLayerCorrectionCB->setChecked(qSolver.ReadBool("Turb.MixLayerCorrection"));
    // No handler call follows, as no rule depends on this choice.
    SelectOption(u.m_pTurbConvectionJacobianCB, GetKovraTurbConvectionJacobianValues(),
                 qSolver.ReadInt("Turb.ConvectionJacobian"));
    SelectOption(u.m_pSGSLengthCB, SolverOptionsWithoutDefault(GetKovraSGSLengthValues()),
                 qSolver.ReadInt("Turb.SGSLength"));
    on_m_pSGSLengthCB_currentIndexChanged(u.m_pSGSLengthCB->currentIndex());
    SelectOption(u.m_pGISShieldCB, SolverOptionsWithoutDefault(GetKovraGISShieldValues()),
                 qSolver.ReadInt("Turb.GISShield"));
    on_m_pGISShieldCB_currentIndexChanged(u.m_pGISShieldCB->currentIndex());
    const bool bWallDistance = qSolver.ReadBool("Turb.GISWallDistanceShield");
    u.m_pGISWallDistanceCB->setChecked(bWallDistance);
    // Called by hand for the same reason: setChecked alone would not reach the clicked handler,
    // and the distance field would keep its old enabled state.
    on_m_pGISWallDistanceCB_clicked(bWallDistance);
    u.m_pGISWallDistanceE->setText(SettingText(qSolver.ReadDouble("Turb.GISWallDistanceValue")));
    SelectOption(u.m_pTurbOrderCB, GetKovraTurbOrderValues(), qSolver.ReadInt("Turb.TurbOrder"));
    on_m_pTurbOrderCB_currentIndexChanged(u.m_pTurbOrderCB->currentIndex());
    SelectOption(u.m_pRealizeRSMCB, GetKovraRealizeRSMValues(), qSolver.ReadInt("Turb.RealizeRSM"));
    SelectOption(u.m_pTurbLimiterCB, GetKovraTurbLimiterValues(), qSolver.ReadInt("Turb.TurbLimiter"));
    SelectOption(u.m_pTurbSchemeCB, GetKovraTurbSchemeValues(), qSolver.ReadInt("Turb.TurbScheme"));
    on_m_pTurbSchemeCB_currentIndexChanged(u.m_pTurbSchemeCB->currentIndex());
}

void CSolverDataDock::RefreshTurbulenceValues(const CSolver& qSolver)
{
    // Under the guard: a spin box shows a value beyond its range at that
    // end without storing it, and the unset 999999 as its minimum,
    // "Default".
    Ui::CSolverTurbulenceModelPage& u = *m_pTurbulenceModelUi;
    // Bounded while still 64 bits wide. Narrowing first could wrap a very large stored count into
    // a small or negative number that looks valid; this way a box that ends at 100 shows 100.
    u.m_pTurbSubIterE->setValue(int(qBound<qint64>(u.m_pTurbSubIterE->minimum(), qSolver.ReadInt("Turb.TurbSubIterAmount"),
                                                   u.m_pTurbSubIterE->maximum())));
    for (const auto& p : {std::make_pair(u.m_pTurbIntensityE, "Turb.TurbIntensity"),
                          std::make_pair(u.m_pTurbViscousityE, "Turb.TurbViscousity")}) {
        const double dValue = qSolver.ReadDouble(p.second);
        p.first->setValue(dValue == KovraNotSet ? p.first->minimum() : dValue);
    }
    u.m_pExactWallDistance->setChecked(qSolver.ReadBool("Chimera.ExactWallDistance"));
}

// Stores the model, rebuilds the hybrid combo for it, then lets the hybrid handler store the
// selection. The order matters: the hybrid handler reads the model back from the solver to
// translate its index, so the model must be written first.
void CSolverDataDock::on_m_pTurbModelCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    CSolver& qSolver = pSimulation->GetSolver();
    const qint64 nModel = SolverOptionValue(GetKovraTurbModelValues(), nIndex);
    // The model, and the hybrid model that it forces back to "None" when it
    // does not offer the stored one, are one undo step.
    const bool bChanged = qSolver.ReadInt("Turb.TurbModel") != nModel;
    // Opened only for a real change, so a refresh that runs this handler with the stored model
    // opens no action. The same flag decides on endAction below, which keeps the two paired.
    if (bChanged)
        pSimulation->startAction();
    qSolver.WriteInt("Turb.TurbModel", nModel);
    // Clearing and filling a combo moves its current index, and without the guard the hybrid
    // handler would store those passing selections.
    m_bRefreshing = true;
    const QVector<int> qHybrids = GetKovraHybridModelValuesForTurbModel(nModel);
    // A stored hybrid model that is not offered gives index -1, which qMax turns into 0. With {0,
    // 4} offered, a stored 4 selects index 1 and a stored 3 selects index 0.
    const int nHybridIndex = qMax(0, SolverOptionIndex(qHybrids, qSolver.ReadInt("Turb.HybridModel")));
    QComboBox* pHybrid = m_pTurbulenceModelUi->m_pHybridModelCB;
    FillOptionCombo(pHybrid, qHybrids, GetKovraHybridModelTexts());
    pHybrid->setCurrentIndex(nHybridIndex);
    m_bRefreshing = false;
    // The guard swallowed the combo's own signal, so the handler is run here to store the hybrid
    // model and apply its rules.
    on_m_pHybridModelCB_currentIndexChanged(nHybridIndex);
    // Comes after the hybrid model is settled, because several rows of the turbulence model also
    // test the hybrid model.
    ApplySchemeRules(TurbModelRule);
    if (bChanged)
        pSimulation->endAction(false);
}

// The index is translated through the list for the stored model, not for the one shown in the
// model combo, so it is only meaningful once the model has been written.
void CSolverDataDock::on_m_pHybridModelCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const QVector<int> qHybrids = GetKovraHybridModelValuesForTurbModel(pSimulation->GetSolver().ReadInt("Turb.TurbModel"));
    // The rules read the stored settings, so they run after the store, and only if it reports
    // success.
    if (StoreSchemeInt("Turb.HybridModel", SolverOptionValue(qHybrids, nIndex), true))
        ApplySchemeRules(HybridModelRule);
}

// The method decides whether the value field applies: the rule enables it for method 0, and only
// while turbulence model 2 with hybrid model 4 is in force.
void CSolverDataDock::on_m_pFkMethodCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    const qint64 nMethod = SolverOptionValue(SolverOptionsWithoutDefault(GetKovraFkMethodValues()), nIndex);
    if (StoreSchemeInt("Turb.FkMethod", nMethod, true))
        ApplySchemeRules(FkMethodRule);
}

// The limits passed are the whole finite range of double, so this page adds no range of its own
// for the value.
void CSolverDataDock::on_m_pFkValueE_editingFinished()
{
    if (!m_bRefreshing)
        StoreSchemeNumber(m_pTurbulenceModelUi->m_pFkValueE, "Turb.FkValue", KovraNotSet, -DBL_MAX, DBL_MAX, true);
}

void CSolverDataDock::on_m_pCompressCorrectionCB_clicked(bool bChecked)
{
    if (!m_bRefreshing)
        StoreSchemeBool("Turb.CompressCorrection", bChecked, false);
}

void CSolverDataDock::on_m_pMixLayerCorrectionCB_clicked(bool bChecked)
{
    if (!m_bRefreshing)
        StoreSchemeBool("Turb.MixLayerCorrection", bChecked, false);
}

// This key is separate from "Numerical.ConvectionJacobian". The rule called ConvectionJacobianRule
// follows that other setting, so none is applied here.
void CSolverDataDock::on_m_pTurbConvectionJacobianCB_currentIndexChanged(int nIndex)
{
    if (!m_bRefreshing)
        StoreSchemeInt("Turb.ConvectionJacobian", SolverOptionValue(GetKovraTurbConvectionJacobianValues(), nIndex),
                       false);
}

// No rule condition reads the SGS length, so storing it is all there is to do.
void CSolverDataDock::on_m_pSGSLengthCB_currentIndexChanged(int nIndex)
{
    if (!m_bRefreshing)
        StoreSchemeInt("Turb.SGSLength", SolverOptionValue(SolverOptionsWithoutDefault(GetKovraSGSLengthValues()), nIndex),
                       true);
}

// A shield other than 0 makes the wall-distance check box available, provided a hybrid model is
// chosen too.
void CSolverDataDock::on_m_pGISShieldCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    const qint64 nShield = SolverOptionValue(SolverOptionsWithoutDefault(GetKovraGISShieldValues()), nIndex);
    if (StoreSchemeInt("Turb.GISShield", nShield, true))
        ApplySchemeRules(GISShieldRule);
}

// The distance field needs this box checked as well as a shield and a hybrid model. The stored
// distance is not touched here when the box is cleared.
void CSolverDataDock::on_m_pGISWallDistanceCB_clicked(bool bChecked)
{
    if (m_bRefreshing)
        return;
    if (StoreSchemeBool("Turb.GISWallDistanceShield", bChecked, true))
        ApplySchemeRules(GISWallDistanceRule);
}

void CSolverDataDock::on_m_pGISWallDistanceE_editingFinished()
{
    if (!m_bRefreshing)
        StoreSchemeNumber(m_pTurbulenceModelUi->m_pGISWallDistanceE, "Turb.GISWallDistanceValue", KovraNotSet, -DBL_MAX,
                          DBL_MAX, false);
}

void CSolverDataDock::on_m_pRealizeRSMCB_currentIndexChanged(int nIndex)
{
    if (!m_bRefreshing)
        StoreSchemeInt("Turb.RealizeRSM", SolverOptionValue(GetKovraRealizeRSMValues(), nIndex), false);
}

// The limiter applies only to an order other than 0, so its enabled state follows each stored
// change.
void CSolverDataDock::on_m_pTurbOrderCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    if (StoreSchemeInt("Turb.TurbOrder", SolverOptionValue(GetKovraTurbOrderValues(), nIndex), true))
        ApplySchemeRules(TurbOrderRule);
}

void CSolverDataDock::on_m_pTurbLimiterCB_currentIndexChanged(int nIndex)
{
    if (!m_bRefreshing)
        StoreSchemeInt("Turb.TurbLimiter", SolverOptionValue(GetKovraTurbLimiterValues(), nIndex), false);
}

// Scheme 4 is the one that has sub-iterations; the rule enables their spin box for it and disables
// it for the others.
void CSolverDataDock::on_m_pTurbSchemeCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    if (StoreSchemeInt("Turb.TurbScheme", SolverOptionValue(GetKovraTurbSchemeValues(), nIndex), true))
        ApplySchemeRules(TurbSchemeRule);
}

// The guard matters most here: the refresh may show a stored count cut to the range of the box,
// and without the check that cut value would replace the stored one.
void CSolverDataDock::on_m_pTurbSubIterE_valueChanged(int nValue)
{
    if (!m_bRefreshing)
        StoreSchemeInt("Turb.TurbSubIterAmount", nValue, true);
}

void CSolverDataDock::StoreTurbulencePercent(const QString& sKey, double dValue, double dMinimum)
{
    if (!m_bRefreshing)
        EditSolver([&](CSolver& qSolver) { qSolver.WriteDouble(sKey, dValue == dMinimum ? KovraNotSet : dValue); });
}

void CSolverDataDock::on_m_pTurbIntensityE_valueChanged(double dValue)
{
    StoreTurbulencePercent("Turb.TurbIntensity", dValue, m_pTurbulenceModelUi->m_pTurbIntensityE->minimum());
}

void CSolverDataDock::on_m_pTurbViscousityE_valueChanged(double dValue)
{
    StoreTurbulencePercent("Turb.TurbViscousity", dValue, m_pTurbulenceModelUi->m_pTurbViscousityE->minimum());
}

// The setting lives under "Chimera", not "Turb", although its check box stands on this page;
// RefreshTurbulenceValues reads the same key.
void CSolverDataDock::on_m_pExactWallDistance_clicked(bool bChecked)
{
    if (!m_bRefreshing)
        StoreSchemeBool("Chimera.ExactWallDistance", bChecked, false);
}
