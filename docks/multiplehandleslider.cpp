/*
 * Maps several handles onto a continuous range and turns mouse movement into handle values. A drag
 * finds the active handle, converts the cursor position within that handle's own lane into a
 * value, limits it by the neighbouring handles and emits HandleChanged. The derived sliders
 * connect to that signal and pass it on under a name that fits the handle's index. Range,
 * direction and size changes all end in UpdateHandles, which has every handle place itself again.
 */
#include "docks/multiplehandleslider.h"

#include "docks/sliderhandle.h"

#include <QCursor>
#include <QMouseEvent>

#include <cmath>
#include <limits>

// Stands outside any namespace because Q_INIT_RESOURCE cannot be used inside one. The static local
// makes the registration run once, however many sliders are created.
static void InitSliderResources()
{
    static const bool bDone = [] {
        Q_INIT_RESOURCE(sliders);
        return true;
    }();
    Q_UNUSED(bDone);
}

namespace
{
// Equal within twelve significant digits; against zero, within 1e-12.
bool FuzzyEqual(double dA, double dB)
{
    if (dA == 0.0 || dB == 0.0)
        return std::fabs(dA - dB) <= 1e-12;
    // The tolerance scales with the smaller magnitude. For 100 and 100.000000001 the difference
    // times 1e12 is about 1000, more than 100, so they differ; a difference of 5e-11 gives 50 and
    // counts as equal.
    return std::fabs(dA - dB) * 1e12 <= std::min(std::fabs(dA), std::fabs(dB));
}
} // namespace

CMultipleHandleSlider::CMultipleHandleSlider(qint64 nHandles, QWidget* pParent)
    : QSlider(pParent)
{
    InitSliderResources();
    // All handles exist before the first is placed, so that each is placed
    // in its own lane of the final handle count.
    for (qint64 nIndex = 0; nIndex < nHandles; ++nIndex)
        m_HandleList.append(new CSliderHandle(this, nIndex));
    const qint64 nCount = m_HandleList.size();
    for (qint64 nIndex = 0; nIndex < nCount; ++nIndex)
    {
        // Spreads the handles evenly over the range: three handles on 0 to 100 start at 0, 50 and
        // 100. A lone handle starts at the minimum, which also avoids a division by zero.
        const double dValue = nCount > 1 ? m_dMinimum + (m_dMaximum - m_dMinimum) * double(nIndex) / double(nCount - 1)
                                         : m_dMinimum;
        m_HandleList[nIndex]->SetValue(dValue);
    }
    // QWidget::setStyle does not take ownership, so the slider keeps the pointer and deletes the
    // proxy itself.
    m_pProxyStyle = new CSliderProxy;
    setStyle(m_pProxyStyle);
    setStyleSheet("QSlider::handle:horizontal {border: 0px solid #5c5c5c; width: 0px; margin: 0px 0;} "
                  "QSlider::handle:vertical {border: 0px solid #5c5c5c; height: 0px; margin: 0px 0;}");
}

CMultipleHandleSlider::~CMultipleHandleSlider()
{
    // The widget's style-sheet style wraps the proxy: hand the widget back to
    // the application style before the proxy goes.
    setStyle(nullptr);
    delete m_pProxyStyle;
}

CSliderHandle* CMultipleHandleSlider::GetHandle(qint64 nIndex) const
{
    return nIndex >= 0 && nIndex < m_HandleList.size() ? m_HandleList[nIndex] : nullptr;
}

// The answers for indexes outside the list let DragActiveHandle ask for the neighbours of the
// first and last handle without a special case.
double CMultipleHandleSlider::GetValue(qint64 nIndex) const
{
    if (nIndex < 0)
        return m_dMinimum;
    if (nIndex >= m_HandleList.size())
        return m_dMaximum;
    return m_HandleList[nIndex]->GetValue();
}

void CMultipleHandleSlider::SetValue(qint64 nIndex, double dValue)
{
    const qint64 nCount = m_HandleList.size();
    if (nIndex < 0 || nIndex >= nCount)
        return;
    // The range must grow before the handle is set, or the handle would be clamped to the old end.
    // On a range of 0 to 100, setting the last handle to 150 first makes the range 0 to 150. A
    // lone handle is both first and last and can widen either end.
    if (!m_bFixedRange)
    {
        if (nIndex == 0 && dValue < m_dMinimum)
            SetRange(dValue, m_dMaximum);
        if (nIndex == nCount - 1 && dValue > m_dMaximum)
            SetRange(m_dMinimum, dValue);
    }
    CSliderHandle* pHandle = m_HandleList[nIndex];
    pHandle->SetValue(dValue);
    if (!m_bSignalsBlocked && pHandle->GetValue() != dValue)
        emit HandleChanged(nIndex, dValue);
}

void CMultipleHandleSlider::SetRange(double dMinimum, double dMaximum)
{
    // Infinite ends would turn every handle position into a NaN.
    if (!(dMinimum < dMaximum) || !std::isfinite(dMinimum) || !std::isfinite(dMaximum))
        return;
    m_dMinimum = dMinimum;
    m_dMaximum = dMaximum;
    UpdateHandles();
}

void CMultipleHandleSlider::SetInverted(bool bInverted)
{
    m_bInverted = bInverted;
    UpdateHandles();
}

void CMultipleHandleSlider::UpdateHandles()
{
    for (CSliderHandle* pHandle : qAsConst(m_HandleList))
        pHandle->UpdatePosition();
}

// At most one handle is active afterwards; an index that matches no handle deactivates them all.
void CMultipleHandleSlider::SetActiveHandle(qint64 nIndex)
{
    for (CSliderHandle* pHandle : qAsConst(m_HandleList))
        pHandle->SetActive(pHandle->GetIndex() == nIndex);
}

void CMultipleHandleSlider::DragActiveHandle()
{
    CSliderHandle* pHandle = nullptr;
    for (CSliderHandle* pCandidate : qAsConst(m_HandleList))
        if (pCandidate->IsActive())
        {
            pHandle = pCandidate;
            break;
        }
    if (!pHandle)
        return;
    const qint64 nIndex = pHandle->GetIndex();
    const qint64 nCount = m_HandleList.size();
    const bool bHorizontal = orientation() == Qt::Horizontal;
    const QPoint qCursor = mapFromGlobal(QCursor::pos());
    // Half the handle size is taken off so that the handle's centre, not its edge, follows the
    // cursor.
    const double dC = double(bHorizontal ? qCursor.x() : qCursor.y()) - SliderHandleSize / 2;
    const double dLength = bHorizontal ? width() : height();
    double dB = 0.0;
    double dE = 0.0;
    if (!m_bInverted)
    {
        // dB and dE are the handle's pixel positions at the minimum and the maximum. With 16-pixel
        // handles, two of them and a length of 200, handle 0 runs from 0 to 168 and handle 1 from
        // 16 to 184. A cursor at 92 gives dC = 84, which puts handle 0 halfway, at 50 on a range
        // of 0 to 100.
        dB = double(SliderHandleSize * nIndex);
        dE = dLength - double(SliderHandleSize * (nCount - nIndex));
    }
    else
    {
        // Inverted, the minimum lies at the far end: in the same example handle 0 runs from 184
        // down to 16. The difference dE - dB is then negative, and the formula below still holds.
        dB = dLength - double(SliderHandleSize * (nIndex + 1));
        dE = double(SliderHandleSize * (nCount - nIndex - 1));
    }
    // A slider with no travel left for its handles cannot be dragged along.
    double dValue = dE != dB ? m_dMinimum + (m_dMaximum - m_dMinimum) * (dC - dB) / (dE - dB) : pHandle->GetValue();
    if (m_bIntegerValue)
        dValue = std::trunc(dValue);
    // The limits come after the truncation, so the neighbours and the range ends have the last
    // word.
    dValue = std::max(dValue, GetValue(nIndex - 1));
    dValue = std::min(dValue, GetValue(nIndex + 1));
    pHandle->SetValue(dValue);
    if (!m_bSignalsBlocked)
        emit HandleChanged(nIndex, dValue);
}

// Reports the end of a drag with index -1, which names no particular handle; mouseReleaseEvent
// reports the index instead.
void CMultipleHandleSlider::EndDrag()
{
    if (!m_bSignalsBlocked)
        emit HandleReleased(-1);
}

// Zooms the range onto the outer handles: with handles at 20 and 60 on a range of 0 to 100, the
// range becomes 20 to 60. Equal outer values leave no range to zoom to, so a slider with one
// handle never zooms.
void CMultipleHandleSlider::FitRangeToHandles()
{
    if (m_bFixedRange || m_HandleList.isEmpty())
        return;
    const double dFirst = m_HandleList.first()->GetValue();
    const double dLast = m_HandleList.last()->GetValue();
    if (FuzzyEqual(dFirst, m_dMinimum) && FuzzyEqual(dLast, m_dMaximum))
        return;
    if (dLast != dFirst)
        SetRange(dFirst, dLast);
}

void CMultipleHandleSlider::mouseReleaseEvent(QMouseEvent* pEvent)
{
    for (CSliderHandle* pHandle : qAsConst(m_HandleList))
    {
        if (!pHandle->IsActive())
            continue;
        pHandle->SetActive(false);
        if (!m_bSignalsBlocked)
            emit HandleReleased(pHandle->GetIndex());
    }
    pEvent->accept();
}

void CMultipleHandleSlider::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    QSlider::mouseDoubleClickEvent(pEvent);
    if (pEvent->button() == Qt::LeftButton)
        FitRangeToHandles();
}

void CMultipleHandleSlider::resizeEvent(QResizeEvent* pEvent)
{
    QSlider::resizeEvent(pEvent);
    UpdateHandles();
}

CSingleSlider::CSingleSlider(QWidget* pParent)
    : CMultipleHandleSlider(1, pParent)
{
    connect(this, &CMultipleHandleSlider::HandleChanged, this, &CSingleSlider::HandleChangedIn);
}

// The blocking flag is tested again because this is a public slot, which can be called without the
// base signal.
void CSingleSlider::HandleChangedIn(qint64 /*nIndex*/, double dValue)
{
    if (m_bSignalsBlocked)
        return;
    emit Changed(dValue);
}

CRangeSlider::CRangeSlider(QWidget* pParent)
    : CMultipleHandleSlider(2, pParent)
{
    connect(this, &CMultipleHandleSlider::HandleChanged, this, &CRangeSlider::HandleChangedIn);
}

void CRangeSlider::HandleChangedIn(qint64 nIndex, double dValue)
{
    if (m_bSignalsBlocked)
        return;
    if (nIndex == 0)
        emit MinValueChanged(dValue);
    else if (nIndex == GetHandleCount() - 1)
        emit MaxValueChanged(dValue);
}

CRangeCurrentSlider::CRangeCurrentSlider(QWidget* pParent)
    : CMultipleHandleSlider(3, pParent)
{
    connect(this, &CMultipleHandleSlider::HandleChanged, this, &CRangeCurrentSlider::HandleChangedIn);
}

// Index 0 is the minimum, the last index the maximum, and index 1 between them the current value.
void CRangeCurrentSlider::HandleChangedIn(qint64 nIndex, double dValue)
{
    if (m_bSignalsBlocked)
        return;
    if (nIndex == 0)
        emit MinValueChanged(dValue);
    else if (nIndex == GetHandleCount() - 1)
        emit MaxValueChanged(dValue);
    else
        emit CurValueChanged(dValue);
}

int ClampToSpinValue(qint64 nValue)
{
    // The limit is applied in 64 bits before the cast: 3000000000 becomes 2147483647 instead of
    // wrapping around.
    return int(qBound<qint64>(std::numeric_limits<int>::min(), nValue, std::numeric_limits<int>::max()));
}

qint64 TruncateSliderValue(double dValue)
{
    if (!std::isfinite(dValue))
        return 1;
    // The bounds of 9.0e18 lie inside the qint64 range, about 9.22e18, because casting a double
    // beyond that range is undefined. A value of -2.7 becomes -2.
    return qint64(std::trunc(qBound(-9.0e18, dValue, 9.0e18)));
}
