#include "simulation/unstructured/unssimulation.h"

#include "core/inputtext.h"
#include "core/item.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "grid/gridmanager.h"
#include "simulation/unstructured/unslogitem.h"
#include "simulation/datafileplace.h"
#include "simulation/displaystatefile.h"
#include "simulation/gridissues.h"
#include "simulation/settingsdatablock.h"
#include "simulation/simulationformat.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "simulation/unstructured/unsresults.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QIcon>
#include <QTextStream>

#include <algorithm>
#include <cmath>

#include <memory>

namespace {

QString TrUnsSimulation(const char* szText)
{
    return QCoreApplication::translate("CUnsSimulation", szText);
}

} // namespace

CUnsSimulation::CUnsSimulation(qint64 nModuleId)
    : ISimulation(nModuleId)
{
}

CUnsSimulation::~CUnsSimulation() = default;

// ---------------------------------------------------------------------------
// The data block

QByteArray CUnsSimulation::Serialize() const
{
    SSettingsDataBlock sBlock;
    sBlock.qBase = ISimulation::Serialize();
    sBlock.qSolver = GetSettingsPack().Serialize();
    return WriteSettingsDataBlock(sBlock);
}

bool CUnsSimulation::Deserialize(QByteArray& qData, double dVersion)
{
    m_sLastError.clear();
    SSettingsDataBlock sBlock;
    if (!ReadSettingsDataBlock(qData, sBlock, m_sLastError))
        return false;
    CDataPack qSettings;
    if (!qSettings.Deserialize(sBlock.qSolver, dVersion)) {
        m_sLastError = TrUnsSimulation("The solver settings are damaged.");
        return false;
    }
    // The base may fail after it began to replace items: build it again
    // from what it was then, from fresh items, as a plain load (items read
    // over half-replaced ones would keep parts of the damaged data).
    QByteArray qBefore = ISimulation::Serialize();
    if (!ISimulation::Deserialize(sBlock.qBase, dVersion)) {
        const QString sError = m_sLastError;
        const bool bMerge = IsMergeOnLoad();
        const qint64 nOffset = GetItemIdOffset();
        SetMergeOnLoad(false);
        SetItemIdOffset(0);
        DeleteItems();
        ISimulation::Deserialize(qBefore, dVersion);
        SetMergeOnLoad(bMerge);
        SetItemIdOffset(nOffset);
        m_sLastError = sError;
        return false;
    }
    // A merged file brings its items only; the open settings stay.
    if (!IsMergeOnLoad())
        GetSettingsPack().CDataPack::operator=(qSettings);
    GetSettingsPack().SetInt("#SimulationId", m_nId, -1);
    if (!IsMergeOnLoad()) {
        // The mode the case was saved in; a file that keeps none opens in
        // the mode the module gave the new simulation. Only the two modes
        // a save writes are taken: any other opens the case in edit mode,
        // and the user is told.
        const qint64 nStored = GetInt(ModeKey(), m_nMode);
        if (nStored == EditModeValue || nStored == AnalysisModeValue) {
            m_nMode = nStored;
        } else {
            SetMode(EditModeValue);
            if (IsReadingOwnFile())
                UserPrompt()->Warning(QCoreApplication::translate("CUnsSimulation", "Open Simulation"),
                                      QCoreApplication::translate("CUnsSimulation",
                                                                  "%1 names an unknown simulation mode (%2 \"%3\"): "
                                                                  "the simulation is opened in edit mode.")
                                          .arg(GetFileName())
                                          .arg(nStored)
                                          .arg(ModeKey()));
        }
        // A results folder or imported grid that moved with the case; read
        // from its file, one that lay in the simulation file's own folder
        // follows the file there.
        const QString sDirectory = GetString("Directory", QString());
        QString sFound;
        if (IsReadingOwnFile() && !GetFileName().isEmpty()) {
            m_sStoredDirectory = sDirectory;
            sFound = DataFilePlace::LocateBesideOwnFile(sDirectory, GetString(SavedFolderKey(), QString()),
                                                        QFileInfo(GetFileName()).absolutePath(),
                                                        DataFilePlace::SearchFolders(this), &HoldsResults);
            // Noted on the case too: a restart record matches it by the
            // places its stored paths were found at.
            DataFilePlace::NoteMove(sDirectory, sFound, this);
        } else {
            sFound = DataFilePlace::LocateFor(this, sDirectory);
        }
        SetString("Directory", sFound, QString());
    }

    const bool bOverrideCursor = qobject_cast<QApplication*>(QCoreApplication::instance()) &&
                                 QApplication::overrideCursor();
    if (bOverrideCursor) {
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
    }
    // An analysis case whose results folder is gone is named once by its
    // open, not grid by grid.
    if (!(IsReadingOwnFile() && !IsMergeOnLoad() && m_nMode != 0 && !HasResultsFolder()))
        SettleGridIssues(m_nId, true);
    if (bOverrideCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        QCoreApplication::processEvents();
    }
    UpdateViewItems(-1, -1);
    return true;
}

void CUnsSimulation::SetId(qint64 nId)
{
    ISimulation::SetId(nId);
    GetSettingsPack().SetInt("#SimulationId", nId, -1);
}

QIcon CUnsSimulation::GetIcon() const
{
    return QIcon(":/Icons/analyze.png");
}

// ---------------------------------------------------------------------------
// Identity, highlighting, closing

QByteArray CUnsSimulation::GetIdentity() const
{
    QByteArray qIdentity;
    QDataStream s(&qIdentity, QIODevice::WriteOnly);
    SimulationFormat::Prepare(s);
    s << qint64(GetModuleId()) << GetFileName() << GetString("Directory", QString());
    return qIdentity;
}

bool CUnsSimulation::ReadIdentity(const QByteArray& qIdentity, qint64& nModuleId, QString& sFileName,
                                  QString& sDirectory)
{
    QDataStream s(qIdentity);
    SimulationFormat::Prepare(s);
    nModuleId = -1;
    s >> nModuleId >> sFileName >> sDirectory;
    return s.status() == QDataStream::Ok;
}

bool CUnsSimulation::MatchesIdentity(const QByteArray& qIdentity) const
{
    qint64 nModuleId = -1;
    QString sFileName;
    QString sDirectory;
    if (!ReadIdentity(qIdentity, nModuleId, sFileName, sDirectory) || nModuleId != GetModuleId() ||
        !IsOwnIdentityFileName(sFileName))
        return false;
    // Matched by its data alone (another file name), a record must name
    // some: two cases with no results folder are not the same case.
    if (sFileName != GetFileName() && sDirectory.isEmpty())
        return false;
    // Read from the case's own file, the "Directory" that file stored names
    // the one the case followed from it (LocateBesideOwnFile).
    if (IsReadingOwnFile() && !sDirectory.isEmpty() && sDirectory == m_sStoredDirectory)
        return true;
    return DataFilePlace::SameStoredFile(this, sDirectory, GetString("Directory", QString()),
                                         DataFilePlace::RecordFolders(this, sFileName, sDirectory));
}

bool CUnsSimulation::MatchesRecordData(const QByteArray& qIdentity) const
{
    qint64 nModuleId = -1;
    QString sFileName;
    QString sDirectory;
    return ReadIdentity(qIdentity, nModuleId, sFileName, sDirectory) && nModuleId == GetModuleId() &&
           !sDirectory.isEmpty() &&
           DataFilePlace::SameStoredFile(this, sDirectory, GetString("Directory", QString()),
                                         DataFilePlace::RecordFolders(this, sFileName, sDirectory));
}

bool CUnsSimulation::IsSelectHighlightEnabled() const
{
    if (m_nMode == 0)
        return true;
    const CPreferences& qPreferences = CPreferences::Instance();
    return qPreferences.GetBool("Display.HighlightSelectInAnalyze", false) ||
           qPreferences.GetBool("Display.HighlightSelectOutline", false);
}

bool CUnsSimulation::IsPreviewHighlightEnabled() const
{
    return IsSelectHighlightEnabled();
}

QString CUnsSimulation::GetCloseWarning()
{
    return CloseQuestion(GetSavedState() == Serialize(), IsRunning());
}

QStringList CUnsSimulation::GetOwnFiles() const
{
    QStringList qFiles = ISimulation::GetOwnFiles();
    const QString sFolder = CDisplayStateFile::DisplayFolder(GetString("Directory", QString()));
    for (const QString& sName : ListResultFiles(sFolder, QStringLiteral("*.fvlayout")))
        qFiles << QDir(sFolder).filePath(sName);
    return qFiles;
}

// ---------------------------------------------------------------------------
// Items

void CUnsSimulation::DeleteItems()
{
    const QVector<CItem*> qItems = m_vItems;
    m_vItems.clear();
    qDeleteAll(qItems);
}

void CUnsSimulation::ClearItems()
{
    const QVector<CItem*> qItems = m_vItems;
    m_vItems.clear();
    for (CItem* pItem : qItems) {
        RemoveItemScopes(pItem->GetId());
        delete pItem;
    }
}

void CUnsSimulation::RemoveItems(qint64 nType)
{
    for (const CItem* pItem : GetItems(nType))
        RemoveItemScopes(pItem->GetId());
    ISimulation::RemoveItems(nType);
}

// A restore's removal in bulk drops the scopes of the ids gone, as a removal
// one by one does.
QSet<qint64> CUnsSimulation::RemoveItemKeys(const QVector<QPair<qint64, qint64>>& qKeys)
{
    const QSet<qint64> qIds = ISimulation::RemoveItemKeys(qKeys);
    for (qint64 nId : qIds)
        RemoveItemScopes(nId);
    return qIds;
}

void CUnsSimulation::RemoveItem(qint64 nId, qint64 nInnerId)
{
    ISimulation::RemoveItem(nId, nInnerId);
    if (!FindItem(nId, -1))
        RemoveItemScopes(nId);
}

double CUnsSimulation::GetPhysicalTime(double dStep) const
{
    const double dTimeStep = GetSettingsPack().GetDouble("Steps.TimeStep", 0.1);
    return dTimeStep > 0 ? dTimeStep * dStep : GetPhysicalTimeOfTimeStep(dStep);
}

double CUnsSimulation::GetShownPhysicalTime(double dTime) const
{
    return GetTimeCount() == 0 ? dTime : GetPhysicalTime(GetTimeStepOfPhysicalTime(dTime));
}

double CUnsSimulation::GetTimeIndexOfShownPhysicalTime(double dShown) const
{
    const double dTimeStep = GetSettingsPack().GetDouble("Steps.TimeStep", 0.1);
    if (!(dTimeStep > 0))
        return GetTimeIndexOfPhysicalTime(dShown);
    // A time typed as shown (0.3 for step 3 of 0.1) is that step, not the
    // step just below it that the division's rounding gives.
    double dStep = dShown / dTimeStep;
    const double dNearest = std::round(dStep);
    if (std::fabs(dStep - dNearest) <= 1e-9 * std::max(1.0, std::fabs(dNearest)))
        dStep = dNearest;
    return GetTimeIndexOfTimeStep(dStep);
}

// ---------------------------------------------------------------------------
// Making items

qint64 CUnsSimulation::CreateItem(qint64 nType, qint64, bool bCreateSelectables, qint64 nPosition, qint64 nItemId,
                                  qint64 nInnerId)
{
    CItem* pItem = NewItem(nType);
    if (!pItem)
        return -1;
    InsertItem(pItem, nPosition, nItemId, nInnerId);
    if (bCreateSelectables)
        pItem->CreateMainSelectable(-1);
    return pItem->GetId();
}

qint64 CUnsSimulation::AddLogItem(const QString& sName, const QString& sFileName)
{
    const qint64 nId = CreateItem(CUnsLogItem::ItemKind, -1, false, -1, -1, 0);
    auto* pLog = dynamic_cast<CUnsLogItem*>(FindItem(nId, -1));
    if (!pLog)
        return -1;
    pLog->SetText(0, sName);
    pLog->SetString("LogName", sName, QString());
    pLog->SetString("FileName", sFileName, QString());
    // A log the run has not written yet stays empty until it is reloaded.
    pLog->ReadLogFile();
    pLog->CreateMainSelectable(-1);
    return nId;
}

namespace {

// A new block of the simulation whose grid is zone nZone of the file (the
// whole file for zone -1), registered when the file exists. The block id,
// or -1.
qint64 AddUnsFileBlock(CUnsSimulation& qSimulation, const QString& sGridFile, const QString& sText, qint64 nZone = -1)
{
    CItem* pBlock = qSimulation.FindItem(qSimulation.CreateItem(0, -1, false, -1, -1, 0), -1);
    if (!pBlock)
        return -1;
    pBlock->SetString("Grid.AbsoluteFileName", sGridFile, QString());
    pBlock->SetText(0, sText);
    if (nZone >= 0)
        pBlock->SetInnerId(nZone);
    if (QFileInfo::exists(sGridFile))
        CGridManager::Instance()->addUnstructuredGridIndexed(qSimulation.GetId(), pBlock->GetId(), pBlock->GetInnerId(),
                                                            sGridFile, qMax<qint64>(nZone, 0), IVector3D(1, 1, 1),
                                                            IVector3D(1, 1, 1), -1);
    return pBlock->GetId();
}

} // namespace

qint64 CUnsSimulation::AddStarCDBlock(const QString& sInputFile)
{
    const QFileInfo qInput(sInputFile);
    return AddUnsFileBlock(*this, QString("%1/%2.vrt").arg(qInput.absolutePath(), qInput.completeBaseName()),
                           qInput.baseName());
}

qint64 CUnsSimulation::AddBlockFromFile(const QString& sGridFile)
{
    return AddUnsFileBlock(*this, sGridFile, QFileInfo(sGridFile).baseName());
}

qint64 CUnsSimulation::AddZoneBlock(const QString& sGridFile, qint64 nZone, const QString& sName)
{
    const QString sText = sName.isEmpty() ? QString("%1_Zone%2").arg(QFileInfo(sGridFile).baseName()).arg(nZone) : sName;
    return AddUnsFileBlock(*this, sGridFile, sText, nZone);
}

// ---------------------------------------------------------------------------
// STAR-CD cases

bool CUnsSimulation::ReadStarCDRegionNames(const QString& sFileName, QStringList& qNames)
{
    QFile qFile(sFileName);
    if (!qFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QStringList qRead;
    QTextStream qStream(&qFile);
    QString sLine;
    while (qStream.readLineInto(&sLine)) {
        if (!sLine.startsWith(QLatin1String("RDEF")))
            continue;
        const QString sName = sLine.split(QLatin1Char(','), Qt::KeepEmptyParts).last();
        if (!qRead.contains(sName))
            qRead << sName;
    }
    qNames = qRead;
    return true;
}

QString CUnsSimulation::AskStarCDFile() const
{
    return UserPrompt()->GetOpenFileName(QCoreApplication::translate("CUnsSimulation", "Select Star CD file"),
                                         FirstDialogDirectory(QString()),
                                         QCoreApplication::translate("CUnsSimulation", "Star CD File (*.inp);; All Files (*)"));
}

CUnsBlock* CUnsSimulation::ImportStarCDBlock(const QString& sInputFile)
{
    QStringList qNames;
    if (!ReadStarCDRegionNames(sInputFile, qNames)) {
        UserPrompt()->Critical(QCoreApplication::translate("CUnsSimulation", "Import TLMB"),
                               QCoreApplication::translate("CUnsSimulation", "Failed to open the selected file"));
        return nullptr;
    }
    auto* pBlock = dynamic_cast<CUnsBlock*>(FindItem(AddStarCDBlock(sInputFile), -1));
    if (!pBlock)
        return nullptr;
    for (const QString& sName : qNames)
        pBlock->AddBC(sName, 4, false);
    pBlock->CreateMainSelectable(-1);
    return pBlock;
}

// ---------------------------------------------------------------------------
// Input files

bool CUnsSimulation::FindUnsafeText(QString& sWhere, const std::function<bool(QString&)>& fSettings) const
{
    sWhere.clear();
    if (HasLineBreak(GetName())) {
        sWhere = QString("the simulation name");
        return true;
    }
    if (fSettings(sWhere))
        return true;
    for (const CItem* pItem : GetItems(0)) {
        const auto* pBlock = dynamic_cast<const CUnsBlock*>(pItem);
        if (pBlock && pBlock->FindUnsafeInputText(sWhere))
            return true;
    }
    return false;
}

void CUnsSimulation::WriteInputHeader(QTextStream& qStream, const QString& sProgram) const
{
    const QDateTime qTime = InputFileTime();
    qStream << QString("!%1 Version %2\n").arg(sProgram, ReleaseVersionText)
            << QString("!Created on %1 %2\n").arg(qTime.date().toString("dd.MM.yy"), qTime.time().toString("hh:mm"))
            << "!Simulation Name: " << GetName().remove('-') << '\n';
}

void CUnsSimulation::WriteParallelSection(QTextStream& qStream) const
{
    const qint64 nThreads = GetInt("Run.ParallelMethod", 0) != 0 ? GetInt("Run.ThreadPerRank", 1) : 1;
    qStream << "\n\n"
            << "!%%%%%%%%%%!\n"
            << "! Parallel !\n"
            << "!%%%%%%%%%%!\n"
            << "--parallel\n"
            << "\t-all.ranks -threads " << nThreads << '\n'
            << "\t-parts " << nThreads << '\n';
}

bool CUnsSimulation::ExportInputText(QString& sPath, bool bConfirm, const QString& sDefaultName,
                                     const std::function<bool(QTextStream&)>& fWrite)
{
    auto Tr = [](const char* szText) { return QCoreApplication::translate("CUnsSimulation", szText); };
    QString sTarget = sPath;
    if (sTarget.isEmpty()) {
        const QString sDirectory = GetString("Directory", QString());
        if (!sDirectory.isEmpty()) {
            sTarget = QString("%1%2%3").arg(sDirectory, "/", sDefaultName);
        } else {
            const qint64 nId = GetId();
            CSimulationManager* pManager = CSimulationManager::Instance();
            const bool bManaged = pManager->GetSimulation(nId) == this;
            sTarget = UserPrompt()->GetSaveFileName(Tr("Export Input File Name"), FirstDialogDirectory(QString()),
                                                    QString());
            // The dialog ran its own event loop: the simulation may be gone.
            if (sTarget.isEmpty() || (bManaged && pManager->GetSimulation(nId) != this))
                return false;
            sPath = sTarget;
        }
    }

    QString sText;
    bool bWritten = false;
    {
        QTextStream qText(&sText);
        bWritten = fWrite(qText);
    }
    // A refused file writes nothing and leaves the target as it was.
    if (sText.isEmpty())
        return false;

    // A regular file is replaced through a temporary file, so a failed
    // export keeps the old one; a device or a pipe is written in place.
    QString sError;
    const InputFileWrite_e eWrite = WriteInputTextFile(sTarget, sText, sError);
    if (eWrite == InputFileWrite_e::OpenFailed) {
        UserPrompt()->Critical(Tr("Write File"), Tr("Failed to open input file %1 for writing").arg(sTarget));
        return false;
    }
    if (eWrite == InputFileWrite_e::WriteFailed) {
        UserPrompt()->Critical(Tr("Write File"), Tr("Failed to write input file %1: %2").arg(sTarget, sError));
        return false;
    }
    if (bWritten && bConfirm)
        UserPrompt()->Information(Tr("Export Input File"), Tr("The input file was exported successfully %1").arg(sTarget));
    return bWritten;
}
