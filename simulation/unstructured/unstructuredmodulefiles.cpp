// The unstructured module's simulations on disk: new, analysis, open, save,
// reload, the display-file choice and the input-file export.
#include "simulation/unstructured/unstructuredmodule.h"

#include "core/userprompt.h"
#include "mainwindow/widgetmanager.h"
#include "simulation/datafileplace.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulation.h"
#include "simulation/simulationfile.h"
#include "simulation/simulationformat.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unssimulation.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFileInfo>

#include <memory>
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
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_bCursor = true;
        }
        QCoreApplication::processEvents();
        CWidgetManager::Instance()->SuspendSimulationViews(m_nSimulationId, true);
    }
    ~CUnsBusyGuard()
    {
        ResumeViews();
        if (m_bCursor)
            QGuiApplication::restoreOverrideCursor();
    }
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

qint64 CUnstructuredModule::CreateAnalysisSimulation(const QString&, qint64 nViewId)
{
    return AddAnalysisSimulation(nViewId, [this](ISimulation* pSimulation) { return ChooseResultsFolder(pSimulation); });
}

qint64 CUnstructuredModule::AddAnalysisSimulation(qint64 nViewId, const std::function<bool(ISimulation*)>& fAnalyze)
{
    ISimulation* pSimulation = NewSimulation();
    if (!pSimulation)
        return -1;
    SetSimulationMode(pSimulation, GetAnalysisModeValue());
    const qint64 nView = nViewId == -1 ? GetActiveViewerId() : nViewId;
    CSimulationManager* pManager = CSimulationManager::Instance();
    const qint64 nId = pManager->AddSimulation(pSimulation, nView);
    // A simulation that never got its data leaves without a display file.
    if (!fAnalyze(pSimulation)) {
        pManager->DiscardSimulation(nId);
        return -1;
    }
    {
        CUnsBusyGuard qBusy(nId);
        if (!LoadResults(pSimulation)) {
            qBusy.ResumeViews();
            pManager->DiscardSimulation(nId);
            return -1;
        }
        qBusy.ResumeViews();
        pSimulation->UpdateViews();
        CWidgetManager::Instance()->ZoomToFitSimulation(nId);
    }
    return nId;
}

qint64 CUnstructuredModule::OpenSimulation(const QString& sFilePath, qint64 nViewId)
{
    SSimulationOpenOptions sOptions;
    // A case saved while its results were examined comes back with them
    // (the file keeps its mode): its steps, variables and solutions are
    // there before its display is restored, and a file opened for the
    // active view offers the display files of its results folder as the
    // first analysis did.
    // Whether the results were read: only then are the display files of
    // the results folder offered (a cancelled check offers none).
    auto pLoaded = std::make_shared<bool>(false);
    sOptions.fRead = [this, sFilePath, pLoaded](ISimulation* pSimulation) {
        auto* pUns = dynamic_cast<CUnsSimulation*>(pSimulation);
        if (!pUns || GetSimulationMode(pSimulation) == GetEditModeValue())
            return;
        QString sError;
        *pLoaded = pUns->LoadSavedResults(sError);
        if (!*pLoaded && !sError.isEmpty())
            UserPrompt()->Warning(tr("Open Simulation"),
                                  tr("The results of %1 could not be loaded: %2\n\nThe simulation is opened "
                                     "without them.")
                                      .arg(sFilePath, sError));
    };
    // The file chosen is applied once, after the file's own display.
    sOptions.fChooseDisplay = [pLoaded](ISimulation* pSimulation) {
        auto* pUns = dynamic_cast<CUnsSimulation*>(pSimulation);
        return pUns && *pLoaded ? pUns->ChooseDisplayFile() : QString();
    };
    return CSimulationFile::Open(
        sFilePath, GetName(),
        [this]() {
            ISimulation* pSimulation = NewSimulation();
            if (pSimulation)
                SetSimulationMode(pSimulation, GetEditModeValue());
            return pSimulation;
        },
        nViewId, sOptions);
}

qint64 CUnstructuredModule::RestoreSimulation(const QByteArray& qIdentity, qint64 nViewId)
{
    if (qIdentity.isEmpty())
        return -1;
    qint64 nModule = -1;
    QString sFileName;
    QString sDirectory;
    if (!CUnsSimulation::ReadIdentity(qIdentity, nModule, sFileName, sDirectory) || nModule != GetId())
        return -1;
    // A case writes its file and folder as absolute paths; a relative one
    // would be taken from wherever the program happens to stand.
    if ((!sFileName.isEmpty() && !QDir::isAbsolutePath(sFileName))
        || (sFileName.isEmpty() && !QDir::isAbsolutePath(sDirectory)))
        return -1;
    if (!sFileName.isEmpty()) {
        // Moved with the restart file, the simulation file is found beside it.
        const QString sFile = DataFilePlace::Locate(sFileName, DataFilePlace::RestartFolders());
        return QFileInfo(sFile).isFile() ? OpenSimulation(sFile, nViewId) : -1;
    }
    // A case never saved: the results folder it analysed is analysed again
    // (found beside the restart when it moved with it). An edit case's
    // "Directory" is the grid it imported, whose settings no record keeps.
    const QString sFolder = DataFilePlace::Locate(sDirectory, DataFilePlace::RestartFolders());
    if (sFolder.isEmpty() || !QFileInfo(sFolder).isDir())
        return -1;
    return AddAnalysisSimulation(nViewId, [sFolder](ISimulation* pSimulation) {
        auto* pUns = dynamic_cast<CUnsSimulation*>(pSimulation);
        return pUns && pUns->AnalyzeResultsFolder(sFolder);
    });
}

bool CUnstructuredModule::CanRestoreSimulation(const QByteArray& qIdentity) const
{
    qint64 nModule = -1;
    QString sFileName;
    QString sDirectory;
    if (!CUnsSimulation::ReadIdentity(qIdentity, nModule, sFileName, sDirectory) || nModule != GetId())
        return false;
    if (!sFileName.isEmpty())
        return QDir::isAbsolutePath(sFileName) &&
               QFileInfo(DataFilePlace::Locate(sFileName, DataFilePlace::RestartFolders())).isFile();
    return QDir::isAbsolutePath(sDirectory) &&
           QFileInfo(DataFilePlace::Locate(sDirectory, DataFilePlace::RestartFolders())).isDir();
}

bool CUnstructuredModule::SaveSimulation(const QString& sFilePath, qint64 nSimulationId)
{
    ISimulation* pSimulation = FindModuleSimulation(nSimulationId);
    if (!pSimulation)
        return false;
    // The folder the file is written to: a "Directory" in it follows the
    // file when the file is opened in another place.
    const QString sSavedFolder = pSimulation->GetString(CUnsSimulation::SavedFolderKey(), QString());
    pSimulation->SetString(CUnsSimulation::SavedFolderKey(), QFileInfo(sFilePath).absolutePath(), QString());
    if (!CSimulationFile::Save(sFilePath, GetName(), pSimulation, GetActiveViewerId(), GetFileDataVersion(),
                               GetFileDisplayVersion())) {
        pSimulation->SetString(CUnsSimulation::SavedFolderKey(), sSavedFolder, QString());
        return false;
    }
    pSimulation->ApplyGroupOwnership(sFilePath, pSimulation->GetOSGroup());
    return true;
}

bool CUnstructuredModule::ReloadSimulationData(qint64 nSimulationId)
{
    ISimulation* pSimulation = FindModuleSimulation(nSimulationId);
    if (!pSimulation || GetSimulationMode(pSimulation) == GetEditModeValue())
        return false;
    const int nKind = AskReloadKind(nSimulationId);
    // The menu ran an event loop: the simulation is found again.
    pSimulation = FindModuleSimulation(nSimulationId);
    if (nKind < 0 || !pSimulation)
        return false;
    const bool bAdditional = nKind == 1;
    const int nTimesBefore = pSimulation->GetTimeCount();
    {
        CUnsBusyGuard qBusy(nSimulationId);
        if (bAdditional)
            LoadAdditionalTransientData(pSimulation);
        else
            ReloadAllData(pSimulation);
        qBusy.ResumeViews();
    }
    pSimulation = FindModuleSimulation(nSimulationId);
    if (!pSimulation)
        return false;
    // A step that could not be read was named already.
    const auto* pUns = dynamic_cast<const CUnsSimulation*>(pSimulation);
    if (bAdditional && pSimulation->GetTimeCount() == nTimesBefore && !(pUns && pUns->LastLoadWasReported()))
        UserPrompt()->Information(tr("Load Additional Transient Data"),
                                  tr("No time steps newer than the last one loaded were found."));
    // Tables and charts over all steps take the steps the case has now.
    if (pSimulation->GetTimeCount() != nTimesBefore)
        CSimulationManager::Instance()->SlotSimulationTransientChanged(nSimulationId);
    if (pSimulation->GetTimeCount() > 1)
        if (QWidget* pWindow = CWidgetManager::Instance()->GetWidget(1))
            QMetaObject::invokeMethod(pWindow, "SlotActiveSimulationChanged");
    pSimulation->UpdateViews();
    return true;
}

void CUnstructuredModule::SlotImportAnalyzeDisp()
{
    ImportAnalyzeDisplay();
}

void CUnstructuredModule::SlotExportInputFile()
{
    const QString sPath = UserPrompt()->GetSaveFileName(tr("Save Input File"), QString(), tr("All Files (*)"));
    if (sPath.isEmpty())
        return;
    if (ISimulation* pSimulation = GetActiveSimulation())
        ExportInputFile(pSimulation, sPath);
}
