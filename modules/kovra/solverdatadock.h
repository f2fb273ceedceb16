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
class CLineEdit;
class CSolver;
class CTableWidget;
class QComboBox;
class QModelIndex;
class QLineEdit;
class QTableWidgetItem;
class QWidget;
struct DVector3D;

namespace Ui {
class CSolverDataDock;
class CSolverExecutionPage;
class CSolverFlowConditionPage;
class CSolverNumericalSchemePage;
class CSolverTurbulenceModelPage;
class CSolverStepsIterationsPage;
class CSolverCutoffPage;
class CSolverCFLPage;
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
    void SlotSelectableDeleted(ISelectable* pSelectable);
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

    // Turbulence Model page.
    void on_m_pAdvanceTurbCB_clicked(bool bChecked);

    // Multiple Phase Gas page.

    // Multiple Component Gas page.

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

    // Log page.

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
    Ui::CSolverStepsIterationsPage* m_pStepsIterationsUi;
    Ui::CSolverCutoffPage* m_pCutoffUi;
    Ui::CSolverCFLPage* m_pCFLUi;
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
