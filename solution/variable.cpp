/*
 * Implements the variable base class: the keys that identify a variable without its id, the walks
 * over the dependency graph, and the value ranges found by scanning solutions. Dependencies are
 * held as ids and resolved through the variable manager at each use, so an id may lead to nothing,
 * and the walks skip such entries. Dependents are not stored but found by searching the manager's
 * list. GetValueRange runs from a cache per variable, through the range a solution already knows,
 * down to a point scan that may be shared among threads. The vector variable at the end keeps
 * positions into its dependency list, so entries of that list must not be removed or moved.
 */
#include "solution/variable.h"

#include "core/item.h"
#include "core/itemservices.h"
#include "core/threadpool.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/solutionprecision.h"
#include "solution/solutionviews.h"
#include "solution/variablemanager.h"
#include "solution/variableservices.h"

#include <QDataStream>
#include <QIODevice>
#include <QSet>
#include <QThreadPool>
#include <QVarLengthArray>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// The tolerance is relative, so 0.1 + 0.2 equals 0.3 here. Against a zero the relative test would
// fail for every other value, since |b| <= 1e-12 * |b| holds for zero alone, hence the absolute
// limit there: 0 and 5e-13 are equal, 0 and 1e-11 are not.
bool NearlyEqual(double a, double b)
{
    if (a == 0.0 || b == 0.0)
        return std::fabs(a - b) <= 1e-12;
    return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

IVariable* Lookup(qint64 nId)
{
    return CVariableManager::Instance()->GetVariable(nId);
}

// Variables whose key is being written or matched on this thread: a cycle
// meets itself here and is written as a missing dependency.
thread_local QSet<const IVariable*> t_qKeysInProgress;

// Marks a variable as in progress for the guard's scope. Being a scope object it clears the mark
// on every early return of MatchesBaseKey too. A second guard for the same variable does not enter
// and so leaves the mark of the outer one in place.
class CKeyGuard
{
public:
    explicit CKeyGuard(const IVariable* p) : m_p(p), m_bEntered(!t_qKeysInProgress.contains(p))
    {
        if (m_bEntered)
            t_qKeysInProgress.insert(p);
    }
    ~CKeyGuard()
    {
        if (m_bEntered)
            t_qKeysInProgress.remove(m_p);
    }
    bool Entered() const { return m_bEntered; }

private:
    const IVariable* m_p;
    bool m_bEntered;
};

// Adds the views touched to the caller's list without repeats, so that a view showing several of
// the variables is redrawn once after all of them were touched.
void InvalidateAndCollect(qint64 nVariableId, QList<qint64>& qViews, bool bDetach)
{
    for (qint64 nView : VariableServices().TouchDrawables(nVariableId, bDetach))
        if (!qViews.contains(nView))
            qViews.append(nView);
}

// The empty range (DBL_MAX, -DBL_MAX) is neutral here: merging (2, 5) into it gives (2, 5), and
// merging it into (2, 5) changes nothing.
void MergeRange(SValueRange& dInto, const SValueRange& dFrom)
{
    dInto.first = std::min(dInto.first, dFrom.first);
    dInto.second = std::max(dInto.second, dFrom.second);
}

// The range of a structured block's values over its box, points whose
// blanking value is exactly 0 left out. Read in storage order; the result is
// the one of a walk with k fastest: the first value met among equal extremes
// is kept, which only tells for zeros of both signs, and those are settled
// by the zero first in that walk's order.
// The zeros met by such a scan: of which signs, and the first in the walk's
// order (i, then j, then k smallest), which settles a range whose ends are
// zeros of both signs.
struct SRangeZeros
{
    // Index 0 stands for +0.0, index 1 for -0.0. While both are false, m_nFirst and m_dFirst hold
    // no zero yet.
    bool m_bZero[2] = {false, false};
    IVector3D m_nFirst;
    double m_dFirst = 0.0;

    void Add(double v, qint64 i, qint64 j, qint64 k)
    {
        // The sign bit is asked for because -0.0 == 0.0 compares equal.
        const bool bNegative = std::signbit(v);
        // The first zero is taken whatever its place; later ones must come before it with i
        // compared first, then j, then k. A zero at (1, 5, 5) therefore replaces one at (2, 1, 1),
        // although storage order meets the latter first.
        const bool bEarlier = !(m_bZero[0] || m_bZero[1]) || i < m_nFirst.i ||
                              (i == m_nFirst.i && (j < m_nFirst.j || (j == m_nFirst.j && k < m_nFirst.k)));
        m_bZero[bNegative ? 1 : 0] = true;
        if (bEarlier) {
            m_nFirst = IVector3D(i, j, k);
            m_dFirst = v;
        }
    }
    void Settle(SValueRange& d) const
    {
        // With zeros of one sign there is nothing to choose. With both, min and max may have kept
        // either, so an end that is zero takes the sign of the earliest: +0.0 at (1, 1, 1) and
        // -0.0 at (1, 1, 2) give +0.0. Ends other than zero stay.
        if (m_bZero[0] && m_bZero[1]) {
            if (d.first == 0.0)
                d.first = m_dFirst;
            if (d.second == 0.0)
                d.second = m_dFirst;
        }
    }
};

// The callbacks get both the storage index and i, j, k, so one loop serves arrays and accessors.
// The index advances in the loop header, so a skipped point still counts. If every point is
// blanked the empty range comes back.
template <class FValue, class FBlank>
SValueRange ScanBlockRange(const IVector3D& o, const IVector3D& n, FValue fValue, FBlank fBlanked)
{
    SValueRange d(DBL_MAX, -DBL_MAX);
    SRangeZeros qZeros;
    qint64 nLinear = 0;
    for (qint64 k = o.k; k < o.k + n.k; ++k)
        for (qint64 j = o.j; j < o.j + n.j; ++j)
            for (qint64 i = o.i; i < o.i + n.i; ++i, ++nLinear) {
                if (fBlanked(nLinear, i, j, k))
                    continue;
                const double v = fValue(nLinear, i, j, k);
                // The running extreme stands first on purpose: std::min and std::max return their
                // first argument when the comparison is false, so a value that is not a number is
                // passed over.
                d.first = std::min(d.first, v);
                d.second = std::max(d.second, v);
                if (v == 0.0)
                    qZeros.Add(v, i, j, k);
            }
    qZeros.Settle(d);
    return d;
}

#if defined(__SSE2__)
// The few SSE2 operations a row's range takes, for either array type.
template <class T>
struct SRangeLanes;

template <>
struct SRangeLanes<float>
{
    using V = __m128;
    static constexpr int N = 4;
    static V Load(const float* p) { return _mm_loadu_ps(p); }
    static V Set(float f) { return _mm_set1_ps(f); }
    static V Equal(V a, V b) { return _mm_cmpeq_ps(a, b); }
    // This comparison is true for a lane that is not a number, so such a blanking value keeps its
    // point, as the scalar test against zero does.
    static V NotEqual(V a, V b) { return _mm_cmpneq_ps(a, b); }
    // Takes a where the mask's bits are set and b elsewhere. The mask must come from a comparison,
    // which fills a lane with ones or zeros, because the choice is made bit by bit.
    static V Select(V qMask, V a, V b) { return _mm_or_ps(_mm_and_ps(qMask, a), _mm_andnot_ps(qMask, b)); }
    static V And(V a, V b) { return _mm_and_ps(a, b); }
    static V Or(V a, V b) { return _mm_or_ps(a, b); }
    static V Min(V a, V b) { return _mm_min_ps(a, b); }
    static V Max(V a, V b) { return _mm_max_ps(a, b); }
    static bool Any(V a) { return _mm_movemask_ps(a) != 0; }
    static void Store(float* p, V a) { _mm_storeu_ps(p, a); }
};

template <>
struct SRangeLanes<double>
{
    using V = __m128d;
    static constexpr int N = 2;
    static V Load(const double* p) { return _mm_loadu_pd(p); }
    static V Set(double f) { return _mm_set1_pd(f); }
    static V Equal(V a, V b) { return _mm_cmpeq_pd(a, b); }
    static V NotEqual(V a, V b) { return _mm_cmpneq_pd(a, b); }
    static V Select(V qMask, V a, V b) { return _mm_or_pd(_mm_and_pd(qMask, a), _mm_andnot_pd(qMask, b)); }
    static V And(V a, V b) { return _mm_and_pd(a, b); }
    static V Or(V a, V b) { return _mm_or_pd(a, b); }
    static V Min(V a, V b) { return _mm_min_pd(a, b); }
    static V Max(V a, V b) { return _mm_max_pd(a, b); }
    static bool Any(V a) { return _mm_movemask_pd(a) != 0; }
    static void Store(double* p, V a) { _mm_storeu_pd(p, a); }
};
#endif

// The extremes of a row in its own type, points whose blanking value is
// exactly 0 left out (no blanking array: none); true when a point kept is a
// zero. lo = v < lo ? v : lo per point, as minps/minpd do it lane by lane
// (a value that is not a number is passed over either way); among equal
// extremes only zeros of both signs differ, and those the caller settles.
template <class T>
bool RowRange(const T* p, const T* pBlank, qint64 nRow, T& lo, T& hi)
{
    // A row with no point kept leaves +infinity and -infinity, which change nothing when
    // ScanPlainRows folds them into a range that starts at DBL_MAX and -DBL_MAX.
    const T dInf = std::numeric_limits<T>::infinity();
    lo = dInf;
    hi = -dInf;
    bool bZero = false;
    qint64 i = 0;
#if defined(__SSE2__)
    using L = SRangeLanes<T>;
    const typename L::V qInf = L::Set(dInf), qNegInf = L::Set(-dInf), qZero = L::Set(T(0));
    // Comparing infinity with zero is false in each lane, which gives the empty mask to gather
    // zeros in.
    typename L::V qLo = qInf, qHi = qNegInf, qZeros = L::Equal(qInf, qZero);
    // Whole groups of lanes are taken here and the rest by the scalar loop below: a row of 10
    // floats gives two groups of 4 and leaves points 8 and 9. Without SSE2 the index is still 0
    // there and the scalar loop does the whole row.
    for (; i + L::N <= nRow; i += L::N) {
        const typename L::V v = L::Load(p + i);
        typename L::V vLo = v, vHi = v, qIsZero = L::Equal(v, qZero);
        if (pBlank) {
            // A blanked lane becomes +infinity for the minimum and -infinity for the maximum, so
            // it cannot win either. That takes two copies, as no one filler suits both. Its zero
            // is masked out as well.
            const typename L::V qKept = L::NotEqual(L::Load(pBlank + i), qZero);
            vLo = L::Select(qKept, v, qInf);
            vHi = L::Select(qKept, v, qNegInf);
            qIsZero = L::And(qIsZero, qKept);
        }
        // The operand order matters: minps and maxps return the second operand when either is not
        // a number. With the running extreme second, such a value leaves it as it was.
        qLo = L::Min(vLo, qLo);
        qHi = L::Max(vHi, qHi);
        qZeros = L::Or(qZeros, qIsZero);
    }
    T fLo[L::N], fHi[L::N];
    L::Store(fLo, qLo);
    L::Store(fHi, qHi);
    for (int c = 0; c < L::N; ++c) {
        lo = fLo[c] < lo ? fLo[c] : lo;
        hi = hi < fHi[c] ? fHi[c] : hi;
    }
    bZero = L::Any(qZeros);
#endif
    for (; i < nRow; ++i) {
        if (pBlank && pBlank[i] == T(0))
            continue;
        const T v = p[i];
        lo = v < lo ? v : lo;
        hi = hi < v ? v : hi;
        bZero = bZero || v == T(0);
    }
    return bZero;
}

// The same scan of a whole array, row by row in storage order: a row's
// extremes in the array's own type (widening keeps values and their order),
// its zeros looked at only in a row that has some. A blanking array, if
// any, is of the values' type over the same box.
// The rows [nFrom, nTo) of such a scan (row r is j = o.j + r % n.j, k =
// o.k + r / n.j): their extremes folded into d, their zeros into qZeros.
template <class T>
void ScanPlainRows(const IVector3D& o, const IVector3D& n, const T* p, const T* pBlank, qint64 nFrom, qint64 nTo,
                   SValueRange& d, SRangeZeros& qZeros)
{
    const qint64 nRow = n.i;
    // For example with n.j = 4 and an origin of 1 in j and k, row 6 is j = 1 + 6 % 4 = 3 and k = 1
    // + 6 / 4 = 2.
    for (qint64 r = nFrom; r < nTo; ++r) {
        const T* pRow = p + r * nRow;
        const T* pBlankRow = pBlank ? pBlank + r * nRow : nullptr;
        T lo, hi;
        const bool bZero = RowRange(pRow, pBlankRow, nRow, lo, hi);
        d.first = std::min(d.first, double(lo));
        d.second = std::max(d.second, double(hi));
        // RowRange tells that a zero was kept, not where. The second pass finds the places and
        // signs, leaving blanked zeros out again, and is paid for by rows that have a zero.
        if (bZero)
            for (qint64 i = 0; i < nRow; ++i)
                if (pRow[i] == T(0) && !(pBlankRow && pBlankRow[i] == T(0)))
                    qZeros.Add(double(pRow[i]), o.i + i, o.j + r % n.j, o.k + r / n.j);
    }
}

// From this many points on, the rows are shared by the global pool's
// threads and this one, in slabs of rows folded afterwards: the extremes
// and the first zero of the walk's order do not depend on the order the
// slabs are taken in.
constexpr qint64 SharedRangePoints = qint64(1) << 21;

template <class T>
SValueRange ScanPlainRange(const IVector3D& o, const IVector3D& n, const T* p, const T* pBlank = nullptr)
{
    SValueRange d(DBL_MAX, -DBL_MAX);
    SRangeZeros qZeros;
    const qint64 nRows = n.j * n.k;
    const int nPool = std::max(1, GlobalThreadPool()->maxThreadCount());
    // Rows are the unit of sharing, so a single row stays on this thread, as do small boxes (below
    // 2097152 points) and the case of a pool with one thread.
    if (n.i * nRows < SharedRangePoints || nPool < 2 || nRows < 2) {
        ScanPlainRows(o, n, p, pBlank, 0, nRows, d, qZeros);
        qZeros.Settle(d);
        return d;
    }
    // Slabs of about 256 K points.
    const qint64 nSlabRows = std::max<qint64>(1, (qint64(1) << 18) / std::max<qint64>(1, n.i));
    // Rounded up so that a short last slab is counted. With n.i = 256 a slab is 1024 rows, and
    // 10000 rows make (10000 + 1023) / 1024 = 10 slabs, the last of 784 rows.
    const qint64 nSlabs = (nRows + nSlabRows - 1) / nSlabRows;
    // Each slab writes to its own element of vectors sized beforehand, so the threads need no lock
    // for their results.
    std::vector<SValueRange> qRanges(size_t(nSlabs), SValueRange(DBL_MAX, -DBL_MAX));
    std::vector<SRangeZeros> qSlabZeros(static_cast<size_t>(nSlabs));
    std::atomic<qint64> nNext(0);
    auto Work = [&]() {
        // The atomic increment hands each slab number to one thread. A thread that finishes early
        // takes the next slab, and all stop once the number reaches nSlabs.
        for (qint64 s = nNext++; s < nSlabs; s = nNext++)
            ScanPlainRows(o, n, p, pBlank, s * nSlabRows, std::min(nRows, (s + 1) * nSlabRows), qRanges[size_t(s)],
                          qSlabZeros[size_t(s)]);
    };
    QVector<QFuture<void>> qFutures;
    // Counting starts at 1 because this thread is a worker too: 8 pool threads and 10 slabs give 7
    // tasks besides the call of Work below.
    for (int t = 1; t < int(std::min<qint64>(nPool, nSlabs)); ++t)
        qFutures.append(QtConcurrent::run(GlobalThreadPool(), Work));
    Work();
    // Work holds references to locals of this function, and the results are read next, so no task
    // may still be running beyond this loop.
    for (QFuture<void>& f : qFutures)
        f.waitForFinished();
    for (qint64 s = 0; s < nSlabs; ++s) {
        MergeRange(d, qRanges[size_t(s)]);
        const SRangeZeros& z = qSlabZeros[size_t(s)];
        if (!z.m_bZero[0] && !z.m_bZero[1])
            continue;
        // Add must come before the flags are joined: it takes a zero as the earliest without
        // comparing places just while no flag is set. The flags are joined by hand afterwards
        // because Add records the sign of the one zero passed, and a slab may have met both signs.
        qZeros.Add(z.m_dFirst, z.m_nFirst.i, z.m_nFirst.j, z.m_nFirst.k);
        qZeros.m_bZero[0] = qZeros.m_bZero[0] || z.m_bZero[0];
        qZeros.m_bZero[1] = qZeros.m_bZero[1] || z.m_bZero[1];
    }
    qZeros.Settle(d);
    return d;
}

// The structured scan of GetValueRange: arrays where the solutions have
// them, their accessors otherwise.
SValueRange StructuredRange(CSolution* pValues, CSolution* pBlank)
{
    const IVector3D o = pValues->GetOrigin();
    const IVector3D n = pValues->GetDimensions();
    // A box with no extent in some direction has no points, which gives the empty range before any
    // array is looked at.
    if (n.i <= 0 || n.j <= 0 || n.k <= 0)
        return SValueRange(DBL_MAX, -DBL_MAX);
    const SPlainValues qValues = PlainValuesOf(pValues);
    const SPlainValues qBlank = PlainValuesOf(pBlank);
    // A blanking array serves by index only over the same box.
    const bool bBlankArray = qBlank.IsSet() && pBlank->GetOrigin() == o && pBlank->GetDimensions() == n;
    // Chooses the blanking test once, outside the point loop: none, by storage index, or through
    // the accessor when the blanking block has no array or covers another box.
    auto Scan = [&](auto fValue) {
        if (!pBlank)
            return ScanBlockRange(o, n, fValue, [](qint64, qint64, qint64, qint64) { return false; });
        if (bBlankArray)
            return ScanBlockRange(o, n, fValue,
                                  [&](qint64 nLinear, qint64, qint64, qint64) { return qBlank[nLinear] == 0.0; });
        return ScanBlockRange(o, n, fValue,
                              [&](qint64, qint64 i, qint64 j, qint64 k) { return pBlank->GetScalarAt(i, j, k) == 0.0; });
    };
    // The row scans need plain arrays, and with blanking both arrays of one type, since RowRange
    // loads them in equal lanes. Float values with double blanking, say, or blanking over another
    // box go through Scan instead, at one call per point.
    if (!pBlank && qValues.m_pFloat)
        return ScanPlainRange(o, n, qValues.m_pFloat);
    if (!pBlank && qValues.m_pDouble)
        return ScanPlainRange(o, n, qValues.m_pDouble);
    if (bBlankArray && qValues.m_pFloat && qBlank.m_pFloat)
        return ScanPlainRange(o, n, qValues.m_pFloat, qBlank.m_pFloat);
    if (bBlankArray && qValues.m_pDouble && qBlank.m_pDouble)
        return ScanPlainRange(o, n, qValues.m_pDouble, qBlank.m_pDouble);
    if (const float* p = qValues.m_pFloat)
        return Scan([p](qint64 nLinear, qint64, qint64, qint64) { return double(p[nLinear]); });
    if (const double* p = qValues.m_pDouble)
        return Scan([p](qint64 nLinear, qint64, qint64, qint64) { return p[nLinear]; });
    return Scan([&](qint64, qint64 i, qint64 j, qint64 k) { return pValues->GetScalarAt(i, j, k); });
}

} // namespace

// ---------------------------------------------------------------- IVariable

IVariable::IVariable(qint64 nOwner, bool bRegister) : m_nOwner(nOwner)
{
    // A derived class passes false and registers itself at the end of its own constructor, as
    // CVectorVariable does; from here the manager would be given an object whose derived part does
    // not exist yet.
    if (bRegister)
        CVariableManager::Instance()->AddVariable(this);
}

IVariable::~IVariable()
{
    if (CVariableManager::IsShuttingDown())
        return;
    // Detaching comes before forgetting, as it finds the dependents by this variable's id in the
    // manager's variables. The derived parts are already gone, so the call runs IVariable's own
    // version and not an override.
    DetachFromDrawables();
    CVariableManager::Instance()->ForgetVariable(this);
}

bool IVariable::DependencyEquals(const SVariableDependency& a, const SVariableDependency& b)
{
    return NearlyEqual(a.first, b.first) && NearlyEqual(a.second, b.second);
}

QByteArray IVariable::BaseKey() const
{
    // The order of the fields written below is a format that MatchesBaseKey and NameInKey read
    // back; a change here must be made there too. The fixed stream version keeps the bytes the
    // same under a later Qt. Ids are not written: dependencies stand by their keys and simulations
    // by their identities.
    CKeyGuard qGuard(this);
    QByteArray qKey;
    QDataStream qOut(&qKey, QIODevice::WriteOnly);
    qOut.setVersion(QDataStream::Qt_5_15);
    qOut << m_bFileVariable << m_sName << m_nInputMode << m_nValueType << m_nLocation << m_bBlanking << m_bKeyFlag;
    qOut << qint32(m_qDependencies.size());
    for (const SVariableDependency& d : m_qDependencies) {
        // A dependency that is -1, not registered or in progress is written as an empty key, its
        // time still following. If A and B use each other, A's key holds B's key, in which the
        // entry for A is empty, and the recursion ends there.
        IVariable* pDependency = d.first == -1 ? nullptr : Lookup(qint64(d.first));
        QByteArray qDependencyKey;
        if (pDependency && !t_qKeysInProgress.contains(pDependency))
            qDependencyKey = pDependency->GetKey();
        qOut << qDependencyKey << d.second;
    }
    const QList<qint64> qSimulations = GetSimulationIds();
    qOut << qint32(qSimulations.size());
    for (qint64 nSimulation : qSimulations)
        qOut << VariableServices().Identity(ItemServices().GetSimulation(nSimulation));
    return qKey;
}

QByteArray IVariable::GetKey() const
{
    return BaseKey();
}

QString IVariable::NameInKey(const QByteArray& qKey)
{
    // An expression's key is its base key and its formula; any other key is
    // the base key itself, which begins with the file flag and the name.
    QByteArray qBase = qKey;
    {
        QDataStream qIn(qKey);
        qIn.setVersion(QDataStream::Qt_5_15);
        QByteArray qInner;
        QString sFormula;
        qIn >> qInner >> sFormula;
        // A base key read this way fails one of the tests. Its first four bytes are the file flag
        // and the top bytes of the name's length: with the flag set they give a length of at least
        // 16777216, past the end, and with it clear a name under 128 characters gives 0, an empty
        // inner key.
        if (qIn.status() == QDataStream::Ok && qIn.atEnd() && !qInner.isEmpty())
            qBase = qInner;
    }
    QDataStream qIn(qBase);
    qIn.setVersion(QDataStream::Qt_5_15);
    bool bFile = false;
    QString sName;
    qIn >> bFile >> sName;
    return qIn.status() == QDataStream::Ok ? sName : QString();
}

bool IVariable::MatchesBaseKey(const QByteArray& qKey) const
{
    // Reads the key field by field in BaseKey's order and stops at the first difference, so no key
    // is built for the comparison. The guard must mirror the one in BaseKey, so that a cycle is
    // cut at the same place in both.
    CKeyGuard qGuard(this);
    QDataStream qIn(qKey);
    qIn.setVersion(QDataStream::Qt_5_15);
    bool bFile = false, bBlanking = false, bKeyFlag = false;
    QString sName;
    qint32 nInputMode = 0, nValueType = 0, nLocation = 0, nCount = 0;
    qIn >> bFile >> sName >> nInputMode >> nValueType >> nLocation >> bBlanking >> bKeyFlag >> nCount;
    if (qIn.status() != QDataStream::Ok)
        return false;
    // The count has to agree before the loop below, which reads one entry of the key for each
    // dependency of this variable.
    if (bFile != m_bFileVariable || sName != m_sName || nInputMode != m_nInputMode || nValueType != m_nValueType ||
        nLocation != m_nLocation || bBlanking != m_bBlanking || bKeyFlag != m_bKeyFlag ||
        nCount != m_qDependencies.size())
        return false;
    for (const SVariableDependency& d : m_qDependencies) {
        QByteArray qDependencyKey;
        double dTime = 0.0;
        qIn >> qDependencyKey >> dTime;
        if (qIn.status() != QDataStream::Ok)
            return false;
        // Follows the rule BaseKey writes by: a dependency that can be followed is matched through
        // its virtual MatchesKey, and one that is missing or in progress matches nothing but an
        // empty key.
        IVariable* pDependency = d.first == -1 ? nullptr : Lookup(qint64(d.first));
        if (pDependency && !t_qKeysInProgress.contains(pDependency)) {
            if (!pDependency->MatchesKey(qDependencyKey))
                return false;
        } else if (!qDependencyKey.isEmpty()) {
            return false;
        }
        // An exact comparison will do, as the stream stores the double's bits unchanged.
        if (dTime != d.second)
            return false;
    }
    qint32 nSimulations = 0;
    qIn >> nSimulations;
    // Identities are compared by position, which works because GetSimulationIds gives a fixed
    // order: the owner first, then the owners of the dependencies as they are reached.
    const QList<qint64> qSimulations = GetSimulationIds();
    if (qIn.status() != QDataStream::Ok || nSimulations != qSimulations.size())
        return false;
    for (qint64 nSimulation : qSimulations) {
        QByteArray qIdentity;
        qIn >> qIdentity;
        if (qIn.status() != QDataStream::Ok)
            return false;
        if (!VariableServices().MatchesIdentity(ItemServices().GetSimulation(nSimulation), qIdentity))
            return false;
    }
    return true;
}

bool IVariable::MatchesKey(const QByteArray& qKey) const
{
    return MatchesBaseKey(qKey);
}

QList<qint64> IVariable::GetDependencyIds(bool bRecursive) const
{
    QList<qint64> qIds;
    if (m_qDependencies.isEmpty())
        return qIds;
    for (const SVariableDependency& d : m_qDependencies) {
        const qint64 nId = qint64(d.first);
        if (!qIds.contains(nId))
            qIds.append(nId);
    }
    if (!bRecursive)
        return qIds;
    // Breadth-first over existing dependencies; each variable is expanded once.
    QSet<const IVariable*> qExpanded;
    // Entered beforehand, so a cycle back to this variable does not expand it again. Its own id
    // may still appear in the list, which is why callers compare the result with this.
    qExpanded.insert(this);
    // The list is also the queue: it grows while it is walked, so the size is read anew each time
    // and entries are reached by index. Dependencies 5 and 7, where 5 uses 7 and 9, give 5, 7, 9.
    for (int n = 0; n < qIds.size(); ++n) {
        const IVariable* pDependency = qIds[n] == -1 ? nullptr : Lookup(qIds[n]);
        if (!pDependency || qExpanded.contains(pDependency))
            continue;
        qExpanded.insert(pDependency);
        for (const SVariableDependency& d : pDependency->m_qDependencies) {
            const qint64 nId = qint64(d.first);
            if (!qIds.contains(nId))
                qIds.append(nId);
        }
    }
    return qIds;
}

bool IVariable::IsFileIndependent() const
{
    if (m_bFileVariable)
        return false;
    for (qint64 nId : GetDependencyIds(true)) {
        const IVariable* pDependency = nId == -1 ? nullptr : Lookup(nId);
        if (pDependency && pDependency != this && pDependency->IsFileVariable())
            return false;
    }
    return true;
}

bool IVariable::UsesFixedTime() const
{
    for (const SVariableDependency& d : m_qDependencies)
        if (d.second != -1.0)
            return true;
    // A fixed time further down counts as well: if this variable uses B at the shown time and B
    // uses C at time 2.5, the answer is true.
    for (qint64 nId : GetDependencyIds(true)) {
        const IVariable* pDependency = nId == -1 ? nullptr : Lookup(nId);
        if (!pDependency || pDependency == this)
            continue;
        for (const SVariableDependency& d : pDependency->m_qDependencies)
            if (d.second != -1.0)
                return true;
    }
    return false;
}

QList<qint64> IVariable::GetSimulationIds() const
{
    QList<qint64> qIds;
    const SItemServices& sSimulations = ItemServices();
    // Owners whose simulation no longer exists are left out, here and below, so the callers can
    // look up each id returned.
    if (m_nOwner != -1 && sSimulations.GetSimulation(m_nOwner))
        qIds.append(m_nOwner);
    for (qint64 nId : GetDependencyIds(true)) {
        const IVariable* pDependency = nId == -1 ? nullptr : Lookup(nId);
        if (!pDependency || pDependency == this)
            continue;
        const qint64 nOwner = pDependency->GetOwner();
        if (nOwner != -1 && !qIds.contains(nOwner) && sSimulations.GetSimulation(nOwner))
            qIds.append(nOwner);
    }
    return qIds;
}

void IVariable::ReplaceVariableId(qint64 nOldId, qint64 nNewId)
{
    // Entries are changed in place and not merged even if two now name the same variable, so
    // positions into the list, such as a vector's component indexes, stay valid.
    for (SVariableDependency& d : m_qDependencies)
        if (qint64(d.first) == nOldId)
            d.first = double(nNewId);
}

QList<qint64> IVariable::GetDependentIds(bool bRecursive) const
{
    QList<qint64> qIds;
    // -1 also marks a missing dependency, so without this test a variable with no id would seem to
    // be used by all those that lost one.
    if (m_nId == -1)
        return qIds;
    const QVector<IVariable*>& qVariables = CVariableManager::Instance()->GetVariables();
    if (!bRecursive) {
        for (IVariable* pVariable : qVariables)
            if (pVariable != this && pVariable->GetDependencyIds(false).contains(m_nId))
                qIds.append(pVariable->GetId());
        return qIds;
    }
    // Mostly no variable is computed from this one (a file variable, a
    // formula just made): one plain pass tells, before any set is made.
    if (!IsReferenced())
        return qIds;
    // The variables whose dependencies lead here, found backwards from this
    // one: a variable reaches it when one of its own dependencies is this
    // variable or a variable found before (what GetDependencyIds(true)
    // walks forwards), passes repeated until nothing is added. In the
    // manager's order. The ids reached are kept sorted, the variables
    // found marked by their place in the manager's list.
    QVarLengthArray<qint64, 64> qReaching;
    qReaching.append(m_nId);
    QVarLengthArray<quint8, 256> qFound(qVariables.size());
    // The sized constructor leaves plain bytes uninitialised, so the marks must be cleared by
    // hand.
    std::fill(qFound.begin(), qFound.end(), quint8(0));
    auto Reaches = [&qReaching](qint64 n) { return std::binary_search(qReaching.begin(), qReaching.end(), n); };
    // The number of passes depends on the list's order. If A uses this variable, B uses A and C
    // uses B, the order A, B, C finds all three in one pass and a second confirms it; the order C,
    // B, A finds one per pass and needs four.
    for (bool bGrown = true; bGrown;) {
        bGrown = false;
        for (int v = 0; v < qVariables.size(); ++v) {
            const IVariable* pVariable = qVariables[v];
            if (pVariable == this || qFound[size_t(v)])
                continue;
            for (const SVariableDependency& d : pVariable->m_qDependencies)
                if (Reaches(qint64(d.first))) {
                    qFound[size_t(v)] = 1;
                    const qint64 nId = pVariable->GetId();
                    // Inserting at the lower bound keeps the ids sorted, which the binary search
                    // in Reaches relies on. An id of -1 is kept out, as it would match each
                    // missing dependency.
                    const qint64* it = std::lower_bound(qReaching.cbegin(), qReaching.cend(), nId);
                    if (nId != -1 && (it == qReaching.cend() || *it != nId))
                        qReaching.insert(int(it - qReaching.cbegin()), nId);
                    bGrown = true;
                    break;
                }
        }
    }
    for (int v = 0; v < qVariables.size(); ++v)
        if (qFound[size_t(v)])
            qIds.append(qVariables[v]->GetId());
    return qIds;
}

bool IVariable::IsReferenced() const
{
    if (m_nId == -1)
        return false;
    for (const IVariable* pVariable : CVariableManager::Instance()->GetVariables()) {
        if (pVariable == this)
            continue;
        for (const SVariableDependency& d : pVariable->m_qDependencies)
            if (qint64(d.first) == m_nId)
                return true;
    }
    return false;
}

bool IVariable::DependsOn(qint64 nId) const
{
    // GetDependencyIds(true).contains(nId), walked in the same order without
    // making the list as a whole: it stops at the first sight of nId.
    QVarLengthArray<qint64, 32> qIds;
    QVarLengthArray<const IVariable*, 32> qExpanded;
    qExpanded.append(this);
    // Looks through one variable's own dependencies: true as soon as nId is met, otherwise the new
    // ids are queued for the loop below. Asked about its own id, a variable gets true if a cycle
    // leads back to it.
    auto Take = [&](const IVariable* pVariable) {
        for (const SVariableDependency& d : pVariable->m_qDependencies) {
            const qint64 n = qint64(d.first);
            if (n == nId)
                return true;
            if (std::find(qIds.cbegin(), qIds.cend(), n) == qIds.cend())
                qIds.append(n);
        }
        return false;
    };
    if (Take(this))
        return true;
    for (int n = 0; n < qIds.size(); ++n) {
        const IVariable* pDependency = qIds[n] == -1 ? nullptr : Lookup(qIds[n]);
        if (!pDependency || std::find(qExpanded.cbegin(), qExpanded.cend(), pDependency) != qExpanded.cend())
            continue;
        qExpanded.append(pDependency);
        if (Take(pDependency))
            return true;
    }
    return false;
}

void IVariable::RefreshDrawables()
{
    // Without drawables there is nothing to invalidate and no view to redraw.
    if (!VariableServices().m_fnTouchDrawables)
        return;
    // All drawables are invalidated before the first redraw, so a view that shows both this
    // variable and a dependent is not drawn with one of them still stale.
    QList<qint64> qViews;
    InvalidateAndCollect(m_nId, qViews, false);
    for (qint64 nDependent : GetDependentIds(true))
        InvalidateAndCollect(nDependent, qViews, false);
    for (qint64 nView : qViews)
        VariableServices().RedrawViewers(nView, false, true);
}

void IVariable::DetachFromDrawables()
{
    if (m_nId == -1)
        return;
    QList<qint64> qViews;
    InvalidateAndCollect(m_nId, qViews, true);
    for (qint64 nDependent : GetDependentIds(true))
        InvalidateAndCollect(nDependent, qViews, true);
    for (qint64 nView : qViews)
        VariableServices().RedrawViewers(nView, false, true);
}

// The dependents' values are computed from this variable's, so their cached ranges go stale along
// with its own.
void IVariable::ClearRangeCache()
{
    ClearOwnRangeCache();
    for (qint64 nDependent : GetDependentIds(true))
        if (IVariable* pDependent = Lookup(nDependent))
            pDependent->ClearOwnRangeCache();
}

bool IVariable::SetFormula(const QString&, bool, bool)
{
    return false;
}

QString IVariable::GetFormula(bool, bool) const
{
    return QString();
}

double IVariable::EvaluateScalarAt(const double*, qint64, bool)
{
    return 0.0;
}

void IVariable::EvaluateScalarsAt(const double* pValues, qint64 nCount, qint64 nStride, qint64 nPoints, double* pOut)
{
    // Collects one point's inputs, which lie nStride apart, into a run that EvaluateScalarAt can
    // take. With two inputs and a stride of 100, point 3 reads pValues[3] and pValues[103]. The
    // buffer is reused for all points and stays off the heap up to 48 inputs.
    QVarLengthArray<double, 48> qInputs(nCount);
    for (qint64 m = 0; m < nPoints; ++m) {
        for (qint64 n = 0; n < nCount; ++n)
            qInputs[n] = pValues[n * nStride + m];
        pOut[m] = EvaluateScalarAt(qInputs.constData(), nCount, false);
    }
}

void IVariable::EvaluateVectorAt(const double*, qint64, bool, DVector3D& dOut)
{
    dOut = DVector3D();
}

DVector3D IVariable::GetVectorValueAt(const double*, qint64, bool)
{
    return DVector3D();
}

SValueRange IVariable::GetValueRange(qint64 nViewId, qint64 nSimulationId, qint64 nItemId)
{
    const double dTime = VariableServices().GetTime(nViewId, nSimulationId, false);
    const QString sKey = QString("%1@%2@%3").arg(nSimulationId).arg(QString::number(dTime, 'g', 6)).arg(nItemId);
    auto it = m_qRangeCache.constFind(sKey);
    // An empty range is stored below too but does not count as a hit, so the next call scans again
    // and can find values that have become available since.
    if (it != m_qRangeCache.constEnd() && it.value().first <= it.value().second)
        return it.value();

    ++m_nRangeScans;
    SValueRange dOverall(DBL_MAX, -DBL_MAX);
    const bool bOwner = ItemServices().GetSimulation(m_nOwner) != nullptr;
    IVariable* pBlanking = CVariableManager::Instance()->FindVariable(nSimulationId, m_nLocation);
    // Item -1 means all items of the owning simulation. Without that simulation no item can be
    // found, and the result is the empty range.
    QVector<qint64> qItems;
    if (nItemId != -1)
        qItems.append(nItemId);
    else if (bOwner)
        qItems = ItemServices().ItemIds(m_nOwner, -1);

    CSolutionManager* pSolutions = CSolutionManager::Instance();
    const IVector3D nLow(1, 1, 1), nHigh(32000, 32000, 32000);
    for (qint64 nItem : qItems) {
        CItem* pItem = bOwner ? ItemServices().FindItem(m_nOwner, nItem) : nullptr;
        if (!pItem)
            continue;
        const qint64 nGridType = pItem->GetInt("#GridType", 0);
        if (nGridType == 0)
            continue;
        ISolution* pSolution = pSolutions->GetSolution(m_nId, nSimulationId, nItem, nLow, nHigh, dTime);
        if (!pSolution)
            continue;
        // A range the solution already holds spares the scan. The solution must be disposed of on
        // this path as well as at the end of the loop.
        const SValueRange dKnown = pSolution->GetValueRange(0, false);
        if (dKnown.first <= dKnown.second) {
            MergeRange(dOverall, dKnown);
            pSolution->Dispose();
            continue;
        }
        ISolution* pBlank = pBlanking ? pSolutions->GetSolution(pBlanking->GetId(), nSimulationId, nItem, nLow, nHigh, -1.0)
                                      : nullptr;
        SValueRange dLocal(DBL_MAX, -DBL_MAX);
        // The cast gives null for a solution of another class; a type 1 item then adds nothing, as
        // its local range stays empty.
        auto* pStructured = dynamic_cast<CSolution*>(pSolution);
        auto* pBlankStructured = dynamic_cast<CSolution*>(pBlank);
        if (nGridType == 1 && pStructured) {
            // The item's block is the solution's own box.
            dLocal = StructuredRange(pStructured, pBlankStructured);
        } else if (nGridType == 2) {
            // The grid is fetched for its point count, the values being read from the solution by
            // index, and is released once the loop is done.
            IGrid* pGrid = CGridManager::Instance()->getGrid(nSimulationId, nItem, -1, dTime);
            if (pGrid) {
                const qint64 nCount = pGrid->GetPointCount();
                for (qint64 n = 0; n < nCount; ++n) {
                    const double v = pSolution->GetScalarAtIndex(n);
                    dLocal.first = std::min(dLocal.first, v);
                    dLocal.second = std::max(dLocal.second, v);
                }
                pGrid->Dispose();
            }
        }
        // Kept in the solution before it is released, so that a later call, perhaps under another
        // cache key, can take the known range above. All three components get the same range, as
        // the scan is of the scalar value.
        for (int c = 0; c < 3; ++c)
            pSolution->SetValueRange(c, dLocal.first, dLocal.second);
        if (pBlank)
            pBlank->Dispose();
        pSolution->Dispose();
        MergeRange(dOverall, dLocal);
    }
    m_qRangeCache.insert(sKey, dOverall);
    return dOverall;
}

// ---------------------------------------------------------- CVectorVariable

CVectorVariable::CVectorVariable(qint64 nOwner, qint64 nXId, qint64 nYId, qint64 nZId, bool bRegister)
    : IVariable(nOwner, false)
{
    m_nValueType = 1;
    m_bFileVariable = false;
    const qint64 nIds[3] = {nXId, nYId, nZId};
    // Maps each component to its place among the dependencies that exist. With x and z given and y
    // = -1 the list is x, z and the indexes are 0, -1, 1.
    qint64* pIndexes[3] = {&m_nXIndex, &m_nYIndex, &m_nZIndex};
    IVariable* pFirst = nullptr;
    for (int c = 0; c < 3; ++c) {
        IVariable* pComponent = nIds[c] == -1 ? nullptr : Lookup(nIds[c]);
        if (!pComponent)
            continue;
        *pIndexes[c] = m_qDependencies.size();
        m_qDependencies.append(SVariableDependency(double(nIds[c]), -1.0));
        if (!pFirst)
            pFirst = pComponent;
    }
    m_bValid = pFirst != nullptr;
    // The first component found decides the location; with none the variable is invalid and the
    // location is 1.
    m_nLocation = pFirst ? pFirst->GetLocation() : 1;
    if (bRegister)
        CVariableManager::Instance()->AddVariable(this);
}

void CVectorVariable::OnVariableRemoved(qint64 nId)
{
    // The entry is emptied, not removed, so the component indexes go on pointing at the right
    // places.
    for (SVariableDependency& d : m_qDependencies)
        if (qint64(d.first) == nId)
            d.first = -1.0;
    m_bValid = false;
}

double CVectorVariable::ComponentScalar(qint64 nIndex) const
{
    // A component left out has index -1 and ends here with 0. One whose variable is gone, or is
    // this vector itself, gives 0 below; the latter would otherwise call itself without end.
    if (nIndex < 0 || nIndex >= m_qDependencies.size())
        return 0.0;
    const qint64 nId = qint64(m_qDependencies[int(nIndex)].first);
    IVariable* pComponent = nId == -1 ? nullptr : Lookup(nId);
    return pComponent && pComponent != this ? pComponent->EvaluateScalar() : 0.0;
}

double CVectorVariable::EvaluateScalar()
{
    // As a scalar the vector gives its first existing component, not its length: one built from y
    // alone gives y.
    return m_qDependencies.isEmpty() ? 0.0 : ComponentScalar(0);
}

double CVectorVariable::EvaluateScalarAt(const double* pValues, qint64 nCount, bool)
{
    return nCount > 0 && pValues ? pValues[0] : 0.0;
}

void CVectorVariable::EvaluateVector(DVector3D& dOut)
{
    dOut = GetVectorValue();
}

DVector3D CVectorVariable::GetVectorValue()
{
    return DVector3D(ComponentScalar(m_nXIndex), ComponentScalar(m_nYIndex), ComponentScalar(m_nZIndex));
}

void CVectorVariable::EvaluateVectorAt(const double* pValues, qint64 nCount, bool bVectorInput, DVector3D& dOut)
{
    dOut = GetVectorValueAt(pValues, nCount, bVectorInput);
}

DVector3D CVectorVariable::GetVectorValueAt(const double* pValues, qint64 nCount, bool bVectorInput)
{
    // Each component reads the input of its own dependency, so that a vector
    // without an x component does not show its y value as x.
    const qint64 nStride = bVectorInput ? 3 : 1;
    // nCount counts dependencies, not doubles, so the index is tested before the stride is
    // applied. With indexes 0, -1, 1 scalar inputs give (p[0], 0, p[1]); vector inputs are
    // triples, of which the first value is taken, giving (p[0], 0, p[3]).
    const qint64 nIndexes[3] = {m_nXIndex, m_nYIndex, m_nZIndex};
    double d[3] = {0.0, 0.0, 0.0};
    if (pValues)
        for (int c = 0; c < 3; ++c)
            if (nIndexes[c] >= 0 && nIndexes[c] < nCount)
                d[c] = pValues[nIndexes[c] * nStride];
    return DVector3D(d[0], d[1], d[2]);
}
