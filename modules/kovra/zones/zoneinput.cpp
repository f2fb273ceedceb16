// The zone's lines of the Kovra input file: the definition of the zone or of
// each crop piece (header, automatic body, grid block, crop box, transform),
// the per-zone overrides, the boundary conditions, the chimera rules and the
// envelopes. Every line is the solver's own syntax, byte for byte.
#include "core/inputtext.h"
#include "core/nametables.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/zones/zone.h"

#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

// Writes one zone as solver input text, or each of its crop pieces as a zone of its own.
// WriteInput is the way in: an uncropped zone gets one definition and one settings block with
// piece -1, a cropped one a shared header and then that pair for each piece. Piece boxes and
// boards sit in three parallel lists that ComputeCropPieces or SetCrops must fill beforehand;
// empty lists mean the whole grid. Boundary and envelope ranges are stored in whole-grid indices,
// so they are clipped to the piece, renumbered from 1 and, on left-handed grids, mirrored in i.
const char* const s_szInputAxisLetters[3] = {"i", "j", "k"};

// Entry n of a keyword table; false (and nothing) for a value outside it,
// so that a key holding a value the table does not know never indexes it.
bool InputKeyword(const QStringList& qTable, qint64 nValue, QString& sKeyword)
{
    if (nValue < 0 || nValue >= qTable.size())
        return false;
    sKeyword = qTable.at(int(nValue));
    return true;
}

// For optional words: an unknown value adds no text instead of dropping the line, so an unknown
// wall function leaves plain "noslip".
QString InputKeywordOrEmpty(const QStringList& qTable, qint64 nValue)
{
    QString sKeyword;
    InputKeyword(qTable, nValue, sKeyword);
    return sKeyword;
}

qint64 InputOppositeFace(qint64 nFace)
{
    // Faces come in pairs per axis, low side even and high side odd, with axis = face / 2: 2 gives
    // 3 and 3 gives 2, both on j. The face must be 0 to 5; -1 would give -2, so callers test the
    // face first.
    return nFace % 2 == 0 ? nFace + 1 : nFace - 1;
}

// An item id held in a double parameter; -1 for a value that is no id.
qint64 InputItemId(double dValue)
{
    // Converting a double outside the 64-bit range to an integer is undefined, as is converting
    // NaN or infinity. The bound 9.0e18 lies just below 2^63, about 9.22e18. A fraction is cut
    // off: 4.7 gives 4.
    if (!std::isfinite(dValue) || std::fabs(dValue) >= 9.0e18)
        return -1;
    return qint64(dValue);
}

// The Kovra item of an id, or null.
const CKovraItem* InputItem(const ISimulation* pSimulation, qint64 nId)
{
    // The cast gives null both for an id that is not found and for an item of another class, so
    // one null test at the caller covers both.
    return pSimulation ? dynamic_cast<const CKovraItem*>(pSimulation->FindItem(nId, -1)) : nullptr;
}

// A range clipped to the piece box [L, U] and counted from the piece's
// first point; false when it misses the box along an axis where the box has
// more than one layer.
bool ClipToPiece(IVector3D& nMin, IVector3D& nMax, const IVector3D& L, const IVector3D& U, const int* pAxes,
                 int nAxes)
{
    // All axes are tested before any is changed, so a miss leaves the caller's range as it was.
    // The comparisons are strict: a range 33 to 65 shares only the layer 33 with a box 1 to 33 and
    // misses it, while a box 33 to 65 takes it whole.
    for (int n = 0; n < nAxes; ++n) {
        const int a = pAxes[n];
        // A flat axis is exempt because the strict comparison can't hold there for a range as flat
        // as the box: with L = U = 1 and a range 1 to 1, neither 1 < 1 nor 1 > 1 is true.
        if (!(nMin[a] < U[a] && nMax[a] > L[a]) && U[a] != L[a])
            return false;
    }
    for (int n = 0; n < nAxes; ++n) {
        const int a = pAxes[n];
        nMin[a] = qMax(nMin[a], L[a]);
        nMax[a] = qMin(nMax[a], U[a]);
    }
    // The shift covers all three axes, also those not in pAxes, which are neither tested nor
    // clipped; callers must not use those. With a box 33 to 65, a range 40 to 80 is first cut to
    // 40 to 65 and then becomes 8 to 33.
    nMin = nMin - L + IVector3D(1, 1, 1);
    nMax = nMax - L + IVector3D(1, 1, 1);
    return true;
}

// I counted from the other end of a piece with di points (left-handed grids).
void MirrorI(IVector3D& nMin, IVector3D& nMax, qint64 di)
{
    // The two ends change places, so the lower bound stays the lower one: with di = 33, the range
    // 8 to 33 becomes 1 to 26. The new lower end is held aside because it needs the old nMax.i,
    // which the next line overwrites. The range must already count from the piece's first point.
    const qint64 nLow = di - nMax.i + 1;
    nMax.i = di - nMin.i + 1;
    nMin.i = nLow;
}

} // namespace

// ---------------------------------------------------------------------------
// Crop pieces

qint64 CZone::GetCropCount() const
{
    return m_qCropLower.size();
}

// A single stored piece counts as uncropped, just like none, and the zone is then written whole
// under its plain name.
bool CZone::IsCropped() const
{
    return GetCropCount() > 1;
}

// A cropped zone is defined in the input only under its piece names, so a reference to it has to
// be repeated for each piece. Any other item gets one line with its plain name. The item must not
// be null.
void CZone::WriteNamePerPiece(QTextStream& qStream, const QString& sPrefix, const CKovraItem* pItem)
{
    const auto* pZone = dynamic_cast<const CZone*>(pItem);
    if (pZone && pZone->IsCropped()) {
        for (qint64 k = 0; k < pZone->GetCropCount(); ++k)
            qStream << sPrefix << pItem->GetInputName(k) << "\n";
        return;
    }
    qStream << sPrefix << pItem->GetInputName(-1) << "\n";
}

// Replaces the stored pieces by a fresh split of the whole grid, which also drops any board
// assigned earlier.
void CZone::ComputeCropPieces(qint64 nMaximumPoints)
{
    m_qCropLower.clear();
    m_qCropUpper.clear();
    m_qCropBoards.clear();
    bool bAllowed[3];
    qint64 nLimits[3];
    GetCropRules(bAllowed, nLimits);
    QVector<IVector3D> qPairs;
    SplitIndexBox(IVector3D(1, 1, 1), GetDimensions(), nMaximumPoints, bAllowed, nLimits, qPairs);
    // The split gives a flat list of lower and upper corners in turn, so two entries are one piece
    // covering the whole grid. Nothing is stored then and the zone stays uncropped.
    if (qPairs.size() <= 2)
        return;
    for (int n = 0; n + 1 < qPairs.size(); n += 2) {
        m_qCropLower.append(qPairs[n]);
        m_qCropUpper.append(qPairs[n + 1]);
        // -1 means no board: WriteZoneDefinition then leaves out the board line until SetCropBoard
        // gives the piece a number.
        m_qCropBoards.append(-1);
    }
}

// Shared by the split and the count, so that both work under the same rules. A zone without these
// keys may be cut in all three directions, with a limit of 2 in each.
void CZone::GetCropRules(bool bAllowed[3], qint64 nLimits[3]) const
{
    for (int d = 0; d < 3; ++d) {
        bAllowed[d] = GetPackGroupBool(*this, "1D", QString("EnableCropDirection%1").arg(d), true);
        nLimits[d] = GetPackGroupInt64(*this, "1D", QString("CropLimit%1").arg(d), 2);
    }
}

// Counts with the same box and rules as ComputeCropPieces but leaves the stored pieces alone, so a
// point limit can be tried out before the zone is really split.
qint64 CZone::CountCropPieces(qint64 nMaximumPoints, qint64 nStop) const
{
    bool bAllowed[3];
    qint64 nLimits[3];
    GetCropRules(bAllowed, nLimits);
    return CountIndexBoxPieces(IVector3D(1, 1, 1), GetDimensions(), nMaximumPoints, bAllowed, nLimits, nStop);
}

// An index outside the list, -1 included, gives the first grid point here and the last one in
// GetCropUpper. Together they form the whole grid, which is what lets the writers use piece -1 for
// an uncropped zone without a special case.
IVector3D CZone::GetCropLower(qint64 nPiece) const
{
    return nPiece >= 0 && nPiece < m_qCropLower.size() ? m_qCropLower.at(int(nPiece)) : IVector3D(1, 1, 1);
}

IVector3D CZone::GetCropUpper(qint64 nPiece) const
{
    return nPiece >= 0 && nPiece < m_qCropUpper.size() ? m_qCropUpper.at(int(nPiece)) : GetDimensions();
}

qint64 CZone::GetCropBoard(qint64 nPiece) const
{
    return nPiece >= 0 && nPiece < m_qCropBoards.size() ? m_qCropBoards.at(int(nPiece)) : -1;
}

// An index without a stored piece is ignored, so the pieces must exist before boards are handed
// out; with empty lists even piece 0 takes none.
void CZone::SetCropBoard(qint64 nPiece, qint64 nBoard)
{
    if (nPiece >= 0 && nPiece < m_qCropBoards.size())
        m_qCropBoards[int(nPiece)] = nBoard;
}

void CZone::SetCrops(const QVector<IVector3D>& qLower, const QVector<IVector3D>& qUpper,
                     const QVector<qint64>& qBoards)
{
    // The lists are read by one common index, so they have to be equally long. On a mismatch the
    // old pieces go too, and the zone falls back to uncropped instead of pairing a box with
    // another piece's corner or board.
    if (qLower.size() != qUpper.size() || qLower.size() != qBoards.size()) {
        ClearCropPieces();
        return;
    }
    m_qCropLower = qLower;
    m_qCropUpper = qUpper;
    m_qCropBoards = qBoards;
}

void CZone::GetPieceBox(qint64 nPiece, IVector3D& nLo, IVector3D& nHi) const
{
    nLo = GetCropLower(nPiece);
    nHi = GetCropUpper(nPiece);
}

// ---------------------------------------------------------------------------
// The zone's block

bool CZone::CheckInputTexts() const
{
    // The input is read line by line, so a line break inside a name, path or value would end its
    // command early and turn the rest into a line of its own. Each writer runs this test before
    // its first output, so a refused text leaves nothing half written by that call. Only the first
    // fault found is reported.
    CKovraSimulation* pSimulation = GetKovraSimulation();
    const QString sZone = QString("zone %1").arg(GetId());
    QString sFault;
    if (HasLineBreak(GetDisplayText()) || HasLineBreak(GetInputName(-1)))
        sFault = QString("The name of %1 holds a line break.").arg(sZone);
    else if (HasLineBreak(MapGridPath(GetString("Grid.AbsoluteFileName", QString()))))
        sFault = QString("The grid path of %1 holds a line break.").arg(sZone);
    else if (HasLineBreak(GetFkValue()))
        sFault = QString("The Fk value of %1 holds a line break.").arg(sZone);
    else if (HasLineBreak(GetChimeraTolerance()))
        sFault = QString("The chimera tolerance of %1 holds a line break.").arg(sZone);
    if (sFault.isEmpty())
        return true;
    // Without a simulation there is nowhere to report to, but the text is refused all the same.
    if (pSimulation)
        pSimulation->ReportInputFault(sFault);
    return false;
}

bool CZone::WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds)
{
    if (!IsCropped()) {
        if (!WriteZoneDefinition(qStream, -1))
            return false;
        return WriteZoneInput(qStream, qWrittenIds, -1);
    }
    // The texts are tested here as well as in the two writers below, because the shared header
    // goes out before either of them runs.
    CKovraSimulation* pSimulation = GetKovraSimulation();
    if (!pSimulation || !CheckInputTexts())
        return false;
    qStream << "# Zone: " << GetDisplayText() << "\n";
    const CItem* pParent = pSimulation->FindItem(GetParentId(), -1);
    // A zone that doesn't lie under a body (type 1) gets one of its own. For a cropped zone it is
    // declared once here, as multiblock, before the pieces; WriteZoneDefinition declares it only
    // for piece -1, otherwise each piece would declare the same body again.
    if (!pParent || pParent->GetType() != 1) {
        qStream << "# AutoBody: " << GetDisplayText() << " (" << pSimulation->TakeItemNumber(1) << ")\n";
        qStream << "-body new body_" << GetInputName(-1) << " external multiblock\n";
    }
    // Each piece's settings must follow its own definition directly, since the "-zone" lines carry
    // no zone name. The first failure stops the loop, and what was written up to then stays in the
    // stream.
    for (qint64 k = 0; k < GetCropCount(); ++k)
        if (!WriteZoneDefinition(qStream, k) || !WriteZoneInput(qStream, qWrittenIds, k))
            return false;
    return true;
}

bool CZone::WriteZoneDefinition(QTextStream& qStream, qint64 nPiece)
{
    CKovraSimulation* pSimulation = GetKovraSimulation();
    if (!pSimulation || !CheckInputTexts())
        return false;
    qStream << "# Zone: " << GetDisplayText();
    if (nPiece != -1)
        qStream << " Crop: #" << nPiece + 1;
    qStream << " (" << pSimulation->TakeItemNumber(0) << ")\n";
    if (nPiece == -1) {
        const CItem* pParent = pSimulation->FindItem(GetParentId(), -1);
        if (!pParent || pParent->GetType() != 1) {
            qStream << "# AutoBody: " << GetDisplayText() << " (" << pSimulation->TakeItemNumber(1) << ")\n";
            qStream << "-body new body_" << GetInputName(-1) << " external\n";
        }
    }
    QString sPath = MapGridPath(GetString("Grid.AbsoluteFileName", QString()));
    // Blanks separate the words of the line, so a blank in the path would end it early and shift
    // the block number and the name: "my grid.x" is written as "my?grid.x".
    sPath.replace(QLatin1Char(' '), QLatin1Char('?'));
    // The block index is stored from 0 but written from 1, so block 0 appears as 1.
    qStream << "-zone newp3d " << sPath << " " << GetInt("Grid.FileIndex", -1) + 1 << " " << GetInputName(nPiece)
            << "\n";
    // Piece -1 looks into slot 0, so a zone stored as a single piece, which is written as
    // uncropped, still gets its board. With empty lists the result is -1 and no line is written.
    const qint64 nBoard = GetCropBoard(qMax<qint64>(nPiece, 0));
    if (nBoard != -1)
        qStream << "-zone board " << nBoard << "\n";
    IVector3D nCount = GetDimensions();
    if (nPiece >= 0 && nPiece < GetCropCount()) {
        const IVector3D L = GetCropLower(nPiece);
        // A flat axis is written as 1 to 2 instead of 1 to 1. The widened corner also enters the
        // point count below: a piece of 65 x 33 x 1 points is counted as 65 * 33 * 2 = 4290.
        IVector3D U = GetCropUpper(nPiece);
        for (int a = 0; a < 3; ++a)
            if (L[a] == 1 && U[a] == 1)
                U[a] = 2;
        qStream << "-zone crop " << L.i << " " << U.i << " " << L.j << " " << U.j << " " << L.k << " " << U.k << "\n";
        nCount = U - L + IVector3D(1, 1, 1);
    }
    qStream << "# ZonePointCount: " << nCount.i * nCount.j * nCount.k << "\n";
    const DMatrix4x4 dMatrix = GetGridTransform();
    if (!dMatrix.IsIdentity())
        qStream << GetTransformLines(dMatrix);
    // The crop box above is in the grid's stored index order, because it comes before this
    // conversion. The boundary and envelope ranges come after it, which is why they are mirrored
    // in i and the crop box isn't.
    if (!GetBool("Grid.IsRHS", true))
        qStream << "-zone cnv.i\n";
    return true;
}

QString CZone::GetTransformLines(const DMatrix4x4& dMatrix)
{
    // Turns round-off such as 3e-21, and also a negative zero, into a plain 0, so that equal
    // transforms give equal text.
    const auto Snap = [](double d) {
        for (double dExact : {0.0, 1.0, -1.0})
            if (std::fabs(d - dExact) < 1e-20)
                return dExact;
        return d;
    };
    // The nine rotation entries go out row by row; the shift is taken from the fourth column and
    // gets its own line.
    QString sMatrix = "-zone matrix";
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            sMatrix += " " + FormatInputNumber(Snap(dMatrix.m[r][c]), 20);
    double dOffset[3];
    bool bOffset = false;
    for (int r = 0; r < 3; ++r) {
        // Uses the same threshold as the matrix entries, so a shift that is only round-off counts
        // as none. If all three parts are 0, the offset line is left out.
        dOffset[r] = std::fabs(dMatrix.m[r][3]) < 1e-20 ? 0.0 : dMatrix.m[r][3];
        bOffset = bOffset || dOffset[r] != 0.0;
    }
    QString sOffset;
    if (bOffset)
        sOffset = QString("-zone offset %1 %2 %3\n")
                      .arg(FormatInputNumber(dOffset[0], 20), FormatInputNumber(dOffset[1], 20),
                           FormatInputNumber(dOffset[2], 20));
    return sMatrix + "\n" + sOffset;
}

// ---------------------------------------------------------------------------
// Boundary-condition lines

void CZone::WriteBCLines(qint64 nId, QTextStream& qStream, qint64 nPiece) const
{
    const CKovraSimulation* pSimulation = GetKovraSimulation();
    if (!pSimulation)
        return;
    const CSolver& qSolver = pSimulation->GetSolver();
    const IVector3D n = GetDimensions();
    IVector3D L, U;
    GetPieceBox(nPiece, L, U);
    // A condition belongs only to a piece that reaches the grid's own boundary; faces made by the
    // cut get none. With 65 points in i, a piece 1 to 33 has face 0 (L = 1) but not face 1, since
    // 33 is not 65.
    const auto IsBoxFace = [&](qint64 f) {
        if (f < 0 || f > 5)
            return false;
        const int a = int(f / 2);
        return f % 2 == 0 ? L[a] == 1 : U[a] == n[a];
    };
    const QString sGroup = QString("BC.%1.").arg(nId);
    qint64 f = GetBCFace(nId);
    const qint64 t = GetBCType(nId);
    // Type 4 is written for a whole axis instead of one face, so both ends must lie in this piece.
    // If the zone is cut across that axis, no piece writes it.
    if (!IsBoxFace(f) || (t == 4 && !IsBoxFace(InputOppositeFace(f))))
        return;
    const int a = int(f / 2);
    const bool bRightHanded = GetBool("Grid.IsRHS", true);
    // The flip must come after the face test above, which works in the grid's own indices. The
    // axis stays right, as opposite faces share it.
    if (!bRightHanded && a == 0)
        f = InputOppositeFace(f);

    IVector3D nMin = GetBCIJKMin(nId);
    IVector3D nMax = GetBCIJKMax(nId);
    // The two axes along the face in cyclic order, which is also the order of the written ranges:
    // a j face gives k first and then i.
    const int nTangents[2] = {(a + 1) % 3, (a + 2) % 3};
    if (!ClipToPiece(nMin, nMax, L, U, nTangents, 2))
        return;
    const IVector3D D = U - L + IVector3D(1, 1, 1);
    // Mirroring comes after the clipping, because it needs the range counted within the piece and
    // the piece's own number of points.
    if (!bRightHanded)
        MirrorI(nMin, nMax, D.i);
    QString sRange;
    // An axis covered from end to end is left out, so a condition on a full face carries no range
    // at all. On an i face with 17 points in j and 9 in k, the range j 3 to 9 and k 1 to 9 gives "
    // j = 3,9".
    for (int b : nTangents) {
        if (nMin[b] == 1 && nMax[b] == D[b])
            continue;
        const QString sPart = QString(" %1 = %2,%3").arg(s_szInputAxisLetters[b]).arg(nMin[b]).arg(nMax[b]);
        sRange = sRange.isEmpty() ? sPart : sRange + "," + sPart;
    }

    const qint64 s = GetInt(sGroup + "BCSubType", -1);
    const qint64 nDetect = qSolver.ReadInt("Exec.BCDetect");
    const qint64 nEquations = qSolver.GetEquationSet();
    const QString sFace = InputKeywordOrEmpty(GetCoordinateRangeNames(), f);
    const QStringList& qFamilies = GetKovraBCTypeTexts();
    switch (t) {
    case 0: {
        QString sWall;
        // Subtype 2 follows the simulation: impermeable if its detection is 2 or its equation set
        // is 0, otherwise no-slip. Any subtype other than 0 and 2 ends up as no-slip too,
        // including -1 for a missing key.
        if (s == 0 || (s == 2 && (nDetect == 2 || nEquations == 0))) {
            sWall = "impermeable";
        } else {
            qint64 w = GetInt(sGroup + "WallFunc", 2);
            // 2 stands for the simulation's wall function.
            if (w == 2)
                w = qSolver.ReadInt("Exec.WallFunction");
            sWall = "noslip" + InputKeywordOrEmpty(GetKovraWallFunctionKeywords(), w);
        }
        const qint64 nDistance = GetInt(sGroup + "IsDistance", 2);
        // The force and entity words appear only when switched off, and the distance word only
        // when the zone decides it, so an untouched wall has just the face and its kind.
        qStream << "-bc " << sFace << " " << sWall << (GetBool(sGroup + "IsForce", true) ? "" : " not.force")
                << (GetBool(sGroup + "IsEntity", true) ? "" : " not.entity")
                << (nDistance == 2 ? "" : (nDistance == 1 ? " distance" : " not.distance")) << sRange << "\n";
        break;
    }
    case 1: {
        // The stored subtype is the position in this list, so the order must not change: 4 has to
        // stay "riemann.inlet".
        static const QStringList s_qFarField = {"riemann",        "turkel",       "fixed",        "extrap",
                                                "riemann.inlet",  "riemann.outlet", "turkel.inlet", "turkel.outlet",
                                                "inout",          "inlet",        "outlet"};
        QString sKeyword;
        // Without a keyword there is no condition line, so the function leaves before the
        // parameters, which would otherwise attach to the line before.
        if (!InputKeyword(s_qFarField, s, sKeyword))
            return;
        qStream << "-bc " << sFace << " " << sKeyword << sRange << "\n";
        break;
    }
    case 2:
    case 3:
    case 7:
        qStream << "-bc " << sFace << " " << qFamilies.at(int(t)) << sRange << "\n";
        // Type 2 takes no parameters, so stored ones are left out.
        if (t == 2)
            return;
        break;
    case 4:
    case 5: {
        static const char* const s_szDimensions[3] = {"idim", "jdim", "kdim"};
        // The whole axis is named here, not a face, and the range worked out above isn't used.
        qStream << "-bc " << s_szDimensions[a] << " " << qFamilies.at(int(t)) << "\n";
        break;
    }
    case 6: {
        QString sKeyword;
        // The keyword table depends on the face, and f is already the flipped one here, so the
        // keyword matches the face that is written.
        if (!InputKeyword(GetKovraBCSubTypeTexts(6, f), s, sKeyword))
            return;
        qStream << "-bc " << sFace << " " << sKeyword << sRange << "\n";
        break;
    }
    default:
        return;
    }

    // Parameters, in their stored order.
    const qint64 nModel = KovraValueOrFirst(GetKovraPhysicalModelValues(), qSolver.ReadInt("Numerical.PhysicalModel"));
    const qint64 nValidEquations = KovraValueOrFirst(GetKovraEquationSetValues(), nEquations);
    const bool bViscous = t == 0 && (s == 1 || nDetect == 1 || nEquations != 0);
    const bool bAutoForce = qSolver.ReadBool("Chimera.AutoForce");
    const bool bAutoLogi = qSolver.ReadBool("Chimera.AutoLogi");
    // Both switches are read before the loop because they decide about other parameters, which may
    // come earlier in the stored order.
    const double dUseFlux = GetBCParameter(nId, "UseFlux");
    const double dUseVibFlux = GetBCParameter(nId, "UseVibFlux");
    for (const QString& sName : GetDoubleKeys(sGroup + "Parameter")) {
        const double v = GetBCParameter(nId, sName);
        // This parameter holds the id of a zone. If that item no longer exists nothing is written,
        // and the raw id never reaches the parameter lines below.
        if (t == 0 && sName == "LogiInterpZone") {
            if (const CKovraItem* pSource = InputItem(pSimulation, InputItemId(v)))
                WriteNamePerPiece(qStream, "\tauto.logical.interpolation.from.zone ", pSource);
            continue;
        }
        if (t == 0 && bAutoForce && sName == "SurfaceAngleTolerance")
            qStream << "\tauto.angle.tolerance.deg " << FormatInputNumber(v, 6) << "\n";
        if (t == 0 && bAutoForce && sName == "SurfaceDistanceTolerance")
            qStream << "\tauto.length.tolerance " << FormatInputNumber(v, 6) << "\n";
        // InputItemId serves here only as a guarded conversion to an integer. NaN becomes -1,
        // which has no keyword.
        if (t == 0 && sName == "SurfacePriority" && InputItemId(v) != 4 && (bAutoLogi || bAutoForce)) {
            QString sForce;
            // Only the four named choices; "Default" and anything else write nothing.
            if (InputItemId(v) < 4 && InputKeyword(GetKovraAutoForceNames(), InputItemId(v), sForce))
                qStream << "\tauto.force." << sForce << "\n";
        }
        // Stored values that don't apply now are skipped, not deleted. UseFlux picks one of three:
        // 0 the temperature, 1 the flux, 2 the emissivity. With UseFlux = 1 and both a temperature
        // and a flux stored, only the flux is written. Emissivity also needs a viscous wall and a
        // value from 0 to 1, and the rest depend on the model, the equation set or the gas and
        // vapor switches.
        if ((sName == "Temperature" && dUseFlux != 0) || (sName == "Flux" && dUseFlux != 1) ||
            (sName == "Emissivity" && dUseFlux != 2) || (sName == "Emissivity" && (!bViscous || v < 0 || v > 1)) ||
            ((sName == "VibTemperature" || sName == "VibFlux") && nModel != 4) ||
            (sName == "TurbIntensity" && nValidEquations != 2) || (sName == "RhoQ" && !bViscous) ||
            (sName == "MuT" && (t != 1 || nValidEquations != 2)) ||
            (sName == "VibTemperature" && dUseVibFlux != 0) || (sName == "VibFlux" && dUseVibFlux != 1) ||
            (sName == "GasFraction" && !qSolver.ReadBool("Flow.SolveGas")) ||
            (sName == "VaporFraction" && !qSolver.ReadBool("Flow.SolveVapor")))
            continue;
        const QString sKeyword = GetKovraBCParameterKeyword(sName);
        if (!sKeyword.isEmpty())
            qStream << "\t" << sKeyword << " = " << FormatInputNumber(v, 6) << "\n";
    }

    // The composition is written only for physical model 4, and only if the condition brings its
    // own components.
    if (nModel != 4 || !GetBool(sGroup + "UseComponents", false))
        return;
    const QStringList& qComponents = GetMulvComponentList();
    QString sDominant;
    // Without a named dominant component the line cannot be written.
    if (!InputKeyword(qComponents, qSolver.GetMulvDominantComponent(), sDominant))
        return;
    QString sItems;
    for (qint64 c : qSolver.GetMulvActiveIds()) {
        QString sName;
        if (c == qSolver.GetMulvDominantComponent() || !InputKeyword(qComponents, c, sName))
            continue;
        // A component without a stored value takes the free-stream fraction, and one equal to it
        // is written by name alone. With free-stream values a = 0.2 and b = 0.1, 0.3 stored for a
        // and dominant D, the line reads "composition = {a = 0.3, b, D = 0} composition.end".
        const double dFree = GetMulvComponentFraction(qSolver, c);
        double x = GetDouble(QString("BCComp.%1.%2.Data").arg(nId).arg(c), KovraNotSet);
        if (x == KovraNotSet)
            x = dFree;
        const QString sItem = x != dFree ? sName + " = " + FormatInputNumber(x, 6) : sName;
        sItems = sItems.isEmpty() ? "\tcomposition = {" + sItem : sItems + ", " + sItem;
    }
    // With the dominant component alone the line opens with it.
    if (sItems.isEmpty())
        qStream << "\tcomposition = {" << sDominant << " = 0} composition.end\n";
    else
        qStream << sItems << ", " << sDominant << " = 0} composition.end\n";
}

// ---------------------------------------------------------------------------
// Overrides, conditions, chimera rules and envelopes

bool CZone::WriteZoneInput(QTextStream& qStream, QVector<qint64>& qWrittenIds, qint64 nPiece)
{
    CKovraSimulation* pSimulation = GetKovraSimulation();
    if (!pSimulation || !CheckInputTexts())
        return false;
    const CSolver& qSolver = pSimulation->GetSolver();
    // These three read the zone's own overrides. For many keys one value beyond the real choices,
    // often also the default, means "as the simulation": 3 for the spatial order, 6 for the hybrid
    // blend, 4 for the shield. It has to be replaced by the simulation's value before the two are
    // compared.
    const auto Int = [this](const QString& sName, qint64 nDefault) {
        return GetPackGroupInt64(*this, "1D", sName, nDefault);
    };
    const auto Double = [this](const QString& sName, double dDefault) {
        return GetPackGroupDouble(*this, "1D", sName, dDefault);
    };
    const auto Bool = [this](const QString& sName, bool bDefault) {
        return GetPackGroupBool(*this, "1D", sName, bDefault);
    };

    // 1. Detection tolerance.
    const double dTolerance = Double("Tolerance", KovraNotSet);
    // Like most overrides below, this is written only where the zone departs from the simulation,
    // so an untouched zone adds no line.
    if (dTolerance != qSolver.ReadDouble("Exec.DetectTolerance") && dTolerance != KovraNotSet)
        qStream << "-zone detect.tolerance " << FormatInputNumber(dTolerance, 6) << "\n";

    // 2. Boundary detection.
    switch (Int("BCDetect", 0)) {
    case 1:
        qStream << "-zone detect yes\n-zone bc noslip\n";
        break;
    case 2:
        qStream << "-zone detect yes\n-zone bc impermeable\n";
        break;
    case 3:
        qStream << "-zone detect no\n";
        break;
    default:
        break;
    }

    // 3. Chimera layers; the simulation's 0 means 2.
    const qint64 nLayers = Int("Layers", 2);
    const qint64 nSimulationLayers = qSolver.ReadInt("Chimera.Layers") == 0 ? 2 : qSolver.ReadInt("Chimera.Layers");
    if (nLayers != nSimulationLayers)
        qStream << "-zone chimera layers " << nLayers << "\n";

    // 4. Spatial order: a zone may lower the order, not raise it.
    {
        const qint64 G = qSolver.ReadInt("Numerical.SpatialOrder");
        qint64 S = Int("SpatialOrder", 3);
        if (S == 3)
            S = G;
        const qint64 nSimulationSub = qSolver.ReadInt("Numerical.SpatialOrderSubType");
        qint64 nSub = Int("SpatialOrderSubType", 3);
        if (nSub == 3)
            nSub = nSimulationSub;
        const QVector<qint64>& qRanks = GetKovraSpatialOrderRanks();
        // This range test guards the rank lookups in the condition below, which index the table
        // directly.
        const bool bKnown = S >= 0 && S < qRanks.size() && G >= 0 && G < qRanks.size();
        const bool bHigh = S >= 4 && S <= 6;
        // Two cases write a line: another order whose rank isn't above the simulation's, or the
        // same order with another subtype. Subtypes count only for orders 4 to 6.
        if (bKnown && ((S != G && qRanks[int(S)] <= qRanks[int(G)]) || (S == G && bHigh && nSub != nSimulationSub))) {
            QString sWord = InputKeywordOrEmpty(GetKovraSpatialOrderKeywords(), S);
            const QString sSub = InputKeywordOrEmpty(GetKovraSpatialOrderSubTypeKeywords(), nSub);
            if (bHigh && !sSub.isEmpty())
                sWord += "." + sSub;
            qStream << "-zone order " << sWord << "\n";
        }
    }

    // 5. Hybrid central-upwind.
    {
        const qint64 nSimulationBlend = qSolver.ReadInt("Numerical.HybridBlendFunction");
        const qint64 nSimulationOrder = qSolver.ReadInt("Numerical.HybridCentralOrder");
        const double dSimulationSigma = qSolver.ReadDouble("Numerical.HybridSigma0");
        const qint64 nZoneBlend = Int("HybridBlendFunction", 6);
        qint64 Y = nSimulationBlend, c = nSimulationOrder;
        double dSigma = dSimulationSigma;
        // The zone's order and sigma are looked at only if it names a blend of its own. With 6 all
        // three stay the simulation's values, so the comparison below finds no difference.
        if (nZoneBlend != 6) {
            Y = nZoneBlend;
            c = Int("HybridCentralOrder", 0);
            dSigma = Double("HybridSigma0", KovraNotSet);
            if (dSigma == KovraNotSet)
                dSigma = dSimulationSigma;
        }
        QString sBlend, sOrder;
        // Blend 0 is written without an order or a sigma, so it doesn't need a known order.
        const bool bKnown = InputKeyword(GetKovraHybridBlendFunctionKeywords(), Y, sBlend) &&
                            (Y == 0 || InputKeyword(GetKovraHybridCentralOrderNames(), c, sOrder));
        if (bKnown && (Y != nSimulationBlend || c != nSimulationOrder || dSigma != dSimulationSigma)) {
            qStream << "-zone hybrid.central.upwind " << sBlend;
            if (Y != 0)
                qStream << "." << sOrder;
            if (Y != 0 && dSigma != KovraNotSet)
                qStream << " " << FormatInputNumber(dSigma, 10);
            qStream << "\n";
        }
    }

    // 6. Turbulence of hybrid RANS/LES models.
    const qint64 nHybrid = qSolver.ReadInt("Turb.HybridModel");
    if (qSolver.GetEquationSet() == 2 && nHybrid != 0) {
        const qint64 nSimulationShield = qSolver.ReadInt("Turb.GISShield");
        qint64 nShield = Int("GISShield", 4);
        if (nShield == 4)
            nShield = nSimulationShield;
        // The distance that is really in force in the simulation: 0 if its shield or its
        // wall-distance option is off. The zone's v is worked out in the same way, so the two can
        // be compared directly. With 0.5 here and no value in the zone, v is 0.5 and no line is
        // needed; if the zone switches the option off, v is 0 and the line is written.
        const double E = qSolver.ReadBool("Turb.GISWallDistanceShield") && nSimulationShield != 0
                             ? qSolver.ReadDouble("Turb.GISWallDistanceValue")
                             : 0.0;
        double v = 0.0;
        if (nShield != 0 && Bool("GISWallDistanceShield", true)) {
            v = Double("GISWallDistanceValue", KovraNotSet);
            if (v == KovraNotSet)
                v = E;
        }
        QString sShield;
        if ((v != E || nShield != nSimulationShield) && InputKeyword(GetKovraGISShieldKeywords(), nShield, sShield))
            qStream << "-zone hybrid.shield " << FormatInputNumber(v, 10) << " " << sShield << "\n";

        const qint64 nTurb = qSolver.ReadInt("Turb.TurbModel");
        const qint64 nSGS = Int("SGSLength", 5);
        const qint64 nGrid = Int("GridLengthScale", 2);
        QString sParts;
        const QString sSGS = nSGS == 5 ? QString() : InputKeywordOrEmpty(GetKovraSGSLengthKeywords(), nSGS);
        const QString sGrid = nGrid == 2 ? QString() : InputKeywordOrEmpty(GetKovraGridLengthScaleKeywords(), nGrid);
        if (!sSGS.isEmpty())
            sParts += " " + sSGS;
        if (!sGrid.isEmpty())
            sParts += " " + sGrid;
        const qint64 nZoneFk = Int("FkMethod", 3);
        const qint64 nFk = nZoneFk == 3 ? qSolver.ReadInt("Turb.FkMethod") : nZoneFk;
        const QString sFkValue = GetFkValue();
        QString sFk;
        // The Fk part is needed only if the zone sets its own method or its own value, and only
        // for hybrid model 4 on turbulence model 2. A zone value without a method goes out under
        // the simulation's method.
        if (!(nZoneFk == 3 && sFkValue.isEmpty()) && nHybrid == 4 && nTurb == 2 &&
            InputKeyword(GetKovraFkMethodKeywords(), nFk, sFk) && !sFk.isEmpty())
            sParts += " " + sFk + " " + sFkValue;
        // The line opens with the joined names of both models, so it is written only for the pairs
        // listed here: turbulence 0 with hybrid 1, or turbulence 2 with hybrid 2 to 4.
        if (!sParts.isEmpty() && ((nTurb == 0 && nHybrid == 1) || (nHybrid >= 2 && nHybrid <= 4 && nTurb == 2)))
            qStream << "-zone " << InputKeywordOrEmpty(GetKovraTurbModelKeywords(), nTurb) << "."
                    << InputKeywordOrEmpty(GetKovraHybridModelKeywords(), nHybrid) << sParts << "\n";
    }

    // 7. Multigrid. A grid halved 63 times has no points left, so the
    // level lines stop there whatever level a damaged file claims.
    {
        const qint64 g = qSolver.ReadInt("Numerical.MultigridLevel");
        const qint64 z = Int("MultigridLevel", 0);
        // A zone may use fewer levels than the simulation but not more, and 0 follows it. With g =
        // 4, z = 2 gives 2, while z = 6 and z = 0 both give 4.
        const qint64 nLevel = z == 0 || z >= g ? g : z;
        if (nLevel > 1) {
            const qint64 nDamp = Int("MultigridDamp", 2);
            const bool bDamp = nDamp == 1 || (nDamp == 2 && qSolver.ReadBool("Numerical.MultigridDamp"));
            qStream << "-zone multigrid " << nLevel << (bDamp ? " damp" : "");
            // The direction comes first in the key and the level second: MultigridCoarse1_2 set to
            // false gives "level 2 do.no.coarse.in.J". Each such line starts with its own line
            // break, so the break after the loop closes the command in every case.
            for (qint64 l = 1; l < nLevel && l < 64; ++l)
                for (int d = 0; d < 3; ++d)
                    if (!Bool(QString("MultigridCoarse%1_%2").arg(d).arg(l), true))
                        qStream << "\n\tlevel " << l << " do.no.coarse.in." << "IJK"[d];
            qStream << "\n";
        }
    }

    // 8. Interpolation flags that the simulation does not set itself.
    static const char* const s_szFlags[4][2] = {
        {"AllowInnerInterp", "-zone chimera allow.inner.interpolation\n"},
        {"AllowFSInterp", "-zone chimera allow.freestream.interpolation\n"},
        {"AllowUnhandledInterpolation", "-zone chimera allow.unhandled.interpolation\n"},
        {"DisableInterpolation", "-zone chimera disable.interpolation\n"}};
    // The same name is the zone's key and, after "Chimera.", the simulation's, so both keys depend
    // on the spelling in the table.
    for (const auto& szFlag : s_szFlags)
        if (Bool(szFlag[0], false) && !qSolver.ReadBool(QString("Chimera.") + szFlag[0]))
            qStream << szFlag[1];

    // 9. Suitability of the chimera minimisation.
    const qint64 nPriority = Int("MinimizationPriority", 6);
    // 6 follows the simulation. 5 stands for the zone's own numbers and is always written, while a
    // preset is written only if it differs from the simulation's.
    if (nPriority != 6 && qSolver.ReadBool("Chimera.AutoOverlap") &&
        (nPriority == 5 || nPriority != qSolver.ReadInt("Chimera.MinimizationPriority"))) {
        const QStringList& qKeywords = GetKovraSuitabilityKeywords();
        for (int j = 0; j < 6 && j < qKeywords.size(); ++j) {
            const double dValue =
                nPriority == 5 ? GetSuitabilityValue(j) : GetKovraSuitabilityPresetValue(nPriority, j);
            qStream << "-zone chimera " << qKeywords.at(j) << " " << FormatInputNumber(dValue, 6) << "\n";
        }
    }

    // 10. CFL factor, except for unsteady runs.
    const double dCFL = Double("CFLFactor", 1.0);
    if (qSolver.ReadInt("Numerical.TimeMarching") != 2 && dCFL != 1.0)
        qStream << "-zone cfl.factor " << FormatInputNumber(dCFL, 6) << "\n";

    // 11. Boundary conditions by increasing priority, then in key order.
    const QVector<qint64> qBCIds = GetBCIds();
    // Going through the distinct priorities keeps the key order among equal ones, which std::sort
    // on the ids alone would not promise. Ids 1, 2, 3 with priorities 5, 0, 5 are written as 2, 1,
    // 3.
    QVector<qint64> qPriorities;
    for (qint64 nId : qBCIds)
        if (!qPriorities.contains(GetBCPriority(nId)))
            qPriorities.append(GetBCPriority(nId));
    std::sort(qPriorities.begin(), qPriorities.end());
    for (qint64 nPriorityValue : qPriorities)
        for (qint64 nId : qBCIds)
            if (GetBCPriority(nId) == nPriorityValue)
                WriteBCLines(nId, qStream, nPiece);

    // 12. Bodies that do not cut the zone.
    if (!Bool("CutByBodies", true)) {
        qStream << "-zone chimera do.not.cut.me.with all.bodies\n";
    } else {
        const QVector<qint64> qBodies = GetPackKeyIds("2D.ExclusiveBodies");
        for (qint64 nId : qBodies) {
            const CKovraItem* pBody = InputItem(pSimulation, nId);
            // The zone's own parent body is passed over, as are ids in qWrittenIds and ids that no
            // longer name a body.
            if (qWrittenIds.contains(nId) || nId == GetParentId() || !pBody || pBody->GetType() != 1)
                continue;
            qStream << "-zone chimera do.not.cut.me.with " << pBody->GetInputName(-1) << "\n";
        }
        // The blank line depends on the stored list, not on what was written, so it appears even
        // if every body was passed over.
        if (!qBodies.isEmpty())
            qStream << "\n";
    }

    // 13. Interpolation priorities: 0 at once, the others by increasing
    // value, a later id first among equal values. ("chiemra" is the
    // solver's own spelling of this command.)
    {
        const QVector<qint64> qIds = GetPackKeyIds("2D.InterpolationPriority");
        QVector<QPair<qint64, qint64>> qOrdered; // (value, id)
        for (qint64 nId : qIds) {
            if (qWrittenIds.contains(nId))
                continue;
            const qint64 w = GetInt(QString("2D.InterpolationPriority.%1.Data").arg(nId), KovraNotSetInt);
            if (w == KovraNotSetInt)
                continue;
            if (w == 0) {
                const CKovraItem* pZone = InputItem(pSimulation, nId);
                if (pZone && pZone->GetType() == 0)
                    WriteNamePerPiece(qStream, "-zone chiemra do.not.interpolate.from ", pZone);
                continue;
            }
            int nAt = 0;
            // The strict comparison stops in front of equal values, which puts a later id first.
            // Ids 7, 8, 9 with values 2, 1, 2 come out as 8, 9, 7.
            while (nAt < qOrdered.size() && qOrdered[nAt].first < w)
                ++nAt;
            qOrdered.insert(nAt, qMakePair(w, nId));
        }
        for (const auto& p : qOrdered) {
            const CKovraItem* pZone = InputItem(pSimulation, p.second);
            if (pZone && pZone->GetType() == 0)
                WriteNamePerPiece(qStream, "-zone chiemra do.not.interpolate.from ", pZone);
        }
        if (!qIds.isEmpty())
            qStream << "\n";
    }

    // 14. Surface cut of the zone and towards other zones.
    {
        const qint64 nSimulationCut = qSolver.GetChimeraSurfaceCut();
        qint64 nCut = Int("SurfaceCut", 4);
        if (nCut == 4)
            nCut = nSimulationCut;
        QString sCut;
        if (nCut != nSimulationCut && InputKeyword(GetKovraSurfaceCutKeywords(), nCut, sCut))
            qStream << "-zone chimera surface.cut " << sCut << "\n";
        const QVector<qint64> qIds = GetPackKeyIds("2D.SurfaceCut");
        // Only cuts that differ from the zone's effective one need a line, grouped by value. With
        // nCut = 1, the zones stored with 0, 2 and 3 are written in that order and those with 1
        // are left out.
        for (qint64 c = 0; c < 4; ++c) {
            if (c == nCut)
                continue;
            for (qint64 nId : qIds) {
                if (qWrittenIds.contains(nId) ||
                    GetInt(QString("2D.SurfaceCut.%1.Data").arg(nId), KovraNotSetInt) != c)
                    continue;
                const CKovraItem* pZone = InputItem(pSimulation, nId);
                if (pZone && pZone->GetType() == 0)
                    WriteNamePerPiece(qStream,
                                      "-zone chimera surface.cut." + GetKovraSurfaceCutKeywords().at(int(c)) + " ",
                                      pZone);
            }
        }
        if (!qIds.isEmpty())
            qStream << "\n";
    }

    // 15 to 17. Chimera mode, chimera tolerance, zonal turbulence.
    const qint64 nMode = Int("ChimeraMode", 2);
    // The test also keeps at() within the table; the default 2 writes nothing.
    if (nMode == 0 || nMode == 1)
        qStream << "-zone chimera " << GetKovraChimeraModeKeywords().at(int(nMode)) << "\n";
    // The tolerance is text and goes out as it was entered, which is why CheckInputTexts looks at
    // it.
    if (!GetChimeraTolerance().isEmpty())
        qStream << "-zone chimera.tolerance " << GetChimeraTolerance() << "\n";
    const qint64 nZonal = Int("ZonalTurbulence", 3);
    if (nZonal >= 0 && nZonal <= 2)
        qStream << "-zone tu " << GetKovraZonalTurbulenceKeywords().at(int(nZonal)) << "\n";

    // 18. Envelopes.
    for (qint64 nId : GetEnvelopeIds())
        WriteEnvelopeLines(nId, qStream, qWrittenIds, nPiece);

    // 19. The zone's children.
    return CKovraItem::WriteInput(qStream, qWrittenIds);
}

void CZone::WriteEnvelopeLines(qint64 nId, QTextStream& qStream, const QVector<qint64>& qWrittenIds,
                               qint64 nPiece) const
{
    const CKovraSimulation* pSimulation = GetKovraSimulation();
    if (!pSimulation)
        return;
    IVector3D L, U;
    GetPieceBox(nPiece, L, U);
    IVector3D nMin = GetEnvelopeIJKMin(nId);
    IVector3D nMax = GetEnvelopeIJKMax(nId);
    const int nAxes[3] = {0, 1, 2};
    // Unlike a boundary condition, an envelope is clipped along all three axes, and a piece it
    // doesn't reach gets none of its lines.
    if (!ClipToPiece(nMin, nMax, L, U, nAxes, 3))
        return;
    const IVector3D D = U - L + IVector3D(1, 1, 1);
    if (!GetBool("Grid.IsRHS", true))
        MirrorI(nMin, nMax, D.i);
    // A flat axis is given as 1 to 2, matching the widened crop box. Without this the strict
    // limits below would read "k > 1 , k < 1", which no point can meet.
    for (int a = 0; a < 3; ++a)
        if (D[a] == 1)
            nMax[a] = 2;
    const auto Fill = [&](const char* szFormat) {
        return QString(szFormat).arg(nMin.i).arg(nMax.i).arg(nMin.j).arg(nMax.j).arg(nMin.k).arg(nMax.k);
    };
    const QString sBounds = Fill("i = %1,%2 , j = %3,%4 , k = %5,%6");
    const QString sLimits = Fill("i > %1 , i < %2 , j > %3 , j < %4 , k > %5 , k < %6");
    // 0 writes neither line, but the envelope can still act on its subjects below.
    const qint64 nUsage = GetInt(QString("Envelope.%1.Usage").arg(nId), 0);
    if (nUsage == 1)
        qStream << "-zone chimera kill " << sBounds << "\n";
    else if (nUsage == 2)
        qStream << "-zone chimera revive " << sBounds << "\n";

    QVector<const CKovraItem*> qSubjects;
    for (qint64 nSubject : GetPackKeyIds(QString("Envelope.%1.SubjectIdList").arg(nId))) {
        const CKovraItem* pSubject = InputItem(pSimulation, nSubject);
        // The zone itself, ids in qWrittenIds and items that no longer exist are left out.
        if (nSubject != GetId() && !qWrittenIds.contains(nSubject) && pSubject)
            qSubjects.append(pSubject);
    }
    // The subjects are gathered first because the envelope line is only a heading for the names
    // below it; with no names left it must not be written.
    if (qSubjects.isEmpty())
        return;
    qStream << "-zone chimera envelope " << sLimits << "\n";
    for (const CKovraItem* pSubject : qSubjects) {
        // A cropped zone is listed once per piece, with an empty prefix because the names stand
        // alone on their lines.
        if (pSubject->GetType() == 0)
            WriteNamePerPiece(qStream, QString(), pSubject);
        else
            qStream << pSubject->GetInputName(-1) << "\n";
    }
}
