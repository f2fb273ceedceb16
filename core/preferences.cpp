#include "core/preferences.h"

CPreferences::CPreferences() = default;
CPreferences::~CPreferences() = default;

CPreferences& CPreferences::Instance()
{
    static CPreferences s_qPreferences;
    return s_qPreferences;
}
