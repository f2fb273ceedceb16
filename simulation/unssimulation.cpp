/*
 * Turns a simulation into a data block and back, recognises stored identities, words the closing
 * warning and keeps item scopes in step with the items. Loading reads into local copies before it
 * changes the simulation, and puts the old base data back if the base part fails. The close
 * warning relies on the same serialized bytes to tell whether anything is unsaved.
 */
#include "simulation/unssimulation.h"

#include "core/item.h"
#include "core/preferences.h"
#include "simulation/gridissues.h"
#include "simulation/settingsdatablock.h"
#include "simulation/simulationformat.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QIcon>
#include <QTextStream>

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
    // GetCloseWarning compares these bytes with the saved state, so whatever is written here also
    // decides whether the simulation counts as changed.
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
    // The settings are read into a local pack before the base is touched, so damaged ones leave
    // the simulation unchanged.
    CDataPack qSettings;
    if (!qSettings.Deserialize(sBlock.qSolver, dVersion)) {
        m_sLastError = TrUnsSimulation("The solver settings are damaged.");
        return false;
    }
    // The base may fail after it began to replace items: put it back then.
    QByteArray qBefore = ISimulation::Serialize();
    if (!ISimulation::Deserialize(sBlock.qBase, dVersion)) {
        // The second Deserialize may overwrite m_sLastError, so the text of the first failure is
        // kept aside and put back.
        const QString sError = m_sLastError;
        ISimulation::Deserialize(qBefore, dVersion);
        m_sLastError = sError;
        return false;
    }
    // A merged file brings its items only; the open settings stay.
    if (!IsMergeOnLoad())
        GetSettingsPack().CDataPack::operator=(qSettings);
    // Must follow the assignment, which can bring in the id stored with the loaded settings.
    GetSettingsPack().SetInt("#SimulationId", m_nId, -1);

    // The cast gives null in a program without widgets, where there is no override cursor to ask
    // for.
    const bool bOverrideCursor = qobject_cast<QApplication*>(QCoreApplication::instance()) &&
                                 QApplication::overrideCursor();
    // The override cursor is taken off while SettleGridIssues runs; processing events lets the
    // change show.
    if (bOverrideCursor) {
        QApplication::restoreOverrideCursor();
        QCoreApplication::processEvents();
    }
    SettleGridIssues(m_nId, true);
    // Override cursors form a stack. The entry popped above is pushed again so that the caller's
    // own restore still finds one to remove.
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
    // The settings hold their own copy of the id, which must change together with the
    // simulation's.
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
    // MatchesIdentity must prepare its stream the same way and read the fields in this order:
    // module, file name, directory.
    SimulationFormat::Prepare(s);
    s << qint64(GetModuleId()) << GetFileName() << GetString("Directory", QString());
    return qIdentity;
}

bool CUnsSimulation::MatchesIdentity(const QByteArray& qIdentity) const
{
    QDataStream s(qIdentity);
    SimulationFormat::Prepare(s);
    qint64 nModuleId = -1;
    s >> nModuleId;
    // Each field is checked before the next is read. Data that ends early, even an empty array,
    // sets the stream status and gives false.
    if (s.status() != QDataStream::Ok || nModuleId != GetModuleId())
        return false;
    QString sFileName;
    s >> sFileName;
    if (s.status() != QDataStream::Ok || sFileName != GetFileName())
        return false;
    QString sDirectory;
    s >> sDirectory;
    return s.status() == QDataStream::Ok && sDirectory == GetString("Directory", QString());
}

bool CUnsSimulation::IsSelectHighlightEnabled() const
{
    // In mode 0 highlighting is on whatever the preferences say; in other modes either preference
    // is enough.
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
    // Saved means byte for byte equal to a fresh serialization. Saved and not running gives an
    // empty text, meaning no warning.
    const bool bSaved = GetSavedState() == Serialize();
    const bool bRunning = IsRunning();
    if (bSaved && !bRunning)
        return QString();
    if (!bRunning)
        return TrUnsSimulation("Simulation '%1' data is not saved. Continue?").arg(GetName());
    if (bSaved)
        return TrUnsSimulation("Closing simulation '%1' will terminate its run. Continue?").arg(GetName());
    return TrUnsSimulation("Simulation '%1' data is not saved. Closing the simulation will also terminate its run. "
                           "Continue?")
        .arg(GetName());
}

// ---------------------------------------------------------------------------
// Items

void CUnsSimulation::ClearItems()
{
    // The member list is emptied before the first delete, so code called from the loop cannot find
    // a deleted item through it.
    const QVector<CItem*> qItems = m_vItems;
    m_vItems.clear();
    for (CItem* pItem : qItems) {
        RemoveItemScopes(pItem->GetId());
        delete pItem;
    }
}

void CUnsSimulation::RemoveItems(qint64 nType)
{
    // The scopes go first, because the ids can no longer be listed once the base has removed the
    // items.
    for (const CItem* pItem : GetItems(nType))
        RemoveItemScopes(pItem->GetId());
    ISimulation::RemoveItems(nType);
}

void CUnsSimulation::RemoveItem(qint64 nId, qint64 nInnerId)
{
    ISimulation::RemoveItem(nId, nInnerId);
    // The scopes stay if the item still exists after the call, as when only an inner part was
    // removed.
    if (!FindItem(nId, -1))
        RemoveItemScopes(nId);
}

double CUnsSimulation::GetPhysicalTime(double dStep) const
{
    const double dTimeStep = GetSettingsPack().GetDouble("Steps.TimeStep", 0.1);
    // With a time step of 0.1, step 5 gives 0.5. A zero or negative time step leaves the answer to
    // the base.
    return dTimeStep > 0 ? dTimeStep * dStep : ISimulation::GetPhysicalTime(dStep);
}

// ---------------------------------------------------------------------------
// STAR-CD cases

bool CUnsSimulation::ReadStarCDRegionNames(const QString& sFileName, QStringList& qNames)
{
    QFile qFile(sFileName);
    if (!qFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Names are gathered locally, so qNames keeps its content when the file cannot be opened.
    QStringList qRead;
    QTextStream qStream(&qFile);
    QString sLine;
    while (qStream.readLineInto(&sLine)) {
        if (!sLine.startsWith(QLatin1String("RDEF")))
            continue;
        // The name is what follows the last comma, untrimmed: "RDEF,3,Inlet" gives "Inlet". A
        // trailing comma gives an empty name, and a line without commas gives the whole line.
        const QString sName = sLine.split(QLatin1Char(','), Qt::KeepEmptyParts).last();
        // A repeated name is kept once, at its first position.
        if (!qRead.contains(sName))
            qRead << sName;
    }
    qNames = qRead;
    return true;
}
