#include "modules/kovra/runs/instructiondialog.h"

#include "core/inputtext.h"
#include "core/numbertext.h"
#include "core/userprompt.h"
#include "ui_instructiondialog.h"

CInstructionDialog::CInstructionDialog(QWidget* pParent)
    : QDialog(pParent)
    , m_pUi(new Ui::CInstructionDialog)
{
    m_pUi->setupUi(this);
    const QList<QPair<QCheckBox*, QWidget*>> qPairs = {{m_pUi->m_pCFLCB, m_pUi->m_pCFLE},
                                                       {m_pUi->m_pTurbCFLCB, m_pUi->m_pTurbCFLE},
                                                       {m_pUi->m_pTimeStepCB, m_pUi->m_pTimeStepE},
                                                       {m_pUi->m_pIterationsCB, m_pUi->m_pIterationsE},
                                                       {m_pUi->m_pStepsCB, m_pUi->m_pStepsE}};
    for (const auto& qPair : qPairs) {
        qPair.second->setEnabled(false);
        connect(qPair.first, &QCheckBox::clicked, qPair.second, &QWidget::setEnabled);
    }
}

CInstructionDialog::~CInstructionDialog()
{
    delete m_pUi;
}

bool CInstructionDialog::IsValidRate(const QString& sText)
{
    // A line break would start an instruction of its own.
    double dValue = 0.0;
    return !HasLineBreak(sText) && ParseFiniteNumber(sText, dValue) && dValue >= 0.0;
}

void CInstructionDialog::on_m_pOKB_clicked()
{
    m_qInstructions.clear();
    struct SRateRow
    {
        const QCheckBox* pCheck;
        const QLineEdit* pEdit;
        const char* szKeyword;
        const char* szMessage;
    };
    const SRateRow aRows[] = {
        {m_pUi->m_pCFLCB, m_pUi->m_pCFLE, "cfl", QT_TR_NOOP("Please enter a valid CFL value")},
        {m_pUi->m_pTurbCFLCB, m_pUi->m_pTurbCFLE, "cfl.tu", QT_TR_NOOP("Please enter a valid turbulence CFL value")},
        {m_pUi->m_pTimeStepCB, m_pUi->m_pTimeStepE, "dt", QT_TR_NOOP("Please enter a valid time step value")}};
    QStringList qLines;
    for (const SRateRow& sRow : aRows) {
        if (!sRow.pCheck->isChecked())
            continue;
        if (!IsValidRate(sRow.pEdit->text())) {
            UserPrompt()->Critical(tr("Invalid Data"), tr(sRow.szMessage));
            return;
        }
        // As typed: the solver reads the user's own digits.
        qLines << QString("%1 %2").arg(QLatin1String(sRow.szKeyword), sRow.pEdit->text());
    }
    if (m_pUi->m_pIterationsCB->isChecked())
        qLines << QString("iters %1").arg(m_pUi->m_pIterationsE->value());
    if (m_pUi->m_pStepsCB->isChecked())
        qLines << QString("steps %1").arg(m_pUi->m_pStepsE->value());
    if (m_pUi->m_pP3DCB->isChecked())
        qLines << QStringLiteral("p3d");
    m_qInstructions = qLines;
    accept();
}

void CInstructionDialog::on_m_pCancelB_clicked()
{
    reject();
}
