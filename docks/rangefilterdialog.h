#pragma once
// Edits the range filtering of one data filter: a table of filter columns,
// each with a minimum and a maximum. Columns are added from the filter's
// columns (starting with their data range) and removed by row; OK checks
// every row and refuses the first invalid one. The filter reads the ids and
// ranges after an Accepted run; the dialog never changes the filter.

#include <QDialog>
#include <QPointF>
#include <QVector>

namespace Ui {
class CRangeFilterDialog;
}

class CRangeFilterDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CRangeFilterDialog(QWidget* pParent = nullptr);
    ~CRangeFilterDialog() override;

    // Loads the filter's range columns and ranges; rejects itself when no
    // filter has the id.
    void SetDataFilter(int nFilterId);
    void RefreshTable();
    QVector<qint64> GetParameterIds() const { return m_qParameterIds; }
    // x the minimum, y the maximum, in the order of the ids.
    QVector<QPointF> GetRanges() const { return m_qRanges; }

private slots:
    void on_m_pAddB_clicked();
    void on_m_pRemoveB_clicked();
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    Ui::CRangeFilterDialog* m_pUi = nullptr;
    int m_nFilterId = -1;
    QVector<qint64> m_qParameterIds;
    QVector<QPointF> m_qRanges;
};
