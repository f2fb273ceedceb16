// The streamline dock's picks in the 3-D view: a click adds a seed (snapped
// to the seeding surface or to a grid node of the computational plane), or
// selects the seed row of the streamline line nearest to the pointer.
#include "postprocessing/streamlinedatadock.h"

#include "analysis/planeintersector.h"
#include "core/item.h"
#include "core/userprompt.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/widgetmanager.h"
#include "postprocessing/streamlineseeding.h"
#include "render/drawable/multiline.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "ui_streamlinedatadock.h"

#include <cmath>

using namespace StreamlineSeeding;

namespace {

double PickDot(const DVector3D& a, const DVector3D& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

DVector3D PickCross(const DVector3D& a, const DVector3D& b)
{
    return DVector3D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// The viewing direction of a projection; false when it gives none.
bool PickViewDirection(const CStreamlineDataDock::SViewProjection& s, DVector3D& d)
{
    // The matrix is stored column by column, so elements 2, 6 and 10 form its third row: how
    // view-space z changes along world x, y and z. The viewer looks along negative view z, hence
    // the minus signs. The result is one direction for the whole view, which suits a parallel
    // projection.
    const float* m = s.m_fMatrix;
    d = DVector3D(-m[2], -m[6], -m[10]);
    const double l = d.Length();
    if (l < 1e-12)
        return false;
    d = d * (1.0 / l);
    return true;
}

// The nearest point of the lines to the pixel: the line index and the
// squared distance; false without points.
bool PickNearestLine(const CStreamlineDataDock::SViewProjection& s, const SLineList& qLines, const QPointF& qPixel,
                 int& nLine, double& dBest)
{
    // Distances are measured to the points of a line, not to the segments between them, so a
    // pointer halfway along a long segment counts as far away. nLine and dBest are written only
    // once a point is found, and on a tie the earlier line stays.
    bool bFound = false;
    for (int i = 0; i < qLines.size(); ++i)
        for (const SLinePoint& p : qLines[i]) {
            const QPointF q = CStreamlineDataDock::ScreenPosition(s, p.first);
            const double dx = q.x() - qPixel.x(), dy = q.y() - qPixel.y();
            const double d = dx * dx + dy * dy;
            if (!bFound || d < dBest) {
                bFound = true;
                dBest = d;
                nLine = i;
            }
        }
    return bFound;
}

} // namespace

// Takes a snapshot of the projection of this dock's viewer for the picking code. On false, s has
// not been written, so callers must test the result before using it.
bool CStreamlineDataDock::GetViewProjection(SViewProjection& s) const
{
    auto* pWindow = qobject_cast<CMainWindow*>(CWidgetManager::Instance()->GetWidget(1));
    COglViewer* pViewer = pWindow ? pWindow->FindViewerById(m_nViewId) : nullptr;
    COpenGLDrawer* pDrawer = pViewer ? pViewer->GetDrawer() : nullptr;
    if (!pDrawer)
        return false;
    const float* m = pDrawer->GetViewMatrix().constData();
    std::copy(m, m + 16, s.m_fMatrix);
    s.m_dLeft = pDrawer->GetLeft();
    s.m_dRight = pDrawer->GetRight();
    s.m_dTop = pDrawer->GetTop();
    s.m_dBottom = pDrawer->GetBottom();
    s.m_nWidth = pDrawer->GetViewWidth();
    s.m_nHeight = pDrawer->GetViewHeight();
    // This is the pointer position at the moment of the call, converted to the drawer's own
    // pixels, not a position stored with a click event.
    s.m_qMouse = pDrawer->mapFromGlobal(QCursor::pos());
    s.m_pWidget = pDrawer;
    return true;
}

QPointF CStreamlineDataDock::ScreenPosition(const SViewProjection& s, const DVector3D& dPoint)
{
    // Applies the column-major matrix with its homogeneous divide, then scales the view window to
    // pixels. With left -2, right 2 and width 800, a view x of 1 gives 3/4 * 800 = 600.
    const float* m = s.m_fMatrix;
    const float x = float(dPoint.x), y = float(dPoint.y), z = float(dPoint.z);
    const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
    // A vanishing w or an empty view window would lead to a division by zero, so a position just
    // outside the top left corner is returned instead.
    if (std::fabs(w) <= 1e-5f || s.m_dRight == s.m_dLeft || s.m_dTop == s.m_dBottom)
        return QPointF(-1, -1);
    const double vx = double((m[0] * x + m[4] * y + m[8] * z + m[12]) / w);
    const double vy = double((m[1] * x + m[5] * y + m[9] * z + m[13]) / w);
    const double sx = (vx - s.m_dLeft) / (s.m_dRight - s.m_dLeft) * double(s.m_nWidth);
    // Widget rows count downwards while view y grows upwards, hence the 1.0 minus. With bottom -1,
    // top 1 and height 600, a view y of 0.5 gives 600 * (1 - 0.75) = 150.
    const double sy = double(s.m_nHeight) * (1.0 - (vy - s.m_dBottom) / (s.m_dTop - s.m_dBottom));
    return QPointF(sx, sy);
}

void CStreamlineDataDock::ReceiveMouseClick(const DVector3D& dPoint)
{
    // In this state the dock wants no clicks, so it signals a null receiver and leaves the click
    // unused.
    if (m_nPickState == -1) {
        emit SignalMouseClickReceiver(nullptr);
        return;
    }
    // Line picking ignores dPoint and works in pixels from the current pointer position, comparing
    // the lines of every matching streamline selectable in the view, not just the bound one.
    if (m_pUi->m_pPickStreamlineB->isChecked()) {
        SViewProjection s;
        if (GetViewProjection(s)) {
            ISelectable* pBest = nullptr;
            int nBestLine = -1;
            double dBest = 0.0;
            const QPointF qMouse(s.m_qMouse);
            for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesByMask(m_nViewId, m_nSimulationId, -1,
                                                                                       false)) {
                auto* pStreamline = dynamic_cast<CStreamlineSelectable*>(p);
                // The drawable must be tested here because its lines are read just below.
                if (!pStreamline || p->GetBaseDataDockMask() != 5 || !pStreamline->GetStreamlineDrawable())
                    continue;
                int nLine = -1;
                double d = 0.0;
                if (PickNearestLine(s, pStreamline->GetStreamlineDrawable()->GetLines(), qMouse, nLine, d)
                    && (!pBest || d < dBest)) {
                    pBest = p;
                    nBestLine = nLine;
                    dBest = d;
                }
            }
            // dBest is a squared distance, so 400 means the nearest line point may be at most 20
            // pixels from the pointer.
            if (pBest && dBest <= 400.0) {
                // The line index belongs to the picked selectable, so the dock switches to that
                // one before the seed row is toggled.
                if (pBest->GetId() != m_nSelectableId)
                    SlotSelectableDoubleClicked(pBest);
                ToggleSeedRow(nBestLine, false);
            }
        }
        // Asked for again whether or not a line was hit, so a miss doesn't end line picking.
        AskForClicks(true);
        return;
    }
    DVector3D dSeed;
    // Stays -1 when the click wasn't snapped to a known zone; the seed is then stored by position
    // alone.
    qint64 nZone = -1;
    if (ComputePickedSeedPoint(dPoint, dSeed, nZone)) {
        if (IsPointInFlow(dSeed)) {
            // The flag is raised only while the seed is added. An early return before it is
            // lowered would leave it set.
            m_bUpdatingWidgets = true;
            if (CStreamlineSelectable* pStreamline = GetBoundStreamline()) {
                IVector3D nIJK;
                // A zone is recorded with the seed only together with a valid cell; if the cell
                // can't be located in that zone, the plain position is used.
                if (nZone >= 0 && LocatePointIJK(dSeed, nZone, nIJK))
                    pStreamline->AddSeedInZone(dSeed, nZone, nIJK);
                else
                    pStreamline->AddSeed(dSeed);
            }
            m_bUpdatingWidgets = false;
            FillSeedTable();
        } else {
            UserPrompt()->Warning("Seed not added",
                                  QString("The picked point %1 is outside every zone — no cell contains it, so it "
                                          "can't be integrated. Seed not added.")
                                      .arg(PointText(dSeed)));
        }
    }
    // Reached after a rejected seed too, so the user can simply click again while the button stays
    // checked.
    if (m_pUi->m_pChoosePointsB->isChecked())
        AskForClicks(true);
}

// Turns a click into a seed in one of three ways: snapped to a seeding surface point, snapped to a
// node of the computational plane, or taken as it is. The last way doesn't write nZoneId, so the
// caller must preset it.
bool CStreamlineDataDock::ComputePickedSeedPoint(const DVector3D& dClick, DVector3D& dSeed, qint64& nZoneId)
{
    const int nMethod = m_pUi->m_pSeedMethodCB->currentIndex();
    SViewProjection s;
    DVector3D d;
    if (nMethod == 5 && m_pSeedingSurfaceSelectable) {
        if (!GetViewProjection(s) || !PickViewDirection(s, d))
            return false;
        const DVector3D n = GetSeedingPlaneNormal();
        const double c = ReadNumber(m_pUi->m_pSSPlaneCurE->text());
        // Near zero the view runs along the plane, and the click has no single intersection with
        // it.
        const double sn = PickDot(n, d);
        if (std::fabs(sn) < 1e-12)
            return false;
        // Moves the click along the view direction onto the plane n·x = c. With n = (0,0,1), c =
        // 2, click (1,1,5) and d = (0,0,-1), sn is -1 and the step is (2 - 5) / -1 = 3, giving
        // (1,1,2). A negative step is valid as well.
        const DVector3D dHit = dClick + d * ((c - PickDot(n, dClick)) / sn);
        for (int a = 0; a < 3; ++a)
            if (dHit[a] < m_dSSBoundsMin[a] || dHit[a] > m_dSSBoundsMax[a])
                return false;
        const CPlaneIntersector* pIntersector = m_pSeedingSurfaceSelectable->GetPlaneIntersector();
        if (!pIntersector || pIntersector->m_SelectableIds.isEmpty())
            return false;
        double dBest = 1e300;
        bool bFound = false;
        // Ids and point lists are matched by index, so the loop stops at the shorter of the two.
        for (int e = 0; e < pIntersector->m_SelectableIds.size() && e < pIntersector->m_Points.size(); ++e) {
            ISelectable* pZone = CSelectableManager::Instance()->GetSelectable(m_nViewId, m_nSimulationId,
                                                                               pIntersector->m_SelectableIds[e]);
            for (const DVector3D& p : pIntersector->m_Points[e]) {
                const DVector3D r = p - dHit;
                const double dd = PickDot(r, r);
                if (dd < dBest) {
                    dBest = dd;
                    // The seed is the nearest existing intersection point, not the exact hit on
                    // the plane.
                    dSeed = p;
                    nZoneId = pZone ? pZone->GetItemId() : -1;
                    bFound = true;
                }
            }
        }
        return bFound;
    }
    if (nMethod == 4 && m_pCPSurfaceSelectable) {
        if (!GetViewProjection(s) || !PickViewDirection(s, d))
            return false;
        ISimulation* pSimulation = GetBoundSimulation();
        CItem* pItem = pSimulation ? pSimulation->FindItem(m_nCPSurfaceZoneId, -1) : nullptr;
        if (!pItem)
            return false;
        IGrid* pGrid = CGridManager::Instance()->getGrid(m_nSimulationId, m_nCPSurfaceZoneId, -1, -1.0);
        if (!pGrid)
            return false;
        const int F = qBound(0, m_pCPSurfaceSelectable->GetConstantDirection(), 2);
        // The two directions that vary on the surface, in cyclic order: F = 1 gives A = 2 and B =
        // 0.
        const int A = (F + 1) % 3, B = (F + 2) % 3;
        const IVector3D n = pItem->GetDimensions();
        const qint64 v = qMax<qint64>(1, qMin(m_pCPSurfaceSelectable->GetConstantIndex(F), n[F]));
        // Node numbers start at 1, and the range is cut to the zone's size. A cell needs nodes a
        // and a + 1, so nodes 1 to 5 give four cells and a single node gives none.
        const qint64 a0 = qMax<qint64>(m_qCPMinIJK[A], 1), a1 = qMin(m_qCPMaxIJK[A], n[A]);
        const qint64 b0 = qMax<qint64>(m_qCPMinIJK[B], 1), b1 = qMin(m_qCPMaxIJK[B], n[B]);
        if (a0 >= a1 || b0 >= b1) {
            // From here on, every way out must dispose of the grid first.
            pGrid->Dispose();
            return false;
        }
        double L = 2.0 * (m_dSSBoundsMax - m_dSSBoundsMin).Length();
        if (L == 0.0)
            L = 1e6;
        // The ray starts well in front of the click, by twice the diagonal of the bounds, because
        // only hits with a positive distance count and the surface may lie nearer the viewer than
        // the click.
        const DVector3D o = dClick - d * L;
        double dBestT = 1e300;
        DVector3D dCorners[4];
        bool bHit = false;
        const auto fnPoint = [&](qint64 a, qint64 b) {
            IVector3D c;
            c[A] = a;
            c[B] = b;
            c[F] = v;
            return pGrid->PointAt(c);
        };
        for (qint64 a = a0; a < a1; ++a)
            for (qint64 b = b0; b < b1; ++b) {
                const DVector3D c00 = fnPoint(a, b), c10 = fnPoint(a + 1, b), c01 = fnPoint(a, b + 1),
                                c11 = fnPoint(a + 1, b + 1);
                // The four corners of a cell need not be coplanar, so it is tested as two
                // triangles sharing the diagonal c00 to c11.
                const DVector3D qTriangles[2][3] = {{c00, c10, c11}, {c00, c11, c01}};
                for (const auto& t : qTriangles) {
                    const DVector3D e1 = t[1] - t[0], e2 = t[2] - t[0];
                    // Möller-Trumbore ray and triangle test: u and w are the barycentric
                    // coordinates of the hit, tt its distance along the ray. A determinant near
                    // zero means a ray parallel to the triangle or a collapsed triangle.
                    const DVector3D p = PickCross(d, e2);
                    const double det = PickDot(e1, p);
                    if (std::fabs(det) < 1e-20)
                        continue;
                    const DVector3D t0 = o - t[0];
                    const double u = PickDot(t0, p) / det;
                    // The small tolerance keeps a ray through a shared edge from slipping between
                    // both triangles.
                    if (u < -1e-10 || u > 1 + 1e-10)
                        continue;
                    const DVector3D q = PickCross(t0, e1);
                    const double w = PickDot(d, q) / det;
                    if (w < -1e-10 || u + w > 1 + 1e-10)
                        continue;
                    const double tt = PickDot(e2, q) / det;
                    // Where the surface folds over itself, the hit closest to the viewer wins.
                    if (tt > 0 && tt < dBestT) {
                        dBestT = tt;
                        dCorners[0] = c00, dCorners[1] = c10, dCorners[2] = c01, dCorners[3] = c11;
                        bHit = true;
                    }
                }
            }
        pGrid->Dispose();
        if (!bHit)
            return false;
        const DVector3D dAt = o + d * dBestT;
        double dBest = 1e300;
        // All four corners compete, including the one outside the triangle that was hit, since it
        // can be the nearest in a skewed cell.
        for (const DVector3D& c : dCorners) {
            const DVector3D r = c - dAt;
            if (PickDot(r, r) < dBest) {
                dBest = PickDot(r, r);
                dSeed = c;
            }
        }
        nZoneId = m_nCPSurfaceZoneId;
        return true;
    }
    ISelectable* pPicked = CSelectableManager::Instance()->GetCurrentSelectable();
    ISimulation* pSimulation = GetBoundSimulation();
    // The registration test comes before any call on the picked object, so a pointer the manager
    // no longer knows is not dereferenced.
    if (pPicked && pSimulation && CSelectableManager::Instance()->IsRegistered(pPicked)) {
        const qint64 nMask = pPicked->GetMask();
        const int nModule = pSimulation->GetModuleId();
        if ((nModule == 0 && (nMask & 16)) || ((nModule == 2 || nModule == 3) && (nMask & 2)))
            return false;
    }
    dSeed = dClick;
    return true;
}

bool CStreamlineDataDock::LocatePointIJK(const DVector3D& dPoint, qint64 nZoneId, IVector3D& nIJK) const
{
    // Set first, so each failing return leaves -1 in all three indices.
    nIJK = IVector3D(-1, -1, -1);
    ISimulation* pSimulation = GetBoundSimulation();
    if (nZoneId < 0 || !pSimulation || (pSimulation->GetModuleId() != 0 && pSimulation->GetModuleId() != 1))
        return false;
    CItem* pZone = pSimulation->FindItem(nZoneId, -1);
    if (!pZone)
        return false;
    const IVector3D n = pZone->GetDimensions();
    if (n.i < 2 || n.j < 2 || n.k < 2)
        return false;
    // The search of the zone itself first; the cell must be in that zone.
    qint64 nCell = -1;
    // A point that the search places in another zone is refused, as its cell number would be
    // meaningless with this zone's dimensions.
    if (FindZoneAtPoint(pZone, nCell, dPoint) != pZone || nCell < 0)
        return false;
    // Splits the zero-based index, with i running fastest, into one-based i, j and k. With
    // dimensions 10, 5, 4, index 67 gives i = 7 + 1 = 8, j = 17 / 10 + 1 = 2 and k = 67 / 50 + 1 =
    // 2.
    nIJK = IVector3D(nCell % n.i + 1, (nCell % (n.i * n.j)) / n.i + 1, nCell / (n.i * n.j) + 1);
    return true;
}

// Looks only at the bound streamline. qPosition must be in the drawer's pixels, and on false no
// row has been toggled.
bool CStreamlineDataDock::PickStreamlineAt(const QPointF& qPosition, bool bExtend, double dPixelRadius)
{
    SViewProjection s;
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!GetViewProjection(s) || !pStreamline || !pStreamline->GetStreamlineDrawable())
        return false;
    int nLine = -1;
    double d = 0.0;
    // The line number doubles as the seed row, so a line beyond the table's rows is refused. The
    // radius is squared to match the squared distance.
    if (!PickNearestLine(s, pStreamline->GetStreamlineDrawable()->GetLines(), qPosition, nLine, d)
        || nLine >= m_pUi->m_pSeedTable->rowCount() || d > dPixelRadius * dPixelRadius)
        return false;
    ToggleSeedRow(nLine, bExtend);
    return true;
}
