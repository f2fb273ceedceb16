#pragma once
// The process-wide thread pool, sized to the CPUs this process may run on.
// Qt 5 sizes its global pool by the machine's online CPUs; under taskset, a
// container's CPU set or a batch scheduler's share that is more threads than
// cores, and every extra thread only adds switching.

#include <functional>

class QThreadPool;

// The number of CPUs in this process's affinity mask (sched_getaffinity), at
// least 1; the online CPU count when the mask cannot be read.
int AllowedCpuCount();

// QThreadPool::globalInstance() with its thread count set to
// AllowedCpuCount() on the first call. Later calls leave a count that
// someone set on purpose as it is.
QThreadPool* GlobalThreadPool();

// Runs fnBlock(0), fnBlock(1), ... up to nBlocks - 1 on the calling thread
// and on the pool threads free when it starts (a busy pool is not waited
// for; a thread that starts late finds the blocks taken). Blocks are taken
// in order and each is run to its end; after each block the calling thread
// runs, fnStop (when given) may end the taking. Returns once every block
// taken is done: the number of blocks run, those before it. fnBlock runs on
// several threads at once, on its own block's data; once this returns, no
// thread calls it again.
int RunBlocksOnFreeThreads(int nBlocks, const std::function<void(int)>& fnBlock,
                           const std::function<bool()>& fnStop = nullptr);
