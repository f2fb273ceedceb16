// The Kovra module's import of a solver's global log into the active
// simulation: one undo step, and the simulation as it was when the reading
// fails.
#include "core/userprompt.h"
#include "core/waitcursor.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"

#include <QCoreApplication>
#include <QFile>

void CKovraModule::SlotImportGlobalLog()
{
    CKovraSimulation* pSimulation = FindKovraSimulation(GetActiveSimulationId());
    if (!pSimulation || pSimulation->GetMode() != 0)
        return;
    const QString sTitle = tr("Import Global Log");
    const QString sFile = UserPrompt()->GetOpenFileName(sTitle, FirstDialogDirectory(QString()),
                                                        tr("Global Log File (*.log);; All Files (*)"));
    if (sFile.isEmpty())
        return;
    {
        QFile qFile(sFile);
        if (!qFile.open(QIODevice::ReadOnly)) {
            UserPrompt()->Critical(sTitle, tr("Failed to open the selected file"));
            return;
        }
    }

    const QByteArray qSnapshot = pSimulation->SaveState();
    pSimulation->startAction();
    pSimulation->SetMergeOnLoad(true);
    pSimulation->SetItemIdOffset(pSimulation->NewItemId() - 1);
    CWaitCursor qCursor;
    QCoreApplication::processEvents();

    const bool bImported = pSimulation->ImportGlobalLog(sFile);
    // The restore below forgets the reason of a failure.
    const QString sReason = bImported ? QString() : pSimulation->GetLastError();
    pSimulation->SetItemIdOffset(0);
    pSimulation->SetMergeOnLoad(false);
    if (bImported) {
        pSimulation->endAction(false);
    } else {
        // Nothing of a failed reading stays.
        pSimulation->endAction(true);
        pSimulation->RestoreState(qSnapshot);
    }
    pSimulation->UpdateViews();
    qCursor.Restore();
    // The readers report their own failures; a log without an execution is
    // told here.
    if (!sReason.isEmpty())
        UserPrompt()->Critical(sTitle, sReason);
}
