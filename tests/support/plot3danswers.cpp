/*
 * Installs class-wide hooks on the two dialogs so that they run without a user, and clears them
 * again on destruction. The presses in the run hook must follow the order of the file list, since
 * the chooser hands out paths from the front.
 */
#include "support/plot3danswers.h"

#include "docks/listdialog.h"
#include "modules/plot3d/plot3ddialog.h"

#include <QCheckBox>
#include <QPoint>

CPlot3DDialogAnswers::CPlot3DDialogAnswers(const QStringList& qFiles, bool bTransient) : m_qRemaining(qFiles)
{
    // Holds a pointer to this object, which the destructor's reset keeps from dangling. A list
    // that has run out answers with an empty string.
    CPlot3DDialog::SetFileChooser([this](const QString&, const QString&, const QString&) {
        return m_qRemaining.isEmpty() ? QString() : m_qRemaining.takeFirst();
    });
    CListDialog::SetRunHook([](CListDialog& qDialog) {
        qDialog.SetSelectedRows({0});
        qDialog.on_m_pOKB_clicked();
        return int(QDialog::Accepted);
    });
    // Counted from the whole list: two files give true here and false for the function.
    const bool bSolution = qFiles.size() > 1;
    const bool bFunction = qFiles.size() > 2;
    CPlot3DDialog::SetRunHook([bSolution, bFunction, bTransient](CPlot3DDialog& qDialog) {
        qDialog.SlotPushButtonClicked(QPoint(0, -1), 0);
        if (bSolution)
            qDialog.SlotPushButtonClicked(QPoint(1, 1), 1);
        if (bFunction)
            qDialog.SlotPushButtonClicked(QPoint(2, -1), 0);
        if (bTransient && !qDialog.GetTransientCheckBox()->isHidden())
            qDialog.GetTransientCheckBox()->setChecked(true);
        qDialog.on_m_pOKB_clicked();
        return qDialog.result();
    });
}

CPlot3DDialogAnswers::~CPlot3DDialogAnswers()
{
    CPlot3DDialog::SetRunHook({});
    CPlot3DDialog::SetFileChooser({});
    CListDialog::SetRunHook({});
}
