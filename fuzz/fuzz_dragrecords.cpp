// Feeds arbitrary bytes to the reader of the selectables' drag records (they
// arrive under the item-view MIME type that any Qt program may send), then
// checks that what it kept writes out and reads back to the same records.
#include "render/selectable/dragrecord.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));
    const QVector<SDragRecord> qRecords = ReadDragRecords(qInput);
    // Every record read needs at least its fixed part in the input.
    if (qint64(qRecords.size()) * 28 > qint64(nSize))
        std::abort();
    const QByteArray qAgain = WriteDragRecords(qRecords);
    const QVector<SDragRecord> qBack = ReadDragRecords(qAgain);
    if (qBack.size() != qRecords.size())
        std::abort();
    for (int n = 0; n < qBack.size(); ++n) {
        const SDragRecord& a = qRecords[n];
        const SDragRecord& b = qBack[n];
        if (a.m_nMask != b.m_nMask || a.m_nViewId != b.m_nViewId || a.m_qItemKey != b.m_qItemKey
            || a.m_qItemData != b.m_qItemData || a.m_qSimulationIdentity != b.m_qSimulationIdentity
            || a.m_qItemKey.isNull() != b.m_qItemKey.isNull())
            std::abort();
    }
    return 0;
}
