#pragma once
// The "Solver" dock of Tirsa simulations: one tool box of pages over every
// solver setting of the simulation shown (flow, physical model, numerics,
// turbulence, steps, CFL, gas mixture, files, reference values). Each edit
// goes straight into the simulation's solver settings as one undo step; the
// refresh fills the widgets from the settings without storing anything.

#include "simulation/unstructured/unssolverdatadock.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <functional>

class CLineEdit;
class CTableWidget;
class CTirsaSimulation;
class CTirsaSolver;
class ISelectable;
class QLineEdit;
class QTabWidget;
class QTableWidgetItem;
class Ui_CTirsaSolverDataDock;

class CTirsaSolverDataDock : public CUnsSolverDataDock
{
    Q_OBJECT
public:
    explicit CTirsaSolverDataDock(QWidget* pParent = nullptr);
    ~CTirsaSolverDataDock() override;

    // The set-up run once by the constructor: keyword combos filled, the
    // starting states, the tables' ids and the first page.
    void Initialise();
    // Fills every widget from the settings of the simulation shown; without
    // one it clears the lists and disables the tool box.
    void RefreshAll() override;
    void ClearAll();

public slots:
    // Flow condition and physical model.
    void on_m_pEOSCB_currentIndexChanged(int nIndex);
    void on_m_pFlowRegimeCB_currentIndexChanged(int nIndex);
    void on_m_pLowMachCB_currentIndexChanged(int nIndex);
    void on_m_pFlowEntryCB_currentIndexChanged(int nIndex);
    void on_m_pMachE_editingFinished();
    void on_m_pVelocityE_editingFinished();
    void on_m_pAlphaE_editingFinished();
    void on_m_pBetaE_editingFinished();
    void on_m_pUE_editingFinished();
    void on_m_pVE_editingFinished();
    void on_m_pWE_editingFinished();
    void on_m_pPressureE_editingFinished();
    void on_m_pTemperatureE_editingFinished();
    void on_m_pHeightE_editingFinished();
    void on_m_pAtmosphereE_valueChanged(int nValue);
    void on_m_pPressureCB_clicked();
    void on_m_pISACB_clicked();
    void on_m_pExternalAccelerationXE_editingFinished();
    void on_m_pExternalAccelerationYE_editingFinished();
    void on_m_pExternalAccelerationZE_editingFinished();

    // Numerical scheme and turbulence.
    void on_m_pTimeMarchingCB_currentIndexChanged(int nIndex);
    void on_m_pMethodCB_currentIndexChanged(int nIndex);
    void on_m_pImplicitMultiStageCB_currentIndexChanged(int nIndex);
    void on_m_pExplicitMultiStageCB_currentIndexChanged(int nIndex);
    void on_m_pSpatialOrderCB_currentIndexChanged(int nIndex);
    void on_m_pLimiterCB_currentIndexChanged(int nIndex);
    void on_m_pLimiterParameterE_editingFinished();
    void on_m_pConvectionFluxCB_currentIndexChanged(int nIndex);
    void on_m_pConvectionJacobianCB_currentIndexChanged(int nIndex);
    void on_m_pCellGradientEstimationCB_currentIndexChanged(int nIndex);
    void on_m_pFaceGradientEstimationCB_currentIndexChanged(int nIndex);
    void on_m_pUnderRelaxationE_valueChanged(double dValue);
    void on_m_pSweepsE_valueChanged(int nValue);
    void on_m_pWallDistanceEstimationCB_currentIndexChanged(int nIndex);
    void on_m_pTurbModelCB_currentIndexChanged(int nIndex);
    void on_m_pWallFuncCB_currentIndexChanged(int nIndex);
    void on_m_pTurbOrderCB_currentIndexChanged(int nIndex);
    void on_m_pTurbViscosityE_editingFinished();
    void on_m_pTurbIntensityE_valueChanged(int nValue);

    // Steps, CFL and reference values.
    void on_m_pIterationE_valueChanged(int nValue);
    void on_m_pNSResDropT_clicked(bool bChecked);
    void on_m_pCFLPresetCB_currentIndexChanged(int nIndex);
    void on_m_pInitialMFCFLE_editingFinished();
    void on_m_pFinalMFCFLE_editingFinished();
    void on_m_pMFCFLGrowthMethodCB_currentIndexChanged(int nIndex);
    void on_m_pMFCFLGrowthStepsE_valueChanged(int nValue);
    void on_m_pInitialTurbCFLE_editingFinished();
    void on_m_pFinalTurbCFLE_editingFinished();
    void on_m_pTurbCFLGrowthMethodCB_currentIndexChanged(int nIndex);
    void on_m_pTurbCFLGrowthStepsE_valueChanged(int nValue);
    void on_m_pTimeStepReductionE_valueChanged(int nValue);

    // Gas mixture and chemistry.
    void on_m_pThermodynamicsModelCB_currentIndexChanged(int nIndex);
    void on_m_pTransportModelCB_currentIndexChanged(int nIndex);
    void on_m_pKineticsModelCB_currentIndexChanged(int nIndex);
    void on_m_pSchmidtE_textEdited();
    void on_m_pTurbulentSchmidtE_textEdited();
    void on_m_pTransportDatabaseB_clicked();
    void on_m_pTransportDatabaseE_editingFinished();
    void on_m_pThermoDatabaseB_clicked();
    void on_m_pThermoDatabaseE_editingFinished();
    void on_m_pReactionDatabaseB_clicked();
    void on_m_pReactionDatabaseE_editingFinished();
    void on_m_pCanteraDBFileB_clicked();
    void on_m_pCanteraDBFileE_editingFinished();
    void on_m_pTablePathB_clicked();
    void on_m_pTablePathE_editingFinished();
    void on_m_pTabulateCB_clicked(bool bChecked);
    void on_m_pDistributionTypeCB_currentIndexChanged(int nIndex);
    void on_m_pTabulatePMinE_textEdited();
    void on_m_pTabulatePMaxE_textEdited();
    void on_m_pTabulatePNumberOfPointsE_textEdited();
    void on_m_pTabulateTMinE_textEdited();
    void on_m_pTabulateTMaxE_textEdited();
    void on_m_pTabulateTNumberOfPointsE_textEdited();
    void on_m_pMolarFractionsCB_clicked(bool bChecked);
    void on_m_pKineticsTimeSplitCB_clicked(bool bChecked);
    void on_m_pReverseReactionsCB_currentIndexChanged(int nIndex);
    void on_m_pSetDefaultFractionB_clicked();
    // Writes the default mixture into the settings and the table; runs
    // inside the "Set Default" undo step.
    void resetComponentsTable();
    // Shows the active components that the component list holds.
    void refreshComponentsTable();
    void on_m_pRemoveComponentB_clicked();
    void on_m_pAddComponentB_clicked();
    void on_m_pComponentsTable_itemChanged(QTableWidgetItem* pItem);


private:
    // Gas page: the widgets that only the refresh fills, the tabulation
    // fields' visibility, the model combos, the typed numbers and the paths.
    void RefreshGasFields(const CTirsaSolver& qSolver);
    void ShowTabulationFields(bool bShow);
    void StoreModel(const char* szKey, const QVector<int>& qValues, int nPosition);
    void StoreTypedNumber(QLineEdit* pEdit, const char* szKey, double dDefault);
    void StorePath(QLineEdit* pEdit, const char* szKey);
    void BrowsePath(QLineEdit* pEdit, const QString& sTitle, const QString& sDirectory, const QString& sFilter,
                    void (CTirsaSolverDataDock::*fnStore)());
    // A check box stored only when it differs from the settings; true then.
    bool StoreCheckBox(const char* szKey, bool bChecked);
    // The component id of the name in column 0 of the row; -1 when the
    // component list does not hold it.
    int ComponentIdOfRow(int nRow) const;

    // The file pages' solver hooks; the components table removes nothing.
    const SUnsParameterVocabulary& GetParameterVocabulary() const override;
    QVector<int> GetTableTypeValues() const override;
    QVector<int> GetOutputFormatValues() const override;
    CUnsScopeDialog* NewScopeDialog() const override;

    // The simulation shown, when it is still open and a Tirsa simulation.
    CTirsaSimulation* FindSimulation() const;
    // The setting-handler steps: nothing while refreshing or without a
    // simulation; otherwise fnChange on the settings as one undo step.
    bool ChangeSettings(const std::function<void(CTirsaSolver&)>& fnChange);
    void StoreExternalAcceleration(QLineEdit* pEdit, const char* szKey);
    void SetISAMode(bool bISA);
    void FillConvectionCombos(bool bIdealAir);
    void ShowEquationOfState(int nEOS);
    void ShowTimeMarching(int nMarching);
    void ShowCFLValues(qint64 nPreset);

    Ui_CTirsaSolverDataDock* m_pUi;
    // The default gas composition of the components table, by species name.
    QMap<QString, double> m_qDefaultFractions;
};
