// The body of the Grusk input file: the equation of state, the files the
// solver writes, the ablation systems, the materials, the solve section and
// the linear solver's options, all from the settings pack.
#include "modules/grusk/grusksolver.h"

#include "core/inputtext.h"
#include "core/item.h"
#include "docks/standardatmosphere.h"
#include "modules/grusk/gruskkeywords.h"
#include "simulation/unstructured/outputscopes.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QTextStream>

namespace {

// A setting equal to this value counts as not given: the writers compare with it exactly and leave
// the option out of the file.
constexpr double GruskUnset = 999999;
constexpr qint64 GruskAny = OutputScopes::AnyPlace;

// Plain numbers in this file go through here, so they share one format; integers are streamed
// directly.
QString GruskNumber(double dValue)
{
    return FormatInputNumber(dValue, 6);
}

// The three banner lines: the title between two bars of "%" enclosed in
// "!", as wide as the title unless a width is given.
void WriteGruskBanner(QTextStream& qStream, const QString& sTitle, int nWidth = -1)
{
    // The two "!" of a bar are part of its width, hence the minus 2: "! Plot !" has 8 characters
    // and gets 6 "%" between its marks. A given width replaces the title's, so width 13 gives 11
    // "%". The qMax below keeps a width under 2 from asking for a negative count.
    const int nBar = (nWidth < 0 ? sTitle.size() : nWidth) - 2;
    const QString sBar = QString("!%1!\n").arg(QString(qMax(0, nBar), QChar('%')));
    qStream << "\n\n" << sBar << sTitle << '\n' << sBar;
}

// "x y z" of a vector, each a number; empty when it is exactly unset.
QString GruskVectorText(const DVector3D& d)
{
    // Only a vector with all three components unset counts as unset. The callers take the empty
    // text as the sign to leave the whole option out.
    if (d.x == GruskUnset && d.y == GruskUnset && d.z == GruskUnset)
        return QString();
    return QString("%1 %2 %3").arg(GruskNumber(d.x), GruskNumber(d.y), GruskNumber(d.z));
}

// The display text of the equation of state without its blanks.
QString GruskEOSName(qint64 nEOS)
{
    // The name follows its option on a line split by blanks, so it has to be one word. The
    // equation of state section and the "-eos" line of the solve section both call this, which
    // keeps the two names equal.
    return GetGruskTableEntry(GetGruskEOSTexts(), nEOS).remove(' ');
}

// The field labels of an ablation component's line, in the stored order.
const char* const s_szGruskComponentLabels[7] = {"rv", "rc", "A", "T", "psi", "T.react", "gamma"};

// The four ablation systems of the Krylov options (the name in their keys
// and options), and whether their absolute tolerance needs an ablation run.
struct SGruskKrylovSystem
{
    // The same text goes into the settings key and the solver option: "energy_eq" reads
    // "Numerical.Ablation_energy_eq.Rtol" and writes "-sys_ablation_energy_eq_ksp_rtol".
    const char* szKey;
    bool bAblationOnly;
};

const SGruskKrylovSystem s_sGruskKrylovSystems[4] = {
    {"decomposition", true}, {"energy_eq", false}, {"gas_typeI", true}, {"grid_movement", true}};

} // namespace

// ---------------------------------------------------------------------------
// Checks

bool CGruskSolver::FindUnsafeInputText(QString& sWhere) const
{
    // A line break inside a text would end its line in the input file and turn the rest into a
    // line of its own. The search stops at the first such text and describes it in sWhere, which
    // stays empty when the result is false.
    sWhere.clear();
    if (OutputScopes::FindUnsafeEntryText(*this, "Output", "output", sWhere) ||
        OutputScopes::FindUnsafeEntryText(*this, "Log", "log", sWhere) ||
        OutputScopes::FindUnsafeEntryText(*this, "Table", "table", sWhere))
        return true;
    // This follows the rule of WriteFileSections: a table whose type value is 0 writes points and
    // no BC name, so its name is not checked. A type outside the list does write the name and is
    // checked. Both places have to change together.
    const QVector<int> qTableValues = GetGruskTableTypeValues();
    for (int n = 0; n < GetTableCount(); ++n) {
        const qint64 nType = GetTableType(n);
        const bool bPointsOnly = nType >= 0 && nType < qTableValues.size() && qTableValues[int(nType)] == 0;
        if (!bPointsOnly && HasLineBreak(GetTableBCName(n))) {
            sWhere = QString("the boundary-condition name of table \"%1\"").arg(GetTableName(n));
            return true;
        }
    }
    for (int n = 0; n < GetMaterialCount(); ++n) {
        const QString sMaterial = QString("Material.%1.").arg(GetMaterialId(n));
        const QString sName = GetString(sMaterial + "Name", QString());
        if (HasLineBreak(sName)) {
            sWhere = QString("the name of material %1").arg(GetMaterialId(n));
            return true;
        }
        // These four keys are the ones WriteMaterialSections copies into the file as text. A new
        // text option there needs its key here too.
        for (const char* szKey : {"BTable", "VirginTable", "CharTable", "GasTable"}) {
            if (HasLineBreak(GetString(sMaterial + szKey, QString()))) {
                sWhere = QString("the %1 of material \"%2\"").arg(QLatin1String(szKey), sName);
                return true;
            }
        }
        // Going through GetWrittenComponents limits the check to what is written: a component with
        // fewer than seven fields never reaches the file and so cannot block it.
        for (const QStringList& qFields : GetWrittenComponents(n)) {
            for (const QString& sField : qFields) {
                if (HasLineBreak(sField)) {
                    sWhere = QString("an ablation component of material \"%1\"").arg(sName);
                    return true;
                }
            }
        }
    }
    // The save directory is written for every method, but the Krylov types only for method 0, so a
    // bad Krylov text left over from method 0 does not stop a run with method 1.
    QStringList qKeys{"Steps.SaveDirectory"};
    if (GetInt("Numerical.Method", 0) == 0) {
        for (const SGruskKrylovSystem& s : s_sGruskKrylovSystems)
            qKeys << QString("Numerical.Ablation_%1.KspTyp").arg(QLatin1String(s.szKey))
                  << QString("Numerical.Ablation_%1.PcType").arg(QLatin1String(s.szKey));
    }
    for (const QString& sKey : qKeys) {
        if (HasLineBreak(GetString(sKey, QString()))) {
            sWhere = QString("the setting \"%1\"").arg(sKey);
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Body

bool CGruskSolver::WriteInputBody(QTextStream& qStream) const
{
    // Both checks come before the first write, so a false result means that nothing of the body
    // has gone into the stream.
    if (!CSimulationManager::Instance()->GetSimulation(GetInt("#SimulationId", -1)))
        return false;
    QString sWhere;
    if (FindUnsafeInputText(sWhere))
        return false;

    const qint64 nEOS = GetPhysicalEOS();
    WriteGruskBanner(qStream, "! Equation Of State !");
    qStream << "--equation.of.state\n"
            << "\t-name " << GruskEOSName(nEOS) << '\n'
            << "\t-type " << GetGruskTableEntry(GetGruskEOSKeywords(), nEOS) << '\n';

    WriteFileSections(qStream);
    WriteSystemSections(qStream);
    WriteMaterialSections(qStream);
    WriteSolveSection(qStream);
    // The Krylov options go with method 0 only, the same condition under which FindUnsafeInputText
    // checks their texts.
    if (GetInt("Numerical.Method", 0) == 0)
        WriteKrylovSection(qStream);
    return true;
}

void CGruskSolver::WriteFileSections(QTextStream& qStream) const
{
    WriteGruskBanner(qStream, "! Plot !");
    for (int n = 0; n < GetOutputCount(); ++n) {
        const QString sEntry = QString("Output.%1.").arg(GetOutputId(n));
        const QString sName = GetOutputName(n);
        // The blank line separates entries; the first one follows its banner directly.
        if (n > 0)
            qStream << '\n';
        // The entry's name serves twice, as the name and as the file prefix: an output "wall"
        // writes to "./plot/wall". Missing settings fall back to an interval of 200, position
        // stamp 1 and file format 0.
        qStream << "--plot\n"
                << "\t-name " << sName << '\n'
                << "\t-prefix ./plot/" << sName << '\n'
                << "\t-interval " << GetInt(sEntry + "WriteInterval", 200) << '\n'
                << "\t-" << GetGruskTableEntry(GetGruskPositionStampKeywords(), GetInt(sEntry + "PositionStamp", 1))
                << '\n'
                << "\t-" << GetGruskTableEntry(GetGruskOutputFileFormatKeywords(), GetInt(sEntry + "Type", 0))
                << '\n';
    }

    WriteGruskBanner(qStream, "! Logs !");
    for (int n = 0; n < GetLogCount(); ++n) {
        const QString sEntry = QString("Log.%1.").arg(GetLogId(n));
        const QString sName = GetLogName(n);
        if (n > 0)
            qStream << '\n';
        // Unlike plots and tables, a log takes its interval from a keyword list: the stored number
        // is an index into that list, not a count.
        qStream << "--log\n"
                << "\t-name " << sName << '\n'
                << "\t-prefix ./log/" << sName << '\n'
                << "\t-per " << GetGruskTableEntry(GetGruskLogIntervalKeywords(), GetInt(sEntry + "WriteInterval", 0))
                << '\n';
        if (GetBool(sEntry + "WriteToScreen", false))
            qStream << "\t-screen\n";
    }

    WriteGruskBanner(qStream, "! Table !");
    const QVector<int> qTypeValues = GetGruskTableTypeValues();
    for (int n = 0; n < GetTableCount(); ++n) {
        const QString sEntry = QString("Table.%1.").arg(GetTableId(n));
        const QString sName = GetTableName(n);
        const qint64 nType = GetTableType(n);
        if (n > 0)
            qStream << '\n';
        // The type keyword ends with a blank instead of a line end, because the points and the BC
        // name follow on the same line. Each of them adds its own trailing blank, and the line is
        // closed once at the end.
        qStream << "--table\n"
                << "\t-name " << sName << '\n'
                << "\t-prefix ./table/" << sName << '\n'
                << "\t-interval " << GetInt(sEntry + "WriteInterval", 200) << '\n'
                << "\t-" << GetGruskTableEntry(GetGruskPositionStampKeywords(), GetInt(sEntry + "PositionStamp", 1))
                << '\n'
                << "\t-" << GetGruskTableEntry(GetGruskTableShapeKeywords(), GetInt(sEntry + "Shape", 0)) << '\n'
                << "\t-" << GetGruskTableEntry(GetGruskTableTypeKeywords(), nType) << ' ';
        // A type outside the table has no value and writes the BC name only.
        const int nValue = nType >= 0 && nType < qTypeValues.size() ? qTypeValues[int(nType)] : -1;
        // Value 0 writes the points alone, 1 the points and then the BC name, and any other value
        // the BC name alone.
        if (nValue == 0 || nValue == 1)
            WriteTablePoints(n, qStream);
        if (nValue != 0)
            qStream << GetTableBCName(n) << ' ';
        qStream << '\n';
    }
}

void CGruskSolver::WriteTablePoints(int nTable, QTextStream& qStream) const
{
    const QString sEntry = QString("Table.%1.").arg(GetTableId(nTable));
    // The start point comes before the end point, and the numbers carry no axis names. A point is
    // therefore written only when all three of its "Exist" flags are set: with Y missing, X and Z
    // are left out as well.
    for (const char* szPoint : {"StartingPoint", "EndPoint"}) {
        const QString sPoint = QLatin1String(szPoint);
        bool bAll = true;
        for (const char* szAxis : {"X", "Y", "Z"})
            bAll = bAll && GetBool(sEntry + "Exist" + sPoint + szAxis, false);
        if (!bAll)
            continue;
        for (const char* szAxis : {"X", "Y", "Z"})
            qStream << GruskNumber(GetDouble(sEntry + sPoint + szAxis, 0)) << ' ';
    }
}

void CGruskSolver::WriteScopedOutputLines(const IVector3D& nScope, QTextStream& qStream) const
{
    // The order is plots, tables, logs. Each call tells whether its line needs an end, so a kind
    // without entries for this scope leaves no empty line. The first number of the scope is the
    // category: 0 a block, 2 the solve section, 3 energy, 4 gas, 5 decomposition, 6 grid movement.
    if (OutputScopes::WriteScopedEntryLines(*this, "Output", "plot", nScope, qStream))
        qStream << '\n';
    if (OutputScopes::WriteScopedEntryLines(*this, "Table", "table", nScope, qStream))
        qStream << '\n';
    if (OutputScopes::WriteScopedEntryLines(*this, "Log", "log", nScope, qStream))
        qStream << '\n';
}

void CGruskSolver::WriteSystemSections(QTextStream& qStream) const
{
    const double dConverge = GetStepsResConverge();
    const double dRelax = GetNumericalRelaxation();
    // The minus sign is written here, so the setting holds the value without it: a stored 6
    // becomes "-iteration.convergence -6".
    auto WriteConvergence = [&]() {
        if (dConverge != GruskUnset)
            qStream << "\t-iteration.convergence -" << GruskNumber(dConverge) << '\n';
    };
    auto WriteRelaxation = [&]() {
        if (dRelax != GruskUnset)
            qStream << "\t-relax " << GruskNumber(dRelax) << '\n';
    };

    // The energy equation is written for every simulation type; the systems after it need type 1.
    WriteGruskBanner(qStream, "! Ablation System !", 13);
    qStream << "--system\n"
            << "\t-name energy.eq\n"
            << "\t-type ablation.energy.eq\n";
    WriteScopedOutputLines(IVector3D(3, GruskAny, GruskAny), qStream);
    const QPair<const char*, const char*> qHeatKeys[] = {
        {"HeatTransfer.Kappa", "kappa"}, {"HeatTransfer.Rcp", "rcp"}, {"HeatTransfer.VolSource", "vol.source"}};
    // Each heat transfer value is optional by itself, so a block of settings with only
    // "HeatTransfer.Kappa" given writes just the "-kappa" line.
    for (const auto& q : qHeatKeys) {
        const double dValue = GetHeatTransfer(q.first);
        if (dValue != GruskUnset)
            qStream << "\t-" << q.second << ' ' << GruskNumber(dValue) << '\n';
    }
    WriteRelaxation();
    WriteConvergence();

    // Returning here also skips the grid movement system, so surface recession has no effect on
    // this section unless the type is 1.
    if (GetInt("Physical.SimulationType", 0) != 1)
        return;
    struct SSystem
    {
        const char* szName;
        const char* szType;
        qint64 nCategory;
    };
    // The last number is the category that picks the scoped output lines of the system. It is 5
    // for the first system and 4 for the second, so it does not follow the order of writing.
    const SSystem sSystems[] = {{"composition", "ablation.decomposition", 5}, {"gas.eq", "ablation.gas", 4}};
    for (const SSystem& s : sSystems) {
        WriteGruskBanner(qStream, "! Ablation System !", 21);
        qStream << "--system\n"
                << "\t-name " << s.szName << '\n'
                << "\t-type " << s.szType << '\n';
        WriteScopedOutputLines(IVector3D(s.nCategory, GruskAny, GruskAny), qStream);
        WriteRelaxation();
        WriteConvergence();
    }
    // Grid movement takes the convergence line but no relaxation line, even when a relaxation is
    // set.
    if (GetPhysicalSurfaceRecession()) {
        WriteGruskBanner(qStream, "! Ablation System !", 21);
        qStream << "--system\n"
                << "\t-name grid.movement\n"
                << "\t-type ablation.grid.movement\n";
        WriteScopedOutputLines(IVector3D(6, GruskAny, GruskAny), qStream);
        WriteConvergence();
    }
}

QVector<QStringList> CGruskSolver::GetWrittenComponents(int nMaterial) const
{
    // The check and the writer both take their components from here, so they agree on which ones
    // count.
    QVector<QStringList> qComponents;
    const QString sGroup = QString("Material.%1.AblationComponent").arg(GetMaterialId(nMaterial));
    const int nCount = OutputScopes::GetEntryCount(*this, sGroup);
    for (int n = 0; n < nCount; ++n) {
        const QStringList qFields = GetStringList(
            QString("%1.%2.ParameterList").arg(sGroup).arg(OutputScopes::GetEntryId(*this, sGroup, n)), QStringList());
        // The writer reads fields 0 to 6 without a size check and relies on exactly seven. A list
        // of nine is cut to its first seven, and a list of five is dropped whole.
        if (qFields.size() >= 7)
            qComponents << qFields.mid(0, 7);
    }
    return qComponents;
}

void CGruskSolver::WriteMaterialSections(QTextStream& qStream) const
{
    // WriteInputBody has already made sure that the simulation exists. Should the lookup give
    // null, only the "-uns" lines are missing.
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(GetInt("#SimulationId", -1));
    for (int n = 0; n < GetMaterialCount(); ++n) {
        const QString sMaterial = QString("Material.%1.").arg(GetMaterialId(n));
        WriteGruskBanner(qStream, "! Material !");
        qStream << "--material\n"
                << "\t-name " << GetString(sMaterial + "Name", QString()) << '\n';
        // The list holds item ids while the file needs the names of the blocks. An id that no
        // longer finds an item is passed over.
        for (qint64 nItemId : GetIntVector(sMaterial + "BlockList", {})) {
            if (const CItem* pItem = pSimulation ? pSimulation->FindItem(nItemId, -1) : nullptr)
                qStream << "\t-uns " << pItem->GetText(0) << '\n';
        }
        const QString sBTable = GetString(sMaterial + "BTable", QString());
        if (!sBTable.isEmpty())
            qStream << "\t-Btable " << sBTable << '\n';
        for (const QStringList& qFields : GetWrittenComponents(n)) {
            // Values are matched to labels by position, and an empty field drops its label too:
            // "1", "", "2" and four empty fields give "rv 1 A 2 component.end". An empty field
            // must therefore keep its place in the list.
            qStream << "\t-component ";
            for (int i = 0; i < 7; ++i)
                if (!qFields[i].isEmpty())
                    qStream << s_szGruskComponentLabels[i] << ' ' << qFields[i] << ' ';
            qStream << "component.end\n";
        }
        const QPair<const char*, const char*> qTables[] = {
            {"VirginTable", "virgin"}, {"CharTable", "char"}, {"GasTable", "gas"}};
        for (const auto& q : qTables) {
            const QString sValue = GetString(sMaterial + q.first, QString());
            if (!sValue.isEmpty())
                qStream << "\t-" << q.second << ' ' << sValue << '\n';
        }
        // The three getters run while the list is built; an unset result then leaves out its own
        // line only.
        const QPair<double, const char*> qNumbers[] = {
            {GetMaterialPermV(n), "perm.v"}, {GetMaterialPermC(n), "perm.c"}, {GetMaterialPorosity(n), "porosity"}};
        for (const auto& q : qNumbers)
            if (q.first != GruskUnset)
                qStream << "\t-" << q.second << ' ' << GruskNumber(q.first) << '\n';
    }
}

void CGruskSolver::WriteSolveSection(QTextStream& qStream) const
{
    const CStandardAtmosphere qAtmosphere;
    double dT = GetDouble("Flow.Temperature", 288);
    double dP = GetDouble("Flow.Pressure", 101325);
    // With the standard atmosphere in use, the temperature and pressure both come from the ISA
    // setting and the height, and the stored pair is ignored. Replacing them together keeps them
    // at the same state.
    if (GetBool("Flow.UseISA", false)) {
        dT = qAtmosphere.Temperature(GetFlowISA(), GetFlowHeight());
        dP = qAtmosphere.Pressure(GetFlowISA(), GetFlowHeight());
    }
    const qint64 nMethod = GetInt("Numerical.Method", 0);
    const qint64 nMarching = GetNumericalTimeMarching();

    WriteGruskBanner(qStream, "! Solve !");
    qStream << "--solve\n"
            << "\t-eos " << GruskEOSName(GetPhysicalEOS()) << '\n'
            << "\t-Ts " << GruskNumber(dT) << '\n'
            << "\t-Pg " << GruskNumber(dP) << '\n';
    // The velocity, length and area share the prefix "-reference." and are independent of each
    // other; the two moment vectors follow with option names of their own.
    const QPair<double, const char*> qReferences[] = {
        {GetRefVelocity(), "velocity"}, {GetRefLength(), "longitudinal"}, {GetRefArea(), "area"}};
    for (const auto& q : qReferences)
        if (q.first != GruskUnset)
            qStream << "\t-reference." << q.second << ' ' << GruskNumber(q.first) << '\n';
    const QString sLength = GruskVectorText(GetRefMomentLength());
    if (!sLength.isEmpty())
        qStream << "\t-reference.len " << sLength << '\n';
    const QString sPoint = GruskVectorText(GetRefMomentPoint());
    if (!sPoint.isEmpty())
        qStream << "\t-reference.point " << sPoint << '\n';
    // The word and the method's keyword are joined without a blank, so any separator between them
    // has to come from the keyword table.
    qStream << "\t-time.march " << (nMethod == 1 ? "explicit" : "implicit")
            << GetGruskTableEntry(GetGruskMethodKeywords(), nMethod) << '\n';
    // Marching 0 writes the iterations alone. Marching 1 also writes the step count and the time
    // step, by default "-iterations 1000" and "-unsteady 1000 0.1". Any other value writes neither
    // line.
    if (nMarching == 0 || nMarching == 1)
        qStream << "\t-iterations " << GetInt("Steps.IterationCount", 1000) << '\n';
    if (nMarching == 1)
        qStream << "\t-unsteady " << GetInt("Steps.StepCount", 1000) << ' '
                << GruskNumber(GetDouble("Steps.TimeStep", 0.1)) << '\n';
    const QString sSaveDirectory = GetString("Steps.SaveDirectory", QString());
    qStream << "\t-save " << GetInt("Steps.SaveCheckPointEvery", 200) << '\n'
            << "\t-save.path " << (sSaveDirectory.isEmpty() ? QString("./save/") : sSaveDirectory) << '\n';
    // This goes with the grid movement system of WriteSystemSections: type 0, or recession
    // switched off, writes "-no.recession" and no such system.
    if (GetInt("Physical.SimulationType", 0) == 0 || !GetPhysicalSurfaceRecession())
        qStream << "\t-no.recession\n";
    WriteScopedOutputLines(IVector3D(2, GruskAny, GruskAny), qStream);
}

void CGruskSolver::WriteKrylovSection(QTextStream& qStream) const
{
    // The absolute tolerance depends on this; the other options are written for all four systems
    // in any run.
    const bool bAblation = GetInt("Physical.SimulationType", 0) == 1;
    WriteGruskBanner(qStream, "! Krylov !");
    qStream << "--petsc\n";
    for (const SGruskKrylovSystem& s : s_sGruskKrylovSystems) {
        const QString sKey = QString("Numerical.Ablation_%1.").arg(QLatin1String(s.szKey));
        const QString sOption = QString("\t-sys_ablation_%1_").arg(QLatin1String(s.szKey));
        const QString sKsp = GetString(sKey + "KspTyp", QString());
        // An empty type or an unset number writes no option, which leaves the choice to the
        // solver.
        if (!sKsp.isEmpty())
            qStream << sOption << "ksp_type " << sKsp << '\n';
        const QString sPc = GetString(sKey + "PcType", QString());
        if (!sPc.isEmpty())
            qStream << sOption << "pc_type " << sPc << '\n';
        const double dRtol = GetDouble(sKey + "Rtol", GruskUnset);
        if (dRtol != GruskUnset)
            qStream << sOption << "ksp_rtol " << GruskNumber(dRtol) << '\n';
        // The iteration limit is read as a double so that it can be compared with the unset value
        // like the tolerance.
        const double dMaxIter = GetDouble(sKey + "MaxIter", GruskUnset);
        if (dMaxIter != GruskUnset)
            qStream << sOption << "ksp_max_it " << GruskNumber(dMaxIter) << '\n';
        // A run without ablation writes this for energy_eq alone, an ablation run for all four
        // systems. A tolerance this small practically never ends the iteration, so the relative
        // tolerance and the iteration limit decide.
        if (bAblation || !s.bAblationOnly)
            qStream << sOption << "ksp_atol " << GruskNumber(1e-100) << '\n';
    }
}
