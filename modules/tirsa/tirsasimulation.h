#pragma once
// One Tirsa case: a simulation of module 2 with its solver settings and its
// items (kind 0: an unstructured grid block).

#include "simulation/simulation.h"

#include <memory>

class CTirsaSolver;

class CTirsaSimulation : public ISimulation
{
public:
    static constexpr qint64 ModuleId = 2;

    CTirsaSimulation();
    ~CTirsaSimulation() override;

    CTirsaSolver& GetSolver() { return *m_pSolver; }
    const CTirsaSolver& GetSolver() const { return *m_pSolver; }

    // Kind 0 makes a CUnsBlock; any other kind is refused with -1.
    qint64 CreateItem(qint64 nType, qint64 nSubType, bool bCreateSelectables, qint64 nPosition, qint64 nItemId,
                      qint64 nInnerId) override;

private:
    std::unique_ptr<CTirsaSolver> m_pSolver;
};
