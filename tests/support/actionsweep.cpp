/*
 * Triggers the commands a user can reach in the main window one by one and finds those that change
 * nothing visible. A collector turns menus, tool bars, view buttons and analysis panes into keyed
 * commands; the sweep takes a snapshot before and after a trigger and names the differences as
 * effects. Between commands the window is put back to a recorded base and the caller's preparation
 * runs again. A timer closes dialogs a command opens, and a watchdog thread ends the process if a
 * command hangs. The rest builds a window with temporary settings and sample simulations for tests
 * to sweep.
 */
#include "support/actionsweep.h"

#include "analysis/analyzeitemviewer.h"
#include "app/startup.h"
#include "core/preferences.h"
#include "docks/listdialog.h"
#include "mainwindow/mainwindow.h"
#include "render/drawable/drawablemanager.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/oglviewer.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/unsresultworld.h"
#include "support/testenv.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDialog>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QSet>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidgetAction>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace ActionSweep {

namespace {

// A text as the user reads it: "&&" is a plain "&", a lone "&" marks the
// shortcut letter and shows as none.
QString Clean(const QString& s)
{
    QString sText;
    for (int i = 0; i < s.size(); ++i) {
        // An ampersand before a space or at the very end stays, so "Cut & Paste" is unchanged,
        // while "&File" gives "File" and "Show && Hide" gives "Show & Hide".
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] != ' ') {
            if (s[i + 1] == '&')
                sText += s[++i];
            continue;
        }
        sText += s[i];
    }
    return sText;
}

// A command a user can use now.
bool Enabled(const SCommand& s)
{
    // Asked again right before a trigger, since an earlier command may have disabled the action or
    // hidden the button after the list was collected.
    return s.pButton ? s.pButton->isEnabled() && s.pButton->isVisible() : s.pAction->isEnabled();
}

// The places of commands that act the same whatever is selected.
const char* const s_aSelectionFree[] = {"File > New Simulation... > ", "File > Analyze... > ", "File > Open...",
                                        "File > Preferences...", "File > Exit", "View > Toolbars > ",
                                        "3-D View > ", "Help > ", "Align Toolbar > "};

// The window's names of the actions whose texts repeat in one place.
const char* const s_aRepeatedNames[] = {"Browse.Scalar", "Browse.Vector", "Browse.Threshold"};

// Gathers commands in the order in which its methods are called. The first place where an action
// is met fixes its key, so the caller walks the menu bar before the tool bars to get menu paths as
// keys.
class CCollector
{
public:
    explicit CCollector(CMainWindow& qWindow)
    {
        // A name the window does not know is skipped, and its action then falls back to its text.
        for (const char* sz : s_aRepeatedNames)
            if (QAction* p = qWindow.GetAction(sz))
                m_qNames.insert(p, sz);
    }

    // Calls itself for submenus and extends the place as it goes down: inside "View > ", a submenu
    // "Zoom" is walked with the place "View > Zoom > ".
    void Menu(const QString& sPlace, const QList<QAction*>& qActions)
    {
        for (QAction* p : qActions) {
            if (p->isSeparator() || !p->isVisible())
                continue;
            // An action that opens a submenu is no command itself; only the entries below it are.
            if (p->menu()) {
                // The menu's own title wins over the text of its action. If both are empty, the
                // entries are listed under the parent's place.
                const QString sTitle = Clean(p->menu()->title().isEmpty() ? p->text() : p->menu()->title());
                // A disabled submenu cannot be opened by a user, so its entries are left out even
                // if they are enabled themselves.
                if (p->isEnabled())
                    Menu(sTitle.isEmpty() ? sPlace : sPlace + sTitle + " > ", p->menu()->actions());
                continue;
            }
            Add(p, sPlace, false);
        }
    }

    void Button(const QString& sPlace, QToolButton* pButton)
    {
        // The pointer is null when a tool bar hosts a widget that is not a tool button, because
        // the caller passes the result of a cast.
        if (!pButton || !pButton->isEnabled())
            return;
        // The tool tip names the button in the key. The property goes first, and the plain tool
        // tip serves when the property is empty.
        QString sTip = pButton->property("orvikButtonToolTip").toString();
        if (sTip.isEmpty())
            sTip = pButton->toolTip();
        const QString sButtonPlace = sPlace + Clean(sTip) + " > ";
        // The default action is added as such, which lets it in even when it is not visible: the
        // button itself still triggers it.
        if (QAction* p = pButton->defaultAction())
            Add(p, sButtonPlace, true);
        // An action may be attached to the button and also stand in its menu. The second meeting
        // adds no second command.
        Menu(sButtonPlace, pButton->actions());
        if (pButton->menu())
            Menu(sButtonPlace, pButton->menu()->actions());
    }

    void ToolBar(QToolBar* pBar)
    {
        const QString sPlace = Clean(pBar->windowTitle()) + " > ";
        for (QAction* p : pBar->actions()) {
            if (p->isSeparator() || !p->isVisible())
                continue;
            // Qt makes a tool button for a plain action too, so having a widget is not enough:
            // only a widget action holds a widget that was put into the bar as such.
            if (QWidget* pWidget = pBar->widgetForAction(p); pWidget && qobject_cast<QWidgetAction*>(p)) {
                Button(sPlace, qobject_cast<QToolButton*>(pWidget));
                continue;
            }
            if (p->menu())
                Menu(sPlace + Clean(p->text()) + " > ", p->menu()->actions());
            else
                Add(p, sPlace, false);
        }
    }

    // The buttons of an analysis view: its split menus, and the push
    // buttons (expand, swap, export, close), each a group of its own.
    void Pane(const QString& sPlace, CAnalyzeItemViewer* pPane)
    {
        // Tool buttons without a menu are passed over here.
        for (QToolButton* pButton : pPane->findChildren<QToolButton*>())
            if (pButton->isVisible() && pButton->menu())
                Button(sPlace, pButton);
        // The tool tip is the only name such a button gets, so one without a tool tip has no key
        // and is left out.
        for (QPushButton* pButton : pPane->findChildren<QPushButton*>())
            if (pButton->isVisible() && !pButton->toolTip().isEmpty()) {
                const QString sKey = sPlace + Clean(pButton->toolTip());
                SCommand sCommand;
                sCommand.pButton = pButton;
                sCommand.sKey = sKey;
                // With its own key as group the button has no alternatives, so a retry of it uses
                // only the camera commands.
                sCommand.sGroup = sKey;
                m_qCommands.append(sCommand);
            }
    }

    QVector<SCommand> m_qCommands;

private:
    // The one way for actions into the list. It keeps them unique by pointer, not by text, so two
    // actions with equal texts in one place both get in.
    void Add(QAction* p, const QString& sPlace, bool bButtonDefault)
    {
        // A widget action only carries a widget, so there is nothing to trigger.
        if (qobject_cast<QWidgetAction*>(p) || (!bButtonDefault && !p->isVisible()))
            return;
        // The key stays, but the group may move. An action first met in "View > Align > " and
        // again under "Align Toolbar > " keeps its menu key and is then grouped with its
        // neighbours on the tool bar. The place "View > Toolbars > " does not match, because an
        // "s" follows "Toolbar".
        if (m_qSeen.contains(p)) {
            // A tool button's alternatives are the command's group.
            if (bButtonDefault || sPlace.contains("Toolbar > "))
                for (SCommand& s : m_qCommands)
                    if (s.pAction == p)
                        s.sGroup = sPlace;
            return;
        }
        m_qSeen.insert(p);
        const QString sName = m_qNames.value(p);
        SCommand sCommand;
        sCommand.pAction = p;
        // The window's name replaces the text for the repeated actions, as equal keys would make
        // them impossible to tell apart in the results.
        sCommand.sKey = sPlace + (sName.isEmpty() ? Clean(p->text()) : sName);
        sCommand.sGroup = sPlace;
        m_qCommands.append(sCommand);
    }

    QHash<QAction*, QString> m_qNames;
    // Used for identity only; the pointers are not followed.
    QSet<QAction*> m_qSeen;
};

// Null when no simulation is active. A result that is not null therefore proves that the active
// simulation exists.
IModuleInterface* ActiveModule(CMainWindow& qWindow)
{
    ISimulation* p = CSimulationManager::Instance()->GetSimulation(qWindow.GetActiveSimulationId());
    return p ? CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), p->GetModuleId()) : nullptr;
}

// What a user can see change, taken before and after a command.
struct SSnapshot
{
    // The number of messages is enough, since a new question makes the list longer.
    int nPrompt = 0;
    QString sStatus;
    // Compared as addresses and not followed, so a widget deleted by the command does no harm
    // here.
    QSet<const QWidget*> qShown;
    QVector<qint64> qSimulations;
    qint64 nActive = -1;
    // Ids with their undo, redo and item counts, so an edit that can be undone shows even if it
    // leaves the number of items alone.
    QByteArray qData;
    QStringList qTree;
    QByteArray qSelectables;
    QByteArray qView;
    QByteArray qPreferences;
    // Path, size and time of change in one text, so a file written again with the same size still
    // differs by its time.
    QStringList qFiles;
    // Kept apart from the simulations' data so that a started or ended run is reported as a
    // process effect.
    QByteArray qProcesses;
    bool bChecked = false;
};

// Reads the state without changing it and packs most of it into byte arrays and string lists, so
// that comparing two snapshots needs no knowledge of the single values. To notice a new kind of
// change, add a field here and a comparison in Effects.
SSnapshot Take(CMainWindow& qWindow, CScriptedPrompt& qPrompt, const QString& sFolder, QAction* pAction)
{
    SSnapshot s;
    s.nPrompt = qPrompt.m_qMessages.size();
    s.sStatus = qWindow.statusBar()->currentMessage();
    // Menus are left out because an open pop-up is reported when it is closed.
    for (QWidget* p : QApplication::topLevelWidgets())
        if (p->isVisible() && !qobject_cast<QMenu*>(p))
            s.qShown.insert(p);
    // Docks and tool bars inside the window are not top-level widgets and need a search of their
    // own. A floating dock is found twice, which the set absorbs.
    for (QDockWidget* p : qWindow.findChildren<QDockWidget*>())
        if (p->isVisible())
            s.qShown.insert(p);
    for (QToolBar* p : qWindow.findChildren<QToolBar*>())
        if (p->isVisible())
            s.qShown.insert(p);

    CSimulationManager* pManager = CSimulationManager::Instance();
    s.qSimulations = pManager->GetSimulationIds();
    s.nActive = qWindow.GetActiveSimulationId();
    {
        QDataStream qStream(&s.qData, QIODevice::WriteOnly);
        QDataStream qRunning(&s.qProcesses, QIODevice::WriteOnly);
        for (qint64 nId : s.qSimulations)
            if (ISimulation* p = pManager->GetSimulation(nId)) {
                qStream << nId << p->GetUndoCount() << p->GetRedoCount() << p->GetItemCount();
                qRunning << p->IsRunning();
            }
        if (auto* pTerminal = qWindow.findChild<QPlainTextEdit*>("m_pTextBox"))
            qRunning << pTerminal->toPlainText();
    }
    // Covers the rows of all trees below the window, hidden ones included. Check state and
    // visibility go in front of the texts, so ticking or filtering a row counts as a change.
    for (QTreeWidget* pTree : qWindow.findChildren<QTreeWidget*>())
        for (QTreeWidgetItemIterator it(pTree); *it; ++it) {
            QString sRow = QString::number((*it)->checkState(0)) + ((*it)->isHidden() ? "h" : "v");
            for (int i = 0; i < (*it)->columnCount(); ++i)
                sRow += "|" + (*it)->text(i);
            s.qTree << sRow;
        }
    {
        CSelectableManager* pSelectables = CSelectableManager::Instance();
        QDataStream qStream(&s.qSelectables, QIODevice::WriteOnly);
        for (qint64 nView : pSelectables->GetViewIds())
            for (qint64 nSimulation : pSelectables->GetSimulationIds(nView)) {
                for (ISelectable* p : pSelectables->GetSelectables(nView, nSimulation))
                    qStream << p->GetId() << p->GetMask() << p->IsSelected() << p->IsVisible(false)
                            << p->SaveDrawableStates();
                // The number of drawables shows additions and removals that leave the selectables'
                // own states as they were.
                qStream << qint64(CDrawableManager::Instance()->GetDrawables(nView, nSimulation).size());
            }
    }
    {
        QDataStream qStream(&s.qView, QIODevice::WriteOnly);
        qStream << qWindow.SaveViewLayout(qWindow.GetRootSplitter()) << qWindow.GetActiveViewerKey()
                << qWindow.GetExpandedViewKind();
        for (COglViewer* p : qWindow.GetViewers())
            qStream << p->GetViewKey() << p->SaveViewState() << p->IsLinked() << p->isVisible();
        for (CAnalyzeItemViewer* p : qWindow.GetAnalyzeViewers())
            qStream << p->GetViewerKey() << p->GetItemId() << p->IsExpanded() << p->isVisible();
    }
    s.qPreferences = CPreferences::Instance().Serialize();
    // Folders are listed too, so a command that only creates an empty directory still leaves a
    // mark.
    QDirIterator it(sFolder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        s.qFiles << it.filePath() + ":" + QString::number(it.fileInfo().size()) + ":" +
                        QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    // A push button command has no action and is simply recorded as unchecked.
    s.bChecked = pAction && pAction->isChecked();
    return s;
}

// Starts from the windows that were closed while the command ran, so a dialog alone already makes
// the list non-empty. An empty result means that the command was silent.
QStringList Effects(const SSnapshot& a, const SSnapshot& b, const QStringList& qSeen, bool bCheckable)
{
    QStringList q = qSeen;
    if (b.nPrompt != a.nPrompt)
        q << "asked";
    // Any text that stands there afterwards counts, even one equal to the text before, because a
    // command may well repeat its message.
    if (!b.sStatus.isEmpty())
        q << "status";
    if (b.qShown != a.qShown)
        q << "shown";
    if (b.qSimulations != a.qSimulations || b.nActive != a.nActive)
        q << "simulations";
    if (b.qData != a.qData)
        q << "data";
    if (b.qTree != a.qTree)
        q << "tree";
    if (b.qSelectables != a.qSelectables)
        q << "selectables";
    if (b.qView != a.qView)
        q << "view";
    if (b.qPreferences != a.qPreferences)
        q << "preferences";
    if (b.qFiles != a.qFiles)
        q << "files";
    if (b.qProcesses != a.qProcesses)
        q << "process";
    // The check mark is only compared for checkable actions.
    if (bCheckable && b.bChecked != a.bChecked)
        q << "checked";
    return q;
}

// Closes what a command left open: pop-up menus and modal dialogs; their
// titles are what the command showed.
QStringList CloseOpenWindows()
{
    QStringList q;
    // The limit keeps a window that refuses to close from holding this loop forever.
    for (int i = 0; i < 20; ++i) {
        // Pop-ups go first, since an open one takes the input even above a modal dialog.
        if (QWidget* p = QApplication::activePopupWidget()) {
            q << "popup";
            p->close();
            continue;
        }
        if (QWidget* p = QApplication::activeModalWidget()) {
            q << "modal:" + p->windowTitle();
            // Rejecting ends the dialog's own event loop as Cancel would, so the code that opened
            // it goes on without an acceptance.
            if (auto* pDialog = qobject_cast<QDialog*>(p))
                pDialog->reject();
            else
                p->close();
            continue;
        }
        break;
    }
    return q;
}

// Ends the process when a command does not return in time: a modal loop
// that nobody answers would hold the test until CTest kills it, with no
// word about which command it was.
class CWatchdog
{
public:
    CWatchdog()
        : m_qThread([this]() {
              // The lock is held except while waiting, so the key, the deadline and both flags are
              // read as one consistent set.
              std::unique_lock<std::mutex> qLock(m_qMutex);
              while (!m_bStop) {
                  // The steady clock does not jump when the system time is set.
                  if (m_bArmed && std::chrono::steady_clock::now() > m_qDeadline) {
                      std::fprintf(stderr, "FAIL! action sweep: \"%s\" does not return (blocks)\n", m_sKey.c_str());
                      std::fflush(stderr);
                      // Leaves at once without running destructors or exit handlers: the main
                      // thread is stuck and could not take part in an orderly end. Hence the
                      // explicit flush before it.
                      std::_Exit(1);
                  }
                  // Arming does not notify, so the thread looks again every 200 ms. A command that
                  // hangs is thus ended about 20 seconds after arming, plus at most roughly one
                  // such wait.
                  m_qCondition.wait_for(qLock, std::chrono::milliseconds(200));
              }
          })
    {
    }
    // The thread must be joined before its member is destroyed, because destroying a joinable
    // std::thread terminates the program. The notification spares the wait for the next look.
    ~CWatchdog()
    {
        {
            std::lock_guard<std::mutex> qLock(m_qMutex);
            m_bStop = true;
        }
        m_qCondition.notify_all();
        m_qThread.join();
    }
    // Sets a fresh deadline each time, so the limit applies to a single trigger and not to the
    // whole sweep.
    void Arm(const QString& sKey)
    {
        std::lock_guard<std::mutex> qLock(m_qMutex);
        m_sKey = sKey.toStdString();
        m_qDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        m_bArmed = true;
    }
    void Disarm()
    {
        std::lock_guard<std::mutex> qLock(m_qMutex);
        m_bArmed = false;
    }

private:
    std::mutex m_qMutex;
    std::condition_variable m_qCondition;
    std::string m_sKey;
    std::chrono::steady_clock::time_point m_qDeadline;
    bool m_bArmed = false;
    bool m_bStop = false;
    // Stays the last member: members are initialised in the order of declaration, and the thread
    // uses the mutex, the condition and the flags as soon as it starts.
    std::thread m_qThread;
};

// The window as it was before the sweep: its simulations, the case's undo
// depth, its views and what was shown.
struct SBase
{
    QVector<qint64> qSimulations;
    qint64 nActive = -1;
    int nUndo = 0;
    int nRedo = 0;
    // Holds the keys of the 3-D views and of the analysis views together.
    QVector<qint64> qViewKeys;
    // Maps the key of an analysis view to the item it showed.
    QMap<qint64, qint64> qPaneItems;
    QSet<const QWidget*> qShown;
};

// The docks and tool bars the window showed when it was first swept, by
// object name.
const char* const s_szFirstDocks = "orvikSweepFirstDocks";
// Both lists live as dynamic properties on the window itself, so later sweeps of the same window
// return to its first state and not to what an earlier sweep left.
const char* const s_szFirstToolBars = "orvikSweepFirstToolBars";

// Undoes what a command did, from the outside in: open windows, docks and tool bars, views,
// simulations, and last the undo depth. It does not restore preferences, files or the camera, so a
// caller that depends on those must set them in its preparation.
void PutBack(CMainWindow& qWindow, CScriptedPrompt& qPrompt, const SBase& sBase)
{
    CloseOpenWindows();
    // A command such as Exit may have closed the window.
    if (!qWindow.isVisible())
        qWindow.show();
    // Floating docks are top-level widgets as well; they are left to the loop below, which judges
    // them by name.
    for (QWidget* p : QApplication::topLevelWidgets())
        if (p != &qWindow && p->isVisible() && !sBase.qShown.contains(p) && !qobject_cast<QDockWidget*>(p))
            p->hide();
    // Docks a command showed close again, so that the next one can show them.
    const QStringList qDocks = qWindow.property(s_szFirstDocks).toStringList();
    for (QDockWidget* p : qWindow.findChildren<QDockWidget*>())
        if (p->isVisible() && !qDocks.contains(p->objectName()))
            p->hide();
    // Tool bars a command hid or showed take their first state again.
    const QStringList qBars = qWindow.property(s_szFirstToolBars).toStringList();
    for (QToolBar* p : qWindow.findChildren<QToolBar*>())
        if (p->isVisible() != qBars.contains(p->objectName()))
            p->setVisible(qBars.contains(p->objectName()));

    // The put-back's own questions are answered yes and leave no trace.
    const QStringList qMessages = qPrompt.m_qMessages;
    // The caller's answer and messages are saved here and restored at the end, so that closing and
    // discarding below cannot change what a test later reads from the prompt.
    const bool bYes = qPrompt.m_bAnswerYes;
    qPrompt.m_bAnswerYes = true;
    // This loop and the ones that close views walk over a copy, so a list that changes during the
    // calls does not upset the iteration.
    for (COglViewer* p : QVector<COglViewer*>(qWindow.GetViewers()))
        if (p->IsExpanded())
            qWindow.SlotViewerExpand(p->GetViewKey(), false);
    for (CAnalyzeItemViewer* p : QVector<CAnalyzeItemViewer*>(qWindow.GetAnalyzeViewers()))
        if (p->IsExpanded())
            qWindow.SlotViewerExpand(p->GetViewerKey(), false);
    // A pass that finds no additional view does nothing. The repeats catch views that are still
    // listed, or have appeared, after an earlier pass.
    for (int nPass = 0; nPass < 4; ++nPass) {
        for (COglViewer* p : QVector<COglViewer*>(qWindow.GetViewers()))
            if (!sBase.qViewKeys.contains(p->GetViewKey()))
                qWindow.SlotViewerClose(p->GetViewKey());
        for (CAnalyzeItemViewer* p : QVector<CAnalyzeItemViewer*>(qWindow.GetAnalyzeViewers()))
            if (!sBase.qViewKeys.contains(p->GetViewerKey()))
                qWindow.SlotViewerClose(p->GetViewerKey());
    }
    // A view swapped to its linked item shows the former one again.
    for (CAnalyzeItemViewer* p : qWindow.GetAnalyzeViewers())
        if (sBase.qPaneItems.contains(p->GetViewerKey()) &&
            sBase.qPaneItems.value(p->GetViewerKey()) != p->GetItemId())
            p->SetItem(sBase.qPaneItems.value(p->GetViewerKey()), true, true);

    CSimulationManager* pManager = CSimulationManager::Instance();
    for (qint64 nId : pManager->GetSimulationIds())
        if (!sBase.qSimulations.contains(nId))
            pManager->DiscardSimulation(nId);
    // If the base simulation itself is gone, it cannot be brought back and the undo steps are
    // skipped.
    if (ISimulation* p = pManager->GetSimulation(sBase.nActive)) {
        // Taken before the loops, since afterwards the counts are equal again and would hide that
        // something was stepped.
        const bool bStepped = p->GetUndoCount() != sBase.nUndo;
        // Steps back to the recorded depth: with a base of 3 and a count of 5 it undoes twice,
        // with a count of 2 the next loop redoes once. Both stop early when a step fails, and
        // after 100 steps at the latest.
        for (int i = 0; i < 100 && p->GetUndoCount() > sBase.nUndo && p->Undo(); ++i) {
        }
        for (int i = 0; i < 100 && p->GetUndoCount() < sBase.nUndo && p->Redo(); ++i) {
        }
        // The manager is told first and the window second, because the slot carries no id and has
        // to look up the new state.
        if (qWindow.GetActiveSimulationId() != sBase.nActive) {
            pManager->SetActiveSimulationId(qWindow.GetActiveViewerId(), sBase.nActive);
            qWindow.SlotActiveSimulationChanged();
        }
        if (bStepped)
            p->UpdateViews();
    }
    qPrompt.m_bAnswerYes = bYes;
    qPrompt.m_qMessages = qMessages;
    // A message left by the put-back would otherwise pass for the effect of the next command.
    qWindow.statusBar()->clearMessage();
    // processEvents does not deliver deferred deletions outside an event loop, so objects marked
    // with deleteLater are removed explicitly before the next command looks at the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

QVector<SCommand> ReachableCommands(CMainWindow& qWindow)
{
    CCollector qCollector(qWindow);
    // The place is empty, so the keys start with the titles of the top menus, such as "File > ".
    qCollector.Menu(QString(), qWindow.menuBar()->actions());
    for (QToolBar* pBar : qWindow.findChildren<QToolBar*>())
        if (pBar->isVisible())
            qCollector.ToolBar(pBar);
    // The context menu of the views, as the window fills it.
    QMenu qContext;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(qWindow.GetActiveSimulationId());
    // Without a module the simulation may be null too, which is why its id is only read inside
    // this condition.
    if (IModuleInterface* pModule = ActiveModule(qWindow))
        pModule->FillContextMenu(&qContext, pSimulation->GetId());
    qContext.addAction(qWindow.GetAction("Show / Hide Legend"));
    qCollector.Menu("Context > ", qContext.actions());
    // The split buttons of the active 3-D view.
    if (COglViewer* pViewer = qWindow.GetActiveViewer())
        for (QToolButton* pButton : pViewer->findChildren<QToolButton*>())
            if (pButton->menu())
                qCollector.Button("3-D View > ", pButton);
    // The view's key is part of the place, so equal buttons of two analysis views remain different
    // commands.
    for (CAnalyzeItemViewer* pPane : qWindow.GetAnalyzeViewers())
        if (pPane->isVisible())
            qCollector.Pane(QString("Analysis View %1 > ").arg(pPane->GetViewerKey()), pPane);
    return qCollector.m_qCommands;
}

// Collects the commands anew on each call, so the answer fits the window's present state. Push
// button commands have no action and are not found.
QAction* Find(CMainWindow& qWindow, const QString& sKey)
{
    for (const SCommand& s : ReachableCommands(qWindow))
        if (s.sKey == sKey && s.pAction)
            return s.pAction;
    return nullptr;
}

// Triggers the commands and sorts those without effect into excused and silent ones. The
// preparation runs once before the base is recorded and again before each command, so it must bear
// repetition. With bAll false the commands that ignore the selection are left out; a non-empty
// sOnly keeps just the keys that begin with it.
SResult Sweep(CMainWindow& qWindow, CScriptedPrompt& qPrompt, const QString& sFolder,
              const std::function<void()>& fPrepare, const QMap<QString, QString>& qExcused, bool bAll,
              const QString& sOnly)
{
    SResult sResult;
    // Done only for the first sweep of a window, and before the preparation, which may itself show
    // docks.
    if (!qWindow.property(s_szFirstDocks).isValid()) {
        QStringList qDocks;
        for (QDockWidget* p : qWindow.findChildren<QDockWidget*>())
            if (p->isVisible())
                qDocks << p->objectName();
        qWindow.setProperty(s_szFirstDocks, qDocks);
        QStringList qBars;
        for (QToolBar* p : qWindow.findChildren<QToolBar*>())
            if (p->isVisible())
                qBars << p->objectName();
        qWindow.setProperty(s_szFirstToolBars, qBars);
    }
    fPrepare();
    QCoreApplication::processEvents();
    CSimulationManager* pManager = CSimulationManager::Instance();
    SBase sBase;
    // Recorded after the preparation, so simulations and views it created belong to the base and
    // survive the put-back.
    sBase.qSimulations = pManager->GetSimulationIds();
    sBase.nActive = qWindow.GetActiveSimulationId();
    if (ISimulation* p = pManager->GetSimulation(sBase.nActive)) {
        sBase.nUndo = p->GetUndoCount();
        sBase.nRedo = p->GetRedoCount();
    }
    for (COglViewer* p : qWindow.GetViewers())
        sBase.qViewKeys << p->GetViewKey();
    for (CAnalyzeItemViewer* p : qWindow.GetAnalyzeViewers()) {
        sBase.qViewKeys << p->GetViewerKey();
        sBase.qPaneItems.insert(p->GetViewerKey(), p->GetItemId());
    }
    for (QWidget* p : QApplication::topLevelWidgets())
        if (p->isVisible())
            sBase.qShown.insert(p);

    // Exit goes last: it may close the window. Commands that do not depend
    // on the selection are left out when asked.
    const QVector<SCommand> qReachable = ReachableCommands(qWindow);
    // The full list is kept beside the filtered one, because retries need camera commands that the
    // filters may have removed.
    QVector<SCommand> qCommands = qReachable;
    if (!bAll)
        qCommands.erase(std::remove_if(qCommands.begin(), qCommands.end(),
                                       [](const SCommand& s) {
                                           // Matches by prefix: an entry that ends in " > " covers
                                           // everything below that place.
                                           for (const char* sz : s_aSelectionFree)
                                               if (s.sKey.startsWith(QLatin1String(sz)))
                                                   return true;
                                           return false;
                                       }),
                        qCommands.end());
    if (!sOnly.isEmpty())
        qCommands.erase(std::remove_if(qCommands.begin(), qCommands.end(),
                                       [&sOnly](const SCommand& s) { return !s.sKey.startsWith(sOnly); }),
                        qCommands.end());
    // Closing an analysis view takes its buttons with it: those go last too.
    std::stable_partition(qCommands.begin(), qCommands.end(), [](const SCommand& s) {
        // The stable partition keeps the collected order within both parts, so runs stay
        // comparable.
        return !s.sKey.endsWith(" > Exit") && !(s.pButton && s.sKey.endsWith(" > Close"));
    });

    CWatchdog qWatchdog;
    // Shared by the timer and the trigger below: windows closed while a command is still running
    // are noted here.
    QStringList qSeen;
    QTimer qCloser;
    qCloser.setInterval(30);
    // The timer also fires inside the event loop of a modal dialog. That is what lets a trigger
    // return when the command waits for an answer.
    QObject::connect(&qCloser, &QTimer::timeout, [&qSeen]() { qSeen << CloseOpenWindows(); });

    // One trigger of a command; its effects.
    auto fTrigger = [&](const SCommand& sCommand) {
        QAction* pAction = sCommand.pAction;
        // On a retry the command tried in between may have disabled this one. The empty list then
        // counts as no effect and the next alternative is tried.
        if (!Enabled(sCommand))
            return QStringList();
        const SSnapshot sBefore = Take(qWindow, qPrompt, sFolder, pAction);
        qSeen.clear();
        if (qEnvironmentVariableIsSet("ORVIK_SWEEP_VERBOSE"))
            std::fprintf(stderr, "sweep: %s\n", qPrintable(sCommand.sKey));
        qWatchdog.Arm(sCommand.sKey);
        // Must run before the trigger, which may not return until a dialog has been closed.
        qCloser.start();
        if (sCommand.pButton)
            sCommand.pButton->click();
        else
            pAction->trigger();
        // Several rounds, because handling one posted event may post another whose effect should
        // still be seen.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        qCloser.stop();
        // Taken before the remaining windows are closed, so that those count as shown.
        const SSnapshot sAfter = Take(qWindow, qPrompt, sFolder, pAction);
        // Still under the watchdog, as closing a window can block as well.
        qSeen << CloseOpenWindows();
        qWatchdog.Disarm();
        return Effects(sBefore, sAfter, qSeen, pAction && pAction->isCheckable());
    };

    const bool bVerbose = qEnvironmentVariableIsSet("ORVIK_SWEEP_VERBOSE");
    QElapsedTimer qClock;
    for (const SCommand& sCommand : qCommands) {
        if (bVerbose)
            std::fprintf(stderr, "sweep time: %lld ms\n", qClock.restart());
        // Put back first and prepare second: the preparation, for instance a selection, has to act
        // on the base state and would be disturbed the other way round.
        PutBack(qWindow, qPrompt, sBase);
        fPrepare();
        QCoreApplication::processEvents();
        // A command that is disabled in this state is skipped and appears in none of the result
        // lists.
        if (!Enabled(sCommand))
            continue;
        QStringList qEffects = fTrigger(sCommand);
        // A command that finds the state it sets already there (Show on
        // shown items, a camera loaded where it was saved) is tried again
        // after each other command of its group (the alternatives of its tool
        // button, else its menu), then after a change of the camera and, for
        // the View menu's commands, one of the layout (a tool bar hidden),
        // until it changes something.
        QVector<SCommand> qOthers;
        // Only commands that passed the filters serve as alternatives. Exit is kept out because it
        // could close the window in the middle of a retry.
        for (const SCommand& s : qCommands)
            if (s.sKey != sCommand.sKey && s.sGroup == sCommand.sGroup && !s.sKey.endsWith(" > Exit"))
                qOthers << s;
        QStringList qAfter{"View > Zoom > Zoom In", "View > Align > Y Positive"};
        if (sCommand.sKey.startsWith("View > "))
            qAfter << "View > Toolbars > Align";
        // Looked up in the unfiltered list, so these helpers work even when the sweep is limited
        // to a few keys. A command is not its own helper.
        for (const QString& sKey : qAfter)
            for (const SCommand& s : qReachable)
                if (s.sKey == sKey && s.sKey != sCommand.sKey)
                    qOthers << s;
        // Stops at the first effect. There is no put-back between the tries, so the changes of the
        // alternatives add up, which is what moves the window away from the state the command
        // sets.
        for (int i = 0; qEffects.isEmpty() && i < qOthers.size(); ++i) {
            if (!Enabled(qOthers[i]))
                continue;
            fTrigger(qOthers[i]);
            CloseOpenWindows();
            qEffects = fTrigger(sCommand);
            // The entry then reads like "view,after View > Zoom > Zoom In" and tells which change
            // made the command visible.
            if (!qEffects.isEmpty())
                qEffects << "after " + qOthers[i].sKey;
        }
        sResult.qTriggered << sCommand.sKey + ": " + qEffects.join(',');
        if (!qEffects.isEmpty())
            continue;
        // Excuses are matched by the exact key and only consulted for silent commands, so an
        // excuse for a command that does have an effect goes unnoticed here.
        if (qExcused.contains(sCommand.sKey))
            sResult.qExcused << sCommand.sKey + ": " + qExcused.value(sCommand.sKey);
        else
            sResult.qSilent << sCommand.sKey;
    }
    // The last command has no successor that would clean up after it.
    PutBack(qWindow, qPrompt, sBase);
    return sResult;
}

} // namespace ActionSweep

namespace ActionSweep {

// Selects in the active view as a user would. A mask of -1 takes any selectable, 0 clears the
// selection, and a negative count sets no limit; mask -1 with count 2 picks the first two.
void Select(CMainWindow& qWindow, qint64 nMask, int nCount)
{
    CSelectableManager* pSelectables = CSelectableManager::Instance();
    const qint64 nView = qWindow.GetActiveViewerId();
    const qint64 nSimulation = qWindow.GetActiveSimulationId();
    QList<ISelectable*> qChosen;
    if (nMask != 0)
        for (ISelectable* p : pSelectables->GetSelectables(nView, nSimulation))
            if ((nMask == -1 || p->GetMask() == nMask) && (nCount < 0 || qChosen.size() < nCount))
                qChosen << p;
    // Helps to find a wrong mask in a test. The call still goes on and leaves an empty selection.
    if (nMask != 0 && qChosen.isEmpty()) {
        QStringList qMasks;
        for (ISelectable* p : pSelectables->GetSelectables(nView, nSimulation))
            qMasks << QString::number(p->GetMask());
        qWarning("no selectable of mask %lld; masks: %s", nMask, qPrintable(qMasks.join(',')));
    }
    pSelectables->SetSelection(nView, nSimulation, qChosen);
    // As the item panel ends a selection by the user: the docks and the
    // commands' states follow.
    emit pSelectables->SignalSelectionChanged(nView, nSimulation);
    qWindow.RedrawViewers(nView, false, true);
    QCoreApplication::processEvents();
}

// A heading is printed even if its list is empty, so the three blocks are always present.
QString Report(const SResult& sResult)
{
    return "silent:\n  " + sResult.qSilent.join("\n  ") + "\nexcused:\n  " + sResult.qExcused.join("\n  ") +
           "\ntriggered:\n  " + sResult.qTriggered.join("\n  ");
}

} // namespace ActionSweep

namespace ActionSweep {

CSweepWindow::CSweepWindow()
    : m_pConfig(std::make_unique<QTemporaryDir>()), m_pFolder(std::make_unique<QTemporaryDir>()),
      m_pPrompt(std::make_unique<CScriptedPrompt>())
{
    // Set before the first use of QSettings, so that on Linux the settings are read from and
    // written to the temporary folder.
    qputenv("XDG_CONFIG_HOME", m_pConfig->path().toUtf8());
    QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
    // What the program's start-up installs before its window: without it
    // the views' status texts, among others, go nowhere.
    Startup::InstallServices();
    m_pWindow = std::make_unique<CMainWindow>();
    m_pWindow->resize(1000, 750);
    m_pWindow->show();
    // Only remembers whether the window appeared in time; the constructor itself does not fail.
    m_bShown = QTest::qWaitForWindowExposed(m_pWindow.get());
}

CSweepWindow::~CSweepWindow()
{
    // Simulations go while the window still exists, then the window, and the deferred deletions
    // last, so that objects released by both are gone before the next test.
    for (qint64 nId : CSimulationManager::Instance()->GetSimulationIds())
        CSimulationManager::Instance()->DiscardSimulation(nId);
    m_pWindow.reset();
    // Selectables deleted in one pass hand their drawables to the next.
    TestEnv::FlushDeferredDeletion();
}

QString CSweepWindow::Folder() const
{
    return m_pFolder->path();
}

// A disabled action would ignore its trigger without a word, so it is reported as null just like
// one that cannot be reached.
QAction* CSweepWindow::Command(const QString& sKey)
{
    QAction* p = Find(*m_pWindow, sKey);
    return p && p->isEnabled() ? p : nullptr;
}

// Returns early when nothing would change, which spares the window a needless update.
void CSweepWindow::Activate(qint64 nSimulationId)
{
    if (m_pWindow->GetActiveSimulationId() == nSimulationId)
        return;
    CSimulationManager::Instance()->SetActiveSimulationId(m_pWindow->GetActiveViewerId(), nSimulationId);
    m_pWindow->SlotActiveSimulationChanged();
    QCoreApplication::processEvents();
}

// Returns an empty text on success, so a test can compare with that and gets the silent keys in
// its failure message.
QString CSweepWindow::SweepSilent(const std::function<void()>& fPrepare, const QMap<QString, QString>& qExcused,
                                  const QString& sOnly)
{
    // The commands that act the same in every state are swept once.
    const SResult s =
        Sweep(*m_pWindow, *m_pPrompt, Folder(), fPrepare, qExcused, !m_bSweptOnce || !sOnly.isEmpty(), sOnly);
    m_bSweptOnce = true;
    if (qEnvironmentVariableIsSet("ORVIK_SWEEP_VERBOSE"))
        qInfo().noquote() << Report(s);
    for (const QString& sKey : s.qSilent)
        qWarning().noquote() << "silent:" << sKey;
    return s.qSilent.isEmpty() ? QString() : "silent commands: " + s.qSilent.join(", ");
}

} // namespace ActionSweep

namespace ActionSweep {

bool NewKovraWithSample(CSweepWindow& qSweep)
{
    QAction* pNew = qSweep.Command("File > New Simulation... > Kovra");
    if (!pNew)
        return false;
    pNew->trigger();
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(qSweep.Window().GetActiveSimulationId());
    // Looked up after the new simulation exists, because the reachable commands and their states
    // depend on the active one.
    QAction* pImport = qSweep.Command("File > Import > Plot3D...");
    if (!pSimulation || !pImport)
        return false;
    // The answer is queued before the trigger, since the import asks for its files while the
    // trigger runs.
    qSweep.Prompt().m_qFileLists << QStringList{TestEnv::SourcePath("examples/sample.xyz")};
    // Stands in for the user: it picks the rows 0 and 1, confirms, and reports acceptance.
    CListDialog::SetRunHook([](CListDialog& qDialog) {
        qDialog.SetSelectedRows({0, 1});
        qDialog.on_m_pOKB_clicked();
        return int(QDialog::Accepted);
    });
    pImport->trigger();
    // The hook is global to the dialog class and would otherwise answer list dialogs of later
    // commands.
    CListDialog::SetRunHook({});
    // The two chosen rows must have become exactly two items.
    return pSimulation->GetItems(0).size() == 2;
}

// Writes a grid with one zone, imports it into a new simulation and returns that simulation's id,
// or -1 if any step fails.
qint64 NewUnstructuredWithCgns(CSweepWindow& qSweep, const QString& sModule, const QString& sGrid)
{
    using namespace UnsResultWorld;
    QAction* pNew = qSweep.Command("File > New Simulation... > " + sModule);
    if (!pNew || !WriteCgns(sGrid, {Zone("wing", {"wall_body", "far"})}))
        return -1;
    pNew->trigger();
    // Read right after the trigger, while the new simulation is the active one.
    const qint64 nId = qSweep.Window().GetActiveSimulationId();
    QAction* pImport = qSweep.Command("File > Import > CGNS...");
    if (!pImport)
        return -1;
    qSweep.Prompt().m_qFiles << sGrid;
    pImport->trigger();
    return Blocks(CSimulationManager::Instance()->GetSimulation(nId)).size() == 1 ? nId : -1;
}

// Leaves two simulations open: one with an imported grid for editing, one with analysed results,
// which is active at the end. On failure pError holds the reason and the prompt's messages, and
// pEdit or pResults may already be set.
bool OpenUnstructuredCases(CSweepWindow& qSweep, const QString& sModule, qint64* pEdit, qint64* pResults,
                           QString* pError)
{
    using namespace UnsResultWorld;
    CMainWindow& qWindow = qSweep.Window();
    CScriptedPrompt& qPrompt = qSweep.Prompt();
    auto fFail = [&](const QString& sWhat) {
        *pError = sWhat + "\n" + qPrompt.m_qMessages.join('\n');
        // Returns false so that a failing step can report and leave in a single statement.
        return false;
    };
    *pEdit = NewUnstructuredWithCgns(qSweep, sModule, qSweep.Folder() + "/case/grid.cgns");
    if (*pEdit == -1)
        return fFail("no new " + sModule + " with its CGNS block");

    const QString sRun = qSweep.Folder() + "/run";
    // Builds a small run folder. The echo file names the prefixes "plot/case" and "log/residual",
    // and the files written next to it follow them, so these names must be changed together.
    if (!WriteText(sRun + "/log/case.echo", "--plot\n-prefix plot/case\n--log\n-prefix log/residual\n") ||
        !WriteList(sRun + "/plot/case-t1.fvlayout", {"case-t1.cgns"}, {"wall_body", "far"}) ||
        !WriteList(sRun + "/plot/case-t2.fvlayout", {"case-t2.cgns"}, {"wall_body", "far"}) ||
        !WriteText(sRun + "/log/residual.dat", "#-----\n#iter residual\n#-----\n 1 0.5\n 2 0.25\n"))
        return fFail("no results");
    qPrompt.m_qFolders << sRun;
    QAction* pAnalyze = qSweep.Command("File > Analyze... > " + sModule);
    if (!pAnalyze)
        return fFail("no analysis of " + sModule);
    pAnalyze->trigger();
    *pResults = qWindow.GetActiveSimulationId();
    // An unchanged id means that the analysis opened nothing. The two plot steps must give a
    // single block, not one for each step.
    if (*pResults == *pEdit || Blocks(CSimulationManager::Instance()->GetSimulation(*pResults)).size() != 1)
        return fFail("the results were not analysed");
    // The messages of the set-up are dropped, so a test sees only those of its own commands.
    qPrompt.m_qMessages.clear();
    return true;
}

} // namespace ActionSweep
