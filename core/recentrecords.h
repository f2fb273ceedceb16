#pragma once
// Records that objects holding the same values share and never change in
// place: a new value is looked for first among the records this thread made
// or used last, the one used last in front (the faces of one zone, which the
// next zone of its size repeats), and made only when none of them holds it.
// Each call site keeps its own records.

#include <QExplicitlySharedDataPointer>

#include <algorithm>

template <typename TRecord, int Kept, typename FSame, typename FMake>
QExplicitlySharedDataPointer<TRecord> RecentRecord(const FSame& fnSame, const FMake& fnMake)
{
    thread_local QExplicitlySharedDataPointer<TRecord> t_pRecent[Kept];
    for (int i = 0; i < Kept && t_pRecent[i]; ++i) {
        if (fnSame(*t_pRecent[i])) {
            if (i > 0)
                std::rotate(t_pRecent, t_pRecent + i, t_pRecent + i + 1);
            return t_pRecent[0];
        }
    }
    std::rotate(t_pRecent, t_pRecent + Kept - 1, t_pRecent + Kept);
    t_pRecent[0] = QExplicitlySharedDataPointer<TRecord>(fnMake());
    return t_pRecent[0];
}
