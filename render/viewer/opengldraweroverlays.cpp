// COpenGLDrawer: the two-dimensional overlays painted over the frame with
// its painter: colour legends, axes triad, rotation-point marker, scale bar,
// extreme-point marks and the rubber band of a box action. Positions are
// widget pixels, y growing downwards; pens, offsets and fonts follow the
// render scale where the frame asks for it.
#include "render/viewer/opengldrawer.h"

#include "core/preferences.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/selectable/basemasks.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/annotationcolormap.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QDateTime>
#include <QLineF>
#include <QOpenGLContext>
#include <QPainter>
#include <QTimer>

#include <climits>
#include <cmath>

namespace {

// Extreme points are the selectables of this base mask.
constexpr qint64 ExtremePointBaseMask = 4;

// The render scale serves as the pen width, so axis lines thicken in step with a scaled image.
QPen OverlayAxesPen(double dScale)
{
    const QColor qColor = CPreferences::Instance().m_qAxesColor;
    return QPen(QBrush(qColor), dScale, Qt::SolidLine);
}

} // namespace

// glDisable acts on whichever context is current, so the call is made only when that is this
// widget's own. The depth test is not switched on again here.
void COpenGLDrawer::DisableDepthTestForOverlay()
{
    if (context() && QOpenGLContext::currentContext() == context())
        glDisable(GL_DEPTH_TEST);
}

// Paint order is stacking order: legends lie lowest and the rubber band covers everything. An
// offscreen image takes its choices from the m_bOffscreen flags instead of the preferences, and
// never gets a rotation marker.
void COpenGLDrawer::DrawOverlays(QPainter& qPainter, bool bInteracting)
{
    const CPreferences& qPrefs = CPreferences::Instance();
    if (!m_bOffscreen || m_bOffscreenAnnotations)
        DrawAnnotations(qPainter);
    if (m_bOffscreen ? m_bOffscreenAxes : qPrefs.m_bShowAxes)
        DrawAxes(qPainter);
    if (!m_bOffscreen) {
        // The answer is cached until m_bSimulationsChanged is set again, so the ids are not walked
        // in each frame. A negative id does not count as a simulation here, though DrawAnnotations
        // still visits it.
        if (m_bSimulationsChanged) {
            m_bHasSimulation = false;
            for (qint64 n : ViewerServices().SimulationIdsInViewer(m_nViewId))
                m_bHasSimulation = m_bHasSimulation || n >= 0;
            m_bSimulationsChanged = false;
        }
        if (m_bHasSimulation) {
            if (qPrefs.m_nRotationAxisVisibility == 1) {
                DrawRotationMarker(qPainter, m_dRotationPoint);
            } else if (qPrefs.m_nRotationAxisVisibility == 2) {
                // In mode 2 the marker follows the interaction and lingers for 349 ms after its
                // last frame. A frame 100 ms after that one draws the marker and asks for another
                // in 266 ms, at 366 ms, when the test above fails and the marker is gone.
                const qint64 nNow = QDateTime::currentMSecsSinceEpoch();
                if (bInteracting) {
                    DrawRotationMarker(qPainter, m_dRotationPoint);
                    m_nMarkerTime = nNow;
                } else if (m_nMarkerTime >= 1 && nNow - m_nMarkerTime <= 349) {
                    DrawRotationMarker(qPainter, m_dRotationPoint);
                    // One more frame once the marker is due to go.
                    QTimer::singleShot(int(366 - (nNow - m_nMarkerTime)), this, [this] { update(); });
                }
            }
        }
    }
    // The scale bar and the extreme marks are left out while the user interacts, so they come back
    // only with a frame drawn afterwards.
    if (!bInteracting) {
        if (m_bOffscreen ? m_bOffscreenScaling : qPrefs.m_bShowScaling)
            DrawScaleBar(qPainter);
        DrawExtremeLabels(qPainter);
    }
    if (IsBoxActionActive())
        DrawRubberBand(qPainter);
}

// Besides painting, this checks that the pressed legend is still there. The pointer is only
// compared, never followed, and it is dropped together with its id when no legend painted in this
// pass matches it. A legend that is hidden or gone therefore does not stay pressed.
void COpenGLDrawer::DrawAnnotations(QPainter& qPainter)
{
    bool bPressedDrawn = false;
    auto Draw = [&](CAnnotationColormap* pLegend) {
        pLegend->Draw(&qPainter);
        bPressedDrawn = bPressedDrawn || pLegend == m_pPressedAnnotation;
    };
    // CDrawable is the only kind of drawable: without a legend made, none
    // of a view of a hundred thousand drawables has one to paint.
    const bool bDrawableLegends = CDrawable::LegendCount() > 0;
    for (qint64 nSimulationId : ViewerServices().SimulationIdsInViewer(m_nViewId)) {
        const QVector<IDrawable*> qDrawables = bDrawableLegends
            ? CDrawableManager::Instance()->GetDrawables(m_nViewId, nSimulationId)
            : QVector<IDrawable*>();
        for (IDrawable* p : qDrawables) {
            CAnnotationColormap* pLegend = p->FindAnnotationColormap();
            if (pLegend && pLegend->IsVisible() && pLegend->IsEnabled())
                Draw(pLegend);
        }
        // The legend of a simulation needs only to be visible, while that of a drawable must be
        // enabled too.
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
        CAnnotationColormap* pLegend = pSimulation ? pSimulation->GetAnnotationColormap(m_nViewId, false) : nullptr;
        if (pLegend && pLegend->IsVisible())
            Draw(pLegend);
    }
    if (!bPressedDrawn) {
        m_nPressedAnnotationId = -1;
        m_pPressedAnnotation = nullptr;
    }
}

void COpenGLDrawer::DrawAxes(QPainter& qPainter)
{
    DisableDepthTestForOverlay();
    const double s = GetRenderScale();
    // The triad scales with the shorter side: a 900 by 600 widget at scale 1 gives a length of 40
    // and the origin (50, 550), in the lower left corner.
    const int nSize = std::min(width(), height()) / 15;
    const QPoint qOrigin(int(nSize + 10 * s), int(height() - nSize - 10 * s));
    qPainter.setPen(OverlayAxesPen(s));
    qPainter.setBrush(QBrush(CPreferences::Instance().m_qAxesColor, Qt::SolidPattern));
    DrawAxesTriad(qPainter, qOrigin, nSize, false, s);
}

// The caller sets pen and brush beforehand; only the font is changed and put back here. bDot adds
// a filled dot at the origin.
void COpenGLDrawer::DrawAxesTriad(QPainter& qPainter, const QPoint& qOrigin, int nLength, bool bDot, double dScale)
{
    // The images of the model axes in the view, scaled to a length.
    auto Tip = [&](int nAxis, double dLength) {
        // Column nAxis of the view matrix is the image of that model axis. Dividing by the full
        // three-component norm removes any zoom but keeps the foreshortening: a column (3, 0, 4)
        // has norm 5, so a length of 40 gives 24 pixels to the right. An axis pointing at the
        // viewer shrinks to the origin. A zero column is left undivided.
        double x = m_qViewMatrix(0, nAxis), y = m_qViewMatrix(1, nAxis);
        const double z = m_qViewMatrix(2, nAxis);
        const double dNorm = std::sqrt(x * x + y * y + z * z);
        if (dNorm > 0.0) {
            x /= dNorm;
            y /= dNorm;
        }
        return QPoint(qOrigin.x() + int(x * dLength), qOrigin.y() + int(-(y * dLength)));
    };
    if (bDot) {
        const int r = std::max(2, int(3 * dScale));
        // A QRect made from two corners includes both, hence the -1: radius 3 gives a box 6 pixels
        // wide.
        qPainter.drawEllipse(QRect(QPoint(qOrigin.x() - r, qOrigin.y() - r), QPoint(qOrigin.x() + r - 1, qOrigin.y() + r - 1)));
    }
    for (int a = 0; a < 3; ++a)
        qPainter.drawLine(qOrigin, Tip(a, nLength));
    const QFont qSaved = qPainter.font();
    qPainter.setFont(ScaleFont(qSaved, dScale));
    static const char* const sLetters[3] = {"X", "Y", "Z"};
    for (int a = 0; a < 3; ++a)
        qPainter.drawText(Tip(a, nLength + 10), sLetters[a]);
    qPainter.setFont(qSaved);
}

// Maps a model point to a pixel of the view rectangle. True means only that the pixel is a usable
// number; it may lie outside the widget, so callers do their own range test. Depth is ignored. On
// false, qPixel is left untouched.
bool COpenGLDrawer::ProjectToPixel(const DVector3D& dPoint, QPoint& qPixel) const
{
    // Keep this ahead of the reads of the bounds and the matrix below.
    SettleFit();
    if (m_dRight == m_dLeft || m_dTop == m_dBottom)
        return false;
    // constData is column-major: m[0], m[4], m[8] and m[12] form the first row.
    const float* m = m_qViewMatrix.constData();
    double vx, vy;
    if (DrawsFromOrigin()) {
        // (In double far from (0, 0, 0), as the view draws there.)
        vx = double(m[0]) * dPoint.x + double(m[4]) * dPoint.y + double(m[8]) * dPoint.z + double(m[12]);
        vy = double(m[1]) * dPoint.x + double(m[5]) * dPoint.y + double(m[9]) * dPoint.z + double(m[13]);
    } else {
        const float x = float(dPoint.x), y = float(dPoint.y), z = float(dPoint.z);
        vx = double(m[0] * x + m[4] * y + m[8] * z + m[12]);
        vy = double(m[1] * x + m[5] * y + m[9] * z + m[13]);
    }
    // With bounds -2 to 2 and a view width of 800, vx = 1 gives 3 / 4 * 800 = 600. The vertical
    // formula starts from the top bound because pixel y grows downwards.
    const double px = (vx - m_dLeft) / (m_dRight - m_dLeft) * double(m_nViewWidth);
    const double py = (m_dTop - vy) / (m_dTop - m_dBottom) * double(m_nViewHeight);
    // A pixel no widget can have (or no number at all) is no pixel.
    constexpr double Limit = double(INT_MAX / 2);
    // The comparisons are negated so that a NaN, which fails every comparison, is refused as well.
    // The limit also keeps the casts to int defined and leaves callers room to add offsets without
    // overflow.
    if (!(std::fabs(px) < Limit) || !(std::fabs(py) < Limit))
        return false;
    qPixel = QPoint(int(px), int(py));
    return true;
}

void COpenGLDrawer::DrawRotationMarker(QPainter& qPainter, const DVector3D& dPoint)
{
    // With a zero view size, ProjectToPixel would put every point on pixel 0 of that direction.
    if (m_nViewWidth <= 0 || m_nViewHeight <= 0)
        return;
    QPoint p;
    if (!ProjectToPixel(dPoint, p))
        return;
    const int c = std::min(width(), height());
    // Below 15 pixels the division by 15 would give a triad of no length.
    if (c <= 14)
        return;
    const int nSize = c / 15;
    // The origin may lie up to four triad lengths outside, so a marker near the edge is still
    // painted in part. For a shorter side of 600 that is 160 pixels.
    if (p.x() < -4 * nSize || p.x() > width() - 1 + 4 * nSize || p.y() < -4 * nSize || p.y() > height() - 1 + 4 * nSize)
        return;
    const double s = GetRenderScale();
    const QPen qSavedPen = qPainter.pen();
    const QBrush qSavedBrush = qPainter.brush();
    qPainter.setPen(OverlayAxesPen(s));
    qPainter.setBrush(QBrush(CPreferences::Instance().m_qAxesColor, Qt::SolidPattern));
    DrawAxesTriad(qPainter, p, nSize, true, s);
    qPainter.setPen(qSavedPen);
    qPainter.setBrush(qSavedBrush);
}

void COpenGLDrawer::DrawScaleBar(QPainter& qPainter)
{
    DisableDepthTestForOverlay();
    // Half the widget's width in view units, matching the half of the widget between x0 and x1
    // that the bar may fill.
    const double dHalf = std::abs(width() - 1) * (m_dRight - m_dLeft) / double(m_nViewWidth) * 0.5;
    // A view rectangle without a usable width (empty, reversed, not a
    // number, infinite or too small to count in) has no scale.
    if (!std::isnormal(dHalf) || dHalf <= 0.0 || !std::isfinite(dHalf))
        return;
    // Finds the power of ten that splits dHalf into at most ten steps. For 250 the step grows from
    // 1 to 100; for 0.03 it shrinks to about 0.01.
    double dStep = 1.0;
    while (dHalf > 10.0 * dStep)
        dStep *= 10.0;
    while (dStep > dHalf)
        dStep *= 0.1;
    if (!(dStep > 0.0))
        return;
    const double dTicks = std::ceil(dHalf / dStep);
    if (!(dTicks >= 1.0 && dTicks <= 100.0))
        return;
    // For dHalf 250 and step 100 there are three ticks, at 0, 100 and 200. A single tick arises
    // when dHalf equals the step, as for 1; a second is then added, which falls on x1, so the bar
    // has a length.
    int n = int(dTicks);
    if (n == 1)
        n = 2;
    const double x0 = 0.25 * width(), x1 = 0.75 * width();
    const int nSize = std::min(width(), height()) / 15;
    const double y = height() - nSize - 10;
    const double s = GetRenderScale();
    qPainter.setPen(OverlayAxesPen(s));
    qPainter.setBrush(QBrush(CPreferences::Instance().m_qAxesColor, Qt::SolidPattern));
    // In a widget 1000 pixels wide with dHalf 250, a step of 100 takes 200 pixels, so the bar runs
    // from 250 to 650. It ends at the last tick, not at x1.
    const double dPixelsPerStep = dStep / dHalf * (x1 - x0);
    qPainter.drawLine(QLineF(x0, y, x0 + (n - 1) * dPixelsPerStep, y));
    const QFont qSaved = qPainter.font();
    qPainter.setFont(ScaleFont(qSaved, s));
    for (int i = 0; i < n; ++i) {
        const double xi = x0 + i * dPixelsPerStep;
        qPainter.drawText(QPoint(int(xi), int(y - 2)), QString::number(i * dStep, 'g', 6));
        qPainter.drawLine(QLineF(xi, y + 2, xi, y - 2));
    }
    qPainter.setFont(qSaved);
}

void COpenGLDrawer::DrawExtremeLabels(QPainter& qPainter)
{
    // A view of many zones and no extreme point is not walked each frame.
    if (!SelectableBaseMaskEverSet(ExtremePointBaseMask))
        return;
    QList<ISelectable*> qExtremes;
    for (ISelectable* p : CSelectableManager::Instance()->GetViewSelectables(m_nViewId))
        if (p->GetBaseMask() == ExtremePointBaseMask)
            qExtremes << p;
    const int k = qExtremes.size();
    if (k == 0)
        return;
    const QFont qSaved = qPainter.font();
    QFont qBold(qSaved);
    qBold.setWeight(75);
    qPainter.setFont(qBold);
    auto Mark = [&](const DVector3D& dPoint, const QColor& qColor, const QString& sText, bool bLabel) {
        QPoint p;
        if (!ProjectToPixel(dPoint, p))
            return;
        // A mark whose centre is off the view is dropped whole, unlike the rotation marker. The
        // limits are the view sizes that ProjectToPixel scales to.
        if (p.x() < 0 || p.x() > m_nViewWidth || p.y() < 0 || p.y() > m_nViewHeight)
            return;
        qPainter.setPen(QPen(QBrush(Qt::black), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        qPainter.setBrush(QBrush(qColor, Qt::SolidPattern));
        qPainter.drawEllipse(QRect(QPoint(p.x() - 5, p.y() - 5), QPoint(p.x() + 4, p.y() + 4)));
        if (!bLabel)
            return;
        // The text is drawn twice, black and then in colour one pixel up and to the left, so the
        // black shows as a shadow and keeps it readable on a similar background.
        qPainter.setPen(Qt::black);
        qPainter.drawText(QPoint(p.x() + 7, p.y() + 1), sText);
        qPainter.setPen(qColor);
        qPainter.drawText(QPoint(p.x() + 6, p.y()), sText);
    };
    for (int j = 1; j <= k; ++j) {
        SExtremeMarks sMarks;
        if (!ViewerServices().ExtremeMarks(qExtremes[j - 1], sMarks) || !sMarks.m_bShown)
            continue;
        // Numbers follow the position in the list, counting extreme points that are not shown:
        // with the second of three hidden, the labels read "Min 1" and "Min 3". A lone one gets no
        // number.
        const QString sSuffix = k < 2 ? QString() : QString(" %1").arg(j);
        if (sMarks.m_bShowMin && sMarks.m_bHasMin)
            Mark(sMarks.m_dMinPoint, sMarks.m_qMinColor, "Min" + sSuffix, sMarks.m_bShowLabel);
        if (sMarks.m_bShowMax && sMarks.m_bHasMax)
            Mark(sMarks.m_dMaxPoint, sMarks.m_qMaxColor, "Max" + sSuffix, sMarks.m_bShowLabel);
    }
    qPainter.setFont(qSaved);
}

void COpenGLDrawer::DrawRubberBand(QPainter& qPainter)
{
    qPainter.setPen(QPen(QBrush(Qt::white), 1.0, Qt::DashLine));
    // Earlier overlays can leave a solid brush on the painter, which would fill the rectangle and
    // hide the view.
    qPainter.setBrush(Qt::NoBrush);
    qPainter.drawRect(m_qRubberBand);
}

// Compares the snapshots that StillOverlays fills. A new field must be added in both places, or a
// change to it would go unnoticed. A NaN in the rotation point makes a snapshot unequal even to
// itself.
bool COpenGLDrawer::SShownFrame::SOverlays::operator==(const SOverlays& o) const
{
    for (int i = 0; i < 5; ++i)
        if (m_qColors[i] != o.m_qColors[i])
            return false;
    return m_bShowAxes == o.m_bShowAxes && m_bShowScaling == o.m_bShowScaling && m_nRotationAxis == o.m_nRotationAxis
        && m_nPointSize == o.m_nPointSize && m_fLineThickness == o.m_fLineThickness
        && m_bUseOutlineColor == o.m_bUseOutlineColor && m_dRotationPoint.x == o.m_dRotationPoint.x
        && m_dRotationPoint.y == o.m_dRotationPoint.y && m_dRotationPoint.z == o.m_dRotationPoint.z;
}

// Records in s the settings that the picture depends on, then tells whether the overlays depend on
// nothing else that may change. The snapshot is complete even when the result is false, because it
// is filled before the first return.
bool COpenGLDrawer::StillOverlays(SShownFrame& s) const
{
    const CPreferences& qPrefs = CPreferences::Instance();
    SShownFrame::SOverlays& o = s.m_sOverlays;
    o.m_bShowAxes = qPrefs.m_bShowAxes;
    o.m_bShowScaling = qPrefs.m_bShowScaling;
    o.m_nRotationAxis = qPrefs.m_nRotationAxisVisibility;
    o.m_nPointSize = qPrefs.m_nPointSize;
    o.m_fLineThickness = qPrefs.m_fLineThickness;
    o.m_qColors[0] = qPrefs.m_qHighlightColor;
    o.m_qColors[1] = qPrefs.m_qSelectColor;
    o.m_qColors[2] = qPrefs.m_qOutlineColor;
    o.m_qColors[3] = qPrefs.m_qPreviewColor;
    o.m_qColors[4] = qPrefs.m_qAxesColor;
    o.m_bUseOutlineColor = qPrefs.m_bUseOutlineColor;
    o.m_dRotationPoint = m_dRotationPoint;
    // The last two tests are not limited to this view: a legend or an extreme point elsewhere is
    // enough to answer false.
    if (m_bOffscreen || IsInteracting() || IsBoxActionActive() || m_pPressedAnnotation
        || SelectableBaseMaskEverSet(ExtremePointBaseMask) || CDrawable::LegendCount() > 0)
        return false;
    // The marker shown for a while after the camera moved.
    if (qPrefs.m_nRotationAxisVisibility == 2 && m_nMarkerTime >= 1
        && QDateTime::currentMSecsSinceEpoch() - m_nMarkerTime <= 1000)
        return false;
    for (qint64 nSimulationId : ViewerServices().SimulationIdsInViewer(m_nViewId)) {
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
        CAnnotationColormap* pLegend = pSimulation ? pSimulation->GetAnnotationColormap(m_nViewId, false) : nullptr;
        if (pLegend && pLegend->IsVisible())
            return false;
    }
    return true;
}
