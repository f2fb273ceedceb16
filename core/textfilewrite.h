#pragma once
// Writes a whole text file as it stands: UTF-8 without a byte-order mark and
// with its line ends unchanged. A regular file (or a new one) is replaced
// through a temporary file renamed into place, so a failed write keeps what
// was there before; an existing device or pipe is written in place.

class QString;

enum TextFileWrite_e { TextFileWritten = 0, TextFileOpenFailed = 1, TextFileWriteFailed = 2 };

// Every byte is checked: the writes, the flush and the close (or the rename).
TextFileWrite_e WriteTextFile(const QString& sPath, const QString& sText);
