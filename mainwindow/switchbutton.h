#pragma once
// A push button drawn as an on/off switch: a track that turns blue when
// checked and a knob that moves to the right. Text and icon are not drawn.

#include <QPushButton>

class CSwitchButton : public QPushButton
{
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* pEvent) override;
};
