#pragma once
// The parameter lists that the unstructured solvers' keyword help texts fill:
// per parameter category, the plot keywords with their descriptions and the
// log keywords with theirs. The help text is line based, each line trimmed
// first: "#" a comment; "[name]" a section, which picks the first category
// whose section names hold it (or none) and closes the open block; "{name}"
// a block, "-plot" or "-log", any other name closing the block; "<keyword>
// description" an entry of the open block of the current category. A
// keyword is kept once per list, with its first description; loading a
// text again adds nothing new.

#include <QStringList>
#include <QVector>

class QIODevice;

struct SHelpParameterLists
{
    explicit SHelpParameterLists(int nCategoryCount = 0);

    int GetCategoryCount() const { return m_qPlotKeywords.size(); }

    QVector<QStringList> m_qPlotKeywords;
    QVector<QStringList> m_qPlotTexts;
    QVector<QStringList> m_qLogKeywords;
    QVector<QStringList> m_qLogTexts;
};

namespace HelpParameters {

// Reads the text of the device, which must be open, into the lists;
// qSectionNames holds each category's section names.
void ReadHelpText(QIODevice& qDevice, const QVector<QStringList>& qSectionNames, SHelpParameterLists& sLists);
// Opens the file (a resource path too) and reads it; false, with the lists
// as they were, when it cannot be opened.
bool LoadHelpFile(const QString& sFileName, const QVector<QStringList>& qSectionNames, SHelpParameterLists& sLists);

// The list of a category; any other category reads an empty list that
// stays empty.
QStringList& CategoryList(QVector<QStringList>& qLists, int nCategory);
// Entry nValue of a text or keyword list indexed by value; empty outside it.
QString ListEntry(const QStringList& qList, qint64 nValue);

// The names between the leading marker and the first closing mark ("[" "]",
// "{" "}", "<" ">"): the text before the first closing mark (the whole line
// without one), every opening mark removed, not trimmed.
QString TakeMarkedName(const QString& sLine, QChar cOpen, QChar cClose);
// The description of an entry line: the text between the first ">" and the
// next one (or the end of the line), trimmed; empty without a ">".
QString TakeEntryDescription(const QString& sLine);

} // namespace HelpParameters
