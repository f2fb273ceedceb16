#include "modules/tirsa/tirsasimulation.h"

#include "core/userprompt.h"
#include "grid/gridmanager.h"
#include "modules/tirsa/tirsalogitem.h"
#include "simulation/unsblock.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString TrTirsaSimulation(const char* szText)
{
    return QCoreApplication::translate("CTirsaSimulation", szText);
}

} // namespace

CTirsaSimulation::CTirsaSimulation()
    : CUnsSimulation(ModuleId)
{
    m_qSolver.SetDefaults();
    SetName("Tirsa");
}

CTirsaSimulation::~CTirsaSimulation()
{
    // The items first, then the settings, then the base.
    const QVector<CItem*> qItems = m_vItems;
    m_vItems.clear();
    qDeleteAll(qItems);
}

qint64 CTirsaSimulation::CreateItem(qint64 nType, qint64, bool bCreateSelectables, qint64 nPosition, qint64 nItemId,
                                    qint64 nInnerId)
{
    CItem* pItem = nullptr;
    if (nType == 0)
        pItem = new CUnsBlock;
    else if (nType == CTirsaLogItem::ItemKind)
        pItem = new CTirsaLogItem;
    else
        return -1;
    InsertItem(pItem, nPosition, nItemId, nInnerId);
    if (bCreateSelectables)
        pItem->CreateMainSelectable(-1);
    return pItem->GetId();
}

qint64 CTirsaSimulation::AddStarCDBlock(const QString& sInputFile)
{
    const qint64 nId = CreateItem(0, -1, false, -1, -1, 0);
    CItem* pBlock = FindItem(nId, -1);
    if (!pBlock)
        return -1;
    const QFileInfo qInputInfo(sInputFile);
    const QString sGrid = QString("%1.vrt").arg(QString("%1/%2").arg(qInputInfo.absolutePath(), qInputInfo.completeBaseName()));
    pBlock->SetString("Grid.AbsoluteFileName", sGrid, QString());
    pBlock->SetText(0, qInputInfo.baseName());
    if (QFileInfo::exists(sGrid))
        CGridManager::Instance()->addUnstructuredGrid(m_nId, nId, pBlock->GetInnerId(), sGrid, IVector3D(1, 1, 1),
                                                     IVector3D(1, 1, 1), -1);
    return nId;
}

bool CTirsaSimulation::ImportStarCD()
{
    const QString sFile = UserPrompt()->GetOpenFileName(TrTirsaSimulation("Select Star CD file"),
                                                        FirstDialogDirectory(QString()),
                                                        TrTirsaSimulation("Star CD File (*.inp);; All Files (*)"));
    if (sFile.isEmpty())
        return false;
    return ImportStarCDFile(sFile);
}

bool CTirsaSimulation::ImportStarCDFile(const QString& sInputFile)
{
    QStringList qNames;
    if (!ReadStarCDRegionNames(sInputFile, qNames)) {
        UserPrompt()->Critical(TrTirsaSimulation("Import TLMB"), TrTirsaSimulation("Failed to open the selected file"));
        return false;
    }
    const qint64 nId = AddStarCDBlock(sInputFile);
    auto* pBlock = dynamic_cast<CUnsBlock*>(FindItem(nId, -1));
    if (!pBlock)
        return false;
    for (const QString& sName : qNames) {
        const qint64 nIndex = pBlock->AddBC(sName, 4, false);
        pBlock->SetInt(QString("BC.%1.BCSubType").arg(nIndex), 0, 1);
    }
    pBlock->CreateMainSelectable(-1);
    return true;
}
