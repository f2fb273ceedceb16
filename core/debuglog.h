#pragma once
// The one place diagnostic lines are written through. A line prints only when
// the preference "Data.DebugLevel" is at least the message's level.

#include <QString>
#include <atomic>

class CDebugLog
{
public:
    static CDebugLog& Instance();
    void Print(const QString& sMessage, int nLevel = 0, bool bShowTime = false, bool bShowDelta = false);

private:
    std::atomic<qint64> m_nPreviousStamp{0};
};

// A level-0 line without time stamps: the loaders' error reports.
inline void LogError(const QString& sText)
{
    CDebugLog::Instance().Print(sText, 0, false, false);
}

// The level of tracing: what the program does on its normal paths, shown
// only when the user raises "Data.DebugLevel" to it.
constexpr int TraceLevel = 2;

// Whether tracing lines print now: callers on hot paths ask before they
// build a line.
bool IsTracing();

// While one lives on this thread (they nest), IsTracing answers what it read
// first: for code that asks it for each of many objects while the
// preferences cannot change (a view's frame, CFramePreferencesScope).
class CTracingScope
{
public:
    CTracingScope();
    // The outermost scope of this thread answers bTracing, as another
    // thread's scope read it (builds handed from that thread to this one).
    explicit CTracingScope(bool bTracing);
    ~CTracingScope();
    CTracingScope(const CTracingScope&) = delete;
    CTracingScope& operator=(const CTracingScope&) = delete;
};

// A tracing line without time stamps.
inline void LogTrace(const QString& sText)
{
    CDebugLog::Instance().Print(sText, TraceLevel, false, false);
}
