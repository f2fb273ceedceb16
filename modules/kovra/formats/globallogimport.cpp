// Reading a global log into a Kovra simulation: the stored lines, section
// extraction, the order of the readers on import and on analysis, and the
// settings entry with its thread-load line and the global reference values.
#include "core/userprompt.h"
#include "modules/kovra/formats/globallog.h"
#include "modules/kovra/formats/globallogchimera.h"
#include "modules/kovra/formats/globallogoutputs.h"
#include "modules/kovra/formats/globallogsettings.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/simulation/kovraitem.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/gridissues.h"
#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <string_view>

#include <sys/resource.h>
#include <unistd.h>

using namespace KovraGlobalLog;

namespace {

QString TrGlobalLog(const char* szText)
{
    return QCoreApplication::translate("CKovraSimulation", szText);
}

} // namespace

void CKovraSimulation::SetGlobalLogLines(const QStringList& qLines)
{
    m_qGlobalLogLines = qLines;
    m_pGlobalLogIndex.reset();
}

std::shared_ptr<CGlobalLogIndex> CKovraSimulation::GlobalLogIndex() const
{
    // The index's scans of the whole log answer as the readers do (a Cancel
    // there ends the reading at the reader's next check).
    if (!m_pGlobalLogIndex)
        m_pGlobalLogIndex = std::make_shared<CGlobalLogIndex>(
            m_qGlobalLogLines, [this] { const_cast<CKovraSimulation*>(this)->KeepImportAnswering(); });
    return m_pGlobalLogIndex;
}

size_t CKovraSimulation::ItemDataHash(const CItem& qItem)
{
    const QByteArray qData = qItem.Serialize();
    return std::hash<std::string_view>()(std::string_view(qData.constData(), size_t(qData.size()))) ^
           (size_t(qItem.GetType()) * 0x9e3779b97f4a7c15ull) ^ size_t(qItem.GetSubType());
}

bool CKovraSimulation::IsReadingItem(const CItem* pItem) const
{
    return pItem && pItem->GetId() > GetItemIdOffset();
}

bool CKovraSimulation::OpenGlobalLog(QString& sPath)
{
    SetGlobalLogLines(QStringList());
    if (sPath.isEmpty())
        sPath = QString("%1/global.log").arg(GetString("Directory", QString()));
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly)) {
        UserPrompt()->Critical(TrGlobalLog("Read File"), TrGlobalLog("Failed to open global.log file for reading"));
        return false;
    }
    // The solver may still be writing: what was there at opening is read,
    // and an unterminated last line is left out.
    const qint64 nSize = qFile.size();
    SetGlobalLogLines(ReadLastExecution(qFile, nSize, [this] { return KeepImportAnswering(); }));
    return !m_qGlobalLogLines.isEmpty();
}

QStringList CKovraSimulation::ExtractGlobalLogLines(const QString& sStart, const QStringList& qEndMarkers,
                                                    const QStringList& qExceptions) const
{
    return GlobalLogIndex()->Extract(sStart, qEndMarkers, qExceptions);
}

QStringList CKovraSimulation::ExtractGlobalLogSection(const QString& sStart, const QString& sEnd1,
                                                      const QString& sEnd2) const
{
    QStringList qEnd;
    if (!sEnd1.isEmpty())
        qEnd << sEnd1;
    if (!sEnd2.isEmpty())
        qEnd << sEnd2;
    return ExtractGlobalLogLines(sStart, qEnd, QStringList());
}

QString CKovraSimulation::FindGlobalLogLine(const QString& sText) const
{
    // The index is held for the call and answers from its own lines: the
    // log's lines may be replaced during the events of its scan.
    const std::shared_ptr<CGlobalLogIndex> pIndex = GlobalLogIndex();
    const int n = pIndex->FindFirst(sText);
    return n < 0 ? QString() : pIndex->Line(n);
}

bool CKovraSimulation::ReadGlobalLogItems(bool bImport)
{
    // The window's events between the readers as within them: a Cancel
    // there ends the reading as one within.
    return ParseGlobalLogZones(bImport) && KeepImportAnswering() && ParseGlobalLogLegends() &&
           KeepImportAnswering() && ParseGlobalLogFormations() && KeepImportAnswering() &&
           ParseGlobalLogEnvelopes() && KeepImportAnswering() && ParseGlobalLogOverlaps() &&
           KeepImportAnswering() && ParseGlobalLogVertices() && KeepImportAnswering() && ParseGlobalLogPhantoms() &&
           KeepImportAnswering() && ParseGlobalLogTransformations(!bImport) && KeepImportAnswering() &&
           ParseGlobalLogSettings() && KeepImportAnswering() && ParseGlobalLogForceDirections() &&
           KeepImportAnswering();
}

bool CKovraSimulation::ParseGlobalLogForceDirections()
{
    return ReadGlobalLogForceDirections(*this, ExtractGlobalLogSection("## Forces ", "#############", QString()));
}

bool CKovraSimulation::ImportGlobalLog(const QString& sPath)
{
    m_sLastError.clear();
    m_bImportCancelled = false;
    m_nImportDone = 0;
    m_nImportTotal = 0;
    const QFileInfo qLogInfo(sPath);
    if (sPath.isEmpty() || !qLogInfo.exists())
        return false;
    QDir::setCurrent(qLogInfo.absolutePath());
    QString sOpened = sPath;
    if (!OpenGlobalLog(sOpened) || !KeepImportAnswering()) {
        if (m_bImportCancelled)
            return false;
        // A file that could not be read has been reported; one that holds no
        // execution is not, and the importer says why.
        const QFileInfo qOpened(sOpened);
        if (qOpened.isFile() && qOpened.isReadable() && m_qGlobalLogLines.isEmpty())
            m_sLastError = TrGlobalLog("The file %1 holds no execution section of a global log (a line "
                                       "\"# Execution H-hour:\" followed by comment lines); nothing was imported.")
                               .arg(sPath);
        return false;
    }
    // A log of more zones than this process can hold is refused before any
    // zone is made.
    const qint64 nZones = CountGlobalLogZones(true);
    if (!KeepImportAnswering())
        return false;
    const qint64 nNeeded = nZones * GlobalLogZoneBytes();
    const qint64 nAvailable = AllocatableBytes();
    if (nNeeded > nAvailable) {
        m_sLastError = TrGlobalLog("The global log %1 describes %2 zones. Importing them needs about %3 MB of memory, "
                                   "more than the %4 MB this program can allocate; nothing was imported.")
                           .arg(sPath)
                           .arg(nZones)
                           .arg(nNeeded >> 20)
                           .arg(nAvailable >> 20);
        return false;
    }
    // The items the case held before the reading, by a hash of their data:
    // those the reading and its completion leave as they were keep their
    // selectables below. (Refreshing every zone of the case, for an import
    // into a case of 32,000 zones, took as long as showing 32,000 new ones.)
    QHash<QPair<qint64, qint64>, size_t> qEarlier;
    {
        int nHashed = 0;
        for (const CItem* pItem : qAsConst(m_vItems)) {
            if (IsReadingItem(pItem))
                continue;
            qEarlier.insert(qMakePair(pItem->GetId(), pItem->GetInnerId()), ItemDataHash(*pItem));
            if ((++nHashed & 63) == 0 && !KeepImportAnswering())
                return false;
        }
    }
    if (!ReadGlobalLogItems(true))
        return false;

    // Completion: the grid issues, the ranges fitted into the grids and the
    // stored index conversions of the new zones applied to their ranges.
    SettleGridIssues(m_nId, false);
    if (!KeepImportAnswering())
        return false;
    const QVector<CItem*> qItems = m_vItems;
    int nClamped = 0;
    for (CItem* pItem : qItems) {
        pItem->ClampRangesToGrid();
        if ((++nClamped & 63) == 0 && !KeepImportAnswering())
            return false;
    }
    m_qSolver.ClampOutputRangesToZone(-1);
    if (!KeepImportAnswering())
        return false;
    // Zones that were there before keep their ranges: their conversions
    // were applied when they were read. The output ranges of all new zones
    // are converted in one pass.
    // A zone's conversion reverses the forcings that name it: each zone is
    // handed its own, found once (all of them for every zone made a log of
    // many overlaps cost zones times forcings).
    QHash<qint64, IVector3D> qConverts;
    QHash<qint64, QVector<CItem*>> qForcingsOfZone;
    for (CItem* pItem : GetItems(CForcing::ItemKind))
        if (const auto* pForcing = dynamic_cast<const CForcing*>(pItem)) {
            const qint64 nFirst = pForcing->GetZoneId(0);
            const qint64 nSecond = pForcing->GetZoneId(1);
            qForcingsOfZone[nFirst].append(pItem);
            if (nSecond != nFirst)
                qForcingsOfZone[nSecond].append(pItem);
        }
    const QVector<CItem*> qNoForcings;
    int nConverted = 0;
    for (CItem* pItem : GetItems(0))
        if (IsReadingItem(pItem))
            if (auto* pZone = dynamic_cast<CZone*>(pItem)) {
                const auto it = qForcingsOfZone.constFind(pZone->GetId());
                pZone->ConvertBoundaryIndices(false, it == qForcingsOfZone.cend() ? &qNoForcings : &*it);
                if (pZone->GetGridConvert() != IVector3D(0, 0, 0))
                    qConverts.insert(pZone->GetId(), pZone->GetGridConvert());
                if ((++nConverted & 63) == 0 && !KeepImportAnswering())
                    return false;
            }
    m_qSolver.ConvertOutputRanges(qConverts);
    if (!KeepImportAnswering())
        return false;
    // The readers are done: the lines no other zone has (about 0.7 KB a
    // zone with their index) make room for the selectables and the views'
    // builds that follow, which read none of them.
    if (!LetGoOfGlobalLogLines())
        return false;
    // The selectables of every item in every view (ISimulation::UpdateViewItems
    // with progress), most of the work: the progress follows the new zones
    // shown in the views. An item the case held before whose data is as it
    // was and that has its selectables in every view shows what it showed.
    const QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId);
    QVector<CItem*> qAll;
    qAll.reserve(m_vItems.size());
    {
        int nLooked = 0;
        for (CItem* pItem : qAsConst(m_vItems)) {
            if (!IsReadingItem(pItem)) {
                // (Its data is hashed again only where that decides.)
                const auto it = qEarlier.constFind(qMakePair(pItem->GetId(), pItem->GetInnerId()));
                const bool bKept = it != qEarlier.cend() &&
                                   std::all_of(qViews.cbegin(), qViews.cend(),
                                               [pItem](qint64 nView) { return pItem->GetMainSelectable(nView); }) &&
                                   *it == ItemDataHash(*pItem);
                if ((++nLooked & 63) == 0 && !KeepImportAnswering())
                    return false;
                if (bKept)
                    continue;
            }
            qAll.append(pItem);
        }
    }
    qint64 nStep = 0;
    qint64 nZonesShown = 0;
    const CDrawable::CDefaultsScope qDrawableDefaults;
    for (qint64 nView : qViews)
        for (CItem* pItem : qAll) {
            pItem->CreateMainSelectable(nView);
            // The view's lists of this simulation exist after the first
            // item: room for the rest at that item's count, so that they and
            // their indexes do not grow step by step.
            if (pItem == qAll.first())
                ReserveViewItems(nView, pItem, qAll.size());
            nZonesShown += pItem->GetType() == 0 && IsReadingItem(pItem);
            if ((++nStep & 63) == 0 &&
                !ReportImportProgress(ImportProgressOfZones(nZones, qMin(nZones, nZonesShown / qViews.size()), true),
                                      ImportProgressOfZones(nZones, nZones, true)))
                return false;
        }
    return true;
}

void CKovraSimulation::ReserveViewItems(qint64 nViewId, const CItem* pFirst, int nItems) const
{
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    const int nSelectables =
        pSelectables->GetSelectablesOfItem(nViewId, m_nId, pFirst->GetId(), -1).size();
    int nDrawables = 0;
    for (const IDrawable* p : CDrawableManager::Instance()->GetDrawables(nViewId, m_nId))
        nDrawables += p->GetSelectable() && p->GetSelectable()->GetItemId() == pFirst->GetId();
    const int nMore = nItems - 1;
    pSelectables->Reserve(nViewId, m_nId, nSelectables * nMore, nMore);
    CDrawableManager::Instance()->Reserve(nViewId, m_nId, nDrawables * nMore);
}

qint64 CKovraSimulation::ImportProgressOfZones(qint64 nZones, qint64 nDone, bool bShown)
{
    // Reading a zone costs a small part of showing it in the views (about
    // a tenth in the main window): the reading takes the first twentieth of
    // the bar, so that the bar stays within a few percent of the zones shown.
    return bShown ? nZones + 19 * nDone : nDone;
}

bool CKovraSimulation::KeepImportAnswering()
{
    return !m_fnImportProgress || ReportImportProgress(m_nImportDone, m_nImportTotal);
}

bool CKovraSimulation::LetGoOfGlobalLogLines()
{
    // The index's tables and the lines go in slices: a million lines and the
    // index's keys freed at once held the window for tens of milliseconds.
    std::shared_ptr<CGlobalLogIndex> pIndex = std::move(m_pGlobalLogIndex);
    QStringList qLines = std::move(m_qGlobalLogLines);
    SetGlobalLogLines(QStringList());
    bool bAnswering = true;
    const std::function<bool()> fnBetween = [&] { return bAnswering = KeepImportAnswering(); };
    // (An index a caller still holds goes with that caller.)
    if (pIndex && pIndex.use_count() == 1)
        pIndex->LetGo(fnBetween);
    pIndex.reset();
    LetGoOfLinesInSlices(std::move(qLines), bAnswering ? fnBetween : std::function<bool()>());
    return bAnswering;
}

bool CKovraSimulation::ReportImportProgress(qint64 nDone, qint64 nTotal)
{
    m_nImportDone = nDone;
    m_nImportTotal = nTotal;
    if (m_bImportCancelled)
        return false;
    if (m_fnImportProgress && !m_fnImportProgress(nDone, nTotal))
        m_bImportCancelled = true;
    return !m_bImportCancelled;
}

qint64 CKovraSimulation::CountGlobalLogZones(bool bImport) const
{
    qint64 nZones = 0;
    int nLine = 0;
    for (const QString& sLine :
         ExtractGlobalLogSection("boundary conditions and grid topology", "#############", QString())) {
        // A Cancel here ends the import at its next check.
        if ((++nLine & 65535) == 0)
            AnswerWhileReading();
        if (sLine.startsWith(QLatin1String("# zone")) && !sLine.startsWith(QLatin1String("# zone size:")) &&
            !(bImport && sLine.indexOf(QLatin1Char('~'), 6) >= 0))
            ++nZones;
    }
    return nZones;
}

qint64 CKovraSimulation::GlobalLogZoneBytes()
{
    return qint64(96) << 10;
}

qint64 CKovraSimulation::AllocatableBytes()
{
    const long nPage = sysconf(_SC_PAGESIZE);
    qint64 nBytes = qint64(sysconf(_SC_PHYS_PAGES)) * nPage;
    struct rlimit sLimit;
    if (getrlimit(RLIMIT_AS, &sLimit) == 0 && sLimit.rlim_cur != RLIM_INFINITY) {
        // The address space already taken counts against the limit.
        qint64 nTaken = 0;
        QFile qStat(QStringLiteral("/proc/self/statm"));
        if (qStat.open(QIODevice::ReadOnly))
            nTaken = qStat.readAll().split(' ').value(0).toLongLong() * nPage;
        nBytes = qMin(nBytes, qMax<qint64>(0, qint64(sLimit.rlim_cur) - nTaken));
    }
    return nBytes;
}

bool CKovraSimulation::AnalyzeSolution(bool bReportErrors)
{
    const QString sDirectory = GetString("Directory", QString());
    QString sPath = QString("%1/global.log").arg(sDirectory);
    QDir::setCurrent(sDirectory);
    if (!QFileInfo(sPath).isFile()) {
        m_sLastError = TrGlobalLog("Failed to analyze simulation. File %1 not found").arg(sPath);
        if (bReportErrors)
            UserPrompt()->Critical(TrGlobalLog("Analyze Error"), m_sLastError);
        return false;
    }
    ClearItems();
    // The case comes from the log; the run's results, forces, error cells
    // and logs follow it (kovraanalysis.cpp).
    return OpenGlobalLog(sPath) && ReadGlobalLogItems(false) && LoadAnalysisResults(sPath);
}

bool CKovraSimulation::ParseGlobalLogSettings()
{
    // The settings readers of the log's solver sections, in their order,
    // each on its own section and only while the earlier ones succeeded; the
    // reference values are read by the simulation itself.
    using SectionReader = bool (*)(CKovraSimulation&, const QStringList&);
    struct SStep
    {
        const char* szStart;
        SectionReader fnRead;
    };
    // The readers share one list of the reading's items while they run.
    ++m_nSharedReadingItems;
    const auto qShared = qScopeGuard([this] {
        if (--m_nSharedReadingItems == 0)
            m_pReadingItems.reset();
    });
    static const SStep s_aSteps[] = {
        {"## Equation Set", &ReadGlobalLogEquationSet},
        {"## Scheme", &ReadGlobalLogScheme},
        {"### Tricks", &ReadGlobalLogTricks},
        {"## Chimera", &ReadGlobalLogChimera},
        {"### Multi-Component Gas (MCG)", &ReadGlobalLogMCG},
        {"## Multigrid", &ReadGlobalLogMultigrid},
        {nullptr, nullptr},
        {"## Far Field Conditions ", &ReadGlobalLogFarField},
        {"## Step / Iteration", &ReadGlobalLogSteps},
        {"###### Out ######", &ReadGlobalLogOutputSettings},
        {"###### Out ######", &ReadGlobalLogLogSettings},
        {"## Chimera", &ReadGlobalLogChimeraRules},
        {"## Files & Folders", &ReadGlobalLogFilesAndFolders},
    };
    for (const SStep& sStep : s_aSteps) {
        const bool bRead = sStep.fnRead
                               ? sStep.fnRead(*this, ExtractGlobalLogSection(sStep.szStart, "#############", QString()))
                               : ParseGlobalLogReferenceValues();
        if (!bRead || !KeepImportAnswering())
            return false;
    }

    QString sLine = WithoutHashes(FindGlobalLogLine("##### Maximal thread load :"));
    sLine.replace("Maximal thread load :", "#");
    const QString sValue = Piece(Split(sLine, "#"), 1);
    qint64 nLimit = 0;
    if (!ToInt(sValue, nLimit))
        nLimit = 0;
    m_qSolver.SetInt("Exec.ThreadLimit", nLimit, 0);
    return true;
}

void CKovraSimulation::AnswerWhileReading() const
{
    const_cast<CKovraSimulation*>(this)->KeepImportAnswering();
}

std::shared_ptr<const SGlobalLogReadingItems> CKovraSimulation::GlobalLogReadingItems() const
{
    const qint64 nMark = GetItemIdOffset();
    const CItem* pLast = m_vItems.isEmpty() ? nullptr : m_vItems.last();
    if (m_pReadingItems && m_nSharedReadingItems > 0 && m_nReadingItemsCount == m_vItems.size() &&
        m_nReadingItemsMark == nMark && m_pReadingItemsLast == pLast)
        return m_pReadingItems;
    auto pItems = std::make_shared<SGlobalLogReadingItems>();
    const QVector<CItem*> qItems = m_vItems;
    int nRead = 0;
    for (CItem* pItem : qItems) {
        // A Cancel here ends the reading at the reader's next check.
        if ((++nRead & 4095) == 0)
            AnswerWhileReading();
        auto* pKovraItem = dynamic_cast<CKovraItem*>(pItem);
        if (!pKovraItem || pItem->GetId() < nMark)
            continue;
        pItems->qItems.append(pKovraItem);
        pItems->qNames.append(pKovraItem->GetAnalyzeName());
    }
    if (m_nSharedReadingItems > 0) {
        m_pReadingItems = pItems;
        m_nReadingItemsCount = qItems.size();
        m_nReadingItemsMark = nMark;
        m_pReadingItemsLast = qItems.isEmpty() ? nullptr : qItems.last();
    }
    return pItems;
}

bool CKovraSimulation::ParseGlobalLogReferenceValues()
{
    struct SRow
    {
        const char* szLabel;
        const char* szKey;
        int nValues;
    };
    static const SRow s_aRows[] = {
        {"Longitudinal length", "Reference.ReynoldsLength", 1},
        {"Area", "Reference.RefArea", 1},
        {"Velocity", "Reference.DynamicPressureVelocity", 3},
        {"Moments Ref. Length", "Reference.MomentsLength", 3},
        {"Moments About", "Reference.RefPoint", 3},
        {"Turbulence Velocity", "Reference.TurbVelocity", 1},
        {"Free-Stream Pressure", "Reference.ForceSummationPressure", 1},
    };
    const QStringList qLines = ExtractGlobalLogSection("## Global Reference Values", "#############", QString());
    for (const QString& sRaw : qLines) {
        const QStringList qPieces = Split(WithoutHashes(sRaw), ":");
        const QString sLabel = Piece(qPieces, 0).trimmed();
        const SRow* pRow = nullptr;
        for (const SRow& r : s_aRows)
            if (sLabel == QLatin1String(r.szLabel))
                pRow = &r;
        if (!pRow)
            continue;
        QString sValue = Piece(qPieces, 1).trimmed();
        sValue.remove('(').remove(')').remove(',');
        const QStringList qValues = Split(sValue, " ");
        double d[3] = {0, 0, 0};
        bool bOk = qValues.size() >= pRow->nValues;
        for (int i = 0; bOk && i < pRow->nValues; ++i)
            bOk = ParseFiniteNumber(qValues.at(i), d[i]);
        if (!bOk)
            continue;
        if (pRow->nValues == 1)
            m_qSolver.SetDouble(pRow->szKey, d[0], 999999);
        else
            m_qSolver.SetDVector3D(pRow->szKey, DVector3D(d[0], d[1], d[2]), DVector3D(999999, 999999, 999999));
    }
    return true;
}
