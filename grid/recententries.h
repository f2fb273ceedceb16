#pragma once

#include <QList>
#include <QMutex>
#include <QMutexLocker>

// The few entries made last, the one used last first, shared between
// threads: Find gives fRead of the entry that fServes accepts, made by
// fMake when none does (the entry used longest ago let go beyond Kept).
// What is read is read under the list's lock.
template <typename Entry, int Kept>
class TRecentEntries
{
public:
    template <typename Serves, typename Make, typename Read>
    auto Find(Serves fServes, Make fMake, Read fRead)
    {
        QMutexLocker qLock(&m_qMutex);
        int n = 0;
        while (n < m_qKept.size() && !fServes(m_qKept[n]))
            ++n;
        if (n == m_qKept.size()) {
            if (m_qKept.size() == Kept)
                m_qKept.removeLast();
            m_qKept.prepend(fMake());
        } else if (n > 0) {
            m_qKept.move(n, 0);
        }
        return fRead(m_qKept.first());
    }

private:
    QMutex m_qMutex;
    QList<Entry> m_qKept;
};
