#include "grid/plot3dfileset.h"

#include "core/userprompt.h"
#include "grid/fileidentity.h"
#include "grid/gridfiletype.h"
#include "grid/gridmanager.h"
#include "solution/solutionio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QTextStream>

#include <cstring>
#include <ctime>
#include <dirent.h>
#include <sys/stat.h>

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

// The entry names of a folder, read raw. The last folder read is kept for
// the next file set of the same folder (a grid file and its Q file are
// described one after the other) while the folder's identity stands (the
// same folder, size, change and modification times), an identity settled
// as a file's is (grid/fileidentity.h: times 50 ms old before the reading,
// never whole-second ones). Those times alone decide: the names stay kept
// across registrations, which empty the file caches, since an entry made
// or removed since always shows in them. What was asked of the kept names
// (whether a series may lie among them) is remembered with them.
class CFolderNames
{
public:
    // The names one after the other, each ended by a zero byte; false when
    // the folder cannot be read. *pnKept tells the names kept (the same
    // number while they are), 0 for names read and not kept.
    bool Read(const QString& sFolder, QByteArray& qNames, quint64* pnKept)
    {
        const QByteArray qFolder = QFile::encodeName(sFolder);
        const qint64 nNow = FileIdentityClock();
        struct stat qStatus;
        if (::stat(qFolder.constData(), &qStatus) != 0)
            return false;
        const SFileIdentity sBefore = IdentityOfStatus(qStatus, nNow);
        {
            QMutexLocker qLock(&m_qMutex);
            if (m_bKept && m_qFolder == qFolder && m_sIdentity.SameContents(sBefore)) {
                qNames = m_qNames;
                *pnKept = m_nKept;
                return true;
            }
        }
        DIR* pFolder = opendir(qFolder.constData());
        if (!pFolder)
            return false;
        qNames.clear();
        qNames.reserve(int(qMin<qint64>(sBefore.m_nSize, qint64(1) << 20)));
        while (const dirent* pEntry = readdir(pFolder))
            qNames.append(pEntry->d_name, int(std::strlen(pEntry->d_name)) + 1);
        closedir(pFolder);
        QMutexLocker qLock(&m_qMutex);
        m_bKept = sBefore.m_bSettled && ::stat(qFolder.constData(), &qStatus) == 0
               && IdentityOfStatus(qStatus, nNow).SameContents(sBefore);
        ++m_nKept;
        m_qAnswers.clear();
        if (m_bKept) {
            m_qFolder = qFolder;
            m_sIdentity = sBefore;
            m_qNames = qNames;
        } else {
            m_qNames.clear();
        }
        *pnKept = m_bKept ? m_nKept : 0;
        return true;
    }

    // A yes or no found from the kept names nKept for a question (qKey),
    // remembered while they are kept.
    bool Recall(quint64 nKept, const QByteArray& qKey, bool& bAnswer)
    {
        QMutexLocker qLock(&m_qMutex);
        if (nKept == 0 || nKept != m_nKept)
            return false;
        const auto it = m_qAnswers.constFind(qKey);
        if (it == m_qAnswers.constEnd())
            return false;
        bAnswer = it.value();
        return true;
    }
    void Remember(quint64 nKept, const QByteArray& qKey, bool bAnswer)
    {
        QMutexLocker qLock(&m_qMutex);
        if (nKept != 0 && nKept == m_nKept && m_qAnswers.size() < MaxAnswers)
            m_qAnswers.insert(qKey, bAnswer);
    }

private:
    static constexpr int MaxAnswers = 64;
    QMutex m_qMutex;
    bool m_bKept = false;
    QByteArray m_qFolder;
    SFileIdentity m_sIdentity;
    QByteArray m_qNames;
    quint64 m_nKept = 0;
    QHash<QByteArray, bool> m_qAnswers;
};

CFolderNames& FolderNames()
{
    static CFolderNames s_qNames;
    return s_qNames;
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
    auto MayBelong = [&](const char* p, size_t n) {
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
    QByteArray qNames;
    quint64 nKept = 0;
    if (!FolderNames().Read(sFolder, qNames, &nKept))
        return true;
    // The same question of the same kept names has the same answer.
    const QByteArray qKey = qPrefix + '\0' + qSuffix;
    bool bAnswer = false;
    if (FolderNames().Recall(nKept, qKey, bAnswer))
        return bAnswer;
    int nCandidates = 0;
    for (const char* p = qNames.constData(); p < qNames.constData() + qNames.size() && !bAnswer;) {
        const size_t n = std::strlen(p);
        bAnswer = MayBelong(p, n) && ++nCandidates >= 2;
        p += n + 1;
    }
    FolderNames().Remember(nKept, qKey, bAnswer);
    return bAnswer;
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
    // The name up to the digits it ends in: a plain printable ASCII name is
    // looked through here, any other goes through the expression.
    bool bPlain = true;
    int nPrefix = 0;
    for (int n = 0; n < sBase.size() && bPlain; ++n) {
        const ushort c = sBase.at(n).unicode();
        bPlain = c >= 0x20 && c < 0x7f;
        if (c < '0' || c > '9')
            nPrefix = n + 1;
    }
    QString sPrefix;
    if (bPlain) {
        if (nPrefix == sBase.size())
            return;
        sPrefix = sBase.left(nPrefix);
    } else {
        static const QRegularExpression s_qNumbered("^(.*?)(\\d+)$");
        const QRegularExpressionMatch qMatch = s_qNumbered.match(sBase);
        if (!qMatch.hasMatch())
            return;
        sPrefix = qMatch.captured(1);
    }
    if (!MayHoldSeries(qFileInfo.absolutePath(), sPrefix, sSuffix))
        return;
    const QDir qDir = qFileInfo.absoluteDir();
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
    qPack.SetString(QStringLiteral("FileName"), sFileName, QString());
    // A grid file is a grid file first: its reading as values is probed
    // when something asks for it. Both probes look at the file through one
    // status and one read of its head.
    qint32 nGridType = 0;
    qint32 nType = 0;
    {
        CPlot3DProbeFile qFile(sFileName);
        nGridType = GetGridFileType(qFile, true, true);
        nType = nGridType != 0 ? nGridType : DetectSolutionFileType(qFile);
    }
    qPack.SetInt(QStringLiteral("FileType"), nType, 999999);
    qPack.SetBool(QStringLiteral("IsValid"), nType != 0, true);
    if (nType == 0)
        return qPack;

    const QVector<IVector3D> qDimensions =
        nGridType != 0 ? ReadGridDimensions(sFileName) : ReadSolutionBlockDimensions(sFileName);
    qPack.SetIntVector(QStringLiteral("GridDimList"), qPack.FlattenIVector3DList(qDimensions), QVector<qint64>());

    QStringList qFiles;
    QVector<qint64> qCodes;
    FindSeries(sFileName, qFiles, qCodes);
    if (qFiles.size() < 2) {
        qFiles.clear();
        qCodes.clear();
    }
    qPack.SetBool(QStringLiteral("IsTransient"), qFiles.size() > 1, true);
    qPack.SetStringList(QStringLiteral("TransientFileList"), qFiles, QStringList());
    qPack.SetIntVector(QStringLiteral("TransientTimeCodeList"), qCodes, QVector<qint64>());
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
