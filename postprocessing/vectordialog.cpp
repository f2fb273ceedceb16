#include "postprocessing/vectordialog.h"

#include "ui_vectordialog.h"

#include "mainwindow/widgetmanager.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"

#include <QScopedValueRollback>

namespace {
bool IsVectorSetting(double dValue)
{
    return dValue != -1.0 && dValue != 999999.0;
}
} // namespace

CVectorDialog::CVectorDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CVectorDialog)
{
    m_pUi->setupUi(this);
}

CVectorDialog::~CVectorDialog()
{
    delete m_pUi;
}

void CVectorDialog::SetSimulation(qint64 nViewId, qint64 nSimulationId)
{
    if (!CSimulationManager::Instance()->GetSimulation(nSimulationId))
        return;
    m_nViewId = nViewId;
    m_nSimulationId = nSimulationId;
    const QList<ISelectable*> qSelection =
        CSelectableManager::Instance()->GetSelectedSelectables(nViewId, nSimulationId, -1);
    m_qSelectableIds.clear();
    double dBody = -1.0, dHead = -1.0;
    int nPlane = -1, nSkip = -1;
    for (ISelectable* p : qSelection) {
        m_qSelectableIds.append(p->GetId());
        if (!IsVectorSetting(dBody))
            dBody = p->GetVectorBodyScale();
        if (!IsVectorSetting(dHead))
            dHead = p->GetVectorHeadScale();
        if (!IsVectorSetting(nPlane))
            nPlane = p->GetVectorPlane();
        if (!IsVectorSetting(nSkip))
            nSkip = p->GetVectorSkip();
    }
    const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
    m_pUi->m_pHeadScaleE->setValue(IsVectorSetting(dHead) ? dHead : 1.0);
    m_pUi->m_pBodyScaleE->setValue(IsVectorSetting(dBody) ? dBody : 1.0);
    m_pUi->m_pProjectPlaneCB->setCurrentIndex(IsVectorSetting(nPlane) && nPlane >= 0 && nPlane <= 4 ? nPlane : 0);
    m_pUi->m_pSkipE->setValue(IsVectorSetting(nSkip) ? nSkip : 0);
}

template <class TApply>
void CVectorDialog::ApplyToSelection(TApply fnApply)
{
    if (m_bUpdatingWidgets)
        return;
    CSelectableManager* pManager = CSelectableManager::Instance();
    for (qint64 nId : m_qSelectableIds)
        if (ISelectable* p = pManager->GetSelectable(m_nViewId, m_nSimulationId, nId))
            fnApply(p);
    CWidgetManager::Instance()->RedrawViewers(-1, true, false);
}

void CVectorDialog::on_m_pProjectPlaneCB_currentIndexChanged(int nIndex)
{
    if (nIndex >= 0)
        ApplyToSelection([nIndex](ISelectable* p) { p->SetVectorPlane(nIndex, false); });
}

void CVectorDialog::on_m_pOKB_clicked()
{
    accept();
}

void CVectorDialog::on_m_pCancelB_clicked()
{
    reject();
}

void CVectorDialog::on_m_pBodyScaleE_valueChanged(double dValue)
{
    ApplyToSelection([dValue](ISelectable* p) { p->SetVectorBodyScale(dValue, false); });
}

void CVectorDialog::on_m_pHeadScaleE_valueChanged(double dValue)
{
    ApplyToSelection([dValue](ISelectable* p) { p->SetVectorHeadScale(dValue, false); });
}

void CVectorDialog::on_m_pSkipE_valueChanged(int nValue)
{
    ApplyToSelection([nValue](ISelectable* p) { p->SetVectorSkip(nValue, false); });
}
