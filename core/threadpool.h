#pragma once
// The process-wide thread pool, sized to the CPUs this process may run on.
// Qt 5 sizes its global pool by the machine's online CPUs; under taskset, a
// container's CPU set or a batch scheduler's share that is more threads than
// cores, and every extra thread only adds switching.

class QThreadPool;

// The number of CPUs in this process's affinity mask (sched_getaffinity), at
// least 1; the online CPU count when the mask cannot be read.
int AllowedCpuCount();

// QThreadPool::globalInstance() with its thread count set to
// AllowedCpuCount() on the first call. Later calls leave a count that
// someone set on purpose as it is.
QThreadPool* GlobalThreadPool();
