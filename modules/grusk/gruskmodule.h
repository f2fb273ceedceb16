#pragma once
// The Grusk module (id 3, "Grusk"): the unstructured module with the Grusk
// simulation, its help file, docks and run dialog. Simulations are in mode 0
// when created empty or opened from a file and in mode 2 when created to
// examine results; the mode is not saved.

#include "simulation/unstructured/unstructuredmodule.h"

class QDockWidget;

class CGruskModule : public CUnstructuredModule
{
    Q_OBJECT
public:
    static constexpr int ModuleId = 3;
    static constexpr qint64 EditMode = 0;
    static constexpr qint64 AnalysisMode = 2;

    CGruskModule();
    ~CGruskModule() override;

protected:
    ISimulation* NewSimulation() override;
    void SetSimulationMode(ISimulation* pSimulation, qint64 nMode) override;
    qint64 GetSimulationMode(const ISimulation* pSimulation) const override;
    qint64 GetEditModeValue() const override { return EditMode; }
    qint64 GetAnalysisModeValue() const override { return AnalysisMode; }
    double GetFileDataVersion() const override { return 1.0; }
    double GetFileDisplayVersion() const override { return 1.0; }
    QString GetInstructionFileName() const override { return "grusk.ins"; }
    // Reads the Grusk help file.
    void PrepareSolverTables() override;
    // The block, boundary-condition and solver docks, in this order.
    void CreateDocks() override;
    // True only when the run dialog was accepted.
    bool ShowRunDialog(qint64 nSimulationId) override;
    void ShowSolverDock(qint64 nSimulationId) override;
    // The derived selectables, made by the Grusk simulation.
    void CreateCoordinateSurfaceItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect) override;
    void CreateIsoSurfaceItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect) override;
    void CreateExtremePointItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect) override;
    void CreateStreamlineItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect) override;
    void ImportStarCD(ISimulation* pSimulation) override;
    void ImportCgns(ISimulation* pSimulation) override;
    // Confirms a successful export.
    void ExportInputFile(ISimulation* pSimulation, const QString& sPath) override;
    bool StartRun(ISimulation* pSimulation) override;
    // Results (grusksimulationresults.cpp): the folder chosen and analysed,
    // then the views prepared with the display-file offer; the reload, the
    // later time steps and the CGNS import are the simulation's.
    bool LoadResults(ISimulation* pSimulation) override;
    void ReloadAllData(ISimulation* pSimulation) override;
    void LoadAdditionalTransientData(ISimulation* pSimulation) override;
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
    // Coordinate surfaces are offered for results only.
    void UpdateExtraGui(ISimulation* pSimulation) override;

private:
    QDockWidget* m_pSolverDock = nullptr;
};
