/*
 * Hides the dock on close and hands a deleted batch one by one to the virtual
 * SlotSelectableDeleted through ForEachListed.
 */
#include "mainwindow/dockwidget.h"

#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"

CDockWidget::CDockWidget(QWidget* pParent)
    : QDockWidget(pParent)
{
}

CDockWidget::~CDockWidget() = default;

void CDockWidget::CloseDock()
{
    hide();
}

void CDockWidget::SetItem(qint64 nViewId, qint64 nSimulationId)
{
    if (nViewId == -1 || nSimulationId == -1)
        CloseDock();
}

void CDockWidget::SlotCloseExcept(QWidget* pWidget)
{
    // Null matches no dock, so it closes this one too.
    if (pWidget != this)
        CloseDock();
}

void CDockWidget::SlotSelectablesDeleted(qint64, const QVector<ISelectable*>& qSelectables)
{
    ForEachListed(qSelectables, [this](ISelectable* p) { SlotSelectableDeleted(p); });
}

void CDockWidget::ForEachListed(const QVector<ISelectable*>& qSelectables, const std::function<void(ISelectable*)>& fnEach)
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    const qint64 nSingleBefore = pManager->SingleUnregistrations();
    // While the count keeps its starting value the look-up is skipped; once it has moved, each
    // remaining pointer must still be registered to reach fnEach.
    for (ISelectable* p : qSelectables)
        if (p && (pManager->SingleUnregistrations() == nSingleBefore || pManager->IsRegistered(p)))
            fnEach(p);
}
