#include "modules/tirsa/tirsasimulation.h"

#include "core/userprompt.h"
#include "modules/tirsa/tirsalogitem.h"
#include "simulation/unsblock.h"

#include <QCoreApplication>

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
    DeleteItems();
}

CItem* CTirsaSimulation::NewItem(qint64 nType) const
{
    if (nType == 0)
        return new CUnsBlock;
    if (nType == CTirsaLogItem::ItemKind)
        return new CTirsaLogItem;
    return nullptr;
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
