#include "render/selectable/isosurfaceselectable.h"

#include "core/debuglog.h"
#include "core/item.h"
#include "core/nametables.h"
#include "core/threadpool.h"
#include "docks/cornercasetable.h"
#include "grid/gridprecision.h"
#include "grid/planecut.h"
#include "grid/unstructuredgrid.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/isosurface.h"
#include "render/selectable/dataref.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/solution.h"
#include "solution/solutionprecision.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QSet>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeinfo>
#include <vector>

namespace {

// Messages of cuts that run on pool threads wait here until the thread that
// started them prints them: the debug log is written from one thread.
std::mutex g_qIsoReportLock;
QStringList g_qIsoReports;

void IsoReport(const QString& sText)
{
    if (!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread()) {
        CDebugLog::Instance().Print(sText, 0);
        return;
    }
    std::lock_guard<std::mutex> qLock(g_qIsoReportLock);
    g_qIsoReports.append(sText);
}

void PrintIsoReports()
{
    QStringList q;
    {
        std::lock_guard<std::mutex> qLock(g_qIsoReportLock);
        q.swap(g_qIsoReports);
    }
    for (const QString& sText : q)
        CDebugLog::Instance().Print(sText, 0);
}

// The marker of a value that is not set; like a value that is not a number,
// it makes the cells it belongs to part of no surface.
constexpr double IsoUnsetValue = 999999.0;

bool IsoUsableValue(double d)
{
    return std::isfinite(d) && d != IsoUnsetValue;
}

// ------------------------------------------------- structured lattice access

// Values of the lattice read straight from a storage array of the solution,
// at linear indices of the solution's box.
template <typename T>
struct SIsoArrayValues
{
    // Doubles are read where they are needed, without a copy per brick;
    // the crossings read any kind in place.
    static constexpr bool Direct = std::is_same<T, double>::value;
    static constexpr bool InPlace = true;
    const T* m_pValues;
    double Value(qint64 n) const { return double(m_pValues[n]); }
    // Asks for the values n to n + nLength to be brought near.
    void Prefetch(qint64 n, qint64 nLength) const
    {
        __builtin_prefetch(m_pValues + n);
        __builtin_prefetch(m_pValues + n + nLength);
    }
};

// Values of the lattice read through the solution's interface.
struct SIsoSolutionValues
{
    static constexpr bool Direct = false;
    static constexpr bool InPlace = false;
    ISolution* m_pSolution;
    double Value(qint64 n) const { return m_pSolution->GetScalarAtIndex(n); }
    void Prefetch(qint64, qint64) const {}
};

// Grid points read straight from the storage's coordinate arrays.
template <typename T>
struct SIsoArrayPoints
{
    // Read where they are needed, without a copy per brick.
    static constexpr bool Direct = true;
    const T* m_pX;
    const T* m_pY;
    const T* m_pZ;
    IVector3D m_nOrigin;
    qint64 m_nI, m_nIJ;

    DVector3D Point(qint64 i, qint64 j, qint64 k) const { return At(Index(i, j, k)); }
    // The index of (i, j, k) in the arrays, and the point at an index.
    qint64 Index(qint64 i, qint64 j, qint64 k) const
    {
        return (k - m_nOrigin.k) * m_nIJ + (j - m_nOrigin.j) * m_nI + (i - m_nOrigin.i);
    }
    DVector3D At(qint64 n) const { return DVector3D(double(m_pX[n]), double(m_pY[n]), double(m_pZ[n])); }
    void Prefetch(qint64 i, qint64 j, qint64 k, qint64 nLength) const
    {
        const qint64 n = (k - m_nOrigin.k) * m_nIJ + (j - m_nOrigin.j) * m_nI + (i - m_nOrigin.i);
        for (const T* p : {m_pX, m_pY, m_pZ}) {
            __builtin_prefetch(p + n);
            __builtin_prefetch(p + n + nLength);
        }
    }
};

// Grid points, or cell centres, read through the grid's interface.
struct SIsoGridPoints
{
    static constexpr bool Direct = false;
    IGrid* m_pGrid;
    bool m_bCells;
    double m_dTolerance;

    DVector3D Point(qint64 i, qint64 j, qint64 k) const
    {
        return m_bCells ? m_pGrid->CellCenter(i, j, k, m_dTolerance) : m_pGrid->PointAt(IVector3D(i, j, k));
    }
    void Prefetch(qint64, qint64, qint64, qint64) const {}
};

// The corner-case table in the form the walk reads: per case its edges,
// each as the code c0 * 8 + step of its first corner c0 and the step to
// its second (axis * 2, plus 1 when it runs towards the lower index).
struct SIsoCaseEdges
{
    quint8 m_nCount[256];
    quint8 m_nCode[256][16];
    // The cases of eight corners on one side have no edges, and every edge
    // of a case joins corners on two sides: the walk may pass over cells and
    // edges whose corners' sides agree.
    bool m_bSidesOnly = false;

    SIsoCaseEdges()
    {
        const CCornerCaseTable* pTable = CCornerCaseTable::Instance();
        bool bCross = true;
        for (int c = 0; c < 256; ++c) {
            const qint64 n = std::min<qint64>(pTable->m_qCaseEdgeCounts[c], 32) & ~qint64(1);
            m_nCount[c] = quint8(n / 2);
            const qint64* pList = pTable->m_qCaseEdgeData[c];
            for (qint64 e = 0; e < n; e += 2) {
                const int c0 = int(pList[e]) & 7;
                const int c1 = int(pList[e + 1]) & 7;
                const int d = c0 ^ c1;
                m_nCode[c][e / 2] = quint8(c0 << 3 | ((d == 1 ? 0 : (d == 2 ? 2 : 4)) + (c1 < c0 ? 1 : 0)));
                bCross = bCross && ((c >> c0) & 1) != ((c >> c1) & 1);
            }
        }
        m_bSidesOnly = bCross && m_nCount[0] == 0 && m_nCount[255] == 0;
    }
    static const SIsoCaseEdges& Instance()
    {
        static const SIsoCaseEdges s_q;
        return s_q;
    }
};

// The bounds of the bricks of a solution's index: worked out from the
// brick's number when the index has the walk's brick size, else read from
// the solution's arrays.
struct SIsoBoxes
{
    const CSolution* m_pSolution = nullptr;
    const IVector3D* m_pLo = nullptr;
    const IVector3D* m_pHi = nullptr;

    void Bounds(qint64 b, IVector3D& nLo, IVector3D& nHi) const
    {
        if (m_pLo) {
            nLo = m_pLo[b];
            nHi = m_pHi[b];
        } else
            m_pSolution->GetSubBlockBounds(b, nLo, nHi);
    }
};

// The bits of nCount values (at most 64) from p: below dIso, and usable.
inline void IsoRowBits(const double* p, qint64 nCount, double dIso, quint64& nBelow, quint64& nUsable)
{
    nBelow = 0;
    nUsable = 0;
    qint64 i = 0;
#ifdef __SSE2__
    const __m128d qIso = _mm_set1_pd(dIso);
    const __m128d qAbs = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d qInfinity = _mm_set1_pd(HUGE_VAL);
    const __m128d qUnset = _mm_set1_pd(IsoUnsetValue);
    for (; i + 2 <= nCount; i += 2) {
        const __m128d v = _mm_loadu_pd(p + i);
        // Comparisons with a value that is not a number are false, as dIso > v is.
        const __m128d qBelow = _mm_cmpgt_pd(qIso, v);
        const __m128d qUsable = _mm_and_pd(_mm_cmplt_pd(_mm_and_pd(v, qAbs), qInfinity), _mm_cmpneq_pd(v, qUnset));
        nBelow |= quint64(_mm_movemask_pd(qBelow)) << i;
        nUsable |= quint64(_mm_movemask_pd(qUsable)) << i;
    }
#endif
    for (; i < nCount; ++i) {
        nBelow |= quint64(dIso > p[i]) << i;
        nUsable |= quint64(IsoUsableValue(p[i])) << i;
    }
}

// What one walk writes: vertices and triangle corners, the corners indexing
// the walk's own vertices.
struct SIsoPiece
{
    CLargeVector<SIsoVertex> m_qVertices;
    CLargeVector<quint32> m_qCorners;
    bool m_bFailed = false;
};

// Cuts bricks one after the other into a piece. Per brick the lattice
// values and their flags are read once into small arrays, the cells are
// visited in the order i, j, k (k fastest) and their triangles taken from
// the table in its order; an edge crossing is computed once per brick for
// each way round it is used, and its corner points are read only then.
template <class TValues, class TPoints>
class CIsoBrickWalk
{
public:
    CIsoBrickWalk(const TValues& qValues, const TPoints& qPoints, const IVector3D& nOrigin, const IVector3D& nDims,
                  double dIso)
        : m_qValues(qValues), m_qPoints(qPoints), m_nOrigin(nOrigin), m_nI(nDims.i), m_nIJ(nDims.i * nDims.j),
          m_dIso(dIso), m_qCases(SIsoCaseEdges::Instance())
    {
        const qint64 s = CISOSurfaceSelectable::BrickSize;
        m_nBricks = IVector3D(nDims.i / s + 1, nDims.j / s + 1, nDims.k / s + 1);
    }

    // The bricks [nFirst, nEnd) of the list, clipped to [nMin, nMax].
    void Walk(const SIsoBoxes& qBoxes, const qint64* pBricks, qint64 nFirst, qint64 nEnd, const IVector3D& nMin,
              const IVector3D& nMax, SIsoPiece& r)
    {
        IVector3D nLo, nHi, nNextLo, nNextHi;
        // The bricks of this walk, for the faces handed on.
        const qint64 nAllBricks = m_nBricks.i * m_nBricks.j * m_nBricks.k;
        m_qListed.assign(size_t((nAllBricks + 63) / 64), 0);
        for (qint64 n = nFirst; n < nEnd; ++n)
            if (pBricks[n] >= 0 && pBricks[n] < nAllBricks)
                m_qListed[size_t(pBricks[n] >> 6)] |= quint64(1) << (pBricks[n] & 63);
        if (nFirst < nEnd)
            qBoxes.Bounds(pBricks[nFirst], nNextLo, nNextHi);
        for (qint64 n = nFirst; n < nEnd && !r.m_bFailed; ++n) {
            const qint64 b = pBricks[n];
            nLo = nNextLo;
            nHi = nNextHi;
            const IVector3D lo = Clipped(nLo, nMin, nMax, true);
            const IVector3D hi = Clipped(nHi, nMin, nMax, false);
            // The rows of a brick lie far apart in the arrays: the values
            // of the next two bricks and the next one's points are fetched
            // while this one is cut, and that one's points again in the
            // rows this one cuts (PrefetchNextPoints), as they may have been
            // pushed out by then.
            m_bNext = n + 1 < nEnd;
            if (m_bNext) {
                qBoxes.Bounds(pBricks[n + 1], nNextLo, nNextHi);
                m_nNextLo = Clipped(nNextLo, nMin, nMax, true);
                m_nNextHi = Clipped(nNextHi, nMin, nMax, false);
                // Its values were asked for as the brick after the next
                // but for the first brick.
                if (n == nFirst || !Deferred)
                    PrefetchRows(m_nNextLo, m_nNextHi, n == nFirst, !Deferred);
            }
            if (n + 2 < nEnd) {
                IVector3D nAfterLo, nAfterHi;
                qBoxes.Bounds(pBricks[n + 2], nAfterLo, nAfterHi);
                PrefetchRows(Clipped(nAfterLo, nMin, nMax, true), Clipped(nAfterHi, nMin, nMax, false), true, false);
            }
            if (lo.i < hi.i && lo.j < hi.j && lo.k < hi.k)
                Brick(b, nLo, lo, hi, r);
        }
        FlushVertices(r);
    }

private:
    // A brick's low (bLow) or high corner clipped to [nMin, nMax].
    static IVector3D Clipped(const IVector3D& n, const IVector3D& nMin, const IVector3D& nMax, bool bLow)
    {
        if (bLow)
            return IVector3D(std::max(n.i, nMin.i), std::max(n.j, nMin.j), std::max(n.k, nMin.k));
        return IVector3D(std::min(n.i, nMax.i), std::min(n.j, nMax.j), std::min(n.k, nMax.k));
    }

    // The values of the brick [lo, hi] with bValues, its points with bPoints.
    void PrefetchRows(const IVector3D& lo, const IVector3D& hi, bool bValues, bool bPoints) const
    {
        const qint64 nRowLength = std::max<qint64>(0, hi.i - lo.i);
        for (qint64 k = lo.k; k <= hi.k; ++k)
            for (qint64 j = lo.j; j <= hi.j; ++j) {
                const qint64 nRow = (k - m_nOrigin.k) * m_nIJ + (j - m_nOrigin.j) * m_nI + (lo.i - m_nOrigin.i);
                if (bValues)
                    m_qValues.Prefetch(nRow, nRowLength);
                if (bPoints)
                    m_qPoints.Prefetch(lo.i, j, k, nRowLength);
            }
    }
    // The points of the next brick in the rows that hold a corner of a cut
    // cell of this one (CutBrick's columns): a surface goes on through its
    // neighbours much as it went through this brick.
    void PrefetchNextPoints(qint64 dj, qint64 dk)
    {
        if (!m_bNext)
            return;
        quint8* pNeeded = m_qNeeded.data();
        std::fill(pNeeded, pNeeded + dj * dk, quint8(0));
        const quint64* pCut = m_qCut.data();
        for (qint64 j = 0; j + 1 < dj; ++j)
            for (qint64 k = 0; k + 1 < dk; ++k)
                if (*pCut++) {
                    const qint64 n = j + k * dj;
                    pNeeded[n] = pNeeded[n + 1] = pNeeded[n + dj] = pNeeded[n + dj + 1] = 1;
                }
        const IVector3D& lo = m_nNextLo;
        const IVector3D& hi = m_nNextHi;
        const qint64 nRowLength = std::max<qint64>(0, hi.i - lo.i);
        for (qint64 k = 0; k < dk && lo.k + k <= hi.k; ++k)
            for (qint64 j = 0; j < dj && lo.j + j <= hi.j; ++j)
                if (pNeeded[j + k * dj])
                    m_qPoints.Prefetch(lo.i, lo.j + j, lo.k + k, nRowLength);
    }

    // Entries of the face i = last of the previous brick (nPrevI points
    // along i) become those of the face i = 0 of this one. Every entry is
    // read before it can be written over: this brick is no longer along i.
    void TakeOverFace(qint64 nPrevI, qint64 di, qint64 dj, qint64 dk)
    {
        const quint32 nPrev = m_nStamp - 1;
        // With the previous brick's rows as bits only the edges of the face
        // whose ends lie on two sides can hold a vertex; the other entries
        // keep older stamps.
        if (m_bRowBits && dj <= 64) {
            const quint64* pBelow = m_qBelow.data();
            const int nLast = int(nPrevI - 1);
            quint64* pEdges = m_qEdges.data();
            auto Take = [&](qint64 j, qint64 k, int nStep) {
                const quint64 nEntry = pEdges[size_t(6 * (nLast + j * nPrevI + k * nPrevI * dj) + nStep)];
                pEdges[size_t(6 * (j * di + k * di * dj) + nStep)] =
                    (nEntry >> 32) == nPrev ? EdgeEntry(m_nStamp, quint32(nEntry)) : 0;
            };
            auto FaceRow = [&](qint64 k) {
                quint64 nBits = 0;
                for (qint64 j = 0; j < dj; ++j)
                    nBits |= ((pBelow[j + k * dj] >> nLast) & 1) << j;
                return nBits;
            };
            const quint64 nAlongJ = (dj == 64 ? ~quint64(0) : (quint64(1) << dj) - 1) >> 1;
            quint64 nRow = FaceRow(0);
            for (qint64 k = 0; k < dk; ++k) {
                for (quint64 n = (nRow ^ (nRow >> 1)) & nAlongJ; n; n &= n - 1) {
                    const qint64 j = __builtin_ctzll(n);
                    Take(j, k, 2);
                    Take(j + 1, k, 3);
                }
                if (k + 1 < dk) {
                    const quint64 nNext = FaceRow(k + 1);
                    for (quint64 n = nRow ^ nNext; n; n &= n - 1) {
                        const qint64 j = __builtin_ctzll(n);
                        Take(j, k, 4);
                        Take(j, k + 1, 5);
                    }
                    nRow = nNext;
                }
            }
            return;
        }
        for (qint64 k = 0; k < dk; ++k)
            for (qint64 j = 0; j < dj; ++j) {
                const size_t nFrom = size_t(6 * ((nPrevI - 1) + j * nPrevI + k * nPrevI * dj));
                const size_t nTo = size_t(6 * (j * di + k * di * dj));
                for (size_t s = 2; s < 6; ++s) {
                    const quint64 nEntry = m_qEdges[nFrom + s];
                    m_qEdges[nTo + s] = (nEntry >> 32) == nPrev ? EdgeEntry(m_nStamp, quint32(nEntry)) : 0;
                }
            }
    }

    // Makes room for a brick of nPoints points and starts its stamp; true
    // when the arrays were made anew.
    bool Prepare(qint64 nPoints)
    {
        bool bResized = false;
        if (qint64(m_qValue.size()) < nPoints) {
            bResized = true;
            m_qValue.resize(size_t(nPoints));
            m_qFlags.resize(size_t(nPoints));
            m_qPoint.resize(size_t(nPoints));
            m_qPointStamp.assign(size_t(nPoints), 0);
            m_qBelow.resize(size_t(nPoints));
            m_qUsable.resize(size_t(nPoints));
            m_qCut.resize(size_t(nPoints));
            m_qNeeded.resize(size_t(nPoints));
            for (int p = 0; p < 2; ++p) {
                m_qCutCells[p].resize(size_t(nPoints));
                m_qNewEdges[p].resize(size_t(16 * nPoints));
            }
            m_qEdges.assign(size_t(6 * nPoints), 0);
        }
        if (++m_nStamp == 0) {
            std::fill(m_qPointStamp.begin(), m_qPointStamp.end(), 0);
            std::fill(m_qEdges.begin(), m_qEdges.end(), 0);
            m_nStamp = 1;
            bResized = true;
        }
        return bResized;
    }

    // The faces a brick hands on to its neighbours along j and k: per point
    // of the face and per step along the face, the vertex of that crossing.
    // The entries that hold a vertex, in ForFace's order: the entry and
    // its vertex; m_nEntries is the face's count of entries.
    struct SHeldEntry
    {
        quint32 first, second;
    };
    struct SFace
    {
        qint64 m_nOwner = -1;
        size_t m_nEntries = 0;
        size_t m_nHeld = 0;
        // Written before they are read: not cleared when made.
        std::unique_ptr<SHeldEntry[]> m_pHeld;
        size_t m_nRoom = 0;
    };
    static quint64 EdgeEntry(quint32 nStamp, quint32 nVertex) { return quint64(nStamp) << 32 | nVertex; }
    // A cut cell of a brick: its first point on the lattice, and that
    // point's index in the values read (the value array in place, else the
    // brick's copy) and in the points read (the point arrays when direct,
    // else the brick's cache).
    struct SCutCell
    {
        qint32 i, j, k, nUnused;
        qint64 nValue, nPoint;
    };
    // The new vertices of a cut brick, numbered from m_nFirstVertex: their
    // cells and edges (m_qCutCells, m_qNewEdges of the parity), and what
    // their crossings are computed from: per corner of a cell its offset
    // from the cell's first point, and per step (SIsoCaseEdges) the offset
    // of an edge's second end from its first, in the brick, the value array
    // and the point arrays.
    struct SPendingVertices
    {
        int m_nParity = 0;
        quint32 m_nFirstVertex = 0;
        size_t m_nNew = 0;
        qint64 m_nBrickOffset[8] = {}, m_nBrickStep[8] = {};
        qint64 m_nValueOffset[8] = {}, m_nValueStep[8] = {};
        qint64 m_nPointOffset[8] = {}, m_nPointStep[8] = {};
    };

    // Face nFaceAxis (1: j, 2: k) of the points at index nAt along it, its
    // entries in the order of the two other axes.
    template <class FEntry>
    static void ForFace(int nFaceAxis, qint64 nAt, qint64 di, qint64 dj, qint64 dk, FEntry fEntry)
    {
        static const int s_nStepsJ[4] = {0, 1, 4, 5};
        static const int s_nStepsK[4] = {0, 1, 2, 3};
        const int* pSteps = nFaceAxis == 1 ? s_nStepsJ : s_nStepsK;
        size_t e = 0;
        const qint64 nOuter = nFaceAxis == 1 ? dk : dj;
        for (qint64 b = 0; b < nOuter; ++b)
            for (qint64 a = 0; a < di; ++a) {
                const qint64 m = nFaceAxis == 1 ? a + di * (nAt + dj * b) : a + di * (b + dj * nAt);
                for (int s = 0; s < 4; ++s)
                    fEntry(e++, size_t(6 * m + pSteps[s]));
            }
    }

    // The keys of the entries of a face (ForFace's order) for a brick of
    // di x dj x dk points: the face handed in (at index 0 along the axis)
    // or handed on (at the last index). Kept for the last few shapes: the
    // bricks clipped at the zone's high sides alternate with whole ones.
    const std::vector<quint32>& FaceKeys(int nFaceAxis, bool bOut, qint64 di, qint64 dj, qint64 dk)
    {
        const IVector3D nShape(di, dj, dk);
        if (!(m_qFaceKeys[m_nFaceKeysLast].m_nShape == nShape)) {
            int nFound = -1;
            for (int n = 0; n < FaceKeyShapes && nFound < 0; ++n)
                if (m_qFaceKeys[n].m_nShape == nShape)
                    nFound = n;
            if (nFound < 0) {
                nFound = m_nFaceKeysNext;
                m_nFaceKeysNext = (m_nFaceKeysNext + 1) % FaceKeyShapes;
                SFaceKeys& qShape = m_qFaceKeys[nFound];
                qShape.m_nShape = nShape;
                for (int a = 0; a < 2; ++a)
                    for (int o = 0; o < 2; ++o) {
                        std::vector<quint32>& q = qShape.m_qKeys[a][o];
                        const int nAxis = a + 1;
                        q.assign(size_t(4 * di * (nAxis == 1 ? dk : dj)), 0);
                        ForFace(nAxis, o ? (nAxis == 1 ? dj - 1 : dk - 1) : 0, di, dj, dk,
                                [&](size_t e, size_t nKey) { q[e] = quint32(nKey); });
                    }
            }
            m_nFaceKeysLast = nFound;
        }
        return m_qFaceKeys[m_nFaceKeysLast].m_qKeys[nFaceAxis - 1][bOut ? 1 : 0];
    }

    bool Listed(qint64 b) const
    {
        return size_t(b >> 6) < m_qListed.size() && ((m_qListed[size_t(b >> 6)] >> (b & 63)) & 1);
    }

    SFace* FaceSlot(int nFaceAxis, const IVector3D& nBrick)
    {
        std::vector<SFace>& q = nFaceAxis == 1 ? m_qFacesJ : m_qFacesK;
        const size_t n = size_t(nFaceAxis == 1 ? nBrick.i : nBrick.j * m_nBricks.i + nBrick.i);
        if (q.size() <= n)
            q.resize(nFaceAxis == 1 ? size_t(m_nBricks.i) : size_t(m_nBricks.i * m_nBricks.j));
        return n < q.size() ? &q[n] : nullptr;
    }

    void Brick(qint64 b, const IVector3D& nBrickLo, const IVector3D& lo, const IVector3D& hi, SIsoPiece& r)
    {
        const qint64 di = hi.i - lo.i + 1;
        const qint64 dj = hi.j - lo.j + 1;
        const qint64 dk = hi.k - lo.k + 1;
        const qint64 dij = di * dj;
        const bool bResized = Prepare(dij * dk);
        // The crossings on the face shared with the brick cut just before,
        // its neighbour along i, are that brick's: they are taken over.
        if (!bResized && m_nPrevStamp + 1 == m_nStamp && m_nPrevHi.i == lo.i && m_nPrevLo.j == lo.j
            && m_nPrevHi.j == hi.j && m_nPrevLo.k == lo.k && m_nPrevHi.k == hi.k && m_nPrevHi.i - m_nPrevLo.i + 1 >= di)
            TakeOverFace(m_nPrevHi.i - m_nPrevLo.i + 1, di, dj, dk);
        m_nPrevLo = lo;
        m_nPrevHi = hi;
        m_nPrevStamp = m_nStamp;
        // So are those on the faces shared with the neighbours along j and
        // k, when they were cut by this walk.
        const qint64 s = CISOSurfaceSelectable::BrickSize;
        // The index has fewer than 2^30 bricks.
        const quint32 nB = quint32(b), nI = quint32(m_nBricks.i), nJ = quint32(m_nBricks.j);
        const quint32 nRowOf = nB / nI;
        const IVector3D nBrick(nB - nRowOf * nI, nRowOf % nJ, nRowOf / nJ);
        const bool bFaces = nBrick.k < m_nBricks.k
                            && nBrickLo == m_nOrigin + IVector3D(nBrick.i * s, nBrick.j * s, nBrick.k * s);
        if (bFaces) {
            for (int nAxis : {1, 2}) {
                // The brick before along the axis; none in the first row or layer.
                if ((nAxis == 1 ? nBrick.j : nBrick.k) == 0)
                    continue;
                SFace* pFace = FaceSlot(nAxis, nBrick);
                const qint64 nNeighbour = b - (nAxis == 1 ? m_nBricks.i : m_nBricks.i * m_nBricks.j);
                if (!pFace || pFace->m_nOwner != nNeighbour)
                    continue;
                const std::vector<quint32>& qKeys = FaceKeys(nAxis, false, di, dj, dk);
                const size_t nEntries = std::min(qKeys.size(), pFace->m_nEntries);
                const SHeldEntry* pHeld = pFace->m_pHeld.get();
                const quint32* pKey = qKeys.data();
                for (size_t u = 0; u < pFace->m_nHeld; ++u)
                    if (pHeld[u].first < nEntries)
                        m_qEdges[pKey[pHeld[u].first]] = EdgeEntry(m_nStamp, pHeld[u].second);
            }
        }
        CutBrick(lo, hi, di, dj, dk, r);
        if (bFaces)
            for (int nAxis : {1, 2}) {
                // Only a brick of this walk takes the face over.
                const qint64 nNext = b + (nAxis == 1 ? m_nBricks.i : m_nBricks.i * m_nBricks.j);
                if (!Listed(nNext))
                    continue;
                SFace* pFace = FaceSlot(nAxis, nBrick);
                if (!pFace)
                    continue;
                pFace->m_nOwner = b;
                const std::vector<quint32>& qKeys = FaceKeys(nAxis, true, di, dj, dk);
                if (pFace->m_nRoom < qKeys.size()) {
                    pFace->m_pHeld.reset(new SHeldEntry[qKeys.size()]);
                    pFace->m_nRoom = qKeys.size();
                }
                pFace->m_nEntries = qKeys.size();
                pFace->m_nHeld = HeldEntries(nAxis, di, dj, dk, qKeys.data(), pFace->m_pHeld.get());
            }
    }

    // The entries of the face handed on along nFaceAxis that hold a vertex
    // of this brick, written to pHeld; their count. An edge holds one only
    // where its ends lie on two sides of the iso value: with the rows' bits
    // of this brick (m_bRowBits) only those edges of the face are looked at.
    size_t HeldEntries(int nFaceAxis, qint64 di, qint64 dj, qint64 dk, const quint32* pKey,
                       SHeldEntry* pHeld) const
    {
        const quint64* pEdges = m_qEdges.data();
        size_t nHeld = 0;
        auto Look = [&](size_t e) {
            const quint64 nEntry = pEdges[pKey[e]];
            pHeld[nHeld] = SHeldEntry{quint32(e), quint32(nEntry)};
            nHeld += (nEntry >> 32) == m_nStamp ? 1 : 0;
        };
        const qint64 nOuter = nFaceAxis == 1 ? dk : dj;
        if (!m_bRowBits) {
            for (size_t e = 0; e < size_t(4 * di * nOuter); ++e)
                Look(e);
            return nHeld;
        }
        // The face's rows: j = dj - 1 for each k, or k = dk - 1 for each j;
        // the entries of a point are its steps -/+ i and -/+ the outer axis.
        const quint64* pBelow = m_qBelow.data();
        const qint64 nRowStep = nFaceAxis == 1 ? dj : 1;
        const qint64 nFirstRow = nFaceAxis == 1 ? dj - 1 : (dk - 1) * dj;
        const quint64 nCellMask = RowMask(di) >> 1;
        auto Entries = [&](quint64 nPoints, qint64 b, int s) {
            for (; nPoints; nPoints &= nPoints - 1)
                Look(size_t(4 * (qint64(__builtin_ctzll(nPoints)) + di * b) + s));
        };
        for (qint64 b = 0; b < nOuter; ++b) {
            const quint64 nRow = pBelow[nFirstRow + b * nRowStep];
            const quint64 nAlongI = (nRow ^ (nRow >> 1)) & nCellMask;
            Entries(nAlongI, b, 0);
            Entries(nAlongI << 1, b, 1);
            if (b + 1 < nOuter)
                Entries(nRow ^ pBelow[nFirstRow + (b + 1) * nRowStep], b, 2);
            if (b > 0)
                Entries(nRow ^ pBelow[nFirstRow + (b - 1) * nRowStep], b, 3);
        }
        return nHeld;
    }

    // The rows of the brick along i as bits, one per point: below the iso
    // value, and usable. Wide rows are read point by point (CutBrickByFlags).
    static constexpr qint64 RowBits = 64;
    static quint64 RowMask(qint64 di) { return di == RowBits ? ~quint64(0) : (quint64(1) << di) - 1; }

    // Room in the piece for the most a brick of di x dj x dk points can add:
    // five triangles per cell, and a vertex per edge use; false, the piece
    // failed, when it cannot be had.
    static bool MakeRoom(qint64 di, qint64 dj, qint64 dk, SIsoPiece& r)
    {
        const qint64 nPoints = di * dj * dk;
        const qint64 nCells = (di - 1) * (dj - 1) * (dk - 1);
        if (!r.m_qVertices.ensureSpace(6 * nPoints) || !r.m_qCorners.ensureSpace(15 * nCells)
            || r.m_qVertices.size() + 6 * nPoints > qint64(0xffffffffu)) {
            r.m_bFailed = true;
            return false;
        }
        return true;
    }

    void CutBrick(const IVector3D& lo, const IVector3D& hi, qint64 di, qint64 dj, qint64 dk, SIsoPiece& r)
    {
        m_bRowBits = di <= RowBits && m_qCases.m_bSidesOnly;
        if (!m_bRowBits) {
            CutBrickByFlags(lo, hi, di, dj, dk, r);
            return;
        }
        // The whole bricks of the walk's brick size, most of them, with
        // their shape known to the compiler.
        constexpr qint64 s = CISOSurfaceSelectable::BrickSize + 1;
        if (di == s && dj == s && dk == s)
            CutBrickOf<s>(lo, s, s, s, r);
        else
            CutBrickOf<0>(lo, di, dj, dk, r);
    }
    // S: the brick's points along each axis, or 0 for nI, nJ and nK.
    template <qint64 S>
    void CutBrickOf(const IVector3D& lo, qint64 nI, qint64 nJ, qint64 nK, SIsoPiece& r)
    {
        const qint64 di = S ? S : nI, dj = S ? S : nJ, dk = S ? S : nK;
        const qint64 dij = di * dj;
        // The values, and per row the bits of its points.
        quint64 nAnyBelow = 0, nAllBelow = ~quint64(0);
        {
            double* pValue = m_qValue.data();
            quint64* pBelow = m_qBelow.data();
            quint64* pUsable = m_qUsable.data();
            const TValues qValues = m_qValues;
            const double dIso = m_dIso;
            const qint64 nI = m_nI, nIJ = m_nIJ;
            const qint64 nFirstRow = (lo.k - m_nOrigin.k) * nIJ + (lo.j - m_nOrigin.j) * nI + (lo.i - m_nOrigin.i);
            for (qint64 k = 0; k < dk; ++k)
                for (qint64 j = 0; j < dj; ++j) {
                    const qint64 nRow = nFirstRow + k * nIJ + j * nI;
                    const double* pRow = pValue;
                    if constexpr (TValues::Direct)
                        pRow = qValues.m_pValues + nRow;
                    else
                        for (qint64 i = 0; i < di; ++i)
                            pValue[i] = qValues.Value(nRow + i);
                    quint64 nBelow, nUsable;
                    IsoRowBits(pRow, di, dIso, nBelow, nUsable);
                    nAnyBelow |= nBelow;
                    nAllBelow &= nBelow;
                    *pBelow++ = nBelow;
                    *pUsable++ = nUsable;
                    pValue += di;
                }
        }
        // No cell of a brick all on one side is cut.
        const quint64 nRowMask = RowMask(di);
        if (!(nAnyBelow != 0 && nAllBelow != nRowMask) || !MakeRoom(di, dj, dk, r))
            return;
        // Per column of cells (j, k) a bit per cell along i that is cut: its
        // corners usable and on both sides. The four rows of the column
        // give the cell's case.
        const quint64* pBelow = m_qBelow.data();
        const quint64* pUsable = m_qUsable.data();
        quint64* pCut = m_qCut.data();
        const quint64 nCellMask = nRowMask >> 1;
        quint64 nAnyCut = 0;
        // The place of each column, for bricks of few columns.
        const qint64 nColumns = (dj - 1) * (dk - 1);
        quint8 nColumnJ[RowBits], nColumnK[RowBits];
        for (qint64 j = 0; j + 1 < dj; ++j)
            for (qint64 k = 0; k + 1 < dk; ++k) {
                const qint64 n = j + k * dj;
                if (!S && nColumns <= RowBits) {
                    nColumnJ[pCut - m_qCut.data()] = quint8(j);
                    nColumnK[pCut - m_qCut.data()] = quint8(k);
                }
                const quint64 b0 = pBelow[n], b1 = pBelow[n + 1], b2 = pBelow[n + dj], b3 = pBelow[n + dj + 1];
                const quint64 nAnd = b0 & b1 & b2 & b3;
                const quint64 nOr = b0 | b1 | b2 | b3;
                const quint64 nUsable = pUsable[n] & pUsable[n + 1] & pUsable[n + dj] & pUsable[n + dj + 1];
                const quint64 nOneSide = (nAnd & (nAnd >> 1)) | ~(nOr | (nOr >> 1));
                const quint64 nCut = ~nOneSide & nUsable & (nUsable >> 1) & nCellMask;
                *pCut++ = nCut;
                nAnyCut |= nCut;
            }
        if (nAnyCut == 0)
            return;
        if constexpr (TPoints::Direct)
            if constexpr (!Deferred) PrefetchNextPoints(dj, dk);
        SCellCutter q(*this, r, lo, di, dij);
        auto CutCell = [&](qint64 i, qint64 j, qint64 k) {
            const qint64 n = j + k * dj;
            const int nCase = int((pBelow[n] >> i) & 3) | int((pBelow[n + 1] >> i) & 3) << 2
                              | int((pBelow[n + dj] >> i) & 3) << 4 | int((pBelow[n + dj + 1] >> i) & 3) << 6;
            q.Cell(i, j, k, i + j * di + k * dij, nCase);
        };
        const quint64* pColumns = m_qCut.data();
        if (nColumns <= RowBits) {
            // Per place along i the columns whose cell there is cut, as
            // bits: the cells are visited in the same order, i, j, k,
            // passing over the others without a test.
            quint64 nByI[RowBits];
            if (di <= 8) {
                // Few places along i: each column's bits are spread
                // without a branch on them.
                for (qint64 i = 0; i + 1 < di; ++i)
                    nByI[i] = (pColumns[0] >> i) & 1;
                for (qint64 c = 1; c < nColumns; ++c)
                    for (qint64 i = 0; i + 1 < di; ++i)
                        nByI[i] |= ((pColumns[c] >> i) & 1) << c;
            } else {
                std::fill(nByI, nByI + (di - 1), quint64(0));
                for (qint64 c = 0; c < nColumns; ++c)
                    for (quint64 b = pColumns[c]; b; b &= b - 1)
                        nByI[__builtin_ctzll(b)] |= quint64(1) << c;
            }
            for (qint64 i = 0; i + 1 < di; ++i)
                for (quint64 b = nByI[i]; b; b &= b - 1) {
                    const qint64 c = __builtin_ctzll(b);
                    if constexpr (S != 0)
                        CutCell(i, c / (S - 1), c % (S - 1));
                    else
                        CutCell(i, nColumnJ[c], nColumnK[c]);
                }
        } else
            for (qint64 i = 0; i + 1 < di; ++i) {
                if (!((nAnyCut >> i) & 1))
                    continue;
                const quint64* pColumn = pColumns;
                for (qint64 j = 0; j + 1 < dj; ++j)
                    for (qint64 k = 0; k + 1 < dk; ++k, ++pColumn)
                        if ((*pColumn >> i) & 1)
                            CutCell(i, j, k);
            }
        q.Finish(r);
    }

    // Cuts the cells of one brick into the piece's lists, written past
    // their ends and grown once the brick is cut. Everything a cell reads
    // is held here, apart from the walk, so that the loop keeps it in
    // registers.
    struct SCellCutter
    {
        SCellCutter(CIsoBrickWalk& qWalk, SIsoPiece& r, const IVector3D& lo, qint64 di, qint64 dij)
            : m_qWalk(qWalk), m_qCases(qWalk.m_qCases), m_pEdges(qWalk.m_qEdges.data()), m_nStamp(qWalk.m_nStamp),
              m_pCorners(r.m_qCorners.data() + r.m_qCorners.size()), m_nVertices(quint32(r.m_qVertices.size())),
              m_nFirstVertex(m_nVertices), m_pKeyOfCode(qWalk.KeysOfCodes(di, dij)),
              m_pCutCells(qWalk.m_qCutCells[qWalk.m_nParity].data()),
              m_pNewEdges(qWalk.m_qNewEdges[qWalk.m_nParity].data()), m_nLo(lo),
              m_sVertices(qWalk.m_sSlots[qWalk.m_nParity])
        {
            SPendingVertices& v = m_sVertices;
            v.m_nParity = qWalk.m_nParity;
            v.m_nFirstVertex = m_nVertices;
            auto Offsets = [](qint64 a, qint64 b, qint64* pOffset, qint64* pStep) {
                const qint64 nOffsets[8] = {0, 1, a, a + 1, b, b + 1, b + a, b + a + 1};
                const qint64 nSteps[8] = {1, -1, a, -a, b, -b, 0, 0};
                std::copy(nOffsets, nOffsets + 8, pOffset);
                std::copy(nSteps, nSteps + 8, pStep);
            };
            Offsets(di, dij, v.m_nBrickOffset, v.m_nBrickStep);
            if constexpr (TValues::InPlace) {
                const qint64 a = qWalk.m_nI, b = qWalk.m_nIJ;
                const IVector3D& o = qWalk.m_nOrigin;
                m_nValueBase = (lo.k - o.k) * b + (lo.j - o.j) * a + (lo.i - o.i);
                m_nValueI = a;
                m_nValueIJ = b;
                Offsets(a, b, v.m_nValueOffset, v.m_nValueStep);
            }
            if constexpr (TPoints::Direct) {
                const qint64 a = qWalk.m_qPoints.m_nI, b = qWalk.m_qPoints.m_nIJ;
                m_nPointBase = qWalk.m_qPoints.Index(lo.i, lo.j, lo.k);
                m_nPointI = a;
                m_nPointIJ = b;
                Offsets(a, b, v.m_nPointOffset, v.m_nPointStep);
            }
        }
        // Grows the piece's lists by what the brick added, and computes the
        // crossings of the brick cut before (Deferred) or of this one.
        void Finish(SIsoPiece& r)
        {
            r.m_qVertices.grow(qint64(m_nVertices - m_nFirstVertex));
            r.m_qCorners.grow(m_pCorners - (r.m_qCorners.data() + r.m_qCorners.size()));
            m_sVertices.m_nNew = m_nNewEdges;
            m_qWalk.TakeVertices(m_sVertices, r);
        }
        // Cell (i, j, k) of the brick, its first point m.
        inline __attribute__((always_inline)) void Cell(qint64 i, qint64 j, qint64 k, qint64 m, int nCase)
        {
            qint64 nValue = m, nPoint = m;
            if constexpr (TValues::InPlace)
                nValue = m_nValueBase + i + j * m_nValueI + k * m_nValueIJ;
            if constexpr (TPoints::Direct)
                nPoint = m_nPointBase + i + j * m_nPointI + k * m_nPointIJ;
            Cell(SCutCell{qint32(m_nLo.i + i), qint32(m_nLo.j + j), qint32(m_nLo.k + k), 0, nValue, nPoint}, m,
                 nCase);
        }
        // The triangles of a cut cell, its first point m in the brick, in
        // the table's order: each corner takes the crossing already made in
        // this brick the same way round, or the next vertex number, whose
        // crossing is computed later (MakeVertices) from the cell and the
        // edge's code. The corners are numbered without a branch.
        inline __attribute__((always_inline)) void Cell(const SCutCell& c, qint64 m, int nCase)
        {
            const quint8* pCode = m_qCases.m_nCode[nCase];
            const quint8* pEnd = pCode + m_qCases.m_nCount[nCase];
            m_pCutCells[m_nCutCells] = c;
            const quint64 nTag = quint64(m_nCutCells++) << 6;
            quint64* pCellEdges = m_pEdges + 6 * m;
            const qint64* pKeyOfCode = m_pKeyOfCode;
            quint64* pNew = m_pNewEdges + m_nNewEdges;
            quint32* pCorner = m_pCorners;
            // Entries only ever carry this brick's stamp or an older one:
            // an entry below the stamp's is not of this brick. The next
            // vertex is held as the entry it makes.
            const quint64 nStampEntry = EdgeEntry(m_nStamp, 0);
            quint64 nNextEntry = nStampEntry | m_nVertices;
            for (; pCode != pEnd; ++pCode, ++pCorner) {
                const quint32 nCode = *pCode;
                quint64* pEntry = pCellEdges + pKeyOfCode[nCode];
                const quint64 nEntry = *pEntry;
                const bool bNew = nEntry < nStampEntry;
                const quint64 nTaken = bNew ? nNextEntry : nEntry;
                *pEntry = nTaken;
                *pCorner = quint32(nTaken);
                *pNew = nTag | nCode;
                pNew += bNew ? 1 : 0;
                nNextEntry += bNew ? 1 : 0;
            }
            m_pCorners = pCorner;
            m_nNewEdges = size_t(pNew - m_pNewEdges);
            m_nVertices = quint32(nNextEntry);
        }

        CIsoBrickWalk& m_qWalk;
        const SIsoCaseEdges& m_qCases;
        quint64* m_pEdges;
        const quint32 m_nStamp;
        quint32* m_pCorners;
        quint32 m_nVertices;
        const quint32 m_nFirstVertex;
        // Per edge code the entry's offset from the cell's first entry.
        const qint64* m_pKeyOfCode;
        SCutCell* m_pCutCells;
        quint64* m_pNewEdges;
        size_t m_nCutCells = 0;
        size_t m_nNewEdges = 0;
        // The brick's first point, and the steps along j and k of the
        // values in place and the direct points.
        IVector3D m_nLo;
        qint64 m_nValueBase = 0, m_nValueI = 0, m_nValueIJ = 0;
        qint64 m_nPointBase = 0, m_nPointI = 0, m_nPointIJ = 0;
        // The walk's slot of this parity.
        SPendingVertices& m_sVertices;
    };

    // Per edge code (SIsoCaseEdges) the offset of its entry in m_qEdges
    // from the first entry of its cell, for bricks of di points along i and
    // dij in a layer; kept while the shape stays.
    const qint64* KeysOfCodes(qint64 di, qint64 dij)
    {
        if (m_nKeysI != di || m_nKeysIJ != dij) {
            m_nKeysI = di;
            m_nKeysIJ = dij;
            const qint64 nCorners[8] = {0, 1, di, di + 1, dij, dij + 1, dij + di, dij + di + 1};
            for (int c = 0; c < 8; ++c)
                for (int nStep = 0; nStep < 8; ++nStep)
                    m_nKeyOfCode[c << 3 | nStep] = 6 * nCorners[c] + nStep;
        }
        return m_nKeyOfCode;
    }

    // Where values and points are read in place, a brick's crossings are
    // computed once the next brick's cells are numbered, their corner
    // points asked for meanwhile (they lie in rows far apart in the arrays,
    // seldom at hand), and the last brick's at the walk's end
    // (FlushVertices); else at once. Only the points crossings need are
    // asked for, not those of whole bricks.
    static constexpr bool Deferred = TValues::InPlace && TPoints::Direct;
    void TakeVertices(const SPendingVertices& v, SIsoPiece& r)
    {
        if constexpr (Deferred) {
            PrefetchVertices(v);
            SPendingVertices& qPending = m_sSlots[m_nParity ^ 1];
            if (qPending.m_nNew)
                MakeVertices(qPending, r);
            qPending.m_nNew = 0;
            m_nParity ^= 1;
        } else
            MakeVertices(v, r);
    }
    void FlushVertices(SIsoPiece& r)
    {
        SPendingVertices& qPending = m_sSlots[m_nParity ^ 1];
        if (qPending.m_nNew)
            MakeVertices(qPending, r);
        qPending.m_nNew = 0;
    }
    void PrefetchVertices(const SPendingVertices& v) const
    {
        if constexpr (TPoints::Direct) {
            const quint64* pNewEdges = m_qNewEdges[v.m_nParity].data();
            const SCutCell* pCells = m_qCutCells[v.m_nParity].data();
            for (size_t u = 0; u < v.m_nNew; ++u) {
                const quint64 nNew = pNewEdges[u];
                const qint64 g0 = pCells[nNew >> 6].nPoint + v.m_nPointOffset[(nNew >> 3) & 7];
                const qint64 g1 = g0 + v.m_nPointStep[nNew & 7];
                for (const auto* p : {m_qPoints.m_pX, m_qPoints.m_pY, m_qPoints.m_pZ}) {
                    __builtin_prefetch(p + g0);
                    __builtin_prefetch(p + g1);
                }
            }
        }
    }
    // The crossings of a brick's new vertices, in their order. The arrays
    // read are taken first: the vertices written could otherwise be where
    // the walk's members lie.
    void MakeVertices(const SPendingVertices& v, SIsoPiece& r)
    {
        const quint64* pNewEdges = m_qNewEdges[v.m_nParity].data();
        const SCutCell* pCells = m_qCutCells[v.m_nParity].data();
        SIsoVertex* pVertices = r.m_qVertices.data() + v.m_nFirstVertex;
        const double* pValue = m_qValue.data();
        const TValues qValues = m_qValues;
        const TPoints qPoints = m_qPoints;
        const double dIso = m_dIso;
        const size_t nNewCount = v.m_nNew;
        const SPendingVertices& o = v;
        for (size_t u = 0; u < nNewCount; ++u) {
            const quint64 nNew = pNewEdges[u];
            const SCutCell& c = pCells[nNew >> 6];
            const int c0 = int(nNew >> 3) & 7;
            const int nStep = int(nNew & 7);
            double v0, v1;
            if constexpr (TValues::InPlace) {
                const qint64 n0 = c.nValue + o.m_nValueOffset[c0];
                v0 = qValues.Value(n0);
                v1 = qValues.Value(n0 + o.m_nValueStep[nStep]);
            } else {
                const qint64 m0 = c.nValue + o.m_nBrickOffset[c0];
                v0 = pValue[m0];
                v1 = pValue[m0 + o.m_nBrickStep[nStep]];
            }
            const double t = (dIso - v0) / (v1 - v0);
            const IVector3D n0(c.i + (c0 & 1), c.j + ((c0 >> 1) & 1), c.k + (c0 >> 2));
            // The grid points straight from the arrays, or through the
            // interface once per brick.
            DVector3D p0, p1;
            if constexpr (TPoints::Direct) {
                const qint64 g0 = c.nPoint + o.m_nPointOffset[c0];
                p0 = qPoints.At(g0);
                p1 = qPoints.At(g0 + o.m_nPointStep[nStep]);
            } else {
                const int c1 = c0 ^ (1 << (nStep >> 1));
                const IVector3D n1(c.i + (c1 & 1), c.j + ((c1 >> 1) & 1), c.k + (c1 >> 2));
                const qint64 m0 = c.nPoint + o.m_nBrickOffset[c0];
                p0 = Point(m0, n0);
                p1 = Point(m0 + o.m_nBrickStep[nStep], n1);
            }
            SIsoVertex& w = pVertices[u];
            w.m_dPosition =
                DVector3D((1.0 - t) * p0.x + t * p1.x, (1.0 - t) * p0.y + t * p1.y, (1.0 - t) * p0.z + t * p1.z);
            w.m_dWeight = 1.0 - t;
            w.m_sEdge = SIsoVertex::SLatticeEdge{qint32(n0.i), qint32(n0.j), qint32(n0.k), qint32(nStep)};
        }
    }

    // CutBrick point by point, for rows wider than RowBits.
    void CutBrickByFlags(const IVector3D& lo, const IVector3D& hi, qint64 di, qint64 dj, qint64 dk, SIsoPiece& r)
    {
        const qint64 dij = di * dj;
        // Values and flags: bit 0 below the iso value, bit 1 usable.
        bool bBelow = false, bAbove = false;
        {
            double* pValue = m_qValue.data();
            quint8* pFlag = m_qFlags.data();
            const double dIso = m_dIso;
            for (qint64 k = lo.k; k <= hi.k; ++k)
                for (qint64 j = lo.j; j <= hi.j; ++j) {
                    const qint64 nRow = (k - m_nOrigin.k) * m_nIJ + (j - m_nOrigin.j) * m_nI - m_nOrigin.i;
                    for (qint64 i = lo.i; i <= hi.i; ++i) {
                        const double v = m_qValues.Value(nRow + i);
                        *pValue++ = v;
                        const bool b = dIso > v;
                        bBelow = bBelow || b;
                        bAbove = bAbove || !b;
                        *pFlag++ = quint8(int(b) | int(IsoUsableValue(v)) << 1);
                    }
                }
        }
        // No cell of a brick all on one side is cut.
        if (!(bBelow && bAbove) || !MakeRoom(di, dj, dk, r))
            return;
        SCellCutter q(*this, r, lo, di, dij);
        const quint8* pFlags = m_qFlags.data();
        // Along a column the upper face of a cell is the lower face of the
        // next: each face's four flags are read once.
        auto Face = [pFlags, di](qint64 m, int& nUsable) {
            const quint8* f = pFlags + m;
            nUsable = f[0] & f[1] & f[di] & f[di + 1];
            return (f[0] & 1) | (f[1] & 1) << 1 | (f[di] & 1) << 2 | (f[di + 1] & 1) << 3;
        };
        for (qint64 i = 0; i + 1 < di; ++i)
            for (qint64 j = 0; j + 1 < dj; ++j) {
                int nLowUsable = 0;
                int nLow = Face(i + j * di, nLowUsable);
                for (qint64 k = 0; k + 1 < dk; ++k) {
                    const qint64 m = i + j * di + k * dij;
                    int nHighUsable = 0;
                    const int nHigh = Face(m + dij, nHighUsable);
                    const int nCase = nLow | nHigh << 4;
                    const int nUsable = nLowUsable & nHighUsable;
                    nLow = nHigh;
                    nLowUsable = nHighUsable;
                    if (m_qCases.m_nCount[nCase] != 0 && (nUsable & 2))
                        q.Cell(i, j, k, m, nCase);
                }
            }
        q.Finish(r);
    }

    const DVector3D& Point(qint64 m, const IVector3D& n)
    {
        if (m_qPointStamp[size_t(m)] != m_nStamp) {
            m_qPoint[size_t(m)] = m_qPoints.Point(n.i, n.j, n.k);
            m_qPointStamp[size_t(m)] = m_nStamp;
        }
        return m_qPoint[size_t(m)];
    }

    const TValues& m_qValues;
    const TPoints& m_qPoints;
    IVector3D m_nOrigin;
    qint64 m_nI, m_nIJ;
    double m_dIso;
    const SIsoCaseEdges& m_qCases;
    std::vector<double> m_qValue;
    std::vector<quint8> m_qFlags;
    // Per row of points the bits below and usable, per column of cells the
    // bits cut (CutBrick).
    std::vector<quint64> m_qBelow, m_qUsable, m_qCut;
    // Per row of points whether it holds a corner of a cut cell.
    std::vector<quint8> m_qNeeded;
    // The cut cells of the brick in their order, and per new crossing its
    // cell (index << 4) and the edge's place in the cell's case (SCellCutter).
    std::vector<SCutCell> m_qCutCells[2];
    std::vector<quint64> m_qNewEdges[2];
    // Per parity a brick's new vertices: the other parity's are still to
    // be computed (Deferred), the next brick fills this parity's lists.
    SPendingVertices m_sSlots[2];
    int m_nParity = 0;
    // The brick's rows have their bits in m_qBelow (CutBrick).
    bool m_bRowBits = false;
    // The next brick of the walk, clipped, when there is one.
    bool m_bNext = false;
    IVector3D m_nNextLo, m_nNextHi;
    std::vector<DVector3D> m_qPoint;
    std::vector<quint32> m_qPointStamp;
    // Per point of the brick and step from it (6 m + step), the vertex of
    // that crossing and, above it, the stamp of the brick that made it.
    std::vector<quint64> m_qEdges;
    quint32 m_nStamp = 0;
    // KeysOfCodes' table and the shape it holds.
    qint64 m_nKeyOfCode[64] = {};
    qint64 m_nKeysI = -1, m_nKeysIJ = -1;
    // The brick cut last and its stamp.
    IVector3D m_nPrevLo, m_nPrevHi;
    quint32 m_nPrevStamp = 0;
    // The brick counts of the index, and the faces handed on: along j per
    // brick of a row, along k per brick of a layer.
    IVector3D m_nBricks;
    std::vector<SFace> m_qFacesJ, m_qFacesK;
    // A bit per brick of the index: cut by this walk.
    std::vector<quint64> m_qListed;
    // The face keys of the last brick shapes, per axis (j, k), in and out
    // (FaceKeys); the slot found last, and the one filled next.
    struct SFaceKeys
    {
        IVector3D m_nShape = IVector3D(-1, -1, -1);
        std::vector<quint32> m_qKeys[2][2];
    };
    static constexpr int FaceKeyShapes = 8;
    SFaceKeys m_qFaceKeys[FaceKeyShapes];
    int m_nFaceKeysLast = 0, m_nFaceKeysNext = 0;
};

// The number of threads a cut of nWork units shares, at least nGrain units
// each; nThreads 0 takes the global pool's size.
int IsoThreadsFor(qint64 nWork, qint64 nGrain, int nThreads)
{
    if (nThreads <= 0)
        nThreads = std::max(1, GlobalThreadPool()->maxThreadCount());
    return int(std::max<qint64>(1, std::min<qint64>(nThreads, nWork / std::max<qint64>(nGrain, 1))));
}

// Runs fPiece (index, piece) for nPieces pieces, all but the first on the
// global pool, and appends the pieces to the result in their order. False
// when the memory for the result cannot be had.
template <class FPiece>
bool RunIsoPieces(int nPieces, SIsoZoneResult& r, FPiece fPiece)
{
    if (nPieces <= 1) {
        SIsoPiece q;
        q.m_qVertices.swap(r.m_qVertices);
        q.m_qCorners.swap(r.m_qCorners);
        q.m_qVertices.truncate(0);
        q.m_qCorners.truncate(0);
        fPiece(0, q);
        q.m_qVertices.swap(r.m_qVertices);
        q.m_qCorners.swap(r.m_qCorners);
        return !q.m_bFailed;
    }
    std::vector<SIsoPiece> qPieces(static_cast<size_t>(nPieces));
    QVector<QFuture<void>> qFutures;
    for (int n = 1; n < nPieces; ++n)
        qFutures.append(QtConcurrent::run(GlobalThreadPool(),
                                          [&fPiece, &qPieces, n]() { fPiece(n, qPieces[size_t(n)]); }));
    fPiece(0, qPieces[0]);
    for (QFuture<void>& f : qFutures)
        f.waitForFinished();
    qint64 nVertices = 0, nCorners = 0;
    for (const SIsoPiece& q : qPieces) {
        if (q.m_bFailed)
            return false;
        nVertices += q.m_qVertices.size();
        nCorners += q.m_qCorners.size();
    }
    r.m_qVertices.truncate(0);
    r.m_qCorners.truncate(0);
    if (nVertices > qint64(0xffffffffu) || !r.m_qVertices.reserve(nVertices) || !r.m_qCorners.reserve(nCorners))
        return false;
    for (const SIsoPiece& q : qPieces) {
        const quint32 nOffset = quint32(r.m_qVertices.size());
        if (!q.m_qVertices.isEmpty())
            std::memcpy(r.m_qVertices.grow(q.m_qVertices.size()), q.m_qVertices.constData(),
                        size_t(q.m_qVertices.size()) * sizeof(SIsoVertex));
        quint32* pOut = r.m_qCorners.grow(q.m_qCorners.size());
        for (qint64 u = 0; u < q.m_qCorners.size(); ++u)
            pOut[u] = q.m_qCorners[u] + nOffset;
    }
    return true;
}

// Cuts the listed bricks, shared among threads when they are many.
template <class TValues, class TPoints>
void WalkIsoBricks(const TValues& qValues, const TPoints& qPoints, const IVector3D& nOrigin, const IVector3D& nDims,
                   const SIsoBoxes& qBoxes, const QVector<qint64>& qBricks,
                   const IVector3D& nMin, const IVector3D& nMax, double dIso, SIsoZoneResult& r, int nThreads)
{
    const qint64 nBricks = qBricks.size();
    const int nPieces = IsoThreadsFor(nBricks, 256, nThreads);
    // A brick the surface crosses holds some 50 crossings and 50 triangles
    // (a plane through it); the lists grow as needed.
    if (nPieces <= 1) {
        const qint64 nGuess = std::min<qint64>(nBricks * 64, qint64(1) << 26);
        if (r.m_qVertices.capacity() > 8 * std::max<qint64>(nGuess, 4096))
            r.clear();
        r.m_qVertices.reserve(nGuess);
        r.m_qCorners.reserve(3 * nGuess);
    }
    const bool bDone = RunIsoPieces(nPieces, r, [&](int n, SIsoPiece& q) {
        if (nPieces > 1) {
            const qint64 nGuess = std::min<qint64>(nBricks / nPieces * 64, qint64(1) << 26);
            q.m_qVertices.reserve(nGuess);
            q.m_qCorners.reserve(3 * nGuess);
        }
        CIsoBrickWalk<TValues, TPoints> qWalk(qValues, qPoints, nOrigin, nDims, dIso);
        qWalk.Walk(qBoxes, qBricks.constData(), nBricks * n / nPieces, nBricks * (n + 1) / nPieces, nMin, nMax, q);
    });
    if (!bDone) {
        r.clear();
        IsoReport("ISO surface: no memory for the triangles, the zone shows none");
    }
}

template <class TValues>
void WalkIsoBricksWithPoints(const TValues& qValues, const IVector3D& nOrigin, const IVector3D& nDims, IGrid* pGrid,
                             bool bCells, double dTolerance, const SIsoBoxes& qBoxes,
                             const QVector<qint64>& qBricks, const IVector3D& nMin, const IVector3D& nMax, double dIso,
                             SIsoZoneResult& r, int nThreads)
{
    // The storage grids' arrays are read directly once the grid is resident
    // and holds every point of its box.
    if (!bCells) {
        const IVector3D o = pGrid->GetOrigin();
        const IVector3D n = pGrid->GetDimensions();
        const qint64 nPoints = n.i * n.j * n.k;
        pGrid->PointAt(o);
        if (typeid(*pGrid) == typeid(CGridDoublePrecision)
            && pGrid->GetLoadedSize() >= nPoints * CGridDoublePrecision::BytesPerPoint) {
            const SIsoArrayPoints<double> qPoints{pGrid->GetCoordinateArray(0), pGrid->GetCoordinateArray(1),
                                                  pGrid->GetCoordinateArray(2), o, n.i, n.i * n.j};
            if (qPoints.m_pX && qPoints.m_pY && qPoints.m_pZ) {
                WalkIsoBricks(qValues, qPoints, nOrigin, nDims, qBoxes, qBricks, nMin, nMax, dIso, r, nThreads);
                return;
            }
        }
        if (typeid(*pGrid) == typeid(CGridSinglePrecision)
            && pGrid->GetLoadedSize() >= nPoints * CGridSinglePrecision::BytesPerPoint) {
            const SIsoArrayPoints<float> qPoints{pGrid->GetFloatCoordinateArray(0), pGrid->GetFloatCoordinateArray(1),
                                                 pGrid->GetFloatCoordinateArray(2), o, n.i, n.i * n.j};
            if (qPoints.m_pX && qPoints.m_pY && qPoints.m_pZ) {
                WalkIsoBricks(qValues, qPoints, nOrigin, nDims, qBoxes, qBricks, nMin, nMax, dIso, r, nThreads);
                return;
            }
        }
    }
    // Points read through the grid's interface are read on one thread.
    WalkIsoBricks(qValues, SIsoGridPoints{pGrid, bCells, dTolerance}, nOrigin, nDims, qBoxes, qBricks, nMin, nMax,
                  dIso, r, 1);
}

// --------------------------------------------------- unstructured polygons

struct SIsoCutPoint
{
    DVector3D m_dPoint;
    qint64 m_nFirst;
    qint64 m_nSecond;
    double m_dWeight;
};

// Orders the points of one cut cell around their centroid and fans them
// from the first into triangles: the corners, indices into the points, are
// written to pCorners, 3 (m - 2) of them. False, and nothing written, when
// the polygon has no direction.
bool FanIsoPolygon(const SIsoCutPoint* pPoints, int m, quint32 nFirst, quint32* pCorners)
{
    DVector3D c;
    for (int l = 0; l < m; ++l)
        c += pPoints[l].m_dPoint;
    c = c * (1.0 / double(m));
    DVector3D n;
    for (int l = 1; l <= m; ++l)
        n += (pPoints[l - 1].m_dPoint - c).Cross(pPoints[l % m].m_dPoint - c);
    const DVector3D d0 = pPoints[0].m_dPoint - c;
    const double dLength = std::sqrt(d0.Dot(d0));
    if (dLength < 1e-30)
        return false;
    const DVector3D u = d0 * (1.0 / dLength);
    const double dNormal = std::sqrt(n.Dot(n));
    const DVector3D nHat = dNormal > 0.0 ? n * (1.0 / dNormal) : DVector3D();
    const DVector3D v = nHat.Cross(u);
    double dAngle[16];
    int nOrder[16];
    for (int l = 0; l < m; ++l) {
        const DVector3D q = pPoints[l].m_dPoint - c;
        dAngle[l] = std::atan2(q.Dot(v), q.Dot(u));
        nOrder[l] = l;
    }
    for (int i = 0; i < m; ++i)
        for (int k = i + 1; k < m; ++k)
            if (dAngle[nOrder[i]] > dAngle[nOrder[k]])
                std::swap(nOrder[i], nOrder[k]);
    for (int t = 1; t + 1 < m; ++t) {
        *pCorners++ = nFirst + quint32(nOrder[0]);
        *pCorners++ = nFirst + quint32(nOrder[t]);
        *pCorners++ = nFirst + quint32(nOrder[t + 1]);
    }
    return true;
}

// Node values of an unstructured zone, read straight from a storage array
// or from a copy made through the interface.
template <typename T>
struct SIsoNodeValues
{
    const T* m_pValues;
    double operator[](qint64 n) const { return double(m_pValues[n]); }
};

// Cuts the cells [nFirst, nEnd) of an unstructured zone into a piece: each
// cell the value crosses becomes the points where its edges are cut, in the
// order of its edge table, kept once, and the triangles of their fan.
template <class TValues, class FPoint>
void CutIsoCells(const SUnstructuredCell* pRecords, qint64 nFirst, qint64 nEnd, qint64 nNodes, const TValues& qValues,
                 const quint8* pFlags, const FPoint& fPoint, double dIso, SIsoPiece& r)
{
    const QVector<QVector<qint64>>& qEdgeTable = GetElementEdgeVertices();
    const auto& qVertexCounts = GetElementVertexCounts();
    qint64 nNode[8];
    quint8 nFlags[8];
    SIsoCutPoint qCut[12];
    qint64 nLastType = -1, nLastKind = 0;
    for (qint64 c = nFirst; c < nEnd; ++c) {
        const SUnstructuredCell& sCell = pRecords[c];
        const qint64 nCount = sCell.m_pNodes ? sCell.m_nNodeCount : 0;
        if (nCount < 1 || nCount > 8)
            continue;
        if (sCell.m_nElementType != nLastType) {
            nLastType = sCell.m_nElementType;
            nLastKind = GetElementKindOfType(nLastType);
        }
        const qint64 nKind = nLastKind;
        if (nKind < 4 || nKind > 7 || nCount < qVertexCounts[size_t(nKind)])
            continue;
        // Bit 0: below the value, bit 1: usable.
        int nAll = 2, nAny = 0;
        for (qint64 v = 0; v < nCount; ++v) {
            nNode[v] = sCell.m_pNodes[v] + sCell.m_nNodeOffset;
            if (nNode[v] < 0 || nNode[v] >= nNodes) {
                nAll = 0;
                break;
            }
            nFlags[v] = pFlags[nNode[v]];
            nAll &= nFlags[v];
            nAny |= 1 << (nFlags[v] & 1);
        }
        if (nAll == 0 || nAny != 3)
            continue;
        const QVector<qint64>& qEdges = qEdgeTable[int(nKind)];
        int m = 0;
        for (int e = 0; e + 1 < qEdges.size(); e += 2) {
            const int a = int(qEdges[e]);
            const int b = int(qEdges[e + 1]);
            if ((nFlags[a] & 1) == (nFlags[b] & 1))
                continue;
            const double va = qValues[nNode[a]];
            const double vb = qValues[nNode[b]];
            const double t = (dIso - va) / (vb - va);
            const DVector3D pa = fPoint(nNode[a]);
            const DVector3D pb = fPoint(nNode[b]);
            qCut[m++] = SIsoCutPoint{pa + (pb - pa) * t, nNode[a], nNode[b], 1.0 - t};
        }
        if (m < 3)
            continue;
        if (!r.m_qVertices.ensureSpace(m) || !r.m_qCorners.ensureSpace(3 * (m - 2))
            || r.m_qVertices.size() + m > qint64(0xffffffffu)) {
            r.m_bFailed = true;
            return;
        }
        const quint32 nBase = quint32(r.m_qVertices.size());
        if (!FanIsoPolygon(qCut, m, nBase, r.m_qCorners.data() + r.m_qCorners.size()))
            continue;
        r.m_qCorners.grow(3 * (m - 2));
        SIsoVertex* pOut = r.m_qVertices.grow(m);
        for (int l = 0; l < m; ++l)
        {
            pOut[l].m_dPosition = qCut[l].m_dPoint;
            pOut[l].m_dWeight = qCut[l].m_dWeight;
            pOut[l].m_nNodes[0] = qCut[l].m_nFirst;
            pOut[l].m_nNodes[1] = qCut[l].m_nSecond;
        }
    }
}

} // namespace

// ------------------------------------------------------------ construction

CISOSurfaceSelectable::CISOSurfaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                             bool bRegister)
    : CObjectSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    SetColumnCount(2);
    SetCanCalculatePlaneIntersection(true);
    SetCanCalculateScalarExtreme(true);
    SetBaseMask(3);
    SetSupportAnnotationColormap(true);
    SetBaseDataDockMask(3);
    m_pDrawable = new CISOSurface(nSimulationId, nViewId, nItemId);
    AddDrawable(m_pDrawable);
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTimeChanged, this,
            &CISOSurfaceSelectable::SlotSimulationTimeChanged);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

CISOSurfaceSelectable::~CISOSurfaceSelectable()
{
    m_qSubjectItemIds.clear();
    m_qZoneIds.clear();
    m_qZoneFlags.clear();
    m_qZoneResults.clear();
}

// ---------------------------------------------------------------- texts

QString CISOSurfaceSelectable::GetStatusbarString() const
{
    return QString("ISO Surface: %1 = %2").arg(GetColumnText(0), GetColumnText(1));
}

QString CISOSurfaceSelectable::GetColumnText(int nColumn) const
{
    switch (nColumn) {
    case 0: {
        const qint64 nId = GetIsoVariableId();
        const QString sName = nId == -1 ? QString() : DrawableServices().VariableName(nId);
        return nId == -1 || !SelectableServices().VariableExists(nId) ? QString("Not Set") : sName;
    }
    case 1:
        return QString::number(GetIsoValue(), 'g', 6);
    default:
        return QString();
    }
}

// ---------------------------------------------------------- iso settings

void CISOSurfaceSelectable::SetIsoVariableId(qint64 nId)
{
    if (nId == GetIsoVariableId())
        return;
    InvalidateZones();
    if (m_pDrawable)
        m_pDrawable->SetISOVariableId(nId);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

qint64 CISOSurfaceSelectable::GetIsoVariableId() const
{
    return m_pDrawable ? m_pDrawable->GetISOVariableId() : -1;
}

void CISOSurfaceSelectable::SetIsoValue(double dValue)
{
    if (dValue == GetIsoValue())
        return;
    InvalidateZones();
    if (m_pDrawable)
        m_pDrawable->SetISOValue(dValue);
    CSelectableManager::Instance()->UpdateSelectable(this);
}

double CISOSurfaceSelectable::GetIsoValue() const
{
    return m_pDrawable ? m_pDrawable->GetISOValue() : 0.0;
}

double CISOSurfaceSelectable::ValueWithinRange(double dValue, const QPair<double, double>& qRange)
{
    if (!(qRange.first <= qRange.second))
        return dValue;
    if (dValue == 0.0 && qRange.first != 0.0)
        return 0.5 * (qRange.first + qRange.second);
    return std::max(std::min(dValue, qRange.second), qRange.first);
}

void CISOSurfaceSelectable::KeepValueWithinRange()
{
    const qint64 nId = GetIsoVariableId();
    IVariable* pVariable = nId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nId);
    if (pVariable)
        SetIsoValue(ValueWithinRange(GetIsoValue(), pVariable->GetValueRange(OwnViewId(), OwnSimulationId(), -1)));
}

// --------------------------------------------------------------- subjects

const SIsoZoneResult& CISOSurfaceSelectable::Result(int nZone) const
{
    static const SIsoZoneResult s_qEmpty;
    return nZone >= 0 && nZone < int(m_qZoneResults.size()) ? m_qZoneResults[size_t(nZone)] : s_qEmpty;
}

QVector<qint64> CISOSurfaceSelectable::ZonesOfItem(qint64 nItemId) const
{
    QVector<qint64> qZones;
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(OwnSimulationId());
    const CItem* pItem = pSimulation ? pSimulation->FindItem(nItemId, -1) : nullptr;
    if (!pItem)
        return qZones;
    const SSelectableServices& s = SelectableServices();
    for (qint64 nCandidate : pItem->GetChildIds(-1, true)) {
        CGridRef qGrid(s.GetGrid(OwnSimulationId(), nCandidate, -1, -1.0));
        if (qGrid)
            qZones.append(nCandidate);
    }
    return qZones;
}

void CISOSurfaceSelectable::AddZone(qint64 nZoneId)
{
    if (m_qZoneIds.contains(nZoneId))
        return;
    m_qZoneIds.append(nZoneId);
    m_qZoneFlags.append(0);
    m_qZoneResults.emplace_back();
}

void CISOSurfaceSelectable::RemoveZone(qint64 nZoneId)
{
    const int n = m_qZoneIds.indexOf(nZoneId);
    if (n < 0)
        return;
    m_qZoneIds.remove(n);
    m_qZoneFlags.remove(n);
    m_qZoneResults.erase(m_qZoneResults.begin() + n);
}

void CISOSurfaceSelectable::InvalidateDrawable()
{
    if (m_pDrawable)
        m_pDrawable->Invalidate();
}

void CISOSurfaceSelectable::AddItem(qint64 nItemId)
{
    if (m_qSubjectItemIds.contains(nItemId))
        return;
    m_qSubjectItemIds.append(nItemId);
    const int nBefore = m_qZoneIds.size();
    for (qint64 nZone : ZonesOfItem(nItemId))
        AddZone(nZone);
    if (m_qZoneIds.size() != nBefore)
        InvalidateDrawable();
}

void CISOSurfaceSelectable::RemoveItem(qint64 nItemId)
{
    if (!m_qSubjectItemIds.contains(nItemId))
        return;
    m_qSubjectItemIds.removeAll(nItemId);
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(OwnSimulationId());
    if (!pSimulation || !pSimulation->FindItem(nItemId, -1))
        return;
    QVector<qint64> qKept;
    for (qint64 nSubject : m_qSubjectItemIds)
        qKept += ZonesOfItem(nSubject);
    for (qint64 nZone : QVector<qint64>(m_qZoneIds))
        if (!qKept.contains(nZone))
            RemoveZone(nZone);
    InvalidateDrawable();
}

void CISOSurfaceSelectable::UpdateSubjects(const QVector<qint64>& qItemIds)
{
    if (!CSimulationManager::Instance()->GetSimulation(OwnSimulationId()))
        return;
    QVector<qint64> qCollected;
    for (qint64 nItem : qItemIds)
        for (qint64 nZone : ZonesOfItem(nItem))
            if (!qCollected.contains(nZone))
                qCollected.append(nZone);
    bool bChanged = qCollected.size() != m_qZoneIds.size();
    for (qint64 nZone : QVector<qint64>(m_qZoneIds))
        if (!qCollected.contains(nZone)) {
            RemoveZone(nZone);
            bChanged = true;
        }
    for (qint64 nZone : qCollected)
        AddZone(nZone);
    m_qSubjectItemIds = qItemIds;
    if (bChanged)
        InvalidateDrawable();
}

// ------------------------------------------------------------ computation

// What one zone's cut needs, gathered on the thread that owns the data.
struct CISOSurfaceSelectable::SZoneJob
{
    int m_nZone = -1;
    std::unique_ptr<CSolutionRef> m_pSolution;
    std::unique_ptr<CGridRef> m_pGrid;
    bool m_bUnstructured = false;
    bool m_bCellCentred = false;
    double m_dTolerance = 0.0;
    qint64 m_nWork = 0;
};

void CISOSurfaceSelectable::ComputePendingZones()
{
    // Zones are taken in batches of as many as the pool has threads. Several
    // zones of about the same size are cut side by side, each on one thread;
    // a batch of one zone, or with one that outweighs the rest, is cut zone
    // after zone, each zone sharing its bricks among the threads, and each
    // zone's data handed back before the next is read. Zones that share a
    // solution or a grid are never cut at the same time.
    const int nPool = std::max(1, GlobalThreadPool()->maxThreadCount());
    const double dIso = GetIsoValue();
    int n = 0;
    while (n < m_qZoneIds.size()) {
        std::vector<SZoneJob> qJobs;
        for (; n < m_qZoneIds.size() && int(qJobs.size()) < nPool; ++n)
            if (m_qZoneFlags[n] == 0) {
                SZoneJob qJob;
                if (PrepareZone(n, qJob))
                    qJobs.push_back(std::move(qJob));
            }
        qint64 nTotal = 0, nLargest = 0;
        QSet<const void*> qData;
        bool bDistinct = true;
        for (const SZoneJob& q : qJobs) {
            nTotal += q.m_nWork;
            nLargest = std::max(nLargest, q.m_nWork);
            for (const void* p : {static_cast<const void*>(q.m_pSolution->Get()), static_cast<const void*>(q.m_pGrid->Get())}) {
                bDistinct = bDistinct && !qData.contains(p);
                qData.insert(p);
            }
        }
        const bool bSideBySide = qJobs.size() >= 2 && bDistinct && nTotal >= (qint64(1) << 20) && 2 * nLargest <= nTotal;
        if (bSideBySide) {
            std::vector<QFuture<void>> qFutures;
            for (size_t m = 1; m < qJobs.size(); ++m) {
                SZoneJob* pJob = &qJobs[m];
                qFutures.push_back(
                    QtConcurrent::run(GlobalThreadPool(), [this, pJob, dIso]() { RunZone(*pJob, dIso, 1); }));
            }
            RunZone(qJobs[0], dIso, 1);
            for (QFuture<void>& f : qFutures)
                f.waitForFinished();
        } else {
            for (SZoneJob& q : qJobs) {
                RunZone(q, dIso, 0);
                q.m_pGrid.reset();
                q.m_pSolution.reset();
            }
        }
        PrintIsoReports();
        // Storage is kept for the next cut of a zone that has a surface.
        for (const SZoneJob& q : qJobs) {
            SIsoZoneResult& r = m_qZoneResults[size_t(q.m_nZone)];
            if (r.VertexCount() == 0)
                r.clear();
        }
    }
}

qint64 CISOSurfaceSelectable::CountPendingZones() const
{
    return m_qZoneFlags.count(char(0));
}

void CISOSurfaceSelectable::InvalidateZones()
{
    m_qZoneFlags.fill(0);
}

void CISOSurfaceSelectable::SlotSimulationTimeChanged(qint64 nViewId, qint64 nSimulationId)
{
    if (nViewId == OwnViewId() && nSimulationId == OwnSimulationId())
        InvalidateZones();
}

bool CISOSurfaceSelectable::PrepareZone(int nZone, SZoneJob& qJob)
{
    if (nZone < 0 || nZone >= m_qZoneIds.size() || m_qZoneIds[nZone] == -1)
        return false;
    const qint64 nZoneId = m_qZoneIds[nZone];
    m_qZoneFlags[nZone] = 1;
    SIsoZoneResult& r = m_qZoneResults[size_t(nZone)];
    r.Reset();
    // Storage is kept for the next cut of a zone that has a surface.
    const auto qGiveBack = qScopeGuard([&r]() {
        if (r.VertexCount() == 0)
            r.clear();
    });
    const SSelectableServices& s = SelectableServices();
    const qint64 nVariable = GetIsoVariableId();
    const int nLocation = s.VariableDataLocation(nVariable);
    if (nLocation < 0)
        return false;
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(OwnSimulationId());
    const CItem* pItem = pSimulation ? pSimulation->FindItem(nZoneId, -1) : nullptr;
    const double dTime = s.GetTime(OwnViewId(), OwnSimulationId());
    qJob.m_nZone = nZone;
    qJob.m_dTolerance = pItem ? pItem->GetCellPointTolerance() : 0.0;
    qJob.m_pSolution.reset(new CSolutionRef(s.GetSolution(nVariable, OwnSimulationId(), nZoneId, dTime)));
    qJob.m_pGrid.reset(new CGridRef(s.GetGrid(OwnSimulationId(), nZoneId, -1, dTime)));
    if (!qJob.m_pSolution->Get() || !*qJob.m_pGrid)
        return false;
    qJob.m_bUnstructured = pItem && pItem->GetGridType() == 2;
    qJob.m_bCellCentred = nLocation == 2;
    // The data are read in here, on this thread, before any cut starts.
    IGrid* pGrid = qJob.m_pGrid->Get();
    ISolution* pSolution = qJob.m_pSolution->Get();
    pSolution->GetScalarAtIndex(0);
    if (qJob.m_bUnstructured) {
        auto* pCells = dynamic_cast<CUnstructuredGrid*>(pGrid);
        if (!pCells)
            pCells = dynamic_cast<CUnstructuredGrid*>(pGrid->GetStorageGrid());
        if (pCells) {
            pCells->GetPointCount();
            pCells->PointByIndex(0);
            qJob.m_nWork = pCells->GetCellCount();
        }
    } else {
        pGrid->PointAt(pGrid->GetOrigin());
        const IVector3D n = pGrid->GetDimensions();
        qJob.m_nWork = n.i * n.j * n.k;
    }
    return true;
}

void CISOSurfaceSelectable::RunZone(SZoneJob& qJob, double dIso, int nThreads)
{
    SIsoZoneResult& r = m_qZoneResults[size_t(qJob.m_nZone)];
    if (qJob.m_bUnstructured)
        ExtractUnstructured(qJob.m_pGrid->Get(), qJob.m_pSolution->Get(), dIso, r, nThreads);
    else
        ExtractStructured(qJob.m_pGrid->Get(), qJob.m_pSolution->Get(), dIso, qJob.m_bCellCentred, qJob.m_dTolerance,
                          r, nThreads);
}

void CISOSurfaceSelectable::ExtractStructured(IGrid* pGrid, ISolution* pSolution, double dIso, bool bCellCentred,
                                              double dTolerance, SIsoZoneResult& r, int nThreads)
{
    r.Reset();
    r.m_bNodeIndices = false;
    CSolution* pBricks = dynamic_cast<CSolution*>(pSolution);
    if (!pGrid || !pBricks)
        return;
    pBricks->BuildSubBlocks(IVector3D(BrickSize, BrickSize, BrickSize));
    const QVector<qint64> qBricks = pBricks->FindSubBlocks(dIso);
    if (qBricks.isEmpty())
        return;
    // The bricks' bounds follow from their numbers when the index has the
    // walk's brick size; an index built with another is read as it stands.
    SIsoBoxes qBoxes;
    qBoxes.m_pSolution = pBricks;
    if (!(pBricks->GetSubBlockStep() == IVector3D(BrickSize, BrickSize, BrickSize))) {
        qBoxes.m_pLo = pBricks->GetSubBlockMinData();
        qBoxes.m_pHi = pBricks->GetSubBlockMaxData();
        if (!qBoxes.m_pLo || !qBoxes.m_pHi)
            return;
    }
    const IVector3D nMin = pGrid->GetMinIJK();
    IVector3D nMax = pGrid->GetMaxIJK();
    if (bCellCentred)
        nMax = nMax - IVector3D(1, 1, 1);
    if (!(nMin.i < nMax.i && nMin.j < nMax.j))
        return;

    const IVector3D o = pBricks->GetOrigin();
    const IVector3D n = pBricks->GetDimensions();
    const qint64 nValues = n.i * n.j * n.k;
    // The vertices keep lattice points in 32 bits.
    const qint64 nLimit = qint64(0x7ffffffe);
    for (int a = 0; a < 3; ++a)
        if (std::min({o[a], nMin[a]}) < -nLimit || std::max({o[a] + n[a], nMax[a] + 1}) > nLimit) {
            IsoReport("ISO surface: the zone's lattice is too large to cut");
            return;
        }
    // The storage kinds' value arrays are read directly once resident.
    pSolution->GetScalarAtIndex(0);
    if (typeid(*pSolution) == typeid(CSolutionDoublePrecision)
        && pSolution->GetLoadedSize() >= nValues * qint64(sizeof(double))) {
        if (const double* p = pSolution->GetDoubleValues()) {
            WalkIsoBricksWithPoints(SIsoArrayValues<double>{p}, o, n, pGrid, bCellCentred, dTolerance, qBoxes,
                                    qBricks, nMin, nMax, dIso, r, nThreads);
            return;
        }
    }
    if (typeid(*pSolution) == typeid(CSolutionSinglePrecision)
        && pSolution->GetLoadedSize() >= nValues * qint64(sizeof(float))) {
        if (const float* p = pSolution->GetFloatValues()) {
            WalkIsoBricksWithPoints(SIsoArrayValues<float>{p}, o, n, pGrid, bCellCentred, dTolerance, qBoxes,
                                    qBricks, nMin, nMax, dIso, r, nThreads);
            return;
        }
    }
    // Reads through the interface run on one thread: a view may not be read
    // from two at once.
    WalkIsoBricksWithPoints(SIsoSolutionValues{pSolution}, o, n, pGrid, bCellCentred, dTolerance, qBoxes, qBricks,
                            nMin, nMax, dIso, r, 1);
}

void CISOSurfaceSelectable::ExtractUnstructured(IGrid* pGrid, ISolution* pSolution, double dIso,
                                                SIsoZoneResult& r, int nThreads)
{
    r.Reset();
    r.m_bNodeIndices = true;
    if (!pGrid || !pSolution)
        return;
    auto* pCells = dynamic_cast<CUnstructuredGrid*>(pGrid);
    if (!pCells)
        pCells = dynamic_cast<CUnstructuredGrid*>(pGrid->GetStorageGrid());
    if (!pCells)
        return;
    // A grid read from a file loads on its first point access.
    pCells->GetPointCount();
    pCells->PointByIndex(0);
    const qint64 nNodes = pCells->GetHeldPointCount();
    const qint64 nCellCount = pCells->GetCellCount();
    const SUnstructuredCell* pRecords = pCells->GetCells();
    if (nNodes <= 0 || nCellCount <= 0 || !pRecords)
        return;
    // The node values straight from the storage array when it holds them
    // all, else copied once through the interface; one flag byte per node.
    std::vector<double> qCopy;
    std::vector<quint8> qFlags;
    const double* pDoubles = nullptr;
    const float* pFloats = nullptr;
    try {
        qFlags.resize(size_t(nNodes));
        pSolution->GetScalarAtIndex(0);
        if (typeid(*pSolution) == typeid(CSolutionDoublePrecision)
            && pSolution->GetLoadedSize() >= nNodes * qint64(sizeof(double)))
            pDoubles = pSolution->GetDoubleValues();
        else if (typeid(*pSolution) == typeid(CSolutionSinglePrecision)
                 && pSolution->GetLoadedSize() >= nNodes * qint64(sizeof(float)))
            pFloats = pSolution->GetFloatValues();
        if (!pDoubles && !pFloats) {
            qCopy.resize(size_t(nNodes));
            for (qint64 v = 0; v < nNodes; ++v)
                qCopy[size_t(v)] = pSolution->GetScalarAtIndex(v);
            pDoubles = qCopy.data();
        }
    } catch (const std::bad_alloc&) {
        IsoReport("ISO surface: out of memory for the node values");
        return;
    }
    auto Flags = [&](const auto& qValues) {
        for (qint64 v = 0; v < nNodes; ++v) {
            const double d = qValues[v];
            qFlags[size_t(v)] = quint8(int(dIso > d) | int(IsoUsableValue(d)) << 1);
        }
    };
    const SIsoNodeValues<double> qDoubles{pDoubles};
    const SIsoNodeValues<float> qFloats{pFloats};
    if (pDoubles)
        Flags(qDoubles);
    else
        Flags(qFloats);

    // Node positions straight from the coordinate arrays when the grid holds
    // them; through the interface on one thread otherwise. The cells are the
    // storage's, the positions those of the grid asked for: a blend of two
    // steps of a moving grid, or a block moved on its own.
    IGrid* pPoints = pGrid;
    const double* pX[3] = {nullptr, nullptr, nullptr};
    if (pPoints == pCells || pPoints->GetPointCount() >= nNodes)
        for (int a = 0; a < 3; ++a)
            pX[a] = pPoints->GetCoordinateArray(a);
    const bool bArrays = pX[0] && pX[1] && pX[2];
    auto Point = [&](qint64 n) {
        return bArrays ? DVector3D(pX[0][n], pX[1][n], pX[2][n]) : pPoints->PointByIndex(n);
    };
    const int nPieces = bArrays ? IsoThreadsFor(nCellCount, 65536, nThreads) : 1;
    const bool bDone = RunIsoPieces(nPieces, r, [&](int n, SIsoPiece& q) {
        const qint64 nFirst = nCellCount * n / nPieces;
        const qint64 nEnd = nCellCount * (n + 1) / nPieces;
        if (pDoubles)
            CutIsoCells(pRecords, nFirst, nEnd, nNodes, qDoubles, qFlags.data(), Point, dIso, q);
        else
            CutIsoCells(pRecords, nFirst, nEnd, nNodes, qFloats, qFlags.data(), Point, dIso, q);
    });
    if (!bDone) {
        r.clear();
        r.m_bNodeIndices = true;
        IsoReport("ISO surface: no memory for the triangles, the zone shows none");
    }
}

// ----------------------------------------------------- extremes and clones

void CISOSurfaceSelectable::OnGridReread()
{
    UpdateSubjects(QVector<qint64>(m_qSubjectItemIds));
    InvalidateZones();
    InvalidateDrawable();
}

SScalarExtreme CISOSurfaceSelectable::CalculateScalarExtreme(qint64 nVariableId)
{
    // The search reads the stored cuts: zones out of date are cut first, and
    // the drawable then shows those cuts.
    if (CountPendingZones() > 0) {
        ComputePendingZones();
        InvalidateDrawable();
    }
    SScalarExtreme sRecord(GetId());
    const SSelectableServices& s = SelectableServices();
    const int nLocation = s.VariableDataLocation(nVariableId);
    if (nLocation < 0)
        return sRecord;
    const qint64 nHole = s.FindHoleVariable(OwnSimulationId(), nLocation);
    const double dTime = s.GetTime(OwnViewId(), OwnSimulationId());
    for (int z = 0; z < m_qZoneIds.size(); ++z) {
        const SIsoZoneResult& r = m_qZoneResults[size_t(z)];
        if (r.VertexCount() == 0)
            continue;
        const qint64 nZoneId = m_qZoneIds[z];
        CGridRef qGrid(s.GetGridPack(OwnSimulationId(), nZoneId, dTime));
        CSolutionRef qSolution(s.GetSolution(nVariableId, OwnSimulationId(), nZoneId, dTime));
        if (!qGrid || !qSolution)
            continue;
        CSolutionRef qHole(s.GetSolution(nHole, OwnSimulationId(), nZoneId, dTime));
        // A vertex kept once for several corners is evaluated once; the
        // corners are then visited in their order.
        std::vector<double> qValues;
        std::vector<char> qHoles;
        try {
            qValues.resize(size_t(r.m_qVertices.size()));
            qHoles.resize(size_t(r.m_qVertices.size()));
        } catch (const std::bad_alloc&) {
            CDebugLog::Instance().Print("ISO surface: no memory to search the extremes", 0);
            continue;
        }
        for (qint64 n = 0; n < r.m_qVertices.size(); ++n) {
            const SIsoVertex& q = r.m_qVertices[n];
            const IVector3D a = r.FirstOf(q);
            const IVector3D b = r.SecondOf(q);
            qHoles[size_t(n)] = qHole && (qHole.Value(a) != 1.0 || qHole.Value(b) != 1.0);
            if (!qHoles[size_t(n)])
                qValues[size_t(n)] = q.m_dWeight * qSolution.Value(a) + (1.0 - q.m_dWeight) * qSolution.Value(b);
        }
        for (qint64 v = 0; v < r.VertexCount(); ++v) {
            const size_t n = size_t(r.m_qCorners[v]);
            if (qHoles[n])
                continue;
            const double dValue = qValues[n];
            if (dValue < sRecord.minValue) {
                sRecord.minValue = dValue;
                sRecord.minPoint = r.m_qVertices[qint64(n)].m_dPosition;
                sRecord.minIJK = r.FirstOf(r.m_qVertices[qint64(n)]);
                sRecord.minSourceId = nZoneId;
            }
            if (dValue > sRecord.maxValue) {
                sRecord.maxValue = dValue;
                sRecord.maxPoint = r.m_qVertices[qint64(n)].m_dPosition;
                sRecord.maxIJK = r.FirstOf(r.m_qVertices[qint64(n)]);
                sRecord.maxSourceId = nZoneId;
            }
        }
    }
    return sRecord;
}

ISelectable* CISOSurfaceSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CISOSurfaceSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, true);
    pClone->CopyFrom(const_cast<CISOSurfaceSelectable*>(this));
    // The drawable's state (iso settings included) first: the zones copied
    // after it are then the ones it shows, without a new cut.
    pClone->LoadDrawableStates(SaveDrawableStates(), 1.7);
    pClone->m_qSubjectItemIds = m_qSubjectItemIds;
    pClone->m_qZoneIds = m_qZoneIds;
    pClone->m_qZoneFlags = m_qZoneFlags;
    pClone->m_qZoneResults = m_qZoneResults;
    pClone->InvalidateDrawable();
    return pClone;
}
