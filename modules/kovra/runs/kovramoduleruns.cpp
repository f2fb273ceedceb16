// The Kovra module's run control: starting a run after the start-run
// dialog, run-time instructions through the solver's instruction file,
// stopping or killing a run, and the parameter sweep.
#include "core/savefile.h"
#include "core/userprompt.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/runs/instructiondialog.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/runs/startrundialog.h"
#include "modules/kovra/runs/sweepsimulationdialog.h"
#include "remote/process.h"

#include <QCursor>
#include <QDir>

void CKovraModule::SlotStartRun()
{
    CKovraSimulation* pSimulation = FindKovraSimulation(GetActiveSimulationId());
    if (!pSimulation || pSimulation->GetMode() != 0 || pSimulation->IsRunning())
        return;
    if (pSimulation->GetFileName().isEmpty()) {
        UserPrompt()->Critical(tr("Simulation Not Saved"), tr("Please save the simulation before starting a run"));
        return;
    }
    const qint64 nSimulationId = pSimulation->GetId();
    {
        CStartRunDialog qDialog;
        qDialog.SetSimulationId(nSimulationId);
        if (qDialog.Run() != QDialog::Accepted)
            return;
    }
    // The dialog may have outlived the simulation.
    pSimulation = FindKovraSimulation(nSimulationId);
    if (pSimulation && pSimulation->BuildRunCommand())
        CWidgetManager::Instance()->TerminalRun();
}

void CKovraModule::SlotInstructRun()
{
    SlotInstructRun(QStringList());
}

void CKovraModule::SlotInstructRun(const QStringList& qInstructions)
{
    CKovraSimulation* pSimulation = FindKovraSimulation(GetActiveSimulationId());
    if (!pSimulation || pSimulation->GetMode() != 0 || !pSimulation->IsRunning())
        return;
    QStringList qLines = qInstructions;
    if (qLines.isEmpty()) {
        CInstructionDialog qDialog;
        if (UserPrompt()->RunDialog(qDialog) == QDialog::Accepted)
            qLines = qDialog.GetInstructions();
        if (qLines.isEmpty())
            return;
    }
    const CProcess* pProcess = pSimulation->GetProcess();
    const QString sPath =
        QString("%1%2kovra.ins").arg(pProcess ? pProcess->GetWorkingDirectory() : QString(), QString(QDir::separator()));
    QByteArray qBytes;
    for (const QString& sLine : qLines)
        qBytes += sLine.toUtf8() + '\n';
    // Written whole and renamed into place: the running solver never reads
    // half an instruction list.
    if (!SaveFileBytes(sPath, qBytes))
        UserPrompt()->Critical(tr("Error"), tr("Failed to open instruction file for writing (%1)").arg(sPath));
}

void CKovraModule::SlotStopRun()
{
    const qint64 nSimulationId = GetActiveSimulationId();
    CKovraSimulation* pSimulation = FindKovraSimulation(nSimulationId);
    if (!pSimulation || !pSimulation->IsRunning())
        return;
    const int nChoice = UserPrompt()->ChooseFromMenu(
        QStringList{tr("Kill Run (without saving data)"), tr("Stop Run (save restart)")}, QCursor::pos());
    // The run may have ended, or the simulation closed, while the menu was open.
    pSimulation = FindKovraSimulation(nSimulationId);
    if (nChoice < 0 || !pSimulation || !pSimulation->IsRunning())
        return;
    if (nChoice == 0)
        pSimulation->KillRun();
    else
        SlotInstructRun(QStringList{QStringLiteral("stop")});
}

void CKovraModule::SlotSweepSimulation()
{
    const qint64 nActive = GetActiveSimulationId();
    CSweepSimulationDialog qDialog(nActive < 0 ? -1 : nActive);
    qDialog.SetParameters(QStringList{"Mach", "Alpha", "Beta", "Height"},
                          QStringList{"Flow.Mach", "Flow.Alpha", "Flow.Beta", "Flow.Height"},
                          QVector<double>{0.4, 0.0, 0.0, 0.0}, QVector<int>{2, 2, 2, 1},
                          QVector<qint64>{0, -1, -1, -1});
    qDialog.Run();
}
