// Feeds arbitrary bytes, as drop data under the item-view MIME type that any
// Qt program may send, to the reader of the item panel's drag payload, and
// checks what it accepts: nothing at all, or three lists of one length whose
// elements all came from the input.
#include "mainwindow/itempaneldrag.h"

#include <QMimeData>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QMimeData qMime;
    qMime.setData(ItemPanelDragFormat(), QByteArray(reinterpret_cast<const char*>(pData), int(nSize)));
    SItemPanelDrag sDrag;
    const bool bRead = ReadItemPanelDrag(&qMime, sDrag);
    const qint64 nEntries = sDrag.m_qItemIds.size();
    if (!bRead) {
        if (nEntries != 0 || !sDrag.m_qMasks.isEmpty() || !sDrag.m_qSelectableIds.isEmpty())
            std::abort();
    } else {
        if (sDrag.m_qMasks.size() != nEntries || sDrag.m_qSelectableIds.size() != nEntries)
            std::abort();
        // The tag, view and simulation, three counts and 24 bytes per entry.
        if (3 * 8 + 3 * 4 + nEntries * 24 > qint64(nSize))
            std::abort();
    }

    // The docks' reader: any tag, the third list optional but never of
    // another length; what it reads writes out and reads back the same.
    SItemPanelDrag sList;
    if (ReadItemListDrag(&qMime, sList)) {
        if (sList.m_qMasks.size() != sList.m_qItemIds.size()
            || (!sList.m_qSelectableIds.isEmpty() && sList.m_qSelectableIds.size() != sList.m_qItemIds.size()))
            std::abort();
        QMimeData qAgain;
        qAgain.setData(ItemPanelDragFormat(), WriteItemListDrag(sList.m_nTag, sList.m_nViewId, sList.m_nSimulationId,
                                                                sList.m_qItemIds, sList.m_qMasks));
        SItemPanelDrag sBack;
        if (!ReadItemListDrag(&qAgain, sBack) || sBack.m_qItemIds != sList.m_qItemIds || sBack.m_nTag != sList.m_nTag)
            std::abort();
    } else if (!sList.m_qItemIds.isEmpty()) {
        std::abort();
    }
    return 0;
}
