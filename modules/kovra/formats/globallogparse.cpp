// The line forms of the global log's sections: boundary conditions,
// transformation blocks, envelopes, overlap sides and phantom bounds.
#include "core/nametables.h"
#include "modules/kovra/formats/globallog.h"
#include "modules/kovra/simulation/kovratables.h"

#include <QHash>

#include <algorithm>

namespace KovraGlobalLog {

namespace {

// Three reals of "(a, b, c)" (or separated by single blanks for rotation
// rows); false when the line does not have that form.
bool ReadBracketTriple(const QString& sLine, const QString& sSeparator, double d[3])
{
    // Exactly one "(" and one ")" after it are accepted, and exactly three values between them.
    // With a blank as separator, two blanks in a row make an extra empty value and the line is
    // refused. On false, d may already be partly overwritten.
    const QStringList qOpen = sLine.split('(', Qt::KeepEmptyParts);
    if (qOpen.size() != 2)
        return false;
    const QStringList qClose = qOpen.at(1).split(')', Qt::KeepEmptyParts);
    if (qClose.size() != 2)
        return false;
    const QStringList qValues = qClose.at(0).split(sSeparator, Qt::KeepEmptyParts);
    if (qValues.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!ParseFiniteNumber(qValues.at(i), d[i]))
            return false;
    return true;
}

// The new matrix is multiplied from the left, so it acts after the steps already gathered: an
// offset followed by a scale gives S * T, which scales the offset as well. Refresh follows each
// change of m_dMatrix.
void PreMultiply(STransform& sTransform, const DMatrix4x4& dMatrix)
{
    sTransform.m_dMatrix = dMatrix * sTransform.m_dMatrix;
    sTransform.Refresh();
}

// The text after the first occurrence of a marker, the marker being
// replaced by "#" (the text holds no other "#").
QString TextAfter(const QString& sFull, const QString& sMarker)
{
    // Every occurrence of the marker is replaced, so the piece taken ends at a second marker if
    // there is one. The caller must have removed "#" from the text before, as ParseBCLine does.
    QString sText = sFull;
    sText.replace(sMarker, "#");
    return Piece(Split(sText, "#"), 1);
}

} // namespace

// Tells three outcomes apart: NoBCLine for a line that is no condition, BCLineMalformed for one
// whose face and keyword are known but whose index ranges cannot be read, and BCLineRead. sBC is
// reset first and filled on the way, so it is complete only with BCLineRead. The line is taken by
// value because it is stripped in place.
BCLineResult_e ParseBCLine(QString sLine, const IVector3D& nDimensions, SBCLine& sBC)
{
    sBC = SBCLine();
    // A condition line has at least three ";"-separated fields: other lines
    // of the section go without a copy.
    const int nFirstSemicolon = sLine.indexOf(QLatin1Char(';'));
    if (nFirstSemicolon < 0 || sLine.indexOf(QLatin1Char(';'), nFirstSemicolon + 1) < 0)
        return NoBCLine;
    sLine.remove('#').remove('\n').remove('\t');
    const QString& sFull = sLine;
    // The fields are views of one blank-free copy of the line.
    const QString sCompact = WithoutBlanks(sFull);
    // The views point into sCompact, which must therefore outlive them unchanged. sFull keeps its
    // blanks, since the parameter search below depends on the blank before a keyword.
    const QVector<QStringRef> qFields = sCompact.splitRef(QLatin1Char(';'), Qt::KeepEmptyParts);
    if (qFields.size() < 3)
        return NoBCLine;

    // The position is used as a code: nFace / 2 is the axis and an odd nFace the high side, so the
    // order of GetCoordinateRangeNames matters to the rest of the function.
    const QStringList& qFaces = GetCoordinateRangeNames();
    for (int f = 0; f < qFaces.size() && f < 6; ++f)
        if (qFields.at(0).compare(qFaces.at(f), Qt::CaseInsensitive) == 0) {
            sBC.nFace = f;
            break;
        }
    if (sBC.nFace < 0)
        return NoBCLine;
    const int nFace = sBC.nFace;

    const QStringRef sKeywordPart = qFields.last().trimmed();
    const int nComma = sKeywordPart.indexOf(QLatin1Char(','));
    const QStringRef sKeyword = nComma < 0 ? sKeywordPart : sKeywordPart.left(nComma);
    struct SKeyword
    {
        const char* szKeyword;
        int nFamily;
        int nSubType;
    };
    // Words are compared whole, so riemann does not catch riemann.inlet and the order of the rows
    // is free. Families with -1 get no subtype here; the 0 of the emesh rows is replaced further
    // down.
    static const SKeyword s_aKeywords[] = {
        {"noslip", 0, 1},        {"impermeable", 0, 0},  {"symmetry", 2, -1},     {"axis", 3, -1},
        {"omesh", 5, -1},        {"riemann", 1, 0},      {"riemann.inlet", 1, 4}, {"riemann.outlet", 1, 5},
        {"turkel", 1, 1},        {"turkel.inlet", 1, 6}, {"turkel.outlet", 1, 7}, {"extrap", 1, 3},
        {"fixed", 1, 2},         {"inout", 1, 8},        {"inlet", 1, 9},         {"outlet", 1, 10},
        {"emesh.i", 6, 0},       {"emesh.j", 6, 0},      {"emesh.k", 6, 0},       {"periodic", 4, -1},
    };
    const SKeyword* pKeyword = nullptr;
    for (const SKeyword& k : s_aKeywords)
        if (sKeyword == QLatin1String(k.szKeyword)) {
            pKeyword = &k;
            break;
        }
    if (!pKeyword)
        return NoBCLine;
    sBC.nFamily = pKeyword->nFamily;
    sBC.nSubType = pKeyword->nSubType;
    // Periodic and O-mesh conditions are given on the low faces only.
    if ((sBC.nFamily == 4 || sBC.nFamily == 5) && nFace % 2 == 1)
        return NoBCLine;
    if (sBC.nFamily == 6) {
        // The named direction's position among the two the face offers:
        // I and J faces offer (J, K) and (K, I), K faces (I, J).
        const QChar c = sKeyword.at(sKeyword.size() - 1);
        // On a J face the order is (K, I), so emesh.i gives 1 and emesh.k gives 0; on a K face
        // emesh.i gives 0 and emesh.j gives 1.
        if (c == 'i')
            sBC.nSubType = (nFace == 2 || nFace == 3) ? 1 : 0;
        else if (c == 'j')
            sBC.nSubType = nFace >= 2 ? 1 : 0;
        else
            sBC.nSubType = nFace <= 1 ? 1 : 0;
    }
    const bool bWall = sBC.nFamily == 0;
    sBC.bIsForce = bWall && !sKeywordPart.contains(QLatin1String("not.force"));
    sBC.bIsEntity = bWall && !sKeywordPart.contains(QLatin1String("not.entity"));
    sBC.nIsDistance = bWall && !sKeywordPart.contains(QLatin1String("not.distance")) ? 1 : 0;
    if (bWall) {
        static const QStringList s_qWallKeywords = [] {
            const QStringList q = GetKovraWallFunctionKeywords();
            return QStringList{q.value(1).trimmed(), q.value(3).trimmed()};
        }();
        if (sKeywordPart.contains(s_qWallKeywords.at(0)))
            sBC.nWallFunction = 1;
        else if (sKeywordPart.contains(s_qWallKeywords.at(1)))
            sBC.nWallFunction = 3;
    }

    // Index ranges: the whole face unless a field narrows an axis. A field
    // is "axis=low,high" with exactly one "=" and one ",".
    qint64 nLo[3] = {1, 1, 1};
    // The face's own axis keeps its full range, as the face itself is told by nFace alone. For
    // dimensions (65, 17, 33), "imin;j=1,17;k=5,40;noslip" gives lower (1, 1, 5) and upper (65,
    // 17, 33), the 40 being cut to the zone's size.
    qint64 nHi[3] = {nDimensions.i, nDimensions.j, nDimensions.k};
    for (int f = 1; f < qFields.size() - 1; ++f) {
        const QStringRef sField = qFields.at(f).trimmed();
        const int nEquals = sField.indexOf(QLatin1Char('='));
        if (nEquals < 0 || sField.indexOf(QLatin1Char('='), nEquals + 1) >= 0)
            return BCLineMalformed;
        const QStringRef sAxis = sField.left(nEquals);
        const int nAxis = sAxis.size() != 1 ? -1 : QStringLiteral("ijk").indexOf(sAxis.at(0));
        if (nAxis < 0 || nAxis == nFace / 2)
            return BCLineMalformed;
        const QStringRef sBounds = sField.mid(nEquals + 1);
        const int nSplit = sBounds.indexOf(QLatin1Char(','));
        qint64 a = 0;
        qint64 b = 0;
        if (nSplit < 0 || sBounds.indexOf(QLatin1Char(','), nSplit + 1) >= 0 || !ToInt(sBounds.left(nSplit), a) ||
            !ToInt(sBounds.mid(nSplit + 1), b) || b < a)
            return BCLineMalformed;
        nLo[nAxis] = std::max<qint64>(a, 1);
        nHi[nAxis] = std::min<qint64>(b, nDimensions[nAxis]);
    }
    sBC.nLower = IVector3D(nLo[0], nLo[1], nLo[2]);
    sBC.nUpper = IVector3D(nHi[0], nHi[1], nHi[2]);

    // Parameters: " keyword=" and the value up to the next ",". The searched
    // texts (" keyword=") and the parameter names, made once.
    static const QVector<QPair<QString, QString>> s_qParameters = [] {
        // The radian tolerance must stay at position 0, because the reading loop converts the
        // value at that position to degrees.
        QVector<QPair<QString, QString>> q{{" auto.angle.tolerance.rad=", "SurfaceAngleTolerance"},
                                           {" auto.length.tolerance=", "SurfaceDistanceTolerance"}};
        const QStringList& qKeywords = GetKovraBCParameterKeywords();
        const QStringList& qTexts = GetKovraBCParameterTexts();
        for (int i = 0; i < qKeywords.size() && i < qTexts.size(); ++i)
            q.append({" " + qKeywords.at(i) + "=", qTexts.at(i)});
        return q;
    }();
    const QVector<QPair<QString, QString>>& qParameters = s_qParameters;
    // The searched texts hold no blank but the leading one, so each " x="
    // present is the word between an "=" and the last blank before it: the
    // line is walked once and the table consulted by position.
    static const QHash<QString, QVector<int>> s_qParameterIndex = [] {
        QHash<QString, QVector<int>> q;
        for (int i = 0; i < s_qParameters.size(); ++i)
            q[s_qParameters.at(i).first].append(i);
        return q;
    }();
    QVector<bool> qPresent;
    for (int nEquals = sFull.indexOf(QLatin1Char('=')); nEquals >= 0;
         nEquals = sFull.indexOf(QLatin1Char('='), nEquals + 1)) {
        // The candidate runs from the last blank through the "=": in "inout,
        // auto.length.tolerance=0.5" it is " auto.length.tolerance=". An "=" with no blank before
        // it is passed over.
        const int nBlank = sFull.lastIndexOf(QLatin1Char(' '), nEquals);
        if (nBlank < 0)
            continue;
        const auto it = s_qParameterIndex.constFind(sFull.mid(nBlank, nEquals - nBlank + 1));
        if (it == s_qParameterIndex.constEnd())
            continue;
        if (qPresent.isEmpty())
            qPresent.fill(false, qParameters.size());
        for (int i : it.value())
            qPresent[i] = true;
    }
    for (int i = 0; i < qPresent.size(); ++i) {
        const QString& sSearch = qParameters.at(i).first;
        if (!qPresent.at(i))
            continue;
        // The value runs to the next comma. A percent sign is only dropped, not applied: "5%" is
        // stored as 5.
        QString sValue = Piece(Split(WithoutBlanks(TextAfter(sFull, sSearch)), ","), 0);
        sValue.remove('%');
        double d = 0;
        // Position 0 turns from radians to degrees: 0.1 becomes about 5.73. A value that is no
        // finite number leaves the parameter out.
        if (ParseFiniteNumber(sValue, d))
            sBC.qParameters.append({qParameters.at(i).second, i == 0 ? d * 57.29577951308232 : d});
    }

    // Chemistry components: " cY={N2(0.77), O2(23%)}".
    if (sFull.contains(" cY=")) {
        sBC.bComponents = true;
        // Empty pieces are kept at "{": a list written right after "=" is
        // read as one written after a blank.
        const QString sList =
            WithoutBlanks(Piece(Split(Piece(Split(TextAfter(sFull, " cY="), "{", true), 1), "}"), 0));
        // Traced for "N2(0.77)": the pieces at "(" are "N2" and "0.77)", and dropping ")" leaves
        // 0.77. "O2(23%)" is stored as 23, not 0.23, so the numbers keep the scale they were
        // written in. An item without a readable number is left out.
        for (const QString& sItem : Split(sList, ",")) {
            const QStringList qParts = Split(sItem, "(");
            QString sValue = Piece(qParts, 1);
            sValue.remove('%').remove(')');
            double d = 0;
            if (ParseFiniteNumber(sValue, d))
                sBC.qComponents.append({Piece(qParts, 0), d});
        }
    }

    // Automatic force criterion: the first whose word is present.
    if (sFull.contains(QLatin1String("auto.force."))) {
        QString sText = sFull;
        sText.remove(',');
        const QStringList qWords = Split(sText, " ");
        static const QStringList s_qWords = [] {
            QStringList q;
            for (const QString& sName : GetKovraAutoForceNames())
                q << "auto.force." + sName.toLower();
            return q;
        }();
        const QVector<int>& qValues = GetKovraAutoForceValues();
        // The order of GetKovraAutoForceNames, not that of the line, decides when several words
        // are present; names and values are paired by position.
        for (int i = 0; i < s_qWords.size() && i < qValues.size(); ++i)
            if (qWords.contains(s_qWords.at(i))) {
                sBC.nAutoForce = qValues.at(i);
                break;
            }
    }

    const QString sFrom = "auto.logical.interpolation.from.zone=";
    if (sFull.contains(sFrom)) {
        sBC.bLogiZone = true;
        sBC.sLogiZone = Piece(Split(TextAfter(sFull, sFrom), ","), 0).trimmed();
    }
    return BCLineRead;
}

// Builds one transform from the block's lines in order, each readable step acting after those
// before it. Lines in another form are skipped, and a block with no step returns a default
// STransform.
STransform ReadTransformationBlock(const QStringList& qBlock)
{
    STransform sTransform;
    const int n = qBlock.size();
    for (int i = 0; i < n;) {
        const QString& sLine = qBlock.at(i);
        double d[3];
        if (sLine.contains("offset")) {
            if (!ReadBracketTriple(sLine, ",", d)) {
                ++i;
                continue;
            }
            DMatrix4x4 T;
            T.m[0][3] = d[0];
            T.m[1][3] = d[1];
            T.m[2][3] = d[2];
            PreMultiply(sTransform, T);
        }
        if (sLine.contains("scale")) {
            if (!ReadBracketTriple(sLine, ",", d)) {
                ++i;
                continue;
            }
            DMatrix4x4 S;
            S.m[0][0] = d[0];
            S.m[1][1] = d[1];
            S.m[2][2] = d[2];
            PreMultiply(sTransform, S);
        }
        if (sLine.contains("rotate") && i + 6 < n) {
            // Rows 0, 1 and 2 of the rotation on lines i, i + 3 and i + 6.
            DMatrix4x4 R;
            int nRows = 0;
            for (; nRows < 3; ++nRows) {
                if (!ReadBracketTriple(qBlock.at(i + 3 * nRows), " ", d))
                    break;
                for (int c = 0; c < 3; ++c)
                    R.m[nRows][c] = d[c];
            }
            if (nRows == 3)
                PreMultiply(sTransform, R);
            // Continues just after the last row line tried. From i = 10 the rows lie at 10, 13 and
            // 16: a failure at 10 resumes at 11, one at 13 resumes at 14, and after row 16, read
            // or not, the loop goes on at 17.
            i += nRows == 0 ? 1 : (nRows == 1 ? 4 : 7);
            continue;
        }
        ++i;
    }
    return sTransform;
}

IVector3D ReadConvertFlags(const QStringList& qBlock)
{
    IVector3D nFlags(0, 0, 0);
    for (const QString& sLine : qBlock) {
        if (sLine.contains("convert I"))
            nFlags.i = 1;
        else if (sLine.contains("convert J"))
            nFlags.j = 1;
        else if (sLine.contains("convert K"))
            nFlags.k = 1;
    }
    return nFlags;
}

bool ParseEnvelopeLine(const QString& sLine, QString& sZone, IVector3D& nLower, IVector3D& nUpper)
{
    if (!sLine.startsWith("# Envelope"))
        return false;
    const QStringList qPieces = sLine.split(':', Qt::KeepEmptyParts);
    if (qPieces.size() != 2)
        return false;
    // The 10 skips "# Envelope" itself. "# Envelope wing: [1,1,1 - 33,17,9]" gives the zone wing,
    // lower (1, 1, 1) and upper (33, 17, 9).
    sZone = WithoutBlanks(qPieces.at(0).mid(10));
    const int nBracket = qPieces.at(1).indexOf('[');
    QString sRange = nBracket < 0 ? QString() : qPieces.at(1).mid(nBracket);
    sRange.remove('[').remove(']').remove(' ');
    const QStringList qCorners = sRange.split('-', Qt::KeepEmptyParts);
    if (qCorners.size() != 2)
        return false;
    const QStringList qLo = qCorners.at(0).split(',', Qt::KeepEmptyParts);
    const QStringList qHi = qCorners.at(1).split(',', Qt::KeepEmptyParts);
    if (qLo.size() != 3 || qHi.size() != 3)
        return false;
    for (int d = 0; d < 3; ++d) {
        qint64 a = 0;
        qint64 b = 0;
        // Index ranges start at 1.
        if (!ToInt(qLo.at(d), a) || !ToInt(qHi.at(d), b) || a < 1 || b < a)
            return false;
        nLower[d] = a;
        nUpper[d] = b;
    }
    return true;
}

bool ParseOverlapSideLine(const QString& sLine, int& nFace, QString& sZone, qint64 aLower[2], qint64 aUpper[2])
{
    static const QStringList s_qFaces{"imin", "imax", "jmin", "jmax", "kmin", "kmax"};
    // After the colon come four fields: face, two ranges, zone. "side: imin; j=1,17; k=1,9; wing"
    // gives face 0, zone wing, lower 1, 1 and upper 17, 9. The axis letters before "=" are not
    // checked; the ranges are stored in the order written.
    const QStringList qParts = Split(Piece(Split(WithoutBlanks(sLine), ":"), 1), ";");
    if (qParts.size() != 4)
        return false;
    nFace = s_qFaces.indexOf(qParts.at(0));
    sZone = qParts.at(3);
    if (nFace < 0)
        return false;
    for (int r = 0; r < 2; ++r) {
        const QStringList qRange = Split(Piece(Split(qParts.at(1 + r), "="), 1), ",");
        if (qRange.size() != 2)
            return false;
        qint64 a = 0;
        qint64 b = 0;
        // A bound that is no integer counts as 0. An unreadable low bound thus passes as 0 with a
        // valid high one, while an unreadable high bound is refused unless the low one is 0 too.
        if (!ToInt(qRange.at(0), a))
            a = 0;
        if (!ToInt(qRange.at(1), b))
            b = 0;
        if (a < 0 || a > b)
            return false;
        aLower[r] = a;
        aUpper[r] = b;
    }
    return true;
}

bool ParseRegionBoundLine(const QString& sLine, int& nAxis, bool& bLower, double& dValue)
{
    const QString sUnhashed = WithoutHashes(sLine);
    const bool bLess = sUnhashed.contains('<');
    if (!bLess && !sUnhashed.contains('>'))
        return false;
    const QStringList qSides = Split(sUnhashed, bLess ? "<" : ">");
    if (qSides.size() != 2)
        return false;
    // "x > 1.5" gives axis 0 and a lower bound of 1.5, "z < 2" axis 2 and an upper bound of 2. The
    // axis letter must stand on the left, in lower case.
    nAxis = QStringList{"x", "y", "z"}.indexOf(WithoutBlanks(qSides.at(0)));
    bLower = !bLess;
    return nAxis >= 0 && ParseFiniteNumber(WithoutBlanks(qSides.at(1)), dValue);
}

bool ReadTriple(const QString& sText, DVector3D& dValue)
{
    const QStringList qValues = Split(sText, ",");
    double d[3];
    if (qValues.size() != 3)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!ParseFiniteNumber(qValues.at(i), d[i]))
            return false;
    // Assigned only once all three numbers are read, so a failure leaves the caller's value as it
    // was.
    dValue = DVector3D(d[0], d[1], d[2]);
    return true;
}

} // namespace KovraGlobalLog
