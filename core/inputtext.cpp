#include "core/inputtext.h"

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
    const QFileInfo qTargetInfo(sPath);
    const bool bInPlace = qTargetInfo.exists() && !qTargetInfo.isFile() && !qTargetInfo.isDir();
    std::unique_ptr<QFileDevice> pFile;
    if (bInPlace)
        pFile = std::make_unique<QFile>(sPath);
    else
        pFile = std::make_unique<QSaveFile>(sPath);
    if (!pFile->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        sError = pFile->errorString();
        return InputFileWrite_e::OpenFailed;
    }
    QTextStream qStream(pFile.get());
    qStream << sText;
    qStream.flush();
    bool bStored = qStream.status() == QTextStream::Ok;
    if (auto* pSave = dynamic_cast<QSaveFile*>(pFile.get())) {
        bStored = pSave->commit() && bStored;
    } else {
        bStored = pFile->flush() && bStored;
        pFile->close();
        bStored = bStored && pFile->error() == QFileDevice::NoError;
    }
    if (bStored)
        return InputFileWrite_e::Written;
    sError = pFile->errorString();
    return InputFileWrite_e::WriteFailed;
}
