/*
 * Keeps a scatter plot's settings and column choices as property rows. Construction lays down the
 * item's rows, adding a source lays down that source's rows, and widgets are made on first
 * request. A column choice is stored in two places that must agree: the source's variable ids, and
 * its "X" and "Y" rows, which hold the column names. Once both are set, the widgets are told that
 * the source changed. SelectData does this for one source, UnifyData repeats it for the sources
 * like it.
 */
#include "analysis/scatter2ditem.h"

#include "analysis/analyzeitemmanager.h"
#include "analysis/chartaxisrows.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"
#include "analysis/scatter2dwidget.h"
#include "analysis/sourcecolumns.h"
#include "core/nametables.h"

#include <QPoint>

CScatter2DItem::CScatter2DItem(bool bRegister) : CAnalyzeItem(4)
{
    m_bOwnSourceRowsOnly = true;
    SetSupportedDataFilterTypeList({0, 1, 4, 6, 7});
    CreateProperties();
    // Registration comes last, so the rows already exist when the manager gets the item.
    if (bRegister)
        CAnalyzeItemManager::Instance()->Register(this, -1);
}

CScatter2DItem::~CScatter2DItem() = default;

void CScatter2DItem::CreateProperties()
{
    CAnalyzeItem::CreateProperties();
    ChartAxisRows::AddLabelRows(*this, "Default", "Default", "Default");
    // The axis letter ends the row names: the pass for X makes "NormalizeX", "LockX" and "FlipX"
    // under "X Axis", each starting at "0".
    for (const QString& sAxis : {QString("X"), QString("Y")}) {
        const QString sCategory = QString("%1 Axis").arg(sAxis);
        ChartAxisRows::AddRangeRows(*this, sAxis);
        SetProperty(CDataProperty(sCategory, "Normalize" + sAxis, "Normalize Values", 7, "0"));
        SetProperty(CDataProperty(sCategory, "Lock" + sAxis, "Lock Range", 7, "0"));
        SetProperty(CDataProperty(sCategory, "Flip" + sAxis, "Flip Direction", 7, "0"));
    }
    SetProperty(CDataProperty("Display", "Theme", "Theme", GetChartThemeNames(), QString()));
    SetProperty(CDataProperty("Display", "SelectColor", "Selection Color", 2, "#ff0000"));
}

CAnalyzeItemWidget* CScatter2DItem::GetWidget(int nIndex)
{
    if (nIndex < 0 || nIndex >= WidgetCount)
        return nullptr;
    // Made once per index and kept, so later calls return the same widget.
    if (!m_pWidgets[nIndex])
        m_pWidgets[nIndex] = new CScatter2DWidget(m_nId, nullptr);
    return m_pWidgets[nIndex];
}

void CScatter2DItem::ShowContextMenu() {}

QStringList CScatter2DItem::GetColumnRoleNames() const
{
    return {"X", "Y"};
}

QPair<int, int> CScatter2DItem::GetColumnCountRange() const
{
    return qMakePair(2, 2);
}

void CScatter2DItem::OnDataSourcesChanged() {}

QPair<QString, QString> CScatter2DItem::ColumnNames(qint64 nFilterId, const QVector<qint64>& qColumns)
{
    const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(nFilterId);
    QPair<QString, QString> qNames;
    if (pFilter && qColumns.size() >= 1)
        qNames.first = pFilter->GetColumnName(qColumns[0]);
    if (pFilter && qColumns.size() >= 2)
        qNames.second = pFilter->GetColumnName(qColumns[1]);
    return qNames;
}

bool CScatter2DItem::CreateDataSourceProperties(CDataSource& qSource)
{
    const bool bResult = CAnalyzeItem::CreateDataSourceProperties(qSource);
    // value(0) gives an empty list for a source without columns, and both names then come back
    // empty.
    const QPair<QString, QString> qNames = ColumnNames(qSource.m_nFilterId, qSource.m_qVariableIds.value(0));
    qSource.SetProperty(CDataProperty("Data", "X", "X Coordinate", true, "Not Set", qNames.first, 0));
    qSource.SetProperty(CDataProperty("Data", "Y", "Y Coordinate", true, "Not Set", qNames.second, 0));
    qSource.SetPropertyString("IsVisible", "1");
    CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(qSource.m_nFilterId);
    // Colour and visibility go into the filter, not the source, so sources sharing a filter share
    // them too.
    if (pFilter && pFilter->CanToggleVisible()) {
        pFilter->SetPropertyString("Color", QColor(0, 170, 255).name());
        pFilter->SetPropertyString("IsVisible", "1");
    }
    qSource.SetProperty(CDataProperty("Display", "MarkerSize", "Marker Size", QPoint(1, 100), QString(), "7", false));
    return bResult;
}

void CScatter2DItem::TriggerPropertyAction(const QString&) {}

void CScatter2DItem::SelectData(int nIndex)
{
    QVector<qint64> qColumns;
    if (!SourceColumns::Choose(this, nIndex, qColumns))
        return;
    // Read before the columns change, so that the comparison below can notice a title that follows
    // them.
    const QString sTitle = GetTitle();
    // Choose has checked the index again after its dialog, so the reference is taken only now.
    CDataSource& qSource = m_qDataSources[nIndex];
    qSource.SetVariableIds(qColumns, 0);
    const QPair<QString, QString> qNames = ColumnNames(qSource.m_nFilterId, qColumns);
    qSource.SetPropertyString("X", qNames.first);
    qSource.SetPropertyString("Y", qNames.second);
    ForEachWidget([nIndex](CAnalyzeItemWidget* p) { p->OnDataSourceChanged(nIndex); });
    if (GetTitle() != sTitle)
        emit CAnalyzeItemManager::Instance()->SignalAnalyzeItemNameChanged(m_nId);
    emit SignalDataSourceDataIdChanged(m_nId, nIndex);
}

void CScatter2DItem::UnifyData(int nIndex)
{
    const QVector<qint64> qColumns = m_qDataSources[nIndex].m_qVariableIds.value(0);
    const QPair<QString, QString> qNames = ColumnNames(m_qDataSources[nIndex].m_nFilterId, qColumns);
    // With sources 0 and 2 on filters of one type and simulation and source 1 on another type, a
    // call for 0 changes only 2. An empty column list is copied like any other and empties the
    // names as well.
    for (int i : SourceColumns::Alike(this, nIndex)) {
        m_qDataSources[i].SetVariableIds(qColumns, 0);
        m_qDataSources[i].SetPropertyString("X", qNames.first);
        m_qDataSources[i].SetPropertyString("Y", qNames.second);
        ForEachWidget([i](CAnalyzeItemWidget* p) { p->OnDataSourceChanged(i); });
    }
}
