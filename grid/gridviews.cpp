/*
 * Answers requests for grid points through layers of grids, each passing the request on to the one
 * it wraps. The mask chooses and makes the storage grid from the file's type; flipping changes the
 * IJK before asking its source, transforming changes the point that comes back, blending weighs
 * the answers of two grids, and a pack asks the first entry that accepts the index. Coordinate
 * arrays are passed through from below while a view alters nothing, and are otherwise filled from
 * the view's own points and held until released. CreateGrid has to run before a mask has points to
 * give.
 */
#include "grid/gridviews.h"

#include "grid/gridfiletype.h"
#include "grid/gridmanager.h"
#include "grid/gridprecision.h"
#include "grid/largearray.h"
#include "grid/unstructuredgrid.h"

#include <QFile>

#include <cfloat>
#include <cstring>
#include <sys/stat.h>

namespace {

// Keeps the order of first appearance and compares pointers, not contents: [A, B] with [B, C]
// added gives [A, B, C]. Grid lists of blends and packs go through here, so a storage grid reached
// by two routes is listed once.
void AppendNew(QList<IGrid*>& qList, const QList<IGrid*>& qMore)
{
    for (IGrid* p : qMore) {
        if (!qList.contains(p))
            qList.append(p);
    }
}
}

// ------------------------------------------------------- own point arrays

void CViewPointArrays::Release()
{
    // Both precisions are checked for every axis, because a failed allocation can leave gaps among
    // the three.
    for (int a = 0; a < 3; ++a) {
        if (m_pdPoints[a])
            FreeLargeArrayOf(m_pdPoints[a], m_nCount);
        if (m_pfPoints[a])
            FreeLargeArrayOf(m_pfPoints[a], m_nCount);
    }
    // Cleared last, since freeing each array needs the count it was allocated with.
    m_nCount = 0;
}

// Fills arrays from pView's GetPointByIndex, so flips, transforms and blends are already in the
// values. The view passes itself as pView; its GetPointByIndex must therefore not read these
// arrays.
template <typename T>
T* CViewPointArrays::Build(T** pArrays, IGrid* pView, int nAxis)
{
    if (nAxis < 0 || nAxis > 2 || !pView)
        return nullptr;
    // Arrays already held are returned as they are, without a look at whether the view's points
    // have changed since. A view that changes its flip or transform shows it in its arrays after a
    // Release.
    if (pArrays[nAxis])
        return pArrays[nAxis];
    // Reached when this precision is not held, or when this axis failed to allocate earlier.
    // Everything goes, so pointers handed out before, of either precision, are no longer valid.
    Release();
    const qint64 n = pView->GetPointCount();
    if (n <= 0)
        return nullptr;
    // Set before the allocations so that Release can free whatever part of them succeeds.
    m_nCount = n;
    for (int d = 0; d < 3; ++d) {
        // The axis asked for is allocated first, then the other two in turn: nAxis 2 gives the
        // order 2, 0, 1. When memory runs short, the array the caller needs has the best chance.
        const int a = (nAxis + d) % 3;
        pArrays[a] = AllocateLargeArrayOf<T>(n);
        // Failure of the requested axis ends the build. Failure of another one leaves it null, the
        // fill loop skips it, and a later request for it builds anew.
        if (!pArrays[a] && d == 0)
            return nullptr;
    }
    // One pass serves all three axes, because each point may cost a walk through several views.
    // Points are computed as DVector3D and narrowed to T on storing.
    for (qint64 m = 0; m < n; ++m) {
        DVector3D p;
        pView->GetPointByIndex(m, p);
        for (int a = 0; a < 3; ++a) {
            if (pArrays[a])
                pArrays[a][m] = T(p[a]);
        }
    }
    return pArrays[nAxis];
}

// ---------------------------------------------------------------- mask

CGridMask::CGridMask() = default;

// Deletes the storage grid outright, whereas Dispose leaves the mask and its storage in place and
// just passes the call on.
CGridMask::~CGridMask()
{
    delete m_pStorageGrid;
}

void CGridMask::Dispose()
{
    if (m_pStorageGrid)
        m_pStorageGrid->Dispose();
    else
        CGridManager::Instance()->disposeGrid(this);
}

namespace {
// The file's size and modification time (nanoseconds since the epoch) by
// one stat, without a calendar time; 0 and -1 when it cannot be read.
void ReadFileStamp(const QString& sFileName, qint64& nSize, qint64& nTime)
{
    struct stat qStat;
    // The encoded name is a temporary that lives to the end of this expression, long enough for
    // stat to read it.
    if (::stat(QFile::encodeName(sFileName).constData(), &qStat) != 0) {
        nSize = 0;
        nTime = -1;
        return;
    }
    nSize = qint64(qStat.st_size);
    // Seconds are widened before the multiplication so that it is done in 64 bits. A time of 2 s
    // and 5 ns becomes 2000000005, so two writes within one second can still be told apart.
    nTime = qint64(qStat.st_mtim.tv_sec) * 1000000000 + qint64(qStat.st_mtim.tv_nsec);
}
} // namespace

// Probes the file once and makes the storage grid that fits it. Later calls do nothing, whether
// the first one made a grid or found no suitable type.
void CGridMask::CreateGrid()
{
    if (m_pStorageGrid || !m_bCreatePending)
        return;
    CPlot3DProbeFile qFile(m_sFileName);
    // The two flags are opposites, so the probe is asked for either structured or unstructured
    // types, never both.
    const qint32 nType = GetGridFileType(qFile, m_bStructured, !m_bStructured);
    m_nDoublePrecision = IsDoublePrecisionGridType(nType) ? 1 : 0;
    IGrid* pStorage = nullptr;
    // For structured files the precision alone decides the class. Unstructured ones are chosen by
    // type value, and any value not listed leaves pStorage null.
    if (m_bStructured) {
        if (m_nDoublePrecision == 1)
            pStorage = new CGridDoublePrecision;
        else
            pStorage = new CGridSinglePrecision;
    } else if (nType == 44) {
        pStorage = new CGridStarCDASCII;
    } else if (nType == 45) {
        pStorage = new CGridCGNS;
    }
    // Clearing the pending flag makes IsGridCreated true although there is no storage: the attempt
    // is over and is not repeated. The mask then goes on answering with its fallbacks.
    if (!pStorage) {
        m_bCreatePending = false;
        return;
    }
    m_bCreatePending = true;
    // The status the probe took, when it took one, is the stamp: a change
    // after it shows as one a change after a stat of its own would.
    if (!qFile.LastStatus(m_nFileSize, m_nFileTime))
        ReadFileStamp(m_sFileName, m_nFileSize, m_nFileTime);
    // The source and id are set before the pointer is stored in the mask, so the storage grid is
    // fully described by the time the forwarding methods can reach it.
    pStorage->SetSource(m_sFileName, m_nFileIndex, m_nDimensions, m_nOrigin, m_bStructured);
    pStorage->SetGridId(m_nGridId);
    m_pStorageGrid = pStorage;
}

// Compares a fresh stamp with the one CreateGrid kept. A file deleted since then reads as 0 and -1
// and so counts as changed, unless it could not be read at creation either.
bool CGridMask::IsFileChanged() const
{
    if (!m_pStorageGrid)
        return false;
    qint64 nSize = 0, nTime = 0;
    ReadFileStamp(m_sFileName, nSize, nTime);
    return nSize != m_nFileSize || nTime != m_nFileTime;
}

bool CGridMask::AllocatePoints(qint64 nCount)
{
    return m_pStorageGrid && m_pStorageGrid->AllocatePoints(nCount);
}

// Returns a reference, so without storage it has to name a lasting list: the mask's own, inherited
// from CGrid. A reference taken before CreateGrid is thus not the storage grid's list.
QStringList& CGridMask::GetPatchNames()
{
    return m_pStorageGrid ? m_pStorageGrid->GetPatchNames() : CGrid::GetPatchNames();
}

QVector<QVector<QVector<qint64>>>& CGridMask::GetPatchFaces()
{
    return m_pStorageGrid ? m_pStorageGrid->GetPatchFaces() : CGrid::GetPatchFaces();
}

bool CGridMask::ContainsIJK(qint64 i, qint64 j, qint64 k) const
{
    return m_pStorageGrid && m_pStorageGrid->ContainsIJK(i, j, k);
}

bool CGridMask::IsValidIJK(qint64 i, qint64 j, qint64 k) const
{
    return m_pStorageGrid && m_pStorageGrid->IsValidIJK(i, j, k);
}

// Without storage the output argument is left untouched, here and in the other reads that fill a
// reference. Callers who need a defined value then must set it beforehand or use the by-value
// forms.
void CGridMask::GetPoint(qint64 i, qint64 j, qint64 k, DVector3D& dPoint)
{
    if (m_pStorageGrid)
        m_pStorageGrid->GetPoint(i, j, k, dPoint);
}

void CGridMask::GetPointAt(const IVector3D& nIJK, DVector3D& dPoint)
{
    if (m_pStorageGrid)
        m_pStorageGrid->GetPointAt(nIJK, dPoint);
}

void CGridMask::GetPointByIndex(qint64 nIndex, DVector3D& dPoint)
{
    if (m_pStorageGrid)
        m_pStorageGrid->GetPointByIndex(nIndex, dPoint);
}

void CGridMask::GetCoordinate(qint64 i, qint64 j, qint64 k, DVector3D& dPoint)
{
    if (m_pStorageGrid)
        m_pStorageGrid->GetCoordinate(i, j, k, dPoint);
}

void CGridMask::GetCoordinateAt(const IVector3D& nIJK, DVector3D& dPoint)
{
    if (m_pStorageGrid)
        m_pStorageGrid->GetCoordinateAt(nIJK, dPoint);
}

void CGridMask::GetCoordinateByIndex(qint64 nIndex, DVector3D& dPoint)
{
    if (m_pStorageGrid)
        m_pStorageGrid->GetCoordinateByIndex(nIndex, dPoint);
}

// The by-value forms return a default point when there is no storage.
DVector3D CGridMask::Point(qint64 i, qint64 j, qint64 k)
{
    return m_pStorageGrid ? m_pStorageGrid->Point(i, j, k) : DVector3D();
}

DVector3D CGridMask::PointAt(const IVector3D& nIJK)
{
    return m_pStorageGrid ? m_pStorageGrid->PointAt(nIJK) : DVector3D();
}

DVector3D CGridMask::PointByIndex(qint64 nIndex)
{
    return m_pStorageGrid ? m_pStorageGrid->PointByIndex(nIndex) : DVector3D();
}

void CGridMask::SetPoint(qint64 nIndex, const DVector3D& dPoint)
{
    if (m_pStorageGrid)
        m_pStorageGrid->SetPoint(nIndex, dPoint);
}

// The list names the storage grid, not the mask, so lists gathered through different views of one
// block can be matched by pointer.
QList<IGrid*> CGridMask::GetGridList()
{
    return m_pStorageGrid ? QList<IGrid*>() << m_pStorageGrid : QList<IGrid*>();
}

float* CGridMask::GetFloatCoordinateArray(int nAxis)
{
    return m_pStorageGrid ? m_pStorageGrid->GetFloatCoordinateArray(nAxis) : nullptr;
}

double* CGridMask::GetCoordinateArray(int nAxis)
{
    return m_pStorageGrid ? m_pStorageGrid->GetCoordinateArray(nAxis) : nullptr;
}

void CGridMask::FreeArrays()
{
    if (m_pStorageGrid)
        m_pStorageGrid->FreeArrays();
}

// ---------------------------------------------------- shared view base

CDerivedPointsView::CDerivedPointsView(IGrid* pSource) : m_pSourceGrid(pSource)
{
    if (pSource) {
        m_nDimensions = pSource->GetDimensions();
        m_nOrigin = pSource->GetOrigin();
    }
}

CDerivedPointsView::~CDerivedPointsView() = default;

// Passes the call down without deleting the view, which stays usable for other holders of the same
// chain.
void CDerivedPointsView::Dispose()
{
    if (m_pSourceGrid)
        m_pSourceGrid->Dispose();
}

void CDerivedPointsView::CreateGrid()
{
    if (m_pSourceGrid)
        m_pSourceGrid->CreateGrid();
}

// A view without a source has nothing to wait for and counts as created.
bool CDerivedPointsView::IsGridCreated() const
{
    return !m_pSourceGrid || m_pSourceGrid->IsGridCreated();
}

bool CDerivedPointsView::AllocatePoints(qint64 nCount)
{
    return m_pSourceGrid && m_pSourceGrid->AllocatePoints(nCount);
}

QString CDerivedPointsView::GetFileName() const
{
    return m_pSourceGrid ? m_pSourceGrid->GetFileName() : m_sFileName;
}

qint64 CDerivedPointsView::GetFileIndex() const
{
    return m_pSourceGrid ? m_pSourceGrid->GetFileIndex() : m_nFileIndex;
}

qint32 CDerivedPointsView::IsDoublePrecision() const
{
    return m_pSourceGrid ? m_pSourceGrid->IsDoublePrecision() : m_nDoublePrecision;
}

bool CDerivedPointsView::IsFlat() const
{
    return m_pSourceGrid ? m_pSourceGrid->IsFlat() : CGrid::IsFlat();
}

qint64 CDerivedPointsView::GetPointCount() const
{
    return m_pSourceGrid ? m_pSourceGrid->GetPointCount() : 0;
}

qint64 CDerivedPointsView::GetCellCount() const
{
    return m_pSourceGrid ? m_pSourceGrid->GetCellCount() : 0;
}

QStringList& CDerivedPointsView::GetPatchNames()
{
    return m_pSourceGrid ? m_pSourceGrid->GetPatchNames() : CGrid::GetPatchNames();
}

QVector<QVector<QVector<qint64>>>& CDerivedPointsView::GetPatchFaces()
{
    return m_pSourceGrid ? m_pSourceGrid->GetPatchFaces() : CGrid::GetPatchFaces();
}

QList<IGrid*> CDerivedPointsView::GetGridList()
{
    return m_pSourceGrid ? m_pSourceGrid->GetGridList() : QList<IGrid*>();
}

// ---------------------------------------------------------- flipped view

CFlippedGrid::CFlippedGrid(IGrid* pSource) : CDerivedPointsView(pSource)
{
}

// While flipped, the view stands for itself, because the storage grid's points at the same indexes
// are different ones. Unflipped, callers may go straight to the storage.
IGrid* CFlippedGrid::GetStorageGrid()
{
    if (m_bFlipped || !m_pSourceGrid)
        return this;
    return m_pSourceGrid->GetStorageGrid();
}

// Flipping an axis twice restores it, and m_bFlipped stays true while at least one axis is
// flipped: toggling 0, 1, 0 leaves axis 1 flipped. Own arrays built earlier stay until FreeArrays.
void CFlippedGrid::ToggleFlip(int nAxis)
{
    if (nAxis < 0 || nAxis > 2)
        return;
    m_bFlipAxis[nAxis] = !m_bFlipAxis[nAxis];
    m_bFlipped = m_bFlipAxis[0] || m_bFlipAxis[1] || m_bFlipAxis[2];
}

// Each flipped axis is mapped on its own within this view's box, so the box must match the one the
// source's indexes are counted in.
IVector3D CFlippedGrid::Map(const IVector3D& nIJK) const
{
    IVector3D n = nIJK;
    for (int a = 0; a < 3; ++a) {
        if (m_bFlipAxis[a])
            n[a] = FlipIndex(a, n[a]);
    }
    return n;
}

void CFlippedGrid::GetPointAt(const IVector3D& nIJK, DVector3D& dPoint)
{
    if (m_pSourceGrid)
        m_pSourceGrid->GetPointAt(m_bFlipped ? Map(nIJK) : nIJK, dPoint);
}

// A linear index mixes all three axes and cannot be flipped directly. It is split into IJK by this
// view's box, mapped, and the source is then asked by IJK.
void CFlippedGrid::GetPointByIndex(qint64 nIndex, DVector3D& dPoint)
{
    if (!m_pSourceGrid)
        return;
    if (!m_bFlipped)
        m_pSourceGrid->GetPointByIndex(nIndex, dPoint);
    else
        m_pSourceGrid->GetPointAt(Map(GetIJKOfIndex(nIndex)), dPoint);
}

void CFlippedGrid::GetCoordinateAt(const IVector3D& nIJK, DVector3D& dPoint)
{
    if (m_pSourceGrid)
        m_pSourceGrid->GetCoordinateAt(m_bFlipped ? Map(nIJK) : nIJK, dPoint);
}

void CFlippedGrid::GetCoordinateByIndex(qint64 nIndex, DVector3D& dPoint)
{
    if (!m_pSourceGrid)
        return;
    if (!m_bFlipped)
        m_pSourceGrid->GetCoordinateByIndex(nIndex, dPoint);
    else
        m_pSourceGrid->GetCoordinateAt(Map(GetIJKOfIndex(nIndex)), dPoint);
}

DVector3D CFlippedGrid::PointAt(const IVector3D& nIJK)
{
    return m_pSourceGrid ? m_pSourceGrid->PointAt(m_bFlipped ? Map(nIJK) : nIJK) : DVector3D();
}

DVector3D CFlippedGrid::PointByIndex(qint64 nIndex)
{
    if (!m_pSourceGrid)
        return DVector3D();
    if (!m_bFlipped)
        return m_pSourceGrid->PointByIndex(nIndex);
    return m_pSourceGrid->PointAt(Map(GetIJKOfIndex(nIndex)));
}

// Without a flip the view's points are the source's: its arrays pass through.
float* CFlippedGrid::GetFloatCoordinateArray(int nAxis)
{
    if (!m_bFlipped)
        return m_pSourceGrid ? m_pSourceGrid->GetFloatCoordinateArray(nAxis) : nullptr;
    return OwnArrays().Floats(this, nAxis);
}

double* CFlippedGrid::GetCoordinateArray(int nAxis)
{
    if (!m_bFlipped)
        return m_pSourceGrid ? m_pSourceGrid->GetCoordinateArray(nAxis) : nullptr;
    return OwnArrays().Doubles(this, nAxis);
}

// The source's arrays are freed just when this view was passing them on. Own arrays are released
// in either state, since some may remain from before the flips were undone.
void CFlippedGrid::FreeArrays()
{
    if (!m_bFlipped && m_pSourceGrid)
        m_pSourceGrid->FreeArrays();
    ReleaseOwnArrays();
}

// -------------------------------------------------------- transform view

CTransformGrid::CTransformGrid(IGrid* pSource, const STransform& qTransform) : CDerivedPointsView(pSource)
{
    SetTransform(qTransform);
}

// With the own-index flag set, index tests use this view's box, just as CFlippedGrid tests against
// its own. Inserting the real flipped view later therefore does not change which indexes are
// accepted.
CTransformGrid* CTransformGrid::OverUnflippedMask(CGridMask* pMask, const STransform& qTransform)
{
    auto* p = new CTransformGrid(pMask, qTransform);
    p->m_bIndexesOwn = true;
    return p;
}

void CTransformGrid::InsertFlippedView(CFlippedGrid* pFlipped)
{
    // The flipped view took its box from the mask when constructed. It must get this view's box
    // before it becomes the source, because its mapping and index tests work from that box.
    pFlipped->SetDimensions(m_nDimensions);
    pFlipped->SetOrigin(m_nOrigin);
    // The mask is replaced without being disposed: it is not owned here, and the chain still
    // reaches it through the flipped view.
    m_pSourceGrid = pFlipped;
    m_bIndexesOwn = false;
}

namespace {
// The default transform, refreshed: what a refreshed copy of any transform
// whose matrix is the default one holds.
const std::shared_ptr<const STransform>& DefaultTransform()
{
    static const std::shared_ptr<const STransform> s_pDefault = std::make_shared<const STransform>();
    return s_pDefault;
}
} // namespace

// Picks a shared record or makes a new one, then drops what was derived from the old transform.
// The constructor runs through here too, so m_pTransform is never null afterwards.
void CTransformGrid::SetTransform(const STransform& qTransform)
{
    // The refreshed copy follows from the matrix alone.
    // Blocks placed alike (the zones of a case under one scale and offset)
    // share the record made last on this thread for a matrix equal bit for
    // bit; it goes with the last view that holds it.
    thread_local std::weak_ptr<const STransform> t_pLast;
    const std::shared_ptr<const STransform>& pDefault = DefaultTransform();
    // A bytewise comparison can miss matrices that are equal in value, such as 0.0 against -0.0.
    // That costs a separate record but never shares a wrong one.
    if (std::memcmp(&qTransform.m_dMatrix, &pDefault->m_dMatrix, sizeof qTransform.m_dMatrix) == 0) {
        m_pTransform = pDefault;
    } else if (std::shared_ptr<const STransform> pLast = t_pLast.lock();
               pLast && std::memcmp(&qTransform.m_dMatrix, &pLast->m_dMatrix, sizeof qTransform.m_dMatrix) == 0) {
        m_pTransform = std::move(pLast);
    } else {
        auto pOwn = std::make_shared<STransform>(qTransform);
        // Refreshed while the pointer still allows changes. Once moved into m_pTransform the
        // record is const and may be shared by other views.
        pOwn->Refresh();
        m_pTransform = std::move(pOwn);
        // The default record is not remembered here, so an untransformed block in between does not
        // break the sharing: for matrices M, default, M the third view finds the first one's
        // record, if that is still held.
        t_pLast = m_pTransform;
    }
    // Asked of the matrix itself, not inferred from the branch taken. This flag decides whether
    // points and arrays pass through unchanged.
    m_bIdentity = m_pTransform->m_dMatrix.IsIdentity();
    ResetFaceEdges();
    EmptyRanges();
}

// A real transform makes the view its own storage grid, as the points below it are the
// untransformed ones.
IGrid* CTransformGrid::GetStorageGrid()
{
    if (!m_bIdentity || !m_pSourceGrid)
        return this;
    return m_pSourceGrid->GetStorageGrid();
}

bool CTransformGrid::ContainsIJK(qint64 i, qint64 j, qint64 k) const
{
    if (m_bIndexesOwn)
        return m_pSourceGrid && CGrid::ContainsIJK(i, j, k);
    return m_pSourceGrid && m_pSourceGrid->ContainsIJK(i, j, k);
}

bool CTransformGrid::IsValidIJK(qint64 i, qint64 j, qint64 k) const
{
    if (m_bIndexesOwn)
        return m_pSourceGrid && CGrid::ContainsIJK(i, j, k);
    return m_pSourceGrid && m_pSourceGrid->IsValidIJK(i, j, k);
}

// Skips the matrix for an identity, so such points come back exactly as the source gave them.
DVector3D CTransformGrid::Apply(const DVector3D& dPoint) const
{
    return m_bIdentity ? dPoint : m_pTransform->m_dMatrix.Map(dPoint);
}

// Indexes pass to the source unchanged, since a transform moves points but does not renumber them.
// A flip below is therefore applied before the transform.
void CTransformGrid::GetPointAt(const IVector3D& nIJK, DVector3D& dPoint)
{
    if (!m_pSourceGrid)
        return;
    m_pSourceGrid->GetPointAt(nIJK, dPoint);
    dPoint = Apply(dPoint);
}

void CTransformGrid::GetPointByIndex(qint64 nIndex, DVector3D& dPoint)
{
    if (!m_pSourceGrid)
        return;
    m_pSourceGrid->GetPointByIndex(nIndex, dPoint);
    dPoint = Apply(dPoint);
}

void CTransformGrid::GetCoordinateAt(const IVector3D& nIJK, DVector3D& dPoint)
{
    if (!m_pSourceGrid)
        return;
    m_pSourceGrid->GetCoordinateAt(nIJK, dPoint);
    dPoint = Apply(dPoint);
}

void CTransformGrid::GetCoordinateByIndex(qint64 nIndex, DVector3D& dPoint)
{
    if (!m_pSourceGrid)
        return;
    m_pSourceGrid->GetCoordinateByIndex(nIndex, dPoint);
    dPoint = Apply(dPoint);
}

DVector3D CTransformGrid::PointAt(const IVector3D& nIJK)
{
    return m_pSourceGrid ? Apply(m_pSourceGrid->PointAt(nIJK)) : DVector3D();
}

DVector3D CTransformGrid::PointByIndex(qint64 nIndex)
{
    return m_pSourceGrid ? Apply(m_pSourceGrid->PointByIndex(nIndex)) : DVector3D();
}

float* CTransformGrid::GetFloatCoordinateArray(int nAxis)
{
    if (m_bIdentity)
        return m_pSourceGrid ? m_pSourceGrid->GetFloatCoordinateArray(nAxis) : nullptr;
    return OwnArrays().Floats(this, nAxis);
}

double* CTransformGrid::GetCoordinateArray(int nAxis)
{
    if (m_bIdentity)
        return m_pSourceGrid ? m_pSourceGrid->GetCoordinateArray(nAxis) : nullptr;
    return OwnArrays().Doubles(this, nAxis);
}

// Own arrays are released even for an identity, because they may date from an earlier transform.
// Under a real transform the source's arrays are left alone.
void CTransformGrid::FreeArrays()
{
    if (m_bIdentity && m_pSourceGrid)
        m_pSourceGrid->FreeArrays();
    ReleaseOwnArrays();
}

// ---------------------------------------------------- interpolation view

CInterpGrid::CInterpGrid(IGrid* pFirst, IGrid* pSecond, double dFirstWeight)
    : m_pFirstGrid(pFirst), m_pSecondGrid(pSecond), m_dFirstWeight(dFirstWeight), m_dSecondWeight(1.0 - dFirstWeight)
{
    if (pFirst) {
        m_nDimensions = pFirst->GetDimensions();
        m_nOrigin = pFirst->GetOrigin();
    }
}

// Disposes of its parts rather than deleting them, as they may have other holders. The same grid
// given in both places receives two Dispose calls.
CInterpGrid::~CInterpGrid()
{
    if (m_pFirstGrid)
        m_pFirstGrid->Dispose();
    if (m_pSecondGrid)
        m_pSecondGrid->Dispose();
    m_pFirstGrid = nullptr;
    m_pSecondGrid = nullptr;
}

void CInterpGrid::CreateGrid()
{
    if (m_pFirstGrid)
        m_pFirstGrid->CreateGrid();
    if (m_pSecondGrid)
        m_pSecondGrid->CreateGrid();
}

bool CInterpGrid::IsGridCreated() const
{
    return (!m_pFirstGrid || m_pFirstGrid->IsGridCreated()) && (!m_pSecondGrid || m_pSecondGrid->IsGridCreated());
}

QStringList& CInterpGrid::GetPatchNames()
{
    return m_pFirstGrid ? m_pFirstGrid->GetPatchNames() : CGrid::GetPatchNames();
}

QVector<QVector<QVector<qint64>>>& CInterpGrid::GetPatchFaces()
{
    return m_pFirstGrid ? m_pFirstGrid->GetPatchFaces() : CGrid::GetPatchFaces();
}

// An index has to lie in both grids, because a blend needs a point from each. Without a second
// grid the first one decides.
bool CInterpGrid::ContainsIJK(qint64 i, qint64 j, qint64 k) const
{
    return m_pFirstGrid && m_pFirstGrid->ContainsIJK(i, j, k)
        && (!m_pSecondGrid || m_pSecondGrid->ContainsIJK(i, j, k));
}

bool CInterpGrid::IsValidIJK(qint64 i, qint64 j, qint64 k) const
{
    return m_pFirstGrid && m_pFirstGrid->IsValidIJK(i, j, k)
        && (!m_pSecondGrid || m_pSecondGrid->IsValidIJK(i, j, k));
}

// The weights sum to 1 by construction. With a first weight of 0.25, x values 4 and 8 give 4 *
// 0.25 + 8 * 0.75 = 7.
DVector3D CInterpGrid::Blend(const DVector3D& a, const DVector3D& b) const
{
    return DVector3D(a.x * m_dFirstWeight + b.x * m_dSecondWeight, a.y * m_dFirstWeight + b.y * m_dSecondWeight,
                     a.z * m_dFirstWeight + b.z * m_dSecondWeight);
}

void CInterpGrid::GetCoordinateAt(const IVector3D& nIJK, DVector3D& dPoint)
{
    if (!m_pFirstGrid)
        return;
    DVector3D a, b;
    m_pFirstGrid->GetCoordinateAt(nIJK, a);
    if (m_pSecondGrid)
        m_pSecondGrid->GetCoordinateAt(nIJK, b);
    dPoint = Blend(a, b);
}

// The same linear index goes to both grids without conversion, so they must have equal dimensions
// for it to mean the same point in each.
void CInterpGrid::GetCoordinateByIndex(qint64 nIndex, DVector3D& dPoint)
{
    if (!m_pFirstGrid)
        return;
    DVector3D a, b;
    m_pFirstGrid->GetCoordinateByIndex(nIndex, a);
    if (m_pSecondGrid)
        m_pSecondGrid->GetCoordinateByIndex(nIndex, b);
    dPoint = Blend(a, b);
}

DVector3D CInterpGrid::PointAt(const IVector3D& nIJK)
{
    if (!m_pFirstGrid)
        return DVector3D();
    return Blend(m_pFirstGrid->PointAt(nIJK), m_pSecondGrid ? m_pSecondGrid->PointAt(nIJK) : DVector3D());
}

DVector3D CInterpGrid::PointByIndex(qint64 nIndex)
{
    if (!m_pFirstGrid)
        return DVector3D();
    return Blend(m_pFirstGrid->PointByIndex(nIndex), m_pSecondGrid ? m_pSecondGrid->PointByIndex(nIndex) : DVector3D());
}

QList<IGrid*> CInterpGrid::GetGridList()
{
    QList<IGrid*> qList;
    if (m_pFirstGrid)
        AppendNew(qList, m_pFirstGrid->GetGridList());
    if (m_pSecondGrid)
        AppendNew(qList, m_pSecondGrid->GetGridList());
    return qList;
}

// Whoever draws, cuts or picks from the arrays sees the blended points.
float* CInterpGrid::GetFloatCoordinateArray(int nAxis)
{
    if (!m_pSecondGrid)
        return m_pFirstGrid ? m_pFirstGrid->GetFloatCoordinateArray(nAxis) : nullptr;
    // The build calls back into PointByIndex for every point, so these arrays hold blended points,
    // as many as the first grid has.
    return m_qOwnArrays.Floats(this, nAxis);
}

double* CInterpGrid::GetCoordinateArray(int nAxis)
{
    if (!m_pSecondGrid)
        return m_pFirstGrid ? m_pFirstGrid->GetCoordinateArray(nAxis) : nullptr;
    return m_qOwnArrays.Doubles(this, nAxis);
}

void CInterpGrid::FreeArrays()
{
    m_qOwnArrays.Release();
    if (m_pFirstGrid)
        m_pFirstGrid->FreeArrays();
}

// ------------------------------------------------------------------ pack

CGridPack::CGridPack(const QList<IGrid*>& qGrids) : m_qGrids(qGrids)
{
    constexpr qint64 Start = 2147483647;
    IVector3D nOrigin(Start, Start, Start);
    IVector3D nEnd(0, 0, 0);
    m_nDoublePrecision = 0;
    for (IGrid* p : qAsConst(m_qGrids)) {
        const IVector3D o = p->GetOrigin();
        const IVector3D d = p->GetDimensions();
        nOrigin = IVector3D(qMin(nOrigin.i, o.i), qMin(nOrigin.j, o.j), qMin(nOrigin.k, o.k));
        // Ends are inclusive, hence the - 1 here and the + 1 below. Origins 1 and 5 with
        // dimensions 5 and 4 end at 5 and 8, so the pack spans 8 - 1 + 1 = 8.
        nEnd = IVector3D(qMax(nEnd.i, o.i + d.i - 1), qMax(nEnd.j, o.j + d.j - 1), qMax(nEnd.k, o.k + d.k - 1));
        if (p->IsDoublePrecision() == 1)
            m_nDoublePrecision = 1;
    }
    m_nOrigin = nOrigin;
    // An empty pack needs its own case: the starting values would otherwise give negative
    // dimensions.
    m_nDimensions = m_qGrids.isEmpty() ? IVector3D(0, 0, 0) : nEnd - nOrigin + IVector3D(1, 1, 1);
}

CGridPack::~CGridPack()
{
    for (IGrid* p : qAsConst(m_qGrids))
        p->Dispose();
    m_qGrids.clear();
}

void CGridPack::CreateGrid()
{
    for (IGrid* p : qAsConst(m_qGrids))
        p->CreateGrid();
}

bool CGridPack::IsGridCreated() const
{
    for (IGrid* p : m_qGrids) {
        if (!p->IsGridCreated())
            return false;
    }
    return true;
}

QStringList& CGridPack::GetPatchNames()
{
    return m_qGrids.isEmpty() ? CGrid::GetPatchNames() : m_qGrids.first()->GetPatchNames();
}

QVector<QVector<QVector<qint64>>>& CGridPack::GetPatchFaces()
{
    return m_qGrids.isEmpty() ? CGrid::GetPatchFaces() : m_qGrids.first()->GetPatchFaces();
}

// Parts need not fill the box around them, so an index inside the box but in a gap between entries
// is not valid.
bool CGridPack::IsValidIJK(qint64 i, qint64 j, qint64 k) const
{
    for (IGrid* p : m_qGrids) {
        if (p->IsValidIJK(i, j, k))
            return true;
    }
    return false;
}

// The first entry in list order that accepts the index answers, which settles shared faces and
// overlaps. An index no entry accepts gives a default point. Linear indexes arrive already split
// into IJK by the pack's box.
DVector3D CGridPack::Route(const IVector3D& nIJK, bool bCoordinate)
{
    for (IGrid* p : qAsConst(m_qGrids)) {
        if (p->IsValidIJK(nIJK.i, nIJK.j, nIJK.k)) {
            DVector3D d;
            if (bCoordinate)
                p->GetCoordinateAt(nIJK, d);
            else
                d = p->PointAt(nIJK);
            return d;
        }
    }
    return DVector3D();
}

QList<IGrid*> CGridPack::GetGridList()
{
    QList<IGrid*> qList;
    for (IGrid* p : qAsConst(m_qGrids))
        AppendNew(qList, p->GetGridList());
    return qList;
}

// These are the first entry's arrays, matching GetStorageGrid. They are indexed by that entry's
// own numbering and length, not by the pack's box.
float* CGridPack::GetFloatCoordinateArray(int nAxis)
{
    return m_qGrids.isEmpty() ? nullptr : m_qGrids.first()->GetFloatCoordinateArray(nAxis);
}

double* CGridPack::GetCoordinateArray(int nAxis)
{
    return m_qGrids.isEmpty() ? nullptr : m_qGrids.first()->GetCoordinateArray(nAxis);
}

// Frees the arrays of the one entry that the array getters read from.
void CGridPack::FreeArrays()
{
    if (!m_qGrids.isEmpty())
        m_qGrids.first()->FreeArrays();
}
