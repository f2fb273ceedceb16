#include "simulation/simulation.h"

#include "core/item.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/widgetmanager.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/annotationcolormap.h"
#include "simulation/simulationformat.h"
#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QIcon>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <limits>

namespace {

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

ISimulation::~ISimulation()
{
    qDeleteAll(m_mapAnnotationColormaps);
    m_mapAnnotationColormaps.clear();
    // The simulation types delete their items; whatever is left goes here.
    qDeleteAll(m_vItems);
    m_vItems.clear();
}

// ---------------------------------------------------------------------------
// Identity and names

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
    CSimulationManager::Instance()->SlotSimulationNameChanged(m_nId);
}

QString ISimulation::GetName() const
{
    return GetString("Name", QString());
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

bool ISimulation::RestoreViewState(const QByteArray&, qint64, double)
{
    return true;
}

QJsonObject ISimulation::BuildDisplayJson(qint64)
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

void ISimulation::UpdateViews()
{
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId))
        CWidgetManager::Instance()->RedrawViewers(nView, true, true);
}

CAnnotationColormap* ISimulation::GetAnnotationColormap(qint64 nViewId, bool bCreate)
{
    CAnnotationColormap* pLegend = m_mapAnnotationColormaps.value(nViewId, nullptr);
    if (pLegend || !bCreate)
        return pLegend;
    // A hidden legend; its size and layout follow once the legend can lay
    // itself out in a view.
    pLegend = new CAnnotationColormap;
    pLegend->m_bVisible = false;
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
        SItemRecord r;
        r.nId = pItem->GetId();
        r.nInnerId = pItem->GetInnerId();
        r.nType = pItem->GetType();
        r.nSubType = pItem->GetSubType();
        r.qData = pItem->Serialize();
        sBlock.qItems.append(r);
    }
    return SimulationFormat::WriteBaseBlock(sBlock);
}

bool ISimulation::Deserialize(QByteArray& qData, double dVersion)
{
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

    QSet<QPair<qint64, qint64>> qBefore;
    for (const CItem* pItem : m_vItems)
        qBefore.insert(qMakePair(pItem->GetId(), pItem->GetInnerId()));
    QSet<QPair<qint64, qint64>> qLoaded;
    QVector<QPair<qint64, qint64>> qCreated;

    for (const SItemRecord& r : sBlock.qItems) {
        const qint64 nId = r.nId + nOffset;
        qLoaded.insert(qMakePair(nId, r.nInnerId));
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

    for (const QPair<qint64, qint64>& qKey : qBefore)
        if (qKey.first > nOffset && !qLoaded.contains(qKey))
            RemoveItem(qKey.first, qKey.second);

    if (HasCyclicReferences()) {
        m_sLastError = TrSimulation("The items refer to each other in a cycle.");
        return false;
    }
    // Items that came new (opened, merged, or brought back by undo) show in
    // every view of the simulation, under their parents.
    for (const QPair<qint64, qint64>& qKey : qCreated)
        if (CItem* pItem = FindItem(qKey.first, qKey.second))
            pItem->CreateMainSelectable(-1);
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

QByteArray ISimulation::SaveState()
{
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    SimulationFormat::Prepare(s);
    if (IsUndoEnabled())
        s << Serialize();
    const QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId);
    s << quint32(qViews.size());
    for (qint64 nView : qViews)
        s << nView;
    for (qint64 nView : qViews)
        s << SaveViewState(nView);
    return qState;
}

namespace {

struct SSnapshot
{
    QByteArray qData;
    QVector<qint64> qViews;
    QVector<QByteArray> qStates;
};

bool ReadSnapshot(const QByteArray& qState, bool bWithData, SSnapshot& sSnapshot)
{
    QDataStream s(qState);
    SimulationFormat::Prepare(s);
    if (bWithData)
        s >> sSnapshot.qData;
    quint32 nCount = 0;
    s >> nCount;
    if (s.status() != QDataStream::Ok || nCount > quint32(qState.size()) / 8)
        return false;
    for (quint32 i = 0; i < nCount && s.status() == QDataStream::Ok; ++i) {
        qint64 nView = -1;
        s >> nView;
        sSnapshot.qViews.append(nView);
    }
    for (quint32 i = 0; i < nCount && s.status() == QDataStream::Ok; ++i) {
        QByteArray qView;
        s >> qView;
        sSnapshot.qStates.append(qView);
    }
    return s.status() == QDataStream::Ok;
}

} // namespace

bool ISimulation::RestoreState(const QByteArray& qState)
{
    SSnapshot sSnapshot;
    if (!ReadSnapshot(qState, IsUndoEnabled(), sSnapshot))
        return false;
    if (IsUndoEnabled() && !Deserialize(sSnapshot.qData, -1.0))
        return false;
    const QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId);
    for (int i = 0; i < sSnapshot.qViews.size(); ++i) {
        const qint64 nView = sSnapshot.qViews[i];
        if (!qViews.contains(nView))
            continue;
        if (SaveViewState(nView) == sSnapshot.qStates[i])
            continue;
        if (!RestoreViewState(sSnapshot.qStates[i], nView, -1.0))
            return false;
    }
    return true;
}

bool ISimulation::IsStateEqual(const QByteArray& qState)
{
    SSnapshot sSnapshot;
    if (!ReadSnapshot(qState, IsUndoEnabled(), sSnapshot))
        return false;
    if (IsUndoEnabled() && Serialize() != sSnapshot.qData)
        return false;
    const QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId);
    for (int i = 0; i < sSnapshot.qViews.size(); ++i)
        if (qViews.contains(sSnapshot.qViews[i]) && SaveViewState(sSnapshot.qViews[i]) != sSnapshot.qStates[i])
            return false;
    return true;
}

void ISimulation::startAction()
{
    if (m_nStartActionCount == 0)
        m_baActionState = SaveState();
    ++m_nStartActionCount;
}

void ISimulation::endAction(bool bDiscard)
{
    --m_nStartActionCount;
    Q_ASSERT_X(m_nStartActionCount >= 0, "ISimulation::endAction", "m_nStartActionCount >= 0");
    if (m_nStartActionCount < 0) {
        m_nStartActionCount = 0;
        return;
    }
    if (m_nStartActionCount > 0 || m_baActionState.isEmpty())
        return;
    if (bDiscard) {
        m_baActionState.clear();
        return;
    }
    if (SaveState() == m_baActionState) {
        m_baActionState.clear();
        return;
    }
    m_vUndoStack.append(m_baActionState);
    m_vRedoStack.clear();
    m_baActionState.clear();
    if (m_vUndoStack.size() > MaxUndoCount)
        m_vUndoStack.removeFirst();
    if (auto* pWindow = qobject_cast<CMainWindow*>(CWidgetManager::Instance()->GetWidget(1)))
        pWindow->UpdateUndoRedoActions();
}

bool ISimulation::Undo()
{
    if (m_vUndoStack.isEmpty())
        return false;
    const QByteArray qCurrent = SaveState();
    if (!RestoreState(m_vUndoStack.last())) {
        // Put back what was there; the step stays where it was.
        RestoreState(qCurrent);
        return false;
    }
    m_vUndoStack.removeLast();
    m_vRedoStack.append(qCurrent);
    while (!m_vUndoStack.isEmpty() && IsStateEqual(m_vUndoStack.last()))
        m_vUndoStack.removeLast();
    return true;
}

bool ISimulation::Redo()
{
    if (m_vRedoStack.isEmpty())
        return false;
    const QByteArray qCurrent = SaveState();
    if (!RestoreState(m_vRedoStack.last())) {
        RestoreState(qCurrent);
        return false;
    }
    m_vRedoStack.removeLast();
    m_vUndoStack.append(qCurrent);
    while (!m_vRedoStack.isEmpty() && IsStateEqual(m_vRedoStack.last()))
        m_vRedoStack.removeLast();
    return true;
}

// ---------------------------------------------------------------------------
// The item list

qint64 ISimulation::NewItemId() const
{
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
    QVector<qint64> qRemoved;
    for (int i = m_vItems.size() - 1; i >= 0; --i) {
        if (nType != -1 && m_vItems[i]->GetType() != nType)
            continue;
        CItem* pItem = m_vItems.takeAt(i);
        qRemoved.append(pItem->GetId());
        delete pItem;
    }
    for (qint64 nId : qRemoved)
        for (CItem* pItem : m_vItems)
            pItem->RemoveReferences(nId);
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
    for (const CItem* pItem : m_vItems)
        if (pItem->MatchesKey(qKey, nOffset))
            return pItem->GetId();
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
        for (CItem* pItem : m_vItems)
            pItem->CreateMainSelectable(nViewId);
        return;
    }
    CSelectableManager* pManager = CSelectableManager::Instance();
    for (ISelectable* p : pManager->GetSelectablesByMask(nViewId, m_nId, -1))
        pManager->UnregisterSelectable(p, true);
    for (ISelectable* p : pManager->GetSelectablesByMask(nSourceViewId, m_nId, -1))
        p->Clone(nViewId, p->GetItemId());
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
