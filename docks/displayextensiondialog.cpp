/*
 * Edits a record of three numbers: x is the kind (0 none, 1 mirror, 2 rotation), y the plane or
 * axis index, z the mirror offset or the rotation's spin box value. SetViewAndSimulation loads it
 * into the widgets and into one cached record per kind. After that the field slots update the
 * caches, and ApplyExtension writes the one of the selected kind.
 */
#include "docks/displayextensiondialog.h"

#include "core/numbertext.h"
#include "simulation/simulationmanager.h"
#include "ui_displayextensiondialog.h"

CDisplayExtensionDialog::CDisplayExtensionDialog(QWidget* pParent)
    : QDialog(pParent), m_pUi(new Ui::CDisplayExtensionDialog)
{
    m_pUi->setupUi(this);
    // setupUi connects the slots by name, so writes stay blocked until SetViewAndSimulation has
    // supplied the ids.
    m_bUpdating = true;
}

CDisplayExtensionDialog::~CDisplayExtensionDialog()
{
    delete m_pUi;
}

void CDisplayExtensionDialog::ShowKind(int nKind)
{
    // Kind 0 has no page, so kind 2 shows page 1.
    m_pUi->m_pStackWidget->setVisible(nKind > 0);
    if (nKind > 0)
        m_pUi->m_pStackWidget->setCurrentIndex(nKind - 1);
}

void CDisplayExtensionDialog::SetViewAndSimulation(qint64 nViewId, qint64 nSimulationId)
{
    m_nViewId = nViewId;
    m_nSimulationId = nSimulationId;
    const DVector3D r = CSimulationManager::Instance()->GetDisplayExtension(nViewId, nSimulationId);
    int nKind = int(r.x);
    if (nKind < 0 || nKind > 2)
        nKind = 0;
    // Setting the widgets fires their change slots, which would otherwise write half-filled
    // records over the stored one.
    m_bUpdating = true;
    m_pUi->m_pExtensionCB->setCurrentIndex(nKind);
    ShowKind(nKind);
    if (nKind == 1) {
        m_pUi->m_pMirrorPlaneCB->setCurrentIndex(qBound(0, int(r.y), 2));
        m_pUi->m_pMirrorPlaneE->setText(QString::number(r.z, 'g', 6));
    } else if (nKind == 2) {
        m_pUi->m_pAxisCB->setCurrentIndex(qBound(0, int(r.y), 2));
        // Bounded before the cast: 1.0 becomes 2, 5000.0 becomes 1000.
        m_pUi->m_pAxisE->setValue(int(qBound(2.0, r.z, 1000.0)));
    }
    double dOffset = 0.0;
    if (!ParseFiniteNumber(m_pUi->m_pMirrorPlaneE->text(), dOffset))
        dOffset = 0.0;
    // Both caches are filled whatever the kind, so switching kind later applies what the other
    // page shows.
    m_dMirrorExtension = DVector3D(1.0, m_pUi->m_pMirrorPlaneCB->currentIndex(), dOffset);
    m_dRotateExtension = DVector3D(2.0, m_pUi->m_pAxisCB->currentIndex(), m_pUi->m_pAxisE->value());
    m_bUpdating = false;
}

void CDisplayExtensionDialog::ApplyExtension()
{
    if (m_bUpdating)
        return;
    const int nKind = m_pUi->m_pExtensionCB->currentIndex();
    DVector3D dRecord(nKind, 0.0, 0.0);
    if (nKind == 1)
        dRecord = m_dMirrorExtension;
    else if (nKind == 2)
        dRecord = m_dRotateExtension;
    CSimulationManager::Instance()->SetDisplayExtension(m_nViewId, m_nSimulationId, dRecord);
}

void CDisplayExtensionDialog::on_m_pExtensionCB_currentIndexChanged(int nIndex)
{
    ShowKind(nIndex);
    ApplyExtension();
}

void CDisplayExtensionDialog::on_m_pMirrorPlaneCB_currentIndexChanged(int nIndex)
{
    m_dMirrorExtension.y = nIndex;
    ApplyExtension();
}

void CDisplayExtensionDialog::on_m_pAxisCB_currentIndexChanged(int nIndex)
{
    m_dRotateExtension.y = nIndex;
    ApplyExtension();
}

void CDisplayExtensionDialog::on_m_pAxisE_valueChanged(int nValue)
{
    m_dRotateExtension.z = nValue;
    ApplyExtension();
}

void CDisplayExtensionDialog::on_m_pCloseB_clicked()
{
    accept();
}

void CDisplayExtensionDialog::on_m_pMirrorPlaneE_textChanged(const QString& sText)
{
    double dOffset = 0.0;
    // Blank text means offset 0; text that does not parse, such as a lone minus sign, keeps the
    // last good offset and writes nothing.
    if (!sText.trimmed().isEmpty() && !ParseFiniteNumber(sText, dOffset))
        return;
    m_dMirrorExtension.z = dOffset;
    ApplyExtension();
}
