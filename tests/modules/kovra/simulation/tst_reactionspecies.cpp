// The species of Mulv reactions files: which lines are reactions, how a
// term's coefficient is stripped and matched, and that only a regular file
// of bounded size is read (a folder, a pipe, a device or a huge file give
// nothing, without a hang).
#include "modules/kovra/simulation/reactionspecies.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

const QStringList s_qReactionComponents{"N2", "O2", "NO", "N", "O", "N2+", "e", "CO2"};

} // namespace

class TestReactionSpecies : public QObject
{
    Q_OBJECT

private slots:
    void parse_data()
    {
        QTest::addColumn<QString>("sText");
        QTest::addColumn<QVector<qint64>>("qSpecies");
        QTest::newRow("two reactions after a comment")
            << "# air reactions\nN2 + O = NO + N | 1.0 2.0\r\nO2 + N = 2O + N | 3.0\n" << QVector<qint64>{0, 4, 2, 3, 1};
        QTest::newRow("three parts are no reaction") << "N2 + O | 1.0 | 2.0\nNO = N + O | 1" << QVector<qint64>{2, 3, 4};
        QTest::newRow("empty parts are dropped") << "||N2 = 2N||1.0|" << QVector<qint64>{0, 3};
        QTest::newRow("a number names nothing") << "12 + O2 = 12 | 5" << QVector<qint64>{1};
        QTest::newRow("case matters") << "n2 + o2 = 2no | 1\nN2+ + e = N2 | 1" << QVector<qint64>{5, 6, 0};
        QTest::newRow("rate data is not read") << "CO2 = N2 | O2 NO" << QVector<qint64>{7, 0};
        QTest::newRow("no reaction line") << "N2 + O2 = 2NO\n\n|\n" << QVector<qint64>();
        QTest::newRow("unknown species") << "Ar + He = ArHe | 1" << QVector<qint64>();
    }

    void parse()
    {
        QFETCH(QString, sText);
        QFETCH(QVector<qint64>, qSpecies);
        QCOMPARE(ParseReactionSpecies(sText, s_qReactionComponents), qSpecies);
        // Without a component list nothing is named.
        QCOMPARE(ParseReactionSpecies(sText, QStringList()), QVector<qint64>());
    }

    void files()
    {
        QTemporaryDir qDir;
        QVERIFY(qDir.isValid());
        const QString sReactions = qDir.filePath("air.reactions");
        QFile qFile(sReactions);
        QVERIFY(qFile.open(QIODevice::WriteOnly));
        qFile.write("N2 + O = NO + N | 1.0 2.0\n");
        qFile.close();
        QCOMPARE(ReadReactionFileSpecies(sReactions, s_qReactionComponents), QVector<qint64>({0, 4, 2, 3}));

        QCOMPARE(ReadReactionFileSpecies(QString(), s_qReactionComponents), QVector<qint64>());
        QCOMPARE(ReadReactionFileSpecies(qDir.filePath("missing"), s_qReactionComponents), QVector<qint64>());
        QCOMPARE(ReadReactionFileSpecies(qDir.path(), s_qReactionComponents), QVector<qint64>());
        QCOMPARE(ReadReactionFileSpecies("/dev/zero", s_qReactionComponents), QVector<qint64>());
        const QString sPipe = qDir.filePath("pipe");
        QCOMPARE(mkfifo(QFile::encodeName(sPipe).constData(), 0600), 0);
        QCOMPARE(ReadReactionFileSpecies(sPipe, s_qReactionComponents), QVector<qint64>());

        // A file past the bound, sparse so that the test writes little.
        const QString sHuge = qDir.filePath("huge.reactions");
        QFile qHuge(sHuge);
        QVERIFY(qHuge.open(QIODevice::WriteOnly));
        qHuge.write("N2 + O = NO + N | 1.0 2.0\n");
        QVERIFY(qHuge.resize(ReactionFileByteLimit + 1));
        qHuge.close();
        QCOMPARE(ReadReactionFileSpecies(sHuge, s_qReactionComponents), QVector<qint64>());
    }
};

QTEST_GUILESS_MAIN(TestReactionSpecies)
#include "tst_reactionspecies.moc"
