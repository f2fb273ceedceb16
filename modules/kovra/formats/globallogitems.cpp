// Bodies, formations, envelopes, overlaps, vertices and transformations of
// a global log.
#include "modules/kovra/zones/body.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/phantoms/formation.h"
#include "modules/kovra/formats/globallog.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/vertex.h"
#include "modules/kovra/zones/zone.h"

using namespace KovraGlobalLog;

namespace {

// The first piece at ":" of a line without "#", blanks removed.
QString LineKey(const QString& sUnhashed)
{
    return WithoutBlanks(Piece(Split(sUnhashed, ":"), 0));
}

// A name after the first ":" ("Transformations for formation: <name>").
QString NameAfterColon(const QString& sLine)
{
    // Only the piece before the first colon is dropped and the rest is joined again, so a name
    // that holds a colon survives: "Transformations for body: a:b" gives "a:b". A line without a
    // colon gives an empty name, which callers have to check before a lookup.
    QStringList qPieces = sLine.split(':', Qt::KeepEmptyParts);
    qPieces.removeFirst();
    return WithoutHashes(qPieces.join(':')).trimmed();
}

} // namespace

// ---------------------------------------------------------------------------
// Bodies

bool CKovraSimulation::ParseGlobalLogLegends()
{
    // Names and ids are appended together, so the index that Find returns for a name also selects
    // its id in qIds. Items that don't belong to this reading are entered with an empty name,
    // which keeps a name from the log from matching them.
    SGlobalLogNames qZones;
    int nListed = 0;
    for (CItem* pItem : GetItems(0)) {
        // The window answers while the names of many items are listed.
        if ((++nListed & 4095) == 0 && !KeepImportAnswering())
            return false;
        auto* pZone = dynamic_cast<CKovraItem*>(pItem);
        qZones.Append(pZone && IsReadingItem(pItem) ? pZone->GetAnalyzeName() : QString(), pItem->GetId());
    }
    // The body that the following lines belong to. Null means no body is open, and member lines
    // are then skipped.
    CBody* pBody = nullptr;
    int nLine = 0;
    for (const QString& sRaw : ExtractGlobalLogSection("### Chimera #####", "#############", QString())) {
        // Asks once per 256 lines. A false answer ends the reading at once; the bodies created up
        // to then stay, as nothing here removes them.
        if ((++nLine & 255) == 0 && !KeepImportAnswering())
            return false;
        const QString sLine = WithoutHashes(sRaw);
        const QStringList qPieces = Split(sLine, ":");
        const QString sKey = WithoutBlanks(Piece(qPieces, 0));
        // Any of these headings closes the open body, so "zone" lines listed under a formation or
        // phantom are not added to the body read before it. A "body" heading opens a new one just
        // below.
        if (sKey == "phantom" || sKey == "body" || sKey == "formation" || sKey == "vertex" || sKey == "shape")
            pBody = nullptr;
        if (sKey == "body") {
            const qint64 nId = CreateItem(1, -1, false, -1, -1, 0);
            pBody = dynamic_cast<CBody*>(FindItem(nId, -1));
            if (!pBody)
                continue;
            QString sName = Piece(qPieces, 1).trimmed();
            // Blanks go first, then everything from the first ";" on. "wing@rotor ; multiblock"
            // becomes "wing@rotor;multiblock" and then "wing@rotor". The options cut off here are
            // still seen, because the two flags below are looked up in the whole line.
            sName.remove(' ').remove('\t');
            sName = sName.split(';', Qt::KeepEmptyParts).first();
            pBody->SetBool("1D.Multiblock", sLine.contains("multiblock"), false);
            pBody->SetBool("1D.External", sLine.contains("external"), true);
            pBody->SetAnalyzeName(sName);
            // The part before the first "@" goes to text 0 and the part after the last one to text
            // 1: "wing@rotor" gives "wing" and "rotor". Without "@" text 1 is empty. With
            // KeepEmptyParts the split returns at least one piece, so first() has a value even for
            // an empty name.
            const QStringList qParts = sName.split('@', Qt::KeepEmptyParts);
            pBody->SetText(0, qParts.first());
            pBody->SetText(1, qParts.size() >= 2 ? qParts.last() : QString());
            continue;
        }
        if (!pBody)
            continue;
        if (sKey == "zone") {
            const QString sName = Piece(qPieces, 1).trimmed().split(' ', Qt::KeepEmptyParts).first().trimmed();
            // An empty name would find a zone that was there before.
            const int n = sName.isEmpty() ? -1 : qZones.Find(sName);
            if (n >= 0)
                pBody->AddChild(qZones.qIds.at(n), false);
        } else if (sKey == "do.not.cut.holes.in") {
            // The whole line is split at ";", key included, so "all" counts only as the last field
            // after a semicolon. Any other last field leaves the setting as it is.
            const QStringList qFields = Split(sLine, ";");
            if (!qFields.isEmpty() && WithoutBlanks(qFields.last()) == "all")
                pBody->SetBool("1D.CutZones", false, true);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Formations and envelopes

bool CKovraSimulation::ParseGlobalLogFormations()
{
    // Bodies are found by name among the items that exist now, so ParseGlobalLogLegends, which
    // creates them, has to run before this method. The list is not extended later.
    SGlobalLogNames qBodies;
    int nListed = 0;
    for (CItem* pItem : GetItems(1)) {
        // The window answers while the names of many items are listed.
        if ((++nListed & 4095) == 0 && !KeepImportAnswering())
            return false;
        auto* pKovra = dynamic_cast<CKovraItem*>(pItem);
        qBodies.Append(pKovra && IsReadingItem(pItem) ? pKovra->GetAnalyzeName() : QString(), pItem->GetId());
    }
    // Connects the two passes: the first creates the formations and files them by name, the second
    // finds them here to set their reference values.
    QHash<QString, CFormation*> qCreated;
    CFormation* pCurrent = nullptr;
    const QStringList qBlock = ExtractGlobalLogSection("# Transformations for :  ",
                                                       "###################################", QString());
    int nLine = 0;
    for (const QString& sLine : qBlock) {
        // The block holds a line for every zone of a large log.
        if ((++nLine & 255) == 0 && !KeepImportAnswering())
            return false;
        // The order of the lines carries the tree: each body line goes to the formation line last
        // seen above it. Bodies listed before the first formation have no parent to go to and are
        // skipped.
        if (sLine.contains(QLatin1String("Transformations for formation:"))) {
            QString sName = NameAfterColon(sLine);
            if (sName == "formation")
                sName = "Default Formation";
            const qint64 nId = CreateItem(4, -1, false, -1, -1, 0);
            pCurrent = dynamic_cast<CFormation*>(FindItem(nId, -1));
            if (!pCurrent)
                continue;
            pCurrent->SetAnalyzeName(sName);
            const QStringList qParts = sName.split('@', Qt::KeepEmptyParts);
            pCurrent->SetText(0, qParts.first());
            pCurrent->SetText(1, qParts.size() >= 2 ? qParts.last() : QString());
            // Formations that share a name each become an item, but only the first is kept here,
            // so the reference values go to that one.
            if (!qCreated.contains(sName))
                qCreated.insert(sName, pCurrent);
        }
        if (!pCurrent)
            continue;
        if (sLine.contains(QLatin1String("Transformations for body:"))) {
            const QString sName = NameAfterColon(sLine);
            const int n = sName.isEmpty() ? -1 : qBodies.Find(sName);
            if (n >= 0)
                pCurrent->AddChild(qBodies.qIds.at(n), false);
        }
    }

    // Reference values of the formations created here.
    pCurrent = nullptr;
    nLine = 0;
    for (const QString& sRaw : ExtractGlobalLogSection("## Forces ", "#############", QString())) {
        if ((++nLine & 255) == 0 && !KeepImportAnswering())
            return false;
        const QStringList qPieces = WithoutHashes(sRaw).split(':', Qt::KeepEmptyParts);
        const QString sLabel = Piece(qPieces, 0);
        const QString sValue = Piece(qPieces, 1);
        if (WithoutBlanks(sLabel) == "formation") {
            // value() returns null for a name that was not created above. The lines up to the next
            // "formation" heading are then skipped instead of changing the previous formation.
            pCurrent = qCreated.value(WithoutBlanks(sValue));
            continue;
        }
        if (!pCurrent)
            continue;
        // Unlike the "formation" key, these labels keep their inner blank and are compared as
        // "Ref. Area", so only the ends are trimmed.
        const QString sTrimmed = sLabel.trimmed();
        if (sTrimmed == "Ref. Area") {
            double d = 0;
            // An area that can't be read is stored as 0. A length or point that can't be read is
            // not stored at all.
            if (!ParseFiniteNumber(Piece(Split(sValue, " "), 0), d))
                d = 0;
            pCurrent->SetDouble("1D.RefArea", d, 999999);
        } else if (sTrimmed == "Ref. Len" || sTrimmed == "Ref. Point") {
            QString sText = sValue;
            // Opening bracket and blanks are removed and the text ends at the closing bracket, so
            // " (1.0, 2.0, 3.0) m" reaches ReadTriple as "1.0,2.0,3.0".
            sText.remove('(').remove(' ');
            DVector3D dValue;
            if (ReadTriple(Piece(Split(sText, ")"), 0), dValue))
                pCurrent->SetDVector3D(sTrimmed == "Ref. Len" ? "1D.RefLength" : "1D.RefPoint", dValue,
                                       DVector3D(999999, 999999, 999999));
        }
    }
    return true;
}

// Creates envelopes on zones and records which items each one applies to. Zones and subjects are
// both looked up in one name list made at the start, so all items that the log refers to must
// exist before the call.
bool CKovraSimulation::ParseGlobalLogEnvelopes()
{
    SGlobalLogNames qNames;
    int nListed = 0;
    for (CItem* pItem : GetItems(-1)) {
        // The window answers while the names of many items are listed.
        if ((++nListed & 4095) == 0 && !KeepImportAnswering())
            return false;
        auto* pKovra = dynamic_cast<CKovraItem*>(pItem);
        qNames.Append(pKovra && IsReadingItem(pItem) ? pKovra->GetAnalyzeName() : QString(), pItem->GetId());
    }
    CZone* pZone = nullptr;
    qint64 nEnvelope = -1;
    int nLine = 0;
    for (const QString& sLine : ExtractGlobalLogSection("### Legends", "#############", QString())) {
        if ((++nLine & 255) == 0 && !KeepImportAnswering())
            return false;
        // Closing the zone at each heading matters when an envelope is rejected below: the subject
        // lines under it then find no zone and can't end up in the envelope read before.
        if (sLine.startsWith("# Zone") || sLine.startsWith("# Body") || sLine.startsWith("# Formation") ||
            sLine.startsWith("# Phantom") || sLine.startsWith("# Envelope"))
            pZone = nullptr;
        if (sLine.startsWith("# Envelope")) {
            QString sName;
            IVector3D nLower;
            IVector3D nUpper;
            if (!ParseEnvelopeLine(sLine, sName, nLower, nUpper))
                continue;
            const int n = sName.isEmpty() ? -1 : qNames.Find(sName);
            // An envelope belongs to a zone of this reading and lies in it.
            auto* pTarget = n < 0 ? nullptr : dynamic_cast<CZone*>(FindItem(qNames.qIds.at(n), -1));
            if (!pTarget)
                continue;
            const IVector3D nDims = pTarget->GetDimensions();
            // An envelope that reaches beyond the zone is dropped whole, not clipped. In a zone of
            // 33 x 17 x 9 an upper i of 34 is enough to skip it.
            if (nUpper.i > nDims.i || nUpper.j > nDims.j || nUpper.k > nDims.k)
                continue;
            // The returned number is kept because the subject lines that follow need it to address
            // this envelope.
            nEnvelope = pTarget->AddEnvelope(nLower, nUpper, false);
            pZone = pTarget;
            continue;
        }
        if (!pZone)
            continue;
        const QString sName = WithoutBlanks(WithoutHashes(sLine));
        const int n = sName.isEmpty() ? -1 : qNames.Find(sName);
        // The subject's id is part of the key: item 57 in envelope 2 is set as
        // "Envelope.2.SubjectIdList.57.Data". A subject listed twice therefore writes the same
        // entry again.
        if (n >= 0)
            pZone->SetInt(QString("Envelope.%1.SubjectIdList.%2.Data").arg(nEnvelope).arg(qNames.qIds.at(n)), 1, 0);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Overlaps

bool CKovraSimulation::ParseGlobalLogOverlaps()
{
    SGlobalLogNames qZones;
    int nListed = 0;
    for (CItem* pItem : GetItems(0)) {
        // The window answers while the names of many items are listed.
        if ((++nListed & 4095) == 0 && !KeepImportAnswering())
            return false;
        auto* pKovra = dynamic_cast<CKovraItem*>(pItem);
        qZones.Append(pKovra && IsReadingItem(pItem) ? pKovra->GetAnalyzeName() : QString(), pItem->GetId());
    }
    // The position in each list is the value used further on: the method index is stored in the
    // forcing, and the side index selects the entry of aSides. Reordering either list changes what
    // is stored.
    static const QStringList s_qMethods{"force.none", "force.overlap", "force.project", "force.seek"};
    static const QStringList s_qSides{"Keeping:", "Removing"};

    struct SSide
    {
        // -1 marks a side that has not been read; fFlush creates nothing while either side has it.
        qint64 nZone = -1;
        qint64 nFace = 0;
        IVector3D nMin;
        IVector3D nMax;
    };
    SSide aSides[2];
    int nMethod = -1;
    // 999999 stands for "not given in the log" in both values, and fFlush then leaves the
    // forcing's own setting alone.
    double dLmax = 999999;
    qint64 nLogi = 999999;

    // Turns the collected overlap into one forcing. An overlap has no closing line, so this runs
    // when the next heading appears and once more after the loop for the last overlap. It doesn't
    // reset the collected state; the heading branch does that right after calling it.
    auto fFlush = [&]() {
        if (aSides[0].nZone == -1 || aSides[1].nZone == -1)
            return;
        const qint64 nId = CreateItem(CForcing::ItemKind, -1, false, -1, -1, 0);
        auto* pForcing = dynamic_cast<CForcing*>(FindItem(nId, -1));
        if (!pForcing)
            return;
        for (int s = 0; s < 2; ++s)
            pForcing->SetZone(s, aSides[s].nZone, aSides[s].nFace, aSides[s].nMin, aSides[s].nMax);
        pForcing->SetInt("OverlapMethod", nMethod, 2);
        if (dLmax != 999999)
            pForcing->SetDouble("Lmax", dLmax, 999999);
        if (nLogi != 999999)
            pForcing->SetLogi(nLogi);
    };

    int nLine = 0;
    for (QString sLine : ExtractGlobalLogSection("## Overlaps", "#############", QString())) {
        // The window answers while the overlaps of many zones are read.
        if ((++nLine & 255) == 0 && !KeepImportAnswering())
            return false;
        sLine.replace('\t', ' ');
        if (sLine.startsWith("# Overlap Algorithm:")) {
            fFlush();
            aSides[0].nZone = -1;
            aSides[1].nZone = -1;
            // The heading text is 20 characters long, so mid(21) also passes over the blank behind
            // it and the first word is the method. A method not in the list gives -1, and the
            // lines up to the next heading are skipped.
            nMethod = s_qMethods.indexOf(sLine.mid(21).split(' ', Qt::KeepEmptyParts).first());
            dLmax = 999999;
            nLogi = 999999;
            continue;
        }
        if (nMethod == -1)
            continue;
        const QStringList qWords = Split(sLine, " ");
        const int s = s_qSides.indexOf(Piece(qWords, 1));
        if (s < 0) {
            // "<...> lmax <value>" and "<...> n <value>": the value is the
            // last word of the line.
            const QString sWord = Piece(qWords, 2);
            // With three words or fewer there is no value behind the keyword, so the text stays
            // empty instead of taking the keyword itself as value.
            const QString sValue = qWords.size() > 3 ? qWords.last() : QString();
            double d = 0;
            qint64 n = 0;
            if (sWord == "lmax" && ParseFiniteNumber(sValue, d))
                dLmax = d;
            else if (sWord == "n" && ToInt(sValue, n) && n <= 99999)
                nLogi = n;
            continue;
        }
        int f = -1;
        QString sZone;
        qint64 aLower[2];
        qint64 aUpper[2];
        if (!ParseOverlapSideLine(sLine, f, sZone, aLower, aUpper))
            continue;
        const int nZone = qZones.Find(sZone);
        CItem* pZone = nZone < 0 ? nullptr : FindItem(qZones.qIds.at(nZone), -1);
        if (!pZone)
            continue;
        const IVector3D nDims = pZone->GetDimensions();
        // Faces are numbered in pairs per axis: f / 2 is the axis normal to the face, and an odd f
        // is its upper end. For f = 3 the axis is 1 and the index is fixed at nDims[1]; for f = 2
        // it is fixed at 1. aOther lists the two remaining axes, here 0 and 2, which take the two
        // ranges from the line in that order.
        const int N = f / 2;
        const int aOther[3][2] = {{1, 2}, {0, 2}, {0, 1}};
        IVector3D nMin(0, 0, 0);
        IVector3D nMax(0, 0, 0);
        nMin[N] = nMax[N] = (f % 2 == 1) ? nDims[N] : 1;
        // A range beyond the zone rejects the side before anything is stored. If no other line
        // fills that side, its zone stays -1 and the overlap is not created.
        if (aUpper[0] > nDims[aOther[N][0]] || aUpper[1] > nDims[aOther[N][1]])
            continue;
        for (int r = 0; r < 2; ++r) {
            nMin[aOther[N][r]] = aLower[r];
            nMax[aOther[N][r]] = aUpper[r];
        }
        aSides[s].nFace = f;
        aSides[s].nMin = nMin;
        aSides[s].nMax = nMax;
        aSides[s].nZone = pZone->GetId();
    }
    fFlush();
    return true;
}

// ---------------------------------------------------------------------------
// Vertices

bool CKovraSimulation::ParseGlobalLogVertices()
{
    // Filled before any vertex is created, so a vertex of this section can't become the parent of
    // another. Matching uses the input name, not the analyze name as in the other methods, and
    // items outside this reading are left out entirely instead of being entered with an empty
    // name.
    SGlobalLogNames qParents;
    int nListed = 0;
    for (CItem* pItem : GetItems(-1)) {
        // The window answers while the names of many items are listed.
        if ((++nListed & 4095) == 0 && !KeepImportAnswering())
            return false;
        auto* pKovra = dynamic_cast<CKovraItem*>(pItem);
        if (pKovra && IsReadingItem(pItem))
            qParents.Append(pKovra->GetInputName(-1), pItem->GetId());
    }
    int nLine = 0;
    for (const QString& sRaw : ExtractGlobalLogSection("### Chimera #####", "#############", QString())) {
        if ((++nLine & 255) == 0 && !KeepImportAnswering())
            return false;
        const QString sLine = WithoutHashes(sRaw).trimmed();
        const QStringList qPieces = Split(sLine, ":");
        if (LineKey(sLine) != "vertex")
            continue;
        const QStringList qFields = Split(Piece(qPieces, 1), ";");
        // Exactly name, parent and coordinates are accepted, as in "vertex: V1; wing; [0.5, 0,
        // 1.2]". Both this check and the one on the coordinates come before CreateItem, so a bad
        // line leaves no half-filled vertex behind.
        if (qFields.size() != 3)
            continue;
        const QString sName = WithoutBlanks(qFields.at(0));
        const QString sParent = WithoutBlanks(qFields.at(1));
        QString sCoordinates = qFields.at(2);
        sCoordinates.remove('[').remove(']');
        DVector3D dPoint;
        if (!ReadTriple(sCoordinates, dPoint))
            continue;
        const qint64 nId = CreateItem(8, -1, false, -1, -1, 0);
        auto* pVertex = dynamic_cast<CVertex*>(FindItem(nId, -1));
        if (!pVertex)
            continue;
        pVertex->SetText(0, sName);
        pVertex->SetAnalyzeName(sName);
        pVertex->SetDVector3D("1D.XYZ", dPoint, DVector3D(0, 0, 0));
        pVertex->UpdateSelectablePositions();
        const int n = qParents.Find(sParent);
        // A vertex whose parent is not found is kept, just without being attached to one.
        if (n >= 0)
            if (CItem* pParent = FindItem(qParents.qIds.at(n), -1))
                pParent->AddChild(nId, false);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Transformations

namespace {

QStringList TransformationBlock(const CKovraSimulation& qSimulation, const QString& sType, const QString& sName)
{
    // The blank after the name ends it, so the heading for "wing" is not confused with that of
    // "wing2". Passing both texts to one arg() call fills them in a single pass, so a "%1" inside
    // a name is left as it is.
    return qSimulation.ExtractGlobalLogLines(QString("# Transformations for %1: %2 ").arg(sType, sName),
                                             {"#############", "# Transformations for"},
                                             {"convert I", "convert J", "convert K"});
}

} // namespace

STransform CKovraSimulation::ReadGlobalLogTransformation(const QString& sType, const QString& sName) const
{
    return ReadTransformationBlock(TransformationBlock(*this, sType, sName));
}

IVector3D CKovraSimulation::ReadGlobalLogConvertFlags(const QString& sType, const QString& sName) const
{
    return ReadConvertFlags(TransformationBlock(*this, sType, sName));
}

// Reads the blocks by the names of items that already exist, so the formations and bodies have to
// be created first. Conversion flags are read for zones only, and bApplyConversions is handed on
// to SetGridConvert with them.
bool CKovraSimulation::ParseGlobalLogTransformations(bool bApplyConversions)
{
    const struct
    {
        // The numbers are the item kinds that CreateItem gets elsewhere here, 4 for a formation
        // and 1 for a body; the text is the word used in the log's heading.
        qint64 nType;
        const char* szText;
    } aKinds[] = {{4, "formation"}, {1, "body"}, {0, "zone"}};
    int nRead = 0;
    for (const auto& k : aKinds) {
        for (CItem* pItem : GetItems(k.nType)) {
            auto* pKovra = dynamic_cast<CKovraItem*>(pItem);
            if (!pKovra || !IsReadingItem(pItem))
                continue;
            // Counts only the items that are really read. Each of them searches the log once, a
            // zone twice, so the window is served every 64 items and not every 4096 as in the name
            // lists.
            if ((++nRead & 63) == 0 && !KeepImportAnswering())
                return false;
            const STransform sTransform = ReadGlobalLogTransformation(k.szText, pKovra->GetAnalyzeName());
            // An identity result is not written, so the item keeps the transformation it has.
            if (!sTransform.m_bIdentity)
                pItem->SetTransform(sTransform, false);
            if (k.nType == 0)
                pItem->SetGridConvert(ReadGlobalLogConvertFlags(k.szText, pKovra->GetAnalyzeName()),
                                      bApplyConversions);
        }
    }
    return true;
}
