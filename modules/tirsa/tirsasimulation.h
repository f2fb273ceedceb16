#pragma once
// One Tirsa case: a simulation of module 2 with its solver settings and its
// items (kind 0 an unstructured grid block, kind 1 a solver log item).

#include "modules/tirsa/tirsasolver.h"
#include "simulation/unstructured/unssimulation.h"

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

    // The solver's input file: the header, the parallel section, the body of
    // the settings and a section per block. True when the body was written;
    // the header and the parallel section are written in any case, except
    // when a name or path that the file would carry holds a line break: then
    // nothing is written, an "Input File" message names the text, and the
    // result is false.
    bool WriteInputFile(QTextStream& qStream) const;
    // Writes the input file to sPath; an empty sPath means "tirsa_input" in
    // the simulation's directory, or, without one, a path asked for (and
    // handed back in sPath). The file is replaced only when the writer wrote
    // something and every write succeeded; problems are shown as "Write File"
    // messages. bConfirm shows the success message. True when the file was
    // written and the body with it.
    bool ExportInputFile(QString& sPath, bool bConfirm);
    // Whether a name or path the input file would carry holds a line break;
    // sWhere then names the simulation, the block, the entry or the setting.
    bool FindUnsafeInputText(QString& sWhere) const;

    // Lays out the run in "Run.WorkingDirectory" (tirsasimulationrun.cpp):
    // the folders "save", "plot" and "log" (existing ones are kept), the
    // input file "inputfile" and, for a remote run other than parallel
    // method 1, the host list "machinefile". Remote files go over one SSH
    // connection that is closed on return. False after a message naming the
    // step that failed.
    virtual bool PrepareRunFiles();
    // Prepares the run and starts the solver ("Run.SolverPath") through the
    // simulation's process with an argument list: the process count, for a
    // remote run "machinefile", then "--f inputfile" with the continuation
    // options of a continued run. A remote run starts in the working
    // directory on the first chosen computer with every value quoted. A
    // fresh run clears the stored terminal output first. True when started,
    // or when the simulation was already running.
    virtual bool BuildRunCommand();

    // Results are named "<folder or file>-Tirsa" (tirsasimulationresults.cpp).
    QString GetResultsNameSuffix() const override;
    // Sets up every view once results are loaded (CUnsSimulation::
    // PrepareAnalysisViews): bResetVisibility hides the derived surfaces and
    // offers the display files of the directory.
    bool SetUpAnalysisViews(bool bCreateVariables, bool bResetVisibility);
    // Hides the block's BC faces of those indexes that are not walls and
    // gives the walls the block's display type, in every view.
    void InitBCDisplay(const QVector<qint64>& qIndexes, qint64 nBlockId);

private:
    CTirsaSolver m_qSolver;
};
