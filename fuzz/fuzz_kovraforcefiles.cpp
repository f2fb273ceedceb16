// Feeds arbitrary bytes to what a Kovra run directory gives the result
// loader: the binary and text force-file readers (with the display split of
// what they read), the name lists of function files, and the file-name
// rules with the first line as the rest of a name and the other lines as
// the output's quantities.
#include "modules/kovra/results/kovraforcefiles.h"
#include "modules/kovra/results/kovraresults.h"

#include <QBuffer>
#include <QByteArray>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdlib>

namespace {

void CheckPolygons(const SKovraForcePolygons& s, bool bBinary)
{
    if (s.qPolygons.size() != s.qLabels.size())
        std::abort();
    for (int p = 0; p < s.qPolygons.size(); ++p) {
        if (s.qPolygons.at(p).isEmpty())
            std::abort();
        if (bBinary && !s.qLabels.at(p).contains(" IJK: ["))
            std::abort();
        if (p < 64) {
            const QVector<qint64> qPieces = SplitKovraForcePolygon(s.qPolygons.at(p));
            if (qPieces.size() % 3 != 0)
                std::abort();
            for (qint64 n : qPieces)
                if (n < 0 || n >= s.qPolygons.at(p).size())
                    std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    QByteArray qInput(reinterpret_cast<const char*>(pData), int(nSize));

    for (bool bBinary : {true, false}) {
        QBuffer qBuffer(&qInput);
        qBuffer.open(QIODevice::ReadOnly);
        SKovraForcePolygons s;
        if (bBinary)
            ReadKovraBinaryForceFile(qBuffer, s);
        else
            ReadKovraTextForceFile(qBuffer, s);
        CheckPolygons(s, bBinary);
    }

    QTemporaryFile qFile;
    if (qFile.open() && qFile.write(qInput) == qInput.size() && qFile.flush()) {
        QStringList qNames;
        if (ReadKovraNameList(qFile.fileName(), qNames)) {
            if (qNames.size() > qInput.count('\n') + 1)
                std::abort();
            for (const QString& sName : qNames)
                if (sName.size() > 1024)
                    std::abort();
        }
    }

    const QStringList qLines = QString::fromUtf8(qInput).split('\n');
    const QString sRest = qLines.first();
    SKovraOutputNaming sOutput;
    sOutput.qParameters = qLines.mid(1, 16);
    for (int nFlags = 0; nFlags < 4; ++nFlags) {
        sOutput.bContain = nFlags & 1;
        sOutput.bCombined = nFlags & 2;
        for (KovraDataFile_e eKind : {KovraDataNameList_e, KovraDataQ_e, KovraDataGrid_e}) {
            qint64 nStep = -7;
            const bool bTaken = TakeKovraResultFile(sRest, eKind, sOutput, nStep);
            if (nStep < -1)
                std::abort();
            if (!bTaken || eKind == KovraDataNameList_e)
                continue;
            // Grids and Q files: no rest, or a dash and the step.
            if (sRest.isEmpty() ? nStep != -1 : (sRest.at(0) != '-' || nStep != sRest.mid(1).toLongLong()))
                std::abort();
        }
    }
    return 0;
}
