/*
 * Keeps an index plane of a structured zone as a selectable: a direction, a position and an index
 * range, which it checks, hands to a drawable and uses as the domain of its calculations.
 * Direction is a member, while position, limits and face code sit in a placement record that
 * surfaces may share, so setters replace the record and then call Place and Update. Extents, cuts
 * and extremes read grid and solutions for that box at one time. Flux and force integration both
 * walk the same quadrilateral cells through a callback. The face variant is a surface at an index
 * limit, identified by its face code.
 */
#include "render/selectable/surfaceselectable.h"

#include "core/geometryhelpers.h"
#include "core/recentrecords.h"
#include "core/item.h"
#include "core/nametables.h"
#include "grid/grid.h"
#include "render/drawable/drawable.h"
#include "render/drawable/surface.h"
#include "render/selectable/dataref.h"
#include "render/selectable/itemselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QDataStream>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// A direction outside 0 to 2 gives an empty string.
QString DirectionLetter(int nDirection)
{
    return nDirection == 0 ? "I" : nDirection == 1 ? "J" : nDirection == 2 ? "K" : QString();
}

// The face code is the index into the range names, so a surface that lies on no face (code -1)
// gets an empty name instead of a read outside the list.
QString FaceName(qint64 nCode)
{
    const QStringList& q = GetCoordinateRangeNames();
    return nCode >= 0 && nCode < q.size() ? q[int(nCode)] : QString();
}

} // namespace

// An axis other than 0 or 1 reads k, so callers that take an axis from outside check its range
// first, as SetPosition and the limit setters do.
qint64 CSurfaceSelectable::Component(const IVector3D& n, int nAxis)
{
    return nAxis == 0 ? n.i : nAxis == 1 ? n.j : n.k;
}

// The conditional expression yields the chosen member itself, not a copy, which is why it can be
// assigned to. As in Component, an axis other than 0 or 1 means k.
void CSurfaceSelectable::SetComponent(IVector3D& n, int nAxis, qint64 nValue)
{
    (nAxis == 0 ? n.i : nAxis == 1 ? n.j : n.k) = nValue;
}

// Places the surface on a face of the zone and lets it span the whole zone. The placement must be
// set before Setup, which dereferences it to create the drawable, and registration comes last, so
// that the manager gets a surface that already has its keys and drawable.
CSurfaceSelectable::CSurfaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                       int nFaceCode, bool bRegister)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
    , m_bFirstKeys(false)
    , m_bDisplayOnNodes(true)
{
    const IVector3D nDim = GetZoneDimensions();
    // Codes run in pairs, lower face then upper face, for I, J and K. In a zone of 10 x 20 x 30
    // nodes, code 3 gives direction 3 / 2 = 1 (J) and, being odd, position 20; code 2 gives J at
    // position 1.
    const int nCode = qBound(0, nFaceCode, 5);
    m_nDirection = qint8(nCode / 2);
    IVector3D nPosition(1, 1, 1);
    if (nCode % 2 == 1)
        SetComponent(nPosition, m_nDirection, Component(nDim, m_nDirection));
    SetPlacement(nPosition, IVector3D(1, 1, 1), nDim);
    Setup(nMask);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

// Takes direction, index and limits from the caller. Only the direction is forced into 0 to 2; the
// index and the limits are stored as given, without the checks the limit setters make. The
// position along the two other axes starts at 1.
CSurfaceSelectable::CSurfaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                       int nDirection, qint64 nIndex, const IVector3D& nLowerRange,
                                       const IVector3D& nUpperRange, bool bRegister)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
    , m_bFirstKeys(false)
    , m_bDisplayOnNodes(true)
{
    m_nDirection = qint8(qBound(0, nDirection, 2));
    IVector3D nPosition(1, 1, 1);
    SetComponent(nPosition, m_nDirection, nIndex);
    SetPlacement(nPosition, nLowerRange, nUpperRange);
    Setup(nMask);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

CSurfaceSelectable::~CSurfaceSelectable() = default;

// Hands out a record equal to q, an existing one if RecentRecord finds a match, else a new copy.
// Because several surfaces can hold the same record, it must not be changed in place. Same has to
// compare each field of the placement: a field left out would let two different placements end up
// with one record.
QExplicitlySharedDataPointer<CSurfaceSelectable::SPlacement> CSurfaceSelectable::PlacementRecord(const SPlacement& q)
{
    const auto Same = [&](const SPlacement& r) {
        return r.m_nPosition == q.m_nPosition && r.m_nRangeMin == q.m_nRangeMin && r.m_nRangeMax == q.m_nRangeMax &&
               r.m_nFaceCode == q.m_nFaceCode && r.m_nKindNumbers[0] == q.m_nKindNumbers[0] &&
               r.m_nKindNumbers[1] == q.m_nKindNumbers[1] && r.m_nKindNumbers[2] == q.m_nKindNumbers[2] &&
               r.m_nKindNumbers[3] == q.m_nKindNumbers[3];
    };
    return RecentRecord<SPlacement, 16>(Same, [&] { return new SPlacement(q); });
}

// Replaces position, limits and face code together. Calls that leave out the last argument set the
// face code to its default too, so a move does not carry an earlier code along.
void CSurfaceSelectable::SetPlacement(const IVector3D& nPosition, const IVector3D& nRangeMin,
                                      const IVector3D& nRangeMax, qint64 nFaceCode)
{
    if (m_pPlacement && m_pPlacement->m_nPosition == nPosition && m_pPlacement->m_nRangeMin == nRangeMin &&
        m_pPlacement->m_nRangeMax == nRangeMax && m_pPlacement->m_nFaceCode == nFaceCode)
        return;
    // Works on a private copy, so that surfaces sharing the old record keep their values and the
    // kind numbers, which are not arguments here, survive. The null case is the first call from a
    // constructor.
    SPlacement q = m_pPlacement ? SPlacement(*m_pPlacement) : SPlacement();
    q.m_nPosition = nPosition;
    q.m_nRangeMin = nRangeMin;
    q.m_nRangeMax = nRangeMax;
    q.m_nFaceCode = nFaceCode;
    m_pPlacement = PlacementRecord(q);
}

// The counterpart of SetPlacement for the four kind numbers: the position, limits and face code
// are carried over in the copy, and unchanged numbers keep the present record.
void CSurfaceSelectable::SetKindNumbers(qint64 a, qint64 b, qint64 c, qint64 d)
{
    if (m_pPlacement && m_pPlacement->m_nKindNumbers[0] == a && m_pPlacement->m_nKindNumbers[1] == b &&
        m_pPlacement->m_nKindNumbers[2] == c && m_pPlacement->m_nKindNumbers[3] == d)
        return;
    SPlacement q = m_pPlacement ? SPlacement(*m_pPlacement) : SPlacement();
    q.m_nKindNumbers[0] = a;
    q.m_nKindNumbers[1] = b;
    q.m_nKindNumbers[2] = c;
    q.m_nKindNumbers[3] = d;
    m_pPlacement = PlacementRecord(q);
}

// Gives the surface its first keys and its drawable. It runs once the direction and the placement
// are known, because both go straight into the drawable.
void CSurfaceSelectable::Setup(qint64 nMask)
{
    // Every surface starts with the same keys.
    static std::unique_ptr<const CDataPack> s_pFirstKeys;
    const bool bFresh = IsEmpty() && !IsStringMode();
    // The static pack serves all fresh surfaces, so the function may set only values that do not
    // depend on the instance. A surface that already has keys, or is in string mode, passes no
    // pack and so does not take part in the sharing.
    TakeSharedKeys(bFresh ? &s_pFirstKeys : nullptr, [this] {
        SetUnifyType(0);
        SetColumnCount(3);
        SetCanCalculatePlaneIntersection(true);
        SetCanCalculateScalarExtreme(true);
        SetCanIntegrateForce(true);
        SetCanIntegrateScalar(true);
        SetBaseMask(1);
        SetBaseDataDockMask(1);
        SetSupportAnnotationColormap(true);
        SetAnalyzeDataFilterList(QVector<qint64>() << 0);
    });
    // Remembered for the face constructor, which may share its own pack only if the keys
    // underneath are these common ones.
    m_bFirstKeys = bFresh;
    const SSelectableServices& s = SelectableServices();
    // The creating service takes precedence when one is installed, and Place makes the same choice
    // with the placing service. The two belong together: without a placing service, Place can only
    // move a drawable that is a CSurfaceDrawable.
    AddDrawable(s.m_fnCreateSurfaceDrawable
        ? s.m_fnCreateSurfaceDrawable(OwnSimulationId(), OwnViewId(), OwnItemId(), m_nDirection, m_pPlacement->m_nPosition, m_pPlacement->m_nRangeMin,
                                      m_pPlacement->m_nRangeMax)
        : new CSurfaceDrawable(OwnSimulationId(), OwnViewId(), OwnItemId(), m_nDirection, m_pPlacement->m_nPosition, m_pPlacement->m_nRangeMin,
                               m_pPlacement->m_nRangeMax));
    StoreMask(nMask);
    // A stored code of -1 means that none was given, and GetFaceCode then derives it from the
    // position.
    StoreFaceCode(-1);
}

// Gives the node counts of the item, or zeros when the simulation or the item cannot be found.
// With zeros, SetRangeMax ignores an upper limit of 1 or more, because it lies above the
// dimension.
IVector3D CSurfaceSelectable::GetZoneDimensions() const
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(OwnSimulationId());
    const CItem* pItem = pSimulation ? pSimulation->FindItem(OwnItemId(), -1) : nullptr;
    return pItem ? pItem->GetDimensions() : IVector3D(0, 0, 0);
}

// Brings the drawable in line with the present direction and placement. Setters call it after they
// have replaced the record; without it the drawable would keep showing the old plane. It does
// nothing when there is no drawable.
void CSurfaceSelectable::Place()
{
    const SSelectableServices& s = SelectableServices();
    IDrawable* pDrawable = SurfaceDrawable();
    if (!pDrawable)
        return;
    if (s.m_fnPlaceSurfaceDrawable) {
        s.m_fnPlaceSurfaceDrawable(pDrawable, m_nDirection, m_pPlacement->m_nPosition, m_pPlacement->m_nRangeMin, m_pPlacement->m_nRangeMax);
    } else if (auto* pSurface = dynamic_cast<CSurfaceDrawable*>(pDrawable)) {
        // The limits were checked here already; the drawable takes them whole.
        pSurface->SetDirection(m_nDirection);
        pSurface->SetSurface(OwnItemId(), m_pPlacement->m_nPosition, m_pPlacement->m_nRangeMin, m_pPlacement->m_nRangeMax);
    }
}

void CSurfaceSelectable::Update()
{
    CSelectableManager::Instance()->UpdateSelectable(this);
}

void CSurfaceSelectable::SetDirection(int nDirection)
{
    if (nDirection < 0 || nDirection > 2 || nDirection == m_nDirection)
        return;
    m_nDirection = nDirection;
    Place();
}

// The index is stored without a check against the zone or the limits. Update is called even if
// nothing changed or the axis is invalid; only the new record and the move of the drawable depend
// on a real change.
void CSurfaceSelectable::SetPosition(int nAxis, qint64 nIndex)
{
    if (nAxis >= 0 && nAxis <= 2 && Component(m_pPlacement->m_nPosition, nAxis) != nIndex) {
        IVector3D nPosition = m_pPlacement->m_nPosition;
        SetComponent(nPosition, nAxis, nIndex);
        SetPlacement(nPosition, m_pPlacement->m_nRangeMin, m_pPlacement->m_nRangeMax);
        Place();
    }
    Update();
}

void CSurfaceSelectable::SetPositionIJK(const IVector3D& nPosition)
{
    if (nPosition != m_pPlacement->m_nPosition) {
        SetPlacement(nPosition, m_pPlacement->m_nRangeMin, m_pPlacement->m_nRangeMax);
        Place();
    }
    Update();
}

qint64 CSurfaceSelectable::GetPosition(int nAxis) const
{
    return Component(m_pPlacement->m_nPosition, nAxis);
}

// An unchanged limit returns at once, while a refused one still ends in Update. With an upper
// limit of 20, a lower limit of 20 is accepted and 21 is ignored.
void CSurfaceSelectable::SetRangeMin(int nAxis, qint64 nIndex)
{
    if (nAxis < 0 || nAxis > 2 || Component(m_pPlacement->m_nRangeMin, nAxis) == nIndex)
        return;
    // The drawable's rule: a lower limit below 1 or above the upper one is ignored.
    if (nIndex >= 1 && nIndex <= Component(m_pPlacement->m_nRangeMax, nAxis)) {
        IVector3D nRangeMin = m_pPlacement->m_nRangeMin;
        SetComponent(nRangeMin, nAxis, nIndex);
        SetPlacement(m_pPlacement->m_nPosition, nRangeMin, m_pPlacement->m_nRangeMax);
        Place();
    }
    Update();
}

// Checks each axis on its own, so a bad component does not spoil the others. With limits (1, 1, 1)
// to (10, 20, 30), asking for (5, 25, 7) gives (5, 1, 7), because 25 lies above 20.
void CSurfaceSelectable::SetRangeMinIJK(const IVector3D& nRange)
{
    if (nRange == m_pPlacement->m_nRangeMin)
        return;
    IVector3D nRangeMin = m_pPlacement->m_nRangeMin;
    for (int a = 0; a < 3; ++a) {
        const qint64 n = Component(nRange, a);
        if (n >= 1 && n <= Component(m_pPlacement->m_nRangeMax, a))
            SetComponent(nRangeMin, a, n);
    }
    SetPlacement(m_pPlacement->m_nPosition, nRangeMin, m_pPlacement->m_nRangeMax);
    Place();
    Update();
}

// Like SetRangeMin, but the bound on the far side is the dimension of the zone, looked up at each
// call, and not a stored value.
void CSurfaceSelectable::SetRangeMax(int nAxis, qint64 nIndex)
{
    if (nAxis < 0 || nAxis > 2 || Component(m_pPlacement->m_nRangeMax, nAxis) == nIndex)
        return;
    // An upper limit above the zone dimension or below the lower one is ignored.
    if (nIndex <= Component(GetZoneDimensions(), nAxis) &&
        nIndex >= Component(m_pPlacement->m_nRangeMin, nAxis)) {
        IVector3D nRangeMax = m_pPlacement->m_nRangeMax;
        SetComponent(nRangeMax, nAxis, nIndex);
        SetPlacement(m_pPlacement->m_nPosition, m_pPlacement->m_nRangeMin, nRangeMax);
        Place();
    }
    Update();
}

// Each axis is accepted or kept on its own. In a zone of 10 x 20 x 30 with lower limits (1, 5, 1),
// asking for (8, 3, 40) changes only I: 3 is below the lower limit 5, and 40 is above the
// dimension 30.
void CSurfaceSelectable::SetRangeMaxIJK(const IVector3D& nRange)
{
    if (nRange == m_pPlacement->m_nRangeMax)
        return;
    const IVector3D nDim = GetZoneDimensions();
    IVector3D nRangeMax = m_pPlacement->m_nRangeMax;
    for (int a = 0; a < 3; ++a) {
        const qint64 n = Component(nRange, a);
        if (n <= Component(nDim, a) && n >= Component(m_pPlacement->m_nRangeMin, a))
            SetComponent(nRangeMax, a, n);
    }
    SetPlacement(m_pPlacement->m_nPosition, m_pPlacement->m_nRangeMin, nRangeMax);
    Place();
    Update();
}

// Reads the point from the surface's keys; without that key it is the origin.
DVector3D CSurfaceSelectable::GetXYZ() const
{
    return GetDVector3D("XYZ", DVector3D(0, 0, 0));
}

// Stores the code even when the surface cannot be moved, because the simulation or item is missing
// or the code is not a face. For codes 0 to 5 the surface then goes to that face: in a zone of 10
// x 20 x 30, code 5 gives direction 2 (K) at position 30.
void CSurfaceSelectable::SetFaceCode(qint64 nCode)
{
    StoreFaceCode(nCode);
    if (!CSimulationManager::Instance()->GetSimulation(OwnSimulationId())
        || !CSimulationManager::Instance()->GetSimulation(OwnSimulationId())->FindItem(OwnItemId(), -1))
        return;
    if (nCode < 0 || nCode > 5)
        return;
    const IVector3D nDim = GetZoneDimensions();
    const int nDirection = int(nCode / 2);
    // The direction goes first, without an Update of its own; SetPosition then changes the
    // component along that same direction.
    SetDirection(nDirection);
    SetPosition(nDirection, nCode % 2 == 1 ? Component(nDim, nDirection) : 1);
    Update();
}

// A stored code takes precedence; otherwise it follows from direction and position. In a zone with
// 20 nodes along J, a J surface at 1 gives 2, at 20 gives 3, and at 7 gives -1. Where the
// dimension is 1 both tests would hold, and the lower face wins because it is tested first.
qint64 CSurfaceSelectable::GetFaceCode() const
{
    if (m_pPlacement->m_nFaceCode != -1)
        return m_pPlacement->m_nFaceCode;
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(OwnSimulationId());
    if (!pSimulation || !pSimulation->FindItem(OwnItemId(), -1))
        return -1;
    const int d = GetDirection();
    const qint64 p = GetPosition(d);
    if (p == 1)
        return 2 * d;
    if (p == Component(GetZoneDimensions(), d))
        return 2 * d + 1;
    return -1;
}

// Writes the base class data as one byte array, followed by direction, position and limits.
// MatchesItemData reads the same types in the same order, so the two must change together. The
// cast to qint64 fixes the width of the direction in the stream.
QByteArray CSurfaceSelectable::EncodeItemData() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << CSelectable::EncodeItemData() << qint64(GetDirection()) << GetPositionIJK() << GetRangeMinIJK()
      << GetRangeMaxIJK();
    return qData;
}

// Reads back what EncodeItemData wrote and compares it with the present state. The stream status
// is tested before the values count, so data that is too short is no match.
bool CSurfaceSelectable::MatchesItemData(const QByteArray& qData) const
{
    QDataStream s(qData);
    QByteArray qBase;
    s >> qBase;
    if (s.status() != QDataStream::Ok || !CSelectable::MatchesItemData(qBase))
        return false;
    qint64 nDirection = -1;
    IVector3D nPosition, nMin, nMax;
    s >> nDirection >> nPosition >> nMin >> nMax;
    return s.status() == QDataStream::Ok && nDirection == GetDirection() && nPosition == GetPositionIJK()
        && nMin == GetRangeMinIJK() && nMax == GetRangeMaxIJK();
}

// The first arg call fills %1 and %2 at once, with the item label and the letter, and the second
// fills %3. A J surface at 5 thus reads "Surface J = 5", followed by the label in brackets.
QString CSurfaceSelectable::GetStatusbarString() const
{
    return QString("Surface %2 = %3 [%1]")
        .arg(FormatItemLabel(OwnSimulationId(), OwnItemId()), DirectionLetter(GetDirection()))
        .arg(GetPosition(GetDirection()));
}

// The cases must agree with the column count of 3 set in Setup; a column beyond them shows a
// blank.
QString CSurfaceSelectable::GetColumnText(int nColumn) const
{
    switch (nColumn) {
    case 0:
        return FormatItemDescription(OwnSimulationId(), OwnItemId(), 0, GetColumnCount());
    case 1:
        return DirectionLetter(GetDirection());
    case 2:
        return QString::number(GetPosition(GetDirection()));
    default:
        return QString(" ");
    }
}

// Copies direction, limits and the position along that direction to another item or view. The
// position along the two other axes starts again at 1, and the limits are passed on without being
// fitted to the target zone. The clone is registered by its constructor, before FinishClone
// completes it.
ISelectable* CSurfaceSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CSurfaceSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, GetDirection(),
                                          GetPosition(GetDirection()), GetRangeMinIJK(), GetRangeMaxIJK(), true);
    FinishClone(pClone);
    return pClone;
}

// The drawable's own state decides; the member is only the answer for a surface without a
// drawable.
bool CSurfaceSelectable::IsDisplayOnNodes() const
{
    const IDrawable* pDrawable = SurfaceDrawable();
    return pDrawable ? pDrawable->IsDisplayOnNodes() : m_bDisplayOnNodes;
}

// Switches between node and cell display and converts the indices with it, since a zone has one
// cell fewer than nodes along each axis. Does nothing when the item is missing or the mode is
// already set.
void CSurfaceSelectable::SetDisplayOnNodes(bool bOnNodes, bool bWithAttached)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(OwnSimulationId());
    if (!pSimulation || !pSimulation->FindItem(OwnItemId(), -1))
        return;
    if (IsDisplayOnNodes() == bOnNodes)
        return;
    const IVector3D N = GetZoneDimensions();
    // At least 1, so that an axis with a single node layer keeps the valid index 1. A zone of 10 x
    // 20 x 1 nodes counts as 9 x 19 x 1 cells.
    const IVector3D M(qMax<qint64>(1, N.i - 1), qMax<qint64>(1, N.j - 1), qMax<qint64>(1, N.k - 1));
    const IVector3D nNew = bOnNodes ? N : M;
    // Must be taken before the drawables switch below, because IsDisplayOnNodes asks the drawable.
    const IVector3D nOld = IsDisplayOnNodes() ? N : M;
    IVector3D nLo = GetRangeMinIJK();
    IVector3D nHi = GetRangeMaxIJK();
    IVector3D nPosition = GetPositionIJK();
    // Only an index at the old end moves to the new end, so a full range stays full and a surface
    // on the upper face stays there. With 10 nodes along an axis, going to cells turns 10 into 9
    // and leaves 5 as it is.
    for (int a = 0; a < 3; ++a) {
        const qint64 nFrom = Component(nOld, a);
        const qint64 nTo = Component(nNew, a);
        if (Component(nLo, a) == nFrom)
            SetComponent(nLo, a, nTo);
        if (Component(nHi, a) == nFrom)
            SetComponent(nHi, a, nTo);
        if (Component(nPosition, a) == nFrom)
            SetComponent(nPosition, a, nTo);
    }
    // Moving both limits up (to nodes) sets the upper one first so that the
    // lower one never lies above it; moving them down, the lower one first.
    if (bOnNodes) {
        // With both limits at 9 in a zone of 10 nodes, the upper one becomes 10 first and the
        // lower one can follow. The other way round, SetRangeMinIJK would refuse 10 because the
        // upper limit was still 9.
        SetRangeMaxIJK(nHi);
        SetRangeMinIJK(nLo);
    } else {
        SetRangeMinIJK(nLo);
        SetRangeMaxIJK(nHi);
    }
    SetPositionIJK(nPosition);
    m_bDisplayOnNodes = bOnNodes;
    // The drawables change mode only after the indices are converted, and the signal goes out
    // last, when the surface and its drawables agree.
    for (IDrawable* pDrawable : GetDrawables(bWithAttached))
        pDrawable->SetDisplayOnNodes(bOnNodes);
    emit CSelectableManager::Instance()->SignalSelectableDisplayOnNodes(this);
}

// Flattens the range to one layer along the direction. A K surface at 7 with limits (1, 1, 1) to
// (10, 20, 30) gives the box (1, 1, 7) to (10, 20, 7).
void CSurfaceSelectable::GetSurfaceBox(IVector3D& nLo, IVector3D& nHi) const
{
    nLo = GetRangeMinIJK();
    nHi = GetRangeMaxIJK();
    const int d = GetDirection();
    SetComponent(nLo, d, GetPosition(d));
    SetComponent(nHi, d, GetPosition(d));
}

// Without a grid the result is the pair (1, 0), whose lower end lies above its upper end and which
// therefore reads as an empty extent.
QPair<double, double> CSurfaceSelectable::GetExtentAlongDirection(const DVector3D& dDirection, double dTime)
{
    CGridRef qGrid(SelectableServices().GetGridPack(OwnSimulationId(), OwnItemId(), dTime));
    if (!qGrid)
        return qMakePair(1.0, 0.0);
    IVector3D nLo, nHi;
    GetSurfaceBox(nLo, nHi);
    return qGrid->GetExtentAlongDirection(dDirection, nLo, nHi);
}

// Cuts the flattened surface box with the plane. When there is no grid, the output containers are
// left as the caller passed them.
void CSurfaceSelectable::CalculatePlaneIntersection(const double dPlane[4], QVector<DVector3D>& qPoints,
                                                    QVector<IVector3D>& qNodesA, QVector<IVector3D>& qNodesB,
                                                    QVector<double>& qWeights, double dTime,
                                                    QVector<IVector3D>& qTriangles,
                                                    QVector<QVector<qint64>>& qChains, QVector<qint64>& qLineIndices)
{
    CGridRef qGrid(SelectableServices().GetGridPack(OwnSimulationId(), OwnItemId(), dTime));
    if (!qGrid)
        return;
    IVector3D nLo, nHi;
    GetSurfaceBox(nLo, nHi);
    CutGrid(qGrid.Get(), 1, nLo, nHi, dPlane, qPoints, qNodesA, qNodesB, qWeights, qTriangles, qChains,
            qLineIndices);
}

// Scans the range in the surface's layer for the smallest and largest value. If the variable, grid
// or solution is missing, or each value is blanked, the record comes back as it was constructed.
SScalarExtreme CSurfaceSelectable::CalculateScalarExtreme(qint64 nVariableId)
{
    SScalarExtreme sRecord(GetId());
    const SSelectableServices& s = SelectableServices();
    const int nLocation = s.VariableDataLocation(nVariableId);
    if (nLocation < 0)
        return sRecord;
    const double dTime = s.GetTime(OwnViewId(), OwnSimulationId());
    CGridRef qGrid(s.GetGridPack(OwnSimulationId(), OwnItemId(), dTime));
    CSolutionRef qSolution(s.GetSolution(nVariableId, OwnSimulationId(), OwnItemId(), dTime));
    if (!qGrid || !qSolution)
        return sRecord;
    // The hole variable is looked up for the same data location as the scalar, so that one index
    // addresses both.
    CSolutionRef qHole(s.GetSolution(s.FindHoleVariable(OwnSimulationId(), nLocation), OwnSimulationId(), OwnItemId(), dTime));
    const int d = GetDirection();
    // The two axes in the surface follow the direction cyclically: for J (1) they are K (2) and I
    // (0).
    const int d1 = (d + 1) % 3;
    const int d2 = (d + 2) % 3;
    const IVector3D nLo = GetRangeMinIJK();
    const IVector3D nHi = GetRangeMaxIJK();
    IVector3D nNode;
    SetComponent(nNode, d, GetPosition(d));
    for (qint64 i = Component(nLo, d1); i <= Component(nHi, d1); ++i) {
        SetComponent(nNode, d1, i);
        for (qint64 j = Component(nLo, d2); j <= Component(nHi, d2); ++j) {
            SetComponent(nNode, d2, j);
            // Only a hole value of exactly 1.0 lets a value count. Without a hole solution, each
            // value counts.
            if (qHole && qHole.Value(nNode) != 1.0)
                continue;
            const double dValue = qSolution.Value(nNode);
            // The two tests are independent, as one value can be both the smallest and the largest
            // so far. Both are strict, so among equal values the first one met keeps its place,
            // and a NaN is passed over because it fails either comparison.
            if (dValue < sRecord.minValue) {
                sRecord.minValue = dValue;
                sRecord.minPoint = qGrid->PointAt(nNode);
                sRecord.minIJK = nNode;
            }
            if (dValue > sRecord.maxValue) {
                sRecord.maxValue = dValue;
                sRecord.maxPoint = qGrid->PointAt(nNode);
                sRecord.maxIJK = nNode;
            }
        }
    }
    return sRecord;
}

// ------------------------------------------------------------ integration

namespace {

// One quadrilateral cell of a surface: corners A = X(i, j - 1), B = X(i + 1,
// j - 1), C = X(i + 1, j), D = X(i, j), where X(a, b) is the node with index
// a along d1, b along d2 and the surface index along d.
struct SSurfaceCell
{
    // The corners run around the cell, so the diagonal A to C splits it into the triangles ABC and
    // ACD. Area and force distribution both rely on this order.
    IVector3D nCorner[4];
    DVector3D dCorner[4];
    // The sum of the areas of the two triangles, which for a warped cell is not the length of a
    // single area vector.
    double dArea = 0.0;
    DVector3D dNormal; // (B - D) x (C - A), unit; zero when degenerate
    // The index i is the lower one along d1, but j is the upper one along d2: the cell spans i to
    // i + 1 and j - 1 to j.
    qint64 i = 0;
    qint64 j = 0;
};

// Walks the cells of the surface box [lo, hi] (along d1 and d2) at index p
// along d, within the grid's index box. The corners of row j - 1 are carried
// over from the previous row, so every node is read once per row.
void WalkSurfaceCells(IGrid* pGrid, int d, qint64 p, const IVector3D& nLo, const IVector3D& nHi,
                      const std::function<void(const SSurfaceCell&)>& fnCell)
{
    const int d1 = (d + 1) % 3;
    const int d2 = (d + 2) % 3;
    const IVector3D nMin = pGrid->GetMinIJK();
    const IVector3D nMax = pGrid->GetMaxIJK();
    // A position outside the grid has no nodes to read, so the callback is not called at all.
    if (p < nMin[d] || p > nMax[d])
        return;
    // The range counts nodes, so limits of 3 and 7 give the four cells between them. Limits that
    // coincide along either axis give none.
    const qint64 i0 = qMax(nLo[d1], nMin[d1]);
    const qint64 i1 = qMin(nHi[d1], nMax[d1]);
    const qint64 j0 = qMax(nLo[d2], nMin[d2]);
    const qint64 j1 = qMin(nHi[d2], nMax[d2]);
    auto Node = [&](qint64 a, qint64 b) {
        IVector3D n;
        n[d] = p;
        n[d1] = a;
        n[d2] = b;
        return n;
    };
    // One cell object is reused for the whole walk, so a callback that wants to keep a cell must
    // copy it.
    SSurfaceCell c;
    for (qint64 i = i0; i < i1; ++i) {
        c.i = i;
        c.nCorner[0] = Node(i, j0);
        c.nCorner[1] = Node(i + 1, j0);
        c.dCorner[0] = pGrid->PointAt(c.nCorner[0]);
        c.dCorner[1] = pGrid->PointAt(c.nCorner[1]);
        for (qint64 j = j0 + 1; j <= j1; ++j) {
            c.j = j;
            c.nCorner[2] = Node(i + 1, j);
            c.nCorner[3] = Node(i, j);
            c.dCorner[2] = pGrid->PointAt(c.nCorner[2]);
            c.dCorner[3] = pGrid->PointAt(c.nCorner[3]);
            const DVector3D& A = c.dCorner[0];
            const DVector3D& B = c.dCorner[1];
            const DVector3D& C = c.dCorner[2];
            const DVector3D& D = c.dCorner[3];
            // For A = (0, 0), B = (1, 0), C = (1, 1), D = (0, 1) each triangle gives 0.5, in total
            // 1. The normal is the cross product of (1, -1) and (1, 1), which points along +d if
            // the index axes are right-handed.
            c.dArea = (B - A).Cross(C - A).Length() * 0.5 + (C - A).Cross(D - A).Length() * 0.5;
            c.dNormal = (B - D).Cross(C - A).Normalized();
            fnCell(c);
            // The edge D to C of this row is the edge A to B of the next, hence slot 3 goes to
            // slot 0 and slot 2 to slot 1; a straight copy would twist the next cell.
            c.nCorner[0] = c.nCorner[3];
            c.nCorner[1] = c.nCorner[2];
            c.dCorner[0] = c.dCorner[3];
            c.dCorner[1] = c.dCorner[2];
        }
    }
}

// The solution of a variable that exists, else none.
ISolution* SurfaceSolution(qint64 nVariableId, qint64 nSimulationId, qint64 nItemId, double dTime)
{
    const SSelectableServices& s = SelectableServices();
    return s.VariableExists(nVariableId) ? s.GetSolution(nVariableId, nSimulationId, nItemId, dTime) : nullptr;
}

// The data location of a variable; a variable that does not exist counts as at nodes.
int SurfaceLocation(qint64 nVariableId)
{
    const int n = SelectableServices().VariableDataLocation(nVariableId);
    return n < 0 ? 1 : n;
}

// Gives the plain average of the four corners, without weights for a cell of uneven shape.
double CornerMean(const CSolutionRef& s, const IVector3D* pNodes)
{
    return (s.Value(pNodes[0]) + s.Value(pNodes[1]) + s.Value(pNodes[2]) + s.Value(pNodes[3])) * 0.25;
}

// One corner whose value is not exactly 1.0 is enough to drop the whole cell. Without a hole
// solution no cell is dropped.
bool HasHoleCorner(const CSolutionRef& h, const IVector3D* pNodes)
{
    if (!h)
        return false;
    for (int n = 0; n < 4; ++n)
        if (h.Value(pNodes[n]) != 1.0)
            return true;
    return false;
}

// The cell (i, j - 1) of a surface cell, with index c along d.
IVector3D SurfaceCellIndex(const SSurfaceCell& c, int d, qint64 nIndex)
{
    IVector3D n = c.nCorner[0];
    n[d] = nIndex;
    return n;
}

} // namespace

// Sums area, scalar times area vector, and scalar times normal velocity times area over the cells
// of the surface. The normal is taken as the walk gives it, on either face, so the sign of the
// flux follows the index directions. Without the scalar or the grid, the record returns with only
// its time set here; a missing velocity component counts as zero.
SFluxIntegrationData CSurfaceSelectable::integrateFlux(qint64 nScalarId, qint64 nUId, qint64 nVId, qint64 nWId,
                                                       double dTime)
{
    SFluxIntegrationData sRecord;
    sRecord.time = dTime;
    const SSelectableServices& s = SelectableServices();
    if (!s.VariableExists(nScalarId))
        return sRecord;
    CGridRef qGrid(s.GetGridPack(OwnSimulationId(), OwnItemId(), dTime));
    CSolutionRef qScalar(SurfaceSolution(nScalarId, OwnSimulationId(), OwnItemId(), dTime));
    if (!qGrid || !qScalar)
        return sRecord;
    const qint64 nComponentIds[3] = {nUId, nVId, nWId};
    CSolutionRef qComponents[3] = {CSolutionRef(SurfaceSolution(nUId, OwnSimulationId(), OwnItemId(), dTime)),
                                   CSolutionRef(SurfaceSolution(nVId, OwnSimulationId(), OwnItemId(), dTime)),
                                   CSolutionRef(SurfaceSolution(nWId, OwnSimulationId(), OwnItemId(), dTime))};
    CSolutionRef qNodeHole(s.GetSolution(s.FindHoleVariable(OwnSimulationId(), 1), OwnSimulationId(), OwnItemId(), dTime));
    CSolutionRef qCellHole(s.GetSolution(s.FindHoleVariable(OwnSimulationId(), 2), OwnSimulationId(), OwnItemId(), dTime));
    const int nScalarLocation = SurfaceLocation(nScalarId);
    int nComponentLocations[3];
    for (int a = 0; a < 3; ++a)
        nComponentLocations[a] = SurfaceLocation(nComponentIds[a]);

    const int d = GetDirection();
    const qint64 p = GetPosition(d);
    // The cells on both sides of the surface along d; on a face they coincide.
    const qint64 nCellA = qMin(p, qScalar.GetMaxIJK()[d]);
    // For a cell scalar with 9 layers along d, a surface at node 5 lies between cells 5 and 4. At
    // node 1 both indices become 1, and at node 10 both become 9, so that on a face the mean is
    // the value of the one cell there.
    const qint64 nCellB = qMax<qint64>(p - 1, 1);
    auto FaceValue = [&](const CSolutionRef& q, int nLocation, const SSurfaceCell& c) {
        if (nLocation != 2)
            return CornerMean(q, c.nCorner);
        const IVector3D a = SurfaceCellIndex(c, d, nCellA);
        const IVector3D b = SurfaceCellIndex(c, d, nCellB);
        const double va = q.Value(a);
        const double vb = q.Value(b);
        if (!qCellHole)
            return (va + vb) * 0.5;
        // A blanked side takes the value of the other side. If side A is blanked with value 2 and
        // side B is valid with 6, both sides count as 6 and the mean is 6, not 4.
        const double dSideA = qCellHole.Value(a) != 1.0 ? vb : va;
        const double dSideB = qCellHole.Value(b) != 1.0 ? va : vb;
        return (dSideA + dSideB) * 0.5;
    };
    WalkSurfaceCells(qGrid.Get(), d, p, GetRangeMinIJK(), GetRangeMaxIJK(), [&](const SSurfaceCell& c) {
        if (HasHoleCorner(qNodeHole, c.nCorner))
            return;
        const double S = FaceValue(qScalar, nScalarLocation, c);
        double V[3] = {0.0, 0.0, 0.0};
        for (int a = 0; a < 3; ++a)
            if (qComponents[a])
                V[a] = FaceValue(qComponents[a], nComponentLocations[a], c);
        const DVector3D& n = c.dNormal;
        sRecord.area += c.dArea;
        sRecord.scalarNormalIntegral += n * (S * c.dArea);
        // With S = 2, an area of 0.5, the normal (0, 0, 1) and the velocity (1, 0, 3), the cell
        // adds 2 * 0.5 * 3 = 3.
        sRecord.flux += S * c.dArea * (n.x * V[0] + n.y * V[1] + n.z * V[2]);
    });
    return sRecord;
}

// Sums pressure and viscous forces, and their moments about dPivot, into segments along dDirection
// that are bounded by evenly spaced planes. An unusable boundary count returns no records; a
// missing grid returns one record for each segment with only the id filled in.
QVector<SForceIntegrationData> CSurfaceSelectable::integrateForce(const DVector3D& dDirection, QPointF qSegmentRange,
                                                                  qint64 nBoundaryCount, const DVector3D& dPivot,
                                                                  qint64 nPressureId, qint64 nUId, qint64 nVId,
                                                                  qint64 nWId, qint64 nTemperatureId,
                                                                  qint64 nFactorId, double dTime)
{
    QVector<SForceIntegrationData> qRecords;
    // An absurd boundary count is refused rather than allocated.
    if (nBoundaryCount < 2 || nBoundaryCount - 1 > MaxForceSegmentCount)
        return qRecords;
    const int nSegments = int(nBoundaryCount - 1);
    qRecords.resize(nSegments);
    for (SForceIntegrationData& r : qRecords)
        r.selectableId = GetId();
    // Segments need one more bound than their number. A range from 0 to 10 with 5 boundaries gives
    // 4 segments with the bounds 0, 2.5, 5, 7.5 and 10.
    QVector<double> qBounds(nSegments + 1);
    for (int k = 0; k <= nSegments; ++k)
        qBounds[k] = qSegmentRange.x() + double(k) * (qSegmentRange.y() - qSegmentRange.x()) / double(nSegments);

    const SSelectableServices& s = SelectableServices();
    const int nPressureLocation = SurfaceLocation(nPressureId);
    const int nFactorLocation = SurfaceLocation(nFactorId);
    const qint64 nVelocityIds[3] = {nUId, nVId, nWId};
    int nVelocityLocations[3];
    for (int a = 0; a < 3; ++a)
        nVelocityLocations[a] = SurfaceLocation(nVelocityIds[a]);
    const int nTemperatureLocation = SurfaceLocation(nTemperatureId);

    const int d = GetDirection();
    const qint64 p = GetPosition(d);
    // The wall cell c, the inner node layer q and the sign that turns the
    // cell normal into the zone on its faces.
    const qint64 nWallCell = p == 1 ? 1 : p - 1;
    const qint64 nInner = p == 1 ? 2 : p - 1;
    const double dSign = p == 1 ? 1.0 : -1.0;

    CSolutionRef qPressure(SurfaceSolution(nPressureId, OwnSimulationId(), OwnItemId(), dTime));
    CGridRef qGrid(s.GetGridPack(OwnSimulationId(), OwnItemId(), dTime));
    if (!qGrid)
        return qRecords;
    CSolutionRef qNodeHole(s.GetSolution(s.FindHoleVariable(OwnSimulationId(), 1), OwnSimulationId(), OwnItemId(), dTime));
    CSolutionRef qCellHole(s.GetSolution(s.FindHoleVariable(OwnSimulationId(), 2), OwnSimulationId(), OwnItemId(), dTime));
    CSolutionRef qFactor(SurfaceSolution(nFactorId, OwnSimulationId(), OwnItemId(), dTime));
    CSolutionRef qVelocity[3] = {CSolutionRef(SurfaceSolution(nUId, OwnSimulationId(), OwnItemId(), dTime)),
                                 CSolutionRef(SurfaceSolution(nVId, OwnSimulationId(), OwnItemId(), dTime)),
                                 CSolutionRef(SurfaceSolution(nWId, OwnSimulationId(), OwnItemId(), dTime))};
    CSolutionRef qTemperature(SurfaceSolution(nTemperatureId, OwnSimulationId(), OwnItemId(), dTime));
    // Friction needs a temperature for the viscosity and a second node layer for the distance from
    // the wall. In a zone with a single layer along d, the inner layer 2 lies outside the grid and
    // only pressure is summed.
    const bool bViscous =
        qTemperature && nInner >= qGrid->GetMinIJK()[d] && nInner <= qGrid->GetMaxIJK()[d];
    const bool bZeroDirection = dDirection.Dot(dDirection) == 0.0;
    QVector<double> qWeights(nSegments);
    QVector<DVector3D> qMoments(nSegments);

    WalkSurfaceCells(qGrid.Get(), d, p, GetRangeMinIJK(), GetRangeMaxIJK(), [&](const SSurfaceCell& c) {
        const IVector3D nCell = SurfaceCellIndex(c, d, nWallCell);
        // A cell counts only if its four corner nodes and the cell behind the wall are all valid.
        if (HasHoleCorner(qNodeHole, c.nCorner) || (qCellHole && qCellHole.Value(nCell) != 1.0))
            return;
        auto FaceValue = [&](const CSolutionRef& q, int nLocation) {
            return nLocation == 2 ? q.Value(nCell) : CornerMean(q, c.nCorner);
        };
        // A missing pressure contributes no force, while a missing factor means 1, because the
        // factor multiplies the area and the forces.
        const double dPressure = qPressure ? FaceValue(qPressure, nPressureLocation) : 0.0;
        const double f = qFactor ? FaceValue(qFactor, nFactorLocation) : 1.0;
        const double dA = c.dArea;
        const DVector3D cA = (c.dCorner[0] + c.dCorner[1] + c.dCorner[2] + c.dCorner[3]) * 0.25;
        const DVector3D n = c.dNormal * dSign;
        const DVector3D a = n * (f * dA);
        // The normal points into the zone, so the pressure pushes the wall the opposite way, hence
        // the minus sign.
        const DVector3D Fp = n * (-dPressure * f * dA);
        const DVector3D r = cA - dPivot;
        const DVector3D Mp = r.Cross(Fp);
        // The moment of the area vector: a static pressure p_s adds -p_s
        // times it to the pressure moment, as p_s times the area vector to
        // the pressure force.
        const DVector3D Ma = r.Cross(a);
        DVector3D Fv;
        // Without friction Fv keeps its zero value, and the sums below need no separate case.
        if (bViscous) {
            IVector3D nInnerNodes[4];
            DVector3D cI;
            for (int k = 0; k < 4; ++k) {
                // The inner nodes are the corners moved one layer along d; the distance between
                // the two centres, cI and cA, is the length over which the velocity falls to zero
                // at the wall.
                nInnerNodes[k] = c.nCorner[k];
                nInnerNodes[k][d] = nInner;
                cI += qGrid->PointAt(nInnerNodes[k]);
            }
            cI = cI * 0.25;
            auto InnerValue = [&](const CSolutionRef& q, int nLocation) {
                if (!q)
                    return 0.0;
                return nLocation == 2 ? q.Value(nCell) : CornerMean(q, nInnerNodes);
            };
            // The viscosity below grows with this temperature: 300 K gives about 1.85e-5 Pa s.
            const double T = InnerValue(qTemperature, nTemperatureLocation);
            const DVector3D V(InnerValue(qVelocity[0], nVelocityLocations[0]),
                              InnerValue(qVelocity[1], nVelocityLocations[1]),
                              InnerValue(qVelocity[2], nVelocityLocations[2]));
            // Sutherland's law for air, T in kelvin; the wall is at rest.
            const double dMu = 1.458e-06 * T * std::sqrt(T) / (T + 110.3);
            // Only the velocity along the wall causes friction, so the normal part is removed.
            // Since the wall is at rest, Vt divided by the distance is the velocity gradient: with
            // a viscosity of 1.85e-5, a speed of 10 and a distance of 0.001, the stress is 0.185.
            const DVector3D Vt = V - n * n.Dot(V);
            Fv = Vt * (dMu * f * dA / (cI - cA).Length());
        }
        const DVector3D Mv = r.Cross(Fv);
        qWeights.fill(0.0);
        // Each segment holds the part of the cell between its planes, at
        // that part's centroid, which is also the lever arm of its share of
        // the cell's forces.
        if (bZeroDirection) {
            // Without a direction there are no planes to cut with, so the whole cell goes to the
            // first segment. Moments of other segments may be left from before, but their zero
            // weight keeps them from being read.
            qWeights[0] = dA;
            qMoments[0] = cA * dA;
        } else {
            qMoments.fill(DVector3D());
            // The two triangles are the ones whose areas make up dA, so the weights and dA measure
            // the same surface. Both calls work on the same arrays, which is why these are cleared
            // for each cell and not between the calls.
            DistributeTriangleMoments(nBoundaryCount, dDirection, qBounds.constData(), qWeights.data(),
                                      qMoments.data(), c.dCorner[0], c.dCorner[1], c.dCorner[2]);
            DistributeTriangleMoments(nBoundaryCount, dDirection, qBounds.constData(), qWeights.data(),
                                      qMoments.data(), c.dCorner[0], c.dCorner[2], c.dCorner[3]);
        }
        for (int k = 0; k < nSegments; ++k) {
            const double w = qWeights[k];
            Q_ASSERT(!(w < 0.0));
            // Besides saving work, this keeps an empty part, or a cell without area when there is
            // no direction, from dividing by zero below.
            if (w == 0.0)
                continue;
            const double g = w / dA;
            // The part's centroid and its offset from the cell's c_A.
            const DVector3D cK = qMoments[k] * (1.0 / w);
            // The moments Mp, Mv and Ma use the centre of the cell as the lever arm. Adding the
            // offset crossed with the force moves the arm to the centroid of this part, because (r
            // + offset) x F = r x F + offset x F; the share g then scales the result.
            const DVector3D dOffset = cK - cA;
            SForceIntegrationData& R = qRecords[k];
            R.area += f * w;
            R.areaVector += a * g;
            R.reservedVector += (Ma + dOffset.Cross(a)) * g;
            R.pressureForce += Fp * g;
            R.viscousForce += Fv * g;
            R.pressureMoment += (Mp + dOffset.Cross(Fp)) * g;
            R.viscousMoment += (Mv + dOffset.Cross(Fv)) * g;
            R.centroid += cK * (w * f);
        }
    });
    // Until here the centroid holds a sum of positions weighted by area and factor. Dividing by
    // the summed area, which carries the same weights, turns it into a position; a segment without
    // area is not divided.
    for (SForceIntegrationData& R : qRecords)
        if (R.area > 0.0)
            R.centroid = R.centroid * (1.0 / R.area);
    return qRecords;
}

// ------------------------------------------------------------------- faces

CFaceSelectable::CFaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nFaceCode,
                                 bool bRegister)
    : CSurfaceSelectable(nMask, nSimulationId, nViewId, nItemId, nFaceCode, false)
{
    // A face's keys over a surface's first ones, shared as those are.
    static std::unique_ptr<const CDataPack> s_pFaceKeys;
    // The base constructor was told not to register, so that the manager first sees the face when
    // its own keys and code are in place. The shared face pack is used only if the surface began
    // with the common first keys; otherwise these two values are set on this object alone.
    TakeSharedKeys(m_bFirstKeys ? &s_pFaceKeys : nullptr, [this] {
        SetBaseDataDockMask(0);
        SetColumnCount(2);
    });
    // Must follow the base constructor, whose Setup stores -1.
    StoreFaceCode(nFaceCode);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

// A face is identified by its code alone, with no position or limits. MatchesItemData reads the
// same two values back in this order.
QByteArray CFaceSelectable::EncodeItemData() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << CSelectable::EncodeItemData() << qint64(GetFaceCode());
    return qData;
}

// Compares with the code from GetFaceCode, which is the stored one or, failing that, the one
// derived from the position.
bool CFaceSelectable::MatchesItemData(const QByteArray& qData) const
{
    QDataStream s(qData);
    QByteArray qBase;
    s >> qBase;
    if (s.status() != QDataStream::Ok || !CSelectable::MatchesItemData(qBase))
        return false;
    qint64 nCode = -2;
    s >> nCode;
    return s.status() == QDataStream::Ok && nCode == GetFaceCode();
}

QString CFaceSelectable::GetStatusbarString() const
{
    return QString("Face %2 [%1]").arg(FormatItemLabel(OwnSimulationId(), OwnItemId()), FaceName(GetFaceCode()));
}

// Agrees with the column count of 2 that the constructor sets over the surface's 3.
QString CFaceSelectable::GetColumnText(int nColumn) const
{
    switch (nColumn) {
    case 0:
        return FormatItemDescription(OwnSimulationId(), OwnItemId(), 0, GetColumnCount());
    case 1:
        return FaceName(GetFaceCode());
    default:
        return QString(" ");
    }
}

// Only the face code is passed on. The constructor takes position and limits from the dimensions
// of the target item, so the clone covers the whole face there, whatever limits this face had.
ISelectable* CFaceSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CFaceSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, int(GetFaceCode()), true);
    FinishClone(pClone);
    return pClone;
}

// Compares each of the four edges of this face with each of the other's, up to 16 pairs, and stops
// at the first match. Both grids are taken at the time of this face's view and simulation. The
// answer is also false if a face code is unknown, a grid is missing or no matching service is
// installed.
bool CFaceSelectable::SharesEdgeWith(CFaceSelectable* pOther) const
{
    if (!pOther)
        return false;
    const qint64 nCode = GetFaceCode();
    const qint64 nOtherCode = pOther->GetFaceCode();
    if (nCode == -1 || nOtherCode == -1)
        return false;
    const SSelectableServices& s = SelectableServices();
    const double dTime = s.GetTime(OwnViewId(), OwnSimulationId());
    CGridRef qGrid(s.GetGridPack(OwnSimulationId(), OwnItemId(), dTime));
    CGridRef qOther(s.GetGridPack(pOther->GetSimulationId(), pOther->GetItemId(), dTime));
    if (!qGrid || !qOther || !s.m_fnMatchFaceEdges)
        return false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (s.m_fnMatchFaceEdges(qGrid.Get(), int(nCode), i, qOther.Get(), int(nOtherCode), j))
                return true;
    return false;
}
