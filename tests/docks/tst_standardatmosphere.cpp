// The two-layer standard atmosphere and the calibrated-to-true airspeed search.

#include "docks/standardatmosphere.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {
constexpr double GasConstant = 287.04;
constexpr double Gamma = 1.4;

// The true airspeed as the input writers ask for it: flight condition from
// the atmosphere, reference at sea level with the same offset.
double TrueAirspeed(double dSpeed, double dHeight, double dTemperatureOverride = -1.0)
{
    const CStandardAtmosphere a;
    const double dP = a.Pressure(0, dHeight);
    const double dT = dTemperatureOverride >= 0.0 ? dTemperatureOverride : a.Temperature(0, dHeight);
    const double dT0 = a.Temperature(0, 0.0);
    return a.SolveCubic(dSpeed, Gamma, GasConstant, dP, 101325.0, dT, dT0, a.Density(dP, dT, GasConstant),
                        a.Density(101325.0, dT0, GasConstant));
}
} // namespace

class TestStandardAtmosphere : public QObject
{
    Q_OBJECT

private slots:
    void condition_data()
    {
        QTest::addColumn<qint64>("nOffset");
        QTest::addColumn<double>("dHeight");
        QTest::addColumn<double>("dTemperature");
        QTest::addColumn<double>("dPressure");
        QTest::addColumn<double>("dPressureTolerance");
        QTest::newRow("sea level") << qint64(0) << 0.0 << 288.15 << 101325.0 << 1e-9;
        QTest::newRow("tropopause, upper branch") << qint64(0) << 11000.0 << 216.65 << 22630.62 << 0.01;
        QTest::newRow("isothermal layer") << qint64(0) << 20000.0 << 216.65 << 5474.21 << 0.01;
        QTest::newRow("offset shifts the profile") << qint64(10) << 0.0 << 298.15 << 101325.0 << 1e-9;
        QTest::newRow("below sea level") << qint64(0) << -500.0 << 291.4 << 107477.78 << 0.01;
        // A height that is not a number takes the upper branch of the temperature.
        QTest::newRow("not a number") << qint64(0) << std::nan("") << 216.65 << std::nan("") << 0.0;
    }
    void condition()
    {
        QFETCH(qint64, nOffset);
        QFETCH(double, dHeight);
        QFETCH(double, dTemperature);
        QFETCH(double, dPressure);
        QFETCH(double, dPressureTolerance);
        const CStandardAtmosphere a;
        QVERIFY(std::fabs(a.Temperature(nOffset, dHeight) - dTemperature) < 1e-9);
        if (std::isnan(dPressure))
            return;
        QVERIFY2(std::fabs(a.Pressure(nOffset, dHeight) - dPressure) <= dPressureTolerance,
                 qPrintable(QString::number(a.Pressure(nOffset, dHeight), 'g', 12)));
    }

    void pressureIsContinuousAndPositive()
    {
        const CStandardAtmosphere a;
        QVERIFY(std::fabs(a.Pressure(0, 11000.0) - a.Pressure(0, 10999.999)) < 0.01);
        QVERIFY(std::fabs(a.Pressure(15, 11000.0) - a.Pressure(15, 10999.999)) < 0.01);
        QVERIFY(a.Pressure(0, 80000.0) > 0.0);
        QVERIFY(a.Pressure(0, -500.0) > 101325.0);
    }

    // Against the published standard atmosphere (U.S. Standard Atmosphere
    // 1976, identical to the ICAO standard atmosphere below 32 km).
    void matchesPublishedTables_data()
    {
        QTest::addColumn<double>("dHeight");
        QTest::addColumn<double>("dPublished");
        QTest::newRow("11 km") << 11000.0 << 22632.0;
        QTest::newRow("20 km") << 20000.0 << 5474.9;
    }
    void matchesPublishedTables()
    {
        QFETCH(double, dHeight);
        QFETCH(double, dPublished);
        const double dPressure = CStandardAtmosphere().Pressure(0, dHeight);
        QVERIFY2(std::fabs(dPressure - dPublished) / dPublished < 0.0005, qPrintable(QString::number(dPressure)));
    }

    void density()
    {
        QVERIFY(std::fabs(CStandardAtmosphere().Density(101325.0, 288.15, GasConstant) - 1.2251) < 5e-5);
    }

    void trueAirspeed()
    {
        // At 10 km a calibrated 100 m/s is about 167.45 m/s true, below the
        // 172.29 m/s that the density ratio alone would give.
        const double dTrue = TrueAirspeed(100.0, 10000.0);
        QVERIFY2(std::fabs(dTrue - 167.45) < 0.01, qPrintable(QString::number(dTrue, 'g', 10)));
        const CStandardAtmosphere a;
        const double dP = a.Pressure(0, 10000.0);
        const double dRho = a.Density(dP, a.Temperature(0, 10000.0), GasConstant);
        QVERIFY(std::fabs(100.0 * std::sqrt(a.Density(101325.0, 288.15, GasConstant) / dRho) - 172.29) < 0.01);

        // At sea level the pressure ratio is 1 and the speed comes back.
        QCOMPARE(TrueAirspeed(100.0, 0.0), 100.0);
        QCOMPARE(TrueAirspeed(0.0, 10000.0), 0.0);
    }

    // Inputs on which the search cannot settle end on the density-ratio
    // conversion instead of looping.
    void searchAlwaysEnds_data()
    {
        QTest::addColumn<double>("dSpeed");
        QTest::addColumn<double>("dTemperature");
        QTest::newRow("1e9 m/s") << 1e9 << -1.0;
        QTest::newRow("not a number") << std::nan("") << -1.0;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << -1.0;
        QTest::newRow("0 K") << 100.0 << 0.0;
    }
    void searchAlwaysEnds()
    {
        QFETCH(double, dSpeed);
        QFETCH(double, dTemperature);
        const double dTrue = TrueAirspeed(dSpeed, 10000.0, dTemperature);
        if (std::isfinite(dSpeed) && dTemperature < 0.0)
            QVERIFY(dTrue > dSpeed);
        Q_UNUSED(dTrue);
    }
};

QTEST_APPLESS_MAIN(TestStandardAtmosphere)
#include "tst_standardatmosphere.moc"
