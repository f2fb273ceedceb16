#include "remote/shellquote.h"

bool ShellQuote::Quote(const QString& sValue, QString& sQuoted)
{
    sQuoted.clear();
    if (sValue.contains('\n') || sValue.contains('\r') || sValue.contains(QChar(0)))
        return false;
    QString s = sValue;
    s.replace("'", "'\\''");
    sQuoted = "'" + s + "'";
    return true;
}

bool ShellQuote::QuoteAll(const QStringList& qValues, QString& sLine)
{
    QStringList qWords;
    for (const QString& sValue : qValues) {
        QString sWord;
        if (!Quote(sValue, sWord)) {
            sLine.clear();
            return false;
        }
        qWords << sWord;
    }
    sLine = qWords.join(' ');
    return true;
}
