// Feeds arbitrary bytes to the simulation file reader: the frame, the base
// block inside it (alone, or followed by a solver settings pack as the
// simulations with settings of their own write it) and the camera block. Whatever reads must write out again
// and read back to the same bytes.
#include "simulation/settingsdatablock.h"
#include "simulation/simulationformat.h"

#include <QDataStream>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray Encode(const SSimulationFrame& sFrame)
{
    QByteArray qBytes;
    QDataStream s(&qBytes, QIODevice::WriteOnly);
    SimulationFormat::WriteFrame(s, sFrame);
    return qBytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));
    SSimulationFrame sFrame;
    QString sError;
    if (!SimulationFormat::ReadFrame(qInput, sFrame, sError))
        return 0;
    const QByteArray qFirst = Encode(sFrame);
    SSimulationFrame sAgain;
    if (!SimulationFormat::ReadFrame(qFirst, sAgain, sError) || Encode(sAgain) != qFirst)
        std::abort();

    SBaseBlock sBlock;
    if (SimulationFormat::ReadBaseBlock(sFrame.qSimulationBlock, sBlock, sError)) {
        const QByteArray qBlock = SimulationFormat::WriteBaseBlock(sBlock);
        SBaseBlock sBlockAgain;
        if (!SimulationFormat::ReadBaseBlock(qBlock, sBlockAgain, sError) ||
            SimulationFormat::WriteBaseBlock(sBlockAgain) != qBlock)
            std::abort();
    }
    SSettingsDataBlock sSettings;
    if (ReadSettingsDataBlock(sFrame.qSimulationBlock, sSettings, sError)) {
        const QByteArray qSettings = WriteSettingsDataBlock(sSettings);
        SSettingsDataBlock sSettingsAgain;
        if (!ReadSettingsDataBlock(qSettings, sSettingsAgain, sError) ||
            WriteSettingsDataBlock(sSettingsAgain) != qSettings)
            std::abort();
    }
    SCameraBlock sCamera;
    if (SimulationFormat::ReadCameraBlock(sFrame.qCameraBlock, sCamera)) {
        const QByteArray qCamera = SimulationFormat::WriteCameraBlock(sCamera);
        SCameraBlock sCameraAgain;
        if (!SimulationFormat::ReadCameraBlock(qCamera, sCameraAgain) ||
            SimulationFormat::WriteCameraBlock(sCameraAgain) != qCamera)
            std::abort();
    }
    return 0;
}
