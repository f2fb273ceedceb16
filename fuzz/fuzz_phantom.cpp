// Feeds arbitrary bytes to the reader of a phantom's stored form (the item's
// bytes, then three matrices) and to the fan's outline reader over whatever
// pack the item bytes give. What reads must write out and read back the same,
// and the outline never holds more points than a stored count (a negative
// count gives none).
#include "core/item.h"
#include "modules/kovra/phantoms/phantomstore.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));
    SPhantomBytes sBytes;
    if (!ReadPhantomBytes(qInput, sBytes))
        return 0;
    SPhantomBytes sAgain;
    if (!ReadPhantomBytes(WritePhantomBytes(sBytes), sAgain) || sAgain.qItem != sBytes.qItem)
        std::abort();
    CItem qItem;
    QByteArray qItemBytes = sBytes.qItem;
    if (qItem.Deserialize(qItemBytes, 1.0)) {
        const QVector<DVector3D> qPoints = ReadFanStoredPoints(qItem);
        if (qPoints.size() > std::max<qint64>(0, qItem.GetInt("PointCount", 0)))
            std::abort();
    }
    return 0;
}
