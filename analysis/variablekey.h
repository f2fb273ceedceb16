#pragma once
// A column id in a form that finds the same column again in a later run of
// the program: the qint64 id, then the variable's own key for a variable id
// (0 and above) that the variable manager holds, else an empty key.

#include <QByteArray>

namespace VariableKey {

QByteArray Encode(qint64 nColumnId);
// A negative id as stored; a variable's id found again by its key, -1 when
// no variable of this run has it (or the bytes are no key).
qint64 Decode(const QByteArray& qKey);

} // namespace VariableKey
