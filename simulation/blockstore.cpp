#include "simulation/blockstore.h"

#include "core/item.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>

namespace BlockStore {

QByteArray Serialize(const CItem& qItem)
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << qItem.CItem::Serialize();
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(qItem.GetSimulationId());
    const QString sSimulationFile = pSimulation ? pSimulation->GetFileName() : QString();
    const QString sAbsolute = qItem.GetString("Grid.AbsoluteFileName", QString());
    QString sRelative;
    if (sSimulationFile.isEmpty())
        sRelative = sAbsolute;
    else if (!sAbsolute.isEmpty())
        sRelative = QFileInfo(sSimulationFile).absoluteDir().relativeFilePath(sAbsolute);
    else
        sRelative = qItem.GetString("Grid.RelativeFileName", QString());
    s << sRelative;
    return qData;
}

bool Deserialize(CItem& qItem, QByteArray& qData, double dVersion)
{
    QDataStream s(qData);
    QByteArray qBytes;
    s >> qBytes;
    if (s.status() != QDataStream::Ok || !qItem.CItem::Deserialize(qBytes, dVersion))
        return false;
    QString sRelative;
    s >> sRelative;
    if (s.status() != QDataStream::Ok)
        return false;
    qItem.SetString("Grid.RelativeFileName", sRelative, QString());
    return true;
}

bool CopyLinkedData(CItem& qItem, const CItem* pOther)
{
    if (!pOther)
        return false;
    qItem.SetPack("1D", pOther->GetPack("1D"));
    qItem.SetText(0, pOther->GetText(0));
    return true;
}

QByteArray GetLinkKey(const CItem& qItem)
{
    QByteArray qKey;
    QDataStream s(&qKey, QIODevice::WriteOnly);
    s << qItem.GetPack("1D").Serialize() << qItem.GetText(0);
    return qKey;
}

} // namespace BlockStore
