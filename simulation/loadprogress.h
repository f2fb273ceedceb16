#pragma once
// Progress of a simulation file being opened or saved, or of an undo or
// redo. The reading's loops (the items read and given their selectables,
// the display state applied, the states kept for the unsaved-changes check)
// say how far they are, in the open's stretches; the one scope the command holds turns
// that into the prompt's progress box, with Cancel, and lets the window take
// its events about twenty times a second, so that a case of many zones does
// not hold the window for the whole reading. Without a scope (a restore, a
// merge) the loops report to nothing.

#include "core/userprompt.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

class CLoadProgress
{
public:
    // The id a reading reports under before its simulation is made (the
    // file read of an open); SetSimulationId binds the scope to the
    // simulation once it is.
    static constexpr qint64 PendingSimulationId = -2;
    // The reading of simulation nSimulationId; the box is titled sTitle and
    // says sLabel.
    CLoadProgress(qint64 nSimulationId, const QString& sTitle, const QString& sLabel);
    ~CLoadProgress();
    CLoadProgress(const CLoadProgress&) = delete;
    CLoadProgress& operator=(const CLoadProgress&) = delete;
    void SetSimulationId(qint64 nSimulationId) { m_nSimulationId = nSimulationId; }

    // nDone of the nTotal steps of the stretch [dFrom, dTo] of the whole
    // reading (shares of 1) of simulation nSimulationId are done. False
    // once the user has cancelled that reading (and ever after in its
    // scope): the loop stops, and the open discards the simulation. True
    // for any other simulation (work the window's events ran meanwhile),
    // without a scope, off the GUI thread and within a round. Cheap when no
    // round is due: loops call it for every item.
    static bool Step(qint64 nSimulationId, double dFrom, double dTo, qint64 nDone, qint64 nTotal);
    // A copy of the nSize bytes at pData, made a stretch at a time with the
    // rounds of simulation nSimulationId's scope between, its bar at dShare
    // (a copy of some hundred megabytes into fresh pages held the window
    // for half a second); the same bytes as QByteArray(pData, nSize).
    static QByteArray CopyBytes(qint64 nSimulationId, double dShare, const char* pData, int nSize);
    // Whether this scope's reading was cancelled.
    bool WasCancelled() const { return m_bCancelled; }
    // The loops' shares from dInFrom to dInTo (of the open's stretches) show
    // from dFrom to dTo of this scope's bar, until the next call: an undo
    // runs the open's loops in another order. All of them, as they are, by
    // default.
    void MapShares(double dFrom, double dTo, double dInFrom = 0.0, double dInTo = 1.0);
    // Cancel in the box is no longer honoured: Step goes on answering true
    // (work that must end, as putting back what a cancelled step changed).
    void IgnoreCancel() { m_bIgnoreCancel = true; }
    // Closes the box (also done when the scope goes).
    void Close();
    // The simulation's item panels, whose rows the views' hold defers, make
    // the rows of what was read in each round (made all at the end, they
    // held the window for a while in a case of many zones); they paint
    // again when the scope goes.
    void MakeRowsInRounds() { m_bRowsInRounds = true; }

    // The shortest time between two reports to the prompt, in milliseconds
    // (50); the one in force before. Tests set 0, so that every step
    // reports.
    static int SetInterval(int nMilliseconds);

private:
    bool Report(double dShare);

    CPromptProgress m_qProgress;
    QElapsedTimer m_qSince;
    CLoadProgress* m_pOuter = nullptr;
    qint64 m_nSimulationId;
    // Thousandths of the whole shown last: the bar never goes back.
    qint64 m_nShown = 0;
    bool m_bCancelled = false;
    bool m_bIgnoreCancel = false;
    bool m_bRowsInRounds = false;
    bool m_bRowsMade = false;
    // Shares shown = m_dOffset + m_dScale * the loops' share.
    double m_dOffset = 0.0;
    double m_dScale = 1.0;
    // The window's events are being taken (steps within them report nothing).
    bool m_bInRound = false;
};
