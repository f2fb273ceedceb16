#include "mainwindow/mainwindow.h"

#include "mainwindow/widgetmanager.h"

CMainWindow::CMainWindow(QWidget* pParent)
    : QMainWindow(pParent)
{
    CWidgetManager::Instance()->RegisterWidget(1, this);
}

CMainWindow::~CMainWindow()
{
    if (CWidgetManager::Instance()->GetWidget(1) == this)
        CWidgetManager::Instance()->RegisterWidget(1, nullptr);
}
