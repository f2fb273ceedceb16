// The integer slider shows its value in a tool tip on value changes only.

#include "docks/sliderwithvalue.h"

#include <QToolTip>
#include <QtTest>

// A slider on screen must raise its tool tip when code sets a value, keep it hidden while range,
// orientation and step change, and raise it again on a key press.
class TestSliderWithValue : public QObject
{
    Q_OBJECT

private slots:
    void valueChangesShowToolTip()
    {
        CSliderWithValue qSlider;
        qSlider.setRange(0, 100);
        qSlider.show();
        QVERIFY(QTest::qWaitForWindowExposed(&qSlider));
        qSlider.setValue(42);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("42"));

        QToolTip::hideText();
        QTRY_VERIFY(!QToolTip::isVisible());
        // 42 fits the narrower range, so nothing is clamped and no value change occurs.
        qSlider.setRange(0, 50);
        qSlider.setOrientation(Qt::Horizontal);
        qSlider.setSingleStep(5);
        QVERIFY(!QToolTip::isVisible());

        QTest::keyClick(&qSlider, Qt::Key_Right); // from the user
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("47"));
    }
};

QTEST_MAIN(TestSliderWithValue)
#include "tst_sliderwithvalue.moc"
