/*
 * Draws pairs of filter columns as scatter points, with a second series of larger rings over the
 * selected samples. Five lists run in parallel, one slot per data source: the count of samples
 * examined, the plotted samples with their series, and the selected samples with theirs. Position
 * k in a sample list belongs to point k of its series, so both must change together. Sources are
 * added first, which makes the slots; count, selection and visibility changes then update them,
 * and a clicked point is traced back through the sample lists to the filters. m_bAdjustingAxes
 * marks range changes made by the chart itself, which keeps them from being stored as a user's
 * zoom and keeps written limits from being applied again.
 */
#include "analysis/scatter2dchart.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"
#include "core/datasource.h"

#include <QGraphicsSceneDragDropEvent>
#include <QGuiApplication>
#include <QGraphicsLayout>
#include <QMouseEvent>
#include <QTimer>
#include <QHash>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QScatterSeries>
#include <QtCharts/QValueAxis>

#include <algorithm>
#include <cfloat>
#include <cmath>

QT_CHARTS_USE_NAMESPACE

namespace {

// A value a scatter point can be drawn at: not missing (999999 or the
// largest double) and finite.
bool IsScatterValueUsable(double dValue)
{
    // The isfinite test also catches NaN, which compares unequal to both markers and would pass
    // the first two conditions.
    return dValue != double(CDataFilter::MissingValue) && dValue != DBL_MAX && std::isfinite(dValue);
}

QColor ScatterRowColor(const CDataPropertyPack& qPack, const QString& sName)
{
    return qPack.GetProperty(sName).GetColor("Value", QColor(Qt::black));
}

QPen ScatterSelectionPen(const QColor& qColor)
{
    QPen qPen;
    qPen.setStyle(Qt::SolidLine);
    qPen.setWidth(qPen.width() + 1);
    qPen.setColor(qColor);
    return qPen;
}

// The optional normalisation of one axis's values into 0 .. 1 over the
// range of the visible samples.
struct SScatterNormalisation
{
    SScatterNormalisation(const CDataFilter* pFilter, qint64 nColumnId, bool bOn)
    {
        if (!bOn || !pFilter)
            return;
        const QPair<double, double> qRange = pFilter->GetValueRange(nColumnId, true);
        // A range without extent, as when all values are equal, leaves the object inactive: values
        // pass through unchanged and there is no division by zero. For a range of 20 to 70, the
        // value 45 becomes (45 - 20) / 50 = 0.5.
        if (qRange.second > qRange.first) {
            m_bActive = true;
            m_dMin = qRange.first;
            m_dSpan = qRange.second - qRange.first;
        }
    }
    double operator()(double dValue) const { return m_bActive ? (dValue - m_dMin) / m_dSpan : dValue; }

    bool m_bActive = false;
    double m_dMin = 0.0;
    double m_dSpan = 1.0;
};

// Sample index -> position in a series' sample list.
QHash<qint64, int> ScatterPositions(const QVector<qint64>& qSamples)
{
    // Built once per update so that membership tests do not scan the whole sample list for each
    // sample.
    QHash<qint64, int> qPositions;
    qPositions.reserve(qSamples.size());
    for (int k = 0; k < qSamples.size(); ++k)
        qPositions.insert(qSamples[k], k);
    return qPositions;
}

} // namespace

CScatter2DChart::CScatter2DChart(qint64 nItemId, QGraphicsItem* pParent, Qt::WindowFlags eFlags)
    : CChart(pParent, eFlags)
    , m_nItemId(nItemId)
{
    m_bAutoScaleEnabled = true;
    // Setting up the axes moves their ranges; that is no user's zoom and
    // must not overwrite the item's stored limits.
    m_bAdjustingAxes = true;
    m_pAxisX = new QValueAxis;
    m_pAxisX->setTickType(QValueAxis::TicksDynamic);
    m_pAxisX->setTickAnchor(0.0);
    m_pAxisX->setTickInterval(0.25);
    m_pAxisX->setTickCount(10);
    addAxis(m_pAxisX, Qt::AlignBottom);
    m_pAxisY = new QValueAxis;
    m_pAxisY->setTickType(QValueAxis::TicksDynamic);
    m_pAxisY->setTickAnchor(0.0);
    m_pAxisY->setTickInterval(0.25);
    addAxis(m_pAxisY, Qt::AlignLeft);
    // Connected while m_bAdjustingAxes is still set, so SlotRangeChanged ignores what the rest of
    // the set-up does to the ranges.
    connect(m_pAxisX, &QValueAxis::rangeChanged, this, &CScatter2DChart::SlotRangeChanged);
    connect(m_pAxisY, &QValueAxis::rangeChanged, this, &CScatter2DChart::SlotRangeChanged);
    connect(this, &QChart::plotAreaChanged, this, [this](const QRectF& qArea) {
        if (!m_pAxisX->isReverse() && !m_pAxisY->isReverse())
            return;
        // Changes below one pixel in both directions are ignored. Without this, a relayout caused
        // by ApplyAxisFlips that settles on the same area could queue the next one.
        if (qAbs(qArea.width() - m_qFlipArea.width()) < 1.0 && qAbs(qArea.height() - m_qFlipArea.height()) < 1.0)
            return;
        m_qFlipArea = qArea.size();
        // After the layout that gave the area, not inside it.
        QTimer::singleShot(0, this, &CScatter2DChart::ApplyAxisFlips);
    });

    // A hidden series keeps both axes in place while the chart is empty.
    auto* pPlaceholder = new QScatterSeries;
    // This series is not entered in m_qPlottedSeries, so neither the fitting of the axes nor the
    // search for a clicked point sees it.
    addSeries(pPlaceholder);
    pPlaceholder->setVisible(false);
    pPlaceholder->attachAxis(m_pAxisX);
    pPlaceholder->attachAxis(m_pAxisY);
    m_bAdjustingAxes = false;
    setAcceptDrops(true);
}

CScatter2DChart::~CScatter2DChart()
{
    // Runs from the last slot down, as each call takes its slot out of the lists and would shift
    // those behind it.
    for (int n = m_qLoadedCounts.size() - 1; n >= 0; --n)
        OnDataSourceRemoved(n);
}

// The chart keeps the item's id and looks the item up on each call, so no pointer can outlive the
// item. Callers have to handle null, and should ask again after work that may remove items.
CAnalyzeItem* CScatter2DChart::Item() const
{
    return CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
}

bool CScatter2DChart::HandlesViewEvents() const
{
    return true;
}

// The view's rubber band takes every left press inside the plot area, so the
// series never see a left click; a left click that did not move is turned
// into a click on the point under it here.
void CScatter2DChart::OnViewMousePressEvent(QMouseEvent* pEvent)
{
    m_bLeftPressed = pEvent->button() == Qt::LeftButton;
    m_qPressPos = pEvent->pos();
}

void CScatter2DChart::OnViewMouseReleaseEvent(QMouseEvent* pEvent)
{
    // A press that travels is left to the rubber band. The tolerance is the sum of both
    // directions: 1 pixel right and 1 down still counts as a click, 2 right and 1 down does not. A
    // release with Shift held selects nothing.
    const bool bClick = m_bLeftPressed && pEvent->button() == Qt::LeftButton &&
                        (pEvent->pos() - m_qPressPos).manhattanLength() <= 2 &&
                        !(QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
    m_bLeftPressed = false;
    QPointF qPoint;
    if (bClick && FindPointAt(pEvent->pos(), qPoint))
        SlotPointClicked(qPoint);
}

// Converts the cursor to axis values and looks for a marker that covers it. On success qPoint
// receives the stored coordinates of the point, not those of the cursor, because SlotPointClicked
// finds the samples by comparing coordinates for equality. Without a hit qPoint is left as it was.
bool CScatter2DChart::FindPointAt(const QPoint& qViewPos, QPointF& qPoint) const
{
    if (!m_pChartView)
        return false;
    const QPointF qChartPos = mapFromScene(m_pChartView->mapToScene(qViewPos));
    const QRectF qArea = plotArea();
    if (!qArea.contains(qChartPos) || qArea.width() <= 0 || qArea.height() <= 0)
        return false;
    // Axis units per pixel: an axis from 0 to 10 across 500 pixels gives 0.02. The negated
    // comparisons below reject NaN as well as zero and negative values.
    const double dPerPixelX = (m_pAxisX->max() - m_pAxisX->min()) / qArea.width();
    const double dPerPixelY = (m_pAxisY->max() - m_pAxisY->min()) / qArea.height();
    if (!(dPerPixelX > 0.0) || !(dPerPixelY > 0.0))
        return false;
    // Value of the cursor, with the axes' directions taken into account.
    double dX = m_pAxisX->min() + (qChartPos.x() - qArea.left()) * dPerPixelX;
    // Pixel rows count downwards while axis values grow upwards, so the distance is taken from the
    // bottom edge.
    double dY = m_pAxisY->min() + (qArea.bottom() - qChartPos.y()) * dPerPixelY;
    if (m_pAxisX->isReverse())
        dX = m_pAxisX->max() - (qChartPos.x() - qArea.left()) * dPerPixelX;
    if (m_pAxisY->isReverse())
        dY = m_pAxisY->max() - (qArea.bottom() - qChartPos.y()) * dPerPixelY;
    double dBest = DBL_MAX;
    // Later sources come first, and the search ends with the first source that has a hit. A nearer
    // point of an earlier source therefore does not win over one of a later source.
    for (int n = m_qPlottedSeries.size() - 1; n >= 0; --n) {
        const QScatterSeries* pSeries = m_qPlottedSeries[n];
        if (!pSeries || !pSeries->isVisible())
            continue;
        // Markers smaller than 2 pixels still get a radius of one pixel, which keeps them
        // clickable and the divisor above zero.
        const double dRadius = qMax(1.0, pSeries->markerSize() / 2.0);
        for (const QPointF& q : pSeries->pointsVector()) {
            // Offsets are measured in marker radii, so differently scaled axes compare fairly and
            // 1 is the marker's edge. With a marker size of 10, a point 3 pixels across and 2
            // pixels down from the cursor gives 0.36 + 0.16 = 0.52, a hit.
            const double u = (q.x() - dX) / (dPerPixelX * dRadius);
            const double v = (q.y() - dY) / (dPerPixelY * dRadius);
            const double d = u * u + v * v;
            if (d <= 1.0 && d < dBest) {
                dBest = d;
                qPoint = q;
            }
        }
        if (dBest <= 1.0)
            return true;
    }
    return false;
}

void CScatter2DChart::OnViewMouseDoubleClickEvent(QMouseEvent*)
{
    if (CAnalyzeItem* pItem = Item())
        emit pItem->SignalItemActivated(m_nItemId);
}

void CScatter2DChart::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* pEvent)
{
    CChart::mouseDoubleClickEvent(pEvent);
    if (CAnalyzeItem* pItem = Item())
        emit pItem->SignalItemActivated(m_nItemId);
}

void CScatter2DChart::dragEnterEvent(QGraphicsSceneDragDropEvent* pEvent)
{
    CAnalyzeItem* pItem = Item();
    if (pItem && pItem->CanDropMimeData(pEvent->mimeData()))
        pEvent->acceptProposedAction();
}

void CScatter2DChart::dropEvent(QGraphicsSceneDragDropEvent* pEvent)
{
    CAnalyzeItem* pItem = Item();
    if (!pItem) {
        pEvent->ignore();
        return;
    }
    pItem->DropMimeData(pEvent->mimeData());
}

// The update methods bracket their series changes with true and false. Their early returns all lie
// before the first call; a return placed between the two would leave painting suspended.
void CScatter2DChart::SuspendPaint(bool bSuspend)
{
    if (m_pChartView)
        m_pChartView->SetSuspendPaint(bSuspend);
}

// Makes either the filled series of plotted points or the hollow one of selection rings. The chart
// owns the series from addSeries on; ClearDataSource and OnDataSourceRemoved get it back through
// removeSeries and then have to delete it.
QScatterSeries* CScatter2DChart::CreateSeries(const QColor& qColor, const QColor& qSelectColor, qint64 nMarkerSize,
                                              const QString& sName, bool bSelected)
{
    auto* pSeries = new QScatterSeries;
    // Has to come before the axes are attached and the legend is asked for markers, since both
    // need a series that is already part of the chart.
    addSeries(pSeries);
    if (bSelected) {
        pSeries->setColor(qSelectColor);
        // Set after setColor, which itself changes the fill of a scatter series; in the other
        // order the ring might not stay hollow. A ring is 6 larger than its point: marker size 8
        // gives a ring of 14.
        pSeries->setBrush(QBrush(Qt::NoBrush));
        pSeries->setPen(ScatterSelectionPen(qSelectColor));
        pSeries->setMarkerSize(qreal(nMarkerSize + 6));
    } else {
        pSeries->setColor(qColor);
        pSeries->setBrush(QBrush(qColor));
        pSeries->setPen(QPen(Qt::NoPen));
        pSeries->setMarkerSize(qreal(nMarkerSize));
    }
    pSeries->setName(sName);
    pSeries->setPointLabelsVisible(false);
    pSeries->setUseOpenGL(false);
    pSeries->attachAxis(m_pAxisX);
    pSeries->attachAxis(m_pAxisY);
    // The ring series stays out of the legend, so a source shows up there once, under its plotted
    // points.
    if (bSelected)
        for (QLegendMarker* pMarker : legend()->markers(pSeries))
            pMarker->setVisible(false);
    // Rings carry the same coordinates as the points they surround, so a click on either finds the
    // same samples.
    connect(pSeries, &QXYSeries::clicked, this, &CScatter2DChart::SlotPointClicked);
    return pSeries;
}

// Loads only what came after the samples already examined: going from 100 to 120 reads samples 100
// to 119 and appends them. An equal count does nothing. The axes are not refitted here; callers
// that want this call AutoScaleAxes afterwards.
void CScatter2DChart::OnSampleCountChanged(qint64 nIndex, qint64 nCount)
{
    if (nIndex < 0 || nIndex >= m_qLoadedCounts.size() || m_qLoadedCounts[int(nIndex)] == nCount)
        return;
    const int i = int(nIndex);
    // Fewer samples than before means the loaded points no longer match, so the source is rebuilt.
    // The rebuild sets the loaded count to 0 before it comes back here, so the recursion ends.
    if (nCount < m_qLoadedCounts[i]) {
        OnDataSourceChanged(nIndex, true);
        return;
    }
    CAnalyzeItem* pItem = Item();
    if (!pItem || nIndex >= pItem->GetDataSourceCount())
        return;
    const CDataSource qSource = *pItem->GetDataSource(i);
    const CDataFilter* pFilter =
        qSource.m_nFilterId == -1 ? nullptr : CDataFilterManager::Instance()->GetFilter(qSource.m_nFilterId);
    // The first entry holds the X and the Y column, in this order. Leaving before the loaded count
    // is recorded means that a later call with the same count tries again.
    const QVector<qint64> qColumns = qSource.m_qVariableIds.value(0);
    if (!pFilter || qColumns.size() != 2)
        return;

    const QColor qColor = ScatterRowColor(qSource, "Color");
    const qint64 nMarkerSize = qSource.GetPropertyInt("MarkerSize", 999999);
    const QColor qSelectColor = ScatterRowColor(*pItem, "SelectColor");
    SuspendPaint(true);
    const SScatterNormalisation fX(pFilter, qColumns[0], pItem->GetPropertyBool("NormalizeX", true));
    const SScatterNormalisation fY(pFilter, qColumns[1], pItem->GetPropertyBool("NormalizeY", true));

    const qint64 nFirst = m_qLoadedCounts[i];
    // Both ends are inclusive, hence nCount - 1. The returned values start at nFirst, so sample s
    // is found at position s - nFirst.
    const QPair<int, int> qRange = qMakePair(int(nFirst), int(nCount - 1));
    const QVector<double> qX = pFilter->GetValuesInRange(qColumns[0], qRange, false);
    const QVector<double> qY = pFilter->GetValuesInRange(qColumns[1], qRange, false);
    QVector<QPointF> qPlotted;
    QVector<QPointF> qSelected;
    for (qint64 s = nFirst; s < nCount; ++s) {
        if (!pFilter->IsSampleVisible(s))
            continue;
        const qint64 k = s - nFirst;
        // A result shorter than the requested range counts as missing for X, and for Y skips the
        // sample.
        const double x = k < qX.size() ? qX[int(k)] : double(CDataFilter::MissingValue);
        if (qY.size() < k + 1)
            continue;
        const double y = qY[int(k)];
        if (!IsScatterValueUsable(x) || !IsScatterValueUsable(y))
            continue;
        const QPointF qPoint(fX(x), fY(y));
        // The series is created, or its present points fetched, at the first usable sample. A
        // source with nothing to draw therefore gets no series, and an update that adds nothing
        // leaves the series alone.
        if (qPlotted.isEmpty()) {
            if (!m_qPlottedSeries[i])
                m_qPlottedSeries[i] = CreateSeries(qColor, qSelectColor, nMarkerSize, pFilter->GetName(), false);
            qPlotted = m_qPlottedSeries[i]->pointsVector();
            qPlotted.reserve(qPlotted.size() + int(nCount - s));
        }
        qPlotted.append(qPoint);
        // Appended in step with the point above; SlotPointClicked relies on equal positions in
        // both lists.
        m_qPlottedSamples[i].append(s);
        if (pFilter->IsSampleSelected(s)) {
            if (qSelected.isEmpty()) {
                if (!m_qSelectedSeries[i])
                    m_qSelectedSeries[i] = CreateSeries(qColor, qSelectColor, nMarkerSize, pFilter->GetName(), true);
                qSelected = m_qSelectedSeries[i]->pointsVector();
            }
            qSelected.append(qPoint);
            m_qSelectedSamples[i].append(s);
        }
    }
    // One replace with the complete list makes the series announce a single change instead of one
    // per appended point.
    if (!qPlotted.isEmpty())
        m_qPlottedSeries[i]->replace(qPlotted);
    if (!qSelected.isEmpty())
        m_qSelectedSeries[i]->replace(qSelected);
    // Counts samples examined, including hidden and unusable ones, not points drawn. That keeps
    // the next call from reading them again; hidden ones that return are added by
    // OnSampleVisibleChanged.
    m_qLoadedCounts[i] = nCount;
    SuspendPaint(false);
}

// Empties the slot but keeps it, so the indices of the other sources stay as they are.
// OnDataSourceRemoved is the one that closes the gap.
void CScatter2DChart::ClearDataSource(qint64 nIndex)
{
    if (nIndex < 0 || nIndex >= m_qLoadedCounts.size())
        return;
    const int i = int(nIndex);
    m_qLoadedCounts[i] = 0;
    for (QVector<QScatterSeries*>* pList : {&m_qSelectedSeries, &m_qPlottedSeries}) {
        QScatterSeries* pSeries = (*pList)[i];
        (*pList)[i] = nullptr;
        // The list entry is already null here, so code reached while the series is taken out does
        // not find it. Deleting later lets a signal that the series is still sending finish first.
        if (pSeries) {
            removeSeries(pSeries);
            pSeries->deleteLater();
        }
    }
    m_qSelectedSamples[i].clear();
    m_qPlottedSamples[i].clear();
}

// Rebuilds one source from nothing: the loaded count goes to 0, and loading the filter's present
// count then reads all samples. A source without a filter ends up empty. Titles depend on source 0
// alone.
void CScatter2DChart::OnDataSourceChanged(qint64 nIndex, bool bRescale)
{
    CAnalyzeItem* pItem = Item();
    if (!pItem || nIndex < 0 || nIndex >= pItem->GetDataSourceCount())
        return;
    ClearDataSource(nIndex);
    const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(int(nIndex)));
    OnSampleCountChanged(nIndex, pFilter ? pFilter->GetSampleCount() : 0);
    if (nIndex == 0)
        UpdateTitles();
    if (bRescale)
        AutoScaleAxes();
}

void CScatter2DChart::OnDataSourceAdded(qint64 nIndex)
{
    CAnalyzeItem* pItem = Item();
    if (!pItem || nIndex < 0 || nIndex >= pItem->GetDataSourceCount())
        return;
    // The five lists grow together so that one index is valid in all of them. An index of 2 on
    // empty lists appends three empty slots, and only then can OnSampleCountChanged accept the
    // index.
    while (nIndex >= m_qLoadedCounts.size()) {
        m_qLoadedCounts.append(0);
        m_qPlottedSamples.append(QVector<qint64>());
        m_qPlottedSeries.append(nullptr);
        m_qSelectedSamples.append(QVector<qint64>());
        m_qSelectedSeries.append(nullptr);
    }
    const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(int(nIndex)));
    OnSampleCountChanged(nIndex, pFilter ? pFilter->GetSampleCount() : 0);
    if (nIndex == 0)
        UpdateTitles();
    AutoScaleAxes();
}

// Closes the gap in all five lists, so later sources move down by one. It does not ask for the
// item, which lets the destructor use it after the item is gone. Axes and titles stay as they are.
void CScatter2DChart::OnDataSourceRemoved(qint64 nIndex)
{
    if (nIndex < 0 || nIndex >= m_qLoadedCounts.size())
        return;
    const int i = int(nIndex);
    m_qLoadedCounts.remove(i);
    for (QVector<QScatterSeries*>* pList : {&m_qSelectedSeries, &m_qPlottedSeries}) {
        QScatterSeries* pSeries = pList->at(i);
        pList->remove(i);
        if (pSeries) {
            removeSeries(pSeries);
            pSeries->deleteLater();
        }
    }
    m_qSelectedSamples.remove(i);
    m_qPlottedSamples.remove(i);
}

// Brings the rings in line with the filter's selection, for one sample or, with -1, for all loaded
// ones. Rings outside that range are kept without asking the filter.
void CScatter2DChart::OnSampleSelectionChanged(qint64 nIndex, qint64 nSample)
{
    CAnalyzeItem* pItem = Item();
    if (!pItem || nIndex < 0 || nIndex >= m_qLoadedCounts.size() || nIndex >= pItem->GetDataSourceCount())
        return;
    const int i = int(nIndex);
    if (nSample >= m_qLoadedCounts[i] || nSample < -1)
        return;
    const CDataSource qSource = *pItem->GetDataSource(i);
    const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(qSource.m_nFilterId);
    if (!pFilter)
        return;
    const qint64 nMarkerSize = qSource.GetPropertyInt("MarkerSize", 999999);
    const QColor qSelectColor = ScatterRowColor(*pItem, "SelectColor");
    const qint64 nFirst = nSample == -1 ? 0 : nSample;
    const qint64 nLast = nSample == -1 ? m_qLoadedCounts[i] - 1 : nSample;
    const auto inRange = [nFirst, nLast](qint64 t) { return t >= nFirst && t <= nLast; };
    SuspendPaint(true);

    // Rings of samples in the range that are no longer selected go; rings of
    // newly selected plotted samples are appended in sample order.
    QVector<qint64>& qSelectedSamples = m_qSelectedSamples[i];
    QScatterSeries* pSelected = m_qSelectedSeries[i];
    QVector<QPointF> qRings = pSelected ? pSelected->pointsVector() : QVector<QPointF>();
    QVector<qint64> qKeptSamples;
    QVector<QPointF> qKeptRings;
    bool bChanged = false;
    for (int j = 0; j < qSelectedSamples.size(); ++j) {
        const qint64 t = qSelectedSamples[j];
        if (inRange(t) && !pFilter->IsSampleSelected(t)) {
            bChanged = true;
            continue;
        }
        qKeptSamples.append(t);
        qKeptRings.append(qRings.value(j));
    }
    // Samples that already have a ring are skipped below, so a repeated notification does not draw
    // a second ring over the first.
    const QHash<qint64, int> qHas = ScatterPositions(qKeptSamples);
    const QVector<qint64>& qPlottedSamples = m_qPlottedSamples[i];
    QScatterSeries* pPlotted = m_qPlottedSeries[i];
    // Newly selected plotted samples, in ascending sample order.
    QVector<QPair<qint64, int>> qNew;
    // Rings are made from plotted samples only: a selected sample that is hidden or has no usable
    // value gets none. Without a plotted series the loop does not run.
    for (int k = 0; pPlotted && k < qPlottedSamples.size(); ++k) {
        const qint64 t = qPlottedSamples[k];
        if (inRange(t) && pFilter->IsSampleSelected(t) && !qHas.contains(t))
            qNew.append(qMakePair(t, k));
    }
    // The plotted list may be out of order after samples were hidden and shown again, so the
    // additions are sorted here. Only they are sorted: with rings for 3, 5 and 9, deselecting and
    // reselecting 5 leaves 3, 9, 5.
    std::sort(qNew.begin(), qNew.end());
    if (bChanged || !qNew.isEmpty()) {
        for (const auto& q : qAsConst(qNew)) {
            qKeptSamples.append(q.first);
            qKeptRings.append(pPlotted->at(q.second));
        }
        if (!pSelected && !qKeptRings.isEmpty()) {
            pSelected = CreateSeries(ScatterRowColor(qSource, "Color"), qSelectColor, nMarkerSize, pFilter->GetName(),
                                     true);
            m_qSelectedSeries[i] = pSelected;
        }
        qSelectedSamples = qKeptSamples;
        // An existing ring series whose last ring went is emptied, not removed, and serves again
        // for the next selection.
        if (pSelected)
            pSelected->replace(qKeptRings);
    }
    SuspendPaint(false);
}

// The list of samples is not used. All loaded samples are checked against the filter, which also
// removes rings of samples that the list does not name.
void CScatter2DChart::OnSamplesSelected(qint64 nIndex, QVector<qint64>)
{
    OnSampleSelectionChanged(nIndex, -1);
}

// Takes one sample, or -1 for all loaded ones, drops the points that went hidden and appends those
// that came back. Plotted samples 0, 1, 2, 3 become 0, 2, 3 when 1 is hidden and 0, 2, 3, 1 when
// it returns.
void CScatter2DChart::OnSampleVisibleChanged(qint64 nIndex, qint64 nSample)
{
    CAnalyzeItem* pItem = Item();
    if (!pItem || nIndex < 0 || nIndex >= m_qLoadedCounts.size() || nIndex >= pItem->GetDataSourceCount())
        return;
    // Normalised values depend on the range of the visible samples, so hiding a single one can
    // move all points. Nothing can be updated in place then, and the source is rebuilt.
    if (pItem->GetPropertyBool("NormalizeX", true) || pItem->GetPropertyBool("NormalizeY", true)) {
        OnDataSourceChanged(nIndex, true);
        return;
    }
    const int i = int(nIndex);
    const CDataSource qSource = *pItem->GetDataSource(i);
    const CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(qSource.m_nFilterId);
    const QVector<qint64> qColumns = qSource.m_qVariableIds.value(0);
    if (nSample >= m_qLoadedCounts[i] || nSample < -1 || !pFilter || qColumns.size() != 2)
        return;
    const QColor qColor = ScatterRowColor(qSource, "Color");
    const QColor qSelectColor = ScatterRowColor(*pItem, "SelectColor");
    const qint64 nMarkerSize = qSource.GetPropertyInt("MarkerSize", 999999);
    const qint64 nFirst = nSample == -1 ? 0 : nSample;
    const qint64 nLast = nSample == -1 ? m_qLoadedCounts[i] - 1 : nSample;
    SuspendPaint(true);
    const QPair<int, int> qRange = qMakePair(int(nFirst), int(nLast));
    const QVector<double> qX = pFilter->GetValuesInRange(qColumns[0], qRange, false);
    const QVector<double> qY = pFilter->GetValuesInRange(qColumns[1], qRange, false);

    // Points of samples that went hidden are dropped; samples that came back
    // are appended at the end of their series.
    const QHash<qint64, int> qPlottedAt = ScatterPositions(m_qPlottedSamples[i]);
    QVector<qint64> qPlottedSamples;
    QVector<QPointF> qPlotted;
    QVector<qint64> qSelectedSamples;
    QVector<QPointF> qSelected;
    const QVector<QPointF> qOldPlotted =
        m_qPlottedSeries[i] ? m_qPlottedSeries[i]->pointsVector() : QVector<QPointF>();
    const QVector<QPointF> qOldSelected =
        m_qSelectedSeries[i] ? m_qSelectedSeries[i]->pointsVector() : QVector<QPointF>();
    // Samples outside the notified range count as not hidden, so their points are kept without
    // asking the filter.
    const auto hidden = [&](qint64 t) { return t >= nFirst && t <= nLast && !pFilter->IsSampleVisible(t); };
    for (int k = 0; k < m_qPlottedSamples[i].size(); ++k) {
        if (hidden(m_qPlottedSamples[i][k]))
            continue;
        qPlottedSamples.append(m_qPlottedSamples[i][k]);
        qPlotted.append(qOldPlotted.value(k));
    }
    for (int j = 0; j < m_qSelectedSamples[i].size(); ++j) {
        if (hidden(m_qSelectedSamples[i][j]))
            continue;
        qSelectedSamples.append(m_qSelectedSamples[i][j]);
        qSelected.append(qOldSelected.value(j));
    }
    // Up to here samples could only be dropped, so a differing size is enough to detect a change.
    // The loop below sets the flags itself, since one sample dropped and one added would leave the
    // size equal.
    bool bPlottedChanged = qPlottedSamples.size() != m_qPlottedSamples[i].size();
    bool bSelectedChanged = qSelectedSamples.size() != m_qSelectedSamples[i].size();
    for (qint64 t = nFirst; t <= nLast; ++t) {
        if (!pFilter->IsSampleVisible(t) || qPlottedAt.contains(t))
            continue;
        const int k = int(t - nFirst);
        const double x = qX.value(k, double(CDataFilter::MissingValue));
        const double y = qY.value(k, double(CDataFilter::MissingValue));
        if (!IsScatterValueUsable(x) || !IsScatterValueUsable(y))
            continue;
        qPlottedSamples.append(t);
        // The raw values are right here, because the method has already left if either axis is
        // normalised.
        qPlotted.append(QPointF(x, y));
        bPlottedChanged = true;
        if (pFilter->IsSampleSelected(t)) {
            qSelectedSamples.append(t);
            qSelected.append(QPointF(x, y));
            bSelectedChanged = true;
        }
    }
    if (bPlottedChanged) {
        if (!m_qPlottedSeries[i])
            m_qPlottedSeries[i] = CreateSeries(qColor, qSelectColor, nMarkerSize, pFilter->GetName(), false);
        m_qPlottedSeries[i]->replace(qPlotted);
        m_qPlottedSamples[i] = qPlottedSamples;
    }
    if (bSelectedChanged) {
        if (!m_qSelectedSeries[i])
            m_qSelectedSeries[i] = CreateSeries(qColor, qSelectColor, nMarkerSize, pFilter->GetName(), true);
        m_qSelectedSeries[i]->replace(qSelected);
        m_qSelectedSamples[i] = qSelectedSamples;
    }
    // Also runs when no point changed. The axes are fitted before painting resumes, so new points
    // and new ranges appear together.
    AutoScaleAxes();
    SuspendPaint(false);
}

void CScatter2DChart::OnSamplesVisibleChanged(qint64 nIndex, QVector<qint64>)
{
    OnSampleVisibleChanged(nIndex, -1);
}

// Selects, in every filter shown, the samples drawn at the clicked coordinates. Several samples
// may share one point, and all of them are taken. Filters without a sample there are still called,
// with an empty list.
void CScatter2DChart::SlotPointClicked(const QPointF& qPoint)
{
    CAnalyzeItem* pItem = Item();
    if (!pItem)
        return;
    QVector<CDataFilter*> qFilters;
    QVector<QVector<qint64>> qLists;
    for (int n = pItem->GetDataSourceCount() - 1; n >= 0; --n) {
        CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(n));
        if (!pFilter)
            continue;
        // Sources may share a filter. Their hits go into one list, so that the filter gets a
        // single selection call and a second call does not act on the result of the first.
        int f = qFilters.indexOf(pFilter);
        if (f < 0) {
            qFilters.append(pFilter);
            qLists.append(QVector<qint64>());
            f = qFilters.size() - 1;
        }
        QScatterSeries* pSeries = m_qPlottedSeries.value(n);
        if (!pSeries)
            continue;
        const QVector<QPointF> qPoints = pSeries->pointsVector();
        for (int k = 0; k < qPoints.size() && k < m_qPlottedSamples[n].size(); ++k) {
            // Two sources can draw the same sample of one filter at the same place; it is listed
            // once.
            if (qPoints[k] == qPoint && !qLists[f].contains(m_qPlottedSamples[n][k]))
                qLists[f].append(m_qPlottedSamples[n][k]);
        }
    }
    // The filters are looked up again: a selection may reach code that
    // removes filters.
    QVector<qint64> qFilterIds;
    for (const CDataFilter* p : qAsConst(qFilters))
        qFilterIds.append(p->GetId());
    for (int f = 0; f < qFilterIds.size(); ++f)
        if (CDataFilter* pFilter = CDataFilterManager::Instance()->GetFilter(qFilterIds[f]))
            pFilter->SelectSamples(qLists[f], -1);
}

// Restyles the existing series in place, without reading samples. Only changes of "Value" on this
// chart's item count.
void CScatter2DChart::SlotDataSourcePropertyParameterChanged(qint64 nItemId, qint64 nIndex, QString sName,
                                                             QString sKey)
{
    if (nItemId != m_nItemId || sKey != QLatin1String("Value") || nIndex < 0 || nIndex >= m_qLoadedCounts.size())
        return;
    CAnalyzeItem* pItem = Item();
    if (!pItem || nIndex >= pItem->GetDataSourceCount())
        return;
    const int i = int(nIndex);
    const CDataSource qSource = *pItem->GetDataSource(i);
    if (sName == QLatin1String("MarkerSize")) {
        const qint64 nSize = qSource.GetPropertyInt("MarkerSize", 999999);
        if (m_qPlottedSeries[i])
            m_qPlottedSeries[i]->setMarkerSize(qreal(nSize));
        // The same 6 as in CreateSeries, so that resized rings match those created later.
        if (m_qSelectedSeries[i])
            m_qSelectedSeries[i]->setMarkerSize(qreal(nSize + 6));
    } else if (sName == QLatin1String("Name")) {
        if (m_qPlottedSeries[i])
            m_qPlottedSeries[i]->setName(qSource.GetPropertyString("Name", QString("[%1]").arg(nIndex)));
    } else if (sName == QLatin1String("Color")) {
        // Rings are left out, as their colour comes from the item's "SelectColor" and not from the
        // source.
        if (m_qPlottedSeries[i])
            m_qPlottedSeries[i]->setColor(ScatterRowColor(qSource, "Color"));
    }
}

// Axes and the item's chart rows.

double CScatter2DChart::NiceNumber(double dValue, bool bRound)
{
    // Zero, negative, infinite and NaN inputs all give 0.25, so callers can divide by the result.
    if (!(dValue > 0.0) || !std::isfinite(dValue))
        return 0.25;
    // Splits the value into a power of ten and a factor from 1 up to 10, then replaces the factor
    // by 1, 2, 5 or 10. For 23 the power is 10 and the factor 2.3: rounding gives 20, rounding up
    // gives 50.
    const double e = std::floor(std::log10(dValue));
    const double dPower = std::pow(10.0, e);
    const double f = dValue / dPower;
    double n;
    if (bRound)
        n = f < 1.5 ? 1.0 : (f < 3.0 ? 2.0 : (f < 7.0 ? 5.0 : 10.0));
    else
        n = f <= 1.0 ? 1.0 : (f <= 2.0 ? 2.0 : (f <= 5.0 ? 5.0 : 10.0));
    return n * dPower;
}

void CScatter2DChart::SetAxisRange(QValueAxis* pAxis, double dMin, double dMax)
{
    // Equal ends, or ends that are no numbers, would give Qt an empty range.
    if (!pAxis || dMin == dMax || !std::isfinite(dMin) || !std::isfinite(dMax) ||
        (dMin == pAxis->min() && dMax == pAxis->max()))
        return;
    // Aims at about five intervals. The range -0.5 to 10.5 gives 11 / 5 = 2.2, hence a step of 2
    // and an anchor of floor(-0.25) * 2 = -2, a multiple of the step at or below the lower end.
    const double dStep = NiceNumber((dMax - dMin) / 5.0, true);
    // The wider of the old and new steps holds while the range changes. Going from 0 to 1 with a
    // step of 0.2 straight to 0 to 1000 would otherwise ask for about 5000 ticks; the exact step
    // follows once the range is set.
    pAxis->setTickInterval(qMax(dStep, pAxis->tickInterval()));
    pAxis->setRange(dMin, dMax);
    pAxis->setTickInterval(dStep);
    pAxis->setTickAnchor(std::floor(dMin / dStep) * dStep);
}

// Fits the ticks to a range that is already set, for the given axis or, with null, for both.
void CScatter2DChart::UpdateAxisTicks(QObject* pAxis)
{
    for (QValueAxis* p : {m_pAxisX, m_pAxisY}) {
        if (pAxis && pAxis != p)
            continue;
        const double dStep = NiceNumber((p->max() - p->min()) / 5.0, true);
        p->setTickAnchor(std::floor(p->min() / dStep) * dStep);
        p->setTickInterval(dStep > 0.0 ? dStep : 1.0);
    }
}

QString CScatter2DChart::LimitText(double dValue)
{
    // Ten significant digits: a fitted end such as -0.1000000000000001
    // reads -0.1.
    return QString::number(dValue, 'g', 10);
}

// The item stores rounded text, so a stored limit can differ from the axis's real end beyond the
// tenth digit. ApplyAxisLimits compares texts for this reason.
void CScatter2DChart::WriteLimit(CAnalyzeItem* pItem, const QString& sName, double dValue)
{
    pItem->SetPropertyString(sName, LimitText(dValue));
}

// Fits each unlocked axis to the plotted points of all sources and stores the resulting ends in
// the item. A locked axis is neither moved nor written.
void CScatter2DChart::AutoScaleAxes()
{
    if (!m_bAutoScaleEnabled)
        return;
    // Set during fitting and writing, so that SlotRangeChanged does not store the ranges a second
    // time and ApplyAxisLimits does not react to half-written rows. Each way out has to clear it,
    // or later zooms would be ignored.
    m_bAdjustingAxes = true;
    CAnalyzeItem* pItem = Item();
    if (!pItem) {
        m_bAdjustingAxes = false;
        return;
    }
    const bool bLockX = pItem->GetPropertyBool("LockX", true);
    const bool bLockY = pItem->GetPropertyBool("LockY", true);
    // Without any point these start values remain, the extent below is negative, and the axis
    // keeps its range.
    double dMinX = DBL_MAX, dMaxX = -DBL_MAX, dMinY = DBL_MAX, dMaxY = -DBL_MAX;
    for (const QScatterSeries* pSeries : qAsConst(m_qPlottedSeries)) {
        if (!pSeries)
            continue;
        for (const QPointF& q : pSeries->pointsVector()) {
            dMinX = qMin(dMinX, q.x());
            dMaxX = qMax(dMaxX, q.x());
            dMinY = qMin(dMinY, q.y());
            dMaxY = qMax(dMaxY, q.y());
        }
    }
    const auto fit = [this](QValueAxis* pAxis, double dMin, double dMax) {
        const double r = dMax - dMin;
        if (r > 1e-10) {
            // Leaves 5 percent free on each side, so that points at the ends are not cut: 0 to 10
            // becomes -0.5 to 10.5.
            const double m = 0.05 * r;
            SetAxisRange(pAxis, dMin - m, dMax + m);
        } else if (r >= 0.0) {
            // All points share one value, so a range is opened around it: 8 gives 4 to 12, and 0
            // gives -0.5 to 0.5.
            const double h = dMin == 0.0 ? 0.5 : std::fabs(dMin) / 2.0;
            SetAxisRange(pAxis, dMin - h, dMin + h);
        }
    };
    // Rows are written through the item, which may notify the chart again;
    // the axes are looked up afresh each time.
    if (!bLockX) {
        fit(m_pAxisX, dMinX, dMaxX);
        WriteLimit(pItem, "XMin", m_pAxisX->min());
        WriteLimit(pItem, "XMax", m_pAxisX->max());
    }
    if (!bLockY) {
        fit(m_pAxisY, dMinY, dMaxY);
        WriteLimit(pItem, "YMin", m_pAxisY->min());
        WriteLimit(pItem, "YMax", m_pAxisY->max());
    }
    m_bAdjustingAxes = false;
}

// Moves the axes to the limits stored in the item's rows. With bLockedToo the locks are ignored,
// which ApplyProperties uses to bring back the stored range of a locked axis. Nothing happens
// while the chart itself adjusts the axes.
void CScatter2DChart::ApplyAxisLimits(bool bLockedToo)
{
    if (m_bAdjustingAxes)
        return;
    CAnalyzeItem* pItem = Item();
    if (!pItem)
        return;
    const bool bLockX = !bLockedToo && pItem->GetPropertyBool("LockX", true);
    const bool bLockY = !bLockedToo && pItem->GetPropertyBool("LockY", true);
    m_bAdjustingAxes = true;
    const auto apply = [this, pItem](QValueAxis* pAxis, const QString& sMin, const QString& sMax, bool bLocked) {
        const auto typed = [pItem](const QString& sName, double dCurrent) {
            const QString sText = pItem->GetPropertyString(sName, QString());
            // The text the chart wrote for the present end is no new limit.
            if (sText == LimitText(dCurrent))
                return dCurrent;
            bool bOk = false;
            const double d = sText.toDouble(&bOk);
            // Empty, unreadable or infinite text keeps the axis's present end, so a bad entry in
            // one row does not stop the other from being applied.
            return !sText.isEmpty() && bOk && std::isfinite(d) ? d : dCurrent;
        };
        const double dMin = typed(sMin, pAxis->min());
        const double dMax = typed(sMax, pAxis->max());
        // Ends in the wrong order are not applied. On an axis from 0 to 10, typing 20 as the
        // minimum changes nothing; once the maximum row says 30, both rows are read again and the
        // axis moves to 20 to 30.
        if (dMin < dMax && (dMin != pAxis->min() || dMax != pAxis->max()) && !bLocked)
            SetAxisRange(pAxis, dMin, dMax);
    };
    apply(m_pAxisX, "XMin", "XMax", bLockX);
    apply(m_pAxisY, "YMin", "YMax", bLockY);
    m_bAdjustingAxes = false;
}

// Handles range changes that the chart did not make, such as a zoom: the ticks are fitted to the
// new range and both ends are stored in the item. The axis is identified through sender(), so this
// works only as a slot of an axis signal.
void CScatter2DChart::SlotRangeChanged(qreal dMin, qreal dMax)
{
    if (m_bAdjustingAxes)
        return;
    QObject* pAxis = sender();
    CAnalyzeItem* pItem = Item();
    if (!pItem)
        return;
    m_bAdjustingAxes = true;
    UpdateAxisTicks(pAxis);
    m_bAdjustingAxes = false;
    const bool bX = pAxis == m_pAxisX;
    WriteLimit(pItem, bX ? "XMin" : "YMin", dMin);
    WriteLimit(pItem, bX ? "XMax" : "YMax", dMax);
}

void CScatter2DChart::SetLabelFormats()
{
    CAnalyzeItem* pItem = Item();
    const auto format = [pItem](const QString& sFormat, const QString& sDigits) {
        const qint64 nFormat = pItem ? pItem->GetPropertyInt(sFormat, 999999) : 999999;
        const qint64 nDigits = pItem ? pItem->GetPropertyInt(sDigits, 999999) : 999999;
        const QString sLetter = nFormat == 1 ? "f" : (nFormat == 2 ? "E" : "G");
        // Gives a printf-style format: format 1 with 3 digits becomes "%.3f", format 2 "%.3E", and
        // other formats "%.3G".
        return QString("%.") + QString("%1%2").arg(nDigits, 0, 10).arg(sLetter);
    };
    m_pAxisX->setLabelFormat(format("XFormat", "XDigits"));
    m_pAxisY->setLabelFormat(format("YFormat", "YDigits"));
}

namespace {

QChart::ChartTheme ScatterTheme(qint64 nTheme)
{
    // Numbers outside the themes that Qt Charts defines, 0 to 7, fall back to the light theme
    // instead of being cast to something that is no theme.
    return nTheme >= 0 && nTheme <= 7 ? QChart::ChartTheme(nTheme) : QChart::ChartThemeLight;
}

} // namespace

void CScatter2DChart::ApplyProperties()
{
    CAnalyzeItem* pItem = Item();
    if (!pItem)
        return;
    SetLabelFormats();
    setTheme(ScatterTheme(pItem->GetPropertyInt("Theme", 0)));
    ApplyAxisLimits(true);
    // Comes last, because the reversed labels have to be laid out for the ranges that the limits
    // have just set.
    ApplyAxisFlips();
}

void CScatter2DChart::ApplyAxisFlips()
{
    CAnalyzeItem* pItem = Item();
    if (!pItem)
        return;
    for (QValueAxis* pAxis : {m_pAxisX, m_pAxisY}) {
        const bool bFlip = pItem->GetPropertyBool(pAxis == m_pAxisX ? "FlipX" : "FlipY", true);
        // Set anew, so that the labels are laid out for the range and the
        // ticks the axis has now.
        if (bFlip && pAxis->isReverse()) {
            // Unflipped and laid out once, as unticking Flip does.
            pAxis->setReverse(false);
            if (QGraphicsLayout* pLayout = layout()) {
                // Activating the layout carries it out at once. Left to the event loop, it would
                // run only after the axis is reversed again, and the unflipped pass would be lost.
                pLayout->invalidate();
                pLayout->activate();
            }
        }
        pAxis->setReverse(bFlip);
    }
    // Remembers the size the flips were made for, which the plotAreaChanged handler compares with
    // the next one.
    m_qFlipArea = plotArea().size();
}

// A label the user left empty falls back to the column name in source 0, and then to "X" or "Y".
// Other sources do not influence the titles.
void CScatter2DChart::UpdateTitles()
{
    CAnalyzeItem* pItem = Item();
    QString sX = pItem ? pItem->GetPropertyString("XLabel", QString()) : QString("X");
    QString sY = pItem ? pItem->GetPropertyString("YLabel", QString()) : QString("Y");
    QString sTitle = pItem ? pItem->GetPropertyString("Title", QString()) : QString();
    if (sX.isEmpty() || sY.isEmpty()) {
        const CDataSource* pSource = pItem ? pItem->GetDataSource(0) : nullptr;
        const CDataFilter* pFilter =
            pSource ? CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(0)) : nullptr;
        const QVector<qint64> qColumns = pSource ? pSource->m_qVariableIds.value(0) : QVector<qint64>();
        if (sX.isEmpty())
            sX = pFilter && qColumns.size() >= 1 ? pFilter->GetColumnName(qColumns[0]) : QString("X");
        if (sY.isEmpty())
            sY = pFilter && qColumns.size() >= 2 ? pFilter->GetColumnName(qColumns[1]) : QString("Y");
    }
    // Built after the fallbacks, so it uses the names actually shown: columns "Depth" and
    // "Pressure" give "Pressure vs. Depth".
    if (sTitle.isEmpty())
        sTitle = QString("%1 vs. %2").arg(sY, sX);
    setTitle(sTitle);
    m_pAxisX->setTitleText(sX);
    m_pAxisY->setTitleText(sY);
}

// Applies a changed row of the item to the chart, doing only the work that row needs. Other items
// and parameters other than "Value" are ignored.
void CScatter2DChart::SlotAnalyzeItemPropertyParameterChanged(qint64 nItemId, QString sName, QString sKey)
{
    if (nItemId != m_nItemId || sKey != QLatin1String("Value"))
        return;
    if (sName == QLatin1String("NormalizeX") || sName == QLatin1String("NormalizeY")) {
        // The points hold values that are already normalised or raw, so switching either axis
        // needs every source rebuilt.
        for (int i = 0; i < m_qLoadedCounts.size(); ++i)
            OnDataSourceChanged(i, true);
        AutoScaleAxes();
        return;
    }
    if (sName == QLatin1String("Title") || sName == QLatin1String("XLabel") || sName == QLatin1String("YLabel")) {
        UpdateTitles();
        return;
    }
    if (sName == QLatin1String("XMin") || sName == QLatin1String("XMax") || sName == QLatin1String("YMin") ||
        sName == QLatin1String("YMax")) {
        // Rows written by AutoScaleAxes may come back here too; m_bAdjustingAxes makes the call
        // return at once then.
        ApplyAxisLimits();
        return;
    }
    CAnalyzeItem* pItem = Item();
    if (sName == QLatin1String("XTicks") || sName == QLatin1String("YTicks")) {
        const qint64 nTicks = pItem ? pItem->GetPropertyInt(sName, 5) : 5;
        // Qt needs at least two ticks.
        (sName == QLatin1String("XTicks") ? m_pAxisX : m_pAxisY)->setTickCount(int(qBound<qint64>(2, nTicks, 100)));
    }
    if (sName == QLatin1String("FlipX") || sName == QLatin1String("FlipY"))
        (sName == QLatin1String("FlipX") ? m_pAxisX : m_pAxisY)->setReverse(pItem ? pItem->GetPropertyBool(sName, true)
                                                                                  : false);
    if (sName == QLatin1String("XFormat") || sName == QLatin1String("XDigits") || sName == QLatin1String("YFormat") ||
        sName == QLatin1String("YDigits")) {
        SetLabelFormats();
        if (!pItem)
            return;
    }
    if (!pItem)
        return;
    if (sName == QLatin1String("Theme")) {
        // Setting a theme overwrites the colours and pens of the series, so the sources are
        // rebuilt to get their own back. The points do not move, and the axes are not refitted.
        setTheme(ScatterTheme(pItem->GetPropertyInt("Theme", 0)));
        for (int i = 0; i < pItem->GetDataSourceCount(); ++i)
            OnDataSourceChanged(i, false);
    }
    if (sName == QLatin1String("SelectColor")) {
        // Rings have no fill, so a new pen recolours them without touching their points.
        const QPen qPen = ScatterSelectionPen(ScatterRowColor(*pItem, "SelectColor"));
        for (QScatterSeries* pSeries : qAsConst(m_qSelectedSeries))
            if (pSeries)
                pSeries->setPen(qPen);
    }
}
