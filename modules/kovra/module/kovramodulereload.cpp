// Reloading a Kovra analysis simulation: everything again, or only the time
// steps the solver has written since the last load.
#include "core/waitcursor.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "simulation/reloadranges.h"

#include <QMetaObject>
#include <QWidget>

bool CKovraModule::ReloadSimulationData(qint64 nSimulationId)
{
    CKovraSimulation* pSimulation = FindKovraSimulation(nSimulationId);
    if (!pSimulation || pSimulation->GetMode() == 0)
        return false;
    const int nKind = AskReloadKind(nSimulationId);
    // The menu ran an event loop: the simulation is found again.
    pSimulation = FindKovraSimulation(nSimulationId);
    if (nKind < 0 || !pSimulation)
        return false;
    const bool bAdditional = nKind == 1;

    CWaitCursor qCursor;
    // Colour ranges that were the data's become the new data's.
    const QVector<SReloadRange> qRanges = ReloadRanges::Capture(nSimulationId);
    if (bAdditional) {
        QString sLog;
        if (pSimulation->OpenGlobalLog(sLog))
            pSimulation->LoadResults(QString(), qint64(pSimulation->GetTimeRange().second));
    } else {
        pSimulation->ReloadAnalysis();
    }
    pSimulation->RefreshChangedVariables();
    ReloadRanges::Follow(nSimulationId, qRanges);
    if (pSimulation->GetTimeCount() > 1)
        if (QWidget* pWindow = CWidgetManager::Instance()->GetWidget(1))
            QMetaObject::invokeMethod(pWindow, "SlotActiveSimulationChanged");
    pSimulation->UpdateViews();
    qCursor.Restore();
    return true;
}
