#include "core/userprompt.h"

#include <QApplication>
#include <QDebug>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>

#include <atomic>

namespace {

bool CanShowWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr
        && QThread::currentThread() == QCoreApplication::instance()->thread();
}

class CWidgetPrompt final : public IUserPrompt
{
public:
    void Information(const QString& sTitle, const QString& sText) override
    {
        if (CanShowWidgets())
            QMessageBox::information(QApplication::activeWindow(), sTitle, sText);
        else
            qInfo().noquote() << sTitle + ":" << sText;
    }
    void Warning(const QString& sTitle, const QString& sText) override
    {
        if (CanShowWidgets())
            QMessageBox::warning(QApplication::activeWindow(), sTitle, sText);
        else
            qWarning().noquote() << sTitle + ":" << sText;
    }
    void Critical(const QString& sTitle, const QString& sText) override
    {
        if (CanShowWidgets())
            QMessageBox::critical(QApplication::activeWindow(), sTitle, sText);
        else
            qCritical().noquote() << sTitle + ":" << sText;
    }
    bool Question(const QString& sTitle, const QString& sText) override
    {
        if (!CanShowWidgets()) {
            qWarning().noquote() << sTitle + ":" << sText << "(answered No)";
            return false;
        }
        return QMessageBox::question(QApplication::activeWindow(), sTitle, sText,
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    }
    bool GetText(const QString& sTitle, const QString& sLabel, QString& sText, bool bMasked) override
    {
        if (!CanShowWidgets())
            return false;
        bool bOk = false;
        const QString s = QInputDialog::getText(QApplication::activeWindow(), sTitle, sLabel,
                                                bMasked ? QLineEdit::Password : QLineEdit::Normal,
                                                bMasked ? QString() : sText, &bOk);
        if (bOk)
            sText = s;
        return bOk;
    }
};

CWidgetPrompt g_qDefaultPrompt;
std::atomic<IUserPrompt*> g_pPrompt{nullptr};

} // namespace

IUserPrompt* UserPrompt()
{
    IUserPrompt* p = g_pPrompt.load();
    return p ? p : &g_qDefaultPrompt;
}

void SetUserPrompt(IUserPrompt* pPrompt)
{
    g_pPrompt.store(pPrompt);
}
