// Feeds arbitrary bytes to the PLOT3D grid probes and the block reader.

#include "grid/gridfiletype.h"
#include "grid/gridio.h"
#include "grid/gridmanager.h"
#include "grid/gridprecision.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <unistd.h>

// The fuzzer tries the structured kinds only; the CGNS library is not linked.
extern "C" int cg_is_cgns(const char*, int*)
{
    return 1;
}

namespace {
void Silence(QtMsgType, const QMessageLogContext&, const QString&)
{
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static bool s_bReady = [] {
        qInstallMessageHandler(Silence);
        return true;
    }();
    (void)s_bReady;
    static qint64 s_nInput = 0;
    // A new name per input: ASCII probe results are remembered per name.
    const QString sFile = QString("/tmp/fuzz_plot3dgrid_%1_%2.x").arg(getpid()).arg(++s_nInput);
    {
        QFile qFile(sFile);
        if (!qFile.open(QIODevice::WriteOnly))
            return 0;
        qFile.write(reinterpret_cast<const char*>(pData), qint64(nSize));
    }
    CGridManager::Instance()->clearFileCaches();
    const qint32 nType = GetGridFileType(sFile, true, false);
    const QVector<IVector3D> qDimensions = ReadGridDimensions(sFile);
    CGridIO qIO;
    for (int b = 0; b < qDimensions.size() && b < 4; ++b) {
        CGridDoublePrecision qDouble;
        CGridSinglePrecision qSingle;
        CGrid* pGrid = IsDoublePrecisionGridType(nType) ? static_cast<CGrid*>(&qDouble) : &qSingle;
        pGrid->SetSource(sFile, b, qDimensions[b], IVector3D(1, 1, 1), true);
        if (qIO.ReadPlot3DBlock(pGrid) == TaskSucceeded)
            pGrid->ComputeValueRanges();
    }
    QFile::remove(sFile);
    return 0;
}
