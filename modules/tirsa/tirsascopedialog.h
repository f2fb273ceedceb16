#pragma once
// The scope dialog of the Tirsa solver dock: the shared chooser of a file's
// parameters per scope, with the Tirsa categories and keyword lists.

#include "simulation/unstructured/unsscopedialog.h"

class CTirsaScopeDialog : public CUnsScopeDialog
{
    Q_OBJECT
public:
    explicit CTirsaScopeDialog(QWidget* pParent = nullptr);
};

// The Tirsa categories, their names and icons, and the help file's lists.
const SUnsParameterVocabulary& GetTirsaParameterVocabulary();
