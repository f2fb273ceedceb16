#include "grid/plot3dfileset.h"

#include "core/userprompt.h"
#include "grid/gridfiletype.h"
#include "solution/solutionio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

#include <cstring>
#include <dirent.h>

namespace {
bool SameIgnoringAsciiCase(const char* p, const QByteArray& q)
{
    for (int n = 0; n < q.size(); ++n) {
        char a = p[n], b = q[n];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// Whether the folder may hold a second member of a series: two entries or
// more that could pass the listing's tests below (the name begins with
// sPrefix, ends in sSuffix ignoring case, and the rest of its complete base
// name reads as a number; a name with any byte outside ASCII always counts).
// One raw pass over the entries, at a fraction of the listing's cost; true
// when the folder cannot be read, so that the listing decides.
bool MayHoldSeries(const QString& sFolder, const QString& sPrefix, const QString& sSuffix)
{
    const QByteArray qPrefix = QFile::encodeName(sPrefix);
    const QByteArray qSuffix = QFile::encodeName(sSuffix);
    auto IsAscii = [](const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i)
            if (static_cast<unsigned char>(p[i]) > 127)
                return false;
        return true;
    };
    if (!IsAscii(qPrefix.constData(), size_t(qPrefix.size())) || !IsAscii(qSuffix.constData(), size_t(qSuffix.size())))
        return true;
    const size_t nPrefix = size_t(qPrefix.size());
    const size_t nSuffix = size_t(qSuffix.size());
    auto MayBelong = [&](const char* p) {
        const size_t n = std::strlen(p);
        if (!IsAscii(p, n))
            return true;
        if (n < nPrefix + nSuffix || std::memcmp(p, qPrefix.constData(), nPrefix) != 0
            || !SameIgnoringAsciiCase(p + n - nSuffix, qSuffix))
            return false;
        // The complete base name ends at the last dot.
        const char* pDot = std::strrchr(p, '.');
        const size_t nBase = pDot ? size_t(pDot - p) : n;
        if (nBase <= nPrefix)
            return false;
        for (size_t i = nPrefix; i < nBase; ++i)
            if (!std::strchr("0123456789+-, \t\n\v\f\r", p[i]))
                return false;
        return true;
    };
    DIR* pFolder = opendir(QFile::encodeName(sFolder).constData());
    if (!pFolder)
        return true;
    int nCandidates = 0;
    while (nCandidates < 2) {
        const dirent* pEntry = readdir(pFolder);
        if (!pEntry)
            break;
        if (MayBelong(pEntry->d_name))
            ++nCandidates;
    }
    closedir(pFolder);
    return nCandidates >= 2;
}

// The series of sFileName: absolute paths and time codes, in name order
// ignoring case; empty lists when the name ends in no number or no other
// entry of the folder can belong with it.
void FindSeries(const QString& sFileName, QStringList& qFiles, QVector<qint64>& qCodes)
{
    const QFileInfo qFileInfo(sFileName);
    const QString sName = qFileInfo.fileName();
    const QString sBase = qFileInfo.completeBaseName();
    const QString sSuffix = sName.mid(sBase.size());
    static const QRegularExpression s_qNumbered("^(.*?)(\\d+)$");
    const QRegularExpressionMatch qMatch = s_qNumbered.match(sBase);
    if (!qMatch.hasMatch())
        return;
    const QString sPrefix = qMatch.captured(1);
    const QDir qDir = qFileInfo.absoluteDir();
    if (!MayHoldSeries(qDir.absolutePath(), sPrefix, sSuffix))
        return;
    // Wildcard characters in the prefix or suffix are matched literally.
    auto Literal = [](QString s) {
        return s.replace('[', "[[]").replace('*', "[*]").replace('?', "[?]");
    };
    const QStringList qEntries = qDir.entryList(QStringList(Literal(sPrefix) + "*" + Literal(sSuffix)),
                                                QDir::AllEntries | QDir::NoDotAndDotDot,
                                                QDir::Name | QDir::IgnoreCase);
    for (const QString& sEntry : qEntries) {
        const QString sEntryBase = QFileInfo(sEntry).completeBaseName();
        if (!sEntryBase.startsWith(sPrefix))
            continue;
        bool bOk = false;
        const qint64 nCode = sEntryBase.mid(sPrefix.size()).trimmed().toLongLong(&bOk, 10);
        if (!bOk)
            continue;
        qFiles << qDir.absoluteFilePath(sEntry);
        qCodes << nCode;
    }
}
}

CDataPack ReadPlot3DFileSetInfo(const QString& sFileName)
{
    CDataPack qPack;
    qPack.SetString("FileName", sFileName, QString());
    // A grid file is a grid file first: its reading as values is probed
    // when something asks for it.
    const qint32 nGridType = GetGridFileType(sFileName, true, true);
    const qint32 nType = nGridType != 0 ? nGridType : DetectSolutionFileType(sFileName);
    qPack.SetInt("FileType", nType, 999999);
    qPack.SetBool("IsValid", nType != 0, true);
    if (nType == 0)
        return qPack;

    const QVector<IVector3D> qDimensions =
        nGridType != 0 ? ReadGridDimensions(sFileName) : ReadSolutionBlockDimensions(sFileName);
    qPack.SetIntVector("GridDimList", qPack.FlattenIVector3DList(qDimensions), QVector<qint64>());

    QStringList qFiles;
    QVector<qint64> qCodes;
    FindSeries(sFileName, qFiles, qCodes);
    if (qFiles.size() < 2) {
        qFiles.clear();
        qCodes.clear();
    }
    qPack.SetBool("IsTransient", qFiles.size() > 1, true);
    qPack.SetStringList("TransientFileList", qFiles, QStringList());
    qPack.SetIntVector("TransientTimeCodeList", qCodes, QVector<qint64>());
    return qPack;
}

QStringList SetFunctionFileVariableNames(const QString& sFileName, QStringList qNames)
{
    const qint64 n = ReadSolutionVariableCount(sFileName);
    if (n <= 0)
        return QStringList();
    if (qNames.size() == n)
        return qNames;

    const QFileInfo qFileInfo(sFileName);
    const QString sBase = qFileInfo.completeBaseName();
    qNames.clear();
    for (qint64 m = 1; m <= n; ++m)
        qNames << QString("%1-F%2").arg(sBase).arg(m);

    QFile qNameFile(qFileInfo.absoluteDir().filePath(sBase + ".nam"));
    if (qNameFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        QTextStream qStream(&qNameFile);
        for (int m = 0; m < n && !qStream.atEnd(); ++m) {
            const QString sLine = qStream.readLine();
            // A blank line keeps the default: a variable needs a name.
            if (!sLine.trimmed().isEmpty())
                qNames[m] = sLine;
        }
    }

    if (!UserPrompt()->EditNames(QString("Function %1 Variables").arg(sBase), "Set variable names", qNames))
        return QStringList();
    return qNames;
}
