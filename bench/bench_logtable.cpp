// Long solver logs: a log of the unstructured solvers' layout and one of the
// Kovra layout, n rows of 10 columns each. Building the table from the file
// beside a plain read and line split of the same bytes; then filling the log
// dock's grid with the table beside filling a plain QTableWidget with the
// same texts (the widget with fewer rows: it makes an item per cell).
// Run: QT_QPA_PLATFORM=offscreen build/bench/bench_logtable
#include "docks/logdatadock.h"
#include "modules/kovra/results/logitem.h"
#include "render/selectable/selectable.h"
#include "simulation/logtable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTableWidget>
#include <QTemporaryDir>

namespace {

// The header names, separators and row values are all written by loops over this count. The first
// column holds the row number, which leaves nine computed values per row.
constexpr int LogColumns = 10;
constexpr qint64 LogView = 1;

// The static directory is made on first use and removes itself with its files at exit, so log
// files written for one benchmark stay available to those that run after it.
QTemporaryDir& BenchDir()
{
    static QTemporaryDir s_qDir;
    return s_qDir;
}

// The log file of n rows in the layout (0 separator and header, 1 Kovra),
// written once per size.
QString LogFile(int nLayout, qint64 nRows)
{
    const QString sPath = BenchDir().filePath(QString("log%1_%2.txt").arg(nLayout).arg(nRows));
    // A file left by an earlier call is returned as it stands. This lets several benchmarks ask
    // for the same layout and size and pay for the writing once. An empty path is returned when
    // the file can't be opened.
    if (QFile::exists(sPath))
        return sPath;
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::WriteOnly))
        return QString();
    QByteArray qSeparator = nLayout == 0 ? "#" : "# ";
    QByteArray qNames = "# ";
    for (int c = 0; c < LogColumns; ++c) {
        qSeparator += "----------- ";
        qNames += QByteArray("Value") + QByteArray::number(c).leftJustified(7) + ' ';
    }
    if (nLayout == 0)
        qFile.write("# convergence\n" + qSeparator + '\n' + qNames + '\n' + qSeparator + '\n');
    else
        qFile.write("#! convergence\n" + qNames + "\n#\n#\n" + qSeparator + '\n');
    QByteArray qLine;
    // Each row is 2 + 11 + 9 * 12 + 1 = 122 bytes, so 2,000,000 rows make about 244 MB. Row r = 0
    // starts with 1, then 1.0000e+00 and 5.0000e-01, since column c holds 1 / (r + c). Starting c
    // at 1 keeps the divisor above zero.
    for (qint64 r = 0; r < nRows; ++r) {
        qLine = "  ";
        qLine += QByteArray::number(r + 1).leftJustified(11);
        for (int c = 1; c < LogColumns; ++c)
            qLine += ' ' + QByteArray::number(1.0 / double(r + c), 'e', 4).leftJustified(11);
        qLine += '\n';
        qFile.write(qLine);
    }
    return sPath;
}

void BM_PlainReadAndSplit(benchmark::State& state)
{
    const QString sPath = LogFile(int(state.range(0)), state.range(1));
    for (auto _ : state) {
        QFile qFile(sPath);
        qFile.open(QIODevice::ReadOnly);
        // The text is held whole as a QString before the split, at two bytes per character. The
        // newline at the end of the file adds one empty string to the list.
        const QStringList qLines = QString::fromLocal8Bit(qFile.readAll()).split('\n');
        benchmark::DoNotOptimize(qLines.size());
    }
}

void BM_BuildTable(benchmark::State& state)
{
    const QString sPath = LogFile(int(state.range(0)), state.range(1));
    CLogItem qKovra;
    qKovra.SetString("FileName", sPath, QString());
    for (auto _ : state) {
        if (state.range(0) == 0) {
            // The table is local to the iteration, so the time covers freeing it as well as
            // building it. The Kovra branch instead reads into one item kept across iterations.
            const SLogFileData sTable(sPath);
            benchmark::DoNotOptimize(sTable.m_qRowTexts.size());
        } else {
            qKovra.ReadLogFile();
            benchmark::DoNotOptimize(qKovra.GetLogRowCount());
        }
    }
}

class CBenchSimulation : public ISimulation
{
public:
    CBenchSimulation() : ISimulation(0) {}
    qint64 CreateItem(qint64, qint64, bool, qint64, qint64, qint64) override { return -1; }
    // The id is read after InsertItem has run, and the caller builds its selectable with it so
    // that the dock can be led to this item.
    qint64 AddItem(CItem* pItem)
    {
        InsertItem(pItem, -1, -1, 0);
        return pItem->GetId();
    }
};

// A minimal handle that ties the log mask to one simulation, view and item. Clone gives null, so
// it can't serve where a copy is needed.
class CBenchSelectable : public CSelectable
{
public:
    CBenchSelectable(qint64 nSimulationId, qint64 nItemId)
        : CSelectable(CLogItem::LogMask, nSimulationId, LogView, nItemId, false)
    {
    }
    ISelectable* Clone(qint64, qint64) const override { return nullptr; }
};

void BM_FillDockGrid(benchmark::State& state)
{
    auto* pSimulation = new CBenchSimulation;
    const qint64 nSimulationId = CSimulationManager::Instance()->AddSimulation(pSimulation, LogView);
    auto* pItem = new CLogItem;
    pItem->SetString("FileName", LogFile(1, state.range(0)), QString());
    pItem->ReadLogFile();
    CBenchSelectable qSelectable(nSimulationId, pSimulation->AddItem(pItem));
    {
        // The inner scope destroys the dock while the selectable, the simulation and the item are
        // still there. The double click is made by calling the slot directly, and it comes before
        // the loop so that the timing covers only refreshes of an open log.
        CLogDataDock qDock;
        qDock.SlotSelectableDoubleClicked(&qSelectable);
        QCoreApplication::processEvents();
        for (auto _ : state) {
            qDock.RefreshTable();
            // Handling the pending events inside the loop counts the work that the refresh posts
            // for later, not only the call itself.
            QCoreApplication::processEvents();
        }
    }
    CSimulationManager::Instance()->RemoveSimulationFromViewer(nSimulationId, LogView);
    // No event loop runs here, so objects released with deleteLater would otherwise stay until
    // exit. This call deletes them before the next benchmark starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_FillTableWidget(benchmark::State& state)
{
    CLogItem qItem;
    qItem.SetString("FileName", LogFile(1, state.range(0)), QString());
    qItem.ReadLogFile();
    const QStringList qHeaders = qItem.GetLogHeaders();
    const QVector<QStringList> qRows = qItem.GetLogRows();
    QTableWidget qTable;
    qTable.show();
    for (auto _ : state) {
        qTable.clear();
        qTable.setColumnCount(qHeaders.size());
        qTable.setRowCount(qRows.size());
        qTable.setHorizontalHeaderLabels(qHeaders);
        // The table takes ownership of each item, and the clear at the start of the next pass
        // deletes them. With 200,000 rows this makes 2,000,000 items. value(c) gives an empty text
        // where a row is shorter than the headers.
        for (int r = 0; r < qRows.size(); ++r)
            for (int c = 0; c < qHeaders.size(); ++c)
                qTable.setItem(r, c, new QTableWidgetItem(qRows[r].value(c)));
        qTable.resizeColumnsToContents();
        QCoreApplication::processEvents();
    }
}

// Layout (0 separator and header, 1 Kovra), rows.
BENCHMARK(BM_PlainReadAndSplit)->Args({0, 2000000})->Args({1, 2000000})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BuildTable)->Args({0, 2000000})->Args({1, 2000000})->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FillDockGrid)->Arg(200000)->Arg(2000000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FillTableWidget)->Arg(200000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // This must come before QApplication is constructed, because the platform plugin is chosen
    // there. It replaces a value set by the caller.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
