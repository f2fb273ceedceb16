#include "modules/tirsa/tirsascopedialog.h"

#include "core/item.h"
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsasimulation.h"
#include "simulation/outputscopes.h"
#include "simulation/simulationmanager.h"
#include "ui_tirsascopedialog.h"

#include <QIcon>
#include <QSet>
#include <QTreeWidgetItem>

namespace {

// Restores a flag on leaving the scope.
class CTirsaScopeFlagGuard
{
public:
    explicit CTirsaScopeFlagGuard(bool& bFlag) : m_bFlag(bFlag), m_bKept(bFlag) { m_bFlag = true; }
    ~CTirsaScopeFlagGuard() { m_bFlag = m_bKept; }

private:
    bool& m_bFlag;
    bool m_bKept;
};

QStringList TirsaScopeKeywords(int nKind, int nCategory)
{
    return nKind == CTirsaScopeDialog::LogKind ? GetTirsaLogParameterKeywords(nCategory)
                                               : GetTirsaPlotParameterKeywords(nCategory);
}

QStringList TirsaScopeTexts(int nKind, int nCategory)
{
    return nKind == CTirsaScopeDialog::LogKind ? GetTirsaLogParameterTexts(nCategory)
                                               : GetTirsaPlotParameterTexts(nCategory);
}

QStringList TirsaStoredParameters(const CTirsaSolver& qSolver, int nKind, int nIndex, const IVector3D& nScope)
{
    switch (nKind) {
    case CTirsaScopeDialog::OutputKind:
        return qSolver.GetOutputParameters(nIndex, nScope);
    case CTirsaScopeDialog::TableKind:
        return qSolver.GetTableParameters(nIndex, nScope);
    case CTirsaScopeDialog::LogKind:
        return qSolver.GetLogParameters(nIndex, nScope);
    default:
        return {};
    }
}

QTreeWidgetItem* TirsaTopLevelOf(QTreeWidgetItem* pItem)
{
    while (pItem->parent())
        pItem = pItem->parent();
    return pItem;
}

} // namespace

CTirsaScopeDialog::CTirsaScopeDialog(QWidget* pParent)
    : QDialog(pParent)
    , m_pUi(new Ui_CTirsaScopeDialog)
{
    m_pUi->setupUi(this);
}

CTirsaScopeDialog::~CTirsaScopeDialog() { delete m_pUi; }

QTreeWidgetItem* CTirsaScopeDialog::NewGroupItem(const QString& sText) const
{
    auto* pItem = new QTreeWidgetItem;
    pItem->setText(0, sText);
    pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    pItem->setCheckState(0, Qt::Unchecked);
    return pItem;
}

void CTirsaScopeDialog::AddParameterItems(QTreeWidgetItem* pParent, const QStringList& qKeywords,
                                          const QStringList& qTexts, const QStringList& qStored,
                                          const IVector3D& nScope)
{
    for (int i = 0; i < qKeywords.size(); ++i) {
        auto* pItem = new QTreeWidgetItem(pParent);
        pItem->setText(0, qKeywords[i]);
        pItem->setText(1, qTexts.value(i));
        pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        pItem->setCheckState(0, qStored.contains(qKeywords[i]) ? Qt::Checked : Qt::Unchecked);
        m_qEntryItems << pItem;
        m_qEntryScopes << nScope;
    }
}

void CTirsaScopeDialog::Fill(qint64 nSimulationId, int nIndex, int nKind)
{
    auto* pSimulation =
        dynamic_cast<CTirsaSimulation*>(CSimulationManager::Instance()->GetSimulation(nSimulationId));
    if (!pSimulation)
        return;
    setWindowIcon(QIcon(nKind == OutputKind ? ":/Icons/save.png" : ":/Icons/log.png"));
    CTirsaScopeFlagGuard qGuard(m_bUpdating);
    QTreeWidget* pTree = m_pUi->m_pDataTree;
    pTree->clear();
    m_qEntryItems.clear();
    m_qEntryScopes.clear();

    const CTirsaSolver& qSolver = pSimulation->GetSolver();
    const QVector<CItem*> qBlocks = pSimulation->GetItems(0);
    QVector<CItem*> qBCBlocks;
    for (CItem* pBlock : qBlocks)
        if (!pBlock->GetPackKeyIds("BC").isEmpty())
            qBCBlocks << pBlock;
    const QStringList qCategoryTexts = GetTirsaScopeCategoryTexts();
    const qint64 nAny = OutputScopes::AnyPlace;

    for (int nCategory = 0; nCategory < TirsaParameterCategoryCount; ++nCategory) {
        const QStringList qKeywords = TirsaScopeKeywords(nKind, nCategory);
        const QStringList qTexts = TirsaScopeTexts(nKind, nCategory);
        if (qKeywords.isEmpty() || (nCategory == 0 && qBlocks.isEmpty()) || (nCategory == 1 && qBCBlocks.isEmpty()))
            continue;
        const QString sName = nCategory == 0 && qBlocks.size() == 1 ? qBlocks.first()->GetDisplayText()
                                                                     : qCategoryTexts.value(nCategory);
        QTreeWidgetItem* pCategory = NewGroupItem(sName);
        pCategory->setIcon(0, GetTirsaParameterCategoryIcon(nCategory));
        pTree->addTopLevelItem(pCategory);

        if (nCategory == 0) {
            for (CItem* pBlock : qBlocks) {
                const IVector3D nScope(0, pBlock->GetId(), nAny);
                QTreeWidgetItem* pParent = pCategory;
                if (qBlocks.size() > 1) {
                    pParent = NewGroupItem(pBlock->GetDisplayText());
                    pCategory->addChild(pParent);
                }
                AddParameterItems(pParent, qKeywords, qTexts, TirsaStoredParameters(qSolver, nKind, nIndex, nScope),
                                  nScope);
            }
        } else if (nCategory == 1) {
            for (CItem* pBlock : qBCBlocks) {
                QTreeWidgetItem* pParent = pCategory;
                if (qBCBlocks.size() > 1) {
                    pParent = NewGroupItem(pBlock->GetDisplayText());
                    pCategory->addChild(pParent);
                }
                for (qint64 nBC : pBlock->GetPackKeyIds("BC")) {
                    const IVector3D nScope(1, pBlock->GetId(), nBC);
                    QTreeWidgetItem* pBC = NewGroupItem(pBlock->GetString(QString("BC.%1.Name").arg(nBC), QString()));
                    pParent->addChild(pBC);
                    AddParameterItems(pBC, qKeywords, qTexts, TirsaStoredParameters(qSolver, nKind, nIndex, nScope),
                                      nScope);
                }
            }
        } else {
            const IVector3D nScope(nCategory, nAny, nAny);
            AddParameterItems(pCategory, qKeywords, qTexts, TirsaStoredParameters(qSolver, nKind, nIndex, nScope),
                              nScope);
        }
    }

    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        UpdateCheckStateFromChildren(pTree->topLevelItem(i));
        ApplyFilter(pTree->topLevelItem(i), m_pUi->m_pFilterE->text());
    }
    pTree->expandAll();
    pTree->resizeColumnToContents(0);
}

void CTirsaScopeDialog::SetCheckStateRecursive(QTreeWidgetItem* pItem, Qt::CheckState eState)
{
    CTirsaScopeFlagGuard qGuard(m_bUpdating);
    pItem->setCheckState(0, eState);
    for (int i = 0; i < pItem->childCount(); ++i)
        SetCheckStateRecursive(pItem->child(i), eState);
}

void CTirsaScopeDialog::UpdateCheckStateFromChildren(QTreeWidgetItem* pItem)
{
    if (pItem->childCount() == 0)
        return;
    CTirsaScopeFlagGuard qGuard(m_bUpdating);
    for (int i = 0; i < pItem->childCount(); ++i)
        UpdateCheckStateFromChildren(pItem->child(i));
    Qt::CheckState eCommon = pItem->child(0)->checkState(0);
    for (int i = 1; i < pItem->childCount(); ++i)
        if (pItem->child(i)->checkState(0) != eCommon)
            eCommon = Qt::PartiallyChecked;
    // A group's state follows its children; setting it again would push it
    // down to them, so it is set only where it differs.
    if (pItem->checkState(0) != eCommon && eCommon != Qt::PartiallyChecked)
        pItem->setCheckState(0, eCommon);
}

void CTirsaScopeDialog::on_m_pDataTree_itemClicked(QTreeWidgetItem* pItem, int nColumn)
{
    if (!pItem || nColumn != 0 || m_bUpdating)
        return;
    CTirsaScopeFlagGuard qGuard(m_bUpdating);
    SetCheckStateRecursive(pItem, pItem->checkState(0) == Qt::Unchecked ? Qt::Unchecked : Qt::Checked);
    if (pItem->parent())
        UpdateCheckStateFromChildren(TirsaTopLevelOf(pItem));
}

void CTirsaScopeDialog::SetSelectedCheckState(Qt::CheckState eState)
{
    QVector<QTreeWidgetItem*> qAncestors;
    for (QTreeWidgetItem* pItem : m_pUi->m_pDataTree->selectedItems()) {
        if (pItem->checkState(0) == eState)
            continue;
        SetCheckStateRecursive(pItem, eState);
        if (pItem->parent() && !qAncestors.contains(TirsaTopLevelOf(pItem)))
            qAncestors << TirsaTopLevelOf(pItem);
    }
    for (QTreeWidgetItem* pAncestor : qAncestors)
        UpdateCheckStateFromChildren(pAncestor);
}

void CTirsaScopeDialog::on_m_pCheckB_clicked() { SetSelectedCheckState(Qt::Checked); }
void CTirsaScopeDialog::on_m_pUncheckB_clicked() { SetSelectedCheckState(Qt::Unchecked); }

bool CTirsaScopeDialog::ApplyFilter(QTreeWidgetItem* pItem, const QString& sText)
{
    bool bShown = sText.isEmpty() || pItem->text(0).contains(sText, Qt::CaseInsensitive) ||
                  pItem->text(1).contains(sText, Qt::CaseInsensitive);
    for (int i = 0; i < pItem->childCount(); ++i)
        bShown = ApplyFilter(pItem->child(i), sText) || bShown;
    pItem->setHidden(!bShown);
    return bShown;
}

void CTirsaScopeDialog::on_m_pFilterE_textChanged(const QString& sText)
{
    for (int i = 0; i < m_pUi->m_pDataTree->topLevelItemCount(); ++i)
        ApplyFilter(m_pUi->m_pDataTree->topLevelItem(i), sText);
}

void CTirsaScopeDialog::on_m_pOKB_clicked()
{
    m_qSelectedParameters.clear();
    m_qSelectedScopes.clear();
    for (int i = m_qEntryItems.size() - 1; i >= 0; --i) {
        if (m_qEntryItems[i]->checkState(0) != Qt::Checked)
            continue;
        m_qSelectedParameters << m_qEntryItems[i]->text(0);
        m_qSelectedScopes << m_qEntryScopes[i];
    }
    accept();
}

void CTirsaScopeDialog::on_m_pCancelB_clicked() { reject(); }
