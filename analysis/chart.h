#pragma once
// The thin layer between Qt Charts and the analysis charts. CChartView shows
// one CChart and gives it the analysis window's mouse and keys: Shift + left
// drag pans, the wheel zooms about the cursor, the arrow keys scroll, plus
// and minus zoom, a middle click fits the axes to the data again and a
// dragged box zooms into it. A chart may ask to see every input event of its
// view first.

#include <QtCharts/QChart>
#include <QtCharts/QChartView>

class CChartView;

class CChart : public QT_CHARTS_NAMESPACE::QChart
{
    Q_OBJECT
public:
    explicit CChart(QGraphicsItem* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CChart() override;

    // When true the view calls the hooks below before it handles each event.
    virtual bool HandlesViewEvents() const;
    virtual void OnViewMousePressEvent(QMouseEvent* pEvent);
    virtual void OnViewMouseDoubleClickEvent(QMouseEvent* pEvent);
    virtual void OnViewMouseMoveEvent(QMouseEvent* pEvent);
    virtual void OnViewMouseReleaseEvent(QMouseEvent* pEvent);
    virtual void OnViewKeyPressEvent(QKeyEvent* pEvent);
    virtual void OnViewKeyReleaseEvent(QKeyEvent* pEvent);
    virtual void OnViewWheelEvent(QWheelEvent* pEvent);
    virtual void SetChartView(CChartView* pView);
    // Fits the axes to the data again (a middle click); nothing here.
    virtual void AutoScaleAxes();

    CChartView* GetChartView() const { return m_pChartView; }

protected:
    CChartView* m_pChartView = nullptr;
};

class CChartView : public QT_CHARTS_NAMESPACE::QChartView
{
    Q_OBJECT
public:
    explicit CChartView(QWidget* pParent = nullptr);
    ~CChartView() override;

    // Shows the chart and takes ownership of it.
    void SetChart(CChart* pChart);
    CChart* GetChart() const { return m_pChart; }
    // While set the view paints nothing; the chart sets it around series updates.
    void SetSuspendPaint(bool bSuspend) { m_bSuspendPaint = bSuspend; }
    bool IsPaintSuspended() const { return m_bSuspendPaint; }

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;

private:
    bool ForwardsEvents() const { return m_pChart && m_pChart->HandlesViewEvents(); }
    bool IsPanning(const QMouseEvent* pEvent) const;

    QPoint m_qLastPos;
    CChart* m_pChart = nullptr;
    double m_dZoomFactor = 0.9;
    bool m_bSuspendPaint = false;
};
