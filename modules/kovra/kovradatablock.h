#pragma once
// The data block of a Kovra simulation in a simulation file: the simulation
// base block (its settings and items), then the bytes of its solver settings
// pack, each as a byte array of the simulation file's stream; nothing
// follows. Reading is strict: a block that is cut short, damaged or
// followed by other bytes is refused before anything is applied.

#include <QByteArray>
#include <QString>

struct SKovraDataBlock
{
    QByteArray qBase;
    QByteArray qSolver;
};

QByteArray WriteKovraDataBlock(const SKovraDataBlock& sBlock);
// False, with the reason in sError, unless both parts are there and read
// back: the base block with its items' records and the solver settings pack.
bool ReadKovraDataBlock(const QByteArray& qBytes, SKovraDataBlock& sBlock, QString& sError);
