/*
 * Draws the curves of a time-history filter against one time axis and one or two value axes.
 * RebuildSeries reads the curves from the filter, FitAxesToData scales the axes to them, and
 * StoreAxisRanges writes the time and left ranges as text into the analyze item, from which
 * RestoreAxisRanges takes them back. Wheel zoom, panning and rubber-band zoom end in the same
 * store. A locked axis is neither fitted nor stored, while the right axis has no lock and its
 * range is not stored.
 */
#include "analysis/tables/timehistorychart.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/tables/timehistorydatafilter.h"
#include "core/nametables.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QLabel>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>

#include <cfloat>
#include <cmath>

QT_CHARTS_USE_NAMESPACE

namespace {

// A value exactly equal to this is left out of its curve, and so out of the axis ranges too.
constexpr double g_dChartMissing = 999999.0;

// The name of a variable as an axis title; "Value" for -1 or an id the
// variable manager does not hold.
QString ChartVariableTitle(qint64 nId)
{
    // The id is looked up first because the result of GetVariable is dereferenced without a
    // further test.
    const CVariableManager* pVariables = CVariableManager::Instance();
    if (nId == -1 || pVariables->IndexOf(nId) < 0)
        return QStringLiteral("Value");
    return pVariables->GetVariable(nId)->GetName();
}

// A value range padded for display: by 5 % of its span, or a constant by
// 10 % of itself (at least 0.001). False when nothing was collected.
bool PaddedValueRange(double dMin, double dMax, double& dLow, double& dHigh)
{
    // Callers start with dMin at DBL_MAX and dMax at -DBL_MAX, so an untouched pair fails both
    // tests. Values from 10 to 30 give 9 to 31.
    if (dMin < dMax) {
        const double dPad = 0.05 * (dMax - dMin);
        dLow = dMin - dPad;
        dHigh = dMax + dPad;
        return true;
    }
    if (dMin == dMax && dMax != DBL_MAX) {
        // A constant needs a span of its own, or the axis would have no height: 5 gives 4.5 to
        // 5.5, and 0 gives -0.001 to 0.001.
        const double dPad = qMax(0.001, 0.1 * std::fabs(dMax));
        dLow = dMax - dPad;
        dHigh = dMax + dPad;
        return true;
    }
    return false;
}

} // namespace

CTimeHistoryChart::CTimeHistoryChart(QWidget* pParent) : QChartView(pParent)
{
    // The chart takes ownership of each axis added to it, and the view takes the chart in
    // setChart, so the destructor deletes neither.
    m_pChart = new QChart;
    m_pChart->setAnimationOptions(QChart::NoAnimation);
    m_pAxisX = new QValueAxis;
    m_pAxisX->setTitleText("Time");
    m_pAxisX->setLabelFormat("%g");
    m_pChart->addAxis(m_pAxisX, Qt::AlignBottom);
    m_pAxisY = new QValueAxis;
    m_pAxisY->setTitleText("Value");
    m_pAxisY->setLabelFormat("%g");
    m_pChart->addAxis(m_pAxisY, Qt::AlignLeft);
    m_pAxisY2 = new QValueAxis;
    m_pAxisY2->setTitleText(QString());
    m_pAxisY2->setLabelFormat("%g");
    // The right axis exists from the start and is only shown or hidden, so its pointer can be used
    // without a test even when there is one value axis.
    m_pAxisY2->setVisible(false);
    m_pChart->addAxis(m_pAxisY2, Qt::AlignRight);
    // setChart only lets go of the empty chart the base view made for
    // itself; it is deleted here, or every time history would leak one.
    QChart* pEmpty = chart();
    setChart(m_pChart);
    delete pEmpty;
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::RectangleRubberBand);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // A graphics view takes every drag into its scene, where nothing accepts
    // surfaces: refused here, a drag goes on to the time-history widget
    // around the chart, which takes the same drops as the column beside it.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);

    // The label is a child of the view and not an item of the chart's scene, so zooming and
    // scrolling the chart do not move it.
    m_pNoDataLabel = new QLabel(this);
    m_pNoDataLabel->setObjectName("NoDataLabel");
    m_pNoDataLabel->setStyleSheet("QLabel { background-color: rgba(255, 220, 150, 200); color: #8B4513; padding: 5px; "
                                  "border-radius: 3px; font-weight: bold; }");
    m_pNoDataLabel->setAlignment(Qt::AlignCenter);
    m_pNoDataLabel->hide();
}

CTimeHistoryChart::~CTimeHistoryChart()
{
    // The curves are removed here, while the chart is still alive; the base class destructor runs
    // afterwards.
    ClearSeries();
}

void CTimeHistoryChart::SetDataFilter(CTimeHistoryDataFilter* pFilter)
{
    m_pDataFilter = pFilter;
    RebuildSeries();
}

void CTimeHistoryChart::ClearSeries()
{
    for (QLineSeries* pSeries : m_qSeries) {
        // removeSeries gives ownership back to the caller, hence the delete. The colour list runs
        // parallel to the series list, so both are emptied together.
        m_pChart->removeSeries(pSeries);
        delete pSeries;
    }
    m_qSeries.clear();
    m_qSeriesColors.clear();
}

void CTimeHistoryChart::RebuildSeries()
{
    // Without a filter nothing is touched, so curves already drawn stay.
    if (!m_pDataFilter)
        return;
    ClearSeries();
    m_pNoDataLabel->hide();
    m_pAxisX->setTitleText(m_pDataFilter->GetTimeVariableName());

    bool bTwoAxes = false;
    // In mode 1 the first two scalars name the left and right axes, and the right one is shown
    // only when there are at least two. In other modes the selected scalar names the single value
    // axis.
    if (m_pDataFilter->GetPlotMode() == 1) {
        const QVector<qint64> qScalars = m_pDataFilter->GetScalarIds();
        m_pAxisY->setTitleText(qScalars.isEmpty() ? QStringLiteral("Value") : ChartVariableTitle(qScalars[0]));
        bTwoAxes = qScalars.size() >= 2;
        if (bTwoAxes)
            m_pAxisY2->setTitleText(ChartVariableTitle(qScalars[1]));
    } else {
        const qint64 nScalar = m_pDataFilter->GetSelectedScalar();
        m_pAxisY->setTitleText(nScalar < 0 ? QStringLiteral("Value") : ChartVariableTitle(nScalar));
    }
    m_pAxisY2->setVisible(bTwoAxes);

    const qint64 nCurves = m_pDataFilter->GetSeriesCount();
    // With no curves the axes keep their last ranges, and nothing is stored in the item.
    if (nCurves <= 0)
        return;
    QStringList qNoData;
    for (qint64 i = 0; i < nCurves; ++i) {
        auto* pSeries = new QLineSeries;
        pSeries->setPointsVisible(false);
        pSeries->setName(m_pDataFilter->GetSeriesName(i));
        const QColor qColor = CTimeHistoryDataFilter::GetSeriesColor(i);
        QPen qPen = pSeries->pen();
        qPen.setWidth(int(m_nLineWidth));
        qPen.setColor(qColor);
        pSeries->setPen(qPen);
        QVector<double> qX;
        QVector<double> qY;
        m_pDataFilter->GetSeriesData(i, qX, qY);
        bool bNoData = qX.isEmpty() || qY.isEmpty();
        if (!bNoData) {
            double dMin = DBL_MAX;
            double dMax = -DBL_MAX;
            QVector<QPointF> qPoints;
            // Points are paired up to the shorter list: ten times and eight values give at most
            // eight points.
            for (int j = 0; j < qX.size() && j < qY.size(); ++j) {
                if (qY[j] == g_dChartMissing)
                    continue;
                qPoints.append(QPointF(qX[j], qY[j]));
                dMin = qMin(dMin, qY[j]);
                dMax = qMax(dMax, qY[j]);
            }
            pSeries->replace(qPoints);
            // A curve whose values are all zero, or within 1e-15 of it, is also reported as having
            // no data, though it is still added to the chart.
            bNoData = qPoints.isEmpty() || (std::fabs(dMin) < 1e-15 && std::fabs(dMax) < 1e-15);
        }
        if (bNoData)
            qNoData << pSeries->name();
        // The series has to be in the chart before an axis can be attached to it.
        m_pChart->addSeries(pSeries);
        pSeries->attachAxis(m_pAxisX);
        // Only the second curve goes to the right axis; with three curves, the first and third
        // share the left one.
        pSeries->attachAxis(i == 1 && bTwoAxes ? m_pAxisY2 : m_pAxisY);
        m_qSeries.append(pSeries);
        m_qSeriesColors.append(qColor);
    }
    if (!qNoData.isEmpty()) {
        m_pNoDataLabel->setText(QString("No data available for: %1").arg(qNoData.join(", ")));
        // The label must have its final width before it is placed, since the centring is worked
        // out from that width.
        m_pNoDataLabel->adjustSize();
        PlaceNoDataLabel();
        m_pNoDataLabel->show();
    }
    // Fitting waits until every series is attached, because it tells left from right by the
    // attached axes.
    FitAxesToData();
    m_pChart->legend()->setVisible(m_bShowLegend);
}

void CTimeHistoryChart::PlaceNoDataLabel()
{
    // Centred across the view, 10 pixels below its top: a label 200 wide in a view 800 wide starts
    // at 300.
    m_pNoDataLabel->move((width() - m_pNoDataLabel->width()) / 2, 10);
}

void CTimeHistoryChart::FitAxesToData()
{
    if (m_qSeries.isEmpty())
        return;
    double dMinX = DBL_MAX, dMaxX = -DBL_MAX;
    double dMinY = DBL_MAX, dMaxY = -DBL_MAX;
    double dMinY2 = DBL_MAX, dMaxY2 = -DBL_MAX;
    for (QLineSeries* pSeries : m_qSeries) {
        // The references send each curve's values to the extremes of its own axis, while the times
        // of all curves share one pair.
        const bool bRight = pSeries->attachedAxes().contains(m_pAxisY2);
        double& dLow = bRight ? dMinY2 : dMinY;
        double& dHigh = bRight ? dMaxY2 : dMaxY;
        for (const QPointF& q : pSeries->pointsVector()) {
            dMinX = qMin(dMinX, q.x());
            dMaxX = qMax(dMaxX, q.x());
            dLow = qMin(dLow, q.y());
            dHigh = qMax(dHigh, q.y());
        }
    }
    // Times from 2 to 10 give an axis to 10.4; a single time of 5 gives one to 6, as at least 1 is
    // added.
    if (!m_bLockX) {
        // The time axis always starts at 0.
        if (dMinX < dMaxX)
            m_pAxisX->setRange(0.0, dMaxX + 0.05 * (dMaxX - dMinX));
        else if (dMinX == dMaxX && dMaxX != DBL_MAX)
            m_pAxisX->setRange(0.0, dMaxX + qMax(1.0, 0.1 * std::fabs(dMaxX)));
    }
    double dLow = 0.0;
    double dHigh = 0.0;
    if (!m_bLockY && PaddedValueRange(dMinY, dMaxY, dLow, dHigh))
        m_pAxisY->setRange(dLow, dHigh);
    // The right axis is fitted whenever it is visible, whatever the Y lock says.
    if (m_pAxisY2->isVisible() && PaddedValueRange(dMinY2, dMaxY2, dLow, dHigh))
        m_pAxisY2->setRange(dLow, dHigh);
    StoreAxisRanges();
}

void CTimeHistoryChart::StoreAxisRanges()
{
    if (m_bSyncingRanges || m_nAnalyzeItemId < 0)
        return;
    CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nAnalyzeItemId);
    if (!pItem)
        return;
    // Setting a property may lead back into this method or RestoreAxisRanges; while the flag is up
    // both return at once, so a half-written set of ranges is not applied.
    m_bSyncingRanges = true;
    if (!m_bLockX) {
        // Ten significant digits are kept, so 1234.56789012 is stored as 1234.56789.
        pItem->SetPropertyString("XMin", QString::number(m_pAxisX->min(), 'g', 10));
        pItem->SetPropertyString("XMax", QString::number(m_pAxisX->max(), 'g', 10));
    }
    if (!m_bLockY) {
        pItem->SetPropertyString("YMin", QString::number(m_pAxisY->min(), 'g', 10));
        pItem->SetPropertyString("YMax", QString::number(m_pAxisY->max(), 'g', 10));
    }
    m_bSyncingRanges = false;
}

void CTimeHistoryChart::RestoreAxisRanges()
{
    if (m_bSyncingRanges || m_nAnalyzeItemId < 0)
        return;
    const CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nAnalyzeItemId);
    if (!pItem)
        return;
    m_bSyncingRanges = true;
    // An axis changes only if both of its texts are present, read as numbers and are in rising
    // order; otherwise it keeps its range. Stored limits of 3 and 3 are therefore ignored.
    const auto fnApply = [pItem](QValueAxis* pAxis, const QString& sMin, const QString& sMax) {
        const QString sLow = pItem->GetPropertyString(sMin, QString());
        const QString sHigh = pItem->GetPropertyString(sMax, QString());
        if (sLow.isEmpty() || sHigh.isEmpty())
            return;
        bool bLow = false;
        bool bHigh = false;
        const double dLow = sLow.toDouble(&bLow);
        const double dHigh = sHigh.toDouble(&bHigh);
        if (bLow && bHigh && dLow < dHigh)
            pAxis->setRange(dLow, dHigh);
    };
    fnApply(m_pAxisX, "XMin", "XMax");
    fnApply(m_pAxisY, "YMin", "YMax");
    m_bSyncingRanges = false;
}

void CTimeHistoryChart::ApplySeriesPens()
{
    for (int i = 0; i < m_qSeries.size(); ++i) {
        // Starting from the current pen keeps its other attributes, such as the line style; only
        // width and colour are set again.
        QPen qPen = m_qSeries[i]->pen();
        qPen.setWidth(int(m_nLineWidth));
        qPen.setColor(m_qSeriesColors.value(i, qPen.color()));
        m_qSeries[i]->setPen(qPen);
    }
}

void CTimeHistoryChart::SetTheme(qint64 nIndex)
{
    // The index is a position in the theme table, whose entry is the Qt theme number; an index
    // outside the table changes nothing.
    const QVector<int>& qThemes = GetTimeHistoryChartThemes();
    if (nIndex < 0 || nIndex >= qThemes.size())
        return;
    m_pChart->setTheme(QChart::ChartTheme(qThemes[int(nIndex)]));
    // A theme gives the series its own colours and the axes its own grid;
    // the curves keep theirs.
    ApplySeriesPens();
    SetShowGrid(m_bShowGrid);
    m_pChart->legend()->setVisible(m_bShowLegend);
}

void CTimeHistoryChart::SetTitle(const QString& sTitle)
{
    m_pChart->setTitle(sTitle);
}

void CTimeHistoryChart::SetXTitle(const QString& sTitle)
{
    m_pAxisX->setTitleText(sTitle);
}

void CTimeHistoryChart::SetYTitle(const QString& sTitle)
{
    m_pAxisY->setTitleText(sTitle);
}

void CTimeHistoryChart::SetY2Title(const QString& sTitle)
{
    m_pAxisY2->setTitleText(sTitle);
}

QString CTimeHistoryChart::LabelFormat(qint64 nFormat, qint64 nDigits)
{
    if (nFormat == 1)
        return QString("%.%1f").arg(nDigits);
    if (nFormat == 2)
        return QString("%.%1e").arg(nDigits);
    return QStringLiteral("%g");
}

void CTimeHistoryChart::SetXFormat(qint64 nFormat, qint64 nDigits)
{
    m_nXFormat = nFormat;
    m_nXDigits = nDigits;
    m_pAxisX->setLabelFormat(LabelFormat(nFormat, nDigits));
}

void CTimeHistoryChart::SetYFormat(qint64 nFormat, qint64 nDigits)
{
    m_nYFormat = nFormat;
    m_nYDigits = nDigits;
    m_pAxisY->setLabelFormat(LabelFormat(nFormat, nDigits));
}

void CTimeHistoryChart::SetY2Format(qint64 nFormat, qint64 nDigits)
{
    m_nY2Format = nFormat;
    m_nY2Digits = nDigits;
    m_pAxisY2->setLabelFormat(LabelFormat(nFormat, nDigits));
}

QString CTimeHistoryChart::FormatValue(qint64 nFormat, qint64 nDigits, double dValue)
{
    // Uses the same format codes as LabelFormat: 1.5 with two digits is "1.50" for 1 and
    // "1.50e+00" for 2. Other codes use the digits as significant digits here, whereas the axis
    // labels ignore them.
    const char cFormat = nFormat == 1 ? 'f' : (nFormat == 2 ? 'e' : 'g');
    return QString::number(dValue, cFormat, int(qBound<qint64>(0, nDigits, 99)));
}

void CTimeHistoryChart::SetShowLegend(bool bShow)
{
    // The flag is kept because RebuildSeries and SetTheme apply it again.
    m_bShowLegend = bShow;
    m_pChart->legend()->setVisible(bShow);
}

void CTimeHistoryChart::SetShowGrid(bool bShow)
{
    m_bShowGrid = bShow;
    for (QValueAxis* pAxis : {m_pAxisX, m_pAxisY, m_pAxisY2})
        pAxis->setGridLineVisible(bShow);
}

void CTimeHistoryChart::SetLineWidth(qint64 nWidth)
{
    // Kept for curves made later; the loop brings the existing ones into line without touching
    // their colours.
    m_nLineWidth = nWidth;
    for (QLineSeries* pSeries : m_qSeries) {
        QPen qPen = pSeries->pen();
        qPen.setWidth(int(nWidth));
        pSeries->setPen(qPen);
    }
}

void CTimeHistoryChart::SetXRange(double dMin, double dMax)
{
    // Only the axis changes here; the item receives the range at the next StoreAxisRanges.
    m_pAxisX->setRange(dMin, dMax);
}

void CTimeHistoryChart::SetYRange(double dMin, double dMax)
{
    m_pAxisY->setRange(dMin, dMax);
}

QPair<double, double> CTimeHistoryChart::GetXRange() const
{
    return qMakePair(m_pAxisX->min(), m_pAxisX->max());
}

QPair<double, double> CTimeHistoryChart::GetYRange() const
{
    return qMakePair(m_pAxisY->min(), m_pAxisY->max());
}

void CTimeHistoryChart::wheelEvent(QWheelEvent* pEvent)
{
    // A factor above 1 zooms in. The event is accepted and not passed to the base class, so the
    // view does not scroll as well.
    m_pChart->zoom(pEvent->angleDelta().y() > 0 ? 1.1 : 0.9);
    StoreAxisRanges();
    pEvent->accept();
}

void CTimeHistoryChart::mousePressEvent(QMouseEvent* pEvent)
{
    // Only the middle button pans; the others go to the base class, which runs the rubber band.
    if (pEvent->button() == Qt::MiddleButton) {
        m_bPanning = true;
        m_qPanPosition = pEvent->localPos().toPoint();
        setCursor(Qt::ClosedHandCursor);
        pEvent->accept();
        return;
    }
    QChartView::mousePressEvent(pEvent);
}

void CTimeHistoryChart::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (!m_bPanning) {
        QChartView::mouseMoveEvent(pEvent);
        return;
    }
    const QPoint qAt = pEvent->localPos().toPoint();
    // The signs make the curves follow the cursor: dragging 10 pixels to the right scrolls by -10,
    // towards earlier times. The position is then moved on, so each event scrolls only by the step
    // since the last one.
    m_pChart->scroll(m_qPanPosition.x() - qAt.x(), qAt.y() - m_qPanPosition.y());
    m_qPanPosition = qAt;
    pEvent->accept();
}

void CTimeHistoryChart::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() == Qt::MiddleButton && m_bPanning) {
        m_bPanning = false;
        setCursor(Qt::ArrowCursor);
        // The ranges are stored once, when the drag ends, and not at each mouse move.
        StoreAxisRanges();
        pEvent->accept();
        return;
    }
    // The base class applies the rubber-band zoom on release, so the ranges are read only after
    // it.
    QChartView::mouseReleaseEvent(pEvent);
    StoreAxisRanges();
}

void CTimeHistoryChart::resizeEvent(QResizeEvent* pEvent)
{
    QChartView::resizeEvent(pEvent);
    // isHidden is false for a shown label even while the view itself is not on screen, so the
    // label is placed in that case too.
    if (!m_pNoDataLabel->isHidden())
        PlaceNoDataLabel();
}
