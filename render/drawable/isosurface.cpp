/*
 * Turns the triangles that a CISOSurfaceSelectable has cut per zone into a surface, vector glyphs
 * and contour lines. UpdateGeometry has pending zones cut and runs the build passes, which fill
 * lists in memory; Draw then moves what changed into buffers or display lists and draws it. Two
 * stale masks per mode link these steps: invalidating sets both, a build pass clears the first and
 * raises the second, an upload clears the second. The surface keeps its payload per cut vertex and
 * spreads it over triangle corners where a corner list is wanted. Surface and glyph picks are
 * filed when GetPickTree asks.
 */
#include "render/drawable/isosurface.h"

#include "core/debuglog.h"
#include "core/item.h"
#include "core/threadpool.h"
#include "core/preferences.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/drawinghelpers.h"
#include "render/drawable/surfaceservices.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/glitemtree.h"
#include "render/viewer/glrelease.h"
#include "render/viewer/rawmodel.h"
#include "simulation/simulationmanager.h"

#include <QDataStream>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_1>
#include <QThreadPool>
#include <QtConcurrent>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include <sys/mman.h>

namespace {


// Whether a list of n entries of nPerEntry values each can be held and
// indexed with 32-bit indices.
bool IsoListsFit(qint64 n, qint64 nPerEntry)
{
    // Dividing the limit instead of multiplying n keeps the test itself from overflowing. With 14
    // values per entry the largest n accepted is (2147483647 - 4096) / 14 = 153391396. The passes
    // rely on a true answer when they cast counts to int.
    return n >= 0 && n <= (qint64(INT_MAX) - 4096) / std::max<qint64>(nPerEntry, 1);
}

DVector3D IsoUnitNormal(const DVector3D& p0, const DVector3D& p1, const DVector3D& p2)
{
    double n[3];
    TriangleNormal(&p0.x, &p1.x, &p2.x, n);
    return DVector3D(n[0], n[1], n[2]);
}

// A vector that cannot be drawn becomes an arrow of no length.
DVector3D IsoDrawableVector(const DVector3D& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) ? v : DVector3D();
}

// One vertex of the selectable's zones: its zone index z, its index u in
// the zone and its running number v over all zones, read from the zone's
// cut without a copy.
struct SIsoVertexRef
{
    // References into the selectable, so a ref is good only during the call it is handed to. u
    // counts corners, three per triangle, while Index() names the cut vertex that neighbouring
    // triangles may share; per-corner lists are indexed with v, the surface payload with the
    // zone's base plus Index().
    const CISOSurfaceSelectable& s;
    const SIsoZoneResult& r;
    int z;
    qint64 u;
    int v;
    const DVector3D& Position() const { return r.Position(u); }
    IVector3D First() const { return r.First(u); }
    IVector3D Second() const { return r.Second(u); }
    double Weight() const { return r.Weight(u); }
    // The corner's vertex in the zone's cut.
    qint64 Index() const { return qint64(r.m_qCorners[u]); }
};

// Calls f for every vertex of the zones whose id is not -1, in zone order.
template <class F>
void ForEachIsoVertex(const CISOSurfaceSelectable& s, F f)
{
    // v runs on over the zones while u starts again in each: zones of 6 corners, a skipped one and
    // 3 corners give v = 0 to 5 with z = 0, then v = 6 to 8 with z = 2 and u = 0 to 2.
    // TotalVertexCount skips the same zones, so lists sized by it fit v.
    int v = 0;
    for (int z = 0; z < s.GetZoneIds().size(); ++z) {
        if (s.GetZoneIds()[z] == -1)
            continue;
        const SIsoZoneResult& r = s.GetZoneResult(z);
        const qint64 n = r.VertexCount();
        for (qint64 u = 0; u < n; ++u, ++v)
            f(SIsoVertexRef{s, r, z, u, v});
    }
}

// Work run on nThreads - 1 threads of the global pool and on this one, at
// most one per piece; back when all have ended.
template <class F>
void RunOnPoolAndHere(qint64 nPieces, F Work)
{
    // With 8 pool threads and 3 pieces, two futures are started and this thread is the third. With
    // no pieces no future is started, but Work still runs once here, so it must look for a piece
    // before touching one.
    const int nThreads = int(std::min<qint64>(std::max(1, GlobalThreadPool()->maxThreadCount()), nPieces));
    QVector<QFuture<void>> qFutures;
    for (int t = 1; t < nThreads; ++t)
        qFutures.append(QtConcurrent::run(GlobalThreadPool(), Work));
    // Each future gets a copy of Work, so a piece counter has to be captured by reference to be
    // shared. The wait below is what keeps the caller's locals alive for those references;
    // returning earlier would leave pool threads writing into a dead frame.
    Work();
    for (QFuture<void>& q : qFutures)
        q.waitForFinished();
}

// Writes three buffers, each already given its storage: mapped (through
// the array target, which no vertex array holds) or else through a scratch
// copy; fFill(piece, outputs) for the pieces taken in turn by the threads of
// the global pool and this one. False when the storage was lost or no
// scratch copy could be had.
template <class F>
bool FillBuffersInPieces(QOpenGLFunctions_2_1* pGl, const GLuint nBuffers[3], const qint64 nBytes[3],
                         size_t nPieces, F fFill)
{
    void* pMapped[3] = {nullptr, nullptr, nullptr};
    for (int a = 0; a < 3; ++a) {
        // A mapping belongs to the buffer and not to the binding, so all three can be mapped at
        // once through the one target. A null pointer from glMapBuffer is no failure yet: that
        // buffer gets a scratch copy below.
        pGl->glBindBuffer(GL_ARRAY_BUFFER, nBuffers[a]);
        pMapped[a] = pGl->glMapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
    }
    std::vector<char> qScratch[3];
    void* pOut[3] = {pMapped[0], pMapped[1], pMapped[2]};
    bool bReady = true;
    try {
        for (int a = 0; a < 3; ++a)
            if (!pOut[a]) {
                qScratch[a].resize(size_t(nBytes[a]));
                pOut[a] = qScratch[a].data();
            }
    } catch (const std::bad_alloc&) {
        bReady = false;
    }
    if (bReady) {
        std::atomic<size_t> nNext(0);
        auto Work = [&]() {
            // Taking numbers from the shared counter hands each piece to exactly one thread. fFill
            // runs on several threads at once, so two pieces must not write the same entries.
            for (size_t n = nNext++; n < nPieces; n = nNext++)
                fFill(n, pOut);
        };
        RunOnPoolAndHere(qint64(nPieces), Work);
    }
    bool bDone = bReady;
    // Runs even when nothing was filled, since mapped buffers must not stay mapped. glUnmapBuffer
    // stands before bDone in the condition, so each mapped buffer is unmapped even after an
    // earlier one has failed. It answers GL_FALSE when the contents were lost while mapped, which
    // makes the whole fill count as failed.
    for (int a = 0; a < 3; ++a) {
        pGl->glBindBuffer(GL_ARRAY_BUFFER, nBuffers[a]);
        if (pMapped[a])
            bDone = pGl->glUnmapBuffer(GL_ARRAY_BUFFER) && bDone;
        else if (bDone)
            pGl->glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(nBytes[a]), pOut[a]);
    }
    pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    return bDone;
}

// f(from, to) over [0, n) in pieces, taken in turn by the threads of the
// global pool and this one; whether any piece answered true.
template <class F>
bool AnyInPieces(qint64 n, F f)
{
    // 150000 entries make (150000 + 65535) / 65536 = 3 pieces, the last from 131072 to 150000. Up
    // to 65536 entries f runs on this thread alone, and for n = 0 it is called with the empty
    // range (0, 0).
    constexpr qint64 nPiece = 1 << 16;
    const qint64 nPieces = (n + nPiece - 1) / nPiece;
    if (nPieces <= 1)
        return f(0, n);
    std::atomic<qint64> nNext(0);
    std::atomic<bool> bAny(false);
    auto Work = [&]() {
        // There is no early end after a true answer: callers such as BuildSurfaceGeometry have f
        // write a flag per entry, so each piece has to run.
        for (qint64 p = nNext++; p < nPieces; p = nNext++)
            if (f(p * nPiece, std::min(n, (p + 1) * nPiece)))
                bAny = true;
    };
    RunOnPoolAndHere(nPieces, Work);
    return bAny;
}

// The target through which a buffer takes memory of the process as its
// storage (GL_AMD_pinned_memory).
constexpr GLenum ExternalMemoryTarget = 0x9160;

bool TakesPinnedMemory(QOpenGLContext* pContext)
{
    return pContext && !pContext->isOpenGLES() && pContext->hasExtension("GL_AMD_pinned_memory");
}

// Whole pages of their own for a pinned buffer; null when none can be had.
void* MapPinnedPages(qint64 nBytes)
{
    const qint64 nPage = 4096;
    // Rounded up to whole pages: 5000 bytes take 8192. UnmapPinnedPages works the length out again
    // the same way, so it must be given the same byte count.
    const qint64 nLength = (nBytes + nPage - 1) / nPage * nPage;
    if (nBytes <= 0 || nLength > qint64(SIZE_MAX / 2))
        return nullptr;
    void* p = mmap(nullptr, size_t(nLength), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void UnmapPinnedPages(void* p, qint64 nBytes)
{
    const qint64 nPage = 4096;
    if (p)
        munmap(p, size_t((nBytes + nPage - 1) / nPage * nPage));
}

} // namespace

// The fields of one variable over the selectable's zones.
struct CISOSurface::SZoneFields
{
    // The lists here have one entry per zone id of the selectable, in the same order; a zone with
    // id -1 keeps its place with a null field, so z indexes them all.
    std::vector<std::unique_ptr<ISurfaceField>> m_qFields;
    std::vector<char> m_qUnstructured;
    // A structured zone's stored scalars, read straight where the field has them.
    std::vector<SSurfaceFieldValues> m_qStored;

    // Null past the end too, so a set that was never filled answers null for any zone index: Edge
    // then gives its fallback and IsHole false, without a separate test for whether the variable
    // was loaded.
    ISurfaceField* Field(int z) const { return z < int(m_qFields.size()) ? m_qFields[size_t(z)].get() : nullptr; }
    // The value at a lattice point of zone z: (i, j, k) in a structured zone;
    // the field counts the nodes of an unstructured zone from 1.
    double At(int z, const IVector3D& n) const
    {
        // To be reached only once Field(z) is known to be set, as Edge and IsHole test first; the
        // list is indexed here without a check.
        const SSurfaceFieldValues& v = m_qStored[size_t(z)];
        const IVector3D& d = v.m_nDimensions;
        if (v.IsSet() && n.i >= 1 && n.j >= 1 && n.k >= 1 && n.i <= d.i && n.j <= d.j && n.k <= d.k) {
            // i runs fastest and the indices count from 1. With dimensions 4, 3, 2 the point (2,
            // 3, 1) is entry (0 * 3 + 2) * 4 + 1 = 9. A point outside the dimensions goes to
            // ScalarAt instead.
            const qint64 nIndex = ((n.k - 1) * d.j + (n.j - 1)) * d.i + (n.i - 1);
            return v.m_pFloat ? double(v.m_pFloat[nIndex]) : v.m_pDouble[nIndex];
        }
        ISurfaceField* f = Field(z);
        return m_qUnstructured[size_t(z)] ? f->ScalarAt(n.i + 1, 0, 0) : f->ScalarAt(n.i, n.j, n.k);
    }
    DVector3D VectorAt(int z, const IVector3D& n) const
    {
        ISurfaceField* f = Field(z);
        return m_qUnstructured[size_t(z)] ? f->VectorAt(n.i + 1, 0, 0) : f->VectorAt(n.i, n.j, n.k);
    }
    // The edge interpolation f(B) (1 - w) + f(A) w; the fallback without a field.
    double Edge(int z, const IVector3D& a, const IVector3D& b, double w, double dFallback) const
    {
        if (!Field(z))
            return dFallback;
        // w is the share of the first end: with f(A) = 8, f(B) = 4 and w = 0.25 the result is 4 *
        // 0.75 + 8 * 0.25 = 5.
        return At(z, b) * (1.0 - w) + At(z, a) * w;
    }
    bool IsHole(int z, const IVector3D& a, const IVector3D& b) const
    {
        // An edge is visible only when the blanking value is exactly 1 at both ends; one blanked
        // end makes the vertex on it a hole.
        return Field(z) && (At(z, a) != 1.0 || At(z, b) != 1.0);
    }
    bool HasAll() const
    {
        for (const auto& p : m_qFields)
            if (!p)
                return false;
        return !m_qFields.empty();
    }
};

// ------------------------------------------------------------ construction

CISOSurface::CISOSurface(qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
    : CDrawable(2, nSimulationId, nViewId, nItemId),
      m_pSurfaceModel(new CSurfaceRawModel),
      m_pContourModel(new CSurfaceRawModel),
      m_pVectorModel(new CSurfaceRawModel)
{
    Invalidate();
    AllowScalarDisplayTypes();
    SetDisplayType(2);
    SetLook(&SLook::m_qShadeColor, QColor(Qt::magenta));
    m_nIsoVariableId = -1;
    m_dIsoValue = 0.0;
    const int nIndex = int(CPreferences::Instance().GetInt("Display.DefaultColormap", SharedColormap().m_nIndex));
    EditColormap([&](SColormap& c) { c.m_nIndex = nIndex; });
}

namespace {
// One switch for all surfaces of the process. It is read when surface geometry is uploaded, so a
// change reaches a surface already on the GPU only with its next geometry upload.
bool g_bVertexPulling = true;
} // namespace

void CISOSurface::SetVertexPulling(bool bOn)
{
    g_bVertexPulling = bOn;
}

CISOSurface::~CISOSurface()
{
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    // With no context current (a closed case's drawables go from the event
    // loop), the textures go with the shared context's next turn.
    if (m_nPullTextures[0] && m_pPullContext
        && (!pContext || pContext == m_pPullContext || QOpenGLContext::areSharing(pContext, m_pPullContext)))
        ReleaseTextures(m_nPullTextures, 3);
    // The buffers over the pinned pages go with the model: the driver is
    // done with every frame it was given first.
    if (m_qPinned[0].m_p || m_qPinned[1].m_p || m_qPinned[2].m_p) {
        if (pContext)
            pContext->functions()->glFinish();
        // Reset by hand because members are destroyed after this body has run: the buffers would
        // otherwise still lie over pages that FreePinned has already unmapped.
        m_pSurfaceModel.reset();
        FreePinned(m_qPinned);
    }
}

void CISOSurface::FreePinned(SPinnedBlock (&q)[3])
{
    // A block with a lease lies in the selectable's corner list and is not unmapped here; clearing
    // the block drops the lease. The others came from MapPinnedPages with the same byte count.
    for (SPinnedBlock& b : q) {
        if (!b.m_pLease)
            UnmapPinnedPages(b.m_p, b.m_nBytes);
        b = SPinnedBlock();
    }
}

// Makes the caller's pages the storage of the three pulled buffers. On true the pages belong to
// m_qPinned and stay until FreePinned. On false after the attempt the buffers hold copies in
// storage of their own, and the caller still has its pages to unmap.
bool CISOSurface::PinPulledBuffers(const unsigned int nBuffers[3], void* const pData[3], const qint64 nBytes[3],
                                   const std::shared_ptr<SIsoCornerLease>& pCornerLease)
{
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (!pContext || !pGl)
        return false;
    // The pages the buffers had stay until the driver has finished with them.
    SPinnedBlock qOld[3];
    for (int a = 0; a < 3; ++a)
        std::swap(qOld[a], m_qPinned[a]);
    if (qOld[0].m_p || qOld[1].m_p || qOld[2].m_p)
        pGl->glFinish();
    // Empties the error queue so that the checks below see the errors of these calls alone. The
    // count is bounded because a lost context may go on reporting an error.
    for (int n = 0; n < 16 && pGl->glGetError() != GL_NO_ERROR; ++n) {
    }
    bool bDone = true;
    for (int a = 0; a < 3 && bDone; ++a) {
        pGl->glBindBuffer(ExternalMemoryTarget, nBuffers[a]);
        pGl->glBufferData(ExternalMemoryTarget, GLsizeiptr(nBytes[a]), pData[a], GL_STATIC_DRAW);
        bDone = pGl->glGetError() == GL_NO_ERROR;
        // Recorded as soon as the buffer takes the pages. Should a later buffer refuse, the
        // fallback below gives this one new storage as well, so the three never end up half
        // pinned.
        if (bDone) {
            m_qPinned[a].m_p = pData[a];
            m_qPinned[a].m_nBytes = nBytes[a];
            if (a == 0)
                m_qPinned[a].m_pLease = pCornerLease;
        }
    }
    pGl->glBindBuffer(ExternalMemoryTarget, 0);
    if (!bDone) {
        // Storage of the driver's own, copied from the pages, for every buffer.
        for (int a = 0; a < 3; ++a) {
            pGl->glBindBuffer(GL_ARRAY_BUFFER, nBuffers[a]);
            pGl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(nBytes[a]), pData[a], GL_STATIC_DRAW);
            // Forgotten without unmapping: the pages stay with the caller, which unmaps its own
            // when it sees false.
            m_qPinned[a] = SPinnedBlock();
        }
        pGl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    // The old pages go last: by now each buffer has been given other storage, and glFinish has
    // waited for the frames that read the old one.
    FreePinned(qOld);
    return bDone;
}

CISOSurfaceSelectable* CISOSurface::Owner() const
{
    return dynamic_cast<CISOSurfaceSelectable*>(m_pSelectable);
}

bool CISOSurface::IsDisplayListMode() const
{
    return UseDisplayLists();
}

bool CISOSurface::IsSurfaceMode() const
{
    return m_bDrawWireframe || m_bDrawShaded || m_bDrawOutlines || m_bDrawNodes;
}

QVector<CISOSurface::Mode_e> CISOSurface::ShownModes() const
{
    QVector<Mode_e> q;
    if (IsSurfaceMode())
        q << ModeSurface;
    if (IsVectorShown())
        q << ModeVector;
    if (IsContourShown())
        q << ModeContour;
    return q;
}

// The parts whose change touches a mode. Both stale masks are read through this filter, so a bit
// outside it, such as PartVectors for the surface, may stay set without causing any work.
int CISOSurface::ModeParts(Mode_e eMode)
{
    switch (eMode) {
    case ModeSurface:
        return PartGeometry | PartValues | PartThreshold;
    case ModeVector:
        return PartGeometry | PartValues | PartThreshold | PartVectors;
    default:
        return PartGeometry | PartValues | PartColormap;
    }
}

void CISOSurface::MarkStale(int nPart)
{
    // Hidden modes are marked too, so that a mode switched on later is rebuilt from current data.
    // The first mask stands for the lists in memory, the second for the buffers or display lists
    // made from them.
    for (int m = 0; m < 3; ++m) {
        m_nArraysStale[m] |= nPart;
        m_nGpuStale[m] |= nPart;
    }
}

void CISOSurface::InvalidateGeometry()
{
    // The per-mode masks belong to this class and come on top of what the base class does. The
    // overrides that follow work the same way for their parts; without MarkStale neither
    // UpdateGeometry nor Draw would redo the part.
    CDrawable::InvalidateGeometry();
    MarkStale(PartGeometry);
}

void CISOSurface::InvalidateScalarRange()
{
    CDrawable::InvalidateScalarRange();
    MarkStale(PartValues);
}

void CISOSurface::InvalidateThreshold()
{
    CDrawable::InvalidateThreshold();
    MarkStale(PartThreshold);
}

void CISOSurface::InvalidateVectors()
{
    CDrawable::InvalidateVectors();
    MarkStale(PartVectors);
}

void CISOSurface::InvalidateColormap()
{
    CDrawable::InvalidateColormap();
    MarkStale(PartColormap);
}

void CISOSurface::SetISOVariableId(qint64 nId)
{
    m_nIsoVariableId = nId;
    Invalidate();
}

void CISOSurface::SetISOValue(double dValue)
{
    m_dIsoValue = dValue;
    Invalidate();
}

bool CISOSurface::IsComputationPending() const
{
    const CISOSurfaceSelectable* p = Owner();
    return p && p->CountPendingZones() != 0;
}

// ------------------------------------------------------------- zone data

double CISOSurface::FallbackValue() const
{
    // The upper end of the colormap range, given to a vertex whose zone has no field of the
    // variable asked for. Threshold and blanking channels without a field get the same number.
    return EffectiveColormapRange().second;
}

void CISOSurface::GetZoneFields(qint64 nVariableId, SZoneFields& s) const
{
    s.m_qFields.clear();
    s.m_qUnstructured.clear();
    s.m_qStored.clear();
    const CISOSurfaceSelectable* pOwner = Owner();
    if (!pOwner)
        return;
    const SSurfaceServices& qServices = SurfaceServices();
    for (qint64 nZone : pOwner->GetZoneIds()) {
        const CItem* pItem = nZone == -1 ? nullptr : CSimulationManager::Instance()->FindItem(OwnerSimulationId(), nZone);
        s.m_qUnstructured.push_back(pItem && pItem->GetGridType() == 2);
        // A zone with id -1 still gets an entry, null, because leaving it out would shift the
        // index of each later zone.
        s.m_qFields.push_back(nZone == -1 ? nullptr
                                          : qServices.GetField(nVariableId, OwnerSimulationId(), nZone, WholeZoneBoxLow,
                                                               WholeZoneBoxHigh, GetTimeCode()));
        ISurfaceField* f = s.m_qFields.back().get();
        // Stored scalars are asked for in structured zones only; the empty set given to the others
        // sends At to ScalarAt, with its count from 1 for unstructured nodes.
        s.m_qStored.push_back(f && !s.m_qUnstructured.back() ? f->StoredValues() : SSurfaceFieldValues());
    }
}

qint64 CISOSurface::BlankingVariable(qint64 nReferenceId) const
{
    const SSurfaceServices& s = SurfaceServices();
    // A reference variable without an index is treated as index 1. The answer may be -1, which
    // StartVertexPass takes as no blanking.
    int nIndex = s.VariableIndex(nReferenceId);
    if (nIndex == -1)
        nIndex = 1;
    return s.BlankingVariable(OwnerSimulationId(), nIndex);
}

void CISOSurface::GetBlankingFields(qint64 nReferenceId, SZoneFields& s) const
{
    const qint64 nBlanking = BlankingVariable(nReferenceId);
    GetZoneFields(nBlanking, s);
}

// Counts triangle corners and not cut vertices: two triangles sharing a side count 6 here but can
// have 4 entries in m_qVertices. Zones with id -1 add nothing, as in ForEachIsoVertex.
qint64 CISOSurface::TotalVertexCount() const
{
    const CISOSurfaceSelectable* pOwner = Owner();
    if (!pOwner)
        return 0;
    qint64 n = 0;
    for (int z = 0; z < pOwner->GetZoneIds().size(); ++z)
        if (pOwner->GetZoneIds()[z] != -1)
            n += pOwner->GetZoneResult(z).VertexCount();
    return n;
}

// ------------------------------------------------------------ update cycle

bool CISOSurface::NeedsUpdate()
{
    const double t = SurfaceServices().Time(OwnerViewId(), OwnerSimulationId());
    if (!(t == GetTimeCode()))
        return true;
    const QVector<Mode_e> qModes = ShownModes();
    // Indexed by Mode_e, so the order surface, vector, contour must follow the values of that
    // enumeration; UpdateGeometry and Draw hold the same table.
    CSurfaceRawModel* pModels[3] = {m_pSurfaceModel.get(), m_pVectorModel.get(), m_pContourModel.get()};
    if (!IsDisplayListMode())
        for (Mode_e e : qModes)
            if (pModels[e]->IsNull())
                return true;
    if (IsComputationPending())
        return true;
    // -1 means nothing has been built yet. A change of path needs new lists, because glyph values
    // are stored five times per vertex for buffers but once for display lists.
    if (m_nBuiltPath != -1 && m_nBuiltPath != int(IsDisplayListMode()))
        return true;
    for (Mode_e e : qModes)
        if ((m_nArraysStale[e] | m_nGpuStale[e]) & ModeParts(e))
            return true;
    return false;
}

void CISOSurface::UpdateGeometry()
{
    const double t = SurfaceServices().Time(OwnerViewId(), OwnerSimulationId());
    const QVector<Mode_e> qModes = ShownModes();
    const bool bLists = IsDisplayListMode();
    CSurfaceRawModel* pModels[3] = {m_pSurfaceModel.get(), m_pVectorModel.get(), m_pContourModel.get()};
    bool bModelMissing = false;
    if (!bLists)
        for (Mode_e e : qModes)
            bModelMissing = bModelMissing || pModels[e]->IsNull();
    CISOSurfaceSelectable* pOwner = Owner();
    // Compared before StoreTimeCode below overwrites the stored time; afterwards the change could
    // no longer be seen.
    const bool bTimeChanged = !(t == GetTimeCode());
    const bool bPathChanged = m_nBuiltPath != -1 && m_nBuiltPath != int(bLists);
    if (bTimeChanged || IsComputationPending() || bModelMissing || bPathChanged) {
        Invalidate();
        StoreTimeCode(t);
        if (pOwner) {
            // Results of another time are of no use.
            if (bTimeChanged)
                pOwner->InvalidateZones();
            pOwner->ComputePendingZones();
        }
    }
    m_nBuiltPath = int(bLists);
    for (Mode_e e : qModes) {
        int nStale = m_nArraysStale[e] & ModeParts(e);
        if (!nStale)
            continue;
        // New geometry makes every list of the mode new.
        if (nStale & PartGeometry)
            nStale = ModeParts(e);
        // How often a value is stored per iso vertex: a glyph has five points, and a buffer needs
        // one entry for each. On the display-list path one entry is enough, since BuildVectorList
        // looks it up with u / 5.
        const int r = (e == ModeVector && !bLists) ? 5 : 1;
        if (e == ModeSurface) {
            if (nStale & PartGeometry)
                BuildSurfaceGeometry();
            // The order matters: the value and threshold passes read the base offsets and hole
            // flags that the geometry pass has just written.
            if (nStale & PartValues)
                BuildSurfaceValues();
            if (nStale & PartThreshold)
                BuildSurfaceThreshold();
        } else if (e == ModeVector) {
            if (nStale & PartGeometry)
                BuildVectorGeometry();
            if (nStale & PartValues)
                BuildColorValues(e, r);
            if (nStale & PartThreshold)
                BuildThresholdValues(e, r);
            if (nStale & PartVectors)
                BuildVectorValues(e, r);
        } else {
            // One pass makes positions, values, bounds and picks of the contour lines together, so
            // any stale part runs all of it.
            BuildContourLines();
        }
        // The work moves from one mask to the other: a mode with PartValues stale leaves here with
        // its lists current and PartValues pending for Draw.
        m_nArraysStale[e] &= ~nStale;
        m_nGpuStale[e] |= nStale;
    }
}

void CISOSurface::SetBuiltFlagsWhenCurrent()
{
    // Starts from all parts as current and strikes out those of each shown mode that still has
    // work left. One stale part strikes the whole mode, including parts another mode shares with
    // it.
    int nCurrent = PartGeometry | PartValues | PartThreshold | PartVectors | PartColormap;
    bool bAny = false;
    for (Mode_e e : ShownModes()) {
        bAny = true;
        if ((m_nArraysStale[e] | m_nGpuStale[e]) & ModeParts(e))
            nCurrent &= ~ModeParts(e);
    }
    if (!bAny)
        return;
    int nShownParts = 0;
    for (Mode_e e : ShownModes())
        nShownParts |= ModeParts(e);
    // Parts that no shown mode uses are not claimed as built: with the surface alone, the vector
    // and colormap flags keep what they had. The flags are only raised here, never lowered.
    nCurrent &= nShownParts;
    m_bGeometryBuilt = m_bGeometryBuilt || (nCurrent & PartGeometry);
    m_bValuesBuilt = m_bValuesBuilt || (nCurrent & PartValues);
    m_bThresholdBuilt = m_bThresholdBuilt || (nCurrent & PartThreshold);
    m_bVectorsBuilt = m_bVectorsBuilt || (nCurrent & PartVectors);
    m_bColormapBuilt = m_bColormapBuilt || (nCurrent & PartColormap);
}

// --------------------------------------------------------- geometry passes

void CISOSurface::StartGeometry(SModeArrays& a)
{
    // The pass clears the picks: what an earlier pass left to file goes.
    m_sPendingPicks = SPendingPicks();
    m_modelMatrix = GetGridTransform().m_qMatrixF;
    // An inverted box, so that the first point sets both ends; without points the minimum stays
    // above the maximum.
    m_boundsMin = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    m_boundsMax = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    // Drops the values, thresholds and vectors of the mode along with its positions. That is why
    // UpdateGeometry widens stale geometry to each part of the mode.
    a = SModeArrays();
}

void CISOSurface::FinishBounds()
{
    FinishPickBounds();
    ResetPickAccumulator();
}

// Common start of the surface and glyph passes. nPerVertex is the longest list a pass makes per
// corner, 2 line indices for the surface and 14 for glyphs, so that the int sizes used later hold.
// 0 means there is nothing to build, and the pick tree has then been emptied.
int CISOSurface::StartVertexPass(SModeArrays& a, qint64 nPerVertex, SZoneFields& qHoles)
{
    StartGeometry(a);
    const qint64 n = TotalVertexCount();
    if (!Owner() || n == 0 || !IsoListsFit(n, nPerVertex)) {
        if (n > 0)
            CDebugLog::Instance().Print(QString("ISO surface of %1 vertices is too large to show").arg(n), 0);
        PickTree().Clear();
        return 0;
    }
    if (m_bShowHoles && BlankingVariable(m_nIsoVariableId) != -1)
        GetBlankingFields(m_nIsoVariableId, qHoles);
    return int(n);
}

void CISOSurface::BuildSurfaceGeometry()
{
    SModeArrays& a = m_qArrays[ModeSurface];
    m_sSurface = SSurfacePayload();
    m_qSurfaceArrays = SModeArrays();
    m_bSurfaceArrays = false;
    SZoneFields qHoles;
    const int N = StartVertexPass(a, 2, qHoles);
    if (N == 0)
        return;
    const CISOSurfaceSelectable& s = *Owner();
    const int nZones = s.GetZoneIds().size();
    m_sSurface.m_qBase.assign(size_t(nZones), 0);
    qint64 nVertices = 0;
    for (int z = 0; z < nZones; ++z) {
        // Where a zone's vertices begin in the payload lists: zones of 10, none (id -1) and 7
        // vertices get the bases 0, 10 and 10, and nVertices ends at 17. A vertex is addressed as
        // its zone's base plus its index.
        m_sSurface.m_qBase[size_t(z)] = nVertices;
        if (s.GetZoneIds()[z] != -1)
            nVertices += s.GetZoneResult(z).m_qVertices.size();
    }
    // A vertex is a hole as a whole: its flag is kept once, and not at all
    // where there is none.
    std::vector<char>& qFlags = m_sSurface.m_qHoles;
    bool bAnyHole = false;
    if (!qHoles.m_qFields.empty()) {
        // Remembers for which variable the flags were looked up, so that SurfaceHolesKnown can
        // tell no holes found from never looked.
        m_sSurface.m_nHoleVariable = BlankingVariable(m_nIsoVariableId);
        m_sSurface.m_qHoleZones.assign(size_t(nZones), 0);
    }
    for (int z = 0; z < nZones; ++z) {
        if (s.GetZoneIds()[z] == -1 || !qHoles.Field(z))
            continue;
        m_sSurface.m_qHoleZones[size_t(z)] = 1;
        if (qFlags.empty())
            qFlags.assign(size_t(nVertices), 0);
        const SIsoZoneResult& r = s.GetZoneResult(z);
        char* pFlags = qFlags.data() + m_sSurface.m_qBase[size_t(z)];
        auto Flag = [&](qint64 nFrom, qint64 nTo) {
            bool bAny = false;
            for (qint64 n = nFrom; n < nTo; ++n) {
                const SIsoVertex& q = r.m_qVertices[n];
                // May run on several threads at once; each call writes only the flags of its own
                // range, so no lock is needed.
                pFlags[n] = qHoles.IsHole(z, r.FirstOf(q), r.SecondOf(q));
                bAny = bAny || pFlags[n];
            }
            return bAny;
        };
        // Stored values are plain reads: large cuts are flagged in pieces
        // on the pool's threads too.
        const qint64 nCount = r.m_qVertices.size();
        // Fields without stored values are asked through ScalarAt, and then this thread does the
        // whole range alone.
        const bool bAny = qHoles.m_qStored[size_t(z)].IsSet() ? AnyInPieces(nCount, Flag) : Flag(0, nCount);
        bAnyHole = bAnyHole || bAny;
    }
    // The swap gives the memory back, which clear would keep. An empty flag list from here on
    // means that no vertex is a hole.
    if (!bAnyHole)
        std::vector<char>().swap(qFlags);
    const char* pHoles = qFlags.empty() ? nullptr : qFlags.data();
    const qint64* pBase = m_sSurface.m_qBase.data();
    // The corners' extremes, taken into the bounds at once: per piece of a
    // zone's corners on the pool's threads, the pieces then folded in their
    // order, which keeps the first of equal extremes as one walk does.
    struct SBox
    {
        int z = 0;
        qint64 u0 = 0, u1 = 0;
        DVector3D dLow{DBL_MAX, DBL_MAX, DBL_MAX}, dHigh{-DBL_MAX, -DBL_MAX, -DBL_MAX};
        bool bAny = false;
    };
    auto Fold = [](SBox& b, const DVector3D& lo, const DVector3D& hi) {
        // The order of arguments counts: for equal values, and for a new coordinate that is not a
        // number, std::min and std::max return their first argument, so the box keeps what it had.
        b.dLow = DVector3D(std::min(b.dLow.x, lo.x), std::min(b.dLow.y, lo.y), std::min(b.dLow.z, lo.z));
        b.dHigh = DVector3D(std::max(b.dHigh.x, hi.x), std::max(b.dHigh.y, hi.y), std::max(b.dHigh.z, hi.z));
        b.bAny = true;
    };
    constexpr qint64 BoxPiece = 1 << 16;
    std::vector<SBox> qBoxes;
    for (int z = 0; z < nZones; ++z) {
        if (s.GetZoneIds()[z] == -1)
            continue;
        const qint64 n = s.GetZoneResult(z).VertexCount();
        // Pieces never cross a zone, so a box needs a single zone result. The list is complete
        // before the threads start and is not resized while they write into it.
        for (qint64 u = 0; u < n; u += BoxPiece) {
            qBoxes.emplace_back();
            qBoxes.back().z = z;
            qBoxes.back().u0 = u;
            qBoxes.back().u1 = std::min(n, u + BoxPiece);
        }
    }
    std::atomic<size_t> nNextBox(0);
    RunOnPoolAndHere(qint64(qBoxes.size()), [&]() {
        for (size_t b = nNextBox++; b < qBoxes.size(); b = nNextBox++) {
            // Folded in locals and stored once: boxes side by side in the
            // list are folded on other threads.
            SBox q = qBoxes[b];
            const SIsoZoneResult& r = s.GetZoneResult(q.z);
            const char* pZoneHoles = pHoles ? pHoles + pBase[q.z] : nullptr;
            for (qint64 u = q.u0; u < q.u1; ++u) {
                const quint32 nVertex = r.m_qCorners[u];
                // Blanked vertices do not widen the bounds. The walk goes over corners, so a
                // vertex that no triangle uses does not either.
                if (pZoneHoles && pZoneHoles[nVertex])
                    continue;
                const DVector3D& p = r.m_qVertices[qint64(nVertex)].m_dPosition;
                Fold(q, p, p);
            }
            qBoxes[b] = q;
        }
    });
    SBox qAll;
    for (const SBox& q : qBoxes)
        if (q.bAny)
            Fold(qAll, q.dLow, q.dHigh);
    if (qAll.bAny) {
        ExtendBoundsByPoint(qAll.dLow);
        ExtendBoundsByPoint(qAll.dHigh);
    }
    m_sSurface.m_nVertices = nVertices;
    m_sSurface.m_nCorners = N;

    FinishBounds();
    // Filing is put off until GetPickTree asks. The transform and the kinds to file are noted now,
    // so that the picks match the geometry of this pass.
    m_sPendingPicks.m_nMode = ModeSurface;
    m_sPendingPicks.m_bLines = m_bDrawWireframe || m_bDrawOutlines;
    m_sPendingPicks.m_bTriangles = m_bDrawShaded;
    m_sPendingPicks.m_qTransform = GetGridTransform();
}

// True when the geometry pass flagged the holes for the blanking variable that is valid now. The
// value pass then uses the flags instead of asking the blanking fields again.
bool CISOSurface::SurfaceHolesKnown() const
{
    return m_bShowHoles && m_sSurface.m_nHoleVariable != -1
        && m_sSurface.m_nHoleVariable == BlankingVariable(m_nIsoVariableId);
}

bool CISOSurface::IsSurfaceCurrent() const
{
    const CISOSurfaceSelectable* pOwner = Owner();
    if (!pOwner || m_sSurface.m_nCorners <= 0 || int(m_sSurface.m_qBase.size()) != pOwner->GetZoneIds().size()
        || TotalVertexCount() != m_sSurface.m_nCorners)
        return false;
    // A cut made again with as many corners but other zones' vertices no
    // longer matches the payload's per-vertex lists.
    for (int z = 0; z < pOwner->GetZoneIds().size(); ++z) {
        // A zone's vertex count read back from the bases: 0, 10 and 10 with 17 in total give 10, 0
        // and 7, to be matched against the cut. The last zone ends at m_nVertices.
        const qint64 nEnd = z + 1 < int(m_sSurface.m_qBase.size()) ? m_sSurface.m_qBase[size_t(z + 1)]
                                                                    : m_sSurface.m_nVertices;
        const qint64 nVertices = pOwner->GetZoneIds()[z] == -1 ? 0 : pOwner->GetZoneResult(z).m_qVertices.size();
        if (nEnd - m_sSurface.m_qBase[size_t(z)] != nVertices)
            return false;
    }
    return true;
}

const CISOSurface::SModeArrays& CISOSurface::GetArrays(Mode_e eMode) const
{
    if (eMode != ModeSurface)
        return m_qArrays[eMode];
    // The surface's corner lists are made when first asked for and then kept; the surface itself
    // is drawn without them. Each surface pass clears m_bSurfaceArrays, so lists handed out before
    // a pass are out of date after it.
    if (m_bSurfaceArrays)
        return m_qSurfaceArrays;
    m_bSurfaceArrays = true;
    SModeArrays& a = m_qSurfaceArrays;
    a = SModeArrays();
    const SSurfacePayload& p = m_sSurface;
    // When the cut no longer fits the payload the lists come out empty, instead of the payload
    // being read with indices that are not its own.
    const int N = IsSurfaceCurrent() ? int(p.m_nCorners) : 0;
    if (N > 0) {
        a.m_qPositions.resize(N);
        a.m_qNormals.resize(N);
        a.m_qOutlineFlags.fill(0.0f, N);
        a.m_qEdgeIndices.resize(2 * N);
        a.m_qPickIds.resize(N);
        a.m_qHoles.fill(0, N);
        ForEachIsoVertex(*Owner(), [&](const SIsoVertexRef& r) {
            const qint64 m = p.m_qBase[size_t(r.z)] + r.Index();
            a.m_qPositions[r.v] = r.Position();
            a.m_qPickIds[r.v] = IVector3D(r.z, r.u, r.s.GetZoneIds()[r.z]);
            a.m_qHoles[r.v] = p.m_qHoles.empty() ? 0 : p.m_qHoles[size_t(m)];
        });
        for (int t = 0; t + 2 < N; t += 3) {
            const DVector3D d = IsoUnitNormal(a.m_qPositions[t], a.m_qPositions[t + 1], a.m_qPositions[t + 2]);
            a.m_qNormals[t] = a.m_qNormals[t + 1] = a.m_qNormals[t + 2] = d;
        }
        for (quint32 t = 0; t + 2 < quint32(N); t += 3) {
            // Three sides per triangle as index pairs: t = 3 writes 3 4 4 5 5 3 from entry 6 on.
            const quint32 e[6] = {t, t + 1, t + 1, t + 2, t + 2, t};
            std::copy(e, e + 6, a.m_qEdgeIndices.data() + 2 * t);
        }
    }
    if (p.m_bValues) {
        a.m_qValues.resize(N);
        if (N > 0)
            ForEachIsoVertex(*Owner(), [&](const SIsoVertexRef& r) {
                a.m_qValues[r.v] =
                    p.m_qValues.empty() ? p.m_fValue : p.m_qValues[size_t(p.m_qBase[size_t(r.z)] + r.Index())];
            });
    }
    if (p.m_bThreshold) {
        a.m_qThreshold.resize(N);
        if (N > 0)
            ForEachIsoVertex(*Owner(), [&](const SIsoVertexRef& r) {
                a.m_qThreshold[r.v] = SurfaceThreshold(r.z, p.m_qBase[size_t(r.z)] + r.Index(), r.Weight());
            });
    }
    return a;
}

CGLItemTree* CISOSurface::GetPickTree()
{
    FilePendingPicks();
    return &PickTree();
}

void CISOSurface::FilePendingPicks()
{
    const SPendingPicks s = m_sPendingPicks;
    // Cleared before the filing, so a second call adds nothing twice.
    m_sPendingPicks = SPendingPicks();
    if (s.m_nMode == -1)
        return;
    CGLItemTree& qTree = PickTree();
    if (s.m_nMode == ModeVector) {
        const SModeArrays& a = m_qArrays[ModeVector];
        const int N = a.m_qPickIds.size();
        QVector<DVector3D> qGlyphRoots(N);
        // The five points of a glyph share one position in memory, so the first stands for all and
        // the tree gets one point per glyph.
        for (int u = 0; u < N; ++u)
            qGlyphRoots[u] = a.m_qPositions[5 * u];
        const quint32 f = AddPickVertices(qGlyphRoots, a.m_qPickIds, a.m_qHoles, s.m_qTransform);
        qTree.InsertPoints(f, quint32(N));
        qTree.Squeeze();
        return;
    }
    // The surface: its corners from the cut, for the filing only.
    const int nCorners = IsSurfaceCurrent() ? int(m_sSurface.m_nCorners) : 0;
    QVector<DVector3D> qPositions(nCorners);
    QVector<IVector3D> qPickIds(nCorners);
    QVector<char> qHoles(nCorners, 0);
    // A cut that has changed since the pass leaves nCorners at 0 and files nothing; its corners
    // would not match the flags.
    if (nCorners > 0)
        ForEachIsoVertex(*Owner(), [&](const SIsoVertexRef& r) {
            qPositions[r.v] = r.Position();
            qPickIds[r.v] = IVector3D(r.z, r.u, r.s.GetZoneIds()[r.z]);
            if (!m_sSurface.m_qHoles.empty())
                qHoles[r.v] = m_sSurface.m_qHoles[size_t(m_sSurface.m_qBase[size_t(r.z)] + r.Index())];
        });
    // The vertices once, then the points, the edges and the triangles over
    // them, in the order the modes were filed in one vertex at a time.
    qTree.ReservePrimitives(0, s.m_bLines ? nCorners : 0, s.m_bTriangles ? nCorners / 3 : 0);
    // f is the tree's number of the first vertex added; lines and triangles below name corners as
    // f plus the corner's running number, in the order ForEachIsoVertex gave them.
    const quint32 f = AddPickVertices(qPositions, qPickIds, qHoles, s.m_qTransform);
    qTree.InsertPoints(f, quint32(nCorners));
    if (s.m_bLines)
        for (quint32 t = 0; t + 2 < quint32(nCorners); t += 3) {
            qTree.InsertLine(f + t, f + t + 1);
            qTree.InsertLine(f + t + 1, f + t + 2);
            qTree.InsertLine(f + t + 2, f + t);
        }
    if (s.m_bTriangles)
        for (int t = 0; t + 2 < nCorners; t += 3)
            qTree.InsertTriangle(f + quint32(t), f + quint32(t + 1), f + quint32(t + 2));
    qTree.Squeeze();
}

void CISOSurface::BuildVectorGeometry()
{
    SModeArrays& a = m_qArrays[ModeVector];
    SZoneFields qHoles;
    const int N = StartVertexPass(a, 14, qHoles);
    if (N == 0)
        return;
    a.m_qPositions.resize(5 * N);
    a.m_qGlyphIds.resize(5 * N);
    a.m_qNormals.resize(5 * N);
    a.m_qOutlineFlags.fill(0.0f, 5 * N);
    a.m_qEdgeIndices.resize(14 * N);
    a.m_qPickIds.resize(N);
    a.m_qHoles.fill(0, N);
    ForEachIsoVertex(*Owner(), [&](const SIsoVertexRef& r) {
        for (int j = 0; j < 5; ++j) {
            a.m_qPositions[5 * r.v + j] = r.Position();
            // The five points of a glyph are written at the same place and told apart by the third
            // number, 0 to 4; the first two are zone index and corner.
            a.m_qGlyphIds[5 * r.v + j] = DVector3D(double(r.z), double(r.u), double(j));
        }
        a.m_qPickIds[r.v] = IVector3D(r.z, r.u, r.s.GetZoneIds()[r.z]);
        a.m_qHoles[r.v] = qHoles.IsHole(r.z, r.First(), r.Second());
        // A hole keeps its glyph in the lists and its place in the numbering; it is left out of
        // the bounds and marked for the picks.
        if (!a.m_qHoles[r.v])
            ExtendBoundsByPoint(r.Position());
    });
    // Seven segments over five points: 0-1, from 1 to each of 2, 3 and 4, and the ring 2-3-4.
    // Glyph 2 has the points 10 to 14, so its pairs start 10 11, 11 12.
    static const quint32 s_nIsoArrow[14] = {0, 1, 1, 2, 1, 3, 1, 4, 2, 3, 3, 4, 4, 2};
    quint32* pE = a.m_qEdgeIndices.data();
    for (quint32 p = 0; p < quint32(N); ++p)
        for (quint32 o : s_nIsoArrow)
            *pE++ = 5 * p + o;
    for (int t = 0; t + 2 < N; t += 3) {
        const DVector3D& p0 = a.m_qPositions[5 * t];
        const DVector3D& p1 = a.m_qPositions[5 * (t + 1)];
        const DVector3D& p2 = a.m_qPositions[5 * (t + 2)];
        const DVector3D d = (p1 - p0).Normalized().Cross((p2 - p0).Normalized());
        for (int g = 5 * t; g < 5 * (t + 3); ++g)
            a.m_qNormals[g] = d;
    }

    FinishBounds();
    m_sPendingPicks.m_nMode = ModeVector;
    m_sPendingPicks.m_qTransform = GetGridTransform();
}

QVector<double> CISOSurface::ContourLevels() const
{
    // Fewer than one contour draws none.
    return EvenContourLevels(1);
}

void CISOSurface::BuildContourLines()
{
    SModeArrays& a = m_qArrays[ModeContour];
    StartGeometry(a);
    ResetValueExtremes();
    const CISOSurfaceSelectable* pOwner = Owner();
    if (!pOwner) {
        PickTree().Clear();
        return;
    }
    SZoneFields qColour, qHoles;
    GetZoneFields(GetColorVariableId(), qColour);
    GetBlankingFields(GetColorVariableId(), qHoles);
    const QVector<double> qLevels = ContourLevels();
    // Without levels both limits are DBL_MAX, so the range test below turns each triangle away,
    // yet the extremes are still gathered on the way.
    const double dFirst = qLevels.isEmpty() ? DBL_MAX : qLevels.first();
    const double dLast = qLevels.isEmpty() ? DBL_MAX : qLevels.last();
    const double dFallback = FallbackValue();

    SValueExtremes qExtremes = ValueExtremes();
    for (int z = 0; z < pOwner->GetZoneIds().size(); ++z) {
        const qint64 nZone = pOwner->GetZoneIds()[z];
        const SIsoZoneResult& qCut = pOwner->GetZoneResult(z);
        if (nZone == -1 || qCut.VertexCount() < 3)
            continue;
        for (qint64 t = 0; t + 2 < qCut.VertexCount(); t += 3) {
            double v[3];
            DVector3D p[3];
            bool bHole = false;
            for (int c = 0; c < 3; ++c) {
                const SIsoVertex& q = qCut.Vertex(t + c);
                const IVector3D nFirst = qCut.FirstOf(q);
                const IVector3D nSecond = qCut.SecondOf(q);
                p[c] = q.m_dPosition;
                v[c] = qColour.Edge(z, nFirst, nSecond, q.m_dWeight, dFallback);
                bHole = bHole || qHoles.IsHole(z, nFirst, nSecond);
            }
            // One blanked corner drops the whole triangle, from the lines and from the extremes.
            if (bHole)
                continue;
            double tmin = DBL_MAX, tmax = -DBL_MAX;
            int nMin = -1, nMax = -1;
            for (int c = 0; c < 3; ++c) {
                // DBL_MAX marks a corner without a value. With three such corners tmin stays above
                // tmax and the indices stay -1, so neither the extremes nor the level loop uses
                // them.
                if (v[c] == DBL_MAX)
                    continue;
                if (v[c] < tmin) {
                    tmin = v[c];
                    nMin = c;
                }
                if (v[c] > tmax) {
                    tmax = v[c];
                    nMax = c;
                }
            }
            if (nMin >= 0 && tmin < qExtremes.m_dMinValue) {
                qExtremes.m_dMinValue = tmin;
                qExtremes.m_dMinPoint = p[nMin];
            }
            if (nMax >= 0 && tmax > qExtremes.m_dMaxValue) {
                qExtremes.m_dMaxValue = tmax;
                qExtremes.m_dMaxPoint = p[nMax];
            }
            // Quick refusal of triangles outside the levels; it takes the first level as the
            // lowest and the last as the highest.
            if (!(dFirst <= tmax && tmin <= dLast))
                continue;
            for (int k = 0; k < qLevels.size(); ++k) {
                const double c = qLevels[k];
                if (!(tmin <= c && c <= tmax))
                    continue;
                int s[3];
                for (int i = 0; i < 3; ++i) {
                    const double d = c - v[i];
                    // Which side of the level a corner is on; a value equal to the level counts
                    // with those below it. With c = 5 and values 3, 5, 9 the differences 2, 0, -4
                    // give 1, 1, -1.
                    s[i] = (d >= 0.0 && !std::signbit(d)) ? 1 : -1;
                }
                if (s[0] == s[1] && s[1] == s[2])
                    continue;
                // L is the corner alone on its side, nA and nB the other two; the line crosses the
                // sides that meet at L. For the signs 1, 1, -1 that is L = 2, nA = 0 and nB = 1.
                const int L = s[0] == s[1] ? 2 : (s[1] == s[2] ? 0 : 1);
                const int nA = L == 2 ? 0 : (L == 0 ? 1 : 2);
                const int nB = L == 2 ? 1 : (L == 0 ? 2 : 0);
                // An edge whose two values are equal has no crossing point.
                if (v[L] == v[nA] || v[L] == v[nB])
                    continue;
                auto Cut = [&](int i) {
                    // u runs from 0 at corner i to 1 at corner L. For level 5 and values 3, 5, 9,
                    // corner 0 gives (5 - 3) / (9 - 3) = 1/3 and corner 1 gives 0, its own
                    // position. The test above keeps the divisor from being zero.
                    const double u = (c - v[i]) / (v[L] - v[i]);
                    return p[i] * (1.0 - u) + p[L] * u;
                };
                const DVector3D q0 = Cut(nA);
                const DVector3D q1 = Cut(nB);
                ExtendBoundsByPoint(q0);
                ExtendBoundsByPoint(q1);
                a.m_qPositions << q0 << q1;
                a.m_qValues << float(c) << float(c);
                // One pick entry per segment, holding zone id, first corner and level number; its
                // two points find it with i / 2 below.
                a.m_qPickIds << IVector3D(nZone, t, k);
            }
        }
    }
    const int nPoints = a.m_qPositions.size();
    a.m_qNormals.fill(DVector3D(0, 0, 1), nPoints);
    a.m_qOutlineFlags.fill(0.0f, nPoints);
    StoreValueExtremes(qExtremes);
    FinishBounds();
    const STransform qTransform = GetGridTransform();
    for (int i = 0; i < nPoints; ++i) {
        const IVector3D& nPick = a.m_qPickIds[i / 2];
        AddPickVertex(a.m_qPositions[i], nPick, 1, qTransform, false);
        AddPickPoint(a.m_qPositions[i], nPick, qTransform, false, double(a.m_qValues[i]));
    }
}

// ------------------------------------------------------------ value passes

// The number of vertices of a value pass, each stored r times; -1 when the
// pass has nothing to do.
qint64 CISOSurface::ValuePassCount(int r) const
{
    // n * r is the number of entries a pass will store, checked before the passes cast it to int.
    // An owner without corners gives 0 and leads to empty lists, while -1 stops the pass.
    const qint64 n = TotalVertexCount();
    return Owner() && IsoListsFit(n * r, 24) ? n : -1;
}

void CISOSurface::ApplyColourExtremes()
{
    // A constant colour leaves the colormap as it is.
    const SValueExtremes& q = ValueExtremes();
    if (q.m_dMinValue < q.m_dMaxValue) {
        const double dMin = q.m_dMinValue, dMax = q.m_dMaxValue;
        UpdateColormapLocalRange(dMin, dMax);
        EditColormap([&](SColormap& c) { c.SetRange(dMin, dMax); });
    }
}

void CISOSurface::BuildSurfaceValues()
{
    ResetValueExtremes();
    SSurfacePayload& p = m_sSurface;
    // Freed at the start, so that an early return leaves no values of an earlier geometry behind.
    std::vector<float>().swap(p.m_qValues);
    p.m_bValues = false;
    m_bSurfaceArrays = false;
    if (ValuePassCount(1) < 0)
        return;
    p.m_bValues = true;
    if (!IsSurfaceCurrent())
        return;
    // The holes are those the geometry pass found where it looked for the
    // same ones.
    const bool bHolesKnown = SurfaceHolesKnown();
    SZoneFields qColour, qHoles;
    GetZoneFields(GetColorVariableId(), qColour);
    if (m_bShowHoles && !bHolesKnown)
        GetBlankingFields(m_nIsoVariableId, qHoles);
    // Null when the flags are known and none is set; the lookups below then read each vertex as
    // visible.
    const char* pKnownHoles = bHolesKnown && !p.m_qHoles.empty() ? p.m_qHoles.data() : nullptr;
    const double dFallback = FallbackValue();
    const CISOSurfaceSelectable& s = *Owner();
    bool bAnyField = false;
    for (const auto& f : qColour.m_qFields)
        bAnyField = bAnyField || f;
    if (!bAnyField) {
        // The fallback at every vertex: the extremes are it, at the first
        // corner that is no hole.
        p.m_fValue = float(dFallback);
        if (dFallback == DBL_MAX)
            return;
        bool bFound = false;
        ForEachIsoVertex(s, [&](const SIsoVertexRef& q) {
            if (bFound)
                return;
            const bool bHidden = bHolesKnown ? pKnownHoles && pKnownHoles[p.m_qBase[size_t(q.z)] + q.Index()]
                                             : qHoles.IsHole(q.z, q.First(), q.Second());
            if (bHidden)
                return;
            bFound = true;
            SValueExtremes qExtremes = ValueExtremes();
            qExtremes.Take(dFallback, q.Position());
            StoreValueExtremes(qExtremes);
        });
        return;
    }
    // Each vertex once; the extremes then over the corners in their order.
    const qint64 nVertices = p.m_nVertices;
    // Kept in double until the extremes are taken: the payload holds floats, and a range made from
    // rounded values could leave out the true minimum or maximum.
    std::vector<double> qValues(size_t(nVertices), dFallback);
    std::vector<char> qHidden(size_t(nVertices), 0);
    for (int z = 0; z < s.GetZoneIds().size(); ++z) {
        if (s.GetZoneIds()[z] == -1)
            continue;
        const SIsoZoneResult& r = s.GetZoneResult(z);
        const qint64 b = p.m_qBase[size_t(z)];
        for (qint64 n = 0; n < r.m_qVertices.size(); ++n) {
            const SIsoVertex& q = r.m_qVertices[n];
            const IVector3D nFirst = r.FirstOf(q), nSecond = r.SecondOf(q);
            qValues[size_t(b + n)] = qColour.Edge(z, nFirst, nSecond, q.m_dWeight, dFallback);
            if (bHolesKnown)
                qHidden[size_t(b + n)] = pKnownHoles && pKnownHoles[b + n];
            else
                qHidden[size_t(b + n)] = qHoles.IsHole(z, nFirst, nSecond);
        }
    }
    p.m_qValues.resize(size_t(nVertices));
    for (qint64 m = 0; m < nVertices; ++m)
        p.m_qValues[size_t(m)] = float(qValues[size_t(m)]);
    const qint64* pBase = p.m_qBase.data();
    SValueExtremes qExtremes = ValueExtremes();
    ForEachIsoVertex(s, [&](const SIsoVertexRef& q) {
        const size_t m = size_t(pBase[q.z] + q.Index());
        const double x = qValues[m];
        if (x == DBL_MAX || qHidden[m])
            return;
        qExtremes.Take(x, q.Position());
    });
    StoreValueExtremes(qExtremes);
    ApplyColourExtremes();
}

// The triple of one cut vertex from whichever form the threshold pass left: a list per vertex, one
// constant for the surface, or a constant whose blanking channel is worked out from the weight. z
// is the zone index, m the vertex's place in the payload and w its weight.
DVector3D CISOSurface::SurfaceThreshold(int z, qint64 m, double w) const
{
    const SSurfacePayload& p = m_sSurface;
    if (!p.m_qThreshold.empty())
        return p.m_qThreshold[size_t(m)];
    if (!p.m_bThresholdOnes || !p.m_qHoleZones[size_t(z)])
        return p.m_dThreshold;
    // Written the way Edge computes two values of 1, so that the number is the same as in a full
    // list, bit for bit.
    const double dOne = 1.0;
    return DVector3D(p.m_dThreshold.x, p.m_dThreshold.y, dOne * (1.0 - w) + dOne * w);
}

void CISOSurface::BuildSurfaceThreshold()
{
    SSurfacePayload& p = m_sSurface;
    std::vector<DVector3D>().swap(p.m_qThreshold);
    p.m_bThreshold = false;
    p.m_bThresholdOnes = false;
    m_bSurfaceArrays = false;
    if (ValuePassCount(1) < 0)
        return;
    // Channel 0 is the drawable's threshold variable (its record has one
    // entry), channel 2 the blanking values.
    // Where the geometry pass found the holes, a vertex that is none has
    // blanking values of 1 at both ends: its blanking channel is read only
    // at the holes.
    const bool bHolesKnown = SurfaceHolesKnown();
    SZoneFields qChannel[3];
    if (m_bThresholdEnable && Look().m_nThresholdVariableId != -1)
        GetZoneFields(Look().m_nThresholdVariableId, qChannel[0]);
    // With the flags known and none set, no vertex needs the real blanking value, so the fields
    // are not loaded.
    if (m_bShowHoles && (!bHolesKnown || !p.m_qHoles.empty()))
        GetBlankingFields(m_nIsoVariableId, qChannel[2]);
    const double dFallback = FallbackValue();
    p.m_bThreshold = true;
    p.m_dThreshold = DVector3D(dFallback, dFallback, dFallback);
    bool bAnyField = false;
    for (const SZoneFields& q : qChannel)
        for (const auto& f : q.m_qFields)
            bAnyField = bAnyField || f;
    // A zone with a blanking field counts as having one here, although the fields may not have
    // been loaded: the blanking channel of its visible vertices is 1 and not the fallback.
    if (bHolesKnown)
        for (char c : p.m_qHoleZones)
            bAnyField = bAnyField || c;
    // Without a field every triple is the fallback; without holes and a
    // threshold variable each is known from the vertex's weight.
    if (!bAnyField || !IsSurfaceCurrent())
        return;
    bool bChannel0 = false;
    for (const auto& f : qChannel[0].m_qFields)
        bChannel0 = bChannel0 || f;
    // No list is stored in this case: SurfaceThreshold rebuilds each triple from the constant, the
    // zone's hole mark and the weight.
    if (bHolesKnown && p.m_qHoles.empty() && !bChannel0) {
        p.m_bThresholdOnes = true;
        return;
    }
    const CISOSurfaceSelectable& s = *Owner();
    const qint64 nVertices = p.m_nVertices;
    p.m_qThreshold.assign(size_t(nVertices), p.m_dThreshold);
    for (int z = 0; z < s.GetZoneIds().size(); ++z) {
        if (s.GetZoneIds()[z] == -1)
            continue;
        const SIsoZoneResult& r = s.GetZoneResult(z);
        const qint64 b = p.m_qBase[size_t(z)];
        DVector3D* pOut = p.m_qThreshold.data() + b;
        const bool bZoneHoles = bHolesKnown && p.m_qHoleZones[size_t(z)];
        for (qint64 n = 0; n < r.m_qVertices.size(); ++n) {
            const SIsoVertex& q = r.m_qVertices[n];
            double c[3];
            for (int k = 0; k < 2; ++k)
                c[k] = qChannel[k].Edge(z, r.FirstOf(q), r.SecondOf(q), q.m_dWeight, dFallback);
            // With a fallback of 100 and no threshold variable, a visible vertex in a zone with a
            // blanking field gets (100, 100, 1), a blanked one its own blanking value in third
            // place, and a vertex in a zone without the field (100, 100, 100).
            if (!bHolesKnown || (bZoneHoles && !p.m_qHoles.empty() && p.m_qHoles[size_t(b + n)])) {
                c[2] = qChannel[2].Edge(z, r.FirstOf(q), r.SecondOf(q), q.m_dWeight, dFallback);
            } else if (bZoneHoles) {
                // The edge interpolation of two values of 1.
                const double dOne = 1.0;
                c[2] = dOne * (1.0 - q.m_dWeight) + dOne * q.m_dWeight;
            } else {
                c[2] = dFallback;
            }
            pOut[n] = DVector3D(c[0], c[1], c[2]);
        }
    }
}

void CISOSurface::BuildColorValues(Mode_e eMode, int r)
{
    ResetValueExtremes();
    SModeArrays& a = m_qArrays[eMode];
    const qint64 n = ValuePassCount(r);
    a.m_qValues.clear();
    if (n < 0)
        return;
    SZoneFields qColour, qHoles;
    GetZoneFields(GetColorVariableId(), qColour);
    if (m_bShowHoles)
        GetBlankingFields(m_nIsoVariableId, qHoles);
    const double dFallback = FallbackValue();
    a.m_qValues.resize(int(n * r));
    float* pOut = a.m_qValues.data();
    SValueExtremes qExtremes = ValueExtremes();
    ForEachIsoVertex(*Owner(), [&](const SIsoVertexRef& q) {
        const double x = qColour.Edge(q.z, q.First(), q.Second(), q.Weight(), dFallback);
        // Repeats the value for each point of a glyph: with r = 5, vertex 2 fills the entries 10
        // to 14.
        std::fill(pOut + qint64(q.v) * r, pOut + qint64(q.v + 1) * r, float(x));
        if (x == DBL_MAX || qHoles.IsHole(q.z, q.First(), q.Second()))
            return;
        qExtremes.Take(x, q.Position());
    });
    StoreValueExtremes(qExtremes);
    ApplyColourExtremes();
}

void CISOSurface::BuildThresholdValues(Mode_e eMode, int r)
{
    SModeArrays& a = m_qArrays[eMode];
    const qint64 n = ValuePassCount(r);
    a.m_qThreshold.clear();
    if (n < 0)
        return;
    // Channel 0 is the drawable's threshold variable (its record has one
    // entry), channel 2 the blanking values.
    SZoneFields qChannel[3];
    if (m_bThresholdEnable && Look().m_nThresholdVariableId != -1)
        GetZoneFields(Look().m_nThresholdVariableId, qChannel[0]);
    if (m_bShowHoles)
        GetBlankingFields(m_nIsoVariableId, qChannel[2]);
    const double dFallback = FallbackValue();
    a.m_qThreshold.resize(int(n * r));
    DVector3D* pOut = a.m_qThreshold.data();
    ForEachIsoVertex(*Owner(), [&](const SIsoVertexRef& q) {
        double c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = qChannel[k].Edge(q.z, q.First(), q.Second(), q.Weight(), dFallback);
        std::fill(pOut + qint64(q.v) * r, pOut + qint64(q.v + 1) * r, DVector3D(c[0], c[1], c[2]));
    });
}

void CISOSurface::BuildVectorValues(Mode_e eMode, int r)
{
    ResetValueExtremes();
    SModeArrays& a = m_qArrays[eMode];
    const qint64 n = ValuePassCount(r);
    a.m_qVectors.clear();
    if (n < 0)
        return;
    SZoneFields qVectors;
    GetZoneFields(Look().m_nVectorVariableId, qVectors);
    a.m_qVectors.resize(int(n * r));
    DVector3D* pOut = a.m_qVectors.data();
    ForEachIsoVertex(*Owner(), [&](const SIsoVertexRef& q) {
        DVector3D d;
        if (qVectors.Field(q.z)) {
            // The weighting of Edge: the first end gets w, the second 1 - w. One component that is
            // not finite turns the whole interpolated vector into the default one.
            const double w = q.Weight();
            d = IsoDrawableVector(qVectors.VectorAt(q.z, q.Second()) * (1.0 - w) + qVectors.VectorAt(q.z, q.First()) * w);
        }
        std::fill(pOut + qint64(q.v) * r, pOut + qint64(q.v + 1) * r, d);
    });
}

// ------------------------------------------------------- bounds and picks

void CISOSurface::ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView)
{
    // Widens the caller's box, which must hold usable limits on entry, by what is shown. Points go
    // through the grid transform first and the view matrix second.
    const QMatrix4x4 M = qView * GetGridTransform().m_qMatrixF;
    auto ExtendBy = [&](const DVector3D& p) {
        double c[3];
        const double w = MapForBounds(M, p, c);
        // The division by w is left out for 1, where it changes nothing, and for 0, where it has
        // no result.
        if (w != 1.0 && w != 0.0)
            for (double& d : c)
                d /= w;
        for (int i = 0; i < 3; ++i) {
            pMin[i] = std::min(pMin[i], c[i]);
            pMax[i] = std::max(pMax[i], c[i]);
        }
    };
    for (Mode_e e : ShownModes()) {
        if (e == ModeSurface) {
            // Every corner; where holes are shown, not those whose triple
            // is blanked.
            if (!IsSurfaceCurrent())
                continue;
            const SSurfacePayload& p = m_sSurface;
            const bool bHoles = m_bShowHoles && p.m_bThreshold;
            ForEachIsoVertex(*Owner(), [&](const SIsoVertexRef& r) {
                // The third component is the blanking channel; exactly 0 marks a vertex as
                // blanked.
                if (!bHoles || SurfaceThreshold(r.z, p.m_qBase[size_t(r.z)] + r.Index(), r.Weight()).z != 0.0)
                    ExtendBy(r.Position());
            });
            continue;
        }
        const SModeArrays& a = m_qArrays[e];
        const int nPositions = a.m_qPositions.size();
        auto Extend = [&](int v) {
            if (v < 0 || v >= nPositions)
                return;
            // The threshold triples hold one entry per vertex, or per glyph
            // point, or per iso vertex in a glyph list.
            const int nTriple = a.m_qThreshold.size() == nPositions ? v : v / 5;
            if (m_bShowHoles && e != ModeContour && nTriple < a.m_qThreshold.size()
                && a.m_qThreshold[nTriple].z == 0.0)
                return;
            ExtendBy(a.m_qPositions[v]);
        };
        // Contour lines have no index list, so each point is taken; glyph points are reached
        // through their line indices, several times each, which changes nothing.
        if (e == ModeContour)
            for (int v = 0; v < nPositions; ++v)
                Extend(v);
        else
            for (quint32 j : a.m_qEdgeIndices)
                Extend(int(j));
    }
}

void CISOSurface::GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                              double& dValue, QString& sText)
{
    Q_UNUSED(nIndex);
    dPosition = qHit.m_dPosition;
    const CISOSurfaceSelectable* pOwner = Owner();
    if (!pOwner)
        return;
    // The payload is the pick id as the surface and glyph passes wrote it: zone index, corner
    // number, zone id. Comparing the id as well refuses a pick made before the list of zones
    // changed, whose index would now name another zone.
    const qint64 z = qHit.m_nPayload.i;
    const qint64 u = qHit.m_nPayload.j;
    if (z < 0 || z >= pOwner->GetZoneIds().size() || pOwner->GetZoneIds()[int(z)] != qHit.m_nPayload.k || u < 0
        || u >= pOwner->GetZonePositions(int(z)).size())
        return;
    SZoneFields qColour;
    GetZoneFields(GetColorVariableId(), qColour);
    const SIsoZoneResult& qCut = pOwner->GetZoneResult(int(z));
    dValue = qColour.Field(int(z)) ? qColour.Edge(int(z), qCut.First(u), qCut.Second(u), qCut.Weight(u), DBL_MAX)
                                   : DBL_MAX;
    sVariable.clear();
    sText.clear();
    if (IsScalarColored())
        sVariable = DrawableServices().VariableName(Look().m_nScalarVariableId);
}

// ---------------------------------------------------------- display state

QJsonObject CISOSurface::WriteDisplayState() const
{
    QJsonObject o = CDrawable::WriteDisplayState();
    // Stored by name, which ReadDisplayState resolves again for its own simulation; the numeric id
    // is not written.
    o["isoVariable"] = DrawableServices().VariableName(m_nIsoVariableId);
    o["isoValue"] = m_dIsoValue;
    return o;
}

void CISOSurface::AppendDisplaySignature(QByteArray& q) const
{
    CDrawable::AppendDisplaySignature(q);
    q.append(reinterpret_cast<const char*>(&m_nIsoVariableId), int(sizeof m_nIsoVariableId));
    q.append(reinterpret_cast<const char*>(&m_dIsoValue), int(sizeof m_dIsoValue));
}

bool CISOSurface::ReadDisplayState(const QJsonObject& qState, double dVersion)
{
    const bool bResult = CDrawable::ReadDisplayState(qState, dVersion);
    const qint64 nBefore = m_nIsoVariableId;
    const double dBefore = m_dIsoValue;
    m_nIsoVariableId = DrawableServices().ResolveVariableName(OwnerSimulationId(), qState.value("isoVariable").toString());
    if (qState.value("isoValue").isDouble())
        m_dIsoValue = qState.value("isoValue").toDouble();
    if (bResult) {
        // Triangles cut for other settings are of no use.
        if (CISOSurfaceSelectable* pOwner = Owner())
            if (nBefore != m_nIsoVariableId || !(dBefore == m_dIsoValue))
                pOwner->InvalidateZones();
        if (m_pSelectable)
            CSelectableManager::Instance()->UpdateSelectable(m_pSelectable);
        Invalidate();
    }
    return bResult;
}

QByteArray CISOSurface::SaveToByteArray() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    // The order base state, variable key, iso value is the format; LoadFromByteArray reads the
    // same three in turn.
    s << CDrawable::SaveToByteArray() << DrawableServices().VariableKey(m_nIsoVariableId) << m_dIsoValue;
    return qData;
}

bool CISOSurface::LoadFromByteArray(const QByteArray& qData, double dVersion)
{
    QDataStream s(qData);
    QByteArray qBase;
    s >> qBase;
    if (s.status() != QDataStream::Ok)
        return false;
    const bool bResult = CDrawable::LoadFromByteArray(qBase, dVersion);
    if (!bResult)
        return false;
    QByteArray qKey;
    double dValue = 0.0;
    s >> qKey >> dValue;
    // A record that ends after the base part: the base state has already been applied, so the
    // drawable is invalidated and the load counts as done, with variable and value left as they
    // were.
    if (s.status() != QDataStream::Ok) {
        CDebugLog::Instance().Print("ISO surface display state: the iso settings are missing, not applied", 0);
        Invalidate();
        return bResult;
    }
    const qint64 nBefore = m_nIsoVariableId;
    const double dBefore = m_dIsoValue;
    m_nIsoVariableId = DrawableServices().ResolveVariableKey(qKey);
    m_dIsoValue = dValue;
    if (CISOSurfaceSelectable* pOwner = Owner())
        if (nBefore != m_nIsoVariableId || !(dBefore == m_dIsoValue))
            pOwner->InvalidateZones();
    if (m_pSelectable)
        CSelectableManager::Instance()->UpdateSelectable(m_pSelectable);
    Invalidate();
    return bResult;
}

// ---------------------------------------------------------------- drawing

void CISOSurface::SetupProgram(CSurfaceShaderProgram* pProgram)
{
    // Settings for the whole draw; SetLineState and SetShadedState change some of them again
    // before each part.
    pProgram->SetSelected(IsSelectionHighlighted(true));
    pProgram->SetHighlighted(IsPreviewHighlighted(true));
    pProgram->SetHighlightOutlineOnly(false);
    pProgram->SetAlphaValue(float(Look().m_dAlphaValue));
    SetupPointsLinesAndVectors(pProgram, *this);
    SetupColormap(pProgram, *this);

    QMatrix3x3 qThreshold;
    qThreshold.fill(0.0f);
    if (const CISOSurfaceSelectable* pOwner = Owner()) {
        const SDrawableServices& s = DrawableServices();
        // A channel is switched on only if each zone has a solution of its variable; a single zone
        // without one leaves it off for the whole surface, as does an empty zone list or the id
        // -1.
        auto EveryZoneHas = [&](qint64 nVariable) {
            if (nVariable == -1 || pOwner->GetZoneIds().isEmpty())
                return false;
            for (qint64 nZone : pOwner->GetZoneIds())
                if (!s.HasSolution(nVariable, OwnerSimulationId(), nZone, GetTimeCode()))
                    return false;
            return true;
        };
        if (m_bThresholdEnable && EveryZoneHas(Look().m_nThresholdVariableId)) {
            // Each column describes one channel of the threshold triples: row 0 is 1 when the
            // channel is in use, rows 1 and 2 are the range. A range from 0.2 to 0.8 gives the
            // column 1, 0.2, 0.8; blanking asks for 1 to 1.
            qThreshold(0, 0) = 1.0f;
            qThreshold(1, 0) = float(Look().m_qThresholdRange.first);
            qThreshold(2, 0) = float(Look().m_qThresholdRange.second);
        }
        if (m_bShowHoles && EveryZoneHas(BlankingVariable(m_nIsoVariableId))) {
            qThreshold(0, 2) = 1.0f;
            qThreshold(1, 2) = 1.0f;
            qThreshold(2, 2) = 1.0f;
        }
    }
    pProgram->SetThresholdMatrix(qThreshold);
    SetupModelAndNormalMatrices(pProgram, *this);
}

void CISOSurface::SetLineState(CSurfaceShaderProgram* pProgram)
{
    pProgram->SetSelected(IsSelectionHighlighted(true));
    pProgram->SetHighlighted(IsPreviewHighlighted(true));
    pProgram->SetAlphaValue(float(Look().m_dAlphaValue));
    pProgram->SetConstColor(Look().m_qWireframeColor);
    pProgram->SetEnableLight(0.0f);
}

void CISOSurface::SetShadedState(CSurfaceShaderProgram* pProgram)
{
    // Triangles are never drawn highlighted.
    pProgram->SetSelected(false);
    pProgram->SetHighlighted(false);
    pProgram->SetAlphaValue(float(Look().m_dAlphaValue));
    pProgram->SetConstColor(Look().m_qShadeColor);
    pProgram->SetEnableLight(1.0f);
}

template <class FBuild>
void CISOSurface::RenewLists(Mode_e eMode, FBuild fBuild)
{
    // A display list holds its values as well as its geometry, so any stale part means compiling
    // it anew, and the mode's parts are cleared together.
    if (!(m_nGpuStale[eMode] & ModeParts(eMode)))
        return;
    ++m_nRevision;
    fBuild();
    m_nGpuStale[eMode] &= ~ModeParts(eMode);
}

void CISOSurface::DeleteList(int nSlot)
{
    const int n = m_nDisplayLists[nSlot];
    if (n != -1)
        ReleaseDisplayList(n);
    // -1 marks an empty slot. A builder that returns early leaves it so, and CallList then draws
    // nothing.
    m_nDisplayLists[nSlot] = -1;
}

void CISOSurface::CallList(CSurfaceShaderProgram* pProgram, int nSlot)
{
    const int nList = m_nDisplayLists[nSlot];
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    if (nList == -1 || !pGl)
        return;
    pGl->glCallList(GLuint(nList));
    // The list leaves its last value in the current attribute: the program's
    // cache of it no longer holds.
    pProgram->SetValueAttribute(std::numeric_limits<float>::quiet_NaN());
}

void CISOSurface::Draw(bool bPass)
{
    if (bPass)
        return;
    CSurfaceShaderProgram* pProgram = GetDrawProgram(*this);
    if (!pProgram || !LegacyGl())
        return;
    SetupProgram(pProgram);
    const bool bSurface = IsSurfaceMode();
    const bool bVectors = IsVectorShown();
    const bool bContours = IsContourShown();
    const bool bLists = IsDisplayListMode();
    m_nBuiltPath = int(bLists);

    // The surface draws from its buffers on both paths.
    if (bSurface)
        DrawSurfaceModel(pProgram);

    if (bLists) {
        if (bVectors) {
            RenewLists(ModeVector, [this]() {
                // The old list goes before the new one is compiled, since the builder overwrites
                // the slot and its number would be lost.
                DeleteList(ListVectors);
                BuildVectorList();
            });
            SetLineState(pProgram);
            CallList(pProgram, ListVectors);
        }
        if (bContours) {
            RenewLists(ModeContour, [this]() {
                DeleteList(ListContours);
                BuildContourList();
            });
            SetLineState(pProgram);
            // Contour points carry no threshold triples, and blanked triangles were left out when
            // the lines were cut. The matrix is cleared after the vectors have been drawn, which
            // still need it.
            pProgram->ClearThresholdMatrix();
            CallList(pProgram, ListContours);
        }
        SetBuiltFlagsWhenCurrent();
        return;
    }

    // Buffers: a model made anew in this context takes all of its data again.
    CSurfaceRawModel* pModels[3] = {m_pSurfaceModel.get(), m_pVectorModel.get(), m_pContourModel.get()};
    const bool bShown[3] = {false, bVectors, bContours};
    for (int m = 0; m < 3; ++m) {
        if (!bShown[m])
            continue;
        const Mode_e e = Mode_e(m);
        if (pModels[m]->Create())
            m_nGpuStale[m] |= ModeParts(e);
        int nStale = m_nGpuStale[m] & ModeParts(e);
        if (!nStale)
            continue;
        ++m_nRevision;
        // New positions mean that the model's other attributes no longer match, so the mode's
        // remaining parts are uploaded with them.
        if (nStale & PartGeometry)
            nStale = ModeParts(e);
        if (e == ModeVector) {
            if (nStale & PartGeometry)
                UploadVectorModel();
            if (nStale & PartValues)
                UploadColorValues(*pModels[m], m_qArrays[m]);
            if (nStale & PartThreshold)
                UploadThresholdValues(*pModels[m], m_qArrays[m]);
            if (nStale & PartVectors)
                UploadVectorValues(*pModels[m], m_qArrays[m]);
        } else {
            UploadContourModel();
        }
        m_nGpuStale[m] &= ~nStale;
    }
    // Called once the uploads are through, as it counts a mode as built only when neither mask has
    // anything left for it.
    SetBuiltFlagsWhenCurrent();

    if (bVectors && m_pVectorModel->m_bHasGeometry && m_pVectorModel->m_nEdgeCount > 0) {
        m_pVectorModel->Bind();
        SetLineState(pProgram);
        m_pVectorModel->DrawEdges(GL_LINES);
        m_pVectorModel->Release();
    }
    if (bContours && m_pContourModel->m_bHasGeometry) {
        m_pContourModel->Bind();
        SetLineState(pProgram);
        pProgram->ClearThresholdMatrix();
        m_pContourModel->DrawArrays(GL_LINES);
        m_pContourModel->Release();
    }
}

void CISOSurface::DrawSurfaceModel(CSurfaceShaderProgram* pProgram)
{
    CSurfaceRawModel& q = *m_pSurfaceModel;
    // A model made anew in this context takes all of its data again.
    if (q.Create())
        m_nGpuStale[ModeSurface] |= ModeParts(ModeSurface);
    int nStale = m_nGpuStale[ModeSurface] & ModeParts(ModeSurface);
    if (nStale) {
        ++m_nRevision;
        if (nStale & PartGeometry)
            nStale = ModeParts(ModeSurface);
        // Geometry goes first: it decides the layout, and the value and threshold uploads return
        // at once while the model has no geometry.
        if (nStale & PartGeometry)
            UploadSurfaceModel(g_bVertexPulling && pProgram->CanPullVertices());
        if (nStale & PartValues)
            UploadSurfaceValues();
        if (nStale & PartThreshold)
            UploadSurfaceThreshold();
        m_nGpuStale[ModeSurface] &= ~nStale;
    }
    if (!q.m_bHasGeometry)
        return;
    const bool bLines = m_bDrawWireframe || m_bDrawOutlines;
    // The side indices are made on first need, as the shaded surface alone does not use them; new
    // geometry resets the flag.
    if (bLines && !m_bSurfaceEdges) {
        ++m_nRevision;
        UploadSurfaceEdges();
    }
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    // The payload the model has no array of is the same at every vertex;
    // the attributes' current values are put back after the draw.
    float fThreshold[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float fOutline[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Current attribute values outlive this draw and would show in whatever draws next without an
    // array of its own, hence the copy taken here.
    pGl->glGetVertexAttribfv(CSurfaceShaderProgram::AttrThreshold, GL_CURRENT_VERTEX_ATTRIB, fThreshold);
    pGl->glGetVertexAttribfv(CSurfaceShaderProgram::AttrIsOutline, GL_CURRENT_VERTEX_ATTRIB, fOutline);
    // 1 means one value for the whole surface, given as the current attribute; 2 means the model
    // has an array; 0 means neither. The same holds for m_nSurfaceThreshold.
    if (m_nSurfaceValues == 1)
        pProgram->SetValueAttribute(m_fSurfaceValue);
    if (m_nSurfaceThreshold == 1)
        pGl->glVertexAttrib3f(CSurfaceShaderProgram::AttrThreshold, m_fSurfaceThreshold[0], m_fSurfaceThreshold[1],
                              m_fSurfaceThreshold[2]);
    pGl->glVertexAttrib1f(CSurfaceShaderProgram::AttrIsOutline, 0.0f);
    // The pulled layout draws each part through the pulled counterpart of
    // the variant its state binds.
    const bool bPulled = m_bPulledModel;
    // Each state setter has to run before its DrawPart. A part whose pulled counterpart cannot be
    // bound is left out rather than drawn with a program of the other layout.
    auto DrawPart = [&](auto fDraw) {
        if (!bPulled) {
            fDraw();
        } else if (pProgram->BindPulled()) {
            fDraw();
            pProgram->ReleasePulled();
        }
    };
    q.Bind();
    if (bPulled)
        BindPullTextures(true);
    if (m_bDrawNodes || m_bNodeVisible) {
        SetLineState(pProgram);
        DrawPart([&]() { q.DrawArrays(GL_POINTS); });
    }
    if (bLines && q.m_nEdgeCount > 0) {
        SetLineState(pProgram);
        DrawPart([&]() { q.DrawEdges(GL_LINES); });
    }
    if (m_bDrawShaded) {
        SetShadedState(pProgram);
        DrawPart([&]() {
            if (bPulled)
                DrawPulledTriangles();
            else
                q.DrawTriangles();
        });
    }
    if (bPulled)
        BindPullTextures(false);
    q.Release();
    pGl->glVertexAttrib4fv(CSurfaceShaderProgram::AttrThreshold, fThreshold);
    pGl->glVertexAttrib4fv(CSurfaceShaderProgram::AttrIsOutline, fOutline);
}

// ------------------------------------------------------------------ uploads

namespace {

// Positions, normals and outline flags of a mode's arrays; the vertex count.
qint64 UploadIsoVertices(CSurfaceRawModel& qModel, const CISOSurface::SModeArrays& a)
{
    const qint64 n = a.m_qPositions.size();
    qModel.m_bHasGeometry = n > 0;
    qModel.m_nVertexCount = n;
    if (n > 0) {
        qModel.SetVertexAttribute(CSurfaceShaderProgram::AttrPosition, 3, 24, n, a.m_qPositions.constData(), GL_DOUBLE);
        if (a.m_qNormals.size() >= n)
            qModel.SetVertexAttribute(CSurfaceShaderProgram::AttrNormal, 3, 24, n, a.m_qNormals.constData(), GL_DOUBLE);
        if (a.m_qOutlineFlags.size() >= n)
            qModel.SetVertexAttribute(CSurfaceShaderProgram::AttrIsOutline, 1, 4, n, a.m_qOutlineFlags.constData(),
                                      GL_FLOAT);
    }
    return n;
}

// The line index pairs into element slot 0, and their count.
void UploadIsoEdges(CSurfaceRawModel& qModel, const CISOSurface::SModeArrays& a)
{
    qModel.m_nEdgeCount = qModel.m_bHasGeometry ? a.m_qEdgeIndices.size() : 0;
    if (qModel.m_nEdgeCount > 0)
        qModel.SetIndexBuffer(a.m_qEdgeIndices, 0);
}

} // namespace

void CISOSurface::UploadSurfaceModel(bool bPull)
{
    CSurfaceRawModel& q = *m_pSurfaceModel;
    // Reset first, so that each return below without an upload leaves a model that draws nothing.
    m_bSurfaceEdges = false;
    m_bPulledModel = false;
    q.m_nEdgeCount = 0;
    const qint64 N = IsSurfaceCurrent() ? m_sSurface.m_nCorners : 0;
    q.m_bHasGeometry = false;
    q.m_nVertexCount = 0;
    q.m_nTriangleCount = 0;
    if (N <= 0)
        return;
    // A true answer means the pulled path has dealt with the surface, even if it could not fill
    // its buffers; false means that the layout is not to be had and the corner buffers below are
    // used.
    if (bPull && UploadPulledSurface(N))
        return;
    // Per corner, in single precision as the program reads them, written
    // straight into the buffers: the positions and the flat normals (the
    // unit normal of each triangle at its three corners; a zone's corners
    // are its triangles in threes). The triangles are drawn through indices
    // 0, 1, 2, ...: the software rasterizer draws an indexed list of a
    // million triangles in half the time of the same arrays drawn in order.
    const CISOSurfaceSelectable& s = *Owner();
    struct SPiece
    {
        const SIsoZoneResult* r;
        qint64 u0, u1, v0;
    };
    // A multiple of 3, so that no triangle is split between two pieces and its normal can be
    // worked out within one.
    constexpr qint64 PieceCorners = 3 * 32768;
    std::vector<SPiece> qPieces;
    qint64 v = 0;
    for (int z = 0; z < s.GetZoneIds().size(); ++z) {
        if (s.GetZoneIds()[z] == -1)
            continue;
        const SIsoZoneResult& r = s.GetZoneResult(z);
        // v + u is the piece's first corner in the running numbers: in a second zone after one of
        // 600 corners, the first piece starts at 600.
        for (qint64 u = 0; u < r.VertexCount(); u += PieceCorners)
            qPieces.push_back({&r, u, std::min(u + PieceCorners, r.VertexCount()), v + u});
        v += r.VertexCount();
    }
    const DVector3D dOrigin = DrawingOrigin();
    auto Fill = [&](const SPiece& c, float* pPositions, float* pNormals, quint32* pIndices) {
        for (qint64 u = c.u0; u < c.u1; ++u)
            pIndices[c.v0 + u - c.u0] = quint32(c.v0 + u - c.u0);
        qint64 u = c.u0;
        for (; u + 2 < c.u1; u += 3) {
            const DVector3D& p0 = c.r->Position(u);
            const DVector3D& p1 = c.r->Position(u + 1);
            const DVector3D& p2 = c.r->Position(u + 2);
            float* f = pPositions + 3 * (c.v0 + u - c.u0);
            ToFloatPosition(p0, dOrigin, f);
            ToFloatPosition(p1, dOrigin, f + 3);
            ToFloatPosition(p2, dOrigin, f + 6);
            const DVector3D d = IsoUnitNormal(p0, p1, p2);
            float* g = pNormals + 3 * (c.v0 + u - c.u0);
            ToFloatTriple(d, g);
            ToFloatTriple(d, g + 3);
            ToFloatTriple(d, g + 6);
        }
        // Corners left over when a zone's count is no multiple of 3 are written with a zero
        // normal, so no buffer entry stays undefined.
        for (; u < c.u1; ++u) {
            ToFloatPosition(c.r->Position(u), dOrigin, pPositions + 3 * (c.v0 + u - c.u0));
            ToFloatTriple(DVector3D(), pNormals + 3 * (c.v0 + u - c.u0));
        }
    };
    // The two attributes' buffers and the triangles' element buffer (slot
    // 1).
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    const int nSlots[3] = {CSurfaceShaderProgram::AttrPosition + 5, CSurfaceShaderProgram::AttrNormal + 5, 1};
    const qint64 nBytes[3] = {12 * N, 12 * N, 4 * N};
    // Null data only reserves the storage. It has to exist before FillBuffersInPieces, which maps
    // the buffers or copies into them.
    q.SetVertexAttribute(CSurfaceShaderProgram::AttrPosition, 3, 12, N, nullptr, GL_FLOAT);
    q.SetVertexAttribute(CSurfaceShaderProgram::AttrNormal, 3, 12, N, nullptr, GL_FLOAT);
    q.SetIndexBuffer(nullptr, N, 1);
    const GLuint nBuffers[3] = {q.GetBuffer(nSlots[0]), q.GetBuffer(nSlots[1]), q.GetBuffer(nSlots[2])};
    const bool bDone = FillBuffersInPieces(pGl, nBuffers, nBytes, qPieces.size(), [&](size_t n, void* pOut[3]) {
        Fill(qPieces[n], static_cast<float*>(pOut[0]), static_cast<float*>(pOut[1]), static_cast<quint32*>(pOut[2]));
    });
    if (!bDone) {
        CDebugLog::Instance().Print(QString("ISO surface of %1 vertices could not be made ready to draw").arg(N), 0);
        return;
    }
    q.m_bHasGeometry = true;
    q.m_nVertexCount = N;
    // The count is of indices, one per corner, and not of triangles.
    q.m_nTriangleCount = N;
}

// Lays the surface out without repeating shared data: one buffer of corner numbers, one of vertex
// positions and one of triangle normals, read through buffer textures. False, before any buffer is
// written, when the context, the model or the cut does not allow this; true once the layout has
// been taken on, with m_bHasGeometry left false if the buffers could not be filled.
bool CISOSurface::UploadPulledSurface(qint64 N)
{
    CSurfaceRawModel& q = *m_pSurfaceModel;
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    typedef void(QOPENGLF_APIENTRYP FTexBuffer)(GLenum, GLenum, GLuint);
    const auto fTexBuffer = pContext ? reinterpret_cast<FTexBuffer>(pContext->getProcAddress("glTexBuffer")) : nullptr;
    if (!fTexBuffer || !pGl || q.GetAttributeIndices().contains(CSurfaceShaderProgram::AttrPosition))
        return false;
    // Per zone: its vertices in pieces, and its triangles in pieces, each
    // written at the zone's place in the running numbers.
    const CISOSurfaceSelectable& s = *Owner();
    struct SPiece
    {
        const SIsoZoneResult* r;
        bool bTriangles;
        qint64 n0, n1;
        qint64 nVertexBase, nTriangleBase;
    };
    constexpr qint64 PieceSize = 32768;
    std::vector<SPiece> qPieces;
    qint64 nVertices = 0, nTriangles = 0;
    // The zone whose corners come first with vertex 0 first.
    int nFirstZone = -1;
    for (int z = 0; z < s.GetZoneIds().size(); ++z) {
        if (s.GetZoneIds()[z] == -1)
            continue;
        const SIsoZoneResult& r = s.GetZoneResult(z);
        // Normals are kept once per triangle, so each zone must consist of whole triangles for the
        // running triangle number to fit the corner number.
        if (r.VertexCount() % 3 != 0)
            return false;
        // The zone must start at corner 0 and vertex 0, because a lent list goes to the buffer
        // unchanged, without a base added.
        if (nFirstZone < 0 && nVertices == 0 && nTriangles == 0 && r.VertexCount() > 0)
            nFirstZone = z;
        const qint64 nZoneVertices = r.m_qVertices.size(), nZoneTriangles = r.VertexCount() / 3;
        for (qint64 n = 0; n < nZoneVertices; n += PieceSize)
            qPieces.push_back({&r, false, n, std::min(n + PieceSize, nZoneVertices), nVertices, nTriangles});
        for (qint64 t = 0; t < nZoneTriangles; t += PieceSize)
            qPieces.push_back({&r, true, t, std::min(t + PieceSize, nZoneTriangles), nVertices, nTriangles});
        nVertices += nZoneVertices;
        nTriangles += nZoneTriangles;
    }
    GLint nMaxTexels = 0;
    pGl->glGetIntegerv(GL_MAX_TEXTURE_BUFFER_SIZE, &nMaxTexels);
    // The corner buffer has one texel per corner, so N must not pass the texture buffer limit.
    if (3 * nTriangles != N || N > qint64(nMaxTexels) || nVertices > qint64(UINT_MAX))
        return false;
    // Where the first zone holds every corner, its corner list is the
    // corner buffer as it stands: with pinned pages, that list's own
    // storage when it is a mapping of its own (page-aligned), lent for as
    // long as the buffer reads it.
    const SIsoZoneResult* pOnly = nFirstZone >= 0 ? &s.GetZoneResult(nFirstZone) : nullptr;
    const bool bPinned = TakesPinnedMemory(pContext);
    std::shared_ptr<SIsoCornerLease> pCornerLease;
    // The low 12 bits of an address are zero at the start of a 4096-byte page. Without a lease
    // from LendZoneCorners the corners are copied like the other data.
    if (bPinned && pOnly && pOnly->VertexCount() == N
        && pOnly->m_qCorners.capacity() * qint64(sizeof(quint32)) >= LargeArrayMappingBytes
        && (reinterpret_cast<quintptr>(pOnly->m_qCorners.constData()) & 4095) == 0)
        pCornerLease = Owner()->LendZoneCorners(nFirstZone);
    bool bLent = pCornerLease != nullptr;
    const DVector3D dOrigin = DrawingOrigin();
    // bLent is captured by reference: it may be set to false further down, and the fallback must
    // then write the corner numbers as well.
    auto Fill = [&bLent, &dOrigin](const SPiece& c, void* pOut[3]) {
        const SIsoZoneResult& r = *c.r;
        if (!c.bTriangles) {
            float* pPositions = static_cast<float*>(pOut[1]) + 3 * c.nVertexBase;
            for (qint64 n = c.n0; n < c.n1; ++n)
                ToFloatPosition(r.m_qVertices[n].m_dPosition, dOrigin, pPositions + 3 * n);
            return;
        }
        quint32* pCorners = static_cast<quint32*>(pOut[0]) + 3 * c.nTriangleBase;
        float* pNormals = static_cast<float*>(pOut[2]) + 3 * c.nTriangleBase;
        const quint32 nBase = quint32(c.nVertexBase);
        for (qint64 t = c.n0; t < c.n1; ++t) {
            const qint64 u = 3 * t;
            // Corner numbers count within the zone and become numbers over the whole position
            // buffer: vertex 4 of a zone with base 10 becomes 14. A lent list is the buffer itself
            // and is not written.
            if (!bLent)
                for (int k = 0; k < 3; ++k)
                    pCorners[u + k] = r.m_qCorners[u + k] + nBase;
            // u = 3 * t serves here as the place of the triangle's three floats, one normal per
            // triangle.
            ToFloatTriple(IsoUnitNormal(r.Position(u), r.Position(u + 1), r.Position(u + 2)), pNormals + u);
        }
    };
    // For two triangles over four vertices: 24 bytes of corner numbers, 48 of positions and 24 of
    // normals.
    const qint64 nBytes[3] = {4 * N, 12 * nVertices, 12 * nTriangles};
    GLuint nBuffers[3];
    for (int a = 0; a < 3; ++a)
        nBuffers[a] = q.GetBuffer(PullSlot + a);
    bool bDone = false;
    void* pPages[3] = {nullptr, nullptr, nullptr};
    // The pages of the program's own mappings (not the lent list).
    auto UnmapOwnPages = [&]() {
        // Starts at 1 for a lent list, which is the selectable's and must not be unmapped. Null
        // entries are passed over by UnmapPinnedPages.
        for (int a = bLent ? 1 : 0; a < 3; ++a)
            UnmapPinnedPages(pPages[a], nBytes[a]);
    };
    if (bPinned)
        for (int a = 0; a < 3; ++a)
            // The driver only reads a buffer's pages: the lent list is not
            // written through it.
            pPages[a] = a == 0 && bLent ? const_cast<quint32*>(pOnly->m_qCorners.constData())
                                        : MapPinnedPages(nBytes[a]);
    if (pPages[0] && pPages[1] && pPages[2]) {
        // The pages written by the pool's threads, then made the buffers'
        // storage.
        std::atomic<size_t> nNext(0);
        RunOnPoolAndHere(qint64(qPieces.size()), [&]() {
            for (size_t n = nNext++; n < qPieces.size(); n = nNext++)
                Fill(qPieces[n], pPages);
        });
        bDone = true;
        // Done either way: if the pages were refused, the buffers hold copies and the pages can
        // go. If they were taken, m_qPinned now holds them and the lease.
        if (!PinPulledBuffers(nBuffers, pPages, nBytes, pCornerLease))
            UnmapOwnPages();
    } else {
        // This must run while bLent still has its value; with bLent already false it would unmap
        // the lent corner list.
        UnmapOwnPages();
        // The copies below hold the corners too.
        pCornerLease.reset();
        bLent = false;
        // The three buffers, each given its storage first.
        for (int a = 0; a < 3; ++a) {
            pGl->glBindBuffer(GL_ARRAY_BUFFER, nBuffers[a]);
            pGl->glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(nBytes[a]), nullptr, GL_STATIC_DRAW);
        }
        bDone = FillBuffersInPieces(pGl, nBuffers, nBytes, qPieces.size(),
                                    [&](size_t n, void* pOut[3]) { Fill(qPieces[n], pOut); });
    }
    if (!bDone) {
        CDebugLog::Instance().Print(QString("ISO surface of %1 vertices could not be made ready to draw").arg(N), 0);
        return true;
    }
    // The textures over the buffers, made once in this context.
    // Names of a context that is gone, or that shares nothing with this one,
    // are not this context's.
    if (!m_nPullTextures[0] || !m_pPullContext
        || (m_pPullContext != pContext && !QOpenGLContext::areSharing(pContext, m_pPullContext))) {
        pGl->glGenTextures(3, m_nPullTextures);
        m_pPullContext = pContext;
    }
    GLint nActive = GL_TEXTURE0;
    pGl->glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
    pGl->glActiveTexture(GL_TEXTURE0 + CSurfaceShaderProgram::PullUnit);
    const GLenum eFormats[3] = {GL_R32UI, GL_RGB32F, GL_RGB32F};
    for (int a = 0; a < 3; ++a) {
        pGl->glBindTexture(GL_TEXTURE_BUFFER, m_nPullTextures[a]);
        // Attached anew at each upload, since the texture names may be kept while the buffers
        // behind them have changed.
        fTexBuffer(GL_TEXTURE_BUFFER, eFormats[a], q.GetBuffer(PullSlot + a));
    }
    pGl->glBindTexture(GL_TEXTURE_BUFFER, 0);
    pGl->glActiveTexture(GLenum(nActive));
    // The short index list of the runs (slot 1, as the triangles' list).
    std::vector<quint16> qRun(size_t(std::min<qint64>(N, PullRun)));
    // The 16-bit indices hold only if PullRun is at most 65536.
    for (size_t n = 0; n < qRun.size(); ++n)
        qRun[n] = quint16(n);
    // The buffer is sized in 32-bit words, two indices to a word: 5 indices take (5 + 1) / 2 = 3
    // words.
    q.FillIndexBuffer((qint64(qRun.size()) + 1) / 2, 1, [&](quint32* p) {
        std::copy(qRun.begin(), qRun.end(), reinterpret_cast<quint16*>(p));
    });
    m_bPulledModel = true;
    q.m_bHasGeometry = true;
    q.m_nVertexCount = N;
    q.m_nTriangleCount = 0;
    return true;
}

void CISOSurface::DrawPulledTriangles()
{
    // Indexed in runs of PullRun corners from one short index list 0, 1,
    // 2, ... with the run's first corner as base vertex: the software
    // rasterizer draws indexed triangles in about half the time of the same
    // triangles drawn in order, and the vertex id is the corner either way.
    CSurfaceRawModel& q = *m_pSurfaceModel;
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    typedef void(QOPENGLF_APIENTRYP FDrawBase)(GLenum, GLsizei, GLenum, const void*, GLint);
    const auto fDraw =
        pContext ? reinterpret_cast<FDrawBase>(pContext->getProcAddress("glDrawElementsBaseVertex")) : nullptr;
    // Without the entry point or the index buffer the corners are drawn in their order, without
    // indices.
    if (!fDraw || !q.BindIndexBuffer(1)) {
        q.DrawArrays(GL_TRIANGLES);
        return;
    }
    const qint64 N = q.m_nVertexCount;
    // Index 4 of the run that starts at u names corner u + 4. The last run is cut to N - u
    // corners. PullRun has to be a multiple of 3, or a triangle would be split between two runs.
    for (qint64 u = 0; u < N; u += PullRun)
        fDraw(GL_TRIANGLES, GLsizei(std::min<qint64>(PullRun, N - u)), GL_UNSIGNED_SHORT, nullptr, GLint(u));
}

void CISOSurface::BindPullTextures(bool bBind)
{
    QOpenGLFunctions_2_1* pGl = LegacyGl();
    GLint nActive = GL_TEXTURE0;
    pGl->glGetIntegerv(GL_ACTIVE_TEXTURE, &nActive);
    for (int a = 0; a < 3; ++a) {
        // Corner numbers, positions and normals go to three units in a row from PullUnit on, the
        // order of m_nPullTextures; the active unit is put back for code that counts on it.
        pGl->glActiveTexture(GLenum(GL_TEXTURE0 + CSurfaceShaderProgram::PullUnit + a));
        pGl->glBindTexture(GL_TEXTURE_BUFFER, bBind ? m_nPullTextures[a] : 0);
    }
    pGl->glActiveTexture(GLenum(nActive));
}

void CISOSurface::UploadSurfaceValues()
{
    CSurfaceRawModel& q = *m_pSurfaceModel;
    const SSurfacePayload& p = m_sSurface;
    m_nSurfaceValues = 0;
    const bool bList = !p.m_qValues.empty();
    if (!q.m_bHasGeometry || !p.m_bValues || (bList && qint64(p.m_qValues.size()) != p.m_nVertices)
        || !IsSurfaceCurrent())
        return;
    const float* pValues = p.m_qValues.data();
    const bool bArray = q.GetAttributeIndices().contains(CSurfaceShaderProgram::AttrValue);
    // An enabled array takes precedence over the current attribute, so a model that already has a
    // value array goes on with one. For an empty list all_of is true and pValues is not read; a
    // value that is not a number equals nothing and leads to the array.
    if (!bArray && std::all_of(pValues, pValues + p.m_qValues.size(), [&](float f) { return f == pValues[0]; })) {
        m_nSurfaceValues = 1;
        m_fSurfaceValue = bList ? pValues[0] : p.m_fValue;
        return;
    }
    std::vector<float> qScratch(size_t(q.m_nVertexCount), p.m_fValue);
    const qint64* pBase = p.m_qBase.data();
    if (bList)
        ForEachIsoVertex(*Owner(),
                         [&](const SIsoVertexRef& r) { qScratch[size_t(r.v)] = pValues[pBase[r.z] + r.Index()]; });
    q.SetVertexAttribute(CSurfaceShaderProgram::AttrValue, 1, 4, q.m_nVertexCount, qScratch.data(), GL_FLOAT);
    m_nSurfaceValues = 2;
}

void CISOSurface::UploadSurfaceThreshold()
{
    // The triples the threshold pass computed, so that thresholds and holes
    // hide the same fragments on both paths.
    CSurfaceRawModel& q = *m_pSurfaceModel;
    const SSurfacePayload& p = m_sSurface;
    m_nSurfaceThreshold = 0;
    if (!q.m_bHasGeometry || !p.m_bThreshold || !IsSurfaceCurrent())
        return;
    // Triples the same in single precision at every vertex are a constant:
    // each zone's vertices are compared with the first vertex's in pieces
    // on the pool's threads.
    const CISOSurfaceSelectable& s = *Owner();
    float fFirst[3];
    ToFloatTriple(p.m_dThreshold, fFirst);
    for (int z = 0; z < s.GetZoneIds().size(); ++z) {
        const SIsoZoneResult& r = s.GetZoneResult(z);
        if (s.GetZoneIds()[z] != -1 && r.m_qVertices.size() > 0) {
            // The reference is the first vertex of the first zone that has any; p.m_dThreshold
            // serves if there is none.
            ToFloatTriple(SurfaceThreshold(z, p.m_qBase[size_t(z)], r.m_qVertices[0].m_dWeight), fFirst);
            break;
        }
    }
    bool bSame = true;
    for (int z = 0; z < s.GetZoneIds().size() && bSame; ++z) {
        if (s.GetZoneIds()[z] == -1)
            continue;
        const SIsoZoneResult& r = s.GetZoneResult(z);
        const qint64 nBase = p.m_qBase[size_t(z)];
        // The pieces answer whether some triple differs, hence the negation. Comparing with ==
        // makes a component that is not a number count as different, so such triples go into an
        // array.
        bSame = !AnyInPieces(r.m_qVertices.size(), [&](qint64 nFrom, qint64 nTo) {
            for (qint64 n = nFrom; n < nTo; ++n) {
                float f[3];
                ToFloatTriple(SurfaceThreshold(z, nBase + n, r.m_qVertices[n].m_dWeight), f);
                if (!(f[0] == fFirst[0] && f[1] == fFirst[1] && f[2] == fFirst[2]))
                    return true;
            }
            return false;
        });
    }
    if (bSame && !q.GetAttributeIndices().contains(CSurfaceShaderProgram::AttrThreshold)) {
        m_nSurfaceThreshold = 1;
        std::copy(fFirst, fFirst + 3, m_fSurfaceThreshold);
        return;
    }
    std::vector<float> qScratch(size_t(3 * q.m_nVertexCount));
    const qint64* pBase = p.m_qBase.data();
    ForEachIsoVertex(s, [&](const SIsoVertexRef& r) {
        ToFloatTriple(SurfaceThreshold(r.z, pBase[r.z] + r.Index(), r.Weight()), qScratch.data() + 3 * qint64(r.v));
    });
    q.SetVertexAttribute(CSurfaceShaderProgram::AttrThreshold, 3, 12, q.m_nVertexCount, qScratch.data(), GL_FLOAT);
    m_nSurfaceThreshold = 2;
}

void CISOSurface::UploadSurfaceEdges()
{
    // The triangles' sides as line pairs over the corners.
    CSurfaceRawModel& q = *m_pSurfaceModel;
    // Set at once, so the list is made a single time per geometry. Corners are not shared between
    // triangles here, so a side common to two triangles appears twice.
    m_bSurfaceEdges = true;
    const qint64 N = q.m_nVertexCount;
    std::vector<quint32> qEdges(size_t(2 * N));
    for (quint32 t = 0; t + 2 < quint32(N); t += 3) {
        const quint32 e[6] = {t, t + 1, t + 1, t + 2, t + 2, t};
        std::copy(e, e + 6, qEdges.data() + 2 * t);
    }
    q.m_nEdgeCount = qint64(qEdges.size());
    if (q.m_nEdgeCount > 0)
        q.SetIndexBuffer(qEdges.data(), q.m_nEdgeCount, 0);
}

void CISOSurface::UploadVectorModel()
{
    CSurfaceRawModel& m = *m_pVectorModel;
    const SModeArrays& a = m_qArrays[ModeVector];
    const qint64 n = UploadIsoVertices(m, a);
    if (n > 0 && a.m_qGlyphIds.size() >= n)
        m.SetVertexAttribute(CSurfaceShaderProgram::AttrIJ, 3, 24, n, a.m_qGlyphIds.constData(), GL_DOUBLE);
    UploadIsoEdges(m, a);
}

void CISOSurface::UploadContourModel()
{
    CSurfaceRawModel& m = *m_pContourModel;
    const SModeArrays& a = m_qArrays[ModeContour];
    // No index list is uploaded: the points lie in pairs and are drawn in order with DrawArrays.
    const qint64 n = UploadIsoVertices(m, a);
    if (n > 0 && a.m_qValues.size() >= n)
        m.SetVertexAttribute(CSurfaceShaderProgram::AttrValue, 1, 4, n, a.m_qValues.constData(), GL_FLOAT);
}

void CISOSurface::UploadColorValues(CSurfaceRawModel& qModel, const SModeArrays& a)
{
    // Only a list that covers every vertex of the model is uploaded.
    if (qModel.m_bHasGeometry && a.m_qValues.size() >= qModel.m_nVertexCount)
        qModel.SetVertexAttribute(CSurfaceShaderProgram::AttrValue, 1, 4, qModel.m_nVertexCount,
                                  a.m_qValues.constData(), GL_FLOAT);
}

void CISOSurface::UploadThresholdValues(CSurfaceRawModel& qModel, SModeArrays& a)
{
    // The triples the threshold pass computed, so that thresholds and holes
    // hide the same fragments as on the display-list path.
    if (qModel.m_bHasGeometry && a.m_qThreshold.size() >= qModel.m_nVertexCount)
        qModel.SetVertexAttribute(CSurfaceShaderProgram::AttrThreshold, 3, 24, qModel.m_nVertexCount,
                                  a.m_qThreshold.constData(), GL_DOUBLE);
}

void CISOSurface::UploadVectorValues(CSurfaceRawModel& qModel, const SModeArrays& a)
{
    if (qModel.m_bHasGeometry && a.m_qVectors.size() >= qModel.m_nVertexCount)
        qModel.SetVertexAttribute(CSurfaceShaderProgram::AttrVector, 3, 24, qModel.m_nVertexCount,
                                  a.m_qVectors.constData(), GL_DOUBLE);
}

// ------------------------------------------------------------ display lists


QOpenGLFunctions_2_1* CISOSurface::ListFunctions(const SModeArrays& a) const
{
    return a.m_qPositions.isEmpty() || !GetDrawProgram(*this) ? nullptr : LegacyGl();
}

void CISOSurface::BuildContourList()
{
    const SModeArrays& a = m_qArrays[ModeContour];
    if (!ListFunctions(a))
        return;
    SVertexListSource s;
    s.pPositions = &a.m_qPositions;
    s.pValues = &a.m_qValues;
    m_nDisplayLists[ListContours] = CompileVertexList(*this, GL_LINES, nullptr, 2, s);
}

void CISOSurface::BuildVectorList()
{
    const SModeArrays& a = m_qArrays[ModeVector];
    if (!ListFunctions(a))
        return;
    const int n = a.m_qPositions.size();
    // The value passes keep one entry per iso vertex on this path.
    const int nIso = n / 5;
    // A list that does not cover the glyphs leaves its attribute out of the display list instead
    // of being read past its end.
    const bool bValues = a.m_qValues.size() >= nIso;
    const bool bVectors = a.m_qVectors.size() >= nIso;
    const bool bThreshold = a.m_qThreshold.size() >= nIso;
    const bool bNormals = a.m_qNormals.size() >= n;
    const bool bGlyphs = a.m_qGlyphIds.size() >= n;
    CListArrays qArrays;
    qArrays.SetConstant(CSurfaceShaderProgram::AttrIsOutline, 1, 0.0f);
    if (bValues)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrValue, 1);
    if (bNormals)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrNormal, 3);
    if (bVectors)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrVector, 3);
    if (bGlyphs)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrIJ, 3);
    if (bThreshold)
        qArrays.AddAttribute(CSurfaceShaderProgram::AttrThreshold, 3);
    if (!qArrays.Resize(n)) {
        m_nDisplayLists[ListVectors] = qArrays.Compile(GL_LINES, nullptr, 0);
        return;
    }
    for (int u = 0; u < n; ++u) {
        // Point 17 takes the value, vector and threshold of iso vertex 17 / 5 = 3, but its own
        // position, normal and glyph id.
        const int v = u / 5;
        qArrays.Put(u, CSurfaceShaderProgram::AttrPosition, a.m_qPositions[u]);
        if (bValues)
            qArrays.Put(u, CSurfaceShaderProgram::AttrValue, a.m_qValues[v]);
        if (bNormals)
            qArrays.Put(u, CSurfaceShaderProgram::AttrNormal, a.m_qNormals[u]);
        if (bVectors)
            qArrays.Put(u, CSurfaceShaderProgram::AttrVector, a.m_qVectors[v]);
        if (bGlyphs)
            qArrays.Put(u, CSurfaceShaderProgram::AttrIJ, a.m_qGlyphIds[u]);
        if (bThreshold)
            qArrays.Put(u, CSurfaceShaderProgram::AttrThreshold, a.m_qThreshold[v]);
    }
    // The glyph lines never name a vertex beyond the positions.
    m_nDisplayLists[ListVectors] = qArrays.Compile(GL_LINES, a.m_qEdgeIndices.constData(), a.m_qEdgeIndices.size());
}
