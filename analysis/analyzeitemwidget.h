#pragma once
// The base of the widgets that show an analysis item, one per place (0 a
// viewer pane, 1 a sub-window of the analysis window). The item makes and
// keeps its widgets and tells them about its data sources and the samples of
// their filters; the widget knows only the item's id and looks the item up
// whenever it needs it. A double click activates the item, and selectables
// dropped on the widget become the item's data.

#include <QVector>
#include <QWidget>

class CDataFilter;

class CAnalyzeItemWidget : public QWidget
{
    Q_OBJECT
public:
    CAnalyzeItemWidget(qint64 nItemId, QWidget* pParent);
    ~CAnalyzeItemWidget() override;

    // Virtual operations, in this order; an index is a data-source index of the item.
    virtual void SetItemId(qint64 nItemId);
    virtual qint64 GetItemId() const;
    // Builds the whole display from every data source of the item.
    virtual void Rebuild() = 0;
    virtual void OnDataSourceAdded(qint64 nIndex) = 0;
    // Called before the item drops the data source.
    virtual void OnDataSourceRemoved(qint64 nIndex) = 0;
    virtual void OnDataSourceChanged(qint64 nIndex) = 0;
    virtual void OnSampleCountChanged(qint64 nIndex, qint64 nCount) = 0;
    virtual void OnSampleDataChanged(qint64 nIndex) = 0;
    // nSample -1: every sample.
    virtual void OnSampleSelectionChanged(qint64 nIndex, qint64 nSample, qint64 nSenderId) = 0;
    virtual void OnSamplesSelected(qint64 nIndex, QVector<qint64> qSamples, qint64 nSenderId) = 0;
    virtual void OnSampleVisibleChanged(qint64 nIndex, qint64 nSample) = 0;
    virtual void OnSamplesVisibleChanged(qint64 nIndex, QVector<qint64> qSamples) = 0;

    // The filter of data source nIndex; null when the item is gone or the
    // index is out of range.
    CDataFilter* GetDataFilter(qint64 nIndex) const;

protected:
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

    qint64 m_nItemId;
};
