#pragma once
// The prompt of batch commands that run no event loop and have nobody to
// answer: every message goes to standard error as one line "Title: text",
// every question is answered as Cancel or No would answer it, and no dialog
// is shown. It is in force for its lifetime and then restores the prompt it
// replaced.
#include "core/userprompt.h"

class CBatchPrompt final : public IUserPrompt
{
public:
    CBatchPrompt();
    ~CBatchPrompt() override;
    CBatchPrompt(const CBatchPrompt&) = delete;
    CBatchPrompt& operator=(const CBatchPrompt&) = delete;

    void Information(const QString& sTitle, const QString& sText) override;
    void Warning(const QString& sTitle, const QString& sText) override;
    void Critical(const QString& sTitle, const QString& sText) override;
    bool Question(const QString& sTitle, const QString& sText) override;
    bool GetText(const QString& sTitle, const QString& sLabel, QString& sText, bool bMasked) override;
    int Choose(const QString& sTitle, const QString& sText, const QStringList& qButtons) override;
    QString GetOpenFileName(const QString& sCaption, const QString& sDirectory, const QString& sFilter) override;
    QString GetSaveFileName(const QString& sCaption, const QString& sDirectory, const QString& sFilter) override;
    QString GetSaveFileNameWithFilter(const QString& sCaption, const QString& sDirectory, const QString& sFilter,
                                      QString& sSelectedFilter) override;
    QStringList GetOpenFileNames(const QString& sCaption, const QString& sDirectory, const QString& sFilter) override;
    QString GetExistingDirectory(const QString& sCaption, const QString& sDirectory) override;
    bool GetDouble(const QString& sTitle, const QString& sLabel, double& dValue, double dMin, double dMax,
                   int nDecimals) override;
    bool GetInteger(const QString& sTitle, const QString& sLabel, int& nValue, int nMin, int nMax) override;
    bool GetColor(const QString& sTitle, QColor& qColor) override;
    bool GetFont(const QString& sTitle, QFont& qFont) override;
    int ChooseFromMenu(const QStringList& qEntries, const QPoint& qGlobalPosition) override;
    QAction* RunActionMenu(const QList<QAction*>& qActions, const QPoint& qGlobalPosition) override;
    bool EditNames(const QString& sTitle, const QString& sHeadline, QStringList& qNames) override;
    int RunDialog(QDialog& qDialog) override;
    // No box: the work goes on to its end.
    bool ReportProgress(const QString&, const QString&, qint64, qint64) override { return true; }
    bool ReportWait(const QString&, const QString&, qint64, qint64) override { return true; }
    bool ReportPoolWait(const QString&, const QString&, qint64, qint64) override { return true; }

    // The line a message becomes: "Title: text", line breaks of the text
    // turned into blanks.
    static QString FormatLine(const QString& sTitle, const QString& sText);
    // What a dialog says: the texts of its labels that are not hidden, in
    // the order of the dialog's children, joined by blanks. A dialog that
    // batch mode cannot show is written as "Title: text" with this text
    // ("not shown in batch mode" when it has none).
    static QString DialogText(const QDialog& qDialog);

private:
    IUserPrompt* m_pPrevious;
};
