#pragma once
// The shared check of typed numbers. Value type codes: 1 one base-10
// integer, 2 one floating-point number (C locale, surrounding blanks
// ignored), 3 three floating-point numbers, 4 three integers; for 3 and 4
// the parts are separated by blanks or, failing that, by commas, empty parts
// dropped. Every value must lie within [dLower, dUpper]. An empty text is
// valid for every code, and any other code accepts every text.

class QString;

bool ValidateValueText(const QString& sText, int nValueType, double dLower, double dUpper);

// A typed number in the standard decimal form (C locale, optional exponent,
// surrounding blanks ignored). False, leaving dValue alone, for text that
// does not convert, for "nan" and "inf", and for values beyond double range.
bool ParseFiniteNumber(const QString& sText, double& dValue);
