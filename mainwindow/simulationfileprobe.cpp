/*
 * Decides from the first bytes of a file whether it begins with a plausible module name, and words
 * the message for a file that is not opened. The name is decoded by hand as a big-endian length in
 * bytes followed by UTF-16 units, so the length is tested before a string of that size is made.
 */
#include "mainwindow/simulationfileprobe.h"

#include <QCoreApplication>
#include <QIODevice>
#include <QtEndian>

namespace {

QString TrProbe(const char* szText)
{
    return QCoreApplication::translate("CMainWindow", szText);
}

} // namespace

namespace SimulationFileProbe {

Result_e ProbeModuleName(const QByteArray& qHead, qint64 nFileSize, QString& sName)
{
    sName.clear();
    if (nFileSize <= 0 || qHead.isEmpty())
        return Empty;
    if (qHead.size() < 4)
        return NoName;
    const quint32 nBytes = qFromBigEndian<quint32>(qHead.constData());
    // 0xFFFFFFFF marks a null string in a Qt stream. "Flow" has the length 8 and needs 12 bytes in
    // both the file and the head; 7 is odd and 130 exceeds the 128 bytes allowed.
    if (nBytes == 0 || nBytes == 0xFFFFFFFFu || nBytes % 2 != 0 || nBytes > quint32(2 * MaxNameLength) ||
        qint64(nBytes) > nFileSize - 4 || qint64(nBytes) > qint64(qHead.size()) - 4)
        return NoName;
    QString sRead(int(nBytes / 2), Qt::Uninitialized);
    const uchar* p = reinterpret_cast<const uchar*>(qHead.constData()) + 4;
    for (int i = 0; i < sRead.size(); ++i) {
        const QChar c(ushort((p[2 * i] << 8) | p[2 * i + 1]));
        // A module's name is a plain word; anything else is not a name.
        if (!c.isPrint() || c.isSpace())
            return NoName;
        sRead[i] = c;
    }
    sName = sRead;
    return Named;
}

Result_e ProbeModuleName(QIODevice& qDevice, QString& sName)
{
    // The device must stand at its start, as the read begins at the current position and moves it.
    const qint64 nSize = qDevice.size();
    const QByteArray qHead = qDevice.read(4 + 2 * MaxNameLength);
    return ProbeModuleName(qHead, nSize, sName);
}

QString RefusalText(const QString& sPath, Result_e eResult, const QString& sName)
{
    switch (eResult) {
    case Empty:
        return TrProbe("%1 is not a simulation file: the file is empty.").arg(sPath);
    case NoName:
        return TrProbe("%1 is not a readable simulation file: it does not begin with the name of a module.")
            .arg(sPath);
    case Named:
        break;
    }
    // The two-argument arg() replaces both markers in one pass, so a "%2" inside the path stays as
    // it is.
    return TrProbe("%1 was written by the module \"%2\", which this program does not have; it was not opened.")
        .arg(sPath, sName);
}

} // namespace SimulationFileProbe
