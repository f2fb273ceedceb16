// The main window's share of the analysis side: the one analysis window,
// built hidden with the window, and the window's own item property dock,
// which follows the analysis pane that becomes active.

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

QWidget* CMainWindow::FindAnalysisPane(qint64 nKey) const
{
    for (CAnalyzeItemViewer* pPane : findChildren<CAnalyzeItemViewer*>())
        if (pPane->GetViewerKey() == nKey)
            return pPane;
    return nullptr;
}
