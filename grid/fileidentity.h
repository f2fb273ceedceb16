#pragma once
// What tells that a file still holds what it held when facts about it were
// found (its type, layout and block sizes): the same device and inode, size,
// and modification and change times to the nanosecond. The probes' caches by
// file name are emptied whenever files are registered; facts kept under an
// identity outlive that, and serve a file until it is written, replaced,
// renamed over, or has its mode or times set, each of which gives it another
// identity.
//
// Facts are kept only from a settled file: both of its times carry
// nanoseconds (a file system with whole-second times is never trusted) and
// were already 50 ms old when its status was taken, so that a change after
// that (while the probe reads, or later) carries a later time even where the
// file system takes its times from a coarse clock.

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>
#include <QString>
#include <QtGlobal>

struct stat;

struct SFileIdentity
{
    quint64 m_nDevice = 0;
    quint64 m_nInode = 0;
    qint64 m_nSize = -1;
    qint64 m_nModified = 0; // nanoseconds since the epoch
    qint64 m_nChanged = 0;
    // Facts found from the file under this status may be kept.
    bool m_bSettled = false;

    bool SameContents(const SFileIdentity& o) const
    {
        return m_nDevice == o.m_nDevice && m_nInode == o.m_nInode && m_nSize == o.m_nSize
            && m_nModified == o.m_nModified && m_nChanged == o.m_nChanged;
    }
};

// The clock reading that settles a status taken after it (nanoseconds since
// the epoch).
qint64 FileIdentityClock();
// The identity under a status taken after the clock read nNow, of whatever
// kind (a folder's too: its times move with every entry made or removed).
SFileIdentity IdentityOfStatus(const struct stat& qStatus, qint64 nNow);
// The identity of a regular file from its status taken after the clock
// read nNow; false (and nothing set) for anything but a regular file.
bool FileIdentityOfStatus(const struct stat& qStatus, qint64 nNow, SFileIdentity& sIdentity);
// The identity of the regular file under the name, by one stat; false when
// there is none.
bool ReadFileIdentity(const QString& sFileName, SFileIdentity& sIdentity);

// Facts of type T kept per file identity, thread-safe. A file has one entry
// (its device and inode); facts of a changed file replace those it had. The
// store is bounded: past its size it starts afresh.
template <class T>
class CFileFactsStore
{
public:
    // The facts kept for a file of exactly this identity.
    bool Find(const SFileIdentity& sIdentity, T& t) const
    {
        QMutexLocker qLock(&m_qMutex);
        const auto it = m_qEntries.constFind(Key(sIdentity));
        if (it == m_qEntries.constEnd() || !it->first.SameContents(sIdentity))
            return false;
        t = it->second;
        return true;
    }
    // Keeps facts found from a settled file; others are not kept.
    void Keep(const SFileIdentity& sIdentity, const T& t)
    {
        if (!sIdentity.m_bSettled)
            return;
        QMutexLocker qLock(&m_qMutex);
        if (m_qEntries.size() >= MaxEntries && !m_qEntries.contains(Key(sIdentity)))
            m_qEntries.clear();
        m_qEntries.insert(Key(sIdentity), qMakePair(sIdentity, t));
    }

private:
    static constexpr int MaxEntries = 4096;
    static QPair<quint64, quint64> Key(const SFileIdentity& s) { return qMakePair(s.m_nDevice, s.m_nInode); }
    mutable QMutex m_qMutex;
    QHash<QPair<quint64, quint64>, QPair<SFileIdentity, T>> m_qEntries;
};
