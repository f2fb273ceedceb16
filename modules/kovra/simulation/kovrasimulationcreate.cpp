// What a Kovra simulation makes from the selection of a view and from grid
// files: boundary conditions on the selected faces and zones, grid surfaces
// over selected zones, faces and conditions, and zones over the blocks of
// PLOT3D grid files.
#include "modules/kovra/simulation/kovrasimulation.h"

#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/listdialog.h"
#include "grid/gridfiletype.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/zones/kovrabcselectable.h"
#include "modules/kovra/zones/zone.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/blockview.h"

#include <QCoreApplication>
#include <QPair>

namespace {

// A face of a zone: (zone id, face code 0-5).
using TKovraZoneFace = QPair<qint64, qint64>;

QList<ISelectable*> KovraCreateSelected(const ISimulation* pSimulation, qint64 nViewId, qint64 nMask)
{
    // The selected-selectables query also lets selectables without a kind
    // through; the filter does not.
    CSelectableManager* pManager = CSelectableManager::Instance();
    return pManager->FilterByMask(pManager->GetSelectedSelectables(nViewId, pSimulation->GetId(), nMask), nMask);
}

// The face code of a selected face or condition; -1 for one that names no
// face of its zone.
qint64 KovraSelectedFace(const ISelectable* pSelectable)
{
    const auto* pSurface = dynamic_cast<const CSurfaceSelectable*>(pSelectable);
    if (!pSurface)
        return -1;
    const qint64 nFace = pSurface->GetFaceCode();
    return nFace >= 0 && nFace <= 5 ? nFace : -1;
}

// The faces the selection stands for: every selected zone on the default
// face, then every selected face not listed yet.
QVector<TKovraZoneFace> KovraSelectedZoneFaces(const ISimulation* pSimulation, qint64 nViewId, qint64 nDefaultFace)
{
    QVector<TKovraZoneFace> qFaces;
    for (const ISelectable* p : KovraCreateSelected(pSimulation, nViewId, CZone::ZoneMask))
        qFaces.append({p->GetItemId(), nDefaultFace});
    for (const ISelectable* p : KovraCreateSelected(pSimulation, nViewId, CZone::FaceMask)) {
        const TKovraZoneFace qFace(p->GetItemId(), KovraSelectedFace(p));
        if (qFace.second != -1 && !qFaces.contains(qFace))
            qFaces.append(qFace);
    }
    return qFaces;
}

// The highest boundary-condition family ("None"); the boundary tables hold
// nine families, 0 to 8.
constexpr qint64 s_nKovraLastBCType = 8;

} // namespace

// ---------------------------------------------------------------------------
// Boundary conditions and surfaces

void CKovraSimulation::CreateBCs(qint64 nViewId, qint64 nBCType)
{
    if (nBCType < 0 || nBCType > s_nKovraLastBCType) {
        UpdateViews();
        return;
    }
    const QVector<TKovraZoneFace> qPairs =
        KovraSelectedZoneFaces(this, nViewId, GetDataDefaultFace(CPreferences::Instance()));
    if (qPairs.isEmpty()) {
        CWidgetManager::Instance()->ShowStatusMessage(QCoreApplication::translate(
            "CKovraSimulation", "No zone face is selected: select the faces to define the condition on."));
        return;
    }
    CSelectableManager* pManager = CSelectableManager::Instance();

    // Each zone of a link group gets the condition once per face, however
    // often the selection reaches it.
    QVector<TKovraZoneFace> qDone;
    for (const TKovraZoneFace& qPair : qPairs) {
        qint64 nNewBC = -1;
        for (CItem* pItem : GetItemLinkGroupEx(qPair.first, true)) {
            auto* pZone = dynamic_cast<CZone*>(pItem);
            const TKovraZoneFace qItemFace(pItem ? pItem->GetId() : -1, qPair.second);
            if (!pZone || qDone.contains(qItemFace))
                continue;
            qDone.append(qItemFace);
            const qint64 nBC = pZone->AddBC(qPair.second, nBCType, true);
            if (pZone->GetId() == qPair.first || nNewBC == -1)
                nNewBC = nBC;
        }
        if (qPairs.size() != 1)
            continue;
        // A single face: its new condition alone is selected and opened.
        if (const auto* pZone = dynamic_cast<const CZone*>(FindItem(qPair.first, -1))) {
            const QList<ISelectable*> qNew = pZone->GetBCSelectables(nViewId, nNewBC);
            if (!qNew.isEmpty()) {
                pManager->SelectSingle(nViewId, m_nId, qNew.first());
                qNew.first()->NotifyDoubleClicked();
            }
        }
        UpdateViews();
        return;
    }

    // Several faces: every condition of the type on a face reached, those
    // that were there before included.
    QList<ISelectable*> qSelection;
    for (const TKovraZoneFace& qDoneFace : qAsConst(qDone)) {
        const auto* pZone = dynamic_cast<const CZone*>(FindItem(qDoneFace.first, -1));
        if (!pZone)
            continue;
        for (qint64 nBC : pZone->GetBCIds()) {
            if (pZone->GetBCFace(nBC) != qDoneFace.second || pZone->GetBCType(nBC) != nBCType)
                continue;
            const QList<ISelectable*> qOfBC = pZone->GetBCSelectables(nViewId, nBC);
            if (!qOfBC.isEmpty() && !qSelection.contains(qOfBC.first()))
                qSelection.append(qOfBC.first());
        }
    }
    if (!qSelection.isEmpty()) {
        pManager->SetSelection(nViewId, m_nId, qSelection);
        qSelection.first()->NotifyDoubleClicked();
    }
    UpdateViews();
}

void CKovraSimulation::CreateSurfaces(qint64 nViewId)
{
    struct SKovraNewSurface
    {
        TKovraZoneFace qFace;
        IVector3D nMin{-1, -1, -1};
        IVector3D nMax{-1, -1, -1};
    };
    QVector<SKovraNewSurface> qEntries;
    for (const TKovraZoneFace& qFace :
         KovraSelectedZoneFaces(this, nViewId, GetDataDefaultFace(CPreferences::Instance())))
        qEntries.append({qFace, IVector3D(-1, -1, -1), IVector3D(-1, -1, -1)});
    // A surface over a condition covers the condition's range.
    for (const ISelectable* p : KovraCreateSelected(this, nViewId, CZone::BCMask)) {
        const auto* pBC = dynamic_cast<const CKovraBCSelectable*>(p);
        const qint64 nFace = KovraSelectedFace(p);
        if (pBC && nFace != -1)
            qEntries.append({TKovraZoneFace(p->GetItemId(), nFace), pBC->GetRangeMinIJK(), pBC->GetRangeMaxIJK()});
    }

    QList<ISelectable*> qMade;
    for (const SKovraNewSurface& sEntry : qAsConst(qEntries)) {
        const CItem* pZone = FindItem(sEntry.qFace.first, -1);
        if (!pZone || pZone->GetType() != 0)
            continue;
        qMade.append(CBlockView::NewFaceSurface(this, nViewId, CZone::SurfaceMask, sEntry.qFace.first,
                                                int(sEntry.qFace.second), sEntry.nMin, sEntry.nMax));
    }
    CBlockView::SelectNew(this, nViewId, qMade);
}

// ---------------------------------------------------------------------------
// Zones from grid files

bool CKovraSimulation::ImportPlot3DGrids()
{
    const QStringList qFiles = UserPrompt()->GetOpenFileNames(
        QCoreApplication::translate("CKovraSimulation", "Select grid file(s)"), FirstDialogDirectory(QString()),
        QCoreApplication::translate("CKovraSimulation", "Grid Files (*.xyz *.x);; All Files (*)"));
    if (qFiles.isEmpty())
        return false;

    // Every file and block is settled before the first zone is made.
    QVector<QVector<IVector3D>> qDimensions;
    QVector<QVector<qint64>> qBlocks;
    for (const QString& sFile : qFiles)
        qDimensions.append(ReadGridDimensions(sFile));
    if (qFiles.size() == 1) {
        const QVector<qint64> qChosen = SelectGridFromFile(qFiles.first());
        if (qChosen.isEmpty())
            return false;
        for (qint64 nBlock : qChosen)
            if (nBlock < 0 || nBlock >= qDimensions.first().size())
                return false;
        qBlocks.append(qChosen);
    } else {
        for (const QVector<IVector3D>& qFileDimensions : qAsConst(qDimensions)) {
            if (qFileDimensions.isEmpty())
                return false;
            QVector<qint64> qAll;
            for (int n = 0; n < qFileDimensions.size(); ++n)
                qAll.append(n);
            qBlocks.append(qAll);
        }
    }

    QVector<qint64> qNewZones;
    for (int nFile = 0; nFile < qFiles.size(); ++nFile)
        for (qint64 nBlock : qAsConst(qBlocks[nFile])) {
            const qint64 nId = CreateZoneFromGrid(qFiles[nFile], nBlock, qDimensions[nFile][int(nBlock)]);
            if (nId == -1) {
                for (qint64 nMade : qAsConst(qNewZones))
                    RemoveItem(nMade, -1);
                return false;
            }
            qNewZones.append(nId);
        }

    for (qint64 nId : qAsConst(qNewZones)) {
        const QVector<CItem*> qGroup = GetItemLinkGroupEx(nId, true);
        if (qGroup.size() > 1 && qGroup.first()->GetId() != nId)
            FindItem(nId, -1)->CopyLinkedDataFrom(qGroup.first());
    }
    for (qint64 nId : qAsConst(qNewZones)) {
        auto* pZone = dynamic_cast<CZone*>(FindItem(nId, -1));
        if (!pZone)
            continue;
        pZone->UpdateIsRHS();
        pZone->CreateMainSelectable(-1);
    }
    UpdateViews();
    return true;
}
