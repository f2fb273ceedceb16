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
    if (pWidget != this)
        CloseDock();
}

void CDockWidget::SlotSelectablesDeleted(const QVector<ISelectable*>& qSelectables)
{
    ForEachDeletedRun(
        qSelectables, [](qint64) { return true; }, [this](ISelectable* p) { SlotSelectableDeleted(p); });
}

void CDockWidget::ForEachDeletedRun(const QVector<ISelectable*>& qSelectables,
                                    const std::function<bool(qint64)>& fnRun,
                                    const std::function<void(ISelectable*)>& fnEach)
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    const qint64 nSingleBefore = pManager->SingleUnregistrations();
    const auto fnListed = [&](ISelectable* p) {
        return p && (pManager->SingleUnregistrations() == nSingleBefore || pManager->IsRegistered(p));
    };
    const int n = qSelectables.size();
    int i = 0;
    while (i < n) {
        ISelectable* pFirst = qSelectables[i];
        if (!fnListed(pFirst)) {
            ++i;
            continue;
        }
        const qint64 nSimulationId = pFirst->GetSimulationId();
        if (!fnRun(nSimulationId)) {
            // The run passes unread but for its simulation.
            ++i;
            while (i < n && fnListed(qSelectables[i]) && qSelectables[i]->GetSimulationId() == nSimulationId)
                ++i;
            continue;
        }
        fnEach(pFirst);
        ++i;
        while (i < n) {
            ISelectable* p = qSelectables[i];
            if (!fnListed(p)) {
                ++i;
                continue;
            }
            if (p->GetSimulationId() != nSimulationId)
                break;
            fnEach(p);
            ++i;
        }
    }
}
