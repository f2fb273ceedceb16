// The split area of 3-D views and analysis views: split, close, expand and
// activate, the default window layout, and the camera commands that reach the active view
// and the views linked with it.
#include "mainwindow/mainwindow.h"

#include "analysis/analysiswindow.h"
#include "analysis/analyzeitempropertydock.h"
#include "analysis/analyzeitemviewer.h"
#include "core/nametables.h"
#include "core/preferences.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/mouseclickreceiver.h"
#include "postprocessing/vieworientation.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QGridLayout>
#include <QScrollArea>
#include <QSplitter>

#include <algorithm>

// ------------------------------------------------------------ lookups

ISimulation* CMainWindow::GetActiveSimulation(qint64 nViewId) const
{
    return CSimulationManager::Instance()->GetSimulation(GetActiveSimulationId(nViewId));
}

qint64 CMainWindow::GetActiveSimulationId(qint64 nViewId) const
{
    if (nViewId == -1)
        nViewId = GetActiveViewerId();
    return nViewId == -1 ? -1 : CSimulationManager::Instance()->GetActiveSimulationId(nViewId);
}

QList<ISelectable*> CMainWindow::GetSelectedSelectables(qint64 nViewId, qint64 nSimulationId) const
{
    if (nViewId == -1)
        nViewId = GetActiveViewerId();
    if (nSimulationId == -1)
        nSimulationId = GetActiveSimulationId(nViewId);
    // Without a simulation there is no selection to act on (the manager
    // would read -1 as every simulation of the view).
    if (nViewId == -1 || nSimulationId == -1)
        return {};
    return CSelectableManager::Instance()->GetSelectedSelectables(nViewId, nSimulationId, -1);
}

QList<QWidget*> CMainWindow::GetViewersInLayoutOrder(const QSplitter* pSplitter)
{
    QList<QWidget*> qViews;
    if (!pSplitter)
        return qViews;
    for (int i = 0; i < pSplitter->count(); ++i) {
        QWidget* pChild = pSplitter->widget(i);
        if (auto* pInner = qobject_cast<QSplitter*>(pChild))
            qViews += GetViewersInLayoutOrder(pInner);
        else if (pChild)
            qViews.append(pChild);
    }
    return qViews;
}

QSplitter* CMainWindow::FindSplitterOf(QSplitter* pFrom, const QWidget* pWidget)
{
    if (!pFrom || !pWidget)
        return nullptr;
    for (int i = 0; i < pFrom->count(); ++i) {
        QWidget* pChild = pFrom->widget(i);
        if (pChild == pWidget)
            return pFrom;
        if (auto* pInner = qobject_cast<QSplitter*>(pChild))
            if (QSplitter* pFound = FindSplitterOf(pInner, pWidget))
                return pFound;
    }
    return nullptr;
}

qint64 CMainWindow::NextViewId() const
{
    qint64 nLargest = 0;
    for (const COglViewer* pViewer : m_qViewers)
        nLargest = std::max(nLargest, pViewer->GetViewId());
    return nLargest + 1;
}

qint64 CMainWindow::NextViewNumber() const
{
    qint64 nLargest = 0;
    for (const COglViewer* pViewer : m_qViewers)
        nLargest = std::max(nLargest, pViewer->GetViewNumber());
    return nLargest + 1;
}

qint64 CMainWindow::NearestViewerKey(qint64 nKey) const
{
    qint64 nBelow = -1;
    qint64 nAbove = -1;
    for (const COglViewer* pViewer : m_qViewers) {
        const qint64 n = pViewer->GetViewKey();
        if (n <= nKey && n > nBelow)
            nBelow = n;
        if (n > nKey && (nAbove == -1 || n < nAbove))
            nAbove = n;
    }
    return nBelow != -1 ? nBelow : nAbove;
}

QSplitter* CMainWindow::NewViewSplitter() const
{
    auto* pSplitter = new QSplitter;
    pSplitter->setHandleWidth(int(CPreferences::Instance().GetInt("GUI.SplitterWidth", 2)));
    pSplitter->setOpaqueResize(false);
    // A view never shrinks to nothing: a narrow split takes room from the
    // docks rather than collapsing its new half.
    pSplitter->setChildrenCollapsible(false);
    return pSplitter;
}

void CMainWindow::MakeRoomForSplit(QSplitter* pHolder, QWidget* pOld, QWidget* pNew, Qt::Orientation eOrientation)
{
    if (!pHolder || !pOld || !pNew)
        return;
    const bool bAcross = eOrientation == Qt::Horizontal;
    const auto Extent = [bAcross](const QSize& q) { return bAcross ? q.width() : q.height(); };
    const int nHalf = std::max({Extent(pOld->minimumSizeHint()), Extent(pNew->minimumSizeHint()),
                                Extent(pHolder->size()) / 2});
    const int nShort = 2 * nHalf + pHolder->handleWidth() - Extent(pHolder->size());
    if (nShort <= 0)
        return;
    // The docks of the areas along the split give the room, shared
    // between the areas that hold any, down to their own minimum.
    const Qt::DockWidgetAreas eAreas =
        bAcross ? (Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea) : (Qt::TopDockWidgetArea | Qt::BottomDockWidgetArea);
    QList<QDockWidget*> qDocks;
    Qt::DockWidgetAreas eUsed;
    for (CDockWidget* p : m_qDocks) {
        const Qt::DockWidgetArea eArea = dockWidgetArea(p);
        if (p->isVisible() && !p->isFloating() && (eAreas & eArea)) {
            qDocks << p;
            eUsed |= eArea;
        }
    }
    if (qDocks.isEmpty())
        return;
    const int nAreas = (eUsed & (Qt::LeftDockWidgetArea | Qt::TopDockWidgetArea) ? 1 : 0) +
                       (eUsed & (Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea) ? 1 : 0);
    const int nShare = (nShort + nAreas - 1) / std::max(1, nAreas);
    QList<int> qSizes;
    for (QDockWidget* p : qDocks)
        qSizes << std::max(Extent(p->minimumSizeHint()), Extent(p->size()) - nShare);
    resizeDocks(qDocks, qSizes, eOrientation);
    SettleViewLayout();
}

void CMainWindow::FitDockWidth(QDockWidget* pDock)
{
    if (!pDock || !pDock->isVisible() || pDock->isFloating()
        || !(dockWidgetArea(pDock) & (Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea)))
        return;
    // What each shown scrolled page asks beyond its viewport.
    int nMissing = 0;
    for (QScrollArea* pArea : pDock->findChildren<QScrollArea*>()) {
        QWidget* pPage = pArea->widget();
        if (!pArea->isVisible() || !pPage || !pArea->widgetResizable())
            continue;
        nMissing = std::max(nMissing, pPage->sizeHint().width() - pArea->viewport()->width());
    }
    if (nMissing <= 0)
        return;
    const int nWidth = std::min(pDock->width() + nMissing, std::max(pDock->width(), width() / 2));
    if (nWidth > pDock->width()) {
        resizeDocks({pDock}, {nWidth}, Qt::Horizontal);
        SettleViewLayout();
    }
}

void CMainWindow::SettleViewLayout()
{
    // Splitters place their children when their layout requests arrive.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// ------------------------------------------------------------ split

qint64 CMainWindow::ViewKeyOf(const QWidget* pView)
{
    if (const auto* pViewer = qobject_cast<const COglViewer*>(pView))
        return pViewer->GetViewKey();
    if (const auto* pPane = qobject_cast<const CAnalyzeItemViewer*>(pView))
        return pPane->GetViewerKey();
    return -1;
}

QWidget* CMainWindow::FindAnyViewerByKey(qint64 nKey) const
{
    if (COglViewer* pViewer = FindViewerByKey(nKey))
        return pViewer;
    return FindAnalyzeViewerByKey(nKey);
}

void CMainWindow::SlotViewerSplit(qint64 nKey, Qt::Orientation eOrientation, ViewSplit_e eSplit, qint64 nAnalysisType)
{
    COglViewer* pSource = FindViewerByKey(nKey);
    CAnalyzeItemViewer* pPane = pSource ? nullptr : FindAnalyzeViewerByKey(nKey);
    QWidget* pOld = pSource ? static_cast<QWidget*>(pSource) : pPane;
    if (m_bClosing || !pOld || pOld == m_pExpandedViewer || (pSource && pSource->IsExpanded())
        || (pPane && pPane->IsExpanded()))
        return;
    if (eSplit != ViewSplitCopy && eSplit != ViewSplitInstance && eSplit != ViewSplitEmpty && eSplit != ViewSplitPlotter)
        return;
    // The item kinds of the split menus, 0 to 7.
    if (eSplit == ViewSplitPlotter && (nAnalysisType < 0 || nAnalysisType >= GetAnalyzeItemTypeNames().size()))
        return;
    if (eOrientation != Qt::Horizontal && eOrientation != Qt::Vertical)
        return;
    QSplitter* pHolder = FindSplitterOf(m_pSplitter, pOld);
    if (!pHolder)
        return;
    const SCameraState sCamera = pSource ? pSource->GetCameraOperator() : SCameraState();
    const qint64 nNewKey = m_nNextViewerKey++;

    // The new splitters join the window before the view moves into one, so
    // that the view's drawer never leaves the window.
    QSplitter* pLeft = NewViewSplitter();
    QSplitter* pRight = NewViewSplitter();
    // The halves may be given less than their views' minimum: in a narrow
    // view area each keeps half rather than one squeezing the other out.
    pLeft->setMinimumSize(1, 1);
    pRight->setMinimumSize(1, 1);
    pHolder->setOrientation(eOrientation);
    pHolder->setChildrenCollapsible(false);
    pHolder->addWidget(pLeft);
    pLeft->addWidget(pOld);
    pHolder->addWidget(pRight);

    COglViewer* pNew = nullptr;
    qint64 nViewId = -1;
    if (eSplit == ViewSplitPlotter) {
        pRight->addWidget(AddAnalyzeViewer(NextViewId(), nNewKey, int(nAnalysisType), true));
        // Activated first: the item property dock that it shows takes its
        // room before the halves are measured.
        SlotViewerActivated(nNewKey, false);
    } else {
        // Only a 3-D view has an instance; from an analysis view every kind
        // gives an empty 3-D view.
        const bool bInstance = pSource && eSplit == ViewSplitInstance;
        nViewId = bInstance ? pSource->GetViewId() : NextViewId();
        const qint64 nNumber = bInstance ? pSource->GetViewNumber() : NextViewNumber();
        pNew = new COglViewer(nViewId, nNewKey, nNumber, false);
        pRight->addWidget(pNew);
        m_qViewers.append(pNew);
        ConnectViewer(pNew, true);
    }
    // Both halves alike, once the holder has its size again; a holder too
    // narrow for both first takes room from the docks beside it.
    SettleViewLayout();
    MakeRoomForSplit(pHolder, pOld, pRight->widget(0), eOrientation);
    const int nHalf = std::max(1, (eOrientation == Qt::Horizontal ? pHolder->width() : pHolder->height()) / 2);
    pHolder->setSizes({nHalf, nHalf});
    SettleViewLayout();

    if (pSource) {
        pSource->SetCameraOperator(sCamera, qint64(eOrientation));
        if (pNew && eSplit != ViewSplitEmpty)
            pNew->SetCameraOperator(sCamera, qint64(eOrientation));
        if (pNew && eSplit == ViewSplitCopy) {
            const qint64 nSourceId = pSource->GetViewId();
            CSimulationManager* pManager = CSimulationManager::Instance();
            const QVector<qint64> qSimulations = pManager->GetSimulationIdsInViewer(nSourceId);
            for (qint64 nSimulationId : qSimulations)
                pManager->CopySimulationToViewer(nSimulationId, nSourceId, nViewId);
            pManager->SetActiveSimulationId(nViewId, pManager->GetActiveSimulationId(nSourceId));
        }
    }
    if (pNew)
        SlotViewerActivated(nNewKey, false);
}

// ------------------------------------------------------------ close

bool CMainWindow::ConfirmViewerClose(qint64 nViewId)
{
    // The simulations that leave with the view are closed like their tabs:
    // their own warnings, then the display files, then the saves on close.
    CSimulationManager* pManager = CSimulationManager::Instance();
    const QVector<qint64> qShown = pManager->GetSimulationIdsInViewer(nViewId);
    QVector<qint64> qClosing;
    for (qint64 nSimulationId : qShown)
        if (pManager->GetViewCount(nSimulationId) <= 1)
            qClosing.append(nSimulationId);
    for (qint64 nSimulationId : qClosing)
        if (!pManager->ConfirmClose(nSimulationId))
            return false;
    // Only the simulations that leave with the view are asked about their
    // display files: one that another view still shows stays open as it is.
    if (!qClosing.isEmpty() && !pManager->PromptSaveDisplayFiles(qClosing))
        return false;
    return pManager->SaveDisplayFiles(qClosing) && pManager->SaveBeforeClose(qClosing);
}

void CMainWindow::SlotViewerClose(qint64 nKey)
{
    COglViewer* pViewer = FindViewerByKey(nKey);
    CAnalyzeItemViewer* pPane = pViewer ? nullptr : FindAnalyzeViewerByKey(nKey);
    QWidget* pView = pViewer ? static_cast<QWidget*>(pViewer) : pPane;
    if (m_bClosing || !pView)
        return;
    QSplitter* pLeafOrRoot = pView == m_pExpandedViewer ? m_pExpansionHolder.data() : FindSplitterOf(m_pSplitter, pView);
    // The last 3-D view, and a view alone in the window, stay: the command
    // says why.
    if ((pViewer && m_qViewers.size() <= 1) || !pLeafOrRoot || pLeafOrRoot == m_pSplitter) {
        ShowStatusMessage(pViewer && m_qViewers.size() <= 1
                              ? tr("The only 3-D view cannot be closed: split it first, or close the simulations' tabs.")
                              : tr("The only view of the window cannot be closed."));
        return;
    }

    const qint64 nViewId = pViewer ? pViewer->GetViewId() : -1;
    const qint64 nNumber = pViewer ? pViewer->GetViewNumber() : -1;
    const bool bLastOfId = pViewer && std::count_if(m_qViewers.cbegin(), m_qViewers.cend(), [nViewId](const COglViewer* p) {
                                          return p->GetViewId() == nViewId;
                                      }) == 1;
    if (bLastOfId && !ConfirmViewerClose(nViewId))
        return;
    // An expanded view goes back into the tree first, so that the tree is
    // whole while it changes.
    if (m_pExpandedViewer)
        SlotViewerExpand(ViewKeyOf(m_pExpandedViewer), false);

    QSplitter* pLeaf = FindSplitterOf(m_pSplitter, pView);
    QSplitter* pHolder = FindSplitterOf(m_pSplitter, pLeaf);
    if (!pLeaf || !pHolder || pHolder->count() != 2)
        return;
    QWidget* pSibling = pHolder->widget(1 - pHolder->indexOf(pLeaf));
    auto* pSiblingSplitter = qobject_cast<QSplitter*>(pSibling);
    const Qt::Orientation eFormer = pHolder->orientation();

    // The cameras of the views that take the freed space.
    QVector<QPair<COglViewer*, SCameraState>> qCameras;
    const QList<QWidget*> qBelow = pSiblingSplitter ? GetViewersInLayoutOrder(pSiblingSplitter) : QList<QWidget*>{pSibling};
    for (QWidget* pWidget : qBelow)
        if (auto* pOther = qobject_cast<COglViewer*>(pWidget))
            qCameras.append({pOther, pOther->GetCameraOperator()});

    // The leaf and the sibling leave the holder; the holder takes the
    // sibling's place. Both stay in the window until they are deleted, so
    // that no drawer changes its window on the way.
    pLeaf->hide();
    pLeaf->setParent(this);
    if (pSiblingSplitter) {
        QList<QWidget*> qChildren;
        for (int i = 0; i < pSiblingSplitter->count(); ++i)
            qChildren.append(pSiblingSplitter->widget(i));
        pSiblingSplitter->hide();
        pSiblingSplitter->setParent(this);
        pHolder->setOrientation(pSiblingSplitter->orientation());
        for (QWidget* pChild : qChildren)
            pHolder->addWidget(pChild);
        pSiblingSplitter->deleteLater();
    }
    if (pViewer) {
        ConnectViewer(pViewer, false);
        m_qViewers.removeOne(pViewer);
        pViewer->deleteLater();
    } else {
        RemoveAnalyzeViewer(pPane);
    }
    pLeaf->deleteLater();

    SettleViewLayout();
    for (const auto& qCamera : qCameras)
        qCamera.first->SetCameraOperator(qCamera.second, qint64(eFormer));

    // Keys stay 1 to n over the views of both kinds.
    --m_nNextViewerKey;
    for (COglViewer* pOther : m_qViewers)
        if (pOther->GetViewKey() > nKey)
            pOther->SetViewKey(pOther->GetViewKey() - 1);
    for (CAnalyzeItemViewer* pOther : m_qAnalyzeViewers)
        if (pOther->GetViewerKey() > nKey)
            pOther->SetViewerKey(pOther->GetViewerKey() - 1);
    const bool bWasActive = m_nActiveViewerKey == nKey;
    if (m_nActiveViewerKey > nKey)
        --m_nActiveViewerKey;
    if (bWasActive)
        SlotViewerActivated(NearestViewerKey(nKey), true);

    if (bLastOfId) {
        CSimulationManager* pManager = CSimulationManager::Instance();
        pManager->RemoveViewer(nViewId);
        pManager->CopyPendingDisplayFiles();
        for (COglViewer* pOther : m_qViewers)
            if (pOther->GetViewNumber() > nNumber)
                pOther->SetViewNumber(pOther->GetViewNumber() - 1);
    }
    RedrawViewers(-1, true, false);
}

// ------------------------------------------------------------ expand, activate

void CMainWindow::SlotViewerExpand(qint64 nKey, bool bExpand)
{
    COglViewer* pViewer = FindViewerByKey(nKey);
    CAnalyzeItemViewer* pPane = pViewer ? nullptr : FindAnalyzeViewerByKey(nKey);
    QWidget* pView = pViewer ? static_cast<QWidget*>(pViewer) : pPane;
    if (m_bClosing || !pView)
        return;
    // The view's own flag follows what the window did.
    auto fSetFlag = [pViewer, pPane](bool bFlag) {
        if (pViewer)
            pViewer->SetExpanded(bFlag);
        else
            pPane->SetExpanded(bFlag);
    };
    QGridLayout* pLayout = m_pUi->m_pGridLayout;
    if (bExpand) {
        QSplitter* pHolder = FindSplitterOf(m_pSplitter, pView);
        if (m_pExpandedViewer || !pHolder) {
            fSetFlag(pView == m_pExpandedViewer);
            return;
        }
        m_pExpansionHolder = pHolder;
        m_pExpandedViewer = pView;
        pLayout->removeWidget(m_pSplitter);
        m_pSplitter->hide();
        pLayout->addWidget(pView, 0, 0);
        pView->show();
    } else {
        if (pView != m_pExpandedViewer) {
            fSetFlag(false);
            return;
        }
        pLayout->removeWidget(pView);
        QSplitter* pHolder = m_pExpansionHolder ? m_pExpansionHolder.data() : m_pSplitter;
        pHolder->addWidget(pView);
        pLayout->addWidget(m_pSplitter, 0, 0);
        m_pSplitter->show();
        m_pExpandedViewer = nullptr;
        m_pExpansionHolder = nullptr;
    }
    fSetFlag(bExpand);
}

void CMainWindow::SlotViewerActivated(qint64 nKey)
{
    SlotViewerActivated(nKey, false);
}

void CMainWindow::SlotViewerActivated(qint64 nKey, bool bForce)
{
    if (m_bClosing || (nKey == m_nActiveViewerKey && !bForce))
        return;
    if (!FindViewerByKey(nKey)) {
        // An analysis view turns the item property dock to its item; the
        // active key stays with the 3-D views.
        if (CAnalyzeItemViewer* pPane = FindAnalyzeViewerByKey(nKey))
            if (m_pItemPropertyDock)
                m_pItemPropertyDock->SlotAnalyzeItemActivated(pPane->GetItemId());
        return;
    }
    m_nActiveViewerKey = nKey;
    for (COglViewer* pViewer : m_qViewers)
        pViewer->SetActive(pViewer->GetViewKey() == nKey, false);
    SlotActiveSimulationChanged();
    SlotMouseModeChanged(MouseModeNormal);
}

void CMainWindow::SlotAnalyzeItemLoaded(qint64 nKey, qint64 nItemId)
{
    // An item is shown in one view at most; its widget went to the view of
    // the key already.
    for (CAnalyzeItemViewer* pPane : m_qAnalyzeViewers)
        if (pPane->GetViewerKey() != nKey && pPane->GetItemId() == nItemId)
            pPane->SetItem(-1, false, true);
}

void CMainWindow::SlotShowAnalyzeWindow(bool bShow)
{
    if (m_pAnalyzeWindowAction && m_pAnalyzeWindowAction->isChecked() != bShow)
        m_pAnalyzeWindowAction->setChecked(bShow);
    if (m_pAnalysisWindow && m_pAnalysisWindow->isVisible() != bShow) {
        // Its first showing takes the main window's place and size, so
        // that its docks leave its sub-windows room.
        if (bShow && !m_bAnalysisWindowPlaced) {
            m_bAnalysisWindowPlaced = true;
            m_pAnalysisWindow->resize(m_pAnalysisWindow->size().expandedTo(size()));
            m_pAnalysisWindow->move(pos());
        }
        m_pAnalysisWindow->setVisible(bShow);
    }
}

void CMainWindow::SlotDefaultView()
{
    QVector<bool> qVisible;
    for (const CDockWidget* pDock : m_qDocks)
        qVisible.append(pDock->isVisible());
    restoreState(m_qDefaultState, 0);
    for (int i = 0; i < m_qDocks.size(); ++i)
        m_qDocks[i]->setVisible(qVisible[i]);
}

// ------------------------------------------------------------ cameras

QVector<COglViewer*> CMainWindow::GetLinkedViews(COglViewer* pViewer) const
{
    if (!pViewer)
        return {};
    if (!pViewer->IsLinked())
        return {pViewer};
    QVector<COglViewer*> qLinked;
    for (COglViewer* pOther : m_qViewers)
        if (pOther->IsLinked())
            qLinked.append(pOther);
    return qLinked;
}

void CMainWindow::SendCameraOperation(CameraOperator_e eKind, const SCameraOperator& sOperator)
{
    for (COglViewer* pViewer : GetLinkedViews(GetActiveViewer()))
        emit pViewer->SignalCameraChangeIn(eKind, sOperator);
}

void CMainWindow::SlotCameraChange(qint64 nKey, CameraOperator_e eKind, SCameraOperator sOperator)
{
    const COglViewer* pSender = FindViewerByKey(nKey);
    if (!pSender || !pSender->IsLinked())
        return;
    for (COglViewer* pViewer : m_qViewers)
        if (pViewer != pSender && pViewer->IsLinked())
            emit pViewer->SignalCameraChangeIn(eKind, sOperator);
}

void CMainWindow::SlotZoomIn()
{
    SCameraOperator sOperator;
    sOperator.m_dZoomStep = 1.0;
    SendCameraOperation(CameraZoom, sOperator);
}

void CMainWindow::SlotZoomOut()
{
    SCameraOperator sOperator;
    sOperator.m_dZoomStep = -1.0;
    SendCameraOperation(CameraZoom, sOperator);
}

void CMainWindow::SlotZoomToFit()
{
    SendCameraOperation(CameraFitAll, SCameraOperator());
}

void CMainWindow::SlotZoomToSelection()
{
    if (GetSelectedSelectables().isEmpty()) {
        SayNoSelection();
        return;
    }
    SendCameraOperation(CameraFitSelection, SCameraOperator());
}

void CMainWindow::SlotResetView()
{
    SCameraOperator sOperator;
    AlignViewToAxis(sOperator.m_qViewMatrix, 2, 1, QMatrix4x4());
    SendCameraOperation(CameraSetViewMatrix, sOperator);
    SlotZoomToFit();
}

void CMainWindow::AlignActiveView(int nAxis, int nSign)
{
    COglViewer* pViewer = GetActiveViewer();
    if (!pViewer || !pViewer->GetDrawer())
        return;
    SCameraOperator sOperator;
    AlignViewToAxis(sOperator.m_qViewMatrix, nAxis, nSign, pViewer->GetCameraOperator().m_qViewMatrix);
    SendCameraOperation(CameraSetViewMatrix, sOperator);
}

void CMainWindow::SlotAlignXPositive() { AlignActiveView(0, 1); }
void CMainWindow::SlotAlignXNegative() { AlignActiveView(0, -1); }
void CMainWindow::SlotAlignYPositive() { AlignActiveView(1, 1); }
void CMainWindow::SlotAlignYNegative() { AlignActiveView(1, -1); }
void CMainWindow::SlotAlignZPositive() { AlignActiveView(2, 1); }
void CMainWindow::SlotAlignZNegative() { AlignActiveView(2, -1); }

void CMainWindow::RollActiveView(int nSign)
{
    COglViewer* pViewer = GetActiveViewer();
    if (!pViewer)
        return;
    QMatrix4x4 qMatrix = pViewer->GetCameraOperator().m_qViewMatrix;
    m_sRollOperator = SCameraOperator();
    if (!RotateViewQuarterTurn(m_sRollOperator.m_qViewMatrix, qMatrix, nSign))
        return;
    SendCameraOperation(CameraSetViewMatrix, m_sRollOperator);
}

void CMainWindow::SlotRotatePlus90Deg() { RollActiveView(1); }
void CMainWindow::SlotRotateMinus90Deg() { RollActiveView(-1); }

void CMainWindow::SlotSaveCamera()
{
    const int nSlot = m_qSaveCameraActions.indexOf(qobject_cast<QAction*>(sender()));
    COglViewer* pViewer = GetActiveViewer();
    if (nSlot < 0 || nSlot >= m_qSavedCameras.size() || !pViewer)
        return;
    m_qSavedCameras[nSlot] = pViewer->GetCameraOperator();
    m_qLoadCameraActions[nSlot]->setEnabled(true);
    ShowStatusMessage(tr("Camera position %1 saved.").arg(nSlot + 1));
}

void CMainWindow::SlotLoadCamera()
{
    const int nSlot = m_qLoadCameraActions.indexOf(qobject_cast<QAction*>(sender()));
    COglViewer* pViewer = GetActiveViewer();
    if (nSlot < 0 || nSlot >= m_qSavedCameras.size() || !pViewer)
        return;
    for (COglViewer* pLinked : GetLinkedViews(pViewer))
        pLinked->SetCameraOperator(m_qSavedCameras[nSlot], -1);
}

void CMainWindow::SetRotationAxisVisibility(int nVisibility)
{
    CPreferences& qPreferences = CPreferences::Instance();
    qPreferences.SetInt("Display.RotationAxisVisibility", nVisibility, 1);
    qPreferences.m_nRotationAxisVisibility = nVisibility;
    for (COglViewer* pViewer : m_qViewers)
        pViewer->GetDrawer()->update();
}

void CMainWindow::SlotRotationAxisHide() { SetRotationAxisVisibility(0); }
void CMainWindow::SlotRotationAxisAlways() { SetRotationAxisVisibility(1); }
void CMainWindow::SlotRotationAxisOnRotation() { SetRotationAxisVisibility(2); }

void CMainWindow::SetDemotionMode(int nMode)
{
    // Only the views that exist now: a later view starts drawing as usual.
    for (COglViewer* pViewer : m_qViewers)
        pViewer->GetDrawer()->SetDemotionMode(nMode);
}

void CMainWindow::SlotDemotionNone() { SetDemotionMode(0); }
void CMainWindow::SlotDemotionWireframe() { SetDemotionMode(1); }
void CMainWindow::SlotDemotionBoundingBox() { SetDemotionMode(2); }

// ------------------------------------------------------------ mouse modes

void CMainWindow::SlotZoomBox(bool bChecked)
{
    if (!GetActiveViewer())
        return;
    SetActiveViewerMouseMode(bChecked ? MouseModeZoomBox : MouseModeNormal);
}

void CMainWindow::SlotMouseModeChanged(OglMouseMode_e)
{
    const COglViewer* pViewer = GetActiveViewer();
    if (m_pZoomBoxAction)
        m_pZoomBoxAction->setChecked(pViewer && pViewer->GetDrawer()->GetMouseMode() == MouseModeZoomBox);
}

void CMainWindow::SlotMouseClickReceiver(IMouseClickReceiver* pReceiver)
{
    // Only a dock gives up its own picking: a dock that closes while another
    // dock waits for picked points (the other docks close when a dock opens)
    // leaves that one waiting. The picks of a data source, which the
    // analysis property dock shows, end with that dock too.
    if (!pReceiver) {
        IMouseClickReceiver* pCurrent = GetMouseClickReceiver();
        QObject* pSender = sender();
        if (dynamic_cast<CDockWidget*>(pCurrent) && pSender && dynamic_cast<IMouseClickReceiver*>(pSender) != pCurrent)
            return;
    }
    m_pMouseClickReceiver = pReceiver;
    m_pMouseClickReceiverObject = dynamic_cast<QObject*>(pReceiver);
    m_bMouseClickReceiverIsObject = m_pMouseClickReceiverObject != nullptr;
    SetActiveViewerMouseMode(pReceiver ? MouseModePointPick : MouseModeNormal);
    SlotMouseModeChanged(pReceiver ? MouseModePointPick : MouseModeNormal);
}

IMouseClickReceiver* CMainWindow::GetMouseClickReceiver() const
{
    // A receiver that was a QObject and is gone no longer waits.
    if (m_bMouseClickReceiverIsObject && !m_pMouseClickReceiverObject)
        return nullptr;
    return m_pMouseClickReceiver;
}

void CMainWindow::SlotPointSelected(DVector3D dPoint, IVector3D)
{
    if (IMouseClickReceiver* pReceiver = GetMouseClickReceiver())
        pReceiver->ReceiveMouseClick(dPoint);
}
