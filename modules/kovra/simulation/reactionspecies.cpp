/*
 * Turns a reactions text into component indices. ReadReactionFileSpecies checks and reads the
 * file, then hands its text to ParseReactionSpecies, which cuts it into lines and terms and looks
 * each stripped term up in the component list.
 */
#include "modules/kovra/simulation/reactionspecies.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The species name of a term: the term without its leading integer
// coefficient; empty for a term that is a number only.
QString ReactionTermSpecies(const QString& sTerm)
{
    // Grows the prefix while it still parses as an int: for "12O2", "1" and "12" pass, "12O"
    // fails, and "O2" is returned.
    int nDigits = 0;
    while (nDigits < sTerm.size()) {
        bool bOk = false;
        sTerm.left(nDigits + 1).toInt(&bOk, 10);
        if (!bOk)
            break;
        ++nDigits;
    }
    return sTerm.mid(nDigits);
}

} // namespace

QVector<qint64> ParseReactionSpecies(const QString& sText, const QStringList& qComponents)
{
    QVector<qint64> qSpecies;
    const QStringList qLines = sText.split(QLatin1Char('\n'));
    for (QString sLine : qLines) {
        if (sLine.endsWith(QLatin1Char('\r')))
            sLine.chop(1);
        const QStringList qParts = sLine.split(QLatin1Char('|'), Qt::SkipEmptyParts);
        // A second bar with text behind it, or nothing after the only bar, also gives a count
        // other than two.
        if (qParts.size() != 2)
            continue;
        for (const QString& sTerm : qParts.first().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString sName = ReactionTermSpecies(sTerm);
            if (sName.isEmpty())
                continue;
            const qint64 nIndex = qComponents.indexOf(sName);
            if (nIndex >= 0 && !qSpecies.contains(nIndex))
                qSpecies << nIndex;
        }
    }
    return qSpecies;
}

QVector<qint64> ReadReactionFileSpecies(const QString& sPath, const QStringList& qComponents)
{
    if (sPath.isEmpty())
        return {};
    const QFileInfo qFileInfo(sPath);
    if (!qFileInfo.isFile() || qFileInfo.size() > ReactionFileByteLimit)
        return {};
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly))
        return {};
    // The file may have grown since it was looked at.
    const QByteArray qBytes = qFile.read(ReactionFileByteLimit + 1);
    // The extra byte requested above is what reveals a file over the limit; a truncated text is
    // not parsed.
    if (qBytes.size() > ReactionFileByteLimit)
        return {};
    return ParseReactionSpecies(QString::fromLocal8Bit(qBytes), qComponents);
}
