/*
 * Connects a plane intersector, which does the cutting and integrating, with the selectable
 * framework and with the drawable that shows the cut. Signals from the selectable and simulation
 * managers reach three slots, which drop a subject, mark one cut out of date or pass on a new
 * time. The saved state is split in two: the item data carry the plane, the drawable states carry
 * the subjects. Selectable and drawable share one intersector by bare pointer; the selectable owns
 * it, so the drawable has to let go of it before it is deleted.
 */
#include "render/selectable/coordinatesurfaceselectable.h"

#include "analysis/planeintersector.h"
#include "render/drawable/coordinatesurfacedrawable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QDataStream>

namespace {

// Six significant digits: 0.123456789 becomes 0.123457 and 1234567 becomes 1.23457e+06.
QString CoordinateSurfaceNumber(double d)
{
    return QString::number(d, 'g', 6);
}

} // namespace

CCoordinateSurfaceSelectable::CCoordinateSurfaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId,
                                                           qint64 nItemId, bool bRegister)
    : CObjectSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    SetColumnCount(3);
    SetCanCalculatePlaneIntersection(true);
    SetCanCalculateScalarExtreme(true);
    SetCanIntegrateForce(true);
    SetCanIntegrateScalar(true);
    SetBaseMask(2);
    SetBaseDataDockMask(2);
    SetSupportAnnotationColormap(true);
    // The two unstructured solvers' modules analyse it with the solution data filter.
    if (const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId))
        if (pSimulation->GetModuleId() == 2 || pSimulation->GetModuleId() == 3)
            SetAnalyzeDataFilterList(QVector<qint64>() << 7);

    m_pIntersector = new CPlaneIntersector(nSimulationId, nViewId, GetId());
    // The current time is fetched once here because SlotSimulationTimeChanged only hears of later
    // changes.
    m_pIntersector->SetTime(SelectableServices().GetTime(nViewId, nSimulationId));
    m_pIntersector->SetPlane(DVector3D(0, 0, 0), 0.0);
    m_pIntersector->SetStoredRange(QPointF(0.0, 0.0));

    m_pDrawable = new CCoordinateSurfaceDrawable(nSimulationId, nViewId, nItemId);
    AddDrawable(m_pDrawable);
    m_pDrawable->SetPlaneIntersector(m_pIntersector);

    // Registration waits until the intersector and the drawable exist, so that whatever reacts to
    // it finds both. The slots are connected after it and do not see signals sent while
    // registering.
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);
    CSelectableManager* pManager = CSelectableManager::Instance();
    connect(pManager, &CSelectableManager::SignalSelectableDeleted, this,
            &CCoordinateSurfaceSelectable::SlotSelectableDeleted);
    connect(pManager, &CSelectableManager::SignalUpdateSelectable, this,
            &CCoordinateSurfaceSelectable::SlotSelectableChanged);
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTimeChanged, this,
            &CCoordinateSurfaceSelectable::SlotSimulationTimeChanged);
}

CCoordinateSurfaceSelectable::~CCoordinateSurfaceSelectable()
{
    // The base destructor announces the deletion; nothing of this kind may
    // answer it any more.
    disconnect(CSelectableManager::Instance(), nullptr, this, nullptr);
    // The null signal and slot act as wildcards: every connection from this sender to this object
    // is removed, not just the one made in the constructor.
    disconnect(CSimulationManager::Instance(), nullptr, this, nullptr);
    // The drawable is not deleted in this destructor and can outlive the intersector, so its
    // pointer is cleared first.
    if (m_pDrawable)
        m_pDrawable->SetPlaneIntersector(nullptr);
    delete m_pIntersector;
    m_pIntersector = nullptr;
}

// ------------------------------------------------------------------ slots

void CCoordinateSurfaceSelectable::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!m_pIntersector || !pSelectable)
        return;
    // The announcement comes from the base destructor, when the derived part of the object is
    // already gone, so only its id is read.
    const qint64 nId = pSelectable->GetId();
    // The manager reports selectables of every kind; those that are not subjects must not cause a
    // redraw.
    if (!m_pIntersector->GetItems().contains(nId))
        return;
    m_pIntersector->RemoveItem(nId);
    SelectableServices().RedrawViewers(OwnViewId());
}

void CCoordinateSurfaceSelectable::SlotSelectableChanged(ISelectable* pSelectable)
{
    if (!m_pIntersector || !pSelectable)
        return;
    // InvalidateItem takes a position in this list, not an id. With the ids 12, 40, 7, an update
    // of selectable 40 invalidates item 1; a selectable that is not in the list gives -1 and is
    // ignored.
    const int nIndex = m_pIntersector->GetIntersectedIds().indexOf(pSelectable->GetId());
    if (nIndex < 0)
        return;
    m_pIntersector->InvalidateItem(nIndex);
    SelectableServices().RedrawViewers(OwnViewId());
}

void CCoordinateSurfaceSelectable::SlotSimulationTimeChanged(qint64 nViewId, qint64 nSimulationId)
{
    // Times are kept per pair of view and simulation, so both ids have to match before the cut is
    // moved to a new time.
    if (!m_pIntersector || nViewId != OwnViewId() || nSimulationId != OwnSimulationId())
        return;
    m_pIntersector->SetTime(SelectableServices().GetTime(nViewId, nSimulationId));
}

// ------------------------------------------------------------ identity, state

QByteArray CCoordinateSurfaceSelectable::SaveDrawableStates() const
{
    QByteArray qStates;
    QDataStream s(&qStates, QIODevice::WriteOnly);
    // Without an intersector an empty list is encoded, so the stream still holds the two byte
    // arrays that LoadDrawableStates reads.
    s << CSelectable::SaveDrawableStates()
      << CSelectableManager::Instance()->EncodeSelectables(m_pIntersector ? m_pIntersector->GetItems()
                                                                          : QVector<qint64>());
    return qStates;
}

bool CCoordinateSurfaceSelectable::LoadDrawableStates(const QByteArray& qStates, double dVersion)
{
    // Loading the state already held is a success without any work; setting the same subjects
    // again would invalidate every cut for nothing.
    if (qStates == SaveDrawableStates())
        return true;
    QDataStream s(qStates);
    QByteArray qBase;
    QByteArray qSubjects;
    // Both parts are read before either is applied, so truncated bytes fail while nothing has
    // changed yet.
    s >> qBase >> qSubjects;
    if (s.status() != QDataStream::Ok || !m_pIntersector)
        return false;
    // The base goes first: if it refuses its part, the present subjects stay.
    if (!CSelectable::LoadDrawableStates(qBase, dVersion))
        return false;
    m_pIntersector->SetItems(CSelectableManager::Instance()->DecodeSelectables(qSubjects, OwnViewId(), OwnSimulationId()));
    return true;
}

QByteArray CCoordinateSurfaceSelectable::EncodeItemData() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    // MatchesItemData reads these two parts in the same order, so a change here has to be made
    // there too.
    s << CSelectable::EncodeItemData() << (m_pIntersector ? m_pIntersector->SaveState() : QByteArray());
    return qData;
}

bool CCoordinateSurfaceSelectable::MatchesItemData(const QByteArray& qData) const
{
    QDataStream s(qData);
    QByteArray qBase;
    s >> qBase;
    // The base part is compared before the plane is read, so a different base settles the answer
    // early.
    if (s.status() != QDataStream::Ok || !CSelectable::MatchesItemData(qBase))
        return false;
    QByteArray qPlane;
    s >> qPlane;
    // Data that end after the base part put the stream in an error state and do not match. A
    // surface without an intersector matches nothing, not even its own data.
    return s.status() == QDataStream::Ok && m_pIntersector && m_pIntersector->MatchesState(qPlane);
}

QString CCoordinateSurfaceSelectable::GetStatusbarString() const
{
    // Normal (0, 0, 1) and value 0.25 read "Coordinate Surface: Normal: 0, 0, 1 Value: 0.25".
    return QString("Coordinate Surface: %1 %2").arg(GetColumnText(0), GetColumnText(1));
}

QString CCoordinateSurfaceSelectable::GetColumnText(int nColumn) const
{
    const DVector3D n = m_pIntersector ? m_pIntersector->GetNormal() : DVector3D();
    switch (nColumn) {
    case 0:
        return QString("Normal: %1, %2, %3")
            .arg(CoordinateSurfaceNumber(n.x), CoordinateSurfaceNumber(n.y), CoordinateSurfaceNumber(n.z));
    case 1:
        return QString("Value: %1").arg(CoordinateSurfaceNumber(m_pIntersector ? m_pIntersector->GetValue() : 0.0));
    // This also serves the third of the three columns set in the constructor, which has no text.
    default:
        return QString();
    }
}

ISelectable* CCoordinateSurfaceSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    // The constructor registers the clone at once, while its plane is still zero; range and plane
    // follow below. The subjects are not copied in this block.
    auto* pClone = new CCoordinateSurfaceSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, true);
    if (m_pIntersector) {
        CPlaneIntersector* pTarget = pClone->GetPlaneIntersector();
        const QPointF qRange = m_pIntersector->GetStoredRange();
        double dValue = m_pIntersector->GetValue();
        pTarget->SetStoredRange(qRange);
        // The value is kept inside a stored range; a range that was never set
        // (min not below max) leaves it where it is.
        if (qRange.x() < qRange.y())
            dValue = qMax(qRange.x(), qMin(qRange.y(), dValue));
        // With range (0, 2) and value 3 the clone gets value 2; with the unset range (0, 0) it
        // keeps 3. The source's own value is not changed.
        pTarget->SetPlane(m_pIntersector->GetNormal(), dValue);
    }
    FinishClone(pClone);
    return pClone;
}

// ------------------------------------------------------------ computations

SFluxIntegrationData CCoordinateSurfaceSelectable::integrateFlux(qint64 nScalarId, qint64 nUId, qint64 nVId,
                                                                 qint64 nWId, double dTime)
{
    // Without an intersector the caller gets a default record, not an error.
    return m_pIntersector ? m_pIntersector->integrateFlux(nScalarId, nUId, nVId, nWId, dTime)
                          : SFluxIntegrationData();
}

QVector<SForceIntegrationData> CCoordinateSurfaceSelectable::integrateForce(
    const DVector3D& dDirection, QPointF qSegmentRange, qint64 nBoundaryCount, const DVector3D& dPivot,
    qint64 nPressureId, qint64 nUId, qint64 nVId, qint64 nWId, qint64 nTemperatureId, qint64 nFactorId, double dTime)
{
    // The result is then an empty list, so callers cannot count on a first element.
    if (!m_pIntersector)
        return QVector<SForceIntegrationData>();
    return m_pIntersector->integrateForce(dDirection, qSegmentRange, nBoundaryCount, dPivot, nPressureId, nUId, nVId,
                                          nWId, nTemperatureId, nFactorId, dTime);
}

void CCoordinateSurfaceSelectable::OnGridReread()
{
    if (m_pIntersector) {
        // The list is passed as a copy of its own, so that SetItems cannot be handed a reference
        // to the very list it replaces.
        m_pIntersector->SetItems(QVector<qint64>(m_pIntersector->GetItems()));
        // The loop runs after SetItems because the positions refer to the list as it stands then.
        // Each cut is marked explicitly, since the ids can be the same as before although the grid
        // behind them was read again.
        for (int n = 0; n < m_pIntersector->GetIntersectedIds().size(); ++n)
            m_pIntersector->InvalidateItem(n);
    }
    CSelectable::Invalidate();
}

SScalarExtreme CCoordinateSurfaceSelectable::CalculateScalarExtreme(qint64 nVariableId)
{
    // The record carries this surface's id but no result.
    if (!m_pIntersector)
        return SScalarExtreme(GetId());
    // The search reads the stored cut: bring the cuts of a plane or subjects
    // changed since the last frame up to date first.
    m_pIntersector->CalculateAll();
    // An empty record is handed on as it came, without this surface's id written into it.
    SScalarExtreme sRecord = m_pIntersector->CalculateScalarExtreme(nVariableId);
    // The surface is the examined item, whichever block it cuts there.
    if (!sRecord.IsEmpty()) {
        sRecord.minSourceId = GetId();
        sRecord.maxSourceId = GetId();
    }
    return sRecord;
}

// The output arrays are left untouched, not cleared, so whatever a caller has gathered in them
// from other selectables stays.
void CCoordinateSurfaceSelectable::CalculatePlaneIntersection(const double*, QVector<DVector3D>&,
                                                              QVector<IVector3D>&, QVector<IVector3D>&,
                                                              QVector<double>&, double, QVector<IVector3D>&,
                                                              QVector<QVector<qint64>>&, QVector<qint64>&)
{
}

QPair<double, double> CCoordinateSurfaceSelectable::GetExtentAlongDirection(const DVector3D&, double)
{
    // The first value lies above the second, an inverted range that contains nothing. A pair such
    // as (0, 0) would instead claim a real extent at 0.
    return qMakePair(1.0, 0.0);
}
