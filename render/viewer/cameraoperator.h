#pragma once
// The camera record of a view.

#include <QMatrix4x4>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSizeF>

struct SCameraOperator
{
    QMatrix4x4 m_qViewMatrix;
    QMatrix4x4 m_qProjectionMatrix;
    QRect m_qViewport;
    QPointF m_qViewCenter;
    QSizeF m_qViewSize;
};
