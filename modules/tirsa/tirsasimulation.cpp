/*
 * Takes a Tirsa case from grid import to the solver's input text. Importing adds a block with its
 * boundary conditions; WriteInputFile later joins those blocks with the settings in m_qSolver.
 * Export hands that writer to the shared code as a callback, so the run folder and a user's export
 * get the same text. Names and paths are checked before anything is written, which leaves the
 * stream untouched when the file is refused.
 */
#include "modules/tirsa/tirsasimulation.h"

#include "core/inputtext.h"
#include "core/userprompt.h"
#include "modules/tirsa/tirsalogitem.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>


namespace {

// A free function has no tr() of its own, so the context is named here.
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

// Once this body ends, m_qSolver is destroyed and virtual calls no longer reach this class; items
// left to the base would be deleted in that state.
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
    // An unknown kind gives null, which callers must expect.
    return nullptr;
}

bool CTirsaSimulation::ImportStarCD()
{
    const QString sFile = AskStarCDFile();
    if (sFile.isEmpty())
        return false;
    return ImportStarCDFile(sFile);
}

bool CTirsaSimulation::ImportStarCDFile(const QString& sInputFile)
{
    CUnsBlock* pBlock = ImportStarCDBlock(sInputFile);
    if (!pBlock)
        return false;
    // Sub-type 0 is none of the values an editor offers (Wall 1-4, Farfield 1 and 5-16), so an
    // imported region starts without one of those choices.
    for (qint64 nIndex : pBlock->GetBCIndexes())
        pBlock->SetInt(QString("BC.%1.BCSubType").arg(nIndex), 0, 1);
    return true;
}

// ---------------------------------------------------------------------------
// Input file

bool CTirsaSimulation::FindUnsafeInputText(QString& sWhere) const
{
    return FindUnsafeText(sWhere, [this](QString& s) { return m_qSolver.FindUnsafeInputText(s); });
}

bool CTirsaSimulation::WriteInputFile(QTextStream& qStream) const
{
    QString sWhere;
    // A line break inside a name would end its line early, and the rest would stand in the input
    // file as a line of its own.
    if (FindUnsafeInputText(sWhere)) {
        UserPrompt()->Critical(TrTirsaSimulation("Input File"),
                               TrTirsaSimulation("The input file was not written: %1 holds a line break.").arg(sWhere));
        return false;
    }
    WriteInputHeader(qStream, "Orvik");
    // PATH comes first because the other definitions refer to it. They are relative to the
    // directory the solver starts in, where the run's folders are laid out.
    qStream << '\n'
            << "--def PATH ./\n"
            << "--def PATHPLOT $PATH/plot\n"
            << "--def PATHLOG $PATH/log\n"
            << "--def PATHTABLE $PATH/table\n"
            << "--def PATHSAVE $PATH/save\n";
    WriteParallelSection(qStream);
    const bool bBody = m_qSolver.WriteInputBody(qStream);
    if (bBody) {
        for (const CItem* pItem : GetItems(0))
            if (const auto* pBlock = dynamic_cast<const CUnsBlock*>(pItem))
                pBlock->WriteUnsSection(qStream);
    }
    // QTextStream buffers its text; flushing here lets the caller see a failed write as soon as
    // this returns.
    qStream.flush();
    return bBody;
}

bool CTirsaSimulation::ExportInputFile(QString& sPath, bool bConfirm)
{
    return ExportInputText(sPath, bConfirm, "tirsa_input", [this](QTextStream& q) { return WriteInputFile(q); });
}

// ---------------------------------------------------------------------------
// Analysis views

bool CTirsaSimulation::SetUpAnalysisViews(bool bCreateVariables, bool bResetVisibility)
{
    return PrepareAnalysisViews(bCreateVariables, bResetVisibility);
}

void CTirsaSimulation::InitBCDisplay(const QVector<qint64>& qIndexes, qint64 nBlockId)
{
    // An empty set names no BC (the shared helper would take every one).
    if (!qIndexes.isEmpty())
        ApplyBCDisplay(CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId), nBlockId, qIndexes);
}
