#pragma once
// A Kovra simulation for the tests of zones, bodies and vertices: shown in
// two views, its zones over PLOT3D grid files that the test writes into a
// temporary folder and that the real grid manager reads (through the blocks'
// grid access, as at start-up), and "Hole" values from function files
// registered with the real solution manager.
#include "grid/gridblockaccess.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/gridfixture.h"
#include "support/kovratestsimulation.h"
#include "support/solutionfixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <functional>

class CKovraZoneWorld
{
public:
    static constexpr qint64 FirstView = 1;
    static constexpr qint64 SecondView = 2;

    // The world's simulation is the one given (owned from now on), else a plain one.
    explicit CKovraZoneWorld(bool bTwoViews = true, CKovraTestSimulation* pSimulation = nullptr)
    {
        InstallGridServices();
        m_pSimulation = pSimulation ? pSimulation : new CKovraTestSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, FirstView);
        if (bTwoViews)
            CSimulationManager::Instance()->AddSimulationToViewer(m_nSimulation, SecondView, FirstView);
    }
    ~CKovraZoneWorld()
    {
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulation);
        if (m_nHoleVariable != -1)
            CVariableManager::Instance()->RemoveVariable(m_nHoleVariable);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    CKovraZoneWorld(const CKovraZoneWorld&) = delete;
    CKovraZoneWorld& operator=(const CKovraZoneWorld&) = delete;

    QString File(const QString& sName) const { return m_qDir.filePath(sName); }

    // A zone of these dimensions; over block nBlock of sFile (loaded) when a
    // file is given, with its selectables in every view when asked.
    CZone* AddZone(const IVector3D& nDimensions, const QString& sFile = QString(), qint64 nBlock = 0,
                   bool bSelectables = true)
    {
        const qint64 nId = m_pSimulation->CreateItem(0, 0, false, -1, -1, 0);
        auto* pZone = static_cast<CZone*>(m_pSimulation->FindItem(nId, -1));
        pZone->SetDimensions(nDimensions);
        if (!sFile.isEmpty()) {
            pZone->SetString("Grid.AbsoluteFileName", sFile, QString());
            pZone->SetInt("Grid.FileIndex", nBlock, -1);
            pZone->LoadGrid();
        }
        if (bSelectables)
            pZone->CreateMainSelectable(-1);
        return pZone;
    }

    // An item of the factory's kind (1 body, 8 vertex ...), without selectables.
    CKovraItem* AddItem(qint64 nKind)
    {
        const qint64 nId = m_pSimulation->CreateItem(nKind, 0, false, -1, -1, 0);
        return dynamic_cast<CKovraItem*>(m_pSimulation->FindItem(nId, -1));
    }

    // The zone's "Hole" values, hole(i, j, k) with 1-based indices, from a
    // function file of its own.
    bool SetHoles(const CZone* pZone, const std::function<double(qint64, qint64, qint64)>& fHole)
    {
        const QString sFile = File(QString("holes%1.f").arg(pZone->GetId()));
        const IVector3D n = pZone->GetDimensions();
        if (!SolutionFixture::WriteFunctionFile(sFile, {n}, 1, [&](int, int, qint64 i, qint64 j, qint64 k) {
                return fHole(i, j, k);
            }))
            return false;
        if (m_nHoleVariable == -1) {
            auto* pVariable = new IVariable(m_nSimulation, true);
            pVariable->SetName("Hole");
            pVariable->SetLocation(1);
            pVariable->SetFileVariable(true);
            m_nHoleVariable = pVariable->GetId();
        }
        CSolutionManager::Instance()->AddStructuredSolution(m_nSimulation, pZone->GetId(), m_nHoleVariable, sFile, 0, 0,
                                                            -1.0, n, IVector3D(1, 1, 1), false);
        return true;
    }

    QTemporaryDir m_qDir;
    CKovraTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;
    qint64 m_nHoleVariable = -1;
};
