// The byte forms of the two restart files: what is written, field by field,
// and how damaged files are refused before the window changes anything.
#include "mainwindow/restartfile.h"

#include <QDataStream>
#include <QtTest>

#include <functional>

namespace {

using FWrite = std::function<void(QDataStream&)>;

// The stream keeps QDataStream's defaults, big-endian with doubles in eight bytes, so the literals
// passed by fWrite decide the layout by their type alone: a qint32 where a qint64 belongs would
// shift every later field.
QByteArray Bytes(const FWrite& fWrite)
{
    QByteArray q;
    QDataStream s(&q, QIODevice::WriteOnly);
    fWrite(s);
    return q;
}

// A layout that holds one view: the child count is 1 and the leaf's four numbers follow inline,
// with no length prefix. The single size 300 serves as the value that is checked after reading.
QByteArray Leaf(qint64 nKind, qint64 nKey, qint64 nViewId, qint64 nNumber, qint64 nOrientation = 1)
{
    return Bytes([=](QDataStream& s) {
        s << nOrientation << QList<int>{300} << qint64(1) << nKind << nKey << nViewId << nNumber;
    });
}

QByteArray Pair(const QByteArray& qFirst, const QByteArray& qSecond)
{
    // With two children each one is a nested layout stored as a QByteArray, so four length bytes
    // precede it, unlike the inline fields of a leaf.
    return Bytes([=](QDataStream& s) { s << qint64(2) << QList<int>{150, 150} << qint64(2) << qFirst << qSecond; });
}

// A complete restart around a layout: key counter, view ids, one
// view-simulations block per id (one simulation each), cameras and
// analysis keys as given.
QByteArray Complete(const QByteArray& qLayout, qint64 nNextKey, const QVector<qint64>& qViewIds,
                    qint64 nCameras = 1, double dVersion = 1.7)
{
    return Bytes([=](QDataStream& s) {
        s << dVersion << QByteArray("") << QByteArray("") << nNextKey << qLayout;
        // This count is 32 bits wide, while the camera count and the closing count are 64 bits.
        s << qint32(qViewIds.size());
        for (qint64 n : qViewIds)
            s << n;
        // No count of blocks is written; a reader has to take it from the number of view ids. Each
        // block is a length-prefixed array of its own.
        for (int i = 0; i < qViewIds.size(); ++i)
            s << Bytes([](QDataStream& b) { b << qint64(1) << qint64(1) << QByteArray("id") << QByteArray("state"); });
        s << nCameras;
        // A negative nCameras writes its count but no camera, which lets a caller produce a file
        // with a count of -1.
        for (qint64 i = 0; i < nCameras; ++i)
            s << QByteArray("camera");
        s << qint64(0);
    });
}

QByteArray Nested(int nDepth)
{
    QByteArray q = Leaf(0, 1, 1, 1);
    // Each round puts everything so far on the first side and adds a leaf with the next key.
    // Nested(2) holds keys 1, 2 and 3, so the key counter must be at least nDepth + 2, here 4.
    // Every leaf uses view id 1, so the id list {1} suffices at any depth.
    for (int i = 0; i < nDepth; ++i)
        q = Pair(q, Leaf(0, i + 2, 1, 1));
    return q;
}

} // namespace

class TestRestartRecords : public QObject
{
    Q_OBJECT
private slots:
    void writesTheFieldsInOrder()
    {
        SSimulationRestart sSimulation;
        sSimulation.m_nModuleId = 1;
        sSimulation.m_qIdentity = "who";
        // A null array is written as length ffffffff, an empty one as 00000000. The expected bytes
        // and the isNull check after reading both depend on this difference.
        sSimulation.m_qDisplayState = QByteArray();
        sSimulation.m_qCamera = "cam";
        const QByteArray qSimulation = RestartFile::WriteSimulationRestart(sSimulation);
        // The big-endian double 1.7, the version that opens both kinds of file. Written out as
        // hex, it pins the byte order independently of QDataStream.
        QCOMPARE(qSimulation.left(8).toHex(), QByteArray("3ffb333333333333"));
        QCOMPARE(qSimulation.mid(8).toHex(), QByteArray("0000000000000001"
                                                        "00000003" "77686f"
                                                        "ffffffff"
                                                        "00000003" "63616d"));

        // One view: one splitter with n = 1 and one leaf of kind 0.
        SCompleteRestart sComplete;
        // One above the only leaf's key, because a restart whose counter does not exceed its keys
        // is refused.
        sComplete.m_nNextKey = 2;
        sComplete.m_sLayout.m_nOrientation = 1;
        sComplete.m_sLayout.m_qSizes = {640};
        sComplete.m_sLayout.m_qLeaves = {{0, 1, 1, 1}};
        sComplete.m_qViewIds = {1};
        sComplete.m_qViewSimulations = {{{1, "id", "state"}}};
        sComplete.m_qCameras = {"cam"};
        const QByteArray qComplete = RestartFile::WriteCompleteRestart(sComplete);
        QCOMPARE(qComplete.left(8).toHex(), QByteArray("3ffb333333333333"));
        const QByteArray qLayout = Bytes([](QDataStream& s) {
            s << qint64(1) << QList<int>{640} << qint64(1) << qint64(0) << qint64(1) << qint64(1) << qint64(1);
        });
        QCOMPARE(RestartFile::WriteLayout(sComplete.m_sLayout), qLayout);
        const QByteArray qExpected = Bytes([&](QDataStream& s) {
            // The two arrays after the version are null here, while Complete() writes empty ones;
            // the reader accepts either form.
            s << 1.7 << QByteArray() << QByteArray() << qint64(2) << qLayout << qint32(1) << qint64(1)
              << Bytes([](QDataStream& b) { b << qint64(1) << qint64(1) << QByteArray("id") << QByteArray("state"); })
              << qint64(1) << QByteArray("cam") << qint64(0);
        });
        QCOMPARE(qComplete, qExpected);

        // Both read back whole.
        SSimulationRestart sSimulationBack;
        QCOMPARE(RestartFile::ReadSimulationRestart(qSimulation, sSimulationBack), RestartFile::ReadOk);
        QCOMPARE(sSimulationBack.m_qCamera, QByteArray("cam"));
        QVERIFY(sSimulationBack.m_qDisplayState.isNull());
        SCompleteRestart sBack;
        QCOMPARE(RestartFile::ReadCompleteRestart(qComplete, sBack), RestartFile::ReadOk);
        QCOMPARE(sBack.m_qViewSimulations.value(0).value(0).m_qDisplayState, QByteArray("state"));
        QCOMPARE(sBack.m_sLayout.m_qLeaves.size(), 1);
    }

    void readsOlderVersionsAndIgnoresNewer()
    {
        // The second leaf has orientation 2 so that the check on m_qChildren[1] can tell the
        // children apart.
        const QByteArray qLayout = Pair(Leaf(0, 1, 1, 1), Leaf(0, 2, 2, 2, 2));
        SCompleteRestart s;
        QCOMPARE(RestartFile::ReadCompleteRestart(Complete(qLayout, 3, {1, 2}, 2, 1.5), s), RestartFile::ReadOk);
        QCOMPARE(s.m_dVersion, 1.5);
        QCOMPARE(s.m_sLayout.m_qChildren.size(), size_t(2));
        QCOMPARE(s.m_sLayout.m_qChildren[1].m_nOrientation, qint64(2));
        QCOMPARE(RestartFile::ReadCompleteRestart(Complete(qLayout, 3, {1, 2}, 2, 1.8), s), RestartFile::ReadNewer);
        SSimulationRestart sSimulation;
        // Nothing follows the version, yet the answer is ReadNewer and not ReadDamaged: the
        // version has to be judged before any later field is read.
        QCOMPARE(RestartFile::ReadSimulationRestart(Bytes([](QDataStream& q) { q << 1.8; }), sSimulation),
                 RestartFile::ReadNewer);
        QCOMPARE(RestartFile::ReadSimulationRestart(
                     Bytes([](QDataStream& q) { q << 1.5 << qint64(0) << QByteArray() << QByteArray() << QByteArray(); }),
                     sSimulation),
                 RestartFile::ReadOk);
    }

    void refusesDamagedFiles_data()
    {
        QTest::addColumn<QByteArray>("qBytes");
        const QByteArray qOne = Leaf(0, 1, 1, 1);
        // The sound file the rows depart from: one leaf with key 1, counter 2 and view id 1. The
        // rows keep their other values consistent, so a refusal points at the named damage.
        const QByteArray qGood = Complete(qOne, 2, {1});
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("version only") << Bytes([](QDataStream& s) { s << 1.7; });
        // The cuts fall in different fields. Nine bytes end just after the version, and 30 end two
        // bytes into the layout, whose content starts at byte 28 (8 + 4 + 4 + 8 + 4). Half of the
        // 157 bytes is 78, inside the leaf's last number, and the last cut takes one byte off the
        // closing count.
        for (int n : {9, 30, qGood.size() / 2, qGood.size() - 1})
            QTest::newRow(qPrintable(QString("cut at %1").arg(n))) << qGood.left(n);
        QTest::newRow("trailing bytes") << qGood + "x";
        QTest::newRow("2^31 view ids") << Bytes([&](QDataStream& s) {
            // As a signed 32-bit count these bytes are -2147483648, and only one id follows.
            s << 1.7 << QByteArray("") << QByteArray("") << qint64(2) << qOne << quint32(0x80000000u) << qint64(1);
        });
        QTest::newRow("2^62 cameras") << Bytes([&](QDataStream& s) {
            // A size check that multiplies this count by four bytes per array wraps to zero in 64
            // bits, so the count has to be bounded without such a product.
            s << 1.7 << QByteArray("") << QByteArray("") << qint64(2) << qOne << qint32(1) << qint64(1)
              << Bytes([](QDataStream& b) { b << qint64(0); }) << (qint64(1) << 62) << QByteArray("camera")
              << qint64(0);
        });
        QTest::newRow("negative cameras") << Complete(qOne, 2, {1}, -1);
        QTest::newRow("three children") << Complete(Bytes([&](QDataStream& s) {
            // Keys 1 to 3 lie below the counter 4 and there are three sizes, leaving the child
            // count as the reason for refusal.
            s << qint64(1) << QList<int>{1, 1, 1} << qint64(3) << qint64(0) << qint64(1) << qint64(1) << qint64(1)
              << qint64(0) << qint64(2) << qint64(1) << qint64(1) << qint64(0) << qint64(3) << qint64(1) << qint64(1);
        }), 4, {1});
        QTest::newRow("no child") << Complete(Bytes([](QDataStream& s) { s << qint64(1) << QList<int>{} << qint64(0); }),
                                              2, {});
        // The 1001 leaves have keys up to 1001, below the counter 1002, so only the depth is
        // wrong.
        QTest::newRow("a thousand deep") << Complete(Nested(1000), 1002, {1});
        QTest::newRow("kind 1") << Complete(Leaf(1, 1, 1, 1), 2, {1});
        QTest::newRow("orientation 3") << Complete(Leaf(0, 1, 1, 1, 3), 2, {1});
        QTest::newRow("only analysis views") << Complete(Leaf(2, 1, 1, 5), 2, {});
        QTest::newRow("key twice") << Complete(Pair(qOne, Leaf(0, 1, 2, 2)), 3, {1, 2});
        // Keys must be strictly below the counter: key 1 with counter 1 would let the next new
        // view take a key already in use.
        QTest::newRow("key at the counter") << Complete(qOne, 1, {1});
        QTest::newRow("view id 0") << Complete(Leaf(0, 1, 0, 1), 2, {0});
        QTest::newRow("view id listed twice") << Complete(qOne, 2, {1, 1});
        QTest::newRow("view id of no view") << Complete(qOne, 2, {7});
        QTest::newRow("a block of 2^62 simulations") << Bytes([&](QDataStream& s) {
            s << 1.7 << QByteArray("") << QByteArray("") << qint64(2) << qOne << qint32(1) << qint64(1)
              << Bytes([](QDataStream& b) { b << (qint64(1) << 62); }) << qint64(0) << qint64(0);
        });
        QTest::newRow("an array longer than the file") << Bytes([&](QDataStream& s) {
            // The bare number stands where an array's length belongs and promises 2147483647
            // bytes, with five left in the file.
            s << 1.7 << quint32(0x7fffffff) << QByteArray("x");
        });
    }

    void refusesDamagedFiles()
    {
        QFETCH(QByteArray, qBytes);
        SCompleteRestart s;
        // A marker value: it must survive the failed read, which shows that a refused file leaves
        // the caller's record as it was.
        s.m_nNextKey = 99;
        QCOMPARE(RestartFile::ReadCompleteRestart(qBytes, s), RestartFile::ReadDamaged);
        QCOMPARE(s.m_nNextKey, qint64(99));
        SSimulationRestart sSimulation;
        // The simulation reader gets the same bytes. Only success is ruled out; which refusal it
        // returns is left open.
        QCOMPARE(RestartFile::ReadSimulationRestart(qBytes, sSimulation) == RestartFile::ReadOk, false);
    }

    void nestingWithinTheLimitReads()
    {
        SCompleteRestart s;
        const int nDepth = RestartFile::MaxLayoutDepth;
        // The deepest nesting still accepted; nDepth pairs hold nDepth + 1 leaves. One more pair,
        // below, must be refused, which fixes the limit from both sides.
        QCOMPARE(RestartFile::ReadCompleteRestart(Complete(Nested(nDepth), nDepth + 2, {1}), s), RestartFile::ReadOk);
        QCOMPARE(RestartFile::LayoutLeaves(s.m_sLayout).size(), nDepth + 1);
        QCOMPARE(RestartFile::ReadCompleteRestart(Complete(Nested(nDepth + 1), nDepth + 3, {1}), s),
                 RestartFile::ReadDamaged);
    }

    void analysisViewsReadInLayoutOrder()
    {
        // ((3-D 1 | analysis 2) | (analysis 3 | 3-D 4)), and the item keys of
        // the two analysis views.
        SCompleteRestart s;
        // The analysis leaves (kind 2) both carry view id 9, which is absent from the list {1, 2}
        // and repeated. The file still reads, so the rules on listed and distinct view ids bind
        // only the 3-D leaves.
        const QByteArray qLayout = Pair(Pair(Leaf(0, 1, 1, 1), Leaf(2, 2, 9, 5, 2)), Pair(Leaf(2, 3, 9, 6), Leaf(0, 4, 2, 2)));
        QCOMPARE(RestartFile::ReadCompleteRestart(Complete(qLayout, 5, {1, 2}, 2), s), RestartFile::ReadOk);
        QStringList qLeaves;
        // LayoutLeaves goes depth first, first child before second, so the keys come out as 1, 2,
        // 3, 4.
        for (const SRestartLeaf& q : RestartFile::LayoutLeaves(s.m_sLayout))
            qLeaves << QString("%1:%2:%3:%4").arg(q.m_nKind).arg(q.m_nKey).arg(q.m_nViewId).arg(q.m_nValue);
        QCOMPARE(qLeaves, QStringList({"0:1:1:1", "2:2:9:5", "2:3:9:6", "0:4:2:2"}));
        QCOMPARE(s.m_sLayout.m_qChildren[0].m_qChildren[0].m_qSizes, QList<int>{300});
    }
};

// Runs on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestRestartRecords)
#include "tst_restartrecords.moc"
