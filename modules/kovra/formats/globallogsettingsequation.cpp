// The equation-set section: gas model, time marching, equation set, low-Mach
// preconditioning, and the turbulence and hybrid-model lines, globally and
// for one zone.
#include "modules/kovra/formats/globallogsettings.h"

#include "core/inputtext.h"
#include "modules/kovra/simulation/kovraitem.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/zones/zone.h"

namespace GlobalLogText {
namespace {

// "<blend keyword>.<central order name>" candidates of a hybrid blend text;
// the (blend, order) pair of the first candidate equal to the text.
bool FindEquationBlendPair(const QString& sText, int& nBlend, int& nOrder)
{
    // The listed values double as indexes into the word lists, so each one is range-checked before
    // at(). nBlend and nOrder are written on a match alone; on false the caller's values stay as
    // they were.
    const QStringList& qBlendWords = GetKovraHybridBlendFunctionKeywords();
    const QStringList& qOrderNames = GetKovraHybridCentralOrderNames();
    for (const int b : GetKovraHybridBlendFunctionValues()) {
        if (b < 0 || b >= qBlendWords.size())
            continue;
        for (const int c : GetKovraHybridCentralOrderValues()) {
            if (c < 0 || c >= qOrderNames.size())
                continue;
            // The two-argument form of arg() fills both places in one pass, so a percent sign
            // inside a keyword cannot be taken for the second place.
            if (QString("%1.%2").arg(qBlendWords.at(b), qOrderNames.at(c)) == sText) {
                nBlend = b;
                nOrder = c;
                return true;
            }
        }
    }
    return false;
}

// The number after "sigma_0:" of a blend line.
bool ReadEquationSigma(const QString& sLine, double& dSigma)
{
    // Works on a copy in which the marker is turned into "#". The section loop has already
    // stripped every "#" from the line, so the sign can stand only where the marker was. Just the
    // first word after it is read, and later text on the line does no harm.
    QString s = sLine;
    s.replace(QStringLiteral("sigma_0:"), QStringLiteral("#"));
    return ToNumber(Token(Piece(s, "#", 1), 0), dSigma);
}

// The number that follows an fk-method keyword, blanks removed.
bool ReadEquationFkValue(const QString& sText, const QString& sKeyword, double& dValue)
{
    // Unlike the sigma reader, this takes the whole rest of the text with its blanks closed up:
    // «0. 4» becomes 0.4, but a further word would join the number and reach ToNumber with it.
    QString s = sText;
    s.replace(sKeyword, QStringLiteral("#"));
    return ToNumber(Without(Piece(s, "#", 1), " "), dValue);
}

// The global "Turbulence Model" line.
void ReadEquationTurbulenceModel(CSolver& qSolver, const QString& L)
{
    // Written for both outcomes, so a line without the phrase switches the correction off rather
    // than leaving an earlier value.
    qSolver.SetTurbCompressCorrection(L.contains(QStringLiteral("compressibility.correction")));
    const QString R = Piece(L, ":", 1);
    const QString M = Token(R, 0);

    const QStringList& qModelWords = GetKovraTurbModelKeywords();
    const QStringList& qHybridWords = GetKovraHybridModelKeywords();
    const QStringList& qOrderWords = GetKovraTurbOrderKeywords();
    // The break further down leaves just the innermost loop. This flag makes the two outer loops
    // skip their remaining values, so the first combination in listing order stays.
    bool bFound = false;
    for (const int t : GetKovraTurbModelValues()) {
        if (bFound || t < 0 || t >= qModelWords.size())
            continue;
        // The hybrid values are asked for per turbulence model, so a pairing that the tables do
        // not offer for this model is not tried.
        for (const int h : GetKovraHybridModelValuesForTurbModel(t)) {
            if (bFound || h < 0 || h >= qHybridWords.size())
                continue;
            // The dot belongs to the hybrid word and goes away with it: an empty word adds
            // nothing, not a lone ".". No separator is put before the order word, so that keyword
            // has to bring its own.
            const QString sHybrid = qHybridWords.at(h).isEmpty() ? QString() : "." + qHybridWords.at(h);
            for (const int o : GetKovraTurbOrderValues()) {
                if (o < 0 || o >= qOrderWords.size())
                    continue;
                // The first word of the line must equal the composed text in full. The three
                // settings are written together, so an unknown model leaves all of them untouched.
                if (qModelWords.at(t) + sHybrid + qOrderWords.at(o) == M) {
                    qSolver.WriteInt(QStringLiteral("Turb.TurbModel"), t);
                    qSolver.WriteInt(QStringLiteral("Turb.HybridModel"), h);
                    qSolver.WriteInt(QStringLiteral("Turb.TurbOrder"), o);
                    bFound = true;
                    break;
                }
            }
        }
    }

    // Compared as a whole word, so the letters inside a longer word do not switch the correction
    // on.
    qSolver.SetTurbMixLayerCorrection(Tokens(R).contains(QStringLiteral("mlc")));
    if (const auto nSGS = FindContainedValue(GetKovraSGSLengthValues(), GetKovraSGSLengthKeywords(), R))
        qSolver.SetTurbSGSLength(*nSGS);
    if (const auto nFk = FindContainedValue(GetKovraFkMethodValues(), GetKovraFkMethodKeywords(), R)) {
        qSolver.SetTurbFkMethod(*nFk);
        // The method found is used directly as an index here, which relies on the value list and
        // the keyword list staying parallel.
        const QString& sKeyword = GetKovraFkMethodKeywords().at(*nFk);
        double dValue = 0.0;
        // An empty keyword gives no place after which a number could be looked for, so such a
        // method is stored without a value.
        if (!sKeyword.isEmpty() && ReadEquationFkValue(R, sKeyword, dValue))
            qSolver.SetTurbFkValue(dValue);
    }
}

// The global "Hybrid Shield" line.
void ReadEquationHybridShield(CSolver& qSolver, const QString& L)
{
    double dValue = 0.0;
    // The field between ":" and ";" has to be a number. Otherwise the line is ignored as a whole,
    // and the shield is not switched on either.
    if (!ToNumber(Piece(Piece(L, ":", 1), ";", 0).trimmed(), dValue))
        return;
    qSolver.SetTurbGISWallDistanceShield(true);
    qSolver.SetTurbGISWallDistanceValue(dValue);
    if (const auto nShield = FindContainedValue(GetKovraGISShieldValues(), GetKovraGISShieldKeywords(), L, true))
        qSolver.SetTurbGISShield(*nShield);
}

// The global "Hybrid Blend" line.
void ReadEquationHybridBlend(CSolver& qSolver, const QString& L)
{
    int nBlend = 0, nOrder = 0;
    if (FindEquationBlendPair(Piece(Piece(L, ":", 1), ";", 0).trimmed(), nBlend, nOrder)) {
        qSolver.WriteInt(QStringLiteral("Numerical.HybridBlendFunction"), nBlend);
        qSolver.WriteInt(QStringLiteral("Numerical.HybridCentralOrder"), nOrder);
    }
    double dSigma = 0.0;
    // Read independently of the blend pair: a line with an unknown blend text still delivers its
    // sigma.
    if (ReadEquationSigma(L, dSigma))
        qSolver.SetNumericalHybridSigma0(dSigma);
}

// The text after the first occurrence of a marker, cut at the next ";".
QString EquationZoneField(const QString& L, const QString& sMarker)
{
    // The result runs on past any ";". Callers that want a single field cut it themselves with
    // Piece, while the turbulence branch searches all of the remaining text.
    QString s = L;
    s.replace(sMarker, QStringLiteral("#"));
    return Piece(s, "#", 1);
}

// A "Zone" line: overrides of the named zone of this reading.
void ReadEquationZone(const CSolver& qSolver, const CImportedZones& qZones, const QString& L)
{
    // The name is the field between the first ":" and the ";" after it, so «Zone: wing; Hybrid
    // Shield: 0.1» looks up "wing". A name that is not among the zones of this reading drops the
    // line.
    CKovraItem* pZone = qZones.Find(Piece(Piece(L, ":", 1), ";", 0).trimmed());
    if (!pZone)
        return;
    // The three cases exclude each other, so one line overrides one group of settings. Blend
    // values go to the zone unconditionally, without a comparison with the simulation's.
    if (L.contains(QStringLiteral("Hybrid Blend:"))) {
        int nBlend = 0, nOrder = 0;
        if (FindEquationBlendPair(Piece(EquationZoneField(L, "Hybrid Blend:"), ";", 0).trimmed(), nBlend, nOrder)) {
            pZone->SetInt(QStringLiteral("1D.HybridBlendFunction"), nBlend, 6);
            pZone->SetInt(QStringLiteral("1D.HybridCentralOrder"), nOrder, 0);
        }
        double dSigma = 0.0;
        if (ReadEquationSigma(L, dSigma))
            pZone->SetDouble(QStringLiteral("1D.HybridSigma0"), dSigma, KovraNotSet);
    } else if (L.contains(QStringLiteral("Hybrid Shield"))) {
        // Set before the number is read, unlike the global line: a zone shield without a readable
        // distance is still switched on, with distance and shield type left alone.
        pZone->SetBool(QStringLiteral("1D.GISWallDistanceShield"), true, true);
        double dValue = 0.0;
        if (ToNumber(Piece(EquationZoneField(L, "Hybrid Shield:"), ";", 0).trimmed(), dValue)) {
            pZone->SetDouble(QStringLiteral("1D.GISWallDistanceValue"), dValue, KovraNotSet);
            if (const auto nShield =
                    FindContainedValue(GetKovraGISShieldValues(), GetKovraGISShieldKeywords(), L, true))
                pZone->SetInt(QStringLiteral("1D.GISShield"), *nShield, 4);
        }
    } else if (L.contains(QStringLiteral("Turbulence Model:"))) {
        const QString P = EquationZoneField(L, "Turbulence Model:");
        if (const auto nFk = FindContainedValue(GetKovraFkMethodValues(), GetKovraFkMethodKeywords(), P)) {
            // Compared with the solver as it stands at this moment, so the global "Turbulence
            // Model" line has to be read before the zone lines. If it came later, the zone would
            // be measured against the previous method. The shield settings avoid this dependence
            // by being compared after the loop.
            if (*nFk != qSolver.GetTurbFkMethod())
                pZone->SetInt(QStringLiteral("1D.FkMethod"), *nFk, 3);
            // The zone's own fk value, kept as text beside its method when it
            // differs from the simulation's.
            const QString& sKeyword = GetKovraFkMethodKeywords().at(*nFk);
            double dValue = 0.0;
            // An exact comparison of doubles works here because both numbers come from log text
            // through the same reader: equal text gives equal values.
            if (!sKeyword.isEmpty() && ReadEquationFkValue(P, sKeyword, dValue) && dValue != qSolver.GetTurbFkValue())
                pZone->SetString(QStringLiteral("1D.FkValue"), FormatInputNumber(dValue, 10), QString());
        }
        if (const auto nSGS = FindContainedValue(GetKovraSGSLengthValues(), GetKovraSGSLengthKeywords(), P))
            if (*nSGS != qSolver.GetTurbSGSLength())
                pZone->SetInt(QStringLiteral("1D.SGSLength"), *nSGS, 5);
        // Searched in the whole line, not just in the part after "Turbulence Model:", so the
        // length scale may stand in any field. It is stored without a comparison with the
        // simulation's.
        if (const auto nScale =
                FindContainedValue(GetKovraGridLengthScaleValues(), GetKovraGridLengthScaleKeywords(), L, true))
            pZone->SetInt(QStringLiteral("1D.GridLengthScale"), *nScale, 2);
    }
}

// Shield settings of a zone that equal the simulation's are dropped.
void CleanEquationZones(const CSolver& qSolver, const CImportedZones& qZones)
{
    // Must run after the last line has been read, since a global "Hybrid Shield" line may follow
    // the zones it concerns.
    const double dValue = qSolver.GetTurbGISWallDistanceValue();
    const qint64 nShield = qSolver.GetTurbGISShield();
    const QVector<CKovraItem*>& qAll = qZones.Zones();
    for (int n = 0; n < qAll.size(); ++n) {
        qZones.Answer(n);
        CKovraItem* pZone = qAll.at(n);
        if (GetPackGroupDouble(*pZone, "1D", "GISWallDistanceValue", KovraNotSet) == dValue)
            pZone->SetDouble(QStringLiteral("1D.GISWallDistanceValue"), KovraNotSet, KovraNotSet);
        // Storing the default as the value is what drops the override. The 4 has to agree in this
        // read, in this write and in ReadEquationZone, or an unset zone would look like one with
        // an override.
        if (GetPackGroupInt64(*pZone, "1D", "GISShield", 4) == nShield)
            pZone->SetInt(QStringLiteral("1D.GISShield"), 4, 4);
    }
}

// The time step of the line after a dual-time or unsteady line,
// «# dt = [ 0.002 ]», read like every other line without its "#": the
// number between the first "[" and the "]" after it, where some text comes
// before the "[".
void ReadEquationTimeStep(CSolver& qSolver, const QStringList& qLines, int nLine)
{
    // value() gives an empty string past the end of the list, so a time-marching line that closes
    // the section is harmless. For «dt = [ 0.002 ]» the cut at "]" leaves «dt = [ 0.002 », and the
    // part after "[" gives 0.002.
    const QString sNext = Without(qLines.value(nLine + 1), "#");
    double dStep = 0.0;
    if (ToNumber(Piece(Piece(sNext, "]", 0), "[", 1), dStep))
        qSolver.WriteDouble(QStringLiteral("Steps.TimeStep"), dStep);
}

} // namespace

// Reads the lines in order, writing most settings as they are met; zone clean-up and the low-Mach
// flag wait until the end. A line that cannot be understood changes nothing and is no error: the
// result is true in each case.
bool ReadSettingsEquationSet(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    CSolver& qSolver = qSimulation.GetSolver();
    const CImportedZones qZones(qSimulation);
    // The log states only the absence of preconditioning, so it counts as on until that line is
    // seen. An empty section therefore also stores true.
    bool bLowMach = true;

    for (int nLine = 0; nLine < qSectionLines.size(); ++nLine) {
        // Tested on the raw line, before any "#" is removed; the other cases work on the stripped
        // text.
        if (qSectionLines.at(nLine).contains(QStringLiteral("No Low-Mach preconditioning"))) {
            bLowMach = false;
            continue;
        }
        const QString L = Without(qSectionLines.at(nLine), "#");

        if (L.contains(QStringLiteral("Gas Gamma")) || L.contains(QStringLiteral("Gas Constant"))) {
            // The number is expected as the last word, which skips whatever stands between label
            // and value.
            const QStringList qTokens = Tokens(L);
            double dValue = 0.0;
            if (!qTokens.isEmpty() && ToNumber(qTokens.last(), dValue))
                qSolver.WriteDouble(L.contains(QStringLiteral("Gas Gamma")) ? QStringLiteral("Flow.Gamma")
                                                                              : QStringLiteral("Flow.R"),
                                    dValue);
            continue;
        }
        if (L.contains(QStringLiteral("Steady state"))) {
            // Time marching is stored as 0 for steady, 1 for dual time and 2 for unsteady with a
            // physical time step.
            qSolver.SetNumericalTimeMarching(0);
            continue;
        }
        bool bDualTime = false;
        const QStringList& qOrderWords = GetKovraTemporalOrderKeywords();
        // The position of the keyword is itself the stored temporal order, so reordering that list
        // would change the meaning of saved settings. The second bound guards against a list
        // shorter than three.
        for (int i = 0; i < 3 && i < qOrderWords.size(); ++i) {
            if (L.contains(QString("dualtime%1 stepping").arg(qOrderWords.at(i)))) {
                qSolver.SetNumericalTimeMarching(1);
                qSolver.WriteInt(QStringLiteral("Numerical.TemporalOrder"), i);
                ReadEquationTimeStep(qSolver, qSectionLines, nLine);
                bDualTime = true;
                break;
            }
        }
        // The break above ends just the keyword loop; this flag is needed to skip the rest of the
        // cases for the line.
        if (bDualTime)
            continue;
        if (L.contains(QStringLiteral("Unsteady physical delta time is"))) {
            qSolver.SetNumericalTimeMarching(2);
            ReadEquationTimeStep(qSolver, qSectionLines, nLine);
            continue;
        }
        if (Token(L, 0) == QLatin1String("Set:")) {
            const QString W = Token(L, 1);
            const char* const aSets[] = {"inviscid", "laminar", "turbulent"};
            // The position in the array is the stored number, so «Set: turbulent» writes 2. A word
            // with none of the three leaves the equation set as it was.
            for (int n = 0; n < 3; ++n)
                if (W.contains(QLatin1String(aSets[n])))
                    qSolver.WriteInt(QStringLiteral("Numerical.EquationSet"), n);
            const auto nModel =
                FindContainedValue(GetKovraPhysicalModelValues(), GetKovraPhysicalModelPrefixes(), W);
            // Without a known prefix the model goes back to 0, so a model from an earlier setup
            // does not survive a "Set:" line.
            qSolver.SetNumericalPhysicalModel(nModel.value_or(0));
        }

        // The heading is compared in full. That keeps «Zone: wing; Hybrid Blend: ...» away from
        // the global blend reader, although the words occur in it.
        const QString H = Piece(L, ":", 0).trimmed();
        if (H == QLatin1String("Turbulence Model"))
            ReadEquationTurbulenceModel(qSolver, L);
        else if (H == QLatin1String("Hybrid Shield"))
            ReadEquationHybridShield(qSolver, L);
        else if (H == QLatin1String("Hybrid Blend"))
            ReadEquationHybridBlend(qSolver, L);
        else if (H == QLatin1String("Zone"))
            ReadEquationZone(qSolver, qZones, L);
    }

    CleanEquationZones(qSolver, qZones);
    qSolver.WriteBool(QStringLiteral("Numerical.LowMachPreconditioning"), bLowMach);
    return true;
}

} // namespace GlobalLogText

bool ReadGlobalLogEquationSet(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    return GlobalLogText::ReadSettingsEquationSet(qSimulation, qSectionLines);
}
