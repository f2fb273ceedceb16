/*
 * Presents the rows of a log item as filter samples and registers, under filter type 6, the two
 * ways of making such a filter. Both constructors end in Construct, which creates the properties
 * and loads the samples. The reads that need the item look it up again through the simulation
 * manager, so no pointer to it is kept between calls. ReloadSamples fits the per-sample state to
 * the current rows and runs the filter pass; RestoreState comes back to it once the range columns
 * have been matched to the current headers.
 */
#include "analysis/tables/tabulardatafilter.h"

#include "analysis/analysiskinds.h"
#include "analysis/analysisservices.h"
#include "analysis/tables/samplesourcerows.h"
#include "core/item.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QDataStream>

#include <climits>

namespace {

// Constructing the one static object below does the registration, during static initialisation, so
// no other code has to call it.
struct STabularKinds
{
    STabularKinds()
    {
        AnalysisKinds::SetRestoredFilterFactory(6, [](qint64 nViewId, qint64 nSimulationId, qint64 nItemId) {
            return new CTabularDataFilter(nViewId, nSimulationId, nItemId);
        });
        AnalysisKinds::SetSelectableFilterFactory(
            6, [](qint64 nSelectableId) { return new CTabularDataFilter(nSelectableId); });
    }
};
const STabularKinds g_qTabularKinds;

} // namespace

CTabularDataFilter::CTabularDataFilter(qint64 nSelectableId) : CDataFilter(6, -1, true)
{
    // The base gets simulation id -1 because the simulation is only known after this lookup. When
    // the selectable is not found, the ids stay as the base set them and the filter is still
    // constructed.
    AnalysisServices::SSelectableFacts s;
    if (AnalysisServices::FindSelectable(-1, -1, nSelectableId, s)) {
        m_nViewId = s.m_nViewId;
        m_nSimulationId = s.m_nSimulationId;
        m_nItemId = s.m_nItemId;
    }
    Construct();
}

CTabularDataFilter::CTabularDataFilter(qint64 nViewId, qint64 nSimulationId, qint64 nItemId)
    : CDataFilter(6, nSimulationId, true)
{
    m_nViewId = nViewId;
    m_nItemId = nItemId;
    Construct();
}

CTabularDataFilter::~CTabularDataFilter() = default;

void CTabularDataFilter::Construct()
{
    // This runs inside a constructor, where a virtual call cannot reach an override of a further
    // derived class; the qualified name makes that plain.
    CTabularDataFilter::CreateProperties();
}

const CItem* CTabularDataFilter::Item() const
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    return pSimulation ? pSimulation->FindItem(m_nItemId, -1) : nullptr;
}

void CTabularDataFilter::CreateProperties()
{
    const CItem* pItem = Item();
    const QString sItemName = AddSampleSourceRows(*this, m_nSimulationId, m_nItemId);
    SetProperty(CDataProperty("Sample Source", "FileName", "File Name", true, "Not Set",
                              pItem ? pItem->GetLogFileName() : QString(), 0));
    SetPropertyString("DisplayName", sItemName);
    ReloadSamples();
}

void CTabularDataFilter::ReloadSamples()
{
    // Without an item the count, selection and visibility stay as they were, and no signal is
    // sent.
    const CItem* pItem = Item();
    if (!pItem)
        return;
    // The sample vectors are indexed by int, so the row count is held to 0..INT_MAX; a count of -1
    // gives no samples.
    const qint64 nRows = qBound<qint64>(0, pItem->GetLogRowCount(), INT_MAX);
    m_nSampleCount = nRows;
    m_qSelected = QVector<bool>(int(nRows), false);
    // Unlike the selection, which starts all false, the visibility flags of rows that still exist
    // keep their values until the pass below.
    m_qVisible.resize(int(nRows));
    m_qIncludedSamples.clear();
    SetPropertyInt("TotalSamples", nRows);
    ApplyFilters(0, true);
    // Sent last, so that a listener reading the filter finds the new count and the result of the
    // pass.
    emit SignalSampleDataChanged(m_nId);
}

QByteArray CTabularDataFilter::SaveState() const
{
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    // The base state goes in as one byte array, which carries its own length, so the reader can
    // lift it off whole. The keys follow without a count: the restored base state supplies the
    // number of range columns.
    s << CDataFilter::SaveState();
    for (qint64 nColumnId : m_qRangeColumnIds)
        s << GetColumnKey(nColumnId);
    return qState;
}

bool CTabularDataFilter::RestoreState(const QByteArray& qState, double dVersion)
{
    QDataStream s(qState);
    QByteArray qBase;
    s >> qBase;
    if (s.status() != QDataStream::Ok || !CDataFilter::RestoreState(qBase, dVersion))
        return false;
    // Every key is read before a column is removed, because the list's size and order say which
    // key belongs to which column. A failed read leaves the stream in error, so that key and the
    // later ones count as not found.
    QVector<qint64> qFound;
    for (int i = 0; i < m_qRangeColumnIds.size(); ++i) {
        QByteArray qKey;
        s >> qKey;
        qFound.append(s.status() == QDataStream::Ok ? FindColumnByKey(qKey) : -1);
    }
    // Going backwards keeps the indexes still to be visited valid after a removal. Found ids {2,
    // -1, 0} end as columns {2, 0}; removing the same index from both lists keeps each range with
    // its column.
    for (int i = m_qRangeColumnIds.size() - 1; i >= 0; --i) {
        if (qFound[i] == -1) {
            m_qRangeColumnIds.remove(i);
            m_qRanges.remove(i);
        } else {
            m_qRangeColumnIds[i] = qFound[i];
        }
    }
    ReloadSamples();
    return true;
}

void CTabularDataFilter::ApplyFilters(qint64 nReportCount, bool bNotify)
{
    FilterPass(nReportCount, bNotify);
}

QList<qint64> CTabularDataFilter::GetColumnIds() const
{
    QList<qint64> qIds{LineColumn};
    if (const CItem* pItem = Item())
        for (int c = 0; c < pItem->GetLogHeaders().size(); ++c)
            qIds.append(c);
    qIds.append(FilterTypeColumn);
    return qIds;
}

bool CTabularDataFilter::IsPlottableColumn(qint64 nColumnId) const
{
    if (nColumnId < 0 || nColumnId == FilterTypeColumn)
        return false;
    const CItem* pItem = Item();
    // The header bound is tested before the cast, so IsLogColumnValid only gets an index within
    // the headers.
    return pItem && nColumnId < pItem->GetLogHeaders().size() && pItem->IsLogColumnValid(int(nColumnId));
}

QString CTabularDataFilter::GetColumnName(qint64 nColumnId) const
{
    if (nColumnId == FilterTypeColumn)
        return QStringLiteral("Filter Type");
    if (nColumnId == LineColumn)
        return QStringLiteral("Line #");
    const CItem* pItem = Item();
    if (!pItem || nColumnId < 0)
        return QString();
    const QStringList qNames = pItem->GetLogHeaders();
    return nColumnId < qNames.size() ? qNames[int(nColumnId)] : QString();
}

QIcon CTabularDataFilter::GetColumnIcon(qint64 nColumnId) const
{
    return QIcon(nColumnId == FilterTypeColumn ? ":/Icons/Filter.png" : ":/Icons/log.png");
}

double CTabularDataFilter::CellValue(const QVector<QVector<double>>& qRows, qint64 nRow, qint64 nColumn)
{
    // Rows may differ in length, so the column is tested against its own row: column 3 of a row
    // with three cells is missing.
    if (nRow < 0 || nRow >= qRows.size() || nColumn < 0 || nColumn >= qRows[int(nRow)].size())
        return double(MissingValue);
    return qRows[int(nRow)][int(nColumn)];
}

QString CTabularDataFilter::CellText(const QVector<QStringList>& qRows, qint64 nRow, qint64 nColumn)
{
    if (nRow < 0 || nRow >= qRows.size() || nColumn < 0 || nColumn >= qRows[int(nRow)].size())
        return QStringLiteral("-");
    return qRows[int(nRow)][int(nColumn)];
}

double CTabularDataFilter::GetValue(int nSample, qint64 nColumnId) const
{
    if (nColumnId == FilterTypeColumn)
        return m_nType;
    if (nColumnId == LineColumn)
        return double(nSample) + 1.0;
    const CItem* pItem = Item();
    if (nColumnId < 0 || !pItem)
        return double(MissingValue);
    return CellValue(pItem->GetLogValues(), nSample, nColumnId);
}

QVector<double> CTabularDataFilter::GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples,
                                                     bool bVisibleOnly) const
{
    QVector<double> qValues;
    const CItem* pItem = Item();
    if (nColumnId == -1 || !pItem || !pItem->IsLogItem())
        return qValues;
    const QVector<QVector<double>> qRows = pItem->GetLogValues();
    // Both ends of the range are included and cut to the samples: with 100 samples, (-5, 3) gives
    // samples 0 to 3. With bVisibleOnly, hidden samples are skipped, so a position in the result
    // is not a sample number.
    const qint64 nLast = qMin<qint64>(qSamples.second, m_nSampleCount - 1);
    for (qint64 i = qMax(0, qSamples.first); i <= nLast; ++i) {
        if (bVisibleOnly && !IsSampleVisible(i))
            continue;
        if (nColumnId == FilterTypeColumn)
            qValues.append(m_nType);
        else if (nColumnId == LineColumn)
            qValues.append(double(i) + 1.0);
        else
            qValues.append(nColumnId < 0 ? double(MissingValue) : CellValue(qRows, i, nColumnId));
    }
    return qValues;
}

QString CTabularDataFilter::GetValueText(int nSample, qint64 nColumnId) const
{
    if (nColumnId == FilterTypeColumn)
        return QStringLiteral("-");
    if (nColumnId < 0)
        return CDataFilter::GetValueText(nSample, nColumnId);
    const CItem* pItem = Item();
    return pItem ? CellText(pItem->GetLogRows(), nSample, nColumnId) : QStringLiteral("-");
}

QStringList CTabularDataFilter::GetValueTextsInRange(qint64 nColumnId, QPair<int, int> qSamples,
                                                     bool bVisibleOnly) const
{
    // Negative ids, the line number among them, take the base class's path; only table columns and
    // the filter type are handled below.
    if (nColumnId < 0)
        return CDataFilter::GetValueTextsInRange(nColumnId, qSamples, bVisibleOnly);
    QStringList qTexts;
    const CItem* pItem = Item();
    if (!pItem || !pItem->IsLogItem())
        return qTexts;
    const QVector<QStringList> qRows = pItem->GetLogRows();
    const qint64 nLast = qMin<qint64>(qSamples.second, m_nSampleCount - 1);
    for (qint64 i = qMax(0, qSamples.first); i <= nLast; ++i) {
        if (bVisibleOnly && !IsSampleVisible(i))
            continue;
        qTexts.append(nColumnId == FilterTypeColumn ? QStringLiteral("-") : CellText(qRows, i, nColumnId));
    }
    return qTexts;
}

QByteArray CTabularDataFilter::GetColumnKey(qint64 nColumnId) const
{
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    s << nColumnId << (nColumnId >= 0 && nColumnId != FilterTypeColumn ? GetColumnName(nColumnId) : QString());
    return qKey;
}

qint64 CTabularDataFilter::FindColumnByKey(const QByteArray& qKey) const
{
    QDataStream s(qKey);
    qint64 nColumnId = -1;
    QString sName;
    s >> nColumnId >> sName;
    if (s.status() != QDataStream::Ok)
        return -1;
    if (nColumnId < 0 || nColumnId == FilterTypeColumn)
        return nColumnId;
    const CItem* pItem = Item();
    // The stored number is ignored for table columns. A column saved as 2 whose name now stands
    // first gives 0; with duplicate names the first match wins. A result of -1 makes RestoreState
    // drop the range.
    return pItem ? pItem->GetLogHeaders().indexOf(sName) : -1;
}
