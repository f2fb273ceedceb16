// The window's own tool bars.
#include "mainwindow/mainwindow.h"

void CMainWindow::CreateToolBars() {}
