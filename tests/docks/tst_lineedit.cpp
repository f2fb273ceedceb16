// Numeric fields: which texts are valid per value type, red text for the
// rest, the value read back, and the signal that passes valid text on.

#include "docks/lineedit.h"

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

namespace
{
// A field counts as red when the Text colour of all three groups is pure red. One group with
// another colour makes the result false, so a field that reddens while it has the focus but not
// when disabled fails the checks that expect red.
bool IsRed(const QLineEdit& qField)
{
    const QPalette& qPalette = qField.palette();
    for (QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        if (qPalette.color(eGroup, QPalette::Text) != QColor(0xff, 0x00, 0x00))
            return false;
    return true;
}
} // namespace

// Each test builds its own field, so no state passes from one to the next. Qt Test pairs a
// function with the one of the same name ending in _data and runs it once per row.
class TestLineEdit : public QObject
{
    Q_OBJECT

private slots:
    void validity_data()
    {
        QTest::addColumn<int>("nType");
        QTest::addColumn<QString>("sText");
        QTest::addColumn<bool>("bValid");

        // Empty text is valid for every type tried here, so an untouched field isn't red. The type
        // number goes into the row name to tell the five rows apart in a failure.
        for (int nType : {1, 2, 3, 4, 7})
            QTest::addRow("empty, type %d", nType) << nType << "" << true;
        QTest::newRow("integer") << 1 << "12" << true;
        QTest::newRow("integer, fraction") << 1 << "1.5" << false;
        QTest::newRow("integer, letters") << 1 << "x" << false;
        QTest::newRow("float") << 2 << "2.5" << true;
        QTest::newRow("float, whole number") << 2 << "12" << true;
        QTest::newRow("float, surrounding blanks") << 2 << " 2.5 " << true;
        QTest::newRow("float, exponent") << 2 << "-1e-3" << true;
        QTest::newRow("float, letters") << 2 << "abc" << false;
        QTest::newRow("float, trailing letter") << 2 << "2.5x" << false;
        // A lone blank is invalid although empty text is valid and blanks around a number are
        // tolerated, so trimming before the test for emptiness would change this row.
        QTest::newRow("float, only a blank") << 2 << " " << false;
        QTest::newRow("float, not a number") << 2 << "nan" << false;
        QTest::newRow("float, infinity") << 2 << "inf" << false;
        QTest::newRow("float, beyond a double") << 2 << "1e400" << false;
        QTest::newRow("float, two numbers") << 2 << "1 2" << false;
        QTest::newRow("vector, blanks") << 3 << "1 2.5 -3" << true;
        QTest::newRow("vector, repeated blanks") << 3 << "  1   2 3 " << true;
        QTest::newRow("vector, commas") << 3 << "1,2,3" << true;
        QTest::newRow("vector, commas and blanks") << 3 << "1, 2, 3" << true;
        // Empty parts between commas don't count: "1,,2,3" leaves 1, 2 and 3.
        QTest::newRow("vector, empty part") << 3 << "1,,2,3" << true;
        QTest::newRow("vector, two numbers") << 3 << "1 2" << false;
        QTest::newRow("vector, four numbers") << 3 << "1 2 3 4" << false;
        QTest::newRow("vector, four by commas") << 3 << "1,2,3,4" << false;
        QTest::newRow("vector, semicolons") << 3 << "1;2;3" << false;
        QTest::newRow("vector, one part not a number") << 3 << "1 x 3" << false;
        // Neither separator alone gives three numbers here: split at the comma the parts are "1 2"
        // and "3", split at the blank they are "1" and "2,3". "1, 2, 3" passes because splitting
        // at the commas leaves one number with blanks in each part.
        QTest::newRow("vector, mixed separators") << 3 << "1 2,3" << false;
        QTest::newRow("integer vector") << 4 << "1,2,3" << true;
        QTest::newRow("integer vector, fraction") << 4 << "1 2.5 3" << false;
        QTest::newRow("other type, anything") << 7 << "any; text" << true;
    }

    // Setting the text from the program runs the same check as typing.
    void validity()
    {
        QFETCH(int, nType);
        QFETCH(QString, sText);
        QFETCH(bool, bValid);
        CLineEdit qField(nullptr, nType);
        qField.setText("#"); // a different text first, so that every row is a change
        // The spy starts after "#" is set, because a field of type 7 takes any text and a signal
        // for "#" would spoil the count.
        QSignalSpy qSpy(&qField, &CLineEdit::SignalTextChanged);
        qField.setText(sText);
        QCOMPARE(qField.IsValueValid(), bValid);
        QCOMPARE(IsRed(qField), !bValid);
        QCOMPARE(qSpy.size(), bValid ? 1 : 0);
        // An invalid row leaves the spy empty, where first() must not be called. For valid rows
        // the signal carries the text as entered, for example " 2.5 " with its blanks.
        if (bValid)
            QCOMPARE(qSpy.first().first().toString(), sText);
    }

    void value_data()
    {
        QTest::addColumn<int>("nType");
        QTest::addColumn<QString>("sText");
        QTest::addColumn<double>("dValue");

        // GetValue gives 999999.0 for empty text as well as for invalid text, though the empty
        // text is valid. The number alone therefore doesn't tell a caller whether the field is in
        // error; IsValueValid does.
        QTest::newRow("empty") << 2 << "" << 999999.0;
        QTest::newRow("letters") << 2 << "abc" << 999999.0;
        QTest::newRow("number") << 2 << "2.5" << 2.5;
        QTest::newRow("integer in a float field") << 2 << "12" << 12.0;
        QTest::newRow("integer field") << 1 << "12" << 12.0;
        QTest::newRow("fraction in an integer field") << 1 << "2.5" << 999999.0;
        // A valid text that isn't a single number reads as 0.0, not as 999999.0. The same holds
        // for "abc" in a field of type 7.
        QTest::newRow("three numbers") << 3 << "1 2 3" << 0.0;
        QTest::newRow("anything in an unchecked field") << 7 << "abc" << 0.0;
    }

    void value()
    {
        QFETCH(int, nType);
        QFETCH(QString, sText);
        QFETCH(double, dValue);
        CLineEdit qField(nullptr, nType);
        qField.setText(sText);
        QCOMPARE(qField.GetValue(), dValue);
    }

    // Typing letters turns the field red without a signal; correcting it to a
    // number brings back the application's palette, not the red one.
    void correctingRedTextRestoresPalette()
    {
        CLineEdit qField;
        QSignalSpy qSpy(&qField, &CLineEdit::SignalTextChanged);
        QTest::keyClicks(&qField, "ab");
        QVERIFY(IsRed(qField));
        QVERIFY(qSpy.isEmpty());
        QCOMPARE(qField.GetValue(), 999999.0);

        // Clearing is needed because keyClicks adds to the text already there; without it the
        // field would hold "ab2.5".
        qField.clear();
        QTest::keyClicks(&qField, "2.5");
        QVERIFY(!IsRed(qField));
        QCOMPARE(qField.palette(), QApplication::palette(&qField));
        // Every key is a change of its own, so texts on the way to "2.5" may be signalled too.
        // Just the last signal is compared.
        QCOMPARE(qSpy.last().first().toString(), QString("2.5"));
        QCOMPARE(qField.GetValue(), 2.5);
    }

    // Valid text takes the application's palette for the class, not the one
    // the field had before.
    void validTextTakesApplicationPalette()
    {
        CLineEdit qField;
        QPalette qOwn = qField.palette();
        // The blue text makes the field's palette differ from the application's; without it the
        // comparison below would hold even if valid text left the palette alone.
        qOwn.setColor(QPalette::Text, Qt::blue);
        qField.setPalette(qOwn);
        qField.setText("1");
        QCOMPARE(qField.palette(), QApplication::palette(&qField));
    }

    // A range set later judges the text already there and every later one;
    // the bounds themselves belong to it.
    void rangeChecksTheTextAgain()
    {
        CLineEdit qField;
        qField.setText("3");
        QVERIFY(qField.IsValueValid());
        // The text stays "3" and no edit takes place, so SetRange itself has to run the check: 3
        // lies above 2 and the field turns red.
        qField.SetRange(0.0, 2.0);
        QVERIFY(!qField.IsValueValid());
        QVERIFY(IsRed(qField));
        QCOMPARE(qField.GetValue(), 999999.0);
        for (const char* szText : {"0", "2", "1.5"}) {
            qField.setText(szText);
            QVERIFY2(qField.IsValueValid(), szText);
        }
        qField.setText("-0.1");
        QVERIFY(!qField.IsValueValid());
    }

    void vectorField()
    {
        CDVectorLineEdit qField;
        // className() gives the derived name only if the class has its own Q_OBJECT; otherwise it
        // would report the base class.
        QCOMPARE(QString(qField.metaObject()->className()), QString("CDVectorLineEdit"));
        qField.setText("1, 2, 3");
        QVERIFY(qField.IsValueValid());
        qField.setText("1 2");
        QVERIFY(!qField.IsValueValid());
        QVERIFY(IsRed(qField));
    }
};

// QTEST_MAIN creates the QApplication that widgets and palettes need before the tests run.
QTEST_MAIN(TestLineEdit)
#include "tst_lineedit.moc"
