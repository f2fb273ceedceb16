/*
 * Lets the user tick candidates in a tree and keeps the picks as ordered id lists, one list per
 * selection set. The lists in m_Selections are the truth; check marks, role suffixes and the
 * window title are drawn from them by UpdateCheckStates. A click reaches the itemChanged slot,
 * which changes the current list through ApplyCheckState and then redraws. Since redrawing changes
 * items too, m_bUpdating shuts that slot while the code itself is writing. OK moves to the next
 * set and accepts after the last one.
 */
#include "analysis/datasourcedialog.h"

#include "core/userprompt.h"
#include "ui_datasourcedialog.h"

CDataSourceDialog::CDataSourceDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CDataSourceDialog)
{
    m_pUi->setupUi(this);
    // setupUi has connected the on_ slots by name, so filling the tree would otherwise arrive as
    // clicks.
    m_bUpdating = true;
    SetSelectionSetCount(1);
    RebuildList();
    m_bUpdating = false;
}

CDataSourceDialog::~CDataSourceDialog()
{
    delete m_pUi;
}

void CDataSourceDialog::SetTitle(const QString& sTitle)
{
    m_sTitle = sTitle;
    setWindowTitle(sTitle);
}

void CDataSourceDialog::SetSources(const QList<qint64>& qIds, const QStringList& qNames, const QList<QIcon>& qIcons,
                                   const QStringList& qRoleNames, int nMinCount, int nMaxCount,
                                   const QList<qint64>& qSelection)
{
    m_CandidateIds = qIds;
    m_CandidateNames = qNames;
    m_CandidateIcons = qIcons;
    RebuildList();
    SetSelectionSetCount(1);
    m_nMinCount = nMinCount;
    m_nMaxCount = nMaxCount;
    m_RoleNames = qRoleNames;
    // Comes last because it redraws marks and title, which need the new role names and limits.
    SetSelection(qSelection, 0);
}

void CDataSourceDialog::SetSelection(const QList<qint64>& qIds, int nSet)
{
    if (nSet < 0 || nSet >= m_Selections.size())
        return;
    QList<qint64> qCopy = qIds;
    // With candidates {1, 2}, the list {9, 1, 9} becomes {9, 1}: an unknown id ahead of a known
    // one stays, since removing it would shift the roles of those after it.
    while (!qCopy.isEmpty() && !m_CandidateIds.contains(qCopy.last()))
        qCopy.removeLast();
    m_Selections[nSet] = qCopy;
    if (nSet == m_nCurrentSet)
        UpdateCheckStates();
}

void CDataSourceDialog::SetSelectionSetCount(int nCount)
{
    while (m_Selections.size() < nCount)
        m_Selections.append(QList<qint64>());
    // A negative count is treated as 0; compared directly, it would go on removing from an empty
    // list.
    while (m_Selections.size() > qMax(nCount, 0))
        m_Selections.removeLast();
}

QString CDataSourceDialog::RoleName(int nPosition) const
{
    // Positions count from 0, so without a name the fourth pick is shown as "4".
    return nPosition < m_RoleNames.size() ? m_RoleNames.at(nPosition) : QString::number(nPosition + 1);
}

void CDataSourceDialog::RebuildList()
{
    // The old value is put back at the end, not plain false, because callers may have set the flag
    // themselves and still need it.
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    // Clearing the tree deletes its items, so the pointers in m_Nodes must go with them. m_Nodes
    // and m_NodeIds are filled in step and share one index.
    m_pUi->m_pDataTree->clear();
    m_Nodes.clear();
    m_NodeIds.clear();
    for (int i = 0; i < m_CandidateIds.size(); ++i) {
        auto* pNode = new QTreeWidgetItem;
        pNode->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        if (i < m_CandidateIcons.size())
            pNode->setIcon(0, m_CandidateIcons.at(i));
        const QString sName = m_CandidateNames.value(i);
        pNode->setText(0, sName);
        // Keeps the bare name, because the visible text gets a role suffix and is built again from
        // this copy.
        pNode->setData(0, Qt::StatusTipRole, sName);
        m_pUi->m_pDataTree->addTopLevelItem(pNode);
        m_Nodes.append(pNode);
        m_NodeIds.append(m_CandidateIds.at(i));
    }
    UpdateCheckStates();
    m_bUpdating = bWasUpdating;
}

void CDataSourceDialog::UpdateCheckStates()
{
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    const QList<qint64> qSet = m_Selections.value(int(m_nCurrentSet));
    for (int i = 0; i < m_Nodes.size(); ++i) {
        QTreeWidgetItem* pNode = m_Nodes.at(i);
        const QString sName = pNode->data(0, Qt::StatusTipRole).toString();
        const qint64 nId = m_NodeIds.at(i);
        if (!qSet.contains(nId)) {
            pNode->setCheckState(0, Qt::Unchecked);
            pNode->setText(0, sName);
            continue;
        }
        pNode->setCheckState(0, Qt::Checked);
        QStringList qRoles;
        // An id can stand in the list more than once when the opener passed it so. With roles X,
        // Y, Z and the list {5, 7, 5}, the node of id 5 ends in "(X,Z)".
        for (int p = qSet.indexOf(nId); p >= 0; p = qSet.indexOf(nId, p + 1))
            qRoles << RoleName(p);
        pNode->setText(0, QString("%1 (%2)").arg(sName, qRoles.join(',')));
    }
    const int nCount = qSet.size();
    // Names the role that the next pick will fill: after two picks of X, Y, Z the title ends in "
    // - Z". A full set has no suffix.
    const QString sSuffix = nCount == m_nMaxCount ? QString() : QString(" - %1").arg(RoleName(nCount));
    setWindowTitle(QString("%1%2").arg(m_sTitle, sSuffix));
    m_bUpdating = bWasUpdating;
}

void CDataSourceDialog::ApplyCheckState(QTreeWidgetItem* pNode, Qt::CheckState eState)
{
    QList<qint64>& qSet = m_Selections[int(m_nCurrentSet)];
    // A full set takes no further pick. With a limit of 1 the slot has emptied the set beforehand,
    // so the new pick gets through.
    if (m_nMaxCount > 0 && qSet.size() == m_nMaxCount && eState == Qt::Checked)
        return;
    pNode->setCheckState(0, eState);
    const qint64 nId = m_NodeIds.value(m_Nodes.indexOf(pNode), -1);
    if (eState == Qt::Checked && !qSet.contains(nId))
        qSet.append(nId);
    else if (eState == Qt::Unchecked && qSet.contains(nId))
        qSet.removeOne(nId);
}

void CDataSourceDialog::on_m_pDataTree_itemChanged(QTreeWidgetItem* pNode, int)
{
    // Also keeps out changes made by the redraw itself; without the flag, each redraw would toggle
    // picks again.
    if (m_bUpdating || !pNode || m_nCurrentSet >= m_Selections.size() || !m_Nodes.contains(pNode))
        return;
    QList<qint64>& qSet = m_Selections[int(m_nCurrentSet)];
    const qint64 nId = m_NodeIds.at(m_Nodes.indexOf(pNode));
    // Decided from the list, not from the node's mark: a picked id is dropped and an unpicked one
    // is added.
    Qt::CheckState eState = qSet.contains(nId) ? Qt::Unchecked : Qt::Checked;
    // When a set with a larger limit is full, say 3 of 3, a click can only unpick; a click on a
    // new node leaves the list as it is. -1 means no limit.
    if (qSet.size() >= m_nMaxCount && m_nMaxCount != -1 && m_nMaxCount != 1)
        eState = Qt::Unchecked;
    // A single pick is replaced by the next one.
    if (m_nMaxCount == 1)
        qSet.clear();
    m_bUpdating = true;
    ApplyCheckState(pNode, eState);
    UpdateCheckStates();
    m_bUpdating = false;
}

void CDataSourceDialog::on_m_pUndoB_clicked()
{
    if (m_nCurrentSet >= m_Selections.size())
        return;
    QList<qint64>& qSet = m_Selections[int(m_nCurrentSet)];
    // Undo on an empty set steps back to the previous set, whose picks are still there; on the
    // first set it does nothing.
    if (qSet.isEmpty()) {
        if (m_nCurrentSet > 0)
            SetCurrentSet(m_nCurrentSet - 1);
        return;
    }
    qSet.removeLast();
    UpdateCheckStates();
}

void CDataSourceDialog::on_m_pCancelB_clicked()
{
    reject();
}

void CDataSourceDialog::on_m_pOKB_clicked()
{
    // The smallest count is checked for the current set only, before moving on, so with a minimum
    // of 2 one pick keeps the dialog at this set.
    if (m_Selections.value(int(m_nCurrentSet)).size() < m_nMinCount) {
        UserPrompt()->Critical("No Selection", "Not enough data was selected");
        return;
    }
    if (m_nCurrentSet + 1 < m_Selections.size())
        SetCurrentSet(m_nCurrentSet + 1);
    else
        accept();
}

void CDataSourceDialog::SetCurrentSet(qint64 nSet)
{
    m_nCurrentSet = nSet;
    if (m_sTitle.isEmpty())
        m_sTitle = windowTitle();
    // The rebuilt nodes take their marks from the list of the new set.
    RebuildList();
}

bool CDataSourceDialog::MatchesFilter(const QTreeWidgetItem* pNode) const
{
    const QString sFilter = m_pUi->m_pFilterE->text();
    return sFilter.isEmpty() || pNode->text(0).contains(sFilter, Qt::CaseInsensitive);
}

void CDataSourceDialog::on_m_pFilterE_textChanged(const QString&)
{
    // Only hides rows. Picks on hidden rows stay in the set and are still returned.
    for (QTreeWidgetItem* pNode : qAsConst(m_Nodes))
        pNode->setHidden(!MatchesFilter(pNode));
}
