/*
 * Paints the preferences' background and a "View n" label whose colour tells whether the view is
 * active.
 */
#include "mainwindow/viewplaceholder.h"

#include "core/preferences.h"

#include <QPainter>

CViewPlaceholder::CViewPlaceholder(qint64 nViewId, qint64 nViewKey, qint64 nViewNumber, bool bActive,
                                   QWidget* pParent)
    : QWidget(pParent)
    , m_nViewId(nViewId)
    , m_nViewKey(nViewKey)
    , m_nViewNumber(nViewNumber)
    , m_bActive(bActive)
{
    setMinimumSize(100, 100);
}

void CViewPlaceholder::SetActive(bool bActive)
{
    m_bActive = bActive;
    // The colour is chosen in paintEvent, so a changed flag shows only after a repaint.
    update();
}

void CViewPlaceholder::paintEvent(QPaintEvent*)
{
    QPainter qPainter(this);
    qPainter.fillRect(rect(), CPreferences::Instance().GetBackgroundBrush());
    qPainter.setPen(m_bActive ? QColor(30, 144, 255) : QColor(128, 128, 128));
    // The margins turn a 640 by 480 widget into a 624 by 472 text area.
    qPainter.drawText(rect().adjusted(8, 4, -8, -4), Qt::AlignLeft | Qt::AlignTop,
                      QString("View %1").arg(m_nViewNumber));
}
