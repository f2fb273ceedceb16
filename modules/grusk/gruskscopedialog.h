#pragma once
// The scope dialog of the Grusk solver dock: the shared chooser of a file's
// parameters per scope, with the Grusk categories (blocks, boundary
// conditions, the solve and the four ablation systems) and keyword lists.

#include "simulation/unstructured/unsscopedialog.h"

class CGruskScopeDialog : public CUnsScopeDialog
{
    Q_OBJECT
public:
    explicit CGruskScopeDialog(QWidget* pParent = nullptr);
};

// The Grusk categories, their names and icons, and the help file's lists.
const SUnsParameterVocabulary& GetGruskParameterVocabulary();
