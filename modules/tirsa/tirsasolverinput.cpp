// The body of the Tirsa input file: the gas, the files the solver writes,
// the two equation systems, the solve section and the linear solver's
// options, all from the settings pack.
#include "modules/tirsa/tirsasolver.h"

#include "core/inputtext.h"
#include "docks/standardatmosphere.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/tirsa/tirsakeywords.h"
#include "simulation/unstructured/outputscopes.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QTextStream>

namespace {

// Marks a setting as not given. It is a whole number that a double holds exactly, so comparing
// with == is reliable. A setting with this value has its line left out or is replaced by a
// fallback, depending on the place.
constexpr double TirsaUnset = 999999;

QString TirsaNumber(double dValue)
{
    return FormatInputNumber(dValue, 6);
}

// The three banner lines: a bar of "%" as long as the title between its
// two "!", the title, the bar again.
void WriteTirsaBanner(QTextStream& qStream, const QString& sTitle)
{
    // The title "! Krylov !" has ten characters, so the bar is "!", eight "%" and "!". qMax keeps
    // the count from going negative for a title shorter than two characters.
    const QString sBar = QString("!%1!\n").arg(QString(qMax(0, sTitle.size() - 2), QChar('%')));
    qStream << "\n\n" << sBar << sTitle << '\n' << sBar;
}

// The values the body computes once: the free stream's temperature and
// pressure, the gas constants and the sea-level reference of a calibrated
// airspeed.
struct STirsaFreeStream
{
    // The members ending in 0 describe sea level and are needed only when WriteSolveSection
    // converts a calibrated airspeed; the others describe the flow itself.
    double dT = 0;
    double dP = 0;
    double dT0 = 0;
    double dP0 = CStandardAtmosphere::SeaLevelPressure;
    double dR = 0;
    double dGamma = 0;
    double dRho = 0;
    double dRho0 = 0;
};

// With the standard atmosphere switched on, temperature and pressure follow from the height and
// the temperature offset, and the sea-level temperature gets the same offset. Otherwise both are
// read directly, with 288 and 101325 as fallbacks, and the sea-level temperature is taken without
// an offset.
STirsaFreeStream TirsaFreeStream(const CTirsaSolver& qSolver)
{
    const CStandardAtmosphere qAtmosphere;
    STirsaFreeStream s;
    const qint64 nOffset = qSolver.GetFlowISA();
    if (qSolver.GetBool("Flow.UseISA", false)) {
        const double dHeight = qSolver.GetDouble("Flow.Height", 0);
        s.dT = qAtmosphere.Temperature(nOffset, dHeight);
        s.dP = qAtmosphere.Pressure(nOffset, dHeight);
        s.dT0 = qAtmosphere.Temperature(nOffset, 0);
    } else {
        s.dT = qSolver.GetDouble("Flow.Temperature", 288);
        s.dP = qSolver.GetDouble("Flow.Pressure", 101325);
        s.dT0 = qAtmosphere.Temperature(0, 0);
    }
    // The gas constants must be settled before the densities below, which take dR. The fallbacks
    // 287.04 and 1.4 serve the calculation here; WriteInputBody writes -R and -gamma only when the
    // user has set them.
    s.dR = qSolver.GetFlowR() == TirsaUnset ? 287.04 : qSolver.GetFlowR();
    s.dGamma = qSolver.GetFlowGamma() == TirsaUnset ? 1.4 : qSolver.GetFlowGamma();
    s.dRho = qAtmosphere.Density(s.dP, s.dT, s.dR);
    s.dRho0 = qAtmosphere.Density(s.dP0, s.dT0, s.dR);
    return s;
}

// One system's CFL ramp.
struct STirsaCFLRamp
{
    // These initial values are preset 1 itself: from 1 to 50 in 50 steps. TirsaCFL relies on that,
    // since its presets 0 and 2 overwrite just the members that differ, so a change here shifts
    // those presets as well.
    double dInitial = 1;
    double dFinal = 50;
    qint64 nGrowthMethod = 1;
    qint64 nGrowthSteps = 50;
};

struct STirsaCFL
{
    STirsaCFLRamp sMeanFlow;
    STirsaCFLRamp sTurbulence;
    double dTimeStepReduction = 4;
};

// The presets 0 to 2 are fixed ramps, 3 reads the settings, and any other
// value acts as the default preset 1.
STirsaCFL TirsaCFL(const CTirsaSolver& qSolver)
{
    STirsaCFL s;
    switch (qSolver.GetCFLPreset()) {
    // Preset 0 is the most careful one: both ramps end at 20 instead of 50 and the time step
    // reduction rises from 4 to 6. Preset 2 ends at 100 for the mean flow and 500 for the
    // turbulence and keeps the reduction of 4.
    case 0:
        s.sMeanFlow.dFinal = 20;
        s.sTurbulence.dFinal = 20;
        s.dTimeStepReduction = 6;
        break;
    case 2:
        s.sMeanFlow.dFinal = 100;
        s.sTurbulence.dFinal = 500;
        break;
    case 3:
        // The fallbacks repeat the initial values of the structs, so preset 3 with nothing stored
        // gives the same ramps as preset 1.
        s.sMeanFlow.dInitial = qSolver.GetDouble("CFL.MFInitialCFL", 1);
        s.sMeanFlow.dFinal = qSolver.GetDouble("CFL.MFFinalCFL", 50);
        s.sMeanFlow.nGrowthMethod = qSolver.GetInt("CFL.MFGrowthMethod", 1);
        s.sMeanFlow.nGrowthSteps = qSolver.GetInt("CFL.MFGrowthSteps", 50);
        s.sTurbulence.dInitial = qSolver.GetDouble("CFL.TurbInitialCFL", 1);
        s.sTurbulence.dFinal = qSolver.GetDouble("CFL.TurbFinalCFL", 50);
        s.sTurbulence.nGrowthMethod = qSolver.GetInt("CFL.TurbGrowthMethod", 1);
        s.sTurbulence.nGrowthSteps = qSolver.GetInt("CFL.TurbGrowthSteps", 50);
        s.dTimeStepReduction = double(qSolver.GetInt("CFL.TimeStepReduction", 4));
        break;
    default:
        break;
    }
    return s;
}

// The order on the line is initial value, number of steps, growth keyword, final value. The
// turbulence ramp of preset 2 therefore gives 1, 50, the keyword of method 1 and 500.
void WriteTirsaTimeStep(const STirsaCFLRamp& sRamp, QTextStream& qStream)
{
    qStream << "\t-time.step " << TirsaNumber(sRamp.dInitial) << ' ' << sRamp.nGrowthSteps << ' '
            << GetTirsaTableEntry(GetTirsaCFLGrowthMethodKeywords(), sRamp.nGrowthMethod) << ' '
            << TirsaNumber(sRamp.dFinal) << '\n';
}

// The display text of the equation of state without its blanks.
QString TirsaEOSName(qint64 nEOS)
{
    // Both the -name of the equation of state section and the -eos of the solve section come from
    // here, so the reference and the name it refers to stay equal.
    return GetTirsaTableEntry(GetTirsaEOSTexts(), nEOS).remove(' ');
}

// The turbulence model's part of a system type ("tnt", "sst", "sst.sas").
QString TirsaTurbulenceName(qint64 nModel)
{
    // Any value other than 1 and 2 falls back to "tnt". The name ends up in the types of both
    // equation systems, so they agree on the model.
    return nModel == 2 ? "sst.sas" : (nModel == 1 ? "sst" : "tnt");
}

// "mlp.k" for the MLP limiters, "venka.k" for every other value.
QString TirsaLimiterConstantOption(qint64 nLimiter)
{
    return nLimiter == 0 || nLimiter == 2 ? "mlp.k" : "venka.k";
}

// What a table of the stored type writes after its type keyword: 0 the ray
// points, 1 the points and the BC name, 2 the BC name; -1 (nothing) for a
// type outside the table.
int TirsaTableKind(qint64 nType)
{
    // Used by the check in FindUnsafeInputText as well as by WriteFileSections, so the names that
    // are checked are the ones that get written.
    const QVector<int> qTypes = GetTirsaTableTypeValues();
    return nType >= 0 && nType < qTypes.size() ? qTypes[int(nType)] : -1;
}

} // namespace

// Both links are only text: WriteKrylovSection prints them into the remarks behind the solver and
// preconditioner options.
const char* const CTirsaSolver::KrylovTypesLink = "https://petsc.org/release/manualpages/KSP/KSPType/";
const char* const CTirsaSolver::PreconditionerTypesLink = "https://petsc.org/release/manualpages/PC/PCType/";

// Returns true and names the place in sWhere at the first text that must not go into the input
// file; otherwise sWhere stays empty. The file holds one option per line, so a line break inside a
// name or path would cut its option in two.
bool CTirsaSolver::FindUnsafeInputText(QString& sWhere) const
{
    sWhere.clear();
    if (OutputScopes::FindUnsafeEntryText(*this, "Output", "output", sWhere) ||
        OutputScopes::FindUnsafeEntryText(*this, "Log", "log", sWhere) ||
        OutputScopes::FindUnsafeEntryText(*this, "Table", "table", sWhere))
        return true;
    // Tables of kind 0 or -1 never write their boundary-condition name, so a line break left in
    // such an unused name does not block the export.
    for (int n = 0; n < GetTableCount(); ++n) {
        const int nKind = TirsaTableKind(GetInt(QString("Table.%1.Type").arg(GetTableId(n)), 0));
        if ((nKind == 1 || nKind == 2) && HasLineBreak(GetTableBCName(n))) {
            sWhere = QString("the boundary-condition name of table \"%1\"").arg(GetTableName(n));
            return true;
        }
    }
    // The paths each gas writes, then the save path every case writes.
    QStringList qKeys;
    const qint64 nEOS = GetEOS();
    // This choice mirrors the paths that WriteGasSections writes, and a path added there needs its
    // key here. Equation of state 2, for example, checks the three shared databases, the reaction
    // database and the save directory, while 0 checks the save directory alone.
    if (nEOS == 1 || nEOS == 2)
        qKeys << "Equillibrium.CanteraDatabase" << "Equillibrium.TransportDatabase" << "Equillibrium.ThermoDatabase";
    if (nEOS == 1)
        qKeys << "Equillibrium.TablePath";
    if (nEOS == 2)
        qKeys << "Equillibrium.ReactionDatabase";
    qKeys << "Steps.SaveDirectory";
    for (const QString& sKey : qKeys) {
        if (HasLineBreak(GetString(sKey, QString()))) {
            sWhere = QString("the setting \"%1\"").arg(sKey);
            return true;
        }
    }
    return false;
}

// Writes the sections in a fixed order. Both reasons for returning false are tested before the
// first output, so a failed call leaves the stream untouched.
bool CTirsaSolver::WriteInputBody(QTextStream& qStream) const
{
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(GetInt("#SimulationId", -1));
    if (!pSimulation)
        return false;
    QString sWhere;
    // The place found is not handed on; a caller that wants to name it to the user has to call
    // FindUnsafeInputText itself.
    if (FindUnsafeInputText(sWhere))
        return false;

    const STirsaFreeStream sFree = TirsaFreeStream(*this);
    const qint64 nEOS = GetEOS();

    WriteTirsaBanner(qStream, "! Equation Of State !");
    // Types 1 and 2 are spelled out here because they refer to the table and the gas mixture
    // described further down in the file; every other type takes its keyword from the table.
    qStream << "--equation.of.state\n"
            << "\t-name " << TirsaEOSName(nEOS) << '\n'
            << "\t-type "
            << (nEOS == 2 ? QString("eos.mcg")
                          : (nEOS == 1 ? QString("eos.table") : GetTirsaTableEntry(GetTirsaEOSKeywords(), nEOS)))
            << '\n';
    if (GetFlowR() != TirsaUnset)
        qStream << "\t-R " << TirsaNumber(sFree.dR) << '\n';
    if (GetFlowGamma() != TirsaUnset)
        qStream << "\t-gamma " << TirsaNumber(sFree.dGamma) << '\n';
    if (GetRefLength() != TirsaUnset)
        qStream << "\t-ref.length " << TirsaNumber(GetRefLength()) << '\n';
    // Unlike the lines above, these two are always written, since the free stream has a pressure
    // and a temperature in every case.
    qStream << "\t-ref.p " << TirsaNumber(sFree.dP) << '\n' << "\t-ref.T " << TirsaNumber(sFree.dT) << '\n';

    WriteTirsaBanner(qStream, "! Molecular !");
    if (nEOS == 1 || nEOS == 2)
        WriteGasSections(qStream);

    WriteFileSections(qStream);
    WriteSystemSections(qStream);
    WriteSolveSection(qStream);
    // Method 0 is the one that uses the linear solver's options. For methods 1 and 2 the solve
    // section itself holds what they need: the sweeps or the explicit time march.
    if (GetInt("Numerical.Method", 0) == 0)
        WriteKrylovSection(qStream, pSimulation);
    return true;
}

// Called for equations of state 1 and 2 only. Both get the mixture section; 2 then adds its
// reaction data and returns, while 1 goes on to the tabulation.
void CTirsaSolver::WriteGasSections(QTextStream& qStream) const
{
    const qint64 nEOS = GetEOS();
    WriteTirsaBanner(qStream, "! Multi Component Gas !");
    qStream << "--multi.component.gas\n"
            << "\t-name mcg\n";

    // The composition: "name=fraction" of each active component, joined by
    // ", ", between the line's start and " composition.end".
    const QStringList& qComponents = GetMulvComponentList();
    QString sLine;
    const QVector<qint64> qActive = GetActiveComponents();
    for (int n = 0; n < qActive.size(); ++n) {
        const qint64 nComponent = qActive[n];
        // An id outside the component list names no component.
        const QString sName =
            nComponent >= 0 && nComponent < qComponents.size() ? qComponents[int(nComponent)] : QString();
        const double dFraction = GetDouble(QString("Equillibrium.ComponentFraction.%1.data").arg(nComponent), 0);
        const QString sItem = sName + "=" + TirsaNumber(dFraction);
        // The start of the line is written with item 0, so this relies on the loop skipping no
        // component. Two active components A and B with molar fractions give "-composition molar",
        // then A with its fraction, a comma, B with its fraction and finally "composition.end".
        if (n == 0)
            sLine = QString("\t-composition %1 %2").arg(IsMolar() ? "molar" : "", sItem);
        else
            sLine += ", " + sItem;
    }
    qStream << sLine << " composition.end\n";

    qStream << "\t-thrm " << GetTirsaTableEntry(GetTirsaThermodynamicsModelKeywords(), GetThermodynamicsModel()) << '\n'
            << "\t-trns " << GetTirsaTableEntry(GetTirsaTransportModelKeywords(), GetTransportModel()) << '\n';
    if (nEOS == 2) {
        // The fallback is the first entry of the value list, the same default that the dock page
        // hands over when it stores the model. The two have to stay equal.
        const qint64 nKinetics = GetInt("Equillibrium.KineticsModel", GetTirsaKineticsModelValues().value(0));
        qStream << "\t-kinetics " << GetTirsaTableEntry(GetTirsaKineticsModelKeywords(), nKinetics) << '\n'
                << "\t-eqconst " << (GetInt("Equillibrium.ReverseReactions", 0) == 1 ? "gibbs" : "arrhenius") << '\n';
    }
    // From here on an option appears only when it has a value; an empty path or an unset number
    // leaves out the whole line rather than writing an option without its argument.
    if (!GetCanteraDatabase().isEmpty())
        qStream << "\t-cantera.db " << GetCanteraDatabase() << '\n';
    if (GetSchmidtValue() != TirsaUnset)
        qStream << "\t-Sc " << TirsaNumber(GetSchmidtValue()) << '\n';
    if (GetTurbSchmidtValue() != TirsaUnset)
        qStream << "\t-Sc.trb " << TirsaNumber(GetTurbSchmidtValue()) << '\n';
    if (!GetTransportDatabase().isEmpty())
        qStream << "\t-trns.db " << GetTransportDatabase() << '\n';
    if (!GetThermoDatabase().isEmpty())
        qStream << "\t-thrm.db " << GetThermoDatabase() << '\n';

    if (nEOS == 2) {
        if (!GetReactionDatabase().isEmpty())
            qStream << "\t-react.db " << GetReactionDatabase() << '\n';
        if (GetBool("Kinetics.TimeSplit", false))
            qStream << "\t-coupling time.split\n";
        // The reacting gas works without a table, so the section below is written for equation of
        // state 1 alone.
        return;
    }

    WriteTirsaBanner(qStream, "! Tabulate !");
    // The path after -key is written in both modes. The pressure and temperature ranges further
    // down are needed only to create a table, so they are left out when one is read.
    qStream << "--tabulate\n"
            << "\t-name table\n"
            << "\t-type " << (IsCreateTable() ? "create" : "read.tirsa") << '\n';
    if (!GetTablePath().isEmpty())
        qStream << "\t-key " << GetTablePath() << '\n';
    const qint64 nDistribution =
        GetInt("Equillibrium.DistributionType", GetTirsaDistributionTypeValues().value(0));
    qStream << "\t-distribution " << GetTirsaTableEntry(GetTirsaDistributionTypeKeywords(), nDistribution) << '\n';
    if (IsCreateTable()) {
        // Each axis is one bracketed group with the number of points, the minimum and the maximum.
        // The counts pass through TirsaNumber because the dock stores them as doubles, like the
        // limits.
        qStream << "\t-pT.chemistry\n"
                << "\t< -name p -n " << TirsaNumber(GetDouble("Equillibrium.NumberOfPointsPressure", 0))
                << " -min " << TirsaNumber(GetDouble("Equillibrium.MinPressure", 0)) << " -max "
                << TirsaNumber(GetDouble("Equillibrium.MaxPressure", 0)) << " > \n"
                << "\t< -name T -n " << TirsaNumber(GetDouble("Equillibrium.NumberOfPointsTemperture", 0))
                << " -min " << TirsaNumber(GetDouble("Equillibrium.MinTemperture", 0)) << " -max "
                << TirsaNumber(GetDouble("Equillibrium.MaxTemperture", 0)) << " > \n";
    }
}

void CTirsaSolver::WriteFileSections(QTextStream& qStream) const
{
    const QStringList qStamps = GetTirsaPositionStampKeywords();

    WriteTirsaBanner(qStream, "! Plot !");
    for (int n = 0; n < GetOutputCount(); ++n) {
        // n is a position in the list, but the settings are stored under the entry's id, so the
        // key has to be built from GetOutputId(n). Logs and tables below work the same way.
        const QString sEntry = QString("Output.%1.").arg(GetOutputId(n));
        if (n > 0)
            qStream << '\n';
        qStream << "--plot\n"
                << "\t-name " << GetOutputName(n) << '\n'
                << "\t-prefix $PATHPLOT/ \n"
                << "\t-interval " << GetInt(sEntry + "WriteInterval", 200) << '\n'
                << "\t-" << GetTirsaTableEntry(qStamps, GetInt(sEntry + "PositionStamp", 1)) << '\n'
                << "\t-" << GetTirsaTableEntry(GetTirsaOutputFileFormatKeywords(), GetInt(sEntry + "Type", 0)) << '\n';
    }

    WriteTirsaBanner(qStream, "! Logs !");
    for (int n = 0; n < GetLogCount(); ++n) {
        const QString sEntry = QString("Log.%1.").arg(GetLogId(n));
        const QString sName = GetLogName(n);
        if (n > 0)
            qStream << '\n';
        // A log gives its interval as a keyword after -per, whereas plots and tables write a
        // number of iterations after -interval.
        qStream << "--log\n"
                << "\t-name " << sName << '\n'
                << "\t-prefix $PATHLOG/" << sName << '\n'
                << "\t-per " << GetTirsaTableEntry(GetTirsaLogWriteIntervalKeywords(), GetInt(sEntry + "WriteInterval", 0))
                << '\n';
        if (GetBool(sEntry + "WriteToScreen", false))
            qStream << "\t-screen\n";
    }

    WriteTirsaBanner(qStream, "! Table !");
    for (int n = 0; n < GetTableCount(); ++n) {
        const QString sEntry = QString("Table.%1.").arg(GetTableId(n));
        const QString sName = GetTableName(n);
        const qint64 nType = GetInt(sEntry + "Type", 0);
        if (n > 0)
            qStream << '\n';
        // The last option stays open: its type keyword ends in a blank, and the points and the
        // name follow on the same line.
        qStream << "--table\n"
                << "\t-name " << sName << '\n'
                << "\t-prefix $PATHTABLE/" << sName << '\n'
                << "\t-interval " << GetInt(sEntry + "WriteInterval", 200) << '\n'
                << "\t-" << GetTirsaTableEntry(qStamps, GetInt(sEntry + "PositionStamp", 1)) << '\n'
                << "\t-" << GetTirsaTableEntry(GetTirsaTableShapeKeywords(), GetInt(sEntry + "Shape", 0)) << '\n'
                << "\t-" << GetTirsaTableEntry(GetTirsaTableTypeKeywords(), nType) << ' ';
        const int nKind = TirsaTableKind(nType);
        if (nKind == 0 || nKind == 1)
            WriteTablePoints(n, qStream);
        if (nKind == 1 || nKind == 2)
            qStream << GetTableBCName(n) << ' ';
        // Ends the type line for every kind. It stands outside the tests because a table of kind
        // -1 writes neither points nor a name and still needs its line closed.
        qStream << '\n';
    }
}

// Writes the starting point and then the end point, each number followed by a blank and without a
// line break, which is left to WriteFileSections. The output is thus none, three or six numbers.
void CTirsaSolver::WriteTablePoints(int nIndex, QTextStream& qStream) const
{
    const QString sEntry = QString("Table.%1.").arg(GetTableId(nIndex));
    for (const char* szPoint : {"StartingPoint", "EndPoint"}) {
        const QString sPoint = sEntry + QLatin1String(szPoint);
        // A point counts only when all three of its coordinates exist, so a half-filled one is
        // dropped as a whole and cannot shift the numbers after it. For table id 3 the flag is
        // "Table.3.ExistStartingPointX" and the value "Table.3.StartingPointX".
        if (!GetBool(QString("%1Exist%2X").arg(sEntry, szPoint), false) ||
            !GetBool(QString("%1Exist%2Y").arg(sEntry, szPoint), false) ||
            !GetBool(QString("%1Exist%2Z").arg(sEntry, szPoint), false))
            continue;
        for (const char* szAxis : {"X", "Y", "Z"})
            qStream << TirsaNumber(GetDouble(sPoint + QLatin1String(szAxis), 0)) << ' ';
    }
}

// Writes the mean flow system and, for flow regime 2, the turbulence system. Gradients, relaxation
// and residual drop are read once and used for both; the CFL ramps differ.
void CTirsaSolver::WriteSystemSections(QTextStream& qStream) const
{
    const qint64 nEOS = GetEOS();
    const qint64 nRegime = GetFlowRegime();
    const bool bTurbulent = nRegime == 2;
    const QString sGas = nEOS == 2 ? "mcg" : (nEOS == 1 ? "eqb" : "ideal.gas.mf");
    const QString sTurbulence = TirsaTurbulenceName(GetInt("Turb.Model", 0));
    // The type is made of the gas and the regime: equation of state 1 with regime 2 and turbulence
    // model 1 gives "eqb.sst", and the second system then gets "turbulent.kw.sst". Equation of
    // state 0 with regime 0 gives "ideal.gas.mf.inviscid".
    const QString sRegime = nRegime == 0 ? "inviscid" : (nRegime == 1 ? "viscous" : sTurbulence);
    const STirsaCFL sCFL = TirsaCFL(*this);
    const QString sCellGradient =
        GetTirsaTableEntry(GetTirsaCellGradientKeywords(), GetInt("Numerical.CellGradientEstimation", 0));
    const QString sFaceGradient =
        GetTirsaTableEntry(GetTirsaFaceGradientKeywords(), GetInt("Numerical.FaceGradientEstimation", 0));
    const bool bSecondOrder = GetInt("Numerical.SpatialOrder", 1) == 1;
    const qint64 nLimiter = GetLimiter();
    const double dLimiterParameter = GetLimiterParameter();
    const QString sRelax = TirsaNumber(GetDouble("Numerical.Relaxation", 0.6));
    const double dResidualDrop = GetResConverge();

    WriteTirsaBanner(qStream, "! MF System !");
    qStream << "--system\n"
            << "\t-name meanflow\n"
            << "\t-type " << sGas << '.' << sRegime << '\n';
    WriteTirsaTimeStep(sCFL.sMeanFlow, qStream);
    qStream << "\t-cell.gradient " << sCellGradient << '\n' << "\t-face.gradient " << sFaceGradient << '\n';
    // A first-order scheme has no use for a limiter, so both of its lines are left out, here and
    // in the turbulence system.
    if (bSecondOrder) {
        qStream << "\t-limiter " << GetTirsaTableEntry(GetTirsaLimiterKeywords(), nLimiter) << '\n'
                << "\t-" << TirsaLimiterConstantOption(nLimiter) << ' '
                << TirsaNumber(dLimiterParameter == TirsaUnset ? 5.0 : dLimiterParameter) << '\n';
    }
    qStream << "\t-relax " << sRelax << '\n';
    // The setting holds the drop without a sign and the minus is part of the written text, so a
    // stored 3 goes out as minus 3.
    if (dResidualDrop != TirsaUnset)
        qStream << "\t-iteration.convergence -" << TirsaNumber(dResidualDrop) << '\n';
    // The first number selects the scope whose extra output lines belong here. The turbulence
    // system passes 4 and the solve section 2, so each section has to keep its own.
    WriteScopedOutputLines(IVector3D(3, OutputScopes::AnyPlace, OutputScopes::AnyPlace), qStream);

    if (!bTurbulent)
        return;
    WriteTirsaBanner(qStream, "! Turbulence System !");
    qStream << "--system\n"
            << "\t-name trb\n"
            << "\t-type turbulent.kw." << sTurbulence << '\n';
    WriteTirsaTimeStep(sCFL.sTurbulence, qStream);
    qStream << "\t-cell.gradient " << sCellGradient << '\n' << "\t-face.gradient " << sFaceGradient << '\n';
    if (bSecondOrder) {
        // The turbulence equations follow the mean flow's limiter only when
        // asked to; otherwise they are of first order ("1st", index 4).
        const qint64 nTurbLimiter = GetInt("Turb.Order", 2) == 1 ? nLimiter : 4;
        qStream << "\t-limiter " << GetTirsaTableEntry(GetTirsaLimiterKeywords(), nTurbLimiter) << '\n';
        // "1st" takes no constant. That also covers the case where the turbulence follows the mean
        // flow and the mean flow's own limiter has index 4.
        if (nTurbLimiter != 4)
            qStream << "\t-" << TirsaLimiterConstantOption(nTurbLimiter) << ' '
                    << TirsaNumber(dLimiterParameter == TirsaUnset ? 0.5 : dLimiterParameter) << '\n';
    }
    qStream << "\t-relax " << sRelax << '\n';
    if (dResidualDrop != TirsaUnset)
        qStream << "\t-iteration.convergence -" << TirsaNumber(dResidualDrop) << '\n';
    WriteScopedOutputLines(IVector3D(4, OutputScopes::AnyPlace, OutputScopes::AnyPlace), qStream);
}

void CTirsaSolver::WriteSolveSection(QTextStream& qStream) const
{
    const qint64 nEOS = GetEOS();
    const bool bTurbulent = GetFlowRegime() == 2;
    // Worked out again from the same settings, so -T and -p here equal the -ref.T and -ref.p of
    // the equation of state section.
    const STirsaFreeStream sFree = TirsaFreeStream(*this);
    const qint64 nMethod = GetInt("Numerical.Method", 0);

    WriteTirsaBanner(qStream, "! Solve !");
    qStream << "--solve\n"
            << "\t-eos " << TirsaEOSName(nEOS) << '\n'
            << "\t-line.search iters 1\n"
            << "\t-T " << TirsaNumber(sFree.dT) << '\n'
            << "\t-p " << TirsaNumber(sFree.dP) << '\n';

    const qint64 nEntry = GetInt("Flow.Entry", 0);
    // Entries 0 to 2 give a magnitude, as Mach number, velocity or calibrated airspeed, and so
    // need the two angles for the direction. Entry 3 gives the components, which hold the
    // direction already, and writes no angles. Any other entry writes no speed.
    if (nEntry >= 0 && nEntry <= 2) {
        if (nEntry == 0) {
            qStream << "\t-Mach " << TirsaNumber(GetDouble("Flow.Mach", 0.4)) << '\n';
        } else {
            double dSpeed = GetDouble("Flow.Velocity", 0);
            // Entry 2 shares the stored velocity with entry 1 but means a calibrated airspeed, so
            // it is converted with the flow's and the sea-level values before it is written as an
            // ordinary magnitude.
            if (nEntry == 2)
                dSpeed = CStandardAtmosphere().SolveCubic(dSpeed, sFree.dGamma, sFree.dR, sFree.dP, sFree.dP0, sFree.dT,
                                                          sFree.dT0, sFree.dRho, sFree.dRho0);
            qStream << "\t-velocity.magnitude " << TirsaNumber(dSpeed) << '\n';
        }
        qStream << "\t-alpha " << TirsaNumber(GetFlowAlpha()) << '\n' << "\t-beta " << TirsaNumber(GetFlowBeta()) << '\n';
    } else if (nEntry == 3) {
        qStream << "\t-u " << TirsaNumber(GetDouble("Flow.U", 0)) << '\n'
                << "\t-v " << TirsaNumber(GetDouble("Flow.V", 0)) << '\n'
                << "\t-w " << TirsaNumber(GetDouble("Flow.W", 0)) << '\n';
    }

    if (bTurbulent) {
        const double dRatio = GetDouble("Turb.ViscosityRatio", TirsaUnset);
        // The intensity is stored as a whole number of thousandths: the default 1 is written as
        // 0.001 and a stored 50 as 0.05.
        qStream << "\t-trb.intensity " << TirsaNumber(double(GetInt("Turb.Intensity", 1)) * 0.001) << '\n'
                << "\t-trb.mt " << TirsaNumber(dRatio == TirsaUnset ? 0.01 : dRatio) << '\n';
    }

    if (GetRefVelocity() != TirsaUnset) {
        qStream << "\t-reference.velocity " << TirsaNumber(GetRefVelocity()) << '\n';
        if (bTurbulent)
            qStream << "\t-reference.velocity.trb " << TirsaNumber(GetRefVelocity()) << '\n';
    }
    // The same length has already gone out as -ref.length in the equation of state section, so one
    // setting feeds two options.
    if (GetRefLength() != TirsaUnset)
        qStream << "\t-reference.longitudinal " << TirsaNumber(GetRefLength()) << '\n';
    const double dArea = GetDouble("Ref.Area", TirsaUnset);
    if (dArea != TirsaUnset)
        qStream << "\t-reference.area " << TirsaNumber(dArea) << '\n';
    // The two moment vectors are compared as a whole with a vector that holds the marker in all
    // three components.
    const DVector3D dUnsetVector(TirsaUnset, TirsaUnset, TirsaUnset);
    if (!(GetRefMomentLength() == dUnsetVector))
        qStream << "\t-reference.len " << GetRefMomentLength().ToString(" ") << '\n';
    if (!(GetRefMomentPoint() == dUnsetVector))
        qStream << "\t-reference.point " << GetRefMomentPoint().ToString(" ") << '\n';

    if (nMethod == 2) {
        // A stage setting of -1 means that no scheme is chosen, and the line is left out.
        if (GetExplicitMultiStage() != -1)
            qStream << "\t-time.march explicit."
                    << GetTirsaTableEntry(GetTirsaExplicitMultiStageKeywords(), GetExplicitMultiStage()) << '\n';
    } else {
        // The two keywords follow "implicit" directly. Unlike "explicit." above there is no dot in
        // this text, so any separator has to come from the table entries themselves.
        qStream << "\t-time.march implicit"
                << GetTirsaTableEntry(GetTirsaImplicitMultiStageKeywords(), GetInt("Numerical.ImplicitMultiStage", 0))
                << GetTirsaTableEntry(GetTirsaMethodKeywords(), nMethod) << '\n';
    }
    const bool bIdealAir = nEOS == 0;
    // The lists of fluxes and Jacobians depend on whether the gas is ideal air, so the stored
    // index has to be looked up in the list for the current equation of state; the same index may
    // stand for another scheme in the other list.
    qStream << "\t-convection.flux "
            << GetTirsaTableEntry(GetTirsaConvectionFluxKeywords(bIdealAir), GetInt("Numerical.ConvectionFlux", 0)) << '\n'
            << "\t-convection.jacobian "
            << GetTirsaTableEntry(GetTirsaConvectionJacobianKeywords(bIdealAir), GetInt("Numerical.ConvectionJacobian", 0))
            << '\n'
            << "\t-spatial.order " << (GetInt("Numerical.SpatialOrder", 1) == 0 ? "1" : "2") << '\n';

    const qint64 nIterations = GetInt("Steps.IterationCount", 5000);
    // Mode 0 needs the iteration count alone. Mode 1 adds the number of time steps and their size,
    // and mode 2 writes those two without an iteration count.
    switch (GetTimeMarching()) {
    case 0:
        qStream << "\t-iterations " << nIterations << '\n';
        break;
    case 1:
        qStream << "\t-iterations " << nIterations << '\n'
                << "\t-dual.time " << GetStepCount() << ' ' << TirsaNumber(GetTimeStep()) << '\n';
        break;
    case 2:
        qStream << "\t-time.accurate.explicit " << GetStepCount() << ' ' << TirsaNumber(GetTimeStep()) << '\n'
                << "\t-time.march " << GetStepCount() << " \n";
        break;
    default:
        break;
    }
    qStream << "\t-save " << GetInt("Steps.SaveCheckPointEvery", 200) << '\n';
    if (nMethod == 1)
        qStream << "\t-sweeps " << GetInt("Numerical.Sweeps", 10) << '\n';
    const QString sSavePath = GetString("Steps.SaveDirectory", QString());
    // Within a system -time.step describes a CFL ramp, but here the same option takes one number,
    // the time step reduction: 6 for preset 0, 4 for presets 1 and 2, the setting for preset 3.
    qStream << "\t-time.step " << TirsaNumber(TirsaCFL(*this).dTimeStepReduction) << '\n'
            << "\t-wall.distance "
            << GetTirsaTableEntry(GetTirsaWallDistanceKeywords(), GetInt("Numerical.WallDistanceEstimation", 0)) << '\n'
            << "\t-save.path " << (sSavePath.isEmpty() ? QString("$PATHSAVE/") : sSavePath) << '\n';
    WriteScopedOutputLines(IVector3D(2, OutputScopes::AnyPlace, OutputScopes::AnyPlace), qStream);
}

// The balance is read from the simulation, not from the solver's own settings, which is the reason
// for the extra parameter.
void CTirsaSolver::WriteKrylovSection(QTextStream& qStream, const ISimulation* pSimulation) const
{
    // The restart length of GMRES and the fill level of the incomplete
    // factorisation grow with the balance towards performance.
    const qint64 nBalance = pSimulation->GetInt("Run.PerformanceBalance", 1);
    // Balance 0 gives restart 20 and fill level 0, balance 1 gives 30 and 1, and any other value
    // gives 100 and 2. Larger numbers cost more memory but usually need fewer iterations.
    const int nRestart = nBalance == 0 ? 20 : (nBalance == 1 ? 30 : 100);
    const int nLevel = nBalance == 0 ? 0 : (nBalance == 1 ? 1 : 2);
    const QString sKrylovLink = QLatin1String(KrylovTypesLink);
    const QString sPreconditionerLink = QLatin1String(PreconditionerTypesLink);
    // The pieces join into one long line that starts with "!", so the solver reads it as a remark.
    // The blank at the end of each piece keeps two names from running together, and the line break
    // at the end lets the next option start on its own line.
    const char* const szKrylovTypes =
        "\t! available options: cg groppcg pipecg pipecgrr pipelcg pipeprcg pipecg2 cgne nash stcg gltr richardson "
        "chebyshev gmres tcqmr fcg pipefcg bcgs ibcgs fbcgs pipebcgs fbcgsr bcgsl cgs tfqmr cr pipecr lsqr preonly qcg "
        "bicg fgmres pipefgmres minres symmlq lgmres lcd gcr pipegcr pgmres dgmres tsirm cgls fetidp\n";
    const char* const szPreconditionerTypes =
        "\t! available options: none jacobi pbjacobi vpbjacobi bjacobi sor lu shell mg eisenstat ilu icc cholesky asm "
        "gasm ksp composite redundant nn mat fieldsplit galerkin exotic cp lsc redistribute svd gamg kaczmarz telescope "
        "patch hmg hypre pfmg syspfmg tfs bddc lmvm deflation\n";

    WriteTirsaBanner(qStream, "! Krylov !");
    // Only the links, the restart length and the fill level vary; the rest is fixed text. The
    // first two options begin with "!" instead of "-", so they are written switched off and can be
    // activated by hand in the finished file.
    qStream << "--petsc\n"
            << "\t!ksp_view                       ! activate to view internal krylov solver iterations\n"
            << "\t!ksp_monitor_true_residual      ! activate to monitor true (unpreconditioned) residual\n"
            << "\t-ksp_norm_type unpreconditioned ! select type of norm used to determine convergence of krylov "
               "solver <none,preconditioned,unpreconditioned,natural>\n"
            << "\t-ksp_max_it 100\t\t\t! maximum number of krylov solver iterations\n"
            << "\t-ksp_rtol 2e-2\t\t\t! relative tolerance threshold for convergence (reduction in orders of magnitude)\n"
            << "\t-ksp_atol 1e-30\t\t\t! absolute tolerance threshold for convergence (absolute size of residual, use "
               "when residuals approach machine accuracy)\n"
            << "\t-ksp_type fgmres\t\t! select krylov solver (" << sKrylovLink << ")\n"
            << szKrylovTypes
            << "\t-ksp_gmres_restart " << nRestart
            << "\t\t! select gmres restart length (increase to improve convergence on account of memory and cpu "
               "time, default: 30)\n"
            << "\t-pc_type asm \t\t\t! select preconditioner (" << sPreconditionerLink << ")\n"
            << szPreconditionerTypes
            << "\t-sub_pc_type ilu\t\t! select method used to invert the sub-domains created by the additive schwartz "
               "preconditioner\n"
            << "\t-sub_pc_factor_levels " << nLevel << " \t! ILU (1)\n"
            << "\t-sub_pc_factor_fill " << nLevel << '\n'
            << "\t-sub_ksp_type preonly\t\t! disable krylov solver in computing inverse of asm sub-domains\n";
    // The options that follow belong to the turbulence system, which WriteSystemSections writes
    // for regime 2 alone; the two tests have to agree.
    if (GetFlowRegime() != 2)
        return;
    // The same set of options again under the prefix "sys_trb_", by which the turbulence system's
    // linear solver is set apart from the mean flow's. Restart length and fill level are shared,
    // but the relative tolerance is tighter, 1e-3 instead of 2e-2.
    qStream << "\t!sys_trb_ksp_view                       ! activate to view internal krylov solver iterations\n"
            << "\t!sys_trb_ksp_monitor_true_residual      ! activate to monitor true (unpreconditioned) residual\n"
            << "\t-sys_trb_ksp_norm_type unpreconditioned ! select type of norm used to determine convergence of "
               "krylov solver <none,preconditioned,unpreconditioned,natural>\n"
            << "\t-sys_trb_ksp_max_it 100                  ! maximum number of krylov solver iterations\n"
            << "\t-sys_trb_ksp_rtol 1e-3                  ! relative tolerance threshold for convergence (reduction "
               "in orders of magnitude)\n"
            << "\t-sys_trb_ksp_atol 1e-30                 ! absolute tolerance threshold for convergence (absolute "
               "size of residual, use when residuals approach machine accuracy)\n"
            << "\t-sys_trb_ksp_type fgmres                ! select krylov solver (" << sKrylovLink << ")\n"
            << szKrylovTypes
            << "\t-sys_trb_ksp_gmres_restart " << nRestart
            << "           ! select gmres restart length (increase to improve convergence on account of memory and "
               "cpu time, default: 30)\n"
            << "\t-sys_trb_pc_type asm                    ! select preconditioner (" << sPreconditionerLink << ")\n"
            << szPreconditionerTypes
            << "\t-sys_trb_sub_pc_type ilu                ! select method used to invert the sub-domains created by "
               "the additive schwartz preconditioner\n"
            << "\t-sys_trb_sub_pc_factor_levels " << nLevel << "         ! ILU (2)\n"
            << "\t-sys_trb_sub_pc_factor_fill " << nLevel << '\n'
            << "\t-sys_trb_sub_ksp_type preonly           ! disable krylov solver in computing inverse of asm "
               "sub-domains\n";
}
