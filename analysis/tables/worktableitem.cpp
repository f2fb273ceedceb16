/*
 * Keeps a table in step with one linked item by listening to the item manager's signals; each slot
 * compares the sender's id with m_nLinkedItemId and ignores the others. The linked item is held by
 * id and looked up again at each use, so the code allows for a null result. Source and column
 * changes go to the base class's sync calls, format and digits are copied into the table's own
 * properties, and other value changes only make the widgets redraw. The key written for a restore
 * is built from the linked item's key number, not from the table's own data.
 */
#include "analysis/tables/worktableitem.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemwidget.h"
#include "analysis/itemkey.h"

#include <QDataStream>

CWorkTableItem::CWorkTableItem(qint64 nLinkedItemId)
    : CTableItem(false, 7)
    , m_nLinkedItemId(nLinkedItemId)
{
    SetSupportedDataFilterTypeList(QVector<qint64>());
    // The table's rows were made by CTableItem's constructor; only the
    // linked item's format is left to take.
    TakeLinkedFormat();
    CAnalyzeItemManager* pManager = CAnalyzeItemManager::Instance();
    pManager->Register(this, -1);
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemDeleted, this, &CWorkTableItem::SlotAnalyzeItemDeleted);
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemDataSourceCountChanged, this,
            &CWorkTableItem::SlotAnalyzeItemDataSourceCountChanged);
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemDataSourceDataIdChanged, this,
            &CWorkTableItem::SlotDataSourceDataIdChanged);
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemNameChanged, this,
            &CWorkTableItem::SlotAnalyzeItemNameChanged);
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged, this,
            &CWorkTableItem::SlotAnalyzeItemPropertyParameterChanged);
    connect(pManager, &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged, this,
            &CWorkTableItem::SlotDataSourcePropertyParameterChanged);
    // The name signal reports later changes only, so the first name is set by calling the slot
    // directly; passing the linked id gets it past the slot's own check.
    SlotAnalyzeItemNameChanged(m_nLinkedItemId);
}

CWorkTableItem::~CWorkTableItem() = default;

qint64 CWorkTableItem::LinkedRowValue(const CAnalyzeItem* pLinked, const QString& sName, qint64 nDefault)
{
    return pLinked ? pLinked->GetPropertyInt(sName, nDefault) : nDefault;
}

// A virtual call made while CTableItem is being constructed does not reach this override, which is
// why the constructor calls TakeLinkedFormat itself. Here the base goes first, so that the linked
// values replace the ones it sets.
void CWorkTableItem::CreateProperties()
{
    CTableItem::CreateProperties();
    TakeLinkedFormat();
}

void CWorkTableItem::TakeLinkedFormat()
{
    const CAnalyzeItem* pLinked = CAnalyzeItemManager::Instance()->GetItem(m_nLinkedItemId);
    if (!pLinked)
        return;
    // -1 stands for a missing row, and the Y row wins over the X row. With no YFormat and XFormat
    // 2 the table gets 2; with neither, its own Format stays as it is. The digits follow the same
    // rule.
    qint64 nFormat = LinkedRowValue(pLinked, "YFormat", -1);
    if (nFormat == -1)
        nFormat = LinkedRowValue(pLinked, "XFormat", -1);
    if (nFormat != -1)
        SetPropertyInt("Format", nFormat);
    qint64 nDigits = LinkedRowValue(pLinked, "YDigits", -1);
    if (nDigits == -1)
        nDigits = LinkedRowValue(pLinked, "XDigits", -1);
    if (nDigits != -1)
        SetPropertyInt("Digits", nDigits);
}

QByteArray CWorkTableItem::SaveToByteArray() const
{
    const CAnalyzeItem* pLinked = CAnalyzeItemManager::Instance()->GetItem(m_nLinkedItemId);
    // The 7 must agree with the one in MatchesKey, or a saved table is not found again.
    return ItemKey::Save(7, pLinked ? pLinked->GetKeyNumber() : -1);
}

bool CWorkTableItem::MatchesKey(const QByteArray& qKey) const
{
    const CAnalyzeItem* pLinked = CAnalyzeItemManager::Instance()->GetItem(m_nLinkedItemId);
    return pLinked && ItemKey::Matches(qKey, 7, pLinked->GetKeyNumber());
}

qint64 CWorkTableItem::GetLinkedItemId() const
{
    return m_nLinkedItemId;
}

void CWorkTableItem::ShowContextMenu() {}

bool CWorkTableItem::IsLinkedWorkTable() const
{
    return true;
}

void CWorkTableItem::SlotAnalyzeItemDeleted(qlonglong nItemId)
{
    // This asks the manager to delete this very item, so nothing may use a member after the call.
    if (nItemId == m_nLinkedItemId)
        CAnalyzeItemManager::Instance()->DeleteItem(m_nId);
}

void CWorkTableItem::SlotAnalyzeItemNameChanged(qlonglong nItemId)
{
    if (nItemId != m_nLinkedItemId)
        return;
    const CAnalyzeItem* pLinked = CAnalyzeItemManager::Instance()->GetItem(m_nLinkedItemId);
    SetName(QString("Work Table: %1").arg(pLinked ? pLinked->GetTitle() : QStringLiteral("None")));
}

void CWorkTableItem::SlotAnalyzeItemDataSourceCountChanged(qlonglong nItemId)
{
    if (nItemId == m_nLinkedItemId)
        SyncDataSourcesWithItem(m_nLinkedItemId);
}

void CWorkTableItem::SlotDataSourceDataIdChanged(qlonglong nItemId, qlonglong nIndex)
{
    if (nItemId != m_nLinkedItemId)
        return;
    // The index is the linked item's and is passed on unchanged. The columns are synced first, so
    // that UpdateColumnProperties works from the new list.
    SyncDataSourceColumnsWithItem(m_nLinkedItemId, nIndex);
    UpdateColumnProperties();
}

void CWorkTableItem::RedrawAllSources()
{
    for (int i = 0; i < m_qDataSources.size(); ++i)
        ForEachWidget([i](CAnalyzeItemWidget* p) { p->OnDataSourceChanged(i); });
}

void CWorkTableItem::SlotAnalyzeItemPropertyParameterChanged(qlonglong nItemId, QString sName, QString sKey)
{
    if (nItemId != m_nLinkedItemId || sKey != QLatin1String("Value"))
        return;
    const CAnalyzeItem* pLinked = CAnalyzeItemManager::Instance()->GetItem(m_nLinkedItemId);
    if (!pLinked)
        return;
    if (sName == QLatin1String("XFormat") || sName == QLatin1String("YFormat")) {
        // Both rows are read again whichever one changed, so Y keeps its priority: XFormat going
        // to 3 while YFormat is 1 leaves Format at 1. Unlike TakeLinkedFormat, a value is set even
        // when both rows are missing, here 0, and 5 for the digits.
        qint64 nFormat = LinkedRowValue(pLinked, "YFormat", -1);
        if (nFormat == -1)
            nFormat = LinkedRowValue(pLinked, "XFormat", 0);
        SetPropertyInt("Format", nFormat);
    } else if (sName == QLatin1String("XDigits") || sName == QLatin1String("YDigits")) {
        qint64 nDigits = LinkedRowValue(pLinked, "YDigits", -1);
        if (nDigits == -1)
            nDigits = LinkedRowValue(pLinked, "XDigits", 5);
        SetPropertyInt("Digits", nDigits);
    } else if (pLinked->GetProperty(sName).GetString("Name", QString()) == sName) {
        // Reached only for a property whose "Name" entry equals its own key; one without that
        // entry gives an empty string and causes no redraw.
        RedrawAllSources();
    }
}

void CWorkTableItem::SlotDataSourcePropertyParameterChanged(qlonglong nItemId, qlonglong nIndex, QString, QString)
{
    if (nItemId != m_nLinkedItemId)
        return;
    CAnalyzeItem* pLinked = CAnalyzeItemManager::Instance()->GetItem(m_nLinkedItemId);
    if (!pLinked || nIndex < 0 || nIndex >= pLinked->GetDataSourceCount())
        return;
    // nIndex counts the linked item's sources, so the table's own source is found by filter id and
    // not by position. If linked source 2 has filter 14 and the table holds filter 14 at 0, the
    // widgets are told about source 0. The search ends at the first match.
    const qint64 nFilterId = pLinked->GetDataSourceFilterId(int(nIndex));
    for (int i = 0; i < m_qDataSources.size(); ++i) {
        if (m_qDataSources[i].m_nFilterId == nFilterId) {
            ForEachWidget([i](CAnalyzeItemWidget* p) { p->OnDataSourceChanged(i); });
            return;
        }
    }
}
