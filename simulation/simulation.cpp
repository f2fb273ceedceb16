#include "simulation/simulation.h"
#include "simulation/loadprogress.h"

#include "core/debuglog.h"
#include "core/freshpages.h"
#include "core/item.h"
#include "core/packrelease.h"
#include "core/preferences.h"
#include "core/streambytes.h"
#include "core/userprompt.h"
#include "grid/gridmanager.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/widgetmanager.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/annotationcolormap.h"
#include "simulation/simulationformat.h"
#include "simulation/simulationmanager.h"
#include "simulation/viewstaterecord.h"
#include "solution/expressionvariable.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include <grp.h>
#include <zstd.h>
#include <initializer_list>
#include <optional>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The fewest items of a removal of every item that the event loop deletes
// (DefersItemDeletion); fewer go at once.
constexpr int DeferredDeletionItems = 256;

QString TrSimulation(const char* szText)
{
    return QCoreApplication::translate("ISimulation", szText);
}

// Interpolates a table at a 1-based fractional index; -1.0 for an empty table.
template <typename T>
double InterpolateAt(const QVector<T>& qValues, double dIndex)
{
    const int n = qValues.size();
    if (n == 0)
        return -1.0;
    const double x = dIndex - 1.0;
    const double a = std::floor(x);
    const double b = std::ceil(x);
    const double dLow = qBound(0.0, a, double(n - 1));
    const double dHigh = qBound(0.0, b, double(n - 1));
    const int nLow = int(dLow);
    const int nHigh = int(dHigh);
    if (nLow == nHigh)
        return double(qValues[nLow]);
    const double f = (x - nLow) / double(nHigh - nLow);
    return double(qValues[nLow]) * (1.0 - f) + double(qValues[nHigh]) * f;
}

// The 1-based fractional index of a value in an ascending table.
template <typename T>
double IndexOf(const QVector<T>& qValues, double dValue)
{
    const int n = qValues.size();
    if (n == 0)
        return -1.0;
    if (dValue == -1.0 || dValue == double(qValues[0]))
        return 1.0;
    if (n == 1)
        return 1.0;
    if (dValue == double(qValues[1]))
        return 2.0;
    for (int i = 0; i + 1 < n; ++i) {
        const double t0 = double(qValues[i]);
        const double t1 = double(qValues[i + 1]);
        if (dValue > t0 && dValue < t1)
            return (i + 1) + (dValue - t0) / (t1 - t0);
        if (dValue == t1)
            return i + 2;
    }
    return n;
}

} // namespace

ISimulation::ISimulation(qint64 nModuleId)
    : m_nModuleId(nModuleId)
{
}

namespace {

// The simulation that reads one of its own files now; null for none.
const ISimulation*& SimulationReadingOwnFile()
{
    static const ISimulation* s_pReading = nullptr;
    return s_pReading;
}

} // namespace

ISimulation::~ISimulation()
{
    if (SimulationReadingOwnFile() == this)
        SimulationReadingOwnFile() = nullptr;
    qDeleteAll(m_mapAnnotationColormaps);
    m_mapAnnotationColormaps.clear();
    FinishItemDeletions();
    delete m_pLeavingSlices;
    // The simulation types delete their items; whatever is left goes here.
    const CPackRelease qRelease;
    qDeleteAll(m_vItems);
    m_vItems.clear();
}

// ---------------------------------------------------------------------------
// Identity and names

ISimulation::SReadingOwnFile::SReadingOwnFile(const ISimulation* pSimulation)
    : m_pPrevious(SimulationReadingOwnFile())
{
    SimulationReadingOwnFile() = pSimulation;
}

ISimulation::SReadingOwnFile::~SReadingOwnFile()
{
    Release();
}

void ISimulation::SReadingOwnFile::Release()
{
    if (m_bReleased)
        return;
    m_bReleased = true;
    SimulationReadingOwnFile() = m_pPrevious;
}

bool ISimulation::IsOwnIdentityFileName(const QString& sStored) const
{
    return sStored == GetFileName() || IsReadingOwnFile();
}

bool ISimulation::IsReadingOwnFile() const
{
    return SimulationReadingOwnFile() == this;
}

bool ISimulation::AcceptsStoredIdentity(const QByteArray& qIdentity) const
{
    const ISimulation* pReading = SimulationReadingOwnFile();
    if (pReading == this)
        return MatchesIdentity(qIdentity);
    if (pReading && pReading->MatchesIdentity(qIdentity))
        return false;
    // While a restart is imported its records name the simulations they
    // were bound to, and no other.
    qint64 nBound = -1;
    if (CSimulationManager::Instance()->FindRecordBinding(qIdentity, nBound))
        return nBound != -1 && nBound == m_nId;
    return MatchesIdentity(qIdentity);
}

void ISimulation::NoteFoundDataFile(const QString& sStored, const QString& sFound) const
{
    if (!sStored.isEmpty() && !sFound.isEmpty() && sStored != sFound)
        m_qFoundDataFiles.insert(sStored, sFound);
}

QString ISimulation::FoundDataFile(const QString& sStored) const
{
    return m_qFoundDataFiles.value(sStored);
}

void ISimulation::SetId(qint64 nId)
{
    m_nId = nId;
    for (CItem* pItem : m_vItems)
        pItem->SetSimulationId(nId);
}

void ISimulation::SetName(const QString& sName)
{
    if (GetName() == sName)
        return;
    SetString("Name", sName, QString());
    // A simulation not yet added is known to nobody who could be told.
    if (m_nId != -1)
        CSimulationManager::Instance()->SlotSimulationNameChanged(m_nId);
}

QString ISimulation::GetName() const
{
    return GetString("Name", QString());
}

QString ISimulation::GetPromptName() const
{
    const QString sName = QLatin1Char('\'') + GetName() + QLatin1Char('\'');
    QString sPlace = GetFileName();
    if (sPlace.isEmpty())
        sPlace = GetString("Directory", QString());
    return sPlace.isEmpty() ? sName : QString("%1 (%2)").arg(sName, QDir::toNativeSeparators(sPlace));
}

QString ISimulation::CloseQuestion(bool bSaved, bool bRunning) const
{
    if (bSaved && !bRunning)
        return QString();
    if (!bRunning)
        return TrSimulation("Simulation %1 data is not saved. Continue?").arg(GetPromptName());
    if (bSaved)
        return TrSimulation("Closing simulation %1 will terminate its run. Continue?").arg(GetPromptName());
    return TrSimulation("Simulation %1 data is not saved. Closing the simulation will also terminate its run. "
                        "Continue?")
        .arg(GetPromptName());
}

QStringList ISimulation::GetOwnFiles() const
{
    QStringList qFiles;
    if (!GetFileName().isEmpty())
        qFiles << GetFileName();
    const QString sDirectory = GetString("Directory", QString());
    if (!sDirectory.isEmpty() && QFileInfo(sDirectory).isFile())
        qFiles << sDirectory;
    for (const CItem* pItem : m_vItems) {
        qFiles << CGridManager::Instance()->getItemFileNames(m_nId, pItem->GetId());
        qFiles << CSolutionManager::Instance()->GetItemFileNames(m_nId, pItem->GetId());
    }
    qFiles.removeAll(QString());
    qFiles.removeDuplicates();
    return qFiles;
}

void ISimulation::SetToolTip(const QString& sToolTip)
{
    SetString("ToolTip", sToolTip, QString());
}

QString ISimulation::GetToolTip() const
{
    return GetString("ToolTip", GetName());
}

QIcon ISimulation::GetIcon() const
{
    return QIcon();
}

qint64 ISimulation::GetTotalPointCount() const
{
    qint64 nTotal = 0;
    for (const CItem* pItem : m_vItems)
        nTotal += pItem->GetPointCount();
    return nTotal;
}

qint64 ISimulation::GetTotalCellCount() const
{
    qint64 nTotal = 0;
    for (const CItem* pItem : m_vItems)
        nTotal += pItem->GetCellCount();
    return nTotal;
}

// ---------------------------------------------------------------------------
// Views

QByteArray ISimulation::SaveViewState(qint64)
{
    return QByteArray();
}

bool ISimulation::IsViewStateEqual(qint64 nViewId, const QByteArray& qState)
{
    return SaveViewState(nViewId) == qState;
}

bool ISimulation::RestoreViewState(const QByteArray&, qint64, double)
{
    return true;
}

QJsonObject ISimulation::BuildDisplayJson(qint64)
{
    return QJsonObject();
}

QJsonObject ISimulation::GetDisplayFileOverrides() const
{
    return QJsonObject();
}

bool ISimulation::SaveDisplayFile(qint64)
{
    return true;
}

bool ISimulation::LoadDisplayFileDialog(qint64)
{
    return false;
}

bool ISimulation::LoadDisplayFile(const QString&, qint64)
{
    return false;
}

void ISimulation::RefreshChangedVariables()
{
    for (qint64 nVariableId : CSolutionManager::Instance()->TakeChangedVariables(m_nId))
        if (IVariable* pVariable = CVariableManager::Instance()->GetVariable(nVariableId)) {
            pVariable->ClearRangeCache();
            pVariable->RefreshDrawables();
        }
}

void ISimulation::UpdateViews()
{
    RefreshChangedVariables();
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId))
        CWidgetManager::Instance()->RedrawViewers(nView, true, true);
}

void ISimulation::UpdateViewsLater()
{
    RefreshChangedVariables();
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId))
        CWidgetManager::Instance()->RedrawViewers(nView, false, true);
}

CAnnotationColormap* ISimulation::GetAnnotationColormap(qint64 nViewId, bool bCreate)
{
    CAnnotationColormap* pLegend = m_mapAnnotationColormaps.value(nViewId, nullptr);
    if (pLegend || !bCreate)
        return pLegend;
    // A hidden legend; it lays itself out once it is bound to a drawable.
    pLegend = new CAnnotationColormap;
    pLegend->m_bVisible = false;
    pLegend->SetPosition(QPoint(200, 50));
    m_mapAnnotationColormaps.insert(nViewId, pLegend);
    return pLegend;
}

void ISimulation::ApplyItemDisplayType(ISelectable* pSelectable) const
{
    if (!pSelectable)
        return;
    const CItem* pItem = FindItem(pSelectable->GetItemId(), -1);
    pSelectable->SetDisplayType(pItem && pItem->GetBool("Is2D", false) ? 1 : 2, 0);
}

CProcess* ISimulation::GetProcess() const
{
    return CSimulationManager::Instance()->GetProcess(m_nId);
}

bool ISimulation::IsRunning() const
{
    return CSimulationManager::Instance()->IsProcessRunning(m_nId);
}

bool ISimulation::KillRun()
{
    if (IsRunning())
        CSimulationManager::Instance()->KillProcess(m_nId);
    return true;
}

// ---------------------------------------------------------------------------
// The simulation block

QByteArray ISimulation::Serialize() const
{
    SBaseBlock sBlock;
    sBlock.qPack = CDataPack::Serialize();
    sBlock.qItems.reserve(m_vItems.size());
    for (const CItem* pItem : m_vItems) {
        // (An open keeps what it read as the saved state: Cancel meanwhile
        // is honoured once it is written.)
        CLoadProgress::Step(m_nId, 0.8, 0.9, sBlock.qItems.size(), m_vItems.size());
        SItemRecord r;
        r.nId = pItem->GetId();
        r.nInnerId = pItem->GetInnerId();
        r.nType = pItem->GetType();
        r.nSubType = pItem->GetSubType();
        r.qData = pItem->Serialize();
        sBlock.qItems.append(r);
    }
    return SimulationFormat::WriteBaseBlock(sBlock, m_nId);
}

bool ISimulation::SerializesAs(const QByteArray& qBytes) const
{
    return Serialize() == qBytes;
}

bool ISimulation::BaseBlockSerializesAs(const QByteArray& qBytes) const
{
    // Read in place as the block's reader reads it (nothing after the last
    // record), then each part compared, null where it was null; the first
    // part that differs ends the comparison.
    const auto fnSame = [](const QByteArray& qRead, const QByteArray& qMade) {
        return qRead.isNull() == qMade.isNull() && qRead == qMade;
    };
    SBaseBlock sRead;
    QString sError;
    if (!SimulationFormat::ReadBaseBlock(qBytes, sRead, sError, true) || sRead.qItems.size() != m_vItems.size()
        || !fnSame(sRead.qPack, CDataPack::Serialize()))
        return false;
    for (int n = 0; n < m_vItems.size(); ++n) {
        const SItemRecord& r = sRead.qItems.at(n);
        const CItem* pItem = m_vItems.at(n);
        if (r.nId != pItem->GetId() || r.nInnerId != pItem->GetInnerId() || r.nType != pItem->GetType()
            || r.nSubType != pItem->GetSubType() || !fnSame(r.qData, pItem->Serialize()))
            return false;
    }
    return true;
}

bool ISimulation::Deserialize(QByteArray& qData, double dVersion)
{
    FinishItemDeletions();
    m_sLastError.clear();
    SBaseBlock sBlock;
    if (!SimulationFormat::ReadBaseBlock(qData, sBlock, m_sLastError))
        return false;

    const bool bMerge = IsMergeOnLoad();
    const qint64 nOffset = GetItemIdOffset();
    // Item ids are positive and the records ascend; anything else would leave
    // the list unsearchable.
    qint64 nPrevious = 0;
    for (const SItemRecord& r : sBlock.qItems) {
        if (r.nId < 1 || r.nId > std::numeric_limits<qint64>::max() - qMax<qint64>(nOffset, 0) || r.nId < nPrevious) {
            m_sLastError = TrSimulation("The item ids are invalid or out of order (item id %1).").arg(r.nId);
            return false;
        }
        nPrevious = r.nId;
    }

    if (!bMerge) {
        QByteArray qPack = sBlock.qPack;
        CDataPack::Deserialize(qPack, dVersion);
    }

    // Sorted tables of keys: a restore of a hundred thousand items spent
    // a tenth of its time making and freeing the nodes of hashed sets.
    std::vector<QPair<qint64, qint64>> qBefore;
    qBefore.reserve(size_t(m_vItems.size()));
    for (const CItem* pItem : m_vItems)
        qBefore.push_back(qMakePair(pItem->GetId(), pItem->GetInnerId()));
    std::vector<QPair<qint64, qint64>> qLoaded;
    qLoaded.reserve(size_t(sBlock.qItems.size()));
    QVector<QPair<qint64, qint64>> qCreated;

    const qint64 nRecords = sBlock.qItems.size();
    qint64 nRecord = 0;
    for (const SItemRecord& r : sBlock.qItems) {
        // An open of many items shows how far it is, and stops at Cancel
        // (the open then discards the simulation).
        if (!CLoadProgress::Step(m_nId, 0.0, 0.28, nRecord++, nRecords)) {
            m_sLastError.clear();
            return false;
        }
        const qint64 nId = r.nId + nOffset;
        qLoaded.push_back(qMakePair(nId, r.nInnerId));
        QByteArray qItemData = r.qData;
        CItem* pItem = FindItem(nId, r.nInnerId);
        if (pItem && pItem->GetType() == r.nType && pItem->GetSubType() == r.nSubType) {
            if (!pItem->Deserialize(qItemData, dVersion)) {
                m_sLastError = TrSimulation("The data of item %1 is damaged.").arg(nId);
                return false;
            }
            // The record's key governs, whatever the item data says.
            pItem->SetId(nId);
            pItem->SetInnerId(r.nInnerId);
        } else {
            if (pItem) {
                // Same key, another kind: the stored item replaces it.
                delete m_vItems.takeAt(FindItemIndex(nId, r.nInnerId));
            }
            // Insert after every item with an id up to this one, so the list
            // stays in ascending order whatever was there before.
            int nPosition = m_vItems.size();
            while (nPosition > 0 && m_vItems[nPosition - 1]->GetId() > nId)
                --nPosition;
            CreateItem(r.nType, r.nSubType, false, nPosition, nId, r.nInnerId);
            pItem = FindItem(nId, r.nInnerId);
            if (!pItem)
                continue;
            if (!pItem->Deserialize(qItemData, dVersion)) {
                m_sLastError = TrSimulation("The data of item %1 is damaged.").arg(nId);
                return false;
            }
            // The item data brought back the stored ids.
            pItem->SetId(r.nId);
            pItem->SetInnerId(r.nInnerId);
            pItem->OffsetIds(nOffset);
            qCreated.append(qMakePair(nId, r.nInnerId));
        }
        pItem->SetSimulationId(m_nId);
        pItem->LoadGrid();
    }

    std::sort(qBefore.begin(), qBefore.end());
    qBefore.erase(std::unique(qBefore.begin(), qBefore.end()), qBefore.end());
    std::sort(qLoaded.begin(), qLoaded.end());
    QVector<QPair<qint64, qint64>> qGone;
    for (const QPair<qint64, qint64>& qKey : qBefore)
        if (qKey.first > nOffset && !std::binary_search(qLoaded.begin(), qLoaded.end(), qKey))
            qGone.append(qKey);
    RemoveItemKeys(qGone);

    if (HasCyclicReferences()) {
        m_sLastError = TrSimulation("The items refer to each other in a cycle.");
        return false;
    }
    // Items that came new (opened, merged, or brought back by undo) show in
    // every view of the simulation, under their parents.
    for (int n = 0; n < qCreated.size(); ++n) {
        if (!CLoadProgress::Step(m_nId, 0.28, 0.5, n, qCreated.size())) {
            m_sLastError.clear();
            return false;
        }
        if (CItem* pItem = FindItem(qCreated[n].first, qCreated[n].second))
            pItem->CreateMainSelectable(-1);
    }
    return true;
}

bool ISimulation::HasCyclicReferences() const
{
    // Parent chains: each must end within the number of items.
    for (const CItem* pItem : m_vItems) {
        QSet<qint64> qSeen{pItem->GetId()};
        qint64 nParent = pItem->GetParentId();
        while (nParent != -1) {
            if (qSeen.contains(nParent))
                return true;
            qSeen.insert(nParent);
            const CItem* pParent = FindItem(nParent, -1);
            if (!pParent)
                break;
            nParent = pParent->GetParentId();
        }
    }
    // Child lists: a depth-first walk that meets an item on its own path.
    QSet<qint64> qDone;
    for (const CItem* pRoot : m_vItems) {
        if (qDone.contains(pRoot->GetId()))
            continue;
        QVector<QPair<qint64, QVector<qint64>>> qStack;
        QSet<qint64> qOnPath;
        qStack.append(qMakePair(pRoot->GetId(), pRoot->GetIntVector("#ChildIdList", QVector<qint64>())));
        qOnPath.insert(pRoot->GetId());
        while (!qStack.isEmpty()) {
            auto& qTop = qStack.last();
            if (qTop.second.isEmpty()) {
                qOnPath.remove(qTop.first);
                qDone.insert(qTop.first);
                qStack.removeLast();
                continue;
            }
            const qint64 nChild = qTop.second.takeFirst();
            if (qOnPath.contains(nChild))
                return true;
            if (qDone.contains(nChild))
                continue;
            const CItem* pChild = FindItem(nChild, -1);
            if (!pChild)
                continue;
            qOnPath.insert(nChild);
            qStack.append(qMakePair(nChild, pChild->GetIntVector("#ChildIdList", QVector<qint64>())));
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Undo and redo

namespace {

// The snapshots the stacks keep are compressed. A snapshot writes every
// drawable's state, and those of a case of many like zones differ in little
// more than their ids: a step of 8,000 zones is 168 MB written out and about
// 1.3 MB kept. The first byte tells a compressed snapshot from one kept as
// written (where compression failed).
constexpr char PackedSnapshot = 'Z';
constexpr char PlainSnapshot = 'P';

QByteArray PackSnapshot(const QByteArray& qState)
{
    if (qState.isEmpty())
        return QByteArray();
    // Room for the worst case, up to what an array holds: a snapshot near
    // that limit still packs to a small part of it (the pages the packing
    // does not write are never touched).
    const size_t nBound = ZSTD_compressBound(size_t(qState.size()));
    if (!ZSTD_isError(nBound)) {
        const size_t nRoom = std::min(nBound, size_t(INT_MAX) - 64);
        QByteArray qPacked(int(nRoom) + 1, Qt::Uninitialized);
        qPacked[0] = PackedSnapshot;
        const size_t n = ZSTD_compress(qPacked.data() + 1, nRoom, qState.constData(), size_t(qState.size()), 1);
        if (!ZSTD_isError(n)) {
            qPacked.resize(int(n) + 1);
            qPacked.squeeze();
            return qPacked;
        }
    }
    return PlainSnapshot + qState;
}

// The snapshot as written, empty when the kept bytes are damaged (which
// RestoreState and IsStateEqual refuse).
QByteArray UnpackSnapshot(const QByteArray& qPacked)
{
    if (qPacked.isEmpty())
        return QByteArray();
    if (qPacked[0] == PlainSnapshot)
        return qPacked.mid(1);
    if (qPacked[0] != PackedSnapshot)
        return QByteArray();
    const char* pFrame = qPacked.constData() + 1;
    const size_t nFrame = size_t(qPacked.size() - 1);
    const unsigned long long nSize = ZSTD_getFrameContentSize(pFrame, nFrame);
    if (nSize == ZSTD_CONTENTSIZE_ERROR || nSize == ZSTD_CONTENTSIZE_UNKNOWN || nSize == 0 || nSize >= INT_MAX)
        return QByteArray();
    QByteArray qState(int(nSize), Qt::Uninitialized);
    PopulateFreshPages(qState.data(), qint64(nSize));
    const size_t n = ZSTD_decompress(qState.data(), size_t(nSize), pFrame, nFrame);
    if (ZSTD_isError(n) || n != nSize)
        return QByteArray();
    return qState;
}

} // namespace

QByteArray ISimulation::SaveState()
{
    FinishItemDeletions();
    return SnapshotWith(IsUndoEnabled() ? Serialize() : QByteArray());
}

QByteArray ISimulation::SnapshotWith(const QByteArray& qData)
{
    const QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId);
    // The views' states first: the snapshot's size is then known. One that
    // would pass what a byte array holds is not taken (an empty snapshot),
    // rather than one cut short.
    const int nFailures = SViewStateRecord::WriteFailures();
    QVector<QByteArray> qStates;
    qint64 nSize = 4 + (IsUndoEnabled() ? 4 + qData.size() : 0);
    for (qint64 nView : qViews) {
        qStates.append(SaveViewState(nView));
        nSize += 12 + qStates.last().size();
    }
    if (SViewStateRecord::WriteFailures() != nFailures || nSize > SViewStateRecord::MaxBytes()) {
        CDebugLog::Instance().Print(QString("Snapshot of simulation %1 (%2 items) is larger than a byte array holds: "
                                            "no undo step is kept")
                                        .arg(m_nId)
                                        .arg(m_vItems.size()),
                                    0);
        return QByteArray();
    }
    QByteArray qState;
    qState.reserve(int(nSize));
    // Its fresh pages faulted in by a few threads first (the copies below
    // stopped at every one of them).
    PopulateFreshPages(qState.data(), nSize);
    QDataStream s(&qState, QIODevice::WriteOnly);
    SimulationFormat::Prepare(s);
    // Each array as the stream writes one, its bytes copied a stretch at a
    // time: the snapshot of a case of many zones is some hundred megabytes,
    // whose copy alone would hold an undo's or an open's box for seconds.
    qint64 nCopied = 0;
    const auto fnWrite = [&](const QByteArray& q) {
        if (q.isNull()) {
            s << q;
            return;
        }
        s << quint32(q.size());
        constexpr int Stretch = 8 << 20;
        for (int nAt = 0; nAt < q.size(); nAt += Stretch) {
            CLoadProgress::Step(m_nId, 1.0, 1.0, nCopied, nSize);
            const int n = qMin(Stretch, q.size() - nAt);
            s.writeRawData(q.constData() + nAt, n);
            nCopied += n;
        }
    };
    if (IsUndoEnabled())
        fnWrite(qData);
    s << quint32(qViews.size());
    for (qint64 nView : qViews)
        s << nView;
    for (const QByteArray& q : qStates)
        fnWrite(q);
    return s.status() == QDataStream::Ok ? qState : QByteArray();
}

namespace {

struct SSnapshot
{
    QByteArray qData;
    QVector<qint64> qViews;
    QVector<QByteArray> qStates;
};

// The snapshot's parts, as SnapshotWith wrote them (big-endian). With
// bShare the byte arrays are views of qState's bytes, not copies: for a
// caller that only compares or reads them while qState lives and hands none
// of them on to be kept (a snapshot of a large case is some hundred
// megabytes).
bool ReadSnapshot(const QByteArray& qState, bool bWithData, SSnapshot& sSnapshot, bool bShare = false)
{
    CStreamBytesReader r(qState);
    const auto fnBytes = [&](QByteArray& q) { bShare ? r.GetView(q) : r.Get(q); };
    if (bWithData)
        fnBytes(sSnapshot.qData);
    quint32 nCount = 0;
    r.Get(nCount);
    // Each view takes at least twelve bytes: a larger count is damage.
    if (!r.Ok() || nCount > r.Left() / 12)
        return false;
    for (quint32 i = 0; i < nCount && r.Ok(); ++i) {
        qint64 nView = -1;
        r.Get(nView);
        sSnapshot.qViews.append(nView);
    }
    for (quint32 i = 0; i < nCount && r.Ok(); ++i) {
        QByteArray qView;
        fnBytes(qView);
        sSnapshot.qStates.append(qView);
    }
    return r.Ok();
}

} // namespace

bool ISimulation::SplitStoredData(const QByteArray&, QByteArray&, QByteArray&) const
{
    return false;
}

void ISimulation::FinishTakingOut(const QByteArray&) {}

bool ISimulation::RestoreByTakingOut(const QByteArray& qData)
{
    // A snapshot that holds every item of the case as it is now, and the
    // case's own data and the module's as they are, differs only by the
    // items made since (an import cancelled or undone, items added): those
    // are taken out, and nothing else is read back or refreshed. A restore
    // that read every item back refreshed every zone's selectables; in a
    // case of 32,000 zones, Cancel of an import of a few hundred took
    // seconds.
    QByteArray qBase, qOwn;
    if (IsMergeOnLoad() || GetItemIdOffset() != 0 || !SplitStoredData(qData, qBase, qOwn) || qOwn != OwnStoredData())
        return false;
    // (The parts are read in place and only compared.)
    SBaseBlock sBlock;
    QString sError;
    if (!SimulationFormat::ReadBaseBlock(qBase, sBlock, sError, true) || sBlock.qPack != CDataPack::Serialize())
        return false;
    FinishItemDeletions();
    if (sBlock.qItems.size() > m_vItems.size())
        return false;
    std::vector<QPair<qint64, qint64>> qStored;
    qStored.reserve(size_t(sBlock.qItems.size()));
    const qint64 nRecords = sBlock.qItems.size();
    qint64 nRecord = 0;
    for (const SItemRecord& r : sBlock.qItems) {
        // The comparison of a case of many items shows how far it is, as
        // the reading it stands for does, and stops at Cancel (nothing has
        // changed yet; the reading then stops at once too).
        if (!CLoadProgress::Step(m_nId, 0.0, 0.28, nRecord++, nRecords)) {
            m_sLastError.clear();
            return false;
        }
        const CItem* pItem = FindItem(r.nId, r.nInnerId);
        if (!pItem || pItem->GetType() != r.nType || pItem->GetSubType() != r.nSubType || pItem->Serialize() != r.qData)
            return false;
        qStored.push_back(qMakePair(r.nId, r.nInnerId));
    }
    std::sort(qStored.begin(), qStored.end());
    QVector<QPair<qint64, qint64>> qGone;
    QSet<qint64> qGoneIds;
    for (const CItem* pItem : qAsConst(m_vItems)) {
        const QPair<qint64, qint64> qKey(pItem->GetId(), pItem->GetInnerId());
        if (!std::binary_search(qStored.begin(), qStored.end(), qKey)) {
            qGone.append(qKey);
            qGoneIds.insert(qKey.first);
        }
    }
    // Nothing to take out (an undo of a display command, of a change of the
    // views alone): the items are as the snapshot holds them, and nothing is
    // read back. Reading every item back refreshed every zone's selectables
    // in every view: the undo of a Hide in a case of 30,000 zones took 2.5 s
    // for a change of one zone's display. The views' states are given after
    // (RestoreState), refreshing the items in a view that lacks selectables
    // its state names.
    if (qGone.isEmpty()) {
        m_sLastError.clear();
        FinishTakingOut(qOwn);
        return true;
    }
    // An item kept under one taken out would hang elsewhere after a restore
    // that reads it back.
    for (const CItem* pItem : qAsConst(m_vItems))
        if (!qGoneIds.contains(pItem->GetId()) && qGoneIds.contains(pItem->GetParentId()))
            return false;
    m_sLastError.clear();
    RemoveItemKeys(qGone);
    FinishTakingOut(qOwn);
    return true;
}

bool ISimulation::RestoreState(const QByteArray& qState)
{
    // The items a restore takes out or makes leave and join the item panels in bulk.
    const CItemPanel::CDeferScope qDeferRows(GetId());
    SSnapshot sSnapshot;
    // Read in place: copies of a case of many zones' data and views' states
    // took a tenth of the restore. The data is read through streams into
    // copies of its parts; a view's state is copied for a view that is
    // given it. The bytes are held here (shared, not copied), so that they
    // outlive the restore whatever becomes of the caller's array meanwhile.
    const QByteArray qHeld = qState;
    if (!ReadSnapshot(qHeld, IsUndoEnabled(), sSnapshot, true))
        return false;
    // The selectables of the items the restore removes leave the views now
    // and are deleted together.
    CSelectableManager::CBulkDeletion qBulk;
    const bool bTakenOut = IsUndoEnabled() && RestoreByTakingOut(sSnapshot.qData);
    if (IsUndoEnabled() && !bTakenOut && !Deserialize(sSnapshot.qData, -1.0))
        return false;
    const QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId);
    for (int i = 0; i < sSnapshot.qViews.size(); ++i) {
        const qint64 nView = sSnapshot.qViews[i];
        if (!qViews.contains(nView))
            continue;
        const QByteArray& qView = sSnapshot.qStates[i];
        if (IsViewStateEqual(nView, qView))
            continue;
        if (!RestoreViewState(CLoadProgress::CopyBytes(m_nId, 0.6, qView.constData(), qView.size()), nView, -1.0))
            return false;
        // Where no item was read back, a view whose state still differs
        // lacks selectables that the items' refresh makes (a state given
        // since dropped them): the items refresh in it, as a restore that
        // reads them back refreshes them first, and the state is given again.
        if (bTakenOut && !IsViewStateEqual(nView, qView)) {
            UpdateViewItems(nView, -1);
            if (!RestoreViewState(CLoadProgress::CopyBytes(m_nId, 0.6, qView.constData(), qView.size()), nView, -1.0))
                return false;
        }
    }
    return true;
}

bool ISimulation::HoldsOtherItemCount(const QByteArray& qData) const
{
    // The count is read in place, where the module tells its own part
    // apart; false when it cannot be told.
    QByteArray qBase, qOwn;
    if (!SplitStoredData(qData, qBase, qOwn))
        return false;
    const qint64 nCount = SimulationFormat::BaseBlockItemCount(qBase);
    return nCount >= 0 && nCount != m_vItems.size();
}

bool ISimulation::IsStateEqual(const QByteArray& qState)
{
    // Held as RestoreState holds them (endAction compares its own member).
    const QByteArray qHeld = qState;
    SSnapshot sSnapshot;
    if (!ReadSnapshot(qHeld, IsUndoEnabled(), sSnapshot, true))
        return false;
    if (IsUndoEnabled() && (HoldsOtherItemCount(sSnapshot.qData) || !SerializesAs(sSnapshot.qData)))
        return false;
    const QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId);
    for (int i = 0; i < sSnapshot.qViews.size(); ++i)
        if (qViews.contains(sSnapshot.qViews[i]) && !IsViewStateEqual(sSnapshot.qViews[i], sSnapshot.qStates[i]))
            return false;
    return true;
}

namespace {

CMainWindow* UndoWindow()
{
    return qobject_cast<CMainWindow*>(CWidgetManager::Instance()->GetWidget(1));
}

// Tells the user on the main window's status bar (nothing without one).
void ShowUndoStatus(const QString& sText)
{
    if (CMainWindow* pWindow = UndoWindow())
        pWindow->ShowStatusMessage(sText);
}

QString TooLargeForUndo(const QString& sName)
{
    return TrSimulation("%1 is too large for an undo step (its snapshot would pass 2 GB)").arg(sName);
}

} // namespace

void ISimulation::startAction()
{
    if (m_nStartActionCount == 0)
        startAction(SaveState());
    else
        ++m_nStartActionCount;
}

void ISimulation::startAction(const QByteArray& qState)
{
    if (m_nStartActionCount == 0) {
        // Shared with the caller's copy, not copied.
        m_baActionState = qState;
        m_bActionUnkept = m_baActionState.isEmpty();
    }
    ++m_nStartActionCount;
}

void ISimulation::endAction(bool bDiscard, bool bChanged)
{
    --m_nStartActionCount;
    Q_ASSERT_X(m_nStartActionCount >= 0, "ISimulation::endAction", "m_nStartActionCount >= 0");
    if (m_nStartActionCount < 0) {
        m_nStartActionCount = 0;
        return;
    }
    if (m_nStartActionCount > 0)
        return;
    if (m_baActionState.isEmpty()) {
        if (std::exchange(m_bActionUnkept, false) && !bDiscard)
            ShowUndoStatus(TooLargeForUndo(GetName()) + TrSimulation(": this change cannot be undone."));
        return;
    }
    if (bDiscard) {
        m_baActionState.clear();
        return;
    }
    // The comparison reads the data first, and the views' states only where
    // the data is alike (IsStateEqual): a second whole snapshot, written
    // out to compare, cost a case of many zones seconds after every edit.
    if (!bChanged && IsStateEqual(m_baActionState)) {
        m_baActionState.clear();
        return;
    }
    PushUndoStep(std::exchange(m_baActionState, QByteArray()));
}

void ISimulation::PushUndoStep(const QByteArray& qSnapshot)
{
    m_vUndoStack.append(PackSnapshot(qSnapshot));
    m_vRedoStack.clear();
    if (m_vUndoStack.size() > MaxUndoCount)
        m_vUndoStack.removeFirst();
    if (CMainWindow* pWindow = UndoWindow())
        pWindow->UpdateUndoRedoActions();
}

void ISimulation::startDataAction()
{
    if (m_nStartActionCount++ > 0)
        return;
    FinishItemDeletions();
    m_bDataAction = true;
    m_baActionData = IsUndoEnabled() ? Serialize() : QByteArray();
}

void ISimulation::endDataAction()
{
    if (m_nStartActionCount <= 0) {
        m_nStartActionCount = 0;
        return;
    }
    if (--m_nStartActionCount > 0 || !m_bDataAction)
        return;
    m_bDataAction = false;
    const QByteArray qBefore = std::exchange(m_baActionData, QByteArray());
    if (!IsUndoEnabled())
        return;
    FinishItemDeletions();
    if (SerializesAs(qBefore))
        return;
    const QByteArray qStep = SnapshotWith(qBefore);
    if (qStep.isEmpty()) {
        ShowUndoStatus(TooLargeForUndo(GetName()) + TrSimulation(": this change cannot be undone."));
        return;
    }
    PushUndoStep(qStep);
}

qint64 ISimulation::GetUndoBytes() const
{
    qint64 n = 0;
    for (const QVector<QByteArray>* pStack : {&m_vUndoStack, &m_vRedoStack})
        for (const QByteArray& q : *pStack)
            n += q.size();
    return n;
}

bool ISimulation::Undo()
{
    return StepAcross(m_vUndoStack, m_vRedoStack, TrSimulation(": the undo cannot be redone."), true);
}

bool ISimulation::Redo()
{
    return StepAcross(m_vRedoStack, m_vUndoStack, TrSimulation(": the redo cannot be undone."), false);
}

bool ISimulation::StepAcross(QVector<QByteArray>& qFrom, QVector<QByteArray>& qTo, const QString& sNoWayBack,
                             bool bUndo)
{
    if (qFrom.isEmpty())
        return false;
    // A step over many items shows how far it is, with Cancel, and the
    // window takes its events meanwhile: the state kept, the snapshot
    // restored (the open's loops, all of its stretches), the steps that
    // change nothing dropped.
    const QString sTitle = bUndo ? TrSimulation("Undo") : TrSimulation("Redo");
    std::optional<CLoadProgress> qProgress;
    qProgress.emplace(m_nId, sTitle,
                      (bUndo ? TrSimulation("Undoing the last change of %1") : TrSimulation("Redoing the last change of %1"))
                          .arg(GetName()));
    qProgress->MakeRowsInRounds();
    // Its views hold their picture meanwhile, as an open's do, rather than
    // draw it half made in every round; its rows come in bulk, round by
    // round.
    CWidgetManager::Instance()->SuspendSimulationViews(m_nId, true);
    const auto qResume = qScopeGuard([this] { CWidgetManager::Instance()->SuspendSimulationViews(m_nId, false); });
    qProgress->MapShares(0.0, 0.15, 0.8, 1.0);
    const QByteArray qCurrent = SaveState();
    const auto fnTellCancelled = [&] {
        ShowUndoStatus((bUndo ? TrSimulation("The undo of %1 was cancelled.")
                              : TrSimulation("The redo of %1 was cancelled."))
                           .arg(GetName()));
    };
    if (qProgress->WasCancelled()) {
        // Nothing has changed yet.
        qProgress.reset();
        fnTellCancelled();
        return false;
    }
    // A state too large to keep cannot be put back: the step goes to its end.
    if (qCurrent.isEmpty())
        qProgress->IgnoreCancel();
    qProgress->MapShares(0.15, 0.85);
    const bool bRestored = RestoreState(UnpackSnapshot(qFrom.last()));
    // Dropped here, put back should Cancel come while the rest is compared.
    QVector<QByteArray> qDropped;
    if (bRestored && !qProgress->WasCancelled()) {
        qProgress->MapShares(0.85, 1.0, 0.8, 0.9);
        qDropped.append(qFrom.takeLast());
        while (!qFrom.isEmpty() && !qProgress->WasCancelled() && IsStateEqual(UnpackSnapshot(qFrom.last())))
            qDropped.append(qFrom.takeLast());
        // A round between the restore and the state's compression below
        // (each a while in a case of many zones).
        CLoadProgress::Step(m_nId, 1.0, 1.0, 0, 1);
    }
    const bool bCancelled = qProgress->WasCancelled();
    if (!bRestored || bCancelled) {
        // Put back what was there, to its end; the step stays where it was.
        while (!qDropped.isEmpty())
            qFrom.append(qDropped.takeLast());
        qProgress.reset();
        qProgress.emplace(m_nId, sTitle, TrSimulation("Putting back %1 as it was").arg(GetName()));
        qProgress->IgnoreCancel();
        qProgress->MakeRowsInRounds();
        RestoreState(qCurrent);
        qProgress.reset();
        if (bCancelled)
            fnTellCancelled();
        return false;
    }
    if (qCurrent.isEmpty())
        ShowUndoStatus(TooLargeForUndo(GetName()) + sNoWayBack);
    else
        qTo.append(PackSnapshot(qCurrent));
    return true;
}

// ---------------------------------------------------------------------------
// The item list

qint64 ISimulation::NewItemId() const
{
    // An item still being deleted keeps its id until it is gone: what the
    // caller files under the new id (selectables, grids) would go with it.
    // The leaving items are no part of the simulation's state.
    const_cast<ISimulation*>(this)->FinishItemDeletions();
    return m_vItems.isEmpty() ? 1 : m_vItems.last()->GetId() + 1;
}

int ISimulation::FindItemIndex(qint64 nId, qint64 nInnerId) const
{
    const int nCount = m_vItems.size();
    if (nCount == 0)
        return -1;
    const qint64 nFirst = m_vItems.first()->GetId();
    const qint64 nLast = m_vItems.last()->GetId();
    if (nId < nFirst || nId > nLast)
        return -1;
    if (nId == nFirst) {
        if (nInnerId == -1)
            return 0;
        for (int i = 0; i < nCount && m_vItems[i]->GetId() == nId; ++i)
            if (m_vItems[i]->GetInnerId() == nInnerId)
                return i;
        return -1;
    }
    if (nId == nLast) {
        if (nInnerId == -1)
            return nCount - 1;
        for (int i = nCount - 1; i >= 0 && m_vItems[i]->GetId() == nId; --i)
            if (m_vItems[i]->GetInnerId() == nInnerId)
                return i;
        return -1;
    }
    int nLow = 0;
    int nHigh = nCount - 1;
    while (nHigh - nLow > 1) {
        const int nMid = (nLow + nHigh) / 2;
        const qint64 nMidId = m_vItems[nMid]->GetId();
        if (nMidId == nId) {
            if (nInnerId == -1)
                return nMid;
            for (int i = nMid; i >= nLow && m_vItems[i]->GetId() == nId; --i)
                if (m_vItems[i]->GetInnerId() == nInnerId)
                    return i;
            for (int i = nMid + 1; i <= nHigh && m_vItems[i]->GetId() == nId; ++i)
                if (m_vItems[i]->GetInnerId() == nInnerId)
                    return i;
            return -1;
        }
        if (nId < nMidId)
            nHigh = nMid;
        else
            nLow = nMid;
    }
    return -1;
}

CItem* ISimulation::FindItem(qint64 nId, qint64 nInnerId) const
{
    const int nIndex = FindItemIndex(nId, nInnerId);
    return nIndex < 0 ? nullptr : m_vItems[nIndex];
}

QVector<CItem*> ISimulation::GetItems(qint64 nType) const
{
    QVector<CItem*> qItems;
    for (CItem* pItem : m_vItems)
        if (nType == -1 || pItem->GetType() == nType)
            qItems.append(pItem);
    return qItems;
}

QVector<qint64> ISimulation::GetItemIds(qint64 nType) const
{
    QVector<qint64> qIds;
    for (CItem* pItem : GetItems(nType))
        qIds.append(pItem->GetId());
    return qIds;
}

QVector<QPair<int, int>> ISimulation::GetItemKeys(qint64 nType) const
{
    QVector<QPair<int, int>> qKeys;
    for (CItem* pItem : GetItems(nType))
        qKeys.append(qMakePair(int(pItem->GetId()), int(pItem->GetInnerId())));
    return qKeys;
}

void ISimulation::InsertItem(CItem* pItem, qint64 nPosition, qint64 nItemId, qint64 nInnerId)
{
    FinishItemDeletions();
    pItem->SetId(nItemId == -1 ? NewItemId() : nItemId);
    pItem->SetInnerId(nInnerId);
    pItem->SetSimulationId(m_nId);
    if (nPosition < 0 || nPosition >= m_vItems.size())
        m_vItems.append(pItem);
    else
        m_vItems.insert(int(nPosition), pItem);
}

void ISimulation::RemoveItems(qint64 nType)
{
    const CPackRelease qRelease;
    QSet<qint64> qRemoved;
    for (int i = m_vItems.size() - 1; i >= 0; --i) {
        if (nType != -1 && m_vItems[i]->GetType() != nType)
            continue;
        CItem* pItem = m_vItems.takeAt(i);
        qRemoved.insert(pItem->GetId());
        delete pItem;
    }
    for (CItem* pItem : m_vItems)
        pItem->RemoveReferencesTo(qRemoved);
}

QSet<qint64> ISimulation::RemoveItemKeys(const QVector<QPair<qint64, qint64>>& qKeys)
{
    QSet<qint64> qIds;
    if (qKeys.isEmpty())
        return qIds;
    std::vector<QPair<qint64, qint64>> qGone(qKeys.begin(), qKeys.end());
    std::sort(qGone.begin(), qGone.end());
    // The list loses them first, then they go last first: their grids,
    // selectables and drawables sit at the ends of the managers' lists.
    QVector<CItem*> qKept, qRemoved;
    qKept.reserve(m_vItems.size());
    for (CItem* pItem : qAsConst(m_vItems))
        (std::binary_search(qGone.cbegin(), qGone.cend(), qMakePair(pItem->GetId(), pItem->GetInnerId())) ? qRemoved
                                                                                                            : qKept)
            .append(pItem);
    if (qRemoved.isEmpty())
        return qIds;
    // Their rows leave the item panels in bulk (one by one, each shifted
    // the rows after it: a delete of half of many zones took minutes).
    const CItemPanel::CDeferScope qDeferRows(GetId());
    m_vItems = qKept;
    // Their selectables leave together first; the items' values are freed
    // by a worker.
    QVector<qint64> qRemovedIds;
    qRemovedIds.reserve(qRemoved.size());
    for (int i = qRemoved.size() - 1; i >= 0; --i)
        if (qRemoved[i]->GetSimulationId() == m_nId)
            qRemovedIds.append(qRemoved[i]->GetId());
    CSelectableManager::Instance()->UnregisterSelectablesOfItems(m_nId, qRemovedIds);
    if (m_vItems.isEmpty() && qRemoved.size() >= DeferredDeletionItems && DefersItemDeletion() &&
        QCoreApplication::instance()) {
        // Every item goes: none is left for their destructors to change,
        // and the window answers while the event loop deletes them.
        qIds.reserve(qRemoved.size());
        for (const CItem* pItem : qAsConst(qRemoved))
            qIds.insert(pItem->GetId());
        m_qLeavingItems += qRemoved;
        PostItemDeletionSlice();
        return qIds;
    }
    const CPackRelease qRelease;
    CPackRelease::Reserve(size_t(qRemoved.size()));
    qIds.reserve(qRemoved.size());
    for (int i = qRemoved.size() - 1; i >= 0; --i) {
        // Many items removed (a restore's, in a case that keeps others)
        // show how far they are; the removal goes to its end whatever.
        CLoadProgress::Step(m_nId, 0.28, 0.5, qRemoved.size() - 1 - i, qRemoved.size());
        qIds.insert(qRemoved[i]->GetId());
        delete qRemoved[i];
    }
    // An id that another inner item still carries keeps its references.
    for (const CItem* pItem : qAsConst(m_vItems))
        qIds.remove(pItem->GetId());
    if (!qIds.isEmpty())
        for (CItem* pItem : qAsConst(m_vItems))
            pItem->RemoveReferencesTo(qIds);
    return qIds;
}

QVector<QPair<qint64, qint64>> ISimulation::ItemKeysOfIds(const QVector<qint64>& qIds) const
{
    QVector<QPair<qint64, qint64>> qKeys;
    qKeys.reserve(qIds.size());
    QHash<qint64, int> qTaken;
    for (qint64 nId : qIds) {
        int i = FindItemIndex(nId, -1);
        if (i < 0)
            continue;
        // The items of one id are neighbours in the list.
        while (i > 0 && m_vItems[i - 1]->GetId() == nId)
            --i;
        int& nTaken = qTaken[nId];
        const int nAt = i + nTaken;
        if (nAt >= m_vItems.size() || m_vItems[nAt]->GetId() != nId)
            continue;
        ++nTaken;
        qKeys.append(qMakePair(nId, m_vItems[nAt]->GetInnerId()));
    }
    return qKeys;
}

void ISimulation::PostItemDeletionSlice()
{
    if (m_qLeavingItems.isEmpty())
        return;
    if (!m_pLeavingSlices)
        m_pLeavingSlices = new QObject;
    // A millisecond apart, so that the loop's timers run between slices.
    QTimer::singleShot(1, m_pLeavingSlices, [this] { RunItemDeletionSlice(); });
}

namespace {
int g_nItemDeletionSliceMicroseconds = 10000;
} // namespace

int ISimulation::SetItemDeletionSliceMicroseconds(int nMicroseconds)
{
    return std::exchange(g_nItemDeletionSliceMicroseconds, std::max(1, nMicroseconds));
}

void ISimulation::RunItemDeletionSlice()
{
    // In chunks, last first, the clock read after each.
    constexpr int ChunkSize = 64;
    const qint64 SliceNanoseconds = qint64(g_nItemDeletionSliceMicroseconds) * 1000;
    QElapsedTimer qClock;
    qClock.start();
    {
        const CPackRelease qRelease;
        while (!m_qLeavingItems.isEmpty()) {
            CPackRelease::Reserve(size_t(qMin<int>(ChunkSize, m_qLeavingItems.size())));
            for (int n = 0; n < ChunkSize && !m_qLeavingItems.isEmpty(); ++n)
                delete m_qLeavingItems.takeLast();
            if (qClock.nsecsElapsed() >= SliceNanoseconds)
                break;
        }
    }
    if (m_qLeavingItems.isEmpty()) {
        m_qLeavingItems = QVector<CItem*>();
        // Out of this slice, whose context goes with the simulation.
        if (m_fnLeft)
            QTimer::singleShot(0, qApp, std::exchange(m_fnLeft, {}));
    }
    PostItemDeletionSlice();
}

bool ISimulation::LeaveItemsToSlices(std::function<void()> fnLeft)
{
    if (!DefersItemDeletion() || m_vItems.size() < DeferredDeletionItems || !QCoreApplication::instance())
        return false;
    // Last first, as the destructor deletes them.
    m_qLeavingItems += std::exchange(m_vItems, QVector<CItem*>());
    m_fnLeft = std::move(fnLeft);
    PostItemDeletionSlice();
    return true;
}

void ISimulation::FinishItemDeletions()
{
    if (m_qLeavingItems.isEmpty())
        return;
    // The slices posted find nothing left.
    const QVector<CItem*> qItems = std::exchange(m_qLeavingItems, QVector<CItem*>());
    const CPackRelease qRelease;
    CPackRelease::Reserve(size_t(qItems.size()));
    for (int i = qItems.size() - 1; i >= 0; --i)
        delete qItems[i];
}

void ISimulation::RemoveItem(qint64 nId, qint64 nInnerId)
{
    const int nIndex = FindItemIndex(nId, nInnerId);
    if (nIndex < 0)
        return;
    delete m_vItems.takeAt(nIndex);
    if (FindItemIndex(nId, -1) >= 0)
        return;
    for (CItem* pItem : m_vItems)
        pItem->RemoveReferences(nId);
}

qint64 ISimulation::FindItemIdByKey(const QByteArray& qKey) const
{
    const qint64 nOffset = GetItemIdOffset();
    // The items are in ascending id order: those of the key's id follow one
    // another, and an item of another id matches no key of this one.
    QDataStream s(qKey);
    qint64 nKeyId = 0;
    s >> nKeyId;
    // (A key read from a file may name any id: one the offset would carry
    // past the range names no item.)
    qint64 nId = 0;
    if (s.status() != QDataStream::Ok || __builtin_add_overflow(nKeyId, nOffset, &nId))
        return -1;
    int i = FindItemIndex(nId, -1);
    if (i < 0)
        return -1;
    while (i > 0 && m_vItems[i - 1]->GetId() == nId)
        --i;
    for (; i < m_vItems.size() && m_vItems[i]->GetId() == nId; ++i)
        if (m_vItems[i]->MatchesKey(qKey, nOffset))
            return m_vItems[i]->GetId();
    return -1;
}

qint64 ISimulation::DuplicateItem(qint64 nId, bool bKeepParent)
{
    const CItem* pSource = FindItem(nId, -1);
    if (!pSource)
        return -1;
    const qint64 nCopyId = CreateItem(pSource->GetType(), pSource->GetSubType(), false, -1, -1, 0);
    CItem* pCopy = FindItem(nCopyId, -1);
    if (!pCopy)
        return -1;
    pCopy->CopyFrom(*pSource);
    pCopy->SetId(nCopyId);
    pCopy->SetInnerId(0);
    pCopy->SetSimulationId(m_nId);
    pCopy->LoadGrid();
    if (!bKeepParent) {
        pCopy->SetParentId(-1, true);
    } else {
        const qint64 nParent = pCopy->GetParentId();
        if (nParent != -1) {
            if (CItem* pParent = FindItem(nParent, -1))
                pParent->AddChild(nCopyId, false);
        }
    }
    const QVector<qint64> qChildren = pCopy->GetChildIds(-1, false);
    pCopy->ClearChildren(true);
    for (qint64 nChild : qChildren) {
        const qint64 nNewChild = DuplicateItem(nChild, false);
        if (nNewChild != -1)
            FindItem(nCopyId, -1)->AddChild(nNewChild, false);
    }
    pCopy = FindItem(nCopyId, -1);
    pCopy->CreateMainSelectable(-1);
    pSource = FindItem(nId, -1);
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId))
        pCopy->SetViewState(nView, pSource ? pSource->GetViewState(nView) : QByteArray());
    return nCopyId;
}

void ISimulation::UpdateViewItems(qint64 nViewId, qint64 nSourceViewId)
{
    if (nViewId == -1) {
        for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId))
            UpdateViewItems(nView, nSourceViewId);
        return;
    }
    if (nSourceViewId == -1) {
        for (int n = 0; n < m_vItems.size(); ++n) {
            // A cancelled open stops here: the simulation is discarded.
            if (!CLoadProgress::Step(m_nId, 0.5, 0.6, n, m_vItems.size()))
                return;
            m_vItems[n]->CreateMainSelectable(nViewId);
        }
        return;
    }
    CSelectableManager* pManager = CSelectableManager::Instance();
    for (ISelectable* p : pManager->GetSelectablesByMask(nViewId, m_nId, -1))
        pManager->UnregisterSelectable(p, true);
    // The items' selectables first, then the derived ones (of no item), the
    // extreme points last: each derived copy finds its subjects in the new
    // view, the extreme points the copied cuts and surfaces among them.
    QList<ISelectable*> qSources = pManager->GetSelectablesByMask(nSourceViewId, m_nId, -1);
    const auto fnRank = [](const ISelectable* p) {
        if (p->GetItemId() != -1)
            return 0;
        return dynamic_cast<const CExtremePointSelectable*>(p) ? 2 : 1;
    };
    std::stable_sort(qSources.begin(), qSources.end(),
                     [&](const ISelectable* a, const ISelectable* b) { return fnRank(a) < fnRank(b); });
    QHash<const ISelectable*, ISelectable*> qClones;
    for (ISelectable* p : qSources)
        qClones.insert(p, p->Clone(nViewId, p->GetItemId()));
    // Each copy hangs under the copy of its source's parent, as a block's
    // faces under the block's main selectable: a command on the main
    // selectable reaches the same drawables in both views. A copy that
    // found its own parent keeps it.
    for (ISelectable* p : qSources) {
        ISelectable* pClone = qClones.value(p);
        ISelectable* pParent = p->GetParent() ? qClones.value(p->GetParent()) : nullptr;
        if (pClone && pParent && !pClone->GetParent())
            pParent->AddChild(pClone, p->IsAttached());
    }
    for (CItem* pItem : m_vItems)
        pItem->ConnectMainSelectable(nViewId);
}

QVector<qint64> ISimulation::GetTopLevelItemIds(const QVector<qint64>& qIds) const
{
    QVector<qint64> qKept;
    for (qint64 nId : qIds) {
        if (qKept.contains(nId))
            continue;
        const CItem* pItem = FindItem(nId, -1);
        if (!pItem)
            continue;
        bool bListedAncestor = false;
        QSet<qint64> qSeen{nId};
        qint64 nParent = pItem->GetParentId();
        while (nParent != -1 && !qSeen.contains(nParent)) {
            if (qIds.contains(nParent)) {
                bListedAncestor = true;
                break;
            }
            qSeen.insert(nParent);
            const CItem* pParent = FindItem(nParent, -1);
            if (!pParent)
                break;
            nParent = pParent->GetParentId();
        }
        if (!bListedAncestor)
            qKept.append(nId);
    }
    return qKept;
}

void ISimulation::DuplicateSelectedItems(qint64 nViewId)
{
    const QList<ISelectable*> qSelection =
        CSelectableManager::Instance()->GetSelectedSelectables(nViewId, m_nId, -1);
    for (qint64 nId : GetSelectedTopLevelItemIds(qSelection))
        DuplicateItem(nId, false);
}

void ISimulation::SetItemsTransform(const QList<ISelectable*>& qSelectables, const STransform& sTransform, bool bFlag)
{
    for (qint64 nId : GetSelectedTopLevelItemIds(qSelectables))
        if (CItem* pItem = FindItem(nId, -1))
            pItem->SetTransform(sTransform, bFlag);
    UpdateViews();
}

QVector<qint64> ISimulation::GetSelectedTopLevelItemIds(const QList<ISelectable*>& qSelectables) const
{
    QVector<qint64> qIds;
    for (const ISelectable* p : qSelectables)
        if (!qIds.contains(p->GetItemId()))
            qIds.append(p->GetItemId());
    return GetTopLevelItemIds(qIds);
}

QVector<qint64> ISimulation::GetSelectableIdsOfItems(const QVector<qint64>& qIds, qint64 nViewId) const
{
    QVector<qint64> qResult;
    for (qint64 nId : qIds)
        if (const CItem* pItem = FindItem(nId, -1))
            if (ISelectable* p = pItem->GetMainSelectable(nViewId))
                qResult.append(p->GetId());
    return qResult;
}

QVector<qint64> ISimulation::GetItemIdsOfSelectables(const QVector<qint64>& qIds, qint64 nViewId) const
{
    QVector<qint64> qResult;
    for (qint64 nId : qIds)
        if (ISelectable* p = CSelectableManager::Instance()->GetSelectable(nViewId, m_nId, nId))
            qResult.append(p->GetItemId());
    return qResult;
}

// ---------------------------------------------------------------------------
// The time table

void ISimulation::AddTime(double dTime, qint64 nStep)
{
    if (dTime == -1.0)
        return;
    qint64 nLow = 0;
    qint64 nHigh = m_vPhysicalTimes.size() - 1;
    InsertTimeStep(dTime, nStep, nLow, nHigh);
}

void ISimulation::InsertTimeStep(double dTime, qint64 nStep, qint64& nLow, qint64& nHigh)
{
    // Iterative form of the halving insertion.
    for (;;) {
        if (nHigh < nLow) {
            m_vPhysicalTimes.append(dTime);
            m_vTimeSteps.append(nStep);
            return;
        }
        if (dTime == m_vPhysicalTimes[int(nLow)]) {
            m_vTimeSteps[int(nLow)] = nStep;
            return;
        }
        if (dTime == m_vPhysicalTimes[int(nHigh)]) {
            m_vTimeSteps[int(nHigh)] = nStep;
            return;
        }
        int nAt = -1;
        if (dTime < m_vPhysicalTimes[int(nLow)])
            nAt = int(nLow);
        else if (dTime > m_vPhysicalTimes[int(nHigh)])
            nAt = int(nHigh) + 1;
        else if (nHigh == nLow + 1)
            nAt = int(nHigh);
        if (nAt >= 0) {
            m_vPhysicalTimes.insert(nAt, dTime);
            m_vTimeSteps.insert(nAt, nStep);
            return;
        }
        const qint64 nMid = (nLow + nHigh) / 2;
        if (dTime <= m_vPhysicalTimes[int(nMid)])
            nHigh = nMid;
        else
            nLow = nMid;
    }
}

double ISimulation::GetPhysicalTimeAt(double dIndex) const
{
    return InterpolateAt(m_vPhysicalTimes, dIndex);
}

double ISimulation::GetTimeStepAt(double dIndex) const
{
    return InterpolateAt(m_vTimeSteps, dIndex);
}

double ISimulation::GetTimeStepOfPhysicalTime(double dTime) const
{
    return GetTimeStepAt(GetTimeIndexOfPhysicalTime(dTime));
}

double ISimulation::GetTimeIndexOfPhysicalTime(double dTime) const
{
    return IndexOf(m_vPhysicalTimes, dTime);
}

double ISimulation::GetPhysicalTimeOfTimeStep(double dStep) const
{
    return GetPhysicalTimeAt(GetTimeIndexOfTimeStep(dStep));
}

double ISimulation::GetTimeIndexOfTimeStep(double dStep) const
{
    return IndexOf(m_vTimeSteps, dStep);
}

double ISimulation::GetPhysicalTime(double dStep) const
{
    return GetPhysicalTimeOfTimeStep(dStep);
}

QPair<double, double> ISimulation::GetTimeRange() const
{
    return qMakePair(GetPhysicalTimeAt(1.0), GetPhysicalTimeAt(GetTimeCount()));
}

// ---------------------------------------------------------------------------
// Linked items and multi-item editing

namespace {

ISimulation::LinkQuestion& InstalledLinkQuestion()
{
    static ISimulation::LinkQuestion s_fQuestion;
    return s_fQuestion;
}

int AskLinkQuestion(const QString& sTitle, const QString& sIcon, const QString& sText, const QStringList& qOptions)
{
    if (InstalledLinkQuestion())
        return InstalledLinkQuestion()(sTitle, sIcon, sText, qOptions);
    return UserPrompt()->Choose(sTitle, sText, qOptions);
}

} // namespace

void ISimulation::SetLinkQuestion(const LinkQuestion& fQuestion)
{
    InstalledLinkQuestion() = fQuestion;
}

QVector<CItem*> ISimulation::ExistingItems(const QVector<qint64>& qIds) const
{
    QVector<CItem*> qItems;
    for (qint64 nId : qIds)
        if (CItem* pItem = FindItem(nId, -1))
            qItems.append(pItem);
    return qItems;
}

QVector<CItem*> ISimulation::GetLinkedItems(qint64 nType, const QByteArray& qGroup) const
{
    QVector<CItem*> qItems;
    if (qGroup.isEmpty())
        return qItems;
    for (CItem* pItem : m_vItems)
        if (pItem->GetType() == nType && pItem->GetLinkGroup() == qGroup)
            qItems.append(pItem);
    return qItems;
}

QVector<CItem*> ISimulation::GetItemLinkGroup(qint64 nId) const
{
    CItem* pItem = FindItem(nId, -1);
    if (!pItem)
        return QVector<CItem*>();
    const QByteArray qGroup = pItem->GetLinkGroup();
    if (qGroup.isEmpty())
        return QVector<CItem*>{pItem};
    return GetLinkedItems(pItem->GetType(), qGroup);
}

QVector<CItem*> ISimulation::GetLinkedItemsEx(qint64 nType, const QByteArray& qSignature, bool bLinkedOnly) const
{
    QVector<CItem*> qItems;
    if (qSignature.isEmpty())
        return qItems;
    for (CItem* pItem : m_vItems)
        if (pItem->GetType() == nType && (!bLinkedOnly || pItem->IsLinked()) &&
            pItem->GetLinkSignature() == qSignature)
            qItems.append(pItem);
    return qItems;
}

QVector<CItem*> ISimulation::GetItemLinkGroupEx(qint64 nId, bool bLinkedOnly) const
{
    CItem* pItem = FindItem(nId, -1);
    if (!pItem)
        return QVector<CItem*>();
    if (bLinkedOnly && !pItem->IsLinked())
        return QVector<CItem*>{pItem};
    const QByteArray qSignature = pItem->GetLinkSignature();
    if (qSignature.isEmpty())
        return QVector<CItem*>{pItem};
    return GetLinkedItemsEx(pItem->GetType(), qSignature, bLinkedOnly);
}

QVector<CItem*> ISimulation::LinkPartners(const CItem* pItem) const
{
    const QByteArray qSignature = pItem->GetLinkSignature();
    if (qSignature.isEmpty())
        return QVector<CItem*>();
    const QVector<CItem*> qGroup = GetLinkedItemsEx(pItem->GetType(), qSignature, false);
    if (qGroup.size() == 1 && qGroup.first() == pItem)
        return QVector<CItem*>();
    return qGroup;
}

bool ISimulation::CheckLinkedData(const QVector<qint64>& qIds) const
{
    const QVector<CItem*> qItems = ExistingItems(qIds);
    for (const CItem* pItem : qItems) {
        const QVector<CItem*> qGroup = LinkPartners(pItem);
        if (qGroup.isEmpty())
            continue;
        const QByteArray qKey = pItem->GetLinkKey();
        if (qKey.isEmpty())
            continue;
        for (const CItem* pOther : qGroup) {
            if (pOther == pItem || !(pOther->IsLinked() || qItems.contains(const_cast<CItem*>(pOther))))
                continue;
            if (pOther->GetLinkKey() != qKey)
                return false;
        }
    }
    return true;
}

bool ISimulation::LinkItems(const QVector<qint64>& qIds, bool bLink)
{
    if (bLink && !CheckLinkedData(qIds)) {
        const CItem* pFirst = qIds.isEmpty() ? nullptr : FindItem(qIds.first(), -1);
        const QString sName = pFirst ? pFirst->GetText(0) : QString();
        const int nChoice = AskLinkQuestion(
            TrSimulation("Link Items: %1").arg(sName), ":/Icons/linked_item.png",
            TrSimulation("The data between the linked items must match. What would you like to do?"),
            {TrSimulation("Cancel link"), TrSimulation("Unify items to group"), TrSimulation("Unify group to items")});
        if (nChoice != 1 && nChoice != 2)
            return false;
        UnifyLinkedData(qIds, nChoice == 1);
    }
    for (CItem* pItem : ExistingItems(qIds))
        pItem->SetLinked(bLink);
    return true;
}

void ISimulation::CopyLinkedData(CItem* pTarget, const CItem* pSource)
{
    pTarget->CopyLinkedDataFrom(pSource);
    pTarget->CreateMainSelectable(-1);
    for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesOfItem(-1, m_nId, pTarget->GetId(), -1))
        p->Invalidate();
}

void ISimulation::UnifyLinkedData(const QVector<qint64>& qIds, bool bItemsToGroup)
{
    const QVector<CItem*> qItems = ExistingItems(qIds);
    // The newly linked items decide. When every listed item is linked
    // already (linking a group again), they all count as new: otherwise the
    // chosen unification would leave the group's data disagreeing.
    const bool bRelinking =
        std::all_of(qItems.cbegin(), qItems.cend(), [](const CItem* pItem) { return pItem->IsLinked(); });
    QSet<const CItem*> qHandled;
    for (CItem* pItem : qItems) {
        if (qHandled.contains(pItem) || (pItem->IsLinked() && !bRelinking))
            continue;
        const QVector<CItem*> qGroup = LinkPartners(pItem);
        if (qGroup.isEmpty())
            continue;
        const CItem* pSource = pItem;
        if (bItemsToGroup) {
            for (const CItem* pMember : qGroup)
                if (pMember->IsLinked()) {
                    pSource = pMember;
                    break;
                }
        }
        const QByteArray qKey = pSource->GetLinkKey();
        if (qKey.isEmpty())
            continue;
        for (CItem* pMember : qGroup) {
            if (!pMember->IsLinked() && !qItems.contains(pMember))
                continue;
            qHandled.insert(pMember);
            if (pMember != pSource && pMember->GetLinkKey() != qKey)
                CopyLinkedData(pMember, pSource);
        }
    }
}

void ISimulation::RelinkItems(const QVector<qint64>& qIds)
{
    QVector<qint64> qLinked;
    for (CItem* pItem : ExistingItems(qIds))
        if (pItem->IsLinked())
            qLinked.append(pItem->GetId());
    if (LinkItems(qLinked, true))
        return;
    for (CItem* pItem : ExistingItems(qLinked))
        pItem->SetLinked(false);
}

void ISimulation::CheckLinkGroups()
{
    QSet<qint64> qSeen;
    const QVector<qint64> qAll = GetItemIds(-1);
    for (qint64 nId : qAll) {
        if (qSeen.contains(nId))
            continue;
        const QVector<CItem*> qGroup = GetItemLinkGroupEx(nId, true);
        QVector<qint64> qGroupIds;
        for (const CItem* pMember : qGroup) {
            qSeen.insert(pMember->GetId());
            qGroupIds.append(pMember->GetId());
        }
        if (!(qGroupIds.size() == 1 && qGroupIds.first() == nId) && !qGroupIds.isEmpty())
            RelinkItems(qGroupIds);
    }
}

void ISimulation::PropagateLinkedData(qint64 nId)
{
    const QVector<CItem*> qGroup = GetItemLinkGroupEx(nId, false);
    if (qGroup.size() <= 1)
        return;
    const CItem* pSource = FindItem(nId, -1);
    const QByteArray qKey = pSource ? pSource->GetLinkKey() : QByteArray();
    if (qKey.isEmpty())
        return;
    for (CItem* pMember : qGroup)
        if (pMember != pSource && pMember->GetLinkKey() != qKey)
            CopyLinkedData(pMember, pSource);
}

void ISimulation::SetItemsText(const QVector<qint64>& qIds, int nColumn, const QString& sText)
{
    for (CItem* pItem : ExistingItems(qIds))
        pItem->SetText(nColumn, sText);
}

void ISimulation::SetItemsString(const QVector<qint64>& qIds, const QString& sKey, const QString& sValue,
                                 const QString& sDefault)
{
    for (CItem* pItem : ExistingItems(qIds))
        pItem->SetString(sKey, sValue, sDefault);
}

void ISimulation::SetItemsDouble(const QVector<qint64>& qIds, const QString& sKey, double dValue, double dDefault)
{
    for (CItem* pItem : ExistingItems(qIds))
        pItem->SetDouble(sKey, dValue, dDefault);
}

void ISimulation::SetItemsInteger(const QVector<qint64>& qIds, const QString& sKey, qint64 nValue, qint64 nDefault)
{
    for (CItem* pItem : ExistingItems(qIds))
        pItem->SetInt(sKey, nValue, nDefault);
}

void ISimulation::SetItemsBool(const QVector<qint64>& qIds, const QString& sKey, bool bValue, bool bDefault)
{
    for (CItem* pItem : ExistingItems(qIds))
        pItem->SetBool(sKey, bValue, bDefault);
}

namespace {

// The common value of the items, the different-value argument as soon as two
// disagree, the default without items.
template <typename T, typename Read, typename Equal>
T CommonItemValue(const QVector<CItem*>& qItems, const T& tDefault, const T& tDifferent, Read fRead, Equal fEqual)
{
    T tResult = tDefault;
    bool bFirst = true;
    for (const CItem* pItem : qItems) {
        const T tValue = fRead(pItem);
        if (bFirst) {
            tResult = tValue;
            bFirst = false;
        } else if (!fEqual(tValue, tResult)) {
            return tDifferent;
        }
    }
    return tResult;
}

template <typename T>
bool ExactlyEqual(const T& a, const T& b)
{
    return a == b;
}

} // namespace

QString ISimulation::GetItemsText(const QVector<qint64>& qIds, int nColumn) const
{
    return CommonItemValue<QString>(
        ExistingItems(qIds), QString(), QStringLiteral("-Multiple-"),
        [nColumn](const CItem* p) { return p->GetText(nColumn); }, ExactlyEqual<QString>);
}

QString ISimulation::GetItemsString(const QVector<qint64>& qIds, const QString& sKey, const QString& sDefault,
                                    const QString& sDifferent) const
{
    return CommonItemValue<QString>(
        ExistingItems(qIds), sDefault, sDifferent, [&](const CItem* p) { return p->GetString(sKey, sDefault); },
        ExactlyEqual<QString>);
}

qint64 ISimulation::GetItemsInteger(const QVector<qint64>& qIds, const QString& sKey, qint64 nDefault,
                                    qint64 nDifferent) const
{
    return CommonItemValue<qint64>(
        ExistingItems(qIds), nDefault, nDifferent, [&](const CItem* p) { return p->GetInt(sKey, nDefault); },
        ExactlyEqual<qint64>);
}

double ISimulation::GetItemsDouble(const QVector<qint64>& qIds, const QString& sKey, double dDefault,
                                   double dDifferent) const
{
    return CommonItemValue<double>(
        ExistingItems(qIds), dDefault, dDifferent, [&](const CItem* p) { return p->GetDouble(sKey, dDefault); },
        ExactlyEqual<double>);
}

bool ISimulation::GetItemsBool(const QVector<qint64>& qIds, const QString& sKey, bool bDefault, bool bDifferent) const
{
    return CommonItemValue<bool>(
        ExistingItems(qIds), bDefault, bDifferent, [&](const CItem* p) { return p->GetBool(sKey, bDefault); },
        ExactlyEqual<bool>);
}

DVector3D ISimulation::GetItemsVector(const QVector<qint64>& qIds, const QString& sKey, const DVector3D& dDefault,
                                      const DVector3D& dDifferent) const
{
    return CommonItemValue<DVector3D>(
        ExistingItems(qIds), dDefault, dDifferent, [&](const CItem* p) { return p->GetDVector3D(sKey, dDefault); },
        [](const DVector3D& a, const DVector3D& b) { return a.x == b.x && a.y == b.y && a.z == b.z; });
}

// ---------------------------------------------------------------------------
// Run support

QString ISimulation::GetWorkingDirectory() const
{
    const QString sStored = GetString("Run.WorkingDirectory", QString());
    if (!sStored.isEmpty() && QFileInfo(sStored).isDir())
        return sStored;
    if (!m_sFileName.isEmpty()) {
        const QFileInfo qFolder(QFileInfo(m_sFileName).absolutePath());
        if (qFolder.isDir())
            return qFolder.absoluteFilePath();
    }
    return QString();
}

namespace {

// The chosen computers that the preferences still list, each with its
// process count (0 where the count list is shorter than the id list).
QVector<QPair<qint64, qint64>> CountedRemoteServers(const CDataPack& qRun)
{
    const QVector<qint64> qIds = qRun.GetIntVector("Run.RemoteServerIdList", QVector<qint64>());
    const QVector<qint64> qCounts = qRun.GetIntVector("Run.RemoteServerProcessCountList", QVector<qint64>());
    const QVector<qint64> qKnown = CPreferences::Instance().GetPackKeyIds("Remote");
    QVector<QPair<qint64, qint64>> qServers;
    for (int i = 0; i < qIds.size(); ++i)
        if (qKnown.contains(qIds[i]))
            qServers.append(qMakePair(qIds[i], i < qCounts.size() ? qCounts[i] : qint64(0)));
    return qServers;
}

} // namespace

qint64 ISimulation::GetRemoteServerId() const
{
    const QVector<QPair<qint64, qint64>> qServers = CountedRemoteServers(*this);
    return qServers.isEmpty() ? -1 : qServers.first().first;
}

qint64 ISimulation::GetRemoteProcessCount() const
{
    qint64 nTotal = 0;
    for (const QPair<qint64, qint64>& qServer : CountedRemoteServers(*this))
        nTotal += qServer.second;
    return nTotal;
}

QString ISimulation::GetMachineFileText() const
{
    QString sText;
    QTextStream qStream(&sText);
    for (const QPair<qint64, qint64>& qServer : CountedRemoteServers(*this)) {
        if (qServer.second == 0)
            continue;
        const QString sName = CPreferences::Instance().GetString(QString("Remote.%1.Name").arg(qServer.first), QString());
        qStream << QString("%1 slots=%2\n").arg(sName).arg(qServer.second);
    }
    qStream.flush();
    return sText;
}

namespace {

// Why a group cannot be given to the user's files, or empty when it can: it
// must exist and the current user must be one of its members.
QString GroupRefusal(const QString& sGroup)
{
    const QByteArray qName = sGroup.toLocal8Bit();
    const struct group* pGroup = getgrnam(qName.constData());
    if (!pGroup)
        return QString("the group '%1' does not exist").arg(sGroup);
    const gid_t nGroup = pGroup->gr_gid;
    if (nGroup == getegid() || nGroup == getgid())
        return QString();
    const int nCount = getgroups(0, nullptr);
    if (nCount > 0) {
        std::vector<gid_t> qGroups(static_cast<size_t>(nCount));
        const int nRead = getgroups(nCount, qGroups.data());
        for (int i = 0; i < nRead; ++i)
            if (qGroups[size_t(i)] == nGroup)
                return QString();
    }
    return QString("the user is not a member of the group '%1'").arg(sGroup);
}

// A group that was not given is no failure of the save: a line on the
// debug stream says so, as "Title: text" (batch mode's form), not a box.
void LogGroupNotice(const QString& sText)
{
    qDebug().noquote() << TrSimulation("Group Ownership") + ": " + sText;
}

} // namespace

bool ISimulation::ApplyGroupOwnership(const QString& sPath, const QString& sGroup)
{
    if (sGroup.isEmpty())
        return true;
    const QFileInfo qPathInfo(sPath);
    if (!qPathInfo.exists())
        return false;
    const QString sRefusal = GroupRefusal(sGroup);
    if (!sRefusal.isEmpty()) {
        LogGroupNotice(TrSimulation("The group of '%1' was left unchanged: %2.").arg(sPath, sRefusal));
        return true;
    }
    QString sUser = qEnvironmentVariable("USER");
    if (sUser.isEmpty())
        sUser = qEnvironmentVariable("USERNAME");
    if (sUser.isEmpty()) {
        // A session without either variable (a service, a batch job) is still
        // some user's.
        if (const struct passwd* pAccount = getpwuid(geteuid()))
            sUser = QString::fromLocal8Bit(pAccount->pw_name);
    }
    if (qPathInfo.owner() != sUser || qPathInfo.group() == sGroup)
        return true;
    // A group that came with a file is applied only once the user agreed.
    if (sGroup != m_sConfirmedOSGroup) {
        if (!UserPrompt()->Question(TrSimulation("Group Ownership"),
                                    TrSimulation("Give the group '%1' access to '%2'?").arg(sGroup, sPath))) {
            LogGroupNotice(TrSimulation("The group of '%1' was left unchanged: the group '%2' was not confirmed.")
                               .arg(sPath, sGroup));
            return true;
        }
        m_sConfirmedOSGroup = sGroup;
    }
    // Separate arguments, no shell; "--" ends the options, so a path that
    // begins with "-" stays a path.
    QProcess::execute("chown", {"-R", ":" + sGroup, "--", sPath});
    QProcess::execute("chmod", {"770", "--", sPath});
    return true;
}

// ---------------------------------------------------------------------------
// Default derived variables

namespace {

// The expression variable of the owner, name and location, created and
// registered when there is none. Null when a variable of another kind has
// the name: it is left as it is.
CExpressionVariable* DerivedExpression(qint64 nOwner, const QString& sName, qint32 nLocation, qint64& nId)
{
    CVariableManager* pManager = CVariableManager::Instance();
    nId = pManager->FindVariableId(nOwner, sName, nLocation);
    if (nId != -1)
        return dynamic_cast<CExpressionVariable*>(pManager->GetVariable(nId));
    auto* pVariable = new CExpressionVariable(nOwner, true);
    pVariable->SetLocation(nLocation);
    nId = pVariable->GetId();
    return pVariable;
}

// The formula szTemplate, $k standing for qCandidates[k] whose name is
// qNames[k].
void DefineDerived(CExpressionVariable* pVariable, const QString& sName, const QList<qint64>& qCandidates,
                   std::initializer_list<const QString*> qNames, const char* szTemplate)
{
    if (!pVariable)
        return;
    pVariable->SetName(sName);
    pVariable->SetCandidateIds(qCandidates);
    pVariable->SetBoundFormula(szTemplate, qCandidates, qNames);
}

void DefineDerivedVector(qint64 nOwner, const QString& sName, qint32 nLocation, qint64 nX, qint64 nY, qint64 nZ)
{
    if (CVariableManager::Instance()->FindVariableId(nOwner, sName, nLocation) != -1)
        return;
    auto* pVector = new CVectorVariable(nOwner, nX, nY, nZ, true);
    pVector->SetName(sName);
}

} // namespace

namespace {

// The names of the default variables under a prefix.
struct SDefaultVariableTexts
{
    QString m_sR, m_sRU, m_sRV, m_sRW, m_sRE;
    QString m_sU, m_sV, m_sW, m_sVmag, m_sT, m_sP, m_sC, m_sM, m_sVelocity, m_sMomentum;

    explicit SDefaultVariableTexts(const QString& sPrefix)
    {
        auto Name = [&sPrefix](const char* szSuffix) { return sPrefix + QLatin1String(szSuffix); };
        m_sR = Name("R");
        m_sRU = Name("RU");
        m_sRV = Name("RV");
        m_sRW = Name("RW");
        m_sRE = Name("RE");
        m_sU = Name("U");
        m_sV = Name("V");
        m_sW = Name("W");
        m_sVmag = Name("Vmag");
        m_sT = Name("T[Q]");
        m_sP = Name("P[Q]");
        m_sC = Name("C[Q]");
        m_sM = Name("M[Q]");
        m_sVelocity = Name("Velocity");
        m_sMomentum = Name("Momentum");
    }
};

} // namespace

void ISimulation::CreateDefaultVariables(const QString& sPrefix)
{
    CVariableManager* pManager = CVariableManager::Instance();
    const qint64 nOwner = m_nId;
    // The texts without a prefix are made once.
    static const SDefaultVariableTexts s_qUnprefixed{QString()};
    std::unique_ptr<SDefaultVariableTexts> qPrefixed;
    if (!sPrefix.isEmpty())
        qPrefixed.reset(new SDefaultVariableTexts(sPrefix));
    const SDefaultVariableTexts& t = qPrefixed ? *qPrefixed : s_qUnprefixed;
    for (qint32 nLocation : {1, 2}) {
        const qint64 nR = pManager->FindVariableId(nOwner, t.m_sR, nLocation);
        const qint64 nRU = pManager->FindVariableId(nOwner, t.m_sRU, nLocation);
        const qint64 nRV = pManager->FindVariableId(nOwner, t.m_sRV, nLocation);
        const qint64 nRW = pManager->FindVariableId(nOwner, t.m_sRW, nLocation);
        const qint64 nRE = pManager->FindVariableId(nOwner, t.m_sRE, nLocation);
        if (nR == -1 || nRU == -1 || nRV == -1 || nRE == -1)
            continue;
        const bool b3D = nRW != -1;

        qint64 nU = -1, nV = -1, nW = -1, nVmag = -1, nT = -1, nP = -1, nC = -1, nM = -1;
        CExpressionVariable* pU = DerivedExpression(nOwner, t.m_sU, nLocation, nU);
        CExpressionVariable* pV = DerivedExpression(nOwner, t.m_sV, nLocation, nV);
        CExpressionVariable* pW = b3D ? DerivedExpression(nOwner, t.m_sW, nLocation, nW) : nullptr;
        CExpressionVariable* pVmag = DerivedExpression(nOwner, t.m_sVmag, nLocation, nVmag);
        CExpressionVariable* pT = DerivedExpression(nOwner, t.m_sT, nLocation, nT);
        CExpressionVariable* pP = DerivedExpression(nOwner, t.m_sP, nLocation, nP);
        CExpressionVariable* pC = DerivedExpression(nOwner, t.m_sC, nLocation, nC);
        CExpressionVariable* pM = DerivedExpression(nOwner, t.m_sM, nLocation, nM);

        DefineDerived(pU, t.m_sU, {nR, nRU}, {&t.m_sR, &t.m_sRU}, "$1/$0");
        DefineDerived(pV, t.m_sV, {nR, nRV}, {&t.m_sR, &t.m_sRV}, "$1/$0");
        if (b3D) {
            DefineDerived(pW, t.m_sW, {nR, nRW}, {&t.m_sR, &t.m_sRW}, "$1/$0");
            DefineDerived(pVmag, t.m_sVmag, {nR, nRU, nRV, nRW}, {&t.m_sR, &t.m_sRU, &t.m_sRV, &t.m_sRW},
                          "sqrt($1 * $1 + $2 * $2 + $3 * $3) / $0");
            DefineDerived(pP, t.m_sP, {nR, nRU, nRV, nRW, nRE}, {&t.m_sR, &t.m_sRU, &t.m_sRV, &t.m_sRW, &t.m_sRE},
                          "0.4 * ($4 - 0.5 * ($1 * $1 + $2 * $2 + $3 * $3) / $0)");
        } else {
            DefineDerived(pP, t.m_sP, {nR, nRU, nRV, nRE}, {&t.m_sR, &t.m_sRU, &t.m_sRV, &t.m_sRE},
                          "0.4 * ($3 - 0.5 * ($1 * $1 + $2 * $2) / $0)");
            DefineDerived(pVmag, t.m_sVmag, {nR, nRU, nRV}, {&t.m_sR, &t.m_sRU, &t.m_sRV},
                          "sqrt($1 * $1 + $2 * $2) / $0");
        }
        DefineDerived(pT, t.m_sT, {nP, nR}, {&t.m_sP, &t.m_sR}, "$0 / (287.22 * $1)");
        DefineDerived(pC, t.m_sC, {nT}, {&t.m_sT}, "sqrt(1.4 * 287.22 * $0)");
        DefineDerived(pM, t.m_sM, {nC, nVmag}, {&t.m_sC, &t.m_sVmag}, "$1 / $0");

        DefineDerivedVector(nOwner, t.m_sVelocity, nLocation, nU, nV, nW);
        DefineDerivedVector(nOwner, t.m_sMomentum, nLocation, nRU, nRV, nRW);
    }
    if (sPrefix.isEmpty())
        CreateStoredFormulaVariables();
}

void ISimulation::CreateStoredFormulaVariables()
{
    const CPreferences& qPreferences = CPreferences::Instance();
    CVariableManager* pManager = CVariableManager::Instance();
    const qint64 nOwner = m_nId;
    auto Exists = [pManager, nOwner](const QString& sName) {
        for (qint32 nLocation : {0, 1, 2})
            if (pManager->FindVariableId(nOwner, sName, nLocation) != -1)
                return true;
        return false;
    };
    // A formula may use one stored after it: each pass makes what it can
    // until a pass makes nothing more.
    QVector<int> qPending;
    for (int n = 0; n < qPreferences.m_qUserVariableNames.size(); ++n)
        qPending.append(n);
    bool bMade = true;
    while (bMade && !qPending.isEmpty()) {
        bMade = false;
        for (int i = 0; i < qPending.size(); ++i) {
            const int n = qPending[i];
            const QString sName = qPreferences.m_qUserVariableNames[n];
            const QString sFormula = qPreferences.m_qUserVariableFormulas.value(n);
            bool bLocation = false;
            const qint32 nLocation = qPreferences.m_qUserVariablePositions.value(n).toInt(&bLocation);
            if (!CVariableManager::IsValidVariableName(sName) || sFormula.trimmed().isEmpty() || Exists(sName)) {
                qPending.remove(i--);
                continue;
            }
            // The references resolve against this simulation's variables of
            // the stored location and its constants, as the expression
            // dialog lists them.
            QList<qint64> qCandidates;
            for (qint64 nId : pManager->GetVariableIds(nOwner, false)) {
                const IVariable* p = pManager->GetVariable(nId);
                if (p && (!bLocation || p->GetLocation() == nLocation || p->GetLocation() == 0))
                    qCandidates.append(nId);
            }
            auto* pVariable = new CExpressionVariable(nOwner, false);
            pVariable->SetName(sName);
            pVariable->SetCandidateIds(qCandidates);
            pVariable->SetFormula(sFormula, false, true);
            if (!pVariable->IsValid()) {
                delete pVariable;
                continue;
            }
            pManager->AddVariable(pVariable);
            qPending.remove(i--);
            bMade = true;
        }
    }
}
