#pragma once
// The "Solver" dock of Tirsa simulations: one tool box of pages over every
// solver setting of the simulation shown (flow, physical model, numerics,
// turbulence, steps, CFL, gas mixture, files, reference values). Each edit
// goes straight into the simulation's solver settings as one undo step; the
// refresh fills the widgets from the settings without storing anything.

#include "mainwindow/dockwidget.h"
#include "mainwindow/mimedatasupplier.h"

#include <QMap>
#include <QString>
#include <QVector>

#include <functional>

class CLineEdit;
class CTirsaSimulation;
class CTirsaSolver;
class QLineEdit;
class Ui_CTirsaSolverDataDock;

class CTirsaSolverDataDock : public CDockWidget, public IMimeDataHandler
{
    Q_OBJECT
public:
    // Ids the list tables send with their signals.
    enum TableId_e {
        OutputFilesTable = 0,
        OutputParametersTable = 1,
        LogFilesTable = 2,
        LogParametersTable = 3,
        TableFilesTable = 4,
        TableParametersTable = 5,
        ComponentsTable = 6
    };

    explicit CTirsaSolverDataDock(QWidget* pParent = nullptr);
    ~CTirsaSolverDataDock() override;

    // The set-up run once by the constructor: keyword combos filled, the
    // starting states, the tables' ids and the first page.
    void Initialise();
    // Shows the simulation; a hidden dock ignores it, a missing or non-Tirsa
    // simulation closes the dock, the simulation already shown is not
    // refreshed again.
    void SetSimulation(qint64 nSimulationId);
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;
    // Fills every widget from the settings of the simulation shown; without
    // one it clears the lists and disables the tool box.
    void RefreshAll();
    void ClearAll();
    qint64 GetSimulationId() const { return m_nSimulationId; }

    // Drops on the parameter tables change nothing: parameters come from the
    // scope dialog only.
    void DropMimeData(qint64 nTableId, const QMimeData* pData) override;
    void ReceiveMouseClick(const DVector3D&) override {}

    // Three numbers split at sSeparator (empty parts kept), missing ones 0;
    // an empty text gives the not-set triple. False for more than three parts
    // or a part that is no number.
    static bool ParseDVector3DText(const QString& sText, const QString& sSeparator, DVector3D& dVector);

public slots:
    void SlotRefreshAll();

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
    void on_m_pStepsE_valueChanged(int nValue);
    void on_m_pTimeStepE_editingFinished();
    void on_m_pIterationE_valueChanged(int nValue);
    void on_m_pSaveEveryE_valueChanged(int nValue);
    void on_m_pSaveDirectoryE_editingFinished();
    void on_m_pNSResDropT_clicked(bool bChecked);
    void on_m_pNSResDropE_valueChanged(double dValue);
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
    void on_m_pRefLengthE_editingFinished();
    void on_m_pRefAreaE_editingFinished();
    void on_m_pRefVelocityE_editingFinished();
    void on_m_pRefMomentsLengthE_editingFinished();
    void on_m_pRefMomentsPointE_editingFinished();

    void on_m_pCloseB_clicked();

private:
    // The simulation shown, when it is still open and a Tirsa simulation.
    CTirsaSimulation* FindSimulation() const;
    // The setting-handler steps: nothing while refreshing or without a
    // simulation; otherwise fnChange on the settings as one undo step.
    bool ChangeSettings(const std::function<void(CTirsaSolver&)>& fnChange);
    void StoreInt(const char* szKey, qint64 nValue, qint64 nDefault);
    void StoreDouble(const char* szKey, double dValue, double dDefault);
    // The value at the combo position in the list; position -1 or a value of
    // -1 stores nothing.
    void StoreListValue(const char* szKey, const QVector<int>& qValues, int nPosition, qint64 nDefault);
    // A typed number, stored only when the user changed the text and it
    // reads as a number (C locale); an empty text stores the default where
    // bEmptyIsDefault, else nothing.
    void StoreEditedNumber(QLineEdit* pEdit, const char* szKey, double dDefault, bool bEmptyIsDefault);
    void StoreExternalAcceleration(QLineEdit* pEdit, const char* szKey);
    void StoreMoment(QLineEdit* pEdit, const char* szKey);
    void SetISAMode(bool bISA);
    void FillConvectionCombos(bool bIdealAir);
    void ShowEquationOfState(int nEOS);
    void ShowTimeMarching(int nMarching);
    void ShowCFLValues(qint64 nPreset);

    Ui_CTirsaSolverDataDock* m_pUi;
    qint64 m_nSimulationId = -1;
    bool m_bRefreshing = false;
    // The default gas composition of the components table, by species name.
    QMap<QString, double> m_qDefaultFractions;
};
