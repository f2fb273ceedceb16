// The solver part of the Kovra input file: the sections from Execution to
// Chimera, each under its banner, every line the solver's own syntax.
#include "core/inputtext.h"
#include "core/userprompt.h"
#include "docks/standardatmosphere.h"
#include "modules/kovra/formats/kovrainputformat.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/simulation/solver.h"
#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QPointF>
#include <QTextStream>

namespace {

// The functions of the unnamed namespace are no members of CSolver, so the translation context is
// named here by hand; with another context the lookup would miss texts filed under "CSolver".
QString TrSolverInput(const char* szText)
{
    return QCoreApplication::translate("CSolver", szText);
}

// Six digits serve most lines. Callers ask for more where rounding would matter, such as 20 for
// the detection and chimera tolerances, 15 for the scheme epsilon and 10 for the cutoffs.
QString SolverNumber(double dValue, int nDigits = 6)
{
    return FormatInputNumber(dValue, nDigits);
}

// The comparison is exact, so a stored "not set" marker has to arrive here unrounded. Nearly all
// optional lines hang on this test: an unset value leaves its line or its argument out.
bool IsSolverValueSet(double dValue)
{
    return dValue != KovraNotSet;
}

// The values settled by the early sections and read by the later ones.
struct SSolverInputState
{
    // Indexes inviscid (0), laminar (1) and turbulent (2). WriteInputFile fills it before the
    // first section, since Execution already picks its boundary condition by it; 2 also opens the
    // Turbulence section and the turbulent CFL and reference lines.
    qint64 nEquationSet = 2;
    // Settled by the flow condition section and read by the numerical scheme, where it changes the
    // equation set prefix and adds the phi factor.
    bool bZubro = false;
    // Settled by the numerical scheme. The value 4 opens the MCG section, the NEQ relaxation and
    // CFL lines and the cutoff of variable 5, and it suppresses preconditioning.
    qint64 nPhysicalModel = 0;
    // Settled by the numerical scheme; 0 means that no limiter line is written, neither there nor
    // for NEQ in the MCG section.
    qint64 nSpatialOrder = 2;
    qint64 nTimeMarching = 0;
};

// The growth word of a CFL segment.
QString SolverCFLGrowthWord(int nGrowth)
{
    if (nGrowth == 0)
        return QStringLiteral("linear");
    if (nGrowth == 1)
        return QStringLiteral("exponential");
    // Everything but 0 and 1 ends here, numbers outside the expected range included, so a segment
    // always gets a growth word and the line keeps its three fields per segment.
    return QStringLiteral("tangential");
}

// A CFL line: the start, the initial CFL, then every segment of the schedule.
QString SolverCFLLine(const QString& sStart, double dInitial, const QVector<SCFLSegment>& qSegments)
{
    // With the start "-solve cfl", an initial CFL of 1 and one segment of iteration 100, growth 0
    // and CFL 10, the line grows from "-solve cfl 1" to "-solve cfl 1 100 linear 10". An empty
    // schedule leaves just the start and the initial value.
    QString sLine = QString("%1 %2").arg(sStart, SolverNumber(dInitial));
    // Each round puts the line so far into %1 and then fills the later markers, so the line itself
    // must hold no percent marker. The starts passed in are fixed option words, which keeps that
    // true.
    for (const SCFLSegment& s : qSegments)
        sLine = QString("%1 %2 %3 %4").arg(sLine).arg(s.nIteration).arg(SolverCFLGrowthWord(s.nGrowth),
                                                                         SolverNumber(s.dCFL));
    return sLine;
}

// A folder of the solver: a slash at its end, blanks as "?".
QString SolverFolderText(QString sFolder)
{
    // "my run" becomes "my?run/", while "save/" stays as it is. An empty folder would turn into
    // "/", the root, so the caller has to skip empty ones first.
    if (!sFolder.endsWith(QLatin1Char('/')))
        sFolder += QLatin1Char('/');
    sFolder.replace(QLatin1Char(' '), QLatin1Char('?'));
    return sFolder;
}

// ---------------------------------------------------------------------------
// Execution and flow condition

void WriteSolverExecution(const CSolver& q, QTextStream& qStream, const SSolverInputState& s)
{
    PrintKovraInputProgress("Start Exporting Solver Data - EXECUTION");
    WriteKovraInputBanner(qStream, "#---------------#\n", "#   Execution   #\n");
    // Both tolerances are written only when set; otherwise the line is missing and the solver is
    // left to its own value.
    const double dDetect = q.ReadDouble("Exec.DetectTolerance");
    if (IsSolverValueSet(dDetect))
        qStream << "-sim detect.tolerance " << SolverNumber(dDetect, 20) << "\n";
    const double dChimeraTolerance = q.ReadDouble("Exec.ChimeraTolerance");
    if (IsSolverValueSet(dChimeraTolerance))
        qStream << "-sim chimera.tolerance " << SolverNumber(dChimeraTolerance, 20) << "\n";
    // This text is joined to "noslip" without a blank, so a separator, if one is needed, has to be
    // part of the table entry.
    const QString sWallFunction = KovraTableEntry(GetKovraWallFunctionKeywords(), q.GetExecWallFunction());
    // Choice 0 lets the equation set decide: inviscid gives impermeable walls, laminar and
    // turbulent give no-slip ones. Choices 1 and 2 force one of the two whatever the equation set,
    // 3 turns detection off, and any other number writes no line at all.
    switch (q.ReadInt("Exec.BCDetect")) {
    case 0:
        qStream << "-sim detect yes\n";
        if (s.nEquationSet == 0)
            qStream << "-sim bc impermeable\n";
        else
            qStream << "-sim bc noslip" << sWallFunction << "\n";
        break;
    case 1:
        qStream << "-sim detect yes\n"
                << "-sim bc noslip" << sWallFunction << "\n";
        break;
    case 2:
        qStream << "-sim detect yes\n"
                << "-sim bc impermeable\n";
        break;
    case 3:
        qStream << "-sim detect no\n";
        break;
    default:
        break;
    }
    // Zero stands for no limit and leaves the line out.
    const qint64 nThreads = q.ReadInt("Exec.ThreadLimit");
    if (nThreads != 0)
        qStream << "-sim load.threads " << nThreads << "\n";
}

// The state is not const here because this section settles bZubro for the numerical scheme, so it
// has to run before that one.
void WriteSolverFlowCondition(const CSolver& q, QTextStream& qStream, SSolverInputState& s)
{
    PrintKovraInputProgress("Start Exporting Solver Data - FLOW CONDITION");
    WriteKovraInputBanner(qStream, "#--------------------#\n", "#   Flow Condition   #\n");
    const CStandardAtmosphere qAtmosphere;
    const bool bISA = q.ReadBool("Flow.UseISA");
    const double dHeight = q.GetFlowHeight();
    const qint64 nOffset = q.GetFlowISA();
    double dPressure = 0.0;
    double dTemperature = 0.0;
    double dSeaLevelTemperature = 0.0;
    // Pressure and temperature come either from the atmosphere at the given offset and height or
    // straight from the user. The sea-level temperature goes only into the airspeed conversion;
    // without ISA it is taken at offset 0, as no offset applies then.
    if (bISA) {
        dPressure = qAtmosphere.Pressure(nOffset, dHeight);
        dTemperature = qAtmosphere.Temperature(nOffset, dHeight);
        dSeaLevelTemperature = qAtmosphere.Temperature(nOffset, 0.0);
    } else {
        dPressure = q.ReadDouble("Flow.Pressure");
        dTemperature = q.ReadDouble("Flow.Temperature");
        dSeaLevelTemperature = qAtmosphere.Temperature(0, 0.0);
    }
    const double dR = q.GetFlowR();
    const double dGamma = q.GetFlowGamma();
    const qint64 nEntry = q.ReadInt("Flow.Entry");
    // Entry 1 writes this speed unchanged; entry 2 replaces it below. The conversion needs the
    // pressure and temperature settled above, so it cannot move ahead of that block.
    double dSpeed = q.GetFlowVelocity();
    if (nEntry == 2) {
        // A calibrated airspeed becomes the true airspeed.
        const double p0 = CStandardAtmosphere::SeaLevelPressure;
        // The two densities describe the air at flight level and at sea level, both with the
        // user's gas constant, so that they match the gamma and R handed to the solve.
        const double dDensity = qAtmosphere.Density(dPressure, dTemperature, dR);
        const double dSeaLevelDensity = qAtmosphere.Density(p0, dSeaLevelTemperature, dR);
        dSpeed = qAtmosphere.SolveCubic(dSpeed, dGamma, dR, dPressure, p0, dTemperature, dSeaLevelTemperature, dDensity,
                                        dSeaLevelDensity);
    }
    const QString sAlpha = SolverNumber(q.ReadDouble("Flow.Alpha"));
    const QString sBeta = SolverNumber(q.ReadDouble("Flow.Beta"));
    // The entry decides how the velocity is described: Mach number with two angles, speed with two
    // angles, or three components, which already carry the direction and so need no angles. An
    // unknown entry writes no velocity line, but the pressure and temperature still follow.
    switch (nEntry) {
    case 0:
        qStream << "-solve mach " << SolverNumber(q.ReadDouble("Flow.Mach")) << "\n"
                << "-solve alpha " << sAlpha << "\n"
                << "-solve beta " << sBeta << "\n";
        break;
    case 1:
    case 2:
        qStream << "-solve vel " << SolverNumber(dSpeed) << "\n"
                << "-solve alpha " << sAlpha << "\n"
                << "-solve beta " << sBeta << "\n";
        break;
    case 3:
        qStream << "-solve u " << SolverNumber(q.GetFlowUVW(0)) << "\n"
                << "-solve v " << SolverNumber(q.GetFlowUVW(1)) << "\n"
                << "-solve w " << SolverNumber(q.GetFlowUVW(2)) << "\n";
        break;
    default:
        break;
    }
    // The gas lines appear only when the user left the usual numbers. The comparison is exact: a
    // gas constant of 287.22 writes nothing, one of 287.2 writes its line.
    if (dGamma != 1.4)
        qStream << "-solve gas.gamma " << SolverNumber(dGamma) << "\n";
    if (dR != 287.22)
        qStream << "-solve gas.constant " << SolverNumber(dR) << "\n";
    // The leading "#" makes this a remark in the input file. The offset follows "ISA" directly, so
    // 10 reads "ISA10" and -5 reads "ISA-5".
    if (bISA)
        qStream << "# Calculation for ISA" << nOffset << " , Height " << SolverNumber(dHeight) << " [m]\n";
    qStream << "-solve p " << SolverNumber(dPressure) << "\n"
            << "-solve T " << SolverNumber(dTemperature) << "\n";
    // Stored before the early return, because the numerical scheme reads the flag in both cases.
    s.bZubro = q.GetNumericalIsRunningZubro();
    if (!s.bZubro)
        return;
    // A fraction counts only while its own switch is on, and a fraction of exactly 0 writes just
    // the switch line.
    if (q.ReadBool("Flow.SolveGas")) {
        qStream << "-solve gas\n";
        if (q.GetFlowGasFraction() != 0.0)
            qStream << "-solve pg " << SolverNumber(q.GetFlowGasFraction()) << "\n";
    }
    if (q.ReadBool("Flow.SolveVapor")) {
        qStream << "-solve vapor\n";
        if (q.GetFlowVaporFraction() != 0.0)
            qStream << "-solve pv " << SolverNumber(q.GetFlowVaporFraction()) << "\n";
    }
}

// ---------------------------------------------------------------------------
// Numerical scheme

void WriteSolverNumericalScheme(const CSolver& q, QTextStream& qStream, SSolverInputState& s)
{
    PrintKovraInputProgress("Start Exporting Solver Data - Numerical Scheme");
    WriteKovraInputBanner(qStream, KovraInputDashLine, "#   Numerical Scheme   #\n");

    // Stored in the state rather than in a local, since the MCG, steps and cutoff code all branch
    // on it later.
    s.nPhysicalModel = KovraValueOrFirst(GetKovraPhysicalModelValues(), q.ReadInt("Numerical.PhysicalModel"));
    // Only model 0 without Zubro goes without a prefix. With Zubro on, even model 0 takes its
    // entry from the prefix table.
    const QString sPrefix = s.nPhysicalModel == 0 && !s.bZubro
                                ? QString()
                                : KovraTableEntry(GetKovraPhysicalModelPrefixes(), s.nPhysicalModel);
    static const char* const s_aszSolverEquationSets[3] = {"inviscid", "laminar", "turbulent"};
    // The range test guards the array below it. A turbulent set without a prefix gives "-solve
    // equationset turbulent"; a number outside 0 to 2 writes no line.
    if (s.nEquationSet >= 0 && s.nEquationSet < 3)
        qStream << "-solve equationset " << sPrefix << s_aszSolverEquationSets[s.nEquationSet] << "\n";

    const qint64 nMethod = KovraValueOrFirst(GetKovraMethodValues(), q.ReadInt("Numerical.Method"));
    const qint64 nExplicit =
        KovraValueOrFirst(GetKovraExplicitSchemeValues(), q.ReadInt("Numerical.ExplicitNumericalScheme"));
    const qint64 nImplicit =
        KovraValueOrFirst(GetKovraImplicitSchemeValues(), q.ReadInt("Numerical.ImplicitNumericalScheme"));
    // Method 0 is the explicit one and reads the explicit table; all other methods share the
    // implicit table. Both choices are read beforehand, but only the one that fits the method
    // reaches the file.
    const QString sScheme = nMethod != 0 ? KovraTableEntry(GetKovraImplicitSchemeNames(), nImplicit)
                                         : KovraTableEntry(GetKovraExplicitSchemeNames(), nExplicit);
    // Implicit scheme 4 is the one that takes a sub-iteration count as a further argument. The
    // method has to be tested too, since the implicit choice keeps its value while an explicit
    // method is active.
    if (nMethod != 0 && nImplicit == 4)
        qStream << "-solve scheme " << sScheme << " " << q.ReadInt("Numerical.SubIterAmount") << "\n";
    else
        qStream << "-solve scheme " << sScheme << "\n";
    if (nMethod == 2)
        qStream << "-solve b2\n";

    s.nSpatialOrder = KovraValueOrFirst(GetKovraSpatialOrderValues(), q.ReadInt("Numerical.SpatialOrder"));
    const qint64 nSubType =
        KovraValueOrFirst(GetKovraSpatialOrderSubTypeValues(), q.ReadInt("Numerical.SpatialOrderSubType"));
    QString sOrder = KovraTableEntry(GetKovraSpatialOrderKeywords(), s.nSpatialOrder);
    // Orders 4 to 6 have subtypes, and the subtype keyword follows the order keyword after a dot.
    // Lower orders ignore the stored subtype.
    const bool bHighOrder = s.nSpatialOrder >= 4 && s.nSpatialOrder <= 6;
    if (bHighOrder)
        sOrder = QString("%1.%2").arg(sOrder, KovraTableEntry(GetKovraSpatialOrderSubTypeKeywords(), nSubType));
    qStream << "-solve order " << sOrder << "\n";
    if (bHighOrder && IsSolverValueSet(q.GetNumericalSpatialOrderEpsilon())) {
        // The epsilon belongs to a named scheme: "mp4" for order 4 and "weno5" for order 6. Order
        // 5 has a subtype but no such word, so the empty text suppresses the line even when an
        // epsilon is set.
        const QString sWord = s.nSpatialOrder == 4 ? "mp4" : (s.nSpatialOrder == 6 ? "weno5" : "");
        if (!sWord.isEmpty())
            qStream << "-solve " << sWord << ".epsilon " << SolverNumber(q.GetNumericalSpatialOrderEpsilon(), 15) << "\n";
    }

    // Order 0 has no limiter. Of the limiters, only those numbered above 1 take the parameter; for
    // 0 and 1 a stored parameter is ignored.
    if (s.nSpatialOrder != 0) {
        const qint64 nLimiter = KovraValueOrFirst(GetKovraLimiterValues(), q.ReadInt("Numerical.Limiter"));
        const QString sName = KovraTableEntry(GetKovraLimiterNames(), nLimiter);
        if (nLimiter > 1 && IsSolverValueSet(q.GetNumericalLimiterParameter()))
            qStream << "-solve limiter " << sName << " " << SolverNumber(q.GetNumericalLimiterParameter()) << "\n";
        else
            qStream << "-solve limiter " << sName << "\n";
    }

    // The MAPS flux and Jacobian take a delta above 0.
    const auto fDelta = [&](const char* szKey, bool bMaps) {
        // The result brings its own leading blank, so an absent delta adds nothing to the line.
        // For a delta of 0.5 it is " delta=0.5". The caller decides what counts as MAPS, because
        // its number is 3 in the flux list but 4 in the Jacobian list.
        const double dDelta = q.ReadDouble(szKey);
        return bMaps && IsSolverValueSet(dDelta) && dDelta > 0.0 ? QString(" delta=%1").arg(SolverNumber(dDelta))
                                                                  : QString();
    };
    const qint64 nFlux = KovraValueOrFirst(GetKovraConvectionFluxValues(), q.ReadInt("Numerical.ConvectionFlux"));
    qStream << "-solve convrhs " << KovraTableEntry(GetKovraConvectionFluxKeywords(), nFlux)
            << fDelta("Numerical.ConvectionFluxDelta", nFlux == 3) << "\n";
    const qint64 nJacobian =
        KovraValueOrFirst(GetKovraConvectionJacobianValues(), q.ReadInt("Numerical.ConvectionJacobian"));
    qStream << "-solve convjacs " << KovraTableEntry(GetKovraConvectionJacobianKeywords(), nJacobian)
            << fDelta("Numerical.ConvectionJacobianDelta", nJacobian == 4) << "\n";

    // Relaxation factors belong to the implicit methods, so an explicit run writes none of them.
    if (nMethod != 0) {
        const auto fRelaxation = [&](const char* szKey, const char* szLine, bool bWanted) {
            const double d = q.ReadDouble(szKey);
            // A factor is written only from 0 to 2, both ends included; 1.2 gets its line, 2.5
            // does not. The turbulence and NEQ factors also need their equations to be part of the
            // run, which the last argument of each call tells.
            if (bWanted && IsSolverValueSet(d) && d >= 0.0 && d <= 2.0)
                qStream << szLine << SolverNumber(d) << "\n";
        };
        fRelaxation("Numerical.MFSOR", "-solve sor.mf ", true);
        fRelaxation("Numerical.TurbSOR", "-solve sor.tu ", s.nEquationSet == 2);
        fRelaxation("Numerical.NEQSOR", "-solve sor.neq ", s.nPhysicalModel == 4);
    }

    const qint64 nBlend =
        KovraValueOrFirst(GetKovraHybridBlendFunctionValues(), q.ReadInt("Numerical.HybridBlendFunction"));
    // Blend function 0 means no hybrid scheme, so the central order and sigma are then not even
    // read. Otherwise the two keywords are joined by a dot, and sigma follows after a blank if it
    // is set.
    if (nBlend != 0) {
        const qint64 nCentral =
            KovraValueOrFirst(GetKovraHybridCentralOrderValues(), q.ReadInt("Numerical.HybridCentralOrder"));
        const QString sWord = QString("%1.%2").arg(KovraTableEntry(GetKovraHybridBlendFunctionKeywords(), nBlend),
                                                   KovraTableEntry(GetKovraHybridCentralOrderNames(), nCentral));
        const double dSigma = q.GetNumericalHybridSigma0();
        qStream << "-solve hybrid.central.upwind " << sWord
                << (IsSolverValueSet(dSigma) ? " " + SolverNumber(dSigma, 10) : QString()) << "\n";
    }

    // The angle is an optional last argument of this line, and uniform.dt changes the option word
    // itself; both count only while the axisymmetric mode is on.
    if (q.ReadBool("Numerical.AxisymmetricMode")) {
        const double dAngle = q.ReadDouble("Numerical.AxisymmetricAngleDeg");
        const QString sAngle = IsSolverValueSet(dAngle) ? " angle.deg " + SolverNumber(dAngle) : QString();
        qStream << (q.ReadBool("Numerical.UniformDT") ? "-solve axisymmetric uniform.dt" : "-solve axisymmetric")
                << sAngle << "\n";
    }
    // Physical model 4 goes without preconditioning even when the user's switch is on.
    if (q.ReadBool("Numerical.LowMachPreconditioning") && s.nPhysicalModel != 4)
        qStream << "-solve precondition\n";

    // A factor of exactly 1 leaves the update unscaled and needs no line. The phi factor further
    // down is asked for only when Zubro runs.
    const auto fDeltaQ = [&](const char* szKey, const char* szLine) {
        const double d = q.ReadDouble(szKey);
        if (d != 1.0)
            qStream << szLine << SolverNumber(d) << "\n";
    };
    fDeltaQ("Numerical.DeltaQMass", "-solve dq.mss.factor ");
    fDeltaQ("Numerical.DeltaQMom", "-solve dq.mom.factor ");
    fDeltaQ("Numerical.DeltaQEnergy", "-solve dq.nrg.factor ");
    fDeltaQ("Numerical.DeltaQTurb", "-solve dq.trb.factor ");
    if (s.bZubro)
        fDeltaQ("Numerical.DeltaQPhi", "-solve dq.phi.factor ");

    const qint64 nSweep = q.GetNumericalSweepOrder();
    // 123 is the order that needs no line. Any other number is turned into letters, 1 as i, 2 as j
    // and every other digit as k.
    if (nSweep != 123) {
        // The digits from the last to the first; the magnitude as unsigned,
        // so that the most negative number has one too.
        quint64 nDigits = nSweep < 0 ? 0 - quint64(nSweep) : quint64(nSweep);
        QString sSweep;
        // For 312 the loop meets 2, 1 and 3 and builds "jik"; 321 gives "ijk". Taking the
        // remainder first is what reverses the digits.
        while (nDigits != 0) {
            const quint64 d = nDigits % 10;
            sSweep += d == 1 ? QLatin1Char('i') : (d == 2 ? QLatin1Char('j') : QLatin1Char('k'));
            nDigits = (nDigits - d) / 10;
        }
        // The sign is lost in the magnitude above, so it comes back here as a leading dot: -321
        // gives ".ijk".
        if (nSweep < 0)
            sSweep = "." + sSweep;
        qStream << "-solve sweep " << sSweep << "\n";
    }

    const qint64 nLevels = q.GetNumericalMultigridLevel();
    // A single level is no multigrid, so 0 and 1 write nothing and the initial iterations are
    // skipped as well.
    if (nLevels > 1) {
        const qint64 nDefect = q.ReadInt("Numerical.MultigridDefectIterations");
        // The solver reads these numbers by position: levels, fine to coarse, optional defect,
        // coarsest, coarse to fine. The defect count brings its own leading blank, so leaving it
        // out at 0 does not shift the blanks around it. Levels 3 with 2, 0, 10 and 1 give "3 2 10
        // 1".
        qStream << "-solve multigrid " << nLevels << " " << q.ReadInt("Numerical.MultigridFineToCoarseIterations")
                << (nDefect != 0 ? QString(" %1").arg(nDefect) : QString()) << " "
                << q.ReadInt("Numerical.MultigridCoarsestIterations") << " "
                << q.ReadInt("Numerical.MultigridCoarseToFineIterations") << " "
                << (q.ReadBool("Numerical.MultigridDamp") ? " damp" : "") << "\n";
        const qint64 nInit = q.ReadInt("Numerical.MultigridInitIterations");
        if (nInit > 0)
            qStream << "-solve multigrid.init " << nLevels << " " << nInit << "\n";
    }

    static const char* const s_aszSolverDirections[3] = {"i", "j", "k"};
    // The key ends in the direction's index, 0 for i up to 2 for k, and each excluded direction
    // gets a line of its own, so several can be excluded together.
    for (int d = 0; d < 3; ++d)
        if (q.ReadBool(QString("Numerical.ExcludedTimeStepCalculation%1").arg(d)))
            qStream << "-solve no.dt.sweep " << s_aszSolverDirections[d] << "\n";
}

// ---------------------------------------------------------------------------
// Turbulence

void WriteSolverTurbulence(const CSolver& q, QTextStream& qStream, const SSolverInputState& s)
{
    PrintKovraInputProgress("Start Exporting Solver Data - Turbulence");
    // Leaves before the banner, so an inviscid or laminar file shows no trace of this section. The
    // turbulence settings may still hold values from an earlier choice; they are ignored.
    if (s.nEquationSet != 2)
        return;
    WriteKovraInputBanner(qStream, KovraInputDashLine, "#      Turbulence      #\n");

    const qint64 nModel = KovraValueOrFirst(GetKovraTurbModelValues(), q.ReadInt("Turb.TurbModel"));
    // The hybrid models on offer depend on the turbulence model, so nModel has to be settled
    // first. The stored hybrid choice is then checked against the list of that model.
    const qint64 nHybrid =
        KovraValueOrFirst(GetKovraHybridModelValuesForTurbModel(nModel), q.ReadInt("Turb.HybridModel"));
    const QString sHybridKeyword = KovraTableEntry(GetKovraHybridModelKeywords(), nHybrid);
    // The dot goes in only with a keyword, so that a run without a hybrid model does not end in a
    // bare dot.
    const QString sHybrid = sHybridKeyword.isEmpty() ? QString() : "." + sHybridKeyword;

    const qint64 nJacobian =
        KovraValueOrFirst(GetKovraTurbConvectionJacobianValues(), q.GetTurbConvectionJacobian());
    // Choice 1 needs no line; the others are named.
    if (nJacobian != 1)
        qStream << "-solve convjacs.tu " << KovraTableEntry(GetKovraTurbConvectionJacobianKeywords(), nJacobian)
                << "\n";

    const qint64 nOrder = KovraValueOrFirst(GetKovraTurbOrderValues(), q.ReadInt("Turb.TurbOrder"));
    // Both corrections are confined to runs without a hybrid model: the mixing layer one to model
    // 3, the compression one to models 0 and 2. A switch left on under another model has no
    // effect.
    const QString sMixingLayer =
        nModel == 3 && nHybrid == 0 && q.ReadBool("Turb.MixLayerCorrection") ? " mlc" : "";
    const QString sCompression = (nModel == 0 || nModel == 2) && nHybrid == 0 && q.ReadBool("Turb.CompressCorrection")
                                     ? " compression.correction"
                                     : "";
    QString sSubGrid;
    if (nHybrid != 0) {
        const qint64 nLength = KovraValueOrFirst(GetKovraSGSLengthValues(), q.GetTurbSGSLength());
        sSubGrid = " " + KovraTableEntry(GetKovraSGSLengthKeywords(), nLength);
    }
    QString sFk;
    QString sFkValue;
    // Only hybrid 4 on top of model 2 takes an Fk method. Method 0 also expects a number, so an
    // unset value is written as 0.0 instead of being left out; the other methods take none.
    if (nHybrid == 4 && nModel == 2) {
        const qint64 nFk = KovraValueOrFirst(GetKovraFkMethodValues(), q.GetTurbFkMethod());
        sFk = " " + KovraTableEntry(GetKovraFkMethodKeywords(), nFk);
        if (nFk == 0)
            sFkValue = IsSolverValueSet(q.GetTurbFkValue()) ? " " + SolverNumber(q.GetTurbFkValue(), 10) : " 0.0";
    }
    // The first three parts, model, hybrid and order, form one word without blanks. The later
    // parts are optional and each carries its own leading blank, so a new part has to follow the
    // same habit.
    qStream << "-solve model.tu " << KovraTableEntry(GetKovraTurbModelKeywords(), nModel) << sHybrid
            << KovraTableEntry(GetKovraTurbOrderKeywords(), nOrder) << sMixingLayer << sCompression << sSubGrid << sFk
            << sFkValue << "\n";

    const qint64 nShield = KovraValueOrFirst(GetKovraGISShieldValues(), q.GetTurbGISShield());
    // The shield line needs four things at once: a hybrid model, a shield other than 0, the wall
    // distance switch and a set distance of 0 or more. If one is missing, the line is left out.
    if (nHybrid != 0 && nShield != 0) {
        const double dDistance = q.GetTurbGISWallDistanceValue();
        if (q.ReadBool("Turb.GISWallDistanceShield") && IsSolverValueSet(dDistance) && dDistance >= 0.0)
            qStream << "-solve hybrid.shield " << SolverNumber(dDistance, 10) << " "
                    << KovraTableEntry(GetKovraGISShieldKeywords(), nShield) << "\n";
    }

    // Only model 4 knows this option. A choice of 1 writes the simple form and 0 the omin form;
    // any other number writes neither.
    if (nModel == 4) {
        const qint64 nRealize = q.GetTurbRealizeRSM();
        if (nRealize == 1)
            qStream << "-solve realize.rsm.simple\n";
        else if (nRealize == 0)
            qStream << "-solve realize.rsm.omin\n";
    }

    const qint64 nScheme = KovraValueOrFirst(GetKovraTurbSchemeValues(), q.ReadInt("Turb.TurbScheme"));
    // As in the main scheme, number 4 takes the sub-iteration count. Number 0 writes nothing, so
    // no separate turbulence scheme is asked for.
    if (nScheme == 4)
        qStream << "-solve scheme.tu " << KovraTableEntry(GetKovraTurbSchemeTexts(), 4) << " "
                << q.ReadInt("Turb.TurbSubIterAmount") << "\n";
    else if (nScheme != 0)
        qStream << "-solve scheme.tu " << KovraTableEntry(GetKovraTurbSchemeTexts(), nScheme) << "\n";

    const qint64 nLimiter = KovraValueOrFirst(GetKovraTurbLimiterValues(), q.ReadInt("Turb.TurbLimiter"));
    // The turbulence limiter matters only with turbulence order 1; at another order a stored
    // limiter stays out of the file.
    if (nOrder == 1 && nLimiter != 0)
        qStream << "-solve limiter.tu " << KovraTableEntry(GetKovraTurbLimiterNames(), nLimiter) << "\n";

    // Two switches give three words. With the right side on metrics, the left side decides between
    // "metrics" (1) and "thin.metrics" (any other); without it the word is "thin.layer" for either
    // left side.
    const bool bRHS = q.GetTurbTurbRHS() == 1;
    const char* szGradient = q.ReadInt("Turb.TurbLHS") == 1 ? (bRHS ? "metrics" : "thin.layer")
                                                            : (bRHS ? "thin.metrics" : "thin.layer");
    qStream << "-solve visgrad " << szGradient << "\n";

    // Model 3 gives its free-stream value under "dnu", all other models under "mt"; the number
    // comes from the same setting.
    if (IsSolverValueSet(q.GetTurbTurbViscousity()))
        qStream << "-solve " << (nModel == 3 ? "dnu" : "mt") << " " << SolverNumber(q.GetTurbTurbViscousity()) << "\n";
    if (IsSolverValueSet(q.GetTurbTurbIntensity()))
        qStream << "-solve ti " << SolverNumber(q.GetTurbTurbIntensity()) << "\n";
}

// ---------------------------------------------------------------------------
// MCG chemistry

// False, after telling the user, when the section cannot be written.
bool WriteSolverMCG(const CSolver& q, QTextStream& qStream, const SSolverInputState& s)
{
    PrintKovraInputProgress("Start Exporting Solver Data - MCG");
    // Nothing to write is no failure, hence true. False would make WriteInputFile stop the whole
    // export.
    if (s.nPhysicalModel != 4)
        return true;
    WriteKovraInputBanner(qStream, KovraInputDashLine, "#         MCG          #\n");

    const qint64 nPreset = q.GetMulvMCGPreset();
    const QString sReactionFile = q.ReadText("Mulv.ReactionFile");
    static const char* const s_aszSolverMechanisms[6] = {nullptr, "Park90_5sp.dat", "Park93_5sp.dat",
                                                         "Dunn_Kang_5sp.dat", "Park90_11sp.dat", "Park93_11sp.dat"};
    QString sMechanism;
    if (nPreset == 0)
        sMechanism = sReactionFile;
    else if (nPreset >= 1 && nPreset <= 5)
        sMechanism = QString::fromLatin1(s_aszSolverMechanisms[nPreset]);
    else if (nPreset == 6 || nPreset == 7)
        sMechanism = q.GetMulvCanteraDBFile();

    const qint64 nKinetics = q.GetMulvChemicalKinetics();
    if (q.ReadBool("Mulv.DisableChemicalKinetics") && nKinetics == 1)
        qStream << "-solve no.chm.kin\n";
    // Checked whatever the kinetics, since preset 0 promises a file. The banner, and perhaps a
    // kinetics line, are already in the stream by now, so after false the text is incomplete.
    if (nPreset == 0 && sReactionFile.isEmpty()) {
        UserPrompt()->Critical(TrSolverInput("Input Error"), TrSolverInput("Please enter the MCG reactions file"));
        return false;
    }
    // The composition names the dominant component last; without it the
    // line would be no composition at all.
    const QStringList& qComponents = GetMulvComponentList();
    const qint64 nDominant = q.GetMulvDominantComponent();
    // This test also covers the lookup of the dominant name at the end of the function, which uses
    // the index without another check.
    if (nDominant < 0 || nDominant >= qComponents.size()) {
        UserPrompt()->Critical(TrSolverInput("Input Error"),
                               TrSolverInput("Please choose the dominant MCG component"));
        return false;
    }

    // Presets 6 and 7 name no reaction file; they tell the solver to take the reactions from
    // Cantera, whose database follows on its own line further down. All others name their
    // mechanism.
    if (nKinetics == 1) {
        if (nPreset == 7)
            qStream << "-mcg cantera.split\n";
        else if (nPreset == 6)
            qStream << "-mcg cantera.reac\n";
        else
            qStream << "-mcg reactions.db = " << sMechanism << "\n";
    }
    if (q.ReadInt("Mulv.ThermalRelaxation") == 1 && IsSolverValueSet(q.GetMulvVibTemperature()))
        qStream << "-solve Tv " << SolverNumber(q.GetMulvVibTemperature()) << "\n";

    const qint64 nDiffusion = KovraValueOrFirst(GetKovraMassDiffusionValues(), q.ReadInt("Mulv.MassDiffusion"));
    const double dDiffusion = q.ReadDouble("Mulv.MassDiffusionValue");
    // Methods 2 and 3 take no number, and neither does an unset value. Method 3 then writes
    // nothing at all, while 2 writes just its keyword.
    const QString sDiffusion =
        nDiffusion == 2 || nDiffusion == 3 || !IsSolverValueSet(dDiffusion) ? QString() : SolverNumber(dDiffusion);
    if (nDiffusion != 3) {
        qStream << "-mcg " << KovraTableEntry(GetKovraMassDiffusionKeywords(), nDiffusion) << "\n";
        if (!sDiffusion.isEmpty())
            qStream << "-mcg " << KovraTableEntry(GetKovraMassDiffusionNumberKeywords(), nDiffusion) << " "
                    << sDiffusion << "\n";
    }
    if (IsSolverValueSet(q.GetMulvTurbSchmidtValue()))
        qStream << "-mcg sc.turb.num " << SolverNumber(q.GetMulvTurbSchmidtValue()) << "\n";
    if (!q.GetMulvCanteraDBFile().isEmpty())
        qStream << "-mcg cantera.db " << q.GetMulvCanteraDBFile() << "\n";

    const QString sFastEQ = q.GetMulvFastEQDBPath();
    // The equilibrium table serves only kinetics 0. It is either read from the folder or created
    // there; creating it also needs the resolution, written once for each of two axes, and the
    // ranges of pressure and temperature, minimum before maximum.
    if (!sFastEQ.isEmpty() && nKinetics == 0) {
        if (!q.GetMulvCreateFastEQ()) {
            qStream << "-fasteq read " << sFastEQ << "/\n";
        } else {
            const qint64 nResolution = q.ReadInt("Mulv.TabulationResolution");
            qStream << "-fasteq tabulate " << sFastEQ << "/ " << nResolution << " " << nResolution << " "
                    << SolverNumber(q.ReadDouble("Mulv.TabulationPressureMin")) << " "
                    << SolverNumber(q.ReadDouble("Mulv.TabulationPressureMax")) << " "
                    << SolverNumber(q.ReadDouble("Mulv.TabulationTemperatureMin")) << " "
                    << SolverNumber(q.ReadDouble("Mulv.TabulationTemperatureMax")) << "\n";
        }
    }

    const qint64 nNeqLimiter = KovraValueOrFirst(GetKovraNeqLimiterValues(), q.ReadInt("Mulv.NeqLimiter"));
    // Needs the spatial order settled by the numerical scheme: at order 0 there is nothing to
    // limit.
    if (nKinetics == 1 && s.nSpatialOrder != 0)
        qStream << "-solve limiter.neq " << KovraTableEntry(GetKovraNeqLimiterNames(), nNeqLimiter) << "\n";

    const qint64 nValidKinetics = KovraValueOrFirst(GetKovraChemicalKineticsValues(), nKinetics);
    qStream << "-mcg chem." << KovraTableEntry(GetKovraChemicalKineticsKeywords(), nValidKinetics) << "\n";
    const qint64 nRelaxation =
        KovraValueOrFirst(GetKovraThermalRelaxationValues(), q.ReadInt("Mulv.ThermalRelaxation"));
    qStream << "-mcg thrm." << KovraTableEntry(GetKovraThermalRelaxationKeywords(), nRelaxation) << "\n";
    if (KovraValueOrFirst(GetKovraThermodynamicalPropertiesValues(), q.ReadInt("Mulv.ThermodynamicalProperties")) == 1)
        qStream << "-mcg thrm.properties.cantera\n";
    const qint64 nTransport = KovraValueOrFirst(GetKovraTransportModelValues(), q.ReadInt("Mulv.TransportModel"));
    qStream << "-mcg trns." << KovraTableEntry(GetKovraTransportModelKeywords(), nTransport) << "\n";
    // The viscous model is a detail of transport model 1, so the other transport models write no
    // such line.
    if (nTransport == 1) {
        const qint64 nViscous = KovraValueOrFirst(GetKovraViscousModelValues(), q.ReadInt("Mulv.ViscousModel"));
        qStream << "-mcg vis." << KovraTableEntry(GetKovraViscousModelKeywords(), nViscous) << "\n";
    }
    const qint64 nEquilibrium =
        KovraValueOrFirst(GetKovraChemicalEquillibriumValues(), q.ReadInt("Mulv.ChemicalEquillibrium"));
    // Equilibrium constants are asked for only when the kinetics are of kind 1.
    if (nValidKinetics == 1)
        qStream << "-mcg eqconst." << KovraTableEntry(GetKovraChemicalEquillibriumKeywords(), nEquilibrium) << "\n";

    // Components outside the component list (a database that did not load)
    // have no name the solver knows and are left out.
    QString sComposition;
    for (qint64 nId : q.GetMulvActiveIds()) {
        // The dominant component is skipped here because it is added last, after the loop; without
        // the skip it would appear twice.
        if (nId == nDominant || nId < 0 || nId >= qComponents.size())
            continue;
        const QString& sName = qComponents.at(int(nId));
        const double dFraction = q.GetMulvComponentFraction(nId);
        // A fraction of 1e-5 or less is not worth a number, so the component is listed by name
        // alone and still takes part in the mixture.
        const QString sItem = dFraction > 1e-5 ? QString("%1 = %2").arg(sName, SolverNumber(dFraction)) : sName;
        // The first item opens the brace and later ones follow after a comma. With O2 at 0.21, NO
        // at 0 and N2 dominant, the finished text is "composition = {O2 = 0.21, NO, N2 = 0}
        // composition.end".
        sComposition = sComposition.isEmpty() ? QString("composition = {%1").arg(sItem)
                                              : QString("%1, %2").arg(sComposition, sItem);
    }
    const QString& sDominant = qComponents.at(int(nDominant));
    // When the dominant component is the only one, the loop leaves no opening brace behind, so the
    // whole text is built here.
    if (sComposition.isEmpty())
        sComposition = QString("composition = {%1 = 0} composition.end").arg(sDominant);
    else
        sComposition = QString("%1, %2 = 0} composition.end").arg(sComposition, sDominant);
    qStream << "-mcg " << sComposition << "\n";
    return true;
}

// ---------------------------------------------------------------------------
// Steps, CFL and cutoffs

void WriteSolverSteps(const CSolver& q, QTextStream& qStream, const SSolverInputState& s)
{
    PrintKovraInputProgress("Start Exporting Solver Data - Steps & Iterations");
    WriteKovraInputBanner(qStream, KovraInputDashLine, "#  Steps & Iterations  #\n");
    const qint64 nMarching = KovraValueOrFirst(GetKovraTimeMarchingValues(), q.ReadInt("Numerical.TimeMarching"));
    const qint64 nTemporal = KovraValueOrFirst(GetKovraTemporalOrderValues(), q.ReadInt("Numerical.TemporalOrder"));
    // Marching 0 is steady and needs only iterations. Marching 1 has time steps with inner
    // iterations, so it writes both. Marching 2 has time steps alone.
    if (nMarching == 0) {
        qStream << "-solve iters " << q.GetStepsIterations() << "\n";
    } else if (nMarching == 1) {
        qStream << "-sim dualtime" << KovraTableEntry(GetKovraTemporalOrderKeywords(), nTemporal) << " "
                << SolverNumber(q.GetStepsTimeStep()) << " " << q.GetStepsSteps() << "\n"
                << "-solve iters " << q.GetStepsIterations() << "\n";
    } else if (nMarching == 2) {
        qStream << "-sim unsteady " << SolverNumber(q.GetStepsTimeStep()) << " " << q.GetStepsSteps() << "\n";
    }
    const qint64 nBackups = q.ReadInt("Steps.BackupAmount");
    if (nBackups > 0)
        qStream << "-sim backup " << nBackups << " ./backup/\n";
    qStream << (q.ReadBool("Steps.SaveOverwrite") ? "-sim save.overwrite " : "-sim save ")
            << q.ReadInt("Steps.SaveEvery") << " ./restart/\n";
    // The drop is stored as a positive number of decades and the minus sign belongs to the text: a
    // drop of 4 gives "LOG(NS) < -4".
    if (q.ReadBool("Steps.UseNSResDrop"))
        qStream << "-solve convstop LOG(NS) < -" << SolverNumber(q.ReadDouble("Steps.NSResDrop")) << "\n";
    // This array and the option texts below are matched by position, so a folder and its text have
    // to be added or moved together.
    const QString aqFolders[4] = {q.GetChimeraWallDistanceSave(), q.GetChimeraWallDistanceLoad(),
                                  q.GetChimeraChimeraSave(), q.GetChimeraChimeraLoad()};
    static const char* const s_aszSolverFolderLines[4] = {"-sim wall.distance save ", "-sim wall.distance load ",
                                                          "-sim chimera save ", "-sim chimera load "};
    // The test for empty is needed before the call, since SolverFolderText would turn an empty
    // folder into "/".
    for (int i = 0; i < 4; ++i)
        if (!aqFolders[i].isEmpty())
            qStream << s_aszSolverFolderLines[i] << SolverFolderText(aqFolders[i]) << "\n";

    PrintKovraInputProgress("Start Exporting Solver Data - CFL");
    // Marching 2 has no CFL schedule, so not even the banner is written.
    if (nMarching != 2) {
        WriteKovraInputBanner(qStream, KovraInputDashLine, "#         CFL          #\n");
        qStream << SolverCFLLine("-solve cfl", q.ReadDouble("CFL.InitialMFCFL"), q.GetCFLList(0)) << "\n";
        // Kinds 0 and 1 are single words and ignore the stored schedule; every other kind writes
        // the initial value and the segments. The list numbers are 0 for the main flow, 1 for
        // turbulence and 2 for NEQ.
        const auto fScheduleLine = [&](const char* szStart, qint64 nKind, const char* szInitial, int nList) {
            if (nKind == 0)
                qStream << szStart << " infinite\n";
            else if (nKind == 1)
                qStream << szStart << " finite\n";
            else
                qStream << SolverCFLLine(szStart, q.ReadDouble(szInitial), q.GetCFLList(nList)) << "\n";
        };
        if (s.nEquationSet == 2)
            fScheduleLine("-solve cfl.tu", q.GetCFLTurbCFL(), "CFL.InitialTurbCFL", 1);
        if (s.nPhysicalModel == 4)
            fScheduleLine("-solve cfl.neq", q.GetCFLNeqCFL(), "CFL.InitialNeqCFL", 2);
    }

    PrintKovraInputProgress("Start Exporting Solver Data - Cutoff");
    const QVector<int>& qVariables = GetKovraCutoffVariableValues();
    // This ends the function, not just the cutoffs, so a section added after them would be skipped
    // whenever the variable list is empty.
    if (qVariables.isEmpty())
        return;
    WriteKovraInputBanner(qStream, KovraInputDashLine, "#       Cutoff         #\n");
    const QStringList& qKeywords = GetKovraCutoffVariableKeywords();
    for (int nVariable : qVariables) {
        // The pair holds the lower limit in x and the upper one in y, and each of them may be
        // unset on its own.
        const QPointF qLimits = q.ReadPair(QString("Cutoff.%1").arg(nVariable));
        double dMinimum = qLimits.x();
        double dMaximum = qLimits.y();
        // Variable 5 always gets both limits, 0 and 100 unless the user set others, but only with
        // physical model 4. That is why it skips the test for unset limits that the other
        // variables go through.
        if (nVariable == 5) {
            if (!IsSolverValueSet(dMinimum))
                dMinimum = 0.0;
            if (!IsSolverValueSet(dMaximum))
                dMaximum = 100.0;
            if (s.nPhysicalModel != 4)
                continue;
        } else {
            if (!IsSolverValueSet(dMinimum) && !IsSolverValueSet(dMaximum))
                continue;
            // Variables 3 and 4 have no meaning under physical model 0, so limits stored for them
            // are left out.
            if ((nVariable == 3 || nVariable == 4) && s.nPhysicalModel == 0)
                continue;
        }
        const QString sKeyword = KovraTableEntry(qKeywords, nVariable);
        // The keyword is repeated for each limit. A variable "x" from 0 to 100 gives "-solve
        // cutoffs x > 0 x < 100", and with only the upper limit set "-solve cutoffs x < 100".
        QString sLine = QStringLiteral("-solve cutoffs");
        if (IsSolverValueSet(dMinimum))
            sLine = QString("%1 %2 > %3").arg(sLine, sKeyword, SolverNumber(dMinimum, 10));
        if (IsSolverValueSet(dMaximum))
            sLine = QString("%1 %2 < %3").arg(sLine, sKeyword, SolverNumber(dMaximum, 10));
        qStream << sLine << "\n";
    }
}

// ---------------------------------------------------------------------------
// Reference values and chimera

void WriteSolverReferenceAndChimera(const CSolver& q, QTextStream& qStream, const SSolverInputState& s)
{
    PrintKovraInputProgress("Start Exporting Solver Data - Reference Values");
    WriteKovraInputBanner(qStream, KovraInputDashLine, "#   Reference Values   #\n");
    const auto fVector = [&](const char* szKey, const char* szLine) {
        const DVector3D d = q.ReadVector(szKey);
        // The x component speaks for the whole vector: if it is unset the line is dropped, and y
        // and z are written without a test of their own.
        if (IsSolverValueSet(d.x))
            qStream << szLine << SolverNumber(d.x) << " " << SolverNumber(d.y) << " " << SolverNumber(d.z) << "\n";
    };
    const auto fValue = [&](double d, const char* szLine) {
        if (IsSolverValueSet(d))
            qStream << szLine << SolverNumber(d) << "\n";
    };
    fVector("Reference.RefPoint", "-solve refpoint ");
    fValue(q.ReadDouble("Reference.ReynoldsLength"), "-solve reflong ");
    fVector("Reference.MomentsLength", "-solve reflen ");
    fVector("Reference.DynamicPressureVelocity", "-solve refvel ");
    // The turbulent reference velocity is used only in a turbulent run, as with the other
    // turbulence lines.
    if (s.nEquationSet == 2)
        fValue(q.GetReferenceTurbVelocity(), "-solve refvel.trb ");
    fValue(q.ReadDouble("Reference.ForceSummationPressure"), "-solve force.freestream.pressure ");
    fValue(q.ReadDouble("Reference.RefArea"), "-solve refarea ");

    PrintKovraInputProgress("Start Exporting Solver Data - Chimera");
    WriteKovraInputBanner(qStream, KovraInputDashLine, "#        Chimera       #\n");
    const qint64 nMinimum = q.ReadInt("Chimera.MinInterpPoints");
    if (nMinimum != 0)
        qStream << "-sim chimera minimum " << nMinimum << "\n";
    const qint64 nLayers = q.GetChimeraLayers();
    if (nLayers != 0)
        qStream << "-sim chimera layers " << nLayers << "\n";
    // With exactly one layer the extra permission would add nothing, so the switch counts only for
    // other layer numbers.
    if (nLayers != 1 && q.ReadBool("Chimera.AllowSingleLayer"))
        qStream << "-sim chimera allow.1st\n";
    if (q.ReadBool("Chimera.AllowInnerInterp"))
        qStream << "-sim chimera allow.inner.interpolation\n";
    if (q.ReadBool("Chimera.AllowFSInterp"))
        qStream << "-sim chimera allow.freestream.interpolation\n";
    if (q.ReadBool("Chimera.AllowUnhandledInterpolation"))
        qStream << "-sim chimera allow.unhandled.interpolation\n";
    if (q.ReadBool("Chimera.DisableInterpolation"))
        qStream << "-sim chimera disable.interpolation\n";
    const qint64 nInterpolation =
        KovraValueOrFirst(GetKovraInterpolationMethodValues(), q.ReadInt("Chimera.Interpolation"));
    if (nInterpolation != 0)
        qStream << "-sim chimera " << KovraTableEntry(GetKovraInterpolationMethodNames(), nInterpolation) << "\n";
    const qint64 nTrilinear = KovraIndexOrFirst(GetKovraTrilinearKeywords(), q.ReadInt("Chimera.Trilinear"));
    if (nTrilinear != 0)
        qStream << "-sim chimera " << KovraTableEntry(GetKovraTrilinearKeywords(), nTrilinear) << "\n";
    // Unlike the options around it, the surface cut has no silent default: its keyword is always
    // written.
    qStream << "-sim chimera surface.cut " << KovraTableEntry(GetKovraSurfaceCutKeywords(), q.GetChimeraSurfaceCut())
            << "\n";
    if (q.ReadBool("Chimera.ExactWallDistance"))
        qStream << "-solve exact.wall.distance\n";

    // The algorithm, enclave and suitability settings are read only while automatic overlap is on,
    // so their stored values do no more than wait while it is off.
    if (q.ReadBool("Chimera.AutoOverlap")) {
        qStream << "-sim chimera auto.overlap.minimization\n";
        const QStringList& qAlgorithms = GetKovraCuttingAlgorithmKeywords();
        const qint64 nAlgorithm = KovraIndexOrFirst(qAlgorithms, q.ReadInt("Chimera.CuttingAlgorithm"));
        qStream << "-sim chimera " << KovraTableEntry(qAlgorithms, nAlgorithm) << "\n";
        // The leaf size is a parameter of cutting algorithm 2 alone.
        if (nAlgorithm == 2)
            qStream << "-sim chimera auto.leaf.size " << q.ReadInt("Chimera.LeafSize") << "\n";
        const qint64 nEnclave = q.ReadInt("Chimera.AutoEnclave");
        const QStringList& qEnclaves = GetKovraAutoEnclaveKeywords();
        // Choice 3 means both enclave kinds and passes both tests, giving two lines; 1 and 2 give
        // one line each, and 0 none.
        if (nEnclave == 2 || nEnclave == 3)
            qStream << "-sim chimera " << KovraTableEntry(qEnclaves, 2) << "\n";
        if (nEnclave == 1 || nEnclave == 3)
            qStream << "-sim chimera " << KovraTableEntry(qEnclaves, 1) << "\n";
        const qint64 nPriority = q.ReadInt("Chimera.MinimizationPriority");
        const QStringList& qMeasures = GetKovraSuitabilityKeywords();
        for (int j = 0; j < qMeasures.size(); ++j) {
            // Priority 5 is the user's own set of values, read one by one under the measure's
            // index; every other priority takes its numbers from the presets. Either way each
            // measure gets a line.
            const double dValue = nPriority == 5 ? q.ReadDouble(QString("Chimera.SuitabilityValue%1").arg(j))
                                                 : GetKovraSuitabilityPresetValue(nPriority, j);
            qStream << "-sim chimera " << qMeasures.at(j) << " " << SolverNumber(dValue) << "\n";
        }
    }
    const bool bAutoLogi = q.ReadBool("Chimera.AutoLogi");
    const bool bAutoForce = q.ReadBool("Chimera.AutoForce");
    if (bAutoLogi)
        qStream << "-sim chimera auto.logical.interpolation\n";
    // The two tolerances refine the forced overlap, so they are left out with it. The length is
    // written with 20 digits, the angle with the usual six.
    if (bAutoForce) {
        qStream << "-sim chimera auto.force.overlapping formatted\n";
        if (IsSolverValueSet(q.GetChimeraSurfaceDistanceTolerance()))
            qStream << "-sim chimera auto.length.tolerance " << SolverNumber(q.GetChimeraSurfaceDistanceTolerance(), 20)
                    << "\n";
        if (IsSolverValueSet(q.GetChimeraSurfaceAngleTolerance()))
            qStream << "-sim chimera auto.angle.tolerance.deg " << SolverNumber(q.GetChimeraSurfaceAngleTolerance())
                    << "\n";
    }
    const qint64 nSurfacePriority = KovraValueOrFirst(GetKovraAutoForceValues(), q.GetChimeraSurfacePriority());
    // The surface priority applies to automatic interpolation and to forced overlap alike, so one
    // of them is enough; priority 0 needs no line.
    if ((bAutoLogi || bAutoForce) && nSurfacePriority != 0)
        qStream << "-sim chimera auto.force." << KovraTableEntry(GetKovraAutoForceNames(), nSurfacePriority) << "\n";
}

// The Output Files and Log Files sections.
void WriteSolverOutputsAndLogs(const CSolver& q, QTextStream& qStream, const QVector<qint64>& qExcludedIds,
                               bool bProgress)
{
    // Progress is reported here only when these sections are exported alone; in the full export
    // the caller has already announced them.
    if (bProgress)
        PrintKovraInputProgress("Start Exporting Solver Data - OUTPUT FILES");
    WriteKovraInputBanner(qStream, KovraInputDashLine, "#     Output Files     #\n");
    // Each output writes its own lines, and the excluded ids go along so that it can take them
    // into account.
    for (int i = 0; i < q.GetOutputCount(); ++i)
        q.WriteOutputLines(i, qStream, qExcludedIds);
    qStream << "\n";
    if (bProgress)
        PrintKovraInputProgress("Start Exporting Solver Data - LOG FILES");
    // The line feed after the outputs stands in for this banner's first one.
    qStream << KovraInputDashLine << "#      Log Files       #\n" << KovraInputDashLine << "\n";
    for (int i = 0; i < q.GetLogCount(); ++i)
        q.WriteLogLines(i, qStream, qExcludedIds);
}

} // namespace

// ---------------------------------------------------------------------------
// The frame

bool CSolver::WriteInputFile(QTextStream& qStream, const QVector<qint64>& qExcludedIds, int nMode) const
{
    // Without its simulation the solver is not exported, and nothing has been written to the
    // stream at this point.
    if (!CSimulationManager::Instance()->GetSimulation(GetSimulationId()))
        return false;
    // Mode 1 exports the outputs and logs alone, without the solver banner and without settling
    // the shared state, which those two sections do not take.
    if (nMode == 1) {
        WriteSolverOutputsAndLogs(*this, qStream, qExcludedIds, true);
        return true;
    }

    qStream << "\n\n"
            << "############################################\n"
            << "#            Solver Section                #\n"
            << "############################################\n"
            << "\n\n";
    SSolverInputState s;
    // Has to come before the first section, which already chooses wall conditions by it. The other
    // fields are filled along the way, so the order of the calls below is also the order in which
    // the state becomes valid.
    s.nEquationSet = KovraValueOrFirst(GetKovraEquationSetValues(), ReadInt("Numerical.EquationSet"));
    WriteSolverExecution(*this, qStream, s);
    WriteSolverFlowCondition(*this, qStream, s);
    WriteSolverNumericalScheme(*this, qStream, s);
    WriteSolverTurbulence(*this, qStream, s);
    // The earlier sections are already in the stream when this fails, and the user has been told
    // why. The caller learns from false that the text stops halfway.
    if (!WriteSolverMCG(*this, qStream, s))
        return false;
    WriteSolverSteps(*this, qStream, s);
    PrintKovraInputProgress("Start Exporting Solver Data - Output Files");
    // Mode 0 is the full file. Any mode other than 0 and 1 writes the same sections without the
    // outputs and logs.
    if (nMode == 0)
        WriteSolverOutputsAndLogs(*this, qStream, qExcludedIds, false);
    WriteSolverReferenceAndChimera(*this, qStream, s);
    PrintKovraInputProgress("Start Exporting Solver Data - Finished");
    return true;
}

// Returns a message for the first text found with a line break, or an empty string if there is
// none. The input file is read line by line, so a break within a name or path would cut its line
// short and turn the rest into a line of its own.
QString CSolver::FindUnsafeInputText() const
{
    // The stored key uses the output's id, but the message counts from 1 by position, as a user
    // would.
    for (int i = 0; i < GetOutputCount(); ++i) {
        const QString sName = GetString(QString("Output.%1.Name").arg(GetOutputId(i)), QString());
        if (HasLineBreak(sName))
            return TrSolverInput("The name of output %1 holds a line break.").arg(i + 1);
    }
    for (int i = 0; i < GetLogCount(); ++i) {
        const QString sName = GetString(QString("Log.%1.Name").arg(GetLogId(i)), QString());
        if (HasLineBreak(sName))
            return TrSolverInput("The name of log %1 holds a line break.").arg(i + 1);
    }
    // Pairs each settings key with the words the message uses for it. A further free text that
    // goes into the input file needs its entry here to be checked.
    const struct
    {
        const char* szKey;
        const char* szName;
    } aTexts[] = {{"Mulv.ReactionFile", "MCG reactions file"},
                  {"Mulv.CanteraDBFile", "MCG property database file"},
                  {"Mulv.FastEQDBPath", "MCG equilibrium table folder"},
                  {"Chimera.WallDistanceSave", "wall distance save folder"},
                  {"Chimera.WallDistanceLoad", "wall distance load folder"},
                  {"Chimera.ChimeraSave", "chimera save folder"},
                  {"Chimera.ChimeraLoad", "chimera load folder"}};
    // The name is translated by itself and then placed into the translated sentence, so both texts
    // need an entry in the translations.
    for (const auto& s : aTexts)
        if (HasLineBreak(ReadText(s.szKey)))
            return TrSolverInput("The %1 holds a line break.").arg(TrSolverInput(s.szName));
    return QString();
}
