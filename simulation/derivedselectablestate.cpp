/*
 * Saves the coordinate surfaces, streamlines, iso-surfaces and extreme points of one view as JSON
 * and applies such JSON to a view again. WriteGroups gathers the selectables of each kind by mask
 * and stores one array per kind; ReadGroups passes each array to ReadDerivedGroup, which pairs its
 * entries in order with the selectables the view already has, creates those that are lacking and
 * deletes the rest. References to items and to other selectables are stored as names or positions
 * and looked up again in the simulation and the selectable manager, so their targets must exist
 * before the reading starts. ReadEntries runs the same pairing for callers whose entries are not
 * JSON.
 */
#include "simulation/derivedselectablestate.h"

#include "analysis/planeintersector.h"
#include "core/checkeddecode.h"
#include "core/item.h"
#include "render/drawable/drawable.h"
#include "render/drawable/coordinatesurface.h"
#include "render/drawable/drawableservices.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QSet>

#include <cmath>
#include <limits>

namespace {

// WriteGroups and ReadGroups share these four keys. ReadGroups passes over a group whose key it
// does not find, so a changed key makes it ignore that group in files written before the change.
const QLatin1String s_sCoordinateSurfacesKey("coordinateSurfaces");
const QLatin1String s_sStreamlinesKey("streamlines");
const QLatin1String s_sIsoSurfacesKey("isoSurfaces");
const QLatin1String s_sExtremePointsKey("extremePoints");

// ----------------------------------------------------------- JSON values

// A finite number.
bool DerivedNumber(const QJsonValue& qValue, double& d)
{
    // On failure d keeps the value the caller gave it. ReadDerivedPlane relies on this: its dValue
    // stays 0.0 when the plane value is not a number.
    if (!qValue.isDouble() || !std::isfinite(qValue.toDouble()))
        return false;
    d = qValue.toDouble();
    return true;
}

// Entry i of an array as a finite number; 0 for anything else.
double DerivedElement(const QJsonArray& qArray, int i)
{
    double d = 0.0;
    // QJsonArray::at gives an undefined value for a position outside the array, which is no number
    // and so reads as 0 too.
    return DerivedNumber(qArray.at(i), d) ? d : 0.0;
}

// A whole number within [nMin, nMax].
bool DerivedWholeNumber(const QJsonValue& qValue, double dMin, double dMax, qint64& n)
{
    return ReadJsonWholeNumber(qValue, dMin, dMax, n);
}

// The whole numbers a qint64 holds exactly as a double (2^63 itself does not fit).
bool DerivedId(const QJsonValue& qValue, qint64& n)
{
    return DerivedWholeNumber(qValue, -JsonWholeNumberLimit - 1024.0, JsonWholeNumberLimit, n);
}

// A finite number truncated to an integer; nDefault when there is none.
qint64 DerivedTruncated(const QJsonValue& qValue, qint64 nDefault)
{
    double d = 0.0;
    // Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (!DerivedNumber(qValue, d))
        return nDefault;
    d = std::trunc(d);
    // Converting a double outside the range of qint64 is undefined in C++, so the bounds are
    // tested first. The upper one is 2^63 - 1024, the largest double below 2^63; the lower one,
    // -2^63, is itself a valid qint64.
    return d >= -9223372036854775808.0 && d <= 9223372036854774784.0 ? qint64(d) : nDefault;
}

// The order red, green, blue, alpha is the one DerivedColor reads back.
QJsonArray DerivedColorArray(const QColor& qColor)
{
    return QJsonArray{qColor.redF(), qColor.greenF(), qColor.blueF(), qColor.alphaF()};
}

// Four fractions [red, green, blue, alpha]; entries that are not numbers read
// as 0 and the others are kept within [0, 1]. A shorter array gives the
// invalid colour.
QColor DerivedColor(const QJsonValue& qValue)
{
    const QJsonArray qArray = qValue.toArray();
    // A value that is no array becomes an empty one through toArray and ends here as well.
    if (qArray.size() < 4)
        return QColor();
    double d[4];
    // For example [2, -1, "x", 0.5] becomes 1, 0, 0, 0.5, which keeps the arguments of fromRgbF
    // within the range it accepts.
    for (int i = 0; i < 4; ++i)
        d[i] = qBound(0.0, DerivedElement(qArray, i), 1.0);
    return QColor::fromRgbF(d[0], d[1], d[2], d[3]);
}

// ------------------------------------------------------ subject references

// The column-0 text of the item that owns a selectable; empty without one.
bool DerivedItemName(const ISimulation* pSimulation, const ISelectable* pSelectable, QString& sName)
{
    // On false sName keeps its former text, so callers look at the result before they use the
    // name.
    if (!pSimulation || pSelectable->GetItemId() == -1)
        return false;
    const CItem* pItem = pSimulation->FindItem(pSelectable->GetItemId(), -1);
    if (!pItem)
        return false;
    sName = pItem->GetText(0);
    return true;
}

// The result may be null as far as the code here is concerned: DerivedItemName, DerivedByName and
// WriteIsoSurfaceEntry each test for it.
ISimulation* DerivedSimulation(const ISelectable* pSelectable)
{
    return CSimulationManager::Instance()->GetSimulation(pSelectable->GetSimulationId());
}

// The first candidate whose item's column-0 text is the name.
qint64 DerivedByName(const ISimulation* pSimulation, const QList<ISelectable*>& qCandidates, const QString& sName)
{
    // An empty name finds nothing, even if some item has an empty text. A reference without a
    // "name" reads as an empty string and is dropped this way.
    if (sName.isEmpty() || !pSimulation)
        return -1;
    QString sText;
    for (ISelectable* p : qCandidates)
        if (DerivedItemName(pSimulation, p, sText) && sText == sName)
            return p->GetId();
    return -1;
}

// The subjects of a reference array. Coordinate surfaces resolve by name
// only (mask -1: every selectable of the view); extreme points drop mask -1
// and resolve by name when one is given, else by position.
QVector<qint64> ResolveDerivedSubjects(const ISelectable* pOwner, const QJsonArray& qArray, bool bByIndex)
{
    // References that do not resolve are left out, so the result can be shorter than the array and
    // its positions need not match those of the array.
    QVector<qint64> qIds;
    const ISimulation* pSimulation = DerivedSimulation(pOwner);
    CSelectableManager* pManager = CSelectableManager::Instance();
    for (const QJsonValue& v : qArray) {
        const QJsonObject o = v.toObject();
        qint64 nMask = -1;
        // A missing mask stays -1, but a mask that is present and unusable drops the whole
        // reference instead of widening the search to the view's other selectables.
        if (o.contains(QLatin1String("mask")) && !DerivedId(o.value(QLatin1String("mask")), nMask))
            continue;
        if (bByIndex && nMask == -1)
            continue;
        // The position in an "index" reference counts within the list for this one mask, so the
        // call must select and order the selectables as the one in WriteExtremePoint does.
        const QList<ISelectable*> qCandidates =
            pManager->GetSelectablesByMask(pOwner->GetViewId(), pOwner->GetSimulationId(), nMask, false);
        qint64 nId = -1;
        // A name takes precedence: when an extreme point's reference has both "name" and "index",
        // the index is not looked at, even if the name finds nothing.
        if (!bByIndex || o.contains(QLatin1String("name"))) {
            nId = DerivedByName(pSimulation, qCandidates, o.value(QLatin1String("name")).toString());
        } else {
            qint64 nIndex = -1;
            // With three candidates the indexes 0 to 2 are accepted; 3 or -1 leaves nId at -1 and
            // the reference is dropped. The range test also makes the cast to int lossless.
            if (DerivedId(o.value(QLatin1String("index")), nIndex) && nIndex >= 0 && nIndex < qCandidates.size())
                nId = qCandidates[int(nIndex)]->GetId();
        }
        if (nId != -1)
            qIds.append(nId);
    }
    return qIds;
}

// "subjects" as an array of references or, in older files, as the Base64 of
// encoded selectables. False for a value of another form.
bool ReadDerivedSubjects(const ISelectable* pOwner, const QJsonValue& qValue, bool bByIndex, QVector<qint64>& qIds)
{
    // On false qIds is left as it was. The two callers treat that differently:
    // ReadCoordinateSurface keeps the present items, ReadExtremePoint clears its subjects.
    if (qValue.isArray()) {
        qIds = ResolveDerivedSubjects(pOwner, qValue.toArray(), bByIndex);
        return true;
    }
    QByteArray qBytes;
    if (!qValue.isString() || !DecodeBase64Text(qValue, qBytes))
        return false;
    qIds = CSelectableManager::Instance()->DecodeSelectables(qBytes, pOwner->GetViewId(), pOwner->GetSimulationId());
    return true;
}

// The mask becomes a double because JSON numbers are doubles. It narrows the search for the name
// when the reference is resolved, so two selectables whose items share a text can still be told
// apart if their masks differ.
QJsonObject DerivedReference(const ISelectable* pSubject, const QString& sName)
{
    QJsonObject o;
    o.insert(QLatin1String("mask"), double(pSubject->GetMask()));
    o.insert(QLatin1String("name"), sName);
    return o;
}

// ------------------------------------------------------------ planes

// The plane keys of a coordinate-surface object, or the older ones of its
// group element (whose normal was kept at single precision). With
// bNeedsNormal the range and the value count only beside a normal.
void ReadDerivedPlane(CPlaneIntersector* pIntersector, const QJsonObject& o, bool bSingleNormal,
                      bool bNeedsNormal = false)
{
    // The normal, the range and the value are applied in this order, and each SetPlane call passes
    // on the part it does not change as the intersector holds it at that moment. Keys that are
    // absent therefore leave their part alone, apart from the value, which a range may move.
    const QJsonValue qNormal = o.value(QLatin1String("planeNormal"));
    if (bNeedsNormal && qNormal.isUndefined())
        return;
    // With bNeedsNormal a "planeNormal" that is present but no array still gets here; its array is
    // then empty and the default-constructed vector is set. Without the flag such a value leaves
    // the normal unchanged.
    if (qNormal.isArray() || bNeedsNormal) {
        const QJsonArray a = qNormal.toArray();
        // A component past the single-precision range reads 0, as other
        // numbers that cannot be used do.
        const auto fnComponent = [&](int i) {
            const double d = DerivedElement(a, i);
            if (!bSingleNormal)
                return d;
            // Going through float gives the rounded component that single precision holds: 0.1
            // becomes about 0.100000001490116. The magnitude is tested first because converting a
            // double beyond the float range is undefined in C++.
            return std::fabs(d) <= double(std::numeric_limits<float>::max()) ? double(float(d)) : 0.0;
        };
        DVector3D dNormal;
        if (a.size() >= 3)
            dNormal = DVector3D(fnComponent(0), fnComponent(1), fnComponent(2));
        pIntersector->SetPlane(dNormal, pIntersector->GetValue());
    }
    const QJsonValue qRange = o.value(QLatin1String("planeRange"));
    if (qRange.isArray()) {
        const QJsonArray a = qRange.toArray();
        if (a.size() >= 2) {
            const double dMin = DerivedElement(a, 0);
            const double dMax = DerivedElement(a, 1);
            pIntersector->SetStoredRange(QPointF(dMin, dMax));
            // Moves the present value into the new range. With the range [0, 10] a value of 12
            // becomes 10 and a value of -3 becomes 0. If the first number is the larger one, it
            // wins: [5, 2] gives 5.
            pIntersector->SetPlane(pIntersector->GetNormal(), qMax(dMin, qMin(dMax, pIntersector->GetValue())));
        } else {
            // An array with fewer than two entries resets the range and the value to 0, while a
            // "planeRange" that is missing or no array changes neither.
            pIntersector->SetStoredRange(QPointF(0.0, 0.0));
            pIntersector->SetPlane(pIntersector->GetNormal(), 0.0);
        }
    }
    double dValue = 0.0;
    const QJsonValue qValue = o.value(QLatin1String("planeValue"));
    // Comes after the range, so a stored value replaces the one clamped above and is not clamped
    // itself. With bNeedsNormal a "planeValue" that is present but no finite number sets 0.
    if (DerivedNumber(qValue, dValue) || (bNeedsNormal && !qValue.isUndefined()))
        pIntersector->SetPlane(pIntersector->GetNormal(), dValue);
}

// ------------------------------------------------------------ groups

template <typename T>
QList<T*> DerivedOfKind(qint64 nViewId, qint64 nSimulationId, qint64 nMask)
{
    QList<T*> qList;
    // The mask alone does not settle the class, so the cast drops selectables of other classes.
    // The manager's order is kept; it decides the order of the written entries and which
    // selectable an entry is paired with.
    for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesByMask(nViewId, nSimulationId, nMask, false))
        if (T* q = dynamic_cast<T*>(p))
            qList.append(q);
    return qList;
}

qint64 CreateDerivedSelectable(qint64 nSimulationId, qint64 nViewId, const SDerivedSelectableMasks& sMasks,
                               DerivedSelectableKind_e eKind)
{
    // A creator supplied by the caller replaces everything below, including the start of the
    // locator build, so it has to do such setup itself. The id it returns must belong to a
    // selectable of the class for eKind, or CDerivedPairing::Next gives null.
    if (sMasks.fnCreate)
        return sMasks.fnCreate(eKind, nViewId);
    const qint64 nMask = sMasks.Mask(eKind);
    switch (eKind) {
    case DerivedCoordinateSurface:
        // Just the id is passed on, not the pointer; CDerivedPairing::Next fetches the object from
        // the selectable manager by that id.
        return (new CCoordinateSurfaceSelectable(nMask, nSimulationId, nViewId, -1, true))->GetId();
    case DerivedStreamline: {
        auto* p = new CStreamlineSelectable(nMask, nSimulationId, nViewId, -1, true);
        if (sMasks.bStartLocatorBuild)
            p->StartLocatorBuild();
        return p->GetId();
    }
    case DerivedIsoSurface:
        return (new CISOSurfaceSelectable(nMask, nSimulationId, nViewId, -1, true))->GetId();
    case DerivedExtremePoint:
        return (new CExtremePointSelectable(nMask, nSimulationId, nViewId, -1, true))->GetId();
    }
    return -1;
}

// Pairs the elements of a group, in order, with the view's selectables of a
// kind: the next existing one, else a new one.
template <typename T>
class CDerivedPairing
{
public:
    // The simulation must not be null, since its id is read here; ReadGroups and ReadEntries test
    // it beforehand. The list of existing selectables is taken once, so those created later by
    // Next are not handed out a second time.
    CDerivedPairing(ISimulation* pSimulation, qint64 nViewId, const SDerivedSelectableMasks& sMasks,
                    DerivedSelectableKind_e eKind)
        : m_pSimulation(pSimulation)
        , m_nViewId(nViewId)
        , m_sMasks(sMasks)
        , m_eKind(eKind)
        , m_qExisting(DerivedOfKind<T>(nViewId, pSimulation->GetId(), sMasks.Mask(eKind)))
    {
    }

    // The next selectable, looked up in the selectable manager; null when it
    // cannot be found.
    T* Next()
    {
        // With two existing selectables and three elements, the first two calls reuse numbers 0
        // and 1 and the third creates a new one.
        const qint64 nId = m_nNext < m_qExisting.size()
                               ? m_qExisting[m_nNext]->GetId()
                               : CreateDerivedSelectable(m_pSimulation->GetId(), m_nViewId, m_sMasks, m_eKind);
        ++m_nNext;
        // The cast also gives null when the id belongs to a selectable of another class.
        T* p = nId == -1 ? nullptr
                         : dynamic_cast<T*>(CSelectableManager::Instance()->GetSelectable(m_nViewId, -1, nId));
        // Marks the selectable as taken, which keeps DeleteUnused from removing it.
        if (p)
            m_qUsed.insert(p);
        return p;
    }

    // Deletes the view's selectables of the kind that no element used.
    void DeleteUnused()
    {
        CSelectableManager* pManager = CSelectableManager::Instance();
        // The list is fetched anew and is separate from the manager's own data, so unregistering
        // does not disturb the loop. Next must not be called afterwards, because m_qExisting may
        // still hold pointers to deleted selectables.
        for (T* p : DerivedOfKind<T>(m_nViewId, m_pSimulation->GetId(), m_sMasks.Mask(m_eKind)))
            if (!m_qUsed.contains(p))
                pManager->UnregisterSelectable(p, true);
    }

private:
    ISimulation* m_pSimulation;
    qint64 m_nViewId;
    // Held by reference, so the masks must outlive the pairing. ReadDerivedGroup meets this by
    // keeping the pairing as a local of the call that received them.
    const SDerivedSelectableMasks& m_sMasks;
    DerivedSelectableKind_e m_eKind;
    QList<T*> m_qExisting;
    // Keeps counting past the end of m_qExisting; from there on Next creates selectables.
    int m_nNext = 0;
    QSet<T*> m_qUsed;
};

// Fills in subjects for a coordinate surface that has none, with one selectable for each item of
// the default type. It must run after the entry has been read, because subjects that are already
// set stop it. An entry whose stored subject list is empty or resolves to nothing also gets the
// defaults.
void GiveDefaultSubjects(const ISimulation* pSimulation, qint64 nViewId, const SDerivedSelectableMasks& sMasks,
                         CCoordinateSurfaceSelectable* pSurface)
{
    CPlaneIntersector* pIntersector = pSurface->GetPlaneIntersector();
    if (sMasks.nDefaultSubjectItemType == -1 || !pIntersector || !pIntersector->GetItems().isEmpty())
        return;
    QVector<qint64> qIds;
    for (qint64 nItemId : pSimulation->GetItemIds(sMasks.nDefaultSubjectItemType)) {
        const QList<ISelectable*> qList = CSelectableManager::Instance()->GetSelectablesOfItem(
            nViewId, pSimulation->GetId(), nItemId, sMasks.nDefaultSubjectMask);
        // An item may own several selectables with the mask; the first stands for it, and an item
        // without one adds nothing.
        if (!qList.isEmpty())
            qIds.append(qList.first()->GetId());
    }
    if (!qIds.isEmpty())
        pIntersector->SetItems(qIds);
}

// The items an iso-surface entry names: by column-0 text (the first item of
// that text) or, in older files, by Base64 item keys.
QVector<qint64> DerivedIsoItems(const ISimulation* pSimulation, const QJsonObject& o)
{
    QVector<qint64> qIds;
    // The presence of "itemNames" decides, not its content: if it is empty or matches nothing, the
    // older keys are not tried.
    if (o.contains(QLatin1String("itemNames"))) {
        const QVector<CItem*> qItems = pSimulation->GetItems(-1);
        for (const QJsonValue& v : o.value(QLatin1String("itemNames")).toArray()) {
            if (!v.isString())
                continue;
            const QString sName = v.toString();
            for (const CItem* pItem : qItems)
                if (pItem->GetText(0) == sName) {
                    // Stopping at the first match gives one id per name, even if several items
                    // share the text. A name listed twice adds its id twice.
                    qIds.append(pItem->GetId());
                    break;
                }
        }
        return qIds;
    }
    for (const QJsonValue& v : o.value(QLatin1String("itemIdentifications")).toArray()) {
        QByteArray qKey;
        if (!v.isString() || !DecodeBase64Text(v, qKey) || qKey.isEmpty())
            continue;
        const qint64 nId = pSimulation->FindItemIdByKey(qKey);
        if (nId != -1)
            qIds.append(nId);
    }
    return qIds;
}

// Applies a group: every element that fnTakes accepts is paired with the
// next selectable of the kind and read into it by fnRead. False when a
// paired selectable cannot be found and bMissingFails; such elements are
// otherwise skipped. The selectables of the kind that no element used are
// deleted at the end.
template <typename T>
bool ReadDerivedGroup(ISimulation* pSimulation, qint64 nViewId, const SDerivedSelectableMasks& sMasks,
                      DerivedSelectableKind_e eKind, const QJsonArray& qGroup, bool bMissingFails,
                      const std::function<bool(const QJsonValue&)>& fnTakes,
                      const std::function<void(T*, const QJsonValue&)>& fnRead)
{
    CDerivedPairing<T> qPairing(pSimulation, nViewId, sMasks, eKind);
    // fnTakes runs directly before fnRead for the same element, so a caller may decode the element
    // in the first and use the result in the second. An element that is refused uses up no
    // selectable, and the next accepted one gets it.
    for (const QJsonValue& v : qGroup) {
        if (!fnTakes(v))
            continue;
        T* p = qPairing.Next();
        if (p)
            fnRead(p, v);
        else if (bMissingFails)
            return false;
    }
    // An empty group pairs nothing, so this removes the view's selectables of the kind altogether.
    qPairing.DeleteUnused();
    return true;
}

bool ReadDerivedCoordinateSurfaces(ISimulation* pSimulation, qint64 nViewId, const SDerivedSelectableMasks& sMasks,
                                   const QJsonArray& qGroup, double dVersion)
{
    // The class is given explicitly because the compiler cannot deduce T from a lambda passed as a
    // std::function.
    return ReadDerivedGroup<CCoordinateSurfaceSelectable>(
        pSimulation, nViewId, sMasks, DerivedCoordinateSurface, qGroup, true,
        [](const QJsonValue& v) { return v.isObject(); },
        [&](CCoordinateSurfaceSelectable* p, const QJsonValue& v) {
            const QJsonObject o = v.toObject();
            // The plane keys of the element itself come first and the nested "selectable" second,
            // so where both hold a plane the nested one wins. The default subjects follow last,
            // once it is known whether the entry brought its own.
            if (CPlaneIntersector* pIntersector = p->GetPlaneIntersector())
                ReadDerivedPlane(pIntersector, o, true, sMasks.bPlaneKeysNeedNormal);
            const QJsonValue qSelectable = o.value(QLatin1String("selectable"));
            if (qSelectable.isObject())
                CDerivedSelectableState::ReadCoordinateSurface(p, qSelectable.toObject(), dVersion);
            GiveDefaultSubjects(pSimulation, nViewId, sMasks, p);
        });
}

bool ReadDerivedStreamlines(ISimulation* pSimulation, qint64 nViewId, const SDerivedSelectableMasks& sMasks,
                            const QJsonArray& qGroup, double dVersion)
{
    // Carries the decoded bytes from the accepting lambda to the reading one. This works because
    // ReadDerivedGroup calls the two in turn for the same element.
    QByteArray qBytes;
    return ReadDerivedGroup<CStreamlineSelectable>(
        pSimulation, nViewId, sMasks, DerivedStreamline, qGroup, true,
        [&](const QJsonValue& v) { return v.isObject() || (v.isString() && DecodeBase64Text(v, qBytes)); },
        [&](CStreamlineSelectable* p, const QJsonValue& v) {
            if (v.isObject())
                CDerivedSelectableState::ReadStreamline(p, v.toObject(), dVersion);
            else
                p->LoadDrawableStates(qBytes, dVersion);
        });
}

bool ReadDerivedIsoSurfaces(ISimulation* pSimulation, qint64 nViewId, const SDerivedSelectableMasks& sMasks,
                            const QJsonArray& qGroup, double dVersion)
{
    // Filled when an entry is examined and used when that same entry is read, so the items are
    // looked up once.
    QVector<qint64> qItems;
    return ReadDerivedGroup<CISOSurfaceSelectable>(
        pSimulation, nViewId, sMasks, DerivedIsoSurface, qGroup, true,
        [&](const QJsonValue& v) {
            // A value that is no object converts to an empty one, names no items and is refused.
            // An entry whose items are all gone is refused too, so no iso-surface without subjects
            // is made for it.
            qItems = DerivedIsoItems(pSimulation, v.toObject());
            return !qItems.isEmpty();
        },
        [&](CISOSurfaceSelectable* p, const QJsonValue& v) {
            // The subjects are set before the drawable states are read, so the stored display
            // settings are the last to be applied.
            p->UpdateSubjects(qItems);
            const QJsonValue qDrawables = v.toObject().value(QLatin1String("drawables"));
            if (qDrawables.isArray())
                CSelectable::ReadDrawableStates(p, qDrawables.toArray(), dVersion);
        });
}

void ReadDerivedExtremePoints(ISimulation* pSimulation, qint64 nViewId, const SDerivedSelectableMasks& sMasks,
                              const QJsonArray& qGroup, double dVersion)
{
    // The result is not used: with bMissingFails false the group read cannot return false, and an
    // entry without a selectable is skipped.
    ReadDerivedGroup<CExtremePointSelectable>(
        pSimulation, nViewId, sMasks, DerivedExtremePoint, qGroup, false,
        [](const QJsonValue& v) { return v.isObject(); },
        [&](CExtremePointSelectable* p, const QJsonValue& v) {
            CDerivedSelectableState::ReadExtremePoint(p, v.toObject(), dVersion);
            // ReadExtremePoint has set the variable, operator and subjects by now; the computation
            // needs them, and the drawable is refreshed after it so that it follows the new
            // results.
            p->ComputeAll();
            p->RefreshDrawable();
        });
}

// Entries of another form, handed on by their positions.
template <typename T>
bool ReadDerivedIndexed(ISimulation* pSimulation, qint64 nViewId, const SDerivedSelectableMasks& sMasks,
                        DerivedSelectableKind_e eKind, int nCount, bool bMissingFails,
                        const std::function<bool(int)>& fnTakes, const std::function<void(ISelectable*, int)>& fnRead)
{
    // Turns a count into a group of positions, so that ReadDerivedGroup can serve entries that are
    // not JSON. A count of 3 gives [0, 1, 2], and toInt hands these numbers back to the caller's
    // functions. A count of 0 gives an empty group, which deletes the view's selectables of the
    // kind.
    QJsonArray qPositions;
    for (int i = 0; i < nCount; ++i)
        qPositions.append(i);
    return ReadDerivedGroup<T>(
        pSimulation, nViewId, sMasks, eKind, qPositions, bMissingFails,
        [&](const QJsonValue& v) { return fnTakes(v.toInt()); }, [&](T* p, const QJsonValue& v) { fnRead(p, v.toInt()); });
}

// A group of the display object to apply: present and an array.
bool DerivedGroup(const QJsonObject& qDisplay, QLatin1String sKey, QJsonArray& qGroup)
{
    // Separates a missing group from an empty one: a missing key, or a value that is no array,
    // leaves the view's selectables of that kind as they are, whereas an empty array removes them.
    const QJsonValue v = qDisplay.value(sKey);
    if (!v.isArray())
        return false;
    qGroup = v.toArray();
    return true;
}

} // namespace

// ---------------------------------------------------------------- masks

qint64 SDerivedSelectableMasks::Mask(DerivedSelectableKind_e eKind) const
{
    // The same mask serves to find, create and delete the selectables of a kind, so a changed mask
    // makes existing ones invisible to the pairing. A value outside the four kinds gives 0.
    switch (eKind) {
    case DerivedCoordinateSurface:
        return nCoordinateSurfaceMask;
    case DerivedStreamline:
        return nStreamlineMask;
    case DerivedIsoSurface:
        return nIsoSurfaceMask;
    case DerivedExtremePoint:
        return nExtremePointMask;
    }
    return 0;
}

SDerivedSelectableMasks SDerivedSelectableMasks::ForModule(qint64 nModuleId)
{
    // The cases set just what differs for a module; the other members keep the defaults of the
    // structure, and an id without a case gets those defaults throughout.
    SDerivedSelectableMasks s;
    switch (nModuleId) {
    case 0:
        s.nStreamlineMask = 524288;
        s.nExtremePointMask = 8192;
        s.nDefaultSubjectItemType = 1;
        s.nDefaultSubjectMask = 256;
        // Affects the plane keys of the group element in ReadDerivedCoordinateSurfaces; those
        // inside its "selectable" object are read without this condition.
        s.bPlaneKeysNeedNormal = true;
        break;
    case 1:
        s.nDefaultSubjectItemType = 0;
        s.nDefaultSubjectMask = 16;
        break;
    case 2:
    case 3:
        s.nCoordinateSurfaceMask = 4;
        s.nIsoSurfaceMask = 8;
        s.nExtremePointMask = 16;
        // Takes effect for streamlines that CreateDerivedSelectable makes itself, not for reused
        // ones or those from fnCreate.
        s.bStartLocatorBuild = true;
        break;
    default:
        break;
    }
    return s;
}

// ---------------------------------------------------------------- objects

QJsonObject CDerivedSelectableState::WriteCoordinateSurface(const CCoordinateSurfaceSelectable* pSelectable)
{
    QJsonObject o;
    o.insert(QLatin1String("drawables"), CSelectable::WriteDrawableStates(pSelectable));
    const CPlaneIntersector* pIntersector = pSelectable->GetPlaneIntersector();
    // Without an intersector there is no plane to store, and the object holds the drawables alone.
    if (!pIntersector)
        return o;
    const ISimulation* pSimulation = DerivedSimulation(pSelectable);
    CSelectableManager* pManager = CSelectableManager::Instance();
    QJsonArray qSubjects;
    for (qint64 nId : pIntersector->GetItems()) {
        const ISelectable* pSubject =
            pManager->GetSelectable(pSelectable->GetViewId(), pSelectable->GetSimulationId(), nId);
        QString sName;
        // A subject that has no item to name is left out, because reading resolves the subjects of
        // a coordinate surface by name and could not find it again.
        if (pSubject && DerivedItemName(pSimulation, pSubject, sName))
            qSubjects.append(DerivedReference(pSubject, sName));
    }
    o.insert(QLatin1String("subjects"), qSubjects);
    const DVector3D& n = pIntersector->GetNormal();
    // Stored as doubles and read back by ReadCoordinateSurface without the rounding to single
    // precision.
    o.insert(QLatin1String("planeNormal"), QJsonArray{n.x, n.y, n.z});
    o.insert(QLatin1String("planeValue"), pIntersector->GetValue());
    const QPointF qRange = pIntersector->GetStoredRange();
    o.insert(QLatin1String("planeRange"), QJsonArray{qRange.x(), qRange.y()});
    return o;
}

bool CDerivedSelectableState::ReadCoordinateSurface(CCoordinateSurfaceSelectable* pSelectable,
                                                    const QJsonObject& qObject, double dVersion)
{
    const QJsonValue qDrawables = qObject.value(QLatin1String("drawables"));
    if (qDrawables.isArray())
        CSelectable::ReadDrawableStates(pSelectable, qDrawables.toArray(), dVersion);
    CPlaneIntersector* pIntersector = pSelectable->GetPlaneIntersector();
    if (!pIntersector)
        return true;
    QVector<qint64> qIds;
    // A missing "subjects" key, or a value of an unknown form, keeps the present items. An array
    // that resolves to nothing does replace them, with an empty list.
    if (qObject.contains(QLatin1String("subjects")) &&
        ReadDerivedSubjects(pSelectable, qObject.value(QLatin1String("subjects")), false, qIds))
        pIntersector->SetItems(qIds);
    // Applied after the subjects, so that the stored normal, range and value are the last ones
    // set.
    ReadDerivedPlane(pIntersector, qObject, false);
    return true;
}

QJsonObject CDerivedSelectableState::WriteExtremePoint(const CExtremePointSelectable* pSelectable)
{
    QJsonObject o;
    o.insert(QLatin1String("drawables"), CSelectable::WriteDrawableStates(pSelectable));
    const ISimulation* pSimulation = DerivedSimulation(pSelectable);
    CSelectableManager* pManager = CSelectableManager::Instance();
    QJsonArray qSubjects;
    for (qint64 nId : pSelectable->GetSubjects()) {
        const ISelectable* pSubject =
            pManager->GetSelectable(pSelectable->GetViewId(), pSelectable->GetSimulationId(), nId);
        if (!pSubject)
            continue;
        QString sName;
        // The name is preferred because it does not depend on how many selectables the view holds.
        // A subject without a named item falls through to its position.
        if (DerivedItemName(pSimulation, pSubject, sName)) {
            qSubjects.append(DerivedReference(pSubject, sName));
            continue;
        }
        const QList<ISelectable*> qList = pManager->GetSelectablesByMask(
            pSelectable->GetViewId(), pSelectable->GetSimulationId(), pSubject->GetMask(), false);
        int nIndex = 0;
        // Counts the position among the selectables with the subject's mask, as
        // ResolveDerivedSubjects will. If the subject is third in that list, 2 is written and the
        // reader takes candidate number 2.
        while (nIndex < qList.size() && qList[nIndex]->GetId() != nId)
            ++nIndex;
        // The subject is not in the list for its own mask, so no position could lead back to it.
        if (nIndex == qList.size())
            continue;
        QJsonObject r;
        r.insert(QLatin1String("mask"), double(pSubject->GetMask()));
        r.insert(QLatin1String("index"), nIndex);
        qSubjects.append(r);
    }
    o.insert(QLatin1String("subjects"), qSubjects);
    // The variable is stored by name; ReadExtremePoint resolves the name to an id for the
    // simulation at hand.
    o.insert(QLatin1String("extremeVariable"), DrawableServices().VariableName(pSelectable->GetVariable()));
    o.insert(QLatin1String("extremeOperator"), pSelectable->GetOperator());
    o.insert(QLatin1String("pointSize"), pSelectable->GetPointSize());
    o.insert(QLatin1String("minPointColor"), DerivedColorArray(pSelectable->GetMinColor()));
    o.insert(QLatin1String("maxPointColor"), DerivedColorArray(pSelectable->GetMaxColor()));
    o.insert(QLatin1String("showLabel"), pSelectable->IsShowLabel());
    o.insert(QLatin1String("showMin"), pSelectable->IsShowMin());
    o.insert(QLatin1String("showMax"), pSelectable->IsShowMax());
    return o;
}

bool CDerivedSelectableState::ReadExtremePoint(CExtremePointSelectable* pSelectable, const QJsonObject& qObject,
                                               double dVersion)
{
    const QJsonValue qDrawables = qObject.value(QLatin1String("drawables"));
    if (qDrawables.isArray())
        CSelectable::ReadDrawableStates(pSelectable, qDrawables.toArray(), dVersion);
    // Starts with the present subjects, which stay in force when the object has no "subjects" key.
    // They must be fetched before the list is emptied below.
    QVector<qint64> qSubjects = pSelectable->GetSubjects();
    if (qObject.contains(QLatin1String("subjects")) &&
        !ReadDerivedSubjects(pSelectable, qObject.value(QLatin1String("subjects")), true, qSubjects))
        qSubjects.clear();
    // The searches run once, at the end, for the new variable and subjects.
    pSelectable->SetSubjects(QVector<qint64>());
    const qint64 nVariableId = DrawableServices().ResolveVariableName(
        pSelectable->GetSimulationId(), qObject.value(QLatin1String("extremeVariable")).toString());
    // Done even without an "extremeVariable" key; an empty name is then passed for resolving. The
    // settings that follow are left alone when their keys are missing.
    pSelectable->SetVariable(nVariableId);
    if (qObject.contains(QLatin1String("extremeOperator"))) {
        qint64 nOperator = 0;
        // The limits make the cast to int lossless. A number such as 3000000000, above the qint32
        // maximum of 2147483647, selects operator 0.
        if (!DerivedWholeNumber(qObject.value(QLatin1String("extremeOperator")),
                                double(std::numeric_limits<qint32>::min()),
                                double(std::numeric_limits<qint32>::max()), nOperator))
            nOperator = 0;
        pSelectable->SetOperator(int(nOperator));
    }
    double dSize = 0.0;
    if (DerivedNumber(qObject.value(QLatin1String("pointSize")), dSize))
        pSelectable->SetPointSize(dSize);
    // The presence of the key is enough: an array with fewer than four entries passes the invalid
    // colour on to the setter.
    if (qObject.contains(QLatin1String("minPointColor")))
        pSelectable->SetMinColor(DerivedColor(qObject.value(QLatin1String("minPointColor"))));
    if (qObject.contains(QLatin1String("maxPointColor")))
        pSelectable->SetMaxColor(DerivedColor(qObject.value(QLatin1String("maxPointColor"))));
    const QJsonValue qLabel = qObject.value(QLatin1String("showLabel"));
    if (qLabel.isBool())
        pSelectable->SetShowLabel(qLabel.toBool());
    const QJsonValue qMin = qObject.value(QLatin1String("showMin"));
    if (qMin.isBool())
        pSelectable->SetShowMin(qMin.toBool());
    const QJsonValue qMax = qObject.value(QLatin1String("showMax"));
    if (qMax.isBool())
        pSelectable->SetShowMax(qMax.toBool());
    // Must stay behind the other setters, since the subjects are what the searches run on and have
    // been empty since the start of the settings.
    pSelectable->SetSubjects(qSubjects);
    return true;
}

QJsonObject CDerivedSelectableState::WriteStreamline(const CStreamlineSelectable* pSelectable)
{
    QJsonObject o;
    // The position gives the role: drawable 0 holds the lines and drawable 1 the seeds.
    // ReadStreamline relies on the same order.
    const QList<IDrawable*>& qDrawables = pSelectable->GetOwnDrawables();
    if (!qDrawables.isEmpty())
        o.insert(QLatin1String("streamlineDrawable"), qDrawables[0]->WriteDisplayState());
    if (qDrawables.size() >= 2)
        o.insert(QLatin1String("seedDrawable"), qDrawables[1]->WriteDisplayState());
    o.insert(QLatin1String("showSeeds"), pSelectable->IsShowSeeds());
    o.insert(QLatin1String("seedSphereScale"), pSelectable->GetSeedSphereScale());
    o.insert(QLatin1String("animSphereScale"), pSelectable->GetAnimSphereScale());
    QJsonArray qZones;
    QJsonArray qCells;
    for (int nSeed : pSelectable->GetSeedIds()) {
        // The data of a seed are kept as properties under its id: seed 7 uses "Seed.7.ZoneId" and
        // "Seed.7.IJK". A property that is missing is written as -1, or as -1 three times for the
        // cell.
        const QString sKey = QString("Seed.%1").arg(nSeed);
        // Zones and cells are appended together for each seed, so that entry i of both arrays
        // belongs to the same seed, in the order of GetSeedIds.
        qZones.append(double(pSelectable->GetInt(sKey + ".ZoneId", -1)));
        const IVector3D n = pSelectable->GetIVector3D(sKey + ".IJK", IVector3D(-1, -1, -1));
        qCells.append(QJsonArray{double(n.i), double(n.j), double(n.k)});
    }
    o.insert(QLatin1String("seedZoneIds"), qZones);
    o.insert(QLatin1String("seedIJKs"), qCells);
    return o;
}

bool CDerivedSelectableState::ReadStreamline(CStreamlineSelectable* pSelectable, const QJsonObject& qObject,
                                             double dVersion)
{
    const QList<IDrawable*>& qDrawables = pSelectable->GetOwnDrawables();
    const QJsonValue qLines = qObject.value(QLatin1String("streamlineDrawable"));
    if (qLines.isObject() && !qDrawables.isEmpty())
        qDrawables[0]->ReadDisplayState(qLines.toObject(), dVersion);
    // The seed drawable's points are the seeds of the object; without its
    // state there are none to add (its points would be the seeds already
    // held).
    const QJsonValue qSeeds = qObject.value(QLatin1String("seedDrawable"));
    // True when the state is an object, the drawable exists and the state was read. Otherwise no
    // seeds are added below, which also leaves the stored zones and cells unused.
    const bool bSeeds = qSeeds.isObject() && qDrawables.size() >= 2 &&
                        qDrawables[1]->ReadDisplayState(qSeeds.toObject(), dVersion);
    const QJsonValue qShow = qObject.value(QLatin1String("showSeeds"));
    if (qShow.isBool())
        pSelectable->SetShowSeeds(qShow.toBool());
    double dScale = 0.0;
    if (DerivedNumber(qObject.value(QLatin1String("seedSphereScale")), dScale))
        pSelectable->SetSeedSphereScale(dScale);
    if (DerivedNumber(qObject.value(QLatin1String("animSphereScale")), dScale))
        pSelectable->SetAnimSphereScale(dScale);

    // Taken before AddSeeds, so that the new seeds can be told from those the selectable already
    // held.
    const int nBefore = pSelectable->GetSeedIds().size();
    // The points are passed as a QVector of their own, so the argument stays as it is even if the
    // drawable's points are replaced while the seeds are added.
    if (bSeeds && pSelectable->GetSeedDrawable())
        pSelectable->AddSeeds(QVector<DVector3D>(pSelectable->GetSeedDrawable()->GetPoints()));
    const QList<int> qSeedIds = pSelectable->GetSeedIds();
    const QJsonArray qZones = qObject.value(QLatin1String("seedZoneIds")).toArray();
    const QJsonArray qCells = qObject.value(QLatin1String("seedIJKs")).toArray();
    // Limits the loop to seeds that are new and have both a zone and a cell. With 2 seeds held
    // before, 3 added, 3 zones and 3 cells, this is min(3, 3, 5 - 2) = 3, and the ids at positions
    // 2 to 4 are filled. It assumes that new ids come at the end of the list.
    const int nCount = qMin(qMin(qCells.size(), qZones.size()), qSeedIds.size() - nBefore);
    for (int i = 0; i < nCount; ++i) {
        const QJsonArray qCell = qCells.at(i).toArray();
        // A malformed cell skips its seed, which keeps what AddSeeds gave it; the later ones still
        // match, because i counts skipped entries too.
        if (!qCells.at(i).isArray() || qCell.size() != 3)
            continue;
        // Components that cannot be used become -1 on their own: [3.7, 4, "x"] gives (3, 4, -1).
        const IVector3D nIJK(DerivedTruncated(qCell.at(0), -1), DerivedTruncated(qCell.at(1), -1),
                             DerivedTruncated(qCell.at(2), -1));
        qint64 nZone = -1;
        if (!DerivedId(qZones.at(i), nZone))
            nZone = -1;
        pSelectable->SetSeedCell(qSeedIds[nBefore + i], nZone, nIJK);
    }
    // Style and seed drawable are brought up to date after the scales, the visibility and the
    // cells are in place. The recompute is requested last for the same reason, and also when the
    // seeds were held before and none was added.
    pSelectable->ApplySeedStyle();
    pSelectable->RefreshSeedDrawable();
    if (!qSeedIds.isEmpty())
        pSelectable->ScheduleRecompute();
    return true;
}

QJsonObject CDerivedSelectableState::WriteIsoSurfaceEntry(const CISOSurfaceSelectable* pSelectable)
{
    QJsonObject o;
    QJsonArray qNames;
    // Items that cannot be found are left out. An entry left with no names is refused when it is
    // read, so it takes up no iso-surface.
    if (const ISimulation* pSimulation = DerivedSimulation(pSelectable))
        for (qint64 nItemId : pSelectable->GetSubjectItemIds())
            if (const CItem* pItem = pSimulation->FindItem(nItemId, -1))
                qNames.append(pItem->GetText(0));
    o.insert(QLatin1String("itemNames"), qNames);
    o.insert(QLatin1String("drawables"), CSelectable::WriteDrawableStates(pSelectable));
    return o;
}

// ---------------------------------------------------------------- groups

void CDerivedSelectableState::WriteGroups(const ISimulation* pSimulation, qint64 nViewId,
                                          const SDerivedSelectableMasks& sMasks, QJsonObject& qDisplay)
{
    const qint64 nSimulationId = pSimulation ? pSimulation->GetId() : -1;
    QJsonArray qSurfaces;
    for (const CCoordinateSurfaceSelectable* p :
         DerivedOfKind<CCoordinateSurfaceSelectable>(nViewId, nSimulationId, sMasks.nCoordinateSurfaceMask))
        qSurfaces.append(QJsonObject{{QLatin1String("selectable"), WriteCoordinateSurface(p)}});
    QJsonArray qStreamlines;
    for (const CStreamlineSelectable* p :
         DerivedOfKind<CStreamlineSelectable>(nViewId, nSimulationId, sMasks.nStreamlineMask))
        qStreamlines.append(WriteStreamline(p));
    QJsonArray qIsoSurfaces;
    for (const CISOSurfaceSelectable* p :
         DerivedOfKind<CISOSurfaceSelectable>(nViewId, nSimulationId, sMasks.nIsoSurfaceMask))
        qIsoSurfaces.append(WriteIsoSurfaceEntry(p));
    QJsonArray qExtremePoints;
    for (const CExtremePointSelectable* p :
         DerivedOfKind<CExtremePointSelectable>(nViewId, nSimulationId, sMasks.nExtremePointMask))
        qExtremePoints.append(WriteExtremePoint(p));
    // The four groups are inserted even when they are empty. Reading an empty group clears the
    // view's selectables of that kind, which a missing key would not do.
    qDisplay.insert(s_sCoordinateSurfacesKey, qSurfaces);
    qDisplay.insert(s_sStreamlinesKey, qStreamlines);
    qDisplay.insert(s_sIsoSurfacesKey, qIsoSurfaces);
    qDisplay.insert(s_sExtremePointsKey, qExtremePoints);
}

bool CDerivedSelectableState::ReadGroups(ISimulation* pSimulation, qint64 nViewId,
                                         const SDerivedSelectableMasks& sMasks, const QJsonObject& qDisplay,
                                         double dVersion)
{
    // The pairing reads the id of the simulation without a test of its own, so null must be
    // stopped here.
    if (!pSimulation)
        return false;
    QJsonArray qGroup;
    // The first group that fails ends the reading, and what was applied before it is not undone.
    // qGroup is reused because DerivedGroup overwrites it before returning true.
    if (DerivedGroup(qDisplay, s_sCoordinateSurfacesKey, qGroup) &&
        !ReadDerivedCoordinateSurfaces(pSimulation, nViewId, sMasks, qGroup, dVersion))
        return false;
    if (DerivedGroup(qDisplay, s_sStreamlinesKey, qGroup) &&
        !ReadDerivedStreamlines(pSimulation, nViewId, sMasks, qGroup, dVersion))
        return false;
    if (DerivedGroup(qDisplay, s_sIsoSurfacesKey, qGroup) &&
        !ReadDerivedIsoSurfaces(pSimulation, nViewId, sMasks, qGroup, dVersion))
        return false;
    // Extreme points come last, because their subjects are looked up among the selectables that
    // exist at that moment. By then the other groups have created and deleted theirs, so names and
    // positions refer to the final set. A missing selectable here does not fail the call.
    if (DerivedGroup(qDisplay, s_sExtremePointsKey, qGroup))
        ReadDerivedExtremePoints(pSimulation, nViewId, sMasks, qGroup, dVersion);
    return true;
}

bool CDerivedSelectableState::ReadEntries(ISimulation* pSimulation, qint64 nViewId,
                                          const SDerivedSelectableMasks& sMasks, DerivedSelectableKind_e eKind,
                                          int nCount, bool bMissingFails, const std::function<bool(int)>& fnTakes,
                                          const std::function<void(ISelectable*, int)>& fnRead)
{
    if (!pSimulation)
        return false;
    // Turns the kind known at run time into the class that the templates need. The class must
    // match the kind, since the cast in CDerivedPairing::Next would otherwise give null for each
    // entry.
    switch (eKind) {
    case DerivedCoordinateSurface:
        return ReadDerivedIndexed<CCoordinateSurfaceSelectable>(pSimulation, nViewId, sMasks, eKind, nCount,
                                                                bMissingFails, fnTakes, fnRead);
    case DerivedStreamline:
        return ReadDerivedIndexed<CStreamlineSelectable>(pSimulation, nViewId, sMasks, eKind, nCount, bMissingFails,
                                                         fnTakes, fnRead);
    case DerivedIsoSurface:
        return ReadDerivedIndexed<CISOSurfaceSelectable>(pSimulation, nViewId, sMasks, eKind, nCount, bMissingFails,
                                                         fnTakes, fnRead);
    case DerivedExtremePoint:
        return ReadDerivedIndexed<CExtremePointSelectable>(pSimulation, nViewId, sMasks, eKind, nCount,
                                                           bMissingFails, fnTakes, fnRead);
    }
    return false;
}

QList<ISelectable*> CDerivedSelectableState::SelectablesOfKind(qint64 nViewId, qint64 nSimulationId,
                                                              const SDerivedSelectableMasks& sMasks,
                                                              DerivedSelectableKind_e eKind)
{
    QList<ISelectable*> qList;
    // A generic lambda, since each case below yields a list of a different pointer type; append
    // converts the pointers to ISelectable. The list does not own the selectables, and its order
    // is the one the pairing uses.
    const auto fnAppend = [&qList](const auto& qOfKind) {
        for (auto* p : qOfKind)
            qList.append(p);
    };
    const qint64 nMask = sMasks.Mask(eKind);
    switch (eKind) {
    case DerivedCoordinateSurface:
        fnAppend(DerivedOfKind<CCoordinateSurfaceSelectable>(nViewId, nSimulationId, nMask));
        break;
    case DerivedStreamline:
        fnAppend(DerivedOfKind<CStreamlineSelectable>(nViewId, nSimulationId, nMask));
        break;
    case DerivedIsoSurface:
        fnAppend(DerivedOfKind<CISOSurfaceSelectable>(nViewId, nSimulationId, nMask));
        break;
    case DerivedExtremePoint:
        fnAppend(DerivedOfKind<CExtremePointSelectable>(nViewId, nSimulationId, nMask));
        break;
    }
    return qList;
}
