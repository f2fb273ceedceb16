#pragma once
// The data block of a Kovra simulation in a simulation file: the base block,
// then the solver settings pack (see simulation/settingsdatablock.h).

#include "simulation/settingsdatablock.h"

using SKovraDataBlock = SSettingsDataBlock;

inline QByteArray WriteKovraDataBlock(const SKovraDataBlock& sBlock, qint64 nSimulationId = -1)
{
    return WriteSettingsDataBlock(sBlock, nSimulationId);
}

inline bool ReadKovraDataBlock(const QByteArray& qBytes, SKovraDataBlock& sBlock, QString& sError)
{
    return ReadSettingsDataBlock(qBytes, sBlock, sError);
}
