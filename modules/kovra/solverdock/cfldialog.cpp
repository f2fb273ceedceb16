/*
 * Edits one CFL segment: the setters fill the widgets, and OK copies the widgets into the result
 * members once the CFL text parses, so the getters don't follow the fields before that.
 */
#include "modules/kovra/solverdock/cfldialog.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "modules/kovra/simulation/kovratables.h"
#include "ui_cfldialog.h"

namespace {

CCFLDialog::RunHook& CFLDialogRunHook()
{
    static CCFLDialog::RunHook s_fHook;
    return s_fHook;
}

} // namespace

void CCFLDialog::SetRunHook(const RunHook& fHook)
{
    CFLDialogRunHook() = fHook;
}

int CCFLDialog::Run()
{
    return CFLDialogRunHook() ? CFLDialogRunHook()(*this) : UserPrompt()->RunDialog(*this);
}

CCFLDialog::CCFLDialog(QWidget* pParent)
    : QDialog(pParent)
    , m_pUi(new Ui::CCFLDialog)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    m_pUi->m_pGrowthCB->clear();
    // The combo index itself is stored as the growth law, so the order of these texts matters.
    m_pUi->m_pGrowthCB->addItems(GetKovraCFLGrowthTexts());
    m_pUi->m_pGrowthCB->setCurrentIndex(0);
}

CCFLDialog::~CCFLDialog()
{
    delete m_pUi;
}

void CCFLDialog::SetGrowth(int nGrowth)
{
    m_pUi->m_pGrowthCB->setCurrentIndex(nGrowth >= 0 && nGrowth < m_pUi->m_pGrowthCB->count() ? nGrowth : 0);
}

void CCFLDialog::SetIterations(int nIterations)
{
    m_pUi->m_pIterationsE->setValue(nIterations);
}

void CCFLDialog::SetCFL(double dCFL)
{
    // OK reads this rounded text back, so a preset of 1.2345678 returns as 1.23457 even if the
    // user leaves it alone.
    m_pUi->m_pCFLE->setText(QString::number(dCFL, 'g', 6));
}

void CCFLDialog::on_m_pOKB_clicked()
{
    double dCFL = 0.0;
    if (!ParseFiniteNumber(m_pUi->m_pCFLE->text(), dCFL)) {
        // The dialog stays open with the CFL result at zero, while growth and iterations keep
        // their earlier results.
        m_dCFL = 0.0;
        UserPrompt()->Critical(tr("Input Error"), QStringLiteral("Invalid CFL Value"));
        return;
    }
    m_dCFL = dCFL;
    m_nGrowth = m_pUi->m_pGrowthCB->currentIndex();
    m_nIterations = m_pUi->m_pIterationsE->value();
    accept();
}

void CCFLDialog::on_m_pCancelB_clicked()
{
    reject();
}
