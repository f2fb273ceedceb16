// The run folder of the unstructured solvers, laid out on this machine or on
// the remote computer that runs the solver: "save", "plot" and "log", the
// input file, and for a remote run the machine file.
#include "simulation/unstructured/unssimulation.h"

#include "core/inputtext.h"
#include "core/userprompt.h"
#include "remote/botanconnection.h"
#include "remote/remotewait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

namespace {

QString TrUnsRun(const char* szText)
{
    return QCoreApplication::translate("CUnsSimulation", szText);
}

} // namespace

bool CUnsSimulation::PrepareRunFolder(const std::function<bool(QTextStream&)>& fnWriteInput,
                                      const std::function<bool(const QString&)>& fnExportInput)
{
    const bool bRemote = GetBool("Run.IsRemoteServer", false);
    const QString sDirectory = GetString("Run.WorkingDirectory", QString());
    // Checked before anything is made or written, for both solvers; the run
    // dialog's checks are not the only way here.
    const QString sSolver = GetString("Run.SolverPath", QString());
    if (sSolver.isEmpty()) {
        UserPrompt()->Critical(TrUnsRun("Solver Path"), TrUnsRun("Please set a valid solver path"));
        return false;
    }
    // Without a folder the run's folders would land at the file system's
    // root.
    if (sDirectory.isEmpty()) {
        UserPrompt()->Critical(TrUnsRun("Working Directory"), TrUnsRun("Please set a valid working directory"));
        return false;
    }
    // A remote command line cannot carry a line break: such a run is refused
    // before anything is laid out on the remote computer.
    if (bRemote && (HasLineBreak(sDirectory) || HasLineBreak(sSolver))) {
        UserPrompt()->Critical(TrUnsRun("Invalid Path"),
                               TrUnsRun("The working directory or the solver path holds a line break and cannot "
                                        "be sent to the remote server"));
        return false;
    }
    // One progress box and one connection for the whole preparation, closed
    // on return. After a Cancel nothing more is asked or said.
    std::unique_ptr<CRemoteWait> pWait;
    if (bRemote)
        pWait = std::make_unique<CRemoteWait>(TrUnsRun("Start Run"),
                                              TrUnsRun("Preparing the run folder %1 on the remote computer ...").arg(sDirectory));
    CBotanConnection qConnection;
    const auto fnCancelled = [&] { return bRemote && (pWait->IsCancelled() || qConnection.WasCancelled()); };
    if (bRemote && !qConnection.connectToServer(GetRemoteServerId())) {
        if (!fnCancelled())
            UserPrompt()->Critical(TrUnsRun("Connection"), TrUnsRun("Failed to connect to remote server"));
        return false;
    }
    // What a failed remote step reported, for its message.
    const auto fnReason = [&] {
        const QString sError = bRemote ? qConnection.GetJobResult().GetString("Error", QString()) : QString();
        return sError.isEmpty() ? QString() : "\n" + sError;
    };
    for (const char* szName : {"save", "plot", "log"}) {
        const QString sPath = QString("%1/%2").arg(sDirectory, QLatin1String(szName));
        const bool bMade = bRemote ? qConnection.createDirectory(sPath, false)
                                   : (QFileInfo(sPath).isDir() || QDir().mkdir(sPath));
        if (!bMade) {
            if (!fnCancelled())
                UserPrompt()->Critical(TrUnsRun("Create Directory"), TrUnsRun("Failed to create directory %1").arg(sPath));
            return false;
        }
    }

    const QString sInputPath = QString("%1/inputfile").arg(sDirectory);
    bool bInput = false;
    if (bRemote) {
        QString sText;
        {
            QTextStream qText(&sText);
            bInput = fnWriteInput(qText);
        }
        bInput = bInput && qConnection.uploadText(sText, sInputPath) == 1;
    } else {
        bInput = fnExportInput(sInputPath);
    }
    if (!bInput) {
        if (!fnCancelled())
            UserPrompt()->Critical(TrUnsRun("Input File"),
                                   TrUnsRun("Failed to create input file %1").arg(sInputPath) + fnReason());
        return false;
    }
    if (!bRemote || GetInt("Run.ParallelMethod", 0) == 1)
        return true;

    const QString sMachinePath = QString("%1/machinefile").arg(sDirectory);
    const QString sMachines = GetMachineFileText();
    if (sMachines.isEmpty() || qConnection.uploadText(sMachines, sMachinePath) != 1) {
        if (!fnCancelled())
            UserPrompt()->Critical(TrUnsRun("Machine File"),
                                   TrUnsRun("Failed to create machine file %1").arg(sMachinePath) + fnReason());
        return false;
    }
    return true;
}
