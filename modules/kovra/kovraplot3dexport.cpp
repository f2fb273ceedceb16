// Writing the grids of Kovra zones into one PLOT3D grid file.
#include "core/userprompt.h"
#include "grid/grid.h"
#include "grid/gridio.h"
#include "grid/gridmanager.h"
#include "modules/kovra/kovrasimulation.h"
#include "modules/kovra/zone.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"

#include <QCoreApplication>
#include <QFileInfo>

// Exports the selected zones, or all zones when nothing usable is selected. sFileName is both
// input and output: an empty one is filled from the save dialog, and the caller gets back the path
// with its final suffix. False covers no zones, a cancelled dialog and a failed write alike.
bool CKovraSimulation::ExportPlot3DGrid(qint64 nViewId, QString& sFileName, bool bUseSelection)
{
    QVector<qint64> qZoneIds;
    if (bUseSelection) {
        const QList<ISelectable*> qSelected =
            CSelectableManager::Instance()->GetSelectedSelectables(nViewId, GetId(), CZone::ZoneMask);
        // Two selectables can carry the same item id, so repeats are dropped and a zone is written
        // once.
        for (const ISelectable* pSelectable : qSelected)
            if (pSelectable && !qZoneIds.contains(pSelectable->GetItemId()))
                qZoneIds << pSelectable->GetItemId();
    }
    if (qZoneIds.isEmpty())
        qZoneIds = GetItemIds(0);
    if (qZoneIds.isEmpty())
        return false;

    if (sFileName.isEmpty())
        sFileName = UserPrompt()->GetSaveFileName(QCoreApplication::translate("CKovraSimulation", "Select grid file"),
                                                  FirstDialogDirectory(QString()),
                                                  QCoreApplication::translate("CKovraSimulation", "All Files (*)"));
    if (sFileName.isEmpty())
        return false;
    // "wing" becomes "wing.x", while "wing.grd" keeps its suffix.
    if (QFileInfo(sFileName).suffix().isEmpty())
        sFileName = QString("%1.x").arg(sFileName);
    return WriteZoneGrids(sFileName, qZoneIds, 2, true, 0.0);
}

bool CKovraSimulation::WriteZoneGrids(const QString& sFileName, const QVector<qint64>& qZoneIds, qint32 nFormat,
                                      bool bAsPack, double dTime)
{
    CGridManager* pGrids = CGridManager::Instance();
    QList<IGrid*> qGrids;
    for (qint64 nZoneId : qZoneIds) {
        IGrid* pGrid =
            bAsPack ? pGrids->getGridPack(GetId(), nZoneId, dTime) : pGrids->getGrid(GetId(), nZoneId, -1, dTime);
        // A zone without a grid is left out, and the rest are still written.
        if (pGrid)
            qGrids << pGrid;
    }
    bool bWritten = false;
    if (!qGrids.isEmpty()) {
        CGridIO qWriter;
        bWritten = qWriter.SaveGrid(sFileName, nFormat, qGrids, QVector<IVector3D>(), QVector<IVector3D>());
    }
    // The grids must stay alive until SaveGrid has returned. They are disposed of whether or not
    // the write succeeded.
    for (IGrid* pGrid : qAsConst(qGrids))
        pGrid->Dispose();
    return bWritten;
}
