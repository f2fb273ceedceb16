// Result loading of the unstructured simulations: analysing a results folder
// (echo file, layout lists, CGNS files and series), the blocks, solutions and
// time steps built from it, the reload, later time steps and the CGNS import.
#include "simulation/unstructured/unssimulation.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemviewer.h"
#include "analysis/datafiltermanager.h"
#include "core/item.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "grid/cgnsfile.h"
#include "grid/fvlayout.h"
#include "grid/gridio.h"
#include "grid/gridmanager.h"
#include "grid/unstructuredgridio.h"
#include "mainwindow/widgetmanager.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/displayfileofferpause.h"
#include "simulation/displaystatefile.h"
#include "simulation/unstructured/echofile.h"
#include "simulation/reloadranges.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

namespace {

QString UnsResultsTr(const char* szText)
{
    return QCoreApplication::translate("CUnsSimulation", szText);
}

void ShowUnsAnalyzeError(const QString& sText)
{
    UserPrompt()->Critical(UnsResultsTr("Analyze Error"), sText);
}

// Puts the process's current directory back where it was when the guard was
// made, at the latest when it goes out of scope.
class CUnsCurrentDirectoryGuard
{
public:
    CUnsCurrentDirectoryGuard() : m_sDirectory(QDir::currentPath()) {}
    ~CUnsCurrentDirectoryGuard() { Restore(); }
    void Restore()
    {
        if (!m_bRestored)
            QDir::setCurrent(m_sDirectory);
        m_bRestored = true;
    }

private:
    QString m_sDirectory;
    bool m_bRestored = false;
};

// The folder a "Directory" names: a file stands for its folder.
QString UnsResultsFolderOf(const QString& sDirectory)
{
    if (sDirectory.isEmpty())
        return QString();
    const QFileInfo qFileInfo(sDirectory);
    return qFileInfo.isFile() ? qFileInfo.absolutePath() : sDirectory;
}

// The start folder of the choosers: the recent folder while it exists.
QString UnsResultsStartFolder()
{
    QString sRecent = CPreferences::Instance().GetString("IO.RecentDirectory", QString());
    if (!sRecent.isEmpty() && !QFileInfo(sRecent).isDir())
        sRecent.clear();
    return FirstDialogDirectory(sRecent);
}

void StoreUnsRecentDirectory(const QString& sDirectory)
{
    CPreferences& qPreferences = CPreferences::Instance();
    qPreferences.SetRecentDirectory(sDirectory);
    qPreferences.Save("Tamrel", "Orvik");
}

QVector<qint64> UnsSimulationViews(qint64 nSimulationId)
{
    QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(nSimulationId);
    std::sort(qViews.begin(), qViews.end());
    qViews.removeAll(-1);
    return qViews;
}

QStringList SortedUnsNames(const QSet<QString>& qNames)
{
    QStringList qSorted(qNames.begin(), qNames.end());
    qSorted.sort(Qt::CaseSensitive);
    return qSorted;
}

const char* const s_szEchoMovingGridQuestion =
    "This simulation contains multiple time steps.\n\nDoes this simulation use a moving grid?\n\n"
    "Select 'Yes' if the mesh changes at each time step.\n"
    "Select 'No' if only the solution evolves (static grid) - this will be faster.";
const char* const s_szFolderMovingGridQuestion =
    "This folder contains a transient simulation with multiple time steps.\n\n"
    "Does this simulation use a moving grid?\n\n"
    "Select 'Yes' if the mesh changes at each time step.\n"
    "Select 'No' if only the solution evolves (static grid) - this will be faster.";

bool AskUnsMovingGrid(const char* szQuestion)
{
    return UserPrompt()->Question(UnsResultsTr("Transient Simulation"), UnsResultsTr(szQuestion));
}

// Registers one grid per block of the map at the time: zone blocks (bZoned)
// by their zone, others as the whole file.
void RegisterUnsStepGrids(qint64 nSimulationId, const UnsBlockMap& qBlocks, bool bZoned, const QString& sFile,
                          qint64 nStep)
{
    CGridManager* pGrids = CGridManager::Instance();
    for (auto it = qBlocks.cbegin(); it != qBlocks.cend(); ++it) {
        if (bZoned)
            pGrids->addUnstructuredGridIndexed(nSimulationId, it.key(), it.value(), sFile, it.value(),
                                               IVector3D(1, 1, 1), IVector3D(1, 1, 1), double(nStep));
        else
            pGrids->addUnstructuredGrid(nSimulationId, it.key(), it.value(), sFile, IVector3D(1, 1, 1),
                                        IVector3D(1, 1, 1), double(nStep));
    }
}

// What one analysis learns about the CGNS files it reads, each file asked
// once however many lists, steps or entries name it: a folder of many steps
// over a few files, or a list naming one file many times, costs one probe per
// distinct file.
class CUnsCgnsProbes
{
public:
    // The vertex count of each zone (one entry for a file without zones);
    // empty when the library cannot open the file, or a zone has no vertices
    // or unreadable sections.
    const QVector<qint64>& ZoneVertices(const QString& sFile)
    {
        SProbe& s = m_qProbes[sFile];
        if (s.m_bGrid)
            return s.m_qZoneVertices;
        s.m_bGrid = true;
        {
            CCGNSFile qProbe;
            if (!qProbe.Open(sFile))
                return s.m_qZoneVertices;
        }
        QList<qint32> qZones = ReadCGNSZones(sFile).keys();
        if (qZones.isEmpty())
            qZones << 1;
        QVector<qint64> qCounts;
        for (qint32 nZone : qZones) {
            qint64 nVertices = 0;
            qint64 nCells = 0;
            int nCoordinates = 0;
            if (ReadCGNSGridSizes({sFile}, 1, nZone, nVertices, nCells, nCoordinates) != 0 || nVertices <= 0)
                return s.m_qZoneVertices;
            qCounts << nVertices;
        }
        s.m_qZoneVertices = qCounts;
        return s.m_qZoneVertices;
    }
    bool IsReadable(const QString& sFile) { return !ZoneVertices(sFile).isEmpty(); }
    // The first of the files whose grid cannot be read; empty when all read.
    QString FindUnreadable(const QStringList& qFiles)
    {
        for (const QString& sFile : qFiles)
            if (!IsReadable(sFile))
                return sFile;
        return QString();
    }
    bool HasFlow(const QString& sFile)
    {
        SProbe& s = m_qProbes[sFile];
        if (s.m_nFlow < 0)
            s.m_nFlow = HasFlowSolution(sFile) ? 1 : 0;
        return s.m_nFlow == 1;
    }
    // Adds the file's boundary names to qNames.
    void AddNames(const QString& sFile, QSet<QString>& qNames)
    {
        SProbe& s = m_qProbes[sFile];
        if (!s.m_bNames) {
            CGridIO().LoadGridInfo(sFile, s.m_qNames);
            s.m_bNames = true;
        }
        qNames.unite(s.m_qNames);
    }
    // The zone vertex counts of the files one after the other: two steps
    // with the same signature can share one grid.
    QVector<qint64> Signature(const QStringList& qFiles)
    {
        QVector<qint64> q;
        for (const QString& sFile : qFiles)
            q << ZoneVertices(sFile);
        return q;
    }
    int ProbedCount() const { return m_qProbes.size(); }

private:
    struct SProbe
    {
        bool m_bGrid = false;
        QVector<qint64> m_qZoneVertices;
        int m_nFlow = -1;
        bool m_bNames = false;
        QSet<QString> m_qNames;
    };
    QHash<QString, SProbe> m_qProbes;
};

qint64 UnsVertexTotal(const QVector<qint64>& qSignature)
{
    qint64 n = 0;
    for (qint64 v : qSignature)
        n += v;
    return n;
}

// The first of the files whose grid cannot be read (the library cannot open
// it, or a zone has no vertices or unreadable sections); empty when all read.
QString FindUnreadableCgnsFile(const QStringList& qFiles)
{
    CUnsCgnsProbes qProbes;
    return qProbes.FindUnreadable(qFiles);
}

const char* const s_szLayoutHeader = "FIELDVIEW LAYOUT 1";

// More CGNS files than one list may name: a list beyond it is refused before
// any of its files is opened.
constexpr int MaxLayoutListFiles = 100000;

// Whether the file begins with the layout list's header line.
bool HasLayoutHeader(const QString& sList)
{
    QFile qFile(sList);
    if (!qFile.open(QIODevice::ReadOnly))
        return false;
    QByteArray qLine = qFile.readLine(256);
    while (qLine.endsWith('\n') || qLine.endsWith('\r'))
        qLine.chop(1);
    return qLine == s_szLayoutHeader;
}

// The message for a layout list whose lines can be used: its header, its
// count and every file it names; empty when it can. Files already probed
// are not opened again.
QString LayoutListProblem(const QString& sList, const QStringList& qFiles, CUnsCgnsProbes& qProbes)
{
    if (!HasLayoutHeader(sList))
        return UnsResultsTr("The layout list %1 does not begin with \"%2\".").arg(sList, s_szLayoutHeader);
    if (qFiles.size() > MaxLayoutListFiles)
        return UnsResultsTr("The layout list %1 names %2 CGNS files, more than the %3 a list may name.")
            .arg(sList)
            .arg(qFiles.size())
            .arg(MaxLayoutListFiles);
    const QString sUnreadable = qProbes.FindUnreadable(qFiles);
    if (!sUnreadable.isEmpty())
        return UnsResultsTr("Failed to read the grid of CGNS file: %1 (named by %2)").arg(sUnreadable, sList);
    // A step's solutions span all the files of its list: when one of them
    // holds a flow solution, a file without one would leave its part of the
    // step without values. A list of one file cannot disagree with itself,
    // so its file is not opened once more for that.
    if (qFiles.size() < 2)
        return QString();
    QString sWithout;
    bool bSolution = false;
    for (const QString& sFile : qFiles) {
        if (qProbes.HasFlow(sFile))
            bSolution = true;
        else if (sWithout.isEmpty())
            sWithout = sFile;
    }
    if (bSolution && !sWithout.isEmpty())
        return UnsResultsTr("Failed to read the flow solution of CGNS file: %1 (named by %2)").arg(sWithout, sList);
    return QString();
}

// The message for a layout list that names no CGNS file.
QString EmptyLayoutListText(const QString& sList)
{
    return UnsResultsTr("The layout list %1 names no CGNS file (no line ends in \".cgns\").").arg(sList);
}

// The grid file of a layout list's blocks: its one CGNS file, or the list
// itself when it names several, so that the grid holds the same vertices as
// the solutions over all of them.
QString LayoutGridFile(const QString& sList, const QStringList& qFiles)
{
    return qFiles.size() == 1 ? qFiles.first() : sList;
}

// The absolute paths of the folder's layout lists in name order.
QStringList AbsoluteLayoutLists(const QString& sFolder)
{
    QStringList qLists;
    const QDir qDir(sFolder);
    for (const QString& sName : ListResultFiles(sFolder, "*.fvlayout"))
        qLists << QFileInfo(qDir.absoluteFilePath(sName)).absoluteFilePath();
    return qLists;
}

// The lists' files, read once for a whole analysis; the lists that could
// not be opened are added to pUnopened.
QVector<QStringList> ReadUnsLayoutLists(const QStringList& qLists, QSet<QString>* pUnopened = nullptr)
{
    QVector<QStringList> qFiles;
    for (const QString& sList : qLists) {
        bool bOpened = false;
        qFiles << ReadFvlayoutFileQuiet(sList, &bOpened);
        if (!bOpened && pUnopened)
            pUnopened->insert(sList);
    }
    return qFiles;
}

// Why a list that gives no file cannot be used.
QString EmptyLayoutListProblem(const QString& sList, bool bOpened)
{
    if (!bOpened)
        return UnsResultsTr("Failed to open the layout list %1 for reading.").arg(sList);
    if (!HasLayoutHeader(sList))
        return UnsResultsTr("The layout list %1 does not begin with \"%2\".").arg(sList, s_szLayoutHeader);
    return EmptyLayoutListText(sList);
}

// The progress of probing the lists' distinct files; it is shown only when
// more than one file is to be read.
int DistinctUnsFiles(const QVector<QStringList>& qFiles)
{
    QSet<QString> qDistinct;
    for (const QStringList& q : qFiles)
        for (const QString& sFile : q)
            qDistinct.insert(sFile);
    return qDistinct.size();
}

QString ProbeProgressLabel(int nFiles)
{
    return UnsResultsTr("Reading the grids of %1 CGNS files...").arg(nFiles);
}

// Probes the list's files one by one, reporting each new one; false once
// the user cancelled.
bool ProbeUnsFiles(const QStringList& qFiles, CUnsCgnsProbes& qProbes, CPromptProgress* pProgress)
{
    for (const QString& sFile : qFiles) {
        const int nBefore = qProbes.ProbedCount();
        qProbes.IsReadable(sFile);
        if (pProgress && qProbes.ProbedCount() != nBefore && !pProgress->Step(qProbes.ProbedCount()))
            return false;
    }
    return true;
}

void ShowUnreadableCgnsFile(const QString& sFile)
{
    ShowUnsAnalyzeError(UnsResultsTr("Failed to read the grid of CGNS file: %1").arg(sFile));
}

// The message for a series or step file that cannot be used: its grid, or
// (the grid read) its flow solution.
QString UnusableStepText(const QString& sFile, CUnsCgnsProbes& qProbes)
{
    if (!qProbes.IsReadable(sFile))
        return UnsResultsTr("Failed to read the grid of CGNS file: %1").arg(sFile);
    return UnsResultsTr("Failed to read the flow solution of CGNS file: %1").arg(sFile);
}

// Whether the series can be analysed: without one the message sNoSeries
// is shown; a file of it that is not among the files with a flow solution
// (missing, cut short, no CGNS or without a solution) is named, with what
// could not be read.
bool IsUsableUnsSeries(const UnsTimeSeries& qSeries, const QStringList& qFlowFiles, const QString& sNoSeries)
{
    if (qSeries.isEmpty()) {
        ShowUnsAnalyzeError(sNoSeries);
        return false;
    }
    CUnsCgnsProbes qProbes;
    for (const QString& sFile : qSeries)
        if (!qFlowFiles.contains(sFile)) {
            ShowUnsAnalyzeError(UnusableStepText(sFile, qProbes));
            return false;
        }
    const QString sUnreadable = qProbes.FindUnreadable(QStringList(qSeries.begin(), qSeries.end()));
    if (!sUnreadable.isEmpty()) {
        ShowUnreadableCgnsFile(sUnreadable);
        return false;
    }
    return true;
}

// How a step of a layout list is named in messages: its one CGNS file with
// the list, or the list of several files.
QString UnsStepName(const QString& sList, const QStringList& qFiles)
{
    return qFiles.size() == 1 ? UnsResultsTr("%1 (named by %2)").arg(qFiles.first(), sList) : sList;
}

// A later step of a fixed grid whose grid has other vertex counts than the
// first step's: the user is asked whether the steps form a moving grid.
// True to read them so; false after telling why the step is refused.
bool AcceptOtherStepGrid(const QString& sFile, const QVector<qint64>& qStep, const QVector<qint64>& qFirst)
{
    const qint64 nStep = UnsVertexTotal(qStep), nFirst = UnsVertexTotal(qFirst);
    if (UserPrompt()->Question(UnsResultsTr("Transient Simulation"),
                               UnsResultsTr("The grid of the time step %1 has %2 vertices in %3 zones where the "
                                            "first time step's grid has %4 vertices in %5 zones.\n\nRead the time "
                                            "steps as a moving grid, each on its own grid?")
                                   .arg(sFile)
                                   .arg(nStep)
                                   .arg(qStep.size())
                                   .arg(nFirst)
                                   .arg(qFirst.size())))
        return true;
    ShowUnsAnalyzeError(UnsResultsTr("The time step %1 was not read: its grid has %2 vertices where the first time "
                                     "step's grid has %3, so its values cannot be shown on a fixed grid.")
                            .arg(sFile)
                            .arg(nStep)
                            .arg(nFirst));
    return false;
}

// The steps met so far: their times and the grid files of their blocks.
struct SUnsStepGrid
{
    qint64 m_nStep;
    QString m_sGrid;
};

// The layout lists (absolute paths) as one result: the first list gives the
// blocks, every list its step and solutions, and with a moving grid every
// list (the first one too) one grid per block at its step. bNeedBlocks fails
// on an empty block map. A fixed grid whose later step has other vertex
// counts is read as moving after asking, else refused.
bool AnalyzeUnsLayoutLists(CUnsSimulation& qSimulation, const QStringList& qLists, const char* szQuestion,
                           const UnsWallMap& qWalls, bool bNeedBlocks)
{
    bool bMovingGrid = qLists.size() > 1 ? AskUnsMovingGrid(szQuestion) : true;
    QSet<QString> qUnopened;
    const QVector<QStringList> qAllFiles = ReadUnsLayoutLists(qLists, &qUnopened);
    const int nDistinct = DistinctUnsFiles(qAllFiles);
    std::unique_ptr<CPromptProgress> pProgress;
    if (nDistinct > 1)
        pProgress = std::make_unique<CPromptProgress>(UnsResultsTr("Analyze"), ProbeProgressLabel(nDistinct),
                                                      nDistinct);
    CUnsCgnsProbes qProbes;
    QSet<QString> qNames;
    UnsBlockMap qBlocks;
    bool bZoned = false;
    bool bFirst = true;
    QVector<qint64> qFirstSignature;
    QVector<SUnsStepGrid> qSteps;
    for (int l = 0; l < qLists.size(); ++l) {
        const QString& sList = qLists[l];
        const QStringList& qFiles = qAllFiles[l];
        const qint32 nStep = ReadLayoutListStep(sList);
        qSimulation.EnterTimeStep(nStep);
        if (qFiles.isEmpty()) {
            ShowUnsAnalyzeError(EmptyLayoutListProblem(sList, !qUnopened.contains(sList)));
            return false;
        }
        if (qFiles.size() <= MaxLayoutListFiles && !ProbeUnsFiles(qFiles, qProbes, pProgress.get()))
            return false;
        const QString sProblem = LayoutListProblem(sList, qFiles, qProbes);
        if (!sProblem.isEmpty()) {
            ShowUnsAnalyzeError(sProblem);
            return false;
        }
        for (const QString& sFile : qFiles)
            qProbes.AddNames(sFile, qNames);
        if (!qSimulation.AcceptBCNames(SortedUnsNames(qNames)))
            return false;
        const QString sGrid = LayoutGridFile(sList, qFiles);
        if (bFirst) {
            bZoned = ReadCGNSZones(qFiles.first()).size() >= 2;
            qBlocks = qSimulation.CreateBlocksFromCgns(qFiles.first(), sGrid, qNames, qWalls);
            if (bNeedBlocks && qBlocks.isEmpty())
                return false;
            qFirstSignature = qProbes.Signature(qFiles);
            if (bMovingGrid && qLists.size() > 1)
                RegisterUnsStepGrids(qSimulation.GetId(), qBlocks, bZoned, sGrid, nStep);
        } else {
            if (!bMovingGrid) {
                const QVector<qint64> qSignature = qProbes.Signature(qFiles);
                if (qSignature != qFirstSignature) {
                    if (!AcceptOtherStepGrid(UnsStepName(sList, qFiles), qSignature, qFirstSignature))
                        return false;
                    // Every step met so far gets its own grid, the first
                    // one too: a time before the first moving level would
                    // otherwise take that level's grid.
                    bMovingGrid = true;
                    for (const SUnsStepGrid& s : qSteps)
                        RegisterUnsStepGrids(qSimulation.GetId(), qBlocks, bZoned, s.m_sGrid, s.m_nStep);
                }
            }
            if (bMovingGrid)
                RegisterUnsStepGrids(qSimulation.GetId(), qBlocks, bZoned, sGrid, nStep);
        }
        qSteps.append({nStep, sGrid});
        qSimulation.RegisterSolutions(qFiles, sList, nStep);
        bFirst = false;
    }
    qSimulation.SetMovingGridResults(bMovingGrid && qLists.size() > 1);
    return true;
}

// The log items of the echo file's log entries: a path that is a file gives
// one item; otherwise its last part is a prefix of the files of its folder.
void AddUnsEchoLogItems(CUnsSimulation& qSimulation, const CEchoFile& qEcho)
{
    for (const SEchoLog& sLog : qEcho.m_qLogList) {
        if (sLog.sPath.isEmpty())
            continue;
        const QFileInfo qPath(sLog.sPath);
        if (qPath.isFile()) {
            qSimulation.AddLogItem(sLog.sName.isEmpty() ? qPath.baseName() : sLog.sName, sLog.sPath);
            continue;
        }
        // A folder, or a prefix without a file part, names no log file.
        const QString sPrefix = qPath.fileName();
        if (qPath.isDir() || sPrefix.isEmpty() || sLog.sPath.endsWith('/'))
            continue;
        const QString sFolder = qPath.absolutePath();
        if (!QFileInfo(sFolder).isDir())
            continue;
        for (const QString& sName : ListResultFiles(sFolder, "*")) {
            if (!sName.startsWith(sPrefix, Qt::CaseSensitive))
                continue;
            const QFileInfo qFile(QDir(sFolder).absoluteFilePath(sName));
            qSimulation.AddLogItem(sLog.sName.isEmpty() ? qFile.completeBaseName() : sLog.sName,
                                   qFile.absoluteFilePath());
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// What a folder holds

QStringList ListResultFiles(const QString& sDirectory, const QString& sPattern)
{
    if (sDirectory.isEmpty() || !QFileInfo(sDirectory).isDir())
        return {};
    QDir qDir(sDirectory);
    qDir.setNameFilters({sPattern});
    qDir.setFilter(QDir::Files);
    qDir.setSorting(QDir::Unsorted);
    QStringList qNames = qDir.entryList();
    std::sort(qNames.begin(), qNames.end(), [](const QString& a, const QString& b) {
        const int n = QString::compare(a.toLower(), b.toLower(), Qt::CaseSensitive);
        return n != 0 ? n < 0 : QString::compare(a, b, Qt::CaseSensitive) < 0;
    });
    return qNames;
}

bool ReadCgnsSeriesStep(const QString& sFileName, qint64& nStep)
{
    static const QRegularExpression s_qSeriesPattern(QStringLiteral(".*[-.]t(\\d+)\\.cgns$"));
    const QRegularExpressionMatch qMatch = s_qSeriesPattern.match(sFileName);
    if (!qMatch.hasMatch())
        return false;
    bool bOk = false;
    const qint64 n = qMatch.captured(1).toLongLong(&bOk, 10);
    if (!bOk)
        return false;
    nStep = n;
    return true;
}

qint32 ReadLayoutListStep(const QString& sFileName)
{
    static const QRegularExpression s_qListPattern(QStringLiteral(".*[-.]t(\\d+)\\.fvlayout$"));
    const QRegularExpressionMatch qMatch = s_qListPattern.match(QFileInfo(sFileName).fileName());
    if (!qMatch.hasMatch())
        return 0;
    bool bOk = false;
    const qint32 n = qMatch.captured(1).toInt(&bOk, 10);
    return bOk ? n : 0;
}

UnsTimeSeries FindCgnsTimeSeries(const QString& sDirectory)
{
    UnsTimeSeries qSeries;
    const QDir qDir(sDirectory);
    for (const QString& sName : ListResultFiles(sDirectory, "*.cgns")) {
        qint64 nStep = 0;
        if (ReadCgnsSeriesStep(sName, nStep))
            qSeries[nStep] = QFileInfo(qDir.absoluteFilePath(sName)).absoluteFilePath();
    }
    if (qSeries.size() < 2)
        qSeries.clear();
    return qSeries;
}

QStringList FindFlowSolutionFiles(const QString& sDirectory)
{
    QStringList qFiles;
    const QDir qDir(sDirectory);
    for (const QString& sName : ListResultFiles(sDirectory, "*.cgns")) {
        const QString sPath = QFileInfo(qDir.absoluteFilePath(sName)).absoluteFilePath();
        if (HasFlowSolution(sPath))
            qFiles << sPath;
    }
    return qFiles;
}

bool CUnsSimulation::AcceptBCNames(const QStringList& qNames) const
{
    return ValidateBCNames(qNames);
}

bool ValidateBCNames(const QStringList& qNames)
{
    QString sList;
    for (const QString& sName : qNames)
        if (sName.size() > MaxUnsBCNameLength)
            sList += QString::fromUtf8("\u2022 \"%1\" (%2 characters)\n").arg(sName).arg(sName.size());
    if (sList.isEmpty())
        return true;
    const QString sText =
        UnsResultsTr("The following BC names exceed %1 characters and are not valid:\n\n").arg(MaxUnsBCNameLength) +
        sList +
        UnsResultsTr("\nPlease rename these boundary conditions in Pointwise or your mesh generation tool to be %1 "
                     "characters or less, then re-import the grid.")
            .arg(MaxUnsBCNameLength);
    UserPrompt()->Critical(UnsResultsTr("Invalid BC Names"), sText);
    return false;
}

int ResultBCType(const QString& sName, const UnsWallMap& qWalls)
{
    const auto it = qWalls.constFind(sName);
    const bool bWall = it != qWalls.cend() ? it.value() : sName.contains(QLatin1String("wall"), Qt::CaseInsensitive);
    return bWall ? 0 : 4;
}

// ---------------------------------------------------------------------------
// Building blocks

UnsBlockMap CUnsSimulation::CreateBlocksFromCgns(const QString& sGridFile, const QString& sGridName,
                                                 QSet<QString>& qNames, const UnsWallMap& qWalls)
{
    const QMap<qint32, QString> qZones = ReadCGNSZones(sGridFile);
    // Each new block with the names of its boundary conditions.
    QVector<QPair<qint64, QStringList>> qCreated;
    CGridIO qGridIO;
    if (qZones.size() < 2) {
        if (qNames.isEmpty())
            qGridIO.LoadGridInfo(sGridFile, qNames);
        qCreated.append({AddBlockFromFile(sGridName), SortedUnsNames(qNames)});
    } else {
        for (auto it = qZones.cbegin(); it != qZones.cend(); ++it) {
            QSet<QString> qZoneNames;
            ReadCGNSBoundaryList(sGridFile, it.key(), qZoneNames);
            qCreated.append({AddZoneBlock(sGridName, it.key(), it.value()), SortedUnsNames(qZoneNames)});
        }
    }

    UnsBlockMap qBlocks;
    for (const auto& qEntry : qCreated) {
        auto* pBlock = dynamic_cast<CUnsBlock*>(FindItem(qEntry.first, -1));
        if (!pBlock)
            continue;
        QVector<qint64> qIndexes;
        for (const QString& sName : qEntry.second)
            qIndexes << pBlock->AddBC(sName, ResultBCType(sName, qWalls), false);
        pBlock->CreateMainSelectable(-1);
        // Walls keep their visibility with the block's display type; every
        // other boundary starts hidden.
        for (qint64 nIndex : qIndexes) {
            const bool bWall = pBlock->GetInt(QString("BC.%1.BCType").arg(nIndex), 0) == 0;
            for (ISelectable* pFace : pBlock->GetBCSelectables(-1, nIndex)) {
                if (bWall)
                    ApplyItemDisplayType(pFace);
                else
                    pFace->SetVisible(false, false);
            }
        }
        qBlocks.insert(pBlock->GetId(), pBlock->GetInnerId());
    }
    return qBlocks;
}

bool CUnsSimulation::RegisterSolutions(const QStringList& qFiles, const QString& sDataName, qint64 nStep)
{
    if (qFiles.isEmpty())
        return true;
    CGridIO qGridIO;
    const QStringList qQuantities = QStringList{"X", "Y", "Z"} + qGridIO.LoadScalarNames(qFiles.first());
    CVariableManager* pVariables = CVariableManager::Instance();
    for (int i = 0; i < qQuantities.size(); ++i) {
        qint64 nVariableId = pVariables->FindVariableId(m_nId, qQuantities[i], 1);
        if (nVariableId == -1) {
            auto* pVariable = new IVariable(m_nId, true);
            pVariable->SetName(qQuantities[i]);
            pVariable->SetLocation(1);
            pVariable->SetFileVariable(true);
            nVariableId = pVariable->GetId();
        }
        CSolutionManager::Instance()->AddUnstructuredSolution(m_nId, 1, nVariableId, qFiles, sDataName, 0, i,
                                                              double(nStep), IVector3D(1, 1, 1), IVector3D(1, 1, 1));
    }
    return true;
}

void CUnsSimulation::EnterTimeStep(qint64 nStep)
{
    AddTime(double(nStep), nStep);
}

void CUnsSimulation::InitViewTimes()
{
    CSimulationManager* pManager = CSimulationManager::Instance();
    const double dFirst = GetTimeCount() > 0 ? GetPhysicalTimeAt(0.0) : -1.0;
    for (qint64 nView : UnsSimulationViews(m_nId))
        if (pManager->GetTime(nView, m_nId, true) == -1.0)
            pManager->SetTime(nView, m_nId, dFirst);
}

// ---------------------------------------------------------------------------
// First analysis

bool CUnsSimulation::SelectAndAnalyzeResults()
{
    const QString sFolder =
        UserPrompt()->GetExistingDirectory(UnsResultsTr("Select Fvlayout root files folder"), UnsResultsStartFolder());
    if (sFolder.isEmpty())
        return false;
    StoreUnsRecentDirectory(sFolder);
    return AnalyzeResultsFolder(sFolder);
}

bool CUnsSimulation::AnalyzeResultsFolder(const QString& sFolder)
{
    QDir::setCurrent(sFolder);
    if (!QFileInfo(sFolder).isDir()) {
        ShowUnsAnalyzeError(UnsResultsTr("Failed to open folder"));
        return false;
    }
    SetName(QDir(sFolder).dirName() + GetResultsNameSuffix());
    SetToolTip(sFolder);
    SetString("Directory", sFolder, QString());

    const QString sEcho = FindEchoFile(sFolder);
    if (!sEcho.isEmpty())
        return AnalyzeEchoFile(sEcho);
    if (ListResultFiles(sFolder, "*.fvlayout").isEmpty())
        return AnalyzeCgnsFolder(sFolder);
    return AnalyzeFvlayoutFolder(sFolder);
}

bool CUnsSimulation::AnalyzeEchoFile(const QString& sEchoFile)
{
    CEchoFile qEcho;
    if (!qEcho.Read(sEchoFile)) {
        ShowUnsAnalyzeError(UnsResultsTr("Failed to parse echo file: %1").arg(sEchoFile));
        return false;
    }
    const QString sPlot = qEcho.GetOutputDirectory();
    if (sPlot.isEmpty() || !QFileInfo(sPlot).isDir()) {
        ShowUnsAnalyzeError(UnsResultsTr("Plot directory not found. Echo plot prefix: '%1', resolved to: '%2'")
                             .arg(qEcho.m_sPlotPrefix, sPlot));
        return false;
    }
    CUnsCurrentDirectoryGuard qKeep;
    QDir::setCurrent(sPlot);

    UnsWallMap qWalls;
    for (const SEchoBC& sBC : qEcho.m_qBCList)
        qWalls[sBC.sName] = sBC.bIsWall;

    const QStringList qLists = AbsoluteLayoutLists(sPlot);
    if (qLists.isEmpty()) {
        const QStringList qFiles = FindFlowSolutionFiles(sPlot);
        if (qFiles.isEmpty()) {
            ShowUnsAnalyzeError(
                UnsResultsTr("Failed to analyze simulation. No CGNS files with Flow Solution found in plot directory '%1'")
                    .arg(sPlot));
            return false;
        }
        if (qFiles.size() > 1) {
            const UnsTimeSeries qSeries = FindCgnsTimeSeries(sPlot);
            if (!IsUsableUnsSeries(qSeries, qFiles,
                                   UnsResultsTr("Failed to analyze simulation. Multiple CGNS files (%1) with Flow "
                                                "Solution exist in '%2'. Cannot determine which to use.")
                                       .arg(qFiles.size())
                                       .arg(sPlot)))
                return false;
            const bool bMoving = AskUnsMovingGrid(s_szEchoMovingGridQuestion);
            qKeep.Restore();
            return AnalyzeCgnsSeries(qSeries, bMoving, qWalls);
        }
        if (!FindUnreadableCgnsFile(qFiles).isEmpty()) {
            ShowUnreadableCgnsFile(qFiles.first());
            return false;
        }
        QSet<QString> qNames;
        CreateBlocksFromCgns(qFiles.first(), qFiles.first(), qNames, qWalls);
        RegisterSolutions(qFiles, qFiles.first(), 0);
    } else if (!AnalyzeUnsLayoutLists(*this, qLists, s_szEchoMovingGridQuestion, qWalls, true)) {
        return false;
    }
    InitViewTimes();
    AddUnsEchoLogItems(*this, qEcho);
    return true;
}

bool CUnsSimulation::AnalyzeFvlayoutFolder(const QString& sFolder)
{
    // Each list names its files relative to its own folder.
    if (!AnalyzeUnsLayoutLists(*this, AbsoluteLayoutLists(sFolder), s_szFolderMovingGridQuestion,
                               UnsWallMap(), false))
        return false;
    InitViewTimes();
    return true;
}

bool CUnsSimulation::AnalyzeCgnsFolder(const QString& sFolder)
{
    const QStringList qFiles = FindFlowSolutionFiles(sFolder);
    if (qFiles.isEmpty()) {
        ShowUnsAnalyzeError(UnsResultsTr("Failed to analyze simulation. No fvlayout files found and no CGNS files with "
                                      "non-empty Flow Solution in '%1'")
                             .arg(sFolder));
        return false;
    }
    if (qFiles.size() == 1) {
        if (!FindUnreadableCgnsFile(qFiles).isEmpty()) {
            ShowUnreadableCgnsFile(qFiles.first());
            return false;
        }
        QSet<QString> qNames;
        CreateBlocksFromCgns(qFiles.first(), qFiles.first(), qNames, UnsWallMap());
        RegisterSolutions(qFiles, qFiles.first(), 0);
        InitViewTimes();
        return true;
    }
    const UnsTimeSeries qSeries = FindCgnsTimeSeries(sFolder);
    if (!IsUsableUnsSeries(qSeries, qFiles,
                           UnsResultsTr("Failed to analyze simulation. No fvlayout files found and multiple CGNS files "
                                        "(%1) with Flow Solution exist in '%2'. Cannot determine which to use.")
                               .arg(qFiles.size())
                               .arg(sFolder)))
        return false;
    return AnalyzeCgnsSeries(qSeries, AskUnsMovingGrid(s_szFolderMovingGridQuestion), UnsWallMap());
}

bool CUnsSimulation::AnalyzeCgnsSeries(const UnsTimeSeries& qSeries, bool bMovingGrid, const UnsWallMap& qWalls)
{
    if (qSeries.isEmpty())
        return false;
    SetTransientResults(true);
    const qint64 nFirstStep = qSeries.firstKey();
    const QString sFirstFile = qSeries.first();
    const QMap<qint32, QString> qZones = ReadCGNSZones(sFirstFile);
    QSet<QString> qNames;
    if (qZones.isEmpty()) {
        CGridIO().LoadGridInfo(sFirstFile, qNames);
        if (!AcceptBCNames(SortedUnsNames(qNames)))
            return false;
    }
    // A fixed grid holds only while every step has the first step's vertex
    // counts: a step of another grid is read as moving after asking, or
    // refused, before anything is made.
    if (!bMovingGrid) {
        CUnsCgnsProbes qProbes;
        const QVector<qint64> qFirst = qProbes.Signature({sFirstFile});
        for (const QString& sFile : qSeries) {
            const QVector<qint64> qStep = qProbes.Signature({sFile});
            if (qStep == qFirst)
                continue;
            if (!AcceptOtherStepGrid(sFile, qStep, qFirst))
                return false;
            bMovingGrid = true;
            break;
        }
    }
    QSet<QString> qBlockNames;
    const UnsBlockMap qBlocks = CreateBlocksFromCgns(sFirstFile, sFirstFile, qBlockNames, qWalls);
    if (qBlocks.isEmpty())
        return false;
    const bool bZoned = qZones.size() >= 2;
    EnterTimeStep(nFirstStep);
    for (auto it = qSeries.cbegin(); it != qSeries.cend(); ++it) {
        if (it.key() != nFirstStep)
            EnterTimeStep(it.key());
        // A moving grid gives every step its own grid, the first one too:
        // the blocks' grid for all times stands only for a time before any.
        if (bMovingGrid)
            RegisterUnsStepGrids(m_nId, qBlocks, bZoned, it.value(), it.key());
        RegisterSolutions({it.value()}, it.value(), it.key());
    }
    SetMovingGridResults(bMovingGrid);
    InitViewTimes();
    return true;
}

// ---------------------------------------------------------------------------
// Reload, later steps and import

namespace {

// What a reload finds: the folder the results are in (for an analysis
// folder with an echo file, the echo file's plot folder, as the analysis
// takes it), the echo file, and the layout lists (with their files), the CGNS
// series or the newest CGNS file with a flow solution there; and what was
// learnt of the files while they were checked.
struct SUnsResultsPlace
{
    QString m_sFolder;
    bool m_bEcho = false;
    CEchoFile m_qEcho;
    UnsWallMap m_qWalls;
    QStringList m_qLists;
    QVector<QStringList> m_qListFiles;
    UnsTimeSeries m_qSeries;
    QString m_sNewest;
    bool m_bMovingGrid = false;
    CUnsCgnsProbes m_qProbes;
};

// The results folder of "Directory" (a file stands for its folder when
// bFileAsFolder, else gives none); false with the reason in sError.
bool FindUnsResultsFolder(const QString& sDirectory, bool bFileAsFolder, SUnsResultsPlace& s, QString& sError)
{
    const bool bFolder = QFileInfo(sDirectory).isDir();
    s.m_sFolder = bFileAsFolder ? UnsResultsFolderOf(sDirectory) : sDirectory;
    if (s.m_sFolder.isEmpty() || !QFileInfo(s.m_sFolder).isDir()) {
        sError = UnsResultsTr("The results folder %1 does not exist.").arg(s.m_sFolder);
        return false;
    }
    s.m_sFolder = QFileInfo(s.m_sFolder).absoluteFilePath();
    const QString sEcho = bFolder ? FindEchoFile(s.m_sFolder) : QString();
    if (sEcho.isEmpty())
        return true;
    if (!s.m_qEcho.Read(sEcho)) {
        sError = UnsResultsTr("Failed to parse echo file: %1").arg(sEcho);
        return false;
    }
    s.m_bEcho = true;
    const QString sPlot = s.m_qEcho.GetOutputDirectory();
    if (sPlot.isEmpty() || !QFileInfo(sPlot).isDir()) {
        sError = UnsResultsTr("Plot directory not found. Echo plot prefix: '%1', resolved to: '%2'")
                     .arg(s.m_qEcho.m_sPlotPrefix, sPlot);
        return false;
    }
    s.m_sFolder = QFileInfo(sPlot).absoluteFilePath();
    for (const SEchoBC& sBC : s.m_qEcho.m_qBCList)
        s.m_qWalls[sBC.sName] = sBC.bIsWall;
    return true;
}

// The message for a later step of a fixed grid whose grid differs from the
// first step's; empty when they agree.
QString OtherStepGridText(const QString& sStep, const QVector<qint64>& qStep, const QVector<qint64>& qFirst)
{
    if (qStep == qFirst)
        return QString();
    return UnsResultsTr("The time step %1 cannot be read on the fixed grid of the first time step: its grid has %2 "
                        "vertices where the first time step's grid has %3.")
        .arg(sStep)
        .arg(UnsVertexTotal(qStep))
        .arg(UnsVertexTotal(qFirst));
}

// The results of the folder found by FindUnsResultsFolder, every grid they
// name checked (and, for a fixed grid, every step's grid against the first
// one); false with the reason in sError, or with bCancelled after the user
// cancelled the progress.
bool FindUnsResults(const QString& sDirectory, SUnsResultsPlace& s, QString& sError, bool& bCancelled)
{
    bCancelled = false;
    if (!FindUnsResultsFolder(sDirectory, true, s, sError))
        return false;
    s.m_qLists = AbsoluteLayoutLists(s.m_sFolder);
    if (!s.m_qLists.isEmpty()) {
        s.m_qListFiles = ReadUnsLayoutLists(s.m_qLists);
        const int nDistinct = DistinctUnsFiles(s.m_qListFiles);
        std::unique_ptr<CPromptProgress> pProgress;
        if (nDistinct > 1)
            pProgress = std::make_unique<CPromptProgress>(UnsResultsTr("Reload"), ProbeProgressLabel(nDistinct),
                                                          nDistinct);
        bool bAny = false;
        QVector<qint64> qFirst;
        for (int l = 0; l < s.m_qLists.size(); ++l) {
            const QString& sList = s.m_qLists[l];
            const QStringList& qFiles = s.m_qListFiles[l];
            // A list that names no CGNS file is skipped by the load.
            if (qFiles.isEmpty())
                continue;
            if (qFiles.size() <= MaxLayoutListFiles && !ProbeUnsFiles(qFiles, s.m_qProbes, pProgress.get())) {
                bCancelled = true;
                return false;
            }
            sError = LayoutListProblem(sList, qFiles, s.m_qProbes);
            if (sError.isEmpty() && !s.m_bMovingGrid) {
                if (!bAny)
                    qFirst = s.m_qProbes.Signature(qFiles);
                else
                    sError = OtherStepGridText(UnsStepName(sList, qFiles), s.m_qProbes.Signature(qFiles), qFirst);
            }
            if (!sError.isEmpty())
                return false;
            bAny = true;
        }
        if (bAny)
            return true;
        sError = UnsResultsTr("No layout list in %1 names a CGNS file.").arg(s.m_sFolder);
        return false;
    }
    s.m_qSeries = FindCgnsTimeSeries(s.m_sFolder);
    QStringList qFiles(s.m_qSeries.begin(), s.m_qSeries.end());
    if (qFiles.isEmpty()) {
        const QStringList qFlowFiles = FindFlowSolutionFiles(s.m_sFolder);
        if (qFlowFiles.isEmpty()) {
            sError = UnsResultsTr("No layout lists and no CGNS files with a flow solution were found in %1.")
                         .arg(s.m_sFolder);
            return false;
        }
        // The newest file; of equally new ones the first in name order.
        s.m_sNewest = qFlowFiles.first();
        QDateTime qNewest = QFileInfo(s.m_sNewest).lastModified();
        for (const QString& sFile : qFlowFiles) {
            const QDateTime qTime = QFileInfo(sFile).lastModified();
            if (qTime > qNewest) {
                qNewest = qTime;
                s.m_sNewest = sFile;
            }
        }
        qFiles = QStringList{s.m_sNewest};
    }
    std::unique_ptr<CPromptProgress> pProgress;
    if (qFiles.size() > 1)
        pProgress = std::make_unique<CPromptProgress>(UnsResultsTr("Reload"), ProbeProgressLabel(qFiles.size()),
                                                      qFiles.size());
    if (!ProbeUnsFiles(qFiles, s.m_qProbes, pProgress.get())) {
        bCancelled = true;
        return false;
    }
    const QString sUnreadable = s.m_qProbes.FindUnreadable(qFiles);
    if (!sUnreadable.isEmpty()) {
        sError = UnsResultsTr("Failed to read the grid of CGNS file: %1").arg(sUnreadable);
        return false;
    }
    if (!s.m_bMovingGrid)
        for (const QString& sFile : qFiles) {
            sError = OtherStepGridText(sFile, s.m_qProbes.Signature({sFile}), s.m_qProbes.Signature({qFiles.first()}));
            if (!sError.isEmpty())
                return false;
        }
    return true;
}

// The simulation's blocks as a block map (block id to inner id).
UnsBlockMap UnsBlocksOf(const CUnsSimulation& qSimulation)
{
    UnsBlockMap qBlocks;
    for (CItem* pItem : qSimulation.GetItems(-1))
        if (auto* pBlock = dynamic_cast<CUnsBlock*>(pItem))
            qBlocks.insert(pBlock->GetId(), pBlock->GetInnerId());
    return qBlocks;
}

// Loads what FindUnsResults found into the (emptied) simulation; a moving
// grid gets one grid per block and step. With bBlocksMade the simulation's
// blocks and log items are those a saved case brought: only the steps are
// registered on them.
void LoadUnsResults(CUnsSimulation& qSimulation, SUnsResultsPlace& s, bool bBlocksMade = false)
{
    QDir::setCurrent(s.m_sFolder);
    QSet<QString> qNames;
    const bool bMoving = s.m_bMovingGrid;
    if (!s.m_qLists.isEmpty()) {
        UnsBlockMap qBlocks = bBlocksMade ? UnsBlocksOf(qSimulation) : UnsBlockMap();
        bool bBlocks = bBlocksMade;
        bool bZoned = false;
        bool bZoneCount = false;
        for (int l = 0; l < s.m_qLists.size(); ++l) {
            const QString& sList = s.m_qLists[l];
            const QStringList& qFiles = s.m_qListFiles[l];
            const qint32 nStep = ReadLayoutListStep(sList);
            qSimulation.EnterTimeStep(nStep);
            if (qFiles.isEmpty())
                continue;
            const QString sGrid = LayoutGridFile(sList, qFiles);
            if (!bBlocks) {
                for (const QString& sFile : qFiles)
                    s.m_qProbes.AddNames(sFile, qNames);
                qBlocks = qSimulation.CreateBlocksFromCgns(qFiles.first(), sGrid, qNames, s.m_qWalls);
            }
            if (!bZoneCount)
                bZoned = ReadCGNSZones(qFiles.first()).size() >= 2;
            bBlocks = bZoneCount = true;
            if (bMoving)
                RegisterUnsStepGrids(qSimulation.GetId(), qBlocks, bZoned, sGrid, nStep);
            qSimulation.RegisterSolutions(qFiles, sList, nStep);
        }
    } else if (!s.m_qSeries.isEmpty()) {
        const UnsBlockMap qBlocks =
            bBlocksMade ? UnsBlocksOf(qSimulation)
                        : qSimulation.CreateBlocksFromCgns(s.m_qSeries.first(), s.m_qSeries.first(), qNames, s.m_qWalls);
        const bool bZoned = ReadCGNSZones(s.m_qSeries.first()).size() >= 2;
        for (auto it = s.m_qSeries.cbegin(); it != s.m_qSeries.cend(); ++it) {
            qSimulation.EnterTimeStep(it.key());
            if (bMoving)
                RegisterUnsStepGrids(qSimulation.GetId(), qBlocks, bZoned, it.value(), it.key());
            qSimulation.RegisterSolutions({it.value()}, it.value(), it.key());
        }
    } else {
        if (!bBlocksMade)
            qSimulation.CreateBlocksFromCgns(s.m_sNewest, s.m_sNewest, qNames, s.m_qWalls);
        qSimulation.RegisterSolutions({s.m_sNewest}, s.m_sNewest, 0);
    }
    qSimulation.InitViewTimes();
    if (s.m_bEcho && !bBlocksMade)
        AddUnsEchoLogItems(qSimulation, s.m_qEcho);
}

void ShowAdditionalStepsError(const QString& sText)
{
    UserPrompt()->Critical(UnsResultsTr("Load Additional Transient Data"), sText);
}

} // namespace

bool CUnsSimulation::LoadResults()
{
    SUnsResultsPlace s;
    s.m_bMovingGrid = IsMovingGridResults();
    QString sError;
    bool bCancelled = false;
    if (!FindUnsResults(GetString("Directory", QString()), s, sError, bCancelled))
        return false;
    LoadUnsResults(*this, s);
    return true;
}

bool CUnsSimulation::HasResultsFolder() const
{
    const QString sFolder = UnsResultsFolderOf(GetString("Directory", QString()));
    return !sFolder.isEmpty() && QFileInfo(sFolder).isDir();
}

bool CUnsSimulation::HoldsResults(const QString& sPlace)
{
    const QFileInfo qPlace(sPlace);
    if (qPlace.isFile())
        return true;
    return qPlace.isDir() && (!FindEchoFile(sPlace).isEmpty() || !ListResultFiles(sPlace, "*.fvlayout").isEmpty() ||
                             !ListResultFiles(sPlace, "*.cgns").isEmpty());
}

namespace {

// The blocks of a saved case that the results it names now have no zone
// for, in one text (empty when every block has one): the zones of the
// results' first grid file, against the zone each block was made from.
QString MissingSavedBlocksText(const CUnsSimulation& qSimulation, const SUnsResultsPlace& s)
{
    QString sFirst;
    for (const QStringList& qFiles : s.m_qListFiles)
        if (sFirst.isEmpty() && !qFiles.isEmpty())
            sFirst = qFiles.first();
    if (sFirst.isEmpty())
        sFirst = s.m_qSeries.isEmpty() ? s.m_sNewest : s.m_qSeries.first();
    if (sFirst.isEmpty())
        return QString();
    const QMap<qint32, QString> qZones = ReadCGNSZones(QDir(s.m_sFolder).absoluteFilePath(sFirst));
    QVector<const CUnsBlock*> qBlocks;
    for (CItem* pItem : qSimulation.GetItems(-1))
        if (const auto* pBlock = dynamic_cast<const CUnsBlock*>(pItem))
            qBlocks << pBlock;
    // A file without zones, or of one, holds the grid of one block.
    if (qBlocks.size() < 2 && qZones.size() < 2)
        return QString();
    QStringList qMissing;
    for (const CUnsBlock* pBlock : qBlocks)
        if (!qZones.contains(qint32(pBlock->GetInnerId())) || (qZones.size() < 2 && qBlocks.size() > 1))
            qMissing << QString("\"%1\"").arg(pBlock->GetText(0));
    if (qZones.size() < 2 && !qMissing.isEmpty())
        qMissing.removeFirst();
    if (qMissing.isEmpty())
        return QString();
    return UnsResultsTr("the results in %1 hold no zone for the saved blocks %2.")
        .arg(s.m_sFolder, qMissing.join(", "));
}

} // namespace

bool CUnsSimulation::LoadSavedResults(QString& sError)
{
    sError.clear();
    SUnsResultsPlace s;
    s.m_bMovingGrid = IsMovingGridResults();
    bool bCancelled = false;
    bool bFound = FindUnsResults(GetString("Directory", QString()), s, sError, bCancelled);
    // Blocks the results no longer hold are named, and no step is bound to
    // blocks it does not fit.
    if (bFound) {
        sError = MissingSavedBlocksText(*this, s);
        bFound = sError.isEmpty();
    }
    if (bFound) {
        LoadUnsResults(*this, s, true);
        if (!s.m_qSeries.isEmpty())
            SetTransientResults(true);
    }
    // The derived variables the analysis made, which the saved display
    // may colour by.
    CreateDefaultVariables(QString());
    CreateDefaultVariables("VUREDUV-");
    return bFound;
}

QString CUnsSimulation::ChooseDisplayFile() const
{
    const QString sDirectory = GetString("Directory", QString());
    if (CDisplayFileOfferPause::IsActive() || sDirectory.isEmpty() ||
        QDir(CDisplayStateFile::DisplayFolder(sDirectory)).entryList({"*.disp"}, QDir::Files).isEmpty())
        return QString();
    return CDisplayStateFile::ChooseFile(
        this, CDisplayStateFile::SChoice{QCoreApplication::translate("CDisplayStateFile", "Select Display File"),
                                         QCoreApplication::translate("CDisplayStateFile", "Skip"), QString(), false});
}

bool CUnsSimulation::ReloadAllData()
{
    // Everything is checked before anything is removed: results that are
    // gone or cannot be read, or a check the user cancelled, leave the
    // simulation as it is, with a message but for the cancel.
    SUnsResultsPlace s;
    s.m_bMovingGrid = IsMovingGridResults();
    QString sError;
    bool bCancelled = false;
    if (!FindUnsResults(GetString("Directory", QString()), s, sError, bCancelled)) {
        if (!bCancelled)
            UserPrompt()->Critical(UnsResultsTr("Reload Error"),
                                   sError + UnsResultsTr("\n\nThe simulation was left as it was."));
        return false;
    }

    const QVector<SReloadRange> qRanges = ReloadRanges::Capture(m_nId);
    const QVector<qint64> qViews = UnsSimulationViews(m_nId);
    QVector<QByteArray> qStates;
    for (qint64 nView : qViews)
        qStates << SaveViewState(nView);
    const QByteArray qFilters = CDataFilterManager::Instance()->SaveFilters();
    const QByteArray qAnalyzeItems = CAnalyzeItemManager::Instance()->SaveItems();
    const CPaneItemKeys qPanes;

    CSelectableManager* pSelectables = CSelectableManager::Instance();
    for (qint64 nView : qViews)
        for (qint64 nMask : {4, 8, 16})
            for (ISelectable* p : pSelectables->GetSelectablesByMask(nView, m_nId, nMask))
                pSelectables->UnregisterSelectable(p, true);
    RemoveItems(-1);
    m_vPhysicalTimes.clear();
    m_vTimeSteps.clear();

    CWidgetManager* pWidgets = CWidgetManager::Instance();
    pWidgets->SuspendSimulationViews(m_nId, true);
    LoadUnsResults(*this, s);
    const bool bPrepared = PrepareAnalysisViews(true, false);
    pWidgets->SuspendSimulationViews(m_nId, false);

    // The view states first: they bring back the coordinate surfaces,
    // iso-surfaces and extreme points that the data filters and analysis
    // items name, which are restored after them.
    bool bRestored = bPrepared;
    for (int i = 0; bRestored && i < qViews.size(); ++i)
        bRestored = RestoreViewState(qStates[i], qViews[i], 1.7);
    const QVector<qint64> qAllViews = CSimulationManager::Instance()->GetViewerIds();
    CDataFilterManager::Instance()->LoadFilters(qFilters, qAllViews, qAllViews, 1.7);
    CAnalyzeItemManager::Instance()->LoadItems(qAnalyzeItems, 1.7);
    qPanes.Repoint();
    // The views show the data read now: ranges that were the data's are
    // the new data's.
    RefreshChangedVariables();
    ReloadRanges::Follow(m_nId, qRanges);
    // What the restored states brought back is made from the points read now.
    pSelectables->NotifyGridReread(m_nId);
    return bRestored;
}

bool CUnsSimulation::LoadAdditionalTimeSteps()
{
    m_bLoadProblemShown = false;
    SUnsResultsPlace s;
    QString sError;
    if (!FindUnsResultsFolder(GetString("Directory", QString()), false, s, sError)) {
        // An import of one file has no folder to look in.
        if (QFileInfo(GetString("Directory", QString())).isFile())
            return false;
        ShowAdditionalStepsError(sError);
        m_bLoadProblemShown = true;
        return false;
    }
    const QString sFolder = s.m_sFolder;
    QDir::setCurrent(sFolder);
    const qint64 nLast = GetTimeCount() > 0 ? qint64(GetTimeRange().second) : -1;
    const bool bMoving = IsMovingGridResults();
    const UnsBlockMap qBlocks = UnsBlocksOf(*this);
    // The grid every later step of a fixed grid must match: the block's.
    QVector<qint64> qFixed;
    if (!bMoving)
        for (CItem* pItem : GetItems(-1))
            if (auto* pBlock = dynamic_cast<CUnsBlock*>(pItem)) {
                const QString sGrid = pBlock->GetString("Grid.AbsoluteFileName", QString());
                qFixed = sGrid.endsWith(".fvlayout") ? s.m_qProbes.Signature(ReadFvlayoutFileQuiet(sGrid, nullptr))
                                                     : s.m_qProbes.Signature({sGrid});
                break;
            }
    // A step that cannot be taken ends the load, named; the steps before it stay.
    const auto Refuse = [this](const QString& sText) {
        ShowAdditionalStepsError(sText + UnsResultsTr("\n\nThe time steps before it were added."));
        m_bLoadProblemShown = true;
    };
    bool bAdded = false;
    const QStringList qLists = AbsoluteLayoutLists(sFolder);
    if (qLists.isEmpty()) {
        const UnsTimeSeries qSeries = FindCgnsTimeSeries(sFolder);
        for (auto it = qSeries.cbegin(); it != qSeries.cend(); ++it) {
            if (it.key() <= nLast)
                continue;
            if (!s.m_qProbes.IsReadable(it.value()) || !s.m_qProbes.HasFlow(it.value())) {
                Refuse(UnusableStepText(it.value(), s.m_qProbes));
                break;
            }
            const QString sOther =
                bMoving || qFixed.isEmpty() ? QString() : OtherStepGridText(it.value(), s.m_qProbes.Signature({it.value()}), qFixed);
            if (!sOther.isEmpty()) {
                Refuse(sOther);
                break;
            }
            EnterTimeStep(it.key());
            if (bMoving)
                RegisterUnsStepGrids(m_nId, qBlocks, ReadCGNSZones(it.value()).size() >= 2, it.value(), it.key());
            RegisterSolutions({it.value()}, it.value(), it.key());
            bAdded = true;
        }
        return bAdded;
    }
    for (const QString& sList : qLists) {
        const qint32 nStep = ReadLayoutListStep(sList);
        if (nStep <= nLast)
            continue;
        bool bOpened = false;
        const QStringList qFiles = ReadFvlayoutFileQuiet(sList, &bOpened);
        // A list the solver has not written yet names nothing: the next
        // load takes it.
        if (qFiles.isEmpty() && bOpened)
            continue;
        QString sProblem = qFiles.isEmpty() ? EmptyLayoutListProblem(sList, bOpened)
                                            : LayoutListProblem(sList, qFiles, s.m_qProbes);
        if (sProblem.isEmpty() && !bMoving && !qFixed.isEmpty())
            sProblem = OtherStepGridText(UnsStepName(sList, qFiles), s.m_qProbes.Signature(qFiles), qFixed);
        if (!sProblem.isEmpty()) {
            Refuse(sProblem);
            break;
        }
        EnterTimeStep(nStep);
        if (bMoving)
            RegisterUnsStepGrids(m_nId, qBlocks, ReadCGNSZones(qFiles.first()).size() >= 2,
                                 LayoutGridFile(sList, qFiles), nStep);
        RegisterSolutions(qFiles, sList, nStep);
        bAdded = true;
    }
    return bAdded;
}

bool CUnsSimulation::ImportCgns()
{
    const QString sFile = UserPrompt()->GetOpenFileName(UnsResultsTr("Select CGNS File"), UnsResultsStartFolder(),
                                                        UnsResultsTr("CGNS Files (*.cgns);;All Files (*)"));
    if (sFile.isEmpty())
        return false;
    return ImportCgnsFile(sFile);
}

bool CUnsSimulation::ImportCgnsFile(const QString& sFile)
{
    const QFileInfo qFileInfo(sFile);
    const QString sPath = qFileInfo.absoluteFilePath();
    // A file the CGNS library cannot open would give blocks without a grid.
    // The refusal names the file and why: gone, or the library's reason.
    // The file stays open for the check and the zones' names that follow;
    // the questions come after it is let go.
    auto pHold = std::make_unique<CCGNSFile::CHold>(sPath);
    QString sWhy;
    if (!qFileInfo.isFile()) {
        sWhy = qFileInfo.exists() ? UnsResultsTr("it is not a file") : UnsResultsTr("it does not exist");
    } else if (!pHold->IsOpen()) {
        sWhy = CCGNSFile::LastError().trimmed();
        if (sWhy.isEmpty())
            sWhy = UnsResultsTr("the CGNS library cannot open it");
    }
    if (!sWhy.isEmpty()) {
        pHold.reset();
        UserPrompt()->Critical(UnsResultsTr("Import CGNS Files Error"),
                               UnsResultsTr("The selected file does not exist or is invalid.\n%1: %2")
                                   .arg(sPath, sWhy));
        return false;
    }
    StoreUnsRecentDirectory(qFileInfo.absolutePath());
    // A section the grid reader refuses would be listed as a block that
    // never draws: such a mesh is refused before anything is listed.
    const QString sRefused = CheckCGNSGridSections(sPath);
    if (!sRefused.isEmpty()) {
        pHold.reset();
        UserPrompt()->Critical(UnsResultsTr("Import CGNS Files Error"),
                               UnsResultsTr("The selected file cannot be imported.\n%1").arg(sRefused));
        return false;
    }

    // The names are checked first: a refused file leaves the simulation's
    // name, tool tip and "Directory" as they were.
    const QMap<qint32, QString> qZones = ReadCGNSZones(sPath);
    QVector<QStringList> qZoneNames;
    if (qZones.isEmpty()) {
        // The file-type probe reaches the grid manager: not under the hold.
        pHold.reset();
        QSet<QString> qNames;
        CGridIO().LoadGridInfo(sPath, qNames);
        qZoneNames << SortedUnsNames(qNames);
    }
    for (auto it = qZones.cbegin(); it != qZones.cend(); ++it) {
        QSet<QString> qNames;
        ReadCGNSBoundaryList(sPath, it.key(), qNames);
        qZoneNames << SortedUnsNames(qNames);
    }
    pHold.reset();
    for (const QStringList& qNames : qZoneNames)
        if (!AcceptBCNames(qNames)) {
            // Nothing of the file is loaded: what the check kept goes.
            ReleaseCheckedCGNSSections();
            return false;
        }
    SetName(qFileInfo.completeBaseName() + GetResultsNameSuffix());
    SetToolTip(sPath);
    SetString("Directory", sPath, QString());
    QSet<QString> qNames;
    CreateBlocksFromCgns(sPath, sPath, qNames, UnsWallMap());
    UpdateViews();
    return true;
}
