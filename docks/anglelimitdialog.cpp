/*
 * Converts the stored limit from radians to degrees for the field and back again on Apply.
 */
#include "docks/anglelimitdialog.h"

#include "core/preferences.h"
#include "ui_anglelimitdialog.h"

namespace {
constexpr double AngleLimitDefault = 0.5235987755982988; // 30 degrees
constexpr double AngleLimitPi = 3.141592653589793;
} // namespace

CAngleLimitDialog::CAngleLimitDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CAngleLimitDialog)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    const double dLimit = CPreferences::Instance().GetDouble("Data.AngleLimit", AngleLimitDefault);
    // The default of about 0.5236 shows as 30; an entered 45 is stored as about 0.7854. Read and
    // write pass the same default, so they must be changed together.
    m_pUi->m_pAngleE->setValue(dLimit * 180.0 / AngleLimitPi);
}

CAngleLimitDialog::~CAngleLimitDialog()
{
    delete m_pUi;
}

void CAngleLimitDialog::on_m_pApplyB_clicked()
{
    CPreferences::Instance().SetDouble("Data.AngleLimit", m_pUi->m_pAngleE->value() * AngleLimitPi / 180.0,
                                       AngleLimitDefault);
    accept();
}

void CAngleLimitDialog::on_m_pCancelB_clicked()
{
    reject();
}
