// The Kovra module's exports of the active simulation: its input file at a
// chosen place, and a self-contained copy made of one grid file with every
// zone grid and a simulation file that refers to it.
#include "core/userprompt.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"

#include <QFileInfo>

namespace {

// The grid keys of a zone, kept while the copy is written.
struct SZoneGridKeys
{
    CZone* pZone = nullptr;
    QString sAbsolute;
    QString sRelative;
    qint64 nFileIndex = -1;
    DMatrix4x4 dTransform;
};

void SetZoneGridKeys(CZone& qZone, const QString& sAbsolute, const QString& sRelative, qint64 nFileIndex,
                     const DMatrix4x4& dTransform)
{
    qZone.SetString("Grid.AbsoluteFileName", sAbsolute, QString());
    qZone.SetString("Grid.RelativeFileName", sRelative, QString());
    qZone.SetInt("Grid.FileIndex", nFileIndex, -1);
    qZone.SetGridTransform(dTransform);
}

} // namespace

void CKovraModule::SlotExportInputFile()
{
    const QString sFile =
        UserPrompt()->GetSaveFileName(tr("Save Input File"), FirstDialogDirectory(QString()), tr("All Files (*)"));
    if (sFile.isEmpty())
        return;
    CKovraSimulation* pSimulation = FindKovraSimulation(GetActiveSimulationId());
    if (!pSimulation || pSimulation->GetMode() != 0)
        return;
    // The export reports its failures and its success itself.
    pSimulation->ExportInputFile(sFile, 0, QVector<qint64>(), false, true);
}

void CKovraModule::SlotExportSimulation()
{
    CKovraSimulation* pSimulation = FindKovraSimulation(GetActiveSimulationId());
    if (!pSimulation || pSimulation->GetMode() != 0)
        return;
    const QString sName = UserPrompt()->GetSaveFileName(tr("Export Kovra Simulation"), FirstDialogDirectory(QString()),
                                                        tr("All Files (*)"));
    if (sName.isEmpty())
        return;
    const QString sBase = QFileInfo(sName).fileName();
    const QString sGridFile = QString("%1.x").arg(sName);

    // The copy names block i of its grid file for the zone at position i:
    // a zone whose grid cannot be written would shift every later zone onto
    // the wrong block.
    QVector<CZone*> qZones;
    for (CItem* pItem : pSimulation->GetItems(0))
        if (auto* pZone = dynamic_cast<CZone*>(pItem))
            qZones << pZone;
    for (CZone* pZone : qAsConst(qZones)) {
        IGrid* pGrid = CGridManager::Instance()->getGridPack(pSimulation->GetId(), pZone->GetId(), 0.0);
        if (!pGrid) {
            UserPrompt()->Critical(tr("Export Kovra Simulation"),
                                   tr("The grid of zone %1 is not available; the simulation was not exported.")
                                       .arg(pZone->GetDisplayText()));
            return;
        }
        pGrid->Dispose();
    }
    QString sWrittenGrid = sGridFile;
    if (!pSimulation->ExportPlot3DGrid(GetActiveViewerId(), sWrittenGrid, false))
        return;

    QVector<SZoneGridKeys> qKept;
    for (int n = 0; n < qZones.size(); ++n) {
        CZone* pZone = qZones.at(n);
        SZoneGridKeys sKeys;
        sKeys.pZone = pZone;
        sKeys.sAbsolute = pZone->GetString("Grid.AbsoluteFileName", QString());
        sKeys.sRelative = pZone->GetString("Grid.RelativeFileName", QString());
        sKeys.nFileIndex = pZone->GetInt("Grid.FileIndex", -1);
        sKeys.dTransform = pZone->GetGridTransform();
        qKept << sKeys;
        SetZoneGridKeys(*pZone, sWrittenGrid, QString("%1.x").arg(sBase), n, DMatrix4x4());
    }

    const QString sFileName = pSimulation->GetFileName();
    const QByteArray qSavedState = pSimulation->GetSavedState();
    const QByteArray qDisplayState = pSimulation->GetDisplayState();
    // A failed save tells the user itself; the simulation is restored all the same.
    SaveSimulation(QString("%1.orvik").arg(sName), pSimulation->GetId());
    pSimulation->SetFileName(sFileName);
    pSimulation->SetSavedState(qSavedState);
    pSimulation->SetDisplayState(qDisplayState);

    for (const SZoneGridKeys& sKeys : qAsConst(qKept))
        SetZoneGridKeys(*sKeys.pZone, sKeys.sAbsolute, sKeys.sRelative, sKeys.nFileIndex, sKeys.dTransform);
}
