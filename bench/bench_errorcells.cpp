// The scan of the solver's error words on a zone of 20 million cells
// (400 x 250 x 200) beside a plain pass that only reads the same words
// through the same accessor. One cell in 64 carries a marked diagnostic,
// one in 1024 two of them; the rest carry only the donor-zone field.
// Run: build/bench/bench_errorcells
#include "modules/kovra/formats/errorcells.h"
#include "solution/solutionprecision.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstring>

namespace {

const IVector3D ZoneCells(400, 250, 200);

CSolutionByteSinglePrecision& Words()
{
    static CSolutionByteSinglePrecision* s_pWords = [] {
        auto* p = new CSolutionByteSinglePrecision;
        const qint64 nCount = ZoneCells.i * ZoneCells.j * ZoneCells.k;
        p->SetSource("none", 0, 0, ZoneCells, IVector3D(1, 1, 1));
        if (!p->AllocateValues(nCount))
            return p;
        float* pValues = p->GetFloatValues();
        for (qint64 n = 0; n < nCount; ++n) {
            quint32 nWord = quint32(n % 7); // donor zone only
            if (n % 64 == 0)
                nWord |= quint32(1) << 14;
            if (n % 1024 == 0)
                nWord |= quint32(1) << 12;
            std::memcpy(pValues + n, &nWord, 4);
        }
        return p;
    }();
    return *s_pWords;
}

void BM_ErrorCellScan(benchmark::State& qState)
{
    CSolutionByteSinglePrecision& qWords = Words();
    qint64 nMarked = 0;
    for (auto _ : qState) {
        QVector<QVector<IVector3D>> qCells;
        ScanKovraErrorCells(qWords, qCells);
        nMarked = 0;
        for (const QVector<IVector3D>& q : qCells)
            nMarked += q.size();
        benchmark::DoNotOptimize(nMarked);
    }
    qState.counters["marked"] = double(nMarked);
    qState.SetItemsProcessed(qState.iterations() * ZoneCells.i * ZoneCells.j * ZoneCells.k);
}

void BM_PlainWordPass(benchmark::State& qState)
{
    CSolutionByteSinglePrecision& qWords = Words();
    const IVector3D nLow = qWords.GetMinIJK();
    const IVector3D nHigh = qWords.GetMaxIJK();
    for (auto _ : qState) {
        quint32 nAll = 0;
        qint64 nIJK[3];
        for (qint64 i = nLow.i; i <= nHigh.i; ++i) {
            nIJK[0] = i;
            for (qint64 j = nLow.j; j <= nHigh.j; ++j) {
                nIJK[1] = j;
                for (qint64 k = nLow.k; k <= nHigh.k; ++k) {
                    nIJK[2] = k;
                    nAll ^= qWords.getByteScalar(nIJK);
                }
            }
        }
        benchmark::DoNotOptimize(nAll);
    }
    qState.SetItemsProcessed(qState.iterations() * ZoneCells.i * ZoneCells.j * ZoneCells.k);
}

BENCHMARK(BM_PlainWordPass)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ErrorCellScan)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication qApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
