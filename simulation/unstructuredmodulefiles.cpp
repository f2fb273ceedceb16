// The unstructured module's simulations on disk: new, analysis, open, save,
// reload, the display-file choice and the input-file export.
#include "simulation/unstructuredmodule.h"

#include "core/userprompt.h"
#include "docks/listdialog.h"
#include "mainwindow/widgetmanager.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulation.h"
#include "simulation/simulationfile.h"
#include "simulation/simulationmanager.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaObject>
#include <QWidget>

namespace {

// Busy: the wait cursor (when there is a screen) with pending events run
// once, and the simulation's views suspended; both undone on every way out.
class CUnsBusyGuard
{
public:
    explicit CUnsBusyGuard(qint64 nSimulationId)
        : m_nSimulationId(nSimulationId)
    {
        // With a plain QCoreApplication the cast gives null and the cursor is left alone. Override
        // cursors form a stack, so m_bCursor records the push and the destructor pops only what
        // was pushed here.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_bCursor = true;
        }
        // Runs before the suspension, so events already queued are handled while the views still
        // respond.
        QCoreApplication::processEvents();
        CWidgetManager::Instance()->SuspendSimulationViews(m_nSimulationId, true);
    }
    ~CUnsBusyGuard()
    {
        ResumeViews();
        if (m_bCursor)
            QGuiApplication::restoreOverrideCursor();
    }
    // May be called early and more than once: the flag is cleared on the first call, so the
    // destructor does not resume the views a second time.
    void ResumeViews()
    {
        if (m_bSuspended)
            CWidgetManager::Instance()->SuspendSimulationViews(m_nSimulationId, false);
        m_bSuspended = false;
    }

private:
    qint64 m_nSimulationId;
    bool m_bCursor = false;
    bool m_bSuspended = true;
};

} // namespace

qint64 CUnstructuredModule::CreateSimulation()
{
    ISimulation* pSimulation = NewSimulation();
    if (!pSimulation)
        return -1;
    SetSimulationMode(pSimulation, GetEditModeValue());
    return CSimulationManager::Instance()->AddSimulation(pSimulation, GetActiveViewerId());
}

// The directory argument is ignored; the folder comes from ChooseResultsFolder. The simulation is
// registered before that hook runs, so each failure after AddSimulation has to discard it again.
// Returns the new id, or -1.
qint64 CUnstructuredModule::CreateAnalysisSimulation(const QString&, qint64 nViewId)
{
    ISimulation* pSimulation = NewSimulation();
    if (!pSimulation)
        return -1;
    SetSimulationMode(pSimulation, GetAnalysisModeValue());
    const qint64 nView = nViewId == -1 ? GetActiveViewerId() : nViewId;
    CSimulationManager* pManager = CSimulationManager::Instance();
    const qint64 nId = pManager->AddSimulation(pSimulation, nView);
    // A simulation that never got its data leaves without a display file.
    if (!ChooseResultsFolder(pSimulation)) {
        pManager->DiscardSimulation(nId);
        return -1;
    }
    {
        CUnsBusyGuard qBusy(nId);
        if (!LoadResults(pSimulation)) {
            // Resumed by hand because the guard's destructor runs only after the discard, when the
            // id no longer names a registered simulation.
            qBusy.ResumeViews();
            pManager->DiscardSimulation(nId);
            return -1;
        }
        // The update and the zoom must reach views that are no longer suspended; the wait cursor
        // stays until the block ends.
        qBusy.ResumeViews();
        pSimulation->UpdateViews();
        CWidgetManager::Instance()->ZoomToFitSimulation(nId);
    }
    return nId;
}

qint64 CUnstructuredModule::OpenSimulation(const QString& sFilePath, qint64 nViewId)
{
    // Open receives a factory instead of a simulation, so nothing created here is left to release
    // when opening fails. A null from NewSimulation is passed on unchanged.
    return CSimulationFile::Open(
        sFilePath, GetName(),
        [this]() {
            ISimulation* pSimulation = NewSimulation();
            if (pSimulation)
                SetSimulationMode(pSimulation, GetEditModeValue());
            return pSimulation;
        },
        nViewId);
}

bool CUnstructuredModule::SaveSimulation(const QString& sFilePath, qint64 nSimulationId)
{
    ISimulation* pSimulation = FindModuleSimulation(nSimulationId);
    if (!pSimulation)
        return false;
    if (!CSimulationFile::Save(sFilePath, GetName(), pSimulation, GetActiveViewerId(), GetFileDataVersion(),
                               GetFileDisplayVersion()))
        return false;
    // Reached only after a successful save, so a failed one leaves ownership untouched.
    pSimulation->ApplyGroupOwnership(sFilePath, pSimulation->GetOSGroup());
    return true;
}

// False means nothing was reloaded: an unknown id, a case in edit mode or a dismissed menu. True
// means a load hook ran, not that it found new data, since both hooks return nothing.
bool CUnstructuredModule::ReloadSimulationData(qint64 nSimulationId)
{
    ISimulation* pSimulation = FindModuleSimulation(nSimulationId);
    if (!pSimulation || GetSimulationMode(pSimulation) == GetEditModeValue())
        return false;
    bool bAdditional = false;
    // With 0 or 1 time steps there is nothing to choose and everything is reloaded. With 40 steps
    // the menu appears: entry 0 loads additional steps, entry 1 reloads all.
    if (pSimulation->GetTimeCount() > 1) {
        const int nChoice = UserPrompt()->ChooseFromMenu(
            {tr("Load additional transient data"), tr("Reload all simulations' data")}, QCursor::pos());
        if (nChoice < 0)
            return false;
        // The menu ran its own event loop: the simulation may be gone.
        pSimulation = FindModuleSimulation(nSimulationId);
        if (!pSimulation)
            return false;
        bAdditional = nChoice == 0;
    }
    CUnsBusyGuard qBusy(nSimulationId);
    if (bAdditional)
        LoadAdditionalTransientData(pSimulation);
    else
        ReloadAllData(pSimulation);
    qBusy.ResumeViews();
    // The count is read after the load, so a case that grew from 1 step to 2 also notifies the
    // window. The slot is invoked by name, which spares this code the window's class.
    if (pSimulation->GetTimeCount() > 1)
        if (QWidget* pWindow = CWidgetManager::Instance()->GetWidget(1))
            QMetaObject::invokeMethod(pWindow, "SlotActiveSimulationChanged");
    pSimulation->UpdateViews();
    return true;
}

void CUnstructuredModule::SlotImportAnalyzeDisp()
{
    ISimulation* pSimulation = GetActiveSimulation();
    if (!pSimulation)
        return;
    const qint64 nSimulationId = pSimulation->GetId();
    const QStringList qFound = CDisplayStateFile::CollectFiles(pSimulation->GetString("Directory", QString()));
    if (qFound.isEmpty())
        return;
    // Last path first: within a folder, the newest time stamp on top.
    QStringList qPaths;
    QStringList qNames;
    // Both lists are filled in step, so a dialog row indexes either one: three files found as a,
    // b, c are listed c, b, a, and row 0 is qFound[2].
    for (int n = qFound.size() - 1; n >= 0; --n) {
        qPaths << qFound[n];
        qNames << QFileInfo(qFound[n]).fileName();
    }
    CListDialog qDialog;
    qDialog.setWindowTitle(tr("Import Analyze Display"));
    qDialog.SetHeaderLabel(tr("Available Display Files"));
    qDialog.SetSelectionMode(QAbstractItemView::SingleSelection);
    qDialog.AddCheckBox(tr("Read Data (Refresh)"), false);
    qDialog.SetItems(qPaths, qNames, pSimulation->GetDisplayFileName());
    qDialog.SetSelectedRows({0});
    if (qDialog.Run() != QDialog::Accepted || qDialog.m_qSelectedRowList.isEmpty())
        return;
    const qint64 nRow = qDialog.m_qSelectedRowList.first();
    // The dialog ran its own event loop: the simulation may be gone.
    pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation || nRow < 0 || nRow >= qPaths.size())
        return;
    pSimulation->startAction();
    pSimulation->LoadDisplayFile(qPaths[int(nRow)], GetActiveViewerId());
    pSimulation->endAction(false);
    // Runs after the action has ended, so the reload is not part of it. For a transient case it
    // can still show its own menu, and in edit mode it does nothing.
    if (qDialog.IsCheckBoxChecked())
        ReloadSimulationData(nSimulationId);
}

void CUnstructuredModule::SlotExportInputFile()
{
    const QString sPath = UserPrompt()->GetSaveFileName(tr("Save Input File"), QString(), tr("All Files (*)"));
    if (sPath.isEmpty())
        return;
    // Looked up after the file dialog closes, so no pointer is held across its event loop; with no
    // active simulation the chosen path is dropped.
    if (ISimulation* pSimulation = GetActiveSimulation())
        ExportInputFile(pSimulation, sPath);
}
