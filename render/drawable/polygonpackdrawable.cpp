/*
 * Shows a set of labelled polygons as corner points, closed edge loops and shaded triangles that
 * share one vertex buffer. UpdateGeometry rebuilds the lists, bounds and pick primitives when the
 * time has changed or the GL buffers are gone; Draw then uploads the lists, once the model has
 * been created, and the upload marks the geometry built. Corners are filed for picking under their
 * polygon's number, which GetPickInfo turns back into a label. Triangulations and labels are
 * matched to polygons by position and may be fewer than the polygons.
 */
#include "render/drawable/polygonpackdrawable.h"

#include "core/debuglog.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/surfaceservices.h"
#include "render/viewer/rawmodel.h"

#include <QVector3D>

#include <cfloat>

CPolygonPackDrawable::CPolygonPackDrawable(const QVector<QVector<DVector3D>>& qPolygons,
                                           const QVector<QVector<qint64>>& qTriangulations, const QStringList& qLabels,
                                           qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
    : CDrawable(2, nSimulationId, nViewId, nItemId)
    , m_pRawModel(new CSurfaceRawModel)
    , m_qPolygons(qPolygons)
    , m_qTriangulations(qTriangulations)
    , m_qLabels(qLabels)
{
    InvalidateGeometry();
    InvalidateScalarRange();
    InvalidateThreshold();
    InvalidateVectors();
    InvalidateColormap();
}

CPolygonPackDrawable::~CPolygonPackDrawable() = default;

// ------------------------------------------------------------ update

bool CPolygonPackDrawable::NeedsUpdate()
{
    const double t = SurfaceServices().Time(OwnerViewId(), OwnerSimulationId());
    // Written as a negated equality so that a NaN time also counts as changed.
    if (!(t == GetTimeCode()) || !m_bGeometryBuilt)
        return true;
    // Drawn from buffers only: a new GL context needs the buffers again.
    return m_pRawModel->IsNull();
}

void CPolygonPackDrawable::UpdateGeometry()
{
    const double t = SurfaceServices().Time(OwnerViewId(), OwnerSimulationId());
    if (!(t == GetTimeCode())) {
        Invalidate();
        StoreTimeCode(t);
    }
    if (m_pRawModel->IsNull())
        Invalidate();
    // UploadGeometry sets this flag, not BuildGeometry, so a second update before a draw builds
    // the lists again.
    if (!m_bGeometryBuilt)
        BuildGeometry();
}

void CPolygonPackDrawable::ClearGeometry()
{
    m_qPositions.clear();
    m_qNormals.clear();
    m_qOutlineFlags.clear();
    m_qEdgeIndices.clear();
    m_qTriangleIndices.clear();
}

void CPolygonPackDrawable::BuildGeometry()
{
    const STransform t = GetGridTransform();
    m_modelMatrix = t.m_qMatrixF;
    // An inverted box, so that the first corner replaces both ends whatever its coordinates.
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    ClearGeometry();

    // Totals are taken in 64 bits before anything is reserved; two quads give 8 corners and 16
    // edge indices.
    qint64 nVertices = 0;
    qint64 nTriangleEntries = 0;
    for (int p = 0; p < m_qPolygons.size(); ++p) {
        nVertices += m_qPolygons[p].size();
        if (p < m_qTriangulations.size())
            nTriangleEntries += m_qTriangulations[p].size();
    }
    // Every list must fit one array and one buffer.
    if (!FitsInList(nVertices, 24) || !FitsInList(2 * nVertices, 4) || !FitsInList(nTriangleEntries, 4)) {
        CDebugLog::Instance().Print(
            QString("Polygon pack of %1 corners is too large to show").arg(nVertices), 0);
        // The lists were cleared above, so an oversized pack leaves nothing to draw or pick.
        FinishPickBounds();
        return;
    }
    m_qPositions.reserve(int(nVertices));
    m_qNormals.reserve(int(nVertices));
    m_qEdgeIndices.reserve(int(2 * nVertices));
    m_qTriangleIndices.reserve(int(nTriangleEntries));
    QVector<int> qPolygonOf;
    qPolygonOf.reserve(int(nVertices));

    for (int p = 0; p < m_qPolygons.size(); ++p) {
        const QVector<DVector3D>& qCorners = m_qPolygons[p];
        // Turns a polygon's own corner numbers into indices of the shared buffer. For a second
        // quad it is 4, so the edges are 4-5, 5-6, 6-7 and 7-4, the modulo closing the loop.
        const quint32 nFirst = quint32(m_qPositions.size());
        const int c = qCorners.size();
        for (int i = 0; i < c; ++i)
            m_qEdgeIndices << nFirst + quint32(i) << nFirst + quint32((i + 1) % c);
        if (p < m_qTriangulations.size()) {
            const QVector<qint64>& qPieces = m_qTriangulations[p];
            // Takes whole triples; of 7 entries the last is ignored.
            for (int e = 0; e + 3 <= qPieces.size(); e += 3) {
                const qint64 a = qPieces[e], b = qPieces[e + 1], d = qPieces[e + 2];
                // A bad triple is dropped on its own; kept, it could join corners of another
                // polygon or point past the buffer.
                if (a < 0 || b < 0 || d < 0 || a >= c || b >= c || d >= c)
                    continue;
                m_qTriangleIndices << nFirst + quint32(a) << nFirst + quint32(b) << nFirst + quint32(d);
            }
        }
        DVector3D dNormal(0.0, 0.0, 1.0);
        // The first three corners set the normal of the whole polygon, and their order sets its
        // sign: (0,0,0), (1,0,0), (1,1,0) give (0,0,1).
        if (c >= 3)
            dNormal = (qCorners[1] - qCorners[0]).Cross(qCorners[2] - qCorners[0]).Normalized();
        for (const DVector3D& v : qCorners) {
            m_qPositions.append(v);
            m_qNormals.append(dNormal);
            qPolygonOf.append(p);
            ExtendBoundsByPoint(v);
        }
    }
    m_qOutlineFlags.fill(0.0f, m_qPositions.size());
    FinishPickBounds();

    // Corners, edge pairs and triangle triples are filed as kinds 0, 1 and 4, with the accumulator
    // reset before each kind. The polygon number travels in the first index component. Faces are
    // filed only if shading is on at build time.
    ResetPickAccumulator();
    for (int v = 0; v < m_qPositions.size(); ++v)
        AddPickVertex(m_qPositions[v], IVector3D(qPolygonOf[v], 0, 0), 0, t, false);
    ResetPickAccumulator();
    for (quint32 v : qAsConst(m_qEdgeIndices))
        AddPickVertex(m_qPositions[int(v)], IVector3D(qPolygonOf[int(v)], 0, 0), 1, t, false);
    if (IsDrawShaded()) {
        ResetPickAccumulator();
        for (quint32 v : qAsConst(m_qTriangleIndices))
            AddPickVertex(m_qPositions[int(v)], IVector3D(qPolygonOf[int(v)], 0, 0), 4, t, false);
    }
}

void CPolygonPackDrawable::UploadGeometry()
{
    UploadVertexArrays(*m_pRawModel, m_qPositions, m_qNormals, m_qOutlineFlags);
    if (!m_qPositions.isEmpty()) {
        m_pRawModel->SetIndexBuffer(m_qEdgeIndices, 0);
        m_pRawModel->m_nEdgeCount = m_qEdgeIndices.size();
        m_pRawModel->SetIndexBuffer(m_qTriangleIndices, 1);
        m_pRawModel->m_nTriangleCount = m_qTriangleIndices.size();
    }
    // Set for an empty pack too, so that Draw does not repeat the upload every frame.
    m_bGeometryBuilt = true;
}

// ------------------------------------------------------------ drawing

void CPolygonPackDrawable::Draw(bool bPass)
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram)
        return;
    SetupHighlightAwareAlpha(pProgram, *this);
    SetupPointSize();
    SetupLineWidth(*this);
    pProgram->SetColorMap(QVector3D(0, 0, 0));
    pProgram->ClearThresholdMatrix();
    SetupModelAndNormalMatrices(pProgram, *this);
    m_pRawModel->Create();
    if (!m_bGeometryBuilt)
        UploadGeometry();
    if (!m_pRawModel->m_bHasGeometry)
        return;
    const bool bConstColor = pProgram->GetConstColorLocation() != -1;
    m_pRawModel->Bind();
    if (IsDrawNodes() || IsNodeVisible()) {
        if (bConstColor)
            pProgram->SetConstColor(Look().m_qWireframeColor);
        pProgram->SetEnableLight(0.0f);
        m_pRawModel->DrawPoints(0);
    }
    // Wireframe or outlines draw the edges in both passes; shading alone draws them when bPass is
    // true, while the faces below need it false.
    if ((bPass && IsDrawShaded()) || IsDrawWireframe() || IsDrawOutlines()) {
        if (bConstColor)
            pProgram->SetConstColor(Look().m_qWireframeColor);
        pProgram->SetEnableLight(0.0f);
        if (!m_qEdgeIndices.isEmpty())
            m_pRawModel->DrawEdges(GL_LINES);
    }
    if (IsDrawShaded() && !bPass) {
        // Faces keep their own colour and alpha whatever the selection.
        pProgram->SetSelected(false);
        pProgram->SetHighlighted(false);
        pProgram->SetAlphaValue(float(Look().m_dAlphaValue));
        if (bConstColor)
            pProgram->SetConstColor(Look().m_qShadeColor);
        pProgram->SetEnableLight(1.0f);
        if (!m_qTriangleIndices.isEmpty())
            m_pRawModel->DrawTriangles();
    }
    m_pRawModel->Release();
}

void CPolygonPackDrawable::ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView)
{
    const QMatrix4x4 m = qView * GetGridTransform().m_qMatrixF;
    // Mapping the corners themselves fits a rotated view more tightly than mapping their box
    // would. Before the first build there are none, and the box stays as it was.
    for (const DVector3D& p : qAsConst(m_qPositions))
        ExtendBoxByMappedPoint(pMin, pMax, m, p);
}

void CPolygonPackDrawable::GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D&, QString& sVariable,
                                       double& dValue, QString& sText)
{
    // The polygon number filed by BuildGeometry; a polygon without a label gives an empty text.
    const qint64 nId = qHit.m_nPayload.i;
    dPosition = qHit.m_dPosition;
    sText = nId >= 0 && nId < m_qLabels.size() ? m_qLabels[int(nId)] : QString();
    sVariable.clear();
    dValue = 0.0;
}
