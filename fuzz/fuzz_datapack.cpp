// Feeds arbitrary bytes to the property pack reader, then checks that what it
// kept writes out and reads back to the same bytes.
#include "core/datapack.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));
    CDataPack qPack;
    qPack.Deserialize(qInput, 1.0);

    QByteArray qFirst = qPack.Serialize();
    const CDataPack qCopy(qPack);
    if (qCopy.Serialize() != qFirst)
        std::abort();
    CDataPack qAgain;
    if (!qAgain.Deserialize(qFirst, 1.0))
        std::abort(); // our own output must read back cleanly
    if (qAgain.Serialize() != qFirst)
        std::abort();
    return 0;
}
