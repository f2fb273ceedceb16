/*
 * Parses the solvers' keyword help text into plot and log lists per category and offers lookups
 * that tolerate bad indices. ReadHelpText walks the lines as a small state machine: a section line
 * sets the current category, a block line sets the target list, and an entry line is stored only
 * when both are set. Keyword and description lists run in parallel, so an index in one is valid in
 * the other.
 */
#include "simulation/unstructured/helpparameters.h"

#include <QFile>
#include <QTextStream>

// All four vectors get the same length, since ReadHelpText indexes them with one category number.
// A negative count is taken as 0.
SHelpParameterLists::SHelpParameterLists(int nCategoryCount)
    : m_qPlotKeywords(qMax(0, nCategoryCount))
    , m_qPlotTexts(qMax(0, nCategoryCount))
    , m_qLogKeywords(qMax(0, nCategoryCount))
    , m_qLogTexts(qMax(0, nCategoryCount))
{
}

namespace HelpParameters {

QStringList& CategoryList(QVector<QStringList>& qLists, int nCategory)
{
    static QStringList s_qNoCategory;
    // The fallback list is shared by all calls and handed out for writing, so it is emptied each
    // time to drop whatever an earlier caller put into it.
    s_qNoCategory.clear();
    return nCategory >= 0 && nCategory < qLists.size() ? qLists[nCategory] : s_qNoCategory;
}

QString ListEntry(const QStringList& qList, qint64 nValue)
{
    // The range is checked on the 64-bit value, so the cast to int cannot cut off a large one.
    return nValue >= 0 && nValue < qList.size() ? qList[int(nValue)] : QString();
}

QString TakeMarkedName(const QString& sLine, QChar cOpen, QChar cClose)
{
    const int nClose = sLine.indexOf(cClose);
    QString sName = nClose < 0 ? sLine : sLine.left(nClose);
    sName.remove(cOpen);
    return sName;
}

QString TakeEntryDescription(const QString& sLine)
{
    const int nFirst = sLine.indexOf(QLatin1Char('>'));
    if (nFirst < 0)
        return QString();
    const int nNext = sLine.indexOf(QLatin1Char('>'), nFirst + 1);
    const int nEnd = nNext < 0 ? sLine.size() : nNext;
    // For "<p> Pressure" the first ">" is at 2 and the size is 12, so 12 - 2 - 1 = 9 characters
    // are taken and trimmed to "Pressure".
    return sLine.mid(nFirst + 1, nEnd - nFirst - 1).trimmed();
}

void ReadHelpText(QIODevice& qDevice, const QVector<QStringList>& qSectionNames, SHelpParameterLists& sLists)
{
    enum EHelpBlock_e { NoHelpBlock, PlotHelpBlock, LogHelpBlock };
    // The smaller count keeps n valid both for the section names and for the lists.
    const int nCategories = qMin(qSectionNames.size(), sLists.GetCategoryCount());
    int nCategory = -1;
    EHelpBlock_e eBlock = NoHelpBlock;
    QTextStream qStream(&qDevice);
    QString sRaw;
    while (qStream.readLineInto(&sRaw)) {
        const QString sLine = sRaw.trimmed();
        if (sLine.startsWith(QLatin1Char('#')))
            continue;
        if (sLine.startsWith(QLatin1Char('['))) {
            const QString sName = TakeMarkedName(sLine, QLatin1Char('['), QLatin1Char(']'));
            nCategory = -1;
            for (int n = 0; n < nCategories && nCategory < 0; ++n)
                if (qSectionNames[n].contains(sName))
                    nCategory = n;
            // A block does not carry over into the next section: entries there are skipped until a
            // new "{-plot}" or "{-log}" line.
            eBlock = NoHelpBlock;
            continue;
        }
        if (sLine.startsWith(QLatin1Char('{'))) {
            const QString sName = TakeMarkedName(sLine, QLatin1Char('{'), QLatin1Char('}'));
            eBlock = sName == QLatin1String("-log") ? LogHelpBlock
                     : sName == QLatin1String("-plot") ? PlotHelpBlock
                                                       : NoHelpBlock;
            continue;
        }
        if (eBlock == NoHelpBlock || nCategory < 0 || !sLine.startsWith(QLatin1Char('<')))
            continue;
        const QString sKeyword = TakeMarkedName(sLine, QLatin1Char('<'), QLatin1Char('>'));
        QStringList& qKeywords =
            eBlock == PlotHelpBlock ? sLists.m_qPlotKeywords[nCategory] : sLists.m_qLogKeywords[nCategory];
        QStringList& qTexts = eBlock == PlotHelpBlock ? sLists.m_qPlotTexts[nCategory] : sLists.m_qLogTexts[nCategory];
        // A repeated keyword is skipped before either list grows. Adding only one of the two would
        // shift every later description against its keyword.
        if (qKeywords.contains(sKeyword))
            continue;
        qKeywords << sKeyword;
        qTexts << TakeEntryDescription(sLine);
    }
}

bool LoadHelpFile(const QString& sFileName, const QVector<QStringList>& qSectionNames, SHelpParameterLists& sLists)
{
    QFile qFile(sFileName);
    if (!qFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    ReadHelpText(qFile, qSectionNames, sLists);
    return true;
}

} // namespace HelpParameters
