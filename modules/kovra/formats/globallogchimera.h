#pragma once
// Readers of the chimera and tricks blocks of the solver's global log
// ("global.log"). Each takes the lines of one section as the log frame cuts
// them out: the stored lines after the first line that contains the start
// marker, up to (not including) the next line that contains "#############",
// still with their "#" characters and blanks. A missing section is an empty
// list. None of them ever stops an import: all return true.
//
// Items "of the import" are those whose id lies above the simulation's
// item-id mark (ISimulation::GetItemIdOffset); they are found by the name
// the log knows them by (CKovraItem::GetAnalyzeName), the first match in
// item order winning.

#include <QStringList>

class CKovraSimulation;

// Section "## Chimera". Stores the global chimera settings ("Chimera." keys
// of the solver settings), the per-zone overrides ("1D." keys) and zone-pair
// settings ("2D.SurfaceCut.%1", "2D.InterpolationPriority.%1") of the zones
// of the import, and the kill/revive usage of zone envelopes, creating an
// envelope where none has the given corners. Always stores
// "Chimera.MinimizationPriority" = 5 (custom suitability weights).
bool ReadGlobalLogChimera(CKovraSimulation& qSimulation, const QStringList& qSectionLines);

// Section "## Chimera" again: the cut rules "do.not.cut.me.with" and
// "entity cut by" of the zones of the import, stored as "1D.CutByBodies" and
// excluded bodies ("2D.ExclusiveBodies.%1"). Here an item whose id equals
// the item-id mark counts as imported too. When a zone's two rules contradict
// each other and the main window exists, the terminal is shown and one
// warning line is appended to the simulation's output (at most one per
// call); without a main window nothing is reported.
bool ReadGlobalLogChimeraRules(CKovraSimulation& qSimulation, const QStringList& qSectionLines);

// Section "### Tricks": relaxation factors ("Numerical.MFSOR", "TurbSOR",
// "NEQSOR"), Delta-Q factors ("Numerical.DeltaQ...") and the cutoff bounds
// of the solution variables ("Cutoff.%1" as (lower, upper), 999999 for no
// bound).
bool ReadGlobalLogTricks(CKovraSimulation& qSimulation, const QStringList& qSectionLines);
