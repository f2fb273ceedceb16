#pragma once
// Writing a whole file so that a failed write never destroys the file that
// was there: the bytes go to a temporary file beside it, which replaces the
// target only when every byte was written, flushed and closed.

#include <QByteArray>
#include <QString>

// False when the file could not be opened, written completely or put in
// place; an existing file of that name is then unchanged.
bool SaveFileBytes(const QString& sPath, const QByteArray& qBytes);
