#pragma once
// Streamlines traced from the Streamline dock in the real main window and
// judged by the pixels of the active view: a new streamline set of the
// active simulation with its dock open, seeds laid on a segment as a user
// types them, and the pixels the lines cover measured against known lines.
#include "mainwindow/mainwindow.h"
#include "postprocessing/streamlinedatadock.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulation.h"
#include "support/plot3dwindow.h"
#include "support/windowpixels.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPair>
#include <QPointF>
#include <QPushButton>
#include <QVector>
#include <QVector3D>

#include <algorithm>
#include <cmath>

namespace StreamlineWindow {

// A pixel that the lines (light grey) cover at least half, not the faint
// fringe of their smoothing nor the view's red axis marks.
inline bool IsLinePixel(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    return !Plot3DWindow::IsBackground(c) && std::abs(r - g) < 24 && std::abs(g - b) < 24 && r > 100;
}

// The distance from p to the segment from a to b.
inline double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double dLength2 = QPointF::dotProduct(d, d);
    const double t = dLength2 > 0.0 ? qBound(0.0, QPointF::dotProduct(p - a, d) / dLength2, 1.0) : 0.0;
    const QPointF e = p - (a + t * d);
    return std::sqrt(QPointF::dotProduct(e, e));
}

// Where a world point lands in the active view's frame, in fractional
// pixels.
inline QPointF Pixel(CMainWindow& qWindow, const DVector3D& d)
{
    const COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(qWindow);
    const QVector3D v = (pDrawer->GetProjectionMatrix() * pDrawer->GetViewMatrix()).map(QVector3D(d.x, d.y, d.z));
    const double k = pDrawer->devicePixelRatioF();
    return QPointF((v.x() + 1.0) * 0.5 * pDrawer->width() * k, (1.0 - v.y()) * 0.5 * pDrawer->height() * k);
}

// Create > Streamline for the simulation, then a double click on the new
// set, which opens its dock: the set; null unless the view holds exactly
// one set of the simulation.
inline CStreamlineSelectable* NewStreamline(CMainWindow& qWindow, ISimulation* pSimulation)
{
    if (!pSimulation || !WindowPixels::Command(qWindow, "Create > Streamline"))
        return nullptr;
    const QList<ISelectable*> qSets = CSelectableManager::Instance()->GetSelectablesByMask(
        qWindow.GetActiveViewerId(), pSimulation->GetId(), 64, false);
    auto* pStreamline = qSets.size() == 1 ? dynamic_cast<CStreamlineSelectable*>(qSets.first()) : nullptr;
    if (pStreamline)
        emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(pStreamline);
    return pStreamline;
}

// Seeds on the segment from a to b, nCount of them, typed into the dock's
// segment fields (17 digits) and added with its button.
inline void AddSegmentSeeds(CStreamlineDataDock& qDock, const DVector3D& a, const DVector3D& b, int nCount)
{
    qDock.findChild<QComboBox*>("m_pSeedMethodCB")->setCurrentIndex(1);
    const auto fnText = [](double d) { return QString::number(d, 'g', 17); };
    const struct
    {
        const char* szName;
        QString sText;
    } qFields[] = {{"m_pXStartE", fnText(a.x)}, {"m_pYStartE", fnText(a.y)}, {"m_pZStartE", fnText(a.z)},
                   {"m_pXEndE", fnText(b.x)},   {"m_pYEndE", fnText(b.y)},   {"m_pZEndE", fnText(b.z)},
                   {"m_pSegment_SeedingCountE", QString::number(nCount)}};
    for (const auto& s : qFields)
        qDock.findChild<QLineEdit*>(s.szName)->setText(s.sText);
    qDock.findChild<QPushButton*>("m_pSegmentAddSeeds")->click();
}

// The line pixels of the image farther than dTolerance from the nearest of
// the segments, counting the line pixels judged into *pnDrawn; a pixel
// within dSkipRadius of one of the skipped points (seed marks) is not
// judged.
inline int PixelsAway(const QImage& qImage, const QVector<QPair<QPointF, QPointF>>& qSegments, double dTolerance,
                      int* pnDrawn, const QVector<QPointF>& qSkipped = {}, double dSkipRadius = 0.0)
{
    int nDrawn = 0, nAway = 0;
    for (int py = 0; py < qImage.height(); ++py)
        for (int px = 0; px < qImage.width(); ++px) {
            if (!IsLinePixel(qImage.pixel(px, py)))
                continue;
            const QPointF p(px + 0.5, py + 0.5);
            bool bSkipped = false;
            for (const QPointF& s : qSkipped)
                bSkipped = bSkipped || QLineF(p, s).length() < dSkipRadius;
            if (bSkipped)
                continue;
            ++nDrawn;
            double dBest = 1e300;
            for (const auto& s : qSegments)
                dBest = std::min(dBest, SegmentDistance(p, s.first, s.second));
            nAway += dBest > dTolerance ? 1 : 0;
        }
    *pnDrawn = nDrawn;
    return nAway;
}

// Whether a line pixel lies within nRadius pixels (in x and y) of the
// point.
inline bool DrawnAround(const QImage& qImage, const QPointF& p, int nRadius)
{
    for (int dy = -nRadius; dy <= nRadius; ++dy)
        for (int dx = -nRadius; dx <= nRadius; ++dx)
            if (IsLinePixel(qImage.pixel(p.toPoint() + QPoint(dx, dy))))
                return true;
    return false;
}

} // namespace StreamlineWindow
