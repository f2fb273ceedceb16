#pragma once
// The PLOT3D road of the main window as the end-to-end tests take it: the
// module's action among the window's simulation buttons. The module's
// dialogs are answered by CPlot3DDialogAnswers (support/plot3danswers.h).
#include "mainwindow/mainwindow.h"

#include <QAction>
#include <QToolButton>

namespace Plot3DWindow {

// The window's "PLOT3D" action; null when the module offers none.
inline QAction* Plot3DAction(CMainWindow& qWindow)
{
    for (QToolButton* pButton : {qWindow.GetNewButton(), qWindow.GetAnalyzeButton()})
        for (QAction* pAction : pButton ? pButton->actions() : QList<QAction*>())
            if (pAction->text() == "PLOT3D")
                return pAction;
    return nullptr;
}

} // namespace Plot3DWindow
