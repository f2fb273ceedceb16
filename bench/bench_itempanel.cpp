// The item panel of one simulation with n selectables of one kind: rows made
// as the selectables register (in item order), a click on the kind's header
// (every row selected through the panel), the manager's selection read back
// into the trees, and a filter over every row.
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_itempanel
#include "mainwindow/itempanel.h"
#include "mainwindow/treewidget.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QIcon>
#include <QLineEdit>

namespace {

constexpr qint64 ViewId = 1;
constexpr int ModuleId = 9;
// The module and the simulation both pass this id to their base constructors, so the two must stay
// equal.
constexpr qint64 Face = 16;

class CBenchModule : public CModuleInterface
{
public:
    CBenchModule() : CModuleInterface(ModuleId, "Bench") {}
    void UpdateGui(qint64) override {}
    void UpdateActionStates(qint64, qint64) override {}
    void FillContextMenu(QMenu*, qint64) override {}
    QVector<QAction*> GetToggleActions() const override { return {}; }
    QVector<QAction*> GetSimulationActions(qint64) override { return {}; }
    QVector<qint64> GetCreatableItemTypes(qint64) const override { return {Face}; }
    QString GetItemTypeText(qint64) const override { return "Faces"; }
    QString GetItemTypeName(qint64) const override { return "Face"; }
    QIcon GetItemTypeIcon(qint64) const override { return QIcon(); }
    // The same value serves as item type and as toggle mask, so the one kind of row maps to one
    // mask.
    qint64 GetToggleMask(qint64) const override { return Face; }
};

class CBenchSimulation : public ISimulation
{
public:
    CBenchSimulation() : ISimulation(ModuleId) {}
    // Nothing is created on request; SWorld constructs the selectables directly.
    qint64 CreateItem(qint64, qint64, bool, qint64, qint64, qint64) override { return -1; }
};

class CBenchSelectable : public CSelectable
{
public:
    // Text and order are set before registration, because the row is made while the selectable
    // registers. No pointer is kept by the caller.
    CBenchSelectable(qint64 nSimulationId, qint64 nOrder) : CSelectable(Face, nSimulationId, ViewId, -1, false)
    {
        SetColumnText(0, QString("Face %1").arg(nOrder));
        SetItemOrder(nOrder);
        CSelectableManager::Instance()->RegisterSelectable(this);
    }
    ISelectable* Clone(qint64, qint64) const override { return nullptr; }
};

// One populated panel for the length of a scope: the constructor adds a simulation and its rows,
// the destructor removes the simulation again, so successive runs do not pile up rows.
struct SWorld
{
    qint64 m_nSimulationId = -1;
    CItemPanel* m_pPanel = nullptr;
    CTreeWidget* m_pCategory = nullptr;

    explicit SWorld(qint64 nRows)
    {
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(new CBenchSimulation, ViewId);
        m_pPanel = CSimulationManager::Instance()->GetItemPanel(ViewId, m_nSimulationId);
        // Found by object name; findChild returns null if the name in the panel changes.
        m_pCategory = m_pPanel->findChild<CTreeWidget*>("m_pCategoryTreeList");
        for (qint64 n = 0; n < nRows; ++n)
            new CBenchSelectable(m_nSimulationId, n);
        m_pPanel->UpdateToggleStates();
    }
    ~SWorld()
    {
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, ViewId);
        // No event loop runs during the benchmarks, so objects given to deleteLater would linger;
        // this delivers their pending deletions at once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void BM_CreateRows(benchmark::State& state)
{
    // The world dies at the end of each round, so the time covers teardown as well as creation.
    for (auto _ : state)
        SWorld sWorld(state.range(0));
}

void BM_SelectHeader(benchmark::State& state)
{
    SWorld sWorld(state.range(0));
    QTreeWidgetItem* pHeader = sWorld.m_pCategory->topLevelItem(0);
    for (auto _ : state) {
        pHeader->setSelected(true);
        // Selecting an already selected item changes nothing, so each round clears the selection,
        // and that clearing is timed too.
        CSelectableManager::Instance()->DeselectAll(ViewId, sWorld.m_nSimulationId);
    }
}

void BM_ManagerSelection(benchmark::State& state)
{
    SWorld sWorld(state.range(0));
    QList<ISelectable*> qEveryOther;
    const QList<ISelectable*>& qAll = CSelectableManager::Instance()->GetSelectables(ViewId, sWorld.m_nSimulationId);
    // Takes even positions: a list of 1000 gives 0, 2, ... 998, or 500 entries.
    for (int i = 0; i < qAll.size(); i += 2)
        qEveryOther << qAll[i];
    for (auto _ : state) {
        CSelectableManager::Instance()->SetSelection(ViewId, sWorld.m_nSimulationId, qEveryOther);
        CSelectableManager::Instance()->DeselectAll(ViewId, sWorld.m_nSimulationId);
    }
}

void BM_Filter(benchmark::State& state)
{
    SWorld sWorld(state.range(0));
    auto* pFilter = sWorld.m_pPanel->findChild<QLineEdit*>("m_pFilterE");
    for (auto _ : state) {
        // Apart from case, 111 of 1000 labels contain this text: 1, 10 to 19 and 100 to 199.
        // Clearing makes the next setText a real change, so a round times two filter updates.
        pFilter->setText("face 1");
        pFilter->clear();
    }
}

BENCHMARK(BM_CreateRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SelectHeader)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManagerSelection)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Filter)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin on construction; it replaces any
    // value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
    CModuleInterface::GetModuleList() << new CBenchModule;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
