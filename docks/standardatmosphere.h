#pragma once
// The standard atmosphere in its two lower layers (the troposphere with its
// constant lapse rate, then the isothermal layer from 11 km), with a whole
// temperature offset that shifts the whole profile, and the conversion of a
// calibrated airspeed into a true airspeed. Stateless: every operation is a
// pure function of its arguments. Heights in metres, temperatures in kelvin,
// pressures in pascal, densities in kg/m3, speeds in m/s.
//
// Above 20 km the real atmosphere warms again while this model stays
// isothermal: it matches the published tables within a few hundredths of a
// percent up to 20 km, but its pressure is about 1 % low at 25 km and 5 % low
// at 32 km.

#include <QtGlobal>

class CStandardAtmosphere
{
public:
    static constexpr double SeaLevelTemperature = 288.15;
    static constexpr double SeaLevelPressure = 101325.0;
    static constexpr double TropopauseHeight = 11000.0;

    // Temperature at height dHeight with the offset nOffset added.
    double Temperature(qint64 nOffset, double dHeight) const;
    // Pressure at height dHeight, integrated over the shifted profile; the
    // sea-level pressure whatever the offset.
    double Pressure(qint64 nOffset, double dHeight) const;
    // p / (T R).
    double Density(double dPressure, double dTemperature, double dGasConstant) const;
    // The true airspeed of the calibrated airspeed dSpeed: the Mach number
    // whose equivalent airspeed, with the first-order compressibility
    // correction, equals dSpeed, times the local speed of sound. Where that
    // search cannot be made or does not settle, dSpeed is taken as an
    // equivalent airspeed and scaled by the square root of the density ratio.
    double SolveCubic(double dSpeed, double dGamma, double dGasConstant, double dPressure,
                      double dReferencePressure, double dTemperature, double dReferenceTemperature,
                      double dDensity, double dReferenceDensity) const;
};
