/*
 * Replaces the program's prompt while an object lives: the constructor swaps itself in and the
 * destructor puts the saved pointer back, so nested instances must end in the reverse order of
 * their creation. Messages, and the requests that write a line, go through WriteBatchLine, which
 * formats with FormatLine. Requests for files, colours, fonts, menus and names are declined
 * silently. Reference parameters for results are left untouched, so callers must go by the return
 * value.
 */
#include "core/batchprompt.h"

#include <QDialog>
#include <QLabel>

#include <cstdio>

namespace {

void WriteBatchLine(const QString& sTitle, const QString& sText)
{
    // The length passed on is that of the UTF-8 bytes, which can exceed the number of characters.
    const QByteArray qLine = (CBatchPrompt::FormatLine(sTitle, sText) + QLatin1Char('\n')).toUtf8();
    std::fwrite(qLine.constData(), 1, size_t(qLine.size()), stderr);
    std::fflush(stderr);
}

} // namespace

// The old prompt is read in the initializer, before the body installs this one; the other way
// round the object would save itself.
CBatchPrompt::CBatchPrompt()
    : m_pPrevious(UserPrompt())
{
    SetUserPrompt(this);
}

CBatchPrompt::~CBatchPrompt()
{
    SetUserPrompt(m_pPrevious);
}

QString CBatchPrompt::FormatLine(const QString& sTitle, const QString& sText)
{
    QString sFlat = sText;
    // Pairs go first: "a\r\nb" becomes "a b", while replacing the single characters first would
    // leave two blanks.
    sFlat.replace(QLatin1String("\r\n"), QLatin1String(" "));
    sFlat.replace(QLatin1Char('\n'), QLatin1Char(' '));
    sFlat.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return sTitle + QLatin1String(": ") + sFlat;
}

void CBatchPrompt::Information(const QString& sTitle, const QString& sText)
{
    WriteBatchLine(sTitle, sText);
}

void CBatchPrompt::Warning(const QString& sTitle, const QString& sText)
{
    WriteBatchLine(sTitle, sText);
}

void CBatchPrompt::Critical(const QString& sTitle, const QString& sText)
{
    WriteBatchLine(sTitle, sText);
}

bool CBatchPrompt::Question(const QString& sTitle, const QString& sText)
{
    WriteBatchLine(sTitle, sText);
    return false;
}

bool CBatchPrompt::GetText(const QString& sTitle, const QString& sLabel, QString&, bool)
{
    WriteBatchLine(sTitle, sLabel);
    return false;
}

// -1 is no position in the button list, so it cannot be taken for a choice of the first button, 0.
int CBatchPrompt::Choose(const QString& sTitle, const QString& sText, const QStringList&)
{
    WriteBatchLine(sTitle, sText);
    return -1;
}

QString CBatchPrompt::GetOpenFileName(const QString&, const QString&, const QString&)
{
    return QString();
}

QString CBatchPrompt::GetSaveFileName(const QString&, const QString&, const QString&)
{
    return QString();
}

QString CBatchPrompt::GetSaveFileNameWithFilter(const QString&, const QString&, const QString&, QString&)
{
    return QString();
}

QStringList CBatchPrompt::GetOpenFileNames(const QString&, const QString&, const QString&)
{
    return QStringList();
}

QString CBatchPrompt::GetExistingDirectory(const QString&, const QString&)
{
    return QString();
}

bool CBatchPrompt::GetDouble(const QString& sTitle, const QString& sLabel, double&, double, double, int)
{
    WriteBatchLine(sTitle, sLabel);
    return false;
}

bool CBatchPrompt::GetInteger(const QString& sTitle, const QString& sLabel, int&, int, int)
{
    WriteBatchLine(sTitle, sLabel);
    return false;
}

bool CBatchPrompt::GetColor(const QString&, QColor&)
{
    return false;
}

bool CBatchPrompt::GetFont(const QString&, QFont&)
{
    return false;
}

int CBatchPrompt::ChooseFromMenu(const QStringList&, const QPoint&)
{
    return -1;
}

QAction* CBatchPrompt::RunActionMenu(const QList<QAction*>&, const QPoint&)
{
    return nullptr;
}

bool CBatchPrompt::EditNames(const QString&, const QString&, QStringList&)
{
    return false;
}

QString CBatchPrompt::DialogText(const QDialog& qDialog)
{
    // The search is recursive, so labels inside nested group boxes or frames count too.
    QStringList qTexts;
    for (const QLabel* pLabel : qDialog.findChildren<QLabel*>()) {
        // What the window would show: labels that are not hidden (the
        // dialog itself is not shown yet) and hold text.
        const QString sText = pLabel->text().trimmed();
        if (!sText.isEmpty() && pLabel->isVisibleTo(&qDialog))
            qTexts << sText;
    }
    return qTexts.join(QLatin1Char(' '));
}

// The dialog is only read, never executed. The result -1 differs from both QDialog::Rejected (0)
// and QDialog::Accepted (1).
int CBatchPrompt::RunDialog(QDialog& qDialog)
{
    QString sText = DialogText(qDialog);
    if (sText.isEmpty())
        sText = QStringLiteral("not shown in batch mode");
    WriteBatchLine(qDialog.windowTitle(), sText);
    return -1;
}
