#pragma once
// The parts of a multiple-handle slider: its handles, the application event
// filter that carries a drag, and the style that sizes the slider for
// 16-pixel handles.

#include <QLabel>
#include <QProxyStyle>

// Width and height of a handle in pixels.
constexpr int SliderHandleSize = 16;

class CMultipleHandleSlider;
class CEventFilter;

class CSliderHandle : public QLabel
{
    Q_OBJECT
public:
    CSliderHandle(CMultipleHandleSlider* pSlider, qint64 nIndex);

    // Clamps into the slider's range, places the handle in its lane, stores
    // the value and shows it as the tool tip.
    void SetValue(double dValue);
    // Re-clamps the stored value into the current range and places again.
    void UpdatePosition();

    double GetValue() const { return m_dValue; }
    qint64 GetIndex() const { return m_nIndex; }
    bool IsActive() const { return m_bActive; }
    void SetActive(bool bActive) { m_bActive = bActive; }

protected:
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;

private:
    CMultipleHandleSlider* m_pSlider;
    qint64 m_nIndex;
    double m_dValue;
    bool m_bActive = false;
    CEventFilter* m_pEventFilter;
};

// Installed on the application while a handle is pressed: every mouse move
// drags the active handle, the first button release ends the drag. Both are
// consumed.
class CEventFilter : public QObject
{
    Q_OBJECT
public:
    CEventFilter(CMultipleHandleSlider* pSlider, QObject* pParent = nullptr);

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    CMultipleHandleSlider* m_pSlider;
};

// Slider thickness and length of 16 pixels, everything else from the
// application's style.
class CSliderProxy : public QProxyStyle
{
    Q_OBJECT
public:
    CSliderProxy();
    int pixelMetric(PixelMetric eMetric, const QStyleOption* pOption = nullptr,
                    const QWidget* pWidget = nullptr) const override;
};
