/*
 * Adds panning, wheel zoom and keyboard scrolling to a Qt chart view. In the mouse, wheel and key
 * handlers the view first passes the event to its chart's hooks when ForwardsEvents allows it,
 * then carries on with its own handling, so a hook does not replace the built-in reaction.
 * SetChart ties the two together: the view owns the chart and the chart gets a pointer back to the
 * view.
 */
#include "analysis/chart.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QtCharts/QValueAxis>

QT_CHARTS_USE_NAMESPACE

CChart::CChart(QGraphicsItem* pParent, Qt::WindowFlags eFlags) : QChart(pParent, eFlags) {}

CChart::~CChart() = default;

// The base chart declines view events, and its hooks below are empty.
bool CChart::HandlesViewEvents() const
{
    return false;
}

void CChart::OnViewMousePressEvent(QMouseEvent*) {}
void CChart::OnViewMouseDoubleClickEvent(QMouseEvent*) {}
void CChart::OnViewMouseMoveEvent(QMouseEvent*) {}
void CChart::OnViewMouseReleaseEvent(QMouseEvent*) {}
void CChart::OnViewKeyPressEvent(QKeyEvent*) {}
void CChart::OnViewKeyReleaseEvent(QKeyEvent*) {}
void CChart::OnViewWheelEvent(QWheelEvent*) {}

void CChart::SetChartView(CChartView* pView)
{
    m_pChartView = pView;
}

void CChart::AutoScaleAxes() {}

CChartView::CChartView(QWidget* pParent) : QChartView(pParent)
{
    setRubberBand(QChartView::RectangleRubberBand);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    // One wheel step shrinks the visible span to 90 percent; the opposite step divides by the same
    // factor, so the two cancel out.
    m_dZoomFactor = 0.9;
}

CChartView::~CChartView() = default;

void CChartView::SetChart(CChart* pChart)
{
    // setChart only releases the chart shown before (at first the empty one
    // the base view makes for itself); the view owns it, so it goes here.
    QChart* pPrevious = chart();
    // Kept beside chart() because that returns the base type, which lacks the hooks.
    m_pChart = pChart;
    setChart(pChart);
    // Setting the same chart again must not delete it.
    if (pPrevious != pChart)
        delete pPrevious;
    if (pChart) {
        pChart->setAnimationOptions(QChart::NoAnimation);
        pChart->SetChartView(this);
    }
}

// Tests the buttons held, not the one that caused the event, so it works for moves as well as
// presses.
bool CChartView::IsPanning(const QMouseEvent* pEvent) const
{
    return (pEvent->buttons() & Qt::LeftButton) && (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
}

void CChartView::mousePressEvent(QMouseEvent* pEvent)
{
    if (ForwardsEvents())
        m_pChart->OnViewMousePressEvent(pEvent);
    if (IsPanning(pEvent)) {
        setCursor(Qt::ClosedHandCursor);
        m_qLastPos = QPoint(qRound(pEvent->localPos().x()), qRound(pEvent->localPos().y()));
        // Skipping the base handler keeps the zoom rubber band from starting during a pan.
        return;
    }
    QChartView::mousePressEvent(pEvent);
}

void CChartView::mouseMoveEvent(QMouseEvent* pEvent)
{
    if (ForwardsEvents())
        m_pChart->OnViewMouseMoveEvent(pEvent);
    if (IsPanning(pEvent) && chart()) {
        const QPoint qPos(qRound(pEvent->localPos().x()), qRound(pEvent->localPos().y()));
        // The signs differ because widget y grows downwards while a positive scroll goes to higher
        // values. Moving from (100, 50) to (110, 60) scrolls by (-10, 10), and the plot follows
        // the cursor.
        chart()->scroll(m_qLastPos.x() - qPos.x(), qPos.y() - m_qLastPos.y());
        m_qLastPos = qPos;
        return;
    }
    QChartView::mouseMoveEvent(pEvent);
}

void CChartView::mouseReleaseEvent(QMouseEvent* pEvent)
{
    if (ForwardsEvents())
        m_pChart->OnViewMouseReleaseEvent(pEvent);
    unsetCursor();
    if (pEvent->button() == Qt::MiddleButton && m_pChart)
        m_pChart->AutoScaleAxes();
    QChartView::mouseReleaseEvent(pEvent);
}

void CChartView::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (ForwardsEvents())
        m_pChart->OnViewMouseDoubleClickEvent(pEvent);
    QGraphicsView::mouseDoubleClickEvent(pEvent);
}

// Zooms both axes around the cursor. This needs the first horizontal and the first vertical axis
// to be value axes and the cursor to be inside the plot area; otherwise the base view gets the
// event.
void CChartView::wheelEvent(QWheelEvent* pEvent)
{
    if (ForwardsEvents())
        m_pChart->OnViewWheelEvent(pEvent);
    QChart* pChart = chart();
    if (!pChart) {
        QGraphicsView::wheelEvent(pEvent);
        return;
    }
    const QPointF qPos(qRound(pEvent->position().x()), qRound(pEvent->position().y()));
    const QRectF qArea = pChart->plotArea();
    const double dFactor = pEvent->angleDelta().y() >= 0 ? m_dZoomFactor : 1.0 / m_dZoomFactor;
    const QList<QAbstractAxis*> qHorizontal = pChart->axes(Qt::Horizontal);
    const QList<QAbstractAxis*> qVertical = pChart->axes(Qt::Vertical);
    auto* pX = qHorizontal.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(qHorizontal.first());
    auto* pY = qVertical.isEmpty() ? nullptr : qobject_cast<QValueAxis*>(qVertical.first());
    if (!qArea.contains(qPos) || !pX || !pY || qArea.width() <= 0 || qArea.height() <= 0) {
        QGraphicsView::wheelEvent(pEvent);
        return;
    }
    const double fx = (qPos.x() - qArea.left()) / qArea.width();
    // Flipped because the axis minimum lies at the bottom of the plot area.
    const double fy = 1.0 - (qPos.y() - qArea.top()) / qArea.height();
    // Keeps the value under the cursor in place. For an axis from 0 to 100 with u = 0.25 and
    // factor 0.9, the span becomes 90 and the range 2.5 to 92.5, where 25 still lies a quarter of
    // the way along.
    const auto zoomed = [dFactor](const QValueAxis* pAxis, double u) {
        const double r = pAxis->max() - pAxis->min();
        const double dSpan = dFactor * r;
        const double dMin = pAxis->min() + u * r - u * dSpan;
        return qMakePair(dMin, dMin + dSpan);
    };
    const QPair<double, double> qX = zoomed(pX, fx);
    const QPair<double, double> qY = zoomed(pY, fy);
    pX->setRange(qX.first, qX.second);
    pY->setRange(qY.first, qY.second);
    pEvent->accept();
}

void CChartView::keyPressEvent(QKeyEvent* pEvent)
{
    if (ForwardsEvents())
        m_pChart->OnViewKeyPressEvent(pEvent);
    QChart* pChart = chart();
    if (!pChart) {
        QGraphicsView::keyPressEvent(pEvent);
        return;
    }
    switch (pEvent->key()) {
    case Qt::Key_Left:
        // Scroll distances are in pixels, so the step in axis values depends on the current zoom.
        pChart->scroll(-10, 0);
        break;
    case Qt::Key_Right:
        pChart->scroll(10, 0);
        break;
    case Qt::Key_Up:
        pChart->scroll(0, 10);
        break;
    case Qt::Key_Down:
        pChart->scroll(0, -10);
        break;
    case Qt::Key_Plus:
        pChart->zoomIn();
        break;
    case Qt::Key_Minus:
        pChart->zoomOut();
        break;
    default:
        QGraphicsView::keyPressEvent(pEvent);
        break;
    }
}

void CChartView::keyReleaseEvent(QKeyEvent* pEvent)
{
    if (ForwardsEvents())
        m_pChart->OnViewKeyReleaseEvent(pEvent);
}

void CChartView::paintEvent(QPaintEvent* pEvent)
{
    // While the flag is set nothing is drawn, and clearing it does not itself cause a repaint
    // here.
    if (m_bSuspendPaint) {
        pEvent->ignore();
        return;
    }
    QGraphicsView::paintEvent(pEvent);
}
