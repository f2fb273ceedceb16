#pragma once
// The binary per-view state of an unstructured block's BC selectables, as
// the simulation file and the undo snapshots keep it: the count (qint64),
// then per selectable its BC index (qint64) and its drawable states (a
// byte array), in a QDataStream.

#include <QByteArray>
#include <QVector>

struct SUnsBCState
{
    qint64 nIndex = 0;
    QByteArray qDrawables;
};

QByteArray WriteUnsViewState(const QVector<SUnsBCState>& qEntries);
// The whole state, or false for bytes that end early, a negative count or a
// count the bytes cannot hold; qEntries is then left as it was.
bool ReadUnsViewState(const QByteArray& qBytes, QVector<SUnsBCState>& qEntries);
