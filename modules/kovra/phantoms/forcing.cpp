/*
 * Describes how a face of one zone overlaps a face of another and turns that into solver input
 * lines. Each side is a zone id, a face and an index range, stored in the item's pack under its
 * own key prefix, with id -1 for no zone. The side setters write the pack and then hand the values
 * to the selectables, so that the drawing follows the data. Zones list the items that depend on
 * them, and SetZone and the destructor keep those lists in step. WriteInput reads the sides back
 * and writes one line for each pair of blocks that touch the faces.
 */
#include "modules/kovra/phantoms/forcing.h"

#include "core/inputtext.h"
#include "core/debuglog.h"
#include "core/nametables.h"
#include "modules/kovra/phantoms/kovraforcingselectable.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/zones/zone.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// Checked before a key is built: for any other index the getters answer their default and the
// setters do nothing, so no keys for a third side appear in the pack.
bool IsForcingSideIndex(int nSide)
{
    return nSide == 0 || nSide == 1;
}

QString ForcingSideKey(int nSide, const char* szName)
{
    // Side 1 with "Face" gives "Zone.1.Face". SwapZones relies on the shared prefix to move a
    // whole side at once.
    return QString("Zone.%1.%2").arg(nSide).arg(QLatin1String(szName));
}

// Indexes start at 1 and ranges include both ends. This corner is also the default of both ends,
// so an unset range is the single point 1,1,1.
const IVector3D s_nForcingUnitCorner(1, 1, 1);

// One block of a side's zone: a crop piece, or the whole zone (crop -1).
struct SForcingBlock
{
    qint64 nCrop = -1;
    // Both corners are inclusive and count in the indexes of the whole zone, not of the piece.
    IVector3D nLo;
    IVector3D nHi;
};

// What a side contributes to the lines, prepared once per side.
struct SForcingSide
{
    const CZone* pZone = nullptr;
    int nAxis = 2;
    IVector3D nMin;
    IVector3D nMax;
    // The index along nAxis at which the face lies: 1 for an even face number, the zone's size for
    // an odd one.
    qint64 nLayer = 1;
    // When false, ForcingSideText mirrors the i ranges and WriteInput exchanges the two i face
    // keywords.
    bool bRightHanded = true;
    QString sFace;
    QVector<SForcingBlock> qBlocks;
};

// A block qualifies when it overlaps the side's range along both axes within the face and contains
// the face's layer.
bool ForcingBlockQualifies(const SForcingSide& s, const SForcingBlock& b)
{
    for (int nStep = 1; nStep <= 2; ++nStep) {
        // Visits the two axes other than the face's own: for axis 1 these are 2 and then 0.
        const int x = (s.nAxis + nStep) % 3;
        // The comparisons are strict, so sharing one index is no overlap: a range of 1 to 10 does
        // not reach a block of 10 to 20.
        const bool bOverlap = s.nMin[x] < b.nHi[x] && b.nLo[x] < s.nMax[x];
        // A block one point thick along this axis can fail the strict test even when it matches
        // the range, as 1 to 1 against 1 to 1 does, so it is let through. This keeps flat grids
        // in.
        if (!bOverlap && b.nLo[x] != b.nHi[x])
            return false;
    }
    // Keeps out pieces from the inside of the zone: with the face at layer 1, a piece from 5 to 9
    // does not touch it.
    return b.nLo[s.nAxis] <= s.nLayer && s.nLayer <= b.nHi[s.nAxis];
}

// Name, face keyword and range text of a side within one of its blocks;
// also the block's point count along the face axis.
QString ForcingSideText(const SForcingSide& s, const SForcingBlock& b, qint64& nFaceSize)
{
    static const char* const s_aszAxes[] = {"i", "j", "k"};
    // Both ends count, so a block from 5 to 9 has 5 points.
    const IVector3D nSize = b.nHi - b.nLo + s_nForcingUnitCorner;
    IVector3D nLo = s.nMin;
    IVector3D nHi = s.nMax;
    for (int nStep = 1; nStep <= 2; ++nStep) {
        const int x = (s.nAxis + nStep) % 3;
        nLo[x] = std::max(nLo[x], b.nLo[x]);
        nHi[x] = std::min(nHi[x], b.nHi[x]);
    }
    // From zone indexes to indexes within the block: for a block of 11 to 20, a side range of 5 to
    // 15 was cut to 11 to 15 above and becomes 1 to 5 here.
    nLo = nLo - b.nLo + s_nForcingUnitCorner;
    nHi = nHi - b.nLo + s_nForcingUnitCorner;
    if (!s.bRightHanded) {
        // Mirrors the i range: of 10 points, 2 to 4 becomes 7 to 9. The new low end comes from the
        // old high end, so it is computed before nHi.i is overwritten and stored last.
        const qint64 nLowI = nSize.i - nHi.i + 1;
        nHi.i = nSize.i - nLo.i + 1;
        nLo.i = nLowI;
    }
    QStringList qRanges;
    for (int nStep = 1; nStep <= 2; ++nStep) {
        const int x = (s.nAxis + nStep) % 3;
        // An axis covered in full is not mentioned, so a side that takes the whole face consists
        // of name and face keyword alone.
        if (nLo[x] != 1 || nHi[x] != nSize[x])
            qRanges << QString("%1 = %2,%3").arg(QLatin1String(s_aszAxes[x])).arg(nLo[x]).arg(nHi[x]);
    }
    nFaceSize = nSize[s.nAxis];
    return s.pZone->GetInputName(b.nCrop) + QLatin1Char(' ') + s.sFace + QLatin1Char(' ') + qRanges.join(", ");
}

} // namespace

IVector3D GetForcingZoneIJKMin(const CItem* pForcing, int nSide)
{
    // A null item or a wrong side answers just as a range that was never set.
    if (!pForcing || !IsForcingSideIndex(nSide))
        return s_nForcingUnitCorner;
    return pForcing->GetIVector3D(ForcingSideKey(nSide, "IJKMin"), s_nForcingUnitCorner);
}

IVector3D GetForcingZoneIJKMax(const CItem* pForcing, int nSide)
{
    if (!pForcing || !IsForcingSideIndex(nSide))
        return s_nForcingUnitCorner;
    return pForcing->GetIVector3D(ForcingSideKey(nSide, "IJKMax"), s_nForcingUnitCorner);
}

CForcing::CForcing()
{
    SetType(ItemKind);
    SetSelectableMask(ForcingMask);
}

CForcing::~CForcing()
{
    const ISimulation* pSimulation = GetSimulation();
    if (!pSimulation)
        return;
    // Takes this item off the lists of its zones, which would otherwise go on naming an item that
    // no longer exists. The zones can only be found through the simulation.
    for (int nSide = 0; nSide < 2; ++nSide) {
        const qint64 nZoneId = GetZoneId(nSide);
        if (CItem* pZone = nZoneId == -1 ? nullptr : pSimulation->FindItem(nZoneId, -1))
            pZone->RemoveDependedItemId(GetId());
    }
}

// ---------------------------------------------------------------------------
// The sides

qint64 CForcing::GetZoneId(int nSide) const
{
    return IsForcingSideIndex(nSide) ? GetInt(ForcingSideKey(nSide, "Id"), -1) : -1;
}

qint64 CForcing::GetZoneFace(int nSide) const
{
    return IsForcingSideIndex(nSide) ? GetInt(ForcingSideKey(nSide, "Face"), DefaultFace) : DefaultFace;
}

CItem* CForcing::GetZone(int nSide) const
{
    const qint64 nZoneId = GetZoneId(nSide);
    const ISimulation* pSimulation = nZoneId == -1 ? nullptr : GetSimulation();
    // Null for a side without a zone, for an item outside a simulation and for an id that the
    // lookup does not find; callers need not tell these apart.
    return pSimulation ? pSimulation->FindItem(nZoneId, -1) : nullptr;
}

QList<ISelectable*> CForcing::GetForcingSelectables(qint64 nViewId) const
{
    return CSelectableManager::Instance()->GetSelectablesOfItem(nViewId, GetSimulationId(), GetId(), -1);
}

void CForcing::ForEachForcingSelectable(const std::function<void(CKovraForcingSelectable*)>& fApply) const
{
    for (ISelectable* pSelectable : GetForcingSelectables(-1))
        if (auto* pForcing = dynamic_cast<CKovraForcingSelectable*>(pSelectable))
            fApply(pForcing);
}

void CForcing::PushSideToSelectables(int nSide) const
{
    // The values are read back from the pack, so a caller has to store them before it calls this.
    ForEachForcingSelectable([&](CKovraForcingSelectable* p) {
        p->SetSide(nSide, GetZoneId(nSide), int(GetZoneFace(nSide)), GetZoneIJKMin(nSide), GetZoneIJKMax(nSide));
    });
}

void CForcing::SetZone(int nSide, qint64 nZoneId, qint64 nFace, const IVector3D& nIJKMin, const IVector3D& nIJKMax)
{
    // The same zone id again changes nothing, even if the face or range passed along differ;
    // SetZoneFace and SetZoneIJKRange are the way to change those alone.
    if (!IsForcingSideIndex(nSide) || GetZoneId(nSide) == nZoneId)
        return;
    const ISimulation* pSimulation = GetSimulation();
    if (!pSimulation)
        return;
    const qint64 nOldId = GetZoneId(nSide);
    // The old zone loses this item only if the other side does not use it too. With both sides on
    // zone 7 and side 0 moving to 9, the forcing still depends on 7 and stays on its list.
    const bool bLeaveOld = nOldId != -1 && nOldId != GetZoneId(1 - nSide);
    CItem* pNewZone = nZoneId == -1 ? nullptr : pSimulation->FindItem(nZoneId, -1);
    CItem* pOldZone = nOldId == -1 ? nullptr : pSimulation->FindItem(nOldId, -1);
    SetInt(ForcingSideKey(nSide, "Id"), nZoneId, -1);
    SetInt(ForcingSideKey(nSide, "Face"), nFace, DefaultFace);
    SetIVector3D(ForcingSideKey(nSide, "IJKMin"), nIJKMin, s_nForcingUnitCorner);
    SetIVector3D(ForcingSideKey(nSide, "IJKMax"), nIJKMax, s_nForcingUnitCorner);
    PushSideToSelectables(nSide);
    RefreshSelectables(-1);
    if (pOldZone && bLeaveOld)
        pOldZone->RemoveDependedItemId(GetId());
    if (pNewZone)
        pNewZone->AddDependedItemId(GetId());
}

void CForcing::SetZoneId(int nSide, qint64 nZoneId)
{
    if (!IsForcingSideIndex(nSide) || GetZoneId(nSide) == nZoneId)
        return;
    const ISimulation* pSimulation = GetSimulation();
    if (!pSimulation)
        return;
    const CItem* pZone = nZoneId == -1 ? nullptr : pSimulation->FindItem(nZoneId, -1);
    // A zone chosen by id keeps the side's face and takes the full range, such as 1,1,1 to
    // 10,20,30. If no zone is found, both ends become the unit corner.
    SetZone(nSide, nZoneId, GetZoneFace(nSide), s_nForcingUnitCorner,
            pZone ? pZone->GetDimensions() : s_nForcingUnitCorner);
}

void CForcing::SetZoneFace(int nSide, qint64 nFace)
{
    if (!IsForcingSideIndex(nSide) || GetZoneFace(nSide) == nFace)
        return;
    SetInt(ForcingSideKey(nSide, "Face"), nFace, DefaultFace);
    ForEachForcingSelectable([&](CKovraForcingSelectable* p) { p->SetFace(nSide, int(nFace)); });
}

void CForcing::SetZoneIJKRange(int nSide, const IVector3D& nIJKMin, const IVector3D& nIJKMax)
{
    // The ends are stored as they are given; fitting them to the grid is left to
    // ClampRangesToGrid.
    if (!IsForcingSideIndex(nSide) || (GetZoneIJKMin(nSide) == nIJKMin && GetZoneIJKMax(nSide) == nIJKMax))
        return;
    SetIVector3D(ForcingSideKey(nSide, "IJKMin"), nIJKMin, s_nForcingUnitCorner);
    SetIVector3D(ForcingSideKey(nSide, "IJKMax"), nIJKMax, s_nForcingUnitCorner);
    ForEachForcingSelectable([&](CKovraForcingSelectable* p) {
        p->SetIJKMin(nSide, nIJKMin);
        p->SetIJKMax(nSide, nIJKMax);
    });
}

void CForcing::SetZoneIJKMin(int nSide, const IVector3D& nIJKMin)
{
    SetZoneIJKRange(nSide, nIJKMin, GetZoneIJKMax(nSide));
}

void CForcing::SetZoneIJKMax(int nSide, const IVector3D& nIJKMax)
{
    SetZoneIJKRange(nSide, GetZoneIJKMin(nSide), nIJKMax);
}

void CForcing::SwapZones()
{
    // "Zone.2" is no side and serves as the parking place. Side 0 has to be moved there first,
    // since its keys would otherwise collide with those of side 1. The zones' dependency lists
    // need no change: the forcing still uses the same two zones.
    RenamePack("Zone.0", "Zone.2");
    RenamePack("Zone.1", "Zone.0");
    RenamePack("Zone.2", "Zone.1");
    PushSideToSelectables(0);
    PushSideToSelectables(1);
    RefreshSelectables(-1);
}

void CForcing::SetLogi(qint64 nLogi)
{
    if (GetLogi() == nLogi)
        return;
    SetInt("Logi", nLogi, 0);
    ForEachForcingSelectable([&](CKovraForcingSelectable* p) { p->SetLogi(nLogi); });
}

void CForcing::SetSuggest(bool bSuggest)
{
    if (IsSuggest() == bSuggest)
        return;
    SetBool("IsSuggest", bSuggest, false);
    SetSelectableMask(ForcingMask);
    for (ISelectable* pSelectable : GetForcingSelectables(-1))
        pSelectable->SetMask(ForcingMask);
}

// Keeps the sides on the same grid points when a zone's numbering along one axis is turned round.
// Both sides are looked at, as they may use the same zone.
void CForcing::ReverseZoneIndex(qint64 nZoneId, int nAxis)
{
    const ISimulation* pSimulation = GetSimulation();
    if (!pSimulation || nAxis < 0 || nAxis > 2 || nZoneId == -1)
        return;
    for (int nSide = 0; nSide < 2; ++nSide) {
        if (GetZoneId(nSide) != nZoneId)
            continue;
        const CItem* pZone = pSimulation->FindItem(nZoneId, -1);
        if (!pZone)
            continue;
        const qint64 nFace = GetZoneFace(nSide);
        // Faces 2 and 3 are the low and high ends of axis 1. If that axis is reversed, 2 becomes 3
        // and 3 becomes 2, while the range within the face stays valid.
        if ((nFace - nFace % 2) / 2 == nAxis) {
            SetZoneFace(nSide, nFace % 2 == 0 ? nFace + 1 : nFace - 1);
            continue;
        }
        const qint64 n = pZone->GetDimensions()[nAxis];
        IVector3D nMin = GetZoneIJKMin(nSide);
        IVector3D nMax = GetZoneIJKMax(nSide);
        // Of 20 points, 1 to 5 becomes 16 to 20. The new low end needs the old nMax, so it is
        // computed before that is overwritten.
        const qint64 nLow = n - nMax[nAxis] + 1;
        nMax[nAxis] = n - nMin[nAxis] + 1;
        nMin[nAxis] = nLow;
        SetZoneIJKRange(nSide, nMin, nMax);
    }
}

void CForcing::ClampRangesToGrid()
{
    const ISimulation* pSimulation = GetSimulation();
    if (!pSimulation)
        return;
    for (int nSide = 0; nSide < 2; ++nSide) {
        const CItem* pZone = GetZone(nSide);
        // Without a zone the bound is the unit corner, so the side's range shrinks to one point.
        IVector3D nBound = pZone ? pZone->GetDimensions() : s_nForcingUnitCorner;
        // A dimension of 0 would put the upper bound below the lower one, so each is raised to at
        // least 1.
        for (int d = 0; d < 3; ++d)
            nBound[d] = std::max<qint64>(nBound[d], 1);
        ClampIVector3D(ForcingSideKey(nSide, "IJKMin"), s_nForcingUnitCorner, nBound, s_nForcingUnitCorner);
        ClampIVector3D(ForcingSideKey(nSide, "IJKMax"), s_nForcingUnitCorner, nBound, s_nForcingUnitCorner);
        PushSideToSelectables(nSide);
    }
}

// ---------------------------------------------------------------------------
// View and display state

QByteArray CForcing::GetViewState(qint64 nViewId) const
{
    if (nViewId == -1)
        return QByteArray();
    const QList<ISelectable*> qSelectables = GetForcingSelectables(nViewId);
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    // The count goes first so that SetViewState can refuse a state before it reads any of the
    // entries.
    s << qint64(qSelectables.size());
    for (const ISelectable* pSelectable : qSelectables)
        s << pSelectable->SaveDrawableStates();
    return qState;
}

bool CForcing::SetViewState(qint64 nViewId, const QByteArray& qState)
{
    return SetViewState(qState, nViewId, 1.0);
}

bool CForcing::SetViewState(const QByteArray& qState, qint64 nViewId, double dVersion)
{
    if (nViewId == -1)
        return false;
    const QList<ISelectable*> qSelectables = GetForcingSelectables(nViewId);
    QDataStream s(qState);
    qint64 nCount = -1;
    s >> nCount;
    // Entries are matched to selectables by position, so another count cannot be applied. An empty
    // array fails the read and is refused here too.
    if (s.status() != QDataStream::Ok || nCount != qSelectables.size())
        return false;
    // Read whole before any selectable changes.
    QVector<QByteArray> qStates;
    for (qint64 n = 0; n < nCount; ++n) {
        QByteArray qOne;
        s >> qOne;
        if (s.status() != QDataStream::Ok)
            return false;
        qStates << qOne;
    }
    // The stream is known to be complete by now, but a selectable may still refuse its own entry;
    // those before it then keep their new state.
    for (int n = 0; n < qSelectables.size(); ++n)
        if (!qSelectables[n]->LoadDrawableStates(qStates[n], dVersion))
            return false;
    return true;
}

QJsonObject CForcing::WriteDisplayState(qint64 nViewId) const
{
    QJsonArray qArray;
    if (nViewId != -1)
        for (const ISelectable* pSelectable : GetForcingSelectables(nViewId))
            qArray.append(CSelectable::WriteDrawableStates(pSelectable));
    QJsonObject qObject;
    qObject.insert(QLatin1String("selectables"), qArray);
    return qObject;
}

bool CForcing::ReadDisplayState(const QJsonObject& qState, qint64 nViewId)
{
    return ReadDisplayState(qState, nViewId, 1.0);
}

bool CForcing::ReadDisplayState(const QJsonObject& qState, qint64 nViewId, double dVersion)
{
    if (nViewId == -1)
        return false;
    const QList<ISelectable*> qSelectables = GetForcingSelectables(nViewId);
    const QJsonArray qArray = qState.value(QLatin1String("selectables")).toArray();
    // A missing or wrongly typed "selectables" value reads as an empty array, which passes only
    // for a view without selectables of this item.
    if (qArray.size() != qSelectables.size())
        return false;
    for (int n = 0; n < qSelectables.size(); ++n)
        if (!CSelectable::ReadDrawableStates(qSelectables[n], qArray[n].toArray(), dVersion))
            return false;
    return true;
}

void CForcing::CreateMainSelectable(qint64 nViewId)
{
    // View -1 stands for all viewers of the simulation. The test inside the loop matters: a viewer
    // id of -1 would make this call itself without end.
    if (nViewId == -1) {
        for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(GetSimulationId()))
            if (nView != -1)
                CreateMainSelectable(nView);
        return;
    }
    // An existing forcing selectable is updated in place, and a new one is made only if there is
    // no main selectable at all. One of another type is left as it is.
    ISelectable* pMain = GetMainSelectable(nViewId);
    if (auto* pForcing = dynamic_cast<CKovraForcingSelectable*>(pMain)) {
        for (int nSide = 0; nSide < 2; ++nSide)
            pForcing->SetSide(nSide, GetZoneId(nSide), int(GetZoneFace(nSide)), GetZoneIJKMin(nSide),
                              GetZoneIJKMax(nSide));
        pForcing->SetLogi(GetLogi());
        RefreshSelectables(-1);
    } else if (!pMain) {
        auto* pNew = new CKovraForcingSelectable(
            ForcingMask, GetSimulationId(), nViewId, GetId(), GetZoneId(0), int(GetZoneFace(0)), GetZoneIJKMin(0),
            GetZoneIJKMax(0), GetZoneId(1), int(GetZoneFace(1)), GetZoneIJKMin(1), GetZoneIJKMax(1), GetLogi(), false);
        pNew->SetMainSelectable(true);
        CSelectableManager::Instance()->RegisterSelectable(pNew);
    }
    ConnectMainSelectable(nViewId);
}

// ---------------------------------------------------------------------------
// Items

void CForcing::RemoveReferences(qint64 nId)
{
    // SetZoneId also resets the range and, through SetZone, the zone's dependency list. If both
    // sides use the zone, clearing side 0 leaves the list alone because side 1 still counts, and
    // clearing side 1 then takes the item off.
    for (int nSide = 0; nSide < 2; ++nSide)
        if (nId != -1 && GetZoneId(nSide) == nId)
            SetZoneId(nSide, -1);
    CKovraItem::RemoveReferences(nId);
}

void CForcing::RemoveReferencesTo(const QSet<qint64>& qIds)
{
    for (int nSide = 0; nSide < 2; ++nSide)
        if (GetZoneId(nSide) != -1 && qIds.contains(GetZoneId(nSide)))
            SetZoneId(nSide, -1);
    CKovraItem::RemoveReferencesTo(qIds);
}

void CForcing::OffsetIds(qint64 nOffset)
{
    if (nOffset == 0)
        return;
    for (int nSide = 0; nSide < 2; ++nSide) {
        const qint64 nZoneId = GetZoneId(nSide);
        // An unset side has to stay unset: an offset of 100 would turn -1 into 99, which looks
        // like a real id. The id is written directly because SetZoneId would look up the new id
        // and reset the range.
        if (nZoneId != -1)
            SetInt(ForcingSideKey(nSide, "Id"), nZoneId + nOffset, -1);
    }
    CKovraItem::OffsetIds(nOffset);
}

// ---------------------------------------------------------------------------
// Input lines

bool CForcing::WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds)
{
    const ISimulation* pSimulation = GetSimulation();
    if (!pSimulation)
        return false;
    const qint64 nLogi = GetLogi();
    const double dLmax = GetDouble("Lmax", NotSet);
    const qint64 nMethod = GetInt("OverlapMethod", DefaultOverlapMethod);
    // Without layers and with method 0 there is nothing to say to the solver, which counts as
    // success; so does a side without a zone below.
    if (nLogi == 0 && nMethod == 0)
        return true;
    const CZone* pZones[2] = {dynamic_cast<const CZone*>(GetZone(0)), dynamic_cast<const CZone*>(GetZone(1))};
    if (!pZones[0] || !pZones[1])
        return true;
    if (qWrittenIds.contains(pZones[0]->GetId()) || qWrittenIds.contains(pZones[1]->GetId()))
        return false;
    const QStringList& qKeywords = GetKovraForcingMethodKeywords();
    if (nMethod < 0 || nMethod >= qKeywords.size()) {
        LogError(QString("Forcing %1 not written: overlap method %2 is not one of 0 to %3.")
                     .arg(GetDisplayText())
                     .arg(nMethod)
                     .arg(qKeywords.size() - 1));
        return false;
    }

    const QStringList& qFaceNames = GetCoordinateRangeNames();
    // Both sides are prepared before anything is written, so a bad face on side 1 leaves no
    // partial line in the stream.
    SForcingSide aSides[2];
    for (int nSide = 0; nSide < 2; ++nSide) {
        SForcingSide& s = aSides[nSide];
        const qint64 nFace = GetZoneFace(nSide);
        if (nFace < 0 || nFace > 5) {
            LogError(QString("Forcing %1 not written: face %2 of side %3 is not one of 0 to 5.")
                         .arg(GetDisplayText())
                         .arg(nFace)
                         .arg(nSide));
            return false;
        }
        s.pZone = pZones[nSide];
        const IVector3D nDimensions = s.pZone->GetDimensions();
        s.bRightHanded = s.pZone->GetBool("Grid.IsRHS", true);
        // Face 3 gives axis 1, and being odd it lies at the zone's last j layer.
        s.nAxis = int(nFace / 2);
        s.nMin = GetZoneIJKMin(nSide);
        s.nMax = GetZoneIJKMax(nSide);
        s.nLayer = nFace % 2 == 0 ? 1 : nDimensions[s.nAxis];
        // Reversing i turns the low i face into the high one, so 0 and 1 trade keywords to match
        // the mirrored ranges. nLayer is not exchanged, because the blocks are compared with it in
        // the zone's own indexes.
        const qint64 nKeyword = s.nAxis == 0 && !s.bRightHanded ? (nFace + 1) % 2 : nFace;
        s.sFace = qFaceNames.value(int(nKeyword));
        if (s.pZone->IsCropped()) {
            for (qint64 c = 0; c < s.pZone->GetCropCount(); ++c)
                s.qBlocks.append({c, s.pZone->GetCropLower(c), s.pZone->GetCropUpper(c)});
        } else {
            // An uncropped zone is treated as a single block, which spares the loops below a
            // special case.
            s.qBlocks.append({-1, s_nForcingUnitCorner, nDimensions});
        }
    }

    QString sLmax;
    if (dLmax != NotSet) {
        if (std::isfinite(dLmax))
            sLmax = QString(" lmax = %1").arg(FormatInputNumber(dLmax, 6));
        else
            LogError(QString("Forcing %1: Lmax is not a finite number and is left out.")
                         .arg(GetDisplayText()));
    }
    const QString sKeyword = qKeywords.at(int(nMethod));
    // Each qualifying block of side 0 is paired with each of side 1: two pieces against three give
    // six lines, and no line is written if either side has none.
    for (const SForcingBlock& b0 : aSides[0].qBlocks) {
        if (!ForcingBlockQualifies(aSides[0], b0))
            continue;
        for (const SForcingBlock& b1 : aSides[1].qBlocks) {
            if (!ForcingBlockQualifies(aSides[1], b1))
                continue;
            qint64 nSize0 = 0;
            qint64 nSize1 = 0;
            const QString sSide0 = ForcingSideText(aSides[0], b0, nSize0);
            const QString sSide1 = ForcingSideText(aSides[1], b1, nSize1);
            // The overlap cannot be deeper than the thinner block: 5 layers asked for between
            // blocks 33 and 3 points deep become 3. At 0 or below the logi part is left out and
            // the method stands alone.
            const qint64 nLayers = std::min({nLogi, nSize0, nSize1});
            const QString sLogi = nLayers > 0 ? QString(" logi = %1").arg(nLayers) : QString();
            qStream << "-chimera " << sKeyword << ' ' << sSide0 << ' ' << sSide1 << ' ' << sLogi << ' ' << sLmax
                    << '\n';
        }
    }
    return CKovraItem::WriteInput(qStream, qWrittenIds);
}
