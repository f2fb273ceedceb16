#pragma once
// Writing a whole file so that a failed write never destroys the file that
// was there: the bytes go to a temporary file beside it, which replaces the
// target only when every byte was written, flushed and closed.

#include <QByteArray>
#include <QString>

class QSaveFile;

enum class FileSave_e { Saved, OpenFailed, WriteFailed, Exists };

// Writes the bytes as the whole file. A regular file (or a new one) is
// replaced through a temporary file renamed into place, so that a failed
// write keeps what was there; an existing device or pipe (also behind a
// link) is written in place, since a rename would replace the device itself.
// Every write, the flush and the close or rename are checked; pError, when
// given, receives the system's reason for a failure.
FileSave_e SaveWholeFile(const QString& sPath, const QByteArray& qBytes, QString* pError = nullptr);

// False when the file could not be opened, written completely or put in
// place; an existing file of that name is then unchanged.
bool SaveFileBytes(const QString& sPath, const QByteArray& qBytes);

// Finishes a save file written piece by piece: flushes it, and only when the
// flush succeeded commits it (this Qt's commit does not see an error of its
// own final flush and would rename a cut file into place). On any failure
// the writing is cancelled, so the earlier file stays whole, and pError,
// when given, receives the reason.
bool CommitSaveFile(QSaveFile& qFile, QString* pError = nullptr);

// Writes the bytes as a new file that must not exist yet: they go to a
// temporary file beside it, which takes the name only when every byte was
// written and only while nothing else has it. Exists when a file (or
// anything else) already has the name; it is then left as it is.
FileSave_e SaveNewFile(const QString& sPath, const QByteArray& qBytes, QString* pError = nullptr);
