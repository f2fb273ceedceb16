/*
 * Shows the settings of one Tirsa simulation in a dock and writes the user's edits back to that
 * simulation's settings pack. The constructor fills the choice lists; RefreshAll then copies the
 * pack into the widgets, and the slots carry edits the other way, mostly through store helpers
 * inherited from the base class. The simulation is known by its id and looked up when needed.
 * m_bRefreshing separates the two directions: it is set while RefreshAll writes to the widgets, so
 * that slots testing it do not take the shown values for edits.
 */
#include "modules/tirsa/tirsasolverdatadock.h"

#include "core/geometry.h"
#include "core/numbertext.h"
#include "core/preferences.h"
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsascopedialog.h"
#include "modules/tirsa/tirsasimulation.h"
#include "simulation/simulationmanager.h"
#include "ui_tirsasolverdatadock.h"

#include <QLocale>

#include <cmath>

namespace {

// Must stay equal to the 999999 that the solver's getters return for an unset number, since the
// two are compared exactly. A user who types 999999 therefore gets the same result as one who
// leaves the setting unset.
const double s_dTirsaNotSet = 999999.0;

// Appends one entry per value, with the text at that value's position.
void FillTirsaCombo(QComboBox* pCombo, const QVector<int>& qValues, const QStringList& qTexts)
{
    // The value itself is the index into the texts, not the loop position: values 0 and 2 give the
    // entries qTexts[0] and qTexts[2]. A value outside the texts, such as -1, still adds an entry,
    // with an empty text, so the combo's positions keep matching qValues.
    for (int nValue : qValues)
        pCombo->addItem(qTexts.value(nValue));
}

// The values a CFL preset shows; any preset other than 0, 2 and 3 shows 1's.
struct STirsaCFLValues
{
    // TirsaCFLValues fills these fields by position, the four MF values first and then the four
    // Turb ones. Reordering them shifts numbers between fields without a compile error wherever
    // the types still convert.
    double dMFInitial;
    double dMFFinal;
    qint64 nMFGrowthMethod;
    qint64 nMFGrowthSteps;
    double dTurbInitial;
    double dTurbFinal;
    qint64 nTurbGrowthMethod;
    qint64 nTurbGrowthSteps;
};

// Returns a copy, so the caller can write the values to widgets one after another while the slots
// of those widgets change the pack.
STirsaCFLValues TirsaCFLValues(const CTirsaSolver& qSolver, qint64 nPreset)
{
    switch (nPreset) {
    case 0:
        return {1, 20, 1, 50, 1, 20, 1, 50};
    case 2:
        // Read in field order: MF goes from 1 to 100 and Turb from 1 to 500, both with growth
        // method 1 and 50 growth steps.
        return {1, 100, 1, 50, 1, 500, 1, 50};
    case 3:
        // Preset 3 is the user's own. Its fallbacks equal the fixed values of preset 1, so
        // choosing it with nothing stored shows 1 to 50 in 50 steps for both groups. The edit
        // slots of these fields pass the same defaults, and the two places must stay in step.
        return {qSolver.GetDouble("CFL.MFInitialCFL", 1),    qSolver.GetDouble("CFL.MFFinalCFL", 50),
                qSolver.GetInt("CFL.MFGrowthMethod", 1),      qSolver.GetInt("CFL.MFGrowthSteps", 50),
                qSolver.GetDouble("CFL.TurbInitialCFL", 1),  qSolver.GetDouble("CFL.TurbFinalCFL", 50),
                qSolver.GetInt("CFL.TurbGrowthMethod", 1),    qSolver.GetInt("CFL.TurbGrowthSteps", 50)};
    default:
        return {1, 50, 1, 50, 1, 50, 1, 50};
    }
}

// The position of the value in the list, -1 when absent.
int TirsaListPosition(const QVector<int>& qValues, qint64 nValue)
{
    // Turns a stored value into a combo position, the reverse of reading the list at a position.
    // With duplicates the first match wins.
    for (int i = 0; i < qValues.size(); ++i)
        if (qValues[i] == nValue)
            return i;
    // QComboBox takes -1 as no selection, so an unknown stored value shows as an empty choice
    // instead of a wrong one.
    return -1;
}

// Leaves out the first value of the keyword list. The combo is filled from this shortened list and
// its slot looks positions up in it too; using the full list in one of the two places would shift
// each choice by one.
QVector<int> TirsaExplicitMultiStageEntries() { return GetTirsaExplicitMultiStageValues().mid(1); }

} // namespace

CTirsaSolverDataDock::CTirsaSolverDataDock(QWidget* pParent)
    : CUnsSolverDataDock(CTirsaSimulation::ModuleId, pParent)
    , m_pUi(new Ui_CTirsaSolverDataDock)
{
    // The fractions add up to 1 (0.78 + 0.22), with the last three species present at zero. Keep
    // the sum when changing one.
    m_qDefaultFractions = {{"N2", 0.78}, {"O2", 0.22}, {"NO", 0.0}, {"N", 0.0}, {"O", 0.0}};
    // Creates the widgets and, as Qt's generated code does, connects the on_object_signal slots by
    // name. Everything after it relies on the widgets existing, and from here on a change made by
    // code can reach the slots too.
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    Initialise();
}

// Only the struct of pointers is deleted here. The widgets themselves belong to the dock as child
// widgets, and QWidget's destructor removes them.
CTirsaSolverDataDock::~CTirsaSolverDataDock() { delete m_pUi; }

// Meant to run once per dock: FillTirsaCombo appends without clearing, so a second run would
// double the entries, and the connect at the end would deliver the delete signal twice.
void CTirsaSolverDataDock::Initialise()
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    // Set before anything else because the slot calls and combo fills below already run the
    // storing code, which has to find no simulation at this stage. A combo that receives its first
    // entry moves from position -1 to 0 and reports that to its slot.
    m_nSimulationId = -1;
    m_bRefreshing = false;
    // Called directly to bring the fields into the state for entry 0 (Mach number and angles) and
    // for given pressure and temperature, the same choices RefreshAll falls back to when nothing
    // is stored.
    on_m_pFlowEntryCB_currentIndexChanged(0);
    on_m_pPressureCB_clicked();

    FillTirsaCombo(qUi.m_pEOSCB, GetTirsaEOSValues(), GetTirsaEOSTexts());
    FillTirsaCombo(qUi.m_pKineticsModelCB, GetTirsaKineticsModelValues(), GetTirsaKineticsModelTexts());
    FillTirsaCombo(qUi.m_pReverseReactionsCB, GetTirsaReverseReactionsValues(), GetTirsaReverseReactionsTexts());
    FillTirsaCombo(qUi.m_pTimeMarchingCB, GetTirsaTimeMarchingValues(), GetTirsaTimeMarchingTexts());
    // The state for marching 0, the default. ShowTimeMarching enables these four again for any
    // other marching.
    for (QWidget* pWidget : {static_cast<QWidget*>(qUi.m_pStepsT), static_cast<QWidget*>(qUi.m_pStepsE),
                             static_cast<QWidget*>(qUi.m_pTimeStepT), static_cast<QWidget*>(qUi.m_pTimeStepE)})
        pWidget->setEnabled(false);
    FillTirsaCombo(qUi.m_pMethodCB, GetTirsaMethodValues(), GetTirsaMethodTexts());
    FillTirsaCombo(qUi.m_pImplicitMultiStageCB, GetTirsaImplicitMultiStageValues(),
                   GetTirsaImplicitMultiStageTexts());
    FillTirsaCombo(qUi.m_pExplicitMultiStageCB, TirsaExplicitMultiStageEntries(), GetTirsaExplicitMultiStageTexts());
    // Stays off until marching 2 is chosen; see ShowTimeMarching.
    qUi.m_pExplicitMultiStageT->setEnabled(false);
    qUi.m_pExplicitMultiStageCB->setEnabled(false);
    FillTirsaCombo(qUi.m_pSpatialOrderCB, GetTirsaSpatialOrderValues(), GetTirsaSpatialOrderTexts());
    FillTirsaCombo(qUi.m_pLimiterCB, GetTirsaLimiterValues(), GetTirsaLimiterTexts());
    // True selects the ideal-air lists, which fit the default equation of state 0.
    // ShowEquationOfState refills both combos when another one applies.
    FillConvectionCombos(true);
    FillTirsaCombo(qUi.m_pCellGradientEstimationCB, GetTirsaCellGradientValues(), GetTirsaCellGradientTexts());
    FillTirsaCombo(qUi.m_pFaceGradientEstimationCB, GetTirsaFaceGradientValues(), GetTirsaFaceGradientTexts());
    FillTirsaCombo(qUi.m_pWallDistanceEstimationCB, GetTirsaWallDistanceValues(), GetTirsaWallDistanceTexts());
    FillTirsaCombo(qUi.m_pTurbModelCB, GetTirsaTurbModelValues(), GetTirsaTurbModelTexts());
    FillTirsaCombo(qUi.m_pWallFuncCB, GetTirsaWallFunctionValues(), GetTirsaWallFunctionTexts());
    FillTirsaCombo(qUi.m_pTurbOrderCB, GetTirsaTurbOrderValues(), GetTirsaTurbOrderTexts());

    for (QWidget* pWidget : QList<QWidget*>{qUi.m_pTabulatePMaxE, qUi.m_pTabulatePMinE,
                                            qUi.m_pTabulatePNumberOfPointsE, qUi.m_pTabulateTMaxE,
                                            qUi.m_pTabulateTMinE, qUi.m_pTabulateTNumberOfPointsE,
                                            qUi.m_pTabulatePMinT, qUi.m_pTabulatePMaxT,
                                            qUi.m_pTabulateNumberOfPointsT, qUi.m_pTabulatePressureT,
                                            qUi.m_pTabulateTemperatureT})
        pWidget->hide();
    // ShowEquationOfState enables the Cantera fields and the gas page for equations of state 1 and
    // 2, and the reaction database for 2 alone.
    for (QWidget* pWidget : QList<QWidget*>{qUi.m_pCanteraDBFileT, qUi.m_pCanteraDBFileE, qUi.m_pCanteraDBFileB,
                                            qUi.m_pReactionDatabaseT, qUi.m_pReactionDatabaseE,
                                            qUi.m_pReactionDatabaseB, qUi.MultiComponentGas})
        pWidget->setEnabled(false);
    FillTirsaCombo(qUi.m_pOutputFileFormatCB, GetTirsaOutputFileFormatValues(), GetTirsaOutputFileFormatTexts());

    SetSharedWidgets(SUnsSolverDockWidgets::Of(qUi), false);
    qUi.m_pToolBox->setCurrentIndex(0);
    qUi.m_pComponentsTable->m_nId = ComponentsTable;
    connect(qUi.m_pComponentsTable, &CTableWidget::SignalDeleteItem, this, &CTirsaSolverDataDock::SlotDeleteItem);
}

// ---------------------------------------------------------------------------
// Taking a simulation, refreshing and clearing.

CTirsaSimulation* CTirsaSolverDataDock::FindSimulation() const
{
    // Asked anew on each call instead of keeping a pointer, so a simulation that is gone shows up
    // as null. Callers have to test the result and should not keep it.
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    // A simulation of another module with this id counts as none, just like a missing one.
    if (!pSimulation || pSimulation->GetModuleId() != CTirsaSimulation::ModuleId)
        return nullptr;
    return dynamic_cast<CTirsaSimulation*>(pSimulation);
}

// Copies the pack into the widgets. Where a setting decides which other fields are usable, its
// slot or Show... step is called by hand as well, because setting a widget to the value it already
// has emits no signal.
void CTirsaSolverDataDock::RefreshAll()
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    CTirsaSimulation* pSimulation = FindSimulation();
    qUi.m_pToolBox->setEnabled(pSimulation != nullptr);
    if (!pSimulation) {
        // Leaves before m_bRefreshing is set, so the flag needs no reset on this path.
        ClearAll();
        return;
    }
    const CTirsaSolver& qSolver = pSimulation->GetSolver();
    // No return may be added between here and the reset at the end. A flag left set would make the
    // slots that test it, such as those for the equation of state and the time marching, ignore
    // the user's edits from then on.
    m_bRefreshing = true;

    const int nEntry = int(qSolver.GetInt("Flow.Entry", 0));
    qUi.m_pFlowEntryCB->setCurrentIndex(nEntry);
    // With entry 0 stored and the combo already at 0, setCurrentIndex reports nothing; only this
    // call then sets which fields are visible.
    on_m_pFlowEntryCB_currentIndexChanged(nEntry);
    qUi.m_pMachE->setText(NumberText(qSolver.GetDouble("Flow.Mach", 0.4)));
    qUi.m_pVelocityE->setText(NumberText(qSolver.GetDouble("Flow.Velocity", 0)));
    qUi.m_pAlphaE->setText(NumberText(qSolver.GetDouble("Flow.Alpha", 0)));
    qUi.m_pBetaE->setText(NumberText(qSolver.GetDouble("Flow.Beta", 0)));
    qUi.m_pUE->setText(NumberText(qSolver.GetDouble("Flow.U", 0)));
    qUi.m_pVE->setText(NumberText(qSolver.GetDouble("Flow.V", 0)));
    qUi.m_pWE->setText(NumberText(qSolver.GetDouble("Flow.W", 0)));
    qUi.m_pPressureE->setText(NumberText(qSolver.GetDouble("Flow.Pressure", 101325)));
    qUi.m_pTemperatureE->setText(NumberText(qSolver.GetDouble("Flow.Temperature", 288)));
    qUi.m_pHeightE->setText(NumberText(qSolver.GetDouble("Flow.Height", 0)));
    qUi.m_pAtmosphereE->setValue(int(qSolver.GetInt("Flow.ISA", 0)));
    // setChecked does not emit clicked, so the mode is applied by calling the slot. It writes back
    // the value just read, which leaves the setting as it was.
    if (qSolver.GetBool("Flow.UseISA", false))
        on_m_pISACB_clicked();
    else
        on_m_pPressureCB_clicked();

    const int nEOS = int(qSolver.GetInt("Physical.EOS", 0));
    qUi.m_pEOSCB->setCurrentIndex(nEOS);
    // The pages and the flux lists follow the stored equation of state, so
    // that the stored flux positions name the right entries.
    ShowEquationOfState(nEOS);
    const int nRegime = int(qSolver.GetInt("Physical.FlowRegime", 2));
    qUi.m_pFlowRegimeCB->setCurrentIndex(nRegime);
    // Runs before the wall distance combo is filled further down, because for a regime other than
    // 2 this slot moves that combo to position 0.
    on_m_pFlowRegimeCB_currentIndexChanged(nRegime);
    qUi.m_pLowMachCB->setCurrentIndex(qSolver.GetBool("Physical.IsLowMach", false) ? 1 : 0);
    qUi.m_pExternalAccelerationXE->setText(
        OptionalNumberText(qSolver.GetDouble("Physical.ExternalAccelerationX", -1)));
    qUi.m_pExternalAccelerationYE->setText(
        OptionalNumberText(qSolver.GetDouble("Physical.ExternalAccelerationY", -1)));
    qUi.m_pExternalAccelerationZE->setText(
        OptionalNumberText(qSolver.GetDouble("Physical.ExternalAccelerationZ", -1)));

    qUi.m_pKineticsModelCB->setCurrentIndex(
        int(qSolver.GetInt("Equillibrium.KineticsModel", GetTirsaKineticsModelValues().value(0))));
    qUi.m_pThermodynamicsModelCB->setCurrentIndex(
        int(qSolver.GetInt("Equillibrium.ThermodynamicsModel", GetTirsaThermodynamicsModelValues().value(0))));
    qUi.m_pTransportModelCB->setCurrentIndex(
        int(qSolver.GetInt("Equillibrium.TransportModel", GetTirsaTransportModelValues().value(0))));
    qUi.m_pCanteraDBFileE->setText(qSolver.GetString("Equillibrium.CanteraDatabase", QString()));
    qUi.m_pReactionDatabaseE->setText(qSolver.GetString("Equillibrium.ReactionDatabase", QString()));
    qUi.m_pReverseReactionsCB->setCurrentIndex(int(qSolver.GetInt("Equillibrium.ReverseReactions", 0)));

    const qint64 nMarching = qSolver.GetInt("Numerical.TimeMarching", 0);
    // Searched by value instead of using the stored number as the position. A stored number that
    // is not in the list gives -1: the combo shows no choice, and the fields below are set as for
    // marching 0, with the step fields off and the iteration count on.
    const int nMarchingPosition = TirsaListPosition(GetTirsaTimeMarchingValues(), nMarching);
    qUi.m_pTimeMarchingCB->setCurrentIndex(nMarchingPosition);
    // The step and iteration fields follow the stored marching.
    ShowTimeMarching(nMarchingPosition < 0 ? 0 : int(nMarching));
    const int nMethod = int(qSolver.GetInt("Numerical.Method", 0));
    qUi.m_pMethodCB->setCurrentIndex(nMethod);
    on_m_pMethodCB_currentIndexChanged(nMethod);
    qUi.m_pImplicitMultiStageCB->setCurrentIndex(int(qSolver.GetInt("Numerical.ImplicitMultiStage", 0)));
    // The default -1, which the marching slot stores for each marching but 2, leaves this combo
    // without a selection.
    qUi.m_pExplicitMultiStageCB->setCurrentIndex(int(qSolver.GetInt("Numerical.ExplicitMultiStage", -1)));
    qUi.m_pSpatialOrderCB->setCurrentIndex(int(qSolver.GetInt("Numerical.SpatialOrder", 1)));
    qUi.m_pLimiterCB->setCurrentIndex(int(qSolver.GetInt("Numerical.Limiter", 0)));
    // The getter tries the stored real first and then the whole number, so a case that holds only
    // a whole number 2 shows 2 here.
    qUi.m_pLimiterParameterE->setText(OptionalNumberText(qSolver.GetLimiterParameter(), s_dTirsaNotSet));
    qUi.m_pConvectionFluxCB->setCurrentIndex(int(qSolver.GetInt("Numerical.ConvectionFlux", 0)));
    qUi.m_pConvectionJacobianCB->setCurrentIndex(int(qSolver.GetInt("Numerical.ConvectionJacobian", 0)));
    qUi.m_pCellGradientEstimationCB->setCurrentIndex(int(qSolver.GetInt("Numerical.CellGradientEstimation", 0)));
    qUi.m_pFaceGradientEstimationCB->setCurrentIndex(int(qSolver.GetInt("Numerical.FaceGradientEstimation", 0)));
    qUi.m_pUnderRelaxationE->setValue(qSolver.GetDouble("Numerical.Relaxation", 0.6));
    qUi.m_pSweepsE->setValue(int(qSolver.GetInt("Numerical.Sweeps", 10)));
    // Has to follow the flow regime slot above, which may have moved this combo to 0; here the
    // stored position is shown again, even while the combo is disabled.
    qUi.m_pWallDistanceEstimationCB->setCurrentIndex(int(qSolver.GetInt("Numerical.WallDistanceEstimation", 0)));

    qUi.m_pTurbModelCB->setCurrentIndex(int(qSolver.GetInt("Turb.Model", 0)));
    qUi.m_pWallFuncCB->setCurrentIndex(int(qSolver.GetInt("Turb.WallFunction", 0)));
    qUi.m_pTurbOrderCB->setCurrentIndex(int(qSolver.GetInt("Turb.Order", 2)));
    qUi.m_pTurbViscosityE->setText(OptionalNumberText(qSolver.GetDouble("Turb.ViscosityRatio", s_dTirsaNotSet)));
    qUi.m_pTurbIntensityE->setValue(int(qSolver.GetInt("Turb.Intensity", 1)));

    qUi.m_pStepsE->setValue(int(qSolver.GetInt("Steps.StepCount", 1000)));
    qUi.m_pTimeStepE->setText(NumberText(qSolver.GetDouble("Steps.TimeStep", 0.1)));
    qUi.m_pIterationE->setValue(int(qSolver.GetInt("Steps.IterationCount", 5000)));
    qUi.m_pSaveEveryE->setValue(int(qSolver.GetInt("Steps.SaveCheckPointEvery", 200)));
    qUi.m_pSaveDirectoryE->setText(qSolver.GetString("Steps.SaveDirectory", QString()));
    const bool bUseDrop = qSolver.GetBool("Steps.UseResConverge", true);
    qUi.m_pNSResDropT->setChecked(bUseDrop);
    // Needed besides setChecked, which does not emit clicked: the slot enables or disables the
    // drop value's box.
    on_m_pNSResDropT_clicked(bUseDrop);
    qUi.m_pNSResDropT->setChecked(qSolver.GetBool("Steps.UseResConverge", true));
    qUi.m_pNSResDropE->setValue(qSolver.GetDouble("Steps.ResConverge", 6));
    qUi.m_pKineticsTimeSplitCB->setChecked(qSolver.GetBool("Kinetics.TimeSplit", false));

    const int nPreset = int(qSolver.GetCFLPreset());
    qUi.m_pCFLPresetCB->setCurrentIndex(nPreset);
    // Sets which CFL fields can be edited. The values themselves come from ShowCFLValues on the
    // next line: the stored ones for preset 3, fixed ones for the others.
    on_m_pCFLPresetCB_currentIndexChanged(nPreset);
    ShowCFLValues(nPreset);
    qUi.m_pTimeStepReductionE->setValue(int(qSolver.GetInt("CFL.TimeStepReduction", 4)));
    RefreshGasFields(qSolver);
    refreshComponentsTable();
    RefreshOutputFileList();
    RefreshTableFileList();
    RefreshLogFileList();

    RefreshReferenceValues(qSolver);

    // From here on the slots treat widget changes as edits again, so all filling has to be done by
    // now.
    m_bRefreshing = false;
}

// Empties the tables and leaves the number fields and combos with what they showed last.
// RefreshAll has disabled the tool box around them before it calls this.
void CTirsaSolverDataDock::ClearAll()
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    ClearFileTables();
    update();
    qUi.m_pComponentsTable->setRowCount(0);
}

// ---------------------------------------------------------------------------
// The setting-handler steps.

bool CTirsaSolverDataDock::ChangeSettings(const std::function<void(CTirsaSolver&)>& fnChange)
{
    // The cast holds only while ChangePack hands over the solver's own pack. It must stay a
    // static_cast: CDataPack is the second base of CTirsaSolver, so the address has to be
    // adjusted. Callers take a true result to mean that the change was made.
    return ChangePack([&](CDataPack& qPack) { fnChange(static_cast<CTirsaSolver&>(qPack)); });
}

// ---------------------------------------------------------------------------
// Flow condition and physical model.

void CTirsaSolverDataDock::on_m_pFlowEntryCB_currentIndexChanged(int nIndex)
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    const bool bMach = nIndex == 0;
    const bool bVelocity = nIndex == 1 || nIndex == 2;
    // Entries 0 to 2 share the two angles and differ in the speed field: entry 2 shows velocity,
    // alpha and beta. Entry 3 shows U, V and W alone, and -1 hides every one of these fields and
    // stores nothing. Hidden fields keep their stored values.
    const bool bAngles = nIndex >= 0 && nIndex <= 2;
    const bool bComponents = nIndex == 3;
    qUi.m_pMachT->setVisible(bMach);
    qUi.m_pMachE->setVisible(bMach);
    qUi.m_pVelocityT->setVisible(bVelocity);
    qUi.m_pVelocityE->setVisible(bVelocity);
    for (QWidget* pWidget : QList<QWidget*>{qUi.m_pAlphaT, qUi.m_pAlphaE, qUi.m_pBetaT, qUi.m_pBetaE})
        pWidget->setVisible(bAngles);
    for (QWidget* pWidget : QList<QWidget*>{qUi.m_pUT, qUi.m_pUE, qUi.m_pVT, qUi.m_pVE, qUi.m_pWT, qUi.m_pWE})
        pWidget->setVisible(bComponents);
    if (nIndex >= 0)
        StoreInt("Flow.Entry", nIndex, 0);
}

// The default 0.4 has to equal the one RefreshAll reads with, or the field would show another
// number than the setting's default. The same pairing holds for the defaults in the slots below.
void CTirsaSolverDataDock::on_m_pMachE_editingFinished() { StoreEditedNumber(m_pUi->m_pMachE, "Flow.Mach", 0.4, false); }
void CTirsaSolverDataDock::on_m_pVelocityE_editingFinished()
{
    StoreEditedNumber(m_pUi->m_pVelocityE, "Flow.Velocity", 0, false);
}
void CTirsaSolverDataDock::on_m_pAlphaE_editingFinished() { StoreEditedNumber(m_pUi->m_pAlphaE, "Flow.Alpha", 0, false); }
void CTirsaSolverDataDock::on_m_pBetaE_editingFinished() { StoreEditedNumber(m_pUi->m_pBetaE, "Flow.Beta", 0, false); }
void CTirsaSolverDataDock::on_m_pUE_editingFinished() { StoreEditedNumber(m_pUi->m_pUE, "Flow.U", 0, false); }
void CTirsaSolverDataDock::on_m_pVE_editingFinished() { StoreEditedNumber(m_pUi->m_pVE, "Flow.V", 0, false); }
void CTirsaSolverDataDock::on_m_pWE_editingFinished() { StoreEditedNumber(m_pUi->m_pWE, "Flow.W", 0, false); }
void CTirsaSolverDataDock::on_m_pPressureE_editingFinished()
{
    StoreEditedNumber(m_pUi->m_pPressureE, "Flow.Pressure", 101325, false);
}
void CTirsaSolverDataDock::on_m_pTemperatureE_editingFinished()
{
    StoreEditedNumber(m_pUi->m_pTemperatureE, "Flow.Temperature", 288, false);
}
void CTirsaSolverDataDock::on_m_pHeightE_editingFinished()
{
    StoreEditedNumber(m_pUi->m_pHeightE, "Flow.Height", 0, false);
}
void CTirsaSolverDataDock::on_m_pAtmosphereE_valueChanged(int nValue) { StoreInt("Flow.ISA", nValue, 0); }

// Makes the two check boxes act as a pair with exactly one checked. The mode comes from which box
// was clicked, not from its new state, so clicking the checked one again just checks it again.
// setChecked emits no clicked signal, so the slots do not call each other.
void CTirsaSolverDataDock::SetISAMode(bool bISA)
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    qUi.m_pISACB->setChecked(bISA);
    qUi.m_pPressureCB->setChecked(!bISA);
    for (QWidget* pWidget : QList<QWidget*>{qUi.m_pHeightT, qUi.m_pHeightE, qUi.m_pAtmosphereT, qUi.m_pAtmosphereE})
        pWidget->setEnabled(bISA);
    for (QWidget* pWidget :
         QList<QWidget*>{qUi.m_pPressureT, qUi.m_pPressureE, qUi.m_pTemperatureT, qUi.m_pTemperatureE})
        pWidget->setEnabled(!bISA);
    ChangeSettings([bISA](CTirsaSolver& qSolver) { qSolver.SetBool("Flow.UseISA", bISA, false); });
}

void CTirsaSolverDataDock::on_m_pISACB_clicked() { SetISAMode(true); }
void CTirsaSolverDataDock::on_m_pPressureCB_clicked() { SetISAMode(false); }

void CTirsaSolverDataDock::on_m_pFlowRegimeCB_currentIndexChanged(int nIndex)
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    // Position 2 is the turbulent regime, also the default. The others disable the turbulence page
    // but leave its stored settings alone.
    const bool bTurbulent = nIndex == 2;
    qUi.m_pTurbulenceModelPage->setEnabled(bTurbulent);
    qUi.m_pWallDistanceEstimationCB->setEnabled(bTurbulent);
    // Changing the position runs the combo's own slot, so outside a refresh the wall distance
    // setting is stored apart from the regime.
    if (!bTurbulent)
        qUi.m_pWallDistanceEstimationCB->setCurrentIndex(0);
    if (nIndex >= 0)
        StoreInt("Physical.FlowRegime", nIndex, 2);
}

void CTirsaSolverDataDock::on_m_pLowMachCB_currentIndexChanged(int nIndex)
{
    if (nIndex < 0)
        return;
    // The combo has two meaningful positions, kept as a flag: 1 stores true and 0 stores false.
    ChangeSettings([nIndex](CTirsaSolver& qSolver) { qSolver.SetBool("Physical.IsLowMach", nIndex == 1, false); });
}

void CTirsaSolverDataDock::StoreExternalAcceleration(QLineEdit* pEdit, const char* szKey)
{
    // Unlike the other number fields, an empty or unreadable text stores
    // the not-set value. Only a changed text is stored.
    if (m_bRefreshing || !pEdit->isModified())
        return;
    double dValue = s_dTirsaNotSet;
    // The value is set again after a failed parse so that the result does not depend on what the
    // parser left in it: an empty field or plain letters give 999999.
    if (!ParseFiniteNumber(pEdit->text(), dValue))
        dValue = s_dTirsaNotSet;
    // The modified mark goes only when the change was made. Otherwise it stays, and the next time
    // editing finishes the text is tried again.
    if (ChangeSettings([&](CTirsaSolver& qSolver) { qSolver.SetDouble(szKey, dValue, -1); }))
        pEdit->setModified(false);
}

void CTirsaSolverDataDock::on_m_pExternalAccelerationXE_editingFinished()
{
    StoreExternalAcceleration(m_pUi->m_pExternalAccelerationXE, "Physical.ExternalAccelerationX");
}
void CTirsaSolverDataDock::on_m_pExternalAccelerationYE_editingFinished()
{
    StoreExternalAcceleration(m_pUi->m_pExternalAccelerationYE, "Physical.ExternalAccelerationY");
}
void CTirsaSolverDataDock::on_m_pExternalAccelerationZE_editingFinished()
{
    StoreExternalAcceleration(m_pUi->m_pExternalAccelerationZE, "Physical.ExternalAccelerationZ");
}

// ---------------------------------------------------------------------------
// Numerical scheme and turbulence.

void CTirsaSolverDataDock::FillConvectionCombos(bool bIdealAir)
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    // clear() moves the position to -1 and the first addItem moves it to 0, each reported to the
    // slot, which ignores the -1. Any selection is lost here, so a stored position has to be set
    // after this call.
    qUi.m_pConvectionFluxCB->clear();
    const QVector<int> qFlux = GetTirsaConvectionFluxValues(bIdealAir);
    const QStringList qFluxTexts = GetTirsaConvectionFluxTexts(bIdealAir);
    // Here texts are taken by list position, not by value as in FillTirsaCombo, and the two slots
    // store that position as it is. The same stored number can therefore name another scheme once
    // the list changes.
    for (int i = 0; i < qFlux.size(); ++i)
        qUi.m_pConvectionFluxCB->addItem(qFluxTexts.value(i));
    qUi.m_pConvectionJacobianCB->clear();
    const QVector<int> qJacobian = GetTirsaConvectionJacobianValues(bIdealAir);
    const QStringList qJacobianTexts = GetTirsaConvectionJacobianTexts(bIdealAir);
    for (int i = 0; i < qJacobian.size(); ++i)
        qUi.m_pConvectionJacobianCB->addItem(qJacobianTexts.value(i));
}

void CTirsaSolverDataDock::on_m_pEOSCB_currentIndexChanged(int nIndex)
{
    // During a refresh RefreshAll calls ShowEquationOfState itself, with the stored value.
    if (m_bRefreshing || !FindSimulation() || nIndex < 0)
        return;
    const int nEOS = GetTirsaEOSValues().value(nIndex, -1);
    if (nEOS == -1)
        return;
    // Stored before the lists are refilled, so that its undo step comes ahead of those the flux
    // and Jacobian slots add.
    StoreInt("Physical.EOS", nEOS, 0);
    ShowEquationOfState(nEOS);
}

// Adapts the widgets to the equation of state without storing it. With 1 the table path and
// tabulation choices appear and the viscous model goes; with 2 the kinetics and reaction fields
// appear and the viscous model stays; with any other value both groups are hidden and the
// ideal-air flux lists apply.
void CTirsaSolverDataDock::ShowEquationOfState(int nEOS)
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    const bool bEquilibrium = nEOS == 1;
    const bool bNonequilibrium = nEOS == 2;
    for (QWidget* pWidget :
         QList<QWidget*>{qUi.MultiComponentGas, qUi.m_pCanteraDBFileT, qUi.m_pCanteraDBFileE, qUi.m_pCanteraDBFileB})
        pWidget->setEnabled(bEquilibrium || bNonequilibrium);
    qUi.label->setVisible(!bEquilibrium);
    qUi.m_pViscousModelCB->setVisible(!bEquilibrium);
    for (QWidget* pWidget : QList<QWidget*>{qUi.m_pFastEQDBPathT_2, qUi.m_pTablePathE, qUi.m_pTablePathB,
                                            qUi.m_pTabulateCB, qUi.m_pTabulationResolutionT_2,
                                            qUi.m_pDistributionTypeCB})
        pWidget->setVisible(bEquilibrium);
    qUi.m_pKineticsModelT->setVisible(bNonequilibrium);
    qUi.m_pKineticsModelCB->setVisible(bNonequilibrium);
    for (QWidget* pWidget : QList<QWidget*>{qUi.m_pReactionDatabaseT, qUi.m_pReactionDatabaseE,
                                            qUi.m_pReactionDatabaseB, qUi.m_pKineticsTimeSplitCB,
                                            qUi.m_pReverseReactionsT, qUi.m_pReverseReactionsCB}) {
        pWidget->setVisible(bNonequilibrium);
        pWidget->setEnabled(bNonequilibrium);
    }
    // Outside a refresh the refill reports position 0 to the flux and
    // Jacobian slots, which store it as undo steps of their own.
    FillConvectionCombos(!bEquilibrium && !bNonequilibrium);
}

// Changes widgets only and stores nothing, so RefreshAll can use it too. Marching 0 leaves the
// iteration count editable without step fields, 2 gives step fields and the multi-stage choice
// without iterations, and any other value gives both steps and iterations.
void CTirsaSolverDataDock::ShowTimeMarching(int nMarching)
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    const bool bUnsteady = nMarching != 0;
    const bool bExplicit = nMarching == 2;
    for (QWidget* pWidget : QList<QWidget*>{qUi.m_pStepsT, qUi.m_pStepsE, qUi.m_pTimeStepT, qUi.m_pTimeStepE})
        pWidget->setEnabled(bUnsteady);
    qUi.m_pIterationT->setEnabled(!bExplicit);
    qUi.m_pIterationE->setEnabled(!bExplicit);
    qUi.m_pExplicitMultiStageT->setEnabled(bExplicit);
    qUi.m_pExplicitMultiStageCB->setEnabled(bExplicit);
}

void CTirsaSolverDataDock::on_m_pTimeMarchingCB_currentIndexChanged(int nIndex)
{
    if (nIndex < 0)
        return;
    const int nMarching = GetTirsaTimeMarchingValues().value(nIndex, -1);
    // A refresh stops here because RefreshAll calls ShowTimeMarching itself, and going on would
    // replace the stored multi-stage value with the one for a new choice.
    if (nMarching == -1 || m_bRefreshing)
        return;
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    const bool bExplicit = nMarching == 2;
    ShowTimeMarching(nMarching);
    // Leaves no selection, to go with the -1 stored below; for marching 2 the next step selects
    // position 1 to go with the stored 1.
    qUi.m_pExplicitMultiStageCB->setCurrentIndex(-1);
    if (bExplicit)
        qUi.m_pExplicitMultiStageCB->setCurrentIndex(1);
    // The multi-stage value follows the marching in the same undo step, so
    // that undoing it restores both.
    ChangeSettings([&](CTirsaSolver& qSolver) {
        qSolver.SetInt("Numerical.ExplicitMultiStage", bExplicit ? 1 : -1, -1);
        qSolver.SetInt("Numerical.TimeMarching", nMarching, 0);
    });
}

void CTirsaSolverDataDock::on_m_pMethodCB_currentIndexChanged(int nIndex)
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    // Visibility follows the method while ShowTimeMarching sets the enabled state. The explicit
    // multi-stage combo can thus be used only with method 2 and marching 2 together: method 2 with
    // marching 0 shows it greyed out.
    qUi.m_pImplicitMultiStageT->setVisible(nIndex != 2);
    qUi.m_pImplicitMultiStageCB->setVisible(nIndex != 2);
    qUi.m_pExplicitMultiStageT->setVisible(nIndex == 2);
    qUi.m_pExplicitMultiStageCB->setVisible(nIndex == 2);
    // The sweep count can be edited for method 1 alone; it stays visible and keeps its stored
    // value for the others.
    qUi.m_pSweepsT->setEnabled(nIndex == 1);
    qUi.m_pSweepsE->setEnabled(nIndex == 1);
    StoreListValue("Numerical.Method", GetTirsaMethodValues(), nIndex, 0);
}

void CTirsaSolverDataDock::on_m_pImplicitMultiStageCB_currentIndexChanged(int nIndex)
{
    StoreListValue("Numerical.ImplicitMultiStage", GetTirsaImplicitMultiStageValues(), nIndex, 0);
}
void CTirsaSolverDataDock::on_m_pExplicitMultiStageCB_currentIndexChanged(int nIndex)
{
    // Uses the same shortened list the combo was filled from, so position 0 means the second value
    // of the keyword list.
    StoreListValue("Numerical.ExplicitMultiStage", TirsaExplicitMultiStageEntries(), nIndex, -1);
}
void CTirsaSolverDataDock::on_m_pSpatialOrderCB_currentIndexChanged(int nIndex)
{
    StoreListValue("Numerical.SpatialOrder", GetTirsaSpatialOrderValues(), nIndex, 1);
}
void CTirsaSolverDataDock::on_m_pLimiterCB_currentIndexChanged(int nIndex)
{
    StoreListValue("Numerical.Limiter", GetTirsaLimiterValues(), nIndex, 0);
}

void CTirsaSolverDataDock::on_m_pLimiterParameterE_editingFinished()
{
    QLineEdit* pEdit = m_pUi->m_pLimiterParameterE;
    if (m_bRefreshing || !pEdit->isModified())
        return;
    // A real, written as typed; the whole number an older case stored goes.
    double dValue = s_dTirsaNotSet;
    // Three outcomes: an empty or blank text stores 999999 and so unsets the constant, 0.5 stores
    // 0.5, and an unreadable text returns without storing, leaving the text and its modified mark
    // as they are.
    const QString sText = pEdit->text().trimmed();
    if (!sText.isEmpty()) {
        bool bOk = false;
        dValue = QLocale::c().toDouble(sText, &bOk);
        if (!bOk || !std::isfinite(dValue))
            return;
    }
    // Both writes belong together. GetLimiterParameter falls back to the whole number when the
    // real is 999999, so emptying the field while an old whole number 2 stayed stored would bring
    // the 2 back.
    if (ChangeSettings([dValue](CTirsaSolver& qSolver) {
            qSolver.SetDouble("Numerical.LimiterParameter", dValue, s_dTirsaNotSet);
            qSolver.SetInt("Numerical.LimiterParameter", 999999, 999999);
        }))
        pEdit->setModified(false);
}

void CTirsaSolverDataDock::on_m_pConvectionFluxCB_currentIndexChanged(int nIndex)
{
    // The position is stored as it is, unlike the settings that go through a value list. It has a
    // meaning only together with the list for the current equation of state.
    if (nIndex >= 0)
        StoreInt("Numerical.ConvectionFlux", nIndex, 0);
}
void CTirsaSolverDataDock::on_m_pConvectionJacobianCB_currentIndexChanged(int nIndex)
{
    if (nIndex >= 0)
        StoreInt("Numerical.ConvectionJacobian", nIndex, 0);
}
void CTirsaSolverDataDock::on_m_pCellGradientEstimationCB_currentIndexChanged(int nIndex)
{
    StoreListValue("Numerical.CellGradientEstimation", GetTirsaCellGradientValues(), nIndex, 0);
}
void CTirsaSolverDataDock::on_m_pFaceGradientEstimationCB_currentIndexChanged(int nIndex)
{
    StoreListValue("Numerical.FaceGradientEstimation", GetTirsaFaceGradientValues(), nIndex, 0);
}
void CTirsaSolverDataDock::on_m_pUnderRelaxationE_valueChanged(double dValue)
{
    StoreDouble("Numerical.Relaxation", dValue, 0.6);
}
void CTirsaSolverDataDock::on_m_pSweepsE_valueChanged(int nValue) { StoreInt("Numerical.Sweeps", nValue, 10); }
void CTirsaSolverDataDock::on_m_pWallDistanceEstimationCB_currentIndexChanged(int nIndex)
{
    StoreListValue("Numerical.WallDistanceEstimation", GetTirsaWallDistanceValues(), nIndex, 0);
}
void CTirsaSolverDataDock::on_m_pTurbModelCB_currentIndexChanged(int nIndex)
{
    StoreListValue("Turb.Model", GetTirsaTurbModelValues(), nIndex, 0);
}
void CTirsaSolverDataDock::on_m_pWallFuncCB_currentIndexChanged(int nIndex)
{
    StoreListValue("Turb.WallFunction", GetTirsaWallFunctionValues(), nIndex, 0);
}
void CTirsaSolverDataDock::on_m_pTurbOrderCB_currentIndexChanged(int nIndex)
{
    StoreListValue("Turb.Order", GetTirsaTurbOrderValues(), nIndex, 2);
}
void CTirsaSolverDataDock::on_m_pTurbViscosityE_editingFinished()
{
    // Unlike the flow numbers this one may be unset: its default is the not-set mark, the same one
    // RefreshAll hands to OptionalNumberText.
    StoreEditedNumber(m_pUi->m_pTurbViscosityE, "Turb.ViscosityRatio", s_dTirsaNotSet, true);
}
void CTirsaSolverDataDock::on_m_pTurbIntensityE_valueChanged(int nValue) { StoreInt("Turb.Intensity", nValue, 1); }

// ---------------------------------------------------------------------------
// Steps, CFL and reference values.

void CTirsaSolverDataDock::on_m_pIterationE_valueChanged(int nValue)
{
    StoreInt("Steps.IterationCount", nValue, 5000);
}


void CTirsaSolverDataDock::on_m_pNSResDropT_clicked(bool bChecked)
{
    // Runs during the refresh too: it sets the drop box's state, and stores
    // nothing then since the flag equals the stored one.
    if (CTirsaSimulation* pSimulation = FindSimulation()) {
        CTirsaSolver& qSolver = pSimulation->GetSolver();
        // Compared before the write and kept for both tests below, so that startAction and
        // endAction stay paired; asking again after SetBool would find no difference and leave the
        // action open. With nothing stored the flag reads as true, so checking the box then opens
        // no action.
        const bool bChanged = qSolver.GetBool("Steps.UseResConverge", true) != bChecked;
        if (bChanged)
            pSimulation->startAction();
        qSolver.SetBool("Steps.UseResConverge", bChecked, true);
        if (bChanged)
            pSimulation->endAction(false);
    }
    // Done without a simulation as well, so that the box always follows the check mark.
    m_pUi->m_pNSResDropE->setEnabled(bChecked);
}


// setText does not emit editingFinished, so a preset's initial and final CFL numbers are only
// displayed. The growth method and step widgets do report a changed value to their slots.
void CTirsaSolverDataDock::ShowCFLValues(qint64 nPreset)
{
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    // Taken as a copy before the first widget changes. With preset 3 the numbers come from the
    // pack, which the slots may write to while the lines below run.
    const STirsaCFLValues sValues = TirsaCFLValues(pSimulation->GetSolver(), nPreset);
    qUi.m_pInitialMFCFLE->setText(NumberText(sValues.dMFInitial));
    qUi.m_pFinalMFCFLE->setText(NumberText(sValues.dMFFinal));
    qUi.m_pInitialTurbCFLE->setText(NumberText(sValues.dTurbInitial));
    qUi.m_pFinalTurbCFLE->setText(NumberText(sValues.dTurbFinal));
    qUi.m_pMFCFLGrowthMethodCB->setCurrentIndex(int(sValues.nMFGrowthMethod));
    qUi.m_pTurbCFLGrowthMethodCB->setCurrentIndex(int(sValues.nTurbGrowthMethod));
    qUi.m_pMFCFLGrowthStepsE->setValue(int(sValues.nMFGrowthSteps));
    qUi.m_pTurbCFLGrowthStepsE->setValue(int(sValues.nTurbGrowthSteps));
}

void CTirsaSolverDataDock::on_m_pCFLPresetCB_currentIndexChanged(int nIndex)
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    const bool bCustom = nIndex == 3;
    for (QWidget* pWidget : QList<QWidget*>{
             qUi.m_pMFCFLT, qUi.m_pTurbCFLT, qUi.m_pInitialMFCFLT, qUi.m_pInitialMFCFLE, qUi.m_pInitialTurbCFLT,
             qUi.m_pInitialTurbCFLE, qUi.m_pFinalMFCFLT, qUi.m_pFinalMFCFLE, qUi.m_pFinalTurbCFLT,
             qUi.m_pFinalTurbCFLE, qUi.m_pMFCFLGrowthMethodT, qUi.m_pMFCFLGrowthMethodCB,
             qUi.m_pTurbCFLGrowthMethodT, qUi.m_pTurbCFLGrowthMethodCB, qUi.m_pMFCFLGrowthStepsT,
             qUi.m_pMFCFLGrowthStepsE, qUi.m_pTurbCFLGrowthStepsT, qUi.m_pTurbCFLGrowthStepsE,
             qUi.m_pTimeStepReductionT})
        pWidget->setEnabled(bCustom);
    qUi.m_pTimeStepReductionE->setVisible(bCustom);
    // The result also guards the line below, which uses FindSimulation() without a test: true has
    // to mean that the simulation is there. The new preset is stored first, since the values shown
    // are those of the preset read back from the pack.
    if (nIndex < 0 || !ChangeSettings([nIndex](CTirsaSolver& qSolver) { qSolver.SetInt("CFL.Preset", nIndex, 1); }))
        return;
    // The combos and spin boxes report the shown values to their own slots,
    // which store them as undo steps of their own.
    ShowCFLValues(FindSimulation()->GetSolver().GetCFLPreset());
}

void CTirsaSolverDataDock::on_m_pInitialMFCFLE_editingFinished()
{
    // This default and those of the other CFL fields are also the fallbacks of preset 3 in
    // TirsaCFLValues; change them in both places.
    StoreEditedNumber(m_pUi->m_pInitialMFCFLE, "CFL.MFInitialCFL", 1, false);
}
void CTirsaSolverDataDock::on_m_pFinalMFCFLE_editingFinished()
{
    StoreEditedNumber(m_pUi->m_pFinalMFCFLE, "CFL.MFFinalCFL", 50, false);
}
void CTirsaSolverDataDock::on_m_pMFCFLGrowthMethodCB_currentIndexChanged(int nIndex)
{
    // An emptied combo reports -1, which is not a growth method and must not be stored.
    if (nIndex >= 0)
        StoreInt("CFL.MFGrowthMethod", nIndex, 1);
}
void CTirsaSolverDataDock::on_m_pMFCFLGrowthStepsE_valueChanged(int nValue)
{
    StoreInt("CFL.MFGrowthSteps", nValue, 50);
}
void CTirsaSolverDataDock::on_m_pInitialTurbCFLE_editingFinished()
{
    StoreEditedNumber(m_pUi->m_pInitialTurbCFLE, "CFL.TurbInitialCFL", 1, false);
}
void CTirsaSolverDataDock::on_m_pFinalTurbCFLE_editingFinished()
{
    StoreEditedNumber(m_pUi->m_pFinalTurbCFLE, "CFL.TurbFinalCFL", 50, false);
}
void CTirsaSolverDataDock::on_m_pTurbCFLGrowthMethodCB_currentIndexChanged(int nIndex)
{
    if (nIndex >= 0)
        StoreInt("CFL.TurbGrowthMethod", nIndex, 1);
}
void CTirsaSolverDataDock::on_m_pTurbCFLGrowthStepsE_valueChanged(int nValue)
{
    StoreInt("CFL.TurbGrowthSteps", nValue, 50);
}
void CTirsaSolverDataDock::on_m_pTimeStepReductionE_valueChanged(int nValue)
{
    // Not one of the values a preset carries, so changing the preset leaves it as stored;
    // RefreshAll reads it with the same default 4.
    StoreInt("CFL.TimeStepReduction", nValue, 4);
}



// ---------------------------------------------------------------------------
// The file pages' solver hooks.

const SUnsParameterVocabulary& CTirsaSolverDataDock::GetParameterVocabulary() const
{
    // Handed on as a reference, so the function called must return an object that outlives the
    // call, not a temporary.
    return GetTirsaParameterVocabulary();
}
QVector<int> CTirsaSolverDataDock::GetTableTypeValues() const { return GetTirsaTableTypeValues(); }
QVector<int> CTirsaSolverDataDock::GetOutputFormatValues() const { return GetTirsaOutputFileFormatValues(); }
// Created without a parent, so no widget deletes it: the caller owns the dialog and has to delete
// it or give it a parent.
CUnsScopeDialog* CTirsaSolverDataDock::NewScopeDialog() const { return new CTirsaScopeDialog; }
