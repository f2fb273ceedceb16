// Integers, record markers and byte swapping of the binary PLOT3D readers.

#include "grid/plot3drecord.h"

#include <QtTest>

#include <cstdio>
#include <memory>

namespace {
// Lets FilePtr close the stream on scope exit, including when a failing QCOMPARE returns from the
// test early.
struct SCloser
{
    void operator()(FILE* p) const { std::fclose(p); }
};
using FilePtr = std::unique_ptr<FILE, SCloser>;

FilePtr Stream(const QByteArray& qBytes)
{
    FILE* p = std::tmpfile();
    std::fwrite(qBytes.constData(), 1, size_t(qBytes.size()), p);
    // Puts the position back at byte 0, and C also requires a reposition between writing a stream
    // and reading it.
    std::rewind(p);
    return FilePtr(p);
}

SPlot3DFileFormat Format(bool bSwap, int nInteger, int nMarker)
{
    SPlot3DFileFormat s;
    s.m_bSwap = bSwap;
    s.m_nIntegerSize = qint8(nInteger);
    s.m_nRecordMarkerSize = qint8(nMarker);
    return s;
}
}

class TestPlot3DRecord : public QObject
{
    Q_OBJECT

private slots:
    void readInteger_data()
    {
        QTest::addColumn<QByteArray>("qBytes");
        QTest::addColumn<bool>("bSwap");
        QTest::addColumn<int>("nInteger");
        QTest::addColumn<qint64>("nExpected");
        // 2^40 does not fit in 4 bytes and differs from every value the rows store, so getting it
        // back means the read failed.
        const qint64 nDefault = qint64(1) << 40;
        QTest::newRow("minus one") << QByteArray("\xff\xff\xff\xff", 4) << false << 4 << qint64(-1);
        QTest::newRow("minus one swapped") << QByteArray("\xff\xff\xff\xff", 4) << true << 4 << qint64(-1);
        QTest::newRow("big-endian 5 swapped") << QByteArray("\0\0\0\5", 4) << true << 4 << qint64(5);
        // The same bytes as the row above, read unswapped on a little-endian host: 0x05000000 =
        // 83886080.
        QTest::newRow("big-endian 5 native") << QByteArray("\0\0\0\5", 4) << false << 4 << qint64(83886080);
        QTest::newRow("8-byte big-endian") << QByteArray("\0\0\0\1\0\0\0\2", 8) << true << 8 << qint64(0x100000002LL);
        // Reading all 8 bytes would give 0x100000007 instead of 7.
        QTest::newRow("width 0 reads 4 bytes") << QByteArray("\7\0\0\0\1\0\0\0", 8) << false << 0 << qint64(7);
        QTest::newRow("end of stream") << QByteArray("\1\2", 2) << false << 4 << nDefault;
        QTest::newRow("short 8-byte") << QByteArray("\1\2\3\4", 4) << false << 8 << nDefault;
    }

    void readInteger()
    {
        QFETCH(QByteArray, qBytes);
        QFETCH(bool, bSwap);
        QFETCH(int, nInteger);
        QFETCH(qint64, nExpected);
        FilePtr p = Stream(qBytes);
        QCOMPARE(ReadPlot3DInteger(p.get(), Format(bSwap, nInteger, 0), qint64(1) << 40), nExpected);
    }

    void readIntegers()
    {
        FilePtr p = Stream(QByteArray("\1\0\0\0\2\0\0\0", 8));
        qint64 n[3] = {9, 9, 9};
        // A count of 0 succeeds and consumes nothing, hence position 0 afterwards.
        QVERIFY(ReadPlot3DIntegers(p.get(), Format(false, 4, 0), 0, n));
        QCOMPARE(std::ftell(p.get()), 0L);
        // Only two integers are in the stream. The call fails, yet the two it read stay in n and
        // the third keeps its 9.
        QVERIFY(!ReadPlot3DIntegers(p.get(), Format(false, 4, 0), 3, n));
        QCOMPARE(n[0], qint64(1));
        QCOMPARE(n[1], qint64(2));
        QCOMPARE(n[2], qint64(9));
    }

    void readMarker()
    {
        // Holds a big-endian 4-byte 24, a little-endian 8-byte 24 and one spare byte. The reads
        // below share the position, so their order matters.
        FilePtr p = Stream(QByteArray("\0\0\0\x18\x18\0\0\0\0\0\0\0\1", 13));
        // Marker size 0 means an unframed file: the result is -1 and no byte is consumed.
        QCOMPARE(ReadPlot3DRecordMarker(p.get(), Format(false, 4, 0)), qint64(-1));
        QCOMPARE(std::ftell(p.get()), 0L);
        QCOMPARE(ReadPlot3DRecordMarker(p.get(), Format(true, 4, 4)), qint64(24));
        QCOMPARE(ReadPlot3DRecordMarker(p.get(), Format(false, 4, 8)), qint64(24));
        // One byte is left, too few for a marker, so -1 also reports a short read.
        QCOMPARE(ReadPlot3DRecordMarker(p.get(), Format(false, 4, 4)), qint64(-1));
    }

    void swapArrays()
    {
        QByteArray q("\1\2\3\4\5\6\7\x08", 8);
        // Arguments are the count, then the element size: two 4-byte elements are each reversed in
        // place.
        SwapBytesArray(q.data(), 2, 4);
        QCOMPARE(q, QByteArray("\4\3\2\1\x08\7\6\5", 8));
        SwapBytesArray(q.data(), 1, 8);
        QCOMPARE(q, QByteArray("\5\6\7\x08\1\2\3\4", 8));
        // Sizes other than 4 and 8 must leave the data alone; 16 would even reach past this 8-byte
        // buffer.
        for (int nSize : {2, 16}) {
            SwapBytesArray(q.data(), 1, nSize);
            QCOMPARE(q, QByteArray("\5\6\7\x08\1\2\3\4", 8));
        }
        SwapBytes4Array(q.data(), -1);
        SwapBytes8Array(q.data(), 0);
        QCOMPARE(q, QByteArray("\5\6\7\x08\1\2\3\4", 8));
    }
};

QTEST_GUILESS_MAIN(TestPlot3DRecord)
#include "tst_plot3drecord.moc"
