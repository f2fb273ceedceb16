#pragma once
// One Grusk case: a simulation of module 3 with its solver settings and its
// items (kind 0 an unstructured grid block, kind 1 a solver log item).

#include "modules/grusk/grusksolver.h"
#include "simulation/unssimulation.h"

class CGruskSimulation : public CUnsSimulation
{
public:
    static constexpr qint64 ModuleId = 3;

    // Named "Grusk", with the settings' defaults.
    CGruskSimulation();
    ~CGruskSimulation() override;

    CGruskSolver& GetSolver() { return m_qSolver; }
    const CGruskSolver& GetSolver() const { return m_qSolver; }
    CDataPack& GetSettingsPack() override { return m_qSolver; }
    const CDataPack& GetSettingsPack() const override { return m_qSolver; }
    void RemoveItemScopes(qint64 nItemId) override { m_qSolver.RemoveItemFromScopes(nItemId); }
    // Kind 0 makes a block, kind 1 a CGruskLogItem.
    CItem* NewItem(qint64 nType) const override;

private:
    CGruskSolver m_qSolver;
};
