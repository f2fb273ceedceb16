// Feeds arbitrary bytes to what the Tirsa and Grusk simulations read before
// they apply a view state or a display file: the view-state record (as the
// simulation file, undo and older binary display files hold it) and the
// display document with its block group. A record that reads must write out
// bytes that read back to the same record.
#include "simulation/displaystatefile.h"
#include "simulation/viewstaterecord.h"

#include <cstdint>
#include <cstdlib>

namespace {

void CheckUnsViewRecord(const QByteArray& qBytes)
{
    SViewStateRecord r;
    if (!r.Read(qBytes))
        return;
    // The unstructured solvers write no streamline group.
    r.bHasStreamlines = false;
    const QByteArray qWritten = r.Write();
    SViewStateRecord qAgain;
    if (!qAgain.Read(qWritten) || qAgain.bHasStreamlines || qAgain.Write() != qWritten)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));
    CheckUnsViewRecord(qInput);
    SDisplayDocument sDocument;
    if (CDisplayStateFile::ReadDocument(qInput, sDocument) != CDisplayStateFile::ParseOk)
        return 0;
    if (sDocument.bLegacy) {
        CheckUnsViewRecord(sDocument.qLegacyDisplay);
        return 0;
    }
    for (const SDisplayBlockEntry& e : SDisplayBlockEntry::ReadGroup(sDocument.qDisplay))
        if (e.bDispObject && e.bDispBytes)
            std::abort();
    return 0;
}
