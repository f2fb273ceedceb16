// The values the docks keep between openings, and the shared check of typed
// numbers with the conversion of typed numbers that the commands use.
#include "mainwindow/dockvaluestore.h"
#include "mainwindow/validatevaluetext.h"

#include <QtTest>

class TestDockValues : public QObject
{
    Q_OBJECT
private slots:
    void storeKeepsOneEntryPerKey()
    {
        CDockValueStore* pStore = CDockValueStore::Instance();
        // The store is shared by the whole process, so this holds only while no earlier code has
        // set key 7.
        QVERIFY(pStore->GetValue(7).isEmpty()); // never set: nothing stored yet
        pStore->SetValue(2, "first");
        pStore->SetValue(0, "translate");
        // Key 2 is written again after key 0: the newer value replaces "first", and key 0 keeps
        // its own.
        pStore->SetValue(2, "second");
        QCOMPARE(pStore->GetValue(2), QByteArray("second"));
        QCOMPARE(pStore->GetValue(0), QByteArray("translate"));
        // A copy: changing it leaves the stored bytes alone.
        QByteArray qCopy = pStore->GetValue(2);
        // Writing through operator[] detaches the QByteArray, so qCopy becomes "Xecond" while the
        // store still holds "second".
        qCopy[0] = 'X';
        QCOMPARE(pStore->GetValue(2), QByteArray("second"));
        QCOMPARE(CDockValueStore::Instance(), pStore);
    }

    // As the rows show, type 1 takes an integer, 2 a real number, 3 three numbers, 4 three
    // integers, and 7 any text, whatever the range. Empty text passes for types 1 and 3.
    void validation_data()
    {
        QTest::addColumn<QString>("sText");
        QTest::addColumn<int>("nType");
        QTest::addColumn<double>("dMin");
        QTest::addColumn<double>("dMax");
        QTest::addColumn<bool>("bValid");
        QTest::newRow("empty integer") << "" << 1 << 0.0 << 10.0 << true;
        QTest::newRow("empty triple") << "" << 3 << 0.0 << 5.0 << true;
        QTest::newRow("5 integer") << "5" << 1 << 0.0 << 10.0 << true;
        QTest::newRow("5.5 not an integer") << "5.5" << 1 << 0.0 << 10.0 << false;
        QTest::newRow("11 above") << "11" << 1 << 0.0 << 10.0 << false;
        QTest::newRow("bounds inclusive") << "10" << 2 << 0.0 << 10.0 << true;
        QTest::newRow("exponent") << "2.5e-1" << 2 << 0.0 << 1.0 << true;
        // Every comparison with nan is false, so a test for "below minimum or above maximum" would
        // let it through; the value has to be shown to lie inside the range.
        QTest::newRow("nan fails the range") << "nan" << 2 << 0.0 << 10.0 << false;
        QTest::newRow("1 2 3") << "1 2 3" << 3 << 0.0 << 5.0 << true;
        QTest::newRow("1,2,3") << "1,2,3" << 3 << 0.0 << 5.0 << true;
        QTest::newRow("1, 2, 3") << "1, 2, 3" << 3 << 0.0 << 5.0 << true;
        QTest::newRow("1 2") << "1 2" << 3 << 0.0 << 5.0 << false;
        // Each of the three numbers is checked against the range: 1 and 2 fit 0 to 5, 9 does not.
        QTest::newRow("1 2 9") << "1 2 9" << 3 << 0.0 << 5.0 << false;
        QTest::newRow("1.5 2 3 integers") << "1.5 2 3" << 4 << 0.0 << 5.0 << false;
        QTest::newRow("1 2 3 integers") << "1 2 3" << 4 << 0.0 << 5.0 << true;
        QTest::newRow("abc any") << "abc" << 7 << 0.0 << 0.0 << true;
    }

    void validation()
    {
        QFETCH(QString, sText);
        QFETCH(int, nType);
        QFETCH(double, dMin);
        QFETCH(double, dMax);
        QFETCH(bool, bValid);
        QCOMPARE(ValidateValueText(sText, nType, dMin, dMax), bValid);
    }

    // In rows with bOk false, dValue is a filler that finiteNumbers() does not compare.
    void finiteNumbers_data()
    {
        QTest::addColumn<QString>("sText");
        QTest::addColumn<bool>("bOk");
        QTest::addColumn<double>("dValue");
        QTest::newRow("plain") << " -2.5 " << true << -2.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("text") << "abc" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << "  " << false << 0.0;
        QTest::newRow("nan") << "nan" << false << 0.0;
        QTest::newRow("inf") << "inf" << false << 0.0;
        QTest::newRow("-inf") << "-inf" << false << 0.0;
        QTest::newRow("beyond double range") << "1e999" << false << 0.0;
    }

    void finiteNumbers()
    {
        QFETCH(QString, sText);
        QFETCH(bool, bOk);
        QFETCH(double, dValue);
        // A start value that no row yields, so a failed parse can be seen to leave the output
        // untouched.
        double d = 42.0;
        QCOMPARE(ParseFiniteNumber(sText, d), bOk);
        QCOMPARE(d, bOk ? dValue : 42.0);
        // A field that may stay empty: empty text is the not-set value.
        const bool bBlank = sText.trimmed().isEmpty();
        double dOptional = 42.0;
        // Blank text succeeds here and gives 999999, though ParseFiniteNumber() refuses it. Other
        // text behaves the same in both: " -2.5 " gives -2.5, while "abc" fails and leaves 42.
        QCOMPARE(ParseOptionalNumber(sText, 999999.0, dOptional), bOk || bBlank);
        QCOMPARE(dOptional, bBlank ? 999999.0 : (bOk ? dValue : 42.0));
    }
};

// No application object is created; these tests handle only text, numbers and bytes.
QTEST_APPLESS_MAIN(TestDockValues)
#include "tst_dockvalues.moc"
