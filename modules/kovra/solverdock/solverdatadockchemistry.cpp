// The Multiple Component Gas page of the solver-settings dock: the Mulv
// chemistry models with their numbers, the preset, the reactions, Cantera
// and FastEQ files, the FastEQ tabulation, and the table of active
// components with their fractions and the inert component.
#include "core/inputtext.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/choosedialog.h"
#include "docks/listdialog.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/simulation/reactionspecies.h"
#include "modules/kovra/simulation/solver.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "ui_solverchemistrypage.h"

#include <QColor>
#include <QCompleter>

#include <algorithm>
#include <cmath>

namespace {

// The option combos of the page other than the preset, with their keys and
// tables, by ChemistryCombo_e.
struct SChemistryCombo
{
    // Object name in the form, looked up with findChild; a name that finds no combo is skipped at
    // set-up and in the refresh.
    const char* szCombo;
    // Settings key that holds the chosen value, not its position in the combo.
    const char* szKey;
    // Getters rather than the tables themselves, so a table is fetched when the page needs it.
    // Values and texts run in parallel: the text at a position stands for the value at the same
    // position.
    const QVector<int>& (*fnValues)();
    const QStringList& (*fnTexts)();
};

// Used as an index into s_aChemistryCombos, so both must keep the same order: NeqLimiterCombo is 7
// and picks the eighth row, "Mulv.NeqLimiter". A new entry goes to the same place in both.
enum ChemistryCombo_e {
    ChemicalKineticsCombo,
    ThermalRelaxationCombo,
    ThermodynamicalPropertiesCombo,
    TransportModelCombo,
    ViscousModelCombo,
    MassDiffusionCombo,
    ChemicalEquillibriumCombo,
    NeqLimiterCombo,
    NeqSchemeCombo
};

// One row per ChemistryCombo_e entry, in that order. Set-up walks the whole table, while
// StoreChemistryOption and the refresh pick rows by enum value.
const SChemistryCombo s_aChemistryCombos[] = {
    {"m_pChemicalKineticsCB", "Mulv.ChemicalKinetics", &GetKovraChemicalKineticsValues,
     &GetKovraChemicalKineticsTexts},
    {"m_pThermalRelaxationCB", "Mulv.ThermalRelaxation", &GetKovraThermalRelaxationValues,
     &GetKovraThermalRelaxationTexts},
    {"m_pThermodynamicalPropertiesCB", "Mulv.ThermodynamicalProperties", &GetKovraThermodynamicalPropertiesValues,
     &GetKovraThermodynamicalPropertiesTexts},
    {"m_pTransportModelCB", "Mulv.TransportModel", &GetKovraTransportModelValues, &GetKovraTransportModelTexts},
    {"m_pViscousModelCB", "Mulv.ViscousModel", &GetKovraViscousModelValues, &GetKovraViscousModelTexts},
    {"m_pMassDiffusionCB", "Mulv.MassDiffusion", &GetKovraMassDiffusionValues, &GetKovraMassDiffusionTexts},
    {"m_pChemicalEquillibriumCB", "Mulv.ChemicalEquillibrium", &GetKovraChemicalEquillibriumValues,
     &GetKovraChemicalEquillibriumTexts},
    {"m_pNeqModelLimiterCB", "Mulv.NeqLimiter", &GetKovraNeqLimiterValues, &GetKovraNeqLimiterNames},
    {"m_pNeqModelSchemeCB", "Mulv.NeqScheme", &GetKovraNeqSchemeValues, &GetKovraNeqSchemeTexts}};

// Rows that only the non-equilibrium kinetics shows, those that only the
// equilibrium kinetics shows, and the tabulation group, which the
// equilibrium kinetics shows while the FastEQ database is to be created.
const char* const s_aNonEquilibriumRows[] = {
    "m_pChemicalEquillibriumT", "m_pChemicalEquillibriumCB", "m_pNeqModelLimiterT", "m_pNeqModelLimiterCB",
    "m_pMCGPresetT",           "m_pMCGPresetCB",            "m_pDisableChemicalKineticsCB", "m_pReactionsFileT",
    "m_pReactionsFileE",       "m_pReactionsFileB"};
const char* const s_aEquilibriumRows[] = {"m_pFastEQDBPathT", "m_pFastEQDBPathE", "m_pFastEQDBPathB",
                                          "m_pTabulateCB"};
const char* const s_aTabulationRows[] = {
    "m_pTabulationResolutionT", "m_pTabulationResolutionE", "m_pTabulatePMinT", "m_pTabulatePMaxT",
    "m_pTabulatePressureT",     "m_pTabulatePMinE",         "m_pTabulatePMaxE", "m_pTabulateTemperatureT",
    "m_pTabulateTMinE",         "m_pTabulateTMaxE"};

// Texts longer than this are not stored as the reactions file.
constexpr int s_nReactionFileTextLimit = 250;

QStringList ChemistryNames(const char* const* pNames, int nCount)
{
    QStringList qNames;
    for (int i = 0; i < nCount; ++i)
        qNames << QString::fromLatin1(pNames[i]);
    return qNames;
}

// Takes the length from the array's type, so a name added to one of the lists above needs no count
// changed anywhere.
template <std::size_t N>
QStringList ChemistryNames(const char* const (&aNames)[N])
{
    return ChemistryNames(aNames, int(N));
}

// True for the presets under which components may be added and removed by hand. The preset slot
// sets the two buttons by it, and both handlers test it again before they edit.
bool IsOpenPreset(qint64 nPreset)
{
    return nPreset == 0 || nPreset == 6 || nPreset == 7;
}

// Builds the key of one component's entry in a group: "Active" and 12 give "Mulv.Active.12.data".
// The number is the component's index in GetMulvComponentList().
QString ComponentKey(const char* szGroup, qint64 nComponent)
{
    return QString("Mulv.%1.%2.data").arg(QLatin1String(szGroup)).arg(nComponent);
}

} // namespace

// ---------------------------------------------------------------------------
// Set-up and refresh

void CSolverDataDock::SetUpChemistryPage()
{
    Ui::CSolverChemistryPage& u = *m_pChemistryUi;
    for (const SChemistryCombo& qCombo : s_aChemistryCombos)
        if (auto* pCombo = findChild<QComboBox*>(QString::fromLatin1(qCombo.szCombo)))
            FillOptionCombo(pCombo, qCombo.fnValues(), qCombo.fnTexts());
    // Filled separately because the preset is not in the table: its slot does more than store a
    // value.
    FillOptionCombo(u.m_pMCGPresetCB, GetKovraMCGPresetValues(), GetKovraMCGPresetTexts());
    // The scheme and its sub-iterations are kept and refreshed, never shown.
    for (QWidget* pWidget : {static_cast<QWidget*>(u.m_pNeqModelSchemeT), static_cast<QWidget*>(u.m_pNeqModelSchemeCB),
                             static_cast<QWidget*>(u.m_pNeqSubIterT), static_cast<QWidget*>(u.m_pNeqSubIterE)})
        pWidget->setVisible(false);
    // The column count is fixed here, as the fill sets only the rows. Column 0 holds the name,
    // which ComponentOfRow reads back, and column 1 the fraction, the only one whose edits are
    // stored.
    u.m_pComponentsTable->setColumnCount(2);
    u.m_pComponentsTable->setHorizontalHeaderLabels({tr("Component"), tr("Fraction [%]")});
    // The CFL page registers its tables as 0 to 2, so 4 keeps this one apart from them.
    RegisterTable(u.m_pComponentsTable, 4, false);
}

// Refreshes the part of the page that hangs on the preset: components, reactions file and inert
// component. The other combos and numbers are left to RefreshChemistryModels.
void CSolverDataDock::RefreshChemistryPreset(const CSolver& qSolver)
{
    Ui::CSolverChemistryPage& u = *m_pChemistryUi;
    // Under the guard: the vibrational temperature.
    u.m_pVibrationalTemperatureE->setText(SettingText(qSolver.ReadDouble("Mulv.VibTemperature")));
    // The temperature is shown only for relaxation value 1, the same test StoreChemistryOption
    // makes when the user changes the combo.
    const bool bVibration = qSolver.ReadInt("Mulv.ThermalRelaxation") == 1;
    u.m_pVibrationalTemperatureE->setVisible(bVibration);
    u.m_pVibrationalTemperatureT->setVisible(bVibration);

    // The preset slot runs in full: a fixed-air preset is applied again.
    CallUnguarded([&] {
        const QVector<int>& qPresets = GetKovraMCGPresetValues();
        // A stored preset that is not in the table gives -1, which becomes position 0. The slot
        // called below then finds a value other than the stored one and stores the table's first
        // preset.
        const int nPosition = std::max(0, qPresets.indexOf(int(qSolver.GetMulvMCGPreset())));
        u.m_pMCGPresetCB->setCurrentIndex(nPosition);
        // setCurrentIndex signals only when the index changes, so the slot is called directly to
        // run in either case. If the signal ran it already, this second run finds the preset
        // stored and takes the branch without a step.
        on_m_pMCGPresetCB_currentIndexChanged(nPosition);
        // The slot refills the table only for presets that are not open; this call covers the open
        // ones.
        RefreshComponentsTable();
        // setChecked does not emit clicked, so neither this box nor the next writes anything back,
        // although the guard is lifted.
        u.m_pDisableChemicalKineticsCB->setChecked(qSolver.ReadBool("Mulv.DisableChemicalKinetics"));
        u.m_pTabulateCB->setChecked(qSolver.GetMulvCreateFastEQ());
        const QString sReactions = qSolver.ReadText("Mulv.ReactionFile");
        // setText moves the cursor to the end and drops the entry's undo history, so an entry that
        // already shows the path is left alone. When the text does change, its slot writes back
        // the path just read.
        if (u.m_pReactionsFileE->text() != sReactions)
            u.m_pReactionsFileE->setText(sReactions);
        // Keeps the species list in step with the file shown. The question about appending or
        // replacing species is asked only after a file is picked with the button.
        ReadReactionSpecies(sReactions);
        // Comes after the table, whose fill may replace an inert component that is not active.
        ShowDominantComponent(qSolver);
    });
}

// Runs with the guard lifted so that a combo whose selection changes goes through its slot, which
// also sets the widgets depending on it. Writing back the value just read records no step.
void CSolverDataDock::RefreshChemistryModels(const CSolver& qSolver)
{
    Ui::CSolverChemistryPage& u = *m_pChemistryUi;
    CallUnguarded([&] {
        SelectOption(u.m_pMassDiffusionCB, GetKovraMassDiffusionValues(), qSolver.ReadInt("Mulv.MassDiffusion"));
        // A number equal to its default shows as an empty field. StoreChemistryNumber does the
        // reverse and stores the default for an empty text, so the two must keep to the same
        // convention.
        auto ShowNumber = [&](QLineEdit* pEdit, const char* szKey) {
            const QString sKey = QString::fromLatin1(szKey);
            const double dValue = qSolver.ReadDouble(sKey);
            pEdit->setText(dValue == CSolver::DefaultDouble(sKey) ? QString() : NumberText(dValue));
        };
        ShowNumber(u.m_pMassDiffusionValueE, "Mulv.MassDiffusionValue");
        ShowNumber(u.m_pTurbSchmidtE, "Mulv.TurbSchmidtValue");
        ShowNumber(u.m_pTabulatePMinE, "Mulv.TabulationPressureMin");
        ShowNumber(u.m_pTabulatePMaxE, "Mulv.TabulationPressureMax");
        ShowNumber(u.m_pTabulateTMinE, "Mulv.TabulationTemperatureMin");
        ShowNumber(u.m_pTabulateTMaxE, "Mulv.TabulationTemperatureMax");
        // Read and compared as an integer, since ShowNumber handles doubles only; the default
        // shows as empty here too.
        const qint64 nResolution = qSolver.ReadInt("Mulv.TabulationResolution");
        u.m_pTabulationResolutionE->setText(
            nResolution == CSolver::DefaultInt("Mulv.TabulationResolution") ? QString() : QString::number(nResolution));
        // setText does not emit editingFinished, so the two paths are shown without being stored
        // again.
        u.m_pCanteraDBFileE->setText(qSolver.ReadText("Mulv.CanteraDBFile"));
        u.m_pFastEQDBPathE->setText(qSolver.ReadText("Mulv.FastEQDBPath"));

        // The eight combos other than mass diffusion, which is selected at the top of this block.
        for (const SChemistryCombo& qCombo :
             {s_aChemistryCombos[ChemicalKineticsCombo], s_aChemistryCombos[ThermalRelaxationCombo],
              s_aChemistryCombos[ThermodynamicalPropertiesCombo], s_aChemistryCombos[TransportModelCombo],
              s_aChemistryCombos[ViscousModelCombo], s_aChemistryCombos[ChemicalEquillibriumCombo],
              s_aChemistryCombos[NeqLimiterCombo], s_aChemistryCombos[NeqSchemeCombo]})
            if (auto* pCombo = findChild<QComboBox*>(QString::fromLatin1(qCombo.szCombo)))
                SelectOption(pCombo, qCombo.fnValues(), qSolver.ReadInt(QString::fromLatin1(qCombo.szKey)));
        // Called directly because an unchanged index sends no signal, and the sub-iterations would
        // then keep their earlier enabled state.
        on_m_pNeqModelSchemeCB_currentIndexChanged(u.m_pNeqModelSchemeCB->currentIndex());
        // Read after the combos are set, and applied even if the kinetics combo did not change, so
        // that the visible rows agree with the stored kinetics.
        const qint64 nKinetics = qSolver.ReadInt("Mulv.ChemicalKinetics");
        ApplyKineticsVisibility(nKinetics);
        // Asks for kinetics 1 as well as preset 0, whereas the preset slot looks at the preset
        // alone.
        SetWidgetsEnabled({"m_pReactionsFileT", "m_pReactionsFileE", "m_pReactionsFileB"},
                          nKinetics == 1 && qSolver.GetMulvMCGPreset() == 0);
    });
    // The sub-iterations under the guard.
    const bool bGuard = m_bRefreshing;
    // With the guard up, the valueChanged slot returns at once, so a number that the entry limits
    // to its own range does not overwrite the stored one. The earlier guard value is put back, not
    // false, because the caller may itself be inside a guarded refresh.
    m_bRefreshing = true;
    u.m_pNeqSubIterE->setValue(int(qSolver.ReadInt("Mulv.NeqSubIterAmount")));
    m_bRefreshing = bGuard;
}

// Kinetics 1 shows the non-equilibrium rows and 0 the equilibrium rows; any other value hides
// both. The tabulation rows need kinetics 0 and the create flag together: with 0 and the flag off,
// the FastEQ path and the check box show but the ranges do not. Without a simulation the flag
// counts as off.
void CSolverDataDock::ApplyKineticsVisibility(qint64 nKinetics)
{
    const CKovraSimulation* pSimulation = FindSimulation();
    const bool bTabulate = pSimulation && pSimulation->GetSolver().GetMulvCreateFastEQ();
    SetWidgetsVisible(ChemistryNames(s_aNonEquilibriumRows), nKinetics == 1);
    SetWidgetsVisible(ChemistryNames(s_aEquilibriumRows), nKinetics == 0);
    SetWidgetsVisible(ChemistryNames(s_aTabulationRows), nKinetics == 0 && bTabulate);
}

// ---------------------------------------------------------------------------
// The model choices

void CSolverDataDock::StoreChemistryOption(int nCombo, int nIndex)
{
    if (m_bRefreshing)
        return;
    const SChemistryCombo& qCombo = s_aChemistryCombos[nCombo];
    const QVector<int>& qValues = qCombo.fnValues();
    // The combo gives a position, the settings hold a value, and the two need not be equal. The
    // table's first value is handed over as the fallback; value(0) gives 0 even for an empty
    // table.
    const qint64 nValue = OptionValueAt(qValues, nIndex, qValues.value(0));
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const QString sKey = QString::fromLatin1(qCombo.szKey);
    // The limiter may return early because the switch below has no case for it. The other combos
    // go on even when unchanged, since a refresh relies on this method to set their dependent
    // widgets.
    if (nCombo == NeqLimiterCombo && pSimulation->GetSolver().ReadInt(sKey) == nValue)
        return;
    // An unchanged value records no step: the bracket keeps only changes.
    EditSolver([&](CSolver& qSolver) { qSolver.WriteInt(sKey, nValue); });

    const Ui::CSolverChemistryPage& u = *m_pChemistryUi;
    // Brings the dependent widgets in line with the new value. The refresh comes through here too,
    // so a dependency added here covers both a user's choice and a selection the refresh changes.
    switch (nCombo) {
    case ChemicalKineticsCombo:
        ApplyKineticsVisibility(nValue);
        break;
    case ThermalRelaxationCombo:
        u.m_pVibrationalTemperatureT->setVisible(nValue == 1);
        u.m_pVibrationalTemperatureE->setVisible(nValue == 1);
        break;
    // The viscous model can be chosen only with transport value 1; its stored value is not touched
    // when the combo is disabled.
    case TransportModelCombo:
        u.m_pViscousModelT->setEnabled(nValue == 1);
        u.m_pViscousModelCB->setEnabled(nValue == 1);
        break;
    // Mass diffusion values 0 and 1 take a number; for other values the number stays stored but
    // cannot be edited.
    case MassDiffusionCombo:
        u.m_pMassDiffusionValueT->setEnabled(nValue == 0 || nValue == 1);
        u.m_pMassDiffusionValueE->setEnabled(nValue == 0 || nValue == 1);
        break;
    // Set although SetUpChemistryPage hides these widgets, so their state stays right for scheme
    // 5.
    case NeqSchemeCombo:
        u.m_pNeqSubIterT->setEnabled(nValue == 5);
        u.m_pNeqSubIterE->setEnabled(nValue == 5);
        break;
    default:
        break;
    }
}

// This slot and those after it only name their row of the table. Their names follow Qt's
// on_object_signal pattern, which connectSlotsByName matches as text, so a widget and its slot
// have to be renamed together.
void CSolverDataDock::on_m_pChemicalKineticsCB_currentIndexChanged(int nIndex)
{
    StoreChemistryOption(ChemicalKineticsCombo, nIndex);
}

void CSolverDataDock::on_m_pThermalRelaxationCB_currentIndexChanged(int nIndex)
{
    StoreChemistryOption(ThermalRelaxationCombo, nIndex);
}

void CSolverDataDock::on_m_pThermodynamicalPropertiesCB_currentIndexChanged(int nIndex)
{
    StoreChemistryOption(ThermodynamicalPropertiesCombo, nIndex);
}

void CSolverDataDock::on_m_pTransportModelCB_currentIndexChanged(int nIndex)
{
    StoreChemistryOption(TransportModelCombo, nIndex);
}

void CSolverDataDock::on_m_pViscousModelCB_currentIndexChanged(int nIndex)
{
    StoreChemistryOption(ViscousModelCombo, nIndex);
}

void CSolverDataDock::on_m_pMassDiffusionCB_currentIndexChanged(int nIndex)
{
    StoreChemistryOption(MassDiffusionCombo, nIndex);
}

void CSolverDataDock::on_m_pChemicalEquillibriumCB_currentIndexChanged(int nIndex)
{
    StoreChemistryOption(ChemicalEquillibriumCombo, nIndex);
}

void CSolverDataDock::on_m_pNeqModelLimiterCB_currentIndexChanged(int nIndex)
{
    StoreChemistryOption(NeqLimiterCombo, nIndex);
}

void CSolverDataDock::on_m_pNeqModelSchemeCB_currentIndexChanged(int nIndex)
{
    StoreChemistryOption(NeqSchemeCombo, nIndex);
}

void CSolverDataDock::on_m_pNeqSubIterE_valueChanged(int nValue)
{
    // Without this test the setValue in RefreshChemistryModels would store the shown number again.
    if (m_bRefreshing)
        return;
    EditSolver([&](CSolver& qSolver) { qSolver.WriteInt("Mulv.NeqSubIterAmount", nValue); });
}

// Stores or reapplies the preset, then sets what may be edited under it. The refresh also calls it
// directly, with the guard lifted; under the guard it does nothing.
void CSolverDataDock::on_m_pMCGPresetCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing)
        return;
    const QVector<int>& qPresets = GetKovraMCGPresetValues();
    const qint64 nPreset = OptionValueAt(qPresets, nIndex, qPresets.value(0));
    CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    // The stored preset is applied again outside any step of its own.
    if (pSimulation->GetSolver().GetMulvMCGPreset() == nPreset)
        pSimulation->GetSolver().SetMulvMCGPreset(nPreset);
    else
        EditSolver([&](CSolver& qSolver) { qSolver.SetMulvMCGPreset(nPreset); });
    // The reactions file needs preset 0, while the component buttons work for each open preset:
    // with 6 the buttons are enabled and the file is not.
    SetWidgetsEnabled({"m_pReactionsFileT", "m_pReactionsFileE", "m_pReactionsFileB"}, nPreset == 0);
    SetWidgetsEnabled({"m_pRemoveComponentB", "m_pAddComponentB"}, IsOpenPreset(nPreset));
    // A preset that is not open decides the components itself, so the table is filled again from
    // the solver. An open one leaves the rows as they are.
    if (!IsOpenPreset(nPreset))
        RefreshComponentsTable();
}

// clicked comes from the user and not from setChecked, so no guard test is needed; a state equal
// to the stored one is dropped before it reaches EditSolver.
void CSolverDataDock::on_m_pDisableChemicalKineticsCB_clicked(bool bChecked)
{
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation || pSimulation->GetSolver().ReadBool("Mulv.DisableChemicalKinetics") == bChecked)
        return;
    EditSolver([&](CSolver& qSolver) { qSolver.WriteBool("Mulv.DisableChemicalKinetics", bChecked); });
}

void CSolverDataDock::on_m_pTabulateCB_clicked(bool bChecked)
{
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation || pSimulation->GetSolver().GetMulvCreateFastEQ() == bChecked)
        return;
    EditSolver([&](CSolver& qSolver) { qSolver.WriteBool("Mulv.CreateFastEQ", bChecked); });
    // Reads the flag back from the solver instead of using bChecked, so the rows follow what is
    // stored even if the edit did not go through. Kinetics need not be tested, as the check box
    // itself shows only for kinetics 0.
    SetWidgetsVisible(ChemistryNames(s_aTabulationRows), pSimulation->GetSolver().GetMulvCreateFastEQ());
}

// ---------------------------------------------------------------------------
// Numbers and paths

void CSolverDataDock::StoreChemistryNumber(QLineEdit* pEdit, const QString& sKey, bool bInteger)
{
    // editingFinished also comes when the field merely loses focus. setText clears the modified
    // flag, so a field the user did not type in is not converted back over the stored number.
    if (m_bRefreshing || !pEdit->isModified())
        return;
    const QString sText = pEdit->text();
    double dValue = 0.0;
    // An emptied field means the default, which the next refresh again shows as empty.
    if (sText.isEmpty()) {
        dValue = bInteger ? double(CSolver::DefaultInt(sKey)) : CSolver::DefaultDouble(sKey);
    } else {
        bool bOk = false;
        // A whole number must fit an int and be plain decimal: "1e3" is refused for the resolution
        // but reads as 1000 in the other fields.
        dValue = bInteger ? double(sText.toInt(&bOk, 10)) : sText.toDouble(&bOk);
        if (!bOk || !std::isfinite(dValue) || dValue < 0)
            return;
    }
    const bool bStored = EditSolver([&](CSolver& qSolver) {
        // The detour through a double loses nothing, as a double holds every 32-bit integer
        // exactly.
        if (bInteger)
            qSolver.WriteInt(sKey, qint64(dValue));
        else
            qSolver.WriteDouble(sKey, dValue);
    });
    // Cleared only after a successful store, so a failed one is tried again when editing next
    // finishes.
    if (bStored)
        pEdit->setModified(false);
}

void CSolverDataDock::on_m_pMassDiffusionValueE_editingFinished()
{
    StoreChemistryNumber(m_pChemistryUi->m_pMassDiffusionValueE, "Mulv.MassDiffusionValue", false);
}

void CSolverDataDock::on_m_pTurbSchmidtE_editingFinished()
{
    StoreChemistryNumber(m_pChemistryUi->m_pTurbSchmidtE, "Mulv.TurbSchmidtValue", false);
}

void CSolverDataDock::on_m_pVibrationalTemperatureE_editingFinished()
{
    StoreChemistryNumber(m_pChemistryUi->m_pVibrationalTemperatureE, "Mulv.VibTemperature", false);
}

void CSolverDataDock::on_m_pTabulationResolutionE_editingFinished()
{
    // The one entry stored as an integer; the flag has to match the ReadInt with which the refresh
    // reads this key.
    StoreChemistryNumber(m_pChemistryUi->m_pTabulationResolutionE, "Mulv.TabulationResolution", true);
}

void CSolverDataDock::on_m_pTabulatePMinE_editingFinished()
{
    StoreChemistryNumber(m_pChemistryUi->m_pTabulatePMinE, "Mulv.TabulationPressureMin", false);
}

void CSolverDataDock::on_m_pTabulatePMaxE_editingFinished()
{
    StoreChemistryNumber(m_pChemistryUi->m_pTabulatePMaxE, "Mulv.TabulationPressureMax", false);
}

void CSolverDataDock::on_m_pTabulateTMinE_editingFinished()
{
    StoreChemistryNumber(m_pChemistryUi->m_pTabulateTMinE, "Mulv.TabulationTemperatureMin", false);
}

void CSolverDataDock::on_m_pTabulateTMaxE_editingFinished()
{
    StoreChemistryNumber(m_pChemistryUi->m_pTabulateTMaxE, "Mulv.TabulationTemperatureMax", false);
}

void CSolverDataDock::StoreChemistryPath(const QString& sText, const QString& sKey)
{
    // The path goes onto a line of the solver's input: a line break in it
    // would start a line of its own, so such a text is not stored.
    if (m_bRefreshing || HasLineBreak(sText))
        return;
    EditSolver([&](CSolver& qSolver) { qSolver.WriteText(sKey, sText); });
}

// Runs on each change of the text, typed or set by code, and so stores the path without waiting
// for the end of editing. A text of 249 characters is stored and one of 250 is not; the settings
// then keep the last path that was accepted.
void CSolverDataDock::on_m_pReactionsFileE_textChanged(const QString& sText)
{
    if (sText.size() >= s_nReactionFileTextLimit)
        return;
    StoreChemistryPath(sText, "Mulv.ReactionFile");
}

void CSolverDataDock::on_m_pCanteraDBFileE_editingFinished()
{
    StoreChemistryPath(m_pChemistryUi->m_pCanteraDBFileE->text(), "Mulv.CanteraDBFile");
}

void CSolverDataDock::on_m_pFastEQDBPathE_editingFinished()
{
    StoreChemistryPath(m_pChemistryUi->m_pFastEQDBPathE->text(), "Mulv.FastEQDBPath");
}

void CSolverDataDock::on_m_pCanteraDBFileB_clicked()
{
    QLineEdit* pEdit = m_pChemistryUi->m_pCanteraDBFileE;
    const QString sFile = UserPrompt()->GetOpenFileName(tr("Select cantera db file"),
                                                        FirstDialogDirectory(pEdit->text()), tr("All Files (*)"));
    if (sFile.isEmpty())
        return;
    pEdit->setText(sFile);
    // setText does not emit editingFinished, so the slot is called by hand to store the chosen
    // file.
    on_m_pCanteraDBFileE_editingFinished();
}

void CSolverDataDock::on_m_pFastEQDBPathB_clicked()
{
    const QString sFolder = UserPrompt()->GetExistingDirectory(tr("Select FastEQ Path"), FirstDialogDirectory(QString()));
    if (sFolder.isEmpty())
        return;
    m_pChemistryUi->m_pFastEQDBPathE->setText(sFolder);
    // As with the Cantera file, setting the text alone would leave the folder unstored.
    on_m_pFastEQDBPathE_editingFinished();
}

// ---------------------------------------------------------------------------
// The components table

void CSolverDataDock::RefreshComponentsTable()
{
    // Filling changes cells and the inert entry, and their slots must not take that for the user's
    // edits. The earlier guard value is restored, so the method can be called both inside and
    // outside a refresh.
    const bool bGuard = m_bRefreshing;
    m_bRefreshing = true;
    FillComponentsTable();
    m_bRefreshing = bGuard;
}

// Builds one row per active component, in the order GetMulvActiveIds gives. It is to be called
// through RefreshComponentsTable, which holds the guard. The simulation is not const here because
// the fill may store a new inert component.
void CSolverDataDock::FillComponentsTable()
{
    CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    Ui::CSolverChemistryPage& u = *m_pChemistryUi;
    CSolver& qSolver = pSimulation->GetSolver();
    const QVector<qint64> qActive = qSolver.GetMulvActiveIds();
    const QStringList& qComponents = GetMulvComponentList();
    // Items need no deletion here: the table owns them, frees those of dropped rows and replaces
    // the others in setItem.
    u.m_pComponentsTable->setRowCount(qActive.size());
    qint64 nInert = qSolver.GetMulvDominantComponent();
    // With no active component there is no first one to fall back on, so the entry is cleared and
    // the stored inert component stays untouched.
    if (qActive.isEmpty()) {
        u.m_pDominantComponentE->setText(QString());
        return;
    }
    if (!qActive.contains(nInert)) {
        // The inert component is repaired as part of the state shown, with
        // no step of its own.
        nInert = qActive.first();
        qSolver.SetMulvDominantComponent(nInert);
    }
    // The entry names the inert component the table marks.
    u.m_pDominantComponentE->setText(qComponents.value(int(nInert)));
    const CPreferences& qPreferences = CPreferences::Instance();
    for (int nRow = 0; nRow < qActive.size(); ++nRow) {
        const qint64 nComponent = qActive.at(nRow);
        // An index past the list (a component file that changed) shows its number.
        const QString sName = nComponent >= 0 && nComponent < qComponents.size() ? qComponents.at(int(nComponent))
                                                                                 : QString::number(nComponent);
        auto* pName = new QTableWidgetItem(sName);
        // Names cannot be edited, because ComponentOfRow finds the component by this text.
        pName->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        qPreferences.ApplyFontIncToTableItem(pName, false);
        u.m_pComponentsTable->setItem(nRow, 0, pName);
        QTableWidgetItem* pFraction = nullptr;
        // The inert row shows a word in place of its fraction and cannot be edited, so the word
        // never reaches the number check in the itemChanged slot.
        if (nComponent == nInert) {
            pFraction = new QTableWidgetItem(tr("Inert"));
            pFraction->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        } else {
            // Shows up to ten significant digits: 0.1234567890123 appears as 0.123456789. The full
            // number stays stored until the user edits the cell.
            pFraction = new QTableWidgetItem(QString::number(qSolver.GetMulvComponentFraction(nComponent), 'g', 10));
            pFraction->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        }
        qPreferences.ApplyFontIncToTableItem(pFraction, false);
        u.m_pComponentsTable->setItem(nRow, 1, pFraction);
        if (nComponent == nInert)
            u.m_pComponentsTable->SetRowBackground(nRow, QColor(Qt::lightGray));
    }
}

// Only shows the name and, unlike the table fill, never changes the solver; an index outside the
// list shows as empty.
void CSolverDataDock::ShowDominantComponent(const CSolver& qSolver)
{
    const qint64 nInert = qSolver.GetMulvDominantComponent();
    const QStringList& qComponents = GetMulvComponentList();
    m_pChemistryUi->m_pDominantComponentE->setText(nInert >= 0 && nInert < qComponents.size()
                                                       ? qComponents.at(int(nInert))
                                                       : QString());
}

// Goes from a row to a component by its name, not by its position. A row that shows a bare number,
// for an index past the list, gives -1 unless a component has that name, and the callers then skip
// it.
qint64 CSolverDataDock::ComponentOfRow(int nRow) const
{
    const QTableWidgetItem* pName = m_pChemistryUi->m_pComponentsTable->item(nRow, 0);
    return pName ? GetMulvComponentList().indexOf(pName->text()) : -1;
}

void CSolverDataDock::on_m_pComponentsTable_itemChanged(QTableWidgetItem* pItem)
{
    // Of the user's changes only those in the fraction column count; the guard keeps out the ones
    // made by the fill and by the reset below.
    if (m_bRefreshing || !pItem || pItem->column() != 1)
        return;
    if (!FindSimulation())
        return;
    const qint64 nComponent = ComponentOfRow(pItem->row());
    if (nComponent < 0)
        return;
    const double dStored = FindSimulation()->GetSolver().GetMulvComponentFraction(nComponent);
    bool bOk = false;
    const QString sText = pItem->text();
    const double dValue = sText.toDouble(&bOk);
    // Accepts numbers above 0 up to and including 100: 0 and 100.5 are refused, 100 is stored.
    // Writing !(dValue > 0) instead of dValue <= 0 also refuses NaN, for which both comparisons
    // are false.
    if (sText.isEmpty() || !bOk || !(dValue > 0) || dValue > 100) {
        // Refused: the stored fraction comes back with all its digits, and
        // nothing is stored.
        const bool bGuard = m_bRefreshing;
        // setText emits itemChanged again; the guard stops this slot from running on its own
        // reset.
        m_bRefreshing = true;
        pItem->setText(QString::number(dStored, 'g', 10));
        m_bRefreshing = bGuard;
        return;
    }
    // Stores this one fraction; the slot neither rescales the other rows nor refills the table.
    EditSolver([&](CSolver& qSolver) { qSolver.SetMulvComponentFraction(nComponent, dValue); });
}

// Completes what is typed with the names that begin with it, upper or lower case alike. The names
// come from the table's rows, so only active components are offered. During a refresh the list
// stays empty, so the text being set is not completed.
void CSolverDataDock::on_m_pDominantComponentE_textChanged(const QString& sText)
{
    QStringList qNames;
    if (!m_bRefreshing) {
        const CTableWidget* pTable = m_pChemistryUi->m_pComponentsTable;
        for (int nRow = 0; nRow < pTable->rowCount(); ++nRow)
            if (const QTableWidgetItem* pName = pTable->item(nRow, 0))
                if (pName->text().startsWith(sText, Qt::CaseInsensitive))
                    qNames << pName->text();
    }
    auto* pCompleter = new QCompleter(qNames, m_pChemistryUi->m_pDominantComponentE);
    pCompleter->setCompletionMode(QCompleter::InlineCompletion);
    // A new completer is made for each change of the text, so the previous one is released here
    // and they do not pile up on the entry.
    if (QCompleter* pOld = m_pChemistryUi->m_pDominantComponentE->completer())
        pOld->deleteLater();
    m_pChemistryUi->m_pDominantComponentE->setCompleter(pCompleter);
}

void CSolverDataDock::on_m_pDominantComponentE_returnPressed()
{
    // The typed text is put in capitals before an exact lookup, so "n2" finds "N2". A name that is
    // not in the list changes nothing.
    const qint64 nComponent = GetMulvComponentList().indexOf(m_pChemistryUi->m_pDominantComponentE->text().toUpper());
    if (nComponent < 0)
        return;
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const CSolver& qSolver = pSimulation->GetSolver();
    // Only an active component can become the inert one, and a component with no stored flag
    // counts as inactive. Choosing the present inert component again records no step.
    if (!qSolver.GetBool(ComponentKey("Active", nComponent), false) || qSolver.GetMulvDominantComponent() == nComponent)
        return;
    EditSolver([&](CSolver& qEdited) { qEdited.SetMulvDominantComponent(nComponent); });
    // The refill moves the "Inert" mark and gives the former inert row its editable fraction back.
    RefreshComponentsTable();
}

void CSolverDataDock::on_m_pSetDefaultFractionB_clicked()
{
    if (!FindSimulation())
        return;
    if (!UserPrompt()->Question(tr("Reset Fractions"), tr("Would you like to reset the components' fraction?")))
        return;
    // Drops the whole group of stored fractions in one step; the refill then shows what
    // GetMulvComponentFraction gives without them.
    EditSolver([](CSolver& qSolver) { qSolver.RemovePack("Mulv.ComponentFraction"); });
    RefreshComponentsTable();
}

void CSolverDataDock::on_m_pRemoveComponentB_clicked()
{
    const CKovraSimulation* pSimulation = FindSimulation();
    // Tests the stored preset itself and does not rely on the button being disabled.
    if (!pSimulation || !IsOpenPreset(pSimulation->GetSolver().GetMulvMCGPreset()))
        return;
    QVector<qint64> qRemoved;
    // selectedItems lists cells, so a row with both cells selected comes twice; the contains test
    // keeps its component once.
    for (const QTableWidgetItem* pItem : m_pChemistryUi->m_pComponentsTable->selectedItems()) {
        const qint64 nComponent = ComponentOfRow(pItem->row());
        if (nComponent >= 0 && !qRemoved.contains(nComponent))
            qRemoved << nComponent;
    }
    if (qRemoved.isEmpty())
        return;
    // All removals go into one EditSolver call and so form a single step.
    EditSolver([&](CSolver& qSolver) {
        for (qint64 nComponent : qRemoved)
            qSolver.SetMulvComponentActive(nComponent, false);
    });
    // If the inert component was among those removed, the refill names another: with 3, 5 and 8
    // active and 3 inert, removing 3 makes 5 the inert one.
    RefreshComponentsTable();
}

void CSolverDataDock::on_m_pAddComponentB_clicked()
{
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation || !IsOpenPreset(pSimulation->GetSolver().GetMulvMCGPreset()))
        return;
    const QStringList& qComponents = GetMulvComponentList();
    const QVector<qint64> qActive = pSimulation->GetSolver().GetMulvActiveIds();
    // The two lists grow together, so a dialog row leads back to its component. With four
    // components of which 0 and 2 are active, rows 0 and 1 stand for components 1 and 3.
    QStringList qNames;
    QVector<qint64> qIndices;
    for (int i = 0; i < qComponents.size(); ++i)
        if (!qActive.contains(i)) {
            qNames << qComponents.at(i);
            qIndices << i;
        }
    CListDialog qDialog(nullptr);
    qDialog.setWindowTitle(tr("Append Components"));
    qDialog.SetColumnCount(1);
    qDialog.SetHeaderLabel(tr("Component"));
    qDialog.SetFilterVisible(true, Qt::CaseSensitive);
    qDialog.SetSelectionMode(QAbstractItemView::ExtendedSelection);
    qDialog.SetColumnTexts(qNames, 0, false);
    if (qDialog.Run() != QDialog::Accepted || qDialog.m_qSelectedRowList.isEmpty())
        return;
    const QVector<qint64> qRows = qDialog.m_qSelectedRowList;
    EditSolver([&](CSolver& qSolver) {
        // Rows are positions in the list offered, not component numbers, so they go through
        // qIndices; a row outside it is skipped.
        for (qint64 nRow : qRows)
            if (nRow >= 0 && nRow < qIndices.size())
                qSolver.SetMulvComponentActive(qIndices.at(int(nRow)), true);
    });
    RefreshComponentsTable();
}

void CSolverDataDock::on_m_pReactionsFileB_clicked()
{
    QLineEdit* pEdit = m_pChemistryUi->m_pReactionsFileE;
    const QString sFile = UserPrompt()->GetOpenFileName(tr("Select reactions file"),
                                                        FirstDialogDirectory(pEdit->text()), tr("All Files (*)"));
    // Picking the file already shown does nothing, so the species question is not asked again.
    if (sFile.isEmpty() || sFile == pEdit->text())
        return;
    // The textChanged slot stores the path, so no store follows here as it does for the Cantera
    // file.
    pEdit->setText(sFile);
    ReadReactionSpecies(sFile);
    // A file in which no species is found keeps its path in the entry but raises no question.
    if (m_qReactionSpecies.isEmpty() || !FindSimulation())
        return;
    CMultiChoiceDialog qDialog(nullptr);
    qDialog.SetChoiceCount(3);
    qDialog.SetChoiceTexts({tr("Append species"), tr("Replace species"), tr("Ignore")});
    qDialog.SetTitle(tr("The selected reaction file contains %1 species. What would you like to do?")
                         .arg(m_qReactionSpecies.size()));
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    // The number is the position in the choice texts: 0 appends and 1 replaces. Anything else
    // leaves the components alone, while the new path remains.
    const qint64 nChoice = qDialog.GetChoice();
    if (nChoice != 0 && nChoice != 1)
        return;
    // A copy, because ReadReactionSpecies reassigns the member whenever the page is refreshed.
    const QVector<qint64> qSpecies = m_qReactionSpecies;
    EditSolver([&](CSolver& qSolver) {
        // The file's species are activated first and the others switched off afterwards, so the
        // active list does not run empty in between. With 1 and 4 active and a file holding 4 and
        // 7, appending gives 1, 4 and 7, replacing gives 4 and 7.
        for (qint64 nComponent : qSpecies)
            qSolver.SetMulvComponentActive(nComponent, true);
        if (nChoice == 1)
            for (qint64 nComponent : qSolver.GetMulvActiveIds())
                if (!qSpecies.contains(nComponent))
                    qSolver.SetMulvComponentActive(nComponent, false);
    });
    RefreshComponentsTable();
}

// Replaces the remembered species with those of the given file, as indices into
// GetMulvComponentList(). An empty path clears them without reading a file.
void CSolverDataDock::ReadReactionSpecies(const QString& sPath)
{
    m_qReactionSpecies = sPath.isEmpty() ? QVector<qint64>() : ReadReactionFileSpecies(sPath, GetMulvComponentList());
}
