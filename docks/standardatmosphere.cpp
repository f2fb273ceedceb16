/*
 * Computes temperature and pressure layer by layer and solves for a true airspeed by stepping a
 * Mach number. Pressure takes its base temperatures from Temperature, so an offset reaches both.
 * SolveCubic gets all its air data as arguments and calls none of the other methods.
 */
#include "docks/standardatmosphere.h"

#include <cmath>

namespace {
constexpr double AtmosphereLapseRate = 0.0065;          // K per metre
// Must stay equal to the lapse over the whole troposphere, 11000 * 6.5 / 1000 = 71.5, or the
// temperature would jump at 11 km.
constexpr double AtmosphereTropopauseDrop = 71.5;       // K from sea level to 11 km
constexpr double AtmospherePressureExponent = 5.2561;
constexpr double AtmosphereCompressibility = 0.125;
constexpr double AtmosphereFirstStep = 0.2;             // of the first guess
constexpr double AtmosphereTolerance = 1e-7;            // m/s
constexpr double AtmosphereStepFactor = -0.5;
// The search ends on the tolerance or when the step cannot shrink further;
// rounding can stop both from happening (huge speeds, a residual that is not
// a number), so a step count far beyond what converging cases need ends it too.
constexpr int AtmosphereMaximumSteps = 10000;
const double AtmosphereSmallestStep = std::ldexp(1.0, -1021);
} // namespace

double CStandardAtmosphere::Temperature(qint64 nOffset, double dHeight) const
{
    const double dTemperature = double(nOffset) + SeaLevelTemperature;
    if (dHeight < TropopauseHeight)
        return dTemperature - dHeight * 6.5 / 1000.0;
    return dTemperature - AtmosphereTropopauseDrop;
}

double CStandardAtmosphere::Pressure(qint64 nOffset, double dHeight) const
{
    const double dSeaLevel = Temperature(nOffset, 0.0);
    if (dHeight < TropopauseHeight)
        return SeaLevelPressure * std::pow(1.0 - dHeight * AtmosphereLapseRate / dSeaLevel, AtmospherePressureExponent);
    const double dTropopause =
        SeaLevelPressure * std::pow(1.0 - TropopauseHeight * AtmosphereLapseRate / dSeaLevel, AtmospherePressureExponent);
    const double dLayer = Temperature(nOffset, TropopauseHeight);
    // Exponent times lapse rate over the layer temperature is also the slope of the logarithm of
    // pressure just below 11 km, so value and slope both continue across the boundary. With offset
    // 0 the layer is at 216.65 K and pressure falls by a factor e about every 6341 m.
    return dTropopause *
           std::exp(-AtmospherePressureExponent * AtmosphereLapseRate * (dHeight - TropopauseHeight) / dLayer);
}

double CStandardAtmosphere::Density(double dPressure, double dTemperature, double dGasConstant) const
{
    return dPressure / (dTemperature * dGasConstant);
}

double CStandardAtmosphere::SolveCubic(double dSpeed, double dGamma, double dGasConstant, double dPressure,
                                       double dReferencePressure, double dTemperature,
                                       double dReferenceTemperature, double dDensity,
                                       double dReferenceDensity) const
{
    const double dFallback = dSpeed * std::sqrt(dReferenceDensity / dDensity);
    const double dSoundSquared = dTemperature * (dGasConstant * dGamma);
    const double dRatio = dPressure / dReferencePressure;
    if (dRatio < 0.0)
        return dFallback;
    // The equivalent airspeed at Mach 1 before the compressibility correction.
    const double dK = std::sqrt(dRatio) * std::sqrt(dGasConstant * dGamma * dReferenceTemperature);
    if (dK <= 0.0)
        return dFallback;
    // Zero when the pressure equals the reference, so that case takes the density-ratio fallback;
    // equal densities then return dSpeed unchanged.
    const double dQ = (1.0 - dRatio) * (AtmosphereCompressibility * dK);
    if (dQ <= 0.0)
        return dFallback;

    double dMach = dSpeed / std::sqrt(dSoundSquared);
    if (!std::isfinite(dMach))
        return dFallback;
    double dStep = AtmosphereFirstStep * dMach;
    // With dQ and dK both positive this cubic rises steadily with the Mach number, so it has a
    // single root and the sign of the residual tells on which side the root lies.
    double dResidual = (dMach * dMach * dQ + dK) * dMach - dSpeed;
    for (int nStep = 0; nStep < AtmosphereMaximumSteps; ++nStep) {
        if (std::fabs(dResidual) <= AtmosphereTolerance)
            return std::sqrt(dSoundSquared) * dMach;
        if (std::fabs(dStep) <= AtmosphereSmallestStep)
            return dFallback;
        // The step points away from the root, so it turns round and halves. Starting at Mach 0.5
        // with step 0.1 and a positive residual, the next try is 0.5 - 0.05 = 0.45.
        if ((dStep > 0.0 && dResidual > 0.0) || (dStep < 0.0 && dResidual < 0.0))
            dStep = AtmosphereStepFactor * dStep;
        dMach += dStep;
        dResidual = (dMach * dMach * dQ + dK) * dMach - dSpeed;
    }
    return dFallback;
}
