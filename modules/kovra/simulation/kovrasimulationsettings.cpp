// The run settings of a Kovra simulation, its group, icon, highlight rule
// and the warning before a close that would lose work.
#include "modules/kovra/simulation/kovrasimulation.h"

#include "core/item.h"
#include "core/preferences.h"

#include <QDir>
#include <QIcon>

void CKovraSimulation::SetRunCropMethod(qint64 nMethod)
{
    SetInt(QStringLiteral("Run.CropMethod"), nMethod, 0);
}

void CKovraSimulation::SetRunCropMaximumPoints(qint64 nPoints)
{
    SetInt(QStringLiteral("Run.CropMaximumPoints"), nPoints, 0);
}

void CKovraSimulation::SetRunBoardCount(qint64 nCount)
{
    SetInt(QStringLiteral("Run.BoardCount"), nCount, 1);
}

void CKovraSimulation::SetRunCorePerBoardCount(qint64 nCount)
{
    SetInt(QStringLiteral("Run.CorePerBoardCount"), nCount, 1);
}

// The group goes both to the base class and into the "OSGroup" string. GetOSGroup reads the
// string, so without the second step it would keep returning the old group.
void CKovraSimulation::SetOSGroup(const QString& sGroup)
{
    ISimulation::SetOSGroup(sGroup);
    SetString(QStringLiteral("OSGroup"), sGroup, QString());
}

void CKovraSimulation::SetOSGroupFromFile(const QString& sGroup)
{
    ISimulation::SetOSGroupFromFile(sGroup);
    SetString(QStringLiteral("OSGroup"), sGroup, QString());
}

QString CKovraSimulation::GetOSGroup() const
{
    return GetString(QStringLiteral("OSGroup"), QString());
}

QIcon CKovraSimulation::GetIcon() const
{
    return QIcon(m_nMode != 0 ? QStringLiteral(":/Icons/analyze.png") : QStringLiteral(":/Icons/edit.png"));
}

// Mode 0 highlights regardless of the preferences; in other modes either of the two preferences is
// enough.
bool CKovraSimulation::IsSelectHighlightEnabled() const
{
    if (m_nMode == 0)
        return true;
    const CPreferences& qPreferences = CPreferences::Instance();
    return qPreferences.m_bHighlightSelectInAnalyze || qPreferences.m_bHighlightSelectOutline;
}

bool CKovraSimulation::IsPreviewHighlightEnabled() const
{
    return IsSelectHighlightEnabled();
}

// A case with neither a file nor a directory is described by the grids its zones came from. Case
// "A" with two zones of wing.grd and one of tail.grd reads 'A' (never saved; zones of wing.grd,
// tail.grd), with the full paths.
QString CKovraSimulation::GetPromptName() const
{
    if (!GetFileName().isEmpty() || !GetString("Directory", QString()).isEmpty())
        return ISimulation::GetPromptName();
    QStringList qGrids;
    for (const CItem* pZone : GetItems(0)) {
        const QString sGrid = pZone->GetString("Grid.AbsoluteFileName", QString());
        // The list holds converted paths, so the lookup converts too; otherwise the same grid
        // could be listed twice where native separators differ.
        if (!sGrid.isEmpty() && !qGrids.contains(QDir::toNativeSeparators(sGrid)))
            qGrids << QDir::toNativeSeparators(sGrid);
    }
    if (qGrids.isEmpty())
        return ISimulation::GetPromptName();
    // Both arguments are filled in one pass, so a "%2" inside the name stays as it is.
    return QString("'%1' (never saved; zones of %2)").arg(GetName(), qGrids.join(", "));
}

QString CKovraSimulation::GetCloseWarning()
{
    // An empty text means there is nothing to ask, even while a run is going on.
    if (m_nMode != 0)
        return QString();
    // A case never saved is not saved: its serialization (seconds and
    // hundreds of megabytes for tens of thousands of zones) would only
    // delay the question.
    const QByteArray qSaved = GetSavedState();
    return CloseQuestion(!qSaved.isEmpty() && SerializesAs(qSaved), IsRunning());
}
