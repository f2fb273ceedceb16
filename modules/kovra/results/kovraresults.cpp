// Loading a Kovra run's results: the data files of the run directory are
// matched to the outputs of the global log by name, and their blocks are
// registered with the grid and solution managers (read on first access).
#include "modules/kovra/results/kovraresults.h"

#include "core/userprompt.h"
#include "modules/kovra/results/kovraforcefiles.h"
#include "render/selectable/packselectable.h"

#include "core/debuglog.h"
#include "core/item.h"
#include "grid/gridfiletype.h"
#include "grid/gridmanager.h"
#include "modules/kovra/formats/globallog.h"
#include "modules/kovra/formats/globallogoutputs.h"
#include "modules/kovra/simulation/kovraitem.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionio.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>


namespace {

// A free function has no tr(), so the text is looked up in the translation context of the class.
QString ResultText(const char* szText)
{
    return QCoreApplication::translate("CKovraSimulation", szText);
}

// An output's scopes that name a zone of the simulation, in the order of
// its blocks in the files.
struct SResultScope
{
    qint64 nZoneId = -1;
    IVector3D nStart;
    IVector3D nSize;
};

// The first zone of each compacted log name.
QHash<QString, qint64> ResultZoneIds(const QVector<CItem*>& qZones)
{
    // Zones are matched by compacted name, on this side and in ResultScopes; both must use the
    // same compaction or no scope finds its zone. Where two zones share a compacted name the first
    // one in the list stands for it.
    QHash<QString, qint64> qZoneIds;
    for (CItem* pItem : qZones)
        if (auto* pKovra = dynamic_cast<CKovraItem*>(pItem)) {
            const QString sKey = KovraGlobalLog::CompactName(pKovra->GetAnalyzeName());
            if (!qZoneIds.contains(sKey))
                qZoneIds.insert(sKey, pItem->GetId());
        }
    return qZoneIds;
}

QVector<SResultScope> ResultScopes(const SKovraOutputInfo& sOutput, const QHash<QString, qint64>& qZoneIds)
{
    QVector<SResultScope> qScopes;
    // The three lists come from the log and may differ in length; entries past the shortest are
    // incomplete and not looked at.
    const int nCount =
        qMin(sOutput.qScopeNames.size(), qMin(sOutput.qIJKMin.size(), sOutput.qIJKMax.size()));
    for (int n = 0; n < nCount; ++n) {
        const qint64 nZone = qZoneIds.value(KovraGlobalLog::CompactName(sOutput.qScopeNames.at(n)), -1);
        if (nZone == -1)
            continue;
        const IVector3D nStart = sOutput.qIJKMin.at(n);
        const IVector3D nEnd = sOutput.qIJKMax.at(n);
        // Indices read from the log are bounded well inside 64 bits only by
        // the solver: a difference that would overflow is no scope.
        qint64 aSize[3];
        const qint64 aStart[3] = {nStart.i, nStart.j, nStart.k};
        const qint64 aEnd[3] = {nEnd.i, nEnd.j, nEnd.k};
        bool bValid = true;
        // Both ends belong to the range: start 1 and end 33 give a size of 33. A negative start or
        // size makes the scope invalid. The tests run from left to right, and aSize is used only
        // after all three axes have passed.
        for (int a = 0; a < 3 && bValid; ++a) {
            bValid = aStart[a] >= 0 && !__builtin_sub_overflow(aEnd[a], aStart[a], &aSize[a]) &&
                     !__builtin_add_overflow(aSize[a], qint64(1), &aSize[a]) && aSize[a] >= 0;
        }
        if (!bValid)
            continue;
        SResultScope s;
        s.nZoneId = nZone;
        s.nStart = nStart;
        s.nSize = IVector3D(aSize[0], aSize[1], aSize[2]);
        qScopes.append(s);
    }
    return qScopes;
}

// The size check of a data file against the scopes.
bool BlocksMatch(const QVector<IVector3D>& qBlocks, const QVector<SResultScope>& qScopes)
{
    // A file may hold more blocks than there are scopes, and the surplus is not compared. With
    // fewer blocks some scope would have nothing to read.
    if (qBlocks.size() < qScopes.size())
        return false;
    for (int k = 0; k < qScopes.size(); ++k)
        if (!(qBlocks.at(k) == qScopes.at(k).nSize))
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------

namespace {

// The variable of a name and location, created when missing.
qint64 ResultVariable(qint64 nSimulationId, const QString& sName, qint32 nLocation, bool bBlanking, bool bError)
{
    // The blanking and key flags are set only on a variable created here. One that already exists
    // for this name and location is returned as it stands, so the first file to bring a variable
    // decides its flags.
    CVariableManager* pVariables = CVariableManager::Instance();
    qint64 nId = pVariables->FindVariableId(nSimulationId, sName, nLocation);
    if (nId != -1)
        return nId;
    auto* pVariable = new IVariable(nSimulationId, true);
    pVariable->SetName(sName);
    pVariable->SetLocation(nLocation);
    pVariable->SetFileVariable(true);
    pVariable->SetBlanking(bBlanking);
    pVariable->SetKeyFlag(bError);
    return pVariable->GetId();
}

} // namespace

// Only the directory of sPath is used; an empty path falls back to the stored "Directory".
// nFirstStep leaves out the files of earlier steps. Files that do not match or fail a check are
// passed over, and the result is true even if nothing was registered.
bool CKovraSimulation::LoadResults(const QString& sPath, qint64 nFirstStep)
{
    const QString sDirectory =
        sPath.isEmpty() ? GetString("Directory", QString()) : QFileInfo(sPath).absolutePath();
    const QVector<SKovraDataFile> qFiles = ListKovraDataFiles(sDirectory);
    // The base names run parallel to qFiles, so an index found in one list is valid in the other.
    QStringList qBaseNames;
    qBaseNames.reserve(qFiles.size());
    for (const SKovraDataFile& s : qFiles)
        qBaseNames.append(s.sBaseName);

    const QVector<SKovraOutputInfo> qOutputs =
        ReadGlobalLogOutputRecords(ExtractGlobalLogSection("###### Out ######", "#############", QString()));
    const QVector<CItem*> qZones = GetItems(0);
    CDebugLog& qLog = CDebugLog::Instance();
    CSolutionManager* pSolutions = CSolutionManager::Instance();
    CGridManager* pGrids = CGridManager::Instance();
    // Files registered by an earlier load (the last step of a run that is
    // loaded again from that step on) are not registered twice.
    QSet<QString> qRegistered;
    // The set is filled before the loop over the outputs and not added to in it. It therefore
    // holds back files of earlier loads, while one file may still serve several outputs of this
    // load.
    for (CItem* pZone : qZones) {
        for (const QString& sFile : pGrids->getItemFileNames(m_nId, pZone->GetId()))
            qRegistered.insert(sFile);
        for (const QString& sFile : pSolutions->GetItemFileNames(m_nId, pZone->GetId()))
            qRegistered.insert(sFile);
    }

    const QHash<QString, qint64> qZoneIds = ResultZoneIds(qZones);
    for (const SKovraOutputInfo& sOutput : qOutputs) {
        const QVector<SResultScope> qScopes = ResultScopes(sOutput, qZoneIds);
        // An empty output name would be the beginning of every file name, and without scopes there
        // is no zone to give the data to. The code below relies on at least one scope.
        if (qScopes.isEmpty() || sOutput.sName.isEmpty())
            continue;
        const qint32 nLocation = sOutput.nLocation;
        // This carries over what TakeKovraResultFile needs to judge the rest of a file name.
        SKovraOutputNaming sNaming;
        sNaming.bContain = sOutput.bHasContents;
        sNaming.bCombined = sOutput.bCombined;
        sNaming.qParameters = sOutput.qNames;

        // Registers one variable's blocks of a file at a time.
        auto fnRegister = [&](const QString& sVariable, qint64 nPosition, const QString& sFile, double dTime,
                              bool bBlanking, bool bError) {
            const qint64 nVariable = ResultVariable(m_nId, sVariable, nLocation, bBlanking, bError);
            // The index k is used twice, for the scope and for the block number in the file.
            // nPosition is the place of the quantity within a block.
            for (int k = 0; k < qScopes.size(); ++k)
                pSolutions->AddStructuredSolution(m_nId, qScopes[k].nZoneId, nVariable, sFile, k, nPosition, dTime,
                                                  qScopes[k].nSize, qScopes[k].nStart, bError);
        };
        auto fnCheck = [&](const QVector<IVector3D>& qBlocks, const QString& sFile, bool bReport) {
            if (BlocksMatch(qBlocks, qScopes))
                return true;
            if (bReport) {
                qLog.Print(QString("XYZB dims mismatch for %1: file has %2 zones, expected %3 zones, ePosition=%4")
                               .arg(sFile)
                               .arg(qBlocks.size())
                               .arg(qScopes.size())
                               .arg(nLocation));
                // The list is empty when no block sizes were obtained, and first() must not be
                // called on it then.
                if (!qBlocks.isEmpty())
                    qLog.Print(QString("  file dim[0]=%1, expected dim[0]=%2")
                                   .arg(qBlocks.first().ToString(), qScopes.first().nSize.ToString()));
            }
            return false;
        };

        // The second round takes the files whose names carry the prefix. The same prefix goes in
        // front of their variable names, so they get variables of their own beside the plain ones;
        // LoadAnalysisResults creates the default variables for both sets.
        for (const QString& sPrefix : {QString(), QStringLiteral("VUREDUV-")}) {
            const QString sBase = sPrefix + sOutput.sName;
            // The search relies on the sorted base names. From the first match the loop walks on
            // until a name no longer begins with sBase.
            const qint64 nFirst = FindFirstWithPrefix(sBase, qBaseNames, 0, qBaseNames.size() - 1);
            for (int n = int(nFirst); n < qFiles.size(); ++n) {
                const SKovraDataFile& sFile = qFiles.at(n);
                if (!sFile.sBaseName.startsWith(sBase, Qt::CaseSensitive))
                    break;
                qint64 nStep = -1;
                // A common beginning is not enough: for the output "wing" the file "wing2-100"
                // leaves the rest "2-100" and is turned down, while "wing-100" leaves "-100" and
                // is taken with step 100.
                if (!TakeKovraResultFile(sFile.sBaseName.mid(sBase.size()), sFile.eKind, sNaming, nStep))
                    continue;
                // A file without a step is never too early and passes for any nFirstStep.
                if (nStep != -1 && nStep < nFirstStep)
                    continue;
                // A name list's values are in the function file beside it,
                // named as the list's own (normalised) path says.
                const QString sFunction = sFile.eKind == KovraDataNameList_e
                                              ? QFileInfo(sFile.sPath).dir().filePath(sFile.sBaseName + ".f")
                                              : QString();
                // Data described by a name list is registered under the path of its function file,
                // so testing the list's own path would not find it again.
                if (qRegistered.contains(sFile.sPath) || (!sFunction.isEmpty() && qRegistered.contains(sFunction)))
                    continue;
                // The step number itself serves as the time: step 250 becomes 250.0, and a file
                // without a step gets -1.0.
                const double dTime = nStep == -1 ? -1.0 : double(nStep);
                AddTime(dTime, nStep);

                if (sFile.eKind == KovraDataGrid_e) {
                    // The sizes are compared before anything is registered, so a file of another
                    // shape leaves no variables or grids behind. Its time has already been added
                    // by then.
                    if (!fnCheck(ReadGridDimensions(sFile.sPath), sFile.sPath, true))
                        continue;
                    LogTrace(QString("XYZB dims MATCH for %1, ePosition=%2, nFileZoneAmount=%3")
                                 .arg(sFile.sPath)
                                 .arg(nLocation)
                                 .arg(qScopes.size()));
                    static const char* const s_aGridVariables[4] = {"X", "Y", "Z", "Hole"};
                    // The order of the names is the order of the quantities in a block, and v is
                    // the position to read. Hole, at position 3, is the one marked as blanking.
                    for (int v = 0; v < 4; ++v)
                        fnRegister(sPrefix + s_aGridVariables[v], v, sFile.sPath, dTime, v == 3, false);
                    // A grid file serves twice: its coordinates are now also registered as the
                    // grid of each scope's zone at this time, and the zone is then fitted to it.
                    for (int k = 0; k < qScopes.size(); ++k) {
                        pGrids->addStructuredGrid(m_nId, qScopes[k].nZoneId, 0, sFile.sPath, k, dTime,
                                                  qScopes[k].nSize, qScopes[k].nStart);
                        FitZoneToResultGrid(qScopes[k].nZoneId, qScopes[k].nSize, sFile.sPath, k);
                    }
                } else if (sFile.eKind == KovraDataQ_e) {
                    // A mismatch is passed over without a log entry here and for function files;
                    // only grid files report it.
                    if (!fnCheck(ReadSolutionBlockDimensions(sFile.sPath), sFile.sPath, false))
                        continue;
                    static const char* const s_aQVariables[5] = {"R", "RU", "RV", "RW", "RE"};
                    // The five quantities are registered by their fixed positions 0 to 4, since a
                    // file of this kind is matched without a name list.
                    for (int v = 0; v < 5; ++v)
                        fnRegister(sPrefix + s_aQVariables[v], v, sFile.sPath, dTime, false, false);
                } else {
                    QStringList qLines;
                    if (!ReadKovraNameList(sFile.sPath, qLines))
                        continue;
                    // A name list alone has no values, so without its function file there is
                    // nothing to register.
                    if (!QFileInfo(sFunction).isFile())
                        continue;
                    const QVector<SSolutionBlockSize> qBlocks = ReadSolutionBlocks(sFunction);
                    QVector<IVector3D> qSizes;
                    // The smallest count of all blocks is taken, because a position is registered
                    // for every scope. With blocks of 7 and 5 quantities and 6 names, positions 0
                    // to 4 are registered and the sixth name is left out.
                    qint64 nVariables = qBlocks.isEmpty() ? 0 : qBlocks.first().m_nVariables;
                    for (const SSolutionBlockSize& s : qBlocks) {
                        qSizes.append(IVector3D(s.m_nI, s.m_nJ, s.m_nK));
                        nVariables = qMin(nVariables, s.m_nVariables);
                    }
                    if (!fnCheck(qSizes, sFunction, false))
                        continue;
                    // Lines past the quantities the file holds name nothing
                    // that could be read.
                    for (int j = 0; j < qLines.size() && j < nVariables; ++j) {
                        // An empty entry stands for a name that could not be used. It is skipped,
                        // but j still counts it, so the names after it keep their positions.
                        const QString& sLine = qLines.at(j);
                        if (sLine.isEmpty())
                            continue;
                        // Every line that contains this text, in upper or lower case, is
                        // registered under the one name "ORVIK.ERR", whatever else the line says.
                        // The flag goes both to the variable and to its solution blocks.
                        const bool bError = sLine.contains(QLatin1String("orvik.err"), Qt::CaseInsensitive);
                        fnRegister(sPrefix + (bError ? QStringLiteral("ORVIK.ERR") : sLine), j, sFunction, dTime,
                                   false, bError);
                    }
                }
            }
        }
    }

    CSimulationManager* pManager = CSimulationManager::Instance();
    // Only views that have no time yet, shown by -1.0, are set to the first one. A view that
    // already stands at a time keeps it when results are loaded again. Without any time dFirst is
    // -1.0 and nothing changes.
    const double dFirst = GetTimeCount() > 0 ? GetPhysicalTimeAt(0.0) : -1.0;
    for (qint64 nView : pManager->GetViewerIdsOfSimulation(m_nId))
        if (pManager->GetTime(nView, m_nId, true) == -1.0)
            pManager->SetTime(nView, m_nId, dFirst);
    return true;
}

// Brings a zone in line with a grid file that was just registered for it. LoadResults calls it for
// each scope of each grid file it takes, so it must be harmless to repeat: once the sizes agree,
// the dimensions and file settings are left alone.
void CKovraSimulation::FitZoneToResultGrid(qint64 nZoneId, const IVector3D& nSize, const QString& sFile,
                                           qint64 nBlock)
{
    CDebugLog& qLog = CDebugLog::Instance();
    CItem* pZone = FindItem(nZoneId, -1);
    if (!pZone) {
        qLog.Print(QString("CELLCENTER-FIX: zone %1 NOT FOUND").arg(nZoneId));
        return;
    }
    LogTrace(QString("CELLCENTER-FIX: zone %1 issue=%2, zoneDim=%3, fileDim=%4")
                 .arg(nZoneId)
                 .arg(pZone->GetGridIssue())
                 .arg(pZone->GetDimensions().ToString(), nSize.ToString()));
    // Issues 0 and 1 are reset to -1 now that a grid is there; other values stay.
    if (pZone->GetGridIssue() == 0 || pZone->GetGridIssue() == 1)
        pZone->SetGridIssue(-1);
    // The file and block are stored together with the new dimensions, so the three describe the
    // same grid. A zone that already has this size keeps the file it names.
    if (!(pZone->GetDimensions() == nSize)) {
        pZone->SetGridDimensions(nSize);
        pZone->SetString("Grid.AbsoluteFileName", sFile, QString());
        pZone->SetInt("Grid.FileIndex", nBlock, -1);
        LogTrace(QString("CELLCENTER-FIX: updated zone dim to %1, file=%2").arg(nSize.ToString(), sFile));
    }
}

// Force files are optional: a zone without one is skipped and an unreadable one is reported, but
// the result stays true, so LoadAnalysisResults goes on to the error file and the item logs.
bool CKovraSimulation::LoadForceFiles(const QString& sPath)
{
    const QString sDirectory =
        sPath.isEmpty() ? GetString("Directory", QString()) : QFileInfo(sPath).absolutePath();
    const QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId);
    for (CItem* pItem : GetItems(0)) {
        auto* pZone = dynamic_cast<CKovraItem*>(pItem);
        if (!pZone)
            continue;
        const QString sBinary = QString("%1/%2.force").arg(sDirectory, pZone->GetAnalyzeName());
        const QString sText = sBinary + ".fmt";
        // If both forms exist the binary one is read and the text form is ignored, even when the
        // binary file turns out to hold no polygon.
        const bool bBinary = QFileInfo::exists(sBinary);
        if (!bBinary && !QFileInfo::exists(sText))
            continue;
        QFile qFile(bBinary ? sBinary : sText);
        if (!qFile.open(QIODevice::ReadOnly)) {
            // The message names the file, and the remaining zones are still tried.
            UserPrompt()->Critical(ResultText("Read File"),
                                   ResultText("Failed to open file %1 for reading").arg(qFile.fileName()));
            continue;
        }
        SKovraForcePolygons sPolygons;
        if (bBinary)
            ReadKovraBinaryForceFile(qFile, sPolygons);
        else
            ReadKovraTextForceFile(qFile, sPolygons);
        if (sPolygons.qPolygons.isEmpty())
            continue;
        QVector<QVector<qint64>> qPieces;
        qPieces.reserve(sPolygons.qPolygons.size());
        // A polygon that cannot be split adds an empty entry instead of none, so pieces, polygons
        // and labels keep the same index.
        for (const QVector<DVector3D>& qPolygon : sPolygons.qPolygons)
            qPieces.append(SplitKovraForcePolygon(qPolygon));
        // The file is read and split once per zone, and each view of the simulation gets its own
        // pack made from the same data.
        for (qint64 nView : qViews) {
            auto* pPack = new CPolygonPackSelectable(0x20000, m_nId, nView, pItem->GetId(), sPolygons.qPolygons,
                                                     qPieces, sPolygons.qLabels);
            // The packs start out hidden, so loading the forces does not change what a view shows.
            pPack->SetVisible(false, false);
        }
    }
    return true;
}
