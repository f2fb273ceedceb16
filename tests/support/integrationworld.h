#pragma once
// A world for the surface-integration filters and tables: a simulation with
// three time levels (0.5, 1.0 and 1.5 at steps 100, 200 and 300) that is
// found again by its identity and counts the filters it is asked to preset,
// and stand-in surfaces whose integrations give fixed records per (surface
// number, time) and count their calls. Each stand-in has an item of its own,
// so that its id outlives a save and reload of the analysis state.
#include "render/selectable/selectable.h"
#include "support/testselectable.h"
#include "support/variableworld.h"

#include <QPointF>

class CDataFilter;

class CIntegrationSimulation : public CTestSimulation
{
public:
    QByteArray GetIdentity() const override { return "integration"; }
    bool MatchesIdentity(const QByteArray& q) const override { return q == GetIdentity(); }
    void InitDataFilter(CDataFilter* pFilter) override { m_qPreset << pFilter; }
    QVector<CDataFilter*> m_qPreset;
};

// The arguments of one integrateForce call.
struct SForceCall
{
    DVector3D m_dDirection;
    QPointF m_qRange;
    qint64 m_nCount = 0;
    DVector3D m_dPivot;
    QVector<qint64> m_qVariables;
    double m_dTime = 0.0;
};

class CStandInSurface : public CTestSelectable
{
public:
    CStandInSurface(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nNumber, bool bForce, bool bScalar)
        : CTestSelectable(64, nSimulationId, nViewId, nItemId, true)
        , m_nNumber(nNumber)
    {
        SetCanIntegrateForce(bForce);
        SetCanIntegrateScalar(bScalar);
    }

    // The force record of surface n at time t.
    static SForceIntegrationData ForceRecord(int n, double t)
    {
        SForceIntegrationData r;
        r.areaVector = DVector3D(n, 0, 1);
        r.reservedVector = DVector3D(0, n, 0);
        r.pressureForce = DVector3D(10 * n + t, 2, 3);
        r.pressureMoment = DVector3D(4, 5, 6 * n);
        r.viscousForce = DVector3D(1, 0.5, t);
        r.viscousMoment = DVector3D(0.25, 2, 1);
        r.area = n + t;
        r.time = 99;
        return r;
    }

    SFluxIntegrationData integrateFlux(qint64 nScalarId, qint64 nUId, qint64 nVId, qint64 nWId,
                                       double dTime) override
    {
        m_qFluxCalls << SForceCall{DVector3D(), QPointF(), 0, DVector3D(), {nScalarId, nUId, nVId, nWId}, dTime};
        SFluxIntegrationData r;
        r.area = m_nNumber + dTime;
        r.flux = 100 * m_nNumber + dTime;
        r.scalarNormalIntegral = DVector3D(m_nNumber, -m_nNumber, dTime);
        r.time = dTime;
        r.bValid = m_bValid;
        return r;
    }

    QVector<SForceIntegrationData> integrateForce(const DVector3D& dDirection, QPointF qRange, qint64 nCount,
                                                  const DVector3D& dPivot, qint64 nPressureId, qint64 nUId,
                                                  qint64 nVId, qint64 nWId, qint64 nTemperatureId, qint64 nFactorId,
                                                  double dTime) override
    {
        m_qForceCalls << SForceCall{dDirection, qRange, nCount, dPivot,
                                    {nPressureId, nUId, nVId, nWId, nTemperatureId, nFactorId}, dTime};
        if (m_bNoRecord)
            return {};
        return {ForceRecord(m_nNumber, dTime)};
    }

    int m_nNumber;
    bool m_bValid = true;
    bool m_bNoRecord = false;
    QVector<SForceCall> m_qForceCalls;
    QVector<SForceCall> m_qFluxCalls;
};

class CIntegrationWorld : public CVariableWorld
{
public:
    explicit CIntegrationWorld(bool bTransient = true) : CVariableWorld(new CIntegrationSimulation)
    {
        m_pIntegration = static_cast<CIntegrationSimulation*>(m_pSimulation);
        if (!bTransient)
            return;
        m_pSimulation->AddTime(0.5, 100);
        m_pSimulation->AddTime(1.0, 200);
        m_pSimulation->AddTime(1.5, 300);
        CSimulationManager::Instance()->SetTransient(ViewId, m_nSimulationId, true);
        CSimulationManager::Instance()->SetTime(ViewId, m_nSimulationId, 1.0);
    }

    ~CIntegrationWorld()
    {
        TestAnalysis::ClearRegistries();
        for (const QPair<qint64, qint64>& q : m_qShown)
            CSimulationManager::Instance()->RemoveSimulationFromViewer(q.first, q.second);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Another simulation of the same kind in the world's view.
    CIntegrationSimulation* AddSimulation()
    {
        auto* p = new CIntegrationSimulation;
        m_qShown << qMakePair(CSimulationManager::Instance()->AddSimulation(p, ViewId), ViewId);
        return p;
    }
    // Shows a simulation in one more view.
    void ShowInView(qint64 nSimulationId, qint64 nViewId)
    {
        CSimulationManager::Instance()->AddSimulationToViewer(nSimulationId, nViewId, ViewId);
        m_qShown.prepend(qMakePair(nSimulationId, nViewId));
    }

    // A stand-in surface of a simulation (the world's by default) in a view,
    // with its own item; the simulation disposes of it.
    CStandInSurface* AddSurface(int nNumber, bool bForce = true, bool bScalar = true, qint64 nViewId = ViewId,
                                CTestSimulation* pSimulation = nullptr)
    {
        CTestSimulation* pOwner = pSimulation ? pSimulation : m_pSimulation;
        auto* pItem = new CItem;
        pItem->SetType(0);
        pItem->SetText(0, QString("Wall %1").arg(nNumber));
        const qint64 nItem = pOwner->AddItem(pItem);
        return new CStandInSurface(pOwner->GetId(), nViewId, nItem, nNumber, bForce, bScalar);
    }

    CIntegrationSimulation* m_pIntegration = nullptr;
    QList<QPair<qint64, qint64>> m_qShown;
};
