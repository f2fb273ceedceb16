// Phantoms of a global log: regions, ellipses, ellipsoids, cylinders and
// fans with their cut zones and the initial disturbances of shapes.
#include "modules/kovra/formats/globallog.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/phantoms/phantom.h"

using namespace KovraGlobalLog;

namespace {

// Stands for a shape value that could not be read. The test below looks at x alone, so a log value
// whose x really is 999999 counts as unreadable too.
const DVector3D s_dUnreadable(999999, 999999, 999999);

bool IsUnreadable(const DVector3D& d)
{
    return d.x == 999999;
}

// Piece 0 at ":" of an unhashed line, without blanks.
QString PhantomLineKey(const QString& sLine)
{
    return WithoutBlanks(Piece(Split(WithoutHashes(sLine), ":"), 0));
}

} // namespace

// Reads one "key=value" line of a shape. A scalar comes back in x with y and z zero. A vector may
// be written as an item's log name or as three numbers, and any mismatch gives the unreadable
// marker instead of an error.
DVector3D CKovraSimulation::ReadGlobalLogShapeValue(const QString& sLine, const QString& sKey, bool bVector,
                                                    const SGlobalLogNames& qLogNames) const
{
    const QStringList qPieces = Split(WithoutHashes(sLine), "=");
    // The key must match exactly once blanks are gone, so a line out of its expected place reads
    // as unreadable instead of filling the wrong field.
    if (qPieces.size() != 2 || WithoutBlanks(qPieces.at(0)) != sKey)
        return s_dUnreadable;
    double d = 0;
    if (!bVector)
        return ParseFiniteNumber(qPieces.at(1), d) ? DVector3D(d, 0, 0) : s_dUnreadable;
    // Names are tried before numbers. Once a name is found the result is final: an item that is
    // gone or not of type 8 makes the value unreadable, and the text is not tried as a triple.
    const int n = qLogNames.Find(qPieces.at(1));
    if (n >= 0) {
        const CItem* pItem = FindItem(qLogNames.qIds.at(n), -1);
        if (!pItem || pItem->GetType() != 8)
            return s_dUnreadable;
        return pItem->GetDVector3D("1D.XYZ", DVector3D(0, 0, 0));
    }
    DVector3D dValue;
    return ReadTriple(qPieces.at(1), dValue) ? dValue : s_dUnreadable;
}

// Fills the "Parameter." keys of a shape from its own disturbance section. The section title is
// built from the item's log name, so SetAnalyzeName must have run before this call.
void CKovraSimulation::ParseGlobalLogDisturbances(qint64 nItemId)
{
    auto* pItem = dynamic_cast<CKovraItem*>(FindItem(nItemId, -1));
    if (!pItem)
        return;
    const QStringList qLines =
        ExtractGlobalLogSection(QString("## Disturbances %1 ##").arg(pItem->GetAnalyzeName()), "#############", "");
    for (const QString& sRaw : qLines) {
        const QStringList qPieces = Split(WithoutHashes(sRaw), ":");
        if (Piece(qPieces, 0).isEmpty())
            continue;
        // Only the first line with a non-empty key is considered: the loop ends after it whether
        // or not it is "init".
        if (WithoutBlanks(Piece(qPieces, 0)) == "init") {
            for (const QString& sPair : Split(Piece(qPieces, 1), ",")) {
                const QStringList qPair = Split(sPair, "=");
                if (qPair.size() != 2)
                    continue;
                const QString sText = GetKovraBCParameterText(WithoutBlanks(qPair.at(0)));
                const QString sValue = WithoutBlanks(qPair.at(1));
                double d = 0;
                // One bad pair does not spoil the others. If "a" is a known parameter, "init: a=1,
                // b=x" stores 1 for it and passes over b, whose value is no number.
                if (sText.isEmpty() || sValue.isEmpty() || !ParseFiniteNumber(sValue, d))
                    continue;
                pItem->SetDouble("Parameter." + sText, d, 999999);
            }
        }
        break;
    }
}

// Makes one pass over the chimera section and turns each readable "phantom:" or "shape:" block
// into an item with its parent and cut zones. A malformed block is passed over and does not fail
// the reading; false is returned only when KeepImportAnswering says so.
bool CKovraSimulation::ParseGlobalLogPhantoms()
{
    // Both tables are filled before any phantom is made, so a phantom of this section is never
    // found as a parent or as a cut zone. They hold ids, and the items are looked up again when
    // needed.
    SGlobalLogNames qParents;
    SGlobalLogNames qLogNames;
    int nListed = 0;
    for (CItem* pItem : GetItems(-1)) {
        // The window answers while the names of many items are listed.
        if ((++nListed & 4095) == 0 && !KeepImportAnswering())
            return false;
        auto* pKovra = dynamic_cast<CKovraItem*>(pItem);
        if (!pKovra || !IsReadingItem(pItem))
            continue;
        qParents.Append(pKovra->GetInputName(-1), pItem->GetId());
        qLogNames.Append(pKovra->GetAnalyzeName(), pItem->GetId());
    }
    // The position in this list is the kind number: it goes to CreateItem and selects the branch
    // below. Reordering the list would create the wrong items.
    static const QStringList s_qKinds{"region", "ellipse", "ellipsoid", "cylinder", "fan.cylinder"};

    const QStringList qLines = ExtractGlobalLogSection("## Chimera", "#############", QString());
    // Gives an empty text outside the section, which lets the look-ahead loops below stop at its
    // end without a bounds test of their own.
    auto fLine = [&qLines](qint64 i) { return i >= 0 && i < qLines.size() ? qLines.at(int(i)) : QString(); };

    qint64 nSkip = 0;
    for (int h = 0; h < qLines.size(); ++h) {
        // Lines that the previous block consumed are not scanned again as headers.
        if (nSkip > 0) {
            --nSkip;
            continue;
        }
        const QString sHeader = WithoutHashes(qLines.at(h));
        const QStringList qWords = Split(sHeader, " ");
        const QString sWord0 = WithoutBlanks(Piece(qWords, 0));
        if (sWord0 != "phantom:" && sWord0 != "shape:")
            continue;
        const bool bShape = sWord0 == "shape:";
        // The name lies between the first ":" and the following ";", while the parent is the last
        // word of the header. "phantom: box; Main" gives the name "box" and the parent "Main".
        const QString sName = WithoutBlanks(Piece(Split(Piece(Split(sHeader, ":"), 1), ";"), 0));
        const QString sParent = qWords.isEmpty() ? QString() : qWords.last();

        // Counts the lines consumed after the header, so the next unread line is h + 1 + n
        // throughout. Every branch must keep this true, because n becomes the skip count at the
        // end.
        qint64 n = 0;
        QStringList qCut;
        // Several cut lines may follow each other, and their zones are gathered in one list. The
        // "do.not.cut" lines are expected after them and are only stepped over.
        while (PhantomLineKey(fLine(h + 1 + n)) == "cut.holes.in") {
            qCut << Split(Piece(Split(WithoutHashes(fLine(h + 1 + n)), ":"), 1), ";");
            ++n;
        }
        while (PhantomLineKey(fLine(h + 1 + n)) == "do.not.cut.holes.in")
            ++n;
        // "ellipse kill inside" gives kind 1, slot 0 and inside. A missing or different second
        // word means slot 1, and a missing or different third word means outside.
        const QStringList qKindWords = Split(WithoutHashes(fLine(h + 1 + n)), " ");
        const int nKind = s_qKinds.indexOf(Piece(qKindWords, 0));
        if (nKind < 0) {
            nSkip = n;
            continue;
        }
        const int nSlot = Piece(qKindWords, 1) == "kill" ? 0 : 1;
        const bool bInside = Piece(qKindWords, 2) == "inside";

        // Read the kind's values; the item is made only when they all read.
        qint64 nItemId = -1;
        // Called after the values have been checked, so a block that fails to read leaves no empty
        // item behind. It also sets nItemId, which the parent and disturbance steps use.
        auto fCreate = [&]() -> CPhantom* {
            nItemId = CreateItem(3, nKind, false, -1, -1, 0);
            return dynamic_cast<CPhantom*>(FindItem(nItemId, -1));
        };
        // The offset counts from the current n, which is captured by reference. Offset 0 is the
        // kind line until a branch moves n past it.
        auto fValue = [&](qint64 nOffset, const char* szKey, bool bVector) {
            return ReadGlobalLogShapeValue(fLine(h + 1 + n + nOffset), szKey, bVector, qLogNames);
        };
        CPhantom* pPhantom = nullptr;
        if (nKind == 0) {
            ++n;
            // A bound that no line gives keeps 999999, and a repeated bound takes the value of its
            // last line.
            double aLower[3] = {999999, 999999, 999999};
            double aUpper[3] = {999999, 999999, 999999};
            bool bValid = true;
            // The first line without "<" or ">" ends the region. A bound line that fails to parse
            // rejects the whole region, and n stays on that line.
            for (;;) {
                const QString sBound = fLine(h + 1 + n);
                if (!sBound.contains('<') && !sBound.contains('>'))
                    break;
                int nAxis = -1;
                bool bLower = false;
                double d = 0;
                if (!ParseRegionBoundLine(sBound, nAxis, bLower, d)) {
                    bValid = false;
                    break;
                }
                (bLower ? aLower : aUpper)[nAxis] = d;
                ++n;
            }
            if (bValid) {
                if (auto* pRegion = dynamic_cast<CRegionPhantom*>(fCreate())) {
                    pRegion->SetStart(DVector3D(aLower[0], aLower[1], aLower[2]));
                    pRegion->SetEnd(DVector3D(aUpper[0], aUpper[1], aUpper[2]));
                    pPhantom = pRegion;
                }
            }
        } else if (nKind == 1 || nKind == 2) {
            const DVector3D a1 = fValue(1, "a1", true);
            const DVector3D a2 = fValue(2, "a2", true);
            const DVector3D b = fValue(3, "b", false);
            // An ellipsoid has no span line; the zero vector stands in so that the shared
            // readability test passes.
            const DVector3D span = nKind == 1 ? fValue(4, "span", false) : DVector3D(0, 0, 0);
            if (!IsUnreadable(a1) && !IsUnreadable(a2) && !IsUnreadable(b) && !IsUnreadable(span)) {
                if (auto* pAxis = dynamic_cast<CAxisPhantom*>(fCreate())) {
                    pAxis->SetA1(a1);
                    pAxis->SetA2(a2);
                    pAxis->SetB(b.x);
                    if (auto* pEllipse = dynamic_cast<CEllipsePhantom*>(pAxis))
                        pEllipse->SetSpan(span.x);
                    pPhantom = pAxis;
                }
                n += nKind == 1 ? 5 : 4;
            }
        } else if (nKind == 3) {
            const DVector3D c1 = fValue(1, "c1", true);
            const DVector3D c2 = fValue(2, "c2", true);
            const DVector3D rmax1 = fValue(3, "rmax1", false);
            const DVector3D rmax2 = fValue(4, "rmax2", false);
            const DVector3D rmin1 = fValue(5, "rmin1", false);
            const DVector3D rmin2 = fValue(6, "rmin2", false);
            if (!IsUnreadable(c1) && !IsUnreadable(c2) && !IsUnreadable(rmax1) && !IsUnreadable(rmax2) &&
                !IsUnreadable(rmin1) && !IsUnreadable(rmin2)) {
                if (auto* pCylinder = dynamic_cast<CCylinderPhantom*>(fCreate())) {
                    pCylinder->SetP0(c1);
                    pCylinder->SetP1(c2);
                    // The log lists rmax before rmin, but the setters take the inner radius first.
                    pCylinder->SetR0(true, rmin1.x, rmax1.x);
                    pCylinder->SetR1(true, rmin2.x, rmax2.x);
                    pPhantom = pCylinder;
                }
                n += 7;
            }
        } else {
            ++n;
            QVector<DVector3D> qPoints;
            while (fLine(h + 1 + n).contains("np=") && (qPoints.isEmpty() || !IsUnreadable(qPoints.last()))) {
                qPoints.append(fValue(0, "np", true));
                ++n;
            }
            // A fan needs at least three points and a readable span. The point lines are already
            // counted in n, so they are skipped even when no fan is made.
            if (qPoints.size() >= 3) {
                const DVector3D span = fValue(0, "span", false);
                if (!IsUnreadable(span)) {
                    if (auto* pFan = dynamic_cast<CFanPhantom*>(fCreate())) {
                        pFan->SetPoints(qPoints);
                        pFan->SetSpan(span.x);
                        pPhantom = pFan;
                    }
                    ++n;
                }
            }
        }

        if (pPhantom) {
            pPhantom->SetText(0, sName);
            // The log name must be set before the disturbances are read, since it forms the title
            // of their section.
            pPhantom->SetAnalyzeName(sName);
            pPhantom->SetBool("External", !bInside, false);
            pPhantom->SetBool("IsShape", bShape, false);
            if (pPhantom->GetBool("IsShape", false))
                ParseGlobalLogDisturbances(nItemId);
            // Parents are matched by input name, cut zones by log name. With an unknown parent the
            // phantom is kept and no AddChild is made.
            const int nParent = qParents.Find(sParent);
            if (nParent >= 0)
                if (CItem* pParent = FindItem(qParents.qIds.at(nParent), -1))
                    pParent->AddChild(nItemId, false);
            for (const QString& sCut : qCut) {
                const QString sZone = WithoutBlanks(sCut);
                if (sZone.isEmpty())
                    continue;
                // A zone name that matches no item of this reading is dropped, and the remaining
                // zones are still attached.
                const qint64 nZone = qLogNames.FindId(sZone.trimmed());
                if (nZone == -1)
                    continue;
                // One layout for every writer: list 0 kills, 1 revives.
                AddPhantomSubject(pPhantom, nZone, nSlot);
            }
        }
        nSkip = n;
    }
    return true;
}
