#pragma once
// The "CFL Growth" dialog: one segment of a CFL schedule, its growth law,
// its iteration count and the CFL it reaches at its end. The opener presets
// the fields, runs it with Run() and reads the three results after it was
// accepted. Run() goes through the prompt layer, or through a hook that a
// test installs to play the user.

#include <QDialog>

#include <functional>

namespace Ui {
class CCFLDialog;
}

class CCFLDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CCFLDialog(QWidget* pParent = nullptr);
    ~CCFLDialog() override;

    // Replaces the modal run of every CFL dialog (tests); an empty function
    // restores it.
    using RunHook = std::function<int(CCFLDialog&)>;
    static void SetRunHook(const RunHook& fHook);
    // QDialog::Accepted or QDialog::Rejected; -1 when no dialog can be shown.
    int Run();

    // Presets. A growth law outside the table selects "Linear".
    void SetGrowth(int nGrowth);
    void SetIterations(int nIterations);
    void SetCFL(double dCFL);

    // The results of the last OK.
    int GetGrowth() const { return m_nGrowth; }
    qint64 GetIterations() const { return m_nIterations; }
    double GetCFL() const { return m_dCFL; }

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    Ui::CCFLDialog* m_pUi;
    int m_nGrowth = 0;
    qint64 m_nIterations = 100;
    double m_dCFL = 0.0;
};
