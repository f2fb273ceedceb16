/*
 * Turns a chosen grid file, with its optional Q and function files, into block items and registers
 * their grids and variables with the grid, solution and variable managers. ReadData does that
 * work: the data dialog reaches it through ReadFileSets, and a restored simulation through
 * ReloadData. The file names, block indexes and function variable names are stored as properties,
 * and both the identity record and a reload are built from them. ReadData checks all files before
 * it changes a block, so a refused read leaves the blocks as they were and the reason in
 * m_sReadError.
 */
#include "modules/plot3d/plot3dsimulation.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/datafiltermanager.h"
#include "analysis/integration/integrationdatafilter.h"
#include "core/debuglog.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "grid/gridfiletype.h"
#include "grid/gridmanager.h"
#include "grid/plot3dfileset.h"
#include "mainwindow/widgetmanager.h"
#include "modules/plot3d/plot3ddialog.h"
#include "modules/plot3d/plot3dfilecheck.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/block.h"
#include "simulation/datafileplace.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionio.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIcon>

#include <cmath>
#include <limits>

namespace {

// The static lives inside the function so that it is constructed on first use, whichever source
// file sets it first. It starts out empty, and ReadDataWithDialog then asks CPlot3DDialog instead.
CPlot3DSimulation::DataChooser& DataChooserHook()
{
    static CPlot3DSimulation::DataChooser s_fChooser;
    return s_fChooser;
}

// The position in this list is the variable index that ReadData registers for a grid file, so X is
// 0 and Hole is 3. Reordering it would make the names point at other data.
const QStringList s_qGridVariables{"X", "Y", "Z", "Hole"};

// Why a Q or function file is not one: gone ("was not found"), or "could
// not be read" with the reason (cut short or grown against what its header
// gives, not a PLOT3D file of its kind at all).
QString Plot3DUnreadableSolutionText(const QString& sFile, bool bQFile)
{
    const QFileInfo qFileInfo(sFile);
    const QString sKind = bQFile ? CPlot3DSimulation::Tr("The Q file %1").arg(sFile)
                                 : CPlot3DSimulation::Tr("The function file %1").arg(sFile);
    if (!qFileInfo.exists())
        return CPlot3DSimulation::Tr("%1 was not found").arg(sKind);
    QString sWhy;
    // A folder passes the existence test above, so it needs its own reason before the file is
    // measured against a header.
    if (!qFileInfo.isFile()) {
        sWhy = CPlot3DSimulation::Tr("it is not a file");
    } else {
        switch (SolutionSizeAgainstHeader(sFile, bQFile)) {
        case SolutionTooShort_e:
            sWhy = CPlot3DSimulation::Tr("it is too short for its header (%1 bytes)").arg(qFileInfo.size());
            break;
        case SolutionTooLong_e:
            sWhy = CPlot3DSimulation::Tr("it is too long for its header (%1 bytes)").arg(qFileInfo.size());
            break;
        case SolutionEmpty_e:
            sWhy = CPlot3DSimulation::Tr("it is empty (0 bytes)");
            break;
        // Any other result, including a size that fits, ends here: the callers come with a file
        // whose type was not recognised as the wanted one, so its kind is what is left to blame.
        default:
            sWhy = bQFile ? CPlot3DSimulation::Tr("it is not a PLOT3D Q file")
                          : CPlot3DSimulation::Tr("it is not a PLOT3D function file");
        }
    }
    return CPlot3DSimulation::Tr("%1 could not be read: %2").arg(sKind, sWhy);
}

// The files of a set and their time codes: the series when reading transient
// data and the set is one, else the listed files or the set's one file.
void SetFiles(const CDataPack& qSet, bool bReadTransient, bool bUseNameList, QStringList& qFiles,
              QVector<qint64>& qCodes)
{
    qFiles.clear();
    qCodes.clear();
    // A set that says nothing about IsTransient counts as transient; whether there is a series is
    // then decided by the lists themselves.
    if (bReadTransient && qSet.GetBool(QStringLiteral("IsTransient"), true)) {
        const QStringList qSeries = qSet.GetStringList(QStringLiteral("TransientFileList"), QStringList());
        const QVector<qint64> qSeriesCodes = qSet.GetIntVector(QStringLiteral("TransientTimeCodeList"), {});
        // The two lists are walked by one index later on, so a series whose files and codes differ
        // in number is passed over and the set is read as single files.
        if (!qSeries.isEmpty() && qSeries.size() == qSeriesCodes.size()) {
            qFiles = qSeries;
            qCodes = qSeriesCodes;
            return;
        }
    }
    // ReadData asks for the name list for grid and Q sets but not for function sets, which fall
    // through to their one FileName.
    if (bUseNameList)
        qFiles = qSet.GetStringList(QStringLiteral("FileNameList"), QStringList());
    // A set without any name yields one empty string here, not an empty list, so callers must test
    // for a usable name themselves.
    if (qFiles.isEmpty())
        qFiles << qSet.GetString(QStringLiteral("FileName"), QString());
    // Files outside a series all carry time code -1. One entry per file keeps the codes parallel
    // to the names.
    qCodes = QVector<qint64>(qFiles.size(), -1);
}

void WriteStringLists(QDataStream& qStream, const QVector<QStringList>& qLists)
{
    // The count goes first as 32 bits, the width at which ReadPlot3DIdentity reads it back.
    qStream << qint32(qLists.size());
    for (const QStringList& q : qLists)
        qStream << q;
}

} // namespace

// The context is fixed to the class name, so the free functions in this file find their
// translations in the same place as the methods.
QString CPlot3DSimulation::Tr(const char* szText)
{
    return QCoreApplication::translate("CPlot3DSimulation", szText);
}

// The chooser is shared by all simulations of this type. Passing an empty function brings the
// dialog back.
void CPlot3DSimulation::SetDataChooser(const DataChooser& fChooser)
{
    DataChooserHook() = fChooser;
}

CPlot3DSimulation::CPlot3DSimulation()
    : ISimulation(ModuleId)
{
    SetName("Plot3D");
}

CPlot3DSimulation::~CPlot3DSimulation()
{
    // The managers hold the grids and solutions under this simulation's id, so they have to be
    // removed while that id and the items still exist.
    ClearItems();
}

// The nested lists are flattened into two properties: {{a, b}, {}, {c}} is stored as the counts 2,
// 0, 1 and the names a, b, c. The zero count is what keeps a file without names in its place.
void CPlot3DSimulation::SetFunctionVariableNames(const QVector<QStringList>& qNames)
{
    QVector<qint64> qCounts;
    QStringList qAll;
    for (const QStringList& q : qNames) {
        qCounts << q.size();
        qAll << q;
    }
    SetIntVector("FunctionVariableCountList", qCounts, {});
    SetStringList("FunctionVariableNameList", qAll, QStringList());
}

// Cuts the flat name list up again by the stored counts. With counts 2, 0, 1 and names a, b, c it
// returns {a, b}, {} and {c}. A negative count gives an empty list.
QVector<QStringList> CPlot3DSimulation::GetFunctionVariableNames() const
{
    const QVector<qint64> qCounts = GetIntVector("FunctionVariableCountList", {});
    const QStringList qAll = GetStringList("FunctionVariableNameList", QStringList());
    QVector<QStringList> qResult;
    qint64 nPosition = 0;
    for (qint64 nCount : qCounts) {
        QStringList qList;
        // Counts that ask for more names than are stored are filled with empty strings, so each
        // list still has the length its count gives.
        for (qint64 i = 0; i < nCount && nCount > 0; ++i, ++nPosition)
            qList << (nPosition < qAll.size() ? qAll[int(nPosition)] : QString());
        qResult << qList;
    }
    return qResult;
}

// Blocks, type 0, are the only items made here; another type creates nothing and returns -1.
// AddBlockItem asks for no selectable, and ReadData makes the selectables of all blocks at its
// end.
qint64 CPlot3DSimulation::CreateItem(qint64 nType, qint64, bool bCreateSelectables, qint64 nPosition,
                                     qint64 nItemId, qint64 nInnerId)
{
    if (nType != 0)
        return -1;
    auto* pBlock = new CBlock();
    InsertItem(pBlock, nPosition, nItemId, nInnerId);
    if (bCreateSelectables)
        pBlock->CreateMainSelectable(-1);
    return pBlock->GetId();
}

void CPlot3DSimulation::ClearItems()
{
    // The member is emptied before the first item is deleted, so that code reached from the
    // managers or an item's destructor cannot find a half-deleted item in it.
    const QVector<CItem*> qItems = m_vItems;
    m_vItems.clear();
    for (CItem* pItem : qItems) {
        CGridManager::Instance()->removeItemGrids(m_nId, pItem->GetId(), 0);
        // While the variable manager is shutting down the solution manager is not called; the
        // grids and the items themselves are still removed.
        if (!CVariableManager::IsShuttingDown())
            CSolutionManager::Instance()->RemoveItemSolutions(m_nId, pItem->GetId(), -1);
        delete pItem;
    }
}

// Without a file name the item only records its index and dimensions and gets no grid. ReadData
// uses it that way, because it adds one grid for each file and time itself. With a name, a single
// grid is added at time -1.
qint64 CPlot3DSimulation::AddBlockItem(const QString& sGridFile, qint64 nBlockIndex, const IVector3D& nDimensions)
{
    const qint64 nId = CreateItem(0, -1, false, -1, -1, 0);
    CItem* pItem = FindItem(nId, -1);
    if (!pItem)
        return -1;
    // The item is new: an empty name (the default) has no entry to remove.
    if (!sGridFile.isEmpty())
        pItem->SetString(QStringLiteral("Grid.AbsoluteFileName"), sGridFile, QString());
    pItem->SetInt(QStringLiteral("Grid.FileIndex"), nBlockIndex, -1);
    pItem->SetGridDimensions(nDimensions);
    if (!sGridFile.isEmpty())
        CGridManager::Instance()->addStructuredGrid(m_nId, nId, pItem->GetInnerId(), sGridFile, nBlockIndex, -1,
                                                    nDimensions, IVector3D(1, 1, 1));
    return nId;
}

// Returns the first block whose stored index matches, or -1. The index is the stored one, which
// for an appended set is shifted by the blocks that were there before.
qint64 CPlot3DSimulation::FindBlockItemIdByFileIndex(qint64 nBlockIndex) const
{
    for (const CItem* pItem : m_vItems)
        if (pItem->GetType() == 0 && GetGridFileIndex(*pItem) == nBlockIndex)
            return pItem->GetId();
    return -1;
}

QVector<CItem*> CPlot3DSimulation::GetBlockItems() const
{
    return GetItems(0);
}

// Order, integer widths and byte order here form the record that ReadPlot3DIdentity decodes. The
// record carries no field tags, so a field moved, added or resized on one side only makes the
// reader misread everything after it.
QByteArray CPlot3DSimulation::GetIdentity() const
{
    QByteArray qBytes;
    QDataStream qStream(&qBytes, QIODevice::WriteOnly);
    qStream.setByteOrder(QDataStream::BigEndian);
    qStream << qint64(ModuleId) << GetFileName() << GetString("Directory", QString()) << GetGridFile();
    const QVector<qint64> qIndexes = GetGridFileIndexList();
    qStream << qint32(qIndexes.size());
    for (qint64 n : qIndexes)
        qStream << n;
    qStream << GetQFile() << GetFunctionFileList();
    WriteStringLists(qStream, GetFunctionVariableNames());
    qStream << IsReadTransient();
    return qBytes;
}

namespace {

// The fields of an identity record, in its order.
struct SPlot3DIdentity
{
    QString m_sFileName;
    QString m_sDirectory;
    QString m_sGridFile;
    QVector<qint64> m_qGridFileIndexes;
    QString m_sQFile;
    QStringList m_qFunctionFiles;
    QVector<QStringList> m_qFunctionVariableNames;
    bool m_bReadTransient = true;
};

// False when the record is not one of this module or is cut short; a count
// is held to what the bytes can carry.
bool ReadPlot3DIdentity(const QByteArray& qIdentity, SPlot3DIdentity& sIdentity)
{
    QDataStream qStream(qIdentity);
    qStream.setByteOrder(QDataStream::BigEndian);
    qint64 nModule = -1;
    qStream >> nModule;
    // The module id comes first so that a record of another kind of simulation is refused before
    // its bytes are taken for names and counts.
    if (qStream.status() != QDataStream::Ok || nModule != CPlot3DSimulation::ModuleId)
        return false;
    qStream >> sIdentity.m_sFileName >> sIdentity.m_sDirectory >> sIdentity.m_sGridFile;
    qint32 nCount = -1;
    qStream >> nCount;
    // Each index takes 8 bytes, so the bytes left bound the count: with 40 bytes left, a count of
    // 6 is refused. Without the bound, a damaged count could keep the loop appending for a very
    // long time.
    if (qStream.status() != QDataStream::Ok || nCount < 0 || nCount > qStream.device()->bytesAvailable() / 8)
        return false;
    for (qint32 i = 0; i < nCount; ++i) {
        qint64 n = 0;
        qStream >> n;
        sIdentity.m_qGridFileIndexes << n;
    }
    qStream >> sIdentity.m_sQFile >> sIdentity.m_qFunctionFiles >> nCount;
    // A string list takes at least the 4 bytes of its own count, even when empty, so 12 bytes left
    // can hold no more than 3 lists.
    if (qStream.status() != QDataStream::Ok || nCount < 0 || nCount > qStream.device()->bytesAvailable() / 4)
        return false;
    for (qint32 i = 0; i < nCount; ++i) {
        QStringList q;
        qStream >> q;
        sIdentity.m_qFunctionVariableNames << q;
    }
    qStream >> sIdentity.m_bReadTransient;
    // QDataStream keeps its first error, so this one test also covers the reads inside both loops.
    // The struct may be partly filled when the result is false; callers must not use it then.
    return qStream.status() == QDataStream::Ok;
}

// Whether the record's data are those the case uses now (the restart rule).
bool MatchesPlot3DData(const CPlot3DSimulation& q, const SPlot3DIdentity& s)
{
    // The record names the data files where they were when it was written:
    // the case may have moved with them since.
    const QStringList qFolders = DataFilePlace::RecordFolders(&q, s.m_sFileName, s.m_sDirectory);
    const QStringList qFunctions = q.GetFunctionFileList();
    // Function files are compared position by position: the same files in another order do not
    // match. The size test also keeps the index below within the record's list.
    bool bFunctions = s.m_qFunctionFiles.size() == qFunctions.size();
    for (int i = 0; bFunctions && i < qFunctions.size(); ++i)
        bFunctions = DataFilePlace::SameStoredFile(&q, s.m_qFunctionFiles[i], qFunctions[i], qFolders);
    // Paths are compared through DataFilePlace with the record's folders, while block indexes,
    // variable names and the transient setting must be exactly equal.
    return bFunctions &&
           DataFilePlace::SameStoredFolder(&q, s.m_sDirectory, q.GetString("Directory", QString()), s.m_sGridFile,
                                           q.GetGridFile(), qFolders) &&
           DataFilePlace::SameStoredFile(&q, s.m_sGridFile, q.GetGridFile(), qFolders) &&
           s.m_qGridFileIndexes == q.GetGridFileIndexList() &&
           DataFilePlace::SameStoredFile(&q, s.m_sQFile, q.GetQFile(), qFolders) &&
           s.m_qFunctionVariableNames == q.GetFunctionVariableNames() && s.m_bReadTransient == q.IsReadTransient();
}

} // namespace

// Besides the data, the record must carry a simulation file name that this simulation accepts as
// its own.
bool CPlot3DSimulation::MatchesIdentity(const QByteArray& qIdentity) const
{
    SPlot3DIdentity s;
    return ReadPlot3DIdentity(qIdentity, s) && IsOwnIdentityFileName(s.m_sFileName) && MatchesPlot3DData(*this, s);
}

// Leaves the simulation file name out of the comparison. In exchange the record must name a grid,
// otherwise two simulations without data would count as a match.
bool CPlot3DSimulation::MatchesRecordData(const QByteArray& qIdentity) const
{
    SPlot3DIdentity s;
    return ReadPlot3DIdentity(qIdentity, s) && !s.m_sGridFile.isEmpty() && MatchesPlot3DData(*this, s);
}

// Takes over names and settings only; no data file is opened here. Both refusals come before the
// first setter, so a false result means that nothing was changed.
bool CPlot3DSimulation::TakeDataFilesOfIdentity(const QByteArray& qIdentity)
{
    SPlot3DIdentity s;
    if (!ReadPlot3DIdentity(qIdentity, s) || s.m_sGridFile.isEmpty())
        return false;
    SetString("Directory", s.m_sDirectory, QString());
    SetGridFile(s.m_sGridFile);
    SetGridFileIndexList(s.m_qGridFileIndexes);
    SetQFile(s.m_sQFile);
    SetFunctionFileList(s.m_qFunctionFiles);
    SetFunctionVariableNames(s.m_qFunctionVariableNames);
    SetBool("IsReadTransient", s.m_bReadTransient, true);
    // Named as a read through the data dialog names it.
    const QFileInfo qFolder(QFileInfo(s.m_sGridFile).absolutePath());
    SetName(qFolder.fileName() + "-Plot3D");
    SetToolTip(qFolder.absoluteFilePath());
    return true;
}

QString CPlot3DSimulation::GetCloseWarning()
{
    // A simulation without a file name never raises the question, whatever it holds.
    if (GetFileName().isEmpty())
        return QString();
    // Unsaved changes are found by comparing bytes: the state kept in memory against what
    // Serialize gives now.
    return CloseQuestion(GetSavedState() == Serialize(), false);
}

QStringList CPlot3DSimulation::GetOwnFiles() const
{
    QStringList qFiles = ISimulation::GetOwnFiles();
    // The single names usually occur in the lists too, and names not set come as empty strings;
    // hence both clean-ups below.
    qFiles << GetGridFile() << GetGridFileList() << GetQFile() << GetQFileList() << GetFunctionFileList();
    qFiles.removeAll(QString());
    qFiles.removeDuplicates();
    return qFiles;
}

// Replaces the function files by those of the record and reports whether that changed anything. It
// reads no data, so a true result means names that are stored but not yet read.
bool CPlot3DSimulation::TakeFunctionFilesOfIdentity(const QByteArray& qIdentity)
{
    SPlot3DIdentity s;
    if (!ReadPlot3DIdentity(qIdentity, s) || s.m_qFunctionFiles.isEmpty())
        return false;
    QStringList qFiles = s.m_qFunctionFiles;
    // The files are looked up at their present place before the comparison, so a record that names
    // the same files at a former place does not count as a change.
    for (QString& sFile : qFiles)
        sFile = DataFilePlace::LocateFor(this, sFile);
    if (qFiles == GetFunctionFileList() && s.m_qFunctionVariableNames == GetFunctionVariableNames())
        return false;
    SetFunctionFileList(qFiles);
    SetFunctionVariableNames(s.m_qFunctionVariableNames);
    return true;
}

QIcon CPlot3DSimulation::GetIcon() const
{
    return QIcon(":/Icons/analyze.png");
}

bool CPlot3DSimulation::IsSelectHighlightEnabled() const
{
    const CPreferences& qPreferences = CPreferences::Instance();
    // Either preference is enough, and both default to off. The preview highlight follows the same
    // answer.
    return qPreferences.GetBool("Display.HighlightSelectInAnalyze", false) ||
           qPreferences.GetBool("Display.HighlightSelectOutline", false);
}

bool CPlot3DSimulation::IsPreviewHighlightEnabled() const
{
    return IsSelectHighlightEnabled();
}

// Ties one variable of one file to one block and time. ReadData calls it for each combination, so
// the variable is looked up by name first and created only once; later blocks and times reuse its
// id.
void CPlot3DSimulation::RegisterSolution(qint64 nItemId, const QString& sVariable, const QString& sFile, qint64 nBlock,
                                         qint64 nVariableIndex, qint64 nTimeCode, const IVector3D& nDimensions)
{
    CVariableManager* pVariables = CVariableManager::Instance();
    qint64 nVariableId = pVariables->FindVariableId(m_nId, sVariable, 1);
    if (nVariableId == -1) {
        auto* pVariable = new IVariable(m_nId, true);
        pVariable->SetName(sVariable);
        pVariable->SetLocation(1);
        pVariable->SetFileVariable(true);
        // Blanking is decided by the name alone, so a function variable that is named Hole and is
        // created here gets it as well.
        pVariable->SetBlanking(sVariable == "Hole");
        nVariableId = pVariable->GetId();
    }
    // The time code serves as the physical time too: code 250 is registered at time 250.0, and -1
    // at -1.0.
    CSolutionManager::Instance()->AddStructuredSolution(m_nId, nItemId, nVariableId, sFile, nBlock, nVariableIndex,
                                                        double(nTimeCode), nDimensions, IVector3D(1, 1, 1), false);
}

// Changes nothing but m_sReadError, which makes it safe to call before a replacing read. The order
// of the tests decides which message the user gets: the grid's own problems come first, then the
// other grid files, the Q files and the function files.
bool CPlot3DSimulation::CheckFiles(const CDataPack& qGrid, const QStringList& qGridFiles, const QStringList& qQFiles,
                                   const QVector<QStringList>& qFunctionFiles, const QVector<qint64>& qIndexes,
                                   const QVector<IVector3D>& qDims)
{
    const QString sGrid = qGrid.GetString("FileName", QString());
    if (sGrid.isEmpty() || qIndexes.isEmpty()) {
        m_sReadError = CPlot3DSimulation::Tr("Please select a valid grid file");
        return false;
    }
    // A grid that no longer reads (gone, cut short) has no blocks at all:
    // that is what the user must hear, not that a block is beyond them.
    if (qDims.isEmpty() || !QFileInfo(sGrid).isFile() || ReadGridDimensions(sGrid).isEmpty()) {
        m_sReadError = CPlot3DSimulation::Tr("The grid file %1 could not be read").arg(sGrid);
        return false;
    }
    // Indexes count from zero within this grid file: with three blocks 0 to 2 are valid and 3 is
    // refused. ReadData relies on this when it indexes qDims without a test of its own.
    for (qint64 n : qIndexes)
        if (n < 0 || n >= qDims.size()) {
            m_sReadError = CPlot3DSimulation::Tr("Block index exceeds grid size in %1").arg(sGrid);
            return false;
        }
    for (const QString& sFile : qGridFiles) {
        // Each file of a series is read and compared, because ReadData registers all of them with
        // the dimensions of the chosen grid.
        const QVector<IVector3D> qFileDims = ReadGridDimensions(sFile);
        if (qFileDims.isEmpty()) {
            m_sReadError = CPlot3DSimulation::Tr("The grid file %1 could not be read").arg(sFile);
            return false;
        }
        if (qFileDims != qDims) {
            m_sReadError = CPlot3DSimulation::Tr("Grid file %1 does not match the chosen grid").arg(sFile);
            return false;
        }
    }
    for (const QString& sFile : qQFiles) {
        if (!QFileInfo(sFile).isFile() || !IsQFileType(DetectSolutionFileType(sFile))) {
            m_sReadError = Plot3DUnreadableSolutionText(sFile, true);
            return false;
        }
        // The whole lists are compared, so a Q file with another number of blocks is refused even
        // when the chosen blocks would fit.
        if (ReadSolutionBlockDimensions(sFile) != qDims) {
            m_sReadError = CPlot3DSimulation::Tr("Q file %1 does not match its grid file").arg(sFile);
            return false;
        }
    }
    // A set that was left out has an empty list here and passes without a test, which is how a
    // reload gets past an unreadable function file.
    for (const QStringList& qFiles : qFunctionFiles)
        for (const QString& sFile : qFiles) {
            if (!QFileInfo(sFile).isFile() || !IsFunctionFileType(DetectSolutionFileType(sFile))) {
                m_sReadError = Plot3DUnreadableSolutionText(sFile, false);
                return false;
            }
            if (ReadSolutionBlockDimensions(sFile) != qDims) {
                m_sReadError = CPlot3DSimulation::Tr("Function file %1 does not match its grid file").arg(sFile);
                return false;
            }
        }
    return true;
}

// Works in a fixed order: gather names, check, save the analysis, remove what is no longer wanted,
// register, store the names, then renew variables and drawings. With bAppend the blocks are added
// behind the existing ones and nothing is removed first. Returns false only from the check, before
// any block has been touched.
bool CPlot3DSimulation::ReadData(const CDataPack& qGrid, const CDataPack& qQ, const QVector<CDataPack>& qFunctions,
                                 bool bReadTransient, bool bAppend)
{
    m_sReadError.clear();
    const QVector<qint64> qIndexes = qGrid.GetIntVector(QStringLiteral("FileIndexList"), {});
    QVector<IVector3D> qDims = qGrid.GetIVector3DList(QStringLiteral("GridDimList"), {});
    const QString sGridFile = qGrid.GetString(QStringLiteral("FileName"), QString());
    // Dimensions that came with the set are used as they are; the file is read for them only when
    // the set has none.
    if (qDims.isEmpty() && !sGridFile.isEmpty())
        qDims = ReadGridDimensions(sGridFile);

    QStringList qGridFiles;
    QVector<qint64> qGridCodes;
    SetFiles(qGrid, bReadTransient, true, qGridFiles, qGridCodes);

    const QString sQFile = qQ.GetString(QStringLiteral("FileName"), QString());
    // A set without an IsValid entry counts as valid, so it is the missing name that rules out the
    // empty pack passed when there is no Q file.
    const bool bQUsable = qQ.GetBool(QStringLiteral("IsValid"), true) && !sQFile.isEmpty();
    QStringList qQFiles;
    QVector<qint64> qQCodes;
    // The position of a name is its variable index in the Q file. RE is therefore index 3 in a
    // two-dimensional file and 4 in a three-dimensional one, where RW comes before it.
    QStringList qQNames{"R", "RU", "RV", "RE"};
    if (bQUsable) {
        SetFiles(qQ, bReadTransient, true, qQFiles, qQCodes);
        if (IsThreeDimensionalSolutionType(DetectSolutionFileType(sQFile)))
            qQNames = QStringList{"R", "RU", "RV", "RW", "RE"};
    }

    QVector<QStringList> qFunctionFiles;
    QVector<QVector<qint64>> qFunctionCodes;
    QVector<QStringList> qFunctionNames;
    for (int k = 0; k < qFunctions.size(); ++k) {
        QStringList qFiles;
        QVector<qint64> qCodes;
        // A set left out by a reload (its file no longer reads) keeps its
        // place and its name but gives no files.
        if (!qFunctions[k].GetBool(QStringLiteral("IsLeftOut"), false))
            SetFiles(qFunctions[k], bReadTransient, false, qFiles, qCodes);
        // Files, codes and names get one entry per set even when the set is empty. The three lists
        // share the index k, and the default names are numbered by it.
        qFunctionFiles << qFiles;
        qFunctionCodes << qCodes;
        const QString sFile = qFunctions[k].GetString(QStringLiteral("FileName"), QString());
        // A left-out set has no files, so its count is zero without its file being opened.
        const qint64 nCount = qFiles.isEmpty() ? 0 : ReadSolutionVariableCount(sFile);
        const QStringList qGiven = qFunctions[k].GetStringList(QStringLiteral("VariableNameList"), QStringList());
        QStringList qNames;
        // Variables beyond the given names are numbered from one by set and position: the third
        // variable of the second set (k = 1, v = 2) is called F2.3.
        for (qint64 v = 0; v < nCount; ++v)
            qNames << (v < qGiven.size() ? qGiven[int(v)] : QString("F%1.%2").arg(k + 1).arg(v + 1));
        qFunctionNames << qNames;
    }

    // Everything named must be there and fit the grid before anything changes.
    if (!CheckFiles(qGrid, qGridFiles, qQFiles, qFunctionFiles, qIndexes, qDims)) {
        CDebugLog::Instance().Print(m_sReadError, 1, false, false);
        return false;
    }

    if (!qQFiles.isEmpty()) {
        double dHeader[4] = {0, 0, 0, 0};
        // Only the first Q file and its first block are asked. A header that cannot be read or an
        // angle that is not finite leaves the stored angle of attack alone.
        if (ReadQFileHeader(qQFiles.first(), 0, dHeader) && std::isfinite(dHeader[1]))
            SetAngleOfAttack(dHeader[1]);
    }

    // Names and codes are joined in the same order, Q, grid, then functions, because entry i of
    // one list belongs to entry i of the other. Grid files are included since X, Y, Z and Hole are
    // registered as solutions from them.
    QStringList qSolutionFiles = qQFiles + qGridFiles;
    QList<qint64> qSolutionCodes;
    for (qint64 n : qQCodes + qGridCodes)
        qSolutionCodes << n;
    for (int k = 0; k < qFunctionFiles.size(); ++k) {
        qSolutionFiles << qFunctionFiles[k];
        for (qint64 n : qFunctionCodes[k])
            qSolutionCodes << n;
    }

    // The former grid is the same when its file, as it is on disk now, has the same block
    // dimensions; the points are not compared. Then the block items can stay, with their ids and
    // settings. With no former grid the empty list never equals the new one, which the check has
    // shown to be filled.
    const bool bSameGrid = (GetGridFile().isEmpty() ? QVector<IVector3D>() : ReadGridDimensions(GetGridFile())) ==
                           qGrid.GetIVector3DList(QStringLiteral("GridDimList"), qDims);

    // The analysis filters and items keep their keys, ranges, selections and
    // settings across a replacing read: saved here, made again at the end
    // (where there are any: the read itself makes none).
    QByteArray qFilterBytes;
    QByteArray qItemBytes;
    const bool bKeepAnalysis = !bAppend && (!CDataFilterManager::Instance()->GetFilters().isEmpty()
                                            || !CAnalyzeItemManager::Instance()->GetItems().isEmpty());
    if (bKeepAnalysis) {
        qFilterBytes = CDataFilterManager::Instance()->SaveFilters();
        qItemBytes = CAnalyzeItemManager::Instance()->SaveItems();
    }
    CWidgetManager* pWidgets = CWidgetManager::Instance();
    // The views stay suspended until the matching call near the end. No path between the two
    // returns, and one added there would have to resume them first.
    pWidgets->SuspendSimulationViews(m_nId, true);

    CGridManager* pGrids = CGridManager::Instance();
    // Old times must go before the loop below adds the new ones, or the times of files no longer
    // read would remain.
    if (!bAppend) {
        m_vPhysicalTimes.clear();
        m_vTimeSteps.clear();
        if (!bSameGrid)
            ClearItems();
        // Blocks not chosen any more are removed: after 0, 1, 2 a read of 0 and 2 drops block 1.
        // GetBlockItems returns a list of its own, so removing items does not disturb the loop.
        // Grids and solutions go first, as they are found by the item's id.
        for (CItem* pItem : GetBlockItems())
            if (!qIndexes.contains(GetGridFileIndex(*pItem))) {
                pGrids->removeItemGrids(m_nId, pItem->GetId(), 0);
                CSolutionManager::Instance()->RemoveItemSolutions(m_nId, pItem->GetId(), -1);
                RemoveItem(pItem->GetId(), -1);
            }
        QList<qint64> qCodes;
        for (qint64 n : qGridCodes)
            qCodes << n;
        // Files already registered are skipped further down and get no time code there, so their
        // new codes have to be passed on here.
        pGrids->updateGridTimes(m_nId, qGridFiles, qCodes);
        CSolutionManager::Instance()->UpdateSolutionTimes(m_nId, qSolutionFiles, qSolutionCodes);
    }

    // Files registered before are not registered again, but for a grid file
    // rewritten since its points were read: its blocks (and X, Y, Z) are
    // registered anew, so that everything drawn on it reads the new points.
    QStringList qRegistered;
    // The first block stands for all in the test for known files, because the loop below gives
    // every block of a set the same files. On a first read there is none and nothing counts as
    // registered.
    const QVector<CItem*> qBlocks = GetBlockItems();
    if (!qBlocks.isEmpty())
        qRegistered = pGrids->getItemFileNames(m_nId, qBlocks.first()->GetId()) +
                      CSolutionManager::Instance()->GetItemFileNames(m_nId, qBlocks.first()->GetId());
    for (const QString& sChanged : pGrids->getChangedGridFiles(m_nId))
        qRegistered.removeAll(sChanged);

    // With three blocks present, file block 0 of an appended set is stored as index 3 and labelled
    // Block 4. Its data is still read from the file with b, which stays 0.
    const qint64 nOffset = bAppend ? qBlocks.size() : 0;
    // The block item of each file index, the first as FindBlockItemIdByFileIndex
    // finds it, kept up as blocks are added: searched for each block, reading
    // a grid of 10,000 blocks spent 2 s there.
    QHash<qint64, qint64> qItemOfIndex;
    if (!bAppend)
        for (const CItem* pItem : m_vItems)
            if (pItem->GetType() == 0 && !qItemOfIndex.contains(GetGridFileIndex(*pItem)))
                qItemOfIndex.insert(GetGridFileIndex(*pItem), pItem->GetId());
    for (qint64 b : qIndexes) {
        // Appending never reuses a block, even when the index is already present.
        const qint64 nFound = bAppend ? -1 : qItemOfIndex.value(b, -1);
        const IVector3D nDims = qDims[int(b)];
        qint64 nItemId = nFound;
        if (nFound == -1) {
            // The empty name keeps AddBlockItem from adding a grid of its own; the loops below add
            // one per file, with its time.
            nItemId = AddBlockItem(QString(), b + nOffset, nDims);
            if (CItem* pItem = FindItem(nItemId, -1)) {
                pItem->SetText(0, QString("Block %1").arg(b + nOffset + 1));
                if (!bAppend)
                    qItemOfIndex.insert(GetGridFileIndex(*pItem), nItemId);
            }
        }
        for (int j = 0; j < qGridFiles.size(); ++j) {
            // The time is added before a registered file is skipped. The time lists were emptied
            // above, so a kept file would otherwise lose its time step.
            AddTime(double(qGridCodes[j]), qGridCodes[j]);
            // Only a block that was there before may skip a file. A block just created has nothing
            // registered yet, although the file is known from the first block.
            if (nFound != -1 && qRegistered.contains(qGridFiles[j]))
                continue;
            pGrids->addStructuredGrid(m_nId, nItemId, 0, qGridFiles[j], b, double(qGridCodes[j]), nDims,
                                      IVector3D(1, 1, 1));
            for (int v = 0; v < s_qGridVariables.size(); ++v)
                RegisterSolution(nItemId, s_qGridVariables[v], qGridFiles[j], b, v, qGridCodes[j], nDims);
        }
        for (int j = 0; j < qQFiles.size(); ++j) {
            AddTime(double(qQCodes[j]), qQCodes[j]);
            if (nFound != -1 && qRegistered.contains(qQFiles[j]))
                continue;
            // The loop index is passed on as the variable's position in the file, so qQNames must
            // stay in file order.
            for (int v = 0; v < qQNames.size(); ++v)
                RegisterSolution(nItemId, qQNames[v], qQFiles[j], b, v, qQCodes[j], nDims);
        }
        for (int k = 0; k < qFunctionFiles.size(); ++k)
            for (int m = 0; m < qFunctionFiles[k].size(); ++m) {
                AddTime(double(qFunctionCodes[k][m]), qFunctionCodes[k][m]);
                if (nFound != -1 && qRegistered.contains(qFunctionFiles[k][m]))
                    continue;
                for (int v = 0; v < qFunctionNames[k].size(); ++v)
                    RegisterSolution(nItemId, qFunctionNames[k][v], qFunctionFiles[k][m], b, v,
                                     qFunctionCodes[k][m], nDims);
            }
    }

    if (!bAppend) {
        SetBool(QStringLiteral("IsReadTransient"), bReadTransient, true);
        SetGridFile(sGridFile);
        SetGridFileList(qGridFiles);
        // A directory set earlier is kept; only an empty one is filled from the grid's folder.
        if (GetString(QStringLiteral("Directory"), QString()).isEmpty())
            SetString(QStringLiteral("Directory"), QFileInfo(sGridFile).absolutePath(), QString());
        SetGridFileIndexList(qIndexes);
        SetQFile(sQFile);
        SetQFileList(qQFiles);
        QStringList qFunctionNamesOfFiles;
        QVector<QStringList> qGivenNames;
        // What is stored are the names as given, including those of left-out sets. A later reload
        // can so try the same files again, and generated names such as F2.3 do not turn into user
        // names.
        for (const CDataPack& qF : qFunctions) {
            qFunctionNamesOfFiles << qF.GetString(QStringLiteral("FileName"), QString());
            qGivenNames << qF.GetStringList(QStringLiteral("VariableNameList"), QStringList());
        }
        SetFunctionFileList(qFunctionNamesOfFiles);
        SetFunctionVariableNames(qGivenNames);
    } else {
        // An appended set only extends the file lists. The grid file, block indexes, Q file and
        // function names stay those of the first set.
        SetGridFileList(GetGridFileList() + qGridFiles);
        SetQFileList(GetQFileList() + qQFiles);
    }

    // A block keeps the move saved with it: its grids, registered anew,
    // start from the stored transform.
    for (CItem* pItem : GetBlockItems()) {
        STransform sTransform;
        sTransform.m_dMatrix = pItem->GetGridTransform();
        sTransform.Refresh();
        pGrids->setItemTransform(m_nId, pItem->GetId(), sTransform);
    }

    // Variables that no file provides any more go (a Q file that is no longer
    // read takes its quantities and what is computed from them along); the
    // flow quantities are defined from what the Q file gives.
    CVariableManager* pVariables = CVariableManager::Instance();
    pVariables->RemoveUnavailableVariables(m_nId);
    // The expressions made here are bound as they are made: only those of
    // before are bound again below.
    const qint64 nMadeFrom = pVariables->NextId();
    CreateDefaultVariables(QString());

    CSimulationManager* pManager = CSimulationManager::Instance();
    // Without any time step -1.0 is passed on, the same value that the test below takes for a view
    // without a time. Views that already have a time keep it.
    const double dFirst = GetTimeCount() > 0 ? GetPhysicalTimeAt(0.0) : -1.0;
    for (qint64 nView : pManager->GetViewerIdsOfSimulation(m_nId))
        if (pManager->GetTime(nView, m_nId, true) == -1.0)
            pManager->SetTime(nView, m_nId, dFirst);

    // Every drawing is made again from the files now named: a block read
    // again with another Q file never keeps its former colours, and the
    // surfaces, cuts, extremes and lines made from the former points are
    // made again from the new ones (with the formulas bound again).
    for (CItem* pItem : GetBlockItems())
        pItem->CreateMainSelectable(-1);

    pWidgets->SuspendSimulationViews(m_nId, false);
    pVariables->UpdateExpressionVariables(m_nId, nMadeFrom);
    CSelectableManager::Instance()->NotifyGridReread(m_nId);
    // Stays true when there was nothing to restore. A failed restore shows only in this flag, as
    // the read itself still returns true.
    m_bAnalysisRestored = true;
    if (bKeepAnalysis) {
        const QVector<qint64> qViewIds = pManager->GetViewerIds();
        const bool bFilters = CDataFilterManager::Instance()->LoadFilters(qFilterBytes, qViewIds, qViewIds, 1.7);
        // Both results are taken before they are combined, so a failed filter restore does not
        // keep the items from being loaded.
        const bool bItems = CAnalyzeItemManager::Instance()->LoadItems(qItemBytes, 1.7);
        m_bAnalysisRestored = bFilters && bItems;
    }
    m_bDataRead = true;
    pManager->SlotSimulationTransientChanged(m_nId);
    return true;
}

bool CPlot3DSimulation::ReadDataWithDialog()
{
    SPlot3DDataRequest sRequest;
    // With fewer than two grid files and fewer than two Q files the single names are offered,
    // otherwise the full lists.
    const bool bSingle = GetGridFileList().size() < 2 && GetQFileList().size() < 2;
    sRequest.m_qGridFiles = bSingle ? QStringList{GetGridFile()} : GetGridFileList();
    sRequest.m_qQFiles = bSingle ? QStringList{GetQFile()} : GetQFileList();
    // An unset name would reach the dialog as a list with one empty entry, so it is turned into an
    // empty list here and below.
    if (GetGridFile().isEmpty() && bSingle)
        sRequest.m_qGridFiles.clear();
    if (GetQFile().isEmpty() && bSingle)
        sRequest.m_qQFiles.clear();
    sRequest.m_qGridFileIndexList = GetGridFileIndexList();
    sRequest.m_qFunctionFiles = GetFunctionFileList();
    sRequest.m_qFunctionVariableNames = GetFunctionVariableNames();
    sRequest.m_bReadTransient = IsReadTransient();
    sRequest.m_sDisplayFile = GetDisplayFileName();
    sRequest.m_sFieldViewRestartFile = m_sFieldViewRestartFile;

    const SPlot3DDataChoice sChoice = DataChooserHook() ? DataChooserHook()(sRequest) : CPlot3DDialog::Choose(sRequest);
    if (!sChoice.m_bAccepted)
        return false;

    const bool bNoData = GetGridFile().isEmpty() && GetGridFileList().isEmpty();
    const bool bRestart = sChoice.m_bFieldViewRestartLoaded;
    // A loaded restart document takes precedence: the display file is then not applied, even if
    // one was chosen.
    const bool bDisplay = !bRestart && !sChoice.m_sDisplayFile.isEmpty();
    // Here a restart or display is applied to the data already present, so it is refused when
    // there are none. Without either of them the choice falls through to a normal read.
    if (sChoice.m_bNoDataRead && (bRestart || bDisplay)) {
        if (bNoData) {
            UserPrompt()->Warning(CPlot3DSimulation::Tr("No Data Read"),
                                  CPlot3DSimulation::Tr("The simulation has no data loaded.\n\n'No Data Read' applies a display on "
                                           "top of existing data \u2014 load data first, or uncheck 'No Data Read'."));
            return false;
        }
        if (bRestart) {
            m_sFieldViewRestartFile = sChoice.m_sFieldViewRestartFile;
            // The second argument tells the two uses apart: false when applied to existing data,
            // true after a read.
            return ApplyRestartDocument(sChoice.m_qFieldViewRestart, false);
        }
        return ApplyDisplayFileToViews(sChoice.m_sDisplayFile);
    }

    if (sChoice.m_qGridFilePacks.isEmpty())
        return false;
    const CDataPack& qFirst = sChoice.m_qGridFilePacks.first();
    const QString sGrid = qFirst.GetString("FileName", QString());
    if (sGrid.isEmpty())
        return false;

    const QFileInfo qFolder(QFileInfo(sGrid).absolutePath());
    const QString sOldName = GetName();
    const QString sOldToolTip = GetToolTip();
    // A grid in the folder wing gives the name wing-Plot3D. Name and tool tip are set before the
    // read and put back if it fails.
    SetName(qFolder.fileName() + "-Plot3D");
    SetToolTip(qFolder.absoluteFilePath());
    if (!ReadFileSets(sChoice.m_qGridFilePacks, sChoice.m_qQFilePacks, sChoice.m_qFunctionFilePacks,
                      sChoice.m_bReadTransient)) {
        SetName(sOldName);
        SetToolTip(sOldToolTip);
        return false;
    }
    if (bRestart) {
        m_sFieldViewRestartFile = sChoice.m_sFieldViewRestartFile;
        // The results of applying the restart or display are not passed on: the data has been read
        // by then, and that is what this method reports.
        ApplyRestartDocument(sChoice.m_qFieldViewRestart, true);
    } else if (bDisplay && QFileInfo(sChoice.m_sDisplayFile).isFile()) {
        ApplyDisplayFileToViews(sChoice.m_sDisplayFile);
    }
    return true;
}

// The first grid replaces the old data and must succeed; it also gets all the function files.
// Further grids are appended, and one that fails is reported and passed over while the result
// stays true.
bool CPlot3DSimulation::ReadFileSets(const QVector<CDataPack>& qGrids, const QVector<CDataPack>& qQs,
                                     const QVector<CDataPack>& qFunctions, bool bReadTransient)
{
    if (qGrids.isEmpty())
        return false;
    const CDataPack qEmpty;
    if (!ReadData(qGrids.first(), qQs.isEmpty() ? qEmpty : qQs.first(), qFunctions, bReadTransient, false)) {
        UserPrompt()->Critical(CPlot3DSimulation::Tr("Read Data"), m_sReadError);
        return false;
    }
    for (int i = 1; i < qGrids.size(); ++i) {
        if (qGrids[i].GetString("FileName", QString()).isEmpty())
            continue;
        // Q sets belong to grids by position. With three grids and two Q sets the third grid is
        // read without a Q file.
        if (!ReadData(qGrids[i], i < qQs.size() ? qQs[i] : qEmpty, {}, bReadTransient, true))
            UserPrompt()->Critical(CPlot3DSimulation::Tr("Read Data"), m_sReadError);
    }
    return true;
}

bool CPlot3DSimulation::LoadData()
{
    return ReadDataWithDialog();
}

namespace {

// Why a Q or function file that a simulation names cannot be read with its
// grid any more (gone, cut short, another kind, other block dimensions);
// empty when it can. The texts are those of the data reading's own check.
QString Plot3DSolutionFileProblem(const QString& sFile, bool bQFile, const QVector<IVector3D>& qDims)
{
    const int nType = QFileInfo(sFile).isFile() ? DetectSolutionFileType(sFile) : 0;
    // The type is tested before the dimensions, so that a file of another kind is named as such
    // and not as a mismatch with the grid.
    if (bQFile ? !IsQFileType(nType) : !IsFunctionFileType(nType))
        return Plot3DUnreadableSolutionText(sFile, bQFile);
    if (ReadSolutionBlockDimensions(sFile) != qDims)
        return bQFile ? CPlot3DSimulation::Tr("Q file %1 does not match its grid file").arg(sFile)
                      : CPlot3DSimulation::Tr("Function file %1 does not match its grid file").arg(sFile);
    return QString();
}

// Leaves out of a solution set the files that no longer read with the grid:
// a single file marks the set left out (a Q set: not valid), files of a
// series leave the series. Each problem is added to qProblems.
void DropUnreadableSolutionFiles(CDataPack& qSet, bool bQFile, bool bReadTransient, const QVector<IVector3D>& qDims,
                                 QStringList& qProblems)
{
    const QString sFile = qSet.GetString("FileName", QString());
    if (bReadTransient && qSet.GetBool("IsTransient", true)) {
        const QStringList qSeries = qSet.GetStringList("TransientFileList", QStringList());
        const QVector<qint64> qCodes = qSet.GetIntVector("TransientTimeCodeList", {});
        // This is the same condition by which SetFiles chooses the series, so the files tested
        // here are those that ReadData will use.
        if (!qSeries.isEmpty() && qSeries.size() == qCodes.size()) {
            QStringList qKept;
            QVector<qint64> qKeptCodes;
            for (int i = 0; i < qSeries.size(); ++i) {
                const QString sWhy = Plot3DSolutionFileProblem(qSeries[i], bQFile, qDims);
                if (sWhy.isEmpty()) {
                    qKept << qSeries[i];
                    qKeptCodes << qCodes[i];
                } else {
                    qProblems << sWhy;
                }
            }
            // Names and codes are shortened together; with unequal lengths SetFiles would ignore
            // the series and fall back on the single file.
            qSet.SetStringList("TransientFileList", qKept, QStringList());
            qSet.SetIntVector("TransientTimeCodeList", qKeptCodes, {});
            // An emptied series would also send SetFiles to the single FileName, so the whole set
            // is switched off. For a Q file this writes IsValid = false, for a function file
            // IsLeftOut = true; the last argument is the default of each entry.
            if (qKept.isEmpty())
                qSet.SetBool(bQFile ? "IsValid" : "IsLeftOut", !bQFile, bQFile);
            return;
        }
    }
    const QString sWhy = Plot3DSolutionFileProblem(sFile, bQFile, qDims);
    if (!sWhy.isEmpty()) {
        qProblems << sWhy;
        qSet.SetBool(bQFile ? "IsValid" : "IsLeftOut", !bQFile, bQFile);
    }
}

} // namespace

// Rebuilds the file sets from the stored names and runs a replacing read on them. On failure the
// reason is left in m_sReadError and it is up to the caller to show it.
bool CPlot3DSimulation::ReloadData()
{
    const QString sGrid = GetGridFile();
    if (sGrid.isEmpty()) {
        m_sReadError = CPlot3DSimulation::Tr("The simulation names no grid file");
        return false;
    }
    const bool bTransient = IsReadTransient();
    CDataPack qGrid = ReadPlot3DFileSetInfo(sGrid);
    // The file set information comes from the file, but which blocks to read is the simulation's
    // own choice and has to be added before the read.
    qGrid.SetIntVector("FileIndexList", GetGridFileIndexList(), {});
    const QVector<IVector3D> qDims = qGrid.GetIVector3DList("GridDimList", {});
    // The file type is remembered by name: a binary grid cut short since it
    // was first read is probed again (the probe checks the file's size).
    const qint32 nGridType = qint32(qGrid.GetInt("FileType", 0));
    // ASCII grids are exempt from the second probe and rest on the pack being valid and having
    // dimensions.
    if (!IsValidGridPack(qGrid) || qDims.isEmpty() ||
        (!IsASCIIGridType(nGridType) && !DetectGridFileType(sGrid, nGridType))) {
        m_sReadError = CPlot3DSimulation::Tr("The grid file %1 could not be read").arg(sGrid);
        return false;
    }
    // The files named were fine when the case was made; each one that no
    // longer reads with the grid is left out and named, the rest is read.
    QStringList qProblems;
    CDataPack qQ;
    if (!GetQFile().isEmpty()) {
        qQ = ReadPlot3DFileSetInfo(GetQFile());
        DropUnreadableSolutionFiles(qQ, true, bTransient, qDims, qProblems);
    }
    QVector<CDataPack> qFunctions;
    const QVector<QStringList> qNames = GetFunctionVariableNames();
    const QStringList qFiles = GetFunctionFileList();
    for (int i = 0; i < qFiles.size(); ++i) {
        CDataPack qF = ReadPlot3DFileSetInfo(qFiles[i]);
        // ReadData takes the variable names from the pack and stores them again, so without this
        // line a reload would lose them. Files beyond the stored name lists get an empty list and
        // with it default names.
        qF.SetStringList("VariableNameList", i < qNames.size() ? qNames[i] : QStringList(), QStringList());
        DropUnreadableSolutionFiles(qF, false, bTransient, qDims, qProblems);
        qFunctions << qF;
    }
    const bool bRead = ReadData(qGrid, qQ, qFunctions, bTransient, false);
    // The warning is given only for a read that succeeded. After a failed one the caller reports
    // m_sReadError, and a text saying that the case was read would be wrong.
    if (bRead && !qProblems.isEmpty())
        UserPrompt()->Warning(CPlot3DSimulation::Tr("Read Data"),
                              CPlot3DSimulation::Tr("%1\n\nThe case was read without %2.")
                                  .arg(qProblems.join("\n"))
                                  .arg(qProblems.size() == 1 ? CPlot3DSimulation::Tr("that file")
                                                             : CPlot3DSimulation::Tr("those files")));
    return bRead;
}

QByteArray CPlot3DSimulation::Serialize() const
{
    QByteArray qResult;
    QDataStream qStream(&qResult, QIODevice::WriteOnly);
    qStream.setByteOrder(QDataStream::BigEndian);
    // The base class state is written as one byte array, which carries its own length. Deserialize
    // takes it out the same way before it hands it to the base class.
    qStream << ISimulation::Serialize();
    return qResult;
}

void CPlot3DSimulation::LocateMovedDataFiles()
{
    const QString sOldGrid = GetGridFile();
    const QString sGrid = DataFilePlace::LocateFor(this, sOldGrid);
    if (sGrid != sOldGrid) {
        SetGridFile(sGrid);
        // The directory follows the grid's move from its old to its new path, so the old name must
        // still be at hand after SetGridFile.
        SetString("Directory", DataFilePlace::FollowDirectory(GetString("Directory", QString()), sOldGrid, sGrid),
                  QString());
        // The name and tool tip a read gave after the data's folder follow
        // it to its new place; names the user gave stay.
        const QFileInfo qOld(QFileInfo(sOldGrid).absolutePath());
        const QFileInfo qNew(QFileInfo(sGrid).absolutePath());
        if (GetString("ToolTip", QString()) == qOld.absoluteFilePath())
            SetToolTip(qNew.absoluteFilePath());
        // When the data moved from the folder wing to wing2, the name wing-Plot3D becomes
        // wing2-Plot3D, while a name such as My case does not match and is kept.
        if (GetName() == qOld.fileName() + "-Plot3D")
            SetName(qNew.fileName() + "-Plot3D");
    }
    // The Q file and each function file are located on their own, whether or not the grid has
    // moved.
    SetQFile(DataFilePlace::LocateFor(this, GetQFile()));
    QStringList qFunctions = GetFunctionFileList();
    for (QString& sFile : qFunctions)
        sFile = DataFilePlace::LocateFor(this, sFile);
    SetFunctionFileList(qFunctions);
}

// Restores the stored properties and then reads the data they name. A false result with an empty
// m_sLastError means that the user has already been told.
bool CPlot3DSimulation::Deserialize(QByteArray& qData, double dVersion)
{
    QDataStream qStream(qData);
    qStream.setByteOrder(QDataStream::BigEndian);
    QByteArray qBase;
    qStream >> qBase;
    if (qStream.status() != QDataStream::Ok) {
        m_sLastError = CPlot3DSimulation::Tr("the simulation data is damaged.");
        return false;
    }
    if (!ISimulation::Deserialize(qBase, dVersion))
        return false;
    UpdateViewItems(-1, -1);
    // Must come before the files are located: the directory can follow a moved grid only if it is
    // already set.
    if (GetString("Directory", QString()).isEmpty() && !GetGridFile().isEmpty())
        SetString("Directory", QFileInfo(GetGridFile()).absolutePath(), QString());
    LocateMovedDataFiles();
    // The first view for which a display file is loaded ends the restore with success, and the
    // reload below is not run.
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId))
        if (LoadDisplayFileDialog(nView))
            return true;
    // The reload therefore reads the grid and Q file only. TakeFunctionFilesOfIdentity can put
    // function files back from an identity record.
    SetFunctionFileList(QStringList());
    // A simulation saved without data is restored completely at this point.
    if (GetGridFile().isEmpty())
        return true;
    // A copy of the file in another place may name data files that are not
    // there. Without its grid nothing opens: the message names the grid and
    // the Q file when that was not found either. A missing Q file alone is
    // left out by the read below, which says so.
    if (!QFileInfo(GetGridFile()).isFile()) {
        QString sMessage = CPlot3DSimulation::Tr("The grid file %1 could not be read").arg(GetGridFile());
        if (!GetQFile().isEmpty() && !QFileInfo(GetQFile()).isFile())
            sMessage += CPlot3DSimulation::Tr("\n\nThe Q file %1 was not found either.").arg(GetQFile());
        UserPrompt()->Critical(CPlot3DSimulation::Tr("Read Data"), sMessage);
        m_sLastError.clear();
        return false;
    }
    if (ReloadData())
        return true;
    // The simulation file itself read: the data file it names is what
    // failed, and the message says which and why (no second message
    // blames the simulation file).
    UserPrompt()->Critical(CPlot3DSimulation::Tr("Read Data"), m_sReadError);
    m_sLastError.clear();
    return false;
}

// Only integration filters of type 4 or 5 are prepared. Both get the force variables as
// coordinates, and type 4 also gets a projection direction from the angle of attack.
void CPlot3DSimulation::InitDataFilter(CDataFilter* pFilter)
{
    auto* pForce = dynamic_cast<CIntegrationDataFilter*>(pFilter);
    if (!pForce || (pFilter->GetType() != 4 && pFilter->GetType() != 5))
        return;
    pForce->SetCoordinateVariables(CIntegrationDataFilter::FindForceVariables(GetId()));
    if (pFilter->GetType() != 4)
        return;
    // The Q file's header gives the angle in degrees.
    const double a = GetAngleOfAttack() * M_PI / 180.0;
    // This is the unit vector at right angles to a stream along (cos a, 0, sin a), in the x-z
    // plane. At 0 degrees it is (0, 0, 1), at 10 degrees about (-0.174, 0, 0.985).
    pFilter->SetPropertyDVector3D("ProjectDirection", DVector3D(-std::sin(a), 0.0, std::cos(a)));
}
