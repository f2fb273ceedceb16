/*
 * Draws one marker point over the scene and makes it pickable. Setting the position refreshes the
 * bounds and pick tree at once and marks the vertex buffer stale; the next draw on the buffer path
 * refills it, so no separate update step is involved. With display lists in use the point is
 * emitted straight from the stored position. Both paths share the shader setup, colour and point
 * size.
 */
#include "render/drawable/pointdrawable.h"

#include "core/preferences.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/viewer/rawmodel.h"

#include <QOpenGLFunctions_2_1>

#include <cfloat>
#include <cmath>

CPointDrawable::CPointDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
    : CDrawable(2, nSimulationId, nViewId, nItemId), m_pRawModel(new CSurfaceRawModel)
{
    m_dPointSize = -1.0;
    SetPosition(DVector3D(0, 0, 0));
}

CPointDrawable::~CPointDrawable() = default;

void CPointDrawable::SetPosition(const DVector3D& dPosition)
{
    // Makes the next buffer-path Draw refill the vertex buffer; no GL call happens here.
    m_bDirty = true;
    m_dPosition = dPosition;
    const DVector3D e(DBL_EPSILON, DBL_EPSILON, DBL_EPSILON);
    m_boundsMin = dPosition - e;
    m_boundsMax = dPosition + e;
    // The old entry has to go first, or the point would stay pickable at its former place.
    PickTree().Clear();
    PickTree().SetBounds(m_boundsMin, m_boundsMax);
    AddPickPoint(dPosition, IVector3D(1, 1, 1), STransform(), false, 999999.0);
}

double CPointDrawable::GetEffectivePointSize() const
{
    // -1 asks for the preference; any other size that cannot be drawn (zero,
    // negative, not finite, as a damaged display state may carry) too.
    if (m_dPointSize == -1.0 || !(m_dPointSize > 0.0) || !std::isfinite(m_dPointSize))
        return double(PointSizePreference());
    return m_dPointSize;
}

void CPointDrawable::SetShaderUniforms(CSurfaceShaderProgram* pProgram)
{
    SetupFlat(pProgram, *this, false, false);
}

void CPointDrawable::Draw(bool)
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pProgram || !pGl)
        return;
    SetShaderUniforms(pProgram);
    if (pProgram->GetConstColorLocation() != -1)
        pProgram->SetConstColor(Look().m_qWireframeColor);
    // A size of 5 at render scale 2 gives 10.
    pGl->glPointSize(float(GetEffectivePointSize() * DrawableServices().RenderScale()));
    // Nearer geometry cannot hide the point while the test is off. The early return comes before
    // this line, so it cannot leave the test disabled.
    pGl->glDisable(GL_DEPTH_TEST);
    if (UseDisplayLists()) {
        pGl->glBegin(GL_POINTS);
        EmitVertex(m_dPosition);
        pGl->glEnd();
    } else {
        m_pRawModel->Create();
        if (m_bDirty || !m_bGeometryBuilt)
            FillRawModel();
        if (m_pRawModel->m_bHasGeometry) {
            m_pRawModel->Bind();
            m_pRawModel->DrawArrays(GL_POINTS);
            m_pRawModel->Release();
        }
    }
    pGl->glEnable(GL_DEPTH_TEST);
}

void CPointDrawable::FillRawModel()
{
    const DVector3D dNormal(0, 0, 1);
    // With a single vertex each attribute reads one vector; 24 is the byte stride of three 8-byte
    // doubles.
    m_pRawModel->SetVertexAttribute(CSurfaceShaderProgram::AttrPosition, 3, 24, 1, &m_dPosition, GL_DOUBLE);
    m_pRawModel->SetVertexAttribute(CSurfaceShaderProgram::AttrNormal, 3, 24, 1, &dNormal, GL_DOUBLE);
    m_pRawModel->m_nVertexCount = 1;
    m_pRawModel->m_bHasGeometry = true;
    m_bDirty = false;
    m_bGeometryBuilt = true;
}

void CPointDrawable::ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView)
{
    ExtendBoxByMappedPoint(pMin, pMax, qView * GetGridTransform().m_qMatrixF, m_dPosition);
}

void CPointDrawable::GetPickInfo(const SPickHit&, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                                 double& dValue, QString& sText)
{
    // The hit is ignored, as the one stored point is the answer.
    dPosition = m_dPosition;
    nIndex = IVector3D(0, 0, 0);
    sVariable.clear();
    dValue = DBL_MAX;
    sText.clear();
}
