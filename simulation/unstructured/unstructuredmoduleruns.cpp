// The unstructured module's run controls: start, kill or stop-and-save, the
// run-time instructions written into the run's instruction file (locally or
// on the remote computer that runs the solver), and the run actions
// following the solver's process state.
#include "simulation/unstructured/unstructuredmodule.h"

#include "core/savefile.h"
#include "core/userprompt.h"
#include "mainwindow/widgetmanager.h"
#include "remote/botanconnection.h"
#include "remote/remotewait.h"
#include "remote/process.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QCursor>

#include <memory>

void CUnstructuredModule::SlotStartRun()
{
    ISimulation* pSimulation = GetActiveSimulation();
    if (!pSimulation || pSimulation->IsRunning())
        return;
    const qint64 nSimulationId = pSimulation->GetId();
    if (!ShowRunDialog(nSimulationId))
        return;
    // The dialog ran its own event loop: the simulation may be gone.
    pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (pSimulation && StartRun(pSimulation))
        CWidgetManager::Instance()->TerminalRun();
}

void CUnstructuredModule::SlotStopRun()
{
    ISimulation* pSimulation = GetActiveSimulation();
    if (!pSimulation || !pSimulation->IsRunning())
        return;
    const qint64 nSimulationId = pSimulation->GetId();
    const int nChoice = UserPrompt()->ChooseFromMenu(
        {tr("Kill Run (without saving data)"), tr("Stop Run (save data)")}, QCursor::pos());
    // The run may have ended, or the simulation closed, while the menu was open.
    pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation || !pSimulation->IsRunning())
        return;
    if (nChoice == 0)
        pSimulation->KillRun();
    else if (nChoice == 1)
        SlotInstructRun({"stop"});
}

void CUnstructuredModule::SlotInstructRun(const QStringList& qLines)
{
    ISimulation* pSimulation = GetActiveSimulation();
    if (!pSimulation || !pSimulation->IsRunning() || qLines.isEmpty())
        return;
    const CProcess* pProcess = pSimulation->GetProcess();
    if (!pProcess)
        return;
    const QString sDirectory = pProcess->GetWorkingDirectory();
    const QString sPath = QString("%1/%2").arg(sDirectory, GetInstructionFileName());
    // Without a run folder the file would land at the file-system root.
    if (sDirectory.isEmpty()) {
        UserPrompt()->Critical(tr("Error"), tr("Failed to open instruction file for writing (%1)").arg(sPath));
        return;
    }
    QString sText;
    for (const QString& sLine : qLines)
        sText += sLine + "\n";
    if (pProcess->GetServerId() == -1)
        WriteLocalInstruction(sPath, sText);
    else
        UploadInstruction(pProcess->GetServerId(), sPath, sText);
}

void CUnstructuredModule::WriteLocalInstruction(const QString& sPath, const QString& sText)
{
    // Written beside the target and renamed into place, so the solver never
    // reads a half-written instruction.
    if (SaveWholeFile(sPath, sText.toUtf8()) != FileSave_e::Saved)
        UserPrompt()->Critical(tr("Error"), tr("Failed to open instruction file for writing (%1)").arg(sPath));
}

void CUnstructuredModule::UploadInstruction(qint64 nServerId, const QString& sPath, const QString& sText)
{
    // A progress box and a connection of its own, closed again when the
    // instruction is sent; a Cancel ends it without a message.
    CRemoteWait qWait(tr("Instruction"), tr("Sending the instruction file %1 ...").arg(sPath));
    const auto pConnection = std::make_unique<CBotanConnection>();
    if (!pConnection->connectToServer(nServerId)) {
        if (!qWait.IsCancelled() && !pConnection->WasCancelled())
            UserPrompt()->Critical(tr("Connection"), tr("Failed to connect to remote server"));
        return;
    }
    if (pConnection->uploadText(sText, sPath) != 1 && !qWait.IsCancelled() && !pConnection->WasCancelled())
        UserPrompt()->Critical(tr("Connection"), tr("Failed to create remote file %1").arg(sPath) + "\n"
                                                     + pConnection->GetJobResult().GetString("Error", QString()));
}

void CUnstructuredModule::SlotSimulationProcessStateChanged(qlonglong nSimulationId, QProcess::ProcessState eState)
{
    const ISimulation* pSimulation = GetActiveSimulation();
    if (!pSimulation || pSimulation->GetId() != nSimulationId || pSimulation->GetModuleId() != GetId())
        return;
    if (!m_pStartRunAction)
        return;
    SetRunIcons(eState != QProcess::NotRunning);
}
