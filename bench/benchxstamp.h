#pragma once
// When the X server made the pointer events the window handles, on the
// benches' clock (BenchWindow::Now, the monotonic clock): the server stamps
// each event in milliseconds of its own clock, which for Xvfb is the
// monotonic one, so an event's stamp is the moment its XTest request
// reached the server. That is where a user's wait for a stroke begins;
// starting the sender (xdotool) before it is not part of it.
//
//   BenchXStamp::CEvents q;             // watches the application's events
//   q.Arm(QEvent::MouseButtonRelease);  // the first of that kind from now
//   const double t = BenchWindow::Now();
//   XPointer::Click(1, 0);
//   q.Sent(t);                          // its making, or t if unknown
#include "bench/benchwindow.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputEvent>
#include <QObject>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace BenchXStamp {

class CEvents : public QObject
{
public:
    CEvents() { QCoreApplication::instance()->installEventFilter(this); }
    ~CEvents() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Watches for the first event of one of those kinds from now on.
    void Arm(std::initializer_list<QEvent::Type> qTypes)
    {
        m_qTypes.assign(qTypes.begin(), qTypes.end());
        m_dHandled = -1.0;
        m_dMade = -1.0;
    }
    void Arm(QEvent::Type eType) { Arm({eType}); }

    // When the first such event was handled (-1: none yet).
    double Handled() const { return m_dHandled; }

    // When the server made it: from its stamp when that is on the
    // monotonic clock and not before dStarted (the moment the sender was
    // started), else dStarted itself. bStamped tells which.
    double Sent(double dStarted, bool* pStamped = nullptr) const
    {
        const bool bStamped = m_dMade >= dStarted - 0.002 && m_dMade <= m_dHandled;
        if (pStamped)
            *pStamped = bStamped;
        return bStamped ? m_dMade : dStarted;
    }

protected:
    bool eventFilter(QObject*, QEvent* pEvent) override
    {
        if (m_dHandled >= 0)
            return false;
        bool bWatched = false;
        for (QEvent::Type e : m_qTypes)
            bWatched = bWatched || pEvent->type() == e;
        if (!bWatched)
            return false;
        const double dNow = BenchWindow::Now();
        m_dHandled = dNow;
        // The server's milliseconds wrap at 2^32: the age of the stamp is
        // the difference in that ring.
        const auto nNow = std::uint32_t(std::uint64_t(dNow * 1000.0));
        const std::uint32_t nAge = nNow - std::uint32_t(static_cast<QInputEvent*>(pEvent)->timestamp());
        m_dMade = nAge < 60000u ? dNow - 1e-3 * double(nAge) : -1.0;
        return false;
    }

private:
    std::vector<QEvent::Type> m_qTypes;
    double m_dHandled = -1.0;
    double m_dMade = -1.0;
};

} // namespace BenchXStamp
