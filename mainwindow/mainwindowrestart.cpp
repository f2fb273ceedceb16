// Restart files of the main window: a simulation restart (one simulation
// and the camera of the active view) and a complete restart (the split
// layout of every view, their simulations, cameras and the analysis
// blocks). The files are read whole and checked before anything in the
// window changes.
#include "mainwindow/mainwindow.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/analyzeitemviewer.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"
#include "core/droppedentries.h"
#include "core/savefile.h"
#include "core/userprompt.h"
#include "mainwindow/restartfile.h"
#include "render/viewer/oglviewer.h"
#include "simulation/datafileplace.h"
#include "simulation/displayfileofferpause.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QAction>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSplitter>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

const char* const s_szSimulationRestartTitle = "Simulation Restart File";
const char* const s_szCompleteRestartTitle = "Complete Restart File";
// Restart files hold states and cameras, never simulation data.
constexpr qint64 s_nMaxRestartFileSize = qint64(1) << 30;

// The suffix is appended unless the name ends with it exactly.
QString WithRestartSuffix(const QString& sPath, const QString& sSuffix)
{
    return sPath.endsWith(sSuffix) ? sPath : sPath + sSuffix;
}

// The whole file; false, with the reason, for a file that does not open or
// is too large to be a restart file.
bool ReadRestartBytes(const QString& sPath, QByteArray& qBytes, QString& sReason)
{
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly)) {
        sReason = qFile.errorString();
        return false;
    }
    if (qFile.size() > s_nMaxRestartFileSize) {
        sReason = QString("it holds %1 bytes, more than a restart file can").arg(qFile.size());
        return false;
    }
    qBytes = qFile.readAll();
    return true;
}

// The leading version of restart bytes, for the message about a newer file.
double LeadingRestartVersion(const QByteArray& qBytes)
{
    if (qBytes.size() < 8)
        return 0.0;
    const quint64 nBits = qFromBigEndian<quint64>(qBytes.constData());
    double d = 0.0;
    std::memcpy(&d, &nBits, sizeof d);
    return d;
}

// Reads a restart file into its record; false, after a warning naming the
// file and the reason, for anything but a whole file of a known version.
template <typename TRecord>
bool ReadRestartRecord(const QString& sTitle, const QString& sPath, TRecord& sRecord,
                       RestartFile::Read_e (*fRead)(const QByteArray&, TRecord&))
{
    QByteArray qBytes;
    QString sReason;
    if (!ReadRestartBytes(sPath, qBytes, sReason)) {
        UserPrompt()->Warning(sTitle, QString("The restart file %1 could not be read: %2.").arg(sPath, sReason));
        return false;
    }
    switch (fRead(qBytes, sRecord)) {
    case RestartFile::ReadOk:
        return true;
    case RestartFile::ReadNewer:
        UserPrompt()->Warning(sTitle, QString("The restart file %1 was written in a newer format (version %2; this "
                                              "program reads up to %3) and was not read.")
                                          .arg(sPath)
                                          .arg(LeadingRestartVersion(qBytes))
                                          .arg(RestartFile::FormatVersion));
        return false;
    case RestartFile::ReadDamaged:
        break;
    }
    UserPrompt()->Warning(sTitle, QString("The restart file %1 is damaged or incomplete and was not read.").arg(sPath));
    return false;
}

// The simulations of a complete restart that no registered module can take,
// counted while the import restores the views' simulations.
int& UnknownModuleSimulations()
{
    static int s_nCount = 0;
    return s_nCount;
}

// The simulation files of a complete restart's records that were not
// found, and whose simulations the import therefore skipped.
QStringList& MissingSimulationFiles()
{
    static QStringList s_qFiles;
    return s_qFiles;
}

// The simulations of a complete restart's records that name no file (cases
// never saved) and that their module could not bring back from the data
// their records name.
int& UnsavedUnrestoredSimulations()
{
    static int s_nCount = 0;
    return s_nCount;
}

// Every identity record begins with the module id and the simulation file
// name (empty for a case never saved); the modules' records then hold the
// "Directory" (a results folder or data folder).
QString IdentityFileName(const QByteArray& qIdentity, QString* pDirectory = nullptr)
{
    QDataStream qStream(qIdentity);
    qStream.setByteOrder(QDataStream::BigEndian);
    qint64 nModule = -1;
    QString sFile;
    QString sDirectory;
    qStream >> nModule >> sFile;
    if (qStream.status() != QDataStream::Ok)
        return QString();
    qStream >> sDirectory;
    if (pDirectory && qStream.status() == QDataStream::Ok)
        *pDirectory = sDirectory;
    return sFile;
}

// A restart's display state, applied to the simulation restored for it: the
// records stored in it belong to that simulation whatever file name or data
// places they carry (a copy or a moved case that was matched to it).
bool RestoreRecordViewState(ISimulation* pSimulation, const QByteArray& qState, qint64 nViewId, double dVersion)
{
    ISimulation::SReadingOwnFile qOwn(pSimulation);
    return pSimulation->RestoreViewState(qState, nViewId, dVersion);
}

// The file to export to, with the suffix; empty when the user cancels.
QString AskRestartExportPath(const QString& sTitle, const QString& sFilter, const QString& sSuffix)
{
    const QString sPath = UserPrompt()->GetSaveFileName(sTitle, FirstDialogDirectory(QString()), sFilter);
    return sPath.isEmpty() ? sPath : WithRestartSuffix(sPath, sSuffix);
}

} // namespace

// ------------------------------------------------------------ layout

QList<QWidget*> CMainWindow::SplitterViews(QSplitter* pSplitter) const
{
    QList<QWidget*> qViews;
    for (int i = 0; i < pSplitter->count(); ++i)
        qViews.append(pSplitter->widget(i));
    if (m_pExpandedViewer && pSplitter == m_pExpansionHolder && !qViews.contains(m_pExpandedViewer))
        qViews.append(m_pExpandedViewer);
    return qViews;
}

SRestartLayout CMainWindow::BuildRestartLayout(QSplitter* pSplitter) const
{
    SRestartLayout sLayout;
    sLayout.m_nOrientation = qint64(pSplitter->orientation());
    sLayout.m_qSizes = pSplitter->sizes();
    const QList<QWidget*> qViews = SplitterViews(pSplitter);
    auto* pFirst = qViews.size() == 2 ? qobject_cast<QSplitter*>(qViews[0]) : nullptr;
    auto* pSecond = qViews.size() == 2 ? qobject_cast<QSplitter*>(qViews[1]) : nullptr;
    if (pFirst && pSecond) {
        sLayout.m_qChildren.push_back(BuildRestartLayout(pFirst));
        sLayout.m_qChildren.push_back(BuildRestartLayout(pSecond));
        return sLayout;
    }
    // The record count is the number of views written, so that a child that
    // is no view cannot shift the records after it.
    for (QWidget* pWidget : qViews) {
        SRestartLeaf sLeaf;
        auto* pViewer = qobject_cast<COglViewer*>(pWidget);
        auto* pPane = qobject_cast<CAnalyzeItemViewer*>(pWidget);
        if (pViewer && m_qViewers.contains(pViewer)) {
            sLeaf.m_nKind = SRestartLeaf::KindViewer;
            sLeaf.m_nKey = pViewer->GetViewKey();
            sLeaf.m_nViewId = pViewer->GetViewId();
            sLeaf.m_nValue = pViewer->GetViewNumber();
        } else if (pPane && m_qAnalyzeViewers.contains(pPane)) {
            sLeaf.m_nKind = SRestartLeaf::KindAnalysis;
            sLeaf.m_nKey = pPane->GetViewerKey();
            sLeaf.m_nViewId = pPane->GetViewNumber();
            sLeaf.m_nValue = pPane->GetItemId();
        } else {
            continue;
        }
        sLayout.m_qLeaves.append(sLeaf);
    }
    return sLayout;
}

QByteArray CMainWindow::SaveViewLayout(QSplitter* pSplitter) const
{
    return pSplitter ? RestartFile::WriteLayout(BuildRestartLayout(pSplitter)) : QByteArray();
}

void CMainWindow::ClearViewLayout(QSplitter* pSplitter)
{
    if (!pSplitter || pSplitter->count() != 2)
        return;
    QList<QWidget*> qChildren{pSplitter->widget(0), pSplitter->widget(1)};
    for (QWidget* pChild : qChildren)
        if (auto* pInner = qobject_cast<QSplitter*>(pChild))
            ClearViewLayout(pInner);
    // The children stay in the window until they are deleted, so that no
    // drawer below them becomes a window of its own on the way.
    for (QWidget* pChild : qChildren) {
        pChild->hide();
        pChild->setParent(this);
        pChild->deleteLater();
    }
}

void CMainWindow::RestoreViewLayout(const SRestartLayout& sLayout, QSplitter* pSplitter, bool& bFirstViewUsed)
{
    pSplitter->setOrientation(sLayout.m_nOrientation == Qt::Vertical ? Qt::Vertical : Qt::Horizontal);
    if (sLayout.m_qChildren.size() == 2) {
        for (const SRestartLayout& sChild : sLayout.m_qChildren) {
            QSplitter* pChild = NewViewSplitter();
            pSplitter->addWidget(pChild);
            RestoreViewLayout(sChild, pChild, bFirstViewUsed);
        }
    } else {
        for (const SRestartLeaf& sLeaf : sLayout.m_qLeaves) {
            if (sLeaf.m_nKind == SRestartLeaf::KindAnalysis) {
                // Its item comes once the analysis items are loaded.
                pSplitter->addWidget(AddAnalyzeViewer(sLeaf.m_nViewId, sLeaf.m_nKey, -1, false));
                continue;
            }
            if (sLeaf.m_nKind != SRestartLeaf::KindViewer)
                continue;
            if (!bFirstViewUsed && !m_qViewers.isEmpty()) {
                COglViewer* pFirst = m_qViewers.first();
                pFirst->SetViewId(sLeaf.m_nViewId);
                pFirst->SetViewKey(sLeaf.m_nKey);
                pFirst->SetViewNumber(sLeaf.m_nValue);
                pSplitter->addWidget(pFirst);
                pFirst->show();
                bFirstViewUsed = true;
                continue;
            }
            auto* pViewer = new COglViewer(sLeaf.m_nViewId, sLeaf.m_nKey, sLeaf.m_nValue, false);
            pSplitter->addWidget(pViewer);
            m_qViewers.append(pViewer);
            ConnectViewer(pViewer, true);
        }
    }
    pSplitter->setSizes(sLayout.m_qSizes);
}

// ------------------------------------------------------------ simulations of a view

QVector<SRestartSimulation> CMainWindow::CollectViewSimulations(qint64 nViewId) const
{
    CSimulationManager* pManager = CSimulationManager::Instance();
    QVector<SRestartSimulation> qSimulations;
    for (qint64 nSimulationId : pManager->GetSimulationIdsInViewer(nViewId)) {
        ISimulation* pSimulation = pManager->GetSimulation(nSimulationId);
        if (!pSimulation)
            continue;
        SRestartSimulation sSimulation;
        sSimulation.m_nModuleId = pSimulation->GetModuleId();
        sSimulation.m_qIdentity = pSimulation->GetIdentity();
        sSimulation.m_qDisplayState = pSimulation->SaveViewState(nViewId);
        if (pManager->IsTransient(nViewId, nSimulationId))
            sSimulation.m_dTime = pManager->GetTime(nViewId, nSimulationId, true);
        qSimulations.append(sSimulation);
    }
    return qSimulations;
}

QByteArray CMainWindow::SaveViewSimulations(qint64 nViewId) const
{
    return RestartFile::WriteViewSimulations(CollectViewSimulations(nViewId));
}

void CMainWindow::RestoreViewSimulations(double dVersion, qint64 nViewId,
                                         const QVector<SRestartSimulation>& qSimulations)
{
    CSimulationManager* pManager = CSimulationManager::Instance();
    QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    // Records of equal bytes in one view are as many cases.
    QHash<QByteArray, int> qSeen;
    for (const SRestartSimulation& sSimulation : qSimulations) {
        IModuleInterface* pModule = CModuleInterface::FindModuleById(qModules, sSimulation.m_nModuleId);
        if (!pModule) {
            ++UnknownModuleSimulations();
            continue;
        }
        // The open simulation the import bound the record to is shown again
        // (the case the user opened, under whatever file name); a record
        // bound to none its module reopens, once for all views.
        const int nOccurrence = qSeen[sSimulation.m_qIdentity]++;
        qint64 nSimulationId = pManager->BoundSimulation(sSimulation.m_qIdentity, nOccurrence);
        if (nSimulationId == -1) {
            nSimulationId = pModule->RestoreSimulation(sSimulation.m_qIdentity, nViewId);
            if (pManager->GetSimulation(nSimulationId))
                pManager->BindRecord(sSimulation.m_qIdentity, nOccurrence, nSimulationId);
        } else if (!pManager->IsSimulationInViewer(nViewId, nSimulationId)) {
            pManager->AddSimulationToViewer(nSimulationId, nViewId, -1);
        }
        ISimulation* pSimulation = pManager->GetSimulation(nSimulationId);
        if (!pSimulation) {
            const QString sFile = IdentityFileName(sSimulation.m_qIdentity);
            if (sFile.isEmpty())
                ++UnsavedUnrestoredSimulations();
            else if (!QFileInfo::exists(sFile) && !MissingSimulationFiles().contains(sFile))
                MissingSimulationFiles() << sFile;
            continue;
        }
        RestoreRecordViewState(pSimulation, sSimulation.m_qDisplayState, nViewId, dVersion);
        // Shown at the time it was exported at, when it has that time.
        const QPair<double, double> qTimes = pSimulation->GetTimeRange();
        if (!std::isnan(sSimulation.m_dTime) && pSimulation->GetTimeCount() > 1 && sSimulation.m_dTime >= qTimes.first &&
            sSimulation.m_dTime <= qTimes.second) {
            pManager->SetTransient(nViewId, nSimulationId, true);
            pManager->SetTime(nViewId, nSimulationId, sSimulation.m_dTime);
        }
    }
    const QVector<qint64>& qShown = pManager->GetSimulationIdsInViewer(nViewId);
    pManager->SetActiveSimulationId(nViewId, qShown.isEmpty() ? -1 : qShown.first());
}

// ------------------------------------------------------------ simulation restart

void CMainWindow::SlotExportSimulationRestart()
{
    ISimulation* pSimulation = GetActiveSimulation();
    if (!pSimulation)
        return;
    const qint64 nViewId = GetActiveViewerId();
    const QString sTitle = tr(s_szSimulationRestartTitle);
    const QString sPath = AskRestartExportPath(sTitle, "Simulation Restart Files (*.srst)", ".srst");
    if (sPath.isEmpty())
        return;

    SSimulationRestart sRestart;
    sRestart.m_nModuleId = pSimulation->GetModuleId();
    sRestart.m_qIdentity = pSimulation->GetIdentity();
    sRestart.m_qDisplayState = pSimulation->SaveViewState(nViewId);
    if (COglViewer* pViewer = GetActiveViewer())
        sRestart.m_qCamera = pViewer->SaveViewState();
    if (!SaveFileBytes(sPath, RestartFile::WriteSimulationRestart(sRestart)))
        UserPrompt()->Critical(sTitle, QString("Failed to write simulation restart file %1").arg(sPath));
}

void CMainWindow::SlotImportSimulationRestart()
{
    const bool bDisplayOnly = sender() && sender() == GetAction("Restart.Simulation (Display only)");
    ISimulation* pActive = GetActiveSimulation();
    if (bDisplayOnly && !pActive)
        return;
    const QString sTitle = tr(s_szSimulationRestartTitle);
    const QString sPath = UserPrompt()->GetOpenFileName(sTitle, FirstDialogDirectory(QString()),
                                                        "Simulation Restart Files (*.srst);; All Files (*)");
    if (sPath.isEmpty())
        return;
    SSimulationRestart sRestart;
    if (!ReadRestartRecord(sTitle, sPath, sRestart, &RestartFile::ReadSimulationRestart))
        return;
    IModuleInterface* pModule = CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), sRestart.m_nModuleId);
    if (!pModule) {
        UserPrompt()->Warning(sTitle, QString("The restart file %1 holds a simulation of module %2, which this program "
                                              "does not have; it was not read.")
                                          .arg(sPath)
                                          .arg(sRestart.m_nModuleId));
        return;
    }
    CDroppedEntriesScope qDropped(sTitle, sPath);
    // The restart's own display state is applied below: a display file
    // offered while the simulation is read would be replaced by it.
    CDisplayFileOfferPause qNoOffer;
    // Data files that moved with the restart file are found beside it.
    DataFilePlace::CRestartFolder qBeside(QFileInfo(sPath).absolutePath());

    const QString sInvalid = tr("Invalid Simulation");
    ISimulation* pTarget = nullptr;
    if (bDisplayOnly) {
        if (sRestart.m_nModuleId != pActive->GetModuleId()) {
            UserPrompt()->Warning(sInvalid, "The selected file contains a simulation of a different module than the "
                                            "current active simulation");
            return;
        }
        pTarget = pActive;
    } else {
        // What the record needs and cannot be found is said once, with the
        // restart and the file it names; a read that fails after has been
        // named by the module, and the restart is named with it.
        QString sDirectory;
        const QString sFile = IdentityFileName(sRestart.m_qIdentity, &sDirectory);
        if (!pModule->CanRestoreSimulation(sRestart.m_qIdentity)) {
            const QString sNamed = !sFile.isEmpty()        ? sFile
                                   : !sDirectory.isEmpty() ? sDirectory
                                                           : QString("the data it names");
            UserPrompt()->Warning(sInvalid, QString("Failed to load the data of the selected restart file %1: %2 "
                                                    "was not found.")
                                                .arg(sPath, sNamed));
            return;
        }
        const qint64 nRestored = pModule->RestoreSimulation(sRestart.m_qIdentity, -1);
        pTarget = CSimulationManager::Instance()->GetSimulation(nRestored);
        if (!pTarget) {
            UserPrompt()->Warning(sInvalid, QString("Failed to load the data of the selected restart file %1").arg(sPath));
            return;
        }
    }
    const qint64 nViewId = GetActiveViewerId();
    RestoreRecordViewState(pTarget, sRestart.m_qDisplayState, nViewId, sRestart.m_dVersion);
    if (COglViewer* pViewer = GetActiveViewer())
        pViewer->RestoreViewState(sRestart.m_qCamera);
    CSimulationManager::Instance()->SetActiveSimulationId(nViewId, pTarget->GetId());
    // The item panel, the module's menus and the docks follow the simulation
    // now active, as after every other way of opening one.
    SlotActiveSimulationChanged();
    // Painted by the event loop once the import is done, as after an open:
    // a paint within the import alone can leave the view as it was.
    RedrawViewers(-1, false, false);
    qDropped.Report();
}

// ------------------------------------------------------------ complete restart

void CMainWindow::SlotExportCompleteRestart()
{
    const QString sTitle = tr(s_szCompleteRestartTitle);
    const QString sPath = AskRestartExportPath(sTitle, "Complete Restart Files (*.crst)", ".crst");
    if (sPath.isEmpty())
        return;

    SCompleteRestart sRestart;
    sRestart.m_qFilters = CDataFilterManager::Instance()->SaveFilters();
    sRestart.m_qItems = CAnalyzeItemManager::Instance()->SaveItems();
    sRestart.m_nNextKey = m_nNextViewerKey;
    sRestart.m_sLayout = BuildRestartLayout(m_pSplitter);
    for (const SRestartLeaf& sLeaf : RestartFile::LayoutLeaves(sRestart.m_sLayout)) {
        if (sLeaf.m_nKind == SRestartLeaf::KindAnalysis) {
            // The key record of the item shown; null for none.
            const CAnalyzeItemViewer* pPane = FindAnalyzeViewerByKey(sLeaf.m_nKey);
            const CAnalyzeItem* pItem = pPane ? CAnalyzeItemManager::Instance()->GetItem(pPane->GetItemId()) : nullptr;
            sRestart.m_qAnalysisKeys.append(pItem ? pItem->SaveToByteArray() : QByteArray());
            continue;
        }
        if (sLeaf.m_nKind != SRestartLeaf::KindViewer)
            continue;
        if (!sRestart.m_qViewIds.contains(sLeaf.m_nViewId))
            sRestart.m_qViewIds.append(sLeaf.m_nViewId);
        COglViewer* pViewer = FindViewerByKey(sLeaf.m_nKey);
        sRestart.m_qCameras.append(pViewer ? pViewer->SaveViewState() : QByteArray());
    }
    for (qint64 nViewId : sRestart.m_qViewIds)
        sRestart.m_qViewSimulations.append(CollectViewSimulations(nViewId));
    if (!SaveFileBytes(sPath, RestartFile::WriteCompleteRestart(sRestart)))
        UserPrompt()->Critical(sTitle, QString("Failed to write complete restart file %1").arg(sPath));
}

void CMainWindow::SlotImportCompleteRestart()
{
    const QString sPath = UserPrompt()->GetOpenFileName(tr(s_szCompleteRestartTitle), FirstDialogDirectory(QString()),
                                                        "Complete Restart Files (*.crst);; All Files (*)");
    if (!sPath.isEmpty())
        ImportCompleteRestart(sPath);
}

bool CMainWindow::ImportCompleteRestart(const QString& sPath)
{
    const QString sTitle = tr(s_szCompleteRestartTitle);
    SCompleteRestart sRestart;
    if (!ReadRestartRecord(sTitle, sPath, sRestart, &RestartFile::ReadCompleteRestart))
        return false;

    // Data files that moved with the restart file are found beside it.
    DataFilePlace::CRestartFolder qBeside(QFileInfo(sPath).absolutePath());
    // One record per case the restart shows: a case shown in several views
    // is one record, records of equal bytes in one view are as many.
    QVector<QByteArray> qRecords;
    QVector<IModuleInterface*> qRecordModules;
    for (const QVector<SRestartSimulation>& qView : sRestart.m_qViewSimulations) {
        QHash<QByteArray, int> qSeen;
        for (const SRestartSimulation& sSimulation : qView) {
            IModuleInterface* pModule =
                CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), sSimulation.m_nModuleId);
            if (!pModule)
                continue;
            if (qSeen[sSimulation.m_qIdentity]++ >= qRecords.count(sSimulation.m_qIdentity)) {
                qRecords << sSimulation.m_qIdentity;
                qRecordModules << pModule;
            }
        }
    }
    // The open simulations that the restart shows leave the old views but
    // stay open, to be shown in the new ones; the others stay open too.
    CSimulationManager* pManager = CSimulationManager::Instance();
    const QVector<qint64> qBound = pManager->MatchRecords(qRecords);
    QVector<qint64> qKept;
    for (qint64 nOpen : qBound)
        if (nOpen != -1)
            qKept << nOpen;
    // A restart none of whose cases is open or can be brought back changes
    // nothing: the message names what it looked for.
    if (qKept.isEmpty() && !qRecords.isEmpty()) {
        bool bAny = false;
        QStringList qFiles;
        int nUnsaved = 0;
        for (int r = 0; r < qRecords.size() && !bAny; ++r) {
            bAny = qRecordModules[r]->CanRestoreSimulation(qRecords[r]);
            const QString sFile = IdentityFileName(qRecords[r]);
            if (sFile.isEmpty())
                ++nUnsaved;
            else if (!qFiles.contains(sFile))
                qFiles << sFile;
        }
        if (!bAny) {
            QStringList qParts;
            if (!qFiles.isEmpty())
                qParts << QString("simulation(s) whose files were not found: %1").arg(qFiles.join(", "));
            if (nUnsaved > 0)
                qParts << QString("%1 simulation(s) never saved to a file whose data could not be found").arg(nUnsaved);
            UserPrompt()->Warning(sTitle, QString("The restart file %1 shows %2. Nothing was changed.")
                                              .arg(sPath, qParts.join("; and ")));
            return false;
        }
    }
    // An open case no record names is the user's, not the restart's: it is
    // neither closed nor asked about, and keeps the display state and time of
    // each 3-D view that shows it, in the window's order of the views.
    const auto fnWindowViews = [this] {
        QVector<qint64> q;
        for (COglViewer* pViewer : m_qViewers)
            if (!q.contains(pViewer->GetViewId()))
                q << pViewer->GetViewId();
        return q;
    };
    const QVector<qint64> qWindowViews = fnWindowViews();
    QVector<qint64> qHeld = qKept;
    QVector<qint64> qUnboundIds;
    QVector<QVector<SRestartSimulation>> qUnbound;
    for (qint64 nSimulationId : pManager->GetSimulationIds()) {
        if (qKept.contains(nSimulationId))
            continue;
        ISimulation* pSimulation = pManager->GetSimulation(nSimulationId);
        QVector<SRestartSimulation> qOwn;
        for (qint64 nShownIn : qAsConst(qWindowViews)) {
            if (!pManager->IsSimulationInViewer(nShownIn, nSimulationId))
                continue;
            SRestartSimulation sOwn;
            sOwn.m_qDisplayState = pSimulation->SaveViewState(nShownIn);
            if (pManager->IsTransient(nShownIn, nSimulationId))
                sOwn.m_dTime = pManager->GetTime(nShownIn, nSimulationId, true);
            qOwn << sOwn;
        }
        qHeld << nSimulationId;
        qUnboundIds << nSimulationId;
        qUnbound << qOwn;
    }
    // The restart's analysis items and data filters replace the window's:
    // those of a case it does not show would go, so the user is asked first.
    QStringList qAnalysed;
    for (const CDataFilter* pFilter : CDataFilterManager::Instance()->GetFilters())
        if (qUnboundIds.contains(pFilter->GetSimulationId())) {
            const ISimulation* pSimulation = pManager->GetSimulation(pFilter->GetSimulationId());
            const QString sName = pSimulation->GetFileName().isEmpty() ? pSimulation->GetName() : pSimulation->GetFileName();
            if (!qAnalysed.contains(sName))
                qAnalysed << sName;
        }
    if (!qAnalysed.isEmpty() &&
        !UserPrompt()->Question(sTitle, QString("The restart file %1 does not show %2, which stay(s) open; its analysis "
                                                "items and data filters replace theirs, which are lost. Continue?")
                                            .arg(sPath, qAnalysed.join(", "))))
        return false;

    CDroppedEntriesScope qDropped(sTitle, sPath);
    // The restart's display states are applied once each simulation is
    // read: no display file is offered on the way.
    CDisplayFileOfferPause qNoOffer;
    pManager->HoldSimulations(qHeld);

    // Tear down: the first view is kept for reuse, the others go.
    if (m_pExpandedViewer)
        SlotViewerExpand(ViewKeyOf(m_pExpandedViewer), false);
    for (CAnalyzeItemViewer* pPane : QVector<CAnalyzeItemViewer*>(m_qAnalyzeViewers))
        RemoveAnalyzeViewer(pPane);
    QVector<qint64> qOldViewIds;
    for (COglViewer* pViewer : m_qViewers)
        if (!qOldViewIds.contains(pViewer->GetViewId()))
            qOldViewIds.append(pViewer->GetViewId());
    for (int i = 0; i < m_qViewers.size(); ++i) {
        COglViewer* pViewer = m_qViewers[i];
        pViewer->hide();
        pViewer->setParent(this);
        if (i > 0) {
            ConnectViewer(pViewer, false);
            pViewer->deleteLater();
        }
    }
    m_qViewers.resize(1);
    ClearViewLayout(m_pSplitter);
    for (qint64 nViewId : qOldViewIds)
        pManager->RemoveViewer(nViewId);

    // Rebuild.
    m_nNextViewerKey = sRestart.m_nNextKey;
    UnknownModuleSimulations() = 0;
    MissingSimulationFiles().clear();
    UnsavedUnrestoredSimulations() = 0;
    bool bFirstViewUsed = false;
    RestoreViewLayout(sRestart.m_sLayout, m_pSplitter, bFirstViewUsed);
    SettleViewLayout();
    // The simulations, their display states, the data filters and the
    // analysis items all find a record's case by the one binding.
    bool bFilters = true;
    bool bItems = true;
    int nSkipped = 0;
    {
        CSimulationManager::CRecordBinding qBinding(qRecords, qBound);
        for (int i = 0; i < sRestart.m_qViewIds.size(); ++i)
            RestoreViewSimulations(sRestart.m_dVersion, sRestart.m_qViewIds[i], sRestart.m_qViewSimulations.value(i));
        // The open cases the restart does not show join its 3-D views after
        // its own, which stay active there: the n-th view that showed one
        // joins the restart's n-th 3-D view with what it showed (views beyond
        // the restart's are dropped); one that no view showed joins the first.
        const QVector<qint64> qNewViews = fnWindowViews();
        QVector<qint64> qJoined{qNewViews.first()};
        for (int i = 0; i < qUnboundIds.size(); ++i) {
            ISimulation* pSimulation = pManager->GetSimulation(qUnboundIds[i]);
            if (!pSimulation)
                continue;
            const QVector<SRestartSimulation>& qOwn = qUnbound[i];
            const int nViews = qMax(1, qMin(qOwn.size(), qNewViews.size()));
            for (int v = 0; v < nViews; ++v) {
                const qint64 nViewId = qNewViews[v];
                if (!qJoined.contains(nViewId))
                    qJoined << nViewId;
                if (!pManager->IsSimulationInViewer(nViewId, qUnboundIds[i]))
                    pManager->AddSimulationToViewer(qUnboundIds[i], nViewId, -1);
                if (v >= qOwn.size())
                    continue;
                const SRestartSimulation& sOwn = qOwn[v];
                if (!sOwn.m_qDisplayState.isEmpty())
                    RestoreRecordViewState(pSimulation, sOwn.m_qDisplayState, nViewId, RestartFile::FormatVersion);
                if (!std::isnan(sOwn.m_dTime)) {
                    pManager->SetTransient(nViewId, qUnboundIds[i], true);
                    pManager->SetTime(nViewId, qUnboundIds[i], sOwn.m_dTime);
                }
            }
        }
        for (qint64 nViewId : qAsConst(qJoined))
            if (pManager->GetActiveSimulationId(nViewId) == -1)
                pManager->SetActiveSimulationId(nViewId, pManager->GetSimulationIdsInViewer(nViewId).value(0, -1));
        pManager->ReleaseHeldSimulations();
        for (int i = 0; i < sRestart.m_qCameras.size() && i < m_qViewers.size(); ++i)
            m_qViewers[i]->RestoreViewState(sRestart.m_qCameras[i]);
        bFilters = CDataFilterManager::Instance()->LoadFilters(sRestart.m_qFilters, sRestart.m_qViewIds,
                                                               sRestart.m_qViewIds, sRestart.m_dVersion);
        bItems = CAnalyzeItemManager::Instance()->LoadItems(sRestart.m_qItems, sRestart.m_dVersion);
        // Each analysis view in layout order finds its item by key; a key
        // that finds none, and a key beyond the views, is skipped.
        for (int i = 0; i < sRestart.m_qAnalysisKeys.size(); ++i) {
            const QByteArray& qKey = sRestart.m_qAnalysisKeys[i];
            const CAnalyzeItem* pItem =
                qKey.isNull() ? nullptr : CAnalyzeItemManager::Instance()->FindItemByKey(qKey);
            if (!qKey.isNull() && (!pItem || i >= m_qAnalyzeViewers.size()))
                ++nSkipped;
            if (i < m_qAnalyzeViewers.size())
                m_qAnalyzeViewers[i]->SetItem(pItem ? pItem->GetId() : -1, true, true);
        }
    }
    SlotViewerActivated(m_qViewers.first()->GetViewKey(), true);
    RedrawViewers(-1, false, false);
    if (UnknownModuleSimulations() > 0)
        UserPrompt()->Warning(sTitle, QString("The restart file %1 shows %2 simulation(s) of a module this program does "
                                              "not have; the views show the rest.")
                                          .arg(sPath)
                                          .arg(UnknownModuleSimulations()));
    if (!MissingSimulationFiles().isEmpty())
        UserPrompt()->Warning(sTitle, QString("The restart file %1 shows simulation(s) whose files were not found: %2. "
                                              "The views show the rest.")
                                          .arg(sPath, MissingSimulationFiles().join(", ")));
    if (UnsavedUnrestoredSimulations() > 0)
        UserPrompt()->Warning(sTitle, QString("The restart file %1 shows %2 simulation(s) never saved to a file whose "
                                              "data could not be found or read; the views show the rest.")
                                          .arg(sPath)
                                          .arg(UnsavedUnrestoredSimulations()));
    if (!bFilters || !bItems)
        UserPrompt()->Warning(sTitle, QString("The analysis data of the restart file %1 is damaged; what could be "
                                              "read of it was restored.")
                                          .arg(sPath));
    else if (nSkipped > 0)
        ShowStatusMessage(QString("%1 analysis view(s) of the restart file found no analysis item and show none.")
                              .arg(nSkipped));
    qDropped.Report();
    return true;
}
