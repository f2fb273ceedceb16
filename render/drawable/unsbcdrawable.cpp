/*
 * Shows one named boundary patch of a grid as nodes, wireframe, outline, shaded faces, vector
 * glyphs or contour lines. UpdateGeometry turns the patch's faces into flat lists in which each
 * face has its own corners, then looks up values, thresholds and vectors per corner by node id.
 * Draw hands these lists to OpenGL, as display lists or as buffer models. Each result carries a
 * stamp of the generations it was made from, and each Invalidate override bumps one state, so that
 * only what depends on it is made again. UpdateGeometry has to run before Draw for a change to
 * show.
 */
#include "render/drawable/unsbcdrawable.h"

#include "core/debuglog.h"
#include "core/item.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "grid/unstructuredgrid.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/surfaceservices.h"
#include "render/viewer/glrelease.h"
#include "render/viewer/rawmodel.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QOpenGLFunctions_2_1>

#include <cfloat>
#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace {

// Line pairs of a vector glyph over its five vertices: the shaft, the three
// head edges from the tip and the head's base triangle.
const quint32 UnsBCGlyphLines[14] = {0, 1, 1, 2, 1, 3, 1, 4, 2, 3, 3, 4, 4, 2};

// The grid of one build, given back to the grid manager at its end.
struct SUnsBCGridHold
{
    IGrid* m_pGrid = nullptr;
    ~SUnsBCGridHold()
    {
        if (m_pGrid)
            m_pGrid->Dispose();
    }
};

// A solution of one build, given back at its end.
struct SUnsBCSolutionHold
{
    explicit SUnsBCSolutionHold(ISolution* p) : m_pSolution(p) {}
    ~SUnsBCSolutionHold()
    {
        if (m_pSolution)
            m_pSolution->Dispose();
    }
    // Copying is off because two holds of one solution would dispose of it twice.
    SUnsBCSolutionHold(const SUnsBCSolutionHold&) = delete;
    SUnsBCSolutionHold& operator=(const SUnsBCSolutionHold&) = delete;
    ISolution* m_pSolution;
};

// Answers null for variable or item -1 without asking the manager. Each caller puts the result
// straight into a SUnsBCSolutionHold, which accepts null and disposes of the solution when the
// scope ends, early returns included.
ISolution* UnsBCSolution(qint64 nVariableId, qint64 nSimulationId, qint64 nItemId, double dTime)
{
    if (nVariableId == -1 || nItemId == -1)
        return nullptr;
    return CSolutionManager::Instance()->GetSolution(nVariableId, nSimulationId, nItemId, WholeZoneBoxLow, WholeZoneBoxHigh,
                                                     dTime);
}

bool UnsBCFinite(const DVector3D& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// The border of a patch: the sides (pairs of corners in qSides, one pair per
// side of every face) whose two node ids no other side joins, in the order of
// qSides. A side is known by the pair of its node ids, smaller first. Node
// ids below nNodeLimit are bucketed by the smaller id; sparse or larger ids
// go through an open-addressing table of side numbers instead. False when
// the memory for the search is not there.
class CUnsBCBorderSearch
{
public:
    CUnsBCBorderSearch(const QVector<qint64>& qNodeIds, const QVector<quint32>& qSides)
        : m_qNodeIds(qNodeIds), m_qSides(qSides), m_nSides(qSides.size() / 2)
    {
    }

    // Every side starts as single, and the marking clears each one that meets its own pair again.
    // A side shared by three faces is therefore cleared in all three, not left over as an odd one.
    bool Find(qint64 nNodeLimit, QVector<quint32>& qOut)
    {
        qOut.clear();
        try {
            m_qSingle.assign(size_t(m_nSides), 1);
            // Buckets cost memory for every possible id, so they are used only while the limit
            // stays in proportion to the sides: 1000 sides allow a limit up to 4 * 1000 + 4096 =
            // 8096. Anything above that goes through the table, whose size follows the sides
            // alone.
            if (nNodeLimit >= 0 && nNodeLimit <= 4 * m_nSides + 4096)
                MarkByBuckets(nNodeLimit);
            else
                MarkByTable();
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Both numbers of a side are copied as they stand, so the result holds corner numbers, not
        // node ids, and can index the same positions as qSides.
        for (qint64 e = 0; e < m_nSides; ++e)
            if (m_qSingle[size_t(e)])
                qOut << m_qSides[int(2 * e)] << m_qSides[int(2 * e + 1)];
        return true;
    }

private:
    // A side leads to a corner and the corner to its node id. Faces have their own corners, so two
    // sides along the same edge have different corner numbers and can be matched only by node id.
    qint64 Low(qint64 e) const
    {
        return std::min(m_qNodeIds[int(m_qSides[int(2 * e)])], m_qNodeIds[int(m_qSides[int(2 * e + 1)])]);
    }
    qint64 High(qint64 e) const
    {
        return std::max(m_qNodeIds[int(m_qSides[int(2 * e)])], m_qNodeIds[int(m_qSides[int(2 * e + 1)])]);
    }
    // Marks the sides that share the pair of another side of the range.
    void MarkRepeats(quint32* pFirst, quint32* pLast)
    {
        const qint64 n = pLast - pFirst;
        if (n < 2)
            return;
        // Up to 16 sides are compared pair by pair, at most 16 * 15 / 2 = 120 comparisons. Larger
        // groups, as around a node with very many faces, are sorted so that equal sides stand next
        // to each other.
        if (n > 16)
            std::sort(pFirst, pLast, [this](quint32 a, quint32 b) { return High(a) < High(b); });
        for (qint64 i = 0; i < n; ++i) {
            const qint64 c = High(pFirst[i]);
            for (qint64 j = i + 1; j < n; ++j) {
                const qint64 d = High(pFirst[j]);
                if (d == c) {
                    m_qSingle[pFirst[i]] = 0;
                    m_qSingle[pFirst[j]] = 0;
                } else if (n > 16) {
                    // Sorted, the first different id ends the run of equal ones. In a small
                    // unsorted group a match may still follow, so the search goes on there.
                    break;
                }
            }
        }
    }
    // Sides grouped by their smaller node id (a counting sort).
    void MarkByBuckets(qint64 nNodeLimit)
    {
        // The two extra entries let one array serve as counts, as write positions and as bucket
        // bounds. The count of bucket a goes to entry a + 2, so after the summing entry a + 1
        // holds where bucket a starts.
        std::vector<quint32> qStart(size_t(nNodeLimit) + 2, 0);
        for (qint64 e = 0; e < m_nSides; ++e)
            ++qStart[size_t(Low(e)) + 2];
        for (size_t a = 2; a < qStart.size(); ++a)
            qStart[a] += qStart[a - 1];
        std::vector<quint32> qBucket(static_cast<size_t>(m_nSides));
        // Writing moves entry a + 1 from the start of bucket a to its end. With smaller ids 0, 1,
        // 1 and limit 2 the starts are 0 and 1; after the loop entries 0, 1, 2 read 0, 1, 3, so
        // bucket 0 is [0, 1) and bucket 1 is [1, 3).
        for (qint64 e = 0; e < m_nSides; ++e)
            qBucket[qStart[size_t(Low(e)) + 1]++] = quint32(e);
        // qStart[a + 1] is now the end of bucket a, qStart[a] its start.
        for (qint64 a = 0; a < nNodeLimit; ++a)
            MarkRepeats(qBucket.data() + qStart[size_t(a)], qBucket.data() + qStart[size_t(a) + 1]);
    }
    // Sides by their pair in a table of at least twice their number.
    void MarkByTable()
    {
        // The capacity is a power of two so that a mask can replace the remainder, and at least
        // half of the table stays empty so that every probe ends. 100 sides double 16 up to 256,
        // the first power not below 200.
        size_t nCapacity = 16;
        while (nCapacity < 2 * size_t(m_nSides))
            nCapacity <<= 1;
        const quint32 nEmpty = 0xFFFFFFFFu;
        std::vector<quint32> qTable(nCapacity, nEmpty);
        for (qint64 e = 0; e < m_nSides; ++e) {
            const qint64 a = Low(e);
            const qint64 c = High(e);
            // Mixes both ids into all bits of the hash, because the mask below keeps just the low
            // ones. Only the spread depends on this: a match is decided by comparing the ids
            // themselves.
            quint64 h = quint64(a) * 0x9E3779B97F4A7C15ULL ^ (quint64(c) + 0x7F4A7C159E3779B9ULL);
            h ^= h >> 29;
            h *= 0xBF58476D1CE4E5B9ULL;
            h ^= h >> 32;
            for (size_t i = size_t(h) & (nCapacity - 1);; i = (i + 1) & (nCapacity - 1)) {
                const quint32 f = qTable[i];
                if (f == nEmpty) {
                    qTable[i] = quint32(e);
                    break;
                }
                // The first side of a pair stays in the table and later ones are not entered, so a
                // third or fourth copy still finds it and is marked too.
                if (Low(f) == a && High(f) == c) {
                    m_qSingle[f] = 0;
                    m_qSingle[size_t(e)] = 0;
                    break;
                }
            }
        }
    }

    // References, not copies: both lists have to outlive the search and stay unchanged during it.
    // The callers use the search as a temporary within one statement.
    const QVector<qint64>& m_qNodeIds;
    const QVector<quint32>& m_qSides;
    const qint64 m_nSides;
    std::vector<char> m_qSingle;
};

// A vector that cannot be drawn becomes an arrow of no length.
DVector3D UnsBCDrawableVector(const DVector3D& v)
{
    // A comparison with NaN is false, so NaN components end up as the zero vector just like
    // infinite or huge ones.
    return (std::fabs(v.x) < 1e30 && std::fabs(v.y) < 1e30 && std::fabs(v.z) < 1e30) ? v : DVector3D();
}

} // namespace

// ------------------------------------------------------------------- class

CUnsBCDrawable::CUnsBCDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, const QString& sName)
    : CDrawable(2, nSimulationId, nViewId, nItemId),
      m_sName(sName),
      m_pSurfaceModel(new CSurfaceRawModel),
      m_pContourModel(new CSurfaceRawModel),
      m_pVectorModel(new CSurfaceRawModel)
{
    SetLook(&SLook::m_allowedDisplayTypes, QVector<int>{0, 2, 1, 3, 5, 4, 6});
}

CUnsBCDrawable::~CUnsBCDrawable() = default;

// Like the four overrides after it, this tells the base class and then bumps one state. The stamps
// compare against these states, so a new kind of change needs its own state and a place in the
// masks of whatever depends on it.
void CUnsBCDrawable::InvalidateGeometry()
{
    CDrawable::InvalidateGeometry();
    Bump(StateGeometry);
}

void CUnsBCDrawable::InvalidateScalarRange()
{
    CDrawable::InvalidateScalarRange();
    Bump(StateValues);
}

void CUnsBCDrawable::InvalidateThreshold()
{
    CDrawable::InvalidateThreshold();
    Bump(StateThreshold);
}

void CUnsBCDrawable::InvalidateVectors()
{
    CDrawable::InvalidateVectors();
    Bump(StateVectors);
}

void CUnsBCDrawable::InvalidateColormap()
{
    CDrawable::InvalidateColormap();
    Bump(StateColormap);
}

// Bit k of the mask stands for state k, and states outside the mask are ignored. A result made
// from geometry and values thus stays current when only the colormap changes.
bool CUnsBCDrawable::IsCurrent(const SStamp& s, unsigned nMask) const
{
    for (int k = 0; k < StateCount; ++k)
        if ((nMask & (1u << k)) && s.m_nGeneration[k] != m_nGeneration[k])
            return false;
    return true;
}

// Writes only the states in the mask. The mask has to be the one the result is later tested with,
// or a state that was never stamped would keep it out of date.
void CUnsBCDrawable::Stamp(SStamp& s, unsigned nMask) const
{
    for (int k = 0; k < StateCount; ++k)
        if (nMask & (1u << k))
            s.m_nGeneration[k] = m_nGeneration[k];
}

bool CUnsBCDrawable::IsSurfaceMode() const
{
    return m_bDrawOutlines || m_bDrawWireframe || m_bDrawShaded || m_bDrawNodes;
}

bool CUnsBCDrawable::IsModelMissing() const
{
    return (IsSurfaceMode() && m_pSurfaceModel->IsNull()) || (IsVectorShown() && m_pVectorModel->IsNull())
        || (IsContourShown() && m_pContourModel->IsNull());
}

// The upper end of the colormap's effective range stands in for a corner value when the variable
// has no solution here.
double CUnsBCDrawable::FallbackValue() const
{
    return EffectiveColormapRange().second;
}

STransform CUnsBCDrawable::GetGridTransform() const
{
    return CGridManager::Instance()->getItemTransform(OwnerSimulationId(), OwnerItemId(), GetTimeCode());
}

// ------------------------------------------------------------------ update

bool CUnsBCDrawable::NeedsUpdate()
{
    const double t = CSimulationManager::Instance()->GetTime(OwnerViewId(), OwnerSimulationId(), false);
    // Written as a negated equality so that a NaN time counts as changed.
    if (!(t == GetTimeCode()))
        return true;
    const bool bLists = UseDisplayLists();
    if (!bLists && IsModelMissing())
        return true;
    // A built path of -1 means that Draw has not chosen one yet. After that, a switch between
    // display lists and buffers asks for an update, since the results of one path are of no use to
    // the other.
    if (m_nBuiltPath != -1 && m_nBuiltPath != int(bLists))
        return true;
    // The drawn stamps are tested, not the built ones: after UpdateGeometry the drawable still
    // needs an update until Draw has handed the new data over.
    if (IsSurfaceMode() && !IsCurrent(m_sSurfaceDrawn, MaskSurface))
        return true;
    if (IsVectorShown() && !IsCurrent(m_sVectorsDrawn, MaskVectors))
        return true;
    return IsContourShown() && !IsCurrent(m_sContoursDrawn, MaskContours);
}

void CUnsBCDrawable::UpdateGeometry()
{
    const double t = CSimulationManager::Instance()->GetTime(OwnerViewId(), OwnerSimulationId(), false);
    const bool bLists = UseDisplayLists();
    if (!(t == GetTimeCode()) || (!bLists && IsModelMissing()) || (m_nBuiltPath != -1 && m_nBuiltPath != int(bLists))) {
        Invalidate();
        // Stored before any builder runs, because each of them asks for its grid or solution at
        // GetTimeCode().
        StoreTimeCode(t);
    }
    const bool bSurface = IsSurfaceMode();
    const bool bVectors = IsVectorShown();
    const bool bContours = IsContourShown();
    if (!bSurface && !bVectors && !bContours)
        return;
    const unsigned nGeometry = 1u << StateGeometry;
    bool bPicks = false;
    // The faces come first: values, thresholds, vectors and contours all look up solutions through
    // the node ids made here and take their size from the positions.
    if (!IsCurrent(m_sFaceBuilt, nGeometry)) {
        BuildFaceGeometry();
        bPicks = true;
    }
    if (!IsCurrent(m_sValuesBuilt, nGeometry | (1u << StateValues)))
        BuildCornerValues();
    // Contours are drawn with the threshold cleared, so contours alone do not need these values.
    if ((bSurface || bVectors) && !IsCurrent(m_sThresholdBuilt, nGeometry | (1u << StateThreshold)))
        BuildCornerThresholds();
    if (bVectors) {
        // Glyph indices and normals follow from the faces alone, while the vectors also follow
        // from the variable. With two stamps, a new vector variable does not rebuild the glyphs.
        if (!IsCurrent(m_sGlyphsBuilt, nGeometry))
            BuildVectorGeometry();
        if (!IsCurrent(m_sVectorsBuilt, nGeometry | (1u << StateVectors)))
            BuildCornerVectors();
    }
    if (bContours && !IsCurrent(m_sContoursBuilt, MaskContours)) {
        BuildContourGeometry();
        bPicks = true;
    }
    // Pick data hold positions, node ids and contour values, so new corner values, thresholds or
    // vectors alone leave them as they are.
    if (bPicks)
        RebuildPicks();
}

// ---------------------------------------------------------------- geometry

void CUnsBCDrawable::BuildFaceGeometry()
{
    // Stamped at the start, so that a patch with no grid or no faces also counts as built and is
    // not tried again at every update.
    Stamp(m_sFaceBuilt, 1u << StateGeometry);
    const STransform t = GetGridTransform();
    m_modelMatrix = t.m_qMatrixF;
    // The box starts inside out, so the first point taken sets both ends.
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    m_qPositions.clear();
    m_qNodeIds.clear();
    m_qNormals.clear();
    m_qOutlineFlags.clear();
    m_qTriangleIndices.clear();
    m_qWireIndices.clear();
    m_qOutlineIndices.clear();

    // Declared before pFaces, which points into the grid: the hold keeps the grid until the
    // function returns, and the face list must not be used after that.
    SUnsBCGridHold qHold;
    if (OwnerItemId() != -1 && CSimulationManager::Instance()->FindItem(OwnerSimulationId(), OwnerItemId()))
        qHold.m_pGrid = CGridManager::Instance()->getGrid(OwnerSimulationId(), OwnerItemId(), -1, GetTimeCode());
    IGrid* pGrid = qHold.m_pGrid;
    const QVector<QVector<qint64>>* pFaces = nullptr;
    if (pGrid) {
        // A grid without this patch gives -1, and a patch may have a name but no face list. Both
        // leave pFaces null and the patch empty.
        const int nPatch = pGrid->GetPatchNames().indexOf(m_sName);
        QVector<QVector<QVector<qint64>>>& qPatches = pGrid->GetPatchFaces();
        if (nPatch >= 0 && nPatch < qPatches.size())
            pFaces = &qPatches[nPatch];
    }
    if (pFaces) {
        const QVector<QVector<qint64>>& qFaces = *pFaces;
        // A boundary-only grid (STAR-CD) reports no points of its own: the
        // faces index the points it holds.
        const auto* pUnstructured = dynamic_cast<const CUnstructuredGrid*>(pGrid);
        const qint64 nNodes = pUnstructured ? pUnstructured->GetHeldPointCount() : pGrid->GetPointCount();
        const double* pX = pGrid->GetCoordinateArray(0);
        const double* pY = pGrid->GetCoordinateArray(1);
        const double* pZ = pGrid->GetCoordinateArray(2);
        const bool bArrays = pX && pY && pZ;
        // Counts the corners of faces with three nodes or more before the ids are checked, so it
        // is an upper bound for what is stored.
        qint64 nReserve = 0;
        for (const QVector<qint64>& q : qFaces)
            if (q.size() > 2)
                nReserve += q.size();
        // Checks the two demanding lists: positions of 24 bytes per corner and triangle indices of
        // 4 bytes. A face of n corners needs 3 * (n - 2) indices, which 3 * n covers. If either
        // does not fit, no face is taken and the patch stays empty.
        if (!FitsInList(nReserve, 24) || !FitsInList(3 * nReserve, 4)) {
            CDebugLog::Instance().Print(
                QString("Boundary condition %1 has too many faces to show (%2 corners)").arg(m_sName).arg(nReserve), 0);
            nReserve = 0;
        }
        // A face is taken when it has three nodes or more, every node id lies
        // in the grid and every node has numbers for coordinates.
        std::vector<char> qUse(size_t(qFaces.size()), 0);
        QVector<DVector3D> qCorners;
        qint64 nTriangles = 0;
        if (nReserve > 0) {
            m_qPositions.reserve(int(nReserve));
            m_qNodeIds.reserve(int(nReserve));
            for (int f = 0; f < qFaces.size(); ++f) {
                const QVector<qint64>& q = qFaces[f];
                if (q.size() < 3)
                    continue;
                // The corners are gathered here first and appended only when the whole face is
                // good, so a face with a bad last node leaves nothing behind in the lists.
                qCorners.resize(q.size());
                bool bTake = true;
                for (int k = 0; k < q.size() && bTake; ++k) {
                    const qint64 n = q[k];
                    if (n < 0 || n >= nNodes) {
                        bTake = false;
                        break;
                    }
                    qCorners[k] = bArrays ? DVector3D(pX[n], pY[n], pZ[n]) : pGrid->PointByIndex(n);
                    bTake = UnsBCFinite(qCorners[k]);
                }
                if (!bTake)
                    continue;
                // The second loop walks the same faces again and must skip exactly those dropped
                // here, or b would no longer point at the first corner of its face.
                qUse[size_t(f)] = 1;
                m_qPositions += qCorners;
                m_qNodeIds += q;
                nTriangles += q.size() - 2;
            }
        }
        const int nCorners = m_qPositions.size();
        m_qOutlineFlags.fill(0.0f, nCorners);
        m_qNormals.resize(nCorners);
        m_qTriangleIndices.reserve(int(3 * nTriangles));
        m_qWireIndices.reserve(2 * nCorners);
        quint32 b = 0;
        for (int f = 0; f < qFaces.size(); ++f) {
            if (!qUse[size_t(f)])
                continue;
            const quint32 n = quint32(qFaces[f].size());
            DVector3D dNormal(0, 0, 1);
            // Real normals are computed only when shading is on during the build; otherwise each
            // corner gets (0, 0, 1). The first three corners give the normal of the whole face, so
            // shading is flat.
            if (m_bDrawShaded) {
                double d[3];
                TriangleNormal(&m_qPositions[int(b)].x, &m_qPositions[int(b + 1)].x, &m_qPositions[int(b + 2)].x, d);
                dNormal = DVector3D(d[0], d[1], d[2]);
            }
            for (quint32 j = 0; j < n; ++j) {
                m_qNormals[int(b + j)] = dNormal;
                ExtendBoundsByPoint(m_qPositions[int(b + j)]);
                // Corner j's pair sits at entries 2 * (b + j) and 2 * (b + j) + 1, and the last
                // pair returns to the first corner. A quad at b = 4 gives 4 5, 5 6, 6 7, 7 4.
                // BuildVectorGeometry finds the ends of faces from this layout.
                m_qWireIndices << b + j << b + (j + 1) % n;
            }
            // A fan from the first corner: a quad at b = 4 gives 4 5 6 and 4 6 7, a triangle just
            // one.
            for (quint32 j = 1; j + 1 < n; ++j)
                m_qTriangleIndices << b << b + j << b + j + 1;
            b += n;
        }
        // Works on the wireframe pairs. Two quads with nodes 0 1 2 3 and 1 4 5 2 have eight sides;
        // the side between nodes 1 and 2 occurs twice and is dropped, which leaves the six outer
        // ones.
        if (!CUnsBCBorderSearch(m_qNodeIds, m_qWireIndices).Find(nNodes, m_qOutlineIndices))
            CDebugLog::Instance().Print(QString("No memory to find the border of %1").arg(m_sName), 0);
    }
    TransformBounds(t);
}

// The same search without a grid: it numbers the corners of the accepted faces in sequence and
// returns border pairs of those numbers, not node ids. Faces with fewer than three nodes or a
// negative id are left out and take no numbers.
QVector<quint32> CUnsBCDrawable::FindBorderEdges(const QVector<QVector<qint64>>& qFaces)
{
    QVector<qint64> qNodeIds;
    QVector<quint32> qSides;
    qint64 nCorners = 0;
    for (const QVector<qint64>& q : qFaces)
        nCorners += q.size() > 2 ? q.size() : 0;
    // Eight bytes per corner cover both lists: one 8-byte node id, or two 4-byte side entries. Too
    // many corners give an empty result.
    if (!FitsInList(nCorners, 8))
        return QVector<quint32>();
    qNodeIds.reserve(int(nCorners));
    qSides.reserve(int(2 * nCorners));
    qint64 nLimit = 0;
    for (const QVector<qint64>& q : qFaces) {
        bool bTake = q.size() > 2;
        for (qint64 n : q) {
            bTake = bTake && n >= 0;
            // One more than the largest id seen, as the bucket search needs every id below its
            // limit. Ids of a face left out may raise it, which costs memory but changes no
            // result.
            nLimit = std::max(nLimit, n + 1);
        }
        if (!bTake)
            continue;
        const quint32 b = quint32(qNodeIds.size());
        const quint32 n = quint32(q.size());
        qNodeIds += q;
        for (quint32 j = 0; j < n; ++j)
            qSides << b + j << b + (j + 1) % n;
    }
    QVector<quint32> q;
    CUnsBCBorderSearch(qNodeIds, qSides).Find(nLimit, q);
    return q;
}

// Fills the pick tree from the lists, so it has to run after the faces and contours it reads. The
// node id travels as the first payload index, from which GetPickInfo reads the value again at the
// time of the pick.
void CUnsBCDrawable::RebuildPicks()
{
    PickTree().Clear();
    PickTree().SetBounds(m_boundsMin, m_boundsMax);
    const STransform t = GetGridTransform();
    auto Add = [&](quint32 v, int nMode) {
        AddPickVertex(m_qPositions[int(v)], IVector3D(m_qNodeIds[int(v)], 0, 0), nMode, t, false);
    };
    if (IsSurfaceMode() || IsVectorShown()) {
        // The accumulator is reset before each list, so that no line or triangle is pieced
        // together from the corners of two lists.
        ResetPickAccumulator();
        for (int v = 0; v < m_qPositions.size(); ++v)
            Add(quint32(v), 0);
        if (m_bDrawWireframe) {
            ResetPickAccumulator();
            for (quint32 v : qAsConst(m_qWireIndices))
                Add(v, 1);
        }
        if (m_bDrawOutlines) {
            ResetPickAccumulator();
            for (quint32 v : qAsConst(m_qOutlineIndices))
                Add(v, 1);
        }
        if (m_bDrawShaded) {
            ResetPickAccumulator();
            for (quint32 v : qAsConst(m_qTriangleIndices))
                Add(v, 4);
        }
    }
    if (IsContourShown()) {
        ResetPickAccumulator();
        for (int i = 0; i < m_qContourPositions.size(); ++i) {
            // Two positions make one segment and share one level entry: positions 6 and 7 both
            // take entry 3. The payload is the level's number counted from 1, not a node id.
            const IVector3D nLevel(m_qContourLevels[i / 2], 0, 0);
            AddPickVertex(m_qContourPositions[i], nLevel, 1, t, false);
            // The point carries the level's value itself, because a crossing lies between nodes
            // and has no node id to look one up with.
            AddPickPoint(m_qContourPositions[i], nLevel, t, false, double(m_qContourValues[i]));
        }
    }
    ResetPickAccumulator();
}

// A node shared by several faces gets its value once per face, so this list runs parallel to
// m_qPositions.
void CUnsBCDrawable::BuildCornerValues()
{
    Stamp(m_sValuesBuilt, (1u << StateGeometry) | (1u << StateValues));
    ResetValueExtremes();
    const int nCorners = m_qPositions.size();
    m_qValues.resize(nCorners);
    if (nCorners == 0)
        return;
    SUnsBCSolutionHold s(UnsBCSolution(Look().m_nScalarVariableId, OwnerSimulationId(), OwnerItemId(), GetTimeCode()));
    const double dFallback = FallbackValue();
    SValueExtremes q = ValueExtremes();
    for (int c = 0; c < nCorners; ++c) {
        const double x = s.m_pSolution ? s.m_pSolution->GetScalarAtIndex(m_qNodeIds[c]) : dFallback;
        m_qValues[c] = float(x);
        // A value that is not finite still goes to the corner but not into the extremes, so one
        // NaN cannot spoil the colormap's local range.
        if (!std::isfinite(x))
            continue;
        q.Take(x, m_qPositions[c]);
    }
    StoreValueExtremes(q);
    UpdateColormapLocalRange(q.m_dMinValue, q.m_dMaxValue);
}

void CUnsBCDrawable::BuildCornerThresholds()
{
    Stamp(m_sThresholdBuilt, (1u << StateGeometry) | (1u << StateThreshold));
    const int nCorners = m_qPositions.size();
    m_qThreshold.resize(nCorners);
    // Stays false for an empty patch or a variable without a solution. SetShaderUniforms then
    // leaves the threshold off, so the fallback values below are not tested against the range.
    m_bThresholdValues = false;
    if (nCorners == 0)
        return;
    // Channel 0 is the threshold variable; whether it clips is decided at
    // every draw by the threshold switch. Channels 1 and 2 have no values.
    SUnsBCSolutionHold s(UnsBCSolution(Look().m_nThresholdVariableId, OwnerSimulationId(), OwnerItemId(), GetTimeCode()));
    m_bThresholdValues = s.m_pSolution != nullptr;
    const double dFallback = FallbackValue();
    SValueExtremes q = ValueExtremes();
    for (int c = 0; c < nCorners; ++c) {
        const double x = s.m_pSolution ? s.m_pSolution->GetScalarAtIndex(m_qNodeIds[c]) : dFallback;
        m_qThreshold[c] = DVector3D(x, dFallback, dFallback);
    }
}

void CUnsBCDrawable::BuildCornerVectors()
{
    Stamp(m_sVectorsBuilt, (1u << StateGeometry) | (1u << StateVectors));
    const int nCorners = m_qPositions.size();
    m_qVectors.resize(nCorners);
    SUnsBCSolutionHold s(UnsBCSolution(Look().m_nVectorVariableId, OwnerSimulationId(), OwnerItemId(), GetTimeCode()));
    if (!s.m_pSolution)
        return;
    // Read by node id, so each corner at one node gets the same arrow; values that cannot be drawn
    // are flattened to zero here and not in the shader.
    for (int c = 0; c < nCorners; ++c)
        m_qVectors[c] = UnsBCDrawableVector(s.m_pSolution->GetVectorValueAtIndex(m_qNodeIds[c]));
}

void CUnsBCDrawable::BuildVectorGeometry()
{
    Stamp(m_sGlyphsBuilt, 1u << StateGeometry);
    const int nCorners = m_qPositions.size();
    m_qGlyphIndices.clear();
    m_qGlyphNormals.clear();
    // Each corner takes 14 line indices of 4 bytes and five vertices of 24 bytes. When either list
    // would be too large, the index list stays empty, and the vector list and model both take that
    // as nothing to draw.
    if (!FitsInList(14 * qint64(nCorners), 4) || !FitsInList(5 * qint64(nCorners), 24)) {
        CDebugLog::Instance().Print(QString("Boundary condition %1 has too many corners for vectors").arg(m_sName), 0);
        return;
    }
    // Every corner's glyph lies in its face: the face's normal, flat, for
    // the plane choices of the vector program.
    m_qGlyphNormals.resize(nCorners);
    for (int c = 0; c + 2 < nCorners;) {
        // The wireframe pairs close each face: its last pair points back to its first corner.
        const int nFirst = c;
        int nLast = c;
        // For a quad at corners 4 to 7 the second numbers of the pairs are 5, 6, 7, 4: the loop
        // stops at corner 7, whose pair leads back to 4, and the next face starts at 8.
        while (m_qWireIndices[2 * nLast + 1] != quint32(nFirst))
            ++nLast;
        double d[3];
        TriangleNormal(&m_qPositions[nFirst].x, &m_qPositions[nFirst + 1].x, &m_qPositions[nFirst + 2].x, d);
        for (int k = nFirst; k <= nLast; ++k)
            m_qGlyphNormals[k] = DVector3D(d[0], d[1], d[2]);
        c = nLast + 1;
    }
    // Corner c owns glyph vertices 5 * c to 5 * c + 4. For corner 2 the 14 offsets become 10 11,
    // 11 12, 11 13, 11 14, 12 13, 13 14, 14 12.
    m_qGlyphIndices.resize(14 * nCorners);
    quint32* p = m_qGlyphIndices.data();
    for (int c = 0; c < nCorners; ++c)
        for (quint32 o : UnsBCGlyphLines)
            *p++ = quint32(5 * c) + o;
}

// Cuts every triangle of the fans with every level that passes through it and stores each cut as
// two positions, two values and one level number. It runs on the triangles of BuildFaceGeometry,
// whether or not shading is on.
void CUnsBCDrawable::BuildContourGeometry()
{
    Stamp(m_sContoursBuilt, MaskContours);
    m_qContourPositions.clear();
    m_qContourValues.clear();
    m_qContourLevels.clear();
    const int nCorners = m_qPositions.size();
    if (nCorners == 0)
        return;
    // The values in full precision, so that every crossing lies on its level.
    SUnsBCSolutionHold s(UnsBCSolution(GetColorVariableId(), OwnerSimulationId(), OwnerItemId(), GetTimeCode()));
    if (!s.m_pSolution)
        return;
    QVector<double> qValues(nCorners);
    for (int c = 0; c < nCorners; ++c)
        qValues[c] = s.m_pSolution->GetScalarAtIndex(m_qNodeIds[c]);
    // Levels over the colormap's range, both ends included, as the zone
    // surfaces cut them.
    const qint64 nCount = std::min<qint64>(Look().m_nContourCount, MaxContourCount);
    const double lo = SharedColormap().m_dMin;
    const double hi = SharedColormap().m_dMax;
    // A side effect beyond the lines themselves: building contours turns off the colormap's local
    // binding. The range for the levels has been read by then, and the early returns above leave
    // the binding alone.
    EditColormap([](SColormap& c) { c.m_bBindToLocal = false; });
    QVector<double> qLevels;
    // A count of n gives n + 1 levels: with n = 4 and a range of 0 to 8 they are 0, 2, 4, 6, 8. A
    // count below 1 gives none and would otherwise divide by zero.
    if (nCount >= 1)
        for (qint64 k = 1; k <= nCount + 1; ++k)
            qLevels.append(lo + (double(k - 1) / double(nCount)) * (hi - lo));
    if (qLevels.isEmpty())
        return;
    const double dLowest = qLevels.first();
    const double dHighest = qLevels.last();
    // The crossing on a side is computed from its end with the smaller node
    // id, so that the two triangles that share the side find the same point
    // and the segments of a level join.
    auto Crossing = [&](int p, int q, double L) {
        if (m_qNodeIds[q] < m_qNodeIds[p] || (m_qNodeIds[q] == m_qNodeIds[p] && q < p))
            std::swap(p, q);
        const double fp = qValues[p];
        const double fq = qValues[q];
        // The two ends lie on different sides of the level, so fq - fp is not zero. With fp = 2,
        // fq = 10 and L = 4, t is 0.25, a quarter of the way from p to q.
        const double t = (L - fp) / (fq - fp);
        return m_qPositions[q] * t + m_qPositions[p] * (1.0 - t);
    };
    for (int g = 0; g + 2 < m_qTriangleIndices.size(); g += 3) {
        const int c[3] = {int(m_qTriangleIndices[g]), int(m_qTriangleIndices[g + 1]), int(m_qTriangleIndices[g + 2])};
        const double f[3] = {qValues[c[0]], qValues[c[1]], qValues[c[2]]};
        // A corner without a finite value drops the whole triangle, since no crossing could be
        // placed on two of its sides.
        if (!std::isfinite(f[0]) || !std::isfinite(f[1]) || !std::isfinite(f[2]))
            continue;
        const double m = std::min(f[0], std::min(f[1], f[2]));
        const double M = std::max(f[0], std::max(f[1], f[2]));
        // Skips triangles wholly above or below all levels before the loop tests them one by one.
        if (!(M >= dLowest && m <= dHighest))
            continue;
        for (int k = 0; k < qLevels.size(); ++k) {
            const double L = qLevels[k];
            if (!(m <= L && L <= M))
                continue;
            // A corner exactly on the level counts as on the lower side. A triangle with 4, 4, 9
            // draws its edge at level 4, while the neighbour with 4, 4, 1 has all three on one
            // side and draws nothing, so the shared edge appears once.
            const bool s[3] = {L - f[0] >= 0.0, L - f[1] >= 0.0, L - f[2] >= 0.0};
            if (s[0] == s[1] && s[1] == s[2])
                continue;
            // The corner on its own side of the level, and the other two.
            const int o = (s[0] != s[1] && s[0] != s[2]) ? 0 : (s[1] != s[0] ? 1 : 2);
            // The level leaves through the two sides that meet at the odd corner. With values 1,
            // 8, 9 and level 5, corner 0 is alone, and the segment runs from side 0-1 to side 0-2.
            m_qContourPositions << Crossing(c[o], c[(o + 1) % 3], L) << Crossing(c[o], c[(o + 2) % 3], L);
            m_qContourValues << float(L) << float(L);
            m_qContourLevels << qint64(k + 1);
        }
    }
}

// ------------------------------------------------------------ bounds, picks

void CUnsBCDrawable::ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView)
{
    // The points are stored in the grid's own coordinates, so each is mapped through the grid
    // transform and the view before it widens the box. Every corner occurs in the wireframe pairs,
    // which therefore cover the whole patch.
    const QMatrix4x4 m = qView * GetGridTransform().m_qMatrixF;
    for (quint32 v : qAsConst(m_qWireIndices))
        if (int(v) < m_qPositions.size())
            ExtendBoxByMappedPoint(pMin, pMax, m, m_qPositions[int(v)]);
}

// Answers from the solution at the time of the pick, not from the corner lists. DBL_MAX in dValue
// means that no value was found, and the unnamed index argument is left as it came.
void CUnsBCDrawable::GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D&, QString& sVariable,
                                 double& dValue, QString& sText)
{
    const bool bContour = IsContourShown();
    dPosition = qHit.m_dPosition;
    sVariable.clear();
    sText.clear();
    dValue = DBL_MAX;
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(OwnerSimulationId());
    // Without a variable of its own the drawable reports the view's scalar variable, so a pick can
    // name a value even if the surface is not coloured by one.
    qint64 nVariable = Look().m_nScalarVariableId;
    if (nVariable == -1 && pSimulation)
        nVariable = pSimulation->GetViewScalarVariableId(OwnerViewId());
    if (!IsScalarColored() && nVariable == -1 && !bContour)
        return;
    const IVariable* pVariable = nVariable == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nVariable);
    if (pVariable)
        sVariable = pVariable->GetName();
    if (bContour) {
        dValue = qHit.m_dValue;
    } else {
        SUnsBCSolutionHold s(UnsBCSolution(nVariable, OwnerSimulationId(), OwnerItemId(), GetTimeCode()));
        if (s.m_pSolution)
            dValue = s.m_pSolution->GetScalarAtIndex(qHit.m_nPayload.i);
    }
    if (!pVariable || !pVariable->HasItemIdValues())
        return;
    // An item id, truncated toward zero; a value too large for an id names none.
    const double dId = std::fabs(dValue);
    // The bound lies just below 2^63, about 9.223e18, so the conversion cannot overflow. DBL_MAX
    // and NaN fail the comparison and become -1; a value of -3.7 looks up item 3.
    const qint64 nItem = dId < 9.2e18 ? qint64(dId) : -1;
    const CItem* pItem = pSimulation && nItem >= 0 ? pSimulation->FindItem(nItem, -1) : nullptr;
    if (pItem)
        sText = QString(": %1 [%2]").arg(dValue, 0, 'g', 6).arg(pItem->GetDisplayText());
    else
        sText = ": None";
}

// ----------------------------------------------------------------- drawing

void CUnsBCDrawable::SetShaderUniforms()
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram)
        return;
    SetupHighlight(pProgram, *this, m_bSelectedState, m_bPreviewState);
    SetupPointSize();
    SetupLineWidth(*this);
    SetupVectorUniforms(pProgram, *this);
    SetupColormap(pProgram, *this);
    QMatrix3x3 qThreshold;
    qThreshold.fill(0.0f);
    // Column 0 holds the switch, the minimum and the maximum for threshold channel 0. The zeros in
    // the other columns keep channels 1 and 2 out of it. These are uniforms, so a new range or
    // switch needs no new lists or buffers.
    if (m_bThresholdEnable && m_bThresholdValues) {
        qThreshold(0, 0) = 1.0f;
        qThreshold(1, 0) = float(Look().m_qThresholdRange.first);
        qThreshold(2, 0) = float(Look().m_qThresholdRange.second);
    }
    pProgram->SetThresholdMatrix(qThreshold);
    SetupModelMatrix(pProgram, m_modelMatrix);
}

void CUnsBCDrawable::WireState(CSurfaceShaderProgram* pProgram)
{
    pProgram->SetConstColor(Look().m_qWireframeColor);
    pProgram->SetEnableLight(0.0f);
}

// Clears the selected and highlighted states that SetShaderUniforms may have set, so they do not
// reach the filled faces. Draw calls WireState again before the lines that follow.
void CUnsBCDrawable::FillState(CSurfaceShaderProgram* pProgram)
{
    pProgram->SetSelected(false);
    pProgram->SetHighlighted(false);
    pProgram->SetAlphaValue(float(Look().m_dAlphaValue));
    pProgram->SetConstColor(Look().m_qShadeColor);
    pProgram->SetEnableLight(1.0f);
}

void CUnsBCDrawable::DeleteList(int nSlot)
{
    const int n = m_nDisplayLists[nSlot];
    if (n != -1)
        ReleaseDisplayList(n);
    // Back to -1, the mark of an empty slot, so that a second call does not release the same list
    // again.
    m_nDisplayLists[nSlot] = -1;
}

void CUnsBCDrawable::CallList(int nSlot)
{
    CallDisplayList(m_nDisplayLists[nSlot], *this);
}

// Puts all corners into arrays and compiles one list that picks from them by index. The kind
// decides which attributes vary per corner; the rest are constants for the whole list. The answer
// is -1 when there is nothing to compile with.
int CUnsBCDrawable::CompileCornerList(unsigned int eMode, const QVector<quint32>& qIndices, int nKind)
{
    if (m_qPositions.isEmpty() || !LegacyGl() || !GetDrawProgram(*this))
        return -1;
    // The corners drawn from arrays in one draw; an attribute list shorter
    // than the corners gives 0 past its end.
    const int n = m_qPositions.size();
    CListArrays qArrays;
    qArrays.AddAttribute(CSurfaceShaderProgram::AttrValue, 1);
    if (nKind == CornerLines)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrIsOutline, 1);
    else
        qArrays.SetConstant(CSurfaceShaderProgram::AttrIsOutline, 1, 0.0f);
    if (nKind == CornerFaces)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrNormal, 3);
    else
        qArrays.SetConstant(CSurfaceShaderProgram::AttrNormal, 3, 0.0f, 0.0f, 1.0f);
    qArrays.AddAttribute(CSurfaceShaderProgram::AttrThreshold, 3);
    if (!qArrays.Resize(n))
        return -1;
    for (int v = 0; v < n; ++v) {
        qArrays.Put(v, CSurfaceShaderProgram::AttrPosition, m_qPositions[v]);
        // value() gives 0 past the end of a list and never reads outside it, so corners whose
        // values are missing still get a defined number.
        qArrays.Put(v, CSurfaceShaderProgram::AttrValue, m_qValues.value(v));
        if (nKind == CornerLines)
            qArrays.Put(v, CSurfaceShaderProgram::AttrIsOutline, m_qOutlineFlags.value(v));
        if (nKind == CornerFaces)
            qArrays.Put(v, CSurfaceShaderProgram::AttrNormal, m_qNormals.value(v));
        qArrays.Put(v, CSurfaceShaderProgram::AttrThreshold, m_qThreshold.value(v));
    }
    // A primitive with a corner outside the positions is passed over.
    const int g = eMode == GL_TRIANGLES ? 3 : (eMode == GL_LINES ? 2 : 1);
    // Drops an incomplete primitive at the end: 7 indices for lines keep 6, and 7 for triangles
    // keep 6 as well.
    const int nWhole = qIndices.size() - qIndices.size() % g;
    bool bInside = true;
    for (int i = 0; i < nWhole && bInside; ++i)
        bInside = qIndices[i] < quint32(n);
    // The usual case passes the caller's indices on without a copy. The slower path below copies
    // whole primitives, so that leaving one out does not shift the corners of those after it.
    if (bInside)
        return qArrays.Compile(eMode, qIndices.constData(), nWhole);
    std::vector<quint32> qKept;
    for (int i = 0; i < nWhole; i += g) {
        bool bPrimitive = true;
        for (int k = 0; k < g; ++k)
            bPrimitive = bPrimitive && qIndices[i + k] < quint32(n);
        if (bPrimitive)
            qKept.insert(qKept.end(), qIndices.constData() + i, qIndices.constData() + i + g);
    }
    return qArrays.Compile(eMode, qKept.data(), qint64(qKept.size()));
}

void CUnsBCDrawable::BuildSurfaceLists()
{
    // Compiled whatever the display mode, because DrawSurfaceLists also calls it when just
    // m_bNodeVisible is set.
    m_nDisplayLists[ListNodes] = CompileCornerList(GL_POINTS, m_qWireIndices, CornerPoints);
    // A shaded surface needs the wireframe too: DrawSurfaceLists shows it in place of the faces
    // when bPass is set.
    if (m_bDrawShaded || m_bDrawWireframe)
        m_nDisplayLists[ListWireframe] = CompileCornerList(GL_LINES, m_qWireIndices, CornerLines);
    if (m_bDrawShaded)
        m_nDisplayLists[ListShaded] = CompileCornerList(GL_TRIANGLES, m_qTriangleIndices, CornerFaces);
    if (m_bDrawOutlines)
        m_nDisplayLists[ListOutline] = CompileCornerList(GL_LINES, m_qOutlineIndices, CornerLines);
}

void CUnsBCDrawable::BuildVectorList()
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    const int nCorners = m_qPositions.size();
    // A glyph list shorter than 14 per corner means that BuildVectorGeometry gave up. The slot
    // then stays at -1, as Draw emptied it before this call.
    if (nCorners == 0 || m_qGlyphIndices.size() < 14 * nCorners || !pGl || !GetDrawProgram(*this))
        return;
    SAttributeListWriter w(pGl);
    const int nList = int(pGl->glGenLists(1));
    pGl->glNewList(GLuint(nList), GL_COMPILE);
    w.Float(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
    pGl->glBegin(GL_LINES);
    for (quint32 j : qAsConst(m_qGlyphIndices)) {
        // Undoes the numbering of the glyphs: index 13 is corner 13 / 5 = 2 in role 13 % 5 = 3.
        // All five vertices are given the corner's own position, and the role in AttrIJ tells them
        // apart.
        const int c = int(j / 5);
        w.Float(CSurfaceShaderProgram::AttrValue, m_qValues.value(c));
        w.Vec3(CSurfaceShaderProgram::AttrNormal, m_qGlyphNormals.value(c));
        w.Vec3(CSurfaceShaderProgram::AttrVector, m_qVectors.value(c));
        w.Vec3(CSurfaceShaderProgram::AttrIJ, DVector3D(double(c), 0.0, double(j % 5)));
        w.Vec3(CSurfaceShaderProgram::AttrThreshold, m_qThreshold.value(c));
        // The position comes last, because an OpenGL vertex takes the attribute values that are
        // current when it is issued.
        EmitVertex(m_qPositions[c]);
    }
    pGl->glEnd();
    pGl->glEndList();
    m_nDisplayLists[ListVectors] = nList;
}

void CUnsBCDrawable::BuildContourList()
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (m_qContourPositions.isEmpty() || !pGl || !GetDrawProgram(*this))
        return;
    SAttributeListWriter w(pGl);
    const int nList = int(pGl->glGenLists(1));
    pGl->glNewList(GLuint(nList), GL_COMPILE);
    // Set once before glBegin: attribute values stay current until changed, so these two hold for
    // every vertex of the list.
    w.Float(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
    w.Vec3(CSurfaceShaderProgram::AttrNormal, DVector3D(0, 0, 1));
    pGl->glBegin(GL_LINES);
    for (int i = 0; i < m_qContourPositions.size(); ++i) {
        w.Float(CSurfaceShaderProgram::AttrValue, m_qContourValues[i]);
        EmitVertex(m_qContourPositions[i]);
    }
    pGl->glEnd();
    pGl->glEndList();
    m_nDisplayLists[ListContours] = nList;
}

// ----------------------------------------------------------------- uploads

void CUnsBCDrawable::UploadSurfaceModel()
{
    CSurfaceRawModel& m = *m_pSurfaceModel;
    // Zeroed before the upload can fail. DrawSurfaceModel tests these counts, so after a failed
    // upload it does not draw with the indices of the last geometry.
    m.m_nEdgeCount = m.m_nTriangleCount = m.m_nOutlineCount = 0;
    if (UploadVertexArrays(m, m_qPositions, m_qNormals, m_qOutlineFlags) == 0)
        return;
    if (!m_qWireIndices.isEmpty())
        m.SetIndexBuffer(m_qWireIndices, 0);
    if (!m_qTriangleIndices.isEmpty())
        m.SetIndexBuffer(m_qTriangleIndices, 1);
    if (!m_qOutlineIndices.isEmpty())
        m.SetIndexBuffer(m_qOutlineIndices, 2);
    m.m_nEdgeCount = m_qWireIndices.size();
    m.m_nTriangleCount = m_qTriangleIndices.size();
    m.m_nOutlineCount = m_qOutlineIndices.size();
}

namespace {

// The list repeated r times entry by entry: r consecutive copies of each.
template <typename T>
bool UnsBCRepeat(const QVector<T>& q, int r, std::vector<T>& qOut)
{
    try {
        // Sized in size_t, as five copies of a long list can pass the range of int. The list 7, 9
        // repeated three times becomes 7, 7, 7, 9, 9, 9, so copy k of entry i is at i * r + k.
        qOut.resize(size_t(q.size()) * size_t(r));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i = 0; i < q.size(); ++i)
        for (int k = 0; k < r; ++k)
            qOut[size_t(i) * size_t(r) + size_t(k)] = q[i];
    return true;
}

} // namespace

void CUnsBCDrawable::UploadValues(CSurfaceRawModel& qModel, int nRepeat)
{
    std::vector<float> q;
    // The upload reads m_nVertexCount entries from q, so a list that is too short is left out
    // instead of being read past its end. nRepeat has to match the model: 1 for the surface, 5 for
    // the glyphs.
    if (!qModel.m_bHasGeometry || m_qValues.isEmpty() || !UnsBCRepeat(m_qValues, nRepeat, q)
        || qint64(q.size()) < qModel.m_nVertexCount)
        return;
    qModel.SetVertexAttribute(CSurfaceShaderProgram::AttrValue, 1, 4, qModel.m_nVertexCount, q.data(), GL_FLOAT);
}

void CUnsBCDrawable::UploadThresholds(CSurfaceRawModel& qModel, int nRepeat)
{
    std::vector<DVector3D> q;
    if (!qModel.m_bHasGeometry || m_qThreshold.isEmpty() || !UnsBCRepeat(m_qThreshold, nRepeat, q)
        || qint64(q.size()) < qModel.m_nVertexCount)
        return;
    qModel.SetVertexAttribute(CSurfaceShaderProgram::AttrThreshold, 3, 24, qModel.m_nVertexCount, q.data(),
                              GL_DOUBLE);
}

void CUnsBCDrawable::UploadVectorModel()
{
    // Five vertices per corner (base, tip, three head corners) at the corner;
    // the vector program moves them by the role in a_ij.
    CSurfaceRawModel& m = *m_pVectorModel;
    const int nCorners = m_qPositions.size();
    m.m_nEdgeCount = m.m_nTriangleCount = m.m_nOutlineCount = 0;
    // Cleared first, so that each early return below leaves a model that Draw passes over.
    m.m_bHasGeometry = false;
    m.m_nVertexCount = 0;
    std::vector<DVector3D> qPositions, qNormals, qVectors, qIJ;
    std::vector<float> qFlags;
    if (nCorners == 0 || m_qGlyphIndices.size() < 14 * nCorners || !UnsBCRepeat(m_qPositions, 5, qPositions)
        || !UnsBCRepeat(m_qGlyphNormals, 5, qNormals) || !UnsBCRepeat(m_qVectors, 5, qVectors))
        return;
    try {
        qIJ.resize(size_t(nCorners) * 5);
        qFlags.assign(size_t(nCorners) * 5, 0.0f);
    } catch (const std::bad_alloc&) {
        return;
    }
    // The same numbering as in BuildVectorList: vertex 7 belongs to corner 1 in role 2. The index
    // buffer counts on five vertices per corner in this order.
    for (size_t v = 0; v < qIJ.size(); ++v)
        qIJ[v] = DVector3D(double(v / 5), 0.0, double(v % 5));
    const qint64 n = qint64(qPositions.size());
    m.m_bHasGeometry = true;
    m.m_nVertexCount = n;
    m.SetVertexAttribute(CSurfaceShaderProgram::AttrPosition, 3, 24, n, qPositions.data(), GL_DOUBLE);
    m.SetVertexAttribute(CSurfaceShaderProgram::AttrNormal, 3, 24, n, qNormals.data(), GL_DOUBLE);
    m.SetVertexAttribute(CSurfaceShaderProgram::AttrIsOutline, 1, 4, n, qFlags.data(), GL_FLOAT);
    m.SetVertexAttribute(CSurfaceShaderProgram::AttrIJ, 3, 24, n, qIJ.data(), GL_DOUBLE);
    if (qint64(qVectors.size()) >= n)
        m.SetVertexAttribute(CSurfaceShaderProgram::AttrVector, 3, 24, n, qVectors.data(), GL_DOUBLE);
    m.SetIndexBuffer(m_qGlyphIndices, 0);
    m.m_nEdgeCount = m_qGlyphIndices.size();
    // These two come after m_bHasGeometry and m_nVertexCount are set, since both uploads test them
    // and would do nothing before.
    UploadValues(m, 5);
    UploadThresholds(m, 5);
}

void CUnsBCDrawable::UploadContourModel()
{
    CSurfaceRawModel& m = *m_pContourModel;
    const qint64 n = m_qContourPositions.size();
    // Without crossings the flag goes false, and Draw then skips the model even though its buffers
    // may still hold older lines.
    m.m_bHasGeometry = n > 0;
    m.m_nVertexCount = n;
    if (n == 0)
        return;
    // Contour points have no face of their own, so they share one normal and one outline flag, the
    // same constants that BuildContourList uses.
    const QVector<DVector3D> qNormals(int(n), DVector3D(0, 0, 1));
    const QVector<float> qFlags(int(n), 0.0f);
    m.SetVertexAttribute(CSurfaceShaderProgram::AttrPosition, 3, 24, n, m_qContourPositions.constData(), GL_DOUBLE);
    m.SetVertexAttribute(CSurfaceShaderProgram::AttrNormal, 3, 24, n, qNormals.constData(), GL_DOUBLE);
    m.SetVertexAttribute(CSurfaceShaderProgram::AttrIsOutline, 1, 4, n, qFlags.constData(), GL_FLOAT);
    m.SetVertexAttribute(CSurfaceShaderProgram::AttrValue, 1, 4, n, m_qContourValues.constData(), GL_FLOAT);
}

// ------------------------------------------------------------------- draw

void CUnsBCDrawable::DrawSurfaceLists(CSurfaceShaderProgram* pProgram, bool bPass)
{
    if (m_bDrawNodes || m_bNodeVisible) {
        WireState(pProgram);
        CallList(ListNodes);
    }
    if (m_bDrawOutlines) {
        WireState(pProgram);
        CallList(ListOutline);
    }
    // With bPass set, a shaded surface is drawn as its wireframe here and its faces are skipped
    // below.
    if (m_bDrawWireframe || (bPass && m_bDrawShaded)) {
        WireState(pProgram);
        CallList(ListWireframe);
    }
    if (m_bDrawShaded && !bPass) {
        FillState(pProgram);
        CallList(ListShaded);
    }
}

void CUnsBCDrawable::DrawSurfaceModel(CSurfaceShaderProgram* pProgram, bool bPass)
{
    CSurfaceRawModel& m = *m_pSurfaceModel;
    if (!m.m_bHasGeometry)
        return;
    m.Bind();
    if ((m_bDrawNodes || m_bNodeVisible) && m.m_nEdgeCount > 0) {
        WireState(pProgram);
        // With outlines on, the points come from the outline indices, so just the nodes on the
        // border show; otherwise every corner does.
        m.DrawPoints(m_bDrawOutlines ? 2 : 0);
    }
    if (m_bDrawOutlines && m.m_nOutlineCount > 0 && m.BindIndexBuffer(2)) {
        WireState(pProgram);
        // Drawn as separate pairs: the border search returns sides in the order of the faces, not
        // as one connected line.
        m.DrawElements(GL_LINES, GL_UNSIGNED_INT, m.m_nOutlineCount);
    }
    if ((m_bDrawWireframe || (bPass && m_bDrawShaded)) && m.m_nEdgeCount > 0) {
        WireState(pProgram);
        m.DrawEdges(GL_LINES);
    }
    // The faces come last and FillState changes colour and light, so lines drawn after this call
    // have to set their own state again.
    if (m_bDrawShaded && !bPass && m.m_nTriangleCount > 0) {
        FillState(pProgram);
        m.DrawTriangles();
    }
    m.Release();
}

// Sets the uniforms, brings the lists or models of the modes shown up to date, then draws surface,
// vectors and contours in that order. It reads the corner lists as UpdateGeometry left them and
// does not build them itself.
void CUnsBCDrawable::Draw(bool bPass)
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram || !LegacyGl())
        return;
    SetShaderUniforms();
    const bool bSurface = IsSurfaceMode();
    const bool bVectors = IsVectorShown();
    const bool bContours = IsContourShown();
    const bool bLists = UseDisplayLists();
    if (m_nBuiltPath != int(bLists)) {
        // Lists cannot stand in for buffers or the other way round, so a change of path puts the
        // three drawn stamps back to their starting value.
        m_sSurfaceDrawn = m_sVectorsDrawn = m_sContoursDrawn = SStamp();
        m_nBuiltPath = int(bLists);
    }
    auto Differs = [&](const SStamp& s, int nState) { return s.m_nGeneration[nState] != m_nGeneration[nState]; };

    // Each mode rebuilds its own lists or model when what it was made from changed.
    if (bSurface && !IsCurrent(m_sSurfaceDrawn, MaskSurface)) {
        ++m_nRevision;
        // A display list has the values and thresholds compiled in, so a change to any one of them
        // means compiling again. The buffers keep them apart and can renew one alone.
        if (bLists) {
            for (int nSlot : {ListNodes, ListOutline, ListWireframe, ListShaded})
                DeleteList(nSlot);
            BuildSurfaceLists();
        } else {
            m_pSurfaceModel->Create();
            const bool bGeometry = Differs(m_sSurfaceDrawn, StateGeometry);
            if (bGeometry)
                UploadSurfaceModel();
            // New geometry can change the number of corners, so values and thresholds are sent
            // again with it even if they did not change themselves.
            if (bGeometry || Differs(m_sSurfaceDrawn, StateValues))
                UploadValues(*m_pSurfaceModel, 1);
            if (bGeometry || Differs(m_sSurfaceDrawn, StateThreshold))
                UploadThresholds(*m_pSurfaceModel, 1);
        }
        Stamp(m_sSurfaceDrawn, MaskSurface);
        m_bGeometryBuilt = m_bValuesBuilt = m_bThresholdBuilt = true;
    }
    if (bVectors && !IsCurrent(m_sVectorsDrawn, MaskVectors)) {
        ++m_nRevision;
        if (bLists) {
            DeleteList(ListVectors);
            BuildVectorList();
        } else {
            m_pVectorModel->Create();
            // The glyph model is always sent whole, values and thresholds included, whichever
            // state has changed.
            UploadVectorModel();
        }
        Stamp(m_sVectorsDrawn, MaskVectors);
        m_bGeometryBuilt = m_bValuesBuilt = m_bThresholdBuilt = m_bVectorsBuilt = true;
    }
    if (bContours && !IsCurrent(m_sContoursDrawn, MaskContours)) {
        ++m_nRevision;
        if (bLists) {
            DeleteList(ListContours);
            BuildContourList();
        } else {
            m_pContourModel->Create();
            UploadContourModel();
        }
        Stamp(m_sContoursDrawn, MaskContours);
        m_bColormapBuilt = m_bGeometryBuilt = m_bValuesBuilt = true;
    }

    // Wrapped in a function so that the mirrored copy repeats exactly the same draw, with the same
    // path and pass.
    auto DrawSurface = [&]() {
        if (bLists)
            DrawSurfaceLists(pProgram, bPass);
        else
            DrawSurfaceModel(pProgram, bPass);
    };
    if (bSurface) {
        DrawSurface();
        if (m_bMirrored)
            DrawMirroredCopy(pProgram, *this, DrawSurface);
    }
    if (bVectors) {
        WireState(pProgram);
        if (bLists) {
            CallList(ListVectors);
        } else if (m_pVectorModel->m_bHasGeometry) {
            m_pVectorModel->Bind();
            m_pVectorModel->DrawEdges(GL_LINES);
            m_pVectorModel->Release();
        }
    }
    if (bContours) {
        WireState(pProgram);
        // Neither the contour list nor the contour model supplies threshold values, so the test
        // must be off for these lines. Clearing it here affects nothing earlier, as the contours
        // are drawn last.
        pProgram->ClearThresholdMatrix();
        if (bLists) {
            CallList(ListContours);
        } else if (m_pContourModel->m_bHasGeometry) {
            m_pContourModel->Bind();
            m_pContourModel->DrawArrays(GL_LINES);
            m_pContourModel->Release();
        }
    }
}
