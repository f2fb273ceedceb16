/*
 * Fills the about box once, in the constructor, from the build's version macro and from the OpenGL
 * details of the active view.
 */
#include "docks/aboutdialog.h"

#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/widgetmanager.h"
#include "orvikversion.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "ui_aboutdialog.h"

CAboutDialog::CAboutDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CAboutDialog)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    // One substitution, so that a percent sign in an argument stays as it is.
    m_pUi->m_pOrvikVersionT->setText(QString("%1 version %2 (IO %3)").arg("Orvik", GetVersionText(), "2.9"));

    QString sSystem;
    // Each link can be missing: the main window, an active viewer or its drawer. The tests stop at
    // the first null, and the system field is then left blank instead of the dialog failing to
    // open.
    auto* pMainWindow = qobject_cast<CMainWindow*>(CWidgetManager::Instance()->GetWidget(1));
    COglViewer* pViewer = pMainWindow ? pMainWindow->GetActiveViewer() : nullptr;
    if (pViewer && pViewer->GetDrawer())
        sSystem = pViewer->GetDrawer()->GetSystemInfo();
    m_pUi->m_pCompatibleT->setText(sSystem);
}

CAboutDialog::~CAboutDialog()
{
    delete m_pUi;
}

QString CAboutDialog::GetVersionText()
{
    return QStringLiteral(ORVIK_VERSION_TEXT);
}

void CAboutDialog::on_m_pCloseB_clicked()
{
    accept();
}
