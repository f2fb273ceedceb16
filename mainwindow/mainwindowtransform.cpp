// The commands that move the selected items (translate, rotate, scale,
// mirror) through their docks, and the display extension of the active view.
#include "mainwindow/mainwindow.h"

#include "core/userprompt.h"
#include "docks/displayextensiondialog.h"
#include "docks/rotatedatadock.h"
#include "docks/scaledatadock.h"
#include "postprocessing/mirrordatadock.h"
#include "postprocessing/translatedatadock.h"

void CMainWindow::CreateTransformDocks()
{
    m_pTranslateDock = new CTranslateDataDock(this);
    m_pRotateDock = new CRotateDataDock(this);
    m_pScaleDock = new CScaleDataDock(this);
    m_pMirrorDock = new CMirrorDataDock(this);
    // The casts give the braced list one element type; four different dock pointer types would not
    // deduce to a common one.
    for (CDockWidget* pDock : {static_cast<CDockWidget*>(m_pTranslateDock), static_cast<CDockWidget*>(m_pRotateDock),
                               static_cast<CDockWidget*>(m_pScaleDock), static_cast<CDockWidget*>(m_pMirrorDock)}) {
        RegisterDockWidget(pDock);
        m_qWidgets.append(pDock);
    }
}

namespace {
// A template, so that SetSelectables is looked up on the concrete dock class and one body serves
// all four commands.
template <class TDock>
void OpenTransformDock(TDock* pDock, const QList<ISelectable*>& qSelection)
{
    if (!pDock)
        return;
    // The items are handed over before the dock is shown. An empty selection is passed on as well,
    // so the dock opens without items rather than with those of an earlier call.
    pDock->SetSelectables(qSelection.toVector());
    pDock->show();
    // Showing alone can leave a dock hidden behind others tabbed in the same place.
    pDock->raise();
}
} // namespace

void CMainWindow::SlotTranslate()
{
    // The view is looked up once, so that simulation and selection belong to the same one. Without
    // an active view both ids are -1 and the selection comes back empty.
    const qint64 nViewId = GetActiveViewerId();
    OpenTransformDock(m_pTranslateDock, GetSelectedSelectables(nViewId, GetActiveSimulationId(nViewId)));
}

void CMainWindow::SlotRotate()
{
    const qint64 nViewId = GetActiveViewerId();
    OpenTransformDock(m_pRotateDock, GetSelectedSelectables(nViewId, GetActiveSimulationId(nViewId)));
}

void CMainWindow::SlotScale()
{
    const qint64 nViewId = GetActiveViewerId();
    OpenTransformDock(m_pScaleDock, GetSelectedSelectables(nViewId, GetActiveSimulationId(nViewId)));
}

void CMainWindow::SlotMirror()
{
    const qint64 nViewId = GetActiveViewerId();
    OpenTransformDock(m_pMirrorDock, GetSelectedSelectables(nViewId, GetActiveSimulationId(nViewId)));
}

void CMainWindow::SlotDisplayExtension()
{
    const qint64 nViewId = GetActiveViewerId();
    const qint64 nSimulationId = GetActiveSimulationId(nViewId);
    if (nViewId == -1 || nSimulationId == -1)
        return;
    {
        // The inner scope destroys the dialog before the mirror widgets refresh, which happens
        // however the dialog ended.
        CDisplayExtensionDialog qDialog;
        qDialog.SetViewAndSimulation(nViewId, nSimulationId);
        UserPrompt()->RunDialog(qDialog);
    }
    // A new extension resets the pair's mirror state.
    RefreshMirrorWidgets();
}
