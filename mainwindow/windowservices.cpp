#include "mainwindow/windowservices.h"

#include "mainwindow/widgetmanager.h"
#include "render/viewer/viewerservices.h"
#include "solution/variableservices.h"

void InstallWindowServices()
{
    auto fnRedraw = [](qint64 nViewId, bool bImmediate, bool bRefreshDocks) {
        CWidgetManager::Instance()->RedrawViewers(nViewId, bImmediate, bRefreshDocks);
    };
    VariableServices().m_fnRedrawViewers = fnRedraw;
    ViewerServices().m_fnRedrawViewers = fnRedraw;
    ViewerServices().m_fnShowStatusMessage = [](const QString& sText) {
        CWidgetManager::Instance()->ShowStatusMessage(sText);
    };
    ViewerServices().m_fnActiveModuleActionMask = [] { return CWidgetManager::Instance()->GetActiveModuleActionMask(); };
    ViewerServices().m_fnShowTerminal = [] { CWidgetManager::Instance()->TerminalRun(); };
}
