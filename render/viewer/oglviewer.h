#pragma once
// One pane of the split layout of 3-D views: a headline (view number, link,
// expand, split and close buttons) floating over its drawer. The pane relays
// the drawer's signals to the main window and the main window's commands to
// the drawer, and reads and writes the drawer's view state as JSON (display
// state files) and as bytes (simulation files).

#include "render/viewer/cameratypes.h"

#include <QJsonObject>
#include <QList>
#include <functional>
#include <QWidget>

class COpenGLDrawer;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QToolButton;

class IViewer
{
public:
    virtual ~IViewer() = default;
    virtual bool IsAnalysisViewer() const = 0;
};

class COglViewer : public QWidget, public IViewer
{
    Q_OBJECT

public:
    COglViewer(qint64 nViewId, qint64 nViewKey, qint64 nViewNumber, bool bActive, QWidget* pParent = nullptr);
    ~COglViewer() override;

    virtual QByteArray SaveViewState() const;
    virtual bool RestoreViewState(const QByteArray& qData);
    bool IsAnalysisViewer() const override { return false; }

    QJsonObject WriteViewState() const;
    bool ReadViewState(const QJsonObject& qState);

    void SetActive(bool bActive, bool bQuiet);
    void SetLinked(bool bLinked);
    void ToggleExpanded();
    // The expanded flag and the button's icon, without the signal: the main
    // window's own collapse before it closes the view.
    void SetExpanded(bool bExpanded);
    void HideHeadline();
    void SetViewId(qint64 nViewId);
    void SetViewNumber(qint64 nViewNumber);
    qint64 GetViewNumber() const { return m_nViewNumber; }
    // Keys are renumbered when another view of the window closes.
    void SetViewKey(qint64 nViewKey) { m_nViewKey = nViewKey; }
    SCameraState GetCameraOperator() const;
    void SetCameraOperator(const SCameraState& qState, qint64 nFitKind);
    void ConnectDrawer(bool bConnect);

    COpenGLDrawer* GetDrawer() const { return m_pDrawer; }
    qint64 GetViewId() const { return m_nViewId; }
    qint64 GetViewKey() const { return m_nViewKey; }
    bool IsLinked() const { return m_bLinked; }
    bool IsExpanded() const { return m_bExpanded; }
    bool IsActive() const { return m_bActive; }
    QToolButton* GetLinkButton() const { return m_pLinkViewB; }
    const QList<QAction*>& GetPlotterActions(Qt::Orientation eOrientation) const
    {
        return eOrientation == Qt::Horizontal ? m_qHPlotterActions : m_qVPlotterActions;
    }

    // Time steps of the view's active simulation; the owner of the
    // simulations installs it (none installed: one step).
    static std::function<qint64(qint64)>& ActiveTimeCount();

signals:
    void SignalSplit(qint64, Qt::Orientation, ViewSplit_e, qint64 = 0);
    void SignalExpand(qint64, bool);
    void SignalActivated(qint64);
    void SignalClose(qint64);
    void SignalCameraChangeIn(CameraOperator_e, SCameraOperator);
    void SignalCameraChangeOut(qint64, CameraOperator_e, SCameraOperator);
    void SignalModeIn(OglMouseMode_e);
    void SignalModeOut(OglMouseMode_e);
    void SignalPopupMenu();
    void SignalPointSelected(DVector3D, IVector3D);

public slots:
    void SlotCameraChangeOut(CameraOperator_e eKind, SCameraOperator qOperator);
    void SlotActivated();
    void SlotPlotterSplit();
    void SlotUpdateTimeHistoryEnabled();
    void on_m_pLinkViewB_clicked();
    void on_m_pExpandViewB_clicked();
    void on_m_pCloseViewB_clicked();
    void on_actionHEmpty_triggered();
    void on_actionVEmpty_triggered();
    void on_actionHInstance_triggered();
    void on_actionVInstance_triggered();
    void on_actionHCopy_triggered();
    void on_actionVCopy_triggered();
    void on_actionVPlotter_triggered();
    void on_actionHPlotter_triggered();

private:
    QToolButton* MakeButton(const char* sName, const QString& sIcon, const QString& sTip, const QString& sStatus);
    QMenu* MakeSplitMenu(Qt::Orientation eOrientation);

    qint64 m_nViewId;
    qint64 m_nViewKey;
    qint64 m_nViewNumber;
    bool m_bActive;
    bool m_bLinked = true;
    bool m_bExpanded = false;
    COpenGLDrawer* m_pDrawer = nullptr;
    QFrame* m_pFrame = nullptr;
    QFrame* m_pHeadlineFrame = nullptr;
    QLabel* m_pViewName = nullptr;
    QLabel* m_pActiveWindowMarker = nullptr;
    QToolButton* m_pCloseViewB = nullptr;
    QToolButton* m_pExpandViewB = nullptr;
    QToolButton* m_pSplitHB = nullptr;
    QToolButton* m_pLinkViewB = nullptr;
    QToolButton* m_pSplitVB = nullptr;
    QMenu* m_pSplitHMenu = nullptr;
    QMenu* m_pSplitVMenu = nullptr;
    QList<QAction*> m_qHPlotterActions;
    QList<QAction*> m_qVPlotterActions;
};
