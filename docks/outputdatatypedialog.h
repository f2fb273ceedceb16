#pragma once
// Asks what a new solver output entry covers: the entire grid, or the
// boundaries of one boundary-condition family. Read after an Accepted run.

#include <QDialog>

namespace Ui {
class COutputDataTypeDialog;
}

class COutputDataTypeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit COutputDataTypeDialog(QWidget* pParent = nullptr);
    ~COutputDataTypeDialog() override;

    // 0 the entire grid, 1 a boundary.
    int GetDataType() const { return m_nDataType; }
    // The index of the family in the combo box, whichever kind was chosen.
    int GetBCType() const { return m_nBCType; }

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();

private:
    Ui::COutputDataTypeDialog* m_pUi = nullptr;
    int m_nDataType = 0;
    int m_nBCType = 0;
};
