/*
 * Holds the selection shared by the transform docks and drives their preview, apply and close
 * steps. A derived dock supplies the transform and the input storage; this class passes the
 * transform to the listed selectables for the preview, or to their simulation for the real change.
 * The list holds bare pointers, so the deletion signals connected in the constructor must keep it
 * current.
 */
#include "docks/transformdatadock.h"

#include "core/geometry.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QApplication>
#include <QCursor>
#include <QList>

CTransformDataDock::CTransformDataDock(QWidget* pParent, bool bUsesPicks)
    : CDockWidget(pParent), m_bUsesPicks(bUsesPicks)
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    connect(pManager, &CSelectableManager::SignalSelectableDeletedAlone, this,
            &CTransformDataDock::SlotSelectableDeleted);
    connect(pManager, &CSelectableManager::SignalSelectablesDeleted, this,
            [this](qint64, const QVector<ISelectable*>& qSelectables) {
                // The qualified call bypasses any override in a derived dock, so a batch deletion
                // only trims the list.
                if (!m_qSelectables.isEmpty())
                    ForEachListed(qSelectables, [this](ISelectable* p) { CTransformDataDock::SlotSelectableDeleted(p); });
            });
}

CTransformDataDock::~CTransformDataDock() = default;

void CTransformDataDock::CloseDock()
{
    if (!isVisible())
        return;
    // The preview must end while the list is still filled, because ShowTransformPreview does
    // nothing on an empty one.
    ShowPreview(false);
    ClearSelectableList();
    if (m_bUsesPicks)
        emit SignalMouseClickReceiver(nullptr);
    SaveInputs();
    CDockWidget::CloseDock();
}

void CTransformDataDock::SetItem(qint64, qint64)
{
    CloseDock();
}

void CTransformDataDock::on_m_pCancelB_clicked()
{
    CloseDock();
}

void CTransformDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    const int nIndex = m_qSelectables.indexOf(pSelectable);
    if (nIndex >= 0)
        m_qSelectables.remove(nIndex);
}

void CTransformDataDock::ShowTransformPreview(const STransform& sTransform, bool bShow)
{
    if (m_qSelectables.isEmpty())
        return;
    for (ISelectable* p : m_qSelectables) {
        if (!p)
            continue;
        p->SetMirrored(bShow, false);
        p->SetMirrorTransform(sTransform);
    }
    if (ISimulation* pSimulation = FindListSimulation())
        pSimulation->UpdateViews();
}

ISimulation* CTransformDataDock::FindListSimulation() const
{
    // The first entry alone decides the simulation; a null first entry or the id -1 gives none.
    if (m_qSelectables.isEmpty() || !m_qSelectables.first())
        return nullptr;
    const qint64 nId = m_qSelectables.first()->GetSimulationId();
    return nId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(nId);
}

bool CTransformDataDock::ApplyTransformToItems(const STransform& sTransform)
{
    ISimulation* pSimulation = FindListSimulation();
    // Returns before the wait cursor is set, so there is nothing to restore.
    if (!pSimulation)
        return false;
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    QApplication::processEvents();
    // The events just processed may have deleted listed selectables (they
    // leave the list) or closed the simulation.
    pSimulation = FindListSimulation();
    if (pSimulation) {
        pSimulation->startAction();
        pSimulation->SetItemsTransform(QList<ISelectable*>::fromVector(m_qSelectables), sTransform, true);
        pSimulation->endAction(false);
    }
    // Runs whether or not the simulation was still found, since each override cursor needs its own
    // restore.
    QApplication::restoreOverrideCursor();
    return pSimulation != nullptr;
}

QString CTransformDataDock::NumberText(double dValue, int nDigits)
{
    return QString::number(dValue, 'g', nDigits);
}
