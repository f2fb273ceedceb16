/*
 * Draws a list of free points along one of three routes: lit spheres, a vertex buffer or a
 * compiled display list. UpdateGeometry builds the box, the outline flags and the pick entries
 * from m_qPoints; Draw later hands the points to GL and sets the built flag on the buffer and
 * display-list routes. The points are also written to a binary stream, a JSON object and a
 * signature, in each case after the base class data. Setters and completed reads end in
 * Invalidate, so that both steps run again.
 */
#include "render/drawable/coordinatesurface.h"

#include "core/preferences.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/viewer/rawmodel.h"

#include <QDataStream>
#include <QJsonArray>
#include <QOpenGLFunctions_2_1>

#include <cfloat>

namespace {

// The display-list slot of the compiled points.
constexpr int PointCloudListSlot = 0;

} // namespace

CPointCloudDrawable::CPointCloudDrawable(const QVector<DVector3D>& qPoints, qint64 nSimulationId, qint64 nViewId,
                                         qint64 nItemId)
    : CDrawable(2, nSimulationId, nViewId, nItemId), m_pRawModel(new CSurfaceRawModel)
{
    if (!qPoints.isEmpty())
        m_qPoints = qPoints;
    Invalidate();
}

CPointCloudDrawable::~CPointCloudDrawable()
{
    m_qOutlineFlags.clear();
    m_qPoints.clear();
    m_pRawModel.reset();
}

bool CPointCloudDrawable::UsesDisplayLists() const
{
    return UseDisplayLists();
}

bool CPointCloudDrawable::NeedsUpdate()
{
    // A null vertex model matters on the buffer route alone; a compiled list does without one.
    if (!UsesDisplayLists() && m_pRawModel->IsNull())
        return true;
    return !m_bGeometryBuilt;
}

void CPointCloudDrawable::UpdateGeometry()
{
    if (!UsesDisplayLists() && m_pRawModel->IsNull())
        Invalidate();
    if (!m_bGeometryBuilt)
        BuildGeometry();
}

void CPointCloudDrawable::BuildGeometry()
{
    const STransform t = GetGridTransform();
    m_modelMatrix = t.m_qMatrixF;
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    m_qOutlineFlags.fill(0.0f, m_qPoints.size());
    for (const DVector3D& p : qAsConst(m_qPoints))
        ExtendBoundsByPoint(p);
    // The box is completed and transformed before the pick tree gets it, and the tree has its
    // bounds before the first vertex goes in.
    TransformBounds(t);
    PickTree().Clear();
    PickTree().SetBounds(m_boundsMin, m_boundsMax);
    ResetPickAccumulator();
    for (int i = 0; i < m_qPoints.size(); ++i)
        AddPickVertex(m_qPoints.at(i), IVector3D(i, 0, 0), 0, t, false);
}

// ------------------------------------------------------------ display state

QByteArray CPointCloudDrawable::SaveToByteArray() const
{
    QByteArray qData;
    QDataStream st(&qData, QIODevice::WriteOnly);
    // The base state goes in as one byte array with its own length, so the read can hand exactly
    // that part to the base class. The point count and three doubles per point follow.
    st << CDrawable::SaveToByteArray() << qint32(m_qPoints.size());
    for (const DVector3D& p : qAsConst(m_qPoints))
        st << p.x << p.y << p.z;
    return qData;
}

bool CPointCloudDrawable::LoadFromByteArray(const QByteArray& qData, double dVersion)
{
    QDataStream st(qData);
    QByteArray qBase;
    st >> qBase;
    if (!CDrawable::LoadFromByteArray(qBase, dVersion))
        return false;
    m_qPoints.clear();
    qint32 nCount = 0;
    st >> nCount;
    // Nothing is reserved from the count: a count larger than the bytes
    // that follow ends the read at the first point that is missing.
    for (qint32 n = 0; n < nCount && st.status() == QDataStream::Ok; ++n) {
        DVector3D p;
        st >> p.x >> p.y >> p.z;
        if (st.status() != QDataStream::Ok)
            break;
        m_qPoints.append(p);
    }
    // The points are taken whole or not at all. A count of 5 followed by the bytes of 3 points
    // leaves the stream in an error state, and the list ends up empty; a negative count is treated
    // as 0. The method still returns true, because the base state has been read.
    if (st.status() != QDataStream::Ok || m_qPoints.size() != qMax<qint32>(nCount, 0))
        m_qPoints.clear();
    ReadFinished();
    return true;
}

QJsonObject CPointCloudDrawable::WriteDisplayState() const
{
    QJsonObject o = CDrawable::WriteDisplayState();
    QJsonArray qList;
    for (const DVector3D& p : qAsConst(m_qPoints))
        qList.append(QJsonArray{p.x, p.y, p.z});
    o.insert("xyzList", qList);
    return o;
}

void CPointCloudDrawable::AppendDisplaySignature(QByteArray& q) const
{
    CDrawable::AppendDisplaySignature(q);
    // The count precedes the coordinates, so lists of different length stay distinct whatever is
    // appended after them. Doubles enter as raw bytes, hence 0.0 and -0.0 give different
    // signatures.
    const qint32 n = m_qPoints.size();
    q.append(reinterpret_cast<const char*>(&n), int(sizeof n));
    for (const DVector3D& p : qAsConst(m_qPoints))
        for (const double d : {p.x, p.y, p.z})
            q.append(reinterpret_cast<const char*>(&d), int(sizeof d));
}

bool CPointCloudDrawable::ReadDisplayState(const QJsonObject& qState, double dVersion)
{
    if (!CDrawable::ReadDisplayState(qState, dVersion))
        return false;
    m_qPoints.clear();
    const QJsonArray qList = qState.value("xyzList").toArray();
    for (const QJsonValue& v : qList) {
        const QJsonArray a = v.toArray();
        // A malformed entry still adds a default point, so the points behind it keep their index.
        // A missing list reads as an empty array and gives an empty cloud.
        if (a.size() > 2)
            m_qPoints.append(DVector3D(a.at(0).toDouble(0.0), a.at(1).toDouble(0.0), a.at(2).toDouble(0.0)));
        else
            m_qPoints.append(DVector3D());
    }
    ReadFinished();
    return true;
}

void CPointCloudDrawable::ReadFinished()
{
    DrawableServices().UpdateSelectable(m_pSelectable);
    Invalidate();
}

// ------------------------------------------------------------ points

void CPointCloudDrawable::SetPoints(const QVector<DVector3D>& qPoints)
{
    if (!qPoints.isSharedWith(m_qPoints))
        m_qPoints = qPoints;
    Invalidate();
}

void CPointCloudDrawable::SetSelectedPoints(const QVector<DVector3D>& qPoints, const QVector<bool>& qFlags)
{
    // Collected in a list of its own, since qPoints may be the very list that GetPoints returned a
    // reference to.
    QVector<DVector3D> qKept;
    const int n = qMin(qPoints.size(), qFlags.size());
    for (int i = 0; i < n; ++i)
        if (qFlags[i])
            qKept.append(qPoints[i]);
    m_qPoints = qKept;
    Invalidate();
}

// ------------------------------------------------------------ drawing

double CPointCloudDrawable::GetEffectivePointSize() const
{
    return m_dPointSize > 0.0 ? m_dPointSize : double(PointSizePreference());
}

double CPointCloudDrawable::GetSphereRadius(const QMatrix4x4& qProjection) const
{
    return ScreenSphereRadius(qProjection, m_dSphereRadiusScale);
}

void CPointCloudDrawable::SetShaderUniforms()
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram)
        return;
    SetupHighlightAwareAlpha(pProgram, *this);
    if (QOpenGLFunctions_2_1* pGl = LegacyGl())
        pGl->glPointSize(float(GetEffectivePointSize() * DrawableServices().RenderScale()));
    pProgram->SetColorMap(QVector3D(0, 0, 0));
    pProgram->ClearThresholdMatrix();
    pProgram->SetModelMatrix(QMatrix4x4());
    pProgram->RestoreNormalMatrix();
}

void CPointCloudDrawable::Draw(bool)
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pProgram || !pGl)
        return;
    SetShaderUniforms();
    pProgram->SetConstColor(Look().m_qWireframeColor);
    // A constant attribute value, used for vertices that bring no outline flag of their own.
    pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0.0f);

    // Spheres are drawn straight from m_qPoints, so this route needs neither the vertex model nor
    // a display list.
    if (m_bSphereMode) {
        pProgram->SetEnableLight(2.0f);
        pProgram->SetColorMap(QVector3D(0, 0, 0));
        DrawSpheres(m_qPoints, GetSphereRadius(pProgram->GetProjectionMatrix()), nullptr, true);
        return;
    }

    pProgram->SetEnableLight(0.0f);
    if (m_dPointSize > 0.0)
        pGl->glPointSize(float(m_dPointSize * DrawableServices().RenderScale()));

    if (!UsesDisplayLists()) {
        CSurfaceRawModel& m = *m_pRawModel;
        m.Create();
        if (!m_bGeometryBuilt) {
            const qint64 n = m_qPoints.size();
            // Set from the current count, so a cloud that has become empty stops being drawn even
            // though the model may still hold the former points.
            m.m_bHasGeometry = n > 0;
            if (n > 0) {
                // The stride of 24 bytes is three packed doubles, which relies on DVector3D
                // holding nothing but x, y and z.
                m.SetVertexAttribute(CSurfaceShaderProgram::AttrPosition, 3, 24, n, m_qPoints.constData(), GL_DOUBLE,
                                     GL_STATIC_DRAW);
                if (!m_qOutlineFlags.isEmpty())
                    m.SetVertexAttribute(CSurfaceShaderProgram::AttrIsOutline, 1, 4, m_qOutlineFlags.size(),
                                         m_qOutlineFlags.constData(), GL_FLOAT, GL_STATIC_DRAW);
            }
            m.m_nVertexCount = n;
            m_bGeometryBuilt = true;
        }
        if (m.m_bHasGeometry) {
            m.Bind();
            m.DrawArrays(GL_POINTS);
            m.Release();
        }
        return;
    }

    if (!m_bGeometryBuilt) {
        ++m_nRevision;
        // The old lists are freed before the new one is compiled, because BuildPointList
        // overwrites the slot with the new list number.
        DeleteDisplayLists();
        BuildPointList();
        m_bGeometryBuilt = true;
    }
    // A slot of -1 means that there is no list to call.
    if (m_nDisplayLists[PointCloudListSlot] != -1)
        pGl->glCallList(GLuint(m_nDisplayLists[PointCloudListSlot]));
}

void CPointCloudDrawable::BuildPointList()
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (m_qPoints.isEmpty() || !GetDrawProgram(*this) || !pGl)
        return;
    const GLuint nList = pGl->glGenLists(1);
    // glGenLists returns 0 when it cannot provide a list; the slot is then left as it was.
    if (nList == 0)
        return;
    pGl->glNewList(nList, GL_COMPILE);
    pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
    pGl->glBegin(GL_POINTS);
    for (const DVector3D& p : qAsConst(m_qPoints))
        EmitVertex(p);
    pGl->glEnd();
    pGl->glEndList();
    m_nDisplayLists[PointCloudListSlot] = int(nList);
}

void CPointCloudDrawable::ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView)
{
    const QMatrix4x4 m = qView * GetGridTransform().m_qMatrixF;
    for (const DVector3D& p : qAsConst(m_qPoints))
        ExtendBoxByMappedPoint(pMin, pMax, m, p);
}

void CPointCloudDrawable::GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex,
                                      QString& sVariable, double& dValue, QString& sText)
{
    GetPositionPickInfo(qHit, dPosition, nIndex, sVariable, dValue, sText);
}
