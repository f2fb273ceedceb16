// Feeds arbitrary bytes to the restart-set reader as each file kind of the
// set, and to the seed resolution as the grid file the seeds refer to.

#include "modules/plot3d/fieldviewrestartimporter.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <unistd.h>

// Replaces the CGNS library's own check, where zero means a CGNS file, so returning 1 reports
// every path as not CGNS.
extern "C" int cg_is_cgns(const char*, int*)
{
    return 1;
}

namespace {

void Silence(QtMsgType, const QMessageLogContext&, const QString&)
{
}

bool Write(const QString& sPath, const QByteArray& qBytes)
{
    // The file closes when qFile goes out of scope, so the bytes are flushed before the importer
    // opens the path.
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && qFile.write(qBytes) == qBytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    static bool s_bReady = [] {
        qInstallMessageHandler(Silence);
        return true;
    }();
    (void)s_bReady;
    if (nSize < 1)
        return 0;
    // With the process id, this counter gives every input its own paths, so fuzzing processes
    // running side by side do not overwrite each other's files.
    static qint64 s_nInput = 0;
    const QString sBase = QString("/tmp/fuzz_fieldviewrestart_%1_%2").arg(getpid()).arg(++s_nInput);
    const QByteArray qBytes(reinterpret_cast<const char*>(pData + 1), int(nSize - 1));
    const char* const szKinds[] = {".map", ".gvc", ".crd", ".cmp", ".stl", ".x"};
    // The first byte picks the kind and the rest is the content: 8 % 6 = 2 gives ".crd".
    const QString sKind = szKinds[pData[0] % 6];
    const QString sGrid = sBase + ".x";
    Write(sBase + ".dat", QByteArray("data_file_restart_version: 1\ndata_type: 1\nfilename: ") + sGrid.toUtf8() +
                              "\n");
    Write(sBase + sKind, qBytes);
    if (sKind != ".x")
        Write(sBase + ".stl", "num_rakes: 1\nseed_ijk: 1 1.5 1.5 1.5\nseed_ijk: 2 9 0 -3\n");
    CFieldViewRestartImporter qImporter;
    if (qImporter.ReadRestartSet(sBase + ".dat"))
        qImporter.ResolveSeedCoordinates();
    // Removing a name that was not written merely returns false.
    for (const char* szSuffix : {".dat", ".map", ".gvc", ".crd", ".cmp", ".stl", ".x"})
        QFile::remove(sBase + szSuffix);
    return 0;
}
