/*
 * Turns stored global log lines into solver output entries, force directions and log items. Text
 * is first parsed into plain records, and the output and log settings readers then remove the
 * solver's old entries and write new ones under string keys built from each entry's id. Scope
 * names are matched to imported items by compacted name, so both sides must go through the same
 * CompactName. Lines that fit no known form are skipped, so a damaged section yields fewer entries
 * and not an error.
 */
#include "modules/kovra/formats/globallogoutputs.h"

#include "modules/kovra/formats/globallog.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/results/logitem.h"

#include <QDir>
#include <QHash>

#include <optional>

namespace {

// Piece n of a text split at a separator, empty pieces dropped; a missing
// piece is the empty text.
QString OutsPiece(const QString& sText, const QString& sSeparator, int n)
{
    // Since empty pieces are dropped, n counts only the pieces with text: piece 0 of ":x" split at
    // ":" is "x", not the empty text before the colon.
    const QStringList q = sText.split(sSeparator, Qt::SkipEmptyParts);
    return n >= 0 && n < q.size() ? q.at(n) : QString();
}

// The last field of a text split at a separator, empty fields kept.
QString OutsLastField(const QString& sText, const QString& sSeparator)
{
    return sText.split(sSeparator).last();
}

qint64 OutsInt64(const QString& sText)
{
    return sText.toLongLong(nullptr, 10);
}

// The schedule of a record line, from its last field.
void OutsReadSchedule(SKovraOutputInfo& sRecord, const QString& sLast)
{
    // Both words are looked for anywhere in the field, so one field can set both flags.
    // "100:end:5" sets bEnds, nFirstCount 100 and nEvery 5; "start:end:5" sets both flags and
    // nEvery 5; a bare "end" has one piece, sets its flag and leaves the counts at 0.
    sRecord.bEnds = sLast.contains(QLatin1String("end"));
    sRecord.bStarts = sLast.contains(QLatin1String("start"));
    const QStringList qPieces = sLast.split(':', Qt::SkipEmptyParts);
    if (qPieces.size() != 3)
        return;
    if (sRecord.bEnds && !sRecord.bStarts) {
        sRecord.nFirstCount = qPieces.at(0).toInt(nullptr, 10);
        sRecord.nEvery = qPieces.at(2).toInt(nullptr, 10);
    } else if (sRecord.bEnds && sRecord.bStarts) {
        sRecord.nEvery = qPieces.at(2).toInt(nullptr, 10);
    }
}

// A range line: "<zone>: i=a,b; j=c,d; k=e,f" after blanks are gone.
void OutsReadRange(SKovraOutputInfo& sRecord, const QStringList& qFields)
{
    // The caller must pass four fields: the first gives the scope name after its first colon, the
    // next three the i, j and k ranges. "zone:wing;i=1,33;j=1,17;k=1,9" adds scope wing from (1,
    // 1, 1) to (33, 17, 9).
    const QString& sFirst = qFields.at(0);
    const int nColon = sFirst.indexOf(':');
    sRecord.qScopeNames.append((nColon >= 0 ? sFirst.mid(nColon + 1) : sFirst).trimmed());
    qint64 aMin[3], aMax[3];
    for (int a = 0; a < 3; ++a) {
        const QStringList qBounds = OutsLastField(qFields.at(a + 1), "=").split(',');
        aMin[a] = OutsInt64(qBounds.first());
        aMax[a] = OutsInt64(qBounds.last());
    }
    sRecord.qIJKMin.append(IVector3D(aMin[0], aMin[1], aMin[2]));
    sRecord.qIJKMax.append(IVector3D(aMax[0], aMax[1], aMax[2]));
}

// A zone of the import with its point and cell counts; the key is its log
// name compacted as the output lines give names.
struct SOutsZone
{
    qint64 nId = -1;
    QString sName;
    QString sKey;
    IVector3D nPoints;
    IVector3D nCells;
};

// The imported zones, and the positions of the zones of each key in item
// order: the first of each key in a flat table over the keys, each position
// followed by the next of its key (a node hash of the keys, freed at the
// reader's end, held the window for a while over a hundred thousand zones).
struct SOutsZones
{
    // qZones, qKeys, qNext and qLast grow together by one entry per zone and share the same
    // positions.
    QVector<SOutsZone> qZones;
    QStringList qKeys;        // the zones' keys, in item order
    CGlobalLogFirstNames qFirst;
    QVector<int> qNext;       // the next zone of the same key, or -1
    QVector<int> qLast;       // of a key's first zone: its key's last zone

    // The first zone of the key, or -1.
    int First(const QString& sKey) const { return qFirst.Find(sKey, qKeys); }
};

SOutsZones OutsImportedZones(const CKovraSimulation& qSimulation)
{
    SOutsZones sZones;
    const qint64 nMark = qSimulation.GetItemIdOffset();
    const std::shared_ptr<const SGlobalLogReadingItems> pItems = qSimulation.GlobalLogReadingItems();
    for (int n = 0; n < pItems->qItems.size(); ++n) {
        if ((n & 2047) == 2047)
            qSimulation.AnswerWhileReading();
        CKovraItem* pZone = pItems->qItems.at(n);
        if (pZone->GetType() != 0 || pZone->GetId() <= nMark)
            continue;
        SOutsZone s;
        s.nId = pZone->GetId();
        s.sName = pItems->qNames.at(n);
        s.sKey = KovraGlobalLog::CompactName(s.sName);
        s.nPoints = pZone->GetDimensions();
        // Cells lie between points, one fewer per axis, but no axis falls below 1: points (33, 17,
        // 1) give cells (32, 16, 1).
        s.nCells = IVector3D(qMax<qint64>(s.nPoints.i - 1, 1), qMax<qint64>(s.nPoints.j - 1, 1),
                             qMax<qint64>(s.nPoints.k - 1, 1));
        const int nZone = sZones.qZones.size();
        const int nFirst = sZones.First(s.sKey);
        sZones.qFirst.Add(s.sKey, nZone, sZones.qKeys);
        sZones.qKeys.append(s.sKey);
        sZones.qNext.append(-1);
        sZones.qLast.append(nZone);
        if (nFirst >= 0) {
            // A repeated key is linked behind the last zone of its chain, found through qLast
            // without walking. With one key at positions 0, 3 and 5, qNext[0] is 3, qNext[3] is 5
            // and qLast[0] ends as 5.
            sZones.qNext[sZones.qLast.at(nFirst)] = nZone;
            sZones.qLast[nFirst] = nZone;
        }
        sZones.qZones.append(s);
    }
    return sZones;
}

// The first zone whose compacted log name is the scope's, or -1.
int OutsFindZone(const SOutsZones& sZones, const QString& sScope)
{
    return sZones.First(KovraGlobalLog::CompactName(sScope));
}

// Whether scope s of the record covers its zone whole.
bool OutsCoversWhole(const SKovraOutputInfo& sRecord, int s, const SOutsZone& sZone)
{
    // Ranges are compared for equality, inclusive and starting at 1, against points or cells by
    // the record's location. For a zone of 33 x 17 x 9 points, a node range must end at (33, 17,
    // 9) and a cell range at (32, 16, 8); a range one short or one beyond is not whole.
    return KovraGlobalLog::CompactName(sRecord.qScopeNames.at(s)) == sZone.sKey &&
           sRecord.qIJKMin.at(s) == IVector3D(1, 1, 1) &&
           sRecord.qIJKMax.at(s) == (sRecord.nLocation == 1 ? sZone.nPoints : sZone.nCells);
}

// Whether every zone is covered whole by some scope of the record (true for
// no zones). Each scope is tried against the zones of its name only.
bool OutsCoversAll(const SKovraOutputInfo& sRecord, const SOutsZones& sZones)
{
    // The flags make a zone count once even when several scopes cover it; without them nCovered
    // could reach the number of zones while one was still open.
    QVector<bool> qCovered(sZones.qZones.size(), false);
    int nCovered = 0;
    for (int n = 0; n < sRecord.qScopeNames.size(); ++n) {
        // All zones that share the scope's name are visited, not just the first, so one range line
        // can cover several zones of equal name and size.
        for (int z = OutsFindZone(sZones, sRecord.qScopeNames.at(n)); z >= 0; z = sZones.qNext.at(z))
            if (!qCovered.at(z) && OutsCoversWhole(sRecord, n, sZones.qZones.at(z))) {
                qCovered[z] = true;
                ++nCovered;
            }
    }
    return nCovered == sZones.qZones.size();
}

// ----------------------------------------------------------- log definitions

struct SOutsLogDefinition
{
    QString sName;
    // Position in per.iter, per.step, per.cycle: 0, 1 or 2.
    qint64 nEvery = 2;
    // Parallel to qParameters: entry i is the scope of parameter i. Values below 0 are scope
    // keywords, others item ids.
    QVector<qint64> qScopeIds;
    QStringList qParameters;
};

// Reads "log:" lines as new definitions and adds the columns of "items:" lines to the current one.
// A text such as "# log: forces; per.step" becomes "log:forces;per.step", which gives the name
// forces and nEvery 1. The same name may appear twice and then makes two definitions.
QVector<SOutsLogDefinition> OutsReadLogDefinitions(const CKovraSimulation& qSimulation,
                                                   const QStringList& qSectionLines)
{
    static const QStringList s_qFrequencies{"per.iter", "per.step", "per.cycle"};
    // The import's items: the first of each log name, without the blanks
    // the log's lines lose (in a flat table, made at the first scope that
    // names an item).
    std::optional<SGlobalLogNames> qItemIds;
    // The table is built on the first call and reused by later ones; a section whose scopes are
    // all keywords never pays for the walk over the items.
    const auto fItemIds = [&qSimulation, &qItemIds]() -> const SGlobalLogNames& {
        if (!qItemIds) {
            qItemIds.emplace();
            const qint64 nMark = qSimulation.GetItemIdOffset();
            const std::shared_ptr<const SGlobalLogReadingItems> pItems = qSimulation.GlobalLogReadingItems();
            for (int n = 0; n < pItems->qItems.size(); ++n)
                if (pItems->qItems.at(n)->GetId() > nMark)
                    qItemIds->Append(KovraGlobalLog::CompactName(pItems->qNames.at(n)), pItems->qItems.at(n)->GetId());
        }
        return *qItemIds;
    };
    const QStringList& qKnown = GetKovraLogOptionNames(1);

    QVector<SOutsLogDefinition> qDefinitions;
    int nCurrent = -1;
    for (const QString& sLine : qSectionLines) {
        QString sText = sLine;
        sText.remove('#').remove(' ').remove('\t');
        const QString sHead = OutsPiece(sText, ":", 0);
        const QString sData = OutsPiece(sText, ":", 1);
        if (sHead == QLatin1String("log")) {
            const int nEvery = s_qFrequencies.indexOf(OutsPiece(sData, ";", 1));
            if (nEvery < 0)
                continue;
            SOutsLogDefinition s;
            s.sName = OutsPiece(sData, ";", 0).trimmed();
            s.nEvery = nEvery;
            qDefinitions.append(s);
            nCurrent = qDefinitions.size() - 1;
        } else if (sHead == QLatin1String("items") && nCurrent >= 0) {
            SOutsLogDefinition& s = qDefinitions[nCurrent];
            for (const QString& sEntry : sData.split(';', Qt::SkipEmptyParts)) {
                const QString sParameter = OutsPiece(sEntry, "@", 0);
                if (sParameter.isEmpty() || !qKnown.contains(sParameter))
                    continue;
                const QString sScope = OutsPiece(sEntry, "@", 1);
                qint64 nScope = 0;
                bool bFound = false;
                // Scope keywords have the ids -1 to -5 and are tried before item names, so an item
                // named like a keyword cannot be reached by that name here.
                for (qint64 n = -1; n >= -5 && !bFound; --n)
                    if (GetKovraScopeKeyword(n) == sScope) {
                        nScope = n;
                        bFound = true;
                    }
                if (!bFound && !sScope.isEmpty()) {
                    const qint64 nId = fItemIds().FindId(sScope);
                    if (nId >= 0) {
                        nScope = nId;
                        bFound = true;
                    }
                }
                if (!bFound)
                    continue;
                // Both lists grow only after parameter and scope are both resolved, which keeps
                // their indices in step.
                s.qScopeIds.append(nScope);
                s.qParameters.append(sParameter);
            }
        } else {
            // Any other line, a blank one included, ends the definition: "items:" lines after it
            // are ignored until a further "log:" line is accepted.
            nCurrent = -1;
        }
    }
    return qDefinitions;
}

void OutsFillLogItem(CLogItem& qItem, const SOutsLogDefinition& s, const QString& sBaseDirectory)
{
    qItem.SetAnalyzeName(s.sName);
    qItem.SetText(0, s.sName);
    qItem.SetString("LogName", s.sName, QString());
    qItem.SetString("FileName", QString("%1%2.log").arg(sBaseDirectory, s.sName).trimmed(), QString());
    qItem.SetInt("LogEvery", s.nEvery, 2);
    qItem.SetScopeIds(s.qScopeIds);
    qItem.SetParameters(s.qParameters);
}

QString OutsBaseDirectory()
{
    QString s = QDir::current().absolutePath();
    if (!s.endsWith('/'))
        s += '/';
    return s;
}

} // namespace

// ============================================================== outputs

QVector<SKovraOutputInfo> ReadGlobalLogOutputRecords(const QStringList& qSectionLines)
{
    QVector<SKovraOutputInfo> qRecords;
    int nCurrent = -1;
    // Once a record with six or seven fields is seen, the three-field form is no longer accepted.
    bool bLongSeen = false;
    const QStringList& qOverwrite = GetKovraOutputOverwriteKeywords();
    for (const QString& sLine : qSectionLines) {
        QString sText = sLine;
        sText.remove(' ').remove('#').remove('\t');
        // Empty fields are kept because the number of fields decides what a line is: 6 or 7 a full
        // record, 3 a short record, 4 a range.
        const QStringList qFields = sText.split(';');
        const int n = qFields.size();
        if (n == 6 || n == 7) {
            SKovraOutputInfo s;
            const QString& sFirst = qFields.at(0);
            if (OutsPiece(sFirst, ":", 0).contains(QLatin1String("p3d")))
                s.nKind = 0;
            else
                s.nKind = qFields.at(5).contains(QLatin1String("horizontal")) ? 1 : 2;
            s.sName = OutsPiece(sFirst, ":", 1).trimmed();
            s.nLocation = qFields.at(1).contains(QLatin1String("node")) ? 1 : 2;
            // An unknown keyword gives -1 from indexOf, which qMax turns into 0, the first
            // keyword.
            s.nOverwrite = qMax(0, qOverwrite.indexOf(qFields.at(2).trimmed()));
            OutsReadSchedule(s, qFields.last());
            qRecords.append(s);
            nCurrent = qRecords.size() - 1;
            bLongSeen = true;
            continue;
        }
        // The second field must equal node or cell exactly. The short form carries neither kind
        // nor overwrite mode, so both keep the record's default of 0.
        if (n == 3 && !bLongSeen &&
            (qFields.at(1) == QLatin1String("node") || qFields.at(1) == QLatin1String("cell")) &&
            !sText.contains(QLatin1String("contain")) && !sText.contains('!')) {
            SKovraOutputInfo s;
            s.sName = qFields.at(0).trimmed();
            s.nLocation = qFields.at(1).contains(QLatin1String("node")) ? 1 : 2;
            OutsReadSchedule(s, qFields.last());
            qRecords.append(s);
            nCurrent = qRecords.size() - 1;
            continue;
        }
        if (nCurrent < 0)
            continue;
        SKovraOutputInfo& s = qRecords[nCurrent];
        if (sText.startsWith(QLatin1String("contain:"))) {
            s.bHasContents = true;
            s.bCombined = !sText.contains(QLatin1String("separated"));
            s.qNames += QString(qFields.at(0)).remove(QLatin1String("contain:")).split(',');
        } else if (n == 4) {
            OutsReadRange(s, qFields);
        } else if (n == 1 && sText.startsWith(QLatin1String("fn:"))) {
            s.qNames.append(OutsLastField(sText, ":").trimmed());
        }
    }
    return qRecords;
}

bool ReadGlobalLogOutputSettings(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    const QVector<SKovraOutputInfo> qRecords = ReadGlobalLogOutputRecords(qSectionLines);
    CSolver& qSolver = qSimulation.GetSolver();
    for (qint64 nId : qSolver.GetPackKeyIds("Output"))
        qSolver.RemovePack(QString("Output.%1").arg(nId));

    const SOutsZones sZones = OutsImportedZones(qSimulation);
    const QVector<SOutsZone>& qZones = sZones.qZones;
    const QStringList& qArguments = GetKovraPostOptionArguments(1);
    const QStringList& qOptionNames = GetKovraPostOptionNames(1);
    for (const SKovraOutputInfo& s : qRecords) {
        const bool bAllCovered = OutsCoversAll(s, sZones);
        const int nOutput = qSolver.AddOutput(bAllCovered);
        const QString sOutput = QString("Output.%1.").arg(qSolver.GetOutputId(nOutput));
        // An interval wins over the words: "100:end:5" gives 2 with the amount 5, a bare "end" or
        // "start" gives 1, and a schedule with neither word gives 0.
        const qint64 nWriteEvery = s.nEvery != 0 ? 2 : (s.bEnds || s.bStarts ? 1 : 0);
        qSolver.SetString(sOutput + "Name", s.sName, QString());
        qSolver.SetBool(sOutput + "WriteOnNodes", s.nLocation == 1, true);
        qSolver.SetInt(sOutput + "Type", s.nKind, 0);
        qSolver.SetInt(sOutput + "WriteEvery", nWriteEvery, 1);
        if (nWriteEvery == 2)
            qSolver.SetInt(sOutput + "WriteEveryAmount", s.nEvery, 1);
        qSolver.SetInt(sOutput + "Overwrite", s.nOverwrite, 0);

        // The output is new: its data entries are the one AddOutput made
        // (when every zone is covered) and those appended here.
        qint64 nLastData = bAllCovered ? qSolver.GetOutputDataId(nOutput, 0) : -1;
        for (int n = 0; n < s.qScopeNames.size(); ++n) {
            const int nZone = OutsFindZone(sZones, s.qScopeNames.at(n));
            if (nZone < 0)
                continue;
            const bool bWhole = OutsCoversWhole(s, n, qZones.at(nZone));
            // The entry made by AddOutput already stands for every whole zone, so only partial
            // ranges are still added. A record with two whole zones and one extra partial range
            // ends with two data entries.
            if (bWhole && bAllCovered)
                continue;
            // Each append passes the previous data id and gets the new one back, so the entries
            // are made in range-line order. A negative id ends this output's scopes, while its
            // parameters are still written below.
            nLastData = qSolver.AppendOutputData(nOutput, nLastData);
            if (nLastData < 0)
                break;
            const QString sData = QString("%1Data.%2.").arg(sOutput).arg(nLastData);
            qSolver.SetInt(sData + "ScopeId", qZones.at(nZone).nId, -1);
            qSolver.SetIVector3D(sData + "IJKMin", s.qIJKMin.at(n), IVector3D(1, 1, 1));
            qSolver.SetIVector3D(sData + "IJKMax", s.qIJKMax.at(n), IVector3D(1, 1, 1));
            qSolver.SetInt(sData + "Type", bWhole ? 0 : 2, 0);
        }

        QStringList qParameters;
        for (const QString& sName : s.qNames) {
            // The two option lists are read as parallel: the position of the log's name in the
            // first gives the settings name in the second. Names not found are left out.
            const int j = qArguments.indexOf(sName);
            if (j >= 0 && j < qOptionNames.size())
                qParameters.append(qOptionNames.at(j));
        }
        qSolver.SetStringList(sOutput + "ParameterList", qParameters, QStringList());
        qSolver.SetBool(sOutput + "IsCombined", s.bCombined, true);
    }
    return true;
}

// ============================================================== forces

bool ReadGlobalLogForceDirections(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    static const char* const s_aLabels[3] = {"Drag direction vector", "Side direction vector",
                                             "Lift direction vector"};
    // These axes remain for each direction whose line is missing or unreadable.
    DVector3D aDirections[3] = {DVector3D(1, 0, 0), DVector3D(0, 1, 0), DVector3D(0, 0, 1)};
    for (const QString& sLine : qSectionLines) {
        // Blanks must stay here, since the labels searched for contain them.
        const QString sText = QString(sLine).remove('#');
        for (int d = 0; d < 3; ++d) {
            if (!sText.contains(QLatin1String(s_aLabels[d])))
                continue;
            const QStringList qNumbers =
                OutsPiece(sText, "(", 1).remove(')').split(',', Qt::SkipEmptyParts);
            if (qNumbers.size() != 3)
                continue;
            double a[3];
            bool bAll = true;
            // A direction is replaced only when all three numbers parse, so a half-read vector
            // never mixes with the default. If a label appears on several lines, the last readable
            // one counts.
            for (int c = 0; c < 3 && bAll; ++c)
                bAll = ParseFiniteNumber(qNumbers.at(c), a[c]);
            if (bAll)
                aDirections[d] = DVector3D(a[0], a[1], a[2]);
        }
    }
    // Reached for an empty section too, which puts the simulation back on the unit axes.
    qSimulation.SetForceDirections(aDirections[0], aDirections[1], aDirections[2]);
    return true;
}

// ============================================================== logs

QVector<CLogItem*> ReadGlobalLogLogDefinitions(const CKovraSimulation& qSimulation,
                                               const QStringList& qSectionLines)
{
    const QString sBase = OutsBaseDirectory();
    QVector<CLogItem*> qItems;
    for (const SOutsLogDefinition& s : OutsReadLogDefinitions(qSimulation, qSectionLines)) {
        auto* pItem = new CLogItem;
        OutsFillLogItem(*pItem, s, sBase);
        qItems.append(pItem);
    }
    return qItems;
}

bool ReadGlobalLogLogSettings(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    CSolver& qSolver = qSimulation.GetSolver();
    for (qint64 nId : qSolver.GetPackKeyIds("Log"))
        qSolver.RemovePack(QString("Log.%1").arg(nId));

    const QString sBase = OutsBaseDirectory();
    for (const SOutsLogDefinition& s : OutsReadLogDefinitions(qSimulation, qSectionLines)) {
        // The factory gives the item its id and simulation and appends it.
        const qint64 nItemId = qSimulation.CreateItem(CLogItem::ItemKind, 0, false, -1, -1, 0);
        auto* pItem = dynamic_cast<CLogItem*>(qSimulation.FindItem(nItemId, -1));
        if (!pItem)
            continue;
        OutsFillLogItem(*pItem, s, sBase);
        const qint64 nLog = qSolver.GetLogId(qSolver.AddLog());
        if (nLog < 0)
            continue;
        const QString sLog = QString("Log.%1.").arg(nLog);
        // The values are read back from the item and not from the definition, so that item and log
        // entry hold the same name, interval and columns.
        qSolver.SetString(sLog + "Name", pItem->GetString("LogName", QString()), QString());
        qSolver.SetInt(sLog + "WriteEvery", pItem->GetInt("LogEvery", 2), 0);
        qSolver.SetIntVector(sLog + "ScopeIdList", pItem->GetScopeIds(), QVector<qint64>());
        qSolver.SetStringList(sLog + "ParameterList", pItem->GetParameters(), QStringList());
    }
    return true;
}
