// Feeds arbitrary bytes to the readers of a Kovra view's display state: the
// view-state bytes of the simulation file and of undo (streamlines after the
// planes), and display-file contents in both forms: the JSON document with
// its block group, and the older binary form whose view-state bytes are read
// as a Kovra record. A record that reads must write out bytes that read back
// to the same bytes.
#include "simulation/displaystatefile.h"
#include "simulation/viewstaterecord.h"

#include <cstdint>
#include <cstdlib>

namespace {

void CheckKovraRecord(const QByteArray& qBytes)
{
    SViewStateRecord r;
    r.bStreamlinesAfterPlanes = true;
    if (!r.Read(qBytes))
        return;
    const QByteArray qWritten = r.Write();
    SViewStateRecord qAgain;
    qAgain.bStreamlinesAfterPlanes = true;
    if (!qAgain.Read(qWritten) || qAgain.Write() != qWritten)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));
    CheckKovraRecord(qInput);
    SDisplayDocument sDocument;
    if (CDisplayStateFile::ReadDocument(qInput, sDocument) != CDisplayStateFile::ParseOk)
        return 0;
    if (sDocument.bLegacy) {
        CheckKovraRecord(sDocument.qLegacyDisplay);
        return 0;
    }
    for (const SDisplayBlockEntry& e : SDisplayBlockEntry::ReadGroup(sDocument.qDisplay))
        if (e.bDispObject && e.bDispBytes)
            std::abort();
    return 0;
}
