// Multiple-handle sliders: lanes and placement, range widening and clamping,
// the kinds' signals, and mouse drags (neighbours, range ends, whole
// numbers, inverted layouts, signal suppression, the end of a drag).

#include "docks/multiplehandleslider.h"
#include "docks/sliderhandle.h"

#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// A slider 216 pixels long and 16 thick, shown inside a wider window so that
// the cursor can leave the slider by up to 200 pixels at either end and
// still move within the window.
template <class T = CMultipleHandleSlider, class... Args>
std::unique_ptr<T> MakeSlider(Qt::Orientation eOrientation, bool bInverted, Args... args)
{
    // The window has no parent and deletes itself on closing. It is also the slider's parent, so
    // the slider must go first: the unique_ptr destroys it, its destroyed signal closes the
    // window, and the window then frees itself. Closing the window earlier would delete the slider
    // behind the unique_ptr's back.
    auto pWindow = new QWidget;
    pWindow->setAttribute(Qt::WA_DeleteOnClose);
    pWindow->resize(616, 616);
    // The arguments stand before the parent: CMultipleHandleSlider takes a handle count there,
    // while CRangeSlider and CRangeCurrentSlider are made with the parent alone.
    auto pSlider = std::make_unique<T>(args..., pWindow);
    QObject::connect(pSlider.get(), &QObject::destroyed, pWindow, &QWidget::close);
    pSlider->setOrientation(eOrientation);
    // The slider starts 200 pixels into the window along its axis, and 200 + 216 + 200 gives the
    // window's 616. The expected positions in the tests rest on the length 216 and on handles 16
    // pixels wide, so changing either means working them out again.
    pSlider->setGeometry(eOrientation == Qt::Horizontal ? QRect(200, 300, 216, 16) : QRect(300, 200, 16, 216));
    pSlider->SetInverted(bInverted);
    pWindow->show();
    // QVERIFY returns without a value and can't be used in a function that returns a slider, so a
    // window that doesn't appear gives a warning and the test goes on.
    if (!QTest::qWaitForWindowExposed(pWindow))
        qWarning("slider window not exposed");
    return pSlider;
}

std::unique_ptr<CMultipleHandleSlider> MakeHorizontal(qint64 nHandles)
{
    return MakeSlider(Qt::Horizontal, false, nHandles);
}

// Position along the slider's axis, across the middle of its thickness.
QPoint Along(const CMultipleHandleSlider& qSlider, int nPos)
{
    // The position is in the slider's own coordinates and may lie outside it: -150 is at 50 in the
    // window and 350 is at 550, both still within its 616 pixels.
    return qSlider.orientation() == Qt::Horizontal ? QPoint(nPos, 8) : QPoint(8, nPos);
}

// The cursor goes to the handle's middle first, as a user's would.
void PressHandle(CMultipleHandleSlider& qSlider, qint64 nIndex)
{
    // The handle is 16 by 16, so it is held at its centre. The offset of 8 between cursor and
    // handle edge enters all values expected from drags.
    QTest::mouseMove(qSlider.GetHandle(nIndex), QPoint(8, 8));
    QTest::mousePress(qSlider.GetHandle(nIndex), Qt::LeftButton, {}, QPoint(8, 8));
}

void MoveTo(CMultipleHandleSlider& qSlider, int nPos)
{
    // The move is aimed at the slider, not at the pressed handle, so the position doesn't shift as
    // the handle travels.
    QTest::mouseMove(&qSlider, Along(qSlider, nPos));
}

void Drag(CMultipleHandleSlider& qSlider, qint64 nIndex, int nPos)
{
    // Press, a single move and a release at the same place: the move sets the value, and the
    // release adds no travel.
    PressHandle(qSlider, nIndex);
    MoveTo(qSlider, nPos);
    QTest::mouseRelease(&qSlider, Qt::LeftButton, {}, Along(qSlider, nPos));
}

QList<double> Values(const CMultipleHandleSlider& qSlider)
{
    QList<double> qValues;
    for (qint64 nIndex = 0; nIndex < qSlider.GetHandleCount(); ++nIndex)
        qValues << qSlider.GetValue(nIndex);
    return qValues;
}
} // namespace

// Tests that use the mouse build a shown slider through MakeSlider, while several others need just
// values and signals and keep a plain slider on the stack. No state is shared between them.
class TestMultipleHandleSlider : public QObject
{
    Q_OBJECT

private slots:
    void newSlidersSpreadTheirHandles()
    {
        // New handles are spread evenly over 0 to 100, which gives steps of 50 for three. A single
        // handle has no gap to divide and starts at the minimum.
        QCOMPARE(Values(CSingleSlider()), QList<double>{0.0});
        QCOMPARE(Values(CRangeSlider()), (QList<double>{0.0, 100.0}));
        QCOMPARE(Values(CRangeCurrentSlider()), (QList<double>{0.0, 50.0, 100.0}));
        const CRangeSlider qSlider;
        // Reading with an index outside the handles still gives a value, here 0.0 and 100.0,
        // whereas SetValue ignores such an index.
        QCOMPARE(qSlider.GetValue(-1), 0.0);
        QCOMPARE(qSlider.GetValue(2), 100.0);
    }

    void handleLooks()
    {
        CSingleSlider qSlider;
        CSliderHandle* pHandle = qSlider.GetHandle(0);
        QCOMPARE(pHandle->size(), QSize(16, 16));
        QVERIFY(!pHandle->pixmap(Qt::ReturnByValue).isNull());
        QCOMPARE(pHandle->pixmap(Qt::ReturnByValue).size(), QSize(16, 16));
        // The tool tip shows six significant digits, rounded, and no trailing zeros: 0.1234567
        // becomes 0.123457 and 25 stays 25.
        qSlider.SetValue(0, 0.1234567);
        QCOMPARE(pHandle->toolTip(), QString("0.123457"));
        qSlider.SetValue(0, 25);
        QCOMPARE(pHandle->toolTip(), QString("25"));
    }

    // Each handle runs in its own lane of a two-handle slider 216 pixels long.
    void lanes_data()
    {
        QTest::addColumn<int>("nOrientation");
        QTest::addColumn<bool>("bInverted");
        QTest::addColumn<int>("nIndex");
        QTest::addColumn<double>("dValue");
        QTest::addColumn<int>("nPos");

        const int H = Qt::Horizontal;
        const int V = Qt::Vertical;
        // Two handles of 16 pixels leave 216 - 32 = 184 pixels of travel. The first handle's left
        // edge runs from 0 to 184 and the last one's from 16 to 200, so at equal values they stand
        // side by side and neither covers the other.
        QTest::newRow("first at minimum") << H << false << 0 << 0.0 << 0;
        QTest::newRow("first at maximum") << H << false << 0 << 100.0 << 184;
        QTest::newRow("last at minimum") << H << false << 1 << 0.0 << 16;
        QTest::newRow("last at maximum") << H << false << 1 << 100.0 << 200;
        QTest::newRow("first at middle") << H << false << 0 << 50.0 << 92;
        // 0.9 percent of 184 is 1.656, and the fraction is dropped, not rounded up to 2.
        QTest::newRow("travel truncated") << H << false << 0 << 0.9 << 1;
        // Inversion mirrors the position: 216 - 16 - 0 = 200 for the first handle at the minimum,
        // and 216 - 16 - 200 = 0 for the last at the maximum.
        QTest::newRow("inverted, first at minimum") << H << true << 0 << 0.0 << 200;
        QTest::newRow("inverted, last at maximum") << H << true << 1 << 100.0 << 0;
        QTest::newRow("vertical, first at minimum") << V << true << 0 << 0.0 << 200;
        QTest::newRow("vertical, last at maximum") << V << true << 1 << 100.0 << 0;
        // Widget coordinates grow downwards, so a vertical slider that isn't inverted has its
        // maximum at the bottom.
        QTest::newRow("vertical, upright, last at maximum") << V << false << 1 << 100.0 << 200;
    }

    void lanes()
    {
        QFETCH(int, nOrientation);
        QFETCH(bool, bInverted);
        QFETCH(int, nIndex);
        QFETCH(double, dValue);
        QFETCH(int, nPos);
        auto pSlider = MakeSlider(Qt::Orientation(nOrientation), bInverted, qint64(2));
        pSlider->SetValue(nIndex, dValue);
        const QPoint qPos = pSlider->GetHandle(nIndex)->pos();
        // The coordinate across the slider stays 0, as the handle is as thick as the slider.
        QCOMPARE(qPos, nOrientation == Qt::Horizontal ? QPoint(nPos, 0) : QPoint(0, nPos));
    }

    void resizeAndInversionReplaceHandles()
    {
        auto pSlider = MakeHorizontal(2);
        // No value is set after the resize or the inversion, so both have to place the handles
        // themselves. The last handle moves to 416 - 16 = 400; inversion then swaps the ends.
        pSlider->resize(416, 16);
        QCOMPARE(pSlider->GetHandle(1)->pos(), QPoint(400, 0));
        pSlider->SetInverted(true);
        QCOMPARE(pSlider->GetHandle(0)->pos(), QPoint(400, 0));
        QCOMPARE(pSlider->GetHandle(1)->pos(), QPoint(0, 0));
    }

    // SetValue widens a free range at the outer handles, clamps otherwise,
    // and reports only a value it had to clamp.
    void setValue_data()
    {
        QTest::addColumn<int>("nHandles");
        QTest::addColumn<bool>("bFixed");
        QTest::addColumn<bool>("bBlocked");
        QTest::addColumn<int>("nIndex");
        QTest::addColumn<double>("dValue");
        QTest::addColumn<double>("dMinimum");
        QTest::addColumn<double>("dMaximum");
        QTest::addColumn<double>("dPlaced");
        QTest::addColumn<bool>("bSignal");

        // In a free range an outer handle moves its own end only: the first may lower the minimum
        // and the last may raise the maximum. Past the opposite end it is clamped like a middle
        // handle, so the first one set to 150 stays at 100.
        QTest::newRow("first below, free") << 2 << false << false << 0 << -5.0 << -5.0 << 100.0 << -5.0 << false;
        QTest::newRow("first below, fixed") << 2 << true << false << 0 << -5.0 << 0.0 << 100.0 << 0.0 << true;
        // Blocking withholds the signal and nothing else; the value is clamped to 0 all the same.
        QTest::newRow("first below, fixed, blocked") << 2 << true << true << 0 << -5.0 << 0.0 << 100.0 << 0.0 << false;
        QTest::newRow("last above, free") << 2 << false << false << 1 << 150.0 << 0.0 << 150.0 << 150.0 << false;
        QTest::newRow("first above, free") << 2 << false << false << 0 << 150.0 << 0.0 << 100.0 << 100.0 << true;
        QTest::newRow("last below, free") << 2 << false << false << 1 << -5.0 << 0.0 << 100.0 << 0.0 << true;
        QTest::newRow("middle above, free") << 3 << false << false << 1 << 150.0 << 0.0 << 100.0 << 100.0 << true;
        QTest::newRow("middle inside") << 3 << false << false << 1 << 40.0 << 0.0 << 100.0 << 40.0 << false;
        // A single handle is first and last at once and can therefore widen the range at both
        // ends.
        QTest::newRow("single below, free") << 1 << false << false << 0 << -5.0 << -5.0 << 100.0 << -5.0 << false;
        QTest::newRow("single above, free") << 1 << false << false << 0 << 150.0 << 0.0 << 150.0 << 150.0 << false;
        QTest::newRow("single above, fixed") << 1 << true << false << 0 << 150.0 << 0.0 << 100.0 << 100.0 << true;
        // Values that aren't finite never become an end of the range, not even a free one. NaN and
        // minus infinity both put the first handle at the minimum and are reported as clamped.
        QTest::newRow("not a number") << 2 << false << false << 0 << std::nan("") << 0.0 << 100.0 << 0.0 << true;
        QTest::newRow("infinite, free") << 2 << false << false << 0 << -HUGE_VAL << 0.0 << 100.0 << 0.0 << true;
    }

    void setValue()
    {
        QFETCH(int, nHandles);
        QFETCH(bool, bFixed);
        QFETCH(bool, bBlocked);
        QFETCH(int, nIndex);
        QFETCH(double, dValue);
        QFETCH(double, dMinimum);
        QFETCH(double, dMaximum);
        QFETCH(double, dPlaced);
        QFETCH(bool, bSignal);
        auto pSlider = MakeHorizontal(nHandles);
        // Both flags have to be set before SetValue, which decides there and then whether to
        // widen, clamp or report.
        pSlider->m_bFixedRange = bFixed;
        pSlider->m_bSignalsBlocked = bBlocked;
        QSignalSpy qSpy(pSlider.get(), &CMultipleHandleSlider::HandleChanged);
        pSlider->SetValue(nIndex, dValue);
        QCOMPARE(pSlider->GetMinimum(), dMinimum);
        QCOMPARE(pSlider->GetMaximum(), dMaximum);
        QCOMPARE(pSlider->GetValue(nIndex), dPlaced);
        QCOMPARE(qSpy.size(), bSignal ? 1 : 0);
        if (bSignal)
        {
            QCOMPARE(qSpy.first().at(0).toLongLong(), qint64(nIndex));
            const double dReported = qSpy.first().at(1).toDouble();
            // The signal carries the value asked for, not the one placed: with a fixed range -5 is
            // reported while the handle stands at 0. NaN is unequal to itself and needs its own
            // test.
            QVERIFY(dReported == dValue || (std::isnan(dValue) && std::isnan(dReported)));
        }
        // Handle positions stay on the slider.
        for (qint64 n = 0; n < nHandles; ++n)
            QVERIFY(pSlider->rect().contains(pSlider->GetHandle(n)->geometry()));
    }

    void setValueIgnoresBadIndex()
    {
        auto pSlider = MakeHorizontal(2);
        QSignalSpy qSpy(pSlider.get(), &CMultipleHandleSlider::HandleChanged);
        // Both values lie outside the range, so an index wrongly taken for the nearest handle
        // would show as a widened minimum or maximum.
        pSlider->SetValue(-1, -50);
        pSlider->SetValue(2, 500);
        QCOMPARE(Values(*pSlider), (QList<double>{0.0, 100.0}));
        QCOMPARE(pSlider->GetMinimum(), 0.0);
        QCOMPARE(pSlider->GetMaximum(), 100.0);
        QVERIFY(qSpy.isEmpty());
    }

    void kindsMapHandleSignals()
    {
        CRangeCurrentSlider qThree;
        QSignalSpy qMin(&qThree, &CRangeCurrentSlider::MinValueChanged);
        QSignalSpy qCur(&qThree, &CRangeCurrentSlider::CurValueChanged);
        QSignalSpy qMax(&qThree, &CRangeCurrentSlider::MaxValueChanged);
        // The first call is clamped to 100 and reported as 150; the second lies inside the range
        // and is silent, which leaves one signal.
        qThree.SetValue(1, 150);
        qThree.SetValue(1, 40);
        QCOMPARE(qCur.size(), 1);
        QCOMPARE(qCur.first().first().toDouble(), 150.0);
        QCOMPARE(qThree.GetValue(1), 40.0);
        // With a free range -5 and 120 would widen it without a signal; the fixed range makes both
        // outer handles clamp and report.
        qThree.m_bFixedRange = true;
        qThree.SetValue(0, -5);
        qThree.SetValue(2, 120);
        QCOMPARE(qMin.size(), 1);
        QCOMPARE(qMin.first().first().toDouble(), -5.0);
        QCOMPARE(qMax.size(), 1);
        QCOMPARE(qMax.first().first().toDouble(), 120.0);
        // The count is still 1: the outer handles' changes don't reach the middle handle's signal.
        QCOMPARE(qCur.size(), 1);

        CRangeSlider qTwo;
        qTwo.m_bFixedRange = true;
        QSignalSpy qTwoMin(&qTwo, &CRangeSlider::MinValueChanged);
        QSignalSpy qTwoMax(&qTwo, &CRangeSlider::MaxValueChanged);
        qTwo.SetValue(0, -5);
        qTwo.SetValue(1, 105);
        QCOMPARE(qTwoMin.size(), 1);
        QCOMPARE(qTwoMin.first().first().toDouble(), -5.0);
        QCOMPARE(qTwoMax.size(), 1);
        QCOMPARE(qTwoMax.first().first().toDouble(), 105.0);

        CSingleSlider qOne;
        qOne.m_bFixedRange = true;
        QSignalSpy qChanged(&qOne, &CSingleSlider::Changed);
        qOne.SetValue(0, 101);
        QCOMPARE(qChanged.size(), 1);
        QCOMPARE(qChanged.first().first().toDouble(), 101.0);
    }

    void setRangeRejectsEmptyReversedAndInfinite_data()
    {
        QTest::addColumn<double>("dMinimum");
        QTest::addColumn<double>("dMaximum");
        // A range of zero width has no scale by which a value could be turned into a position.
        QTest::newRow("empty") << 5.0 << 5.0;
        QTest::newRow("reversed") << 7.0 << 3.0;
        QTest::newRow("not a number") << std::nan("") << 3.0;
        QTest::newRow("infinite") << -HUGE_VAL << 3.0;
    }

    void setRangeRejectsEmptyReversedAndInfinite()
    {
        QFETCH(double, dMinimum);
        QFETCH(double, dMaximum);
        CRangeCurrentSlider qSlider;
        // 30 isn't where a new middle handle stands, so a rejected range that spread the handles
        // again would show as 50.
        qSlider.SetValue(1, 30);
        qSlider.SetRange(dMinimum, dMaximum);
        QCOMPARE(qSlider.GetMinimum(), 0.0);
        QCOMPARE(qSlider.GetMaximum(), 100.0);
        QCOMPARE(Values(qSlider), (QList<double>{0.0, 30.0, 100.0}));
    }

    // Narrowing moves stored values to the nearer end for good, silently.
    void narrowingRangeClampsSilently()
    {
        CRangeCurrentSlider qSlider;
        QSignalSpy qSpy(&qSlider, &CMultipleHandleSlider::HandleChanged);
        // 0 moves up to 20 and 100 down to 80, while 50 already fits. The old values aren't kept,
        // so the wider range set next doesn't bring them back.
        qSlider.SetRange(20, 80);
        QCOMPARE(Values(qSlider), (QList<double>{20.0, 50.0, 80.0}));
        qSlider.SetRange(0, 100);
        QCOMPARE(Values(qSlider), (QList<double>{20.0, 50.0, 80.0}));
        QVERIFY(qSpy.isEmpty());
    }

    // On a 216-pixel two-handle slider the first handle's value is
    // 100 · (x − 8) / 184 for cursor x, the last handle's 100 · (x − 24) / 184.
    void dragFollowsCursorAndEndsOnce()
    {
        auto pSlider = MakeHorizontal(2);
        QSignalSpy qChanged(pSlider.get(), &CMultipleHandleSlider::HandleChanged);
        QSignalSpy qReleased(pSlider.get(), &CMultipleHandleSlider::HandleReleased);
        PressHandle(*pSlider, 0);
        // 100 · (100 - 8) / 184 = 50, with the handle's left edge at 100 - 8 = 92. The move to 54
        // gives 100 · 46 / 184 = 25.
        MoveTo(*pSlider, 100);
        QCOMPARE(pSlider->GetValue(0), 50.0);
        QCOMPARE(pSlider->GetHandle(0)->pos(), QPoint(92, 0));
        MoveTo(*pSlider, 54);
        // Two moves, two signals: pressing the handle doesn't report a change by itself.
        QCOMPARE(qChanged.size(), 2);
        QCOMPARE(qChanged.at(0).at(1).toDouble(), 50.0);
        QCOMPARE(qChanged.last().at(0).toLongLong(), qint64(0));
        QCOMPARE(qChanged.last().at(1).toDouble(), 25.0);
        QVERIFY(qReleased.isEmpty());

        // Any button ends the drag; the release reaches no widget, or the
        // slider would also report its still marked handle.
        QTest::mouseRelease(pSlider.get(), Qt::RightButton, {}, QPoint(54, 8));
        QCOMPARE(qReleased.size(), 1);
        // The end of a drag is reported with the index -1, not with the handle that was dragged.
        QCOMPARE(qReleased.first().first().toLongLong(), qint64(-1));

        // Nothing follows the cursor any more.
        MoveTo(*pSlider, 150);
        QCOMPARE(pSlider->GetValue(0), 25.0);
        QCOMPARE(qChanged.size(), 2);

        // The slider's own release (a press beside the handles) lets go of
        // the handle that the drag left marked, once.
        QTest::mousePress(pSlider.get(), Qt::LeftButton, {}, QPoint(150, 8));
        QTest::mouseRelease(pSlider.get(), Qt::LeftButton, {}, QPoint(150, 8));
        QTest::mousePress(pSlider.get(), Qt::LeftButton, {}, QPoint(150, 8));
        QTest::mouseRelease(pSlider.get(), Qt::LeftButton, {}, QPoint(150, 8));
        // One signal came from the end of the drag and one, with index 0, from the first release
        // on the slider. The second press and release finds no marked handle and adds none.
        QCOMPARE(qReleased.size(), 2);
        QCOMPARE(qReleased.last().first().toLongLong(), qint64(0));
    }

    void dragReleasedOverAnotherWidget()
    {
        auto pSlider = MakeHorizontal(2);
        // A window of its own, not a child of the slider's: the drag has to notice a release
        // wherever in the application it happens, and with any button.
        QWidget qOther;
        qOther.resize(50, 50);
        qOther.show();
        QVERIFY(QTest::qWaitForWindowExposed(&qOther));
        QSignalSpy qReleased(pSlider.get(), &CMultipleHandleSlider::HandleReleased);
        PressHandle(*pSlider, 1);
        QTest::mouseMove(&qOther, QPoint(10, 10));
        QTest::mouseRelease(&qOther, Qt::MiddleButton, {}, QPoint(10, 10));
        QCOMPARE(qReleased.size(), 1);
        QCOMPARE(qReleased.first().first().toLongLong(), qint64(-1));
    }

    // Neighbours and range ends stop a drag, also with the cursor far off.
    void dragStopsAtNeighboursAndEnds()
    {
        auto pSlider = MakeHorizontal(2);
        // With the last handle at 40, the first has a neighbour to run into well before the end of
        // the range.
        pSlider->SetValue(1, 40);
        QSignalSpy qChanged(pSlider.get(), &CMultipleHandleSlider::HandleChanged);
        PressHandle(*pSlider, 0);
        // The cursor alone would mean 100 · (340 - 8) / 184, about 180; the neighbour holds the
        // value at 40.
        MoveTo(*pSlider, 340);
        MoveTo(*pSlider, 350); // reported again although held at the neighbour
        QTest::mouseRelease(pSlider.get(), Qt::LeftButton, {}, QPoint(350, 8));
        QCOMPARE(pSlider->GetValue(0), 40.0);
        QCOMPARE(qChanged.size(), 2);
        QCOMPARE(qChanged.last().at(1).toDouble(), 40.0);
        // The range is free here, yet a drag doesn't widen it as SetValue would: the cursor stands
        // for about -86 and the handle stops at 0.
        Drag(*pSlider, 0, -150);
        QCOMPARE(pSlider->GetValue(0), 0.0);
        pSlider->SetValue(0, 30);
        // Now the first handle is the obstacle: the last one stops at 30 on its way down. Dragged
        // the other way it ends at the maximum, 100.
        Drag(*pSlider, 1, -150);
        QCOMPARE(pSlider->GetValue(1), 30.0);
        Drag(*pSlider, 1, 350);
        QCOMPARE(pSlider->GetValue(1), 100.0);
    }

    // SetValue may put the middle handle above the last; a drag then clamps
    // against the values as they stand.
    void dragAfterOutOfOrderValues()
    {
        auto pSlider = MakeSlider<CRangeCurrentSlider>(Qt::Horizontal, false);
        // SetValue checks a value against the range, not against the neighbours, so the values may
        // end up as 0, 90, 60.
        pSlider->SetValue(1, 90);
        pSlider->SetValue(2, 60);
        QCOMPARE(Values(*pSlider), (QList<double>{0.0, 90.0, 60.0}));
        // The last handle may not go below its neighbour's 90, so a drag to the left raises it
        // from 60 to 90.
        Drag(*pSlider, 2, -150);
        QCOMPARE(pSlider->GetValue(2), 90.0);
        pSlider->SetValue(2, 60);
        // The mirror case: the middle handle may not exceed the last one's 60 and drops from 90 to
        // 60, although the cursor goes right.
        Drag(*pSlider, 1, 350);
        QCOMPARE(pSlider->GetValue(1), 60.0);
    }

    // Range -10 … 8.4 on 184 pixels of travel: 0.1 per pixel.
    void integerDrag_data()
    {
        QTest::addColumn<bool>("bInteger");
        QTest::addColumn<int>("nPos");
        QTest::addColumn<double>("dValue");
        // -10 + 0.1 · (145 - 8) = 3.7, which becomes 3. For 83 the result is -2.5 and becomes -2,
        // so whole numbers are cut towards zero; rounding down would give -3.
        QTest::newRow("3.7") << true << 145 << 3.0;
        QTest::newRow("-2.5") << true << 83 << -2.0;
        QTest::newRow("3.7, not whole") << false << 145 << 3.7;
    }

    void integerDrag()
    {
        QFETCH(bool, bInteger);
        QFETCH(int, nPos);
        QFETCH(double, dValue);
        auto pSlider = MakeHorizontal(2);
        pSlider->SetRange(-10, 8.4);
        // Keeps the last handle at the maximum, which leaves the first one the whole range to move
        // in.
        pSlider->SetValue(1, 8.4);
        pSlider->m_bIntegerValue = bInteger;
        QSignalSpy qChanged(pSlider.get(), &CMultipleHandleSlider::HandleChanged);
        Drag(*pSlider, 0, nPos);
        // Steps of 0.1 aren't exact in binary, hence the tolerance. The signal must carry the
        // value as stored, after any cut to a whole number.
        QVERIFY(std::fabs(pSlider->GetValue(0) - dValue) < 1e-9);
        QCOMPARE(qChanged.last().at(1).toDouble(), pSlider->GetValue(0));
    }

    // The minimum at the right or bottom end: moving towards the start of
    // the axis raises the value.
    void invertedDrag_data()
    {
        QTest::addColumn<int>("nOrientation");
        QTest::addColumn<int>("nIndex");
        QTest::addColumn<int>("nPos");
        QTest::addColumn<double>("dValue");
        // Mirror the cursor first, then apply the usual formula: 216 - 116 = 100 gives 100 · 92 /
        // 184 = 50. For the last handle 216 - 54 = 162 gives 100 · (162 - 24) / 184 = 75, and for
        // the vertical one 216 - 162 = 54 gives 25.
        QTest::newRow("horizontal, first") << int(Qt::Horizontal) << 0 << 116 << 50.0;
        QTest::newRow("horizontal, last") << int(Qt::Horizontal) << 1 << 54 << 75.0;
        QTest::newRow("vertical, first") << int(Qt::Vertical) << 0 << 162 << 25.0;
    }

    void invertedDrag()
    {
        QFETCH(int, nOrientation);
        QFETCH(int, nIndex);
        QFETCH(int, nPos);
        QFETCH(double, dValue);
        auto pSlider = MakeSlider(Qt::Orientation(nOrientation), true, qint64(2));
        Drag(*pSlider, nIndex, nPos);
        QCOMPARE(pSlider->GetValue(nIndex), dValue);
    }

    void blockedDragIsSilent()
    {
        auto pSlider = MakeSlider<CRangeSlider>(Qt::Horizontal, false);
        // This is the slider's own flag, not QObject::blockSignals. The drag still moves the value
        // to 50; what stops are the general signals and the range slider's own MinValueChanged.
        pSlider->m_bSignalsBlocked = true;
        QSignalSpy qChanged(pSlider.get(), &CMultipleHandleSlider::HandleChanged);
        QSignalSpy qReleased(pSlider.get(), &CMultipleHandleSlider::HandleReleased);
        QSignalSpy qMin(pSlider.get(), &CRangeSlider::MinValueChanged);
        Drag(*pSlider, 0, 100);
        QCOMPARE(pSlider->GetValue(0), 50.0);
        // The slider's own release stays silent too.
        QTest::mouseClick(pSlider.get(), Qt::LeftButton, {}, QPoint(150, 8));
        QVERIFY(qChanged.isEmpty());
        QVERIFY(qReleased.isEmpty());
        QVERIFY(qMin.isEmpty());
    }

    void doubleClickZoomsToHandles()
    {
        auto pSlider = MakeHorizontal(2);
        QSignalSpy qChanged(pSlider.get(), &CMultipleHandleSlider::HandleChanged);
        pSlider->SetValue(0, 10);
        pSlider->SetValue(1, 60);
        // The range shrinks to the outer handles' values, 10 to 60. The last handle then stands at
        // the maximum, with its left edge at 200.
        QTest::mouseDClick(pSlider->GetHandle(0), Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(pSlider->GetMinimum(), 10.0);
        QCOMPARE(pSlider->GetMaximum(), 60.0);
        QCOMPARE(pSlider->GetHandle(1)->pos(), QPoint(200, 0));
        // A second double-click changes nothing, since the range already fits the handles.
        QTest::mouseDClick(pSlider->GetHandle(1), Qt::LeftButton, {}, QPoint(8, 8));
        QCOMPARE(pSlider->GetMinimum(), 10.0);
        QCOMPARE(pSlider->GetMaximum(), 60.0);

        // On the slider beside the handles too.
        pSlider->SetValue(0, 20);
        // The spot is clear of both handles: in the range 10 to 60 the value 20 puts the first one
        // at 36 to 52, and the last one starts at 200.
        QTest::mouseDClick(pSlider.get(), Qt::LeftButton, {}, QPoint(100, 8));
        QCOMPARE(pSlider->GetMinimum(), 20.0);
        // Zooming changes the range and not the handles' values, so no change is reported.
        QVERIFY(qChanged.isEmpty());

        // Handles together, a fixed range or another button: nothing.
        pSlider->SetValue(0, 30);
        pSlider->SetValue(1, 30);
        // Both handles at 30 would make a range of zero width, so 20 to 60 stays.
        pSlider->FitRangeToHandles();
        QCOMPARE(pSlider->GetMinimum(), 20.0);
        QCOMPARE(pSlider->GetMaximum(), 60.0);
        // With the last handle at 40 a fit would lower the maximum to 40; that it stays 60 shows
        // first the fixed range and then the right button being refused.
        pSlider->SetValue(1, 40);
        pSlider->m_bFixedRange = true;
        pSlider->FitRangeToHandles();
        QCOMPARE(pSlider->GetMaximum(), 60.0);
        pSlider->m_bFixedRange = false;
        QTest::mouseDClick(pSlider->GetHandle(0), Qt::RightButton, {}, QPoint(8, 8));
        QCOMPARE(pSlider->GetMaximum(), 60.0);
    }

    // A slider destroyed in mid-drag leaves no filter behind.
    void destroyedDuringDrag()
    {
        auto pSlider = MakeHorizontal(2);
        PressHandle(*pSlider, 0);
        // The button is still down at this point, so the drag hasn't ended when the slider and its
        // handles go.
        pSlider.reset();
        QWidget qOther;
        qOther.show();
        QVERIFY(QTest::qWaitForWindowExposed(&qOther));
        // Nothing is compared after this: the test passes if the move and the release are
        // delivered without reaching for the destroyed slider.
        QTest::mouseMove(&qOther, QPoint(5, 5));
        QTest::mouseRelease(&qOther, Qt::LeftButton, {}, QPoint(5, 5));
    }
};

QTEST_MAIN(TestMultipleHandleSlider)
#include "tst_multiplehandleslider.moc"
