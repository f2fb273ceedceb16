#pragma once
// The chart of a time history: one line per curve of a time-history filter,
// time on the bottom axis, values on the left axis and, when two scalars are
// followed at one point, the second scalar on a right axis. The x and left y
// ranges are kept in step with the item's rows "XMin", "XMax", "YMin" and
// "YMax" both ways (a locked axis is neither fitted nor written back). The
// wheel zooms about the centre, a middle-button drag pans and a dragged box
// zooms into it. Curves without a usable value, or with nothing but zeros,
// are named in a warning label above the plot. Drops pass through the chart
// to the widget around it.

#include <QColor>
#include <QPair>
#include <QVector>
#include <QtCharts/QChartView>

class CTimeHistoryDataFilter;
class QLabel;

QT_CHARTS_BEGIN_NAMESPACE
class QLineSeries;
class QValueAxis;
QT_CHARTS_END_NAMESPACE

class CTimeHistoryChart : public QT_CHARTS_NAMESPACE::QChartView
{
    Q_OBJECT
public:
    explicit CTimeHistoryChart(QWidget* pParent = nullptr);
    ~CTimeHistoryChart() override;

    // The item whose rows hold the axis ranges; -1 none.
    void SetAnalyzeItemId(qint64 nItemId) { m_nAnalyzeItemId = nItemId; }
    qint64 GetAnalyzeItemId() const { return m_nAnalyzeItemId; }
    // A locked axis keeps its range on a fit and is not written back.
    void SetLockX(bool bLock) { m_bLockX = bLock; }
    void SetLockY(bool bLock) { m_bLockY = bLock; }
    bool IsLockX() const { return m_bLockX; }
    bool IsLockY() const { return m_bLockY; }

    // The filter whose curves are shown (not owned; null allowed), then RebuildSeries.
    void SetDataFilter(CTimeHistoryDataFilter* pFilter);
    // Axis titles, series and warning label from the filter, then the fit.
    // Without a filter nothing changes; a filter without curves leaves the
    // chart empty and the ranges as they were.
    void RebuildSeries();
    void ClearSeries();
    // The unlocked axes over the series' points: the time axis from 0, the
    // value axes padded by 5 % (a constant by 10 %, at least 0.001); then
    // StoreAxisRanges. Nothing without series.
    void FitAxesToData();
    void StoreAxisRanges();
    // The item's valid ranges (both ends numbers, minimum below maximum) on
    // the x and left y axis, locked or not.
    void RestoreAxisRanges();
    // 0 and 3 light, 1 and 2 dark; other indexes change nothing.
    void SetTheme(qint64 nIndex);
    void SetTitle(const QString& sTitle);
    void SetXTitle(const QString& sTitle);
    void SetYTitle(const QString& sTitle);
    void SetY2Title(const QString& sTitle);
    // Format 1 fixed, 2 scientific, anything else general ("%g"); digits
    // after the point for the first two.
    void SetXFormat(qint64 nFormat, qint64 nDigits);
    void SetYFormat(qint64 nFormat, qint64 nDigits);
    void SetY2Format(qint64 nFormat, qint64 nDigits);
    void SetShowLegend(bool bShow);
    void SetShowGrid(bool bShow);
    void SetLineWidth(qint64 nWidth);
    void SetXRange(double dMin, double dMax);
    void SetYRange(double dMin, double dMax);
    QPair<double, double> GetXRange() const;
    QPair<double, double> GetYRange() const;
    static QString FormatValue(qint64 nFormat, qint64 nDigits, double dValue);
    // The printf form of a label format code.
    static QString LabelFormat(qint64 nFormat, qint64 nDigits);

    QT_CHARTS_NAMESPACE::QValueAxis* GetAxisX() const { return m_pAxisX; }
    QT_CHARTS_NAMESPACE::QValueAxis* GetAxisY() const { return m_pAxisY; }
    QT_CHARTS_NAMESPACE::QValueAxis* GetAxisY2() const { return m_pAxisY2; }
    const QVector<QT_CHARTS_NAMESPACE::QLineSeries*>& GetSeries() const { return m_qSeries; }
    QLabel* GetNoDataLabel() const { return m_pNoDataLabel; }

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void PlaceNoDataLabel();
    // Colour and width of every series' pen (a theme resets them).
    void ApplySeriesPens();

    qint64 m_nAnalyzeItemId = -1;
    CTimeHistoryDataFilter* m_pDataFilter = nullptr;
    QT_CHARTS_NAMESPACE::QChart* m_pChart = nullptr;
    QT_CHARTS_NAMESPACE::QValueAxis* m_pAxisX = nullptr;
    QT_CHARTS_NAMESPACE::QValueAxis* m_pAxisY = nullptr;
    QT_CHARTS_NAMESPACE::QValueAxis* m_pAxisY2 = nullptr;
    QVector<QT_CHARTS_NAMESPACE::QLineSeries*> m_qSeries;
    QVector<QColor> m_qSeriesColors;
    qint64 m_nLineWidth = 2;
    bool m_bShowLegend = true;
    bool m_bShowGrid = true;
    bool m_bLockX = false;
    bool m_bLockY = false;
    bool m_bSyncingRanges = false;
    qint64 m_nXFormat = 0;
    qint64 m_nXDigits = 3;
    qint64 m_nYFormat = 0;
    qint64 m_nYDigits = 3;
    qint64 m_nY2Format = 0;
    qint64 m_nY2Digits = 3;
    QPoint m_qPanPosition;
    bool m_bPanning = false;
    QLabel* m_pNoDataLabel = nullptr;
};
