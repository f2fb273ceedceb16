// The far-field section (free-stream state and chemistry components) and the
// files-and-folders section (save, backup, chimera and wall-distance files).
#include "modules/kovra/formats/globallogsettings.h"

#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"

namespace GlobalLogText {
namespace {

// One row ties a label of the log to a solver key and to the default handed over with the value
// when it is stored.
struct SFarFieldLabel
{
    const char* szLabel;
    const char* szKey;
    double dDefault;
};

// Labels are matched exactly and with their case, so "T" and "Tv", or "p", "pg" and "pv", do not
// catch each other. The order of the rows does not matter as long as the labels stay unique.
const SFarFieldLabel s_aFarFieldLabels[] = {
    {"q", "Flow.DynamicPressure", KovraNotSet}, {"p", "Flow.Pressure", 101325},
    {"T", "Flow.Temperature", 288},             {"u", "Flow.UVW0", 0},
    {"v", "Flow.UVW1", 0},                      {"w", "Flow.UVW2", 0},
    {"mach", "Flow.Mach", 0.4},                 {"pg", "Flow.GasFraction", 0},
    {"pv", "Flow.VaporFraction", 0},            {"Tv", "Mulv.VibTemperature", KovraNotSet},
    {"mt", "Turb.TurbViscousity", KovraNotSet}, {"ti", "Turb.TurbIntensity", KovraNotSet},
};

// «cY : N2 O2*» with the fractions on the next line («77.0% 23.0%»): every
// name known and every fraction a number, or nothing changes.
void ReadFarFieldComponents(CSolver& qSolver, const QString& L, const QString& sNext)
{
    const QStringList qNames = Tokens(Piece(L, ":", 1).trimmed());
    // The percent signs go but the numbers are not scaled: «77.0% 23.0%» is stored as 77 and 23,
    // not as 0.77 and 0.23.
    const QStringList qValues = Tokens(Without(sNext, "#%"));
    // Names and fractions are paired by position, so unequal counts cannot be matched up. This
    // also covers a "cY" line with names but no line after it.
    if (qNames.size() != qValues.size())
        return;
    const QStringList& qComponents = GetMulvComponentList();
    // Everything is collected here first and written in the second loop. An unknown name in the
    // last place can then still return with the old mixture intact.
    QVector<qint64> qIndexes;
    QVector<double> qFractions;
    qint64 nMarked = -1;
    for (int i = 0; i < qNames.size(); ++i) {
        const int nIndex = qComponents.indexOf(Without(qNames.at(i), "*"));
        double dFraction = 0.0;
        if (nIndex < 0 || !ToNumber(qValues.at(i), dFraction))
            return;
        // The star marks the dominant component; should several names carry one, the last counts.
        if (qNames.at(i).contains(QLatin1Char('*')))
            nMarked = nIndex;
        qIndexes << nIndex;
        qFractions << dFraction;
    }
    // The old active set has to go first, since the loop below just switches components on and
    // would otherwise add to the previous mixture.
    qSolver.RemovePack(QStringLiteral("Mulv.Active"));
    qSolver.SetMulvDominantComponent(-1);
    for (int i = 0; i < qIndexes.size(); ++i) {
        qSolver.SetMulvComponentActive(qIndexes.at(i), true);
        qSolver.SetMulvComponentFraction(qIndexes.at(i), qFractions.at(i));
    }
    // The star outranks the order and the size of the fractions: in «N2 O2*» with 77 and 23, O2
    // becomes dominant. Without a star it is the first name, and with no names at all the -1 from
    // above stays.
    if (nMarked >= 0)
        qSolver.SetMulvDominantComponent(nMarked);
    else if (!qIndexes.isEmpty())
        qSolver.SetMulvDominantComponent(qIndexes.first());
}

} // namespace

bool ReadSettingsFarField(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    // An absent section leaves the solver alone, including the entry setting written below.
    if (qSectionLines.isEmpty())
        return true;
    CSolver& qSolver = qSimulation.GetSolver();
    qSolver.WriteInt(QStringLiteral("Flow.Entry"), 0);
    for (int nLine = 0; nLine < qSectionLines.size(); ++nLine) {
        const QString L = Without(qSectionLines.at(nLine), "#");
        const QString sLabel = Piece(L, ":", 0).trimmed();
        if (sLabel == QLatin1String("cY")) {
            // The fractions stand on the following line. value() gives an empty string if there is
            // none, which the count check then rejects.
            ReadFarFieldComponents(qSolver, L, qSectionLines.value(nLine + 1));
            continue;
        }
        for (const SFarFieldLabel& s : s_aFarFieldLabels) {
            if (sLabel != QLatin1String(s.szLabel))
                continue;
            double dValue = 0.0;
            // Just the first word after the colon is read, so a unit or a remark behind the number
            // is ignored. An unreadable number keeps the stored value.
            if (ToNumber(Token(Piece(L, ":", 1), 0), dValue))
                qSolver.SetDouble(QLatin1String(s.szKey), dValue, s.dDefault);
            break;
        }
    }
    return true;
}

// Handles each line by itself, so the order of lines matters only where two write the same key;
// then the later one stays. The result is true even if nothing was recognised.
bool ReadSettingsFilesAndFolders(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    CSolver& qSolver = qSimulation.GetSolver();
    for (const QString& sLine : qSectionLines) {
        const QString L = Without(sLine, "#");
        const QString H = Piece(L, ":", 0).trimmed();
        const QString R = Piece(L, ":", 1);
        qint64 n = 0;
        if (H.startsWith(QLatin1String("save."))) {
            if (ToInteger(Token(R, 0), n)) {
                qSolver.WriteInt(QStringLiteral("Steps.SaveEvery"), n);
                // The overwrite choice is part of the heading, not of the value, and is stored
                // only together with a readable interval.
                qSolver.WriteBool(QStringLiteral("Steps.SaveOverwrite"), H.contains(QStringLiteral("overwrite")));
            }
        } else if (H == QLatin1String("backup")) {
            const QStringList qTokens = Tokens(R);
            if (!qTokens.isEmpty() && ToInteger(qTokens.last(), n))
                qSolver.WriteInt(QStringLiteral("Steps.BackupAmount"), n);
        } else if (H == QLatin1String("chimera") || H.contains(QStringLiteral("wall.distance"))) {
            // The word "save" before or after the arrow selects the save key; any other line of
            // this kind is taken as a load path.
            const bool bSave = Tokens(R).contains(QStringLiteral("save"));
            QString c = R;
            c.replace(QStringLiteral("->"), QStringLiteral("#"));
            const QString sPath = Piece(c, "#", 1).trimmed();
            // A line without a path after "->" keeps the path stored before.
            if (sPath.isEmpty())
                continue;
            const bool bChimera = H == QLatin1String("chimera");
            qSolver.WriteText(bChimera ? (bSave ? QStringLiteral("Chimera.ChimeraSave")
                                                : QStringLiteral("Chimera.ChimeraLoad"))
                                       : (bSave ? QStringLiteral("Chimera.WallDistanceSave")
                                                : QStringLiteral("Chimera.WallDistanceLoad")),
                              sPath);
        }
    }
    return true;
}

} // namespace GlobalLogText

bool ReadGlobalLogFarField(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    return GlobalLogText::ReadSettingsFarField(qSimulation, qSectionLines);
}

bool ReadGlobalLogFilesAndFolders(CKovraSimulation& qSimulation, const QStringList& qSectionLines)
{
    return GlobalLogText::ReadSettingsFilesAndFolders(qSimulation, qSectionLines);
}
