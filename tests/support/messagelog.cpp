/*
 * Messages gather in one mutex-guarded list, which Take joins and empties under a single lock, so
 * none slips between.
 */
#include "support/messagelog.h"

#include <QMutex>
#include <QStringList>

namespace {
QMutex s_qLogMutex;
QStringList s_qLog;
}

void MessageLog::Collect(QtMsgType, const QMessageLogContext&, const QString& sText)
{
    QMutexLocker qLock(&s_qLogMutex);
    s_qLog << sText;
}

QString MessageLog::Take()
{
    QMutexLocker qLock(&s_qLogMutex);
    const QString s = s_qLog.join('\n');
    s_qLog.clear();
    return s;
}
