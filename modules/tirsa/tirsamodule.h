#pragma once
// The Tirsa module (id 2, "Tirsa"): the unstructured module with the Tirsa
// simulation, its help text, docks and run dialog. Simulations are in mode 0
// when created empty or opened from a file and in mode 2 when created to
// examine results; the mode is not saved.

#include "simulation/unstructured/unstructuredmodule.h"

#include <functional>

class QDialog;
class QDockWidget;

class CTirsaModule : public CUnstructuredModule
{
    Q_OBJECT
public:
    static constexpr int ModuleId = 2;
    static constexpr qint64 EditMode = 0;
    static constexpr qint64 AnalysisMode = 2;

    // Makes the run dialog of a simulation, without a parent; the module
    // runs it through the prompt layer and deletes it. Null counts as a
    // cancelled dialog.
    using RunDialogFactory = std::function<QDialog*(qint64 nSimulationId)>;

    CTirsaModule();
    ~CTirsaModule() override;

    // Installs the run dialog's maker; an unset function restores the
    // default, a CTirsaRunDialog loaded with the simulation (none when no
    // simulation has the id).
    static void SetRunDialogFactory(const RunDialogFactory& fnFactory);

protected:
    ISimulation* NewSimulation() override;
    void SetSimulationMode(ISimulation* pSimulation, qint64 nMode) override;
    qint64 GetSimulationMode(const ISimulation* pSimulation) const override;
    qint64 GetEditModeValue() const override { return EditMode; }
    qint64 GetAnalysisModeValue() const override { return AnalysisMode; }
    double GetFileDataVersion() const override { return 1.0; }
    double GetFileDisplayVersion() const override { return 1.0; }
    QString GetInstructionFileName() const override { return "tirsa.ins"; }
    // Reads the Tirsa help text.
    void PrepareSolverTables() override;
    // The block, boundary-condition and solver docks, in this order.
    void CreateDocks() override;
    // True only when the run dialog was accepted.
    bool ShowRunDialog(qint64 nSimulationId) override;
    // Shows the solver dock with the simulation (editable only for a Tirsa
    // simulation).
    void ShowSolverDock(qint64 nSimulationId) override;
    void CreateCoordinateSurfaceItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect) override;
    void CreateIsoSurfaceItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect) override;
    void CreateExtremePointItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect) override;
    void CreateStreamlineItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect) override;
    void ImportStarCD(ISimulation* pSimulation) override;
    void ImportCgns(ISimulation* pSimulation) override;
    // Confirms a successful export.
    void ExportInputFile(ISimulation* pSimulation, const QString& sPath) override;
    // Prepares the run's files and starts the solver (BuildRunCommand).
    bool StartRun(ISimulation* pSimulation) override;
    // Sets the views up for the results just loaded, display files offered.
    bool LoadResults(ISimulation* pSimulation) override;
    void ReloadAllData(ISimulation* pSimulation) override;
    void LoadAdditionalTransientData(ISimulation* pSimulation) override;
    // Asks for the results folder and loads it.
    bool ChooseResultsFolder(ISimulation* pSimulation) override;
    qint64 GetBlocksTypeBit() const override { return 1; }
    qint64 GetBoundaryConditionsTypeBit() const override { return 2; }
    qint64 GetCoordinateSurfacesTypeBit() const override { return 4; }
    qint64 GetIsoSurfacesTypeBit() const override { return 8; }
    qint64 GetExtremePointsTypeBit() const override { return 16; }
    qint64 GetLogFilesTypeBit() const override { return 32; }
    qint64 GetStreamlinesTypeBit() const override { return 64; }
    qint64 GetBlockItemType() const override { return 0; }
    qint64 GetLogItemType() const override { return 1; }

private:
    QDockWidget* m_pSolverDock = nullptr;
};
