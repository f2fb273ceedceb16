#include "render/selectable/surfaceselectable.h"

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

namespace {

QString DirectionLetter(int nDirection)
{
    return nDirection == 0 ? "I" : nDirection == 1 ? "J" : nDirection == 2 ? "K" : QString();
}

QString FaceName(qint64 nCode)
{
    const QStringList& q = GetCoordinateRangeNames();
    return nCode >= 0 && nCode < q.size() ? q[int(nCode)] : QString();
}

} // namespace

qint64 CSurfaceSelectable::Component(const IVector3D& n, int nAxis)
{
    return nAxis == 0 ? n.i : nAxis == 1 ? n.j : n.k;
}

void CSurfaceSelectable::SetComponent(IVector3D& n, int nAxis, qint64 nValue)
{
    (nAxis == 0 ? n.i : nAxis == 1 ? n.j : n.k) = nValue;
}

CSurfaceSelectable::CSurfaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                       int nFaceCode, bool bRegister)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    const IVector3D nDim = GetZoneDimensions();
    const int nCode = qBound(0, nFaceCode, 5);
    m_nDirection = nCode / 2;
    m_nPosition = IVector3D(1, 1, 1);
    if (nCode % 2 == 1)
        SetComponent(m_nPosition, m_nDirection, Component(nDim, m_nDirection));
    m_nRangeMin = IVector3D(1, 1, 1);
    m_nRangeMax = nDim;
    Setup(nMask);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

CSurfaceSelectable::CSurfaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                       int nDirection, qint64 nIndex, const IVector3D& nLowerRange,
                                       const IVector3D& nUpperRange, bool bRegister)
    : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    m_nDirection = qBound(0, nDirection, 2);
    m_nPosition = IVector3D(1, 1, 1);
    SetComponent(m_nPosition, m_nDirection, nIndex);
    m_nRangeMin = nLowerRange;
    m_nRangeMax = nUpperRange;
    Setup(nMask);
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

CSurfaceSelectable::~CSurfaceSelectable() = default;

void CSurfaceSelectable::Setup(qint64 nMask)
{
    SetUnifyType(0);
    SetColumnCount(3);
    SetCanCalculatePlaneIntersection(true);
    SetCanCalculateScalarExtreme(true);
    SetCanIntegrateForce(true);
    SetCanIntegrateScalar(true);
    SetBaseMask(1);
    SetBaseDataDockMask(1);
    SetSupportAnnotationColormap(true);
    const SSelectableServices& s = SelectableServices();
    m_pSurfaceDrawable = s.m_fnCreateSurfaceDrawable
        ? s.m_fnCreateSurfaceDrawable(m_nSimulationId, m_nViewId, m_nItemId, m_nDirection, m_nPosition, m_nRangeMin,
                                      m_nRangeMax)
        : new CSurfaceDrawable(m_nSimulationId, m_nViewId, m_nItemId, m_nDirection, m_nPosition, m_nRangeMin,
                               m_nRangeMax);
    AddDrawable(m_pSurfaceDrawable);
    m_nMask = nMask;
    SetAnalyzeDataFilterList(QVector<qint64>() << 0);
    m_nFaceCode = -1;
}

IVector3D CSurfaceSelectable::GetZoneDimensions() const
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    const CItem* pItem = pSimulation ? pSimulation->FindItem(m_nItemId, -1) : nullptr;
    return pItem ? pItem->GetDimensions() : IVector3D(0, 0, 0);
}

void CSurfaceSelectable::Place()
{
    const SSelectableServices& s = SelectableServices();
    if (!m_pSurfaceDrawable)
        return;
    if (s.m_fnPlaceSurfaceDrawable) {
        s.m_fnPlaceSurfaceDrawable(m_pSurfaceDrawable, m_nDirection, m_nPosition, m_nRangeMin, m_nRangeMax);
    } else if (auto* pSurface = dynamic_cast<CSurfaceDrawable*>(m_pSurfaceDrawable)) {
        // The limits were checked here already; the drawable takes them whole.
        pSurface->SetDirection(m_nDirection);
        pSurface->SetSurface(m_nItemId, m_nPosition, m_nRangeMin, m_nRangeMax);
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

void CSurfaceSelectable::SetPosition(int nAxis, qint64 nIndex)
{
    if (nAxis >= 0 && nAxis <= 2 && Component(m_nPosition, nAxis) != nIndex) {
        SetComponent(m_nPosition, nAxis, nIndex);
        Place();
    }
    Update();
}

void CSurfaceSelectable::SetPositionIJK(const IVector3D& nPosition)
{
    if (nPosition != m_nPosition) {
        m_nPosition = nPosition;
        Place();
    }
    Update();
}

qint64 CSurfaceSelectable::GetPosition(int nAxis) const
{
    return Component(m_nPosition, nAxis);
}

void CSurfaceSelectable::SetRangeMin(int nAxis, qint64 nIndex)
{
    if (nAxis < 0 || nAxis > 2 || Component(m_nRangeMin, nAxis) == nIndex)
        return;
    // The drawable's rule: a lower limit below 1 or above the upper one is ignored.
    if (nIndex >= 1 && nIndex <= Component(m_nRangeMax, nAxis)) {
        SetComponent(m_nRangeMin, nAxis, nIndex);
        Place();
    }
    Update();
}

void CSurfaceSelectable::SetRangeMinIJK(const IVector3D& nRange)
{
    if (nRange == m_nRangeMin)
        return;
    for (int a = 0; a < 3; ++a) {
        const qint64 n = Component(nRange, a);
        if (n >= 1 && n <= Component(m_nRangeMax, a))
            SetComponent(m_nRangeMin, a, n);
    }
    Place();
    Update();
}

void CSurfaceSelectable::SetRangeMax(int nAxis, qint64 nIndex)
{
    if (nAxis < 0 || nAxis > 2 || Component(m_nRangeMax, nAxis) == nIndex)
        return;
    // An upper limit above the zone dimension or below the lower one is ignored.
    if (nIndex <= Component(GetZoneDimensions(), nAxis) && nIndex >= Component(m_nRangeMin, nAxis)) {
        SetComponent(m_nRangeMax, nAxis, nIndex);
        Place();
    }
    Update();
}

void CSurfaceSelectable::SetRangeMaxIJK(const IVector3D& nRange)
{
    if (nRange == m_nRangeMax)
        return;
    const IVector3D nDim = GetZoneDimensions();
    for (int a = 0; a < 3; ++a) {
        const qint64 n = Component(nRange, a);
        if (n <= Component(nDim, a) && n >= Component(m_nRangeMin, a))
            SetComponent(m_nRangeMax, a, n);
    }
    Place();
    Update();
}

DVector3D CSurfaceSelectable::GetXYZ() const
{
    return GetDVector3D("XYZ", DVector3D(0, 0, 0));
}

void CSurfaceSelectable::SetFaceCode(qint64 nCode)
{
    m_nFaceCode = nCode;
    if (!CSimulationManager::Instance()->GetSimulation(m_nSimulationId)
        || !CSimulationManager::Instance()->GetSimulation(m_nSimulationId)->FindItem(m_nItemId, -1))
        return;
    if (nCode < 0 || nCode > 5)
        return;
    const IVector3D nDim = GetZoneDimensions();
    const int nDirection = int(nCode / 2);
    SetDirection(nDirection);
    SetPosition(nDirection, nCode % 2 == 1 ? Component(nDim, nDirection) : 1);
    Update();
}

qint64 CSurfaceSelectable::GetFaceCode() const
{
    if (m_nFaceCode != -1)
        return m_nFaceCode;
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    if (!pSimulation || !pSimulation->FindItem(m_nItemId, -1))
        return -1;
    const int d = GetDirection();
    const qint64 p = GetPosition(d);
    if (p == 1)
        return 2 * d;
    if (p == Component(GetZoneDimensions(), d))
        return 2 * d + 1;
    return -1;
}

QByteArray CSurfaceSelectable::EncodeItemData() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << CSelectable::EncodeItemData() << qint64(GetDirection()) << GetPositionIJK() << GetRangeMinIJK()
      << GetRangeMaxIJK();
    return qData;
}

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

QString CSurfaceSelectable::GetStatusbarString() const
{
    return QString("Surface %2 = %3 [%1]")
        .arg(FormatItemLabel(m_nSimulationId, m_nItemId), DirectionLetter(GetDirection()))
        .arg(GetPosition(GetDirection()));
}

QString CSurfaceSelectable::GetColumnText(int nColumn) const
{
    switch (nColumn) {
    case 0:
        return FormatItemDescription(m_nSimulationId, m_nItemId, 0, GetColumnCount());
    case 1:
        return DirectionLetter(GetDirection());
    case 2:
        return QString::number(GetPosition(GetDirection()));
    default:
        return QString(" ");
    }
}

ISelectable* CSurfaceSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CSurfaceSelectable(m_nMask, m_nSimulationId, nViewId, nItemId, GetDirection(),
                                          GetPosition(GetDirection()), GetRangeMinIJK(), GetRangeMaxIJK(), true);
    FinishClone(pClone);
    return pClone;
}

bool CSurfaceSelectable::IsDisplayOnNodes() const
{
    return m_pSurfaceDrawable ? m_pSurfaceDrawable->IsDisplayOnNodes() : m_bDisplayOnNodes;
}

void CSurfaceSelectable::SetDisplayOnNodes(bool bOnNodes, bool bWithAttached)
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    if (!pSimulation || !pSimulation->FindItem(m_nItemId, -1))
        return;
    if (IsDisplayOnNodes() == bOnNodes)
        return;
    const IVector3D N = GetZoneDimensions();
    const IVector3D M(qMax<qint64>(1, N.i - 1), qMax<qint64>(1, N.j - 1), qMax<qint64>(1, N.k - 1));
    const IVector3D nNew = bOnNodes ? N : M;
    const IVector3D nOld = IsDisplayOnNodes() ? N : M;
    IVector3D nLo = GetRangeMinIJK();
    IVector3D nHi = GetRangeMaxIJK();
    IVector3D nPosition = GetPositionIJK();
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
        SetRangeMaxIJK(nHi);
        SetRangeMinIJK(nLo);
    } else {
        SetRangeMinIJK(nLo);
        SetRangeMaxIJK(nHi);
    }
    SetPositionIJK(nPosition);
    m_bDisplayOnNodes = bOnNodes;
    for (IDrawable* pDrawable : GetDrawables(bWithAttached))
        pDrawable->SetDisplayOnNodes(bOnNodes);
    emit CSelectableManager::Instance()->SignalSelectableDisplayOnNodes(this);
}

void CSurfaceSelectable::GetSurfaceBox(IVector3D& nLo, IVector3D& nHi) const
{
    nLo = GetRangeMinIJK();
    nHi = GetRangeMaxIJK();
    const int d = GetDirection();
    SetComponent(nLo, d, GetPosition(d));
    SetComponent(nHi, d, GetPosition(d));
}

QPair<double, double> CSurfaceSelectable::GetExtentAlongDirection(const DVector3D& dDirection, double dTime)
{
    CGridRef qGrid(SelectableServices().GetGridPack(m_nSimulationId, m_nItemId, dTime));
    if (!qGrid)
        return qMakePair(1.0, 0.0);
    IVector3D nLo, nHi;
    GetSurfaceBox(nLo, nHi);
    return qGrid->GetExtentAlongDirection(dDirection, nLo, nHi);
}

void CSurfaceSelectable::CalculatePlaneIntersection(const double dPlane[4], QVector<DVector3D>& qPoints,
                                                    QVector<IVector3D>& qNodesA, QVector<IVector3D>& qNodesB,
                                                    QVector<double>& qWeights, double dTime,
                                                    QVector<IVector3D>& qTriangles,
                                                    QVector<QVector<qint64>>& qChains, QVector<qint64>& qLineIndices)
{
    CGridRef qGrid(SelectableServices().GetGridPack(m_nSimulationId, m_nItemId, dTime));
    if (!qGrid)
        return;
    IVector3D nLo, nHi;
    GetSurfaceBox(nLo, nHi);
    CutGrid(qGrid.Get(), 1, nLo, nHi, dPlane, qPoints, qNodesA, qNodesB, qWeights, qTriangles, qChains,
            qLineIndices);
}

SScalarExtreme CSurfaceSelectable::CalculateScalarExtreme(qint64 nVariableId)
{
    SScalarExtreme sRecord(m_nId);
    const SSelectableServices& s = SelectableServices();
    const int nLocation = s.VariableDataLocation(nVariableId);
    if (nLocation < 0)
        return sRecord;
    const double dTime = s.GetTime(m_nViewId, m_nSimulationId);
    CGridRef qGrid(s.GetGridPack(m_nSimulationId, m_nItemId, dTime));
    CSolutionRef qSolution(s.GetSolution(nVariableId, m_nSimulationId, m_nItemId, dTime));
    if (!qGrid || !qSolution)
        return sRecord;
    CSolutionRef qHole(s.GetSolution(s.FindHoleVariable(m_nSimulationId, nLocation), m_nSimulationId, m_nItemId, dTime));
    const int d = GetDirection();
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
            if (qHole && qHole.Value(nNode) != 1.0)
                continue;
            const double dValue = qSolution.Value(nNode);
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

// ------------------------------------------------------------------- faces

CFaceSelectable::CFaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nFaceCode,
                                 bool bRegister)
    : CSurfaceSelectable(nMask, nSimulationId, nViewId, nItemId, nFaceCode, false)
{
    SetBaseDataDockMask(0);
    SetColumnCount(2);
    m_nFaceCode = nFaceCode;
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
}

QByteArray CFaceSelectable::EncodeItemData() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << CSelectable::EncodeItemData() << qint64(GetFaceCode());
    return qData;
}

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
    return QString("Face %2 [%1]").arg(FormatItemLabel(m_nSimulationId, m_nItemId), FaceName(GetFaceCode()));
}

QString CFaceSelectable::GetColumnText(int nColumn) const
{
    switch (nColumn) {
    case 0:
        return FormatItemDescription(m_nSimulationId, m_nItemId, 0, GetColumnCount());
    case 1:
        return FaceName(GetFaceCode());
    default:
        return QString(" ");
    }
}

ISelectable* CFaceSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CFaceSelectable(m_nMask, m_nSimulationId, nViewId, nItemId, int(GetFaceCode()), true);
    FinishClone(pClone);
    return pClone;
}

bool CFaceSelectable::SharesEdgeWith(CFaceSelectable* pOther) const
{
    if (!pOther)
        return false;
    const qint64 nCode = GetFaceCode();
    const qint64 nOtherCode = pOther->GetFaceCode();
    if (nCode == -1 || nOtherCode == -1)
        return false;
    const SSelectableServices& s = SelectableServices();
    const double dTime = s.GetTime(m_nViewId, m_nSimulationId);
    CGridRef qGrid(s.GetGridPack(m_nSimulationId, m_nItemId, dTime));
    CGridRef qOther(s.GetGridPack(pOther->GetSimulationId(), pOther->GetItemId(), dTime));
    if (!qGrid || !qOther || !s.m_fnMatchFaceEdges)
        return false;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (s.m_fnMatchFaceEdges(qGrid.Get(), int(nCode), i, qOther.Get(), int(nOtherCode), j))
                return true;
    return false;
}
