#pragma once
// A pane of the main window's split layout that shows one analysis item: it
// borrows the item's place-0 widget and lays a slim headline over its top
// edge with the title, the two split menus, expand, swap (chart and its work
// table), export and close. Dropping an item from the analysis data dock
// shows that item; dropping selectables adds their data to the item shown.
// The main window connects the five signals and rearranges the layout.

#include "render/viewer/cameratypes.h"
#include "render/viewer/oglviewer.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QVector>
#include <QWidget>

class CAnalyzeItemWidget;
class QAction;
class QMenu;

namespace Ui {
class CAnalyzeItemViewer;
}

class CAnalyzeItemViewer : public QWidget, public IViewer
{
    Q_OBJECT
public:
    // A pane with a new item of the kind (none when the manager makes no
    // item of it); the new item is activated.
    CAnalyzeItemViewer(qint64 nViewNumber, qint64 nViewerKey, int nKind, QWidget* pParent);
    // A pane without an item, given one later with SetItem.
    CAnalyzeItemViewer(qint64 nViewNumber, qint64 nViewerKey, QWidget* pParent);
    // Hands the item's widget back to its item (it leaves the pane parentless).
    ~CAnalyzeItemViewer() override;

    // Shows another item (-1 none): with bDetach the borrowed widget leaves
    // the pane first, with bLoad the new item's widget is put in.
    void SetItem(qint64 nItemId, bool bDetach, bool bLoad);
    bool IsAnalysisViewer() const override { return true; }

    qint64 GetItemId() const { return m_nItemId; }
    qint64 GetViewerKey() const { return m_nViewerKey; }
    // Keys are renumbered when another view of the window closes.
    void SetViewerKey(qint64 nViewerKey) { m_nViewerKey = nViewerKey; }
    qint64 GetViewNumber() const { return m_nViewNumber; }
    bool IsExpanded() const { return m_bExpanded; }
    // The expanded flag and the button's icon, without the signal: the main
    // window's own collapse, or its refusal of an expansion.
    void SetExpanded(bool bExpanded);
    CAnalyzeItemWidget* GetItemWidget() const { return m_pItemWidget; }
    // The eight item-kind actions of the horizontal or the vertical split menu.
    const QList<QAction*>& GetKindActions(Qt::Orientation eOrientation) const
    {
        return eOrientation == Qt::Horizontal ? m_lHAnalyzeActions : m_lVAnalyzeActions;
    }
    QString GetTitleText() const;

    // Writes an export text to a file the user picks, reporting failures;
    // nothing for an empty text. True when the file was written.
    static bool SaveExportText(const QString& sText);

signals:
    void SignalActivated(qlonglong nKey);
    void SignalSplit(qlonglong nKey, Qt::Orientation eOrientation, ViewSplit_e eSplit, qlonglong nKind = 0);
    void SignalExpand(qlonglong nKey, bool bExpand);
    void SignalClose(qlonglong nKey);
    void SignalAnalyzeItemLoaded(qlonglong nKey, qlonglong nItemId);

public slots:
    void SlotPlotterSplit();
    void SlotAnalyzeItemNameChanged(qlonglong nItemId);
    void SlotAnalyzeItemDeleted(qlonglong nItemId);
    void SlotUpdateTimeHistoryEnabled();
    void on_actionHEmpty_triggered();
    void on_actionVEmpty_triggered();
    void on_actionVPlotter_triggered();
    void on_actionHPlotter_triggered();
    void on_m_pCloseViewB_clicked();
    void on_m_pExpandViewB_clicked();
    void on_m_pSwapB_clicked();
    void on_m_pExportB_clicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    CAnalyzeItemViewer(qint64 nViewNumber, qint64 nViewerKey, QWidget* pParent, int nKind, bool bCreate);
    void InitViewer();
    QMenu* BuildSplitMenu(QAction* pEmpty, QList<QAction*>& qKindActions);
    void LoadItemWidget();
    void DetachItemWidget();
    void UpdateSwapButton();

    Ui::CAnalyzeItemViewer* m_pUi = nullptr;
    qint64 m_nViewNumber = -1;
    qint64 m_nViewerKey = -1;
    bool m_bExpanded = false;
    qint64 m_nItemId = -1;
    CAnalyzeItemWidget* m_pItemWidget = nullptr;
    QMenu* m_pHSplitMenu = nullptr;
    QMenu* m_pVSplitMenu = nullptr;
    QList<QAction*> m_lHAnalyzeActions;
    QList<QAction*> m_lVAnalyzeActions;
};

// The analysis panes of the application's windows with the keys of the
// items they show, taken before a reload that may delete and rebuild
// analysis items: Repoint gives every pane whose item went the item that
// came back under the same key.
class CPaneItemKeys
{
public:
    CPaneItemKeys();
    void Repoint() const;

private:
    QVector<QPair<QPointer<CAnalyzeItemViewer>, QByteArray>> m_qPanes;
};
