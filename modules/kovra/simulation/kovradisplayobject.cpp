// Zones made from grid blocks, the derived selectables a Kovra simulation
// makes in a view, and the display object of a view read back into it.
#include "modules/kovra/simulation/kovrasimulation.h"

#include "grid/gridmanager.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/simulation/kovraviewkinds.h"
#include "modules/kovra/phantoms/phantom.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/blockview.h"

#include <QJsonObject>

// The kinds the shared block-view code needs of a Kovra simulation: bodies
// are what a new coordinate surface or extreme point falls back to, and
// display objects name any item.
SBlockViewKinds KovraViewKinds(CKovraSimulation* pSimulation)
{
    SBlockViewKinds s;
    s.nBlockMask = 256;
    s.nCutFallbackItemType = 1;
    // Formations, bodies, zones, boundary conditions, grid and coordinate
    // surfaces.
    s.nExtremeSubjectMask = 512 | 256 | 128 | 16 | 1 | 2;
    s.sDerived = SDerivedSelectableMasks::ForModule(CKovraSimulation::ModuleId);
    s.sDerived.fnCreate = [pSimulation](DerivedSelectableKind_e eKind, qint64 nViewId) -> qint64 {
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
    // Only zones, phantoms, forcings and vertices keep a display state; the
    // record keeps its streamlines right after the planes.
    s.fnBlocks = [pSimulation]() { return pSimulation->GetDisplayItems(); };
    s.bStreamlinesAfterPlanes = true;
    // A stored range clamps the plane value into it, a reversed one to its
    // minimum; a range that was never set ((0, 0)) keeps the value.
    s.bClampReversedRange = true;
    // Zones, forcings and phantoms read their states with the file's version.
    s.fnSetViewState = [](CItem* pItem, const QByteArray& qState, qint64 nViewId, double dVersion) {
        if (auto* pZone = dynamic_cast<CZone*>(pItem))
            pZone->SetViewState(qState, nViewId, dVersion);
        else if (auto* pForcing = dynamic_cast<CForcing*>(pItem))
            pForcing->SetViewState(qState, nViewId, dVersion);
        else if (auto* pPhantom = dynamic_cast<CPhantom*>(pItem))
            pPhantom->SetViewState(qState, nViewId, dVersion);
        else
            pItem->SetViewState(nViewId, qState);
    };
    s.fnReadDisplayState = [](CItem* pItem, const QJsonObject& qState, qint64 nViewId, double dVersion) {
        if (auto* pZone = dynamic_cast<CZone*>(pItem))
            pZone->ReadDisplayState(qState, nViewId, dVersion);
        else if (auto* pForcing = dynamic_cast<CForcing*>(pItem))
            pForcing->ReadDisplayState(qState, nViewId, dVersion);
        else if (auto* pPhantom = dynamic_cast<CPhantom*>(pItem))
            pPhantom->ReadDisplayState(qState, nViewId, dVersion);
        else
            pItem->ReadDisplayState(qState, nViewId);
    };
    return s;
}

qint64 CKovraSimulation::CreateZoneFromGrid(const QString& sFile, qint64 nBlock, const IVector3D& nDimensions)
{
    const qint64 nId = CreateItem(0, 0, false, -1, -1, 0);
    CItem* pZone = nId == -1 ? nullptr : FindItem(nId, -1);
    if (!pZone)
        return -1;
    SetGridAbsoluteFileName(*pZone, sFile);
    pZone->SetInt(QStringLiteral("Grid.FileIndex"), nBlock, -1);
    pZone->SetGridDimensions(nDimensions);
    CGridManager::Instance()->addStructuredGrid(m_nId, nId, pZone->GetInnerId(), sFile, nBlock, -1.0, nDimensions,
                                                IVector3D(1, 1, 1));
    return nId;
}

qint64 CKovraSimulation::CreateStreamline(qint64 nViewId, bool bOpen)
{
    return CBlockView::CreateStreamline(this, nViewId, bOpen, KovraViewKinds(this));
}

qint64 CKovraSimulation::CreateIsoSurface(qint64 nViewId, bool bOpen)
{
    return CBlockView::CreateIsoSurface(this, nViewId, bOpen, KovraViewKinds(this));
}

qint64 CKovraSimulation::CreateCoordinateSurface(qint64 nViewId, bool bOpen)
{
    return CBlockView::CreateCoordinateSurface(this, nViewId, bOpen, KovraViewKinds(this));
}

qint64 CKovraSimulation::CreateExtremePoint(qint64 nViewId, bool bOpen)
{
    return CBlockView::CreateExtremePoint(this, nViewId, bOpen, KovraViewKinds(this));
}

bool CKovraSimulation::ReadDisplayObject(const QJsonObject& qDisplay, qint64 nViewId, double dVersion)
{
    return CBlockView::ApplyDisplayJson(this, qDisplay, nViewId, dVersion, KovraViewKinds(this));
}
