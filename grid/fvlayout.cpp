/*
 * Turns a layout list into the paths of its CGNS files. Both public readers run ReadList and
 * differ only in whether a failure may raise a message. ReadList passes each new line to
 * ResolveLayoutEntry, which tests the disk and picks the spelling that exists. The CGNS files
 * themselves are not opened here.
 */
#include "grid/fvlayout.h"

#include "core/debuglog.h"
#include "core/userprompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

namespace {

QStringList ReadList(const QString& sListPath, bool bMayPrompt, bool* pbOpened)
{
    QStringList qFiles;
    QFile qFile(sListPath);
    if (!qFile.open(QIODevice::ReadOnly)) {
        if (pbOpened)
            *pbOpened = false;
        CDebugLog::Instance().Print(QString("Failed to open Fvlayout file for reading: %1").arg(sListPath), 0,
                                    false, false);
        // A message box needs the application object and must come from the GUI thread; otherwise
        // the log entry above is the only report.
        QCoreApplication* pApp = QCoreApplication::instance();
        if (bMayPrompt && pApp && QThread::currentThread() == pApp->thread())
            UserPrompt()->Critical("Read File", "Failed to open Fvlayout file for reading");
        return qFiles;
    }
    if (pbOpened)
        *pbOpened = true;
    // A file named again adds nothing (its vertices would count twice): it
    // is taken at its first line, and each distinct line is resolved once.
    QSet<QString> qLines;
    QSet<QString> qTaken;
    qint64 nRepeated = 0;
    while (!qFile.atEnd()) {
        QByteArray qLine = qFile.readLine();
        // The newline must go before the carriage return; a leftover "\r" would make the suffix
        // test below reject the line.
        if (qLine.endsWith('\n'))
            qLine.chop(1);
        if (qLine.endsWith('\r'))
            qLine.chop(1);
        const QString sLine = QString::fromLocal8Bit(qLine);
        if (!sLine.endsWith(".cgns", Qt::CaseSensitive))
            continue;
        if (qLines.contains(sLine)) {
            ++nRepeated;
            continue;
        }
        qLines.insert(sLine);
        const QString sFile = ResolveLayoutEntry(sLine, sListPath);
        // Different lines can lead to one file: with only a-t1.cgns on disk, a.t1.cgns and
        // a-t1.cgns both resolve to it, so the resolved path needs its own check.
        if (qTaken.contains(sFile)) {
            ++nRepeated;
            continue;
        }
        qTaken.insert(sFile);
        qFiles << sFile;
    }
    qFile.close();
    if (nRepeated > 0)
        CDebugLog::Instance().Print(QString("Fvlayout file %1 names %2 of its CGNS files again; each is read once")
                                        .arg(sListPath)
                                        .arg(nRepeated),
                                    1, false, false);
    return qFiles;
}

} // namespace

QStringList ReadFvlayoutFile(const QString& sListPath, bool* pbOpened)
{
    return ReadList(sListPath, true, pbOpened);
}

QStringList ReadFvlayoutFileQuiet(const QString& sListPath, bool* pbOpened)
{
    return ReadList(sListPath, false, pbOpened);
}

QString LayoutRelativePath(const QString& sName, const QString& sListPath)
{
    return QFileInfo(sListPath).absolutePath() + QDir::separator() + sName;
}

QString ResolveLayoutEntry(const QString& sName, const QString& sListPath)
{
    const QString sFirst = LayoutRelativePath(sName, sListPath);
    if (QFileInfo::exists(sFirst))
        return sFirst;
    static const QRegularExpression s_qDotForm("^(.*)\\.t(\\d+)\\.cgns$");
    static const QRegularExpression s_qDashForm("^(.*)-t(\\d+)\\.cgns$");
    QString sOther;
    QRegularExpressionMatch qMatch = s_qDotForm.match(sName);
    if (qMatch.hasMatch()) {
        // The digits are carried over as text, so leading zeros survive: wing.t007.cgns becomes
        // wing-t007.cgns.
        sOther = qMatch.captured(1) + "-t" + qMatch.captured(2) + ".cgns";
    } else {
        qMatch = s_qDashForm.match(sName);
        if (!qMatch.hasMatch())
            return sFirst;
        sOther = qMatch.captured(1) + ".t" + qMatch.captured(2) + ".cgns";
    }
    const QString sSecond = LayoutRelativePath(sOther, sListPath);
    // If neither form exists, the path as listed is returned, so a missing file still appears in
    // the result.
    return QFileInfo::exists(sSecond) ? sSecond : sFirst;
}
