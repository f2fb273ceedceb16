// The Kovra module's item import from another simulation file and the
// unification of linked items' data; both act on the active simulation
// while it is edited, each as one undo step.
#include "core/geometry.h"
#include "core/item.h"
#include "core/userprompt.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/kovramodule.h"
#include "modules/kovra/kovrasimulation.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationfile.h"

#include <QSet>

void CKovraModule::ImportSimulationItems(qint64 nSimulationId, const QString& sFilePath, int nApplyDisplay,
                                         const DMatrix4x4& dTransform)
{
    CKovraSimulation* pSimulation = FindKovraSimulation(nSimulationId);
    if (!pSimulation)
        return;
    SSimulationMergeOptions sOptions;
    sOptions.sTitle = tr("Import Simulation Items");
    sOptions.sForeignText = tr("The selected file is not a valid Kovra simulation");
    // The camera is not read: a file that ends after its display block
    // merges as well as a complete one.
    sOptions.bCameraOptional = true;
    sOptions.nDisplayViewId = nApplyDisplay != 0 ? GetActiveViewerId() : -1;
    if (!dTransform.IsIdentity()) {
        const QVector<qint64> qBefore = pSimulation->GetItemIds(0);
        const QSet<qint64> qZonesBefore(qBefore.begin(), qBefore.end());
        sOptions.fMerged = [qZonesBefore, dTransform](ISimulation* pMerged) {
            STransform sTransform;
            sTransform.m_dMatrix = dTransform;
            sTransform.Refresh();
            // Only the zones the file brought move; other items keep their
            // own transforms.
            for (qint64 nId : pMerged->GetItemIds(0))
                if (!qZonesBefore.contains(nId))
                    if (CItem* pZone = pMerged->FindItem(nId, -1))
                        pZone->SetTransform(sTransform, true);
        };
    }
    CSimulationFile::MergeItems(sFilePath, GetName(), pSimulation, sOptions);
}

void CKovraModule::SlotImportSimulation()
{
    const qint64 nId = GetActiveSimulationId();
    const CKovraSimulation* pSimulation = FindKovraSimulation(nId);
    if (!pSimulation || pSimulation->GetMode() != 0)
        return;
    // The dialog runs an event loop: the import finds the simulation again.
    const QString sFile = UserPrompt()->GetOpenFileName(tr("Import Simulation Items"), FirstDialogDirectory(QString()),
                                                        tr("Simulation File (*.orvik);; All Files (*)"));
    if (sFile.isEmpty())
        return;
    ImportSimulationItems(nId, sFile, 1, DMatrix4x4());
}

void CKovraModule::SlotUnifyData()
{
    const qint64 nId = GetActiveSimulationId();
    CKovraSimulation* pSimulation = FindKovraSimulation(nId);
    if (!pSimulation || pSimulation->GetMode() != 0)
        return;
    const QList<ISelectable*> qSelected =
        CSelectableManager::Instance()->GetSelectedSelectables(GetActiveViewerId(), nId, -1);
    if (qSelected.size() != 1)
        return;
    const qint64 nItemId = qSelected.first()->GetItemId();
    const CItem* pItem = pSimulation->FindItem(nItemId, -1);
    if (!pItem)
        return;
    // The item's extended link group, the item itself included.
    const int nCount = pSimulation->GetItemLinkGroupEx(nItemId, false).size();
    if (nCount <= 1)
        return;
    const QString sText = tr("Would you like to unify the data of '%1' with its %2 occurrence(s)?")
                              .arg(pItem->GetDisplayText())
                              .arg(nCount - 1);
    if (!UserPrompt()->Question(tr("Unify Data"), sText))
        return;
    // The question ran an event loop: the simulation or the item may be gone.
    pSimulation = FindKovraSimulation(nId);
    if (!pSimulation || !pSimulation->FindItem(nItemId, -1))
        return;
    pSimulation->startAction();
    pSimulation->PropagateLinkedData(nItemId);
    pSimulation->endAction(false);
    pSimulation->UpdateViews();
    CWidgetManager::Instance()->RefreshDockWidgets();
}
