/*
 * Lets QSlider finish its own update first, then asks the style where the handle now is.
 */
#include "docks/sliderwithvalue.h"

#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

CSliderWithValue::CSliderWithValue(QWidget* pParent)
    : QSlider(pParent)
{
}

void CSliderWithValue::sliderChange(SliderChange eChange)
{
    QSlider::sliderChange(eChange);
    if (eChange != SliderValueChange)
        return;
    QStyleOptionSlider qOption;
    initStyleOption(&qOption);
    const QRect qHandle = style()->subControlRect(QStyle::CC_Slider, &qOption, QStyle::SC_SliderHandle, this);
    // The style's rectangle is in widget coordinates, while the tool tip needs a screen position.
    QToolTip::showText(mapToGlobal(qHandle.bottomLeft()), QString::number(value()), this);
}
