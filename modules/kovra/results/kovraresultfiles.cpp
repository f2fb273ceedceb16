// The file-name rules of a Kovra run directory: which data files belong to
// an output of the global log, at which step, and the name lists of the
// function files.
#include "modules/kovra/results/kovraresults.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {

const qint64 s_nNameListLimit = 1 << 20;
const int s_nNameLimit = 1024;

bool IsResultStepDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The step digits of a rest: the longest run of digits at its end, its first
// character not counted. -1 without digits, -2 when they do not fit.
qint64 ResultStepOf(const QString& sRest)
{
    // "-100" gives 100 and "-v2-100" gives 100 too. In "12" the first character is left out and
    // the step is 2; a single digit such as "5" gives -1.
    int nStart = sRest.size();
    while (nStart > 1 && IsResultStepDigit(sRest.at(nStart - 1)))
        --nStart;
    if (nStart == sRest.size())
        return -1;
    bool bOk = false;
    const qint64 nStep = sRest.mid(nStart).toLongLong(&bOk, 10);
    // A run of digits too long for 64 bits is told apart from a missing step, so that
    // TakeKovraResultFile can turn the file down instead of treating it as one without a step.
    return bOk ? nStep : -2;
}

bool IsDashAndDigits(const QString& sRest)
{
    if (sRest.size() < 2 || sRest.at(0) != QLatin1Char('-'))
        return false;
    for (int i = 1; i < sRest.size(); ++i)
        if (!IsResultStepDigit(sRest.at(i)))
            return false;
    return true;
}

} // namespace

KovraDataFile_e KovraDataFileKind(const QString& sSuffix)
{
    // The comparison is case-sensitive, while the name filters of QDir are not by default: a file
    // ending in ".Q" is listed but gets no kind and is left out.
    if (sSuffix == QLatin1String("nam"))
        return KovraDataNameList_e;
    if (sSuffix == QLatin1String("q"))
        return KovraDataQ_e;
    if (sSuffix == QLatin1String("xyzb") || sSuffix == QLatin1String("xyz"))
        return KovraDataGrid_e;
    return KovraDataNone_e;
}

QVector<SKovraDataFile> ListKovraDataFiles(const QString& sDirectory)
{
    QDir qDir(sDirectory);
    const QStringList qNames =
        qDir.entryList(QStringList{"*.nam", "*.q", "*.xyzb", "*.xyz"}, QDir::Files | QDir::NoDotAndDotDot);
    QVector<SKovraDataFile> qFiles;
    qFiles.reserve(qNames.size());
    for (const QString& sName : qNames) {
        // The last dot counts, so "wing.v2-10.nam" has the base name "wing.v2-10".
        const int nDot = sName.lastIndexOf('.');
        if (nDot < 0)
            continue;
        SKovraDataFile s;
        s.eKind = KovraDataFileKind(sName.mid(nDot + 1));
        if (s.eKind == KovraDataNone_e)
            continue;
        s.sBaseName = sName.left(nDot);
        s.sPath = qDir.absoluteFilePath(sName);
        qFiles.append(s);
    }
    // LoadResults depends on this order: names with a common beginning stand together, so it can
    // stop at the first one that no longer matches. The path settles the order of files that
    // differ in their suffix alone.
    std::sort(qFiles.begin(), qFiles.end(), [](const SKovraDataFile& a, const SKovraDataFile& b) {
        const int n = QString::compare(a.sBaseName, b.sBaseName, Qt::CaseSensitive);
        return n != 0 ? n < 0 : QString::compare(a.sPath, b.sPath, Qt::CaseSensitive) < 0;
    });
    return qFiles;
}

bool TakeKovraResultFile(const QString& sRest, KovraDataFile_e eKind, const SKovraOutputNaming& sOutput,
                         qint64& nStep)
{
    nStep = ResultStepOf(sRest);
    if (nStep == -2) {
        nStep = -1;
        return false;
    }
    // With the parameter "Mach" the rest "-Mach" is taken without a step, and "-Mach-100" has the
    // tail "100" and step 100. "-Machine" fails, as its tail "ne" is no number, and the next
    // parameter is tried.
    if (eKind == KovraDataNameList_e && sOutput.bContain && !sOutput.bCombined) {
        // One name list per quantity: "-<parameter>", alone or followed by
        // one character and the step.
        for (const QString& sParameter : sOutput.qParameters) {
            // An empty parameter would reduce the head to "-" and match far too much.
            if (sParameter.isEmpty())
                continue;
            const QString sHead = QLatin1Char('-') + sParameter;
            if (!sRest.startsWith(sHead))
                continue;
            if (sRest.size() == sHead.size())
                return true;
            const QString sTail = sRest.mid(sHead.size() + 1);
            if (sRest.size() > sHead.size() + 1 && !sTail.isEmpty() &&
                std::all_of(sTail.begin(), sTail.end(), IsResultStepDigit))
                return true;
        }
        return false;
    }
    // A file named exactly like the output belongs to it and has no step; nStep is -1 here.
    if (sRest.isEmpty())
        return true;
    if (IsDashAndDigits(sRest))
        return true;
    // Without a content list the quantity in the name cannot be checked, so a name list needs no
    // more than the dash.
    return eKind == KovraDataNameList_e && sRest.startsWith(QLatin1Char('-')) && !sOutput.bContain;
}

bool ReadKovraNameList(const QString& sPath, QStringList& qNames)
{
    qNames.clear();
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly) || qFile.size() > s_nNameListLimit)
        return false;
    // One byte more than the limit is asked for, so a file that turns out longer than its reported
    // size is noticed as well.
    const QByteArray qBytes = qFile.read(s_nNameListLimit + 1);
    if (qBytes.size() > s_nNameListLimit)
        return false;
    QList<QByteArray> qLines = qBytes.split('\n');
    // The line end of the last line leaves an empty piece behind it. Blank lines further up stay,
    // because a line's position is the number of its quantity.
    if (!qLines.isEmpty() && qLines.last().isEmpty())
        qLines.removeLast();
    for (QByteArray qLine : qLines) {
        // A list written with DOS line ends keeps its names.
        if (qLine.endsWith('\r'))
            qLine.chop(1);
        const QString sLine = QString::fromUtf8(qLine);
        bool bUsable = !sLine.isEmpty() && sLine.size() <= s_nNameLimit;
        for (int i = 0; bUsable && i < sLine.size(); ++i)
            bUsable = sLine.at(i) >= QLatin1Char(' ') && sLine.at(i) != QChar(0x7f) &&
                      sLine.at(i) != QChar::ReplacementCharacter;
        // An unusable name is kept as an empty entry. Dropping it would move the later names onto
        // the wrong quantities; LoadResults skips the empty ones.
        qNames.append(bUsable ? sLine : QString());
    }
    return true;
}

