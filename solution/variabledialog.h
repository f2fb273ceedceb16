#pragma once
// The dialog in which the user picks a variable or manages the variables of
// a simulation: the listed variables of the simulation, and under "Compare"
// those that belong to no single simulation, each with its location icon and
// its type; a filter narrows the list by name. In picker mode it offers OK
// and Cancel (and, for scalar colouring, "None"), in manager mode Close.
// Create and Edit open the expression dialog; Delete removes a variable that
// is not read from files, with the variables that use it. Every button acts
// only on exactly one selected variable row.

#include <QDialog>
#include <QList>

class QPushButton;
class QTreeWidgetItem;

namespace Ui {
class CVariableDialog;
}

class CVariableDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CVariableDialog(QWidget* pParent = nullptr);
    ~CVariableDialog() override;

    void SetSimulation(qint64 nSimulationId);
    // Close alone, or OK and Cancel.
    void SetManagerMode(bool bManager);
    // "None" accepts with no variable chosen.
    void ShowNoneButton(bool bShow);
    // Chooses the variable of the first row named like the item, ignoring
    // case; nothing when no row matches.
    void SelectByName(QTreeWidgetItem* pItem);
    void UpdateTree();

    // Asks, through the prompt layer, for one variable of the simulation in
    // the picking form: nTypeFilter as m_nTypeFilter, with bNone the "None"
    // button. The chosen id, -1 for none, -2 when the user cancelled.
    static qint64 ChooseVariable(qint64 nSimulationId, qint64 nTypeFilter, bool bNone);

    // The chosen variable, -1 for none; read after the dialog closed.
    qint64 m_nSelectedId = -1;
    // -1 every variable, 0 scalars only, 1 vectors only.
    qint64 m_nTypeFilter = -1;

private slots:
    void on_m_pDeleteB_clicked();
    void on_m_pEditB_clicked();
    void on_m_pCreateB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pOKB_clicked();
    void on_m_pCloseB_clicked();
    void on_m_pFilterE_textChanged(const QString& sText);
    void on_m_pVariableTree_itemDoubleClicked(QTreeWidgetItem* pItem, int nColumn);

private:
    // The variable of the one selected row; -1 unless exactly one variable
    // row is selected and its variable still exists.
    qint64 SelectedVariableId() const;

    Ui::CVariableDialog* m_pUi = nullptr;
    qint64 m_nSimulationId = -1;
    QList<qint64> m_qVariableIds;
    QList<QTreeWidgetItem*> m_qItems;
    QPushButton* m_pNoneButton = nullptr;
};
