#include "render/selectable/streamlineselectable.h"

#include "core/debuglog.h"
#include "core/item.h"
#include "core/threadpool.h"
#include "core/userprompt.h"
#include "grid/grid.h"
#include "grid/memorymanager.h"
#include "grid/unstructuredgrid.h"
#include "render/drawable/coordinatesurface.h"
#include "render/drawable/multiline.h"
#include "render/selectable/celllocator.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "render/selectable/streamlinetracer.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>
#include <QTimer>
#include <QtConcurrent>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

const DVector3D NoSeedPoint(999999, 999999, 999999);
const IVector3D NoSeedCell(-1, -1, -1);

QString SeedKey(int nSeedId)
{
    return QString("Seed.%1").arg(nSeedId);
}

// A tracing job's answer: the line, or why there is none.
struct STraceResult
{
    SLine m_qLine;
    QString m_sFailure;
};

} // namespace

CStreamlineSelectable::CStreamlineSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                                             bool bRegister)
    : CObjectSelectable(nMask, nSimulationId, nViewId, nItemId, false)
{
    SetColumnCount(2);
    SetBaseMask(5);
    SetBaseDataDockMask(5);
    SetSupportAnnotationColormap(true);

    m_pStreamlineDrawable = new CMultiLineDrawable(nSimulationId, nViewId, nItemId);
    m_pStreamlineDrawable->m_bNoHighlight = true;
    AddDrawable(m_pStreamlineDrawable);
    m_pStreamlineDrawable->InvalidateGeometry();
    m_pStreamlineDrawable->SetWireframeColor(QColor(Qt::gray));

    m_pSeedDrawable = new CPointCloudDrawable(QVector<DVector3D>(), nSimulationId, nViewId, nItemId);
    AddDrawable(m_pSeedDrawable);

    ApplySeedStyle();
    m_bShowSeeds = true;
    if (bRegister)
        CSelectableManager::Instance()->RegisterSelectable(this);

    CSelectableManager* pManager = CSelectableManager::Instance();
    connect(pManager, &CSelectableManager::SignalSelectableDeleted, this,
            &CStreamlineSelectable::SlotSelectableDeleted);
    connect(pManager, &CSelectableManager::SignalUpdateSelectable, this,
            &CStreamlineSelectable::SlotSelectableChanged);
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTimeChanged, this,
            &CStreamlineSelectable::SlotSimulationTimeChanged);
}

CStreamlineSelectable::~CStreamlineSelectable()
{
    // The base destructor announces the deletion; nothing of this kind may
    // answer it any more.
    disconnect(CSelectableManager::Instance(), nullptr, this, nullptr);
    disconnect(CSimulationManager::Instance(), nullptr, this, nullptr);
    // A trace whose wait let this set go stops; its jobs may not outlive the
    // locator they read.
    if (m_fnStopTrace)
        m_fnStopTrace();
    FinishLocatorBuild();
    ReleaseCellLocator(m_pLocator);
    m_pLocator = nullptr;
}

// ---------------------------------------------------------------- identity

QByteArray CStreamlineSelectable::EncodeItemData() const
{
    QByteArray qData;
    QDataStream s(&qData, QIODevice::WriteOnly);
    s << CSelectable::EncodeItemData();
    return qData;
}

bool CStreamlineSelectable::MatchesItemData(const QByteArray& qData) const
{
    QDataStream s(qData);
    QByteArray qBase;
    s >> qBase;
    return CSelectable::MatchesItemData(qBase);
}

QString CStreamlineSelectable::GetColumnText(int nColumn) const
{
    if (nColumn == 0)
        return QStringLiteral("Streamlines");
    if (nColumn == 1)
        return QString("Seeds count: %1").arg(GetSeedIds().size());
    return QString();
}

QString CStreamlineSelectable::GetStatusbarString() const
{
    return QString("Streamlines - %1").arg(GetColumnText(1));
}

ISelectable* CStreamlineSelectable::Clone(qint64 nViewId, qint64 nItemId) const
{
    auto* pClone = new CStreamlineSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, true);
    FinishClone(pClone);
    return pClone;
}

void CStreamlineSelectable::SetVisible(bool bVisible, bool)
{
    m_pStreamlineDrawable->SetVisible(bVisible);
    m_pSeedDrawable->SetVisible(bVisible && m_bShowSeeds);
}

// ---------------------------------------------------------------- drawable states

QByteArray CStreamlineSelectable::SaveDrawableStates() const
{
    QByteArray qStates;
    QDataStream s(&qStates, QIODevice::WriteOnly);
    s << qint32(m_qDrawables.size());
    for (const IDrawable* p : m_qDrawables)
        s << p->SaveToByteArray();
    s << m_bShowSeeds << m_dSeedSphereScale << m_dAnimSphereScale;
    return qStates;
}

bool CStreamlineSelectable::LoadDrawableStates(const QByteArray& qStates, double dVersion)
{
    if (qStates == SaveDrawableStates())
        return true;
    QDataStream s(qStates);
    qint32 nCount = -1;
    s >> nCount;
    if (s.status() != QDataStream::Ok || nCount != m_qDrawables.size())
        return false;
    for (IDrawable* p : {static_cast<IDrawable*>(m_pStreamlineDrawable), static_cast<IDrawable*>(m_pSeedDrawable)}) {
        QByteArray qState;
        s >> qState;
        if (s.status() != QDataStream::Ok || !p->LoadFromByteArray(qState, dVersion))
            return false;
    }
    bool bShowSeeds = m_bShowSeeds;
    s >> bShowSeeds;
    if (s.status() == QDataStream::Ok) {
        m_bShowSeeds = bShowSeeds;
        double d = 0.0;
        s >> d;
        if (s.status() == QDataStream::Ok) {
            m_dSeedSphereScale = d;
            s >> d;
            if (s.status() == QDataStream::Ok)
                m_dAnimSphereScale = d;
        }
    }
    AddSeeds(m_pSeedDrawable->GetPoints());
    ApplySeedStyle();
    return true;
}

// ---------------------------------------------------------------- seeds

QList<int> CStreamlineSelectable::GetSeedIds() const
{
    QList<int> qIds;
    for (qint64 n : GetPackKeyIds("Seed"))
        qIds.append(int(n));
    return qIds;
}

QVector<DVector3D> CStreamlineSelectable::GetSeedPoints() const
{
    QVector<DVector3D> qPoints;
    for (int nId : GetSeedIds())
        qPoints.append(GetDVector3D(SeedKey(nId), NoSeedPoint));
    return qPoints;
}

int CStreamlineSelectable::AppendSeed(const DVector3D& dPoint, int nId)
{
    if (nId <= 0) {
        const QList<int> qIds = GetSeedIds();
        nId = qIds.isEmpty() ? 1 : qIds.last() + 1;
    }
    SetDouble(SeedKey(nId) + ".Junk", 1.0, 999999.0);
    SetDVector3D(SeedKey(nId), dPoint, NoSeedPoint);
    return nId;
}

void CStreamlineSelectable::FinishSeedEdit()
{
    // One redraw, after the seeds' drawable and the listeners have the edit.
    SyncSeedDrawable();
    CSelectableManager::Instance()->UpdateSelectable(this);
    UpdateViews();
}

void CStreamlineSelectable::AddSeed(const DVector3D& dPoint)
{
    AppendSeed(dPoint);
    FinishSeedEdit();
}

void CStreamlineSelectable::AddSeedInZone(const DVector3D& dPoint, qint64 nZoneId, const IVector3D& nIJK)
{
    SetSeedCell(AppendSeed(dPoint), nZoneId, nIJK);
    FinishSeedEdit();
}

void CStreamlineSelectable::AddSeeds(const QVector<DVector3D>& qPoints)
{
    if (qPoints.isEmpty())
        return;
    // The list is read once: each new seed takes the id after the previous.
    int nId = AppendSeed(qPoints.first());
    for (int n = 1; n < qPoints.size(); ++n)
        nId = AppendSeed(qPoints[n], nId + 1);
    FinishSeedEdit();
}

void CStreamlineSelectable::MoveSeed(int nSeedId, const DVector3D& dPoint)
{
    if (!GetSeedIds().contains(nSeedId))
        return;
    SetDVector3D(SeedKey(nSeedId), dPoint, NoSeedPoint);
    SetSeedCell(nSeedId, -1, NoSeedCell);
    FinishSeedEdit();
}

void CStreamlineSelectable::MoveSeedInZone(int nSeedId, const DVector3D& dPoint, qint64 nZoneId,
                                           const IVector3D& nIJK)
{
    if (!GetSeedIds().contains(nSeedId))
        return;
    SetDVector3D(SeedKey(nSeedId), dPoint, NoSeedPoint);
    SetSeedCell(nSeedId, nZoneId, nIJK);
    FinishSeedEdit();
}

void CStreamlineSelectable::SetSeedCell(int nSeedId, qint64 nZoneId, const IVector3D& nIJK)
{
    SetInt(SeedKey(nSeedId) + ".ZoneId", nZoneId, -1);
    SetIVector3D(SeedKey(nSeedId) + ".IJK", nIJK, NoSeedCell);
}

void CStreamlineSelectable::RemoveSeed(int nSeedId)
{
    const int nIndex = GetSeedIds().indexOf(nSeedId);
    if (nIndex < 0)
        return;
    RemovePack(SeedKey(nSeedId));
    SetDVector3D(SeedKey(nSeedId), NoSeedPoint, NoSeedPoint);
    if (nIndex < m_pStreamlineDrawable->GetLines().size()) {
        m_pStreamlineDrawable->RemoveLine(nIndex);
        // Lengths and built lists follow the lines at once, so the removed
        // line leaves the screen and the values stay with their lines.
        m_pStreamlineDrawable->SetLines(m_pStreamlineDrawable->GetLines());
    }
    FinishSeedEdit();
}

// ---------------------------------------------------------------- drawables

void CStreamlineSelectable::RefreshSeedDrawable()
{
    SyncSeedDrawable();
    UpdateViews();
}

void CStreamlineSelectable::SyncSeedDrawable()
{
    m_pSeedDrawable->SetPoints(GetSeedPoints());
    m_pSeedDrawable->SetVisible(m_bShowSeeds && IsVisible(false));
}

void CStreamlineSelectable::ApplySeedStyle()
{
    m_pSeedDrawable->SetWireframeColor(QColor(255, 50, 0));
    m_pSeedDrawable->m_dPointSize = 8.0;
    m_pSeedDrawable->m_bSphereMode = true;
    m_pSeedDrawable->m_dSphereRadiusScale = m_dSeedSphereScale;
    m_pSeedDrawable->InvalidateGeometry();
    m_pStreamlineDrawable->m_dSphereScale = m_dAnimSphereScale;
}

void CStreamlineSelectable::SetSeedSphereScale(double dScale)
{
    if (dScale == m_dSeedSphereScale)
        return;
    m_dSeedSphereScale = dScale;
    m_pSeedDrawable->m_dSphereRadiusScale = dScale;
    UpdateViews();
}

void CStreamlineSelectable::SetAnimSphereScale(double dScale)
{
    if (dScale == m_dAnimSphereScale)
        return;
    m_dAnimSphereScale = dScale;
    m_pStreamlineDrawable->m_dSphereScale = dScale;
    UpdateViews();
}

void CStreamlineSelectable::SetStreamlines(const SLineList& qLines)
{
    m_pStreamlineDrawable->SetLines(qLines);
    CSelectableManager::Instance()->UpdateSelectable(this);
    UpdateViews();
}

void CStreamlineSelectable::UpdateViews() const
{
    if (CSimulationManager::Instance()->GetSimulation(OwnSimulationId()))
        SelectableServices().UpdateViews(OwnSimulationId());
}

// ---------------------------------------------------------------- slots

void CStreamlineSelectable::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (pSelectable && pSelectable->GetId() != GetId())
        SelectableServices().RedrawViewers(OwnViewId());
}

void CStreamlineSelectable::SlotSelectableChanged(ISelectable*)
{
    SelectableServices().RedrawViewers(OwnViewId());
}

void CStreamlineSelectable::SlotSimulationTimeChanged(qint64 nViewId, qint64 nSimulationId)
{
    if (nViewId == OwnViewId() && nSimulationId == OwnSimulationId() && !m_pStreamlineDrawable->GetLines().isEmpty())
        RecomputeStreamlines();
}

// ---------------------------------------------------------------- tracing

void CStreamlineSelectable::RecomputeStreamlines()
{
    SetStreamlines(integrateSeedList(int(GetInt("IntegratorDirection", 0))));
}

void CStreamlineSelectable::RetraceFromSeeds()
{
    if (!m_pStreamlineDrawable->GetLines().isEmpty())
        ScheduleRecompute();
}

void CStreamlineSelectable::ScheduleRecompute()
{
    QTimer::singleShot(0, this, [this]() {
        IVector4D nIds;
        if (GetSeedIds().isEmpty() || !CSimulationManager::Instance()->GetSimulation(OwnSimulationId())
            || !FindVelocityVariables(OwnSimulationId(), nIds))
            return;
        RecomputeStreamlines();
    });
}

void CStreamlineSelectable::StartLocatorBuild()
{
    if (m_pLocator)
        return;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(OwnSimulationId());
    if (!pSimulation)
        return;
    const SSelectableServices& s = SelectableServices();
    for (CItem* pItem : pSimulation->GetItems(-1)) {
        IGrid* pGrid = s.GetGrid(OwnSimulationId(), pItem->GetId(), -1, -1.0);
        if (!pGrid)
            continue;
        if (pGrid->GetGridType() != 2) {
            pGrid->Dispose();
            continue;
        }
        // The task gets the grid found here and touches nothing else.
        auto* pLocator = new SCellLocator;
        pLocator->m_pGrid = pGrid;
        pLocator->m_nItemId = pItem->GetId();
        m_pLocator = pLocator;
        m_qLocatorFuture =
            QtConcurrent::run(GlobalThreadPool(), [pLocator]() { return int(BuildCellLocator(*pLocator)); });
        m_bLocatorPending = true;
        return;
    }
}

bool CStreamlineSelectable::FinishLocatorBuild()
{
    if (!m_bLocatorPending)
        return true;
    m_bLocatorPending = false;
    int nResult = LocatorFailed;
    bool bThrown = false;
    try {
        m_qLocatorFuture.waitForFinished();
        nResult = m_qLocatorFuture.result();
    } catch (...) {
        bThrown = true;
    }
    m_qLocatorFuture = QFuture<int>();
    if (bThrown || nResult != LocatorBuilt) {
        ReleaseCellLocator(m_pLocator);
        m_pLocator = nullptr;
    }
    return !bThrown && nResult != LocatorTooDeep;
}

bool CStreamlineSelectable::IsLocatorGrid(IGrid* pGrid) const
{
    IGrid* pLocated = m_pLocator ? m_pLocator->m_pGrid : nullptr;
    if (!pLocated || !pGrid)
        return false;
    if (pGrid == pLocated)
        return true;
    // Two handles of one grid share its node arrays.
    for (int c = 0; c < 3; ++c) {
        const double* p = pGrid->GetCoordinateArray(c);
        if (!p || p != pLocated->GetCoordinateArray(c))
            return false;
    }
    return pGrid->GetPointCount() == pLocated->GetPointCount();
}

bool CStreamlineSelectable::LocateCellsAtTime(double dTime, const FnOffThread& fnOffThread)
{
    if (!m_pLocator || m_pLocator->m_nItemId == -1 || m_pLocator->m_dTime == dTime)
        return true;
    // The grid of the view's time: a level's own nodes at a step's time, the
    // blended nodes between two steps. The cells stay those of the grid the
    // locator holds; the locator is built again on the time's positions.
    const SSelectableServices& l = SelectableServices();
    IGrid* pTimeGrid = l.GetGrid(OwnSimulationId(), m_pLocator->m_nItemId, -1, dTime);
    if (!pTimeGrid)
        return true;
    if (m_pLocator->m_qPositions[0].empty() && IsLocatorGrid(pTimeGrid)) {
        // The time's grid is the one the cells were located on (a grid that
        // does not move): nothing to build again.
        pTimeGrid->Dispose();
        m_pLocator->m_dTime = dTime;
        return true;
    }
    auto* pLocator = new SCellLocator;
    pLocator->m_nItemId = m_pLocator->m_nItemId;
    pLocator->m_dTime = dTime;
    IGrid* pPositions = nullptr;
    if (dynamic_cast<CUnstructuredGrid*>(pTimeGrid)) {
        pLocator->m_pGrid = pTimeGrid;
    } else {
        pLocator->m_pGrid = l.GetGrid(OwnSimulationId(), m_pLocator->m_nItemId, -1, -1.0);
        const qint64 n = pLocator->m_pGrid ? pLocator->m_pGrid->GetPointCount() : 0;
        if (n <= 0 || pTimeGrid->GetPointCount() != n) {
            // Another node count at that time: no positions to locate on, and
            // the first level's would pass for that time's. The locator stays.
            pTimeGrid->Dispose();
            ReleaseCellLocator(pLocator);
            return true;
        }
        pPositions = pTimeGrid;
    }
    // The positions taken and the cells located on the pool, the GUI thread
    // waiting with its events running when the caller says how; the grids
    // were asked for here and are given back here.
    int nResult = LocatorFailed;
    const auto fnBuild = [pLocator, pPositions, &nResult]() {
        if (pPositions) {
            const qint64 n = pPositions->GetPointCount();
            for (auto& q : pLocator->m_qPositions)
                q.resize(size_t(n));
            for (qint64 i = 0; i < n; ++i) {
                DVector3D d;
                pPositions->GetPointByIndex(i, d);
                pLocator->m_qPositions[0][size_t(i)] = d.x;
                pLocator->m_qPositions[1][size_t(i)] = d.y;
                pLocator->m_qPositions[2][size_t(i)] = d.z;
            }
        }
        nResult = int(BuildCellLocator(*pLocator));
    };
    bool bHere = true;
    if (fnOffThread) {
        bHere = fnOffThread(fnBuild);
    } else {
        fnBuild();
    }
    if (pPositions)
        pPositions->Dispose();
    if (!bHere) {
        // The set went meanwhile.
        ReleaseCellLocator(pLocator);
        return false;
    }
    if (nResult != LocatorBuilt) {
        // No cells at that time: the lines of the earlier positions are no
        // better than none, but the locator stays for the next time.
        ReleaseCellLocator(pLocator);
        return true;
    }
    ReleaseCellLocator(m_pLocator);
    m_pLocator = pLocator;
    return true;
}

SCellLocator* CStreamlineSelectable::WaitForLocator()
{
    FinishLocatorBuild();
    return m_pLocator;
}

bool CStreamlineSelectable::PrepareIntegrationContexts(ISimulation* pSimulation, const IVector4D& nIds,
                                                       STraceJob& sJob, SStructuredIntegrationContext& sStructured,
                                                       SUnstructuredIntegrationContext& sUnstructured, bool bReport,
                                                       const FnOffThread& fnOffThread)
{
    const double dTime = SelectableServices().GetTime(OwnViewId(), OwnSimulationId());
    sJob.m_settings = TraceSettings(GetInt("StepsPerCell", 5), GetInt("MaxSteps", 20000));
    sJob.m_bUnstructured = HasUnstructuredGrid(pSimulation);
    // The reads run on the pool while the GUI thread waits with its events
    // running, when the caller says how; else here.
    const auto fnRun = [&](const std::function<void()>& fnReads) {
        if (fnOffThread)
            return fnOffThread(fnReads);
        fnReads();
        return true;
    };
    if (sJob.m_bUnstructured) {
        StartLocatorBuild();
        if (m_bLocatorPending && fnOffThread) {
            // The build's own job: only its end is waited for.
            QFuture<int> qBuild = m_qLocatorFuture;
            if (!fnOffThread([qBuild]() mutable { qBuild.waitForFinished(); }))
                return false;
        }
        if (!FinishLocatorBuild()) {
            if (bReport)
                UserPrompt()->Critical("Error", "Failed to build spatial index for unstructured streamlines.");
            return false;
        }
        if (!LocateCellsAtTime(dTime, fnOffThread))
            return false;
        RequestUnstructuredContext(sUnstructured, pSimulation, nIds, dTime, m_pLocator);
        if (!fnRun([&sUnstructured]() { LoadUnstructuredContext(sUnstructured); }))
            return false;
        sJob.m_pUnstructured = &sUnstructured;
    } else {
        RequestStructuredContext(sStructured, pSimulation, nIds, dTime);
        if (!fnRun([&sStructured]() { LoadStructuredContext(sStructured); }))
            return false;
        FinishStructuredContext(sStructured);
        sJob.m_pStructured = &sStructured;
    }
    return true;
}

namespace {

// The progress box of a trace (the prompt's ReportPoolWait): the user's
// input is refused from the first moment, so that the event loop the wait
// runs answers it at once while no command reaches the set, its simulation
// or the data its jobs read; the box, application-modal, shows once the
// trace has lasted half a second, its Cancel the one way in. Closed when
// it goes.
class CTraceBox
{
public:
    // The input is refused from here on: the trace's first round of events
    // comes before its first step.
    explicit CTraceBox(qint64 nTotal) : m_nTotal(std::max<qint64>(nTotal, 1)), m_bOuter(s_nOpen++ == 0)
    {
        Step(0);
    }
    ~CTraceBox()
    {
        --s_nOpen;
        if (m_bOuter)
            UserPrompt()->ReportPoolWait(Title(), Label(), m_nTotal, m_nTotal);
    }
    CTraceBox(const CTraceBox&) = delete;
    CTraceBox& operator=(const CTraceBox&) = delete;
    // nDone lines traced; false once the user has cancelled. A trace of
    // another set run from the wait's event loop (a timer's) shows nothing
    // of its own: the wait it runs in keeps its box and refuses the input.
    bool Step(qint64 nDone)
    {
        if (!m_bOuter)
            return true;
        return UserPrompt()->ReportPoolWait(Title(), Label(), std::min(nDone, m_nTotal - 1), m_nTotal);
    }

private:
    static QString Title() { return QStringLiteral("Streamlines"); }
    static QString Label() { return QStringLiteral("Tracing streamlines..."); }
    static int s_nOpen;
    qint64 m_nTotal;
    bool m_bOuter;
};

int CTraceBox::s_nOpen = 0;

} // namespace

SLineList CStreamlineSelectable::integrateSeedList(int eDirection)
{
    SLineList qResult;
    const QVector<DVector3D> qSeeds = GetSeedPoints();
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(OwnSimulationId());
    if (!pSimulation)
        return qResult;
    IVector4D nIds;
    if (!FindVelocityVariables(OwnSimulationId(), nIds)) {
        UserPrompt()->Critical("Error", "Streamline integration requires velocity values (U, V, W) at grid nodes.");
        return qResult;
    }
    if (qSeeds.isEmpty())
        return qResult;
    if (m_pTraceCancel) {
        // A trace of this set is running (its wait runs the event loop): the
        // new one would pull the contexts from under it.
        CDebugLog::Instance().Print(QStringLiteral("Streamlines are being traced already"), 0);
        m_bRetraceAfterTrace = true;
        return m_pStreamlineDrawable->GetLines();
    }
    m_bLastTraceCancelled = false;
    // The velocities this trace alone reads in are given back when its
    // contexts have gone.
    const CPassingLoads qPassing;
    STraceJob sJob;
    sJob.m_nDirection = eDirection;
    SStructuredIntegrationContext sStructured;
    SUnstructuredIntegrationContext sUnstructured;
    std::atomic<bool> bCancel(false);
    sJob.m_pCancel = &bCancel;
    QSemaphore qFinished;
    QFuture<void> qReads;
    QVector<QFuture<STraceResult>> qFutures;
    qFutures.reserve(qSeeds.size());
    // From here to the end the GUI thread waits in slices of at most 15 ms
    // and runs every event between them: the reads of the grids and values,
    // the locator's build and the jobs all run on the pool. The lines are
    // shown as they come in; Cancel keeps what they had reached. A set
    // deleted meanwhile stops its jobs (and the reads) in its destructor.
    m_pTraceCancel = &bCancel;
    m_fnStopTrace = [&bCancel, &qReads, &qFutures]() {
        bCancel.store(true);
        qReads.waitForFinished();
        for (QFuture<STraceResult>& f : qFutures)
            f.waitForFinished();
    };
    const QPointer<CStreamlineSelectable> pSelf(this);
    int nTaken = 0;
    std::unique_ptr<CTraceBox> pBox(new CTraceBox(qSeeds.size()));
    // One slice: the events first (what is waiting is answered before any
    // wait), then up to 15 ms for a job's end; false once the set is gone.
    const auto fnSlice = [&]() {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!pSelf) {
            // The set went meanwhile: its lines are nobody's.
            bCancel.store(true);
            return false;
        }
        if (!bCancel.load() && !pBox->Step(nTaken)) {
            bCancel.store(true);
            m_bLastTraceCancelled = true;
        }
        qFinished.tryAcquire(1, 15);
        return true;
    };
    const auto fnEnd = [&]() {
        if (!pSelf)
            return;
        pBox.reset();
        m_pTraceCancel = nullptr;
        m_fnStopTrace = nullptr;
        if (m_bRetraceAfterTrace) {
            // The view's time moved while the trace ran.
            m_bRetraceAfterTrace = false;
            if (!m_bLastTraceCancelled)
                ScheduleRecompute();
        }
    };
    // The reads run to their end (a cancel meanwhile traces nothing): the
    // contexts may not go while a read fills them.
    const FnOffThread fnOffThread = [&](const std::function<void()>& fnReads) {
        qReads = QtConcurrent::run(GlobalThreadPool(), [fnReads, &qFinished]() {
            try {
                fnReads();
            } catch (...) {
            }
            qFinished.release();
        });
        while (!qReads.isFinished())
            if (!fnSlice())
                return false;
        qReads.waitForFinished();
        // A slice may have taken the release meant for this read.
        qFinished.tryAcquire(1, 0);
        return true;
    };
    const bool bPrepared =
        PrepareIntegrationContexts(pSimulation, nIds, sJob, sStructured, sUnstructured, true, fnOffThread);
    if (!pSelf)
        return SLineList();
    if (!bPrepared || bCancel.load()) {
        fnEnd();
        return qResult;
    }

    const STraceJob* pJob = &sJob;
    for (const DVector3D& dSeed : qSeeds) {
        qFutures.append(QtConcurrent::run(GlobalThreadPool(), [pJob, dSeed, &qFinished]() {
            STraceResult r;
            try {
                r.m_qLine = TraceSeed(dSeed, *pJob);
            } catch (const std::exception& e) {
                r.m_qLine.clear();
                r.m_sFailure = QString::fromLocal8Bit(e.what());
            } catch (...) {
                r.m_qLine.clear();
                r.m_sFailure = QStringLiteral("unknown exception");
            }
            qFinished.release();
            return r;
        }));
    }
    qResult = SLineList(qSeeds.size());
    QVector<bool> qTaken(qSeeds.size(), false);
    int nShown = 0;
    QElapsedTimer qShownClock;
    qShownClock.start();
    const auto fnTake = [&](int n) {
        STraceResult r;
        try {
            r = qFutures[n].result();
        } catch (...) {
            r.m_sFailure = QStringLiteral("unknown exception");
        }
        if (!r.m_sFailure.isEmpty())
            CDebugLog::Instance().Print(QString("Streamline of seed %1 not traced: %2").arg(n + 1).arg(r.m_sFailure), 0);
        qResult[n] = r.m_qLine;
        qTaken[n] = true;
        ++nTaken;
    };
    while (nTaken < qSeeds.size()) {
        if (!fnSlice())
            return SLineList();
        for (int n = 0; n < qSeeds.size(); ++n)
            if (!qTaken[n] && qFutures[n].isFinished())
                fnTake(n);
        // Once cancelled, the jobs end within a step and the caller shows
        // the lines once: a redraw of the lines meanwhile (seconds for
        // millions of points) would only hold the cancel up.
        if (!bCancel.load() && nTaken < qSeeds.size() && nTaken > nShown && qShownClock.elapsed() >= 200) {
            // The lines traced so far, each in its seed's place.
            m_pStreamlineDrawable->SetLines(qResult);
            UpdateViews();
            nShown = nTaken;
            qShownClock.restart();
        }
    }
    fnEnd();
    return qResult;
}

bool CStreamlineSelectable::RecomputeSeedLine(int nSeedId)
{
    // While the set traces, its jobs read the cell locator a new context
    // would replace: the moved seed's line comes with the retrace after it.
    if (IsTracing()) {
        m_bRetraceAfterTrace = true;
        return false;
    }
    const int nIndex = GetSeedIds().indexOf(nSeedId);
    if (nIndex < 0 || nIndex >= m_pStreamlineDrawable->GetLines().size())
        return false;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(OwnSimulationId());
    IVector4D nIds;
    if (!pSimulation || !FindVelocityVariables(OwnSimulationId(), nIds))
        return false;
    const CPassingLoads qPassing;
    STraceJob sJob;
    sJob.m_nDirection = int(GetInt("IntegratorDirection", 0));
    SStructuredIntegrationContext sStructured;
    SUnstructuredIntegrationContext sUnstructured;
    if (!PrepareIntegrationContexts(pSimulation, nIds, sJob, sStructured, sUnstructured, false))
        return false;
    SLine qLine;
    try {
        qLine = TraceSeed(GetDVector3D(SeedKey(nSeedId), NoSeedPoint), sJob);
    } catch (const std::exception& e) {
        CDebugLog::Instance().Print(QString("Streamline of seed %1 not traced: %2").arg(nSeedId).arg(e.what()), 0);
        qLine.clear();
    }
    SLineList qLines = m_pStreamlineDrawable->GetLines();
    qLines[nIndex] = qLine;
    m_pStreamlineDrawable->SetLines(qLines);
    CSelectableManager::Instance()->UpdateSelectable(this);
    UpdateViews();
    return true;
}
