/*
 * Splits, searches and converts the text of log lines for the settings readers, and finds the
 * zones that the current reading created. The option searches all go through FindListedValue,
 * which takes a value list and a word table and differs only in the test handed to it.
 * CImportedZones gathers its zones once on construction, so later lookups see the zones that
 * existed then.
 */
#include "modules/kovra/formats/globallogsettings.h"

#include "core/numbertext.h"
#include "modules/kovra/formats/globallog.h"
#include "modules/kovra/simulation/kovraitem.h"
#include "modules/kovra/simulation/kovrasimulation.h"

namespace GlobalLogText {

QString Piece(const QString& sText, const QString& sSeparator, int n)
{
    // Empty pieces are dropped before counting, so piece 1 of "a::b" at ":" is "b".
    return sText.split(sSeparator, Qt::SkipEmptyParts).value(n);
}

QString Token(const QString& sText, int n)
{
    return Piece(sText, QStringLiteral(" "), n);
}

QStringList Tokens(const QString& sText)
{
    return sText.split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QString Without(const QString& sText, const QString& sCharacters)
{
    QString s = sText;
    for (const QChar c : sCharacters)
        s.remove(c);
    return s;
}

bool Contains(const QString& sText, const QString& sWord)
{
    return sWord.isEmpty() || sText.contains(sWord);
}

bool ToNumber(const QString& sText, double& dValue)
{
    return ParseFiniteNumber(sText, dValue);
}

bool ToInteger(const QString& sText, qint64& nValue)
{
    return KovraGlobalLog::ToInt(sText, nValue);
}

std::optional<int> FindListedValue(const QVector<int>& qValues, const QStringList& qWords,
                                   const std::function<bool(const QString&)>& fnTest, bool bNonEmptyOnly)
{
    // The number is both the index of the word and the result, and listing order decides ties.
    // With words {"", "roe"} and values {1, 0}, a containment search gives 1 for "roe flux" and 0
    // for other texts; with 0 listed first, the empty word would win every time.
    for (const int nValue : qValues) {
        if (nValue < 0 || nValue >= qWords.size())
            continue;
        const QString& sWord = qWords.at(nValue);
        if (bNonEmptyOnly && sWord.isEmpty())
            continue;
        if (fnTest(sWord))
            return nValue;
    }
    return std::nullopt;
}

std::optional<int> FindContainedValue(const QVector<int>& qValues, const QStringList& qWords, const QString& sText,
                                      bool bNonEmptyOnly)
{
    return FindListedValue(
        qValues, qWords, [&sText](const QString& sWord) { return Contains(sText, sWord); }, bNonEmptyOnly);
}

std::optional<int> FindLowerCaseValue(const QVector<int>& qValues, const QStringList& qWords, const QString& sText)
{
    // Only the table's word is lower-cased, so the caller must pass text that is already in lower
    // case.
    return FindListedValue(qValues, qWords, [&sText](const QString& sWord) { return sWord.toLower() == sText; });
}

CImportedZones::CImportedZones(const CKovraSimulation& qSimulation) : m_qSimulation(qSimulation)
{
    const qint64 nMark = qSimulation.GetItemIdOffset();
    const std::shared_ptr<const SGlobalLogReadingItems> pItems = qSimulation.GlobalLogReadingItems();
    for (int n = 0; n < pItems->qItems.size(); ++n) {
        Answer(n);
        CKovraItem* pZone = pItems->qItems.at(n);
        if (pZone->GetId() <= nMark || pZone->GetType() != 0)
            continue;
        const QString& sName = pItems->qNames.at(n);
        // The index given is the place the zone is about to take, so this must come before the
        // append. Names and zones grow together because Find uses that index in both lists.
        m_qFirst.Add(sName, m_qNames.size(), m_qNames);
        m_qNames << sName;
        m_qZones << pZone;
    }
}

void CImportedZones::Answer(int n) const
{
    // True at positions 2047, 4095 and so on, thus once in 2048 positions and not at the very
    // first.
    if ((n & 2047) == 2047)
        m_qSimulation.AnswerWhileReading();
}

CKovraItem* CImportedZones::Find(const QString& sLogName) const
{
    const int n = m_qFirst.Find(sLogName, m_qNames);
    return n < 0 ? nullptr : m_qZones.at(n);
}

} // namespace GlobalLogText
