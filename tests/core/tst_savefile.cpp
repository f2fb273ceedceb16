// Saves under a small file-size limit: the write or only the final flush
// fails, the failure is reported and the earlier file stays whole (no cut
// file renamed into place, no temporary file left behind).

#include "core/inputtext.h"
#include "core/savefile.h"
#include "support/filesizelimit.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
using SaveFunction = std::function<bool(const QString& sPath, const QByteArray& qBytes, QString& sError)>;
}
Q_DECLARE_METATYPE(SaveFunction)

class TestSaveFile : public QObject
{
    Q_OBJECT

private slots:
    void failedSaveKeepsTheEarlierFile_data()
    {
        QTest::addColumn<SaveFunction>("fSave");
        QTest::addColumn<int>("nBytes");
        const SaveFunction fWhole = [](const QString& sPath, const QByteArray& qBytes, QString& sError) {
            return SaveWholeFile(sPath, qBytes, &sError) == FileSave_e::Saved;
        };
        const SaveFunction fBytes = [](const QString& sPath, const QByteArray& qBytes, QString& sError) {
            sError = "no reason given";
            return SaveFileBytes(sPath, qBytes);
        };
        const SaveFunction fInput = [](const QString& sPath, const QByteArray& qBytes, QString& sError) {
            return WriteInputTextFile(sPath, QString::fromLatin1(qBytes), sError) == InputFileWrite_e::Written;
        };
        // Written in small pieces, as the streaming savers do.
        const SaveFunction fStreamed = [](const QString& sPath, const QByteArray& qBytes, QString& sError) {
            QSaveFile qFile(sPath);
            if (!qFile.open(QIODevice::WriteOnly))
                return false;
            for (int n = 0; n < qBytes.size(); n += 100)
                if (qFile.write(qBytes.mid(n, 100)) < 0) {
                    sError = qFile.errorString();
                    qFile.cancelWriting();
                    return false;
                }
            return CommitSaveFile(qFile, &sError);
        };
        // Below the save file's buffer only the final flush meets the limit.
        QTest::newRow("whole file, flush fails") << fWhole << 1000;
        QTest::newRow("whole file, write fails") << fWhole << 200000;
        QTest::newRow("file bytes, flush fails") << fBytes << 1000;
        QTest::newRow("input text, flush fails") << fInput << 1000;
        QTest::newRow("streamed, flush fails") << fStreamed << 1000;
        QTest::newRow("streamed, write fails") << fStreamed << 200000;
    }

    void failedSaveKeepsTheEarlierFile()
    {
        QFETCH(SaveFunction, fSave);
        QFETCH(int, nBytes);
        QTemporaryDir qDir;
        const QString sPath = qDir.filePath("case.txt");
        const QByteArray qOld("the user's earlier file\n");
        {
            QFile qFile(sPath);
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            QCOMPARE(qFile.write(qOld), qint64(qOld.size()));
        }
        const QByteArray qNew(nBytes, 'x');
        QString sError;
        bool bSaved = true;
        {
            CFileSizeLimit qLimit(100);
            QVERIFY(qLimit.IsSet());
            bSaved = fSave(sPath, qNew, sError);
        }
        QVERIFY(!bSaved);
        QVERIFY(!sError.isEmpty());
        QFile qFile(sPath);
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        QCOMPARE(qFile.readAll(), qOld);
        QCOMPARE(QDir(qDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"case.txt"});

        // Without the limit the same save goes through.
        QVERIFY(fSave(sPath, qNew, sError));
        qFile.close();
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        QCOMPARE(qFile.readAll(), qNew);
    }

    // A new file takes only a free name: a file or a dangling link already
    // there stays as it was; a write cut short leaves nothing behind.
    void newFileNeverReplaces()
    {
        QTemporaryDir qDir;
        const QString sPath = qDir.filePath("new.disp");
        QCOMPARE(SaveNewFile(sPath, "first"), FileSave_e::Saved);
        QCOMPARE(SaveNewFile(sPath, "second"), FileSave_e::Exists);
        QFile qFile(sPath);
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        QCOMPARE(qFile.readAll(), QByteArray("first"));
        qFile.close();
        // Readable as any new file of the user's is.
        {
            QFile qPlain(qDir.filePath("plain"));
            QVERIFY(qPlain.open(QIODevice::WriteOnly));
        }
        QCOMPARE(QFileInfo(sPath).permissions(), QFileInfo(qDir.filePath("plain")).permissions());
        QVERIFY(QFile::remove(qDir.filePath("plain")));
        const QString sLink = qDir.filePath("link.disp");
        QVERIFY(QFile::link(qDir.filePath("nowhere"), sLink));
        QCOMPARE(SaveNewFile(sLink, "x"), FileSave_e::Exists);
        QVERIFY(!QFileInfo::exists(qDir.filePath("nowhere")));
        {
            CFileSizeLimit qLimit(100);
            QVERIFY(qLimit.IsSet());
            QString sError;
            QCOMPARE(SaveNewFile(qDir.filePath("cut.disp"), QByteArray(1000, 'x'), &sError), FileSave_e::WriteFailed);
            QVERIFY(!sError.isEmpty());
        }
        QCOMPARE(QDir(qDir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 (QStringList{"link.disp", "new.disp"}));
        QCOMPARE(SaveNewFile(qDir.filePath("missing/x.disp"), "x"), FileSave_e::OpenFailed);
    }
};

QTEST_MAIN(TestSaveFile)
#include "tst_savefile.moc"
