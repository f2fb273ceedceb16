// What a PLOT3D simulation does with the selection of a view: the predicates
// that enable the commands, growing a face selection, deleting and
// duplicating, and making surfaces, coordinate surfaces, iso-surfaces,
// extreme points and streamlines from it.
#include "modules/plot3d/plot3dsimulation.h"

#include "analysis/planeintersector.h"
#include "core/item.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "core/waitcursor.h"
#include "mainwindow/widgetmanager.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/faceadjacency.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/blockview.h"
#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QPair>
#include <QVector>

namespace {

// Selectable masks of a PLOT3D simulation.
constexpr qint64 s_nSurfaceMask = 1;
// Each kind has a bit of its own, so kinds can be combined with | into one query. The module uses
// the same numbers as plain literals when it enables its actions, so both places must change
// together.
constexpr qint64 s_nCoordinateSurfaceMask = 2;
constexpr qint64 s_nIsoSurfaceMask = 4;
constexpr qint64 s_nFaceMask = 8;
constexpr qint64 s_nBlockMask = 16;
constexpr qint64 s_nExtremePointMask = 32;

// A mask of -1 has every bit set and so asks for all kinds at once.
QList<ISelectable*> Plot3DSelected(qint64 nViewId, qint64 nSimulationId, qint64 nMask)
{
    return CSelectableManager::Instance()->GetSelectedSelectables(nViewId, nSimulationId, nMask);
}

// Opens the dock of a new selectable, makes it the selection and redraws.
void Plot3DShowNew(ISimulation* pSimulation, qint64 nViewId, ISelectable* pSelectable)
{
    pSelectable->NotifyDoubleClicked();
    CSelectableManager::Instance()->SelectSingle(nViewId, pSimulation->GetId(), pSelectable);
}

} // namespace

// ---------------------------------------------------------------- predicates

bool CPlot3DSimulation::IsSelectionCompatible(qint64 nViewId) const
{
    const QList<ISelectable*> qSelection = Plot3DSelected(nViewId, m_nId, -1);
    if (qSelection.isEmpty())
        return false;
    // A face always rules the selection out. A single item of another kind is accepted, and
    // several only if all are blocks: one iso-surface or three blocks give true, two iso-surfaces
    // give false.
    for (const ISelectable* p : qSelection)
        if (p->GetMask() == s_nFaceMask || (qSelection.size() > 1 && p->GetMask() != s_nBlockMask))
            return false;
    return true;
}

// Accepts several items of any one kind except faces, so two iso-surfaces pass here although
// IsSelectionCompatible refuses them. Testing only the first item for a face is enough, as the
// loop demands the same mask of the rest.
bool CPlot3DSimulation::IsSelectionSameKind(qint64 nViewId) const
{
    const QList<ISelectable*> qSelection = Plot3DSelected(nViewId, m_nId, -1);
    if (qSelection.isEmpty() || qSelection.first()->GetMask() == s_nFaceMask)
        return false;
    for (const ISelectable* p : qSelection)
        if (p->GetMask() != qSelection.first()->GetMask())
            return false;
    return true;
}

// True as soon as one such item is selected, whatever else is. Extreme points count as well;
// streamlines do not, so a streamline alone gives false.
bool CPlot3DSimulation::IsSurfaceSelection(qint64 nViewId) const
{
    return !Plot3DSelected(nViewId, m_nId, s_nSurfaceMask | s_nCoordinateSurfaceMask | s_nIsoSurfaceMask |
                                               s_nExtremePointMask)
                .isEmpty();
}

bool CPlot3DSimulation::IsBlockSelection(qint64 nViewId) const
{
    return !GetSelectedBlockSelectables(nViewId).isEmpty();
}

QList<ISelectable*> CPlot3DSimulation::GetSelectedBlockSelectables(qint64 nViewId) const
{
    return Plot3DSelected(nViewId, m_nId, s_nBlockMask);
}

void CPlot3DSimulation::UpdateSelection(qint64 nViewId)
{
    if (!IsSelectionCompatible(nViewId))
        return;
    const QList<ISelectable*> qSelection = Plot3DSelected(nViewId, m_nId, -1);
    // Sends the manager's double-click signal for the whole selection, so that a menu command has
    // the same effect as a double click on the items.
    emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(qSelection.toVector());
}

// ---------------------------------------------------------------- faces

void CPlot3DSimulation::RefreshDerivedSelectables(qint64 nViewId)
{
    // Grows the selection to adjacent faces, choosing among the faces of this simulation in the
    // view. With no face selected it returns early, leaving a selection of other kinds untouched.
    CSelectableManager* pManager = CSelectableManager::Instance();
    const QList<ISelectable*> qSelected = Plot3DSelected(nViewId, m_nId, s_nFaceMask);
    if (qSelected.isEmpty())
        return;
    const QList<ISelectable*> qAll = pManager->GetSelectablesByMask(nViewId, m_nId, s_nFaceMask, false);
    pManager->SetSelection(nViewId, m_nId, GrowAdjacentFaces(qSelected, qAll));
}

// ---------------------------------------------------------------- delete

void CPlot3DSimulation::DeleteSelectedItems(qint64 nViewId)
{
    // A view id of -1 means all views that show the simulation. The method calls itself once for
    // each of them with the actual id.
    if (nViewId == -1) {
        for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId))
            DeleteSelectedItems(nView);
        return;
    }
    CBlockView::DeleteSelected(this, nViewId, GetBlockViewKinds());
}

// ---------------------------------------------------------------- duplicate

void CPlot3DSimulation::DuplicateSelectedItems(qint64 nViewId)
{
    // Blocks take precedence: surfaces are duplicated only if the selection yields no block item.
    // With both selected, only the blocks are copied.
    const QVector<qint64> qIds = GetSelectedTopLevelItemIds(GetSelectedBlockSelectables(nViewId));
    if (qIds.isEmpty()) {
        DuplicateSelectedSurfaces(nViewId);
        return;
    }
    for (qint64 nId : qIds)
        DuplicateItem(nId, false);
}

void CPlot3DSimulation::DuplicateSelectedSurfaces(qint64 nViewId)
{
    // Covers plain surfaces only; coordinate surfaces and iso-surfaces have other masks and are
    // not cloned.
    const QList<ISelectable*> qSurfaces = Plot3DSelected(nViewId, m_nId, s_nSurfaceMask);
    if (qSurfaces.isEmpty())
        return;
    ISelectable* pLast = nullptr;
    for (ISelectable* p : qSurfaces)
        pLast = p->Clone(nViewId, p->GetItemId());
    // The dock is opened for a single copy only, as it would be unclear which of several to show.
    // The redraw below is done in either case.
    if (qSurfaces.size() == 1 && pLast)
        Plot3DShowNew(this, nViewId, pLast);
    CWidgetManager::Instance()->RedrawViewers(nViewId, false, true);
}

// ---------------------------------------------------------------- creators

void CPlot3DSimulation::CreateSurfacesFromSelection(qint64 nViewId)
{
    // A block has no chosen face, so its surface starts on the preferred one; face code 4 applies
    // when the preference is not set.
    const qint64 nDefaultFace = CPreferences::Instance().GetInt("Data.DefaultFace", 4);
    QVector<QPair<qint64, qint64>> qFaces;
    for (ISelectable* p : Plot3DSelected(nViewId, m_nId, s_nBlockMask))
        qFaces.append({p->GetItemId(), nDefaultFace});
    // Selected faces join the list unless the same item and face are already there. If block item
    // 7 is selected along with its face 4, and 4 is the default, one surface results, not two. The
    // code -1 only fills the pair when the cast fails; the test of pFace keeps it out of the list.
    for (ISelectable* p : Plot3DSelected(nViewId, m_nId, s_nFaceMask)) {
        const auto* pFace = dynamic_cast<CFaceSelectable*>(p);
        const QPair<qint64, qint64> qFace(p->GetItemId(), pFace ? pFace->GetFaceCode() : -1);
        if (pFace && !qFaces.contains(qFace))
            qFaces.append(qFace);
    }
    // The new surfaces are gathered first and selected together at the end, so the loops above
    // read a selection that is not yet changed.
    QList<ISelectable*> qMade;
    for (const QPair<qint64, qint64>& qFace : qFaces)
        qMade.append(CBlockView::NewFaceSurface(this, nViewId, s_nSurfaceMask, qFace.first, int(qFace.second)));
    CBlockView::SelectNew(this, nViewId, qMade);
}

// The work is done by CBlockView, which is given the kinds of this simulation, as for deletion;
// the three creators below follow the same pattern. The id it reports is passed on to the caller.
qint64 CPlot3DSimulation::CreateCoordinateSurface(qint64 nViewId, bool bSelect)
{
    return CBlockView::CreateCoordinateSurface(this, nViewId, bSelect, GetBlockViewKinds());
}

qint64 CPlot3DSimulation::CreateIsoSurface(qint64 nViewId, bool bSelect)
{
    return CBlockView::CreateIsoSurface(this, nViewId, bSelect, GetBlockViewKinds());
}

qint64 CPlot3DSimulation::CreateStreamline(qint64 nViewId, bool bSelect)
{
    return CBlockView::CreateStreamline(this, nViewId, bSelect, GetBlockViewKinds());
}

qint64 CPlot3DSimulation::CreateExtremePoint(qint64 nViewId, bool bSelect)
{
    return CBlockView::CreateExtremePoint(this, nViewId, bSelect, GetBlockViewKinds());
}
