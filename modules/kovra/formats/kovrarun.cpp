// Starting a Kovra run: the run folder with its "restart" and "backup"
// folders and its single input file, then the solver, started there with
// its argument list.
#include "core/userprompt.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "remote/process.h"
#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString TrKovraRun(const char* szText)
{
    return QCoreApplication::translate("CKovraSimulation", szText);
}

} // namespace

bool CKovraSimulation::PrepareRunFolders(bool bSetProcessDirectory)
{
    // No run folder (never saved, none chosen): nothing is made anywhere.
    const QString sWorkingDirectory = GetWorkingDirectory();
    if (sWorkingDirectory.isEmpty())
        return false;
    const QString sRunFolder = QFileInfo(sWorkingDirectory).absoluteFilePath();
    const QString sSeparator = QDir::separator();
    // mkpath also creates missing parents, so the run folder itself exists by the time the input
    // file is written into it.
    for (const char* szFolder : {"restart", "backup"}) {
        const QString sFolder = sRunFolder + sSeparator + szFolder;
        if (!QFileInfo(sFolder).isDir() && !QDir().mkpath(sFolder))
            return false;
    }
    // The export is forced into one file because the solver is started with "-f input_file"; a
    // split export would write under other names.
    const bool bWritten = ExportInputFile(sRunFolder + sSeparator + "input_file", 0, QVector<qint64>(), true, false);
    CProcess* pProcess = GetProcess();
    if (bWritten && bSetProcessDirectory && pProcess)
        pProcess->SetWorkingDirectory(sRunFolder);
    return bWritten;
}

// The paths are relative and rely on the working directory set by PrepareRunFolders(true). A new
// run on 2 boards with 8 cores each gets "-f input_file -parallel 2 8".
QStringList CKovraSimulation::GetRunArguments() const
{
    QStringList qArguments{"-f", "input_file"};
    if (IsContinueRun())
        qArguments << "-sim"
                   << "load"
                   << "./restart/";
    qArguments << "-parallel" << QString::number(GetRunBoardCount()) << QString::number(GetRunCorePerBoardCount());
    return qArguments;
}

bool CKovraSimulation::BuildRunCommand()
{
    CProcess* pProcess = GetProcess();
    if (!pProcess)
        return false;
    // A run in progress counts as success and is not started a second time.
    if (IsRunning())
        return true;
    if (GetFileName().isEmpty())
        return false;
    pProcess->SetServerId(-1);
    const QString sSolver = GetString("Run.SolverPath", QString());
    if (sSolver.isEmpty() || !QFileInfo::exists(sSolver))
        return false;
    if (sSolver.contains(QLatin1Char(' '))) {
        UserPrompt()->Critical(TrKovraRun("Invalid Path"),
                               TrKovraRun("The entered KOVRA solver path should not contain any spaces"));
        return false;
    }
    // Comes after the checks, so a refused solver path leaves no folders or input file behind.
    if (!PrepareRunFolders(true))
        return false;
    // A continued run keeps the output so far and adds to it.
    if (!IsContinueRun())
        CSimulationManager::Instance()->ClearProcessOutput(GetId());
    // True means that the start was requested; whether the solver came up is not checked here.
    pProcess->StartProgram(sSolver, GetRunArguments());
    return true;
}
