#pragma once
// Text that goes into solver input files. Numbers are written exactly as C's
// printf writes them in the "C" locale, whatever locale the program runs in.
// Names and paths must stay on their line: one that holds a line break would
// start option lines of its own in the solver's file.

#include <QString>

class QDateTime;

// The release version text that input-file headers and the main window's
// title carry.
constexpr const char* ReleaseVersionText = "2026.1.0-37";

// printf("%.*g", nDigits, dValue) in the "C" locale; nDigits is limited to
// 0..40 (0 behaves as 1, as in printf).
QString FormatInputNumber(double dValue, int nDigits = 6);

// Whether the text holds a character that ends a line: LF, CR, VT, FF, NEL
// (U+0085), the line separator U+2028 or the paragraph separator U+2029.
bool HasLineBreak(const QString& sText);

// The local time an input file's header carries ("Created on ..."): now,
// unless a time was fixed with SetInputFileTime.
QDateTime InputFileTime();
// Fixes the time of the headers (tests); an invalid time returns to the
// clock.
void SetInputFileTime(const QDateTime& qTime);

// Writes a whole input file in the locale's encoding. A regular file (or a
// new one) is written to a temporary file beside it and renamed into place,
// so a failed write keeps what was there; a device or a pipe is written in
// place. sError receives the system's reason for a failure.
enum class InputFileWrite_e { Written, OpenFailed, WriteFailed };
InputFileWrite_e WriteInputTextFile(const QString& sPath, const QString& sText, QString& sError);
