/*
 * Finds the echo file of a run folder and turns its text into plot, log and boundary records. Read
 * loads the lines, gathers the option lines under the "--" line above them and passes each group
 * to Dispatch, which picks a parser by the exact section text. The parsers write straight into the
 * record's public members. Relative paths are resolved against the folder Read has stored, so
 * ResolvePath and GetOutputDirectory give useful results only after a successful Read.
 */
#include "simulation/unstructured/echofile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace {

// Whether the line begins with the option word; its value is the rest,
// trimmed (nothing needs to separate the two).
bool EchoOptionValue(const QString& sLine, const char* szWord, QString& sValue)
{
    const QLatin1String sWord(szWord);
    // The comparison is case-sensitive. On a mismatch sValue keeps its old content, which lets a
    // parser try several words with one string.
    if (!sLine.startsWith(sWord))
        return false;
    sValue = sLine.mid(sWord.size()).trimmed();
    return true;
}

} // namespace

QString FindEchoFileInDirectory(const QString& sDirectory)
{
    if (sDirectory.isEmpty())
        return QString();
    const QDir qDir(sDirectory);
    if (!qDir.exists())
        return QString();
    QFileInfoList qFiles = qDir.entryInfoList({"*.echo"}, QDir::Files, QDir::NoSort);
    if (qFiles.isEmpty())
        return QString();
    // The listing is unsorted, so the order comes from here: newest first, and by name for equal
    // times, which keeps the choice the same from call to call.
    std::sort(qFiles.begin(), qFiles.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime qA = a.lastModified(), qB = b.lastModified();
        if (qA != qB)
            return qA > qB;
        return a.fileName() < b.fileName();
    });
    return qFiles.first().absoluteFilePath();
}

QString FindEchoFile(const QString& sDirectory)
{
    // A file in the folder itself wins even when a subfolder holds a newer one.
    const QString sOwn = FindEchoFileInDirectory(sDirectory);
    if (!sOwn.isEmpty() || sDirectory.isEmpty())
        return sOwn;
    const QDir qDir(sDirectory);
    // Subfolders are tried by name and not by time: with echo files in "a" and "B", the one in "a"
    // is returned even if the other is newer.
    for (const QFileInfo& qSub : qDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        const QString sFound = FindEchoFileInDirectory(qSub.absoluteFilePath());
        if (!sFound.isEmpty())
            return sFound;
    }
    return QString();
}

bool IsWallType(const QString& sType)
{
    const QString s = sType.toLower();
    // "wall" may stand anywhere, the other words only at the start: "Moving_Wall" and "NoSlip_T"
    // are walls, "my_noslip" is not.
    return s.contains("wall") || s.startsWith("noslip") || s.startsWith("impermeable") || s.startsWith("inviscid");
}

CEchoFile::CEchoFile() = default;

bool CEchoFile::Read(const QString& sPath)
{
    const QFileInfo qEchoInfo(sPath);
    if (!qEchoInfo.isFile())
        return false;
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    // Nothing is stored before the file is open, so a failed Read leaves the record alone. The
    // folder must be set before the sections are dispatched, because ParseLogSection resolves its
    // prefix against it.
    m_sEchoPath = sPath;
    m_sEchoDirectory = qEchoInfo.absolutePath();
    QStringList qLines;
    {
        QTextStream qStream(&qFile);
        QString sLine;
        while (qStream.readLineInto(&sLine))
            qLines << sLine;
    }
    qFile.close();

    QString sSection;
    QStringList qArguments;
    // Option lines pile up until the next section line shows that the group is complete. Lines
    // ahead of the first section line are collected too, but are dropped there because sSection is
    // still empty.
    for (const QString& sRaw : qLines) {
        const QString sLine = sRaw.trimmed();
        if (sLine.isEmpty())
            continue;
        if (sLine.startsWith(QLatin1String("--"))) {
            if (!sSection.isEmpty() && !qArguments.isEmpty())
                Dispatch(sSection, qArguments);
            sSection = sLine;
            qArguments.clear();
        } else {
            qArguments << sLine;
        }
    }
    // No section line follows the last group, so it has to be dispatched after the loop.
    if (!sSection.isEmpty() && !qArguments.isEmpty())
        Dispatch(sSection, qArguments);
    return true;
}

void CEchoFile::Dispatch(const QString& sSection, const QStringList& qLines)
{
    // The whole trimmed line must be equal, so a section line with extra text after the name is
    // ignored, as is any other section.
    if (sSection == QLatin1String("--plot"))
        ParsePlotSection(qLines);
    else if (sSection == QLatin1String("--log"))
        ParseLogSection(qLines);
    else if (sSection == QLatin1String("--bc"))
        ParseBCSection(qLines);
}

void CEchoFile::ParsePlotSection(const QStringList& qLines)
{
    QString sValue;
    // The last "-prefix" wins, within a section and across several "--plot" sections.
    for (const QString& sLine : qLines)
        if (EchoOptionValue(sLine, "-prefix", sValue))
            m_sPlotPrefix = sValue;
}

void CEchoFile::ParseLogSection(const QStringList& qLines)
{
    SEchoLog sLog;
    QString sValue;
    for (const QString& sLine : qLines) {
        if (EchoOptionValue(sLine, "-name", sValue))
            sLog.sName = sValue;
        else if (EchoOptionValue(sLine, "-prefix", sValue))
            sLog.sPrefix = sValue;
    }
    // An empty prefix must not be resolved: ResolvePath would return the bare parent folder with a
    // slash, which would look like a real log path.
    if (!sLog.sPrefix.isEmpty())
        sLog.sPath = ResolvePath(sLog.sPrefix);
    if (!sLog.sName.isEmpty() || !sLog.sPrefix.isEmpty())
        m_qLogList.append(sLog);
}

void CEchoFile::ParseBCSection(const QStringList& qLines)
{
    SEchoBC sBC;
    QString sValue;
    for (const QString& sLine : qLines) {
        if (EchoOptionValue(sLine, "-name", sValue)) {
            sBC.sName = sValue;
        } else if (EchoOptionValue(sLine, "-type", sValue)) {
            sBC.sType = sValue;
            sBC.bIsWall = IsWallType(sValue);
        }
    }
    // A section without a name adds no boundary. One without "-type" is kept with an empty type
    // and counts as no wall.
    if (!sBC.sName.isEmpty())
        m_qBCList.append(sBC);
}

QString CEchoFile::ResolvePath(const QString& sPath) const
{
    if (m_sEchoDirectory.isEmpty())
        return sPath;
    QString s = sPath;
    // With the echo file in "/case/run1", "./run1/plot" becomes "run1/plot" and then
    // "/case/run1/plot". Only one leading "./" is taken off.
    if (s.startsWith(QLatin1String("./")))
        s.remove(0, 2);
    if (QDir::isAbsolutePath(s))
        return s;
    QDir qBase(m_sEchoDirectory);
    qBase.cdUp(); // stays where it is when there is no parent
    QString sBase = qBase.absolutePath();
    // A root folder already ends in a slash, and a second one must not be added.
    if (!sBase.endsWith('/'))
        sBase += '/';
    return sBase + s;
}

QString CEchoFile::GetOutputDirectory() const
{
    if (m_sPlotPrefix.isEmpty())
        return QString();
    return QFileInfo(ResolvePath(m_sPlotPrefix)).absolutePath();
}
