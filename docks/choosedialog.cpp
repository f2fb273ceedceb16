/*
 * Builds radio buttons at run time and turns the one picked into an index, which is the button's
 * position in the dialog's button list. The first dialog updates its index on each click and keeps
 * the buttons exclusive by itself; the second leaves that to Qt and looks for the checked button
 * only on OK.
 */
#include "docks/choosedialog.h"

#include "ui_choosedialog.h"
#include "ui_multichoicedialog.h"

#include <QRadioButton>

CChooseDialog::CChooseDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CChooseDialog)
{
    m_pUi->setupUi(this);
}

CChooseDialog::~CChooseDialog()
{
    delete m_pUi;
}

void CChooseDialog::SetTitle(const QString& sText)
{
    m_pUi->m_pTitle->setText(sText);
}

void CChooseDialog::SetOptions(const QStringList& qTexts)
{
    for (int i = 0; i < qTexts.size(); ++i) {
        auto* pButton = new QRadioButton(qTexts.at(i));
        // Each button stands alone, so that only this dialog decides which is checked.
        pButton->setAutoExclusive(false);
        // The list is still empty for the first button only, so that one starts checked, in line
        // with the index 0 set below.
        pButton->setChecked(m_qOptionButtons.isEmpty());
        // Row 0 of the layout is left free: three options go to rows 1, 2 and 3.
        m_pUi->m_pLayout->addWidget(pButton, m_qOptionButtons.size() + 1, 0);
        m_qOptionButtons.append(pButton);
        connect(pButton, &QRadioButton::clicked, this, &CChooseDialog::SlotOptionClicked);
    }
    m_nChosenIndex = qTexts.isEmpty() ? -1 : 0;
}

// Relies on sender(), so it has to be reached through a button's signal.
void CChooseDialog::SlotOptionClicked(bool)
{
    auto* pSender = qobject_cast<QRadioButton*>(sender());
    m_nChosenIndex = m_qOptionButtons.indexOf(pSender);
    // A click on the button already checked would switch it off, as it is not auto-exclusive; this
    // loop checks it again. setChecked does not emit clicked, so the slot is not re-entered.
    for (QRadioButton* pButton : qAsConst(m_qOptionButtons))
        pButton->setChecked(pButton == pSender);
}

void CChooseDialog::on_m_pOKB_clicked()
{
    accept();
}

void CChooseDialog::on_m_pCancelB_clicked()
{
    reject();
}

CMultiChoiceDialog::CMultiChoiceDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CMultiChoiceDialog)
{
    m_pUi->setupUi(this);
}

CMultiChoiceDialog::~CMultiChoiceDialog()
{
    delete m_pUi;
}

void CMultiChoiceDialog::SetTitle(const QString& sText)
{
    m_pUi->m_pTitle->setText(sText);
}

void CMultiChoiceDialog::SetChoiceCount(qint64 nCount)
{
    for (qint64 i = 0; i < nCount; ++i) {
        auto* pButton = new QRadioButton(QString("Choice %1").arg(i + 1));
        // The first choice starts checked, so OK without any click gives 0.
        pButton->setChecked(i == 0);
        connect(pButton, &QRadioButton::clicked, this, &CMultiChoiceDialog::SlotChoiceClicked);
        m_pUi->m_pChoiceLayout->addWidget(pButton, int(i), 0);
        m_qChoiceButtons.append(pButton);
    }
}

void CMultiChoiceDialog::SetChoiceTexts(const QStringList& qTexts)
{
    if (qTexts.size() != m_qChoiceButtons.size())
        return;
    for (int i = 0; i < qTexts.size(); ++i)
        m_qChoiceButtons.at(i)->setText(qTexts.at(i));
}

void CMultiChoiceDialog::EnableOnlyChoice(qint64 nIndex)
{
    for (int i = 0; i < m_qChoiceButtons.size(); ++i)
        m_qChoiceButtons.at(i)->setEnabled(i == nIndex);
}

void CMultiChoiceDialog::SlotChoiceClicked()
{
    // The clicked button is already checked when this runs, and disabling the others leaves the
    // checks as they are.
    EnableOnlyChoice(m_qChoiceButtons.indexOf(qobject_cast<QRadioButton*>(sender())));
}

void CMultiChoiceDialog::on_m_pOKB_clicked()
{
    m_nChoice = -1;
    for (int i = 0; i < m_qChoiceButtons.size(); ++i)
        if (m_qChoiceButtons.at(i)->isChecked()) {
            m_nChoice = i;
            break;
        }
    accept();
}

void CMultiChoiceDialog::on_m_pCancelB_clicked()
{
    // Drops the index an earlier OK may have left.
    m_nChoice = -1;
    reject();
}
