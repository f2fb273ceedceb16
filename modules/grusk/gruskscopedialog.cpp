/*
 * Gives the shared scope dialog the Grusk categories, names, icons and help-file lists.
 */
#include "modules/grusk/gruskscopedialog.h"

#include "modules/grusk/gruskkeywords.h"
#include "modules/grusk/grusksimulation.h"

#include <QIcon>

const SUnsParameterVocabulary& GetGruskParameterVocabulary()
{
    // Built once and kept until the program ends, so the returned reference stays valid for every
    // dialog. In both text lists the position is the category, as with 2 for "Solver".
    static const SUnsParameterVocabulary s_sVocabulary(
        GruskParameterCategoryCount, GetGruskScopeCategoryTexts(),
        QStringList{QString(), QString(), "Solver", "Ablation Energy Eq System", "Ablation Gas System",
                    "Ablation Decomposition System", "Ablation Grid Movement System"},
        &GetGruskParameterCategoryIcon, &GetGruskPlotParameterKeywords, &GetGruskPlotParameterTexts,
        &GetGruskLogParameterKeywords, &GetGruskLogParameterTexts);
    return s_sVocabulary;
}

CGruskScopeDialog::CGruskScopeDialog(QWidget* pParent)
    : CUnsScopeDialog("CGruskScopeDialog", CGruskSimulation::ModuleId, GetGruskParameterVocabulary(), pParent)
{
}
