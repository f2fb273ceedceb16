/*
 * The code parses log lines into keyword and value and writes them as solver settings, zone
 * settings, zone-pair settings and envelopes. The two chimera readers first collect the imported
 * zones (the rules reader also the bodies), then walk the lines with a current zone that a "zone"
 * line sets and the lines after it rely on. Plain settings go through a keyword table that gives
 * key, value kind and default, while list and envelope lines have helpers of their own. The
 * cut-rule reader also remembers what both rules said about a zone, so that it can compare them at
 * the end. The tricks reader has no zone state: a line is either a table row or tried as a cutoff.
 * Text that does not parse leaves the stored setting as it was.
 */
#include "modules/kovra/formats/globallogchimera.h"

#include "mainwindow/widgetmanager.h"
#include "modules/kovra/formats/globallog.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/zones/zone.h"
#include "simulation/simulationmanager.h"

#include <QHash>
#include <QPointF>
#include <QSet>

#include <map>
#include <set>

namespace {

// Piece n of a text split at a separator, empty pieces dropped; a missing
// piece is the empty text.
QString ChimPiece(const QString& sText, const QString& sSeparator, int n)
{
    const QStringList q = sText.split(sSeparator, Qt::SkipEmptyParts);
    return n >= 0 && n < q.size() ? q.at(n) : QString();
}

// The text is taken by value because remove() changes it in place; the caller's line stays whole
// for a second parse.
QString ChimWithout(QString sText, const QString& sGone)
{
    return sText.remove(sGone);
}

// The items of the current reading: id above the mark (or equal to it with
// bWithMark), of one item type, with the names the log gives them.
struct SChimItems
{
    // Runs parallel to qNames: index n in both lists is the same item, and the positions Find
    // returns index both.
    QVector<CKovraItem*> qItems;
    QStringList qNames;
    CGlobalLogFirstNames qFirst; // name -> position of its first item

    // The position is read from qNames before either list grows, so it is the index the new item
    // is about to get.
    void Append(CKovraItem* pItem, const QString& sName)
    {
        qFirst.Add(sName, qNames.size(), qNames);
        qItems.append(pItem);
        qNames.append(sName);
    }
    // Callers treat a negative result as "no such name".
    int Find(const QString& sName) const { return qFirst.Find(sName, qNames); }
};

SChimItems ChimImportedItems(const CKovraSimulation& qSimulation, qint64 nType, bool bWithMark)
{
    SChimItems s;
    const qint64 nMark = qSimulation.GetItemIdOffset();
    // Holding the shared pointer keeps the list alive while AnswerWhileReading lets window events
    // run, even if the simulation drops its own copy.
    const std::shared_ptr<const SGlobalLogReadingItems> pItems = qSimulation.GlobalLogReadingItems();
    for (int n = 0; n < pItems->qItems.size(); ++n) {
        // Answers the window once in 2048 items, first at n = 2047. A Cancel does not break this
        // loop; the import ends at its next check after the reader.
        if ((n & 2047) == 2047)
            qSimulation.AnswerWhileReading();
        CKovraItem* pKovraItem = pItems->qItems.at(n);
        // The shared list starts at the mark itself (id >= mark), so an item exactly on the mark
        // has to be dropped here unless the caller wants it.
        if (pKovraItem->GetType() != nType || (!bWithMark && pKovraItem->GetId() == nMark))
            continue;
        s.Append(pKovraItem, pItems->qNames.at(n));
    }
    return s;
}

// ----------------------------------------------------------- chimera keys

enum ChimKind_e { ChimInteger, ChimYesNo, ChimReal, ChimEnumerated };

// One row ties a log keyword to a settings key, the way its value is converted and the default
// handed to the setter.
struct SChimKeyword
{
    const char* szKeyword;
    // Without its prefix: the reader puts "Chimera." or "1D." in front, so one row serves the
    // solver and the zones.
    const char* szKey;
    ChimKind_e eKind;
    // Cast to qint64 for integer and enumerated rows; yes/no rows do not use it, as ChimStore
    // passes false for them.
    double dDefault;
};

// Keywords are compared exactly, after "#" and blanks are gone from the line, so they must be
// written here without blanks and in the log's case.
const SChimKeyword s_aChimKeywords[] = {
    {"minimum", "MinInterpPoints", ChimInteger, 0},
    {"layers", "Layers", ChimInteger, 0},
    {"allow.1st", "AllowSingleLayer", ChimYesNo, 0},
    {"allow.inner.interpolation", "AllowInnerInterp", ChimYesNo, 0},
    {"allow.freestream.interpolation", "AllowFSInterp", ChimYesNo, 0},
    {"allow.unhandled.interpolation", "AllowUnhandledInterpolation", ChimYesNo, 0},
    {"disable.interpolation", "DisableInterpolation", ChimYesNo, 0},
    {"interpolationtype", "Interpolation", ChimEnumerated, 0},
    {"surface.cut", "SurfaceCut", ChimEnumerated, 1},
    {"auto.overlap.minimization", "AutoOverlap", ChimYesNo, 0},
    {"auto.leaf.size", "LeafSize", ChimInteger, 3},
    {"auto.length.tolerance", "SurfaceDistanceTolerance", ChimReal, KovraNotSet},
    {"auto.angle.tolerance.deg", "SurfaceAngleTolerance", ChimReal, KovraNotSet},
    {"auto.suitability.distance", "SuitabilityValue0", ChimReal, 0},
    {"auto.suitability.volume", "SuitabilityValue1", ChimReal, 0},
    {"auto.suitability.max.diag", "SuitabilityValue2", ChimReal, 1},
    {"auto.suitability.min.diag", "SuitabilityValue3", ChimReal, 0},
    {"auto.suitability.live", "SuitabilityValue4", ChimReal, 0},
    {"auto.suitability.constant", "SuitabilityValue5", ChimReal, 0},
    {"forceoverlap", "SurfacePriority", ChimEnumerated, 0},
    {"detect", "BCDetect", ChimYesNo, 0},
};

// Returns a pointer into the static table; nullptr makes the caller skip the line.
const SChimKeyword* ChimFindKeyword(const QString& sKeyword)
{
    for (const SChimKeyword& s : s_aChimKeywords)
        if (sKeyword == QLatin1String(s.szKeyword))
            return &s;
    return nullptr;
}

// The value texts of the three enumerated keywords, with their codes; one
// list serves all three.
void ChimValueTexts(QStringList& qTexts, QVector<qint64>& qCodes)
{
    // The order of the three blocks matters: the lookup takes the first equal text, so a text
    // present in two lists gets the code of the earlier one.
    const QStringList& qMethods = GetKovraInterpolationMethodNames();
    for (int v : GetKovraInterpolationMethodValues())
        if (v >= 0 && v < qMethods.size()) {
            // Texts and codes grow together, as the code is later read at the index of the text.
            // The bounds test above skips values that have no name.
            qTexts.append(qMethods.at(v).toLower());
            qCodes.append(v);
        }
    const QStringList& qCuts = GetKovraSurfaceCutKeywords();
    for (int v : GetKovraAutoForceParseValues())
        if (v >= 0 && v < qCuts.size()) {
            qTexts.append(qCuts.at(v).toLower());
            qCodes.append(v);
        }
    const QStringList& qForces = GetKovraAutoForceNames();
    for (int v : GetKovraAutoForceValues())
        if (v >= 0 && v < qForces.size()) {
            // The prefix keeps the force names apart from equally named methods or cuts in the
            // shared list.
            qTexts.append(QStringLiteral("auto.force.") + qForces.at(v).toLower());
            qCodes.append(v);
        }
}

// Converts a value by the row's kind and stores it; nothing when it does
// not convert.
void ChimStore(CDataPack& qTarget, const QString& sKey, const SChimKeyword& sRow, const QString& sValue,
               const QStringList& qTexts, const QVector<qint64>& qCodes)
{
    switch (sRow.eKind) {
    case ChimYesNo:
        // Anything other than "no" counts as true.
        qTarget.SetBool(sKey, sValue != QLatin1String("no"), false);
        return;
    case ChimInteger: {
        // An integer keyword may be switched off in words: "layers:no" stores 0.
        if (sValue == QLatin1String("no")) {
            qTarget.SetInt(sKey, 0, qint64(sRow.dDefault));
            return;
        }
        bool bOk = false;
        // The whole text must be a decimal integer: "5" is stored, while "3.5" fails and the old
        // value stays.
        const qint64 n = sValue.toLongLong(&bOk, 10);
        if (bOk)
            qTarget.SetInt(sKey, n, qint64(sRow.dDefault));
        return;
    }
    case ChimReal: {
        double d = 0.0;
        if (ParseFiniteNumber(sValue, d))
            qTarget.SetDouble(sKey, d, sRow.dDefault);
        return;
    }
    case ChimEnumerated: {
        // An empty text is ruled out first, so that it cannot match an empty name in the list.
        const int n = sValue.isEmpty() ? -1 : qTexts.indexOf(sValue);
        if (n >= 0)
            qTarget.SetInt(sKey, qCodes.at(n), qint64(sRow.dDefault));
        return;
    }
    }
}

// Group "SurfaceCut" and zone id 17 give "2D.SurfaceCut.17.Data". The id of the other zone is part
// of the key; the zone that holds the key is the one being read.
QString ChimPairKey(const char* szGroup, qint64 nOtherId)
{
    return QString("2D.%1.%2.Data").arg(QLatin1String(szGroup)).arg(nOtherId);
}

// Stores the code for every imported zone the ";"-separated list names.
void ChimStorePairs(CZone& qZone, const char* szGroup, const QString& sList, const SChimItems& qZones, qint64 nCode)
{
    for (const QString& sName : sList.split(';', Qt::SkipEmptyParts)) {
        const int n = qZones.Find(sName);
        // Names that match no imported zone are passed over. Codes start at 0, hence
        // KovraNotSetInt as default instead of 0.
        if (n >= 0)
            qZone.SetInt(ChimPairKey(szGroup, qZones.qItems.at(n)->GetId()), nCode, KovraNotSetInt);
    }
}

// A kill or revive line of a zone block: the envelope with these corners
// (found or made) gets the usage; a value that is not two triples inside the
// zone changes nothing.
void ChimEnvelopeLine(CZone& qZone, const QString& sValue, qint64 nUsage)
{
    // Takes a value such as "[1,1,1]-[5,9,3]": without brackets it splits at "-" into "1,1,1" and
    // "5,9,3", the low and the high corner.
    QString s = sValue;
    s.remove('[').remove(']');
    const QStringList qCorners = s.split('-', Qt::SkipEmptyParts);
    if (qCorners.size() < 2)
        return;
    const QStringList qLow = qCorners.at(0).split(',', Qt::SkipEmptyParts);
    const QStringList qHigh = qCorners.at(1).split(',', Qt::SkipEmptyParts);
    if (qLow.size() != 3 || qHigh.size() != 3)
        return;
    const IVector3D nSize = qZone.GetDimensions();
    const qint64 aSize[3] = {nSize.i, nSize.j, nSize.k};
    qint64 aLow[3], aHigh[3];
    for (int a = 0; a < 3; ++a) {
        bool bLow = false, bHigh = false;
        aLow[a] = qLow.at(a).toLongLong(&bLow, 10);
        aHigh[a] = qHigh.at(a).toLongLong(&bHigh, 10);
        // On each axis 1 <= low <= high <= zone size must hold. All three axes are checked before
        // an envelope is looked up or made, so a bad line leaves no half-made envelope behind.
        if (!bLow || !bHigh || aHigh[a] < aLow[a] || aLow[a] < 1 || aHigh[a] > aSize[a])
            return;
    }
    const IVector3D nLow(aLow[0], aLow[1], aLow[2]);
    const IVector3D nHigh(aHigh[0], aHigh[1], aHigh[2]);
    // Looking up first lets a repeated line reuse the envelope; with "kill" and later "revive" on
    // the same corners, the later usage stays.
    qint64 nId = qZone.FindEnvelope(nLow, nHigh);
    if (nId == -1)
        nId = qZone.AddEnvelope(nLow, nHigh, false);
    qZone.SetInt(QString("Envelope.%1.Usage").arg(nId), nUsage, KovraNotSetInt);
}

// ----------------------------------------------------------- cut rules

const QString& ChimWarningAll()
{
    static const QString s("WARNING: Conflict detected in Zone %1: one rule uses 'all.bodies' or 'all.zones', while "
                           "the other contains also values.");
    return s;
}

const QString& ChimWarningBoth()
{
    static const QString s("WARNING:Conflict detected in Zone %1: '%2' appear in both 'do.not.cut.me.with' and "
                           "'entity cut by'.");
    return s;
}

// Both spellings mean the same to the callers and are stored as the entry -1.
bool ChimIsAll(const QString& s)
{
    return s == QLatin1String("all.bodies") || s == QLatin1String("all.zones");
}

// The zone position a zone line of the cut-rule passes names, -1 for none.
int ChimRuleZone(const QStringList& qParts, const SChimItems& qZones)
{
    // Cuts the name out of the text after the colon: it ends at the first ";" or blank, so " wing
    // 12" gives "wing".
    const QString sName = ChimPiece(ChimPiece(qParts.value(1), ";", 0), " ", 0).trimmed();
    return qZones.Find(sName);
}

} // namespace

// ============================================================== settings

bool ReadGlobalLogChimera(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    CSolver& qSolver = qSimulation.GetSolver();
    QStringList qTexts;
    QVector<qint64> qCodes;
    ChimValueTexts(qTexts, qCodes);
    const SChimItems qZones = ChimImportedItems(qSimulation, 0, false);
    QStringList qCutRules;
    const QStringList& qCutKeywords = GetKovraSurfaceCutKeywords();
    // The index in this list is also the code stored for a zone pair, so the order must stay that
    // of the surface cut keywords.
    for (int n = 0; n < 4 && n < qCutKeywords.size(); ++n)
        qCutRules.append(QStringLiteral("surface.cut.") + qCutKeywords.at(n).toLower());

    qSolver.SetInt("Chimera.MinimizationPriority", 5, 2);

    // 1 stands for match, 2 for differ, 3 for both. Either order ends at 3: 0, 1, 3 with match
    // first and 0, 2, 3 with differ first.
    qint64 nEnclave = 0;
    // Null before the first zone line and after a zone line whose name is not among the imported
    // zones.
    CZone* pZone = nullptr;
    // The table target: the solver settings until the first zone line, then
    // the zone that line names, or nothing when it names none.
    CDataPack* pTarget = &qSolver;
    for (const QString& sLine : qSectionLines) {
        // "#  auto.leaf.size : 5" becomes "auto.leaf.size" and "5".
        const QStringList qParts = ChimWithout(ChimWithout(sLine, "#"), " ").split(':', Qt::SkipEmptyParts);
        const QString sKeyword = qParts.value(0);
        const QString sValue = qParts.value(1);

        if (sKeyword == QLatin1String("zone")) {
            // The name comes from the line with its blanks still in place: in "# zone : wing 12"
            // the blank ends the name "wing", whereas sValue holds "wing12".
            const QString sName =
                ChimPiece(ChimPiece(ChimWithout(sLine, "#"), ":", 1), " ", 0).trimmed();
            const int n = qZones.Find(sName);
            pZone = n >= 0 ? dynamic_cast<CZone*>(qZones.qItems.at(n)) : nullptr;
            // An unknown zone clears the target too; otherwise its lines would overwrite the
            // previous zone's settings.
            pTarget = pZone;
            continue;
        }
        if (pZone && (sKeyword == QLatin1String("kill") || sKeyword == QLatin1String("revive"))) {
            // Usage 1 is kill, 2 is revive.
            ChimEnvelopeLine(*pZone, sValue, sKeyword == QLatin1String("kill") ? 1 : 2);
            continue;
        }
        // Matches "surface.cut.<name>" lines, which list other zones; plain "surface.cut" is not
        // in this list and goes to the keyword table below.
        const int nCutRule = qCutRules.indexOf(sKeyword);
        if (nCutRule >= 0 && pZone) {
            ChimStorePairs(*pZone, "SurfaceCut", sValue, qZones, nCutRule);
            continue;
        }
        if (pZone && sKeyword.trimmed() == QLatin1String("do.not.interpolate.from")) {
            ChimStorePairs(*pZone, "InterpolationPriority", sValue, qZones, 0);
            continue;
        }
        // The settings below need exactly a keyword and a value. Headings, lines without a value
        // and lines with a further colon end here.
        if (qParts.size() != 2)
            continue;
        // This branch and those down to the enclave switches write solver-wide values, even inside
        // a zone block. A "no" falls through to the table, which has no such row, and changes
        // nothing.
        if ((sKeyword == QLatin1String("tri.linear.or.logical") || sKeyword == QLatin1String("tri.linear")) &&
            sValue == QLatin1String("yes")) {
            qSolver.SetInt("Chimera.Trilinear", sKeyword == QLatin1String("tri.linear") ? 1 : 2, 0);
        } else if (sKeyword == QLatin1String("autoalgorithm")) {
            // The position in the keyword list is the code; an unknown algorithm leaves the
            // setting alone.
            const int n = GetKovraCuttingAlgorithmKeywords().indexOf(sValue);
            if (n >= 0)
                qSolver.SetInt("Chimera.CuttingAlgorithm", n, 2);
        } else if (sKeyword == QLatin1String("walldistance")) {
            qSolver.SetBool("Chimera.ExactWallDistance", sValue.contains(QLatin1String("exact")), false);
        } else if (sKeyword == QLatin1String("auto.logical.interpolation")) {
            qSolver.SetBool("Chimera.AutoLogi", sValue != QLatin1String("no"), false);
        } else if (sKeyword == QLatin1String("auto.force.overlapping")) {
            // Compared with "yes", unlike its neighbour: the solver echoes
            // this switch the other way round.
            qSolver.SetBool("Chimera.AutoForce", sValue != QLatin1String("yes"), false);
        } else if (sKeyword == QLatin1String("auto.enclave.match") && sValue == QLatin1String("yes")) {
            nEnclave = nEnclave == 2 ? 3 : 1;
        } else if (sKeyword == QLatin1String("auto.enclave.differ") && sValue == QLatin1String("yes")) {
            nEnclave = nEnclave == 1 ? 3 : 2;
        } else if (pTarget) {
            const SChimKeyword* pRow = ChimFindKeyword(sKeyword);
            if (!pRow)
                continue;
            // A zone's "1D.BCDetect" holds a detection code, not a switch:
            // the yes/no of the log has no code to give it.
            if (pZone && pRow->eKind == ChimYesNo && QLatin1String(pRow->szKey) == QLatin1String("BCDetect"))
                continue;
            // "layers" becomes "Chimera.Layers" before the first zone line and "1D.Layers" inside
            // a zone block.
            const QString sKey = QString("%1.%2").arg(QString::fromLatin1(pZone ? "1D" : "Chimera"), QString::fromLatin1(pRow->szKey));
            // A zone's surface cut 4 means "as the simulation": with the
            // global default 1 as setter default a zone that cuts "far"
            // under a global "near" would lose its own setting. Overrides
            // equal to the global setting are removed after the last line.
            SChimKeyword sRow = *pRow;
            if (pZone && sKey == QLatin1String("1D.SurfaceCut"))
                sRow.dDefault = 4;
            ChimStore(*pTarget, sKey, sRow, sValue, qTexts, qCodes);
        }
    }

    // Read after the loop, when the global value is final; 1 is the same default the table row
    // uses.
    const qint64 nGlobalCut = qSolver.GetInt("Chimera.SurfaceCut", 1);
    for (int n = 0; n < qZones.qItems.size(); ++n) {
        if ((n & 2047) == 2047)
            qSimulation.AnswerWhileReading();
        CKovraItem* pItem = qZones.qItems.at(n);
        // With a global cut of 2, a zone that stored 2 goes back to 4 and follows the simulation,
        // while a zone that stored 3 keeps it. A zone without a cut of its own reads as 4.
        if (GetPackGroupInt64(*pItem, "1D", "SurfaceCut", 4) == nGlobalCut)
            pItem->SetInt("1D.SurfaceCut", 4, 4);
    }
    qSolver.SetInt("Chimera.AutoEnclave", nEnclave, 0);
    return true;
}

// ============================================================== cut rules

bool ReadGlobalLogChimeraRules(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    const SChimItems qZones = ChimImportedItems(qSimulation, 0, true);
    const SChimItems qBodies = ChimImportedItems(qSimulation, 1, true);
    // Ids and names are joined in the same order, zones first and bodies after, so one position
    // serves both lists and also tells the kind of item.
    QVector<qint64> qCombinedIds;
    for (CKovraItem* p : qZones.qItems)
        qCombinedIds.append(p->GetId());
    for (CKovraItem* p : qBodies.qItems)
        qCombinedIds.append(p->GetId());
    const QStringList qCombinedNames = qZones.qNames + qBodies.qNames;
    // The first position of each name in the combined list (a flat table:
    // a node hash of the names held the window while it was freed).
    CGlobalLogFirstNames qCombinedFirst;
    for (int n = 0; n < qCombinedNames.size(); ++n) {
        if ((n & 2047) == 2047)
            qSimulation.AnswerWhileReading();
        // Zones are added before bodies, so a name that both use leads to the zone's position.
        qCombinedFirst.Add(qCombinedNames.at(n), n, qCombinedNames);
    }
    const auto fCombinedFind = [&](const QString& sName) { return qCombinedFirst.Find(sName, qCombinedNames); };
    // With 3 zones and 2 bodies, positions 3 and 4 are bodies; -1 for an unknown name fails the
    // first test.
    const auto fIsBodyPosition = [&](int n) { return n >= qZones.qItems.size() && n < qCombinedIds.size(); };

    // Entries: positions in the combined list, -1 for "all".
    std::map<int, std::set<int>> qNotCut;
    // Both maps are keyed by the zone's position in qZones, which lets the check at the end pair
    // the two rules of a zone.
    std::map<int, std::set<int>> qCutBy;
    QVector<QStringList> qLineParts;
    // Blanks inside the line are kept, unlike in the settings reader, because the keyword "entity
    // cut by" contains them. The split is done once for both passes.
    for (const QString& sLine : qSectionLines)
        qLineParts.append(ChimWithout(sLine, "#").trimmed().split(':', Qt::SkipEmptyParts));

    int nZone = -1;
    for (const QStringList& qParts : qLineParts) {
        if (qParts.value(0) == QLatin1String("zone")) {
            // A zone that is not found sets -1, which skips its rule lines until the next zone
            // line.
            nZone = ChimRuleZone(qParts, qZones);
            continue;
        }
        if (nZone < 0 || qParts.value(0).trimmed() != QLatin1String("do.not.cut.me.with"))
            continue;
        auto* pZone = dynamic_cast<CZone*>(qSimulation.FindItem(qZones.qItems.at(nZone)->GetId(), -1));
        if (!pZone)
            continue;
        for (const QString& sPiece : qParts.value(1).split(';', Qt::SkipEmptyParts)) {
            const QString sName = ChimWithout(sPiece, " ");
            if (ChimIsAll(sName)) {
                // "All" becomes one switch instead of a list of excluded bodies; names beside it
                // in the same list are still handled.
                pZone->SetBool("1D.CutByBodies", false, true);
                qNotCut[nZone].insert(-1);
                continue;
            }
            const int n = fCombinedFind(sName);
            // Zone names and unknown names in the list are ignored: the exclusion holds bodies
            // only.
            if (fIsBodyPosition(n)) {
                pZone->AddExclusiveBody(qCombinedIds.at(n));
                qNotCut[nZone].insert(n);
            }
        }
    }

    // The second pass must start without a zone, or lines before the first zone line would go to
    // the last zone of the first pass.
    nZone = -1;
    for (const QStringList& qParts : qLineParts) {
        if (qParts.value(0) == QLatin1String("zone")) {
            nZone = ChimRuleZone(qParts, qZones);
            continue;
        }
        if (nZone < 0 || qParts.value(0).trimmed() != QLatin1String("entity cut by"))
            continue;
        // This rule lists the bodies that do cut, so the bodies to exclude are those missing from
        // it: with bodies b1, b2, b3 and the line "entity cut by:b2", b1 and b3 are excluded.
        QSet<QString> qPieces;
        bool bAll = false;
        for (const QString& sPiece : qParts.value(1).split(';', Qt::SkipEmptyParts)) {
            const QString sCompact = ChimWithout(sPiece.trimmed(), " ");
            qPieces.insert(sCompact);
            bAll = bAll || ChimIsAll(sCompact);
        }
        // When everything cuts, there is no body to exclude; the entry is kept for the
        // contradiction check.
        if (bAll) {
            qCutBy[nZone].insert(-1);
            continue;
        }
        auto* pZone = dynamic_cast<CZone*>(qZones.qItems.at(nZone));
        for (const QString& sBody : qBodies.qNames) {
            // Blanks are removed on both sides, so a body "main body" matches the piece
            // "mainbody".
            const QString sCompact = ChimWithout(sBody, " ");
            if (qPieces.contains(sCompact)) {
                qCutBy[nZone].insert(fCombinedFind(sCompact));
                continue;
            }
            const int n = fCombinedFind(sBody);
            if (pZone && fIsBodyPosition(n))
                pZone->AddExclusiveBody(qCombinedIds.at(n));
        }
    }

    // A contradiction is reported only where someone can read it.
    if (!CWidgetManager::Instance()->GetWidget(1))
        return true;
    // The map runs in zone order, so the warning goes to the first contradicting zone in the item
    // order.
    for (const auto& qEntry : qNotCut) {
        const std::set<int>& A = qEntry.second;
        const auto it = qCutBy.find(qEntry.first);
        // Empty when the zone has no recorded "entity cut by" entry; neither test below can then
        // find a contradiction.
        const std::set<int> B = it != qCutBy.end() ? it->second : std::set<int>();
        const bool bAllA = A.count(-1) > 0;
        const bool bAllB = B.count(-1) > 0;
        QString sWarning;
        // {-1} against {4} and {3} against {-1} both end here, and so does "all" in both rules.
        // {3, 4} against {4, 5} goes to the other branch, where the shared 4 names the body.
        if ((bAllA && !B.empty()) || (!bAllA && bAllB && !A.empty())) {
            sWarning = ChimWarningAll().arg(qZones.qNames.at(qEntry.first));
        } else {
            // The first entry the two rules share names the body.
            for (int n : A)
                if (B.count(n) > 0) {
                    // Both texts are filled in by a single arg call, so a "%2" inside a zone name
                    // is not taken for the second placeholder.
                    sWarning = ChimWarningBoth().arg(qZones.qNames.at(qEntry.first),
                                                     n >= 0 ? qCombinedNames.at(n) : QStringLiteral("all"));
                    break;
                }
        }
        if (sWarning.isEmpty())
            continue;
        CWidgetManager::Instance()->TerminalRun();
        CSimulationManager::Instance()->AppendOutputLine(qSimulation.GetId(), sWarning);
        break;
    }
    return true;
}

// ============================================================== tricks

namespace {

// Unlike the chimera rows, szKey is the full settings key here, prefix included.
struct SChimTrick
{
    const char* szLogKey;
    const char* szKey;
    bool bRelaxation; // value from the third token, else from after ":"
    double dDefault;
};

const SChimTrick s_aChimTricks[] = {
    {"sor.mf", "Numerical.MFSOR", true, KovraNotSet},
    {"sor.tu", "Numerical.TurbSOR", true, KovraNotSet},
    {"sor.neq", "Numerical.NEQSOR", true, KovraNotSet},
    {"dq.mss.factor", "Numerical.DeltaQMass", false, 1},
    {"dq.mom.factor", "Numerical.DeltaQMom", false, 1},
    {"dq.trb.factor", "Numerical.DeltaQTurb", false, 1},
    {"dq.nrg.factor", "Numerical.DeltaQEnergy", false, 1},
    {"dq.phi.factor", "Numerical.DeltaQPhi", false, 1},
};

// A cutoff line: "lower < name < upper", "name < upper" or "name > lower".
void ChimCutoffLine(CSolver& qSolver, const QString& sText)
{
    // Only the three shapes above pass: one or two "<" without ">", or a single ">". Other text
    // that is no trick stops here.
    const int nLess = sText.count('<');
    const int nGreater = sText.count('>');
    if (!((nGreater == 0 && (nLess == 1 || nLess == 2)) || (nGreater == 1 && nLess == 0)))
        return;
    const QStringList qTokens = sText.split(' ', Qt::SkipEmptyParts);
    // The signs must stand between blanks, as they count as tokens: "0.1 < name < 500" has the
    // name at 2, the lower bound at 0 and the upper at 4; "name < 500" has the name at 0 and its
    // bound at 2.
    const QString sName = qTokens.value(nLess == 2 ? 2 : 0);
    const QStringList& qNames = GetKovraCutoffVariableKeywords();
    qint64 nVariable = -1;
    for (int v : GetKovraCutoffVariableValues())
        if (v >= 0 && v < qNames.size() && qNames.at(v) == sName) {
            nVariable = v;
            break;
        }
    // The name must equal a known cutoff variable, case included.
    if (nVariable < 0)
        return;
    QString sLower, sUpper;
    if (nLess == 2) {
        sLower = qTokens.value(0);
        sUpper = qTokens.value(4);
    } else if (nLess == 1) {
        sUpper = qTokens.value(2);
    } else {
        sLower = qTokens.value(2);
    }
    // A side the line does not give, or gives as "Default", keeps KovraNotSet: "name < 500" stores
    // (KovraNotSet, 500).
    double aBound[2] = {KovraNotSet, KovraNotSet};
    const QString aText[2] = {sLower, sUpper};
    for (int n = 0; n < 2; ++n) {
        if (aText[n].isEmpty() || aText[n] == QLatin1String("Default"))
            continue;
        // One unreadable bound drops the whole line, so that a pair is not stored with one side
        // wrongly open.
        if (!ParseFiniteNumber(aText[n], aBound[n]))
            return;
    }
    qSolver.SetPointF(QString("Cutoff.%1").arg(nVariable), QPointF(aBound[0], aBound[1]),
                      QPointF(KovraNotSet, KovraNotSet));
}

} // namespace

bool ReadGlobalLogTricks(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    CSolver& qSolver = qSimulation.GetSolver();
    for (const QString& sLine : qSectionLines) {
        const QString sText = ChimWithout(sLine, "#");
        const QString sKey = ChimWithout(ChimPiece(sText, ":", 0), " ");
        const SChimTrick* pTrick = nullptr;
        for (const SChimTrick& s : s_aChimTricks)
            if (sKey == QLatin1String(s.szLogKey))
                pTrick = &s;
        // Lines without a known trick key are tried as cutoffs. A trick whose value does not parse
        // is not: it just changes nothing.
        if (!pTrick) {
            ChimCutoffLine(qSolver, sText);
            continue;
        }
        // For "sor.mf : 0.8 text" the blank-separated tokens are "sor.mf", ":" and "0.8", so token
        // 2 is the value and trailing text does no harm. For "dq.mss.factor: 0.5" the text after
        // the colon is taken with its blanks removed.
        const QString sValue =
            pTrick->bRelaxation ? ChimPiece(sText, " ", 2) : ChimWithout(ChimPiece(sText, ":", 1), " ");
        double d = 0.0;
        if (ParseFiniteNumber(sValue, d))
            qSolver.SetDouble(pTrick->szKey, d, pTrick->dDefault);
    }
    return true;
}
