/*
 * Keeps the analysis items in one list, in registration order, and works on them by id or key.
 * Registration gives an item its id, then announces and connects it; deletion cuts the connections
 * and the list entry before it announces anything. While the single instance lives, callbacks set
 * in the shared data-source services lead from a data source back to its item. Loading builds on
 * the same calls: it finds an item by key or creates one, restores it, then drops the items left
 * over.
 */
#include "analysis/analyzeitemmanager.h"

#include "analysis/analysiskinds.h"
#include "analysis/analysisstream.h"
#include "analysis/analyzeitem.h"
#include "analysis/datafiltermanager.h"
#include "analysis/samplesignals.h"
#include "core/datasourceservices.h"

#include <QDataStream>
#include <QSet>

CAnalyzeItemManager* CAnalyzeItemManager::Instance()
{
    static CAnalyzeItemManager s_qManager;
    return &s_qManager;
}

CAnalyzeItemManager::CAnalyzeItemManager()
{
    SDataSourceServices& s = DataSourceServices();
    s.m_fnItemKey = [this](qint64 nId) {
        const CAnalyzeItem* p = GetItem(nId);
        return p ? p->SaveToByteArray() : QByteArray();
    };
    s.m_fnFindItemByKey = [this](const QByteArray& qKey) {
        const CAnalyzeItem* p = FindItemByKey(qKey);
        return p ? p->GetId() : qint64(-1);
    };
    // The source is turned into its index by object identity, so an action on a source that is not
    // in the item's list is dropped.
    s.m_fnTriggerAction = [this](qint64 nId, CDataSource* pSource, const QString& sName) {
        CAnalyzeItem* p = GetItem(nId);
        const int nIndex = p ? p->IndexOfDataSource(pSource) : -1;
        if (nIndex != -1)
            p->TriggerDataSourceAction(nIndex, sName);
    };
    s.m_fnSetPropertyParameter = [this](qint64 nId, CDataSource* pSource, const QString& sName, const QString& sKey) {
        if (CAnalyzeItem* p = GetItem(nId))
            p->SetDataSourcePropertyParameter(pSource, sName, sKey);
    };
    qRegisterMetaType<QVector<qint64>>("QVector<qint64>");
}

CAnalyzeItemManager::~CAnalyzeItemManager()
{
    // Deletion comes first, while the callbacks still answer; they capture this manager and so
    // must be cleared before it is gone.
    DeleteAllItems();
    m_qItems.clear();
    SDataSourceServices& s = DataSourceServices();
    s.m_fnItemKey = nullptr;
    s.m_fnFindItemByKey = nullptr;
    s.m_fnTriggerAction = nullptr;
    s.m_fnSetPropertyParameter = nullptr;
}

void CAnalyzeItemManager::Register(CAnalyzeItem* pItem, qint64 nId)
{
    if (!pItem || m_qItems.contains(pItem))
        return;
    if (nId == -1)
        nId = NextItemId();
    // The item joins the list before it gets its id, so a lookup of that id made from SetId
    // onwards already finds it. Listeners to the creation signal run before the item is connected,
    // so signals it emits during that time are not relayed.
    m_qItems.append(pItem);
    pItem->SetId(nId);
    emit SignalAnalyzeItemCreated(nId);
    ConnectItem(pItem, true);
}

qint64 CAnalyzeItemManager::NextItemId() const
{
    // With ids 2 and 5 the result is 6; once item 5 is deleted it is 3, so the id of a deleted
    // item can come back.
    qint64 nMax = 0;
    for (const CAnalyzeItem* p : m_qItems)
        nMax = qMax(nMax, p->GetId());
    return nMax + 1;
}

int CAnalyzeItemManager::IndexOfItem(qint64 nId) const
{
    for (int i = m_qItems.size() - 1; i >= 0; --i)
        if (m_qItems[i]->GetId() == nId)
            return i;
    return -1;
}

CAnalyzeItem* CAnalyzeItemManager::GetItem(qint64 nId) const
{
    if (nId == -1)
        return nullptr;
    const int nIndex = IndexOfItem(nId);
    return nIndex >= 0 ? m_qItems[nIndex] : nullptr;
}

CAnalyzeItem* CAnalyzeItemManager::CreateItem(int nType)
{
    // Code 7 is refused because a work table is made only with the id of the item it mirrors.
    if (nType < 0 || nType > 6)
        return nullptr;
    CAnalyzeItem* pItem = AnalysisKinds::CreateItem(nType, -1);
    if (!pItem)
        return nullptr;
    // Has no effect when the item's constructor has registered it already. The chart must hold its
    // id by now, because the work table below is built from it: in an empty registry the chart
    // gets 1 and its table 2.
    Register(pItem);
    if (nType >= 4)
        Register(AnalysisKinds::CreateItem(7, pItem->GetId()));
    return pItem;
}

CAnalyzeItem* CAnalyzeItemManager::FindItemByKey(const QByteArray& qKey) const
{
    for (CAnalyzeItem* p : m_qItems)
        if (p->MatchesKey(qKey))
            return p;
    return nullptr;
}

void CAnalyzeItemManager::DeleteItem(qint64 nId)
{
    const int nIndex = IndexOfItem(nId);
    if (nIndex < 0)
        return;
    CAnalyzeItem* pItem = m_qItems[nIndex];
    // Disconnecting first keeps signals sent during the release from being relayed, and filter
    // signals from reaching a departing item. The entry goes before the announcement, so a
    // listener that looks up the id gets null.
    ConnectItem(pItem, false);
    m_qItems.remove(nIndex);
    emit SignalAnalyzeItemDeleted(nId);
    // The item goes later, its filters now: what they draw in the 3-D views
    // (probe markers, segment boundaries) leaves with the item, and no
    // filter of the same id made meanwhile is released in their place.
    pItem->ReleaseDataSources();
    pItem->deleteLater();
}

void CAnalyzeItemManager::DeleteAllItems()
{
    // Walks a copy because DeleteItem shrinks the list. The membership test skips an item that a
    // listener removed during an earlier deletion.
    const QVector<CAnalyzeItem*> qItems = m_qItems;
    for (CAnalyzeItem* pItem : qItems)
        if (m_qItems.contains(pItem))
            DeleteItem(pItem->GetId());
}

void CAnalyzeItemManager::ConnectItem(CAnalyzeItem* pItem, bool bConnect)
{
    if (!pItem)
        return;
    CDataFilterManager* pFilters = CDataFilterManager::Instance();
    if (!bConnect) {
        // The null arguments are wildcards: every connection from the item to this manager goes,
        // then every one from the filter manager to the item. Connections to other receivers stay.
        disconnect(pItem, nullptr, this, nullptr);
        disconnect(pFilters, nullptr, pItem, nullptr);
        return;
    }
    using ItemCount = void (CAnalyzeItem::*)(qint64, qint64);
    using ItemList = void (CAnalyzeItem::*)(qint64, QVector<qint64>);
    // Connecting an item a second time adds no duplicate of these connections, which would deliver
    // each signal twice.
    const Qt::ConnectionType eOnce = Qt::UniqueConnection;
    connect(pItem, &CAnalyzeItem::SignalItemDataSourceCountChanged, this,
            &CAnalyzeItemManager::SignalAnalyzeItemDataSourceCountChanged, eOnce);
    connect(pItem, &CAnalyzeItem::SignalDataSourceDataIdChanged, this,
            &CAnalyzeItemManager::SignalAnalyzeItemDataSourceDataIdChanged, eOnce);
    connect(pItem, &CAnalyzeItem::SignalItemActivated, this, &CAnalyzeItemManager::SignalAnalyzeItemActivated, eOnce);
    connect(pItem, &CAnalyzeItem::SignalItemPropertyParameterChanged, this,
            &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged, eOnce);
    connect(pItem, &CAnalyzeItem::SignalDataSourcePropertyParameterChanged, this,
            &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged, eOnce);
    connect(pFilters, &CDataFilterManager::SignalDataFilterDeleted, pItem, &CAnalyzeItem::SlotDataFilterDeleted, eOnce);
    ConnectSampleSignals(pFilters, pItem, &CAnalyzeItem::SlotSampleCountChanged, &CAnalyzeItem::SlotSampleDataChanged,
                         &CAnalyzeItem::SlotSampleSelectionChanged, &CAnalyzeItem::SlotSampleSelected,
                         static_cast<ItemCount>(&CAnalyzeItem::SlotSampleVisibleChanged),
                         static_cast<ItemList>(&CAnalyzeItem::SlotSampleVisibleChanged));
    connect(pItem, &CAnalyzeItem::SignalItemSelected, this, &CAnalyzeItemManager::SlotAnalyzeItemSelected, eOnce);
}

void CAnalyzeItemManager::SlotAnalyzeItemSelected(qint64 nItemId)
{
    // Selecting the active item again emits nothing.
    if (nItemId == m_nActiveItemId)
        return;
    m_nActiveItemId = nItemId;
    emit SignalAnalyzeItemSelected(nItemId);
}

QByteArray CAnalyzeItemManager::SaveItems() const
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    s << qint64(m_qItems.size());
    for (const CAnalyzeItem* pItem : m_qItems)
        s << qint64(pItem->GetType()) << pItem->SaveToByteArray() << pItem->SaveState();
    return qBytes;
}

bool CAnalyzeItemManager::LoadItems(const QByteArray& qBytes, double dVersion)
{
    QDataStream s(qBytes);
    qint64 nRecords = 0;
    if (!AnalysisStream::ReadRecordCount(s, nRecords))
        return false;
    QSet<qint64> qLoaded;
    for (qint64 r = 0; r < nRecords; ++r) {
        qint64 nType = -1;
        QByteArray qKey;
        QByteArray qState;
        s >> nType >> qKey >> qState;
        // One check after three reads is enough, since a stream keeps its first error.
        if (s.status() != QDataStream::Ok)
            return false;
        CAnalyzeItem* pItem = FindItemByKey(qKey);
        // A work-table record (code 7) creates nothing here, so it needs a registered item that
        // accepts its key. Charts are registered before their tables, and saving keeps that order.
        if (!pItem && nType >= 0 && nType <= 6)
            pItem = CreateItem(int(nType));
        // The record has been read whole by now, so skipping it leaves the stream at the start of
        // the next one.
        if (!pItem)
            continue;
        AnalysisStream::RestoreRecord(pItem, qState, dVersion, qLoaded, [this](qint64 nId) { DeleteItem(nId); });
    }
    // Runs only after every record was read: if the bytes restored items 1 and 3 of three, item 2
    // is deleted here.
    AnalysisStream::RemoveUnloaded(m_qItems, qLoaded, [this](qint64 nId) { DeleteItem(nId); });
    return true;
}
