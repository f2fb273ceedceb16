// The import of an unstructured CGNS mesh of 2,000,376 hexahedra (126^3,
// 2,048,383 vertices, one zone, its outer faces in a quadrilateral section
// named as the boundary "wall"), written here through the CGNS library: the
// unstructured simulation's import of the file (the checks of the cells'
// vertices, the zones and boundary names read, the blocks made) and then
// every grid the import registered read into memory, as the first frame
// needs them. Each repetition imports into a fresh simulation; the file
// stays in the page cache for both sides.
// The anchor is a plain read of the same arrays through the CGNS library:
// open, the three coordinate arrays and every section's connectivity.
//   compare cgns-import-2m-cells-vs-libcgns-read ...
// Memory: the resident high-water mark during the import and what it holds
// after, against the same of the plain read (at least its arrays' bytes: the
// resident size alone may reuse memory freed before it).
//   compare cgns-import-2m-cells-peak-vs-libcgns-read ...
//   compare cgns-import-2m-cells-settled-vs-libcgns-read ...
// Run: build/bench/bench_cgnsimport (ORVIK_BENCH_REPETITIONS=n for another
// count than 5).
#include "app/startup.h"
#include "bench/benchgl.h"
#include "bench/boxhexahedra.h"
#include "core/item.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "grid/memorymanager.h"
#include "modules/tirsa/tirsasimulation.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/unsresultworld.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cgnsconfig.h>
#include <cgnslib.h>

#include <cstdio>
#include <vector>

namespace {

constexpr int Cells = 126;
constexpr int Nodes = Cells + 1;

using BenchGl::StatusBytes;

bool WriteMesh(const QString& sPath)
{
    int nFile = 0, nBase = 0, nZone = 0, nCoord = 0, nSection = 0, nBoco = 0;
    if (cg_open(qPrintable(sPath), CG_MODE_WRITE, &nFile) != CG_OK)
        return false;
    const cgsize_t nVertices = cgsize_t(Nodes) * Nodes * Nodes;
    const cgsize_t nCells = cgsize_t(Cells) * Cells * Cells;
    cgsize_t nSize[3] = {nVertices, nCells, 0};
    bool bDone = cg_base_write(nFile, "Base", 3, 3, &nBase) == CG_OK &&
                 cg_zone_write(nFile, nBase, "Zone", nSize, CGNS_ENUMV(Unstructured), &nZone) == CG_OK;
    std::vector<double> q(static_cast<size_t>(nVertices));
    const char* szNames[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    for (int c = 0; c < 3 && bDone; ++c) {
        size_t m = 0;
        for (int k = 0; k < Nodes; ++k)
            for (int j = 0; j < Nodes; ++j)
                for (int i = 0; i < Nodes; ++i, ++m)
                    q[m] = double(c == 0 ? i : (c == 1 ? j : k)) / Cells + (c == 2 ? 0.01 * i / Cells : 0.0);
        bDone = cg_coord_write(nFile, nBase, nZone, CGNS_ENUMV(RealDouble), szNames[c], q.data(), &nCoord) == CG_OK;
    }
    auto V = [](int i, int j, int k) { return cgsize_t((k * Nodes + j) * Nodes + i + 1); };
    // The library counts vertices from 1.
    std::vector<cgsize_t> qHex;
    qHex.reserve(size_t(nCells) * 8);
    for (qint64 v : BoxHexahedronNodes(Cells))
        qHex.push_back(cgsize_t(v + 1));
    bDone = bDone && cg_section_write(nFile, nBase, nZone, "Hexa", CGNS_ENUMV(HEXA_8), 1, nCells, 0, qHex.data(),
                                      &nSection) == CG_OK;
    std::vector<cgsize_t>().swap(qHex);
    std::vector<cgsize_t> qQuads;
    for (int a = 0; a < Cells; ++a)
        for (int b = 0; b < Cells; ++b) {
            const cgsize_t f[6][4] = {{V(0, a, b), V(0, a, b + 1), V(0, a + 1, b + 1), V(0, a + 1, b)},
                                      {V(Cells, a, b), V(Cells, a + 1, b), V(Cells, a + 1, b + 1), V(Cells, a, b + 1)},
                                      {V(a, 0, b), V(a + 1, 0, b), V(a + 1, 0, b + 1), V(a, 0, b + 1)},
                                      {V(a, Cells, b), V(a, Cells, b + 1), V(a + 1, Cells, b + 1), V(a + 1, Cells, b)},
                                      {V(a, b, 0), V(a, b + 1, 0), V(a + 1, b + 1, 0), V(a + 1, b, 0)},
                                      {V(a, b, Cells), V(a + 1, b, Cells), V(a + 1, b + 1, Cells), V(a, b + 1, Cells)}};
            for (const auto& r : f)
                qQuads.insert(qQuads.end(), r, r + 4);
        }
    const cgsize_t nFaces = cgsize_t(qQuads.size() / 4);
    bDone = bDone && cg_section_write(nFile, nBase, nZone, "Faces", CGNS_ENUMV(QUAD_4), nCells + 1, nCells + nFaces, 0,
                                      qQuads.data(), &nSection) == CG_OK;
    cgsize_t nRange[2] = {nCells + 1, nCells + nFaces};
    bDone = bDone && cg_boco_write(nFile, nBase, nZone, "wall", CGNS_ENUMV(BCWall), CGNS_ENUMV(PointRange), 2, nRange,
                                   &nBoco) == CG_OK &&
            cg_boco_gridlocation_write(nFile, nBase, nZone, nBoco, CGNS_ENUMV(FaceCenter)) == CG_OK;
    return cg_close(nFile) == CG_OK && bDone;
}

// The plain read: coordinates and every section's connectivity; the bytes
// it holds at its end in nHeld.
bool LibraryRead(const QString& sPath, qint64& nHeld)
{
    const qint64 nBefore = StatusBytes("VmRSS");
    int nFile = 0;
    if (cg_open(qPrintable(sPath), CG_MODE_READ, &nFile) != CG_OK)
        return false;
    char szName[64];
    cgsize_t nSize[3] = {0, 0, 0};
    bool bDone = cg_zone_read(nFile, 1, 1, szName, nSize) == CG_OK;
    const cgsize_t nVertices = nSize[0];
    std::vector<std::vector<double>> qCoords(3, std::vector<double>(static_cast<size_t>(nVertices)));
    const char* szNames[3] = {"CoordinateX", "CoordinateY", "CoordinateZ"};
    for (int c = 0; c < 3 && bDone; ++c) {
        cgsize_t nLow = 1, nHigh = nVertices;
        bDone = cg_coord_read(nFile, 1, 1, szNames[c], CGNS_ENUMV(RealDouble), &nLow, &nHigh, qCoords[c].data()) ==
                CG_OK;
    }
    int nSections = 0;
    bDone = bDone && cg_nsections(nFile, 1, 1, &nSections) == CG_OK;
    std::vector<std::vector<cgsize_t>> qConnectivity;
    for (int s = 1; s <= nSections && bDone; ++s) {
        CGNS_ENUMT(ElementType_t) eType;
        cgsize_t nStart = 0, nEnd = 0, nData = 0;
        int nBoundary = 0, nParent = 0;
        bDone = cg_section_read(nFile, 1, 1, s, szName, &eType, &nStart, &nEnd, &nBoundary, &nParent) == CG_OK &&
                cg_ElementDataSize(nFile, 1, 1, s, &nData) == CG_OK;
        qConnectivity.emplace_back(static_cast<size_t>(nData));
        bDone = bDone && cg_elements_read(nFile, 1, 1, s, qConnectivity.back().data(), nullptr) == CG_OK;
    }
    // What it holds: its arrays, or the resident bytes it added when more
    // (the resident size alone may reuse memory freed before it).
    qint64 nArrays = 3 * qint64(nVertices) * qint64(sizeof(double));
    for (const std::vector<cgsize_t>& q : qConnectivity)
        nArrays += qint64(q.size() * sizeof(cgsize_t));
    nHeld = std::max(StatusBytes("VmRSS") - nBefore, nArrays);
    return cg_close(nFile) == CG_OK && bDone;
}

} // namespace

int main(int argc, char** argv)
{
    Startup::BuildProcessObjects();
    QApplication qApplication(argc, argv);
    const int nRepetitions = BenchGl::Repetitions();
    QTemporaryDir qDir, qConfig;
    const QString sMesh = qDir.filePath("mesh.cgns");
    if (!qDir.isValid() || !WriteMesh(sMesh) || !UnsResultWorld::StartResultTests(qConfig)) {
        std::fprintf(stderr, "The mesh cannot be written in %s\n", qPrintable(qDir.path()));
        return 1;
    }
    CScriptedPrompt qPrompt;
    BenchGl::SComparison qTime{"cgns-import-2m-cells-vs-libcgns-read", {}, {}};
    BenchGl::SComparison qPeak{"cgns-import-2m-cells-peak-vs-libcgns-read", {}, {}};
    BenchGl::SComparison qSettled{"cgns-import-2m-cells-settled-vs-libcgns-read", {}, {}};
    for (int r = 0; r < nRepetitions; ++r) {
        auto* pSimulation = new CTirsaSimulation;
        pSimulation->SetMode(2);
        const qint64 nId = CSimulationManager::Instance()->AddSimulation(pSimulation, 1);
        qint64 nBefore = BenchGl::StartPeak();
        qint64 nPoints = 0;
        bool bImported = false;
        const double dOurs = BenchGl::Seconds([&]() {
            bImported = pSimulation->ImportCgnsFile(sMesh);
            for (CItem* pItem : pSimulation->GetItems(-1)) {
                IGrid* pGrid = CGridManager::Instance()->getGridPack(nId, pItem->GetId(), -1.0);
                if (!pGrid)
                    continue;
                if (IMemoryItem* p = CMemoryManager::Instance()->GetItem(pGrid->GetStorageGrid()->GetMemoryId(), false))
                    CMemoryManager::Instance()->LoadItem(p);
                nPoints += pGrid->GetPointCount();
                pGrid->Dispose();
            }
        });
        qint64 nPeak = StatusBytes("VmHWM");
        const qint64 nSettled = StatusBytes("VmRSS");
        if (!bImported || nPoints == 0) {
            std::fprintf(stderr, "the import failed: %s\n", qPrintable(qPrompt.m_qMessages.join('\n')));
            return 1;
        }
        qTime.m_qOurs.push_back(dOurs);
        qPeak.m_qOurs.push_back(double(nPeak - nBefore));
        qSettled.m_qOurs.push_back(double(nSettled - nBefore));
        CSimulationManager::Instance()->DiscardSimulation(nId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CMemoryManager::Instance()->ClearMemory();

        nBefore = BenchGl::StartPeak();
        qint64 nHeld = 0;
        bool bRead = false;
        const double dAnchor = BenchGl::Seconds([&]() { bRead = LibraryRead(sMesh, nHeld); });
        nPeak = StatusBytes("VmHWM");
        if (!bRead) {
            std::fprintf(stderr, "the library did not read the mesh\n");
            return 1;
        }
        qTime.m_qAnchor.push_back(dAnchor);
        qPeak.m_qAnchor.push_back(double(std::max(nPeak - nBefore, nHeld)));
        qSettled.m_qAnchor.push_back(double(nHeld));
        std::printf("repetition %d: import %.3f s (%lld points in its grids), peak +%.1f MB, settled +%.1f MB; "
                    "library read %.3f s, peak +%.1f MB, held +%.1f MB\n",
                    r, dOurs, (long long)nPoints, qPeak.m_qOurs.back() / 1e6, qSettled.m_qOurs.back() / 1e6, dAnchor,
                    qPeak.m_qAnchor.back() / 1e6, qSettled.m_qAnchor.back() / 1e6);
        std::fflush(stdout);
    }
    for (const BenchGl::SComparison* c : {&qTime, &qPeak, &qSettled})
        BenchGl::PrintSamples(*c);
    BenchGl::PrintComparison(qTime);
    BenchGl::PrintComparison(qPeak);
    BenchGl::PrintComparison(qSettled);
    Startup::ReleaseModules();
    return 0;
}
