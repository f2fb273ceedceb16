#pragma once
// The widget of a scatter item: one chart view showing the item's scatter
// chart. It passes the item's notifications and property changes on to the
// chart and offers no context menu of its own.

#include "analysis/analyzeitemwidget.h"

class CScatter2DChart;
class CChartView;

namespace Ui {
class CScatter2DWidget;
}

class CScatter2DWidget : public CAnalyzeItemWidget
{
    Q_OBJECT
public:
    CScatter2DWidget(qint64 nItemId, QWidget* pParent);
    ~CScatter2DWidget() override;

    void SetItemId(qint64 nItemId) override;
    // Applies the item's rows and adds every data source, without fitting the axes.
    void Rebuild() override;
    void OnDataSourceAdded(qint64 nIndex) override;
    void OnDataSourceRemoved(qint64 nIndex) override;
    void OnDataSourceChanged(qint64 nIndex) override;
    void OnSampleCountChanged(qint64 nIndex, qint64 nCount) override;
    void OnSampleDataChanged(qint64 nIndex) override;
    void OnSampleSelectionChanged(qint64 nIndex, qint64 nSample, qint64 nSenderId) override;
    void OnSamplesSelected(qint64 nIndex, QVector<qint64> qSamples, qint64 nSenderId) override;
    void OnSampleVisibleChanged(qint64 nIndex, qint64 nSample) override;
    void OnSamplesVisibleChanged(qint64 nIndex, QVector<qint64> qSamples) override;

    CScatter2DChart* GetChart() const { return m_pChart; }
    CChartView* GetChartView() const;

public slots:
    void SlotCustomContextMenuRequested(const QPoint& qPos);
    void SlotAnalyzeItemPropertyParameterChanged(qlonglong nItemId, QString sName, QString sKey);
    void SlotDataSourcePropertyParameterChanged(qlonglong nItemId, qlonglong nIndex, QString sName, QString sKey);

private:
    // Runs f on the chart with the widget's updates off.
    template <typename F> void WithoutUpdates(F f);

    Ui::CScatter2DWidget* m_pUi = nullptr;
    CScatter2DChart* m_pChart = nullptr;
};
