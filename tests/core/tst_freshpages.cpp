// Fresh pages faulted in ahead of the writes: a fresh mapping's pages are
// resident afterwards and still zero, and memory that already holds data
// keeps every byte (the whole pages inside the range and the pieces of
// pages at its ends), shared with other threads or not.

#include "core/freshpages.h"
#include "support/onecpuscope.h"

#include <QtTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

constexpr qint64 Page = 4096;

// Whether the kernel takes the advice (Linux 5.14 on).
bool KernelPopulates()
{
    void* p = mmap(nullptr, size_t(Page), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    const bool bTakes = madvise(p, size_t(Page), MADV_POPULATE_WRITE) == 0;
    munmap(p, size_t(Page));
    return bTakes;
}

qint64 ResidentPages(void* p, qint64 nBytes)
{
    std::vector<unsigned char> q(size_t(nBytes / Page));
    if (mincore(p, size_t(nBytes), q.data()) != 0)
        return -1;
    qint64 n = 0;
    for (unsigned char c : q)
        n += c & 1;
    return n;
}

} // namespace

class TestFreshPages : public QObject
{
    Q_OBJECT

private slots:
    void freshMappingComesInZero_data()
    {
        QTest::addColumn<bool>("bOneCpu");
        QTest::newRow("shared") << false;
        QTest::newRow("one CPU") << true;
    }

    void freshMappingComesInZero()
    {
        QFETCH(bool, bOneCpu);
        if (!KernelPopulates())
            QSKIP("the kernel does not take MADV_POPULATE_WRITE");
        std::optional<COneCpuScope> qOneCpu;
        if (bOneCpu) {
            qOneCpu.emplace();
            QVERIFY(qOneCpu->Ok());
        }
        const qint64 nBytes = qint64(13) << 20;
        void* p = mmap(nullptr, size_t(nBytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        QVERIFY(p != MAP_FAILED);
        QCOMPARE(ResidentPages(p, nBytes), 0);
        PopulateFreshPages(p, nBytes);
        qOneCpu.reset();
        QCOMPARE(ResidentPages(p, nBytes), nBytes / Page);
        const char* c = static_cast<const char*>(p);
        QVERIFY(std::all_of(c, c + nBytes, [](char b) { return b == 0; }));
        munmap(p, size_t(nBytes));
    }

    void dataStaysAsItWas_data()
    {
        QTest::addColumn<qint64>("nBytes");
        QTest::addColumn<int>("nOffset"); // from a page's start
        QTest::newRow("below the shared size") << (qint64(1) << 20) + 77 << 13;
        QTest::newRow("shared, off a page") << (qint64(9) << 20) + 4093 << 1001;
        QTest::newRow("shared, at a page") << (qint64(16) << 20) << 0;
    }

    void dataStaysAsItWas()
    {
        QFETCH(qint64, nBytes);
        QFETCH(int, nOffset);
        // Half the pages written before (resident), half fresh.
        const qint64 nMapped = (nBytes + nOffset + Page - 1) / Page * Page + Page;
        char* pMap = static_cast<char*>(
            mmap(nullptr, size_t(nMapped), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        QVERIFY(pMap != MAP_FAILED);
        char* p = pMap + nOffset;
        for (qint64 n = 0; n < nBytes / 2; ++n)
            p[n] = char(n * 7 + 3);
        PopulateFreshPages(p, nBytes);
        PopulatePagesForWrite(p, nBytes);
        for (qint64 n = 0; n < nBytes; ++n)
            if (p[n] != (n < nBytes / 2 ? char(n * 7 + 3) : char(0)))
                QFAIL(qPrintable(QString("byte %1 changed").arg(n)));
        munmap(pMap, size_t(nMapped));
    }
};

QTEST_MAIN(TestFreshPages)
#include "tst_freshpages.moc"
