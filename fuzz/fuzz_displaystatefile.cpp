// Feeds arbitrary bytes to the display-state reader: the JSON form with its
// overrides and mirror, and the older binary form. Whatever reads as JSON
// must write out a document that reads again.
#include "simulation/displaystatefile.h"
#include "simulation/simulationmanager.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));
    SDisplayDocument sDocument;
    if (CDisplayStateFile::ReadDocument(qInput, sDocument) != CDisplayStateFile::ParseOk || sDocument.bLegacy)
        return 0;
    const SMirrorState sMirror = CDisplayStateFile::MirrorStateFromJson(sDocument.qMirror);
    const QByteArray qWritten =
        CDisplayStateFile::WriteDocument(sDocument.qDisplay, sDocument.qViewer, sMirror, QJsonObject(), 1.0, true);
    SDisplayDocument sAgain;
    if (CDisplayStateFile::ReadDocument(qWritten, sAgain) != CDisplayStateFile::ParseOk || sAgain.bLegacy)
        std::abort();
    return 0;
}
