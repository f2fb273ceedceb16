/*
 * Gives the items of a simulation their common behaviour: names for the solver input, recursive
 * writing of children, and a search for cropped zones. Items hold ids rather than pointers, so the
 * methods that reach other items first look up the simulation through the manager and return false
 * when it is gone. Optional values live in the item's keyed settings, with -1 or an empty string
 * standing for unset.
 */
#include "modules/kovra/simulation/kovraitem.h"

#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QTextStream>

#include <algorithm>

CKovraItem::CKovraItem()
{
    // Column 0 holds the name and column 1 the position name.
    SetColumnCount(2);
    SetText(0, QStringLiteral("NONAME"));
}

CKovraItem::~CKovraItem() = default;

const STransform& CKovraItem::GetTransform() const
{
    // Static because the method returns a reference, which must outlive the call; all items using
    // this version share it.
    static const STransform s_qIdentity;
    return s_qIdentity;
}

// Example: "Wing - tip #2" with appended id 7 and crop index 0 becomes "Wing_tip2_Id7_Crop1". Crop
// indices count from 0 but are written from 1, and -1 leaves the suffix out.
QString CKovraItem::GetInputName(qint64 nCropIndex) const
{
    // simplified() trims and joins runs of every Unicode white space (line
    // and paragraph separators included) into one blank, which goes below.
    QString sName = GetDisplayText().simplified();
    sName.replace(QLatin1Char('@'), QLatin1Char('_'));
    sName.replace(QLatin1Char('-'), QLatin1Char('_'));
    sName.remove(QLatin1Char(' '));
    sName.remove(QLatin1Char('#'));
    if (GetAppendedId() != -1)
        sName = QString("%1_Id%2").arg(sName).arg(GetAppendedId());
    if (nCropIndex != -1)
        sName = QString("%1_Crop%2").arg(sName).arg(nCropIndex + 1);
    return sName;
}

void CKovraItem::SetAnalyzeName(const QString& sName)
{
    SetString("#AnalyzeName", sName, QString());
}

QString CKovraItem::GetAnalyzeName() const
{
    return GetString("#AnalyzeName", QString());
}

void CKovraItem::SetAppendedId(qint64 nId)
{
    SetInt("#AppendedId", nId, -1);
}

qint64 CKovraItem::GetAppendedId() const
{
    return GetInt("#AppendedId", -1);
}

// Writes the children depth first and stops at the first failure, leaving what was already written
// in the stream. The list of written ids is passed down but not extended here.
bool CKovraItem::WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (!pSimulation)
        return false;
    // The stored child list, so that a child that no longer exists is noticed.
    QVector<qint64> qChildren = GetIntVector("#ChildIdList", QVector<qint64>());
    // Children are written in ascending id order, whatever order they were stored in.
    std::sort(qChildren.begin(), qChildren.end());
    const auto* pKovra = dynamic_cast<const CKovraSimulation*>(pSimulation);
    for (qint64 nChild : qChildren) {
        // A child counts as written if either the caller's list or the simulation says so; it then
        // adds no blank line.
        if (qWrittenIds.contains(nChild) || (pKovra && pKovra->IsInputWritten(nChild)))
            continue;
        auto* pChild = dynamic_cast<CKovraItem*>(pSimulation->FindItem(nChild, -1));
        if (!pChild || !pChild->WriteInput(qStream, qWrittenIds))
            return false;
        qStream << "\n";
    }
    return true;
}

bool CKovraItem::HasCroppedZone(const QVector<qint64>& qExcludedIds) const
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(GetSimulationId());
    if (!pSimulation)
        return false;
    // Excluded zones are skipped before the lookup, and one remaining cropped zone is enough to
    // end the search.
    for (qint64 nZone : GetChildIds(0, true)) {
        if (qExcludedIds.contains(nZone))
            continue;
        const auto* pZone = dynamic_cast<const CZone*>(pSimulation->FindItem(nZone, -1));
        if (pZone && pZone->IsCropped())
            return true;
    }
    return false;
}

void CKovraItem::ReverseZoneIndex(qint64, int)
{
}

QString CKovraItem::GetPositionName() const
{
    return GetText(1);
}

void CKovraItem::SetPositionName(const QString& sName)
{
    SetText(1, sName);
}

QString CKovraItem::MapGridPath(const QString& sPath)
{
    return CKovraModule::TranslateLocalToRemote(sPath);
}
