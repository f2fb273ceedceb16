#pragma once
// The form in which the user enters or edits one remote computer: display
// name, host, SSH port, user, and how to log in (password or private-key
// file). It validates the entries and hands the seven values to its caller,
// which reads them after an Accepted run; it stores nothing itself.

#include <QDialog>
#include <QString>

namespace Ui {
class CRemoteComputerDialog;
}

class CRemoteComputerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CRemoteComputerDialog(QWidget* pParent = nullptr);
    ~CRemoteComputerDialog() override;

    // Fills the form; nAuthenticationType 0 password, 1 key file.
    void SetData(const QString& sName, const QString& sHost, qint64 nPort, const QString& sUser,
                 qint64 nAuthenticationType, const QString& sPassword, const QString& sKeyFile);

    QString GetName() const { return m_sName; }
    QString GetHost() const { return m_sHost; }
    qint64 GetPort() const { return m_nPort; }
    QString GetUser() const { return m_sUser; }
    qint64 GetAuthenticationType() const { return m_nAuthenticationType; }
    QString GetKeyFile() const { return m_sKeyFile; }
    QString GetPassword() const { return m_sPassword; }

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pConnectionTypeCB_currentIndexChanged(int nIndex);
    void on_m_pKeyFileB_clicked();

private:
    Ui::CRemoteComputerDialog* m_pUi = nullptr;
    QString m_sName;
    QString m_sHost;
    qint64 m_nPort = 0;
    QString m_sUser;
    qint64 m_nAuthenticationType = 0;
    QString m_sKeyFile;
    QString m_sPassword;
};
