// The main window's actions that open one of the common dialogs.
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/aboutdialog.h"
#include "docks/anglelimitdialog.h"
#include "docks/preferencesdialog.h"
#include "mainwindow/mainwindow.h"

// Each dialog lives on the stack for one RunDialog call; only the preferences dialog's result is
// used.
void CMainWindow::SlotAbout()
{
    CAboutDialog qDialog(this);
    UserPrompt()->RunDialog(qDialog);
}

void CMainWindow::SlotAngleLimit()
{
    CAngleLimitDialog qDialog(nullptr);
    UserPrompt()->RunDialog(qDialog);
}

void CMainWindow::SlotPreferences()
{
    // Copied before the dialog can edit anything: SlotUpdatePreferences compares theme and line
    // thickness with this copy to detect a change.
    if (m_pPreferences)
        *m_pPreferences = CPreferences::Instance();
    CPreferencesDialog qDialog(nullptr);
    if (UserPrompt()->RunDialog(qDialog) == QDialog::Accepted)
        SlotUpdatePreferences();
}
