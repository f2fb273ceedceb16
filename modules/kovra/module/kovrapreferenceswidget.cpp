/*
 * Moves solver settings between a settings pack and the controls of a page. LoadPreferences fills
 * the controls, the button slots change nothing but the controls, and SavePreferences writes them
 * all back, so an edit reaches the pack only through a save. The prefix table travels as one flat
 * list in which remote and local texts alternate, and both directions depend on that order.
 */
#include "modules/kovra/module/kovrapreferenceswidget.h"

#include "core/userprompt.h"
#include "modules/kovra/module/kovramodule.h"
#include "ui_kovrapreferenceswidget.h"

#include <QSet>
#include <QTableWidgetItem>

#include <algorithm>
#include <functional>

CKovraPreferencesWidget::CKovraPreferencesWidget(QWidget* pParent)
    : QWidget(pParent)
    , m_pUi(new Ui::CKovraPreferencesWidget)
{
    m_pUi->setupUi(this);
}

CKovraPreferencesWidget::~CKovraPreferencesWidget()
{
    delete m_pUi;
}

void CKovraPreferencesWidget::LoadPreferences(const CDataPack* pPreferences)
{
    m_pUi->m_pKovraE->setText(CKovraModule::GetDefaultKovraExec(pPreferences));
    m_pUi->m_pSeperateInputCB->setChecked(CKovraModule::IsSplitInputFile(pPreferences));
    const QStringList qList = CKovraModule::GetPrefixTranslationList(pPreferences);
    // Integer division leaves out a last entry without a partner: five strings give two rows, and
    // since the fifth is not shown, the next save does not write it back.
    const int nRows = qList.size() / 2;
    m_pUi->m_pPrefixTable->setRowCount(nRows);
    for (int k = 0; k < nRows; ++k) {
        m_pUi->m_pPrefixTable->setItem(k, 0, new QTableWidgetItem(qList.at(2 * k)));
        m_pUi->m_pPrefixTable->setItem(k, 1, new QTableWidgetItem(qList.at(2 * k + 1)));
    }
}

void CKovraPreferencesWidget::SavePreferences(CDataPack* pPreferences) const
{
    CKovraModule::SetDefaultKovraExec(m_pUi->m_pKovraE->text(), pPreferences);
    CKovraModule::SetSplitInputFile(m_pUi->m_pSeperateInputCB->isChecked(), pPreferences);
    QStringList qList;
    const QTableWidget* pTable = m_pUi->m_pPrefixTable;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        // item() returns null for a cell that was never given an item; such a cell counts as
        // empty.
        const QTableWidgetItem* pRemote = pTable->item(nRow, 0);
        const QTableWidgetItem* pLocal = pTable->item(nRow, 1);
        const QString sRemote = pRemote ? pRemote->text().trimmed() : QString();
        const QString sLocal = pLocal ? pLocal->text().trimmed() : QString();
        if (sRemote.isEmpty() || sLocal.isEmpty() || sRemote == sLocal)
            continue;
        qList << sRemote << sLocal;
    }
    CKovraModule::SetPrefixTranslationList(qList, pPreferences);
}

void CKovraPreferencesWidget::on_m_pAddPrefixB_clicked()
{
    QTableWidget* pTable = m_pUi->m_pPrefixTable;
    const int nRow = pTable->rowCount();
    pTable->insertRow(nRow);
    pTable->setItem(nRow, 0, new QTableWidgetItem);
    pTable->setItem(nRow, 1, new QTableWidgetItem);
}

void CKovraPreferencesWidget::on_m_pRemovePrefixB_clicked()
{
    QTableWidget* pTable = m_pUi->m_pPrefixTable;
    // The selection lists cells, not rows: a row with both cells selected comes up twice and must
    // be removed once.
    QSet<int> qRows;
    for (const QModelIndex& qIndex : pTable->selectionModel()->selectedIndexes())
        qRows.insert(qIndex.row());
    QList<int> qSorted = qRows.values();
    // Highest row first. Removing row 1 before row 3 would move row 3 up to 2, and the next
    // removal would take the wrong row.
    std::sort(qSorted.begin(), qSorted.end(), std::greater<int>());
    for (int nRow : qSorted)
        pTable->removeRow(nRow);
}

void CKovraPreferencesWidget::on_m_pKovraB_clicked()
{
    const QString sPath =
        UserPrompt()->GetOpenFileName(tr("Select solver path"), FirstDialogDirectory(QString()), tr("All Files (*)"));
    if (!sPath.isEmpty())
        m_pUi->m_pKovraE->setText(sPath);
}
