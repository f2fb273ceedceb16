#pragma once
// The application window: its form, the view area, the actions and menus,
// the docks with the terminal, the window state kept in the settings store
// and the themes. Other subsystems reach it through CWidgetManager, where it
// is registered as widget id 1.

#include <QByteArray>
#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QPair>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include "core/geometry.h"
#include "core/inputtext.h"
#include "render/colormap/colormap.h"
#include "render/viewer/cameratypes.h"

#include <QColor>

#include <functional>
#include <memory>

class CAnalysisWindow;
class CAnalyzeItemPropertyDock;
class CAnalyzeItemViewer;
class CColormapDialog;
class CDockWidget;
class ISelectable;
class ISelectableChangeFollower;
class ISimulation;
class CRangeSlider;
class CSliderWithValue;
class COglViewer;
class CPreferences;
class CTerminalDockWidget;
class QImage;
struct SRestartLayout;
struct SRestartSimulation;
class CTranslateDataDock;
class CRotateDataDock;
class CScaleDataDock;
class CMirrorDataDock;
class IMouseClickReceiver;
class QAction;
class QActionGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSplitter;
class QToolBar;
class QToolButton;
class QWidgetAction;

namespace Ui {
class CMainWindow;
}

class CMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr const char* VersionText = ReleaseVersionText;

    explicit CMainWindow(QWidget* pParent = nullptr);
    ~CMainWindow() override;

    // Shows the window maximised when it was closed maximised.
    void ShowRestored();
    // The style sheet of the preference "GUI.Theme" on the window, every
    // registered dock and the analysis window.
    void ApplyTheme();
    // In the status bar until the next message; with Alt held also on the
    // clipboard.
    void ShowStatusMessage(const QString& sText);
    // 0 a 3-D view is expanded, 1 an analysis view, 2 none.
    int GetExpandedViewKind() const;

    QAction* CreateAction(const QString& sIconPath, const QString& sText, const QList<QKeySequence>& qShortcuts);
    QAction* CreateAction(const QString& sIconPath, const QString& sText, const QKeySequence& qShortcut);
    QAction* CreateAction(const QString& sText);
    QToolButton* NewToolButton();
    // A tool bar in the area with a checked show/hide action in "Toolbars".
    QToolBar* CreateToolBar(const QString& sTitle, Qt::ToolBarArea eArea, const QString& sText);
    // Places the dock in its area and wires it to the window.
    void RegisterDockWidget(CDockWidget* pDock);
    const QVector<CDockWidget*>& GetDockWidgets() const { return m_qDocks; }
    CTerminalDockWidget* GetTerminalDock() const { return m_pTerminalDock; }
    // The one analysis window (hidden until its action shows it) and the
    // window's own item property dock for analysis panes.
    CAnalysisWindow* GetAnalysisWindow() const { return m_pAnalysisWindow; }
    CAnalyzeItemPropertyDock* GetItemPropertyDock() const { return m_pItemPropertyDock; }
    CTranslateDataDock* GetTranslateDock() const { return m_pTranslateDock; }
    CRotateDataDock* GetRotateDock() const { return m_pRotateDock; }
    CScaleDataDock* GetScaleDock() const { return m_pScaleDock; }
    CMirrorDataDock* GetMirrorDock() const { return m_pMirrorDock; }
    QToolButton* GetNewButton() const { return m_pNewButton; }
    QToolButton* GetAnalyzeButton() const { return m_pAnalyzeButton; }
    const QStringList& GetStyleSheets() const { return m_qStyleSheets; }
    // An action by its text ("Demotion.Wireframe", "Browse.Scalar" and the
    // like where texts repeat); null for an unknown name.
    QAction* GetAction(const QString& sName) const { return m_qNamedActions.value(sName); }

    // The teardown: every view's simulations leave the simulation manager,
    // and the actions and tool buttons are deleted.
    void CloseAll();

    // Views and the active simulation, as the other subsystems ask for them.
    virtual qint64 GetActiveViewerId() const;
    virtual qint64 GetActiveSimulationId() const;
    virtual void RedrawViewers(qint64 nViewId, bool bImmediate, bool bRefreshDocks);
    virtual void SuspendViewerUpdates(qint64 nViewId, bool bSuspend);
    virtual void SuspendSimulationViews(qint64 nSimulationId, bool bSuspend);
    virtual void ZoomToFit(qint64 nViewId);
    virtual void ZoomToFitSimulation(qint64 nSimulationId);
    // The 3-D view of that key or view id; null when none.
    virtual COglViewer* FindViewerByKey(qint64 nKey) const;
    virtual COglViewer* FindViewerById(qint64 nViewId) const;
    virtual COglViewer* GetActiveViewer() const;
    // The analysis view of that key; null when none.
    CAnalyzeItemViewer* FindAnalyzeViewerByKey(qint64 nKey) const;
    virtual void SetActiveViewerMouseMode(int nMouseMode);
    // The simulation marked active in the view (-1: the active view); null
    // when there is none.
    ISimulation* GetActiveSimulation(qint64 nViewId = -1) const;
    qint64 GetActiveSimulationId(qint64 nViewId) const;
    // The selected selectables of every kind of the simulation in the view
    // (-1: the active view, and its active simulation); empty without a
    // simulation.
    QList<ISelectable*> GetSelectedSelectables(qint64 nViewId = -1, qint64 nSimulationId = -1) const;

    // The split area: a tree of splitters whose leaves hold one view each.
    QSplitter* GetRootSplitter() const { return m_pSplitter; }
    const QVector<COglViewer*>& GetViewers() const { return m_qViewers; }
    const QVector<CAnalyzeItemViewer*>& GetAnalyzeViewers() const { return m_qAnalyzeViewers; }
    qint64 GetActiveViewerKey() const { return m_nActiveViewerKey; }
    qint64 GetNextViewerKey() const { return m_nNextViewerKey; }
    // The view widgets below the splitter, depth first, the first child
    // before the second.
    static QList<QWidget*> GetViewersInLayoutOrder(const QSplitter* pSplitter);
    // The splitter at or below pFrom that directly holds the widget; null
    // when none does.
    static QSplitter* FindSplitterOf(QSplitter* pFrom, const QWidget* pWidget);
    // The views a camera operation on the view reaches: every linked view
    // when it is linked, else the view alone; empty for null.
    QVector<COglViewer*> GetLinkedViews(COglViewer* pViewer) const;
    // The operation goes to the active view and the views linked with it.
    void SendCameraOperation(CameraOperator_e eKind, const SCameraOperator& sOperator);
    // The dock that waits for a picked point; null when none does.
    IMouseClickReceiver* GetMouseClickReceiver() const;
    // Enables Undo and Redo from the active simulation's stacks.
    virtual void UpdateUndoRedoActions();
    // The item panels of the active simulation's module re-apply its toggle
    // mask to their rows.
    void RefreshToggleStates();
    // The unify mode: the id of the selectable whose settings are handed
    // on (-1 none), and whether it waits for a single selection.
    qint64 GetUnifyReferenceId() const { return m_nUnifyReferenceId; }
    bool IsUnifyWaiting() const { return m_bUnifyWaiting; }
    // Kind 0 scalar, 1 vector, 2 threshold variable (-1 none) for the
    // selection of the active simulation in the active view.
    void ApplyVariableToSelection(int nKind, qint64 nVariableId);

    // Restart files: the layout block of a splitter and its views, the
    // rebuild of a splitter from a layout record (the first view of the
    // window is reused once, while bFirstViewUsed is false), the removal
    // of the splitters below one, and the simulations of a view.
    QByteArray SaveViewLayout(QSplitter* pSplitter) const;
    void RestoreViewLayout(const SRestartLayout& sLayout, QSplitter* pSplitter, bool& bFirstViewUsed);
    void ClearViewLayout(QSplitter* pSplitter);
    QByteArray SaveViewSimulations(qint64 nViewId) const;
    void RestoreViewSimulations(double dVersion, qint64 nViewId, const QVector<SRestartSimulation>& qSimulations);
    // A picture of the active view alone (an expanded view always alone) or
    // of the whole window with every view drawn again at the scale of the
    // requested width. nBackground: 0 as displayed, 1 custom, 2 transparent.
    QImage RenderScreenshot(int nWidth, int nHeight, int nBackground, bool bAxes, bool bAnnotations, bool bScaling,
                            bool bActiveViewOnly);

signals:
    void SignalCloseExcept(QWidget* pWidget);
    void SignalRefreshDockWidgets();
    void SignalMouseMode(OglMouseMode_e eMode);

public slots:
    // Actions and menus.
    void SlotPopupMenu();
    void SlotInitializeToolButton(QToolButton* pButton, QAction* pAction);
    void SlotToolButtonClicked(QAction* pAction);
    // Puts a current-action button's own tips back after its action changed.
    void SlotRestoreButtonTips();
    // Modules, docks and the active simulation.
    void SlotActiveSimulationChanged();
    // Simulation files.
    void SlotSimulationNameChanged(qint64 nSimulationId);
    void SlotNewSimulation();
    void SlotSaveSimulation();
    void SlotSaveAsSimulation();
    void SlotOpenSimulation(QString sFilePath);
    void SlotOpenSimulation();
    void SlotOpenRecentFiles();
    void SlotClearRecentFiles();
    void SlotAnalyzeSimulation();
    void SlotImport();
    void SlotExport();
    void SlotPreferences();
    void SlotExit();
    void SlotWhatsNew();
    void SlotAbout();
    void on_m_pSimulationTabList_tabCloseRequested(int nIndex);
    void on_m_pSimulationTabList_currentChanged(int nIndex);
    // Restart files, display state and screenshots.
    void SlotExportSimulationRestart();
    void SlotImportSimulationRestart();
    void SlotExportCompleteRestart();
    void SlotImportCompleteRestart();
    void SlotExportScreenshot();
    void SlotExportDisplayState();
    // Terminal.
    void SlotTerminalRun();
    // Views.
    void SlotViewerSplit(qint64 nKey, Qt::Orientation eOrientation, ViewSplit_e eSplit, qint64 nAnalysisType);
    void SlotViewerExpand(qint64 nKey, bool bExpand);
    void SlotViewerActivated(qint64 nKey, bool bForce);
    void SlotViewerActivated(qint64 nKey);
    void SlotViewerClose(qint64 nKey);
    void SlotAnalyzeItemLoaded(qint64 nKey, qint64 nItemId);
    void SlotShowAnalyzeWindow(bool bShow);
    void SlotDefaultView();
    // Camera and view orientation.
    void SlotCameraChange(qint64 nKey, CameraOperator_e eKind, SCameraOperator sOperator);
    void SlotPointSelected(DVector3D dPoint, IVector3D nCell);
    void SlotMouseClickReceiver(IMouseClickReceiver* pReceiver);
    void SlotMouseModeChanged(OglMouseMode_e eMode);
    void SlotZoomIn();
    void SlotZoomOut();
    void SlotZoomToFit();
    void SlotZoomToSelection();
    void SlotZoomBox(bool bChecked);
    void SlotResetView();
    void SlotAlignXPositive();
    void SlotAlignXNegative();
    void SlotAlignYPositive();
    void SlotAlignYNegative();
    void SlotAlignZPositive();
    void SlotAlignZNegative();
    void SlotRotatePlus90Deg();
    void SlotRotateMinus90Deg();
    void SlotSaveCamera();
    void SlotLoadCamera();
    void SlotRotationAxisHide();
    void SlotRotationAxisAlways();
    void SlotRotationAxisOnRotation();
    void SlotDemotionNone();
    void SlotDemotionWireframe();
    void SlotDemotionBoundingBox();
    // Selection, edit and transform.
    void SlotUndo();
    void SlotRedo();
    void SlotDuplicate();
    void SlotDelete();
    void SlotTranslate();
    void SlotRotate();
    void SlotScale();
    void SlotMirror();
    void SlotResetTransform();
    void SlotSelectAll();
    void SlotDeselectAll();
    void SlotToggleSelection();
    void SlotSelectAdjacent();
    void SlotToggleMask();
    void SlotUpdateToggleMask();
    void SlotUnify();
    void SlotSelectionChangedForUnify(qint64 nViewId, qint64 nSimulationId);
    // Display settings.
    void SlotUpdatePreferences();
    void SlotAngleLimit();
    void SlotShow();
    void SlotHide();
    void SlotOutlineDisplay();
    void SlotWireframeDisplay();
    void SlotShadedDisplay();
    void SlotShadedWireframeDisplay();
    void SlotContourDisplay();
    void SlotNodeDisplay();
    void SlotVectorDisplay();
    void SlotGridOnNode();
    void SlotGridOnCellCenter();
    void SlotShowNodes();
    void SlotHideNodes();
    void SlotWireframeColor();
    void SlotLineThickness();
    void SlotShadedColor();
    void SlotRainbowColor();
    void SlotShowHoles();
    void SlotHideHoles();
    void SlotGeometryColor();
    void SlotScalarColor();
    void SlotTransparency();
    void SlotAlphaChanged();
    void SlotDisplayExtension();
    void SlotMirrorDisplayX();
    void SlotMirrorDisplayY();
    void SlotMirrorDisplayZ();
    void SlotMirrorOffsetChanged();
    void SlotOnScalarFunctionEntered();
    void SlotBrowseScalar();
    void SlotOnVectorFunctionEntered();
    void SlotBrowseVector();
    void SlotBrowseThreshold();
    void SlotBindLocalRange(bool bBind);
    void SlotToggleColormapLegend();
    void SlotThresholdEnable(bool bEnable);
    void SlotMinThresholdEditingFinished();
    void SlotMaxThresholdEditingFinished();
    void SlotMinThresholdChanged(double dValue);
    void SlotMaxThresholdChanged(double dValue);
    void SlotColormap();
    void SlotLocalRange();
    void SlotGlobalRange();
    void SlotColormapDialog();
    void SlotVectorDialog();
    void SlotGlobalTransparency();

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    // Tells the item docks (m_qDeletionDocks) of a deleted selectable.
    void SlotSelectableDeleted(ISelectable* pSelectable);
    void SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables);
    // Tells the item docks that follow their selectables (m_qChangeDocks,
    // each an ISelectableChangeFollower) of a changed selectable.
    void SlotSelectableChanged(ISelectable* pSelectable);
    void InitialiseGui();
    void LoadStyleSheets();
    // Asks a surface of one sample per pixel for the window itself (made at
    // its first show), whose compositions need no more.
    void UseSingleSampleSurface();
    void CreateActions();
    void CreateSimulationButtons();
    void CreateMenus();
    void CreateDockWidgets();
    // The analysis window and the item property dock (mainwindowanalysis.cpp).
    void CreateAnalysisWindow();
    void CreateItemPropertyDock();
    // The translate, rotate, scale and mirror docks.
    void CreateTransformDocks();
    void CreateToolBars();
    void AddModuleGui();
    // The refresh after a change of the active view, simulation or selection.
    void RefreshModuleGui();
    void RefreshActionStates();
    void RefreshSimulationTabs();
    // The tabs rebuilt after one went without the window.
    void ResyncSimulationTabs();
    void RefreshDocks();
    void RefreshMirrorWidgets();
    void UpdateRecentFilesMenu();
    void CreateFromButton(QToolButton* pButton, bool bAnalysis);
    void RestoreButtonTips(QToolButton* pButton);
    // Save (false: to the simulation's own file when it has one) or Save As.
    bool SaveActiveSimulation(bool bAsk);
    // Makes (true) or removes (false) the connections between a view and the window.
    void ConnectViewer(COglViewer* pViewer, bool bConnect);
    void ConnectAnalyzeViewer(CAnalyzeItemViewer* pViewer, bool bConnect);
    // Makes (once) or removes one connection of a view.
    template <typename TSender, typename TSignal, typename TReceiver, typename TSlot>
    static void LinkViewSignal(bool bConnect, TSender* pSender, TSignal fSignal, TReceiver* pReceiver, TSlot fSlot)
    {
        if (bConnect)
            connect(pSender, fSignal, pReceiver, fSlot, Qt::UniqueConnection);
        else
            disconnect(pSender, fSignal, pReceiver, fSlot);
    }
    // The key of a view of either kind; -1 for any other widget.
    static qint64 ViewKeyOf(const QWidget* pView);
    // The view of either kind with that key; null when none.
    QWidget* FindAnyViewerByKey(qint64 nKey) const;
    // A new view in the window's lists, connected.
    CAnalyzeItemViewer* AddAnalyzeViewer(qint64 nViewId, qint64 nKey, int nKind, bool bWithItem);
    // An analysis view leaves the window: disconnected, its item's widget
    // handed back, deleted on the event loop.
    void RemoveAnalyzeViewer(CAnalyzeItemViewer* pViewer);
    // Restart files.
    SRestartLayout BuildRestartLayout(QSplitter* pSplitter) const;
    QVector<SRestartSimulation> CollectViewSimulations(qint64 nViewId) const;
    bool ImportCompleteRestart(const QString& sPath);
    // The view widgets a splitter holds, the expanded view in the splitter
    // it was taken from.
    QList<QWidget*> SplitterViews(QSplitter* pSplitter) const;
    // Views.
    qint64 NextViewId() const;
    qint64 NextViewNumber() const;
    qint64 NearestViewerKey(qint64 nKey) const;
    QSplitter* NewViewSplitter() const;
    // Lets the splitters give the views their new sizes before cameras are
    // fitted to them.
    void SettleViewLayout();
    // Before a split's halves are measured: when the holder cannot give
    // both halves their minimum (or half of it each), the docks along the
    // split give up the room they can.
    void MakeRoomForSplit(QSplitter* pHolder, QWidget* pOld, QWidget* pNew, Qt::Orientation eOrientation);
    // Widens a dock beside the views whose scrolled pages are cut (narrower
    // than they ask), up to half the window's width.
    void FitDockWidth(QDockWidget* pDock);
    // Whether the analysis window had its first showing.
    bool m_bAnalysisWindowPlaced = false;
    // The questions before the last view of a view id closes; false when the
    // user stops the close.
    bool ConfirmViewerClose(qint64 nViewId);
    // Cameras.
    void AlignActiveView(int nAxis, int nSign);
    void RollActiveView(int nSign);
    void SetRotationAxisVisibility(int nVisibility);
    void SetDemotionMode(int nMode);
    // Selection and edit commands.
    void StepUndoHistory(bool bUndo);
    void RunUndoableOnActive(const std::function<void(ISimulation*, qint64)>& fWork, bool bWaitCursor);
    // Display settings: the setter on each selectable with the children
    // flag, in one undoable action, then the redraw (nothing for none).
    void ApplyToSelectables(const std::function<QList<ISelectable*>()>& fTargets,
                            const std::function<void(ISelectable*, bool)>& fSet);
    void ApplyToSelection(const std::function<void(ISelectable*, bool)>& fSet);
    // The status texts of a display command that has nothing to act on.
    void SayNoSelection();
    void SayNoScalarRange(const QList<ISelectable*>& qSelection);
    void ApplyAlpha(const QList<ISelectable*>& qTargets, int nOpacity, bool bChildren, bool bImmediate);
    QList<ISelectable*> SelectionOrAllOfActive() const;
    void FlipMirror(int nAxis);
    // Asks for a colour, starting on the last one chosen, and applies it
    // with the setter to the selection.
    void ChooseColour(QColor& qLast, const QString& sTitle, void (ISelectable::*pSetter)(const QColor&, bool));
    void ApplyThresholdRange();
    // A typed end (handle 0 lower, 1 upper) and a dragged handle.
    void ThresholdEdited(int nHandle);
    void ThresholdHandleMoved(int nHandle, double dValue);
    // The scalar (0) or vector (1) variable of the simulation whose name is
    // the text; -1 when none.
    qint64 FindVariableByName(qint64 nSimulationId, int nKind, const QString& sName) const;
    void OnFunctionEntered(QLineEdit* pEdit, int nKind, const QString& sWhat);
    // The variable dialog of a browse button: the scalar (0), vector (1) or
    // threshold (2) variable chosen for the selection.
    void BrowseVariable(int nKind);

    Ui::CMainWindow* m_pUi;
    QByteArray m_qDefaultGeometry;
    QByteArray m_qDefaultState;
    bool m_bClosing = false;
    bool m_bTabGuard = false;
    bool m_bThresholdGuard = false;
    bool m_bWasMaximized = false;
    QStringList m_qStyleSheets;
    std::unique_ptr<CPreferences> m_pPreferences; // as last applied

    // The view area.
    QSplitter* m_pSplitter = nullptr;
    QVector<COglViewer*> m_qViewers; // children of the splitter
    QVector<CAnalyzeItemViewer*> m_qAnalyzeViewers; // in creation order
    qint64 m_nActiveViewerKey = 1;
    qint64 m_nNextViewerKey = 2;
    IMouseClickReceiver* m_pMouseClickReceiver = nullptr;
    // Set when the receiver is a QObject, so that a receiver deleted
    // without giving up is not called.
    QPointer<QObject> m_pMouseClickReceiverObject;
    bool m_bMouseClickReceiverIsObject = false;
    // The expanded view (either kind) and the splitter it was taken from.
    QWidget* m_pExpandedViewer = nullptr;
    QPointer<QSplitter> m_pExpansionHolder;
    // The item docks told of deleted selectables, in registration order
    // (null once deleted).
    QVector<QPointer<CDockWidget>> m_qDeletionDocks;
    // The item docks told of changed selectables, in registration order,
    // each with its follower side (valid while the dock is).
    QVector<QPair<QPointer<CDockWidget>, ISelectableChangeFollower*>> m_qChangeDocks;
    // Unify mode; the reference is looked up by id at each use, so that a
    // reference deleted meanwhile is never touched.
    qint64 m_nUnifyReferenceId = -1;
    bool m_bUnifyWaiting = false;
    // The modules' mask toggles, in module-id order.
    QVector<QAction*> m_qToggleActions;
    // Display settings: the template of applied colormaps and the colours
    // last chosen (invalid until then).
    SColormap m_sColormap;
    QColor m_qWireframeColor;
    QColor m_qShadeColor;
    // Camera memories 0 to 3 and the scratch record of the 90-degree rolls.
    QVector<SCameraState> m_qSavedCameras;
    SCameraOperator m_sRollOperator;

    // Actions, tool buttons and menus.
    QList<QAction*> m_qActions;  // owned, deleted by CloseAll
    QList<QWidget*> m_qWidgets;  // owned, deleted by CloseAll
    QToolButton* m_pNewButton = nullptr;
    QToolButton* m_pAnalyzeButton = nullptr;
    QVector<QAction*> m_qRecentFileActions;
    QVector<QAction*> m_qSaveCameraActions;
    QVector<QAction*> m_qLoadCameraActions;
    QActionGroup* m_pDemotionGroup = nullptr;
    QAction* m_pUndoAction = nullptr;
    QAction* m_pRedoAction = nullptr;
    QAction* m_pMirrorAction = nullptr;
    QAction* m_pZoomBoxAction = nullptr;
    QAction* m_pApplyToChildrenAction = nullptr;
    QAction* m_pAnalyzeWindowAction = nullptr;
    QAction* m_pToggleMasksAction = nullptr;
    QAction* m_pUnifyAction = nullptr;
    QAction* m_pShowLegendAction = nullptr;
    QMenu* m_pRecentFilesMenu = nullptr;
    QMenu* m_pImportMenu = nullptr;
    QMenu* m_pExportMenu = nullptr;
    QMenu* m_pToolbarsMenu = nullptr;
    QMenu* m_pMaskMenu = nullptr;
    QMenu* m_pDisplayMenu = nullptr;
    QMenu* m_pMirrorMenu = nullptr;
    QMenu* m_pAlignMenu = nullptr;
    QMenu* m_pTransformMenu = nullptr;
    // Actions by name: the text, or "Group.Text" where a text repeats.
    QHash<QString, QAction*> m_qNamedActions;

    // Tool-bar controls of the display settings, kept in line with the
    // selection by the refresh steps. The widgets are in m_qWidgets, the
    // bind-to-local action in m_qActions; the transparency slider belongs to
    // its widget action, which is a child of the transparency button, and the
    // bind-to-local check box to its action.
    CSliderWithValue* m_pAlphaSlider = nullptr;
    QLabel* m_pMirrorOffsetT = nullptr;
    QLineEdit* m_pMirrorOffsetXE = nullptr;
    QLineEdit* m_pMirrorOffsetYE = nullptr;
    QLineEdit* m_pMirrorOffsetZE = nullptr;
    QLineEdit* m_pScalarFunctionE = nullptr;
    QLineEdit* m_pVectorFunctionE = nullptr;
    QCheckBox* m_pBindToLocalCB = nullptr;
    QWidgetAction* m_pBindToLocalAction = nullptr;
    QCheckBox* m_pThresholdCB = nullptr;
    QLineEdit* m_pThresholdVariableE = nullptr;
    QLineEdit* m_pMinThresholdE = nullptr;
    QLineEdit* m_pMaxThresholdE = nullptr;
    CRangeSlider* m_pThresholdSlider = nullptr;
    QToolBar* m_pMaskToolBar = nullptr;

    // The open modeless colormap dialog (it deletes itself when closed).
    QPointer<CColormapDialog> m_pColormapDialog;

    // Docks.
    QVector<CDockWidget*> m_qDocks;
    CTerminalDockWidget* m_pTerminalDock = nullptr;
    CAnalyzeItemPropertyDock* m_pItemPropertyDock = nullptr;
    // Owned: a top-level window without a parent.
    CAnalysisWindow* m_pAnalysisWindow = nullptr;
    CTranslateDataDock* m_pTranslateDock = nullptr;
    CRotateDataDock* m_pRotateDock = nullptr;
    CScaleDataDock* m_pScaleDock = nullptr;
    CMirrorDataDock* m_pMirrorDock = nullptr;
};
