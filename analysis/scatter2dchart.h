#pragma once
// The chart of a scatter item. For every data source of the item it draws the
// samples of the source's data filter as points, the source's first column
// against its second, and rings the selected samples. It follows the filters
// incrementally: new samples are appended, selection and visibility changes
// add or remove single points, and only a shrinking count, a change of
// normalisation or theme, or a replaced data source rebuilds a source's
// points. A click on a point selects the samples drawn there in every filter
// of the chart. Its two value axes fit the data (unless locked), take typed
// limits, and write the visible ranges back into the item's "XMin", "XMax",
// "YMin" and "YMax".

#include "analysis/chart.h"

#include <QColor>
#include <QPen>
#include <QVector>

namespace QtCharts {
class QScatterSeries;
class QValueAxis;
}

class CAnalyzeItem;

class CScatter2DChart : public CChart
{
    Q_OBJECT
public:
    CScatter2DChart(qint64 nItemId, QGraphicsItem* pParent = nullptr, Qt::WindowFlags eFlags = Qt::WindowFlags());
    ~CScatter2DChart() override;

    bool HandlesViewEvents() const override;
    void OnViewMousePressEvent(QMouseEvent* pEvent) override;
    void OnViewMouseReleaseEvent(QMouseEvent* pEvent) override;
    void OnViewMouseDoubleClickEvent(QMouseEvent* pEvent) override;
    // The plotted point drawn under a position of the view, the top-most
    // source first; false when none is.
    bool FindPointAt(const QPoint& qViewPos, QPointF& qPoint) const;

    virtual void OnDataSourceAdded(qint64 nIndex);
    virtual void OnDataSourceRemoved(qint64 nIndex);
    // Rebuilds the source's points; bRescale fits the axes afterwards.
    virtual void OnDataSourceChanged(qint64 nIndex, bool bRescale);
    // Loads the samples beyond those examined so far; a smaller count rebuilds.
    virtual void OnSampleCountChanged(qint64 nIndex, qint64 nCount);
    // nSample -1: every sample.
    virtual void OnSampleSelectionChanged(qint64 nIndex, qint64 nSample);
    virtual void OnSamplesSelected(qint64 nIndex, QVector<qint64> qSamples);
    virtual void OnSampleVisibleChanged(qint64 nIndex, qint64 nSample);
    virtual void OnSamplesVisibleChanged(qint64 nIndex, QVector<qint64> qSamples);

    // Fits the unlocked axes to the plotted points and writes their ranges
    // into the item's limit rows.
    void AutoScaleAxes() override;
    // The typed limits of the unlocked axes; with bLockedToo, of the locked
    // ones as well (the range a locked axis was kept at, when the chart is
    // built again for a reloaded item).
    void ApplyAxisLimits(bool bLockedToo = false);
    // Flips, label formats, theme and the limit rows of every axis, locked
    // or not: a locked axis comes back at the range it was locked at.
    void ApplyProperties();
    // The flips of the item's rows laid on the axes as they stand now (their
    // ranges and ticks set): an axis reversed before it had them shows a
    // single label.
    void ApplyAxisFlips();
    // Chart and axis titles from the item's labels, else from the columns of
    // data source 0.
    void UpdateTitles();
    // A step of 1, 2 or 5 times a power of ten near dValue; 0.25 for dValue <= 0.
    static double NiceNumber(double dValue, bool bRound);
    void SetAxisRange(QtCharts::QValueAxis* pAxis, double dMin, double dMax);
    // The ticks of one axis, or of both for null.
    void UpdateAxisTicks(QObject* pAxis);

    void SetItemId(qint64 nItemId) { m_nItemId = nItemId; }
    qint64 GetItemId() const { return m_nItemId; }
    void SetAutoScaleEnabled(bool bEnabled) { m_bAutoScaleEnabled = bEnabled; }
    QtCharts::QValueAxis* GetAxisX() const { return m_pAxisX; }
    QtCharts::QValueAxis* GetAxisY() const { return m_pAxisY; }
    // Per data source: its plotted and selected series (null before the first
    // point), the sample index of each of their points, and how many samples
    // were examined.
    QtCharts::QScatterSeries* GetPlottedSeries(int nIndex) const { return m_qPlottedSeries.value(nIndex); }
    QtCharts::QScatterSeries* GetSelectedSeries(int nIndex) const { return m_qSelectedSeries.value(nIndex); }
    QVector<qint64> GetPlottedSamples(int nIndex) const { return m_qPlottedSamples.value(nIndex); }
    QVector<qint64> GetSelectedSamples(int nIndex) const { return m_qSelectedSamples.value(nIndex); }
    qint64 GetLoadedCount(int nIndex) const { return m_qLoadedCounts.value(nIndex); }
    int GetSourceCount() const { return m_qLoadedCounts.size(); }

public slots:
    void SlotAnalyzeItemPropertyParameterChanged(qint64 nItemId, QString sName, QString sKey);
    void SlotDataSourcePropertyParameterChanged(qint64 nItemId, qint64 nIndex, QString sName, QString sKey);
    void SlotPointClicked(const QPointF& qPoint);
    void SlotRangeChanged(qreal dMin, qreal dMax);

protected:
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent* pEvent) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent* pEvent) override;
    void dropEvent(QGraphicsSceneDragDropEvent* pEvent) override;

private:
    CAnalyzeItem* Item() const;
    void ClearDataSource(qint64 nIndex);
    // A new series of source nIndex in the chart, styled as plotted or selected.
    QtCharts::QScatterSeries* CreateSeries(const QColor& qColor, const QColor& qSelectColor, qint64 nMarkerSize,
                                           const QString& sName, bool bSelected);
    void SetLabelFormats();
    void SuspendPaint(bool bSuspend);
    // An axis end as a limit row holds it: 10 significant digits.
    static QString LimitText(double dValue);
    // Writes an axis end into a limit row of the item.
    static void WriteLimit(CAnalyzeItem* pItem, const QString& sName, double dValue);

    bool m_bAdjustingAxes = false;
    bool m_bAutoScaleEnabled = true;
    // The plot area's size when a reversed axis was last laid on: a reversed
    // axis keeps the labels Qt laid out for the plot area it had then (a
    // chart not shown yet has a tiny one, room for a single label), so the
    // flips are laid on again whenever the area takes another size.
    QSizeF m_qFlipArea;
    qint64 m_nItemId;
    QVector<qint64> m_qLoadedCounts;
    QVector<QVector<qint64>> m_qPlottedSamples;
    QVector<QtCharts::QScatterSeries*> m_qPlottedSeries;
    QVector<QVector<qint64>> m_qSelectedSamples;
    QVector<QtCharts::QScatterSeries*> m_qSelectedSeries;
    QtCharts::QValueAxis* m_pAxisX = nullptr;
    QtCharts::QValueAxis* m_pAxisY = nullptr;
    // Where the left button went down in the view, for telling a click from a drag.
    QPoint m_qPressPos;
    bool m_bLeftPressed = false;
};
