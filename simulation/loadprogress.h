#pragma once
// Progress of a simulation file being opened. The reading's loops (the
// items read and given their selectables, the display state applied, the
// states kept for the unsaved-changes check) say how far they are; the one
// scope the open holds turns that into the prompt's progress box, with
// Cancel, and lets the window take its events about twenty times a second,
// so that a case of many zones does not hold the window for the whole
// reading. Without a scope (an undo, a restore, a merge) the loops report to
// nothing.

#include "core/userprompt.h"

#include <QElapsedTimer>
#include <QString>

class CLoadProgress
{
public:
    // The reading of simulation nSimulationId; the box is titled sTitle and
    // says sLabel.
    CLoadProgress(qint64 nSimulationId, const QString& sTitle, const QString& sLabel);
    ~CLoadProgress();
    CLoadProgress(const CLoadProgress&) = delete;
    CLoadProgress& operator=(const CLoadProgress&) = delete;

    // nDone of the nTotal steps of the stretch [dFrom, dTo] of the whole
    // reading (shares of 1) of simulation nSimulationId are done. False
    // once the user has cancelled that reading (and ever after in its
    // scope): the loop stops, and the open discards the simulation. True
    // for any other simulation (work the window's events ran meanwhile),
    // without a scope, off the GUI thread and within a round. Cheap when no
    // round is due: loops call it for every item.
    static bool Step(qint64 nSimulationId, double dFrom, double dTo, qint64 nDone, qint64 nTotal);
    // Whether this scope's reading was cancelled.
    bool WasCancelled() const { return m_bCancelled; }
    // Closes the box (also done when the scope goes).
    void Close();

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
    // The window's events are being taken (steps within them report nothing).
    bool m_bInRound = false;
};
