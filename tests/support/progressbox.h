#pragma once
// The progress box of a running command; null when none is open. A dialog is
// a window whatever its parent (a window's child or a box of its own), so it
// is among the top-level widgets: a search of every window's widgets for it
// took a few milliseconds each time, counted in the rounds of the command
// it watched.
#include <QApplication>
#include <QProgressDialog>
#include <QWidget>

inline QProgressDialog* OpenProgressBox()
{
    for (QWidget* pTop : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<QProgressDialog*>(pTop))
            return p;
    return nullptr;
}
