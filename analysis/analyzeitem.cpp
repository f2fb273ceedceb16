/*
 * Holds what analysis items share: a list of data sources, each joining a filter id with the
 * column ids drawn from it, and the widgets that show them. Sources come from dropped selectables,
 * from another item or from a saved state, and all pass through AppendDataSource, which counts a
 * use on the filter and tells the widgets. Signals about a filter arrive by filter id and are
 * turned into source indices before they are handed to the widgets. Indices shift on removal, so
 * sources are notified and removed in a fixed order throughout. Many methods give plain defaults
 * that suit a chart with several sources.
 */
#include "analysis/analyzeitem.h"

#include "analysis/analysisdialogs.h"
#include "analysis/analysiskinds.h"
#include "analysis/analysisservices.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemwidget.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"
#include "analysis/itemkey.h"
#include "core/nametables.h"
#include "core/userprompt.h"
#include "mainwindow/itempaneldrag.h"
#include "render/colormap/colormap.h"

#include <QCursor>
#include <QDataStream>
#include <QHash>

namespace {

// Every data-source record is a byte array of at least its 4-byte length.
constexpr quint64 g_nSmallestSourceRecord = 4;

// Filters are found by id at every use and the result is tested for null, since a filter can
// disappear while a source still names it.
CDataFilter* FilterOf(qint64 nFilterId)
{
    return CDataFilterManager::Instance()->GetFilter(nFilterId);
}

// A text of the export on one line and in one column.
QString FlatExportText(QString sText)
{
    sText.replace('\t', ' ').replace('\n', ' ').replace('\r', ' ');
    return sText;
}

} // namespace

// Spreads the colours of successive sources over the colormap: the ends first, then the middle,
// then ever finer steps, so neighbours in the list differ clearly. The double modulo takes any
// index into 0 to 8: index 9 gives 0.0 again, and -1 becomes 8 and gives 0.625.
double CAnalyzeItem::ColorStop(int nIndex)
{
    static const double s_dStops[] = {0.0, 1.0, 0.5, 0.25, 0.75, 0.125, 0.875, 0.375, 0.625};
    const int nStops = int(sizeof(s_dStops) / sizeof(s_dStops[0]));
    return s_dStops[((nIndex % nStops) + nStops) % nStops];
}

CAnalyzeItem::CAnalyzeItem(int nType)
    : m_nKey(ItemKey::Draw())
    , m_nType(nType)
{
}

CAnalyzeItem::~CAnalyzeItem()
{
    // The filter manager is disconnected first, so that releasing filters below cannot call the
    // slots of an item already being destroyed.
    QObject::disconnect(CDataFilterManager::Instance(), nullptr, this, nullptr);
    for (int i = 0; i < WidgetCount; ++i) {
        CAnalyzeItemWidget* pWidget = m_pWidgets[i];
        m_pWidgets[i] = nullptr;
        m_bWidgetLoaded[i] = false;
        if (pWidget) {
            // The widget may sit in a sub-window or dock. Without a parent it cannot be deleted by
            // that parent as well, and deleteLater lets an event handler of the widget that is
            // still running finish.
            pWidget->setParent(nullptr);
            pWidget->deleteLater();
        }
    }
    ReleaseDataSources();
}

void CAnalyzeItem::ReleaseDataSources()
{
    // The widgets let go of the sources first, the last one first, as on
    // every removal; the filters are released once the list is empty.
    for (int n = m_qDataSources.size() - 1; n >= 0; --n)
        ForEachWidget([n](CAnalyzeItemWidget* p) { p->OnDataSourceRemoved(n); });
    // The ids are copied out before the list is cleared. Two sources on one filter put its id in
    // twice, so the filter is released twice, matching the two AddUse calls.
    QVector<qint64> qFilterIds;
    for (const CDataSource& q : m_qDataSources)
        qFilterIds.append(q.m_nFilterId);
    m_qDataSources.clear();
    for (qint64 nFilterId : qFilterIds)
        if (CDataFilter* pFilter = FilterOf(nFilterId))
            pFilter->ReleaseUse();
}

void CAnalyzeItem::CreateProperties()
{
    // SetName writes this row and RestoreState reads the name back from it, so the row name must
    // stay the same in all three. m_sName is the copy that GetTitle uses.
    SetProperty(CDataProperty(QString(), "Name", "Name", false, "Default", QString(), 0));
    GetProperty("Name").SetBool("IsHiddenData", true, false);
}

// The order is property pack, key, type, source count, then one byte array for each source.
// RestoreState reads the same order, so the two must change together. The numbers are written as
// qint64 to keep their width in the stream independent of the type of size(). The session id m_nId
// is not part of the state.
QByteArray CAnalyzeItem::SaveState() const
{
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    s << CDataPropertyPack::Serialize() << m_nKey << qint64(m_nType) << qint64(m_qDataSources.size());
    for (const CDataSource& q : m_qDataSources)
        s << q.Serialize();
    return qState;
}

// Reads and checks the whole stream before it changes the item, so a false result leaves the name,
// key and sources as they were. A single source record that cannot be used is skipped later
// without making the result false.
bool CAnalyzeItem::RestoreState(const QByteArray& qState, double dVersion)
{
    QDataStream s(qState);
    QByteArray qPack;
    s >> qPack;
    if (s.status() != QDataStream::Ok)
        return false;
    // The page is read into a copy first, so that a page that cannot be read
    // leaves the item as it was.
    CDataPropertyPack qPage(*this);
    if (!qPage.Deserialize(qPack, dVersion))
        return false;
    qint64 nKey = 0;
    qint64 nType = 0;
    qint64 nSources = 0;
    s >> nKey >> nType >> nSources;
    // The count is checked against the bytes left before anything is allocated. With 12 bytes left
    // at most 12 / 4 = 3 records can follow, so a count of 4 is refused at once.
    if (s.status() != QDataStream::Ok || nSources < 0 ||
        quint64(nSources) > quint64(s.device()->bytesAvailable()) / g_nSmallestSourceRecord)
        return false;
    QVector<QByteArray> qRecords;
    for (qint64 i = 0; i < nSources; ++i) {
        QByteArray qRecord;
        s >> qRecord;
        qRecords.append(qRecord);
    }
    if (s.status() != QDataStream::Ok)
        return false;

    // Only the property pack part of the item is assigned; its id, widgets and sources are not
    // touched by this line.
    CDataPropertyPack::operator=(qPage);
    m_sName = GetPropertyString("Name", QString());
    m_nKey = nKey;
    while (!m_qDataSources.isEmpty()) {
        ForEachWidget([](CAnalyzeItemWidget* p) { p->OnDataSourceRemoved(0); });
        m_qDataSources.remove(0);
    }
    for (QByteArray& qRecord : qRecords) {
        CDataSource qSource(-1, -1);
        // The property rows are created first, so that the record is read into a source that
        // already has them.
        if (!CreateDataSourceProperties(qSource) || !qSource.Deserialize(qRecord, dVersion))
            continue;
        // AppendDataSource is used and not AddDataSource, because the latter would replace the
        // saved colour with a fresh one.
        AppendDataSource(qSource);
    }
    emit CAnalyzeItemManager::Instance()->SignalAnalyzeItemNameChanged(m_nId);
    return true;
}

// Identifies the item by type and key instead of by m_nId. The key travels with SaveState, so a
// stored reference still matches through MatchesKey after the item is restored under another id.
QByteArray CAnalyzeItem::SaveToByteArray() const
{
    return ItemKey::Save(m_nType, m_nKey);
}

bool CAnalyzeItem::MatchesKey(const QByteArray& qKey) const
{
    return ItemKey::Matches(qKey, m_nType, m_nKey);
}

// For a chart, finds the work table that mirrors it by asking each item of type 7 for its own
// link; -1 means there is none. The guard is static and so shared by all items: a question asked
// while another is running gets -1.
qint64 CAnalyzeItem::GetLinkedItemId() const
{
    // A work table answers through its own override; the guard keeps an item
    // of type 7 without one from asking itself round in circles.
    static bool s_bAsking = false;
    if (s_bAsking)
        return -1;
    s_bAsking = true;
    qint64 nLinked = -1;
    for (CAnalyzeItem* pItem : CAnalyzeItemManager::Instance()->GetItems()) {
        if (pItem != this && pItem->GetType() == 7 && pItem->GetLinkedItemId() == m_nId) {
            nLinked = pItem->GetId();
            break;
        }
    }
    s_bAsking = false;
    return nLinked;
}

// The default has no widget to give, and the analysis window then opens no sub-window for the
// item.
CAnalyzeItemWidget* CAnalyzeItem::GetWidget(int)
{
    return nullptr;
}

void CAnalyzeItem::ShowContextMenu()
{
    if (UserPrompt()->ChooseFromMenu({tr("Delete")}, QCursor::pos()) == 0)
        CAnalyzeItemManager::Instance()->DeleteItem(m_nId);
}

void CAnalyzeItem::EnsureWidgetLoaded(int nIndex)
{
    if (nIndex < 0 || nIndex >= WidgetCount || !m_pWidgets[nIndex] || m_bWidgetLoaded[nIndex])
        return;
    // The flag is set before Rebuild, so a call that comes back here during the rebuild returns at
    // once, and each widget is built only once this way.
    m_bWidgetLoaded[nIndex] = true;
    m_pWidgets[nIndex]->Rebuild();
}

// An empty result means that the choice was cancelled. Callers rely on this to drop the filter
// they made for the question. The proposal is copied, so the caller's list stays as it was.
QVector<qint64> CAnalyzeItem::AskForColumns(qint64 nFilterId, const QVector<qint64>& qProposed)
{
    QVector<qint64> qColumns = qProposed;
    if (!AnalysisDialogs()->SelectColumns(tr("Select data coordinates"), nFilterId, UsesPlottableColumnsOnly(), m_nId,
                                          qColumns))
        return QVector<qint64>();
    return qColumns;
}

// Turns selectables into data sources. With nFilterType 9, those a plane can cut are first tried
// together as one plane cut; the rest get a filter each, of the first kind that both the
// selectable and this item support. A filter is created and registered before its columns are
// known, so each path that ends without a source must remove it again.
void CAnalyzeItem::AddDataFromSelectables(const QVector<qint64>& qSelectableIds, int nFilterType)
{
    if (qSelectableIds.isEmpty())
        return;
    const QVector<qint64> qSupported = GetSupportedDataFilterTypeList();

    QVector<qint64> qPlaneIds;
    if (nFilterType == 9) {
        for (qint64 nId : qSelectableIds) {
            AnalysisServices::SSelectableFacts s;
            if (AnalysisServices::FindSelectable(-1, -1, nId, s) && s.m_bCanCutByPlane)
                qPlaneIds.append(nId);
        }
        // One plane alone is no reason for a combined cut; it is handled below like the other
        // selectables.
        if (qPlaneIds.size() < 2)
            qPlaneIds.clear();
        // False means that the columns were cancelled or the filter went away, and this ends the
        // whole operation. If no cut could be made, the list comes back empty and each selectable
        // is handled singly below.
        if (!qPlaneIds.isEmpty() && !AddPlaneCutData(qPlaneIds))
            return;
    }

    // The columns chosen for the first selectable of each kind; the later
    // selectables of that kind take them too.
    QHash<qint64, QVector<qint64>> qChosen;
    for (qint64 nId : qSelectableIds) {
        if (qPlaneIds.contains(nId))
            continue;
        AnalysisServices::SSelectableFacts sSelectable;
        if (!AnalysisServices::FindSelectable(-1, -1, nId, sSelectable))
            continue;
        qint64 nKind = -1;
        // The order in the selectable's own list decides. With kinds 7, 0 there and 0, 7 supported
        // here, kind 7 is taken.
        for (qint64 n : sSelectable.m_qDataFilterTypes) {
            if (qSupported.contains(n)) {
                nKind = n;
                break;
            }
        }
        // An empty entry in qChosen records that the columns were cancelled for this kind, so
        // later selectables of the kind are skipped without asking again.
        if (nKind == -1 || (qChosen.contains(nKind) && qChosen[nKind].isEmpty()))
            continue;
        if (nKind != 0 && nKind != 6 && nKind != 7)
            continue;
        CDataFilter* pFilter = AnalysisKinds::CreateSelectableFilter(int(nKind), nId);
        if (!pFilter)
            continue;
        // Registration comes before the question, since the column dialog is given the filter by
        // id.
        CDataFilterManager::Instance()->Register(pFilter);
        const qint64 nFilterId = pFilter->GetId();
        QVector<qint64> qColumns = qChosen.value(nKind);
        if (nKind == 0) {
            const qint64 nDirection = pFilter->GetPropertyInt("LineDirection", 999999);
            // For kind 0 the first column follows the line's direction: 1 gives -3, 2 gives -4,
            // and any other value, including the 999999 default for a missing property, gives -2.
            const qint64 nIndexColumn = nDirection == 1 ? -3 : (nDirection == 2 ? -4 : -2);
            if (qColumns.isEmpty())
                qColumns.append(nIndexColumn);
            else
                qColumns[0] = nIndexColumn;
            if (qColumns.size() < 2 && sSelectable.m_nScalarVariableId != -1)
                qColumns.append(sSelectable.m_nScalarVariableId);
        }
        if (qColumns.size() < GetColumnCountRange().first)
            qColumns = AskForColumns(nFilterId, qColumns);
        // Kind 6 is left out, so each selectable of that kind starts without columns from an
        // earlier one.
        if (!qChosen.contains(nKind) && nKind != 6)
            qChosen.insert(nKind, qColumns);
        // The filter is looked up again, because the dialog may have run code that deleted it and
        // the pointer from before can no longer be relied on.
        pFilter = FilterOf(nFilterId);
        if (qColumns.isEmpty() || !pFilter) {
            CDataFilterManager::Instance()->RemoveFilter(nFilterId);
            continue;
        }
        pFilter->SetPropertyString("Name", sSelectable.m_sText);
        CDataSource qSource(m_nId, nFilterId);
        qSource.SetVariableIds(qColumns, 0);
        if (AddDataSource(qSource) < 0)
            CDataFilterManager::Instance()->RemoveFilter(nFilterId);
    }
}

// Builds one filter from all the planes and adds it as a single source. Clears qPlaneIds and
// returns true when no such filter can be made, which sends the planes back to the caller's single
// handling. The ids stay in the list otherwise, so the caller leaves those planes out.
bool CAnalyzeItem::AddPlaneCutData(QVector<qint64>& qPlaneIds)
{
    AnalysisServices::SSelectableFacts sFirst;
    CDataFilter* pFilter =
        AnalysisServices::FindSelectable(-1, -1, qPlaneIds.first(), sFirst)
            ? AnalysisKinds::CreatePlaneFilter(sFirst.m_nSimulationId, sFirst.m_nViewId, qPlaneIds)
            : nullptr;
    if (!pFilter) {
        // No plane cut to be had: each selectable goes its own way.
        qPlaneIds.clear();
        return true;
    }
    CDataFilterManager::Instance()->Register(pFilter);
    const qint64 nFilterId = pFilter->GetId();

    // The coordinate along which the cut is drawn: the axis of the middle
    // extent of the selectables' combined box.
    const DVector3D dExtent =
        AnalysisServices::SelectableBoundsMax(qPlaneIds) - AnalysisServices::SelectableBoundsMin(qPlaneIds);
    // nFirst is the larger of x and y. If z is larger still, nFirst is the middle one; otherwise
    // nFirst is the largest and the larger of the other two is the middle. Extents 4, 1, 2 give
    // nFirst 0; z is not above 4, and 2 beats 1, so the axis is 2.
    const int nFirst = dExtent.y > dExtent.x ? 1 : 0;
    int nAxis = nFirst;
    if (!(dExtent.z > dExtent[nFirst])) {
        const int nNext = (nFirst + 1) % 3;
        const int nAfter = (nFirst + 2) % 3;
        nAxis = dExtent[nAfter] > dExtent[nNext] ? nAfter : nNext;
    }
    // The coordinate columns count down from -5: axis 0 is -5, axis 1 is -6 and axis 2 is -7. The
    // example above thus starts with column -7.
    QVector<qint64> qColumns{-5 - nAxis};
    for (qint64 nId : qPlaneIds) {
        AnalysisServices::SSelectableFacts s;
        // The first plane that has a scalar variable supplies the second column for the whole cut.
        // If none has one, the list holds only the coordinate and may be too short, which leads to
        // the question below.
        if (AnalysisServices::FindSelectable(-1, -1, nId, s) && s.m_nScalarVariableId > 0) {
            qColumns.append(s.m_nScalarVariableId);
            break;
        }
    }
    if (qColumns.size() < GetColumnCountRange().first)
        qColumns = AskForColumns(nFilterId, qColumns);
    if (qColumns.isEmpty() || !FilterOf(nFilterId)) {
        CDataFilterManager::Instance()->RemoveFilter(nFilterId);
        return false;
    }
    CDataSource qSource(m_nId, nFilterId);
    qSource.SetVariableIds(qColumns, 0);
    if (AddDataSource(qSource) < 0)
        CDataFilterManager::Instance()->RemoveFilter(nFilterId);
    return true;
}

void CAnalyzeItem::SetSupportedDataFilterTypeList(const QVector<qint64>& qTypes)
{
    SetIntVector("SupportedDataFilterTypeList", qTypes, QVector<qint64>());
}

QVector<qint64> CAnalyzeItem::GetSupportedDataFilterTypeList() const
{
    return GetIntVector("SupportedDataFilterTypeList", QVector<qint64>());
}

QStringList CAnalyzeItem::GetColumnRoleNames() const
{
    return QStringList();
}

int CAnalyzeItem::GetColumnSetCount() const
{
    return 1;
}

QStringList CAnalyzeItem::GetColumnSetNames() const
{
    return QStringList();
}

// The first number is the least count of columns a source needs; with fewer, the user is asked
// through AskForColumns.
QPair<int, int> CAnalyzeItem::GetColumnCountRange() const
{
    return qMakePair(2, -1);
}

bool CAnalyzeItem::IsSingleDataSource() const
{
    return false;
}

bool CAnalyzeItem::IsChart() const
{
    return true;
}

bool CAnalyzeItem::IsLinkedWorkTable() const
{
    return false;
}

bool CAnalyzeItem::UsesPlottableColumnsOnly() const
{
    return true;
}

// Makes the set of filters equal to the other item's, matching by filter id and not by position.
// With own filters 7, 9 and other filters 5, 7, filter 5 is appended, giving 7, 9, 5, and then 9
// is removed, leaving 7, 5. The columns of filters present in both are left alone;
// SyncDataSourceColumnsWithItem handles those. An item that no longer exists counts as empty, so
// every source is removed.
void CAnalyzeItem::SyncDataSourcesWithItem(qint64 nItemId)
{
    const CAnalyzeItem* pOther = CAnalyzeItemManager::Instance()->GetItem(nItemId);
    QVector<qint64> qOther;
    QVector<QVector<qint64>> qOtherColumns;
    if (pOther) {
        for (const CDataSource& q : pOther->m_qDataSources) {
            qOther.append(q.m_nFilterId);
            qOtherColumns.append(q.m_qVariableIds.value(0));
        }
    }
    QVector<qint64> qOwn;
    for (const CDataSource& q : m_qDataSources)
        qOwn.append(q.m_nFilterId);
    for (int i = 0; i < qOther.size(); ++i) {
        if (qOwn.contains(qOther[i]))
            continue;
        CDataSource qSource(m_nId, qOther[i]);
        qSource.SetVariableIds(qOtherColumns[i], 0);
        AddDataSource(qSource);
    }
    // qOwn still describes the front of the list, since additions went to the end. Going backwards
    // keeps the lower indices valid while entries are removed.
    for (int i = qOwn.size() - 1; i >= 0; --i)
        if (!qOther.contains(qOwn[i]))
            RemoveDataSource(i);
}

void CAnalyzeItem::SyncDataSourceColumnsWithItem(qint64 nItemId, qint64 nIndex)
{
    const CAnalyzeItem* pOther = CAnalyzeItemManager::Instance()->GetItem(nItemId);
    if (!pOther)
        return;
    // A copy is walked, so a widget that changes the other item's list during the notification
    // cannot disturb the loop.
    const QVector<CDataSource> qOther = pOther->m_qDataSources;
    for (int i = 0; i < qOther.size(); ++i) {
        // nIndex is a position in the other item's list, with -1 for all of them. The matching
        // source here may have another position and is found by its filter.
        if (nIndex != -1 && i != nIndex)
            continue;
        for (int m = 0; m < m_qDataSources.size(); ++m) {
            if (m_qDataSources[m].m_nFilterId != qOther[i].m_nFilterId)
                continue;
            m_qDataSources[m].SetVariableIds(qOther[i].m_qVariableIds.value(0), 0);
            ForEachWidget([m](CAnalyzeItemWidget* p) { p->OnDataSourceChanged(m); });
            break;
        }
    }
}

int CAnalyzeItem::GetDataSourceCount() const
{
    return m_qDataSources.size();
}

// Adds a source as a new one: gives it its property rows and a colour, appends it and announces
// the change. Returns its index, or -1 if the source is refused, in which case a filter made for
// it is still the caller's to remove.
int CAnalyzeItem::AddDataSource(const CDataSource& qSource)
{
    CDataSource qNew(qSource);
    if (!CreateDataSourceProperties(qNew))
        return -1;
    // The title is taken before the change and compared after it, so the name signal goes out only
    // when the visible title differs. An unnamed item shows its source count and so changes on
    // every addition; a named one does not.
    const QString sTitle = GetTitle();

    SColormap sColormap;
    sColormap.m_nIndex = AnalysisServices::DefaultColormapIndex();
    sColormap.SetRange(0.0, 1.0);
    CDataProperty& qColor = qNew.GetProperty("Color");
    // The count before appending picks the colour: the first source takes stop 0.0, the second 1.0
    // and the third 0.5. A colour that came with qSource is replaced.
    qColor.SetColor("Value", sColormap.GetColor(ColorStop(m_qDataSources.size())), QColor(Qt::black));
    if (qColor.IsChanged())
        qNew.SetPropertyParameter("Color", "Value");

    const int nIndex = AppendDataSource(qNew);
    OnDataSourcesChanged();
    emit SignalItemDataSourceCountChanged(m_nId);
    if (GetTitle() != sTitle)
        emit CAnalyzeItemManager::Instance()->SignalAnalyzeItemNameChanged(m_nId);
    return nIndex;
}

// Takes the source by value, so the owner id can be set without touching the caller's object. The
// widgets are told last, when the source is in the list and its filter already counts the use.
int CAnalyzeItem::AppendDataSource(CDataSource qSource)
{
    qSource.m_nItemId = m_nId;
    m_qDataSources.append(qSource);
    if (CDataFilter* pFilter = FilterOf(qSource.m_nFilterId))
        pFilter->AddUse();
    const qint64 nIndex = m_qDataSources.size() - 1;
    ForEachWidget([nIndex](CAnalyzeItemWidget* p) { p->OnDataSourceAdded(nIndex); });
    return int(nIndex);
}

void CAnalyzeItem::RemoveDataSource(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_qDataSources.size())
        return;
    const QString sTitle = GetTitle();
    // The widgets are told while the source is still in the list, so the index they receive names
    // the one that is about to go.
    ForEachWidget([nIndex](CAnalyzeItemWidget* p) { p->OnDataSourceRemoved(nIndex); });
    // The filter id is copied before the entry disappears, and the use is released after that,
    // when the list no longer refers to the filter through this source.
    const qint64 nFilterId = m_qDataSources[nIndex].m_nFilterId;
    m_qDataSources.remove(nIndex);
    if (CDataFilter* pFilter = FilterOf(nFilterId))
        pFilter->ReleaseUse();
    OnDataSourcesChanged();
    emit SignalItemDataSourceCountChanged(m_nId);
    if (GetTitle() != sTitle)
        emit CAnalyzeItemManager::Instance()->SignalAnalyzeItemNameChanged(m_nId);
}

// The default accepts every source. A false result makes AddDataSource return -1 and RestoreState
// skip the record. The row names here are the ones TriggerDataSourceAction compares with, so they
// must match.
bool CAnalyzeItem::CreateDataSourceProperties(CDataSource& qSource)
{
    qSource.SetProperty(CDataProperty("Data", "SelectData", "Select Data", 6, QString()));
    qSource.SetProperty(CDataProperty("Data", "UnifyData", "Unify Data", ":/Icons/unify.png"));
    return true;
}

// The pointer leads into the vector and holds only until sources are added or removed; it should
// not be kept beyond that. An index out of range gives null.
CDataSource* CAnalyzeItem::GetDataSource(int nIndex)
{
    return nIndex >= 0 && nIndex < m_qDataSources.size() ? &m_qDataSources[nIndex] : nullptr;
}

void CAnalyzeItem::SetDataSource(int nIndex, const CDataSource& qSource)
{
    if (nIndex < 0 || nIndex >= m_qDataSources.size())
        return;
    m_qDataSources[nIndex] = qSource;
    ForEachWidget([nIndex](CAnalyzeItemWidget* p) { p->OnDataSourceChanged(nIndex); });
}

void CAnalyzeItem::SetDataSourceFilterId(int nIndex, qint64 nFilterId)
{
    if (nIndex < 0 || nIndex >= m_qDataSources.size())
        return;
    m_qDataSources[nIndex].m_nFilterId = nFilterId;
    ForEachWidget([nIndex](CAnalyzeItemWidget* p) { p->OnDataSourceChanged(nIndex); });
}

qint64 CAnalyzeItem::GetDataSourceFilterId(int nIndex) const
{
    return nIndex >= 0 && nIndex < m_qDataSources.size() ? m_qDataSources[nIndex].m_nFilterId : -1;
}

// Compares addresses and not contents, so a copy of a source gives -1 even if it is equal in every
// value.
int CAnalyzeItem::IndexOfDataSource(const CDataSource* pSource) const
{
    for (int i = 0; i < m_qDataSources.size(); ++i)
        if (&m_qDataSources.at(i) == pSource)
            return i;
    return -1;
}

void CAnalyzeItem::SetPropertyParameter(const QString& sName, const QString& sKey)
{
    emit SignalItemPropertyParameterChanged(m_nId, sName, sKey);
}

void CAnalyzeItem::SetDataSourcePropertyParameter(CDataSource* pSource, const QString& sName, const QString& sKey)
{
    // With m_bOwnSourceRowsOnly set, a change on a source outside the list is ignored altogether.
    // Without it, such a source can still pass its colour and visibility to the filter below.
    if (!pSource || (m_bOwnSourceRowsOnly && IndexOfDataSource(pSource) == -1))
        return;
    // Only a change of the value itself concerns the filter, not one of a row's other parameters.
    // The filter takes both as text: the colour as its name, such as #ff0000, and the visibility
    // as 1 or 0.
    if (sKey == QLatin1String("Value")) {
        CDataFilter* pFilter = FilterOf(pSource->m_nFilterId);
        if (pFilter && pFilter->CanToggleVisible()) {
            if (sName == QLatin1String("Color")) {
                const QColor qColor = pSource->GetProperty("Color").GetColor("Value", QColor(Qt::black));
                pFilter->SetPropertyString("Color", qColor.name());
            } else if (sName == QLatin1String("IsVisible")) {
                const bool bVisible = pSource->GetPropertyBool("IsVisible", true);
                pFilter->SetPropertyString("IsVisible", bVisible ? "1" : "0");
            }
        }
    }
    const int nIndex = IndexOfDataSource(pSource);
    // Listeners know a source by its index, so a source that is not in the list sends no signal.
    if (nIndex >= 0)
        emit SignalDataSourcePropertyParameterChanged(m_nId, nIndex, sName, sKey);
}

void CAnalyzeItem::TriggerDataSourceAction(int nIndex, const QString& sName)
{
    if (nIndex < 0 || nIndex >= m_qDataSources.size())
        return;
    if (sName == QLatin1String("SelectData"))
        SelectData(nIndex);
    else if (sName == QLatin1String("UnifyData"))
        UnifyData(nIndex);
}

void CAnalyzeItem::SelectData(int) {}

void CAnalyzeItem::UnifyData(int) {}

// Gives the ids of the dragged rows this item can take, in the order of the drag; an empty list
// means that nothing fits. Rows that cannot be found in the drag's view and simulation are left
// out.
QVector<qint64> CAnalyzeItem::DecodeMimeData(const QMimeData* pMime)
{
    SItemPanelDrag sDrag;
    if (!ReadItemPanelDrag(pMime, sDrag) || sDrag.m_qItemIds.isEmpty())
        return QVector<qint64>();
    const QVector<qint64> qSupported = GetSupportedDataFilterTypeList();
    // Two or more rows that a plane can cut make one plane cut of them all
    // (AddDataFromSelectables), for an item that takes plane cuts, whether or
    // not each row's own kinds include the cut (a coordinate surface of a
    // structured case names none).
    int nCuttable = 0;
    QVector<AnalysisServices::SSelectableFacts> qFound;
    for (qint64 nId : sDrag.m_qSelectableIds) {
        AnalysisServices::SSelectableFacts s;
        if (!AnalysisServices::FindSelectable(sDrag.m_nViewId, sDrag.m_nSimulationId, nId, s))
            continue;
        qFound.append(s);
        if (s.m_bCanCutByPlane)
            ++nCuttable;
    }
    const bool bPlaneCut = nCuttable >= 2 && qSupported.contains(1);
    QVector<qint64> qIds;
    for (const AnalysisServices::SSelectableFacts& s : qFound) {
        // Two cuttable rows are taken here even if their own kinds match nothing. A single
        // cuttable row needs a supported kind of its own, as does every other row.
        bool bTaken = bPlaneCut && s.m_bCanCutByPlane;
        for (qint64 nType : s.m_qDataFilterTypes)
            bTaken = bTaken || qSupported.contains(nType);
        if (bTaken)
            qIds.append(s.m_nId);
    }
    return qIds;
}

bool CAnalyzeItem::CanDropMimeData(const QMimeData* pMime)
{
    const QVector<qint64> qIds = DecodeMimeData(pMime);
    // An item limited to one source accepts a drag with 1 usable row and refuses one with 2.
    return !qIds.isEmpty() && !(qIds.size() > 1 && IsSingleDataSource());
}

void CAnalyzeItem::DropMimeData(const QMimeData* pMime)
{
    // The 9 lets AddDataFromSelectables try a common plane cut first. A drag with no usable row
    // gives an empty list and does nothing there.
    AddDataFromSelectables(DecodeMimeData(pMime), 9);
}

// Writes one block for each chosen source: a header line with the item, filter and column names,
// then the values as tab-separated rows. Returns an empty text when there are no sources, when the
// choice is cancelled or when no chosen source can be read.
QString CAnalyzeItem::ExportData()
{
    const int nSources = m_qDataSources.size();
    if (nSources == 0)
        return QString();
    QStringList qNames;
    QVector<qint64> qChosen;
    for (int i = 0; i < nSources; ++i) {
        const CDataFilter* pFilter = FilterOf(m_qDataSources[i].m_nFilterId);
        // Every source gets a name and a preselected index, even one whose filter is gone, so the
        // positions in the dialog agree with those in m_qDataSources.
        qNames << (pFilter ? pFilter->GetName() : QStringLiteral("-"));
        qChosen << i;
    }
    if (nSources > 1 && !AnalysisDialogs()->ChooseListEntries(tr("Export Data"), tr("Select datasource to export"),
                                                               ":/Icons/Export.png", qNames, qChosen))
        return QString();

    QString sText;
    for (qint64 nIndex : qChosen) {
        // The choice may have run code that removed sources meanwhile.
        if (nIndex < 0 || nIndex >= m_qDataSources.size())
            continue;
        const CDataSource& qSource = m_qDataSources[int(nIndex)];
        const CDataFilter* pFilter = FilterOf(qSource.m_nFilterId);
        const QVector<qint64> qColumns = qSource.m_qVariableIds.value(0);
        if (!pFilter || qColumns.isEmpty())
            continue;
        QStringList qColumnNames;
        QVector<QStringList> qTexts;
        for (qint64 nColumn : qColumns) {
            // Tabs and line breaks inside names and values become blanks, since they would
            // otherwise split a column or a row.
            qColumnNames << FlatExportText(pFilter->GetColumnName(nColumn));
            qTexts << pFilter->GetValueTexts(nColumn, true);
        }
        // A block's last row has no line break of its own, so it is added here before the next
        // header.
        if (!sText.isEmpty())
            sText += '\n';
        sText += QString("# %1 | %2 : %3\n")
                     .arg(FlatExportText(m_sName), FlatExportText(pFilter->GetName()), qColumnNames.join('\t'));
        QStringList qRows;
        // The first column sets the number of rows. With 3 values in the first column and 2 in the
        // second, the third row gets a dash in the second.
        const int nRows = qTexts.first().size();
        for (int r = 0; r < nRows; ++r) {
            QStringList qRow;
            for (const QStringList& qColumn : qTexts)
                qRow << (r < qColumn.size() ? FlatExportText(qColumn[r]) : QStringLiteral("-"));
            qRows << qRow.join('\t');
        }
        sText += qRows.join('\n');
    }
    return sText;
}

void CAnalyzeItem::SetId(qint64 nId)
{
    m_nId = nId;
    // The sources carry the id of their item, so they have to follow when it changes.
    for (CDataSource& q : m_qDataSources)
        q.m_nItemId = nId;
}

// Keeps m_sName, the Name row and the listeners in step. An unchanged name returns early and sends
// no signals. An empty name is allowed and brings back the title that GetTitle composes.
void CAnalyzeItem::SetName(const QString& sName)
{
    if (sName == m_sName)
        return;
    m_sName = sName;
    CDataProperty& qRow = GetProperty("Name");
    qRow.SetString("Value", sName, QString());
    if (qRow.IsChanged())
        SetPropertyParameter("Name", "Value");
    emit CAnalyzeItemManager::Instance()->SignalAnalyzeItemNameChanged(m_nId);
}

// A name that was set wins. Otherwise the title is composed from the kind, the column names and
// the number of sources, so it can change whenever a source is added, removed or given other
// columns.
QString CAnalyzeItem::GetTitle() const
{
    if (!m_sName.isEmpty())
        return m_sName;
    const QString sKind = GetChartTypeNames().value(int(GetAnalyzeItemTypeCategory(m_nType)));
    QString sDescription;
    // An item that supports no filter kinds has no columns to describe, so the name of its type
    // stands in for them.
    if (GetSupportedDataFilterTypeList().isEmpty()) {
        sDescription = GetAnalyzeItemTypeNames().value(m_nType);
    } else {
        QStringList qNames;
        for (const CDataSource& q : m_qDataSources) {
            const QVector<qint64> qColumns = q.m_qVariableIds.value(0);
            const CDataFilter* pFilter = FilterOf(q.m_nFilterId);
            // Starting at the number of names found so far, a later source only fills positions
            // the earlier ones lack. If the first has 2 columns and the second 3, only the third
            // name comes from the second source.
            for (int i = qNames.size(); i < qColumns.size(); ++i)
                qNames.append(pFilter ? pFilter->GetColumnName(qColumns[i]) : QStringLiteral("-"));
        }
        if (qNames.isEmpty())
            sDescription = QStringLiteral("No Data");
        else if (qNames.size() == 2)
            sDescription = QString("%2 vs %1").arg(qNames[0], qNames[1]);
        else
            sDescription = qNames.join(", ");
    }
    return QString("%1: %2 [%3 Items]").arg(sKind, sDescription).arg(m_qDataSources.size());
}

bool CAnalyzeItem::HasDataSourceOnFilter(qint64 nFilterId) const
{
    for (const CDataSource& q : m_qDataSources)
        if (q.m_nFilterId == nFilterId)
            return true;
    return false;
}

// The indices come back in falling order, which SlotDataFilterDeleted needs to remove them one by
// one. For a filter used by sources 0 and 2 the result is 2, 0, and removing 2 leaves index 0
// valid.
QVector<qint64> CAnalyzeItem::FindDataSourcesOnFilter(qint64 nFilterId) const
{
    QVector<qint64> qIndices;
    for (int i = m_qDataSources.size() - 1; i >= 0; --i)
        if (m_qDataSources[i].m_nFilterId == nFilterId)
            qIndices.append(i);
    return qIndices;
}

void CAnalyzeItem::NotifyDataSourceDataIdChanged(qint64 nIndex)
{
    emit SignalDataSourceDataIdChanged(m_nId, nIndex);
}

void CAnalyzeItem::SlotDataFilterDeleted(qint64 nFilterId)
{
    const QVector<qint64> qIndices = FindDataSourcesOnFilter(nFilterId);
    if (qIndices.size() == m_qDataSources.size() && IsSingleDataSource()) {
        CAnalyzeItemManager::Instance()->DeleteItem(m_nId);
        return;
    }
    // RemoveDataSource tests the filter for null before releasing it, so it also works when the
    // filter can no longer be found.
    for (qint64 nIndex : qIndices)
        RemoveDataSource(int(nIndex));
}

// A filter can feed several sources of one item, so each widget is told once for every matching
// index. No match means no call, which lets the slot receive signals about filters of other items.
// The slots below work the same way.
void CAnalyzeItem::SlotSampleCountChanged(qint64 nFilterId, qint64 nCount)
{
    for (qint64 i : FindDataSourcesOnFilter(nFilterId))
        ForEachWidget([=](CAnalyzeItemWidget* p) { p->OnSampleCountChanged(i, nCount); });
}

void CAnalyzeItem::SlotSampleDataChanged(qint64 nFilterId)
{
    for (qint64 i : FindDataSourcesOnFilter(nFilterId))
        ForEachWidget([=](CAnalyzeItemWidget* p) { p->OnSampleDataChanged(i); });
}

void CAnalyzeItem::SlotSampleSelectionChanged(qint64 nFilterId, qint64 nSample, qint64 nSenderId)
{
    // The sender id is passed on unchanged with the sample, so the widgets receive it together
    // with the source index.
    for (qint64 i : FindDataSourcesOnFilter(nFilterId))
        ForEachWidget([=](CAnalyzeItemWidget* p) { p->OnSampleSelectionChanged(i, nSample, nSenderId); });
}

void CAnalyzeItem::SlotSampleSelected(qint64 nFilterId, QVector<qint64> qSamples, qint64 nSenderId)
{
    for (qint64 i : FindDataSourcesOnFilter(nFilterId))
        ForEachWidget([&](CAnalyzeItemWidget* p) { p->OnSamplesSelected(i, qSamples, nSenderId); });
}

void CAnalyzeItem::SlotSampleVisibleChanged(qint64 nFilterId, qint64 nSample)
{
    for (qint64 i : FindDataSourcesOnFilter(nFilterId))
        ForEachWidget([=](CAnalyzeItemWidget* p) { p->OnSampleVisibleChanged(i, nSample); });
}

// Handles many samples in one call for each source and widget. It shares its name with the slot
// for one sample, so a connect by member pointer has to name the wanted overload.
void CAnalyzeItem::SlotSampleVisibleChanged(qint64 nFilterId, QVector<qint64> qSamples)
{
    for (qint64 i : FindDataSourcesOnFilter(nFilterId))
        ForEachWidget([&](CAnalyzeItemWidget* p) { p->OnSamplesVisibleChanged(i, qSamples); });
}
