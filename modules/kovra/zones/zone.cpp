/*
 * Manages a zone's stored settings, finds and registers its grid, and tells which cell holds a
 * point. Settings and file names live in the item's pack; coordinates and solutions are held
 * outside it under the simulation and item ids and fetched when needed. LoadGrid locates and
 * checks the file, registers the block and then renews what depends on it: link cache, transform
 * and handedness. LocatePoint takes that grid and the "Hole" values into a recursive box search
 * that ends in IsPointInCell or IsPointInTriangle. The index-box methods at the end work on node
 * ranges alone and share HalveIndexBox, so counting and splitting agree.
 */
#include "modules/kovra/zones/zone.h"

#include "grid/blockgridaccess.h"
#include "grid/grid.h"
#include "grid/gridfiletype.h"
#include "grid/gridmanager.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "simulation/datafileplace.h"
#include "simulation/blockstore.h"
#include "simulation/simulationmanager.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variablemanager.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <functional>

namespace {

const char* const s_szZoneRangeStart[3] = {"IStart", "JStart", "KStart"};
const char* const s_szZoneRangeEnd[3] = {"IEnd", "JEnd", "KEnd"};

// The nested packs at a path, as ids, that parse as integers.
// The grid of the zone as coordinates, through the blocks' grid access.
bool ZoneGrid(const CZone& qZone, double dTime, SBlockGrid& sGrid)
{
    IBlockGridAccess* pAccess = BlockGridAccess();
    return pAccess && pAccess->GetGrid(qZone.GetSimulationId(), qZone.GetId(), -1, dTime, sGrid) && sGrid.pX &&
           sGrid.pY && sGrid.pZ;
}

STransform ZoneTransform(const DMatrix4x4& dMatrix)
{
    STransform sTransform;
    sTransform.m_dMatrix = dMatrix;
    sTransform.Refresh();
    return sTransform;
}

} // namespace

double GetPackGroupDouble(const CDataPack& qPack, const QString& sGroup, const QString& sName, double dDefault)
{
    return qPack.GetDouble(QString("%1.%2").arg(sGroup, sName), dDefault);
}

bool GetPackGroupBool(const CDataPack& qPack, const QString& sGroup, const QString& sName, bool bDefault)
{
    return qPack.GetBool(QString("%1.%2").arg(sGroup, sName), bDefault);
}

qint64 GetPackGroupInt64(const CDataPack& qPack, const QString& sGroup, const QString& sName, qint64 nDefault)
{
    return qPack.GetInt(QString("%1.%2").arg(sGroup, sName), nDefault);
}

CZone::CZone()
{
    // FindZoneAtPoint gathers its zones by this type number.
    SetType(0);
    SetSelectableMask(ZoneMask);
    SetGridType(1);
}

CZone::~CZone()
{
    // The grids and solutions are held outside the zone under its ids, so they would outlive it if
    // they were not removed here. The access itself can be null, and then there is nothing to
    // remove.
    if (IBlockGridAccess* pAccess = BlockGridAccess()) {
        pAccess->RemoveItemGrids(GetSimulationId(), GetId(), GetInnerId());
        pAccess->RemoveItemSolutions(GetSimulationId(), GetId(), -1);
    }
}

CKovraSimulation* CZone::GetKovraSimulation() const
{
    return dynamic_cast<CKovraSimulation*>(GetSimulation());
}

// ---------------------------------------------------------------------------
// Stored form, links and references

QByteArray CZone::Serialize() const
{
    return BlockStore::Serialize(*this);
}

bool CZone::Deserialize(QByteArray& qData, double dVersion)
{
    return BlockStore::Deserialize(*this, qData, dVersion);
}

// Copies exactly what GetLinkKey puts into its key: the "1D" and "BC" groups and the name. A field
// added to one of the two methods belongs in the other as well.
bool CZone::CopyLinkedDataFrom(const CItem* pOther)
{
    const auto* pZone = dynamic_cast<const CZone*>(pOther);
    if (!pZone)
        return false;
    SetPack("1D", pZone->GetPack("1D"));
    SetPack("BC", pZone->GetPack("BC"));
    SetText(0, pZone->GetText(0));
    // The copied ranges were made for the other zone's grid and may reach past this one's.
    ClampRangesToGrid();
    return true;
}

QByteArray CZone::GetLinkKey() const
{
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    s << GetPack("1D").Serialize() << GetPack("BC").Serialize() << GetText(0);
    return qKey;
}

void CZone::ClampRangesToGrid()
{
    // Ranges count nodes from 1. With 33 nodes in i, a stored IEnd of 40 becomes 33, the default,
    // and loses its key, while an IStart of 40 also becomes 33 but stays stored.
    const IVector3D n = GetDimensions();
    // Every group of the two kinds at once (their keys are the ids).
    for (const QString& sGroup : {QStringLiteral("BC.*."), QStringLiteral("Envelope.*.")})
        for (int a = 0; a < 3; ++a) {
            // A Start clamped to 1, or an End clamped to n, leaves no key.
            ClampInt(sGroup + QLatin1String(s_szZoneRangeStart[a]), 1, n[a], 1);
            ClampInt(sGroup + QLatin1String(s_szZoneRangeEnd[a]), 1, n[a], n[a]);
        }
}

qint64 CZone::GetPointCount() const
{
    qint64 nPoints = 0, nCells = 0;
    IBlockGridAccess* pAccess = BlockGridAccess();
    // A missing grid access and a failed query both read as 0 points.
    return pAccess && pAccess->GetGridCounts(GetSimulationId(), GetId(), -1, -1.0, nPoints, nCells) ? nPoints : 0;
}

qint64 CZone::GetCellCount() const
{
    qint64 nPoints = 0, nCells = 0;
    IBlockGridAccess* pAccess = BlockGridAccess();
    return pAccess && pAccess->GetGridCounts(GetSimulationId(), GetId(), -1, -1.0, nPoints, nCells) ? nCells : 0;
}

QByteArray CZone::GetLinkSignature() const
{
    // Only a filled key counts as cached. Until the grid can be read the result stays empty and
    // each call tries again. The cache has to be cleared when the grid changes, as LoadGrid and
    // ReloadGrid do.
    if (!m_qLinkSignatureCache.isEmpty())
        return m_qLinkSignatureCache;
    SBlockGrid sGrid;
    if (ZoneGrid(*this, -1.0, sGrid))
        m_qLinkSignatureCache = BlockStore::ShapeKey(GetDimensions(), sGrid);
    return m_qLinkSignatureCache;
}

QByteArray CZone::GetLinkGroup() const
{
    if (!m_qLinkGroupCache.isEmpty())
        return m_qLinkGroupCache;
    SBlockGrid sGrid;
    if (ZoneGrid(*this, -1.0, sGrid))
        m_qLinkGroupCache = BlockStore::GeometryKey(GetLinkSignature(), sGrid);
    return m_qLinkGroupCache;
}

void CZone::RemoveReferences(qint64 nId)
{
    // The ids are keys themselves: body 7 in the list ExclusiveBodies is the pack
    // "2D.ExclusiveBodies.7", and removing that pack removes the reference.
    const QString sId = QString::number(nId);
    for (const QString& sList : GetPackKeys("2D"))
        RemovePack(QString("2D.%1.%2").arg(sList, sId));
    RemovePack(QString("Envelope.*.SubjectIdList.%1").arg(sId));
    CKovraItem::RemoveReferences(nId);
}

void CZone::RemoveReferencesTo(const QSet<qint64>& qIds)
{
    // Does for a set of ids what RemoveReferences does for one, but walks the keys once and tests
    // each against the set, so the cost does not grow with a separate removal per id.
    if (qIds.isEmpty())
        return;
    // The numeric keys under each list of "2D" and under each envelope's
    // subject list, looked at once each.
    const auto fnRemoveIds = [this, &qIds](const QString& sGroup) {
        for (const QString& sKey : GetPackKeys(sGroup)) {
            bool bNumber = false;
            const qint64 nId = sKey.toLongLong(&bNumber);
            // Keys that do not parse as integers are no ids and stay.
            if (bNumber && qIds.contains(nId))
                RemovePack(sGroup + QLatin1Char('.') + sKey);
        }
    };
    for (const QString& sList : GetPackKeys(QStringLiteral("2D")))
        fnRemoveIds(QStringLiteral("2D.") + sList);
    for (const QString& sEnvelope : GetPackKeys(QStringLiteral("Envelope")))
        fnRemoveIds(QStringLiteral("Envelope.%1.SubjectIdList").arg(sEnvelope));
    CKovraItem::RemoveReferencesTo(qIds);
}

void CZone::OffsetIds(qint64 nOffset)
{
    if (nOffset != 0) {
        // Covers the same two places as RemoveReferences. A new list of item ids stored elsewhere
        // in the pack would need adding to all three methods.
        ShiftNumericPackKeys("2D.*.*", nOffset);
        ShiftNumericPackKeys("Envelope.*.SubjectIdList.*", nOffset);
    }
    CKovraItem::OffsetIds(nOffset);
}

QString CZone::GetFkValue() const
{
    return GetString("1D.FkValue", QString());
}

QString CZone::GetChimeraTolerance() const
{
    return GetString("1D.ChimeraTolerance", QString());
}

double CZone::GetSuitabilityValue(int nMeasure) const
{
    // Measure 2 defaults to 1 and the others to 0.
    return GetPackGroupDouble(*this, "1D", QString("SuitabilityValue%1").arg(nMeasure), nMeasure == 2 ? 1.0 : 0.0);
}

void CZone::SetRelativeFileName(const QString& sPath)
{
    SetString("Grid.RelativeFileName", sPath, QString());
}

// ---------------------------------------------------------------------------
// Grid

void CZone::LoadGrid()
{
    // Outside a setup simulation nothing is loaded. Otherwise the file is sought under the
    // absolute name, then the relative name, then through DataFilePlace. Issue 0 reports a missing
    // file or block, issue 1 a block whose dimensions differ from the zone's. File names are
    // stored only after these checks, so a failed load leaves the old ones in place.
    CKovraSimulation* pSimulation = GetKovraSimulation();
    if (!pSimulation || pSimulation->GetMode() != 0)
        return;
    CGridManager* pGrids = CGridManager::Instance();
    // A grid already held is not read again; only its transform and the handedness are renewed.
    // The grid handed out here has to be given back with Dispose.
    if (IGrid* pGrid = pGrids->getGrid(GetSimulationId(), GetId(), GetInnerId(), -1.0)) {
        if (IBlockGridAccess* pAccess = BlockGridAccess())
            pAccess->SetItemTransform(GetSimulationId(), GetId(), ZoneTransform(GetGridTransform()));
        UpdateIsRHS();
        pGrid->Dispose();
        return;
    }

    QString sAbsolute = GetString("Grid.AbsoluteFileName", QString());
    // Keeps the name as stored, since sAbsolute may be replaced below and the original is still
    // needed for the search and for reporting the move.
    const QString sStored = sAbsolute;
    QString sRelative = GetString("Grid.RelativeFileName", QString());
    const QString sSimulationFile = pSimulation->GetFileName();
    const QDir qDirectory = QFileInfo(sSimulationFile).absoluteDir();
    bool bRelativeChanged = false;
    bool bFoundThroughRelative = false;
    if (!sAbsolute.isEmpty() && QFileInfo::exists(sAbsolute)) {
        // The absolute name wins and the relative one follows it: a simulation in /a with its grid
        // at /a/grids/w.x gets "grids/w.x". A simulation without a file name has no folder to
        // relate to and keeps the stored text.
        const QString sCandidate = sSimulationFile.isEmpty() ? sRelative : qDirectory.relativeFilePath(sAbsolute);
        if (sCandidate != sRelative) {
            sRelative = sCandidate;
            bRelativeChanged = true;
        }
    } else {
        // The cleaned form has no "." or ".." parts left, which lets the comparison with the
        // cleaned stored name further down tell a real move from another spelling.
        sAbsolute = QDir::cleanPath(qDirectory.absoluteFilePath(sRelative));
        bFoundThroughRelative = true;
        // Neither: the file of its name where the case moved to.
        if (!QFileInfo(sAbsolute).isFile() && !sStored.isEmpty()) {
            const QString sFound = DataFilePlace::LocateFor(pSimulation, sStored);
            if (QFileInfo(sFound).isFile()) {
                sAbsolute = sFound;
                if (!sSimulationFile.isEmpty()) {
                    sRelative = qDirectory.relativeFilePath(sAbsolute);
                    bRelativeChanged = true;
                }
            }
        }
    }
    // A relative name that is empty names the folder itself, no grid file.
    const QFileInfo qFile(sAbsolute);
    if (sAbsolute.isEmpty() || !qFile.exists() || !qFile.isFile()) {
        SetGridIssue(0);
        return;
    }

    const QVector<IVector3D> qBlocks = ReadGridDimensions(sAbsolute);
    // Block indices count from 0. A missing index reads -1, passes the size test and gets the
    // dimensions (0, 0, 0), so a zone with real dimensions ends with issue 1 and at() is not
    // called with a negative index.
    const qint64 nBlock = GetInt("Grid.FileIndex", -1);
    if (nBlock >= qBlocks.size()) {
        SetGridIssue(0);
        return;
    }
    const IVector3D nBlockDimensions = nBlock < 0 ? IVector3D(0, 0, 0) : qBlocks.at(int(nBlock));
    if (nBlockDimensions != GetDimensions()) {
        SetGridIssue(1);
        return;
    }
    if (bFoundThroughRelative) {
        // Found beside the simulation file that moved: the open says so.
        if (!sStored.isEmpty() && QDir::cleanPath(sStored) != sAbsolute)
            DataFilePlace::NoteMove(sStored, sAbsolute);
        SetString("Grid.AbsoluteFileName", sAbsolute, QString());
    }
    if (bRelativeChanged)
        SetRelativeFileName(sRelative);

    pGrids->addStructuredGrid(GetSimulationId(), GetId(), GetInnerId(), sAbsolute, nBlock, -1.0, nBlockDimensions,
                              IVector3D(1, 1, 1));
    // The link keys were computed from the coordinates and have to be rebuilt from the new grid.
    ClearLinkCache();
    if (IBlockGridAccess* pAccess = BlockGridAccess())
        pAccess->SetItemTransform(GetSimulationId(), GetId(), ZoneTransform(GetGridTransform()));
    // Runs after the transform was handed over, so that handedness is taken from the grid as
    // placed.
    UpdateIsRHS();
}

void CZone::ReloadGrid()
{
    // The held grid has to go first; LoadGrid would otherwise find it and return without reading
    // the file.
    if (IBlockGridAccess* pAccess = BlockGridAccess())
        pAccess->RemoveItemGrids(GetSimulationId(), GetId(), GetInnerId());
    ClearLinkCache();
    LoadGrid();
}

void CZone::UpdateIsRHS()
{
    CKovraSimulation* pSimulation = GetKovraSimulation();
    if (!pSimulation || pSimulation->GetBatch() != 0)
        return;
    // Without a grid the zone counts as right-handed, which is also the key's default.
    bool bRightHanded = true;
    if (IGrid* pGrid = CGridManager::Instance()->getGridPack(GetSimulationId(), GetId(), -1.0)) {
        bRightHanded = pGrid->IsRightHanded();
        pGrid->Dispose();
    }
    SetBool("Grid.IsRHS", bRightHanded, true);
}

void CZone::SetGridTransform(const DMatrix4x4& dMatrix)
{
    CKovraItem::SetGridTransform(dMatrix);
    // A mirroring matrix can turn the handedness round, so it is worked out again after the matrix
    // was stored.
    UpdateIsRHS();
}

void CZone::SetTransform(const STransform& sTransform, bool bCompose)
{
    BlockStore::ApplyTransform(*this, sTransform, bCompose);
    CKovraItem::SetTransform(sTransform, bCompose);
}

void CZone::FlipGridAxis(int nAxis)
{
    BlockStore::FlipGridAxis(*this, nAxis);
}

// ---------------------------------------------------------------------------
// Point location

namespace {

// The search of one zone's box: coordinates, hole values and the point.
struct SZoneCellSearch
{
    // The coordinate pointers are borrowed and must stay valid during the search. The hole values
    // come through a function, so that a solution and a plain array can serve the same code.
    qint64 ni, nj, nk;
    const double* pX;
    const double* pY;
    const double* pZ;
    std::function<double(qint64)> fHole;
    DVector3D p;

    // i runs fastest. With ni = 5 and nj = 4 the node (2, 1, 1) has the index 2 + 5 * (1 + 4 * 1)
    // = 27.
    qint64 L(qint64 i, qint64 j, qint64 k) const { return i + ni * (j + nj * k); }
    DVector3D At(qint64 n) const { return DVector3D(pX[n], pY[n], pZ[n]); }
    // Every corner must have the hole value 1 exactly (NaN fails).
    bool Live(const qint64* pCorners, int nCount) const
    {
        for (int n = 0; n < nCount; ++n)
            if (!(fHole(pCorners[n]) == 1.0))
                return false;
        return true;
    }
    // The quad c0 c1 c2 c3 in the plane of the coordinates u and v.
    bool InQuad(const qint64 c[4], const double* pU, const double* pV, double u, double v) const
    {
        // Splits the quad along the diagonal c0 c2, which requires its corners in ring order. Find
        // lists them that way for the flat cases, unlike the eight corners of a solid cell.
        return CZone::IsPointInTriangle(u, v, pU[c[0]], pV[c[0]], pU[c[1]], pV[c[1]], pU[c[2]], pV[c[2]]) ||
               CZone::IsPointInTriangle(u, v, pU[c[0]], pV[c[0]], pU[c[2]], pV[c[2]], pU[c[3]], pV[c[3]]);
    }

    qint64 Find(qint64 iMin, qint64 iMax, qint64 jMin, qint64 jMax, qint64 kMin, qint64 kMax) const
    {
        // Tests a box of one cell exactly. A larger box is dropped when the point lies outside its
        // bounds, and otherwise cut in two and searched half by half. The result is the index of
        // the cell's lowest corner, or -1.
        const qint64 di = iMax - iMin, dj = jMax - jMin, dk = kMax - kMin;
        const qint64 L0 = L(iMin, jMin, kMin);
        if (di == 1 && dj == 1 && dk == 1) {
            const qint64 P = ni * nj;
            // Bit 0 of the position means i + 1, bit 1 j + 1 and bit 2 k + 1. IsPointInCell
            // derives its signs from the same bits, so the order must not change.
            const qint64 c[8] = {L0, L0 + 1, L0 + ni, L0 + ni + 1, L0 + P, L0 + P + 1, L0 + P + ni, L0 + P + ni + 1};
            if (!Live(c, 8))
                return -1;
            DVector3D dCorners[8];
            for (int n = 0; n < 8; ++n)
                dCorners[n] = At(c[n]);
            return CZone::IsPointInCell(dCorners, p) ? L0 : -1;
        }
        // A grid one node thick has quads for cells. This test and the two after it compare just
        // the two coordinates of their plane and ignore the third.
        if (nk == 1 && dk == 0 && di == 1 && dj == 1) {
            const qint64 c[4] = {L(iMin, jMin, kMin), L(iMax, jMin, kMin), L(iMax, jMax, kMin), L(iMin, jMax, kMin)};
            return Live(c, 4) && InQuad(c, pX, pY, p.x, p.y) ? L0 : -1;
        }
        if (nj == 1 && dj == 0 && di == 1 && dk == 1) {
            const qint64 c[4] = {L(iMin, jMin, kMin), L(iMax, jMin, kMin), L(iMax, jMin, kMax), L(iMin, jMin, kMax)};
            return Live(c, 4) && InQuad(c, pX, pZ, p.x, p.z) ? L0 : -1;
        }
        if (ni == 1 && di == 0 && dj == 1 && dk == 1) {
            const qint64 c[4] = {L(iMin, jMin, kMin), L(iMin, jMax, kMin), L(iMin, jMax, kMax), L(iMin, jMin, kMax)};
            return Live(c, 4) && InQuad(c, pY, pZ, p.y, p.z) ? L0 : -1;
        }

        // Bounds of the box's six faces, edges inclusive.
        DVector3D dMin = At(L0), dMax = dMin;
        auto Extend = [&](qint64 i, qint64 j, qint64 k) {
            const DVector3D q = At(L(i, j, k));
            for (int a = 0; a < 3; ++a) {
                dMin[a] = qMin(dMin[a], q[a]);
                dMax[a] = qMax(dMax[a], q[a]);
            }
        };
        for (qint64 k = kMin; k <= kMax; ++k)
            for (qint64 j = jMin; j <= jMax; ++j) {
                Extend(iMin, j, k);
                Extend(iMax, j, k);
            }
        for (qint64 k = kMin; k <= kMax; ++k)
            for (qint64 i = iMin; i <= iMax; ++i) {
                Extend(i, jMin, k);
                Extend(i, jMax, k);
            }
        for (qint64 j = jMin; j <= jMax; ++j)
            for (qint64 i = iMin; i <= iMax; ++i) {
                Extend(i, j, kMin);
                Extend(i, j, kMax);
            }
        // Written as a negated inside test so that a NaN coordinate of the point is turned away
        // too.
        for (int a = 0; a < 3; ++a)
            if (!(p[a] >= dMin[a] && p[a] <= dMax[a]))
                return -1;
        // No direction spans two cells, so the box cannot be cut further. A span from 4 to 5 has
        // its middle at 4, and the upper half would be the same box again, without end.
        if (di < 2 && dj <= 1 && dk <= 1)
            return -1;

        int nAxis;
        // Picks the direction with the most cells; on a tie i goes before j and j before k. After
        // the check above it spans at least two cells, so both halves are smaller than the box.
        if ((di >= 2 || dj <= 1) && di >= dj)
            nAxis = di >= dk ? 0 : 2;
        else
            nAxis = dj >= dk ? 1 : 2;
        const qint64 nLo = nAxis == 0 ? iMin : (nAxis == 1 ? jMin : kMin);
        const qint64 nHi = nAxis == 0 ? iMax : (nAxis == 1 ? jMax : kMax);
        // Both halves keep the middle node, because cells lie between nodes: nodes 0 to 4 split
        // into 0 to 2 and 2 to 4, which covers all four cells.
        const qint64 nMid = (nLo + nHi) / 2;
        auto Half = [&](qint64 a, qint64 b) {
            if (nAxis == 0)
                return Find(a, b, jMin, jMax, kMin, kMax);
            if (nAxis == 1)
                return Find(iMin, iMax, a, b, kMin, kMax);
            return Find(iMin, iMax, jMin, jMax, a, b);
        };
        // The lower half goes first and a hit there ends the search, so a point on the shared face
        // belongs to the lower cell.
        if (nLo < nMid) {
            const qint64 nFound = Half(nLo, nMid);
            if (nFound != -1)
                return nFound;
        }
        return nMid < nHi ? Half(nMid, nHi) : -1;
    }
};

} // namespace

namespace {

// The box search after the box was checked against the grid: a box outside
// it would read outside the arrays.
qint64 ZoneFindCell(const IVector3D& n, const double* pX, const double* pY, const double* pZ,
                    const std::function<double(qint64)>& fHole, qint64 iMin, qint64 iMax, qint64 jMin, qint64 jMax,
                    qint64 kMin, qint64 kMax, const DVector3D& dPoint)
{
    if (!pX || !pY || !pZ || n.i < 1 || n.j < 1 || n.k < 1)
        return -1;
    if (iMin < 0 || jMin < 0 || kMin < 0 || iMax >= n.i || jMax >= n.j || kMax >= n.k || iMin > iMax ||
        jMin > jMax || kMin > kMax)
        return -1;
    const SZoneCellSearch sSearch{n.i, n.j, n.k, pX, pY, pZ, fHole, dPoint};
    return sSearch.Find(iMin, iMax, jMin, jMax, kMin, kMax);
}

} // namespace

qint64 CZone::LocatePoint(qint64 iMin, qint64 iMax, qint64 jMin, qint64 jMax, qint64 kMin, qint64 kMax, double x,
                          double y, double z, double dTime) const
{
    // A missing simulation, grid or hole solution gives -1, just like a point that lies in no live
    // cell.
    if (!GetSimulation())
        return -1;
    SBlockGrid sGrid;
    if (!ZoneGrid(*this, dTime, sGrid))
        return -1;
    const qint64 nHoleVariable = CVariableManager::Instance()->FindVariableId(GetSimulationId(), "Hole", 1);
    ISolution* pHoles = CSolutionManager::Instance()->GetSolution(nHoleVariable, GetSimulationId(), GetId(),
                                                                   IVector3D(1, 1, 1), IVector3D(32000, 32000, 32000),
                                                                   dTime);
    if (!pHoles)
        return -1;
    // A value past the solution's end reads 0: no such cell is live.
    const qint64 nResult =
        ZoneFindCell(sGrid.nDimensions, sGrid.pX, sGrid.pY, sGrid.pZ,
                     [pHoles](qint64 n) { return pHoles->GetScalarAtIndex(n); }, iMin, iMax, jMin, jMax, kMin, kMax,
                     DVector3D(x, y, z));
    // Released only now, because the search reads hole values through this pointer. No return
    // stands between fetching and releasing it except the one for null.
    pHoles->Dispose();
    return nResult;
}

qint64 CZone::FindCellInBox(const IVector3D& n, const double* pX, const double* pY, const double* pZ,
                            const double* pHoles, qint64 iMin, qint64 iMax, qint64 jMin, qint64 jMax, qint64 kMin,
                            qint64 kMax, double x, double y, double z)
{
    // Runs the search of LocatePoint on plain arrays. pHoles is indexed by node like the
    // coordinates and must hold a value for each node of the box.
    if (!pHoles)
        return -1;
    return ZoneFindCell(n, pX, pY, pZ, [pHoles](qint64 m) { return pHoles[m]; }, iMin, iMax, jMin, jMax, kMin, kMax,
                        DVector3D(x, y, z));
}

bool CZone::IsPointInCell(const DVector3D dCorners[8], const DVector3D& dPoint)
{
    // x(xi, eta, zeta) = sum of x_n (1 +- xi)(1 +- eta)(1 +- zeta) / 8,
    // + at the i+1, j+1 and k+1 corners.
    double xi = 0.0, eta = 0.0, zeta = 0.0;
    // Newton's method from the cell's centre, looking for the local coordinates that map onto the
    // point. In a unit cube with the point (0.75, 0.5, 0.5) the first residual is -0.25 and the
    // slope 0.5, so xi becomes 0.5, and the second step changes nothing. If 30 steps pass without
    // settling, the last estimate is judged.
    for (int nStep = 0; nStep < 30; ++nStep) {
        double r[3] = {-dPoint.x, -dPoint.y, -dPoint.z};
        double J[3][3] = {};
        for (int n = 0; n < 8; ++n) {
            const double si = (n & 1) ? 1.0 : -1.0;
            const double sj = (n & 2) ? 1.0 : -1.0;
            const double sk = (n & 4) ? 1.0 : -1.0;
            const double a = 1.0 + si * xi, b = 1.0 + sj * eta, c = 1.0 + sk * zeta;
            for (int d = 0; d < 3; ++d) {
                const double v = dCorners[n][d] / 8.0;
                r[d] += v * a * b * c;
                // Differentiating by xi replaces the factor a = 1 + si * xi with si; the next two
                // lines do the same for eta and zeta.
                J[d][0] += v * si * b * c;
                J[d][1] += v * a * sj * c;
                J[d][2] += v * a * b * sk;
            }
        }
        // J delta = -r by Cramer's rule.
        const auto Det = [](const double m[3][3]) {
            return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                   m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        };
        const double dDet = Det(J);
        double dDelta[3];
        for (int c = 0; c < 3; ++c) {
            double M[3][3];
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                    M[row][col] = col == c ? -r[row] : J[row][col];
            // A collapsed cell has the determinant 0, and the division then yields infinity or
            // NaN, which the finite test below turns into "not inside".
            dDelta[c] = Det(M) / dDet;
        }
        xi += dDelta[0];
        eta += dDelta[1];
        zeta += dDelta[2];
        if (!std::isfinite(xi) || !std::isfinite(eta) || !std::isfinite(zeta))
            return false;
        if (std::fabs(dDelta[0]) <= 1e-10 && std::fabs(dDelta[1]) <= 1e-10 && std::fabs(dDelta[2]) <= 1e-10)
            break;
    }
    // The cell spans -1 to 1 in each local coordinate. The small margin keeps a point on a face
    // shared by two cells from being missed by both through rounding.
    const double T = 1.000001;
    return xi >= -T && xi <= T && eta >= -T && eta <= T && zeta >= -T && zeta <= T;
}

bool CZone::IsPointInTriangle(double px, double py, double ax, double ay, double bx, double by, double cx, double cy)
{
    // det is twice the signed area, and s and t are the weights of a and b scaled by it. For a (0,
    // 0), b (1, 0), c (0, 1) and the point (0.25, 0.25), det is 1, s 0.5 and t 0.25, so it lies
    // inside.
    const double det = (ay - cy) * (cx - bx) + (ax - cx) * (by - cy);
    const double s = (by - cy) * (px - cx) + (cx - bx) * (py - cy);
    const double t = (cy - ay) * (px - cx) + (ax - cx) * (py - cy);
    // The other winding makes det negative and turns all the comparisons round, so corners may
    // come in either order. Points on an edge count as inside.
    if (det < 0)
        return s <= 0 && t <= 0 && det <= s + t;
    return s >= 0 && t >= 0 && det >= s + t;
}

bool CZone::HalveIndexBox(const IVector3D& nLo, const IVector3D& nHi, qint64 nLimit, const bool bAllowed[3],
                          const qint64 nSizeLimits[3], IVector3D& nFirstHi, IVector3D& nSecondLo)
{
    // Both corners belong to the box, hence the added 1: nodes 1 to 33 are 33 points.
    const IVector3D nSize = nHi - nLo + IVector3D(1, 1, 1);
    // Sizes of a box read from keys are at most a grid's dimensions; the
    // product is taken in doubles so that no size can overflow it.
    if (double(nSize.i) * double(nSize.j) * double(nSize.k) < double(nLimit))
        return false;
    int nAxis = -1;
    // Takes the longest allowed direction, the lower axis on a tie. nSize / 2 + 1 is the point
    // count of the first half, which has to reach the direction's size limit.
    for (int a = 0; a < 3; ++a)
        if (bAllowed[a] && double(nSizeLimits[a]) <= double(nSize[a] / 2 + 1) &&
            (nAxis < 0 || nSize[a] > nSize[nAxis]))
            nAxis = a;
    // Below three points a direction cannot be halved: the halves share the
    // middle plane and would be the box itself again.
    if (nAxis < 0 || nSize[nAxis] < 3)
        return false;
    // With nodes 1 to 33 the middle is 1 + 16 = 17, giving 1 to 17 and 17 to 33. With 1 to 32 it
    // is 17 again, and the second half has 16 points to the first one's 17. The outputs are
    // written only when the box is really halved.
    const qint64 nMid = nLo[nAxis] + nSize[nAxis] / 2;
    nFirstHi = nHi;
    nFirstHi[nAxis] = nMid;
    nSecondLo = nLo;
    nSecondLo[nAxis] = nMid;
    return true;
}

void CZone::SplitIndexBox(const IVector3D& nLo, const IVector3D& nHi, qint64 nLimit, const bool bAllowed[3],
                          const qint64 nSizeLimits[3], QVector<IVector3D>& qOut)
{
    IVector3D nFirstHi, nSecondLo;
    if (!HalveIndexBox(nLo, nHi, nLimit, bAllowed, nSizeLimits, nFirstHi, nSecondLo)) {
        // Each piece adds two entries, its low and then its high corner, with lower pieces first.
        // The recursion ends because a halved direction has at least three points and both halves
        // come out shorter.
        qOut << nLo << nHi;
        return;
    }
    SplitIndexBox(nLo, nFirstHi, nLimit, bAllowed, nSizeLimits, qOut);
    SplitIndexBox(nSecondLo, nHi, nLimit, bAllowed, nSizeLimits, qOut);
}

qint64 CZone::CountIndexBoxPieces(const IVector3D& nLo, const IVector3D& nHi, qint64 nLimit, const bool bAllowed[3],
                                  const qint64 nSizeLimits[3], qint64 nStop)
{
    // Follows the same halving as SplitIndexBox without storing boxes, so a result up to nStop is
    // the exact number of pieces.
    IVector3D nFirstHi, nSecondLo;
    if (!HalveIndexBox(nLo, nHi, nLimit, bAllowed, nSizeLimits, nFirstHi, nSecondLo))
        return 1;
    const qint64 nFirst = CountIndexBoxPieces(nLo, nFirstHi, nLimit, bAllowed, nSizeLimits, nStop);
    // Once past nStop the count breaks off, and the result then means just "more than nStop". A
    // box that would fall into eight equal-depth pieces returns 3 for an nStop of 2.
    if (nFirst > nStop)
        return nFirst;
    // The second half gets what the first left of the allowance, so the limit applies to the sum.
    return nFirst + CountIndexBoxPieces(nSecondLo, nHi, nLimit, bAllowed, nSizeLimits, nStop - nFirst);
}
