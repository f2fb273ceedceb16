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

QByteArray WriteSettingsDataBlock(const SSettingsDataBlock& sBlock);
// False, with the reason in sError, unless both parts are there and read
// back: the base block with its items' records and the solver settings pack.
bool ReadSettingsDataBlock(const QByteArray& qBytes, SSettingsDataBlock& sBlock, QString& sError);
