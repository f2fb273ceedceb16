// The stored form of a block's item: the item's own bytes, then the grid file
// name relative to the simulation file.
#include "core/item.h"
#include "simulation/blockstore.h"

#include <QtTest>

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
