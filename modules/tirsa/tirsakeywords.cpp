#include "modules/tirsa/tirsakeywords.h"

QVector<int> GetTirsaBCTypeValues()
{
    return {0, 1, 2, 3};
}

QStringList GetTirsaBCTypeTexts()
{
    return {"Wall", "Farfield", "Symmetry", "2D", QString()};
}

QStringList GetTirsaBCTypeKeywords()
{
    return {QString(), QString(), "symmetry", "2d"};
}

QVector<int> GetTirsaBCSubTypeValues(int nType)
{
    if (nType == 0)
        return {1, 2, 3, 4};
    if (nType == 1)
        return {1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    return {};
}

QStringList GetTirsaBCSubTypeTexts()
{
    return {QString(),        "Default",      "Impermeable",  "No Slip (Fully Resolved)", "No Slip (Wall Function)",
            "Riemann",        "Riemann-Outlet", "Riemann-Inlet", "Turkel",                "Turkel-Outlet",
            "Turkel-Inlet",   "In-Out",       "Outlet",       "Inlet",                    "Extrap",
            "Fixed",          "Stagnation-Inlet"};
}

QStringList GetTirsaBCSubTypeKeywords()
{
    return {QString(),      QString(),       "impermeable.wall", "noslip.wall", QString(),
            "riemann",      "riemann.outlet", "riemann.inlet",   "turkel",      "turkel.outlet",
            "turkel.inlet", "inout",         "outlet",           "inlet",       "extrap",
            "fixed",        "Stagnation-Inlet"};
}

QVector<int> GetTirsaWallFunctionValues()
{
    return {0, 2, 1};
}

QStringList GetTirsaWallFunctionTexts()
{
    return {"None (y+ < 1)", "Nichols (compressible)", "Automatic (incompressible)"};
}

QStringList GetTirsaWallFunctionKeywords()
{
    return {"noslip.wall", "nichols.wall.function", "automatic.wall.function"};
}

QString GetTirsaTableEntry(const QStringList& qList, qint64 nValue)
{
    return nValue >= 0 && nValue < qList.size() ? qList[int(nValue)] : QString();
}

qint64 GetTirsaEffectiveBCSubType(qint64 nType, qint64 nSubType, qint64 nFlowRegime)
{
    if (nType == 0 && nSubType == 1)
        return nFlowRegime == 0 ? 2 : (nFlowRegime == 1 ? 3 : 4);
    if (nType == 1 && nSubType == 1)
        return 5;
    return nSubType;
}

QString GetTirsaBCKeyword(qint64 nType, qint64 nSubType, qint64 nFlowRegime, qint64 nWallFunction)
{
    const qint64 nEffective = GetTirsaEffectiveBCSubType(nType, nSubType, nFlowRegime);
    if (nEffective == 4)
        return GetTirsaTableEntry(GetTirsaWallFunctionKeywords(), nWallFunction);
    const QString sType = GetTirsaTableEntry(GetTirsaBCTypeKeywords(), nType);
    return sType.isEmpty() ? GetTirsaTableEntry(GetTirsaBCSubTypeKeywords(), nEffective) : sType;
}
