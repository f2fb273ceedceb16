#pragma once
// Readers of the output, force and log parts of the solver's global log
// ("global.log"). Each takes the lines of one section as the log frame cuts
// them out: the stored lines after the first line that contains the start
// marker, up to (not including) the next line that contains "#############",
// still with their "#" characters and blanks. A missing section is an empty
// list. None of them ever stops an import: the settings readers return true.
//
// Items "of the import" are those whose id lies above the simulation's
// item-id mark (ISimulation::GetItemIdOffset); they are found by the name
// the log knows them by (CKovraItem::GetAnalyzeName), the first match in
// item order winning.

#include "core/geometry.h"

#include <QString>
#include <QStringList>
#include <QVector>

class CKovraSimulation;
class CLogItem;

// One output file the solver was told to write.
struct SKovraOutputInfo
{
    QString sName;
    qint64 nKind = 0;    // 0 "p3d", 1 "horizontal" table, 2 any other
    qint32 nLocation = 1; // 1 data on nodes, 2 on cells
    // One entry per range line: the zone's log name and its index range.
    QStringList qScopeNames;
    QVector<IVector3D> qIJKMin;
    QVector<IVector3D> qIJKMax;
    bool bHasContents = false;
    // The names of the "contain:" and "fn:" lines, in order.
    QStringList qNames;
    bool bCombined = true;
    qint64 nOverwrite = 0; // index of GetKovraOutputOverwriteKeywords
    bool bEnds = false;
    bool bStarts = false;
    qint64 nFirstCount = 0;
    qint64 nEvery = 0;
};

// Section "###### Out ######": the output records in the order of their
// record lines; empty without a record line. Changes nothing, so the result
// loader may use it as well as the settings import.
QVector<SKovraOutputInfo> ReadGlobalLogOutputRecords(const QStringList& qSectionLines);

// Section "###### Out ######": replaces every output entry of the solver
// settings ("Output.%1") by one entry per record. Scopes that cover every
// zone of the import whole collapse into the global scope.
bool ReadGlobalLogOutputSettings(CKovraSimulation& qSimulation, const QStringList& qSectionLines);

// Section "## Forces " (with the trailing blank): resets the drag, side and
// lift directions to the unit axes, then reads the lines "Drag direction
// vector (x, y, z)", "Side direction vector ..." and "Lift direction
// vector ...".
bool ReadGlobalLogForceDirections(CKovraSimulation& qSimulation, const QStringList& qSectionLines);

// Section "###### Out ######": one new log item per accepted "log:" line,
// with the columns of the "items:" lines that follow it. The items are in no
// simulation yet: the caller owns them.
QVector<CLogItem*> ReadGlobalLogLogDefinitions(const CKovraSimulation& qSimulation,
                                               const QStringList& qSectionLines);

// Section "###### Out ######": removes every log entry of the solver settings
// ("Log.%1"), then adds one log item to the simulation and one log entry
// (ids 0, 1, 2 ... in line order) per definition. A log's "FileName" lies in
// the process's current folder.
bool ReadGlobalLogLogSettings(CKovraSimulation& qSimulation, const QStringList& qSectionLines);
