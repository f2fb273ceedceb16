/*
 * Places the handles of a multiple-handle slider and carries a drag. A left press installs the
 * handle's filter on the application and names the active handle to the slider. From then on mouse
 * moves go to the slider's DragActiveHandle, wherever the cursor is over the application, until a
 * button release removes the filter and calls EndDrag.
 */
#include "docks/sliderhandle.h"

#include "docks/multiplehandleslider.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

CSliderHandle::CSliderHandle(CMultipleHandleSlider* pSlider, qint64 nIndex)
    : QLabel(pSlider)
    , m_pSlider(pSlider)
    , m_nIndex(nIndex)
    , m_dValue(pSlider->GetMinimum())
    , m_pEventFilter(new CEventFilter(pSlider, this))
{
    setFrameStyle(QFrame::NoFrame);
    setPixmap(QPixmap(":/Icons/handle.png")
                  .scaled(SliderHandleSize, SliderHandleSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    setFixedSize(SliderHandleSize, SliderHandleSize);
}

void CSliderHandle::SetValue(double dValue)
{
    const double dMinimum = m_pSlider->GetMinimum();
    const double dMaximum = m_pSlider->GetMaximum();
    // Written so that a NaN ends at the minimum.
    if (!(dValue >= dMinimum))
        dValue = dMinimum;
    if (dValue > dMaximum)
        dValue = dMaximum;
    const double dFraction = (dValue - dMinimum) / (dMaximum - dMinimum);
    const bool bHorizontal = m_pSlider->orientation() == Qt::Horizontal;
    const int nLength = bHorizontal ? m_pSlider->width() : m_pSlider->height();
    // Each handle has a lane shifted by its index, so handles with equal values sit side by side
    // instead of overlapping. With a width of 200 and two handles the travel is 200 - 32 = 168;
    // handle 1 at half range lands at 16 + 84 = 100, or at 200 - 100 - 16 = 84 when inverted.
    const qint64 nTravel = nLength - SliderHandleSize * m_pSlider->GetHandleCount();
    qint64 nPosition = SliderHandleSize * m_nIndex + qint64(double(nTravel) * dFraction);
    if (m_pSlider->IsInverted())
        nPosition = nLength - nPosition - SliderHandleSize;
    if (bHorizontal)
        move(int(nPosition), 0);
    else
        move(0, int(nPosition));
    m_dValue = dValue;
    setToolTip(QString::number(dValue, 'g', 6));
}

void CSliderHandle::UpdatePosition()
{
    // Setting the stored value again recomputes the position from the slider's present size, range
    // and handle count.
    SetValue(m_dValue);
}

void CSliderHandle::mousePressEvent(QMouseEvent* pEvent)
{
    if (pEvent->button() != Qt::LeftButton)
        return;
    qApp->installEventFilter(m_pEventFilter);
    m_pSlider->SetActiveHandle(m_nIndex);
    m_pSlider->clearFocus();
}

void CSliderHandle::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // The release that ends a drag is consumed by the application filter and does not arrive here.
    if (pEvent->button() == Qt::LeftButton)
        m_bActive = false;
}

void CSliderHandle::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    // Qt delivers the second press of a double click as this event, not as mousePressEvent, so it
    // starts no drag.
    if (pEvent->button() == Qt::LeftButton)
        m_pSlider->FitRangeToHandles();
}

CEventFilter::CEventFilter(CMultipleHandleSlider* pSlider, QObject* pParent)
    : QObject(pParent)
    , m_pSlider(pSlider)
{
}

bool CEventFilter::eventFilter(QObject* /*pWatched*/, QEvent* pEvent)
{
    switch (pEvent->type())
    {
    case QEvent::MouseMove:
        m_pSlider->DragActiveHandle();
        return true;
    case QEvent::MouseButtonRelease:
        qApp->removeEventFilter(this);
        m_pSlider->EndDrag();
        return true;
    default:
        return false;
    }
}

CSliderProxy::CSliderProxy()
    : QProxyStyle()
{
}

int CSliderProxy::pixelMetric(PixelMetric eMetric, const QStyleOption* pOption, const QWidget* pWidget) const
{
    if (eMetric == PM_SliderThickness || eMetric == PM_SliderLength)
        return SliderHandleSize;
    return QProxyStyle::pixelMetric(eMetric, pOption, pWidget);
}
