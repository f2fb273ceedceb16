#pragma once
// The process-wide owner of the open simulations: gives each its id and
// keeps, per view, the simulations shown there. A simulation is deleted when
// it leaves its last view.

#include <QObject>
#include <QVector>

class ISimulation;

class CSimulationManager : public QObject
{
    Q_OBJECT
public:
    static CSimulationManager* Instance();
    ~CSimulationManager() override;

    // Takes ownership, gives the simulation the next id (1 for the first) and
    // shows it in the view. Returns the id.
    qint64 AddSimulation(ISimulation* pSimulation, qint64 nViewId);
    ISimulation* GetSimulation(qint64 nSimulationId) const;

    void AddSimulationToViewer(qint64 nSimulationId, qint64 nViewId, qint64 nSourceViewId);
    // Deletes the simulation after its last view.
    void RemoveSimulationFromViewer(qint64 nSimulationId, qint64 nViewId);
    void RemoveViewer(qint64 nViewId);
    bool IsSimulationInViewer(qint64 nViewId, qint64 nSimulationId) const;
    const QVector<qint64>& GetSimulationIdsInViewer(qint64 nViewId) const;
    // Ascending view ids.
    QVector<qint64> GetViewerIdsOfSimulation(qint64 nSimulationId) const;
    qint64 GetActiveSimulationId(qint64 nViewId) const;
    void SetActiveSimulationId(qint64 nViewId, qint64 nSimulationId);

private:
    CSimulationManager() = default;

    // Per simulation, parallel lists.
    QVector<qint64> m_qSimulationIds;
    QVector<ISimulation*> m_qSimulations;
    QVector<qint64> m_qViewCounts;
    // Per view, parallel lists.
    QVector<qint64> m_qViewIds;
    QVector<qint64> m_qActiveSimulationIds;
    QVector<QVector<qint64>> m_qViewSimulationIds;
    const QVector<qint64> m_qEmpty;
};
