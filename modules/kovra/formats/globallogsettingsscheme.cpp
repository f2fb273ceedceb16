// The scheme section: method and time schemes, dimensions, sweeps,
// realizability, and the spatial discretisation (fluxes, Jacobians,
// diffusion, order, limiters), globally and for one zone.
#include "modules/kovra/formats/globallogsettings.h"

#include "modules/kovra/simulation/kovraitem.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/zones/zone.h"

namespace GlobalLogText {
namespace {

// Collects what can be settled only after the last line: the log may give these facts in any order
// or leave them out, and the values here then serve as the answer.
struct SSchemeState
{
    bool bB2 = true;
    bool bAxisymmetric = false;
    bool bUniformDT = false;
    double dAngle = KovraNotSet;
};

// "Dimensions: 2 axisymmetric angle.deg=5.0, uniform.dt".
void ReadSchemeDimensions(SSchemeState& s, const QString& L)
{
    // Both flags are set anew by each "Dimensions" line, while the angle keeps its earlier value
    // if the line names none.
    s.bAxisymmetric = L.contains(QStringLiteral("axisymmetric"));
    s.bUniformDT = L.contains(QStringLiteral("uniform.dt"));
    const QString sAngle = QStringLiteral("angle.deg");
    // Without this check indexOf would give -1 below, and the text would be cut at a meaningless
    // place.
    if (!L.contains(sAngle))
        return;
    QString c = L;
    // Turning "=" and "," into blanks makes the number a word of its own: «angle.deg=5.0,
    // uniform.dt» becomes «angle.deg 5.0  uniform.dt», and the first word after the label is 5.0.
    c.replace(QLatin1Char('='), QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char(' '));
    const QString sAfter = c.mid(c.indexOf(sAngle) + sAngle.size()).trimmed();
    double dAngle = 0.0;
    if (ToNumber(Token(sAfter, 0), dAngle))
        s.dAngle = dAngle;
}

// "Sweeps: k; j; i" gives 321; only a permutation of i, j and k counts.
void ReadSchemeSweeps(CSolver& qSolver, const QString& L)
{
    const QString S = Without(Piece(L, ":", 1), "; ");
    // With three characters required, and foreign or repeated letters refused below, what is left
    // can only be a permutation.
    if (S.size() != 3)
        return;
    qint64 nOrder = 0;
    QString sSeen;
    for (const QChar c : S) {
        const int n = QStringLiteral("ijk").indexOf(c);
        if (n < 0 || sSeen.contains(c))
            return;
        sSeen += c;
        // i, j and k count as 1, 2 and 3, added as decimal digits: for "kji" the number grows 3,
        // 32, 321. It is written after the loop, so a bad letter in the last place stores nothing.
        nOrder = 10 * nOrder + n + 1;
    }
    qSolver.WriteInt(QStringLiteral("Numerical.SweepOrder"), nOrder);
}

// Token 2 of a scheme text («ddadii x 4») as the sub-iteration count.
void ReadSchemeSubIterations(CSolver& qSolver, const QString& S)
{
    // Words count from 0: "ddadii" is 0, "x" is 1 and "4" is 2. A scheme without a count keeps the
    // stored amount.
    qint64 n = 0;
    if (ToInteger(Token(S, 2), n))
        qSolver.SetNumericalSubIterAmount(n);
}

// "MF/NS Scheme: ddadii x 4".
void ReadSchemeMethod(CSolver& qSolver, const QString& L)
{
    const QString S = Piece(L, ":", 1);
    const QString W = Token(S, 0);
    // Implicit and explicit names are both tried, and the method follows the list that knows the
    // word: 1 for implicit, 0 for explicit. Found in both, the explicit one would stay because it
    // is written last.
    if (const auto n = FindLowerCaseValue(GetKovraImplicitSchemeValues(), GetKovraImplicitSchemeNames(), W)) {
        qSolver.WriteInt(QStringLiteral("Numerical.ImplicitNumericalScheme"), *n);
        qSolver.SetNumericalMethod(1);
    }
    if (const auto n = FindLowerCaseValue(GetKovraExplicitSchemeValues(), GetKovraExplicitSchemeNames(), W)) {
        qSolver.WriteInt(QStringLiteral("Numerical.ExplicitNumericalScheme"), *n);
        qSolver.SetNumericalMethod(0);
    }
    // Asks the solver rather than the word just read, so this must come after the writes above.
    // Implicit scheme 4 is the one whose line is searched for a count.
    if (qSolver.GetNumericalMethod() == 1 && qSolver.ReadInt(QStringLiteral("Numerical.ImplicitNumericalScheme")) == 4)
        ReadSchemeSubIterations(qSolver, S);
}

// "Turbulence Scheme: ddadii x 2" or "... follows MF/NS scheme".
void ReadSchemeTurbulence(CSolver& qSolver, const QString& L)
{
    if (L.contains(QStringLiteral("follows MF/NS scheme"))) {
        // Value 0 stands for following the mean-flow scheme. The return keeps the words of that
        // sentence from being looked up as a scheme name.
        qSolver.SetTurbTurbScheme(0);
        return;
    }
    const QString S = Piece(L, ":", 1);
    if (const auto n = FindLowerCaseValue(GetKovraTurbSchemeValues(), GetKovraTurbSchemeTexts(), Token(S, 0))) {
        qSolver.SetTurbTurbScheme(*n);
        // The count goes into the same solver setting as that of the "MF/NS Scheme" line, so of
        // two lines with a count the later one stays.
        if (*n == 4)
            ReadSchemeSubIterations(qSolver, S);
    }
}

// "Convection RHS: ausm.up delta 0.3" and its Jacobian twin: the option by
// its keyword in any case, then "delta <number>" pairs at odd positions.
void ReadSchemeConvection(CSolver& qSolver, const QString& L, const QVector<int>& qValues, const QStringList& qWords,
                          const QString& sKey, const QString& sDeltaKey)
{
    // Dropping "=" makes «delta = 0.3» and «delta 0.3» the same two words, which the pairing below
    // depends on.
    const QString T = Piece(Without(L, "="), ":", 1).trimmed();
    const QString K = Token(T, 0).toLower();
    // Both sides are lowered, so capitals matter neither in the log nor in the keyword list.
    if (const auto n = FindListedValue(qValues, qWords, [&K](const QString& w) { return w.toLower() == K; }))
        qSolver.WriteInt(sKey, *n);
    const QStringList qTokens = Tokens(T);
    // Word 0 is the scheme, so pairs start at 1: in «ausm.up delta 0.3» the loop sees "delta" at 1
    // and its number at 2. The bound i + 1 skips a closing "delta" without a number, and of
    // several pairs the last stays.
    for (int i = 1; i + 1 < qTokens.size(); i += 2) {
        double dDelta = 0.0;
        if (qTokens.at(i).toLower() == QLatin1String("delta") && ToNumber(qTokens.at(i + 1), dDelta))
            qSolver.WriteDouble(sDeltaKey, dDelta);
    }
}

// The number after a marker («epsilon = 0.01», « eps=2»).
bool ReadSchemeMarkedNumber(const QString& L, const QString& sMarker, double& dValue)
{
    // Tells a missing marker apart before the search; dValue is then not touched. Blanks in a
    // marker count, so «epsilon=0.01» does not match "epsilon = ".
    if (!L.contains(sMarker))
        return false;
    QString s = L;
    s.replace(sMarker, QStringLiteral("#"));
    return ToNumber(Token(Piece(s, "#", 1), 0), dValue);
}

void ReadSchemeEpsilon(CSolver& qSolver, const QString& L)
{
    double dEpsilon = 0.0;
    if (ReadSchemeMarkedNumber(L, QStringLiteral("epsilon = "), dEpsilon))
        qSolver.SetNumericalSpatialOrderEpsilon(dEpsilon);
}

// A limiter by its lower-case name, the log's word taken as it stands.
void ReadSchemeLimiter(CSolver& qSolver, const QString& L, const QVector<int>& qValues, const QStringList& qNames,
                       const QString& sKey)
{
    if (const auto n = FindLowerCaseValue(qValues, qNames, Token(Piece(L, ":", 1), 0)))
        qSolver.WriteInt(sKey, *n);
}

// "Zone: wing; Order: MP5.Prim": the zone's order and reconstruction by
// their display texts; the last hit in listing order stays.
void ReadSchemeZone(const CImportedZones& qZones, const QString& L)
{
    // The zone name ends at the first ";", so «Zone: wing; Order: MP5.Prim» finds "wing". An
    // unknown zone or a line without an order changes nothing.
    CKovraItem* pZone = qZones.Find(Piece(Piece(L, ":", 1).trimmed(), ";", 0).trimmed());
    if (!pZone || !L.contains(QStringLiteral("Order:")))
        return;
    QString s = L;
    s.replace(QStringLiteral("Order:"), QStringLiteral("#"));
    // Blanks are removed so that «MP5 . Prim» and «MP5.Prim» compare alike.
    const QString S = Without(Piece(s, "#", 1), " ");
    const QStringList& qOrderTexts = GetKovraSpatialOrderTexts();
    for (const int n : GetKovraSpatialOrderValues())
        if (n >= 0 && n < qOrderTexts.size() && S.contains(qOrderTexts.at(n)))
            pZone->SetInt(QStringLiteral("1D.SpatialOrder"), n, 3);
    const QStringList& qSubTexts = GetKovraSpatialOrderSubTypeTexts();
    for (const int n : GetKovraSpatialOrderSubTypeValues())
        if (n >= 0 && n < qSubTexts.size() && S.contains("." + qSubTexts.at(n)))
            pZone->SetInt(QStringLiteral("1D.SpatialOrderSubType"), n, 3);
}

// The spatial-discretisation lines: every line the scheme cases leave.
void ReadSchemeDiscretisation(CSolver& qSolver, const CImportedZones& qZones, const QString& L, const QString& H)
{
    if (H == QLatin1String("Convection RHS")) {
        ReadSchemeConvection(qSolver, L, GetKovraConvectionFluxValues(), GetKovraConvectionFluxKeywords(),
                             QStringLiteral("Numerical.ConvectionFlux"), QStringLiteral("Numerical.ConvectionFluxDelta"));
        return;
    }
    if (H == QLatin1String("Convection Jacs")) {
        ReadSchemeConvection(qSolver, L, GetKovraConvectionJacobianValues(), GetKovraConvectionJacobianKeywords(),
                             QStringLiteral("Numerical.ConvectionJacobian"),
                             QStringLiteral("Numerical.ConvectionJacobianDelta"));
        return;
    }
    if (H == QLatin1String("Turbulent Jacs")) {
        // Values 0 then 1; only the non-empty "2021" can be found.
        if (const auto n = FindContainedValue({0, 1}, GetKovraTurbConvectionJacobianKeywords(), L, true))
            qSolver.WriteInt(QStringLiteral("Turb.ConvectionJacobian"), *n);
    }
    // Recognised by its wording anywhere in the line, not by the heading, which is why it stands
    // outside the comparisons of H.
    if (L.contains(QStringLiteral("Diffusion Central-Differencing"))) {
        const QStringList qTokens = Tokens(L);
        const QString W = qTokens.isEmpty() ? QString() : qTokens.last();
        // The last word of the line sets both sides at once: "thin.layer" gives 1 for the left and
        // 0 for the right, "thin.metrics" the reverse. An unknown word leaves both as they were.
        static const struct
        {
            const char* szWord;
            int nLHS;
            int nRHS;
        } s_aDiffusion[] = {{"metrics", 1, 1}, {"thin.layer", 1, 0}, {"thin.metrics", 0, 1}};
        for (const auto& d : s_aDiffusion) {
            if (W == QLatin1String(d.szWord)) {
                qSolver.WriteInt(QStringLiteral("Turb.TurbLHS"), d.nLHS);
                qSolver.WriteInt(QStringLiteral("Turb.TurbRHS"), d.nRHS);
                break;
            }
        }
        return;
    }
    if (H == QLatin1String("Order")) {
        const QString S = Without(Piece(L, ":", 1), " ");
        if (const auto n = FindContainedValue(GetKovraSpatialOrderValues(), GetKovraSpatialOrderKeywords(), S, true))
            qSolver.WriteInt(QStringLiteral("Numerical.SpatialOrder"), *n);
        // Looked up separately from the order, so a line may change one and keep the other. The
        // dot in front separates the sub-type from the order text.
        if (const auto n = FindListedValue(
                GetKovraSpatialOrderSubTypeValues(), GetKovraSpatialOrderSubTypeKeywords(),
                [&S](const QString& w) { return S.contains("." + w); }, true))
            qSolver.WriteInt(QStringLiteral("Numerical.SpatialOrderSubType"), *n);
        ReadSchemeEpsilon(qSolver, L);
        return;
    }
    // Epsilon is not bound to a heading: it is taken from any line that gets this far. The "Order"
    // case reads it itself because it returns.
    ReadSchemeEpsilon(qSolver, L);
    if (H == QLatin1String("Limiter")) {
        ReadSchemeLimiter(qSolver, L, GetKovraLimiterValues(), GetKovraLimiterNames(),
                          QStringLiteral("Numerical.Limiter"));
        double dParameter = 0.0;
        // The blank before and the "=" right after "eps" keep this marker from matching inside
        // «epsilon = ».
        if (ReadSchemeMarkedNumber(L, QStringLiteral(" eps="), dParameter))
            qSolver.WriteDouble(QStringLiteral("Numerical.LimiterParameter"), dParameter);
    } else if (H == QLatin1String("Limiter for turbulence")) {
        ReadSchemeLimiter(qSolver, L, GetKovraTurbLimiterValues(), GetKovraTurbLimiterNames(),
                          QStringLiteral("Turb.TurbLimiter"));
    } else if (H == QLatin1String("Limiter for neq")) {
        ReadSchemeLimiter(qSolver, L, GetKovraNeqLimiterValues(), GetKovraNeqLimiterNames(),
                          QStringLiteral("Mulv.NeqLimiter"));
    } else if (H == QLatin1String("Zone")) {
        ReadSchemeZone(qZones, L);
    }
}

// Order settings of a zone that equal the simulation's are dropped.
void CleanSchemeZones(const CSolver& qSolver, const CImportedZones& qZones)
{
    // Called after the loop, when the simulation's order is final, so it does not matter whether
    // the zone or the global line came first.
    const qint64 nOrder = qSolver.ReadInt(QStringLiteral("Numerical.SpatialOrder"));
    const qint64 nSubType = qSolver.ReadInt(QStringLiteral("Numerical.SpatialOrderSubType"));
    const QVector<CKovraItem*>& qAll = qZones.Zones();
    for (int n = 0; n < qAll.size(); ++n) {
        qZones.Answer(n);
        CKovraItem* pZone = qAll.at(n);
        // 3 is the default of both zone settings and stands for no override, in ReadSchemeZone as
        // well. With a simulation order of 2, a zone holding 2 goes back to 3 and follows the
        // simulation from then on.
        if (GetPackGroupInt64(*pZone, "1D", "SpatialOrder", 3) == nOrder)
            pZone->SetInt(QStringLiteral("1D.SpatialOrder"), 3, 3);
        if (GetPackGroupInt64(*pZone, "1D", "SpatialOrderSubType", 3) == nSubType)
            pZone->SetInt(QStringLiteral("1D.SpatialOrderSubType"), 3, 3);
    }
}

} // namespace

// Each line goes to one reader by its heading; the facts gathered in s are written once the loop
// is done. The result is true whatever the lines hold.
bool ReadSettingsScheme(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    CSolver& qSolver = qSimulation.GetSolver();
    const CImportedZones qZones(qSimulation);
    SSchemeState s;

    for (const QString& sLine : qSectionLines) {
        const QString L = Without(sLine, "#");
        if (L.contains(QStringLiteral("Not using b2 scheme"))) {
            s.bB2 = false;
            continue;
        }
        if (L.contains(QStringLiteral("No virtual time step calculation in:"))) {
            // The letter's position completes the key: "j" gives 1 and sets
            // ExcludedTimeStepCalculation1. One direction is read per line, and nothing here sets
            // a flag back to false.
            const int n = QStringList{"i", "j", "k"}.indexOf(Token(Piece(L, ":", 1).trimmed(), 0));
            if (n >= 0)
                qSolver.WriteBool(QString("Numerical.ExcludedTimeStepCalculation%1").arg(n), true);
            continue;
        }
        const QString H = Piece(L, ":", 0).trimmed();
        if (H == QLatin1String("Dimensions"))
            ReadSchemeDimensions(s, L);
        else if (H == QLatin1String("Sweeps"))
            ReadSchemeSweeps(qSolver, L);
        else if (H == QLatin1String("MF/NS Scheme"))
            ReadSchemeMethod(qSolver, L);
        else if (H == QLatin1String("Realizability")) {
            if (const auto n = FindLowerCaseValue(GetKovraRealizeRSMValues(), GetKovraRealizeRSMNames(),
                                                  Piece(L, ":", 1).trimmed()))
                qSolver.WriteInt(QStringLiteral("Turb.RealizeRSM"), *n);
        } else if (H == QLatin1String("Turbulence Scheme"))
            ReadSchemeTurbulence(qSolver, L);
        else
            ReadSchemeDiscretisation(qSolver, qZones, L, H);
    }

    // Written even if no "Dimensions" line was seen, so settings of an earlier setup are replaced
    // by the defaults of SSchemeState.
    qSolver.WriteBool(QStringLiteral("Numerical.AxisymmetricMode"), s.bAxisymmetric);
    qSolver.WriteBool(QStringLiteral("Numerical.UniformDT"), s.bUniformDT);
    qSolver.WriteDouble(QStringLiteral("Numerical.AxisymmetricAngleDeg"), s.dAngle);
    // The log mentions b2 only when it is not used, so an implicit method counts as b2 unless told
    // otherwise and moves from 1 to 2. This has to wait for the end, as that line may follow the
    // scheme line. An explicit method, 0, is not affected.
    if (qSolver.GetNumericalMethod() == 1 && s.bB2)
        qSolver.SetNumericalMethod(2);
    CleanSchemeZones(qSolver, qZones);
    return true;
}

} // namespace GlobalLogText

bool ReadGlobalLogScheme(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    return GlobalLogText::ReadSettingsScheme(qSimulation, qSectionLines);
}
