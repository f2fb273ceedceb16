#include "mainwindow/itempanel.h"

CItemPanel::CItemPanel(QWidget* pParent)
    : QWidget(pParent)
{
}

CItemPanel::~CItemPanel()
{
    emit SignalDeleted(m_nViewId, m_nSimulationId);
}
