#pragma once
// Base masks selectables were given: through SetBaseMask, a "BaseMask"
// property written or read into a selectable's pack, and the mask of every
// selectable as it is registered.

#include <QtGlobal>

// Whether any selectable of this process was ever given this base mask
// (kept once set): a frame skips looking for a kind that never existed.
bool SelectableBaseMaskEverSet(qint64 nMask);
// Keeps that a selectable was given this base mask.
void NoteSelectableBaseMask(qint64 nMask);
