#pragma once
// The constant vocabulary of the Kovra solver: for every enumerated setting
// the values a choice offers (in display order), the display text and the
// input-file keyword of each value. Texts and keywords are indexed by the
// value itself, never by its position in the value list. The keywords are
// the solver's own words and are written exactly as they stand here.
//
// Every table is built once on first use and never changes afterwards, so
// the accessors may be called from any thread. A stored value that a value
// list does not offer is replaced by the list's first entry before it
// indexes a text or keyword list (KovraValueOrFirst).

#include <QString>
#include <QStringList>
#include <QVector>

// A double or triple component that holds this value is "not set": the
// input-file writer leaves the option to the solver and the docks show an
// empty field.
constexpr double KovraNotSet = 999999.0;
constexpr qint64 KovraNotSetInt = 999999;

// The value itself when the list offers it, else the list's first entry
// (the value unchanged for an empty list).
int KovraValueOrFirst(const QVector<int>& qValues, qint64 nValue);

// ---------------------------------------------------------------------------
// Flow numerics, time stepping and turbulence.

const QVector<int>& GetKovraPhysicalModelValues();
const QStringList& GetKovraPhysicalModelTexts();
// Joined before "inviscid", "laminar" or "turbulent" of the equation-set line.
const QStringList& GetKovraPhysicalModelPrefixes();

const QVector<int>& GetKovraEquationSetValues();
const QStringList& GetKovraEquationSetTexts();

const QVector<int>& GetKovraTimeMarchingValues();
const QStringList& GetKovraTimeMarchingTexts();

const QVector<int>& GetKovraTemporalOrderValues();
const QStringList& GetKovraTemporalOrderTexts();
// Suffixes that follow "dualtime" directly.
const QStringList& GetKovraTemporalOrderKeywords();

const QVector<int>& GetKovraMethodValues();
const QStringList& GetKovraMethodTexts();

// Names double as display texts; the keyword is the name in lower case.
const QVector<int>& GetKovraExplicitSchemeValues();
const QStringList& GetKovraExplicitSchemeNames();
const QVector<int>& GetKovraImplicitSchemeValues();
const QStringList& GetKovraImplicitSchemeNames();

const QVector<int>& GetKovraSpatialOrderValues();
const QStringList& GetKovraSpatialOrderTexts();
const QStringList& GetKovraSpatialOrderKeywords();
// The order's rank for comparing a zone's order with the simulation's;
// "Default" ranks -1, MP5 and WENO5 share rank 5.
const QVector<qint64>& GetKovraSpatialOrderRanks();

const QVector<int>& GetKovraSpatialOrderSubTypeValues();
const QStringList& GetKovraSpatialOrderSubTypeTexts();
const QStringList& GetKovraSpatialOrderSubTypeKeywords();

const QVector<int>& GetKovraLimiterValues();
const QStringList& GetKovraLimiterNames();

const QVector<int>& GetKovraConvectionFluxValues();
const QStringList& GetKovraConvectionFluxTexts();
const QStringList& GetKovraConvectionFluxKeywords();

const QVector<int>& GetKovraConvectionJacobianValues();
const QStringList& GetKovraConvectionJacobianTexts();
const QStringList& GetKovraConvectionJacobianKeywords();

const QVector<int>& GetKovraHybridBlendFunctionValues();
const QStringList& GetKovraHybridBlendFunctionTexts();
const QStringList& GetKovraHybridBlendFunctionKeywords();

// Written unchanged, not lower-cased.
const QVector<int>& GetKovraHybridCentralOrderValues();
const QStringList& GetKovraHybridCentralOrderNames();

const QVector<int>& GetKovraTurbModelValues();
const QStringList& GetKovraTurbModelTexts();
const QStringList& GetKovraTurbModelKeywords();

// The hybrid RANS/LES models offered with a turbulence model: [0, 1] for
// TNT, [0, 2, 3, 4] for SST, [0] for every other model.
QVector<int> GetKovraHybridModelValuesForTurbModel(qint64 nTurbModel);
const QStringList& GetKovraHybridModelTexts();
const QStringList& GetKovraHybridModelKeywords();

const QVector<int>& GetKovraFkMethodValues();
const QStringList& GetKovraFkMethodTexts();
const QStringList& GetKovraFkMethodKeywords();

const QVector<int>& GetKovraSGSLengthValues();
const QStringList& GetKovraSGSLengthTexts();
const QStringList& GetKovraSGSLengthKeywords();

const QVector<int>& GetKovraTurbOrderValues();
const QStringList& GetKovraTurbOrderTexts();
// Suffixes of the turbulence-model command.
const QStringList& GetKovraTurbOrderKeywords();

// Names: lower-cased as keywords.
const QVector<int>& GetKovraTurbSchemeValues();
const QStringList& GetKovraTurbSchemeTexts();

const QVector<int>& GetKovraTurbLimiterValues();
const QStringList& GetKovraTurbLimiterNames();

const QVector<int>& GetKovraTurbConvectionJacobianValues();
const QStringList& GetKovraTurbConvectionJacobianTexts();
const QStringList& GetKovraTurbConvectionJacobianKeywords();

// Display texts only; the writer emits fixed lines for them.
const QVector<int>& GetKovraRealizeRSMValues();
const QStringList& GetKovraRealizeRSMNames();

const QVector<int>& GetKovraGISShieldValues();
const QStringList& GetKovraGISShieldTexts();
const QStringList& GetKovraGISShieldKeywords();

// Zone-only overrides.
const QVector<int>& GetKovraZonalTurbulenceValues();
const QStringList& GetKovraZonalTurbulenceTexts();
const QStringList& GetKovraZonalTurbulenceKeywords();
const QVector<int>& GetKovraGridLengthScaleValues();
const QStringList& GetKovraGridLengthScaleTexts();
const QStringList& GetKovraGridLengthScaleKeywords();
const QVector<int>& GetKovraChimeraModeValues();
const QStringList& GetKovraChimeraModeTexts();
const QStringList& GetKovraChimeraModeKeywords();

const QVector<int>& GetKovraCutoffVariableValues();
const QStringList& GetKovraCutoffVariableKeywords();

// Growth laws of a CFL schedule segment, by growth code.
const QStringList& GetKovraCFLGrowthTexts();
// "Output.%1.Overwrite" keywords, by value.
const QStringList& GetKovraOutputOverwriteKeywords();

// The keyword of a special scope id of log and output requests (-1 "global"
// to -5 "all.forces"); empty for any other id.
QString GetKovraScopeKeyword(qint64 nScopeId);
// Base names of the whole input file, its geometry part and its solver part.
const QStringList& GetKovraInputFileNames();

// ---------------------------------------------------------------------------
// Boundary conditions.

// Family by value "BC.%1.BCType": the texts name a family on a "-bc" line
// (lower-cased), the keywords when an output selects data by family.
const QStringList& GetKovraBCTypeTexts();
const QStringList& GetKovraBCTypeKeywords();
// The sub-types a family offers on a face (0 to 5); empty for a family
// without sub-types and for an Emesh face outside 0 to 5.
QStringList GetKovraBCSubTypeTexts(qint64 nFamily, qint64 nFace);

// Parameter names (the sub-keys of "BC.%1.Parameter") and their keywords.
const QStringList& GetKovraBCParameterTexts();
const QStringList& GetKovraBCParameterKeywords();
// Name to keyword and back; empty for an unknown text.
QString GetKovraBCParameterKeyword(const QString& sName);
QString GetKovraBCParameterText(const QString& sKeyword);

// Copies. The keywords carry a leading blank: they follow "noslip" directly.
QVector<int> GetKovraWallFunctionValues();
QStringList GetKovraWallFunctionTexts();
QStringList GetKovraWallFunctionKeywords();

const QVector<int>& GetKovraBCDetectValues();
const QStringList& GetKovraBCDetectTexts();

// ---------------------------------------------------------------------------
// Overset (chimera), forcings, integrators and diagnostics.

// Value 4 (empty text and keyword) means that a zone follows the simulation.
const QStringList& GetKovraSurfaceCutTexts();
const QStringList& GetKovraSurfaceCutKeywords();

const QStringList& GetKovraCuttingAlgorithmTexts();
const QStringList& GetKovraCuttingAlgorithmKeywords();

const QVector<int>& GetKovraInterpolationMethodValues();
const QStringList& GetKovraInterpolationMethodNames();

const QStringList& GetKovraTrilinearTexts();
const QStringList& GetKovraTrilinearKeywords();

const QStringList& GetKovraAutoEnclaveTexts();
const QStringList& GetKovraAutoEnclaveKeywords();

// Suitability measures, by index, and the priority levels that weight them.
const QStringList& GetKovraSuitabilityTexts();
const QStringList& GetKovraSuitabilityKeywords();
const QStringList& GetKovraPriorityTexts();
// The preset weight of a measure: 0.1, 0.5, 1.0, 1.5 or 1e10 on measure 2
// for priorities 0 to 4, 0 for every other pair (Custom and Default too).
double GetKovraSuitabilityPresetValue(qint64 nPriority, qint64 nMeasure);

// Both value lists serve the global-log readers.
const QVector<int>& GetKovraAutoForceValues();
const QVector<int>& GetKovraAutoForceParseValues();
const QStringList& GetKovraAutoForceNames();

const QStringList& GetKovraForcingMethodTexts();
const QStringList& GetKovraForcingMethodKeywords();

// Copies.
QStringList GetKovraIntegratorQuantityTexts();
QStringList GetKovraIntegratorQuantityKeywords();

// The bit layout of the solver's interpolation diagnostic words: field 0
// holds bits 0 to 11, fields 1 to 19 one bit each (12 to 30). Valid for
// field indexes 0 to 19; another index is a programming error (asserted in
// debug builds) and gives 0.
qint64 GetKovraDiagnosticFieldOffset(qint64 nField);
qint64 GetKovraDiagnosticFieldWidth(qint64 nField);

// ---------------------------------------------------------------------------
// Chemistry (Mulv).

const QVector<int>& GetKovraMCGPresetValues();
const QStringList& GetKovraMCGPresetTexts();

const QVector<int>& GetKovraMassDiffusionValues();
const QStringList& GetKovraMassDiffusionTexts();
const QStringList& GetKovraMassDiffusionKeywords();
// The keyword that names "Mulv.MassDiffusionValue"; empty where there is none.
const QStringList& GetKovraMassDiffusionNumberKeywords();

const QVector<int>& GetKovraChemicalKineticsValues();
const QStringList& GetKovraChemicalKineticsTexts();
const QStringList& GetKovraChemicalKineticsKeywords();

const QVector<int>& GetKovraThermalRelaxationValues();
const QStringList& GetKovraThermalRelaxationTexts();
const QStringList& GetKovraThermalRelaxationKeywords();

const QVector<int>& GetKovraThermodynamicalPropertiesValues();
const QStringList& GetKovraThermodynamicalPropertiesTexts();

const QVector<int>& GetKovraTransportModelValues();
const QStringList& GetKovraTransportModelTexts();
const QStringList& GetKovraTransportModelKeywords();

const QVector<int>& GetKovraViscousModelValues();
const QStringList& GetKovraViscousModelTexts();
const QStringList& GetKovraViscousModelKeywords();

const QVector<int>& GetKovraChemicalEquillibriumValues();
const QStringList& GetKovraChemicalEquillibriumTexts();
const QStringList& GetKovraChemicalEquillibriumKeywords();

const QVector<int>& GetKovraNeqLimiterValues();
const QStringList& GetKovraNeqLimiterNames();

// Display texts only; nothing is written for it.
const QVector<int>& GetKovraNeqSchemeValues();
const QStringList& GetKovraNeqSchemeTexts();
