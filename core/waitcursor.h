#pragma once
// The application-wide wait cursor for the time of a piece of work, when
// there is a screen to show it on. The pending events are processed once so
// that it shows before the work starts.

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>

class CWaitCursor
{
public:
    CWaitCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            m_bSet = true;
        }
        QCoreApplication::processEvents();
    }
    ~CWaitCursor() { Restore(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    void Restore()
    {
        if (m_bSet)
            QGuiApplication::restoreOverrideCursor();
        m_bSet = false;
    }

private:
    bool m_bSet = false;
};
