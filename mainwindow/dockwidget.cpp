#include "mainwindow/dockwidget.h"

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
