/*
 * Draws polylines held as points in m_qPoints: a two-point segment from a raw model and a closed
 * loop in immediate mode. Both go through one shared constant-colour set-up and stop there when
 * the pass has no program. For the segment, moving a point clears the built flag, the update then
 * renews bounds and pick points, and the draw uploads the vertices and sets the flag again. The
 * loop keeps no such state and sends its points on every draw.
 */
#include "render/drawable/linedrawable.h"

#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawinghelpers.h"
#include "render/viewer/rawmodel.h"

#include <QOpenGLFunctions_2_1>

#include <algorithm>
#include <cfloat>

void CPointListDrawable::ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView)
{
    // Each point mapped through V x T, with the perspective division when
    // the bottom row is not (0, 0, 0, 1).
    const QMatrix4x4 M = qView * GetGridTransform().m_qMatrixF;
    // A bottom row of exactly (0, 0, 0, 1) gives w = 1, so the division is needed for projective
    // matrices alone.
    const bool bAffine = M(3, 0) == 0.0f && M(3, 1) == 0.0f && M(3, 2) == 0.0f && M(3, 3) == 1.0f;
    for (const DVector3D& p : m_qPoints) {
        double c[3];
        const double w = MapForBounds(M, p, c);
        // A point with w = 0 has no finite image; its undivided coordinates go into the box.
        if (!bAffine && w != 0.0)
            for (double& d : c)
                d /= w;
        for (int i = 0; i < 3; ++i) {
            pMin[i] = std::min(pMin[i], c[i]);
            pMax[i] = std::max(pMax[i], c[i]);
        }
    }
}

void CPointListDrawable::GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex,
                                     QString& sVariable, double& dValue, QString& sText)
{
    dPosition = qHit.m_dPosition;
    nIndex = IVector3D(0, 0, 0);
    sVariable.clear();
    dValue = DBL_MAX;
    sText.clear();
}

bool CPointListDrawable::SetupDraw()
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram)
        return false;
    SetupFlat(pProgram, *this, IsSelectionHighlighted(false), IsPreviewHighlighted(false));
    if (pProgram->GetConstColorLocation() != -1)
        pProgram->SetConstColor(Look().m_qWireframeColor);
    return true;
}

CLineDrawable::CLineDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
    : CPointListDrawable(nSimulationId, nViewId, nItemId), m_pModel(new CSurfaceRawModel)
{
    m_qPoints.resize(2);
    m_qOutlineValues = {0.0f, 0.0f};
    SetPoint(0, DVector3D(0, 0, 0));
    SetPoint(1, DVector3D(0, 1, 0));
}

CLineDrawable::~CLineDrawable() = default;

void CLineDrawable::SetPoint(int nIndex, const DVector3D& dPoint)
{
    if (nIndex < 0 || nIndex >= m_qPoints.size())
        return;
    m_qPoints[nIndex] = dPoint;
    m_bGeometryBuilt = false;
}

bool CLineDrawable::NeedsUpdate()
{
    return m_pModel->IsNull() || !m_bGeometryBuilt;
}

void CLineDrawable::UpdateGeometry()
{
    if (m_pModel->IsNull())
        Invalidate();
    // The flag is only read here. Draw sets it after the upload, so this update has to run before
    // Draw, or the new bounds and pick points would be passed over.
    if (m_bGeometryBuilt)
        return;
    m_modelMatrix = GetGridTransform().m_qMatrixF;
    const DVector3D& a = m_qPoints[0];
    const DVector3D& b = m_qPoints[1];
    m_boundsMin = DVector3D(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    m_boundsMax = DVector3D(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    PickTree().Clear();
    PickTree().SetBounds(m_boundsMin, m_boundsMax);
    ResetPickAccumulator();
    const STransform t;
    for (const DVector3D& p : m_qPoints)
        AddPickVertex(p, IVector3D(1, 1, 1), 1, t, false);
}

void CLineDrawable::Draw(bool)
{
    if (!SetupDraw())
        return;
    m_pModel->Create();
    if (!m_bGeometryBuilt) {
        // Tightly packed: three doubles make the stride of 24 bytes, and the outline value below
        // is one float of 4 bytes, for two vertices each.
        m_pModel->SetVertexAttribute(0, 3, 24, 2, m_qPoints.constData(), GL_DOUBLE);
        m_pModel->SetVertexAttribute(4, 1, 4, 2, m_qOutlineValues.constData(), GL_FLOAT);
        m_pModel->m_nVertexCount = 2;
        m_pModel->m_bHasGeometry = true;
        m_bGeometryBuilt = true;
    }
    if (m_pModel->m_bHasGeometry) {
        m_pModel->Bind();
        m_pModel->DrawArrays(GL_LINES);
        m_pModel->Release();
    }
}



CCurveDrawable::CCurveDrawable(const QVector<DVector3D>& qPoints, qint64 nSimulationId, qint64 nViewId,
                               qint64 nItemId)
    : CPointListDrawable(nSimulationId, nViewId, nItemId)
{
    m_qPoints = qPoints;
    InvalidateGeometry();
    InvalidateScalarRange();
    InvalidateThreshold();
    InvalidateVectors();
    InvalidateColormap();
}

void CCurveDrawable::SetPoints(const QVector<DVector3D>& qPoints)
{
    // Equal data pointers mean the list already shares this storage, so the assignment is left
    // out; the invalidation still runs.
    if (qPoints.constData() != m_qPoints.constData())
        m_qPoints = qPoints;
    Invalidate();
}

void CCurveDrawable::Draw(bool)
{
    if (!SetupDraw())
        return;
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl)
        return;
    // Each segment as its two ends; the loop closes back to the first point.
    pGl->glBegin(GL_LINE_LOOP);
    // Points p0, p1, p2 are sent as p0, p1, p1, p2. The repeated p1 adds a segment of no length,
    // and the loop closes from p2 to p0. Fewer than two points send nothing.
    for (int i = 0; i + 1 < m_qPoints.size(); ++i) {
        EmitVertex(m_qPoints[i]);
        EmitVertex(m_qPoints[i + 1]);
    }
    pGl->glEnd();
}


