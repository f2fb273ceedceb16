// Feeds arbitrary bytes, as drop data under the item-view MIME type that any
// Qt program may send, to the readers of the item panel's and the dock
// lists' drag payload, and checks what they accept: nothing at all, or lists
// of one length whose elements all came from the input; what the docks'
// reader takes writes out and reads back the same.
#include "mainwindow/itempaneldrag.h"

#include <QMimeData>

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QMimeData qMime;
    qMime.setData(ItemPanelDragFormat(), QByteArray(reinterpret_cast<const char*>(pData), int(nSize)));
    SItemPanelDrag sDrag;
    const bool bPanel = ReadItemPanelDrag(&qMime, sDrag);
    const qint64 nEntries = sDrag.m_qItemIds.size();
    if (!bPanel) {
        if (nEntries != 0 || !sDrag.m_qMasks.isEmpty() || !sDrag.m_qSelectableIds.isEmpty())
            std::abort();
    } else {
        if (sDrag.m_qMasks.size() != nEntries || sDrag.m_qSelectableIds.size() != nEntries ||
            sDrag.m_nTag != ItemPanelDragSource)
            std::abort();
        // The tag, view and simulation, three counts and 24 bytes per entry.
        if (3 * 8 + 3 * 4 + nEntries * 24 > qint64(nSize))
            std::abort();
    }

    // The docks' reader: any tag, the third list optional but never of
    // another length.
    SItemPanelDrag sList;
    const bool bList = ReadItemListDrag(&qMime, sList);
    if (bList) {
        if (sList.m_qMasks.size() != sList.m_qItemIds.size() ||
            (!sList.m_qSelectableIds.isEmpty() && sList.m_qSelectableIds.size() != sList.m_qItemIds.size()))
            std::abort();
        std::unique_ptr<QMimeData> pAgain(NewItemDragData(sList));
        SItemPanelDrag sBack;
        if (!ReadItemListDrag(pAgain.get(), sBack) || sBack.m_qItemIds != sList.m_qItemIds ||
            sBack.m_qSelectableIds != sList.m_qSelectableIds || sBack.m_nTag != sList.m_nTag)
            std::abort();
    } else if (!sList.m_qItemIds.isEmpty()) {
        std::abort();
    }
    // What the panel's reader takes, the docks' reader takes the same.
    if (bPanel && (!bList || sList.m_nTag != ItemPanelDragSource || sList.m_qItemIds != sDrag.m_qItemIds ||
                   sList.m_qSelectableIds != sDrag.m_qSelectableIds))
        std::abort();
    return 0;
}
