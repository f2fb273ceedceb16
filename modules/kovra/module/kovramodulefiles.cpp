// The Kovra module's item import from another simulation file and the
// unification of linked items' data; both act on the active simulation
// while it is edited, each as one undo step.
#include "core/geometry.h"
#include "core/item.h"
#include "core/userprompt.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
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
    sOptions.sForeignText = tr("The selected file %1 is not a valid Kovra simulation");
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
    const CKovraSimulation* pSimulation = FindKovraSimulation(nId);
    if (pSimulation && pSimulation->GetMode() == 0)
        UnifySelectedItemData(nId);
}
