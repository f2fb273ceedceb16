#pragma once
// Chooses the remote computers of a parallel run and the number of processes
// each gets: one row per computer of the preferences, in their stored order,
// with a process count that is "Not Used" at 0. After OK the callers read the
// ids and counts of the rows in use.

#include <QDialog>
#include <QVector>

#include <functional>

namespace Ui {
class CServerProcessDialog;
}

class CServerProcessDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CServerProcessDialog(QWidget* pParent = nullptr);
    ~CServerProcessDialog() override;

    // Pre-sets the counts of the listed computers; ids no longer among the
    // computers are skipped, a missing count is 0.
    void SetProcessCounts(const QVector<qint64>& qServerIds, const QVector<qint64>& qCounts);

    // Runs the dialog modally and returns QDialog::Accepted or Rejected.
    // Tests install a hook that plays the user instead of the prompt layer.
    int Run();
    using RunHook = std::function<int(CServerProcessDialog&)>;
    static void SetRunHook(const RunHook& fHook);

    // Results, filled by OK: the computers with a count above 0 in table
    // order, and their counts.
    QVector<qint64> m_qServerIdList;
    QVector<qint64> m_qProcessCountList;

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    void FillServerTable();

    Ui::CServerProcessDialog* m_pUi = nullptr;
};
