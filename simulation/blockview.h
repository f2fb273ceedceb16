#pragma once
// What the simulations made of blocks with derived selectables (PLOT3D,
// Tirsa, Grusk; the Kovra simulation for its derived selectables and its
// display objects) do alike in a view, each with its own masks: deleting the
// selection, making coordinate surfaces, ISO surfaces, extreme points and
// streamlines, and keeping how the view looks as a view-state record
// (simulation file, undo, older display files) and as a display object
// (".disp" files).

#include "core/item.h"
#include "simulation/derivedselectablestate.h"

#include <QByteArray>
#include <QJsonObject>
#include <QPointF>
#include <QVector>

#include <functional>

class ISimulation;

struct SBlockViewKinds
{
    // The main selectables of the blocks.
    qint64 nBlockMask = 0;
    // The items whose first selectable of nBlockMask a new coordinate surface
    // cuts when nothing selected can be cut (the Kovra simulation cuts its
    // bodies).
    qint64 nCutFallbackItemType = 0;
    // The selected kinds an extreme point takes as its subjects.
    qint64 nExtremeSubjectMask = 0;
    // The derived kinds, with the simulation's creators (select flag cleared).
    SDerivedSelectableMasks sDerived;
    // The block items, in the order the states list them.
    std::function<QVector<CItem*>()> fnBlocks;
    // Hands a block a stored state (bytes or display object) for a view.
    std::function<void(CItem*, const QByteArray&, qint64 nViewId, double dVersion)> fnSetViewState;
    std::function<void(CItem*, const QJsonObject&, qint64 nViewId, double dVersion)> fnReadDisplayState;
    // Whether the record carries the streamline group.
    bool bStreamlinesInRecord = false;
    // The Kovra record: the streamlines follow the planes (always there), and
    // a streamline that cannot be found again ends the restore with false,
    // as a plane does.
    bool bStreamlinesAfterPlanes = false;
    // Whether a stored range whose minimum lies above its maximum still
    // clamps the plane value (to the minimum).
    bool bClampReversedRange = false;
};

class CBlockView
{
public:
    // Selected blocks are removed with their items after a "Delete Items"
    // question; without a selected block the selected selectables go unasked.
    static void DeleteSelected(ISimulation* pSimulation, qint64 nViewId, const SBlockViewKinds& sKinds);
    // Removes the simulation's selected selectables of the view, any kind;
    // one that went meanwhile (with another removed before it) is skipped.
    static void RemoveSelectedSelectables(ISimulation* pSimulation, qint64 nViewId);
    // A new wireframe surface on a block face, a child of the block's main
    // selectable; the face's index range when nMin is set (nMin.i != -1).
    static ISelectable* NewFaceSurface(const ISimulation* pSimulation, qint64 nViewId, qint64 nMask, qint64 nItemId,
                                       int nFace, const IVector3D& nMin = IVector3D(-1, -1, -1),
                                       const IVector3D& nMax = IVector3D(-1, -1, -1));
    // New selectables become the view's selection, the last one's editor
    // opens, and the view is redrawn.
    static void SelectNew(const ISimulation* pSimulation, qint64 nViewId, const QList<ISelectable*>& qMade);

    // A new selectable of the kind in the view. With bSelect it gets its
    // subjects (a coordinate surface the selected selectables that can be
    // cut, else the first block selectable of every item of the fallback
    // type; an ISO surface every item of type 0; an extreme point the
    // selected selectables of its subject mask, else every block), is
    // opened and becomes the view's only selection. Its id.
    static qint64 CreateCoordinateSurface(ISimulation* pSimulation, qint64 nViewId, bool bSelect,
                                          const SBlockViewKinds& sKinds);
    static qint64 CreateIsoSurface(ISimulation* pSimulation, qint64 nViewId, bool bSelect,
                                   const SBlockViewKinds& sKinds);
    static qint64 CreateExtremePoint(ISimulation* pSimulation, qint64 nViewId, bool bSelect,
                                     const SBlockViewKinds& sKinds);
    static qint64 CreateStreamline(ISimulation* pSimulation, qint64 nViewId, bool bSelect,
                                   const SBlockViewKinds& sKinds);

    // The view-state record of a view: blocks (key and view state), planes,
    // ISO surfaces, extreme points and, when the kinds say so, streamlines.
    static QByteArray SaveViewState(const ISimulation* pSimulation, qint64 nViewId, const SBlockViewKinds& sKinds);
    // Whether SaveViewState would write qState, without writing it: the
    // blocks are compared one by one with the record's, in place (a view
    // of many blocks writes some hundred megabytes), up to the first that
    // differs; damaged bytes are unequal.
    static bool IsViewStateEqual(const ISimulation* pSimulation, const QByteArray& qState, qint64 nViewId,
                                 const SBlockViewKinds& sKinds);
    // Reads the whole record first (a damaged one changes nothing and gives
    // false), then applies it; false when a plane or ISO surface it was
    // paired with cannot be found.
    static bool RestoreViewState(ISimulation* pSimulation, const QByteArray& qState, qint64 nViewId, double dVersion,
                                 const SBlockViewKinds& sKinds);
    // The display object: "meshBlocks" and the four derived groups.
    static QJsonObject BuildDisplayJson(const ISimulation* pSimulation, qint64 nViewId, const SBlockViewKinds& sKinds);
    // Blocks by name (the first item of that column-0 text), else by key;
    // then the derived groups. False as CDerivedSelectableState::ReadGroups.
    static bool ApplyDisplayJson(ISimulation* pSimulation, const QJsonObject& qDisplay, qint64 nViewId,
                                 double dVersion, const SBlockViewKinds& sKinds);

    // Block hooks for items of class TBlock (its versioned view-state
    // readers); other items get the plain ones.
    template <class TBlock>
    static void SetBlockHooks(SBlockViewKinds& sKinds)
    {
        sKinds.fnSetViewState = [](CItem* pItem, const QByteArray& qState, qint64 nViewId, double dVersion) {
            if (auto* pBlock = dynamic_cast<TBlock*>(pItem))
                pBlock->SetViewState(qState, nViewId, dVersion);
            else
                pItem->SetViewState(nViewId, qState);
        };
        sKinds.fnReadDisplayState = [](CItem* pItem, const QJsonObject& qState, qint64 nViewId, double dVersion) {
            if (auto* pBlock = dynamic_cast<TBlock*>(pItem))
                pBlock->ReadDisplayState(qState, nViewId, dVersion);
            else
                pItem->ReadDisplayState(qState, nViewId);
        };
    }

    // A plane value clamped into a stored range, the maximum first. A range
    // that was never set ((0, 0), or any empty one) keeps the value.
    static double ClampPlaneValue(double dValue, const QPointF& qRange, bool bClampReversedRange);
};
