#pragma once
// The module that the two unstructured solvers share: their actions, menus,
// tool bars and item categories, the per-simulation GUI, the context menu,
// creating, opening, saving and reloading simulations, and starting, stopping
// and instructing runs. It is abstract: each solver module derives from it,
// passes its id and name, and supplies the hooks below, through which all
// solver-specific work (simulation class, docks, dialogs, imports, the input
// file, result loading) is reached.

#include "simulation/moduleinterface.h"

#include <QIcon>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVector>

#include <functional>

class QAction;

class CUnstructuredModule : public QObject, public CModuleInterface
{
    Q_OBJECT
public:
    CUnstructuredModule(int nId, const QString& sName);
    ~CUnstructuredModule() override;

    // Builds the actions, menus, tool bars, item categories and docks once.
    void Initialise() override;
    // Shows the module's GUI for one of its simulations; hides it otherwise.
    void UpdateGui(qint64 nSimulationId) override;
    bool HasPreferencesPage() const override { return false; }
    QWidget* CreatePreferencesPage(CDataPack*) override { return nullptr; }
    bool ValidatePreferencesPage(QWidget* pPage) override { return pPage != nullptr; }
    void ApplyPreferencesPage(CDataPack*, QWidget*) override {}
    int RunBatchMode(QApplication*, int, char**) override { return 1; }
    bool CanCreateSimulation() const override { return true; }
    bool CanOpenSimulation() const override { return true; }
    bool CanCreateAnalysisSimulation() const override { return true; }
    qint64 CreateSimulation() override;
    qint64 CreateAnalysisSimulation(const QString& sResultDirectory, qint64 nViewId) override;
    // Through the simulation file's reader: a file of another module or a
    // damaged one gives its message and leaves nothing registered.
    qint64 OpenSimulation(const QString& sFilePath, qint64 nViewId) override;
    // Through a temporary file: a failed save keeps the previous file whole,
    // shows "Save Simulation" and answers false.
    bool SaveSimulation(const QString& sFilePath, qint64 nSimulationId) override;
    // A restart's record: a saved case's simulation file (or the file of its
    // name beside the restart file) opened into the view, or the results folder of an analysis never saved analysed
    // again. -1 for an empty record, another module's, an edit case never
    // saved, a folder that is gone, or a simulation file that is gone (the
    // restart import names it).
    qint64 RestoreSimulation(const QByteArray& qIdentity, qint64 nViewId) override;
    bool CanRestoreSimulation(const QByteArray& qIdentity) const override;
    bool ReloadSimulationData(qint64 nSimulationId) override;
    bool IsEditableSimulation(qint64 nSimulationId) const override;
    bool CanSaveSimulation(qint64 nSimulationId) const override;
    bool IsAnalysisSimulation(qint64 nSimulationId) const override;
    void UpdateActionStates(qint64 nViewId, qint64 nSimulationId) override;
    void FillContextMenu(QMenu* pMenu, qint64 nSimulationId) override;
    QVector<QAction*> GetToggleActions() const override { return m_qToggleActions; }
    QVector<QAction*> GetSimulationActions(qint64 nSimulationId) override;
    QVector<qint64> GetCreatableItemTypes(qint64 nSimulationId) const override;
    QString GetItemTypeText(qint64 nItemType) const override;
    QString GetItemTypeName(qint64 nItemType) const override;
    QIcon GetItemTypeIcon(qint64 nItemType) const override;
    qint64 GetToggleMask(qint64 nSimulationId) const override;

public slots:
    void SlotCreateCoordinateSurface();
    void SlotCreateISOSurface();
    void SlotCreateExtremePoint();
    void SlotCreateStreamline();
    void SlotModify();
    void SlotSolver();
    void SlotStartRun();
    void SlotStopRun();
    void SlotInstructRun(const QStringList& qLines);
    void SlotImportStarCD();
    void SlotImportCgns();
    void SlotImportAnalyzeDisp();
    void SlotExportInputFile();
    void SlotSimulationProcessStateChanged(qlonglong nSimulationId, QProcess::ProcessState eState);

protected:
    // The hooks, in the order the solver modules implement them.
    virtual ISimulation* NewSimulation() = 0;
    virtual void SetSimulationMode(ISimulation* pSimulation, qint64 nMode) = 0;
    virtual qint64 GetSimulationMode(const ISimulation* pSimulation) const = 0;
    virtual qint64 GetEditModeValue() const = 0;
    virtual qint64 GetAnalysisModeValue() const = 0;
    virtual double GetFileDataVersion() const = 0;
    virtual double GetFileDisplayVersion() const = 0;
    virtual QString GetInstructionFileName() const = 0;
    virtual void PrepareSolverTables() = 0;
    // Creates the solver's docks and adds them to m_qDocks.
    virtual void CreateDocks() = 0;
    virtual bool ShowRunDialog(qint64 nSimulationId) = 0;
    virtual void ShowSolverDock(qint64 nSimulationId) = 0;
    virtual void CreateCoordinateSurfaceItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect) = 0;
    virtual void CreateIsoSurfaceItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect) = 0;
    virtual void CreateExtremePointItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect) = 0;
    virtual void CreateStreamlineItem(ISimulation* pSimulation, qint64 nViewId, bool bSelect) = 0;
    virtual void ImportStarCD(ISimulation* pSimulation) = 0;
    virtual void ImportCgns(ISimulation* pSimulation) = 0;
    // Writes the solver input file to the path and reports on its own.
    virtual void ExportInputFile(ISimulation* pSimulation, const QString& sPath) = 0;
    // Prepares the run folder and starts the solver; true when started.
    virtual bool StartRun(ISimulation* pSimulation) = 0;
    virtual bool LoadResults(ISimulation* pSimulation) = 0;
    virtual void ReloadAllData(ISimulation* pSimulation) = 0;
    virtual void LoadAdditionalTransientData(ISimulation* pSimulation) = 0;
    virtual bool ChooseResultsFolder(ISimulation* pSimulation) = 0;
    virtual qint64 GetBlocksTypeBit() const = 0;
    virtual qint64 GetBoundaryConditionsTypeBit() const = 0;
    virtual qint64 GetCoordinateSurfacesTypeBit() const = 0;
    virtual qint64 GetIsoSurfacesTypeBit() const = 0;
    virtual qint64 GetExtremePointsTypeBit() const = 0;
    virtual qint64 GetLogFilesTypeBit() const = 0;
    virtual qint64 GetStreamlinesTypeBit() const = 0;
    virtual qint64 GetBlockItemType() const = 0;
    virtual qint64 GetLogItemType() const = 0;
    // The last step of the action creation and of UpdateGui; nothing here.
    virtual void CreateExtraActions() {}
    virtual void UpdateExtraGui(ISimulation*) {}

    // The simulation under the id when it belongs to this module, else null.
    ISimulation* FindModuleSimulation(qint64 nSimulationId) const;

    QVector<QAction*> m_qToggleActions;
    QStringList m_qItemTypeTexts;
    QVector<QIcon> m_qItemTypeIcons;

    QAction* m_pCreateCoordinateSurfaceAction = nullptr;
    QAction* m_pCreateISOSurfaceAction = nullptr;
    QAction* m_pCreateExtremePointAction = nullptr;
    QAction* m_pCreateStreamlineAction = nullptr;
    QAction* m_pModifyAction = nullptr;
    QAction* m_pSolverAction = nullptr;
    QAction* m_pStartRunAction = nullptr;
    QAction* m_pStopRunAction = nullptr;
    QAction* m_pCoordinateSurfacesToggle = nullptr;
    QAction* m_pISOSurfacesToggle = nullptr;
    QAction* m_pBlocksToggle = nullptr;
    QAction* m_pExtremePointToggle = nullptr;
    QAction* m_pBoundaryConditionsToggle = nullptr;
    QAction* m_pStreamlinesToggle = nullptr;
    QAction* m_pLogFilesToggle = nullptr;
    QAction* m_pImportStarCDAction = nullptr;
    QAction* m_pImportCgnsAction = nullptr;
    QAction* m_pImportDisplayAction = nullptr;
    QAction* m_pExportInputFileAction = nullptr;

private:
    // The toggles offered for a simulation of the module, in panel order.
    QVector<QAction*> GetOfferedToggles(qint64 nSimulationId) const;
    // Runs a create or import hook on the active simulation inside one
    // undoable action.
    void RunInAction(const std::function<void(ISimulation*)>& fHook);
    // A new analysis simulation in the view (-1: the active one), filled by
    // fAnalyze, then its results loaded; discarded when either fails.
    qint64 AddAnalysisSimulation(qint64 nViewId, const std::function<bool(ISimulation*)>& fAnalyze);
    void SetRunIcons(bool bRunning);
    void WriteLocalInstruction(const QString& sPath, const QString& sText);
    void UploadInstruction(qint64 nServerId, const QString& sPath, const QString& sText);
};
