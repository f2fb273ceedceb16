// The main window's share of the analysis side: the one analysis window,
// built hidden with the window, the window's own item property dock, which
// follows the analysis view that becomes active, and the analysis views of
// the split area with their connections.

#include "mainwindow/mainwindow.h"

#include "analysis/analysiswindow.h"
#include "analysis/analyzeitempropertydock.h"
#include "analysis/analyzeitemviewer.h"

#include <QIcon>

void CMainWindow::CreateAnalysisWindow()
{
    m_pAnalysisWindow = new CAnalysisWindow(nullptr);
    m_pAnalysisWindow->hide();
    m_pAnalysisWindow->setWindowIcon(QIcon(":/Icons/analyzewindow.png"));
    m_pAnalysisWindow->setWindowTitle("Analyze Window");
}

void CMainWindow::CreateItemPropertyDock()
{
    m_pItemPropertyDock = new CAnalyzeItemPropertyDock(this);
    RegisterDockWidget(m_pItemPropertyDock);
    // The dock's own rebuild, which the base's refresh slot does not reach.
    connect(this, &CMainWindow::SignalRefreshDockWidgets, m_pItemPropertyDock,
            &CAnalyzeItemPropertyDock::SlotRefreshAll);
    m_qWidgets.append(m_pItemPropertyDock);
}

CAnalyzeItemViewer* CMainWindow::FindAnalyzeViewerByKey(qint64 nKey) const
{
    for (CAnalyzeItemViewer* pViewer : m_qAnalyzeViewers)
        if (pViewer->GetViewerKey() == nKey)
            return pViewer;
    return nullptr;
}

CAnalyzeItemViewer* CMainWindow::AddAnalyzeViewer(qint64 nViewId, qint64 nKey, int nKind, bool bWithItem)
{
    auto* pViewer = bWithItem ? new CAnalyzeItemViewer(nViewId, nKey, nKind, nullptr)
                              : new CAnalyzeItemViewer(nViewId, nKey, nullptr);
    m_qAnalyzeViewers.append(pViewer);
    ConnectAnalyzeViewer(pViewer, true);
    return pViewer;
}

void CMainWindow::RemoveAnalyzeViewer(CAnalyzeItemViewer* pViewer)
{
    ConnectAnalyzeViewer(pViewer, false);
    m_qAnalyzeViewers.removeOne(pViewer);
    // The item's widget leaves now, so that another view can show the item
    // before this one is deleted.
    pViewer->SetItem(-1, true, false);
    pViewer->hide();
    pViewer->setParent(this);
    pViewer->deleteLater();
}

void CMainWindow::ConnectAnalyzeViewer(CAnalyzeItemViewer* pViewer, bool bConnect)
{
    // The same five connections are made or removed.
    auto fLink = [bConnect](auto pSender, auto fSignal, auto pReceiver, auto fSlot) {
        LinkViewSignal(bConnect, pSender, fSignal, pReceiver, fSlot);
    };
    fLink(pViewer, &CAnalyzeItemViewer::SignalActivated, this, qOverload<qint64>(&CMainWindow::SlotViewerActivated));
    fLink(pViewer, &CAnalyzeItemViewer::SignalSplit, this, &CMainWindow::SlotViewerSplit);
    fLink(pViewer, &CAnalyzeItemViewer::SignalExpand, this, &CMainWindow::SlotViewerExpand);
    fLink(pViewer, &CAnalyzeItemViewer::SignalClose, this, &CMainWindow::SlotViewerClose);
    fLink(pViewer, &CAnalyzeItemViewer::SignalAnalyzeItemLoaded, this, &CMainWindow::SlotAnalyzeItemLoaded);
}
