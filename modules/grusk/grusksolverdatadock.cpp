/*
 * Shows the settings of a Grusk simulation in the solver dock and writes user edits back to its
 * pack. RefreshAll carries values from the pack to the widgets while m_bRefreshing is set; the
 * edit slots carry them back through the Store helpers, with the same keys and defaults. The
 * simulation type steers the form: ApplySimulationType picks the visible widgets and the time
 * marchings on offer, and ApplyTimeMarching enables the step fields. The base class serves the
 * pages shared with other unstructured solvers, and the hooks at the end give it the Grusk lists.
 */
#include "modules/grusk/grusksolverdatadock.h"

#include "core/item.h"
#include "core/numbertext.h"
#include "core/preferences.h"
#include "modules/grusk/gruskkeywords.h"
#include "modules/grusk/gruskscopedialog.h"
#include "modules/grusk/grusksimulation.h"
#include "ui_grusksolverdatadock.h"

#include <QScopedValueRollback>
#include <QSignalBlocker>

namespace {

// Appends one entry per value, with the text the table gives that value.
void FillGruskCombo(QComboBox* pCombo, const QVector<int>& qValues, const QStringList& qTexts)
{
    // The text is looked up by value, not by position: the values 0 and 2 with the texts A, B, C
    // give the entries A and C. A value beyond the texts still adds an entry, an empty one, so
    // combo positions keep matching positions in the value list.
    for (int nValue : qValues)
        pCombo->addItem(qTexts.value(nValue));
}

} // namespace

CGruskSolverDataDock::CGruskSolverDataDock(QWidget* pParent)
    : CUnsSolverDataDock(CGruskSimulation::ModuleId, pParent)
    , m_pUi(new Ui::CGruskSolverDataDock)
{
    // One material is the lower bound that RefreshAll also keeps; it holds until a simulation is
    // shown and its blocks are counted.
    m_nMaterialCountLimit = 1;
    // Creates the widgets that everything below uses, and connects the slots named
    // on_<widget>_<signal> by their names. Renaming a widget or such a slot breaks the connection
    // without a compile error.
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    InitialiseForm();
}

// Frees only the struct of pointers; the widgets themselves are children of the dock and are
// deleted by Qt with it.
CGruskSolverDataDock::~CGruskSolverDataDock() { delete m_pUi; }

void CGruskSolverDataDock::InitialiseForm()
{
    Ui::CGruskSolverDataDock& qUi = *m_pUi;
    // Reset before the combo boxes are filled: adding the first entry to an empty box makes Qt
    // report index 0, and the slots are already connected at this point.
    m_nSimulationId = -1;
    m_bRefreshing = false;
    m_nCurrentMaterialIndex = 0;

    FillGruskCombo(qUi.m_pEOSCB, GetGruskEOSValues(), GetGruskEOSTexts());
    FillTimeMarchingCombo(false);
    FillGruskCombo(qUi.m_pMethodCB, GetGruskMethodValues(), GetGruskMethodTexts());
    FillGruskCombo(qUi.m_pOutputFileFormatCB, GetGruskOutputFileFormatValues(), GetGruskOutputFileFormatTexts());

    SetSharedWidgets(SUnsSolverDockWidgets::Of(qUi), true);
    qUi.m_pAblationFilesTable->m_nId = ComponentsTable;
    connect(qUi.m_pAblationFilesTable, &CTableWidget::SignalDeleteItem, this, &CGruskSolverDataDock::SlotDeleteItem);
    qUi.m_pToolBox->setCurrentIndex(0);

    changeVisibilityOfAblation_DecompositionSystemTo(false, m_pUi);
    changeVisibilityOfAblation_gas_typeISystemTo(false, m_pUi);
    changeVisibilityOfAblation_grid_movementSystemTo(false, m_pUi);
    // Checked to agree with the stored default of true. setChecked does not emit clicked, so the
    // slot that stores the setting does not run. ApplySimulationType reads this state even while
    // the box is hidden.
    qUi.m_pSurfaceRecessionB->setChecked(true);
    qUi.m_pSurfaceRecessionB->hide();

    // The heat-transfer rows move from their own page onto the materials page.
    const int nHeatPage = qUi.m_pToolBox->indexOf(qUi.m_pTurbulenceModelPage);
    // removeItem takes the page out of the tool box without deleting it, so the row widgets
    // survive and can be placed elsewhere.
    if (nHeatPage >= 0)
        qUi.m_pToolBox->removeItem(nHeatPage);
    qUi.m_pTurbulenceModelPage->hide();
    auto* pContainer = new QWidget(qUi.m_pAblationPage);
    // ApplySimulationType finds the container by this name, so both strings have to stay equal.
    pContainer->setObjectName("m_pHeatTransferContainer");
    auto* pHeatGrid = new QGridLayout(pContainer);
    pHeatGrid->setContentsMargins(0, 0, 0, 0);
    // Adding a widget to this grid makes it a child of the container, which is what lets one
    // setVisible call on the container show or hide all six.
    pHeatGrid->addWidget(qUi.m_pKappaT, 0, 0);
    pHeatGrid->addWidget(qUi.m_pKappaE, 0, 1);
    pHeatGrid->addWidget(qUi.m_pRcpT, 1, 0);
    pHeatGrid->addWidget(qUi.m_pRcpE, 1, 1);
    pHeatGrid->addWidget(qUi.m_pVolSourceT, 2, 0);
    pHeatGrid->addWidget(qUi.m_pVolSourceE, 2, 1);
    // The empty fourth row takes the spare height and keeps the three rows together at the top.
    pHeatGrid->setRowStretch(3, 1);
    if (auto* pMaterialsGrid = qobject_cast<QGridLayout*>(qUi.m_pAblationPage->layout()))
        pMaterialsGrid->addWidget(pContainer, 1, 0, 1, 6);

    // Has to follow the creation of the container, otherwise the heat-transfer rows would not get
    // their first visibility.
    ApplySimulationType(qUi.m_pSimulationTypeCB->currentIndex());
    m_bRefreshing = false;
}

CGruskSimulation* CGruskSolverDataDock::FindSimulation() const
{
    // Null both when there is no simulation and when the one found is of another kind, so callers
    // test a single pointer.
    return dynamic_cast<CGruskSimulation*>(FindUnsSimulation());
}

// ---------------------------------------------------------------------------
// Refresh.

void CGruskSolverDataDock::ClearTables()
{
    Ui::CGruskSolverDataDock& qUi = *m_pUi;
    // Restores the former value instead of setting false, so a call made in the middle of a
    // refresh does not end that refresh's protection early.
    const QScopedValueRollback<bool> qRefreshing(m_bRefreshing, true);
    ClearFileTables();
    qUi.m_pAblationFilesTable->setRowCount(0);
    FitTableHeightToRows(qUi.m_pAblationFilesTable, 2);
    update();
}

// Reads the whole pack into the form. Without a simulation it disables the tool box and empties
// the tables, while the plain edits keep their last text.
void CGruskSolverDataDock::RefreshAll()
{
    Ui::CGruskSolverDataDock& qUi = *m_pUi;
    CGruskSimulation* pSimulation = FindSimulation();
    qUi.m_pToolBox->setEnabled(pSimulation != nullptr);
    if (!pSimulation) {
        ClearTables();
        return;
    }
    const CGruskSolver& qSolver = pSimulation->GetSolver();
    // Setting values below makes some widgets report a change; with this flag on, the slots treat
    // that as a refresh and not as a user's edit. It has to stay on until the last widget is
    // filled.
    m_bRefreshing = true;

    qUi.m_pPressureE->setText(NumberText(qSolver.GetDouble("Flow.Pressure", 101325)));
    qUi.m_pTemperatureE->setText(NumberText(qSolver.GetDouble("Flow.Temperature", 288)));
    // The stored number is used directly as the combo position, here and for the method below, so
    // these value lists have to count from 0 without gaps. The time marching is instead looked up
    // in its list.
    qUi.m_pEOSCB->setCurrentIndex(int(qSolver.GetInt("Physical.EOS", 0)));
    qUi.m_pSurfaceRecessionB->setChecked(qSolver.GetBool("Physical.SurfaceRecession", true));
    const int nType = int(qSolver.GetInt("Physical.SimulationType", 0));
    qUi.m_pSimulationTypeCB->setCurrentIndex(nType);
    // Called directly because setCurrentIndex reports nothing when the index stays the same. It
    // also has to come before the marching is selected, since it refills that combo box for the
    // type.
    ApplySimulationType(qUi.m_pSimulationTypeCB->currentIndex());
    // Turns the stored value into a position in the list for this type. A value that the list does
    // not offer gives -1, which leaves the combo box without a selection.
    const int nMarching =
        GetGruskTimeMarchingValues(nType == 1).indexOf(int(qSolver.GetInt("Numerical.TimeMarching", 0)));
    qUi.m_pTimeMarchingCB->setCurrentIndex(nMarching);
    // The refilled box already stands at position 0, so selecting 0 would not emit a signal; the
    // direct call makes sure that the step fields follow the marching. With -1 it returns at once.
    on_m_pTimeMarchingCB_currentIndexChanged(nMarching);
    qUi.m_pMethodCB->setCurrentIndex(int(qSolver.GetInt("Numerical.Method", 0)));
    qUi.m_pUnderRelaxationE->setText(OptionalNumberText(qSolver.GetDouble("Numerical.Relaxation", NotSet)));
    qUi.m_pKappaE->setText(OptionalNumberText(qSolver.GetHeatTransfer("HeatTransfer.Kappa")));
    qUi.m_pRcpE->setText(OptionalNumberText(qSolver.GetHeatTransfer("HeatTransfer.Rcp")));
    qUi.m_pVolSourceE->setText(OptionalNumberText(qSolver.GetHeatTransfer("HeatTransfer.VolSource")));
    FillAblationSystemEdits(qSolver);

    qUi.m_pStepsE->setValue(int(qSolver.GetInt("Steps.StepCount", 1000)));
    qUi.m_pTimeStepE->setText(NumberText(qSolver.GetDouble("Steps.TimeStep", 0.1)));
    qUi.m_pIterationE->setValue(int(qSolver.GetInt("Steps.IterationCount", 1000)));
    qUi.m_pSaveEveryE->setValue(int(qSolver.GetInt("Steps.SaveCheckPointEvery", 200)));
    qUi.m_pSaveDirectoryE->setText(qSolver.GetString("Steps.SaveDirectory", QString()));
    // The switch governs only whether the number can be edited; the stored drop, or 6, is shown
    // either way.
    const bool bUseDrop = qSolver.GetBool("Steps.UseResConverge", false);
    qUi.m_pNSResDropT->setChecked(bUseDrop);
    qUi.m_pNSResDropE->setEnabled(bUseDrop);
    qUi.m_pNSResDropE->setValue(qSolver.GetDouble("Steps.ResConverge", 6));

    RefreshOutputFileList();
    RefreshLogFileList();
    RefreshTableFileList();

    // There can be as many materials as blocks, but never fewer than one: no block or one block
    // gives the limit 1 and a locked count, three blocks give 3 and an editable count.
    m_nMaterialCountLimit = qMax(1, pSimulation->GetItems(0).size());
    qUi.m_pMaterialCountE->setText(QString::number(qSolver.GetMaterialCount()));
    qUi.m_pMaterialCountE->setEnabled(pSimulation->GetItems(0).size() > 1);
    // Comes before the two calls below because it sets the current material back to the first,
    // which they then show.
    FillMaterialList(qSolver);
    refreshMaterialBlocksTable();
    refreshCurrentMaterialData();

    RefreshReferenceValues(qSolver);

    m_bRefreshing = false;
}

// Fills the four linear-solver fields of the four ablation systems from one table, so another
// system needs only another row.
void CGruskSolverDataDock::FillAblationSystemEdits(const CGruskSolver& qSolver)
{
    Ui::CGruskSolverDataDock& qUi = *m_pUi;
    struct SSystemEdits
    {
        const char* szSystem;
        QLineEdit* pRtol;
        QLineEdit* pKspType;
        QLineEdit* pMaxIter;
        QLineEdit* pPcType;
    };
    // The fields are matched by position in the order Rtol, KspTyp, MaxIter, PcType. All four are
    // line edits, so two swapped entries would compile and show each value in the wrong field.
    const SSystemEdits aSystems[] = {
        {"energy_eq", qUi.m_pAblation_energy_eqRtolE, qUi.m_pAblation_energy_eqKspTypeE,
         qUi.m_pAblation_energy_eqIterE, qUi.m_pAblation_energy_eqPcTypeE},
        {"decomposition", qUi.m_pablation_decompositionRtolE, qUi.m_pablation_decompositionKspTypeE,
         qUi.m_pablation_decompositionMaxE, qUi.m_pablation_decompositionPcTypeE},
        {"gas_typeI", qUi.m_pAblation_gas_typeIRtolE, qUi.m_pAblation_gas_typeIKspTypeE,
         qUi.m_pAblation_gas_typeIMaxIterE, qUi.m_pAblation_gas_typeIPcTypeE},
        {"grid_movement", qUi.m_pAblation_grid_movementRtolE, qUi.m_pAblation_grid_movementKspTypeE,
         qUi.m_pAblation_grid_movementMaxIterE, qUi.m_pAblation_grid_movementPcTypeE}};
    for (const SSystemEdits& s : aSystems) {
        // For "energy_eq" the prefix is "Numerical.Ablation_energy_eq.", with the final dot; the
        // edit slots below build the same keys.
        const QString sPrefix = QString("Numerical.Ablation_%1.").arg(s.szSystem);
        s.pRtol->setText(OptionalNumberText(qSolver.GetDouble(sPrefix + "Rtol", NotSet)));
        s.pKspType->setText(qSolver.GetString(sPrefix + "KspTyp", QString()));
        s.pMaxIter->setText(OptionalNumberText(qSolver.GetDouble(sPrefix + "MaxIter", NotSet)));
        s.pPcType->setText(qSolver.GetString(sPrefix + "PcType", QString()));
    }
}

void CGruskSolverDataDock::FillMaterialList(const CGruskSolver& qSolver)
{
    Ui::CGruskSolverDataDock& qUi = *m_pUi;
    // Clearing and refilling the list moves its current index several times; the flag marks those
    // moves as not made by the user. RefreshAll calls this with the flag already on and gets it
    // back unchanged.
    const QScopedValueRollback<bool> qRefreshing(m_bRefreshing, true);
    qUi.m_pCurrentMaterialCB->clear();
    for (int i = 0; i < qSolver.GetMaterialCount(); ++i)
        qUi.m_pCurrentMaterialCB->addItem(qSolver.GetMaterialName(i));
    m_nCurrentMaterialIndex = 0;
    // With no material the combo box stays at -1 while m_nCurrentMaterialIndex is 0, so code using
    // that member still has to allow for an empty group.
    qUi.m_pCurrentMaterialCB->setCurrentIndex(0);
}

// ---------------------------------------------------------------------------
// Initial condition, physical model, numerical scheme.

void CGruskSolverDataDock::on_m_pPressureE_editingFinished()
{
    // The default has to equal the one in RefreshAll, otherwise a pressure that is not stored
    // would show as one number and be compared with another. The same holds for the temperature
    // below.
    StoreEditedNumber(m_pUi->m_pPressureE, "Flow.Pressure", 101325, false);
}
void CGruskSolverDataDock::on_m_pTemperatureE_editingFinished()
{
    StoreEditedNumber(m_pUi->m_pTemperatureE, "Flow.Temperature", 288, false);
}

// The widgets of the materials page that only an ablation case uses. A new widget of this kind
// belongs in the list, or it would stay visible beside the heat-transfer rows of the other
// simulation type.
QList<QWidget*> CGruskSolverDataDock::GetAblationMaterialWidgets() const
{
    Ui::CGruskSolverDataDock& qUi = *m_pUi;
    return {qUi.m_pMaterialCountT,     qUi.m_pMaterialCountE,     qUi.m_pCurrentMaterialCB, qUi.m_pMaterialBlocksTable,
            qUi.label_2,               qUi.label,                 qUi.m_pAblationFilesTable, qUi.m_pAddAblationFilesB,
            qUi.m_pRemoveAblationFilesB, qUi.m_pVirginTableT,     qUi.m_pVirginTableE,      qUi.m_pVirginTableB,
            qUi.m_pCharTableT,         qUi.m_pCharTableE,         qUi.m_pCharTableB,        qUi.m_pGasTableT,
            qUi.m_pGasTableE,          qUi.m_pGasTableB,          qUi.m_pBTableT,           qUi.m_pBTableE,
            qUi.m_pBTableB,            qUi.m_pPermVT,             qUi.m_pPermVE,            qUi.m_pPermCT,
            qUi.m_pPermCE,             qUi.m_pPorosityT,          qUi.m_pPorosityE};
}

void CGruskSolverDataDock::FillTimeMarchingCombo(bool bAblation)
{
    // Refilled without reports: the marching rule runs where the caller
    // says, so that a stored marching the list does not offer leaves the
    // enabled states alone.
    QComboBox* pCombo = m_pUi->m_pTimeMarchingCB;
    // While signals are blocked, the refill silently ends at position 0, so a caller that needs
    // another marching has to select it and run the marching rule itself.
    const QSignalBlocker qBlocker(pCombo);
    pCombo->clear();
    // These texts have to stand in the same order as GetGruskTimeMarchingValues for the same type,
    // because the slot turns a position in this box into a value of that list.
    pCombo->addItems(GetGruskSimulationTypeTexts(bAblation));
}

// Adapts the form to the type at this position, 1 being ablation and anything else, -1 included,
// heat transfer. It changes widgets only and stores nothing, so RefreshAll can use it too.
void CGruskSolverDataDock::ApplySimulationType(int nIndex)
{
    Ui::CGruskSolverDataDock& qUi = *m_pUi;
    const bool bAblation = nIndex == 1;
    changeVisibilityOfAblation_DecompositionSystemTo(bAblation, m_pUi);
    changeVisibilityOfAblation_gas_typeISystemTo(bAblation, m_pUi);
    for (QWidget* pWidget : {static_cast<QWidget*>(qUi.m_pEOST), static_cast<QWidget*>(qUi.m_pEOSCB),
                             static_cast<QWidget*>(qUi.m_pFlowRegimeT_2),
                             static_cast<QWidget*>(qUi.m_pSurfaceRecessionB)})
        pWidget->setVisible(bAblation);
    // The grid-movement fields need both conditions: an ablation case with surface recession off
    // leaves them disabled, and so does a heat-transfer case with the box still checked.
    changeVisibilityOfAblation_grid_movementSystemTo(bAblation && qUi.m_pSurfaceRecessionB->isChecked(), m_pUi);
    // Heat-transfer rows and ablation widgets share one page, so exactly one of the two sets is
    // shown.
    if (QWidget* pContainer = qUi.m_pAblationPage->findChild<QWidget*>("m_pHeatTransferContainer"))
        pContainer->setVisible(!bAblation);
    for (QWidget* pWidget : GetAblationMaterialWidgets())
        pWidget->setVisible(bAblation);
    FillTimeMarchingCombo(bAblation);
}

void CGruskSolverDataDock::on_m_pSimulationTypeCB_currentIndexChanged(int nIndex)
{
    // Runs before the refresh check, because the form has to follow the type whoever changed it;
    // only the storing below is reserved for user changes.
    ApplySimulationType(nIndex);
    if (m_bRefreshing || nIndex < 0)
        return;
    // The type and the marching it allows change in one undo step.
    const bool bAblation = nIndex == 1;
    // Choosing type 1 stores type 1 with marching 1; type 0 stores marching 0. If the change is
    // not made, the marching is left alone too.
    if (!ChangePack([&](CDataPack& qPack) {
            qPack.SetInt("Physical.SimulationType", nIndex, 0);
            qPack.SetInt("Numerical.TimeMarching", bAblation ? 1 : 0, 0);
        }))
        return;
    m_pUi->m_pTimeMarchingCB->setCurrentIndex(0);
    // The refill has already put the box at 0, so the line above may emit nothing and the rule is
    // run directly. It reads the simulation type from the pack, which is why the pack had to
    // change first.
    on_m_pTimeMarchingCB_currentIndexChanged(0);
}

void CGruskSolverDataDock::on_m_pEOSCB_currentIndexChanged(int nIndex)
{
    StoreListValue("Physical.EOS", GetGruskEOSValues(), nIndex, 0);
}

void CGruskSolverDataDock::ApplyTimeMarching(int nValue)
{
    Ui::CGruskSolverDataDock& qUi = *m_pUi;
    // Value 0 is the steady case, which has no use for a step count or a time step. The Rcp field
    // follows the same rule, while the other heat-transfer fields stay enabled.
    const bool bUnsteady = nValue != 0;
    for (QWidget* pWidget : {static_cast<QWidget*>(qUi.m_pStepsT), static_cast<QWidget*>(qUi.m_pStepsE),
                             static_cast<QWidget*>(qUi.m_pTimeStepT), static_cast<QWidget*>(qUi.m_pTimeStepE),
                             static_cast<QWidget*>(qUi.m_pRcpE)})
        pWidget->setEnabled(bUnsteady);
}

void CGruskSolverDataDock::on_m_pTimeMarchingCB_currentIndexChanged(int nIndex)
{
    CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation || nIndex < 0)
        return;
    const bool bAblation = pSimulation->GetSolver().GetInt("Physical.SimulationType", 0) == 1;
    // The same position can mean different values for the two types, so the list is chosen by the
    // stored type. A position beyond the list gives -1 and changes nothing.
    const int nValue = GetGruskTimeMarchingValues(bAblation).value(nIndex, -1);
    if (nValue < 0)
        return;
    ApplyTimeMarching(nValue);
    StoreInt("Numerical.TimeMarching", nValue, 0);
}

void CGruskSolverDataDock::on_m_pMethodCB_currentIndexChanged(int nIndex)
{
    StoreListValue("Numerical.Method", GetGruskMethodValues(), nIndex, 0);
}

void CGruskSolverDataDock::StoreHeatTransfer(QLineEdit* pEdit, const QString& sKey)
{
    if (m_bRefreshing)
        return;
    const QString sText = pEdit->text().trimmed();
    double dValue = NotSet;
    // An empty field means not set. Text that is no finite number, such as "1e" halfway through
    // typing "1e5", is ignored and the last stored value stays.
    if (!sText.isEmpty() && !ParseFiniteNumber(sText, dValue))
        return;
    // One step: the real as typed, and no whole number of an older case
    // left beside it.
    ChangePack([&](CDataPack& qPack) {
        qPack.SetDouble(sKey, dValue, NotSet);
        // GetHeatTransfer falls back to the whole number when no real is set. If an older case
        // holds 400 and the user empties the field, leaving this out would bring the 400 back at
        // the next refresh.
        qPack.SetInt(sKey, qint64(NotSet), qint64(NotSet));
    });
}

// Stores an optional number as a whole number or a real. An empty field clears the setting, and
// text that does not parse leaves the stored value as it was.
void CGruskSolverDataDock::StoreOptionalNumber(QLineEdit* pEdit, const QString& sKey, bool bInteger)
{
    if (m_bRefreshing || sKey.isEmpty())
        return;
    const QString sText = pEdit->text().trimmed();
    // The not-set number removes the key.
    if (bInteger) {
        // Empty text counts as valid and becomes the not-set number. "12" stores 12, while "1.5"
        // fails toLongLong and stores nothing. Typing 999999 itself has the same effect as an
        // empty field.
        bool bOk = sText.isEmpty();
        const qint64 nValue = bOk ? qint64(NotSet) : sText.toLongLong(&bOk);
        if (bOk)
            StoreInt(sKey, nValue, qint64(NotSet));
        return;
    }
    if (sText.isEmpty()) {
        StoreDouble(sKey, NotSet, NotSet);
        return;
    }
    double dValue = 0;
    if (ParseFiniteNumber(sText, dValue))
        StoreDouble(sKey, dValue, NotSet);
}

void CGruskSolverDataDock::on_m_pUnderRelaxationE_textEdited()
{
    // textEdited fires on each keystroke but not on setText, so filling the form in RefreshAll
    // does not reach this slot.
    StoreOptionalNumber(m_pUi->m_pUnderRelaxationE, "Numerical.Relaxation");
}

// ---------------------------------------------------------------------------
// Steps and reference values.

void CGruskSolverDataDock::on_m_pIterationE_valueChanged(int nValue) { StoreInt("Steps.IterationCount", nValue, 1000); }

void CGruskSolverDataDock::on_m_pNSResDropT_clicked(bool bChecked)
{
    StoreResidualDrop(bChecked, false);
    // Keeps the number's enabled state in step with the switch, as RefreshAll does for a stored
    // case; setChecked there does not emit clicked.
    m_pUi->m_pNSResDropE->setEnabled(bChecked);
}



// ---------------------------------------------------------------------------
// Surface recession and the ablation systems' linear solvers.

void CGruskSolverDataDock::on_m_pSurfaceRecessionB_clicked()
{
    const bool bChecked = m_pUi->m_pSurfaceRecessionB->isChecked();
    // The simulation type needs no check here, because the box is shown only for ablation, the one
    // type in which these fields may be enabled.
    changeVisibilityOfAblation_grid_movementSystemTo(bChecked, m_pUi);
    StoreBool("Physical.SurfaceRecession", bChecked, true);
}

// Enables or greys out the four fields and leaves them on the page, as the two functions after it
// do for their systems.
void CGruskSolverDataDock::changeVisibilityOfAblation_DecompositionSystemTo(bool bEnabled, Ui::CGruskSolverDataDock* pUi)
{
    for (QWidget* pEdit : QList<QWidget*>{pUi->m_pablation_decompositionRtolE, pUi->m_pablation_decompositionKspTypeE,
                                          pUi->m_pablation_decompositionMaxE, pUi->m_pablation_decompositionPcTypeE})
        pEdit->setEnabled(bEnabled);
}

void CGruskSolverDataDock::changeVisibilityOfAblation_gas_typeISystemTo(bool bEnabled, Ui::CGruskSolverDataDock* pUi)
{
    for (QWidget* pEdit : QList<QWidget*>{pUi->m_pAblation_gas_typeIRtolE, pUi->m_pAblation_gas_typeIKspTypeE,
                                          pUi->m_pAblation_gas_typeIMaxIterE, pUi->m_pAblation_gas_typeIPcTypeE})
        pEdit->setEnabled(bEnabled);
}

void CGruskSolverDataDock::changeVisibilityOfAblation_grid_movementSystemTo(bool bEnabled,
                                                                            Ui::CGruskSolverDataDock* pUi)
{
    for (QWidget* pEdit :
         QList<QWidget*>{pUi->m_pAblation_grid_movementRtolE, pUi->m_pAblation_grid_movementKspTypeE,
                         pUi->m_pAblation_grid_movementMaxIterE, pUi->m_pAblation_grid_movementPcTypeE})
        pEdit->setEnabled(bEnabled);
}

void CGruskSolverDataDock::StoreAblationText(QLineEdit* pEdit, const char* szSystem, const char* szField)
{
    // The text is stored as typed, without the trimming that the number fields get.
    StoreString(QString("Numerical.Ablation_%1.%2").arg(szSystem, szField), pEdit->text());
}

void CGruskSolverDataDock::StoreAblationNumber(QLineEdit* pEdit, const char* szSystem, const char* szField)
{
    // The iteration limit takes this path as well and is stored as a real, which matches the
    // GetDouble that fills its field in FillAblationSystemEdits.
    StoreOptionalNumber(pEdit, QString("Numerical.Ablation_%1.%2").arg(szSystem, szField));
}

// From here on, each slot ties one edit to its system and field. The pair has to agree with that
// edit's place in the table of FillAblationSystemEdits, or a typed value would reappear in another
// field after a refresh.
void CGruskSolverDataDock::on_m_pAblation_energy_eqRtolE_textEdited()
{
    StoreAblationNumber(m_pUi->m_pAblation_energy_eqRtolE, "energy_eq", "Rtol");
}
void CGruskSolverDataDock::on_m_pAblation_energy_eqKspTypeE_textEdited()
{
    StoreAblationText(m_pUi->m_pAblation_energy_eqKspTypeE, "energy_eq", "KspTyp");
}
// The edits for the iteration limit are named differently from system to system, but the stored
// field is "MaxIter" in all four.
void CGruskSolverDataDock::on_m_pAblation_energy_eqIterE_textEdited()
{
    StoreAblationNumber(m_pUi->m_pAblation_energy_eqIterE, "energy_eq", "MaxIter");
}
void CGruskSolverDataDock::on_m_pAblation_energy_eqPcTypeE_textEdited()
{
    StoreAblationText(m_pUi->m_pAblation_energy_eqPcTypeE, "energy_eq", "PcType");
}
void CGruskSolverDataDock::on_m_pablation_decompositionRtolE_textEdited()
{
    StoreAblationNumber(m_pUi->m_pablation_decompositionRtolE, "decomposition", "Rtol");
}
void CGruskSolverDataDock::on_m_pablation_decompositionKspTypeE_textEdited()
{
    StoreAblationText(m_pUi->m_pablation_decompositionKspTypeE, "decomposition", "KspTyp");
}
void CGruskSolverDataDock::on_m_pablation_decompositionMaxE_textEdited()
{
    StoreAblationNumber(m_pUi->m_pablation_decompositionMaxE, "decomposition", "MaxIter");
}
void CGruskSolverDataDock::on_m_pablation_decompositionPcTypeE_textEdited()
{
    StoreAblationText(m_pUi->m_pablation_decompositionPcTypeE, "decomposition", "PcType");
}
void CGruskSolverDataDock::on_m_pAblation_gas_typeIRtolE_textEdited()
{
    StoreAblationNumber(m_pUi->m_pAblation_gas_typeIRtolE, "gas_typeI", "Rtol");
}
void CGruskSolverDataDock::on_m_pAblation_gas_typeIKspTypeE_textEdited()
{
    StoreAblationText(m_pUi->m_pAblation_gas_typeIKspTypeE, "gas_typeI", "KspTyp");
}
void CGruskSolverDataDock::on_m_pAblation_gas_typeIMaxIterE_textEdited()
{
    StoreAblationNumber(m_pUi->m_pAblation_gas_typeIMaxIterE, "gas_typeI", "MaxIter");
}
void CGruskSolverDataDock::on_m_pAblation_gas_typeIPcTypeE_textEdited()
{
    StoreAblationText(m_pUi->m_pAblation_gas_typeIPcTypeE, "gas_typeI", "PcType");
}
// These fields can be edited only with surface recession on; switching it off disables them but
// leaves their stored values in the pack.
void CGruskSolverDataDock::on_m_pAblation_grid_movementRtolE_textEdited()
{
    StoreAblationNumber(m_pUi->m_pAblation_grid_movementRtolE, "grid_movement", "Rtol");
}
void CGruskSolverDataDock::on_m_pAblation_grid_movementKspTypeE_textEdited()
{
    StoreAblationText(m_pUi->m_pAblation_grid_movementKspTypeE, "grid_movement", "KspTyp");
}
void CGruskSolverDataDock::on_m_pAblation_grid_movementMaxIterE_textEdited()
{
    StoreAblationNumber(m_pUi->m_pAblation_grid_movementMaxIterE, "grid_movement", "MaxIter");
}
void CGruskSolverDataDock::on_m_pAblation_grid_movementPcTypeE_textEdited()
{
    StoreAblationText(m_pUi->m_pAblation_grid_movementPcTypeE, "grid_movement", "PcType");
}

// ---------------------------------------------------------------------------
// The file pages' solver hooks.

const SUnsParameterVocabulary& CGruskSolverDataDock::GetParameterVocabulary() const
{
    return GetGruskParameterVocabulary();
}
// Table types and output formats are given to the base class as values, in the order of their
// lists; the format list is the one that filled the combo box in InitialiseForm, so positions
// agree.
QVector<int> CGruskSolverDataDock::GetTableTypeValues() const { return GetGruskTableTypeValues(); }
QVector<int> CGruskSolverDataDock::GetOutputFormatValues() const { return GetGruskOutputFileFormatValues(); }
// Makes a new dialog at each call and keeps no pointer to it, so its lifetime is up to the caller.
CUnsScopeDialog* CGruskSolverDataDock::NewScopeDialog() const { return new CGruskScopeDialog; }
