/*
 * Offers a choice between the entire grid and a boundary family, and copies the controls into the
 * result members only on OK.
 */
#include "docks/outputdatatypedialog.h"

#include "core/nametables.h"
#include "core/preferences.h"
#include "modules/kovra/simulation/kovratables.h"
#include "ui_outputdatatypedialog.h"

COutputDataTypeDialog::COutputDataTypeDialog(QWidget* pParent)
    : QDialog(pParent), m_pUi(new Ui::COutputDataTypeDialog)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    m_pUi->m_pBCTypeCB->addItems(GetKovraBCTypeTexts());
    m_pUi->m_pBCTypeCB->setCurrentIndex(0);
}

COutputDataTypeDialog::~COutputDataTypeDialog()
{
    delete m_pUi;
}

void COutputDataTypeDialog::on_m_pOKB_clicked()
{
    // Everything that is not the entire grid counts as a boundary, so no second control is
    // consulted.
    m_nDataType = m_pUi->m_pEntireGridCB->isChecked() ? 0 : 1;
    m_nBCType = m_pUi->m_pBCTypeCB->currentIndex();
    accept();
}

// The result members keep their earlier values.
void COutputDataTypeDialog::on_m_pCancelB_clicked()
{
    reject();
}
