#include "modules/kovra/solverdock/solverdatadock.h"

#include "core/preferences.h"
#include "mainwindow/tablewidget.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/solverdock/solverschemerules.h"
#include "render/selectable/selectable.h"
#include "ui_solvercflpage.h"
#include "ui_solverchimerapage.h"
#include "ui_solverchemistrypage.h"
#include "ui_solvercutoffpage.h"
#include "ui_solverdatadock.h"
#include "ui_solverexecutionpage.h"
#include "ui_solverflowconditionpage.h"
#include "ui_solvermultiplephasegaspage.h"
#include "ui_solverlogpage.h"
#include "ui_solvernumericalschemepage.h"
#include "ui_solveroutputpage.h"
#include "ui_solverreferencevaluespage.h"
#include "ui_solverstepsiterationspage.h"
#include "ui_solverturbulencemodelpage.h"

#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QMetaObject>
#include <QToolBox>

#include <cmath>
#include <iterator>

namespace {

// The page widgets of the tool box, in tool-box order.
const char* const s_aSolverPageNames[] = {
    "m_pExecution", "m_pFlowCondition", "m_pNumericalScheme", "m_pTurbulenceModel", "m_pMPG",
    "m_pChemistry", "m_pStepsIterations", "m_pCutoff", "m_pCFL", "m_pOutput",
    "m_pLog", "m_pReferenceValues", "m_pChimera"};

// The Multiple Component Gas widgets that the standalone mode hides.
const char* const s_aStandaloneHiddenNames[] = {
    "m_pMCGPresetT", "m_pMCGPresetCB", "m_pDisableChemicalKineticsCB", "m_pReactionsFileT",
    "m_pReactionsFileE", "m_pReactionsFileB", "m_pDominantComponentT", "m_pDominantComponentE",
    "m_pComponentsTable", "m_pSetDefaultFractionB", "m_pRemoveComponentB", "m_pAddComponentB"};

// The buttons that move output scopes and log parameters, hidden from the start.
const char* const s_aSolverMoveButtonNames[] = {"m_pMoveOutputScopeUpB", "m_pMoveOutputScopeDownB",
                                                "m_pMoveLogParameterUpB", "m_pMoveLogParameterDownB"};

struct SSolverAdvanceToggle
{
    const char* szButton;
    const char* szLabel;
};

// By toggle index: Chimera, Numerical Scheme, Turbulence Model.
const SSolverAdvanceToggle s_aSolverAdvanceToggles[] = {{"m_pAdvanceChimeraCB", "m_pAdvanceChimeraLabel"},
                                                  {"m_pAdvanceNumericalCB", "m_pAdvanceNumericalLabel"},
                                                  {"m_pAdvanceTurbCB", "m_pAdvanceTurbLabel"}};

// The widgets that a toggle shows when on and hides when off, by toggle index.
QStringList SolverAdvancedWidgetNames(int nToggle)
{
    switch (nToggle) {
    case CSolverDataDock::NumericalToggle:
        return SolverNumericalAdvancedWidgets();
    case CSolverDataDock::TurbulenceToggle:
        return SolverTurbulenceAdvancedWidgets();
    default:
        return QStringList();
    }
}

QStringList SolverDockNameList(const char* const* pNames, int nCount)
{
    QStringList qNames;
    for (int i = 0; i < nCount; ++i)
        qNames << QString::fromLatin1(pNames[i]);
    return qNames;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CSolverDataDock::CSolverDataDock(QWidget* pParent)
    : CDockWidget(pParent)
    , m_pUi(new Ui::CSolverDataDock)
    , m_pExecutionUi(new Ui::CSolverExecutionPage)
    , m_pFlowConditionUi(new Ui::CSolverFlowConditionPage)
    , m_pNumericalSchemeUi(new Ui::CSolverNumericalSchemePage)
    , m_pTurbulenceModelUi(new Ui::CSolverTurbulenceModelPage)
    , m_pMultiplePhaseGasUi(new Ui::CSolverMultiplePhaseGasPage)
    , m_pChemistryUi(new Ui::CSolverChemistryPage)
    , m_pStepsIterationsUi(new Ui::CSolverStepsIterationsPage)
    , m_pCutoffUi(new Ui::CSolverCutoffPage)
    , m_pCFLUi(new Ui::CSolverCFLPage)
    , m_pOutputUi(new Ui::CSolverOutputPage)
    , m_pLogUi(new Ui::CSolverLogPage)
    , m_pReferenceValuesUi(new Ui::CSolverReferenceValuesPage)
    , m_pChimeraUi(new Ui::CSolverChimeraPage)
{
    SetDockArea(Qt::RightDockWidgetArea);
    SetCloseAllOnClose(false);
    SetEditable(true);

    setObjectName(QStringLiteral("CSolverDataDock"));
    setWindowTitle(tr("Solver"));
    resize(496, 808);
    setMinimumSize(265, 113);
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    setAllowedAreas(Qt::RightDockWidgetArea | Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);

    // The frame, then each page's form in its page widget; the handlers of
    // every page are connected by name once all are in place.
    auto* pContents = new QWidget(this);
    m_pUi->setupUi(pContents);
    setWidget(pContents);
    m_pUi->m_pToolBox->layout()->setSpacing(1);
    for (const char* szName : s_aSolverPageNames)
        m_qPages << m_pUi->m_pToolBox->findChild<QWidget*>(QString::fromLatin1(szName));
    m_pExecutionUi->setupUi(m_pUi->m_pExecution);
    m_pFlowConditionUi->setupUi(m_pUi->m_pFlowCondition);
    m_pNumericalSchemeUi->setupUi(m_pUi->m_pNumericalScheme);
    m_pTurbulenceModelUi->setupUi(m_pUi->m_pTurbulenceModel);
    m_pMultiplePhaseGasUi->setupUi(m_pUi->m_pMPG);
    m_pChemistryUi->setupUi(m_pUi->m_pChemistry);
    m_pStepsIterationsUi->setupUi(m_pUi->m_pStepsIterations);
    m_pCutoffUi->setupUi(m_pUi->m_pCutoff);
    m_pCFLUi->setupUi(m_pUi->m_pCFL);
    m_pOutputUi->setupUi(m_pUi->m_pOutput);
    m_pLogUi->setupUi(m_pUi->m_pLog);
    m_pReferenceValuesUi->setupUi(m_pUi->m_pReferenceValues);
    m_pChimeraUi->setupUi(m_pUi->m_pChimera);
    QMetaObject::connectSlotsByName(this);

    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    m_nSimulationId = -1;

    SetUpCutoffPage();
    SetUpChimeraPage();
    SetUpCFLPage();
    // The tabulation resolution is a whole number in the input file: its
    // field takes digits only, so that it shows what is written.
    m_pChemistryUi->m_pTabulationResolutionE->setValidator(new QRegularExpressionValidator(
        QRegularExpression("[0-9]*"), m_pChemistryUi->m_pTabulationResolutionE));
    m_pChemistryUi->m_pTabulationResolutionE->setToolTip(tr("A whole number"));
    m_pUi->m_pToolBox->setCurrentIndex(0);

    m_bRefreshing = true;
    SetUpExecutionPage();
    SetUpFlowConditionPage();
    SetUpNumericalSchemePage();
    SetUpTurbulenceModelPage();
    SetUpChemistryPage();
    SetUpOutputPage();
    SetUpLogPage();
    SetWidgetsVisible(SolverDockNameList(s_aSolverMoveButtonNames, int(std::size(s_aSolverMoveButtonNames))), false);
    m_bRefreshing = false;
}

CSolverDataDock::~CSolverDataDock()
{
    delete m_pChimeraUi;
    delete m_pReferenceValuesUi;
    delete m_pLogUi;
    delete m_pOutputUi;
    delete m_pCFLUi;
    delete m_pCutoffUi;
    delete m_pStepsIterationsUi;
    delete m_pChemistryUi;
    delete m_pMultiplePhaseGasUi;
    delete m_pTurbulenceModelUi;
    delete m_pNumericalSchemeUi;
    delete m_pFlowConditionUi;
    delete m_pExecutionUi;
    delete m_pUi;
}

QWidget* CSolverDataDock::GetPage(int nPage) const
{
    return m_qPages.value(nPage, nullptr);
}

// ---------------------------------------------------------------------------
// The simulation and the refresh

void CSolverDataDock::SetItem(qint64, qint64 nSimulationId)
{
    SetSimulationId(nSimulationId);
}

void CSolverDataDock::SetSimulationId(qint64 nSimulationId)
{
    const bool bEditable = CKovraModule::FindKovraSimulation(nSimulationId) != nullptr;
    SetEditable(bEditable);
    if (!bEditable) {
        CloseDock();
        return;
    }
    // The shown dock takes the place of the other docks. Hidden, it only
    // follows the active simulation: a switch of simulations must not close
    // a dock the user has open (a phantom's keeps its place and shows the
    // phantom of each simulation).
    if (isVisible())
        emit SignalCloseExcept(this);
    if (nSimulationId == m_nSimulationId)
        SlotRefreshScopeNames();
    else
        m_nSimulationId = nSimulationId;
    RefreshAll();
}

CKovraSimulation* CSolverDataDock::FindSimulation() const
{
    return CKovraModule::FindKovraSimulation(m_nSimulationId);
}

void CSolverDataDock::SlotRefreshAll()
{
    if (isVisible())
        RefreshAll();
}

void CSolverDataDock::RefreshAll()
{
    CKovraSimulation* pSimulation = FindSimulation();
    m_pUi->m_pToolBox->setEnabled(pSimulation != nullptr);
    if (!pSimulation) {
        ClearAll();
        return;
    }
    const bool bEditable = pSimulation->GetMode() == 0;
    for (QWidget* pPage : m_qPages)
        pPage->setEnabled(bEditable);
    const CSolver& qSolver = pSimulation->GetSolver();
    // The handlers that the refresh runs store what their widgets show,
    // which is mostly what is stored: their actions are held, so that the
    // whole refresh takes no snapshot of its own, not one per handler. They
    // store solver settings alone (Edit): the settings are compared before
    // and after, and a refresh that changed them records one step, from the
    // settings as they were (the whole simulation's data, written twice,
    // took a second at 32,000 zones whenever the case's tab was shown).
    const CSolver qSettingsBefore = qSolver;
    pSimulation->HoldActions();

    // The pages in stretches, each with its guard state; a stretch whose
    // handlers must run as its widgets change lowers the guard.
    // 1: Execution.
    m_bRefreshing = true;
    RefreshExecutionPage(qSolver);
    // 2: the flow entry mode and its handler.
    m_bRefreshing = false;
    RefreshFlowEntry(qSolver);
    // 3: the rest of Flow Condition; the Numerical Scheme toggle.
    m_bRefreshing = true;
    RefreshFlowConditionPage(qSolver);
    RestoreAdvanceToggle(NumericalToggle);
    // 4: the physical model and its handler.
    m_bRefreshing = false;
    RefreshPhysicalModel(qSolver);
    // 5: the rest of Numerical Scheme, the vibrational temperature.
    m_bRefreshing = true;
    RefreshNumericalSchemePage(qSolver);
    // 6: from the chemistry preset on; the Turbulence Model page.
    RefreshChemistryPreset(qSolver);
    m_bRefreshing = false;
    RestoreAdvanceToggle(TurbulenceToggle);
    RefreshTurbulenceModelPage(qSolver);
    // 7: turbulence sub-iterations, intensity, viscosity, exact wall distance.
    m_bRefreshing = true;
    RefreshTurbulenceValues(qSolver);
    // 8: the Multiple Component Gas models.
    m_bRefreshing = false;
    RefreshChemistryModels(qSolver);
    // 9: non-equilibrium sub-iterations, Steps & Iterations, CFL, Cutoff,
    // Output, Log, Reference Values, the Chimera toggle and the Chimera keys
    // up to the minimum interpolation points.
    m_bRefreshing = true;
    RefreshStepsIterationsPage(qSolver);
    RefreshCFLPage(qSolver);
    RefreshCutoffPage(qSolver);
    RefreshOutputFiles();
    RefreshLogFiles();
    RefreshReferenceValuesPage(qSolver);
    RestoreAdvanceToggle(ChimeraToggle);
    RefreshChimeraInterpolation(qSolver);
    // 10: the chimera layers and their handler.
    m_bRefreshing = false;
    RefreshChimeraLayers(qSolver);
    // 11: the rest of Chimera.
    m_bRefreshing = true;
    RefreshChimeraPage(qSolver);

    m_bRefreshing = false;
    pSimulation->ReleaseActions();
    if (pSimulation->GetSolver().Serialize() != qSettingsBefore.Serialize()) {
        const CSolver qSettingsAfter = pSimulation->GetSolver();
        pSimulation->GetSolver() = qSettingsBefore;
        pSimulation->startDataAction();
        pSimulation->GetSolver() = qSettingsAfter;
        pSimulation->endDataAction();
    }
    update();
}

void CSolverDataDock::ClearAll()
{
    m_bRefreshing = true;
    for (const char* szName : {"m_pReactionsFileE", "m_pDominantComponentE"})
        if (auto* pEdit = qobject_cast<QLineEdit*>(FindFormWidget(QString::fromLatin1(szName))))
            pEdit->clear();
    for (CTableWidget* pTable : m_qTables)
        pTable->setRowCount(0);
    m_bRefreshing = false;
    update();
}

void CSolverDataDock::SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables)
{
    // The scope names are refreshed once for the batch.
    if (!isVisible() || nSimulationId != m_nSimulationId)
        return;
    bool bScopes = false;
    ForEachListed(qSelectables, [&bScopes](ISelectable* p) {
        const qint64 nMask = p->GetMask();
        if (nMask == CKovraModule::Zones || nMask == CKovraModule::Bodies || nMask == CKovraModule::Formations)
            bScopes = true;
    });
    if (bScopes)
        SlotRefreshScopeNames();
}

void CSolverDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!isVisible() || !pSelectable || pSelectable->GetSimulationId() != m_nSimulationId)
        return;
    const qint64 nMask = pSelectable->GetMask();
    if (nMask == CKovraModule::Zones || nMask == CKovraModule::Bodies || nMask == CKovraModule::Formations)
        SlotRefreshScopeNames();
}

void CSolverDataDock::SlotRefreshScopeNames()
{
    // The scope names of the Output and Log pages are shown here.
    RefreshOutputScopes();
    RefreshLogParameters();
}

void CSolverDataDock::SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId)
{
    // Each table's rows are deleted by the branch of its page.
    switch (nTableId) {
    case 0:
    case 1:
    case 2:
        DeleteCFLSegments(qItems, int(nTableId));
        break;
    case 4:
        if (m_pChemistryUi->m_pRemoveComponentB->isEnabled())
            on_m_pRemoveComponentB_clicked();
        break;
    case 3:
    case 5:
    case 6:
        DeleteOutputRows(qItems, nTableId);
        break;
    case 7:
    case 8:
        DeleteLogRows(qItems, nTableId);
        break;
    default:
        break;
    }
}

void CSolverDataDock::on_m_pCloseB_clicked()
{
    m_nSimulationId = -1;
    hide();
    if (IsCloseAllOnClose())
        CWidgetManager::Instance()->CloseAll(true);
}

void CSolverDataDock::PrepareStandaloneMode()
{
    SetCloseAllOnClose(true);
    RemovePage(m_pUi->m_pOutput);
    RemovePage(m_pUi->m_pLog);
    SetWidgetsVisible(SolverDockNameList(s_aStandaloneHiddenNames, int(std::size(s_aStandaloneHiddenNames))), false);
}

void CSolverDataDock::RemovePage(QWidget* pPage)
{
    const int nIndex = m_pUi->m_pToolBox->indexOf(pPage);
    pPage->hide();
    if (nIndex >= 0)
        m_pUi->m_pToolBox->removeItem(nIndex);
}

// ---------------------------------------------------------------------------
// Widgets by name and the dock's tables

QWidget* CSolverDataDock::FindFormWidget(const QString& sName) const
{
    return findChild<QWidget*>(sName);
}

void CSolverDataDock::SetWidgetsVisible(const QStringList& qNames, bool bVisible)
{
    for (const QString& sName : qNames)
        if (QWidget* pWidget = FindFormWidget(sName))
            pWidget->setVisible(bVisible);
}

void CSolverDataDock::SetWidgetsEnabled(const QStringList& qNames, bool bEnabled)
{
    for (const QString& sName : qNames)
        if (QWidget* pWidget = FindFormWidget(sName))
            pWidget->setEnabled(bEnabled);
}

void CSolverDataDock::RegisterTable(CTableWidget* pTable, qint64 nTableId, bool bDropTarget)
{
    pTable->m_nId = nTableId;
    if (bDropTarget)
        pTable->m_pMimeHandler = this;
    connect(pTable, &CTableWidget::SignalDeleteItem, this, &CSolverDataDock::SlotDeleteItem);
    m_qTables << pTable;
}

// ---------------------------------------------------------------------------
// Storing edits

bool CSolverDataDock::EditSolver(const std::function<void(CSolver&)>& fnEdit)
{
    CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return false;
    pSimulation->startAction();
    fnEdit(pSimulation->GetSolver());
    pSimulation->endAction(false);
    return true;
}

CSolverDataDock::EditedText_e CSolverDataDock::ReadEditedNumber(const QLineEdit* pEdit, double& dValue)
{
    // Text the dock put there, or left untouched, stands for the stored
    // value, which it may show rounded: it is never stored back.
    if (!pEdit->isModified())
        return UnchangedEdit;
    const QString sText = pEdit->text();
    if (sText.isEmpty()) {
        dValue = KovraNotSet;
        return EmptyEdit;
    }
    bool bOk = false;
    const double d = sText.toDouble(&bOk);
    // "nan" and "inf" convert, but the settings never hold them.
    if (!bOk || !std::isfinite(d))
        return InvalidEdit;
    dValue = d;
    return NumberEdit;
}

void CSolverDataDock::StoreEditedNumber(QLineEdit* pEdit, const QString& sKey)
{
    if (m_bRefreshing)
        return;
    double dValue = KovraNotSet;
    const EditedText_e eText = ReadEditedNumber(pEdit, dValue);
    if (eText != EmptyEdit && eText != NumberEdit)
        return;
    if (EditSolver([&](CSolver& qSolver) { qSolver.WriteDouble(sKey, dValue); }))
        pEdit->setModified(false);
}

QString CSolverDataDock::NumberText(double dValue)
{
    return QString::number(dValue, 'g', 6);
}

QString CSolverDataDock::SettingText(double dValue)
{
    return dValue == KovraNotSet ? QString() : NumberText(dValue);
}

// ---------------------------------------------------------------------------
// Option combos

void CSolverDataDock::FillOptionCombo(QComboBox* pCombo, const QVector<int>& qValues, const QStringList& qTexts)
{
    pCombo->clear();
    for (int nValue : qValues)
        pCombo->addItem(qTexts.value(nValue));
}

qint64 CSolverDataDock::OptionValueAt(const QVector<int>& qValues, int nIndex, qint64 nFallback)
{
    return SolverOptionValue(qValues, nIndex, nFallback);
}

// ---------------------------------------------------------------------------
// The advanced-options toggles

void CSolverDataDock::ApplyAdvanceToggle(int nToggle, bool bChecked)
{
    CKovraSimulation* pSimulation = FindSimulation();
    // The Chimera page's rules read the settings.
    if (nToggle == ChimeraToggle && !pSimulation)
        return;
    // Stored without an undoable action: the flag is part of the simulation's
    // state, so an undo still puts back what it was before the undone edit.
    if (pSimulation)
        SetAdvanceButtonOn(*pSimulation, nToggle, bChecked);
    if (auto* pLabel = FindFormWidget(QString::fromLatin1(s_aSolverAdvanceToggles[nToggle].szLabel)))
        pLabel->setProperty("text", bChecked ? tr("On") : tr("Off"));
    SetWidgetsVisible(SolverAdvancedWidgetNames(nToggle), bChecked);
}

void CSolverDataDock::RestoreAdvanceToggle(int nToggle)
{
    const CKovraSimulation* pSimulation = FindSimulation();
    const bool bOn = pSimulation && IsAdvanceButtonOn(*pSimulation, nToggle);
    if (auto* pButton = FindFormWidget(QString::fromLatin1(s_aSolverAdvanceToggles[nToggle].szButton)))
        pButton->setProperty("checked", bOn);
    ApplyAdvanceToggle(nToggle, bOn);
}

void CSolverDataDock::on_m_pAdvanceNumericalCB_clicked(bool bChecked)
{
    ApplyAdvanceToggle(NumericalToggle, bChecked);
}

void CSolverDataDock::on_m_pAdvanceTurbCB_clicked(bool bChecked)
{
    ApplyAdvanceToggle(TurbulenceToggle, bChecked);
}

void CSolverDataDock::on_m_pAdvanceChimeraCB_clicked(bool bChecked)
{
    ApplyAdvanceToggle(ChimeraToggle, bChecked);
}
