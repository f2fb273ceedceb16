#pragma once
// The narrow seam through which selectables and the plane intersector reach
// the parts of the program that are built around them: the simulation
// manager's view times, simulation identities and views, the module
// registry, the item panel and the main window, the grid and solution
// managers and the variables. A function that is set wins; an unset one
// goes to the owning subsystem where it offers the service (simulations,
// module registry, widget manager, item panels, grid manager), and otherwise gives the
// neutral answer (no time, no solution, no variable, nothing to refresh).

#include <QByteArray>
#include <QPair>
#include <QString>

#include <functional>

class IDrawable;
class IGrid;
class ISelectable;
struct DVector3D;
struct IVector3D;
class ISolution;

struct SSelectableServices
{
    // CSimulationManager::GetTime (view, simulation, not forced).
    std::function<double(qint64, qint64)> m_fnGetTime;
    // ISimulation::FindItemIdByKey; unset: the first item of the simulation
    // whose key matches (CItem::MatchesKey with offset 0).
    std::function<qint64(qint64, const QByteArray&)> m_fnFindItemIdByKey;
    // ISimulation::GetIdentity and ISimulation::UpdateViews.
    std::function<QByteArray(qint64)> m_fnSimulationIdentity;
    std::function<void(qint64)> m_fnUpdateViews;
    // The simulation's module: its name of an item type, and its toggle mask
    // (-1 when the simulation or the module cannot be found).
    std::function<QString(qint64, qint64)> m_fnItemTypeName;
    std::function<qint64(qint64)> m_fnToggleMask;
    // CWidgetManager::RedrawViewers (view, not immediate, refresh docks).
    std::function<void(qint64)> m_fnRedrawViewers;
    // The item panel of (view, simulation): re-read the selection; refresh a
    // row (texts when bTexts, else only its preview look); drop a row. The
    // panel of a selectable is the one of its own view and simulation.
    std::function<void(qint64, qint64)> m_fnPanelUpdateSelection;
    std::function<void(ISelectable*, bool)> m_fnPanelRefreshRow;
    std::function<void(ISelectable*)> m_fnPanelSelectableDeleted;
    // CGridManager::getGridPack (simulation, item, time) and getGrid with an
    // inner id; the caller releases the grid with Dispose.
    std::function<IGrid*(qint64, qint64, double)> m_fnGetGridPack;
    std::function<IGrid*(qint64, qint64, qint64, double)> m_fnGetGrid;
    // CSolutionManager::GetSolution (variable, simulation, item, time) over
    // the whole zone; the caller releases it with Dispose.
    std::function<ISolution*(qint64, qint64, qint64, double)> m_fnGetSolution;
    // CVariableManager: the data location of a variable (0 constant, 1 nodes,
    // 2 cell centres), -1 when no such variable exists; the id of the
    // simulation's hole variable of a data location, -1 when none; a
    // variable's value range in (view, simulation).
    std::function<int(qint64)> m_fnVariableDataLocation;
    std::function<qint64(qint64, int)> m_fnFindHoleVariable;
    std::function<QPair<double, double>(qint64, qint64, qint64)> m_fnVariableValueRange;
    // The surface drawable of a grid surface: created for (simulation, view,
    // item, direction, position, lower range, upper range), and moved to a
    // new placement. Unset: a CSurfaceDrawable.
    std::function<IDrawable*(qint64, qint64, qint64, int, const IVector3D&, const IVector3D&, const IVector3D&)>
        m_fnCreateSurfaceDrawable;
    std::function<void(IDrawable*, int, const IVector3D&, const IVector3D&, const IVector3D&)> m_fnPlaceSurfaceDrawable;
    // The point drawable of a vertex selectable: created for (simulation,
    // view, item), and placed at a point. Unset: a vertex has no drawable.
    std::function<IDrawable*(qint64, qint64, qint64)> m_fnCreatePointDrawable;
    std::function<void(IDrawable*, const DVector3D&)> m_fnPlacePointDrawable;
    // IGrid::MatchFaceEdges (grid, face code, edge, other grid, other face
    // code, other edge). Unset: no edge is shared.
    std::function<bool(IGrid*, int, int, IGrid*, int, int)> m_fnMatchFaceEdges;

    double GetTime(qint64 nViewId, qint64 nSimulationId) const
    {
        return m_fnGetTime ? m_fnGetTime(nViewId, nSimulationId) : -1.0;
    }
    qint64 FindItemIdByKey(qint64 nSimulationId, const QByteArray& qKey) const;
    QByteArray SimulationIdentity(qint64 n) const;
    void UpdateViews(qint64 n) const;
    QString ItemTypeName(qint64 nSimulationId, qint64 nType) const;
    qint64 ToggleMask(qint64 nSimulationId) const;
    void RedrawViewers(qint64 nViewId) const;
    // Unset: the item panel that the simulation manager keeps for the pair.
    void PanelUpdateSelection(qint64 nViewId, qint64 nSimulationId) const;
    void PanelRefreshRow(ISelectable* p, bool bTexts) const;
    // The panel of the selectable's view and simulation told of it as made
    // (before the manager's SignalSelectableCreated): a signal delivered to
    // every panel for each selectable cost an import of many zones more
    // than what the panel does with it.
    void PanelSelectableCreated(ISelectable* p) const;
    void PanelSelectableDeleted(ISelectable* p) const;
    // PanelSelectableDeleted for every selectable the panel of (view,
    // simulation) has rows for, at once, while its rows are deferred; false,
    // nothing done, when they are not (or a stand-in answers for the panels).
    bool PanelAllSelectablesDeleted(qint64 nViewId, qint64 nSimulationId) const;
    IGrid* GetGridPack(qint64 nSimulationId, qint64 nItemId, double dTime) const;
    IGrid* GetGrid(qint64 nSimulationId, qint64 nItemId, qint64 nInnerId, double dTime) const;
    ISolution* GetSolution(qint64 nVariableId, qint64 nSimulationId, qint64 nItemId, double dTime) const
    {
        return m_fnGetSolution && nVariableId != -1 ? m_fnGetSolution(nVariableId, nSimulationId, nItemId, dTime)
                                                    : nullptr;
    }
    int VariableDataLocation(qint64 nVariableId) const
    {
        return m_fnVariableDataLocation && nVariableId != -1 ? m_fnVariableDataLocation(nVariableId) : -1;
    }
    bool VariableExists(qint64 nVariableId) const { return VariableDataLocation(nVariableId) >= 0; }
    qint64 FindHoleVariable(qint64 nSimulationId, int nLocation) const
    {
        return m_fnFindHoleVariable ? m_fnFindHoleVariable(nSimulationId, nLocation) : -1;
    }
    QPair<double, double> VariableValueRange(qint64 nVariableId, qint64 nViewId, qint64 nSimulationId) const;
};

SSelectableServices& SelectableServices();

// Installs the selectables' own answers to the drawables and the 3-D view:
// an owner's relations and flags, and clearing a view's preview flags.
// Called once by the start-up.
void InstallSelectableServices();
