#pragma once
// The Kovra module (id 0): creates, opens, analyses and restores Kovra
// simulations, offers their actions in three menus, two tool bars, the
// import and export menus and the item context menu, enables them by the
// simulation's mode, the view's selection and the run state, defines the
// twenty item-panel categories, creates the Kovra docks and keeps the Kovra
// preferences (default solver, split input file, path-prefix translation).

#include "simulation/moduleinterface.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>

class CDataPack;
class CKovraSimulation;
class ISimulation;
class QApplication;
struct DMatrix4x4;
class CLogDataDock;
class CSolverDataDock;

class CKovraModule : public QObject, public CModuleInterface
{
    Q_OBJECT
public:
    // The category bits of the item panel, which are also the kind masks of
    // the Kovra selectables.
    enum ECategory_e : qint64 {
        Surfaces = 1,
        CoordinateSurfaces = 2,
        ISOSurfaces = 4,
        Envelopes = 8,
        BoundaryConditions = 16,
        Phantoms = 32,
        Faces = 64,
        Zones = 128,
        Bodies = 256,
        Formations = 512,
        ForceOverlaps = 1024,
        Integrators = 2048,
        Vertices = 4096,
        ExtremePoints = 8192,
        WarningCells = 16384,
        ErrorCells = 32768,
        InterpolationCells = 65536,
        PolygonOverlaps = 131072,
        LogFiles = 262144,
        Streamlines = 524288
    };
    static constexpr int CategoryCount = 20;

    CKovraModule();
    ~CKovraModule() override;

    void Initialise() override;
    void UpdateGui(qint64 nSimulationId) override;
    bool HasPreferencesPage() const override { return true; }
    // A new page without parent, filled from the pack; the caller owns it.
    QWidget* CreatePreferencesPage(CDataPack* pPreferences) override;
    bool ValidatePreferencesPage(QWidget* pPage) override;
    void ApplyPreferencesPage(CDataPack* pPreferences, QWidget* pPage) override;
    bool CanCreateSimulation() const override { return true; }
    qint64 CreateSimulation() override;
    bool IsEditableSimulation(qint64 nSimulationId) const override;
    bool CanSaveSimulation(qint64 nSimulationId) const override;
    bool SaveSimulation(const QString& sFilePath, qint64 nSimulationId) override;
    bool CanOpenSimulation() const override { return true; }
    qint64 OpenSimulation(const QString& sFilePath, qint64 nViewId) override;
    // Opens a Kovra simulation file in the view (-1: the active view); the
    // batch flag and the operating-system group go to the new simulation.
    virtual qint64 OpenSimulationFile(const QString& sFilePath, qint64 nViewId, qint64 nBatch,
                                      const QString& sOSGroup);
    bool CanCreateAnalysisSimulation() const override { return true; }
    // An analysis simulation (mode 2) of a solution directory, asked for
    // when empty; -1 when the dialog is cancelled or the analysis fails,
    // which leaves no simulation behind.
    qint64 CreateAnalysisSimulation(const QString& sResultDirectory, qint64 nViewId) override;
    // Identity bytes (module id, file name, directory, mode): mode 0 opens
    // the file, any other mode analyses the directory. -1 without a message
    // for empty, foreign, short or damaged bytes.
    qint64 RestoreSimulation(const QByteArray& qIdentity, qint64 nViewId) override;
    bool CanRestoreSimulation(const QByteArray& qIdentity) const override;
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

    // The Kovra simulation under the id, else null.
    static CKovraSimulation* FindKovraSimulation(qint64 nSimulationId);

    // ------------------------------------------------ reloading an analysis
    // (kovramodulereload.cpp)
    // Of an analysis simulation with more than one time step the user picks
    // from a pop-up menu: "Load additional transient data" (the steps from
    // the last one loaded on) or "Reload all simulations' data"; a single
    // step reloads everything at once. False for an edit simulation, one of
    // another module, an unknown id or a menu closed without a choice.
    bool ReloadSimulationData(qint64 nSimulationId) override;

    // The Kovra preferences; a null pack means the global preferences. A
    // setter given the key's default removes the key.
    static QString GetDefaultKovraExec(const CDataPack* pPreferences = nullptr);
    static void SetDefaultKovraExec(const QString& sPath, CDataPack* pPreferences = nullptr);
    static bool IsSplitInputFile(const CDataPack* pPreferences = nullptr);
    static void SetSplitInputFile(bool bSplit, CDataPack* pPreferences = nullptr);
    // Remote prefix, local prefix, remote prefix, ...; entries that are not
    // texts are dropped and a trailing entry without partner is ignored by
    // every user of the list.
    static QStringList GetPrefixTranslationList(const CDataPack* pPreferences = nullptr);
    static void SetPrefixTranslationList(const QStringList& qList, CDataPack* pPreferences = nullptr);
    // The first pair whose remote (local) prefix starts the path replaces
    // that prefix by its local (remote) one; the path unchanged when none
    // matches. Always with the global preferences.
    // Why "Pressure Inlet" creates nothing (its status tip and status text).
    static QString KovraNoPressureInletText();
    static QString TranslateRemoteToLocal(const QString& sPath);
    static QString TranslateLocalToRemote(const QString& sPath);

    // The first action with the text, in creation order; null when none.
    QAction* GetAction(const QString& sText) const;
    QMenu* GetBoundaryConditionMenu() const { return m_pBCMenu; }
    QToolButton* GetBoundaryConditionButton() const { return m_pBCButton; }
    QToolButton* GetPhantomButton() const { return m_pPhantomButton; }

    // ------------------------------------------------ simulation files and batch mode
    // (kovramodulefiles.cpp, kovramodulebatch.cpp)
    // Merges the items of a Kovra simulation file into the simulation as one
    // undo step, with ids above its own; the zones it adds are moved by the
    // transform unless that is the identity. With nApplyDisplay the file's
    // display block is applied to the active view. A file that cannot be
    // read is reported and changes nothing.
    void ImportSimulationItems(qint64 nSimulationId, const QString& sFilePath, int nApplyDisplay,
                               const DMatrix4x4& dTransform);
    // The batch commands 0 to 9 (argument 2 is the command number).
    int RunBatchMode(QApplication* pApplication, int nArgc, char** pArgv) override;
    // The MD5 digest (16 bytes) of the hash input of the simulation's zone
    // grids: file name, block index and grid transform of each zone.
    static QByteArray ComputeZoneGridHash(const ISimulation* pSimulation);
    // The hash input itself: "HashData", the key count and the keys sorted
    // case-sensitively.
    static QByteArray BuildZoneGridHashInput(const ISimulation* pSimulation);
    // Closes every view at the end of a batch command that runs no event
    // loop; tests look at the simulations here before they go.
    virtual void CloseBatchSimulations();

public slots:
    void SlotCreateSurface();
    void SlotCreateCoordinateSurface();
    void SlotCreateStreamline();
    void SlotCreateISOSurface();
    void SlotCreateVertex();
    void SlotCreateExtremePoint();
    void SlotCreateEnvelope();
    void SlotCreateBody();
    void SlotCreateFormation();
    void SlotCreateIntegrator();
    void SlotCreateForceOverlap();
    void SlotCreatePhantom();
    void SlotCreateBC();
    void SlotModify();
    void SlotUnifyData();
    void SlotPossibleForceOverlap();
    void SlotSIT();
    void SlotSweepSimulation();
    void SlotSolver();
    void SlotStartRun();
    void SlotStopRun();
    void SlotInstructRun();
    // Hands the lines to the running solver through its instruction file.
    void SlotInstructRun(const QStringList& qInstructions);
    void SlotImportPlot3D();
    void SlotImportSimulation();
    void SlotImportGlobalLog();
    void SlotImportAnalyzeDisp();
    void SlotExportPlot3D();
    void SlotExportInputFile();
    void SlotExportPartialInputFile();
    void SlotExportSimulation();
    void SlotSimulationProcessStateChanged(qint64 nSimulationId, QProcess::ProcessState eState);

protected:
    // A new, empty Kovra simulation; tests hand out their own kinds.
    virtual CKovraSimulation* NewSimulation() const;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void FillCategories();
    void CreateDocks();
    void SetRunActions(bool bRunning);

    // The actions in the order of the action table.
    QAction* m_pCreateSurfaceAction = nullptr;
    QAction* m_pCreateCoordinateSurfaceAction = nullptr;
    QAction* m_pCreateStreamlineAction = nullptr;
    QAction* m_pCreateISOSurfaceAction = nullptr;
    QAction* m_pCreateVertexAction = nullptr;
    QAction* m_pCreateExtremePointAction = nullptr;
    QAction* m_pCreateEnvelopeAction = nullptr;
    QAction* m_pCreateBodyAction = nullptr;
    QAction* m_pCreateFormationAction = nullptr;
    QAction* m_pCreateIntegratorAction = nullptr;
    QAction* m_pCreateForceOverlapAction = nullptr;
    QVector<QAction*> m_qPhantomActions;
    QVector<QAction*> m_qBCActions;
    QAction* m_pModifyAction = nullptr;
    QAction* m_pUnifyAction = nullptr;
    QAction* m_pPossibleForceOverlapAction = nullptr;
    QAction* m_pInterpolationToolAction = nullptr;
    QAction* m_pSweepAction = nullptr;
    QAction* m_pSolverAction = nullptr;
    QAction* m_pStartRunAction = nullptr;
    QAction* m_pStopRunAction = nullptr;
    QAction* m_pInstructRunAction = nullptr;
    QVector<QAction*> m_qToggleActions;
    QAction* m_pImportPlot3DAction = nullptr;
    QAction* m_pImportSimulationAction = nullptr;
    QAction* m_pImportGlobalLogAction = nullptr;
    QAction* m_pImportAnalyzeDispAction = nullptr;
    QAction* m_pExportPlot3DAction = nullptr;
    QAction* m_pExportInputFileAction = nullptr;
    QAction* m_pExportPartialInputFileAction = nullptr;
    QAction* m_pExportSimulationAction = nullptr;
    QToolButton* m_pBCButton = nullptr;
    QToolButton* m_pPhantomButton = nullptr;
    QAction* m_pBCButtonAction = nullptr;      // the buttons' places in the tool bar
    QAction* m_pPhantomButtonAction = nullptr;
    QMenu* m_pBCMenu = nullptr;
    QPointer<CSolverDataDock> m_pSolverDock;
    QPointer<CLogDataDock> m_pLogDock;

    QStringList m_qItemTypeTexts;
    QVector<QIcon> m_qItemTypeIcons;
};
