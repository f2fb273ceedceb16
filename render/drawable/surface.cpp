#include "render/drawable/surface.h"

#include "core/debuglog.h"
#include "core/recentrecords.h"
#include "core/preferences.h"
#include "grid/grid.h"
#include "grid/gridprecision.h"
#include "grid/pointblock.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/surfaceservices.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/viewer/glitemtree.h"
#include "render/viewer/rawmodel.h"
#include "core/threadpool.h"

#include <QHash>
#include <QOpenGLFunctions_2_1>

#include <QRunnable>
#include <QScopeGuard>
#include <QThreadPool>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// The grid transform t, shared with the last one made on this thread when
// they are equal bit for bit (the faces of a zone are built one after the
// other, each under the zone's transform).
std::shared_ptr<const STransform> SharedTransform(const STransform& t)
{
    thread_local std::shared_ptr<const STransform> t_pLast;
    const STransform* p = t_pLast.get();
    if (!p || p->m_bIdentity != t.m_bIdentity
        || std::memcmp(&p->m_dMatrix, &t.m_dMatrix, sizeof t.m_dMatrix) != 0
        || std::memcmp(static_cast<const void*>(&p->m_qMatrixF), static_cast<const void*>(&t.m_qMatrixF),
                       sizeof t.m_qMatrixF) != 0
        || std::memcmp(p->m_dGL, t.m_dGL, sizeof t.m_dGL) != 0)
        t_pLast = std::make_shared<const STransform>(t);
    return t_pLast;
}

// The grid levels q, shared with the last ones kept on this thread when equal.
QVector<double> SharedLevels(const QVector<double>& q)
{
    thread_local QVector<double> t_qLast;
    if (t_qLast.size() != q.size() || (!q.isEmpty() && std::memcmp(t_qLast.constData(), q.constData(),
                                                                    size_t(q.size()) * sizeof(double)) != 0))
        t_qLast = q;
    return t_qLast;
}

// Shares q with an equal list (bit for bit) among the last few given on this
// thread of its kind, else keeps it among them: the value lists of surfaces
// in a plain colour are alike for the faces of one size, and a zone's face
// and the condition covering all of it build the same positions. A write
// detaches the list. Only small lists are kept (those of batched surfaces),
// so that what the thread holds after their surfaces are gone stays small.
template <class T, int Kept>
struct SKeptLikeLists
{
    QVector<T> m_qKept[Kept];
    int m_nNext = 0;
    // The kept list equal to the n elements at p, or null.
    const QVector<T>* Find(const T* p, int n) const
    {
        for (const QVector<T>& k : m_qKept)
            if (k.size() == n && std::memcmp(k.constData(), p, size_t(n) * sizeof(T)) == 0)
                return &k;
        return nullptr;
    }
    void Keep(const QVector<T>& q)
    {
        m_qKept[m_nNext] = q;
        m_nNext = (m_nNext + 1) % Kept;
    }
};

template <class T, int Kept>
SKeptLikeLists<T, Kept>& KeptLikeLists()
{
    thread_local SKeptLikeLists<T, Kept> t_sKept;
    return t_sKept;
}

template <class T, int Kept>
void ShareLikeList(QVector<T>& q)
{
    if (q.isEmpty() || q.size() > CSurface::BatchVertices)
        return;
    SKeptLikeLists<T, Kept>& s = KeptLikeLists<T, Kept>();
    if (const QVector<T>* k = s.Find(q.constData(), q.size())) {
        q = *k;
        return;
    }
    s.Keep(q);
}

// q made the n elements at p, as a new list of them made and given to
// ShareLikeList would be (shared with an equal one kept, else kept), but
// without making a list that an equal kept one replaces at once.
template <class T, int Kept>
void SetLikeList(QVector<T>& q, const T* p, int n)
{
    SKeptLikeLists<T, Kept>& s = KeptLikeLists<T, Kept>();
    if (n > 0 && n <= CSurface::BatchVertices)
        if (const QVector<T>* k = s.Find(p, n)) {
            q = *k;
            return;
        }
    QVector<T> qNew(n);
    if (n > 0)
        std::memcpy(static_cast<void*>(qNew.data()), p, size_t(n) * sizeof(T));
    // (Moved in: a copy would count the new list's use up and down again.)
    q = std::move(qNew);
    if (n > 0 && n <= CSurface::BatchVertices)
        s.Keep(q);
}

// The elements a first build of a small lattice fills on the stack, zero as
// a new list's, before SetLikeList (the values of surfaces in a plain
// colour were all but always a kept list's: a list made and let go of for
// each face of a large case).
constexpr int BuiltOnStack = 64;

// q made n long for a build, as resize makes it (new elements zero), but at
// n's size when q is empty: grown from empty by resize, a list keeps room up
// to the next power of two of its bytes (a face of 12 points took 512 bytes
// for its 312), and a case of many zones keeps its faces' lists for as long
// as they are shown.
template <class T>
void SizeForBuild(QVector<T>& q, int n)
{
    if (q.isEmpty() && n > 0)
        q = QVector<T>(n);
    else
        q.resize(n);
}

// The list a build fills: a first build of a small lattice fills it on the
// stack and then takes an equal kept list or a copy (SetLikeList); any other
// fills the surface's own list, sized for the build and shared with a like
// one after (ShareLikeList).
template <class T, int Kept>
class TBuildList
{
public:
    TBuildList(QVector<T>& q, int n)
        : m_bOnStack(q.isEmpty() && n <= BuiltOnStack)
        , m_qStack(m_bOnStack ? n : 0)
    {
        if (m_bOnStack)
            std::fill(m_qStack.begin(), m_qStack.end(), T());
        else
            SizeForBuild(q, n);
        m_pData = m_bOnStack ? m_qStack.data() : q.data();
    }
    T* Data() const { return m_pData; }
    // Whether the elements are filled on the stack (q untouched).
    bool OnStack() const { return m_bOnStack; }
    // The build's elements in q.
    void Finish(QVector<T>& q) const
    {
        if (m_bOnStack)
            SetLikeList<T, Kept>(q, m_qStack.constData(), m_qStack.size());
        else
            ShareLikeList<T, Kept>(q);
    }

private:
    bool m_bOnStack;
    QVarLengthArray<T, BuiltOnStack> m_qStack;
    T* m_pData = nullptr;
};

// A look-up of an item's records in the grid manager, at a time, with the
// count of the manager's record changes read before it: while the count
// stays, the same look-up gives the same answer (a zone's faces, built one
// after the other, each ask for their item's transform and levels).
struct SItemLookup
{
    quint64 m_nChanges = 0;
    qint64 m_nSimulationId = 0;
    qint64 m_nItemId = 0;
    double m_dTime = 0.0;
    bool operator==(const SItemLookup& o) const
    {
        return m_nChanges == o.m_nChanges && m_nSimulationId == o.m_nSimulationId && m_nItemId == o.m_nItemId
            && std::memcmp(&m_dTime, &o.m_dTime, sizeof m_dTime) == 0;
    }
};

// Whether the view's time is the one the geometry was built at: a view
// without a time (NaN) is at the same time as before, not a new one each
// frame.
bool SameTime(double dTime, double dBuilt)
{
    return dTime == dBuilt || (std::isnan(dTime) && std::isnan(dBuilt));
}

// Whether n lattice points of that many list bytes each fit the lists.
bool ListsFit(qint64 n, qint64 nBytesPerPoint)
{
    return n >= 0 && n <= (qint64(INT_MAX) - 4096) / nBytesPerPoint;
}

DVector3D CellNormal(const DVector3D& p00, const DVector3D& p10, const DVector3D& p01, const DVector3D& p11)
{
    double n1[3];
    double n2[3];
    const double l1 = TriangleNormal(&p00.x, &p10.x, &p01.x, n1);
    const double l2 = TriangleNormal(&p11.x, &p01.x, &p10.x, n2);
    if (!(l1 > 0.0) && !(l1 < 0.0))
        std::copy(n2, n2 + 3, n1);
    else if (!(l2 > 0.0) && !(l2 < 0.0))
        std::copy(n1, n1 + 3, n2);
    DVector3D s(n1[0] + n2[0], n1[1] + n2[1], n1[2] + n2[2]);
    const double l = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
    if (l > 0.0)
        s = s * (1.0 / l);
    return s;
}

// A vector that cannot be drawn (no value, infinite, NaN or the no-value
// marker) becomes the zero vector: an arrow of no length.
DVector3D DrawableVector(const DVector3D& v)
{
    const double c[3] = {v.x, v.y, v.z};
    for (double d : c)
        if (!(std::fabs(d) < 1e30))
            return DVector3D();
    return v;
}

// The lists that every lattice of one shape holds alike (its triangles,
// mesh strip, border loop and outline flags, and the +z normals of an
// unshaded build), made once per shape on the thread that builds and
// shared, copy on write, by the surfaces of that shape: a view of many
// zones holds a few hundred thousand small surfaces of a few shapes. Only
// small lattices are kept, and only a few shapes.
struct SLatticeLists
{
    // The triangles, strip, border loop and outline flags, one record.
    QExplicitlySharedDataPointer<SLatticeIndexLists> m_pIndices;
    QVector<DVector3D> m_qUpNormals;
};

constexpr qint64 SharedLatticeVertices = 1024;

// The lists of that shape, made when bMake and none are kept (else null).
const SLatticeLists* SharedLatticeLists(qint64 nr, qint64 nc, bool bMake = true)
{
    if (nr < 1 || nc < 1 || nr * nc > SharedLatticeVertices)
        return nullptr;
    thread_local QHash<QPair<qint64, qint64>, SLatticeLists> qShapes;
    // The shape found last (a zone's faces and conditions are of a few
    // shapes, asked for at each build and bounds): its entry stays where it
    // is until the shapes are cleared (a hash's values do not move as it
    // grows).
    struct SLastShape
    {
        qint64 m_nRows = 0;
        qint64 m_nColumns = 0;
        const SLatticeLists* m_pLists = nullptr;
    };
    thread_local SLastShape t_sLast;
    if (t_sLast.m_pLists && t_sLast.m_nRows == nr && t_sLast.m_nColumns == nc)
        return t_sLast.m_pLists;
    const QPair<qint64, qint64> qKey(nr, nc);
    auto it = qShapes.find(qKey);
    if (it == qShapes.end()) {
        if (!bMake)
            return nullptr;
        if (qShapes.size() >= 64) {
            qShapes.clear();
            t_sLast = SLastShape();
        }
        SLatticeLists q;
        q.m_pIndices = new SLatticeIndexLists;
        SLatticeIndexLists& l = *q.m_pIndices;
        BuildLatticeIndices(nr, nc, &l.m_qTriangles, &l.m_qEdges, &l.m_qOutline);
        const int n = int(nr * nc);
        l.m_qOutlineFlags.resize(n);
        for (qint64 a = 1; a <= nr; ++a)
            for (qint64 b = 1; b <= nc; ++b)
                l.m_qOutlineFlags[int((a - 1) * nc + (b - 1))] =
                    (a == 1 || a == nr || b == 1 || b == nc) ? 1.0f : 0.0f;
        q.m_qUpNormals.fill(DVector3D(0, 0, 1), n);
        it = qShapes.insert(qKey, q);
    }
    t_sLast = {nr, nc, &it.value()};
    return &it.value();
}

} // namespace

// ---------------------------------------------------------------- CSurface

CSurface::CSurface(qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
    : CDrawable(2, nSimulationId, nViewId, nItemId), m_bShadedFromBuffers(false), m_bPerCellShading(false),
      m_bSelectedState(false), m_bPreviewState(false)
{
}

CSurface::~CSurface()
{
    DropPickJob();
}

const CSurface::SBuiltLists& CSurface::EmptyLists()
{
    static const SBuiltLists s_qEmpty;
    return s_qEmpty;
}

const CSurface::SRareLists& CSurface::EmptyRareLists()
{
    static const SRareLists s_qEmpty;
    return s_qEmpty;
}

const SLatticeIndexLists& CSurface::SShapeLists::EmptyIndices()
{
    static const SLatticeIndexLists s_qEmpty;
    return s_qEmpty;
}

SLatticeIndexLists& CSurface::SShapeLists::EditIndices()
{
    if (!m_pIndices)
        m_pIndices = new SLatticeIndexLists;
    else
        m_pIndices.detach();
    return *m_pIndices;
}

void CSurface::SShapeLists::ClearIndices()
{
    const SLatticeIndexLists& l = Indices();
    if (l.m_qEdges.isEmpty() && l.m_qTriangles.isEmpty() && l.m_qOutline.isEmpty())
        return;
    SLatticeIndexLists& e = EditIndices();
    e.m_qEdges.clear();
    e.m_qTriangles.clear();
    e.m_qOutline.clear();
}

void CSurface::SShapeLists::DropTriangles()
{
    if (TriangleIndices().isEmpty())
        return;
    // A record shared with others (a lattice shape's) goes over to the one
    // made from it without triangles on this thread lately, else to a new
    // one kept for the next: the shaded faces of many zones, drawn from
    // their lists, all let go of their shape's triangles.
    struct SDropped
    {
        QExplicitlySharedDataPointer<SLatticeIndexLists> m_pFrom;
        QExplicitlySharedDataPointer<SLatticeIndexLists> m_pTo;
    };
    constexpr int Kept = 4;
    thread_local SDropped t_sDropped[Kept];
    thread_local int t_nNext = 0;
    const bool bShared = m_pIndices->ref.loadRelaxed() > 1;
    if (bShared)
        for (const SDropped& d : t_sDropped)
            if (d.m_pFrom == m_pIndices) {
                m_pIndices = d.m_pTo;
                return;
            }
    // (Held only when shared: a hold of one's own would make the edit copy it.)
    const QExplicitlySharedDataPointer<SLatticeIndexLists> pFrom =
        bShared ? m_pIndices : QExplicitlySharedDataPointer<SLatticeIndexLists>();
    EditIndices().m_qTriangles = QVector<quint32>();
    if (bShared) {
        t_sDropped[t_nNext] = {pFrom, m_pIndices};
        t_nNext = (t_nNext + 1) % Kept;
    }
}

namespace {

// The record a seal let go of (its like taken instead), emptied, which the
// next build on this thread takes instead of a new one: a build makes
// records for each surface, and most of them are let go of at once.
template <class T>
std::unique_ptr<T>& SpareRecord()
{
    thread_local std::unique_ptr<T> t_pSpare;
    return t_pSpare;
}

template <class T>
T* SpareOrNewRecord()
{
    std::unique_ptr<T>& p = SpareRecord<T>();
    return p ? p.release() : new T;
}

// p, which nothing holds but the caller, emptied and kept as the spare.
template <class T>
void KeepSpareRecord(T* p)
{
    p->ref.storeRelaxed(0);
    std::unique_ptr<T>& q = SpareRecord<T>();
    if (q)
        delete p;
    else
        q.reset(p);
}

} // namespace

CSurface::SBuiltLists& CSurface::MakeLists()
{
    m_pLists = SpareOrNewRecord<SBuiltLists>();
    return *m_pLists;
}

CSurface::SShapeLists* CSurface::SBuiltLists::MadeShape()
{
    return SpareOrNewRecord<SShapeLists>();
}

CSurface::SRareLists& CSurface::MakeRareLists()
{
    SBuiltLists& l = EditLists();
    l.m_pRare = std::make_unique<SRareLists>();
    return *l.m_pRare;
}

CSurface::SBuiltLists::SBuiltLists(const SBuiltLists& o)
    : QSharedData()
    , m_qPositions(o.m_qPositions)
    , m_pGeometrySource(o.m_pGeometrySource)
    , m_pShape(o.m_pShape)
{
    Q_ASSERT(!o.m_pRare);
}

CSurface::SBuiltLists::~SBuiltLists() = default;

const CSurface::SShapeLists& CSurface::SBuiltLists::EmptyShape()
{
    static const SShapeLists s_qEmpty;
    return s_qEmpty;
}

namespace {

// Whether two lists are one list's, or both empty.
template <class T>
bool SameSharedList(const QVector<T>& a, const QVector<T>& b)
{
    return a.isEmpty() ? b.isEmpty() : a.isSharedWith(b);
}

} // namespace

bool CSurface::SShapeLists::SameShape(const SShapeLists& o) const
{
    return m_pIndices == o.m_pIndices && SameSharedList(m_qNormals, o.m_qNormals)
        && SameSharedList(m_qThreshold, o.m_qThreshold) && SameSharedList(m_qValues, o.m_qValues);
}

bool CSurface::SBuiltLists::SameLists(const SBuiltLists& o) const
{
    return !m_pRare && !o.m_pRare && m_pShape == o.m_pShape && m_pGeometrySource == o.m_pGeometrySource
        && SameSharedList(m_qPositions, o.m_qPositions);
}

void CSurface::ShareBuiltLists()
{
    // Only a record of the surface's own without rare lists: one already
    // shared stays as it is. Its shape first (the faces of like zones), then
    // the record (a zone's faces of one shape).
    if (!m_pLists || m_pLists->m_pRare || m_pLists->ref.loadRelaxed() != 1)
        return;
    SBuiltLists& l = *m_pLists;
    // A list or record of its own that no other holds (a shaded face's
    // normals, the positions of a surface not in its zone's block) has no
    // like: such a record is neither looked for nor kept.
    const auto fnOwn = [](const auto& q) { return !q.isEmpty() && q.isDetached(); };
    const auto fnOwnRecord = [](const auto& p) { return p && p->ref.loadRelaxed() == 1; };
    if (fnOwnRecord(l.m_pShape) && !fnOwnRecord(l.m_pShape->m_pIndices) && !fnOwn(l.m_pShape->m_qNormals)
        && !fnOwn(l.m_pShape->m_qValues) && !fnOwn(l.m_pShape->m_qThreshold)) {
        SShapeLists* pOwn = l.m_pShape.data();
        QExplicitlySharedDataPointer<SShapeLists> p = RecentRecord<SShapeLists, 16>(
            [pOwn](const SShapeLists& r) { return r.SameShape(*pOwn); }, [pOwn] { return pOwn; });
        if (p.data() != pOwn) {
            l.m_pShape.take();
            l.m_pShape.swap(p);
            pOwn->m_qNormals = QVector<DVector3D>();
            pOwn->m_qThreshold = QVector<DVector3D>();
            pOwn->m_qValues = QVector<float>();
            pOwn->m_pIndices.reset();
            KeepSpareRecord(pOwn);
        }
    }
    if (fnOwnRecord(l.m_pShape) || fnOwn(l.m_qPositions) || fnOwnRecord(l.m_pGeometrySource))
        return;
    SBuiltLists* pOwn = m_pLists.data();
    QExplicitlySharedDataPointer<SBuiltLists> p = RecentRecord<SBuiltLists, 8>(
        [pOwn](const SBuiltLists& r) { return r.SameLists(*pOwn); }, [pOwn] { return pOwn; });
    if (p.data() != pOwn) {
        m_pLists.take();
        m_pLists.swap(p);
        pOwn->m_qPositions = QVector<DVector3D>();
        pOwn->m_pGeometrySource.reset();
        pOwn->m_pShape.reset();
        KeepSpareRecord(pOwn);
    }
}

void CSurface::DeleteDisplayLists()
{
    // (The base touches the state first.)
    CDrawable::DeleteDisplayLists();
    // The buffers standing in for the shaded list go with the lists.
    if (m_bShadedFromBuffers) {
        m_bShadedFromBuffers = false;
        m_bPerCellShading = false;
        m_bThresholdUploaded = false;
        if (IsDisplayListMode() && HoldsRareLists())
            m_pLists->m_pRare->m_pSurfaceModel.Reset();
    }
}

void CSurface::EnsureShadedInputs()
{
    const int n = PositionCount();
    const qint64 nr = RowCount(), nc = ColumnCount();
    if (qint64(n) != nr * nc)
        return;
    if (Lists().Shape().m_qNormals.size() < n) {
        EditLists().EditShape().m_qNormals.resize(n);
        ComputeCellNormals(nr, nc, 1);
    }
    if (Lists().TriangleIndices().isEmpty())
        BuildLatticeIndices(nr, nc, &EditLists().EditShape().EditIndices().m_qTriangles, nullptr, nullptr);
}

bool CSurface::HoleValuesDiffer() const
{
    if (!IsThresholdChannelInUse() || Lists().Shape().m_qThreshold.size() < PositionCount() || Lists().Shape().m_qThreshold.isEmpty())
        return false;
    const double dFirst = Lists().Shape().m_qThreshold.constFirst().z;
    for (const DVector3D& t : Lists().Shape().m_qThreshold)
        if (!(t.z == dFirst))
            return true;
    return false;
}

bool CSurface::KeepShadingBuffers()
{
    // New values over the same lattice: the buffers keep their positions
    // and normals and take the new values and thresholds; the lists, which
    // hold the values too, are compiled again.
    if (!m_bGeometryBuilt || !m_bShadedFromBuffers || m_bPerCellShading || HoleValuesDiffer())
        return false;
    CSurfaceRawModel& m = *RareLists().m_pSurfaceModel;
    if (!m.m_bHasGeometry || m.m_nVertexCount != qint64(PositionCount()))
        return false;
    CDrawable::DeleteDisplayLists();
    if (!m_bValuesBuilt)
        UploadColorValues(m);
    // Triples the build found as they were are in the buffer already.
    if (!m_bThresholdBuilt && !(m_bThresholdUploaded && IsThresholdChannelInUse()))
        UploadThresholdValues(m);
    m_bThresholdBuilt = true;
    return true;
}

void CSurface::StartBufferedShading()
{
    EnsureShadedInputs();
    if (HoleValuesDiffer()) {
        // Else the list is compiled.
        m_bShadedFromBuffers = m_bPerCellShading = UploadPerCellShading();
        TouchState();
        return;
    }
    // The upload lets go of the normals and triangles.
    RareLists().m_pSurfaceModel->Create();
    UploadSurfaceModel();
    UploadColorValues(*RareLists().m_pSurfaceModel);
    UploadThresholdValues(*RareLists().m_pSurfaceModel);
    m_bShadedFromBuffers = true;
    TouchState();
}

bool CSurface::UploadPerCellShading()
{
    // The vertices the shaded list draws when hole values differ
    // (BuildShadedList): each cell's six corners in the lattice triangles'
    // order, each carrying the smallest hole value of the cell. A corner
    // whose own hole value is that one (as the float the list sends) is the
    // lattice vertex itself; any other gets a copy of its own after the
    // lattice's, with the cell's value. Drawn by index in the list's order.
    const qint64 nr = RowCount(), nc = ColumnCount(), n = nr * nc;
    const DVector3D* pT = Lists().Shape().m_qThreshold.constData();
    const quint32* pI = Lists().TriangleIndices().constData();
    const qint64 nIndices = Lists().TriangleIndices().size() - Lists().TriangleIndices().size() % 6;
    if (Lists().Shape().m_qThreshold.size() < n || nIndices != 6 * (nr - 1) * (nc - 1) || !FitsInList(nIndices, 4)
        || !std::all_of(pI, pI + nIndices, [n](quint32 v) { return v < quint32(n); }))
        return false;
    auto Bits = [](double d) {
        const float f = float(d);
        quint32 u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    std::vector<quint32> qCopyOf;
    std::vector<float> qCopyHole;
    // Once to find the copies, once to write the indices.
    auto Walk = [&](quint32* pOut) {
        quint32 nNext = quint32(n);
        for (qint64 g = 0; g < nIndices; g += 6) {
            // Most cells: every corner has the same value, below DBL_MAX
            // (the smallest is then that one), and no copy.
            const double dFirst = pT[pI[g]].z;
            bool bSame = dFirst < DBL_MAX;
            for (int i = 1; i < 6 && bSame; ++i)
                bSame = std::memcmp(&pT[pI[g + i]].z, &dFirst, sizeof(double)) == 0;
            if (bSame) {
                if (pOut)
                    pOut = std::copy_n(pI + g, 6, pOut);
                continue;
            }
            double dHole = DBL_MAX;
            for (int i = 0; i < 6; ++i)
                dHole = std::min(dHole, pT[pI[g + i]].z);
            const quint32 uHole = Bits(dHole);
            // A cell's copies: at most one per corner (four corners, six
            // uses; room for six, whatever the indices).
            quint32 nCorner[6], nCopy[6];
            int nCopies = 0;
            for (int i = 0; i < 6; ++i) {
                quint32 v = pI[g + i];
                if (Bits(pT[v].z) != uHole) {
                    int c = 0;
                    while (c < nCopies && nCorner[c] != v)
                        ++c;
                    if (c == nCopies) {
                        nCorner[c] = v;
                        nCopy[c] = nNext++;
                        ++nCopies;
                        if (!pOut) {
                            qCopyOf.push_back(v);
                            qCopyHole.push_back(float(dHole));
                        }
                    }
                    v = nCopy[c];
                }
                if (pOut)
                    *pOut++ = v;
            }
        }
    };
    Walk(nullptr);
    const qint64 nVertices = n + qint64(qCopyOf.size());
    if (!FitsInList(nVertices, 12) || nVertices > qint64(UINT_MAX))
        return false;
    CSurfaceRawModel& m = *RareLists().m_pSurfaceModel;
    m.Create();
    m_bThresholdUploaded = false;
    // Positions relative to the drawing origin (zero for the others).
    const DVector3D dOrigin = DrawingOrigin();
    auto Vec3 = [&](int nAttr, const DVector3D* pData, bool bHole) {
        const DVector3D o = nAttr == CSurfaceShaderProgram::AttrPosition ? dOrigin : DVector3D(0.0, 0.0, 0.0);
        m.FillVertexAttribute(nAttr, 3, 12, nVertices, GL_FLOAT, [&](void* p) {
            float* f = ToFloatPositions(pData, n, static_cast<float*>(p), o);
            for (size_t c = 0; c < qCopyOf.size(); ++c) {
                float* pCopy = f;
                f = ToFloatPositions(&pData[qCopyOf[c]], 1, f, o);
                if (bHole)
                    pCopy[2] = qCopyHole[c];
            }
        });
    };
    Vec3(CSurfaceShaderProgram::AttrPosition, Positions().constData(), false);
    if (Lists().Shape().m_qNormals.size() >= n)
        Vec3(CSurfaceShaderProgram::AttrNormal, Lists().Shape().m_qNormals.constData(), false);
    Vec3(CSurfaceShaderProgram::AttrThreshold, pT, true);
    if (Lists().Shape().m_qValues.size() >= n)
        m.FillVertexAttribute(CSurfaceShaderProgram::AttrValue, 1, 4, nVertices, GL_FLOAT, [&](void* p) {
            float* f = static_cast<float*>(p);
            std::copy_n(Lists().Shape().m_qValues.constData(), n, f);
            for (size_t c = 0; c < qCopyOf.size(); ++c)
                f[n + qint64(c)] = Lists().Shape().m_qValues.constData()[qCopyOf[c]];
        });
    // The list sends every vertex as no outline: the triangles' state reads
    // no outline flag, and none is uploaded.
    m.FillIndexBuffer(nIndices, 1, Walk);
    m.m_bHasGeometry = true;
    m.m_nVertexCount = nVertices;
    m.m_nTriangleCount = nIndices;
    m.m_nTriangleStripCount = 0;
    m.m_nEdgeCount = m.m_nOutlineCount = 0;
    EditLists().EditShape().m_qNormals = QVector<DVector3D>();
    EditLists().EditShape().DropTriangles();
    return true;
}

qint64 CSurface::RowCount() const
{
    const qint64 n = GetRowPointCount() - (m_bCellGridInUse ? 1 : 0);
    return std::max<qint64>(n, 0);
}

qint64 CSurface::ColumnCount() const
{
    const qint64 n = GetColumnPointCount() - (m_bCellGridInUse ? 1 : 0);
    return std::max<qint64>(n, 0);
}

double CSurface::ColormapUpperBound() const
{
    return EffectiveColormapRange().second;
}

std::unique_ptr<ISurfaceField> CSurface::LatticeField(qint64 nVariableId) const
{
    const qint64 n1 = GetRowPointCount();
    const qint64 n2 = GetColumnPointCount();
    return SurfaceServices().GetField(nVariableId, OwnerSimulationId(), OwnerItemId(), SurfaceIJK(1, 1), SurfaceIJK(n1, n2),
                                      GetTimeCode());
}

std::unique_ptr<ISurfaceField> CSurface::ColourField() const
{
    return SurfaceServices().GetField(Look().m_nScalarVariableId, OwnerSimulationId(), OwnerItemId(), WholeZoneBoxLow, WholeZoneBoxHigh,
                                      GetTimeCode());
}

void CSurface::RowValues(ISurfaceField* pField, qint64 a, qint64 nc, double* pOut, bool bAtIndexes) const
{
    IVector3D nStart, nStep;
    if (pField && nc > 0 && LatticeRow(a, nStart, nStep)) {
        pField->ScalarsAlong(nStart, nStep, nc, pOut);
        return;
    }
    // Without a field every vertex has the one value GetSurfaceValue gives.
    if (!pField && nc > 0) {
        std::fill(pOut, pOut + nc, GetSurfaceValue(a, 1, nullptr));
        return;
    }
    for (qint64 b = 1; b <= nc; ++b) {
        if (bAtIndexes && pField) {
            const IVector3D ijk = SurfaceIJK(a, b);
            pOut[b - 1] = pField->ScalarAt(ijk.i, ijk.j, ijk.k);
        } else {
            pOut[b - 1] = GetSurfaceValue(a, b, pField);
        }
    }
}

void CSurface::ReadWithinLattice(ISurfaceField* pField) const
{
    if (!pField)
        return;
    const qint64 nr = RowCount();
    const qint64 nc = ColumnCount();
    if (nr < 1 || nc < 1)
        return;
    // The lattice maps its corners to the corners of its index box.
    IVector3D nLow = SurfaceIJK(1, 1), nHigh = nLow;
    for (const IVector3D& v : {SurfaceIJK(nr, 1), SurfaceIJK(1, nc), SurfaceIJK(nr, nc)}) {
        nLow = IVector3D(std::min(nLow.i, v.i), std::min(nLow.j, v.j), std::min(nLow.k, v.k));
        nHigh = IVector3D(std::max(nHigh.i, v.i), std::max(nHigh.j, v.j), std::max(nHigh.k, v.k));
    }
    pField->ReadsWithin(nLow, nHigh);
}

std::unique_ptr<ISurfaceField> CSurface::HoleField(int nKind) const
{
    const qint64 nId = SurfaceServices().BlankingVariable(OwnerSimulationId(), nKind);
    if (nId == -1)
        return nullptr;
    return LatticeField(nId);
}

bool CSurface::IsDisplayListMode() const
{
    return UseDisplayLists();
}

bool CSurface::IsSurfaceMode() const
{
    return m_bDrawWireframe || m_bDrawShaded || m_bDrawOutlines || m_bDrawNodes;
}

struct CSurface::SBuildGrid
{
    SGridHold m_qHold;
    IGrid* m_pGrid = nullptr;
    bool m_bCellGrid = false;
    bool m_bFound = false;
    // The lattice's first point as the build's geometry read it from that
    // grid, every point inside it (GetSurfacePoint gives the same there).
    bool m_bFirstPoint = false;
    DVector3D m_dFirstPoint;
};

thread_local const CSurface* CSurface::t_pBuildOwner = nullptr;
thread_local CSurface::SBuildGrid* CSurface::t_pBuildGrid = nullptr;

IGrid* CSurface::getDisplayGrid(QList<IGrid*>& qGrids)
{
    if (t_pBuildOwner != this || !t_pBuildGrid)
        return DisplayGridAt(GetTimeCode(), qGrids, m_bCellGridInUse);
    // Within a build the first look-up serves the others: the time is the
    // build's, and the hold keeps the grid until the build ends. The
    // caller's list stays empty (it gives back nothing).
    SBuildGrid& g = *t_pBuildGrid;
    SurfaceServices().ReleaseGrids(qGrids);
    qGrids.clear();
    if (!g.m_bFound) {
        g.m_pGrid = DisplayGridAt(GetTimeCode(), g.m_qHold.m_qGrids, g.m_bCellGrid);
        g.m_bFound = true;
    }
    m_bCellGridInUse = g.m_bCellGrid;
    return g.m_pGrid;
}

IGrid* CSurface::DisplayGridAt(double dTime, QList<IGrid*>& qGrids, bool& bCellGrid) const
{
    const SSurfaceServices& s = SurfaceServices();
    s.ReleaseGrids(qGrids);
    qGrids.clear();
    // Within a walk over the view the zone's other surfaces looked it up
    // already: the scope holds it, the caller's list stays empty. A traced
    // look-up is made each time (it says what it found).
    if (OwnerItemId() != -1 && CDisplayGridScope::Active() && !IsTracing()) {
        IGrid* pGrid = nullptr;
        if (CDisplayGridScope::Find(OwnerSimulationId(), OwnerItemId(), m_bDisplayOnNodes, dTime, pGrid, bCellGrid))
            return pGrid;
        // The records' count before the look-up: a change during it makes
        // what it found stale.
        const quint64 nChanges = CDisplayGridScope::Changes();
        QList<IGrid*> qFound;
        pGrid = LookUpDisplayGrid(dTime, qFound, bCellGrid);
        CDisplayGridScope::Keep(OwnerSimulationId(), OwnerItemId(), m_bDisplayOnNodes, dTime, pGrid, bCellGrid,
                                std::move(qFound), nChanges);
        return pGrid;
    }
    return LookUpDisplayGrid(dTime, qGrids, bCellGrid);
}

IGrid* CSurface::LookUpDisplayGrid(double dTime, QList<IGrid*>& qGrids, bool& bCellGrid) const
{
    const SSurfaceServices& s = SurfaceServices();
    if (!m_bDisplayOnNodes) {
        qGrids = s.GetGrids(OwnerSimulationId(), OwnerItemId(), 1, dTime);
        if (OwnerItemId() != -1 && !qGrids.isEmpty()) {
            bCellGrid = true;
            if (IsTracing())
                LogTrace(QString("getDisplayGrid: found cell grid (subId=1) for item %1").arg(OwnerItemId()));
            return qGrids.last();
        }
        s.ReleaseGrids(qGrids);
        qGrids.clear();
    }
    qGrids = s.GetGrids(OwnerSimulationId(), OwnerItemId(), 0, dTime);
    bCellGrid = false;
    if (OwnerItemId() == -1)
        return nullptr;
    if (!qGrids.isEmpty())
        return qGrids.last();
    if (IsTracing())
        LogTrace(QString("getDisplayGrid: subId=0 NULL for simId=%1 item=%2 timeCode=%3")
                     .arg(OwnerSimulationId())
                     .arg(OwnerItemId())
                     .arg(dTime, 0, 'g'));
    return nullptr;
}

// ------------------------------------------------------------ geometry

bool CSurface::NeedsUpdate()
{
    const double t = FrameTime(OwnerViewId(), OwnerSimulationId());
    if (!SameTime(t, GetTimeCode()))
        return true;
    const bool bSurface = IsSurfaceMode();
    const bool bVectors = IsVectorShown();
    const bool bContours = IsContourShown();
    if (m_nBuiltPath != -1 && m_nBuiltPath != int(IsDisplayListMode()))
        return true;
    if (!IsDisplayListMode()) {
        if ((bSurface && (!PeekSurfaceModel() || PeekSurfaceModel()->IsNull())) || (bVectors && RareLists().m_pVectorModel->IsNull())
            || (bContours && RareLists().m_pContourModel->IsNull()))
            return true;
    }
    if (bSurface)
        return !(m_bGeometryBuilt && m_bValuesBuilt && m_bThresholdBuilt);
    if (bVectors)
        return !(m_bGeometryBuilt && m_bValuesBuilt && m_bThresholdBuilt && m_bVectorsBuilt);
    if (bContours)
        return !(m_bColormapBuilt && m_bValuesBuilt && m_bGeometryBuilt);
    return false;
}

void CSurface::UpdateGeometry()
{
    TouchState();
    // The build gives the points the surface's data gives at the frame's
    // time (ExtendBoundsUnbuilt): its own invalidations below change no
    // bounds a fit took from the data or from an earlier build at that time.
    const COwnBuildScope qOwnBuild(this);
    const double t = FrameTime(OwnerViewId(), OwnerSimulationId());
    const bool bSurface = IsSurfaceMode();
    const bool bVectors = IsVectorShown();
    const bool bContours = IsContourShown();
    bool bModelMissing = false;
    if (!IsDisplayListMode())
        bModelMissing = (bSurface && (!PeekSurfaceModel() || PeekSurfaceModel()->IsNull())) || (bVectors && RareLists().m_pVectorModel->IsNull())
            || (bContours && RareLists().m_pContourModel->IsNull());
    const int nPath = int(IsDisplayListMode());
    const bool bPathChanged = m_nBuiltPath != -1 && m_nBuiltPath != nPath;
    bool bValuesOnly = false;
    if (!SameTime(t, GetTimeCode()) || bModelMissing || bPathChanged) {
        // Another time over the same grid: only what the values give.
        bValuesOnly = !bModelMissing && !bPathChanged && KeepsGeometryAt(t);
        if (bValuesOnly) {
            InvalidateScalarRange();
            InvalidateThreshold();
            InvalidateVectors();
            InvalidateColormap();
        } else {
            Invalidate();
        }
        StoreTimeCode(t);
    }
    m_nBuiltPath = qint8(nPath);
    const int nVectorRepeat = IsDisplayListMode() ? 1 : 5;
    SBuildGrid sBuildGrid;
    const CSurface* pOuterOwner = t_pBuildOwner;
    SBuildGrid* pOuterGrid = t_pBuildGrid;
    t_pBuildOwner = this;
    t_pBuildGrid = &sBuildGrid;
    const auto qBuildGrid = qScopeGuard([pOuterOwner, pOuterGrid] {
        t_pBuildOwner = pOuterOwner;
        t_pBuildGrid = pOuterGrid;
    });
    auto Build = [&]() {
        if (bSurface) {
            m_bBuildFoundNoGrid = false;
            if (!m_bGeometryBuilt && !(m_bScratchGeometryCurrent && m_nScratchFlags == ScratchBuildFlags()))
                BuildSurfaceGeometry();
            if (!m_bValuesBuilt && !ScratchValuesCurrent())
                BuildColorValues(1);
            const bool bNoGrid = std::exchange(m_bBuildFoundNoGrid, false);
            // A lattice left empty for want of its grid has no vertex to
            // give a triple: no lists are made for one (a zone whose grid
            // file is missing made them for each of its faces).
            if (!m_bThresholdBuilt && bNoGrid)
                DropThresholdValues();
            else if (!m_bThresholdBuilt)
                BuildThresholdValues(1);
        }
        if (bVectors) {
            if (!m_bGeometryBuilt)
                BuildVectorGeometry();
            if (!m_bValuesBuilt)
                BuildColorValues(nVectorRepeat);
            if (!m_bThresholdBuilt)
                BuildThresholdValues(nVectorRepeat);
            if (!m_bVectorsBuilt)
                BuildVectorValues(nVectorRepeat);
        }
        if (bContours) {
            if (!m_bValuesBuilt) {
                BuildColorValues(1);
                BuildContourLines();
            } else if (!m_bGeometryBuilt || !m_bColormapBuilt) {
                BuildContourLines();
            }
            if (!m_bThresholdBuilt)
                BuildThresholdValues(1);
        }
    };
    Build();
    // The new step's holes hide other points: the bounds and picks change.
    if (bValuesOnly && (bSurface || bVectors) && !HidesAsGeometry(bVectors ? nVectorRepeat : 1)) {
        Invalidate();
        Build();
    }
    // Nothing to draw (a zone without its grid): settled now, as its draw
    // would settle it. Unsettled it stayed stale, and a frame whose builds
    // ran out leaves the stale drawables out: a view of 32,000 such zones
    // built them again at every round and never finished a frame.
    if (DrawsNoLattice())
        SettleSurfaceLists();
    ShareBuiltLists();
}

bool CSurface::ScratchValuesCurrent() const
{
    return m_bScratchValuesCurrent && m_nScratchValueFlags == ScratchBuildFlags() && m_pLists
           && qint64(m_pLists->Values().size()) == RowCount() * ColumnCount();
}

quint8 CSurface::ScratchBuildFlags() const
{
    return quint8((m_bDrawOutlines ? 1 : 0) | (m_bDrawShaded ? 2 : 0) | (m_bDrawWireframe ? 4 : 0)
                  | (m_bShowHoles ? 8 : 0) | (m_bDisplayOnNodes ? 16 : 0));
}

QExplicitlySharedDataPointer<CSurface::SGeometrySource>
CSurface::ShareGeometrySource(const QVector<double>& qLevels, std::shared_ptr<const STransform> pTransform)
{
    thread_local QExplicitlySharedDataPointer<SGeometrySource> t_pLast;
    const SGeometrySource* p = t_pLast.data();
    if (!p || p->m_pTransform != pTransform || p->m_qLevels.size() != qLevels.size()
        || (!qLevels.isEmpty()
            && std::memcmp(p->m_qLevels.constData(), qLevels.constData(), size_t(qLevels.size()) * sizeof(double)) != 0)) {
        QExplicitlySharedDataPointer<SGeometrySource> pNew(new SGeometrySource);
        pNew->m_qLevels = qLevels;
        pNew->m_pTransform = std::move(pTransform);
        t_pLast = pNew;
    }
    return t_pLast;
}

void CSurface::DropGeometryLevels()
{
    if (m_pLists && m_pLists->m_pGeometrySource && !m_pLists->m_pGeometrySource->m_qLevels.isEmpty())
        EditLists().m_pGeometrySource = ShareGeometrySource(QVector<double>(), m_pLists->m_pGeometrySource->m_pTransform);
}

void CSurface::KeepGeometryLevels(const QVector<char>& qHidden, std::shared_ptr<const STransform> pTransform)
{
    // The record this thread kept last serves again for the same item and
    // time under the same grid manager records and transform (the faces of
    // a zone, built one after the other): the levels it holds are those a
    // look-up would give, and no levels are read, compared or copied.
    // Levels from an installed source have no such count: they are read
    // each time.
    struct SLastSource
    {
        QExplicitlySharedDataPointer<SGeometrySource> m_pSource;
        const SSurfaceServices* m_pServices = nullptr;
        SItemLookup m_sLookup;
    };
    thread_local SLastSource t_sLast;
    const SSurfaceServices& s = SurfaceServices();
    const bool bCounted = !s.m_fnGridLevels && !s.m_fnGetGrids && OwnerItemId() != -1;
    const SItemLookup sLookup{bCounted ? CDisplayGridScope::Changes() : 0, OwnerSimulationId(), OwnerItemId(),
                              GetTimeCode()};
    if (bCounted && t_sLast.m_pSource && t_sLast.m_pServices == &s && t_sLast.m_sLookup == sLookup
        && t_sLast.m_pSource->m_pTransform == pTransform) {
        EditLists().m_pGeometrySource = t_sLast.m_pSource;
    } else {
        EditLists().m_pGeometrySource =
            ShareGeometrySource(SharedLevels(s.GridLevels(OwnerSimulationId(), OwnerItemId(), GetTimeCode())),
                                std::move(pTransform));
        if (bCounted)
            t_sLast = {Lists().m_pGeometrySource, &s, sLookup};
    }
    if (std::find(qHidden.begin(), qHidden.end(), char(1)) != qHidden.end())
        RareLists().m_qGeometryHidden = qHidden;
    else if (HoldsRareLists())
        m_pLists->m_pRare->m_qGeometryHidden = QVector<char>();
}

bool CSurface::KeepsGeometryAt(double dTime) const
{
    const SGeometrySource* p = Lists().m_pGeometrySource.data();
    if (!m_bGeometryBuilt || !p || p->m_qLevels.isEmpty() || OwnerItemId() == -1 || !p->m_pTransform)
        return false;
    if (SurfaceServices().GridLevels(OwnerSimulationId(), OwnerItemId(), dTime) != p->m_qLevels)
        return false;
    return GetGridTransformAt(dTime).m_dMatrix == p->m_pTransform->m_dMatrix;
}

STransform CSurface::GetGridTransformAt(double) const
{
    return STransform();
}

std::shared_ptr<const STransform> CSurface::SharedGridTransformAt(double dTime) const
{
    return SharedTransform(GetGridTransformAt(dTime));
}

bool CSurface::HidesAsGeometry(int r) const
{
    // Arrows take every point, their thresholds only an outline's border.
    if (IsVectorShown() && m_bDrawOutlines)
        return false;
    if (!m_bThresholdChannel[2])
        return RareLists().m_qGeometryHidden.isEmpty();
    const qint64 nr = RowCount();
    const qint64 nc = ColumnCount();
    const qint64 n = nr * nc;
    const QVector<char>& qGeometryHidden = RareLists().m_qGeometryHidden;
    if (qint64(Lists().Shape().m_qThreshold.size()) < n * r || (!qGeometryHidden.isEmpty() && qint64(qGeometryHidden.size()) != n))
        return false;
    const DVector3D* pThreshold = Lists().Shape().m_qThreshold.constData();
    const char* pHidden = qGeometryHidden.isEmpty() ? nullptr : qGeometryHidden.constData();
    for (qint64 a = 1; a <= nr; ++a)
        for (qint64 b = 1; b <= nc; ++b) {
            // Interior points of an outline are neither built nor hidden.
            if (m_bDrawOutlines && a > 1 && a < nr && b > 1 && b < nc)
                continue;
            const qint64 v = (a - 1) * nc + (b - 1);
            if ((pThreshold[v * r].z != 1.0) != (pHidden && pHidden[v] != 0))
                return false;
        }
    return true;
}

void CSurface::StartBuild(bool bClearBounds, const STransform* pTransform)
{
    StartBuildLists(bClearBounds);
    m_modelMatrix = pTransform ? pTransform->m_qMatrixF : GetGridTransform().m_qMatrixF;
}

void CSurface::StartBuildLists(bool bClearBounds)
{
    // The lists change from here on: what they held for the picks goes
    // (every build ends in FinishBounds or EmptyGeometry, which let go of
    // it too).
    DropPendingPicks();
    m_bScratchGeometryCurrent = false;
    if (bClearBounds) {
        // A tree still to be made spans the bounds the last build left.
        SettlePickBounds();
        m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
        m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    }
}

double CSurface::PointTolerance() const
{
    if (m_bDisplayOnNodes || m_bCellGridInUse)
        return 0.0;
    return SurfaceServices().CellPointTolerance(OwnerSimulationId(), OwnerItemId());
}

bool CSurface::GetSurfaceRow(DVector3D* p, qint64 a, qint64 b0, qint64 b1, IGrid* pGrid, double dTolerance) const
{
    bool bAll = true;
    for (qint64 b = b0; b <= b1; ++b) {
        bool bValid = false;
        GetSurfacePoint(p[b - b0], a, b, bValid, pGrid, dTolerance);
        bAll = bAll && bValid;
    }
    return bAll;
}

bool CSurface::GetSurfaceLattice(DVector3D* p, qint64 nr, qint64 nc, IGrid* pGrid, double dTolerance) const
{
    bool bAll = true;
    for (qint64 a = 1; a <= nr; ++a)
        bAll = GetSurfaceRow(p + (a - 1) * nc, a, 1, nc, pGrid, dTolerance) && bAll;
    return bAll;
}

void CSurface::FinishBounds(const STransform* pTransform)
{
    DropPendingPicks();
    DropPickJob();
    // Nothing is picked from most surfaces (none during an import): their
    // trees are made when a pick first asks for them.
    FinishPickBoundsOnUse(pTransform);
}

// The picks of one geometry build filed into a tree of their own, on a pool
// thread or by the first caller that needs them before a thread took them.
// (Counted in place: the surface's lists keep one word for it.)
struct CSurface::SPickJob : QSharedData
{
    std::unique_ptr<SPendingPicks> m_pPicks;
    CGLItemTree m_qTree;
    qint64 m_nDrawableId = -1;
    enum State_e { Waiting = 0, Filing, Done, Dropped };
    std::atomic<int> m_nState{Waiting};
    std::mutex m_qMutex;
    std::condition_variable m_qDone;

    // Files the picks when no one has started or dropped them; true when
    // this call did.
    bool Run()
    {
        int nWaiting = Waiting;
        if (!m_nState.compare_exchange_strong(nWaiting, Filing))
            return false;
        FilePicks(*m_pPicks, m_qTree, m_nDrawableId);
        m_pPicks.reset();
        {
            std::lock_guard<std::mutex> qLock(m_qMutex);
            m_nState = Done;
        }
        m_qDone.notify_all();
        return true;
    }
    void Wait()
    {
        if (Run())
            return;
        std::unique_lock<std::mutex> qLock(m_qMutex);
        m_qDone.wait(qLock, [this]() { return m_nState.load() == Done; });
    }
};

void CSurface::StartPickJob(std::unique_ptr<SPendingPicks> p)
{
    const QExplicitlySharedDataPointer<SPickJob> pJob(new SPickJob);
    pJob->m_pPicks = std::move(p);
    pJob->m_nDrawableId = CDrawable::GetId();
    pJob->m_qTree.SetBounds(m_boundsMin, m_boundsMax);
    RareLists().m_pPickJob = pJob;
    GlobalThreadPool()->start(QRunnable::create([pJob]() { pJob->Run(); }));
}

// The geometry of a build that found nothing to show. Only lists already
// made are emptied: a surface that never builds makes none.
void CSurface::EmptyGeometry()
{
    m_nPackedPositions = 0;
    if (m_pLists) {
        SBuiltLists& l = EditLists();
        l.m_qPositions.clear();
        l.EditShape().ClearIndices();
    }
    DropPendingPicks();
    DropPickJob();
    ClearPickTree();
    DropGeometryLevels();
}

void CSurface::DropPickJob()
{
    if (!PeekPickJob())
        return;
    // A thread filing them finishes into the job it holds, which then goes.
    int nWaiting = SPickJob::Waiting;
    RareLists().m_pPickJob->m_nState.compare_exchange_strong(nWaiting, SPickJob::Dropped);
    RareLists().m_pPickJob.reset();
}

CGLItemTree* CSurface::GetPickTree()
{
    if (PeekPickJob()) {
        const QExplicitlySharedDataPointer<SPickJob> p = std::move(RareLists().m_pPickJob);
        p->Wait();
        PickTree().Swap(p->m_qTree);
        // A display state read meanwhile may have given it another id.
        PickTree().SetDrawableId(CDrawable::GetId());
    }
    if (m_pLists && PicksPending()) {
        const SPendingPicks q = PendingFromLists();
        DropPendingPicks();
        FilePicks(q, PickTree(), CDrawable::GetId());
    }
    return &PickTree();
}

CSurface::SPendingPicks CSurface::PendingFromLists() const
{
    const SBuiltLists& l = Lists();
    SPendingPicks q;
    q.m_qPositions = Positions();
    q.m_nColumns = m_nPendingColumns;
    q.m_nRows = q.m_qPositions.size() / m_nPendingColumns;
    q.m_qEdges = l.EdgeIndices();
    q.m_qOutline = l.OutlineIndices();
    q.m_qHidden = RareLists().m_qGeometryHidden;
    if (const SGeometrySource* p = l.m_pGeometrySource.data())
        if (p->m_pTransform && !p->m_pTransform->m_bIdentity)
            q.m_pTransform = p->m_pTransform;
    q.m_bOutlines = (m_nPendingFlags & PendingOutlines) != 0;
    q.m_bWireframe = (m_nPendingFlags & PendingWireframe) != 0;
    q.m_bShaded = (m_nPendingFlags & PendingShaded) != 0;
    return q;
}

namespace {

// The single-precision triples of n points packed two to a DVector3D
// (memcpy: the bytes are read and written as what they hold).
constexpr int PackedEntries(int n)
{
    return (n + 1) / 2;
}

// Whether two points are the same bits (three words compared in place).
bool SamePointBits(const DVector3D& a, const DVector3D& b)
{
    quint64 u[3], v[3];
    std::memcpy(u, &a, sizeof u);
    std::memcpy(v, &b, sizeof v);
    return ((u[0] ^ v[0]) | (u[1] ^ v[1]) | (u[2] ^ v[2])) == 0;
}

// Whether a float holds each coordinate as it is (its bits back from a float).
bool FloatHoldsPoint(const DVector3D& p)
{
    using PointBlock::FloatHolds;
    return FloatHolds(p.x) && FloatHolds(p.y) && FloatHolds(p.z);
}

// A small zone's points as one list that the surfaces over that zone keep
// as their positions (the faces, conditions and envelope faces of a zone
// held twelve lists of their own, each border point in two or three of
// them), in the form of grid/pointblock.h: the grid's storage keeps the
// same list where it holds its points so.
constexpr int ZoneBlockHeader = PointBlock::HeaderEntries;
constexpr qint64 ZoneBlockPoints = PointBlock::MaxPoints;
using SZoneBlockBox = PointBlock::SBox;

SZoneBlockBox ZoneBlockBox(const QVector<DVector3D>& q)
{
    return PointBlock::BoxOf(q);
}

// The place of the point at ijk in the block's packed bytes, counted from
// the box's low corner (outside the box too: the place a walk steps by).
// (Indexes as three words, i first.)
qint64 ZoneBlockPlace(const SZoneBlockBox& b, const qint64* ijk)
{
    return (ijk[0] - b.m_nLow[0])
        + qint64(b.m_nSize[0]) * ((ijk[1] - b.m_nLow[1]) + qint64(b.m_nSize[1]) * (ijk[2] - b.m_nLow[2]));
}

bool WithinZoneBlock(const SZoneBlockBox& b, const qint64* ijk)
{
    const qint64 i = ijk[0] - b.m_nLow[0], j = ijk[1] - b.m_nLow[1], k = ijk[2] - b.m_nLow[2];
    return i >= 0 && j >= 0 && k >= 0 && i < b.m_nSize[0] && j < b.m_nSize[1] && k < b.m_nSize[2];
}

DVector3D ZoneBlockPoint(const QVector<DVector3D>& q, qint64 nPlace)
{
    return PointBlock::PointAt(q, nPlace);
}

// The block of every point of the grid, or an empty list where it has more
// than ZoneBlockPoints or a float does not hold one as it is.
QVector<DVector3D> ReadZoneBlock(IGrid* pGrid)
{
    const IVector3D nLow = pGrid->GetMinIJK();
    const IVector3D nHigh = pGrid->GetMaxIJK();
    const qint64 ni = nHigh.i - nLow.i + 1, nj = nHigh.j - nLow.j + 1, nk = nHigh.k - nLow.k + 1;
    if (ni < 1 || nj < 1 || nk < 1 || ni * nj * nk > ZoneBlockPoints
        || !pGrid->ContainsIJK(nLow.i, nLow.j, nLow.k) || !pGrid->ContainsIJK(nHigh.i, nHigh.j, nHigh.k))
        return QVector<DVector3D>();
    const qint64 n = ni * nj * nk;
    // (Room for the grid's points, not cleared: the grid writes each. A
    // table of ZoneBlockPoints points was cleared for every zone.)
    const int nPoints = int(n);
    QVarLengthArray<DVector3D, ZoneBlockPoints> qPoints(nPoints);
    for (qint64 k = 0; k < nk; ++k)
        pGrid->GetPointsInPlane(IVector3D(nLow.i, nLow.j, nLow.k + k), 0, ni, 1, nj, qPoints.data() + k * ni * nj);
    for (qint64 v = 0; v < n; ++v)
        if (!FloatHoldsPoint(qPoints[v]))
            return QVector<DVector3D>();
    return PointBlock::Packed(nLow, IVector3D(ni, nj, nk), [&qPoints](qint64 v, float* f) {
        f[0] = float(qPoints[v].x);
        f[1] = float(qPoints[v].y);
        f[2] = float(qPoints[v].z);
    });
}

} // namespace

bool CSurface::TakeZoneBlock(IGrid* pGrid, const DVector3D* p, qint64 nr, qint64 nc)
{
    // The block made last on this thread (a zone's surfaces are built one
    // after the other), and the grid whose block could not be made, under
    // the grid manager's records of then: its other surfaces try no more.
    struct SKept
    {
        QVector<DVector3D> m_qBlock;
        const IGrid* m_pNone = nullptr;
        quint64 m_nNoneChanges = 0;
    };
    thread_local SKept t_sKept;
    // Every vertex the block's point at its indexes, bit for bit.
    const auto Holds = [&](const QVector<DVector3D>& q) {
        SZoneBlockWalk w;
        if (q.size() < ZoneBlockHeader || !ZoneBlockWalk(q, nr, nc, w))
            return false;
        for (qint64 a = 0; a < nr; ++a)
            for (qint64 b = 0; b < nc; ++b) {
                const DVector3D d = ZoneBlockPoint(q, w.m_nBase + a * w.m_nRowStep + b * w.m_nColumnStep);
                if (!SamePointBits(d, p[a * nc + b]))
                    return false;
            }
        return true;
    };
    if (!Holds(t_sKept.m_qBlock)) {
        // (Points of its own that no block holds, a grid too large for one:
        // nothing is read.)
        for (qint64 v = 0; v < nr * nc; ++v)
            if (!FloatHoldsPoint(p[v]))
                return false;
        const IVector3D nSize = pGrid->GetMaxIJK() - pGrid->GetMinIJK() + IVector3D(1, 1, 1);
        if (nSize.i * nSize.j * nSize.k > ZoneBlockPoints)
            return false;
        const quint64 nChanges = CDisplayGridScope::Changes();
        if (pGrid == t_sKept.m_pNone && nChanges == t_sKept.m_nNoneChanges)
            return false;
        // (The storage's own list where it keeps its points so: read from
        // nothing, shared rather than copied.)
        QVector<DVector3D> q = PackedStoragePoints(pGrid);
        if (!Holds(q))
            q = ReadZoneBlock(pGrid);
        if (!Holds(q)) {
            t_sKept.m_pNone = pGrid;
            t_sKept.m_nNoneChanges = nChanges;
            return false;
        }
        t_sKept.m_qBlock = std::move(q);
    }
    EditLists().m_qPositions = t_sKept.m_qBlock;
    m_nPackedPositions = quint16(InZoneBlock | quint16(nr * nc));
    m_nPendingColumns = qint32(nc);
    return true;
}

class CSurface::CPositionReader
{
public:
    explicit CPositionReader(const CSurface& s)
    {
        const QVector<DVector3D>& q = s.Lists().m_qPositions;
        if (s.m_nPackedPositions == 0) {
            m_pPoints = q.constData();
            return;
        }
        m_pBytes = reinterpret_cast<const char*>(q.constData());
        if (!s.PositionsInZoneBlock())
            return;
        m_pBytes = reinterpret_cast<const char*>(q.constData() + ZoneBlockHeader);
        m_nColumns = s.m_nPendingColumns;
        SZoneBlockWalk w;
        s.ZoneBlockWalk(q, s.PackedCount() / m_nColumns, m_nColumns, w);
        m_nBase = w.m_nBase;
        m_nRowStep = w.m_nRowStep;
        m_nColumnStep = w.m_nColumnStep;
    }
    DVector3D At(int v) const
    {
        if (m_pPoints)
            return m_pPoints[v];
        qint64 nPlace = v;
        if (m_nColumns != 0) {
            const qint64 a = v / m_nColumns;
            nPlace = m_nBase + a * m_nRowStep + (v - a * m_nColumns) * m_nColumnStep;
        }
        float f[3];
        std::memcpy(f, m_pBytes + nPlace * qint64(sizeof f), sizeof f);
        return DVector3D(double(f[0]), double(f[1]), double(f[2]));
    }

private:
    const DVector3D* m_pPoints = nullptr;
    const char* m_pBytes = nullptr;
    // In the zone's block (0: packed one after the other).
    qint64 m_nColumns = 0;
    qint64 m_nBase = 0;
    qint64 m_nRowStep = 0;
    qint64 m_nColumnStep = 0;
};

template <typename F>
void CSurface::VisitKeptPoints(const F& fnPoint) const
{
    const QVector<DVector3D>& q = Lists().m_qPositions;
    const int n = PackedCount();
    constexpr qint64 nPoint = 3 * qint64(sizeof(float));
    if (!PositionsInZoneBlock()) {
        const char* pBytes = reinterpret_cast<const char*>(q.constData());
        for (int i = 0; i < n; ++i)
            fnPoint(pBytes + i * nPoint);
        return;
    }
    const char* pBytes = reinterpret_cast<const char*>(q.constData() + ZoneBlockHeader);
    const qint64 nc = m_nPendingColumns;
    const qint64 nr = n / nc;
    SZoneBlockWalk w;
    ZoneBlockWalk(q, nr, nc, w);
    for (qint64 a = 0; a < nr; ++a) {
        const qint64 nRow = w.m_nBase + a * w.m_nRowStep;
        for (qint64 b = 0; b < nc; ++b)
            fnPoint(pBytes + (nRow + b * w.m_nColumnStep) * nPoint);
    }
}

void CSurface::UnpackPositions(DVector3D* p) const
{
    VisitKeptPoints([&p](const char* pPoint) {
        float f[3];
        std::memcpy(f, pPoint, sizeof f);
        *p++ = DVector3D(double(f[0]), double(f[1]), double(f[2]));
    });
}

void CSurface::UnpackFloatPositions(float* pOut, const DVector3D& dOrigin) const
{
    // The triples as they are kept where the origin is zero (a float less
    // +0.0, through a double, is that float: the lists hold no signalling
    // values, every one made by a conversion).
    static const DVector3D s_dZero(0.0, 0.0, 0.0);
    const bool bAsKept = std::memcmp(&dOrigin, &s_dZero, sizeof dOrigin) == 0;
    VisitKeptPoints([&](const char* pPoint) {
        if (bAsKept) {
            std::memcpy(pOut, pPoint, 3 * sizeof(float));
        } else {
            float f[3];
            std::memcpy(f, pPoint, sizeof f);
            pOut[0] = float(double(f[0]) - dOrigin.x);
            pOut[1] = float(double(f[1]) - dOrigin.y);
            pOut[2] = float(double(f[2]) - dOrigin.z);
        }
        pOut += 3;
    });
}

bool CSurface::PackPositions(const DVector3D* p, int n)
{
    if (n <= 0 || n > BuiltOnStack)
        return false;
    for (int i = 0; i < n; ++i)
        if (!FloatHoldsPoint(p[i]))
            return false;
    DVector3D qPacked[PackedEntries(BuiltOnStack)];
    char* pBytes = reinterpret_cast<char*>(qPacked);
    std::memset(pBytes, 0, sizeof qPacked);
    for (int i = 0; i < n; ++i) {
        const float f[3] = {float(p[i].x), float(p[i].y), float(p[i].z)};
        std::memcpy(pBytes + size_t(i) * sizeof f, f, sizeof f);
    }
    // (Equal packed lists are equal points: shared as any like list.)
    SetLikeList<DVector3D, 12>(EditLists().m_qPositions, qPacked, PackedEntries(n));
    m_nPackedPositions = quint16(n);
    return true;
}

const QVector<DVector3D>& CSurface::Positions() const
{
    if (m_nPackedPositions == 0)
        return Lists().m_qPositions;
    thread_local QVector<DVector3D> t_qUnpacked;
    t_qUnpacked.resize(PackedCount());
    UnpackPositions(t_qUnpacked.data());
    return t_qUnpacked;
}

const QVector<DVector3D>& CSurface::KeptPositions() const
{
    if (m_nPackedPositions == 0)
        return Lists().m_qPositions;
    // (A read that keeps them: the lists exist, as the build made them.)
    CSurface& s = const_cast<CSurface&>(*this);
    QVector<DVector3D> q(PackedCount());
    UnpackPositions(q.data());
    s.m_nPackedPositions = 0;
    s.EditLists().m_qPositions = std::move(q);
    return Lists().m_qPositions;
}

void CSurface::UnpackZoneBlock()
{
    if (PositionsInZoneBlock())
        KeptPositions();
}

QVector<DVector3D>& CSurface::EditPositions()
{
    KeptPositions();
    return EditLists().m_qPositions;
}

void CSurface::ComputeCellNormals(qint64 nr, qint64 nc, int nStride)
{
    CellNormals(Positions().constData(), EditLists().EditShape().m_qNormals.data(), nr, nc, nStride);
}

void CSurface::CellNormals(const DVector3D* pPositions, DVector3D* pNormals, qint64 nr, qint64 nc, int nStride)
{
    const qint64 n = nr * nc;
    if (nr < 2 || nc < 2) {
        std::fill(pNormals, pNormals + n * nStride, DVector3D(0, 0, 1));
        return;
    }
    auto P = [&](qint64 a, qint64 b) -> const DVector3D& { return pPositions[((a - 1) * nc + (b - 1)) * nStride]; };
    // A point takes the normal of the cell it starts, the last row and
    // column that of the cell before: each cell's is made once, a row of
    // cells at a time (the last row of points takes the row before's).
    QVarLengthArray<DVector3D, 64> qCells(static_cast<int>(nc - 1));
    // A cell's normal follows from the four edges its two triangles take
    // from its corners (TriangleNormal reads only those): a cell whose edges
    // are those of the last one, bit for bit, has its normal (the cells of
    // a regular lattice, and the faces of blocks placed alike).
    struct SLastCell
    {
        double m_dEdges[12] = {};
        DVector3D m_dNormal;
        bool m_bKept = false;
    };
    thread_local SLastCell t_sLastCell;
    SLastCell& sLast = t_sLastCell;
    for (qint64 a = 1; a <= nr; ++a) {
        if (a < nr)
            for (qint64 b0 = 1; b0 < nc; ++b0) {
                const DVector3D& p00 = P(a, b0);
                const DVector3D& p10 = P(a + 1, b0);
                const DVector3D& p01 = P(a, b0 + 1);
                const DVector3D& p11 = P(a + 1, b0 + 1);
                const double dEdges[12] = {p10.x - p00.x, p10.y - p00.y, p10.z - p00.z, p01.x - p00.x,
                                           p01.y - p00.y, p01.z - p00.z, p01.x - p11.x, p01.y - p11.y,
                                           p01.z - p11.z, p10.x - p11.x, p10.y - p11.y, p10.z - p11.z};
                if (!sLast.m_bKept || std::memcmp(dEdges, sLast.m_dEdges, sizeof dEdges) != 0) {
                    sLast.m_dNormal = CellNormal(p00, p10, p01, p11);
                    std::memcpy(sLast.m_dEdges, dEdges, sizeof dEdges);
                    sLast.m_bKept = true;
                }
                qCells[int(b0 - 1)] = sLast.m_dNormal;
            }
        for (qint64 b = 1; b <= nc; ++b) {
            const DVector3D& dNormal = qCells[int(std::min(b, nc - 1) - 1)];
            const qint64 v = ((a - 1) * nc + (b - 1)) * nStride;
            for (int r = 0; r < nStride; ++r)
                pNormals[v + r] = dNormal;
        }
    }
}

void CSurface::BuildSurfaceGeometry()
{
    StartBuildLists(true);
    SBuildGrid* pBuild = t_pBuildOwner == this ? t_pBuildGrid : nullptr;
    if (pBuild)
        pBuild->m_bFirstPoint = false;
    SGridHold qHold;
    IGrid* pGrid = getDisplayGrid(qHold.m_qGrids);
    // The transform is read once for the build (a look-up of the item),
    // after the grid: in a walk over the view the first look-up of a zone's
    // grid gives back the last zone's, which changes the grid manager's
    // records, and the transform read after it serves the zone's other
    // faces (SharedGridTransformAt).
    std::shared_ptr<const STransform> pTransform = SharedGridTransformAt(GetTimeCode());
    const STransform& sTransform = *pTransform;
    m_modelMatrix = sTransform.m_qMatrixF;
    m_bBuildFoundNoGrid = !pGrid;
    const qint64 nr = RowCount();
    const qint64 nc = ColumnCount();
    const qint64 n = nr * nc;
    if (!pGrid || n == 0 || !ListsFit(n, 24)) {
        if (n && !ListsFit(n, 24))
            CDebugLog::Instance().Print(QString("Surface of %1 x %2 points is too large to show").arg(nr).arg(nc), 0);
        EmptyGeometry();
        return;
    }
    const double dTolerance = PointTolerance();
    const int nPoints = int(n);
    // (A build over the lists' positions finds them as they were built:
    // a point outside the grid keeps what they held.)
    if (m_nPackedPositions != 0)
        KeptPositions();
    const TBuildList<DVector3D, 12> qPlaced(EditLists().m_qPositions, nPoints);
    // The lattice position of a surface vertex follows from its index: no
    // list is kept for it (the vector build fills its own).
    if (m_pLists && m_pLists->m_pRare)
        m_pLists->m_pRare->m_qLattice = QVector<DVector3D>();
    const SLatticeLists* pShared = SharedLatticeLists(nr, nc);
    const bool bShadedNormals = m_bDrawShaded && nr >= 2 && nc >= 2;
    // Shaded normals are filled as the points are (on the stack for a first
    // build of a small lattice); faces of one size and direction share them.
    std::optional<TBuildList<DVector3D, 6>> qShadedNormals;
    if (bShadedNormals)
        qShadedNormals.emplace(EditLists().EditShape().m_qNormals, nPoints);
    // The flags of a lattice not shared are written as its points are.
    float* pOutlineFlags = nullptr;
    if (pShared) {
        // (With the lattice's index lists: one record.)
        EditLists().EditShape().m_pIndices = pShared->m_pIndices;
        if (!bShadedNormals)
            EditLists().EditShape().m_qNormals = pShared->m_qUpNormals;
    } else {
        if (!bShadedNormals)
            SizeForBuild(EditLists().EditShape().m_qNormals, nPoints);
        QVector<float>& qFlags = EditLists().EditShape().EditIndices().m_qOutlineFlags;
        SizeForBuild(qFlags, nPoints);
        pOutlineFlags = qFlags.data();
    }
    std::unique_ptr<ISurfaceField> pHole;
    if (m_bShowHoles)
        pHole = HoleField(m_bDisplayOnNodes ? 1 : 2);
    // The points a hole field hides (none without one: no list is made).
    QVector<char> qHidden;
    if (pHole)
        qHidden = QVector<char>(nPoints, 0);

    // An outline takes the border alone; the interior points of a small
    // lattice are still placed (neither bounded nor picked nor drawn), so
    // that its positions are those of the face shaded or meshed, and shared
    // with them (ShareLikeList).
    const bool bPlaceInterior = n <= BatchVertices;
    DVector3D* pPositions = qPlaced.Data();
    // Every row whole: the lattice's points are read together.
    const bool bWholeRows = !m_bDrawOutlines || bPlaceInterior;
    const bool bLatticeInGrid = bWholeRows && GetSurfaceLattice(pPositions, nr, nc, pGrid, dTolerance);
    if (bLatticeInGrid && pBuild) {
        // (Read by the values' build that follows, for the extremes of a
        // plain colour.)
        pBuild->m_bFirstPoint = true;
        pBuild->m_dFirstPoint = pPositions[0];
    }
    // The bounds are widened point by point as ExtendBoundsByPoint widens
    // them, in locals, and stored once.
    DVector3D dLow = m_boundsMin, dHigh = m_boundsMax;
    for (qint64 a = 1; a <= nr; ++a) {
        // A row's points are read together (a point outside the grid stays
        // at the origin the list was made with).
        const bool bInteriorRow = m_bDrawOutlines && a > 1 && a < nr;
        DVector3D* pRow = pPositions + (a - 1) * nc;
        if (!bWholeRows && !bInteriorRow) {
            GetSurfaceRow(pRow, a, 1, nc, pGrid, dTolerance);
        } else if (!bWholeRows) {
            bool bValid = false;
            GetSurfacePoint(pRow[0], a, 1, bValid, pGrid, dTolerance);
            if (nc > 1)
                GetSurfacePoint(pRow[nc - 1], a, nc, bValid, pGrid, dTolerance);
        }
        const auto fnExtend = [&dLow, &dHigh](const DVector3D& p) {
            dLow = DVector3D(std::min(dLow.x, p.x), std::min(dLow.y, p.y), std::min(dLow.z, p.z));
            dHigh = DVector3D(std::max(dHigh.x, p.x), std::max(dHigh.y, p.y), std::max(dHigh.z, p.z));
        };
        if (!pOutlineFlags && !pHole) {
            // (A shared lattice without holes: the points in the order below,
            // with no test per point.)
            if (bInteriorRow) {
                fnExtend(pRow[0]);
                if (nc > 1)
                    fnExtend(pRow[nc - 1]);
            } else {
                for (qint64 b = 0; b < nc; ++b)
                    fnExtend(pRow[b]);
            }
            continue;
        }
        for (qint64 b = 1; b <= nc; ++b) {
            if (bInteriorRow && b > 1 && b < nc)
                continue;
            const int v = int((a - 1) * nc + (b - 1));
            if (pOutlineFlags)
                pOutlineFlags[v] = (a == 1 || a == nr || b == 1 || b == nc) ? 1.0f : 0.0f;
            if (pHole) {
                const IVector3D ijk = SurfaceIJK(a, b);
                qHidden[v] = pHole->ScalarAt(ijk.i, ijk.j, ijk.k) != 1.0;
                if (qHidden[v])
                    continue;
            }
            fnExtend(pPositions[v]);
        }
    }
    m_boundsMin = dLow;
    m_boundsMax = dHigh;

    // A first build of a small lattice keeps its points in its zone's
    // block, else packs them, where a float holds them (a grid of
    // single-precision coordinates, or round ones).
    const bool bInBlock = qPlaced.OnStack() && bLatticeInGrid && (m_bDisplayOnNodes || m_bCellGridInUse)
        && TakeZoneBlock(pGrid, pPositions, nr, nc);
    if (!bInBlock && (!qPlaced.OnStack() || !PackPositions(pPositions, nPoints)))
        qPlaced.Finish(EditLists().m_qPositions);
    if (bShadedNormals) {
        // (From the build's points: the list may hold them packed.)
        CellNormals(m_nPackedPositions != 0 ? pPositions : qAsConst(Lists().m_qPositions).constData(),
                    qShadedNormals->Data(), nr, nc, 1);
        // (Kept apart from the positions, so that those still find their
        // like.)
        qShadedNormals->Finish(EditLists().EditShape().m_qNormals);
    } else if (!pShared)
        std::fill(EditLists().EditShape().m_qNormals.begin(), EditLists().EditShape().m_qNormals.end(), DVector3D(0, 0, 1));

    // Two triangles per cell, one line strip along every lattice line and the
    // border as a closed loop.
    // (A shared lattice's are the record set above.)
    if (!pShared) {
        SLatticeIndexLists& l = EditLists().EditShape().EditIndices();
        BuildLatticeIndices(nr, nc, &l.m_qTriangles, &l.m_qEdges, &l.m_qOutline);
    }

    FinishBounds(&sTransform);
    if (n >= PickThreadVertices) {
        auto p = std::make_unique<SPendingPicks>();
        p->m_qPositions = Lists().m_qPositions;
        p->m_nColumns = nc;
        p->m_nRows = nr;
        p->m_qEdges = Lists().EdgeIndices();
        p->m_qOutline = Lists().OutlineIndices();
        if (std::find(qHidden.begin(), qHidden.end(), char(1)) != qHidden.end())
            p->m_qHidden = qHidden;
        if (!pTransform->m_bIdentity)
            p->m_pTransform = pTransform;
        p->m_bOutlines = m_bDrawOutlines;
        p->m_bWireframe = m_bDrawWireframe;
        p->m_bShaded = m_bDrawShaded;
        StartPickJob(std::move(p));
    } else {
        // The picks are filed from the lists themselves (PendingFromLists):
        // they keep what this build made until the next build starts.
        m_nPendingColumns = qint32(nc);
        m_nPendingFlags = quint8(PendingSet | (m_bDrawOutlines ? PendingOutlines : 0)
                                 | (m_bDrawWireframe ? PendingWireframe : 0) | (m_bDrawShaded ? PendingShaded : 0));
    }
    m_bScratchGeometryCurrent = true;
    m_nScratchFlags = ScratchBuildFlags();
    KeepGeometryLevels(qHidden, std::move(pTransform));
}

int CSurface::PendingPickKinds() const
{
    if (!m_pLists || PeekPickJob() || !PicksPending())
        return -1;
    // What FilePicks inserts: points (kind 1), segments of the strip (2)
    // and the lattice's triangles (4).
    const SBuiltLists& l = *m_pLists;
    const bool bOutlines = (m_nPendingFlags & PendingOutlines) != 0;
    const bool bWireframe = (m_nPendingFlags & PendingWireframe) != 0;
    const bool bShaded = (m_nPendingFlags & PendingShaded) != 0;
    const int n = PositionCount();
    if (RareLists().m_qGeometryHidden.size() == n && n > 0)
        return -1;
    int nKinds = 0;
    if (bOutlines ? !l.OutlineIndices().isEmpty() : n > 0)
        nKinds |= 1;
    const QVector<quint32>& qStrip = bOutlines ? l.OutlineIndices() : l.EdgeIndices();
    if ((bWireframe || bOutlines) && qStrip.size() >= 2)
        nKinds |= 2;
    if (bShaded && n / m_nPendingColumns >= 2 && m_nPendingColumns >= 2)
        nKinds |= 4;
    return nKinds;
}

void CSurface::FilePicks(const SPendingPicks& q, CGLItemTree& qTree, qint64 nDrawableId)
{
    // One pick vertex per surface vertex; the points, segments and triangles
    // name them by index, in the order a primitive stream of the same
    // vertices would file them.
    const int n = q.m_qPositions.size();
    qTree.SetDrawableId(nDrawableId);
    QVector<DVector3D> qPositions = q.m_qPositions;
    if (q.m_pTransform)
        for (int v = 0; v < n; ++v)
            qPositions[v] = Transformed(qAsConst(q.m_qPositions)[v], *q.m_pTransform);
    const quint32 nBase = qTree.AddLatticeVertices(qPositions, q.m_nColumns,
                                                   q.m_qHidden.size() == n ? q.m_qHidden : QVector<char>());
    const bool bLines = q.m_bWireframe || q.m_bOutlines;
    const QVector<quint32>& qStrip = q.m_bOutlines ? q.m_qOutline : q.m_qEdges;
    qTree.ReservePrimitives(q.m_bOutlines ? q.m_qOutline.size() : 0, bLines ? std::max(qStrip.size() - 1, 0) : 0, 0);
    if (!q.m_bOutlines) {
        qTree.InsertPoints(nBase, quint32(n));
    } else {
        for (int i = q.m_qOutline.size() - 1; i >= 0; --i)
            qTree.InsertPoint(nBase + q.m_qOutline[i]);
    }
    if (bLines) {
        for (int i = 1; i < qStrip.size(); ++i)
            qTree.InsertLine(nBase + qStrip[i - 1], nBase + qStrip[i]);
    }
    // The triangles are the lattice's (BuildLatticeIndices): the tree keeps
    // them as that rule.
    if (q.m_bShaded)
        qTree.InsertLatticeTriangles(nBase, q.m_nRows, q.m_nColumns);
    qTree.Build();
    qTree.Squeeze();
}

void CSurface::BuildColorValues(int r)
{
    m_bScratchValuesCurrent = false;
    ResetValueExtremes();
    // The geometry build just before found no grid (and left the cell-grid
    // flag as a look-up now would).
    if (m_bBuildFoundNoGrid)
        return;
    SGridHold qHold;
    IGrid* pGrid = getDisplayGrid(qHold.m_qGrids);
    const qint64 nr = RowCount();
    const qint64 nc = ColumnCount();
    const qint64 n = nr * nc;
    if (!pGrid || n == 0 || !ListsFit(n * r, 24))
        return;
    const double dTolerance = PointTolerance();
    const TBuildList<float, 8> qBuilt(EditLists().EditShape().m_qValues, int(n * r));
    std::unique_ptr<ISurfaceField> pColour = ColourField();
    ReadWithinLattice(pColour.get());
    std::unique_ptr<ISurfaceField> pHole;
    if (m_bShowHoles)
        pHole = HoleField(m_bDisplayOnNodes ? 1 : 2);
    float* pValues = qBuilt.Data();
    SValueExtremes e = ValueExtremes();
    const auto fnFinish = [&] {
        qBuilt.Finish(EditLists().EditShape().m_qValues);
        // The extremes and the local range they give in one store (one
        // record), which the update then finds as it is.
        StoreBuilt(GetTimeCode(), e.m_dMinValue, e.m_dMaxValue, e);
        UpdateColormapLocalRange(e.m_dMinValue, e.m_dMaxValue);
        if (r == 1) {
            m_bScratchValuesCurrent = true;
            m_nScratchValueFlags = ScratchBuildFlags();
        }
    };
    if (!pColour && !pHole) {
        // A plain colour: every vertex takes the one value GetSurfaceValue
        // gives without a field, and its extremes lie at the first vertex
        // (never left out), read once.
        const double x = GetSurfaceValue(1, 1, nullptr);
        if (!m_bDrawOutlines) {
            std::fill(pValues, pValues + n * r, float(x));
        } else {
            // An outline's border: its first and last rows whole, the ends
            // of the rows between.
            for (qint64 a = 1; a <= nr; ++a) {
                float* pRow = pValues + (a - 1) * nc * r;
                if (a == 1 || a == nr) {
                    std::fill(pRow, pRow + nc * r, float(x));
                } else {
                    std::fill(pRow, pRow + r, float(x));
                    std::fill(pRow + (nc - 1) * r, pRow + nc * r, float(x));
                }
            }
        }
        // A point outside the grid keeps what the extreme's point held
        // (nodes and cell grids): neither takes a new one then.
        const bool bMin = x < e.m_dMinValue;
        const bool bMax = x > e.m_dMaxValue;
        bool bValid = false;
        // The point as this build's geometry read it, else read now.
        const SBuildGrid* pBuild = t_pBuildOwner == this ? t_pBuildGrid : nullptr;
        const auto fnFirstPoint = [&](DVector3D& dPoint) {
            if (pBuild && pBuild->m_bFirstPoint) {
                dPoint = pBuild->m_dFirstPoint;
                bValid = true;
            } else {
                GetSurfacePoint(dPoint, 1, 1, bValid, pGrid, dTolerance);
            }
        };
        if (bMin) {
            e.m_dMinValue = x;
            fnFirstPoint(e.m_dMinPoint);
            if (bMax) {
                e.m_dMaxValue = x;
                if (bValid || !(m_bDisplayOnNodes || m_bCellGridInUse))
                    e.m_dMaxPoint = e.m_dMinPoint;
            }
        } else if (bMax) {
            e.m_dMaxValue = x;
            fnFirstPoint(e.m_dMaxPoint);
        }
        fnFinish();
        return;
    }
    // The points of the extremes are read once they are found, where every
    // point read gives one (cell centres, or a lattice inside the grid):
    // else, as a point outside the grid keeps the one before, at each new
    // extreme.
    const bool bPointsAfter = !(m_bDisplayOnNodes || m_bCellGridInUse) || LatticeInGrid(pGrid);
    qint64 nMinAt[2] = {0, 0};
    qint64 nMaxAt[2] = {0, 0};
    // A row's values (on the stack for the rows of a small lattice).
    QVarLengthArray<double, 64> qRow(static_cast<int>(nc)), qHoleRow(pHole ? static_cast<int>(nc) : 0);
    std::fill(qRow.begin(), qRow.end(), 0.0);
    std::fill(qHoleRow.begin(), qHoleRow.end(), 0.0);
    for (qint64 a = 1; a <= nr; ++a) {
        RowValues(pColour.get(), a, nc, qRow.data(), false);
        if (pHole)
            RowValues(pHole.get(), a, nc, qHoleRow.data(), true);
        for (qint64 b = 1; b <= nc; ++b) {
            if (m_bDrawOutlines && a > 1 && a < nr && b > 1 && b < nc)
                continue;
            const qint64 v = (a - 1) * nc + (b - 1);
            const double x = qRow[int(b - 1)];
            for (int i = 0; i < r; ++i)
                pValues[v * r + i] = float(x);
            if (pHole && qHoleRow[int(b - 1)] != 1.0)
                continue;
            if (x < e.m_dMinValue) {
                e.m_dMinValue = x;
                nMinAt[0] = a;
                nMinAt[1] = b;
                bool bValid = false;
                if (!bPointsAfter)
                    GetSurfacePoint(e.m_dMinPoint, a, b, bValid, pGrid, dTolerance);
            }
            if (x > e.m_dMaxValue) {
                e.m_dMaxValue = x;
                nMaxAt[0] = a;
                nMaxAt[1] = b;
                bool bValid = false;
                if (!bPointsAfter)
                    GetSurfacePoint(e.m_dMaxPoint, a, b, bValid, pGrid, dTolerance);
            }
        }
    }
    if (bPointsAfter) {
        bool bValid = false;
        if (nMinAt[0] > 0)
            GetSurfacePoint(e.m_dMinPoint, nMinAt[0], nMinAt[1], bValid, pGrid, dTolerance);
        // Every point read gives one here: the extremes at one point (all
        // of a face in a plain colour) take it from one read.
        if (nMaxAt[0] > 0 && nMaxAt[0] == nMinAt[0] && nMaxAt[1] == nMinAt[1])
            e.m_dMaxPoint = e.m_dMinPoint;
        else if (nMaxAt[0] > 0)
            GetSurfacePoint(e.m_dMaxPoint, nMaxAt[0], nMaxAt[1], bValid, pGrid, dTolerance);
    }
    fnFinish();
}

void CSurface::DropThresholdValues()
{
    if (m_pLists && !m_pLists->Threshold().isEmpty())
        EditLists().EditShape().m_qThreshold = QVector<DVector3D>();
    std::fill(std::begin(m_bThresholdChannel), std::end(m_bThresholdChannel), false);
    m_bThresholdUploaded = false;
}

void CSurface::BuildThresholdValues(int r)
{
    const qint64 nr = RowCount();
    const qint64 nc = ColumnCount();
    const qint64 n = nr * nc;
    if (!ListsFit(n * r, 24)) {
        EditLists().EditShape().m_qThreshold.clear();
        m_bThresholdUploaded = false;
        return;
    }
    // The drawable's threshold record has one entry: channel 0. Channel 2
    // carries the blanking values.
    // (GetThresholdFilter's one entry, read without making its list.)
    std::unique_ptr<ISurfaceField> pChannel[3];
    if (m_bThresholdEnable && Look().m_nThresholdVariableId != -1)
        pChannel[0] = LatticeField(Look().m_nThresholdVariableId);
    if (m_bShowHoles)
        pChannel[2] = HoleField(m_bDisplayOnNodes ? 1 : 2);
    for (int c = 0; c < 3; ++c)
        m_bThresholdChannel[c] = pChannel[c] != nullptr;
    if (!pChannel[0] && !pChannel[1] && !pChannel[2]) {
        // No channel in use: the program reads no triple, and every vertex
        // would have the same one. One is kept.
        EditLists().EditShape().m_qThreshold = QVector<DVector3D>();
        m_bThresholdUploaded = false;
        if (n > 0) {
            // Surfaces of one colormap keep the same triple: they share the
            // list (a write detaches it), so that the first frame of many
            // zones does not allocate one each.
            thread_local QVector<DVector3D> t_qKept;
            const double x = GetSurfaceValue(1, 1, nullptr);
            const DVector3D dTriple(x, x, x);
            if (t_qKept.isEmpty() || std::memcmp(&t_qKept.constFirst(), &dTriple, sizeof dTriple) != 0)
                t_qKept = QVector<DVector3D>(1, dTriple);
            EditLists().EditShape().m_qThreshold = t_qKept;
        }
        return;
    }
    // Triples that every vertex takes anew (no outline skips any) are
    // compared with those of the last build in place: a new step whose
    // holes are those of the last keeps the list and its upload.
    const bool bCompare = !m_bDrawOutlines && qint64(Lists().Shape().m_qThreshold.size()) == n * r;
    if (!bCompare) {
        EditLists().EditShape().m_qThreshold.resize(int(n * r));
        m_bThresholdUploaded = false;
    }
    DVector3D* pOut = bCompare ? nullptr : EditLists().EditShape().m_qThreshold.data();
    const DVector3D* pKept = Lists().Shape().m_qThreshold.constData();
    std::vector<double> qRows[3];
    for (std::vector<double>& q : qRows)
        q.resize(size_t(nc));
    for (qint64 a = 1; a <= nr; ++a) {
        for (int c = 0; c < 3; ++c)
            RowValues(pChannel[c].get(), a, nc, qRows[c].data(), false);
        for (qint64 b = 1; b <= nc; ++b) {
            if (m_bDrawOutlines && a > 1 && a < nr && b > 1 && b < nc)
                continue;
            const qint64 v = (a - 1) * nc + (b - 1);
            const size_t w = size_t(b - 1);
            const DVector3D t(qRows[0][w], qRows[1][w], qRows[2][w]);
            if (!pOut) {
                bool bSame = true;
                for (int i = 0; i < r && bSame; ++i)
                    bSame = std::memcmp(&pKept[v * r + i], &t, sizeof t) == 0;
                if (bSame)
                    continue;
                pOut = EditLists().EditShape().m_qThreshold.data();
                m_bThresholdUploaded = false;
            }
            for (int i = 0; i < r; ++i)
                pOut[v * r + i] = t;
        }
    }
}

void CSurface::BuildVectorValues(int r)
{
    const qint64 nr = RowCount();
    const qint64 nc = ColumnCount();
    const qint64 n = nr * nc;
    if (!ListsFit(n * r, 24)) {
        RareLists().m_qVectors.clear();
        return;
    }
    RareLists().m_qVectors.resize(int(n * r));
    std::unique_ptr<ISurfaceField> pField = SurfaceServices().GetField(Look().m_nVectorVariableId, OwnerSimulationId(),
                                                                       OwnerItemId(), WholeZoneBoxLow, WholeZoneBoxHigh,
                                                                       GetTimeCode());
    if (!pField) {
        // No vectors: arrows of no length rather than whatever the list held.
        std::fill(RareLists().m_qVectors.begin(), RareLists().m_qVectors.end(), DVector3D());
        return;
    }
    DVector3D* pOut = RareLists().m_qVectors.data();
    for (qint64 a = 1; a <= nr; ++a) {
        for (qint64 b = 1; b <= nc; ++b) {
            if (m_bDrawOutlines && a > 1 && a < nr && b > 1 && b < nc)
                continue;
            const qint64 v = (a - 1) * nc + (b - 1);
            const DVector3D d = DrawableVector(GetSurfaceVector(a, b, pField.get()));
            for (int i = 0; i < r; ++i)
                pOut[v * r + i] = d;
        }
    }
}

void CSurface::BuildVectorGeometry()
{
    StartBuild(true);
    const double dTolerance = SurfaceServices().CellPointTolerance(OwnerSimulationId(), OwnerItemId());
    SGridHold qHold;
    IGrid* pGrid = getDisplayGrid(qHold.m_qGrids);
    const qint64 nr = RowCount();
    const qint64 nc = ColumnCount();
    const qint64 n = nr * nc;
    const bool bLists = IsDisplayListMode();
    const int r = bLists ? 1 : 5;
    if (!pGrid || n == 0 || !ListsFit(n, std::max<qint64>(24 * r, 14 * 4))) {
        EmptyGeometry();
        return;
    }
    std::unique_ptr<ISurfaceField> pHole;
    if (m_bShowHoles)
        pHole = HoleField(m_bDisplayOnNodes ? 1 : 2);
    const int nVertices = int(n * r);
    EditPositions().resize(nVertices);
    EditLists().EditShape().m_qNormals.resize(nVertices);
    RareLists().m_qLattice.resize(nVertices);
    EditLists().EditShape().EditIndices().m_qOutlineFlags.fill(0.0f, nVertices);
    QVector<char> qHidden(int(n), 0);
    const bool bNodes = m_bDisplayOnNodes || m_bCellGridInUse;
    for (qint64 a = 1; a <= nr; ++a) {
        for (qint64 b = 1; b <= nc; ++b) {
            const qint64 p = (a - 1) * nc + (b - 1);
            const IVector3D ijk = SurfaceIJK(a, b);
            DVector3D dPoint;
            if (bNodes) {
                if (pGrid->ContainsIJK(ijk.i, ijk.j, ijk.k))
                    pGrid->GetPointAt(ijk, dPoint);
            } else {
                dPoint = pGrid->CellCenter(ijk.i, ijk.j, ijk.k, dTolerance);
            }
            if (pHole)
                qHidden[int(p)] = pHole->ScalarAt(ijk.i, ijk.j, ijk.k) != 1.0;
            if (!qHidden[int(p)])
                ExtendBoundsByPoint(dPoint);
            for (int role = 0; role < r; ++role) {
                EditLists().m_qPositions[int(p * r + role)] = dPoint;
                RareLists().m_qLattice[int(p * r + role)] = DVector3D(double(a - 1), double(b - 1), double(role));
            }
        }
    }
    static const quint32 s_nArrow[14] = {0, 1, 1, 2, 1, 3, 1, 4, 2, 3, 3, 4, 4, 2};
    SLatticeIndexLists& qIndices = EditLists().EditShape().EditIndices();
    qIndices.m_qEdges.resize(int(14 * n));
    quint32* pE = qIndices.m_qEdges.data();
    for (qint64 p = 0; p < n; ++p)
        for (quint32 o : s_nArrow)
            *pE++ = quint32(5 * p) + o;
    qIndices.m_qTriangles.clear();
    qIndices.m_qOutline.clear();
    ComputeCellNormals(nr, nc, r);

    FinishBounds();
    std::shared_ptr<const STransform> pTransform = SharedGridTransformAt(GetTimeCode());
    const STransform& t = *pTransform;
    for (qint64 a = 1; a <= nr; ++a) {
        for (qint64 b = 1; b <= nc; ++b) {
            const qint64 p = (a - 1) * nc + (b - 1);
            AddPickVertex(Lists().m_qPositions[int(p * r)], IVector3D(a, b, 0), 0, t, qHidden[int(p)] != 0);
        }
    }
    KeepGeometryLevels(qHidden, std::move(pTransform));
}

void CSurface::BuildContourLines()
{
    StartBuild(true);
    // The lines' values replace the surface's.
    m_bScratchValuesCurrent = false;
    // The lines take the positions: no lattice geometry is kept.
    DropGeometryLevels();
    EditPositions().clear();
    EditLists().EditShape().m_qValues.clear();
    RareLists().m_qContourPayloads.clear();
    EditLists().EditShape().ClearIndices();
    const qint64 n1 = GetRowPointCount();
    const qint64 n2 = GetColumnPointCount();
    if (n1 <= 1 || n2 <= 1) {
        if (!Lists().OutlineFlags().isEmpty())
            EditLists().EditShape().EditIndices().m_qOutlineFlags.clear();
        EditLists().EditShape().m_qNormals.clear();
        FinishBounds();
        return;
    }
    SGridHold qHold;
    IGrid* pGrid = getDisplayGrid(qHold.m_qGrids);
    const SSurfaceServices& s = SurfaceServices();
    std::unique_ptr<ISurfaceField> pColour = s.GetField(GetColorVariableId(), OwnerSimulationId(), OwnerItemId(), WholeZoneBoxLow,
                                                        WholeZoneBoxHigh, GetTimeCode());
    int nKind = s.VariableIndex(GetColorVariableId());
    if (nKind == -1)
        nKind = 1;
    std::unique_ptr<ISurfaceField> pHole = HoleField(nKind);

    // Levels from the colormap range, both ends included.
    const qint64 nCount = std::min<qint64>(Look().m_nContourCount, MaxContourCount);
    const double lo = SharedColormap().m_dMin;
    const double hi = SharedColormap().m_dMax;
    EditColormap([](SColormap& c) { c.m_bBindToLocal = false; });
    QVector<double> qLevels;
    if (nCount >= 1)
        for (qint64 k = 1; k <= nCount + 1; ++k)
            qLevels.append(lo + (double(k - 1) / double(nCount)) * (hi - lo));
    const double dLowest = qLevels.isEmpty() ? -DBL_MAX : qLevels.first();
    // The last level bounds the cells worth cutting: a cell above the one
    // before it can still hold the line of the last level.
    const double dHighest = qLevels.isEmpty() ? DBL_MAX : qLevels.last();

    auto Emit = [&](const DVector3D& p, const DVector3D& q, double L, qint64 k) {
        EditLists().m_qPositions.append(p);
        EditLists().m_qPositions.append(q);
        EditLists().EditShape().m_qValues.append(float(L));
        EditLists().EditShape().m_qValues.append(float(L));
        RareLists().m_qContourPayloads.append(IVector3D(k, 0, 0));
        ExtendBoundsByPoint(p);
        ExtendBoundsByPoint(q);
    };

    if (pGrid && !qLevels.isEmpty()) {
        for (qint64 a = 1; a < n1; ++a) {
            for (qint64 b = 1; b < n2; ++b) {
                const qint64 ca[4] = {a, a + 1, a + 1, a};
                const qint64 cb[4] = {b, b, b + 1, b + 1};
                DVector3D P[4];
                double f[4];
                bool bUse = true;
                for (int c = 0; c < 4 && bUse; ++c) {
                    bool bValid = false;
                    GetSurfacePoint(P[c], ca[c], cb[c], bValid, pGrid, 0.0);
                    if (!bValid) {
                        bUse = false;
                        break;
                    }
                    if (pHole) {
                        const IVector3D ijk = SurfaceIJK(ca[c], cb[c]);
                        if (pHole->ScalarAt(ijk.i, ijk.j, ijk.k) != 1.0)
                            bUse = false;
                    }
                    f[c] = GetSurfaceValue(ca[c], cb[c], pColour.get());
                }
                if (!bUse)
                    continue;
                const double m = std::min(std::min(f[0], f[1]), std::min(f[2], f[3]));
                const double M = std::max(std::max(f[0], f[1]), std::max(f[2], f[3]));
                if (!(M >= dLowest && m <= dHighest))
                    continue;
                auto X = [&](int p, int q, double L) {
                    p &= 3;
                    q &= 3;
                    const double t = (L - f[p]) / (f[q] - f[p]);
                    return P[q] * t + P[p] * (1.0 - t);
                };
                for (int k = 0; k < qLevels.size(); ++k) {
                    const double L = qLevels[k];
                    if (!(m <= L && L <= M))
                        continue;
                    int sgn[4];
                    for (int c = 0; c < 4; ++c)
                        sgn[c] = (L - f[c] >= 0.0) ? 1 : -1;
                    for (int rot = 0; rot < 4; ++rot) {
                        const int A = sgn[rot], B = sgn[(rot + 1) & 3], C = sgn[(rot + 2) & 3], D = sgn[(rot + 3) & 3];
                        if (A == B && A != C && C == D) {
                            Emit(X(rot + 2, rot + 1, L), X(rot, rot + 3, L), L, k + 1);
                            break;
                        }
                        if (A != B && B == C && C == D) {
                            Emit(X(rot, rot + 1, L), X(rot, rot + 3, L), L, k + 1);
                            break;
                        }
                        if (A != B && B != C && C != D) {
                            const DVector3D q0 = X(rot, rot + 1, L);
                            const DVector3D q1 = X(rot + 2, rot + 1, L);
                            const DVector3D q2 = X(rot + 2, rot + 3, L);
                            const DVector3D q3 = X(rot, rot + 3, L);
                            Emit(q0, q1, L, k + 1);
                            Emit(q1, q2, L, k + 1);
                            Emit(q2, q3, L, k + 1);
                            Emit(q3, q0, L, k + 1);
                            break;
                        }
                    }
                }
            }
        }
    }
    const int nVertices = Lists().m_qPositions.size();
    EditLists().EditShape().EditIndices().m_qOutlineFlags.fill(0.0f, nVertices);
    EditLists().EditShape().m_qNormals.fill(DVector3D(0, 0, 1), nVertices);

    FinishBounds();
    const STransform t = GetGridTransform();
    ResetPickAccumulator();
    for (int i = 0; i < nVertices; ++i) {
        const IVector3D& nPayload = RareLists().m_qContourPayloads[i / 2];
        AddPickVertex(Lists().m_qPositions[i], nPayload, 1, t, false);
        AddPickPoint(Lists().m_qPositions[i], nPayload, t, false, double(Lists().Shape().m_qValues[i]));
    }
}

// ------------------------------------------------------------- bounds, picks

namespace {

// A point of the lattice under M, as the bounds take it.
inline void ExtendByPoint(double* pMin, double* pMax, const QMatrix4x4& M, const DVector3D& p)
{
    double c[3];
    const double w = MapForBounds(M, p, c);
    if (w != 1.0)
        for (double& d : c)
            d /= w;
    for (int i = 0; i < 3; ++i) {
        pMin[i] = std::min(pMin[i], c[i]);
        pMax[i] = std::max(pMax[i], c[i]);
    }
}

} // namespace

bool CSurface::ExtendBoundsUnbuilt(double* pMin, double* pMax, const QList<QMatrix4x4>& qViews)
{
    // The bounds are those of the lattice's points alone in the surface
    // modes: arrows and contour lines follow from values.
    if (!IsSurfaceMode() || IsVectorShown() || IsContourShown())
        return false;
    // The points a hole field hides are left out: that takes its values.
    if (m_bShowHoles && SurfaceServices().BlankingVariable(OwnerSimulationId(), m_bDisplayOnNodes ? 1 : 2) != -1)
        return false;
    // The build's time and grid: those of the frame, as UpdateGeometry
    // takes them (the drawable's own are left as they are).
    const double t = FrameTime(OwnerViewId(), OwnerSimulationId());
    const bool bCellGridBefore = m_bCellGridInUse;
    SGridHold qHold;
    bool bCellGrid = false;
    IGrid* pGrid = DisplayGridAt(t, qHold.m_qGrids, bCellGrid);
    m_bCellGridInUse = bCellGrid;
    const qint64 nr = RowCount();
    const qint64 nc = ColumnCount();
    // No grid, no points or too many: the build keeps no points.
    if (!pGrid || nr * nc == 0 || !ListsFit(nr * nc, 24)) {
        m_bCellGridInUse = bCellGridBefore;
        return true;
    }
    const double dTolerance = PointTolerance();
    const QMatrix4x4 qGrid = GetGridTransformAt(t).m_qMatrixF;
    QVarLengthArray<QMatrix4x4, 2> qMatrices;
    for (const QMatrix4x4& qView : qViews)
        qMatrices.append(qView * qGrid);
    double dMin[3] = {pMin[0], pMin[1], pMin[2]};
    double dMax[3] = {pMax[0], pMax[1], pMax[2]};
    bool bExact = true;
    // A point outside the grid keeps what the lists held before (cell
    // centres are made for any index).
    const bool bOutsideKept = m_bDisplayOnNodes || m_bCellGridInUse;
    // With outlines the build fills only the border points, and the bounds
    // take only those (the first and last of an interior row); else every
    // point, which the mesh strip reaches.
    QVarLengthArray<DVector3D, 64> qRow(static_cast<int>(nc));
    for (qint64 a = 1; a <= nr && bExact; ++a) {
        int nPoints = int(nc);
        if (m_bDrawOutlines && a > 1 && a < nr && nc > 2) {
            bool bFirst = false;
            bool bLast = false;
            GetSurfacePoint(qRow[0], a, 1, bFirst, pGrid, dTolerance);
            GetSurfacePoint(qRow[1], a, nc, bLast, pGrid, dTolerance);
            bExact = (bFirst && bLast) || !bOutsideKept;
            nPoints = 2;
        } else {
            bExact = GetSurfaceRow(qRow.data(), a, 1, nc, pGrid, dTolerance) || !bOutsideKept;
        }
        if (!bExact)
            break;
        for (int i = 0; i < nPoints; ++i)
            for (const QMatrix4x4& M : qMatrices)
                ExtendByPoint(dMin, dMax, M, qRow[i]);
    }
    m_bCellGridInUse = bCellGridBefore;
    if (!bExact)
        return false;
    std::copy(dMin, dMin + 3, pMin);
    std::copy(dMax, dMax + 3, pMax);
    return true;
}

bool CSurface::BuildsForBounds() const
{
    if (!IsSurfaceMode() || IsVectorShown() || IsContourShown())
        return false;
    const qint64 nPoints = qint64(GetRowPointCount()) * GetColumnPointCount();
    return nPoints > 0 && nPoints <= BatchVertices;
}

void CSurface::ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView)
{
    // No point, no bound (a zone without its grid): its transform is not
    // looked up, nor lists made for it.
    const SBuiltLists& l = qAsConst(*this).Lists();
    const int nPositions = PositionCount();
    if (nPositions == 0)
        return;
    const QMatrix4x4 M = qView * SharedGridTransformAt(GetTimeCode())->m_qMatrixF;
    // Hole values exist per vertex only while the hole channel is built.
    const bool bHoles = m_bShowHoles && m_bThresholdChannel[2];
    // Vector lists of the display-list path hold one entry per point, which
    // the edge indices address as 5 x point + role.
    const quint32 nDivisor = (nPositions > 0 && l.EdgeIndices().size() == 14 * nPositions) ? 5 : 1;
    // With outlines the geometry pass fills only the border points: the
    // lattice lines would also reach the interior ones, left at the origin.
    const bool bBorder = m_bDrawOutlines && !l.OutlineIndices().isEmpty();
    const QVector<quint32>& qWalk = bBorder ? l.OutlineIndices() : l.EdgeIndices();
    int nWalk = qWalk.size();
    // A lattice's mesh strip (BuildLatticeIndices) names every point once in
    // its first nr x nc entries and then goes back over them: those give the
    // bounds nothing (a minimum or maximum keeps the first of equal values).
    if (!bBorder && nDivisor == 1 && nWalk == 2 * nPositions - 1) {
        const SLatticeLists* pShared = SharedLatticeLists(RowCount(), ColumnCount(), false);
        if (pShared && pShared->m_pIndices->m_qEdges.constData() == qWalk.constData())
            nWalk = nPositions;
    }
    const quint32* pWalk = qWalk.constData();
    // (Read where the lists keep them: an outline reads its border alone.)
    const CPositionReader qPositions(*this);
    double dMin[3] = {pMin[0], pMin[1], pMin[2]};
    double dMax[3] = {pMax[0], pMax[1], pMax[2]};
    for (int i = 0; i < nWalk; ++i) {
        const quint32 j = pWalk[i];
        const quint32 v = bBorder ? j : j / nDivisor;
        if (int(v) >= nPositions)
            continue;
        if (bHoles && int(v) < l.Threshold().size() && l.Threshold()[int(v)].z == 0.0)
            continue;
        ExtendByPoint(dMin, dMax, M, qPositions.At(int(v)));
    }
    std::copy(dMin, dMin + 3, pMin);
    std::copy(dMax, dMax + 3, pMax);
}

void CSurface::GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                           double& dValue, QString& sText)
{
    const bool bContour = IsContourShown();
    dPosition = qHit.m_dPosition;
    sVariable.clear();
    sText.clear();
    dValue = DBL_MAX;
    const qint64 a = qHit.m_nPayload.i;
    const qint64 b = qHit.m_nPayload.j;
    if (!bContour)
        nIndex = SurfaceIJK(a, b);
    if (!bContour && !IsScalarColored())
        return;
    sVariable = DrawableServices().VariableName(Look().m_nScalarVariableId);
    if (bContour) {
        dValue = qHit.m_dValue;
    } else {
        const IVector3D ijk = SurfaceIJK(a, b);
        std::unique_ptr<ISurfaceField> pField = SurfaceServices().GetField(Look().m_nScalarVariableId, OwnerSimulationId(),
                                                                           OwnerItemId(), ijk, ijk, GetTimeCode());
        dValue = GetSurfaceValue(a, b, pField.get());
    }
    if (sVariable.isEmpty() && Look().m_nScalarVariableId == -1)
        return;
    if (!SurfaceServices().IsItemIdVariable(Look().m_nScalarVariableId))
        return;
    QString sItem;
    const double dId = std::fabs(dValue);
    const qint64 nItem = dId < 9.2e18 ? qint64(dId) : -1;
    if (SurfaceServices().ItemDisplayText(OwnerSimulationId(), nItem, sItem))
        sText = QString(": %1 [%2]").arg(dValue, 0, 'g', 6).arg(sItem);
    else
        sText = ": None";
}

// ----------------------------------------------------------------- drawing

void CSurface::SetModelMatrix(CSurfaceShaderProgram* pProgram, const QMatrix4x4& qModel)
{
    if (AnyDrawingOrigin())
        pProgram->SetModelMatrix(ModelMatrixFromOrigin(qModel, DrawingOrigin()));
    else
        pProgram->SetModelMatrix(qModel);
    if (qModel.isIdentity())
        pProgram->RestoreNormalMatrix();
    else
        pProgram->SetNormalMatrix((pProgram->GetViewMatrix() * qModel).normalMatrix(), false);
}

void CSurface::SetupProgram()
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram)
        return;
    bool bSelected = false;
    bool bPreview = false;
    SetupHighlight(pProgram, *this, bSelected, bPreview);
    m_bSelectedState = bSelected;
    m_bPreviewState = bPreview;
    SetupPointsLinesAndVectors(pProgram, *this);
    SetupColormap(pProgram, *this);

    // Threshold channels: 0 the drawable's threshold variable, 2 the holes.
    QMatrix3x3 qThreshold;
    qThreshold.fill(0.0f);
    const SThresholdFilter sFilter = GetThresholdFilter();
    if (m_bThresholdChannel[0] && !sFilter.m_qEntries.isEmpty()) {
        qThreshold(0, 0) = 1.0f;
        qThreshold(1, 0) = float(sFilter.m_qEntries[0].m_dMinimum);
        qThreshold(2, 0) = float(sFilter.m_qEntries[0].m_dMaximum);
    }
    if (m_bShowHoles && m_bThresholdChannel[2]) {
        qThreshold(0, 2) = 1.0f;
        qThreshold(1, 2) = 1.0f;
        qThreshold(2, 2) = 1.0f;
    }
    pProgram->SetThresholdMatrix(qThreshold);
    SetModelMatrix(pProgram, m_modelMatrix);
}

void CSurface::SetPointState(CSurfaceShaderProgram* pProgram)
{
    pProgram->SetConstColor(Look().m_qWireframeColor);
    pProgram->SetEnableLight(0.0f);
    pProgram->SetSelected(m_bSelectedState);
    pProgram->SetHighlighted(m_bPreviewState);
    pProgram->SetAlphaValue((m_bSelectedState || m_bPreviewState) ? 1.0f : float(Look().m_dAlphaValue));
}

void CSurface::SetLineState(CSurfaceShaderProgram* pProgram)
{
    SetPointState(pProgram);
}

void CSurface::SetTriangleState(CSurfaceShaderProgram* pProgram)
{
    pProgram->SetConstColor(Look().m_qShadeColor);
    pProgram->SetEnableLight(1.0f);
    pProgram->SetSelected(false);
    pProgram->SetHighlighted(false);
    pProgram->SetAlphaValue(float(Look().m_dAlphaValue));
}

void CSurface::CallList(int nSlot)
{
    CallDisplayList(m_nDisplayLists[nSlot], *this);
}

void CSurface::DrawSurfaceLists(CSurfaceShaderProgram* pProgram, bool bLinePass)
{
    // Each list is compiled when it is first called after a rebuild: a
    // shaded surface compiles its mesh lines only when a line pass needs
    // them, and the nodes only when they are shown.
    // A frame's slice of build time spent, a list not yet compiled draws
    // nothing until a later frame compiles it (FrameBuildAllowed).
    // (Without positions no list is compiled, and none is waited for.)
    const bool bNoInput = PositionCount() == 0;
    // A small lattice's list is one of the few a frame compiles beside its slice.
    const int nSmall = PositionCount() <= BatchVertices ? 1 : 0;
    if ((m_bDrawNodes || m_bNodeVisible)
        && (m_nDisplayLists[ListNodes] != -1 || bNoInput || FrameBuildAllowed(nSmall))) {
        if (m_nDisplayLists[ListNodes] == -1)
            BuildNodeList();
        SetPointState(pProgram);
        CallList(ListNodes);
    }
    const int nLineSlot = m_bDrawOutlines ? ListOutline : ListMesh;
    if ((m_bDrawWireframe || m_bDrawOutlines || (bLinePass && m_bDrawShaded))
        && (m_nDisplayLists[nLineSlot] != -1 || bNoInput || FrameBuildAllowed(nSmall))) {
        if (m_nDisplayLists[nLineSlot] == -1) {
            if (m_bDrawOutlines)
                BuildOutlineList();
            else
                BuildWireframeList();
        }
        SetLineState(pProgram);
        CallList(nLineSlot);
    }
    if (m_bDrawShaded && !bLinePass) {
        // A large lattice whose hole values do not differ is shaded from
        // buffers (the same triangles as the list) until its lists are
        // deleted: no shaded list is compiled, and no frame waits for one.
        const qint64 nr = RowCount(), nc = ColumnCount();
        if (m_nDisplayLists[ListShaded] == -1 && !m_bShadedFromBuffers && nr >= 2 && nc >= 2
            && qint64(PositionCount()) == nr * nc && nr * nc >= BufferedShadedVertices)
            StartBufferedShading();
        if (m_bShadedFromBuffers) {
            CSurfaceRawModel& m = *RareLists().m_pSurfaceModel;
            m.Bind();
            SetTriangleState(pProgram);
            m.DrawTriangles();
            m.Release();
            return;
        }
        if (m_nDisplayLists[ListShaded] == -1) {
            if (!bNoInput && !FrameBuildAllowed(nSmall))
                return;
            BuildShadedList();
        }
        SetTriangleState(pProgram);
        CallList(ListShaded);
    }
}

bool CSurface::BuildListsBeforeDraw()
{
    // The lists a shaded, wireframe, outline or node draw of the display
    // list path compiles first (DrawSurfaceLists), after what Draw does to
    // rebuilt geometry; the others are left to the draw.
    // (Read through the const lists: a surface without points, a zone
    // whose grid is missing, gets none made.)
    // Found batched under the same state: nothing else to do (the rounds
    // between frames ask every drawable of the view, after a fit that
    // settled them).
    if (m_nBatchedAtStamp != 0 && m_nBatchedAtStamp == GetStateStamp() + 1u)
        return false;
    const int nPositions = PositionCount();
    if (!IsDisplayListMode() || !IsSurfaceMode() || IsVectorShown() || IsContourShown() || nPositions == 0
        || m_bShadedFromBuffers || !GetDrawProgram(*this) || !LegacyGl())
        return false;
    const qint64 nr = RowCount(), nc = ColumnCount();
    if (m_bDrawShaded && nr >= 2 && nc >= 2 && qint64(nPositions) == nr * nc
        && nr * nc >= BufferedShadedVertices)
        return false;
    SettleSurfaceLists();
    // A small lattice of one list in plain colours is drawn with like ones
    // from their shared list (the view's batches): its own is not made.
    if (BatchSlot() != -1 && nPositions <= BatchVertices && !m_bMirrored && !IsScalarColored()) {
        m_nBatchedAtStamp = GetStateStamp() + 1u;
        return false;
    }
    bool bBuilt = false;
    if ((m_bDrawNodes || m_bNodeVisible) && m_nDisplayLists[ListNodes] == -1) {
        BuildNodeList();
        bBuilt = true;
    }
    if (m_bDrawOutlines && m_nDisplayLists[ListOutline] == -1) {
        BuildOutlineList();
        bBuilt = true;
    } else if (!m_bDrawOutlines && m_bDrawWireframe && m_nDisplayLists[ListMesh] == -1) {
        BuildWireframeList();
        bBuilt = true;
    }
    if (m_bDrawShaded && m_nDisplayLists[ListShaded] == -1) {
        BuildShadedList();
        bBuilt = true;
    }
    return bBuilt;
}

void CSurface::PrefetchLists(int nStep) const
{
    const SBuiltLists* p = m_pLists.data();
    if (!p)
        return;
    if (nStep == 0) {
        PrefetchObject(p);
        return;
    }
    // The head of the points' list (its size, read first): the list holds
    // no more than the pointer to it.
    static_assert(sizeof(QVector<DVector3D>) == sizeof(void*), "a list is one pointer");
    const void* pHead = nullptr;
    std::memcpy(&pHead, &p->m_qPositions, sizeof pHead);
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(pHead);
#endif
}

int CSurface::BatchSlot(bool bHighlightPass) const
{
    // As DrawSurfaceLists draws in the first sub-pass (no line pass), or in
    // a highlight sub-pass (the line pass: a shaded surface's mesh lines).
    const bool bNodes = m_bDrawNodes || m_bNodeVisible;
    const bool bLines = m_bDrawWireframe || m_bDrawOutlines || (bHighlightPass && m_bDrawShaded);
    const bool bShaded = m_bDrawShaded && !bHighlightPass;
    if (int(bNodes) + int(bLines) + int(bShaded) != 1)
        return -1;
    if (bNodes)
        return ListNodes;
    if (bLines)
        return m_bDrawOutlines ? ListOutline : ListMesh;
    return ListShaded;
}

bool CSurface::GetBatchKey(SDrawBatchKey& sKey, bool bHighlightPass)
{
    if (m_bMirrored || m_bShadedFromBuffers || PositionCount() == 0 || PositionCount() > BatchVertices
        || !IsSurfaceMode() || IsVectorShown() || IsContourShown() || !IsDisplayListMode())
        return false;
    const int nSlot = BatchSlot(bHighlightPass);
    if (nSlot == -1 || IsScalarColored())
        return false;
    // The highlight SetupProgram sets (members of a key draw alike).
    const int nHighlight = (IsSelectionHighlighted(true) ? 1 : 0) | (IsPreviewHighlighted(true) ? 2 : 0);
    const int n = PositionCount();
    // The attributes the list holds per vertex or sets once (as the list
    // compiles make them): drawables of one list draw from one layout.
    const bool bValues = Lists().Shape().m_qValues.size() >= n;
    const bool bThresholdList = Lists().Shape().m_qThreshold.size() >= n;
    int nLayout = 0;
    if (nSlot == ListShaded) {
        const bool bNormals = Lists().Shape().m_qNormals.size() >= n || qint64(n) == RowCount() * ColumnCount();
        nLayout = (bValues ? 1 : 0) | (bThresholdList && IsThresholdChannelInUse() ? 2 : 0)
            | (bThresholdList && !IsThresholdChannelInUse() ? 4 : 0) | (bNormals ? 8 : 0);
    } else {
        // Mesh lines without per-vertex outline flags take the flag left
        // by what was drawn before: not drawn with others.
        if (nSlot == ListMesh && Lists().OutlineFlags().size() < n)
            return false;
        nLayout = (bValues ? 1 : 0) | (bThresholdList ? 2 : 0) | (nSlot == ListMesh ? 16 : 0);
    }
    // The threshold matrix as SetupProgram sets it; a channel in use reads
    // each vertex's triple.
    float fThreshold[3] = {0, 0, 0};
    if (m_bThresholdChannel[0]) {
        const SThresholdFilter sFilter = GetThresholdFilter();
        if (!sFilter.m_qEntries.isEmpty()) {
            fThreshold[0] = 1.0f;
            fThreshold[1] = float(sFilter.m_qEntries[0].m_dMinimum);
            fThreshold[2] = float(sFilter.m_qEntries[0].m_dMaximum);
        }
    }
    const bool bHoles = m_bShowHoles && m_bThresholdChannel[2];
    if ((fThreshold[0] != 0.0f || bHoles) && !(nLayout & 2))
        return false;
    double* d = sKey.m_d;
    int k = 0;
    d[k++] = double(GetRenderPass());
    d[k++] = double(nSlot | (nLayout << 4) | (bHoles ? 1 << 12 : 0));
    d[k++] = double(nHighlight | (bHighlightPass ? 4 : 0));
    const QColor& qColor = nSlot == ListShaded ? Look().m_qShadeColor : Look().m_qWireframeColor;
    d[k++] = double(qColor.spec());
    const quint64 nRgba = qColor.rgba64();
    std::memcpy(&d[k++], &nRgba, sizeof nRgba);
    if (qColor.spec() != QColor::Rgb) {
        // Other specs keep more than the 16-bit channels.
        qreal r = 0, g = 0, b = 0, a = 0;
        qColor.getRgbF(&r, &g, &b, &a);
        d[k++] = double(r);
        d[k++] = double(g);
        d[k++] = double(b);
        d[k++] = double(a);
    }
    d[k++] = Look().m_dAlphaValue;
    d[k++] = Look().m_dLineThickness;
    const QPair<double, double> qRange = EffectiveColormapRange();
    d[k++] = qRange.first;
    d[k++] = qRange.second;
    d[k++] = double(Rare().m_nVectorPlane);
    d[k++] = double(Rare().m_nVectorSkip);
    d[k++] = Rare().m_dVectorHeadScale;
    d[k++] = Rare().m_dVectorBodyScale;
    for (float f : fThreshold)
        d[k++] = double(f);
    const QMatrix4x4& qModel = m_modelMatrix;
    const bool bIdentity = qModel.isIdentity();
    d[k++] = bIdentity ? 1.0 : 0.0;
    if (!bIdentity)
        for (int i = 0; i < 16; ++i)
            d[k++] = double(qModel.constData()[i]);
    Q_ASSERT(k <= SDrawBatchKey::Size);
    return true;
}

qint64 CSurface::PrepareBatchMember()
{
    SettleSurfaceLists();
    return m_nRevision;
}

void CSurface::EmitBatchList(bool bHighlightPass)
{
    const int nSlot = BatchSlot(bHighlightPass);
    if (nSlot == -1)
        return;
    // The drawable's own list of the slot, if it made one, is let go of:
    // the batch holds the same.
    if (m_nDisplayLists[nSlot] != -1) {
        LetGoOfList(m_nDisplayLists[nSlot]);
        m_nDisplayLists[nSlot] = -1;
    }
    const CListBatchScope qBatch;
    switch (nSlot) {
    case ListNodes:
        BuildNodeList();
        break;
    case ListOutline:
        BuildOutlineList();
        break;
    case ListMesh:
        BuildWireframeList();
        break;
    default:
        BuildShadedList();
        break;
    }
    m_nDisplayLists[nSlot] = -1;
}

void CSurface::SetupBatchState(bool bHighlightPass)
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram)
        return;
    SetupProgram();
    if (BatchSlot(bHighlightPass) == ListShaded)
        SetTriangleState(pProgram);
    else
        SetPointState(pProgram);
}

void CSurface::DrawSurfaceModel(CSurfaceShaderProgram* pProgram, bool bLinePass)
{
    CSurfaceRawModel& m = *RareLists().m_pSurfaceModel;
    const bool bNodesOnEdges = (m_bDrawNodes || m_bNodeVisible) && !m_bDrawOutlines;
    if ((bNodesOnEdges || m_bDrawWireframe || (bLinePass && m_bDrawShaded)) && !m.IsSlotInUse(0)
        && !Lists().EdgeIndices().isEmpty())
        m.SetIndexBuffer(Lists().EdgeIndices(), 0);
    m.Bind();
    if (m_bDrawNodes || m_bNodeVisible) {
        const int nSlot = m_bDrawOutlines ? 2 : 0;
        if ((nSlot == 2 ? m.m_nOutlineCount : m.m_nEdgeCount) > 0) {
            SetPointState(pProgram);
            m.DrawPoints(nSlot);
        }
    }
    if (m_bDrawOutlines && m.m_nOutlineCount > 0) {
        SetLineState(pProgram);
        m.DrawOutline();
    }
    if (m_bDrawWireframe || (bLinePass && m_bDrawShaded)) {
        SetLineState(pProgram);
        m.DrawEdges(GL_LINE_STRIP);
    }
    if (m_bDrawShaded && !bLinePass) {
        SetTriangleState(pProgram);
        m.DrawTriangles();
    }
    m.Release();
}

bool CSurface::DrawsNoLattice() const
{
    return PositionCount() == 0 && !m_bShadedFromBuffers && IsSurfaceMode() && !IsVectorShown()
        && !IsContourShown() && IsDisplayListMode()
        && std::all_of(std::begin(m_nDisplayLists), std::end(m_nDisplayLists), [](int n) { return n == -1; });
}

void CSurface::SettleSurfaceLists()
{
    if (m_bGeometryBuilt && m_bValuesBuilt && m_bThresholdBuilt)
        return;
    TouchState();
    ++m_nRevision;
    if (!KeepShadingBuffers())
        DeleteDisplayLists();
    m_bGeometryBuilt = m_bValuesBuilt = m_bThresholdBuilt = true;
}

bool CSurface::SettleEmptyDraw()
{
    // With bounds the view's culling decides whether the draw happens.
    const DVector3D dMin = m_boundsMin, dMax = m_boundsMax;
    if (dMin.x <= dMax.x && dMin.y <= dMax.y)
        return false;
    if (!DrawsNoLattice())
        return false;
    SettleSurfaceLists();
    return true;
}

void CSurface::Draw(bool bLinePass)
{
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram || !LegacyGl())
        return;
    if (DrawsNoLattice()) {
        // No lattice (a zone without its grid) and no list: the lists'
        // draw below would only set the program's state for nothing, and
        // every drawable sets its own before it draws. A frame of an import
        // of zones whose grids are missing has a hundred thousand of them
        // (SettleEmptyDraw lets the view pass over them).
        SettleSurfaceLists();
        return;
    }
    const bool bSurface = IsSurfaceMode();
    const bool bVectors = IsVectorShown();
    const bool bContours = IsContourShown();
    SetupProgram();
    const bool bMirror = bSurface && m_bMirrored;
    auto MirrorPass = [&](const std::function<void()>& fnDraw) {
        const QMatrix4x4 qMirror = GetMirrorTransform().m_qMatrixF * m_modelMatrix;
        SetModelMatrix(pProgram, qMirror);
        pProgram->SetPreview(true);
        fnDraw();
        pProgram->SetPreview(false);
        SetModelMatrix(pProgram, m_modelMatrix);
    };

    if (IsDisplayListMode()) {
        if (bSurface) {
            SettleSurfaceLists();
            DrawSurfaceLists(pProgram, bLinePass);
        }
        if (bVectors) {
            if (!m_bGeometryBuilt || !m_bValuesBuilt || !m_bThresholdBuilt || !m_bVectorsBuilt) {
                ++m_nRevision;
                TouchState();
                DeleteDisplayLists();
                BuildVectorList();
                m_bGeometryBuilt = m_bValuesBuilt = m_bThresholdBuilt = m_bVectorsBuilt = true;
            }
            SetLineState(pProgram);
            CallList(ListVectors);
        }
        if (bContours) {
            if (!m_bColormapBuilt) {
                ++m_nRevision;
                TouchState();
                DeleteDisplayLists();
                BuildContourList();
                m_bColormapBuilt = m_bGeometryBuilt = m_bValuesBuilt = m_bThresholdBuilt = true;
            }
            SetLineState(pProgram);
            pProgram->ClearThresholdMatrix();
            CallList(ListContours);
        }
        if (bMirror)
            MirrorPass([&]() { DrawSurfaceLists(pProgram, bLinePass); });
        return;
    }

    // Buffers.
    if (bSurface) {
        if (!m_bGeometryBuilt || !m_bValuesBuilt || !m_bThresholdBuilt) {
            ++m_nRevision;
            TouchState();
        }
        RareLists().m_pSurfaceModel->Create();
        if (!m_bGeometryBuilt)
            UploadSurfaceModel();
        if (!m_bValuesBuilt)
            UploadColorValues(*RareLists().m_pSurfaceModel);
        if (!m_bThresholdBuilt)
            UploadThresholdValues(*RareLists().m_pSurfaceModel);
        if (RareLists().m_pSurfaceModel->m_nVertexCount == 0)
            return;
    }
    if (bVectors) {
        if (!m_bGeometryBuilt || !m_bValuesBuilt || !m_bThresholdBuilt || !m_bVectorsBuilt) {
            ++m_nRevision;
            TouchState();
        }
        RareLists().m_pVectorModel->Create();
        if (!m_bGeometryBuilt)
            UploadVectorModel();
        if (!m_bValuesBuilt)
            UploadColorValues(*RareLists().m_pVectorModel);
        if (!m_bThresholdBuilt)
            UploadThresholdValues(*RareLists().m_pVectorModel);
        if (!m_bVectorsBuilt)
            UploadVectorValues(*RareLists().m_pVectorModel);
        if (RareLists().m_pVectorModel->m_nVertexCount == 0)
            return;
    }
    if (bContours) {
        if (!m_bColormapBuilt) {
            ++m_nRevision;
            TouchState();
        }
        RareLists().m_pContourModel->Create();
        if (!m_bColormapBuilt)
            UploadContourModel();
        if (!m_bValuesBuilt)
            UploadColorValues(*RareLists().m_pContourModel);
        // Contour lines take no threshold: their vertices have no triples.
        m_bThresholdBuilt = true;
        if (RareLists().m_pContourModel->m_nVertexCount == 0)
            return;
    }
    if (!bSurface) {
        if (bVectors) {
            RareLists().m_pVectorModel->Bind();
            SetLineState(pProgram);
            if (RareLists().m_pVectorModel->m_nEdgeCount > 0)
                RareLists().m_pVectorModel->DrawEdges(GL_LINES);
            RareLists().m_pVectorModel->Release();
        } else if (bContours) {
            RareLists().m_pContourModel->Bind();
            SetLineState(pProgram);
            pProgram->ClearThresholdMatrix();
            RareLists().m_pContourModel->DrawArrays(GL_LINES);
            RareLists().m_pContourModel->Release();
        }
        return;
    }
    DrawSurfaceModel(pProgram, bLinePass);
    if (bMirror)
        MirrorPass([&]() { DrawSurfaceModel(pProgram, bLinePass); });
}

// ------------------------------------------------------------------ uploads

qint64 CSurface::UploadVertices(CSurfaceRawModel& qModel)
{
    return UploadVertexArrays(qModel, Positions(), Lists().Shape().m_qNormals, Lists().OutlineFlags());
}

void CSurface::UploadSurfaceModel()
{
    CSurfaceRawModel& m = *RareLists().m_pSurfaceModel;
    m_bThresholdUploaded = false;
    UploadVertices(m);
    // A slot left empty draws nothing: its count is 0. The edges are
    // uploaded when a pass first draws lines or nodes through them, and
    // again with each new geometry once they were.
    if (m.IsSlotInUse(0) && !Lists().EdgeIndices().isEmpty())
        m.SetIndexBuffer(Lists().EdgeIndices(), 0);
    // The cells of the whole lattice draw as one strip, as the shaded list
    // does (the same triangles); other triangle lists as they are.
    m.m_nTriangleStripCount = 0;
    const qint64 nr = RowCount(), nc = ColumnCount();
    if (nr >= 2 && nc >= 2 && qint64(Lists().TriangleIndices().size()) == 6 * (nr - 1) * (nc - 1)
        && nr * nc <= qint64(PositionCount())) {
        const qint64 nStrip = LatticeStripLength(nr, nc);
        m.FillIndexBuffer(nStrip, 3, [&](quint32* p) { FillLatticeStrip(nr, nc, p); });
        m.m_nTriangleStripCount = nStrip;
    } else if (!Lists().TriangleIndices().isEmpty()) {
        m.SetIndexBuffer(Lists().TriangleIndices(), 1);
    }
    if (!Lists().OutlineIndices().isEmpty())
        m.SetIndexBuffer(Lists().OutlineIndices(), 2);
    m.m_nEdgeCount = Lists().EdgeIndices().size();
    m.m_nTriangleCount = Lists().TriangleIndices().size();
    m.m_nOutlineCount = Lists().OutlineIndices().size();
    m_bGeometryBuilt = true;
    // The buffer holds the normals now; they are uploaded again only after
    // a new geometry build, which computes them again.
    if (m.m_bHasGeometry && PositionCount() != 0 && qint64(PositionCount()) == RowCount() * ColumnCount()) {
        EditLists().EditShape().m_qNormals = QVector<DVector3D>();
        EditLists().EditShape().DropTriangles();
    }
}

void CSurface::UploadVectorModel()
{
    CSurfaceRawModel& m = *RareLists().m_pVectorModel;
    const qint64 n = UploadVertices(m);
    if (n > 0 && qAsConst(*this).RareLists().m_qLattice.size() >= n)
        SetFloatVec3Attribute(m, CSurfaceShaderProgram::AttrIJ, qAsConst(*this).RareLists().m_qLattice.constData(), n);
    if (!Lists().EdgeIndices().isEmpty())
        m.SetIndexBuffer(Lists().EdgeIndices(), 0);
    m.m_nEdgeCount = Lists().EdgeIndices().size();
    m_bGeometryBuilt = true;
}

void CSurface::UploadContourModel()
{
    CSurfaceRawModel& m = *RareLists().m_pContourModel;
    const qint64 n = UploadVertices(m);
    if (n > 0 && Lists().Shape().m_qValues.size() >= n)
        m.SetVertexAttribute(CSurfaceShaderProgram::AttrValue, 1, 4, n, Lists().Shape().m_qValues.constData(), GL_FLOAT);
    // The contour lines are the geometry of this mode: without the flag the
    // model would be rebuilt at every frame.
    m_bColormapBuilt = true;
    m_bGeometryBuilt = true;
}

void CSurface::UploadColorValues(CSurfaceRawModel& qModel)
{
    // Only a list that covers every vertex of the model is uploaded.
    if (qModel.m_bHasGeometry && !Lists().Shape().m_qValues.isEmpty() && Lists().Shape().m_qValues.size() >= qModel.m_nVertexCount)
        qModel.SetVertexAttribute(CSurfaceShaderProgram::AttrValue, 1, 4, qModel.m_nVertexCount, Lists().Shape().m_qValues.constData(),
                                  GL_FLOAT);
    m_bValuesBuilt = true;
}

void CSurface::UploadThresholdValues(CSurfaceRawModel& qModel)
{
    // Without a threshold or hole channel the program reads no triple.
    const bool bInUse = IsThresholdChannelInUse();
    const bool bUpload =
        bInUse && qModel.m_bHasGeometry && !Lists().Shape().m_qThreshold.isEmpty() && Lists().Shape().m_qThreshold.size() >= qModel.m_nVertexCount;
    if (bUpload)
        SetFloatVec3Attribute(qModel, CSurfaceShaderProgram::AttrThreshold, Lists().Shape().m_qThreshold.constData(),
                              qModel.m_nVertexCount);
    m_bThresholdUploaded = bUpload && &qModel == PeekSurfaceModel() && qModel.m_nVertexCount == Lists().Shape().m_qThreshold.size();
    m_bThresholdBuilt = true;
}

void CSurface::UploadVectorValues(CSurfaceRawModel& qModel)
{
    if (qModel.m_bHasGeometry && !RareLists().m_qVectors.isEmpty() && RareLists().m_qVectors.size() >= qModel.m_nVertexCount)
        SetFloatVec3Attribute(qModel, CSurfaceShaderProgram::AttrVector, RareLists().m_qVectors.constData(),
                              qModel.m_nVertexCount);
    m_bVectorsBuilt = true;
}

// ------------------------------------------------------------ display lists

namespace {
// A list compiled into a batch's recording (Begin answers 0 there) is the
// batch's: the drawable's slot is left as it is (EmitBatchList empties it),
// which takes and gives back no place in the process's pool of slots (under
// its lock, twice a member, from every thread that records).
void KeepSurfaceListId(CDisplayListSlots::CSlot qSlot, int nList)
{
    if (nList != 0 || !ListBatchOpen())
        qSlot = nList;
}
} // namespace

// Compiles one list of points or a line strip over the given vertices.
// fIsOutline >= 0 marks every vertex alike; below 0 the per-vertex outline
// flags are sent when they cover every vertex.
int CSurface::CompileIndexedList(unsigned int eMode, const QVector<quint32>& qIndices, float fIsOutline)
{
    SVertexListSource sSource;
    // Positions kept packed (or in the zone's block) go into the list's
    // arrays as the floats they are kept as: not unpacked into doubles and
    // made floats again.
    thread_local std::vector<float> t_qFloatPositions;
    if (m_nPackedPositions != 0) {
        t_qFloatPositions.resize(size_t(PackedCount()) * 3);
        UnpackFloatPositions(t_qFloatPositions.data(), DrawingOrigin());
        sSource.pFloatPositions = t_qFloatPositions.data();
        sSource.nFloatPositions = PackedCount();
    } else {
        sSource.pPositions = &Positions();
    }
    sSource.pValues = &Lists().Shape().m_qValues;
    sSource.pThreshold = &Lists().Shape().m_qThreshold;
    sSource.pOutlineFlags = fIsOutline < 0.0f ? &Lists().OutlineFlags() : nullptr;
    sSource.fOutline = fIsOutline;
    return CompileVertexList(*this, eMode, &qIndices, 1, sSource);
}

void CSurface::BuildNodeList()
{
    if (PositionCount() == 0 || !GetDrawProgram(*this) || !LegacyGl())
        return;
    KeepSurfaceListId(m_nDisplayLists[ListNodes],
                      CompileIndexedList(GL_POINTS, m_bDrawOutlines ? Lists().OutlineIndices() : Lists().EdgeIndices(), 0.0f));
}

void CSurface::BuildOutlineList()
{
    if (!m_bDrawOutlines || PositionCount() == 0 || !GetDrawProgram(*this) || !LegacyGl())
        return;
    KeepSurfaceListId(m_nDisplayLists[ListOutline], CompileIndexedList(GL_LINE_STRIP, Lists().OutlineIndices(), 1.0f));
}

void CSurface::BuildWireframeList()
{
    if (!(m_bDrawShaded || m_bDrawWireframe) || PositionCount() == 0 || !GetDrawProgram(*this) || !LegacyGl())
        return;
    KeepSurfaceListId(m_nDisplayLists[ListMesh], CompileIndexedList(GL_LINE_STRIP, Lists().EdgeIndices(), -1.0f));
}

void CSurface::BuildShadedList()
{
    if (!m_bDrawShaded || PositionCount() == 0 || !GetDrawProgram(*this) || !LegacyGl())
        return;
    const int n = PositionCount();
    const qint64 nr = RowCount(), nc = ColumnCount();
    // The normals and triangles are let go once the list holds them; a
    // rebuild (new colours or threshold) makes them again from the
    // positions and the lattice.
    EnsureShadedInputs();
    const bool bThresholdList = Lists().Shape().m_qThreshold.size() >= n;
    // Values alike at every vertex (a plain colour) are sent once.
    const bool bOneValue = Lists().Shape().m_qValues.size() >= n && AllSameBits(Lists().Shape().m_qValues.constData(), n);
    const bool bValues = Lists().Shape().m_qValues.size() >= n && !bOneValue;
    const bool bNormals = Lists().Shape().m_qNormals.size() >= n;
    const int nIndices = Lists().TriangleIndices().size() - Lists().TriangleIndices().size() % 6;
    // Read-only views: the pick data may share these vectors, and a
    // non-const subscript would copy them whole.
    const DVector3D* pPositions = Positions().constData();
    const float* pValues = bValues ? Lists().Shape().m_qValues.constData() : nullptr;
    const DVector3D* pNormals = bNormals ? Lists().Shape().m_qNormals.constData() : nullptr;
    const DVector3D* pThresholds = bThresholdList ? Lists().Shape().m_qThreshold.constData() : nullptr;

    const quint32* pI = Lists().TriangleIndices().constData();
    // A cell vanishes under the hole channel as soon as one corner is a
    // hole: each cell's six vertices carry the smallest hole value of the
    // cell. While every vertex has the same hole value the shared vertices
    // are drawn as they are; else each cell gets vertices of its own.
    // Without a threshold or hole channel in use the shader reads no
    // triple: one for all vertices.
    const bool bThreshold =
        bThresholdList && IsThresholdChannelInUse();
    const bool bPerCell = HoleValuesDiffer();
    bool bInside = true;
    for (int i = 0; i < nIndices && bInside; ++i)
        bInside = pI[i] < quint32(n);

    CListArrays qArrays;
    qArrays.SetConstant(CSurfaceShaderProgram::AttrIsOutline, 1, 0.0f);
    if (bValues)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrValue, 1);
    else if (bOneValue)
        qArrays.SetConstant(CSurfaceShaderProgram::AttrValue, 1, Lists().Shape().m_qValues.constFirst());
    if (bNormals)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrNormal, 3);
    if (bThreshold)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrThreshold, 3);
    else if (bThresholdList)
        qArrays.SetConstant(CSurfaceShaderProgram::AttrThreshold, 3, float(pThresholds[0].x),
                            float(pThresholds[0].y), float(pThresholds[0].z));
    const int oV = qArrays.Offset(CSurfaceShaderProgram::AttrValue);
    const int oN = qArrays.Offset(CSurfaceShaderProgram::AttrNormal);
    const int oT = qArrays.Offset(CSurfaceShaderProgram::AttrThreshold);
    const DVector3D dOrigin = qArrays.Origin();
    auto Fill = [&](float* pOut, int v, double dHole) {
        ToFloatPosition(pPositions[v], dOrigin, pOut);
        if (bValues)
            pOut[oV] = pValues[v];
        if (bNormals) {
            const DVector3D& d = pNormals[v];
            pOut[oN] = float(d.x);
            pOut[oN + 1] = float(d.y);
            pOut[oN + 2] = float(d.z);
        }
        if (bThreshold) {
            const DVector3D& t = pThresholds[v];
            pOut[oT] = float(t.x);
            pOut[oT + 1] = float(t.y);
            pOut[oT + 2] = float(dHole);
        }
    };
    const int nFloats = qArrays.FloatsPerVertex();
    int nList = -1;
    if (!bPerCell && bInside && nr >= 2 && nc >= 2 && qint64(nIndices) == 6 * (nr - 1) * (nc - 1)) {
        // The lattice's cells as triangle strips, a band of rows at a time
        // from one small array refilled for each band: the same triangles
        // with a third of the vertices for the driver to copy into the list,
        // and no copy of the whole surface.
        const qint64 nBand = std::max<qint64>(1, 65536 / nc);
        if (!qArrays.Resize(std::min<qint64>(nr, nBand + 1) * nc))
            return;
        std::vector<quint32> qStrip;
        nList = qArrays.Begin();
        for (qint64 r0 = 0; r0 + 1 < nr; r0 += nBand) {
            const qint64 r1 = std::min(nr - 1, r0 + nBand);
            float* pOut = qArrays.Vertex(0);
            for (qint64 v = r0 * nc; v < (r1 + 1) * nc; ++v, pOut += nFloats)
                Fill(pOut, int(v), bThreshold ? pThresholds[int(v)].z : 0.0);
            BuildLatticeStrip(r1 - r0 + 1, nc, qStrip);
            qArrays.Draw(GL_TRIANGLE_STRIP, qStrip.data(), qint64(qStrip.size()));
        }
        qArrays.End();
    } else if (!bPerCell && bInside) {
        if (!qArrays.Resize(n))
            return;
        float* pOut = qArrays.Vertex(0);
        for (int v = 0; v < n; ++v, pOut += nFloats)
            Fill(pOut, v, bThreshold ? pThresholds[v].z : 0.0);
        nList = qArrays.Compile(GL_TRIANGLES, pI, nIndices);
    } else {
        // One vertex per triangle corner; a cell with a corner outside the
        // positions is left out.
        std::vector<int> qCells;
        qCells.reserve(size_t(nIndices / 6));
        for (int g = 0; g < nIndices; g += 6) {
            bool bCell = true;
            for (int i = 0; i < 6; ++i)
                bCell = bCell && pI[g + i] < quint32(n);
            if (bCell)
                qCells.push_back(g);
        }
        if (!qArrays.Resize(qint64(qCells.size()) * 6))
            return;
        float* pOut = qArrays.Vertex(0);
        for (int g : qCells) {
            double dHole = DBL_MAX;
            if (bThreshold)
                for (int i = 0; i < 6; ++i)
                    dHole = std::min(dHole, pThresholds[int(pI[g + i])].z);
            for (int i = 0; i < 6; ++i, pOut += nFloats)
                Fill(pOut, int(pI[g + i]), dHole);
        }
        nList = qArrays.Compile(GL_TRIANGLES, nullptr, 0);
    }
    KeepSurfaceListId(m_nDisplayLists[ListShaded], nList);
    if (nList != -1 && qint64(n) == nr * nc) {
        EditLists().EditShape().m_qNormals = QVector<DVector3D>();
        EditLists().EditShape().DropTriangles();
        // (What is left is alike for the shaded faces of like zones.)
        ShareBuiltLists();
    }
}

void CSurface::BuildContourList()
{
    if (Lists().m_qPositions.isEmpty() || !GetDrawProgram(*this) || !LegacyGl())
        return;
    SVertexListSource sSource;
    sSource.pPositions = &Lists().m_qPositions;
    sSource.pValues = &Lists().Shape().m_qValues;
    m_nDisplayLists[ListContours] = CompileVertexList(*this, GL_LINES, nullptr, 1, sSource);
}

void CSurface::BuildVectorList()
{
    if (Lists().m_qPositions.isEmpty() || !GetDrawProgram(*this) || !LegacyGl())
        return;
    // The lists hold one entry per point; the edge indices address the five
    // glyph vertices of point p as 5 p + role.
    const int n = Lists().m_qPositions.size();
    const bool bValues = Lists().Shape().m_qValues.size() >= n;
    const bool bNormals = Lists().Shape().m_qNormals.size() >= n;
    const bool bVectors = RareLists().m_qVectors.size() >= n;
    const bool bThreshold = Lists().Shape().m_qThreshold.size() >= n;
    const bool bLattice = RareLists().m_qLattice.size() >= n;
    CListArrays qArrays;
    qArrays.SetConstant(CSurfaceShaderProgram::AttrIsOutline, 1, 0.0f);
    if (bValues)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrValue, 1);
    if (bNormals)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrNormal, 3);
    if (bVectors)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrVector, 3);
    if (bLattice)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrIJ, 3);
    if (bThreshold)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrThreshold, 3);
    if (!qArrays.Resize(qint64(n) * 5))
        return;
    for (int p = 0; p < n; ++p) {
        for (int nRole = 0; nRole < 5; ++nRole) {
            const qint64 v = qint64(p) * 5 + nRole;
            qArrays.Put(v, CSurfaceShaderProgram::AttrPosition, qAsConst(Lists().m_qPositions)[p]);
            if (bValues)
                qArrays.Put(v, CSurfaceShaderProgram::AttrValue, qAsConst(Lists().Shape().m_qValues)[p]);
            if (bNormals)
                qArrays.Put(v, CSurfaceShaderProgram::AttrNormal, qAsConst(Lists().Shape().m_qNormals)[p]);
            if (bVectors)
                qArrays.Put(v, CSurfaceShaderProgram::AttrVector, qAsConst(RareLists().m_qVectors)[p]);
            if (bLattice)
                qArrays.Put(v, CSurfaceShaderProgram::AttrIJ,
                            DVector3D(qAsConst(RareLists().m_qLattice)[p].x, qAsConst(RareLists().m_qLattice)[p].y, double(nRole)));
            if (bThreshold)
                qArrays.Put(v, CSurfaceShaderProgram::AttrThreshold, qAsConst(Lists().Shape().m_qThreshold)[p]);
        }
    }
    const quint32 nLimit = quint32(5 * n);
    std::vector<quint32> qKept;
    qKept.reserve(size_t(Lists().EdgeIndices().size()));
    for (int i = 0; i + 2 <= Lists().EdgeIndices().size(); i += 2)
        if (qAsConst(Lists().EdgeIndices())[i] < nLimit && qAsConst(Lists().EdgeIndices())[i + 1] < nLimit) {
            qKept.push_back(qAsConst(Lists().EdgeIndices())[i]);
            qKept.push_back(qAsConst(Lists().EdgeIndices())[i + 1]);
        }
    m_nDisplayLists[ListVectors] = qArrays.Compile(GL_LINES, qKept.data(), qint64(qKept.size()));
}

// -------------------------------------------------------- CSurfaceDrawable

void CSurfaceDrawable::SetRanges(int nDirection, const IVector3D& nPlaneIndex, const IVector3D& nMinimum,
                                 const IVector3D& nMaximum)
{
    const auto Same = [&](const SRanges& r) {
        return r.m_nDirection == nDirection && r.m_nPlaneIndex == nPlaneIndex && r.m_nMinimum == nMinimum
            && r.m_nMaximum == nMaximum;
    };
    if (m_pRange && Same(*m_pRange))
        return;
    // Positions in the zone's block are placed by the ranges they were
    // built under: kept as they are from here on.
    UnpackZoneBlock();
    m_pRange = RecentRecord<SRanges, 24>(Same, [&] {
        auto* p = new SRanges;
        p->m_nDirection = nDirection;
        p->m_nPlaneIndex = nPlaneIndex;
        p->m_nMinimum = nMinimum;
        p->m_nMaximum = nMaximum;
        return p;
    });
}

CSurfaceDrawable::CSurfaceDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
    : CSurface(nSimulationId, nViewId, nItemId)
{
    IVector3D nMaximum(0, 0, 0);
    SurfaceServices().ItemDimensions(nSimulationId, nItemId, nMaximum);
    SetRanges(2, IVector3D(0, 0, 0), IVector3D(1, 1, 1), nMaximum);
    AllowScalarDisplayTypes();
}

CSurfaceDrawable::CSurfaceDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nDirection,
                                   const IVector3D& nPlaneIndex, const IVector3D& nMinimum, const IVector3D& nMaximum)
    : CSurface(nSimulationId, nViewId, nItemId)
{
    SetRanges(nDirection >= 0 && nDirection <= 2 ? nDirection : 2, nPlaneIndex, nMinimum, nMaximum);
    AllowScalarDisplayTypes();
}

qint64& CSurfaceDrawable::At(IVector3D& v, int nAxis)
{
    return nAxis == 0 ? v.i : (nAxis == 1 ? v.j : v.k);
}

qint64 CSurfaceDrawable::At(const IVector3D& v, int nAxis)
{
    return nAxis == 0 ? v.i : (nAxis == 1 ? v.j : v.k);
}

quint64 CSurfaceDrawable::GetSurfaceSize() const
{
    return (quint64(quint32(GetColumnPointCount())) << 32) | quint64(quint32(GetRowPointCount()));
}

qint64 CSurfaceDrawable::GetRowPointCount() const
{
    const int u = InPlaneAxis(0);
    return std::max<qint64>(At(m_pRange->m_nMaximum, u) - At(m_pRange->m_nMinimum, u) + 1, 0);
}

qint64 CSurfaceDrawable::GetColumnPointCount() const
{
    const int v = InPlaneAxis(1);
    return std::max<qint64>(At(m_pRange->m_nMaximum, v) - At(m_pRange->m_nMinimum, v) + 1, 0);
}

qint64 CSurfaceDrawable::GetDepthPointCount() const
{
    return At(m_pRange->m_nMaximum, GetDirection()) - At(m_pRange->m_nMinimum, GetDirection()) + 1;
}

void CSurfaceDrawable::GetSurfacePoint(DVector3D& dPoint, qint64 a, qint64 b, bool& bValid, IGrid* pGrid,
                                       double dTolerance) const
{
    if (!pGrid) {
        dPoint = DVector3D();
        bValid = false;
        return;
    }
    const IVector3D ijk = SurfaceIJK(a, b);
    bValid = pGrid->ContainsIJK(ijk.i, ijk.j, ijk.k);
    if (m_bDisplayOnNodes || m_bCellGridInUse) {
        // Outside the grid the point stays as it was.
        if (bValid)
            pGrid->GetPointAt(ijk, dPoint);
    } else {
        dPoint = pGrid->CellCenter(ijk.i, ijk.j, ijk.k, dTolerance);
    }
}

bool CSurfaceDrawable::GetSurfaceRow(DVector3D* p, qint64 a, qint64 b0, qint64 b1, IGrid* pGrid,
                                     double dTolerance) const
{
    // Points of the grid along a line of indexes inside it: the row's ends
    // inside the grid's box hold every point between them.
    if (!pGrid || b1 < b0 || !(m_bDisplayOnNodes || m_bCellGridInUse))
        return CSurface::GetSurfaceRow(p, a, b0, b1, pGrid, dTolerance);
    IVector3D n = SurfaceIJK(a, b0);
    IVector3D nEnd = n;
    const int v = InPlaneAxis(1);
    At(nEnd, v) += b1 - b0;
    if (!(SurfaceIJK(a, b1) == nEnd) || !pGrid->ContainsIJK(n.i, n.j, n.k)
        || !pGrid->ContainsIJK(nEnd.i, nEnd.j, nEnd.k))
        return CSurface::GetSurfaceRow(p, a, b0, b1, pGrid, dTolerance);
    pGrid->GetPointsAlong(n, v, b1 - b0 + 1, p);
    return true;
}

bool CSurfaceDrawable::GetSurfaceLattice(DVector3D* p, qint64 nr, qint64 nc, IGrid* pGrid, double dTolerance) const
{
    // The lattice's corners inside the grid's box hold every point between
    // them (as a row's ends do): its rows are read from the grid at once.
    if (!pGrid || nr < 1 || nc < 1 || !(m_bDisplayOnNodes || m_bCellGridInUse))
        return CSurface::GetSurfaceLattice(p, nr, nc, pGrid, dTolerance);
    const IVector3D n = SurfaceIJK(1, 1);
    IVector3D nEnd = n;
    const int u = InPlaneAxis(0);
    const int v = InPlaneAxis(1);
    At(nEnd, u) += nr - 1;
    At(nEnd, v) += nc - 1;
    if (u == v || !(SurfaceIJK(nr, nc) == nEnd) || !pGrid->ContainsIJK(n.i, n.j, n.k)
        || !pGrid->ContainsIJK(nEnd.i, nEnd.j, nEnd.k))
        return CSurface::GetSurfaceLattice(p, nr, nc, pGrid, dTolerance);
    pGrid->GetPointsInPlane(n, v, nc, u, nr, p);
    return true;
}

bool CSurfaceDrawable::LatticeInGrid(IGrid* pGrid) const
{
    // The lattice's indexes span the box of its first and last point.
    if (!pGrid)
        return false;
    const IVector3D n0 = SurfaceIJK(1, 1);
    const IVector3D n1 = SurfaceIJK(RowCount(), ColumnCount());
    return pGrid->ContainsIJK(n0.i, n0.j, n0.k) && pGrid->ContainsIJK(n1.i, n1.j, n1.k);
}

DVector3D CSurfaceDrawable::SurfacePoint(qint64 a, qint64 b, bool& bValid, IGrid* pGrid, double dTolerance) const
{
    DVector3D d;
    GetSurfacePoint(d, a, b, bValid, pGrid, dTolerance);
    return d;
}

void CSurfaceDrawable::GetSurfaceIJK(qint64* pIJK, qint64 a, qint64 b) const
{
    const IVector3D n = SurfaceIJK(a, b);
    pIJK[0] = n.i;
    pIJK[1] = n.j;
    pIJK[2] = n.k;
}

IVector3D CSurfaceDrawable::SurfaceIJK(qint64 a, qint64 b) const
{
    IVector3D n = m_pRange->m_nPlaneIndex;
    const int u = InPlaneAxis(0);
    const int v = InPlaneAxis(1);
    At(n, u) = a + At(m_pRange->m_nMinimum, u) - 1;
    At(n, v) = b + At(m_pRange->m_nMinimum, v) - 1;
    return n;
}

bool CSurfaceDrawable::LatticeRow(qint64 a, IVector3D& nStart, IVector3D& nStep) const
{
    nStart = SurfaceIJK(a, 1);
    nStep = IVector3D(0, 0, 0);
    At(nStep, InPlaneAxis(1)) = 1;
    return true;
}

double CSurfaceDrawable::GetSurfaceValue(qint64 a, qint64 b, ISurfaceField* pField) const
{
    if (!pField)
        return ColormapUpperBound();
    const IVector3D n = SurfaceIJK(a, b);
    return pField->ScalarAt(n.i, n.j, n.k);
}

DVector3D CSurfaceDrawable::GetSurfaceVector(qint64 a, qint64 b, ISurfaceField* pField) const
{
    if (!pField)
        return DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    const IVector3D n = SurfaceIJK(a, b);
    return pField->VectorAt(n.i, n.j, n.k);
}

bool CSurfaceDrawable::ZoneBlockWalk(const QVector<DVector3D>& q, qint64 nr, qint64 nc, SZoneBlockWalk& w) const
{
    // As SurfaceIJK places them: the lattice's points lie in the block when
    // its first and last do.
    // (Indexes as arrays: a walk is asked for at each build, bounds and
    // list of the zone's surfaces.)
    const SRanges& r = *m_pRange;
    const int u = InPlaneAxis(0);
    const int v = InPlaneAxis(1);
    qint64 n0[3] = {r.m_nPlaneIndex.i, r.m_nPlaneIndex.j, r.m_nPlaneIndex.k};
    const qint64 nMin[3] = {r.m_nMinimum.i, r.m_nMinimum.j, r.m_nMinimum.k};
    n0[u] = nMin[u];
    n0[v] = nMin[v];
    qint64 n1[3] = {n0[0], n0[1], n0[2]};
    n1[u] += nr - 1;
    n1[v] += nc - 1;
    const SZoneBlockBox b = ZoneBlockBox(q);
    if (nr < 1 || nc < 1 || !WithinZoneBlock(b, n0) || !WithinZoneBlock(b, n1))
        return false;
    const qint64 nStride[3] = {1, b.m_nSize[0], qint64(b.m_nSize[0]) * b.m_nSize[1]};
    w.m_nBase = ZoneBlockPlace(b, n0);
    w.m_nRowStep = nStride[u];
    w.m_nColumnStep = nStride[v];
    return true;
}

void CSurfaceDrawable::SetDirection(int nDirection)
{
    TouchState();
    if (nDirection == GetDirection() || nDirection < 0 || nDirection > 2)
        return;
    SetRanges(nDirection, m_pRange->m_nPlaneIndex, m_pRange->m_nMinimum, m_pRange->m_nMaximum);
    Invalidate();
}

void CSurfaceDrawable::SetPlaneIndex(int nAxis, qint64 nValue)
{
    TouchState();
    if (nAxis < 0 || nAxis > 2 || At(m_pRange->m_nPlaneIndex, nAxis) == nValue)
        return;
    IVector3D nPlane = m_pRange->m_nPlaneIndex;
    At(nPlane, nAxis) = nValue;
    SetRanges(GetDirection(), nPlane, m_pRange->m_nMinimum, m_pRange->m_nMaximum);
    if (nAxis == GetDirection())
        Invalidate();
}

void CSurfaceDrawable::SetPlaneIJK(const IVector3D& nPlane)
{
    TouchState();
    for (int a = 0; a < 3; ++a)
        SetPlaneIndex(a, At(nPlane, a));
}

STransform CSurfaceDrawable::GetGridTransformAt(double dTime) const
{
    return SurfaceServices().ItemTransform(OwnerSimulationId(), OwnerItemId(), dTime);
}

std::shared_ptr<const STransform> CSurfaceDrawable::SharedGridTransformAt(double dTime) const
{
    // A transform given by an installed function is asked for each time.
    if (!SurfaceServices().ItemTransformFromGrids())
        return SharedTransform(GetGridTransformAt(dTime));
    struct SLast
    {
        SItemLookup m_sLookup;
        std::shared_ptr<const STransform> m_pTransform;
    };
    thread_local SLast t_sLast;
    // The count before the look-up: a change during it makes it stale.
    const SItemLookup sLookup{CDisplayGridScope::Changes(), OwnerSimulationId(), OwnerItemId(), dTime};
    if (t_sLast.m_pTransform && t_sLast.m_sLookup == sLookup)
        return t_sLast.m_pTransform;
    // The grid manager's record of the transform, the one of the zone
    // before (blocks placed alike share one): the copy shared for it then.
    struct SRecord
    {
        std::shared_ptr<const STransform> m_pRecord;
        std::shared_ptr<const STransform> m_pShared;
    };
    thread_local SRecord t_sRecord;
    std::shared_ptr<const STransform> pRecord =
        SurfaceServices().ItemTransformRecord(OwnerSimulationId(), OwnerItemId(), dTime);
    if (!pRecord || pRecord != t_sRecord.m_pRecord) {
        std::shared_ptr<const STransform> pShared = SharedTransform(pRecord ? *pRecord : STransform());
        if (pRecord)
            t_sRecord = {std::move(pRecord), pShared};
        t_sLast = {sLookup, std::move(pShared)};
    } else {
        t_sLast = {sLookup, t_sRecord.m_pShared};
    }
    return t_sLast.m_pTransform;
}

qint64 CSurfaceDrawable::PooledBuildItem() const
{
    // A small lattice on the nodes of its item's grid from the grid manager,
    // in a plain colour without a threshold, and with no blanking to show:
    // its build reads that grid, its transform and levels through the grid
    // manager's look-ups (each thread's own memos, the hand-outs under its
    // lock), looks for a blanking variable that is not there, and the
    // caches it shares lists through are each thread's own. Solutions, a
    // cell grid's tolerance (the item) and installed sources are read on
    // the GUI thread. Only a first build: one before holds lists and buffers
    // of the GL context, which an invalidation gives back.
    if (m_nBuiltPath != -1 || OwnerItemId() == -1 || !m_bDisplayOnNodes || Look().m_nScalarVariableId != -1
        || (m_bThresholdEnable && Look().m_nThresholdVariableId != -1) || !BuildsForBounds())
        return -1;
    // (A round gathers thousands of builds before the pool takes them and
    // looks at its time only after them: a large lattice is built here, in
    // the slices of the round's time.)
    qint64 nPoints = 1;
    for (int a = 0; a < 3; ++a)
        if (a != GetDirection())
            nPoints *= qMax<qint64>(0, At(m_pRange->m_nMaximum, a) - At(m_pRange->m_nMinimum, a) + 1);
    if (nPoints > ZoneBlockPoints)
        return -1;
    if (m_bShowHoles && SurfaceServices().BlankingVariable(OwnerSimulationId(), 1) != -1)
        return -1;
    const SSurfaceServices& s = SurfaceServices();
    if (s.m_fnGetGrids || s.m_fnReleaseGrids || s.m_fnItemTransform || s.m_fnGridLevels || s.m_fnItemDimensions
        || s.m_fnCellPointTolerance)
        return -1;
    return OwnerItemId();
}

void CSurfaceDrawable::SetRangeMin(int nAxis, qint64 nValue)
{
    TouchState();
    if (nAxis < 0 || nAxis > 2)
        return;
    if (nValue == At(m_pRange->m_nMinimum, nAxis) || nValue < 1 || nValue > At(m_pRange->m_nMaximum, nAxis))
        return;
    IVector3D nMinimum = m_pRange->m_nMinimum;
    At(nMinimum, nAxis) = nValue;
    SetRanges(GetDirection(), m_pRange->m_nPlaneIndex, nMinimum, m_pRange->m_nMaximum);
    SetPlaneIndex(nAxis, At(m_pRange->m_nPlaneIndex, nAxis));
    if (nAxis != GetDirection())
        Invalidate();
}

void CSurfaceDrawable::SetRangeMinIJK(const IVector3D& nMinimum)
{
    TouchState();
    // A copy: the argument may be this surface's own range, whose record
    // the first axis's change lets go.
    const IVector3D nValues = nMinimum;
    for (int a = 0; a < 3; ++a)
        SetRangeMin(a, At(nValues, a));
}

void CSurfaceDrawable::SetRangeMax(int nAxis, qint64 nValue)
{
    TouchState();
    if (nAxis < 0 || nAxis > 2 || nValue == At(m_pRange->m_nMaximum, nAxis))
        return;
    IVector3D nDimensions;
    SurfaceServices().ItemDimensions(OwnerSimulationId(), OwnerItemId(), nDimensions);
    if (nValue > At(nDimensions, nAxis) || nValue < At(m_pRange->m_nMinimum, nAxis))
        return;
    IVector3D nMaximum = m_pRange->m_nMaximum;
    At(nMaximum, nAxis) = nValue;
    SetRanges(GetDirection(), m_pRange->m_nPlaneIndex, m_pRange->m_nMinimum, nMaximum);
    SetPlaneIndex(nAxis, At(m_pRange->m_nPlaneIndex, nAxis));
    if (nAxis != GetDirection())
        Invalidate();
}

void CSurfaceDrawable::SetRangeMaxIJK(const IVector3D& nMaximum)
{
    TouchState();
    // A copy: the argument may be this surface's own range, whose record
    // the first axis's change lets go.
    const IVector3D nValues = nMaximum;
    for (int a = 0; a < 3; ++a)
        SetRangeMax(a, At(nValues, a));
}

void CSurfaceDrawable::SetSurface(qint64 nItemId, const IVector3D& nPlaneIndex, const IVector3D& nMinimum,
                                  const IVector3D& nMaximum)
{
    TouchState();
    SetOwner(OwnerSimulationId(), OwnerViewId(), nItemId);
    SetRanges(GetDirection(), nPlaneIndex, nMinimum, nMaximum);
    Invalidate();
}
