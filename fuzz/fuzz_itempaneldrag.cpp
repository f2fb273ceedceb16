// Feeds arbitrary bytes, as drop data under the item-view MIME type that any
// Qt program may send, to the readers of the item panel's and the dock
// lists' drag payload, and checks what they accept: nothing at all, or three
// lists of one length whose elements all came from the input, under a tag of
// one of the two writers.
#include "mainwindow/itempaneldrag.h"

#include <QMimeData>

#include <cstdint>
#include <cstdlib>

namespace {

void CheckItemDragRead(bool bRead, const SItemPanelDrag& sDrag, size_t nSize)
{
    const qint64 nEntries = sDrag.m_qItemIds.size();
    if (!bRead) {
        if (nEntries != 0 || !sDrag.m_qMasks.isEmpty() || !sDrag.m_qSelectableIds.isEmpty())
            std::abort();
        return;
    }
    if (sDrag.m_qMasks.size() != nEntries || sDrag.m_qSelectableIds.size() != nEntries)
        std::abort();
    if (sDrag.m_nSource != ItemPanelDragSource && sDrag.m_nSource != DockListDragSource)
        std::abort();
    // The tag, view and simulation, three counts and 24 bytes per entry.
    if (3 * 8 + 3 * 4 + nEntries * 24 > qint64(nSize))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QMimeData qMime;
    qMime.setData(ItemPanelDragFormat(), QByteArray(reinterpret_cast<const char*>(pData), int(nSize)));
    SItemPanelDrag sDrag;
    const bool bPanel = ReadItemPanelDrag(&qMime, sDrag);
    CheckItemDragRead(bPanel, sDrag, nSize);
    if (bPanel && sDrag.m_nSource != ItemPanelDragSource)
        std::abort();
    SItemPanelDrag sAny;
    const bool bAny = ReadItemDrag(&qMime, sAny);
    CheckItemDragRead(bAny, sAny, nSize);
    // The panel's reader takes exactly the panel's share of what the other takes.
    if (bPanel != (bAny && sAny.m_nSource == ItemPanelDragSource))
        std::abort();
    return 0;
}
