/*
 * Hosts one scatter chart in a chart view and hands it what the item and the item manager report.
 * Notifications about sources, samples and properties reach the chart through WithoutUpdates,
 * while a new item id and the framing steps of Rebuild call it directly. The chart is created in
 * the constructor and used without a null check from then on.
 */
#include "analysis/scatter2dwidget.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/chart.h"
#include "analysis/scatter2dchart.h"
#include "ui_scatter2dwidget.h"

CScatter2DWidget::CScatter2DWidget(qint64 nItemId, QWidget* pParent)
    : CAnalyzeItemWidget(nItemId, pParent)
    , m_pUi(new Ui::CScatter2DWidget)
{
    if (objectName().isEmpty())
        setObjectName("CScatter2DWidget");
    m_pUi->setupUi(this);
    m_pChart = new CScatter2DChart(nItemId);
    m_pUi->m_pChartView->SetChart(m_pChart);
    // With this policy Qt emits customContextMenuRequested on a right click. The view is a widget
    // of its own and needs its own policy and connection. Both lead to an empty slot, so no menu
    // opens.
    setContextMenuPolicy(Qt::CustomContextMenu);
    m_pUi->m_pChartView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CScatter2DWidget::SlotCustomContextMenuRequested);
    connect(m_pUi->m_pChartView, &QWidget::customContextMenuRequested, this,
            &CScatter2DWidget::SlotCustomContextMenuRequested);
    // These signals carry an item id that is not compared here; it travels on to the chart with
    // the change.
    CAnalyzeItemManager* pManager = CAnalyzeItemManager::Instance();
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemPropertyParameterChanged, this,
            &CScatter2DWidget::SlotAnalyzeItemPropertyParameterChanged);
    connect(pManager, &CAnalyzeItemManager::SignalDataSourcePropertyParameterChanged, this,
            &CScatter2DWidget::SlotDataSourcePropertyParameterChanged);
}

CScatter2DWidget::~CScatter2DWidget()
{
    // Frees only the struct of pointers; the child widgets are deleted by QWidget's destructor.
    delete m_pUi;
}

CChartView* CScatter2DWidget::GetChartView() const
{
    return m_pUi->m_pChartView;
}

// f has finished when this returns, which is why callers' lambdas may capture their arguments by
// reference. Switching updates back on makes Qt schedule a repaint, so a change of many points is
// not painted step by step.
template <typename F> void CScatter2DWidget::WithoutUpdates(F f)
{
    setUpdatesEnabled(false);
    f(m_pChart);
    setUpdatesEnabled(true);
}

void CScatter2DWidget::SetItemId(qint64 nItemId)
{
    CAnalyzeItemWidget::SetItemId(nItemId);
    // The chart keeps its own copy of the id, so both must change together.
    m_pChart->SetItemId(nItemId);
}

void CScatter2DWidget::Rebuild()
{
    CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    m_pChart->ApplyProperties();
    // Fitting the axes also writes their ranges into the item's limit rows. It stays off while
    // sources are added, so that a typed "XMax" of 10 is not replaced when the data reaches 50.
    m_pChart->SetAutoScaleEnabled(false);
    if (pItem)
        for (int i = 0; i < pItem->GetDataSourceCount(); ++i)
            OnDataSourceAdded(i);
    m_pChart->SetAutoScaleEnabled(true);
    // The axes have their ranges and ticks now.
    m_pChart->ApplyAxisFlips();
}

void CScatter2DWidget::OnDataSourceAdded(qint64 nIndex)
{
    WithoutUpdates([nIndex](CScatter2DChart* p) { p->OnDataSourceAdded(nIndex); });
}

void CScatter2DWidget::OnDataSourceRemoved(qint64 nIndex)
{
    WithoutUpdates([nIndex](CScatter2DChart* p) { p->OnDataSourceRemoved(nIndex); });
}

void CScatter2DWidget::OnDataSourceChanged(qint64 nIndex)
{
    WithoutUpdates([nIndex](CScatter2DChart* p) { p->OnDataSourceChanged(nIndex, true); });
}

void CScatter2DWidget::OnSampleCountChanged(qint64 nIndex, qint64 nCount)
{
    WithoutUpdates([=](CScatter2DChart* p) { p->OnSampleCountChanged(nIndex, nCount); });
}

void CScatter2DWidget::OnSampleDataChanged(qint64 nIndex)
{
    // New values can move any point, so the source is handled as if replaced, which also fits the
    // unlocked axes again.
    OnDataSourceChanged(nIndex);
}

// The sender id is dropped here: a selection is passed on to the chart whoever made it.
void CScatter2DWidget::OnSampleSelectionChanged(qint64 nIndex, qint64 nSample, qint64)
{
    WithoutUpdates([=](CScatter2DChart* p) { p->OnSampleSelectionChanged(nIndex, nSample); });
}

void CScatter2DWidget::OnSamplesSelected(qint64 nIndex, QVector<qint64> qSamples, qint64)
{
    WithoutUpdates([&](CScatter2DChart* p) { p->OnSamplesSelected(nIndex, qSamples); });
}

void CScatter2DWidget::OnSampleVisibleChanged(qint64 nIndex, qint64 nSample)
{
    WithoutUpdates([=](CScatter2DChart* p) { p->OnSampleVisibleChanged(nIndex, nSample); });
}

void CScatter2DWidget::OnSamplesVisibleChanged(qint64 nIndex, QVector<qint64> qSamples)
{
    WithoutUpdates([&](CScatter2DChart* p) { p->OnSamplesVisibleChanged(nIndex, qSamples); });
}

void CScatter2DWidget::SlotCustomContextMenuRequested(const QPoint&) {}

void CScatter2DWidget::SlotAnalyzeItemPropertyParameterChanged(qlonglong nItemId, QString sName, QString sKey)
{
    WithoutUpdates([&](CScatter2DChart* p) { p->SlotAnalyzeItemPropertyParameterChanged(nItemId, sName, sKey); });
}

void CScatter2DWidget::SlotDataSourcePropertyParameterChanged(qlonglong nItemId, qlonglong nIndex, QString sName,
                                                              QString sKey)
{
    WithoutUpdates(
        [&](CScatter2DChart* p) { p->SlotDataSourcePropertyParameterChanged(nItemId, nIndex, sName, sKey); });
}
