#pragma once
// The window's menus as a user walks them: an entry found by the texts of
// its menus and its own text, among the visible entries only (several
// modules put actions of one text into a menu, and only those of the active
// simulation's module show).
#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

namespace WindowMenus {

// The visible entry at the path ({"File", "Export", "Plot3D..."}); null when
// there is none.
inline QAction* Find(QMainWindow& qWindow, const QStringList& qPath)
{
    QList<QAction*> qEntries = qWindow.menuBar()->actions();
    for (int n = 0; n < qPath.size(); ++n) {
        QAction* pFound = nullptr;
        for (QAction* p : qEntries)
            if (p->isVisible() && p->text() == qPath.at(n) && (n + 1 == qPath.size() || p->menu())) {
                pFound = p;
                break;
            }
        if (!pFound)
            return nullptr;
        if (n + 1 == qPath.size())
            return pFound;
        qEntries = pFound->menu()->actions();
    }
    return nullptr;
}

} // namespace WindowMenus
