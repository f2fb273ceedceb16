#pragma once
// A transient world for the time-history tests: the variable world's test
// simulation with stored physical times (time steps 10, 20, ...), the
// variables "Pressure" and "Density" and a point cloud in view 1 whose
// solution at every time is the field at its points (f = 2 + 0.5 t + 3 x
// unless the test sets another; Density reads ten times the field plus t^2).
#include "analysis/tables/timehistorydatafilter.h"
#include "mainwindow/itempaneldrag.h"
#include "render/drawable/coordinatesurface.h"
#include "render/selectable/pointcloudselectable.h"
#include "solution/solutionprecision.h"
#include "support/variableworld.h"

#include <QDataStream>
#include <QMimeData>

#include <functional>
#include <memory>
#include <vector>

struct SHistoryTimes : ISimulation
{
    static void Set(ISimulation* p, const QVector<double>& qTimes)
    {
        p->*(&SHistoryTimes::m_vPhysicalTimes) = qTimes;
        QVector<qint64> qSteps;
        for (int i = 0; i < qTimes.size(); ++i)
            qSteps << 10 * (i + 1);
        p->*(&SHistoryTimes::m_vTimeSteps) = qSteps;
    }
};

struct SHistoryWorld : CVariableWorld
{
    static constexpr qint64 View = CSelectableWorld::ViewId;

    explicit SHistoryWorld(CTestSimulation* pSimulation = nullptr) : CVariableWorld(pSimulation)
    {
        SHistoryTimes::Set(m_pSimulation, {0.0, 1.0, 2.0, 3.0});
        m_nPressure = AddVariable("Pressure");
        m_nDensity = AddVariable("Density");
        m_qCloud = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 4}, {-4, 0, 0}, {10, 10, 10}};
        m_pCloud = NewCloud(m_qCloud, 0);
        m_fnField = [](double t, const DVector3D& p) { return 2.0 + 0.5 * t + 3.0 * p.x; };
        SelectableServices().m_fnGetSolution = [this](qint64 nVariable, qint64, qint64, double t) -> ISolution* {
            auto p = std::make_unique<CSolutionDoublePrecision>();
            p->SetSource(QString(), 0, 0, IVector3D(m_qCloud.size(), 1, 1), IVector3D(1, 1, 1));
            p->AllocateValues(m_qCloud.size());
            double* pValues = p->GetDoubleValues();
            for (int i = 0; i < m_qCloud.size(); ++i)
                pValues[i] = nVariable == m_nDensity ? 10.0 * m_fnField(t, m_qCloud[i]) + t * t : m_fnField(t, m_qCloud[i]);
            m_vSolutions.push_back(std::move(p));
            return m_vSolutions.back().get();
        };
    }
    CPointCloudSelectable* NewCloud(const QVector<DVector3D>& qPoints, qint64 nMask)
    {
        auto* p = new CPointCloudSelectable(nMask, m_nSimulationId, View, -1, qPoints, true);
        p->SetVisible(true, false);
        p->GetPointCloudDrawable()->UpdateGeometry();
        return p;
    }
    CTimeHistoryDataFilter* NewFilter() { return new CTimeHistoryDataFilter(m_pCloud->GetId(), true); }
    double Field(double t, const DVector3D& p) const { return m_fnField(t, p); }
    void SetTimes(const QVector<double>& qTimes) { SHistoryTimes::Set(m_pSimulation, qTimes); }

    // The item panel's drag of the selectables of this world's view and simulation.
    QMimeData* Drag(const QVector<qint64>& qSelectableIds) const
    {
        QByteArray qData;
        QDataStream s(&qData, QIODevice::WriteOnly);
        s << qint64(-1) << qint64(View) << m_nSimulationId << QVector<qint64>(qSelectableIds.size(), -1)
          << QVector<qint64>(qSelectableIds.size(), 0) << qSelectableIds;
        auto* pMime = new QMimeData;
        pMime->setData(ItemPanelDragFormat(), qData);
        return pMime;
    }

    qint64 m_nPressure = -1;
    qint64 m_nDensity = -1;
    QVector<DVector3D> m_qCloud;
    CPointCloudSelectable* m_pCloud = nullptr;
    std::function<double(double, const DVector3D&)> m_fnField;
    std::vector<std::unique_ptr<CSolutionDoublePrecision>> m_vSolutions;
};
