#pragma once
// The grid-issue check after a simulation was read: while items of the
// simulation have a grid file that is missing or no longer matches, the
// issues dialog is shown modally until the user has settled them or accepts
// what is left. The dialog itself lives above this folder; it is made
// through a maker installed at start-up, and tests install a scripted one.
// Without a maker no issue is ever reported.

#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <memory>

class IGridIssuesDialog
{
public:
    virtual ~IGridIssuesDialog() = default;
    virtual void SetSimulation(qint64 nSimulationId) = 0;
    // Offers to keep items without grid display (the unstructured solvers).
    virtual void ShowDiscardDisplayButton() = 0;
    // The open issues of a kind (-1 any), empty when there are none.
    virtual QStringList CollectIssues(int nKind) = 0;
    // Runs the dialog modally; true when it was accepted.
    virtual bool Exec() = 0;
};

using GridIssuesDialogMaker = std::function<std::unique_ptr<IGridIssuesDialog>()>;
// An empty maker removes the dialog.
void SetGridIssuesDialogMaker(const GridIssuesDialogMaker& fMaker);

// Shows the dialog over the simulation while it has issues: an accepted
// dialog ends the check, a rejected one is shown once more at once and the
// issues are then collected again. The wait cursor of the caller, if any,
// is lifted while the dialog shows and set again afterwards.
void SettleGridIssues(qint64 nSimulationId, bool bShowDiscardDisplayButton);
