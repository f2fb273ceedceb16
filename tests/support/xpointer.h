#pragma once
// Pointer strokes sent through the X server, as a user's hand makes them:
// xdotool's XTest events, so that they take the road the window system's
// own events take (queued by the server, read and compressed by Qt's xcb
// plug-in) and not a road posted straight to a widget. The events are
// handled while the stroke runs.
//
//   XPointer::MoveTo(qDrawer.mapToGlobal(c));
//   XPointer::SStroke q;            // Ctrl + right button, 25 moves of 2 px
//   q.qStep = QPoint(2, 0);
//   QVERIFY(XPointer::Drag(q));
#include <QPoint>
#include <QString>
#include <QStringList>

namespace XPointer {

// Whether strokes can be sent: a display and xdotool on the path.
bool Available();

// The pointer put at the point of the screen, the events up to then handled.
bool MoveTo(const QPoint& qGlobal);

// A click of the button at the point of the screen, returned from as soon
// as the X server has it and with no event handled: the next event loop to
// run (a wait the program runs, say) is the one that answers it.
bool ClickUnhandled(const QPoint& qGlobal, int nButton = 1);

// A click of the button where the pointer is (pressed and let go), the
// events up to then handled; false when xdotool could not run it.
bool Click(int nButton = 1, int nSettleMs = 200);

// One stroke: the pointer moved to the point of the screen and the button
// pressed there at once, held nHoldMs (0: xdotool's click) and let go; the
// events handled while it runs and nSettleMs more.
bool ClickAt(const QPoint& qGlobal, int nButton = 1, int nHoldMs = 0, int nSettleMs = 0);

// A click made ready before the moment it is sent: the sender is started
// at once, and Send hands it the point and returns; the events are handled
// by the next event loop to run. A process that forks copies its page
// tables and takes a fault at each page it writes next, so a large one
// (an import of many zones) starts the sender before it grows.
class CReadyClick
{
public:
    explicit CReadyClick(int nButton = 1);
    ~CReadyClick();
    CReadyClick(const CReadyClick&) = delete;
    CReadyClick& operator=(const CReadyClick&) = delete;

    // The pointer moved to the point of the screen and the button clicked
    // there; false when the sender did not start or was sent already.
    bool Send(const QPoint& qGlobal);
    // Waits up to nMs for the sender to end; true when it clicked.
    bool Finished(int nMs);

private:
    class QProcess* m_pProcess = nullptr;
    bool m_bSent = false;
};

// A drag from where the pointer is: the keys held down, the button pressed,
// nMoves moves by qStep each nStepMs apart, the button and keys let go.
struct SStroke
{
    QStringList qKeys = {"ctrl"};
    int nButton = 3;
    int nMoves = 25;
    QPoint qStep = QPoint(0, 2);
    int nStepMs = 68;
};

// Sends the stroke and handles events until it ended and nSettleMs more
// went by; false when xdotool could not run it.
bool Drag(const SStroke& qStroke, int nSettleMs = 300);

} // namespace XPointer
