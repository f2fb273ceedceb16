/*
 * Fills a tree with rows to pick from, keeps the ticks of group rows and item rows in step, and
 * turns the picked rows into ids on OK. The setups for selectables all end in AddGroup, which
 * builds a group with its rows and records them in parallel lists; the text list fills the item
 * lists directly and has no groups. m_bUpdating is up while a fill or a group update changes rows,
 * because those changes raise the same itemChanged signal as a user's click. The simulation id has
 * to be stored before AddGroup runs, since group texts and icons come from that simulation's
 * module.
 */
#include "docks/checklist.h"

#include "analysis/planeintersector.h"
#include "core/preferences.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "ui_checklist.h"

#include <QSet>
#include <QSettings>

#include <algorithm>

namespace {
const char* const s_szCheckListGeometryKey = "checklistwindowgeometry";
// The %1 takes the column index, so column 2 is kept under "checklistcolumn2".
const char* const s_szCheckListColumnKey = "checklistcolumn%1";

// Gives null when the simulation is not found, so callers test the result before they ask it for
// texts, icons or item types.
IModuleInterface* CheckListModule(qint64 nSimulationId)
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    return pSimulation ? CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId())
                       : nullptr;
}
} // namespace

CCheckList::CCheckList(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CCheckList)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    QSettings qSettings(QSettings::UserScope, "Tamrel", "Orvik");
    // With nothing stored yet the default is the current geometry, so the first restore changes
    // nothing; the columns then start 150 wide.
    restoreGeometry(qSettings.value(s_szCheckListGeometryKey, saveGeometry()).toByteArray());
    for (int i = 0; i < m_pUi->m_pTreeWidget->columnCount(); ++i)
        m_pUi->m_pTreeWidget->setColumnWidth(i, qSettings.value(QString(s_szCheckListColumnKey).arg(i), 150).toInt());
}

// The sizes are read from the live widgets, so they must be stored before the form is deleted. It
// makes no difference whether the dialog ended with OK or Cancel.
CCheckList::~CCheckList()
{
    QSettings qSettings(QSettings::UserScope, "Tamrel", "Orvik");
    qSettings.setValue(s_szCheckListGeometryKey, saveGeometry());
    for (int i = 0; i < m_pUi->m_pTreeWidget->columnCount(); ++i)
        qSettings.setValue(QString(s_szCheckListColumnKey).arg(i), m_pUi->m_pTreeWidget->columnWidth(i));
    delete m_pUi;
}

// Raises m_bUpdating and leaves it up; the calling setup lowers it once its last row is in.
// Without that last step a click on a row would no longer update its group.
void CCheckList::BeginFill(bool bCheckable, const QString& sHeadline)
{
    m_bCheckable = bCheckable;
    m_bUpdating = true;
    m_pUi->m_pCheckB->setVisible(bCheckable);
    m_pUi->m_pUncheckB->setVisible(bCheckable);
    m_pUi->m_pHeadlineT->setText(sHeadline);
}

// The list comes by value, so the sort below leaves the caller's order alone. An empty list adds
// no group row.
void CCheckList::AddGroup(qint64 nMask, QList<ISelectable*> qSelectables, const QVector<qint64>& qCheckedIds,
                          const QVector<qint64>& qDisabledIds)
{
    if (qSelectables.isEmpty())
        return;
    IModuleInterface* pModule = CheckListModule(m_nSimulationId);
    const CPreferences& qPreferences = CPreferences::Instance();
    auto* pGroup = new QTreeWidgetItem(m_pUi->m_pTreeWidget);
    pGroup->setFlags(m_bCheckable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled);
    // Without a module the group row stays blank, but its item rows are still added and can be
    // picked.
    if (pModule) {
        pGroup->setText(0, pModule->GetItemTypeText(nMask));
        pGroup->setIcon(0, pModule->GetItemTypeIcon(nMask));
    }
    if (m_bCheckable)
        pGroup->setCheckState(0, Qt::Unchecked);
    qPreferences.ApplyFontIncToTreeItem(pGroup, false);
    // Mask and row share an index in these two lists: UpdateGroupItem finds the row by its mask,
    // the itemChanged slot finds the mask by its row.
    m_qGroupKeyList.append(nMask);
    m_qGroupItemList.append(pGroup);

    // Equal orders keep the order in which the selectables came.
    std::stable_sort(qSelectables.begin(), qSelectables.end(), [](const ISelectable* a, const ISelectable* b) {
        return a->GetItemOrder() < b->GetItemOrder();
    });
    const int nTreeColumns = m_pUi->m_pTreeWidget->columnCount();
    // Looked up in sets: a formation of many zones presets them all.
    const QSet<qint64> qChecked(qCheckedIds.begin(), qCheckedIds.end());
    const QSet<qint64> qDisabled(qDisabledIds.begin(), qDisabledIds.end());
    for (const ISelectable* pSelectable : qSelectables) {
        const qint64 nId = pSelectable->GetId();
        auto* pRow = new QTreeWidgetItem(pGroup);
        // In checkable mode a disabled row still shows its preset tick, counts in the group's
        // numbers and is returned by OK when ticked.
        Qt::ItemFlags eFlags = Qt::ItemIsSelectable;
        if (!qDisabled.contains(nId))
            eFlags |= Qt::ItemIsEnabled;
        if (m_bCheckable)
            eFlags |= Qt::ItemIsUserCheckable;
        pRow->setFlags(eFlags);
        if (m_bCheckable)
            pRow->setCheckState(0, qChecked.contains(nId) ? Qt::Checked : Qt::Unchecked);
        qPreferences.ApplyFontIncToTreeItem(pRow, false);
        // A selectable may have more or fewer columns than the tree: in a tree of 4, 6 texts are
        // cut to the first 4 and 2 texts leave the last two cells empty.
        const int nColumns = int(std::min<qint64>(pSelectable->GetColumnCount(), nTreeColumns));
        for (int i = 0; i < nColumns; ++i)
            pRow->setText(i, pSelectable->GetColumnText(i));
        // Id and row must be appended together, as OK pairs them by index.
        m_qItemIdList.append(nId);
        m_qItemList.append(pRow);
    }
    // Runs after the rows exist, because the count is taken from the group's children.
    UpdateGroupItem(nMask);
}

void CCheckList::SetupBySelectableMask(bool bCheckable, qint64 nSimulationId, qint64 nViewId, const QString& sHeadline,
                                       const QVector<qint64>& qMasks, const QVector<qint64>& qCheckedIds,
                                       const QVector<qint64>& qDisabledIds)
{
    BeginFill(bCheckable, sHeadline);
    m_nSimulationId = nSimulationId;
    m_nViewId = nViewId;
    for (qint64 nMask : qMasks)
        AddGroup(nMask, CSelectableManager::Instance()->GetSelectablesByMask(nViewId, nSimulationId, nMask, false),
                 qCheckedIds, qDisabledIds);
    m_bUpdating = false;
}

void CCheckList::SetupByItemList(bool bCheckable, qint64 nSimulationId, qint64 nViewId, const QString& sHeadline,
                                 const QVector<ISelectable*>& qSelectables, const QVector<qint64>& qCheckedIds,
                                 const QVector<qint64>& qDisabledIds)
{
    BeginFill(bCheckable, sHeadline);
    m_nSimulationId = nSimulationId;
    m_nViewId = nViewId;
    QVector<qint64> qMasks;
    // Null entries and masks of zero or less are left out here and again below, so such a
    // selectable appears in no group.
    for (const ISelectable* pSelectable : qSelectables)
        if (pSelectable && pSelectable->GetMask() > 0 && !qMasks.contains(pSelectable->GetMask()))
            qMasks.append(pSelectable->GetMask());
    std::sort(qMasks.begin(), qMasks.end());
    for (qint64 nGroupMask : qMasks) {
        QList<ISelectable*> qGroup;
        for (ISelectable* pSelectable : qSelectables) {
            const qint64 nMask = pSelectable ? pSelectable->GetMask() : 0;
            // All bits of the item's mask must be in the group's mask. With masks 2 and 6 present,
            // the item of mask 2 goes under both groups (6 & 2 = 2), the item of mask 6 only under
            // 6 (2 & 6 = 2, not 6).
            if (nMask > 0 && (nGroupMask & nMask) == nMask)
                qGroup.append(pSelectable);
        }
        AddGroup(nGroupMask, qGroup, qCheckedIds, qDisabledIds);
    }
    m_bUpdating = false;
}

void CCheckList::SetupByBaseMask(bool bCheckable, qint64 nSimulationId, qint64 nViewId, const QString& sHeadline,
                                 const QVector<qint64>& qMasks, const QVector<qint64>& qCheckedIds,
                                 const QVector<qint64>& qDisabledIds)
{
    // Only gathers; the guard, the ids and the groups are left to SetupByItemList. The group rows
    // therefore stand for the selectables' own masks, not for the masks passed in.
    QVector<ISelectable*> qSelectables;
    for (qint64 nMask : qMasks)
        for (ISelectable* pSelectable :
             CSelectableManager::Instance()->GetSelectablesByMask(nViewId, nSimulationId, nMask, true))
            qSelectables.append(pSelectable);
    SetupByItemList(bCheckable, nSimulationId, nViewId, sHeadline, qSelectables, qCheckedIds, qDisabledIds);
}

// Sets the flags and the headline itself, with check boxes always on. A null surface gives ids of
// -1; when no module is found, the mask list is empty and no group is added.
void CCheckList::SetupForCoordinateSurface(const ISelectable* pSurface, const CPlaneIntersector& qIntersector)
{
    m_bUpdating = true;
    m_bCheckable = true;
    m_nSimulationId = pSurface ? pSurface->GetSimulationId() : -1;
    m_nViewId = pSurface ? pSurface->GetViewId() : -1;
    setWindowTitle("Modify Coordinate Surface");
    m_pUi->m_pHeadlineT->setText("Select items to intersect");
    const QVector<qint64> qChecked = qIntersector.GetItems();
    IModuleInterface* pModule = CheckListModule(m_nSimulationId);
    const QVector<qint64> qMasks = pModule ? pModule->GetCreatableItemTypes(m_nSimulationId) : QVector<qint64>();
    for (qint64 nMask : qMasks) {
        QList<ISelectable*> qGroup;
        for (ISelectable* pSelectable :
             CSelectableManager::Instance()->GetSelectablesByMask(m_nViewId, m_nSimulationId, nMask, false))
            if (pSelectable->IsPlaneIntersectionAvailable())
                qGroup.append(pSelectable);
        // A kind with nothing that can be cut arrives here with an empty list and so gets no group
        // row.
        AddGroup(nMask, qGroup, qChecked, QVector<qint64>());
    }
    m_bUpdating = false;
}

void CCheckList::SetupByTextList(bool bCheckable, const QStringList& qTexts, const QVector<bool>& qStates,
                                 const QString& sHeadline)
{
    BeginFill(bCheckable, sHeadline);
    // clear() deletes the row items, so the four lists are emptied with it; otherwise they would
    // keep pointers to deleted rows.
    m_pUi->m_pTreeWidget->clear();
    m_qItemIdList.clear();
    m_qItemList.clear();
    m_qGroupKeyList.clear();
    m_qGroupItemList.clear();
    const CPreferences& qPreferences = CPreferences::Instance();
    for (int i = 0; i < qTexts.size(); ++i) {
        auto* pRow = new QTreeWidgetItem(m_pUi->m_pTreeWidget);
        // Text rows are picked by their tick; without check boxes they can
        // be selected instead, so that the non-checkable mode still works.
        pRow->setFlags(bCheckable ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                                  : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        qPreferences.ApplyFontIncToTreeItem(pRow, false);
        pRow->setText(0, qTexts.at(i));
        // With three texts and the states {false}, row 0 starts unticked, while rows 1 and 2 lie
        // past the end of the states and start ticked.
        if (bCheckable)
            pRow->setCheckState(0, i >= qStates.size() || qStates.at(i) ? Qt::Checked : Qt::Unchecked);
        m_qItemIdList.append(i);
        m_qItemList.append(pRow);
    }
    m_bUpdating = false;
}

// Recounts the children rather than adjusting a stored number, so it fits after one changed tick
// or many.
void CCheckList::UpdateGroupItem(qint64 nMask)
{
    const int nGroup = m_qGroupKeyList.indexOf(nMask);
    if (!m_bCheckable || nGroup < 0)
        return;
    IModuleInterface* pModule = CheckListModule(m_nSimulationId);
    if (!pModule)
        return;
    QTreeWidgetItem* pGroup = m_qGroupItemList.at(nGroup);
    const int nTotal = pGroup->childCount();
    int nTicked = 0;
    for (int i = 0; i < nTotal; ++i)
        if (pGroup->child(i)->checkState(0) == Qt::Checked)
            ++nTicked;
    // AddGroup calls this in the middle of a fill, so the flag goes back to its earlier value; a
    // plain false would end the fill's guard too soon.
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    // Zero is tested first, so a group without children shows unticked. With 5 children, 2 ticks
    // give the partial state and "(2 / 5)" after the type, 5 ticks give a full tick.
    pGroup->setCheckState(0, nTicked == 0 ? Qt::Unchecked : nTicked == nTotal ? Qt::Checked : Qt::PartiallyChecked);
    const QString sType = pModule->GetItemTypeText(nMask);
    pGroup->setText(0, nTotal > 0 ? QString("%1 (%2 / %3)").arg(sType).arg(nTicked).arg(nTotal) : sType);
    m_bUpdating = bWasUpdating;
}

void CCheckList::on_m_pTreeWidget_itemChanged(QTreeWidgetItem* pItem, int)
{
    if (m_bUpdating || !m_bCheckable || !pItem)
        return;
    const int nGroup = m_qGroupItemList.indexOf(pItem);
    if (nGroup >= 0) {
        // Keeps each child's change from coming back into this slot; the group is recounted once,
        // after the loop.
        m_bUpdating = true;
        const Qt::CheckState eState = pItem->checkState(0);
        for (int i = 0; i < pItem->childCount(); ++i)
            pItem->child(i)->setCheckState(0, eState);
        m_bUpdating = false;
        UpdateGroupItem(m_qGroupKeyList.at(nGroup));
        return;
    }
    // Text rows have no parent and group rows have returned above, so only an item row gets its
    // group recounted.
    const int nParent = m_qGroupItemList.indexOf(pItem->parent());
    if (pItem->parent() && nParent >= 0)
        UpdateGroupItem(m_qGroupKeyList.at(nParent));
}

// The raised flag keeps the slot from reacting row by row, so the groups are all recounted at the
// end.
void CCheckList::SetSelectedRowsChecked(bool bChecked)
{
    m_bUpdating = true;
    for (QTreeWidgetItem* pRow : qAsConst(m_qItemList))
        if (pRow->isSelected())
            pRow->setCheckState(0, bChecked ? Qt::Checked : Qt::Unchecked);
    m_bUpdating = false;
    for (qint64 nMask : qAsConst(m_qGroupKeyList))
        UpdateGroupItem(nMask);
}

void CCheckList::on_m_pCheckB_clicked()
{
    SetSelectedRowsChecked(true);
}

void CCheckList::on_m_pUncheckB_clicked()
{
    SetSelectedRowsChecked(false);
}

// Hiding leaves the ticks alone: a ticked row that the filter hides is still counted and still
// returned by OK. Only the first column is searched, and group rows stay in view.
void CCheckList::on_m_pFilterE_textChanged(const QString& sText)
{
    for (QTreeWidgetItem* pRow : qAsConst(m_qItemList))
        pRow->setHidden(!sText.isEmpty() && !pRow->text(0).contains(sText, Qt::CaseInsensitive));
}

void CCheckList::on_m_pOKB_clicked()
{
    m_qCheckedIdList.clear();
    for (int i = 0; i < m_qItemList.size(); ++i) {
        const QTreeWidgetItem* pRow = m_qItemList.at(i);
        // In checkable mode a highlighted but unticked row is not picked. A selectable ticked
        // under two groups gives its id twice.
        if (m_bCheckable ? pRow->checkState(0) == Qt::Checked : pRow->isSelected())
            m_qCheckedIdList.append(m_qItemIdList.at(i));
    }
    accept();
}

void CCheckList::on_m_pCancelB_clicked()
{
    reject();
}
