/*
 * Implements the tree items of a simulation, whose links to parent, children and dependent items
 * are ids held in the item's data pack. ItemServices turns an id into an item when it is needed,
 * and an id that finds nothing is skipped. A child's parent id and its parent's child list are
 * kept in step by AddChild, RemoveChild and SetParentId, which call one another; each stores its
 * own side first, so that a call back finds nothing left to do. The selectables of each view are
 * linked along the same tree, and the recursive walks are guarded against loops.
 */
#include "core/item.h"

#include "core/itemservices.h"
#include "core/packrelease.h"
#include "core/streambytes.h"
#include "core/userprompt.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QHash>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace {

// The tree links are ordinary pack values under these names, so they travel with the pack when an
// item is serialized.
const char* const s_szParentId = "#ParentId";
const char* const s_szChildIdList = "#ChildIdList";
const char* const s_szDependedItemIdList = "#DependedItemIdList";

// Marks an item as being inside one recursive walk of the item tree, so that
// a cycle read from a damaged file visits each item once instead of
// recursing without end. Items live on the GUI thread only.
class CWalkGuard
{
public:
    // m_bEntered is settled before the item is inserted, so it tells whether this guard is the one
    // that marked it. A caller whose guard did not enter has met a loop and must turn back.
    CWalkGuard(QSet<const CItem*>& qActive, const CItem* pItem)
        : m_qActive(qActive)
        , m_pItem(pItem)
        , m_bEntered(!qActive.contains(pItem))
    {
        if (m_bEntered)
            m_qActive.insert(pItem);
    }
    // Only the guard that marked the item unmarks it; an inner guard on the same item must leave
    // the outer walk's mark. An item under two branches is therefore visited in both.
    ~CWalkGuard()
    {
        if (m_bEntered)
            m_qActive.remove(m_pItem);
    }
    bool IsEntered() const { return m_bEntered; }

private:
    QSet<const CItem*>& m_qActive;
    const CItem* m_pItem;
    bool m_bEntered;
};

// One set for each kind of walk: a child walk started inside a signature walk must not take the
// outer walk's items for a loop.
thread_local QSet<const CItem*> t_qChildWalk;
thread_local QSet<const CItem*> t_qSignatureWalk;
thread_local QSet<const CItem*> t_qTransformWalk;

// Bytes compared as unsigned values over the common length, then the
// shorter array first.
int CompareBytes(const QByteArray& a, const QByteArray& b)
{
    // Bytes 01 FF sort after 01 02, and "ab" sorts before "abc". With no common bytes memcmp is
    // not called and the lengths decide.
    const int nCommon = qMin(a.size(), b.size());
    const int n = nCommon > 0 ? std::memcmp(a.constData(), b.constData(), size_t(nCommon)) : 0;
    if (n != 0)
        return n;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Reads a text list without trusting its count for an allocation.
void ReadStringList(QDataStream& s, QStringList& qList)
{
    qList.clear();
    quint32 nCount = 0;
    s >> nCount;
    for (quint32 i = 0; i < nCount && s.status() == QDataStream::Ok; ++i) {
        QString sText;
        s >> sText;
        if (s.status() != QDataStream::Ok)
            break;
        qList.append(sText);
    }
    // A list that breaks off is dropped whole, so callers never see part of one.
    if (s.status() != QDataStream::Ok)
        qList.clear();
}

// Whether pCandidate is pSelectable itself or one of its ancestors.
bool IsSelfOrAncestor(const ISelectable* pSelectable, const ISelectable* pCandidate)
{
    QSet<const ISelectable*> qSeen;
    // qSeen ends the climb if the parent links form a loop. A null start gives false.
    for (const ISelectable* p = pSelectable; p && !qSeen.contains(p); p = ItemServices().Parent(p)) {
        if (p == pCandidate)
            return true;
        qSeen.insert(p);
    }
    return false;
}

} // namespace

SItemServices& ItemServices()
{
    static SItemServices s_sServices;
    return s_sServices;
}

CItem::CItem() = default;

CItem::~CItem()
{
    ItemServices().UnregisterSelectables(m_nSimulationId, m_nId);
    // Within a bulk removal the pack's values are freed by a worker.
    CPackRelease::TakeOver(*this);
}

void CItem::CopyFrom(const CDataPack& o)
{
    if (!dynamic_cast<const CItem*>(&o)) {
        CDataPack::CopyFrom(o);
        return;
    }
    // The round trip through bytes also brings over the source's simulation id and item id, so
    // both items answer to one id until the copy gets its own.
    QByteArray qData = o.Serialize();
    Deserialize(qData, -1.0);
}

QByteArray CItem::Serialize() const
{
    // As a data stream writes them, into an array sized once (a snapshot of
    // a case of many zones writes one for each).
    const IVector3D nDimensions = GetDimensions();
    return CStreamBytes::Write([&](CStreamBytes& w) { WriteItemFields(w, nDimensions); });
}

void CItem::PutItemSerialized(CStreamBytes& w) const
{
    const IVector3D nDimensions = GetDimensions();
    w.PutNested([&](CStreamBytes& n) { WriteItemFields(n, nDimensions); });
}

// The order of fields here is the format that Deserialize reads back, with the pack first as a
// byte array of its own. A field added or moved here needs the same change there.
void CItem::WriteItemFields(CStreamBytes& w, const IVector3D& nDimensions) const
{
    // The pack in place, not copied from an array of its own.
    CDataPack::PutSerialized(w);
    for (qint64 n : {GetSimulationId(), GetId(), GetInnerId(), GetType(), GetSubType(), GetSelectableMask()})
        w.Put(n);
    w.PutList(m_qColumnTexts);
    for (qint64 n : {GetColumnCount(), nDimensions.i, nDimensions.j, nDimensions.k})
        w.Put(n);
}

bool CItem::Deserialize(QByteArray& qData, double dVersion)
{
    QDataStream s(qData);
    QByteArray qPack;
    s >> qPack;
    // When the pack cannot be read, the item's own fields keep their values.
    if (!CDataPack::Deserialize(qPack, dVersion))
        return false;
    s >> m_nSimulationId >> m_nId >> m_nInnerId >> m_nType >> m_nSubType >> m_nSelectableMask;
    ReadStringList(s, m_qColumnTexts);
    s >> m_nColumnCount >> m_nDimensions.i >> m_nDimensions.j >> m_nDimensions.k;
    return true;
}

bool CItem::CopyLinkedDataFrom(const CItem*)
{
    return false;
}

QByteArray CItem::GetLinkKey() const
{
    return QByteArray();
}

void CItem::InitialiseData()
{
}

void CItem::SetSimulationClosing(bool bClosing)
{
    SetBool("IsSimulationClosing", bClosing, false);
}

bool CItem::IsSimulationClosing() const
{
    return GetBool("IsSimulationClosing", false);
}

QByteArray CItem::GetViewState(qint64) const
{
    return QByteArray();
}

bool CItem::SetViewState(qint64, const QByteArray&)
{
    return true;
}

QJsonObject CItem::WriteDisplayState(qint64) const
{
    return QJsonObject();
}

bool CItem::ReadDisplayState(const QJsonObject&, qint64)
{
    return true;
}

void CItem::SetText(int nColumn, const QString& sText)
{
    if (nColumn < 0)
        return;
    // Setting column 2 of an item without texts stores two empty texts before it. The column count
    // is a separate field and is not raised here.
    while (m_qColumnTexts.size() < nColumn + 1)
        m_qColumnTexts.append(QString());
    m_qColumnTexts[nColumn] = sText;
}

QString CItem::GetText(int nColumn) const
{
    if (nColumn < 0 || nColumn >= m_qColumnTexts.size())
        return QString();
    return m_qColumnTexts[nColumn];
}

void CItem::SetLinked(bool bLinked)
{
    SetBool("IsLinked", bLinked, false);
}

bool CItem::IsLinked() const
{
    return GetBool("IsLinked", false);
}

QString CItem::GetDisplayText() const
{
    QString sText = GetText(0);
    const qint64 nCount = GetColumnCount();
    // The first empty column ends the text: "Zone", "Inlet", "", "x" with four columns gives "Zone
    // @ Inlet".
    for (qint64 i = 1; i < nCount; ++i) {
        const QString sColumn = GetText(int(i));
        if (sColumn.isEmpty())
            break;
        sText += QString(" @ %1").arg(sColumn);
    }
    return sText;
}

QByteArray CItem::GetLinkGroup() const
{
    return QByteArray();
}

QByteArray CItem::GetLinkSignature() const
{
    // An empty signature is not remembered as a result: it is worked out again at each call until
    // a child has one.
    if (!m_qLinkSignatureCache.isEmpty())
        return m_qLinkSignatureCache;
    CWalkGuard qGuard(t_qSignatureWalk, this);
    if (!qGuard.IsEntered())
        return QByteArray();
    const QVector<qint64> qChildIds = GetChildIds(-1, false);
    ISimulation* pSimulation = GetSimulation();
    if (qChildIds.isEmpty() || !pSimulation)
        return m_qLinkSignatureCache;
    // The children's signatures are sorted by their bytes, so two items whose children match in a
    // different order get equal signatures. Children without a signature do not count, and equal
    // signatures are all kept.
    QList<QByteArray> qSorted;
    for (qint64 nId : qChildIds) {
        const CItem* pChild = ItemServices().FindItem(GetSimulationId(), nId);
        if (!pChild)
            continue;
        const QByteArray qSignature = pChild->GetLinkSignature();
        if (qSignature.isEmpty())
            continue;
        int nPos = 0;
        while (nPos < qSorted.size() && CompareBytes(qSorted[nPos], qSignature) <= 0)
            ++nPos;
        qSorted.insert(nPos, qSignature);
    }
    if (!qSorted.isEmpty()) {
        QDataStream s(&m_qLinkSignatureCache, QIODevice::WriteOnly);
        s << qSorted;
    }
    return m_qLinkSignatureCache;
}

void CItem::ClearLinkCache()
{
    m_qLinkGroupCache.clear();
    m_qLinkSignatureCache.clear();
}

QByteArray CItem::GetKey() const
{
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    s << GetId() << GetType() << GetDisplayText();
    return qKey;
}

bool CItem::MatchesKey(const QByteArray& qKey, qint64 nOffset) const
{
    QDataStream s(qKey);
    qint64 nId = 0;
    s >> nId;
    // The offset covers items renumbered since the key was made: a key with id 12 and an offset of
    // 100 matches item 112, provided type and display text are unchanged.
    if (nId + nOffset != GetId())
        return false;
    qint64 nType = 0;
    s >> nType;
    if (nType != GetType())
        return false;
    QString sText;
    s >> sText;
    return sText == GetDisplayText();
}

bool CItem::IsContainer() const
{
    return GetBool("#IsContainer", false);
}

void CItem::SetContainer(bool bContainer)
{
    SetBool("#IsContainer", bContainer, false);
}

QString CItem::GetDescription() const
{
    return GetString("#Description", QString());
}

void CItem::SetDescription(const QString& sDescription)
{
    SetString("#Description", sDescription, QString());
}

void CItem::SetGridDimensions(const IVector3D& nDimensions)
{
    SetDimensions(nDimensions);
    // Items of one size (the zones of a large case) share the text made last
    // on this thread.
    thread_local IVector3D t_nLast(0, 0, 0);
    thread_local QString t_sLast;
    // The null test makes the first call build the text even for 0 x 0 x 0, which equals the
    // starting t_nLast. Dimensions 3, 4, 5 give "(3 x 4 x 5)".
    if (t_sLast.isNull() || nDimensions != t_nLast) {
        const QLatin1String sTimes(" x ");
        t_sLast = QLatin1Char('(') + QString::number(nDimensions.i) + sTimes + QString::number(nDimensions.j) + sTimes
                  + QString::number(nDimensions.k) + QLatin1Char(')');
        t_nLast = nDimensions;
    }
    SetDescription(t_sLast);
}

qint64 CItem::GetGridType() const
{
    return GetInt("#GridType", 0);
}

void CItem::SetGridType(qint64 nType)
{
    SetInt("#GridType", nType, 0);
}

DMatrix4x4 CItem::GetGridTransform() const
{
    return GetMatrix("Grid.Transform", DMatrix4x4());
}

void CItem::SetGridTransform(const DMatrix4x4& dMatrix)
{
    SetMatrix("Grid.Transform", dMatrix, DMatrix4x4());
}

void CItem::SetGridConvert(const IVector3D& nFlags, bool bApply)
{
    // The flags are stored whether or not they are applied; with bApply false the grid is left as
    // it is. Applying does not look at the flags stored before, so a second call with the same
    // flags flips the axes again.
    SetIVector3D("Grid.Convert", nFlags, IVector3D());
    if (!bApply)
        return;
    if (nFlags.i == 1)
        FlipGridAxis(0);
    if (nFlags.j == 1)
        FlipGridAxis(1);
    if (nFlags.k == 1)
        FlipGridAxis(2);
}

IVector3D CItem::GetGridConvert() const
{
    return GetIVector3D("Grid.Convert", IVector3D());
}

void CItem::SetCellPointTolerance(double dTolerance)
{
    SetDouble("#CellPointTolerance", dTolerance, 999999);
}

double CItem::GetCellPointTolerance() const
{
    return GetDouble(QStringLiteral("#CellPointTolerance"), 0);
}

// Here the transform is only handed down to the children and the item's own selectables are
// invalidated afterwards; nothing is stored. Without a simulation the children cannot be found and
// nothing happens.
void CItem::SetTransform(const STransform& sTransform, bool bFlag)
{
    CWalkGuard qGuard(t_qTransformWalk, this);
    if (!qGuard.IsEntered())
        return;
    ISimulation* pSimulation = GetSimulation();
    if (!pSimulation)
        return;
    for (qint64 nId : GetChildIds(-1, false))
        if (CItem* pChild = ItemServices().FindItem(GetSimulationId(), nId))
            pChild->SetTransform(sTransform, bFlag);
    ItemServices().InvalidateSelectables(GetSimulationId(), GetId());
}

ISelectable* CItem::GetMainSelectable(qint64 nViewId) const
{
    return ItemServices().MainSelectable(nViewId, GetSimulationId(), GetId());
}

void CItem::SelectMainSelectable(qint64 nViewId)
{
    ItemServices().Select(GetMainSelectable(nViewId));
}

void CItem::CreateMainSelectable(qint64 nViewId)
{
    if (nViewId == -1) {
        // Here -1 stands for every view, so a viewer id of -1 is passed over; calling with it
        // would recurse without end.
        for (qint64 nView : ItemServices().ViewerIds(GetSimulationId()))
            if (nView != -1)
                CreateMainSelectable(nView);
        return;
    }
    // A selectable that already exists is refreshed, not made twice. It is connected in both
    // cases, as its parent or children may have gained theirs since.
    if (GetMainSelectable(nViewId))
        RefreshSelectables(-1);
    else
        ItemServices().CreateMainSelectable(GetSelectableMask(), GetSimulationId(), nViewId, GetId());
    ConnectMainSelectable(nViewId);
}

void CItem::DeleteSelectables(qint64 nViewId)
{
    if (nViewId == -1) {
        for (qint64 nView : ItemServices().ViewerIds(GetSimulationId()))
            DeleteSelectables(nView);
        return;
    }
    ItemServices().DeleteSelectables(nViewId, GetSimulationId(), GetId());
}

void CItem::SetParentSelectables(const CItem* pParent)
{
    for (qint64 nView : ItemServices().ViewerIds(GetSimulationId())) {
        ISelectable* pMain = GetMainSelectable(nView);
        if (!pMain)
            return;
        ItemServices().SetParent(pMain, pParent ? pParent->GetMainSelectable(nView) : nullptr);
    }
}

// Links upward and downward, so the selectables of a parent and its children can be created in any
// order: whichever comes later makes the connection.
void CItem::ConnectMainSelectable(qint64 nViewId)
{
    ISimulation* pSimulation = GetSimulation();
    ISelectable* pMain = GetMainSelectable(nViewId);
    if (!pSimulation || !pMain)
        return;
    if (const CItem* pParent = ItemServices().FindItem(GetSimulationId(), GetParentId()))
        if (ISelectable* pParentMain = pParent->GetMainSelectable(nViewId))
            if (!IsSelfOrAncestor(pParentMain, pMain))
                ItemServices().SetParent(pMain, pParentMain);
    for (qint64 nId : GetChildIds(-1, false)) {
        const CItem* pChild = ItemServices().FindItem(GetSimulationId(), nId);
        ISelectable* pChildMain = pChild ? pChild->GetMainSelectable(nViewId) : nullptr;
        // A child list that loops back (damaged file) links no selectable
        // under its own descendant.
        if (pChildMain && !IsSelfOrAncestor(pMain, pChildMain))
            ItemServices().AddChild(pMain, pChildMain);
    }
}

void CItem::RefreshSelectables(qint64 nMask)
{
    ItemServices().UpdateSelectables(GetSimulationId(), GetId(), nMask);
}

qint64 CItem::GetParentId() const
{
    return GetInt(s_szParentId, -1);
}

// Moves the child's side of the link. The early return for an unchanged parent is what ends the
// calls back and forth with RemoveChild. With bStoreOnly just the number is written, and lists and
// selectables stay as they are.
void CItem::SetParentId(qint64 nParentId, bool bStoreOnly)
{
    if (nParentId == GetParentId())
        return;
    if (bStoreOnly) {
        SetInt(s_szParentId, nParentId, 999999);
        return;
    }
    ISimulation* pSimulation = GetSimulation();
    if (!pSimulation) {
        ReportNoSimulation();
        return;
    }
    const qint64 nCurrent = GetParentId();
    if (nCurrent != -1) {
        CItem* pOld = ItemServices().FindItem(GetSimulationId(), nCurrent);
        // The parent is unset before the old parent is told, because RemoveChild calls
        // SetParentId(-1) on this item again; that call then returns at once. Moving from 5 to 9
        // stores -1, takes the item off 5's list, then stores 9.
        SetInt(s_szParentId, -1, 999999);
        if (pOld)
            pOld->RemoveChild(GetId());
    }
    CItem* pNew = ItemServices().FindItem(GetSimulationId(), nParentId);
    SetParentSelectables(pNew);
    // An id that finds no item is stored as -1. The new parent's list is not changed here;
    // AddChild writes it before it calls this.
    SetInt(s_szParentId, pNew ? nParentId : -1, 999999);
}

void CItem::DetachFromParent()
{
    ISimulation* pSimulation = GetSimulation();
    if (!pSimulation) {
        ReportNoSimulation();
        return;
    }
    if (CItem* pParent = ItemServices().FindItem(GetSimulationId(), GetParentId()))
        pParent->RemoveChild(GetId());
}

// Gives the direct children, or with bRecursive the item itself and everything below it, depth
// first. If 1 holds 2 and 3, and 2 holds 4, the recursive result is 1, 2, 4, 3 and the other is 2,
// 3. nType filters what is returned but not where the recursive walk goes.
QVector<qint64> CItem::GetChildIds(qint64 nType, bool bRecursive) const
{
    QVector<qint64> qIds;
    CWalkGuard qGuard(t_qChildWalk, this);
    // Only a recursive call turns back on a loop; asking for direct children in the middle of a
    // walk still works.
    if (bRecursive && !qGuard.IsEntered())
        return qIds;
    if (bRecursive && (nType == -1 || nType == GetType()))
        qIds.append(GetId());
    ISimulation* pSimulation = GetSimulation();
    if (!pSimulation)
        return qIds;
    for (qint64 nId : GetIntVector(s_szChildIdList, QVector<qint64>())) {
        const CItem* pChild = ItemServices().FindItem(GetSimulationId(), nId);
        if (!pChild)
            continue;
        if (bRecursive)
            qIds += pChild->GetChildIds(nType, true);
        else if (nType == -1 || nType == pChild->GetType())
            qIds.append(nId);
    }
    return qIds;
}

void CItem::StoreChildIds(const QVector<qint64>& qChildren)
{
    SetIntVector(s_szChildIdList, qChildren, QVector<qint64>());
    // A container's description shows its child count and replaces any text set before.
    if (IsContainer())
        SetDescription(QString("%1 Item(s)").arg(qChildren.size()));
}

void CItem::AddChild(qint64 nChildId, bool bKeepParent)
{
    // GetChildIds leaves out ids that find no item, so storing this list again also drops them.
    QVector<qint64> qChildren = GetChildIds(-1, false);
    if (qChildren.contains(nChildId))
        return;
    ISimulation* pSimulation = GetSimulation();
    if (!pSimulation) {
        ReportNoSimulation();
        return;
    }
    CItem* pChild = ItemServices().FindItem(GetSimulationId(), nChildId);
    if (!pChild)
        return;
    // The recursive list starts with the child itself, so this refuses both an item as its own
    // child and an ancestor as a child. If 1 holds 2, adding 1 to 2 finds 2 below 1 and stops.
    if (pChild->GetChildIds(-1, true).contains(GetId()))
        return;
    qChildren.append(nChildId);
    StoreChildIds(qChildren);
    // With bKeepParent the child is listed here but not moved: its parent id and its old parent's
    // list stay as they were.
    if (!bKeepParent) {
        pChild->SetParentId(GetId(), false);
        RefreshSelectables(-1);
        m_qLinkSignatureCache.clear();
    }
}

void CItem::RemoveChild(qint64 nChildId)
{
    // The stored list is read directly, because GetChildIds hides ids that find no item and those
    // must be removable too.
    QVector<qint64> qChildren = GetIntVector(s_szChildIdList, QVector<qint64>());
    const int nIndex = qChildren.indexOf(nChildId);
    if (nIndex < 0)
        return;
    qChildren.remove(nIndex);
    // The shorter list is stored before the child is told. SetParentId on the child calls
    // RemoveChild here again, and for an id listed once that call finds it gone and returns.
    StoreChildIds(qChildren);
    ISimulation* pSimulation = GetSimulation();
    if (!pSimulation) {
        ReportNoSimulation();
        return;
    }
    if (CItem* pChild = ItemServices().FindItem(GetSimulationId(), nChildId))
        pChild->SetParentId(-1, false);
    RefreshSelectables(-1);
    m_qLinkSignatureCache.clear();
}

void CItem::AddChildren(const QVector<qint64>& qChildIds, bool bKeepParent)
{
    ISimulation* pSimulation = GetSimulation();
    if (!pSimulation) {
        ReportNoSimulation();
        return;
    }
    QVector<qint64> qChildren = GetChildIds(-1, false);
    // qHeld starts with the present children and grows with each one accepted, so an id given
    // twice is added once.
    QSet<qint64> qHeld(qChildren.cbegin(), qChildren.cend());
    QVector<CItem*> qAdded;
    for (qint64 nId : qChildIds) {
        if (qHeld.contains(nId))
            continue;
        CItem* pChild = ItemServices().FindItem(GetSimulationId(), nId);
        if (!pChild || pChild->GetChildIds(-1, true).contains(GetId()))
            continue;
        qChildren.append(nId);
        qHeld.insert(nId);
        qAdded.append(pChild);
    }
    if (qAdded.isEmpty())
        return;
    StoreChildIds(qChildren);
    if (bKeepParent)
        return;
    // The children leave their old parents together, one list each, as
    // SetParentId has them leave one by one (their parent first unset, so
    // that the removal does not unset it again).
    QHash<qint64, QVector<qint64>> qLeaving;
    // Keeps the old parents in the order they were met, which the hash does not. Children 4 and 5
    // from parent 2 and child 6 from parent 3 give the lists 2: 4, 5 and 3: 6, so each old parent
    // stores its list once.
    QVector<qint64> qOldParents;
    for (CItem* pChild : qAdded) {
        const qint64 nOld = pChild->GetParentId();
        if (nOld == -1 || nOld == GetId())
            continue;
        auto it = qLeaving.find(nOld);
        if (it == qLeaving.end()) {
            it = qLeaving.insert(nOld, {});
            qOldParents.append(nOld);
        }
        it->append(pChild->GetId());
        pChild->SetParentId(-1, true);
    }
    for (qint64 nOld : qAsConst(qOldParents))
        if (CItem* pOld = ItemServices().FindItem(GetSimulationId(), nOld))
            pOld->RemoveChildren(qLeaving.value(nOld));
    // The children that left an old parent now have -1, so this call only links selectables and
    // stores the new id. A child that already named this item returns at once.
    for (CItem* pChild : qAsConst(qAdded))
        pChild->SetParentId(GetId(), false);
    RefreshSelectables(-1);
    m_qLinkSignatureCache.clear();
}

void CItem::RemoveChildren(const QVector<qint64>& qChildIds)
{
    // RemoveChild takes the first entry of an id out: an id named twice
    // takes out two.
    QHash<qint64, int> qGoing;
    for (qint64 nId : qChildIds)
        ++qGoing[nId];
    const QVector<qint64> qOld = GetIntVector(s_szChildIdList, QVector<qint64>());
    QVector<qint64> qChildren;
    QVector<qint64> qRemoved;
    qChildren.reserve(qOld.size());
    for (qint64 nId : qOld) {
        const auto it = qGoing.find(nId);
        if (it != qGoing.end() && *it > 0) {
            --*it;
            qRemoved.append(nId);
        } else {
            qChildren.append(nId);
        }
    }
    if (qRemoved.isEmpty())
        return;
    // One store and one refresh serve the whole batch. As in RemoveChild, the list must be written
    // before the children are told.
    StoreChildIds(qChildren);
    ISimulation* pSimulation = GetSimulation();
    if (!pSimulation) {
        ReportNoSimulation();
        return;
    }
    for (qint64 nId : qAsConst(qRemoved))
        if (CItem* pChild = ItemServices().FindItem(GetSimulationId(), nId))
            pChild->SetParentId(-1, false);
    RefreshSelectables(-1);
    m_qLinkSignatureCache.clear();
}

// With bListOnly the children are not told and keep their parent ids; otherwise each one is
// properly detached.
void CItem::ClearChildren(bool bListOnly)
{
    if (bListOnly) {
        SetIntVector(s_szChildIdList, QVector<qint64>(), QVector<qint64>());
        return;
    }
    RemoveChildren(GetChildIds(-1, false));
}

QVector<qint64> CItem::GetDependedItemIds() const
{
    return GetIntVector(s_szDependedItemIdList, QVector<qint64>());
}

void CItem::AddDependedItemId(qint64 nId)
{
    QVector<qint64> qIds = GetDependedItemIds();
    if (qIds.contains(nId))
        return;
    qIds.append(nId);
    SetIntVector(s_szDependedItemIdList, qIds, QVector<qint64>());
}

void CItem::RemoveDependedItemId(qint64 nId)
{
    QVector<qint64> qIds = GetDependedItemIds();
    const int nIndex = qIds.indexOf(nId);
    if (nIndex < 0)
        return;
    qIds.remove(nIndex);
    SetIntVector(s_szDependedItemIdList, qIds, QVector<qint64>());
}

void CItem::NotifyDependedItems(int nKind)
{
    ISimulation* pSimulation = GetSimulation();
    if (!pSimulation)
        return;
    // The loop runs over a list of its own, so OnDependencyChanged may add or remove ids here.
    // Each id is looked up just before its call, so an item that has gone meanwhile is skipped.
    for (qint64 nId : GetDependedItemIds())
        if (CItem* pItem = ItemServices().FindItem(GetSimulationId(), nId))
            pItem->OnDependencyChanged(GetId(), nKind);
}

// Cuts an item's id out of all three links: child, parent and dependent item.
void CItem::RemoveReferences(qint64 nId)
{
    RemoveChild(nId);
    if (GetParentId() == nId)
        SetParentId(-1, false);
    RemoveDependedItemId(nId);
}

// Does for a set of ids what RemoveReferences does for one. The dependent ids are filtered in one
// pass and stored only if some were removed.
void CItem::RemoveReferencesTo(const QSet<qint64>& qIds)
{
    if (qIds.isEmpty())
        return;
    for (qint64 nChild : GetIntVector(s_szChildIdList, QVector<qint64>()))
        if (qIds.contains(nChild))
            RemoveChild(nChild);
    if (qIds.contains(GetParentId()))
        SetParentId(-1, false);
    QVector<qint64> qDepended = GetDependedItemIds();
    const int nBefore = qDepended.size();
    qDepended.erase(std::remove_if(qDepended.begin(), qDepended.end(), [&qIds](qint64 n) { return qIds.contains(n); }),
                    qDepended.end());
    if (qDepended.size() != nBefore)
        SetIntVector(s_szDependedItemIdList, qDepended, QVector<qint64>());
}

// Shifts the item's id and its links by one offset; the linked items need the same shift, or the
// ids no longer meet. With 100, item 7 with children 8 and 9 becomes 107 with 108 and 109, while a
// parent of -1 stays -1. The values are written directly, since SetParentId would look up items
// and change lists halfway through the renumbering.
void CItem::OffsetIds(qint64 nOffset)
{
    if (nOffset == 0)
        return;
    SetId(GetId() + nOffset);
    QVector<qint64> qChildren = GetIntVector(s_szChildIdList, QVector<qint64>());
    for (qint64& n : qChildren)
        n += nOffset;
    SetIntVector(s_szChildIdList, qChildren, QVector<qint64>());
    const qint64 nParent = GetParentId();
    if (nParent != -1)
        SetInt(s_szParentId, nParent + nOffset, 999999);
    QVector<qint64> qDepended = GetDependedItemIds();
    for (qint64& n : qDepended)
        n += nOffset;
    SetIntVector(s_szDependedItemIdList, qDepended, QVector<qint64>());
}

// Looked up from the id at each call, so callers test for null before they use the tree.
ISimulation* CItem::GetSimulation() const
{
    return ItemServices().GetSimulation(GetSimulationId());
}

void CItem::ReportNoSimulation()
{
    UserPrompt()->Critical(QCoreApplication::translate("CItem", "Item Error"),
                           QCoreApplication::translate("CItem", "Item is not inside any simulation"));
}
