/*
 * Formats section banners, passes export messages to the debug log and turns stored values into
 * keywords, with KovraTableEntry leaving the range check to KovraIndexOrFirst.
 */
#include "modules/kovra/formats/kovrainputformat.h"

#include "core/debuglog.h"

#include <QTextStream>

void WriteKovraInputBanner(QTextStream& qStream, const char* szDashLine, const char* szTitleLine)
{
    qStream << "\n" << szDashLine << szTitleLine << szDashLine << "\n";
}

void PrintKovraInputProgress(const QString& sMessage)
{
    CDebugLog::Instance().Print(sMessage, 2, true, true);
}

qint64 KovraIndexOrFirst(const QStringList& qTable, qint64 nValue)
{
    return nValue >= 0 && nValue < qTable.size() ? nValue : 0;
}

QString KovraTableEntry(const QStringList& qTable, qint64 nValue)
{
    // value() accepts index 0 even in an empty table, where at() would assert.
    return qTable.value(int(KovraIndexOrFirst(qTable, nValue)));
}
