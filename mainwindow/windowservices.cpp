/*
 * Fills the function members of VariableServices() and ViewerServices(), so that variable and
 * viewer code can drive the main window and the expression dialog without including them. Apart
 * from the expression dialog's, the lambdas fetch the CWidgetManager only when they are called, so
 * installing them needs no registered main window.
 */
#include "mainwindow/windowservices.h"

#include "core/userprompt.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/widgetmanager.h"
#include "render/viewer/viewerservices.h"
#include "postprocessing/expressiondialog.h"
#include "solution/variableservices.h"

#include <QApplication>

void InstallWindowServices()
{
    auto fnRedraw = [](qint64 nViewId, bool bImmediate, bool bRefreshDocks) {
        CWidgetManager::Instance()->RedrawViewers(nViewId, bImmediate, bRefreshDocks);
    };
    VariableServices().m_fnRedrawViewers = fnRedraw;
    // The variable dialog's Create and Edit write formula variables here.
    VariableServices().m_fnRunExpressionDialog = [](qint64 nSimulationId, qint64 nKind, qint64 nVariableId) {
        // The parent is the modal dialog in front, so this one opens above it; with no modal
        // dialog the parent is null.
        CExpressionDialog qDialog(QApplication::activeModalWidget());
        qDialog.SetVariable(nSimulationId, int(nKind), nVariableId);
        return UserPrompt()->RunDialog(qDialog) == QDialog::Accepted;
    };
    ViewerServices().m_fnRedrawViewers = fnRedraw;
    ViewerServices().m_fnShowStatusMessage = [](const QString& sText) {
        CWidgetManager::Instance()->ShowStatusMessage(sText);
    };
    ViewerServices().m_fnActiveModuleActionMask = [] { return CWidgetManager::Instance()->GetActiveModuleActionMask(); };
    ViewerServices().m_fnShowTerminal = [] { CWidgetManager::Instance()->TerminalRun(); };
    ViewerServices().m_fnRenderScreenshot = [](int nWidth, int nHeight, int nBackground, bool bAxes,
                                               bool bAnnotations, bool bScaling, bool bActiveViewOnly) {
        // Without a main window under id 1 the pointer is null and the caller gets a null QImage,
        // which isNull() tells.
        auto* pWindow = qobject_cast<CMainWindow*>(CWidgetManager::Instance()->GetWidget(1));
        return pWindow ? pWindow->RenderScreenshot(nWidth, nHeight, nBackground, bAxes, bAnnotations, bScaling,
                                                   bActiveViewOnly)
                       : QImage();
    };
    ViewerServices().m_fnExpandedPaneKind = [] {
        auto* pWindow = qobject_cast<CMainWindow*>(CWidgetManager::Instance()->GetWidget(1));
        // Without a main window the answer is 2.
        return pWindow ? pWindow->GetExpandedViewKind() : 2;
    };
}
