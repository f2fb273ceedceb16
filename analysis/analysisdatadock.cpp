/*
 * Mirrors the manager's items in a two-level tree by reacting to its created, deleted, selected
 * and renamed signals. Two pairs of parallel lists tie the nodes to their data: m_ItemNodes[i]
 * belongs to m_ItemIds[i] and m_GroupNodes[i] to m_GroupKeys[i], so both lists of a pair must
 * change together. Items are looked up again by id at each use, and no item pointer is kept
 * between calls. User actions travel the other way, as signals emitted on the item itself, while
 * m_bUpdating mutes the selection handler during changes made by code.
 */
#include "analysis/analysisdatadock.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemdrag.h"
#include "analysis/analyzeitemmanager.h"
#include "core/nametables.h"
#include "ui_analysisdatadock.h"

namespace {

CAnalyzeItem* DataDockItem(qint64 nItemId)
{
    return CAnalyzeItemManager::Instance()->GetItem(nItemId);
}

} // namespace

CAnalysisDataDock::CAnalysisDataDock(QWidget* pParent)
    : QDockWidget(pParent)
    , m_pUi(new Ui::CAnalysisDataDock)
{
    // Besides building the widgets, setupUi connects the on_m_pExplorerTree_ slots by their names,
    // so renaming the tree or one of these slots breaks the link without a compile error.
    m_pUi->setupUi(this);
    m_pUi->m_pExplorerTree->m_pMimeSupplier = this;
    m_pUi->m_pExplorerTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_pUi->m_pExplorerTree, &QWidget::customContextMenuRequested, this,
            &CAnalysisDataDock::SlotCustomContextMenuRequested);
    CAnalyzeItemManager* pManager = CAnalyzeItemManager::Instance();
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemCreated, this, &CAnalysisDataDock::SlotAnalyzeItemCreated);
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemDeleted, this, &CAnalysisDataDock::SlotAnalyzeItemDeleted);
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemSelected, this,
            &CAnalysisDataDock::SlotAnalyzeItemSelected);
    connect(pManager, &CAnalyzeItemManager::SignalAnalyzeItemNameChanged, this,
            &CAnalysisDataDock::SlotAnalyzeItemNameChanged);
}

CAnalysisDataDock::~CAnalysisDataDock()
{
    // The manager's signals are cut first, because a slot called after m_pUi is deleted would
    // reach the tree through a dangling pointer. Deleting m_pUi frees only the struct of pointers;
    // the tree is a child widget and lives until the base destructor, so its pointer back to this
    // dock is cleared as well.
    disconnect(CAnalyzeItemManager::Instance(), nullptr, this, nullptr);
    m_pUi->m_pExplorerTree->m_pMimeSupplier = nullptr;
    delete m_pUi;
}

QTreeWidget* CAnalysisDataDock::GetTree() const
{
    return m_pUi->m_pExplorerTree;
}

QTreeWidgetItem* CAnalysisDataDock::FindItemNode(qint64 nItemId) const
{
    const int n = m_ItemIds.indexOf(nItemId);
    return n >= 0 ? m_ItemNodes[n] : nullptr;
}

void CAnalysisDataDock::SlotAnalyzeItemCreated(qlonglong nItemId)
{
    const CAnalyzeItem* pItem = DataDockItem(nItemId);
    // A repeated signal for a listed id is ignored, which keeps the ids unique; the indexOf
    // lookups would find only the first of two entries.
    if (m_ItemIds.contains(nItemId) || !pItem)
        return;
    const qint64 nKey = GetAnalyzeItemTypeCategory(pItem->GetType());
    QTreeWidget* pTree = m_pUi->m_pExplorerTree;
    QTreeWidgetItem* pGroup = nullptr;
    int nPosition = pTree->topLevelItemCount();
    // Finds the group of this key or the place for a new one, keeping the groups in ascending key
    // order. With only group 1 in the tree and nKey 0, the first node already has the larger key,
    // so the new group goes in at 0; with no larger key it goes to the end.
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pNode = pTree->topLevelItem(i);
        const int nGroup = m_GroupNodes.indexOf(pNode);
        const qint64 nNodeKey = nGroup >= 0 ? m_GroupKeys[nGroup] : 2;
        if (nNodeKey == nKey) {
            pGroup = pNode;
            break;
        }
        if (nNodeKey > nKey) {
            nPosition = i;
            break;
        }
    }
    if (!pGroup) {
        pGroup = new QTreeWidgetItem(QStringList(GetChartTypeNames().value(int(nKey))));
        pGroup->setIcon(0, GetChartTypeIcon(nKey));
        // Group nodes can be neither selected nor dragged by themselves, so the selection scans
        // need to look at m_ItemNodes only.
        pGroup->setFlags(Qt::ItemIsEnabled);
        pTree->insertTopLevelItem(nPosition, pGroup);
        m_GroupNodes.append(pGroup);
        m_GroupKeys.append(nKey);
    }
    auto* pNode = new QTreeWidgetItem(pGroup, QStringList(pItem->GetTitle()));
    pNode->setIcon(0, GetAnalyzeItemTypeIcon(pItem->GetType()));
    pNode->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    m_ItemNodes.append(pNode);
    m_ItemIds.append(nItemId);
    pGroup->setExpanded(true);
}

void CAnalysisDataDock::SlotAnalyzeItemDeleted(qlonglong nItemId)
{
    const int n = m_ItemIds.indexOf(nItemId);
    if (n < 0)
        return;
    QTreeWidgetItem* pNode = m_ItemNodes[n];
    // The list entries go before the node does, so a handler that runs during the deletion finds
    // no pointer to a dead node.
    m_ItemIds.removeAt(n);
    m_ItemNodes.removeAt(n);
    m_bUpdating = true;
    // Deletes the item's node and then its group if that has become empty. For the last item of a
    // group the loop runs twice, the second time also dropping the group's list entries; with a
    // sibling left it stops after one pass. The parent is read before the node is deleted.
    while (pNode) {
        QTreeWidgetItem* pParent = pNode->parent();
        const int nGroup = m_GroupNodes.indexOf(pNode);
        if (nGroup >= 0) {
            m_GroupNodes.removeAt(nGroup);
            m_GroupKeys.removeAt(nGroup);
        }
        delete pNode;
        pNode = pParent && pParent->childCount() == 0 ? pParent : nullptr;
    }
    m_bUpdating = false;
}

void CAnalysisDataDock::SlotAnalyzeItemSelected(qlonglong nItemId)
{
    QTreeWidgetItem* pNode = FindItemNode(nItemId);
    if (!pNode)
        return;
    // Both calls below make the tree report a selection change; without the flag the handler would
    // send SignalItemSelected back to an item for a selection that came from the manager.
    m_bUpdating = true;
    m_pUi->m_pExplorerTree->clearSelection();
    pNode->setSelected(true);
    m_bUpdating = false;
}

void CAnalysisDataDock::SlotAnalyzeItemNameChanged(qlonglong nItemId)
{
    QTreeWidgetItem* pNode = FindItemNode(nItemId);
    const CAnalyzeItem* pItem = DataDockItem(nItemId);
    if (pNode && pItem)
        pNode->setText(0, pItem->GetTitle());
}

// If the item was alone in its group, the group is deleted too and made again at its sorted place.
void CAnalysisDataDock::SlotAnalyzeItemRunChanged(qlonglong nItemId)
{
    SlotAnalyzeItemDeleted(nItemId);
    SlotAnalyzeItemCreated(nItemId);
}

void CAnalysisDataDock::SlotCustomContextMenuRequested(const QPoint&)
{
    // The menu belongs to the first selected item in list order, not to the node under the
    // pointer. The loop is left right after the menu, so a command that removes items cannot
    // disturb the iteration.
    for (int i = 0; i < m_ItemNodes.size(); ++i) {
        if (!m_ItemNodes[i]->isSelected())
            continue;
        if (CAnalyzeItem* pItem = DataDockItem(m_ItemIds[i]))
            pItem->ShowContextMenu();
        return;
    }
}

void CAnalysisDataDock::on_m_pExplorerTree_itemActivated(QTreeWidgetItem* pNode, int)
{
    const int n = m_ItemNodes.indexOf(pNode);
    if (n < 0)
        return;
    if (CAnalyzeItem* pItem = DataDockItem(m_ItemIds[n]))
        emit pItem->SignalItemActivated(m_ItemIds[n]);
}

void CAnalysisDataDock::on_m_pExplorerTree_itemSelectionChanged()
{
    if (m_bUpdating)
        return;
    for (int i = 0; i < m_ItemNodes.size(); ++i) {
        if (!m_ItemNodes[i]->isSelected())
            continue;
        // A selected node whose item is gone is passed over, and the next selected one is tried;
        // only one item is told.
        if (CAnalyzeItem* pItem = DataDockItem(m_ItemIds[i])) {
            emit pItem->SignalItemSelected(m_ItemIds[i]);
            return;
        }
    }
}

QMimeData* CAnalysisDataDock::CreateMimeData(qint64, const QList<QTreeWidgetItem*>& qNodes)
{
    QVector<qint64> qIds;
    for (QTreeWidgetItem* pNode : qNodes) {
        const int n = m_ItemNodes.indexOf(pNode);
        qIds.append(n >= 0 ? m_ItemIds[n] : -1);
    }
    return NewAnalyzeItemDrag(qIds);
}
