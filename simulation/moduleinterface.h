#pragma once
// The interface every solver module implements (IModuleInterface), its common
// implementation base (CModuleInterface) and the process-wide module
// registry. The rest of the program finds a module by id or by name and talks
// to it through the interface only.

#include <QPointer>
#include <QString>
#include <QVector>

class CDataPack;
class QAction;
class ISimulation;
class QIcon;
class QApplication;
class QDockWidget;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

class IModuleInterface
{
public:
    virtual ~IModuleInterface() = default;

    virtual void Initialise() = 0;
    virtual int GetId() const = 0;
    virtual QString GetName() const = 0;
    virtual void HideGui() = 0;
    virtual void UpdateGui(qint64 nSimulationId) = 0;
    virtual bool HasPreferencesPage() const = 0;
    virtual QWidget* CreatePreferencesPage(CDataPack* pPreferences) = 0;
    virtual bool ValidatePreferencesPage(QWidget* pPage) = 0;
    virtual void ApplyPreferencesPage(CDataPack* pPreferences, QWidget* pPage) = 0;
    virtual int RunBatchMode(QApplication* pApplication, int nArgc, char** pArgv) = 0;
    virtual bool CanCreateSimulation() const = 0;
    virtual qint64 CreateSimulation() = 0;
    virtual bool IsEditableSimulation(qint64 nSimulationId) const = 0;
    virtual bool CanSaveSimulation(qint64 nSimulationId) const = 0;
    virtual bool SaveSimulation(const QString& sFilePath, qint64 nSimulationId) = 0;
    virtual bool CanOpenSimulation() const = 0;
    virtual qint64 OpenSimulation(const QString& sFilePath, qint64 nViewId) = 0;
    virtual bool CanCreateAnalysisSimulation() const = 0;
    virtual qint64 CreateAnalysisSimulation(const QString& sResultDirectory, qint64 nViewId) = 0;
    virtual qint64 RestoreSimulation(const QByteArray& qIdentity, qint64 nViewId) = 0;
    // Whether RestoreSimulation finds what the record needs (its simulation
    // file, or the data it names), looking only: a complete restart none of
    // whose records can come back changes nothing.
    virtual bool CanRestoreSimulation(const QByteArray&) const { return true; }
    virtual bool IsAnalysisSimulation(qint64 nSimulationId) const = 0;
    virtual bool ReloadSimulationData(qint64 nSimulationId) = 0;
    virtual QVector<QMenu*> GetMenus() const = 0;
    virtual QVector<QToolBar*> GetToolBars() const = 0;
    virtual QVector<QAction*> GetExtraActions() const = 0;
    virtual QVector<int> GetToolBarAreas() const = 0;
    virtual QVector<QDockWidget*> GetDockWidgets() const = 0;
    virtual QVector<QAction*> GetImportActions() const = 0;
    virtual QVector<QAction*> GetExportActions() const = 0;
    virtual qint64 BitIndex(qint64 nValue) const = 0;
    virtual void UpdateActionStates(qint64 nViewId, qint64 nSimulationId) = 0;
    virtual void FillContextMenu(QMenu* pMenu, qint64 nSimulationId) = 0;
    virtual QVector<QAction*> GetToggleActions() const = 0;
    virtual QVector<QAction*> GetSimulationActions(qint64 nSimulationId) = 0;
    virtual QVector<qint64> GetCreatableItemTypes(qint64 nSimulationId) const = 0;
    virtual QString GetItemTypeText(qint64 nItemType) const = 0;
    virtual QString GetItemTypeName(qint64 nItemType) const = 0;
    virtual QIcon GetItemTypeIcon(qint64 nItemType) const = 0;
    virtual qint64 GetToggleMask(qint64 nSimulationId) const = 0;
    virtual void RedrawViewers(qint64 nViewId) = 0;
    virtual qint64 GetActiveViewerId() const = 0;
    virtual qint64 GetActiveSimulationId() const = 0;
    virtual ISimulation* GetActiveSimulation() const = 0;
};

class CModuleInterface : public IModuleInterface
{
public:
    CModuleInterface(int nId, const QString& sName);
    ~CModuleInterface() override;
    CModuleInterface(const CModuleInterface&) = delete;
    CModuleInterface& operator=(const CModuleInterface&) = delete;

    void Initialise() override {}
    int GetId() const override { return m_nId; }
    QString GetName() const override { return m_sName; }
    // Hides every menu action, tool bar, tool-bar action, dock, import and
    // export action and action the module made.
    void HideGui() override;
    bool HasPreferencesPage() const override { return false; }
    QWidget* CreatePreferencesPage(CDataPack*) override { return nullptr; }
    bool ValidatePreferencesPage(QWidget*) override { return true; }
    void ApplyPreferencesPage(CDataPack*, QWidget*) override {}
    int RunBatchMode(QApplication*, int, char**) override { return 1; }
    bool CanCreateSimulation() const override { return false; }
    qint64 CreateSimulation() override { return -1; }
    bool IsEditableSimulation(qint64) const override { return false; }
    bool CanSaveSimulation(qint64) const override { return false; }
    bool SaveSimulation(const QString&, qint64) override { return false; }
    bool CanOpenSimulation() const override { return false; }
    qint64 OpenSimulation(const QString&, qint64) override { return -1; }
    bool CanCreateAnalysisSimulation() const override { return false; }
    qint64 CreateAnalysisSimulation(const QString&, qint64) override { return -1; }
    qint64 RestoreSimulation(const QByteArray&, qint64) override { return -1; }
    bool IsAnalysisSimulation(qint64) const override { return false; }
    bool ReloadSimulationData(qint64) override { return false; }
    QVector<QMenu*> GetMenus() const override { return m_qMenus; }
    QVector<QToolBar*> GetToolBars() const override { return m_qToolBars; }
    QVector<QAction*> GetExtraActions() const override { return m_qToolBarActions; }
    QVector<int> GetToolBarAreas() const override { return m_qToolBarAreas; }
    QVector<QDockWidget*> GetDockWidgets() const override { return m_qDocks; }
    QVector<QAction*> GetImportActions() const override { return m_qImportActions; }
    QVector<QAction*> GetExportActions() const override { return m_qExportActions; }
    // The position of the single set bit; -1 for 0, negative values and
    // values with more than one bit.
    qint64 BitIndex(qint64 nValue) const override;
    void RedrawViewers(qint64 nViewId) override;
    qint64 GetActiveViewerId() const override;
    qint64 GetActiveSimulationId() const override;
    ISimulation* GetActiveSimulation() const override;

    // The registry.
    static QVector<IModuleInterface*>& GetModuleList();
    // Fills an empty list with the program's modules in their fixed order;
    // a filled list stays as it is.
    static void RegisterModules(QVector<IModuleInterface*>& qList);
    static void InitialiseModules(QVector<IModuleInterface*>& qList);
    static IModuleInterface* FindModuleById(const QVector<IModuleInterface*>& qList, qint64 nId);
    // Exact, case-sensitive match.
    static IModuleInterface* FindModuleByName(const QVector<IModuleInterface*>& qList, const QString& sName);
    // Batch mode: registers and initialises the modules and hands the
    // arguments to the module named by the first one; 1 with a message on
    // standard error when there is none.
    static int RunBatch(QApplication* pApplication, int nArgc, char** pArgv);

    // The reload of an analysis simulation with more than one time step
    // asks, through a pop-up menu, for the new steps or all data: 1 the new
    // steps, 0 all data (also without the question), -1 no choice or the
    // simulation gone meanwhile.
    static int AskReloadKind(qint64 nSimulationId);

protected:
    // The display import: one of the display files under the active
    // simulation's "Directory" read into the active view as one undo step,
    // followed by a reload of the data when the user asked for it.
    void ImportAnalyzeDisplay();
    // "Unify item data": with exactly one selectable of the simulation
    // selected in the active view whose item has other items in its link
    // group, asks whether to copy the item's data to them and does so in one
    // undoable action. True when the data was copied; nothing is asked
    // otherwise.
    bool UnifySelectedItemData(qint64 nSimulationId);
    // The counterpart of HideGui: shows every menu action, tool bar,
    // tool-bar action, import and export action and action the module made;
    // then each of qToggles exactly when it is in qShownToggles.
    void ShowGui(const QVector<QAction*>& qToggles, const QVector<QAction*>& qShownToggles);
    // An action with the icon (none for an empty path), text and tool tip
    // (the text when empty), parented to the main window when there is one.
    QAction* CreateAction(const QString& sIconPath, const QString& sText, const QString& sToolTip);
    // A tool bar with a checkable show/hide action that follows it.
    QToolBar* CreateToolBar(const QString& sTitle, int nArea, const QString& sActionText);
    QMenu* CreateMenu(const QString& sTitle);
    QToolButton* CreateToolButton();

    int m_nId;
    QString m_sName;
    QVector<QMenu*> m_qMenus;
    QVector<QToolBar*> m_qToolBars;
    QVector<int> m_qToolBarAreas;
    QVector<QAction*> m_qToolBarActions;
    QVector<QDockWidget*> m_qDocks;
    QVector<QAction*> m_qImportActions;
    QVector<QAction*> m_qExportActions;
    // Every menu, tool bar and tool button made here; cleared when whoever
    // placed it deleted it.
    QVector<QPointer<QWidget>> m_qWidgets;
    QVector<QAction*> m_qActions;
    // The same actions, cleared when their owner (the main window) deleted
    // them first.
    QVector<QPointer<QAction>> m_qActionGuards;
};
