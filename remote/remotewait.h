#pragma once
// The progress box of a command that waits for a remote computer. A command
// that makes several remote calls (a connection, then file jobs) holds one
// CRemoteWait around all of them, so that one box, shown and modal from the
// first moment on, spans the whole command; a connection's wait outside any
// command opens one for itself. Cancel ends the wait that runs and, through
// IsCancelled, tells the command to stop without a message of its own.
#include <QString>

class CRemoteWait
{
public:
    CRemoteWait(const QString& sTitle, const QString& sLabel);
    ~CRemoteWait();
    CRemoteWait(const CRemoteWait&) = delete;
    CRemoteWait& operator=(const CRemoteWait&) = delete;

    // Shows the label and, with a total above 1, nDone of nTotal; false
    // once the user has cancelled.
    bool Report(const QString& sLabel, qint64 nDone = 0, qint64 nTotal = 1);
    // Asks the box again with what it shows; false once cancelled.
    bool Report();
    bool IsCancelled() const { return m_bCancelled; }
    QString Label() const { return m_sLabel; }

    // The innermost wait open on the GUI thread, or null.
    static CRemoteWait* Current();
    // True while any command waits for a remote computer: commands that
    // would start another wait refuse.
    static bool IsRunning() { return Current() != nullptr; }

private:
    QString m_sTitle;
    QString m_sLabel;
    qint64 m_nDone = 0;
    qint64 m_nTotal = 1;
    bool m_bCancelled = false;
    CRemoteWait* m_pOuter = nullptr;
};
