/*
 * Implements a structured block: its per-view display state, its grid-derived values and the
 * search for the cell that holds a point. The state is written in a binary and a JSON form; both
 * readers match faces by number and surfaces by position, then create missing surfaces or drop
 * surplus ones. Grid data comes through the shared grid access, which may be absent, and queries
 * then give empty results. The search runs from FindCell() to FindCellInGrid(), halves an index
 * box as long as its bounds hold the point, and ends in a hexahedron or quad test.
 */
#include "simulation/block.h"

#include "core/checkeddecode.h"
#include "grid/blockgridaccess.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/blockstore.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>

#include <cfloat>
#include <cmath>

namespace {

// Surfaces() filters by these masks and new selectables are created with them, so both uses must
// keep the same values: 8 for the six block faces, 1 for the constant-index surfaces.
const qint64 s_nFaceMask = 8;
const qint64 s_nSurfaceMask = 1;

QJsonArray ToJson(const IVector3D& n)
{
    return QJsonArray{double(n.i), double(n.j), double(n.k)};
}

// Three whole numbers; a missing or short array reads as (0, 0, 0). False for
// an entry that is no whole number a qint64 holds (a fraction, 1e300, text).
bool FromJson(const QJsonValue& qValue, IVector3D& n)
{
    n = IVector3D();
    const QJsonArray qArray = qValue.toArray();
    if (qArray.size() < 3)
        return true;
    // Entries go straight into n, so after false it may hold some new components; the caller gives
    // up the whole read.
    for (int k = 0; k < 3; ++k)
        if (!ReadJsonWholeNumber(qArray[k], -JsonWholeNumberLimit, JsonWholeNumberLimit, n[k]))
            return false;
    return true;
}

// The cast leaves out selectables of other classes that carry the same mask. The order is the
// manager's own, and the state readers pair stored surfaces with present ones by that order.
QList<CSurfaceSelectable*> Surfaces(qint64 nViewId, qint64 nSimulationId, qint64 nItemId, qint64 nMask)
{
    QList<CSurfaceSelectable*> qList;
    for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesOfItem(nViewId, nSimulationId, nItemId, nMask))
        if (auto* pSurface = dynamic_cast<CSurfaceSelectable*>(p))
            qList.append(pSurface);
    return qList;
}

// One surface entry of a stored view state.
struct SSurfaceEntry
{
    int nDirection = 0;
    IVector3D nValue;
    IVector3D nMin;
    IVector3D nMax;
};

} // namespace

CBlock::CBlock()
{
    SetType(0);
    SetSelectableMask(16);
    SetGridType(1);
    SetText(0, "NONAME");
}

CBlock::~CBlock()
{
    // Grids and solutions are held behind the grid access and not in the item, so they have to be
    // removed here by id.
    if (IBlockGridAccess* pAccess = BlockGridAccess()) {
        pAccess->RemoveItemGrids(GetSimulationId(), GetId(), GetInnerId());
        pAccess->RemoveItemSolutions(GetSimulationId(), GetId(), -1);
    }
}

void CBlock::SetGridAccess(IBlockGridAccess* pAccess)
{
    SetBlockGridAccess(pAccess);
}

IBlockGridAccess* CBlock::GetGridAccess()
{
    return BlockGridAccess();
}

// True means that a grid was found and has coordinates, so the caller may read the arrays. No
// access, no stored grid and a grid without coordinates all give false.
bool CBlock::GetStoredGrid(SBlockGrid& sGrid, double dTime) const
{
    IBlockGridAccess* pAccess = BlockGridAccess();
    return pAccess && pAccess->GetStoredGrid(GetSimulationId(), GetId(), -1, dTime, sGrid) &&
           sGrid.HasCoordinates();
}

// ---------------------------------------------------------------------------
// Stored form

QByteArray CBlock::Serialize() const
{
    return BlockStore::Serialize(*this);
}

bool CBlock::Deserialize(QByteArray& qData, double dVersion)
{
    return BlockStore::Deserialize(*this, qData, dVersion);
}

bool CBlock::CopyLinkedDataFrom(const CItem* pOther)
{
    return BlockStore::CopyLinkedData(*this, pOther);
}

QByteArray CBlock::GetLinkKey() const
{
    return BlockStore::GetLinkKey(*this);
}

// ---------------------------------------------------------------------------
// Per-view state

QByteArray CBlock::GetViewState(qint64 nViewId) const
{
    if (nViewId == -1)
        return QByteArray();
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    // The order written here is the format: dimensions, face count, faces, surface count,
    // surfaces. SetViewState() reads the same sequence, so both must change together. The
    // dimensions come first because the reader needs them to refit the indices to a block of
    // another size.
    s << GetDimensions();
    const QList<CSurfaceSelectable*> qFaces = Surfaces(nViewId, GetSimulationId(), GetId(), s_nFaceMask);
    // Widened to qint64 because QDataStream writes as many bytes as the type has, and the reader
    // extracts a qint64.
    s << qint64(qFaces.size());
    for (CSurfaceSelectable* p : qFaces)
        s << qint64(p->GetFace()) << p->SaveDrawableStates();
    const QList<CSurfaceSelectable*> qSurfaces = Surfaces(nViewId, GetSimulationId(), GetId(), s_nSurfaceMask);
    s << qint64(qSurfaces.size());
    for (CSurfaceSelectable* p : qSurfaces)
        s << qint64(p->GetConstantDirection()) << p->GetConstantValue() << p->GetRangeMinIJK() << p->GetRangeMaxIJK()
          << p->SaveDrawableStates();
    return qState;
}

bool CBlock::SetViewState(qint64 nViewId, const QByteArray& qState)
{
    // A state that comes without a version is read as version 1.0.
    return SetViewState(qState, nViewId, 1.0);
}

namespace {

// Applies one stored surface to the n-th surface of the view, or to a new one.
CSurfaceSelectable* ApplySurface(const QList<CSurfaceSelectable*>& qSurfaces, int n, const SSurfaceEntry& e,
                                 qint64 nSimulationId, qint64 nViewId, qint64 nItemId)
{
    CSurfaceSelectable* p = nullptr;
    // Keeps the index into e.nValue below within its three components.
    const int nDirection = qBound(0, e.nDirection, 2);
    if (n < qSurfaces.size()) {
        p = qSurfaces[n];
        p->SetConstantDirection(nDirection);
        p->SetRangeMinIJK(e.nMin);
        p->SetRangeMaxIJK(e.nMax);
    } else {
        p = new CSurfaceSelectable(s_nSurfaceMask, nSimulationId, nViewId, nItemId, nDirection,
                                   e.nValue[nDirection], e.nMin, e.nMax, true);
    }
    // Needed for a new surface too: its constructor got just one component. For direction 2 and
    // value (3, 4, 5) it was given 5, and this call stores the whole triple.
    p->SetConstantValue(e.nValue);
    return p;
}

// Keeps the first nKeep surfaces: with five surfaces and nKeep 2, entries 4, 3 and 2 go. The list
// is a copy, so unregistering does not disturb the loop.
void DropSurfacesFrom(const QList<CSurfaceSelectable*>& qSurfaces, int nKeep)
{
    for (int n = qSurfaces.size() - 1; n >= nKeep; --n)
        CSelectableManager::Instance()->UnregisterSelectable(qSurfaces[n], true);
}

} // namespace

// Applies entries as it reads them and stops at the first bad one. After false, the entries before
// it remain applied and no surplus surface has been dropped.
bool CBlock::SetViewState(const QByteArray& qState, qint64 nViewId, double dVersion)
{
    if (nViewId == -1)
        return false;
    QDataStream s(qState);
    IVector3D nStored;
    s >> nStored;
    const IVector3D nNow = GetDimensions();

    // Keyed by face number, so the stored faces may come in another order than the view's.
    QMap<int, CSurfaceSelectable*> qFaces;
    for (CSurfaceSelectable* p : Surfaces(nViewId, GetSimulationId(), GetId(), s_nFaceMask))
        qFaces.insert(p->GetFace(), p);
    qint64 nFaceCount = -1;
    s >> nFaceCount;
    // QDataStream keeps its first error, so this check also covers the dimensions read above.
    if (s.status() != QDataStream::Ok || nFaceCount < 0)
        return false;
    for (qint64 n = 0; n < nFaceCount; ++n) {
        qint64 nFace = -1;
        QByteArray qDrawables;
        s >> nFace >> qDrawables;
        if (s.status() != QDataStream::Ok)
            return false;
        // Bounded before the cast to int, or a stored 2^32 + 2 would wrap round to face 2. It
        // becomes 6 instead, and the range test on nFace refuses it.
        CSurfaceSelectable* p = qFaces.value(int(qBound<qint64>(-1, nFace, 6)), nullptr);
        if (!p || nFace < 0 || nFace > 5 || !p->LoadDrawableStates(qDrawables, dVersion))
            return false;
    }

    const QList<CSurfaceSelectable*> qSurfaces = Surfaces(nViewId, GetSimulationId(), GetId(), s_nSurfaceMask);
    qint64 nSurfaceCount = -1;
    s >> nSurfaceCount;
    if (s.status() != QDataStream::Ok || nSurfaceCount < 0)
        return false;
    for (qint64 n = 0; n < nSurfaceCount; ++n) {
        SSurfaceEntry e;
        qint64 nDirection = 0;
        QByteArray qDrawables;
        s >> nDirection >> e.nValue >> e.nMin >> e.nMax >> qDrawables;
        // A count larger than the data ends here, before a surface is made for an entry that does
        // not exist.
        if (s.status() != QDataStream::Ok)
            return false;
        // Unlike a bad face number, a direction out of range is pulled in and not refused: 7
        // becomes 2.
        e.nDirection = int(qBound<qint64>(0, nDirection, 2));
        // Stored indices belong to the dimensions the block had when the state was saved, so they
        // are fitted to the present ones before use.
        e.nValue = BlockStore::FitIndices(e.nValue, nStored, nNow);
        e.nMin = BlockStore::FitIndices(e.nMin, nStored, nNow);
        e.nMax = BlockStore::FitIndices(e.nMax, nStored, nNow);
        CSurfaceSelectable* p = ApplySurface(qSurfaces, int(n), e, GetSimulationId(), nViewId, GetId());
        if (!p->LoadDrawableStates(qDrawables, dVersion))
            return false;
    }
    // With two entries and five old surfaces, the last three are dropped. With five entries and
    // two old surfaces both stay, and the three new ones are not in this list.
    DropSurfacesFrom(qSurfaces, int(qMin<qint64>(nSurfaceCount, qSurfaces.size())));
    return true;
}

// The JSON counterpart of GetViewState(). ReadDisplayState() looks the values up by these key
// names, so a renamed key has to change in both.
QJsonObject CBlock::WriteDisplayState(qint64 nViewId) const
{
    if (nViewId == -1)
        return QJsonObject();
    QJsonObject qState;
    qState["dimensions"] = ToJson(GetDimensions());
    QJsonArray qFaceArray;
    for (CSurfaceSelectable* p : Surfaces(nViewId, GetSimulationId(), GetId(), s_nFaceMask)) {
        QJsonObject qFace;
        qFace["face"] = p->GetFace();
        qFace["drawables"] = CSelectable::WriteDrawableStates(p);
        qFaceArray.append(qFace);
    }
    qState["faces"] = qFaceArray;
    QJsonArray qSurfaceArray;
    for (CSurfaceSelectable* p : Surfaces(nViewId, GetSimulationId(), GetId(), s_nSurfaceMask)) {
        QJsonObject qSurface;
        qSurface["constantDirection"] = p->GetConstantDirection();
        qSurface["constantValue"] = ToJson(p->GetConstantValue());
        qSurface["ijkMin"] = ToJson(p->GetRangeMinIJK());
        qSurface["ijkMax"] = ToJson(p->GetRangeMaxIJK());
        qSurface["drawables"] = CSelectable::WriteDrawableStates(p);
        qSurfaceArray.append(qSurface);
    }
    qState["surfaces"] = qSurfaceArray;
    return qState;
}

bool CBlock::ReadDisplayState(const QJsonObject& qState, qint64 nViewId)
{
    return ReadDisplayState(qState, nViewId, 1.0);
}

bool CBlock::ReadDisplayState(const QJsonObject& qState, qint64 nViewId, double dVersion)
{
    if (nViewId == -1)
        return false;
    IVector3D nStored;
    if (!FromJson(qState.value("dimensions"), nStored))
        return false;
    const IVector3D nNow = GetDimensions();

    QMap<int, CSurfaceSelectable*> qFaces;
    for (CSurfaceSelectable* p : Surfaces(nViewId, GetSimulationId(), GetId(), s_nFaceMask))
        qFaces.insert(p->GetFace(), p);
    for (const QJsonValue& qValue : qState.value("faces").toArray()) {
        const QJsonObject qFace = qValue.toObject();
        const double dFace = qFace.value("face").toDouble(-1.0);
        // The range is tested before the cast because converting a double that int cannot hold is
        // undefined. A missing face number reads as -1 and fails the test.
        CSurfaceSelectable* p = (dFace >= 0.0 && dFace < 6.0) ? qFaces.value(int(dFace), nullptr) : nullptr;
        if (!p || !CSelectable::ReadDrawableStates(p, qFace.value("drawables").toArray(), dVersion))
            return false;
    }

    const QList<CSurfaceSelectable*> qSurfaces = Surfaces(nViewId, GetSimulationId(), GetId(), s_nSurfaceMask);
    const QJsonArray qSurfaceArray = qState.value("surfaces").toArray();
    for (int n = 0; n < qSurfaceArray.size(); ++n) {
        const QJsonObject qSurface = qSurfaceArray[n].toObject();
        SSurfaceEntry e;
        // Bounded as a double for the same reason; a missing direction reads as 0.
        e.nDirection = int(qBound(0.0, qSurface.value("constantDirection").toDouble(), 2.0));
        IVector3D nValue, nMin, nMax;
        // All three triples are read before the surface is touched, so a bad one leaves that
        // surface as it was.
        if (!FromJson(qSurface.value("constantValue"), nValue) || !FromJson(qSurface.value("ijkMin"), nMin) ||
            !FromJson(qSurface.value("ijkMax"), nMax))
            return false;
        e.nValue = BlockStore::FitIndices(nValue, nStored, nNow);
        e.nMin = BlockStore::FitIndices(nMin, nStored, nNow);
        e.nMax = BlockStore::FitIndices(nMax, nStored, nNow);
        CSurfaceSelectable* p = ApplySurface(qSurfaces, n, e, GetSimulationId(), nViewId, GetId());
        if (!CSelectable::ReadDrawableStates(p, qSurface.value("drawables").toArray(), dVersion))
            return false;
    }
    DropSurfacesFrom(qSurfaces, qMin(qSurfaceArray.size(), qSurfaces.size()));
    return true;
}

// ---------------------------------------------------------------------------
// Grid-derived values

// The counts come from the grid's size alone: no coordinates are read or
// copied for them.
qint64 CBlock::GetPointCount() const
{
    qint64 nPoints = 0, nCells = 0;
    IBlockGridAccess* pAccess = BlockGridAccess();
    return pAccess && pAccess->GetGridCounts(GetSimulationId(), GetId(), -1, -1.0, nPoints, nCells)
               ? nPoints
               : 0;
}

qint64 CBlock::GetCellCount() const
{
    qint64 nPoints = 0, nCells = 0;
    IBlockGridAccess* pAccess = BlockGridAccess();
    return pAccess && pAccess->GetGridCounts(GetSimulationId(), GetId(), -1, -1.0, nPoints, nCells)
               ? nCells
               : 0;
}

QVector<IVector3D> CBlock::GetSampleNodes(const IVector3D& n)
{
    return BlockStore::SampleNodes(n);
}

QByteArray CBlock::GetLinkSignature() const
{
    // Filled by the first call that finds a grid. A call that finds none leaves the cache empty,
    // so the next one tries again.
    if (!m_qLinkSignatureCache.isEmpty())
        return m_qLinkSignatureCache;
    SBlockGrid sGrid;
    if (!GetStoredGrid(sGrid, -1.0))
        return m_qLinkSignatureCache;
    m_qLinkSignatureCache = BlockStore::ShapeKey(GetDimensions(), sGrid);
    return m_qLinkSignatureCache;
}

QByteArray CBlock::GetLinkGroup() const
{
    if (!m_qLinkGroupCache.isEmpty())
        return m_qLinkGroupCache;
    SBlockGrid sGrid;
    if (!GetStoredGrid(sGrid, -1.0))
        return m_qLinkGroupCache;
    // The group key builds on the link signature, which may itself be computed and cached by this
    // call.
    m_qLinkGroupCache = BlockStore::GeometryKey(GetLinkSignature(), sGrid);
    return m_qLinkGroupCache;
}

// The transform and flip of a structured block, shared with the other item
// kinds over one block (they live here, beside the grid access they need,
// so that reading and writing a block's bytes needs no grid manager).
namespace BlockStore {

void ApplyTransform(CItem& qItem, const STransform& sTransform, bool bCompose)
{
    STransform sNew = sTransform;
    if (bCompose) {
        // The new matrix multiplies from the left, so with column vectors the transform already on
        // the item acts first. The product is taken before SetGridTransform() below replaces the
        // old matrix.
        sNew.m_dMatrix = sTransform.m_dMatrix * qItem.GetGridTransform();
        sNew.Refresh();
    }
    if (IBlockGridAccess* pAccess = BlockGridAccess())
        pAccess->SetItemTransform(qItem.GetSimulationId(), qItem.GetId(), sNew);
    // Stored even without a grid access, since the next composition starts from this matrix.
    qItem.SetGridTransform(sNew.m_dMatrix);
}

void FlipGridAxis(const CItem& qItem, int nAxis)
{
    if (IBlockGridAccess* pAccess = BlockGridAccess())
        pAccess->SetItemFlip(qItem.GetSimulationId(), qItem.GetId(), nAxis);
}

} // namespace BlockStore

void CBlock::SetTransform(const STransform& sTransform, bool bCompose)
{
    BlockStore::ApplyTransform(*this, sTransform, bCompose);
    CItem::SetTransform(sTransform, bCompose);
}

void CBlock::FlipGridAxis(int nAxis)
{
    BlockStore::FlipGridAxis(*this, nAxis);
}

void CBlock::CreateMainSelectable(qint64 nViewId)
{
    if (nViewId == -1) {
        // -1 stands for each view that shows the simulation. Skipping a -1 in the list keeps the
        // call from recursing without end.
        for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(GetSimulationId()))
            if (nView != -1)
                CreateMainSelectable(nView);
        return;
    }
    CItem::CreateMainSelectable(nViewId);
    ISelectable* pMain = GetMainSelectable(nViewId);
    if (!pMain)
        return;
    pMain->SetCanCalculatePlaneIntersection(true);
    pMain->SetCanCalculateScalarExtreme(true);
    pMain->SetCanCalculateISOSurface(true);
    const QList<CSurfaceSelectable*> qFaces = Surfaces(nViewId, GetSimulationId(), GetId(), s_nFaceMask);
    // Faces that already exist are adopted by the main selectable, with their ranges reset to the
    // present dimensions. These ranges count from 1: a block of 5 x 4 x 3 nodes gets (1, 1, 1) to
    // (5, 4, 3), while the cell search below counts from 0.
    if (!qFaces.isEmpty()) {
        for (CSurfaceSelectable* p : qFaces) {
            p->SetRangeMinIJK(IVector3D(1, 1, 1));
            p->SetRangeMaxIJK(GetDimensions());
            p->SetFace(p->GetFace());
            pMain->AddChild(p, false);
        }
        return;
    }
    // Faces are numbered 0 to 5, the range that both state readers accept.
    for (int nFace = 0; nFace < 6; ++nFace)
        pMain->AddChild(new CFaceSelectable(s_nFaceMask, GetSimulationId(), nViewId, GetId(), nFace, true), false);
}

// ---------------------------------------------------------------------------
// Cell search

qint64 CBlock::FindCell(qint64 iMin, qint64 iMax, qint64 jMin, qint64 jMax, qint64 kMin, qint64 kMax, double x,
                        double y, double z, double dTime) const
{
    SBlockGrid sGrid;
    // The result -1 can mean either that there is no grid for this time or that no cell holds the
    // point.
    if (!GetStoredGrid(sGrid, dTime))
        return -1;
    return FindCellInGrid(sGrid, iMin, iMax, jMin, jMax, kMin, kMax, x, y, z);
}

bool CBlock::IsPointInCell(const qint64 nCorners[8], double x, double y, double z) const
{
    SBlockGrid sGrid;
    if (!GetStoredGrid(sGrid, -1.0))
        return false;
    // The overload called below reads the arrays unchecked, so each corner is tested here: a grid
    // of 5 x 4 x 3 nodes has 60, and index 60 is refused.
    const qint64 nCount = sGrid.nDimensions.i * sGrid.nDimensions.j * sGrid.nDimensions.k;
    for (int n = 0; n < 8; ++n)
        if (nCorners[n] < 0 || nCorners[n] >= nCount)
            return false;
    return IsPointInCell(sGrid, nCorners, x, y, z);
}

namespace {

// The hexahedron test over coordinates of either precision.
template <typename TCoordinate>
bool PointInCell(const TCoordinate* const pCoordinates[3], const qint64 nCorners[8], double x, double y, double z)
{
    // X(xi, eta, zeta) = a0 + a1 xi + a2 eta + a3 zeta + a4 xi eta
    //                  + a5 eta zeta + a6 xi zeta + a7 xi eta zeta.
    double a[3][8] = {};
    // Turns the eight corner positions into the coefficients of the formula above. The bits of n
    // place the corner: bit 0 gives xi, bit 1 eta, bit 2 zeta, so corner 5 lies at (1, -1, 1). The
    // caller must pass the corners in this order, with i running fastest.
    for (int n = 0; n < 8; ++n) {
        const double xi = 2 * (n & 1) - 1;
        const double eta = 2 * ((n >> 1) & 1) - 1;
        const double zeta = 2 * ((n >> 2) & 1) - 1;
        const double dWeights[8] = {1, xi, eta, zeta, xi * eta, eta * zeta, xi * zeta, xi * eta * zeta};
        for (int c = 0; c < 3; ++c) {
            const double v = double(pCoordinates[c][nCorners[n]]);
            // The weight vectors of the eight corners are orthogonal with squared length 8, hence
            // the factor 0.125. If x is 0 at the corners with xi = -1 and 2 at those with xi = 1,
            // then a0 = 1 and a1 = 1, which gives x = 1 + xi.
            for (int w = 0; w < 8; ++w)
                a[c][w] += 0.125 * dWeights[w] * v;
        }
    }
    const double p[3] = {x, y, z};
    double xi = 0.0, eta = 0.0, zeta = 0.0;
    // Newton's method from the cell's centre, solving X(xi, eta, zeta) = p. For a parallelepiped
    // the mixed terms vanish and the first step lands on the solution. If fifteen steps do not
    // settle, the last estimate is judged as it stands.
    for (int nStep = 0; nStep < 15; ++nStep) {
        double r[3];
        double J[3][3];
        for (int c = 0; c < 3; ++c) {
            const double* q = a[c];
            r[c] = q[0] + q[1] * xi + q[2] * eta + q[3] * zeta + q[4] * xi * eta + q[5] * eta * zeta +
                   q[6] * xi * zeta + q[7] * xi * eta * zeta - p[c];
            // Row c holds the derivatives of coordinate c by xi, eta and zeta. They follow the
            // term order of the formula, so a changed term there must change here too.
            J[c][0] = q[1] + q[4] * eta + q[6] * zeta + q[7] * eta * zeta;
            J[c][1] = q[2] + q[4] * xi + q[5] * zeta + q[7] * xi * zeta;
            J[c][2] = q[3] + q[5] * eta + q[6] * xi + q[7] * xi * eta;
        }
        const double b[3] = {-r[0], -r[1], -r[2]};
        // Cramer's rule: d0, d1 and d2 are the determinants with column 0, 1 or 2 of J replaced by
        // b, divided by det. A det of zero, as in a collapsed cell, is not tested here: the
        // division gives an infinity or a NaN, which the finiteness test below turns into false.
        const double det = J[0][0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
                           J[0][1] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) +
                           J[0][2] * (J[1][0] * J[2][1] - J[1][1] * J[2][0]);
        const double d0 = (b[0] * (J[1][1] * J[2][2] - J[1][2] * J[2][1]) -
                           J[0][1] * (b[1] * J[2][2] - J[1][2] * b[2]) + J[0][2] * (b[1] * J[2][1] - J[1][1] * b[2])) /
                          det;
        const double d1 = (J[0][0] * (b[1] * J[2][2] - J[1][2] * b[2]) -
                           b[0] * (J[1][0] * J[2][2] - J[1][2] * J[2][0]) + J[0][2] * (J[1][0] * b[2] - b[1] * J[2][0])) /
                          det;
        const double d2 = (J[0][0] * (J[1][1] * b[2] - b[1] * J[2][1]) - J[0][1] * (J[1][0] * b[2] - b[1] * J[2][0]) +
                           b[0] * (J[1][0] * J[2][1] - J[1][1] * J[2][0])) /
                          det;
        xi += d0;
        eta += d1;
        zeta += d2;
        // A NaN step fails these comparisons, so it cannot pass for convergence and goes on to the
        // next test.
        if (std::fabs(d0) <= DBL_EPSILON && std::fabs(d1) <= DBL_EPSILON && std::fabs(d2) <= DBL_EPSILON)
            break;
        if (!std::isfinite(xi) || !std::isfinite(eta) || !std::isfinite(zeta))
            return false;
    }
    // The cell spans -1 to 1 in each parameter. The small margin, about 2.2e-13, keeps a point on
    // a face from being lost to rounding; such a point can then belong to both neighbouring cells.
    const double T = 1.0 + 1000.0 * DBL_EPSILON;
    return xi >= -T && xi <= T && eta >= -T && eta <= T && zeta >= -T && zeta <= T;
}

} // namespace

// Uses the doubles when the grid has them, otherwise the floats. Nothing is checked here: the grid
// must have coordinates and the corners must be valid node indices.
bool CBlock::IsPointInCell(const SBlockGrid& sGrid, const qint64 nCorners[8], double x, double y, double z)
{
    if (sGrid.pX) {
        const double* const p[3] = {sGrid.pX, sGrid.pY, sGrid.pZ};
        return PointInCell(p, nCorners, x, y, z);
    }
    const float* const p[3] = {sGrid.pfX, sGrid.pfY, sGrid.pfZ};
    return PointInCell(p, nCorners, x, y, z);
}

// d is twice the signed area, and s and t are the barycentric weights of a and b scaled by d,
// which avoids a division. For a (0, 0), b (1, 0), c (0, 1) and the point (0.25, 0.25), d = 1, s =
// 0.5 and t = 0.25; s + t = 0.75 does not exceed d, so the point is inside. Edges count as inside.
bool CBlock::IsPointInTriangle(double u, double v, double au, double av, double bu, double bv, double cu, double cv)
{
    const double d = (av - cv) * (cu - bu) + (au - cu) * (bv - cv);
    const double s = (bv - cv) * (u - cu) + (cu - bu) * (v - cv);
    const double t = (cv - av) * (u - cu) + (au - cu) * (v - cv);
    // The other winding makes d negative and turns the signs of s and t, so the comparisons turn
    // as well.
    if (d < 0)
        return s <= 0 && t <= 0 && s + t >= d;
    return s >= 0 && t >= 0 && s + t <= d;
}

namespace {

template <typename T>
bool PointInQuad(const qint64 n[4], const T* pU, const T* pV, double u, double v)
{
    // The quad is split along the diagonal from node 0 to node 2, so the four nodes must be given
    // in order around it and not row by row.
    const double a[4][2] = {{double(pU[n[0]]), double(pV[n[0]])},
                            {double(pU[n[1]]), double(pV[n[1]])},
                            {double(pU[n[2]]), double(pV[n[2]])},
                            {double(pU[n[3]]), double(pV[n[3]])}};
    return CBlock::IsPointInTriangle(u, v, a[0][0], a[0][1], a[1][0], a[1][1], a[2][0], a[2][1]) ||
           CBlock::IsPointInTriangle(u, v, a[0][0], a[0][1], a[2][0], a[2][1], a[3][0], a[3][1]);
}

} // namespace

bool CBlock::IsPointInQuad(const qint64 n[4], const double* pU, const double* pV, double u, double v)
{
    return PointInQuad(n, pU, pV, u, v);
}

namespace {

// Boxes of at least this many nodes keep their bounds in the grid's search
// cache: a few thousand entries for a block of millions of nodes.
constexpr qint64 CachedBoxNodes = 4096;

// The search over coordinates of type T (the grid's doubles, or the floats
// a single-precision storage lends).
template <typename T>
struct SSearch
{
    // A reference, so a search must not outlive its grid. It is used for the cache; coordinates
    // are read through the pointers below.
    const SBlockGrid& g;
    const T* pX;
    const T* pY;
    const T* pZ;
    // Node counts of the whole grid, not of the box searched: L() needs them as strides.
    qint64 ni, nj, nk;
    double x, y, z;

    // The bounds of the box's six faces, from the cache when a search
    // before this one took them.
    void FaceBounds(qint64 iMin, qint64 iMax, qint64 jMin, qint64 jMax, qint64 kMin, qint64 kMax, double dMin[3],
                    double dMax[3]) const
    {
        SBlockSearchCache* pCache = g.pSearchCache.get();
        // The limit counts the nodes of the whole box: 16 x 16 x 16 gives 4096 and is cached, 16 x
        // 16 x 15 gives 3840 and is computed each time. A grid without a cache computes every box.
        const bool bCached = pCache && (iMax - iMin + 1) * (jMax - jMin + 1) * (kMax - kMin + 1) >= CachedBoxNodes;
        // The key holds node indices alone, so cached bounds hold good only as long as the
        // coordinates stay the same.
        const std::array<qint64, 6> nKey{iMin, jMin, kMin, iMax, jMax, kMax};
        if (bCached) {
            // The lock covers the lookup and the copy but not the sweep below. Two threads may
            // therefore compute the same box at once; both then store the same bounds.
            QMutexLocker qLock(&pCache->qMutex);
            auto it = pCache->qBounds.find(nKey);
            if (it != pCache->qBounds.end()) {
                std::copy(it->second.begin(), it->second.begin() + 3, dMin);
                std::copy(it->second.begin() + 3, it->second.end(), dMax);
                return;
            }
        }
        const qint64 L0 = L(iMin, jMin, kMin);
        // Starting from a real node of the box means the bounds need no artificial first value.
        dMin[0] = dMax[0] = double(pX[L0]);
        dMin[1] = dMax[1] = double(pY[L0]);
        dMin[2] = dMax[2] = double(pZ[L0]);
        // Three sweeps visit the two faces across i, j and k in turn; nodes on shared edges are
        // met again without harm. Inner nodes are not read, which keeps the cost to the surface of
        // the box and relies on the faces enclosing the interior.
        for (qint64 k = kMin; k <= kMax; ++k)
            for (qint64 j = jMin; j <= jMax; ++j) {
                Extend(iMin, j, k, dMin, dMax);
                Extend(iMax, j, k, dMin, dMax);
            }
        for (qint64 k = kMin; k <= kMax; ++k)
            for (qint64 i = iMin; i <= iMax; ++i) {
                Extend(i, jMin, k, dMin, dMax);
                Extend(i, jMax, k, dMin, dMax);
            }
        for (qint64 j = jMin; j <= jMax; ++j)
            for (qint64 i = iMin; i <= iMax; ++i) {
                Extend(i, j, kMin, dMin, dMax);
                Extend(i, j, kMax, dMin, dMax);
            }
        if (bCached) {
            QMutexLocker qLock(&pCache->qMutex);
            pCache->qBounds[nKey] = {dMin[0], dMin[1], dMin[2], dMax[0], dMax[1], dMax[2]};
        }
    }

    // Linear index of a node, i running fastest, then j, then k. In a grid of 5 x 4 x 3 nodes,
    // node (2, 1, 1) is 2 + 5 * (1 + 4 * 1) = 27.
    qint64 L(qint64 i, qint64 j, qint64 k) const { return i + ni * (j + nj * k); }

    void Extend(qint64 i, qint64 j, qint64 k, double dMin[3], double dMax[3]) const
    {
        const qint64 n = L(i, j, k);
        const double p[3] = {double(pX[n]), double(pY[n]), double(pZ[n])};
        for (int c = 0; c < 3; ++c) {
            dMin[c] = qMin(dMin[c], p[c]);
            dMax[c] = qMax(dMax[c], p[c]);
        }
    }

    // Returns the linear index of the lowest corner of the cell found, or -1. The limits are node
    // indices and inclusive, so a single cell has a maximum one above its minimum. Single cells
    // are tested first, then the box is rejected by its bounds or halved.
    qint64 Find(qint64 iMin, qint64 iMax, qint64 jMin, qint64 jMax, qint64 kMin, qint64 kMax) const
    {
        const qint64 L0 = L(iMin, jMin, kMin);
        if (iMax == iMin + 1 && jMax == jMin + 1 && kMax == kMin + 1) {
            const qint64 P = ni * nj;
            // P steps one k layer. The order, i first, then j, then k, is the one PointInCell()
            // decodes from the bits of the corner number.
            const qint64 c[8] = {L0, L0 + 1, L0 + ni, L0 + ni + 1, L0 + P, L0 + P + 1, L0 + P + ni, L0 + P + ni + 1};
            const T* const pCoordinates[3] = {pX, pY, pZ};
            return PointInCell(pCoordinates, c, x, y, z) ? L0 : -1;
        }
        // A flat box is a cell only when the whole grid has one node in that direction; a slice of
        // a thicker block does not qualify. The corners go around the quad here, as PointInQuad()
        // needs, and the point is judged in x and y.
        if (iMax == iMin + 1 && jMax == jMin + 1 && nk == 1 && kMax == kMin) {
            const qint64 c[4] = {L(iMin, jMin, kMin), L(iMax, jMin, kMin), L(iMax, jMax, kMin), L(iMin, jMax, kMin)};
            return PointInQuad(c, pX, pY, x, y) ? L0 : -1;
        }
        if (iMax == iMin + 1 && jMax == jMin && nj == 1 && kMax == kMin + 1) {
            const qint64 c[4] = {L(iMin, jMin, kMin), L(iMax, jMin, kMin), L(iMax, jMin, kMax), L(iMin, jMin, kMax)};
            return PointInQuad(c, pX, pZ, x, z) ? L0 : -1;
        }
        if (iMax == iMin && ni == 1 && jMax == jMin + 1 && kMax == kMin + 1) {
            const qint64 c[4] = {L(iMin, jMin, kMin), L(iMin, jMax, kMin), L(iMin, jMax, kMax), L(iMin, jMin, kMax)};
            return PointInQuad(c, pY, pZ, y, z) ? L0 : -1;
        }

        // Bounding box of the box's six faces.
        double dMin[3], dMax[3];
        FaceBounds(iMin, iMax, jMin, jMax, kMin, kMax, dMin, dMax);
        // Strict comparisons keep a point that lies exactly on the bounds.
        if (x < dMin[0] || x > dMax[0] || y < dMin[1] || y > dMax[1] || z < dMin[2] || z > dMax[2])
            return -1;

        const qint64 di = iMax - iMin, dj = jMax - jMin, dk = kMax - kMin;
        int nAxis;
        // Halves the longest direction; on a tie i goes before j and j before k. In a box of 5 x 4
        // x 3 nodes the extents are 4, 3 and 2, so i is split at node 2. The lower half then has
        // extents 2, 3 and 2, so j comes next.
        if (di >= dj)
            nAxis = di >= dk ? 0 : 2;
        else
            nAxis = dj >= dk ? 1 : 2;
        const qint64 nExtent = nAxis == 0 ? di : (nAxis == 1 ? dj : dk);
        // A box that cannot be halved and is no cell of the block's kind
        // (flat in a direction with several nodes, or a line) holds no cell:
        // halving it again would give the same box for ever.
        if (nExtent < 2)
            return -1;
        const qint64 nLower = nAxis == 0 ? iMin : (nAxis == 1 ? jMin : kMin);
        const qint64 nUpper = nAxis == 0 ? iMax : (nAxis == 1 ? jMax : kMax);
        // Both halves include node m, or the cell beside it would be lost: nodes 0 to 5 split into
        // 0 to 2 and 2 to 5. An extent of at least 2 puts m strictly between the ends, so each
        // half is smaller than the box and the recursion ends.
        const qint64 m = (nLower + nUpper) / 2;
        // Searches the box again with the range a to b in the chosen direction and the other two
        // unchanged.
        auto Sub = [&](qint64 a, qint64 b) {
            if (nAxis == 0)
                return Find(a, b, jMin, jMax, kMin, kMax);
            if (nAxis == 1)
                return Find(iMin, iMax, a, b, kMin, kMax);
            return Find(iMin, iMax, jMin, jMax, a, b);
        };
        if (nLower < m) {
            // The lower half goes first, so a point on the face shared by both halves is reported
            // in the lower cell. A miss here does not settle the matter, since the bounds of the
            // two halves may overlap; the upper half is still searched.
            const qint64 nFound = Sub(nLower, m);
            if (nFound != -1)
                return nFound;
        }
        if (m >= nUpper)
            return -1;
        return Sub(m, nUpper);
    }
};

} // namespace

// Takes node indices from 0 with inclusive limits: a whole grid of 5 x 4 x 3 nodes is searched
// with 0 to 4, 0 to 3 and 0 to 2. Find() and L() do not check indices, so the tests here guard the
// whole recursion, whose boxes all lie within the first one.
qint64 CBlock::FindCellInGrid(const SBlockGrid& sGrid, qint64 iMin, qint64 iMax, qint64 jMin, qint64 jMax, qint64 kMin,
                              qint64 kMax, double x, double y, double z)
{
    const qint64 ni = sGrid.nDimensions.i, nj = sGrid.nDimensions.j, nk = sGrid.nDimensions.k;
    if (!sGrid.HasCoordinates() || ni < 1 || nj < 1 || nk < 1)
        return -1;
    // A box outside the grid would read outside the coordinate arrays.
    if (iMin < 0 || jMin < 0 || kMin < 0 || iMax >= ni || jMax >= nj || kMax >= nk || iMin > iMax || jMin > jMax ||
        kMin > kMax)
        return -1;
    // The search is compiled once per precision, so floats are read in place and widened value by
    // value, without a converted copy of the arrays.
    if (sGrid.pX && sGrid.pY && sGrid.pZ) {
        const SSearch<double> sSearch{sGrid, sGrid.pX, sGrid.pY, sGrid.pZ, ni, nj, nk, x, y, z};
        return sSearch.Find(iMin, iMax, jMin, jMax, kMin, kMax);
    }
    const SSearch<float> sSearch{sGrid, sGrid.pfX, sGrid.pfY, sGrid.pfZ, ni, nj, nk, x, y, z};
    return sSearch.Find(iMin, iMax, jMin, jMax, kMin, kMax);
}
