// The display-state file as the simulations, the main window and the user
// meet it: the automatic file, the export, reading into a view and the
// choice of a file.
#include "simulation/displaystatefile.h"

#include "core/droppedentries.h"
#include "core/jsonkeys.h"
#include "core/savefile.h"
#include "core/userprompt.h"
#include "docks/listdialog.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/widgetmanager.h"
#include "render/drawable/drawableservices.h"
#include "render/viewer/oglviewer.h"
#include "simulation/displayfileofferpause.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

QString TrDisplayFile(const char* szText)
{
    return QCoreApplication::translate("CDisplayStateFile", szText);
}

COglViewer* DisplayFileViewer(qint64 nViewId)
{
    auto* pWindow = qobject_cast<CMainWindow*>(CWidgetManager::Instance()->GetWidget(1));
    return pWindow ? pWindow->FindViewerById(nViewId) : nullptr;
}

SDisplayViewHooks DefaultDisplayViewHooks()
{
    SDisplayViewHooks sHooks;
    sHooks.fnHasView = [](qint64 nViewId) { return DisplayFileViewer(nViewId) != nullptr; };
    sHooks.fnWriteViewState = [](qint64 nViewId) {
        COglViewer* pViewer = DisplayFileViewer(nViewId);
        return pViewer ? pViewer->WriteViewState() : QJsonObject();
    };
    sHooks.fnReadViewState = [](qint64 nViewId, const QJsonObject& qState) {
        if (COglViewer* pViewer = DisplayFileViewer(nViewId))
            pViewer->ReadViewState(qState);
    };
    sHooks.fnRestoreLegacyViewState = [](qint64 nViewId, const QByteArray& qState) {
        if (COglViewer* pViewer = DisplayFileViewer(nViewId))
            pViewer->RestoreViewState(qState);
    };
    return sHooks;
}

SDisplayViewHooks& DisplayViewHooks()
{
    static SDisplayViewHooks s_sHooks = DefaultDisplayViewHooks();
    return s_sHooks;
}

std::function<QDateTime()>& DisplayFileClock()
{
    static std::function<QDateTime()> s_fnNow;
    return s_fnNow;
}

int& QuietReloads()
{
    static int s_nQuiet = 0;
    return s_nQuiet;
}

} // namespace

CDisplayStateFile::SQuietReload::SQuietReload()
{
    ++QuietReloads();
}

CDisplayStateFile::SQuietReload::~SQuietReload()
{
    --QuietReloads();
}

void CDisplayStateFile::SetClock(const std::function<QDateTime()>& fnNow)
{
    DisplayFileClock() = fnNow;
}

QDateTime CDisplayStateFile::CurrentTime()
{
    const std::function<QDateTime()>& fnNow = DisplayFileClock();
    return fnNow ? fnNow() : QDateTime::currentDateTime();
}

void CDisplayStateFile::SetViewHooks(const SDisplayViewHooks& sHooks)
{
    DisplayViewHooks() = sHooks.fnHasView ? sHooks : DefaultDisplayViewHooks();
}

QByteArray CDisplayStateFile::AutomaticDocument(ISimulation* pSimulation, qint64 nViewId)
{
    const SDisplayViewHooks& sHooks = DisplayViewHooks();
    return WriteDocument(pSimulation->BuildDisplayJson(nViewId),
                         sHooks.fnHasView(nViewId) ? sHooks.fnWriteViewState(nViewId) : QJsonObject(),
                         CSimulationManager::Instance()->GetMirror(nViewId, pSimulation->GetId()),
                         pSimulation->GetDisplayFileOverrides(), 1.0, true);
}

QString CDisplayStateFile::NewestAutomaticFile(const ISimulation* pSimulation, QByteArray* pBytes)
{
    if (pBytes)
        pBytes->clear();
    const QString sFolder = DisplayFolder(pSimulation->GetString("Directory", QString()));
    if (sFolder.isEmpty())
        return QString();
    // Only the names the writer gives: their time stamps order them.
    static const QRegularExpression s_qName(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d~\\d\\d:\\d\\d:\\d\\d(~~\\d{3})?~analyze\\.disp$"));
    QStringList qNames = QDir(sFolder).entryList({QStringLiteral("*~analyze.disp")}, QDir::Files, QDir::NoSort);
    std::sort(qNames.begin(), qNames.end());
    const QJsonObject qOwn = pSimulation->GetDisplayFileOverrides();
    for (auto it = qNames.crbegin(); it != qNames.crend(); ++it) {
        if (!s_qName.match(*it).hasMatch())
            continue;
        const QString sPath = QDir(sFolder).filePath(*it);
        if (qOwn.isEmpty() && !pBytes)
            return sPath;
        // A file of another case of the folder names other data files.
        QFile qFile(sPath);
        if (!qFile.open(QIODevice::ReadOnly)) {
            if (qOwn.isEmpty())
                return sPath;
            continue;
        }
        const QByteArray qBytes = qFile.readAll();
        bool bOwn = true;
        if (!qOwn.isEmpty()) {
            const QJsonObject qOverrides =
                ParseJsonOfUniqueKeys(qBytes).object().value(QLatin1String("userCustomSettings")).toObject();
            for (auto o = qOwn.constBegin(); o != qOwn.constEnd() && bOwn; ++o)
                bOwn = qOverrides.value(o.key()) == o.value();
        }
        if (bOwn) {
            if (pBytes)
                *pBytes = qBytes;
            return sPath;
        }
    }
    return QString();
}

QString CDisplayStateFile::WriteAutomaticFile(ISimulation* pSimulation, qint64 nViewId)
{
    const SDisplayViewHooks& sHooks = DisplayViewHooks();
    if (!pSimulation || !sHooks.fnHasView(nViewId))
        return QString();
    pSimulation->SetDisplayFileFailure(QString(), QString());
    const QString sDirectory = pSimulation->GetString("Directory", QString());
    const QDateTime qTime = CurrentTime();
    if (AutomaticFileName(sDirectory, qTime).isEmpty())
        return QString();
    const QByteArray qBytes = AutomaticDocument(pSimulation, nViewId);
    const auto fnHolds = [&qBytes](const QString& sPath) {
        QFile qExisting(sPath);
        return !sPath.isEmpty() && QFileInfo(sPath).isFile() && QFileInfo(sPath).size() == qBytes.size() &&
               qExisting.open(QIODevice::ReadOnly) && qExisting.readAll() == qBytes;
    };
    const auto fnWritten = [pSimulation](const QString& sPath) {
        pSimulation->SetWrittenDisplayFileName(sPath);
        pSimulation->SetLastAutomaticFileName(sPath);
        return sPath;
    };
    // The quit writes, then the views let go: a second write of the same
    // document finds the file the first one made.
    const QString sLast = pSimulation->GetLastAutomaticFileName();
    if (QFileInfo(sLast).absolutePath() == QFileInfo(AutomaticFileName(sDirectory, qTime)).absolutePath() &&
        fnHolds(sLast))
        return fnWritten(sLast);
    // A case opened and closed again without a change (in this run or an
    // earlier one) finds its newest file as it would write it.
    // Its bytes come with it: the file is read once.
    QByteArray qNewest;
    const QString sNewest = NewestAutomaticFile(pSimulation, &qNewest);
    if (!sNewest.isEmpty() && qNewest == qBytes)
        return fnWritten(sNewest);
    // Another simulation of the folder may have closed in the same second;
    // a file of this second that holds the same document already is the one
    // this write would make.
    for (int nCount = 1; nCount <= 999; ++nCount) {
        const QString sPath = AutomaticFileName(sDirectory, qTime, nCount);
        QString sError;
        const FileSave_e eSaved = SaveNewFile(sPath, qBytes, &sError);
        if (eSaved == FileSave_e::Exists && !fnHolds(sPath))
            continue;
        if (eSaved != FileSave_e::Saved && eSaved != FileSave_e::Exists) {
            pSimulation->SetDisplayFileFailure(sPath, sError);
            return QString();
        }
        return fnWritten(sPath);
    }
    // Every name of this second holds another document: nothing was written.
    pSimulation->SetDisplayFileFailure(AutomaticFileName(sDirectory, qTime, 999),
                                       TrDisplayFile("no free file name in this second"));
    return QString();
}

bool CDisplayStateFile::WriteJsonFile(const QString& sPath, const QJsonObject& qDocument)
{
    return !sPath.isEmpty() && SaveFileBytes(sPath, QJsonDocument(qDocument).toJson(QJsonDocument::Indented));
}

bool CDisplayStateFile::WriteExportFile(ISimulation* pSimulation, qint64 nViewId, const QString& sPath)
{
    if (!pSimulation || sPath.isEmpty())
        return false;
    const SDisplayViewHooks& sHooks = DisplayViewHooks();
    const QJsonObject qViewer = sHooks.fnHasView(nViewId) ? sHooks.fnWriteViewState(nViewId) : QJsonObject();
    const QByteArray qBytes = WriteDocument(
        pSimulation->BuildDisplayJson(nViewId), qViewer,
        CSimulationManager::Instance()->GetMirror(nViewId, pSimulation->GetId()),
        pSimulation->GetDisplayFileOverrides(), pSimulation->GetDisplayVersion(), false);
    return SaveFileBytes(sPath, qBytes);
}

bool CDisplayStateFile::ExportFile(ISimulation* pSimulation, qint64 nViewId)
{
    if (!pSimulation)
        return false;
    const QString sTitle = TrDisplayFile("Export Display State");
    const QString sDirectory = DisplayFolder(pSimulation->GetString("Directory", QString()));
    const QString sName = CurrentTime().toString("yyyy-MM-dd~hh-mm-ss") + "~display.disp";
    // Without a folder of its own the dialog starts where it would anyway,
    // not at the root of the file system.
    const QString sDefault = sDirectory.isEmpty() ? sName : sDirectory + QDir::separator() + sName;
    QString sPath = UserPrompt()->GetSaveFileName(sTitle, sDefault, TrDisplayFile("Display Files (*.disp);; All Files (*)"));
    if (sPath.isEmpty())
        return false;
    // The suffix is compared in any letter case: "x.DISP" stays as it is.
    if (QFileInfo(sPath).suffix().toLower() != QLatin1String("disp"))
        sPath += ".disp";
    if (!WriteExportFile(pSimulation, nViewId, sPath)) {
        UserPrompt()->Critical(sTitle, TrDisplayFile("Failed to open file %1 for writing").arg(sPath));
        return false;
    }
    UserPrompt()->Information(sTitle, TrDisplayFile("Display state exported successfully to %1").arg(sPath));
    return true;
}

bool CDisplayStateFile::LoadFile(ISimulation* pSimulation, const QString& sPath, qint64 nViewId,
                                 const RestoreFunction& fRestore)
{
    if (!pSimulation)
        return false;
    const QString sTitle = TrDisplayFile("Display File");
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly)) {
        UserPrompt()->Warning(sTitle, TrDisplayFile("Could not open display file:\n%1").arg(sPath));
        return false;
    }
    const QByteArray qBytes = qFile.readAll();
    qFile.close();

    SDisplayDocument sDocument;
    const ParseResult_e eResult = ReadDocument(qBytes, sDocument);
    sDocument.sPath = sPath;
    if (eResult == ParseInvalidJson) {
        UserPrompt()->Warning(sTitle, TrDisplayFile("Invalid display file format:\n%1").arg(sPath));
        return false;
    }
    const QString sFailed = TrDisplayFile("Failed to load display data from:\n%1").arg(sPath);
    if (eResult == ParseInvalidLegacy) {
        UserPrompt()->Warning(sTitle, sFailed);
        return false;
    }
    const SDisplayViewHooks& sHooks = DisplayViewHooks();
    // Entries of the file that cannot be used are left out and listed in
    // one message once the file is applied.
    CDroppedEntriesScope qDropped(sTitle, sPath);
    // The variable keys in the file name the simulation it was written for,
    // under the simulation file name it had then: applied to this one, they
    // are this simulation's wherever its file has gone since.
    ISimulation::SReadingOwnFile qReading(pSimulation);
    // Items bound to a variable the simulation does not have (a formula of
    // an earlier session) keep the rest of their display; the user is told
    // which variables were not found.
    TakeMissingVariables();
    const bool bQuiet = QuietReloads() > 0;
    const auto fnReportMissing = [&sTitle, bQuiet]() {
        const QStringList qMissing = TakeMissingVariables();
        if (!qMissing.isEmpty() && !bQuiet)
            UserPrompt()->Warning(sTitle, TrDisplayFile("Variables not found: %1\nThe items that use them are shown "
                                                        "without them.")
                                              .arg(qMissing.join(", ")));
    };
    if (sDocument.bLegacy) {
        if (!pSimulation->RestoreViewState(sDocument.qLegacyDisplay, nViewId, sDocument.dVersion)) {
            TakeMissingVariables();
            UserPrompt()->Warning(sTitle, sFailed);
            return false;
        }
        fnReportMissing();
        if (sHooks.fnHasView(nViewId))
            sHooks.fnRestoreLegacyViewState(nViewId, sDocument.qLegacyViewer);
        pSimulation->SetDisplayFileName(sPath);
        if (!bQuiet)
            qDropped.Report();
        return true;
    }

    if (!sDocument.qOverrideErrors.isEmpty() && !bQuiet)
        UserPrompt()->Warning(TrDisplayFile("Display Override Errors"), sDocument.qOverrideErrors.join("\n"));
    if (!fRestore || !fRestore(sDocument)) {
        TakeMissingVariables();
        UserPrompt()->Warning(sTitle, sFailed);
        return false;
    }
    fnReportMissing();
    if (sHooks.fnHasView(nViewId))
        sHooks.fnReadViewState(nViewId, sDocument.qViewer);
    CSimulationManager::Instance()->SetMirror(nViewId, pSimulation->GetId(), MirrorStateFromJson(sDocument.qMirror));
    pSimulation->SetDisplayFileName(sPath);
    if (!bQuiet)
        qDropped.Report();
    return true;
}

QStringList CDisplayStateFile::CollectFiles(const QString& sDirectory)
{
    QStringList qPaths;
    if (sDirectory.isEmpty())
        return qPaths;
    // Symbolic links are neither listed nor followed, so a link back up the
    // tree cannot make the walk endless.
    QDirIterator qWalk(DisplayFolder(sDirectory), QStringList{"*.disp"}, QDir::Files | QDir::NoSymLinks,
                       QDirIterator::Subdirectories);
    while (qWalk.hasNext())
        qPaths.append(qWalk.next());
    std::sort(qPaths.begin(), qPaths.end());
    return qPaths;
}

QString CDisplayStateFile::ChooseFile(const ISimulation* pSimulation, const SChoice& sChoice, bool* pChecked)
{
    if (!pSimulation)
        return QString();
    // Without a folder of its own the simulation has no display files: the
    // working directory is not searched.
    QStringList qPaths = CollectFiles(pSimulation->GetString("Directory", QString()));
    if (qPaths.isEmpty())
        return QString();
    // Newest first within a folder: the names begin with their time stamps.
    std::reverse(qPaths.begin(), qPaths.end());
    QStringList qNames;
    for (const QString& sPath : qPaths)
        qNames.append(QFileInfo(sPath).fileName());
    const QString sCurrent = pSimulation->GetDisplayFileName();

    CListDialog qDialog;
    qDialog.setWindowTitle(sChoice.sTitle);
    qDialog.SetHeaderLabel(TrDisplayFile("Available Display Files"));
    qDialog.SetSelectionMode(QAbstractItemView::SingleSelection);
    if (!sChoice.sCancelText.isEmpty())
        qDialog.SetCancelText(sChoice.sCancelText);
    if (!sChoice.sCheckBox.isEmpty())
        qDialog.AddCheckBox(sChoice.sCheckBox, false);
    // The current file is put on top, and added when it lies elsewhere;
    // unless asked, a current file that is gone is not offered. Both lists
    // are reordered with the rows.
    const bool bOffer = sChoice.bOfferGoneCurrent || qPaths.contains(sCurrent) || QFileInfo(sCurrent).isFile();
    qDialog.SetItems(qPaths, qNames, bOffer ? sCurrent : QString());
    qDialog.SetSelectedRows({0});
    if (qDialog.Run() != QDialog::Accepted || qDialog.m_qSelectedRowList.isEmpty())
        return QString();
    const qint64 nRow = qDialog.m_qSelectedRowList.first();
    if (nRow < 0 || nRow >= qPaths.size())
        return QString();
    if (pChecked)
        *pChecked = qDialog.IsCheckBoxChecked();
    return qPaths[int(nRow)];
}

bool CDisplayStateFile::LoadFileDialog(ISimulation* pSimulation, qint64 nViewId, const RestoreFunction& fRestore)
{
    if (CDisplayFileOfferPause::IsActive())
        return false;
    const QString sPath =
        ChooseFile(pSimulation, SChoice{TrDisplayFile("Select Display File"), TrDisplayFile("Skip"), QString(), false});
    return !sPath.isEmpty() && LoadFile(pSimulation, sPath, nViewId, fRestore);
}
