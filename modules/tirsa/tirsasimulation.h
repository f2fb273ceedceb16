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

    // Kind 0 makes a CUnsBlock, kind 1 a CTirsaLogItem; any other kind is
    // refused with -1.
    qint64 CreateItem(qint64 nType, qint64 nSubType, bool bCreateSelectables, qint64 nPosition, qint64 nItemId,
                      qint64 nInnerId) override;

    // Appends a block for the STAR-CD case of the input file: its grid is
    // the vertex file beside it ("<dir>/<complete base name>.vrt"), its text
    // the file's base name; the grid is registered when that file exists.
    // The block id, or -1.
    qint64 AddStarCDBlock(const QString& sInputFile);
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
