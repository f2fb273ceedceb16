#pragma once
// The data block of a simulation that keeps its solver settings in a pack of
// their own (Kovra, Tirsa, Grusk): the simulation base block (its settings
// and items), then the bytes of the solver settings pack, each as a byte
// array of the simulation file's stream; nothing follows. Reading is strict:
// a block that is cut short, damaged or followed by other bytes is refused
// before anything is applied.

#include <QByteArray>
#include <QString>

struct SSettingsDataBlock
{
    QByteArray qBase;
    QByteArray qSolver;
};

// The base data is copied taking the rounds of nSimulationId's progress
// scope, if it has one.
QByteArray WriteSettingsDataBlock(const SSettingsDataBlock& sBlock, qint64 nSimulationId = -1);
// False, with the reason in sError, unless both parts are there and read
// back: the base block with its items' records and the solver settings pack.
bool ReadSettingsDataBlock(const QByteArray& qBytes, SSettingsDataBlock& sBlock, QString& sError);
// The two parts as views of qBytes' bytes, nothing in them checked: for a
// caller that only compares them while qBytes lives. False unless the block
// is two byte arrays and nothing after them.
bool SplitSettingsDataBlock(const QByteArray& qBytes, QByteArray& qBase, QByteArray& qSolver);
