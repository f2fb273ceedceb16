// Writing the grids of Kovra zones into one PLOT3D grid file.
#include "grid/gridio.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/gridexport.h"

// The zones are chosen by the shared grid export, which gets the ids of all zones and a callback
// instead of a file. The callback goes through the virtual WriteZoneGrids, so an override also
// takes effect here.
bool CKovraSimulation::ExportPlot3DGrid(qint64 nViewId, QString& sFileName, bool bUseSelection)
{
    return GridExport::ExportItemGrids(*this, nViewId, CZone::ZoneMask, bUseSelection, GetItemIds(0), sFileName,
                                       [this](const QString& sFile, const QVector<qint64>& qZoneIds) {
                                           // Fixed for this export: grids at time 0, with all
                                           // sub-grids of each zone.
                                           return WriteZoneGrids(sFile, qZoneIds, 2, true, 0.0);
                                       });
}

bool CKovraSimulation::WriteZoneGrids(const QString& sFileName, const QVector<qint64>& qZoneIds, qint32 nFormat,
                                      bool bAsPack, double dTime)
{
    CGridIO qWriter;
    const bool bWritten = qWriter.SaveItemGrids(sFileName, nFormat, GetId(), qZoneIds, bAsPack, dTime);
    // A successful write clears the reason left by an earlier failure.
    m_sLastError = bWritten ? QString() : qWriter.GetErrorText();
    return bWritten;
}
