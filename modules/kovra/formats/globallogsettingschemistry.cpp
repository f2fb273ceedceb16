// The multi-component gas section: the chemistry settings of the Mulv add-on.
#include "modules/kovra/formats/globallogsettings.h"

#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"

namespace GlobalLogText {
namespace {

// Piece 1 of a text at "(", without ")": «trns.wilke (vis.blottner)».
QString ChemistryParenthesis(const QString& R)
{
    // Needs some text before the "(", if only a blank: empty pieces are dropped, so "(x)" alone
    // gives an empty result, as does a text without parentheses.
    return Without(Piece(R, "(", 1), ")");
}

// "Chem. mode (db) : Non-Equillibrium (air5.reac)".
void ReadChemistryMode(CSolver& qSolver, const QString& R)
{
    // The table search compares with lower-cased words, hence the lowering here. An unknown mode
    // returns before anything is written, so mode and file stay as they were.
    const QString M = Token(R, 0).trimmed().toLower();
    const auto v = FindLowerCaseValue(GetKovraChemicalKineticsValues(), GetKovraChemicalKineticsTexts(), M);
    if (!v)
        return;
    qSolver.WriteInt(QStringLiteral("Mulv.ChemicalKinetics"), *v);
    const QString F = Without(Token(R, 1).trimmed(), "()");
    // The parentheses mean different things by mode: a database path for 0, a reaction file for 1.
    // In mode 1 the word "cantera" is no file name, so the stored reaction file is kept.
    if (*v == 0)
        qSolver.WriteText(QStringLiteral("Mulv.FastEQDBPath"), F);
    else if (*v == 1 && F != QLatin1String("cantera"))
        qSolver.WriteText(QStringLiteral("Mulv.ReactionFile"), F);
}

// "Eq. constants : Park 90'": the reader's own names of the values 0 to 3.
void ReadChemistryEquilibrium(CSolver& qSolver, const QString& R)
{
    // Indexed by the option value, so the order of the names must not change. The match is exact
    // apart from outer blanks, including case and the apostrophe.
    static const QStringList s_qNames = {"Arrhenius", "Park 90'", "Gibbs (analytic)", "Gupta"};
    const QString sName = R.trimmed();
    if (const auto v = FindListedValue(GetKovraChemicalEquillibriumValues(), s_qNames,
                                       [&sName](const QString& w) { return w == sName; }))
        qSolver.WriteInt(QStringLiteral("Mulv.ChemicalEquillibrium"), *v);
}

// "Transport (db) : trns.wilke (vis.blottner)".
void ReadChemistryTransport(CSolver& qSolver, const QString& R)
{
    // The keyword table holds the names without their prefix: "trns.wilke" matches the keyword
    // "wilke", and "vis.blottner" below matches "blottner".
    const QString T = Token(R, 0);
    const auto v = FindListedValue(GetKovraTransportModelValues(), GetKovraTransportModelKeywords(),
                                   [&T](const QString& w) { return "trns." + w == T; });
    if (!v)
        return;
    qSolver.WriteInt(QStringLiteral("Mulv.TransportModel"), *v);
    const QString P = ChemistryParenthesis(R);
    // Model 2 takes the parentheses as a Cantera database file and model 1 as a viscosity model;
    // for other models they are ignored. Empty parentheses keep the file already set.
    if (*v == 2 && !P.isEmpty()) {
        qSolver.SetMulvCanteraDBFile(P);
    } else if (*v == 1) {
        if (const auto n = FindListedValue(GetKovraViscousModelValues(), GetKovraViscousModelKeywords(),
                                           [&P](const QString& w) { return "vis." + w == P; }))
            qSolver.WriteInt(QStringLiteral("Mulv.ViscousModel"), *n);
    }
}

// "Mass diffusion : constant Lewis (1.4)".
void ReadChemistryDiffusion(CSolver& qSolver, const QString& R)
{
    if (R.contains(QStringLiteral("constant Schmidt")))
        qSolver.SetMulvMassDiffusion(1);
    else if (R.contains(QStringLiteral("constant Lewis")))
        qSolver.SetMulvMassDiffusion(0);
    else if (R.contains(QStringLiteral("multi-component")))
        qSolver.SetMulvMassDiffusion(2);
    // The number is read independently of the kind, so " constant Lewis (1.4)" sets kind 0 and
    // value 1.4. Without a readable number the former value stays.
    double dValue = 0.0;
    if (ToNumber(ChemistryParenthesis(R), dValue))
        qSolver.WriteDouble(QStringLiteral("Mulv.MassDiffusionValue"), dValue);
}

// "Cantera (db) : cantera.split (mech.cti)".
void ReadChemistryCantera(CSolver& qSolver, const QString& R)
{
    // Replaces the preset 0 that was set at the start of the section. A line with neither word
    // leaves that 0 in place.
    if (R.contains(QStringLiteral("cantera.reac")))
        qSolver.SetMulvMCGPreset(6);
    else if (R.contains(QStringLiteral("cantera.split")))
        qSolver.SetMulvMCGPreset(7);
    // The transport line can set the same database file, so whichever of the two lines comes later
    // in the log decides.
    const QString sFile = ChemistryParenthesis(R);
    if (!sFile.isEmpty())
        qSolver.SetMulvCanteraDBFile(sFile);
}

} // namespace

// Sends each line to the reader for its heading, in log order. Headings must match in full, and a
// line with an unknown one is passed over.
bool ReadSettingsMCG(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    if (qSectionLines.isEmpty())
        return true;
    CSolver& qSolver = qSimulation.GetSolver();
    // Must come before the loop, because a Cantera line may raise the preset to 6 or 7 and a later
    // reset would lose that.
    qSolver.SetMulvMCGPreset(0);
    for (const QString& sLine : qSectionLines) {
        const QString L = Without(sLine, "#");
        const QString H = Piece(L, ":", 0).trimmed();
        // The value keeps its leading blank, which the token and parenthesis helpers tolerate.
        // "Eq. constants : Gupta" gives the heading "Eq. constants" and the value " Gupta".
        const QString R = Piece(L, ":", 1);
        if (H == QLatin1String("Chem. mode (db)"))
            ReadChemistryMode(qSolver, R);
        else if (H == QLatin1String("Eq. constants"))
            ReadChemistryEquilibrium(qSolver, R);
        else if (H == QLatin1String("Thermal mode"))
            qSolver.WriteInt(QStringLiteral("Mulv.ThermalRelaxation"),
                             Token(R, 0) == QLatin1String("equilibrium") ? 0 : 1);
        else if (H == QLatin1String("Transport (db)"))
            ReadChemistryTransport(qSolver, R);
        else if (H == QLatin1String("Mass diffusion"))
            ReadChemistryDiffusion(qSolver, R);
        else if (H == QLatin1String("Cantera (db)"))
            ReadChemistryCantera(qSolver, R);
        else if (L.trimmed() == QLatin1String("No chemical kinetics"))
            qSolver.WriteBool(QStringLiteral("Mulv.DisableChemicalKinetics"), true);
    }
    return true;
}

} // namespace GlobalLogText

// Forwards to the reader inside the namespace, where the line helpers can be used without a
// prefix.
bool ReadGlobalLogMCG(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    return GlobalLogText::ReadSettingsMCG(qSimulation, qSectionLines);
}
