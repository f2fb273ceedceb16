#include "remote/remotecomputerdialog.h"

#include "core/userprompt.h"
#include "ui_remotecomputerdialog.h"

CRemoteComputerDialog::CRemoteComputerDialog(QWidget* pParent)
    : QDialog(pParent), m_pUi(new Ui::CRemoteComputerDialog)
{
    m_pUi->setupUi(this);
    on_m_pConnectionTypeCB_currentIndexChanged(m_pUi->m_pConnectionTypeCB->currentIndex());
}

CRemoteComputerDialog::~CRemoteComputerDialog()
{
    delete m_pUi;
}

void CRemoteComputerDialog::SetData(const QString& sName, const QString& sHost, qint64 nPort, const QString& sUser,
                                    qint64 nAuthenticationType, const QString& sPassword, const QString& sKeyFile)
{
    m_pUi->m_pComputerNameE->setText(sName);
    m_pUi->m_pHostE->setText(sHost);
    m_pUi->m_pPortE->setValue(int(qBound<qint64>(0, nPort, 100000)));
    m_pUi->m_pUserE->setText(sUser);
    m_pUi->m_pPasswordE->setText(sPassword);
    m_pUi->m_pKeyFileE->setText(sKeyFile);
    m_pUi->m_pConnectionTypeCB->setCurrentIndex(nAuthenticationType == 1 ? 1 : 0);
    on_m_pConnectionTypeCB_currentIndexChanged(m_pUi->m_pConnectionTypeCB->currentIndex());
}

void CRemoteComputerDialog::on_m_pOKB_clicked()
{
    const auto Refuse = [](const QString& sText) { UserPrompt()->Critical("Invalid Data", sText); };
    m_sName = m_pUi->m_pComputerNameE->text();
    if (m_sName.isEmpty())
        return Refuse("Please enter valid computer name");
    m_sHost = m_pUi->m_pHostE->text();
    if (m_sHost.isEmpty())
        return Refuse("Please enter valid host");
    m_nPort = m_pUi->m_pPortE->value();
    m_sUser = m_pUi->m_pUserE->text();
    if (m_sUser.isEmpty())
        return Refuse("Please enter valid user name");
    m_nAuthenticationType = m_pUi->m_pConnectionTypeCB->currentIndex();
    m_sPassword = m_pUi->m_pPasswordE->text();
    if (m_sPassword.isEmpty() && m_nAuthenticationType == 0)
        return Refuse("Please enter valid password");
    m_sKeyFile = m_pUi->m_pKeyFileE->text();
    if (m_sKeyFile.isEmpty() && m_nAuthenticationType == 1)
        return Refuse("Please select valid key file");
    accept();
}

void CRemoteComputerDialog::on_m_pCancelB_clicked()
{
    reject();
}

void CRemoteComputerDialog::on_m_pConnectionTypeCB_currentIndexChanged(int nIndex)
{
    m_pUi->m_pPasswordT->setVisible(nIndex == 0);
    m_pUi->m_pPasswordE->setVisible(nIndex == 0);
    m_pUi->m_pKeyFileT->setVisible(nIndex == 1);
    m_pUi->m_pKeyFileE->setVisible(nIndex == 1);
    m_pUi->m_pKeyFileB->setVisible(nIndex == 1);
}

void CRemoteComputerDialog::on_m_pKeyFileB_clicked()
{
    const QString sFile = UserPrompt()->GetOpenFileName("Browse Key File", FirstDialogDirectory(m_pUi->m_pKeyFileE->text()),
                                                        QString());
    if (!sFile.isEmpty())
        m_pUi->m_pKeyFileE->setText(sFile);
}
