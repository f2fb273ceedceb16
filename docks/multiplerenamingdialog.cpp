/*
 * Lets the user edit a list of names and hands the list back only on OK. The table is the display
 * and m_qNames holds the accepted names: each cell edit goes into the list or is undone from it,
 * and OK checks the list rather than the cells.
 */
#include "docks/multiplerenamingdialog.h"

#include "core/modaldialog.h"
#include "core/userprompt.h"
#include "ui_multiplerenamingdialog.h"

namespace {
// Shared by all instances; while it is empty, Run uses the modal dialog.
CMultipleRenamingDialog::SRunner s_fRunner;
}

CMultipleRenamingDialog::CMultipleRenamingDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CMultipleRenamingDialog)
{
    m_pUi->setupUi(this);
}

CMultipleRenamingDialog::~CMultipleRenamingDialog()
{
    delete m_pUi;
}

void CMultipleRenamingDialog::SetRunner(const SRunner& fRunner)
{
    s_fRunner = fRunner;
}

int CMultipleRenamingDialog::Run()
{
    return s_fRunner ? s_fRunner(*this) : RunModalDialog(*this);
}

bool CMultipleRenamingDialog::EditNames(const QString& sTitle, const QString& sHeadline, QStringList& qNames)
{
    CMultipleRenamingDialog qDialog(nullptr);
    qDialog.setWindowTitle(sTitle);
    qDialog.SetHeadline(sHeadline);
    qDialog.SetNames(qNames);
    // A cancel leaves the caller's list untouched.
    if (qDialog.Run() != QDialog::Accepted)
        return false;
    qNames = qDialog.GetNames();
    return true;
}

void CMultipleRenamingDialog::SetHeadline(const QString& sText)
{
    m_pUi->m_pHeadlineT->setText(sText);
}

void CMultipleRenamingDialog::SetNames(const QStringList& qNames)
{
    // Filling the cells emits itemChanged, and the flag keeps those signals from being handled as
    // user edits.
    m_bUpdating = true;
    m_qNames = qNames;
    m_pUi->m_pTable->setRowCount(qNames.size());
    for (int n = 0; n < qNames.size(); ++n)
        m_pUi->m_pTable->setItem(n, 0, new QTableWidgetItem(qNames.at(n)));
    m_bUpdating = false;
}

void CMultipleRenamingDialog::on_m_pTable_itemChanged(QTableWidgetItem* pItem)
{
    if (m_bUpdating || !pItem)
        return;
    const int nRow = pItem->row();
    const QString sText = pItem->text();
    if (!sText.isEmpty()) {
        if (nRow >= 0 && nRow < m_qNames.size())
            m_qNames[nRow] = sText;
        return;
    }
    // An empty name is refused: the cell shows its previous name again.
    pItem->setText(nRow >= 0 && nRow < m_qNames.size() ? m_qNames.at(nRow) : QString("-"));
}

void CMultipleRenamingDialog::on_m_pOKB_clicked()
{
    for (int i = 0; i < m_qNames.size(); ++i) {
        // Each name is compared with those after it. The comparison is exact, so "Wing" and "wing"
        // may stand together.
        if (m_qNames.indexOf(m_qNames.at(i), i + 1) >= 0) {
            UserPrompt()->Critical("Unique Names", "Please set unique name");
            return;
        }
    }
    accept();
}
