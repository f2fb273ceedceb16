/*
 * Supplies the fixed choices of a Kovra case: the numbers on offer, the texts that show them and
 * the keywords the solver knows them by. A values list gives the order of offering, while its
 * texts and keywords are indexed by the number itself, so the two orders differ wherever the list
 * does not simply count up. A new choice therefore goes at the end of the texts and keywords and
 * anywhere in the values; inserting it earlier would give later numbers another meaning. A few
 * functions add logic: they narrow a list by another setting, translate between text and keyword,
 * or describe the bit fields of a diagnostic word.
 */
#include "modules/kovra/simulation/kovratables.h"

// Each table is a function-local constant: built on first use, thread-safe,
// and free of any order-of-initialisation dependency between files.
#define KOVRA_VALUES(Name, ...)                                                                                    \
    const QVector<int>& Name()                                                                                     \
    {                                                                                                              \
        static const QVector<int> s_q{__VA_ARGS__};                                                                \
        return s_q;                                                                                                \
    }
// The position of an entry is its index for callers. An empty text keeps the place of a number
// without a keyword and must not be dropped, or all later entries would move down by one.
#define KOVRA_TEXTS(Name, ...)                                                                                     \
    const QStringList& Name()                                                                                      \
    {                                                                                                              \
        static const QStringList s_q{__VA_ARGS__};                                                                 \
        return s_q;                                                                                                \
    }

// Brings a number back to one that is on offer. With the temporal orders {1, 0, 2}, a value of 2
// stays 2, while 7 becomes 1, the first offered and not the smallest.
int KovraValueOrFirst(const QVector<int>& qValues, qint64 nValue)
{
    // An empty list has no first entry to fall back on, so the number passes through, narrowed to
    // int.
    if (qValues.isEmpty())
        return int(nValue);
    // The comparison is made in 64 bits, so a number too large for int cannot match an entry by
    // being cut short.
    for (int nOffered : qValues)
        if (nOffered == nValue)
            return nOffered;
    return qValues.first();
}

// ---------------------------------------------------------------------------
// Flow numerics, time stepping and turbulence.

KOVRA_VALUES(GetKovraPhysicalModelValues, 0, 1, 2, 3, 4)
KOVRA_TEXTS(GetKovraPhysicalModelTexts, "Ideal Air", "MPG", "GEOS", "Tait", "MCG")
KOVRA_TEXTS(GetKovraPhysicalModelPrefixes, "spg.", "mp.", "geos.", "tait.", "mcg.")

KOVRA_VALUES(GetKovraEquationSetValues, 0, 1, 2)
KOVRA_TEXTS(GetKovraEquationSetTexts, "Inviscid", "Laminar", "Turbulent")

KOVRA_VALUES(GetKovraTimeMarchingValues, 0, 1, 2)
KOVRA_TEXTS(GetKovraTimeMarchingTexts, "Steady State", "Dual Time", "Unsteady")

KOVRA_VALUES(GetKovraTemporalOrderValues, 1, 0, 2)
KOVRA_TEXTS(GetKovraTemporalOrderTexts, "2nd", "1st", "Blend")
KOVRA_TEXTS(GetKovraTemporalOrderKeywords, "", ".1st", ".blend")

KOVRA_VALUES(GetKovraMethodValues, 0, 1, 2)
KOVRA_TEXTS(GetKovraMethodTexts, "Explicit", "Implicit", "Implicit With B2")

KOVRA_VALUES(GetKovraExplicitSchemeValues, 0, 1, 3, 2)
KOVRA_TEXTS(GetKovraExplicitSchemeNames, "EXP", "RK3", "RK4", "RK3.TVD")
KOVRA_VALUES(GetKovraImplicitSchemeValues, 1, 0, 2, 3, 4)
KOVRA_TEXTS(GetKovraImplicitSchemeNames, "PGS", "LGS", "ADI", "DDADI", "DDADII")

KOVRA_VALUES(GetKovraSpatialOrderValues, 0, 1, 2, 4, 5, 6, 3)
KOVRA_TEXTS(GetKovraSpatialOrderTexts, "1st", "Upwind 2", "Upwind 3 Biased", "Default", "MP4", "MP5", "WENO5")
KOVRA_TEXTS(GetKovraSpatialOrderKeywords, "1st", "uw2", "uw3", "", "mp4", "mp5", "weno5")

const QVector<qint64>& GetKovraSpatialOrderRanks()
{
    // Indexed by the spatial order's number, not by its place in the values list. Number 3,
    // "Default", has no rank of its own and gets -1. Numbers 5 (MP5) and 6 (WENO5) share rank 5,
    // so a rank cannot be turned back into a number.
    static const QVector<qint64> s_q{1, 2, 3, -1, 4, 5, 5};
    return s_q;
}

// Read through the texts below, this offers Char, Cons, Prim and Default in that order; "Default"
// is number 3 and has an empty keyword.
KOVRA_VALUES(GetKovraSpatialOrderSubTypeValues, 2, 0, 1, 3)
KOVRA_TEXTS(GetKovraSpatialOrderSubTypeTexts, "Cons", "Prim", "Char", "Default")
KOVRA_TEXTS(GetKovraSpatialOrderSubTypeKeywords, "cons", "prim", "char", "")

KOVRA_VALUES(GetKovraLimiterValues, 0, 1, 2, 3, 4, 5, 6, 7)
KOVRA_TEXTS(GetKovraLimiterNames, "None", "1st", "Koren", "Minmod", "Vanalbada", "Vanalbada.P", "Vanalbada.P.All",
            "MLP")

KOVRA_VALUES(GetKovraConvectionFluxValues, 0, 1, 2, 14, 12, 4, 3, 5, 6, 7, 8, 9, 10, 11, 13)
KOVRA_TEXTS(GetKovraConvectionFluxTexts, "HLLC.D", "HLLC.R", "AUSM.UP", "MAPS", "AUSM.JCAM13", "LDFSS.01",
            "LDFSS.JCAM13", "SLAU", "AUFS", "AUFSR", "AUFSR+", "AUFSR.JCAM13", "AUSM.DV", "STEGER", "AUSM.PW")
// Value 11 shows "AUFSR.JCAM13" but the solver knows it as "aufsr+.jcam13".
KOVRA_TEXTS(GetKovraConvectionFluxKeywords, "hllc.davis", "hllc.roe", "ausm.up", "maps", "ausm.jcam13", "ldfss.01",
            "ldfss.jcam13", "slau", "aufs", "aufsr", "aufsr+", "aufsr+.jcam13", "ausm.dv", "steger", "ausm.pw")

KOVRA_VALUES(GetKovraConvectionJacobianValues, 0, 1, 2, 7, 3, 4, 5, 6, 8)
KOVRA_TEXTS(GetKovraConvectionJacobianTexts, "HLLC", "Vanleer", "Rossow", "Rossow Low Mach [Old]", "MAPS", "Roe",
            "Steger-Warming", "Rossow Low Mach", "Analytical")
KOVRA_TEXTS(GetKovraConvectionJacobianKeywords, "hllc", "vanleer", "rossow", "rossow.lowmach.old", "maps", "roe",
            "steger", "rossow.lowmach", "analytic")

KOVRA_VALUES(GetKovraHybridBlendFunctionValues, 0, 1, 2, 3, 4, 5, 6)
KOVRA_TEXTS(GetKovraHybridBlendFunctionTexts, "None", "DES", "DUCROS", "LARSSON", "TRAVIN", "FSM", "Default")
KOVRA_TEXTS(GetKovraHybridBlendFunctionKeywords, "none", "des", "ducros", "larsson", "travin", "fsm", "")

KOVRA_VALUES(GetKovraHybridCentralOrderValues, 0, 1)
KOVRA_TEXTS(GetKovraHybridCentralOrderNames, "2nd", "4th")

KOVRA_VALUES(GetKovraTurbModelValues, 0, 2, 1, 3, 4, 5)
// Value 1 reads "SST", a blank, a capital gamma (U+0194) and "RT".
KOVRA_TEXTS(GetKovraTurbModelTexts, "TNT", QStringLiteral("SST \u0194RT"), "SST", "SA", "RSM", "EARSM")
KOVRA_TEXTS(GetKovraTurbModelKeywords, "tnt", "sst.gammaRt", "sst", "sa", "rsm", "earsm")

QVector<int> GetKovraHybridModelValuesForTurbModel(qint64 nTurbModel)
{
    // Number 0, "None", always comes first, so KovraValueOrFirst falls back to it when the
    // turbulence model changes. Model 2 (SST) offers {0, 2, 3, 4} and model 0 (TNT) offers {0, 1};
    // a hybrid model of 3 kept from SST thus becomes 0 under TNT. Other turbulence models offer
    // only 0.
    QVector<int> qValues{0};
    if (nTurbModel == 0)
        qValues << 1;
    else if (nTurbModel == 2)
        qValues << 2 << 3 << 4;
    return qValues;
}
// Indexed by the numbers GetKovraHybridModelValuesForTurbModel hands out, so 1 is XLES and 2 to 4
// are DDES, IDDES and PANS.
KOVRA_TEXTS(GetKovraHybridModelTexts, "None", "XLES", "DDES", "IDDES", "PANS")
KOVRA_TEXTS(GetKovraHybridModelKeywords, "", "xles", "ddes", "iddes", "pans")

KOVRA_VALUES(GetKovraFkMethodValues, 0, 1, 2, 3)
KOVRA_TEXTS(GetKovraFkMethodTexts, "Const", "G & H", "F & Y", "Default")
KOVRA_TEXTS(GetKovraFkMethodKeywords, "fk.const", "fk.gah", "fk.fay", "")

KOVRA_VALUES(GetKovraSGSLengthValues, 4, 2, 3, 0, 1, 5)
KOVRA_TEXTS(GetKovraSGSLengthTexts, "Max", "Volume", "LSQ", "Omega", "SLA", "Default")
KOVRA_TEXTS(GetKovraSGSLengthKeywords, "sg.delta.max", "sg.delta.volume", "sg.delta.lsq", "sg.delta.omega",
            "sg.delta.sla", "")

KOVRA_VALUES(GetKovraTurbOrderValues, 0, 1, 2, 3, 4)
KOVRA_TEXTS(GetKovraTurbOrderTexts, "1st", "2nd", "MP4", "MP5", "WENO5")
KOVRA_TEXTS(GetKovraTurbOrderKeywords, "", ".2nd", ".mp4", ".mp5", ".weno5")

KOVRA_VALUES(GetKovraTurbSchemeValues, 0, 1, 2, 3, 4)
KOVRA_TEXTS(GetKovraTurbSchemeTexts, "Mean Flow", "PGS", "LGS", "DDADI", "DDADII")

KOVRA_VALUES(GetKovraTurbLimiterValues, 0, 1, 2, 3, 5, 4)
KOVRA_TEXTS(GetKovraTurbLimiterNames, "Mean Flow", "1st", "Koren", "Vanalbada", "None", "MLP")

KOVRA_VALUES(GetKovraTurbConvectionJacobianValues, 1, 0)
KOVRA_TEXTS(GetKovraTurbConvectionJacobianTexts, "2021", "Default")
KOVRA_TEXTS(GetKovraTurbConvectionJacobianKeywords, "2021", "")

KOVRA_VALUES(GetKovraRealizeRSMValues, 0, 1, 2)
KOVRA_TEXTS(GetKovraRealizeRSMNames, "OMIN", "Simple", "Eig")

KOVRA_VALUES(GetKovraGISShieldValues, 0, 1, 2, 3, 4)
KOVRA_TEXTS(GetKovraGISShieldTexts, "None", "Upwind-Central", "RANS-LES", "All", "Default")
KOVRA_TEXTS(GetKovraGISShieldKeywords, "", "central.upwind", "subgrid.scale.filter", "", "")

KOVRA_VALUES(GetKovraZonalTurbulenceValues, 0, 1, 2, 3)
KOVRA_TEXTS(GetKovraZonalTurbulenceTexts, "Inviscid", "No Source", "Baldwin-Lomax", "Default")
KOVRA_TEXTS(GetKovraZonalTurbulenceKeywords, "inviscid", "no.source", "baldwin.lomax", "")

KOVRA_VALUES(GetKovraGridLengthScaleValues, 0, 1, 2)
// "Face Surface" is the solver's "gl.delta.max".
KOVRA_TEXTS(GetKovraGridLengthScaleTexts, "Volume", "Face Surface", "Default")
KOVRA_TEXTS(GetKovraGridLengthScaleKeywords, "gl.delta.volume", "gl.delta.max", "")

KOVRA_VALUES(GetKovraChimeraModeValues, 0, 1, 2)
KOVRA_TEXTS(GetKovraChimeraModeTexts, "Automatic", "Manual", "Default")
KOVRA_TEXTS(GetKovraChimeraModeKeywords, "auto", "manual", "")

KOVRA_VALUES(GetKovraCutoffVariableValues, 0, 1, 2, 3, 4, 5)
KOVRA_TEXTS(GetKovraCutoffVariableKeywords, "p", "T", "r", "pg", "pv", "cY")

KOVRA_TEXTS(GetKovraCFLGrowthTexts, "Linear", "Exponential", "TanH")
KOVRA_TEXTS(GetKovraOutputOverwriteKeywords, "do", "do.overwrite", "do.solution", "do.all")

QString GetKovraScopeKeyword(qint64 nScopeId)
{
    // Negative ids stand for whole groups, for example -2 for all zones.
    switch (nScopeId) {
    case -1:
        return QStringLiteral("global");
    case -2:
        return QStringLiteral("all.zones");
    case -3:
        return QStringLiteral("all.bodies");
    case -4:
        return QStringLiteral("all.formations");
    case -5:
        return QStringLiteral("all.forces");
    // Zero, positive ids and negatives below -5 have no group keyword and give a null string, so a
    // caller has to test for empty before writing it out.
    default:
        return QString();
    }
}

KOVRA_TEXTS(GetKovraInputFileNames, "input_file", "geometry_input", "solver_input")

// ---------------------------------------------------------------------------
// Boundary conditions.

KOVRA_TEXTS(GetKovraBCTypeTexts, "Wall", "Farfield", "Symmetry", "Axis", "Periodic", "Omesh", "Emesh", "Intake",
            "None")
KOVRA_TEXTS(GetKovraBCTypeKeywords, "walls", "far.field", "symmetry", "axis", "periodic", "omesh", "emesh", "intake",
            "none")

QStringList GetKovraBCSubTypeTexts(qint64 nFamily, qint64 nFace)
{
    // The family is an index into GetKovraBCTypeTexts: 0 is Wall, 1 Farfield and 6 Emesh. The face
    // matters only to Emesh.
    switch (nFamily) {
    case 0:
        return {"Impermeable", "No Slip", "Default"};
    case 1:
        return {"Riemann", "Turkel", "Fixed", "Extrapolation", "Riemann Inlet", "Riemann Outlet", "Turkel Inlet",
                "Turkel Outlet", "Inlet / Outlet", "Inlet", "Outlet"};
    case 6: {
        // An Emesh boundary offers the two directions other than its face's.
        if (nFace < 0 || nFace > 5)
            return {};
        // Faces are numbered in pairs by axis: 0 and 1 for I, 2 and 3 for J, 4 and 5 for K. As a
        // bit, one mask can test both faces of an axis; face 3 becomes 8, which lies in 0x0C. The
        // range test above must come first, since a negative shift is undefined.
        const qint64 nFaceBit = qint64(1) << nFace;
        // 0x30 holds the bits of faces 4 and 5, the K pair.
        if (nFaceBit & 0x30)
            return {"Emesh.I", "Emesh.J"};
        if (nFaceBit & 0x0C)
            return {"Emesh.K", "Emesh.I"};
        // Only faces 0 and 1 are left after the two tests and the range check.
        return {"Emesh.J", "Emesh.K"};
    }
    // The remaining families have no subtypes, and an empty list says so.
    default:
        return {};
    }
}

// Paired by position with the keywords below, 14 entries each. The two lookup functions rely on
// that: a name added to one list without its partner shifts the pairs after it or sends at() past
// the end.
KOVRA_TEXTS(GetKovraBCParameterTexts, "Vx", "Vy", "Vz", "Temperature", "Pressure", "Flux", "GasFraction",
            "VaporFraction", "VibTemperature", "VibFlux", "TurbIntensity", "MuT", "RhoQ", "Emissivity")
// The vapour fraction is "vp" here, while the cutoff variable is "pv".
KOVRA_TEXTS(GetKovraBCParameterKeywords, "u", "v", "w", "T", "p", "q", "pg", "vp", "Tv", "qv", "ti", "mt", "rq",
            "rad.eq")

QString GetKovraBCParameterKeyword(const QString& sName)
{
    // The match is exact and minds upper and lower case. "Flux" is found at position 5 and gives
    // "q", while "flux" is not found and gives a null string.
    const int n = GetKovraBCParameterTexts().indexOf(sName);
    return n < 0 ? QString() : GetKovraBCParameterKeywords().at(n);
}

QString GetKovraBCParameterText(const QString& sKeyword)
{
    // The way back from GetKovraBCParameterKeyword, with the same exact match. Case matters here:
    // "T" gives "Temperature", while "t" gives a null string. An empty keyword gives one too,
    // since no entry of the list is empty.
    const int n = GetKovraBCParameterKeywords().indexOf(sKeyword);
    return n < 0 ? QString() : GetKovraBCParameterTexts().at(n);
}

// The order of offering, which through the texts below reads Default, Automatic, Nichols, None.
// The numbers index those texts and the keywords, so reordering this list is harmless while
// reordering the other two is not.
QVector<int> GetKovraWallFunctionValues()
{
    return {2, 1, 3, 0};
}

QStringList GetKovraWallFunctionTexts()
{
    return {"None", "Automatic", "Default", "Nichols"};
}

// The blank at the start of two entries is part of the keyword, so it can follow another word
// directly; a comparison with a trimmed word would fail. None (0) and Default (2) both have an
// empty keyword, so an empty keyword alone does not tell which was chosen.
QStringList GetKovraWallFunctionKeywords()
{
    return {"", " automatic.wall.func.incompressible", "", " nichols.wall.func"};
}

// Offers Default, Impermeable, No Slip and Disable: numbers 2 and 1 are swapped against the order
// of the texts.
KOVRA_VALUES(GetKovraBCDetectValues, 0, 2, 1, 3)
KOVRA_TEXTS(GetKovraBCDetectTexts, "Default", "No Slip", "Impermeable", "Disable")

// ---------------------------------------------------------------------------
// Overset (chimera), forcings, integrators and diagnostics.

KOVRA_TEXTS(GetKovraSurfaceCutTexts, "None", "Far", "Near", "Tight", "")
KOVRA_TEXTS(GetKovraSurfaceCutKeywords, "no", "far", "near", "tight", "")

KOVRA_TEXTS(GetKovraCuttingAlgorithmTexts, "Global", "Front", "Front Tree")
KOVRA_TEXTS(GetKovraCuttingAlgorithmKeywords, "auto.alg.global", "auto.alg.front", "auto.alg.front.tree")

KOVRA_VALUES(GetKovraInterpolationMethodValues, 0, 1, 2, 3)
KOVRA_TEXTS(GetKovraInterpolationMethodNames, "Shepard1", "Shepard2", "Microsphere1", "Microsphere2")

KOVRA_TEXTS(GetKovraTrilinearTexts, "None", "Trilinear Only", "Trilinear & Logi")
KOVRA_TEXTS(GetKovraTrilinearKeywords, "", "tri.linear", "tri.linear.or.logical")

KOVRA_TEXTS(GetKovraAutoEnclaveTexts, "None", "Match", "Differ", "All")
KOVRA_TEXTS(GetKovraAutoEnclaveKeywords, "", "auto.enclave.match", "auto.enclave.differ", "")

KOVRA_TEXTS(GetKovraSuitabilityTexts, "Wall Distance", "Cell Volume", "Max Diagonal", "Min Diagonal", "Live",
            "Constant")
KOVRA_TEXTS(GetKovraSuitabilityKeywords, "auto.suitability.distance", "auto.suitability.volume",
            "auto.suitability.max.diag", "auto.suitability.min.diag", "auto.suitability.live",
            "auto.suitability.constant")
KOVRA_TEXTS(GetKovraPriorityTexts, "Highest", "High", "Normal", "Low", "Lowest", "Custom", "Default")

double GetKovraSuitabilityPresetValue(qint64 nPriority, qint64 nMeasure)
{
    // Only the maximum diagonal carries weight in the presets.
    static const double s_dMaxDiagonalWeights[] = {0.1, 0.5, 1.0, 1.5, 1e10};
    // Measure 2 is "Max Diagonal" in GetKovraSuitabilityTexts. Priorities 0 to 4 run from Highest
    // to Lowest; Custom (5) and Default (6) have no preset and give 0.0 like any other measure, so
    // 0.0 can mean either "no weight" or "no preset". The check also keeps the index below inside
    // the five weights.
    if (nMeasure != 2 || nPriority < 0 || nPriority > 4)
        return 0.0;
    // The weight grows as the priority falls: High (1) gives 0.5, Normal (2) gives 1.0 and Lowest
    // (4) gives 1e10.
    return s_dMaxDiagonalWeights[nPriority];
}

// The list for offering and the list for parsing hold the same numbers, which index the names that
// follow; 4 is "Default".
KOVRA_VALUES(GetKovraAutoForceValues, 0, 1, 2, 3, 4)
KOVRA_VALUES(GetKovraAutoForceParseValues, 0, 1, 2, 3, 4)
KOVRA_TEXTS(GetKovraAutoForceNames, "Distance", "Surface", "Index", "Priority", "Default")

KOVRA_TEXTS(GetKovraForcingMethodTexts, "None", "Overlap", "Project", "Seek")
KOVRA_TEXTS(GetKovraForcingMethodKeywords, "forcing", "force.overlap", "force.project", "force.seek")

QStringList GetKovraIntegratorQuantityTexts()
{
    // Paired by position with the keywords of GetKovraIntegratorQuantityKeywords, so both lists
    // must change together. Each call builds a new list, which the caller may alter freely.
    return {"Force", "Mass Flow", "Heat Flux"};
}

QStringList GetKovraIntegratorQuantityKeywords()
{
    return {"force", "mass.flow", "heat.flux"};
}

namespace {

// Field boundaries of the diagnostic words: 0, then every bit from 12 to 31.
const QVector<qint64>& KovraDiagnosticFieldBounds()
{
    // The lambda runs once, on the first call; later calls return the same list.
    static const QVector<qint64> s_q = [] {
        QVector<qint64> q{0};
        // Gives 21 bounds for 20 fields. The last one, 31, only closes field 19 and starts no
        // field itself.
        for (qint64 n = 12; n <= 31; ++n)
            q << n;
        return q;
    }();
    return s_q;
}

} // namespace

// The lowest bit of a field. Field 0 starts at bit 0, field 1 at bit 12, and from there each field
// starts one bit higher, up to field 19 at bit 30.
qint64 GetKovraDiagnosticFieldOffset(qint64 nField)
{
    Q_ASSERT_X(nField >= 0 && nField < 20, "GetKovraDiagnosticFieldOffset", "field index outside 0 to 19");
    // Q_ASSERT_X does nothing in a build without assertions, so this test keeps a bad index away
    // from at(). The 0 returned is also the true offset of field 0; the width, which is 0 only for
    // a bad index, tells the two apart.
    if (nField < 0 || nField >= 20)
        return 0;
    return KovraDiagnosticFieldBounds().at(int(nField));
}

// The number of bits in a field, measured as the distance to the next bound. Together with the
// offset it gives what is needed to cut a field out of a word: shift right by the offset, then
// keep the lowest bits up to the width.
qint64 GetKovraDiagnosticFieldWidth(qint64 nField)
{
    Q_ASSERT_X(nField >= 0 && nField < 20, "GetKovraDiagnosticFieldWidth", "field index outside 0 to 19");
    // The upper limit is 20 and not the size of the bounds, because the line below also reads the
    // entry after nField.
    if (nField < 0 || nField >= 20)
        return 0;
    const QVector<qint64>& qBounds = KovraDiagnosticFieldBounds();
    // Field 0 gives 12 - 0 = 12 bits, field 1 gives 13 - 12 = 1 and field 19 gives 31 - 30 = 1, so
    // every field but the first is a single flag.
    return qBounds.at(int(nField) + 1) - qBounds.at(int(nField));
}

// ---------------------------------------------------------------------------
// Chemistry (Mulv).

KOVRA_VALUES(GetKovraMCGPresetValues, 0, 6, 7, 1, 2, 3, 4, 5)
KOVRA_TEXTS(GetKovraMCGPresetTexts, "Custom", "Park90 5sp", "Park93 5sp", "Dunn Kang 5sp", "Park90 11sp",
            "Park93 11sp", "Cantera [Reactions]", "Cantera [Split]")

KOVRA_VALUES(GetKovraMassDiffusionValues, 3, 0, 1, 2)
KOVRA_TEXTS(GetKovraMassDiffusionTexts, "Lewis Number", "Schmidt Number", "Cantera", "Default")
KOVRA_TEXTS(GetKovraMassDiffusionKeywords, "massdiff.lewis", "massdiff.schmidt", "massdiff.cantera", "")
KOVRA_TEXTS(GetKovraMassDiffusionNumberKeywords, "Le.num", "Sc.num", "", "")

KOVRA_VALUES(GetKovraChemicalKineticsValues, 0, 1, 2)
KOVRA_TEXTS(GetKovraChemicalKineticsTexts, "Equillibrium", "Non-Equillibrium", "Frozen")
KOVRA_TEXTS(GetKovraChemicalKineticsKeywords, "eq", "neq", "frozen")

KOVRA_VALUES(GetKovraThermalRelaxationValues, 0, 1)
KOVRA_TEXTS(GetKovraThermalRelaxationTexts, "Equillibrium", "Non-Equillibrium")
KOVRA_TEXTS(GetKovraThermalRelaxationKeywords, "eq", "neq")

KOVRA_VALUES(GetKovraThermodynamicalPropertiesValues, 0, 1)
KOVRA_TEXTS(GetKovraThermodynamicalPropertiesTexts, "NASA", "Cantera")

KOVRA_VALUES(GetKovraTransportModelValues, 1, 0, 2, 3)
KOVRA_TEXTS(GetKovraTransportModelTexts, "Sutherland", "Wilke", "Cantera", "Gupta")
KOVRA_TEXTS(GetKovraTransportModelKeywords, "sutherland", "wilke", "cantera", "gupta")

KOVRA_VALUES(GetKovraViscousModelValues, 0, 1, 2)
KOVRA_TEXTS(GetKovraViscousModelTexts, "NASA", "Blottner", "Collision")
KOVRA_TEXTS(GetKovraViscousModelKeywords, "nasa", "blottner", "collision")

KOVRA_VALUES(GetKovraChemicalEquillibriumValues, 0, 1, 2, 3)
KOVRA_TEXTS(GetKovraChemicalEquillibriumTexts, "Arrhenius", "Park 90", "Gibbs", "Gupta")
KOVRA_TEXTS(GetKovraChemicalEquillibriumKeywords, "arrhenius", "park90", "analytic", "gupta")

KOVRA_VALUES(GetKovraNeqLimiterValues, 0, 1, 2, 3, 4, 5)
KOVRA_TEXTS(GetKovraNeqLimiterNames, "None", "1st", "Koren", "Minmod", "Vanalbada", "MLP")

KOVRA_VALUES(GetKovraNeqSchemeValues, 0, 6, 3, 1, 2, 4, 5)
KOVRA_TEXTS(GetKovraNeqSchemeTexts, "Mean Flow", "PGS", "LGS", "RK4", "DDADI", "DDADII", "Explicit")

#undef KOVRA_VALUES
#undef KOVRA_TEXTS
