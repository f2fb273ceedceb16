#pragma once
// Base masks selectables were given (CSelectable::SetBaseMask).

#include <QtGlobal>

// Whether any selectable of this process was ever given this base mask
// (kept once set): a frame skips looking for a kind that never existed.
bool SelectableBaseMaskEverSet(qint64 nMask);
