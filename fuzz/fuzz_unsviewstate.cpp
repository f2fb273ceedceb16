// Feeds arbitrary bytes to the reader of an unstructured block's per-view
// BC-selectable state. Whatever reads must write out the same entries and
// read back unchanged.
#include "simulation/unstructured/unsviewstate.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));
    QVector<SUnsBCState> qEntries;
    if (!ReadUnsViewState(qInput, qEntries))
        return 0;
    const QByteArray qWritten = WriteUnsViewState(qEntries);
    QVector<SUnsBCState> qAgain;
    if (!ReadUnsViewState(qWritten, qAgain) || qAgain.size() != qEntries.size())
        std::abort();
    for (int n = 0; n < qEntries.size(); ++n)
        if (qAgain[n].nIndex != qEntries[n].nIndex || qAgain[n].qDrawables != qEntries[n].qDrawables)
            std::abort();
    if (!qInput.startsWith(qWritten))
        std::abort();
    return 0;
}
