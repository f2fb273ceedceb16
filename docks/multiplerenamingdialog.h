#pragma once
// A dialog in which the user edits a list of names in a one-column table. It
// does not close with OK while two names are equal, and a cell cleared by
// the user gets its previous name back.

#include <QDialog>
#include <QStringList>

#include <functional>

class QTableWidgetItem;

namespace Ui {
class CMultipleRenamingDialog;
}

class CMultipleRenamingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CMultipleRenamingDialog(QWidget* pParent = nullptr);
    ~CMultipleRenamingDialog() override;

    void SetHeadline(const QString& sText);
    void SetNames(const QStringList& qNames);
    QStringList GetNames() const { return m_qNames; }

    // Runs the dialog modally and returns its result (QDialog::Accepted or
    // Rejected). Tests install a runner that plays the user instead of the prompt layer.
    int Run();
    typedef std::function<int(CMultipleRenamingDialog&)> SRunner;
    static void SetRunner(const SRunner& fRunner);

    // Runs a dialog with this title, headline and names; on OK the edited
    // names replace qNames. The prompt layer's names question (SetNamesDialog).
    static bool EditNames(const QString& sTitle, const QString& sHeadline, QStringList& qNames);

private slots:
    void on_m_pTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pOKB_clicked();

private:
    Ui::CMultipleRenamingDialog* m_pUi = nullptr;
    bool m_bUpdating = false;
    QStringList m_qNames;
};
