/*
 * Gives item widgets their shared behaviour: each event or filter request looks the item up by the
 * stored id and passes the work to it, doing without when the item is gone.
 */
#include "analysis/analyzeitemwidget.h"

#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>

CAnalyzeItemWidget::CAnalyzeItemWidget(qint64 nItemId, QWidget* pParent)
    : QWidget(pParent)
    , m_nItemId(nItemId)
{
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    setAcceptDrops(true);
    setMouseTracking(true);
}

CAnalyzeItemWidget::~CAnalyzeItemWidget() = default;

void CAnalyzeItemWidget::SetItemId(qint64 nItemId)
{
    m_nItemId = nItemId;
}

qint64 CAnalyzeItemWidget::GetItemId() const
{
    return m_nItemId;
}

// The range check comes before the cast to int, so a large 64-bit index is rejected instead of
// being cut down to a valid one.
CDataFilter* CAnalyzeItemWidget::GetDataFilter(qint64 nIndex) const
{
    CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    if (!pItem || nIndex < 0 || nIndex >= pItem->GetDataSourceCount())
        return nullptr;
    return CDataFilterManager::Instance()->GetFilter(pItem->GetDataSourceFilterId(int(nIndex)));
}

void CAnalyzeItemWidget::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    // QWidget treats this as a press and ignores it, so unless a subclass accepts it the double
    // click also reaches the parent.
    QWidget::mouseDoubleClickEvent(pEvent);
    if (CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId))
        emit pItem->SignalItemActivated(m_nItemId);
}

// Qt offers a drag refused here to the parent next, which lets a surrounding pane take it.
void CAnalyzeItemWidget::dragEnterEvent(QDragEnterEvent* pEvent)
{
    CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    if (pItem && pItem->CanDropMimeData(pEvent->mimeData()))
        pEvent->acceptProposedAction();
}

void CAnalyzeItemWidget::dropEvent(QDropEvent* pEvent)
{
    CAnalyzeItem* pItem = CAnalyzeItemManager::Instance()->GetItem(m_nItemId);
    if (!pItem) {
        pEvent->ignore();
        return;
    }
    pItem->DropMimeData(pEvent->mimeData());
    pEvent->acceptProposedAction();
}
