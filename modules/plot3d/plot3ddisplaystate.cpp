// How a PLOT3D simulation keeps what each view shows: the view-state record
// of the simulation file, the groups of a display file, the automatic
// display file beside the data and the data files a display file brings.
#include "modules/plot3d/plot3dsimulation.h"

#include "analysis/planeintersector.h"
#include "core/item.h"
#include "core/userprompt.h"
#include "grid/plot3dfileset.h"
#include "modules/plot3d/plot3ddialog.h"
#include "modules/plot3d/plot3dviewrecord.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "simulation/block.h"
#include "simulation/derivedselectablestate.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

namespace {

// Hands an item its view state when it differs from the current one.
void Plot3DSetViewState(CItem* pItem, const QByteArray& qState, qint64 nViewId, double dVersion)
{
    if (pItem->GetViewState(nViewId) == qState)
        return;
    if (auto* pBlock = dynamic_cast<CBlock*>(pItem))
        pBlock->SetViewState(qState, nViewId, dVersion);
    else
        pItem->SetViewState(nViewId, qState);
}

QStringList Plot3DStrings(const QJsonValue& qValue)
{
    QStringList q;
    for (const QJsonValue& v : qValue.toArray())
        if (v.isString())
            q << v.toString();
    return q;
}

// The module's masks, with its own creators for the selectables a state
// needs beyond those the view has.
SDerivedSelectableMasks Plot3DDerivedMasks(CPlot3DSimulation* pSimulation)
{
    SDerivedSelectableMasks s = SDerivedSelectableMasks::ForModule(CPlot3DSimulation::ModuleId);
    s.fnCreate = [pSimulation](DerivedSelectableKind_e eKind, qint64 nViewId) -> qint64 {
        switch (eKind) {
        case DerivedCoordinateSurface:
            return pSimulation->CreateCoordinateSurface(nViewId, false);
        case DerivedStreamline:
            return pSimulation->CreateStreamline(nViewId, false);
        case DerivedIsoSurface:
            return pSimulation->CreateIsoSurface(nViewId, false);
        case DerivedExtremePoint:
            return pSimulation->CreateExtremePoint(nViewId, false);
        }
        return -1;
    };
    return s;
}

} // namespace

// ---------------------------------------------------------------- record

QByteArray CPlot3DSimulation::SaveViewState(qint64 nViewId)
{
    if (nViewId == -1)
        return GetDisplayState();
    const SDerivedSelectableMasks sMasks = SDerivedSelectableMasks::ForModule(ModuleId);
    const auto fnOfKind = [&](DerivedSelectableKind_e eKind) {
        return CDerivedSelectableState::SelectablesOfKind(nViewId, m_nId, sMasks, eKind);
    };
    SPlot3DViewRecord r;
    for (const CItem* pItem : GetBlockItems())
        r.qBlocks.append({pItem->GetKey(), pItem->GetViewState(nViewId)});
    for (ISelectable* p : fnOfKind(DerivedCoordinateSurface)) {
        SPlot3DViewRecord::SPlane sPlane;
        const auto* pSurface = qobject_cast<CCoordinateSurfaceSelectable*>(p);
        if (const CPlaneIntersector* pIntersector = pSurface ? pSurface->GetPlaneIntersector() : nullptr) {
            sPlane.dNormal = pIntersector->GetNormal();
            sPlane.dValue = pIntersector->GetValue();
            sPlane.qRange = pIntersector->GetStoredRange();
        }
        sPlane.qDrawableStates = p->SaveDrawableStates();
        r.qPlanes.append(sPlane);
    }
    for (ISelectable* p : fnOfKind(DerivedIsoSurface)) {
        SPlot3DViewRecord::SIsoSurface sIso;
        if (const auto* pIso = qobject_cast<CISOSurfaceSelectable*>(p))
            for (qint64 nItemId : pIso->GetSubjectItemIds())
                if (const CItem* pItem = FindItem(nItemId, -1))
                    sIso.qItemKeys.append(pItem->GetKey());
        sIso.qDrawableStates = p->SaveDrawableStates();
        r.qIsoSurfaces.append(sIso);
    }
    for (ISelectable* p : fnOfKind(DerivedExtremePoint))
        r.qExtremePoints.append(p->SaveDrawableStates());
    r.bHasStreamlines = true;
    for (ISelectable* p : fnOfKind(DerivedStreamline))
        r.qStreamlines.append(p->SaveDrawableStates());
    return r.Write();
}

bool CPlot3DSimulation::RestoreViewState(const QByteArray& qState, qint64 nViewId, double dVersion)
{
    if (qState.isEmpty())
        return true;
    SPlot3DViewRecord r;
    if (!r.Read(qState))
        return false;
    for (const SPlot3DViewRecord::SBlock& b : r.qBlocks)
        if (CItem* pItem = FindItem(FindItemIdByKey(b.qKey), -1))
            Plot3DSetViewState(pItem, b.qViewState, nViewId, dVersion);

    const SDerivedSelectableMasks sMasks = Plot3DDerivedMasks(this);
    const auto fnAll = [](int) { return true; };
    if (!CDerivedSelectableState::ReadEntries(
            this, nViewId, sMasks, DerivedCoordinateSurface, r.qPlanes.size(), true, fnAll,
            [&](ISelectable* p, int n) {
                const SPlot3DViewRecord::SPlane& s = r.qPlanes[n];
                auto* pSurface = qobject_cast<CCoordinateSurfaceSelectable*>(p);
                if (CPlaneIntersector* pIntersector = pSurface ? pSurface->GetPlaneIntersector() : nullptr) {
                    pIntersector->SetPlane(s.dNormal, pIntersector->GetValue());
                    pIntersector->SetPlane(pIntersector->GetNormal(), s.dValue);
                    pIntersector->SetStoredRange(s.qRange);
                    // A range that was never set is (0, 0): clamping into it
                    // would move every plane to 0.
                    if (s.qRange.x() < s.qRange.y())
                        pIntersector->SetPlane(pIntersector->GetNormal(),
                                               qMax(s.qRange.x(), qMin(s.qRange.y(), pIntersector->GetValue())));
                }
                p->LoadDrawableStates(s.qDrawableStates, dVersion);
            }))
        return false;

    QVector<QVector<qint64>> qIsoItems;
    for (const SPlot3DViewRecord::SIsoSurface& s : r.qIsoSurfaces) {
        QVector<qint64> qIds;
        for (const QByteArray& qKey : s.qItemKeys) {
            const qint64 nId = FindItemIdByKey(qKey);
            if (nId != -1)
                qIds.append(nId);
        }
        qIsoItems.append(qIds);
    }
    if (!CDerivedSelectableState::ReadEntries(
            this, nViewId, sMasks, DerivedIsoSurface, r.qIsoSurfaces.size(), true,
            [&](int n) { return !qIsoItems[n].isEmpty(); },
            [&](ISelectable* p, int n) {
                if (auto* pIso = qobject_cast<CISOSurfaceSelectable*>(p))
                    pIso->UpdateSubjects(qIsoItems[n]);
                p->LoadDrawableStates(r.qIsoSurfaces[n].qDrawableStates, dVersion);
            }))
        return false;

    CDerivedSelectableState::ReadEntries(this, nViewId, sMasks, DerivedExtremePoint, r.qExtremePoints.size(), false,
                                         fnAll, [&](ISelectable* p, int n) {
                                             auto* pPoint = qobject_cast<CExtremePointSelectable*>(p);
                                             if (!pPoint)
                                                 return;
                                             pPoint->LoadDrawableStates(r.qExtremePoints[n], dVersion);
                                             pPoint->ComputeAll();
                                             pPoint->RefreshDrawable();
                                         });
    if (r.bHasStreamlines)
        CDerivedSelectableState::ReadEntries(
            this, nViewId, sMasks, DerivedStreamline, r.qStreamlines.size(), false, fnAll,
            [&](ISelectable* p, int n) { p->LoadDrawableStates(r.qStreamlines[n], dVersion); });
    return true;
}

// ---------------------------------------------------------------- JSON groups

QJsonObject CPlot3DSimulation::BuildDisplayJson(qint64 nViewId)
{
    QJsonObject qDisplay;
    QJsonArray qBlocks;
    for (const CItem* pItem : GetBlockItems()) {
        QJsonObject o;
        o.insert(QLatin1String("blockName"), pItem->GetText(0));
        o.insert(QLatin1String("disp"), pItem->WriteDisplayState(nViewId));
        qBlocks.append(o);
    }
    qDisplay.insert(QLatin1String("meshBlocks"), qBlocks);
    CDerivedSelectableState::WriteGroups(this, nViewId, SDerivedSelectableMasks::ForModule(ModuleId), qDisplay);
    return qDisplay;
}

bool CPlot3DSimulation::ApplyDisplayJson(const QJsonObject& qDisplay, qint64 nViewId, double dVersion)
{
    const QVector<CItem*> qItems = GetItems(-1);
    for (const SPlot3DBlockEntry& e : SPlot3DBlockEntry::ReadGroup(qDisplay)) {
        CItem* pItem = nullptr;
        if (e.bHasName)
            for (CItem* p : qItems)
                if (p->GetText(0) == e.sName) {
                    pItem = p;
                    break;
                }
        if (!pItem && !e.qKey.isEmpty())
            pItem = FindItem(FindItemIdByKey(e.qKey), -1);
        if (!pItem)
            continue;
        if (e.bDispObject) {
            if (auto* pBlock = dynamic_cast<CBlock*>(pItem))
                pBlock->ReadDisplayState(e.qDisp, nViewId, dVersion);
            else
                pItem->ReadDisplayState(e.qDisp, nViewId);
        } else if (e.bDispBytes) {
            Plot3DSetViewState(pItem, e.qDispBytes, nViewId, dVersion);
        }
    }
    return CDerivedSelectableState::ReadGroups(this, nViewId, Plot3DDerivedMasks(this), qDisplay, dVersion);
}

// ---------------------------------------------------------------- files

QJsonObject CPlot3DSimulation::DataFileOverrides(bool bAlwaysFunctionFiles) const
{
    QJsonObject o;
    o.insert(QLatin1String("dataFiles.gridFile"), GetGridFile());
    o.insert(QLatin1String("dataFiles.qFile"), GetQFile());
    const QStringList qGrids = GetGridFileList();
    if (qGrids.size() > 1)
        o.insert(QLatin1String("dataFiles.gridFiles"), QJsonArray::fromStringList(qGrids));
    const QStringList qQs = GetQFileList();
    if (qQs.size() > 1)
        o.insert(QLatin1String("dataFiles.qFiles"), QJsonArray::fromStringList(qQs));
    const QStringList qFunctions = GetFunctionFileList();
    if (bAlwaysFunctionFiles || !qFunctions.isEmpty())
        o.insert(QLatin1String("dataFiles.functionFiles"), QJsonArray::fromStringList(qFunctions));
    const QVector<qint64> qIndexes = GetGridFileIndexList();
    if (!qIndexes.isEmpty()) {
        QJsonArray a;
        for (qint64 n : qIndexes)
            a.append(double(n));
        o.insert(QLatin1String("dataFiles.gridFileIndexList"), a);
    }
    return o;
}

QJsonObject CPlot3DSimulation::GetDisplayFileOverrides() const
{
    return DataFileOverrides(false);
}

bool CPlot3DSimulation::SaveDisplayFile(qint64 nViewId)
{
    return !CDisplayStateFile::WriteAutomaticFile(this, nViewId).isEmpty();
}

bool CPlot3DSimulation::LoadDisplayFile(const QString& sFileName, qint64 nViewId)
{
    return CDisplayStateFile::LoadFile(this, sFileName, nViewId, [this, nViewId](const SDisplayDocument& s) {
        ReadDataFromDisplayFile(s.qOverrides, s.sPath);
        return ApplyDisplayJson(s.qDisplay, nViewId, s.dVersion);
    });
}

bool CPlot3DSimulation::LoadDisplayFileDialog(qint64 nViewId)
{
    if (m_bDisplayApplied) {
        m_bDisplayApplied = false;
        return false;
    }
    return CDisplayStateFile::LoadFileDialog(this, nViewId, [this, nViewId](const SDisplayDocument& s) {
        ReadDataFromDisplayFile(s.qOverrides, s.sPath);
        return ApplyDisplayJson(s.qDisplay, nViewId, s.dVersion);
    });
}

QString CPlot3DSimulation::ResolveDataFilePath(const QString& sDisplayFolder, const QString& sDirectory,
                                               const QString& sFileName)
{
    if (sFileName.isEmpty() || QFileInfo::exists(sFileName))
        return sFileName;
    const QString sName = QFileInfo(sFileName).fileName();
    if (sName.isEmpty())
        return sFileName;
    QStringList qFolders{sDisplayFolder};
    if (!sDirectory.isEmpty())
        qFolders << sDirectory;
    for (const QString& sFolder : qFolders) {
        if (sFolder.isEmpty())
            continue;
        const QString sCandidate = QDir(sFolder).filePath(sName);
        if (QFileInfo::exists(sCandidate))
            return sCandidate;
    }
    return sFileName;
}

void CPlot3DSimulation::ReadDataFromDisplayFile(const QJsonObject& qOverrides, const QString& sDisplayPath)
{
    if (!GetGridFileList().isEmpty() || !GetGridFile().isEmpty())
        return;
    const auto fnFiles = [&](const char* szList, const char* szSingle) {
        QStringList q = Plot3DStrings(qOverrides.value(QLatin1String(szList)));
        const QString sSingle = szSingle ? qOverrides.value(QLatin1String(szSingle)).toString() : QString();
        if (q.isEmpty() && !sSingle.isEmpty())
            q << sSingle;
        const QString sFolder = QFileInfo(sDisplayPath).absolutePath();
        const QString sDirectory = GetString("Directory", QString());
        for (QString& s : q)
            s = ResolveDataFilePath(sFolder, sDirectory, s);
        return q;
    };
    const QStringList qGrids = fnFiles("dataFiles.gridFiles", "dataFiles.gridFile");
    const QStringList qQs = fnFiles("dataFiles.qFiles", "dataFiles.qFile");
    const QStringList qFunctions = fnFiles("dataFiles.functionFiles", nullptr);
    const QString sGrid = qGrids.value(0);
    if (sGrid.isEmpty() || !QFileInfo(sGrid).isFile())
        return;
    QVector<qint64> qBlocks;
    for (const QJsonValue& v : qOverrides.value(QLatin1String("dataFiles.gridFileIndexList")).toArray())
        qBlocks << (v.isDouble() ? qint64(v.toDouble()) : qint64(-1));
    if (qBlocks.isEmpty()) {
        const qint64 nBlocks = ReadPlot3DFileSetInfo(sGrid).GetIVector3DList("GridDimList", {}).size();
        for (qint64 b = 0; b < nBlocks; ++b)
            qBlocks << b;
    }
    CPlot3DDialog qDialog;
    qDialog.SetFiles(qGrids, qBlocks, qQs, qFunctions, {}, false);
    ReadFileSets(qDialog.m_qGridFilePacks, qDialog.m_qQFilePacks, qDialog.m_qFunctionFilePacks, false);
}

// ---------------------------------------------------------------- dialog branches

bool CPlot3DSimulation::ApplyDisplayFileToViews(const QString& sPath)
{
    startAction();
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId))
        if (!LoadDisplayFile(sPath, nView))
            break;
    endAction(false);
    m_bDisplayApplied = true;
    return true;
}

bool CPlot3DSimulation::ApplyRestartDocument(const CFieldViewRestartImporter& qRestart, bool bAfterRead)
{
    CFieldViewRestartImporter qCopy = qRestart;
    qCopy.SetGridFile(GetGridFile());
    qCopy.ResolveSeedCoordinates();
    QStringList qNames;
    for (const CItem* pItem : GetBlockItems())
        qNames << pItem->GetText(0);
    QJsonObject qDocument = qCopy.BuildDisplayJson(qNames, 1.0);
    QJsonObject qOverrides = qDocument.value(QLatin1String("userCustomSettings")).toObject();
    const QJsonObject qFiles = DataFileOverrides(bAfterRead);
    for (auto it = qFiles.constBegin(); it != qFiles.constEnd(); ++it)
        qOverrides.insert(it.key(), it.value());
    qDocument.insert(QLatin1String("userCustomSettings"), qOverrides);

    QString sFolder = GetString("Directory", QString());
    if (sFolder.isEmpty() && !bAfterRead && !qRestart.m_qGridFiles.isEmpty())
        sFolder = QFileInfo(qRestart.m_qGridFiles.first()).absolutePath();
    const QString sPath =
        sFolder.isEmpty() ? QString() : QString("%1%2fieldview-import~analyze.disp").arg(sFolder, QString(QDir::separator()));
    if (sPath.isEmpty() || !CDisplayStateFile::WriteJsonFile(sPath, qDocument)) {
        if (!bAfterRead)
            UserPrompt()->Warning(CPlot3DSimulation::Tr("FieldView Restart"),
                                  CPlot3DSimulation::Tr("Failed to save display file:\n%1").arg(sPath));
        return false;
    }
    startAction();
    CSelectableManager* pManager = CSelectableManager::Instance();
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId)) {
        if (!LoadDisplayFile(sPath, nView))
            break;
        if (bAfterRead)
            for (ISelectable* p : pManager->GetSelectablesByMask(nView, m_nId, 16, false))
                p->SetVisible(false, false);
    }
    endAction(false);
    m_bDisplayApplied = true;
    return true;
}
