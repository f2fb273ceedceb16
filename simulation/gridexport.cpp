/*
 * Settles the item list first and the file name second, then hands both to the caller's writer, so
 * the user is not asked for a name when there is nothing to export. A failed write only comes back
 * as false; the message to the user is a separate call.
 */
#include "simulation/gridexport.h"

#include "core/userprompt.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulation.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace GridExport {

namespace {
QString TrExport(const char* szText)
{
    return QCoreApplication::translate("GridExport", szText);
}
} // namespace

bool ExportItemGrids(const ISimulation& qSimulation, qint64 nViewId, qint64 nMask, bool bUseSelection,
                     const QVector<qint64>& qAllItemIds, QString& sFileName, const ItemGridWriter& fnWrite)
{
    QVector<qint64> qItemIds;
    if (bUseSelection) {
        const QList<ISelectable*> qSelected =
            CSelectableManager::Instance()->GetSelectedSelectables(nViewId, qSimulation.GetId(), nMask);
        // Several selected selectables can belong to one item, so an id is added only once: items
        // 7, 7, 3 give 7, 3.
        for (const ISelectable* pSelectable : qSelected)
            if (pSelectable && !qItemIds.contains(pSelectable->GetItemId()))
                qItemIds << pSelectable->GetItemId();
    }
    if (qItemIds.isEmpty())
        qItemIds = qAllItemIds;
    if (qItemIds.isEmpty())
        return false;

    if (sFileName.isEmpty())
        sFileName = UserPrompt()->GetSaveFileName(TrExport("Select grid file"), FirstDialogDirectory(QString()),
                                                  TrExport("All Files (*)"));
    if (sFileName.isEmpty())
        return false;
    // Only a name without any suffix is changed: "wing" becomes "wing.x", while "wing.v2" stays as
    // it is.
    if (QFileInfo(sFileName).suffix().isEmpty())
        sFileName = QString("%1.x").arg(sFileName);
    return fnWrite(sFileName, qItemIds);
}

void ReportExportFailure(const QString& sFileName, const QString& sReason)
{
    QString sText = TrExport("Failed to write the grid file %1.").arg(sFileName);
    if (!sReason.isEmpty())
        sText += "\n" + sReason;
    UserPrompt()->Critical(TrExport("Export Plot3D"), sText);
}

} // namespace GridExport
