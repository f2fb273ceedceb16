#include "core/debuglog.h"

#include "core/preferences.h"

#include <QDateTime>
#include <QDebug>

namespace {

thread_local int g_nTracingScopes = 0;
thread_local int g_nTracingKept = -1; // -1: not read in the outermost scope yet

bool ReadTracing()
{
    return CPreferences::Instance().GetInt(QStringLiteral("Data.DebugLevel"), 0) >= TraceLevel;
}

} // namespace

bool IsTracing()
{
    if (g_nTracingScopes == 0)
        return ReadTracing();
    if (g_nTracingKept < 0)
        g_nTracingKept = ReadTracing() ? 1 : 0;
    return g_nTracingKept != 0;
}

CTracingScope::CTracingScope()
{
    if (g_nTracingScopes++ == 0)
        g_nTracingKept = -1;
}

CTracingScope::CTracingScope(bool bTracing)
{
    if (g_nTracingScopes++ == 0)
        g_nTracingKept = bTracing ? 1 : 0;
}

CTracingScope::~CTracingScope()
{
    --g_nTracingScopes;
}

CDebugLog& CDebugLog::Instance()
{
    static CDebugLog s_qLog;
    return s_qLog;
}

void CDebugLog::Print(const QString& sMessage, int nLevel, bool bShowTime, bool bShowDelta)
{
    const qint64 nPreferred = CPreferences::Instance().GetInt("Data.DebugLevel", 0);
    if (nLevel > nPreferred)
        return;
    QString sLine = sMessage;
    if (bShowTime)
        sLine += QString(" T: %1").arg(QDateTime::currentMSecsSinceEpoch());
    if (bShowDelta) {
        const qint64 nNow = QDateTime::currentMSecsSinceEpoch();
        const qint64 nPrevious = m_nPreviousStamp.load();
        if (nPrevious > 0)
            sLine += QString(" DT: %1").arg(nNow - nPrevious);
        m_nPreviousStamp.store(nNow);
    }
    qDebug() << sLine;
}
