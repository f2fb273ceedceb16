#pragma once
// The shared check of typed numbers. Value type codes: 1 one base-10
// integer, 2 one floating-point number (C locale, surrounding blanks
// ignored), 3 three floating-point numbers, 4 three integers; for 3 and 4
// the parts are separated by blanks or, failing that, by commas, empty parts
// dropped. Every value must lie within [dLower, dUpper]. An empty text is
// valid for every code, and any other code accepts every text.

#include "core/numbertext.h"

#include <QtGlobal>

class QString;

bool ValidateValueText(const QString& sText, int nValueType, double dLower, double dUpper);

// The check a property row's validator code asks for, as a value type code
// above: 1 and 2 one number (2), 3 three numbers (3); 0, 999999 (none) and
// every other code free text (0).
int ValidatorValueType(qint64 nValidatorCode);
