#pragma once
// The grid-issue check after a simulation was read: while items of the
// simulation have a grid file that is missing or no longer matches, the
// issues dialog settles them with the user. The dialog lives above this
// folder and is installed at start-up; tests install a scripted resolver.
// Without one no issue is ever reported.

#include <QtGlobal>

#include <functional>

// Settles the issues of a simulation (id, whether to offer keeping items
// without grid display); false when issues remain because no dialog could
// be shown. An empty resolver removes the dialog.
using GridIssuesResolver = std::function<bool(qint64, bool)>;
void SetGridIssuesResolver(const GridIssuesResolver& fResolver);
// The resolver installed now; empty when none.
GridIssuesResolver GetGridIssuesResolver();

// Asks the installed resolver; true without one.
bool SettleGridIssues(qint64 nSimulationId, bool bShowDiscardDisplayButton);
