#pragma once
// Saving, opening and merging simulation files (".orvik"): what every
// module's save, open and item import does with the frame of
// simulationformat.h. Failures are shown through the user prompt, titled
// with the operation, and never leave a half-written file or a half-open
// simulation behind.

#include <QString>

#include <functional>

class IModuleInterface;
class ISimulation;

// What a module's open asks beyond the common frame.
struct SSimulationOpenOptions
{
    // Whether an open for the active view (-1) restores the display block
    // and applies the camera; batch opens leave both alone and only keep
    // the camera as the simulation's viewer state.
    bool bApplyDisplay = true;
    // Whether a file may end after its display block (or after its camera
    // block); what is missing reads as the default camera.
    bool bCameraOptional = false;
    // The text shown for a file of another module; empty: a text that names
    // both modules.
    QString sForeignText;
    // Runs once the simulation block is read, before the display block is
    // restored (data the display names, such as results, is made there).
    std::function<void(ISimulation*)> fRead;
    // Runs after fRead when the display is applied: a display file the user
    // chose to see (empty: none). It is applied once, over the file's own
    // display, and says what it reports.
    std::function<QString(ISimulation*)> fChooseDisplay;
    // Runs once the data is read and before the state counts as saved.
    std::function<void(ISimulation*)> fLoaded;
};

// What a module's item import asks beyond the common frame.
struct SSimulationMergeOptions
{
    // The title of the messages; empty: "Open Simulation".
    QString sTitle;
    QString sForeignText;
    bool bCameraOptional = false;
    // A view whose display is restored from the file's display block; -1
    // leaves the display alone.
    qint64 nDisplayViewId = -1;
    // Runs after a successful merge, inside its undo step.
    std::function<void(ISimulation*)> fMerged;
};

class CSimulationFile
{
public:
    // Writes the simulation through a temporary file that replaces the
    // target only when complete. nViewId is the view whose display state and
    // camera are stored (the module's active view; -1 for none). On success
    // the path becomes the simulation's file name and the written blocks its
    // saved and display state. The data and display versions are written
    // into the file as the module gives them.
    static bool Save(const QString& sPath, const QString& sModuleName, ISimulation* pSimulation, qint64 nViewId,
                     double dDataVersion = 1.0, double dDisplayVersion = 1.0);

    // Opens a file written by the module sModuleName: fCreate makes the
    // module's empty simulation, which is registered with the simulation
    // manager in nViewId (-1: the active view, whose display state and camera
    // are then restored). The new simulation id, or -1 after a message.
    static qint64 Open(const QString& sPath, const QString& sModuleName, const std::function<ISimulation*()>& fCreate,
                       qint64 nViewId, const SSimulationOpenOptions& sOptions = SSimulationOpenOptions());

    // Appends the items of another file of the same module to a simulation,
    // with new ids above its own, as one undoable action; the simulation's
    // own settings and file name stay (the file name is the merged file's
    // while its items are read, so that their relative paths resolve). A
    // file that cannot be read changes nothing and leaves no undo step.
    static bool MergeItems(const QString& sPath, const QString& sModuleName, ISimulation* pSimulation,
                           const SSimulationMergeOptions& sOptions = SSimulationMergeOptions());

    // The module name a file begins with; empty when it cannot be read.
    static QString ReadModuleName(const QString& sPath);
    // The first registered module (ids 0 to 5) that opens simulations and
    // whose name is the file's; null after a message when there is none.
    static IModuleInterface* FindModuleForFile(const QString& sPath);
};
