#pragma once
// The vocabulary of the Tirsa solver's boundary conditions: the values an
// editor offers, the display texts and the solver keywords of the BC types,
// BC sub-types and wall functions, and the rule that turns a BC's type and
// sub-type into the keyword of its "--bc" section. Texts and keywords are
// indexed by value; a value outside a list gives the empty text.

#include <QStringList>
#include <QVector>

class QIcon;

// BC types ("BC.%1.BCType"): 0 Wall, 1 Farfield, 2 Symmetry, 3 2D.
QVector<int> GetTirsaBCTypeValues();
QStringList GetTirsaBCTypeTexts();
QStringList GetTirsaBCTypeKeywords();

// BC sub-types ("BC.%1.BCSubType"), 0 to 16; the values offered depend on
// the type: Wall 1-4, Farfield 1 and 5-16, every other type none.
QVector<int> GetTirsaBCSubTypeValues(int nType);
QStringList GetTirsaBCSubTypeTexts();
QStringList GetTirsaBCSubTypeKeywords();

// Wall functions ("Turb.WallFunction"), offered in the order 0, 2, 1.
QVector<int> GetTirsaWallFunctionValues();
QStringList GetTirsaWallFunctionTexts();
QStringList GetTirsaWallFunctionKeywords();

// Physical model and numerical scheme.
QVector<int> GetTirsaEOSValues();
QStringList GetTirsaEOSTexts();
QStringList GetTirsaEOSKeywords();
QVector<int> GetTirsaTimeMarchingValues();
QStringList GetTirsaTimeMarchingTexts();
QVector<int> GetTirsaMethodValues();
QStringList GetTirsaMethodTexts();
QStringList GetTirsaMethodKeywords();
QVector<int> GetTirsaImplicitMultiStageValues();
QStringList GetTirsaImplicitMultiStageTexts();
QStringList GetTirsaImplicitMultiStageKeywords();
// Values -1 (not set), 0, 1; the texts and keywords of 0 and 1.
QVector<int> GetTirsaExplicitMultiStageValues();
QStringList GetTirsaExplicitMultiStageTexts();
QStringList GetTirsaExplicitMultiStageKeywords();
QVector<int> GetTirsaSpatialOrderValues();
QStringList GetTirsaSpatialOrderTexts();
// Values 0 to 3; the texts and keywords also hold 4, the first-order
// limiter of the turbulence equations, which is never offered.
QVector<int> GetTirsaLimiterValues();
QStringList GetTirsaLimiterTexts();
QStringList GetTirsaLimiterKeywords();
QVector<int> GetTirsaCellGradientValues();
QStringList GetTirsaCellGradientTexts();
QStringList GetTirsaCellGradientKeywords();
QVector<int> GetTirsaFaceGradientValues();
QStringList GetTirsaFaceGradientTexts();
QStringList GetTirsaFaceGradientKeywords();
QVector<int> GetTirsaWallDistanceValues();
QStringList GetTirsaWallDistanceTexts();
QStringList GetTirsaWallDistanceKeywords();
// Convection flux and Jacobian come in two variants: bIdealAir (variant A)
// when "Physical.EOS" is 0. The stored value is the row in the variant's
// lists; the values list numbers the schemes across both variants.
QVector<int> GetTirsaConvectionFluxValues(bool bIdealAir);
QStringList GetTirsaConvectionFluxTexts(bool bIdealAir);
QStringList GetTirsaConvectionFluxKeywords(bool bIdealAir);
QVector<int> GetTirsaConvectionJacobianValues(bool bIdealAir);
QStringList GetTirsaConvectionJacobianTexts(bool bIdealAir);
QStringList GetTirsaConvectionJacobianKeywords(bool bIdealAir);

// Turbulence.
QVector<int> GetTirsaTurbModelValues();
QStringList GetTirsaTurbModelTexts();
QVector<int> GetTirsaTurbOrderValues();
QStringList GetTirsaTurbOrderTexts();
QStringList GetTirsaCFLGrowthMethodKeywords();

// Chemistry of the equilibrium and non-equilibrium gases.
QVector<int> GetTirsaThermodynamicsModelValues();
QStringList GetTirsaThermodynamicsModelKeywords();
QVector<int> GetTirsaTransportModelValues();
QStringList GetTirsaTransportModelKeywords();
QVector<int> GetTirsaKineticsModelValues();
QStringList GetTirsaKineticsModelTexts();
QStringList GetTirsaKineticsModelKeywords();
QVector<int> GetTirsaReverseReactionsValues();
QStringList GetTirsaReverseReactionsTexts();
QVector<int> GetTirsaDistributionTypeValues();
QStringList GetTirsaDistributionTypeKeywords();

// Output, table and log files.
QVector<int> GetTirsaOutputFileFormatValues();
QStringList GetTirsaOutputFileFormatTexts();
QStringList GetTirsaOutputFileFormatKeywords();
QStringList GetTirsaPositionStampKeywords();
QVector<int> GetTirsaTableTypeValues();
QStringList GetTirsaTableTypeKeywords();
QStringList GetTirsaTableShapeKeywords();
QStringList GetTirsaLogWriteIntervalKeywords();

// Parameter categories of output, table and log files: 0 blocks, 1 boundary
// conditions, 2 solve, 3 mean flow, 4 turbulence.
constexpr int TirsaParameterCategoryCount = 5;
QStringList GetTirsaScopeCategoryTexts();
// A null icon, an empty list, outside 0 to 4.
QIcon GetTirsaParameterCategoryIcon(int nCategory);
QStringList GetTirsaHelpSectionNames(int nCategory);

// The parameters the keyword help text lists per category: plot keywords
// (outputs and tables) and log keywords, each with its descriptions. Empty
// until LoadTirsaHelpText; a category outside 0 to 4 gets an empty list.
QStringList& GetTirsaPlotParameterKeywords(int nCategory);
QStringList& GetTirsaPlotParameterTexts(int nCategory);
QStringList& GetTirsaLogParameterKeywords(int nCategory);
QStringList& GetTirsaLogParameterTexts(int nCategory);
// Reads ":/modules/tirsa/files/orvik_help_2_75.txt" into the lists; a
// missing text leaves them as they are, without a message.
void LoadTirsaHelpText();
// The same from another file (tests, other versions of the solver).
bool LoadTirsaHelpFile(const QString& sFileName);

// Entry nValue of a text or keyword list; empty outside it.
QString GetTirsaTableEntry(const QStringList& qList, qint64 nValue);

// The sub-type a BC acts as: a Wall with the Default sub-type follows the
// flow regime (0 inviscid: 2 impermeable, 1 viscous: 3 no-slip, any other:
// 4 wall function); a Farfield with the Default sub-type is 5 (Riemann);
// otherwise the sub-type itself.
qint64 GetTirsaEffectiveBCSubType(qint64 nType, qint64 nSubType, qint64 nFlowRegime);
// The solver keyword of a BC: the wall-function keyword when the effective
// sub-type is 4, else the type keyword, else the effective sub-type's
// keyword. Empty: the BC gets no section.
QString GetTirsaBCKeyword(qint64 nType, qint64 nSubType, qint64 nFlowRegime, qint64 nWallFunction);
