/*
 * Supplies the value, text and keyword tables behind the Tirsa settings, and turns a boundary
 * condition into its solver keyword. The tables are built afresh on each call and are matched by
 * index, so an entry inserted or moved in one needs the same change in its partners. A boundary
 * condition's keyword is found by first resolving a default sub-type, then consulting the wall
 * function, type or sub-type table. The help lists are the one shared state: a single set per
 * process, given to the help loader to fill and handed out by reference.
 */
#include "modules/tirsa/tirsakeywords.h"

#include "simulation/unstructured/helpparameters.h"

#include <QIcon>

QVector<int> GetTirsaBCTypeValues()
{
    return {0, 1, 2, 3};
}

// The empty fifth entry gives a blank text to type 4, which the dock reports when the chosen BCs
// differ. It is not among the selectable values, which end at 3.
QStringList GetTirsaBCTypeTexts()
{
    return {"Wall", "Farfield", "Symmetry", "2D", QString()};
}

// Wall and Farfield are empty on purpose: an empty type keyword makes GetTirsaBCKeyword go on to
// the sub-type table.
QStringList GetTirsaBCTypeKeywords()
{
    return {QString(), QString(), "symmetry", "2d"};
}

// Both types share one sub-type numbering, so these numbers index the sub-type text and keyword
// tables, while their position in the list does not. The second farfield item, for example, is 5,
// which is "Riemann" there. Sub-type 1 is the default of both types; types other than 0 and 1 get
// an empty list.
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

// Entries 1 and 4 only hold their places. For walls and farfields, 1 is replaced by a concrete
// sub-type before the lookup, and 4 takes its keyword from the wall function table.
QStringList GetTirsaBCSubTypeKeywords()
{
    return {QString(),      QString(),       "impermeable.wall", "noslip.wall", QString(),
            "riemann",      "riemann.outlet", "riemann.inlet",   "turkel",      "turkel.outlet",
            "turkel.inlet", "inout",         "outlet",           "inlet",       "extrap",
            "fixed",        "Stagnation-Inlet"};
}

// Not in numeric order, so a list position is not the value here: position 1 holds value 2.
QVector<int> GetTirsaWallFunctionValues()
{
    return {0, 2, 1};
}

QStringList GetTirsaWallFunctionTexts()
{
    return {"None (y+ < 1)", "Nichols (compressible)", "Automatic (incompressible)"};
}

// GetTirsaBCKeyword indexes this table by value, so 1 gives "nichols.wall.function" and 2 gives
// "automatic.wall.function". Value 0 gives the same keyword as sub-type 3, the fully resolved
// wall.
QStringList GetTirsaWallFunctionKeywords()
{
    return {"noslip.wall", "nichols.wall.function", "automatic.wall.function"};
}

namespace {

// 0, 1, ..., nCount - 1.
QVector<int> TirsaValuesUpTo(int nCount)
{
    QVector<int> q;
    for (int n = 0; n < nCount; ++n)
        q << n;
    return q;
}

} // namespace

QVector<int> GetTirsaEOSValues() { return TirsaValuesUpTo(3); }
QStringList GetTirsaEOSTexts() { return {"Ideal Air", "Equilibrium Gas", "Nonequilibrium Gas"}; }
QStringList GetTirsaEOSKeywords() { return {"eos.ideal.gas", "eos.equilibrium.gas", "eos.nonequilibrium.gas"}; }
QVector<int> GetTirsaTimeMarchingValues() { return TirsaValuesUpTo(3); }
QStringList GetTirsaTimeMarchingTexts() { return {"Steady State", "Dual Time", "Explicit Unsteady"}; }
QVector<int> GetTirsaMethodValues() { return TirsaValuesUpTo(3); }
QStringList GetTirsaMethodTexts() { return {"Implicit (Krylov)", "Implicit (PGS)", "Explicit"}; }
QStringList GetTirsaMethodKeywords() { return {".petsc", ".pgs", ".euler"}; }
QVector<int> GetTirsaImplicitMultiStageValues() { return TirsaValuesUpTo(4); }
QStringList GetTirsaImplicitMultiStageTexts() { return {"None", "RK3", "RK5", "B2"}; }
// The empty entry for "None" keeps the others in place, so that value 1 still finds ".rk3.R".
QStringList GetTirsaImplicitMultiStageKeywords() { return {QString(), ".rk3.R", ".rk5.R", ".b2"}; }
QVector<int> GetTirsaExplicitMultiStageValues() { return {-1, 0, 1}; }
QStringList GetTirsaExplicitMultiStageTexts() { return {"Euler", "rk3-tvd"}; }
QStringList GetTirsaExplicitMultiStageKeywords() { return {"euler", "rk3"}; }
QVector<int> GetTirsaSpatialOrderValues() { return TirsaValuesUpTo(2); }
QStringList GetTirsaSpatialOrderTexts() { return {"1st", "2nd"}; }
QVector<int> GetTirsaLimiterValues() { return TirsaValuesUpTo(4); }
QStringList GetTirsaLimiterTexts() { return {"MLP", "Venka", "MLP (2D)", "Venka (2D)", "1st"}; }
QStringList GetTirsaLimiterKeywords() { return {"mlp.3d", "venka.3d", "mlp.2d", "venka.2d", "1st"}; }
QVector<int> GetTirsaCellGradientValues() { return TirsaValuesUpTo(5); }
QStringList GetTirsaCellGradientTexts()
{
    return {"Green.Gauss.Node", "Green.Gauss.Cell", "Least Square 1", "Least Square 2", "Least Square 5"};
}
QStringList GetTirsaCellGradientKeywords()
{
    // "lease.square.5" is the solver's own spelling.
    return {"green.gauss.node", "green.gauss.cell", "least.square.1", "least.square.2", "lease.square.5"};
}
QVector<int> GetTirsaFaceGradientValues() { return TirsaValuesUpTo(3); }
QStringList GetTirsaFaceGradientTexts() { return {"Diamond", "Thin Layer", "Hasselbacher"}; }
QStringList GetTirsaFaceGradientKeywords() { return {"diamond", "thin.layer", "hasselbacher"}; }
QVector<int> GetTirsaWallDistanceValues() { return TirsaValuesUpTo(3); }
QStringList GetTirsaWallDistanceTexts() { return {"Exact", "Quick", "Exact High Order"}; }
QStringList GetTirsaWallDistanceKeywords() { return {"exact", "quick", "exact.hiorder"}; }

// Flux values are unique across both gas models, with AUSM being 1 in either. Outside ideal air
// the value is therefore not an index into the matching texts and keywords, which go by position:
// value 3 is at position 1, "AUSM_DV".
QVector<int> GetTirsaConvectionFluxValues(bool bIdealAir)
{
    return bIdealAir ? QVector<int>{0, 1, 2} : QVector<int>{1, 3, 4};
}
QStringList GetTirsaConvectionFluxTexts(bool bIdealAir)
{
    return bIdealAir ? QStringList{"HLLC.ROE", "AUSM", "AUFSR+"} : QStringList{"AUSM", "AUSM_DV", "STEGER"};
}
QStringList GetTirsaConvectionFluxKeywords(bool bIdealAir)
{
    return bIdealAir ? QStringList{"hllc.roe", "ausm", "aufsr+"} : QStringList{"ausm", "ausm.dv", "steger"};
}
// Matched by position like the fluxes: without ideal air the single value 4 belongs to entry 0,
// "Steger".
QVector<int> GetTirsaConvectionJacobianValues(bool bIdealAir)
{
    return bIdealAir ? QVector<int>{0, 1, 2, 3} : QVector<int>{4};
}
QStringList GetTirsaConvectionJacobianTexts(bool bIdealAir)
{
    return bIdealAir ? QStringList{"HLLC.ROE", "VAN.LEER", "ROSSOW Low Mach", "Matrix Free"} : QStringList{"Steger"};
}
QStringList GetTirsaConvectionJacobianKeywords(bool bIdealAir)
{
    return bIdealAir ? QStringList{"hllc.roe", "van.leer", "rossow.low.mach", "matrix.free"} : QStringList{"steger"};
}

QVector<int> GetTirsaTurbModelValues() { return TirsaValuesUpTo(3); }
QStringList GetTirsaTurbModelTexts() { return {"KW-TNT", "KW-SST", "KW-SST-SAS"}; }
QVector<int> GetTirsaTurbOrderValues() { return TirsaValuesUpTo(2); }
QStringList GetTirsaTurbOrderTexts() { return {"1st", "Mean Flow"}; }
QStringList GetTirsaCFLGrowthMethodKeywords() { return {"cfl.linear", "cfl.exponential", "cfl.tangential"}; }

QVector<int> GetTirsaThermodynamicsModelValues() { return TirsaValuesUpTo(2); }
QStringList GetTirsaThermodynamicsModelKeywords() { return {"nasa", "cantera"}; }
QVector<int> GetTirsaTransportModelValues() { return TirsaValuesUpTo(2); }
QStringList GetTirsaTransportModelKeywords() { return {"wilke", "cantera"}; }
QVector<int> GetTirsaKineticsModelValues() { return TirsaValuesUpTo(2); }
QStringList GetTirsaKineticsModelTexts() { return {"Laminar", "Cantera"}; }
QStringList GetTirsaKineticsModelKeywords() { return {"laminar", "cantera"}; }
QVector<int> GetTirsaReverseReactionsValues() { return TirsaValuesUpTo(2); }
QStringList GetTirsaReverseReactionsTexts() { return {"Arrhenius", "Gibbs equilibrium"}; }
QVector<int> GetTirsaDistributionTypeValues() { return TirsaValuesUpTo(3); }
// "tahn" is the solver's own spelling.
QStringList GetTirsaDistributionTypeKeywords() { return {"tahn", "linear", "log"}; }

QVector<int> GetTirsaOutputFileFormatValues() { return TirsaValuesUpTo(2); }
QStringList GetTirsaOutputFileFormatTexts() { return {"CGNS", "FV_UNS"}; }
QStringList GetTirsaOutputFileFormatKeywords() { return {"cgns", "fvuns"}; }
QStringList GetTirsaPositionStampKeywords() { return {"sequential", "overwrite"}; }
QVector<int> GetTirsaTableTypeValues() { return TirsaValuesUpTo(3); }
QStringList GetTirsaTableTypeKeywords() { return {"ray", "plane.bc", "bc"}; }
QStringList GetTirsaTableShapeKeywords() { return {"vertical", "horizontal"}; }
QStringList GetTirsaLogWriteIntervalKeywords() { return {"iter", "step", "pos"}; }

// The order is that of the category numbers used for the icons and help sections below, so these
// lists have to change together.
QStringList GetTirsaScopeCategoryTexts()
{
    return {"Blocks", "Boundary Condition", "Solve", "Mean-Flow", "Turbulence"};
}

// The array takes its size from the category count, so surplus paths do not compile. A category
// outside the range gives a null icon.
QIcon GetTirsaParameterCategoryIcon(int nCategory)
{
    static const char* const s_szIcons[TirsaParameterCategoryCount] = {
        ":/Icons/zone.ico", ":/Icons/boundary.ico", ":/Icons/solver.png", ":/Icons/flow.png", ":/Icons/turbulence.png"};
    return nCategory >= 0 && nCategory < TirsaParameterCategoryCount ? QIcon(s_szIcons[nCategory]) : QIcon();
}

// Names the help file sections that feed one category. Mean-Flow and Turbulence draw on several
// sections each, one per model variant; an unknown category has none.
QStringList GetTirsaHelpSectionNames(int nCategory)
{
    switch (nCategory) {
    case 0:
        return {"--uns"};
    case 1:
        return {"--bc"};
    case 2:
        return {"--solve"};
    case 3:
        return {"ideal.gas.mf.inviscid", "ideal.gas.mf.viscous", "ideal.gas.mf.tnt", "ideal.gas.mf.sst"};
    case 4:
        return {"turbulent.kw.tnt", "turbulent.kw.sst", "turbulent.kw.sst.sas"};
    default:
        return {};
    }
}

namespace {

// A function-local static, created on first use, so it does not depend on the initialization order
// of other globals. The loader and the four list getters below all work on this one object.
SHelpParameterLists& TirsaHelpLists()
{
    static SHelpParameterLists s_sLists(TirsaParameterCategoryCount);
    return s_sLists;
}

// Element n holds the section names of category n, which ties the loader's input to the same
// numbering as the lists it fills.
QVector<QStringList> TirsaHelpSections()
{
    QVector<QStringList> q;
    for (int n = 0; n < TirsaParameterCategoryCount; ++n)
        q << GetTirsaHelpSectionNames(n);
    return q;
}

} // namespace

// Returns a reference into the shared lists, so a change made through it is seen by later callers.
// The same holds for the three getters that follow.
QStringList& GetTirsaPlotParameterKeywords(int nCategory)
{
    return HelpParameters::CategoryList(TirsaHelpLists().m_qPlotKeywords, nCategory);
}

QStringList& GetTirsaPlotParameterTexts(int nCategory)
{
    return HelpParameters::CategoryList(TirsaHelpLists().m_qPlotTexts, nCategory);
}

QStringList& GetTirsaLogParameterKeywords(int nCategory)
{
    return HelpParameters::CategoryList(TirsaHelpLists().m_qLogKeywords, nCategory);
}

QStringList& GetTirsaLogParameterTexts(int nCategory)
{
    return HelpParameters::CategoryList(TirsaHelpLists().m_qLogTexts, nCategory);
}

// Loads the help text built into the application's Qt resources. The result of the load is dropped
// here; call LoadTirsaHelpFile directly where success matters.
void LoadTirsaHelpText()
{
    LoadTirsaHelpFile(":/modules/tirsa/files/orvik_help_2_75.txt");
}

bool LoadTirsaHelpFile(const QString& sFileName)
{
    return HelpParameters::LoadHelpFile(sFileName, TirsaHelpSections(), TirsaHelpLists());
}

QString GetTirsaTableEntry(const QStringList& qList, qint64 nValue)
{
    return HelpParameters::ListEntry(qList, nValue);
}

// Replaces the default sub-type 1 by the one it stands for. A default wall depends on the flow
// regime: 0 gives 2 (impermeable), 1 gives 3 (no slip, fully resolved) and other regimes give 4
// (wall function). A default farfield is 5 (Riemann) whatever the regime. Other combinations pass
// through unchanged.
qint64 GetTirsaEffectiveBCSubType(qint64 nType, qint64 nSubType, qint64 nFlowRegime)
{
    if (nType == 0 && nSubType == 1)
        return nFlowRegime == 0 ? 2 : (nFlowRegime == 1 ? 3 : 4);
    if (nType == 1 && nSubType == 1)
        return 5;
    return nSubType;
}

// A default wall in regime 2 with wall function 1 resolves to sub-type 4 and yields
// "nichols.wall.function". A default farfield resolves to 5, finds no type keyword and yields
// "riemann".
QString GetTirsaBCKeyword(qint64 nType, qint64 nSubType, qint64 nFlowRegime, qint64 nWallFunction)
{
    const qint64 nEffective = GetTirsaEffectiveBCSubType(nType, nSubType, nFlowRegime);
    // Has to come before the sub-type lookup, whose entry 4 is empty.
    if (nEffective == 4)
        return GetTirsaTableEntry(GetTirsaWallFunctionKeywords(), nWallFunction);
    const QString sType = GetTirsaTableEntry(GetTirsaBCTypeKeywords(), nType);
    // A type with its own keyword wins over the sub-type, so type 3 with sub-type 0 yields "2d".
    return sType.isEmpty() ? GetTirsaTableEntry(GetTirsaBCSubTypeKeywords(), nEffective) : sType;
}
