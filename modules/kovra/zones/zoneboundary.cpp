// The zone's boundary conditions and chimera envelopes: their keys, their
// selectables in every view, the conversion of reversed index directions,
// the component fractions, and the per-view state of all the zone's
// selectables.
#include "modules/kovra/zones/kovrabcselectable.h"
#include "modules/kovra/zones/kovraenvelopeselectable.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/zones/zone.h"
#include "modules/kovra/zones/zonestate.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/blockstore.h"
#include "simulation/simulationmanager.h"

#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>

namespace {

// A group's range keys, made once (they are read and written for every
// condition of an import).
const QString& BoundaryStartKey(int nAxis)
{
    // Function-local statics are built at the first call and live until the program ends, so the
    // returned reference stays valid for callers that keep it. The axis is used as a plain index
    // and has to be 0, 1 or 2.
    static const QString s_aKeys[3] = {QStringLiteral("IStart"), QStringLiteral("JStart"), QStringLiteral("KStart")};
    return s_aKeys[nAxis];
}

const QString& BoundaryEndKey(int nAxis)
{
    static const QString s_aKeys[3] = {QStringLiteral("IEnd"), QStringLiteral("JEnd"), QStringLiteral("KEnd")};
    return s_aKeys[nAxis];
}

// Id 7 gives "BC.7". The same text serves as the path of the whole group (FindPack, GetPack,
// RemovePack) and, with a suffix such as ".FaceIndex", as the path of one of its keys.
QString BoundaryGroup(qint64 nId)
{
    return QLatin1String("BC.") + QString::number(nId);
}

QString EnvelopeGroup(qint64 nId)
{
    return QString("Envelope.%1").arg(nId);
}

// Faces come in pairs per axis, the even one at the low end: 4 gives 5 and 5 gives 4. Because of
// this pairing nFace / 2 is the axis, which ConvertBoundaryIndices relies on.
qint64 OppositeFace(qint64 nFace)
{
    return nFace % 2 == 0 ? nFace + 1 : nFace - 1;
}

// The mask decides which surfaces come back: FaceMask the faces of the block, SurfaceMask the free
// index surfaces. The manager's order is kept, and ApplyViewState depends on it when it matches
// stored surfaces by position.
QList<CSurfaceSelectable*> BoundarySurfaces(qint64 nViewId, qint64 nSimulationId, qint64 nItemId, qint64 nMask)
{
    QList<CSurfaceSelectable*> qList;
    for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesOfItem(nViewId, nSimulationId, nItemId, nMask))
        if (auto* pSurface = dynamic_cast<CSurfaceSelectable*>(p))
            qList.append(pSurface);
    return qList;
}

// Lower then upper corner, then the lower again: a surface takes a lower
// corner only up to its current upper one.
void PlaceBoundaryRange(CSurfaceSelectable* p, const IVector3D& nMin, const IVector3D& nMax)
{
    // Moving from 1..5 to 8..10 shows the need for three calls: the first cannot take the lower
    // corner to 8 while the upper one is 5, the second raises the upper to 10, and the third then
    // brings the lower to 8.
    p->SetRangeMinIJK(nMin);
    p->SetRangeMaxIJK(nMax);
    p->SetRangeMinIJK(nMin);
}

// SetPack of sKind.sKey with one copy of the group: the kind made where it
// is missing, the group put in the place it has or appended.
void PutGroup(CDataPack& qZone, const QString& sKind, const QString& sKey, const CDataPack& qGroup)
{
    // The pointers found here lead into the zone's own pack, so they are looked up again after an
    // AddPack and must not be kept past the next change of the zone.
    CDataPack* pKind = qZone.FindPack(sKind);
    if (!pKind) {
        qZone.AddPack(sKind);
        pKind = qZone.FindPack(sKind);
    }
    CDataPack* pGroup = pKind->FindPack(sKey);
    if (!pGroup) {
        pKind->AddPack(sKey);
        pGroup = pKind->FindPack(sKey);
    }
    *pGroup = qGroup;
    // The assignment above replaces the whole group, so the link to the kind is set after it; set
    // before, it could be overwritten by what the source group carries.
    pGroup->SetParent(pKind);
}

// The group of a condition or an envelope, or an empty pack.
const CDataPack& GroupOf(const CDataPack& qZone, const QString& sPath)
{
    // One shared empty pack lets callers hold a reference without a null test. Reads from it give
    // the callers' defaults: face 0, type 0 and the range of the whole block. A reference to a
    // real group lasts only until the zone's pack changes.
    static const CDataPack s_qNoGroup;
    const CDataPack* p = qZone.FindPack(sPath);
    return p ? *p : s_qNoGroup;
}

// The records the groups of zones read alike share (SharePacksAlike): the
// conditions of the kind (written by a conversion, they were copied out of
// the one CloseBCGroup left), and the packs of each envelope's subject list
// (each holding the same flag).
void ShareGroupRecords(CDataPack& qZone)
{
    if (CDataPack* pKind = qZone.FindPack(QStringLiteral("BC")))
        pKind->SharePacksAlike();
    if (CDataPack* pKind = qZone.FindPack(QStringLiteral("Envelope")))
        for (const QString& sId : pKind->GetPackKeys(QString()))
            if (CDataPack* pList = pKind->FindPack(sId + QLatin1String(".SubjectIdList")))
                pList->SharePacksAlike();
}

// View -1 means "every view" to the methods that loop over this list and call themselves for each
// entry. It has to be left out here, or UpdateBCSelectables(-1, id) would call itself with -1
// without end.
QVector<qint64> BoundaryViews(qint64 nSimulationId)
{
    QVector<qint64> qViews;
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(nSimulationId))
        if (nView != -1)
            qViews.append(nView);
    return qViews;
}

} // namespace

// ---------------------------------------------------------------------------
// Ids and ranges

QVector<qint64> CZone::GetBCIds() const
{
    return GetPackKeyIds("BC");
}

int CZone::FindBC(qint64 nId) const
{
    return GetBCIds().indexOf(nId);
}

QVector<qint64> CZone::GetEnvelopeIds() const
{
    return GetPackKeyIds("Envelope");
}

qint64 CZone::NextGroupId(const QString& sGroup) const
{
    // One after the last id among the kind's keys (keys that are no number
    // pass, as GetPackKeyIds leaves them out).
    const QStringList qKeys = GetPackKeys(sGroup);
    // The search runs from the back and stops at the first key that is a number. Keys listed as 1,
    // 2, 5 give 6, so the gap at 3 is not filled; once 5 is deleted the answer is 3, so an id can
    // come back after its owner is gone.
    for (int i = qKeys.size() - 1; i >= 0; --i) {
        bool bOk = false;
        const int n = qKeys.at(i).toInt(&bOk, 10);
        if (bOk)
            return qint64(n) + 1;
    }
    // No numbered key exists, so ids start at 1.
    return 1;
}

// A start key that is missing reads as 1, the first grid point, which is the same default
// StoreRange writes with.
IVector3D CZone::ReadRangeMin(const QString& sGroup) const
{
    IVector3D n;
    for (int a = 0; a < 3; ++a)
        n[a] = GetInt(sGroup + QLatin1Char('.') + BoundaryStartKey(a), 1);
    return n;
}

// The default of an end key is the block's present size, taken at the time of reading. A condition
// without "JEnd" therefore reaches the last J point even after a grid of another size has been
// loaded, while a stored end keeps its number.
IVector3D CZone::ReadRangeMax(const QString& sGroup) const
{
    const IVector3D nDimensions = GetDimensions();
    IVector3D n;
    for (int a = 0; a < 3; ++a)
        n[a] = GetInt(sGroup + QLatin1Char('.') + BoundaryEndKey(a), nDimensions[a]);
    return n;
}

// On a block of 65 x 33 x 17 points the range (1,1,1) to (65,33,1) stores a single key, "KEnd" =
// 1; the other five values equal their defaults. The defaults must stay the same as in
// ReadRangeMin and ReadRangeMax, or a stored range would not read back as it was given.
void CZone::StoreRange(const QString& sGroup, const IVector3D& nMin, const IVector3D& nMax)
{
    const IVector3D nDimensions = GetDimensions();
    for (int a = 0; a < 3; ++a) {
        SetInt(sGroup + QLatin1Char('.') + BoundaryStartKey(a), nMin[a], 1);
        SetInt(sGroup + QLatin1Char('.') + BoundaryEndKey(a), nMax[a], nDimensions[a]);
    }
}

// Works on the group itself, so the keys carry no "BC.7." prefix and one look-up of the group
// serves all its reads. It needs no zone and is static; its partner for the upper corner needs the
// block's dimensions.
IVector3D CZone::GroupRangeMin(const CDataPack& qGroup)
{
    IVector3D n;
    for (int a = 0; a < 3; ++a)
        n[a] = qGroup.GetInt(BoundaryStartKey(a), 1);
    return n;
}

IVector3D CZone::GroupRangeMax(const CDataPack& qGroup) const
{
    const IVector3D nDimensions = GetDimensions();
    IVector3D n;
    for (int a = 0; a < 3; ++a)
        n[a] = qGroup.GetInt(BoundaryEndKey(a), nDimensions[a]);
    return n;
}

// Touches the keys alone. The caller has to move the selectables, and also has to deal with a
// group left empty when the range becomes the whole block and nothing else is stored in it.
void CZone::StoreGroupRange(CDataPack& qGroup, const IVector3D& nMin, const IVector3D& nMax) const
{
    const IVector3D nDimensions = GetDimensions();
    for (int a = 0; a < 3; ++a) {
        qGroup.SetInt(BoundaryStartKey(a), nMin[a], 1);
        qGroup.SetInt(BoundaryEndKey(a), nMax[a], nDimensions[a]);
    }
}

// ---------------------------------------------------------------------------
// Boundary conditions

namespace {

// Brings a zone's selectables of one kind of group (conditions, envelopes)
// in step with the group ids: each id's selectable (the first of that id
// in the view) refreshed or made, those of ids no longer there let go of.
template <class TSelectable, class FIndex, class FRefresh>
void RefreshGroupSelectables(qint64 nViewId, qint64 nSimulationId, qint64 nItemId, qint64 nMask,
                             const QVector<qint64>& qIds, FIndex fnIndex, FRefresh fnRefresh)
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    QHash<qint64, TSelectable*> qFound;
    // The first selectable of an id wins. Further ones with the same id are not refreshed, and the
    // last loop leaves them in place as long as the id is still in use.
    for (ISelectable* p : pManager->GetSelectablesOfItem(nViewId, nSimulationId, nItemId, nMask))
        if (auto* pGroup = dynamic_cast<TSelectable*>(p))
            if (!qFound.contains(fnIndex(pGroup)))
                qFound.insert(fnIndex(pGroup), pGroup);
    // An id without a selectable gets a null pointer, which tells the refresh function to make
    // one.
    for (qint64 nId : qIds)
        fnRefresh(nId, qFound.value(nId, nullptr));
    // Nothing of this kind stood in the view before, so whatever is there now was just made for a
    // valid id and the search for stale ones can be skipped.
    if (qFound.isEmpty())
        return;
    const QSet<qint64> qKept(qIds.cbegin(), qIds.cend());
    // The manager is asked again because the map holds one selectable per id: if two carry a
    // deleted id, both have to go. Those made in the loop above show up here too, but their ids
    // are in the kept set.
    for (ISelectable* p : pManager->GetSelectablesOfItem(nViewId, nSimulationId, nItemId, nMask))
        if (auto* pGroup = dynamic_cast<TSelectable*>(p))
            if (!qKept.contains(fnIndex(pGroup)))
                pManager->UnregisterSelectable(p, true);
}

// The sub-type of a new condition: none without a list, "Default" for a
// wall, else the first.
qint64 InitialBCSubType(qint64 nFace, qint64 nBCType)
{
    // Whether each family (0 to 8) has sub-types on each face (0 to 5), asked once.
    static const QVector<bool> s_qHasSubTypes = [] {
        // One flat table of 54 flags, indexed by family * 6 + face: family 2 on face 4 is entry
        // 16. It spares building the text list for each condition of a large import.
        QVector<bool> q(9 * 6);
        for (int t = 0; t < 9; ++t)
            for (int f = 0; f < 6; ++f)
                q[t * 6 + f] = !GetKovraBCSubTypeTexts(t, f).isEmpty();
        return q;
    }();
    // A family or face outside the table, such as the "not set" value 999999, must not be used as
    // an index and goes to the text function directly.
    const bool bHas = nBCType >= 0 && nBCType < 9 && nFace >= 0 && nFace < 6
        ? s_qHasSubTypes.at(int(nBCType * 6 + nFace))
        : !GetKovraBCSubTypeTexts(nBCType, nFace).isEmpty();
    // The callers pass -1 as the default of "BCSubType", so this answer leaves no such key in the
    // group.
    if (!bHas)
        return -1;
    return nBCType == 0 ? 2 : 0;
}

} // namespace

// The id is not reserved. Until a group is stored under it, a second call gives the same number.
qint64 CZone::NextBCId() const
{
    return NextGroupId(QStringLiteral("BC"));
}

CDataPack CZone::NewBCGroup(qint64 nFace, qint64 nBCType) const
{
    CDataPack qGroup;
    // The mode is taken over from the zone before the first key is written, so that the group's
    // values are stored the way the zone stores its own.
    qGroup.SetStringMode(IsStringMode());
    // A face of KovraNotSetInt stores nothing and leaves the group empty, which the next test
    // looks for. Face 0 differs from that default and is stored as a key.
    qGroup.SetInt(QStringLiteral("FaceIndex"), nFace, KovraNotSetInt);
    // As in AddBC: the family is stored only into a group the face made.
    if (!qGroup.IsEmpty())
        qGroup.SetInt(QStringLiteral("BCType"), nBCType, KovraNotSetInt);
    // Written outside the test above, because AddBC also stores the sub-type whether or not the
    // face made a group.
    qGroup.SetInt(QStringLiteral("BCSubType"), InitialBCSubType(nFace, nBCType), -1);
    return qGroup;
}

void CZone::StoreBCGroupRange(CDataPack& qGroup, const IVector3D& nMin, const IVector3D& nMax) const
{
    // Compares with what the group reads as, defaults included: for a fresh group and the range of
    // the whole block nothing is written. SetBCRange makes the same test, so both ways end with
    // the same keys.
    if (GroupRangeMin(qGroup) == nMin && GroupRangeMax(qGroup) == nMax)
        return;
    StoreGroupRange(qGroup, nMin, nMax);
}

// The sequence is OpenBCGroup(3, 4, 0), then the other keys through the returned reference, then
// CloseBCGroup(3). The group is filled where it will stay, so no finished copy has to be stored
// afterwards. Selectables are not touched; UpdateBCSelectables brings them in line later.
CDataPack& CZone::OpenBCGroup(qint64 nId, qint64 nFace, qint64 nBCType)
{
    CDataPack* pKind = FindPack(QStringLiteral("BC"));
    if (!pKind) {
        AddPack(QStringLiteral("BC"));
        pKind = FindPack(QStringLiteral("BC"));
    }
    const QString sKey = QString::number(nId);
    CDataPack* pGroup = pKind->FindPack(sKey);
    if (pGroup) {
        *pGroup = CDataPack();
        // The fresh pack just assigned knows nothing of the kind it sits in, so the link is set
        // again. In the other branch AddPack makes the group inside the kind.
        pGroup->SetParent(pKind);
    } else {
        pKind->AddPack(sKey);
        pGroup = pKind->FindPack(sKey);
    }
    // What NewBCGroup writes, in its order.
    pGroup->SetStringMode(IsStringMode());
    // These writes and the empty test must stay in step with NewBCGroup, or a condition built in
    // place would differ from one built apart.
    pGroup->SetInt(QStringLiteral("FaceIndex"), nFace, KovraNotSetInt);
    if (!pGroup->IsEmpty())
        pGroup->SetInt(QStringLiteral("BCType"), nBCType, KovraNotSetInt);
    pGroup->SetInt(QStringLiteral("BCSubType"), InitialBCSubType(nFace, nBCType), -1);
    return *pGroup;
}

// Ends what OpenBCGroup began. References to the group must not be used after this call, since an
// empty group is removed here and a filled one may have its nested packs replaced by shared ones.
void CZone::CloseBCGroup(qint64 nId)
{
    CDataPack* pKind = FindPack(QStringLiteral("BC"));
    CDataPack* pGroup = pKind ? pKind->FindPack(QString::number(nId)) : nullptr;
    if (!pGroup)
        return;
    if (!pGroup->IsEmpty()) {
        // Conditions read alike in many zones keep one record of their
        // nested packs ("Parameter"). The kind's groups are shared once all
        // are read (ShareGroupRecords): shared here, each next condition
        // would copy the ones before out of the record.
        pGroup->SharePacksAlike();
        return;
    }
    // An empty group is no condition, as for SetBCGroup; a kind made for
    // it alone goes with it.
    RemovePack(BoundaryGroup(nId));
    // Looked up again because the removal has changed the pack, and the earlier pointer may no
    // longer hold.
    pKind = FindPack(QStringLiteral("BC"));
    if (pKind && pKind->IsEmpty())
        RemovePack(QStringLiteral("BC"));
}

// Replaces the whole group, so keys missing in the new one are gone afterwards. The views are left
// as they are; the caller updates the selectables when it needs them.
void CZone::SetBCGroup(qint64 nId, const CDataPack& qGroup)
{
    // An empty group is no condition: setters that store nothing leave none.
    if (qGroup.IsEmpty())
        RemovePack(BoundaryGroup(nId));
    else
        PutGroup(*this, QStringLiteral("BC"), QString::number(nId), qGroup);
}

qint64 CZone::AddBC(qint64 nFace, qint64 nBCType, bool bCreateSelectables)
{
    // Taken once, before the first write: as soon as the face is stored, NextGroupId would give
    // the following number.
    const qint64 nId = NextGroupId("BC");
    const qint64 nSubType = InitialBCSubType(nFace, nBCType);
    // The face is written first: it makes the group, so that the family
    // finds the new condition.
    SetBCFace(nId, nFace);
    // SetBCType ignores ids without a group. With a face of KovraNotSetInt no group was made, and
    // the family is then dropped, just as in NewBCGroup.
    SetBCType(nId, nBCType);
    SetInt(BoundaryGroup(nId) + ".BCSubType", nSubType, -1);
    // Comes last, since a new selectable is built from the stored keys. At this point no range is
    // stored, so it reads as the whole block.
    if (bCreateSelectables)
        UpdateBCSelectables(-1, nId);
    return nId;
}

// Gives the new id, or -1 for an unknown source. The group is copied whole, so face, family,
// sub-type, range, priority and parameters equal those of the source, and the selectables are then
// made from the copy's own keys.
qint64 CZone::DuplicateBC(qint64 nId)
{
    if (!GetBCIds().contains(nId))
        return -1;
    const qint64 nNew = NextGroupId("BC");
    SetPack(BoundaryGroup(nNew), GetPack(BoundaryGroup(nId)));
    UpdateBCSelectables(-1, nNew);
    return nNew;
}

// The keys can go first because RemoveBCSelectables finds its targets by the index each selectable
// carries, not by the stored group.
void CZone::DeleteBC(qint64 nId)
{
    if (!GetBCIds().contains(nId))
        return;
    RemovePack(BoundaryGroup(nId));
    RemoveBCSelectables(-1, nId);
}

// Unlike the type and range setters this one does not ask whether the condition exists: AddBC uses
// it to create the group. Called with an unknown id it therefore makes a condition. The stored
// range stays as it is.
void CZone::SetBCFace(qint64 nId, qint64 nFace)
{
    SetInt(BoundaryGroup(nId) + ".FaceIndex", nFace, KovraNotSetInt);
    // The static_cast holds because GetBCSelectables lets through only what passed a dynamic_cast
    // to this type. The other setters rely on the same filter.
    for (ISelectable* p : GetBCSelectables(-1, nId))
        static_cast<CKovraBCSelectable*>(p)->SetFaceCode(nFace);
}

void CZone::SetBCType(qint64 nId, qint64 nBCType)
{
    // Without this test a call for a deleted id would store a lone "BCType" and so bring the
    // condition back.
    if (!GetBCIds().contains(nId))
        return;
    SetInt(BoundaryGroup(nId) + ".BCType", nBCType, KovraNotSetInt);
    for (ISelectable* p : GetBCSelectables(-1, nId))
        static_cast<CKovraBCSelectable*>(p)->SetBCType(int(nBCType));
}

// Stores the corners as given; fitting them into [1, n] is the work of ClampRangesToGrid. The
// early return on an equal range also keeps the selectables from being placed again for nothing.
void CZone::SetBCRange(qint64 nId, const IVector3D& nMin, const IVector3D& nMax)
{
    if (!GetBCIds().contains(nId))
        return;
    const QString sGroup = BoundaryGroup(nId);
    if (ReadRangeMin(sGroup) == nMin && ReadRangeMax(sGroup) == nMax)
        return;
    StoreRange(sGroup, nMin, nMax);
    // What the store leaves reads back as nMin and nMax.
    for (ISelectable* p : GetBCSelectables(-1, nId))
        PlaceBoundaryRange(static_cast<CKovraBCSelectable*>(p), nMin, nMax);
}

void CZone::SetBCIJKMin(qint64 nId, const IVector3D& nMin)
{
    // The other corner is read back and handed on, so that one method does the storing and moves
    // the selectables. An unchanged corner ends here.
    if (GetBCIds().contains(nId) && GetBCIJKMin(nId) != nMin)
        SetBCRange(nId, nMin, GetBCIJKMax(nId));
}

void CZone::SetBCIJKMax(qint64 nId, const IVector3D& nMax)
{
    if (GetBCIds().contains(nId) && GetBCIJKMax(nId) != nMax)
        SetBCRange(nId, GetBCIJKMin(nId), nMax);
}

// The reader's default is 0 while the writers use KovraNotSetInt: a stored face 0 keeps its key,
// and a group without the key reads as face 0 too.
qint64 CZone::GetBCFace(qint64 nId) const
{
    return GetInt(BoundaryGroup(nId) + ".FaceIndex", 0);
}

qint64 CZone::GetBCType(qint64 nId) const
{
    return GetInt(BoundaryGroup(nId) + ".BCType", 0);
}

qint64 CZone::GetBCPriority(qint64 nId) const
{
    return GetInt(BoundaryGroup(nId) + ".Priority", 0);
}

IVector3D CZone::GetBCIJKMin(qint64 nId) const
{
    return ReadRangeMin(BoundaryGroup(nId));
}

IVector3D CZone::GetBCIJKMax(qint64 nId) const
{
    return ReadRangeMax(BoundaryGroup(nId));
}

double CZone::GetBCParameter(qint64 nId, const QString& sName) const
{
    // For condition 3 and "Vx" the path is "BC.3.Parameter.Vx"; a parameter that is not set comes
    // back as 999999.
    return GetDouble(QString("%1.Parameter.%2").arg(BoundaryGroup(nId), sName), KovraNotSet);
}

// The manager narrows by view, item and mask, the cast by type, and the index by condition. No
// stored key is read, so the selectables of a condition whose group is already removed are still
// found.
QList<ISelectable*> CZone::GetBCSelectables(qint64 nViewId, qint64 nId) const
{
    QList<ISelectable*> qList;
    for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesOfItem(nViewId, GetSimulationId(), GetId(),
                                                                               BCMask))
        if (auto* pBC = dynamic_cast<CKovraBCSelectable*>(p))
            if (pBC->GetBCIndex() == nId)
                qList.append(p);
    return qList;
}

void CZone::UpdateBCSelectables(qint64 nViewId, qint64 nId)
{
    if (nViewId == -1) {
        // The views are taken one by one, since both the existing selectable and the parent it
        // hangs on belong to a single view.
        for (qint64 nView : BoundaryViews(GetSimulationId()))
            UpdateBCSelectables(nView, nId);
        return;
    }
    const QList<ISelectable*> qFound = GetBCSelectables(nViewId, nId);
    // When several selectables carry the id, the first is refreshed, the same choice
    // RefreshGroupSelectables makes.
    RefreshBCSelectable(nViewId, nId, qFound.isEmpty() ? nullptr : static_cast<CKovraBCSelectable*>(qFound.first()),
                        GetMainSelectable(nViewId));
}

void CZone::RefreshBCSelectable(qint64 nViewId, qint64 nId, CKovraBCSelectable* pBC, ISelectable* pMain)
{
    // One look-up of the group, then its own keys (read before any
    // selectable is touched).
    const CDataPack& qGroup = GroupOf(*this, BoundaryGroup(nId));
    // An id without a group reads from the empty pack: face 0, type 0, whole block.
    const qint64 nFace = qGroup.GetInt(QStringLiteral("FaceIndex"), 0);
    const qint64 nType = qGroup.GetInt(QStringLiteral("BCType"), 0);
    const IVector3D nMin = GroupRangeMin(qGroup);
    const IVector3D nMax = GroupRangeMax(qGroup);
    if (pBC) {
        pBC->SetFaceCode(nFace);
        pBC->SetBCType(int(nType));
        PlaceBoundaryRange(pBC, nMin, nMax);
    } else {
        pBC = new CKovraBCSelectable(BCMask, GetSimulationId(), nViewId, GetId(), int(nFace), int(nType), nId, true);
        // A new condition covers its whole face: one whose group says the
        // same stands where the setters would leave it (they would place its
        // partner again where it is and tell of three changes that are none).
        if (!pBC->IsMadeAt(nMin, nMax))
            PlaceBoundaryRange(pBC, nMin, nMax);
    }
    // A view may have no main selectable yet. The condition then stays without this parent until
    // CreateMainSelectable refreshes it with one.
    if (pMain)
        pBC->SetParent(pMain, true);
}

void CZone::RemoveBCSelectables(qint64 nViewId, qint64 nId)
{
    for (ISelectable* p : GetBCSelectables(nViewId, nId))
        CSelectableManager::Instance()->UnregisterSelectable(p, true);
}

// ---------------------------------------------------------------------------
// Envelopes

qint64 CZone::AddEnvelope(const IVector3D& nMin, const IVector3D& nMax, bool bCreateSelectables)
{
    const qint64 nId = NextGroupId("Envelope");
    // The group is made whole, then stored: what the usage and
    // SetEnvelopeRange would write, in their order.
    CDataPack qGroup;
    qGroup.SetStringMode(IsStringMode());
    // The value 0 is stored because the default is KovraNotSetInt. This key keeps the group from
    // being empty when the envelope covers the whole block and leaves no range keys.
    qGroup.SetInt("Usage", 0, KovraNotSetInt);
    // The group has no range keys yet, so this asks whether the box differs from the whole block.
    // On 65 x 33 x 17 points the box (1,1,1) to (65,33,17) is not moved and stores just "Usage".
    const bool bMoved = GroupRangeMin(qGroup) != nMin || GroupRangeMax(qGroup) != nMax;
    if (bMoved)
        StoreGroupRange(qGroup, nMin, nMax);
    PutGroup(*this, QStringLiteral("Envelope"), QString::number(nId), qGroup);
    // Serves selectables that already carry this id; new ones are made further down and read their
    // corners from the stored group.
    if (bMoved)
        for (ISelectable* p : GetEnvelopeSelectables(-1, nId)) {
            auto* pEnvelope = static_cast<CKovraEnvelopeSelectable*>(p);
            pEnvelope->SetIJKMin(GroupRangeMin(qGroup));
            pEnvelope->SetIJKMax(GroupRangeMax(qGroup));
        }
    if (bCreateSelectables)
        UpdateEnvelopeSelectables(-1, nId);
    return nId;
}

// The subject list is part of the group and is copied with the box. An unknown id gives -1 and
// changes nothing.
qint64 CZone::DuplicateEnvelope(qint64 nId)
{
    if (!GetEnvelopeIds().contains(nId))
        return -1;
    const qint64 nNew = NextGroupId("Envelope");
    SetPack(EnvelopeGroup(nNew), GetPack(EnvelopeGroup(nId)));
    UpdateEnvelopeSelectables(-1, nNew);
    return nNew;
}

void CZone::DeleteEnvelope(qint64 nId)
{
    if (!GetEnvelopeIds().contains(nId))
        return;
    RemovePack(EnvelopeGroup(nId));
    RemoveEnvelopeSelectables(-1, nId);
}

void CZone::SetEnvelopeRange(qint64 nId, const IVector3D& nMin, const IVector3D& nMax)
{
    if (!GetEnvelopeIds().contains(nId))
        return;
    // From here on the work is that of SetBCRange under an "Envelope" path: compare with defaults
    // included, store, then move the selectables in the views.
    const QString sGroup = EnvelopeGroup(nId);
    if (ReadRangeMin(sGroup) == nMin && ReadRangeMax(sGroup) == nMax)
        return;
    StoreRange(sGroup, nMin, nMax);
    for (ISelectable* p : GetEnvelopeSelectables(-1, nId)) {
        auto* pEnvelope = static_cast<CKovraEnvelopeSelectable*>(p);
        pEnvelope->SetIJKMin(ReadRangeMin(sGroup));
        pEnvelope->SetIJKMax(ReadRangeMax(sGroup));
    }
}

void CZone::SetEnvelopeIJKMin(qint64 nId, const IVector3D& nMin)
{
    if (GetEnvelopeIds().contains(nId) && GetEnvelopeIJKMin(nId) != nMin)
        SetEnvelopeRange(nId, nMin, GetEnvelopeIJKMax(nId));
}

void CZone::SetEnvelopeIJKMax(qint64 nId, const IVector3D& nMax)
{
    if (GetEnvelopeIds().contains(nId) && GetEnvelopeIJKMax(nId) != nMax)
        SetEnvelopeRange(nId, GetEnvelopeIJKMin(nId), nMax);
}

IVector3D CZone::GetEnvelopeIJKMin(qint64 nId) const
{
    return ReadRangeMin(EnvelopeGroup(nId));
}

IVector3D CZone::GetEnvelopeIJKMax(qint64 nId) const
{
    return ReadRangeMax(EnvelopeGroup(nId));
}

qint64 CZone::FindEnvelope(const IVector3D& nMin, const IVector3D& nMax) const
{
    // Both corners are compared as read, so an envelope without range keys matches the box from
    // (1,1,1) to the block's dimensions. Two envelopes with equal boxes give the one listed first.
    for (qint64 nId : GetEnvelopeIds())
        if (GetEnvelopeIJKMin(nId) == nMin && GetEnvelopeIJKMax(nId) == nMax)
            return nId;
    return -1;
}

QList<ISelectable*> CZone::GetEnvelopeSelectables(qint64 nViewId, qint64 nId) const
{
    QList<ISelectable*> qList;
    for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesOfItem(nViewId, GetSimulationId(), GetId(),
                                                                               EnvelopeMask))
        if (auto* pEnvelope = dynamic_cast<CKovraEnvelopeSelectable*>(p))
            if (pEnvelope->GetEnvelopeIndex() == nId)
                qList.append(p);
    return qList;
}

void CZone::UpdateEnvelopeSelectables(qint64 nViewId, qint64 nId)
{
    if (nViewId == -1) {
        for (qint64 nView : BoundaryViews(GetSimulationId()))
            UpdateEnvelopeSelectables(nView, nId);
        return;
    }
    const QList<ISelectable*> qFound = GetEnvelopeSelectables(nViewId, nId);
    RefreshEnvelopeSelectable(nViewId, nId,
                              qFound.isEmpty() ? nullptr : static_cast<CKovraEnvelopeSelectable*>(qFound.first()),
                              GetMainSelectable(nViewId));
}

void CZone::RefreshEnvelopeSelectable(qint64 nViewId, qint64 nId, CKovraEnvelopeSelectable* pEnvelope,
                                      ISelectable* pMain)
{
    const CDataPack& qGroup = GroupOf(*this, EnvelopeGroup(nId));
    const IVector3D nMin = GroupRangeMin(qGroup);
    const IVector3D nMax = GroupRangeMax(qGroup);
    if (pEnvelope) {
        pEnvelope->SetIJKMin(nMin);
        pEnvelope->SetIJKMax(nMax);
    } else {
        // The constructor takes both corners, so a new envelope needs no placing afterwards,
        // whereas a new condition starts on its whole face.
        pEnvelope =
            new CKovraEnvelopeSelectable(EnvelopeMask, GetSimulationId(), nViewId, GetId(), nMin, nMax, nId, true);
    }
    if (pMain)
        pEnvelope->SetParent(pMain, true);
}

void CZone::RemoveEnvelopeSelectables(qint64 nViewId, qint64 nId)
{
    for (ISelectable* p : GetEnvelopeSelectables(nViewId, nId))
        CSelectableManager::Instance()->UnregisterSelectable(p, true);
}

// ---------------------------------------------------------------------------
// The zone's selectables in a view

void CZone::CreateMainSelectable(qint64 nViewId)
{
    if (nViewId == -1) {
        for (qint64 nView : BoundaryViews(GetSimulationId()))
            CreateMainSelectable(nView);
        return;
    }
    // The base class comes first: the main selectable fetched on the next line is the parent that
    // the faces, conditions and envelopes below are attached to.
    CKovraItem::CreateMainSelectable(nViewId);
    ISelectable* pMain = GetMainSelectable(nViewId);
    if (pMain) {
        pMain->SetCanCalculatePlaneIntersection(true);
        pMain->SetCanCalculateScalarExtreme(true);
        pMain->SetCanCalculateISOSurface(true);
    }

    const QList<CSurfaceSelectable*> qFaces = BoundarySurfaces(nViewId, GetSimulationId(), GetId(), FaceMask);
    if (qFaces.isEmpty()) {
        // The six faces are made together, and solely when the view has none; otherwise the
        // existing ones are reused and keep their drawables.
        for (int nFace = 0; nFace < 6; ++nFace) {
            auto* pFace = new CFaceSelectable(FaceMask, GetSimulationId(), nViewId, GetId(), nFace, true);
            if (pMain)
                pMain->AddChild(pFace, false);
        }
    } else {
        for (CSurfaceSelectable* pFace : qFaces) {
            // Lower corner 1 can never lie above the current upper corner, so two calls are enough
            // here and the lower one need not be set again as in PlaceBoundaryRange.
            pFace->SetRangeMinIJK(IVector3D(1, 1, 1));
            pFace->SetRangeMaxIJK(GetDimensions());
            // Writing the face's own code back after the range was widened to the block lays it on
            // its side of the present grid, which may have other dimensions than before.
            pFace->SetFaceCode(pFace->GetFaceCode());
            if (pMain)
                pMain->AddChild(pFace, false);
        }
    }

    // The condition and envelope selectables of the view, each kind found once.
    RefreshGroupSelectables<CKovraBCSelectable>(
        nViewId, GetSimulationId(), GetId(), BCMask, GetBCIds(),
        [](const CKovraBCSelectable* p) { return p->GetBCIndex(); },
        [&](qint64 nId, CKovraBCSelectable* p) { RefreshBCSelectable(nViewId, nId, p, pMain); });
    RefreshGroupSelectables<CKovraEnvelopeSelectable>(
        nViewId, GetSimulationId(), GetId(), EnvelopeMask, GetEnvelopeIds(),
        [](const CKovraEnvelopeSelectable* p) { return p->GetEnvelopeIndex(); },
        [&](qint64 nId, CKovraEnvelopeSelectable* p) { RefreshEnvelopeSelectable(nViewId, nId, p, pMain); });
}

// ---------------------------------------------------------------------------
// Reversed index directions and component fractions

void CZone::ConvertBoundaryIndices(bool bOutputRanges, const QVector<CItem*>* pForcings)
{
    const IVector3D n = GetDimensions();
    const IVector3D nConvert = GetGridConvert();
    ISimulation* pSimulation = GetSimulation();
    if (!pSimulation)
        return;
    // May be null for a simulation of another kind; conditions, envelopes and forcings are
    // converted all the same, and just the output ranges need this type.
    auto* pKovra = dynamic_cast<CKovraSimulation*>(pSimulation);
    // The ids are collected once. A group may be removed while the axes are worked through, so the
    // loops look each one up again and pass over those that are gone.
    const QVector<qint64> qBCIds = GetBCIds();
    const QVector<qint64> qEnvelopeIds = GetEnvelopeIds();
    for (int d = 0; d < 3; ++d) {
        if (nConvert[d] == 0)
            continue;
        // Each group is read and written back whole; its selectables follow
        // as the setters would move them. False when the range lies still.
        const auto fnReverse = [&](CDataPack& qGroup, const QString& sGroup, IVector3D& nMin, IVector3D& nMax) {
            const IVector3D nOldMin = GroupRangeMin(qGroup);
            const IVector3D nOldMax = GroupRangeMax(qGroup);
            nMin = nOldMin;
            nMax = nOldMax;
            // Point p becomes n - p + 1, and the corners swap roles so that the lower stays the
            // lower. With n = 10 the range 2..4 becomes 7..9, and reversing again gives 10 - 9 + 1
            // = 2 and 10 - 7 + 1 = 4.
            nMin[d] = n[d] - nOldMax[d] + 1;
            nMax[d] = n[d] - nOldMin[d] + 1;
            // A range placed evenly about the middle does not move: with n = 10 both 1..10 and
            // 4..7 map onto themselves.
            if (nMin == nOldMin && nMax == nOldMax)
                return false;
            StoreGroupRange(qGroup, nMin, nMax);
            // With n = 10 the range 6..10 becomes 1..5, which swaps a start key for an end key.
            // Should the group end up with no keys, it is removed and the reference qGroup must
            // not be used again; the callers go on with the copies nMin and nMax.
            if (qGroup.IsEmpty())
                RemovePack(sGroup);
            return true;
        };
        for (qint64 nId : qBCIds) {
            CDataPack* pGroup = FindPack(BoundaryGroup(nId));
            if (!pGroup)
                continue;
            const qint64 nFace = pGroup->GetInt("FaceIndex", 0);
            // Faces 2 and 3 belong to axis 1: when J is reversed, a condition on face 2 moves to
            // face 3. One on face 4 keeps its face then and has its J range reversed further down.
            if (nFace / 2 == d) {
                // The range lies across the axis: unchanged.
                pGroup->SetInt("FaceIndex", OppositeFace(nFace), KovraNotSetInt);
                for (ISelectable* p : GetBCSelectables(-1, nId))
                    static_cast<CKovraBCSelectable*>(p)->SetFaceCode(OppositeFace(nFace));
                continue;
            }
            IVector3D nMin, nMax;
            if (!fnReverse(*pGroup, BoundaryGroup(nId), nMin, nMax))
                continue;
            for (ISelectable* p : GetBCSelectables(-1, nId))
                PlaceBoundaryRange(static_cast<CKovraBCSelectable*>(p), nMin, nMax);
        }
        // An envelope is a box without a face, so it is turned along every reversed axis.
        for (qint64 nId : qEnvelopeIds) {
            CDataPack* pGroup = FindPack(EnvelopeGroup(nId));
            if (!pGroup)
                continue;
            IVector3D nMin, nMax;
            if (!fnReverse(*pGroup, EnvelopeGroup(nId), nMin, nMax))
                continue;
            for (ISelectable* p : GetEnvelopeSelectables(-1, nId)) {
                auto* pEnvelope = static_cast<CKovraEnvelopeSelectable*>(p);
                pEnvelope->SetIJKMin(nMin);
                pEnvelope->SetIJKMax(nMax);
            }
        }
        // Forcings name the zone by id and index range. A caller converting
        // many zones passes the forcings once.
        for (CItem* pItem : pForcings ? *pForcings : pSimulation->GetItems(5))
            if (auto* pForcing = dynamic_cast<CKovraItem*>(pItem))
                pForcing->ReverseZoneIndex(GetId(), d);
        if (pKovra && bOutputRanges)
            pKovra->GetSolver().ConvertZoneOutputRanges(GetId(), d);
    }
    // The last writes of the groups when a log is read: what zones read
    // alike hold the same shares one record again.
    ShareGroupRecords(*this);
}

double CZone::GetMulvComponentFraction(const CSolver& qSolver, qint64 nComponent)
{
    return qSolver.GetMulvComponentFraction(nComponent);
}

void CZone::ResetBCComponentFractions(qint64 nId)
{
    CKovraSimulation* pSimulation = GetKovraSimulation();
    // Fractions are stored only for a condition that exists; without the test an unknown id would
    // leave "BCComp" keys that belong to no condition.
    if (!pSimulation || !GetBCIds().contains(nId))
        return;
    const CSolver& qSolver = pSimulation->GetSolver();
    // One key per active component, for example "BCComp.3.2.Data" for condition 3 and component 2.
    // Values stored there before are overwritten.
    for (qint64 nComponent : qSolver.GetMulvActiveIds())
        SetDouble(QString("BCComp.%1.%2.Data").arg(nId).arg(nComponent),
                  GetMulvComponentFraction(qSolver, nComponent), KovraNotSet);
}

// ---------------------------------------------------------------------------
// View state

SZoneViewState CZone::CollectViewState(qint64 nViewId, bool bJson) const
{
    SZoneViewState sState;
    // Saved with the state so that ApplyViewState can fit the stored surface indices when the grid
    // has other dimensions by then.
    sState.nDimensions = GetDimensions();
    CSelectableManager* pManager = CSelectableManager::Instance();
    // Fills one of the two drawable fields, bytes or JSON, by the flag. ApplyViewState has to be
    // called with the same flag, since it reads the matching field and passes over the other.
    const auto Entry = [bJson](ISelectable* p, qint64 nKey) {
        SZoneSelectableState e;
        e.nKey = nKey;
        if (bJson)
            e.qJsonDrawables = CSelectable::WriteDrawableStates(p);
        else
            e.qDrawables = p->SaveDrawableStates();
        return e;
    };
    // Faces are keyed by face code, conditions and envelopes by their id, so the order in which
    // they are saved does not matter when they are applied.
    for (CSurfaceSelectable* p : BoundarySurfaces(nViewId, GetSimulationId(), GetId(), FaceMask))
        sState.qFaces.append(Entry(p, p->GetFaceCode()));
    for (ISelectable* p : pManager->GetSelectablesOfItem(nViewId, GetSimulationId(), GetId(), BCMask))
        if (auto* pBC = dynamic_cast<CKovraBCSelectable*>(p))
            sState.qBCs.append(Entry(p, pBC->GetBCIndex()));
    for (ISelectable* p : pManager->GetSelectablesOfItem(nViewId, GetSimulationId(), GetId(), EnvelopeMask))
        if (auto* pEnvelope = dynamic_cast<CKovraEnvelopeSelectable*>(p))
            sState.qEnvelopes.append(Entry(p, pEnvelope->GetEnvelopeIndex()));
    // Free surfaces have no key of their own. They are saved in the manager's order with
    // direction, value and range, which is enough to make them anew.
    for (CSurfaceSelectable* p : BoundarySurfaces(nViewId, GetSimulationId(), GetId(), SurfaceMask)) {
        SZoneSurfaceState e;
        e.nDirection = p->GetConstantDirection();
        e.nValue = p->GetConstantValue();
        e.nMin = p->GetRangeMinIJK();
        e.nMax = p->GetRangeMaxIJK();
        if (bJson)
            e.qJsonDrawables = CSelectable::WriteDrawableStates(p);
        else
            e.qDrawables = p->SaveDrawableStates();
        sState.qSurfaces.append(e);
    }
    return sState;
}

// Applies faces, then conditions and envelopes, then free surfaces. The first drawable state that
// cannot be read ends the work with false, and what was applied up to there stays.
bool CZone::ApplyViewState(const SZoneViewState& sState, qint64 nViewId, double dVersion, bool bJson)
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    const auto Load = [&](ISelectable* p, const QByteArray& qBytes, const QJsonArray& qJson) {
        return bJson ? CSelectable::ReadDrawableStates(p, qJson, dVersion) : p->LoadDrawableStates(qBytes, dVersion);
    };

    QMap<qint64, CSurfaceSelectable*> qFaces;
    for (CSurfaceSelectable* p : BoundarySurfaces(nViewId, GetSimulationId(), GetId(), FaceMask))
        qFaces.insert(p->GetFaceCode(), p);
    for (const SZoneSelectableState& e : sState.qFaces) {
        CSurfaceSelectable* p = qFaces.value(e.nKey, nullptr);
        // Stricter than for conditions: a stored face that is not in the view fails the whole
        // call. CreateMainSelectable has to have run for the view before a state with faces is
        // applied.
        if (!p || !Load(p, e.qDrawables, e.qJsonDrawables))
            return false;
    }

    // Conditions, then envelopes: stored ids that are gone are passed over,
    // and selectables that the state does not name are dropped.
    for (int nKind = 0; nKind < 2; ++nKind) {
        QMap<qint64, ISelectable*> qByKey;
        for (ISelectable* p : pManager->GetSelectablesOfItem(nViewId, GetSimulationId(), GetId(),
                                                             nKind == 0 ? BCMask : EnvelopeMask)) {
            if (auto* pBC = dynamic_cast<CKovraBCSelectable*>(p); pBC && nKind == 0)
                qByKey.insert(pBC->GetBCIndex(), p);
            else if (auto* pEnvelope = dynamic_cast<CKovraEnvelopeSelectable*>(p); pEnvelope && nKind == 1)
                qByKey.insert(pEnvelope->GetEnvelopeIndex(), p);
        }
        QSet<qint64> qMatched;
        for (const SZoneSelectableState& e : nKind == 0 ? sState.qBCs : sState.qEnvelopes) {
            // With conditions 1, 2 and 3 in the view and 1, 3 and 9 in the state, 1 and 3 are
            // loaded, 9 is skipped and 2 loses its selectable in this view. The zone's keys for
            // condition 2 stay.
            ISelectable* p = qByKey.value(e.nKey, nullptr);
            if (!p)
                continue;
            if (!Load(p, e.qDrawables, e.qJsonDrawables))
                return false;
            qMatched.insert(e.nKey);
        }
        for (auto it = qByKey.cbegin(); it != qByKey.cend(); ++it)
            if (!qMatched.contains(it.key()))
                pManager->UnregisterSelectable(it.value(), true);
    }

    const IVector3D nNow = GetDimensions();
    const QList<CSurfaceSelectable*> qSurfaces =
        BoundarySurfaces(nViewId, GetSimulationId(), GetId(), SurfaceMask);
    // Matched by position: with two surfaces in the view and three in the state, the first two are
    // reused and the third is made.
    for (int n = 0; n < sState.qSurfaces.size(); ++n) {
        const SZoneSurfaceState& e = sState.qSurfaces[n];
        const IVector3D nValue = BlockStore::FitIndices(e.nValue, sState.nDimensions, nNow);
        const IVector3D nMin = BlockStore::FitIndices(e.nMin, sState.nDimensions, nNow);
        const IVector3D nMax = BlockStore::FitIndices(e.nMax, sState.nDimensions, nNow);
        CSurfaceSelectable* p = nullptr;
        if (n < qSurfaces.size()) {
            p = qSurfaces[n];
            // A reused surface may have had another direction, so that is set before the range and
            // the value.
            p->SetConstantDirection(e.nDirection);
            PlaceBoundaryRange(p, nMin, nMax);
        } else {
            // The direction is used as an index here: it picks, from the three fitted values, the
            // one the new surface is held at.
            p = new CSurfaceSelectable(SurfaceMask, GetSimulationId(), nViewId, GetId(), e.nDirection,
                                       nValue[e.nDirection], nMin, nMax, true);
        }
        // Set for reused and new surfaces alike, with all three components; the constructor was
        // given just the one along the direction.
        p->SetConstantValue(nValue);
        if (!Load(p, e.qDrawables, e.qJsonDrawables))
            return false;
    }
    // Removes what the state has no entry for: three surfaces against one stored drops positions 2
    // and 1. The list was taken before new surfaces were made, so those are not in it.
    for (int n = qSurfaces.size() - 1; n >= sState.qSurfaces.size(); --n)
        pManager->UnregisterSelectable(qSurfaces[n], true);
    return true;
}

QByteArray CZone::GetViewState(qint64 nViewId) const
{
    // A state belongs to a single view, so -1, which elsewhere stands for every view, gives an
    // empty result here and false in the setters.
    if (nViewId == -1)
        return QByteArray();
    return WriteZoneViewState(CollectViewState(nViewId, false));
}

bool CZone::SetViewState(qint64 nViewId, const QByteArray& qState)
{
    // Passes on to the overload with the arguments in the other order, state before view, and with
    // version 1.0 for callers that have none to give.
    return SetViewState(qState, nViewId, 1.0);
}

bool CZone::SetViewState(const QByteArray& qState, qint64 nViewId, double dVersion)
{
    if (nViewId == -1)
        return false;
    // Read whole before anything changes.
    SZoneViewState sState;
    if (!ReadZoneViewState(qState, sState))
        return false;
    return ApplyViewState(sState, nViewId, dVersion, false);
}

QJsonObject CZone::WriteDisplayState(qint64 nViewId) const
{
    if (nViewId == -1)
        return QJsonObject();
    return ZoneViewStateToJson(CollectViewState(nViewId, true));
}

bool CZone::ReadDisplayState(const QJsonObject& qState, qint64 nViewId)
{
    return ReadDisplayState(qState, nViewId, 1.0);
}

bool CZone::ReadDisplayState(const QJsonObject& qState, qint64 nViewId, double dVersion)
{
    // The JSON reader hands back a state and reports no failure, so apart from view -1 a false
    // answer comes from ApplyViewState, where the view may already be changed in part.
    if (nViewId == -1)
        return false;
    return ApplyViewState(ZoneViewStateFromJson(qState), nViewId, dVersion, true);
}
