#pragma once
// Counts the paint events a widget receives while the counter lives.
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

class CPaintCounter : public QObject
{
public:
    explicit CPaintCounter(QWidget* pWidget) : m_pWidget(pWidget)
    {
        if (m_pWidget)
            m_pWidget->installEventFilter(this);
    }
    ~CPaintCounter() override
    {
        if (m_pWidget)
            m_pWidget->removeEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (pEvent->type() == QEvent::Paint)
            ++m_nPaints;
        return false;
    }
    QPointer<QWidget> m_pWidget;
    int m_nPaints = 0;
};
