#pragma once
// The PLOT3D road of the main window as the end-to-end tests take it: the
// module's action among the window's simulation buttons, and a script for
// the module's dialogs that chooses the given files (a grid file, then
// optionally its Q file), keeps the first block and presses OK. Header only.
#include "docks/listdialog.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3ddialog.h"

#include <QAction>
#include <QStringList>
#include <QToolButton>

namespace Plot3DWindow {

// The window's "PLOT3D" action; null when the module offers none.
inline QAction* Plot3DAction(CMainWindow& qWindow)
{
    for (QToolButton* pButton : {qWindow.GetNewButton(), qWindow.GetAnalyzeButton()})
        for (QAction* pAction : pButton ? pButton->actions() : QList<QAction*>())
            if (pAction->text() == "PLOT3D")
                return pAction;
    return nullptr;
}

// Installs the dialog hooks for its lifetime. The files are taken in order;
// what is left of them after the dialogs ran is in m_qFiles.
class CDialogScript
{
public:
    CDialogScript(const QStringList& qFiles, bool bWithQFile) : m_qFiles(qFiles)
    {
        CPlot3DDialog::SetFileChooser([this](const QString&, const QString&, const QString&) {
            return m_qFiles.isEmpty() ? QString() : m_qFiles.takeFirst();
        });
        CListDialog::SetRunHook([](CListDialog& qDialog) {
            qDialog.SetSelectedRows({0});
            qDialog.on_m_pOKB_clicked();
            return int(QDialog::Accepted);
        });
        CPlot3DDialog::SetRunHook([bWithQFile](CPlot3DDialog& qDialog) {
            qDialog.SlotPushButtonClicked(QPoint(0, -1), 0);
            if (bWithQFile)
                qDialog.SlotPushButtonClicked(QPoint(1, 1), 1);
            qDialog.on_m_pOKB_clicked();
            return qDialog.result();
        });
    }
    ~CDialogScript()
    {
        CPlot3DDialog::SetRunHook({});
        CPlot3DDialog::SetFileChooser({});
        CListDialog::SetRunHook({});
    }
    CDialogScript(const CDialogScript&) = delete;
    CDialogScript& operator=(const CDialogScript&) = delete;

    QStringList m_qFiles;
};

} // namespace Plot3DWindow
