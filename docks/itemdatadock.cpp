/*
 * Remembers the picked item ids of each simulation and shows those of the current one.
 * m_nSimulationIdList and m_nItemIdLists run in parallel, one entry per simulation, while
 * m_nSimulationId and m_nItemIdList copy the entry on show, so a change to one pair has to be
 * carried to the other. Double clicks enter through ShowPickedItems, SetItem switches to another
 * simulation's kept picks, and deletions leave through ForgetPickedItem. Items are held by id and
 * looked up again at each use.
 */
#include "docks/itemdatadock.h"

#include "core/item.h"
#include "docks/itemtablerows.h"
#include "render/selectable/selectable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QLineEdit>

CItemDataDock::CItemDataDock(qint64 nModuleId, qint64 nMask, QWidget* pParent)
    : CDockWidget(pParent)
    , m_nModuleId(nModuleId)
    , m_nMask(nMask)
{
}

CItemDataDock::~CItemDataDock() = default;

QVector<qint64> CItemDataDock::GetKeptItemIds(qint64 nSimulationId) const
{
    const int nIndex = m_nSimulationIdList.indexOf(nSimulationId);
    return nIndex >= 0 ? m_nItemIdLists[nIndex] : QVector<qint64>();
}

ISimulation* CItemDataDock::FindSimulation() const
{
    return m_nSimulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
}

// Gives null unless exactly one real id is shown, so a pick of several items never passes for its
// first one.
CItem* CItemDataDock::FindSingleItem() const
{
    if (m_nItemIdList.size() != 1 || m_nItemIdList.first() == -1)
        return nullptr;
    ISimulation* pSimulation = FindSimulation();
    return pSimulation ? pSimulation->FindItem(m_nItemIdList.first(), -1) : nullptr;
}

// Ids that are -1 or no longer found are skipped, so the result can be shorter than m_nItemIdList
// and its positions need not match.
QVector<CItem*> CItemDataDock::FindItems() const
{
    QVector<CItem*> qItems;
    ISimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return qItems;
    for (qint64 nId : m_nItemIdList)
        if (CItem* pItem = nId == -1 ? nullptr : pSimulation->FindItem(nId, -1))
            qItems << pItem;
    return qItems;
}

qint64 CItemDataDock::FindActiveViewId() const
{
    return ActiveViewOfSimulation(m_nSimulationId);
}

bool CItemDataDock::IsDockSimulation(const ISimulation* pSimulation) const
{
    return pSimulation && pSimulation->GetModuleId() == m_nModuleId;
}

// The masks must be equal, not merely overlap: a dock with mask 6 does not take a selectable with
// mask 2.
bool CItemDataDock::IsDockSelectable(const ISelectable* pSelectable) const
{
    return pSelectable && pSelectable->GetMask() == m_nMask;
}

bool CItemDataDock::AcceptsPick(const QVector<ISelectable*>&) const
{
    return true;
}

void CItemDataDock::CloseDock()
{
    // The entry is looked up before m_nSimulationId is reset, since that id is its key. Picks kept
    // for other simulations stay.
    const int nIndex = m_nSimulationIdList.indexOf(m_nSimulationId);
    if (nIndex >= 0) {
        m_nSimulationIdList.remove(nIndex);
        m_nItemIdLists.remove(nIndex);
    }
    m_nSimulationId = -1;
    m_nItemIdList.clear();
    hide();
}

// The item id is ignored: what is shown comes from the picks kept for the simulation, and without
// any the dock holds -1 and an empty list.
void CItemDataDock::SetItem(qint64, qint64 nSimulationId)
{
    const int nIndex = m_nSimulationIdList.indexOf(nSimulationId);
    m_nSimulationId = nIndex >= 0 ? nSimulationId : -1;
    m_nItemIdList = nIndex >= 0 ? m_nItemIdLists[nIndex] : QVector<qint64>();
    RefreshAll();
    const ISimulation* pSimulation =
        nSimulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(nSimulationId);
    SetEditable(IsDockSimulation(pSimulation));
    // If the simulation is gone, this also drops the picks kept for it, because m_nSimulationId
    // was set to it above.
    if (!IsEditable())
        CloseDock();
}

void CItemDataDock::SlotSelectableDoubleClicked(ISelectable* pSelectable)
{
    SlotSelectableDoubleClicked(QVector<ISelectable*>{pSelectable});
}

void CItemDataDock::SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables)
{
    // Only the first entry is tested for null here, as it is read next; the loop tests the others
    // through IsDockSelectable.
    if (!IsEditable() || qSelectables.isEmpty() || !qSelectables.first())
        return;
    const qint64 nSimulationId = qSelectables.first()->GetSimulationId();
    if (!IsDockSimulation(CSimulationManager::Instance()->GetSimulation(nSimulationId)))
        return;
    QVector<qint64> qItemIds;
    qItemIds.reserve(qSelectables.size());
    // One unsuitable selectable rejects the whole pick, and the dock keeps what it showed.
    for (const ISelectable* pSelectable : qSelectables) {
        // Ids of another simulation would name other items here.
        if (!IsDockSelectable(pSelectable) || pSelectable->GetSimulationId() != nSimulationId)
            return;
        qItemIds << pSelectable->GetItemId();
    }
    if (!AcceptsPick(qSelectables))
        return;
    ShowPickedItems(nSimulationId, qItemIds);
}

void CItemDataDock::ShowPickedItems(qint64 nSimulationId, const QVector<qint64>& qItemIds)
{
    emit SignalCloseExcept(this);
    const int nIndex = m_nSimulationIdList.indexOf(nSimulationId);
    if (nIndex >= 0) {
        m_nItemIdLists[nIndex] = qItemIds;
    } else {
        m_nSimulationIdList << nSimulationId;
        m_nItemIdLists << qItemIds;
    }
    // Picking the same items again skips the refresh and only shows and focuses the dock. Order
    // counts: 3, 5 after 5, 3 is a new pick.
    if (nSimulationId != m_nSimulationId || qItemIds != m_nItemIdList) {
        m_nSimulationId = nSimulationId;
        m_nItemIdList = qItemIds;
        RefreshAll();
    }
    show();
    if (QWidget* pField = GetPickFocusWidget())
        pField->setFocus(Qt::OtherFocusReason);
}

void CItemDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!pSelectable)
        return;
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    if (!IsDockSimulation(CSimulationManager::Instance()->GetSimulation(nSimulationId)))
        return;
    DockSelectableDeleted(pSelectable, nSimulationId);
}

void CItemDataDock::SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables)
{
    // A batch of another kind of simulation passes at once.
    if (!IsDockSimulation(CSimulationManager::Instance()->GetSimulation(nSimulationId)))
        return;
    // So does one that neither the hook nor the kept picks can act on.
    const bool bHook = FollowsDeletionsOf(nSimulationId);
    if (!bHook && !m_nSimulationIdList.contains(nSimulationId))
        return;
    ForEachListed(qSelectables, [this, nSimulationId, bHook](ISelectable* p) {
        if (bHook)
            OnSelectableDeleted(p);
        // Tested again for each selectable, since ForgetPickedItem removes the simulation's entry
        // once its last kept item goes.
        if (m_nSimulationIdList.contains(nSimulationId) && IsDockSelectable(p))
            ForgetPickedItem(nSimulationId, p->GetItemId());
    });
}

void CItemDataDock::DockSelectableDeleted(ISelectable* pSelectable, qint64 nSimulationId)
{
    OnSelectableDeleted(pSelectable);
    // Only the picks kept of its simulation can lose it (a restore tells
    // every item dock of each selectable it lets go of).
    if (m_nSimulationIdList.contains(nSimulationId) && IsDockSelectable(pSelectable))
        ForgetPickedItem(nSimulationId, pSelectable->GetItemId());
}

// Returns true only if the item was among the kept picks. With 4 and 7 kept, losing 7 leaves 4;
// losing 4 as well removes the entry from both lists.
bool CItemDataDock::ForgetPickedItem(qint64 nSimulationId, qint64 nItemId)
{
    const int nIndex = m_nSimulationIdList.indexOf(nSimulationId);
    if (nIndex < 0)
        return false;
    QVector<qint64>& qKept = m_nItemIdLists[nIndex];
    const int nItem = qKept.indexOf(nItemId);
    if (nItem < 0)
        return false;
    qKept.remove(nItem);
    // Copied because qKept refers into m_nItemIdLists and is no longer valid once the entry is
    // removed below.
    const QVector<qint64> qRemaining = qKept;
    if (qRemaining.isEmpty()) {
        m_nSimulationIdList.remove(nIndex);
        m_nItemIdLists.remove(nIndex);
    }
    // Picks of a simulation not on show change without a refresh.
    if (nSimulationId == m_nSimulationId) {
        if (qRemaining.isEmpty())
            m_nSimulationId = -1;
        m_nItemIdList = qRemaining;
        RefreshAll();
    }
    return true;
}

void CItemDataDock::SlotRefreshAll()
{
    if (isVisible())
        RefreshAll();
}

// Remembers the text put into the field, one entry per field, as the baseline for
// IsEditTextChanged. Text set directly on the field leaves the old baseline in place.
void CItemDataDock::ShowEditText(QLineEdit* pEdit, const QString& sText)
{
    pEdit->setText(sText);
    for (auto& q : m_qShownEditTexts)
        if (q.first == pEdit) {
            q.second = sText;
            return;
        }
    m_qShownEditTexts.append(qMakePair(static_cast<const QLineEdit*>(pEdit), sText));
}

// Compares contents, not keystrokes: 5 changed to 6 and back to 5 counts as unchanged. A field
// never filled through ShowEditText counts as changed as soon as it holds text.
bool CItemDataDock::IsEditTextChanged(const QLineEdit* pEdit) const
{
    for (const auto& q : m_qShownEditTexts)
        if (q.first == pEdit)
            return q.second != pEdit->text();
    return !pEdit->text().isEmpty();
}
