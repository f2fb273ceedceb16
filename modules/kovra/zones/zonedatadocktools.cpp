// The zone dock's Tools page: another grid block under the first chosen
// zone, and the per-zone settings and boundary conditions of another zone
// copied into it.
#include "core/item.h"
#include "core/userprompt.h"
#include "docks/listdialog.h"
#include "grid/gridfiletype.h"
#include "grid/gridmanager.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/solver.h"
#include "modules/kovra/zones/zonedatadock.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"

#include <QAbstractItemView>

namespace {

// Rebuilds every selectable of an item in every view on its present grid.
void InvalidateItemSelectables(const CItem& qItem)
{
    for (ISelectable* pSelectable :
         CSelectableManager::Instance()->GetSelectablesOfItem(-1, qItem.GetSimulationId(), qItem.GetId(), -1))
        pSelectable->Invalidate();
}

} // namespace

void CZoneDataDock::on_m_pChangeGridB_clicked()
{
    const qint64 nZoneId = GetItemIds().value(0, -1);
    CKovraSimulation* pSimulation = FindKovraSimulation();
    CItem* pZone = pSimulation ? pSimulation->FindItem(nZoneId, -1) : nullptr;
    if (!pZone)
        return;
    const QString sFile = UserPrompt()->GetOpenFileName(tr("Select grid file"), QString(), tr("All Files (*)"));
    if (sFile.isEmpty())
        return;
    if (GetGridFileType(sFile, true, false) == 0) {
        UserPrompt()->Critical(tr("Grid File Error"), tr("The selected file is not valid grid file"));
        return;
    }
    const qint64 nBlock = SelectZoneGrid(sFile, IVector3D(0, 0, 0));
    // Looked up again: the dialogs ran event loops.
    pSimulation = FindKovraSimulation();
    pZone = pSimulation ? pSimulation->FindItem(nZoneId, -1) : nullptr;
    if (nBlock < 0 || !pZone)
        return;

    pSimulation->startAction();
    // A block whose dimensions cannot be read gives (0, 0, 0): the next grid
    // load reports the mismatch.
    const IVector3D nDims = ReadGridDimensions(sFile).value(int(nBlock), IVector3D(0, 0, 0));
    // The grid manager keys the zone's grid by its inner id: a new one keeps
    // the new grid apart from the old.
    const qint64 nOldInner = pZone->GetInnerId();
    pZone->SetInnerId(nOldInner + 1);
    pZone->SetString("Grid.AbsoluteFileName", sFile, QString());
    pZone->SetInt("Grid.FileIndex", nBlock, -1);
    pZone->SetGridDimensions(nDims);
    CGridManager::Instance()->addStructuredGrid(GetSimulationId(), nZoneId, nOldInner + 1, sFile, nBlock, -1.0, nDims,
                                                IVector3D(1, 1, 1));
    CGridManager::Instance()->removeItemGrids(GetSimulationId(), nZoneId, nOldInner);

    pZone->ClampRangesToGrid();
    pSimulation->GetSolver().ClampOutputRangesToZone(nZoneId);
    for (CItem* pForcing : pSimulation->GetItems(5)) {
        if (pForcing->GetInt("Zone.0.Id", -1) != nZoneId && pForcing->GetInt("Zone.1.Id", -1) != nZoneId)
            continue;
        pForcing->ClampRangesToGrid();
        pForcing->CreateMainSelectable(-1);
        pForcing->RefreshSelectables(-1);
        InvalidateItemSelectables(*pForcing);
    }
    pZone->CreateMainSelectable(-1);
    pZone->ClearLinkCache();
    pSimulation->RelinkItems({nZoneId});
    InvalidateItemSelectables(*pZone);
    pZone->RefreshSelectables(-1);
    pSimulation->UpdateViews();
    pSimulation->endAction(false);
}

void CZoneDataDock::on_m_pCopyDataB_clicked()
{
    const qint64 nZoneId = GetItemIds().value(0, -1);
    CKovraSimulation* pSimulation = FindKovraSimulation();
    if (!pSimulation || nZoneId == -1 || !pSimulation->FindItem(nZoneId, -1))
        return;
    QVector<qint64> qIds = pSimulation->GetItemIds(0);
    qIds.removeAll(nZoneId);
    QStringList qTexts;
    for (qint64 nId : qIds) {
        const CItem* pItem = pSimulation->FindItem(nId, -1);
        qTexts << (pItem ? pItem->GetDisplayText() : QStringLiteral("-"));
    }

    CListDialog qDialog(this);
    qDialog.SetColumnCount(1);
    qDialog.SetHeaderLabel(tr("Choose zone to copy data from"));
    qDialog.setWindowTitle(tr("Copy zones' data"));
    qDialog.SetSelectionMode(QAbstractItemView::SingleSelection);
    qDialog.SetFilterVisible(true, Qt::CaseInsensitive);
    qDialog.SetColumnTexts(qTexts, 0, false);
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted || qDialog.m_qSelectedRowList.size() != 1)
        return;
    const qint64 nRow = qDialog.m_qSelectedRowList.first();
    if (nRow < 0 || nRow >= qIds.size())
        return;
    // Looked up again: the dialog ran an event loop.
    pSimulation = FindKovraSimulation();
    if (!pSimulation)
        return;
    CItem* pTarget = pSimulation->FindItem(nZoneId, -1);
    const CItem* pSource = pSimulation->FindItem(qIds.at(int(nRow)), -1);
    if (!pTarget || !pSource)
        return;

    pSimulation->startAction();
    const QString sName = pTarget->GetText(0);
    pTarget->CopyLinkedDataFrom(pSource);
    pTarget->SetText(0, sName);
    pTarget->CreateMainSelectable(-1);
    pSimulation->RelinkItems({nZoneId});
    pSimulation->endAction(false);
    RefreshAll();
    pSimulation->UpdateViews();
}
