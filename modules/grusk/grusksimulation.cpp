/*
 * Creates the items of a Grusk simulation, imports STAR-CD grids, writes the solver's input file
 * and starts runs. WriteInputFile is the one writer behind both export and run. BuildRunCommand
 * first has PrepareRunFiles pass that writer to the base class, then sets server and directory on
 * the process and starts it, so a run starts only after its files were prepared.
 */
#include "modules/grusk/grusksimulation.h"

#include "core/userprompt.h"
#include "modules/grusk/grusklogitem.h"
#include "modules/grusk/gruskunsblock.h"
#include "remote/botanconnection.h"
#include "remote/process.h"
#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace {

QString TrGruskSimulation(const char* szText)
{
    return QCoreApplication::translate("CGruskSimulation", szText);
}

} // namespace

CGruskSimulation::CGruskSimulation()
    : CUnsSimulation(ModuleId)
{
    m_qSolver.ApplyDefaults();
    SetName("Grusk");
}

CGruskSimulation::~CGruskSimulation()
{
    // The items first, then the settings, then the base.
    DeleteItems();
}

bool CGruskSimulation::IsOpenGruskSimulation(qint64 nSimulationId)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    // Compares the module id instead of casting; false covers both an unknown id and a simulation
    // of another module.
    return pSimulation && pSimulation->GetModuleId() == ModuleId;
}

CItem* CGruskSimulation::NewItem(qint64 nType) const
{
    if (nType == 0)
        return new CGruskUnsBlock;
    if (nType == CGruskLogItem::ItemKind)
        return new CGruskLogItem;
    return nullptr;
}

// ---------------------------------------------------------------------------
// STAR-CD import

bool CGruskSimulation::ImportStarCD()
{
    const QString sFile = AskStarCDFile();
    return !sFile.isEmpty() && ImportStarCDFile(sFile);
}

bool CGruskSimulation::ImportStarCDFile(const QString& sInputFile)
{
    return ImportStarCDBlock(sInputFile) != nullptr;
}

// ---------------------------------------------------------------------------
// Input file

bool CGruskSimulation::FindUnsafeInputText(QString& sWhere) const
{
    return FindUnsafeText(sWhere, [this](QString& s) { return m_qSolver.FindUnsafeInputText(s); });
}

bool CGruskSimulation::WriteInputFile(QTextStream& qStream) const
{
    QString sWhere;
    // Checked before the first write, so a refused text leaves the stream untouched. A line break
    // inside a value would split it over two lines of the file.
    if (FindUnsafeInputText(sWhere)) {
        UserPrompt()->Critical(TrGruskSimulation("Input Error"),
                               TrGruskSimulation("The input file was not written: %1 holds a line break.").arg(sWhere));
        return false;
    }
    WriteInputHeader(qStream, "ORVIK");
    WriteParallelSection(qStream);
    const bool bBody = m_qSolver.WriteInputBody(qStream);
    // Blocks follow only a successful body. On false the stream already holds the header and
    // parallel section, so the caller must go by the result.
    if (bBody) {
        for (const CItem* pItem : GetItems(0))
            if (const auto* pBlock = dynamic_cast<const CGruskUnsBlock*>(pItem))
                pBlock->WriteUnsSection(qStream);
    }
    // QTextStream buffers its output; without the flush the device could still lack the tail when
    // the caller turns to it.
    qStream.flush();
    return bBody;
}

bool CGruskSimulation::ExportInputFile(QString& sPath, bool bAnnounce)
{
    return ExportInputText(sPath, bAnnounce, "grusk_input", [this](QTextStream& q) { return WriteInputFile(q); });
}

// ---------------------------------------------------------------------------
// Runs

bool CGruskSimulation::PrepareRunFiles()
{
    return PrepareRunFolder([this](QTextStream& q) { return WriteInputFile(q); },
                            [this](const QString& sPath) {
                                // ExportInputFile needs a path it can change, while the callback
                                // gets a const one. The false turns off the announcement during a
                                // run.
                                QString s = sPath;
                                return ExportInputFile(s, false);
                            });
}

bool CGruskSimulation::BuildRunCommand()
{
    CProcess* pProcess = GetProcess();
    if (!pProcess)
        return false;
    // A second call during a run reports success and leaves the running process and its files
    // alone.
    if (IsRunning())
        return true;
    if (!PrepareRunFiles())
        return false;
    const bool bRemote = GetBool("Run.IsRemoteServer", false);
    const QString sDirectory = GetString("Run.WorkingDirectory", QString());
    pProcess->SetServerId(bRemote ? GetRemoteServerId() : -1);
    pProcess->SetWorkingDirectory(sDirectory);
    const qint64 nCount = bRemote ? GetRemoteProcessCount() : GetInt("Run.ProcessCount", 1);
    // The solver gets its arguments as a list, never through a shell line.
    QStringList qArguments{QString::number(nCount)};
    if (bRemote)
        qArguments << "machinefile";
    qArguments << QString("--f inputfile%1").arg(IsContinueRun() ? " --solve -load.path ./save/" : "");
    // A fresh run starts with empty output, while a continued one keeps what is there. Clearing
    // comes before the start so that no new output is lost.
    if (!IsContinueRun())
        CSimulationManager::Instance()->ClearProcessOutput(GetId());
    pProcess->StartProgram(GetString("Run.SolverPath", QString()), qArguments);
    return true;
}

// ---------------------------------------------------------------------------
// BC names of imported grids

bool CGruskSimulation::CheckBCNames(const QStringList& qNames)
{
    QStringList qLong;
    // Strictly longer: a name of exactly MaxBCNameLength passes. The size counts UTF-16 units, so
    // a character outside the basic plane counts as two.
    for (const QString& sName : qNames)
        if (sName.size() > MaxBCNameLength)
            qLong << sName;
    if (qLong.isEmpty())
        return true;
    QString sText =
        TrGruskSimulation("The following BC names exceed %1 characters and are not valid:\n\n").arg(MaxBCNameLength);
    for (const QString& sName : qLong)
        sText += QString::fromUtf8("\u2022 \"%1\" ").arg(sName) +
                 TrGruskSimulation("(%2 characters)\n").replace("%2", QString::number(sName.size()));
    sText += TrGruskSimulation("\nPlease rename these boundary conditions in Pointwise or your mesh generation tool to be %1 "
                               "characters or less, then re-import the grid.")
                 .arg(MaxBCNameLength);
    // One message lists all the names that are too long, so the user can rename them in one go.
    UserPrompt()->Critical(TrGruskSimulation("Invalid BC Names"), sText);
    return false;
}
