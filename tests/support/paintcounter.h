#pragma once
// Counts the paint events a widget receives while the counter lives, and
// calls m_fPainted, when set, as each comes (before the widget paints).
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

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
        if (pEvent->type() == QEvent::Paint) {
            ++m_nPaints;
            if (m_fPainted)
                m_fPainted();
        }
        return false;
    }
    QPointer<QWidget> m_pWidget;
    int m_nPaints = 0;
    std::function<void()> m_fPainted;
};
