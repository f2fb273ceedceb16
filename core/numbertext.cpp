/*
 * Converts typed text to doubles; the QString overloads end in the QStringRef one, which writes
 * dValue only once the number is known to be finite.
 */
#include "core/numbertext.h"

#include <QString>

#include <cmath>

bool ParseFiniteNumber(const QString& sText, double& dValue)
{
    return ParseFiniteNumber(QStringRef(&sText), dValue);
}

bool ParseOptionalNumber(const QString& sText, double dNotSet, double& dValue)
{
    // Tested first, since blank text would fail to convert.
    if (sText.trimmed().isEmpty()) {
        dValue = dNotSet;
        return true;
    }
    return ParseFiniteNumber(sText, dValue);
}

bool ParseFiniteNumber(const QStringRef& sText, double& dValue)
{
    bool bOk = false;
    const double d = sText.trimmed().toDouble(&bOk);
    if (!bOk || !std::isfinite(d))
        return false;
    dValue = d;
    return true;
}
