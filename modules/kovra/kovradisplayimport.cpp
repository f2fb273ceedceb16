// The display import of the Kovra module: one of the display files of the
// active simulation's folder read into the active view, optionally followed
// by a reload of an analysis simulation's data.
#include "modules/kovra/kovramodule.h"

#include "docks/listdialog.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QAbstractItemView>
#include <QFileInfo>

#include <algorithm>

void CKovraModule::SlotImportAnalyzeDisp()
{
    const qint64 nSimulationId = GetActiveSimulationId();
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation)
        return;
    // Without a folder of its own the simulation has no display files: the
    // working directory is not searched.
    QStringList qPaths = CDisplayStateFile::CollectFiles(pSimulation->GetString("Directory", QString()));
    if (qPaths.isEmpty())
        return;
    // Newest first within a folder: the names begin with their time stamps.
    std::reverse(qPaths.begin(), qPaths.end());
    QStringList qNames;
    for (const QString& sPath : qPaths)
        qNames.append(QFileInfo(sPath).fileName());
    // The file loaded last goes on top, added when it lies elsewhere; one
    // that is gone is not offered. Both lists follow the rows.
    const QString sCurrent = pSimulation->GetDisplayFileName();

    CListDialog qDialog;
    qDialog.setWindowTitle(tr("Import Analyze Display"));
    qDialog.SetHeaderLabel(tr("Available Display Files"));
    qDialog.SetSelectionMode(QAbstractItemView::SingleSelection);
    qDialog.AddCheckBox(tr("Read Data (Refresh)"), false);
    qDialog.SetItems(qPaths, qNames,
                     qPaths.contains(sCurrent) || QFileInfo(sCurrent).isFile() ? sCurrent : QString());
    qDialog.SetSelectedRows({0});
    if (qDialog.Run() != QDialog::Accepted || qDialog.m_qSelectedRowList.isEmpty())
        return;
    const qint64 nRow = qDialog.m_qSelectedRowList.first();
    if (nRow < 0 || nRow >= qPaths.size())
        return;
    const bool bRefresh = qDialog.IsCheckBoxChecked();
    pSimulation->startAction();
    pSimulation->LoadDisplayFile(qPaths[int(nRow)], GetActiveViewerId());
    pSimulation->endAction(false);
    // Acts only on analysis simulations.
    if (bRefresh)
        ReloadSimulationData(nSimulationId);
}
