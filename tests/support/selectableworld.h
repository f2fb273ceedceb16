#pragma once
// A small world for selectable and plane-cut tests: one test simulation in
// view 1 whose items the test adds, structured box grids and node solutions
// made from functions of the point, and the selectable services wired to
// them. Variables are plain ids: those given a solution exist (at nodes);
// the hole variable is whichever id the test names.
#include "core/item.h"
#include "grid/gridprecision.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionprecision.h"
#include "support/testsimulation.h"

#include <QCoreApplication>
#include <QMap>
#include <QPair>

#include <functional>
#include <memory>
#include <vector>

class CSelectableWorld
{
public:
    static constexpr qint64 ViewId = 1;

    // The world's simulation is the one given (owned from now on), else a plain one.
    explicit CSelectableWorld(CTestSimulation* pSimulation = nullptr)
    {
        m_pSimulation = pSimulation ? pSimulation : new CTestSimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, ViewId);
        SSelectableServices& s = SelectableServices();
        s = SSelectableServices();
        s.m_fnGetGridPack = [this](qint64, qint64 nItem, double) -> IGrid* { return m_qGrids.value(nItem, nullptr); };
        s.m_fnGetSolution = [this](qint64 nVariable, qint64, qint64 nItem, double) -> ISolution* {
            return m_qSolutions.value(qMakePair(nVariable, nItem), nullptr);
        };
        s.m_fnVariableDataLocation = [this](qint64 nVariable) {
            return m_qVariables.contains(nVariable) ? m_qLocations.value(nVariable, 1) : -1;
        };
        s.m_fnFindHoleVariable = [this](qint64, int nLocation) {
            return m_qHoleVariables.value(nLocation, m_nHoleVariable);
        };
    }

    ~CSelectableWorld()
    {
        SelectableServices() = SSelectableServices();
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, ViewId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A zone item with a box grid of ni x nj x nk nodes; fPoint maps the
    // 0-based node (i, j, k) to its position. Its main selectable in the view
    // can be cut when bCuttable.
    qint64 AddZone(qint64 ni, qint64 nj, qint64 nk, std::function<DVector3D(qint64, qint64, qint64)> fPoint,
                   bool bCuttable = true)
    {
        auto* pItem = new CItem;
        pItem->SetType(0);
        pItem->SetSelectableMask(256);
        pItem->SetGridType(1);
        pItem->SetDimensions(IVector3D(ni, nj, nk));
        pItem->SetText(0, QString("Zone %1").arg(m_pSimulation->GetItemCount() + 1));
        const qint64 nItem = m_pSimulation->AddItem(pItem);
        auto pGrid = std::make_unique<CGridDoublePrecision>();
        pGrid->SetDimensions(IVector3D(ni, nj, nk));
        pGrid->AllocatePoints(ni * nj * nk);
        qint64 n = 0;
        for (qint64 k = 0; k < nk; ++k)
            for (qint64 j = 0; j < nj; ++j)
                for (qint64 i = 0; i < ni; ++i)
                    pGrid->SetPoint(n++, fPoint(i, j, k));
        m_qGrids.insert(nItem, pGrid.get());
        m_vGrids.push_back(std::move(pGrid));
        pItem->CreateMainSelectable(ViewId);
        if (bCuttable)
            Main(nItem)->SetCanCalculatePlaneIntersection(true);
        return nItem;
    }

    // A container item without a grid, above the given items.
    qint64 AddContainer(const QVector<qint64>& qChildren)
    {
        auto* pItem = new CItem;
        pItem->SetType(1);
        const qint64 nItem = m_pSimulation->AddItem(pItem);
        for (qint64 nChild : qChildren)
            pItem->AddChild(nChild, false);
        pItem->CreateMainSelectable(ViewId);
        return nItem;
    }

    ISelectable* Main(qint64 nItem) const { return m_pSimulation->FindItem(nItem, -1)->GetMainSelectable(ViewId); }

    // Node values of a variable on a zone, from the node position.
    void SetField(qint64 nVariable, qint64 nItem, std::function<double(const DVector3D&)> fValue)
    {
        IGrid* pGrid = m_qGrids.value(nItem);
        const IVector3D nDim = pGrid->GetDimensions();
        auto pSolution = std::make_unique<CSolutionDoublePrecision>();
        pSolution->SetSource(QString(), 0, 0, nDim, IVector3D(1, 1, 1));
        const qint64 nCount = nDim.i * nDim.j * nDim.k;
        pSolution->AllocateValues(nCount);
        double* pValues = pSolution->GetDoubleValues();
        for (qint64 n = 0; n < nCount; ++n)
            pValues[n] = fValue(pGrid->PointByIndex(n));
        m_qSolutions.insert(qMakePair(nVariable, nItem), pSolution.get());
        m_vSolutions.push_back(std::move(pSolution));
        m_qVariables.insert(nVariable);
    }
    // Node values from the 1-based IJK instead.
    void SetFieldIJK(qint64 nVariable, qint64 nItem, std::function<double(qint64, qint64, qint64)> fValue)
    {
        IGrid* pGrid = m_qGrids.value(nItem);
        const IVector3D nDim = pGrid->GetDimensions();
        SetField(nVariable, nItem, [=](const DVector3D&) { return 0.0; });
        double* pValues = m_vSolutions.back()->GetDoubleValues();
        qint64 n = 0;
        for (qint64 k = 1; k <= nDim.k; ++k)
            for (qint64 j = 1; j <= nDim.j; ++j)
                for (qint64 i = 1; i <= nDim.i; ++i)
                    pValues[n++] = fValue(i, j, k);
    }

    CTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    qint64 m_nHoleVariable = -1;
    // The hole variable of a data location, where it differs from m_nHoleVariable.
    QMap<int, qint64> m_qHoleVariables;
    // Data locations of variables other than at nodes (2: cell centres, read
    // at the cell's lowest node index).
    QMap<qint64, int> m_qLocations;
    QMap<qint64, IGrid*> m_qGrids;
    QMap<QPair<qint64, qint64>, ISolution*> m_qSolutions;
    QSet<qint64> m_qVariables;
    std::vector<std::unique_ptr<CGridDoublePrecision>> m_vGrids;
    std::vector<std::unique_ptr<CSolutionDoublePrecision>> m_vSolutions;
};
