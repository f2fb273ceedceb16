#include "mainwindow/widgetmanager.h"

#include "mainwindow/mainwindow.h"

namespace {

CMainWindow* MainWindow()
{
    return qobject_cast<CMainWindow*>(CWidgetManager::Instance()->GetWidget(1));
}

} // namespace

CWidgetManager* CWidgetManager::Instance()
{
    static CWidgetManager s_qManager;
    return &s_qManager;
}

void CWidgetManager::RegisterWidget(int nId, QWidget* pWidget)
{
    if (pWidget)
        m_qWidgets.insert(nId, pWidget);
    else
        m_qWidgets.remove(nId);
}

QWidget* CWidgetManager::GetWidget(int nId) const
{
    return m_qWidgets.value(nId).data();
}

qint64 CWidgetManager::GetActiveViewerId() const
{
    CMainWindow* pWindow = MainWindow();
    return pWindow ? pWindow->GetActiveViewerId() : -1;
}

qint64 CWidgetManager::GetActiveSimulationId() const
{
    CMainWindow* pWindow = MainWindow();
    return pWindow ? pWindow->GetActiveSimulationId() : -1;
}

int CWidgetManager::RedrawViewers(qint64 nViewId, bool bImmediate, bool bRefreshDocks)
{
    CMainWindow* pWindow = MainWindow();
    return pWindow ? pWindow->RedrawViewers(nViewId, bImmediate, bRefreshDocks) : 0;
}

void CWidgetManager::SuspendSimulationViews(qint64 nSimulationId, bool bSuspend)
{
    if (CMainWindow* pWindow = MainWindow())
        pWindow->SuspendSimulationViews(nSimulationId, bSuspend);
}

void CWidgetManager::ZoomToFitSimulation(qint64 nSimulationId)
{
    if (CMainWindow* pWindow = MainWindow())
        pWindow->ZoomToFitSimulation(nSimulationId);
}
