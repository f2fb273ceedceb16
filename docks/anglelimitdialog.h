#pragma once
// Edits, in degrees, the largest angle between the normals of two adjacent
// faces for them to count as continuing each other when faces are selected
// by adjacency (the preference "Data.AngleLimit", in radians). OK writes the
// preference; saving the preferences is left to their own save.

#include <QDialog>

namespace Ui {
class CAngleLimitDialog;
}

class CAngleLimitDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CAngleLimitDialog(QWidget* pParent = nullptr);
    ~CAngleLimitDialog() override;

private slots:
    void on_m_pApplyB_clicked();
    void on_m_pCancelB_clicked();

private:
    Ui::CAngleLimitDialog* m_pUi = nullptr;
};
