/*
 * Shows the cut made by a CPlaneIntersector as points, edges and faces, as vector glyphs or as
 * contour lines. UpdateGeometry recomputes the cut when the time has changed or entries are
 * pending, then fills flat vertex arrays from its per-zone entries; Draw turns these arrays into
 * vertex buffers or display lists and sets the built flags. The geometry and value passes must
 * walk the entries in the same order, because element n of one array belongs to element n of the
 * others. The passes share the position and value arrays, so their content depends on the pass
 * that ran last.
 */
#include "render/drawable/coordinatesurfacedrawable.h"

#include "analysis/planeintersector.h"
#include "core/debuglog.h"
#include "core/preferences.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/selectable/dataref.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "render/viewer/rawmodel.h"

#include <QOpenGLFunctions_2_1>

#include <cfloat>
#include <cmath>

namespace {

// The value of a solution at cut point k of entry e: w f(A) + (1 - w) f(B).
double CutPointValue(const CPlaneIntersector& c, const CSolutionRef& s, int e, int k)
{
    // m_Weights is the share of node A. With w = 0.25, f(A) = 8 and f(B) = 4 the result is 2 + 3 =
    // 5.
    const double w = c.m_Weights[e][k];
    return w * s.Value(c.m_NodesA[e][k]) + (1.0 - w) * s.Value(c.m_NodesB[e][k]);
}

// A cut point is a hole when its zone has a blanking solution whose value at
// either end of the point's edge is not exactly 1.
bool IsCutPointHole(const CPlaneIntersector& c, const std::vector<CSolutionRef>& qHoles, int e, int k)
{
    // The list is empty while holes are not shown, so an entry past its end means no blanking. The
    // two ends are tested and not the interpolated value: with 1 at A and 0 at B the point is a
    // hole whatever its weight.
    if (e >= int(qHoles.size()) || !qHoles[size_t(e)])
        return false;
    const CSolutionRef& h = qHoles[size_t(e)];
    return h.Value(c.m_NodesA[e][k]) != 1.0 || h.Value(c.m_NodesB[e][k]) != 1.0;
}

// Side of a corner value against a contour level: +1 when level - value is
// +0 or above, -1 otherwise (-0 included).
int CutContourSide(double dDifference)
{
    // A corner that lies exactly on the level thus has a definite side: for level 5 the corner
    // values 5, 3 and 7 give +1, +1 and -1.
    return (dDifference > 0.0 || (dDifference == 0.0 && !std::signbit(dDifference))) ? 1 : -1;
}

bool IsFiniteCutPoint(const DVector3D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Read in pairs as GL_LINES: seven segments that join five numbered corners, so BuildVectorList
// emits 14 vertices for one sample.
const quint32 g_nGlyphCorners[14] = {0, 1, 1, 2, 1, 3, 1, 4, 2, 3, 3, 4, 4, 2};

} // namespace

CCoordinateSurfaceDrawable::CCoordinateSurfaceDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
    : CDrawable(2, nSimulationId, nViewId, nItemId),
      m_pSurfaceModel(new CSurfaceRawModel),
      m_pContourModel(new CSurfaceRawModel),
      m_pVectorModel(new CSurfaceRawModel)
{
    Invalidate();
    AllowScalarDisplayTypes();
    if (QOpenGLFunctions_2_1* pGl = LegacyGl())
        pGl->glLineWidth(float(Look().m_dLineThickness));
}

CCoordinateSurfaceDrawable::~CCoordinateSurfaceDrawable() = default;

bool CCoordinateSurfaceDrawable::IsDisplayListPath() const
{
    return UseDisplayLists();
}

bool CCoordinateSurfaceDrawable::IsSurfaceMode() const
{
    return m_bDrawWireframe || m_bDrawShaded || m_bDrawOutlines || m_bDrawNodes;
}

bool CCoordinateSurfaceDrawable::IsModelMissing() const
{
    if (IsDisplayListPath())
        return false;
    return (IsSurfaceMode() && m_pSurfaceModel->IsNull()) || (IsContourShown() && m_pContourModel->IsNull());
}

bool CCoordinateSurfaceDrawable::IsComputationPending() const
{
    return !m_pIntersector || m_pIntersector->GetPendingCount() > 0;
}

bool CCoordinateSurfaceDrawable::NeedsUpdate()
{
    const double t = SelectableServices().GetTime(OwnerViewId(), OwnerSimulationId());
    if (!(t == GetTimeCode()))
        return true;
    if (IsModelMissing())
        return true;
    if (!m_pIntersector || m_pIntersector->GetPendingCount() != 0)
        return true;
    // The first active mode decides, so the order of the three tests matters: each mode looks just
    // at the flags its own passes use. A finished update leaves these flags clear until a draw has
    // uploaded or compiled the arrays.
    if (IsSurfaceMode())
        return !(m_bGeometryBuilt && m_bValuesBuilt && m_bThresholdBuilt);
    if (IsVectorShown())
        return !(m_bGeometryBuilt && m_bValuesBuilt && m_bThresholdBuilt && m_bVectorsBuilt);
    if (IsContourShown())
        return !m_bColormapBuilt;
    return false;
}

void CCoordinateSurfaceDrawable::UpdateGeometry()
{
    const double t = SelectableServices().GetTime(OwnerViewId(), OwnerSimulationId());
    const bool bSurface = IsSurfaceMode();
    // Without a cut nothing is stored, not even the time, and NeedsUpdate keeps returning true
    // until an intersector is there.
    if (!m_pIntersector)
        return;
    // The time is stored ahead of the passes because they ask for solutions at GetTimeCode.
    // Invalidating makes them run again on the new cut, since the old arrays describe points that
    // the calculation may have replaced.
    if (!(t == GetTimeCode()) || m_pIntersector->GetPendingCount() >= 1 || IsModelMissing()) {
        Invalidate();
        StoreTimeCode(t);
        m_pIntersector->CalculateAll();
    }
    if (bSurface) {
        if (!m_bGeometryBuilt)
            BuildSurfaceGeometry();
        if (!m_bValuesBuilt)
            BuildColorValues(false);
        if (!m_bThresholdBuilt)
            BuildThresholdValues(false);
    }
    if (IsVectorShown()) {
        if (!m_bGeometryBuilt)
            BuildVectorGeometry();
        if (!m_bValuesBuilt)
            BuildColorValues(true);
        if (!m_bThresholdBuilt)
            BuildThresholdValues(true);
        if (!m_bVectorsBuilt)
            BuildVectorValues(true);
    }
    if (IsContourShown() && !m_bColormapBuilt)
        BuildContourLines();
}

// ------------------------------------------------------------ zone data

bool CCoordinateSurfaceDrawable::IsShownEntry(int nEntry) const
{
    // An entry with id -1 is counted by none of the passes. One with an id but no points adds no
    // vertices either, which is why VisitPoints can test the id alone and still keep step with the
    // geometry.
    return m_pIntersector->m_SelectableIds[nEntry] != -1 && !m_pIntersector->m_Points[nEntry].isEmpty();
}

qint64 CCoordinateSurfaceDrawable::ZoneOfEntry(int nEntry) const
{
    if (!m_pIntersector || nEntry < 0 || nEntry >= m_pIntersector->m_SelectableIds.size())
        return -1;
    const qint64 nId = m_pIntersector->m_SelectableIds[nEntry];
    if (nId == -1)
        return -1;
    const ISelectable* p = CSelectableManager::Instance()->GetSelectable(OwnerViewId(), OwnerSimulationId(), nId);
    return p ? p->GetItemId() : -1;
}

std::vector<CSolutionRef> CCoordinateSurfaceDrawable::ZoneSolutions(qint64 nVariableId) const
{
    std::vector<CSolutionRef> qSolutions;
    if (!m_pIntersector)
        return qSolutions;
    const int nEntries = m_pIntersector->m_SelectableIds.size();
    qSolutions.reserve(size_t(nEntries));
    const SSelectableServices& s = SelectableServices();
    for (int e = 0; e < nEntries; ++e) {
        const qint64 nZone = nVariableId == -1 ? -1 : ZoneOfEntry(e);
        // An empty reference is stored where there is no zone or no variable, so the list keeps
        // one element per entry and can be indexed by e.
        qSolutions.emplace_back(nZone == -1 ? nullptr : s.GetSolution(nVariableId, OwnerSimulationId(), nZone, GetTimeCode()));
    }
    return qSolutions;
}

std::vector<CSolutionRef> CCoordinateSurfaceDrawable::HoleSolutions() const
{
    if (!m_bShowHoles)
        return std::vector<CSolutionRef>();
    return ZoneSolutions(SelectableServices().FindHoleVariable(OwnerSimulationId(), m_bDisplayOnNodes ? 1 : 2));
}

bool CCoordinateSurfaceDrawable::EveryZoneHasSolution(qint64 nVariableId) const
{
    if (nVariableId == -1)
        return false;
    // An entry without a zone has an empty reference and makes the answer false as well. With no
    // intersector the list is empty and the loop would lead to true, so SetShaderUniforms tests
    // for the intersector beforehand.
    for (const CSolutionRef& s : ZoneSolutions(nVariableId))
        if (!s)
            return false;
    return true;
}

double CCoordinateSurfaceDrawable::FallbackValue() const
{
    // The top of the effective colour range, which the passes use for points whose zone has no
    // values.
    return EffectiveColormapRange().second;
}

// With bSampled the total counts samples before VisitPoints drops stale ones, so it is an upper
// limit for sizing the arrays, which are trimmed later. A total of exactly MaxPointCount is
// accepted; a larger one is logged, set to 0 and refused. A missing intersector returns true with
// 0, hence the separate test in the callers.
bool CCoordinateSurfaceDrawable::CountPoints(bool bSampled, qint64& nTotal) const
{
    nTotal = 0;
    if (!m_pIntersector)
        return true;
    const CPlaneIntersector& c = *m_pIntersector;
    for (int e = 0; e < c.m_SelectableIds.size(); ++e)
        if (c.m_SelectableIds[e] != -1)
            nTotal += bSampled ? c.m_LineIndices[e].size() : c.m_Points[e].size();
    if (nTotal <= MaxPointCount)
        return true;
    CDebugLog::Instance().Print(QString("Coordinate surface of %1 points is too large to show").arg(nTotal), 0);
    nTotal = 0;
    return false;
}

// Needs an intersector. The calls come entry by entry and in point or sample order, the order in
// which the geometry passes number their vertices, so a callback can append its results and stay
// in step with m_qPositions.
void CCoordinateSurfaceDrawable::VisitPoints(bool bSampled, const std::function<void(int, int)>& fnVisit) const
{
    const CPlaneIntersector& c = *m_pIntersector;
    for (int e = 0; e < c.m_SelectableIds.size(); ++e) {
        if (c.m_SelectableIds[e] == -1)
            continue;
        const int nPoints = c.m_Points[e].size();
        if (!bSampled) {
            for (int k = 0; k < nPoints; ++k)
                fnVisit(e, k);
            continue;
        }
        // Samples outside the entry's points (a cut that left stale ones)
        // are passed over, as by the vector geometry.
        for (qint64 p : c.m_LineIndices[e])
            if (p >= 0 && p < nPoints)
                fnVisit(e, int(p));
    }
}

void CCoordinateSurfaceDrawable::FinishBounds()
{
    // The box is transformed first, then the emptied tree receives it. Callers add their vertices
    // after that, since clearing the tree later would lose them.
    TransformBounds(m_transform);
    PickTree().Clear();
    PickTree().SetBounds(m_boundsMin, m_boundsMax);
    DrawableServices().BoundsBuilt(m_pSelectable);
}

QVector<double> CCoordinateSurfaceDrawable::GetContourLevels() const
{
    return EvenContourLevels(0);
}

// ------------------------------------------------------------ passes

void CCoordinateSurfaceDrawable::ResetGeometryPass()
{
    m_transform = GetGridTransform();
    m_modelMatrix = m_transform.m_qMatrixF;
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
}

bool CCoordinateSurfaceDrawable::BeginGeometryPass(bool bSampled, qint64& nTotal)
{
    ResetGeometryPass();
    if (m_pIntersector && CountPoints(bSampled, nTotal))
        return true;
    // A cut that is missing or too large also clears the arrays of the previous one; otherwise the
    // next upload or compilation would show an outdated surface.
    m_qPositions.clear();
    m_qGlyphIds.clear();
    m_qSegmentIndices.clear();
    m_qTriangleIndices.clear();
    PickTree().Clear();
    return false;
}

void CCoordinateSurfaceDrawable::SetCutVertex(int v, int e, int k, const std::vector<CSolutionRef>& qHoles,
                                              QVector<IVector3D>& qPickIds, QVector<char>& qHidden)
{
    const CPlaneIntersector& c = *m_pIntersector;
    // A hidden point keeps its vertex, because the segment and triangle indices count on it. It is
    // left out of the box and passed to the pick tree as hidden; on screen the blanking channel of
    // the threshold filter deals with it.
    qHidden[v] = IsCutPointHole(c, qHoles, e, k);
    m_qPositions[v] = c.m_Points[e][k];
    // Entry, point and selectable id let GetPickInfo find the value again and notice that the
    // entry has changed hands since.
    qPickIds[v] = IVector3D(e, k, c.m_SelectableIds[e]);
    if (!qHidden[v])
        ExtendBoundsByPoint(m_qPositions[v]);
}

void CCoordinateSurfaceDrawable::FinishVertexPicks(const QVector<IVector3D>& qPickIds, const QVector<char>& qHidden)
{
    FinishBounds();
    ResetPickAccumulator();
    for (int v = 0; v < m_qPositions.size(); ++v)
        AddPickVertex(m_qPositions[v], qPickIds[v], 0, m_transform, qHidden[v] != 0);
}

void CCoordinateSurfaceDrawable::BuildSurfaceGeometry()
{
    qint64 nTotal = 0;
    if (!BeginGeometryPass(false, nTotal))
        return;
    const CPlaneIntersector& c = *m_pIntersector;
    const std::vector<CSolutionRef> qHoles = HoleSolutions();
    // The cut is flat, so one unit normal serves every vertex.
    const DVector3D u = c.GetNormal().Normalized();
    const int N = int(nTotal);
    m_qPositions.resize(N);
    m_qNormals.fill(u, N);
    m_qOutlineFlags.fill(0.0f, N);
    m_qSegmentIndices.clear();
    m_qTriangleIndices.clear();
    QVector<IVector3D> qPickIds(N);
    QVector<char> qHidden(N, 0);
    // Number of the entry's first vertex in the joint arrays. If the first shown entry has 4
    // points, point 2 of the next one becomes vertex 4 + 2 = 6.
    quint32 b = 0;
    for (int e = 0; e < c.m_SelectableIds.size(); ++e) {
        if (!IsShownEntry(e))
            continue;
        const int n = c.m_Points[e].size();
        for (int k = 0; k < n; ++k)
            SetCutVertex(int(b) + k, e, k, qHoles, qPickIds, qHidden);
        auto Inside = [n](qint64 p) { return p >= 0 && p < n; };
        // Every loop is closed; a loop of one point gives the pair (p0, p0).
        for (const QVector<qint64>& qLoop : c.m_Chains[e]) {
            const int m = qLoop.size();
            for (int i = 0; i < m; ++i) {
                const qint64 p = qLoop[i];
                // The modulo closes the loop: points (5, 6, 7) give the pairs (5, 6), (6, 7) and
                // (7, 5). Pairs with an end outside the entry's points are dropped, since b + p
                // would reach into another entry's vertices or past the array.
                const qint64 q = qLoop[(i + 1) % m];
                if (Inside(p) && Inside(q))
                    m_qSegmentIndices << b + quint32(p) << b + quint32(q);
            }
        }
        for (const IVector3D& t : c.m_Triangles[e]) {
            // Through quint32 a corner of -1 becomes 4294967295, which Inside rejects as too
            // large.
            const qint64 t0 = qint64(quint32(t.i));
            const qint64 t1 = qint64(quint32(t.j));
            const qint64 t2 = qint64(quint32(t.k));
            if (Inside(t0) && Inside(t1) && Inside(t2))
                m_qTriangleIndices << b + quint32(t0) << b + quint32(t1) << b + quint32(t2);
        }
        b += quint32(n);
    }

    FinishVertexPicks(qPickIds, qHidden);
    // Vertices are entered again in the order of the segment and triangle lists, so edges and
    // faces can be picked and not just the points. Each group begins with a reset, so that nothing
    // is carried over from the group before.
    if (m_bDrawWireframe || m_bDrawOutlines) {
        ResetPickAccumulator();
        for (quint32 v : m_qSegmentIndices)
            AddPickVertex(m_qPositions[int(v)], qPickIds[int(v)], 1, m_transform, qHidden[int(v)] != 0);
    }
    if (m_bDrawShaded) {
        ResetPickAccumulator();
        for (quint32 v : m_qTriangleIndices)
            AddPickVertex(m_qPositions[int(v)], qPickIds[int(v)], 4, m_transform, qHidden[int(v)] != 0);
    }
}

void CCoordinateSurfaceDrawable::BuildVectorGeometry()
{
    qint64 nTotal = 0;
    if (!BeginGeometryPass(true, nTotal))
        return;
    const CPlaneIntersector& c = *m_pIntersector;
    const std::vector<CSolutionRef> qHoles = HoleSolutions();
    const int N = int(nTotal);
    // Sized for all samples and cut down to v after the loop, because stale samples are skipped.
    m_qPositions.resize(N);
    m_qGlyphIds.resize(N);
    m_qSegmentIndices.resize(N);
    QVector<IVector3D> qPickIds(N);
    QVector<char> qHidden(N, 0);
    int v = 0;
    for (int e = 0; e < c.m_SelectableIds.size(); ++e) {
        if (!IsShownEntry(e))
            continue;
        const int n = c.m_Points[e].size();
        const QVector<qint64>& qSamples = c.m_LineIndices[e];
        for (int k = 0; k < qSamples.size(); ++k) {
            const qint64 p = qSamples[k];
            if (p < 0 || p >= n)
                continue;
            SetCutVertex(v, e, int(p), qHoles, qPickIds, qHidden);
            // k counts skipped samples too. In an entry of 10 points the samples (2, 99, 5) give
            // two vertices whose ids hold 0 and 2.
            m_qGlyphIds[v] = DVector3D(-1.0, double(k), 0.0);
            // Vertices here stand alone, so the index list is just 0, 1, 2 and so on;
            // BuildVectorList and ExtendBounds walk it.
            m_qSegmentIndices[v] = quint32(v);
            ++v;
        }
    }
    m_qPositions.resize(v);
    m_qGlyphIds.resize(v);
    m_qSegmentIndices.resize(v);
    FinishVertexPicks(qPickIds, qHidden);
}

bool CCoordinateSurfaceDrawable::BeginValuePass(bool bSampled, bool bResetExtremes, qint64& nTotal)
{
    if (bResetExtremes)
        ResetValueExtremes();
    return m_pIntersector && CountPoints(bSampled, nTotal);
}

void CCoordinateSurfaceDrawable::BuildColorValues(bool bSampled)
{
    qint64 nTotal = 0;
    if (!BeginValuePass(bSampled, true, nTotal))
        return;
    const CPlaneIntersector& c = *m_pIntersector;
    const std::vector<CSolutionRef> qColour = ZoneSolutions(GetColorVariableId());
    const std::vector<CSolutionRef> qHoles = HoleSolutions();
    const double dFallback = FallbackValue();
    m_qValues.resize(int(nTotal));
    int n = 0;
    SValueExtremes q = ValueExtremes();
    VisitPoints(bSampled, [&](int e, int k) {
        const CSolutionRef& s = qColour[size_t(e)];
        const double x = s ? CutPointValue(c, s, e, k) : dFallback;
        m_qValues[n++] = float(x);
        // Such points keep their slot in m_qValues, so that the array matches the vertices, but
        // DBL_MAX and blanked values stay out of the colour range.
        if (x == DBL_MAX || IsCutPointHole(c, qHoles, e, k))
            return;
        q.Take(x, c.m_Points[e][k]);
    });
    m_qValues.resize(n);
    StoreValueExtremes(q);
    UpdateColormapLocalRange(q.m_dMinValue, q.m_dMaxValue);
}

void CCoordinateSurfaceDrawable::BuildThresholdValues(bool bSampled)
{
    qint64 nTotal = 0;
    if (!BeginValuePass(bSampled, false, nTotal))
        return;
    const CPlaneIntersector& c = *m_pIntersector;
    // Channel 0 is the drawable's threshold variable, channel 1 stays
    // unused, channel 2 carries the blanking values while holes are shown.
    std::vector<CSolutionRef> qChannels[3];
    if (m_bThresholdEnable && Look().m_nThresholdVariableId != -1)
        qChannels[0] = ZoneSolutions(Look().m_nThresholdVariableId);
    qChannels[2] = HoleSolutions();
    const double dFallback = FallbackValue();
    m_qThreshold.resize(int(nTotal));
    int n = 0;
    VisitPoints(bSampled, [&](int e, int k) {
        double d[3];
        for (int ch = 0; ch < 3; ++ch) {
            const std::vector<CSolutionRef>& q = qChannels[ch];
            const bool bHas = e < int(q.size()) && q[size_t(e)];
            // Rounded to float because the filter limits are floats: a value of 0.1 and a limit of
            // 0.1 then become the same number, and a value on the limit compares as equal.
            d[ch] = double(float(bHas ? CutPointValue(c, q[size_t(e)], e, k) : dFallback));
        }
        m_qThreshold[n++] = DVector3D(d[0], d[1], d[2]);
    });
    m_qThreshold.resize(n);
}

void CCoordinateSurfaceDrawable::BuildVectorValues(bool bSampled)
{
    qint64 nTotal = 0;
    if (!BeginValuePass(bSampled, true, nTotal))
        return;
    const CPlaneIntersector& c = *m_pIntersector;
    const std::vector<CSolutionRef> qSolutions = ZoneSolutions(Look().m_nVectorVariableId);
    m_qVectors.resize(int(nTotal));
    int n = 0;
    VisitPoints(bSampled, [&](int e, int k) {
        const CSolutionRef& s = qSolutions[size_t(e)];
        DVector3D d;
        if (s) {
            // The same node weights as for scalars, applied to the whole vector. A zone without
            // the vector variable gets a default vector, so that later points do not shift.
            const double w = c.m_Weights[e][k];
            d = s.VectorValue(c.m_NodesA[e][k]) * w + s.VectorValue(c.m_NodesB[e][k]) * (1.0 - w);
        }
        m_qVectors[n++] = d;
    });
    m_qVectors.resize(n);
}

// Cuts every usable triangle along the contour levels and stores the pieces as vertex pairs with
// the level as their value. Positions, values and normals then describe lines and no longer the
// surface, with one pick id per pair.
void CCoordinateSurfaceDrawable::BuildContourLines()
{
    ResetGeometryPass();
    ResetValueExtremes();
    m_qPositions.clear();
    m_qValues.clear();
    if (!m_pIntersector)
        return;
    const CPlaneIntersector& c = *m_pIntersector;
    const SSelectableServices& s = SelectableServices();
    const qint64 nColour = GetColorVariableId();
    const std::vector<CSolutionRef> qColour = ZoneSolutions(nColour);
    int nIndex = s.VariableDataLocation(nColour);
    if (nIndex < 0)
        nIndex = 1;
    // The blanking variable is looked up for the location of the colour variable, with 1 standing
    // in for an unknown one. Blanked triangles are skipped here whether or not m_bShowHoles is
    // set.
    const std::vector<CSolutionRef> qHoles = ZoneSolutions(s.FindHoleVariable(OwnerSimulationId(), nIndex));
    const double dFallback = FallbackValue();
    const QVector<double> qLevels = GetContourLevels();
    // With no levels the limits span everything, so the range test below lets triangles pass and
    // the level loop has nothing to do; the extremes are gathered all the same.
    const double dFirst = qLevels.isEmpty() ? -DBL_MAX : qLevels.first();
    const double dLast = qLevels.isEmpty() ? DBL_MAX : qLevels.last();
    QVector<IVector3D> qPickIds;
    SValueExtremes qExtremes = ValueExtremes();

    for (int e = 0; e < c.m_SelectableIds.size(); ++e) {
        if (!IsShownEntry(e))
            continue;
        const qint64 nId = c.m_SelectableIds[e];
        const int n = c.m_Points[e].size();
        const CSolutionRef& sColour = qColour[size_t(e)];
        for (const IVector3D& t : c.m_Triangles[e]) {
            const qint64 nCorner[3] = {qint64(quint32(t.i)), qint64(quint32(t.j)), qint64(quint32(t.k))};
            // The quint32 step leaves no negative corner, so the upper limit is the one test
            // needed.
            if (nCorner[0] >= n || nCorner[1] >= n || nCorner[2] >= n)
                continue;
            double f[3];
            DVector3D P[3];
            bool bHole = false;
            for (int i = 0; i < 3; ++i) {
                const int k = int(nCorner[i]);
                f[i] = sColour ? CutPointValue(c, sColour, e, k) : dFallback;
                P[i] = c.m_Points[e][k];
                bHole = bHole || IsCutPointHole(c, qHoles, e, k);
            }
            // One blanked corner drops the whole triangle, before its values can widen the
            // extremes.
            if (bHole)
                continue;
            double tmin = DBL_MAX;
            double tmax = -DBL_MAX;
            for (int i = 0; i < 3; ++i) {
                // DBL_MAX marks a missing value. A triangle with nothing else keeps tmin = DBL_MAX
                // and tmax = -DBL_MAX and so yields no line.
                if (f[i] == DBL_MAX)
                    continue;
                if (f[i] < tmin) {
                    tmin = f[i];
                    if (tmin < qExtremes.m_dMinValue) {
                        qExtremes.m_dMinValue = tmin;
                        qExtremes.m_dMinPoint = P[i];
                    }
                }
                if (f[i] > tmax) {
                    tmax = f[i];
                    if (tmax > qExtremes.m_dMaxValue) {
                        qExtremes.m_dMaxValue = tmax;
                        qExtremes.m_dMaxPoint = P[i];
                    }
                }
            }
            // Quick way out for triangles wholly below the first or above the last level; it needs
            // the levels in ascending order.
            if (!(dFirst <= tmax && tmin <= dLast))
                continue;
            for (const double L : qLevels) {
                if (!(tmin <= L && L <= tmax))
                    continue;
                int sgn[3];
                for (int i = 0; i < 3; ++i)
                    sgn[i] = CutContourSide(L - f[i]);
                // The lone corner, and the two corners whose edges to it
                // the level crosses, in the order of the segment's ends.
                int nLone, a0, a1;
                // Example for level 4 and corner values (1, 3, 6): the differences 3, 1 and -2
                // give the sides +1, +1 and -1, so corner 2 is alone. End(0) then lies 3/5 of the
                // way from corner 0 to corner 2, and End(1) 1/3 of the way from corner 1 to corner
                // 2.
                if (sgn[0] == sgn[1]) {
                    nLone = 2;
                    a0 = 0;
                    a1 = 1;
                } else if (sgn[1] == sgn[2]) {
                    nLone = 0;
                    a0 = 1;
                    a1 = 2;
                } else {
                    nLone = 1;
                    a0 = 2;
                    a1 = 0;
                }
                // An edge whose two end values are equal has no crossing to place.
                if (f[nLone] == f[a0] || f[nLone] == f[a1])
                    continue;
                auto End = [&](int a) {
                    // r is 0 at corner a and 1 at the lone corner; the test above keeps the
                    // divisor from being zero.
                    const double r = (L - f[a]) / (f[nLone] - f[a]);
                    return P[nLone] * r + P[a] * (1.0 - r);
                };
                const DVector3D q0 = End(a0);
                const DVector3D q1 = End(a1);
                // Very large corner values can overflow to infinity or NaN; one such point would
                // spoil the box and the picks for all lines.
                if (!IsFiniteCutPoint(q0) || !IsFiniteCutPoint(q1))
                    continue;
                ExtendBoundsByPoint(q0);
                ExtendBoundsByPoint(q1);
                m_qPositions << q0 << q1;
                m_qValues << float(L) << float(L);
                qPickIds << IVector3D(e, nCorner[0], nId);
            }
        }
    }
    const int nVertices = m_qPositions.size();
    m_qNormals.fill(c.GetNormal().Normalized(), nVertices);
    m_qOutlineFlags.fill(0.0f, nVertices);

    StoreValueExtremes(qExtremes);
    FinishBounds();
    ResetPickAccumulator();
    for (int v = 0; v < nVertices; ++v) {
        // Two vertices share a segment's id, so vertices 6 and 7 both use element 3.
        const IVector3D& nPickId = qPickIds[v / 2];
        AddPickVertex(m_qPositions[v], nPickId, 1, m_transform, false);
        // The level travels with the pick point, so that GetPickInfo can take the value from the
        // hit instead of interpolating it.
        AddPickPoint(m_qPositions[v], nPickId, m_transform, false, double(m_qValues[v]));
    }
}

// ------------------------------------------------------------ bounds, picks

void CCoordinateSurfaceDrawable::ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView)
{
    const QMatrix4x4 M = qView * GetGridTransform().m_qMatrixF;
    const int nPositions = m_qPositions.size();
    const int nThreshold = m_qThreshold.size();
    // The contour pass keeps the segment indices of the geometry built
    // before it: indices past the positions are passed over.
    for (quint32 v : m_qSegmentIndices) {
        if (int(v) >= nPositions)
            continue;
        if (m_bShowHoles && int(v) < nThreshold && m_qThreshold[int(v)].z == 0.0)
            continue;
        ExtendBoxByMappedPoint(pMin, pMax, M, m_qPositions[int(v)]);
    }
}

void CCoordinateSurfaceDrawable::GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D&,
                                             QString& sVariable, double& dValue, QString& sText)
{
    dPosition = qHit.m_dPosition;
    sVariable.clear();
    sText.clear();
    dValue = DBL_MAX;
    if (!m_pIntersector)
        return;
    const CPlaneIntersector& c = *m_pIntersector;
    const qint64 nEntry = qHit.m_nPayload.i;
    const qint64 nPoint = qHit.m_nPayload.j;
    const qint64 nSelectable = qHit.m_nPayload.k;
    const bool bEntry = nEntry >= 0 && nEntry < c.m_SelectableIds.size();
    // Guards against a hit on an older cut: the entry must still carry the selectable id stored
    // with the pick, and an entry out of range passes just with -1.
    if (bEntry ? c.m_SelectableIds[int(nEntry)] != nSelectable : nSelectable != -1)
        return;
    const bool bContours = IsContourShown();
    if (!IsScalarColored() && !bContours && Look().m_nScalarVariableId == -1)
        return;
    sVariable = DrawableServices().VariableName(Look().m_nScalarVariableId);
    if (bContours) {
        dValue = qHit.m_dValue;
        return;
    }
    if (!bEntry || nPoint < 0 || nPoint >= c.m_Points[int(nEntry)].size())
        return;
    const ISelectable* p = CSelectableManager::Instance()->GetSelectable(OwnerViewId(), OwnerSimulationId(), nSelectable);
    const qint64 nVariable = GetColorVariableId();
    if (!p || p->GetItemId() == -1 || nVariable == -1)
        return;
    // The value is computed anew from the node data in double precision, as the payload names the
    // cut point and not an element of m_qValues.
    const CSolutionRef s(SelectableServices().GetSolution(nVariable, OwnerSimulationId(), p->GetItemId(), GetTimeCode()));
    if (s)
        dValue = CutPointValue(c, s, int(nEntry), int(nPoint));
}

// ----------------------------------------------------------------- drawing

void CCoordinateSurfaceDrawable::SetShaderUniforms(CSurfaceShaderProgram* pProgram)
{
    const bool bSelected = IsSelectionHighlighted(true);
    const bool bPreview = IsPreviewHighlighted(true);
    pProgram->SetSelected(bSelected);
    pProgram->SetHighlighted(bPreview);
    pProgram->SetHighlightOutlineOnly(false);
    pProgram->SetAlphaValue((bSelected || bPreview) ? 1.0f : float(Look().m_dAlphaValue));
    SetupPointSize();
    pProgram->SetVecPlane(float(Rare().m_nVectorPlane));
    // The head setting is an exponent with 2 as its neutral value: 2 gives 1, 3 gives 2 and 1
    // gives 0.5. The body setting below works in the same way around 21.
    pProgram->SetVecHeadScale(float(std::pow(2.0, Rare().m_dVectorHeadScale - 2.0)));
    pProgram->SetVecBodyScale(float(std::pow(2.0, Rare().m_dVectorBodyScale - 21.0)));
    pProgram->SetVecSkip(float(Rare().m_nVectorSkip));
    if (QOpenGLFunctions_2_1* pGl = LegacyGl())
        pGl->glLineWidth(float(Look().m_dLineThickness * DrawableServices().RenderScale()));
    SetupColormap(pProgram, *this);
    if (!m_pIntersector)
        return;
    // A channel filters only when every zone of the cut has its values.
    QMatrix3x3 qThreshold;
    // QMatrix3x3 starts as an identity matrix, whose diagonal would switch channel 0 on and set
    // limits in the other two; hence the fill.
    qThreshold.fill(0.0f);
    if (m_bThresholdEnable && EveryZoneHasSolution(Look().m_nThresholdVariableId)) {
        // One column per channel: row 0 is the switch, rows 1 and 2 are the lower and upper limit.
        // The blanking channel 2 uses the range 1 to 1, which a value of exactly 1 meets.
        qThreshold(0, 0) = 1.0f;
        qThreshold(1, 0) = float(Look().m_qThresholdRange.first);
        qThreshold(2, 0) = float(Look().m_qThresholdRange.second);
    }
    if (m_bShowHoles
        && EveryZoneHasSolution(SelectableServices().FindHoleVariable(OwnerSimulationId(), m_bDisplayOnNodes ? 1 : 2))) {
        qThreshold(0, 2) = 1.0f;
        qThreshold(1, 2) = 1.0f;
        qThreshold(2, 2) = 1.0f;
    }
    pProgram->SetThresholdMatrix(qThreshold);
    SetupModelAndNormalMatrices(pProgram, *this);
}

void CCoordinateSurfaceDrawable::SetPointOrLineState(CSurfaceShaderProgram* pProgram)
{
    pProgram->SetConstColor(Look().m_qWireframeColor);
    pProgram->SetEnableLight(0.0f);
}

void CCoordinateSurfaceDrawable::SetFaceState(CSurfaceShaderProgram* pProgram)
{
    // Selection and preview are switched off for faces and SetPointOrLineState does not restore
    // them, so the surface's points and edges have to be drawn before its faces.
    pProgram->SetSelected(false);
    pProgram->SetHighlighted(false);
    pProgram->SetAlphaValue(float(Look().m_dAlphaValue));
    pProgram->SetConstColor(Look().m_qShadeColor);
    pProgram->SetEnableLight(1.0f);
}

void CCoordinateSurfaceDrawable::Draw(bool bPass)
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram || !LegacyGl())
        return;
    SetShaderUniforms(pProgram);
    // Vectors take the list route even when buffers are in use, as DrawBufferRoute has no branch
    // for them.
    if (IsDisplayListPath() || IsVectorShown())
        DrawListRoute(pProgram, bPass);
    else
        DrawBufferRoute(pProgram, bPass);
}

void CCoordinateSurfaceDrawable::DrawListRoute(CSurfaceShaderProgram* pProgram, bool bPass)
{
    if (IsSurfaceMode()) {
        // One clear flag is enough to recompile all surface lists, since a compiled list has
        // positions, values and threshold channels baked in together.
        if (!m_bGeometryBuilt || !m_bValuesBuilt || !m_bThresholdBuilt) {
            ++m_nRevision;
            DeleteDisplayLists();
            BuildNodeList();
            if (m_bDrawShaded || m_bDrawWireframe || m_bDrawOutlines)
                BuildEdgeList();
            if (m_bDrawShaded)
                BuildFaceList();
            m_bGeometryBuilt = m_bValuesBuilt = m_bThresholdBuilt = true;
        }
        if (m_bDrawNodes || m_bNodeVisible) {
            SetPointOrLineState(pProgram);
            CallDisplayList(m_nDisplayLists[ListNodes], *this);
        }
        // With bPass set, a shaded surface shows its edges in place of its faces.
        if (m_bDrawWireframe || m_bDrawOutlines || (bPass && m_bDrawShaded)) {
            SetPointOrLineState(pProgram);
            CallDisplayList(m_nDisplayLists[ListEdges], *this);
        }
        if (m_bDrawShaded && !bPass) {
            SetFaceState(pProgram);
            CallDisplayList(m_nDisplayLists[ListFaces], *this);
        }
    }
    if (IsVectorShown()) {
        if (!m_bGeometryBuilt || !m_bValuesBuilt || !m_bThresholdBuilt || !m_bVectorsBuilt) {
            ++m_nRevision;
            DeleteDisplayLists();
            BuildVectorList();
            m_bGeometryBuilt = m_bValuesBuilt = m_bThresholdBuilt = m_bVectorsBuilt = true;
        }
        SetPointOrLineState(pProgram);
        CallDisplayList(m_nDisplayLists[ListVectors], *this);
    }
    if (IsContourShown()) {
        if (!m_bColormapBuilt) {
            ++m_nRevision;
            DeleteDisplayLists();
            BuildContourList();
            m_bColormapBuilt = true;
        }
        SetPointOrLineState(pProgram);
        // The contour list records no threshold values, so an active filter would test whatever
        // the attribute last held.
        pProgram->ClearThresholdMatrix();
        CallDisplayList(m_nDisplayLists[ListContours], *this);
    }
}

void CCoordinateSurfaceDrawable::DrawBufferRoute(CSurfaceShaderProgram* pProgram, bool bPass)
{
    if (!IsSurfaceMode()) {
        if (!IsContourShown())
            return;
        if (!m_bColormapBuilt)
            ++m_nRevision;
        m_pContourModel->Create();
        if (!m_bColormapBuilt)
            UploadContours();
        if (m_pContourModel->m_nVertexCount == 0)
            return;
        m_pContourModel->Bind();
        SetPointOrLineState(pProgram);
        pProgram->ClearThresholdMatrix();
        m_pContourModel->DrawArrays(GL_LINES);
        m_pContourModel->Release();
        return;
    }
    if (!m_bGeometryBuilt || !m_bValuesBuilt || !m_bThresholdBuilt)
        ++m_nRevision;
    m_pSurfaceModel->Create();
    // Geometry goes up first: the two uploads after it depend on the model's m_bHasGeometry and
    // vertex count.
    if (!m_bGeometryBuilt)
        UploadSurface();
    if (!m_bValuesBuilt)
        UploadColorValues();
    if (!m_bThresholdBuilt)
        UploadThresholdValues();
    if (m_pSurfaceModel->m_nVertexCount == 0)
        return;
    if (IsContourShown()) {
        // Contours are not drawn on this route; an empty contour result
        // suppresses the surface as well.
        m_pContourModel->Create();
        if (!m_bColormapBuilt)
            UploadContours();
        if (m_pContourModel->m_nVertexCount == 0)
            return;
    }
    CSurfaceRawModel& m = *m_pSurfaceModel;
    m.Bind();
    if ((m_bDrawNodes || m_bNodeVisible) && m.m_nEdgeCount > 0) {
        SetPointOrLineState(pProgram);
        m.DrawPoints(0);
    }
    if ((m_bDrawWireframe || m_bDrawOutlines || (bPass && m_bDrawShaded)) && m.m_nEdgeCount > 0) {
        SetPointOrLineState(pProgram);
        m.DrawEdges(GL_LINES);
    }
    if (m_bDrawShaded && !bPass && m.m_nTriangleCount > 0) {
        SetFaceState(pProgram);
        m.DrawTriangles();
    }
    m.Release();
}

// ------------------------------------------------------------------ uploads

void CCoordinateSurfaceDrawable::UploadSurface()
{
    CSurfaceRawModel& m = *m_pSurfaceModel;
    UploadVertexArrays(m, m_qPositions, m_qNormals, m_qOutlineFlags);
    if (!m_qSegmentIndices.isEmpty())
        m.SetIndexBuffer(m_qSegmentIndices, 0);
    if (!m_qTriangleIndices.isEmpty())
        m.SetIndexBuffer(m_qTriangleIndices, 1);
    // The counts are set for empty lists too, so the draw skips index buffers that may remain from
    // an earlier cut.
    m.m_nEdgeCount = m_qSegmentIndices.size();
    m.m_nTriangleCount = m_qTriangleIndices.size();
    m_bGeometryBuilt = true;
}

void CCoordinateSurfaceDrawable::UploadColorValues()
{
    CSurfaceRawModel& m = *m_pSurfaceModel;
    // Only a list that covers every vertex of the model is uploaded.
    if (m.m_bHasGeometry && !m_qValues.isEmpty() && m_qValues.size() >= m.m_nVertexCount)
        m.SetVertexAttribute(CSurfaceShaderProgram::AttrValue, 1, 4, m.m_nVertexCount, m_qValues.constData(), GL_FLOAT);
    m_bValuesBuilt = true;
}

void CCoordinateSurfaceDrawable::UploadThresholdValues()
{
    CSurfaceRawModel& m = *m_pSurfaceModel;
    if (m.m_bHasGeometry && !m_qThreshold.isEmpty() && m_qThreshold.size() >= m.m_nVertexCount)
        m.SetVertexAttribute(CSurfaceShaderProgram::AttrThreshold, 3, 24, m.m_nVertexCount, m_qThreshold.constData(),
                             GL_DOUBLE);
    m_bThresholdBuilt = true;
}

void CCoordinateSurfaceDrawable::UploadContours()
{
    CSurfaceRawModel& m = *m_pContourModel;
    const qint64 n = UploadVertexArrays(m, m_qPositions, m_qNormals, m_qOutlineFlags);
    if (n > 0 && m_qValues.size() >= n)
        m.SetVertexAttribute(CSurfaceShaderProgram::AttrValue, 1, 4, n, m_qValues.constData(), GL_FLOAT);
    m_bColormapBuilt = true;
}

// ------------------------------------------------------------ display lists

SVertexListSource CCoordinateSurfaceDrawable::ListSource(bool bThreshold)
{
    SVertexListSource sSource;
    // The source points at the member arrays without copying them, so they must not change until
    // the list is compiled.
    sSource.pPositions = &m_qPositions;
    sSource.pValues = &m_qValues;
    sSource.pThreshold = bThreshold ? &m_qThreshold : nullptr;
    return sSource;
}

bool CCoordinateSurfaceDrawable::CanCompileLists() const
{
    return !m_qPositions.isEmpty() && GetDrawProgram(*this) && LegacyGl();
}

void CCoordinateSurfaceDrawable::BuildNodeList()
{
    if (CanCompileLists())
        m_nDisplayLists[ListNodes] = CompileVertexList(*this, GL_POINTS, nullptr, 1, ListSource(true));
}

void CCoordinateSurfaceDrawable::BuildEdgeList()
{
    if (CanCompileLists())
        m_nDisplayLists[ListEdges] = CompileVertexList(*this, GL_LINES, &m_qSegmentIndices, 2, ListSource(true));
}

void CCoordinateSurfaceDrawable::BuildFaceList()
{
    if (!CanCompileLists())
        return;
    SVertexListSource sSource = ListSource(true);
    sSource.pNormals = &m_qNormals;
    m_nDisplayLists[ListFaces] = CompileVertexList(*this, GL_TRIANGLES, &m_qTriangleIndices, 3, sSource);
}

void CCoordinateSurfaceDrawable::BuildVectorList()
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!m_pIntersector || m_qPositions.isEmpty() || !GetDrawProgram(*this) || !pGl)
        return;
    SAttributeListWriter w(pGl);
    const int n = m_qPositions.size();
    // An array shorter than the positions is left out as a whole, so no index below can reach past
    // its end.
    const bool bValues = m_qValues.size() >= n;
    const bool bThreshold = m_qThreshold.size() >= n;
    const bool bVectors = m_qVectors.size() >= n;
    const bool bGlyphs = m_qGlyphIds.size() >= n;
    const int nList = int(pGl->glGenLists(1));
    pGl->glNewList(GLuint(nList), GL_COMPILE);
    w.Float(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
    w.Vec3(CSurfaceShaderProgram::AttrNormal, m_pIntersector->GetNormal());
    pGl->glBegin(GL_LINES);
    for (quint32 j : m_qSegmentIndices) {
        const int p = int(j);
        if (p >= n)
            continue;
        for (quint32 nCorner : g_nGlyphCorners) {
            if (bValues)
                w.Value(m_qValues[p]);
            if (bVectors)
                w.Vec3(CSurfaceShaderProgram::AttrVector, m_qVectors[p]);
            if (bThreshold)
                w.Vec3(CSurfaceShaderProgram::AttrThreshold, m_qThreshold[p]);
            const DVector3D g = bGlyphs ? m_qGlyphIds[p] : DVector3D(-1.0, -1.0, 0.0);
            // The 14 vertices of a glyph share one position and differ in the corner number in z
            // alone, by which a shader can tell them apart.
            w.Vec3(CSurfaceShaderProgram::AttrIJ, DVector3D(g.x, g.y, double(nCorner)));
            // Must stay last: a vertex takes the attribute values that are current when it is
            // emitted.
            EmitVertex(m_qPositions[p]);
        }
    }
    pGl->glEnd();
    pGl->glEndList();
    m_nDisplayLists[ListVectors] = nList;
}

// No index list is needed: BuildContourLines stores the two ends of each segment next to each
// other, ready for GL_LINES.
void CCoordinateSurfaceDrawable::BuildContourList()
{
    // The line width is set by every draw (with the render scale of a
    // screenshot), not recorded in the list.
    if (CanCompileLists())
        m_nDisplayLists[ListContours] = CompileVertexList(*this, GL_LINES, nullptr, 1, ListSource(false));
}
