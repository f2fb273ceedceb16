// The property pack with many keys: n double keys set, read back and
// removed (one by one, in a shuffled order) through CDataPack, beside a
// reference store that finds its keys by a linear search of the key list,
// as the pack did before it kept an index. Also n nested packs reached by
// path ("Seed.<n>.Junk"), the way the streamline seeds are stored.
// Run: build/bench/bench_datapack
#include "core/datapack.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The reference: ordered keys and values, every key found from the front.
class CLinearStore
{
public:
    void Set(const QString& sKey, double dValue, double dDefault)
    {
        const int n = m_qKeys.indexOf(sKey);
        if (n < 0) {
            if (dValue != dDefault) {
                m_qKeys.append(sKey);
                m_qValues.append(dValue);
            }
        } else if (dValue == dDefault) {
            m_qKeys.removeAt(n);
            m_qValues.removeAt(n);
        } else {
            m_qValues[n] = dValue;
        }
    }
    double Get(const QString& sKey, double dDefault) const
    {
        const int n = m_qKeys.indexOf(sKey);
        return n < 0 ? dDefault : m_qValues.at(n);
    }

private:
    QStringList m_qKeys;
    QVector<double> m_qValues;
};

QStringList Keys(int n)
{
    QStringList q;
    q.reserve(n);
    for (int i = 0; i < n; ++i)
        q.append(QStringLiteral("Key%1").arg(i));
    return q;
}

QStringList Shuffled(QStringList q)
{
    std::mt19937 qRandom(7);
    std::shuffle(q.begin(), q.end(), qRandom);
    return q;
}

template <typename TStore> void Fill(TStore& s, const QStringList& qKeys)
{
    for (int i = 0; i < qKeys.size(); ++i)
        s.Set(qKeys.at(i), double(i + 1), 0.0);
}

// CDataPack under the reference's three calls.
struct SPack
{
    CDataPack m_pack;
    void Set(const QString& sKey, double dValue, double dDefault) { m_pack.SetDouble(sKey, dValue, dDefault); }
    double Get(const QString& sKey, double dDefault) const { return m_pack.GetDouble(sKey, dDefault); }
};

template <typename TStore> void BM_Set(benchmark::State& state)
{
    const QStringList qKeys = Keys(int(state.range(0)));
    for (auto _ : state) {
        TStore s;
        Fill(s, qKeys);
        benchmark::DoNotOptimize(s.Get(qKeys.last(), 0.0));
    }
    state.SetItemsProcessed(state.iterations() * qKeys.size());
}

template <typename TStore> void BM_Get(benchmark::State& state)
{
    const QStringList qKeys = Keys(int(state.range(0)));
    const QStringList qOrder = Shuffled(qKeys);
    TStore s;
    Fill(s, qKeys);
    for (auto _ : state) {
        double d = 0.0;
        for (const QString& sKey : qOrder)
            d += s.Get(sKey, 0.0);
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations() * qKeys.size());
}

template <typename TStore> void BM_Remove(benchmark::State& state)
{
    const QStringList qKeys = Keys(int(state.range(0)));
    const QStringList qOrder = Shuffled(qKeys);
    for (auto _ : state) {
        state.PauseTiming();
        TStore s;
        Fill(s, qKeys);
        state.ResumeTiming();
        for (const QString& sKey : qOrder)
            s.Set(sKey, 0.0, 0.0); // the default removes the entry
        benchmark::DoNotOptimize(s.Get(qKeys.first(), -1.0));
    }
    state.SetItemsProcessed(state.iterations() * qKeys.size());
}

// Nested packs by path, as the streamline seeds are kept.
void BM_PackNestedSeeds(benchmark::State& state)
{
    const int n = int(state.range(0));
    for (auto _ : state) {
        CDataPack p;
        for (int i = 1; i <= n; ++i) {
            const QString sKey = QStringLiteral("Seed.%1").arg(i);
            p.SetDouble(sKey + QStringLiteral(".Junk"), 1.0, 999999.0);
            p.SetDVector3D(sKey, DVector3D(i, 0, 0), DVector3D(1e30, 1e30, 1e30));
        }
        benchmark::DoNotOptimize(p.GetPackKeys(QStringLiteral("Seed")).size());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void Sizes(benchmark::internal::Benchmark* b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

BENCHMARK_TEMPLATE(BM_Set, SPack)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_Set, CLinearStore)->Apply(Sizes)->Iterations(1);
BENCHMARK_TEMPLATE(BM_Get, SPack)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_Get, CLinearStore)->Apply(Sizes)->Iterations(1);
BENCHMARK_TEMPLATE(BM_Remove, SPack)->Apply(Sizes);
BENCHMARK_TEMPLATE(BM_Remove, CLinearStore)->Apply(Sizes)->Iterations(1);
BENCHMARK(BM_PackNestedSeeds)->Arg(10000)->Arg(62500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
