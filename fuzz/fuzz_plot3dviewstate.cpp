// Feeds arbitrary bytes to the readers of a PLOT3D view's display state: the
// view-state record of the simulation file and, for text that reads as a
// display document, the block group of its display object. A record that
// reads must write out bytes that read back to the same record.
#include "modules/plot3d/plot3dviewrecord.h"
#include "simulation/displaystatefile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));
    SPlot3DViewRecord r;
    if (r.Read(qInput)) {
        const QByteArray qWritten = r.Write();
        SPlot3DViewRecord qAgain;
        if (!qAgain.Read(qWritten) || qAgain.Write() != qWritten)
            std::abort();
    }
    SDisplayDocument sDocument;
    if (CDisplayStateFile::ReadDocument(qInput, sDocument) == CDisplayStateFile::ParseOk && !sDocument.bLegacy) {
        for (const SPlot3DBlockEntry& e : SPlot3DBlockEntry::ReadGroup(sDocument.qDisplay))
            if (e.bDispObject && e.bDispBytes)
                std::abort();
    }
    return 0;
}
