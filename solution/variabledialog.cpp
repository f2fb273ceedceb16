/*
 * Fills a tree with the variables of one simulation and turns the selected row into a variable id.
 * UpdateTree builds two parallel lists, ids and row items, and the lookups go from a row to its id
 * by position in them, so both must change together. Rows are found by item pointer, which keeps
 * the mapping right however the tree is sorted. The type filter has to be set before
 * SetSimulation, since that call builds the tree.
 */
#include "solution/variabledialog.h"

#include "core/nametables.h"
#include "core/userprompt.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "solution/variableservices.h"
#include "ui_variabledialog.h"

#include <QCursor>
#include <QHeaderView>
#include <QIcon>

CVariableDialog::CVariableDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CVariableDialog)
{
    m_pUi->setupUi(this);
    setWindowFlags(windowFlags() | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint);
    // Names ascending until the user clicks a header.
    m_pUi->m_pVariableTree->header()->setSortIndicator(0, Qt::AscendingOrder);
}

CVariableDialog::~CVariableDialog()
{
    delete m_pUi;
}

qint64 CVariableDialog::ChooseVariable(qint64 nSimulationId, qint64 nTypeFilter, bool bNone)
{
    CVariableDialog qDialog;
    qDialog.m_nTypeFilter = nTypeFilter;
    qDialog.SetSimulation(nSimulationId);
    qDialog.SetManagerMode(false);
    if (bNone)
        qDialog.ShowNoneButton(true);
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return -2;
    return qDialog.m_nSelectedId;
}

void CVariableDialog::SetSimulation(qint64 nSimulationId)
{
    m_nSimulationId = nSimulationId;
    UpdateTree();
}

void CVariableDialog::SetManagerMode(bool bManager)
{
    m_pUi->m_pCloseB->setVisible(bManager);
    m_pUi->m_pCancelB->setVisible(!bManager);
    m_pUi->m_pOKB->setVisible(!bManager);
}

void CVariableDialog::ShowNoneButton(bool bShow)
{
    // Built on the first call only; later calls just show or hide it. The dialog is its parent and
    // deletes it.
    if (!m_pNoneButton) {
        m_pNoneButton = new QPushButton("None", this);
        m_pNoneButton->setObjectName("m_pNoneB");
        m_pNoneButton->setToolTip("Clear the variable selection (no scalar coloring)");
        m_pUi->m_pButtonLayout->addWidget(m_pNoneButton, 0, 0);
        connect(m_pNoneButton, &QPushButton::clicked, this, [this] {
            // Resets an id that SelectByName may have stored earlier.
            m_nSelectedId = -1;
            accept();
        });
    }
    m_pNoneButton->setVisible(bShow);
}

void CVariableDialog::SelectByName(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    // Both names are upper-cased before the comparison, so "Mach" finds "MACH". Only the stored id
    // changes; the tree's own selection stays as it is.
    const QString sName = pItem->text(0).toUpper();
    for (int i = 0; i < m_qItems.size(); ++i)
        if (m_qItems.at(i)->text(0).toUpper() == sName) {
            m_nSelectedId = m_qVariableIds.at(i);
            return;
        }
}

void CVariableDialog::UpdateTree()
{
    QTreeWidget* pTree = m_pUi->m_pVariableTree;
    // With sorting on, rows would move while they are being filled in.
    pTree->setSortingEnabled(false);
    pTree->clear();
    // Clearing the tree deleted its items, so the stored row pointers are dropped with the ids.
    m_qVariableIds.clear();
    m_qItems.clear();
    CVariableManager* pManager = CVariableManager::Instance();
    // The first pass lists the variables of this simulation alone, the second those without a
    // single simulation, which the manager returns for -1.
    for (qint64 nOwner : {m_nSimulationId, qint64(-1)}) {
        QTreeWidgetItem* pCompare = nullptr;
        for (qint64 nId : pManager->GetVariableIds(nOwner, false)) {
            const IVariable* pVariable = nId == -1 ? nullptr : pManager->GetVariable(nId);
            if (!pVariable || !pVariable->IsListed() ||
                (m_nTypeFilter != -1 && m_nTypeFilter != pVariable->GetValueType()))
                continue;
            if (nOwner == -1) {
                // An empty list suits every simulation. A variable reading simulations 4 and 7 is
                // shown for 4 but skipped for 5.
                const QList<qint64> qSimulations = pVariable->GetSimulationIds();
                if (!qSimulations.isEmpty() && !qSimulations.contains(m_nSimulationId))
                    continue;
                // The heading is made with the first row that needs it, so it never stands empty.
                // It is not selectable, as it has no id behind it.
                if (!pCompare) {
                    pCompare = new QTreeWidgetItem(pTree, QStringList{"Compare"});
                    pCompare->setFlags(Qt::ItemIsEnabled);
                }
            }
            auto* pRow = pCompare ? new QTreeWidgetItem(pCompare) : new QTreeWidgetItem(pTree);
            pRow->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            pRow->setIcon(0, GetDataLocationIcon(pVariable->GetLocation()));
            pRow->setText(0, pVariable->GetName());
            pRow->setText(1, pVariable->GetValueType() == 1 ? "Vector" : "Scalar");
            // Appended as a pair, and only for rows that passed all filters, so equal positions
            // mean the same variable.
            m_qVariableIds.append(nId);
            m_qItems.append(pRow);
        }
        if (pCompare)
            pCompare->setExpanded(true);
    }
    // Switching sorting on again sorts the finished rows by the header's current column and order.
    pTree->setSortingEnabled(true);
    pTree->resizeColumnToContents(0);
    pTree->resizeColumnToContents(1);
    // New rows start out visible, so the text still in the filter field is applied to them.
    on_m_pFilterE_textChanged(m_pUi->m_pFilterE->text());
}

qint64 CVariableDialog::SelectedVariableId() const
{
    const QList<QTreeWidgetItem*> qSelected = m_pUi->m_pVariableTree->selectedItems();
    if (qSelected.size() != 1)
        return -1;
    const int nRow = m_qItems.indexOf(qSelected.first());
    if (nRow < 0)
        return -1;
    const qint64 nId = m_qVariableIds.at(nRow);
    // A variable removed meanwhile is not acted on.
    return CVariableManager::Instance()->GetVariable(nId) ? nId : -1;
}

void CVariableDialog::on_m_pDeleteB_clicked()
{
    const qint64 nId = SelectedVariableId();
    const IVariable* pVariable = nId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nId);
    if (!pVariable || pVariable->IsFileVariable())
        return;
    const QString sText =
        tr("Would you like to delete the variable %1?\nThis action will also delete any variable using it")
            .arg(pVariable->GetName());
    if (!UserPrompt()->Question(tr("Delete Variable"), sText))
        return;
    // As the question says, the variables that use it go too, those that use
    // them first, so that none is left computing from a variable that is gone.
    CVariableManager* pManager = CVariableManager::Instance();
    // Collected before anything is removed, because the variable that supplies the list is deleted
    // at the end.
    const QList<qint64> qDependents = pVariable->GetDependentIds(true);
    // With dependents 5, 8 and 9 the order is 9, 8, 5 and then the variable itself. An id that has
    // already gone is ignored by RemoveVariable.
    for (int i = qDependents.size() - 1; i >= 0; --i)
        if (qDependents.at(i) != nId)
            pManager->RemoveVariable(qDependents.at(i));
    pManager->RemoveVariable(nId);
    UpdateTree();
}

void CVariableDialog::on_m_pEditB_clicked()
{
    const qint64 nId = SelectedVariableId();
    const IVariable* pVariable = nId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nId);
    if (!pVariable || pVariable->GetLocation() == 3)
        return;
    // A cancelled dialog leaves the tree, and with it the user's selection, untouched.
    if (VariableServices().RunExpressionDialog(m_nSimulationId, pVariable->GetLocation(), nId))
        UpdateTree();
}

void CVariableDialog::on_m_pCreateB_clicked()
{
    // Matches the order of the actions below: vertex gives location 1, cell centre 2 and constant
    // 0. Reordering one list means reordering the other.
    static const qint64 s_nLocations[] = {1, 2, 0};
    const QList<QAction*> qKinds{m_pUi->actionVertex_Variable, m_pUi->actionCell_Center_Variable,
                                 m_pUi->actionConstant_Variable};
    const int nChoice = int(qKinds.indexOf(UserPrompt()->RunActionMenu(qKinds, QCursor::pos())));
    // A menu closed without a choice is not found among the actions, which gives index -1.
    if (nChoice < 0 || nChoice > 2)
        return;
    if (VariableServices().RunExpressionDialog(m_nSimulationId, s_nLocations[nChoice], -1))
        UpdateTree();
}

void CVariableDialog::on_m_pCancelB_clicked()
{
    reject();
}

void CVariableDialog::on_m_pOKB_clicked()
{
    const qint64 nId = SelectedVariableId();
    // Without exactly one variable row selected, the dialog stays open.
    if (nId == -1)
        return;
    m_nSelectedId = nId;
    accept();
}

void CVariableDialog::on_m_pCloseB_clicked()
{
    accept();
}

void CVariableDialog::on_m_pFilterE_textChanged(const QString& sText)
{
    // Only variable rows are tested, so the "Compare" heading remains even when all rows under it
    // are hidden.
    for (QTreeWidgetItem* pRow : qAsConst(m_qItems))
        pRow->setHidden(!sText.isEmpty() && !pRow->text(0).contains(sText, Qt::CaseInsensitive));
}

// Takes the same path as OK, so the selection decides, not the item passed in.
void CVariableDialog::on_m_pVariableTree_itemDoubleClicked(QTreeWidgetItem*, int)
{
    on_m_pOKB_clicked();
}
