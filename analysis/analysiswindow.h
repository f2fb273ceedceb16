#pragma once
// The analysis window, a second top-level window beside the main window. It
// shows analysis items side by side as sub-windows of a multiple-document
// area, each holding the item's place-1 widget, with the analysis data dock
// on its left and an item property dock on its right. Its menus delete the
// active item, create items of every kind and tile or cascade the
// sub-windows. A sub-window opens when its item is activated and lives until
// the item is deleted; closing the window only hides it.

#include <QList>
#include <QMainWindow>
#include <QMdiSubWindow>

class CAnalysisDataDock;
class CAnalyzeItemPropertyDock;
class QAction;

namespace Ui {
class CAnalysisWindow;
}

// A sub-window of one item. It never owns the item's widget, and it never
// closes itself: closing asks to delete the item.
class CMdiSubWindow : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit CMdiSubWindow(QWidget* pParent = nullptr);
    ~CMdiSubWindow() override;

    // Back to the state before it was minimised: maximised, full screen or normal.
    void RestoreWindowState();

    qint64 m_nItemId = -1;
    // Qt::WindowMaximized, Qt::WindowFullScreen, or Qt::WindowActive for normal.
    int m_eRestoreState = Qt::WindowActive;

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void closeEvent(QCloseEvent* pEvent) override;
    void changeEvent(QEvent* pEvent) override;

private:
    bool m_bChangingState = false;
};

class CAnalysisWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit CAnalysisWindow(QWidget* pParent = nullptr);
    ~CAnalysisWindow() override;

    CAnalysisDataDock* GetDataDock() const { return m_pDataDock; }
    CAnalyzeItemPropertyDock* GetPropertyDock() const { return m_pPropertyDock; }
    // The Create menu's actions; the position is the item kind.
    const QList<QAction*>& GetCreateActions() const { return m_CreateActions; }
    // The sub-window of an item; null when it has none.
    CMdiSubWindow* FindSubWindow(qint64 nItemId) const;
    int GetSubWindowCount() const { return m_SubWindows.size(); }

    // Asks before deleting an item; a work table deletes the chart it
    // mirrors. True when the item was deleted.
    static bool ConfirmDeleteItem(qint64 nItemId);

public slots:
    void SlotSubWindowActivated(QMdiSubWindow* pSubWindow);
    void SlotCreateAnalyzeItem();
    void SlotUpdateTimeHistoryEnabled();
    void SlotAnalyzeItemDeleted(qlonglong nItemId);
    void SlotAnalyzeItemSelected(qlonglong nItemId);
    void SlotAnalyzeItemActivated(qlonglong nItemId);
    void SlotAnalyzeItemNameChanged(qlonglong nItemId);
    void on_actionTile_triggered();
    void on_actionCascade_triggered();
    void on_actionDelete_triggered();

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    bool eventFilter(QObject* pObject, QEvent* pEvent) override;

private:
    // Tiles the sub-windows when one of them shows less than half of itself
    // in the area (the area shrank under a dock, or the window opened
    // small); once the layout has settled.
    void KeepSubWindowsInView();
    void ScheduleKeepInView();

    Ui::CAnalysisWindow* m_pUi = nullptr;
    bool m_bKeepScheduled = false;
    bool m_bUpdating = false;
    QList<QAction*> m_CreateActions;
    CAnalysisDataDock* m_pDataDock = nullptr;
    CAnalyzeItemPropertyDock* m_pPropertyDock = nullptr;
    QList<QMdiSubWindow*> m_SubWindows;
    QList<qint64> m_ItemIds;
};
