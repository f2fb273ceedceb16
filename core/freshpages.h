#pragma once
// Fresh memory faulted in ahead of the writes that fill it. Under a virtual
// machine's memory a fault per fresh 4 KiB page costs more than the write
// itself: an undo step of a case of many zones writes some hundred
// megabytes into fresh arrays, and more than a quarter of its time went in
// those faults, one by one on the writing thread.

#include <QtGlobal>

class QThreadPool;

// Faults in the whole pages inside [p, p + nBytes) for writing, on this
// thread (the kernel's MADV_POPULATE_WRITE). Pages shared with memory
// outside the range are left to the writes; nothing is done where the
// kernel lacks the advice (the writes fault the pages in then).
void PopulatePagesForWrite(void* p, qint64 nBytes);

// From this size on PopulateFreshPages shares the faults with other threads.
constexpr qint64 SharedPopulateBytes = qint64(4) << 20;
// The most threads a shared fill runs on: the caller and PageHelperPool's.
constexpr int PageFillThreads = 4;

// As PopulatePagesForWrite, in up to PageFillThreads slices shared by this
// thread and the helpers of PageHelperPool, from SharedPopulateBytes on;
// nothing below that (a small block is mostly resident heap memory).
void PopulateFreshPages(void* p, qint64 nBytes);

// The helpers that fill fresh memory beside the caller (these populates and
// the grid readers' shared reads): a pool of their own of PageFillThreads - 1
// threads, which stay between calls. Never the global pool: a load may run
// on its threads and wait, and they are often busy with the view's work.
// The caller queues its slices, does its own, and takes back and runs any
// slice no helper has begun (tryTake).
QThreadPool& PageHelperPool();
