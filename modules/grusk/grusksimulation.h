#pragma once
// One Grusk case: a simulation of module 3 with its solver settings and its
// items (kind 0 a Grusk block, kind 1 a solver log item), its STAR-CD
// import, its input file and its runs.

#include "modules/grusk/grusksolver.h"
#include "simulation/unstructured/unssimulation.h"

class QTextStream;

class CGruskSimulation : public CUnsSimulation
{
public:
    static constexpr qint64 ModuleId = 3;

    // Named "Grusk", with the settings' defaults.
    CGruskSimulation();
    ~CGruskSimulation() override;

    // Whether the simulation manager holds a simulation of the Grusk module
    // under the id.
    static bool IsOpenGruskSimulation(qint64 nSimulationId);

    CGruskSolver& GetSolver() { return m_qSolver; }
    const CGruskSolver& GetSolver() const { return m_qSolver; }
    CDataPack& GetSettingsPack() override { return m_qSolver; }
    const CDataPack& GetSettingsPack() const override { return m_qSolver; }
    void RemoveItemScopes(qint64 nItemId) override { m_qSolver.RemoveItemFromScopes(nItemId); }
    // Kind 0 makes a CGruskUnsBlock, kind 1 a CGruskLogItem.
    CItem* NewItem(qint64 nType) const override;

    // Asks for a STAR-CD input file and adds its block with one boundary
    // condition (type 4) per boundary region. False when no file was chosen
    // or it cannot be read; nothing changes then.
    bool ImportStarCD();
    // The same with the file given.
    bool ImportStarCDFile(const QString& sInputFile);

    // The solver's input file: the header, the parallel section, the body of
    // the settings and a section per block, then a flush. True when the body
    // was written (false when the settings find no simulation; the header
    // and the parallel section are written all the same). A name, path or
    // option text that the file would carry with a line break writes
    // nothing: an "Input Error" message names it and the result is false.
    bool WriteInputFile(QTextStream& qStream) const;
    // Writes the input file to sPath; an empty sPath means "grusk_input" in
    // the simulation's directory, or, without one, a path asked for (handed
    // back in sPath). Every write is checked; failures are shown as "Write
    // File" messages. bAnnounce confirms a success. True when the whole file
    // was written.
    bool ExportInputFile(QString& sPath, bool bAnnounce);
    // Whether a text the input file would carry holds a line break; sWhere
    // then names the simulation, block, entry or setting.
    bool FindUnsafeInputText(QString& sWhere) const;

    // Lays out the run's working directory ("Run.WorkingDirectory"): the
    // folders save, plot and log, the input file and, for a remote run other
    // than parallel method 1, the host list "machinefile". False after a
    // message when a step fails.
    bool PrepareRunFiles();
    // Prepares the run and starts the solver ("Run.SolverPath") in the
    // working directory with an argument list, locally or on the chosen
    // remote computer. True when started or already running.
    bool BuildRunCommand();

    // Results are named "<folder or file>-Grusk" (grusksimulationresults.cpp).
    QString GetResultsNameSuffix() const override;
    // True when every BC name has at most MaxBCNameLength characters;
    // otherwise lists the long ones in an "Invalid BC Names" message.
    static constexpr int MaxBCNameLength = 32;
    static bool CheckBCNames(const QStringList& qNames);

private:
    CGruskSolver m_qSolver;
};
