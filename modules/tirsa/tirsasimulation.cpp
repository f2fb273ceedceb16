#include "modules/tirsa/tirsasimulation.h"

#include "core/inputtext.h"
#include "core/userprompt.h"
#include "modules/tirsa/tirsalogitem.h"
#include "simulation/simulationmanager.h"
#include "simulation/unsblock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

namespace {

QString TrTirsaSimulation(const char* szText)
{
    return QCoreApplication::translate("CTirsaSimulation", szText);
}

} // namespace

CTirsaSimulation::CTirsaSimulation()
    : CUnsSimulation(ModuleId)
{
    m_qSolver.SetDefaults();
    SetName("Tirsa");
}

CTirsaSimulation::~CTirsaSimulation()
{
    // The items first, then the settings, then the base.
    DeleteItems();
}

CItem* CTirsaSimulation::NewItem(qint64 nType) const
{
    if (nType == 0)
        return new CUnsBlock;
    if (nType == CTirsaLogItem::ItemKind)
        return new CTirsaLogItem;
    return nullptr;
}

bool CTirsaSimulation::ImportStarCD()
{
    const QString sFile = UserPrompt()->GetOpenFileName(TrTirsaSimulation("Select Star CD file"),
                                                        FirstDialogDirectory(QString()),
                                                        TrTirsaSimulation("Star CD File (*.inp);; All Files (*)"));
    if (sFile.isEmpty())
        return false;
    return ImportStarCDFile(sFile);
}

bool CTirsaSimulation::ImportStarCDFile(const QString& sInputFile)
{
    QStringList qNames;
    if (!ReadStarCDRegionNames(sInputFile, qNames)) {
        UserPrompt()->Critical(TrTirsaSimulation("Import TLMB"), TrTirsaSimulation("Failed to open the selected file"));
        return false;
    }
    const qint64 nId = AddStarCDBlock(sInputFile);
    auto* pBlock = dynamic_cast<CUnsBlock*>(FindItem(nId, -1));
    if (!pBlock)
        return false;
    for (const QString& sName : qNames) {
        const qint64 nIndex = pBlock->AddBC(sName, 4, false);
        pBlock->SetInt(QString("BC.%1.BCSubType").arg(nIndex), 0, 1);
    }
    pBlock->CreateMainSelectable(-1);
    return true;
}

// ---------------------------------------------------------------------------
// Input file

bool CTirsaSimulation::FindUnsafeInputText(QString& sWhere) const
{
    sWhere.clear();
    if (HasLineBreak(GetName())) {
        sWhere = QString("the simulation name");
        return true;
    }
    if (m_qSolver.FindUnsafeInputText(sWhere))
        return true;
    for (const CItem* pItem : GetItems(0)) {
        const auto* pBlock = dynamic_cast<const CUnsBlock*>(pItem);
        if (pBlock && pBlock->FindUnsafeInputText(sWhere))
            return true;
    }
    return false;
}

bool CTirsaSimulation::WriteInputFile(QTextStream& qStream) const
{
    QString sWhere;
    if (FindUnsafeInputText(sWhere)) {
        UserPrompt()->Critical(TrTirsaSimulation("Input File"),
                               TrTirsaSimulation("The input file was not written: %1 holds a line break.").arg(sWhere));
        return false;
    }
    const QDateTime qTime = InputFileTime();
    qStream << QString("!%1 Version %2\n").arg("Orvik", ReleaseVersionText)
            << QString("!Created on %1 %2\n").arg(qTime.date().toString("dd.MM.yy"), qTime.time().toString("hh:mm"))
            << "!Simulation Name: " << GetName().remove('-') << '\n'
            << '\n'
            << "--def PATH ./\n"
            << "--def PATHPLOT $PATH/plot\n"
            << "--def PATHLOG $PATH/log\n"
            << "--def PATHTABLE $PATH/table\n"
            << "--def PATHSAVE $PATH/save\n";
    const qint64 nThreads = GetInt("Run.ParallelMethod", 0) != 0 ? GetInt("Run.ThreadPerRank", 1) : 1;
    qStream << "\n\n"
            << "!%%%%%%%%%%!\n"
            << "! Parallel !\n"
            << "!%%%%%%%%%%!\n"
            << "--parallel\n"
            << "\t-all.ranks -threads " << nThreads << '\n'
            << "\t-parts " << nThreads << '\n';
    const bool bBody = m_qSolver.WriteInputBody(qStream);
    if (bBody) {
        for (const CItem* pItem : GetItems(0))
            if (const auto* pBlock = dynamic_cast<const CUnsBlock*>(pItem))
                pBlock->WriteUnsSection(qStream);
    }
    qStream.flush();
    return bBody;
}

bool CTirsaSimulation::ExportInputFile(QString& sPath, bool bConfirm)
{
    QString sTarget = sPath;
    if (sTarget.isEmpty()) {
        const QString sDirectory = GetString("Directory", QString());
        if (!sDirectory.isEmpty()) {
            sTarget = QString("%1%2tirsa_input").arg(sDirectory, "/");
        } else {
            const qint64 nId = GetId();
            CSimulationManager* pManager = CSimulationManager::Instance();
            const bool bManaged = pManager->GetSimulation(nId) == this;
            sTarget = UserPrompt()->GetSaveFileName(TrTirsaSimulation("Export Input File Name"),
                                                    FirstDialogDirectory(QString()), QString());
            // The dialog ran its own event loop: the simulation may be gone.
            if (sTarget.isEmpty() || (bManaged && pManager->GetSimulation(nId) != this))
                return false;
            sPath = sTarget;
        }
    }

    QString sText;
    bool bWritten = false;
    {
        QTextStream qText(&sText);
        bWritten = WriteInputFile(qText);
    }
    // A refused file writes nothing and leaves the target as it was.
    if (sText.isEmpty())
        return false;

    // A regular file is replaced through a temporary file, so a failed
    // export keeps the old one; a device or a pipe is written in place.
    QString sError;
    const InputFileWrite_e eWrite = WriteInputTextFile(sTarget, sText, sError);
    if (eWrite == InputFileWrite_e::OpenFailed) {
        UserPrompt()->Critical(TrTirsaSimulation("Write File"),
                               TrTirsaSimulation("Failed to open input file %1 for writing").arg(sTarget));
        return false;
    }
    if (eWrite == InputFileWrite_e::WriteFailed) {
        UserPrompt()->Critical(TrTirsaSimulation("Write File"),
                               TrTirsaSimulation("Failed to write input file %1: %2").arg(sTarget, sError));
        return false;
    }
    if (bWritten && bConfirm)
        UserPrompt()->Information(TrTirsaSimulation("Export Input File"),
                                  TrTirsaSimulation("The input file was exported successfully %1").arg(sTarget));
    return bWritten;
}
