#pragma once
// How the Tirsa docks show numbers: six significant digits, and an empty
// field for a number that is not set.

#include <QString>

constexpr double TirsaDockNotSet = 999999.0;

inline QString TirsaDockNumberText(double dValue) { return QString::number(dValue, 'g', 6); }

inline QString TirsaDockOptionalNumberText(double dValue, double dNotSet = TirsaDockNotSet)
{
    return dValue == dNotSet ? QString() : TirsaDockNumberText(dValue);
}
