/*
 * Holds one process-wide resolver, which the setter replaces and the check calls.
 */
#include "simulation/gridissues.h"

namespace {

GridIssuesResolver& InstalledGridIssuesResolver()
{
    static GridIssuesResolver s_fResolver;
    return s_fResolver;
}

} // namespace

void SetGridIssuesResolver(const GridIssuesResolver& fResolver)
{
    InstalledGridIssuesResolver() = fResolver;
}

GridIssuesResolver GetGridIssuesResolver()
{
    return InstalledGridIssuesResolver();
}

bool SettleGridIssues(qint64 nSimulationId, bool bShowDiscardDisplayButton)
{
    const GridIssuesResolver& fResolver = InstalledGridIssuesResolver();
    // The emptiness test comes first because calling an empty std::function throws
    // std::bad_function_call.
    return !fResolver || fResolver(nSimulationId, bShowDiscardDisplayButton);
}
