/*
 * Paints the whole button itself from its size and checked state, without calling the base class.
 */
#include "mainwindow/switchbutton.h"

#include <QLinearGradient>
#include <QPainter>

void CSwitchButton::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter qPainter(this);
    const QPen qPen = qPainter.pen();

    // QRect(QPoint, QPoint) spans both corners inclusive.
    qPainter.setBrush(isChecked() ? QColor(30, 144, 255) : QColor(200, 200, 200));
    qPainter.setPen(qPen);
    qPainter.drawRect(QRect(QPoint(0, 0), QPoint(w - 5, h - 5)));

    // The knob takes about half the track. At a width of 60 the track ends at 55, and the knob
    // spans 2 to 28 when off and 27 to 53 when on.
    const int nLeft = isChecked() ? (w - 5) / 2 : 2;
    const int nRight = nLeft + (w - 4) / 2 - 2;
    QLinearGradient qGradient(0.5, 0.5, 0.5, 0.5);
    qGradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    qGradient.setColorAt(0, QColor(250, 250, 250));
    qGradient.setColorAt(0.4, QColor(230, 230, 230));
    qGradient.setColorAt(0.8, QColor(220, 220, 220));
    qPainter.setBrush(qGradient);
    qPainter.drawRect(QRect(QPoint(nLeft, 2), QPoint(nRight, h - 7)));
}
