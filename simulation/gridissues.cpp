#include "simulation/gridissues.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>

namespace {

GridIssuesDialogMaker& GridIssuesMaker()
{
    static GridIssuesDialogMaker s_fMaker;
    return s_fMaker;
}

} // namespace

void SetGridIssuesDialogMaker(const GridIssuesDialogMaker& fMaker)
{
    GridIssuesMaker() = fMaker;
}

void SettleGridIssues(qint64 nSimulationId, bool bShowDiscardDisplayButton)
{
    const GridIssuesDialogMaker& fMaker = GridIssuesMaker();
    if (!fMaker)
        return;
    // Cursors exist only in a GUI application (not in a console run).
    const bool bWaitCursor = qGuiApp && QApplication::overrideCursor() != nullptr;
    if (bWaitCursor) {
        QApplication::restoreOverrideCursor();
        QApplication::processEvents();
    }
    std::unique_ptr<IGridIssuesDialog> pDialog = fMaker();
    if (pDialog) {
        pDialog->SetSimulation(nSimulationId);
        if (bShowDiscardDisplayButton)
            pDialog->ShowDiscardDisplayButton();
        // A rejected dialog (closed by the user) comes back at once: it
        // cannot be left while an issue remains.
        while (!pDialog->CollectIssues(-1).isEmpty()) {
            if (pDialog->Exec())
                break;
            pDialog->Exec();
        }
    }
    if (bWaitCursor) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        QApplication::processEvents();
    }
}
