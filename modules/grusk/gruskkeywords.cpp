/*
 * Maps the small integers a Grusk simulation stores to texts, input keywords, offered values and
 * icons, and holds the parameter lists of the help file. The mappings are fixed data; the position
 * in a text or keyword list is normally the stored value, and GetGruskTableEntry reads by it. The
 * help lists sit in one shared object that LoadGruskHelpFileFrom fills and the plot and log
 * accessors read, so loading has to come first for them to have content.
 */
#include "modules/grusk/gruskkeywords.h"

#include "simulation/unstructured/helpparameters.h"

#include <QIcon>

namespace {

// The index is the category number, which the icons, scope texts and help lists share, so moving
// an entry means changing those in step.
const char* const s_szGruskSections[GruskParameterCategoryCount] = {
    "--uns", "--bc", "--solve", "ablation.energy.eq", "ablation.gas", "ablation.decomposition",
    "ablation.grid.movement"};

// The empty fifth text belongs to value 4; GetGruskBCTypeKeywords stops at 3.
const QStringList s_qGruskBCTypeTexts{"Wall", "Axis", "Symmetry", "2D", QString()};
const QStringList s_qGruskBCSubTypeTexts{QString(), "Temperature", "Heat Flux", "Convection", "Robin", "Radiation"};

} // namespace

QStringList GetGruskParameterCategoryKeywords(int nCategory)
{
    if (nCategory < 0 || nCategory >= GruskParameterCategoryCount)
        return {};
    return {QString::fromLatin1(s_szGruskSections[nCategory])};
}

int FindGruskParameterCategory(const QString& sSection)
{
    // The match is exact and case-sensitive: "--bc" fails at 0 and returns 1, while "bc" runs
    // through to 7.
    for (int n = 0; n < GruskParameterCategoryCount; ++n)
        if (GetGruskParameterCategoryKeywords(n).contains(sSection))
            return n;
    return GruskParameterCategoryCount;
}

QStringList GetGruskScopeCategoryTexts()
{
    return {"Blocks", "Boundary Condition", "Solve", "Ablation Energy Eq", "Ablation Gas", "Ablation Decomposition",
            "Ablation Grid Movement"};
}

QIcon GetGruskParameterCategoryIcon(int nCategory)
{
    switch (nCategory) {
    case 0:
        return QIcon(":/Icons/zone.ico");
    case 1:
        return QIcon(":/Icons/boundary.ico");
    case 2:
        return QIcon(":/Icons/solver.png");
    case 3:
    case 4:
    case 5:
    case 6:
        return QIcon(":/Icons/flow.png");
    default:
        return QIcon();
    }
}

const QStringList& GetGruskBCTypeTexts() { return s_qGruskBCTypeTexts; }
const QStringList& GetGruskBCSubTypeTexts() { return s_qGruskBCSubTypeTexts; }
QStringList GetGruskBCTypeKeywords() { return {"solid.wall", "axis", "symmetry", "2d"}; }
QVector<int> GetGruskBCTypeValues() { return {0, 1, 2, 3}; }
QVector<int> GetGruskBCSubTypeValues(int nType)
{
    // Only a wall (0) has sub-types; sub-type 0 is not offered, though the text list holds an
    // empty entry for it.
    return nType == 0 ? QVector<int>{1, 2, 3, 4, 5} : QVector<int>();
}

QStringList GetGruskEOSTexts() { return {"Ablation"}; }
QStringList GetGruskEOSKeywords() { return {"eos.ablation"}; }
QVector<int> GetGruskEOSValues() { return {0}; }
QStringList GetGruskSimulationTypeTexts(bool bAblation)
{
    // Pairs with GetGruskTimeMarchingValues by position, not by value: with bAblation the entry at
    // index 0 is "Unsteady" and its value is 1, so index 1 would lie outside this list.
    return bAblation ? QStringList{"Unsteady"} : QStringList{"Steady State", "Unsteady"};
}
QVector<int> GetGruskTimeMarchingValues(bool bAblation)
{
    return bAblation ? QVector<int>{1} : QVector<int>{0, 1};
}
QStringList GetGruskMethodTexts() { return {"Implicit (Krylov)", "Explicit"}; }
QStringList GetGruskMethodKeywords() { return {".petsc", ".euler"}; }
QVector<int> GetGruskMethodValues() { return {0, 1}; }
QStringList GetGruskPositionStampKeywords() { return {"sequential", "overwrite"}; }
QStringList GetGruskOutputFileFormatTexts() { return {"CGNS", "ORVIK"}; }
QStringList GetGruskOutputFileFormatKeywords() { return {"cgns", "orvik"}; }
QVector<int> GetGruskOutputFileFormatValues() { return {0, 1}; }
QStringList GetGruskLogIntervalKeywords() { return {"iter", "step", "pos"}; }
QStringList GetGruskTableShapeKeywords() { return {"vertical", "horizontal"}; }
QStringList GetGruskTableTypeKeywords() { return {"ray", "plane.bc", "bc"}; }
QVector<int> GetGruskTableTypeValues() { return {0, 1, 2}; }

QString GetGruskTableEntry(const QStringList& qList, qint64 nValue)
{
    return HelpParameters::ListEntry(qList, nValue);
}

namespace {

SHelpParameterLists& GruskHelpLists()
{
    // Built on the first call, so it does not depend on the start-up order of other static
    // objects.
    static SHelpParameterLists s_sLists(GruskParameterCategoryCount);
    return s_sLists;
}

} // namespace

QStringList& GetGruskPlotParameterKeywords(int nCategory)
{
    return HelpParameters::CategoryList(GruskHelpLists().m_qPlotKeywords, nCategory);
}

QStringList& GetGruskPlotParameterTexts(int nCategory)
{
    return HelpParameters::CategoryList(GruskHelpLists().m_qPlotTexts, nCategory);
}

QStringList& GetGruskLogParameterKeywords(int nCategory)
{
    return HelpParameters::CategoryList(GruskHelpLists().m_qLogKeywords, nCategory);
}

QStringList& GetGruskLogParameterTexts(int nCategory)
{
    return HelpParameters::CategoryList(GruskHelpLists().m_qLogTexts, nCategory);
}

void LoadGruskHelpFile()
{
    LoadGruskHelpFileFrom(":/modules/grusk/files/grusk_help_file.txt");
}

bool LoadGruskHelpFileFrom(const QString& sFileName)
{
    QVector<QStringList> qSections;
    // Appending in category order keeps section n at index n, the same index the lists use.
    for (int n = 0; n < GruskParameterCategoryCount; ++n)
        qSections << GetGruskParameterCategoryKeywords(n);
    return HelpParameters::LoadHelpFile(sFileName, qSections, GruskHelpLists());
}
