/*
 * Supplies the shared scope dialog with the Tirsa vocabulary, whose keyword lists are passed as
 * functions and not as copies.
 */
#include "modules/tirsa/tirsascopedialog.h"

#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsasimulation.h"

#include <QIcon>

const SUnsParameterVocabulary& GetTirsaParameterVocabulary()
{
    // Built on the first call and kept until the program ends, so references to it stay valid.
    static const SUnsParameterVocabulary s_sVocabulary(
        TirsaParameterCategoryCount, GetTirsaScopeCategoryTexts(),
        QStringList{QString(), QString(), "Solver", "Mean-Flow", "Turbulence"},
        &GetTirsaParameterCategoryIcon, &GetTirsaPlotParameterKeywords, &GetTirsaPlotParameterTexts,
        &GetTirsaLogParameterKeywords, &GetTirsaLogParameterTexts);
    return s_sVocabulary;
}

CTirsaScopeDialog::CTirsaScopeDialog(QWidget* pParent)
    : CUnsScopeDialog("CTirsaScopeDialog", CTirsaSimulation::ModuleId, GetTirsaParameterVocabulary(), pParent)
{
}
