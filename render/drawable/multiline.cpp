/*
 * Draws a set of polylines, each point tagged with a zone and a cell, as points, thin lines or
 * tubes, optionally coloured by a scalar and animated. An update gathers bounds, pick points and
 * one value per point; the next draw compiles these into display lists and only then marks them as
 * built. Point values lie in one flat array in line order, so code that walks the lines must count
 * the points it skips too. Animation is not compiled: each draw derives positions from the tick
 * counter and the cumulative line lengths and sends them directly. Scratch buffers are function
 * statics, so drawing belongs to one thread.
 */
#include "render/drawable/multiline.h"

#include "grid/grid.h"
#include "grid/unstructuredgrid.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/surfaceservices.h"
#include "render/viewer/rawmodel.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/solution.h"

#include <QOpenGLFunctions_2_1>

#include <cfloat>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Display-list slots of the compiled points and of the lines or tubes.
constexpr int MultiLineNodeSlot = 0;
constexpr int MultiLineLineSlot = 2;
// Most points whose pick positions are listed at once (a list of positions
// stays well within the 2 GiB a QVector holds).
constexpr qint64 BulkPickPoints = qint64(1) << 26;
// Sides of the static tubes; a running animation draws lighter streak tubes.
constexpr int StaticTubeSides = 12;
constexpr int AnimatedTubeSides = 6;
constexpr double AnimatedTubeFactor = 0.6;

// The one list behind SetAnimated, the destructor and GetAnimatedDrawables. As a function static
// it is constructed at its first use, whatever the order in which other statics are set up.
QVector<CMultiLineDrawable*>& AnimatedList()
{
    static QVector<CMultiLineDrawable*> s_qList;
    return s_qList;
}

// Sends the value attribute of a vertex only when it changes. Calls go to GL
// directly, not through the program's cache, so that they are recorded when
// a display list is being compiled; whoever draws through it tells the
// program afterwards that its cached value no longer holds.
class CValueSender
{
public:
    explicit CValueSender(QOpenGLFunctions_2_1* pGl) : m_pGl(pGl) {}
    void Send(float f)
    {
        // The first value is sent whatever it is, because m_fLast holds nothing real until then.
        // The values 0, 0, 5 cause two calls, for the first 0 and for the 5.
        if (m_bSent && f == m_fLast)
            return;
        m_pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrValue, f);
        m_fLast = f;
        m_bSent = true;
    }

private:
    QOpenGLFunctions_2_1* m_pGl;
    float m_fLast = 0.0f;
    bool m_bSent = false;
};

void ForgetValueAttribute(CSurfaceShaderProgram* pProgram)
{
    // NaN compares unequal to every number and to itself, so no later value can equal the one
    // stored here.
    if (pProgram)
        pProgram->SetValueAttribute(std::numeric_limits<float>::quiet_NaN());
}

DVector3D UnitOr(const DVector3D& d, const DVector3D& dFallback)
{
    const double l = std::sqrt(d.Dot(d));
    // Lengths up to 1e-30 give the fallback instead of a division by almost zero. A NaN length
    // fails the comparison as well and takes the same way out.
    return l > 1e-30 ? d * (1.0 / l) : dFallback;
}

// Positions of a line as one contiguous array, reused between calls.
const DVector3D* LinePositions(const SLine& qLine)
{
    // The returned pointer refers to this static buffer and holds until the next call, which
    // overwrites or reallocates it. Use it up before asking for another line.
    static QVector<DVector3D> s_qPositions;
    s_qPositions.resize(qLine.size());
    for (int i = 0; i < qLine.size(); ++i)
        s_qPositions[i] = qLine[i].first;
    return s_qPositions.constData();
}

} // namespace

// ------------------------------------------------------------ tubes

void ComputeTubeFrames(const DVector3D* p, int n, STubeFrames& s)
{
    s.m_qTangents.resize(qMax(n, 0));
    s.m_qNormals.resize(qMax(n, 0));
    s.m_qBinormals.resize(qMax(n, 0));
    // One point has no direction: the arrays have the right size by now, but no frame is computed
    // for it.
    if (n < 2)
        return;
    const DVector3D dX(1, 0, 0);
    for (int i = 0; i < n; ++i) {
        // The ends use their only segment, inner points the chord between both neighbours. For
        // (0,0,0), (1,0,0), (1,1,0) the middle tangent is (1,1,0) scaled to length 1, which halves
        // the turn between the two tube sections.
        const DVector3D d = i == 0 ? p[1] - p[0] : (i == n - 1 ? p[n - 1] - p[n - 2] : p[i + 1] - p[i - 1]);
        s.m_qTangents[i] = UnitOr(d, dX);
    }
    const DVector3D& t0 = s.m_qTangents[0];
    // The start normal comes from an axis that is not nearly parallel to the tangent, since the
    // projection below would otherwise leave almost nothing. A tangent (1,0,0) picks the y axis
    // and gives normal (0,1,0) and binormal (0,0,1).
    const DVector3D a = std::fabs(t0.y) < 0.9 ? DVector3D(0, 1, 0) : DVector3D(1, 0, 0);
    s.m_qNormals[0] = UnitOr(a - t0 * a.Dot(t0), DVector3D(0, 1, 0));
    s.m_qBinormals[0] = t0.Cross(s.m_qNormals[0]);
    for (int i = 1; i < n; ++i) {
        const DVector3D& t = s.m_qTangents[i];
        const DVector3D& N = s.m_qNormals[i - 1];
        // Each normal is the previous one less its part along the new tangent. Carrying it along
        // like this keeps the rings from twisting against each other, which a normal chosen afresh
        // at each point would not. Where nothing is left after the projection, the previous normal
        // is kept.
        s.m_qNormals[i] = UnitOr(N - t * N.Dot(t), N);
        s.m_qBinormals[i] = t.Cross(s.m_qNormals[i]);
    }
}

namespace {

// Cosine and sine of the side angles as floats, rebuilt when the side
// count changes.
const QVector<float>& SideTable(int nSides, bool bSine)
{
    static int s_nSides = -1;
    static QVector<float> s_qCos;
    static QVector<float> s_qSin;
    // The table holds one side count at a time, and the returned reference shows whatever count
    // was asked for last. Callers take sine and cosine with the same count and do not hold them
    // across a call with another. The count must be at least 1.
    if (nSides != s_nSides) {
        s_qCos.resize(nSides);
        s_qSin.resize(nSides);
        for (int j = 0; j < nSides; ++j) {
            const double a = double(j) * 2.0 * M_PI / double(nSides);
            s_qCos[j] = float(std::cos(a));
            s_qSin[j] = float(std::sin(a));
        }
        s_nSides = nSides;
    }
    return bSine ? s_qSin : s_qCos;
}

} // namespace

// Places a ring of nSides points around each line point, in the plane of its normal and binormal.
// Side j of point i is at i * nSides + j: with 12 sides, side 2 of point 1 is entry 14. The frames
// must have been computed for at least n points, otherwise both results come back empty.
void ComputeTubeRings(const DVector3D* p, int n, int nSides, double dRadius, const STubeFrames& s,
                      QVector<DVector3D>& qPositions, QVector<DVector3D>& qNormals)
{
    if (n < 1 || nSides < 1 || s.m_qNormals.size() < n) {
        qPositions.clear();
        qNormals.clear();
        return;
    }
    const QVector<float>& qCos = SideTable(nSides, false);
    const QVector<float>& qSin = SideTable(nSides, true);
    qPositions.resize(n * nSides);
    qNormals.resize(n * nSides);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < nSides; ++j) {
            const DVector3D d = s.m_qNormals[i] * double(qCos[j]) + s.m_qBinormals[i] * double(qSin[j]);
            // With a unit normal and a unit binormal at right angles, this combination has length
            // 1, so it serves as the surface normal and, times the radius, as the offset from the
            // axis.
            qNormals[i * nSides + j] = d;
            qPositions[i * nSides + j] = p[i] + d * dRadius;
        }
    }
}

// Sends the tube as separate triangles, with open ends. pValues holds one value per line point,
// shared by the whole ring, or is null, in which case the current value attribute stays in force.
// It issues only immediate-mode calls, so it works both directly and while a display list is being
// compiled.
void DrawTube(CSurfaceShaderProgram* pProgram, const DVector3D* p, const float* pValues, int n, int nSides,
              double dRadius)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pGl || !pProgram || n < 2 || nSides < 1)
        return;
    static STubeFrames s_sFrames;
    static QVector<DVector3D> s_qRing;
    static QVector<DVector3D> s_qNormals;
    ComputeTubeFrames(p, n, s_sFrames);
    ComputeTubeRings(p, n, nSides, dRadius, s_sFrames, s_qRing, s_qNormals);
    CValueSender sValues(pGl);
    // The origin is subtracted in double before the cast to float. At 100000000.5 neighbouring
    // floats are 8 apart and the half would be lost; relative to an origin of 100000000 it
    // survives exactly.
    const DVector3D o = DrawingOrigin();
    auto Vertex = [&](int i, int j) {
        if (pValues)
            sValues.Send(pValues[i]);
        const DVector3D& d = s_qNormals[i * nSides + j];
        const DVector3D& v = s_qRing[i * nSides + j];
        // Normal and value must be set before glVertex3f, because that call emits the vertex with
        // the attributes current at that moment.
        pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, float(d.x), float(d.y), float(d.z));
        pGl->glVertex3f(float(v.x - o.x), float(v.y - o.y), float(v.z - o.z));
    };
    pGl->glBegin(GL_TRIANGLES);
    for (int i = 0; i + 1 < n; ++i) {
        for (int j = 0; j < nSides; ++j) {
            // The last side joins back to side 0. Each side of a section takes two triangles, so 3
            // points with 12 sides send 2 * 12 * 6 = 144 vertices.
            const int j2 = (j + 1) % nSides;
            Vertex(i, j);
            Vertex(i + 1, j);
            Vertex(i + 1, j2);
            Vertex(i, j);
            Vertex(i + 1, j2);
            Vertex(i, j2);
        }
    }
    pGl->glEnd();
}

// ------------------------------------------------------------ life

CMultiLineDrawable::CMultiLineDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
    : CDrawable(2, nSimulationId, nViewId, nItemId), m_pRawModel(new CSurfaceRawModel)
{
    m_bNodeVisible = false;
}

CMultiLineDrawable::~CMultiLineDrawable()
{
    // A timer that walks the list afterwards must not find this drawable.
    AnimatedList().removeAll(this);
}

const QVector<CMultiLineDrawable*>& CMultiLineDrawable::GetAnimatedDrawables()
{
    return AnimatedList();
}

void CMultiLineDrawable::SetAnimated(bool bOn)
{
    if (bOn == m_bAnimated)
        return;
    m_bAnimated = bOn;
    if (bOn) {
        if (!AnimatedList().contains(this))
            AnimatedList().append(this);
    } else {
        AnimatedList().removeAll(this);
    }
}

// ------------------------------------------------------------ lines

void CMultiLineDrawable::SetLines(const SLineList& qLines)
{
    // Storage that is already shared needs no assignment, but lengths, extent and rebuild flags
    // are renewed in either case.
    if (!qLines.isSharedWith(m_qLines))
        m_qLines = qLines;
    ComputeLineLengths();
    Invalidate();
}

void CMultiLineDrawable::RemoveLine(int nIndex)
{
    if (nIndex >= 0 && nIndex < m_qLines.size()) {
        m_qLines.remove(nIndex);
        m_bLengthsHeld = false;
    }
}

// The sum is 64-bit because many lines together can hold more points than the int size of one
// QVector.
qint64 CMultiLineDrawable::CountPoints() const
{
    qint64 n = 0;
    for (const SLine& q : qAsConst(m_qLines))
        n += q.size();
    return n;
}

// Finds the longest line and the diagonal of the box around all points, the two sizes that streak
// spacing and tube radius are scaled by. The lengths per point are dropped here and made again on
// demand in GetLineLengths. A line (0,0,0), (3,4,0), (3,4,12) has length 5 + 12 = 17, while its
// extent is 13.
void CMultiLineDrawable::ComputeLineLengths()
{
    // Assigning an empty vector also gives the memory back.
    m_qLineLengths = QVector<QVector<double>>();
    m_bLengthsHeld = false;
    m_dLongestLength = 0.0;
    const double dInf = std::numeric_limits<double>::infinity();
    DVector3D dMin(dInf, dInf, dInf);
    DVector3D dMax(-dInf, -dInf, -dInf);
    bool bAnyPoint = false;
    for (const SLine& q : qAsConst(m_qLines)) {
        for (const SLinePoint& p : q) {
            bAnyPoint = true;
            dMin = DVector3D(std::min(dMin.x, p.first.x), std::min(dMin.y, p.first.y), std::min(dMin.z, p.first.z));
            dMax = DVector3D(std::max(dMax.x, p.first.x), std::max(dMax.y, p.first.y), std::max(dMax.z, p.first.z));
        }
        // The same sums as the lengths of every point.
        const int g = q.size();
        double dLength = 0.0;
        for (int k = 1; k < g; ++k) {
            const DVector3D d = q[k].first - q[k - 1].first;
            dLength = dLength + std::sqrt(d.Dot(d));
        }
        if (g > 1)
            m_dLongestLength = std::max(m_dLongestLength, dLength);
    }
    // Without a point the box is still inverted and infinite, so its diagonal must not be taken.
    if (bAnyPoint) {
        const DVector3D d = dMax - dMin;
        m_dExtent = std::sqrt(d.Dot(d));
    } else {
        m_dExtent = 0.0;
    }
    // The divisor sets how thick tubes are for a given extent: with thickness 2 and extent 100 the
    // radius is 0.05 for module ids 0 and 1, and 0.005 for others or when there is no simulation.
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(OwnerSimulationId());
    m_dTubeDivisor = pSimulation && (pSimulation->GetModuleId() == 0 || pSimulation->GetModuleId() == 1) ? 4000.0
                                                                                                        : 40000.0;
}

// Gives the distance from a line's start to each of its points, such as 0, 5, 17 for sections of 5
// and 12. The result is kept until the lines change, so lines that are never animated do not cost
// this memory. Entries never decrease along a line, which the search in PointAtLength relies on.
const QVector<QVector<double>>& CMultiLineDrawable::GetLineLengths() const
{
    if (m_bLengthsHeld && m_qLineLengths.size() == m_qLines.size())
        return m_qLineLengths;
    m_qLineLengths = QVector<QVector<double>>(m_qLines.size());
    for (int l = 0; l < m_qLines.size(); ++l) {
        const SLine& q = m_qLines[l];
        const int g = q.size();
        QVector<double>& qLengths = m_qLineLengths[l];
        qLengths.fill(0.0, g);
        for (int k = 1; k < g; ++k) {
            const DVector3D d = q[k].first - q[k - 1].first;
            qLengths[k] = qLengths[k - 1] + std::sqrt(d.Dot(d));
        }
    }
    m_bLengthsHeld = true;
    return m_qLineLengths;
}

double CMultiLineDrawable::GetTubeRadius() const
{
    // A thickness of zero or less counts as 2. The lower limit below keeps the radius positive
    // when all points coincide and the extent is 0.
    const double w = Look().m_dLineThickness > 0.0 ? Look().m_dLineThickness : 2.0;
    return std::max(1e-6, w * m_dExtent / m_dTubeDivisor);
}

void CMultiLineDrawable::SetLineThickness(const double& d)
{
    if (d == Look().m_dLineThickness)
        return;
    SetLook(&SLook::m_dLineThickness, d);
    // The compiled list has the line width or the tube radius recorded in it, so a new thickness
    // cannot take effect without compiling again.
    DeleteDisplayLists();
    InvalidateGeometry();
}

// ------------------------------------------------------------ update

bool CMultiLineDrawable::NeedsUpdate()
{
    const double t = SurfaceServices().Time(OwnerViewId(), OwnerSimulationId());
    // Draw is what sets the three flags, so this stays true after an update until a draw has
    // followed. Writing it as a negated equality makes a NaN time count as changed.
    if (m_bDrawWireframe || m_bDrawShaded || m_bDrawOutlines || m_bDrawNodes)
        return !(t == GetTimeCode() && m_bGeometryBuilt && m_bValuesBuilt && m_bThresholdBuilt);
    return true;
}

void CMultiLineDrawable::UpdateGeometry()
{
    // Values are read at the view's time: a new time rebuilds them.
    const double t = SurfaceServices().Time(OwnerViewId(), OwnerSimulationId());
    if (!(t == GetTimeCode())) {
        InvalidateScalarRange();
        // The new time is stored before the values are built, because BuildLineValues asks for the
        // solution at GetTimeCode().
        StoreTimeCode(t);
    }
    // The flags stay unset here on purpose of Draw, which takes them as the sign to compile new
    // lists.
    if (!m_bGeometryBuilt)
        BuildLineGeometry();
    if (!m_bValuesBuilt)
        BuildLineValues();
}

void CMultiLineDrawable::BuildLineGeometry()
{
    m_modelMatrix = GetGridTransform().m_qMatrixF;
    bool bAny = false;
    DVector3D dMin(DBL_MAX, DBL_MAX, DBL_MAX);
    DVector3D dMax(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    for (const SLine& q : qAsConst(m_qLines)) {
        for (const SLinePoint& p : q) {
            bAny = true;
            dMin = DVector3D(std::min(dMin.x, p.first.x), std::min(dMin.y, p.first.y), std::min(dMin.z, p.first.z));
            dMax = DVector3D(std::max(dMax.x, p.first.x), std::max(dMax.y, p.first.y), std::max(dMax.z, p.first.z));
        }
    }
    // With no points the previous bounds stay, rather than the inverted start values reaching the
    // pick tree.
    if (bAny) {
        m_boundsMin = dMin;
        m_boundsMax = dMax;
    }
    PickTree().Clear();
    PickTree().SetBounds(m_boundsMin, m_boundsMax);
    ResetPickAccumulator();
    // Every point is a pick point of payload (1, 1, 1), as AddPickVertex
    // files them one by one; in bulk the tree holds the positions in one
    // list of their exact size and the points as one range.
    const qint64 nCount = CountPoints();
    // At the limit of 67108864 points the positions take 24 bytes each, 1.5 GiB in all. Longer
    // sets go through the loop below, point by point.
    if (nCount > 0 && nCount <= BulkPickPoints) {
        QVector<DVector3D> qPositions;
        qPositions.reserve(int(nCount));
        for (const SLine& q : qAsConst(m_qLines))
            for (const SLinePoint& p : q)
                qPositions.append(p.first);
        PickTree().SetDrawableId(CDrawable::GetId());
        const quint32 nFirst =
            PickTree().AddVertices(qPositions, QVector<IVector3D>(int(nCount), IVector3D(1, 1, 1)), QVector<char>());
        PickTree().InsertPoints(nFirst, quint32(nCount));
        return;
    }
    const STransform tIdentity;
    for (const SLine& q : qAsConst(m_qLines))
        for (const SLinePoint& p : q)
            AddPickVertex(p.first, IVector3D(1, 1, 1), 0, tIdentity, false);
}

// Gives each point a value from the solution of its zone, and the colormap the range of those
// values. Unstructured cells give the mean of their nodes, structured ones an interpolation at the
// point's position. A point for which nothing can be evaluated keeps 0 and does not widen the
// range.
void CMultiLineDrawable::BuildLineValues()
{
    ResetValueExtremes();
    const qint64 nCount = CountPoints();
    m_qPointValues.clear();
    if (nCount == 0)
        return;
    m_qPointValues.fill(0.0f, int(nCount));

    const SSurfaceServices& s = SurfaceServices();
    ISolution* pSolution = nullptr;
    QList<IGrid*> qGrids;
    IGrid* pGrid = nullptr;
    CUnstructuredGrid* pUnstructured = nullptr;
    IVector3D nDim(0, 0, 0);
    qint64 nPreviousZone = 0;
    bool bStarted = false;
    // pGrid and pUnstructured point into qGrids, so they are cleared together with it. The lambda
    // runs before each fetch and once after the loop, so at most one zone's solution and grids are
    // held at a time.
    auto Release = [&]() {
        if (pSolution)
            pSolution->Dispose();
        pSolution = nullptr;
        s.ReleaseGrids(qGrids);
        qGrids.clear();
        pGrid = nullptr;
        pUnstructured = nullptr;
    };
    SValueExtremes qExtremes = ValueExtremes();
    auto Widen = [&](double v) {
        qExtremes.m_dMinValue = std::min(qExtremes.m_dMinValue, v);
        qExtremes.m_dMaxValue = std::max(qExtremes.m_dMaxValue, v);
    };

    int nPoint = 0;
    for (const SLine& q : qAsConst(m_qLines)) {
        for (const SLinePoint& p : q) {
            const qint64 nZone = p.second.first;
            const qint64 nCell = p.second.second;
            // Without a scalar variable there is no solution anywhere: every
            // value stays 0 and no grid needs to be fetched.
            if (Look().m_nScalarVariableId != -1 && (!bStarted || nZone != nPreviousZone)) {
                Release();
                pSolution = DrawableServices().GetSolution(Look().m_nScalarVariableId, OwnerSimulationId(), nZone, GetTimeCode());
                qGrids = s.GetGrids(OwnerSimulationId(), nZone, -1, -1.0);
                pGrid = qGrids.isEmpty() ? nullptr : qGrids.last();
                if (pGrid && pGrid->GetGridType() == 2) {
                    pUnstructured = dynamic_cast<CUnstructuredGrid*>(pGrid);
                    // The first point access loads the cells as well.
                    if (pUnstructured && pUnstructured->GetHeldPointCount() == 0)
                        pUnstructured->PointByIndex(0);
                }
                if (!s.ItemDimensions(OwnerSimulationId(), nZone, nDim))
                    nDim = IVector3D(0, 0, 0);
                nPreviousZone = nZone;
                bStarted = true;
            }
            // The index moves on before any of the skips below, which keeps values aligned with
            // points even where a point gets none.
            float& fValue = m_qPointValues[nPoint++];
            if (!pGrid || !pSolution)
                continue;
            if (pGrid->GetGridType() == 2) {
                // The mean of the cell's node values; a cell outside the grid
                // has no value, a cell without nodes the value 0.
                if (!pUnstructured || nCell < 0 || nCell >= pUnstructured->GetCellCount())
                    continue;
                qint64 nNodes = 0;
                std::unique_ptr<qint64[]> pNodes(pUnstructured->GetCellNodes(nCell, nNodes));
                const qint64 nNodeCount = pUnstructured->GetPointCount();
                double dSum = 0.0;
                qint64 nUsed = 0;
                for (qint64 v = 0; pNodes && v < nNodes; ++v) {
                    // Node numbers outside the grid are left out of both sum and count: values 2
                    // and 4 beside one invalid node give 3.
                    if (pNodes[v] < 0 || pNodes[v] >= nNodeCount)
                        continue;
                    dSum += pSolution->GetScalarAtIndex(pNodes[v]);
                    ++nUsed;
                }
                const double dValue = nUsed > 0 ? dSum / double(nUsed) : 0.0;
                fValue = float(dValue);
                Widen(dValue);
                continue;
            }
            // Structured: the cell index names the cell's lowest corner node.
            auto* pStructured = dynamic_cast<CSolution*>(pSolution);
            const qint64 ni = nDim.i, nj = nDim.j, nk = nDim.k;
            // Dividing twice tests the plane number without forming ni * nj * nk. With dimensions
            // 4, 3, 2, cell 23 gives 23 / 4 / 3 = 1 and passes, cell 24 gives 2 and is skipped.
            if (!pStructured || ni < 1 || nj < 1 || nk < 1 || nCell < 0 || nCell / ni / nj >= nk)
                continue;
            const qint64 nPlane = ni * nj;
            // Indices count from 1, with i running fastest. For dimensions 4, 3, 2 a plane has 12
            // nodes, and cell 17 becomes (5 % 4 + 1, 5 / 4 + 1, 17 / 12 + 1) = (2, 2, 2).
            const IVector3D nIJK((nCell % nPlane) % ni + 1, (nCell % nPlane) / ni + 1, nCell / nPlane + 1);
            const double dValue = pStructured->InterpolateAtPosition(p.first, nIJK, pGrid);
            fValue = float(dValue);
            Widen(dValue);
        }
    }
    Release();

    StoreValueExtremes(qExtremes);
    UpdateColormapLocalRange(qExtremes.m_dMinValue, qExtremes.m_dMaxValue);
    // No point had a value: the range in force stays as it was.
    if (qExtremes.m_dMinValue != DBL_MAX)
        EditColormap([&](SColormap& c) { c.SetRange(qExtremes.m_dMinValue, qExtremes.m_dMaxValue); });
}

bool CMultiLineDrawable::HasValues() const
{
    // The counts are compared because the values are addressed by position: after a line has been
    // removed the array no longer fits, and drawing goes on without values until they are built
    // again.
    return !m_qPointValues.isEmpty() && qint64(m_qPointValues.size()) == CountPoints();
}

// ------------------------------------------------------------ lists

unsigned int CMultiLineDrawable::OpenList()
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!GetDrawProgram(*this) || !pGl || m_qLines.isEmpty())
        return 0;
    const GLuint nList = pGl->glGenLists(1);
    if (nList == 0)
        return 0;
    pGl->glNewList(nList, GL_COMPILE);
    pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
    return nList;
}

void CMultiLineDrawable::BuildNodeList()
{
    const GLuint nList = OpenList();
    if (nList == 0)
        return;
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    const bool bValues = HasValues();
    pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, 0.0f, 0.0f, 1.0f);
    EmitLines(GL_POINTS, 1, bValues);
    pGl->glEndList();
    m_nDisplayLists[MultiLineNodeSlot] = int(nList);
}

// Sends each line as one primitive of the given mode. With bValues set, m_qPointValues must have
// an entry for every point, which HasValues checks.
void CMultiLineDrawable::EmitLines(unsigned int eMode, int nMinPoints, bool bValues)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    CValueSender sValues(pGl);
    int nPoint = 0;
    for (const SLine& q : qAsConst(m_qLines)) {
        if (q.size() < nMinPoints) {
            // Points of a skipped line still use up their values. With lines of 1 and 3 points and
            // a minimum of 2, the second line correctly starts at value 1.
            nPoint += q.size();
            continue;
        }
        pGl->glBegin(eMode);
        for (const SLinePoint& p : q) {
            if (bValues)
                sValues.Send(m_qPointValues[nPoint]);
            ++nPoint;
            EmitVertex(p.first);
        }
        pGl->glEnd();
    }
}

void CMultiLineDrawable::BuildLineList()
{
    const GLuint nList = OpenList();
    if (nList == 0)
        return;
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    const bool bValues = HasValues();
    if (m_bTubes) {
        const double dRadius = GetTubeRadius();
        qint64 nFirst = 0;
        for (const SLine& q : qAsConst(m_qLines)) {
            if (q.size() > 1)
                DrawTube(pProgram, LinePositions(q), bValues ? m_qPointValues.constData() + nFirst : nullptr,
                         q.size(), StaticTubeSides, dRadius);
            nFirst += q.size();
        }
    } else {
        pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, 0.0f, 0.0f, 1.0f);
        // Push and pop are recorded in the list too, so each call puts back the smoothing,
        // blending and width that were in force before it.
        pGl->glPushAttrib(GL_HINT_BIT | GL_COLOR_BUFFER_BIT | GL_ENABLE_BIT | GL_LINE_BIT);
        pGl->glEnable(GL_LINE_SMOOTH);
        pGl->glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        pGl->glEnable(GL_BLEND);
        pGl->glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        pGl->glLineWidth(float(Look().m_dLineThickness));
        EmitLines(GL_LINE_STRIP, 2, bValues);
        pGl->glPopAttrib();
    }
    pGl->glEndList();
    m_nDisplayLists[MultiLineLineSlot] = int(nList);
}

void CMultiLineDrawable::CallList(int nSlot)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    // A slot of -1 has no list, as when there were no lines to compile.
    if (!pGl || m_nDisplayLists[nSlot] == -1)
        return;
    pGl->glCallList(GLuint(m_nDisplayLists[nSlot]));
    // The list leaves its last value in the current attribute.
    ForgetValueAttribute(GetDrawProgram(*this));
}

// ------------------------------------------------------------ drawing

void CMultiLineDrawable::SetShaderUniforms()
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram)
        return;
    const bool s = IsSelectionHighlighted(true);
    const bool p = IsPreviewHighlighted(true);
    pProgram->SetSelected(s);
    pProgram->SetHighlighted(p);
    // A selected or previewed item is drawn opaque, whatever its own transparency.
    pProgram->SetAlphaValue((s || p) ? 1.0f : float(Look().m_dAlphaValue));
    pProgram->SetHighlightOutlineOnly(false);
    SetupPointSize();
    pProgram->SetVecPlane(float(Rare().m_nVectorPlane));
    // Both scales are powers of two: a head setting of 2 gives 1 and 3 gives 2, while the body
    // scale reaches 1 at a setting of 21.
    pProgram->SetVecHeadScale(float(std::pow(2.0, Rare().m_dVectorHeadScale - 2.0)));
    pProgram->SetVecBodyScale(float(std::pow(2.0, Rare().m_dVectorBodyScale - 21.0)));
    pProgram->SetVecSkip(float(Rare().m_nVectorSkip));
    SetupColormap(pProgram, *this);
    pProgram->ClearThresholdMatrix();
    SetupModelAndNormalMatrices(pProgram, *this);
}

void CMultiLineDrawable::Draw(bool bPass)
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pProgram || !pGl)
        return;
    SetShaderUniforms();
    const bool bConstColor = pProgram->GetConstColorLocation() != -1;
    if (bConstColor)
        pProgram->SetConstColor(Look().m_qWireframeColor);

    // One stale part renews everything, since geometry and values are compiled into the same list.
    // The flags are set even if no list came out, so an empty set of lines is not tried again on
    // every draw.
    if (!m_bGeometryBuilt || !m_bValuesBuilt || !m_bThresholdBuilt) {
        ++m_nRevision;
        DeleteDisplayLists();
        BuildLineList();
        m_bGeometryBuilt = m_bValuesBuilt = m_bThresholdBuilt = true;
    }

    if (m_bDrawNodes || m_bNodeVisible) {
        // The points' list is compiled when they are first shown: lines
        // drawn as lines need no second copy of every point in the driver.
        if (m_nDisplayLists[MultiLineNodeSlot] == -1)
            BuildNodeList();
        pProgram->SetConstColor(Look().m_qWireframeColor);
        pProgram->SetEnableLight(0.0f);
        CallList(MultiLineNodeSlot);
    }

    // These animation types take the place of the static lines, and the highlighted lines further
    // down are not drawn either. Type 2 instead adds its spheres on top of the static lines.
    if (m_nAnimationType != 0 && m_nAnimationType != 2) {
        Animate();
        return;
    }

    if (m_bDrawWireframe || m_bDrawOutlines || (bPass && m_bDrawShaded)) {
        if (!IsScalarColored())
            pProgram->SetConstColor(Look().m_qWireframeColor);
        if (m_bTubes) {
            pProgram->SetEnableLight(2.0f);
            CallList(MultiLineLineSlot);
            pProgram->SetEnableLight(0.0f);
        } else {
            pProgram->SetEnableLight(0.0f);
            pGl->glEnable(GL_LINE_SMOOTH);
            pGl->glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
            CallList(MultiLineLineSlot);
            pGl->glDisable(GL_LINE_SMOOTH);
        }
    }
    if (m_nAnimationType == 2)
        Animate();

    if (m_qHighlightedLines.isEmpty())
        return;
    pProgram->SetEnableLight(0.0f);
    // Uniforms and line width are set ahead of the loop because GL does not accept such changes
    // between glBegin and glEnd.
    pProgram->SetSelected(true);
    pProgram->SetHighlightOutlineOnly(false);
    pGl->glEnable(GL_LINE_SMOOTH);
    pGl->glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    // Highlighted lines are at least 5 wide: thickness 1 gives 5, thickness 2 gives 6.
    pGl->glLineWidth(float(std::max(3.0 * Look().m_dLineThickness, 5.0)));
    for (qint64 nLine : m_qHighlightedLines) {
        // Highlighted entries are plain numbers that may lie beyond the current lines, so each is
        // checked before use.
        if (nLine < 0 || nLine >= m_qLines.size() || m_qLines.at(int(nLine)).size() < 2)
            continue;
        pGl->glBegin(GL_LINE_STRIP);
        for (const SLinePoint& p : m_qLines.at(int(nLine)))
            EmitVertex(p.first);
        pGl->glEnd();
    }
    pGl->glDisable(GL_LINE_SMOOTH);
    pGl->glLineWidth(float(Look().m_dLineThickness));
    pProgram->SetSelected(false);
}

void CMultiLineDrawable::ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView)
{
    const QMatrix4x4 m = qView * GetGridTransform().m_qMatrixF;
    // Mapping every point, not the eight corners of the box, gives tight bounds under a rotated
    // view.
    for (const SLine& q : qAsConst(m_qLines))
        for (const SLinePoint& p : q)
            ExtendBoxByMappedPoint(pMin, pMax, m, p.first);
}

void CMultiLineDrawable::GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex,
                                     QString& sVariable, double& dValue, QString& sText)
{
    GetPositionPickInfo(qHit, dPosition, nIndex, sVariable, dValue, sText);
}

// ------------------------------------------------------------ animation

SAnimationPhase CMultiLineDrawable::GetAnimationPhase() const
{
    SAnimationPhase s;
    const qint64 D = std::max<qint64>(m_nStreakDivisions, 1);
    s.m_nPeriod = std::max<qint64>(27 - m_nAnimationSpeed, 2);
    s.m_dSpacing = m_dLongestLength / double(D);
    s.m_dStreak = (1.0 - double(m_nStreakGap) / 100.0) * s.m_dSpacing;
    const qint64 P = s.m_nPeriod;
    // The second addition and modulo bring negative ticks into range: for a period of 7, tick -1
    // gives 6.
    qint64 ph = ((m_nAnimationTick % P) + P) % P;
    // Reversed, the phase runs from P down to 1. Phase P shifts by one whole spacing, which looks
    // the same as no shift, so the motion has no jump.
    if (!m_bDownstream)
        ph = P - ph;
    s.m_nPhase = ph;
    s.m_dOffset = double(ph) * s.m_dSpacing / double(P);
    return s;
}

// Every user of the lengths relies on this: at least two points, one length per point, and a total
// that can be divided by.
bool CMultiLineDrawable::IsAnimatable(int nLine) const
{
    if (nLine < 0 || nLine >= m_qLines.size() || nLine >= GetLineLengths().size())
        return false;
    const QVector<double>& L = GetLineLengths()[nLine];
    return m_qLines[nLine].size() >= 2 && L.size() == m_qLines[nLine].size() && L.last() >= 1e-30;
}

qint64 CMultiLineDrawable::FirstPointIndex(int nLine) const
{
    qint64 n = 0;
    for (int l = 0; l < nLine && l < m_qLines.size(); ++l)
        n += m_qLines[l].size();
    return n;
}

// Blends the points a and b of a line at length s, which should lie between their lengths, as the
// weight is not clamped. With lengths 5 and 17 and s = 8 the weight of b is 3 / 12 = 0.25.
void CMultiLineDrawable::Interpolate(int nLine, int a, int b, double s, DVector3D& dPoint, float& fValue) const
{
    const QVector<double>& L = GetLineLengths()[nLine];
    const SLine& q = m_qLines[nLine];
    const double d = L[b] - L[a];
    // Coinciding points have no length between them, so the result is point a.
    const double w = d <= 1e-30 ? 0.0 : (s - L[a]) / d;
    dPoint = q[a].first * (1.0 - w) + q[b].first * w;
    if (HasValues()) {
        const qint64 f = FirstPointIndex(nLine);
        fValue = float(double(m_qPointValues[int(f + a)]) * (1.0 - w) + double(m_qPointValues[int(f + b)]) * w);
    } else {
        fValue = 0.0f;
    }
}

DVector3D CMultiLineDrawable::PointAtLength(int nLine, double s, float* pValue) const
{
    DVector3D dPoint;
    float fValue = 0.0f;
    if (IsAnimatable(nLine)) {
        const QVector<double>& L = GetLineLengths()[nLine];
        int lo = 0;
        int hi = L.size() - 1;
        // Halves the range until lo and hi are neighbours. For lengths 0, 5, 17, 20 and s = 8 it
        // goes from 0..3 to 1..3 to 1..2. At the full length it ends on the last section with
        // weight 1.
        while (hi - 1 > lo) {
            const int mid = (lo + hi) / 2;
            if (L[mid] <= s)
                lo = mid;
            else
                hi = mid;
        }
        Interpolate(nLine, lo, hi, s, dPoint, fValue);
    }
    if (pValue)
        *pValue = fValue;
    return dPoint;
}

qint64 CMultiLineDrawable::MarkSlots(int nLine, SAnimationPhase& s, double& dTotal) const
{
    if (!IsAnimatable(nLine))
        return 0;
    s = GetAnimationPhase();
    dTotal = GetLineLengths()[nLine].last();
    if (!(s.m_dSpacing > 0.0))
        return 0;
    // Callers run k from -1 to below this count, so a streak that begins before the line and one
    // cut off by its end are both covered. Length 50 with spacing 20 gives 4. On a result of 0, s
    // and dTotal may be unset.
    return qint64(std::floor(dTotal / s.m_dSpacing)) + 2;
}

QVector<double> CMultiLineDrawable::GetMarkPositions(int nLine) const
{
    QVector<double> q;
    SAnimationPhase s;
    double dTotal = 0.0;
    const qint64 K = MarkSlots(nLine, s, dTotal);
    if (K == 0)
        return q;
    for (qint64 k = -1; k < K; ++k) {
        // A mark sits at the middle of its streak. With spacing 20, offset 6, streak 15 and a line
        // of 50, the candidates are -6.5, 13.5, 33.5, 53.5 and 73.5, of which 13.5 and 33.5 are
        // kept.
        const double d = double(k) * s.m_dSpacing + s.m_dOffset + s.m_dStreak / 2.0;
        if (d >= 0.0 && d <= dTotal)
            q.append(d);
    }
    return q;
}

QVector<QPair<double, double>> CMultiLineDrawable::GetStreakSpans(int nLine) const
{
    QVector<QPair<double, double>> q;
    SAnimationPhase s;
    double dTotal = 0.0;
    const qint64 K = MarkSlots(nLine, s, dTotal);
    if (K == 0)
        return q;
    for (qint64 k = -1; k < K; ++k) {
        const double a = double(k) * s.m_dSpacing + s.m_dOffset;
        const double b = a + s.m_dStreak;
        // Streaks are clipped to the line, not dropped, so they slide in and out at its ends. In a
        // line of 50 with spacing 20, offset 6 and streak 15 the spans are 0 to 1, 6 to 21, 26 to
        // 41 and 46 to 50.
        if (!(b > 0.0 && a < dTotal))
            continue;
        const double dStart = std::max(a, 0.0);
        const double dEnd = std::min(b, dTotal);
        if (dEnd - dStart < 1e-30)
            continue;
        q.append(qMakePair(dStart, dEnd));
    }
    return q;
}

double CMultiLineDrawable::GetSpherePosition(int nLine) const
{
    if (!IsAnimatable(nLine))
        return 0.0;
    // One run along the line takes eight periods, whatever the line's length, so spheres on all
    // lines arrive together. With a period of 10, tick 20 is a quarter of the way, or three
    // quarters when reversed.
    const qint64 P8 = 8 * GetAnimationPhase().m_nPeriod;
    double u = double(((m_nAnimationTick % P8) + P8) % P8) / double(P8);
    if (!m_bDownstream)
        u = 1.0 - u;
    return u * GetLineLengths()[nLine].last();
}

double CMultiLineDrawable::GetAnimationSphereRadius(const QMatrix4x4& qProjection) const
{
    return ScreenSphereRadius(qProjection, m_dSphereScale);
}

// Cuts each visible span out of the line, with interpolated points at its ends and the line's own
// points between them. bColoured may be set only when HasValues holds, as the values are read
// unchecked.
void CMultiLineDrawable::DrawStreaks(CSurfaceShaderProgram* pProgram, int nLine, bool bColoured)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    static QVector<DVector3D> s_qPoints;
    static QVector<float> s_qValues;
    const double W = Look().m_dLineThickness > 0.0 ? Look().m_dLineThickness : 2.0;
    const int nSides = m_bAnimated ? AnimatedTubeSides : StaticTubeSides;
    const double dFactor = m_bAnimated ? AnimatedTubeFactor : 1.0;
    double dRadius = 0.0;
    if (m_bTubes) {
        dRadius = std::max(1e-6, W * m_dExtent * dFactor / m_dTubeDivisor);
        pProgram->SetEnableLight(2.0f);
    } else {
        pProgram->SetEnableLight(0.0f);
        pGl->glLineWidth(float(Look().m_dLineThickness));
    }
    const QVector<double>& L = GetLineLengths()[nLine];
    const SLine& q = m_qLines.at(nLine);
    const qint64 nFirst = FirstPointIndex(nLine);
    const int n = q.size();
    for (const QPair<double, double>& sSpan : GetStreakSpans(nLine)) {
        s_qPoints.clear();
        s_qValues.clear();
        auto Append = [&](const DVector3D& d, float f) {
            s_qPoints.append(d);
            s_qValues.append(f);
        };
        bool bBegun = false;
        for (int i = 0; i < n; ++i) {
            if (!bBegun) {
                if (L[i] < sSpan.first)
                    continue;
                bBegun = true;
                if (i > 0 && L[i - 1] < sSpan.first) {
                    DVector3D d;
                    float f = 0.0f;
                    Interpolate(nLine, i - 1, i, sSpan.first, d, f);
                    Append(d, f);
                }
            }
            // The first point past the end closes the span. If the span lies inside one section,
            // both ends come from it: for lengths 0 and 10 and a span from 2 to 5, the pass at i =
            // 1 appends both and stops. A span that reaches the line's end closes with the last
            // point itself.
            if (L[i] > sSpan.second) {
                if (i > 0) {
                    DVector3D d;
                    float f = 0.0f;
                    Interpolate(nLine, i - 1, i, sSpan.second, d, f);
                    Append(d, f);
                }
                break;
            }
            Append(q[i].first, bColoured ? m_qPointValues[int(nFirst + i)] : 0.0f);
        }
        if (m_bTubes) {
            if (s_qPoints.size() >= 2 && dRadius > 0.0)
                DrawTube(pProgram, s_qPoints.constData(), bColoured ? s_qValues.constData() : nullptr,
                         s_qPoints.size(), nSides, dRadius);
            continue;
        }
        CValueSender sValues(pGl);
        pGl->glBegin(GL_LINE_STRIP);
        for (int i = 0; i < s_qPoints.size(); ++i) {
            if (bColoured)
                sValues.Send(s_qValues[i]);
            EmitVertex(s_qPoints[i]);
        }
        pGl->glEnd();
    }
    if (m_bTubes)
        pProgram->SetEnableLight(0.0f);
}

void CMultiLineDrawable::Animate()
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pProgram || !pGl)
        return;
    if (m_dLongestLength < 1e-30)
        return;
    const bool bColoured = IsScalarColored() && HasValues();
    if (pProgram->GetConstColorLocation() != -1)
        pProgram->SetConstColor(Look().m_qWireframeColor);
    pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0.0f);

    // Sphere centres are collected over all lines and drawn together after the loop; streaks and
    // points are sent at once.
    static QVector<DVector3D> s_qCentres;
    static QVector<float> s_qSphereValues;
    s_qCentres.clear();
    s_qSphereValues.clear();
    double dRadius = GetAnimationSphereRadius(pProgram->GetProjectionMatrix());
    bool bFine = true;

    for (int l = 0; l < m_qLines.size(); ++l) {
        if (!IsAnimatable(l))
            continue;
        switch (m_nAnimationType) {
        case 1:
            DrawStreaks(pProgram, l, bColoured);
            break;
        case 2: {
            float f = 0.0f;
            s_qCentres.append(PointAtLength(l, GetSpherePosition(l), &f));
            s_qSphereValues.append(f);
            break;
        }
        case 3: {
            pProgram->SetEnableLight(0.0f);
            pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrNormal, 0.0f, 0.0f, 1.0f);
            pGl->glPointSize(float(6.0 * DrawableServices().RenderScale()));
            CValueSender sValues(pGl);
            pGl->glBegin(GL_POINTS);
            for (double s : GetMarkPositions(l)) {
                float f = 0.0f;
                const DVector3D d = PointAtLength(l, s, &f);
                if (bColoured)
                    sValues.Send(f);
                EmitVertex(d);
            }
            pGl->glEnd();
            break;
        }
        case 4:
            for (double s : GetMarkPositions(l)) {
                float f = 0.0f;
                s_qCentres.append(PointAtLength(l, s, &f));
                s_qSphereValues.append(f);
            }
            // The radius is computed anew for each line, so the factor 0.75 is applied once and
            // does not build up from line to line.
            dRadius = GetAnimationSphereRadius(pProgram->GetProjectionMatrix()) * 0.75;
            bFine = false;
            break;
        default:
            break;
        }
    }
    // Streaks and points have set the value attribute past the program's cache, which has to learn
    // of it before more is drawn.
    ForgetValueAttribute(pProgram);

    if (s_qCentres.isEmpty())
        return;
    pProgram->SetEnableLight(2.0f);
    if (bColoured) {
        DrawSpheres(s_qCentres, dRadius, s_qSphereValues.constData(), bFine);
    } else {
        pProgram->SetColorMap(QVector3D(0, 0, 0));
        DrawSpheres(s_qCentres, dRadius, nullptr, bFine);
    }
}
