#pragma once
// The progress box of a running command, wherever it is parented (a
// window's child or a top-level box); null when none is open.
#include <QApplication>
#include <QProgressDialog>
#include <QWidget>

inline QProgressDialog* OpenProgressBox()
{
    for (QWidget* pTop : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<QProgressDialog*>(pTop))
            return p;
        if (auto* p = pTop->findChild<QProgressDialog*>())
            return p;
    }
    return nullptr;
}
