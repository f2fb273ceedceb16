#pragma once
// The "Solver" dock of Grusk simulations: one tool box of pages over every
// solver setting of the simulation shown (initial condition, physical model,
// numerical scheme with the ablation systems' linear solvers, materials,
// steps, output, table and log files, reference values). Each edit goes
// straight into the simulation's solver settings as one undo step; the
// refresh fills the widgets from the settings without storing anything.

#include "simulation/unstructured/unssolverdatadock.h"

class CGruskSimulation;
class CGruskSolver;
class QLineEdit;
class QWidget;

namespace Ui {
class CGruskSolverDataDock;
}

class CGruskSolverDataDock : public CUnsSolverDataDock
{
    Q_OBJECT
public:
    explicit CGruskSolverDataDock(QWidget* pParent = nullptr);
    ~CGruskSolverDataDock() override;

    // Fills every widget from the settings of the simulation shown; without
    // one it disables the tool box and empties the file tables.
    void RefreshAll() override;
    void ClearTables();

    qint64 GetCurrentMaterialIndex() const { return m_nCurrentMaterialIndex; }
    qint64 GetMaterialCountLimit() const { return m_nMaterialCountLimit; }

public slots:
    // Initial condition, physical model, numerical scheme.
    void on_m_pPressureE_editingFinished();
    void on_m_pTemperatureE_editingFinished();
    void on_m_pSimulationTypeCB_currentIndexChanged(int nIndex);
    void on_m_pEOSCB_currentIndexChanged(int nIndex);
    void on_m_pTimeMarchingCB_currentIndexChanged(int nIndex);
    void on_m_pMethodCB_currentIndexChanged(int nIndex);
    void on_m_pUnderRelaxationE_textEdited();

    // Steps and reference values.
    void on_m_pIterationE_valueChanged(int nValue);
    void on_m_pNSResDropT_clicked(bool bChecked);

    // Materials: count, current material, blocks, properties and the
    // decomposition-kinetics components.
    void on_m_pMaterialCountE_editingFinished();
    void on_m_pCurrentMaterialCB_currentIndexChanged(int nIndex);
    void refreshMaterialBlocksTable();
    void on_m_pMaterialBlocksTable_cellChanged(int nRow, int nColumn);
    void on_m_pMaterialBlocksTable_cellDoubleClicked(int nRow, int nColumn);
    void refreshCurrentMaterialData();
    void on_m_pVirginTableE_editingFinished();
    void on_m_pCharTableE_editingFinished();
    void on_m_pGasTableE_editingFinished();
    void on_m_pBTableE_editingFinished();
    void on_m_pVirginTableB_clicked();
    void on_m_pCharTableB_clicked();
    void on_m_pGasTableB_clicked();
    void on_m_pBTableB_clicked();
    void on_m_pPermVE_textEdited();
    void on_m_pPermCE_textEdited();
    void on_m_pPorosityE_textEdited();
    void refreshAblationFileList();
    void on_m_pAddAblationFilesB_clicked();
    void on_m_pRemoveAblationFilesB_clicked();
    void on_m_pAblationFilesTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pKappaE_textEdited();
    void on_m_pRcpE_textEdited();
    void on_m_pVolSourceE_textEdited();

    // Surface recession and the ablation systems' linear solvers.
    void on_m_pSurfaceRecessionB_clicked();
    void changeVisibilityOfAblation_DecompositionSystemTo(bool bEnabled, Ui::CGruskSolverDataDock* pUi);
    void changeVisibilityOfAblation_gas_typeISystemTo(bool bEnabled, Ui::CGruskSolverDataDock* pUi);
    void changeVisibilityOfAblation_grid_movementSystemTo(bool bEnabled, Ui::CGruskSolverDataDock* pUi);
    void on_m_pAblation_energy_eqRtolE_textEdited();
    void on_m_pAblation_energy_eqKspTypeE_textEdited();
    void on_m_pAblation_energy_eqIterE_textEdited();
    void on_m_pAblation_energy_eqPcTypeE_textEdited();
    void on_m_pablation_decompositionRtolE_textEdited();
    void on_m_pablation_decompositionKspTypeE_textEdited();
    void on_m_pablation_decompositionMaxE_textEdited();
    void on_m_pablation_decompositionPcTypeE_textEdited();
    void on_m_pAblation_gas_typeIRtolE_textEdited();
    void on_m_pAblation_gas_typeIKspTypeE_textEdited();
    void on_m_pAblation_gas_typeIMaxIterE_textEdited();
    void on_m_pAblation_gas_typeIPcTypeE_textEdited();
    void on_m_pAblation_grid_movementRtolE_textEdited();
    void on_m_pAblation_grid_movementKspTypeE_textEdited();
    void on_m_pAblation_grid_movementMaxIterE_textEdited();
    void on_m_pAblation_grid_movementPcTypeE_textEdited();

protected:
    const SUnsParameterVocabulary& GetParameterVocabulary() const override;
    QVector<int> GetTableTypeValues() const override;
    QVector<int> GetOutputFormatValues() const override;
    CUnsScopeDialog* NewScopeDialog() const override;
    // The delete key over the components table empties the selected cells.
    void DeleteOtherTableItems(const QList<QTableWidgetItem*>& qItems, qint64 nTableId) override;

private:
    void InitialiseForm();
    // The simulation shown, when it is still open and a Grusk simulation.
    CGruskSimulation* FindSimulation() const;
    // The rules: what the simulation type shows, what the time marching
    // enables, and the widgets of the materials page that only ablation shows.
    void ApplySimulationType(int nIndex);
    void ApplyTimeMarching(int nValue);
    QList<QWidget*> GetAblationMaterialWidgets() const;
    void FillTimeMarchingCombo(bool bAblation);
    void FillAblationSystemEdits(const CGruskSolver& qSolver);
    void FillMaterialList(const CGruskSolver& qSolver);

    // Typed numbers stored per keystroke: an empty text is not set, an
    // unreadable one stores nothing; integers only where bInteger.
    void StoreOptionalNumber(QLineEdit* pEdit, const QString& sKey, bool bInteger = false);
    // A heat-transfer property: a real, empty for not set.
    void StoreHeatTransfer(QLineEdit* pEdit, const QString& sKey);
    // A key of the current material; empty when there is none.
    QString MaterialKey(const char* szName) const;
    void StoreMaterialText(QLineEdit* pEdit, const char* szName);
    void StoreMaterialNumber(QLineEdit* pEdit, const char* szName);
    void BrowseMaterialTable(QLineEdit* pEdit, const QString& sCaption);
    // One ablation-system edit: "Numerical.Ablation_<system>.<field>".
    void StoreAblationText(QLineEdit* pEdit, const char* szSystem, const char* szField);
    void StoreAblationNumber(QLineEdit* pEdit, const char* szSystem, const char* szField);
    // The name of a block of the simulation: its display text, or "Block %1".
    QString BlockName(qint64 nBlockId) const;

    Ui::CGruskSolverDataDock* m_pUi;
    qint64 m_nCurrentMaterialIndex = 0;
    qint64 m_nMaterialCountLimit = 1;
};
