/*
 * Keeps the table item's properties in step with the column lists of its data sources. A static
 * object registers the makers of two item kinds. The column rows exist from the start but hidden;
 * when the sources or their lists change, UpdateColumnProperties shows as many as the longest list
 * needs, writes the variable names into the sources' rows and has the widgets redo their headers.
 * SelectData and UnifyData change the lists themselves, refresh the widgets and pass the change
 * on.
 */
#include "analysis/tables/tableitem.h"

#include "analysis/analysiskinds.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"
#include "analysis/sourcecolumns.h"
#include "analysis/tables/tableitemwidget.h"
#include "analysis/tables/worktableitem.h"

#include <QColor>
#include <QPoint>

namespace {

// The number counts from zero while the visible title counts from one: column 0 has the row
// "Column0" and the title "Column 1". The table widget reads the number back out of this name, so
// both must change together.
QString TableColumnRow(qint64 nColumn)
{
    return QString("Column%1").arg(nColumn);
}

struct STableItemKinds
{
    // Runs when g_qTableItemKinds is constructed. Kind 0 ignores the id it is handed and makes an
    // item that registers itself; kind 7 passes the id on to the work table.
    STableItemKinds()
    {
        AnalysisKinds::SetItemFactory(0, [](qint64) -> CAnalyzeItem* { return new CTableItem(true); });
        AnalysisKinds::SetItemFactory(7, [](qint64 nLinkedItemId) -> CAnalyzeItem* {
            return new CWorkTableItem(nLinkedItemId);
        });
    }
};
const STableItemKinds g_qTableItemKinds;

} // namespace

CTableItem::CTableItem(bool bRegister, int nType) : CAnalyzeItem(nType)
{
    m_bOwnSourceRowsOnly = true;
    SetSupportedDataFilterTypeList({0, 1, 4, 6});
    // In a constructor the call reaches this class's rows and no override of a derived class.
    // Registration follows last, when the rows exist.
    CTableItem::CreateProperties();
    if (bRegister)
        CAnalyzeItemManager::Instance()->Register(this, -1);
}

CTableItem::~CTableItem() = default;

void CTableItem::CreateProperties()
{
    CAnalyzeItem::CreateProperties();
    // All 50 rows are made at once, so a longer column list later needs a change of visibility and
    // no new row.
    for (int c = 0; c < MaxColumnCount; ++c) {
        // Made whole before it is set: a row written through GetProperty
        // makes the next SetProperty index every row's name again.
        CDataProperty qRow("Columns", TableColumnRow(c), QString("Column %1").arg(c + 1), false, "Default", QString(),
                           0);
        qRow.SetBool("IsVisible", false, true);
        SetProperty(qRow);
    }
    SetProperty(CDataProperty("Color", "BackgroundColor", "Background", 2, QColor(Qt::white).name()));
    SetProperty(CDataProperty("Color", "ForegroundColor", "Text", 2, QColor(Qt::black).name()));
    SetProperty(CDataProperty("Display", "Font", "Font", 3, QString()));
    SetProperty(CDataProperty("Display", "Format", "Format", QStringList{"Concise", "Numerical", "Scientific"}, "0"));
    SetProperty(CDataProperty("Display", "Digits", "# Of Digits", QPoint(0, 10), QString(), "5", false));
    SetProperty(CDataProperty("Display", "AutoScrollToSelection", "AutoScroll", 7, "1"));
}

CAnalyzeItemWidget* CTableItem::GetWidget(int nIndex)
{
    if (nIndex < 0 || nIndex >= WidgetCount)
        return nullptr;
    if (!m_pWidgets[nIndex])
        m_pWidgets[nIndex] = new CTableItemWidget(m_nId, nullptr);
    return m_pWidgets[nIndex];
}

QPair<int, int> CTableItem::GetColumnCountRange() const
{
    return qMakePair(1, int(MaxColumnCount));
}

bool CTableItem::IsChart() const
{
    return false;
}

bool CTableItem::UsesPlottableColumnsOnly() const
{
    return false;
}

void CTableItem::OnDataSourcesChanged()
{
    UpdateColumnProperties();
}

QString CTableItem::SourceColumnName(const CDataSource& qSource, qint64 nColumn)
{
    // value(0) is an empty list when the source has no column list, so the bounds test below
    // covers that case too.
    const QVector<qint64> qColumns = qSource.m_qVariableIds.value(0);
    if (nColumn < 0 || nColumn >= qColumns.size() || qColumns[int(nColumn)] == CDataFilter::MissingValue)
        return QString();
    const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(qSource.m_nFilterId);
    return pFilter ? pFilter->GetColumnName(qColumns[int(nColumn)]) : QString();
}

qint64 CTableItem::GetColumnCount() const
{
    // Lists of 2 and 5 entries give 5 columns, and the shorter source has no variable in the last
    // three. Without sources the count is 0.
    qint64 nCount = 0;
    for (const CDataSource& q : m_qDataSources)
        nCount = qMax<qint64>(nCount, q.m_qVariableIds.value(0).size());
    return nCount;
}

QString CTableItem::GetColumnTitle(qint64 nColumn) const
{
    const QString sOwn = GetPropertyString(TableColumnRow(nColumn), QString());
    if (!sOwn.isEmpty())
        return sOwn;
    // With the lists {4} and {4, 9}, column 1 passes over the first source, which is too short,
    // and takes the name of variable 9 from the second. A source whose filter is gone is passed
    // over as well.
    for (const CDataSource& q : m_qDataSources) {
        const QVector<qint64> qColumns = q.m_qVariableIds.value(0);
        if (nColumn < 0 || nColumn >= qColumns.size() || qColumns[int(nColumn)] == CDataFilter::MissingValue)
            continue;
        if (const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(q.m_nFilterId))
            return pFilter->GetColumnName(qColumns[int(nColumn)]);
    }
    return QString("Column %1").arg(nColumn + 1);
}

void CTableItem::UpdateColumnProperties()
{
    const qint64 nCount = GetColumnCount();
    for (int c = 0; c < MaxColumnCount; ++c) {
        const bool bVisible = c < nCount;
        SetPropertyVisible(TableColumnRow(c), bVisible);
        for (int j = 0; j < m_qDataSources.size(); ++j) {
            // This reference must not be used after SetPropertyString; the source is fetched by
            // index again for that reason.
            CDataSource& qSource = m_qDataSources[j];
            qSource.SetPropertyString(TableColumnRow(c), SourceColumnName(qSource, c));
            // The row's hook may have run code that changed the sources.
            if (j < m_qDataSources.size())
                m_qDataSources[j].SetPropertyVisible(TableColumnRow(c), bVisible);
        }
    }
    ForEachWidget([](CAnalyzeItemWidget* p) {
        if (auto* pTable = qobject_cast<CTableItemWidget*>(p))
            pTable->UpdateColumns();
    });
}

bool CTableItem::CreateDataSourceProperties(CDataSource& qSource)
{
    const bool bResult = CAnalyzeItem::CreateDataSourceProperties(qSource);
    for (int c = 0; c < MaxColumnCount; ++c) {
        qSource.SetProperty(CDataProperty("Data", TableColumnRow(c), QString("Column %1").arg(c + 1), true, "Not Set",
                                          SourceColumnName(qSource, c), 0));
        qSource.GetProperty(TableColumnRow(c)).SetBool("IsVisible", false, true);
    }
    return bResult;
}

void CTableItem::SelectData(int nIndex)
{
    QVector<qint64> qColumns;
    if (!SourceColumns::Choose(this, nIndex, qColumns))
        return;
    // Kept from before the change, so that the name signal goes out just when the new columns
    // alter the title.
    const QString sTitle = GetTitle();
    m_qDataSources[nIndex].SetVariableIds(qColumns, 0);
    UpdateColumnProperties();
    ForEachWidget([nIndex](CAnalyzeItemWidget* p) { p->OnDataSourceChanged(nIndex); });
    if (GetTitle() != sTitle)
        emit CAnalyzeItemManager::Instance()->SignalAnalyzeItemNameChanged(m_nId);
    NotifyDataSourceDataIdChanged(nIndex);
}

void CTableItem::UnifyData(int nIndex)
{
    const QVector<qint64> qColumns = m_qDataSources[nIndex].m_qVariableIds.value(0);
    const QString sTitle = GetTitle();
    for (int i : SourceColumns::Alike(this, nIndex)) {
        m_qDataSources[i].SetVariableIds(qColumns, 0);
        ForEachWidget([i](CAnalyzeItemWidget* p) { p->OnDataSourceChanged(i); });
        NotifyDataSourceDataIdChanged(i);
    }
    // Runs once after the loop, when the alike sources have their new lists, because the column
    // count depends on the longest of them.
    UpdateColumnProperties();
    if (GetTitle() != sTitle)
        emit CAnalyzeItemManager::Instance()->SignalAnalyzeItemNameChanged(m_nId);
}
