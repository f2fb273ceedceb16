// Loading a whole PLOT3D case the way the PLOT3D module does: a grid and a
// Q file (single precision, Fortran records, little-endian) read into a new
// simulation, then every block's grid and every Q variable fetched through
// the grid and solution managers and kept, so that all of it is in memory.
// Against, in the same process and interleaved repetition by repetition:
//   floor  a plain read() of both files' bytes into fresh malloc memory;
//   sameway  the same arrays read the way the load reads them: each array
//          from 4 MiB on a fresh anonymous mapping, below that heap memory
//          cleared as the load clears it (pages mostly not resident are
//          given back to come back zero-filled, else zeroed), its pages
//          faulted in for writing 1 MiB at a time just before each piece is
//          read, an array of 4 MiB or more in slices of whole pieces shared
//          by up to four threads (no more than the CPUs the process may
//          use), the helpers started once and kept, as the load's are;
//   vtk    vtkMultiBlockPLOT3DReader on the same files (when VTK is built in).
// Every repetition starts from new objects and gives all memory back.
// The memory case is the peak resident memory a load adds, over the bytes
// of the two files.
//
// Cases: 256 (one 256^3 block), 400 (one 400^3 block, 2 GB of files),
// 8x120 (eight 120^3 blocks) and 64 (one 64^3 block). The files are written to the temporary folder
// (ORVIK_BENCH_DIR overrides it), read once before timing so that every
// figure is of memory and copying, not of the disk, and removed at the end.
//
//   taskset -c 2 build/bench/bench_plot3dload [case ...] [--reps N]

#include "bench/benchplot3dblock.h"
#include "core/datapack.h"
#include "core/item.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "grid/memorymanager.h"
#include "grid/plot3dfileset.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "simulation/simulationmanager.h"
#include "solution/solution.h"
#include "solution/solutionmanager.h"
#include "solution/variablemanager.h"

#include <QApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <mutex>
#include <sched.h>
#include <string>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef ORVIK_HAVE_VTK
#include <vtkDataArray.h>
#include <vtkMultiBlockDataSet.h>
#include <vtkMultiBlockPLOT3DReader.h>
#include <vtkNew.h>
#include <vtkObject.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkStructuredGrid.h>
#endif

namespace {

struct SCase
{
    std::string m_sName;
    int m_nBlocks;
    qint64 m_nSide;
};

double Now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

using BenchPlot3DBlock::Record;

// Value p of variable v of block b: known without the file, so every load
// is checked at a few points.
float Value(int b, int v, qint64 p)
{
    return float(b) + 0.125f * float(v) + float(p % 4099) * 1e-3f;
}

// Multi-block grid (x, y, z) and Q file (header, then five variables) with
// 4-byte records around each record, as gfortran writes them.
bool WriteCase(const SCase& c, const QString& sGrid, const QString& sQ)
{
    const qint64 P = c.m_nSide * c.m_nSide * c.m_nSide;
    std::vector<float> qValues(size_t(P), 0.0f);
    std::vector<qint32> qDims;
    for (int b = 0; b < c.m_nBlocks; ++b)
        qDims.insert(qDims.end(), {qint32(c.m_nSide), qint32(c.m_nSide), qint32(c.m_nSide)});
    const qint32 nBlocks = c.m_nBlocks;
    for (int nFile = 0; nFile < 2; ++nFile) {
        FILE* pFile = std::fopen(QFile::encodeName(nFile == 0 ? sGrid : sQ).constData(), "wb");
        if (!pFile)
            return false;
        Record(pFile, &nBlocks, 4);
        Record(pFile, qDims.data(), qint64(qDims.size()) * 4);
        const int nVariables = nFile == 0 ? 3 : 5;
        for (int b = 0; b < c.m_nBlocks; ++b) {
            if (nFile == 1) {
                const float qHeader[4] = {0.5f, 2.0f, 1e6f, 0.0f};
                Record(pFile, qHeader, 16);
            }
            const qint32 nBytes = qint32(qint64(nVariables) * P * 4);
            std::fwrite(&nBytes, 4, 1, pFile);
            for (int v = 0; v < nVariables; ++v) {
                for (qint64 p = 0; p < P; ++p)
                    qValues[size_t(p)] = Value(b, nFile == 0 ? v : 3 + v, p);
                std::fwrite(qValues.data(), 4, size_t(P), pFile);
            }
            std::fwrite(&nBytes, 4, 1, pFile);
        }
        if (std::fclose(pFile) != 0)
            return false;
    }
    return true;
}

qint64 FileSize(const QString& sFile)
{
    return QFileInfo(sFile).size();
}

// Reads a file into fresh memory with plain read() calls; the buffer is
// handed back for the caller to free.
char* PlainRead(const QString& sFile, qint64& nSize)
{
    nSize = FileSize(sFile);
    const int nFd = ::open(QFile::encodeName(sFile).constData(), O_RDONLY);
    char* p = static_cast<char*>(std::malloc(size_t(nSize)));
    qint64 nDone = 0;
    while (p && nDone < nSize) {
        const ssize_t n = ::read(nFd, p + nDone, size_t(std::min<qint64>(nSize - nDone, qint64(1) << 30)));
        if (n <= 0)
            break;
        nDone += n;
    }
    ::close(nFd);
    if (nDone != nSize) {
        std::fprintf(stderr, "plain read of %s fell short\n", qPrintable(sFile));
        std::exit(1);
    }
    return p;
}

// VmRSS or VmHWM of this process in bytes.
qint64 StatusBytes(const char* szKey)
{
    FILE* pFile = std::fopen("/proc/self/status", "r");
    char szLine[256];
    qint64 n = 0;
    const size_t nKey = std::strlen(szKey);
    while (pFile && std::fgets(szLine, sizeof szLine, pFile))
        if (std::strncmp(szLine, szKey, nKey) == 0)
            n = std::atoll(szLine + nKey + 1) * 1024;
    if (pFile)
        std::fclose(pFile);
    return n;
}

// Starts a new peak: the high-water mark falls back to the present size.
void ResetPeak()
{
    FILE* pFile = std::fopen("/proc/self/clear_refs", "w");
    if (pFile) {
        std::fputs("5", pFile);
        std::fclose(pFile);
    }
}

struct SOurs
{
    double m_dSeconds = 0.0;
    qint64 m_nAddedBytes = 0;
};

// The module's load path: a new simulation reads the file sets, then every
// block's grid and Q variables are fetched and kept until all are loaded.
SOurs LoadOurs(const SCase& c, const QString& sGrid, const QString& sQ)
{
    SOurs r;
    const qint64 nBefore = StatusBytes("VmRSS:");
    ResetPeak();
    const double t0 = Now();
    auto* pSimulation = new CPlot3DSimulation();
    CSimulationManager::Instance()->AddSimulation(pSimulation, -1);
    CDataPack qGrid = ReadPlot3DFileSetInfo(sGrid);
    QVector<qint64> qIndexes;
    for (int b = 0; b < c.m_nBlocks; ++b)
        qIndexes << b;
    qGrid.SetIntVector("FileIndexList", qIndexes, {});
    if (!pSimulation->ReadData(qGrid, ReadPlot3DFileSetInfo(sQ), {}, false, false)) {
        std::fprintf(stderr, "read failed: %s\n", qPrintable(pSimulation->GetReadError()));
        std::exit(1);
    }
    const double tRead = Now();
    const qint64 nSimulation = pSimulation->GetId();
    const double dTime = pSimulation->GetTimeCount() > 0 ? pSimulation->GetPhysicalTimeAt(0.0) : -1.0;
    const QStringList qNames{"R", "RU", "RV", "RW", "RE"};
    QVector<qint64> qVariables;
    for (const QString& s : qNames)
        qVariables << CVariableManager::Instance()->FindVariableId(nSimulation, s, 1);
    std::vector<IGrid*> qGrids;
    std::vector<ISolution*> qSolutions;
    const qint64 P = c.m_nSide * c.m_nSide * c.m_nSide;
    bool bRight = true;
    for (CItem* pItem : pSimulation->GetBlockItems()) {
        const int b = int(CPlot3DSimulation::GetGridFileIndex(*pItem));
        IGrid* pGrid = CGridManager::Instance()->getGrid(nSimulation, pItem->GetId(), -1, dTime);
        DVector3D d;
        if (pGrid)
            pGrid->GetPointByIndex(P - 1, d);
        bRight = bRight && pGrid && d.x == double(Value(b, 0, P - 1)) && d.z == double(Value(b, 2, P - 1));
        qGrids.push_back(pGrid);
        for (int v = 0; v < qVariables.size(); ++v) {
            ISolution* p = CSolutionManager::Instance()->GetSolution(qVariables[v], nSimulation, pItem->GetId(),
                                                                     IVector3D(1, 1, 1),
                                                                     IVector3D(32000, 32000, 32000), dTime);
            bRight = bRight && p && p->GetScalarAtIndex(P - 1) == double(Value(b, 3 + v, P - 1));
            qSolutions.push_back(p);
        }
    }
    r.m_dSeconds = Now() - t0;
    if (qEnvironmentVariableIsSet("ORVIK_BENCH_ONLY_OURS"))
        std::printf("  registration %.4f s, loads %.4f s\n", tRead - t0, Now() - tRead);
    r.m_nAddedBytes = StatusBytes("VmHWM:") - nBefore;
    if (!bRight || qGrids.size() != size_t(c.m_nBlocks)) {
        std::fprintf(stderr, "the load did not give the files' values\n");
        std::exit(1);
    }
    for (ISolution* p : qSolutions)
        if (p)
            p->Dispose();
    for (IGrid* p : qGrids)
        if (p)
            p->Dispose();
    CSimulationManager::Instance()->DiscardSimulation(nSimulation);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CMemoryManager::Instance()->ClearMemory();
    return r;
}

double LoadFloor(const QString& sGrid, const QString& sQ)
{
    const double t0 = Now();
    qint64 nGrid = 0, nQ = 0;
    char* pGrid = PlainRead(sGrid, nGrid);
    char* pQ = PlainRead(sQ, nQ);
    const double t = Now() - t0;
    std::free(pGrid);
    std::free(pQ);
    return t;
}

// The same-way floor, written out here rather than taken from the product.
#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif
constexpr qint64 SameWayPage = 4096;
constexpr qint64 SameWayPiece = qint64(1) << 20;
constexpr qint64 SameWayMapping = qint64(4) << 20; // a mapping of its own, shared among threads, from here on
constexpr qint64 SameWayHeapClear = qint64(64) << 10; // heap memory cleared by the bench itself from here on
constexpr int SameWayThreads = 4;

int CpusAllowed()
{
    cpu_set_t s;
    CPU_ZERO(&s);
    if (sched_getaffinity(0, sizeof s, &s) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&s));
}

// Helper threads started once and kept between reads.
class CHelpers
{
public:
    explicit CHelpers(int n)
    {
        for (int t = 0; t < n; ++t)
            m_qThreads.emplace_back([this] { Run(); });
    }
    ~CHelpers()
    {
        {
            std::lock_guard<std::mutex> l(m_qMutex);
            m_bStop = true;
        }
        m_qWake.notify_all();
        for (std::thread& t : m_qThreads)
            t.join();
    }
    void Start(std::function<void()> f)
    {
        {
            std::lock_guard<std::mutex> l(m_qMutex);
            m_qJobs.push_back(std::move(f));
            ++m_nLeft;
        }
        m_qWake.notify_one();
    }
    void Wait()
    {
        std::unique_lock<std::mutex> l(m_qMutex);
        m_qDone.wait(l, [this] { return m_nLeft == 0; });
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> l(m_qMutex);
        for (;;) {
            m_qWake.wait(l, [this] { return m_bStop || !m_qJobs.empty(); });
            if (m_qJobs.empty())
                return;
            std::function<void()> f = std::move(m_qJobs.front());
            m_qJobs.pop_front();
            l.unlock();
            f();
            l.lock();
            if (--m_nLeft == 0)
                m_qDone.notify_all();
        }
    }
    std::vector<std::thread> m_qThreads;
    std::deque<std::function<void()>> m_qJobs;
    std::mutex m_qMutex;
    std::condition_variable m_qWake, m_qDone;
    int m_nLeft = 0;
    bool m_bStop = false;
};

CHelpers& SameWayHelpers()
{
    static CHelpers s_qHelpers(std::min(CpusAllowed(), SameWayThreads) - 1);
    return s_qHelpers;
}

// Faults in the whole pages of [p, p + n) for writing.
void Prefault(char* p, qint64 n)
{
    const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + SameWayPage - 1) & ~uintptr_t(SameWayPage - 1);
    const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + uintptr_t(n)) & ~uintptr_t(SameWayPage - 1);
    if (b > a)
        madvise(reinterpret_cast<void*>(a), size_t(b - a), MADV_POPULATE_WRITE);
}

void ReadPieces(int nFd, qint64 nOffset, char* p, qint64 n)
{
    while (n > 0) {
        const qint64 nPiece = std::min(n, SameWayPiece);
        Prefault(p, nPiece);
        if (::pread(nFd, p, size_t(nPiece), off_t(nOffset)) != ssize_t(nPiece)) {
            std::fprintf(stderr, "same-way read fell short\n");
            std::exit(1);
        }
        p += nPiece;
        nOffset += nPiece;
        n -= nPiece;
    }
}

struct SArray
{
    char* m_p;
    qint64 m_nBytes;
};

// Zero-filled heap memory: whole pages that are mostly not resident are
// discarded (they come back zero-filled when faulted in), else all of it is
// zeroed.
char* ClearedHeapArray(qint64 nBytes)
{
    char* p = static_cast<char*>(std::malloc(size_t(nBytes)));
    const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + SameWayPage - 1) & ~uintptr_t(SameWayPage - 1);
    const uintptr_t b = (reinterpret_cast<uintptr_t>(p) + uintptr_t(nBytes)) & ~uintptr_t(SameWayPage - 1);
    std::vector<unsigned char> qResident(b > a ? (b - a) / SameWayPage : 0);
    qint64 nResident = 0;
    if (!qResident.empty() && mincore(reinterpret_cast<void*>(a), b - a, qResident.data()) == 0) {
        for (unsigned char c : qResident)
            nResident += c & 1;
        if (2 * nResident < qint64(qResident.size()) && madvise(reinterpret_cast<void*>(a), b - a, MADV_DONTNEED) == 0) {
            std::memset(p, 0, a - reinterpret_cast<uintptr_t>(p));
            std::memset(reinterpret_cast<void*>(b), 0, reinterpret_cast<uintptr_t>(p) + uintptr_t(nBytes) - b);
            return p;
        }
    }
    std::memset(p, 0, size_t(nBytes));
    return p;
}

SArray ReadArraySameWay(int nFd, qint64 nOffset, qint64 nBytes)
{
    SArray a{nullptr, nBytes};
    if (nBytes < SameWayMapping) {
        a.m_p = nBytes < SameWayHeapClear ? static_cast<char*>(std::calloc(size_t(nBytes), 1)) : ClearedHeapArray(nBytes);
        ReadPieces(nFd, nOffset, a.m_p, nBytes);
        return a;
    }
    const size_t nMapped = size_t((nBytes + SameWayPage - 1) / SameWayPage * SameWayPage);
    a.m_p = static_cast<char*>(mmap(nullptr, nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    const int nThreads = std::min(CpusAllowed(), SameWayThreads);
    const qint64 nSlice = (nBytes / nThreads + SameWayPiece - 1) / SameWayPiece * SameWayPiece;
    char* p = a.m_p;
    for (qint64 nStart = nSlice; nStart < nBytes; nStart += nSlice) {
        const qint64 n = std::min(nSlice, nBytes - nStart);
        SameWayHelpers().Start([=] { ReadPieces(nFd, nOffset + nStart, p + nStart, n); });
    }
    ReadPieces(nFd, nOffset, p, std::min(nSlice, nBytes));
    SameWayHelpers().Wait();
    return a;
}

void FreeArray(const SArray& a)
{
    if (a.m_nBytes < SameWayMapping)
        std::free(a.m_p);
    else
        munmap(a.m_p, size_t((a.m_nBytes + SameWayPage - 1) / SameWayPage * SameWayPage));
}

// Both files' arrays (three coordinates, five Q variables per block) into
// arrays of their own, as the load keeps them.
double LoadSameWay(const SCase& c, const QString& sGrid, const QString& sQ)
{
    const qint64 P = c.m_nSide * c.m_nSide * c.m_nSide;
    const qint64 nDims = 4 + 4 + 4 + 4 + 12 * c.m_nBlocks + 4; // block count and dimensions records
    std::vector<SArray> qArrays;
    const double t0 = Now();
    for (int nFile = 0; nFile < 2; ++nFile) {
        const int nFd = ::open(QFile::encodeName(nFile == 0 ? sGrid : sQ).constData(), O_RDONLY);
        const int nVariables = nFile == 0 ? 3 : 5;
        qint64 nOffset = nDims;
        for (int b = 0; b < c.m_nBlocks; ++b) {
            if (nFile == 1)
                nOffset += 4 + 16 + 4;
            nOffset += 4;
            for (int v = 0; v < nVariables; ++v, nOffset += P * 4)
                qArrays.push_back(ReadArraySameWay(nFd, nOffset, P * 4));
            nOffset += 4;
        }
        ::close(nFd);
    }
    const double t = Now() - t0;
    for (int b = 0; b < c.m_nBlocks; ++b)
        for (int v = 0; v < 8; ++v) {
            float f = 0.0f;
            const size_t nArray = size_t(v < 3 ? b * 3 + v : c.m_nBlocks * 3 + b * 5 + v - 3);
            std::memcpy(&f, qArrays[nArray].m_p + (P - 1) * 4, 4);
            if (f != Value(b, v, P - 1)) {
                std::fprintf(stderr, "the same-way read did not give the files' values\n");
                std::exit(1);
            }
        }
    for (const SArray& a : qArrays)
        FreeArray(a);
    return t;
}

#ifdef ORVIK_HAVE_VTK
double LoadVtk(const SCase& c, const QString& sGrid, const QString& sQ)
{
    const double t0 = Now();
    vtkNew<vtkMultiBlockPLOT3DReader> qReader;
    BenchPlot3DBlock::SetReaderFiles(qReader.Get(), sGrid, sQ);
    // The Q variables as they are read, nothing derived from them.
    qReader->SetScalarFunctionNumber(-1);
    qReader->SetVectorFunctionNumber(-1);
    qReader->Update();
    const double t = Now() - t0;
    vtkMultiBlockDataSet* pOutput = qReader->GetOutput();
    if (!pOutput || int(pOutput->GetNumberOfBlocks()) != c.m_nBlocks) {
        std::fprintf(stderr, "VTK read %d blocks\n", pOutput ? int(pOutput->GetNumberOfBlocks()) : -1);
        std::exit(1);
    }
    auto* pBlock = vtkStructuredGrid::SafeDownCast(pOutput->GetBlock(0));
    if (!pBlock || pBlock->GetNumberOfPoints() != c.m_nSide * c.m_nSide * c.m_nSide) {
        std::fprintf(stderr, "VTK read a wrong block\n");
        std::exit(1);
    }
    return t;
}
#endif

// One compare line: minima and medians of ours over the anchor's.
std::string CompareLine(const std::string& sCase, std::vector<double> qOurs, std::vector<double> qAnchor, bool bBytes)
{
    std::sort(qOurs.begin(), qOurs.end());
    std::sort(qAnchor.begin(), qAnchor.end());
    char szLine[512];
    std::snprintf(szLine, sizeof szLine,
                  bBytes ? "compare %s min-ratio %.3f median-ratio %.3f ours %.0f anchor %.0f"
                         : "compare %s min-ratio %.3f median-ratio %.3f ours %.4f anchor %.4f",
                  sCase.c_str(), qOurs.front() / qAnchor.front(),
                  qOurs[qOurs.size() / 2] / qAnchor[qAnchor.size() / 2], qOurs.front(), qAnchor.front());
    return szLine;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
#ifdef ORVIK_HAVE_VTK
    // Without derived functions the reader warns once per block.
    vtkObject::GlobalWarningDisplayOff();
#endif
    std::vector<SCase> qCases{{"256", 1, 256}, {"400", 1, 400}, {"8x120", 8, 120}, {"64", 1, 64}};
    std::vector<std::string> qChosen;
    int nRepetitions = 5;
    for (int n = 1; n < argc; ++n) {
        if (std::strcmp(argv[n], "--reps") == 0 && n + 1 < argc)
            nRepetitions = std::max(5, std::atoi(argv[++n]));
        else
            qChosen.push_back(argv[n]);
    }
    const QString sDir = qEnvironmentVariableIsSet("ORVIK_BENCH_DIR") ? qEnvironmentVariable("ORVIK_BENCH_DIR")
                                                                       : QDir::tempPath();
    std::vector<std::string> qLines;
    for (const SCase& c : qCases) {
        if (!qChosen.empty() && std::find(qChosen.begin(), qChosen.end(), c.m_sName) == qChosen.end())
            continue;
        const QString sGrid = QDir(sDir).filePath(QString("orvik_bench_load_%1.xyz").arg(c.m_sName.c_str()));
        const QString sQ = QDir(sDir).filePath(QString("orvik_bench_load_%1.q").arg(c.m_sName.c_str()));
        if (!WriteCase(c, sGrid, sQ)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(sGrid));
            return 1;
        }
        const qint64 nFileBytes = FileSize(sGrid) + FileSize(sQ);
        LoadFloor(sGrid, sQ); // into the page cache
        std::vector<double> qOurs, qFloor, qSameWay, qVtk, qAdded, qFile;
        // ORVIK_BENCH_ONLY_OURS=1 runs our side alone, for a profile.
        const bool bOnlyOurs = qEnvironmentVariableIsSet("ORVIK_BENCH_ONLY_OURS");
        for (int r = 0; r < nRepetitions; ++r) {
            // A side read just before leaves the files' pages and the read's
            // code in the caches for the next, so each side follows each of
            // the others equally often: the three orders, run one after the
            // other, name every ordered pair of sides once, the pair across
            // the end of one repetition and the start of the next included.
            static const int s_qOrders[3][4] = {{0, 1, 2, 3}, {0, 2, 1, 3}, {2, 0, 3, 1}};
            for (int s = 0; s < 4; ++s) {
                const int nSide = s_qOrders[r % 3][s];
                // Memory freed by the one before goes back to the system,
                // so that no side reads into pages that are already there.
                malloc_trim(0);
                if (bOnlyOurs && nSide != 0)
                    continue;
                switch (nSide) {
                case 0: {
                    const SOurs o = LoadOurs(c, sGrid, sQ);
                    qOurs.push_back(o.m_dSeconds);
                    qAdded.push_back(double(o.m_nAddedBytes));
                    qFile.push_back(double(nFileBytes));
                    break;
                }
                case 1:
                    qFloor.push_back(LoadFloor(sGrid, sQ));
                    break;
                case 2:
#ifdef ORVIK_HAVE_VTK
                    qVtk.push_back(LoadVtk(c, sGrid, sQ));
#endif
                    break;
                case 3:
                    qSameWay.push_back(LoadSameWay(c, sGrid, sQ));
                    break;
                }
            }
            std::printf("%s repetition %d: ours %.4f s floor %.4f s same way %.4f s vtk %.4f s, added memory %.3f of "
                        "the files\n",
                        c.m_sName.c_str(), r + 1, qOurs.back(), qFloor.empty() ? 0.0 : qFloor.back(),
                        qSameWay.empty() ? 0.0 : qSameWay.back(),
                        qVtk.empty() ? 0.0 : qVtk.back(),
                        qAdded.back() / double(nFileBytes));
            std::fflush(stdout);
        }
        QFile::remove(sGrid);
        QFile::remove(sQ);
        // The compare lines come last, all together.
        if (bOnlyOurs)
            continue;
        qLines.push_back(CompareLine("load-" + c.m_sName + "-vs-floor", qOurs, qFloor, false));
        qLines.push_back(CompareLine("load-" + c.m_sName + "-vs-sameway", qOurs, qSameWay, false));
        if (!qVtk.empty())
            qLines.push_back(CompareLine("load-" + c.m_sName + "-vs-vtk", qOurs, qVtk, false));
        if (c.m_sName == "8x120")
            qLines.push_back(CompareLine("mem-8x120-vs-file", qAdded, qFile, true));
    }
    for (const std::string& s : qLines)
        std::printf("%s\n", s.c_str());
    return 0;
}
