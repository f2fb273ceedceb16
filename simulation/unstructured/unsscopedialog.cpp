#include "simulation/unstructured/unsscopedialog.h"

#include "core/item.h"
#include "simulation/unstructured/outputscopes.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unssimulation.h"
#include "ui_unsscopedialog.h"

#include <QIcon>
#include <QScopedValueRollback>
#include <QTreeWidgetItem>

namespace {

QString UnsScopeGroupName(int nKind)
{
    switch (nKind) {
    case CUnsScopeDialog::OutputKind:
        return QStringLiteral("Output");
    case CUnsScopeDialog::TableKind:
        return QStringLiteral("Table");
    case CUnsScopeDialog::LogKind:
        return QStringLiteral("Log");
    default:
        return QString();
    }
}

QTreeWidgetItem* UnsScopeTopLevelOf(QTreeWidgetItem* pItem)
{
    while (pItem->parent())
        pItem = pItem->parent();
    return pItem;
}

QStringList UnsScopeList(QStringList& (*fnList)(int), int nCategory)
{
    return fnList ? fnList(nCategory) : QStringList();
}

} // namespace

QStringList SUnsParameterVocabulary::GetKeywords(bool bLog, int nCategory) const
{
    return UnsScopeList(bLog ? fnLogKeywords : fnPlotKeywords, nCategory);
}

QStringList SUnsParameterVocabulary::GetTexts(bool bLog, int nCategory) const
{
    return UnsScopeList(bLog ? fnLogTexts : fnPlotTexts, nCategory);
}

SUnsParameterVocabulary::SUnsParameterVocabulary(int nCount, const QStringList& qCategories, const QStringList& qScopes,
                                                 QIcon (*fnCategoryIcon)(int), QStringList& (*fnPlotK)(int),
                                                 QStringList& (*fnPlotT)(int), QStringList& (*fnLogK)(int),
                                                 QStringList& (*fnLogT)(int))
    : nCategoryCount(nCount)
    , qCategoryTexts(qCategories)
    , qScopeTexts(qScopes)
    , fnIcon(fnCategoryIcon)
    , fnPlotKeywords(fnPlotK)
    , fnPlotTexts(fnPlotT)
    , fnLogKeywords(fnLogK)
    , fnLogTexts(fnLogT)
{
}

QIcon SUnsParameterVocabulary::GetIcon(int nCategory) const
{
    return fnIcon ? fnIcon(nCategory) : QIcon();
}

CUnsScopeDialog::CUnsScopeDialog(const QString& sObjectName, qint64 nModuleId,
                                 const SUnsParameterVocabulary& sVocabulary, QWidget* pParent)
    : QDialog(pParent)
    , m_pUi(new Ui_CUnsScopeDialog)
    , m_nModuleId(nModuleId)
    , m_sVocabulary(sVocabulary)
{
    setObjectName(sObjectName);
    m_pUi->setupUi(this);
}

CUnsScopeDialog::~CUnsScopeDialog() { delete m_pUi; }

QTreeWidgetItem* CUnsScopeDialog::NewGroupItem(const QString& sText) const
{
    auto* pItem = new QTreeWidgetItem;
    pItem->setText(0, sText);
    pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    pItem->setCheckState(0, Qt::Unchecked);
    return pItem;
}

void CUnsScopeDialog::AddParameterItems(QTreeWidgetItem* pParent, const QStringList& qKeywords,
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

void CUnsScopeDialog::Fill(qint64 nSimulationId, int nIndex, int nKind)
{
    ISimulation* pFound = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    auto* pSimulation = pFound && pFound->GetModuleId() == m_nModuleId ? dynamic_cast<CUnsSimulation*>(pFound) : nullptr;
    const QString sGroup = UnsScopeGroupName(nKind);
    if (!pSimulation || sGroup.isEmpty())
        return;
    setWindowIcon(QIcon(nKind == OutputKind ? ":/Icons/save.png" : ":/Icons/log.png"));
    const QScopedValueRollback<bool> qGuard(m_bUpdating, true);
    QTreeWidget* pTree = m_pUi->m_pDataTree;
    pTree->clear();
    m_qEntryItems.clear();
    m_qEntryScopes.clear();

    const CDataPack& qSettings = pSimulation->GetSettingsPack();
    const bool bLog = nKind == LogKind;
    const auto fStored = [&](const IVector3D& nScope) {
        return OutputScopes::GetEntryParameters(qSettings, sGroup, nIndex, nScope);
    };
    const QVector<CItem*> qBlocks = pSimulation->GetItems(0);
    QVector<CItem*> qBCBlocks;
    for (CItem* pBlock : qBlocks)
        if (!pBlock->GetPackKeyIds("BC").isEmpty())
            qBCBlocks << pBlock;
    const QStringList qCategoryTexts = m_sVocabulary.qCategoryTexts;
    const qint64 nAny = OutputScopes::AnyPlace;

    for (int nCategory = 0; nCategory < m_sVocabulary.nCategoryCount; ++nCategory) {
        const QStringList qKeywords = m_sVocabulary.GetKeywords(bLog, nCategory);
        const QStringList qTexts = m_sVocabulary.GetTexts(bLog, nCategory);
        if (qKeywords.isEmpty() || (nCategory == 0 && qBlocks.isEmpty()) || (nCategory == 1 && qBCBlocks.isEmpty()))
            continue;
        const QString sName = nCategory == 0 && qBlocks.size() == 1 ? qBlocks.first()->GetDisplayText()
                                                                     : qCategoryTexts.value(nCategory);
        QTreeWidgetItem* pCategory = NewGroupItem(sName);
        pCategory->setIcon(0, m_sVocabulary.GetIcon(nCategory));
        pTree->addTopLevelItem(pCategory);

        if (nCategory == 0) {
            for (CItem* pBlock : qBlocks) {
                const IVector3D nScope(0, pBlock->GetId(), nAny);
                QTreeWidgetItem* pParent = pCategory;
                if (qBlocks.size() > 1) {
                    pParent = NewGroupItem(pBlock->GetDisplayText());
                    pCategory->addChild(pParent);
                }
                AddParameterItems(pParent, qKeywords, qTexts, fStored(nScope), nScope);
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
                    AddParameterItems(pBC, qKeywords, qTexts, fStored(nScope), nScope);
                }
            }
        } else {
            const IVector3D nScope(nCategory, nAny, nAny);
            AddParameterItems(pCategory, qKeywords, qTexts, fStored(nScope), nScope);
        }
    }

    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        UpdateCheckStateFromChildren(pTree->topLevelItem(i));
        ApplyFilter(pTree->topLevelItem(i), m_pUi->m_pFilterE->text());
    }
    pTree->expandAll();
    pTree->resizeColumnToContents(0);
}

void CUnsScopeDialog::SetCheckStateRecursive(QTreeWidgetItem* pItem, Qt::CheckState eState)
{
    const QScopedValueRollback<bool> qGuard(m_bUpdating, true);
    pItem->setCheckState(0, eState);
    for (int i = 0; i < pItem->childCount(); ++i)
        SetCheckStateRecursive(pItem->child(i), eState);
}

void CUnsScopeDialog::UpdateCheckStateFromChildren(QTreeWidgetItem* pItem)
{
    if (pItem->childCount() == 0)
        return;
    const QScopedValueRollback<bool> qGuard(m_bUpdating, true);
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

void CUnsScopeDialog::on_m_pDataTree_itemClicked(QTreeWidgetItem* pItem, int nColumn)
{
    if (!pItem || nColumn != 0 || m_bUpdating)
        return;
    const QScopedValueRollback<bool> qGuard(m_bUpdating, true);
    SetCheckStateRecursive(pItem, pItem->checkState(0) == Qt::Unchecked ? Qt::Unchecked : Qt::Checked);
    if (pItem->parent())
        UpdateCheckStateFromChildren(UnsScopeTopLevelOf(pItem));
}

void CUnsScopeDialog::SetSelectedCheckState(Qt::CheckState eState)
{
    QVector<QTreeWidgetItem*> qAncestors;
    for (QTreeWidgetItem* pItem : m_pUi->m_pDataTree->selectedItems()) {
        if (pItem->checkState(0) == eState)
            continue;
        SetCheckStateRecursive(pItem, eState);
        if (pItem->parent() && !qAncestors.contains(UnsScopeTopLevelOf(pItem)))
            qAncestors << UnsScopeTopLevelOf(pItem);
    }
    for (QTreeWidgetItem* pAncestor : qAncestors)
        UpdateCheckStateFromChildren(pAncestor);
}

void CUnsScopeDialog::on_m_pCheckB_clicked() { SetSelectedCheckState(Qt::Checked); }
void CUnsScopeDialog::on_m_pUncheckB_clicked() { SetSelectedCheckState(Qt::Unchecked); }

bool CUnsScopeDialog::ApplyFilter(QTreeWidgetItem* pItem, const QString& sText)
{
    bool bShown = sText.isEmpty() || pItem->text(0).contains(sText, Qt::CaseInsensitive) ||
                  pItem->text(1).contains(sText, Qt::CaseInsensitive);
    for (int i = 0; i < pItem->childCount(); ++i)
        bShown = ApplyFilter(pItem->child(i), sText) || bShown;
    pItem->setHidden(!bShown);
    return bShown;
}

void CUnsScopeDialog::on_m_pFilterE_textChanged(const QString& sText)
{
    for (int i = 0; i < m_pUi->m_pDataTree->topLevelItemCount(); ++i)
        ApplyFilter(m_pUi->m_pDataTree->topLevelItem(i), sText);
}

void CUnsScopeDialog::on_m_pOKB_clicked()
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

void CUnsScopeDialog::on_m_pCancelB_clicked() { reject(); }
