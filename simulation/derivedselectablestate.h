#pragma once
// The display state of the selectables a user derives in a view from the
// items of a simulation: coordinate surfaces, iso-surfaces, extreme points
// and streamlines. They belong to no item, so a view's display object keeps
// them in four groups of its own ("coordinateSurfaces", "streamlines",
// "isoSurfaces", "extremePoints"), each in the order in which the selectable
// manager lists that kind for the module's type mask. Every simulation kind
// writes and reads the groups here, with its module's masks.
//
// Other selectables are named by the column-0 text of their item and their
// type mask (extreme points may name one without an item by its position in
// the mask list), so that a state finds its subjects again after a reopen or
// in another view. Older files carried some values as Base64 bytes; those
// forms are read, never written.
//
// A group that a display object lacks, or that is not an array, leaves the
// selectables of that kind as they are. A group that is present, even empty,
// is applied: its elements are paired in order with the view's selectables
// of that kind (new ones are made when there are fewer), and the ones no
// element used are deleted.

#include <QJsonObject>
#include <QList>
#include <QtGlobal>

#include <functional>

class CCoordinateSurfaceSelectable;
class CExtremePointSelectable;
class CISOSurfaceSelectable;
class CStreamlineSelectable;
class ISelectable;
class ISimulation;

enum DerivedSelectableKind_e
{
    DerivedCoordinateSurface,
    DerivedStreamline,
    DerivedIsoSurface,
    DerivedExtremePoint
};

// A module's type masks of the four kinds and what its simulations give a
// coordinate surface that a state leaves without subjects.
struct SDerivedSelectableMasks
{
    qint64 nCoordinateSurfaceMask = 2;
    qint64 nStreamlineMask = 64;
    qint64 nIsoSurfaceMask = 4;
    qint64 nExtremePointMask = 32;
    // The first selectable of this mask of every item of this type; type -1
    // gives none.
    qint64 nDefaultSubjectItemType = -1;
    qint64 nDefaultSubjectMask = 0;
    // A new streamline starts building its cell locator at once.
    bool bStartLocatorBuild = false;
    // The plane keys of a coordinate-surface group element count only beside
    // its "planeNormal" (any value: what is no array of three numbers gives
    // the zero normal), and a "planeValue" that is no finite number reads 0.
    // Otherwise each key is read on its own and a value that is no number
    // is passed over.
    bool bPlaneKeysNeedNormal = false;
    // Makes a new selectable of a kind in a view for the reader and answers
    // its id (-1 when none was made). Unset: a registered selectable of the
    // kind's mask that belongs to no item, without subjects or fitting.
    std::function<qint64(DerivedSelectableKind_e eKind, qint64 nViewId)> fnCreate;

    qint64 Mask(DerivedSelectableKind_e eKind) const;
    // The masks of a module (0 Kovra, 1 PLOT3D, 2 Tirsa, 3 Grusk); other
    // modules get the PLOT3D masks without default subjects.
    static SDerivedSelectableMasks ForModule(qint64 nModuleId);
};

class CDerivedSelectableState
{
public:
    // The object of one selectable. The readers apply what the object holds
    // and keep the current value for what it lacks or holds in a form that
    // cannot be read; they always answer true.
    static QJsonObject WriteCoordinateSurface(const CCoordinateSurfaceSelectable* pSelectable);
    static bool ReadCoordinateSurface(CCoordinateSurfaceSelectable* pSelectable, const QJsonObject& qObject,
                                      double dVersion);
    static QJsonObject WriteExtremePoint(const CExtremePointSelectable* pSelectable);
    static bool ReadExtremePoint(CExtremePointSelectable* pSelectable, const QJsonObject& qObject, double dVersion);
    static QJsonObject WriteStreamline(const CStreamlineSelectable* pSelectable);
    static bool ReadStreamline(CStreamlineSelectable* pSelectable, const QJsonObject& qObject, double dVersion);
    // An iso-surface's entry: its subject items by name and its drawables.
    static QJsonObject WriteIsoSurfaceEntry(const CISOSurfaceSelectable* pSelectable);

    // The view's selectables of a kind (its mask and class), in the manager's order.
    static QList<ISelectable*> SelectablesOfKind(qint64 nViewId, qint64 nSimulationId,
                                                 const SDerivedSelectableMasks& sMasks, DerivedSelectableKind_e eKind);

    // Adds the four groups of a view to its display object (always all four).
    static void WriteGroups(const ISimulation* pSimulation, qint64 nViewId, const SDerivedSelectableMasks& sMasks,
                            QJsonObject& qDisplay);
    // Reads the groups of a display object into a view, in the order
    // coordinate surfaces, streamlines, iso-surfaces, extreme points. False
    // when a coordinate surface, streamline or iso-surface that an element
    // was paired with cannot be found: the later groups and the deletions
    // that remain are then skipped.
    static bool ReadGroups(ISimulation* pSimulation, qint64 nViewId, const SDerivedSelectableMasks& sMasks,
                           const QJsonObject& qDisplay, double dVersion);
    // The same pairing for nCount entries of a kind held in another form (a
    // binary record): every entry that fnTakes accepts goes to the next
    // selectable of the kind (a new one when there are fewer) and fnRead
    // reads it. False when a paired selectable cannot be found and
    // bMissingFails (the deletions are then skipped); otherwise such entries
    // are skipped. The selectables of the kind that no entry used are deleted.
    static bool ReadEntries(ISimulation* pSimulation, qint64 nViewId, const SDerivedSelectableMasks& sMasks,
                            DerivedSelectableKind_e eKind, int nCount, bool bMissingFails,
                            const std::function<bool(int nEntry)>& fnTakes,
                            const std::function<void(ISelectable* pSelectable, int nEntry)>& fnRead);
};
