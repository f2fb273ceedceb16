#include "simulation/simulationfile.h"

#include "core/debuglog.h"
#include "core/savefile.h"
#include "core/userprompt.h"
#include "core/waitcursor.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/widgetmanager.h"
#include "render/drawable/drawableservices.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/datafileplace.h"
#include "simulation/displaystatefile.h"
#include "simulation/loadprogress.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationformat.h"
#include "simulation/simulationmanager.h"
#include "simulation/viewstaterecord.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QWidget>

#include <algorithm>
#include <optional>

namespace {

QString TrFile(const char* szText)
{
    return QCoreApplication::translate("CSimulationFile", szText);
}

const char* const s_szOpenTitle = "Open Simulation";
// The share of an open's bar its reading of the file's frame takes.
constexpr double FrameReadShare = 0.1;
const char* const s_szSaveTitle = "Save Simulation";

SCameraBlock ToBlock(const SCameraState& s)
{
    SCameraBlock b;
    b.qView = s.m_qViewMatrix;
    b.qProjection = s.m_qProjectionMatrix;
    b.qViewport = s.m_qRect;
    b.qCenter = QPointF(s.m_dCenterX, s.m_dCenterY);
    b.qSize = QSizeF(s.m_dWidth, s.m_dHeight);
    return b;
}

SCameraState ToState(const SCameraBlock& b)
{
    SCameraState s;
    s.m_qViewMatrix = b.qView;
    s.m_qProjectionMatrix = b.qProjection;
    s.m_qRect = b.qViewport;
    s.m_dCenterX = b.qCenter.x();
    s.m_dCenterY = b.qCenter.y();
    s.m_dWidth = b.qSize.width();
    s.m_dHeight = b.qSize.height();
    return s;
}

COglViewer* ActiveViewer()
{
    auto* pWindow = qobject_cast<CMainWindow*>(CWidgetManager::Instance()->GetWidget(1));
    return pWindow ? pWindow->GetActiveViewer() : nullptr;
}

// Wait cursor and suspended views for the time of a load, restored on
// every way out.
class CLoadGuard
{
public:
    explicit CLoadGuard(qint64 nSimulationId)
        : m_nSimulationId(nSimulationId)
    {
        CWidgetManager::Instance()->SuspendSimulationViews(m_nSimulationId, true);
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_bCursor = true;
        }
    }
    ~CLoadGuard() { Release(); }
    void Release()
    {
        if (m_bReleased)
            return;
        m_bReleased = true;
        CWidgetManager::Instance()->SuspendSimulationViews(m_nSimulationId, false);
        if (m_bCursor)
            QGuiApplication::restoreOverrideCursor();
    }

private:
    qint64 m_nSimulationId;
    bool m_bCursor = false;
    bool m_bReleased = false;
};

// Passes the source's bytes on to a data stream that reads them, each
// read told to the progress of the reading bound to nSimulationId; a Cancel
// there fails the stream.
class CSlicedReader : public QIODevice
{
public:
    CSlicedReader(QIODevice& qSource, qint64 nSimulationId) : m_qSource(qSource), m_nSimulationId(nSimulationId)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        QIODevice::seek(m_qSource.pos());
    }
    qint64 size() const override { return m_qSource.size(); }
    bool seek(qint64 nPos) override { return m_qSource.seek(nPos) && QIODevice::seek(nPos); }

protected:
    qint64 readData(char* pData, qint64 nSize) override
    {
        if (!CLoadProgress::Step(m_nSimulationId, 0.0, 1.0, m_qSource.pos(), m_qSource.size()))
            return -1;
        return m_qSource.read(pData, nSize);
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QIODevice& m_qSource;
    qint64 m_nSimulationId;
};

// Reads the frame of a file that the module sModuleName wrote; false after a
// message titled szTitle. The module name is checked before anything else,
// so a file of another module is named as such even when it is damaged.
// With a progress scope, the reading reports to it (its simulation's id,
// or the one it is bound to before the simulation is made); the scope's box
// closes before a message, and a Cancel there fails the reading without
// one.
bool ReadModuleFrame(const QString& sPath, const QString& sModuleName, const QString& sForeignText,
                     bool bCameraOptional, const QString& sTitle, SSimulationFrame& sFrame,
                     CLoadProgress* pProgress = nullptr, qint64 nProgressId = -1)
{
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly)) {
        UserPrompt()->Critical(sTitle, TrFile("Failed to open the selected file\n%1\n%2").arg(sPath, qFile.errorString()));
        return false;
    }
    QString sName;
    const bool bNamed = SimulationFormat::ReadModuleName(&qFile, sName);
    if (!bNamed || sName != sModuleName) {
        // A module's own text names the file where it has a place for it.
        QString sText = sForeignText.contains(QLatin1String("%1")) ? sForeignText.arg(sPath) : sForeignText;
        if (sText.isEmpty())
            sText = bNamed ? TrFile("%1 is a %2 simulation, not a %3 simulation.").arg(sPath, sName, sModuleName)
                           : TrFile("%1 is not a readable simulation file: the file does not begin with a module name.").arg(sPath);
        if (pProgress)
            pProgress->Close();
        UserPrompt()->Critical(sTitle, sText);
        return false;
    }
    QString sError;
    bool bRead = qFile.seek(0);
    if (bRead && pProgress) {
        CSlicedReader qReader(qFile, nProgressId);
        bRead = SimulationFormat::ReadFrame(&qReader, sFrame, sError, bCameraOptional);
        if (pProgress->WasCancelled())
            return false;
    } else if (bRead) {
        bRead = SimulationFormat::ReadFrame(&qFile, sFrame, sError, bCameraOptional);
    }
    if (!bRead) {
        if (pProgress)
            pProgress->Close();
        UserPrompt()->Critical(sTitle, TrFile("%1 is not a readable simulation file: %2").arg(sPath, sError));
        return false;
    }
    return true;
}

// The camera block of a frame or viewer state; a partial block only where
// the module allows it.
bool ReadCamera(const QByteArray& qBlock, bool bPartial, SCameraBlock& sCamera)
{
    return bPartial ? SimulationFormat::ReadPartialCameraBlock(qBlock, sCamera)
                    : SimulationFormat::ReadCameraBlock(qBlock, sCamera);
}

// Passes what a data stream writes on to the target a slice at a time,
// each slice told to the save's progress; a Cancel there, or a write that
// fails, fails the stream.
class CSlicedWriter : public QIODevice
{
public:
    CSlicedWriter(QIODevice& qTarget, qint64 nSimulationId, qint64 nTotal)
        : m_qTarget(qTarget), m_nSimulationId(nSimulationId), m_nTotal(nTotal)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* pData, qint64 nSize) override
    {
        constexpr qint64 Slice = qint64(1) << 20;
        for (qint64 n = 0; n < nSize; n += Slice) {
            const qint64 nPart = std::min(Slice, nSize - n);
            if (!CLoadProgress::Step(m_nSimulationId, 0.0, 1.0, m_nWritten, m_nTotal) ||
                m_qTarget.write(pData + n, nPart) != nPart)
                return -1;
            m_nWritten += nPart;
        }
        return nSize;
    }

private:
    QIODevice& m_qTarget;
    qint64 m_nSimulationId;
    qint64 m_nTotal;
    qint64 m_nWritten = 0;
};

} // namespace

bool CSimulationFile::Save(const QString& sPath, const QString& sModuleName, ISimulation* pSimulation,
                           qint64 nViewId, double dDataVersion, double dDisplayVersion)
{
    if (!pSimulation)
        return false;
    // A field still being edited finishes its edit first, as a click
    // elsewhere would: the value typed is saved, and is not applied when
    // the progress box below takes the focus, in the middle of the writing.
    // The field has the focus back afterwards.
    const QPointer<QWidget> pFocus = QApplication::focusWidget();
    const auto qFocusBack = qScopeGuard([&pFocus] {
        if (pFocus && !QApplication::focusWidget())
            pFocus->setFocus();
    });
    if (pFocus)
        pFocus->clearFocus();
    QSaveFile qFile(sPath);
    if (!qFile.open(QIODevice::WriteOnly)) {
        UserPrompt()->Critical(TrFile(s_szSaveTitle),
                               TrFile("The simulation could not be saved to %1: %2").arg(sPath, qFile.errorString()));
        return false;
    }
    // Item blocks that write relative grid paths read the file name.
    const QString sOldFileName = pSimulation->GetFileName();
    pSimulation->SetFileName(sPath);
    // A case of many items shows how far its saving is, with Cancel, and the
    // window takes its events meanwhile (a case of 100,000 zones held it for
    // four seconds). The items' data and the views' states report from the
    // loops an open reads them back with; the file is written in slices.
    // Cancel leaves the file as it was, and the case unsaved.
    CLoadProgress qProgress(pSimulation->GetId(), TrFile(s_szSaveTitle),
                            TrFile("Saving %1").arg(QFileInfo(sPath).fileName()));
    const qint64 nSimulationId = pSimulation->GetId();
    const auto fnCancelled = [&] {
        if (!qProgress.WasCancelled())
            return false;
        qFile.cancelWriting();
        pSimulation->SetFileName(sOldFileName);
        qProgress.Close();
        CWidgetManager::Instance()->ShowStatusMessage(TrFile("Saving %1 was cancelled.").arg(sPath));
        return true;
    };

    SSimulationFrame sFrame;
    sFrame.sModuleName = sModuleName;
    sFrame.dDataVersion = dDataVersion;
    sFrame.dDisplayVersion = dDisplayVersion;
    qProgress.MapShares(0.0, 0.3, 0.8, 0.9);
    sFrame.qSimulationBlock = pSimulation->Serialize();
    if (fnCancelled())
        return false;
    const int nRecordFailures = SViewStateRecord::WriteFailures();
    qProgress.MapShares(0.3, 0.6, 0.9, 1.0);
    sFrame.qDisplayBlock = pSimulation->SaveViewState(nViewId);
    if (fnCancelled())
        return false;
    bool bDisplayLeftOut = SViewStateRecord::WriteFailures() != nRecordFailures;
    COglViewer* pViewer = ActiveViewer();
    if (pViewer && pViewer->GetDrawer()) {
        sFrame.qCameraBlock = SimulationFormat::WriteCameraBlock(ToBlock(pViewer->GetCameraOperator()));
        sFrame.dRotationPoint = pViewer->GetDrawer()->GetRotationPoint();
    } else if (!SimulationFormat::ReadViewerState(pSimulation->GetViewerState(), sFrame.qCameraBlock,
                                                  sFrame.dRotationPoint)) {
        // Never shown and never opened from a file: the default camera. An
        // opened file's camera is kept whole (a short one completed when it
        // was read).
        sFrame.qCameraBlock = SimulationFormat::WriteCameraBlock(SimulationFormat::DefaultCamera());
        sFrame.dRotationPoint = DVector3D();
    }

    // The frame is one byte array too: a display state that fits alone but
    // not beside the data is left out as one too large for its record.
    const auto fnFrameBytes = [&sFrame] {
        return qint64(sFrame.qSimulationBlock.size()) + sFrame.qDisplayBlock.size() + sFrame.qCameraBlock.size() +
               sFrame.sModuleName.size() * 2 + 1024;
    };
    if (fnFrameBytes() > SViewStateRecord::MaxBytes() && !sFrame.qDisplayBlock.isEmpty()) {
        sFrame.qDisplayBlock = QByteArray();
        bDisplayLeftOut = true;
    }
    // Every step is checked: the save file alone misses a write error that
    // only shows when its buffer is flushed. The frame goes to the file as
    // the stream writes it, a slice at a time (copied whole into one array
    // first, it held 720 MB more at the peak of a save of 100,000 zones, and
    // the window for half a second).
    QString sError;
    bool bWritten = false;
    if (fnFrameBytes() <= SViewStateRecord::MaxBytes()) {
        qProgress.MapShares(0.6, 1.0);
        CSlicedWriter qWriter(qFile, nSimulationId, fnFrameBytes());
        QDataStream s(&qWriter);
        SimulationFormat::WriteFrame(s, sFrame);
        bWritten = s.status() == QDataStream::Ok;
    } else {
        sError = TrFile("the simulation is larger than one file frame holds (2 GB)");
    }
    if (fnCancelled())
        return false;
    qProgress.Close();
    if (!bWritten || !CommitSaveFile(qFile, &sError)) {
        if (sError.isEmpty())
            sError = qFile.errorString();
        qFile.cancelWriting();
        pSimulation->SetFileName(sOldFileName);
        // One failure, one text: a target that cannot be opened and a write
        // that fails (a full disk) are told alike.
        UserPrompt()->Critical(TrFile(s_szSaveTitle),
                               TrFile("The simulation could not be saved to %1: %2").arg(sPath, sError));
        return false;
    }
    pSimulation->SetSavedState(sFrame.qSimulationBlock);
    pSimulation->SetDisplayState(sFrame.qDisplayBlock);
    if (bDisplayLeftOut)
        UserPrompt()->Warning(TrFile(s_szSaveTitle),
                              TrFile("The simulation was saved to %1 without its display state: the display state "
                                     "of so many blocks passes 2 GB. The file opens with the default display.")
                                  .arg(sPath));
    return true;
}

qint64 CSimulationFile::Open(const QString& sPath, const QString& sModuleName,
                             const std::function<ISimulation*()>& fCreate, qint64 nViewId,
                             const SSimulationOpenOptions& sOptions)
{
    const QString sTitle = TrFile(s_szOpenTitle);
    // A case of many items shows how far its reading is, with Cancel, and
    // the window takes its events meanwhile (the views held back): the
    // file's frame read (a tenth of the bar), then the simulation made of it.
    const QString sProgressLabel = TrFile("Opening %1").arg(QFileInfo(sPath).fileName());
    std::optional<CLoadProgress> qProgress;
    qProgress.emplace(CLoadProgress::PendingSimulationId, sTitle, sProgressLabel);
    qProgress->MapShares(0.0, FrameReadShare);
    // Cancel in the progress box: the user is told where the window says
    // such things.
    const auto fnSayCancelled = [&] {
        qProgress.reset();
        CDebugLog::Instance().Print(QString("Open %1 cancelled").arg(sPath), 1);
        CWidgetManager::Instance()->ShowStatusMessage(TrFile("Opening %1 was cancelled.").arg(sPath));
        return qint64(-1);
    };
    SSimulationFrame sFrame;
    if (!ReadModuleFrame(sPath, sModuleName, sOptions.sForeignText, sOptions.bCameraOptional, sTitle, sFrame,
                         &*qProgress, CLoadProgress::PendingSimulationId))
        return qProgress->WasCancelled() ? fnSayCancelled() : qint64(-1);
    SCameraBlock sCamera;
    if (!ReadCamera(sFrame.qCameraBlock, sOptions.bCameraOptional, sCamera)) {
        qProgress.reset();
        UserPrompt()->Critical(sTitle, TrFile("%1 is not a readable simulation file: the camera data is damaged.").arg(sPath));
        return -1;
    }
    ISimulation* pSimulation = fCreate ? fCreate() : nullptr;
    if (!pSimulation)
        return -1;

    const bool bAnyView = nViewId == -1;
    const bool bApplyDisplay = bAnyView && sOptions.bApplyDisplay;
    const qint64 nView = bAnyView ? CWidgetManager::Instance()->GetActiveViewerId() : nViewId;
    pSimulation->SetFileName(sPath);
    CSimulationManager* pManager = CSimulationManager::Instance();
    const qint64 nId = pManager->AddSimulation(pSimulation, nView);

    CLoadGuard qGuard(nId);
    qProgress->SetSimulationId(nId);
    qProgress->MapShares(FrameReadShare, 1.0);
    qProgress->MakeRowsInRounds();
    // The identities stored in the file name this simulation under the name
    // the file had when it was written: it may have been copied, renamed or
    // moved since.
    ISimulation::SReadingOwnFile qReading(pSimulation);
    // The view may show other simulations: once the file's camera is put in
    // it, a discard gives it back the camera and rotation point it had.
    QPointer<COglViewer> pCameraViewer;
    SCameraState qCameraBefore;
    DVector3D dRotationBefore;
    const auto fnDiscard = [&] {
        qProgress.reset();
        qReading.Release();
        qGuard.Release();
        pManager->DiscardSimulation(nId);
        if (pCameraViewer && pCameraViewer->GetDrawer()) {
            pCameraViewer->SetCameraOperator(qCameraBefore, -1);
            pCameraViewer->GetDrawer()->SetRotationPoint(dRotationBefore);
        }
    };
    // Cancel once the simulation is made: nothing of the file stays.
    const auto fnCancelled = [&] {
        fnDiscard();
        return fnSayCancelled();
    };
    auto Refuse = [&](const QString& sReason) {
        fnDiscard();
        CDebugLog::Instance().Print(QString("Open %1 refused: %2").arg(sPath, sReason), 1);
        // No reason: the simulation said itself what failed (a data file it
        // names), and the simulation file is not to blame.
        if (!sReason.isEmpty())
            UserPrompt()->Critical(sTitle, TrFile("%1 is not a readable simulation file: %2").arg(sPath, sReason));
        return qint64(-1);
    };
    // A display file that the reading applies (the user's choice among the
    // simulation's display files) is what the user asked to see: it goes
    // over the file's own display below.
    pSimulation->SetDisplayFileName(QString());
    DataFilePlace::TakeMoves();
    if (!pSimulation->Deserialize(sFrame.qSimulationBlock, sFrame.dDataVersion))
        return qProgress->WasCancelled() ? fnCancelled() : Refuse(pSimulation->GetLastError());
    // Data files found beside the file (the case moved with its folder):
    // said once, not asked.
    const QString sMoves = DataFilePlace::MovesText(DataFilePlace::TakeMoves());
    TakeMissingVariables();
    if (sOptions.fRead)
        sOptions.fRead(pSimulation);
    const QString sChosenDisplay =
        bApplyDisplay && sOptions.fChooseDisplay ? sOptions.fChooseDisplay(pSimulation) : QString();
    const QString sAcceptedDisplay = pSimulation->GetDisplayFileName();
    if (bApplyDisplay && !pSimulation->RestoreViewState(sFrame.qDisplayBlock, nView, sFrame.dDisplayVersion))
        return qProgress->WasCancelled() ? fnCancelled() : Refuse(TrFile("the display data does not fit the simulation."));
    if (qProgress->WasCancelled())
        return fnCancelled();
    // What was bound to a variable of an earlier session that is gone (a
    // formula: the file keeps none) keeps the rest of its display.
    const QStringList qMissing = TakeMissingVariables();
    QStringList qStatus;
    if (!qMissing.isEmpty())
        qStatus << TrFile("Variables not found: %1. The items that used them are shown without them.")
                       .arg(qMissing.join(", "));
    if (!sMoves.isEmpty())
        qStatus << sMoves;
    if (!qStatus.isEmpty())
        CWidgetManager::Instance()->ShowStatusMessage(qStatus.join("  "));
    if (sOptions.fLoaded)
        sOptions.fLoaded(pSimulation);

    // The box closes before the views show the case and a display file
    // may ask its questions.
    qProgress.reset();
    qGuard.Release();
    if (bApplyDisplay) {
        COglViewer* pViewer = ActiveViewer();
        if (pViewer && pViewer->GetDrawer()) {
            pCameraViewer = pViewer;
            qCameraBefore = pViewer->GetCameraOperator();
            dRotationBefore = pViewer->GetDrawer()->GetRotationPoint();
            pViewer->SetCameraOperator(ToState(sCamera), -1);
            pViewer->GetDrawer()->SetRotationPoint(sFrame.dRotationPoint);
        }
        // The accepted display file over the file's own display, its camera
        // too; what it reported the first time is not asked again.
        if (!sChosenDisplay.isEmpty()) {
            pSimulation->LoadDisplayFile(sChosenDisplay, nView);
        } else if (!sAcceptedDisplay.isEmpty()) {
            CDisplayStateFile::SQuietReload qQuiet;
            pSimulation->LoadDisplayFile(sAcceptedDisplay, nView);
        }
    }
    qReading.Release();
    {
        // The states the unsaved-changes check compares with, taken with
        // the views held back again and the box's rounds going on where
        // the reading's left off.
        CLoadGuard qHold(nId);
        qProgress.emplace(nId, sTitle, sProgressLabel);
        qProgress->MakeRowsInRounds();
        pSimulation->SetSavedState(pSimulation->Serialize());
        pSimulation->SetDisplayState(pSimulation->SaveViewState(nView));
        if (qProgress->WasCancelled()) {
            qHold.Release();
            return fnCancelled();
        }
        qProgress.reset();
    }
    // The views were held back while the file was read: whatever was (or
    // was not) chosen, they show the simulation now.
    pSimulation->UpdateViews();
    // An immediate redraw alone is not enough after a list dialog closed
    // over the held-back views (Skip): the window shows the view as the
    // event loop paints it next.
    for (qint64 nShown : CSimulationManager::Instance()->GetViewerIdsOfSimulation(nId))
        CWidgetManager::Instance()->RedrawViewers(nShown, false, false);
    // A complete camera block is kept as it was read; a partial one with
    // the defaults it lacked.
    const QByteArray qCameraBlock = sOptions.bCameraOptional ? SimulationFormat::WriteCameraBlock(sCamera)
                                                             : sFrame.qCameraBlock;
    pSimulation->SetViewerState(SimulationFormat::WriteViewerState(qCameraBlock, sFrame.dRotationPoint));
    return nId;
}

bool CSimulationFile::MergeItems(const QString& sPath, const QString& sModuleName, ISimulation* pSimulation,
                                 const SSimulationMergeOptions& sOptions)
{
    if (!pSimulation)
        return false;
    const QString sTitle = sOptions.sTitle.isEmpty() ? TrFile(s_szOpenTitle) : sOptions.sTitle;
    SSimulationFrame sFrame;
    if (!ReadModuleFrame(sPath, sModuleName, sOptions.sForeignText, sOptions.bCameraOptional, sTitle, sFrame))
        return false;

    const QString sOwnFileName = pSimulation->GetFileName();
    const QByteArray qBefore = pSimulation->SaveState();
    pSimulation->startAction(qBefore);
    pSimulation->SetMergeOnLoad(true);
    pSimulation->SetItemIdOffset(pSimulation->NewItemId() - 1);
    pSimulation->SetFileName(sPath);
    CWaitCursor qCursor;
    // The merged file's keys name its simulation, under whatever name the
    // file had when it was written.
    ISimulation::SReadingOwnFile qReading(pSimulation);

    bool bRead = pSimulation->Deserialize(sFrame.qSimulationBlock, sFrame.dDataVersion);
    QString sError = pSimulation->GetLastError();
    if (bRead && sOptions.nDisplayViewId != -1 &&
        !pSimulation->RestoreViewState(sFrame.qDisplayBlock, sOptions.nDisplayViewId, sFrame.dDisplayVersion)) {
        bRead = false;
        sError = TrFile("the display data does not fit the simulation.");
    }
    qReading.Release();
    pSimulation->SetFileName(sOwnFileName);
    pSimulation->SetItemIdOffset(0);
    pSimulation->SetMergeOnLoad(false);
    if (!bRead) {
        pSimulation->endAction(true);
        pSimulation->RestoreState(qBefore);
        pSimulation->UpdateViews();
        qCursor.Restore();
        UserPrompt()->Critical(sTitle, TrFile("%1 is not a readable simulation file: %2").arg(sPath, sError));
        return false;
    }
    if (sOptions.fMerged)
        sOptions.fMerged(pSimulation);
    pSimulation->endAction(false);
    if (sOptions.nDisplayViewId != -1)
        pSimulation->UpdateViews();
    return true;
}

QString CSimulationFile::ReadModuleName(const QString& sPath)
{
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly))
        return QString();
    QString sName;
    SimulationFormat::ReadModuleName(&qFile, sName);
    return sName;
}

IModuleInterface* CSimulationFile::FindModuleForFile(const QString& sPath)
{
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly)) {
        UserPrompt()->Critical(TrFile(s_szOpenTitle), TrFile("Failed to open the selected file\n%1\n%2").arg(sPath, qFile.errorString()));
        return nullptr;
    }
    QString sName;
    SimulationFormat::ReadModuleName(&qFile, sName);
    const QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    for (qint64 nId = 0; nId <= 5 && !sName.isEmpty(); ++nId) {
        IModuleInterface* pModule = CModuleInterface::FindModuleById(qModules, nId);
        if (pModule && pModule->CanOpenSimulation() && pModule->GetName() == sName)
            return pModule;
    }
    UserPrompt()->Critical(TrFile(s_szOpenTitle),
                           TrFile("%1 is not a simulation file of any available module.").arg(QFileInfo(sPath).fileName()));
    return nullptr;
}
