#pragma once
// A drop on a widget of the window the way Qt delivers one, for window
// tests that drag rows onto views and panes.
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace WindowDrop {

// Sends a drag over the widget at the point (in its coordinates): the
// innermost widget there that takes drops and accepts the entry gets the
// move and the drop. True when the drop was accepted.
inline bool DropAt(QWidget* pWidget, const QPoint& qAt, const QMimeData* pMime)
{
    QWidget* pTarget = pWidget->childAt(qAt);
    if (!pTarget)
        pTarget = pWidget;
    for (QWidget* w = pTarget; w; w = w->parentWidget()) {
        if (!w->acceptDrops())
            continue;
        const QPoint p = w->mapFrom(pWidget, qAt);
        QDragEnterEvent qEnter(p, Qt::CopyAction, pMime, Qt::LeftButton, Qt::NoModifier);
        qEnter.setAccepted(false);
        QCoreApplication::sendEvent(w, &qEnter);
        if (!qEnter.isAccepted()) {
            if (w == pWidget)
                return false;
            continue;
        }
        // Then a move, accepted as the entry left it; a chart's scene needs
        // it to know its target.
        QDragMoveEvent qDragMove(p, Qt::CopyAction, pMime, Qt::LeftButton, Qt::NoModifier);
        qDragMove.setDropAction(qEnter.dropAction());
        qDragMove.setAccepted(true);
        QCoreApplication::sendEvent(w, &qDragMove);
        if (!qDragMove.isAccepted())
            return false;
        QDropEvent qDrop(p, Qt::CopyAction, pMime, Qt::LeftButton, Qt::NoModifier);
        qDrop.setAccepted(false);
        QCoreApplication::sendEvent(w, &qDrop);
        return qDrop.isAccepted();
    }
    return false;
}

} // namespace WindowDrop
