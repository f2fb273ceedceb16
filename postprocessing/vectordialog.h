#pragma once
// How vectors are drawn on the selected items of a view: body and head
// scale of the arrows, the skip and the projection plane (0 None, 1 XY,
// 2 XZ, 3 YZ, 4 Surface). Every change applies at once to all selected
// selectables and redraws the views; OK and Cancel only close the dialog.
// The opener brackets the whole run as one undoable action.

#include <QDialog>
#include <QList>

namespace Ui {
class CVectorDialog;
}

class ISelectable;

class CVectorDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CVectorDialog(QWidget* pParent = nullptr);
    ~CVectorDialog() override;

    // Takes the selected selectables of the view and simulation and shows
    // the first value of each setting they have; nothing for a simulation
    // that is not open.
    void SetSimulation(qint64 nViewId, qint64 nSimulationId);

private slots:
    void on_m_pProjectPlaneCB_currentIndexChanged(int nIndex);
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pBodyScaleE_valueChanged(double dValue);
    void on_m_pHeadScaleE_valueChanged(double dValue);
    void on_m_pSkipE_valueChanged(int nValue);

private:
    // The setting on every selectable still registered, then a redraw.
    template <class TApply>
    void ApplyToSelection(TApply fnApply);

    Ui::CVectorDialog* m_pUi;
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
    // Ids, looked up at every change: a selectable may go while the dialog is open.
    QList<qint64> m_qSelectableIds;
    bool m_bUpdatingWidgets = false;
};
