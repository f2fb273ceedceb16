#pragma once
// The vocabularies the Kovra module takes from its resources instead of
// hard-coding them: the log columns ("# Log Options") and output functions
// ("# Post Processing Options") of the solver's help texts, and the chemistry
// components named by the thermodynamic species database.
//
// The help tables are indexed by help text: 0 the Kovra text, 1 the Mulv
// (chemistry) text, 2 a third slot filled from the last text that opened.
// They are empty until the loaders run; the Kovra module runs them once at
// its initialisation, in the order post options, log options, components.
// Afterwards the tables are only read.

#include <QString>
#include <QStringList>
#include <QVector>

// Help-table accessors. The index must be 0, 1 or 2; another index is a
// programming error (asserted in debug builds) and gives an empty list.
const QStringList& GetKovraLogOptionNames(int nIndex);
const QStringList& GetKovraLogOptionDescriptions(int nIndex);
const QStringList& GetKovraPostOptionNames(int nIndex);
// The tag under which the solver reports an output function.
const QStringList& GetKovraPostOptionArguments(int nIndex);
const QStringList& GetKovraPostOptionDescriptions(int nIndex);

// The chemistry components: the eleven air species "N2", "O2", "NO", "N",
// "O", "N2+", "O2+", "NO+", "N+", "O+", "e" first, then the database's
// other species in file order. A component's index is its position here.
const QStringList& GetMulvComponentList();
// Positions of the five- and eleven-species air sets in the component list.
const QVector<qint64>& GetMulvAir5SpeciesIndices();
const QVector<qint64>& GetMulvAir11SpeciesIndices();

// Loaders: read the resources into the tables, replacing what a previous
// run put there. A help text that does not open leaves its index empty; the
// post loader then says so ("Read Error"), the log loader says nothing. A
// database that does not open says so and leaves the component lists empty.
void LoadKovraPostOptions();
void LoadKovraLogOptions();
void LoadMulvComponents();

// Where the loaders read from: the module's resources by default. Tests
// point them elsewhere and put them back.
struct SKovraResourcePaths
{
    QString sKovraHelp;
    QString sMulvHelp;
    QString sThermo;
};
SKovraResourcePaths& KovraResourcePaths();
SKovraResourcePaths DefaultKovraResourcePaths();

// The line parsing of the loaders, over a whole text (LF or CR LF line ends).
struct SKovraLogOptions
{
    QStringList qNames;
    QStringList qDescriptions;
};
struct SKovraPostOptions
{
    QStringList qNames;
    QStringList qArguments;
    QStringList qDescriptions;
};
struct SMulvComponents
{
    QStringList qNames;
    QVector<qint64> qAir5Indices;
    QVector<qint64> qAir11Indices;
};
// The entries between "# Log Options" and "# Post Processing Options", with
// "default" appended when the text lists none.
SKovraLogOptions ParseKovraLogOptions(const QString& sText);
// The entries between "# Post Processing Options" and "# Run-Time Options".
SKovraPostOptions ParseKovraPostOptions(const QString& sText);
// The component list built from a species database.
SMulvComponents ParseMulvComponents(const QString& sText);
