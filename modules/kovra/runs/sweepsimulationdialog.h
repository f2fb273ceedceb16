#pragma once
// The "Sweep Simulation" dialog: one case folder per value of a flow
// parameter swept from a minimum to a maximum, each holding a copy of the
// simulation file with that value and its prepared run folders. The
// simulation's settings, file name and saved state end as they were.

#include <QDialog>
#include <QStringList>
#include <QVector>

namespace Ui {
class CSweepSimulationDialog;
}

class CSweepSimulationDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CSweepSimulationDialog(qint64 nSimulationId, QWidget* pParent = nullptr);
    ~CSweepSimulationDialog() override;

    // The sweepable parameters, one entry per name: settings key, default
    // value, standard-atmosphere mode (2 unchanged, 1 on, 0 off) and flow
    // entry (-1 unchanged, else stored).
    void SetParameters(const QStringList& qNames, const QStringList& qKeys, const QVector<double>& qDefaults,
                       const QVector<int>& qISAModes, const QVector<qint64>& qFlowEntries);
    // Runs the dialog modally through the prompt layer: QDialog::Accepted,
    // QDialog::Rejected, or -1 when no dialog can be shown.
    int Run();

private slots:
    void on_m_pCreateB_2_clicked();
    void on_m_pCancelB_2_clicked();

private:
    Ui::CSweepSimulationDialog* m_pUi;
    qint64 m_nSimulationId;
    QStringList m_qKeys;
    QVector<double> m_qDefaults;
    QVector<int> m_qISAModes;
    QVector<qint64> m_qFlowEntries;
};
