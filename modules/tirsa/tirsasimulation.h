#pragma once
// One Tirsa case: a simulation of module 2 with its solver settings and its
// items (kind 0 an unstructured grid block, kind 1 a solver log item).

#include "modules/tirsa/tirsasolver.h"
#include "simulation/unssimulation.h"

class CTirsaSimulation : public CUnsSimulation
{
public:
    static constexpr qint64 ModuleId = 2;

    // Named "Tirsa", with the settings' defaults.
    CTirsaSimulation();
    ~CTirsaSimulation() override;

    CTirsaSolver& GetSolver() { return m_qSolver; }
    const CTirsaSolver& GetSolver() const { return m_qSolver; }
    CDataPack& GetSettingsPack() override { return m_qSolver; }
    const CDataPack& GetSettingsPack() const override { return m_qSolver; }
    void RemoveItemScopes(qint64 nItemId) override { m_qSolver.RemoveItemScopes(nItemId); }

    // Kind 0 makes a CUnsBlock, kind 1 a CTirsaLogItem.
    CItem* NewItem(qint64 nType) const override;

    // Asks for a STAR-CD input file and adds its block with one boundary
    // condition (type 4, sub-type 0) per boundary region. False when no file
    // was chosen or it cannot be read; nothing changes then.
    bool ImportStarCD();
    // The same with the file given; the message of an unreadable file is
    // shown all the same.
    bool ImportStarCDFile(const QString& sInputFile);

private:
    CTirsaSolver m_qSolver;
};
