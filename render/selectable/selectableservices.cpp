/*
 * Answers the questions selectables ask of the rest of the program. Apart from the creation notice
 * to the panel, a request goes first to the replaceable function held in one shared
 * SSelectableServices object, and only when that is empty to the simulation, module, widget, panel
 * or grid owner, looked up afresh on the call. A lookup that finds no simulation, module or panel
 * ends in a neutral result instead of an error. InstallSelectableServices works the other way
 * round: it fills in functions through which grid matching and the viewers reach selectables and
 * grids, so it has to run before those are used.
 */
#include "render/selectable/selectableservices.h"

#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/widgetmanager.h"
#include "analysis/planeintersector.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/viewerservices.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <cfloat>

SSelectableServices& SelectableServices()
{
    // Built on the first call and shared from then on. Only that construction is guarded by the
    // language; assigning the function members is not synchronised, so they should be set before
    // other threads read them.
    static SSelectableServices s_sServices;
    return s_sServices;
}

qint64 SSelectableServices::FindItemIdByKey(qint64 nSimulationId, const QByteArray& qKey) const
{
    // Tested ahead of the installed function, so a replacement is never asked about an empty key.
    if (qKey.isEmpty())
        return -1;
    if (m_fnFindItemIdByKey)
        return m_fnFindItemIdByKey(nSimulationId, qKey);
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    return pSimulation ? pSimulation->FindItemIdByKey(qKey) : -1;
}

namespace {

// Goes from simulation to module id to the entry in the module list. Null covers both a missing
// simulation and an unlisted module, so callers need a single check.
IModuleInterface* ModuleOf(qint64 nSimulationId)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    return pSimulation ? CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId())
                       : nullptr;
}

} // namespace

QByteArray SSelectableServices::SimulationIdentity(qint64 nSimulationId) const
{
    if (m_fnSimulationIdentity)
        return m_fnSimulationIdentity(nSimulationId);
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    return pSimulation ? pSimulation->GetIdentity() : QByteArray();
}

void SSelectableServices::UpdateViews(qint64 nSimulationId) const
{
    // The return keeps an installed function from being followed by the simulation's own update.
    if (m_fnUpdateViews) {
        m_fnUpdateViews(nSimulationId);
        return;
    }
    if (ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId))
        pSimulation->UpdateViews();
}

QString SSelectableServices::ItemTypeName(qint64 nSimulationId, qint64 nType) const
{
    if (m_fnItemTypeName)
        return m_fnItemTypeName(nSimulationId, nType);
    const IModuleInterface* pModule = ModuleOf(nSimulationId);
    return pModule ? pModule->GetItemTypeName(nType) : QString();
}

qint64 SSelectableServices::ToggleMask(qint64 nSimulationId) const
{
    if (m_fnToggleMask)
        return m_fnToggleMask(nSimulationId);
    const IModuleInterface* pModule = ModuleOf(nSimulationId);
    // As a bit mask, -1 has every bit set, so a caller testing a single bit finds it on when no
    // module answers.
    return pModule ? pModule->GetToggleMask(nSimulationId) : -1;
}

void SSelectableServices::RedrawViewers(qint64 nViewId) const
{
    if (m_fnRedrawViewers)
        m_fnRedrawViewers(nViewId);
    else
        CWidgetManager::Instance()->RedrawViewers(nViewId, false, true);
}

namespace {

// Null for a null selectable as well as for a pair without a panel, which lets the callers below
// test only the result.
CItemPanel* PanelOf(const ISelectable* p)
{
    return p ? CSimulationManager::Instance()->GetItemPanel(p->GetViewId(), p->GetSimulationId()) : nullptr;
}

} // namespace

void SSelectableServices::PanelUpdateSelection(qint64 nViewId, qint64 nSimulationId) const
{
    if (m_fnPanelUpdateSelection)
        m_fnPanelUpdateSelection(nViewId, nSimulationId);
    else if (CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(nViewId, nSimulationId))
        pPanel->UpdateSelection();
}

void SSelectableServices::PanelRefreshRow(ISelectable* p, bool bTexts) const
{
    // The installed function receives p as it is; the null check in PanelOf covers only the panel
    // branch.
    if (m_fnPanelRefreshRow)
        m_fnPanelRefreshRow(p, bTexts);
    else if (CItemPanel* pPanel = PanelOf(p)) {
        if (bTexts)
            pPanel->UpdateRow(p);
        else
            pPanel->UpdateRowPreview(p);
    }
}

void SSelectableServices::PanelSelectableCreated(ISelectable* p) const
{
    // No function can replace this step, so it reaches the real panel even where the deletion
    // below is redirected.
    if (CItemPanel* pPanel = PanelOf(p))
        pPanel->SlotSelectableCreated(p);
}

void SSelectableServices::PanelSelectableDeleted(ISelectable* p) const
{
    if (m_fnPanelSelectableDeleted)
        m_fnPanelSelectableDeleted(p);
    else if (CItemPanel* pPanel = PanelOf(p))
        pPanel->SlotSelectableDeleted(p);
}

bool SSelectableServices::PanelAllSelectablesDeleted(qint64 nViewId, qint64 nSimulationId) const
{
    // A replacement expects to hear of deletions one by one, so the bulk shortcut is declined and
    // the caller must still report each selectable.
    if (m_fnPanelSelectableDeleted)
        return false;
    CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(nViewId, nSimulationId);
    // Without a panel there are no rows to drop, which counts as done.
    return !pPanel || pPanel->LetGoOfAllRows();
}

IGrid* SSelectableServices::GetGridPack(qint64 nSimulationId, qint64 nItemId, double dTime) const
{
    if (m_fnGetGridPack)
        return m_fnGetGridPack(nSimulationId, nItemId, dTime);
    return CGridManager::Instance()->getGridPack(nSimulationId, nItemId, dTime);
}

IGrid* SSelectableServices::GetGrid(qint64 nSimulationId, qint64 nItemId, qint64 nInnerId, double dTime) const
{
    // The arguments pass through unchanged, including the -1 inner id and -1.0 time that the
    // streamline code uses.
    if (m_fnGetGrid)
        return m_fnGetGrid(nSimulationId, nItemId, nInnerId, dTime);
    return CGridManager::Instance()->getGrid(nSimulationId, nItemId, nInnerId, dTime);
}

QPair<double, double> SSelectableServices::VariableValueRange(qint64 nVariableId, qint64 nViewId,
                                                              qint64 nSimulationId) const
{
    if (m_fnVariableValueRange && nVariableId != -1)
        return m_fnVariableValueRange(nVariableId, nViewId, nSimulationId);
    // An inverted range, lower bound above upper, stands for no values. Widening it with min and
    // max by a first value of 3.0 gives (3.0, 3.0); a caller using it directly has to check the
    // order first.
    return qMakePair(DBL_MAX, -DBL_MAX);
}

// Assignment replaces whatever these members held, so a replacement meant to last must be set
// afterwards. The lambdas capture nothing and stay valid as long as the service objects.
void InstallSelectableServices()
{
    // Block faces meet where an edge of one lies along an edge of the other.
    SelectableServices().m_fnMatchFaceEdges = [](IGrid* pGrid, int nFace, int nEdge, IGrid* pOther, int nOtherFace,
                                                 int nOtherEdge) {
        return pGrid && pGrid->SharesFaceEdge(nFace, nEdge, pOther, nOtherFace, nOtherEdge);
    };
    // The drawables' owner relations and flags are installed with the
    // selectable class itself (selectable.cpp).
    ViewerServices().m_fnClearPreview = [](qint64 nViewId) {
        // The loop walks its own list, so it does not depend on the manager's container staying
        // unchanged while SetPreview runs.
        const QList<ISelectable*> qSelectables = CSelectableManager::Instance()->GetViewSelectables(nViewId);
        for (ISelectable* p : qSelectables)
            if (p->IsPreview())
                p->SetPreview(false);
    };
    // The overlays mark the smallest and largest value of every shown
    // extreme point and name the plane of a coordinate surface in legends.
    ViewerServices().m_fnExtremeMarks = [](ISelectable* p, SExtremeMarks& sMarks) {
        const CExtremePointSelectable* pExtreme = dynamic_cast<CExtremePointSelectable*>(p);
        // False means another kind of selectable, with sMarks left untouched.
        if (!pExtreme)
            return false;
        sMarks.m_bShown = pExtreme->IsShown();
        sMarks.m_bShowMin = pExtreme->IsShowMin();
        sMarks.m_bShowMax = pExtreme->IsShowMax();
        sMarks.m_bShowLabel = pExtreme->IsShowLabel();
        sMarks.m_qMinColor = pExtreme->GetMinColor();
        sMarks.m_qMaxColor = pExtreme->GetMaxColor();
        // Starting at the opposite limits lets the first valid result win. The has-flags are only
        // raised here, so the caller must pass marks in which they start out false.
        double dMin = DBL_MAX, dMax = -DBL_MAX;
        for (const SScalarExtreme& s : pExtreme->GetResults()) {
            // An index of -1 marks a result without a minimum, whatever its value says. With
            // minima 4 (index 7), 2 (index -1) and 3 (index 0), the 2 is skipped and the point of
            // 3 is kept; on a tie the earlier result stays.
            if (s.minIndex != -1 && s.minValue < dMin) {
                dMin = s.minValue;
                sMarks.m_dMinPoint = s.minPoint;
                sMarks.m_bHasMin = true;
            }
            if (s.maxIndex != -1 && s.maxValue > dMax) {
                dMax = s.maxValue;
                sMarks.m_dMaxPoint = s.maxPoint;
                sMarks.m_bHasMax = true;
            }
        }
        return true;
    };
    ViewerServices().m_fnCoordinatePlane = [](ISelectable* p, DVector3D& dNormal, double& dValue) {
        const CCoordinateSurfaceSelectable* pSurface = dynamic_cast<CCoordinateSurfaceSelectable*>(p);
        if (!pSurface)
            return false;
        // Cleared first because a coordinate surface without an intersector still returns true;
        // the zero normal is how the caller can tell that no plane is known.
        dNormal = DVector3D(0, 0, 0);
        dValue = 0.0;
        if (const CPlaneIntersector* pIntersector = pSurface->GetPlaneIntersector()) {
            dNormal = pIntersector->GetNormal();
            dValue = pIntersector->GetValue();
        }
        return true;
    };
}
