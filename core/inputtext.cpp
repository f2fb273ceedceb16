/*
 * Formats numbers, checks names and writes the finished text for solver input files. Two values
 * live as long as the process: the number locale and the fixed header time, which stays invalid,
 * meaning the clock is used, until SetInputFileTime sets it.
 */
#include "core/inputtext.h"

#include "core/savefile.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <clocale>
#include <cstdio>
#include <locale.h>
#include <memory>

namespace {

// The "C" numeric locale, made once and kept for the life of the process.
locale_t InputNumberLocale()
{
    // If newlocale fails this stays null, and FormatInputNumber then formats in the thread's
    // current locale.
    static const locale_t s_qLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    return s_qLocale;
}

QDateTime& FixedInputFileTime()
{
    static QDateTime s_qTime;
    return s_qTime;
}

} // namespace

QString FormatInputNumber(double dValue, int nDigits)
{
    const int nPrecision = nDigits < 0 ? 0 : (nDigits > 40 ? 40 : nDigits);
    // With 40 digits the longest result, a negative number ending in e-308, takes 47 characters.
    char szText[96];
    // The locale switch is per thread: other threads keep theirs.
    const locale_t qC = InputNumberLocale();
    const locale_t qPrevious = qC ? uselocale(qC) : locale_t(0);
    const int nLength = std::snprintf(szText, sizeof(szText), "%.*g", nPrecision, dValue);
    if (qC)
        uselocale(qPrevious);
    if (nLength < 0)
        return QString();
    return QString::fromLatin1(szText, qMin(nLength, int(sizeof(szText)) - 1));
}

bool HasLineBreak(const QString& sText)
{
    for (const QChar c : sText) {
        switch (c.unicode()) {
        case 0x000A:
        case 0x000B:
        case 0x000C:
        case 0x000D:
        case 0x0085:
        case 0x2028:
        case 0x2029:
            return true;
        default:
            break;
        }
    }
    return false;
}

QDateTime InputFileTime()
{
    const QDateTime& qFixed = FixedInputFileTime();
    return qFixed.isValid() ? qFixed : QDateTime::currentDateTime();
}

void SetInputFileTime(const QDateTime& qTime)
{
    FixedInputFileTime() = qTime;
}

InputFileWrite_e WriteInputTextFile(const QString& sPath, const QString& sText, QString& sError)
{
    // Any result other than Saved or OpenFailed is reported as a failed write, including one added
    // to FileSave_e later.
    switch (SaveWholeFile(sPath, sText.toUtf8(), &sError)) {
    case FileSave_e::Saved:
        return InputFileWrite_e::Written;
    case FileSave_e::OpenFailed:
        return InputFileWrite_e::OpenFailed;
    default:
        return InputFileWrite_e::WriteFailed;
    }
}
