#pragma once
// The "Solver" dock: every solver setting of one Kovra simulation on
// thirteen pages of one tool box, with a Close button below.
//
// The dock keeps only the simulation's id and looks the simulation up again
// at every refresh and in every handler; without it nothing is stored or
// shown. RefreshAll reads the settings into the widgets page by page while
// the refresh guard keeps the guarded handlers quiet; each user edit is
// stored by its handler as one undoable action (EditSolver), and a numeric
// edit stores only text the user changed (ReadEditedNumber), so that focus
// passing through a field never rewrites a stored value with the six digits
// it shows.
//
// Each page has a form of its own, set into its page widget of the tool
// box; the handlers of every page are connected by name once all pages are
// set up. The handlers of a page live in the page's own source file.

#include "mainwindow/dockwidget.h"
#include "mainwindow/mimedatasupplier.h"

#include <QList>
#include <QStringList>
#include <QVector>

#include <functional>

class CKovraSimulation;
class IModuleInterface;
class ISimulation;
class CLineEdit;
class CSolver;
class CTableWidget;
class QComboBox;
class QMimeData;
class QModelIndex;
class QLineEdit;
class QTableWidgetItem;
class QWidget;
struct DVector3D;
struct IVector3D;

namespace Ui {
class CSolverDataDock;
class CSolverExecutionPage;
class CSolverFlowConditionPage;
class CSolverNumericalSchemePage;
class CSolverTurbulenceModelPage;
class CSolverMultiplePhaseGasPage;
class CSolverChemistryPage;
class CSolverStepsIterationsPage;
class CSolverCutoffPage;
class CSolverCFLPage;
class CSolverOutputPage;
class CSolverLogPage;
class CSolverReferenceValuesPage;
class CSolverChimeraPage;
}

class CSolverDataDock : public CDockWidget, public IMimeDataHandler
{
    Q_OBJECT
public:
    // The pages in tool-box order.
    enum Page_e {
        ExecutionPage,
        FlowConditionPage,
        NumericalSchemePage,
        TurbulenceModelPage,
        MultiplePhaseGasPage,
        MultipleComponentGasPage,
        StepsIterationsPage,
        CutoffPage,
        CFLPage,
        OutputPage,
        LogPage,
        ReferenceValuesPage,
        ChimeraPage,
        PageCount
    };
    // The advanced-options toggles: %1 of the simulation's "AdvanceButton.%1".
    enum AdvanceToggle_e { ChimeraToggle = 0, NumericalToggle = 1, TurbulenceToggle = 2 };

    explicit CSolverDataDock(QWidget* pParent = nullptr);
    ~CSolverDataDock() override;

    // The view is ignored; the simulation goes to SetSimulationId.
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;
    // A Kovra simulation is shown (refreshed also while the dock is hidden)
    // and every other dock closes; any other id hides the dock and keeps
    // the simulation it had.
    void SetSimulationId(qint64 nSimulationId);
    qint64 GetSimulationId() const { return m_nSimulationId; }
    // The batch settings mode: Close ends the application, the Output and
    // Log pages and the chemistry mixture widgets are gone.
    void PrepareStandaloneMode();
    // A point picked in a 3-D view becomes the reference point.
    void ReceiveMouseClick(const DVector3D& dPoint) override;

    // The page widget of the tool box, also when it has been removed.
    QWidget* GetPage(int nPage) const;

public slots:
    // Refreshes only while the dock is visible.
    void SlotRefreshAll() override;
    void SlotSelectableDeleted(ISelectable* pSelectable) override;
    // A batch passes at once where it can concern nothing the dock shows.
    void SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables) override;
    // Deletes the selected rows of one of the dock's tables (its table id).
    void SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId);
    // Shows the scope names of the output and log tables again.
    void SlotRefreshScopeNames();

private slots:
    void on_m_pCloseB_clicked();

    // Execution page.
    void on_m_pToleranceE_editingFinished();
    void on_m_pChimeraToleranceE_editingFinished();
    void on_m_pBCDetectCB_currentIndexChanged(int nIndex);
    void on_m_pWallFunctionCB_currentIndexChanged(int nIndex);
    void on_m_pLoadThreadsE_valueChanged(int nValue);

    // Flow Condition page.
    void on_m_pFlowEntryCB_currentIndexChanged(int nIndex);
    void on_m_pFlowEntry1E_editingFinished();
    void on_m_pFlowEntry2E_editingFinished();
    void on_m_pFlowEntry3E_editingFinished();
    void on_m_pGammaE_editingFinished();
    void on_m_pRE_editingFinished();
    void on_m_pPressureCB_clicked(bool bChecked);
    void on_m_pPressureE_editingFinished();
    void on_m_pTemperatureE_editingFinished();
    void on_m_pISACB_clicked(bool bChecked);
    void on_m_pHeightE_editingFinished();
    void on_m_pAtmosphereE_valueChanged(int nValue);
    void on_m_pSolveGasCB_clicked(bool bChecked);
    void on_m_pGasFractionE_valueChanged(double dValue);
    void on_m_pSolveVaporCB_clicked(bool bChecked);
    void on_m_pVaporFractionE_valueChanged(double dValue);

    // Numerical Scheme page.
    void on_m_pAdvanceNumericalCB_clicked(bool bChecked);
    void on_m_pPhysicalModelCB_currentIndexChanged(int nIndex);
    void on_m_pZubroCB_clicked(bool bChecked);
    void on_m_pEquationSetCB_currentIndexChanged(int nIndex);
    void on_m_pTimeMarchingCB_currentIndexChanged(int nIndex);
    void on_m_pTemporalOrderCB_currentIndexChanged(int nIndex);
    void on_m_pMethodCB_currentIndexChanged(int nIndex);
    void on_m_pNumericalSchemeCB_currentIndexChanged(int nIndex);
    void on_m_pSpatialOrderCB_currentIndexChanged(int nIndex);
    void on_m_pSpatialOrderSubTypeCB_currentIndexChanged(int nIndex);
    void on_m_pSpatialOrderEpsilonE_editingFinished();
    void on_m_pLimiterCB_currentIndexChanged(int nIndex);
    void on_m_pLimiterParameterE_editingFinished();
    void on_m_pConvectionFluxCB_currentIndexChanged(int nIndex);
    void on_m_pConvectionJacobianCB_currentIndexChanged(int nIndex);
    void on_m_pHybridBlendFunctionCB_currentIndexChanged(int nIndex);
    void on_m_pHybridCentralOrderCB_currentIndexChanged(int nIndex);
    void on_m_pHybridSigma0E_editingFinished();
    void on_m_pLowMachPreconditioningCB_clicked(bool bChecked);
    void on_m_pAxisymmetricModeCB_clicked(bool bChecked);
    void on_m_pSubIterE_valueChanged(int nValue);
    void on_m_pFluxDeltaE_editingFinished();
    void on_m_pJacobianDeltaE_editingFinished();
    void on_m_pSORMFE_editingFinished();
    void on_m_pSORTurbE_editingFinished();
    void on_m_pSORNEQE_editingFinished();
    void on_m_pMultigridLevelE_valueChanged(int nValue);
    void on_m_pMultigridLevelMaxB_clicked();
    void on_m_pMultigridInitIterationsE_valueChanged(int nValue);
    void on_m_pMultigridDefectIterationsE_valueChanged(int nValue);
    void on_m_pMultigridFineToCoarseE_valueChanged(int nValue);
    void on_m_pMultigridCoarseToFineE_valueChanged(int nValue);
    void on_m_pMultigridCoarsestIterationsE_valueChanged(int nValue);
    void on_m_pMultigridDampingCB_clicked(bool bChecked);
    void on_m_pTurbLHSCB_currentIndexChanged(int nIndex);
    void on_m_pTurbRHSCB_currentIndexChanged(int nIndex);
    void on_m_pAxisymmetricAngleE_editingFinished();
    void on_m_pUniformDT_clicked(bool bChecked);
    void on_m_pDeltaQMassE_editingFinished();
    void on_m_pDeltaQMomE_editingFinished();
    void on_m_pDeltaQEnergyE_editingFinished();
    void on_m_pDeltaQTurbE_editingFinished();
    void on_m_pDeltaQPhiE_editingFinished();
    void on_m_pExcludedTimeStepDirectionICB_clicked(bool bChecked);
    void on_m_pExcludedTimeStepDirectionJCB_clicked(bool bChecked);
    void on_m_pExcludedTimeStepDirectionKCB_clicked(bool bChecked);

private:
    void SetUpNumericalSchemePage();
    // The physical model, then the rest of the page (with the handlers
    // that the refresh runs itself).
    void RefreshPhysicalModel(const CSolver& qSolver);
    void RefreshNumericalSchemePage(const CSolver& qSolver);
    // Applies the dependency rules of the given handlers to the stored
    // settings; nothing without a simulation.
    void ApplySchemeRules(int nHandlers);
    // Runs fnCall with the refresh guard lowered and puts it back.
    void CallUnguarded(const std::function<void()>& fnCall);
    // Stores one value as one undoable action; with bCompareFirst nothing
    // when it is stored already. False without a simulation.
    bool StoreSchemeInt(const QString& sKey, qint64 nValue, bool bCompareFirst);
    bool StoreSchemeBool(const QString& sKey, bool bValue, bool bCompareFirst);
    // A numeric edit: an empty text stands for dEmpty; a number outside
    // dMinimum .. dMaximum (other than 999999) is refused.
    void StoreSchemeNumber(QLineEdit* pEdit, const QString& sKey, double dEmpty, double dMinimum, double dMaximum,
                           bool bCompareFirst);
    void StoreExcludedDirection(int nDirection, bool bChecked);
    // Selects a stored value's item, the first item for a value the combo
    // does not list.
    static void SelectOption(QComboBox* pCombo, const QVector<int>& qValues, qint64 nValue);

private slots:

    // Turbulence Model page.
    void on_m_pAdvanceTurbCB_clicked(bool bChecked);
    void on_m_pTurbModelCB_currentIndexChanged(int nIndex);
    void on_m_pHybridModelCB_currentIndexChanged(int nIndex);
    void on_m_pFkMethodCB_currentIndexChanged(int nIndex);
    void on_m_pFkValueE_editingFinished();
    void on_m_pCompressCorrectionCB_clicked(bool bChecked);
    void on_m_pMixLayerCorrectionCB_clicked(bool bChecked);
    void on_m_pTurbConvectionJacobianCB_currentIndexChanged(int nIndex);
    void on_m_pSGSLengthCB_currentIndexChanged(int nIndex);
    void on_m_pGISShieldCB_currentIndexChanged(int nIndex);
    void on_m_pGISWallDistanceCB_clicked(bool bChecked);
    void on_m_pGISWallDistanceE_editingFinished();
    void on_m_pRealizeRSMCB_currentIndexChanged(int nIndex);
    void on_m_pTurbOrderCB_currentIndexChanged(int nIndex);
    void on_m_pTurbLimiterCB_currentIndexChanged(int nIndex);
    void on_m_pTurbSchemeCB_currentIndexChanged(int nIndex);
    void on_m_pTurbSubIterE_valueChanged(int nValue);
    void on_m_pTurbIntensityE_valueChanged(double dValue);
    void on_m_pTurbViscousityE_valueChanged(double dValue);
    void on_m_pExactWallDistance_clicked(bool bChecked);

private:
    void SetUpTurbulenceModelPage();
    // The page from the model to the scheme, with the handlers the refresh
    // runs itself; then the values shown under the guard.
    void RefreshTurbulenceModelPage(const CSolver& qSolver);
    void RefreshTurbulenceValues(const CSolver& qSolver);
    // A percentage spin box: its minimum ("Default") is not set.
    void StoreTurbulencePercent(const QString& sKey, double dValue, double dMinimum);

private slots:

    // Multiple Phase Gas page.

    // Multiple Component Gas page.
    void on_m_pChemicalKineticsCB_currentIndexChanged(int nIndex);
    void on_m_pThermalRelaxationCB_currentIndexChanged(int nIndex);
    void on_m_pThermodynamicalPropertiesCB_currentIndexChanged(int nIndex);
    void on_m_pTransportModelCB_currentIndexChanged(int nIndex);
    void on_m_pViscousModelCB_currentIndexChanged(int nIndex);
    void on_m_pMassDiffusionCB_currentIndexChanged(int nIndex);
    void on_m_pChemicalEquillibriumCB_currentIndexChanged(int nIndex);
    void on_m_pNeqModelLimiterCB_currentIndexChanged(int nIndex);
    void on_m_pNeqModelSchemeCB_currentIndexChanged(int nIndex);
    void on_m_pNeqSubIterE_valueChanged(int nValue);
    void on_m_pMCGPresetCB_currentIndexChanged(int nIndex);
    void on_m_pDisableChemicalKineticsCB_clicked(bool bChecked);
    void on_m_pTabulateCB_clicked(bool bChecked);
    void on_m_pMassDiffusionValueE_editingFinished();
    void on_m_pTurbSchmidtE_editingFinished();
    void on_m_pVibrationalTemperatureE_editingFinished();
    void on_m_pTabulationResolutionE_editingFinished();
    void on_m_pTabulatePMinE_editingFinished();
    void on_m_pTabulatePMaxE_editingFinished();
    void on_m_pTabulateTMinE_editingFinished();
    void on_m_pTabulateTMaxE_editingFinished();
    void on_m_pReactionsFileE_textChanged(const QString& sText);
    void on_m_pCanteraDBFileE_editingFinished();
    void on_m_pFastEQDBPathE_editingFinished();
    void on_m_pCanteraDBFileB_clicked();
    void on_m_pFastEQDBPathB_clicked();
    void on_m_pReactionsFileB_clicked();
    void on_m_pComponentsTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pDominantComponentE_textChanged(const QString& sText);
    void on_m_pDominantComponentE_returnPressed();
    void on_m_pSetDefaultFractionB_clicked();
    void on_m_pRemoveComponentB_clicked();
    void on_m_pAddComponentB_clicked();

private:
    void SetUpChemistryPage();
    // The page's two stretches of the refresh: from the vibrational
    // temperature to the inert component (the preset applied again), then
    // the models, numbers and paths.
    void RefreshChemistryPreset(const CSolver& qSolver);
    void RefreshChemistryModels(const CSolver& qSolver);
    // Shows the rows that the chemical kinetics (0 equilibrium, 1
    // non-equilibrium, 2 frozen) keeps.
    void ApplyKineticsVisibility(qint64 nKinetics);
    // The shared handler of the option combos (by the page's combo index).
    void StoreChemistryOption(int nCombo, int nIndex);
    // A number the user typed: an empty text stands for the key's default;
    // a text that is no number, or a negative number, is not stored.
    void StoreChemistryNumber(QLineEdit* pEdit, const QString& sKey, bool bInteger);
    // A file or folder for the solver's input; a text with a line break is
    // not stored.
    void StoreChemistryPath(const QString& sText, const QString& sKey);
    // Fills the components table with the active components (the inert one
    // repaired when it is not active), under the refresh guard.
    void RefreshComponentsTable();
    void FillComponentsTable();
    void ShowDominantComponent(const CSolver& qSolver);
    // The component index of a table row; -1 when its name is not listed.
    qint64 ComponentOfRow(int nRow) const;
    // The components a reactions file names (m_qReactionSpecies).
    void ReadReactionSpecies(const QString& sPath);

private slots:

    // Steps & Iterations page.
    void on_m_pStepsE_valueChanged(int nValue);
    void on_m_pIterationsE_valueChanged(int nValue);
    void on_m_pSaveEveryE_valueChanged(int nValue);
    void on_m_pBackupAmountE_valueChanged(int nValue);
    void on_m_pNSResDropE_valueChanged(double dValue);
    void on_m_pTimeStepE_editingFinished();
    void on_m_pOverwriteSaveCB_clicked(bool bChecked);
    void on_m_pWallDistanceSaveE_editingFinished();
    void on_m_pWallDistanceLoadE_editingFinished();
    void on_m_pChimeraSaveE_editingFinished();
    void on_m_pChimeraLoadE_editingFinished();
    void on_m_pWallDistanceSaveB_clicked();
    void on_m_pWallDistanceLoadB_clicked();
    void on_m_pChimeraSaveB_clicked();
    void on_m_pChimeraLoadB_clicked();
    void on_m_pNSResDropT_clicked(bool bChecked);

    // Cutoff page.
    void on_m_pPressureCutoffMin_editingFinished();
    void on_m_pPressureCutoffMax_editingFinished();
    void on_m_pTemperatureCutoffMin_editingFinished();
    void on_m_pTemperatureCutoffMax_editingFinished();
    void on_m_pDensityCutoffMin_editingFinished();
    void on_m_pDensityCutoffMax_editingFinished();
    void on_m_pGasFractionCutoffMin_editingFinished();
    void on_m_pGasFractionCutoffMax_editingFinished();
    void on_m_pVaporFractionCutoffMin_editingFinished();
    void on_m_pVaporFractionCutoffMax_editingFinished();
    void on_m_pMassFractionCutoffMin_editingFinished();
    void on_m_pMassFractionCutoffMax_editingFinished();

    // CFL page.
    void on_m_pInitialMFCFLE_editingFinished();
    void on_m_pInitialTurbCFLE_editingFinished();
    void on_m_pInitialNEQCFLE_editingFinished();
    void on_m_pTurbCFLCB_currentIndexChanged(int nIndex);
    void on_m_pUsedNEQCFLCB_currentIndexChanged(int nIndex);
    void on_m_pAddMFCFLB_clicked();
    void on_m_pAddTurbCFLB_clicked();
    void on_m_pAddNEQCFLB_clicked();
    void on_m_pMFCFLTable_activated(const QModelIndex& qIndex);
    void on_m_pTurbCFLTable_activated(const QModelIndex& qIndex);
    void on_m_pNEQCFLTable_activated(const QModelIndex& qIndex);

    // Output page.
    void on_m_pOutputFilesTable_itemSelectionChanged();
    void on_m_pOutputFilesTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pAddOutputFileB_clicked();
    void on_m_pRemoveOutputFileB_clicked();
    void on_m_pOutputFileTypeCB_currentIndexChanged(int nIndex);
    void on_m_pOutputValuesOnCB_currentIndexChanged(int nIndex);
    void on_m_pOutputWriteEveryCB_currentIndexChanged(int nIndex);
    void on_m_pOutputWriteEveryAmountE_valueChanged(int nValue);
    void on_m_pOutputOverwriteCB_currentIndexChanged(int nIndex);
    void on_m_pAddOutputParameterB_clicked();
    void on_m_pAddOutputGlobalScopeB_clicked();
    void on_m_pMoveOutputScopeDownB_clicked();
    void on_m_pMoveOutputScopeUpB_clicked();

    // Log page.
    void on_m_pLogFileTable_itemSelectionChanged();
    void on_m_pLogFileTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pAddLogFileB_clicked();
    void on_m_pRemoveLogFileB_clicked();
    void on_m_pLogWriteEveryStepCB_clicked();
    void on_m_pLogWriteEveryIterationCB_clicked();
    void on_m_pLogWriteEveryCycleCB_clicked();
    void on_m_pAddGlobalLogScopeB_clicked();
    void on_m_pMoveLogParameterDownB_clicked();
    void on_m_pMoveLogParameterUpB_clicked();

    // Reference Values page.
    void on_m_pRefPointE_editingFinished();
    void on_m_pMomentsLengthE_editingFinished();
    void on_m_pDynamicPressureVelocityE_editingFinished();
    void on_m_pReynoldsLengthE_editingFinished();
    void on_m_pTurbVelocityE_editingFinished();
    void on_m_pForceSummationPressureE_editingFinished();
    void on_m_pReferenceAreaE_editingFinished();
    void on_m_pRefPointB_clicked();

    // Chimera page.
    void on_m_pAdvanceChimeraCB_clicked(bool bChecked);
    void on_m_pAllowInnerInterpolationCB_clicked(bool bChecked);
    void on_m_pAllowFSInterpolationCB_clicked(bool bChecked);
    void on_m_pAllowUnhandledInterpCB_clicked(bool bChecked);
    void on_m_pDisableInterpCB_clicked(bool bChecked);
    void on_m_pInterpolationCB_currentIndexChanged(int nIndex);
    void on_m_pTrilinearCB_currentIndexChanged(int nIndex);
    void on_m_pMinInterpPointsE_valueChanged(int nValue);
    void on_m_pLayersE_valueChanged(int nValue);
    void on_m_pAllowSingleLayerCB_clicked(bool bChecked);
    void on_m_pSurfaceCutCB_currentIndexChanged(int nIndex);
    void on_m_pAutoOverlapCB_clicked(bool bChecked);
    void on_m_pCuttingAlgorithmCB_currentIndexChanged(int nIndex);
    void on_m_pLeafSizeE_editingFinished();
    void on_m_pAutoEnclaveCB_currentIndexChanged(int nIndex);
    void on_m_pMinimizationPriorityCB_currentIndexChanged(int nIndex);
    void on_m_pSuitabilityFunctionTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pAutoLogiCB_clicked(bool bChecked);
    void on_m_pAutoForceCB_clicked(bool bChecked);
    void on_m_pSurfaceAngleTolE_editingFinished();
    void on_m_pSurfaceDistanceTolE_editingFinished();
    void on_m_pSurfacePriorityCB_currentIndexChanged(int nIndex);

private:
    // What a numeric edit holds when its editing finishes.
    enum EditedText_e {
        UnchangedEdit, // the user has not changed the text since the dock set it
        InvalidEdit,   // not a finite number
        EmptyEdit,
        NumberEdit
    };

    // Frame.
    void RefreshAll();
    void ClearAll();
    void RemovePage(QWidget* pPage);
    // The dock's Kovra simulation; null when it is gone.
    CKovraSimulation* FindSimulation() const;
    // A form widget of any page by object name; null for a widget whose page
    // is not built.
    QWidget* FindFormWidget(const QString& sName) const;
    void SetWidgetsVisible(const QStringList& qNames, bool bVisible);
    void SetWidgetsEnabled(const QStringList& qNames, bool bEnabled);
    // Hands a table of a page to the dock: its id, its deletion signal, and
    // the dock as its drop handler when asked. ClearAll empties it.
    void RegisterTable(CTableWidget* pTable, qint64 nTableId, bool bDropTarget);

    // The edit bracket: fnEdit changes the simulation's solver settings
    // inside one undoable action, which records a step only when the state
    // changed. False, and nothing done, without a simulation.
    bool EditSolver(const std::function<void(CSolver&)>& fnEdit);
    // The numeric-edit rule: dValue is the number of a number text and
    // 999999 for an empty text.
    static EditedText_e ReadEditedNumber(const QLineEdit* pEdit, double& dValue);
    // Stores the edit's number under the solver key (999999 for an empty
    // text) as one undoable action; nothing for text the user has not
    // changed or that is no number.
    void StoreEditedNumber(QLineEdit* pEdit, const QString& sKey);
    // What the refresh shows: 999999 as the empty text, other numbers with
    // six significant digits.
    static QString NumberText(double dValue);
    static QString SettingText(double dValue);

    // Option combos: an item per value of the table, its text the table's
    // text at that value. The value at a combo index, dFallback outside the
    // table.
    static void FillOptionCombo(QComboBox* pCombo, const QVector<int>& qValues, const QStringList& qTexts);
    static qint64 OptionValueAt(const QVector<int>& qValues, int nIndex, qint64 nFallback);

    // The advanced-options toggles.
    void ApplyAdvanceToggle(int nToggle, bool bChecked);
    void RestoreAdvanceToggle(int nToggle);

    // Pages.
    void SetUpExecutionPage();
    void RefreshExecutionPage(const CSolver& qSolver);
    void SetUpFlowConditionPage();
    void RefreshFlowEntry(const CSolver& qSolver);
    void RefreshFlowConditionPage(const CSolver& qSolver);
    void ShowFlowEntryFields(const CSolver& qSolver, int nEntry);
    void StoreFlowEntryField(int nField, QLineEdit* pEdit);
    void StoreFlowProperty(QLineEdit* pEdit, const QString& sKey);
    void StoreFlowState(QLineEdit* pEdit, const QString& sKey);
    void SetFlowStateEnabled(bool bUseISA);
    void StoreFlowPhase(const QString& sSolveKey, bool bSolved, QWidget* pFractionT, QWidget* pFractionE);
    void StoreFlowFraction(const QString& sKey, double dValue);
    void UpdateFractionWarning(const CSolver& qSolver);
    void RefreshStepsIterationsPage(const CSolver& qSolver);
    void StoreGuardedSetting(const std::function<void(CSolver&)>& fnEdit);
    void StoreFolderText(QLineEdit* pEdit, const QString& sKey);
    void ChooseFolder(QLineEdit* pEdit, const QString& sKey);
    void SetUpCutoffPage();
    void RefreshCutoffPage(const CSolver& qSolver);
    void UpdateCutoff(int nVariable);
    // Output and Log pages; items dropped on their scope tables.
    void DropMimeData(qint64 nTableId, const QMimeData* pMime) override;
    // The rows of table items, each once, ascending; items in no table are left out.
    static QVector<int> TableRows(const QList<QTableWidgetItem*>& qItems);
    // The list positions that rows of a table stand for (qShown: the
    // position of each row's entry), from the last down, so that removing
    // them in this order keeps the others in place.
    static QVector<int> PositionsOfRows(const QVector<int>& qShown, const QVector<int>& qRows);
    // A scope cell: the item's name and its type's icon when the simulation
    // has the item, else sGlobal with the global icon.
    static QTableWidgetItem* NewScopeCell(const ISimulation& qSimulation, const IModuleInterface& qModule,
                                          qint64 nScopeId, const QString& sGlobal);
    static QTableWidgetItem* NewGlobalScopeCell(const QString& sText);
    // The list groups of the two pages ("Output", "Log") in their name
    // tables: the table's current row when it names an entry, else -1; the
    // table filled with the names (the first row current, then the page's
    // selection handler run); a name edited in place, refused when empty or
    // holding a line break; a new entry made current; entries removed by row.
    int CurrentListRow(const CTableWidget* pTable, const QString& sGroup) const;
    void RefreshNameTable(CTableWidget* pTable, const QString& sGroup, const QString& sDefaultName,
                          void (CSolverDataDock::*fnShowCurrent)());
    void RenameListEntry(QTableWidgetItem* pItem, const QString& sGroup, const QString& sDefaultName);
    void AddListEntry(CTableWidget* pTable, const std::function<int(CSolver&)>& fnAdd,
                      void (CSolverDataDock::*fnRefresh)());
    static void RemoveListEntries(CSolver& qSolver, const QString& sGroup, const QVector<int>& qRows);
    // Asks for entries of a help-text list (names beside descriptions); the
    // distinct chosen rows in the order the dialog gives them, and false
    // when the user cancels.
    bool ChooseHelpEntries(const QString& sIcon, const QString& sTitle, const QStringList& qNames,
                           const QStringList& qDescriptions, QVector<int>& qRows);
    void SetUpOutputPage();
    void RefreshOutputFiles();
    void ShowOutputData();
    void RefreshOutputParameters();
    void RefreshOutputScopes();
    void AddOutputScopes(const QVector<qint64>& qItemIds, const QVector<qint64>& qRangeItemIds,
                         const QVector<IVector3D>& qLowerCorners, const QVector<IVector3D>& qUpperCorners);
    int CurrentOutputIndex() const;
    void DeleteOutputRows(const QList<QTableWidgetItem*>& qItems, qint64 nTableId);
    void SetUpLogPage();
    void RefreshLogFiles();
    void ShowLogData();
    void RefreshLogParameters();
    void SetLogWriteEvery(qint64 nValue);
    void AddLogParameters(const QVector<qint64>& qScopeIds);
    void AppendLogPairs(const QVector<qint64>& qScopeIds);
    int CurrentLogIndex() const;
    void DeleteLogRows(const QList<QTableWidgetItem*>& qItems, qint64 nTableId);
    void SetUpCFLPage();
    void RefreshCFLPage(const CSolver& qSolver);
    void FillCFLTable(int nKind);
    void StoreInitialCFL(int nKind);
    void ApplyUsedCFL(int nKind, int nIndex);
    void AddCFLSegment(int nKind);
    void EditCFLSegment(int nKind, int nRow);
    void DeleteCFLSegments(const QList<QTableWidgetItem*>& qItems, int nKind);
    void RefreshReferenceValuesPage(const CSolver& qSolver);
    void StoreReferenceVector(QLineEdit* pEdit, const QString& sKey);
    void SetUpChimeraPage();
    void RefreshChimeraInterpolation(const CSolver& qSolver);
    void RefreshChimeraLayers(const CSolver& qSolver);
    void RefreshChimeraPage(const CSolver& qSolver);
    void ApplyChimeraVisibility();
    void StoreChimeraTolerance(QLineEdit* pEdit, const QString& sKey);

    Ui::CSolverDataDock* m_pUi;
    Ui::CSolverExecutionPage* m_pExecutionUi;
    Ui::CSolverFlowConditionPage* m_pFlowConditionUi;
    Ui::CSolverNumericalSchemePage* m_pNumericalSchemeUi;
    Ui::CSolverTurbulenceModelPage* m_pTurbulenceModelUi;
    Ui::CSolverMultiplePhaseGasPage* m_pMultiplePhaseGasUi;
    Ui::CSolverChemistryPage* m_pChemistryUi;
    Ui::CSolverStepsIterationsPage* m_pStepsIterationsUi;
    Ui::CSolverCutoffPage* m_pCutoffUi;
    Ui::CSolverCFLPage* m_pCFLUi;
    Ui::CSolverOutputPage* m_pOutputUi;
    Ui::CSolverLogPage* m_pLogUi;
    Ui::CSolverReferenceValuesPage* m_pReferenceValuesUi;
    Ui::CSolverChimeraPage* m_pChimeraUi;
    QVector<QWidget*> m_qPages;
    QVector<CTableWidget*> m_qTables;
    qint64 m_nSimulationId = -1;
    // Raised while the dock writes into its own widgets.
    bool m_bRefreshing = false;
    // The species of the current reactions file.
    QVector<qint64> m_qReactionSpecies;
};
