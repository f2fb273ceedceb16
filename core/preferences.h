#pragma once
// The user's preferences: one property pack, read with defaults, saved whole
// to the settings store (organisation "Tamrel", application "Orvik").

#include "core/datapack.h"

class CPreferences : public CDataPack
{
public:
    CPreferences();
    ~CPreferences() override;
    static CPreferences& Instance();
};
