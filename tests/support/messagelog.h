#pragma once
// Collects Qt log messages so a test can check what was reported:
// qInstallMessageHandler(MessageLog::Collect), later MessageLog::Take().

#include <QString>
#include <QtGlobal>

namespace MessageLog {
// Message handler that keeps every message; safe from any thread.
void Collect(QtMsgType eType, const QMessageLogContext& qContext, const QString& sText);
// The messages kept so far, one a line; clears them.
QString Take();
}
