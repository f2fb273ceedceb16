#pragma once
// The key shared by analysis items and data filters: the object's type and a
// random number drawn at construction, saved as bytes and recognised again
// after a save and restore.

#include <QByteArray>
#include <QtGlobal>

namespace ItemKey {
// A fresh random number for a new object.
qint64 Draw();
QByteArray Save(qint64 nType, qint64 nKey);
// Whether qKey holds exactly that type and number.
bool Matches(const QByteArray& qKey, qint64 nType, qint64 nKey);
}
