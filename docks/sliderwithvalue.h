#pragma once
// An integer slider that shows its value in a tool tip beside its handle on
// every value change, from the user or from code.

#include <QSlider>

class CSliderWithValue : public QSlider
{
    Q_OBJECT
public:
    explicit CSliderWithValue(QWidget* pParent = nullptr);

protected:
    void sliderChange(SliderChange eChange) override;
};
