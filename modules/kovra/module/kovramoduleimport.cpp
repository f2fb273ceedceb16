// The Kovra module's import of a solver's global log into the active
// simulation: one undo step, and the simulation as it was when the reading
// fails.
#include "core/userprompt.h"
#include "core/waitcursor.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/drawable/drawable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/loadprogress.h"
#include "simulation/simulationmanager.h"

#include "mainwindow/itempanel.h"
#include "mainwindow/widgetmanager.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <limits>
#include <optional>

namespace {

// Nanoseconds between the rounds of window events during an import, and
// at least between two of its rounds that paint the views.
constexpr qint64 ImportEventsInterval = 40000000;
constexpr qint64 ImportFrameInterval = 100000000;
// Nanoseconds at most between two rounds that paint the views while what
// they show stays as it was: a part of the window uncovered meanwhile is
// painted within that time.
constexpr qint64 ImportIdleFrameInterval = 2000000000;
// Milliseconds of import before its progress box shows.
constexpr qint64 ImportBoxDelay = 500;
// Milliseconds of import before its rounds paint the zones made so far: a
// shorter import shows them in its end's frame, which came after a frame of
// part of them at once (at 8,000 zones a frame of the first 64 zones, 0.46 s
// into an import of 0.7 s, and one of all of them at its end).
constexpr qint64 ImportZonesFrameDelay = 1000;
// The milliseconds a frame of the rounds spends on builds: with the rows
// made before it, its paint and the window's composition, a frame that built
// as long as one outside the rounds held the window for over a tenth of a
// second (what it leaves, the next frames and the end build).
constexpr int ImportFrameBuildMs = 30;
// The longest an import waits for a view's frame drawn in rounds.
constexpr qint64 ImportRoundsFrameMs = 5000;
// From how many drawables the frames of the rounds are drawn in rounds of
// their own: drawn at once, a frame of 10,000 zones (its walk for stale
// builds, its passes' sort and draw) held the window for 0.15-0.2 s. One of
// 1,400-2,000 zones (its builds, draws and the window's composition) now
// holds it 40-60 ms, less than the same frame in rounds takes to be shown:
// those start with a composition of the picture before, end with a second,
// and build for longer (which the fit after the import would do anyway).
constexpr int ImportRoundsFramesFrom = 65536;

// Whether the view shows nothing of any simulation.
bool IsViewEmpty(qint64 nViewId)
{
    CSimulationManager* pManager = CSimulationManager::Instance();
    for (qint64 nSimulation : pManager->GetSimulationIds())
        if (pManager->GetViewerIdsOfSimulation(nSimulation).contains(nViewId) &&
            !CSelectableManager::Instance()->GetSelectables(nViewId, nSimulation).isEmpty())
            return false;
    return true;
}

// What the simulation's views and item panels show can change only with
// its selectables (made or let go of) and its drawables' state: while both
// are as at a view's last frame, another frame would draw the same picture.
struct SShownState
{
    int m_nSelectables = 0;
    quint64 m_nDrawableTouches = 0;
    bool operator==(const SShownState& o) const
    {
        return m_nSelectables == o.m_nSelectables && m_nDrawableTouches == o.m_nDrawableTouches;
    }
};

SShownState ShownState(qint64 nSimulationId)
{
    SShownState s;
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(nSimulationId))
        s.m_nSelectables += CSelectableManager::Instance()->GetSelectables(nView, nSimulationId).size();
    s.m_nDrawableTouches = IDrawable::StateTouches();
    return s;
}

} // namespace

void CKovraModule::SlotImportGlobalLog()
{
    CKovraSimulation* pSimulation = FindKovraSimulation(GetActiveSimulationId());
    if (!pSimulation || pSimulation->GetMode() != 0)
        return;
    const QString sTitle = tr("Import Global Log");
    const QString sFile = UserPrompt()->GetOpenFileName(sTitle, FirstDialogDirectory(QString()),
                                                        tr("Global Log File (*.log);; All Files (*)"));
    if (sFile.isEmpty())
        return;
    {
        QFile qFile(sFile);
        if (!qFile.open(QIODevice::ReadOnly)) {
            UserPrompt()->Critical(sTitle, tr("Failed to open the selected file"));
            return;
        }
    }

    // Views that showed nothing are fitted to what the import draws.
    QVector<qint64> qEmptyViews;
    for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(pSimulation->GetId()))
        if (IsViewEmpty(nView))
            qEmptyViews << nView;
    // Keeping the case as it is, to put it back should the import be
    // cancelled or fail, reads every item and view state of the case: for
    // a case of many zones that takes a while, so it shows how far it is
    // and the window takes its events meanwhile (as an undo's state kept
    // does). Cancel there ends the import before anything was read.
    const auto fnSayCancelled = [&sFile] {
        CWidgetManager::Instance()->ShowStatusMessage(
            tr("The import of %1 was cancelled; nothing was imported.").arg(sFile));
    };
    QByteArray qSnapshot;
    {
        CLoadProgress qKeep(pSimulation->GetId(), sTitle,
                            tr("Preparing the import of %1").arg(QFileInfo(sFile).fileName()));
        // The state kept reports in the last stretch of an open's shares.
        qKeep.MapShares(0.0, 1.0, 0.8, 1.0);
        qSnapshot = pSimulation->SaveState();
        if (qKeep.WasCancelled()) {
            qKeep.Close();
            fnSayCancelled();
            return;
        }
    }
    if (qSnapshot.isEmpty()) {
        // Cancel and a failed reading put the case back from the snapshot.
        UserPrompt()->Critical(sTitle, tr("Nothing was imported into %1: the case is too large to be put back should "
                                          "the import be cancelled or fail (its snapshot would pass 2 GB).")
                                           .arg(pSimulation->GetPromptName()));
        return;
    }
    pSimulation->startAction(qSnapshot);
    pSimulation->SetMergeOnLoad(true);
    pSimulation->SetItemIdOffset(pSimulation->NewItemId() - 1);
    CWaitCursor qCursor;
    QCoreApplication::processEvents();

    // Progress with Cancel over the zones and their selectables. The box
    // takes the window's events about twenty times a second, so that Cancel
    // answers at once; the simulation's views, whose every frame draws all
    // that was made so far (a paint per step made the import cost zones
    // squared), paint in those rounds at most every tenth of a second and
    // sixteen times as long after a frame as that frame took: their frames
    // take at most a seventeenth of the import (the bar moves every round).
    QWidget* pParent = m_pImportGlobalLogAction ? qobject_cast<QWidget*>(m_pImportGlobalLogAction->parent())
                                                : QApplication::activeWindow();
    QPointer<QProgressDialog> pProgress = new QProgressDialog(
        tr("Importing %1").arg(QFileInfo(sFile).fileName()), tr("Cancel"), 0, 1000, pParent);
    pProgress->setWindowTitle(sTitle);
    pProgress->setWindowModality(Qt::WindowModal);
    // Shown by the rounds below, never by the box's own timer: that would
    // put it over a question of the import (a grid not found) asked meanwhile.
    pProgress->setMinimumDuration(std::numeric_limits<int>::max());
    pProgress->setAutoClose(false);
    pProgress->setAutoReset(false);
    CWidgetManager* pWidgets = CWidgetManager::Instance();
    const qint64 nSimulationId = pSimulation->GetId();
    QElapsedTimer qSinceEvents;
    QElapsedTimer qSinceFrame;
    QElapsedTimer qSinceStart;
    qSinceEvents.start();
    qSinceFrame.start();
    qSinceStart.start();
    qint64 nFrameDue = 0;
    // What the views and panels showed when they were last painted, at each
    // frame of the import's rounds; none before the first, which paints what
    // a dialog closed over the views left to paint.
    std::optional<SShownState> sShown;
    pWidgets->SuspendSimulationViews(nSimulationId, true);
    pSimulation->SetImportProgress(
        [pProgress, pWidgets, nSimulationId, &qSinceEvents, &qSinceFrame, &qSinceStart, &nFrameDue,
         &sShown](qint64 nDone, qint64 nTotal) {
            if (!pProgress)
                return true;
            if (qSinceEvents.nsecsElapsed() >= ImportEventsInterval) {
                // A frame only once something the views show changed: while
                // the log is read (about half of the import) nothing does,
                // and each such frame (the views enabled again repaint, and
                // the whole window is composed) cost as much as a frame of
                // the first zones. The panels' rows change only with the
                // selectables, so they paint with those frames as before.
                // The first due round paints, and an unchanged view is
                // still painted every few seconds.
                const bool bFrame = qSinceFrame.nsecsElapsed() >= nFrameDue
                    && (!sShown
                        || (qSinceStart.elapsed() >= ImportZonesFrameDelay && !(ShownState(nSimulationId) == *sShown))
                        || qSinceFrame.nsecsElapsed() >= ImportIdleFrameInterval);
                QElapsedTimer qEvents;
                qEvents.start();
                // The input first, with the views and rows still held: a
                // Cancel clicked since the last round is honoured before
                // this round makes rows or paints a frame (one of many
                // zones takes a while).
                pWidgets->SetSimulationPanelUpdates(nSimulationId, false);
                pProgress->setValue(nTotal > 0 ? int(qMin<qint64>(999, nDone * 1000 / nTotal)) : 0);
                if (!pProgress->isVisible() && qSinceStart.elapsed() >= ImportBoxDelay)
                    pProgress->show();
                QCoreApplication::processEvents();
                if (!pProgress || pProgress->wasCanceled()) {
                    qSinceEvents.start();
                    return false;
                }
                // The item panels' rows made in this round that go in among
                // earlier rows of a closed header wait for the end.
                CItemPanel::CRoundScope qRound;
                // Updates enabled again ask the views for a frame. The item
                // panels' rows of the selectables made since the last round
                // are made in every round (made all at the end, they held
                // the window for a while).
                // The panels paint in the rounds the views paint in: a paint
                // of a panel's new rows and counts every round cost as much
                // as the rows.
                // Before a frame, the input that came while the rows were
                // made is taken first: the rows and the frame's paint one
                // after the other held the window for a while.
                CItemPanel::DeferSimulationRows(nSimulationId, false);
                if (bFrame) {
                    QCoreApplication::processEvents();
                    CItemPanel::DeferSimulationRows(nSimulationId, true);
                    if (!pProgress || pProgress->wasCanceled()) {
                        qSinceEvents.start();
                        return false;
                    }
                    pWidgets->SetSimulationPanelUpdates(nSimulationId, true);
                    pWidgets->SuspendSimulationViews(nSimulationId, false);
                }
                QCoreApplication::processEvents();
                if (bFrame) {
                    // A view of many drawables draws its frame over rounds
                    // of events of its own, which its paint only started:
                    // they run here to the frame's end (the import waits,
                    // the window answers between them). Held again before,
                    // the view would drop the frame and show nothing new
                    // until the import's end. A frame that does not end
                    // within a bound is dropped as before.
                    QElapsedTimer qRounds;
                    qRounds.start();
                    // (The wait for the next event wakes at least this often.)
                    QTimer qWake;
                    qWake.start(20);
                    while (pProgress && !pProgress->wasCanceled() && qRounds.elapsed() < ImportRoundsFrameMs
                           && pWidgets->IsSimulationFrameInRounds(nSimulationId))
                        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                    pWidgets->SuspendSimulationViews(nSimulationId, true);
                    // And the input that came during the paint, before the
                    // import goes on.
                    QCoreApplication::processEvents();
                    // The first frame repaints what a dialog closed over
                    // the views left, mostly while the log is still read:
                    // its time tells little of a frame of zones. Counted as
                    // one, it put the first frame of zones later when the
                    // machine was busy, with more zones drawn (in rounds of
                    // their own, two compositions instead of one).
                    nFrameDue = !sShown ? ImportFrameInterval
                                        : qMax<qint64>(ImportFrameInterval, 16 * qEvents.nsecsElapsed());
                    qSinceFrame.start();
                    sShown = ShownState(nSimulationId);
                } else {
                    CItemPanel::DeferSimulationRows(nSimulationId, true);
                }
                qSinceEvents.start();
            }
            return pProgress && !pProgress->wasCanceled();
        });
    const int nItemsBefore = pSimulation->GetItemCount();
    const int nFrameBuildBefore = pWidgets->SetFrameBuildSlice(ImportFrameBuildMs);
    // A count set otherwise than the program's (a comparison's) stays.
    const int nRoundsFromBefore = pWidgets->SetRoundsFramesFrom(-1);
    if (pWidgets->SetRoundsFramesFrom(ImportRoundsFramesFrom) != nRoundsFromBefore)
        pWidgets->SetRoundsFramesFrom(nRoundsFromBefore);
    const bool bRead = pSimulation->ImportGlobalLog(sFile);
    // The room the reading made ahead in the views' lists is the reading's.
    CSelectableManager::Instance()->ForgetReserved(nSimulationId);
    pWidgets->SetRoundsFramesFrom(nRoundsFromBefore);
    pWidgets->SetFrameBuildSlice(nFrameBuildBefore);
    bool bCancelled = pSimulation->IsImportCancelled();
    pSimulation->SetImportProgress({});
    // A round of events between the import's last stretch and the work of
    // its end. The box is still up: a Cancel it takes now, or took after
    // the reading last looked, is honoured as one during the reading.
    if (pProgress) {
        QCoreApplication::processEvents();
        if (bRead && (!pProgress || pProgress->wasCanceled()))
            bCancelled = true;
    }
    const bool bImported = bRead && !bCancelled;
    // The restore after a failure or Cancel takes the new items out again:
    // the item panels' rows not made for them yet are never made.
    std::optional<CItemPanel::CDeferScope> qPanelRows;
    if (!bImported)
        qPanelRows.emplace(nSimulationId);
    pWidgets->SetSimulationPanelUpdates(nSimulationId, true);
    if (bImported) {
        // The item panels' rows left aside in the rounds go in through the
        // event loop, in slices (all at once, they held the window for a
        // while at the end of an import of many zones), the first before
        // the window's composition after the import (which paints the
        // panels whole). Anything that reads the rows meanwhile puts them in
        // at once.
        {
            CItemPanel::CRoundScope qRound;
            pWidgets->SuspendSimulationViews(nSimulationId, false);
        }
        CItemPanel::PutHeldRowsInSlices(nSimulationId);
    }
    pWidgets->NoteBoxClosing(pProgress);
    delete pProgress;
    // The restore below forgets the reason of a failure.
    const QString sReason = bImported || bCancelled ? QString() : pSimulation->GetLastError();
    pSimulation->SetItemIdOffset(0);
    pSimulation->SetMergeOnLoad(false);
    if (bImported) {
        // Items made are a change; without any, the snapshots tell.
        pSimulation->endAction(false, pSimulation->GetItemCount() > nItemsBefore);
        // The fit of a view of many zones builds their geometry in rounds
        // of the event loop (its frames show the background meanwhile); the
        // views' frame is asked for, painted by the loop.
        pSimulation->RefreshChangedVariables();
        if (pSimulation->GetItemCount() > nItemsBefore && pSimulation->GetDisplayFileName().isEmpty())
            for (qint64 nView : qEmptyViews)
                pWidgets->ZoomToFit(nView);
        pSimulation->UpdateViewsLater();
        pWidgets->SettleLayouts();
    } else {
        // Nothing of a failed reading stays. The views paint once the
        // selectables the restore let go of are deleted (with the event
        // loop, before the frame asked for here), so that frame draws
        // nothing of them.
        pSimulation->endAction(true);
        {
            // Putting back a case of many zones takes a while (its items and
            // view states compared with the snapshot, the new zones taken
            // out): it shows how far it is and the window takes its events
            // meanwhile, the views holding their picture until its end, as
            // for an undo. It takes no Cancel: the case must be whole.
            CLoadProgress qPutBack(nSimulationId, sTitle,
                                   tr("Putting back %1 as it was").arg(pSimulation->GetName()));
            qPutBack.IgnoreCancel();
            pSimulation->RestoreState(qSnapshot);
        }
        pWidgets->SuspendSimulationViews(nSimulationId, false);
        qPanelRows.reset();
        pSimulation->RefreshChangedVariables();
        for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(nSimulationId))
            pWidgets->RedrawViewers(nView, false, true);
    }
    qCursor.Restore();
    // The readers report their own failures; a log without an execution is
    // told here.
    if (!sReason.isEmpty())
        UserPrompt()->Critical(sTitle, sReason);
    if (bCancelled)
        fnSayCancelled();
}
