#pragma once
// The vocabulary of the Grusk solver: for each choice a Grusk simulation
// stores as a small integer, the values the docks offer, the texts they show
// and the keywords of the input file (texts and keywords indexed by value;
// the time-marching texts are positional), and the seven parameter
// categories of the help file with their section keywords, texts and icons.
// The parameter lists that the help file fills are read through the
// accessors below.

#include <QStringList>
#include <QVector>

class QIcon;

// Categories 0 "--uns", 1 "--bc", 2 "--solve", 3 to 6 the ablation systems;
// 7 stands for none.
constexpr int GruskParameterCategoryCount = 7;
// The section keyword of a category as a one-element list; empty outside 0 to 6.
QStringList GetGruskParameterCategoryKeywords(int nCategory);
// The first category whose section keyword is the name; 7 for none.
int FindGruskParameterCategory(const QString& sSection);
QStringList GetGruskScopeCategoryTexts();
// A null icon outside 0 to 6.
QIcon GetGruskParameterCategoryIcon(int nCategory);

// Boundary conditions: types 0 to 3 (text 4 is the empty text of "no single
// type", which has no keyword); sub-types 1 to 5 of a wall. The two text
// lists are shared, process-wide lists.
const QStringList& GetGruskBCTypeTexts();
const QStringList& GetGruskBCSubTypeTexts();
QStringList GetGruskBCTypeKeywords();
QVector<int> GetGruskBCTypeValues();
QVector<int> GetGruskBCSubTypeValues(int nType);

QStringList GetGruskEOSTexts();
QStringList GetGruskEOSKeywords();
QVector<int> GetGruskEOSValues();
// With bAblation ("Physical.SimulationType" 1) only unsteady runs are
// offered: the value 1 with the one text "Unsteady".
QStringList GetGruskSimulationTypeTexts(bool bAblation);
QVector<int> GetGruskTimeMarchingValues(bool bAblation);
QStringList GetGruskMethodTexts();
QStringList GetGruskMethodKeywords();
QVector<int> GetGruskMethodValues();
QStringList GetGruskPositionStampKeywords();
QStringList GetGruskOutputFileFormatTexts();
QStringList GetGruskOutputFileFormatKeywords();
QVector<int> GetGruskOutputFileFormatValues();
QStringList GetGruskLogIntervalKeywords();
QStringList GetGruskTableShapeKeywords();
QStringList GetGruskTableTypeKeywords();
QVector<int> GetGruskTableTypeValues();

// Entry nValue of a text or keyword list; empty outside it.
QString GetGruskTableEntry(const QStringList& qList, qint64 nValue);

// The help file's parameter lists per category (0 to 6; any other category
// reads an empty list): plot keywords and texts, log keywords and texts.
QStringList& GetGruskPlotParameterKeywords(int nCategory);
QStringList& GetGruskPlotParameterTexts(int nCategory);
QStringList& GetGruskLogParameterKeywords(int nCategory);
QStringList& GetGruskLogParameterTexts(int nCategory);
// Reads ":/modules/grusk/files/grusk_help_file.txt" into the lists; a
// missing file leaves them as they are, without a message.
void LoadGruskHelpFile();
// The same from another file; false when it cannot be opened.
bool LoadGruskHelpFileFrom(const QString& sFileName);
