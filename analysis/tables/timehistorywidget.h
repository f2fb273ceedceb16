#pragma once
// The widget of a time-history item: on the left the plot mode, the scalar
// (a choice in plot mode 0, up to two ticked boxes in plot mode 1), the time
// variable and the table of probe points with "Add Point", "Remove" and
// "Clear All"; on the right the chart. Everything comes from the filter of
// the item's first data source, looked up again at every use; the widget
// changes that filter directly and keeps the item's "XLabel" and "YLabel"
// and the data source's columns in step with it.

#include "analysis/analyzeitemwidget.h"

class CTimeHistoryChart;
class CTimeHistoryDataFilter;
class QCheckBox;
class QComboBox;
class QPushButton;
class QTableWidget;

class CTimeHistoryWidget : public CAnalyzeItemWidget
{
    Q_OBJECT
public:
    CTimeHistoryWidget(qint64 nItemId, QWidget* pParent);
    ~CTimeHistoryWidget() override;

    void SetItemId(qint64 nItemId) override;
    // The item's display rows on the chart, then a full refresh.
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

    // The filter of the item's first data source when it is a time-history
    // filter; null otherwise.
    CTimeHistoryDataFilter* GetTimeHistoryDataFilter() const;
    void RefreshScalarControls();
    void RefreshPointTable();
    void RefreshChart();

    CTimeHistoryChart* GetChart() const { return m_pChartView; }
    QTableWidget* GetPointTable() const { return m_pPointTable; }
    QComboBox* GetPlotModeBox() const { return m_pPlotModeCB; }
    QComboBox* GetScalarBox() const { return m_pScalarCB; }
    QComboBox* GetTimeVariableBox() const { return m_pTimeVariableCB; }
    const QVector<QCheckBox*>& GetScalarCheckBoxes() const { return m_qScalarCheckBoxes; }
    QPushButton* GetAddPointButton() const { return m_pAddPointB; }
    QPushButton* GetRemovePointButton() const { return m_pRemovePointB; }
    QPushButton* GetClearPointsButton() const { return m_pClearPointsB; }

public slots:
    void SlotPlotModeChanged(int nIndex);
    void SlotScalarChanged(int nIndex);
    void SlotTimeVariableChanged(int nIndex);
    void SlotScalarCheckboxToggled(bool bChecked);
    void SlotAddPointClicked();
    void SlotRemovePointClicked();
    void SlotClearPointsClicked();
    void SlotPointTableSelectionChanged();
    void SlotCustomContextMenuRequested(const QPoint& qPos);
    void SlotAnalyzeItemPropertyParameterChanged(qlonglong nItemId, QString sName, QString sKey);
    void SlotDataSourcePropertyParameterChanged(qlonglong nItemId, qlonglong nIndex, QString sName, QString sKey);

private:
    // The variables of the filter's simulation that the variable manager
    // holds, in its order.
    QVector<qint64> ScalarList(const CTimeHistoryDataFilter* pFilter) const;
    void FullRefresh();
    void DeleteScalarCheckBoxes(bool bDeferred);

    bool m_bUpdating = false;
    CTimeHistoryChart* m_pChartView = nullptr;
    QTableWidget* m_pPointTable = nullptr;
    QComboBox* m_pPlotModeCB = nullptr;
    QComboBox* m_pScalarCB = nullptr;
    QComboBox* m_pTimeVariableCB = nullptr;
    QVector<QCheckBox*> m_qScalarCheckBoxes;
    QPushButton* m_pAddPointB = nullptr;
    QPushButton* m_pRemovePointB = nullptr;
    QPushButton* m_pClearPointsB = nullptr;
    QWidget* m_pScalarArea = nullptr;
};
