// Reloading a Kovra analysis simulation: everything again, or only the time
// steps the solver has written since the last load.
#include "core/userprompt.h"
#include "core/waitcursor.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/kovramodule.h"
#include "modules/kovra/kovrasimulation.h"

#include <QCursor>
#include <QMetaObject>
#include <QWidget>

bool CKovraModule::ReloadSimulationData(qint64 nSimulationId)
{
    CKovraSimulation* pSimulation = FindKovraSimulation(nSimulationId);
    if (!pSimulation || pSimulation->GetMode() == 0)
        return false;
    bool bAdditional = false;
    if (pSimulation->GetTimeCount() > 1) {
        const int nChoice = UserPrompt()->ChooseFromMenu(
            {tr("Load additional transient data"), tr("Reload all simulations' data")}, QCursor::pos());
        if (nChoice < 0)
            return false;
        // The menu ran an event loop of its own: the simulation may be gone.
        pSimulation = FindKovraSimulation(nSimulationId);
        if (!pSimulation)
            return false;
        bAdditional = nChoice == 0;
    }

    CWaitCursor qCursor;
    if (bAdditional) {
        QString sLog;
        if (pSimulation->OpenGlobalLog(sLog))
            pSimulation->LoadResults(QString(), qint64(pSimulation->GetTimeRange().second));
    } else {
        pSimulation->ReloadAnalysis();
    }
    if (pSimulation->GetTimeCount() > 1)
        if (QWidget* pWindow = CWidgetManager::Instance()->GetWidget(1))
            QMetaObject::invokeMethod(pWindow, "SlotActiveSimulationChanged");
    pSimulation->UpdateViews();
    qCursor.Restore();
    return true;
}
