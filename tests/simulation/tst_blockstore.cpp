// The stored form of a block's item: the item's own bytes, then the grid file
// name relative to the simulation file.
#include "core/item.h"
#include "simulation/blockstore.h"
#include "simulation/settingsdatablock.h"
#include "simulation/simulationformat.h"

#include <QtTest>

#include <functional>

namespace {

class TestBlockStore : public QObject
{
    Q_OBJECT

private slots:
    void GridNameSurvivesWithoutSimulationFile_data()
    {
        QTest::addColumn<QString>("sAbsolute");
        QTest::addColumn<QString>("sRelative");
        QTest::addColumn<QString>("sExpected");
        // No simulation file: the absolute name is written as it is; an item
        // that only knows its stored name keeps it (it was written empty).
        QTest::newRow("absolute") << "/data/wing.xyz" << "grids/old.xyz" << "/data/wing.xyz";
        QTest::newRow("stored name only") << "" << "grids/wing.xyz" << "grids/wing.xyz";
        QTest::newRow("none") << "" << "" << "";
    }

    void GridNameSurvivesWithoutSimulationFile()
    {
        QFETCH(QString, sAbsolute);
        QFETCH(QString, sRelative);
        QFETCH(QString, sExpected);
        CItem qItem;
        qItem.SetString("Grid.AbsoluteFileName", sAbsolute, QString());
        qItem.SetString("Grid.RelativeFileName", sRelative, QString());
        QByteArray qBytes = BlockStore::Serialize(qItem);
        CItem qRead;
        QVERIFY(BlockStore::Deserialize(qRead, qBytes, 1.0));
        QCOMPARE(qRead.GetString("Grid.RelativeFileName", QString()), sExpected);
    }

    // The records as stored files hold them: each writer gives the bytes a
    // big-endian data stream of this Qt wrote (an item, its block record, the
    // base block of items and the settings block around it).
    void RecordsAreTheDataStreamsBytes()
    {
        CItem qItem;
        qItem.SetSimulationId(3);
        qItem.SetId(41);
        qItem.SetInnerId(2);
        qItem.SetType(7);
        qItem.SetSubType(-1);
        qItem.SetSelectableMask(0x1234567890LL);
        qItem.SetColumnCount(3);
        qItem.SetText(0, QString::fromUtf8("zone \xc3\xa9"));
        qItem.SetText(2, "third");
        qItem.SetDimensions(IVector3D(5, 4, 3));
        qItem.SetString("Grid.RelativeFileName", "grids/wing.xyz", QString());
        qItem.SetDouble("Scale", 1e-3, 0.0);
        // Packs nested two deep (written in place in the item's bytes), one
        // of them holding a font (written through a stream), and an empty one.
        CDataPack qInner;
        qInner.SetInt("N", 7, 0);
        qInner.SetFont("Font", QFont("Sans", 9), QFont());
        CDataPack qOuter;
        qOuter.SetString("S", "outer", QString());
        qOuter.SetPack("Inner", qInner);
        qItem.SetPack("Outer", qOuter);
        qItem.SetPack("Empty", CDataPack());
        const auto fnStream = [](const std::function<void(QDataStream&)>& f) {
            QByteArray q;
            QDataStream s(&q, QIODevice::WriteOnly);
            SimulationFormat::Prepare(s);
            f(s);
            return q;
        };
        const QByteArray qItemBytes = fnStream([&](QDataStream& s) {
            s << qItem.CDataPack::Serialize() << qint64(3) << qint64(41) << qint64(2) << qint64(7) << qint64(-1)
              << qint64(0x1234567890LL) << QStringList{qItem.GetText(0), QString(), "third"} << qint64(3) << qint64(5) << qint64(4)
              << qint64(3);
        });
        QCOMPARE(qItem.CItem::Serialize(), qItemBytes);
        for (const QString& sRelative : {QString("grids/wing.xyz"), QString()}) {
            qItem.SetString("Grid.RelativeFileName", sRelative, QString());
            const QByteArray qRecord = BlockStore::Serialize(qItem);
            QCOMPARE(qRecord, fnStream([&](QDataStream& s) { s << qItem.CItem::Serialize() << sRelative; }));
            SBaseBlock sBase;
            sBase.qPack = qItem.CDataPack::Serialize();
            sBase.qItems = {SItemRecord{41, 2, 7, -1, qRecord}, SItemRecord{42, 0, 8, 1, QByteArray()},
                            SItemRecord{43, 1, 9, 2, QByteArray("")}};
            const QByteArray qBase = SimulationFormat::WriteBaseBlock(sBase);
            QCOMPARE(qBase, fnStream([&](QDataStream& s) {
                         s << sBase.qPack << qint64(3);
                         for (const SItemRecord& r : sBase.qItems)
                             s << r.nId << r.nInnerId << r.nType << r.nSubType << r.qData;
                     }));
            // Its count is read past the pack; a block cut before it has none.
            QCOMPARE(SimulationFormat::BaseBlockItemCount(qBase), qint64(3));
            const int nCountEnd = 4 + sBase.qPack.size() + 8;
            QCOMPARE(SimulationFormat::BaseBlockItemCount(qBase.left(nCountEnd)), qint64(3));
            QCOMPARE(SimulationFormat::BaseBlockItemCount(qBase.left(nCountEnd - 1)), qint64(-1));
            QCOMPARE(SimulationFormat::BaseBlockItemCount(QByteArray()), qint64(-1));
            const QByteArray qSettings = WriteSettingsDataBlock({qBase, QByteArray("solver")});
            QCOMPARE(qSettings, fnStream([&](QDataStream& s) { s << qBase << QByteArray("solver"); }));
        }
    }

    void CutBytesAreRefused()
    {
        CItem qItem;
        qItem.SetString("Grid.RelativeFileName", "grids/wing.xyz", QString());
        const QByteArray qBytes = BlockStore::Serialize(qItem);
        for (int n = 0; n < qBytes.size(); ++n) {
            QByteArray qCut = qBytes.left(n);
            CItem qRead;
            QVERIFY2(!BlockStore::Deserialize(qRead, qCut, 1.0), qPrintable(QString::number(n)));
        }
    }
};

} // namespace

QTEST_MAIN(TestBlockStore)
#include "tst_blockstore.moc"
