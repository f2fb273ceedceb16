// Feeds arbitrary bytes to the two readers of a zone's part of a simulation
// file: the zone's own bytes (the item, then the grid path) and the per-view
// state of its selectables, binary and, through a JSON document, the display
// state's form. Whatever reads must write out again and read back the same.
#include "core/item.h"
#include "core/jsonkeys.h"
#include "modules/kovra/zones/zonestate.h"
#include "simulation/blockstore.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdlib>

namespace {

bool SameViewState(const SZoneViewState& a, const SZoneViewState& b)
{
    return WriteZoneViewState(a) == WriteZoneViewState(b);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    const QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));

    // The zone's bytes.
    {
        CItem qItem;
        QByteArray qBytes(qInput);
        if (BlockStore::Deserialize(qItem, qBytes, 1.0)) {
            const QString sPath = qItem.GetString("Grid.RelativeFileName", QString());
            qItem.SetString("Grid.AbsoluteFileName", QString(), QString());
            QByteArray qWritten = BlockStore::Serialize(qItem);
            CItem qAgain;
            if (!BlockStore::Deserialize(qAgain, qWritten, 1.0)
                || qAgain.GetString("Grid.RelativeFileName", QString()) != sPath)
                std::abort();
        }
    }

    // The binary view state.
    {
        SZoneViewState sState;
        if (ReadZoneViewState(qInput, sState)) {
            SZoneViewState sAgain;
            if (!ReadZoneViewState(WriteZoneViewState(sState), sAgain) || !SameViewState(sState, sAgain))
                std::abort();
        }
    }

    // The JSON form never fails; what it reads writes out and reads back.
    {
        // The display-state reader refuses texts that name a key twice before
        // Qt parses them; so does this.
        const QJsonDocument qDocument =
            HasRepeatedJsonKey(qInput) ? QJsonDocument() : QJsonDocument::fromJson(qInput);
        if (qDocument.isObject()) {
            const SZoneViewState sState = ZoneViewStateFromJson(qDocument.object());
            const SZoneViewState sAgain = ZoneViewStateFromJson(ZoneViewStateToJson(sState));
            if (sAgain.nDimensions != sState.nDimensions || sAgain.qFaces.size() != sState.qFaces.size()
                || sAgain.qBCs.size() != sState.qBCs.size() || sAgain.qEnvelopes.size() != sState.qEnvelopes.size()
                || sAgain.qSurfaces.size() != sState.qSurfaces.size())
                std::abort();
        }
    }
    return 0;
}
