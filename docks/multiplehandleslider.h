#pragma once
// Sliders on a continuous (double) scale with a fixed number of handles.
// The handles are small widgets laid over the slider; the native handle is
// hidden and the slider's own integer value is not used. Each handle runs in
// its own 16-pixel lane, so handles never overlap; dragging never lets a
// handle pass its neighbours.

#include <QList>
#include <QSlider>

class CSliderHandle;
class CSliderProxy;

// An index for a spin box (which holds ints): clamped into the int range.
int ClampToSpinValue(qint64 nValue);
// A slider value as an index: truncated toward zero; 1 for a value that is
// not finite.
qint64 TruncateSliderValue(double dValue);

class CMultipleHandleSlider : public QSlider
{
    Q_OBJECT
public:
    CMultipleHandleSlider(qint64 nHandles, QWidget* pParent = nullptr);
    ~CMultipleHandleSlider() override;

    // Value of a handle; below 0 yields the minimum, past the last handle
    // the maximum.
    double GetValue(qint64 nIndex) const;
    // Moves one handle, widening the range first (first handle below the
    // minimum, last handle above the maximum) unless the range is fixed.
    // Emits HandleChanged only when the value had to be clamped.
    void SetValue(qint64 nIndex, double dValue);
    // Ignored unless dMinimum < dMaximum; re-places every handle, clamping
    // their values silently.
    void SetRange(double dMinimum, double dMaximum);
    void SetInverted(bool bInverted);
    void UpdateHandles();

    double GetMinimum() const { return m_dMinimum; }
    double GetMaximum() const { return m_dMaximum; }
    bool IsInverted() const { return m_bInverted; }
    qint64 GetHandleCount() const { return m_HandleList.size(); }
    CSliderHandle* GetHandle(qint64 nIndex) const;

    // Used by the handles and their event filters.
    void SetActiveHandle(qint64 nIndex);
    void DragActiveHandle();
    void EndDrag();
    void FitRangeToHandles();

    // While set, no handle signal of the slider or its kinds is emitted.
    bool m_bSignalsBlocked = false;
    // When set, the range never widens by itself and a double click does
    // not zoom it.
    bool m_bFixedRange = false;
    // When set, dragging yields whole numbers.
    bool m_bIntegerValue = false;

signals:
    void HandleChanged(qint64 nIndex, double dValue);
    void HandleReleased(qint64 nIndex);

protected:
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    double m_dMinimum = 0.0;
    double m_dMaximum = 100.0;
    // Minimum at the right (horizontal) or bottom (vertical) end.
    bool m_bInverted = true;
    QList<CSliderHandle*> m_HandleList;
    CSliderProxy* m_pProxyStyle = nullptr;
};

// One value.
class CSingleSlider : public CMultipleHandleSlider
{
    Q_OBJECT
public:
    explicit CSingleSlider(QWidget* pParent = nullptr);

signals:
    void Changed(double dValue);

public slots:
    void HandleChangedIn(qint64 nIndex, double dValue);
};

// A minimum and a maximum.
class CRangeSlider : public CMultipleHandleSlider
{
    Q_OBJECT
public:
    explicit CRangeSlider(QWidget* pParent = nullptr);

signals:
    void MinValueChanged(double dValue);
    void MaxValueChanged(double dValue);

public slots:
    void HandleChangedIn(qint64 nIndex, double dValue);
};

// A minimum, a current value and a maximum.
class CRangeCurrentSlider : public CMultipleHandleSlider
{
    Q_OBJECT
public:
    explicit CRangeCurrentSlider(QWidget* pParent = nullptr);

signals:
    void MinValueChanged(double dValue);
    void MaxValueChanged(double dValue);
    void CurValueChanged(double dValue);

public slots:
    void HandleChangedIn(qint64 nIndex, double dValue);
};
