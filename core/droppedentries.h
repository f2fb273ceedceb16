#pragma once
// Entries of a display state that a reader could not use and left out (a
// damaged drawable record, a legend record cut short, a value out of range).
// The readers write a diagnostic line for each and note it here; the command
// that reads a file (open, restart import, display file) holds a scope over
// the read and, when the file is read, tells the user in one message which
// entries of which file were dropped. Outside a scope a note is only the
// diagnostic line. GUI thread, like the readers of display states.

#include <QString>
#include <QStringList>

namespace DroppedEntries {

// Notes an entry left out while a scope is open.
void Note(const QString& sWhat);

} // namespace DroppedEntries

class CDroppedEntriesScope
{
public:
    // The title of the message and the file being read. Notes go to the
    // innermost scope: a file read while another is read (the display file
    // chosen while a simulation file opens) is named in a message of its own.
    CDroppedEntriesScope(const QString& sTitle, const QString& sPath);
    ~CDroppedEntriesScope();
    CDroppedEntriesScope(const CDroppedEntriesScope&) = delete;
    CDroppedEntriesScope& operator=(const CDroppedEntriesScope&) = delete;

    // The entries noted so far, each once, in the order first noted.
    QStringList Entries() const;
    // Shows one warning through the prompt layer listing what was noted
    // (nothing when nothing was) and forgets the notes. A scope that ends
    // without Report (a read that failed and said so) shows nothing.
    void Report();

private:
    QString m_sTitle;
    QString m_sPath;
    CDroppedEntriesScope* m_pOuter = nullptr;
    QStringList m_qEntries;
    QList<int> m_qCounts;

    friend void DroppedEntries::Note(const QString&);
};
