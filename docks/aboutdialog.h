#pragma once
// The application's about box: the program and maker logos, the program
// name with the build's version and the IO version, the OpenGL information
// of the active 3-D view, and the maker's notice. Texts are fixed when it is
// built.

#include <QDialog>

namespace Ui {
class CAboutDialog;
}

class CAboutDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDialog(QWidget* pParent = nullptr);
    ~CAboutDialog() override;

    // The build's version text: release, commits since it, commit id.
    static QString GetVersionText();

private slots:
    void on_m_pCloseB_clicked();

private:
    Ui::CAboutDialog* m_pUi = nullptr;
};
