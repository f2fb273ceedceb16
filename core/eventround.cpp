#include "core/eventround.h"

#include <QElapsedTimer>

namespace {

// A slice that starts within this of the last one's end follows it in the
// same round (nothing of the loop ran between them that takes longer).
constexpr qint64 EventRoundGapNs = 1000000;

qint64 g_nEventRoundEndNs = -1;
qint64 g_nEventRoundSpentNs = 0;

qint64 EventRoundNowNs()
{
    static QElapsedTimer s_qClock = [] {
        QElapsedTimer q;
        q.start();
        return q;
    }();
    return s_qClock.nsecsElapsed();
}

} // namespace

qint64 EventRoundSpentNs()
{
    const qint64 n = EventRoundNowNs();
    return g_nEventRoundEndNs >= 0 && n - g_nEventRoundEndNs < EventRoundGapNs ? g_nEventRoundSpentNs : 0;
}

CEventRoundSlice::CEventRoundSlice() : m_nStartNs(EventRoundNowNs()), m_nBeforeNs(EventRoundSpentNs()) {}

CEventRoundSlice::~CEventRoundSlice()
{
    const qint64 n = EventRoundNowNs();
    g_nEventRoundSpentNs = m_nBeforeNs + (n - m_nStartNs);
    g_nEventRoundEndNs = n;
}
