#include "grid/plot3dfileset.h"

#include "core/userprompt.h"
#include "grid/gridfiletype.h"
#include "solution/solutionio.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextStream>

namespace {
// The series of sFileName: absolute paths and time codes, in name order
// ignoring case; empty lists when the name ends in no number.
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
    const qint32 nGridType = GetGridFileType(sFileName, true, true);
    const qint32 nSolutionType = DetectSolutionFileType(sFileName);
    const qint32 nType = nGridType != 0 ? nGridType : nSolutionType;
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
