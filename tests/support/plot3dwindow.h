#pragma once
// The PLOT3D road of the main window as the end-to-end tests take it: the
// module's action among the window's simulation buttons. The module's
// dialogs are answered by CPlot3DDialogAnswers (support/plot3danswers.h).
#include "core/item.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dmodule.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "simulation/moduleinterface.h"

#include <QAction>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QToolButton>

namespace Plot3DWindow {

// The action of that text among the window's new-simulation and analyse
// buttons ("PLOT3D", "Kovra", "Tirsa"); null when no module offers it.
inline QAction* ModuleAction(CMainWindow& qWindow, const QString& sText)
{
    for (QToolButton* pButton : {qWindow.GetNewButton(), qWindow.GetAnalyzeButton()})
        for (QAction* pAction : pButton ? pButton->actions() : QList<QAction*>())
            if (pAction->text() == sText)
                return pAction;
    return nullptr;
}

// The window's active simulation when it is a PLOT3D case; null otherwise.
inline CPlot3DSimulation* Active(const CMainWindow& qWindow)
{
    return CPlot3DModule::FindPlot3DSimulation(qWindow.GetActiveSimulationId());
}

// The main selectable of the case's first block in the window's active
// view; null without a case or a block.
inline ISelectable* Block(const CMainWindow& qWindow, const CPlot3DSimulation* pSimulation)
{
    CItem* pItem = pSimulation ? pSimulation->GetBlockItems().value(0) : nullptr;
    return pItem ? pItem->GetMainSelectable(qWindow.GetActiveViewerId()) : nullptr;
}

// The window's "PLOT3D" action; null when the module offers none.
inline QAction* Plot3DAction(CMainWindow& qWindow)
{
    return ModuleAction(qWindow, "PLOT3D");
}

// The PLOT3D module's own action of that text ("Surface", "Coordinate
// Surface" ... of its Create menu); null when there is none.
inline QAction* Plot3DModuleAction(const QString& sText)
{
    auto* pModule = dynamic_cast<CPlot3DModule*>(
        CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), CPlot3DSimulation::ModuleId));
    return pModule ? pModule->GetAction(sText) : nullptr;
}

// The views' background colour the view tests set, and whether a pixel read
// back from a view is that background (within 3 per channel).
inline const QColor& Background()
{
    static const QColor q(40, 40, 40);
    return q;
}

inline bool IsBackground(QRgb c)
{
    const QColor& b = Background();
    return qAbs(qRed(c) - b.red()) <= 3 && qAbs(qGreen(c) - b.green()) <= 3 && qAbs(qBlue(c) - b.blue()) <= 3;
}

// The box of the pixels that are not background; null when there are none.
inline QRect DrawnBox(const QImage& q)
{
    QRect r;
    for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x)
            if (!IsBackground(q.pixel(x, y)))
                r |= QRect(x, y, 1, 1);
    return r;
}

} // namespace Plot3DWindow
