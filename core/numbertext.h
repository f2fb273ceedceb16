#pragma once
// Numbers typed by the user.

class QString;
class QStringRef;

// A typed number in the standard decimal form (C locale, optional exponent,
// surrounding blanks ignored). False, leaving dValue alone, for text that
// does not convert, for "nan" and "inf", and for values beyond double range.
bool ParseFiniteNumber(const QString& sText, double& dValue);
// The same for a part of a text, read in place.
bool ParseFiniteNumber(const QStringRef& sText, double& dValue);
// A typed value that may be left empty: empty (or blank) text gives
// dNotSet; otherwise as ParseFiniteNumber.
bool ParseOptionalNumber(const QString& sText, double dNotSet, double& dValue);
