#pragma once
// The sweep over every command of the main window: each enabled action of
// the menus (with their sub-menus), the tool bars (with their buttons'
// menus), the module's context menu and the 3-D views' split buttons is
// triggered once, with the prompt layer answering every question, file
// dialog and menu with Cancel or No, and must show an observable effect:
// a dialog, dock, menu or question shown, a status message, the undo stack,
// the simulation data or the item tree changed, selectables or drawables
// changed, a file written, the camera, layout or preferences changed, or a
// process started. A command without any is reported by its key, unless the
// caller lists it with the reason it does nothing in that state.
//
// Keys are the places of a command as a user finds it, joined by " > ":
// "File > Export > Screenshot", "Display Toolbar > Set Display Mode >
// Shaded", "Context > Modify", "3-D View > Split horizontally > Table >
// ...". The window's commands whose texts repeat end in the window's own
// name of the action ("Analyze Toolbar > Browse.Scalar").
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

class CMainWindow;
class CScriptedPrompt;
class QAbstractButton;
class QAction;

namespace ActionSweep {

struct SCommand
{
    QAction* pAction = nullptr;
    // A push button of an analysis view, which has no action: clicked.
    QAbstractButton* pButton = nullptr;
    QString sKey;
    // The place of the tool button whose alternatives it is, else its own place.
    QString sGroup;
};

// The commands a user reaches in the window as it is now, each action once
// (at its first place: menus, tool bars, context menu, view buttons, the
// analysis views' buttons and split menus as "Analysis View <key> > ...").
QVector<SCommand> ReachableCommands(CMainWindow& qWindow);

// The visible command at the key ("File > Export > Plot3D...", enabled or
// not) as the window offers it now; null when there is none.
QAction* Find(CMainWindow& qWindow, const QString& sKey);

struct SResult
{
    QStringList qSilent;     // "key" of each enabled command without effect, not excused
    QStringList qExcused;    // "key: reason" of each silent command the caller excused
    QStringList qTriggered;  // "key: effects" of every triggered command
};

// Triggers every reachable command of the window once, in the state that
// fPrepare makes (it is called before each command, after the state of the
// window was put back: extra simulations discarded, extra views closed, the
// case's undo steps taken back, popups and dialogs closed, docks and tool
// bars shown as at the first sweep). Files asked for
// go into sFolder, whose changes count as effects. qExcused maps keys to
// the reason why the command does nothing in that state. Without bAll the
// commands that act the same whatever is selected (new, open, analyse,
// tool-bar toggles, cameras, the view's split buttons, help) are left
// out. A command that
// does not return within the watchdog's time ends the test process with
// its key on standard error.
// With sOnly, just the commands whose keys start with it.
SResult Sweep(CMainWindow& qWindow, CScriptedPrompt& qPrompt, const QString& sFolder,
              const std::function<void()>& fPrepare, const QMap<QString, QString>& qExcused, bool bAll = true,
              const QString& sOnly = QString());

} // namespace ActionSweep

namespace ActionSweep {

// The selection of a sweep's state: nCount selectables of the mask (-1 any
// mask, nCount -1 all of them) of the active simulation in the active
// view, in their order; nothing for mask 0. The window's refresh follows.
void Select(CMainWindow& qWindow, qint64 nMask, int nCount);

// The lines of a result that a failing test prints.
QString Report(const SResult& sResult);

} // namespace ActionSweep

class QTemporaryDir;

namespace ActionSweep {

// The window of a sweep test, for as long as the object lives: the services
// the program's start-up installs, settings in a scratch folder, the
// scripted prompt answering, the window shown, and a folder for the files
// the commands write.
class CSweepWindow
{
public:
    CSweepWindow();
    ~CSweepWindow();
    CSweepWindow(const CSweepWindow&) = delete;
    CSweepWindow& operator=(const CSweepWindow&) = delete;

    CMainWindow& Window() { return *m_pWindow; }
    CScriptedPrompt& Prompt() { return *m_pPrompt; }
    QString Folder() const;
    // False when the window was not exposed.
    bool Shown() const { return m_bShown; }
    // The enabled command of the key as the window offers it now; null when none.
    QAction* Command(const QString& sKey);
    // The simulation becomes the active one of the active view.
    void Activate(qint64 nSimulationId);
    // The sweep in the state fPrepare makes (the first one of the window
    // with every command, later ones with the commands that depend on the
    // selection); the report of its silent commands, empty when there are none.
    // With sOnly, just the commands whose keys start with it.
    QString SweepSilent(const std::function<void()>& fPrepare, const QMap<QString, QString>& qExcused,
                        const QString& sOnly = QString());

private:
    std::unique_ptr<QTemporaryDir> m_pConfig;
    std::unique_ptr<QTemporaryDir> m_pFolder;
    std::unique_ptr<CScriptedPrompt> m_pPrompt;
    std::unique_ptr<CMainWindow> m_pWindow;
    bool m_bShown = false;
    bool m_bSweptOnce = false;
};

} // namespace ActionSweep

namespace ActionSweep {

// A new Kovra simulation, active, with both blocks of the PLOT3D sample as
// zones, imported through File > Import > Plot3D...; false when a step fails.
bool NewKovraWithSample(CSweepWindow& qSweep);

// A new simulation of an unstructured module (Tirsa, Grusk), active, with
// the CGNS file sGrid (written first: one zone with the boundary conditions
// "wall_body" and "far") imported through File > Import > CGNS...; its id,
// -1 when a step fails.
qint64 NewUnstructuredWithCgns(CSweepWindow& qSweep, const QString& sModule, const QString& sGrid);

// The two cases of an unstructured module (Tirsa, Grusk) in the sweep's
// window: a new simulation with a CGNS block of two boundary conditions
// imported, and results of a run (an echo file, two steps of layout lists
// with their CGNS files) analysed. Their ids; false with the prompt's
// messages in *pError when one cannot be made.
bool OpenUnstructuredCases(CSweepWindow& qSweep, const QString& sModule, qint64* pEdit, qint64* pResults,
                           QString* pError);

} // namespace ActionSweep
