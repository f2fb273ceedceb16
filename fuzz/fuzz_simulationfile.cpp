// Feeds arbitrary bytes to the simulation file reader: the module name the
// main window probes first (empty, random bytes, an absurd first length, an
// unknown module: each gets a reason, and a name is never longer than the
// file or the probe's limit), the frame, the base block inside it (alone,
// or followed by a solver settings pack as the simulations with settings of
// their own write it) and the camera block. Whatever reads must write out
// again and read back to the same bytes.
#include "mainwindow/simulationfileprobe.h"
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
    QString sName;
    const SimulationFileProbe::Result_e eProbe = SimulationFileProbe::ProbeModuleName(qInput, qInput.size(), sName);
    if ((eProbe == SimulationFileProbe::Empty) != qInput.isEmpty() ||
        (eProbe == SimulationFileProbe::Named) == sName.isEmpty() ||
        sName.size() > SimulationFileProbe::MaxNameLength ||
        (eProbe == SimulationFileProbe::Named && 4 + 2 * qint64(sName.size()) > qint64(nSize)) ||
        SimulationFileProbe::RefusalText("f", eProbe, sName).isEmpty())
        std::abort();
    // The head alone, as the window reads it, gives the same answer.
    QString sHeadName;
    if (SimulationFileProbe::ProbeModuleName(qInput.left(4 + 2 * SimulationFileProbe::MaxNameLength), qInput.size(),
                                             sHeadName) != eProbe ||
        sHeadName != sName)
        std::abort();

    SSimulationFrame sFrame;
    QString sError;
    if (!SimulationFormat::ReadFrame(qInput, sFrame, sError))
        return 0;
    // A frame that reads begins with a name, and the probe finds it unless
    // it is no plain word.
    if (eProbe == SimulationFileProbe::Named && sName != sFrame.sModuleName)
        std::abort();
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
