// What a Tirsa or Grusk simulation does with the selection of a view: the
// predicates that enable the commands, deleting and duplicating, making
// coordinate surfaces, ISO surfaces, extreme points and streamlines, and
// setting up the views once results are loaded.
#include "simulation/unstructured/unssimulation.h"

#include "core/item.h"
#include "render/drawable/drawable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/blockview.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsbcselectable.h"
#include "solution/variablemanager.h"

#include <QDir>

#include <algorithm>

namespace {

// Selectable masks of the unstructured simulations.
constexpr qint64 s_nUnsBlockMask = 1;
// The masks are single bits, so several kinds can be joined with | into one query.
constexpr qint64 s_nUnsBCMask = 2;
constexpr qint64 s_nUnsCoordinateSurfaceMask = 4;
constexpr qint64 s_nUnsIsoSurfaceMask = 8;
constexpr qint64 s_nUnsExtremePointMask = 16;
constexpr qint64 s_nUnsLogMask = 32;

// A mask of -1 has all bits set, which is how the predicates below ask for a selection of whatever
// kind.
QList<ISelectable*> UnsSelected(qint64 nViewId, qint64 nSimulationId, qint64 nMask)
{
    return CSelectableManager::Instance()->GetSelectedSelectables(nViewId, nSimulationId, nMask);
}

// Whether a BC face is a wall: its block's "BC.<index>.BCType" is 0.
bool IsUnsWallFace(const CItem* pBlock, const ISelectable* pFace)
{
    // The cast gives null for a face of another class, and the result is then false, as it is
    // without a block. A BC with no stored type reads as 0 and so counts as a wall.
    const auto* pBC = dynamic_cast<const CUnsBCSelectable*>(pFace);
    return pBlock && pBC && pBlock->GetInt(QString("BC.%1.BCType").arg(pBC->GetBCIndex()), 0) == 0;
}

} // namespace

// ---------------------------------------------------------------- predicates

bool CUnsSimulation::IsSelectionCompatible(qint64 nViewId) const
{
    return UnsSelected(nViewId, m_nId, -1).size() == 1;
}

// Compares every mask with the first one: an empty selection is refused, a single item passes, and
// masks 4, 4, 8 fail at the third.
bool CUnsSimulation::IsSelectionSameKind(qint64 nViewId) const
{
    const QList<ISelectable*> qSelection = UnsSelected(nViewId, m_nId, -1);
    if (qSelection.isEmpty())
        return false;
    for (const ISelectable* p : qSelection)
        if (p->GetMask() != qSelection.first()->GetMask())
            return false;
    return true;
}

bool CUnsSimulation::IsSurfaceSelection(qint64 nViewId) const
{
    // The three bits combine to 28 (4 + 8 + 16), so one selected surface or extreme point is
    // enough, whatever else is selected with it.
    return !UnsSelected(nViewId, m_nId, s_nUnsCoordinateSurfaceMask | s_nUnsIsoSurfaceMask | s_nUnsExtremePointMask)
                .isEmpty();
}

bool CUnsSimulation::IsBlockSelection(qint64 nViewId) const
{
    return !GetSelectedBlockSelectables(nViewId).isEmpty();
}

QList<ISelectable*> CUnsSimulation::GetSelectedBlockSelectables(qint64 nViewId) const
{
    return UnsSelected(nViewId, m_nId, s_nUnsBlockMask);
}

// Reports the selection as if it had been double-clicked, but only when it is exactly one item.
// With none or several, nothing is emitted.
void CUnsSimulation::UpdateSelection(qint64 nViewId)
{
    const QList<ISelectable*> qSelection = UnsSelected(nViewId, m_nId, -1);
    if (qSelection.size() == 1)
        emit CSelectableManager::Instance()->SignalSelectableDoubleClicked(qSelection.toVector());
}

// ---------------------------------------------------------------- delete, duplicate

void CUnsSimulation::DeleteSelectedItems(qint64 nViewId)
{
    // A view id of -1 stands for all views of this simulation: the function calls itself once per
    // view and leaves before the single-view step.
    if (nViewId == -1) {
        for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId))
            DeleteSelectedItems(nView);
        return;
    }
    CBlockView::DeleteSelected(this, nViewId, GetBlockViewKinds());
}

void CUnsSimulation::DuplicateSelectedItems(qint64 nViewId)
{
    // The ids are gathered once, before the first copy is made, so copies created in the loop are
    // not duplicated in turn. Only selected blocks count; selected surfaces are ignored.
    for (qint64 nId : GetSelectedTopLevelItemIds(GetSelectedBlockSelectables(nViewId)))
        DuplicateItem(nId, false);
}

// ---------------------------------------------------------------- creators

qint64 CUnsSimulation::CreateCoordinateSurface(qint64 nViewId, bool bSelect)
{
    return CBlockView::CreateCoordinateSurface(this, nViewId, bSelect, GetBlockViewKinds());
}

qint64 CUnsSimulation::CreateISOSurface(qint64 nViewId, bool bSelect)
{
    return CBlockView::CreateIsoSurface(this, nViewId, bSelect, GetBlockViewKinds());
}

qint64 CUnsSimulation::CreateExtremePoint(qint64 nViewId, bool bSelect)
{
    return CBlockView::CreateExtremePoint(this, nViewId, bSelect, GetBlockViewKinds());
}

qint64 CUnsSimulation::CreateStreamline(qint64 nViewId, bool bSelect)
{
    return CBlockView::CreateStreamline(this, nViewId, bSelect, GetBlockViewKinds());
}

// ---------------------------------------------------------------- analysis views

bool CUnsSimulation::PrepareAnalysisViews(bool bCreateVariables, bool bLoadDisplay)
{
    // The current directory belongs to the whole process, so relative paths used anywhere after
    // this resolve against the simulation's directory.
    const QString sDirectory = GetString("Directory", QString());
    if (!sDirectory.isEmpty())
        QDir::setCurrent(sDirectory);
    if (bCreateVariables) {
        // Unavailable variables go first, then both default sets are created, the second with its
        // own prefix.
        CVariableManager::Instance()->RemoveUnavailableVariables(m_nId);
        CreateDefaultVariables(QString());
        CreateDefaultVariables("VUREDUV-");
    }
    // Runs before the loop below collects the selectables of each view.
    UpdateViewItems(-1, -1);
    QVector<qint64> qViews = CSimulationManager::Instance()->GetViewerIdsOfSimulation(m_nId);
    std::sort(qViews.begin(), qViews.end());
    // Looked up once for all views. An empty directory ends the test early, so no folder path is
    // built from it.
    const bool bHasDisplayFiles =
        !sDirectory.isEmpty() &&
        !QDir(CDisplayStateFile::DisplayFolder(sDirectory)).entryList({"*.disp"}, QDir::Files).isEmpty();
    for (qint64 nView : qViews) {
        const QList<ISelectable*> qSelectables = CSelectableManager::Instance()->GetSelectables(nView, m_nId);
        QList<ISelectable*> qHidden;
        for (ISelectable* p : qSelectables) {
            const qint64 nMask = p->GetMask();
            if (nMask == s_nUnsLogMask)
                continue;
            // Common starting state for everything but the log selectables, which were skipped
            // above; the branches below then decide on visibility by kind.
            p->SetDisplayType(2, false);
            p->SetDrawContours(false, false);
            if (nMask == s_nUnsBCMask) {
                const bool bWall = IsUnsWallFace(FindItem(p->GetItemId(), -1), p);
                p->SetVisible(bWall, false);
                if (bWall)
                    ApplyItemDisplayType(p);
            } else if (nMask == s_nUnsCoordinateSurfaceMask || nMask == s_nUnsIsoSurfaceMask ||
                       nMask == s_nUnsExtremePointMask) {
                // Surfaces and extreme points are hidden only when a saved display is asked for;
                // otherwise they keep their visibility.
                if (bLoadDisplay)
                    p->SetVisible(false, false);
            } else {
                qHidden << p;
            }
        }
        // Blocks and streamlines hide their own drawables only: a block's
        // drawables list its faces', which keep what was set above.
        for (ISelectable* p : qHidden) {
            if (auto* pOwner = dynamic_cast<CSelectable*>(p)) {
                for (IDrawable* pDrawable : pOwner->GetOwnDrawables())
                    pDrawable->SetVisible(false);
            } else {
                p->SetVisible(false, false);
            }
        }
        // Comes last in each view, since the defaults set above would otherwise overwrite what the
        // display file brings.
        if (bLoadDisplay && bHasDisplayFiles)
            LoadDisplayFileDialog(nView);
    }
    return true;
}

// Resets the faces of one block in the given views: walls get the item's display type, other faces
// are hidden. An unknown item changes nothing.
void CUnsSimulation::ApplyBCDisplay(const QVector<qint64>& qViewIds, qint64 nItemId, const QVector<qint64>& qIndexes)
{
    const CItem* pBlock = FindItem(nItemId, -1);
    if (!pBlock)
        return;
    CSelectableManager* pManager = CSelectableManager::Instance();
    for (qint64 nView : qViewIds)
        for (ISelectable* p : pManager->GetSelectablesOfItem(nView, m_nId, nItemId, s_nUnsBCMask)) {
            const auto* pBC = dynamic_cast<const CUnsBCSelectable*>(p);
            // An empty index list means all BCs of the block; with indexes 2 and 5, only faces
            // carrying one of those are touched.
            if (!pBC || (!qIndexes.isEmpty() && !qIndexes.contains(pBC->GetBCIndex())))
                continue;
            if (IsUnsWallFace(pBlock, p))
                ApplyItemDisplayType(p);
            else
                p->SetVisible(false, false);
        }
}
