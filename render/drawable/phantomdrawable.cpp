/*
 * Turns analytic solids and an axis-aligned box into point, line and triangle geometry and draws
 * it with OpenGL, through display lists or vertex buffers. The common base asks the concrete shape
 * for grid sizes and points, and from these fills per-surface vertex, normal and index arrays,
 * local bounds and the pick tree. UpdateGeometry has to run before Draw: it rebuilds those arrays
 * when the time, the drawing path or a shape value has changed, and Draw then compiles or uploads
 * them and marks the geometry as built. Setters store a changed value and invalidate. The box
 * keeps the same cycle but builds its six faces directly.
 */
#include "render/drawable/phantomdrawable.h"

#include "core/item.h"
#include "core/preferences.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawinghelpers.h"
#include "render/viewer/rawmodel.h"
#include "simulation/simulationmanager.h"

#include <QOpenGLFunctions_2_1>

#include <cfloat>
#include <climits>
#include <cmath>

namespace {

constexpr double PhantomTwoPi = 6.283185307179586476925286766559;

bool PhantomFinite(const DVector3D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

double PhantomTime(qint64 nViewId, qint64 nSimulationId)
{
    return CSimulationManager::Instance()->GetTime(nViewId, nSimulationId, false);
}

// The cylinder's radius pairs: values next to 0 compare absolutely, others
// relatively, both to 1e-12.
bool PhantomNearlyEqual(double a, double b)
{
    // Only an exact 0 takes the absolute branch: 1e-13 against 0 counts as equal, while 1e-13
    // against 2e-13 does not, because the relative test sees 0.1 <= 1e-13. A NaN on either side
    // makes the comparison false, so the pair counts as different.
    if (a == 0.0 || b == 0.0)
        return std::fabs(a - b) <= 1e-12;
    return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
}

// Stores a finite value that differs from the stored one; true when it did.
bool PhantomStore(double& dStored, double d)
{
    // NaN differs from every stored value under ==, so it needs the separate finite test. A
    // refused value leaves the stored one untouched; constructors rely on this to keep the
    // member's initial value.
    if (!std::isfinite(d) || d == dStored)
        return false;
    dStored = d;
    return true;
}

// sqrt(1 - x^2 / a^2) of a point at x on an axis of semi-axis a, with t the
// point's place from -1 to 1 along the axis. A root that rounding makes
// slightly negative at the ends is 0; a semi-axis of 0 is the limit shape.
double PhantomRootFactor(double x, double a, double t)
{
    // With a = 2 and x = 1 the root is sqrt(1 - 1/4) = 0.866. When a is 0, x is 0 as well and the
    // quotient would be 0/0, so t takes the place of x / a.
    const double q = a != 0.0 ? 1.0 - (x * x) / (a * a) : 1.0 - t * t;
    return q > 0.0 ? std::sqrt(q) : 0.0;
}

// Uniform state of a phantom or region draw: highlight, alpha, line width,
// no colour map, no threshold, the drawable's model matrix.
void PhantomPrepareProgram(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable, bool bPointSize,
                           bool& bSelected, bool& bPreview)
{
    SetupHighlight(pProgram, qDrawable, bSelected, bPreview);
    if (bPointSize)
        SetupPointSize();
    SetupLineWidth(qDrawable);
    pProgram->SetColorMap(QVector3D(0, 0, 0));
    pProgram->ClearThresholdMatrix();
    SetupModelAndNormalMatrices(pProgram, qDrawable);
}

// Points and lines: the wireframe colour without light.
void PhantomWireState(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable)
{
    pProgram->SetConstColor(qDrawable.GetWireframeColor());
    pProgram->SetEnableLight(0.0f);
}

// Faces: never highlighted, the drawable's own alpha, the shade colour, lit.
void PhantomFillState(CSurfaceShaderProgram* pProgram, const CDrawable& qDrawable)
{
    pProgram->SetSelected(false);
    pProgram->SetHighlighted(false);
    pProgram->SetAlphaValue(float(qDrawable.GetAlpha()));
    pProgram->SetConstColor(qDrawable.GetShadeColor());
    pProgram->SetEnableLight(1.0f);
}

// Starts compiling a new list into the slot; false when there is nothing to
// compile with.
bool PhantomBeginList(const IDrawable& qDrawable, int& nSlot)
{
    // Both checks come before glNewList, so a false result leaves no list open and nSlot
    // unchanged. After true the caller has to reach glEndList. Callers therefore test their own
    // conditions first in the || chain: a later early return would leave the list open.
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl || !GetDrawProgram(qDrawable))
        return false;
    nSlot = int(pGl->glGenLists(1));
    pGl->glNewList(GLuint(nSlot), GL_COMPILE);
    return true;
}

void PhantomUploadVertices(CSurfaceRawModel& m, const QVector<DVector3D>& qPoints, const QVector<DVector3D>& qNormals,
                           const QVector<float>& qFlags)
{
    // The counts are cleared before the upload, so that a model left without geometry, or with an
    // empty index list, does not keep the counts of its former shape. The draw methods test these
    // counts.
    m.m_nEdgeCount = m.m_nTriangleCount = m.m_nOutlineCount = 0;
    UploadVertexArrays(m, qPoints, qNormals, qFlags);
}

void PhantomUploadIndices(CSurfaceRawModel& m, const QVector<quint32>& qIndices, int nSlot, qint64& nCount)
{
    // The count is set even for an empty list. The index buffer then keeps its old content, but a
    // count of 0 keeps lines and faces from being drawn from it.
    nCount = qIndices.size();
    if (!qIndices.isEmpty())
        m.SetIndexBuffer(qIndices, nSlot);
}

} // namespace

// ------------------------------------------------------------ CPhantomDrawable

CPhantomDrawable::CPhantomDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, qint64 nSurfaceCount)
    : CDrawable(2, nSimulationId, nViewId, nItemId)
{
    // Only storage is set up here. Virtual calls in a base constructor do not reach the derived
    // shape, so its points can't be computed until BuildGeometry runs on the finished object.
    SetSurfaceCount(nSurfaceCount);
    SetDisplayType(1);
    Invalidate();
}

CPhantomDrawable::~CPhantomDrawable() = default;

qint64 CPhantomDrawable::DetailLevel()
{
    // The clamp bounds the size of the grids derived from it: at levels 0 to 3 the cylinder has 18
    // to 72 points around, the ellipsoid 36 to 144 in both directions.
    return qBound<qint64>(0, CPreferences::Instance().GetInt("Kovra.PhantomDetail", 0), 3);
}

void CPhantomDrawable::SetSurfaceCount(qint64 nCount)
{
    // The cap keeps the count within an int, which the containers below are sized with. A negative
    // count becomes 0.
    const int n = int(qBound<qint64>(0, nCount, INT_MAX / 2));
    m_nSurfaceCount = n;
    const size_t nOld = m_qModels.size();
    // Models of surfaces that stay are kept, surplus ones are dropped, and the loop gives each
    // added slot its own model. The update and draw loops dereference these pointers without a
    // null test, so no slot may stay empty.
    m_qModels.resize(size_t(n));
    for (size_t s = nOld; s < size_t(n); ++s)
        m_qModels[s].reset(new CSurfaceRawModel);
    // These arrays run parallel to m_qModels and are indexed by surface number without a range
    // check, so all of them must be resized together with m_nSurfaceCount.
    m_qVertices.resize(n);
    m_qNormals.resize(n);
    m_qBorderFlags.resize(n);
    m_qWireIndices.resize(n);
    m_qTriangleIndices.resize(n);
    m_qOutlineIndices.resize(n);
    Invalidate();
}

QPair<qint64, qint64> CPhantomDrawable::GetGridSize(qint64 nSurface) const
{
    return qMakePair(GetSegmentCount(nSurface), GetRingCount(nSurface));
}

DVector3D CPhantomDrawable::GetPoint(qint64 i, qint64 j, qint64 nSurface) const
{
    // i and j count from 1, as in ComputePoint. The point comes from the shape's formula and not
    // from m_qVertices, so it is in local coordinates and does not depend on a previous build.
    DVector3D d;
    ComputePoint(d, i, j, nSurface);
    return d;
}

STransform CPhantomDrawable::GetGridTransform() const
{
    // Without an owning item the result is a default-constructed STransform.
    STransform t;
    if (const CItem* pItem = CSimulationManager::Instance()->FindItem(OwnerSimulationId(), OwnerItemId())) {
        t.m_dMatrix = pItem->GetGridTransform();
        t.Refresh();
    }
    return t;
}

bool CPhantomDrawable::NeedsUpdate()
{
    // This test has to agree with the reset condition in UpdateGeometry. If only one of them is
    // extended, an update is either requested without effect or not requested at all.
    const bool bLists = UseDisplayLists();
    if (!bLists)
        for (const auto& p : m_qModels)
            if (p->IsNull())
                return true;
    // m_nBuiltPath is -1 until the first Draw, then 1 for display lists and 0 for buffers. What
    // was built for one path is of no use to the other, so a switch counts as a change even when
    // the shape is the same.
    if (m_nBuiltPath != -1 && m_nBuiltPath != int(bLists))
        return true;
    const double t = PhantomTime(OwnerViewId(), OwnerSimulationId());
    return !(t == GetTimeCode()) || !m_bGeometryBuilt;
}

void CPhantomDrawable::UpdateGeometry()
{
    const bool bLists = UseDisplayLists();
    const double t = PhantomTime(OwnerViewId(), OwnerSimulationId());
    bool bReset = !(t == GetTimeCode()) || (m_nBuiltPath != -1 && m_nBuiltPath != int(bLists));
    if (!bLists)
        for (const auto& p : m_qModels)
            bReset = bReset || p->IsNull();
    // The same three reasons as in NeedsUpdate: another time, another drawing path, or a null
    // model on the buffer path. The time is stored once the old geometry has been invalidated, so
    // the next call compares with the time this build belongs to.
    if (bReset) {
        Invalidate();
        StoreTimeCode(t);
    }
    // BuildGeometry does not set the flag; Draw does, once the lists or buffers exist. Calls that
    // come before that Draw therefore build again.
    if (!m_bGeometryBuilt)
        BuildGeometry();
}

void CPhantomDrawable::BuildGeometry()
{
    const STransform t = GetGridTransform();
    m_modelMatrix = t.m_qMatrixF;
    // The surfaces come first, because the bounds and the picks below read the vertex and index
    // arrays that BuildSurface fills.
    for (qint64 s = 0; s < m_nSurfaceCount; ++s)
        BuildSurface(s);

    // Bounds in local coordinates over every surface, shown or not, then
    // the box of their transformed corners.
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    // The box starts inverted, so the first finite point sets both corners.
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    for (const QVector<DVector3D>& q : qAsConst(m_qVertices))
        for (const DVector3D& p : q)
            if (PhantomFinite(p))
                ExtendBoundsByPoint(p);
    // The points were collected in local coordinates, so the box is transformed before the pick
    // tree receives it. The pick vertices added below are passed with the same transform t.
    TransformBounds(t);
    PickTree().Clear();
    PickTree().SetBounds(m_boundsMin, m_boundsMax);

    const IVector3D nOne(1, 1, 1);
    for (int s = 0; s < int(m_nSurfaceCount); ++s) {
        const QVector<DVector3D>& qPoints = m_qVertices[s];
        const QVector<quint32>& qOutline = m_qOutlineIndices[s];
        bool bFinite = true;
        for (const DVector3D& p : qPoints)
            bFinite = bFinite && PhantomFinite(p);
        // The accumulator is reset before each run of points, lines or triangles, so that a new
        // run does not continue with vertices left over from the previous one.
        ResetPickAccumulator();
        // With outlines on, only points of the outline can be picked, otherwise each finite grid
        // point. Points are tested one by one, so a single bad point does not remove the others.
        if (!m_bDrawOutlines) {
            for (const DVector3D& p : qPoints)
                if (PhantomFinite(p))
                    AddPickVertex(p, nOne, 0, t, false);
        } else {
            for (int k = qOutline.size() - 1; k >= 0; --k)
                if (PhantomFinite(qPoints[int(qOutline[k])]))
                    AddPickVertex(qPoints[int(qOutline[k])], nOne, 0, t, false);
        }
        // Lines and faces only over a surface whose points are all numbers.
        if (!bFinite)
            continue;
        // If both wireframe and outlines are on, the outline indices are the ones used for
        // picking.
        if (m_bDrawWireframe || m_bDrawOutlines) {
            ResetPickAccumulator();
            for (quint32 v : (m_bDrawOutlines ? qOutline : m_qWireIndices[s]))
                AddPickVertex(qPoints[int(v)], nOne, 3, t, false);
        }
        if (m_bDrawShaded) {
            ResetPickAccumulator();
            for (quint32 v : qAsConst(m_qTriangleIndices[s]))
                AddPickVertex(qPoints[int(v)], nOne, 4, t, false);
        }
    }
    ResetPickAccumulator();
}

void CPhantomDrawable::BuildSurface(qint64 nSurface)
{
    const int s = int(nSurface);
    const qint64 v = GetSegmentCount(nSurface);
    const qint64 w = GetRingCount(nSurface);
    // The counts come from the shapes (bounded by the detail level, or by the
    // fan's point list); a grid that cannot be indexed by 32 bits is left empty.
    const bool bEmpty = v < 1 || w < 1 || v > (qint64(INT_MAX) / 8) / w;
    const int n = bEmpty ? 0 : int(v * w);
    QVector<DVector3D>& qPoints = m_qVertices[s];
    QVector<float>& qFlags = m_qBorderFlags[s];
    QVector<DVector3D>& qNormals = m_qNormals[s];
    qPoints.resize(n);
    qFlags.resize(n);
    qNormals.resize(n);
    // Old indices would point into vertex arrays that are now empty, so they are cleared too. A
    // fan without points comes here for its two caps.
    if (n == 0) {
        m_qWireIndices[s].clear();
        m_qTriangleIndices[s].clear();
        m_qOutlineIndices[s].clear();
        return;
    }
    for (qint64 i = 1; i <= v; ++i) {
        for (qint64 j = 1; j <= w; ++j) {
            // Points are stored row by row with w points to a row: for w = 2, i = 3 and j = 1 give
            // index 4. The normals and the lattice indices use the same layout.
            const int nIndex = int((i - 1) * w + (j - 1));
            ComputePoint(qPoints[nIndex], i, j, nSurface);
            // The flag marks the rim of the grid. On a grid with two rings, as in the cylinder,
            // the ellipse and the fan, each point has j = 1 or j = w, so all flags are 1.
            qFlags[nIndex] = (i == 1 || i == v || j == 1 || j == w) ? 1.0f : 0.0f;
        }
    }

    // A cell needs two rows and two columns; below that r + 1 or c + 1 would leave the grid.
    if (m_bDrawShaded && v >= 2 && w >= 2) {
        // Each point takes the normal of the cell whose first corner it is;
        // the last row and column reuse the cell before them.
        auto P = [&](qint64 r, qint64 c) -> const DVector3D& { return qPoints[int((r - 1) * w + (c - 1))]; };
        const DVector3D dZero;
        for (qint64 i = 1; i <= v; ++i) {
            const qint64 r = i == v ? v - 1 : i;
            for (qint64 j = 1; j <= w; ++j) {
                const qint64 c = j == w ? w - 1 : j;
                const DVector3D& A = P(r, c);
                const DVector3D& B = P(r + 1, c);
                const DVector3D& C = P(r, c + 1);
                const DVector3D& D = P(r + 1, c + 1);
                // p is the normal at corner A and q the one at the opposite corner D, with the
                // edges ordered so that both point the same way on a flat cell. Where an edge has
                // collapsed, as at the centre of a cap where A equals B, one of them is zero and
                // the other replaces it. Otherwise the two are averaged.
                const DVector3D p = (B - A).Normalized().Cross((C - A).Normalized());
                const DVector3D q = (C - D).Normalized().Cross((B - D).Normalized());
                const DVector3D a = p == dZero ? q : p;
                const DVector3D b = q == dZero ? a : q;
                qNormals[int((i - 1) * w + (j - 1))] = (a + b).Normalized();
            }
        }
    } else {
        // Nothing is lit in this case, but the upload still takes one normal per point, so the
        // array is filled with a constant.
        qNormals.fill(DVector3D(0, 0, 1));
    }
    // All three lists are built whatever the draw flags say, because picking, ExtendBounds and the
    // two drawing paths each choose among them later.
    BuildLatticeIndices(v, w, &m_qTriangleIndices[s], &m_qWireIndices[s], &m_qOutlineIndices[s]);
}

void CPhantomDrawable::ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView)
{
    // Only the vertices of the last build are visited, so before the first build the box stays as
    // it was passed in. The owner's transform is fetched again here and does not come from
    // m_modelMatrix.
    const QMatrix4x4 m = qView * GetGridTransform().m_qMatrixF;
    for (int s = 0; s < int(m_nSurfaceCount); ++s) {
        const QVector<DVector3D>& qPoints = m_qVertices[s];
        for (quint32 v : (m_bDrawOutlines ? m_qOutlineIndices[s] : m_qWireIndices[s]))
            if (int(v) < qPoints.size())
                ExtendBoxByMappedPoint(pMin, pMax, m, qPoints[int(v)]);
    }
}

void CPhantomDrawable::GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex,
                                   QString& sVariable, double& dValue, QString& sText)
{
    // A phantom carries no variable of its own, so a hit yields just the position. The other
    // outputs are reset so that nothing from an earlier pick stays in them.
    dPosition = qHit.m_dPosition;
    nIndex = IVector3D(0, 0, 0);
    sVariable.clear();
    dValue = DBL_MAX;
    sText.clear();
}

// ------------------------------------------------------------------ drawing

void CPhantomDrawable::SetShaderUniforms()
{
    // The selected and preview states are kept in members because DrawModels needs them to restore
    // the highlight after drawing faces.
    if (CSurfaceShaderProgram* pProgram = GetDrawProgram(*this))
        PhantomPrepareProgram(pProgram, *this, true, m_bSelectedState, m_bPreviewState);
}

void CPhantomDrawable::BuildPointList()
{
    int nList = -1;
    if (!PhantomBeginList(*this, nList))
        return;
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    // Attributes set between glNewList and glEndList are recorded in the list. Each call of the
    // list thus sets its own normal and outline flag and does not depend on what was drawn before.
    pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
    pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, 0.0f, 0.0f, 1.0f);
    for (const QVector<DVector3D>& qPoints : qAsConst(m_qVertices)) {
        if (qPoints.isEmpty())
            continue;
        pGl->glBegin(GL_POINTS);
        for (const DVector3D& p : qPoints)
            EmitVertex(p);
        pGl->glEnd();
    }
    pGl->glEndList();
    m_nDisplayLists[ListPoints] = nList;
}

void CPhantomDrawable::BuildOutlineList()
{
    int nList = -1;
    if (!m_bDrawOutlines || !PhantomBeginList(*this, nList))
        return;
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, 0.0f, 0.0f, 1.0f);
    pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 1.0f);
    for (int s = 0; s < int(m_nSurfaceCount); ++s) {
        if (m_qOutlineIndices[s].isEmpty())
            continue;
        pGl->glBegin(GL_LINE_STRIP);
        for (quint32 v : qAsConst(m_qOutlineIndices[s]))
            EmitVertex(m_qVertices[s][int(v)]);
        pGl->glEnd();
    }
    pGl->glEndList();
    m_nDisplayLists[ListOutline] = nList;
}

void CPhantomDrawable::BuildWireList()
{
    int nList = -1;
    // The wire list is also needed for a phantom that is just shaded, because DrawLists draws the
    // wires of a shaded phantom when bPass is true.
    if (!(m_bDrawShaded || m_bDrawWireframe) || !PhantomBeginList(*this, nList))
        return;
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, 0.0f, 0.0f, 1.0f);
    for (int s = 0; s < int(m_nSurfaceCount); ++s) {
        if (m_qWireIndices[s].isEmpty())
            continue;
        pGl->glBegin(GL_LINE_STRIP);
        for (quint32 v : qAsConst(m_qWireIndices[s])) {
            // The flag has to be set before the vertex is emitted, since OpenGL takes the current
            // attribute values at that moment.
            pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, m_qBorderFlags[s][int(v)]);
            EmitVertex(m_qVertices[s][int(v)]);
        }
        pGl->glEnd();
    }
    pGl->glEndList();
    m_nDisplayLists[ListLines] = nList;
}

void CPhantomDrawable::BuildTriangleList()
{
    int nList = -1;
    if (!m_bDrawShaded || !PhantomBeginList(*this, nList))
        return;
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
    for (int s = 0; s < int(m_nSurfaceCount); ++s) {
        if (m_qTriangleIndices[s].isEmpty())
            continue;
        pGl->glBegin(GL_TRIANGLES);
        for (quint32 v : qAsConst(m_qTriangleIndices[s])) {
            const DVector3D& n = m_qNormals[s][int(v)];
            pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, float(n.x), float(n.y), float(n.z));
            EmitVertex(m_qVertices[s][int(v)]);
        }
        pGl->glEnd();
    }
    pGl->glEndList();
    m_nDisplayLists[ListTriangles] = nList;
}

void CPhantomDrawable::UploadBuffers()
{
    for (int s = 0; s < int(m_nSurfaceCount); ++s) {
        CSurfaceRawModel& m = *m_qModels[size_t(s)];
        PhantomUploadVertices(m, m_qVertices[s], m_qNormals[s], m_qBorderFlags[s]);
        // Without vertices there is nothing for indices to refer to. The counts were already
        // cleared, so skipping the index upload leaves the model with nothing to draw.
        if (!m.m_bHasGeometry)
            continue;
        PhantomUploadIndices(m, m_qWireIndices[s], 0, m.m_nEdgeCount);
        PhantomUploadIndices(m, m_qTriangleIndices[s], 1, m.m_nTriangleCount);
        PhantomUploadIndices(m, m_qOutlineIndices[s], 2, m.m_nOutlineCount);
    }
    // Set even if some surfaces are empty; otherwise these would cause a fresh upload at each
    // draw.
    m_bGeometryBuilt = true;
}

void CPhantomDrawable::CallList(int nSlot)
{
    CallDisplayList(m_nDisplayLists[nSlot], *this);
}

void CPhantomDrawable::DrawLists(CSurfaceShaderProgram* pProgram, bool bPass)
{
    if (m_bDrawNodes || m_bNodeVisible) {
        PhantomWireState(pProgram, *this);
        CallList(ListPoints);
    }
    // bPass splits a shaded phantom in two: true draws its wires, false its faces. Wireframe and
    // outlines are drawn in both passes, and in this method the outline takes the place of the
    // wires.
    if ((bPass && m_bDrawShaded) || m_bDrawWireframe || m_bDrawOutlines) {
        PhantomWireState(pProgram, *this);
        CallList(m_bDrawOutlines ? ListOutline : ListLines);
    }
    if (m_bDrawShaded && !bPass) {
        PhantomFillState(pProgram, *this);
        CallList(ListTriangles);
    }
}

void CPhantomDrawable::DrawModels(CSurfaceShaderProgram* pProgram, bool bPass)
{
    // The numbers are the index slots filled by UploadBuffers: 2 holds the outline and 0 the
    // wires. With outlines on, nodes thus appear along the outline alone, matching the points that
    // can be picked.
    const int nPointSlot = m_bDrawOutlines ? 2 : 0;
    // A selected or previewed phantom draws its points and lines opaque; otherwise they use the
    // alpha of its look.
    const float fRestoreAlpha = (m_bSelectedState || m_bPreviewState) ? 1.0f : float(Look().m_dAlphaValue);
    for (int s = 0; s < int(m_nSurfaceCount); ++s) {
        CSurfaceRawModel& m = *m_qModels[size_t(s)];
        if (!IsSurfaceShown(s) || !m.m_bHasGeometry)
            continue;
        m.Bind();
        if (m_bDrawNodes || m_bNodeVisible) {
            PhantomWireState(pProgram, *this);
            m.DrawPoints(nPointSlot);
        }
        if (m_bDrawOutlines && m.m_nOutlineCount > 0) {
            PhantomWireState(pProgram, *this);
            m.DrawOutline();
        }
        if ((m_bDrawWireframe || (bPass && m_bDrawShaded)) && m.m_nEdgeCount > 0) {
            PhantomWireState(pProgram, *this);
            m.DrawEdges(GL_LINE_STRIP);
        }
        if (m_bDrawShaded && !bPass && m.m_nTriangleCount > 0) {
            PhantomFillState(pProgram, *this);
            m.DrawTriangles();
            // PhantomFillState switched the highlight off and set the face alpha. The next surface
            // in the loop starts with points and lines, so both are restored here; without this
            // only the first surface would show the highlight.
            pProgram->SetHighlighted(m_bPreviewState);
            pProgram->SetSelected(m_bSelectedState);
            pProgram->SetAlphaValue(fRestoreAlpha);
        }
        m.Release();
    }
}

void CPhantomDrawable::Draw(bool bPass)
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram || !LegacyGl())
        return;
    // This must come before the drawing calls: besides the uniforms it refreshes m_bSelectedState
    // and m_bPreviewState, which DrawModels reads.
    SetShaderUniforms();
    const bool bLists = UseDisplayLists();
    if (bLists) {
        if (!m_bGeometryBuilt) {
            ++m_nRevision;
            // The old lists go first, because the builders overwrite the handles in
            // m_nDisplayLists and the lists behind them could no longer be released.
            DeleteDisplayLists();
            BuildPointList();
            BuildOutlineList();
            BuildWireList();
            BuildTriangleList();
            m_bGeometryBuilt = true;
        }
    } else {
        // Create runs at each draw, before any upload, so that models added by a larger surface
        // count are covered as well.
        for (const auto& p : m_qModels)
            p->Create();
        if (!m_bGeometryBuilt) {
            ++m_nRevision;
            UploadBuffers();
        }
    }
    // Recorded for NeedsUpdate and UpdateGeometry, which detect a change of path by it. The built
    // flag is shared by both paths, so after a switch it is UpdateGeometry that has to clear it
    // before the next Draw.
    m_nBuiltPath = int(bLists);
    // Kept as a callable because a mirrored phantom is drawn a second time with the same path and
    // pass.
    auto DrawOnce = [&]() {
        if (bLists)
            DrawLists(pProgram, bPass);
        else
            DrawModels(pProgram, bPass);
    };
    DrawOnce();
    if (m_bMirrored)
        DrawMirroredCopy(pProgram, *this, DrawOnce);
}

// ----------------------------------------------------------------- cylinder

CCylinderDrawable::CCylinderDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
    : CPhantomDrawable(nSimulationId, nViewId, nItemId, 4)
{
}

CCylinderDrawable::CCylinderDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, double dStartInner,
                                     double dStartOuter, double dEndInner, double dEndOuter, double dSpan)
    : CPhantomDrawable(nSimulationId, nViewId, nItemId, 4)
{
    // The result of PhantomStore is ignored here, as the base constructor has already invalidated
    // the drawable.
    PhantomStore(m_dStartInner, dStartInner);
    PhantomStore(m_dStartOuter, dStartOuter);
    PhantomStore(m_dEndInner, dEndInner);
    PhantomStore(m_dEndOuter, dEndOuter);
    PhantomStore(m_dSpan, dSpan);
}

qint64 CCylinderDrawable::GetSegmentCount(qint64) const
{
    return 18 * DetailLevel() + 18;
}

qint64 CCylinderDrawable::GetRingCount(qint64) const
{
    return 2;
}

bool CCylinderDrawable::IsSurfaceShown(qint64 nSurface) const
{
    switch (nSurface) {
    case 0:
        return true;
    case 1:
        // The inner wall disappears when both inner radii are 0, since it would shrink to the
        // axis. The end rings below are left out when their two radii are equal and the ring has
        // no width: a cone tip with 0 and 0 has no start ring.
        return m_dStartInner != 0.0 || m_dEndInner != 0.0;
    case 2:
        return m_dStartInner != m_dStartOuter;
    case 3:
        return m_dEndInner != m_dEndOuter;
    default:
        return false;
    }
}

void CCylinderDrawable::ComputePoint(DVector3D& dPoint, qint64 i, qint64 j, qint64 nSurface) const
{
    const qint64 v = GetSegmentCount(nSurface);
    const bool bFirst = j == 1;
    double x = 0.0;
    double r = 0.0;
    // Surface 0 is the outer wall, 1 the inner wall, 2 the ring at x = 0 and 3 the ring at x =
    // m_dSpan. On a wall j runs along the axis, on a ring from the inner to the outer radius.
    // Different start and end radii give a cone.
    switch (nSurface) {
    case 0:
        x = bFirst ? 0.0 : m_dSpan;
        r = bFirst ? m_dStartOuter : m_dEndOuter;
        break;
    case 1:
        x = bFirst ? 0.0 : m_dSpan;
        r = bFirst ? m_dStartInner : m_dEndInner;
        break;
    case 2:
        r = bFirst ? m_dStartInner : m_dStartOuter;
        break;
    case 3:
        x = m_dSpan;
        r = bFirst ? m_dEndInner : m_dEndOuter;
        break;
    default:
        dPoint = DVector3D();
        return;
    }
    // The angle runs from 0 to a full turn with both ends included, so the first and last point
    // coincide and close the seam. At 18 points there are 17 facets.
    const double dTheta = double(i - 1) / double(v - 1) * PhantomTwoPi;
    dPoint = DVector3D(x, r * std::cos(dTheta), r * std::sin(dTheta));
}

void CCylinderDrawable::SetR0(double dInner, double dOuter)
{
    // The pair is skipped only if both radii are equal within the tolerance. Otherwise the single
    // setters decide by exact comparison: going from (1, 2) to (1, 3) leaves the inner radius
    // alone and stores the outer one.
    if (PhantomNearlyEqual(m_dStartInner, dInner) && PhantomNearlyEqual(m_dStartOuter, dOuter))
        return;
    SetStartInnerRadius(dInner);
    SetStartOuterRadius(dOuter);
}

void CCylinderDrawable::SetR1(double dInner, double dOuter)
{
    if (PhantomNearlyEqual(m_dEndInner, dInner) && PhantomNearlyEqual(m_dEndOuter, dOuter))
        return;
    SetEndInnerRadius(dInner);
    SetEndOuterRadius(dOuter);
}

void CCylinderDrawable::SetStartInnerRadius(double d)
{
    if (PhantomStore(m_dStartInner, d))
        Invalidate();
}

void CCylinderDrawable::SetStartOuterRadius(double d)
{
    if (PhantomStore(m_dStartOuter, d))
        Invalidate();
}

void CCylinderDrawable::SetEndInnerRadius(double d)
{
    if (PhantomStore(m_dEndInner, d))
        Invalidate();
}

void CCylinderDrawable::SetEndOuterRadius(double d)
{
    if (PhantomStore(m_dEndOuter, d))
        Invalidate();
}

void CCylinderDrawable::SetSpan(double d)
{
    if (PhantomStore(m_dSpan, d))
        Invalidate();
}

// ---------------------------------------------------------------- ellipsoid

CEllipsoidDrawable::CEllipsoidDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
    : CPhantomDrawable(nSimulationId, nViewId, nItemId, 1)
{
}

CEllipsoidDrawable::CEllipsoidDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, double dA, double dB)
    : CPhantomDrawable(nSimulationId, nViewId, nItemId, 1)
{
    PhantomStore(m_dA, dA);
    PhantomStore(m_dB, dB);
}

qint64 CEllipsoidDrawable::GetSegmentCount(qint64) const
{
    return 36 * DetailLevel() + 36;
}

qint64 CEllipsoidDrawable::GetRingCount(qint64) const
{
    return 36 * DetailLevel() + 36;
}

bool CEllipsoidDrawable::IsSurfaceShown(qint64 nSurface) const
{
    return nSurface == 0;
}

void CEllipsoidDrawable::ComputePoint(DVector3D& dPoint, qint64 i, qint64 j, qint64 nSurface) const
{
    if (nSurface != 0) {
        dPoint = DVector3D();
        return;
    }
    const qint64 v = GetSegmentCount(nSurface);
    const qint64 w = GetRingCount(nSurface);
    // x runs from -A to +A and is shifted by A at the end, so the body starts at the local origin:
    // for A = 2, j = 1 gives (0, 0, 0) and j = w gives (4, 0, 0). At both poles the radius is 0
    // and the points of all segments coincide.
    const double x = double(j - 1) * 2.0 * m_dA / double(w - 1) - m_dA;
    // t is the same position scaled to -1..1. For A = 0 all x are 0 and t alone varies the radius,
    // which leaves a flat disc of radius B.
    const double t = double(j - 1) * 2.0 / double(w - 1) - 1.0;
    const double dRho = m_dB * PhantomRootFactor(x, m_dA, t);
    const double dTheta = double(i - 1) / double(v - 1) * PhantomTwoPi;
    dPoint = DVector3D(x + m_dA, dRho * std::cos(dTheta), dRho * std::sin(dTheta));
}

void CEllipsoidDrawable::SetSemiAxisA(double d)
{
    if (PhantomStore(m_dA, d))
        Invalidate();
}

void CEllipsoidDrawable::SetSemiAxisB(double d)
{
    if (PhantomStore(m_dB, d))
        Invalidate();
}

// ------------------------------------------------------------------ ellipse

CEllipseDrawable::CEllipseDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
    : CPhantomDrawable(nSimulationId, nViewId, nItemId, 3)
{
}

CEllipseDrawable::CEllipseDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, double dA, double dB,
                                   double dSpan)
    : CPhantomDrawable(nSimulationId, nViewId, nItemId, 3)
{
    PhantomStore(m_dA, dA);
    PhantomStore(m_dB, dB);
    PhantomStore(m_dSpan, dSpan);
}

qint64 CEllipseDrawable::GetSegmentCount(qint64) const
{
    // The count must stay odd, because ComputePoint splits the rim into two halves that meet at
    // one point: levels 0 to 3 give 37, 73, 109 and 145.
    return 36 * DetailLevel() + 37;
}

qint64 CEllipseDrawable::GetRingCount(qint64) const
{
    return 2;
}

bool CEllipseDrawable::IsSurfaceShown(qint64 nSurface) const
{
    return nSurface >= 0 && nSurface <= 2;
}

void CEllipseDrawable::ComputePoint(DVector3D& dPoint, qint64 i, qint64 j, qint64 nSurface) const
{
    if (nSurface < 0 || nSurface > 2) {
        dPoint = DVector3D();
        return;
    }
    // The rim runs over the upper half from x' = -A to +A, then back over
    // the lower half; the count is odd, so both halves have h points.
    const qint64 n = GetSegmentCount(nSurface);
    // For n = 37, h is 19: i = 1 lies at x' = -A and i = 19 at +A. The lower half continues with i
    // = 20 at A - 2A/18 and ends with i = 37 at -A again, which closes the rim on its first point.
    const qint64 h = (n + 1) / 2;
    const double A = m_dA;
    double x = 0.0;
    double y = 0.0;
    if (i <= h) {
        x = 2.0 * A * double(i - 1) / double(h - 1) - A;
        y = m_dB * PhantomRootFactor(x, A, 2.0 * double(i - 1) / double(h - 1) - 1.0);
    } else {
        x = A - double(i - h) * 2.0 * A / double(n - h);
        y = -m_dB * PhantomRootFactor(x, A, 1.0 - double(i - h) * 2.0 / double(n - h));
    }
    // The shift by A places the rim's first point at the local origin and its centre at (A, 0).
    const DVector3D dRim(x + A, y, 0.0);
    const double z = nSurface == 2 ? m_dSpan : 0.0;
    // Surface 0 is the side wall, extruded along z from 0 to the span. Surfaces 1 and 2 are the
    // caps at z = 0 and z = span, with the centre at j = 1 and the rim at j = 2.
    if (nSurface == 0)
        dPoint = DVector3D(dRim.x, dRim.y, j == 1 ? 0.0 : m_dSpan);
    else
        dPoint = j == 1 ? DVector3D(A, 0.0, z) : DVector3D(dRim.x, dRim.y, z);
}

void CEllipseDrawable::SetSemiAxisA(double d)
{
    if (PhantomStore(m_dA, d))
        Invalidate();
}

void CEllipseDrawable::SetSemiAxisB(double d)
{
    if (PhantomStore(m_dB, d))
        Invalidate();
}

void CEllipseDrawable::SetSpan(double d)
{
    if (PhantomStore(m_dSpan, d))
        Invalidate();
}

// ---------------------------------------------------------------------- fan

CFanDrawable::CFanDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
    : CPhantomDrawable(nSimulationId, nViewId, nItemId, 5),
      m_qPoints({DVector3D(0, 0, 0), DVector3D(0, 1, 0), DVector3D(1, 0, 0)})
{
    // Three points need 3 + 2 surfaces, which is the 5 passed to the base. For these points the
    // normal comes out as (0, 0, 1).
    ComputeNormal();
}

CFanDrawable::CFanDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, const QVector<DVector3D>& qPoints,
                           double dSpan)
    : CPhantomDrawable(nSimulationId, nViewId, nItemId, 2), m_dNormal(1, 0, 0)
{
    // The base starts with two surfaces, which fits an empty point list. SetPoints raises the
    // count for a list it accepts. With fewer than three points the normal stays at the initial
    // (1, 0, 0).
    PhantomStore(m_dSpan, dSpan);
    SetPoints(qPoints);
}

void CFanDrawable::ComputeNormal()
{
    // Reads the first three points, so callers must make sure that there are at least three. The
    // order of the cross product fixes to which side the span extends.
    const DVector3D& p0 = m_qPoints[0];
    m_dNormal = (m_qPoints[2] - p0).Cross(m_qPoints[1] - p0).Normalized();
}

qint64 CFanDrawable::GetSegmentCount(qint64 nSurface) const
{
    // The two caps have one row per polygon point; each side face is a single cell of 2 by 2
    // points.
    return nSurface < 2 ? m_qPoints.size() : 2;
}

qint64 CFanDrawable::GetRingCount(qint64) const
{
    return 2;
}

bool CFanDrawable::IsSurfaceShown(qint64 nSurface) const
{
    return nSurface >= 0 && nSurface < m_qPoints.size() + 2;
}

void CFanDrawable::ComputePoint(DVector3D& dPoint, qint64 i, qint64 j, qint64 nSurface) const
{
    const qint64 n = m_qPoints.size();
    dPoint = DVector3D();
    // The bounds on nSurface and i keep the indexing below inside the list, and n = 0 would also
    // make the remainder a division by zero.
    if (n == 0 || nSurface < 0 || nSurface > n + 1 || i < 1)
        return;
    const DVector3D o = m_dNormal * m_dSpan;
    // Surface 0 lies in the polygon itself, surface 1 is moved along the normal by the span, and a
    // side face joins the two with j = 1 on the polygon and j = 2 on the moved edge.
    const DVector3D dOffset = (nSurface == 1 || (nSurface >= 2 && j != 1)) ? o : DVector3D();
    if (nSurface < 2) {
        // A cap: a fan from the first point over the polygon.
        if (i > n)
            return;
        // With j = 1 fixed to the first point, each cell becomes a triangle. For four points the
        // cells span (p0, p0, p1), (p0, p1, p2) and (p0, p2, p3); the first has no area.
        dPoint = (j == 1 ? m_qPoints[0] : m_qPoints[int(i - 1)]) + dOffset;
        return;
    }
    // Side face nSurface starts at point nSurface - 2, and the remainder closes the polygon: with
    // n = 3, surface 4 joins point 2 to point 0.
    const qint64 m = (i + nSurface - 3) % n;
    dPoint = m_qPoints[int(m)] + dOffset;
}

void CFanDrawable::SetSpan(double d)
{
    if (PhantomStore(m_dSpan, d))
        Invalidate();
}

void CFanDrawable::SetPoints(const QVector<DVector3D>& qPoints)
{
    // The sharing test is cheap and saves comparing the elements when both lists use the same
    // data.
    if (qPoints.isSharedWith(m_qPoints) || qPoints == m_qPoints)
        return;
    // A point that is not a number would spoil the normal, the bounds and
    // the picks of the whole fan: such a list is not taken.
    for (const DVector3D& p : qPoints)
        if (!PhantomFinite(p))
            return;
    m_qPoints = qPoints;
    // Fewer than three points define no plane, so the previous normal is kept.
    if (m_qPoints.size() > 2)
        ComputeNormal();
    // This also invalidates the drawable when the number of points is the same, so moved points
    // need no extra call.
    SetSurfaceCount(qint64(m_qPoints.size()) + 2);
}

// ------------------------------------------------------------------- region

namespace {

// A coordinate that is not a number bounds nothing.
DVector3D RegionCorner(const DVector3D& d)
{
    DVector3D r = d;
    // Infinities are replaced as well as NaN. From here on the sides can be compared with ==,
    // which a NaN would fail even against itself.
    for (int a = 0; a < 3; ++a)
        if (!std::isfinite(r[a]))
            r[a] = CRegionDrawable::Unbounded;
    return r;
}

} // namespace

CRegionDrawable::CRegionDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, const DVector3D& dStart,
                                 const DVector3D& dEnd)
    : CDrawable(2, nSimulationId, nViewId, nItemId),
      m_dStart(RegionCorner(dStart)),
      m_dEnd(RegionCorner(dEnd)),
      m_pModel(new CSurfaceRawModel)
{
    Invalidate();
}

CRegionDrawable::~CRegionDrawable() = default;

void CRegionDrawable::SetStartEnd(const DVector3D& dStart, const DVector3D& dEnd)
{
    // The corners are cleaned before the comparison, so passing the same non-finite values again
    // does not cause a rebuild.
    const DVector3D s = RegionCorner(dStart);
    const DVector3D e = RegionCorner(dEnd);
    if (s == m_dStart && e == m_dEnd)
        return;
    m_dStart = s;
    m_dEnd = e;
    Invalidate();
}

bool CRegionDrawable::NeedsUpdate()
{
    const bool bLists = UseDisplayLists();
    const double t = PhantomTime(OwnerViewId(), OwnerSimulationId());
    // The same conditions as in UpdateGeometry below, here without changing anything; the two have
    // to stay in step.
    if (!(t == GetTimeCode()) || (!bLists && m_pModel->IsNull()))
        return true;
    if (m_nBuiltPath != -1 && m_nBuiltPath != int(bLists))
        return true;
    return !m_bGeometryBuilt;
}

void CRegionDrawable::UpdateGeometry()
{
    const bool bLists = UseDisplayLists();
    const double t = PhantomTime(OwnerViewId(), OwnerSimulationId());
    if (!(t == GetTimeCode()) || (!bLists && m_pModel->IsNull())
        || (m_nBuiltPath != -1 && m_nBuiltPath != int(bLists))) {
        Invalidate();
        StoreTimeCode(t);
    }
    if (!m_bGeometryBuilt)
        BuildGeometry();
}

void CRegionDrawable::BuildGeometry()
{
    const STransform t = GetGridTransform();
    m_modelMatrix = t.m_qMatrixF;
    DVector3D dMin(DBL_MAX, DBL_MAX, DBL_MAX);
    DVector3D dMax(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    // Only real limits enter the bounds. A side pair such as 5 and Unbounded gives 5 for both
    // minimum and maximum, and an axis without limits keeps the inverted start values.
    for (int a = 0; a < 3; ++a) {
        for (double d : {m_dStart[a], m_dEnd[a]}) {
            if (d == Unbounded)
                continue;
            dMin[a] = std::min(dMin[a], d);
            dMax[a] = std::max(dMax[a], d);
        }
    }
    m_boundsMin = dMin;
    m_boundsMax = dMax;
    PickTree().Clear();
    PickTree().SetBounds(m_boundsMin, m_boundsMax);

    DVector3D lo = m_dStart;
    DVector3D hi = m_dEnd;
    // Corners may come in any order, but only two real limits are swapped. Swapping an Unbounded
    // would turn an open upper side into an open lower one: start 3 with an open end has to reach
    // from 3 to FarSide.
    for (int a = 0; a < 3; ++a)
        if (lo[a] > hi[a] && lo[a] != Unbounded && hi[a] != Unbounded)
            std::swap(lo[a], hi[a]);
    DVector3D L = lo;
    DVector3D H = hi;
    for (int a = 0; a < 3; ++a) {
        if (L[a] == Unbounded)
            L[a] = -FarSide;
        if (H[a] == Unbounded)
            H[a] = FarSide;
    }

    // Each of the 6 faces has 4 corners of its own, since corners shared between faces could not
    // carry different normals. That makes 24 points, 6 * 4 * 2 = 48 edge indices and 6 * 2 * 3 =
    // 36 triangle indices.
    m_qVertices.resize(24);
    m_qNormals.resize(24);
    m_qBorderFlags.fill(1.0f, 24);
    m_qEdgeIndices.resize(48);
    m_qTriangleIndices.resize(36);
    // The corners of a face are numbered (low, low), (low, high), (high, low), (high, high) in the
    // axes b and c. The edges therefore go round as 0, 1, 3, 2, and the two triangles share the
    // diagonal from 1 to 2.
    static const int s_nEdges[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
    static const int s_nTriangles[2][3] = {{1, 0, 2}, {3, 1, 2}};
    const IVector3D nOne(1, 1, 1);
    for (int f = 0; f < 6; ++f) {
        // Two faces in a row belong to one axis, the even one on the low side. Face 3 has a = 1, b
        // = 2 and c = 0, so it is the high y side spanned by z and x.
        const int a = f / 2;
        const int b = (a + 1) % 3;
        const int c = (a + 2) % 3;
        const double dFace = (f % 2 == 0) ? L[a] : H[a];
        const double dB[4] = {L[b], L[b], H[b], H[b]};
        const double dC[4] = {L[c], H[c], L[c], H[c]};
        for (int k = 0; k < 4; ++k) {
            DVector3D& p = m_qVertices[4 * f + k];
            p[a] = dFace;
            p[b] = dB[k];
            p[c] = dC[k];
            DVector3D dNormal;
            dNormal[a] = 1.0;
            m_qNormals[4 * f + k] = dNormal;
            AddPickPoint(p, nOne, t, false, Unbounded);
        }
        for (int e = 0; e < 4; ++e) {
            const quint32 p0 = quint32(4 * f + s_nEdges[e][0]);
            const quint32 p1 = quint32(4 * f + s_nEdges[e][1]);
            m_qEdgeIndices[8 * f + 2 * e] = p0;
            m_qEdgeIndices[8 * f + 2 * e + 1] = p1;
            if (m_bDrawWireframe || m_bDrawOutlines) {
                // Each edge is a separate pair of points, so the accumulator starts afresh for
                // each one.
                ResetPickAccumulator();
                AddPickVertex(m_qVertices[int(p0)], nOne, 1, t, false);
                AddPickVertex(m_qVertices[int(p1)], nOne, 1, t, false);
            }
        }
        for (int r = 0; r < 2; ++r) {
            if (m_bDrawShaded)
                ResetPickAccumulator();
            for (int k = 0; k < 3; ++k) {
                const quint32 v = quint32(4 * f + s_nTriangles[r][k]);
                m_qTriangleIndices[6 * f + 3 * r + k] = v;
                if (m_bDrawShaded)
                    AddPickVertex(m_qVertices[int(v)], nOne, 4, t, false);
            }
        }
    }
    ResetPickAccumulator();
}

void CRegionDrawable::ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView)
{
    // Points on a far side (or on a finite side at the same distance) would
    // make the camera fit the far box: they are left out.
    const QMatrix4x4 m = qView * GetGridTransform().m_qMatrixF;
    for (const DVector3D& p : qAsConst(m_qVertices)) {
        // The exact comparison works because BuildGeometry assigns FarSide itself as the
        // coordinate. A region open on one side still contributes its finite corners; one that is
        // open at both ends of an axis contributes none and leaves the box unchanged.
        if (std::fabs(p.x) == FarSide || std::fabs(p.y) == FarSide || std::fabs(p.z) == FarSide)
            continue;
        ExtendBoxByMappedPoint(pMin, pMax, m, p);
    }
}

void CRegionDrawable::GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D&, QString&, double& dValue,
                                  QString& sText)
{
    dPosition = qHit.m_dPosition;
    dValue = DBL_MAX;
    sText.clear();
}

void CRegionDrawable::SetShaderUniforms()
{
    // The states are not kept, because a region has a single model and draws its faces last, so
    // there is no highlight to restore afterwards.
    bool bSelected = false;
    bool bPreview = false;
    if (CSurfaceShaderProgram* pProgram = GetDrawProgram(*this))
        PhantomPrepareProgram(pProgram, *this, false, bSelected, bPreview);
}

void CRegionDrawable::BuildPointList()
{
    int nList = -1;
    // The arrays are empty until the first BuildGeometry, and no list is opened for them.
    if (m_qVertices.isEmpty() || !PhantomBeginList(*this, nList))
        return;
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
    pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, 0.0f, 0.0f, 1.0f);
    pGl->glBegin(GL_POINTS);
    for (const DVector3D& p : qAsConst(m_qVertices))
        EmitVertex(p);
    pGl->glEnd();
    pGl->glEndList();
    m_nDisplayLists[ListPoints] = nList;
}

void CRegionDrawable::BuildLineList()
{
    int nList = -1;
    // One list of edges serves wireframe, outlines and the wires of a shaded region, so each of
    // these modes requires it.
    if (m_qVertices.isEmpty() || !(m_bDrawShaded || m_bDrawWireframe || m_bDrawOutlines)
        || !PhantomBeginList(*this, nList))
        return;
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
    pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, 0.0f, 0.0f, 1.0f);
    pGl->glBegin(GL_LINES);
    for (quint32 v : qAsConst(m_qEdgeIndices))
        EmitVertex(m_qVertices[int(v)]);
    pGl->glEnd();
    pGl->glEndList();
    m_nDisplayLists[ListLines] = nList;
}

void CRegionDrawable::BuildTriangleList()
{
    int nList = -1;
    if (m_qVertices.isEmpty() || !m_bDrawShaded || !PhantomBeginList(*this, nList))
        return;
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
    pGl->glBegin(GL_TRIANGLES);
    for (quint32 v : qAsConst(m_qTriangleIndices)) {
        const DVector3D& n = m_qNormals[int(v)];
        pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, float(n.x), float(n.y), float(n.z));
        EmitVertex(m_qVertices[int(v)]);
    }
    pGl->glEnd();
    pGl->glEndList();
    m_nDisplayLists[ListTriangles] = nList;
}

void CRegionDrawable::UploadBuffers()
{
    CSurfaceRawModel& m = *m_pModel;
    PhantomUploadVertices(m, m_qVertices, m_qNormals, m_qBorderFlags);
    // Slot 2 stays unused: a region draws its outline with the edge indices in slot 0.
    if (m.m_bHasGeometry) {
        PhantomUploadIndices(m, m_qEdgeIndices, 0, m.m_nEdgeCount);
        PhantomUploadIndices(m, m_qTriangleIndices, 1, m.m_nTriangleCount);
    }
    m_bGeometryBuilt = true;
}

void CRegionDrawable::CallList(int nSlot)
{
    CallDisplayList(m_nDisplayLists[nSlot], *this);
}

void CRegionDrawable::Draw(bool bPass)
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram || !LegacyGl())
        return;
    SetShaderUniforms();
    const bool bNodes = m_bDrawNodes || m_bNodeVisible;
    const bool bLines = (bPass && m_bDrawShaded) || m_bDrawWireframe || m_bDrawOutlines;
    // Faces are drawn when bPass is false and the wires of a shaded region when it is true, as for
    // the phantoms.
    const bool bFill = m_bDrawShaded && !bPass;
    const bool bLists = UseDisplayLists();
    m_nBuiltPath = int(bLists);
    if (bLists) {
        if (!m_bGeometryBuilt) {
            ++m_nRevision;
            DeleteDisplayLists();
            BuildPointList();
            BuildLineList();
            BuildTriangleList();
            m_bGeometryBuilt = true;
        }
        if (bNodes) {
            PhantomWireState(pProgram, *this);
            CallList(ListPoints);
        }
        if (bLines) {
            PhantomWireState(pProgram, *this);
            CallList(ListLines);
        }
        // The faces come last because PhantomFillState clears the highlight that points and lines
        // need.
        if (bFill) {
            PhantomFillState(pProgram, *this);
            CallList(ListTriangles);
        }
        return;
    }
    CSurfaceRawModel& m = *m_pModel;
    // Create has to come before UploadBuffers, which fills the model.
    m.Create();
    if (!m_bGeometryBuilt) {
        ++m_nRevision;
        UploadBuffers();
    }
    // Leaving before Bind keeps Bind and Release paired.
    if (!m.m_bHasGeometry)
        return;
    m.Bind();
    if (bNodes) {
        PhantomWireState(pProgram, *this);
        m.DrawPoints(0);
    }
    if (bLines && m.m_nEdgeCount > 0) {
        PhantomWireState(pProgram, *this);
        m.DrawEdges(GL_LINES);
    }
    if (bFill && m.m_nTriangleCount > 0) {
        PhantomFillState(pProgram, *this);
        m.DrawTriangles();
    }
    m.Release();
}
