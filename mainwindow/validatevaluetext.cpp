/*
 * Checks typed text against a value type and inclusive bounds: the type picks the conversion and
 * one part or three, and each part must pass IsNumberWithin.
 */
#include "mainwindow/validatevaluetext.h"

#include <QString>
#include <QStringList>

#include <cmath>

namespace
{
// Converts one part as an integer or a floating-point number and checks the
// bounds; a value that is not a number fails the bound test.
bool IsNumberWithin(const QString& sPart, bool bInteger, double dLower, double dUpper)
{
    bool bOk = false;
    double dValue = 0.0;
    if (bInteger)
        dValue = double(sPart.toLongLong(&bOk, 10));
    else
        dValue = sPart.toDouble(&bOk);
    return bOk && dLower <= dValue && dValue <= dUpper;
}

bool IsTripleWithin(const QStringList& qParts, bool bInteger, double dLower, double dUpper)
{
    if (qParts.size() != 3)
        return false;
    for (const QString& sPart : qParts)
        if (!IsNumberWithin(sPart, bInteger, dLower, dUpper))
            return false;
    return true;
}
} // namespace

bool ValidateValueText(const QString& sText, int nValueType, double dLower, double dUpper)
{
    // Tested before the switch because an empty text would fail every conversion.
    if (sText.isEmpty())
        return true;
    switch (nValueType)
    {
    case 1:
    case 2:
        return IsNumberWithin(sText, nValueType == 1, dLower, dUpper);
    case 3:
    case 4:
    {
        const bool bInteger = nValueType == 4;
        // The text "1,2,3" stays one part when split at blanks and passes only at the commas. For
        // "1, 2, 3" the blanks give "1,", which does not convert, while the commas leave " 2",
        // whose blank the conversion ignores.
        return IsTripleWithin(sText.split(' ', Qt::SkipEmptyParts), bInteger, dLower, dUpper)
               || IsTripleWithin(sText.split(',', Qt::SkipEmptyParts), bInteger, dLower, dUpper);
    }
    default:
        return true;
    }
}

int ValidatorValueType(qint64 nValidatorCode)
{
    if (nValidatorCode == 1 || nValidatorCode == 2)
        return 2;
    return nValidatorCode == 3 ? 3 : 0;
}
