/*
 * Declares the class through which the program handles PLOT3D cases by id, without holding any of
 * them itself: the simulations stay with the simulation manager and are looked up on each call.
 * Its own state is limited to the actions and the tables describing the item types, all empty or
 * null until Initialise has run. The overrides answer the program's queries and requests, while
 * the slots serve the menu and toolbar actions on the active simulation.
 */
#pragma once
// The PLOT3D module (id 1): examines the results of any flow solver read
// from PLOT3D grid, Q and function files. It makes no editable simulations:
// it creates empty PLOT3D simulations and fills them by importing files, and
// it saves, opens, restores and reloads them.

#include "simulation/moduleinterface.h"

#include <QIcon>
#include <QObject>
#include <QStringList>

#include <functional>

class CPlot3DSimulation;

// QObject has to stay the first base class, as Qt's meta-object compiler requires with multiple
// inheritance. It supplies the slots and tr, while the second base supplies the interface the
// program calls.
class CPlot3DModule : public QObject, public CModuleInterface
{
    Q_OBJECT
public:
    CPlot3DModule();
    ~CPlot3DModule() override;

    void Initialise() override;
    void HideGui() override;
    void UpdateGui(qint64 nSimulationId) override;
    // This and the next three lines belong together: without a preferences page there is nothing
    // to create or apply, and validation accepts whatever page is not null.
    bool HasPreferencesPage() const override { return false; }
    QWidget* CreatePreferencesPage(CDataPack*) override { return nullptr; }
    bool ValidatePreferencesPage(QWidget* pPage) override { return pPage != nullptr; }
    void ApplyPreferencesPage(CDataPack*, QWidget*) override {}
    // Batch mode is not offered: the call returns 1 at once and ignores its arguments.
    int RunBatchMode(QApplication*, int, char**) override { return 1; }
    bool IsEditableSimulation(qint64 nSimulationId) const override;
    bool CanSaveSimulation(qint64 nSimulationId) const override;
    // Through a temporary file: a failed write keeps the old file and the
    // simulation's file name, and is reported.
    bool SaveSimulation(const QString& sFilePath, qint64 nSimulationId) override;
    bool CanOpenSimulation() const override { return true; }
    qint64 OpenSimulation(const QString& sFilePath, qint64 nViewId) override;
    bool CanCreateAnalysisSimulation() const override { return true; }
    qint64 CreateAnalysisSimulation(const QString& sResultDirectory, qint64 nViewId) override;
    qint64 RestoreSimulation(const QByteArray& qIdentity, qint64 nViewId) override;
    bool CanRestoreSimulation(const QByteArray& qIdentity) const override;
    // Answers true for whatever id is passed, without looking it up, whereas IsEditableSimulation
    // and CanSaveSimulation check that the simulation exists and is a PLOT3D one.
    bool IsAnalysisSimulation(qint64) const override { return true; }
    bool ReloadSimulationData(qint64 nSimulationId) override;
    void UpdateActionStates(qint64 nViewId, qint64 nSimulationId) override;
    void FillContextMenu(QMenu* pMenu, qint64 nSimulationId) override;
    // Ordered by item type bit; empty before Initialise.
    QVector<QAction*> GetToggleActions() const override { return m_qToggleActions; }
    QVector<QAction*> GetSimulationActions(qint64 nSimulationId) override;
    QVector<qint64> GetCreatableItemTypes(qint64 nSimulationId) const override;
    QString GetItemTypeText(qint64 nItemType) const override;
    QString GetItemTypeName(qint64 nItemType) const override;
    QIcon GetItemTypeIcon(qint64 nItemType) const override;
    qint64 GetToggleMask(qint64 nSimulationId) const override;

    // The module's PLOT3D simulation under the id, else null.
    static CPlot3DSimulation* FindPlot3DSimulation(qint64 nSimulationId);

    QAction* GetAction(const QString& sText) const;

public slots:
    void SlotCreateSurface();
    void SlotCreateCoordinateSurface();
    void SlotCreateISOSurface();
    void SlotCreateExtremePoint();
    void SlotCreateStreamline();
    void SlotModify();
    void SlotUnifyData();
    void SlotImportPlot3D();
    void SlotImportAnalyzeDisp();
    void SlotImportFieldViewRestart();
    void SlotExportPlot3D();

private:
    // The function receives the active simulation, never null, and the active viewer id. It is run
    // before the method returns, so it may capture local variables by reference.
    void RunOnActiveSimulation(const std::function<void(CPlot3DSimulation*, qint64)>& fnCommand);

    // This list and the two after it are parallel: one index means the same item type in all
    // three. An entry added to one needs its counterpart at the same place in the others.
    QVector<QAction*> m_qToggleActions;
    QStringList m_qItemTypeTexts;
    QVector<QIcon> m_qItemTypeIcons;
    // Also tested as the sign that the actions exist. The destructor is defaulted and deletes none
    // of these raw pointers.
    QAction* m_pSurfaceAction = nullptr;
    QAction* m_pCoordinateSurfaceAction = nullptr;
    QAction* m_pISOSurfaceAction = nullptr;
    QAction* m_pExtremePointAction = nullptr;
    QAction* m_pStreamlineAction = nullptr;
    QAction* m_pModifyAction = nullptr;
    QAction* m_pUnifyAction = nullptr;
    QAction* m_pSurfacesToggle = nullptr;
    QAction* m_pCoordinateSurfacesToggle = nullptr;
    QAction* m_pISOSurfacesToggle = nullptr;
    QAction* m_pFacesToggle = nullptr;
    QAction* m_pBlocksToggle = nullptr;
    QAction* m_pExtremePointsToggle = nullptr;
    QAction* m_pStreamlinesToggle = nullptr;
    QAction* m_pImportPlot3DAction = nullptr;
    QAction* m_pImportDisplayAction = nullptr;
    QAction* m_pImportFieldViewAction = nullptr;
    QAction* m_pExportPlot3DAction = nullptr;
};
