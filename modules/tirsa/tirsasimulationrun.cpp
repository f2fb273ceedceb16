// Tirsa runs: the run folder laid out on this machine or on the remote
// computer, and the solver started with an argument list, never a shell
// line of our own.
#include "modules/tirsa/tirsasimulation.h"

#include "core/userprompt.h"
#include "remote/botanconnection.h"
#include "remote/process.h"
#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The options the solver reads its input with; a continued run loads the
// state saved in "save".
QString TirsaSolverOptions(bool bContinue)
{
    return QString("--f inputfile%1").arg(bContinue ? " --solve -load.path ./save/" : "");
}

} // namespace

bool CTirsaSimulation::PrepareRunFiles()
{
    return PrepareRunFolder([this](QTextStream& q) { return WriteInputFile(q); },
                            [this](const QString& sPath) {
                                QString s = sPath;
                                return ExportInputFile(s, false);
                            });
}

bool CTirsaSimulation::BuildRunCommand()
{
    CProcess* pProcess = GetProcess();
    if (!pProcess)
        return false;
    if (IsRunning())
        return true;
    // The preparation refuses a missing solver path or working directory
    // before it writes anything.
    if (!PrepareRunFiles())
        return false;
    const bool bRemote = GetBool("Run.IsRemoteServer", false);
    const QString sDirectory = GetString("Run.WorkingDirectory", QString());
    const QString sSolver = GetString("Run.SolverPath", QString());
    pProcess->SetServerId(bRemote ? GetRemoteServerId() : -1);
    pProcess->SetWorkingDirectory(sDirectory);
    const qint64 nCount = bRemote ? GetRemoteProcessCount() : GetInt("Run.ProcessCount", 1);
    // Remotely the process changes to the working directory, echoes the
    // shell's pid and quotes every value (CProcess::BuildRemoteCommand).
    QStringList qArguments{QString::number(nCount)};
    if (bRemote)
        qArguments << "machinefile";
    qArguments << TirsaSolverOptions(IsContinueRun());
    if (!IsContinueRun())
        CSimulationManager::Instance()->ClearProcessOutput(GetId());
    pProcess->StartProgram(sSolver, qArguments);
    return true;
}
