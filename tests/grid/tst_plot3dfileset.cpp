// PLOT3D file-set descriptions (type, dimensions, numbered series) and the
// naming of function-file variables, over files the test writes.

#include "core/userprompt.h"
#include "docks/multiplerenamingdialog.h"
#include "grid/gridmanager.h"
#include "grid/plot3dfileset.h"
#include "solution/solutionmanager.h"
#include "support/gridfixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
template <typename T>
void Put(QByteArray& q, T v)
{
    // The bytes go out as they lie in memory, so the file gets the host's byte order and the width
    // is that of T. Callers name T outright for this reason: Put<qint32> writes four bytes
    // whatever type the argument has.
    q.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// Frames a body as a Fortran sequential record, with its byte length in four bytes on both sides.
// A block count of 4 bytes thus takes 12 bytes in the file.
void Record(QByteArray& q, const QByteArray& qBody)
{
    Put<qint32>(q, qBody.size());
    q.append(qBody);
    Put<qint32>(q, qBody.size());
}

// A framed, multi-block, 3-D file of 8-byte reals: a Q file (nVariables 0)
// or a function file of nVariables per point.
bool WriteSolution(const QString& sFile, const QVector<IVector3D>& qDims, int nVariables = 0)
{
    QByteArray q, qBody;
    // The count is written even for one block, which is what makes the file a multi-block one.
    Put<qint32>(qBody, qDims.size());
    Record(q, qBody);
    qBody.clear();
    for (const IVector3D& d : qDims) {
        Put<qint32>(qBody, qint32(d.i));
        Put<qint32>(qBody, qint32(d.j));
        Put<qint32>(qBody, qint32(d.k));
        // A function file has four integers per block where a Q file has three, so for two blocks
        // this record holds 32 bytes instead of 24.
        if (nVariables > 0)
            Put<qint32>(qBody, nVariables);
    }
    Record(q, qBody);
    for (const IVector3D& d : qDims) {
        // A Q file puts a record of four reals ahead of the values of a block; a function file
        // goes straight to the values.
        if (nVariables == 0) {
            qBody.clear();
            for (double v : {0.5, 2.0, 1e6, 0.0})
                Put<double>(qBody, v);
            Record(q, qBody);
        }
        qBody.clear();
        // Five values per point in a Q file: a block of 3 x 2 x 2 has 12 points, so 60 doubles and
        // a record body of 480 bytes.
        const qint64 n = d.i * d.j * d.k * (nVariables > 0 ? nVariables : 5);
        for (qint64 m = 0; m < n; ++m)
            Put<double>(qBody, double(m));
        Record(q, qBody);
    }
    QFile qFile(sFile);
    // WriteOnly empties an existing file but keeps its inode, which rewrittenFilesAreProbedAgain
    // builds on. The file closes as qFile goes out of scope, before the caller has it read.
    return qFile.open(QIODevice::WriteOnly) && qFile.write(q) == q.size();
}

bool WriteText(const QString& sFile, const QByteArray& qText)
{
    QFile qFile(sFile);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qText) == qText.size();
}

// Two process-wide singletons hold file caches, so a test that asks about both grids and solutions
// has to empty both.
void ClearCaches()
{
    CGridManager::Instance()->clearFileCaches();
    CSolutionManager::Instance()->ClearFileCaches();
}
}

// Describes file sets through ReadPlot3DFileSetInfo and names variables through
// SetFunctionFileVariableNames. A series is found by the names lying beside a file, so the series
// tests write into folders of their own below one temporary folder; a stray neighbour with the
// same prefix would change the expected list. Results come in a CDataPack whose getters take a
// fallback, often one picked so that a missing entry fails the test.
class TestPlot3DFileSet : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QString Path(const QString& s) const { return m_qDir.filePath(s); }
    QString Folder(const QString& s) const
    {
        // Missing parents are made too, and a folder that is already there is no error, so the
        // rows of one test may ask for the same folder again.
        QDir(m_qDir.path()).mkpath(s);
        return m_qDir.filePath(s);
    }

private slots:
    void numberedSeries()
    {
        const QString sDir = Folder("series");
        // Two blocks of different shape show that the dimensions come back flattened in block
        // order: 3, 2, 2 and then 2, 2, 3.
        const QVector<IVector3D> qDims = {IVector3D(3, 2, 2), IVector3D(2, 2, 3)};
        // The numbers have gaps, so the time codes must be taken from the names and not counted;
        // "abc" is no number and stays out.
        for (const char* s : {"flow.0001.q", "flow.0003.q", "flow.0005.q", "flow.abc.q"})
            QVERIFY(WriteSolution(sDir + "/" + s, qDims));
        // Its number would fit between 1 and 3, but a grid suffix keeps it out of a series of .q
        // files.
        QVERIFY(GridFixture::WritePlot3D(sDir + "/flow.0002.x", {IVector3D(2, 2, 2)}));
        QVERIFY(QDir(sDir).mkdir("flow.0009.q.d")); // another suffix
        ClearCaches();
        const CDataPack qPack = ReadPlot3DFileSetInfo(sDir + "/flow.0005.q");
        QCOMPARE(qPack.GetString("FileName", QString()), sDir + "/flow.0005.q");
        // The fallback 999999 lies outside the range tested next, so an entry that is missing
        // cannot pass.
        const qint64 nType = qPack.GetInt("FileType", 999999);
        QVERIFY2(nType >= 48 && nType <= 111, qPrintable(QString::number(nType))); // a solution code
        QVERIFY(qPack.GetBool("IsValid", true));
        QCOMPARE(qPack.GetIntVector("GridDimList", {}), (QVector<qint64>{3, 2, 2, 2, 2, 3}));
        QVERIFY(qPack.GetBool("IsTransient", true));
        QCOMPARE(qPack.GetStringList("TransientFileList", {}),
                 (QStringList{sDir + "/flow.0001.q", sDir + "/flow.0003.q", sDir + "/flow.0005.q"}));
        // The codes run parallel to the file list, with leading zeros dropped: "0003" gives 3.
        QCOMPARE(qPack.GetIntVector("TransientTimeCodeList", {}), (QVector<qint64>{1, 3, 5}));
    }

    void seriesNamesAndOrder_data()
    {
        QTest::addColumn<QStringList>("qFiles"); // all grid files; the first is described
        QTest::addColumn<QStringList>("qSeries");
        QTest::addColumn<QVector<qint64>>("qCodes");
        // The neighbour has a number, but the described file has none, and that decides.
        QTest::newRow("no number") << QStringList{"grid.x", "grid1.x"} << QStringList() << QVector<qint64>();
        // A number alone makes no series: wing7.xyz has another suffix, so no second member is
        // found.
        QTest::newRow("alone") << QStringList{"wing7.x", "wing7.xyz"} << QStringList() << QVector<qint64>();
        // Names sort as text, so a10 and a11 come before a9, and the codes follow the names
        // instead of being sorted themselves. The suffix .X matches .x.
        QTest::newRow("name order ignoring case")
            << QStringList{"a9.x", "a10.x", "a11.X", "A12.x"} << QStringList{"a10.x", "a11.X", "a9.x"}
            << QVector<qint64>{10, 11, 9}; // the prefix itself is case-sensitive
        QTest::newRow("empty prefix") << QStringList{"0005.x", "0007.x", "x7.x", "12.y"}
                                      << QStringList{"0005.x", "0007.x"} << QVector<qint64>{5, 7};
        // The sign belongs to the number, not to the prefix: "b+4" is prefix b with 4. In "b.5"
        // the prefix is "b.", and in "b4a" the digits do not end the stem.
        QTest::newRow("plus sign") << QStringList{"b7.x", "b+4.x", "b4a.x", "b.5.x"}
                                   << QStringList{"b+4.x", "b7.x"} << QVector<qint64>{4, 7};
        QTest::newRow("minus sign") << QStringList{"n2.x", "n-3.x"} << QStringList{"n-3.x", "n2.x"}
                                    << QVector<qint64>{-3, 2};
        // Each neighbour breaks one condition: a letter after the digits, a further suffix, a
        // prefix in the other case, another prefix.
        QTest::newRow("look-alikes only") << QStringList{"c5.x", "c6a.x", "c7.q.x", "C8.x", "d9.x"}
                                          << QStringList() << QVector<qint64>();
        // The same rules beyond ASCII: the suffix may differ in case, but a capital E acute is
        // another prefix than the small one.
        QTest::newRow("names outside ASCII") << QStringList{"\u00e95.x", "\u00e96.X", "\u00c97.x"}
                                             << QStringList{"\u00e95.x", "\u00e96.X"} << QVector<qint64>{5, 6};
    }

    void seriesNamesAndOrder()
    {
        QFETCH(QStringList, qFiles);
        QFETCH(QStringList, qSeries);
        QFETCH(QVector<qint64>, qCodes);
        // The row's name gives the folder, so files of one row are no neighbours to those of
        // another.
        const QString sDir = Folder(QTest::currentDataTag());
        for (const QString& s : qFiles)
            QVERIFY(GridFixture::WritePlot3D(sDir + "/" + s, {IVector3D(2, 3, 2)}));
        ClearCaches();
        const CDataPack qPack = ReadPlot3DFileSetInfo(sDir + "/" + qFiles.first());
        // The fixture writes framed multi-block 3-D doubles without blanking, which is type 2.
        QCOMPARE(qPack.GetInt("FileType", 999999), qint64(2));
        QCOMPARE(qPack.GetIntVector("GridDimList", {}), (QVector<qint64>{2, 3, 2}));
        QStringList qExpected;
        for (const QString& s : qSeries)
            qExpected << sDir + "/" + s;
        // With true as the fallback, a row without a series passes only if the entry was really
        // written as false.
        QCOMPARE(qPack.GetBool("IsTransient", true), !qSeries.isEmpty());
        QCOMPARE(qPack.GetStringList("TransientFileList", {}), qExpected);
        QCOMPARE(qPack.GetIntVector("TransientTimeCodeList", {}), qCodes);
    }

    // However the path of the described file is spelled, the series is the
    // same and named by clean absolute paths.
    void seriesOfAnySpelling_data()
    {
        QTest::addColumn<QString>("sSpelling"); // of spell/run/s3.x, from the temporary folder
        QTest::newRow("clean") << "spell/run/s3.x";
        QTest::newRow("dot") << "spell/./run/s3.x";
        QTest::newRow("double slash") << "spell//run/s3.x";
        QTest::newRow("dot dot") << "spell/run/../run/s3.x";
        // The empty spelling is a mark for the test, which then changes the current folder and
        // uses a relative path.
        QTest::newRow("relative") << "";
    }

    void seriesOfAnySpelling()
    {
        QFETCH(QString, sSpelling);
        const QString sDir = Folder("spell/run");
        for (const char* s : {"s1.x", "s3.x"})
            QVERIFY(GridFixture::WritePlot3D(sDir + "/" + s, {IVector3D(2, 2, 2)}));
        ClearCaches();
        const QString sCurrent = QDir::currentPath();
        QString sFile = m_qDir.path() + "/" + sSpelling;
        if (sSpelling.isEmpty()) {
            QVERIFY(QDir::setCurrent(m_qDir.path() + "/spell"));
            sFile = "run/s3.x";
        }
        const CDataPack qPack = ReadPlot3DFileSetInfo(sFile);
        // The current folder belongs to the whole process. It is put back before the first
        // comparison, because a failing QCOMPARE returns at once and would leave later tests in
        // the wrong folder.
        QDir::setCurrent(sCurrent);
        const QString sClean = QDir::cleanPath(QFileInfo(sDir).absoluteFilePath());
        QCOMPARE(qPack.GetStringList("TransientFileList", {}), (QStringList{sClean + "/s1.x", sClean + "/s3.x"}));
        QCOMPARE(qPack.GetIntVector("TransientTimeCodeList", {}), (QVector<qint64>{1, 3}));
    }

    // A folder read for one file set serves the next while it is unchanged;
    // a member written or removed since is seen at once, with no cache
    // emptied in between.
    void seriesFollowsTheFolder()
    {
        const QString sDir = Folder("follows");
        for (const char* s : {"g1.x", "g2.x"})
            QVERIFY(GridFixture::WritePlot3D(sDir + "/" + s, {IVector3D(2, 2, 2)}));
        QTest::qWait(120); // the folder has been quiet long enough to be kept
        ClearCaches();
        // No cache is emptied in here, so the calls below depend on the folder itself being
        // checked for changes.
        auto Series = [&](const char* szFile) {
            return ReadPlot3DFileSetInfo(sDir + "/" + szFile).GetStringList("TransientFileList", {});
        };
        QCOMPARE(Series("g1.x"), (QStringList{sDir + "/g1.x", sDir + "/g2.x"}));
        QCOMPARE(Series("g2.x"), (QStringList{sDir + "/g1.x", sDir + "/g2.x"}));
        QVERIFY(GridFixture::WritePlot3D(sDir + "/g3.x", {IVector3D(2, 2, 2)}));
        QCOMPARE(Series("g1.x"), (QStringList{sDir + "/g1.x", sDir + "/g2.x", sDir + "/g3.x"}));
        // The new listing gets time to settle as well, so that the removals below are tested
        // against one that may be kept.
        QTest::qWait(120);
        QCOMPARE(Series("g3.x"), (QStringList{sDir + "/g1.x", sDir + "/g2.x", sDir + "/g3.x"}));
        QVERIFY(QFile::remove(sDir + "/g2.x"));
        QVERIFY(QFile::remove(sDir + "/g3.x"));
        // With g2 and g3 gone, g1 is alone, and one file is no series.
        QVERIFY(Series("g1.x").isEmpty());
    }

    // What was found from a file outlives emptied caches only while the file
    // is unchanged: rewritten in place at the same size, even with its
    // modification time set back, or as another kind, it is read anew.
    void rewrittenFilesAreProbedAgain()
    {
        const QString sDir = Folder("rewritten");
        const QString sGrid = sDir + "/wing.x", sQ = sDir + "/wing.q";
        QVERIFY(GridFixture::WritePlot3D(sGrid, {IVector3D(3, 2, 2)}));
        QVERIFY(WriteSolution(sQ, {IVector3D(3, 2, 2)}));
        QTest::qWait(120); // settled: what is found may be kept
        // The caches are emptied before each question, so an answer comes either from the file or
        // from what outlives the caches.
        auto Info = [](const QString& sFile) {
            ClearCaches();
            const CDataPack q = ReadPlot3DFileSetInfo(sFile);
            return qMakePair(q.GetInt("FileType", 999999), q.GetIntVector("GridDimList", {}));
        };
        const auto qGridBefore = Info(sGrid), qQBefore = Info(sQ);
        QVERIFY(qGridBefore.first >= 2 && qGridBefore.first <= 41);
        QVERIFY(qQBefore.first >= 48 && qQBefore.first <= 111);
        QCOMPARE(qGridBefore.second, (QVector<qint64>{3, 2, 2}));
        QCOMPARE(Info(sGrid), qGridBefore);
        QCOMPARE(Info(sQ), qQBefore);

        // Taken before the rewrite, to give the old times back and to prove that inode and size
        // stayed the same.
        struct stat qGridStat, qQStat;
        QVERIFY(::stat(QFile::encodeName(sGrid).constData(), &qGridStat) == 0);
        QVERIFY(::stat(QFile::encodeName(sQ).constData(), &qQStat) == 0);
        // The shapes change but not the number of points: 3 x 2 x 2 and 2 x 2 x 3 are both 12, so
        // the file keeps its size.
        QVERIFY(GridFixture::WritePlot3D(sGrid, {IVector3D(2, 2, 3)}));
        QVERIFY(WriteSolution(sQ, {IVector3D(2, 3, 2)}));
        for (const auto& q : {qMakePair(sGrid, qGridStat), qMakePair(sQ, qQStat)}) {
            // utimensat takes the access time first, then the modification time. The inode's
            // change time cannot be set this way and moves on.
            const timespec qTimes[2] = {q.second.st_atim, q.second.st_mtim};
            QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(q.first).constData(), qTimes, 0) == 0);
            struct stat qNow;
            QVERIFY(::stat(QFile::encodeName(q.first).constData(), &qNow) == 0);
            QCOMPARE(qint64(qNow.st_ino), qint64(q.second.st_ino));
            QCOMPARE(qint64(qNow.st_size), qint64(q.second.st_size));
        }
        QCOMPARE(Info(sGrid), qMakePair(qGridBefore.first, QVector<qint64>{2, 2, 3}));
        QCOMPARE(Info(sQ), qMakePair(qQBefore.first, QVector<qint64>{2, 3, 2}));

        // The kinds swapped, then no kind at all.
        QTest::qWait(120);
        // Asked once more after the wait, so that the current findings can be kept before the
        // kinds are swapped.
        QCOMPARE(Info(sQ).first, qQBefore.first);
        QVERIFY(GridFixture::WritePlot3D(sQ, {IVector3D(3, 2, 2)}));
        QVERIFY(WriteSolution(sGrid, {IVector3D(3, 2, 2)}));
        // The type follows the content and not the suffix: the .q file now holds the first grid
        // and must give exactly its earlier answer.
        QCOMPARE(Info(sQ), qGridBefore);
        QCOMPARE(Info(sGrid), qQBefore);
        QVERIFY(WriteText(sGrid, "no PLOT3D file any more"));
        QCOMPARE(Info(sGrid), qMakePair(qint64(0), QVector<qint64>()));
    }

    // A file of no known kind, or none at all: only name, type 0 and validity.
    void unknownFiles()
    {
        // Two numbered neighbours would make a series by name, yet a file of unknown kind reports
        // none.
        QVERIFY(WriteText(Path("junk.0001.q"), "this is no PLOT3D file"));
        QVERIFY(WriteText(Path("junk.0002.q"), "nor this"));
        for (const QString& s : {Path("junk.0001.q"), Path("missing.0003.q")}) {
            ClearCaches();
            const CDataPack qPack = ReadPlot3DFileSetInfo(s);
            QCOMPARE(qPack.GetInt("FileType", 999999), qint64(0));
            QVERIFY(!qPack.GetBool("IsValid", true));
            QVERIFY(qPack.GetIntVector("GridDimList", {}).isEmpty());
            QVERIFY(qPack.GetBool("IsTransient", true)); // not written
            QVERIFY(qPack.GetStringList("TransientFileList", {}).isEmpty());
        }
    }

    void functionFileNames()
    {
        const QString sDir = Folder("names");
        const QString sFile = sDir + "/vars.f";
        QVERIFY(WriteSolution(sFile, {IVector3D(2, 2, 2)}, 3));
        QVERIFY(WriteText(sDir + "/vars.nam", "Rho\nPressure\n"));
        ClearCaches();

        // Without the names dialog installed, the default prompt cancels.
        QVERIFY(SetFunctionFileVariableNames(sFile, {}).isEmpty());
        SetNamesDialog(&CMultipleRenamingDialog::EditNames);

        int nShown = 0;
        QString sTitle, sHeadline;
        QStringList qOffered;
        bool bAccept = true;
        // The runner takes the place of showing the dialog: it gets the finished dialog, works its
        // widgets by object name and returns the result code.
        CMultipleRenamingDialog::SetRunner([&](CMultipleRenamingDialog& qDialog) {
            ++nShown;
            sTitle = qDialog.windowTitle();
            sHeadline = qDialog.findChild<QLabel*>("m_pHeadlineT")->text();
            // Read before the table is edited, so this holds what was offered and not what was
            // accepted.
            qOffered = qDialog.GetNames();
            if (!bAccept)
                return int(QDialog::Rejected);
            qDialog.findChild<QTableWidget*>("m_pTable")->item(2, 0)->setText("Mach");
            // Clicking the button takes the dialog's own way of accepting, so result() is what the
            // dialog set itself.
            qDialog.findChild<QPushButton*>("m_pOKB")->click();
            return qDialog.result();
        });

        // Two names from the file, the third a default.
        QCOMPARE(SetFunctionFileVariableNames(sFile, {}), (QStringList{"Rho", "Pressure", "Mach"}));
        // A default joins the file's base name and the variable's number counted from 1.
        QCOMPARE(qOffered, (QStringList{"Rho", "Pressure", "vars-F3"}));
        QCOMPARE(sTitle, QString("Function vars Variables"));
        QCOMPARE(sHeadline, QString("Set variable names"));

        // As many names as variables: unchanged, no dialog.
        QCOMPARE(SetFunctionFileVariableNames(sFile, {"a", "b", "c"}), (QStringList{"a", "b", "c"}));
        QCOMPARE(nShown, 1);

        // A names file longer than the count, with a blank line.
        QVERIFY(WriteText(sDir + "/vars.nam", "U\n\nW\nExtra\n"));
        // One name for three variables does not fit, so the dialog opens. Position in the names
        // file counts: the blank second line leaves a default there, and "Extra" is beyond the
        // third variable.
        SetFunctionFileVariableNames(sFile, {"only one"});
        QCOMPARE(qOffered, (QStringList{"U", "vars-F2", "W"}));

        // Cancelled, or no variable count: no names.
        bAccept = false;
        QVERIFY(SetFunctionFileVariableNames(sFile, {}).isEmpty());
        QVERIFY(WriteText(sDir + "/bad.f", "garbage"));
        QVERIFY(SetFunctionFileVariableNames(sDir + "/bad.f", {}).isEmpty());
        // Shown for the first call, for "only one" and for the cancelled one; the garbage file has
        // no variable count and opens nothing.
        QCOMPARE(nShown, 3);
        // The runner refers to locals of this function and both hooks outlast it, so they are
        // taken down here.
        CMultipleRenamingDialog::SetRunner(nullptr);
        SetNamesDialog(nullptr);
    }
};

// The dialog test needs widgets, so the application object that this macro makes has to be a
// QApplication.
QTEST_MAIN(TestPlot3DFileSet)
#include "tst_plot3dfileset.moc"
