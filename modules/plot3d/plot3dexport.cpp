// Writing the grids of PLOT3D blocks into one PLOT3D grid file.
#include "grid/gridio.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "simulation/gridexport.h"

// ExportItemGrids settles the items and the file name, then calls back into ExportGrids to write.
// The error is cleared first, so an export that ends before the callback leaves no old text
// behind.
bool CPlot3DSimulation::ExportGridFile(qint64 nViewId, QString& sFileName, bool bSelectedBlocksOnly)
{
    m_sLastError.clear();
    return GridExport::ExportItemGrids(*this, nViewId, BlockMask, bSelectedBlocksOnly, GetItemIds(0), sFileName,
                                       [this](const QString& sFile, const QVector<qint64>& qItemIds) {
                                           return ExportGrids(sFile, qItemIds, 2, true);
                                       });
}

bool CPlot3DSimulation::ExportGrids(const QString& sFileName, const QVector<qint64>& qItemIds, qint32 nFormat,
                                    bool bWholeBlocks)
{
    // The writer is local, so its error text is copied to m_sLastError before it goes away;
    // success empties the member.
    CGridIO qWriter;
    const bool bWritten = qWriter.SaveItemGrids(sFileName, nFormat, GetId(), qItemIds, bWholeBlocks, -1.0);
    m_sLastError = bWritten ? QString() : qWriter.GetErrorText();
    return bWritten;
}
