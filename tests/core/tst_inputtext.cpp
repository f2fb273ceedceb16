// Numbers and names in solver input files: the number text equals what C's
// printf writes in the "C" locale, also while the process runs in a locale
// with a decimal comma, and every kind of line break in a name is found.
#include "core/inputtext.h"

#include <QtTest>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>

namespace {

// The reference text. Its decimal point follows the process's LC_NUMERIC, so it stands for the "C"
// format only while that locale is set. The buffer is ample for the at most 20 digits asked for
// here.
QString Printf(double d, int nDigits)
{
    char sz[128];
    std::snprintf(sz, sizeof(sz), "%.*g", nDigits, d);
    return QString::fromLatin1(sz);
}

} // namespace

class TestInputText : public QObject
{
    Q_OBJECT
private slots:
    void numbersAsPrintf_data()
    {
        QTest::addColumn<double>("dValue");
        QTest::addColumn<int>("nDigits");
        QTest::addColumn<QString>("sExpected");
        QTest::newRow("0.001") << 0.001 << 6 << "0.001";
        QTest::newRow("1e-100") << 1e-100 << 6 << "1e-100";
        QTest::newRow("303.15") << 303.15 << 6 << "303.15";
        QTest::newRow("101325") << 101325.0 << 6 << "101325";
        // The %g rule takes exponent form when the decimal exponent is below -4 or at least
        // nDigits. 1234567 has exponent 6 and switches at six digits; 999999 has exponent 5 and
        // stays fixed.
        QTest::newRow("1234567 rounds into exponent form") << 1234567.0 << 6 << "1.23457e+06";
        QTest::newRow("2.0 loses its point") << 2.0 << 6 << "2";
        QTest::newRow("exponent -4 stays fixed") << 0.0001 << 6 << "0.0001";
        QTest::newRow("exponent -5 goes to exponent form") << 0.00001 << 6 << "1e-05";
        QTest::newRow("999999 is the largest fixed") << 999999.0 << 6 << "999999";
        QTest::newRow("1e6") << 1e6 << 6 << "1e+06";
        QTest::newRow("negative") << -0.5 << 6 << "-0.5";
        QTest::newRow("negative zero") << -0.0 << 6 << "-0";
        // The double nearest to 2.5e-7 lies slightly below it, so one digit rounds down to 2.
        // Rounding the decimal text instead could give 3.
        QTest::newRow("one digit") << 2.5e-7 << 1 << "2e-07";
        QTest::newRow("0.1 + 0.2") << 0.1 + 0.2 << 6 << "0.3";
        QTest::newRow("ten digits") << 0.1 + 0.2 << 10 << "0.3";
        // Seventeen digits are enough to tell any two doubles apart, so the sum no longer reads as
        // 0.3.
        QTest::newRow("seventeen digits") << 0.1 + 0.2 << 17 << "0.30000000000000004";
        QTest::newRow("three-digit exponent") << 1.5e-300 << 6 << "1.5e-300";
        QTest::newRow("largest double") << DBL_MAX << 6 << "1.79769e+308";
        QTest::newRow("smallest subnormal") << 4.9406564584124654e-324 << 6 << "4.94066e-324";
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 6 << "inf";
        // C takes a %g precision of 0 as 1. The exponent 2 is then too large for fixed form, and
        // 123 becomes 1e+02.
        QTest::newRow("precision 0 acts as 1") << 123.0 << 0 << "1e+02";
        // The digits of the input lines: 6, 10 and 20.
        QTest::newRow("1e-8 g6") << 1e-8 << 6 << "1e-08";
        QTest::newRow("1e-8 g10") << 1e-8 << 10 << "1e-08";
        // Twenty digits show the stored binary value itself, not the shortest text that reads back
        // to it. A formatter that pads the short form with zeros would fail here.
        QTest::newRow("1e-8 g20") << 1e-8 << 20 << "1.0000000000000000209e-08";
        QTest::newRow("0.1 g6") << 0.1 << 6 << "0.1";
        QTest::newRow("0.1 g10") << 0.1 << 10 << "0.1";
        QTest::newRow("0.1 g20") << 0.1 << 20 << "0.10000000000000000555";
        QTest::newRow("1e10 g6") << 1e10 << 6 << "1e+10";
        QTest::newRow("1e10 g10") << 1e10 << 10 << "1e+10";
        // 1e10 is exact in binary and its exponent 10 is below 20, so it stays fixed with no
        // fraction.
        QTest::newRow("1e10 g20") << 1e10 << 20 << "10000000000";
        QTest::newRow("5e6 g6") << 5e6 << 6 << "5e+06";
        QTest::newRow("5e6 g10") << 5e6 << 10 << "5000000";
        QTest::newRow("5e6 g20") << 5e6 << 20 << "5000000";
        QTest::newRow("-0.0 g6") << -0.0 << 6 << "-0";
        QTest::newRow("-0.0 g10") << -0.0 << 10 << "-0";
        QTest::newRow("-0.0 g20") << -0.0 << 20 << "-0";
        QTest::newRow("1e-20 g6") << 1e-20 << 6 << "1e-20";
        QTest::newRow("1e-20 g10") << 1e-20 << 10 << "1e-20";
        QTest::newRow("1e-20 g20") << 1e-20 << 20 << "9.9999999999999994515e-21";
        QTest::newRow("123456789 g6") << 123456789.0 << 6 << "1.23457e+08";
        QTest::newRow("123456789 g10") << 123456789.0 << 10 << "123456789";
        QTest::newRow("123456789 g20") << 123456789.0 << 20 << "123456789";
    }

    void numbersAsPrintf()
    {
        QFETCH(double, dValue);
        QFETCH(int, nDigits);
        QFETCH(QString, sExpected);
        // The literal catches a mistake that both formatters might share; the second comparison
        // ties the result to the C library in use.
        QCOMPARE(FormatInputNumber(dValue, nDigits), sExpected);
        QCOMPARE(FormatInputNumber(dValue, nDigits), Printf(dValue, nDigits));
    }

    // Six digits over the decades an input file meets: powers of ten, values
    // that round up into the next decade or just stay below it, negatives and
    // zero; Qt's own 'g' text agrees as well.
    void sixDigitSweep()
    {
        for (int nExponent = -9; nExponent <= 9; ++nExponent) {
            const double dPower = std::pow(10.0, nExponent);
            // At six digits 9.999995 sits next to a rounding tie, so the stored value decides
            // between 9.99999 and the next decade. 9.999994 stays below, and 1.0000005 drops back
            // to the power itself.
            for (const double d : {dPower, 9.999995 * dPower, 9.999994 * dPower, 1.0000005 * dPower, 2.5 * dPower}) {
                for (const double dSigned : {d, -d}) {
                    // Called without a digit count, which must mean six.
                    const QString sText = FormatInputNumber(dSigned);
                    QCOMPARE(sText, Printf(dSigned, 6));
                    QCOMPARE(sText, QString::number(dSigned, 'g', 6));
                }
            }
        }
        QCOMPARE(FormatInputNumber(0.0), QString("0"));
        // Rounding comes before the choice of form: 999999.5 rounds to 1000000, whose exponent 6
        // calls for exponent form.
        QCOMPARE(FormatInputNumber(999999.5), QString("1e+06"));
        QCOMPARE(FormatInputNumber(-0.0009999996), QString("-0.001"));
        // The same at the lower limit: the exponent is -5 before rounding but -4 after it, so the
        // text is fixed.
        QCOMPARE(FormatInputNumber(0.00009999996), QString("0.0001"));
    }

    void notANumberAsPrintf()
    {
        const double d = std::numeric_limits<double>::quiet_NaN();
        // How NaN is spelled is up to the C library, so there is no literal to compare with.
        QCOMPARE(FormatInputNumber(d), Printf(d, 6));
    }

    // A locale with a decimal comma changes printf but not the input text.
    void decimalCommaLocaleChangesNothing()
    {
        const char* szLocale = nullptr;
        for (const char* sz : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (std::setlocale(LC_NUMERIC, sz)) {
                szLocale = sz;
                break;
            }
        if (!szLocale)
            QSKIP("no locale with a decimal comma is installed");
        // The texts are collected under the comma locale but compared only after the reset. A
        // failing QCOMPARE leaves the function at once and would otherwise pass the locale on to
        // later tests.
        const QString sLocal = Printf(0.001, 6);
        const QString sText = FormatInputNumber(0.001);
        const QString sLarge = FormatInputNumber(1234567.0);
        std::setlocale(LC_NUMERIC, "C");
        // Proves that the locale was really active; without this the next two checks could pass
        // for nothing.
        QCOMPARE(sLocal, QString("0,001"));
        QCOMPARE(sText, QString("0.001"));
        QCOMPARE(sLarge, QString("1.23457e+06"));
    }

    void lineBreaks_data()
    {
        QTest::addColumn<QString>("sText");
        QTest::addColumn<bool>("bBreak");
        QTest::newRow("plain") << "inlet wall_2 /a b/c.cgns" << false;
        // U+2027 comes directly before the line separator U+2028, so a range that starts one too
        // early is caught. A tab is no line break either.
        QTest::newRow("tab and unicode") << QString("m\tq\u00e9\u2027") << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("LF") << "in\nlet" << true;
        QTest::newRow("CR") << "in\rlet" << true;
        QTest::newRow("VT") << "in\vlet" << true;
        QTest::newRow("FF") << "in\flet" << true;
        QTest::newRow("NEL") << QString("in\u0085let") << true;
        QTest::newRow("line separator") << QString("in\u2028let") << true;
        QTest::newRow("paragraph separator") << QString("in\u2029let") << true;
        // A break counts even with no text after it.
        QTest::newRow("at the end") << "inlet\n" << true;
    }

    void lineBreaks()
    {
        QFETCH(QString, sText);
        QFETCH(bool, bBreak);
        QCOMPARE(HasLineBreak(sText), bBreak);
    }
};

// No application object is created. On Unix QCoreApplication would adopt the user's locale,
// whereas the process now stays in the "C" locale that Printf() relies on.
QTEST_APPLESS_MAIN(TestInputText)
#include "tst_inputtext.moc"
