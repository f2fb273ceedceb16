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
class CTableWidget;
class CTirsaSimulation;
class CTirsaSolver;
class ISelectable;
class QLineEdit;
class QTabWidget;
class QTableWidgetItem;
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

    // The three groups of files the solver writes, one page each.
    enum FileGroup_e { OutputGroup = 0, TableGroup = 1, LogGroup = 2 };
    // Item data of a parameters table row's first cell: the position in the
    // entry's lists, the keyword and the scope the row was filled from.
    static constexpr int ParameterPositionRole = Qt::UserRole;
    static constexpr int ParameterKeywordRole = Qt::UserRole + 1;
    static constexpr int ParameterScopeRole = Qt::UserRole + 2;

    // Files tables, entry settings and parameters tables of a page.
    void refreshOutputFilesTable() { RefreshFilesTable(OutputGroup); }
    void refreshTableFilesTable() { RefreshFilesTable(TableGroup); }
    void refreshLogFilesTable() { RefreshFilesTable(LogGroup); }
    void refreshOutputFileData() { RefreshFileData(OutputGroup); }
    void refreshLogFileData() { RefreshFileData(LogGroup); }
    void refreshOutputFileParameters() { RefreshFileParameters(OutputGroup); }
    void refreshLogFileParameters() { RefreshFileParameters(LogGroup); }

public slots:
    // A deleted selectable of the simulation shown refreshes the log page's
    // parameters.
    void SlotSelectableDeleted(ISelectable* pSelectable);
    // Removes the entries or parameters of the selected rows of a list
    // table, as one undo step; the components table removes nothing.
    void SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId);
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

    // Output, table and log files.
    void on_m_pOutputFilesTable_itemSelectionChanged();
    void on_m_pRemoveOutputFileB_clicked();
    void on_m_pAddOutputFileB_clicked();
    void on_m_pOutputWriteIntervalE_valueChanged(int nValue);
    void on_m_pOutputPositionStampCB_currentIndexChanged(int nIndex);
    void on_m_pOutputFileFormatCB_currentIndexChanged(int nIndex);
    void on_m_pAddOutputParameterB_clicked();
    void refreshTableFileData();
    void refreshTableFileParameters();
    void on_m_pTableFilesTable_itemSelectionChanged();
    void on_m_pRemoveTableFileB_clicked();
    void on_m_pAddTableFileB_clicked();
    void on_m_pAddTableParameterB_clicked();
    void on_m_pTableWriteIntervalE_valueChanged(int nValue);
    void on_m_pTablePositionStampCB_currentIndexChanged(int nIndex);
    void on_m_pTableShapeCB_currentIndexChanged(int nIndex);
    void on_m_pTableTypeCB_currentIndexChanged(int nIndex);
    void on_m_pBCNameE_textEdited();
    void on_m_pStartingPointXE_textEdited();
    void on_m_pStartingPointYE_textEdited();
    void on_m_pStartingPointZE_textEdited();
    void on_m_pEndPointXE_textEdited();
    void on_m_pEndPointYE_textEdited();
    void on_m_pEndPointZE_textEdited();
    void on_m_pTableFilesTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pLogFilesTable_itemSelectionChanged();
    void on_m_pRemoveLogFileB_clicked();
    void on_m_pAddLogFileB_clicked();
    void on_m_pLogWriteIntervalCB_currentIndexChanged(int nIndex);
    void on_m_pAddLogParameterB_clicked();
    void on_m_pOutputFilesTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pLogFilesTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pLogWriteToTerminalCB_currentIndexChanged(int nIndex);

    void on_m_pCloseB_clicked();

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

    // File pages.
    CTableWidget* FilesTable(FileGroup_e eGroup) const;
    CTableWidget* ParametersTable(FileGroup_e eGroup) const;
    QTabWidget* FileTabWidget(FileGroup_e eGroup) const;
    // The current row of the page's files table when it names an entry of
    // the simulation; -1 otherwise.
    int CurrentEntry(FileGroup_e eGroup, const CTirsaSolver& qSolver) const;
    void RefreshFilesTable(FileGroup_e eGroup);
    void FileSelectionChanged(FileGroup_e eGroup);
    void RefreshFileData(FileGroup_e eGroup);
    void RefreshFileParameters(FileGroup_e eGroup);
    void AddFile(FileGroup_e eGroup);
    void RenameFile(FileGroup_e eGroup, QTableWidgetItem* pItem);
    void AddParameters(FileGroup_e eGroup);
    void RemoveParameters(FileGroup_e eGroup, const QVector<int>& qRows);
    void ShowTableType(int nType);
    // Stores one key of the page's current entry ("<group>.<id>.<name>").
    void StoreEntryInt(FileGroup_e eGroup, const char* szName, qint64 nValue, qint64 nDefault);
    void StoreTablePoint(QLineEdit* pEdit, const char* szName);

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
