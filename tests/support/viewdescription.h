#pragma once
// The 3-D views of a main window as text, for comparing arrangements.
#include "mainwindow/mainwindow.h"
#include "render/viewer/oglviewer.h"

#include <QStringList>

// (view id:view number:key) of every 3-D view in the window's order, then
// "a" and the active key, then "c" and the key counter.
inline QStringList DescribeViews(const CMainWindow& qWindow)
{
    QStringList q;
    for (const COglViewer* p : qWindow.GetViewers())
        q << QString("%1:%2:%3").arg(p->GetViewId()).arg(p->GetViewNumber()).arg(p->GetViewKey());
    q << QString("a%1").arg(qWindow.GetActiveViewerKey()) << QString("c%1").arg(qWindow.GetNextViewerKey());
    return q;
}
