// The multigrid and step sections: levels and cycles, steps, iterations,
// the residual drop and the CFL schedules, with their per-zone overrides.
#include "modules/kovra/formats/globallogsettings.h"

#include "modules/kovra/simulation/kovraitem.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/zones/zone.h"

#include <cmath>
#include <limits>

namespace GlobalLogText {
namespace {

// An integer after the first ":" with every blank removed («Levels: 1 0» is 10).
bool StepsIntegerAfterColon(const QString& L, qint64& n)
{
    return ToInteger(Without(Piece(L, ":", 1), " "), n);
}

// "Main Cycles : 2, 6, 3": exactly three integers, or nothing.
void ReadStepsCycles(CSolver& qSolver, const QString& L)
{
    // Empty parts are skipped before counting, so a trailing comma does not spoil an otherwise
    // complete line.
    const QStringList qPieces = Piece(L, ":", 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (qPieces.size() != 3)
        return;
    // All three numbers are parsed before the first is written, so a bad one cannot leave a
    // half-changed cycle. «2, 6, 3» means 2 iterations going down, 6 on the coarsest level and 3
    // going up.
    qint64 n[3];
    for (int i = 0; i < 3; ++i)
        if (!ToInteger(qPieces.at(i), n[i]))
            return;
    qSolver.WriteInt(QStringLiteral("Numerical.MultigridFineToCoarseIterations"), n[0]);
    qSolver.WriteInt(QStringLiteral("Numerical.MultigridCoarsestIterations"), n[1]);
    qSolver.WriteInt(QStringLiteral("Numerical.MultigridCoarseToFineIterations"), n[2]);
}

// One CFL schedule of the step section while it is read.
struct SStepsSchedule
{
    QVector<SCFLSegment> qSegments;
    qint64 nMode = 2; // turbulence and non-equilibrium: 0 infinite, 1 the mean flow's, 2 own
};

// Index 0 is the mean flow, 1 turbulence and 2 non-equilibrium. The same order holds for the
// headings, the schedules and SetCFLList in ReadSettingsSteps, so they must change together.
const char* const s_aStepsInitialKeys[3] = {"CFL.InitialMFCFL", "CFL.InitialTurbCFL", "CFL.InitialNeqCFL"};

// A segment line «[ 2 ] -> 100 [ 10 ] linear» of the current schedule.
void ReadStepsSegment(CSolver& qSolver, SStepsSchedule& s, int nSchedule, qint64& nPreviousEnd, const QString& L)
{
    // The first bracket of a schedule is its starting CFL, here 2; in later segments it is not
    // stored. This happens before the growth check, so a line without a growth word can still
    // deliver the start.
    if (s.qSegments.isEmpty()) {
        double dInitial = 0.0;
        if (ToNumber(Without(Piece(Piece(L, "]", 0), "[", 1), " "), dInitial))
            qSolver.WriteDouble(QLatin1String(s_aStepsInitialKeys[nSchedule]), dInitial);
    }
    const QStringList qTokens = Tokens(L);
    // The position in this list is the stored growth: 0 linear, 1 exponential, 2 tangential. A
    // line that ends in another word adds no segment and leaves nPreviousEnd alone.
    const int nGrowth =
        QStringList{"linear", "exponential", "tangential"}.indexOf(qTokens.isEmpty() ? QString() : qTokens.last());
    if (nGrowth < 0)
        return;
    QString c = L;
    c.replace(QStringLiteral("->"), QStringLiteral("#"));
    const QString A = Piece(c, "#", 1);
    qint64 nEnd = 0;
    if (!ToInteger(Token(A, 0), nEnd)) {
        nPreviousEnd = 0;
        return;
    }
    double dCFL = 0.0;
    // The log gives end iterations, the segment a length with both ends counted. Starting from 1,
    // an end of 100 gives 100 - 1 + 1 = 100; a following end of 250 gives 250 - 100 + 1 = 151. The
    // built-ins return true on overflow, and the second runs only if the first succeeded.
    qint64 nCount = 0;
    // A count that does not fit 64 bits is no segment either.
    if (ToNumber(Piece(Piece(A, "]", 0), "[", 1), dCFL) && !__builtin_sub_overflow(nEnd, nPreviousEnd, &nCount)
        && !__builtin_add_overflow(nCount, qint64(1), &nCount)) {
        SCFLSegment sSegment;
        sSegment.nGrowth = nGrowth;
        sSegment.nIteration = nCount;
        sSegment.dCFL = dCFL;
        s.qSegments << sSegment;
    }
    // Moves on even if the segment was refused, so the next one is measured from the end named in
    // the log.
    nPreviousEnd = nEnd;
}

} // namespace

bool ReadSettingsMultigrid(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    if (qSectionLines.isEmpty())
        return true;
    CSolver& qSolver = qSimulation.GetSolver();
    const CImportedZones qZones(qSimulation);
    // The zone and level last named apply to the lines after them. Until a "zone" line is accepted
    // this is null, and damping and coarsening lines are skipped.
    CKovraItem* pZone = nullptr;
    qint64 nLevel = 0;

    for (const QString& sLine : qSectionLines) {
        const QString L = Without(sLine, "#").trimmed();
        qint64 n = 0;
        if (L.startsWith(QLatin1String("Levels:"))) {
            if (StepsIntegerAfterColon(L, n))
                qSolver.WriteInt(QStringLiteral("Numerical.MultigridLevel"), n);
        } else if (L.startsWith(QLatin1String("Init Cycle"))) {
            if (ToInteger(Token(Piece(L, ":", 1), 0), n))
                qSolver.WriteInt(QStringLiteral("Numerical.MultigridInitIterations"), n);
        } else if (L.startsWith(QLatin1String("Main Cycles"))) {
            ReadStepsCycles(qSolver, L);
        } else if (L.startsWith(QLatin1String("Defect correction:"))) {
            if (StepsIntegerAfterColon(L, n))
                qSolver.WriteInt(QStringLiteral("Numerical.MultigridDefectIterations"), n);
        } else if (Token(L, 0) == QLatin1String("zone")) {
            // «zone wing~1»: the zone and the level (0 without "~") that the
            // following lines describe. A level whose count of levels would
            // not fit 64 bits counts as no level.
            const QString Z = Token(L, 1);
            const QStringList qParts = Z.split(QLatin1Char('~'), Qt::SkipEmptyParts);
            const QString sLevel = qParts.size() < 2 ? QStringLiteral("0") : qParts.at(1);
            pZone = qZones.Find(qParts.value(0));
            nLevel = 0;
            // The largest value is refused because nLevel + 1 is formed below and would overflow.
            // Clearing pZone keeps the following lines from being credited to the zone before.
            if (!pZone || !ToInteger(sLevel, n) || n < 0 || n == std::numeric_limits<qint64>::max()) {
                pZone = nullptr;
                continue;
            }
            nLevel = n;
            // Levels count from 0 but their number is stored, so «wing~1» needs 2. The comparison
            // lets the number grow only: a later «wing~0» does not bring it back to 1.
            if (GetPackGroupInt64(*pZone, "1D", "MultigridLevel", 0) <= nLevel)
                pZone->SetInt(QStringLiteral("1D.MultigridLevel"), nLevel + 1, 0);
        } else if (pZone && nLevel == 0 && L.startsWith(QLatin1String("Damp:"))) {
            // 1 on, 0 off; 2 (not set) is the default.
            const bool bOff = Piece(L, ":", 1).trimmed().contains(QStringLiteral("No"));
            pZone->SetInt(QStringLiteral("1D.MultigridDamp"), bOff ? 0 : 1, 2);
        } else if (pZone && L.startsWith(QLatin1String("Coarsening:"))) {
            const QString T = Piece(L, ":", 1).trimmed();
            // Writes all three directions each time, with the level counted from 1 in the key.
            // Under «wing~1» the text "do.no.coarse.in.j" sets MultigridCoarse1_2 to false, and
            // the other two become true, their default.
            for (int d = 0; d < 3; ++d)
                pZone->SetBool(QString("1D.MultigridCoarse%1_%2").arg(d).arg(nLevel + 1),
                               !T.contains(QString("do.no.coarse.in.%1").arg(QLatin1Char("ijk"[d]))), true);
        }
    }
    return true;
}

// Works in two passes: the first fills the three schedules and stores them, the second looks for
// zone factors. The result is true even if no line was understood.
bool ReadSettingsSteps(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    CSolver& qSolver = qSimulation.GetSolver();
    const CImportedZones qZones(qSimulation);
    SStepsSchedule aSchedules[3];
    int nCurrent = -1;
    // The first iteration is 1, and each CFL heading sets this back, so that no schedule continues
    // the count of the one before.
    qint64 nPreviousEnd = 1;

    for (const QString& sLine : qSectionLines) {
        const QString L = Without(sLine, "#");
        const QString H = Without(Piece(L, ":", 0), " ");
        qint64 n = 0;
        if (L.contains(QStringLiteral("Convergence criteria for virtual time:"))
            && L.contains(QStringLiteral("LOG(NS)@global"))) {
            const QStringList qTokens = Tokens(L);
            double dDrop = 0.0;
            if (!qTokens.isEmpty() && ToNumber(qTokens.last(), dDrop)) {
                qSolver.WriteBool(QStringLiteral("Steps.UseNSResDrop"), true);
                // The sign is dropped, so a drop logged as -3 and one logged as 3 are both stored
                // as 3.
                qSolver.WriteDouble(QStringLiteral("Steps.NSResDrop"), std::fabs(dDrop));
            }
            continue;
        }
        if (H == QLatin1String("Iterations") || H == QLatin1String("Steps")) {
            // Zero and negative counts are ignored and the stored value stays. The line is used up
            // either way.
            if (StepsIntegerAfterColon(L, n) && n > 0)
                qSolver.WriteInt(H == QLatin1String("Steps") ? QStringLiteral("Steps.Steps")
                                                             : QStringLiteral("Steps.Iterations"),
                                 n);
            continue;
        }
        // Blanks were removed from H, so «CFL (TRB)» matches too. The index found selects the
        // schedule for all lines up to the next heading.
        const int nHeader = QStringList{"CFL(MF)", "CFL(TRB)", "CFL(NEQ)"}.indexOf(H);
        if (nHeader >= 0) {
            nCurrent = nHeader;
            nPreviousEnd = 1;
            continue;
        }
        if (nCurrent < 0)
            continue;
        // The mean flow, index 0, can neither follow itself nor be infinite, so these words change
        // the mode of the other two only. Both are tested before "->", so such a line is not read
        // as a segment.
        if (L.contains(QStringLiteral("= CFL(MF)")) && nCurrent != 0)
            aSchedules[nCurrent].nMode = 1;
        else if (L.contains(QStringLiteral("Infinite")) && nCurrent != 0)
            aSchedules[nCurrent].nMode = 0;
        else if (L.contains(QStringLiteral("->")))
            ReadStepsSegment(qSolver, aSchedules[nCurrent], nCurrent, nPreviousEnd, L);
    }

    // All three lists are stored, empty ones too, so a schedule missing from the log does not keep
    // its old segments. The mean flow has no mode to write.
    qSolver.SetCFLList(0, aSchedules[0].qSegments);
    qSolver.WriteInt(QStringLiteral("CFL.TurbCFL"), aSchedules[1].nMode);
    qSolver.SetCFLList(1, aSchedules[1].qSegments);
    qSolver.WriteInt(QStringLiteral("CFL.NeqCFL"), aSchedules[2].nMode);
    qSolver.SetCFLList(2, aSchedules[2].qSegments);

    // Per-zone CFL factors: «wing : cfl factor : 0.5».
    for (const QString& sLine : qSectionLines) {
        QString L = Without(sLine, "#");
        // Looks up the text before the first colon of every line as a zone name. Lines of the
        // first pass are offered again here, and those that name no zone fall out.
        CKovraItem* pZone = qZones.Find(Piece(L, ":", 0).trimmed());
        if (!pZone)
            continue;
        L.replace(QStringLiteral("cfl factor"), QStringLiteral("#"));
        double dFactor = 0.0;
        // «wing : cfl factor : 0.5» becomes «wing : # : 0.5»; the part after "#" without its colon
        // leaves 0.5. Zero is accepted, a negative factor is not, and 1.0 is the default.
        if (ToNumber(Token(Without(Piece(L, "#", 1), ":"), 0), dFactor) && dFactor >= 0.0)
            pZone->SetDouble(QStringLiteral("1D.CFLFactor"), dFactor, 1.0);
    }
    return true;
}

} // namespace GlobalLogText

bool ReadGlobalLogMultigrid(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    return GlobalLogText::ReadSettingsMultigrid(qSimulation, qSectionLines);
}

bool ReadGlobalLogSteps(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    return GlobalLogText::ReadSettingsSteps(qSimulation, qSectionLines);
}
