#pragma once
// What the main window reads of a simulation file before it hands the file
// to a module: the name of the module that wrote it (the file's first value,
// a Qt data stream string), or why the file names none. A length that cannot
// be a module name (odd, longer than the file or absurdly long) is never
// allocated: such a file names no module.

#include <QByteArray>
#include <QString>

class QIODevice;

namespace SimulationFileProbe {

enum Result_e
{
    Named,     // the module name was read
    Empty,     // the file holds no byte
    NoName,    // the first value is no module name (random bytes, an absurd length)
};

// The longest module name the probe takes as one, in characters.
constexpr int MaxNameLength = 64;

// Reads the first value from the head of a file of nFileSize bytes (the head
// holds at least the first 4 + 2 * MaxNameLength bytes, or the whole file).
Result_e ProbeModuleName(const QByteArray& qHead, qint64 nFileSize, QString& sName);
Result_e ProbeModuleName(QIODevice& qDevice, QString& sName);

// The message for a file that no module opens: empty, no module name, or a
// module name that no registered module has.
QString RefusalText(const QString& sPath, Result_e eResult, const QString& sName);

} // namespace SimulationFileProbe
